// The engine-free part of the result text: the row builder, the text cleaning and the number rules, which
// the oldest library's DNA-fragmentation row uses as well.
#include "generations/blue/ZarvoBlueResultText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace ZarvoBlueResultText
{
CRow& CRow::Int(long long value)
{
    m_text += QLatin1Char(' ') + QString::number(value) + QLatin1Char(',');
    return *this;
}

CRow& CRow::Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %.*f,", decimals, value);
    m_text += QLatin1String(buffer);
    return *this;
}

CRow& CRow::Text(const QString& text)
{
    m_text += QLatin1Char(' ') + text + QLatin1Char(',');
    return *this;
}

CRow& CRow::Dashes(int count, const char* dash)
{
    for (int i = 0; i < count; ++i)
        m_text += QLatin1Char(' ') + QLatin1String(dash) + QLatin1Char(',');
    return *this;
}

CRow& CRow::Raw(const QString& text)
{
    m_text += text;
    return *this;
}

QString Clean(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char(';'));
}

long long RoundHalfDown(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The rows print these with "%d": 10^x of a far marker is held to the int range.
    value = std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    const double whole = std::floor(value);
    return static_cast<long long>(value - whole > 0.5 ? whole + 1.0 : whole);
}

double Decades(double stored, bool linear)
{
    return linear ? stored : std::pow(10.0, stored);
}

long FscGain(int setting)
{
    return setting < 1 || setting > 31 ? 0 : 1L << (setting - 1);
}

double Ratio(double numerator, double denominator, double scale)
{
    return denominator == 0.0 ? 0.0 : numerator * scale / denominator;
}

double PercentCV(double mean, double stdev)
{
    return mean == 0.0 ? 0.0 : stdev / mean * 100.0;
}

} // namespace ZarvoBlueResultText
