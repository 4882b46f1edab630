// zarvo_run: runs one library build end to end on a simulated instrument. It opens the build by path,
// creates the instrument driver and the build's engine through its exported functions, prints every host
// call-back, answers as an operator would, starts a protocol and watches it to its end.
#include "CZarvoRun.h"
#include "CZarvoRunSamples.h"
#include "CZarvoRunSettings.h"
#include "sim/instruments/CZarvoRunSim.h"
#include "sim/instruments/CZarvoRunWellSource.h"
#include "legacy/CZarvoLegacyRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

using ZarvoRunHost::Fail;

// Chooses between the two modes and, for the ordinary one, turns the command line into a single
// options object that drives a CZarvoRun. The library path is searched for by hand first, since a
// legacy library takes the arguments to a parser of its own. Otherwise the options are registered,
// parsed, and then checked one after another, the first error ending the program before a run is
// built. The run itself goes through Setup, Run and Finish in that order, and the exit status is
// what Run returned.
int main(int argc, char** argv)
{
    // The application object comes first because arguments() below depends on it, and it stays
    // alive until main returns.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARVO_RUN_VERSION));
    // The legacy library has options and a loader of its own.
    {
        const QStringList arguments = QCoreApplication::arguments();
        // The parser cannot be used yet: it knows only the ordinary mode's options and would
        // reject the legacy ones. For "zarvo_run --lib a.so" the index is 1 and the path is
        // argument 2. When --lib stands last, value gives an empty string instead of reading past
        // the end.
        const qsizetype at = arguments.indexOf(QStringLiteral("--lib"));
        QString path = at >= 0 ? arguments.value(at + 1) : QString();
        // Covers the joined spelling: "--lib=" has six characters, so mid(6) of "--lib=a.so" is
        // "a.so". This form replaces a path found above, and the last of several wins.
        for (const QString& argument : arguments)
            if (argument.startsWith(QStringLiteral("--lib=")))
                path = argument.mid(6);
        // An empty path is not probed at all. A file that cannot be opened also counts as not
        // legacy, so it goes on to the ordinary mode.
        if (!path.isEmpty() && ZarvoLegacyRun::IsLegacyLibrary(path))
            return ZarvoLegacyRun::Main(arguments);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a library build on a simulated instrument."));
    parser.addHelpOption();
    const QCommandLineOption lib(QStringLiteral("lib"), QStringLiteral("The library build to open."), QStringLiteral("FILE.so"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("Protocol to start (again: then the next)."), QStringLiteral("name"));
    const QCommandLineOption stopAt(QStringLiteral("stop-at"),
                                    QStringLiteral("Stop the sequencer at the N-th printed line containing TEXT."),
                                    QStringLiteral("TEXT[@N]"));
    const QCommandLineOption abortAt(QStringLiteral("abort-at"), QStringLiteral("Abort there."), QStringLiteral("TEXT[@N]"));
    const QCommandLineOption abortChildAt(QStringLiteral("abort-child-at"),
                                          QStringLiteral("Abort the child protocol last started there."),
                                          QStringLiteral("TEXT[@N]"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Start the protocol this many times."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({abortChildAt, runs});
    const QCommandLineOption pauseAt(QStringLiteral("pause-at"), QStringLiteral("Pause there, resume after --pause-ms."),
                                     QStringLiteral("TEXT[@N]"));
    const QCommandLineOption pauseMs(QStringLiteral("pause-ms"), QStringLiteral("Instrument ms a pause lasts."),
                                     QStringLiteral("ms"), QStringLiteral("5000"));
    // Mind the name: trayError is the option --tray-error-at here, while in the legacy mode's
    // parser the same variable name belongs to --tray-error.
    const QCommandLineOption trayError(QStringLiteral("tray-error-at"),
                                       QStringLiteral("From there the tray controller refuses the next command."),
                                       QStringLiteral("TEXT[@N]"));
    const QCommandLineOption park(QStringLiteral("park"), QStringLiteral("Cleaning build: parking row,column."),
                                  QStringLiteral("row,column"));
    const QCommandLineOption limit(QStringLiteral("limit-minutes"), QStringLiteral("Instrument minutes before giving up."),
                                   QStringLiteral("min"), QStringLiteral("240"));
    const QCommandLineOption serviceLog(QStringLiteral("service-log"),
                                        QStringLiteral("Check build: where to export the service-log archive."),
                                        QStringLiteral("FILE.zip"));
    const QCommandLineOption diskBytes(QStringLiteral("disk-bytes"),
                                       QStringLiteral("The disk reports this many free bytes (a full disk: 0)."),
                                       QStringLiteral("bytes"));
    parser.addOptions({serviceLog, diskBytes});
    CZarvoRunCheck::AddBeadOptions(parser);
    const QCommandLineOption wells(QStringLiteral("wells"),
                                   QStringLiteral("Adjust settings, then acquire these wells through the sequencer."),
                                   QStringLiteral("A1,A2,..."));
    const QCommandLineOption session(QStringLiteral("session"), QStringLiteral("The session file samples are appended to."),
                                     QStringLiteral("FILE.fcs"));
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("With --wells: the result CSV file."),
                                 QStringLiteral("FILE.csv"));
    // The defaults of this option, --events and --concentration-channel are texts that convert, so
    // their values can be read without asking isSet first.
    const QCommandLineOption areaWidth(QStringLiteral("aw-channel"),
                                       QStringLiteral("With --wells: the channel of area and width."),
                                       QStringLiteral("n"), QStringLiteral("-1"));
    const QCommandLineOption events(QStringLiteral("events"), QStringLiteral("With --wells: events to acquire a well."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({wells, session, csv, areaWidth, events});
    const QCommandLineOption append(QStringLiteral("append"),
                                    QStringLiteral("With --wells: open the session for appending; its close writes the log "
                                                   "and the analysis setup."));
    parser.addOption(append);
    const QCommandLineOption script(QStringLiteral("script"),
                                    QStringLiteral("Plots, markers and gates to set up before the first sample, and exported "
                                                   "functions to call by name before and after the protocols."),
                                    QStringLiteral("FILE.txt"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("Apoptosis-enzyme build: its mode (0, 1, 2)."),
                                  QStringLiteral("n"));
    const QCommandLineOption populations(QStringLiteral("populations"),
                                         QStringLiteral("The simulated cells: blood, expression or apoptosis."),
                                         QStringLiteral("name"));
    const QCommandLineOption eventRate(QStringLiteral("event-rate"),
                                       QStringLiteral("The simulated cells a second (the generator's own when not given)."),
                                       QStringLiteral("rate"));
    parser.addOptions({script, mode, populations, eventRate});
    const QCommandLineOption addPeak(QStringLiteral("add-peak"), QStringLiteral("Early builds: print the add-peak call-back."));
    const QCommandLineOption baselinePhase(QStringLiteral("baseline-phase"),
                                           QStringLiteral("Early builds: a second's baseline phase before the protocol."));
    const QCommandLineOption computeBaseline(QStringLiteral("compute-baseline"),
                                             QStringLiteral("Early builds: print the baselines after the run."));
    parser.addOptions({addPeak, baselinePhase, computeBaseline});
    const QCommandLineOption hostVersion(QStringLiteral("host-version"),
                                         QStringLiteral("The host's file version the build writes (else the harness's)."),
                                         QStringLiteral("text"));
    const QCommandLineOption readFault(QStringLiteral("read-fault-at"),
                                       QStringLiteral("There the instrument's next reply fails to come."),
                                       QStringLiteral("TEXT[@N]"));
    const QCommandLineOption sessionMode(QStringLiteral("session-mode"),
                                         QStringLiteral("Open the session so (0 create, 1 read, 2 update, 3 append), "
                                                        "keeping the file there."),
                                         QStringLiteral("n"));
    parser.addOptions({hostVersion, readFault, sessionMode});
    const QCommandLineOption concentrations(
        QStringLiteral("concentrations"),
        QStringLiteral("Simulated plate: wells whose --concentration-channel follows their concentration."),
        QStringLiteral("A1=10,B2=25,..."));
    const QCommandLineOption concentrationChannel(QStringLiteral("concentration-channel"),
                                                  QStringLiteral("The channel that follows the concentrations."),
                                                  QStringLiteral("n"), QStringLiteral("-1"));
    parser.addOptions({concentrations, concentrationChannel});
    const QCommandLineOption cancelAt(QStringLiteral("cancel-at"),
                                      QStringLiteral("Viability build: the automatic analysis's progress call-back "
                                                     "answers \"stop\" at its N-th call."),
                                      QStringLiteral("n"));
    parser.addOption(cancelAt);
    // The last batch takes in the options declared at the top. An option left out of every batch
    // would be rejected as unknown when given.
    parser.addOptions({lib, start, stopAt, abortAt, pauseAt, pauseMs, trayError, park, limit});
    const ZarvoRunHost::CInstrumentOptions instrument(
        CZarvoRunSim::Kinds(), QStringLiteral("plate"),
        QStringLiteral(" (blue: the plate instrument as a blue-laser instrument of --channels 3, 4 or 5)."));
    instrument.AddTo(parser);
    CZarvoRunSamples::AddOptions(parser);
    CZarvoRunSettings::AddOptions(parser);
    if (const QString error = ZarvoRunHost::ArgumentsError(parser, QCoreApplication::arguments()); !error.isEmpty())
        return ZarvoRunHost::UsageError(error);
    // Comes before the check for --lib, so --help works without a library.
    if (parser.isSet(QStringLiteral("help")))
    {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }

    if (!parser.isSet(lib))
        return Fail(QStringLiteral("--lib is required"));
    CZarvoRun::Options options;
    options.library = parser.value(lib);
    // The readers share one convention: they fill their part of the options and return a text,
    // empty when all went well. Nothing is undone after an error, since the program ends there.
    if (const QString error = instrument.Read(parser, options.instrument); !error.isEmpty())
        return Fail(error);
    if (const QString error = CZarvoRunSamples::ReadOptions(parser, options.samples); !error.isEmpty())
        return Fail(error);
    if (const QString error = options.settings.Read(parser); !error.isEmpty())
        return Fail(error);
    // One reader takes both numbers and is asked for its error once, after the last of them, so a
    // further number read through it belongs above that check.
    ZarvoRunHost::CNumberOptions number(parser);
    options.pauseMs = static_cast<int>(number(pauseMs));
    options.limitMinutes = number(limit);
    if (const QString error = number.Error(); !error.isEmpty())
        return Fail(error);
    // Shared by the conversions below. Each of them sets it anew, so it has to be tested before
    // the next one runs or a failure is lost.
    bool ok = true;
    // Several --start options run their protocols one after the other.
    options.start = parser.values(start).join(QLatin1Char('\n'));
    // An option not given hands an empty text to Parse, here and for the other triggers.
    options.stopAt = CZarvoRun::Trigger::Parse(parser.value(stopAt));
    options.abortAt = CZarvoRun::Trigger::Parse(parser.value(abortAt));
    options.abortChildAt = CZarvoRun::Trigger::Parse(parser.value(abortChildAt));
    options.runs = parser.value(runs).toInt(&ok);
    // The default "1" makes the conversion succeed when the option is not given. Text, 0 and
    // negative counts are refused.
    if (!ok || options.runs < 1)
        return Fail(QStringLiteral("--runs needs a count"));
    options.pauseAt = CZarvoRun::Trigger::Parse(parser.value(pauseAt));
    options.trayErrorAt = CZarvoRun::Trigger::Parse(parser.value(trayError));
    // Made absolute against the directory the program was started in, so a later change of
    // directory cannot move the file. The session and the CSV are treated the same way.
    if (parser.isSet(serviceLog))
        options.check.serviceLogPath = QFileInfo(parser.value(serviceLog)).absoluteFilePath();
    if (const QString wrong = CZarvoRunCheck::ReadBeadOptions(parser, options.check); !wrong.isEmpty())
        return Fail(wrong);
    if (parser.isSet(diskBytes))
    {
        // Read as 64 bits because a disk's free space soon passes the 2147483647 an int can hold.
        // 0 is a valid value, the full disk, so only negative numbers are refused.
        options.diskBytes = parser.value(diskBytes).toLongLong(&ok);
        if (!ok || options.diskBytes < 0)
            return Fail(QStringLiteral("--disk-bytes needs a count"));
    }
    // The condition does the work as well: when the option is given, ParseConcentrations fills the
    // simulation's list and its result tells whether the text was well formed.
    if (parser.isSet(concentrations) &&
        !CZarvoRunWellSource::ParseConcentrations(parser.value(concentrations), options.instrument.sim.concentrations))
        return Fail(QStringLiteral("--concentrations needs well=concentration pairs"));
    options.instrument.sim.concentrationChannel = parser.value(concentrationChannel).toInt(&ok);
    // The default -1 converts, so this refuses only text that is not a whole number.
    if (!ok)
        return Fail(QStringLiteral("--concentration-channel needs a channel"));
    if (parser.isSet(script))
    {
        // The same file is read twice, once for the plots, markers and gates and once for the
        // exported functions to call, each reader with its own errors. Both come before the
        // populations are settled below, which may be taken from the script.
        if (const QString error = options.script.Load(parser.value(script)); !error.isEmpty())
            return Fail(error);
        if (const QString error = options.calls.Load(parser.value(script)); !error.isEmpty())
            return Fail(error);
    }
    // The command line goes before the script. When neither names the cells, the value is whatever
    // Populations gives for a script that was not loaded.
    options.instrument.sim.populations = parser.isSet(populations) ? parser.value(populations) : options.script.Populations();
    if (parser.isSet(eventRate))
    {
        options.instrument.sim.eventRate = parser.value(eventRate).toDouble(&ok);
        // Written as "not above 0" so that NaN is refused too: it fails every comparison, and a
        // test for "0 or less" would let it through. Infinity falls to the upper limit, while
        // 100000 itself still passes.
        if (!ok || !(options.instrument.sim.eventRate > 0) || options.instrument.sim.eventRate > 100000)
            return Fail(QStringLiteral("--event-rate needs cells a second, above 0 and at most 100000"));
    }
    // This option has no default text, so its value is read only when given; the empty string
    // would not convert. Without it the mode stays as the options object set it.
    if (parser.isSet(mode))
    {
        options.mode = parser.value(mode).toInt(&ok);
        if (!ok)
            return Fail(QStringLiteral("--mode needs a number"));
    }
    if (parser.isSet(cancelAt))
    {
        options.cancelClusteringAt = parser.value(cancelAt).toInt(&ok);
        // Calls are counted from 1, so 0 is refused and not taken as "never", which is said by
        // leaving the option out.
        if (!ok || options.cancelClusteringAt < 1)
            return Fail(QStringLiteral("--cancel-at needs a count"));
    }
    options.addPeak = parser.isSet(addPeak);
    options.baselinePhase = parser.isSet(baselinePhase);
    options.computeBaseline = parser.isSet(computeBaseline);
    // Replaces the harness's own version set at the start, which stays when the option is absent.
    // It has to happen before the run is built, as the version is what the build is to write.
    if (parser.isSet(hostVersion))
        QCoreApplication::setApplicationVersion(parser.value(hostVersion));
    options.readFaultAt = CZarvoRun::Trigger::Parse(parser.value(readFault));
    // Without wells the session takes a data set at the end of every sampling run of the protocols started.
    if (parser.isSet(session))
        options.acquire.session = QFileInfo(parser.value(session)).absoluteFilePath();
    if (parser.isSet(sessionMode))
    {
        options.acquire.mode = parser.value(sessionMode).toInt(&ok);
        // Only the four numbers named in the option's help pass: 3 is accepted, 4 and -1 are not.
        if (!ok || options.acquire.mode < 0 || options.acquire.mode > 3)
            return Fail(QStringLiteral("--session-mode is 0, 1, 2 or 3"));
    }
    // The CSV, the area and width channel, --append and the event count are read only inside this
    // block, so without --wells they have no effect. The session is handled above because it also
    // serves runs without wells.
    if (parser.isSet(wells))
    {
        options.acquire.wells = parser.value(wells).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& well : options.acquire.wells)
        {
            int row = 0;
            int column = 0;
            // The row and column are thrown away: parsing serves only to refuse a bad name now,
            // before anything starts. The run gets the wells as the texts that were typed.
            if (!CZarvoRunAcquire::ParseWell(well, row, column))
                return Fail(QStringLiteral("--wells: %1 is no well").arg(well));
        }
        if (parser.isSet(csv))
            options.acquire.csv = QFileInfo(parser.value(csv)).absoluteFilePath();
        options.acquire.areaWidthChannel = parser.value(areaWidth).toInt(&ok);
        if (!ok)
            return Fail(QStringLiteral("--aw-channel needs a channel"));
        options.acquire.append = parser.isSet(append);
        options.acquire.eventsToAcquire = parser.value(events).toInt(&ok);
        if (!ok || options.acquire.eventsToAcquire < 0)
            return Fail(QStringLiteral("--events needs a count"));
        // Wells are acquired through the sequencer, so it becomes the protocol when none was
        // named. A --start given by the user is kept as it is.
        if (!parser.isSet(start))
            options.start = QStringLiteral("Zarvo Sequencer");
    }
    if (parser.isSet(park))
    {
        const QStringList parts = parser.value(park).split(QLatin1Char(','));
        bool rowOk = false;
        bool columnOk = false;
        options.parkRow = parts.value(0).toInt(&rowOk);
        options.parkColumn = parts.value(1).toInt(&columnOk);
        // "3,4" gives row 3 and column 4. "3" fails because the second part is empty and does not
        // convert, and "3,4,5" because there are three parts.
        if (parts.size() != 2 || !rowOk || !columnOk)
            return Fail(QStringLiteral("--park needs row,column"));
        // A flag of its own tells a parking place given as 0,0 from none given at all.
        options.parkGiven = true;
    }
    // The printer of lines is set before the run is built from the options, so that it is there
    // from Setup on.
    options.onLine = ZarvoRunHost::Print;

    CZarvoRun run(options);
    // A failed setup ends the program here, without Run or Finish.
    if (const QString error = run.Setup(); !error.isEmpty())
        return Fail(error);
    // The result is held in a variable because Finish still has to run after the protocols and
    // before the program returns.
    const int result = run.Run();
    run.Finish();
    return result;
}
