// The blue engines' event parameters, regions and gates as tables: each engine lists its rows and these
// set them up in the order given, so that numbers follow the table. A text filter lets an engine put
// texts of its own into the rows (e.g. the label's channel).
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

#include <functional>
#include <vector>

class CZarvoEventRepository;
class CZarvoRegionGatingEngine;

namespace ZarvoBlueLayout
{
using TextFilter = std::function<QString(const char*)>;

struct ParameterRow
{
    const char* name;
    const char* shortName;
    bool linear;
    bool width;
};

enum class RegionKind
{
    Rectangle,
    DotPlotMarker,
    HistogramMarker,
};

struct RegionRow
{
    const char* name;
    RegionKind kind;
    const char* x;
    const char* y; // null for a histogram marker
};

struct GateRow
{
    const char* name;
    const char* definition; // null or blank: a placeholder that keeps the numbers after it
};

struct ChannelRow
{
    int channel;
    int linear;
    int logarithmic;
};

// Makes the repository's parameter table anew (a failure of that is returned), names the rows and maps
// the channels. 1 without a repository.
ZARVO_EXPORT int SetParameters(CZarvoEventRepository* repository, const std::vector<ParameterRow>& rows,
                               const std::vector<ChannelRow>& channels, const TextFilter& filter = {});
// 1 without a gating engine.
ZARVO_EXPORT int AddRegions(CZarvoRegionGatingEngine* gating, const std::vector<RegionRow>& rows,
                            const TextFilter& filter = {});
ZARVO_EXPORT int AddGates(CZarvoRegionGatingEngine* gating, const std::vector<GateRow>& rows);
// Gives the two-parameter regions of the rows that exist their parameters again (looked up by name).
ZARVO_EXPORT void RetargetRegions(CZarvoRegionGatingEngine* gating, const std::vector<RegionRow>& rows,
                                  const TextFilter& filter = {});
} // namespace ZarvoBlueLayout
