// zarvo_demo: a demo acquisition on the simulated instrument. A worklist of a few wells and a tube runs
// through the sequencer: each position's recording plays through detection into the session file. Every
// step's status line and the events of each sample are printed, and where the session file is.
#include "demo/CZarvoDemoDisk.h"
#include "demo/CZarvoDemoRun.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "platform/ZarvoClock.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
// Returns the exit code as well, so that main can report and leave in one statement.
int Fail(const QString& text)
{
    std::fprintf(stderr, "zarvo_demo: %s\n", qPrintable(text));
    return 1;
}
} // namespace

// Checks the numbers first, then sets up the disk limit, the recording and the run. The disk is
// declared before the run and so destroyed after it: whatever the run's destructor still writes
// falls under the same limit.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a demo worklist on the simulated instrument."));
    parser.addHelpOption();
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Time scale: how many times faster than the instrument."),
                                   QStringLiteral("factor"), QStringLiteral("50"));
    const QCommandLineOption session(QStringLiteral("session"), QStringLiteral("Session file to write."),
                                     QStringLiteral("FILE.fcs"));
    const QCommandLineOption acquire(
        QStringLiteral("acquire-ms"),
        QStringLiteral("Acquisition time per sample in instrument milliseconds."), QStringLiteral("ms"),
        QStringLiteral("3000"));
    const QCommandLineOption diskBytes = CZarvoDemoDisk::Option();
    const QCommandLineOption manualClock(
        QStringLiteral("manual-clock"),
        QStringLiteral("Step the instrument's clock instead of following the wall clock: the same run, as fast "
                       "as the machine allows, whatever else it is doing."));
    parser.addOptions({speed, session, acquire, diskBytes, manualClock});
    parser.process(app);

    bool ok = false;
    const double scale = parser.value(speed).toDouble(&ok);
    if (!ok || scale <= 0)
        return Fail(QStringLiteral("--speed needs a positive number"));
    const long acquireMs = parser.value(acquire).toLong(&ok);
    if (!ok || acquireMs <= 0)
        return Fail(QStringLiteral("--acquire-ms needs a positive number"));
    ZarvoClock::SetTimeScale(scale);
    std::unique_ptr<CZarvoDemoDisk> disk;
    QString diskError;
    // Without the switch this succeeds and leaves disk null, and the real disk is used.
    if (!CZarvoDemoDisk::FromOption(parser, disk, diskError))
        return Fail(diskError);

    // The demo recording lives in the Samples folder; it is generated when there is none.
    QString recordingError;
    const QString recording = CZarvoDemoRun::DemoRecording(recordingError);
    if (recording.isEmpty())
        return Fail(recordingError);
    const QString samples = CZarvoRunDriverDetached::SamplesFolder();
    // A name from the command line is taken relative to the current folder; the default lies
    // beside the Samples folder, one level up.
    const QString sessionFile = parser.isSet(session)
                                    ? QFileInfo(parser.value(session)).absoluteFilePath()
                                    : QFileInfo(samples + QStringLiteral("/../DemoSession.fcs")).absoluteFilePath();
    CZarvoDemoRun::Options options = CZarvoDemoRun::DemoWorklist(recording, sessionFile, acquireMs);
    // Options steps the clock by default; this program follows the event loop unless the switch is
    // given.
    options.manualClock = parser.isSet(manualClock);
    options.onLine = [](const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        // Flushed line by line, so that progress shows at once even when the output goes to a pipe
        // or a file.
        std::fflush(stdout);
    };
    CZarvoDemoRun run(options);
    const QString error = run.Setup();
    if (!error.isEmpty())
        return Fail(error);
    QElapsedTimer wall;
    wall.start();
    // With the default 3000 ms the five samples need 15 s of acquisition, against a limit of 120
    // s. On a time-out the program leaves without listing losses, and the run's destructor closes
    // the session.
    if (!run.Run(120000))
        return Fail(QStringLiteral("the worklist did not finish in time"));
    const std::vector<ZarvoDemoLoss> losses = run.Losses();
    const int closed = run.CloseSession();
    std::printf("%s in %.1f s\nSession file: %s\n", qPrintable(run.Ends().join(QStringLiteral(", "))),
                wall.elapsed() / 1000.0, qPrintable(options.sessionFile));
    // Losses go to the error stream, apart from the status lines. They are printed before the
    // close result is checked, so a failed close does not hide them.
    for (const ZarvoDemoLoss& loss : losses)
        std::fprintf(stderr, "zarvo_demo: NOT SAVED: %s '%s' (%s): %s\n", qPrintable(loss.position),
                     qPrintable(loss.sampleID), loss.acquired ? "acquired" : "not acquired",
                     qPrintable(loss.reason));
    if (closed != 0)
        return Fail(QStringLiteral("the session file could not be closed (%1)").arg(closed));
    // Failed samples are already in Samples(), so just the never acquired ones are added to the
    // total. With two samples acquired, the second not saved, and three never run, losses holds 4
    // and the total is 2 + 3 = 5: '4 of 5 samples were not saved'.
    if (!losses.empty())
    {
        // Every sample of the worklist was either acquired or is listed as never acquired.
        const auto neverAcquired =
            std::count_if(losses.begin(), losses.end(), [](const ZarvoDemoLoss& loss) { return !loss.acquired; });
        return Fail(QStringLiteral("%1 of %2 samples were not saved: %3")
                        .arg(losses.size())
                        .arg(run.Samples().size() + static_cast<size_t>(neverAcquired))
                        .arg(run.StopReason()));
    }
    // Reached when the run ended, the session closed without error and no sample was lost.
    return 0;
}
