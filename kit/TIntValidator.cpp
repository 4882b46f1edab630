#include "kit/TIntValidator.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

// A run of digits too long for any integer is still a number far beyond the range: it clamps to the
// bound on its side rather than reading as 0.
void TIntValidator::fixup(QString& input) const
{
    const QString text = input.trimmed();
    bool ok = false;
    qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
    {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(text).hasMatch())
            value = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                      : std::numeric_limits<qlonglong>::max();
        else
            value = 0;
    }
    value = std::clamp<qlonglong>(value, bottom(), top());
    input = QString::number(value);
}
