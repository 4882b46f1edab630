// zarvo_check: the bead-based instrument check on the simulated plate instrument. The check sequencer asks
// for the bead tube, acquires three replicates and writes their FCS files; then the history row is appended
// and the service log exported. Prints the host call-backs in order, each replicate's file and events, the
// history file and the archive.
#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckRun.h"
#include "demo/CZarvoDemoDisk.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/playback/ZarvoDetachedSettings.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace
{
// The message goes to stderr, so stdout carries only the check's own output. The returned 1 is
// main's exit status, which lets every failing step there end in a single return statement.
int Fail(const QString& text)
{
    std::fprintf(stderr, "zarvo_check: %s\n", qPrintable(text));
    return 1;
}
} // namespace

// The order of preparation matters: the settings file has to be in place before the bead recording
// is generated, because the recording is made to suit the settings in the samples folder, and both
// have to be there before Setup starts the instrument.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_check"));
    // The history row records the software version: the library's.
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetZarvoDLLVersion(&major, &minor, &release, &build);
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the instrument check on the simulated plate instrument (files under ZARVO_ROOT)."));
    parser.addHelpOption();
    const QCommandLineOption recording(QStringLiteral("recording"),
                                       QStringLiteral("Bead recording to play (generated when absent)."),
                                       QStringLiteral("FILE.RAW"));
    const QCommandLineOption serviceLog(QStringLiteral("service-log"),
                                        QStringLiteral("Where to export the service-log archive."),
                                        QStringLiteral("FILE.zip"));
    const QCommandLineOption lot(QStringLiteral("bead-lot"), QStringLiteral("Bead lot number."),
                                 QStringLiteral("text"), QStringLiteral("DEMO-LOT"));
    const QCommandLineOption expiry(QStringLiteral("bead-expiry"), QStringLiteral("Bead expiration date."),
                                    QStringLiteral("text"), QStringLiteral("31-DEC-2027"));
    const QCommandLineOption expected(QStringLiteral("expected"), QStringLiteral("Expected particles/mL."),
                                      QStringLiteral("n"), QStringLiteral("150000"));
    const QCommandLineOption diskBytes = CZarvoDemoDisk::Option();
    parser.addOptions({recording, serviceLog, lot, expiry, expected, diskBytes});
    parser.process(app);

    // toInt clears ok for an empty text, for anything that is not a whole number and for a number
    // too large for an int. Zero is accepted and -1 is refused.
    bool ok = false;
    const int expectedParticles = parser.value(expected).toInt(&ok);
    if (!ok || expectedParticles < 0)
        return Fail(QStringLiteral("--expected needs a count"));

    // Declared before the run, so it is destroyed after it: locals go in reverse order, and
    // whatever FromOption puts here lasts as long as the check does.
    std::unique_ptr<CZarvoDemoDisk> disk;
    QString diskError;
    if (!CZarvoDemoDisk::FromOption(parser, disk, diskError))
        return Fail(diskError);

    const QString samples = CZarvoRunDriverDetached::SamplesFolder();
    if (!QDir().mkpath(samples))
        return Fail(QStringLiteral("cannot create %1").arg(samples));
    // A calibrated instrument, unless the Samples folder brings its own settings: the built-in image's low
    // calibration voltages would leave the third replicate, at ten times the gain, ten times as bright.
    const QString settings = samples + QStringLiteral("/EEPROM.txt");
    // An existing file is never overwritten, so a changed default image takes effect only after
    // the old file has been removed.
    if (!QFileInfo::exists(settings))
    {
        QByteArray image = ZarvoDetachedSettings::DefaultImage();
        ZarvoDetachedSettings::CalibrateLowVoltages(image);
        // Sealed after the calibration has changed the image and before the text is made from it;
        // any further change to the image belongs above this line.
        ZarvoDetachedSettings::Seal(image);
        QFile file(settings);
        const QByteArray text = ZarvoDetachedSettings::FormatText(image);
        // A short write counts as a failure too. On success the file is closed at the end of this
        // block, so its text is on disk before the steps below need it.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return Fail(QStringLiteral("cannot write %1").arg(settings));
    }
    CZarvoCheckRun::Options options;
    // A relative path is resolved against the current folder here. A recording named on the
    // command line that does not exist is not an error: it is generated at that path.
    options.recording = parser.isSet(recording) ? QFileInfo(parser.value(recording)).absoluteFilePath()
                                                : samples + QStringLiteral("/Beads.RAW");
    if (!QFileInfo::exists(options.recording))
    {
        QString error;
        if (!CZarvoCheckRun::WriteBeadRecording(options.recording, samples, &error))
            return Fail(error);
    }
    // Without the option the archive goes into the folder that holds the samples folder, not among
    // the samples.
    options.serviceLogPath = parser.isSet(serviceLog)
                                 ? QFileInfo(parser.value(serviceLog)).absoluteFilePath()
                                 : QFileInfo(samples + QStringLiteral("/../ServiceLog.zip")).absoluteFilePath();
    options.beadLot = parser.value(lot);
    options.beadExpirationDate = parser.value(expiry);
    options.expectedParticles = expectedParticles;
    // Flushed after each line, so progress shows at once even when stdout is a pipe or a file,
    // where output is otherwise held back in blocks. The lambda captures nothing and can be copied
    // freely.
    options.onLine = [](const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };

    CZarvoCheckRun run(options);
    QString error = run.Setup();
    if (!error.isEmpty())
        return Fail(error);
    // A check takes a few instrument minutes; an hour of clock time means it is stuck.
    if (!run.Run(3600 * 1000))
    {
        // Problem is filled only when something definite stopped the run, such as a failed write.
        // Otherwise the call-backs received so far show how far the check came before it stuck.
        if (!run.Problem().isEmpty())
            return Fail(QStringLiteral("the check did not complete: %1").arg(run.Problem()));
        return Fail(QStringLiteral("the check did not complete (call-backs: %1)")
                        .arg(run.Callbacks().join(QStringLiteral(", "))));
    }
    error = run.Finish();
    if (!error.isEmpty())
        return Fail(error);
    // ReplicateEnds holds running totals, so a replicate's own count is its end less the one
    // before. Ends of 1000, 2100 and 3050 print as 1000, 1100 and 950 events.
    int previous = 0;
    for (int r = 1; r <= 3; ++r)
    {
        const int end = run.ReplicateEnds()[static_cast<size_t>(r - 1)];
        std::printf("Replicate %d: %s (%d events)\n", r, qPrintable(run.ReplicateFile(r)), end - previous);
        previous = end;
    }
    std::printf("Events in the repository: %d\n", run.Engine()->GetActiveEventRepository()->GetNumEvents());
    std::printf("Call-backs: %s\n", qPrintable(run.Callbacks().join(QStringLiteral(", "))));
    std::printf("History file: %s\n", qPrintable(run.Engine()->GetHistoryFilePath()));
    std::printf("Service log: %s\n", qPrintable(options.serviceLogPath));
    return 0;
}
