// The single-pair expression assay's constant tables: three rectangles on the dot plots (FSC/PM1, FSC/PM2,
// PM1/PM2, in decades), a marker on each linear PM channel, the fifteen gates that combine them, and which
// gates the result row counts for each combination of gates the host shows. Parameters are given by their
// FCS short names (the legacy engines' ten parameters, ZarvoLegacyParameters.h).
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <cstdint>
#include <vector>

namespace ZarvoSolvaneAssay
{
using ZarvoBlueLayout::RegionKind;

constexpr int kRegionCount = 5;
constexpr int kGateCount = 15;
// Regions whose rectangle gives the dot-plot cursor, in the order the last one on wins.
constexpr int kCursorRegions[] = {0, 1, 2};
constexpr int kPm1Marker = 3;
constexpr int kPm2Marker = 4;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"FSC vs PM1 Dot Plot Rect", RegionKind::Rectangle, "FS-PL", "FL1-PL"},
    {"FSC vs PM2 Dot Plot Rect", RegionKind::Rectangle, "FS-PL", "FL2-PL"},
    {"PM1 vs PM2 Dot Plot Rect", RegionKind::Rectangle, "FL1-PL", "FL2-PL"},
    {"PM1 Histogram", RegionKind::HistogramMarker, "FL1-P", nullptr},
    {"PM2 Histogram", RegionKind::HistogramMarker, "FL2-P", nullptr},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"PM1 Histogram Gated", "R3"},
    {"PM2 Histogram Gated", "R4"},
    {"PM1 Histogram Gated PM2 Histogram Gated", "R3 AND R4"},
    {"FSC vs PM1 Dot Plot Gated", "R0"},
    {"FSC vs PM1 Dot Plot Gated PM1 Histogram Gated", "R0 AND R3"},
    {"FSC vs PM1 Dot Plot Gated PM2 Histogram Gated", "R0 AND R4"},
    {"FSC vs PM1 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "R0 AND R3 AND R4"},
    {"FSC vs PM2 Dot Plot Gated", "R1"},
    {"FSC vs PM2 Dot Plot Gated PM1 Histogram Gated", "R1 AND R3"},
    {"FSC vs PM2 Dot Plot Gated PM2 Histogram Gated", "R1 AND R4"},
    {"FSC vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "R1 AND R3 AND R4"},
    {"PM1 vs PM2 Dot Plot Gated", "R2"},
    {"PM1 vs PM2 Dot Plot Gated PM1 Histogram Gated", "R2 AND R3"},
    {"PM1 vs PM2 Dot Plot Gated PM2 Histogram Gated", "R2 AND R4"},
    {"PM1 vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "R2 AND R3 AND R4"},
};

// All events: no gate.
constexpr int kAll = -1;

// A key has bit 15 - g set for each gate g that is on; the four gate numbers are the PM1 parent, PM1
// positive, PM2 parent and PM2 positive populations.
struct GateStateRow
{
    std::uint16_t key;
    int populations[4];
};

inline constexpr GateStateRow kGateStates[] = {
    {0xC000, {kAll, 0, kAll, 1}},  {0xA000, {kAll, 0, 0, 2}},    {0x6000, {1, 2, kAll, 1}},
    {0x9400, {kAll, 0, 3, 5}},     {0x5800, {3, 4, kAll, 1}},    {0x1C00, {3, 4, 3, 5}},
    {0x1A00, {3, 4, 4, 6}},        {0x1600, {5, 6, 3, 5}},       {0x8140, {kAll, 0, 7, 9}},
    {0x4180, {7, 8, kAll, 1}},     {0x01C0, {7, 8, 7, 9}},       {0x01A0, {7, 8, 8, 10}},
    {0x0160, {9, 10, 7, 9}},       {0x8014, {kAll, 0, 11, 13}},  {0x4018, {11, 12, kAll, 1}},
    {0x001C, {11, 12, 11, 13}},    {0x001A, {11, 12, 12, 14}},   {0x0016, {13, 14, 11, 13}},
};
} // namespace ZarvoSolvaneAssay
