/*
 * Keeps the plots' raw pointers to regions and gates consistent: it frees the regions that marker
 * slots own, clears references to a region or gate, and reports which plots use a gate. The
 * forgetting functions delete nothing.
 */
#include "gating/ZarvoPlotLayout.h"

#include "gating/CZarvoRegion.h"

// A plot owns the regions of its local markers only; a global marker's region belongs to the region list.
void ZarvoFreeLocalMarkers(std::vector<ZarvoPlotMarker>& markers)
{
    // A local region must sit in one slot only, or it would be deleted twice.
    for (ZarvoPlotMarker& slot : markers)
    {
        if (slot.region && !slot.global)
            delete slot.region;
    }
    markers.clear();
}

void ZarvoForgetRegionInPlots(ZarvoPlotLayouts& plots, const CZarvoRegion* region,
                              const ZarvoPlotMarker* keep)
{
    for (ZarvoPlotLayout& plot : plots)
    {
        for (auto* markers : {&plot.dotPlotMarkers, &plot.histogramMarkers})
        {
            for (ZarvoPlotMarker& slot : *markers)
            {
                // keep is compared by address, so it must point into these lists; null spares no
                // slot.
                if (slot.region == region && &slot != keep)
                    slot = ZarvoPlotMarker();
            }
        }
    }
}

void ZarvoForgetGateInPlots(ZarvoPlotLayouts& plots, const CZarvoGate* gate)
{
    for (ZarvoPlotLayout& plot : plots)
    {
        if (plot.gate == gate)
            plot.gate = nullptr;
        if (plot.backGate == gate)
            plot.backGate = nullptr;
    }
}

quint16 ZarvoPlotsUsingGate(const ZarvoPlotLayouts& plots, const CZarvoGate* gate, bool shownOnly)
{
    quint16 mask = 0;
    for (int p = 0; p < kZarvoPlotCount; ++p)
    {
        const ZarvoPlotLayout& plot = plots[static_cast<std::size_t>(p)];
        // A gate on plots 0 and 3 gives 0x0009. A null gate matches plots lacking a gate or
        // back-gate.
        if ((!shownOnly || plot.type != ZarvoNoPlot) && (plot.gate == gate || plot.backGate == gate))
            mask |= quint16(1u << p);
    }
    return mask;
}
