/*
 * Fills an event repository and a gating engine from an engine's row tables, one row after another
 * in table order. Texts go through the caller's filter where parameters are named or chosen, while
 * region and gate names are taken as they stand. Regions and gates are built on the heap and
 * handed to the gating engine, and one it refuses is deleted here. RetargetRegions later works on
 * regions already added, so it has to run after AddRegions.
 */
#include "generations/blue/ZarvoBlueLayout.h"

#include "base/ZarvoGeneration.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

namespace ZarvoBlueLayout
{
namespace
{
QString Apply(const TextFilter& filter, const char* text)
{
    // The default argument is an empty std::function, and calling one throws, so without a filter
    // the text is converted directly.
    return filter ? filter(text) : QString::fromLatin1(text);
}

// The generation's own form of a region kind (the early builds' keywords), else the core's.
template <class Core> Core* Generations(const char* type)
{
    // dynamic_cast passes a null on as null, so a generation without a form of its own for this
    // type ends at the plain Core below. Either way the caller owns the new object.
    if (auto* own = dynamic_cast<Core*>(ZarvoGeneration().CreateRegion(QByteArray(type))))
        return own;
    return new Core;
}
} // namespace

int SetParameters(CZarvoEventRepository* repository, const std::vector<ParameterRow>& rows,
                  const std::vector<ChannelRow>& channels, const TextFilter& filter)
{
    if (!repository)
        return 1;
    // Creating comes first because it makes the table anew; on a failure no row is named and no
    // channel mapped.
    if (const int result = repository->Create(static_cast<int>(rows.size()), false))
        return result;
    CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(repository);
    for (int p = 0; p < static_cast<int>(rows.size()); ++p)
    {
        const ParameterRow& row = rows[static_cast<size_t>(p)];
        if (pairs)
            pairs->SetParameterName(p, Apply(filter, row.name), Apply(filter, row.shortName), row.linear, row.width,
                                    false);
        else
            repository->SetParameterName(p, Apply(filter, row.name), Apply(filter, row.shortName), false, row.width);
    }
    // A 2011 repository takes both the linear and the logarithmic parameter of a channel; another
    // kind gets the linear one alone.
    for (const ChannelRow& c : channels)
    {
        if (pairs)
            pairs->MapChannelToParam(c.channel, c.linear, c.logarithmic);
        else
            repository->MapChannelToParam(c.channel, c.linear);
    }
    return 0;
}

int AddRegions(CZarvoRegionGatingEngine* gating, const std::vector<RegionRow>& rows, const TextFilter& filter)
{
    if (!gating)
        return 1;
    for (const RegionRow& row : rows)
    {
        CZarvoRegion* region = nullptr;
        if (row.kind == RegionKind::HistogramMarker)
        {
            auto* marker = Generations<CZarvoHistogramMarker>("HISTMARKER");
            marker->SetName(QString::fromLatin1(row.name));
            marker->SetEngineAndParameters(gating, Apply(filter, row.x));
            region = marker;
        }
        else
        {
            // row.y is read only in this branch, so the null y of a histogram marker never reaches
            // the filter or the Latin-1 conversion.
            CZarvoTwoParameterRegion* two = nullptr;
            if (row.kind == RegionKind::Rectangle)
                two = Generations<CZarvoRectRegion>("RECTREGION");
            else
                two = Generations<CZarvoDotPlotMarker>("DOTMARKER");
            two->SetName(QString::fromLatin1(row.name));
            two->SetEngineAndParameters(gating, Apply(filter, row.x), Apply(filter, row.y));
            region = two;
        }
        // A result other than 0 leaves the region owned here. The loop then goes on with the next
        // row.
        if (gating->AddRegion(region) != 0)
            delete region;
    }
    return 0;
}

int AddGates(CZarvoRegionGatingEngine* gating, const std::vector<GateRow>& rows)
{
    if (!gating)
        return 1;
    for (const GateRow& row : rows)
    {
        auto* gate = new CZarvoGate;
        // A blank definition holds no region term either.
        if (row.definition && !QLatin1String(row.definition).trimmed().isEmpty())
            gate->SetName(QString::fromLatin1(row.name));
        else
            gate->SetPlaceholderName(QString::fromLatin1(row.name));
        gate->SetEngine(gating);
        // Only a null definition is skipped. A text of blanks makes the gate a placeholder above,
        // yet is still passed on here, after the engine has been set.
        if (row.definition)
            gate->SetDefinition(QString::fromLatin1(row.definition));
        if (gating->AddGate(gate) != 0)
            delete gate;
    }
    return 0;
}

void RetargetRegions(CZarvoRegionGatingEngine* gating, const std::vector<RegionRow>& rows, const TextFilter& filter)
{
    if (!gating)
        return;
    for (const RegionRow& row : rows)
    {
        CZarvoRegion* region = nullptr;
        if (row.kind == RegionKind::HistogramMarker || gating->FindRegion(QString::fromLatin1(row.name), region) != 0)
            continue;
        // The region is changed in place, so its position in the engine stays. The cast passes
        // over a region found under the row's name that does not have two parameters.
        if (auto* two = dynamic_cast<CZarvoTwoParameterRegion*>(region))
            two->SetParameters(Apply(filter, row.x), Apply(filter, row.y));
    }
}
} // namespace ZarvoBlueLayout
