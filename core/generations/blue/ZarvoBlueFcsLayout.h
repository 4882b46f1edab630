// The data-set layout of the blue-laser builds' FCS files: a 58-byte HEADER, a TEXT that starts with
// their fixed prefix (analysis and supplementary-TEXT zeros, $NEXTDATA, $SYS, the data-set name and
// $FIL), the keywords of the engine, driver, regions and gates, and a parameter block; list-mode DATA of
// 32-bit floats follows without a gap. A session closed with its log carries the log block in front of the
// first data set's prefix. Every "/" inside a value is doubled, as FCS requires.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CZarvoEventRepository;
class CZarvoFile;

namespace ZarvoBlueFcsLayout
{
constexpr int kHeaderSize = 58;
constexpr int kLogBlockSize = 46;
// "/ZRV$BEGINLOG/" and its ten digits alone, as older files have it.
constexpr int kOldLogBlockSize = 24;
constexpr int kMaxParameters = 1000;

// The system's name and release with one trailing blank ("Linux 6.1.0 "): never empty, since an empty
// value would read as an escaped delimiter.
ZARVO_EXPORT QByteArray OsName();
// One keyword and its value, each with its delimiters doubled, followed by the delimiter.
ZARVO_EXPORT QByteArray Pair(const QByteArray& keyword, const QByteArray& value);
ZARVO_EXPORT QByteArray HeaderBytes(const char* version, qint64 textEnd, qint64 dataBegin, qint64 dataEnd);
// From the TEXT's first delimiter: the fixed prefix naming the session file, its separators written as "\".
ZARVO_EXPORT QByteArray Prefix(const QString& sessionPath);
// A histogram marker's keywords as region r (its position in the gating engine's list plus one).
ZARVO_EXPORT QByteArray HistogramMarkerKeywords(int region, const QString& name, const int (&colour)[3],
                                                int parameter, float lower, float upper);
// "ZRV$CompensationPM%dPM%d" of every off-diagonal element; element(i, j) gives the matrix.
ZARVO_EXPORT QByteArray CompensationKeywords(int channels, const std::function<float(int, int)>& element);

// A whole data set: HEADER, prefix, the given keyword pairs, the parameter block and, with events, DATA.
ZARVO_EXPORT QByteArray BuildDataset(const char* version, const QString& sessionPath, const QByteArray& keywords,
                                     CZarvoEventRepository& repository, bool events);

// Readers of a data set at start: 0; 1 short HEADER or no memory; 10 not an FCS 3.0 data set of this
// layout, a TEXT without a required keyword, counts or offsets that do not fit the file. Never reads outside
// the data set's TEXT and DATA or the file; events are cleared before the TEXT is checked.
ZARVO_EXPORT int ReadEvents(CZarvoFile& file, qint64 start, CZarvoEventRepository& repository);
ZARVO_EXPORT int ReadParameters(CZarvoFile& file, qint64 start, CZarvoEventRepository& repository);

// The same readers over bytes in memory (a data set starting at byte 0).
ZARVO_EXPORT int ReadEvents(const QByteArray& bytes, CZarvoEventRepository& repository);
ZARVO_EXPORT int ReadParameters(const QByteArray& bytes, CZarvoEventRepository& repository);
} // namespace ZarvoBlueFcsLayout
