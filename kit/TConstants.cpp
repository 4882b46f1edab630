#include "kit/TConstants.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <numbers>

namespace TConstants
{
const double kLog10Of2 = std::log10(2.0);
const double kSqrt2Pi = std::sqrt(2.0 * std::numbers::pi);
const double kDegreesToRadians = std::numbers::pi / 180.0;
const double kSqrtMaxDouble = std::sqrt(std::numeric_limits<double>::max());
const double kSqrtMinDouble = std::sqrt(std::numeric_limits<double>::min());

// Translated once, on first use after the translators are installed; every list codec joins and splits
// with the same text for the whole run.
QString listSeparator()
{
    static const QString separator = QCoreApplication::translate("QObject", kListSeparator);
    return separator;
}
} // namespace TConstants
