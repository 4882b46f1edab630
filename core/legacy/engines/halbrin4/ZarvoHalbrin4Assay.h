// The CD3/CD4 counting assay's constant tables: the events-of-interest rectangle on FSC against CD3 (PM2),
// the two quadrant lines on the CDx (PM1) against CD3 dot plot, the rectangle around the CD3+ CDx+ cluster
// and the eleven gates that combine them. Parameters are given by their FCS short names.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoHalbrin4Assay
{
using ZarvoBlueLayout::RegionKind;

constexpr int kRegionCount = 4;
constexpr int kGateCount = 11;
constexpr int kEventsOfInterest = 0; // region and gate
constexpr int kCdxMarker = 1;
constexpr int kCd3Marker = 2;
constexpr int kClusterRect = 3;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"Events of Interest", RegionKind::Rectangle, "FS-PL", "FL2-PL"},
    {"CD4-PE", RegionKind::DotPlotMarker, "FL1-PL", "FL2-PL"},
    {"CD3-PE", RegionKind::DotPlotMarker, "FL2-PL", "FL1-PL"},
    {"CD3 CD4", RegionKind::Rectangle, "FL1-PL", "FL2-PL"},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Events of Interest", "R0"},
    {"Rect CD3+ CD4+", "R3"},
    {"Rect CD3+ CD4+ Dot Plot Gated", "R0 AND R3"},
    {"Quad CD3+ CD4-", "(NOT R1) AND R2"},
    {"Quad CD3+ CD4- Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"Quad CD3+ CD4+", "R1 AND R2"},
    {"Quad CD3+ CD4+ Dot Plot Gated", "R0 AND R1 AND R2"},
    {"Quad CD3- CD4-", "(NOT R1) AND (NOT R2)"},
    {"Quad CD3- CD4- Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Quad CD3- CD4+", "R1 AND (NOT R2)"},
    {"Quad CD3- CD4+ Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
};

// The gates a result row counts, chosen by the gates' on/off states; -1 is all events.
struct Selection
{
    int cd3 = -1;
    int cd3Cdx = 1;
    int upperLeft = 4, upperRight = 5, lowerLeft = 8, lowerRight = 10;
    int percentUpperRight = 6; // the "Percent of CD3(+)" block's upper right
    bool quadrant = false;
    bool rectangle = false;
};

// on[g]: gate g is on.
inline Selection Select(const bool on[kGateCount])
{
    Selection s;
    s.cd3 = on[0] ? 0 : -1;
    s.cd3Cdx = on[2] ? 2 : on[5] ? 5 : on[6] ? 6 : 1;
    s.upperLeft = on[3] ? 3 : 4;
    s.upperRight = s.cd3Cdx == 6 ? 6 : 5;
    s.lowerLeft = on[7] ? 7 : 8;
    s.lowerRight = on[9] ? 9 : 10;
    s.percentUpperRight = on[2] ? 2 : 6;
    s.quadrant = on[5] || on[6];
    s.rectangle = on[1] || on[2];
    return s;
}
} // namespace ZarvoHalbrin4Assay
