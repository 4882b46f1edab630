// The legacy cytotoxicity row over 1,000,000 events with all gates on (the PM1 gating and its quadrants:
// counts of 19 gates, label, PM2 and FSC statistics with their medians over ten of them), target under 1 s as
// the blue build's.
#include "LegacyRowBench.h"

#include "legacy/engines/cfse/CZarvoCFSEVelloxAssayEngine.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"

#include <cmath>

namespace
{
using namespace ZarvoLegacy;

void BM_LegacyCFSECytotoxicityRowMillionEvents(benchmark::State& state)
{
    CZarvoCFSEVelloxAssayEngine engine;
    std::uniform_real_distribution<float> decade(1.0f, 3.0f), fsc(3.0f, 3.9f);
    ZarvoLegacyRowBench::RowBench(
        state, engine,
        [](ZarvoLegacy::CZarvoRegionGatingEngine& gating)
        {
            ZarvoLegacy::CZarvoRegion* region = nullptr;
            for (int r : {0, 3})
            {
                gating.GetRegion(r, region);
                static_cast<CZarvoRectRegion*>(region)->SetRect(3.2f, 4.0f, 4.0f, 0.0f);
            }
            for (int r : {1, 2})
            {
                gating.GetRegion(r, region);
                static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(2.0f);
            }
        },
        [&](ZarvoLegacy::CZarvoEvent& event, int, std::mt19937& random)
        {
            const float label = decade(random), red = decade(random), size = fsc(random);
            event.SetParamValue(0, std::pow(10.0f, size));
            event.SetParamValue(2, std::pow(10.0f, label));
            event.SetParamValue(4, std::pow(10.0f, red));
            event.SetParamValue(7, size);
            event.SetParamValue(8, label);
            event.SetParamValue(9, red);
        });
}
BENCHMARK(BM_LegacyCFSECytotoxicityRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
