// The check a module program makes after a sample, in its words, for the harness to print: particles per µL
// of the volume that flowed, against the warning limit and the minimum of 10.
#pragma once

#include <QString>
#include <QStringList>

namespace ZarvoRunConcentration
{
constexpr int kMinimum = 10;

inline QStringList Lines(int sample, int events, double volume, int maximum)
{
    const double concentration = volume > 0 ? events / volume : 0;
    QStringList lines{QStringLiteral("concentration of sample %1: %2 particles/\u00b5L in %3 \u00b5L")
                          .arg(sample)
                          .arg(concentration, 0, 'f', 2)
                          .arg(volume, 0, 'f', 3)};
    if (concentration > maximum)
        lines << QStringLiteral("warning for sample %1: More than %2 particles/\u00b5L. Sample is too concentrated. Please "
                                "dilute or accuracy may be compromised.")
                     .arg(sample)
                     .arg(maximum);
    else if (concentration < kMinimum)
        lines << QStringLiteral("warning for sample %1: Less than %2 particles/\u00b5L. Sample is too dilute. Accuracy may "
                                "be compromised.")
                     .arg(sample)
                     .arg(kMinimum);
    return lines;
}
} // namespace ZarvoRunConcentration
