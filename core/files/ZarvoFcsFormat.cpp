#include "files/ZarvoFcsFormat.h"

#include <QChar>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstring>

// What the reader accepts in files that other programs wrote (ReadOptions switches the first three):
// - HEADER versions "FCS2.0" and "FCS3.0"; "FCS3.1" and "FCS3.2" unless acceptLaterVersions is off.
// - HEADER DATA and ANALYSIS offsets of 0 or blanks: the TEXT's $BEGINDATA/$ENDDATA (or the ANALYSIS pair)
//   are taken instead, as FCS 3.0 allows for data sets above 99,999,999 bytes. Both present and different
//   is refused unless acceptOffsetDisagreement, which then takes the TEXT value when it fits the file,
//   else the HEADER value.
// - Blanks or an unfinished keyword after the TEXT's final delimiter (writers that pad the TEXT) unless
//   acceptTextPadding is off. A last value without its closing delimiter is kept.
// - Any byte as the delimiter; a doubled delimiter inside a keyword or value stands for one.
// - Numbers with blanks around them and leading zeros (fixed-width and zero-padded writers).
// - Keywords in any letter case; the first of two equal keywords wins.
// - Bytes between the HEADER and the TEXT, or between segments, and anything after the last data set.
// Always refused: a TEXT that starts inside the HEADER or runs past the end of the file, segments that
// overlap the TEXT or run past the file, and $NEXTDATA links that do not move past the current data set.

namespace ZarvoFcsFormat
{
namespace
{
constexpr int kMaxDigits = 18;

bool IsBlank(char c)
{
    return c == ' ';
}

bool KeywordEquals(const QByteArray& text, QByteArrayView keyword)
{
    if (text.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (QChar::toUpper(uchar(text[i])) != QChar::toUpper(uchar(keyword[i])))
            return false;
    }
    return true;
}

// -1 when the keyword is absent or its value is not a number.
qint64 KeywordNumber(const std::vector<TextPair>& pairs, QByteArrayView keyword)
{
    const TextPair* pair = FindPair(pairs, keyword);
    qint64 value = 0;
    if (pair == nullptr || !ParseNumber(pair->value.text, value))
        return -1;
    return value;
}

bool Overlaps(const Segment& a, const Segment& b)
{
    return a.IsPresent() && b.IsPresent() && !(a.end < b.begin || a.begin > b.end);
}

// The problem with a candidate segment, or an empty text when it is sound.
QString CheckCandidate(const Segment& s, const Segment& textSegment, qint64 datasetOffset, qint64 fileSize)
{
    if (s.begin == 0 && s.end == 0)
        return {};
    if (s.begin < kHeaderSize || s.end < s.begin - 1)
        return QStringLiteral("offsets %1..%2 are not a segment").arg(s.begin).arg(s.end);
    if (Overlaps(s, textSegment))
        return QStringLiteral("segment %1..%2 overlaps the TEXT").arg(s.begin).arg(s.end);
    if (s.IsPresent() && datasetOffset + s.end >= fileSize)
        return QStringLiteral("segment ends at %1, past the end of the file").arg(datasetOffset + s.end);
    return {};
}
} // namespace

bool ParseNumber(QByteArrayView text, qint64& value, bool blankIsZero)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    if (first == last)
    {
        if (!blankIsZero)
            return false;
        value = 0;
        return true;
    }
    while (last - first > 1 && text[first] == '0')
        ++first;
    if (last - first > kMaxDigits)
        return false;
    qint64 result = 0;
    for (qsizetype i = first; i < last; ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

QByteArray FormatHeaderField(qint64 value)
{
    char field[16];
    std::snprintf(field, sizeof field, "%8lld",
                  value > kMaxHeaderOffset || value < 0 ? 0LL : (long long)value);
    return QByteArray(field, 8);
}

bool FormatFixedWidth(qint64 value, int width, QByteArray& text)
{
    if (width < 1 || width > 20)
        return false;
    char field[32];
    const int length = std::snprintf(field, sizeof field, "%*lld", width, (long long)value);
    if (length != width)
        return false;
    text = QByteArray(field, width);
    return true;
}

int ParseHeader(QByteArrayView bytes, const ReadOptions& options, Header& header, QString& reason)
{
    if (bytes.size() < kHeaderSize)
    {
        reason = QStringLiteral("HEADER cut short");
        return 6;
    }
    const QByteArrayView version = bytes.first(6);
    const bool classic = version == QByteArrayView("FCS2.0") || version == QByteArrayView("FCS3.0");
    const bool later = version == QByteArrayView("FCS3.1") || version == QByteArrayView("FCS3.2");
    if (!classic && !(later && options.acceptLaterVersions))
    {
        reason = QStringLiteral("not an FCS HEADER");
        return 6;
    }
    Header parsed;
    parsed.version = version.toByteArray();
    qint64* fields[] = {&parsed.textBegin, &parsed.textEnd,       &parsed.dataBegin,
                        &parsed.dataEnd,   &parsed.analysisBegin, &parsed.analysisEnd};
    for (int i = 0; i < 6; ++i)
    {
        if (!ParseNumber(bytes.sliced(10 + 8 * i, 8), *fields[i], i >= 2))
        {
            reason = QStringLiteral("HEADER field at byte %1 is not a number").arg(10 + 8 * i);
            return 6;
        }
    }
    if (parsed.textBegin < kHeaderSize || parsed.textEnd <= parsed.textBegin)
    {
        reason = QStringLiteral("TEXT offsets %1..%2 are not a segment after the HEADER")
                     .arg(parsed.textBegin)
                     .arg(parsed.textEnd);
        return 6;
    }
    header = parsed;
    return 0;
}

// The TEXT grammar as a machine of five states (0 start, 1 in keyword, 2 after keyword, 3 in value, 4 after
// value) where a delimiter seen in state 2 or 4 is the second of a doubled pair and belongs to the token.
// It is run a token at a time: each token is copied as whole runs between delimiters.
bool SplitText(const QByteArray& text, char delimiter, bool acceptPadding, std::vector<TextPair>& pairs)
{
    pairs.clear();
    pairs.reserve(size_t(text.size() / 16));
    const char* bytes = text.constData();
    const int size = int(text.size());
    auto nextDelimiter = [&](int from)
    {
        const void* found = std::memchr(bytes + from, delimiter, size_t(size - from));
        return found ? int(static_cast<const char*>(found) - bytes) : size;
    };
    // Reads one token from i; returns the index of its closing delimiter, or size when none closes it.
    auto token = [&](int i, TextToken& out)
    {
        out.begin = i;
        for (;;)
        {
            const int j = nextDelimiter(i);
            const bool doubled = j + 1 < size && bytes[j + 1] == delimiter;
            // Most tokens are one run: one allocation of their size.
            if (!doubled && i == out.begin)
            {
                out.text = QByteArray(bytes + i, j - i);
                out.end = j;
                return j;
            }
            out.text.append(bytes + i, j - i);
            if (doubled)
            {
                out.text.append(delimiter);
                i = j + 2;
                continue;
            }
            out.end = j;
            return j;
        }
    };
    int i = 0;
    while (i < size)
    {
        TextPair pair;
        const int keywordEnd = token(i, pair.keyword);
        if (keywordEnd + 1 >= size)
            return acceptPadding; // a keyword with no value after the last pair: padding, or a cut file
        const int valueEnd = token(keywordEnd + 1, pair.value);
        pairs.push_back(std::move(pair));
        i = valueEnd + 1;
    }
    return true;
}

const TextPair* FindPair(const std::vector<TextPair>& pairs, QByteArrayView keyword)
{
    for (const TextPair& pair : pairs)
    {
        if (KeywordEquals(pair.keyword.text, keyword))
            return &pair;
    }
    return nullptr;
}

QByteArray Unshielded(const QByteArray& value, char delimiter)
{
    return value.size() > 1 && value[0] == ' ' && value[1] == delimiter ? value.mid(1) : value;
}

QByteArray EscapeDelimiter(const QByteArray& text, char delimiter)
{
    QByteArray escaped;
    escaped.reserve(text.size() + 4);
    for (const char c : text)
    {
        escaped.append(c);
        if (c == delimiter)
            escaped.append(c);
    }
    return escaped;
}

int ResolveSegment(qint64 headerBegin, qint64 headerEnd, qint64 keywordBegin, qint64 keywordEnd,
                   const Segment& textSegment, qint64 datasetOffset, qint64 fileSize,
                   const ReadOptions& options, Segment& segment, QString& reason)
{
    // 0 in the TEXT is a placeholder of our own writers, not an offset.
    const bool haveTextBegin = keywordBegin > 0;
    const bool haveTextEnd = keywordEnd > 0;
    Segment fromHeader{headerBegin, headerEnd};
    Segment chosen{headerBegin == 0 && haveTextBegin ? keywordBegin : headerBegin,
                   headerEnd == 0 && haveTextEnd ? keywordEnd : headerEnd};
    const bool disagree = (headerBegin != 0 && haveTextBegin && headerBegin != keywordBegin) ||
                          (headerEnd != 0 && haveTextEnd && headerEnd != keywordEnd);
    if (disagree)
    {
        if (!options.acceptOffsetDisagreement)
        {
            reason = QStringLiteral("HEADER offsets %1..%2 disagree with the TEXT's %3..%4")
                         .arg(headerBegin)
                         .arg(headerEnd)
                         .arg(keywordBegin)
                         .arg(keywordEnd);
            return 6;
        }
        const Segment fromText{haveTextBegin ? keywordBegin : headerBegin,
                               haveTextEnd ? keywordEnd : headerEnd};
        chosen =
            CheckCandidate(fromText, textSegment, datasetOffset, fileSize).isEmpty() ? fromText : fromHeader;
    }
    const QString problem = CheckCandidate(chosen, textSegment, datasetOffset, fileSize);
    if (!problem.isEmpty())
    {
        reason = problem;
        return 6;
    }
    if (chosen.begin == 0 && chosen.end == 0)
        chosen = Segment();
    segment = chosen;
    return 0;
}

int ResolveLayout(qint64 offset, const Header& header, char delimiter, const std::vector<TextPair>& pairs,
                  qint64 fileSize, const ReadOptions& options, DatasetLayout& layout, QString& reason)
{
    DatasetLayout resolved;
    resolved.offset = offset;
    resolved.header = header;
    resolved.delimiter = delimiter;
    resolved.text = Segment{header.textBegin, header.textEnd};
    if (offset < 0 || offset + header.textEnd >= fileSize)
    {
        reason = QStringLiteral("TEXT runs past the end of the file");
        return 6;
    }
    // A segment from its HEADER pair and its TEXT keywords; a refusal names the segment.
    const auto resolve = [&](qint64 begin, qint64 end, const char* name, Segment& segment)
    {
        const QByteArray key(name);
        if (ResolveSegment(begin, end, KeywordNumber(pairs, "$BEGIN" + key), KeywordNumber(pairs, "$END" + key),
                           resolved.text, offset, fileSize, options, segment, reason) == 0)
            return true;
        reason.prepend(QLatin1String(name) + QStringLiteral(": "));
        return false;
    };
    if (!resolve(header.dataBegin, header.dataEnd, "DATA", resolved.data) ||
        !resolve(header.analysisBegin, header.analysisEnd, "ANALYSIS", resolved.analysis))
        return 6;
    qint64 last = resolved.text.end;
    if (resolved.data.IsPresent())
        last = std::max(last, resolved.data.end);
    if (resolved.analysis.IsPresent())
        last = std::max(last, resolved.analysis.end);
    resolved.size = last + 1;
    resolved.nextData = KeywordNumber(pairs, "$NEXTDATA");
    layout = resolved;
    return 0;
}

int NextDataset(const DatasetLayout& layout, qint64 fileSize, qint64& next, QString& reason)
{
    if (layout.nextData < 0)
    {
        reason = QStringLiteral("no usable $NEXTDATA");
        return 1;
    }
    if (layout.nextData == 0)
        return 2;
    if (layout.nextData < layout.size)
    {
        reason = QStringLiteral("$NEXTDATA %1 points into the data set or before it").arg(layout.nextData);
        return 1;
    }
    const qint64 candidate = layout.offset + layout.nextData;
    if (candidate > fileSize - kHeaderSize)
    {
        reason = QStringLiteral("$NEXTDATA %1 points past the end of the file").arg(layout.nextData);
        return 1;
    }
    next = candidate;
    return 0;
}
const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int MonthNumber(QByteArrayView name)
{
    for (int m = 0; m < 12; ++m)
        if (name == kMonthNames[m])
            return m + 1;
    return 0;
}

QString DateText(qint64 seconds)
{
    const QDate d = QDateTime::fromSecsSinceEpoch(seconds).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonthNames[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).time().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace ZarvoFcsFormat
