// The pump cleaning cycle: pump cleaning with the intake open and a waste cycle, four times.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoCleaningCycleProtocol : public CZarvoProtocol
{
public:
    CZarvoCleaningCycleProtocol();
    int Create(IZarvoProtocolHost* host) override;
    // The step interpreter on every tick, without the base's tick count.
    int OnService() override { return OnServiceXML(); }
};
