// The early proliferation build: its tables, protocols against their transcription, the compatibility
// rule by assay type and written version, the display options, the factory, and the result row, which
// it shares with the blue proliferation build (the same cases, byte for byte).
#include "CZarvoBrastelAssayEngineTivan96.h"
#include "generations/early/CZarvoEarlyAssayProtocols.h"
#include "ZarvoBrastel.h"

#include "base/CZarvoHandleRegistry.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/blue/ZarvoBrastelResultRow.h"
#include "generations/early/ZarvoEarlyRegions.h"
#include "runner/ZarvoProtocolNames.h"
#include "tests/builds/blue/BrastelRowCases.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

namespace
{
using Engine = BrastelRowCases::WithUser<CZarvoBrastelAssayEngineTivan96>;

// One engine on one test driver, ready after construction. Tests that need another engine type or
// a driver that fails set the pair up by hand instead.
struct Rig
{
    explicit Rig(int channels = 4) : driver(channels, 20000, 12)
    {
        // This has to come before Initialize, which reads the stored settings and fails when it
        // can't.
        driver.SettingsImage()[476] = 0;
        // EXPECT is used because a constructor can't hold an ASSERT, which returns from the
        // enclosing function. A failed Initialize is therefore reported, but the test body still
        // runs.
        EXPECT_EQ(engine.Initialize(&driver), 0);
    }
    // Shutdown runs in the destructor body, while both members still exist.
    ~Rig() { engine.Shutdown(); }
    CZarvoProtocol* Protocol(const QString& name)
    {
        // The pointer starts null and the lookup's return code is dropped, so a caller that isn't
        // sure of the name has to check the result before using it.
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return protocol;
    }
    // The driver is declared before the engine that holds a pointer to it. Members are destroyed
    // in reverse order, so the driver outlives the engine.
    CTestInstrumentDriver driver;
    Engine engine;
};

TEST(BrastelEarlyEngine, TenParametersSevenEarlyRegionsAndTwentyNineActiveGates)
{
    Rig rig;
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // The position in this table is the parameter's index and also its column in an event row: 0
    // is the forward-scatter peak, 2 the PM3 peak, 9 the PM2 logarithm. The next test fills a row
    // by these positions, so a change of order here affects it too.
    const std::pair<const char*, const char*> parameters[] = {
        {"FSCMax", "FS-P"},   {"FSCWidth", "FS-W"},   {"PM3Max", "FL3-P"},     {"PM3Width", "FL3-W"},
        {"PM2Max", "FL2-P"},  {"PM2Width", "FL2-W"},  {"TimeMax", "TIME"},     {"FSCLogMax", "FS-PL"},
        {"PM3LogMax", "FL3-PL"}, {"PM2LogMax", "FL2-PL"}};
    for (int p = 0; p < 10; ++p)
    {
        QString name;
        QString shortName;
        ASSERT_EQ(repository->GetParameterName(p, name, shortName), 0);
        EXPECT_EQ(name, QLatin1String(parameters[p].first));
        EXPECT_EQ(shortName, QLatin1String(parameters[p].second));
    }
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    ASSERT_EQ(gating->GetGlobalRegionCount(), 7);
    const char* regions[] = {"FSCvsPM1 Orange", "Orange PM1",   "Red PM2",     "FSCvsPM2 Red",
                             "Histogram M1",    "Histogram M2", "Histogram M3"};
    for (int r = 0; r < 7; ++r)
    {
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(gating->GetRegionAt(r, region), 0);
        QString name;
        region->GetName(name);
        EXPECT_EQ(name, QLatin1String(regions[r]));
        // The order of the conditions matters. Regions 0 and 3 are rectangles and are taken first,
        // so "r < 3" leaves only 1 and 2 for the dot plot markers, and 4 to 6 fall through to the
        // histogram markers. The casts look at the run-time class, so a region with the right name
        // but of another class gives false.
        const bool early = r == 0 || r == 3   ? dynamic_cast<CZarvoRectRegionEarly*>(region) != nullptr
                           : r < 3            ? dynamic_cast<CZarvoDotPlotMarkerEarly*>(region) != nullptr
                                              : dynamic_cast<CZarvoHistogramMarkerEarly*>(region) != nullptr;
        EXPECT_TRUE(early) << r;
    }
    ASSERT_EQ(gating->GetGateCount(), 29);
    for (int g = 0; g < 29; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(g, gate), 0);
        QString name;
        QString definition;
        gate->GetName(name);
        gate->GetDefinition(definition);
        // Slots 11, 12 and 19 hold gates with no definition that still count and are still active.
        // They keep the later gates at fixed indices, which tests here use directly. Both
        // comparisons work in two directions: an unused slot must look unused, and a used one must
        // not.
        const bool unused = g == 11 || g == 12 || g == 19;
        EXPECT_EQ(name == QLatin1String("NOT USED"), unused) << g;
        EXPECT_EQ(definition.isEmpty(), unused) << g;
        EXPECT_TRUE(gate->IsActive()) << g;
    }
    CZarvoGate* gate = nullptr;
    // One gate beyond the unused slots is pinned by name, so a shift of the numbering shows up
    // here.
    gating->GetGateAt(21, gate);
    QString name;
    gate->GetName(name);
    EXPECT_EQ(name, QStringLiteral("M1 Histogram FSCvsPM1 Dot Plot Gated"));
    // The base starts with PM1 and PM2; the engine works with PM2 and PM3.
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 6);
}

TEST(BrastelEarlyEngine, AnEventInR0OnTheHighPM3AndLowPM2SidePassesItsQuadrantGatesOnly)
{
    Rig rig;
    // The regions are placed before the event is made, because the expected gates below hold only
    // for this placement.
    BrastelRowCases::Place(rig.engine, 0.0f, 0.0f);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    repository->ClearAllEvents();
    float* row = nullptr;
    ASSERT_EQ(repository->CreateEventA(row), 0);
    // Columns follow the parameter table of the test above. The last three are the base-10
    // logarithms of the peaks: 500 gives about 2.70, PM3 1000 gives 3.0 and PM2 10 gives 1.0. That
    // puts the event high on PM3 and low on PM2.
    const float values[10] = {500, 6, 1000, 5, 10, 5, 0, std::log10(500.0f), 3.0f, 1.0f};
    // CreateEventA hands out a pointer to the row, so copying into it fills the repository's own
    // event.
    std::copy(values, values + 10, row);
    // The row was written directly, so both passes have to run after the copy and before any
    // condition is read: first the events, then the active gates.
    rig.engine.GetRegionGatingEngine()->EvaluateAllEvents();
    rig.engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
    // All 29 gates are compared, so a gate that passes without being listed fails the test just as
    // a missing one does. The undefined slots 11, 12 and 19 aren't listed: an active gate with an
    // empty definition must not pass.
    const std::set<int> passed = {0, 7, 8, 9, 10, 13, 17, 18, 20, 21, 26};
    for (int g = 0; g < 29; ++g)
        EXPECT_EQ(repository->GetGateCondition(0, g), passed.count(g) == 1) << g;
}

TEST(BrastelEarlyProtocols, SixProtocolsInOrderWithTheirStepsAndEmptyFirstDescriptions)
{
    // The using-declaration makes the inherited protocol list public in this local type, so the
    // test can check its order and not only look protocols up by name.
    struct Inspect : Engine
    {
        using CZarvoAssayEngine::m_vecProtocols;
    };
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    Inspect engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    const char* names[] = {"Zarvo Sequencer", "Adjust Settings Protocol", "Sampling Protocol",
                           "Quick Clean Protocol", "Pump Reset Protocol", "Back Flush Protocol"};
    ASSERT_EQ(engine.m_vecProtocols.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        QString name;
        engine.m_vecProtocols[i]->GetProtocolName(name);
        EXPECT_EQ(name.toStdString(), names[i]);
    }
    // Indices 3 and 5 are Quick Clean and Back Flush. The list counts from 0 but steps count from
    // 1, so GetStep(1) is the first step.
    for (size_t i : {size_t(3), size_t(5)})
        EXPECT_TRUE(engine.m_vecProtocols[i]->GetStep(1)->strDescription.isEmpty()) << i;
    auto* adjust = engine.m_vecProtocols[1];
    auto* sampling = engine.m_vecProtocols[2];
    EXPECT_NE(dynamic_cast<CZarvoEarlyAdjustSettingsProtocol*>(adjust), nullptr);
    EXPECT_NE(dynamic_cast<CZarvoEarlySamplingProtocol*>(sampling), nullptr);
    ASSERT_EQ(adjust->GetStepCount(), 16);
    ASSERT_EQ(sampling->GetStepCount(), 10);
    // Exactly one step in each protocol may be ended early, step 7 of 16 here and step 5 of 10
    // below. Comparing the flag with the condition also checks that the other steps refuse.
    for (int s = 1; s <= 16; ++s)
        EXPECT_EQ(adjust->GetStep(s)->bAllowForcedNextStep, s == 7) << s;
    for (int s = 1; s <= 10; ++s)
        EXPECT_EQ(sampling->GetStep(s)->bAllowForcedNextStep, s == 5) << s;

    // The dump against the transcription; each step well-formed XML of the ten early elements only.
    QString dump;
    // Step itself and ten others. An element outside this set fails the test even when the XML is
    // well formed.
    const std::set<QString> early = {"Step",    "AssayLog", "DataAcq", "RawDataColl",   "Motor",        "ReInitProtocol",
                                     "Laser",   "PMT",      "RawDataRate", "ChildProtocol", "ComputeBaseline"};
    QTemporaryDir dir;
    QStringList files;
    for (auto [title, protocol] : {std::pair{"Brastel adjust settings", adjust}, std::pair{"Brastel sampling", sampling}})
    {
        QString name;
        QString version;
        protocol->GetProtocolName(name);
        protocol->GetProtocolVersion(version);
        // The dump is compared with the transcription as one string, so each separator, space and
        // line end in these formats is part of the expected text. A change here needs the same
        // change in the transcription file.
        dump += QStringLiteral("== %1\nname: %2\nversion: %3\n").arg(QLatin1String(title), name, version);
        for (int s = 1; s <= protocol->GetStepCount(); ++s)
        {
            const CZarvoProtocol::ProtocolStep* step = protocol->GetStep(s);
            dump += QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                        .arg(s)
                        .arg(step->strDescription)
                        .arg(step->lnTimeAllocated)
                        .arg(step->bAllowForcedNextStep ? QStringLiteral("yes") : QStringLiteral("no"))
                        .arg(step->strXML);
            QXmlStreamReader xml(step->strXML);
            // readNextStartElement also returns false at an end tag, so on its own it would stop
            // at the first closed child. The second condition carries on until the document ends
            // or an error is met. With <Step><Motor/></Step> the loop body runs for Step, for
            // Motor and again for each end tag, and the inner test skips the end tags.
            while (xml.readNextStartElement() || (!xml.atEnd() && !xml.hasError()))
                if (xml.isStartElement()) {
                    EXPECT_TRUE(early.count(xml.name().toString())) << xml.name().toString().toStdString();
                }
            // The number comes from the list of files written so far, over both protocols, so
            // names don't collide: the 26 steps become step0.xml to step25.xml. Each file is
            // closed when the QFile leaves scope, before xmllint reads it.
            QFile file(dir.filePath(QStringLiteral("step%1.xml").arg(files.size())));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(step->strXML.toLatin1());
            files << file.fileName();
        }
    }
    QFile transcription(QStringLiteral(ZARVO_BRASTEL_EARLY_STEPS));
    ASSERT_TRUE(transcription.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.toStdString(), QString::fromLatin1(transcription.readAll()).toStdString());
    QProcess lint;
    // One run checks all the files, and a single malformed one makes the exit code non-zero. The
    // temporary directory has to live until the process has finished.
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    engine.Shutdown();
}

TEST(BrastelEarlyProtocols, TheSamplingStartNamesTheNextSampleAndTheAdjustSettingsEndIsLogged)
{
    Rig rig;
    ASSERT_EQ(rig.engine.ResetLogFile(), 0);
    // The counter holds the last sample and the start message names the one after it: 4 here gives
    // "Sample # 5" in the log.
    rig.engine.SetSampleCounter(4);
    rig.Protocol(ZarvoProtocolNames::kSampling)->OnStart();
    EXPECT_EQ(rig.Protocol(ZarvoProtocolNames::kAdjustSettings)->OnComplete(), 0);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 5")), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QStringLiteral("AdjustSettings Protocol Completed")), -1) << log.toStdString();
}

// The host's side of an adjust-settings run.
struct Host
{
    // The call-backs are plain functions without an object, so the counts are static. They last
    // for the whole program, and a test has to reset them before it registers the functions.
    static inline int started = 0;
    static inline int completed = 0;
    static void Start(intptr_t, ZarvoHandle) { ++started; }
    static void Complete(intptr_t) { ++completed; }
    // Answers at once with row 1, column 1, so the run never waits for an operator to choose a
    // well.
    static bool Select(intptr_t, long& row, long& column)
    {
        row = 1;
        column = 1;
        return true;
    }
};

TEST(BrastelEarlyProtocols, AdjustSettingsReadsNoStepBeforeTheLoadingPhasesAndTellsTheHostOnce)
{
    Rig rig;
    ASSERT_EQ(rig.engine.ResetLogFile(), 0);
    Host::started = Host::completed = 0;
    rig.engine.RegisterStartAdjustSettingsCallback(&Host::Start);
    rig.engine.RegisterAdjustSettingsCompleteCallback(&Host::Complete);
    rig.engine.RegisterAdjustWellSelectionCallback(&Host::Select);
    auto* adjust = dynamic_cast<CZarvoEarlyAdjustSettingsProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
    ASSERT_NE(adjust, nullptr);
    ASSERT_EQ(adjust->OnStart(), 0);
    int ticks = 0;
    // The limit of 50 only stops a protocol that never finishes its preparation from hanging the
    // test. The exact number of ticks is checked after the loop.
    while (adjust->GetLoadingPhase() < CZarvoAdjustSettingsProtocolTivan96::kPreparationDone && ticks < 50)
    {
        EXPECT_EQ(adjust->OnService(), 0);
        // Step 0 means that no step has been read yet. It must stay 0 during the whole
        // preparation.
        EXPECT_EQ(adjust->GetStepNumber(), 0) << "tick " << ticks;
        ++ticks;
    }
    EXPECT_EQ(ticks, 8);
    // The host hears nothing during the eight preparation ticks. The ninth OnService call reads
    // step 1 and makes the start call.
    EXPECT_EQ(Host::started, 0);
    EXPECT_EQ(adjust->OnService(), 0);
    EXPECT_EQ(adjust->GetStepNumber(), 1);
    EXPECT_EQ(Host::started, 1);
    // Forward to "Adjust Settings...", the only step the operator may end early.
    for (int step = 1; step < 7; ++step)
    {
        // The flag governs only what the operator may do: NextStep moves on even where it is
        // false. Six passes take the protocol from step 1 to step 7.
        EXPECT_FALSE(adjust->AllowForcedNextStep()) << step;
        adjust->NextStep();
        adjust->OnService();
    }
    ASSERT_EQ(adjust->GetStepNumber(), 7);
    EXPECT_TRUE(adjust->AllowForcedNextStep());
    adjust->NextStep();
    adjust->OnService();
    EXPECT_EQ(adjust->GetStepNumber(), 8);
    // Still 1: the steps after the first don't repeat the start call.
    EXPECT_EQ(Host::started, 1);
    adjust->OnAbort();
    // The count was zeroed before the run, so 1 means that the whole run, ended by an abort,
    // reported completion once.
    EXPECT_EQ(Host::completed, 1);
}

// An engine whose data sets carry another assay type.
template <const char* Token> struct Writer : Engine
{
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        // The base class is named explicitly, which passes over any override in the classes
        // between. The assay type written next is then this template's token, not the engine's
        // own.
        CZarvoAssayEngine::BeginWriteFCS(file);
        WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QLatin1String(Token));
        return 0;
    }
};
// A string literal can't be a template argument, but a named array with static storage can, so the
// tokens are declared here.
constexpr char kFynlore[] = "FYNLORE";
constexpr char kSybrath[] = "SYBRATH";

// Writes one data set with an engine of type E and returns the path, so a call can stand inside a
// table of cases. It leaves the application version changed, and restoring it is up to the caller.
template <class E> QString WriteSession(const QString& path, const char* version)
{
    // Set before anything is written, because the version ends up in the file and decides its
    // compatibility later.
    QCoreApplication::setApplicationVersion(QLatin1String(version));
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    E engine;
    EXPECT_EQ(engine.Initialize(&driver), 0);
    // The reading test expects these values back: axis 2, dot plot option -3 and histogram option
    // 5. Change them together.
    engine.SetDotPlotAxis(2);
    engine.SetDisplayEventsOption(-3);
    engine.SetHistoDisplayEventsOption(5);
    BrastelRowCases::Fill(engine);
    CZarvoFCSSession* session = nullptr;
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine.Shutdown();
    return path;
}

TEST(BrastelEarlyCompatibility, ByAssayTypeAndTheWrittenVersion)
{
    QTemporaryDir dir;
    // The application version belongs to the whole process, so it is saved here and put back at
    // the end for the tests that follow.
    const QString before = QCoreApplication::applicationVersion();
    // The last two fields are the expected answers when the second argument of the compatibility
    // call is false and when it is true.
    struct Case
    {
        const char* file;
        const char* written;
        int without;
        int with;
    };
    // Building the table writes the files, and each call leaves its own version set, so the
    // running version can only be set afterwards. With the argument true, only the first two parts
    // of the version count: 3.2.7 matches the running 3.2.0, 3.1.4 doesn't. With it false, the
    // engine's own type is accepted at either version, while the cytotoxicity type is refused at
    // 3.2.0 and accepted at 3.1.4 and 3.45.1. The mitochondrial type is refused both ways.
    const std::vector<std::pair<Case, QString>> cases = {
        {{"own, other version", "3.1.4", 1, 0}, WriteSession<Engine>(dir.filePath("a.fcs"), "3.1.4")},
        {{"own, running version", "3.2.7", 1, 1}, WriteSession<Engine>(dir.filePath("b.fcs"), "3.2.7")},
        {{"cytotoxicity 3.1.4", "3.1.4", 1, 0}, WriteSession<Writer<kFynlore>>(dir.filePath("c.fcs"), "3.1.4")},
        {{"cytotoxicity 3.4x", "3.45.1", 1, 0}, WriteSession<Writer<kFynlore>>(dir.filePath("d.fcs"), "3.45.1")},
        {{"cytotoxicity 3.2.0", "3.2.0", 0, 1}, WriteSession<Writer<kFynlore>>(dir.filePath("e.fcs"), "3.2.0")},
        {{"mitochondrial", "3.2.0", 0, 0}, WriteSession<Writer<kSybrath>>(dir.filePath("f.fcs"), "3.2.0")},
    };
    // The running program is version 3.2.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2.0"));
    Rig rig;
    for (const auto& [c, path] : cases)
    {
        SCOPED_TRACE(c.file);
        CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
        EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), false, false), c.without);
        EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), true, false), c.with);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        QString version;
        ASSERT_TRUE(CZarvoBrastelAssayEngineTivan96::ReadFileSoftwareVersion(&file, version));
        // Only the first five characters come back, so "3.45.1" is read as "3.45.".
        EXPECT_EQ(version, QLatin1String(c.written).left(5));
    }
    QCoreApplication::setApplicationVersion(before);
}

TEST(BrastelEarlyReading, TheDisplayValuesAndTheMaskComeBackFromADataSet)
{
    QTemporaryDir dir;
    const QString path = WriteSession<Engine>(dir.filePath("r.fcs"), "3.2.0");
    Rig rig;
    // This mask and the histogram option below are set to values the file doesn't hold, so the 6
    // and 5 found later can only have come from reading it.
    rig.driver.Run().SetPMTstoUse(1);
    rig.engine.SetHistoDisplayEventsOption(9);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    // The data set has to be parsed before the engine can take its keywords from the file.
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(rig.engine.BeginReadFCS(&file), 0);
    EXPECT_EQ(rig.engine.GetDotPlotAxis(), 2);
    EXPECT_EQ(rig.engine.GetDisplayEventsOption(), -3);
    EXPECT_EQ(rig.engine.GetHistoDisplayEventsOption(), 5);
    // The mask has one bit for each tube: PM2 is 2 and PM3 is 4, together 6.
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 6);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Searching the raw bytes checks the spelling of keyword and value on disk. Writing and
    // reading back would also succeed if both sides used the same wrong name.
    for (const char* pair : {"ZRV$ASSAYTYPE/BRASTEL/", "ZRV$SOLVANEDOTPLOTAXIS/2/", "ZRV$DISPLAYEVENTSOPTION/-3/",
                             "ZRV$HISTODISPLAYEVENTSOPTION/5/"})
        EXPECT_NE(bytes.indexOf(pair), -1) << pair;
}

TEST(BrastelEarlyExports, TheFactoryHandsOutOnlyAnInitialisedEngineAndTheOptionsKeepTheirSign)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    // The driver is cast to its base class before it is registered, so the stored pointer matches
    // the kind given with it.
    auto handleOf = [](CTestInstrumentDriver& d)
    {
        return CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&d),
                                                    CZarvoHandleRegistry::Kind::Driver);
    };
    const ZarvoHandle engine = CreateZarvoBrastelAssayEngine(handleOf(driver));
    ASSERT_NE(engine, 0);
    auto* brastel = dynamic_cast<CZarvoBrastelAssayEngineTivan96*>(ZarvoExports::Engine(engine));
    ASSERT_NE(brastel, nullptr);
    // Cleared before a setter is called, so the flag shows what that setter did: the axis leaves
    // the data unmodified, while either display option marks it as modified.
    brastel->SetDataModifiedFlag(false);
    ZarvoBrastelAssayEngine_SetDotPlotAxis(engine, 3);
    EXPECT_FALSE(brastel->GetDataModifiedFlag());
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetDotPlotAxis(engine), 3);
    ZarvoBrastelAssayEngine_SetDisplayEventsOption(engine, -4);
    EXPECT_TRUE(brastel->GetDataModifiedFlag());
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetDisplayEventsOption(engine), -4);
    brastel->SetDataModifiedFlag(false);
    ZarvoBrastelAssayEngine_SetHistoDisplayEventsOption(engine, 65535);
    EXPECT_TRUE(brastel->GetDataModifiedFlag());
    // The option is kept as a signed 16-bit value, so 65535 reads back as 65535 - 65536 = -1.
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption(engine), -1);
    // Preparing the regions resets the axis and the dot plot's option, not the histogram's.
    brastel->PrepareRegions();
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetDotPlotAxis(engine), 0);
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetDisplayEventsOption(engine), 0);
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption(engine), -1);
    ShutdownZarvoAssayEngine(engine);

    // Stored settings that cannot be read fail Initialize: no engine is handed out.
    CTestInstrumentDriver unreadable(4, 20000, 12);
    unreadable.SetSettingsReadable(false);
    EXPECT_EQ(CreateZarvoBrastelAssayEngine(handleOf(unreadable)), 0);
}

TEST(BrastelEarlyEngine, TheTerminationGateIsTheActiveForwardScatterGate)
{
    // The shared cases get the Rig type rather than an object, along with the name of this build's
    // region 0.
    BrastelRowCases::TerminationGateCases<Rig>("FSCvsPM1 Orange");
}

TEST(BrastelEarlyRow, TheBlueBuildsCasesByteForByteWithTheEarlyAnalysisTexts)
{
    for (const BrastelRowCases::Case& c : BrastelRowCases::All())
    {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so no events or gate states carry over from one case to the next.
        Rig rig;
        BrastelRowCases::Check(rig.engine, rig.driver, c, " ");
    }
}

TEST(BrastelEarlyRow, TheMarkerTableCases)
{
    BrastelRowCases::MarkerCases<Rig>();
}

TEST(BrastelEarlyRow, HeaderOnlyOnAnEmptyFileTextsInLatin1AndAFailedWriteLeavesTheFile)
{
    Rig rig;
    BrastelRowCases::Fill(rig.engine);
    // A character Latin-1 lacks becomes "?"; commas become ";" in the written copy only.
    rig.engine.SetSampleID(QString::fromUtf8("Well \u03a9, A1"));
    QString text;
    BrastelRowCases::RowOf(rig.engine, &text);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Four identification lines, a blank line, two caption lines, the row, and the empty piece
    // after the last line end make nine.
    ASSERT_GE(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Date - ")));
    EXPECT_EQ(lines[2], QStringLiteral("Software Name - Brastel"));
    EXPECT_TRUE(lines[4].isEmpty());
    // The caption ends in its own line break, which the split has removed from the line, so its
    // last two characters are dropped before comparing.
    EXPECT_EQ(lines[5], ZarvoBrastelResultRow::Caption().chopped(2));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(" User Login Name, User Full Name,")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral(" 0, Well ?; A1,")));
    QString id;
    rig.engine.GetSampleID(id);
    // The engine's own sample ID keeps its comma and its omega. The replacements are made only on
    // the way out.
    EXPECT_EQ(id, QString::fromUtf8("Well \u03a9, A1"));
    // The micro sign is the single byte B5 in Latin-1. The escape ends before the L, which isn't a
    // hexadecimal digit.
    EXPECT_TRUE(text.toLatin1().contains("Total Cells/\xb5L"));

    // A file that takes no writes: 11, nothing added.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ro.csv"));
    // The temporary QFile creates an empty file and closes it at the end of the statement, so
    // there is something to open for reading.
    QFile(path).open(QIODevice::WriteOnly);
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    EXPECT_EQ(rig.engine.WriteCSV(&file), 11);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(BrastelEarlyRow, AMissingPlaceholderGateWritesNothing)
{
    Rig rig;
    BrastelRowCases::Fill(rig.engine);
    quint16 plots = 0;
    // The row needs this gate, so the write must fail with code 1, not the 11 of a file that takes
    // no writes. The zero length below shows that no heading was left behind either.
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->RemoveGate(QStringLiteral("M3 Histogram FSCvsPM2 Dot Plot Gated"), plots), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
    EXPECT_EQ(rig.engine.WriteCSV(&file), 1);
    EXPECT_EQ(file.GetLength(), 0);
}
} // namespace

namespace
{
// Returns the pieces after the heading, which is skipped because it carries the date. A file that
// won't open is reported and gives an empty list, since a function that returns a value can't use
// ASSERT.
QStringList RowsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Four identification lines, the blank line and two caption lines.
    return lines.mid(7);
}

TEST(BrastelEarlyExports, ExportingTheSessionWritesTheRowsOfTheLiveAppends)
{
    QTemporaryDir dir;
    // The paths are kept in named byte arrays because constData points into them, and they are
    // used until the end of the test.
    const QByteArray session = dir.filePath(QStringLiteral("s.BRS.FCS")).toUtf8();
    const QByteArray live = dir.filePath(QStringLiteral("live.BRS.CSV")).toUtf8();
    const QByteArray exported = dir.filePath(QStringLiteral("export.BRS.CSV")).toUtf8();
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetFlowConstant(0.1f);
    const ZarvoHandle engine = CreateZarvoBrastelAssayEngine(CZarvoHandleRegistry::Instance().Add(
        static_cast<CZarvoInstrumentDriver*>(&driver), CZarvoHandleRegistry::Kind::Driver));
    ASSERT_NE(engine, 0);
    auto* brastel = dynamic_cast<CZarvoBrastelAssayEngineTivan96*>(ZarvoExports::Engine(engine));
    BrastelRowCases::Place(*brastel, 10.0f, -5.0f);
    const ZarvoHandle fcs = ZarvoAssayEngine_OpenFCSSession(engine, session.constData(), ZarvoAppend, false, false);
    const ZarvoHandle csv = ZarvoAssayEngine_OpenCSVFile(engine, live.constData(), ZarvoAppend);
    ASSERT_TRUE(fcs && csv);
    for (int sample = 1; sample <= 3; ++sample)
    {
        brastel->SetSampleCounter(sample);
        // The third sample ID begins with the TEXT's delimiter.
        brastel->SetSampleID(sample == 3 ? QStringLiteral("/A3, plate") : QStringLiteral("A%1, plate").arg(sample));
        CZarvoGate* gate = nullptr;
        // The second sample without forward-scatter gating, the third in histogram mode.
        brastel->GetRegionGatingEngine()->GetGateAt(0, gate);
        gate->SetState(sample != 2);
        brastel->GetRegionGatingEngine()->GetGateAt(13, gate);
        gate->SetState(sample != 2);
        // Both groups of gates are set on each pass, so a sample undoes what the one before
        // switched off. Sample 1 has all five on, sample 2 has 0 and 13 off, and sample 3 has 1, 2
        // and 14 off.
        for (int g : {1, 2, 14})
        {
            brastel->GetRegionGatingEngine()->GetGateAt(g, gate);
            gate->SetState(sample != 3);
        }
        BrastelRowCases::Fill(*brastel);
        // Both files take the same filled state, with nothing changed between the two appends. The
        // comparison of live and exported rows rests on that.
        ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(engine, fcs), 0);
        ASSERT_EQ(ZarvoAssayEngine_AppendCSVDataset(engine, csv), 0);
    }
    // The CSV file is closed before it is read back. The session stays open one call longer,
    // because the export takes its data from it.
    ASSERT_EQ(ZarvoAssayEngine_CloseCSVFile(engine, csv), 0);
    ASSERT_EQ(ZarvoAssayEngine_ExportToCSVFile(engine, fcs, exported.constData(), 0, nullptr), 0);
    ZarvoAssayEngine_CloseFCSSession(engine, fcs, nullptr);
    const QStringList rows = RowsOf(QString::fromUtf8(live));
    ASSERT_EQ(rows.size(), 4); // three rows and the empty piece after the last line end
    const QStringList again = RowsOf(QString::fromUtf8(exported));
    // The counts have to agree before the loop uses the same index in both lists.
    ASSERT_EQ(again.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(again[i].toStdString(), rows[i].toStdString()) << "row " << i + 1;
    ShutdownZarvoAssayEngine(engine);

    // The independent check recomputes both files from the session's events and keywords; a copy with one
    // count changed fails it.
    const QByteArray tampered = dir.filePath(QStringLiteral("tampered.BRS.CSV")).toUtf8();
    {
        QFile in(QString::fromUtf8(live));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype at = bytes.indexOf(",FSC vs PM3 gated, 50.00, 4,");
        ASSERT_NE(at, -1);
        // The search text is 28 characters long and so is its replacement, so one digit changes
        // from 4 to 5 and the rest of the file keeps its place. Only the first match is changed.
        // The copy is closed at the end of this block, before the check opens it.
        bytes.replace(at, 28, ",FSC vs PM3 gated, 50.00, 5,");
        QFile out(QString::fromUtf8(tampered));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    for (const QByteArray& csvPath : {live, exported, tampered})
    {
        QStringList arguments{QStringLiteral(ZARVO_EARLY_RESULT_CHECK), QString::fromUtf8(session),
                              QString::fromUtf8(csvPath)};
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"), arguments);
        ASSERT_TRUE(check.waitForFinished(60000));
        const QByteArray out = check.readAllStandardOutput() + check.readAllStandardError();
        // The altered copy must give exit code 1. Without it, a check that accepts everything
        // would also pass here.
        EXPECT_EQ(check.exitCode(), csvPath == tampered ? 1 : 0) << out.toStdString();
        EXPECT_EQ(out.contains(" passed, 0 failed"), csvPath != tampered) << out.toStdString();
    }
}
} // namespace
