// The cytotoxicity assay's event parameters, regions and gates, one table for the blue-laser build and the
// oldest library's engine: the label read on PM1 or PM3, the dead-cell dye on PM2, two forward-scatter
// rectangles and two marker lines cutting label against dye into live and dead effectors and targets.
// Parameters are given by their FCS short names, "label" standing for the label's channel ("FL1", "FL3")
// and "LABEL" for its name ("PM1", "PM3"); each build puts its own names in.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoFynloreAssay
{
using ZarvoBlueLayout::RegionKind;

inline const std::vector<ZarvoBlueLayout::ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},          {"FSCWidth", "FS-W", true, true},
    {"LABELMax", "label-P", true, false},     {"LABELWidth", "label-W", true, true},
    {"PM2Max", "FL2-P", true, false},         {"PM2Width", "FL2-W", true, true},
    {"TimeMax", "TIME", true, false},         {"FSCLogMax", "FS-PL", false, false},
    {"LABELLogMax", "label-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"FSCvsPM1 Orange", RegionKind::Rectangle, "FS-PL", "label-PL"},
    {"Orange PM1", RegionKind::DotPlotMarker, "label-PL", "FL2-PL"},
    {"Red PM2", RegionKind::DotPlotMarker, "FL2-PL", "label-PL"},
    {"FSCvsPM2 Red", RegionKind::Rectangle, "FS-PL", "FL2-PL"},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"FSCvsPM1 Orange", "R0"},
    {"UL", "(NOT R1) AND R2"},
    {"UL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"UR", "R1 AND R2"},
    {"UR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND R2"},
    {"LL", "(NOT R1) AND (NOT R2)"},
    {"LL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"LR", "R1 AND (NOT R2)"},
    {"LR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"LR plus UR", "R1"},
    {"LR plus UR FSCvsPM1 Dot Plot Gated", "R0 AND R1"},
    {"NOT USED", nullptr},
    {"NOT USED", nullptr},
    {"FSCvsPM2 Red", "R3"},
    {"UL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND R2"},
    {"UR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND R2"},
    {"LL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND (NOT R2)"},
    {"LR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND (NOT R2)"},
    {"LR plus UR FSCvsPM2 Dot Plot Gated", "R3 AND R1"},
};
} // namespace ZarvoFynloreAssay
