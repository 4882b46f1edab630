#include "legacy/CZarvoLegacyRun.h"

#include "CZarvoRunHost.h"
#include "Zarvo30Loader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <dlfcn.h>
#include <vector>

namespace ZarvoLegacyRun
{
namespace
{
using ZarvoRunHost::Fail;
using ZarvoRunHost::Print;
using Factory = intptr_t (*)(void);
} // namespace

bool IsLegacyLibrary(const QString& path)
{
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    const bool legacy = dlsym(library, "ClaimInstrumentDriver") != nullptr;
    dlclose(library);
    return legacy;
}

int Main(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the legacy library."));
    parser.addHelpOption();
    const QCommandLineOption lib(QStringLiteral("lib"), QStringLiteral("The legacy library to open."),
                                 QStringLiteral("FILE.so"));
    const QCommandLineOption claimOnly(QStringLiteral("claim-only"),
                                       QStringLiteral("Claim the instance, release it and end."));
    const QCommandLineOption hold(QStringLiteral("hold-ms"),
                                  QStringLiteral("Instrument ms to hold the claim before releasing it."),
                                  QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption factory(
        QStringLiteral("factory"), QStringLiteral("A factory to call by name once the instance is claimed."),
        QStringLiteral("NAME"));
    const QCommandLineOption trayFault(
        QStringLiteral("tray-fault"),
        QStringLiteral("Plate kinds: arm a tray fault from the start (again: another)."),
        QStringLiteral("NAME[:N]"));
    const QCommandLineOption trayError(
        QStringLiteral("tray-error"),
        QStringLiteral("Plate kinds: the tray answers its first N commands with this "
                       "\"EE\" code (INT, CNU, CNE, MIX, HOM, SEN, TRN)."),
        QStringLiteral("CODE[:N]"));
    parser.addOptions({lib, claimOnly, hold, factory, trayFault, trayError});
    const ZarvoRunHost::CInstrumentOptions instrumentOptions(
        CZarvoRunSim::LegacyKinds(), QStringLiteral("playback"),
        QStringLiteral(" (the plate kinds in the legacy firmware form)."));
    instrumentOptions.AddTo(parser);
    if (!parser.parse(arguments))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
    {
        Print(parser.helpText());
        return 0;
    }
    bool ok = false;
    const qint64 holdMs = parser.value(hold).toLongLong(&ok);
    if (!ok || holdMs < 0)
        return Fail(QStringLiteral("--hold-ms: a number of milliseconds"));
    ZarvoRunHost::Instrument instrument;
    if (const QString error = instrumentOptions.Read(parser, instrument); !error.isEmpty())
        return Fail(error);
    instrument.sim.legacy = true;
    instrument.sim.trayFaults = parser.values(trayFault);
    instrument.sim.trayError = parser.value(trayError);

    const QString path = parser.value(lib);
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    ZarvoLegacyLoader::Functions api;
    std::vector<const char*> missing;
    ZarvoLegacyLoader::Resolve(
        api, [library](const char* name) { return dlsym(library, name); }, &missing);
    Print(QStringLiteral("legacy library: %1 functions, %2 missing")
              .arg(ZarvoLegacyLoader::kFunctionCount)
              .arg(missing.size()));
    for (const char* name : missing)
        Print(QStringLiteral("missing %1").arg(QLatin1String(name)));
    if (!missing.empty())
        return 1;
    // The instrument is plugged in before the claim, as it stands on the bench before the host starts.
    std::unique_ptr<CZarvoRunSim> sim;
    if (const QString error = ZarvoRunHost::Plug(instrument, sim); !error.isEmpty())
        return Fail(error);
    const auto finish = [&](int status)
    {
        ZarvoRunHost::WriteLogs(instrument, *sim);
        return status;
    };

    if (!api.ClaimInstrumentDriver())
    {
        Print(QStringLiteral("claim refused"));
        return finish(1);
    }
    Print(QStringLiteral("claimed"));
    intptr_t made = 0;
    int status = 0;
    if (parser.isSet(factory) && !parser.isSet(claimOnly))
    {
        const QByteArray name = parser.value(factory).toLatin1();
        auto make = reinterpret_cast<Factory>(dlsym(library, name.constData()));
        if (!make)
        {
            Print(QStringLiteral("factory %1: not exported").arg(QLatin1String(name)));
            status = 1;
        }
        else
        {
            made = make();
            Print(QStringLiteral("factory %1 handle %2")
                      .arg(QLatin1String(name))
                      .arg(QLatin1String(made != 0 ? "made" : "0")));
            status = made != 0 ? 0 : 1;
        }
    }
    ZarvoRunHost::WaitInstrumentMs(holdMs);
    // The last driver takes the claim with it; without one the null handle releases it.
    api.DestroyZarvoInstrumentDriverTivan(made);
    Print(QStringLiteral("released"));
    return finish(status);
}
} // namespace ZarvoLegacyRun
