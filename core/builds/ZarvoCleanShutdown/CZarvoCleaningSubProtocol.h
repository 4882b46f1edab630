// A capillary rinse from the loaded wash tube and a waste cycle, twice.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoCleaningSubProtocol : public CZarvoProtocol
{
public:
    CZarvoCleaningSubProtocol();
    int Create(IZarvoProtocolHost* host) override;
};
