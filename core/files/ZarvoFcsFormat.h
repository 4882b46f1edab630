// FCS data set structure shared by the readers: HEADER fields, TEXT splitting and checked segment offsets.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace ZarvoFcsFormat
{
constexpr int kHeaderSize = 58;
// Eight decimal digits: larger offsets are written as 0 in the HEADER and live in the TEXT only.
constexpr qint64 kMaxHeaderOffset = 99999999;

// What a reader tolerates in files it did not write; the writers stay strict.
struct ZARVO_EXPORT ReadOptions
{
    // "FCS3.1" and "FCS3.2" HEADERs besides "FCS2.0" and "FCS3.0".
    bool acceptLaterVersions = true;
    // HEADER DATA/ANALYSIS offsets that contradict $BEGINDATA/$ENDDATA (or the ANALYSIS pair).
    bool acceptOffsetDisagreement = false;
    // Blanks or an unfinished keyword after the TEXT's final delimiter, up to TEXT end.
    bool acceptTextPadding = true;
};

struct ZARVO_EXPORT Header
{
    QByteArray version;
    qint64 textBegin = 0;
    qint64 textEnd = 0;
    qint64 dataBegin = 0;
    qint64 dataEnd = 0;
    qint64 analysisBegin = 0;
    qint64 analysisEnd = 0;
};

// One keyword or value: its decoded text and its escaped extent [begin, end) in the TEXT buffer.
struct ZARVO_EXPORT TextToken
{
    QByteArray text;
    int begin = 0;
    int end = 0;
};

struct ZARVO_EXPORT TextPair
{
    TextToken keyword;
    TextToken value;
};

// A segment relative to the data set's first byte; end is its last byte, end == begin - 1 when empty.
struct ZARVO_EXPORT Segment
{
    qint64 begin = 0;
    qint64 end = -1;
    bool IsPresent() const { return end >= begin; }
};

struct ZARVO_EXPORT DatasetLayout
{
    qint64 offset = 0; // absolute offset of the HEADER
    Header header;
    char delimiter = '/';
    Segment text;
    Segment data;
    Segment analysis;
    qint64 size = 0;      // bytes from the HEADER to the last byte of its last segment, inclusive
    qint64 nextData = -1; // $NEXTDATA, -1 when missing or not a number
};

// Decimal text with blanks around it; no sign, at most 18 digits. Blank text is 0 only when allowed.
ZARVO_EXPORT bool ParseNumber(QByteArrayView text, qint64& value, bool blankIsZero = false);
// A fixed-width HEADER field: right-aligned decimal, "%8d"; offsets above kMaxHeaderOffset become 0.
ZARVO_EXPORT QByteArray FormatHeaderField(qint64 value);
// A patched TEXT value right-aligned in exactly width characters; false when the number does not fit.
ZARVO_EXPORT bool FormatFixedWidth(qint64 value, int width, QByteArray& text);

// 0, or 6 with a reason: wrong version, TEXT fields not numbers, TEXT before byte 58 or not increasing.
ZARVO_EXPORT int ParseHeader(QByteArrayView bytes, const ReadOptions& options, Header& header,
                             QString& reason);

// Splits a TEXT as read after its leading delimiter (so ending with the final delimiter) into pairs; a
// doubled delimiter is one delimiter character. False for trailing content that options do not accept.
ZARVO_EXPORT bool SplitText(const QByteArray& text, char delimiter, bool acceptPadding,
                            std::vector<TextPair>& pairs);
// The first pair whose keyword matches regardless of letter case, or nullptr.
ZARVO_EXPORT const TextPair* FindPair(const std::vector<TextPair>& pairs, QByteArrayView keyword);
// Doubles every delimiter in a keyword or value for writing.
ZARVO_EXPORT QByteArray EscapeDelimiter(const QByteArray& text, char delimiter);
// A value as read: one that begins with the delimiter is written behind a blank (the doubled delimiter would
// otherwise close the keyword), and the blank is no part of it.
ZARVO_EXPORT QByteArray Unshielded(const QByteArray& value, char delimiter);

// A segment from its HEADER pair and its TEXT pair (either may be absent, -1): a HEADER value of 0 defers
// to the TEXT. Checked to lie after the HEADER, outside the TEXT and inside the file. 0 or 6.
ZARVO_EXPORT int ResolveSegment(qint64 headerBegin, qint64 headerEnd, qint64 keywordBegin, qint64 keywordEnd,
                                const Segment& textSegment, qint64 datasetOffset, qint64 fileSize,
                                const ReadOptions& options, Segment& segment, QString& reason);

// The whole layout of the data set at offset from its HEADER and split TEXT. 0 or 6.
ZARVO_EXPORT int ResolveLayout(qint64 offset, const Header& header, char delimiter,
                               const std::vector<TextPair>& pairs, qint64 fileSize,
                               const ReadOptions& options, DatasetLayout& layout, QString& reason);

// "JAN" to "DEC": the month of $DATE (dd-MMM-yyyy) in English whatever the locale.
ZARVO_EXPORT extern const char* const kMonthNames[12];
// The month 1 to 12 that an upper-case name stands for; 0 for none.
ZARVO_EXPORT int MonthNumber(QByteArrayView name);
// The local date of a time stamp as dd-MMM-yyyy, and its local time of day as hh:mm:ss.
ZARVO_EXPORT QString DateText(qint64 seconds);
ZARVO_EXPORT QString TimeText(qint64 seconds);

// The data set that $NEXTDATA names: 0 with the next offset, 2 at the end of the chain, 1 when the link
// is missing, points back into the data set or before it, or leaves no room for a HEADER in the file.
ZARVO_EXPORT int NextDataset(const DatasetLayout& layout, qint64 fileSize, qint64& next, QString& reason);
} // namespace ZarvoFcsFormat

// A generation's own rule for the FCS 2.0 export (ZarvoGeneration().GetFcs20Form()).
struct ZARVO_EXPORT ZarvoFcs20Form
{
    // The value to truncate to 16 bits for a float of the parameter with this short name ($PnN).
    double (*scale)(QByteArrayView shortName, double value) = nullptr;
    // The sample number of the file name from the data set's $CYT, "ZRV$SAMPLECOUNTER" and "$SMNO" values
    // (null when missing).
    int (*sampleNumber)(const QString* cyt, const QString* sampleCounter, const QString* smno) = nullptr;
    // Every parameter is exported, the one a caller would leave out (time) too.
    bool keepsEveryParameter = false;
    // When the rule multiplies each parameter's values by a constant: that constant (scale(name, v) is then
    // v * factor(name)); null otherwise.
    double (*factor)(QByteArrayView shortName) = nullptr;
};
