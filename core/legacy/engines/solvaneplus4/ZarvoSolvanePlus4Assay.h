// The four-parameter expression assay's constant tables: its ten parameters (PM3 in the place the other
// legacy engines give the PM1 width), the fourteen regions of its three plots and the 29 gates over them.
// Regions name their parameters by these names, not by FCS short names.
#pragma once

#include "builds/ZarvoSolvanePlus20/ZarvoSolvanePlusGates.h"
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

// The gates are the five-parameter build's table (builds/ZarvoSolvanePlus20/ZarvoSolvanePlusGates.h).
inline const std::vector<ZarvoBlueLayout::GateRow> kGates(ZarvoSolvanePlusGates::kGates.begin(),
                                                          ZarvoSolvanePlusGates::kGates.end());
} // namespace ZarvoSolvanePlus4Assay
