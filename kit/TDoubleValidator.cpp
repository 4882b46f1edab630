/*
 * Turns rejected text into a number: the locale's reading first, then the C locale's, and
 * otherwise zero.
 */
#include "kit/TDoubleValidator.h"

#include <algorithm>

void TDoubleValidator::fixup(QString& input) const
{
    bool ok = false;
    double value = locale().toDouble(input, &ok);
    if (!ok)
        value = input.toDouble(&ok);
    // Zero is clamped too: with a range of 5 to 10, unreadable text becomes 5.
    if (!ok)
        value = 0.0;
    value = std::clamp(value, bottom(), top());
    input = QString::number(value, 'f', decimals());
}
