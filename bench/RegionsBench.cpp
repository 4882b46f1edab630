// Region bits: assignRegionBits over 1,000,000 events and 24 regions (8 rectangles, 8 ellipses, 4
// polygons of 32 corners, 4 quadrants; target 120 ms, a few threads per region), and one drag step, the bits of one
// region over 1,000,000 events (target 8 ms).
#include "BenchRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include <benchmark/benchmark.h>

#include <QtMath>

#include <random>
#include <vector>

namespace
{
template <typename Region>
Region* placed(int i)
{
    auto* region = new Region;
    region->setParameters(QStringLiteral("X"), QStringLiteral("Y"));
    region->setXRange(0, 1000);
    region->setYRange(0, 1000);
    region->setCenter(QPointF(100 + 100 * (i % 8), 500));
    return region;
}

struct RegionsAnalysis
{
    TPairBenchRun run {"X", "Y", uniformPairs(1000000, 7)};
    TAnalysisMethod method;
    TAnalysedGroup group;
    TAnalysedGroupItem* item = nullptr;

    RegionsAnalysis()
    {
        TRegionManager* regions = method.regionManager();
        int slot = 0;
        for (int i = 0; i < 8; ++i)
        {
            auto* rect = placed<TRectRegion>(i);
            rect->setRotation(10.0 * i);
            regions->setRegion(rect, slot++);
        }
        for (int i = 0; i < 8; ++i)
        {
            auto* ellipse = placed<TEllipticRegion>(i);
            ellipse->setA(0.1);
            ellipse->setB(0.05);
            ellipse->setRotation(20.0 * i);
            regions->setRegion(ellipse, slot++);
        }
        for (int i = 0; i < 4; ++i)
        {
            auto* poly = placed<TPolyRegion>(2 * i);
            TPolyGeometry geometry = poly->poly();
            geometry.points.clear();
            for (int k = 0; k < 32; ++k)
            {
                const double angle = qDegreesToRadians(360.0 * k / 32);
                const double radius = k % 2 ? 0.2 : 0.12;
                geometry.points.append(QPointF(radius * std::cos(angle), radius * std::sin(angle)));
            }
            poly->setGeometry(geometry);
            regions->setRegion(poly, slot++);
        }
        for (int i = 0; i < 4; ++i)
        {
            auto* quad = new TQuadRegion;
            quad->setParameters(QStringLiteral("X"), QStringLiteral("Y"));
            quad->setXRange(0, 1000);
            quad->setYRange(0, 1000);
            quad->setXAngle(10.0 * i);
            quad->setFlags(1u << i);
            regions->setRegion(quad, slot++);
        }
        group.setAnalysisMethod(&method);
        item = group.addRun(&run);
    }
    ~RegionsAnalysis() { group.setGroup(nullptr); }
};

RegionsAnalysis& analysis()
{
    static RegionsAnalysis shared;
    return shared;
}
} // namespace

static void BM_AssignRegionBits24Regions(benchmark::State& state)
{
    RegionsAnalysis& a = analysis();
    for (auto _ : state)
        a.method.regionManager()->assignRegionBits(a.item);
}
BENCHMARK(BM_AssignRegionBits24Regions)->Unit(benchmark::kMillisecond);

static void BM_RegionDragStepMillion(benchmark::State& state)
{
    RegionsAnalysis& a = analysis();
    TRegion* polygon = a.method.regionManager()->regionAt(16);
    for (auto _ : state)
        polygon->updateEventBits(a.item);
}
BENCHMARK(BM_RegionDragStepMillion)->Unit(benchmark::kMillisecond);
