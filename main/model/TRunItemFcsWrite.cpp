// Writing a run as one FCS data set: FCS 3.0 with the raw events and keywords, chainable, or FCS 2.0 with
// 16-bit channels of the compensated events. TEXT is Latin-1, like every FCS TEXT the suite reads.
#include "model/TRunItem.h"

#include "files/ZarvoFcsFormat.h"
#include "model/CZarvoEventTransform2.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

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
                              const QByteArray& data, const QByteArray& analysis, qint64 dataBegin,
                              qint64 dataEnd, qint64 analysisBegin, qint64 analysisEnd)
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
    if (!data.isEmpty() && device->write(data) != data.size())
        return -5;
    if (!analysis.isEmpty() && device->write(analysis) != analysis.size())
        return -6;
    return device->pos();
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
        appendKeyword(it.key(), it.value(), text);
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
                      transform->matrixText(this), text);
        appendKeyword(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString(), text);
    }
    for (qsizetype i = 0; i + 1 < extraPairs.size(); i += 2)
        appendKeyword(extraPairs[i], extraPairs[i + 1], text);

    const qint64 dataLength = qint64(mRawEventSize) * std::max(mEventCount, 0);
    if (mRawEvents.size() < dataLength)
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

    const QByteArray data = QByteArray::fromRawData(mRawEvents.constData(), qsizetype(dataLength));
    return writeDataSet(device, position, "FCS3.0", text, data, analysis, dataBegin, dataEnd, analysisBegin,
                        analysisEnd);
}

qint64 TRunItem::writeFcs2(QIODevice* device, QByteArray& text, bool spilloverAsOwnKeyword)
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
                      transform->matrixText(this), text);
        appendKeyword(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString(), text);
    }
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
    const QByteArray data = convertToFcs2Data(timeIndex);
    const qint64 length = text.size();
    const qint64 dataBegin = data.isEmpty() ? 0 : length + kHeaderSize;
    const qint64 dataEnd = data.isEmpty() ? 0 : length + kHeaderSize - 1 + data.size();
    patch(text, offsets[BeginData], dataBegin);
    patch(text, offsets[EndData], dataEnd);
    return writeDataSet(device, 0, "FCS2.0", text, data, QByteArray(), dataBegin, dataEnd, 0, 0);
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
    const double x = value;
    const int mode = range == 100000.0 ? 100000 : range == 10000.0 ? 10000 : 4096;
    double y = x;
    switch (kind)
    {
    case Fcs2Kind::Logarithmic:
        y = mode == 100000 ? x * 1023.0 / 5.0 : x * 1023.0 * 0.25;
        break;
    case Fcs2Kind::Linear:
        y = mode == 100000 ? x * 1023.0 / 100000.0 : mode == 10000 ? x * 1023.0 / 10000.0 : x * 0.25;
        break;
    case Fcs2Kind::None:
        y = mode == 100000 ? x / 100.0 : mode == 10000 ? x / 10.0 : x;
        break;
    }
    if (!(y > 0.0))
        return 0;
    if (y >= 1023.0)
        return 1023;
    return quint16(y);
}

QByteArray TRunItem::convertToFcs2Data(int timeIndex) const
{
    struct Column
    {
        int byteOffset;
        Fcs2Kind kind;
        double range;
    };
    QVector<Column> columns;
    for (int i = 0; i < mParameters.size(); ++i)
    {
        if (i != timeIndex)
            columns.append({mParameters[i].byteOffset, fcs2Kind(mParameters[i].name), mParameters[i].range});
    }
    const qint64 count = std::max(mEventCount, 0);
    if (columns.isEmpty() || count == 0 || mEvents.size() < count * mEventSize)
        return {};
    for (const Column& column : std::as_const(columns))
    {
        if (column.byteOffset < 0 || column.byteOffset + 4 > mEventSize)
            return {};
    }
    QByteArray data(qsizetype(count * columns.size() * 2), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(data.data());
    const char* events = mEvents.constData();
    for (qint64 e = 0; e < count; ++e)
    {
        const char* event = events + e * mEventSize;
        for (const Column& column : std::as_const(columns))
        {
            float value;
            std::memcpy(&value, event + column.byteOffset, sizeof value);
            qToBigEndian(fcs2Channel(value, column.kind, column.range), out);
            out += 2;
        }
    }
    return data;
}
