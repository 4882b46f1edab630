// The data and the pure rules of the eight-plot window's markers, results boxes and gates: the palettes,
// new marker names, the chaining of histogram ranges, the engine's rounding of octagon vertices and the
// statistics formats.
#pragma once

#include "vcl/TVclFormat.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct RegionStatistics;

namespace EightPlot
{
// Marker kinds as the window keeps them: 0 histogram range, then the engine's dot-plot types.
enum TMarkerKind
{
    mkHistogram = 0,
    mkRectangle = 1,
    mkQuadrant = 2,
    mkEllipse = 3,
    mkOctagon = 4,
};
inline constexpr int kMaxMarkers = 10;

// The 40 colours new markers take, $00BBGGRR.
const std::array<Vcl::TColor, 40>& MarkerPalette();
// The 40 colours new gates take, $00BBGGRR.
const std::array<Vcl::TColor, 40>& GateColours();

// "P" + plot + ".M" + (slot + 1).
QString NewMarkerName(int plot, int slot);
// The name of the given retry (1 is "a") of a refused new name: the base and one letter, "a" to "z";
// empty when no letter is left.
QString RetryMarkerName(const QString& base, int retry);

// A histogram marker's range in data units; unused slots are skipped without breaking the chain.
struct THistoRange
{
    bool used = false;
    double lo = 0;
    double hi = 0;
};
// Chains the ranges in slot order around the moved one so that each starts where the previous one ends;
// gives the slots changed.
std::vector<int> ChainHistogramRanges(std::vector<THistoRange>& ranges, int moved);

// Log10 of values above 0, else 0.
double SafeLog10(double value);
// What the engine keeps of an octagon coordinate: formatted "0.00000" and read back.
double RoundToEngine(double value);

// "0.00e-00": two decimals, a lower-case e, an exponent of at least two digits, a sign only when negative.
QString FormatConcentration(double value);
// Cells per mL: count x dilution / flow volume (µL) x 1000, single precision; 0 without a flow volume.
float CellsPerMl(int count, double dilution, double flowVolume);

// One row of a results box, the row name first and 12 columns after it, as the box shows them.
QStringList ResultsRow(const QString& name, const RegionStatistics& stats, bool histogram, bool gated,
                       double dilution, double flowVolume);
// The row of a marker whose statistics the engine could not compute.
QStringList FailedResultsRow(const QString& name, bool histogram);
// The header row of a results box (column 0 empty).
QStringList ResultsHeader(bool histogram);
} // namespace EightPlot
