// The early test build's baseline protocol, on the early step service: raw data collected for a second
// while events are detected, then the baselines computed from them.
#pragma once

#include "generations/early/CZarvoEarlyStepProtocol.h"

class CZarvoTestEarlyBaselineProtocol : public CZarvoEarlyStepProtocol
{
public:
    CZarvoTestEarlyBaselineProtocol();
    int OnComplete() override;
};
