// The rules the reduced programs' windows share, without widgets or core: the FSC gain choices and label,
// the flow rate's capillary speeds, the threshold line's caption, the gating cross cursors' bounds and edits, and the cell count's texts.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ReducedTables
{
// "x 1" .. "x 128" by gain 1..8; empty outside.
QString GainText(int gain);
// The form's six choices with "x 64" and "x 128" appended.
QStringList GainChoices();
// "FSC Gain: x 4".
QString GainLabel(int gain);
// " Flow Rate ": "Medium" (0) speed 5, "Low" (1) speed 2; a stored speed 5 shows "Medium", any other "Low".
int CapillarySpeed(int flowRateIndex);
int FlowRateIndex(int capillarySpeed);
// The threshold line's caption: "FSC Gap: 50.00".
QString ThresholdCaption(double position);

struct TPoint
{
    double x = 0;
    double y = 0;
};
// A cross cursor moved: x and y within 1..4095.
TPoint ClampGatingCursor(const TPoint& p);
// The cursor edits' "%8.2f".
QString CursorEditText(double value);

// "- Total Count" as "%4d" and "- Cells/µL" as count / volume "%6.1f" (0 without a volume).
QString TotalCountText(int32_t count);
QString CellsPerMicrolitreText(int32_t count, double volume);
} // namespace ReducedTables
