// One simulated instrument's fault switches: each armed for a number of occurrences or until cleared.
#pragma once

#include "sim/common/ZarvoSimFault.h"

#include <initializer_list>
#include <map>

class CZarvoSimFaultSwitches
{
public:
    explicit CZarvoSimFaultSwitches(std::initializer_list<EZarvoSimFault> faults);

    bool Has(EZarvoSimFault fault) const;
    // The next `times` occurrences (-1: until cleared, 0: off); false for a fault the instrument lacks.
    bool Set(EZarvoSimFault fault, int times);
    void Clear(EZarvoSimFault fault) { Set(fault, 0); }
    void ClearAll();
    // Armed, without counting an occurrence.
    bool IsOn(EZarvoSimFault fault) const;
    // Armed, counting one occurrence.
    bool Consume(EZarvoSimFault fault);

private:
    std::map<EZarvoSimFault, int> m_times;
};
