// Writing one legacy FCS data set in place: its HEADER and TEXT start, keyword blocks added behind the TEXT
// (a DATA segment already written moves behind them), its DATA segment, and the "$NEXTDATA" patches that
// chain the data sets of a file. Offsets are those of the data set's first byte P; HEADER fields are "%8d"
// (0 when they do not fit), "$BEGINDATA"/"$ENDDATA" "%9d", "$NEXTDATA" "%10d", so every patch keeps its
// width. The functions throw the file class's exception on a file error.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>
#include <QtGlobal>

#include <string>
#include <utility>
#include <vector>

class CZarvoFile;

namespace ZarvoLegacyDataset
{
using Keywords = std::vector<std::pair<std::string, std::string>>;

constexpr int kHeaderSize = 58;

// HEADER "FCS3.0    " (or "FCS2.0    "), TEXT begin 58, five "       0", then the TEXT start: the
// ANALYSIS and supplemental TEXT keywords at 0, "$NEXTDATA" ten characters, "$SYS", "ZRV$DataSetName"
// and "$FIL" with name, and the TEXT end patched.
ZARVO_EXPORT void Begin(CZarvoFile& file, qint64 p, bool fcs30, const std::string& name, const std::string& sys);
// The TEXT start Begin writes, after the HEADER.
ZARVO_EXPORT std::string TextStart(const std::string& name, const std::string& sys);
// An empty file gets a data set to hold keywords: a HEADER "FCS3.0" with TEXT from 58 and a TEXT of just its
// delimiter, so that the keywords added behind it are the whole TEXT; the position goes back to 0. A file
// that holds anything is left as it is.
ZARVO_EXPORT void StartIfEmpty(CZarvoFile& file);
// Adds "keyword/value/" pairs ("/" doubled in both) behind the TEXT and patches the HEADER's TEXT end; a
// DATA segment is moved behind them with its offsets. 0; 1 when the data set at p is no HEADER of ours.
ZARVO_EXPORT int AddKeywords(CZarvoFile& file, qint64 p, const Keywords& keywords);
// "$BEGINDATA" and "$ENDDATA" behind the TEXT, then the DATA bytes; the HEADER's DATA offsets. 0 or 1
// as AddKeywords; 1 also when the data set already has a DATA segment.
ZARVO_EXPORT int AddData(CZarvoFile& file, qint64 p, const char* data, qint64 size);
// The "$NEXTDATA" value of the data set at p rewritten as "%10d"; 0, 1 when it has none of that width.
ZARVO_EXPORT int SetNextData(CZarvoFile& file, qint64 p, qint64 distance);
// The data set's extent from its HEADER and TEXT: one past the last byte of its TEXT or DATA; 0 when no
// data set of a known layout starts at p or it runs past the file's end.
ZARVO_EXPORT qint64 Extent(CZarvoFile& file, qint64 p);
// Whether the file at path holds nothing but a data set Begin wrote and nothing followed (a process ended
// as its first data set began): the very bytes Begin writes for a name that is this file's. Such a file holds
// no event and is started anew by the next append.
ZARVO_EXPORT bool OnlyBegun(const QString& path);
// The HEADER field at byte offset field (10, 18, ..., 50) as "%8d", 0 when the value does not fit.
ZARVO_EXPORT void SetHeaderField(CZarvoFile& file, qint64 p, int field, qint64 value);
} // namespace ZarvoLegacyDataset
