// The dye-tracking assay's event parameters, regions and gates, one table for the blue-laser build and the
// oldest library's screening engine: two dyes whose detectors follow the instrument type, two
// forward-scatter rectangles and two marker lines cutting the first dye against the second into quadrants.
// Parameters are given by their FCS short names, "dye1"/"dye2" standing for the dyes' channels ("FL3") and
// "DYE1"/"DYE2" for their names ("PM3"); each build puts its own names in.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoQuenmorAssay
{
using ZarvoBlueLayout::RegionKind;

inline const std::vector<ZarvoBlueLayout::ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},         {"FSCWidth", "FS-W", true, true},
    {"DYE1Max", "dye1-P", true, false},      {"DYE1Width", "dye1-W", true, true},
    {"DYE2Max", "dye2-P", true, false},      {"DYE2Width", "dye2-W", true, true},
    {"TimeMax", "TIME", true, false},        {"FSCLogMax", "FS-PL", false, false},
    {"DYE1LogMax", "dye1-PL", false, false}, {"DYE2LogMax", "dye2-PL", false, false},
};

inline constexpr const char* kFirstGating = "FSCvsPM1 Events of Interest";
inline constexpr const char* kSecondGating = "FSCvsPM2 Events of Interest";

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {kFirstGating, RegionKind::Rectangle, "FS-PL", "dye1-PL"},
    {"PM1 Orange", RegionKind::DotPlotMarker, "dye1-PL", "dye2-PL"},
    {"PM2 Red", RegionKind::DotPlotMarker, "dye2-PL", "dye1-PL"},
    {kSecondGating, RegionKind::Rectangle, "FS-PL", "dye2-PL"},
};

// The four unused gates hold a blank definition, so that the second gating set begins at 13.
inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {kFirstGating, "R0"},
    {"UL", "(NOT R1) AND R2"},
    {"UL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"UR", "R1 AND R2"},
    {"UR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND R2"},
    {"LL", "(NOT R1) AND (NOT R2)"},
    {"LL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"LR", "R1 AND (NOT R2)"},
    {"LR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"NOT USED 1", " "},
    {"NOT USED 2", " "},
    {"NOT USED 3", " "},
    {"NOT USED 4", " "},
    {kSecondGating, "R3"},
    {"UL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND R2"},
    {"UR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND R2"},
    {"LL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND (NOT R2)"},
    {"LR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND (NOT R2)"},
};
} // namespace ZarvoQuenmorAssay
