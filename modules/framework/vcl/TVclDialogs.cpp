/*
 * Splits the filter at its bars into pairs of text and patterns and writes each non-empty pair in
 * Qt's form.
 */
#include "vcl/TVclDialogs.h"

namespace Vcl
{
QStringList QtNameFilters(const QString& vclFilter)
{
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList filters;
    // An odd last part has no partner, and value() then gives empty patterns; a trailing bar
    // leaves an empty pair, which is skipped.
    for (qsizetype i = 0; i < parts.size(); i += 2)
    {
        const QString text = parts[i].trimmed();
        const QString patterns =
            parts.value(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        if (text.isEmpty() && patterns.isEmpty())
            continue;
        filters << (patterns.isEmpty() ? text
                                       : (text.isEmpty() ? patterns : text) + QStringLiteral(" (") +
                                             patterns + QLatin1Char(')'));
    }
    return filters;
}

QString QtFilter(const QString& vclFilter)
{
    return QtNameFilters(vclFilter).join(QStringLiteral(";;"));
}
} // namespace Vcl
