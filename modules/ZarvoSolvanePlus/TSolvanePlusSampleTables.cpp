/*
 * Turns typed dilution and volume texts into bounded numbers, decides when two controls may be
 * used, names converted files and rearranges a results table for the report. The functions keep no
 * state: the caller passes in texts, limits and flags and applies the answer. For a sample value,
 * TypedSampleValue serves each keystroke and LeftSampleValue gives the final number, both parsing
 * through Number.
 */
#include "TSolvanePlusSampleTables.h"

#include "vcl/TVclFormat.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace SolvanePlus
{
namespace
{
std::optional<double> Number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

QString SampleValueText(double value)
{
    return Vcl::FormatFloat(QStringLiteral("###0.##"), value);
}

std::optional<QString> TypedSampleValue(const QString& text, TLimits limits)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = Number(text);
    if (!value || (*value >= limits.Minimum && *value <= limits.Maximum))
        return std::nullopt;
    // With the dilution limits, "0" becomes "0.01" and "200000" becomes "100000".
    return SampleValueText(*value < limits.Minimum ? limits.Minimum : limits.Maximum);
}

double LeftSampleValue(const QString& text, TLimits limits, double previous)
{
    if (text.trimmed().isEmpty())
        return limits.Minimum;
    const std::optional<double> value = Number(text);
    if (!value)
        return previous;
    return std::clamp(*value, limits.Minimum, limits.Maximum);
}

bool SampleValueDiffers(double value, double engine)
{
    // The engine keeps single precision: 0.01 itself would read back as a hair below.
    return std::fabs(value - engine) >= 0.01 - 1e-6;
}

bool ParamNameButtonEnabled(const TControlState& s)
{
    if (!s.FullAccess)
        return false;
    // The order decides: analysis is settled by the open file alone, and a worklist run hides the
    // protocol flag.
    if (s.Analysis)
        return !s.AcquisitionFileOpen;
    if (s.WorklistRunning)
        return s.WorklistPaused || s.Adjusting;
    return !s.ProtocolRunning || s.Adjusting;
}

bool SettingsOptionEnabled(const TControlState& s)
{
    return !s.Analysis && !s.ProtocolRunning && s.FullAccess && s.InstrumentAvailable;
}

bool SettingsOptionEnabledByLoader(const TControlState& s)
{
    // Unlike SettingsOptionEnabled, this ignores InstrumentAvailable and refuses while a worklist
    // runs unpaused.
    return !s.Analysis && !(s.WorklistRunning && !s.WorklistPaused) && !s.ProtocolRunning && s.FullAccess;
}

std::optional<QString> ConvertedFileName(const QString& path, const QString& extension)
{
    // The name's own suffix only: a folder named "run.SP5x" or a name holding ".SP5" inside is no old file.
    const QString name = QFileInfo(path).fileName();
    // Both suffixes are four characters long, which chopped(4) relies on; "run.sp5" with extension
    // "X" gives "run_SolvanePlus20.X.FCS".
    for (const char* suffix : {".SP5", ".ZSP"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return path.chopped(4) + QStringLiteral("_SolvanePlus20.") + extension + QStringLiteral(".FCS");
    return std::nullopt;
}

QString ReplaceConvertedQuestion(const QString& path)
{
    return QStringLiteral("The file %1 already exists.\r\rDo you want to replace it?").arg(QFileInfo(path).fileName());
}

QString SingleAmpersands(const QString& text)
{
    QString single = text;
    return single.replace(QLatin1String("&&"), QLatin1String("&"));
}

QString ReportGatingCaption(int item, const QString& itemText)
{
    return item == 0 ? itemText : QStringLiteral("Gated on ") + SingleAmpersands(itemText);
}

TReportTable ReportTable(const QString& shown, bool gated)
{
    TReportTable table;
    table.PercentHeading = gated ? QStringLiteral("% of Gated") : QStringLiteral("% of Total");
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // Splitting an empty text still yields one empty line, so the text itself is tested too.
    if (lines.isEmpty() || shown.isEmpty())
        return table;
    // The window's columns: heading, count, x-mean, y-mean or %CV, cells per mL, percentage.
    auto cells = [](const QString& line) {
        QStringList c = line.split(QLatin1Char('\t'));
        for (QString& cell : c)
            cell = cell.trimmed();
        return c;
    };
    table.LastHeading = cells(lines.front()).value(3);
    std::size_t row = 0;
    for (int i = 1; i < lines.size(); ++i)
    {
        const QStringList c = cells(lines[i]);
        // The gated row may stand anywhere below the heading and takes none of the four row
        // places.
        if (c.value(0) == QLatin1String("Gated"))
        {
            table.GatedCount = c.value(1);
            QString percent = c.value(2);
            percent.remove(QLatin1String("(% of All Events)"));
            table.GatedPercent = percent.trimmed();
            continue;
        }
        // Moves cells per mL and percentage ahead of the two means; value() gives an empty text
        // for a missing cell, and rows past the fourth are dropped.
        if (row < table.Rows.size())
            table.Rows[row++] = {c.value(0), c.value(1), c.value(4), c.value(5), c.value(2), c.value(3)};
    }
    return table;
}
} // namespace SolvanePlus
