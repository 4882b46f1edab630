// zarvo_run's legacy mode from its command line: the library opened and claimed, the simulated instrument plugged
// in, and the engine run, the tray commands or the driver the options ask for.
#include "legacy/CZarvoLegacyRun.h"
#include "legacy/CZarvoLegacyRunDetail.h"

#include "CZarvoRunHost.h"
#include "CZarvoRunSettings.h"
#include "Zarvo30Calls.h"
#include "Zarvo30Loader.h"
#include "platform/ZarvoClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace ZarvoLegacyRun
{
using namespace Detail;
using ZarvoRunHost::Fail;

// Tells a legacy library from the others by one export, and drives such a library through a whole
// run from its command line. Main turns the options into three stores: a local EngineRun, the
// instrument's description, and the globals g_host and g_recording. Only then does it open the
// library, resolve its exports, plug in the simulated instrument and claim the driver. After the
// claim one road is taken (tray commands, an engine, a bare driver or nothing), and each of them
// leads to the same hold, release and writing of logs.
bool IsLegacyLibrary(const QString& path)
{
    // RTLD_NOW makes the loader bind every undefined function at once, so a library whose
    // dependencies cannot be met fails to open here and counts as not legacy. RTLD_LOCAL keeps its
    // names from serving libraries opened later. The temporary byte array from encodeName lives to
    // the end of the statement, long enough for the pointer passed to dlopen.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    // The symbol's address is reduced to a yes or no before the library is closed, because the
    // address means nothing once the handle is gone. Main opens the path again with a handle of
    // its own.
    const bool legacy = dlsym(library, "ClaimInstrumentDriver") != nullptr;
    dlclose(library);
    return legacy;
}

// Returns 0 for the help text, what Fail or UsageError gives for a bad command line, 1 when
// exports are missing or the claim is refused, and otherwise the status of the road taken. Checks
// that need only the options come before dlopen. Those that depend on the library's form have to
// wait until its exports are resolved.
int Main(const QStringList& arguments)
{
    // Each option object is both its registration and the key by which isSet and value find it
    // later, so its spelling stands in one place.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the legacy library."));
    parser.addHelpOption();
    const QCommandLineOption lib(QStringLiteral("lib"), QStringLiteral("The legacy library to open."),
                                 QStringLiteral("FILE.so"));
    const QCommandLineOption claimOnly(QStringLiteral("claim-only"),
                                       QStringLiteral("Claim the instance, release it and end."));
    // With "0" as its default the value converts even when the option is not given, so the check
    // after parsing needs no isSet around it. The same holds for --runs with its "1".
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
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Engine factories: the protocol to run to its end (again: the "
                                                  "next one)."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption events(QStringLiteral("events"),
                                    QStringLiteral("Engine factories: the termination count."), QStringLiteral("N"));
    const QCommandLineOption eventsCsv(QStringLiteral("events-csv"),
                                       QStringLiteral("Engine factories: the events and their masks at the end."),
                                       QStringLiteral("FILE.csv"));
    const QCommandLineOption script(
        QStringLiteral("script"),
        QStringLiteral("Legacy exports to call by name, a line each (after a line \"after\": once the protocol "
                       "has ended)."),
        QStringLiteral("FILE"));
    // Options are registered in batches close to their declarations. Every one must be in the
    // parser before ArgumentsError runs, since QCommandLineParser takes a name it has not been
    // given for an unknown option.
    parser.addOptions({lib, claimOnly, hold, factory, trayFault, trayError, start, events, eventsCsv, script});
    const QCommandLineOption samples(QStringLiteral("samples"),
                                     QStringLiteral("Engine factories: samples to record into --session."),
                                     QStringLiteral("N"));
    const QCommandLineOption session(QStringLiteral("session"),
                                     QStringLiteral("Engine factories: the FCS session the samples go to."),
                                     QStringLiteral("FILE.fcs"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Engine factories: the result CSV the samples' rows go to."),
                                 QStringLiteral("FILE.csv"));
    const QCommandLineOption rawFiles(QStringLiteral("raw-files"),
                                      QStringLiteral("Engine factories: record each sample's raw data beside "
                                                     "the session."));
    const QCommandLineOption hostVersion(QStringLiteral("host-version"),
                                         QStringLiteral("The host program's version the engines report (else "
                                                        "the build's own)."),
                                         QStringLiteral("VERSION"));
    const QCommandLineOption readDataset(
        QStringLiteral("read-dataset"),
        QStringLiteral("Engine factories: afterwards the data set N (from 0) of --session read back in mode 0."),
        QStringLiteral("N"));
    const QCommandLineOption export20(QStringLiteral("export-fcs20"),
                                      QStringLiteral("With --read-dataset: that data set exported to FCS 2.0."),
                                      QStringLiteral("FILE.fcs"));
    const QCommandLineOption adjust(QStringLiteral("adjust"),
                                    QStringLiteral("Engine factories: \"Adjust Settings Protocol\" before the samples."));
    parser.addOptions({samples, session, csv, rawFiles, hostVersion, readDataset, export20, adjust});
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Engine factories: run each --start protocol this many times."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption cancelPrompt(QStringLiteral("cancel-prompt"),
                                          QStringLiteral("Engine factories: answer the load-sample question no."));
    parser.addOptions({runs, cancelPrompt});
    CZarvoRunSettings::AddOptions(parser);
    const QCommandLineOption tray(
        QStringLiteral("tray"),
        QStringLiteral("Plate kinds: loader operations on the plate instrument, in order, each once the loader "
                       "is ready (eject, home, unload, load:A01, mix:A02:SPEED:TIME; T05 a tube)."),
        QStringLiteral("OPS"));
    parser.addOption(tray);
    // The plate host's answers and triggers.
    const QCommandLineOption dialogAnswers(
        QStringLiteral("dialog-answers"),
        QStringLiteral("Plate kinds: the operator's answers to the end-of-session dialog, call by call (then yes)."),
        QStringLiteral("yes,no,..."));
    const QCommandLineOption stopAt(QStringLiteral("stop-at"),
                                    QStringLiteral("Stop the \"Zarvo Sequencer\" at the N-th printed line containing TEXT."),
                                    QStringLiteral("TEXT[@N]"));
    const QCommandLineOption trayErrorAt(
        QStringLiteral("tray-error-at"),
        QStringLiteral("Plate kinds: the N-th tray command containing TEXT is answered with --tray-error-code."),
        QStringLiteral("TEXT[@N]"));
    const QCommandLineOption trayErrorCode(QStringLiteral("tray-error-code"),
                                           QStringLiteral("The error code of --tray-error-at."), QStringLiteral("CODE"),
                                           QStringLiteral("CNU"));
    const QCommandLineOption traySilentAt(
        QStringLiteral("tray-silent-at"),
        QStringLiteral("Plate kinds: the tray does not answer the N-th command containing TEXT, nor its resends."),
        QStringLiteral("TEXT[@N]"));
    const QCommandLineOption trayBadCrcAt(
        QStringLiteral("tray-bad-crc-at"),
        QStringLiteral("Plate kinds: the first reply to the N-th tray command containing TEXT has wrong check digits."),
        QStringLiteral("TEXT[@N]"));
    parser.addOptions({dialogAnswers, stopAt, trayErrorAt, trayErrorCode, traySilentAt, trayBadCrcAt});
    const QCommandLineOption worklistOption(
        QStringLiteral("worklist"),
        QStringLiteral("Plate kinds: a worklist read through the exports and given to the engine."),
        QStringLiteral("FILE.zwl"));
    const QCommandLineOption select(
        QStringLiteral("select"),
        QStringLiteral("Plate kinds: the host's answer to the tray, backflush and quick-clean selections, "
                       "and where a check's bead tube stands (0,1 without it; row 0: a tube)."),
        QStringLiteral("ROW,COL"));
    const QCommandLineOption engineLog(QStringLiteral("engine-log"),
                                       QStringLiteral("Engine factories: the engine's log at the end."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption defaultTube(
        QStringLiteral("default-tube"),
        QStringLiteral("Plate kinds: the cleanings on their default tubes (the test build's engine)."));
    parser.addOptions({worklistOption, select, engineLog, defaultTube});
    // The worklist road of the CD3/CD4 plate engine: its sequencer asks for the file and the session.
    const QCommandLineOption worklistFirst(
        QStringLiteral("worklist-first"),
        QStringLiteral("Worklist road: the file offered once, before --worklist, when the sequencer asks for one."),
        QStringLiteral("FILE.zwl"));
    const QCommandLineOption autoResume(
        QStringLiteral("auto-resume"),
        QStringLiteral("Worklist road: the sequencer's pause after the adjustment is resumed as the operator does."));
    const QCommandLineOption displaySettings(
        QStringLiteral("display-settings"),
        QStringLiteral("Worklist road: the answer to the sequencer's settings question (yes runs the adjustment)."),
        QStringLiteral("yes|no"), QStringLiteral("yes"));
    parser.addOptions({worklistFirst, autoResume, displaySettings});
    CZarvoRunCheck::AddBeadOptions(parser);
    // The viability engines, in the blue mode's forms.
    const QCommandLineOption cluster(QStringLiteral("cluster"),
                                     QStringLiteral("With --samples: the viability engine's automatic analysis after "
                                                    "each sample, before its result row."));
    const QCommandLineOption lot(QStringLiteral("lot"), QStringLiteral("The viability engine's reagent lot."),
                                 QStringLiteral("text"));
    const QCommandLineOption expiry(QStringLiteral("expiry"),
                                    QStringLiteral("The viability engine's reagent expiration date."),
                                    QStringLiteral("text"));
    const QCommandLineOption cancelAt(QStringLiteral("cancel-at"),
                                      QStringLiteral("Viability engines: the automatic analysis's progress call-back "
                                                     "answers \"stop\" at its N-th call."),
                                      QStringLiteral("n"));
    parser.addOptions({cluster, lot, expiry, cancelAt});

    // This object registers the instrument's options now and reads them back into an Instrument
    // after parsing, so it has to stay alive between the two steps.
    const ZarvoRunHost::CInstrumentOptions instrumentOptions(
        CZarvoRunSim::LegacyKinds(), QStringLiteral("playback"),
        QStringLiteral(" (the plate kinds in the legacy firmware form)."));
    instrumentOptions.AddTo(parser);
    // An empty text means success here and in the other readers called below. Nothing may ask the
    // parser for a value before this line, because the arguments are not parsed until then.
    if (const QString error = ZarvoRunHost::ArgumentsError(parser, arguments); !error.isEmpty())
        return ZarvoRunHost::UsageError(error);
    // Help is answered before a single value is checked, so --help together with, say, a bad
    // --hold-ms still prints the text and ends with 0.
    if (parser.isSet(QStringLiteral("help")))
    {
        Print(parser.helpText());
        return 0;
    }
    bool ok = false;
    const qint64 holdMs = parser.value(hold).toLongLong(&ok);
    // Two tests are needed: "abc" converts to 0 with ok false, while "-5" converts well and is
    // caught by its sign.
    if (!ok || holdMs < 0)
        return Fail(QStringLiteral("--hold-ms: a number of milliseconds"));
    EngineRun engineRun;
    engineRun.cluster = parser.isSet(cluster);
    // The lot and the expiry date are optionals, so an option not given stays apart from one given
    // with an empty text. The conversion to Latin-1 cannot keep characters outside that set.
    if (parser.isSet(lot))
        engineRun.lot = parser.value(lot).toLatin1();
    if (parser.isSet(expiry))
        engineRun.expiry = parser.value(expiry).toLatin1();
    // In the run's options 0 stands for "never stop", which is what remains when the option is not
    // given. A 0 typed by the user is therefore refused instead of quietly meaning never; the
    // first call is 1.
    if (parser.isSet(cancelAt))
    {
        engineRun.cancelClusteringAt = parser.value(cancelAt).toInt(&ok);
        if (!ok || engineRun.cancelClusteringAt < 1)
            return Fail(QStringLiteral("--cancel-at needs a count"));
    }
    // Asks the parser and not engineRun.samples, which is still 0 at this point because --samples
    // is read further down.
    if (engineRun.cluster && !parser.isSet(samples))
        return Fail(QStringLiteral("--cluster needs --samples"));
    engineRun.starts = parser.values(start);
    // value(0) gives an empty string when no --start was given, where indexing the empty list
    // would be out of range. With --start A --start B the list is A, B and start is A.
    engineRun.start = engineRun.starts.value(0);
    engineRun.eventsCsv = parser.value(eventsCsv);
    // The option has no default text, so converting it unasked would fail on the empty string.
    // Skipping it keeps -1, the engine's own count, while an explicit 0 is accepted as a count.
    if (parser.isSet(events))
    {
        engineRun.events = parser.value(events).toInt(&ok);
        if (!ok || engineRun.events < 0)
            return Fail(QStringLiteral("--events: a number of events"));
    }
    if (parser.isSet(samples))
    {
        engineRun.samples = parser.value(samples).toInt(&ok);
        if (!ok || engineRun.samples < 1)
            return Fail(QStringLiteral("--samples: a number of samples"));
        if (!parser.isSet(session))
            return Fail(QStringLiteral("--samples needs --session"));
    }
    // Only --session is demanded, not --samples, so this check lets a run read a data set without
    // recording one first. Data sets count from 0, which is why -1 can stand for none.
    if (parser.isSet(readDataset))
    {
        engineRun.readDataset = parser.value(readDataset).toInt(&ok);
        if (!ok || engineRun.readDataset < 0)
            return Fail(QStringLiteral("--read-dataset: a data set number from 0"));
        if (!parser.isSet(session))
            return Fail(QStringLiteral("--read-dataset needs --session"));
    }
    if (parser.isSet(export20) && !parser.isSet(readDataset))
        return Fail(QStringLiteral("--export-fcs20 needs --read-dataset"));
    engineRun.export20 = parser.value(export20);
    engineRun.runs = parser.value(runs).toInt(&ok);
    if (!ok || engineRun.runs < 1)
        return Fail(QStringLiteral("--runs: a number of runs"));
    // The option is the negative of the stored answer: giving --cancel-prompt makes the host say
    // no, leaving it out keeps yes.
    g_host.loadSampleAnswer = !parser.isSet(cancelPrompt);
    engineRun.adjust = parser.isSet(adjust);
    if (engineRun.adjust && !parser.isSet(samples))
        return Fail(QStringLiteral("--adjust needs --samples"));
    if (const QString error = engineRun.settings.Read(parser); !error.isEmpty())
        return Fail(error);
    // The settings options are the same set the ordinary mode registers, so --compensation parses
    // here too. It can be refused only once Read has taken the values in.
    if (!engineRun.settings.Compensation().isEmpty())
        return Fail(QStringLiteral("--compensation: the legacy library has no compensation matrix"));
    engineRun.session = parser.value(session);
    engineRun.worklist = parser.value(worklistOption);
    // A part of the name is enough, so whatever stands before or after it in the export's name
    // does not matter. This is only the first half of the decision: the library's form may still
    // switch the road on after the exports are resolved.
    g_host.worklistRoad = parser.value(factory).contains(QLatin1String("Halbrin4AssayEngineTivan96"));
    g_host.autoResume = parser.isSet(autoResume);
    // Both paths are turned into the file system's byte encoding once and kept in g_host, as the
    // host's call-backs hand them out later. A path not given becomes an empty array.
    g_host.worklistFirst = QFile::encodeName(parser.value(worklistFirst));
    g_host.worklistFile = QFile::encodeName(engineRun.worklist);
    // The comparison is exact, so "Yes" is refused. Without the option the default "yes" passes
    // and the adjustment runs.
    if (parser.value(displaySettings) != QLatin1String("yes") && parser.value(displaySettings) != QLatin1String("no"))
        return Fail(QStringLiteral("--display-settings: yes or no"));
    g_host.displaySettings = parser.value(displaySettings) == QLatin1String("yes");
    engineRun.engineLog = parser.value(engineLog);
    engineRun.defaultTube = parser.isSet(defaultTube);
    if (parser.isSet(select))
    {
        // "2,3" gives row 2 and column 3, and "0,5" gives tube 5. "2" alone is refused because
        // value(1) is an empty string that does not convert, and "2,3,4" because it has three
        // parts. Negative numbers are refused by the last two tests.
        const QStringList parts = parser.value(select).split(QLatin1Char(','));
        bool rowOk = false, columnOk = false;
        g_host.selectedRow = parts.value(0).toInt(&rowOk);
        g_host.selectedColumn = parts.value(1).toInt(&columnOk);
        if (parts.size() != 2 || !rowOk || !columnOk || g_host.selectedRow < 0 || g_host.selectedColumn < 0)
            return Fail(QStringLiteral("--select: ROW,COL (row 0: a tube)"));
        g_host.selectionSet = true;
    }
    // A check engine's bead tube stands in tube 1 unless the host says otherwise.
    g_host.check.row = g_host.selectionSet ? g_host.selectedRow : 0;
    // Worked out here on purpose of order: the Zarvo25 road further down puts 1,1 into the
    // selection when the user gave none, and that default must not move the bead tube from 0,1.
    g_host.check.column = g_host.selectionSet ? g_host.selectedColumn : 1;
    if (const QString wrong = CZarvoRunCheck::ReadBeadOptions(parser, g_host.check.beads); !wrong.isEmpty())
        return Fail(wrong);
    engineRun.csv = parser.value(csv);
    engineRun.rawFiles = parser.isSet(rawFiles);
    // The script is read while nothing is open or claimed yet, so a file that cannot be loaded
    // ends the run without touching the library. Its calls land in two lists, before and after.
    if (parser.isSet(script))
        if (const QString error = LoadScript(parser.value(script), engineRun.calls); !error.isEmpty())
            return Fail(error);
    ZarvoRunHost::Instrument instrument;
    if (const QString error = instrumentOptions.Read(parser, instrument); !error.isEmpty())
        return Fail(error);
    // Can be set only after Read has filled the instrument's description. The path is kept in a
    // global because the library's request for a playback file arrives in a call-back, away from
    // these locals.
    g_recording = QFile::encodeName(instrument.sim.recording);
    instrument.sim.legacy = true;
    // Both plate kinds are the plate instrument over USB; the others play back through the detached one.
    engineRun.plate = instrument.sim.kind == QLatin1String("plate") || instrument.sim.kind == QLatin1String("early-plate");
    // Placed after the instrument's options are read, since the kind decides whether this is a
    // plate run. Both "plate" and "early-plate" pass.
    if ((parser.isSet(worklistOption) || parser.isSet(select) || engineRun.defaultTube) && !engineRun.plate)
        return Fail(QStringLiteral("--worklist, --select and --default-tube need a plate kind of --sim"));
    instrument.sim.trayFaults = parser.values(trayFault);
    instrument.sim.trayError = parser.value(trayError);
    // Empty parts are dropped, so "yes,,no" gives two answers, and an option not given leaves the
    // list empty and the loop without a pass.
    for (const QString& answer : parser.value(dialogAnswers).split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        if (answer != QLatin1String("yes") && answer != QLatin1String("no"))
            return Fail(QStringLiteral("--dialog-answers: yes or no, by commas"));
        g_host.dialogAnswers << answer;
    }
    // The triggers are in place before the first line of the run is printed, because Print is
    // where those on printed lines act. Set later, they would miss the lines about the library and
    // its claim.
    g_host.stopAt = CZarvoRunTrigger::Parse(parser.value(stopAt));
    g_host.trayErrorAt = CZarvoRunTrigger::Parse(parser.value(trayErrorAt));
    g_host.trayErrorCode = parser.value(trayErrorCode).toLatin1();
    g_host.traySilentAt = CZarvoRunTrigger::Parse(parser.value(traySilentAt));
    g_host.trayBadCrcAt = CZarvoRunTrigger::Parse(parser.value(trayBadCrcAt));

    const QString path = parser.value(lib);
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // dlerror tells of the latest failure and is cleared by reading it, so it is asked right here,
    // before another loader call. The two-argument form of arg fills both places at once, which
    // keeps a "%2" inside the path from being replaced.
    if (!library)
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    ZarvoLegacyLoader::Functions api;
    std::vector<const char*> missing;
    // Resolve looks each name up through the given function and leaves those it did not find in
    // missing. The list is the evidence for telling the library's form below, so it must not be
    // cut down before that.
    ZarvoLegacyLoader::Resolve(
        api, [library](const char* name) { return dlsym(library, name); }, &missing);
    // A Zarvo25 build lacks exactly the rows its form leaves out; those are not missing.
    const auto lacksExactly = [&missing](const char* const* names, int count)
    {
        // The sizes are compared first, then the names in whatever order they come, by strcmp
        // since equal names may lie at different addresses. One name too many or one different
        // name makes the answer no. An empty list is no as well: a library with all its exports is
        // of neither form.
        return !missing.empty() && int(missing.size()) == count &&
               std::is_permutation(missing.begin(), missing.end(), names, names + count,
                                   [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
    };
    QString form;
    if (lacksExactly(ZarvoLegacyLoader::kNotInZarvo25_2004, ZarvoLegacyLoader::kNotInZarvo25_2004Count))
        form = QStringLiteral("2004");
    else if (lacksExactly(ZarvoLegacyLoader::kNotInZarvo25_2003, ZarvoLegacyLoader::kNotInZarvo25_2003Count))
        form = QStringLiteral("2003");
    // The count has to be taken before the list is cleared. With 100 functions in the table and 4
    // lacking, a recognised form reports "96 functions, 0 missing", but four names that match no
    // form report "100 functions, 4 missing".
    const int lacking = form.isEmpty() ? 0 : int(missing.size());
    // Emptying the list lets a recognised form pass the check for missing exports. The exports
    // themselves are still absent from such a library.
    if (!form.isEmpty())
        missing.clear();
    Print(QStringLiteral("legacy library: %1 functions, %2 missing")
              .arg(ZarvoLegacyLoader::kFunctionCount - lacking)
              .arg(missing.size()));
    if (!form.isEmpty())
        Print(QStringLiteral("form Zarvo25 %1").arg(form));
    // The engines write their host's version into each result file: the build's own unless told otherwise.
    QCoreApplication::setApplicationVersion(parser.isSet(hostVersion) ? parser.value(hostVersion)
                                            : form == QLatin1String("2004") ? QStringLiteral(ZARVO_RUN_ZARVO25_VERSION)
                                            : form == QLatin1String("2003") ? QStringLiteral(ZARVO_RUN_ZARVO25_2003_VERSION)
                                                                            : QStringLiteral(ZARVO_RUN_ZARVO30_VERSION));
    for (const char* name : missing)
        Print(QStringLiteral("missing %1").arg(QLatin1String(name)));
    // All the missing names are printed before the run gives up, so one run shows the whole list.
    // Nothing is plugged in yet, hence no logs to write and a plain return.
    if (!missing.empty())
        return 1;
    // Every plate engine of a Zarvo25 build runs its worklist on this road, but the check's and the
    // cleaning's, whose sequencers are their own.
    const bool road25 = !form.isEmpty() && engineRun.plate &&
                        !ZarvoLegacyCheckRun::IsCheckFactory(parser.value(factory)) &&
                        !parser.value(factory).contains(QLatin1String("Clean"));
    // Adds to the choice made from the factory's name and never takes it back. Without a
    // recognised form road25 is false and the name alone decides.
    g_host.worklistRoad |= road25;
    // This check cannot move up to the other options, because whether the road is on may depend on
    // the form found in the library.
    if (parser.isSet(worklistFirst) && !g_host.worklistRoad)
        return Fail(QStringLiteral("--worklist-first needs the worklist road (a CD3/CD4 or Zarvo25 plate factory)"));
    // Their adjustment takes its control sample from the first well unless --select says another.
    if (road25 && !g_host.selectionSet)
    {
        // Setting selectionSet also changes the host's other selection questions: it now answers
        // them with 1,1 where it would have declined.
        g_host.selectedRow = g_host.selectedColumn = 1;
        g_host.selectionSet = true;
    }
    // The instrument is plugged in before the claim, as it stands on the bench before the host starts.
    std::unique_ptr<CZarvoRunSim> sim;
    if (const QString error = ZarvoRunHost::Plug(instrument, sim); !error.isEmpty())
        return Fail(error);
    // The host only borrows the pointer. The simulation belongs to the unique_ptr in this function
    // and has to outlive the call-backs that use it.
    g_host.sim = sim.get();
    // Hooked up before the claim, so that tray commands sent while the driver is being claimed
    // reach the host's triggers as well.
    sim->SetTrayCommandHook(&Callbacks::TrayCommand);
    // From here on each return goes through this helper, so the logs are written even when the
    // claim is refused. It hands the status back unchanged.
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
    // The handle stays 0 unless an engine run or a driver factory fills it in, and the release at
    // the end takes it either way.
    intptr_t made = 0;
    int status = 0;
    // The roads exclude one another in this order: --claim-only shuts out all of them, --tray goes
    // before --factory, and the start of the factory's name decides between an engine and a bare
    // driver. With neither option the claim is just held and released.
    const QByteArray factoryName = parser.value(factory).toLatin1();
    // A driver factory takes no arguments; any other factory makes an engine on the detached instrument.
    if (parser.isSet(tray) && !parser.isSet(claimOnly))
    {
        if (!engineRun.plate)
        {
            // Sets a status instead of returning, because the claim is already held and must still
            // be released below.
            Print(QStringLiteral("--tray needs a plate kind of --sim"));
            status = 1;
        }
        else
            status = RunTray(api, library, parser.value(tray).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    else if (parser.isSet(factory) && !parser.isSet(claimOnly) && !factoryName.startsWith("CreateZarvoInstrumentDriver"))
        status = RunEngine(api, library, factoryName, engineRun,
                           instrument.sim.kind == QLatin1String("single-tube"), made);
    else if (parser.isSet(factory) && !parser.isSet(claimOnly))
    {
        const QByteArray& name = factoryName;
        // The cast to a function without arguments rests on the branch taken: only names beginning
        // with CreateZarvoInstrumentDriver come here. A name the library does not export gives
        // null and ends with status 1.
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
            // There is no engine, so 0 is passed for it, and no protocol to wait for, so the two
            // lists run back to back. The second runs only when the first returned 0, and the ||
            // turns the outcome into 0 or 1.
            if (status == 0)
                status = RunCalls(api, engineRun.calls.before, 0, made) ||
                         RunCalls(api, engineRun.calls.after, 0, made);
        }
    }
    // The hold applies to every road, failed ones included, and comes before the release so that
    // the claim is still held during it.
    ZarvoRunHost::WaitInstrumentMs(holdMs);
    // The last driver takes the claim with it; without one the null handle releases it.
    api.DestroyZarvoInstrumentDriverTivan(made);
    Print(QStringLiteral("released"));
    return finish(status);
}
} // namespace ZarvoLegacyRun
