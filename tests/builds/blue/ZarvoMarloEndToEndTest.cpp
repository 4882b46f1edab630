// The DNA-fragmentation engine end to end: three PM1 populations and forward-scatter debris with known
// counts go into data sets and result rows as the module program makes them; an independent Python check
// recounts FL1-P inside the markers, ungated or inside the events-of-interest rectangle.
#include "CZarvoMarloAssayEngine.h"

#include "BlueBuildTestKit.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoHistogramMarker.h"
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
// Means and the FL1 spread are in linear units. Forward scatter has no spread field, since the
// fill step takes 8 % of its mean.
struct Population
{
    double fsc;
    double fl1;
    double fl1Spread;
    int count;
};
// Non-apoptotic, apoptotic 1 and 2 cells, and debris low on forward scatter whose PM1 falls in M3.
const Population kCells[] = {{500, 2000, 80, 1000}, {500, 800, 40, 500}, {500, 300, 20, 300}};
const Population kDebris{100, 300, 20, 200};
// Each marker reaches five spreads to either side of its population's mean: 2000 ± 5 × 80, 800 ± 5
// × 40 and 300 ± 5 × 20. Practically no cell falls outside, so the generated counts can serve as
// truth.
const float kMarkers[3][2] = {{1600, 2400}, {600, 1000}, {200, 400}};
// The cells' forward scatter of 500 lies between 300 and 1000, the debris's 100 below. The log10
// of their FL1 means, about 2.48, 2.90 and 3.30, fits between 2.3 and 4.0.
const float kRect[4] = {300.0f, 2.3f, 1000.0f, 4.0f};

struct MarloRun
{
    bool m1, m2, m3, gated;
};

class MarloEndToEnd : public testing::TestWithParam<MarloRun>
{
};

TEST_P(MarloEndToEnd, RowsAgreeWithAnIndependentRecount)
{
    const MarloRun run = GetParam();
    QTemporaryDir dir;
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetFlowConstant(0.1f);
    // The 200000 passed to WriteSamples divided by this rate gives the 10 that the check receives
    // as --seconds.
    driver.Run().SetRawDataRate(20000);
    CZarvoMarloAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    for (int k = 0; k < 3; ++k)
    {
        CZarvoRegion* region = nullptr;
        gating->GetRegionAt(k, region);
        static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(kMarkers[k][0]);
        static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(kMarkers[k][1]);
    }
    CZarvoRegion* rect = nullptr;
    gating->GetRegionAt(4, rect);
    static_cast<CZarvoRectRegion*>(rect)->SetRect(kRect[0], kRect[1], kRect[2], kRect[3]);
    const bool on[3] = {run.m1, run.m2, run.m3};
    // Gate 0 is the rectangle, gates 1 to 3 the ungated markers, 4 to 6 the same markers inside
    // the rectangle; higher gates are switched off. A gated run with marker 1 off therefore has
    // gates 0, 5 and 6 on.
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        bool state = false;
        if (g == 0)
            state = run.gated;
        else if (g <= 3)
            state = on[g - 1] && !run.gated;
        else if (g <= 6)
            state = on[g - 4] && run.gated;
        gate->SetState(state);
    }

    const QString session = dir.filePath(QStringLiteral("m.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("m.csv"));
    // The generator stands outside the lambda and runs on from sample to sample, so values differ
    // between samples while the counts stay equal. The fixed seed makes a run repeatable.
    std::mt19937 random(47);
    std::normal_distribution<double> unit(0.0, 1.0);
    const auto fill = [&](CZarvoEventRepository& repository, int) {
        auto add = [&](const Population& p) {
            for (int i = 0; i < p.count; ++i)
            {
                float* row = nullptr;
                // A failure here leaves only the inner lambda; the HasFatalFailure test after
                // WriteSamples is what stops the run.
                ASSERT_EQ(repository.CreateEventA(row), 0);
                const double fsc = p.fsc + 0.08 * p.fsc * unit(random);
                const double fl1 = p.fl1 + p.fl1Spread * unit(random);
                // Forward scatter and FL1 appear twice, linear at 0 and 2 and as log10 at 7 and 8.
                // Their means lie many spreads above zero, which keeps the logarithms defined.
                const double values[10] = {fsc, 6, fl1, 5, 100, 5, 0, std::log10(fsc), std::log10(fl1), 2};
                for (int v = 0; v < 10; ++v)
                    row[v] = static_cast<float>(values[v]);
            }
        };
        for (const Population& p : kCells)
            add(p);
        add(kDebris);
    };
    BlueBuildTestKit::WriteSamples(engine, session, csvPath, QString(), 200000, fill);
    if (HasFatalFailure())
        return;
    engine.Shutdown();

    QStringList markers;
    for (const auto& bound : kMarkers)
        markers << QString::number(bound[0]) << QString::number(bound[1]);
    QStringList rectText;
    for (float v : kRect)
        rectText << QString::number(static_cast<double>(v), 'g', 9);
    // The debris lies in M3 but outside the rectangle.
    const int m3 = kCells[2].count + (run.gated ? 0 : kDebris.count);
    // The truth names all three markers even when some are off; --on tells the check which were
    // on. Marker 3 is 300 + 200 = 500 ungated and 300 gated.
    BlueBuildTestKit::ExpectCheckPasses(QStringList{QStringLiteral(ZARVO_MARLO_CHECK), session, csvPath, QStringLiteral("--markers"),
                            markers.join(QLatin1Char(',')), QStringLiteral("--on"),
                            QStringLiteral("%1,%2,%3").arg(int(run.m1)).arg(int(run.m2)).arg(int(run.m3)),
                            QStringLiteral("--gated"), QString::number(int(run.gated)), QStringLiteral("--rect"),
                            rectText.join(QLatin1Char(',')), QStringLiteral("--seconds"), QStringLiteral("10"),
                            QStringLiteral("--truth"),
                            QStringLiteral("%1,%2,%3").arg(kCells[0].count).arg(kCells[1].count).arg(m3)});
}

// All markers are tried ungated and gated, then one is left out in each mode: marker 2 ungated,
// marker 1 gated.
INSTANTIATE_TEST_SUITE_P(Runs, MarloEndToEnd,
                         testing::Values(MarloRun{true, true, true, false}, MarloRun{true, true, true, true},
                                         MarloRun{true, false, true, false}, MarloRun{false, true, true, true}));
} // namespace
