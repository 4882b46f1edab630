// The instrument check's adjust settings on the small tube instrument: priming, baseline and waste cycles
// as XML steps, after the operator has loaded the beads.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoCheckVimo2AdjustSettingsProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    CZarvoCheckVimo2AdjustSettingsProtocol();
    ~CZarvoCheckVimo2AdjustSettingsProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
};
