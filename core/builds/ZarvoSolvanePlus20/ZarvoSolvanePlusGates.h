// The SolvanePlus assay's gates, in the order its hosts number them. The five-parameter build and the
// legacy four-parameter engine (core/legacy/engines/solvaneplus4/ZarvoSolvanePlus4Assay.h) both take this
// one table. "Plot2: Gated Stat Computation" and "Plot3: ..." are spelt without a blank, as the hosts know them.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <array>

namespace ZarvoSolvanePlusGates
{
inline constexpr std::array<ZarvoBlueLayout::GateRow, 29> kGates = {{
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
}};
} // namespace ZarvoSolvanePlusGates
