#include "sim/instruments/ZarvoSimInstrumentEnvironment.h"

#include "sim/instruments/CZarvoRunWellSource.h"

#include <QTimer>

namespace
{
QString Env(const char* name)
{
    return qEnvironmentVariable(name);
}

bool Number(const char* name, int& into, QString* error)
{
    if (!qEnvironmentVariableIsSet(name))
        return true;
    bool ok = false;
    const int value = Env(name).trimmed().toInt(&ok);
    if (!ok)
    {
        if (error)
            *error = QStringLiteral("%1 is not a number: %2").arg(QLatin1String(name), Env(name));
        return false;
    }
    into = value;
    return true;
}
} // namespace

namespace ZarvoSimInstrumentEnvironment
{
namespace
{
TPlugged* gCurrent = nullptr;
} // namespace

TPlugged* Current()
{
    return gCurrent;
}

QString KindNamed(const QString& name)
{
    if (name == QLatin1String("tube"))
        return QStringLiteral("small-tube");
    return CZarvoRunSim::Kinds().contains(name) ? name : QString();
}

bool ConfigFromEnvironment(CZarvoRunSim::Config& config, QString* trayLog, QString* deviceLog, QString* error)
{
    if (!Number("ZARVO_SIM_CHANNELS", config.channels, error) ||
        !Number("ZARVO_SIM_DSP_FW", config.dspFirmware, error) ||
        !Number("ZARVO_SIM_TRAY_MOTION_MS", config.trayMotionMs, error) ||
        !Number("ZARVO_SIM_CONCENTRATION_CHANNEL", config.concentrationChannel, error))
        return false;
    if (qEnvironmentVariableIsSet("ZARVO_SIM_TRAY_FW"))
        config.trayFirmware = Env("ZARVO_SIM_TRAY_FW").toLatin1();
    if (qEnvironmentVariableIsSet("ZARVO_SIM_TRAY_LOCATION"))
        config.trayLocation = Env("ZARVO_SIM_TRAY_LOCATION").toLatin1();
    // The tray's error reply, so that a script can show what the operator meets: "CNE@LW" fails the next
    // well load.
    if (qEnvironmentVariableIsSet("ZARVO_SIM_TRAY_ERROR"))
        config.trayError = Env("ZARVO_SIM_TRAY_ERROR");
    if (qEnvironmentVariableIsSet("ZARVO_SIM_RECORDING"))
        config.recording = Env("ZARVO_SIM_RECORDING");
    if (qEnvironmentVariableIsSet("ZARVO_SIM_POPULATIONS"))
        config.populations = Env("ZARVO_SIM_POPULATIONS");
    if (qEnvironmentVariableIsSet("ZARVO_SIM_EVENT_RATE"))
    {
        bool ok = false;
        config.eventRate = Env("ZARVO_SIM_EVENT_RATE").toDouble(&ok);
        if (!ok || !(config.eventRate > 0) || config.eventRate > 100000)
        {
            if (error)
                *error = QStringLiteral("ZARVO_SIM_EVENT_RATE needs cells a second, above 0 and at most 100000");
            return false;
        }
    }
    if (qEnvironmentVariableIsSet("ZARVO_SIM_CONCENTRATIONS"))
    {
        config.concentrations.clear();
        if (!CZarvoRunWellSource::ParseConcentrations(Env("ZARVO_SIM_CONCENTRATIONS"), config.concentrations))
        {
            if (error)
                *error = QStringLiteral("ZARVO_SIM_CONCENTRATIONS needs well=concentration pairs");
            return false;
        }
    }
    if (trayLog)
        *trayLog = Env("ZARVO_SIM_TRAY_LOG");
    if (deviceLog)
        *deviceLog = Env("ZARVO_SIM_DEVICE_LOG");
    return true;
}

TPlugged::TPlugged(const CZarvoRunSim::Config& config, QString trayLog, QString deviceLog)
    : mConfig(config), mSim(std::make_unique<CZarvoRunSim>(config)), mTrayLog(std::move(trayLog)),
      mDeviceLog(std::move(deviceLog))
{
}

TPlugged::~TPlugged()
{
    if (gCurrent == this)
        gCurrent = nullptr;
    mService.reset();
    mSim->WriteLogs(mTrayLog, mDeviceLog);
}

QString TPlugged::Plug()
{
    if (const QString error = mSim->Plug(); !error.isEmpty())
        return error;
    // The instrument's pump, tray and stream move on as the program's loop turns.
    mService = std::make_unique<QTimer>();
    mService->setInterval(10);
    QObject::connect(mService.get(), &QTimer::timeout, [this] { mSim->Service(); });
    mService->start();
    gCurrent = this;
    return QString();
}

std::unique_ptr<TPlugged> PlugFromEnvironment(const CZarvoRunSim::Config& defaults, QString* error)
{
    if (!qEnvironmentVariableIsSet("ZARVO_SIM_PLATE"))
        return nullptr;
    CZarvoRunSim::Config config = defaults;
    config.kind = KindNamed(Env("ZARVO_SIM_PLATE"));
    if (config.kind.isEmpty())
    {
        if (error)
            *error = QStringLiteral("ZARVO_SIM_PLATE names no instrument: %1 (one of %2, tube)")
                         .arg(Env("ZARVO_SIM_PLATE"), CZarvoRunSim::Kinds().join(QStringLiteral(", ")));
        return nullptr;
    }
    QString trayLog;
    QString deviceLog;
    if (!ConfigFromEnvironment(config, &trayLog, &deviceLog, error))
        return nullptr;
    auto plugged = std::make_unique<TPlugged>(config, trayLog, deviceLog);
    if (const QString failure = plugged->Plug(); !failure.isEmpty())
    {
        if (error)
            *error = failure;
        return nullptr;
    }
    return plugged;
}
} // namespace ZarvoSimInstrumentEnvironment
