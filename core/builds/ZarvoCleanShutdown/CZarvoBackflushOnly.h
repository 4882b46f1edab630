// The backflush of the clean-and-shutdown sequence: fills the pump with the intake open, then backflushes
// through the tube the sequencer loaded.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoBackflushOnly : public CZarvoProtocol
{
public:
    CZarvoBackflushOnly();
    int Create(IZarvoProtocolHost* host) override;
    // The step interpreter on every tick, without the base's tick count.
    int OnService() override { return OnServiceXML(); }
};
