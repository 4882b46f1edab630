// Reading one FCS 3.0 or 3.1 data set into a run. The structure (HEADER, TEXT, segment offsets, the
// $NEXTDATA link) is checked by the core's FCS format functions; the run's own rules sit on top: keywords
// upper-cased, a later duplicate replaces an earlier one, and the result codes of readDataSet.
#include "model/TRunItem.h"

#include "model/TEventLog.h"
#include "files/ZarvoFcsFormat.h"
#include "kit/TParallelSlices.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TReadOnlyFile.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace
{
using namespace ZarvoFcsFormat;

// Derived parameters are four bytes each and a run shows up to two per raw parameter; their byte offsets
// are 16-bit.
constexpr qint64 kMaxParameters = 4000;
constexpr qint64 kMinTextLength = 169;

// Other cytometers' files are read as they come (FCS 3.1 HEADERs, padded TEXT segments); HEADER offsets
// that contradict the TEXT's are refused, since either could be the wrong one.
ReadOptions readOptions()
{
    // parseTextSegment parses the HEADER a second time and resolves the layout with these same
    // options, so a HEADER that readFcsHeader accepted is not judged by other rules later.
    ReadOptions options;
    options.acceptLaterVersions = true;
    options.acceptOffsetDisagreement = false;
    options.acceptTextPadding = true;
    return options;
}

// What a keyword means to interpretKeyword, which switches on it. None stands for a keyword in
// neither table: it stays in mKeywords and changes no setting, and it is no reason to refuse the
// data set.
enum class Field
{
    Tot,
    Mode,
    DataType,
    ByteOrder,
    SerialNumber,
    Cytometer,
    Experiment,
    FileName,
    Institution,
    SampleNumber,
    TimeStep,
    Trigger,
    System,
    Operator,
    NextData,
    WellId,
    PlateId,
    PlateName,
    Date,
    EndTime,
    TotalReadings,
    FlowRateCalibration,
    PumpSampleSpeed,
    SampleId,
    Well,
    ChannelToParameter,
    PmtHighVoltage,
    HighGain,
    ChannelForAreaWidth,
    LaserMask,
    AreaScale,
    WidthScale,
    TimeScale,
    RefreshRate,
    DilutionFactor,
    OriginalVolume,
    CountGate,
    TerminationCount,
    HighConcentrationTrigger,
    InstrumentType,
    UserName,
    FullUserName,
    Worklist,
    ErrorCount,
    AreaModeEnabled,
    Quantity,
    None
};

// A keyword is taken by the first entry it begins with (and, when given, ends with).
struct KeywordEntry
{
    const char* prefix;
    const char* suffix;
    Field field;
};

// Order matters where one prefix begins another: findField stops at the first match, so $CYTSN has
// to stand before $CYT or the serial number would be stored as the cytometer.
constexpr KeywordEntry kStandardKeywords[] = {
    {"$TOT", nullptr, Field::Tot},
    {"$MODE", nullptr, Field::Mode},
    {"$DATATYPE", nullptr, Field::DataType},
    {"$BYTEORD", nullptr, Field::ByteOrder},
    {"$CYTSN", nullptr, Field::SerialNumber},
    {"$CYT", nullptr, Field::Cytometer},
    {"$EXP", nullptr, Field::Experiment},
    {"$FIL", nullptr, Field::FileName},
    {"$INST", nullptr, Field::Institution},
    {"$SMNO", nullptr, Field::SampleNumber},
    {"$TIMESTEP", nullptr, Field::TimeStep},
    {"$TR", nullptr, Field::Trigger},
    {"$SYS", nullptr, Field::System},
    {"$OP", nullptr, Field::Operator},
    {"$NEXTDATA", nullptr, Field::NextData},
    {"$WELLID", nullptr, Field::WellId},
    {"$PLATEID", nullptr, Field::PlateId},
    {"$PLATENAME", nullptr, Field::PlateName},
    {"$DATE", nullptr, Field::Date},
    {"$ETIM", nullptr, Field::EndTime},
};

// The suffix keeps numbered keywords apart from longer names with the same start. ZRV$CHAN7TOPARAM
// matches ZRV$CHAN with TOPARAM, while ZRV$CHANNELFORAREAWIDTH fails that suffix and goes on to
// its own entry.
constexpr KeywordEntry kOwnKeywords[] = {
    {"ZRV$TOTALNUMREADINGS", nullptr, Field::TotalReadings},
    {"ZRV$FLOWRATECAL", nullptr, Field::FlowRateCalibration},
    {"ZRV$PUMPSAMPLESPEED", nullptr, Field::PumpSampleSpeed},
    {"ZRV$SAMPLEID", nullptr, Field::SampleId},
    {"ZRV$WELL", nullptr, Field::Well},
    {"ZRV$CHAN", "TOPARAM", Field::ChannelToParameter},
    {"ZRV$PMT", "USEHIGHVOLTAGE", Field::PmtHighVoltage},
    {"ZRV$HIGHGAIN.", nullptr, Field::HighGain},
    {"ZRV$CHANNELFORAREAWIDTH", nullptr, Field::ChannelForAreaWidth},
    {"ZRV$LASERACTIVATIONMASK", nullptr, Field::LaserMask},
    {"ZRV$AREASCALE", nullptr, Field::AreaScale},
    {"ZRV$WIDTHSCALE", nullptr, Field::WidthScale},
    {"ZRV$TIMESCALE", nullptr, Field::TimeScale},
    {"ZRV$REFRESHRATE", nullptr, Field::RefreshRate},
    {"ZRV$DILUTIONFACTOR", nullptr, Field::DilutionFactor},
    {"ZRV$ORIGINALVOLUME", nullptr, Field::OriginalVolume},
    {"ZRV$COUNTGATE", nullptr, Field::CountGate},
    {"ZRV$TERMCOUNT", nullptr, Field::TerminationCount},
    {"ZRV$HIGHCONCTRIGGER", nullptr, Field::HighConcentrationTrigger},
    {"ZRV$INSTRUMENTTYPE", nullptr, Field::InstrumentType},
    {"ZRV$USERNAME", nullptr, Field::UserName},
    {"ZRV$FULLUSERNAME", nullptr, Field::FullUserName},
    {"ZRV$WORKLIST", nullptr, Field::Worklist},
    {"ZRV$ERRORCOUNT", nullptr, Field::ErrorCount},
    {"ZRV$AREAMODEENABLED", nullptr, Field::AreaModeEnabled},
    // Written with every run; a dose read back must not be lost.
    {"ZRV$QUANTITY", nullptr, Field::Quantity},
};

// The comparison is case-sensitive and relies on parseTextSegment having upper-cased the keywords.
// Taking the table by reference lets its length be deduced, so an added entry needs no count
// changed.
template <size_t N>
Field findField(const QString& key, const KeywordEntry (&table)[N])
{
    for (const KeywordEntry& entry : table)
    {
        if (key.startsWith(QLatin1String(entry.prefix)) &&
            (!entry.suffix || key.endsWith(QLatin1String(entry.suffix))))
            return entry.field;
    }
    return Field::None;
}

// The high-voltage flag that the gain of each detector channel 0 to 13 depends on.
constexpr int kGainFlagsType9[14] = {6, 4, 1, 1, 0, 2, 4, 5, 4, 2, 1, 0, 3, -1};
// A negative entry means that no flag affects the channel, since readFcsFile uses a flag only from
// 0 to 6. Channel 0 depends on flag 4 here but on flag 6 for instrument type 9.
constexpr int kGainFlagsOther[14] = {4, 5, 4, 2, 1, 0, 3, -1, -2, -2, -2, -2, -2, -2};

// The high-gain keyword's channel suffixes and the flag each one sets.
constexpr std::pair<const char*, int> kHighGainSuffixes[] = {
    {".SSC", 3}, {".GRN", 2}, {".YEL", 0}, {".RED", 1}, {".NIR", 4}, {".RED2", 5}, {".BLUV", 6},
};

// An unreadable value gives 0, so a caller that must tell a written zero from a bad number has to
// pass ok. Blanks around the number are accepted.
int toInt(const QString& value, bool* ok = nullptr)
{
    return value.trimmed().toInt(ok);
}

// Follows the same rule as toInt: an unreadable number becomes 0.0, which the callers that pass no
// ok store as the setting.
double toDouble(const QString& value, bool* ok = nullptr)
{
    return value.trimmed().toDouble(ok);
}

// "1" and " 1 " are true; "2", "1.0" and "Yes" are false, because the text must convert as a whole
// integer.
bool isIntegerOne(const QString& value)
{
    bool ok = false;
    return toInt(value, &ok) == 1 && ok;
}

// A HEADER's first bytes for a message: printable Latin-1, anything else as '?'.
QString printable(QByteArrayView bytes)
{
    QString text;
    for (const char c : bytes)
        text += uchar(c) >= 32 && uchar(c) < 127 ? QLatin1Char(c) : QLatin1Char('?');
    return text;
}

// Goes into $BYTEORD once the events are host-order floats, so the keyword describes the events in
// memory and not those in the file.
QString hostByteOrder()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringLiteral("1,2,3,4") : QStringLiteral("4,3,2,1");
}

// Parameter keywords "$P<n><field>": the number n, or 0 when the key is not one.
int parameterNumber(const QString& key, QChar& field)
{
    // The digits start at index 2, after "$P": "$P12N" gives 12 and the field N. The limit stops
    // the loop long before n could overflow; what is left of a longer number then lands in the
    // field.
    int n = 0;
    qsizetype i = 2;
    while (i < key.size() && key.at(i).isDigit() && n < 1000000)
        n = n * 10 + (key.at(i++).unicode() - '0');
    // A key that ends with its number, such as "$P12", gives a null character, which matches no
    // field.
    field = i < key.size() ? key.at(i) : QChar();
    return n;
}

// The digit test keeps $PAR, $PLATEID and $PLATENAME out, which begin with $P as well but number
// no parameter.
bool isParameterKey(const QString& key)
{
    return key.size() > 2 && key.startsWith(QLatin1String("$P")) && key.at(2).isDigit();
}

// Reads one integer of `bytes` bytes in the file's order.
template <bool BigEndian>
inline quint32 readInteger(const uchar* p, int bytes)
{
    // Only widths of 1, 2 and 4 get here, since readFcsFile refuses the others. The Qt functions
    // read from any address, which matters because a 1-byte value before a 4-byte one leaves the
    // latter unaligned.
    switch (bytes)
    {
    case 1:
        return p[0];
    case 2:
        return BigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    default:
        return BigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
}

// Integer events stored at the end of the float buffer become floats front to back: each float ends no
// later than the integers not yet read begin, since the buffer grows by at least as much as they do.
template <bool BigEndian>
void integersToFloats(char* buffer, qint64 events, const QVector<quint8>& bytes, qint64 fileBytes)
{
    const int count = int(bytes.size());
    float* out = reinterpret_cast<float*>(buffer);
    // The integers fill the end of the buffer. Three events of two 16-bit values take 12 bytes in
    // the file and 24 as floats, so reading starts at byte 12 while writing starts at byte 0.
    const uchar* in = reinterpret_cast<const uchar*>(buffer) + events * count * qint64(sizeof(float)) -
                      events * fileBytes;
    for (qint64 e = 0; e < events; ++e)
    {
        for (int p = 0; p < count; ++p)
        {
            // The value is read completely before its float is written: with 32-bit integers both
            // occupy the same four bytes. A float holds 24 significant bits, so larger integers
            // may be rounded, as 16777217 becomes 16777216.
            const quint32 value = readInteger<BigEndian>(in, bytes[p]);
            in += bytes[p];
            *out++ = float(value);
        }
    }
}

// Swaps the bytes of each 32-bit word in place; the words are handled as integers, so no
// half-converted value is ever loaded as a float.
void swapWords(char* data, qint64 words)
{
    quint32* word = reinterpret_cast<quint32*>(data);
    for (qint64 i = 0; i < words; ++i)
        word[i] = qbswap(word[i]);
}

// Fewer events than this are read by the calling thread alone.
constexpr long long kSerialEvents = 20000;

// A large event buffer asks for huge pages before its first write: faulting in 100 MB page by page takes
// longer than reading the file. Only the whole huge pages inside the allocation are advised.
QByteArray eventBuffer(qint64 bytes)
{
    QByteArray buffer(qsizetype(bytes), Qt::Uninitialized);
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kHugePage = quintptr(2) << 20;
    // The start is rounded up and the end down to 2 MiB. A 3 MiB buffer that begins at 1 MiB gives
    // the range from 2 to 4 MiB; a buffer without one whole huge page gives an empty range and no
    // call.
    const quintptr begin = (quintptr(buffer.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(buffer.data()) + quintptr(bytes)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE); // advice only
#endif
    return buffer;
}

} // namespace

// Sixteen steps per doubling, rounded to the nearest: a gain of 1 gives 0, 2 gives 16 and 1024
// gives 160. Clamping comes first because the logarithm of zero or a negative gain is no usable
// number.
int TRunItem::gainSteps(double gain)
{
    const double x = std::clamp(gain, 1.0, 1024.0);
    return int(16.0 * std::log10(x) / std::log10(2.0) + 0.5);
}

// The range check guards the 14-entry tables and also takes the negative channel of a parameter
// without a detector. Callers must treat every negative answer as no flag.
int TRunItem::gainFlagOfChannel(int instrumentType, int channel)
{
    if (channel < 0 || channel > 13)
        return -1;
    return instrumentType == 9 ? kGainFlagsType9[channel] : kGainFlagsOther[channel];
}

// The reason goes to the session, whose caller shows it, and to the trace.
int TRunItem::refuse(int code, const QString& reason)
{
    // Hands the code back so that callers can write "return refuse(...)". The message uses
    // mDataSetOffset, which readDataSet sets before any step that can fail.
    const QString text = QStringLiteral("FCS data set at offset %1: %2").arg(mDataSetOffset).arg(reason);
    if (mSession)
        mSession->setLastError(text);
    traceLine(text);
    return code;
}

// Runs the steps in order and stops at the first nonzero code: 1 without a session, 3 for device,
// seek and memory failures, 4 for the FCS version, 5 for a short HEADER or TEXT, 6 for contents
// that cannot be read. 0 means the run is complete.
int TRunItem::readDataSet(qint64 offset, TSession* session)
{
    mDataSetOffset = offset;
    if (!session)
    {
        traceLine(QStringLiteral("FCS data set at offset %1: no session to read it for").arg(offset));
        return 1;
    }
    // Set before the first refuse(), which passes its message on through this session.
    mSession = session;
    QIODevice* device = session->currentDevice();
    if (!device || !device->isReadable())
        return refuse(3, QStringLiteral("the file is not open for reading"));
    // The segments are reached by seeking, and seeks go back and forth, so a pipe or socket cannot
    // serve.
    if (device->isSequential())
        return refuse(3, QStringLiteral("the device cannot seek"));
    mFileSize = device->size();

    // Each step needs the one before: the HEADER locates TEXT, TEXT supplies $PAR, and $PAR sizes
    // the parameter lists that the keywords are written into.
    int code = readFcsHeader(device, mFileSize);
    if (code == 0)
        code = parseTextSegment(device, mFileSize);
    if (code == 0)
        code = findParameterCount();
    if (code == 0)
        code = prepareEvents();
    if (code != 0)
        return code;

    parseWellPosition();
    // A run's name is bound to its sample ID, so a run named after its file takes that as its ID too.
    if (mSampleIdRead && mSampleId.isEmpty())
        mSampleId = QFileInfo(session->filePath()).fileName();
    const QString name = mSampleId;
    setName(0, name);
    setToolTip(0, name);
    QFont font = session->itemFont(0);
    font.setBold(false);
    setItemFont(0, font);
    mFilePath = session->filePath();

    // This may only allocate the shown events and leave the reading to finishEvents, which needs
    // the transform that applyCompensationFromKeywords sets up in between.
    code = readEvents(device);
    if (code == 0)
        code = readAnalysis(device);
    if (code != 0)
        return code;

    applyCompensationFromKeywords([session](const QString& uuid) { return session->findTransform(uuid); },
                                  [session](const QString& transformName, const QString& uuid) {
                                      return session->createTransform(transformName, uuid);
                                  },
                                  session->uuid().toString());
    if (const int finished = finishEvents(device))
        return finished;
    // The compensation was computed just now, so nothing is left pending for the first use. Events that no
    // transform of the run's size computed would be whatever the allocation held.
    CZarvoEventTransform2* transform = eventTransform();
    // The sharing test spares a run whose shown events are the raw buffer itself; filling there
    // would replace its values with zeros.
    if (!mEvents.isSharedWith(mRawEvents) &&
        (!transform || transform->size() != rawParameterCount() || transform->stride() != parameterCount()))
        mEvents.fill('\0');
    return 0;
}

// Checks the fixed-size HEADER and leaves the place of the TEXT segment, relative to the data set,
// in mTextBegin and mTextLength. An offset equal to the file size passes the first check, then
// fails with code 5 because no byte can be read.
int TRunItem::readFcsHeader(QIODevice* device, qint64 fileSize)
{
    if (mDataSetOffset < 0 || mDataSetOffset > fileSize)
        return refuse(3, QStringLiteral("the offset lies outside the file of %1 bytes").arg(fileSize));
    if (!device->seek(mDataSetOffset))
        return refuse(3, QStringLiteral("cannot seek to the data set"));
    const qint64 got = device->read(mHeader.data(), kHeaderSize);
    // A failed read returns -1, which the message shows as 0 bytes.
    if (got < kHeaderSize)
        return refuse(5, QStringLiteral("fewer than 58 HEADER bytes (%1)").arg(std::max<qint64>(got, 0)));
    const QByteArrayView bytes(mHeader.data(), kHeaderSize);
    if (bytes.startsWith("FCS2.0"))
        return refuse(4, QStringLiteral("FCS 2.0 data sets are not read, only FCS 3.0 and 3.1"));
    if (bytes.startsWith("FCS3.0"))
        mFcsVersion = 30;
    else if (bytes.startsWith("FCS3.1"))
        mFcsVersion = 31;
    else
        return refuse(4, QStringLiteral("the HEADER \"%1\" is not that of FCS 3.0 or 3.1")
                             .arg(printable(bytes.first(6))));

    // TEXT begin 0 or a TEXT too short to hold the required keywords is the run's own code 5.
    qint64 textBegin = 0;
    qint64 textEnd = 0;
    // These two fields are looked at ahead of ParseHeader only to give code 5 its own cases. If
    // either is not a number, nothing is decided here and ParseHeader judges the HEADER.
    if (ParseNumber(bytes.sliced(10, 8), textBegin) && ParseNumber(bytes.sliced(18, 8), textEnd))
    {
        if (textBegin == 0)
            return refuse(5, QStringLiteral("the HEADER gives TEXT begin 0"));
        // The end offset is the last byte of the segment, hence the + 1. TEXT from 58 to 226 has
        // 169 bytes and passes; an end of 225 gives 168 and is refused.
        if (textEnd - textBegin + 1 < kMinTextLength)
            return refuse(5, QStringLiteral("a TEXT segment of %1 bytes is too short").arg(textEnd - textBegin + 1));
    }
    Header header;
    QString reason;
    if (ParseHeader(bytes, readOptions(), header, reason) != 0)
        return refuse(6, reason);
    // textEnd counts from the start of this data set, so the data set's own offset is added before
    // comparing with the file size. The last TEXT byte must have a position below that size.
    if (mDataSetOffset + header.textEnd >= fileSize)
        return refuse(6, QStringLiteral("the TEXT segment runs past the end of the file"));
    mTextBegin = header.textBegin;
    mTextLength = header.textEnd - header.textBegin + 1;
    return 0;
}

// Turns the TEXT segment into mKeywords, then lets the keywords and the HEADER together decide
// where DATA, ANALYSIS and the next data set lie. readFcsHeader must have succeeded, since its
// offsets and the HEADER bytes are used again here.
int TRunItem::parseTextSegment(QIODevice* device, qint64 fileSize)
{
    QByteArray segment;
    try
    {
        segment = QByteArray(qsizetype(mTextLength), Qt::Uninitialized);
    }
    catch (const std::bad_alloc&)
    {
        return refuse(3, QStringLiteral("cannot allocate %1 bytes for the TEXT segment").arg(mTextLength));
    }
    if (!device->seek(mDataSetOffset + mTextBegin))
        return refuse(3, QStringLiteral("cannot seek to the TEXT segment"));
    if (device->read(segment.data(), mTextLength) != mTextLength)
        return refuse(6, QStringLiteral("the TEXT segment is shorter in the file than the HEADER says"));

    // The first byte of TEXT defines the delimiter for the whole segment.
    mDelimiter = segment.at(0);
    if (segment.at(1) == mDelimiter)
        return refuse(6, QStringLiteral("the TEXT segment begins with two delimiters"));
    // Positions in the pairs count from the body, which starts after the opening delimiter, not
    // from the segment.
    const QByteArray body = segment.mid(1);
    std::vector<TextPair> pairs;
    if (!SplitText(body, mDelimiter, true, pairs) || pairs.empty())
        return refuse(6, QStringLiteral("the TEXT segment holds no keyword and value"));
    // After the last value's closing delimiter: one stray byte (a TEXT end one too far) or blank padding.
    const int closing = pairs.back().value.end;
    if (closing >= body.size())
        return refuse(6, QStringLiteral("the TEXT segment ends inside a value"));
    // In a body of 200 bytes whose last value closes at index 198, one byte is left over and goes
    // unchecked. With the closing delimiter at 190, nine are left and each must be a blank, zero
    // byte or line end.
    if (body.size() - closing - 1 > 1)
    {
        for (qsizetype i = closing + 1; i < body.size(); ++i)
        {
            const char c = body.at(i);
            if (c != ' ' && c != '\0' && c != '\r' && c != '\n')
                return refuse(6, QStringLiteral("the TEXT segment ends inside a keyword"));
        }
    }

    // FCS 3.1 writes TEXT in UTF-8; earlier versions, the suite's own files among them, are read as Latin-1.
    // A 3.1 TEXT that is no valid UTF-8 was written by the older rule and is read by it.
    bool utf8 = false;
    if (mFcsVersion == 31)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens when the result is converted to a QString, so the text has to be
        // stored, though unused, before hasError() can tell anything. The stateless decoder also
        // counts a sequence cut off at the end as an error.
        const QString probe = decoder.decode(body);
        Q_UNUSED(probe);
        utf8 = !decoder.hasError();
    }
    auto decode = [utf8](const QByteArray& bytes) {
        return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    };
    mKeywords.clear();
    for (const TextPair& pair : pairs)
    {
        QByteArray key = pair.keyword.text;
        if (key.contains('\0'))
            return refuse(6, QStringLiteral("a keyword of the TEXT segment holds a zero byte"));
        // Works on the bytes and on a to z only, so the bytes of a multi-byte UTF-8 character stay
        // intact for the decoding below.
        for (char& c : key)
        {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        // Only here is the delimiter inside a value resolved; the pairs themselves keep the text
        // as it stood, and ResolveLayout receives them that way. Zero bytes become blanks in
        // values, whereas in a keyword they refuse the data set.
        QByteArray value = Unshielded(pair.value.text, mDelimiter);
        value.replace('\0', ' ');
        if (!key.isEmpty())
            mKeywords.insert(decode(key), decode(value));
    }
    // Counts pairs, including duplicates and empty keywords, so it may exceed the size of
    // mKeywords. findParameterCount uses it as an upper limit.
    mKeywordValueCount = int(pairs.size());

    Header header;
    QString reason;
    // The result needs no check: readFcsHeader returned an error already if these bytes failed
    // with these options.
    ParseHeader(QByteArrayView(mHeader.data(), kHeaderSize), readOptions(), header, reason);
    DatasetLayout layout;
    if (ResolveLayout(mDataSetOffset, header, mDelimiter, pairs, fileSize, readOptions(), layout, reason) != 0)
        return refuse(6, reason);
    // Begin and end are relative to the data set and the end is inclusive. An absent segment is
    // stored as begin 0 and length 0, which prepareEvents turns into zero events and readAnalysis
    // into no text.
    mDataBegin = layout.data.IsPresent() ? layout.data.begin : 0;
    mDataLength = layout.data.IsPresent() ? layout.data.end - layout.data.begin + 1 : 0;
    mAnalysisBegin = layout.analysis.IsPresent() ? layout.analysis.begin : 0;
    mAnalysisLength = layout.analysis.IsPresent() ? layout.analysis.end - layout.analysis.begin + 1 : 0;
    // A link that does not move past this data set would make the chain endless.
    qint64 next = 0;
    // Three outcomes are told apart: 1 refuses the data set, 0 gives a usable link, and any other
    // leaves mNextDataOffset at 0 for no further data set.
    const int link = NextDataset(layout, fileSize, next, reason);
    if (link == 1)
        return refuse(6, reason);
    mNextDataOffset = link == 0 ? layout.nextData : 0;
    return 0;
}

// Must run after the TEXT is parsed and before prepareEvents, which allocates one entry per
// parameter and so relies on this count being plausible.
int TRunItem::findParameterCount()
{
    const QString text = mKeywords.value(QStringLiteral("$PAR"));
    bool ok = false;
    const qint64 count = text.trimmed().toLongLong(&ok);
    if (!ok || count <= 0)
        return refuse(6, QStringLiteral("$PAR is missing or not positive"));
    // Every parameter has at least its $PnB keyword: a larger count is not this TEXT's.
    if (count > kMaxParameters || count > mKeywordValueCount)
        return refuse(6, QStringLiteral("$PAR %1 is more than the TEXT segment describes").arg(count));
    // The cast cannot lose anything, as the count is now between 1 and 4000. Two shown parameters
    // for each of 4000 raw ones at four bytes end at 32000, still inside a signed 16-bit offset.
    mParameterCountInText = int32_t(count);
    return 0;
}

// Called once per keyword in the order of the map, not of the file, so no case may rely on another
// keyword having been seen. What depends on several keywords waits until the loop in readFcsFile
// is over. Returns 0 for ignored keywords; any other code stops the reading.
int TRunItem::interpretKeyword(const QString& key, const QString& value)
{
    if (isParameterKey(key))
    {
        // "$P1" names a parameter but no field; the shortest complete keyword, such as "$P1B", has
        // four characters.
        if (key.size() < 4)
            return refuse(6, QStringLiteral("the parameter keyword %1 is incomplete").arg(key));
        QChar field;
        const int n = parameterNumber(key, field);
        // Keywords number parameters from 1 and the list from 0. Those beyond $PAR are passed over
        // without an error.
        if (n < 1 || n > mRawParameters.size())
            return 0;
        TParamInfo& info = mRawParameters[n - 1];
        switch (field.unicode())
        {
        case 'B':
            // Clamped before narrowing, since 65552 would otherwise wrap to a plausible 16 bits.
            // The limit 32767 is no multiple of 8 and an unreadable value gives 0, so readFcsFile
            // refuses both.
            info.bits = int16_t(std::clamp(value.trimmed().toUInt(), 0u, 32767u));
            info.bytes = int16_t(info.bits / 8);
            break;
        case 'E':
        {
            // Needs exactly two numbers: "4,1" gives 4 decades and offset 1, while "4" or "4,1,0"
            // is refused. Both are converted before either is stored.
            const QStringList parts = value.split(QLatin1Char(','));
            bool decadesOk = false;
            bool offsetOk = false;
            const double decades = parts.size() == 2 ? toDouble(parts[0], &decadesOk) : 0.0;
            const double logOffset = parts.size() == 2 ? toDouble(parts[1], &offsetOk) : 0.0;
            if (!decadesOk || !offsetOk)
                return refuse(6, QStringLiteral("%1 \"%2\" is not two numbers").arg(key, value));
            info.decades = decades;
            info.logOffset = logOffset;
            break;
        }
        case 'G':
            info.gain = toDouble(value);
            break;
        case 'N':
            // Keeps the name as the file has it, apart from outer blanks. info.name goes through
            // convertParameterName and may be replaced by a generic name later.
            if (n <= mFileParameterNames.size())
                mFileParameterNames[n - 1] = value.trimmed();
            info.name = TAnalysisMethod::convertParameterName(value);
            if (value == QLatin1String("FS-P"))
                mLegacyParameterNames = true;
            break;
        case 'R':
            // The range of the first parameter also decides mExtendedRange, and there the text
            // must be exactly 100000.
            info.range = toDouble(value);
            if (n == 1)
                mExtendedRange = value == QLatin1String("100000");
            break;
        case 'S':
            info.shortName = TAnalysisMethod::convertShortName(value);
            break;
        case 'V':
            // The limit is applied before narrowing to 16 bits: 70000 becomes 65535, where a plain
            // cast would give 4464.
            info.voltage = uint16_t(std::min(value.trimmed().toUInt(), 65535u));
            break;
        default:
            break;
        }
        return 0;
    }

    // Each table is searched only for keys with its own start. A key with neither start gets None
    // without a search.
    const Field field = key.startsWith(QLatin1Char('$'))           ? findField(key, kStandardKeywords)
                        : key.startsWith(QLatin1String("ZRV$")) ? findField(key, kOwnKeywords)
                                                                : Field::None;
    const QString trimmed = value.trimmed();
    switch (field)
    {
    case Field::Tot:
    {
        bool ok = false;
        const qint64 count = trimmed.toLongLong(&ok);
        if (!ok || count < 0)
            return refuse(6, QStringLiteral("$TOT \"%1\" is not a count").arg(value));
        // A $TOT of 3000000000 is capped at 2147483647 instead of wrapping to a negative count.
        // prepareEvents then lowers the count to what the DATA segment can hold.
        mEventCount = int32_t(std::min<qint64>(count, std::numeric_limits<int32_t>::max()));
        break;
    }
    case Field::Mode:
        if (trimmed != QLatin1String("L"))
            return refuse(6, QStringLiteral("$MODE %1 is not read, only list mode (L)").arg(value));
        mMode = 'L';
        break;
    case Field::DataType:
        if (trimmed.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
            return refuse(6, QStringLiteral("$DATATYPE D (64-bit floating point) is not read, only I and F"));
        if (trimmed.compare(QLatin1String("I"), Qt::CaseInsensitive) != 0 &&
            trimmed.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0)
            return refuse(6, QStringLiteral("$DATATYPE %1 is not read, only I and F").arg(value));
        // Stored in upper case, so later code compares with 'I' and 'F' alone. The text cannot be
        // empty here because it matched one of the two.
        mDataType = char(trimmed.at(0).toUpper().unicode());
        break;
    case Field::ByteOrder:
        if (!trimmed.startsWith(QLatin1Char('1')) && !trimmed.startsWith(QLatin1Char('4')))
            return refuse(6, QStringLiteral("$BYTEORD %1 is neither 1,2,3,4 nor 4,3,2,1").arg(value));
        // Only the first character is kept: '1' for least significant byte first, '4' for most
        // significant first. The shorter form "1,2" is therefore accepted too.
        mByteOrder = char(trimmed.at(0).unicode());
        break;
    case Field::SerialNumber:
        mSerialNumber = value;
        break;
    case Field::Cytometer:
        mCytometer = value;
        // A match has two effects in readFcsFile: laser 0 counts as active, and the gains are kept
        // as read instead of being turned into steps.
        mSingleTubeFile = value.contains(QLatin1String("Zarvo Tivan(tm)"));
        break;
    case Field::Experiment:
        mExperiment = value;
        break;
    case Field::FileName:
        mFileName = value;
        break;
    case Field::Institution:
        mInstitution = value;
        break;
    case Field::SampleNumber:
        mSampleNumber = value;
        break;
    case Field::TimeStep:
        mTimeStep = toDouble(value);
        break;
    case Field::Trigger:
        // Taken after the parameters are known.
        break;
    case Field::System:
        mSystem = value;
        break;
    case Field::Operator:
        mOperatorName = value;
        break;
    case Field::NextData:
        // The link was checked with the layout.
        break;
    case Field::WellId:
    case Field::Well:
        mWellId = value;
        break;
    case Field::PlateId:
        mPlateId = value;
        break;
    case Field::PlateName:
        mPlateName = value;
        break;
    case Field::Date:
        mAcquisitionDate = value;
        break;
    case Field::EndTime:
        mAcquisitionTime = value;
        break;
    case Field::TotalReadings:
        mTotalReadings = toDouble(value);
        break;
    case Field::FlowRateCalibration:
        mFlowRateCalibration = toDouble(value);
        break;
    case Field::PumpSampleSpeed:
        mPumpSampleSpeed = toDouble(value);
        break;
    case Field::SampleId:
        // An empty sample ID is written as a single blank, since FCS values cannot be empty.
        mSampleId = trimmed.isEmpty() ? QString() : value;
        // Tells a blank sample ID from a missing one. Only the blank one makes readDataSet use the
        // file's name.
        mSampleIdRead = true;
        break;
    case Field::ChannelToParameter:
    {
        if (key.size() <= 9 || !key.at(8).isDigit())
            break;
        // "ZRV$CHAN" has eight characters, so the number starts at index 8. In ZRV$CHAN3TOPARAM
        // the T at index 9 ends it at 3; in ZRV$CHAN12TOPARAM the second digit makes it 12.
        int channel = key.at(8).unicode() - '0';
        if (key.at(9) != QLatin1Char('T'))
        {
            if (!key.at(9).isDigit())
                break;
            channel = channel * 10 + (key.at(9).unicode() - '0');
        }
        if (channel > 13)
            break;
        const QStringList parts = value.split(QLatin1Char(','));
        // At most two entries are taken. These numbers count from 0, unlike those in $Pn keywords:
        // "4,7" gives the fifth and the eighth raw parameter this channel. Entries outside the
        // list are passed over.
        const int used = value.contains(QLatin1Char(',')) ? 2 : 1;
        for (int i = 0; i < used && i < parts.size(); ++i)
        {
            bool ok = false;
            const int raw = toInt(parts[i], &ok);
            if (ok && raw >= 0 && raw < mRawParameters.size())
                mRawParameters[raw].detectorChannel = int16_t(channel);
        }
        break;
    }
    case Field::PmtHighVoltage:
    {
        // The digit follows the seven characters of "ZRV$PMT". Numbers 1 to 6 set flags 0 to 5, so
        // flag 6 can only be set by the .BLUV high-gain keyword.
        const QChar pmt = key.size() > 7 ? key.at(7) : QChar();
        if (pmt >= QLatin1Char('1') && pmt <= QLatin1Char('6'))
            mHighVoltageSet[size_t(pmt.unicode() - '1')] = isIntegerOne(value);
        break;
    }
    case Field::HighGain:
        // The whole ending must match, so ZRV$HIGHGAIN.RED2 is not taken by ".RED" and sets flag
        // 5. A keyword with another ending sets nothing.
        for (const auto& [suffix, flag] : kHighGainSuffixes)
        {
            if (key.endsWith(QLatin1String(suffix)))
            {
                mHighVoltageSet[size_t(flag)] = isIntegerOne(value);
                break;
            }
        }
        break;
    case Field::ChannelForAreaWidth:
        mChannelForAreaWidth = int16_t(toInt(value));
        break;
    case Field::LaserMask:
    {
        // One bit per laser, lowest first: a mask of 5 switches lasers 0 and 2 on and laser 1 off.
        const int mask = toInt(value);
        for (int i = 0; i < 3; ++i)
            mLaserActive[size_t(i)] = (mask >> i) & 1;
        break;
    }
    case Field::AreaScale:
        mAreaScale = toInt(value);
        break;
    case Field::WidthScale:
        mWidthScale = toInt(value);
        break;
    case Field::TimeScale:
        mTimeScale = toInt(value);
        // The time scale is applied at the end of readFcsFile, once the shown parameters can be
        // searched for "Time". This flag tells that the file gave one.
        mTimeScaleRead = true;
        break;
    case Field::RefreshRate:
        mRefreshRate = int16_t(toInt(value));
        break;
    case Field::DilutionFactor:
        mDilutionFactor = toDouble(value);
        break;
    case Field::OriginalVolume:
        mOriginalVolume = toDouble(value);
        break;
    case Field::CountGate:
        mCountGate = trimmed;
        break;
    case Field::TerminationCount:
        mTerminationCount = toInt(value);
        break;
    case Field::HighConcentrationTrigger:
        mHighConcentrationTrigger = toInt(value);
        break;
    case Field::InstrumentType:
        mInstrumentType = int16_t(toInt(value));
        break;
    case Field::UserName:
        mUserName = value;
        break;
    case Field::FullUserName:
        mFullUserName = value;
        break;
    case Field::Worklist:
        mWorklistName = value;
        break;
    case Field::ErrorCount:
    {
        // A count that is unreadable or outside 0 to 999 leaves mErrorCount as it was.
        bool ok = false;
        const int count = toInt(value, &ok);
        if (ok && count >= 0 && count <= 999)
            mErrorCount = count;
        break;
    }
    case Field::AreaModeEnabled:
        mAreaModeEnabled = value == QLatin1String("Yes");
        break;
    case Field::Quantity:
        mQuantity = toDouble(value);
        break;
    case Field::None:
        break;
    }
    return 0;
}

// The keywords into parameters and settings, then the parameters shown.
int TRunItem::readFcsFile()
{
    // Both flags are only ever raised by a keyword, so they are cleared first; otherwise they
    // would stay set from an earlier reading.
    mSingleTubeFile = false;
    mLegacyParameterNames = false;
    for (auto it = mKeywords.cbegin(); it != mKeywords.cend(); ++it)
    {
        if (const int code = interpretKeyword(it.key(), it.value()))
            return code;
    }

    // Every data type becomes host-order float32; what the file held is checked first.
    if (mDataType == 0)
        return refuse(6, QStringLiteral("$DATATYPE is missing"));
    if (mByteOrder == 0)
        return refuse(6, QStringLiteral("$BYTEORD is missing"));
    // Keeps the width of each parameter in the file, because the loop below overwrites the width
    // in TParamInfo with that of a float. The integer conversion needs the former.
    mFileBytes.resize(mRawParameters.size());
    mFileEventSize = 0;
    for (int i = 0; i < mRawParameters.size(); ++i)
    {
        TParamInfo& info = mRawParameters[i];
        if (info.bits % 8 != 0)
        {
            traceLine(QStringLiteral("Error: FCS $PnB parameter was not an integral number of bytes."));
            return refuse(6, QStringLiteral("$P%1B %2 is not a whole number of bytes").arg(i + 1).arg(info.bits));
        }
        // Floats must have 32 bits. Integers may have 8, 16 or 32 and may differ between
        // parameters, since each is read by its own width.
        const bool fits = mDataType == 'F' ? info.bits == 32 : info.bits == 8 || info.bits == 16 || info.bits == 32;
        if (!fits)
            return refuse(6, mDataType == 'F'
                                 ? QStringLiteral("$P%1B %2 does not fit $DATATYPE F (32 bits)").arg(i + 1).arg(info.bits)
                                 : QStringLiteral("$P%1B %2: integer data of 8, 16 or 32 bits are read")
                                       .arg(i + 1)
                                       .arg(info.bits));
        mFileBytes[i] = quint8(info.bytes);
        // The size of one event in the file: widths of 16, 16 and 32 bits give 8 bytes, where the
        // same event takes 12 bytes in memory.
        mFileEventSize += info.bytes;
        info.bits = 32;
        info.bytes = 4;
        mKeywords.insert(QStringLiteral("$P%1B").arg(i + 1), QStringLiteral("32"));
    }
    // The keywords now describe the converted events, while mDataType and mByteOrder still hold
    // the file's own values. The conversion runs later and must use those members, not the
    // keywords.
    mKeywords.insert(QStringLiteral("$DATATYPE"), QStringLiteral("F"));
    mKeywords.insert(QStringLiteral("$BYTEORD"), hostByteOrder());

    auto keywordDouble = [this](const char* key) { return toDouble(mKeywords.value(QLatin1String(key))); };
    auto keywordVoltage = [this](const char* key) {
        return uint16_t(std::min(mKeywords.value(QLatin1String(key)).trimmed().toUInt(), 65535u));
    };
    // $P1G is taken as an exponent here: 3 gives 2 to the power 2, a gain of 4 and so 32 steps. A
    // missing $P1G counts as 0 and gives 0.5, which gainSteps raises to 1 and so to 0 steps.
    const double scatterGain = gainSteps(std::pow(2.0, keywordDouble("$P1G") - 1.0));

    for (int i = 0; i < mRawParameters.size(); ++i)
    {
        TParamInfo& info = mRawParameters[i];
        // A channel given for the parameter itself comes after the keyword loop and so replaces
        // one set by a ZRV$CHAN keyword. It also ends the work on this parameter, leaving the
        // guess from the name for those without it.
        const QString channel = mKeywords.value(QStringLiteral("ZRV$PARAM%1CHANNEL").arg(i + 1)).trimmed();
        bool ok = false;
        const int number = channel.toInt(&ok);
        if (!channel.isEmpty() && ok)
        {
            info.detectorChannel = int16_t(number);
            continue;
        }
        if (!mLegacyParameterNames)
            continue;
        // A run with the old names gets type 1 whatever its keywords said, and this type selects
        // the gain flags below.
        mInstrumentType = 1;
        const QString& name = info.name;
        auto is = [&name](std::initializer_list<const char*> names) {
            return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == QLatin1String(n); });
        };
        // info.name has already passed through convertParameterName, so the list holds the old and
        // the newer spellings.
        if (is({"FS-P", "FS-PL", "FSC-HLin", "FSC-HLog"}))
        {
            info.detectorChannel = 3;
            info.gain = scatterGain;
        }
        else if (is({"FL1-P", "FL1-PL", "YEL-B-HLin", "YEL-B-HLog"}))
        {
            info.detectorChannel = 2;
            info.channelName = QStringLiteral("YEL");
            info.gain = 1.0;
            info.voltage = keywordVoltage("$P4V");
        }
        else if (is({"FL2-P", "FL2-PL", "RED-B-HLin", "RED-B-HLog"}))
        {
            info.detectorChannel = 1;
            info.channelName = QStringLiteral("RED");
            info.gain = 1.0;
            info.voltage = keywordVoltage("$P7V");
        }
    }
    // Overrides the laser mask, or its absence, for these two kinds of run.
    if (mLegacyParameterNames || mSingleTubeFile)
        mLaserActive[0] = true;

    // For this type the names decide and replace the channels found above. Parameters with a name
    // not listed keep what they have.
    if (mInstrumentType == 4)
    {
        for (TParamInfo& info : mRawParameters)
        {
            const QString& name = info.name;
            auto is = [&name](std::initializer_list<const char*> names) {
                return std::any_of(names.begin(), names.end(),
                                   [&name](const char* n) { return name == QLatin1String(n); });
            };
            auto fluorescence = [&info](int channel, const char* channelName, uint16_t voltage) {
                info.detectorChannel = int16_t(channel);
                info.channelName = QLatin1String(channelName);
                info.gain = 1.0;
                info.voltage = voltage;
            };
            if (is({"FSC-HLin", "FSC-HLog"}))
            {
                info.detectorChannel = 4;
                info.gain = scatterGain;
            }
            else if (is({"YEL-HLin", "YEL-HLog", "YEL-B-HLin", "YEL-B-HLog"}))
                fluorescence(2, "YEL", keywordVoltage("$P4V"));
            else if (is({"RED-HLin", "RED-HLog", "RED-B-HLin", "RED-B-HLog"}))
                fluorescence(1, "RED", keywordVoltage("$P5V"));
            else if (is({"GRN-HLin", "GRN-HLog", "GRN-B-HLin", "GRN-B-HLog"}))
                fluorescence(0, "GRN", keywordVoltage("$P3V"));
            else if (is({"SSC-HLin", "SSC-HLog"}))
            {
                info.detectorChannel = 3;
                info.gain = 1.0;
                info.voltage = keywordVoltage("$P2V");
            }
        }
    }

    if (!mSingleTubeFile)
    {
        for (TParamInfo& info : mRawParameters)
        {
            if (info.detectorChannel < 0)
                continue;
            const int flag = gainFlagOfChannel(mInstrumentType, info.detectorChannel);
            // A flag that is set divides the gain by ten before it becomes steps. A gain of 20
            // then counts as 2 and gives 16 steps; without the flag it gives 69. Parameters
            // without a detector channel keep their gain as read.
            if (flag >= 0 && flag <= 6 && mHighVoltageSet[size_t(flag)])
                info.gain /= 10.0;
            info.gain = gainSteps(info.gain);
        }
    }

    // Comes after the channels and gains are settled and before the trigger and the time scale,
    // which both look a parameter up by name.
    buildParameterNames();

    const QString trigger = mKeywords.value(QStringLiteral("$TR"));
    if (mKeywords.contains(QStringLiteral("$TR")))
    {
        // "FSC-H,50" gives the parameter name and a threshold of 50; without a comma the threshold
        // is 0.
        const QStringList parts = trigger.split(QLatin1Char(','));
        mThresholdParameterName = TAnalysisMethod::convertParameterName(parts.value(0));
        mThresholdParameterIndex = int16_t(parameterIndex(mThresholdParameterName));
        mThresholdValue = parts.size() > 1 ? toInt(parts[1]) : 0;
    }

    // Looks for one $PnS keyword in the file and stops at the first. If there is none, the names
    // serve as short names and the parameters get numbered names instead.
    bool hasShortNames = false;
    for (auto it = mKeywords.cbegin(); it != mKeywords.cend() && !hasShortNames; ++it)
    {
        QChar field;
        // The S must be the last character: "$P3S" counts, a longer key such as "$P3SX" does not.
        hasShortNames = isParameterKey(it.key()) && parameterNumber(it.key(), field) > 0 &&
                        field == QLatin1Char('S') && it.key().size() == it.key().indexOf(field) + 1;
    }
    if (!hasShortNames)
    {
        for (int i = 0; i < mRawParameters.size(); ++i)
        {
            const QString nameKey = QStringLiteral("$P%1N").arg(i + 1);
            if (!mKeywords.contains(nameKey))
                continue;
            // Copied before the insert below replaces it. A $P3N of "FSC-H" becomes "P3" and the
            // former name moves to $P3S. The trigger was looked up above, while the parameters
            // still had the file's names.
            const QString former = mKeywords.value(nameKey);
            const QString generic = QStringLiteral("P%1").arg(i + 1);
            mKeywords.insert(nameKey, generic);
            mKeywords.insert(QStringLiteral("$P%1S").arg(i + 1), former);
            mRawParameters[i].name = generic;
            mRawParameters[i].shortName = former;
        }
    }

    // Only the first parameter called Time, in any mix of cases, gets the range.
    if (mTimeScaleRead)
    {
        for (int i = 0; i < mParameters.size(); ++i)
        {
            if (mParameters[i].name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            {
                setParameterRange(i, mTimeScale);
                break;
            }
        }
    }
    return 0;
}

int TRunItem::prepareEvents()
{
    // Filling sets the size and also wipes what an earlier reading left. It must come before
    // readFcsFile, because interpretKeyword writes into these lists by index and ignores numbers
    // beyond their size.
    mRawParameters.fill(TParamInfo(), mParameterCountInText);
    mFileParameterNames.fill(QString(), mParameterCountInText);
    mParameters.fill(TParamInfo(), mParameterCountInText);
    if (const int code = readFcsFile())
        return code;

    mRawEventSize = 4 * mParameterCountInText;
    // Whole events only: 1000 bytes of DATA at 12 bytes an event hold 83, so a $TOT of 100 is cut
    // to 83. A $TOT smaller than that is kept. Later reads rely on this count to stay inside the
    // segment.
    const qint64 fit = mFileEventSize > 0 ? mDataLength / mFileEventSize : 0;
    if (fit < mEventCount)
    {
        mEventCount = int32_t(fit);
        traceLine(QStringLiteral(
            "WARNING: total count was adjusted downwards to correct for inconsistent FCS header information."));
    }
    // Offsets run 0, 4, 8 and so on. With the limit of 4000 parameters the last one is 15996, well
    // within 16 bits.
    int16_t offset = 0;
    for (TParamInfo& info : mRawParameters)
    {
        info.byteOffset = offset;
        offset = int16_t(offset + info.bytes);
    }
    // All four factors are multiplied, so a single zero, such as an unreadable keyword leaves
    // behind, makes the volume zero.
    mAcquiredVolume = capillaryRunSpeed() * mFlowRateCalibration * mTimeStep * mTotalReadings;
    return 0;
}

// The shown events' buffer, made before the first byte is read so that a failed allocation reads nothing
// (the raw buffer is made by readRawEvents before it reads). A run whose shown events its transform makes
// has them read later, once the transform is known (finishEvents): the raw copy is then only made where the
// shown events cannot give the raw values back.
int TRunItem::readEvents(QIODevice* device)
{
    // Widened before multiplying, since ten million events of 400 bytes are 4000000000 bytes, more
    // than 32 bits with a sign can hold.
    const qint64 bytes = qint64(mEventCount) * mRawEventSize;
    mRawEvents = QByteArray();
    mRawFromShown.clear();
    mRawColumns = QByteArray();
    // Reading waits only for runs that have events, do not use the old names and have no plot
    // event limit. The others are read at once, below.
    mRawPending = !mLegacyParameterNames && bytes > 0 && mPlotEventLimit == 0;
    // Runs of the old names are never compensated and show their events as read.
    const bool shownAsRead = mLegacyParameterNames && mEventSize == mRawEventSize;
    const qint64 eventBytes = qint64(mEventCount) * mEventSize;
    if (!shownAsRead)
    {
        try
        {
            mEvents = eventBuffer(eventBytes);
        }
        catch (const std::bad_alloc&)
        {
            // Cleared so that a run refused here does not go on claiming that its events are still
            // to be read.
            mRawPending = false;
            return refuse(3, QStringLiteral("cannot allocate %1 bytes for the compensated events").arg(eventBytes));
        }
    }
    if (mRawPending)
        return 0;
    if (const int code = readRawEvents(device))
        return code;
    // The assignment shares the buffer and copies nothing, which is what isSharedWith in
    // readDataSet looks for. An old-name run whose shown events have another size gets zeros, as
    // no transform will fill them.
    if (shownAsRead)
        mEvents = mRawEvents;
    else if (mLegacyParameterNames)
        mEvents.fill('\0');
    return 0;
}

// A range of events whose file bytes end where its floats end, converted front to back.
void TRunItem::convertFileEvents(char* events, qint64 count) const
{
    // Works from the file's own type, order and widths, and touches only the range it is given, so
    // several threads may convert separate ranges of one buffer.
    const bool fileBigEndian = mByteOrder == '4';
    const bool hostBigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;
    if (mDataType == 'F')
    {
        // Floats are as wide in the file as in memory, so they already lie in place and need at
        // most a byte swap.
        if (fileBigEndian != hostBigEndian)
            swapWords(events, count * mRawEventSize / 4);
    }
    else if (fileBigEndian)
        integersToFloats<true>(events, count, mFileBytes, mFileEventSize);
    else
        integersToFloats<false>(events, count, mFileBytes, mFileEventSize);
}

// One read of the events' bytes into the raw buffer, converted in place. The event count was limited to what
// the DATA segment holds, and the segment was checked to lie inside the file: the buffer is at most four
// times the segment. A large file is read by a few threads, each converting its own events while they are
// still in its cache.
int TRunItem::readRawEvents(QIODevice* device)
{
    // Never more than the buffer's size, as each file value has at most four bytes. The difference
    // is the free space in front that the conversion grows into.
    const qint64 fileBytes = qint64(mEventCount) * mFileEventSize;
    const qint64 bytes = qint64(mEventCount) * mRawEventSize;
    try
    {
        mRawEvents = eventBuffer(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return refuse(3, QStringLiteral("cannot allocate %1 bytes for the events").arg(bytes));
    }
    // A run without events is valid and may have no DATA segment, so there is nothing to seek to.
    if (bytes == 0)
        return 0;
    if (!device->seek(mDataSetOffset + mDataBegin))
        return refuse(3, QStringLiteral("cannot seek to the DATA segment"));
    const int handle = TReadOnlyFile::handleOf(device);
    const int slices = TParallelSlices::count(mEventCount, kSerialEvents);
    if (handle >= 0 && slices > 1)
    {
        std::atomic<bool> complete {true};
        const qint64 dataStart = mDataSetOffset + mDataBegin;
        // Taken once before the threads start, because data() on a shared byte array may make a
        // copy of it.
        char* const raw = mRawEvents.data();
        TParallelSlices::run(0, mEventCount, slices, [&](int, long long first, long long end) {
            // Each slice repeats the layout of the whole buffer in its own part. With 12 bytes an
            // event in memory and 8 in the file, events 20000 to 29999 own bytes 240000 to 359999
            // and are read into the last 80000 of these, from byte 280000 on.
            char* events = raw + first * mRawEventSize;
            const qint64 count = end - first;
            const qint64 sliceBytes = count * mFileEventSize;
            if (!TReadOnlyFile::readAt(handle, dataStart + first * mFileEventSize, events + count * mRawEventSize - sliceBytes,
                        sliceBytes))
            {
                // Threads only ever change this from true to false, so it does not matter which of
                // them fails first.
                complete = false;
                return;
            }
            convertFileEvents(events, count);
        });
        // The refusal is made here and not inside a slice, since it writes to the session and the
        // trace.
        if (!complete)
            return refuse(6, QStringLiteral("the DATA segment is shorter in the file than its offsets say"));
    }
    else
    {
        // Reads on from the position set by the seek above, while the threaded branch passes an
        // absolute offset for each slice.
        if (device->read(mRawEvents.data() + (bytes - fileBytes), fileBytes) != fileBytes)
            return refuse(6, QStringLiteral("the DATA segment is shorter in the file than its offsets say"));
        convertFileEvents(mRawEvents.data(), mEventCount);
    }
    return 0;
}

// The events left to read once the run's transform is known. They go from the file through a small buffer
// straight into the shown events. A run read from a file keeps the file to read its raw events again; where
// the shown events hold every raw value unchanged, those serve instead. Only a run read from another device
// whose transform changes a value keeps a raw copy.
int TRunItem::finishEvents(QIODevice* device)
{
    if (!mRawPending)
        return 0;
    // Cleared before anything can fail, so an error does not leave the reading pending.
    mRawPending = false;
    CZarvoEventTransform2* transform = eventTransform();
    // The transform must take exactly the raw parameters and write exactly the shown ones, or it
    // would step through the buffers with the wrong stride.
    const bool usable =
        transform && transform->size() == rawParameterCount() && transform->stride() == parameterCount();
    std::shared_ptr<TReadOnlyFile> kept = usable && mSession ? mSession->readOnlyFile(device) : nullptr;
    const bool identity = usable && transform->isIdentity();
    // Streaming needs a way back to the raw values: an identity transform may leave them in the
    // shown events, and a kept file can be read again.
    if (identity || kept)
    {
        // A kept file is the device being read: its own descriptor serves while it is open.
        const int handle = TReadOnlyFile::handleOf(device);
        if (const int code = streamShownEvents(handle, device, transform, identity, kept != nullptr))
            return code;
        mRawFile = kept;
        if (!mRawFromShown.isEmpty() || mRawFile)
            return 0;
        // Reached when the transform claimed to be an identity but the comparison found a changed
        // value and no file is kept. The shown events are already done, so only the raw copy is
        // read.
        return readRawEvents(device);
    }
    // Without a usable transform or a way back to the raw values, the raw events are read whole
    // first and the shown ones computed from them.
    if (const int code = readRawEvents(device))
        return code;
    applyCompensation(true);
    return 0;
}

namespace
{
// Events per read of the file: each thread's buffer stays in its cache while it is converted, transformed
// and compared.
constexpr qint64 kChunkEvents = 4096;

// Whether count values a stride apart hold the same bits in both places.
bool sameBits(const float* a, qsizetype strideA, const float* b, qsizetype strideB, qint64 count)
{
    // Compares bit patterns, not numbers: a NaN equals the same NaN, and -0.0 differs from 0.0, as
    // a faithful copy requires. Differences are gathered without leaving the loop early.
    quint32 differ = 0;
    for (qint64 k = 0; k < count; ++k)
        differ |= std::bit_cast<quint32>(a[k * strideA]) ^ std::bit_cast<quint32>(b[k * strideB]);
    return differ == 0;
}
} // namespace

// Reads, converts and transforms the events in chunks, writing the shown events directly. On
// request it also checks whether the raw values can be had back from them and records where in
// mRawFromShown. Returning 0 with that list empty is no error; it tells finishEvents that the raw
// events must come from elsewhere.
int TRunItem::streamShownEvents(int handle, QIODevice* device, CZarvoEventTransform2* transform, bool keepFromShown,
                                bool fileKept)
{
    const int n = rawParameterCount();
    const int m = parameterCount();
    const qint64 dataStart = mDataSetOffset + mDataBegin;
    // The shown parameters that may hold a raw parameter's values unchanged.
    std::vector<int> linear(size_t(n), -1), log(size_t(n), -1);
    for (int i = 0; i < n; ++i)
    {
        // -1 stands for no such shown parameter. The upper limit keeps a stale index from reaching
        // outside an event's m values.
        if (i < mRawToLinear.size() && mRawToLinear[i] >= 0 && mRawToLinear[i] < m)
            linear[size_t(i)] = mRawToLinear[i];
        if (i < mRawToLog.size() && mRawToLog[i] >= 0 && mRawToLog[i] < m)
            log[size_t(i)] = mRawToLog[i];
    }
    // Raw parameters no shown parameter is made from (a file's own logarithms) are kept in columns of their
    // own, unless the file they can be read from again is kept.
    std::vector<int> columns;
    for (int i = 0; i < n && keepFromShown; ++i)
    {
        if (linear[size_t(i)] < 0 && log[size_t(i)] < 0)
            columns.push_back(i);
    }
    // With the file at hand, extra columns would only cost memory. Giving up on the shown events
    // also skips the comparison for every chunk.
    if (fileKept && !columns.empty())
    {
        keepFromShown = false;
        columns.clear();
    }
    const qsizetype k = qsizetype(columns.size());
    try
    {
        mRawColumns = QByteArray(qsizetype(mEventCount) * k * qsizetype(sizeof(float)), Qt::Uninitialized);
    }
    catch (const std::bad_alloc&)
    {
        return refuse(3, QStringLiteral("cannot allocate %1 bytes for the events").arg(qint64(mEventCount) * k * 4));
    }
    float* const kept = reinterpret_cast<float*>(mRawColumns.data());
    // Reads through a descriptor carry their own offset; only a plain device has to be placed at
    // the data first.
    if (handle < 0 && (!device || !device->seek(dataStart)))
        return refuse(3, QStringLiteral("cannot seek to the DATA segment"));
    // A plain device has a single read position, so its events must be read in order by one
    // thread.
    const int slices = handle >= 0 ? TParallelSlices::count(mEventCount, kSerialEvents) : 1;
    // Each slice writes only to its own entry and the entries are joined after all have ended, so
    // no locking is needed.
    struct SliceResult
    {
        std::vector<char> linearSame, logSame;
        bool complete = true;
    };
    std::vector<SliceResult> results(size_t(std::max(slices, 1)));
    float* const shown = reinterpret_cast<float*>(mEvents.data());
    auto work = [&](int slice, long long first, long long end) {
        SliceResult& result = results[size_t(slice)];
        result.linearSame.assign(size_t(n), 1);
        result.logSame.assign(size_t(n), 1);
        // Sized in floats for one chunk of raw events, or less when the slice is shorter than a
        // chunk. It is used again for each chunk of the slice.
        std::vector<float> chunk(size_t(std::min<qint64>(kChunkEvents, end - first)) * size_t(n));
        char* const floats = reinterpret_cast<char*>(chunk.data());
        for (long long at = first; at < end; at += kChunkEvents)
        {
            const qint64 count = std::min<qint64>(kChunkEvents, end - at);
            const qint64 fileBytes = count * mFileEventSize;
            // The file's bytes go to the end of this chunk's floats, as convertFileEvents expects.
            // The last chunk is usually shorter, so the place is worked out from its own count.
            char* const fileAt = floats + count * mRawEventSize - fileBytes;
            const bool got = handle >= 0 ? TReadOnlyFile::readAt(handle, dataStart + at * mFileEventSize, fileAt, fileBytes)
                                         : device->read(fileAt, fileBytes) == fileBytes;
            if (!got)
            {
                result.complete = false;
                return;
            }
            // Conversion must come first, since the transform takes host-order floats. Its output
            // lands at event index at times m, a range no other slice writes to.
            convertFileEvents(floats, count);
            float* const out = shown + at * m;
            transform->transform(int(count), 0, chunk.data(), out, true, true);
            // The columns are stored event by event, k values each: with k = 2, the second column
            // of event 5 is at index 11.
            float* into = kept + at * k;
            for (qint64 e = 0; e < count; ++e, into += k)
            {
                for (qsizetype j = 0; j < k; ++j)
                    into[j] = chunk[size_t(e) * size_t(n) + size_t(columns[size_t(j)])];
            }
            // Raw values lie n apart in the chunk and shown values m apart in the output. Once a
            // chunk differs, the flag stays 0 and later chunks skip the comparison for that
            // parameter.
            for (int i = 0; i < n && keepFromShown; ++i)
            {
                const float* in = chunk.data() + i;
                char& sameLinear = result.linearSame[size_t(i)];
                char& sameLog = result.logSame[size_t(i)];
                sameLinear = sameLinear && linear[size_t(i)] >= 0 && sameBits(in, n, out + linear[size_t(i)], m, count);
                sameLog = sameLog && log[size_t(i)] >= 0 && sameBits(in, n, out + log[size_t(i)], m, count);
            }
        }
    };
    if (slices > 1)
        TParallelSlices::run(0, mEventCount, slices, work);
    else
        work(0, 0, mEventCount);

    // The columns only serve once every other raw value is known to be in the shown events.
    for (const SliceResult& result : results)
    {
        // One short slice is enough to refuse the run, and the partly filled columns are dropped
        // with it.
        if (!result.complete)
        {
            mRawColumns = QByteArray();
            return refuse(6, QStringLiteral("the DATA segment is shorter in the file than its offsets say"));
        }
    }
    mRawEvents = QByteArray();
    if (!keepFromShown)
        return 0;
    // An entry of -1 that remains at the end means that the raw parameter is in mRawColumns, in
    // the order in which the columns were collected.
    QVector<int32_t> fromShown(n, -1);
    for (int i = 0; i < n; ++i)
    {
        // A shown parameter serves only if it matched in every slice. The linear one is preferred
        // when both did.
        bool sameLinear = true, sameLog = true;
        for (const SliceResult& result : results)
        {
            sameLinear = sameLinear && result.linearSame[size_t(i)];
            sameLog = sameLog && result.logSame[size_t(i)];
        }
        if (sameLinear)
            fromShown[i] = linear[size_t(i)];
        else if (sameLog)
            fromShown[i] = log[size_t(i)];
        else if (linear[size_t(i)] >= 0 || log[size_t(i)] >= 0)
        {
            mRawColumns = QByteArray(); // changed by the transform: the raw events come from elsewhere
            return 0;
        }
    }
    // Assigned only when every raw parameter has been placed, so a list that is not empty is
    // always complete.
    mRawFromShown = fromShown;
    return 0;
}

// Keeps the ANALYSIS bytes as they are, without decoding them. It runs between readEvents and
// finishEvents and moves the device, which is why each reader seeks to its own segment first.
int TRunItem::readAnalysis(QIODevice* device)
{
    mAnalysisText = QByteArray();
    // Having no ANALYSIS segment is normal and leaves an empty text with code 0.
    if (mAnalysisBegin == 0 || mAnalysisLength == 0)
        return 0;
    try
    {
        mAnalysisText = QByteArray(qsizetype(mAnalysisLength), Qt::Uninitialized);
    }
    catch (const std::bad_alloc&)
    {
        return refuse(3, QStringLiteral("cannot allocate %1 bytes for the ANALYSIS segment").arg(mAnalysisLength));
    }
    if (!device->seek(mDataSetOffset + mAnalysisBegin))
        return refuse(3, QStringLiteral("cannot seek to the ANALYSIS segment"));
    if (device->read(mAnalysisText.data(), mAnalysisLength) != mAnalysisLength)
        return refuse(6, QStringLiteral("the ANALYSIS segment is shorter in the file than its offsets say"));
    return 0;
}
