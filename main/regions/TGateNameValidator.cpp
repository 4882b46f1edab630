/*
 * Repairs a name by copying the code points that may stay and moving the cursor back by what was
 * removed before it. Since the input is repaired and not refused, the result is Acceptable in
 * every case.
 */
#include "regions/TGateNameValidator.h"

#include <QStringView>

TGateNameValidator::TGateNameValidator(QObject* parent)
    : QValidator(parent)
{
}

// Works on code points so that characters outside the basic plane are kept whole.
QValidator::State TGateNameValidator::validate(QString& input, int& position) const
{
    QString kept;
    kept.reserve(input.size());
    int newPosition = position;
    for (qsizetype i = 0; i < input.size();)
    {
        char32_t c = input.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < input.size() && input.at(i + 1).isLowSurrogate())
        {
            c = QChar::surrogateToUcs4(input.at(i), input.at(i + 1));
            length = 2;
        }
        const bool removed = c == U'(' || c == U')' || QChar::category(c) == QChar::Separator_Space ||
                             !QChar::isPrint(c);
        if (removed)
        {
            // "A (B" with the cursor at 4 becomes "AB" with the cursor at 2; what is removed
            // behind the cursor does not move it.
            if (i < position)
                newPosition -= int(qMin<qsizetype>(length, position - i));
        }
        else
            kept.append(QStringView(input).mid(i, length));
        i += length;
    }
    input = kept;
    position = newPosition;
    return Acceptable;
}

QString TGateNameValidator::cleaned(const QString& text)
{
    QString copy = text;
    int position = 0;
    // The position is a dummy, as no cursor is involved.
    TGateNameValidator().validate(copy, position);
    return copy;
}
