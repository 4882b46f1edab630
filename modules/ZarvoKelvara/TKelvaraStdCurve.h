// The standard curve without widgets: the set-up dialog's number lines and list texts, the chart's axis
// ranges and fitted line, the equation texts and the lines of the standard-curve CSV file.
#pragma once

#include "TKelvaraPlate.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace Kelvara
{
// One memo line as the set-up dialog's filter leaves it: trimmed, at most 8 characters, digits and at most
// one decimal point ("12a.5.3" gives "12.53").
QString FilterNumberLine(const QString& line);
QStringList FilterNumberLines(const QStringList& lines);

// The engine's list text of the lines that convert to numbers, each "0.000" and a comma ("10", "2.5" give
// "10.000,2.500,"); with positiveOnly values of 0 or less are left out.
QString ListText(const QStringList& lines, bool positiveOnly);

// An axis maximum for the largest value: that value and a tenth, rounded (halves to even) and raised to the
// next multiple of 10 (72.6 gives 80, 20 stays 20).
double AxisMaximum(double largest);

// The fitted line's two ends inside the positive quadrant of the chart.
constexpr double kLeast = 0.00001;
struct TLineEnds
{
    double X1 = kLeast, Y1 = kLeast, X2 = kLeast, Y2 = kLeast;
};
TLineEnds LineEnds(double slope, double intercept, double xMaximum, double yMaximum);

// "2.500x - 12.500", "2.500x + 1.000": the equation after "y = ".
QString EquationTerms(double slope, double intercept);

// The chart's points from the 112 positions: unknowns, group means of standards, single standards that
// differ from their group's mean; and the largest standard MFI and quantity.
struct TCurvePoint
{
    double Quantity, MFI;
};
struct TCurvePoints
{
    std::vector<TCurvePoint> Standards, RepStandards, Unknowns;
    double LargestMFI = 0, LargestQuantity = 0;
};
TCurvePoints CurvePoints(const TEnginePort& port, const std::function<double(int index)>& groupMeanMFI);

struct TStdCurveCsv
{
    QDate Date;
    QString SerialNumber;
    QString Version;
    double Slope = 0, Intercept = 0, RSquared = 0;
    std::vector<QStringList> Rows; // the list's rows, header first
};
// "05-Mar-2026": English month names whatever the locale.
QString CsvDate(const QDate& date);
// The whole file, 8-bit, CR LF.
QByteArray StdCurveCsvBytes(const TStdCurveCsv& csv);
} // namespace Kelvara
