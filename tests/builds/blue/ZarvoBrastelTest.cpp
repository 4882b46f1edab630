// The proliferation build on the blue generation: its tables, step tables against their transcription, the
// speed rules on the test clock, the display options, the compatibility rule, reading data sets of the
// orange naming and the result row cell by cell against a recount of known events.
#include "CZarvoBrastelAssayEngine.h"
#include "BlueBuildTestKit.h"
#include "CZarvoFynloreAssayEngine.h"
#include "ZarvoBrastelBlue.h"
#include "ZarvoBrastelSteps.h"

#include "base/CZarvoHandleRegistry.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBrastelResultRow.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "tests/builds/blue/BrastelRowCases.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using namespace ZarvoBlueProtocols;

using Rig = BlueBuildTestKit::Rig<BrastelRowCases::WithUser<CZarvoBrastelAssayEngine>>;
using BlueBuildTestKit::RunTo;

TEST(BrastelEngine, TenParametersSevenRegionsAndTwentyNineGatesInTableOrder)
{
    Rig rig;
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // The position in this list is the expected parameter number. Each peak has its logarithmic
    // twin in the last three places: FS-P is 0 and 7, FL3-P 2 and 8, FL2-P 4 and 9.
    const char* parameters[] = {"FS-P", "FS-W", "FL3-P", "FL3-W", "FL2-P", "FL2-W", "TIME", "FS-PL", "FL3-PL", "FL2-PL"};
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(repository->FindParameterNum(QLatin1String(parameters[p])), p) << parameters[p];
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    ASSERT_EQ(gating->GetGlobalRegionCount(), 7);
    const char* regions[] = {"FSCvsPM3 Green", "Green PM3", "Red PM2", "FSCvsPM2 Red",
                             "Histogram M1",   "Histogram M2", "Histogram M3"};
    for (int r = 0; r < 7; ++r)
    {
        CZarvoRegion* region = nullptr;
        // Asserted because the pointer is used straight away, and a failed lookup would leave it
        // null.
        ASSERT_EQ(gating->GetRegionAt(r, region), 0);
        QString name;
        region->GetName(name);
        EXPECT_EQ(name, QLatin1String(regions[r]));
        // The class of a region depends on its index: 0 and 3 are rectangles, 1 and 2 dot plot
        // markers, 4 to 6 histogram markers. Other tests cast by these numbers without a check, so
        // the order must not change.
        if (r == 0 || r == 3)
            EXPECT_NE(dynamic_cast<CZarvoRectRegion*>(region), nullptr);
        else if (r < 3)
            EXPECT_NE(dynamic_cast<CZarvoDotPlotMarker*>(region), nullptr);
        else
            EXPECT_NE(dynamic_cast<CZarvoHistogramMarker*>(region), nullptr);
    }
    ASSERT_EQ(gating->GetGateCount(), 29);
    for (int g = 0; g < 29; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(g, gate), 0);
        QString name;
        gate->GetName(name);
        // The three unused gates keep their slots, so the gates behind them keep their numbers.
        // Name and definition are compared with the flag in both directions: a used gate must not
        // be called NOT USED, nor lack a definition.
        const bool unused = g == 11 || g == 12 || g == 19;
        EXPECT_EQ(name == QLatin1String("NOT USED"), unused) << g << " " << name.toStdString();
        QString definition;
        gate->GetDefinition(definition);
        EXPECT_EQ(definition.isEmpty(), unused) << g;
    }
    CZarvoGate* gate = nullptr;
    gating->GetGateAt(18, gate);
    QString definition;
    gate->GetDefinition(definition);
    EXPECT_EQ(definition, QStringLiteral("R3 AND (NOT R2)"));
    // PM2 and PM3 at 500 V after the base's settings.
    EXPECT_EQ(rig.engine.GetApplicationParamsArray()[3], 500);
    EXPECT_EQ(rig.engine.GetApplicationParamsArray()[4], 500);
}

TEST(BrastelEngine, ForwardScatterIsChannelFourOnlyOnFiveChannels)
{
    // Five channels put forward scatter on channel 4, while three and four channels both have it
    // on channel 3.
    for (auto [channels, fsc] : {std::pair{5, 4}, std::pair{4, 3}, std::pair{3, 3}})
    {
        Rig rig(channels);
        // Starting at -1 makes a call that leaves the variables untouched fail, since 0 and 7 are
        // expected.
        int linear = -1;
        int logarithmic = -1;
        CZarvoEventRepository2011::Of(rig.engine.GetActiveEventRepository())->GetParamsForChannel(fsc, linear, logarithmic);
        EXPECT_EQ(linear, 0) << channels;
        EXPECT_EQ(logarithmic, 7) << channels;
        // The label stays on PMT 2 for each channel count tried, unlike in the cytotoxicity build,
        // where it moves to PMT 0 on three channels.
        EXPECT_EQ(rig.driver.PMTParamMap().value(2, -1), 2);
        EXPECT_EQ(rig.driver.PMTParamMap().value(1, -1), 4);
        EXPECT_EQ(rig.driver.PDParamMap().value(0, -1), 0);
    }
}

TEST(BrastelSteps, EveryTableEqualsItsTranscriptionAndEachStepIsWellFormedXml)
{
    BlueBuildTestKit::ExpectTranscription({{"Brastel tube adjust settings", &ZarvoBrastelSteps::Steps().TubeAdjustSettings()},
                                             {"Brastel tube sampling", &ZarvoBrastelSteps::Steps().TubeSampling()},
                                             {"Brastel blue adjust settings", &ZarvoBrastelSteps::Steps().BlueAdjustSettings()},
                                             {"Brastel blue sampling", &ZarvoBrastelSteps::Steps().BlueSampling()}},
                                            QStringLiteral(ZARVO_BRASTEL_STEPS));
}

TEST(BrastelSteps, ThePlateDriverGetsTheBluePairAndThePromptComesFromTheDialog)
{
    Rig rig;
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
    auto* sampling = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kSampling));
    // Covers a missing protocol as well as one of another class, because the cast gives nullptr
    // for both.
    ASSERT_TRUE(adjust && sampling);
    EXPECT_EQ(&adjust->Table(), &ZarvoBrastelSteps::Steps().BlueAdjustSettings());
    EXPECT_EQ(adjust->GetStepCount(), 17);
    EXPECT_EQ(sampling->GetStepCount(), 10);
    // The description has to be empty here, because the prompt of the blue table stands in its
    // Dialog element.
    EXPECT_TRUE(adjust->Steps()[0].strDescription.isEmpty());
    EXPECT_NE(rig.Protocol(ZarvoProtocolNames::kQuickClean), nullptr);
    EXPECT_NE(rig.Protocol(ZarvoProtocolNames::kBackFlush), nullptr);
    EXPECT_EQ(rig.Protocol(QStringLiteral("Pump Reset Protocol")), nullptr);
    for (const ProtocolTable* table : {&ZarvoBrastelSteps::Steps().TubeAdjustSettings(), &ZarvoBrastelSteps::Steps().TubeSampling(),
                                       &ZarvoBrastelSteps::Steps().BlueAdjustSettings(), &ZarvoBrastelSteps::Steps().BlueSampling()})
        for (const StepRow& row : table->steps)
            if (QLatin1String(row.xml).contains(QLatin1String("RawDataRate"))) {
                // Only steps that mention the raw data rate are looked at. In all four tables such
                // a step has to ask for 20000.
                EXPECT_TRUE(QLatin1String(row.xml).contains(QLatin1String("freq='20000'")));
            }
}

TEST(BrastelSteps, SpeedRulesAtStartAndWhileTheAdjustSettingsRuns)
{
    // One row follows a stored speed through both protocols: the speed and the time of step 2
    // after the sampling start, then the time of step 3, the speed after the adjust-settings rule,
    // and the number of capillary restarts when the speed is changed during step 8.
    struct Case
    {
        int speed;
        int speedAfter;
        long samplingMs;
        long adjustMs;
        int speedAfterAdjust;
        int restartsAtStep8;
    };
    // The sampling protocol knows speed 1, the adjust-settings protocol does not: there speed 1 becomes 5
    // through the engine, which runs the rule again (the capillary restarts twice at a restart step).
    const Case cases[] = {{1, 1, 12000, 6000, 5, 2}, {2, 2, 10000, 10000, 2, 1}, {3, 5, 6000, 6000, 5, 2},
                          {5, 5, 6000, 6000, 5, 1}};
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        // A new rig for each case, so that no speed or step time is carried over from the one
        // before.
        Rig rig;
        auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
        auto* sampling = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kSampling));
        ASSERT_TRUE(adjust && sampling);
        BlueBuildTestKit::AdjustSettings(rig.engine);
        // The qualified call goes straight to the base class and so passes by the speed rule of
        // this build. A value such as 3 is stored as it is, and the correction to 5 has to come
        // from the start of the protocol.
        rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(c.speed);
        sampling->OnStart();
        int speed = 0;
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.speedAfter);
        // The step time follows from the corrected speed: speed 3 becomes 5 and gets 6000 ms,
        // while 1 is kept by the sampling protocol and gets 12000 ms.
        EXPECT_EQ(sampling->Steps()[2].lnTimeAllocated, c.samplingMs);

        // The speed is set once more, because the sampling start may have replaced it, as it does
        // with 3. The adjust-settings protocol has to meet the raw value too.
        rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(c.speed);
        rig.driver.Run().calls.clear();
        adjust->OnStart();
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.speedAfterAdjust);
        EXPECT_EQ(adjust->Steps()[3].lnTimeAllocated, c.adjustMs);
        // At the start the rule only changes the speed and the step time. The capillary itself
        // must not be started yet.
        EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")), 0);
        adjust->OnAbort();

        // Step 8 is one in which a changed speed restarts the capillary. Step 9 is the
        // counter-example: the speed and the step time change there too, but nothing is restarted.
        for (int step : {8, 9})
        {
            SCOPED_TRACE(step);
            // Puts the speed back to 5, so that each run up to the step begins from the same known
            // value.
            rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(5);
            RunTo(*adjust, step);
            clock.Advance(10);
            // Running up to the step starts the capillary in its own right. The calls are cleared
            // after that, so only the restarts caused by the speed change are counted.
            rig.driver.Run().calls.clear();
            // This time the call is not qualified, so the rule of the build applies while the
            // protocol runs. With 3 it corrects to 5 and passes through the engine again, which
            // explains the two restarts.
            rig.engine.SetCapillaryRunSpeed(c.speed);
            rig.engine.GetCapillaryRunSpeed(speed);
            EXPECT_EQ(speed, c.speedAfterAdjust);
            EXPECT_EQ(adjust->Steps()[3].lnTimeAllocated, c.adjustMs);
            const int restarts = step == 8 ? c.restartsAtStep8 : 0;
            EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")), restarts);
            // Each start has to have its own preparation, so both counts must agree.
            EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("PrepareForCapillaryRun")), restarts);
            // The driver's flow rate is looked at only after a restart, for that is when the new
            // speed reaches the pump. It must be the corrected speed, not the requested one.
            if (restarts)
            {
                int flow = 0;
                rig.driver.Run().GetFlowRate(flow);
                EXPECT_EQ(flow, c.speedAfterAdjust);
            }
            // Ends the run, so that the next step number can start the protocol from the
            // beginning.
            adjust->OnAbort();
        }
    }
    ZarvoClock::SetSource(nullptr);
    Rig rig;
    // Zero and negative speeds are replaced by 5 even when no protocol is running.
    for (int speed : {0, -3})
    {
        rig.engine.SetCapillaryRunSpeed(speed);
        int stored = 0;
        rig.engine.GetCapillaryRunSpeed(stored);
        EXPECT_EQ(stored, 5);
    }
}

TEST(BrastelSteps, StartAndCompleteLogLines)
{
    Rig rig;
    BlueBuildTestKit::AdjustSettings(rig.engine);
    // The reset follows the full adjust-settings run. The completion line looked for at the end
    // can therefore only come from the OnComplete call below.
    ASSERT_EQ(rig.engine.ResetLogFile(), 0);
    rig.engine.SetSampleCounter(7);
    rig.Protocol(ZarvoProtocolNames::kSampling)->OnStart();
    // The tube sampling is a local object that is not in the engine's protocol list. It is tied to
    // the engine by Create alone and logs into the same log.
    CZarvoBlueStepProtocol tube(ZarvoBrastelSteps::Steps().TubeSampling());
    ASSERT_EQ(tube.Create(&rig.engine), 0);
    // The second start names sample 8, so the first one moved the counter on by one after logging
    // 7.
    tube.OnStart();
    EXPECT_EQ(rig.Protocol(ZarvoProtocolNames::kAdjustSettings)->OnComplete(), 0);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 7")), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 8")), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QStringLiteral("AdjustSettings Protocol Completed")), -1) << log.toStdString();
}

ZarvoHandle EngineHandle(CTestInstrumentDriver& driver)
{
    // The cast to the driver's base class comes before the registration, so the registry gets the
    // pointer type that belongs to this kind of handle. The driver is the caller's and has to
    // outlive the engine.
    const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                                          CZarvoHandleRegistry::Kind::Driver);
    // Starts at -1, so that a creation which leaves the status alone does not look like success.
    int status = -1;
    const ZarvoHandle engine = CreateZarvoBrastelTivanAssayEngine(driverHandle, &status);
    EXPECT_EQ(status, 0);
    return engine;
}

TEST(BrastelExports, OptionsKeepSixteenBitsWithTheirSignAndMarkTheDataModified)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const ZarvoHandle engine = EngineHandle(driver);
    ASSERT_NE(engine, 0);
    // Resolves the handle to the object behind it. The exported functions and the object's own
    // flag can then be checked against each other.
    auto* brastel = dynamic_cast<CZarvoBrastelAssayEngine*>(ZarvoExports::Engine(engine));
    ASSERT_NE(brastel, nullptr);
    struct Case
    {
        int32_t in;
        int32_t out;
    };
    // Only the low sixteen bits are kept and read as a signed number: 70000 minus 65536 is 4464,
    // and 65535 has all sixteen bits set, which reads as -1.
    for (const Case& c : {Case{70000, 4464}, Case{65535, -1}, Case{-2, -2}, Case{0, 0}})
    {
        // Cleared before each of the two setters, so that each one has to raise the flag by
        // itself.
        brastel->SetDataModifiedFlag(false);
        ZarvoBrastelAssayEngine_SetHistoDisplayEventsOption(engine, c.in);
        EXPECT_TRUE(brastel->GetDataModifiedFlag());
        EXPECT_EQ(ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption(engine), c.out);
        brastel->SetDataModifiedFlag(false);
        ZarvoBrastelAssayEngine_SetDisplayEventsOption(engine, c.in);
        EXPECT_TRUE(brastel->GetDataModifiedFlag());
        EXPECT_EQ(ZarvoBrastelAssayEngine_GetDisplayEventsOption(engine), c.out);
    }
    // Preparing the regions resets the dot plot's option only.
    ZarvoBrastelAssayEngine_SetDisplayEventsOption(engine, 3);
    ZarvoBrastelAssayEngine_SetHistoDisplayEventsOption(engine, 4);
    // Both options hold a value other than 0 at this point, 3 and 4, so it shows which of them the
    // call puts back.
    brastel->PrepareRegions();
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetDisplayEventsOption(engine), 0);
    EXPECT_EQ(ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption(engine), 4);
    // The engine is shut down by its handle while the local driver still exists.
    ShutdownZarvoAssayEngine(engine);
}

TEST(BrastelEngine, TheTerminationGateIsTheActiveForwardScatterGate)
{
    BrastelRowCases::TerminationGateCases<Rig>("FSCvsPM3 Green");
}

// One closed session with one data set of the engine's.
template <class Engine> void WriteSession(Engine& engine, const QString& path)
{
    // The event is created only so that the data set is not empty. Its values do not matter to the
    // readers of these files.
    float* row = nullptr;
    engine.GetActiveEventRepository()->CreateEventA(row);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    // Closing has to succeed before the file is read again, because the session is complete on
    // disk only then.
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
}

// Writes data sets with an assay token that begins with the right name but goes on with one more
// letter. A reader that compared only the beginning would accept them.
struct Impostor : CZarvoBrastelAssayEngine
{
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        // Calls the base engine directly and skips the direct parent, so the parent's own assay
        // token does not get into the file beside the altered one.
        CZarvoAssayEngine::BeginWriteFCS(file);
        WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("BRASTELX"));
        return 0;
    }
};

int Compatible(CZarvoBrastelAssayEngine& engine, const QString& path, bool versionCheck)
{
    // The temporary byte array lives until the end of the full expression, so the pointer into it
    // holds for the whole call.
    return engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(), versionCheck, true);
}

TEST(BrastelReading, ItsOwnAndFynloreDataSetsOpenAndOtherTokensDoNot)
{
    QTemporaryDir dir;
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const QString own = dir.filePath(QStringLiteral("own.fcs"));
    const QString cyto = dir.filePath(QStringLiteral("cyto.fcs"));
    const QString other = dir.filePath(QStringLiteral("other.fcs"));
    {
        CZarvoBrastelAssayEngine writer;
        // The three engines use the same driver one after the other. Each is shut down before the
        // next one is initialized.
        ASSERT_EQ(writer.Initialize(&driver), 0);
        // A negative value, so that the way through the file also proves that the sign is kept.
        writer.SetHistoDisplayEventsOption(-7);
        writer.SetDisplayEventsOption(3);
        WriteSession(writer, own);
        writer.Shutdown();
        CZarvoFynloreAssayEngine fynlore;
        ASSERT_EQ(fynlore.Initialize(&driver), 0);
        WriteSession(fynlore, cyto);
        fynlore.Shutdown();
        Impostor impostor;
        ASSERT_EQ(impostor.Initialize(&driver), 0);
        WriteSession(impostor, other);
        impostor.Shutdown();
    }
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Exactly one entry: the base and the derived engine must not both write the instrument type.
    EXPECT_EQ(bytes.count("ZRV$INSTRUMENTTYPE/"), 1);
    // The closing slash belongs to the search text. Without it a longer token such as BRASTELX
    // would match as well.
    EXPECT_NE(bytes.indexOf("ZRV$ASSAYTYPE/BRASTEL/"), -1);
    EXPECT_NE(bytes.indexOf("ZRV$HISTODISPLAYEVENTSOPTION/-7/"), -1);

    Rig rig;
    // The answer must not depend on the version check: its own and the cytotoxicity data set open
    // in both modes, the altered token in neither.
    for (bool check : {false, true})
    {
        EXPECT_EQ(Compatible(rig.engine, own, check), 1);
        EXPECT_EQ(Compatible(rig.engine, cyto, check), 1);
        EXPECT_EQ(Compatible(rig.engine, other, check), 0);
    }

    // The options and the data instrument type come back from the data set.
    CZarvoFCSFile read;
    ASSERT_EQ(read.Open(own, ZarvoRead), 0);
    // The data set has to be parsed before BeginReadFCS, which takes the options from its
    // keywords.
    ASSERT_EQ(read.ParseDataset(0), 0);
    ASSERT_EQ(rig.engine.BeginReadFCS(&read), 0);
    EXPECT_EQ(rig.engine.GetDisplayEventsOption(), 3);
    EXPECT_EQ(rig.engine.GetHistoDisplayEventsOption(), -7);
    // The data set was written with a four-channel driver, hence type 2. The PMT mask follows from
    // it, with the bits 1 and 2 for PM2 and the FL3 label.
    EXPECT_EQ(rig.engine.GetInstrumentType(), 2);
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 0x06);
    read.close();
}

TEST(BrastelReading, TheOrangeNamingReadsAsGreenAndOtherNamesStay)
{
    // The names as a data set of the orange PM1 naming leaves them.
    Rig rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating->GetRegionAt(0, region);
    region->SetName(QStringLiteral("FSCvsPM1 Orange"));
    gating->GetRegionAt(1, region);
    region->SetName(QStringLiteral("Orange PM1"));
    CZarvoGate* gate = nullptr;
    gating->GetGateAt(2, gate);
    gate->SetName(QStringLiteral("UL FSCvsPM1 Dot Plot Gated"));
    gating->GetGateAt(21, gate);
    gate->SetName(QStringLiteral("M1 Histogram FSCvsPM1 Orange"));
    // No file is needed, because the renaming works on the regions and gates that are already in
    // the engine.
    ASSERT_EQ(rig.engine.EndReadFCS(nullptr), 0);
    QString name;
    // Region 2 was not touched and is in the list to show that a name outside the orange naming
    // stays as it is.
    const std::pair<int, const char*> regions[] = {{0, "FSCvsPM3 Green"}, {1, "Green PM3"}, {2, "Red PM2"}};
    for (auto [r, expected] : regions)
    {
        gating->GetRegionAt(r, region);
        region->GetName(name);
        EXPECT_EQ(name, QLatin1String(expected));
    }
    // Gates 2 and 21 carry the old name inside a longer one, so the replacement has to work within
    // the text. Gates 9 and 13 must come through unchanged.
    const std::pair<int, const char*> gates[] = {
        {2, "UL FSCvsPM3 Dot Plot Gated"}, {21, "M1 Histogram FSCvsPM3 Green"}, {9, "LR plus LL"}, {13, "FSCvsPM2 Red"}};
    for (auto [g, expected] : gates)
    {
        gating->GetGateAt(g, gate);
        gate->GetName(name);
        EXPECT_EQ(name, QLatin1String(expected));
    }
    // Without both forward-scatter rectangles the read ends with 3 and renames no gate.
    gating->GetRegionAt(3, region);
    // With this name the second forward-scatter rectangle can no longer be found. Gate 2 is given
    // its orange name again, so a renaming that went ahead all the same would show.
    region->SetName(QStringLiteral("elsewhere"));
    gating->GetGateAt(2, gate);
    gate->SetName(QStringLiteral("UL FSCvsPM1 Dot Plot Gated"));
    EXPECT_EQ(rig.engine.EndReadFCS(nullptr), 3);
    gate->GetName(name);
    EXPECT_EQ(name, QStringLiteral("UL FSCvsPM1 Dot Plot Gated"));
}

TEST(BrastelRow, EveryCaseMatchesTheRecountCellByCell)
{
    for (const BrastelRowCases::Case& c : BrastelRowCases::All())
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a new engine and driver, so no events, markers or gate states of
        // an earlier case enter the recount.
        Rig rig;
        BrastelRowCases::Check(rig.engine, rig.driver, c, "");
    }
}

TEST(BrastelRow, TheMarkerTableCases)
{
    BrastelRowCases::MarkerCases<Rig>();
}
} // namespace
