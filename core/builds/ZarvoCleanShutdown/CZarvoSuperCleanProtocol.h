// The super clean the cleaning window's backflush starts: a backflush, then the capillary cleaning with its
// backflushes.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoSuperCleanProtocol : public CZarvoProtocol
{
public:
    CZarvoSuperCleanProtocol();
    int Create(IZarvoProtocolHost* host) override;
};
