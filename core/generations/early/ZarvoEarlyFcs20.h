// The early builds' FCS 2.0 export rule: a parameter whose short name ends in "L" is logarithmic (x 255.75),
// one ending in "P" (after such an "L") a linear peak (x 0.25), every other value is kept; the sample
// number is "ZRV$SAMPLECOUNTER" for data sets of "Fennoxar 2.0", "$SMNO" otherwise. The legacy library's
// export takes the same rule.
#pragma once

#include "files/ZarvoFcsFormat.h"

namespace ZarvoEarlyFcs20
{
ZARVO_EXPORT const ZarvoFcs20Form& Form();
ZARVO_EXPORT double Factor(QByteArrayView shortName);
ZARVO_EXPORT double Scale(QByteArrayView shortName, double value);
// The value's leading decimal integer: blanks skipped, an optional sign, digits up to the first other
// character ("7abc" is 7); none gives 0.
ZARVO_EXPORT int LeadingInteger(const QString& text);
ZARVO_EXPORT int SampleNumber(const QString* cyt, const QString* sampleCounter, const QString* smno);
} // namespace ZarvoEarlyFcs20
