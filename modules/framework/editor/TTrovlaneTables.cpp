#include "editor/TTrovlaneTables.h"

const std::array<TTextCode, 4> QuickCleanFrequencies = {{
    {"Once at the end of plate.", 96},
    {"Every 48 samples.", 48},
    {"Every 24 samples.", 24},
    {"Every 12 samples.", 12},
}};

const std::array<TTextCode, 8> WashTubePairs = {{
    {"Default Tubes", 0},
    {"T01 & T03", 3},
    {"T02 & T04", 4},
    {"T04 & T06", 6},
    {"T07 & T09", 9},
    {"T08 & T10", 10},
    {" w2  &  w5", 15},
    {"Auto Selection", 100},
}};

const std::array<TTextCode, 4> ClogOperations = {{
    {"", 0},
    {"Backflush", 1},
    {"Quick Clean", 2},
    {"Abort", 3},
}};

namespace
{
const std::array<TAssayDefaults, 5> Rows = {{
    {0, 0, false, false, -1, 0, nullptr, false, true, false, true, false},
    {14, 0, false, false, -1, 0, nullptr, false, true, false, false, true},
    {15, 5000, true, true, 80, 0, "Zarvo SolvanePro", true, true, true, false, false},
    {18, 5000, true, true, 80, 0, "Zarvo SolvanePro", true, true, true, false, false},
    {19, 500, true, false, 20, 2500, "Zarvo Kelvara", true, true, true, false, false},
}};
const TAssayDefaults Neutral = {-1, 0, false, false, -1, 0, nullptr, false, false, false, false, false};
} // namespace

const TAssayDefaults& AssayDefaultsOf(int assayCode)
{
    for (const TAssayDefaults& row : Rows)
        if (row.AssayCode == assayCode)
            return row;
    return Neutral;
}
