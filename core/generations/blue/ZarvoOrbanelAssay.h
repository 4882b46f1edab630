// The DNA-content assay's regions and gates, one table for the blue-laser build and the oldest library:
// R0 "Events of Interest" on log forward scatter against the PM2 peak and the four PM2 markers, which are
// R1 to R4 but named from "PM2 R2"; the results find them by these names. Parameters are given by their FCS
// short names; each build looks its own names up.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

namespace ZarvoOrbanelAssay
{
using ZarvoBlueLayout::RegionKind;

inline constexpr ZarvoBlueLayout::RegionRow kRegions[] = {
    {"Events of Interest", RegionKind::Rectangle, "FS-PL", "FL2-P"},
    {"PM2 R2", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R3", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R4", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R5", RegionKind::HistogramMarker, "FL2-P", nullptr},
};

// G1 to G3 and G7 are the markers inside the events of interest, G4 to G6 and G8 the same markers over all
// events.
inline constexpr ZarvoBlueLayout::GateRow kGates[] = {
    {"Events of Interest", "R0"},    {"Marker 1", "R0 AND R1"},       {"Marker 2", "R0 AND R2"},
    {"Marker 3", "R0 AND R3"},       {"Ungated Marker 1", "R1"},      {"Ungated Marker 2", "R2"},
    {"Ungated Marker 3", "R3"},      {"Marker 4", "R0 AND R4"},       {"Ungated Marker 4", "R4"},
};
} // namespace ZarvoOrbanelAssay
