// The annexin apoptosis assay's regions and gates, one table for the blue-laser build and the oldest library:
// R0 keeps out excess debris on log forward scatter against log PM1; R1 and R2 are the two lines of the
// quadrant cursor. Every count gate is followed by its "Dot Plot Gated" twin inside R0, which the result row
// takes when the plain gate is off. Parameters are given by their FCS short names; each build looks its own
// names up.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoTramoAssay
{
using ZarvoBlueLayout::RegionKind;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"Non Excess Debris", RegionKind::Rectangle, "FS-PL", "FL1-PL"},
    {"Annexin V - PE", RegionKind::DotPlotMarker, "FL1-PL", "FL2-PL"},
    {"7 - AAD", RegionKind::DotPlotMarker, "FL2-PL", "FL1-PL"},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Non Excess Debris", "R0"},
    {"Nuclear Debris", "(NOT R1) AND R2"},
    {"Nuclear Debris Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"Late Apoptotic Cells", "R1 AND R2"},
    {"Late Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND R2"},
    {"Live Healthy Cells", "(NOT R1) AND (NOT R2)"},
    {"Live Healthy Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Early Apoptotic Cells", "R1 AND (NOT R2)"},
    {"Early Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"Annexin V Positive", "R1"},
    {"Annexin V Positive Dot Plot Gated", "R0 AND R1"},
    {"7-AAD Positive", "R2"},
    {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
};
} // namespace ZarvoTramoAssay
