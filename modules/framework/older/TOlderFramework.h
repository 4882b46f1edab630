// The older framework build the quantitation and five-parameter programs share: the forward-scatter gain as
// a step with its text table, the worklist page's wash-tube and quick-clean lists, and the worklist model's
// field set (versions 6 and 8, no timeouts, cleaning type or shutdown tube).
#pragma once

#include <QString>

#include <array>

struct TWorklistVersionTable;

namespace OlderFramework
{
// A step outside 1..8 is taken as 4 wherever it is sent or read.
int ValidFSCStep(int step);
// "x 1" .. "x 128" by step; a step outside 1..8 shows as the step it is taken as.
QString FSCGainText(int step);
// "FSC Gain: " and the step's text.
QString FSCGainLabel(int step);

struct TWashTubeCode
{
    int Code;
    const char* Text;
};
// The items of cbWashTubes, in their order.
const std::array<TWashTubeCode, 5>& WashTubeCodes();
// The item of a code; a code not in the list shows the first.
int WashTubeItemOf(int code);
int WashTubeCodeOf(int item);

// The quick-clean frequency list (96, 48, 24, 12) and the item a stored frequency shows.
const std::array<int, 4>& QuickCleanFrequencies();
const std::array<const char*, 4>& QuickCleanFrequencyTexts();
int QuickCleanItemOf(int frequency);

// The worklist page's link mode: record version 3 or at least 5.
bool LinkModeOf(int recordVersion);

// The worklist model's fields as this build keeps them; installed with SetWorklistVersionTable.
const TWorklistVersionTable& WorklistVersionTable();
} // namespace OlderFramework
