/*
 * Turns a typed container name into the text a field shows, with flags for storing it and for
 * marking the worklist modified. Wells and tubes are raised to upper case, checked by number and
 * padded; a wash place counts only outside the adjust-settings field, and a refused text gives way
 * to the field's default.
 */
#include "editor/TContainerEntry.h"

namespace
{
QString DefaultOf(TContainerField field)
{
    switch (field)
    {
    case TContainerField::AdjustSettings:
        return QStringLiteral("A01");
    case TContainerField::Backflush:
        return QStringLiteral("w1");
    case TContainerField::QuickClean:
        break;
    }
    return QStringLiteral("w4");
}

// The digits after the first character as a number; -1 unless they are one or two digits and nothing else.
int NumberOf(const QString& text, int maxDigits)
{
    const QString digits = text.mid(1);
    if (digits.isEmpty() || digits.size() > maxDigits)
        return -1;
    int value = 0;
    for (QChar c : digits)
    {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}
} // namespace

TContainerEntryResult ContainerEntry(TContainerField field, const QString& typed, const QString& adjustSettings)
{
    QString text = typed;
    if (!text.isEmpty())
    {
        const QChar first = text.front();
        // A "w" is not raised here, so a wash place keeps the case it was typed in.
        if ((first >= QLatin1Char('a') && first <= QLatin1Char('h')) || first == QLatin1Char('t'))
            text = text.toUpper();
    }
    bool accepted = false;
    bool padded = false;
    if (!text.isEmpty() && text.size() <= 3)
    {
        const QChar first = text.front();
        if (first >= QLatin1Char('A') && first <= QLatin1Char('H'))
        {
            const int n = NumberOf(text, 2);
            // "a5" gives 5 and passes; "A00", "A13" and a bare "A", whose number is -1, do not.
            accepted = n >= 1 && n <= 12;
            padded = accepted;
        }
        else if (first == QLatin1Char('T'))
        {
            const int n = NumberOf(text, 2);
            accepted = n >= 1 && n <= 10;
            padded = accepted;
        }
        else if (field != TContainerField::AdjustSettings && (first == QLatin1Char('w') || first == QLatin1Char('W')))
        {
            // One digit at most, so "w6" passes and "w06" does not.
            const int n = NumberOf(text, 1);
            accepted = n >= 1 && n <= 6;
        }
    }
    if (padded && text.size() == 2)
        text.insert(1, QLatin1Char('0'));
    if (field == TContainerField::AdjustSettings)
        return accepted ? TContainerEntryResult{text.toUpper(), true, true}
                        : TContainerEntryResult{DefaultOf(field), false, true};
    // Compared after the padding and without regard to case, so "a5" is refused when the
    // adjust-settings container is "A05".
    if (accepted && text.compare(adjustSettings, Qt::CaseInsensitive) != 0)
        return {text, true, true};
    return {DefaultOf(field), false, false};
}
