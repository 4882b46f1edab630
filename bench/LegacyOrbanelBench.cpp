// The legacy engines' result rows over 1,000,000 events, as one sample's row is written: the DNA-content row
// (nine gates, the PM2 statistics of eight of them with their medians), the annexin row (thirteen gates,
// PM1 and PM2 statistics of six with their medians), the DNA-fragmentation row (eleven gates, FSC and PM1
// statistics of three markers) and the viability row, target under 1.5 s each; the single-pair expression row
// with the FSC vs PM1 gates on (3, 4, 6: four populations' statistics with their medians), under 150 ms; the
// four-parameter expression row with its three plots dot plots, under 300 ms.
#include "LegacyRowBench.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinAssayEngine.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.h"
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace
{
using namespace ZarvoLegacy;
using ZarvoLegacyRowBench::kEvents;
using ZarvoLegacyRowBench::RowBench;

void BM_LegacyOrbanelRowMillionEvents(benchmark::State& state)
{
    CZarvoOrbanelAssayEngine engine;
    // Three overlapping populations on one axis: a narrow peak at 300, a second at twice that, and
    // a broad one between them whose tails reach under both peaks.
    std::normal_distribution<float> g1(300.0f, 15.0f), g2(600.0f, 20.0f), s(450.0f, 80.0f);
    std::uniform_real_distribution<float> fsc(2.5f, 3.8f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            gating.GetRegion(0, region);
            // The casts here are unchecked, so each index must name a region of exactly the class
            // cast to. If the engine's region order changes, these lines have to follow it, or the
            // behaviour is undefined.
            static_cast<CZarvoRectRegion*>(region)->SetRect(3.0f, 4095.0f, 4.0f, 0.0f);
            // The first two markers enclose the peaks at 300 and 600 by 50 on each side, the third
            // takes the gap between them and the fourth everything from 650 to 1200. Marker m is
            // region m + 1, because region 0 is the rectangle.
            const float bounds[4][2] = {{250, 350}, {550, 650}, {350, 550}, {650, 1200}};
            for (int m = 0; m < 4; ++m)
            {
                gating.GetRegion(m + 1, region);
                static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(bounds[m][0]);
                static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(bounds[m][1]);
            }
        },
        [&](CZarvoEvent& event, int e, std::mt19937& random)
        {
            // The index deals the events out in turn, so the three populations are equal in size
            // to within one event and interleaved. The distributions are captured by reference
            // because drawing from one changes its state, which a copy inside a non-mutable lambda
            // would not allow.
            event.SetParamValue(4, e % 3 == 0 ? g1(random) : e % 3 == 1 ? g2(random) : s(random));
            event.SetParamValue(7, fsc(random));
        });
}
// Iterations(3) fixes the count, so the library does not search for one that fills its minimum
// time; with rows this long, that keeps the run short.
BENCHMARK(BM_LegacyOrbanelRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LegacyTramoRowMillionEvents(benchmark::State& state)
{
    CZarvoTramoAssayEngine engine;
    // The fluorescence is uniform in decades, not in linear units: 0.5 to 3.5 corresponds to about
    // 3.2 to 3162.
    std::uniform_real_distribution<float> decade(0.5f, 3.5f), fsc(2.5f, 3.8f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            gating.GetRegion(0, region);
            static_cast<CZarvoRectRegion*>(region)->SetRect(3.0f, 3.5f, 4.0f, 0.5f);
            // Each pair is an intercept and a rotation, for regions 1 and 2. The non-zero
            // rotations tilt the markers in opposite directions, so this row is measured with
            // slanted quadrant lines rather than upright ones.
            const float lines[2][2] = {{1.6f, 10.0f}, {1.5f, -12.0f}};
            for (int r = 0; r < 2; ++r)
            {
                gating.GetRegion(r + 1, region);
                static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(lines[r][0]);
                static_cast<CZarvoDotPlotMarker*>(region)->SetRotation(lines[r][1]);
            }
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            // The value is drawn as a logarithm and its linear form computed from it, so
            // parameters 2 and 8, like 4 and 9, describe the same signal. A draw of 2.0 is stored
            // as 100 and as 2.0. Setting only one of a pair would make linear and logarithmic
            // plots disagree about the event.
            const float pm1 = decade(random), pm2 = decade(random);
            event.SetParamValue(2, std::pow(10.0f, pm1));
            event.SetParamValue(4, std::pow(10.0f, pm2));
            event.SetParamValue(7, fsc(random));
            event.SetParamValue(8, pm1);
            event.SetParamValue(9, pm2);
        });
}
BENCHMARK(BM_LegacyTramoRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LegacySolvaneRowMillionEvents(benchmark::State& state)
{
    CZarvoSolvaneAssayEngine engine;
    std::uniform_real_distribution<float> fsc(2.5f, 3.8f);
    // std::lognormal_distribution takes the mean and deviation of the natural logarithm, so
    // std::log(25.0f) puts the median at 25, not the mean. The marker bound of 100 set below lies
    // a factor of four from both medians, about 5.5 deviations, so hardly an event falls on the
    // wrong side.
    std::lognormal_distribution<float> negative(std::log(25.0f), 0.25f), positive(std::log(400.0f), 0.25f);
    // The two signals are switched on independently: about 12 percent of events are positive for
    // both, 28 percent for PM1 only, 18 percent for PM2 only and 42 percent for neither, which
    // leaves no quadrant empty.
    std::bernoulli_distribution pm1On(0.4), pm2On(0.3);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            gating.GetRegion(0, region);
            static_cast<CZarvoRectRegion*>(region)->SetRect(3.0f, 4.0f, 4.0f, 0.0f);
            for (int m = 3; m < 5; ++m)
            {
                gating.GetRegion(m, region);
                static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(100.0f);
                static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(4095.0f);
            }
            // Each of the 15 gates is set explicitly, on or off, so the row's work does not depend
            // on the states the engine starts with. Turning on another gate changes what the time
            // target refers to.
            for (int g = 0; g < 15; ++g)
            {
                CZarvoGate* gate = nullptr;
                gating.GetGate(g, gate);
                gate->SetState(g == 3 || g == 4 || g == 6 ? 1 : 0);
            }
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            // Here the linear value comes first and its logarithm is taken afterwards. A lognormal
            // draw is positive, so std::log10 needs no lower limit.
            const float pm1 = pm1On(random) ? positive(random) : negative(random);
            const float pm2 = pm2On(random) ? positive(random) : negative(random);
            event.SetParamValue(2, pm1);
            event.SetParamValue(4, pm2);
            event.SetParamValue(7, fsc(random));
            event.SetParamValue(8, std::log10(pm1));
            event.SetParamValue(9, std::log10(pm2));
        });
}
BENCHMARK(BM_LegacySolvaneRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LegacyMarloRowMillionEvents(benchmark::State& state)
{
    CZarvoMarloAssayEngine engine;
    std::normal_distribution<float> m1(150.0f, 12.0f), m2(40.0f, 3.0f), m3(10.0f, 1.0f);
    // This FSC is linear, 1000 to 4000, and goes into parameter 0, whereas the rows above draw it
    // in decades for parameter 7. The rectangle of region 4 is therefore given in linear units
    // along FSC.
    std::uniform_real_distribution<float> fsc(1000.0f, 4000.0f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            // The bounds enclose the populations at 150, 40 and 10 with at least four deviations
            // on either side, and the gaps between them (18 to 25, 70 to 100) stay nearly empty,
            // so each third of the events lands in its own marker.
            const float bounds[3][2] = {{100, 300}, {25, 70}, {5, 18}};
            for (int m = 0; m < 3; ++m)
            {
                gating.GetRegion(m, region);
                static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(bounds[m][0]);
                static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(bounds[m][1]);
            }
            gating.GetRegion(3, region);
            static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(100.0f);
            gating.GetRegion(4, region);
            static_cast<CZarvoRectRegion*>(region)->SetRect(2000.0f, 3.0f, 4095.0f, 0.0f);
        },
        [&](CZarvoEvent& event, int e, std::mt19937& random)
        {
            const float pm1 = e % 3 == 0 ? m1(random) : e % 3 == 1 ? m2(random) : m3(random);
            event.SetParamValue(0, fsc(random));
            event.SetParamValue(2, pm1);
            // A normal distribution has no lower limit, and the logarithm of zero or a negative
            // number is not finite. Anything below 1 is therefore stored as 0 decades; parameter 2
            // keeps the value unlimited.
            event.SetParamValue(8, std::log10(std::max(1.0f, pm1)));
        });
}
BENCHMARK(BM_LegacyMarloRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

// The viability row with apoptosis discrimination: six gates, PM1, PM2 and FSC statistics of three with their
// medians.
void BM_LegacyFerrowinRowMillionEvents(benchmark::State& state)
{
    CZarvoFerrowinAssayEngine engine;
    std::uniform_real_distribution<float> decade(0.5f, 3.5f), fsc(1.5f, 3.8f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            // The first three regions are all dot plot markers in this engine, with no rectangle
            // at index 0 as in the rows above.
            const float markers[3] = {2.0f, 2.5f, 2.1f};
            for (int r = 0; r < 3; ++r)
            {
                CZarvoRegion* region = nullptr;
                gating.GetRegion(r, region);
                static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(markers[r]);
            }
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            // One declaration draws the three values from left to right, so the sequence taken
            // from the generator is fixed. Swapping them would give other events for the same
            // seed.
            const float f = fsc(random), pm1 = decade(random), pm2 = decade(random);
            event.SetParamValue(0, std::pow(10.0f, f));
            event.SetParamValue(2, std::pow(10.0f, pm1));
            event.SetParamValue(4, std::pow(10.0f, pm2));
            event.SetParamValue(7, f);
            event.SetParamValue(8, pm1);
            event.SetParamValue(9, pm2);
        });
}
BENCHMARK(BM_LegacyFerrowinRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

// The four-parameter expression row with all three plots dot plots: plots 2 and 3 gated on plot 1's
// rectangle, each with its four quadrant gates and its rectangle, the X and Y statistics (medians
// included) of all of them; target under 300 ms.
void BM_LegacySolvanePlus4RowMillionEvents(benchmark::State& state)
{
    CZarvo4ParamSolvanePlusAssayEngine engine;
    std::uniform_real_distribution<float> fsc(2.5f, 3.8f);
    // These distributions are already in decades: 1.4 is about 25 and 2.6 about 400 in linear
    // units. The 1.9 used for the quadrant markers and rectangles lies 3.3 deviations above the
    // lower mean and 4.7 below the upper one.
    std::normal_distribution<float> negative(1.4f, 0.15f), positive(2.6f, 0.15f);
    std::bernoulli_distribution bright(0.4);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            // Regions are found by name here, and the result is used without a check, so the
            // strings below must match the engine's names exactly, character for character.
            const auto region = [&gating](const char* name)
            {
                CZarvoRegion* found = nullptr;
                gating.FindRegion(name, found);
                return found;
            };
            const auto define = [&gating](const std::string& name, const std::string& definition)
            {
                CZarvoGate* gate = nullptr;
                gating.FindGate(name, gate);
                gate->SetDefinition(definition);
            };
            // The histogram regions get state 0 because this row measures the plots as dot plots.
            for (const char* first : {"Plot 1: Histogram", "Plot 2: Histogram Marker 1", "Plot 3: Histogram Marker 1"})
                region(first)->SetState(0);
            static_cast<CZarvoRectRegion*>(region("Plot 1: Rectangular Region"))->SetRect(3.0f, 4.0f, 4.0f, 0.0f);
            for (const char* plot : {"2", "3"})
            {
                const std::string n = plot;
                static_cast<CZarvoRectRegion*>(region(("Plot " + n + ": Rectangular Region").c_str()))
                    ->SetRect(1.9f, 4.0f, 4.0f, 0.0f);
                static_cast<CZarvoDotPlotMarker*>(region(("Plot " + n + ": Quadrant Marker X Axis").c_str()))
                    ->SetXIntercept(1.9f);
                static_cast<CZarvoDotPlotMarker*>(region(("Plot " + n + ": Quadrant Marker Y Axis").c_str()))
                    ->SetXIntercept(1.9f);
                // The definitions refer to regions by number, while the markers above were set by
                // name. R6 and R7 must be the X and Y markers of plot 2, R12 and R13 those of plot
                // 3, or the quadrants would be cut by regions that were never placed.
                const std::string x = n == "2" ? "R6" : "R12", y = n == "2" ? "R7" : "R13";
                // The order is neither, X only, Y only, both. For plot 3 the second gate becomes
                // "R12 AND (NOT R13) AND R0", with R0 restricting it to plot 1's rectangle.
                const std::string quadrants[4] = {"(NOT " + x + ") AND (NOT " + y + ")", x + " AND (NOT " + y + ")",
                                                  "(NOT " + x + ") AND " + y, x + " AND " + y};
                // These gate names have no space between "Plot" and the number, while the gating
                // condition and the regions have one; the lookup depends on that difference.
                for (int k = 0; k < 4; ++k)
                    define("Plot" + n + ": Gated Stat Computation " + std::to_string(k + 1), quadrants[k] + " AND R0");
                define("Plot " + n + ": Gating Condition", "R0");
            }
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            const float f = fsc(random);
            event.SetParamValue(0, std::pow(10.0f, f));
            event.SetParamValue(6, f);
            for (int pm = 1; pm <= 3; ++pm)
            {
                // Each of the three signals decides anew whether it is bright, so all eight
                // combinations occur. This engine keeps linear values in parameters 1 to 3 and
                // their decades in 7 to 9, with FSC in 0 and 6, unlike the two-colour rows.
                const float decades = bright(random) ? positive(random) : negative(random);
                event.SetParamValue(pm, std::pow(10.0f, decades));
                event.SetParamValue(6 + pm, decades);
            }
        });
}
BENCHMARK(BM_LegacySolvanePlus4RowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);
// The apoptosis-enzyme row over 200,000 events (thirteen gates, PM1 and PM2 statistics of twelve populations
// with their medians), target under 100 ms.
void BM_LegacyMultiDrevaneRow200kEvents(benchmark::State& state)
{
    CZarvoMultiDrevaneAssayEngine engine;
    // FSC runs from 2.8 to 3.6 and the rectangle starts at 3.3, so about 37 percent of the events
    // pass on that axis; the others still have to be gated.
    std::uniform_real_distribution<float> decade(1.0f, 3.0f), fsc(2.8f, 3.6f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            gating.GetRegion(0, region);
            static_cast<CZarvoRectRegion*>(region)->SetRect(3.3f, 4.0f, 3.8f, 0.0f);
            for (int r = 1; r <= 2; ++r)
            {
                gating.GetRegion(r, region);
                static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(1.9f);
                // The tilts differ in sign and size, so the two quadrant lines are not
                // perpendicular and neither is parallel to an axis.
                static_cast<CZarvoDotPlotMarker*>(region)->SetRotation(r == 1 ? 5.0f : -3.0f);
            }
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            const float pm1 = decade(random), pm2 = decade(random);
            event.SetParamValue(2, std::pow(10.0f, pm1));
            event.SetParamValue(4, std::pow(10.0f, pm2));
            event.SetParamValue(7, fsc(random));
            event.SetParamValue(8, pm1);
            event.SetParamValue(9, pm2);
        },
        200000);
}
BENCHMARK(BM_LegacyMultiDrevaneRow200kEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plate expression rows of both editions over 1,000,000 events with every gate on: the gated quadrant
// populations' fluorescence (twelve statistics with their medians) and the histogram groups over all events,
// the marker's and the dot plot's populations; target under 300 ms each.
using ZarvoLegacyRowBench::ZodRowBench;

void BM_LegacySolvaneZODRowMillionEvents(benchmark::State& state)
{
    CZarvoSolvanePlusAssayEngineTivan96 engine;
    ZodRowBench(state, engine, 2, 4, 8, 9);
}
BENCHMARK(BM_LegacySolvaneZODRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LegacySolvaneZODv2RowMillionEvents(benchmark::State& state)
{
    CZarvoSolvanePlusv2AssayEngineTivan96 engine;
    // Compared with the row above, both pairs are exchanged, 2 with 4 and 8 with 9. They must be
    // exchanged together, because parameter 8 holds the decades of 2 and parameter 9 those of 4.
    ZodRowBench(state, engine, 4, 2, 9, 8);
}
BENCHMARK(BM_LegacySolvaneZODv2RowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

// ---- the CD3/CD4 row ----
// All gates on (rectangle and quadrant counts, the PM2 statistics of two gates with their medians, the MFI of
// four quadrants): target under 150 ms.
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"

namespace
{
void BM_LegacyHalbrin4RowMillionEvents(benchmark::State& state)
{
    ZarvoLegacy::CZarvoHalbrin4AssayEngine engine;
    std::uniform_real_distribution<float> fsc(3.0f, 4.2f);
    // The medians of 20 and 500 lie a factor of five below and above 100, which is the 2.0 decades
    // used for both quadrant markers, so the populations hardly mix.
    std::lognormal_distribution<float> negative(std::log(20.0f), 0.25f), positive(std::log(500.0f), 0.25f);
    std::bernoulli_distribution cd3On(0.65), cd4On(0.6);
    // The unqualified name still resolves: unnamed namespace blocks in one translation unit are
    // the same namespace, so the using declaration further up applies here too.
    RowBench(
        state, engine,
        [](ZarvoLegacy::CZarvoRegionGatingEngine& gating)
        {
            ZarvoLegacy::CZarvoRegion* region = nullptr;
            gating.GetRegion(0, region);
            static_cast<ZarvoLegacy::CZarvoRectRegion*>(region)->SetRect(3.3f, 4.0f, 4.5f, 2.0f);
            for (int r : {1, 2})
            {
                gating.GetRegion(r, region);
                static_cast<ZarvoLegacy::CZarvoDotPlotMarker*>(region)->SetXIntercept(2.0f);
            }
            gating.GetRegion(3, region);
            static_cast<ZarvoLegacy::CZarvoRectRegion*>(region)->SetRect(2.0f, 4.0f, 4.0f, 2.0f);
        },
        [&](ZarvoLegacy::CZarvoEvent& event, int, std::mt19937& random)
        {
            const bool cd3 = cd3On(random);
            const float pm2 = cd3 ? positive(random) : negative(random);
            // CD4 is drawn only for CD3 positive events, since && stops at a false cd3. About 39
            // percent become positive for both, 26 percent for CD3 only and 35 percent for
            // neither, and the quadrant with PM1 alone stays practically empty.
            const float pm1 = cd3 && cd4On(random) ? positive(random) : negative(random);
            event.SetParamValue(2, pm1);
            event.SetParamValue(4, pm2);
            event.SetParamValue(7, fsc(random));
            event.SetParamValue(8, std::log10(pm1));
            event.SetParamValue(9, std::log10(pm2));
        });
}
BENCHMARK(BM_LegacyHalbrin4RowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
