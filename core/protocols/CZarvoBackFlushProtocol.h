// The built-in backflush: fill the pump, reverse the flow through the capillary, empty the pump to waste.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoBackFlushProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    CZarvoBackFlushProtocol();
    ~CZarvoBackFlushProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
};
