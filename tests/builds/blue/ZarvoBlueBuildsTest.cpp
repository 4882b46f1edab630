// The cytotoxicity and DNA-fragmentation builds on the blue generation's shared tables: step tables against
// their transcription, the capillary-speed rule on the test clock, the label rule, the layout switch with
// its call-back, and both result rows.
#include "CZarvoFynloreAssayEngine.h"
#include "CZarvoMarloAssayEngine.h"
#include "ZarvoFynloreBlue.h"
#include "ZarvoFynloreSteps.h"
#include "ZarvoMarloSteps.h"

#include "BlueBuildTestKit.h"

#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/older/CZarvoPumpResetProtocol.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using namespace ZarvoBlueProtocols;
using namespace BlueBuildTestKit;

// The using-declaration makes the base engine's instrument type writable from a test, so that the
// type of a data set can be put in place without reading a file.
struct Fynlore : CZarvoFynloreAssayEngine
{
    using CZarvoAssayEngine::m_shInstrumentType;
};

const Tables& AllTables()
{
    // Built on the first call and shared afterwards. Each entry holds the address of a step table
    // and no copy, so the comparison looks at the same rows that the protocols are given.
    static const Tables tables = {
        {"Fynlore tube adjust settings", &ZarvoFynloreSteps::Steps().TubeAdjustSettings()},
        {"Fynlore tube sampling", &ZarvoFynloreSteps::Steps().TubeSampling()},
        {"Fynlore blue adjust settings", &ZarvoFynloreSteps::Steps().BlueAdjustSettings()},
        {"Fynlore blue sampling", &ZarvoFynloreSteps::Steps().BlueSampling()},
        {"Marlo tube adjust settings", &ZarvoMarloSteps::Steps().TubeAdjustSettings()},
        {"Marlo tube sampling", &ZarvoMarloSteps::Steps().TubeSampling()},
        {"Marlo blue adjust settings", &ZarvoMarloSteps::Steps().BlueAdjustSettings()},
        {"Marlo blue sampling", &ZarvoMarloSteps::Steps().BlueSampling()},
    };
    return tables;
}

TEST(BlueBuildSteps, EveryTableEqualsItsTranscriptionAndEachStepIsWellFormedXml)
{
    ExpectTranscription(AllTables(), QStringLiteral(ZARVO_BLUE_STEPS));
}

TEST(BlueBuildSteps, ThePlateAndBlueDriversGetTheBluePairWithoutPumpReset)
{
    // The rig is built with its default channel count. A protocol that the engine did not create
    // is looked up as nullptr, which the checks below use in both senses.
    Rig<CZarvoFynloreAssayEngine> rig;
    for (const QString& name : {ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling,
                                ZarvoProtocolNames::kQuickClean, ZarvoProtocolNames::kBackFlush})
        EXPECT_NE(rig.Protocol(name), nullptr) << name.toStdString();
    EXPECT_EQ(rig.Protocol(QStringLiteral("Pump Reset Protocol")), nullptr);
    // dynamic_cast gives nullptr both for a missing protocol and for one of another class, so the
    // single assertion after it covers both before the pointer is used.
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
    ASSERT_NE(adjust, nullptr);
    // Comparing addresses proves that the protocol runs on this very table. An equal-looking
    // table, for example the tube one with the same contents, would not pass.
    EXPECT_EQ(&adjust->Table(), &ZarvoFynloreSteps::Steps().BlueAdjustSettings());
    EXPECT_EQ(adjust->GetStepCount(), 17);
    // The prompt comes from the Dialog element, not the description.
    EXPECT_TRUE(adjust->Steps()[0].strDescription.isEmpty());
}

TEST(BlueBuildSteps, TheCytotoxicitySpeedRuleAtStartAndWhileRunning)
{
    SpeedRuleCases<CZarvoFynloreAssayEngine>(5000);
}

TEST(BlueBuildSteps, TheDnaFragmentationSpeedRuleAtStartAndWhileRunning)
{
    SpeedRuleCases<CZarvoMarloAssayEngine>(5000);
}

TEST(BlueBuildSteps, SamplingStartsLogTheSampleCounter)
{
    Rig<CZarvoMarloAssayEngine> rig;
    AdjustSettings(rig.engine);
    // The reset comes after the adjust-settings run, so the log read below holds what the sampling
    // start wrote and not the lines of the preparation.
    ASSERT_EQ(rig.engine.ResetLogFile(), 0);
    rig.engine.SetSampleCounter(7);
    // OnStart is called on the protocol itself and not through the protocol engine, because only
    // the line that a start logs is of interest here: with the counter at 7 it has to name sample
    // 7.
    rig.Protocol(ZarvoProtocolNames::kSampling)->OnStart();
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 7")), -1) << log.toStdString();
}

// What the host's message box was given.
QStringList& HostMessages()
{
    // The message box callback is a plain function without a context argument, so what it receives
    // has to land in static storage. The list outlives a test, which is why its user clears it
    // first.
    static QStringList messages;
    return messages;
}
void HostMessageBox(const char* text)
{
    HostMessages() << QString::fromLatin1(text);
}

// Counts how often the text occurs among the warning entries only. The same text logged at another
// level does not raise the number.
int WarningsOf(CZarvoAssayEngine& engine, const QString& text)
{
    QString log;
    engine.GetAllLogEntries(ZarvoLogWarning, log);
    return static_cast<int>(log.count(text));
}

// Never adjusted, and adjusted only half-way (aborted): the sampling protocol does not start, logs the
// warning and tells the host's message box, or only logs it when the host registered none. Once the
// adjust-settings protocol ran to its end, sampling starts.
template <class Engine> void SamplingWaitsForAdjustedSettings()
{
    CZarvoManualClock clock;
    // The test clock is in place before the rig exists, and the inner block destroys the rig
    // before the source is set back to nullptr. No engine or protocol of the rig is left over when
    // the clock itself goes out of scope.
    ZarvoClock::SetSource(&clock);
    {
        Rig<Engine> rig;
        ASSERT_EQ(rig.engine.ResetLogFile(), 0);
        HostMessages().clear();
        // The registration takes an untyped pointer, hence the cast. The compiler therefore does
        // not check the signature, and HostMessageBox has to keep the form the host interface
        // calls.
        RegisterCallback_ZarvoMessageBox(reinterpret_cast<void*>(&HostMessageBox));
        CZarvoProtocolEngine* protocols = rig.engine.GetProtocolEngine();
        CZarvoProtocol* sampling = rig.Protocol(ZarvoProtocolNames::kSampling);
        CZarvoProtocol* adjust = rig.Protocol(ZarvoProtocolNames::kAdjustSettings);
        ASSERT_TRUE(sampling && adjust);
        const QString& text = CZarvoBlueStepProtocol::kNotAdjusted;

        // A refused start shows in two ways: the return value is 1 and the protocol stays idle.
        // Both are checked, since a protocol that reported 1 but had started would go on with the
        // wrong settings.
        EXPECT_EQ(protocols->StartProtocol(sampling, 0), 1);
        EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
        // Reaching step 8 and then aborting must not count as adjusted. Only a run to the end
        // does, so the next start is refused exactly like the first one.
        RunTo(*adjust, 8);
        adjust->OnAbort();
        EXPECT_EQ(protocols->StartProtocol(sampling, 0), 1);
        EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
        // Two refused starts give two identical messages: a repeated warning is neither merged nor
        // held back.
        EXPECT_EQ(HostMessages(), (QStringList{text, text}));
        // From here on no host function is registered. The third refusal therefore leaves the
        // message list at two entries while the log goes on to three warnings.
        RegisterCallback_ZarvoMessageBox(nullptr);
        EXPECT_EQ(protocols->StartProtocol(sampling, 0), 1);
        EXPECT_EQ(HostMessages().size(), 2);
        EXPECT_EQ(WarningsOf(rig.engine, text), 3);
        QString log;
        rig.engine.GetAllLogEntries(0xF, log);
        EXPECT_EQ(log.indexOf(QStringLiteral("Sampling Protocol Started")), -1) << log.toStdString();

        // Runs the adjust-settings protocol to its end, which lifts the refusal. The same
        // StartProtocol call that returned 1 three times now returns 0.
        AdjustSettings(rig.engine);
        EXPECT_EQ(protocols->StartProtocol(sampling, 0), 0);
        EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
        // The running protocol is stopped before the rig is destroyed. The warning count stays at
        // 3 afterwards, so neither the successful start nor the abort added one.
        EXPECT_EQ(protocols->AbortProtocol(sampling), 0);
        EXPECT_EQ(WarningsOf(rig.engine, text), 3);
    }
    ZarvoClock::SetSource(nullptr);
}

TEST(BlueBuildSteps, TheCytotoxicitySamplingWaitsForAdjustedSettings)
{
    SamplingWaitsForAdjustedSettings<CZarvoFynloreAssayEngine>();
}

TEST(BlueBuildSteps, TheDnaFragmentationSamplingWaitsForAdjustedSettings)
{
    SamplingWaitsForAdjustedSettings<CZarvoMarloAssayEngine>();
}

// Opens the engine's protocol list, so that a test can add protocols that the engine did not
// create for its driver.
struct Marlo : CZarvoMarloAssayEngine
{
    using CZarvoAssayEngine::m_vecProtocols;
};

TEST(BlueBuildSteps, TheTubeSamplingRunsThePumpResetAsItsChild)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    {
        Rig<Marlo> rig;
        // The single-tube pair on a driver that needs no card: the tables and the child are what matter.
        auto* sampling = new CZarvoBlueStepProtocol(ZarvoMarloSteps::Steps().TubeSampling());
        auto* pumpReset = new CZarvoPumpResetProtocol();
        ASSERT_EQ(sampling->Create(&rig.engine), 0);
        ASSERT_EQ(pumpReset->Create(&rig.engine), 0);
        // The pair goes in front of the protocols the engine already holds, so a search from the
        // front meets the tube sampling before the sampling protocol made for the driver.
        rig.engine.m_vecProtocols.insert(rig.engine.m_vecProtocols.begin(), {sampling, pumpReset});
        // Has to come before the start, which would otherwise be refused with 1. It also has to
        // come before the two resets below, because the adjust run leaves its own driver calls and
        // log lines behind.
        AdjustSettings(rig.engine);
        // With the recorded calls cleared, the single StartReset counted at the end can only come
        // from the sampling run.
        rig.driver.Run().calls.clear();
        ASSERT_EQ(rig.engine.ResetLogFile(), 0);
        CZarvoProtocolEngine* engine = rig.engine.GetProtocolEngine();
        ASSERT_EQ(engine->StartProtocol(sampling, 0), 0);
        int childTicks = 0;
        // The limit of 5000 ticks of 100 ms, or 500 seconds on the test clock, keeps a protocol
        // that never ends from hanging the test. In that case the status check after the loop
        // fails instead.
        for (int tick = 0; tick < 5000 && sampling->GetStatus() == CZarvoProtocol::ProtocolRunning; ++tick)
        {
            // Time moves only here. The clock has to advance before the tick, so that the step
            // times and timeouts seen in ServiceTick have grown by 100 ms.
            clock.Advance(100);
            engine->ServiceTick();
            // Looked at after the tick, so a tick counts when the child is still running at its
            // end. The tick in which the child finishes is not counted.
            if (pumpReset->GetStatus() == CZarvoProtocol::ProtocolRunning)
                ++childTicks;
            // The operator ends the long acquisition.
            QString text;
            // The step is recognised by its text and not by its number. Without the NextStep call
            // the loop would have to wait until the acquisition step ends by itself.
            sampling->GetStepDescription(text);
            if (text == QLatin1String("Acquiring..."))
                sampling->NextStep();
        }
        EXPECT_NE(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
        // The child ran its four steps (each ends when the test pump stops) while the parent waited.
        EXPECT_GE(childTicks, 4);
        const QStringList& calls = rig.driver.Run().calls;
        // Exactly one reset: the parent starts its child once and does not start it again while
        // waiting.
        EXPECT_EQ(calls.count(QStringLiteral("StartReset")), 1);
        // indexOf gives -1 for a call that never happened. As StartReset is known to be in the
        // list, this comparison also fails when the capillary run is missing, and not only when
        // the order is wrong.
        EXPECT_LT(calls.indexOf(QStringLiteral("StartReset")), calls.indexOf(QStringLiteral("StartCapillaryRun")));
        QString log;
        rig.engine.GetAllLogEntries(0xF, log);
        for (const char* line : {"Pump Reset protocol to start", "Pump Reset Protocol Started",
                                 "Pump Reset Protocol Completed", "Samplings Protocol Completed"})
            EXPECT_NE(log.indexOf(QLatin1String(line)), -1) << line;
        // Both lines were found in the loop above, so this compares two real positions: the child
        // has logged its end before the parent logs its own.
        EXPECT_LT(log.indexOf(QStringLiteral("Pump Reset Protocol Completed")),
                  log.indexOf(QStringLiteral("Samplings Protocol Completed")));
    }
    ZarvoClock::SetSource(nullptr);
}

TEST(BlueBuildSteps, TheTubeAdjustSettingsPromptsOnlyThroughItsFirstDescription)
{
    // The tube tables take the opposite way to the blue ones. Their first description carries the
    // prompt behind the MSG:: mark, and no row may hold a Dialog element, which would be a second
    // source for a prompt.
    for (const ProtocolTable* table : {&ZarvoFynloreSteps::Steps().TubeAdjustSettings(), &ZarvoMarloSteps::Steps().TubeAdjustSettings()})
    {
        EXPECT_EQ(QLatin1String(table->steps[0].description).left(5), QStringLiteral("MSG::"));
        for (const StepRow& row : table->steps)
            EXPECT_EQ(QLatin1String(row.xml).indexOf(QStringLiteral("<Dialog")), -1);
    }
}

// ---- cytotoxicity engine ---------------------------------------------------------------------------------

TEST(FynloreEngine, TheLabelFollowsTheDataInstrumentType)
{
    // One row ties a channel count to the instrument type and to the label that follows from it:
    // three channels give type 1 with FL1-P on PMT 0, four give type 2 with FL3-P on PMT 2.
    struct Case
    {
        int channels;
        short type;
        const char* label;
        int labelPmt;
        int otherPmt;
        int mask;
    };
    for (const Case& c : {Case{3, 1, "FL1-P", 0, 2, 0x03}, Case{4, 2, "FL3-P", 2, 0, 0x06}})
    {
        SCOPED_TRACE(c.channels);
        Rig<CZarvoFynloreAssayEngine> rig(c.channels);
        EXPECT_EQ(rig.engine.GetInstrumentType(), c.type);
        CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
        // The name of the label changes but its place does not: it is parameter 2, and its
        // logarithmic twin, the same name with an L added, is parameter 8. Code that works by
        // number thus serves both layouts.
        EXPECT_EQ(repository->FindParameterNum(QLatin1String(c.label)), 2);
        EXPECT_EQ(repository->FindParameterNum(QString::fromLatin1(c.label) + QStringLiteral("L")), 8);
        // Only the label's PMT names the label parameter, PM2 the PM2 parameter.
        EXPECT_EQ(rig.driver.PMTParamMap().value(c.labelPmt, -1), 2);
        // The default of -1 is no valid parameter number, so a PMT without an entry fails the
        // comparison. A plain lookup would give 0, which is a real parameter.
        EXPECT_EQ(rig.driver.PMTParamMap().value(1, -1), 4);
        // Asks for the key and not for a value, because the other label PMT must have no entry at
        // all. A leftover entry from another layout would feed the wrong detector into a
        // parameter.
        EXPECT_FALSE(rig.driver.PMTParamMap().contains(c.otherPmt));
        EXPECT_EQ(rig.driver.PDParamMap().value(0, -1), 0);
        CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
        EXPECT_EQ(gating->GetGateCount(), 19);
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(13, gate), 0);
        QString name;
        gate->GetName(name);
        EXPECT_EQ(name, QStringLiteral("FSCvsPM2 Red"));
    }
}

void Record(void* form, uint16_t type);
// The callback is a plain function pointer, so the calls are collected in a global. A test that
// counts them has to clear the list before it registers Record.
std::vector<std::pair<void*, int>> g_calls;
void Record(void* form, uint16_t type)
{
    g_calls.emplace_back(form, type);
}

TEST(FynloreEngine, ResettingAfterAFiveChannelDataSetSwitchesBackAndCallsTheHostOnce)
{
    Rig<Fynlore> rig(3);
    g_calls.clear();
    rig.engine.RegisterDisplayUpdateCallback(&Record);
    // A type-4 data set was read on the three-channel instrument.
    rig.engine.m_shInstrumentType = 4;
    // Rebuilds the layout from the type just set. Type 4 uses the FL3 label, so parameter 8 is now
    // FL3-PL and PMT 2 feeds parameter 2, although the instrument has three channels.
    rig.engine.PrepareEventDetection();
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    EXPECT_EQ(repository->FindParameterNum(QStringLiteral("FL3-PL")), 8);
    EXPECT_EQ(rig.driver.PMTParamMap().value(2, -1), 2);

    // The reset returns from the type of the data set to that of the instrument, here from 4 to 1.
    // The checks that follow go through everything that depends on the label: parameters, PMT map,
    // PMT mask and region axes.
    rig.engine.ResetAssayParams();
    EXPECT_EQ(rig.engine.GetInstrumentType(), 1);
    // The repository is asked for again after the reset, so the check does not depend on the
    // earlier pointer still being the active one.
    repository = rig.engine.GetActiveEventRepository();
    EXPECT_EQ(repository->FindParameterNum(QStringLiteral("FL1-PL")), 8);
    EXPECT_FALSE(rig.driver.PMTParamMap().contains(2));
    // The bits 0 and 1 are set, which agrees with the map: PMT 0 carries the label, PMT 1 carries
    // PM2, and PMT 2 has dropped out.
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 0x03);
    CZarvoRegion* region = nullptr;
    // The region is found by name and has to exist before the cast below. Its X axis must have
    // moved to FL1-PL together with the label, otherwise it would refer to a parameter that the
    // layout no longer has.
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->FindRegion(QStringLiteral("Orange PM1"), region), 0);
    QString x;
    QString y;
    static_cast<CZarvoTwoParameterRegion*>(region)->GetParamNames(x, y);
    EXPECT_EQ(x, QStringLiteral("FL1-PL"));
    EXPECT_EQ(rig.engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    // An assertion and not an expectation, since the next line reads the first entry. The one call
    // reports the new type 1.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, 1);

    // The layout already fits the instrument, so this second reset changes nothing and the host is
    // not called again.
    rig.engine.ResetAssayParams();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST(FynloreEngine, TheTerminationGateIsTheActiveGatingGate)
{
    Rig<CZarvoFynloreAssayEngine> rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoGate* pm1 = nullptr;
    CZarvoGate* pm2 = nullptr;
    gating->GetGateAt(0, pm1);
    gating->GetGateAt(13, pm2);
    QString name;
    // The first row has both gates on and shows that PM1 takes precedence over PM2. std::tuple
    // turns the three literals of different length into const char*, so that the rows share one
    // type.
    for (auto [a, b, expected] : {std::tuple{true, true, "FSCvsPM1 Orange"}, std::tuple{false, true, "FSCvsPM2 Red"},
                                  std::tuple{false, false, ""}})
    {
        pm1->SetState(a);
        pm2->SetState(b);
        // The same string is passed in on each pass. In the last one it still holds the PM2 name,
        // so the empty result proves that the method clears it when neither gate is active.
        rig.engine.GetTerminationCountGateName(name, true);
        EXPECT_EQ(name, QLatin1String(expected));
    }
}

TEST(BlueResultText, RoundingGainsDecadesAndTheMarkerCrossing)
{
    using namespace ZarvoBlueResultText;
    EXPECT_EQ(RoundHalfDown(316.23), 316);
    // An exact half goes down, unlike with std::round, which would give 3. Anything above the half
    // goes up, as 2.51 shows.
    EXPECT_EQ(RoundHalfDown(2.5), 2);
    EXPECT_EQ(RoundHalfDown(2.51), 3);
    // A NaN, as a mean over nothing can produce, becomes 0 and does not reach a conversion to an
    // integer.
    EXPECT_EQ(RoundHalfDown(std::nan("")), 0);
    // Setting 1 gives gain 1 and setting 4 gives 8, as doubling from one setting to the next does:
    // 2 to the power of 3. Setting 0 stands apart, because the same formula would give one half.
    EXPECT_EQ(FscGain(0), 0);
    EXPECT_EQ(FscGain(1), 1);
    EXPECT_EQ(FscGain(4), 8);
    // A logarithmic value is a power of ten, so 2.0 becomes 100. With the flag set the value
    // counts as linear already and passes unchanged.
    EXPECT_DOUBLE_EQ(Decades(2.0, false), 100.0);
    EXPECT_DOUBLE_EQ(Decades(2.0, true), 2.0);
    // The arguments are the X intercept with its angle, then the Y intercept with its angle. With
    // both angles at 0 the lines cross at the intercepts themselves.
    const Crossing flat = MarkerCrossing(1.5, 0.0, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(flat.x, 1.5);
    EXPECT_DOUBLE_EQ(flat.y, 2.0);
    // The X line leans by 10 degrees and is met at height 2.0, so x moves by tan(10°) times 2,
    // about 0.353, from 1.0 to 1.353.
    const Crossing tilted = MarkerCrossing(1.0, 10.0, 2.0, 0.0);
    EXPECT_NEAR(tilted.x, 1.0 + std::tan(10.0 * M_PI / 180.0) * 2.0, 1e-6);
    // Lines at 45 degrees each are parallel here: y is 0, not a division by zero.
    const Crossing parallel = MarkerCrossing(1.0, 45.0, 2.0, 45.0);
    EXPECT_TRUE(std::isfinite(parallel.x));
    EXPECT_DOUBLE_EQ(parallel.y, 0.0);
    EXPECT_DOUBLE_EQ(parallel.x, 1.0);
    // Each comma becomes a semicolon, also two in a row. A name with a comma would otherwise add a
    // cell and shift the columns after it.
    EXPECT_EQ(Clean(QStringLiteral("a,b,,c")), QStringLiteral("a;b;;c"));
}

TEST(FynloreResultCsv, HeaderCaptionColumnsAndRowsOf158Cells)
{
    Rig<CZarvoFynloreAssayEngine> rig(3);
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating->GetRegionAt(1, region);
    // The cast is not checked, so it relies on regions 1 and 2 being dot plot markers. Region 1
    // splits the label axis at 2.0 and region 2 splits PM2 at 1.5.
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    gating->GetRegionAt(2, region);
    // With these limits an event at label 2.5 and PM2 1.0 lies right of the first marker and below
    // the second, which makes it a live target. The seven events give LL 3, LR 2, UR 1 and UL 1.
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(1.5f);
    // Label log 8, PM2 log 9: two live targets, one dead target, three live effectors, one dead effector.
    AddEvents(rig.engine, {{{8, 2.5f}, {9, 1.0f}, {2, 300.f}},
                           {{8, 2.6f}, {9, 1.0f}, {2, 400.f}},
                           {{8, 2.5f}, {9, 2.0f}, {2, 300.f}},
                           {{8, 1.0f}, {9, 1.0f}},
                           {{8, 1.0f}, {9, 1.0f}},
                           {{8, 1.0f}, {9, 1.0f}},
                           {{8, 1.0f}, {9, 2.0f}}});
    for (int g = 0; g < 19; ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        // The expression switches on the gates 1, 3, 5, 7, 9, 11 and 12. Gates 0 and 13, the two
        // forward-scatter gates, stay off, which is why the row says No in its gating cell.
        gate->SetState(g != 0 && g != 13 && !(g >= 2 && g <= 10 && g % 2 == 0) && g < 13);
    }
    // The markers, events and gate states have to be final before these two calls, since the row
    // is written from the results they leave.
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.csv"));
    WriteRow(rig.engine, path);
    const QByteArray text = WriteRow(rig.engine, path);
    // Splitting at the line feed leaves the carriage return at the end of each piece, so the
    // expected lines below carry it.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith("Date - "));
    EXPECT_TRUE(lines[1].startsWith("Instrument Serial Number - "));
    EXPECT_EQ(lines[2], QByteArray("Software Name - Fynlore\r"));
    EXPECT_EQ(lines[4], QByteArray("\r"));
    EXPECT_TRUE(lines[5].startsWith(",,,,, Total Cell Count By Region,,,,,Total Cell Concentration"));
    EXPECT_NE(lines[5].indexOf("Mean Fluorescence for PM1 Signal"), -1);
    // The micro sign is the single Latin-1 byte B5, not the two bytes of UTF-8. The L after it is
    // no hexadecimal digit and so ends the escape.
    EXPECT_NE(lines[6].indexOf("Total Cells/\xB5L"), -1);
    EXPECT_EQ(Cells(lines[6]), 158);
    for (int l : {7, 8})
    {
        SCOPED_TRACE(l);
        EXPECT_EQ(Cells(lines[l]), 158) << lines[l].toStdString();
        EXPECT_TRUE(lines[l].endsWith("\r"));
    }
    const QList<QByteArray> cells = lines[8].split(',');
    // No gating: "No", killed = 1 / (1 + 2) dead targets, counts LL LR UR UL and all targets.
    EXPECT_EQ(cells[3], QByteArray("No"));
    EXPECT_EQ(cells[4], QByteArray(" 33.33"));
    // The cells are compared with their leading blank. The four quadrants add up to the 7 events,
    // the last value is LR plus UR, and LL alone makes 3 of 7, the 42.86 percent checked next.
    EXPECT_EQ(cells.mid(5, 5), (QList<QByteArray>{" 3", " 2", " 1", " 1", " 3"}));
    // Percent of total.
    EXPECT_EQ(cells[15], QByteArray(" 42.86"));
    // Label mean of live targets (LR).
    EXPECT_EQ(cells[21], QByteArray(" 350.00"));
    EXPECT_EQ(cells[65], QByteArray(" ---"));
    // Field 19 (N) stays.
    EXPECT_EQ(cells[82], QByteArray(" 7"));
    // Both markers at angle 0: (10^2, 10^1.5 = 31.62) rounded, a fraction above one half going up.
    EXPECT_EQ(cells.mid(139, 4), (QList<QByteArray>{" 100", " 32", " 0", " 0"}));
    EXPECT_EQ(cells[144], QByteArray(" ---"));
}

TEST(FynloreResultCsv, MissingGatesWriteNothing)
{
    Rig<CZarvoFynloreAssayEngine> rig;
    quint16 mask = 0;
    // One of the named gates is taken away after the engine was set up, so that the writer cannot
    // find everything it needs.
    rig.engine.GetRegionGatingEngine()->RemoveGate(QStringLiteral("FSCvsPM2 Red"), mask);
    QTemporaryDir dir;
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("f.csv")), ZarvoAppend), 0);
    // The length of 0 shows that the gates are checked before the first write. Not even the header
    // is left in the file when the call returns 1.
    EXPECT_EQ(rig.engine.WriteCSV(&file), 1);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST(BlueResultText, OnePassStatisticsEqualTheSingleParameterOnes)
{
    Rig<CZarvoMarloAssayEngine> rig(3);
    std::vector<std::vector<std::pair<int, float>>> events;
    // The multipliers share no factor with 101 and 211, so the values run through their whole
    // range in mixed order and repeat. Every third event has label log 1.0, which leaves 334 of
    // the 501 at 3.0.
    for (int i = 0; i < 501; ++i)
        events.push_back({{0, float((i * 37) % 101) + 0.25f}, {2, float((i * 53) % 211) * 1.5f}, {8, i % 3 ? 3.0f : 1.0f}});
    CZarvoRegion* rect = nullptr;
    rig.engine.GetRegionGatingEngine()->GetRegionAt(4, rect);
    // The rectangle spans 2.0 to 4.0 on the label, so it takes the 334 events at 3.0 and leaves
    // out the 167 at 1.0. Its X range of 0 to 1000 holds every FS-P value, the largest being
    // 100.25.
    static_cast<CZarvoRectRegion*>(rect)->SetRect(0.f, 2.0f, 1000.f, 4.0f);
    AddEvents(rig.engine, events);
    rig.engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
    CZarvoGate* gate = nullptr;
    rig.engine.GetRegionGatingEngine()->GetGateAt(0, gate);
    // The null pointer stands for all events and needs the cast, because the list must have one
    // element type. The ungated count of 501 is odd, so its median is a single middle value.
    for (CZarvoGate* g : {static_cast<CZarvoGate*>(nullptr), gate})
    {
        std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
        const QStringList parameters{QStringLiteral("FS-P"), QStringLiteral("FL1-P")};
        ASSERT_EQ(rig.engine.CalculateStatistics(parameters, g, stats), 0);
        for (int p = 0; p < 2; ++p)
        {
            // Compared for exact equality, without a tolerance. The one-pass code has to reach the
            // very same numbers, not merely close ones.
            EXPECT_EQ(stats[p].mean, rig.engine.CalculateMean(parameters[p], g));
            EXPECT_EQ(stats[p].median, rig.engine.CalculateMedian(parameters[p], g));
            EXPECT_EQ(stats[p].stdev, rig.engine.CalculateStdev(parameters[p], g));
        }
    }
    std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
    // A single unknown parameter name is enough for the call to fail with 1.
    EXPECT_EQ(rig.engine.CalculateStatistics({QStringLiteral("NONE")}, nullptr, stats), 1);
}

// ---- DNA-fragmentation engine ----------------------------------------------------------------------------

TEST(MarloResultCsv, MarkersOffGiveDashesAndTheRowKeepsItsColumns)
{
    Rig<CZarvoMarloAssayEngine> rig(3);
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    // The bounds do not touch, so each event below falls into one marker at most: 150 and 160 into
    // M1, 350 into M2 and 550 into M3.
    const float bounds[3][2] = {{100, 200}, {300, 400}, {500, 600}};
    for (int k = 0; k < 3; ++k)
    {
        CZarvoRegion* region = nullptr;
        gating->GetRegionAt(k, region);
        static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(bounds[k][0]);
        static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(bounds[k][1]);
    }
    CZarvoRegion* rect = nullptr;
    gating->GetRegionAt(4, rect);
    // The lower edge of 2.5 on the label keeps the three events at 3.0 and leaves out the one at
    // 1.0. The edges come back in the gated case as the cells for the events of interest.
    static_cast<CZarvoRectRegion*>(rect)->SetRect(0.f, 2.5f, 1000.f, 4.0f);
    AddEvents(rig.engine, {{{2, 150.f}, {0, 10.f}, {8, 3.0f}},
                           {{2, 160.f}, {0, 30.f}, {8, 3.0f}},
                           {{2, 350.f}, {0, 20.f}, {8, 1.0f}},
                           {{2, 550.f}, {0, 20.f}, {8, 3.0f}}});
    // The dash counts fit 11 cells for each marker, where a marker that is off also takes the
    // later ones with it: M2 off gives 22 although M3 is on, and M1 off gives all 33.
    struct Case
    {
        bool m1, m2, m3, gated;
        int dashedMarkerCells;
    };
    QTemporaryDir dir;
    int file = 0;
    for (const Case& c : {Case{true, true, true, false, 0}, Case{true, false, true, true, 22},
                          Case{false, true, true, false, 33}})
    {
        SCOPED_TRACE(file);
        // The index is the gate number: 0 is the events-of-interest gate, 1 to 3 are the markers,
        // and the other seven stay off in every case.
        const bool states[11] = {c.gated, c.m1, c.m2, c.m3, false, false, false, false, false, false, false};
        for (int g = 0; g < 11; ++g)
        {
            CZarvoGate* gate = nullptr;
            gating->GetGateAt(g, gate);
            gate->SetState(states[g]);
        }
        gating->EvaluateAllEvents();
        gating->EvaluateAllActiveGates();
    gating->EvaluateAllActiveGates();
        const QByteArray text = WriteRow(rig.engine, dir.filePath(QStringLiteral("m%1.csv").arg(file++)));
        const QList<QByteArray> lines = text.split('\n');
        ASSERT_GE(lines.size(), 8);
        EXPECT_TRUE(lines[0].startsWith("Instrument Serial Number - "));
        EXPECT_EQ(lines[1], QByteArray(" Software Name - MARLO\r"));
        EXPECT_TRUE(lines[2].startsWith(" Version Number - "));
        EXPECT_EQ(Cells(lines[5]), 65);
        EXPECT_EQ(Cells(lines[6]), 65) << lines[6].toStdString();
        const QList<QByteArray> cells = lines[6].split(',');
        EXPECT_EQ(cells[3], c.gated ? QByteArray(" Yes") : QByteArray(" No"));
        // Counts cells that are exactly a blank and a dash. A negative number in the range would
        // not be taken for a dash.
        EXPECT_EQ(cells.mid(4, 33).count(" -"), c.dashedMarkerCells);
        if (c.dashedMarkerCells == 0)
        {
            EXPECT_EQ(cells.mid(34, 3), (QList<QByteArray>{" 2", " 1", " 1"}));
            // "% of Gated" and "Gated Cells/mL" are 0 without gating.
            EXPECT_EQ(cells.mid(10, 6), (QList<QByteArray>(6, " 0.00")));
            EXPECT_EQ(cells[16], QByteArray(" 20.00")); // FSC mean of M1: 10 and 30
            // The bounds set at the top come back as numbers with two decimals, lower before upper
            // for each marker.
            EXPECT_EQ(cells.mid(49, 6), (QList<QByteArray>{" 100.00", " 200.00", " 300.00", " 400.00", " 500.00", " 600.00"}));
            EXPECT_EQ(cells.mid(45, 4), (QList<QByteArray>(4, " -")));
        }
        if (c.gated)
        {
            // The events-of-interest rectangle: X on the linear FS-P as stored, Y 10^2.5 = 316.
            EXPECT_EQ(cells.mid(45, 4), (QList<QByteArray>{" 0", " 316", " 1000", " 10000"}));
            EXPECT_EQ(cells[4], QByteArray(" 50.00")); // M1: 2 of the 4 events
        }
        // The threshold as a number with decimals; no rate means no time.
        EXPECT_EQ(cells[61], QByteArray(" 50.00"));
    }
}

TEST(MarloEngine, TimeAndVolumeComeFromTheRawReadings)
{
    Rig<CZarvoMarloAssayEngine> rig(5);
    rig.engine.GetActiveEventRepository()->SetNumReadingsProcessed(40000);
    rig.driver.Run().SetRawDataRate(20000);
    // 40000 readings at 20000 a second make 2.0 seconds. The volume then has to be the flow rate
    // times this time.
    EXPECT_DOUBLE_EQ(rig.engine.AcquisitionSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(rig.engine.AcquiredVolume(), rig.engine.CalculateFlowRate() * 2.0);
    // A rate of 0 has to give 0 seconds, not a division by zero.
    rig.driver.Run().SetRawDataRate(0);
    EXPECT_DOUBLE_EQ(rig.engine.AcquisitionSeconds(), 0.0);
    int speed = 0;
    // A speed of 0 is not stored. The engine falls back to 5.
    rig.engine.SetCapillaryRunSpeed(0);
    rig.engine.GetCapillaryRunSpeed(speed);
    EXPECT_EQ(speed, 5);
    // Five channels: forward scatter from detection channel 4.
    int linear = 0;
    int logarithmic = 0;
    EXPECT_EQ(rig.engine.GetApplicationParamsArray()[2], 500);
    EXPECT_EQ(rig.engine.GetApplicationParamsArray()[3], 500);
    (void)linear;
    (void)logarithmic;
}
} // namespace
