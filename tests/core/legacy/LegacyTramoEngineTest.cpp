// The legacy annexin and DNA-fragmentation engines: regions and gates from the shared tables with their
// parameters, the protocol sets of both instruments (the plate's quick clean and backflush without their
// prompt), the apoptosis cursor's crossing and rounding, and the DNA-fragmentation row's one writer.
#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "generations/blue/ZarvoMarloResultRow.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::FirstStep;

namespace
{
// The driver is a fixture member, so it outlives the engines that the tests create as locals and
// initialize with its address. The temporary directory is a member as well and is removed after
// TearDown has run.
class LegacyTramoEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;

    void SetUp() override
    {
        // The root is set before the reset, so that whatever the library context looks up
        // afterwards finds this test's own directory.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
    }
    void TearDown() override
    {
        // The raw data file is let go here because the directory holding it is deleted when the
        // fixture is destroyed, and on Windows an open file would block that.
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        // Later tests in the same process must not inherit the path of a directory that is gone by
        // then.
        qunsetenv("ZARVO_ROOT");
    }
};
} // namespace

// Both engines are constructed in each pass, but only the one that the case selects is
// initialized, inspected and shut down.
TEST_F(LegacyTramoEngineTest, TheRegionsTakeTheirParametersInTableOrderTheGatesAreAllOnAndFscTriggers)
{
    struct Case
    {
        bool marlo;
        // The order of the two parameters counts: "Annexin V - PE" and "7 - AAD" use the same pair
        // with the axes exchanged. A histogram marker has one parameter, so its second entry is
        // empty.
        std::vector<std::vector<std::string>> regions; // name, first, second parameter
        int gates;
        const char* names;
    } cases[] = {
        {false,
         {{"Non Excess Debris", "FSCLogMax", "PM1LogMax"},
          {"Annexin V - PE", "PM1LogMax", "PM2LogMax"},
          {"7 - AAD", "PM2LogMax", "PM1LogMax"}},
         CZarvoTramoAssayEngine::kGateCount, "Tramo TRM"},
        {true,
         {{"PM1 histogram M1", "PM1Max", ""},
          {"PM1 histogram M2", "PM1Max", ""},
          {"PM1 histogram M3", "PM1Max", ""},
          // "FSC vs. PM1" would be refused by the name rule (no "."): the blue build's name serves.
          {"FSC vs PM1", "PM1Max", "FSCMax"},
          {"Events of Interest", "FSCMax", "PM1LogMax"}},
         CZarvoMarloAssayEngine::kGateCount, "MARLO MRL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.marlo);
        CZarvoTramoAssayEngine tramo;
        CZarvoMarloAssayEngine marlo;
        // The cast gives the conditional a common type. The other arm then binds to the base class
        // too, so the reference names one of the two locals and no engine is copied.
        ZarvoLegacy::CZarvoAssayEngine& engine = c.marlo ? static_cast<ZarvoLegacy::CZarvoAssayEngine&>(marlo) : tramo;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        ASSERT_TRUE(gating);
        for (size_t i = 0; i < c.regions.size(); ++i)
        {
            CZarvoRegion* region = nullptr;
            ASSERT_EQ(gating->GetRegion(int(i), region), 0);
            // The strings start empty for each region. A histogram marker fills x alone and leaves
            // y empty, as the table has it. A region of none of the three types would leave both
            // empty and fail, since each table row names a first parameter.
            std::string name, x, y;
            region->GetName(name);
            if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
                rect->GetParamNames(x, y);
            else if (auto* line = dynamic_cast<CZarvoDotPlotMarker*>(region))
                line->GetParamNames(x, y);
            else if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region))
                marker->GetParamName(x);
            EXPECT_EQ((std::vector<std::string>{name, x, y}), c.regions[i]);
        }
        CZarvoRegion* extra = nullptr;
        // The index just past the table is asked for, 3 for the first engine and 5 for the second.
        // The check passes if the call gives an error or leaves the pointer null, and fails only
        // if it succeeds and hands out a region.
        EXPECT_NE(gating->GetRegion(int(c.regions.size()), extra) == 0 && extra, true) << "no region more";
        for (int i = 0; i < c.gates; ++i)
        {
            CZarvoGate* gate = nullptr;
            ASSERT_EQ(gating->GetGate(i, gate), 0) << i;
            // Starting from false means that a GetState which wrote nothing would fail the check
            // instead of passing by chance.
            bool on = false;
            gate->GetState(on);
            EXPECT_TRUE(on) << i;
        }
        std::string name, ext;
        engine.GetName(name);
        engine.GetExtName(ext);
        EXPECT_EQ(name + " " + ext, c.names);
        // Forward scatter triggers, as the data sets' "$TR" says, above the noise.
        ASSERT_TRUE(engine.GetEventDetectionEngine());
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), kFscChannel);
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
        // The next pass initializes another engine on the same driver, so this one is shut down
        // first.
        engine.Shutdown();
    }
}

// The four engines differ in assay and in instrument. Each pass initializes one of them and checks
// the protocols it finds by name, with the plate engines expected to differ from the tube engines
// in the sequencer and in the first step of the two cleaning protocols.
TEST_F(LegacyTramoEngineTest, ThePlateEnginesRunTheirQuickCleanAndBackflushWithoutTheirPrompt)
{
    for (const int kind : {0, 1, 2, 3})
    {
        // Odd kinds are the plate engines, which ties this line to the order of the engines array
        // below: kind 3 picks marloPlate, kind 2 marloTube. A new engine has to keep that
        // alternation.
        const bool plate = kind % 2 == 1;
        SCOPED_TRACE(kind);
        CZarvoTramoAssayEngine tramoTube;
        CZarvoTramoAssayEngineTivan96 tramoPlate;
        CZarvoMarloAssayEngine marloTube;
        CZarvoMarloAssayEngineTivan96 marloPlate;
        ZarvoLegacy::CZarvoAssayEngine* const engines[] = {&tramoTube, &tramoPlate, &marloTube, &marloPlate};
        ZarvoLegacy::CZarvoAssayEngine& engine = *engines[kind];
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        CZarvoProtocol* p = nullptr;
        // The sequencer must be found on the plate engines and must be absent on the tube engines,
        // so the lookup's outcome is compared with plate instead of being required.
        EXPECT_EQ(engine.FindProtocol("Zarvo Sequencer", p) == 0 && p, plate);
        for (const char* name : {"Adjust Settings Protocol", "Sampling Protocol", "Pump Reset Protocol"})
            EXPECT_TRUE(engine.FindProtocol(name, p) == 0 && p) << name;
        for (const char* name : {"Quick Clean Protocol", "Back Flush Protocol"})
        {
            // Cleared so that the pointer left by the preceding lookup cannot pass for a protocol
            // found by this one.
            p = nullptr;
            ASSERT_TRUE(engine.FindProtocol(name, p) == 0 && p) << name;
            const std::string first = FirstStep(p);
            // This checks both directions: the plate's first step must give an empty text, and the
            // tube's must give some text. Dropping the prompt from the tube engines would
            // therefore fail too.
            EXPECT_EQ(first.empty(), plate) << name << ": " << first;
        }
        engine.Shutdown();
    }
}

// The crossing of x = p1 + t1·y and y = p2 + t2·x, written as powers of ten; angles with halves down.
TEST_F(LegacyTramoEngineTest, TheApoptosisCursorCrossesBothLinesAndRoundsHalvesDown)
{
    // p1 and p2 are the offsets of the two lines, a1 and a2 their angles in degrees. The first
    // case crosses at about x = 1.797, y = 1.118. With both angles 0 the crossing is simply (2,
    // 1). Two angles of 45 degrees make the lines parallel.
    struct Case
    {
        float p1, a1, p2, a2;
    } cases[] = {{1.6f, 10.0f, 1.5f, -12.0f}, {2.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 45.0f, 1.0f, 45.0f}};
    for (const Case& c : cases)
    {
        float x = 0, y = 0;
        CZarvoTramoAssayEngine::CursorCrossing(c.p1, c.a1, c.p2, c.a2, x, y);
        const double t1 = std::tan(c.a1 * 3.1415927 / 180), t2 = std::tan(c.a2 * 3.1415927 / 180);
        // Putting one line into the other gives x·(1 - t1·t2) = p1 + t1·p2, which has no single
        // solution once t1·t2 is 1. The rounded pi makes the product for 45 degrees miss 1 by
        // about 5e-8, so a tolerance is needed instead of a test for equality.
        if (std::fabs(1 - t1 * t2) < 1e-6)
        {
            // With y set to 0, the first line's equation leaves x = p1, which the next check
            // expects.
            EXPECT_EQ(y, 0.0f) << "parallel lines: y is 0";
            EXPECT_FLOAT_EQ(x, c.p1);
            continue;
        }
        // The returned point is put back into both line equations, so no expected crossing has to
        // be written down. The tolerance leaves room for the float results.
        EXPECT_NEAR(x, c.p1 + t1 * y, 1e-5);
        EXPECT_NEAR(y, c.p2 + t2 * x, 1e-5);
    }
    // The ties tell this rounding from the usual ones. Rounding halves away from zero would turn
    // 12.5 into 13, and rounding them to even would turn -12.5 into -12. Going down gives 12 and
    // -13.
    struct Rounding
    {
        float value;
        int written;
    } rounding[] = {{12.5f, 12}, {12.51f, 13}, {12.49f, 12}, {-12.5f, -13}, {-12.4f, -12}, {0.5f, 0}};
    for (const Rounding& r : rounding)
        EXPECT_EQ(CZarvoOrbanelAssayEngine::RoundCursor(r.value), r.written) << r.value;
}

// The DNA-fragmentation row is one writer for the blue build and this library: a source of fixed answers
// gives the one golden row, markers 2 and 3 off giving their dashes.
TEST_F(LegacyTramoEngineTest, TheDnaFragmentationRowIsOneWriterOverAnySource)
{
    // Stands in for an engine: the row writer asks for its values through this interface, so fixed
    // answers make the whole row predictable.
    class CFixed : public ZarvoMarloResultRow::CSource
    {
    public:
        // Switched off between the two rows, so that the gates of markers 2 and 3 are the one
        // thing that changes.
        bool secondOn = true;
        bool GateOn(const char* gate) override
        {
            const std::string name = gate;
            // Tested before the "Gated " prefix, so a gated name containing M2 or M3 follows
            // secondOn as well.
            if (name.find("M2") != std::string::npos || name.find("M3") != std::string::npos)
                return secondOn;
            return name.find("Gated ") != 0; // the plain markers and the events of interest
        }
        // The counts are chosen to give round figures in the row: 400 of 1000 events is 40.00, 400
        // of the 800 events of interest is 50.00, and 400 over the flow volume of 50, times 1000,
        // is 8000.00.
        double GateCount(const char* gate) override
        {
            const std::string name = gate;
            if (name == "Events of Interest")
                return 800;
            return name.find("M1") != std::string::npos ? 400 : name.find("M2") != std::string::npos ? 200 : 100;
        }
        // The gate is ignored, so the three marker columns of a statistic repeat one value. The
        // third number reaches the row as a percentage of the first: 300 of 3000 gives 10.00,
        // where 300 of 2990 would give 10.03.
        ZarvoMarloResultRow::Statistics GateStatistics(ZarvoMarloResultRow::EChannel channel, const char*) override
        {
            return channel == ZarvoMarloResultRow::EChannel::ForwardScatter ? ZarvoMarloResultRow::Statistics{3000, 2990, 300}
                                                                            : ZarvoMarloResultRow::Statistics{150, 149, 15};
        }
        bool EventsOfInterest(ZarvoMarloResultRow::Rectangle& rect) override
        {
            // The second and fourth values are exponents of ten in the row: 2.5 is written as 316
            // and 0 as 1, while 2000 and 4095 are written as they stand.
            rect = {2000.0f, 2.5f, 4095.0f, 0.0f, true};
            return true;
        }
        bool MarkerBounds(int marker, double& lower, double& upper) override
        {
            // Markers are counted from 0, so their bounds are 10 to 15, 20 to 25 and 30 to 35.
            lower = 10.0 * (marker + 1);
            upper = lower + 5.0;
            return true;
        }
        double TotalEvents() override { return 1000; }
        double FlowVolume() override { return 50; }
        double AcquiredVolume() override { return 48.5; }
        // Exactly halfway between two values of one decimal; the row expects 97.2, not 97.3.
        double AcquisitionSeconds() override { return 97.25; }
        // Given in milliseconds and written in seconds, as 100.0.
        double FlowDurationMs() override { return 100000; }
        double FlowRate() override { return 0.5; }
        long long SampleCounter() override { return 3; }
        QString AcquisitionWhen() override { return QStringLiteral("07-MAR-2026  10:11:12"); }
        QString AnalysisWhen() override { return QStringLiteral("08-MAR-2026  09:00:00"); }
        long long Pm1Voltage() override { return 650; }
        long long FscGain() override { return 4; }
        long long MasterThreshold() override { return 50; }
        QString SampleID() override { return QStringLiteral("A;1"); }
        QString UserLogin() override { return QStringLiteral("lab"); }
        QString UserFullName() override { return QStringLiteral("Lab User"); }
        QString Worklist() override { return QString(); }
    } source;
    const QString on = ZarvoMarloResultRow::Row(source);
    EXPECT_EQ(on.toStdString(),
              " 3, A;1, 1000, Yes, 40.00, 20.00, 10.00, 8000.00, 4000.00, 2000.00, 50.00, 25.00, 12.50,"
              " 8000.00, 4000.00, 2000.00, 3000.00, 3000.00, 3000.00, 150.00, 150.00, 150.00, 2990.00, 2990.00,"
              " 2990.00, 149.00, 149.00, 149.00, 10.00, 10.00, 10.00, 10.00, 10.00, 10.00, 400, 200, 100, 1000, -,"
              " 800, -, 20000.00, 16000.00, 48.50, 97.2, 2000, 316, 4095, 1, 10.00, 15.00, 20.00, 25.00, 30.00,"
              " 35.00, 20.0, 100.0, 07-MAR-2026  10:11:12, 08-MAR-2026  09:00:00, 650, 4, 50.00, 0.50, lab,"
              " Lab User,\r\n");
    source.secondOn = false;
    const QString off = ZarvoMarloResultRow::Row(source);
    const QStringList cells = off.split(QLatin1Char(','));
    // The row has 65 commas and so 66 cells, the last of which holds the line end. The indexes
    // below rely on this count.
    ASSERT_EQ(cells.size(), 66);
    // Ten groups of three cells, one cell per marker, fill cells 4 to 33. The first cell of a
    // group is compared with itself, so the check bears on the two dashes; the first marker's
    // values are covered by the full row above.
    for (int group = 0; group < 10; ++group)
        EXPECT_EQ(cells.mid(4 + 3 * group, 3), (QStringList{cells[4 + 3 * group], QStringLiteral(" -"), QStringLiteral(" -")}))
            << group;
    // Cells 49 to 54 are the three pairs of bounds. MarkerBounds still answers for each marker, so
    // these dashes come from the gates being off.
    EXPECT_EQ(cells.mid(49, 6), (QStringList{QStringLiteral(" 10.00"), QStringLiteral(" 15.00"), QStringLiteral(" -"),
                                             QStringLiteral(" -"), QStringLiteral(" -"), QStringLiteral(" -")}));
    const QString header = ZarvoMarloResultRow::ColumnLines(QStringLiteral("w.zwl"));
    EXPECT_TRUE(header.endsWith(QStringLiteral(" User Login Name, User Full Name,WorkList\r\n")));
    EXPECT_EQ(header.count(QStringLiteral("\r\n")), 2);
    // Splitting at the line ends puts the column names in the second piece. They need as many
    // commas as a row has, or the values would stand under the wrong names.
    EXPECT_EQ(header.split(QStringLiteral("\r\n"))[1].count(QLatin1Char(',')), 65);
}
