/*
 * Turns gains, flow rates, cursor positions and counts into the windows' texts and limits, with
 * plain functions that keep no state.
 */
#include "TReducedTables.h"

#include "vcl/TVclFormat.h"

#include <algorithm>

namespace ReducedTables
{
QString GainText(int gain)
{
    if (gain < 1 || gain > 8)
        return QString();
    // Each gain step doubles the factor: gain 3 shifts 1 by 2 and gives "x 4", gain 8 gives "x
    // 128".
    return QStringLiteral("x %1").arg(1 << (gain - 1));
}

QStringList GainChoices()
{
    QStringList choices;
    for (int gain = 1; gain <= 8; ++gain)
        choices << GainText(gain);
    return choices;
}

QString GainLabel(int gain)
{
    return QStringLiteral("FSC Gain: ") + GainText(gain);
}

int CapillarySpeed(int flowRateIndex)
{
    return flowRateIndex == 0 ? 5 : 2;
}

int FlowRateIndex(int capillarySpeed)
{
    return capillarySpeed == 5 ? 0 : 1;
}

QString ThresholdCaption(double position)
{
    return Vcl::Format(QStringLiteral("FSC Gap: %4f"), {position});
}

TPoint ClampGatingCursor(const TPoint& p)
{
    // Each axis is limited on its own: (0, 5000) becomes (1, 4095).
    return {std::clamp(p.x, 1.0, 4095.0), std::clamp(p.y, 1.0, 4095.0)};
}

QString CursorEditText(double value)
{
    return Vcl::Format(QStringLiteral("%8.2f"), {value});
}

QString TotalCountText(int32_t count)
{
    return Vcl::Format(QStringLiteral("%4d"), {count});
}

QString CellsPerMicrolitreText(int32_t count, double volume)
{
    // 1200 cells in 4 µL give 300.0; the test keeps a zero volume out of the division.
    return Vcl::Format(QStringLiteral("%6.1f"), {volume > 0 ? count / volume : 0.0});
}
} // namespace ReducedTables
