/*
 * Supplies the early rule set for the FCS 2.0 export as one shared form of function pointers: how
 * values are scaled by parameter name and which keyword yields the sample number.
 */
#include "generations/early/ZarvoEarlyFcs20.h"

#include <algorithm>
#include <limits>

namespace ZarvoEarlyFcs20
{
int LeadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Saturates rather than overflows: the number only names a file.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    // The limit is one above the largest int so that "-2147483648" comes out exactly, while
    // "2147483648" is cut to 2147483647. Capping at every digit keeps the 64-bit product from
    // overflowing however long the text is.
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min(limit, value * 10 + (text[i].unicode() - '0'));
    if (negative)
        return int(-value);
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// The test is case-sensitive and looks at the last character alone; an empty name gives 1.0. A
// logarithmic value of 4 becomes 4 * 255.75 = 1023.
double Factor(QByteArrayView shortName)
{
    if (shortName.endsWith('L'))
        return 255.75;
    if (shortName.endsWith('P'))
        return 0.25;
    return 1.0;
}

double Scale(QByteArrayView shortName, double value)
{
    return value * Factor(shortName);
}

int SampleNumber(const QString* cyt, const QString* sampleCounter, const QString* smno)
{
    // There is no fallback between the two keywords: when the chosen one is missing the number is
    // 0, even if the other is present.
    const QString* text = cyt && cyt->contains(QLatin1String("Fennoxar 2.0")) ? sampleCounter : smno;
    return text ? LeadingInteger(*text) : 0;
}

const ZarvoFcs20Form& Form()
{
    // The early export converts the data set as it stands, time included.
    static const ZarvoFcs20Form form{&Scale, &SampleNumber, true, &Factor};
    return form;
}
} // namespace ZarvoEarlyFcs20
