/*
 * Turns typed number lines into clean text and engine lists, and works out the chart's axis
 * maximum, line ends and points and the CSV file's bytes. The functions keep no state between
 * calls: they work from their arguments, and the points are read through the engine port. Number
 * gives list values, equation and goodness of fit the same three decimals, and kLeast is the
 * positive floor that line ends and points share.
 */
#include "TKelvaraStdCurve.h"

#include "vcl/TVclFormat.h"

#include <cmath>
#include <map>

namespace Kelvara
{
namespace
{
// One correction of the memo's filter; the dialog writes it back, which raises the change again.
QString FilterStep(const QString& line)
{
    const QString trimmed = line.trimmed();
    // The cut to 8 comes before the character check, so characters beyond it are lost even if one
    // before it is dropped later: "1234567a9" becomes "1234567a", then "1234567".
    if (trimmed.size() > 8)
        return trimmed.left(8);
    bool point = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i)
    {
        const QChar c = trimmed[i];
        // isDigit also accepts the digits of other scripts; the limit keeps 0 to 9 only.
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (c == QLatin1Char('.') && !point)
        {
            point = true;
            continue;
        }
        return trimmed.left(i) + trimmed.mid(i + 1);
    }
    return trimmed;
}

QString Number(double value) { return Vcl::FormatFloat(QStringLiteral("0.000"), value); }
} // namespace

QString FilterNumberLine(const QString& line)
{
    QString current = line;
    // A step either returns its input or a shorter text, so the loop ends. Trimming is repeated
    // because a cut can leave a blank at the end.
    for (;;)
    {
        const QString next = FilterStep(current);
        if (next == current)
            return current;
        current = next;
    }
}

QStringList FilterNumberLines(const QStringList& lines)
{
    QStringList filtered;
    filtered.reserve(lines.size());
    for (const QString& line : lines)
        filtered << FilterNumberLine(line);
    return filtered;
}

QString ListText(const QStringList& lines, bool positiveOnly)
{
    QString text;
    for (const QString& line : lines)
    {
        bool ok = false;
        const double value = line.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || (positiveOnly && value <= 0))
            continue;
        text += Number(value) + QLatin1Char(',');
    }
    return text;
}

double AxisMaximum(double largest)
{
    int64_t rounded = Vcl::Round(largest + largest / 10);
    // 50 gives 55 and is raised to 60. The division drops the fraction towards zero, which already
    // moves a negative value up, so only positive ones get the extra 1.
    if (rounded % 10 != 0)
        rounded = (rounded / 10 + (rounded > 0 ? 1 : 0)) * 10;
    return double(rounded);
}

TLineEnds LineEnds(double m, double c, double xMaximum, double yMaximum)
{
    TLineEnds line;
    // A nearly level line is kept away from the divisions by m and simply runs to xMaximum.
    const bool flat = std::fabs(m) < 0.001;
    if (c >= 0)
        line.Y1 = c;
    else if (!flat)
        line.X1 = -c / m;
    if (flat)
    {
        line.X2 = xMaximum;
        line.Y2 = c + m * xMaximum;
    }
    else
    {
        // A falling line ends where it meets the x axis, a rising one at the top of the chart.
        line.Y2 = m > 0 ? yMaximum : kLeast;
        // With m 2.5, c -12.5 and yMaximum 100 the line starts at x 5 and reaches the top at x 45.
        // If xMaximum is 40 it is cut there, at y 87.5.
        line.X2 = (line.Y2 - c) / m;
        if (line.X2 > xMaximum)
        {
            line.X2 = xMaximum;
            line.Y2 = m * xMaximum + c;
        }
    }
    // Nothing of the line outside the positive quadrant (a falling line below the x axis, a flat one below 0).
    if (line.X1 < kLeast)
        line.X1 = kLeast;
    // X1 must have its final value first. A line wholly left of the y axis then shrinks to a point
    // instead of running backwards.
    if (line.X2 < line.X1)
        line.X2 = line.X1;
    if (line.Y2 < kLeast)
        line.Y2 = kLeast;
    return line;
}

QString EquationTerms(double slope, double intercept)
{
    return Number(slope) + (intercept >= 0 ? QStringLiteral("x + ") : QStringLiteral("x - ")) +
           Number(std::fabs(intercept));
}

TCurvePoints CurvePoints(const TEnginePort& port, const std::function<double(int index)>& groupMeanMFI)
{
    TCurvePoints points;
    std::map<int, double> groupMeans; // replicate number -> mean MFI
    for (int index = 0; index < kPositions; ++index)
    {
        const TWellInfo info = ReadWellInfo(port, index);
        // A negative MFI or quantity means there is no point to draw; zero is kept and raised to
        // kLeast below.
        if (info.MFI < 0 || info.Quantity < 0)
            continue;
        const double mfi = std::max(double(info.MFI), kLeast);
        const double quantity = std::max(double(info.Quantity), kLeast);
        if (info.Type == Unknown)
        {
            points.Unknowns.push_back({quantity, mfi});
            continue;
        }
        if (info.Type != Standard)
            continue;
        if (info.Replicate < 0)
            points.Standards.push_back({quantity, mfi});
        else
        {
            auto group = groupMeans.find(info.Replicate);
            if (group == groupMeans.end())
            {
                // The group's first usable position supplies the index for the mean and the
                // quantity it is drawn at, so groupMeanMFI is called once for a replicate number.
                group = groupMeans.emplace(info.Replicate, groupMeanMFI(index)).first;
                points.Standards.push_back({quantity, group->second});
            }
            // Standards of 100 and 110 with mean 105 give one mean point and two single ones. A
            // standard equal to its mean is not drawn twice.
            if (mfi != group->second)
                points.RepStandards.push_back({quantity, mfi});
        }
        // Only standards get this far, so unknowns do not stretch the axes. The single value
        // counts, not the mean: 110 in the example above.
        points.LargestMFI = std::max(points.LargestMFI, mfi);
        points.LargestQuantity = std::max(points.LargestQuantity, quantity);
    }
    return points;
}

QString CsvDate(const QDate& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // This must come before the table is used: an invalid date has month 0, which would index
    // before its start.
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QByteArray StdCurveCsvBytes(const TStdCurveCsv& csv)
{
    QStringList lines;
    lines << QStringLiteral("Current Date - ") + CsvDate(csv.Date);
    // The label takes 27 of the 37 characters, which leaves 10 for the serial number.
    lines << (QStringLiteral("Instrument Serial Number - ") + csv.SerialNumber).left(37);
    lines << QStringLiteral("Software Name - Zarvo Kelvara\u2122");
    lines << QStringLiteral("Version Number - ") + csv.Version;
    lines << QString() << QString();
    lines << QStringLiteral("Linear Regression Equation :  y = ") + EquationTerms(csv.Slope, csv.Intercept);
    lines << QStringLiteral("Goodness of Fit :  R\u00b2 = ") + Number(csv.RSquared);
    lines << QString() << QString();
    for (const QStringList& row : csv.Rows)
    {
        // Column 0 is a label the operator typed: a string of the ="..." formula that keeps it text. The
        // other cells are the list's numbers, well names and "-", written as they stand.
        QString line = QStringLiteral("=\"") + Vcl::SpreadsheetText(row.value(0), true) + QStringLiteral("\", ");
        for (qsizetype c = 1; c < row.size(); ++c)
            line += row[c] + QStringLiteral(", ");
        lines << line;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Vcl::EightBitText(line) + "\r\n";
    return bytes;
}
} // namespace Kelvara
