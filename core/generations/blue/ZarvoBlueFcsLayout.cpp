/*
 * Builds FCS data sets in memory and reads them into an event repository. Writing finishes the
 * TEXT before the HEADER, whose offsets depend on the TEXT's length. Reading goes through a
 * Source, so files and byte arrays take the same path: check HEADER and TEXT, size the repository
 * if needed, set the names and, for events, copy the DATA. Offsets inside a data set count from
 * its own start, not the file's. Readers return 0 for success, 1 for input too short to hold a
 * HEADER or a repository call that fails, and 10 for content they refuse.
 */
#include "generations/blue/ZarvoBlueFcsLayout.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoCompensationKeywords.h"
#include "gating/CZarvoKeywordWriter.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QSysInfo>

#include <cstring>
#include <limits>
#include <vector>

using namespace ZarvoFcsFormat;

namespace ZarvoBlueFcsLayout
{
namespace
{
// Pads but does not cut: a number with more digits than the width makes the field longer and moves
// whatever follows it.
QByteArray Number(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}

// Linear is the fallback when the scale is unknown, either because the repository is not of the
// 2011 kind or because its GetParamType fails.
bool IsLinear(CZarvoEventRepository& repository, int index)
{
    if (CZarvoEventRepository2011* r2011 = CZarvoEventRepository2011::Of(&repository))
    {
        int linear = 1;
        int kind = 0;
        return r2011->GetParamType(index, linear, kind) != 0 || linear != 0;
    }
    return true;
}

// The bytes of a data set as far as the readers may look: the file, or bytes in memory.
struct Source
{
    qint64 size;
    // The result may be shorter than count, so callers must check its size. The function refers to
    // the file or array without owning it, and a Source must not outlive either.
    std::function<QByteArray(qint64 offset, qint64 count)> read;
};

const TextPair* Find(const std::vector<TextPair>& pairs, const QByteArray& keyword)
{
    return FindPair(pairs, keyword);
}

bool Value(const std::vector<TextPair>& pairs, const QByteArray& keyword, qint64& value)
{
    const TextPair* pair = Find(pairs, keyword);
    return pair && ParseNumber(pair->value.text, value);
}

// HEADER and TEXT of the data set at start: 0, 1 (short HEADER) or 10.
int ReadText(const Source& source, qint64 start, Header& header, std::vector<TextPair>& pairs)
{
    const qint64 left = source.size - start;
    if (start < 0 || left < 6)
        return 1;
    const QByteArray head = source.read(start, std::min<qint64>(left, kHeaderSize));
    if (head.size() < 6)
        return 1;
    // The version is tested before the full HEADER length, so a short block with another version
    // gives 10 and a short FCS3.0 block gives 1.
    if (!head.startsWith("FCS3.0"))
        return 10;
    if (head.size() < kHeaderSize)
        return 1;
    QString reason;
    ReadOptions options;
    options.acceptLaterVersions = false;
    if (ParseHeader(head, options, header, reason) != 0)
        return 10;
    // The TEXT must lie inside the file: a HEADER cannot make the reader allocate more than the file holds.
    if (header.textBegin != kHeaderSize || header.textEnd < header.textBegin || header.textEnd >= left)
        return 10;
    const QByteArray text = source.read(start + header.textBegin, header.textEnd - header.textBegin + 1);
    if (text.size() != header.textEnd - header.textBegin + 1 || text.at(0) != '/')
        return 10;
    // The first byte, just checked to be the delimiter, is skipped so that splitting starts at the
    // first keyword.
    if (!SplitText(text.mid(1), '/', true, pairs))
        return 10;
    return 0;
}

// Names of parameters 1..n; a missing "$P%dE" reads logarithmic, a missing name fails with 10.
int ApplyNames(const std::vector<TextPair>& pairs, int n, CZarvoEventRepository& repository, bool keepLinear)
{
    CZarvoEventRepository2011* r2011 = CZarvoEventRepository2011::Of(&repository);
    for (int i = 1; i <= n; ++i)
    {
        const TextPair* s = Find(pairs, "$P" + QByteArray::number(i) + "S");
        const TextPair* name = Find(pairs, "$P" + QByteArray::number(i) + "N");
        const TextPair* e = Find(pairs, "$P" + QByteArray::number(i) + "E");
        // Parameters before the incomplete one have already been renamed when this returns.
        if (!s || !name)
            return 10;
        const QString longName = QString::fromLatin1(s->value.text);
        const QString shortName = QString::fromLatin1(name->value.text);
        bool linear = e ? e->value.text.contains("0.0,0.0") : false;
        // The parameter reader keeps the repository's present scale when the file states none; the
        // event reader passes false.
        if (!e && keepLinear)
            linear = IsLinear(repository, i - 1);
        if (r2011)
            r2011->SetParameterName(i - 1, longName, shortName, linear, false, false);
        else
            repository.SetParameterName(i - 1, longName, shortName, false, false);
    }
    return 0;
}

int ParameterCount(const std::vector<TextPair>& pairs, qint64& n)
{
    // Only the upper limit is tested, because the callers treat a count below 1 differently: the
    // event reader refuses it and the parameter reader has nothing to do.
    if (!Value(pairs, "$PAR", n) || n > kMaxParameters)
        return 10;
    return 0;
}

int ReadEventsFrom(const Source& source, qint64 start, CZarvoEventRepository& repository)
{
    Header header;
    std::vector<TextPair> pairs;
    {
        const qint64 left = source.size - start;
        const QByteArray head = left >= 6 ? source.read(start, 6) : QByteArray();
        if (head.size() < 6)
            return 1;
        if (head != "FCS3.0")
            return 10;
    }
    // Clearing waits until the version has been checked, so input that is not FCS3.0 leaves the
    // repository untouched. A failure after this point returns with the old events already
    // cleared.
    repository.ClearAllEvents();
    const int textResult = ReadText(source, start, header, pairs);
    if (textResult != 0)
        return textResult;
    qint64 n = 0;
    if (ParameterCount(pairs, n) != 0 || n < 1)
        return 10;
    qint64 count = 0;
    // A data set without "$TOT" (settings only) has no events to read.
    if (!Value(pairs, "$TOT", count) || count > std::numeric_limits<int>::max())
        return 10;
    const int parameters = static_cast<int>(n);

    qint64 dataBegin = header.dataBegin;
    qint64 dataEnd = header.dataEnd;
    qint64 value = 0;
    // A zero in the HEADER means that the offset is given in the TEXT, which is how HeaderBytes
    // marks one too large for its field.
    if (dataBegin == 0 && Value(pairs, "$BEGINDATA", value))
        dataBegin = value;
    if (dataEnd == 0 && Value(pairs, "$ENDDATA", value))
        dataEnd = value;
    // 64-bit sizes, checked against the file: a count or offset the file cannot hold is refused.
    const qint64 bytes = count * n * 4;
    const qint64 left = source.size - start;
    // dataEnd is the offset of the last byte, hence the + 1. With 1000 events of 6 parameters,
    // bytes is 24000, so DATA starting at 2000 must end at 25999.
    if (dataBegin <= header.textEnd || dataEnd - dataBegin + 1 != bytes || dataEnd >= left)
        return 10;
    // The pool grows only for a count whose DATA the file holds.
    if (repository.GetNumParameters() != parameters || repository.GetCapacity() < count)
    {
        if (repository.GetCapacity() < count && repository.SetPoolSize(static_cast<int>(count)) != 0)
            return 1;
        if (repository.Create(parameters, false) != 0)
            return 1;
    }

    const TextPair* etim = Find(pairs, "$ETIM");
    const TextPair* date = Find(pairs, "$DATE");
    if (etim && date && etim->value.text.size() >= 8 && date->value.text.size() >= 8)
    {
        // The date has its day in characters 0 and 1, the month's name in 3 to 5 and the year from
        // 7 on; trimming removes a trailing blank such as BuildDataset writes. Text that does not
        // convert yields 0, and an invalid date or time leaves the time stamp unset without
        // failing the read.
        const QByteArray t = etim->value.text;
        const QByteArray d = date->value.text;
        const int day = d.left(2).toInt();
        const int month = MonthNumber(d.mid(3, 3));
        const int year = d.mid(7).trimmed().toInt();
        const QTime time(t.mid(0, 2).toInt(), t.mid(3, 2).toInt(), t.mid(6, 2).toInt());
        const QDate when(year, month, day);
        if (day && month && year && when.isValid() && time.isValid())
            repository.SetTimeStamp(QDateTime(when, time).toSecsSinceEpoch());
    }

    const int names = ApplyNames(pairs, parameters, repository, false);
    if (names != 0)
        return names;

    if (count > 0)
    {
        const QByteArray data = source.read(start + dataBegin, bytes);
        // The size is checked again because the read itself can fail or fall short, and the loop
        // below copies without further bounds checks.
        if (data.size() != bytes)
            return 10;
        const char* from = data.constData();
        const size_t rowBytes = static_cast<size_t>(n) * sizeof(float);
        for (qint64 e = 0; e < count; ++e)
        {
            float* row = nullptr;
            if (repository.CreateEventA(row) != 0 || !row)
                return 1;
            std::memcpy(row, from + e * static_cast<qint64>(rowBytes), rowBytes);
        }
        const int time = repository.FindParameterNum(QStringLiteral("TIME"));
        float* last = nullptr;
        // The last event's TIME value restores the number of readings processed. A repository
        // without a TIME parameter skips this, and the read still succeeds.
        if (time >= 0 && repository.GetEvent(static_cast<int>(count - 1), last) == 0 && last)
        {
            const float t = last[time];
            // The range test keeps the conversion to long defined. NaN fails both comparisons, and
            // half the maximum avoids a limit that rounds up in float to a value long cannot hold.
            if (t >= 0.0f && t < static_cast<float>(std::numeric_limits<long>::max() / 2))
                repository.SetNumReadingsProcessed(static_cast<long>(t));
        }
    }
    return 0;
}

int ReadParametersFrom(const Source& source, qint64 start, CZarvoEventRepository& repository)
{
    Header header;
    std::vector<TextPair> pairs;
    const int textResult = ReadText(source, start, header, pairs);
    if (textResult != 0)
        return textResult;
    // A TEXT without a first long name describes no parameters; that counts as success and leaves
    // the repository as it was.
    if (!Find(pairs, "$P1S"))
        return 0;
    qint64 n = 0;
    if (ParameterCount(pairs, n) != 0)
        return 10;
    if (n < 1)
        return 0;
    // Create is skipped when the count already matches, so ApplyNames can still find the scales
    // that it is asked to keep.
    if (repository.GetNumParameters() != n && repository.Create(static_cast<int>(n), false) != 0)
        return 1;
    return ApplyNames(pairs, static_cast<int>(n), repository, true);
}

Source FileSource(CZarvoFile& file)
{
    return {file.size(), [&file](qint64 offset, qint64 count) {
                QByteArray bytes;
                // A failed seek gives an empty array, which the callers' size checks turn into an
                // error.
                if (count <= 0 || !file.seek(offset))
                    return bytes;
                return file.read(count);
            }};
}

Source ByteSource(const QByteArray& data)
{
    return {data.size(), [&data](qint64 offset, qint64 count) { return data.mid(offset, count); }};
}
} // namespace

QByteArray OsName()
{
    QByteArray name = QSysInfo::kernelType().toLatin1();
    if (name.isEmpty())
        name = "unknown";
    // The substitute name above guarantees a first character to change: "linux" becomes "Linux",
    // followed by the release and a closing blank.
    name[0] = static_cast<char>(QChar::toUpper(static_cast<char32_t>(name[0])));
    const QByteArray release = QSysInfo::kernelVersion().toLatin1();
    if (!release.isEmpty())
        name += " " + release;
    return name + " ";
}

// Ends with a delimiter but does not begin with one, so pairs can be strung together after any
// text that already ends in "/".
QByteArray Pair(const QByteArray& keyword, const QByteArray& value)
{
    return EscapeDelimiter(keyword, '/') + "/" + EscapeDelimiter(value, '/') + "/";
}

QByteArray HeaderBytes(const char* version, qint64 textEnd, qint64 dataBegin, qint64 dataEnd)
{
    // The version is padded or cut to ten bytes. All fields together must fill kHeaderSize,
    // because the TEXT follows directly.
    QByteArray header = QByteArray(version).leftJustified(10, ' ', true);
    header += Number(kHeaderSize, 8);
    header += FormatHeaderField(textEnd);
    // An offset too large for its field is written as 0, and a reader then takes it from
    // $BEGINDATA or $ENDDATA in the TEXT. The two are judged separately, so the start may be given
    // while the end is 0.
    header += dataBegin >= kMaxHeaderOffset ? Number(0, 8) : Number(dataBegin, 8);
    header += dataEnd + 1 >= kMaxHeaderOffset ? Number(0, 8) : Number(dataEnd, 8);
    header += Number(0, 8);
    header += Number(0, 8);
    return header;
}

QByteArray Prefix(const QString& sessionPath)
{
    // The real path: the keyword writer doubles each "/" and puts a path from the root behind a blank, so
    // that its first "/" cannot read as the end of the keyword.
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(sessionPath));
    CZarvoKeywordWriter text('/');
    text.Add("$SYS", QByteArrayView(OsName()));
    text.Add("ZRV$DataSetName", QByteArrayView(path));
    text.Add("$FIL", QByteArrayView(path));
    // The leading "/" is the delimiter that ReadText expects as the first byte of the TEXT, so
    // this prefix must stay in front of all other keywords.
    return "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/" + text.Text();
}

QByteArray HistogramMarkerKeywords(int region, const QString& name, const int (&colour)[3], int parameter,
                                   float lower, float upper)
{
    const QByteArray r = QByteArray::number(region);
    QByteArray colourText;
    // Each component becomes four hexadecimal digits, with higher bits dropped: 255, 128, 0 gives
    // "00ff00800000". The parameter index counts from 0 but is written from 1, so index 2 appears
    // as "P3".
    for (int c : colour)
        colourText += QByteArray::number(c & 0xFFFF, 16).rightJustified(4, '0');
    return Pair("ZRV$R" + r + "S", name.toLatin1()) + Pair("ZRV$R" + r + "COL", colourText) +
           Pair("ZRV$R" + r + "TYP", "HISTMARKER") + Pair("$R" + r + "I", "P" + QByteArray::number(parameter + 1)) +
           Pair("ZRV$R" + r + "DEF", QByteArray::number(lower, 'f', 5) + "," + QByteArray::number(upper, 'f', 5));
}

QByteArray CompensationKeywords(int channels, const std::function<float(int, int)>& element)
{
    int m = channels - 1;
    // Five channels are written like four: both give m = 3 and so the same set of keywords.
    if (m == 4)
        m = 3;
    QByteArray out;
    ZarvoCompensationKeywords::ForEach(m,
                                       [&](int i, int j, const std::string& keyword)
                                       {
                                           out += Pair(QByteArray::fromStdString(keyword),
                                                       QByteArray::number(element(i, j), 'f', 4));
                                           return true;
                                       });
    return out;
}

QByteArray BuildDataset(const char* version, const QString& sessionPath, const QByteArray& keywords,
                        CZarvoEventRepository& repository, bool events)
{
    const int n = repository.GetNumParameters();
    QByteArray text = Prefix(sessionPath) + keywords;
    QByteArray block;
    QString longName, shortName;
    // Fills the shared longName and shortName, which nameAndScale then reads, so names(i) must
    // succeed immediately before nameAndScale(i). The loops below get this order from their
    // conditions.
    const auto names = [&](int i) {
        longName.clear();
        shortName.clear();
        return repository.GetParameterName(i, longName, shortName) == 0;
    };
    const auto nameAndScale = [&](int i) {
        const QByteArray p = "$P" + QByteArray::number(i + 1);
        return Pair(p + "N", shortName.toLatin1()) +
               Pair(p + "E", IsLinear(repository, i) ? "0.0,0.0" : "4.0,1.0");
    };
    if (!events)
    {
        for (int i = 0; i < n && names(i); ++i)
            block += Pair("$P" + QByteArray::number(i + 1) + "S", longName.toLatin1());
        for (int i = 0; i < n && names(i); ++i)
            block += nameAndScale(i);
        block += Pair("$PAR", QByteArray::number(n));
        text += block;
        // A settings-only data set has no DATA, so both offsets are 0. It also lacks $TOT, so
        // ReadEvents answers 10 for it, while ReadParameters can take its names.
        return HeaderBytes(version, kHeaderSize + text.size() - 1, 0, 0) + text;
    }
    const int count = repository.GetNumEvents();
    block += "$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/" + Pair("$PAR", QByteArray::number(n));
    for (int i = 0; i < n; ++i)
        block += Pair("$P" + QByteArray::number(i + 1) + "B", "32");
    for (int i = 0; i < n; ++i)
        block += Pair("$P" + QByteArray::number(i + 1) + "R", "4096");
    for (int i = 0; i < n && names(i); ++i)
        block += Pair("$P" + QByteArray::number(i + 1) + "S", longName.toLatin1());
    for (int i = 0; i < n && names(i); ++i)
        block += nameAndScale(i);
    qint64 stamp = 0;
    repository.GetTimeStamp(stamp);
    block += Pair("$DATE", DateText(stamp).toUpper().toLatin1() + " ");
    block += Pair("$ETIM", TimeText(stamp).toLatin1() + " ");
    block += Pair("$TOT", QByteArray::number(count));
    text += block;
    // Both data keywords have fixed widths: DATA begins right after them.
    const qint64 dataBegin = kHeaderSize + text.size() + qint64(sizeof("$BEGINDATA/") - 1 + 9 + 1) +
                             qint64(sizeof("$ENDDATA/") - 1 + 9 + 1);
    // The two data keywords add 21 and 19 bytes. With a HEADER of 58 bytes and 942 bytes of TEXT
    // so far, DATA begins at 58 + 942 + 40 = 1040; 100 events of 5 parameters take 2000 bytes and
    // end at 3039. Changing either keyword's width means changing this sum as well.
    const qint64 bytes = static_cast<qint64>(count) * n * 4;
    const qint64 dataEnd = dataBegin + bytes - 1;
    text += "$BEGINDATA/" + Number(dataBegin, 9) + "/$ENDDATA/" + Number(dataEnd, 9) + "/";
    QByteArray out = HeaderBytes(version, dataBegin - 1, dataBegin, dataEnd) + text;
    // The event list is written as it lies in memory, so it must be one unbroken block of n floats
    // per event. The declared $BYTEORD of 1,2,3,4 holds on a little-endian machine.
    out.append(reinterpret_cast<const char*>(repository.GetEventList()), bytes);
    return out;
}

int ReadEvents(CZarvoFile& file, qint64 start, CZarvoEventRepository& repository)
{
    return ReadEventsFrom(FileSource(file), start, repository);
}

int ReadParameters(CZarvoFile& file, qint64 start, CZarvoEventRepository& repository)
{
    return ReadParametersFrom(FileSource(file), start, repository);
}

// The array must begin with the data set's HEADER, since its offsets are taken from the first
// byte.
int ReadEvents(const QByteArray& bytes, CZarvoEventRepository& repository)
{
    return ReadEventsFrom(ByteSource(bytes), 0, repository);
}

int ReadParameters(const QByteArray& bytes, CZarvoEventRepository& repository)
{
    return ReadParametersFrom(ByteSource(bytes), 0, repository);
}
} // namespace ZarvoBlueFcsLayout
