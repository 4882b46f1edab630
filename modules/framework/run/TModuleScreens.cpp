#include "run/TModuleScreens.h"

#include "kit/TScreenRender.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// The longest a live run may take: a few samples at the runner's quickened clock.
constexpr int kRunSeconds = 300;
} // namespace

int RenderLiveScreens(const TLiveScreens& live, const QString& out, const QString& area)
{
    if (live.script.isEmpty() || (!area.isEmpty() && area != live.area))
        return 0;
    QTemporaryDir root;
    if (!root.isValid())
    {
        std::fprintf(stderr, "cannot make a root folder for the live screens: %s\n", qPrintable(root.errorString()));
        return 1;
    }
    for (const QString& file : live.files)
        if (!QFile::copy(file, root.filePath(QFileInfo(file).fileName())))
        {
            std::fprintf(stderr, "cannot copy %s into the live screens' root\n", qPrintable(file));
            return 1;
        }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       live.platform.isEmpty() ? QStringLiteral("offscreen") : live.platform);
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Its own instrument names, so that a run of the tests beside it never shares the simulated device.
    environment.insert(QStringLiteral("ZARVO_IPC_NAMESPACE"),
                       QStringLiteral("%1screens%2_").arg(live.area).arg(QCoreApplication::applicationPid()));
    for (const QString& word : live.environment)
    {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals > 0)
            environment.insert(word.left(equals), word.mid(equals + 1));
    }
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(live.demo, {QStringLiteral("--prepare"), QStringLiteral("--root"), root.path(), QStringLiteral("--script"),
                          live.script, QStringLiteral("--time-scale"), QStringLiteral("200"), QStringLiteral("--timeout"),
                          QString::number(kRunSeconds)});
    if (!run.waitForStarted())
    {
        std::fprintf(stderr, "the live screens of %s: cannot start %s: %s\n", qPrintable(live.area),
                     qPrintable(live.demo), qPrintable(run.errorString()));
        return 1;
    }
    const bool ended = run.waitForFinished((kRunSeconds + 60) * 1000);
    const QString said = QString::fromLocal8Bit(run.readAll());
    if (!ended || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
    {
        if (!ended)
            run.kill();
        QStringList lines = said.split(QLatin1Char('\n'));
        if (lines.size() > 40)
            lines = lines.mid(lines.size() - 40);
        std::fprintf(stderr, "%s\nthe live screens of %s did not come: %s on %s %s\n", qPrintable(lines.join('\n')),
                     qPrintable(live.area),
                     ended ? qPrintable(QStringLiteral("exit %1").arg(run.exitCode())) : "no end",
                     qPrintable(QFileInfo(live.demo).fileName()), qPrintable(live.script));
        return 1;
    }
    // Faults only reported (ZARVO_GEOMETRY=report) are told here, the run having gone on past them.
    for (const QString& said_line : said.split(QLatin1Char('\n')))
        if (said_line.startsWith(QLatin1String("geometry ")))
            std::fprintf(stderr, "%s: %s\n", qPrintable(live.area), qPrintable(said_line));
    const QDir shots(root.filePath(QStringLiteral("screenshots")));
    const QString folder = out + QLatin1Char('/') + live.area;
    QDir().mkpath(folder);
    int copied = 0;
    for (const QString& name : shots.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
    {
        const QString target = folder + QLatin1Char('/') + name;
        QFile::remove(target);
        if (!QFile::copy(shots.filePath(name), target))
        {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            return 1;
        }
        ++copied;
    }
    if (copied == 0)
    {
        std::fprintf(stderr, "the live screens of %s: %s took no picture\n", qPrintable(live.area), qPrintable(live.script));
        return 1;
    }
    std::printf("%d live screen(s) of %s written to %s\n", copied, qPrintable(live.area), qPrintable(folder));
    return 0;
}

int RenderModuleScreens(int argc, char** argv, const QString& defaultOut, const char* toolName, const TLiveScreens& live)
{
    // The registered screens render off screen; the live run keeps the platform the tool was started on.
    TLiveScreens started = live;
    started.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return RenderRegisteredScreens(argc, argv, defaultOut, toolName, nullptr,
                                   [&started](const QString& out, const QString& area, bool) {
                                       return RenderLiveScreens(started, out, area);
                                   });
}
