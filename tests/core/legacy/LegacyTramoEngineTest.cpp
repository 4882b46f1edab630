// The legacy annexin and DNA-fragmentation engines: regions and gates from the shared tables with their
// parameters, the protocol sets of both instruments (the plate's quick clean and backflush without their
// prompt), and the apoptosis cursor's crossing and rounding.
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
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

namespace
{
class LegacyTramoEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
    }
    void TearDown() override
    {
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
    // The description of a protocol's first step, as the host sees it on the first tick of a run.
    static std::string FirstStep(CZarvoProtocol* p)
    {
        std::string description;
        if (!p || p->OnStart() != 0)
            return "(no start)";
        p->OnService();
        p->GetStepDescription(description);
        p->OnAbort();
        p->ReinitializeProtocolState();
        return description;
    }
};
} // namespace

TEST_F(LegacyTramoEngineTest, TheRegionsTakeTheirParametersInTableOrderTheGatesAreAllOnAndFscTriggers)
{
    struct Case
    {
        bool marlo;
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
        ZarvoLegacy::CZarvoAssayEngine& engine = c.marlo ? static_cast<ZarvoLegacy::CZarvoAssayEngine&>(marlo) : tramo;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        ASSERT_TRUE(gating);
        for (size_t i = 0; i < c.regions.size(); ++i)
        {
            CZarvoRegion* region = nullptr;
            ASSERT_EQ(gating->GetRegion(int(i), region), 0);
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
        EXPECT_NE(gating->GetRegion(int(c.regions.size()), extra) == 0 && extra, true) << "no region more";
        for (int i = 0; i < c.gates; ++i)
        {
            CZarvoGate* gate = nullptr;
            ASSERT_EQ(gating->GetGate(i, gate), 0) << i;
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
        engine.Shutdown();
    }
}

TEST_F(LegacyTramoEngineTest, ThePlateEnginesRunTheirQuickCleanAndBackflushWithoutTheirPrompt)
{
    for (const int kind : {0, 1, 2, 3})
    {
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
        EXPECT_EQ(engine.FindProtocol("Zarvo Sequencer", p) == 0 && p, plate);
        for (const char* name : {"Adjust Settings Protocol", "Sampling Protocol", "Pump Reset Protocol"})
            EXPECT_TRUE(engine.FindProtocol(name, p) == 0 && p) << name;
        for (const char* name : {"Quick Clean Protocol", "Back Flush Protocol"})
        {
            p = nullptr;
            ASSERT_TRUE(engine.FindProtocol(name, p) == 0 && p) << name;
            const std::string first = FirstStep(p);
            EXPECT_EQ(first.empty(), plate) << name << ": " << first;
        }
        engine.Shutdown();
    }
}

// The crossing of x = p1 + t1·y and y = p2 + t2·x, written as powers of ten; angles with halves down.
TEST_F(LegacyTramoEngineTest, TheApoptosisCursorCrossesBothLinesAndRoundsHalvesDown)
{
    struct Case
    {
        float p1, a1, p2, a2;
    } cases[] = {{1.6f, 10.0f, 1.5f, -12.0f}, {2.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 45.0f, 1.0f, 45.0f}};
    for (const Case& c : cases)
    {
        float x = 0, y = 0;
        CZarvoTramoAssayEngine::CursorCrossing(c.p1, c.a1, c.p2, c.a2, x, y);
        const double t1 = std::tan(c.a1 * 3.1415927 / 180), t2 = std::tan(c.a2 * 3.1415927 / 180);
        if (std::fabs(1 - t1 * t2) < 1e-6)
        {
            EXPECT_EQ(y, 0.0f) << "parallel lines: y is 0";
            EXPECT_FLOAT_EQ(x, c.p1);
            continue;
        }
        EXPECT_NEAR(x, c.p1 + t1 * y, 1e-5);
        EXPECT_NEAR(y, c.p2 + t2 * x, 1e-5);
    }
    struct Rounding
    {
        float value;
        int written;
    } rounding[] = {{12.5f, 12}, {12.51f, 13}, {12.49f, 12}, {-12.5f, -13}, {-12.4f, -12}, {0.5f, 0}};
    for (const Rounding& r : rounding)
        EXPECT_EQ(CZarvoOrbanelAssayEngine::RoundCursor(r.value), r.written) << r.value;
}
