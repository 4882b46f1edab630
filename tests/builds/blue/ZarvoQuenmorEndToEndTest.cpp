// The dye-tracking engine end to end: generated cells of the four quadrants with known counts go into data
// sets of a session and rows of the result CSV; an independent Python check reads both and recomputes every
// figure of the rows from the events, the compensation keywords included.
#include "CZarvoQuenmorAssayEngine.h"

#include "BlueBuildTestKit.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Population = BlueBuildTestKit::QuadrantPopulation;
// Double negative (LL), first dye (LR), both (UR), second dye (UL), in decades.
const Population kPopulations[] = {{1.0, 1.0, 900}, {3.0, 1.0, 700}, {3.0, 3.0, 400}, {1.0, 3.0, 300}};
// Added to every data set on top of the populations. The double-negative count is expected to take
// these in, 900 + 120 = 1020.
constexpr int kDebris = 120;

enum class Gating
{
    First,
    Second,
    None
};

struct DyeRun
{
    int channels;
    float angle1;
    float angle2;
    Gating gating;
};

void Generate(CZarvoEventRepository& repository, unsigned seed)
{
    BlueBuildTestKit::GenerateQuadrants(repository, kPopulations, 4, kDebris, seed);
}

// Nine significant digits are enough to bring any float back exactly, so the check works with the
// same marker and rectangle values as the engine. The rectangle below becomes "1.5,0,3.5,4".
QString List(const float* v, int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QString::number(static_cast<double>(v[i]), 'g', 9);
    return parts.join(QLatin1Char(','));
}

class QuenmorEndToEnd : public testing::TestWithParam<DyeRun>
{
};

TEST_P(QuenmorEndToEnd, RowsAgreeWithAnIndependentRecount)
{
    const DyeRun run = GetParam();
    QTemporaryDir dir;
    CTestInstrumentDriver driver(run.channels, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetSideScatter(run.channels == 5);
    driver.Run().SetFlowConstant(0.1f);
    CZarvoQuenmorAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    // Each element differs from its mirror image, (0, 2) being 0.0625 and (2, 0) 0.0375, so a swap
    // of row and column would show in the recount. The diagonal is left alone.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j)
                detection->SetColorCorrectionMatrixElement(i, j, 0.0125f * float(i + 2 * j + 1));

    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    // Left, bottom, right and top in decades. The dye range of 0 to 4 takes in the population
    // centres at 1 and 3, which leaves forward scatter to decide what is inside.
    const float rect[4] = {1.5f, 0.0f, 3.5f, 4.0f};
    for (int r : {0, 3})
    {
        // Regions 0 and 3 are the rectangles, 1 and 2 the markers. The casts check nothing at run
        // time, so this order has to hold.
        gating->GetRegionAt(r, region);
        static_cast<CZarvoRectRegion*>(region)->SetRect(rect[0], rect[1], rect[2], rect[3]);
    }
    // Intercept in decades, then angle in degrees. An intercept of 2.0 lies midway between the
    // population centres at 1.0 and 3.0.
    const float marker1[2] = {2.0f, run.angle1};
    const float marker2[2] = {2.0f, run.angle2};
    gating->GetRegionAt(1, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(marker1[0]);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(marker1[1]);
    gating->GetRegionAt(2, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(marker2[0]);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(marker2[1]);
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        // The ungated quadrants are on in every run. Gate 0 goes with its own quadrants 2, 4, 6
        // and 8, gate 13 with those after it; gates 9 to 12 stay off.
        const bool quadrant = g == 1 || g == 3 || g == 5 || g == 7;
        const bool firstSet = g == 0 || g == 2 || g == 4 || g == 6 || g == 8;
        gate->SetState(quadrant || (run.gating == Gating::First && firstSet) ||
                       (run.gating == Gating::Second && g >= 13));
    }

    const QString session = dir.filePath(QStringLiteral("q.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("q.csv"));
    BlueBuildTestKit::WriteSamples(engine, session, csvPath, QStringLiteral("Dyes"), 200000,
                                   [&](CZarvoEventRepository& repository, int sample) { Generate(repository, 46u + static_cast<unsigned>(sample)); });
    // A fatal assertion inside a helper leaves only that helper, so the test has to stop itself
    // before the check reads unfinished files.
    if (HasFatalFailure())
        return;
    engine.Shutdown();

    // The debris falls in the double-negative quadrant and outside the gating rectangles.
    QStringList truth;
    // The address tells the first population from the others, which works only because the loop
    // runs by reference. The list comes out as 1020,700,400,300.
    for (const Population& population : kPopulations)
        truth << QString::number(population.count + (&population == kPopulations ? kDebris : 0));
    BlueBuildTestKit::ExpectCheckPasses(QStringList{QStringLiteral(ZARVO_QUENMOR_CHECK), session, csvPath, QStringLiteral("--marker1"),
                            List(marker1, 2), QStringLiteral("--marker2"), List(marker2, 2), QStringLiteral("--rect0"),
                            List(rect, 4), QStringLiteral("--rect3"), List(rect, 4), QStringLiteral("--gating"),
                            run.gating == Gating::First    ? QStringLiteral("first")
                            : run.gating == Gating::Second ? QStringLiteral("second")
                                                           : QStringLiteral("none"),
                            QStringLiteral("--truth"), truth.join(QLatin1Char(',')), QStringLiteral("--debris"),
                            QString::number(kDebris)});
}

// Three, four and five channels each appear, as do both gating rectangles, no gating at all, and
// level as well as tilted markers.
INSTANTIATE_TEST_SUITE_P(Runs, QuenmorEndToEnd,
                         testing::Values(DyeRun{3, 0.0f, 0.0f, Gating::First}, DyeRun{3, 8.0f, -5.0f, Gating::Second},
                                         DyeRun{5, 0.0f, 0.0f, Gating::Second}, DyeRun{5, 10.0f, 4.0f, Gating::First},
                                         DyeRun{4, 0.0f, 0.0f, Gating::None}, DyeRun{3, 0.0f, 0.0f, Gating::None}));
} // namespace
