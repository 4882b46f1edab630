/*
 * Turns numbers, durations, colours and text into the toolkit's written forms, and colour text
 * back into values. Format walks its pattern once, takes the arguments in order and sends each
 * converted piece through Pad. Both colour text functions search one name table, so a name written
 * by one is read by the other. The only state that changes is the work area override, shared by
 * the whole process.
 */
#include "vcl/TVclFormat.h"

#include <QColor>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Vcl
{
namespace
{
// Empty means no override, and WorkArea then asks the screen.
QRect gWorkArea;

struct Conversion
{
    bool left = false;
    // -1 marks a number that was not given, since 0 is a real precision: "%.0f" has no decimals,
    // "%f" has two.
    int width = -1;
    int precision = -1;
    QChar type;
};

QString Pad(QString text, const Conversion& conv)
{
    // A width only widens: "%5d" of 42 puts three blanks before it, "%-5d" three after, and a
    // longer text stays whole.
    if (conv.width > text.size())
    {
        const QString fill(conv.width - text.size(), QLatin1Char(' '));
        text = conv.left ? text + fill : fill + text;
    }
    return text;
}

QString WithThousands(const QString& fixed)
{
    // "1234567.89" -> "1,234,567.89"
    const int dot = fixed.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? fixed : fixed.left(dot);
    const QString rest = dot < 0 ? QString() : fixed.mid(dot);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    // The sign is set aside, as it would count as a digit and turn "-123" into "-,123".
    if (negative)
        whole.remove(0, 1);
    // Going from the right keeps the positions still to come valid: "1234567" gets a comma at 4,
    // then at 1.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

} // namespace

QString Format(const QString& format, std::initializer_list<QVariant> args)
{
    const std::vector<QVariant> list(args);
    size_t next = 0;
    // Each argument is taken through here, so "%*.*f" uses up width, precision and value in that
    // order.
    auto take = [&]() -> QVariant { return next < list.size() ? list[next++] : QVariant(); };
    QString out;
    for (int i = 0; i < format.size(); ++i)
    {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%'))
        {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%'))
        {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Conversion conv;
        int j = i + 1;
        if (j < format.size() && format.at(j) == QLatin1Char('-'))
        {
            conv.left = true;
            ++j;
        }
        // Reads a "*" or a run of digits and leaves j on the first character after it; with
        // neither, the result is -1.
        auto number = [&](int& into) {
            if (j < format.size() && format.at(j) == QLatin1Char('*'))
            {
                into = take().toInt();
                ++j;
                return;
            }
            int value = -1;
            while (j < format.size() && format.at(j).isDigit())
            {
                value = (value < 0 ? 0 : value * 10) + format.at(j).digitValue();
                ++j;
            }
            into = value;
        };
        number(conv.width);
        if (j < format.size() && format.at(j) == QLatin1Char('.'))
        {
            ++j;
            number(conv.precision);
            // A point without digits counts as precision 0, and so does a negative "*" value.
            if (conv.precision < 0)
                conv.precision = 0;
        }
        if (j >= format.size())
        {
            // The pattern ended inside a conversion, so the rest is written as it stands: "50%"
            // stays "50%".
            out += format.mid(i);
            break;
        }
        conv.type = format.at(j).toLower();
        // The loop's own step then moves past the type letter.
        i = j;
        const QVariant arg = take();
        QString text;
        switch (conv.type.unicode())
        {
        case 'd':
        case 'u':
        {
            const qlonglong v = arg.toLongLong();
            // Two calls: one conditional expression would make every value unsigned.
            text = conv.type == QLatin1Char('u') ? QString::number(static_cast<qulonglong>(v)) : QString::number(v);
            if (conv.precision > 0)
            {
                // Zeros go between sign and digits: "%.3d" of -5 gives "-005".
                const bool negative = text.startsWith(QLatin1Char('-'));
                QString digits = negative ? text.mid(1) : text;
                digits = digits.rightJustified(conv.precision, QLatin1Char('0'));
                text = (negative ? QStringLiteral("-") : QString()) + digits;
            }
            break;
        }
        case 'x':
            text = QString::number(arg.toULongLong(), 16).toUpper();
            if (conv.precision > 0)
                text = text.rightJustified(conv.precision, QLatin1Char('0'));
            break;
        case 's':
            text = arg.toString();
            if (conv.precision >= 0)
                text = text.left(conv.precision);
            break;
        case 'f':
        case 'n':
        case 'm':
        {
            const int decimals = conv.precision < 0 ? 2 : conv.precision;
            // QString::number is the C locale whatever the process's locale is.
            text = QString::number(arg.toDouble(), 'f', decimals);
            if (conv.type != QLatin1Char('f'))
                text = WithThousands(text);
            break;
        }
        case 'e':
        {
            // The toolkit's precision is the number of significant digits (default 15): one before the point.
            const int digits = conv.precision < 0 ? 15 : std::max(1, conv.precision);
            // Qt counts the digits after the point, hence one less: "%.3e" of 1234.5 gives
            // "1.23E+03".
            text = QString::number(arg.toDouble(), 'E', digits - 1);
            break;
        }
        case 'g':
        {
            const int digits = conv.precision < 0 ? 15 : std::max(1, conv.precision);
            text = QString::number(arg.toDouble(), 'G', digits);
            break;
        }
        default:
            // An unknown letter has still used up an argument and writes only its padding.
            text = QString();
            break;
        }
        out += Pad(text, conv);
    }
    return out;
}

int64_t Round(double value)
{
    // 2.5 gives 2 and 3.5 gives 4. The value must be finite and fit 64 bits, here and in Trunc.
    return static_cast<int64_t>(std::nearbyint(value)); // the default rounding mode: halves to even
}

int64_t Trunc(double value)
{
    return static_cast<int64_t>(std::trunc(value));
}

QString MinSec(int64_t milliseconds)
{
    // Parts of a second are dropped: 6125999 ms is 6125 s, written "102:05".
    const int64_t seconds = std::max<int64_t>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10,
                                                                                  QLatin1Char('0'));
}

namespace
{
struct Named
{
    const char* name;
    TColor color;
};
constexpr Named kNames[] = {
    {"clBlack", clBlack},         {"clMaroon", clMaroon},     {"clGreen", clGreen},   {"clOlive", clOlive},
    {"clNavy", clNavy},           {"clPurple", clPurple},     {"clTeal", clTeal},     {"clGray", clGray},
    {"clSilver", clSilver},       {"clRed", clRed},           {"clLime", clLime},     {"clYellow", clYellow},
    {"clBlue", clBlue},           {"clFuchsia", clFuchsia},   {"clAqua", clAqua},     {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},   {"clMedGray", clMedGray},
    {"clNone", clNone},           {"clDefault", clDefault},
};
} // namespace

QColor ToQColor(TColor color)
{
    // Red is the low byte. Bits above the lower 24 are dropped, so clNone comes out white and
    // clDefault black; a caller who needs to tell them apart must test before converting.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QString ColorToString(TColor color)
{
    for (const Named& n : kNames)
        if (n.color == color)
            return QLatin1String(n.name);
    return QStringLiteral("$%1").arg(static_cast<uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    for (const Named& n : kNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
        {
            color = n.color;
            return true;
        }
    bool ok = false;
    // Read as 64 bits so that the range can be checked before narrowing; color is left alone on
    // failure.
    const qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    color = static_cast<TColor>(v);
    return true;
}

QRect WorkArea()
{
    if (!gWorkArea.isEmpty())
        return gWorkArea;
    if (QGuiApplication::primaryScreen())
        return QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(0, 0, 1280, 800);
}

void SetWorkArea(const QRect& area)
{
    gWorkArea = area;
}

QString FormatFloat(const QString& pattern, double value)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integral = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    // "0" and "#" both allow a decimal, but only "0" demands one: "0.0#" writes one or two.
    const int maxDecimals = int(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const int minDigits = int(integral.count(QLatin1Char('0')));
    const double scale = std::pow(10.0, maxDecimals);
    const double rounded = std::round(std::abs(value) * scale) / scale;
    QString text = QString::number(rounded, 'f', maxDecimals);
    if (maxDecimals > minDecimals)
    {
        // Drops zeros the pattern does not demand, and the point if nothing follows it: with
        // "###0.##", "10.00" shrinks to "10.", then "10".
        qsizetype end = text.size();
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        while (end > dot + 1 + minDecimals && text[end - 1] == QLatin1Char('0'))
            --end;
        if (end == dot + 1)
            end = dot;
        text.truncate(end);
    }
    qsizetype digits = text.indexOf(QLatin1Char('.'));
    if (digits < 0)
        digits = text.size();
    // Without a "0" before the point a lone zero goes: "#.##" writes 0.5 as ".5" and 0 as an empty
    // text.
    if (digits == 1 && text[0] == QLatin1Char('0') && minDigits == 0 && text.size() > 1)
        text.remove(0, 1);
    else if (digits == 1 && text == QLatin1String("0") && minDigits == 0)
        text.clear();
    // digits may be out of date after the removal above, but that happens only with minDigits 0,
    // when this loop does not run.
    for (qsizetype d = digits; d < minDigits; ++d)
        text.prepend(QLatin1Char('0'));
    // Testing the rounded value avoids a minus on zero: -0.004 with "0.00" gives "0.00".
    const bool negative = value < 0 && rounded != 0;
    return negative ? QLatin1Char('-') + text : text;
}

QString FormatExponent(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00e00");
    char text[64];
    std::snprintf(text, sizeof text, "%.2e", value);
    const QString s = QString::fromLatin1(text);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    // The exponent is read as a number and written anew, which drops the plus sign: 12345 goes
    // from "1.23e+04" to "1.23e04".
    const int exponent = s.mid(e + 1).toInt();
    return s.left(e) + QLatin1Char('e') + (exponent < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

QString FloatToStr(double value)
{
    // Small values keep plain digits too, such as "0.00001"; infinities and NaN take the other
    // form.
    if (std::isfinite(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SpreadsheetText(const QString& text, bool inFormula)
{
    QString cell = text;
    // Line ends go first, so that a "=" behind a leading line break is in front when the test
    // below looks.
    cell.remove(QLatin1Char('\r'));
    cell.remove(QLatin1Char('\n'));
    if (inFormula)
        cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    else if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    return cell;
}

QByteArray EightBitText(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(c == QChar(0x2122) ? char(0x99) : c.unicode() < 256 ? char(c.unicode()) : '?');
    return bytes;
}
} // namespace Vcl
