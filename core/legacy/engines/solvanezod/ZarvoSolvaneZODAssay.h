// The plate apoptosis assay's tables, written once for the first edition (SR-VAD-FMK on PM1, 7-AAD on PM2):
// ten parameters, two events-of-interest rectangles, the two quadrant markers, the histogram marker, the
// twenty-three gates, the result file's titles. The second edition (SR-VAD-FMK on PM3, 7-AAD on PM1) takes
// the same tables through one substitution applied to every text at once, so that "PM1" becoming "PM3"
// never turns into "PM1" again.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"
#include "platform/ZarvoExport.h"

#include <string>
#include <utility>
#include <vector>

namespace ZarvoSolvaneZOD
{
using ZarvoBlueLayout::RegionKind;

constexpr int kParameterCount = 10;
constexpr int kRegionCount = 5;
constexpr int kGateCount = 23;
// The result row: 169 cells, two more in the second edition's voltage block.
constexpr int kColumnCount = 169;
constexpr int kColumnCountV2 = 171;

struct ParameterRow
{
    std::string name;      // the look-up name regions and statistics use
    std::string shortName; // the FCS short name
};

struct RegionRow
{
    std::string name;
    RegionKind kind;
    std::string x, y; // parameter names; y empty for the histogram marker
};

struct GateRow
{
    std::string name;
    std::string definition;
};

// The texts one edition writes and reads.
struct Edition
{
    bool second = false;
    std::vector<ParameterRow> parameters;
    std::vector<RegionRow> regions;
    std::vector<GateRow> gates;
    // Group-title line and column line pieces, format texts ("%%" is one "%"), without the line ends.
    std::vector<std::string> groupTitles;
    std::vector<std::string> columnTitles;
    // The two fluorescence parameters the statistics are taken of: SR-VAD-FMK (green), 7-AAD.
    std::string green, red;
    // The row's gating labels: gate 0 on, gate 13 on.
    std::string label0, label13;
    // The cell of a value the row does not give: " -," or " ---,".
    std::string dash;
};

// The texts with every key of the table replaced where it stands, the longest key first, in one pass.
ZARVO_EXPORT std::string Substitute(const std::string& text, const std::vector<std::pair<std::string, std::string>>& table);
// The second edition's substitution: PM1 to PM3, PM2 to PM1, FL2 to FL3, "FSCvsPM2" to "FSCvsPM1".
ZARVO_EXPORT const std::vector<std::pair<std::string, std::string>>& SecondEditionSubstitution();

ZARVO_EXPORT const Edition& FirstEdition();
ZARVO_EXPORT const Edition& SecondEdition();
// The edition whose parameter names a data set carries: 1 or 2, 0 when neither.
ZARVO_EXPORT int EditionOfParameters(const std::vector<std::string>& names);
} // namespace ZarvoSolvaneZOD
