/*
 * Holds the fixed colours and the plain rules behind markers and results boxes: naming, chaining
 * histogram ranges, rounding and turning statistics into text. The functions keep no state beyond
 * the two colour tables, which are built on first use. ResultsHeader, ResultsRow and
 * FailedResultsRow go together: each gives 13 cells in the same column order, so a change to one
 * needs the same change in the others.
 */
#include "TEightPlotMarkers.h"

#include "app/TZarvoCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace EightPlot
{
const std::array<Vcl::TColor, 40>& MarkerPalette()
{
    static const std::array<Vcl::TColor, 40> palette{
        0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x000080, 0x0099FF, 0x660099, 0x808080, 0x000000,
        0x333300, 0x006699, 0xFF9933, 0x660066, 0x330099, 0xFF00CC, 0x0066FF, 0x990000, 0x999900, 0x006600,
        0x000033, 0x000066, 0xFF9966, 0x00CC99, 0x6600CC, 0x6666CC, 0x00CCFF, 0x666600, 0x669900, 0x99FF33,
        0xFF0066, 0x000099, 0x990099, 0xFF0099, 0x009999, 0x0000CC, 0x9900CC, 0x808000, 0x008080, 0x00FFFF,
    };
    return palette;
}

const std::array<Vcl::TColor, 40>& GateColours()
{
    // Written as (red, green, blue), kept as the toolkit's $00BBGGRR.
    static const std::array<Vcl::TColor, 40> colours = [] {
        constexpr int rgb[40][3] = {
            {255, 0, 0},     {0, 0, 255},     {255, 0, 255},   {0, 255, 0},     {0, 255, 255},
            {128, 0, 0},     {255, 153, 0},   {153, 0, 102},   {128, 128, 128}, {0, 0, 0},
            {0, 51, 51},     {153, 102, 0},   {51, 153, 255},  {102, 0, 102},   {153, 0, 51},
            {204, 0, 255},   {255, 102, 0},   {0, 0, 153},     {0, 153, 153},   {0, 102, 0},
            {51, 0, 0},      {102, 0, 0},     {102, 153, 255}, {153, 204, 0},   {204, 0, 102},
            {204, 102, 102}, {255, 204, 0},   {0, 102, 102},   {0, 153, 102},   {51, 255, 153},
            {102, 0, 255},   {153, 0, 0},     {153, 0, 153},   {153, 0, 255},   {153, 153, 0},
            {204, 0, 0},     {204, 0, 153},   {0, 128, 128},   {128, 128, 0},   {255, 255, 0},
        };
        std::array<Vcl::TColor, 40> out{};
        for (int i = 0; i < 40; ++i)
            out[size_t(i)] = rgb[i][0] | (rgb[i][1] << 8) | (rgb[i][2] << 16);
        return out;
    }();
    return colours;
}

QString NewMarkerName(int plot, int slot) { return QStringLiteral("P%1.M%2").arg(plot).arg(slot + 1); }

QString RetryMarkerName(const QString& base, int retry)
{
    if (retry < 1 || retry > 26)
        return {};
    return base + QChar(char16_t(u'a' + retry - 1));
}

// Walks up from the moved slot and then down, handing each used neighbour the edge it must meet.
// With {0,10}, {10,20}, {20,30} and the middle one moved to {12,25}, slot 2 becomes {25,30} and
// slot 0 becomes {0,12}; the result is 2, 0. An unused or out-of-range moved slot changes nothing.
std::vector<int> ChainHistogramRanges(std::vector<THistoRange>& ranges, int moved)
{
    std::vector<int> changed;
    if (moved < 0 || moved >= int(ranges.size()) || !ranges[size_t(moved)].used)
        return changed;
    double b = ranges[size_t(moved)].hi;
    for (int i = moved + 1; i < int(ranges.size()); ++i)
    {
        THistoRange& r = ranges[size_t(i)];
        if (!r.used)
            continue;
        if (r.lo != b)
        {
            // A range overrun by its neighbour shrinks to zero width at the new edge instead of
            // turning round: {20,30} pushed to 35 becomes {35,35}, and 35 is passed on to the next
            // slot.
            if (r.hi < b)
                r.hi = b;
            r.lo = b;
            changed.push_back(i);
        }
        b = r.hi;
    }
    b = ranges[size_t(moved)].lo;
    for (int i = moved - 1; i >= 0; --i)
    {
        THistoRange& r = ranges[size_t(i)];
        if (!r.used)
            continue;
        if (r.hi != b)
        {
            if (b < r.lo)
                r.lo = b;
            r.hi = b;
            changed.push_back(i);
        }
        b = r.lo;
    }
    return changed;
}

// The value 1 gives 0 too, so the result alone does not tell it from a value that has no
// logarithm.
double SafeLog10(double value) { return value > 0 ? std::log10(value) : 0; }

double RoundToEngine(double value) { return Vcl::FormatFloat(QStringLiteral("0.00000"), value).toDouble(); }

QString FormatConcentration(double value) { return Vcl::FormatExponent(value); }

float CellsPerMl(int count, double dilution, double flowVolume)
{
    // Written as a negated test so that a NaN volume also gives 0. For 500 cells, dilution 2 and
    // 50 µL the result is 500 * 2 / 50 * 1000 = 20000.
    if (!(flowVolume > 0))
        return 0;
    return float(count * dilution / flowVolume * 1000);
}

QStringList ResultsHeader(bool histogram)
{
    if (histogram)
        return {QString(), QStringLiteral("Count"), QStringLiteral("%Total"), QStringLiteral("%Gated"),
                QStringLiteral("x-Geo. Mean"), QStringLiteral("x-Mean"), QStringLiteral("x-Median"),
                QStringLiteral("x-%CV"), QStringLiteral("Cells/mL"), QString(), QString(), QString(), QString()};
    return {QString(), QStringLiteral("Count"), QStringLiteral("%Total"), QStringLiteral("%Gated"),
            QStringLiteral("x-Geo. Mean"), QStringLiteral("y-Geo. Mean"), QStringLiteral("x-Mean"),
            QStringLiteral("y-Mean"), QStringLiteral("x-Median"), QStringLiteral("y-Median"),
            QStringLiteral("x-%CV"), QStringLiteral("y-%CV"), QStringLiteral("Cells/mL")};
}

QStringList ResultsRow(const QString& name, const RegionStatistics& s, bool histogram, bool gated, double dilution,
                       double flowVolume)
{
    // With a count below 1 the means, medians and CVs have no value and show dashes, while the
    // count itself is still printed.
    auto value = [&](float v) { return s.count < 1 ? QStringLiteral("---") : QString::asprintf("%6.2f", double(v)); };
    QStringList row{name, QString::asprintf("%6d", s.count), QString::asprintf("%3.2f%%", double(s.percentTotal)),
                    gated ? QString::asprintf("%3.2f%%", double(s.percentGated)) : QStringLiteral("---")};
    const QString cells = FormatConcentration(CellsPerMl(s.count, dilution, flowVolume));
    if (histogram)
    {
        row << value(s.xGeometricMean) << value(s.xMean) << value(s.xMedian) << value(s.xCV) << cells;
        // Four blanks bring the 9 histogram cells up to the 13 of a dot plot.
        row << QString() << QString() << QString() << QString();
    }
    else
        row << value(s.xGeometricMean) << value(s.yGeometricMean) << value(s.xMean) << value(s.yMean)
            << value(s.xMedian) << value(s.yMedian) << value(s.xCV) << value(s.yCV) << cells;
    return row;
}

QStringList FailedResultsRow(const QString& name, bool histogram)
{
    QStringList row{name};
    // Column 8 is the last one a histogram fills, so 9 to 12 stay blank as in ResultsRow.
    for (int c = 1; c <= 12; ++c)
        row << (histogram && c > 8 ? QString() : QStringLiteral("---"));
    return row;
}
} // namespace EightPlot
