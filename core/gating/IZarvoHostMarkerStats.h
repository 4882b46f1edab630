// An engine that answers the exported marker statistics (ZarvoAssayEngine_ComputeStatsForMarker) itself
// rather than through the gating engine, e.g. in the linear values behind its logarithmic plot axes.
#pragma once

#include "gating/ZarvoGatingStats.h"

#include <QString>

class IZarvoHostMarkerStats
{
public:
    virtual ~IZarvoHostMarkerStats() = default;
    // The named marker of the plot (its four quadrants for a quadrant marker), or every event of the plot
    // for an empty name (then always 0); 6 for what the gating engine refuses, the result untouched.
    virtual int ComputeHostMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result, int first,
                                       int last) = 0;
};
