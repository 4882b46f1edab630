// The five-parameter window's sample values, control states, converted-file names and report tables,
// without widgets or core. Tests and benchmarks link them with the window's other rules.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SolvanePlus
{
// ---- Dilution factor and original volume ---------------------------------------------------------------
struct TLimits
{
    double Minimum;
    double Maximum;
};
inline constexpr TLimits kDilutionLimits{0.01, 100000};
inline constexpr TLimits kVolumeLimits{0.1, 10000000};
// "###0.##"
QString SampleValueText(double value);
// While typing: the nearer limit's text for a number outside the limits; none for an empty text, a number
// inside them or no number (left as typed).
std::optional<QString> TypedSampleValue(const QString& text, TLimits limits);
// On leaving: an empty text is the minimum; a number is brought inside the limits; no number keeps previous.
double LeftSampleValue(const QString& text, TLimits limits, double previous);
// The engine takes a value only when it differs from its own by 0.01 or more.
bool SampleValueDiffers(double value, double engine);

// ---- Control states ------------------------------------------------------------------------------------
struct TControlState
{
    bool FullAccess = true;
    bool Analysis = false;
    bool AcquisitionFileOpen = false; // an acquisition data file is open
    bool WorklistRunning = false;
    bool WorklistPaused = false;
    bool Adjusting = false;
    bool ProtocolRunning = false;
    bool InstrumentAvailable = true;
};
// "Change Parameter Names".
bool ParamNameButtonEnabled(const TControlState& state);
// "Configure Settings" after the framework's control states, and after its loader buttons.
bool SettingsOptionEnabled(const TControlState& state);
bool SettingsOptionEnabledByLoader(const TControlState& state);

// ---- Old data files ------------------------------------------------------------------------------------
inline const QString kOldFileQuestion = QStringLiteral(
    "This is an old format file. This needs to be converted to new format file before analysis.\r\rDo you want to "
    "convert?");
inline const QString kConversionFailed = QStringLiteral("File could not be converted to new format");
inline const QString kConversionDone = QStringLiteral("File successfully converted.");
// The converted file beside an old one: the file name's own suffix ".SP5" or ".ZSP" (in any case) is
// replaced by "_SolvanePlus20", ".", the engine's extension and ".FCS"; none for any other name.
std::optional<QString> ConvertedFileName(const QString& path, const QString& extension);
// Asked before an existing converted file is replaced.
QString ReplaceConvertedQuestion(const QString& path);

// ---- Report --------------------------------------------------------------------------------------------
// "&&" shows as one ampersand, everywhere in the text.
QString SingleAmpersands(const QString& text);
// Over plots 2 and 3: the item's own text for item 0 ("All Events"), else "Gated on " and the item's text.
QString ReportGatingCaption(int item, const QString& itemText);
// A results table of plot 2 or 3 as the report prints it, from the table the window shows (rows of cells
// apart by tabs: the heading row, the marker rows, the gated row).
struct TReportTable
{
    QString PercentHeading; // "% of Gated" when gated, "% of Total" otherwise
    QString LastHeading;    // "y-Mean" or "% CV", as shown
    // Four rows: heading, count, cells per mL, percentage, x-mean, y-mean or %CV; rows the window has not
    // stay empty.
    std::array<std::array<QString, 6>, 4> Rows{};
    QString GatedCount;
    QString GatedPercent; // without its "(% of All Events)", which the report prints apart
};
TReportTable ReportTable(const QString& shown, bool gated);
} // namespace SolvanePlus
