#include "kit/TCsvText.h"

#include <algorithm>

namespace
{
bool beginsAFormula(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@").contains(text.front());
}

// An apostrophe that a reader would take for a shield: before a formula character or another apostrophe.
bool beginsAShield(QStringView text)
{
    return text.size() > 1 && text.front() == u'\'' && (beginsAFormula(text.mid(1)) || text.at(1) == u'\'');
}
} // namespace

QString csvShield(const QString& text)
{
    // Numbers and the dashes of an empty cell ("---") run nothing.
    bool harmless = false;
    if (beginsAFormula(text))
    {
        text.toDouble(&harmless);
        harmless = harmless || std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'-'; });
    }
    return (beginsAFormula(text) && !harmless) || beginsAShield(text) ? QLatin1Char('\'') + text : text;
}

QString csvUnshield(const QString& cell)
{
    return beginsAShield(cell) ? cell.mid(1) : cell;
}

QString csvQuote(const QString& cell)
{
    const QString text = csvShield(cell);
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char(',')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
