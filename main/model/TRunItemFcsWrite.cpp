// Writing a run as one FCS data set: FCS 3.0 with the raw events and keywords, chainable, or FCS 2.0 with
// 16-bit channels of the compensated events. TEXT is Latin-1, like every FCS TEXT the suite reads.
#include "model/TRunItem.h"

#include "files/ZarvoFcsFormat.h"
#include "kit/TParallelSlices.h"
#include "model/CZarvoEventTransform2.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <vector>

namespace
{
constexpr int kHeaderSize = ZarvoFcsFormat::kHeaderSize;

// Placed first with placeholder values and patched once the layout is known.
const char* const kOffsetKeywords3[] = {"$BEGINDATA",   "$ENDDATA",  "$BEGINANALYSIS", "$ENDANALYSIS",
                                        "$BEGINSTEXT",  "$ENDSTEXT", "$NEXTDATA",      "ZRV$BEGINLOG",
                                        "ZRV$ENDLOG",   "ZRV$ANALYSISSETUPBEGIN", "ZRV$ANALYSISSETUPEND"};
const char* const kOffsetKeywords2[] = {"$BEGINDATA",  "$ENDDATA",  "$BEGINANALYSIS", "$ENDANALYSIS",
                                        "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA"};
enum OffsetIndex
{
    BeginData,
    EndData,
    BeginAnalysis,
    EndAnalysis,
    BeginSText,
    EndSText,
    NextData
};

// Keywords written from the run's current state rather than copied as read: the offsets, the run's own
// values, and what describes the events as the run holds them.
const char* const kOwnValues[] = {
    "$BEGINDATA",   "$ENDDATA",         "$BEGINANALYSIS",     "$ENDANALYSIS",       "$BEGINSTEXT",
    "$ENDSTEXT",    "$NEXTDATA",        "$PAR",               "ZRV$BEGINLOG",       "ZRV$ENDLOG",
    "ZRV$ANALYSISSETUPBEGIN",           "ZRV$ANALYSISSETUPEND", "ZRV$SAMPLEID",     "ZRV$DILUTIONFACTOR",
    "ZRV$ORIGINALVOLUME", "ZRV$QUANTITY", "$WELLID",          "ZRV$WELL",           "ZRV$TIMESCALE",
    "$SPILLOVER",   "ZRV$SPILLOVER",    "ZRV$SPILLOVERUUID",  "$TOT",               "$BYTEORD",
    "$DATATYPE",
};
const char* const kNotCopied3[] = {"ZRV$SUBREGIONLIST", "ZRV$POOLHEAD"};

template <size_t N>
bool isOneOf(const QString& key, const char* const (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list),
                       [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; });
}

// "$P" + digits + one of letters, nothing more.
bool isParameterField(const QString& key, const char* letters)
{
    if (key.size() < 4 || !key.startsWith(QLatin1String("$P")))
        return false;
    qsizetype i = 2;
    while (i < key.size() && key.at(i).isDigit())
        ++i;
    return i > 2 && i == key.size() - 1 && key.at(i).unicode() > 0 && key.at(i).unicode() < 128 &&
           std::strchr(letters, char(key.at(i).unicode())) != nullptr;
}

QString hostByteOrder()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringLiteral("1,2,3,4") : QStringLiteral("4,3,2,1");
}

void patch(QByteArray& text, int position, qint64 value)
{
    if (position >= 0)
        text.replace(position, 12, TRunItem::formatOffset(value));
}

// One FCS 2.0 channel: (x * first) then times or divided by second, in the order the table states it so
// that every product rounds the same; then clamped to 0..1023.
struct ChannelRule
{
    double first = 1.0;
    double second = 1.0;
    bool divide = false;
};

ChannelRule channelRule(TRunItem::Fcs2Kind kind, double range)
{
    const int mode = range == 100000.0 ? 100000 : range == 10000.0 ? 10000 : 4096;
    switch (kind)
    {
    case TRunItem::Fcs2Kind::Logarithmic:
        return mode == 100000 ? ChannelRule{1023.0, 5.0, true} : ChannelRule{1023.0, 0.25, false};
    case TRunItem::Fcs2Kind::Linear:
        return mode == 100000 ? ChannelRule{1023.0, 100000.0, true}
               : mode == 10000 ? ChannelRule{1023.0, 10000.0, true}
                               : ChannelRule{0.25, 1.0, false};
    case TRunItem::Fcs2Kind::None:
        break;
    }
    return mode == 100000 ? ChannelRule{1.0, 100.0, true}
           : mode == 10000 ? ChannelRule{1.0, 10.0, true}
                           : ChannelRule{1.0, 1.0, false};
}

// Clamped without branches: the maximum takes 0 for NaN, which fails every comparison.
inline quint16 clampedChannel(double y)
{
#ifdef __SSE2__
    const __m128d clamped = _mm_min_sd(_mm_max_sd(_mm_set_sd(y), _mm_setzero_pd()), _mm_set_sd(1023.0));
    return quint16(_mm_cvttsd_si32(clamped));
#else
    y = y > 0.0 ? y : 0.0;
    y = y < 1023.0 ? y : 1023.0;
    return quint16(int(y));
#endif
}

inline quint16 applyRule(float value, const ChannelRule& rule)
{
    const double product = double(value) * rule.first;
    return clampedChannel(rule.divide ? product / rule.second : product * rule.second);
}

struct Fcs2Column
{
    int byteOffset;
    ChannelRule rule;
};

#ifdef __SSE2__
// Four columns whose values lie side by side in the event record, converted by one set of instructions.
// Each lane does the scalar form's operations in its order: (x * first) * second, or (x * first) / second
// where any of the four divides, with a multiplying lane's divisor 1 and a dividing lane's factor 1, both
// exact; so the channels are the same.
struct Fcs2Quad
{
    int column = 0;
    int byteOffset = 0;
    bool divide = false;
    __m128d first[2];
    __m128d times[2];
    __m128d over[2];
};

std::vector<Fcs2Quad> fcs2Quads(const QVector<Fcs2Column>& columns, std::vector<bool>& quadded)
{
    std::vector<Fcs2Quad> quads;
    quadded.assign(std::size_t(columns.size()), false);
    for (int c = 0; c + 4 <= columns.size();)
    {
        bool adjacent = true;
        for (int k = 1; k < 4; ++k)
            adjacent = adjacent && columns[c + k].byteOffset == columns[c].byteOffset + 4 * k;
        if (!adjacent)
        {
            ++c;
            continue;
        }
        Fcs2Quad quad;
        quad.column = c;
        quad.byteOffset = columns[c].byteOffset;
        double first[4], times[4], over[4];
        for (int k = 0; k < 4; ++k)
        {
            const ChannelRule& rule = columns[c + k].rule;
            first[k] = rule.first;
            times[k] = rule.divide ? 1.0 : rule.second;
            over[k] = rule.divide ? rule.second : 1.0;
            quad.divide = quad.divide || rule.divide;
            quadded[std::size_t(c + k)] = true;
        }
        for (int h = 0; h < 2; ++h)
        {
            quad.first[h] = _mm_set_pd(first[2 * h + 1], first[2 * h]);
            quad.times[h] = _mm_set_pd(times[2 * h + 1], times[2 * h]);
            quad.over[h] = _mm_set_pd(over[2 * h + 1], over[2 * h]);
        }
        quads.push_back(quad);
        c += 4;
    }
    return quads;
}

// Four big-endian channels of four adjacent float values.
inline void convertQuad(const char* values, const Fcs2Quad& quad, quint16* channels)
{
    const __m128 four = _mm_loadu_ps(reinterpret_cast<const float*>(values));
    __m128d half[2] = {_mm_cvtps_pd(four), _mm_cvtps_pd(_mm_movehl_ps(four, four))};
    __m128i whole[2];
    for (int h = 0; h < 2; ++h)
    {
        __m128d y = _mm_mul_pd(_mm_mul_pd(half[h], quad.first[h]), quad.times[h]);
        if (quad.divide)
            y = _mm_div_pd(y, quad.over[h]);
        // The maximum takes 0 for NaN, as the scalar clamp does.
        whole[h] = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(y, _mm_setzero_pd()), _mm_set1_pd(1023.0)));
    }
    // 0..1023 in the low halves of the four lanes, packed to 16 bits and byte-swapped.
    __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(whole[0], whole[1]), _mm_setzero_si128());
    words = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(channels), words);
}
#endif

// Events [first, first + count) of every column as big-endian channels into out. Each column's rule is
// applied in the table's order; columns of the common multiplying rules take no division.
void convertEvents(const char* events, int eventSize, const QVector<Fcs2Column>& columns, qint64 first,
                   qint64 count, uchar* out)
{
    const int n = int(columns.size());
    const Fcs2Column* column = columns.constData();
    quint16* channel = reinterpret_cast<quint16*>(out);
    std::vector<int> single; // columns converted one at a time
#ifdef __SSE2__
    std::vector<bool> quadded;
    const std::vector<Fcs2Quad> quads = fcs2Quads(columns, quadded);
    for (int c = 0; c < n; ++c)
        if (!quadded[std::size_t(c)])
            single.push_back(c);
#else
    for (int c = 0; c < n; ++c)
        single.push_back(c);
#endif
    for (qint64 e = first; e < first + count; ++e)
    {
        const char* event = events + e * eventSize;
#ifdef __SSE2__
        for (const Fcs2Quad& quad : quads)
            convertQuad(event + quad.byteOffset, quad, channel + quad.column);
#endif
        for (const int c : single)
        {
            float value;
            std::memcpy(&value, event + column[c].byteOffset, sizeof value);
            const double product = double(value) * column[c].rule.first;
            const double y = column[c].rule.divide ? product / column[c].rule.second : product * column[c].rule.second;
            channel[c] = qToBigEndian(clampedChannel(y));
        }
        channel += n;
    }
}

// The columns written, or none when the events do not cover every event of the run.
QVector<Fcs2Column> fcs2Columns(const QVector<TParamInfo>& parameters, int timeIndex, int eventSize,
                                qint64 eventBytes, qint64 count)
{
    QVector<Fcs2Column> columns;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const TParamInfo& info = parameters[i];
        if (i == timeIndex)
            continue;
        if (info.byteOffset < 0 || info.byteOffset + 4 > eventSize)
            return {};
        columns.append({info.byteOffset, channelRule(TRunItem::fcs2Kind(info.name), info.range)});
    }
    if (eventBytes < count * eventSize)
        return {};
    return columns;
}
} // namespace

int TRunItem::appendKeyword(const QString& key, const QString& value, QByteArray& buffer) const
{
    if (key.isEmpty())
        return -1;
    buffer.append(ZarvoFcsFormat::EscapeDelimiter(key.toLatin1(), mDelimiter));
    buffer.append(mDelimiter);
    const int start = int(buffer.size());
    // An empty value would read as a doubled delimiter.
    buffer.append(value.isEmpty() ? QByteArray(" ")
                                  : ZarvoFcsFormat::EscapeDelimiter(value.toLatin1(), mDelimiter));
    buffer.append(mDelimiter);
    return start;
}

QByteArray TRunItem::formatOffset(qint64 value)
{
    return QByteArray::number(std::max<qint64>(value, 0)).rightJustified(12, '0');
}

void TRunItem::appendRunValues(QByteArray& text)
{
    appendKeyword(QStringLiteral("ZRV$SAMPLEID"), mSampleId, text);
    appendKeyword(QStringLiteral("ZRV$DILUTIONFACTOR"), QString::number(mDilutionFactor, 'g', 6), text);
    appendKeyword(QStringLiteral("ZRV$ORIGINALVOLUME"), QString::number(mOriginalVolume, 'g', 6), text);
    appendKeyword(QStringLiteral("ZRV$QUANTITY"), QString::number(mQuantity, 'g', 6), text);
    appendKeyword(QStringLiteral("$WELLID"), mWellId, text);
    appendKeyword(QStringLiteral("ZRV$WELL"), mWellId, text);
    appendKeyword(QStringLiteral("ZRV$TIMESCALE"), QString::number(mTimeScale), text);
}

qint64 TRunItem::writeDataSet(QIODevice* device, qint64 position, const char* version, const QByteArray& text,
                              const std::function<bool(QIODevice*)>& writeData, const QByteArray& analysis,
                              qint64 dataBegin, qint64 dataEnd, qint64 analysisBegin, qint64 analysisEnd)
{
    QByteArray header(version);
    header = header.leftJustified(10, ' ');
    for (const qint64 field : {qint64(kHeaderSize), qint64(text.size()) + kHeaderSize - 1, dataBegin, dataEnd,
                               analysisBegin, analysisEnd})
        header += ZarvoFcsFormat::FormatHeaderField(field);
    if (!device->seek(position))
        return -2;
    if (device->write(header) != header.size())
        return -3;
    if (device->write(text) != text.size())
        return -4;
    if (dataEnd > 0 && !writeData(device))
        return -5;
    if (!analysis.isEmpty() && device->write(analysis) != analysis.size())
        return -6;
    return device->pos();
}

// The transform writes the matrix of the suite's channels; another cytometer's matrix names none of them
// and would be written as "0", so the file's own text goes out instead and the export keeps it.
QString TRunItem::spilloverToWrite(CZarvoEventTransform2* transform)
{
    const QString matrix = transform->matrixText(this);
    if (matrix != QLatin1String("0"))
        return matrix;
    const QString own = spilloverText();
    QVector<SpilloverEntry> entries;
    bool inverted = false;
    return parseSpillover(own, entries, &inverted) && inverted ? own : matrix;
}

qint64 TRunItem::writeFcs3(QIODevice* device, qint64 position, QByteArray& text, const QByteArray& analysis,
                           const QStringList& extraPairs, bool setNext, bool spilloverAsOwnKeyword)
{
    if (!device)
        return -1;
    text.clear();
    text.append(mDelimiter);
    appendKeyword(QStringLiteral("$PAR"), QString::number(rawParameterCount()), text);
    int offsets[std::size(kOffsetKeywords3)];
    for (size_t i = 0; i < std::size(kOffsetKeywords3); ++i)
        offsets[i] = appendKeyword(QLatin1String(kOffsetKeywords3[i]), QString::fromLatin1(formatOffset(0)), text);

    for (auto it = mKeywords.cbegin(); it != mKeywords.cend(); ++it)
    {
        if (isOneOf(it.key(), kOwnValues) || isOneOf(it.key(), kNotCopied3) ||
            isParameterField(it.key(), "B"))
            continue;
        // A generic "Pn" is this program's own stand-in: the file's reader needs the name the data came with.
        const int n = isParameterField(it.key(), "N") ? it.key().mid(2).chopped(1).toInt() : 0;
        const QString original = n > 0 ? fileParameterName(n - 1) : QString();
        const bool generic = !original.isEmpty() && it.value() == QStringLiteral("P%1").arg(n);
        appendKeyword(it.key(), generic ? original : it.value(), text);
    }
    appendRunValues(text);
    // The events are written as held: float32 in this machine's byte order.
    appendKeyword(QStringLiteral("$TOT"), QString::number(mEventCount), text);
    appendKeyword(QStringLiteral("$DATATYPE"), QStringLiteral("F"), text);
    appendKeyword(QStringLiteral("$BYTEORD"), hostByteOrder(), text);
    for (int i = 0; i < rawParameterCount(); ++i)
        appendKeyword(QStringLiteral("$P%1B").arg(i + 1), QStringLiteral("32"), text);
    if (CZarvoEventTransform2* transform = eventTransform())
    {
        appendKeyword(spilloverAsOwnKeyword ? QStringLiteral("ZRV$SPILLOVER") : QStringLiteral("$SPILLOVER"),
                      spilloverToWrite(transform), text);
        appendKeyword(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString(), text);
    }
    for (qsizetype i = 0; i + 1 < extraPairs.size(); i += 2)
        appendKeyword(extraPairs[i], extraPairs[i + 1], text);

    const qint64 dataLength = qint64(mRawEventSize) * std::max(mEventCount, 0);
    const bool gathered = !mRawFromShown.isEmpty() || mRawFile;
    if (!gathered && mRawEvents.size() < dataLength)
        return -5;
    const qint64 length = text.size();
    const qint64 dataBegin = dataLength ? length + kHeaderSize : 0;
    const qint64 dataEnd = dataLength ? length + kHeaderSize - 1 + dataLength : 0;
    qint64 next = length + kHeaderSize + dataLength;
    const qint64 analysisBegin = analysis.isEmpty() ? 0 : next;
    const qint64 analysisEnd = analysis.isEmpty() ? 0 : next + analysis.size() - 1;
    next += analysis.size();
    patch(text, offsets[BeginData], dataBegin);
    patch(text, offsets[EndData], dataEnd);
    patch(text, offsets[BeginAnalysis], analysisBegin);
    patch(text, offsets[EndAnalysis], analysisEnd);
    patch(text, offsets[NextData], setNext ? next : 0);

    const char* events = mRawEvents.constData();
    // Raw values kept only in the shown events or the file are gathered a block at a time.
    auto writeData = [this, gathered, events, dataLength](QIODevice* out) {
        if (!gathered)
            return out->write(events, dataLength) == dataLength;
        constexpr qint64 kBlockEvents = 16384;
        QByteArray block(qsizetype(std::min<qint64>(kBlockEvents, mEventCount)) * mRawEventSize, Qt::Uninitialized);
        for (qint64 first = 0; first < mEventCount; first += kBlockEvents)
        {
            const qint64 count = std::min<qint64>(kBlockEvents, mEventCount - first);
            if (!gatherRawEvents(first, count, block.data()))
                return false;
            const qint64 bytes = count * mRawEventSize;
            if (out->write(block.constData(), bytes) != bytes)
                return false;
        }
        return true;
    };
    return writeDataSet(device, position, "FCS3.0", text, writeData, analysis, dataBegin, dataEnd, analysisBegin,
                        analysisEnd);
}

qint64 TRunItem::writeFcs2(QIODevice* device, QByteArray& text, const QStringList& extraPairs,
                           bool spilloverAsOwnKeyword)
{
    if (!device)
        return -1;
    int timeIndex = -1;
    for (int i = 0; i < mParameters.size() && timeIndex < 0; ++i)
    {
        const QString& name = mParameters[i].name;
        if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("TimeMax"), Qt::CaseInsensitive) == 0)
            timeIndex = i;
    }

    text.clear();
    text.append(mDelimiter);
    int offsets[std::size(kOffsetKeywords2)];
    for (size_t i = 0; i < std::size(kOffsetKeywords2); ++i)
        offsets[i] = appendKeyword(QLatin1String(kOffsetKeywords2[i]), QString::fromLatin1(formatOffset(0)), text);
    for (auto it = mKeywords.cbegin(); it != mKeywords.cend(); ++it)
    {
        if (isOneOf(it.key(), kOwnValues) || isParameterField(it.key(), "BRNSEGV"))
            continue;
        appendKeyword(it.key(), it.value(), text);
    }
    appendRunValues(text);
    const int kept = parameterCount() - (timeIndex >= 0 ? 1 : 0);
    appendKeyword(QStringLiteral("$DATATYPE"), QStringLiteral("I"), text);
    appendKeyword(QStringLiteral("$BYTEORD"), QStringLiteral("4,3,2,1"), text);
    appendKeyword(QStringLiteral("$PAR"), QString::number(kept), text);
    appendKeyword(QStringLiteral("$TOT"), QString::number(mEventCount), text);
    if (CZarvoEventTransform2* transform = eventTransform())
    {
        appendKeyword(spilloverAsOwnKeyword ? QStringLiteral("ZRV$SPILLOVER") : QStringLiteral("$SPILLOVER"),
                      spilloverToWrite(transform), text);
        appendKeyword(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString(), text);
    }
    for (qsizetype i = 0; i + 1 < extraPairs.size(); i += 2)
        appendKeyword(extraPairs[i], extraPairs[i + 1], text);
    // Each parameter's own final description: 16-bit channels 0 to 1023 whatever its range was.
    int n = 0;
    for (int i = 0; i < mParameters.size(); ++i)
    {
        if (i == timeIndex)
            continue;
        const TParamInfo& info = mParameters[i];
        const QString prefix = QStringLiteral("$P%1").arg(++n);
        appendKeyword(prefix + QLatin1Char('B'), QStringLiteral("16"), text);
        appendKeyword(prefix + QLatin1Char('R'), QStringLiteral("1024"), text);
        if (!info.name.isEmpty())
            appendKeyword(prefix + QLatin1Char('N'), info.name, text);
        if (!info.shortName.isEmpty())
            appendKeyword(prefix + QLatin1Char('S'), info.shortName, text);
        appendKeyword(prefix + QLatin1Char('E'),
                      QStringLiteral("%1,%2").arg(info.decades, 0, 'f', 1).arg(info.logOffset, 0, 'f', 1), text);
        appendKeyword(prefix + QLatin1Char('G'), QString::number(info.gain, 'g', 6), text);
        appendKeyword(prefix + QLatin1Char('V'), QString::number(info.voltage), text);
    }

    if (mCompensationPending)
        applyCompensation(false);
    // Converted and written a block of events at a time, so the channels never need a copy of all events.
    const QVector<Fcs2Column> columns = fcs2Columns(mParameters, timeIndex, mEventSize, mEvents.size(), std::max(mEventCount, 0));
    const qint64 count = columns.isEmpty() ? 0 : std::max(mEventCount, 0);
    const qint64 dataLength = count * columns.size() * 2;
    const qint64 length = text.size();
    const qint64 dataBegin = dataLength ? length + kHeaderSize : 0;
    const qint64 dataEnd = dataLength ? length + kHeaderSize - 1 + dataLength : 0;
    patch(text, offsets[BeginData], dataBegin);
    patch(text, offsets[EndData], dataEnd);
    const char* events = mEvents.constData();
    const int eventSize = mEventSize;
    // The next block is converted on another thread while this one is written.
    auto writeData = [&](QIODevice* out) {
        constexpr qint64 kBlock = 65536;
        const qint64 rowBytes = qint64(columns.size()) * 2;
        QByteArray buffers[2] = {QByteArray(qsizetype(kBlock * rowBytes), Qt::Uninitialized),
                                 QByteArray(qsizetype(kBlock * rowBytes), Qt::Uninitialized)};
        // A block is shared by a few threads too: alone, one thread converts slower than the file is written.
        auto convert = [&](int slot, qint64 first) {
            const qint64 blockEvents = std::min(kBlock, count - first);
            uchar* const into = reinterpret_cast<uchar*>(buffers[slot].data());
            TParallelSlices::run(first, first + blockEvents, TParallelSlices::count(blockEvents, kBlock / 4),
                                 [&](int, long long from, long long end) {
                                     convertEvents(events, eventSize, columns, from, end - from,
                                                   into + (from - first) * rowBytes);
                                 });
        };
        std::future<void> next = std::async(std::launch::async, convert, 0, 0);
        for (qint64 first = 0, slot = 0; first < count; first += kBlock, slot ^= 1)
        {
            next.get();
            if (first + kBlock < count)
                next = std::async(std::launch::async, convert, int(slot ^ 1), first + kBlock);
            const qint64 bytes = std::min(kBlock, count - first) * rowBytes;
            // A pending conversion is waited for when its future goes, before the buffers do.
            if (out->write(buffers[slot].constData(), bytes) != bytes)
                return false;
        }
        return true;
    };
    return writeDataSet(device, 0, "FCS2.0", text, writeData, QByteArray(), dataBegin, dataEnd, 0, 0);
}

TRunItem::Fcs2Kind TRunItem::fcs2Kind(const QString& name)
{
    auto endsWith = [&name](const char* suffix) { return name.endsWith(QLatin1String(suffix)); };
    if (endsWith("HLin") || endsWith("ALin"))
        return Fcs2Kind::Linear;
    if (endsWith("HLog") || endsWith("ALog"))
        return Fcs2Kind::Logarithmic;
    if (endsWith("-A") || endsWith("-W") || endsWith("P"))
        return Fcs2Kind::Linear;
    if (endsWith("L"))
        return Fcs2Kind::Logarithmic;
    return Fcs2Kind::None;
}

// Values outside the channels (negative after compensation, or above the range) are clamped rather than
// wrapped, so a bright event stays bright.
quint16 TRunItem::fcs2Channel(float value, Fcs2Kind kind, double range)
{
    return applyRule(value, channelRule(kind, range));
}

QByteArray TRunItem::convertToFcs2Data(int timeIndex) const
{
    const QVector<Fcs2Column> columns = fcs2Columns(mParameters, timeIndex, mEventSize, mEvents.size(), std::max(mEventCount, 0));
    const qint64 count = std::max(mEventCount, 0);
    if (columns.isEmpty() || count == 0)
        return {};
    QByteArray data(qsizetype(count * columns.size() * 2), Qt::Uninitialized);
    // Events are independent: a large run is converted by a few threads, each into its own rows.
    uchar* out = reinterpret_cast<uchar*>(data.data());
    const qint64 rowBytes = qint64(columns.size()) * 2;
    TParallelSlices::run(0, count, TParallelSlices::count(count, 200000),
                         [&](int, long long first, long long end)
                         { convertEvents(mEvents.constData(), mEventSize, columns, first, end - first, out + first * rowBytes); });
    return data;
}
