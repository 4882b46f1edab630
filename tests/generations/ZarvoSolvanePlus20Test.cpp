// The five-parameter expression engine on the older core in its five-parameter form: layouts, driver
// numbering and event filling by configuration, data-set keywords and compatibility, default regions and
// gates, acquisition times and triggers, the protocols' step tables and the result CSV file.
#include "CZarvo5ParamSolvanePlusAssayEngine.h"
#include "ZarvoSolvanePlus20.h"
#include "CZarvoSolvanePlusProtocols.h"
#include "ZarvoSolvanePlusCsv.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/older/CZarvoPumpResetProtocol.h"
#include "generations/older/ZarvoOlderForm.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "worklist/CZarvoWorklist.h"

#include "GenerationTestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using Engine = CZarvo5ParamSolvanePlusAssayEngine;

// An engine whose instrument is of the configuration given (3 only comes from files otherwise).
struct Probe : Engine
{
    // Both type members get the same value, so that the engine sees itself as sitting on its own
    // instrument and ResetAssayParams finds nothing to undo. The order counts: the detection is
    // prepared first, the gating engine is then given the repository that is active after it, and
    // the regions come last because they are bound to that repository's parameter names.
    void BecomeConfiguration(short configuration)
    {
        m_shConnectedInstrumentType = m_shInstrumentType = configuration;
        PrepareEventDetection();
        GetRegionGatingEngine()->SetEventRepository(GetActiveEventRepository());
        PrepareRegions();
    }
    using Engine::GetHighConcentrationTrigger;
};

// Joins the short names in index order with one blank between them, so that a whole layout
// compares as one string and a swapped pair shows in the failure text.
QString Names(CZarvoEventRepository* r)
{
    QStringList names;
    for (int i = 0; i < r->GetNumParameters(); ++i)
    {
        QString longName, shortName;
        r->GetParameterName(i, longName, shortName);
        names << shortName;
    }
    return names.join(' ');
}

// Writes "channel:linear,logarithmic " from channel 4 down to 0. A channel that the repository
// refuses or that has no linear parameter is left out, so configuration 1 starts with "3:0,3 ".
// The blank behind the last pair is part of the result, and the expected strings carry it too.
std::string Channels(CZarvoEventRepository* repository)
{
    std::string out;
    auto* r = CZarvoEventRepository2011::Of(repository);
    for (int channel = 4; channel >= 0; --channel)
    {
        int linear = -1, logarithmic = -1;
        if (r->GetParamsForChannel(channel, linear, logarithmic) == 0 && linear >= 0)
            out += std::to_string(channel) + ":" + std::to_string(linear) + "," + std::to_string(logarithmic) + " ";
    }
    return out;
}

// The test clock for one test, given back however the test ends: an assertion that returns early must not
// leave the suite's clock reading a clock that no longer exists.
struct ScopedManualClock
{
    // The source set below is the address of this member, so the struct has to outlive whatever
    // reads the time. Tests therefore declare it ahead of driver and engine, which C++ then
    // destroys first.
    CZarvoManualClock clock;
    ScopedManualClock() { ZarvoClock::SetSource(&clock); }
    ~ScopedManualClock() { ZarvoClock::SetSource(nullptr); }
};

// The environment's SetUp runs once ahead of the first test, so the five-parameter form is chosen
// when the first engine is constructed. A static engine in this program would come too early for
// it.
struct Form : ::testing::Environment
{
    void SetUp() override { SetZarvoOlderForm(EZarvoOlderForm::FiveParameter); }
};
// The initializer registers the environment during static initialization, before the tests are
// run. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kForm = ::testing::AddGlobalTestEnvironment(new Form);
} // namespace

// The driver has five channels in each row, while the layout asked for changes: names and channel
// pairs must follow the configuration the engine was given and not the number of channels the
// driver reports.
TEST(SolvanePlusLayout, EveryConfigurationItsParametersAndChannels)
{
    struct Row
    {
        int configuration;
        const char* names;
        const char* channels;
    };
    // The numbers in the last column are zero-based places in the names. In configuration 2,
    // "2:6,2" says that channel 2 is yellow: YLW-HLin stands at 6 and YLW-HLog at 2. Configuration
    // 9 has the same expectation as 4, which shows that a number without a layout of its own gets
    // the full five-parameter one.
    const Row rows[] = {
        {1, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME FSC-W YLW-W RED-W", "3:0,3 2:4,1 1:5,2 "},
        {2, "FSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin TIME FSC-W",
         "3:0,4 2:6,2 1:7,3 0:5,1 "},
        {3, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME FSC-W",
         "3:0,4 2:6,2 1:7,3 0:1,5 "},
        {4, "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin TIME",
         "4:0,5 3:1,6 2:8,3 1:9,4 0:7,2 "},
        {9, "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin TIME",
         "4:0,5 3:1,6 2:8,3 1:9,4 0:7,2 "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        CTestInstrumentDriver driver(5, 40000, 12);
        Probe engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.BecomeConfiguration(static_cast<short>(row.configuration));
        CZarvoEventRepository* r = engine.GetActiveEventRepository();
        EXPECT_EQ(Names(r).toStdString(), row.names);
        EXPECT_EQ(Channels(r), row.channels);
        QString longName, shortName;
        // Parameter 1 is side scatter only in the layouts of 3, 4 and 9. In 1 and 2 a logarithmic
        // height stands there, and the check is passed over.
        r->GetParameterName(1, longName, shortName);
        if (shortName == "SSC-HLin") {
            EXPECT_EQ(longName, "Side Scatter (SSC-HLin)");
        }
        // The last parameter is TIME in the eleven-parameter layout and a width in the others.
        // Time's long name is the bare word, while the others repeat the short name in brackets.
        r->GetParameterName(r->GetNumParameters() - 1, longName, shortName);
        EXPECT_TRUE(longName == "Time" || longName.endsWith(" (" + shortName + ")")) << longName.toStdString();
        engine.Shutdown();
    }
    // The conversion's layout writes side scatter's long name without a blank.
    EXPECT_EQ(Engine::LayoutOf(3, true).parameters[1].longName, "Side Scatter(SSC-HLin)");
}

// Initialize must derive the configuration from the channel count and set the detector masks of
// the run driver to match. The later direct calls of UpdateInstrumentDriver change only the
// driver, so they can be checked without building another engine.
TEST(SolvanePlusLayout, DriverNumberingByConfiguration)
{
    struct Row
    {
        int channels;
        int configuration;
        short pmtMask;
        short pdMask;
        int pmt0; // the linear parameter of PMT 0 (yellow)
    };
    // The masks hold one bit per detector. Five channels are four PMTs (15 = bits 0 to 3) and one
    // photodiode (1), four channels are 7 and 1, three channels are 3 and 1, so the set bits of a
    // row add up to its channel count.
    const Row rows[] = {{3, 1, 3, 1, 4}, {4, 2, 7, 1, 6}, {5, 4, 15, 1, 8}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.channels);
        CTestInstrumentDriver driver(row.channels, 40000, 12);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(engine.GetInstrumentType(), row.configuration);
        EXPECT_EQ(driver.Run().GetPMTstoUse(), row.pmtMask);
        EXPECT_EQ(driver.Run().GetPDstoUse(), row.pdMask);
        // The master channel follows the channel count.
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), row.channels == 5 ? 4 : 3);
        // Configuration 3 numbers side scatter from the second photodiode; 0 changes nothing.
        Engine::UpdateInstrumentDriver(&driver, 3);
        // A mask of 3 is both photodiodes. It differs from the 1 that Initialize left, so the same
        // check after the call with 0 can tell "unchanged" from "set back to the default".
        EXPECT_EQ(driver.Run().GetPDstoUse(), 3);
        Engine::UpdateInstrumentDriver(&driver, 0);
        EXPECT_EQ(driver.Run().GetPDstoUse(), 3);
        engine.Shutdown();
    }
}

// Heights are scaled on a 16-bit instrument (800 -> 100); logarithmic heights and widths are not.
TEST(SolvanePlusEngine, EventValuesByConfiguration)
{
    // The two loops cross data width with layout, since the scale depends on the first and the
    // place of a value on the second.
    for (const int bits : {16, 12})
    {
        for (const int channels : {5, 4})
        {
            // The trace number packs both loop values: 165 is 16 bits with five channels, 124 is
            // 12 bits with four.
            SCOPED_TRACE(bits * 10 + channels);
            CTestInstrumentDriver driver(channels, 40000, bits);
            Engine engine;
            ASSERT_EQ(engine.Initialize(&driver), 0);
            // Both input arrays are indexed by detector channel, not by parameter. Their entries
            // all differ, so a value taken from the wrong channel cannot pass by chance.
            float linear[5] = {100, 200, 300, 400, 800};
            float logarithmic[5] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
            float values[11];
            // Eleven places are enough for the largest layout. The fill of -1 is none of the
            // expected values, so a parameter that the engine did not write fails its check.
            std::fill(std::begin(values), std::end(values), -1.0f);
            engine.SetEventParameters(linear, logarithmic, 5, 24.0f, 99.0f, 7.0f, values);
            // One eighth is exact in binary, so the expected products carry no rounding of their
            // own: 800 gives 100 and 400 gives 50 on a 16-bit instrument, while on a 12-bit one
            // the heights pass unchanged.
            const float s = bits == 16 ? 0.125f : 1.0f;
            if (channels == 5)
            {
                EXPECT_FLOAT_EQ(values[0], 800 * s); // FSC channel 4
                EXPECT_FLOAT_EQ(values[1], 400 * s); // SSC channel 3
                // The logarithmic values use the same channel numbers as the linear ones: green is
                // channel 0 and gets 1.0, forward scatter is channel 4 and gets 3.0, whatever the
                // data width.
                EXPECT_FLOAT_EQ(values[2], 1.0f);    // GRN-HLog channel 0
                EXPECT_FLOAT_EQ(values[5], 3.0f);    // FSC-HLog unscaled
                EXPECT_FLOAT_EQ(values[10], 7.0f);   // TIME
            }
            else
            {
                EXPECT_FLOAT_EQ(values[0], 400 * s); // FSC channel 3
                EXPECT_FLOAT_EQ(values[5], 100 * s); // GRN-HLin channel 0
                // The width passed as 24 has a place only in the layouts with FSC-W. In the
                // four-channel layout that is the last one, index 9, and TIME moves to 8.
                EXPECT_FLOAT_EQ(values[9], 24.0f);   // FSC-W unscaled
            }
            engine.Shutdown();
        }
    }
}

// The settings words stored in the instrument must come out in the right places of the engine's
// record and then reach the detectors. The plate and the tube engine read the same words and build
// different records from them.
TEST(SolvanePlusEngine, ApplicationRecordOfBothEngines)
{
    for (const bool tube : {false, true})
    {
        SCOPED_TRACE(tube);
        CTestInstrumentDriver driver(5, 40000, 12);
        // The correction shows in the plate engine's gain alone: word 40 holds 7, and the expected
        // gain is 8 there but 7 in the tube engine.
        driver.Run().SetPDGainCorrectionFactor(1);
        // Each word has a value of its own, so the crossed pair is visible: record places 4 and 5
        // take words 22 and 21 in this order. The settings have to be written before Initialize,
        // which reads them.
        const int words[][2] = {{40, 7}, {41, 601}, {42, 602}, {21, 421}, {22, 422}};
        for (const auto& [word, value] : words)
            driver.SetSettingsWord(word, static_cast<short>(value));
        std::unique_ptr<Engine> engine = tube ? std::make_unique<CZarvo5ParamSolvanePlusAssayEngineTivan>()
                                              : std::make_unique<Engine>();
        ASSERT_EQ(engine->Initialize(&driver), 0);
        const short* a = engine->GetApplicationParamsArray();
        EXPECT_EQ(a[0], tube ? 7 : 8);
        EXPECT_EQ(a[1], 0);
        EXPECT_EQ(a[2], 601);
        EXPECT_EQ(a[3], 602);
        // The tube engine leaves the third and fourth PMT at 0, although words 21 and 22 hold
        // voltages.
        EXPECT_EQ(a[4], tube ? 0 : 422);
        EXPECT_EQ(a[5], tube ? 0 : 421);
        EXPECT_EQ(a[6], tube ? 3 : 4);
        EXPECT_EQ(a[7], 100);
        // Applied in this build's form: the gain and voltages set, the master channel and its threshold
        // from words 6 and 7 (the core's longer record would leave the threshold at 0).
        CTestRunDriver& run = driver.Run();
        int value = 0;
        run.GetPDGain(0, value);
        // The driver is asked for its gain and compared with the record itself, so this check
        // holds for both engines without a second table.
        EXPECT_EQ(value, a[0]);
        // PMTs 0 to 3 take record places 2 to 5 in order.
        const int voltages[] = {601, 602, tube ? 0 : 422, tube ? 0 : 421};
        for (int pmt = 0; pmt < 4; ++pmt)
        {
            run.GetPMHighVoltage(pmt, value);
            EXPECT_EQ(value, voltages[pmt]) << pmt;
        }
        CZarvoEventDetection* detection = engine->GetEventDetectionEngine();
        // Initialize then makes the five-channel instrument's FSC the master, in both engines.
        EXPECT_EQ(detection->GetMasterChannel(), 4);
        // The threshold is still the 100 of record place 7, so the later change of the master
        // channel has not touched it.
        EXPECT_EQ(detection->GetMasterThreshold(), 100);
        QString name, ext;
        engine->GetName(name);
        engine->GetExtName(ext);
        // Both engines give the same name and extension, so neither of these can tell the plate
        // engine from the tube engine.
        EXPECT_EQ(name, "SolvanePlus");
        EXPECT_EQ(ext, "SP5");
        engine->Shutdown();
    }
}

// One engine is taken through the speeds in turn, with and without a worklist. Each round sets the
// speed first, as the trigger and both times are derived from it when they are asked for or when
// the protocol starts.
TEST(SolvanePlusEngine, TriggerAndTimesBySpeed)
{
    struct Row
    {
        int speed;
        long trigger;
        long worklistTrigger;
        long maxTime;
        long tubeAcquiring;
    };
    // Speeds 1, 2 and 5 have a worklist trigger each: 1500, 900 and 70. Speeds 3 and 10 have none
    // and keep 500 even with a worklist. Zero and a negative speed behave like 5 in all columns,
    // which pins the fallback for values outside the known speeds.
    const Row rows[] = {{1, 1200, 1500, 600000, 600000}, {2, 800, 900, 420000, 420000}, {3, 500, 500, 420000, 420000},
                        {5, 500, 70, 210000, 210000},    {10, 500, 500, 210000, 210000}, {0, 500, 70, 210000, 210000},
                        {-3, 500, 70, 210000, 210000}};
    ScopedManualClock clock;
    CTestInstrumentDriver driver(5, 40000, 12);
    CZarvo5ParamSolvanePlusAssayEngineTivan engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_TRUE(engine.IsCustomTimeToAcquireAllowed());
    CZarvoWorklist worklist;
    // The first argument is the place of the speed and not the speed itself: 0 serves speed 1, 1
    // serves speed 2 and 2 serves speed 5.
    worklist.SetHighConcentrationTrigger(0, 1500);
    worklist.SetHighConcentrationTrigger(1, 900);
    worklist.SetHighConcentrationTrigger(2, 70);
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(engine.FindProtocol("Sampling Protocol", sampling), 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.speed);
        engine.SetCapillaryRunSpeed(row.speed);
        // The worklist of the previous round is still set here and has to be taken away, or the
        // default in the next check would be hidden by it.
        engine.SetActiveWorklist(nullptr);
        EXPECT_EQ(engine.GetHighConcentrationTrigger(), row.trigger);
        engine.SetActiveWorklist(&worklist);
        EXPECT_EQ(engine.GetHighConcentrationTrigger(), row.worklistTrigger);
        // Asking for the trigger also stores it. The stored value is the one that goes into a data
        // set, so it must be the worklist's and not the default asked for just before.
        EXPECT_EQ(engine.GetStoredTrigger(), row.worklistTrigger);
        EXPECT_EQ(engine.GetMaxTimeToAcquire(false, false), row.maxTime);
        // The single-tube sampling protocol takes its acquisition time from the speed alone.
        sampling->ChangeMaxTimeToAcquire(1234);
        // The step's time is worked out at the start, so it can be read only after this call. The
        // abort at the end of the round leaves the protocol ready to be started with the next
        // speed.
        sampling->OnStart();
        EXPECT_EQ(sampling->GetStep(6)->lnTimeAllocated, row.tubeAcquiring);
        sampling->OnAbort();
    }
    // The worklist is declared after the engine and is therefore destroyed before it. The engine
    // has to let go of the address while the object still exists.
    engine.SetActiveWorklist(nullptr);
    engine.Shutdown();
    // Triggers outside 50..9999 fall back to the speed's default.
    worklist.SetHighConcentrationTrigger(0, 10000);
    // The refused 10000 does not leave the earlier 1500 in place: place 0 goes back to 1200, the
    // default of speed 1.
    EXPECT_EQ(worklist.GetHighConcentrationTrigger(0), 1200);
}

// Regions and gates in table order, bound by the instrument configuration; a second preparation only
// re-binds.
TEST(SolvanePlusRegions, DefaultSetAndBindings)
{
    CTestInstrumentDriver driver(5, 40000, 12);
    Probe engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    ASSERT_EQ(g->GetGlobalRegionCount(), Engine::kRegionCount);
    ASSERT_EQ(g->GetGateCount(), Engine::kGateCount);
    QString name, definition;
    CZarvoRegion* region = nullptr;
    // The number behind the R in a definition is the zero-based place of a region. This marker
    // stands at 6, so it is the R6 of the quadrant gate checked below, and moving a region in the
    // table would change the meaning of the gates.
    g->GetRegionAt(6, region);
    region->GetName(name);
    EXPECT_EQ(name, "Plot 2: Quadrant Marker X Axis");
    g->GetRegionAt(16, region);
    region->GetName(name);
    EXPECT_EQ(name, "Plot 3: Elliptical Region");
    g->GetGateNameAndDef(9, name, definition);
    EXPECT_EQ(name, "Plot 2: Quad Upper Right");
    EXPECT_EQ(definition, "R6 AND R7");
    g->GetGateNameAndDef(21, name, definition);
    EXPECT_EQ(name, "Plot2: Gated Stat Computation 1");
    // A statistics gate starts out as the constant FALSE, so it lets no event through until a
    // definition is set for it.
    EXPECT_EQ(definition, "FALSE");

    struct Row
    {
        short configuration;
        const char* region;
        const char* x;
        const char* y; // empty for a histogram marker
    };
    // A quadrant marker names the axis it cuts first. In configuration 1 plot 3's rectangle reads
    // FSC-HLog, RED-HLog, while the Y axis marker of the same plot reads RED-HLog, FSC-HLog. The
    // rows run through the configurations on one engine, so a binding left over from the previous
    // configuration would show.
    const Row rows[] = {
        {4, "Plot 1: Rectangular Region", "FSC-HLin", "SSC-HLin"},
        {4, "Plot 1: Histogram", "YLW-HLog", ""},
        {4, "Plot 2: Quadrant Marker Y Axis", "GRN-HLog", "YLW-HLog"},
        {4, "Plot 3: Elliptical Region", "YLW-HLog", "RED-HLog"},
        {1, "Plot 1: Histogram", "FSC-HLog", ""},
        {1, "Plot 3: Rectangular Region", "FSC-HLog", "RED-HLog"},
        {1, "Plot 3: Quadrant Marker Y Axis", "RED-HLog", "FSC-HLog"},
        {2, "Plot 2: Histogram Marker 3", "RED-HLog", ""},
        {3, "Plot 2: Rectangular Region", "YLW-HLog", "SSC-HLog"},
        {3, "Plot 3: Histogram Marker 1", "", ""}, // no GRN-HLog in configuration 3
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.configuration) + row.region);
        engine.BecomeConfiguration(row.configuration);
        // The count must stay the same after the change: regions are found again and bound anew,
        // not added a second time.
        ASSERT_EQ(g->GetGlobalRegionCount(), Engine::kRegionCount);
        ASSERT_EQ(g->FindRegion(row.region, region), 0);
        QString x, y;
        // Histogram markers have one parameter and the other regions two. For a marker y stays
        // empty, which is what its rows expect.
        if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region))
        {
            marker->GetParamName(x);
            // An expected empty name means that the configuration lacks the parameter. The marker
            // must then hold -1 and not the index that the previous configuration gave it, which
            // could belong to another measurement now.
            if (!*row.x) {
                EXPECT_EQ(marker->GetParameter(), -1);
            }
        }
        else
            dynamic_cast<CZarvoTwoParameterRegion*>(region)->GetParamNames(x, y);
        EXPECT_EQ(x.toStdString(), row.x);
        EXPECT_EQ(y.toStdString(), row.y);
    }
    EXPECT_EQ(engine.PrepareRegions(), 0);
    EXPECT_EQ(g->GetGlobalRegionCount(), Engine::kRegionCount);
    engine.Shutdown();
}

// "R6 AND R7" holds the events past both plot-2 quadrant lines.
TEST(SolvanePlusRegions, QuadrantGateSelectsBothSides)
{
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    // YLW-HLog (3) against GRN-HLog (2): four events, one per quadrant.
    const float points[4][2] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {1.0f, 3.0f}, {3.0f, 3.0f}};
    for (const auto& p : points)
    {
        float* row = nullptr;
        ASSERT_EQ(r->CreateEventA(row), 0);
        // The remaining parameters get a definite 0, so regions on other measurements do not
        // depend on what the new row held before.
        std::fill(row, row + r->GetNumParameters(), 0.0f);
        row[3] = p[0];
        row[2] = p[1];
    }
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    g->FindRegion("Plot 2: Quadrant Marker X Axis", region);
    // With the lines at 2.0 the values 1 and 3 fall clearly on either side. R6 then holds the
    // events with yellow at 3, R7 those with green at 3, and only event 3 is in both.
    dynamic_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    g->FindRegion("Plot 2: Quadrant Marker Y Axis", region);
    dynamic_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    // The events are sorted into the regions before the gates are worked out, as the gate
    // definitions combine region results.
    g->EvaluateAllEvents();
    g->EvaluateAllActiveGates();
    const char* quadrants[] = {"Plot 2: Quad Lower Left", "Plot 2: Quad Lower Right", "Plot 2: Quad Upper Left",
                               "Plot 2: Quad Upper Right"};
    for (int q = 0; q < 4; ++q)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(g->FindGate(quadrants[q], gate), 0);
        // The gate is evaluated by itself before its count is read, so the figures belong to the
        // intercepts set above.
        g->EvaluateGate(gate);
        EXPECT_EQ(engine.GetEventCount(gate), 1) << quadrants[q];
        // A count of 1 alone could come from the wrong event. The condition of event q shows that
        // the right one was counted.
        EXPECT_TRUE(r->GetGateCondition(q, g->FindGateIndex(gate))) << quadrants[q];
    }
    engine.Shutdown();
}

// Keywords of a data set read back by another engine; files without them, of the older assay and
// converted ones.
TEST(SolvanePlusFiles, KeywordsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // Before any sample: a count of 0.
    QByteArray bytes = WrittenKeywords(engine, path);
    EXPECT_EQ(KeywordIn(bytes, "ZRV$ERRORCOUNT"), "[0]");
    ASSERT_EQ(engine.ResetLogFile(), 0);
    // This call marks the point from which errors and warnings are counted. One warning and one
    // error follow, so the data set must say 2. The entry order matters, as entries made before
    // the mark would not count.
    engine.UpdateLastNumErrWarnings();
    engine.AddLogEntry(ZarvoLogWarning, "w");
    engine.AddLogEntry(ZarvoLogError, "e");
    engine.SetCapillaryRunSpeed(2);
    // Called for its effect: it stores the trigger of speed 2, which is the 800 expected in the
    // keyword below.
    engine.GetHighConcentrationTrigger();
    bytes = WrittenKeywords(engine, path);
    EXPECT_EQ(KeywordIn(bytes, "ZRV$ASSAYTYPE"), "[SOLVANEPLUS20]");
    EXPECT_EQ(KeywordIn(bytes, "ZRV$ERRORCOUNT"), "[2]");
    EXPECT_EQ(KeywordIn(bytes, "ZRV$HIGHCONCTRIGGER"), "[800]");
    EXPECT_EQ(KeywordIn(bytes, "ZRV$Channel0Baseline"), "[0]");
    EXPECT_EQ(KeywordIn(bytes, "ZRV$INSTRUMENTTYPE"), "[4]");
    // Only the opening bracket is compared: the keyword has to be there, whatever its value.
    EXPECT_EQ(KeywordIn(bytes, "ZRV$CompensationPM1PM2").substr(0, 1), "[");

    // The reader has a driver of its own and no speed, log entries or trigger set, so the 800 and
    // the 2 can only have come from the file.
    Engine reader;
    CTestInstrumentDriver driver2(5, 40000, 12);
    ASSERT_EQ(reader.Initialize(&driver2), 0);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(reader.BeginReadFCS(&file), 0);
    EXPECT_EQ(reader.GetStoredTrigger(), 800);
    EXPECT_TRUE(reader.IsErrorCountValid());
    EXPECT_EQ(reader.GetErrorCount(), 2);
    // Same configuration, same assay: opened for appending and for reading; never as another instrument's.
    EXPECT_TRUE(reader.DetermineFCSAssayCompatibility(&file, false, false));
    // The same path is rewritten for each row below, so the file must not be held open any longer.
    file.close();

    // Keyword texts as other files carry them.
    struct Row
    {
        const char* keywords;
        int read;          // BeginReadFCS
        int configuration; // the data set's afterwards (-1: as it was)
        bool countValid;
        long trigger;
        bool append, read4; // verdicts for appending, for reading on another configuration's instrument
    };
    // A data set without an assay word is answered with 1 and leaves the engine alone, so the
    // stored 800 stays. Once the assay is known, a missing trigger keyword gives 500, and a
    // missing error count makes the count invalid. Without an instrument type the older assay is
    // taken as configuration 2 and this one as 4. None of these may be appended to, but those of
    // this assay may be read, even with configuration 1.
    const Row rows[] = {
        {"", 1, -1, true, 800, false, false},
        {"ZRV$ASSAYTYPE/4PARAMSOLVANEPLUS/", 0, 2, false, 500, false, false},
        {"ZRV$ASSAYTYPE/SOLVANEPLUS20/", 0, 4, false, 500, false, true}, // no $CYT: not this version's
        {"ZRV$ASSAYTYPE/SOLVANEPLUS20/ZRV$INSTRUMENTTYPE/1/ZRV$HIGHCONCTRIGGER/1200/", 0, 1, false, 1200, false, true},
        {"ZRV$ASSAYTYPE/SOLVANEPLUS20/ZRV$CONVERTED/1/", 0, 4, false, 500, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keywords);
        QByteArray data = Target(11);
        // An FCS header takes 58 bytes, so TEXT begins at 58 with its delimiter. The new keywords
        // go right behind it, and each of them has to end in "/" so that the keyword which was
        // first before is still read as one.
        data.insert(58 + 1, row.keywords);
        // The insertion moves the end of TEXT, and the header has to say so, or the parser would
        // cut the segment short. The sum is the index of the last byte: with 600 bytes it is 57 +
        // 542 = 599. It holds because TEXT is the last segment of this data.
        const int textEnd = 57 + static_cast<int>(data.size() - 58);
        // The end of TEXT stands in bytes 18 to 25 of the header, eight characters wide and padded
        // with blanks on the left. Replacing exactly eight keeps the offsets behind it in place.
        data.replace(18, 8, QByteArray::number(textEnd).rightJustified(8, ' '));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(data);
        out.close();
        Engine e;
        CTestInstrumentDriver d(5, 40000, 12);
        ASSERT_EQ(e.Initialize(&d), 0);
        // Speed 2 and the call after it store 800 before the reading. Without that a trigger left
        // alone could not be told from the 500 that a missing keyword gives.
        e.SetCapillaryRunSpeed(2);
        e.GetHighConcentrationTrigger();
        CZarvoFCSFile f;
        ASSERT_EQ(f.Open(path, ZarvoRead), 0);
        ASSERT_EQ(f.ParseDataset(0), 0);
        EXPECT_EQ(e.BeginReadFCS(&f), row.read);
        if (row.configuration > 0) {
            EXPECT_EQ(e.GetInstrumentType(), row.configuration);
        }
        EXPECT_EQ(e.IsErrorCountValid(), row.countValid);
        EXPECT_EQ(e.GetStoredTrigger(), row.trigger);
        // The second argument chooses the stricter question, whether new data may be added to the
        // file. The next line asks only whether it can be read.
        EXPECT_EQ(bool(e.DetermineFCSAssayCompatibility(&f, true, false)), row.append);
        EXPECT_EQ(bool(e.DetermineFCSAssayCompatibility(&f, false, false)), row.read4);
        f.close();
        e.Shutdown();
    }
    reader.Shutdown();
    engine.Shutdown();
}

// The instrument's serial number decides for a file of the same configuration: "N/A" accepts any.
TEST(SolvanePlusFiles, SerialNumberRule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    QByteArray data = Target(11);
    // The data set is of configuration 4, like the engine's instrument, so the configuration
    // cannot be the cause of a refusal and the serial number alone decides.
    data.insert(59, "ZRV$ASSAYTYPE/SOLVANEPLUS20/ZRV$INSTRUMENTTYPE/4/$CYTSN/SN-1/");
    // The end of TEXT in the header is moved along with the inserted keywords: the last byte's
    // index is the size less one.
    data.replace(18, 8, QByteArray::number(57 + data.size() - 58).rightJustified(8, ' '));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    out.close();
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    for (const char* serial : {"N/A", "", "SN-1", "SN-2"})
    {
        SCOPED_TRACE(serial);
        driver.SetSerialNumber(serial);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        // An empty serial number is accepted like "N/A". Only a known number that differs from the
        // file's SN-1 is refused.
        EXPECT_EQ(bool(engine.DetermineFCSAssayCompatibility(&file, false, true)), std::string(serial) != "SN-2");
    }
    engine.Shutdown();
}

// Reading a data set of another configuration and coming back: ResetAssayParams rebuilds the layout and
// tells the host once; with nothing to undo it does nothing at all.
namespace
{
// The callback is a plain function pointer and cannot carry a variable of the test with it, so the
// count lives here. It keeps its value between tests and has to be set to 0 before use.
int g_displayCalls = 0;
int CountDisplay(intptr_t, short)
{
    ++g_displayCalls;
    return 0;
}
} // namespace

// The test first calls ResetAssayParams twice without cause and expects silence, then makes the
// engine take on the configuration of a data set and expects everything to come back together:
// type, repository, detector masks and regions.
TEST(SolvanePlusEngine, ResetAssayParamsReturnsToTheInstrument)
{
    CTestInstrumentDriver driver(5, 40000, 12);
    Probe engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    engine.RegisterUpdateDisplayForInstTypeCallback(&CountDisplay);
    // Set to 0 after the registration, so that only calls caused by ResetAssayParams are counted
    // from here on.
    g_displayCalls = 0;
    engine.ResetAssayParams();
    EXPECT_EQ(g_displayCalls, 0);
    engine.BecomeConfiguration(4); // the same: nothing to do
    engine.ResetAssayParams();
    EXPECT_EQ(g_displayCalls, 0);
    // A data set of configuration 1 was read.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    // Ten parameters, to agree with configuration 1, which the inserted keyword declares. The
    // engine's own layout has eleven.
    QByteArray data = Target(10);
    data.insert(59, "ZRV$ASSAYTYPE/SOLVANEPLUS20/ZRV$INSTRUMENTTYPE/1/");
    data.replace(18, 8, QByteArray::number(57 + data.size() - 58).rightJustified(8, ' '));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    out.close();
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    engine.BeginReadFCS(&file);
    // Reading the header keywords is enough to change the engine: the type becomes 1 and the PMT
    // mask falls from 15 to 3, although the instrument itself still has five channels.
    EXPECT_EQ(engine.GetInstrumentType(), 1);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 3);
    engine.ResetAssayParams();
    EXPECT_EQ(g_displayCalls, 1);
    EXPECT_EQ(engine.GetInstrumentType(), 4);
    EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParameters(), 11);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 15);
    EXPECT_EQ(engine.GetRegionGatingEngine()->GetGlobalRegionCount(), Engine::kRegionCount);
    engine.Shutdown();
}

// Files written before the ellipses existed get three inactive ones; a plot without its rectangle takes
// the previous plot's parameters.
TEST(SolvanePlusRegions, EllipticalRegionCompletion)
{
    // The default regions are removed and a single rectangle is put in their place, which gives
    // the state after reading a data set that knows only plot 1's rectangle. EndReadFCS then has
    // to fill in what is missing.
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    // The gates go first, since their definitions refer to the regions by number.
    g->ClearGates();
    g->ClearRegions();
    auto* rect = new CZarvoRectRegion;
    rect->SetName("Plot 1: Rectangular Region");
    rect->SetEngineAndParameters(g, "FSC-HLin", "GRN-HLog");
    ASSERT_EQ(g->AddRegion(rect), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // This data set brings no regions with it that would disturb the picture: the count below
    // allows for the rectangle and the three ellipses only.
    out.write(Target(11));
    out.close();
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(engine.EndReadFCS(&file), 0);
    // One rectangle and three ellipses. The completion adds the ellipses but does not restore the
    // other default regions.
    ASSERT_EQ(g->GetGlobalRegionCount(), 4);
    for (const char* name : {"Plot 1: Elliptical Region", "Plot 2: Elliptical Region", "Plot 3: Elliptical Region"})
    {
        SCOPED_TRACE(name);
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(g->FindRegion(name, region), 0);
        EXPECT_FALSE(region->IsActive());
        QString x, y;
        dynamic_cast<CZarvoTwoParameterRegion*>(region)->GetParamNames(x, y);
        // Plots 2 and 3 have no rectangle here, so the pair of plot 1 is carried on to both of
        // them, and all three ellipses expect the same names.
        EXPECT_EQ(x, "FSC-HLin");
        EXPECT_EQ(y, "GRN-HLog");
    }
    // Already there: left as read.
    EXPECT_EQ(engine.EndReadFCS(&file), 0);
    // The second call finds the three names and adds nothing, so the completion can be repeated
    // without doubling the regions.
    EXPECT_EQ(g->GetGlobalRegionCount(), 4);
    engine.Shutdown();
}

// ---- protocols --------------------------------------------------------------------------------------------

TEST(SolvanePlusProtocols, PreparedSetsAndWellFormedSteps)
{
    struct Set
    {
        bool tube;
        // A step count of -1 means that the protocol must exist but that its length and step texts
        // are not checked.
        std::vector<std::pair<const char*, int>> protocols; // name, steps
    };
    const Set sets[] = {
        {false,
         {{"Zarvo Sequencer", -1}, {"Adjust Settings Protocol", 13}, {"Sampling Protocol", 10},
          {"Quick Clean Protocol", -1}, {"Back Flush Protocol", -1}}},
        {true,
         {{"Pump Reset Protocol", 4}, {"Adjust Settings Protocol", 18}, {"Sampling Protocol", 11},
          {"Quick Clean Protocol", -1}, {"Back Flush Protocol", -1}}},
    };
    QTemporaryDir dir;
    QStringList files;
    for (const Set& set : sets)
    {
        SCOPED_TRACE(set.tube);
        CTestInstrumentDriver driver(5, 40000, 12);
        std::unique_ptr<Engine> engine = set.tube ? std::make_unique<CZarvo5ParamSolvanePlusAssayEngineTivan>()
                                                  : std::make_unique<Engine>();
        ASSERT_EQ(engine->Initialize(&driver), 0);
        CZarvoProtocol* protocol = nullptr;
        // The search's return value is not looked at; the pointer tells the result. That relies on
        // the search clearing the pointer when it finds nothing, or the sequencer found here would
        // still stand there when the pump reset is looked for on the plate engine.
        engine->FindProtocol("Zarvo Sequencer", protocol);
        EXPECT_EQ(protocol != nullptr, !set.tube);
        engine->FindProtocol("Pump Reset Protocol", protocol);
        EXPECT_EQ(protocol != nullptr, set.tube);
        for (const auto& [name, steps] : set.protocols)
        {
            engine->FindProtocol(name, protocol);
            ASSERT_NE(protocol, nullptr) << name;
            if (steps < 0)
                continue;
            ASSERT_EQ(protocol->GetStepCount(), steps) << name;
            // Steps are numbered from 1, so the last one is the step count itself.
            for (int n = 1; n <= steps; ++n)
            {
                // The file's number is the length of the list so far. The list runs on over both
                // engines, so no step text overwrites another. The file is closed at the end of
                // each round, before the parser opens it.
                const QString path = dir.filePath(QStringLiteral("%1.xml").arg(files.size()));
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(protocol->GetStep(n)->strXML.toUtf8());
                files << path;
            }
        }
        if (!set.tube)
        {
            engine->FindProtocol("Adjust Settings Protocol", protocol);
            // Steps 6 and 8 are compared letter for letter. Being well formed would not show that
            // acquisition and raw data collection start in the right steps.
            EXPECT_EQ(protocol->GetStep(6)->strXML, "<Step><AssayLog str='' /><DataAcq state='Start' /></Step>");
            EXPECT_EQ(protocol->GetStep(8)->strXML, "<Step><AssayLog str='' /><RawDataColl state='Start' /></Step>");
            EXPECT_TRUE(protocol->GetStep(6)->bAllowForcedNextStep);
            engine->FindProtocol("Quick Clean Protocol", protocol);
            EXPECT_TRUE(protocol->GetStep(1)->strDescription.isEmpty());
        }
        else
        {
            // The steady-flow time of the prepared adjust protocol changes at once.
            engine->FindProtocol("Adjust Settings Protocol", protocol);
            EXPECT_EQ(protocol->GetStep(5)->lnTimeAllocated, 10000);
            // Only the engine is called here. The new time must reach the step of the protocol
            // that already exists, without a restart or a new preparation.
            engine->SetESFStepTime(15000);
            EXPECT_EQ(protocol->GetStep(5)->lnTimeAllocated, 15000);
        }
        engine->Shutdown();
    }
    QProcess lint;
    // With --noout the parser prints errors only. It needs xmllint on the machine: a program that
    // cannot be started makes the wait fail and so ends the test.
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(SolvanePlusProtocols, PlateStepTimesFollowTheSpeed)
{
    ScopedManualClock clock;
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoProtocol* adjust = nullptr;
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(engine.FindProtocol("Adjust Settings Protocol", adjust), 0);
    ASSERT_EQ(engine.FindProtocol("Sampling Protocol", sampling), 0);
    struct Row
    {
        int speed;
        long steadyFlow; // adjust step 3
        long sampling;   // sampling step 4
    };
    // The two times do not follow one rule: speed 3 has the short steady flow of the fast speeds
    // but the long sampling time of speed 2, and speed 10 samples for 5000 where speed 5 takes
    // 6000.
    const Row rows[] = {{1, 12000, 12000}, {2, 10000, 10000}, {3, 6000, 10000}, {10, 6000, 5000}, {5, 6000, 6000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.speed);
        engine.SetCapillaryRunSpeed(row.speed);
        // The adjust protocol's step follows the speed at once. The sampling step is read only
        // after a start, which sets its time.
        EXPECT_EQ(adjust->GetStep(3)->lnTimeAllocated, row.steadyFlow);
        sampling->OnStart();
        EXPECT_EQ(sampling->GetStep(4)->lnTimeAllocated, row.sampling);
        sampling->OnAbort();
    }
    // The plate protocol takes over the acquisition time given to it, unlike the single-tube one,
    // which goes by the speed alone.
    sampling->ChangeMaxTimeToAcquire(123000);
    EXPECT_EQ(sampling->GetStep(5)->lnTimeAllocated, 123000);
    engine.Shutdown();
}

// The single-tube protocols run on the test clock: the pump reset runs as a child on the adjust protocol's
// first run only and on the sampling protocol's first and every twentieth run.
TEST(SolvanePlusProtocols, SingleTubeRunsResetThePumpOnTheirRuns)
{
    ScopedManualClock testClock;
    CZarvoManualClock& clock = testClock.clock;
    CTestInstrumentDriver driver(4, 40000, 12);
    CZarvo5ParamSolvanePlusAssayEngineTivan engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoProtocol* adjust = nullptr;
    CZarvoProtocol* sampling = nullptr;
    CZarvoProtocol* reset = nullptr;
    ASSERT_EQ(engine.FindProtocol("Adjust Settings Protocol", adjust), 0);
    ASSERT_EQ(engine.FindProtocol("Sampling Protocol", sampling), 0);
    ASSERT_EQ(engine.FindProtocol("Pump Reset Protocol", reset), 0);
    int resets = 0;
    // The signal comes from the reset protocol itself, so it counts actual starts of the child and
    // not the intention of the parent.
    QObject::connect(reset, &CZarvoProtocol::StartProtocol, [&](const QString&, CZarvoProtocol*) { ++resets; });
    QStringList& calls = driver.Run().calls;
    // One run to its end; the prompt of a step without a time limit is answered at once. Whether the child
    // ran, and whether it drove the syringe home on the way.
    auto run = [&](CZarvoProtocol* protocol, std::vector<long>* stepTimes = nullptr) -> std::pair<bool, bool>
    {
        // The counter runs on over all runs, so the difference is taken. The driver's call list is
        // cleared instead, and what it holds at the end belongs to this run alone.
        const int before = resets;
        calls.clear();
        // The lambda returns a value, so the ASSERT macros, which return without one, cannot be
        // used in it.
        EXPECT_EQ(engine.GetProtocolEngine()->StartProtocol(protocol, 0), 0);
        // The times are noted right after the start and before the first tick, so they are those
        // that the start has set.
        if (stepTimes)
            for (int n = 1; n <= protocol->GetStepCount(); ++n)
                stepTimes->push_back(protocol->GetStep(n)->lnTimeAllocated);
        // The limit of 400 rounds turns a protocol that never ends into a failed check below
        // instead of a test that hangs.
        for (int i = 0; i < 400 && protocol->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
        {
            // Step 1 is moved on by hand only while the child is not running, so the answer to the
            // prompt cannot cut a pump reset short.
            if (reset->GetStatus() != CZarvoProtocol::ProtocolRunning && protocol->GetStepNumber() == 1)
                protocol->NextStep();
            // The jump is longer than the longest step time expected here, 600000 at speed 1, so a
            // running time limit is over at the next tick.
            clock.Advance(700000);
            engine.GetProtocolEngine()->ServiceTick();
        }
        EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::ProtocolIdle);
        EXPECT_EQ(reset->GetStatus(), CZarvoProtocol::ProtocolIdle);
        // Exactly one start counts as "the child ran", so a double start fails too. The second
        // value checks the effect at the driver, which a start alone would not prove.
        return {resets - before == 1, calls.contains("StartReset")};
    };
    for (int number = 1; number <= 3; ++number)
    {
        SCOPED_TRACE(number);
        const auto [child, home] = run(adjust);
        EXPECT_EQ(child, number == 1);
        EXPECT_EQ(home, number == 1);
    }
    // Acquisition by speed (step 6), the steady flow from the engine (step 4) at every start.
    engine.SetESFStepTime(15000);
    // Run 41 goes one beyond the second multiple of twenty, so a counter that sticks after 40
    // would show as well.
    for (int number = 1; number <= 41; ++number)
    {
        SCOPED_TRACE(number);
        // The speed changes on run 20, which has the pump reset in it, and again on run 21. The
        // acquisition time must be right both with and without the child.
        const int speed = number == 20 ? 1 : number == 21 ? 2 : 5;
        engine.SetCapillaryRunSpeed(speed);
        std::vector<long> times;
        const auto [child, home] = run(sampling, &times);
        const bool expected = number == 1 || number == 20 || number == 40;
        EXPECT_EQ(child, expected);
        EXPECT_EQ(home, expected);
        ASSERT_EQ(times.size(), 11u);
        // The list counts from 0 and the steps from 1, so this is step 4, and index 5 in the next
        // line is step 6.
        EXPECT_EQ(times[3], 15000);
        EXPECT_EQ(times[5], speed == 1 ? 600000 : speed == 2 ? 420000 : 210000);
    }
    sampling->ChangeMaxTimeToAcquire(1234);
    // The last run was at speed 5, so 210000 is still there: the 1234 was not taken.
    EXPECT_EQ(sampling->GetStep(6)->lnTimeAllocated, 210000);
    engine.Shutdown();
}

// ---- result CSV ---------------------------------------------------------------------------------------------

namespace
{
// Splits at the line feed and demands a carriage return in front of each, so a single line feed
// inside a field is found. The file ends with a line break, which leaves an empty last piece; it
// is removed so that the size is the number of lines.
QList<QByteArray> CsvLines(const QString& path)
{
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray all = in.readAll();
    EXPECT_TRUE(all.endsWith("\r\n"));
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines)
    {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// The first call for a path creates the file, later ones open it for update and add to it. A
// failed ASSERT leaves only this function, and the test goes on to its own checks of the lines.
void WriteRow(Engine& engine, const QString& path)
{
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(path, QFile::exists(path) ? ZarvoUpdate : ZarvoCreate), 0);
    ASSERT_EQ(engine.WriteCSV(&file), 0);
}
} // namespace

TEST(SolvanePlusCsv, HeadingsByInstrumentTypeAndNewBlocks)
{
    struct Row
    {
        int channels;
        int cells;
        const char* absent;
    };
    // The number is that of the commas in a line. Fewer detectors leave out whole columns: 250
    // with five channels, 249 with four, 244 with three.
    const Row rows[] = {{5, 250, "SSC Gain"}, {4, 249, "\nSSC,"}, {3, 244, "GRN - %YLW"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.channels);
        QTemporaryDir dir;
        const QString path = dir.filePath("r.csv");
        CTestInstrumentDriver driver(row.channels, 40000, 12);
        Probe engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        // The comma must become ";" and the carriage return and line feed one blank each, hence
        // the two blanks in "A;1  x". Otherwise the ID would shift the fields or break the row in
        // two.
        engine.SetSampleID("A,1\r\nx");
        WriteRow(engine, path);
        WriteRow(engine, path);
        QList<QByteArray> lines = CsvLines(path);
        // Four header lines, an empty one, titles and labels make seven; the two rows follow
        // without a second heading.
        ASSERT_EQ(lines.size(), 9);
        EXPECT_TRUE(lines[0].startsWith("Current Date - "));
        EXPECT_EQ(lines[2], "Software Name - SolvanePlus");
        EXPECT_TRUE(lines[4].isEmpty());
        // Titles, labels and rows must have the same number of commas, or the values would stand
        // under the wrong headings.
        EXPECT_EQ(lines[5].count(','), row.cells);
        EXPECT_EQ(lines[6].count(','), row.cells);
        EXPECT_EQ(lines[7].count(','), row.cells);
        EXPECT_EQ(lines[8].count(','), row.cells);
        // The micro sign is the single byte B5, as in Latin-1. In UTF-8 it would take two bytes,
        // and the text would not be found like this.
        EXPECT_TRUE(lines[6].contains("Cells/\xB5L"));
        EXPECT_FALSE(lines[6].contains(row.absent));
        EXPECT_TRUE(lines[7].startsWith(" 0, A;1  x, 0,"));
        // A row after the instrument type changed starts a block of its own.
        engine.BecomeConfiguration(row.channels == 5 ? 1 : 4);
        WriteRow(engine, path);
        lines = CsvLines(path);
        // The new block adds four lines to the nine: an empty one, titles, labels and the row. The
        // header lines are not written again.
        ASSERT_EQ(lines.size(), 13);
        EXPECT_TRUE(lines[9].isEmpty());
        EXPECT_EQ(lines[10].count(','), row.channels == 5 ? 244 : 250);
        EXPECT_EQ(lines[12].count(','), lines[11].count(','));
        engine.Shutdown();
    }
}

// In automation mode the header names the automation server and carries the plate barcode, its commas ";"
// like the other outside texts (the serial number's too), so that the header's fields stay where they are.
TEST(SolvanePlusCsv, AutomationHeaderWithTheBarcode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // All outside texts are set before the first row, because the header is written together with
    // it when the file is new.
    driver.SetSerialNumber("SN,7");
    engine.SetAutomationMode(true);
    engine.SetPlateBarcode("PL,00,12\r\nB");
    WriteRow(engine, path);
    const QList<QByteArray> lines = CsvLines(path);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], "Instrument Serial Number - SN;7");
    EXPECT_EQ(lines[2], "Software Name - SolvanePlus for ZarvoLink Automation Server");
    EXPECT_EQ(lines[4], "Plate Barcode - PL;00;12  B");
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_EQ(lines[6].count(','), 250);
    engine.Shutdown();
}

TEST(SolvanePlusCsv, PositionsAndTexts)
{
    namespace C = ZarvoSolvanePlusCsv;
    struct Row
    {
        double value;
        const char* cell;
    };
    // Halves go down, not away from zero: 512.5 becomes 512 and -2.5 becomes -3. Values beyond 32
    // bits stop at the limits of the type, and a value that is not a number is written as "---".
    // The leading blank and the closing comma belong to the cell.
    const Row rows[] = {{512.5, " 512,"}, {512.6, " 513,"}, {-2.5, " -3,"},          {1000.0, " 1000,"},
                        {1e12, " 2147483647,"}, {-1e12, " -2147483648,"}, {std::nan(""), " ---,"}};
    for (const Row& row : rows)
        EXPECT_EQ(C::PositionCell(row.value), row.cell) << row.value;
    EXPECT_EQ(C::OutsideText("a,b\rc\nd"), "a;b c d");
    // The places are fixed here because other tests and readers of the file address columns by
    // number. The two "Type" labels open the blocks of plots 2 and 3, which are 102 columns apart.
    EXPECT_EQ(C::Titles()[239], "Compensation");
    EXPECT_EQ(C::Labels()[20], "Type");
    EXPECT_EQ(C::Labels()[122], "Type");
    EXPECT_EQ(C::Labels()[251], "User Full Name");
    EXPECT_EQ(C::Labels().size(), C::kColumns);
}

// A dot plot with quadrants on plot 2, gated on plot 1's rectangle: counts, percentages and positions.
TEST(SolvanePlusCsv, QuadrantBlocksAndGatedOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    // The same four events as in the quadrant gate test, one per quadrant with yellow first, so
    // each quadrant must show 1 of 4.
    const float points[4][2] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {1.0f, 3.0f}, {3.0f, 3.0f}};
    for (const auto& p : points)
    {
        float* row = nullptr;
        ASSERT_EQ(r->CreateEventA(row), 0);
        std::fill(row, row + r->GetNumParameters(), 0.0f);
        row[3] = p[0];
        row[2] = p[1];
    }
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    g->FindRegion("Plot 2: Quadrant Marker X Axis", region);
    dynamic_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    g->FindRegion("Plot 2: Quadrant Marker Y Axis", region);
    dynamic_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    g->FindRegion("Plot 1: Rectangular Region", region);
    // The events have 0 in both scatter heights and so lie on the corner of this rectangle. The
    // full gated count below shows that the edge belongs to it.
    dynamic_cast<CZarvoRectRegion*>(region)->SetRect(0.0f, 0.0f, 10.0f, 10.0f);
    // The module program shows dot plots: the histogram markers are switched off.
    for (const char* marker : {"Plot 1: Histogram", "Plot 2: Histogram Marker 1", "Plot 3: Histogram Marker 1"})
    {
        g->FindRegion(marker, region);
        region->SetState(false);
    }
    quint16 mask = 0;
    // R0 is plot 1's rectangle, and naming it in the gating condition is what makes the "gated on"
    // cell read "Plot 1". Plot 3 gets R0 only in a statistics gate and not in its gating
    // condition, so it still says "All Events".
    g->SetGateDefinition("Plot 2: Gating Condition", "R0", mask);
    g->SetGateDefinition("Plot3: Gated Stat Computation 1", "R0", mask);
    const char* quadrants[] = {"(NOT R6) AND (NOT R7)", "R6 AND (NOT R7)", "(NOT R6) AND R7", "R6 AND R7"};
    // The four statistics gates take the quadrants in the same order as the events, which lets one
    // loop check all the blocks. They are FALSE by default and would count nothing without this.
    for (int k = 0; k < 4; ++k)
        g->SetGateDefinition(QStringLiteral("Plot2: Gated Stat Computation %1").arg(k + 1), quadrants[k], mask);
    g->EvaluateAllEvents();
    g->EvaluateAllActiveGates();
    // Each gate is evaluated after its definition has been set and before the row is written, so
    // the cells show the counts of the new definitions.
    for (int i = 0; i < g->GetGateCount(); ++i)
    {
        CZarvoGate* gate = nullptr;
        g->GetGateAt(i, gate);
        g->EvaluateGate(gate);
    }
    WriteRow(engine, path);
    const QList<QByteArray> lines = CsvLines(path);
    // One row only: seven lines of header and headings, then the values in the last line.
    ASSERT_EQ(lines.size(), 8);
    const QList<QByteArray> labels = lines[6].split(',');
    const QList<QByteArray> cells = lines[7].split(',');
    ASSERT_EQ(cells.size(), labels.size());
    // Plot 2 starts at column 20: type, axis, gated on, total population, four quadrants.
    EXPECT_EQ(cells[20], " DotPlot");
    EXPECT_EQ(cells[21], " Yellow Fluorescence (YLW-HLog) vs Green Fluorescence (GRN-HLog)");
    EXPECT_EQ(cells[22], " Plot 1");
    EXPECT_EQ(cells[23], " 4");
    EXPECT_EQ(cells[24], " 100.00");
    for (int k = 0; k < 4; ++k)
    {
        // A quadrant's block is ten columns wide. The first starts at 32 and the last at 62, which
        // puts the crossing point at 72.
        EXPECT_EQ(cells[32 + 10 * k], " 1") << k;
        EXPECT_EQ(cells[34 + 10 * k], " 25.00") << k;
        EXPECT_EQ(cells[35 + 10 * k], " 25.00") << k; // of the gated cells
    }
    // The crossing point on two logarithmic axes: 10^2 each; angles 0.
    EXPECT_EQ(cells[72], " 100");
    EXPECT_EQ(cells[73], " 100");
    // Plot 3 not gated: its quadrant marker is active too, its gated-cells field "---".
    EXPECT_EQ(cells[124], " All Events");
    // Plot 1's rectangle on linear axes.
    EXPECT_EQ(cells[9], " 0");
    // On a linear axis the position is written as it is. On the logarithmic axes of plot 2 the
    // intercept 2.0 is an exponent and comes out as 100.
    EXPECT_EQ(cells[10], " 10");
    engine.Shutdown();
}

// ---- conversion of version-1.0 files -------------------------------------------------------------------

namespace
{
// Has the script write an old file of the configuration given. False covers a script that did not
// start, did not end within a minute or reported an error, so callers can stop before they test a
// file that is not there.
bool OldFile(const QString& path, int configuration, const QStringList& options = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(ZARVO_PLUS10_FILES_SCRIPT), path, QString::number(configuration)} + options);
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// Data set i's first event and its parameters' short names, as the converted file holds them.
struct Converted
{
    QStringList names;
    std::vector<float> first;
    QString rectX, rectY;
};

// Reads through the separate reader and not through the engine's own file class, so an error made
// the same way in writing and reading cannot hide. Only one event is asked for, which keeps the
// output small.
Converted ReadConverted(const QString& path, int dataset)
{
    Converted out;
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZARVO_FCS_READER), QStringLiteral("--json"), QStringLiteral("--values"),
                  QStringLiteral("--max-events"), QStringLiteral("1"), path});
    EXPECT_TRUE(reader.waitForFinished(60000));
    const QJsonObject set =
        QJsonDocument::fromJson(reader.readAllStandardOutput()).object()["datasets"].toArray()[dataset].toObject();
    const QJsonObject keywords = set["keywords"].toObject();
    // FCS numbers its parameters from 1, so $P1N is the name at place 0 of the list.
    for (int p = 1; p <= set["par"].toInt(); ++p)
        out.names << keywords[QStringLiteral("$P%1N").arg(p)].toString();
    for (const QJsonValue v : set["values"].toArray()[0].toArray())
        out.first.push_back(static_cast<float>(v.toDouble()));
    return out;
}

// The independent reader in strict mode: the whole chain and each data set's TEXT as it reads them.
QJsonObject StrictRead(const QString& path)
{
    // Without --values the events stay out of the answer; the callers need the verdict, the
    // warnings and the keywords only.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZARVO_FCS_READER), QStringLiteral("--json"), path});
    EXPECT_TRUE(reader.waitForFinished(60000));
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}
} // namespace

TEST(SolvanePlusConversion, EveryConfigurationIntoTheCurrentLayout)
{
    struct Row
    {
        int configuration;
        QStringList options;
        int read;           // configuration the conversion takes
        const char* names;  // current layout
        std::vector<float> first; // first event of data set 0
    };
    // The values of an event all differ, so the expected row shows where each measurement went. In
    // configuration 3 the 20 must arrive at YLW-HLin, place 6, and the 60 at TIME, place 8. The
    // options choose the assay word of the old file.
    const Row rows[] = {
        {3, {}, 3, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME FSC-W",
         {10, 40, 80, 90, 70, 100, 20, 30, 60, 50}},
        {1, {"--marker", "4PARAM"}, 1, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME FSC-W YLW-W RED-W",
         {10, 80, 90, 70, 20, 30, 60, 50, 40, 100}},
        {2, {"--marker", "4PARAMPM3"}, 2, "FSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin TIME FSC-W",
         {10, 100, 80, 90, 70, 40, 20, 30, 60, 50}},
        {4, {"--marker", "5PARAM"}, 4,
         "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin TIME",
         {10, 50, 100, 80, 90, 70, 110, 40, 20, 30, 60}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        QTemporaryDir dir;
        const QString source = dir.filePath("old.fcs");
        const QString destination = dir.filePath("new.fcs");
        // A "$SYS" with the delimiter in it must not end the keyword early in the converted file.
        ASSERT_TRUE(OldFile(source, row.configuration, row.options + QStringList{"--sys", "GNU/Linux"}));
        // The file's bytes are kept before the conversion for the comparison at the end. The
        // lambda closes the file again before the engine opens it.
        const QByteArray before = [&] {
            QFile f(source);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        CTestInstrumentDriver driver(5, 40000, 12);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CZarvoEventRepository* active = engine.GetActiveEventRepository();
        ASSERT_TRUE(engine.ConvertSolvanePlus10FCS(source, destination));
        // The conversion must work apart from the engine's live data: the same repository object
        // is still active, and the type is still the instrument's, even when the old file was of
        // another configuration.
        EXPECT_EQ(engine.GetActiveEventRepository(), active);
        EXPECT_EQ(engine.GetInstrumentType(), 4);
        QFile in(destination);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // The destination is a path from the root: it stands behind the blank, its "/" doubled.
        ASSERT_TRUE(destination.startsWith('/'));
        // The delimiter is "/", and FCS writes a delimiter inside a value twice. The raw bytes
        // therefore hold the doubled path, while the reader below gives it back with single ones.
        QByteArray doubled = QFile::encodeName(destination);
        doubled.replace("/", "//");
        EXPECT_TRUE(bytes.contains("/ZRV$CONVERTED/1/"));
        EXPECT_TRUE(bytes.contains("/ZRV$ASSAYTYPE/SOLVANEPLUS20/"));
        EXPECT_TRUE(bytes.contains("/$FIL/ " + doubled + "/"));
        EXPECT_TRUE(bytes.contains("/ZRV$DataSetName/ " + doubled + "/"));
        const QJsonObject strict = StrictRead(destination);
        EXPECT_TRUE(strict["valid"].toBool());
        EXPECT_TRUE(strict["errors"].toArray().isEmpty());
        const QJsonArray sets = strict["datasets"].toArray();
        ASSERT_EQ(sets.size(), 2);
        for (const QJsonValue set : sets)
        {
            const QJsonObject o = set.toObject();
            const QJsonObject keywords = o["keywords"].toObject();
            EXPECT_TRUE(o["problems"].toArray().isEmpty());
            EXPECT_TRUE(o["data_length_ok"].toBool());
            // Even a warning fails the test, and its text goes into the report.
            for (const QJsonValue warning : o["warnings"].toArray())
                ADD_FAILURE() << warning.toString().toStdString();
            EXPECT_EQ(keywords["$SYS"].toString(), "GNU/Linux");
            // An absolute path begins with the delimiter: it is written behind a blank, read back without it.
            EXPECT_EQ(keywords["$FIL"].toString(), destination);
            EXPECT_EQ(keywords["ZRV$DATASETNAME"].toString(), destination);
            // The old file has no dilution or original volume: the neutral factor, and a volume that is
            // not 0, so that the concentrations can be told.
            EXPECT_EQ(keywords["ZRV$DILUTIONFACTOR"].toString(), "1.000000");
            EXPECT_GT(keywords["ZRV$ORIGINALVOLUME"].toString().toDouble(), 0.0);
        }
        if (row.configuration == 3) {
            EXPECT_TRUE(bytes.contains("Side Scatter(SSC-HLin)"));
        }
        for (int d = 0; d < 2; ++d)
        {
            const Converted c = ReadConverted(destination, d);
            EXPECT_EQ(c.names.join(' ').toStdString(), row.names);
            ASSERT_EQ(c.first.size(), row.first.size());
            // The second data set holds the same pattern raised by 1000, so a converter that read
            // the first one twice would be caught.
            for (size_t p = 0; p < row.first.size(); ++p)
                EXPECT_FLOAT_EQ(c.first[p], row.first[p] + d * 1000) << d << " " << p;
        }
        // The old file is only read.
        QFile again(source);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), before);
        // Converted files are refused for appending, taken for reading.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(destination, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        // The engine is of configuration 4, so for that row neither the assay nor the
        // configuration stands in the way, and the refusal has to come from the conversion mark.
        EXPECT_FALSE(engine.DetermineFCSAssayCompatibility(&file, true, false));
        engine.Shutdown();
    }
}

// Version-1.0 voltages reach the detectors only within 250..999; any other value leaves the voltage.
#ifdef ZARVO_PLUS4_SESSION
// A session the legacy four-parameter engine wrote: its data sets read as configuration 2 (PM3 declared),
// and converted into the current layout with every event.
TEST(SolvanePlusConversion, ALegacyFourParameterSessionReadsAsConfigurationTwo)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("plus4.fcs");
    const QString destination = dir.filePath("new.fcs");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARVO_PLUS4_SESSION), source));
    // QFile::copy carries the permissions over, so a read-only original would give a read-only
    // copy.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    {
        // The block closes the file before the conversion opens the same path.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(source, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        EXPECT_EQ(engine.BeginReadFCS(&file), 0);
        EXPECT_EQ(engine.GetInstrumentType(), 2);
    }
    ASSERT_TRUE(engine.ConvertSolvanePlus10FCS(source, destination));
    const QJsonObject strict = StrictRead(destination);
    EXPECT_TRUE(strict["valid"].toBool());
    const QJsonArray sets = strict["datasets"].toArray();
    ASSERT_EQ(sets.size(), 2);
    // The totals differ by one event, so data sets in the wrong order or a lost last event are
    // both noticed.
    const int totals[2] = {1000, 1001};
    for (int d = 0; d < 2; ++d)
    {
        const QJsonObject keywords = sets[d].toObject()["keywords"].toObject();
        EXPECT_EQ(keywords["$TOT"].toString().trimmed().toInt(), totals[d]) << d;
        EXPECT_EQ(keywords["ZRV$ASSAYTYPE"].toString(), "SOLVANEPLUS20");
        EXPECT_EQ(ReadConverted(destination, d).names.join(' ').toStdString(),
                  "FSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin TIME FSC-W")
            << d;
    }
    engine.Shutdown();
}
#endif

TEST(SolvanePlusConversion, OldVoltagesOnlyWithinTheirRange)
{
    struct Row
    {
        const char* written; // $P4V (PMT 0) and $P8V (PMT 2)
        int pmt0, pmt2;
    };
    // Both ends of the range belong to it. Values outside, a negative one and a text that is no
    // number leave the 500, and each detector is judged by itself: in "640,-700" the first is
    // taken and the second is not. A blank in front of the number does no harm.
    const Row rows[] = {{"250,999", 250, 999}, {"249,1000", 500, 500}, {"640,-700", 640, 500},
                        {"abc,65536", 500, 500}, {"998, 251", 998, 251}};
    QTemporaryDir dir;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.written);
        const QString source = dir.filePath("old.fcs");
        ASSERT_TRUE(OldFile(source, 4, {"--marker", "5PARAM", "--voltages", row.written}));
        CTestInstrumentDriver driver(5, 40000, 12);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CZarvoRunDriver& run = driver.Run();
        // The 500 is a mark set before the reading. It is inside the range but in none of the
        // rows, so finding it again means that the voltage was left alone.
        run.SetPMHighVoltage(0, 500);
        run.SetPMHighVoltage(2, 500);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(source, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        Engine::ReadSolvanePlus10InstrumentSettings(&driver, &file);
        int voltage = 0;
        run.GetPMHighVoltage(0, voltage);
        EXPECT_EQ(voltage, row.pmt0);
        run.GetPMHighVoltage(2, voltage);
        EXPECT_EQ(voltage, row.pmt2);
        engine.Shutdown();
    }
}

// In configuration 3 the rectangle on the old yellow and red linear heights is bound to them again.
TEST(SolvanePlusConversion, RegionsFollowTheirMeasurements)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("old.fcs");
    const QString destination = dir.filePath("new.fcs");
    // The old file is written without an assay word option, which the script accepts for
    // configuration 3.
    ASSERT_TRUE(OldFile(source, 3));
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_TRUE(engine.ConvertSolvanePlus10FCS(source, destination));
    QFile in(destination);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // YLW-HLin and RED-HLin are parameters 7 and 8 of the new layout.
    EXPECT_TRUE(bytes.contains("/$R1I/P7,P8/")) << bytes.mid(bytes.indexOf("$R1I"), 20).toStdString();
    engine.Shutdown();
}

TEST(SolvanePlusConversion, FailuresLeaveNothingAndTheEngineAsItWas)
{
    struct Row
    {
        const char* what;
        int configuration;
        QStringList options;
    };
    // The first row fails late, when one data set has already been converted, so there is
    // something to clear away. The second fails because the file does not say which assay it
    // belongs to.
    const Row rows[] = {
        {"second data set broken", 3, {"--bad-dataset", "2"}},
        {"no assay word", 3, {"--marker", ""}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("old.fcs");
        const QString destination = dir.filePath("new.fcs");
        // A "$SYS" with the delimiter in it must not end the keyword early in the converted file.
        ASSERT_TRUE(OldFile(source, row.configuration, row.options + QStringList{"--sys", "GNU/Linux"}));
        CTestInstrumentDriver driver(5, 40000, 12);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        // The log must come out unchanged, with this entry in it, although the conversion failed.
        engine.AddLogEntry(ZarvoLogStatus, "kept");
        QString logBefore;
        engine.GetAllLogEntries(15, logBefore);
        CZarvoEventRepository* active = engine.GetActiveEventRepository();
        QTemporaryDir temporary;
        const QByteArray tmpBefore = qgetenv("TMPDIR");
        // Temporary files are sent to an empty directory of the test's own, where a leftover can
        // be seen. Until the old value is put back below only EXPECT checks may stand, because an
        // ASSERT would leave the variable set for the following tests.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        EXPECT_FALSE(engine.ConvertSolvanePlus10FCS(source, destination));
        EXPECT_FALSE(QFile::exists(destination));
        // The whole directory is compared and not just the destination's name, so a half-written
        // file under another name is found too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.fcs"});
        EXPECT_EQ(engine.GetActiveEventRepository(), active);
        EXPECT_EQ(engine.GetInstrumentType(), 4);
        QString logAfter;
        engine.GetAllLogEntries(15, logAfter);
        EXPECT_EQ(logAfter, logBefore);
        EXPECT_EQ(QDir(temporary.path()).entryList(QDir::Files), QStringList());
        qputenv("TMPDIR", tmpBefore);
        engine.Shutdown();
    }
    // Not FCS 3.0 at all.
    Engine engine;
    CTestInstrumentDriver driver(5, 40000, 12);
    ASSERT_EQ(engine.Initialize(&driver), 0);
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.fcs"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("FCS2.0    junk");
    // The version mark is that of an older standard and the rest is no header. The file is closed
    // before the conversion, so that the bytes are on the disk.
    junk.close();
    EXPECT_FALSE(engine.ConvertSolvanePlus10FCS(junk.fileName(), dir.filePath("out.fcs")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.fcs")));
    engine.Shutdown();
}

// The window's two parameter functions through the build's exports: a channel's pair from the 2011
// repository, and both names whole or nothing.
TEST(SolvanePlusExports, ParamsForChannelAndParameterNames)
{
    // Library state and handles are shared by the whole process, so the test starts from a clean
    // state and clears the handles again at the end, while the driver on the stack still exists.
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver owned(5, 40000, 12);
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&owned),
                                                                   CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine =
        ZarvoExports::AdoptEngine(std::make_unique<CZarvo5ParamSolvanePlusAssayEngine>(), driver, &status);
    ASSERT_EQ(status, 0);
    int found = 0;
    for (int channel = 0; channel <= 4; ++channel)
    {
        int32_t linear = -1, logarithmic = -1;
        // A channel without parameters is passed over here; the count after the loop makes sure
        // that not all of them were.
        if (ZarvoAssayEngine_GetParamsForChannel(engine, channel, &linear, &logarithmic) != 0)
            continue;
        ++found;
        char longName[128] = {}, shortName[128] = {};
        ASSERT_EQ(ZarvoAssayEngine_GetParameterName(engine, linear, longName, 128, shortName, 128), 0);
        EXPECT_TRUE(QByteArray(shortName).endsWith("Lin")) << channel << " " << shortName;
        EXPECT_TRUE(QByteArray(longName).endsWith(QByteArray(" (") + shortName + ")")) << longName;
        ASSERT_EQ(ZarvoAssayEngine_GetParameterName(engine, logarithmic, longName, 128, shortName, 128), 0);
        EXPECT_TRUE(QByteArray(shortName).endsWith("Log")) << channel << " " << shortName;
    }
    EXPECT_GE(found, 3);
    // A channel without parameters: 3 and the outputs untouched.
    int32_t linear = 77, logarithmic = 78;
    EXPECT_EQ(ZarvoAssayEngine_GetParamsForChannel(engine, 7, &linear, &logarithmic), 3);
    EXPECT_EQ(linear, 77);
    EXPECT_EQ(logarithmic, 78);
    // Too small a buffer: -1, both buffers as they were.
    char small[8] = "keep", other[64] = "keep";
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 0, other, 64, small, 8), -1);
    EXPECT_STREQ(small, "keep");
    EXPECT_STREQ(other, "keep");
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 99, other, 64, other, 64), -1);
    // The engine is shut down while the handle of its driver is still registered, and only then
    // are the handles cleared.
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}
