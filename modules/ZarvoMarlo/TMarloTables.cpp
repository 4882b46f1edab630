/*
 * Holds the window's fixed names and its calculations as functions that know nothing of widgets or
 * the engine. Events are limited and binned on a log scale, markers are kept in order, cursor
 * positions are turned into a gate rectangle and back, and counts become the text of the results
 * table. Markers are numbered from 1, with 0 for none, while the arrays behind them start at 0.
 * Several tables are tied together by position, so their entries cannot be reordered one table at
 * a time.
 */
#include "TMarloTables.h"

#include <algorithm>
#include <cmath>

namespace Marlo
{
namespace
{
const double kLogTop = std::log10(4096.0); // what a drawn coordinate is limited to
} // namespace

const std::array<QString, 4>& Parameters()
{
    static const std::array<QString, 4> names = {QStringLiteral("FS-P"), QStringLiteral("FL1-P"),
                                                 QStringLiteral("FS-PL"), QStringLiteral("FL1-PL")};
    return names;
}

QString EventsOfInterestX(bool logBox)
{
    return logBox ? QStringLiteral("FS-PL") : QStringLiteral("FS-P");
}

QString MarkerRegion(int marker)
{
    return QStringLiteral("PM1 histogram M%1").arg(marker);
}

const std::array<QString, 11>& Gates()
{
    // MarkerGate depends on this order: events of interest at 0, the ungated marker gates at 1 to
    // 3, the gated ones at 4 to 6.
    static const std::array<QString, 11> gates = {
        kEventsOfInterest,
        QStringLiteral("Non Apoptotic Histogram Plot M1"),
        QStringLiteral("Apoptotic 1 Histogram Plot M2"),
        QStringLiteral("Apoptotic 2 Histogram Plot M3"),
        QStringLiteral("Gated Non Apoptotic Dot Plot Gated Histogram Plot M1"),
        QStringLiteral("Gated Apoptotic 1 Dot Plot Gated Histogram Plot M2"),
        QStringLiteral("Gated Apoptotic 2 Dot Plot Gated Histogram Plot M3"),
        QStringLiteral("Apoptotic Dot Plot"),
        QStringLiteral("Non Apoptotic Dot Plot"),
        QStringLiteral("Gated Apoptotic Dot Plot Gated Dot Plot"),
        QStringLiteral("Gated Non Apoptotic Dot Plot Gated Dot Plot"),
    };
    return gates;
}

QString MarkerGate(int marker, bool gated)
{
    // An out-of-range marker is moved to the nearest valid one. Marker 2 gives index 2 ungated and
    // 2 + 3 = 5 gated.
    const int k = std::clamp(marker, 1, 3);
    return Gates()[size_t(k + (gated ? 3 : 0))];
}

QString RowCaption(int marker)
{
    static const std::array<QString, 3> rows = {QStringLiteral("Non Apoptotic (M1)"),
                                                QStringLiteral("Apoptotic 1 (M2)"),
                                                QStringLiteral("Apoptotic 2 (M3)")};
    return rows[size_t(std::clamp(marker, 1, 3) - 1)];
}

const QStringList& ColumnHeaders()
{
    static const QStringList headers = {QStringLiteral("% Total"), QStringLiteral("% Gated"),
                                        QStringLiteral("Cells/mL"), QStringLiteral("FSC Int"),
                                        QStringLiteral("PM1 MFI")};
    return headers;
}

TMarkers StartMarkers()
{
    return {{{1, 5}, {50, 500}, {500, 5000}}};
}

double MarkerBarHeight(int marker)
{
    static const std::array<double, 3> heights = {40, 50.4, 60};
    return heights[size_t(std::clamp(marker, 1, 3) - 1)];
}

// Keeps M1 below M2 by moving only the dragged marker; M3 is merely rounded. With M2 at 50..500,
// an M1 dragged to 1..60 becomes 1..49, and one dragged to 70..90, wholly past M2's start, becomes
// 48..49.
void ConstrainDraggedMarker(TMarkers& markers, int moved)
{
    if (moved < 1 || moved > 3)
        return;
    TMarkerRange& m = markers[size_t(moved - 1)];
    m.minimum = double(Vcl::Round(m.minimum));
    m.maximum = double(Vcl::Round(m.maximum));
    TMarkerRange& m1 = markers[0];
    TMarkerRange& m2 = markers[1];
    if (moved == 1 && m1.maximum >= m2.minimum)
    {
        if (m1.minimum >= m2.minimum)
            m1.minimum = m2.minimum - 2;
        m1.maximum = m2.minimum - 1;
    }
    else if (moved == 2 && m2.minimum <= m1.maximum)
    {
        // An M2 dragged wholly below M1's end is rebuilt just above it: with M1 ending at 5, 3..4
        // becomes 6..7.
        if (m2.maximum <= m1.maximum)
            m2.maximum = m1.maximum + 2;
        m2.minimum = m1.maximum + 1;
    }
}

// Equal bounds are widened, reversed ones swapped, and the lower raised to 1. Typing 0 and 0 gives
// 0..1, then 1..1, and finally 1..2. There is no upper limit here; SelectedMarker applies 4096.
TMarkerRange TypedMarker(double lower, double upper)
{
    if (lower == upper)
        upper = lower + 1;
    if (lower > upper)
        std::swap(lower, upper);
    if (lower < 1)
        lower = 1;
    // Both bounds typed below 1 would leave the upper under the raised lower: keep the range one channel.
    if (upper <= lower)
        upper = lower + 1;
    return {lower, upper};
}

TMarkerRange SelectedMarker(const TMarkerRange& range)
{
    return {std::min(range.minimum, 4096.0), std::min(range.maximum, 4096.0)};
}

QString MarkerCaption(const TMarkerRange& range)
{
    return Vcl::Format(QStringLiteral("Min=%4f, Max=%4f"), {range.minimum, range.maximum});
}

int MarkerCount(int spinValue)
{
    return std::clamp(spinValue, 2, 3);
}

// Only the PM1 value has a lower limit; the FSC value is capped at the top alone.
std::pair<double, double> LimitDot(double fscLog, double pm1Log)
{
    return {std::min(fscLog, kLogTop), std::clamp(pm1Log, 0.0, kLogTop)};
}

int HistogramBin(double pm1Log)
{
    // Single precision as the window computes it; the top of the range lands in bin 255.
    const float y = float(std::clamp(pm1Log, 0.0, kLogTop));
    // A step is about 0.01417 decades, so a value of 2.0 (channel 100) gives 141.19 and falls in
    // bin 141.
    const float step = float(std::log10(4095.0) / 255.0);
    return std::clamp(int(std::trunc(y / step)), 0, kBins - 1);
}

// The left edge of a bin, the inverse of HistogramBin's division: bar 141 stands at about 1.997.
double BarX(int bar)
{
    return std::log10(4095.0) * bar / 255.0;
}

int BinMarker(int markerCount, const std::function<bool(int marker)>& inMarker)
{
    int found = 0;
    // Counting down lets the lowest-numbered marker win where markers overlap.
    for (int k = std::min(markerCount, 3); k >= 1; --k)
        if (inMarker(k))
            found = k;
    return found;
}

void THistogram::Reset()
{
    counts.fill(0);
    marker.fill(0);
}

void THistogram::CountAnalysisEvent(int bin, int markerNumber)
{
    if (bin < 0 || bin >= kBins)
        return;
    ++counts[size_t(bin)];
    // A bin keeps the marker of the last event counted in it, so the order of events decides the
    // colour of a mixed bin.
    marker[size_t(bin)] = int8_t(markerNumber);
}

// Bins 0 and 1 are left out while adjusting. The result tells whether the event was counted, and
// DropAdjustEvent applies the same limits so that counting and dropping stay balanced.
bool THistogram::CountAdjustEvent(int bin)
{
    if (bin <= 1 || bin >= kBins)
        return false;
    ++counts[size_t(bin)];
    return true;
}

void THistogram::DropAdjustEvent(int bin)
{
    if (bin > 1 && bin < kBins && counts[size_t(bin)] > 0)
        --counts[size_t(bin)];
}

Vcl::TColor MarkerColor(int marker)
{
    switch (marker)
    {
    case 1:
        return kM1Color;
    case 2:
        return kM2Color;
    case 3:
        return kM3Color;
    default:
        return kUngatedDot;
    }
}

TRefreshRate RefreshRate(int itemIndex)
{
    static const std::array<uint16_t, 3> kept = {0, 100, 1000};
    TRefreshRate r;
    r.dotsKept = kept[size_t(std::clamp(itemIndex, 0, 2))];
    r.bufferCapacity = std::min<int32_t>(r.dotsKept, 1000);
    r.maxPoints = r.dotsKept;
    return r;
}

int32_t ThresholdEditValue(double position)
{
    return int32_t(Vcl::Trunc(position));
}

// Blank text, or a dash where that means empty, falls back to the current value; anything else is
// returned untrimmed and unchecked.
QString ExitEditText(const QString& text, double current, bool dashIsEmpty)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (dashIsEmpty && t.contains(QLatin1Char('-'))))
        return PositionEditText(current);
    return text;
}

QString PositionEditText(double value)
{
    return Vcl::Format(QStringLiteral("%8.0f"), {value});
}

QString MarkerEditText(double value)
{
    return Vcl::Format(QStringLiteral("%.0f"), {value});
}

// Any dash stands for 10, and values above 10000 are cut to it. "200" gives bars at 100, 126 and
// 150. Text that is not a number returns before the maximum and bars are set.
TCountScale CountScale(const QString& text)
{
    TCountScale s;
    s.text = text;
    if (s.text.contains(QLatin1Char('-')))
        s.text = QStringLiteral("10");
    bool ok = false;
    double value = s.text.trimmed().toDouble(&ok);
    if (!ok)
        return s;
    if (value > 10000)
    {
        value = 10000;
        s.text = QStringLiteral("10000");
    }
    s.ok = true;
    s.maximum = value;
    s.bars = {value * 0.50, value * 0.63, value * 0.75};
    return s;
}

TTermination TerminationCount(int32_t value, int32_t minimum, int32_t maximum, bool adjusting)
{
    TTermination t;
    // A maximum below the minimum is raised to it, because std::clamp is undefined for reversed
    // limits.
    t.count = std::clamp(value, minimum, std::max(minimum, maximum));
    t.send = !adjusting;
    return t;
}

QStringList ActiveGates(bool gated, int markerCount)
{
    QStringList active;
    if (gated)
        active << kEventsOfInterest;
    for (int k = 1; k <= MarkerCount(markerCount); ++k)
        active << MarkerGate(k, gated);
    return active;
}

double GatingCursorEdit(double value)
{
    return value < 1 ? 1 : value;
}

// Zero and negative values give 0, the same as a value of 1, so no infinity or NaN reaches the
// rectangle.
double SafeLog10(double value)
{
    return value > 0 ? std::log10(value) : 0;
}

// Y is converted to decades in either case, x only on a log axis: a cursor at (500, 50) gives x
// 500 and y 1.69897 on a linear axis. RectCursors needs the same logX to reverse it.
TRect CursorRect(const TPoint& cursor1, const TPoint& cursor2, bool logX)
{
    TRect r;
    r.x1 = logX ? SafeLog10(cursor1.x) : cursor1.x;
    r.x2 = logX ? SafeLog10(cursor2.x) : cursor2.x;
    r.y1 = SafeLog10(cursor1.y);
    r.y2 = SafeLog10(cursor2.y);
    return r;
}

std::pair<TPoint, TPoint> RectCursors(const TRect& rect, bool logX)
{
    auto x = [logX](double v) { return logX ? std::pow(10.0, v) : v; };
    return {{x(rect.x1), std::pow(10.0, rect.y1)}, {x(rect.x2), std::pow(10.0, rect.y2)}};
}

QString ResultCellName(int marker, int column)
{
    // The same column order as ColumnHeaders and the rows of ResultCells. Marker 2, column 0 gives
    // "LbM2Total".
    static const std::array<const char*, 5> columns = {"Total", "Gated", "Concen", "FSCInt", "PM1MFI"};
    return QStringLiteral("LbM%1%2").arg(marker).arg(QLatin1String(columns[size_t(std::clamp(column, 0, 4))]));
}

std::array<std::array<QString, 5>, 3> ResultCells(const TResultsInput& in)
{
    std::array<std::array<QString, 5>, 3> cells;
    const int n = MarkerCount(in.markerCount);
    for (int k = 0; k < 3; ++k)
    {
        auto& row = cells[size_t(k)];
        if (k >= n)
        {
            row.fill(kNoValue);
            continue;
        }
        const TMarkerCounts& m = in.markers[size_t(k)];
        // With 500 events in the marker, 2,000 in total, 800 of interest and a volume of 4, the
        // row starts 25.00 and 62.50, and the concentration is 125000 per mL.
        row[0] = Vcl::Format(QStringLiteral("%4.2f"), {Percent(m.count, in.total)});
        row[1] = in.gated ? Vcl::Format(QStringLiteral("%4.2f"), {Percent(m.count, in.eventsOfInterest)}) : kNoValue;
        row[2] = FormatConcentration(CellsPerMl(m.count, in.volume));
        row[3] = Vcl::Format(QStringLiteral("%6.2f"), {m.fscMean});
        row[4] = Vcl::Format(QStringLiteral("%6.2f"), {m.pm1Mean});
    }
    return cells;
}

QString FormatConcentration(double value) { return Vcl::FormatExponent(value); }

double CellsPerMl(int32_t count, double volume)
{
    // The factor 1000 turns a count per microlitre into one per millilitre. Without a positive
    // volume the result is 0.
    return volume > 0 ? count / volume * 1000.0 : 0.0;
}

double Percent(int32_t count, int32_t base)
{
    return base < 1 ? 0.0 : count * 100.0 / base;
}

} // namespace Marlo
