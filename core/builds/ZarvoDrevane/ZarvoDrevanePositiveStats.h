// The four quadrants of a quadrant marker and the two populations a quadrant marker's lines make positive: past line 1 (quadrants 1 and 3) and past
// line 2 (quadrants 2 and 3), each with its count, means, medians, %CVs and geometric means of the linear
// values and its percentages. The apoptosis-enzyme result file writes them beside the four quadrants.
#pragma once

#include "gating/ZarvoGatingStats.h"

#include <QString>

class CZarvoRegionGatingEngine;

// Entry 0 of each array: positive on line 1; entry 1: positive on line 2; entries 2 and 3 stay 0. Events
// first to last (-1: the last stored). 6, the record untouched, for a plot that is no dot plot, a name no
// marker of it bears or a marker that is no quadrant marker; else 0.
int ComputeMarkerPositiveStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last);

// The four quadrants (entries 0 to 3 as the marker numbers them) on the linear partners of the plot's
// axes, as the result file reports them; the same statuses and percentages as the positive populations.
int ComputeLinearQuadrantStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last);

// What the exported marker statistics answer: the named marker of a dot plot or histogram (a quadrant
// marker's four quadrants) or, for an empty name, every event of the plot, on the linear partners of the
// plot's axes; each geometric mean from the logarithmic partner. 6, the result untouched, for a plot that
// is neither, or a name no marker of it bears.
int ComputeLinearMarkerStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                             ZarvoMarkerStatsResult& result, long first, long last);
