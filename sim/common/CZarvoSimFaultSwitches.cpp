#include "sim/common/CZarvoSimFaultSwitches.h"

CZarvoSimFaultSwitches::CZarvoSimFaultSwitches(std::initializer_list<EZarvoSimFault> faults)
{
    for (EZarvoSimFault fault : faults)
        m_times[fault] = 0;
}

bool CZarvoSimFaultSwitches::Has(EZarvoSimFault fault) const
{
    return m_times.count(fault) != 0;
}

bool CZarvoSimFaultSwitches::Set(EZarvoSimFault fault, int times)
{
    const auto it = m_times.find(fault);
    if (it == m_times.end())
        return false;
    it->second = times;
    return true;
}

void CZarvoSimFaultSwitches::ClearAll()
{
    for (auto& [fault, times] : m_times)
        times = 0;
}

bool CZarvoSimFaultSwitches::IsOn(EZarvoSimFault fault) const
{
    const auto it = m_times.find(fault);
    return it != m_times.end() && it->second != 0;
}

bool CZarvoSimFaultSwitches::Consume(EZarvoSimFault fault)
{
    const auto it = m_times.find(fault);
    if (it == m_times.end() || it->second == 0)
        return false;
    if (it->second > 0)
        --it->second;
    return true;
}
