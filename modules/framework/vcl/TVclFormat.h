// The original toolkit's number and text conventions, which the module programs' displays and files
// keep: C-locale formats, rounding, times and colours.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>

namespace Vcl
{
// Formats like the toolkit's Format: %d %u %x %s %f %e %g %n %m %% with "-", width and precision, each
// of which may be "*" (taken from the arguments). "%f", "%e", "%n" and "%m" without a precision have 2
// decimals. Always the C locale; a missing or unfit argument formats as nothing.
QString Format(const QString& format, std::initializer_list<QVariant> args);

// Round halves to the even neighbour; Trunc towards zero.
int64_t Round(double value);
int64_t Trunc(double value);

// The toolkit's FormatFloat for plain patterns of "#" and "0" digits with one optional ".": the value
// rounded (halves away from zero) to the decimals the pattern allows, "0" places always written, "#" places
// only when needed; no thousands separators. "###0.##": 2.5 as "2.5", 10 as "10", 0.125 as "0.13".
QString FormatFloat(const QString& pattern, double value);

// The toolkit's "0.00e-00": three significant digits, a lower-case e and an exponent of at least two digits,
// signed only when negative ("1.23e04", "4.50e-03", "0.00e00"); anything not finite as "0.00e00".
QString FormatExponent(double value);

// The toolkit's FloatToStr: the shortest C-locale text that reads back as the value ("0.1", "20", "10000000");
// exponent form only from 1e15 on.
QString FloatToStr(double value);

// A text that comes from outside, bound for a cell the spreadsheet program reads: line ends dropped, and a
// leading "=", "+", "-" or "@" put behind "'" so that the cell is no formula. Inside a ="..." wrapper
// (inFormula) the text is a string of the formula: line ends dropped and each '"' doubled instead.
QString SpreadsheetText(const QString& text, bool inFormula = false);

// 8-bit text as the engines write it: Latin-1, the trade-mark sign as byte 0x99, anything else "?".
QByteArray EightBitText(const QString& text);

// "nn:ss" of a duration in milliseconds (minutes not limited to two digits, negative as 0).
QString MinSec(int64_t milliseconds);

// Colours as the toolkit keeps them: 0x00BBGGRR, with the named standard colours. Every program takes the
// names from here.
using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// "clRed" for a named colour, else "$00BBGGRR".
QString ColorToString(TColor color);
// A name ("clRed", any case) or a number ("$00FF00", "255"); false when it is neither.
bool StringToColor(const QString& text, TColor& color);

// The desktop's work area (without task bars). Tests and the runner fix it; offscreen's 800 x 600 is
// no machine the programs run on.
QRect WorkArea();
void SetWorkArea(const QRect& area); // an empty rectangle restores the screen's
} // namespace Vcl
