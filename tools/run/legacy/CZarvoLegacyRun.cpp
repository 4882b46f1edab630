#include "legacy/CZarvoLegacyRun.h"

#include "Zarvo30Loader.h"

#include "platform/ZarvoClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <dlfcn.h>
#include <vector>

namespace ZarvoLegacyRun
{
namespace
{
void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "zarvo_run: %s\n", qPrintable(text));
    return 1;
}

// Waits on the event loop, so that the library's timers keep running.
void WaitInstrumentMs(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ZarvoClock::ScaledMs(ms)), &loop, &QEventLoop::quit);
    loop.exec();
}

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
    const QCommandLineOption factory(QStringLiteral("factory"),
                                     QStringLiteral("A factory to call by name once the instance is claimed."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption scale(QStringLiteral("time-scale"), QStringLiteral("Instrument waits divided by this."),
                                   QStringLiteral("x"), QStringLiteral("1"));
    parser.addOptions({lib, claimOnly, hold, factory, scale});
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
    const double timeScale = parser.value(scale).toDouble(&ok);
    if (!ok || timeScale <= 0)
        return Fail(QStringLiteral("--time-scale: a positive number"));
    ZarvoClock::SetTimeScale(timeScale);

    const QString path = parser.value(lib);
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    ZarvoLegacyLoader::Functions api;
    std::vector<const char*> missing;
    ZarvoLegacyLoader::Resolve(api, [library](const char* name) { return dlsym(library, name); }, &missing);
    Print(QStringLiteral("legacy library: %1 functions, %2 missing")
              .arg(ZarvoLegacyLoader::kFunctionCount)
              .arg(missing.size()));
    for (const char* name : missing)
        Print(QStringLiteral("missing %1").arg(QLatin1String(name)));
    if (!missing.empty())
        return 1;

    if (!api.ClaimInstrumentDriver())
    {
        Print(QStringLiteral("claim refused"));
        return 1;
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
            Print(QStringLiteral("factory %1 handle %2").arg(QLatin1String(name)).arg(QLatin1String(made != 0 ? "made" : "0")));
            status = made != 0 ? 0 : 1;
        }
    }
    WaitInstrumentMs(holdMs);
    // The last driver takes the claim with it; without one the null handle releases it.
    api.DestroyZarvoInstrumentDriverTivan(made);
    Print(QStringLiteral("released"));
    return status;
}
} // namespace ZarvoLegacyRun
