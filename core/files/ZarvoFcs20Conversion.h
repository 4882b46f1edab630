// The FCS 2.0 export's data conversion, shared by the current core's FCS file and the legacy library's: one
// rule for turning a float data set into 16-bit integers, with the generation's scaling.
#pragma once

#include "files/ZarvoFcsFormat.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ZarvoFcsFormat
{
// Builds the whole FCS 2.0 data set (HEADER, TEXT, 16-bit big-endian DATA) from dataset, the data set's
// bytes from its HEADER through its DATA, as layout and pairs describe them. form is the generation's
// scaling and sample rule (null: the current core's); leaveOutParameter is 0-based, -1 for none. 0, or 1
// with a reason and output untouched when the data set is not 32-bit float DATA it can convert, or 2 with a
// reason when its DATA holds a value no 16-bit channel can carry (not finite, or a time past any
// acquisition): such a data set has no FCS 2.0 form at all.
ZARVO_EXPORT int IntegerConversion(const QByteArray& dataset, const DatasetLayout& layout,
                                   const std::vector<TextPair>& pairs, const ZarvoFcs20Form* form,
                                   int leaveOutParameter, QByteArray& output, QString& reason);
} // namespace ZarvoFcsFormat
