// The capillary cleaning of the clean-and-shutdown sequence, with two backflushes.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoCleaningProtocol : public CZarvoProtocol
{
public:
    CZarvoCleaningProtocol();
    int Create(IZarvoProtocolHost* host) override;
};
