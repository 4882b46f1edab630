// The five-parameter build's protocols: adjust settings and sampling on the plate instrument, and on the
// single-tube instrument (each with a pump reset as child on its first runs).
#pragma once

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class CZarvo5ParamSolvanePlusAdjustSettingsProtocol : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    CZarvo5ParamSolvanePlusAdjustSettingsProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    // The steady-flow step's time from the capillary run speed; while a flowing step runs, the capillary is
    // restarted at that speed.
    void ApplyCapillarySpeed();

private:
    bool m_bAborted = false;
};

class CZarvo5ParamSolvanePlusSamplingProtocol : public CZarvoProtocol
{
public:
    CZarvo5ParamSolvanePlusSamplingProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    void ChangeMaxTimeToAcquire(long ms) override;
};

class CZarvoSolvanePlusAdjustSettingsProtocolTivan : public CZarvoProtocol
{
public:
    CZarvoSolvanePlusAdjustSettingsProtocolTivan();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    // The steady-flow step's time from the engine; while a flowing step runs, the capillary is restarted
    // at the capillary run speed.
    void ApplyCapillarySpeed();

private:
    bool m_bAborted = false;
};

class CZarvoSolvanePlusSamplingProtocolTivan : public CZarvoProtocol
{
public:
    CZarvoSolvanePlusSamplingProtocolTivan();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
};
