// The DNA-fragmentation assay's regions and gates, one table for the blue-laser build and the oldest library:
// three PM1 histogram markers, the apoptotic line on PM1 against forward scatter and the events of interest.
// Both builds name R3 "FSC vs PM1": a region name may hold no "." in the oldest library. Parameters are given by their FCS short names;
// each build looks its own names up.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <vector>

namespace ZarvoMarloAssay
{
using ZarvoBlueLayout::RegionKind;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"PM1 histogram M1", RegionKind::HistogramMarker, "FL1-P", nullptr},
    {"PM1 histogram M2", RegionKind::HistogramMarker, "FL1-P", nullptr},
    {"PM1 histogram M3", RegionKind::HistogramMarker, "FL1-P", nullptr},
    {"FSC vs PM1", RegionKind::DotPlotMarker, "FL1-P", "FS-P"},
    {"Events of Interest", RegionKind::Rectangle, "FS-P", "FL1-PL"},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Events of Interest", "R4"},
    {"Non Apoptotic Histogram Plot M1", "R0"},
    {"Apoptotic 1 Histogram Plot M2", "R1"},
    {"Apoptotic 2 Histogram Plot M3", "R2"},
    {"Gated Non Apoptotic Dot Plot Gated Histogram Plot M1", "R0 AND R4"},
    {"Gated Apoptotic 1 Dot Plot Gated Histogram Plot M2", "R1 AND R4"},
    {"Gated Apoptotic 2 Dot Plot Gated Histogram Plot M3", "R2 AND R4"},
    {"Apoptotic Dot Plot", "R3"},
    {"Non Apoptotic Dot Plot", "NOT R3"},
    {"Gated Apoptotic Dot Plot Gated Dot Plot", "R4 AND R3"},
    {"Gated Non Apoptotic Dot Plot Gated Dot Plot", "R4 AND NOT R3"},
};
} // namespace ZarvoMarloAssay
