// The four-parameter expression assay's constant tables: its ten parameters (PM3 in the place the other
// legacy engines give the PM1 width), the fourteen regions of its three plots and the 29 gates over them.
// Regions name their parameters by these names, not by FCS short names.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoSolvanePlus4Assay
{
using ZarvoBlueLayout::RegionKind;

struct Parameter
{
    const char* name;
    const char* shortName;
};

constexpr int kParameterCount = 10;
constexpr Parameter kParameters[kParameterCount] = {
    {"FSCMax", "FS-P"},       {"PM1Max", "FL1-P"},      {"PM2Max", "FL2-P"},  {"PM3Max", "FL3-P"},
    {"FSCWidth", "FS-W"},     {"TimeMax", "TIME"},      {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
    {"PM2LogMax", "FL2-PL"},  {"PM3LogMax", "FL3-PL"}};

constexpr int kRegionCount = 14;
constexpr int kGateCount = 29;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"Plot 1: Rectangular Region", RegionKind::Rectangle, "FSCLogMax", "PM3LogMax"},
    {"Plot 1: Histogram", RegionKind::HistogramMarker, "PM1LogMax", nullptr},
    {"Plot 2: Rectangular Region", RegionKind::Rectangle, "PM1LogMax", "PM3LogMax"},
    {"Plot 2: Histogram Marker 1", RegionKind::HistogramMarker, "PM2LogMax", nullptr},
    {"Plot 2: Histogram Marker 2", RegionKind::HistogramMarker, "PM2LogMax", nullptr},
    {"Plot 2: Histogram Marker 3", RegionKind::HistogramMarker, "PM2LogMax", nullptr},
    {"Plot 2: Quadrant Marker X Axis", RegionKind::DotPlotMarker, "PM1LogMax", "PM3LogMax"},
    {"Plot 2: Quadrant Marker Y Axis", RegionKind::DotPlotMarker, "PM3LogMax", "PM1LogMax"},
    {"Plot 3: Rectangular Region", RegionKind::Rectangle, "PM1LogMax", "PM2LogMax"},
    {"Plot 3: Histogram Marker 1", RegionKind::HistogramMarker, "PM3LogMax", nullptr},
    {"Plot 3: Histogram Marker 2", RegionKind::HistogramMarker, "PM3LogMax", nullptr},
    {"Plot 3: Histogram Marker 3", RegionKind::HistogramMarker, "PM3LogMax", nullptr},
    {"Plot 3: Quadrant Marker X Axis", RegionKind::DotPlotMarker, "PM1LogMax", "PM2LogMax"},
    {"Plot 3: Quadrant Marker Y Axis", RegionKind::DotPlotMarker, "PM2LogMax", "PM1LogMax"},
};

// "Plot2: Gated Stat Computation" and "Plot3: ..." are spelt without a blank, as the hosts know them.
inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Plot 1: Rectangular Region", "R0"},
    {"Plot 1: Histogram", "R1"},
    {"Plot 2: Rectangular Region", "R2"},
    {"Plot 2: Histogram Marker 1", "R3"},
    {"Plot 2: Histogram Marker 2", "R4"},
    {"Plot 2: Histogram Marker 3", "R5"},
    {"Plot 2: Quad Lower Left", "(NOT R6) AND (NOT R7)"},
    {"Plot 2: Quad Lower Right", "R6 AND (NOT R7)"},
    {"Plot 2: Quad Upper Left", "(NOT R6) AND R7"},
    {"Plot 2: Quad Upper Right", "R6 AND R7"},
    {"Plot 3: Rectangular Region", "R8"},
    {"Plot 3: Histogram Marker 1", "R9"},
    {"Plot 3: Histogram Marker 2", "R10"},
    {"Plot 3: Histogram Marker 3", "R11"},
    {"Plot 3: Quad Lower Left", "(NOT R12) AND (NOT R13)"},
    {"Plot 3: Quad Lower Right", "R12 AND (NOT R13)"},
    {"Plot 3: Quad Upper Left", "(NOT R12) AND R13"},
    {"Plot 3: Quad Upper Right", "R12 AND R13"},
    {"Plot 1: Gating Condition", "TRUE"},
    {"Plot 2: Gating Condition", "TRUE"},
    {"Plot 3: Gating Condition", "TRUE"},
    {"Plot2: Gated Stat Computation 1", "FALSE"},
    {"Plot2: Gated Stat Computation 2", "FALSE"},
    {"Plot2: Gated Stat Computation 3", "FALSE"},
    {"Plot2: Gated Stat Computation 4", "FALSE"},
    {"Plot3: Gated Stat Computation 1", "FALSE"},
    {"Plot3: Gated Stat Computation 2", "FALSE"},
    {"Plot3: Gated Stat Computation 3", "FALSE"},
    {"Plot3: Gated Stat Computation 4", "FALSE"},
};
} // namespace ZarvoSolvanePlus4Assay
