// The simulated instrument a program plugs from its environment, by the harness's --sim kinds:
// ZARVO_SIM_PLATE names the kind ("plate", "small-tube", "early-plate", "blue", "single-tube"; "tube" is
// "small-tube"), and each instrument option of zarvo_run has a twin named after it (--dsp-fw is
// ZARVO_SIM_DSP_FW) that overrides the program's own set-up. Unset: no instrument.
#pragma once

#include "sim/instruments/CZarvoRunSim.h"

#include <QString>

#include <memory>

class QTimer;

namespace ZarvoSimInstrumentEnvironment
{
// The kind a name stands for: one of CZarvoRunSim::Kinds(), "tube" as "small-tube"; empty for another.
QString KindNamed(const QString& name);

// What stays plugged while the program runs: the instrument, serviced from the event loop, and the logs
// its environment asks for (ZARVO_SIM_TRAY_LOG, ZARVO_SIM_DEVICE_LOG), written when it is unplugged.
class TPlugged
{
public:
    TPlugged(const CZarvoRunSim::Config& config, QString trayLog, QString deviceLog);
    ~TPlugged();
    TPlugged(const TPlugged&) = delete;
    TPlugged& operator=(const TPlugged&) = delete;

    QString Plug(); // empty on success
    CZarvoRunSim& Sim() { return *mSim; }
    const CZarvoRunSim::Config& Config() const { return mConfig; }

private:
    CZarvoRunSim::Config mConfig;
    std::unique_ptr<CZarvoRunSim> mSim;
    std::unique_ptr<QTimer> mService;
    QString mTrayLog;
    QString mDeviceLog;
};

// The instrument plugged now, while its TPlugged lives; null when none is.
TPlugged* Current();

// The set-up: the defaults (the program's channels and populations) overridden by the environment's
// twins. False with the reason for a value that is not one.
bool ConfigFromEnvironment(CZarvoRunSim::Config& config, QString* trayLog, QString* deviceLog,
                           QString* error);

// Plugs the instrument ZARVO_SIM_PLATE names on the defaults; null when it is unset, or with the reason
// in error when it names no kind, a twin is wrong or the instrument cannot be plugged.
std::unique_ptr<TPlugged> PlugFromEnvironment(const CZarvoRunSim::Config& defaults, QString* error);
} // namespace ZarvoSimInstrumentEnvironment
