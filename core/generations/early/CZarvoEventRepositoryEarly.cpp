/*
 * Writes the event list as float DATA behind a data set's TEXT, and reads such a data set back.
 * Writing builds the keywords first, computes the DATA offsets from the TEXT's final length,
 * appends the TEXT, then fills in the HEADER offsets and last the DATA. Reading goes from HEADER
 * to TEXT to DATA and takes an offset from the TEXT where the HEADER holds 0. Offsets count from
 * the data set's start, not the file's, and an end offset names the last byte itself.
 */
#include "generations/early/CZarvoEventRepositoryEarly.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoKeywordWriter.h"

#include <QDateTime>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ZarvoFcsFormat;

namespace
{
// "$BEGINDATA" and "$ENDDATA" are patched in place: nine characters each.
constexpr int kOffsetWidth = 9;

// WriteEventsFCS tests the size of the result, since any width but nine would break the TEXT
// length it has already computed.
QByteArray FixedWidth(qint64 value)
{
    QByteArray text;
    FormatFixedWidth(value, kOffsetWidth, text);
    return text;
}

// A HEADER offset field; an offset of eight digits' limit or more lives in the TEXT only.
QByteArray HeaderOffset(qint64 value)
{
    // A 0 sends ReadEventsFCS to the keyword instead. Each offset is judged alone, so the HEADER
    // may hold the begin and 0 for the end.
    return value < kMaxHeaderOffset ? FormatHeaderField(value) : FormatHeaderField(0);
}

const TextPair* Find(const std::vector<TextPair>& pairs, const QByteArray& key)
{
    return FindPair(pairs, key);
}

bool Number(const std::vector<TextPair>& pairs, const QByteArray& key, qint64& value)
{
    const TextPair* pair = Find(pairs, key);
    return pair && ParseNumber(pair->value.text, value);
}

// count digits at offset of text, or -1.
int Digits(const QByteArray& text, int offset, int count)
{
    // A text that is too short gives -1 instead of a read past its end.
    if (text.size() < offset + count)
        return -1;
    int value = 0;
    for (int i = offset; i < offset + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        // For "14:38:09" with offset 3 and count 2: first 3, then 3 * 10 + 8 = 38.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The acquisition time of "$DATE" (dd-MMM-yyyy, month in upper case) and "$ETIM" (hh:mm:ss); false
// keeps the time of reading.
bool TimeStamp(const std::vector<TextPair>& pairs, qint64& seconds)
{
    const TextPair* date = Find(pairs, "$DATE");
    if (!date)
        return false;
    const QByteArray d = date->value.text;
    const int day = Digits(d, 0, 2);
    // Slicing three characters at 3 needs a size of six; a shorter date gets month 0 and is
    // refused below.
    const int month = d.size() >= 6 ? MonthNumber(QByteArrayView(d).sliced(3, 3)) : 0;
    const int year = Digits(d, 7, 4);
    if (day <= 0 || month <= 0 || year <= 0)
        return false;
    int h = 0, m = 0, s = 0;
    if (const TextPair* time = Find(pairs, "$ETIM"))
    {
        // An unreadable part comes back as -1 and counts as 0: "14:xx:09" becomes 14:00:09.
        // Without "$ETIM" the time is midnight.
        h = std::max(0, Digits(time->value.text, 0, 2));
        m = std::max(0, Digits(time->value.text, 3, 2));
        s = std::max(0, Digits(time->value.text, 6, 2));
    }
    const QDateTime at(QDate(year, month, day), QTime(h, m, s), Qt::LocalTime);
    // Refuses what the digit tests let through, such as day 31 of a 30-day month or hour 25.
    if (!at.isValid())
        return false;
    seconds = at.toSecsSinceEpoch();
    return true;
}
} // namespace

int CZarvoEventRepositoryEarly::WriteEventsFCS(CZarvoFCSFile* file)
{
    CZarvoKeywordWriter::Target target;
    if (CZarvoKeywordWriter::OpenTarget(file, true, target) != 0)
        return 1;
    const int parameters = GetNumParameters();
    const int events = GetNumEvents();

    CZarvoKeywordWriter pairs(target.delimiter);
    pairs.Add("$BYTEORD", QByteArrayView("1,2,3,4"));
    pairs.Add("$DATATYPE", QByteArrayView("F"));
    pairs.Add("$MODE", QByteArrayView("L"));
    pairs.AddInt("$PAR", parameters);
    for (int n = 1; n <= parameters; ++n)
        pairs.AddInt(CZarvoKeywordWriter::Key("$P", n, "B"), 32);
    for (int n = 1; n <= parameters; ++n)
        pairs.AddInt(CZarvoKeywordWriter::Key("$P", n, "R"), 4096);
    std::vector<QString> shortNames(static_cast<size_t>(parameters));
    for (int n = 1; n <= parameters; ++n)
    {
        QString name;
        GetParameterName(n - 1, name, shortNames[size_t(n - 1)]);
        pairs.Add(CZarvoKeywordWriter::Key("$P", n, "S"), name);
    }
    for (int n = 1; n <= parameters; ++n)
    {
        const QString& shortName = shortNames[size_t(n - 1)];
        pairs.Add(CZarvoKeywordWriter::Key("$P", n, "N"), shortName);
        // A short name ending in L is declared logarithmic, four decades starting at 1; the others
        // are linear.
        pairs.Add(CZarvoKeywordWriter::Key("$P", n, "E"),
                  QByteArrayView(shortName.endsWith(QLatin1Char('L')) ? "4.0,1.0" : "0.0,0.0"));
    }
    qint64 stamp = 0;
    GetTimeStamp(stamp);
    // Both keep their trailing blank, as the early readers expect.
    pairs.Add("$DATE", DateText(stamp).toUpper() + QLatin1Char(' '));
    pairs.Add("$ETIM", TimeText(stamp) + QLatin1Char(' '));
    pairs.AddInt("$TOT", events);

    // The DATA begins behind the TEXT, whose length the two offsets of fixed width do not change.
    const char delimiter = target.delimiter;
    const QByteArray begin = QByteArray("$BEGINDATA") + delimiter;
    const QByteArray end = QByteArray(1, delimiter) + "$ENDDATA" + delimiter;
    // With an old TEXT end of 499 and 600 characters of pairs: 499 + 600 + 11 + 9 + 10 + 9 + 1 =
    // 1139, so the DATA begins at 1140. The last 1 is the closing delimiter.
    const qint64 textEnd = target.textEnd + pairs.Text().size() + begin.size() + kOffsetWidth + end.size() +
                           kOffsetWidth + 1;
    const qint64 dataBegin = textEnd + 1;
    const qint64 bytes = qint64(events) * parameters * qint64(sizeof(float));
    // 1000 events of 8 parameters take 32000 bytes, so DATA from 1140 ends at 33139. Without
    // events the end is one less than the begin, which the reader takes as zero bytes.
    const qint64 dataEnd = dataBegin + bytes - 1;
    const QByteArray beginValue = FixedWidth(dataBegin);
    const QByteArray endValue = FixedWidth(dataEnd);
    // Tested before the TEXT is appended, so a refusal here adds no keywords. The byte limit keeps
    // the quint32 length given to WriteBlock exact.
    if (beginValue.size() != kOffsetWidth || endValue.size() != kOffsetWidth || bytes > 0xFFFFFFFFLL)
        return 1;
    const QByteArray text = pairs.Text() + begin + beginValue + end + endValue + delimiter;
    if (CZarvoKeywordWriter::AppendToText(file, target, text) != 0)
        return 1;
    const QByteArray offsets = HeaderOffset(dataBegin) + HeaderOffset(dataEnd);
    // The two DATA fields of the HEADER, eight characters each, stand at 26 and 34 and are written
    // in one block.
    file->Seek(target.start + 26, 0);
    file->WriteBlock(offsets.constData(), quint32(offsets.size()));
    file->Seek(target.start + dataBegin, 0);
    file->WriteBlock(GetEventList(), quint32(bytes));
    return 0;
}

int CZarvoEventRepositoryEarly::ReadEventsFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->GetPosition();
    const qint64 size = file->GetLength();
    if (start < 0 || size - start < kHeaderSize)
        return 1;
    char header[kHeaderSize];
    file->ReadBlock(header, kHeaderSize);
    if (std::memcmp(header, "FCS3.0", 6) != 0)
        return 1;
    qint64 textBegin = 0, textEnd = 0, headerDataBegin = 0, headerDataEnd = 0;
    if (!ParseNumber(QByteArrayView(header + 10, 8), textBegin) ||
        !ParseNumber(QByteArrayView(header + 18, 8), textEnd) ||
        !ParseNumber(QByteArrayView(header + 26, 8), headerDataBegin, true) ||
        !ParseNumber(QByteArrayView(header + 34, 8), headerDataEnd, true))
        return 1;
    // The refusals above keep the events the repository had; from here on a return of 1 leaves it
    // empty.
    ClearAllEvents();
    if (textBegin < kHeaderSize || textEnd <= textBegin || textEnd >= size - start)
        return 1;
    QByteArray text(textEnd - textBegin + 1, Qt::Uninitialized);
    file->Seek(start + textBegin, 0);
    file->ReadBlock(text.data(), quint32(text.size()));
    // Keys are whole keywords: a value holding "$TOT" is no "$TOT".
    std::vector<TextPair> pairs;
    // The TEXT's first character is its delimiter, so it is split by whatever delimiter the file
    // uses.
    if (!SplitText(text.mid(1), text[0], true, pairs))
        return 1;

    qint64 stamp = 0;
    if (TimeStamp(pairs, stamp))
        SetTimeStamp(stamp);
    qint64 events = 0;
    if (!Number(pairs, "$TOT", events))
        return 1;
    const int parameters = GetNumParameters();
    // A parameter is renamed only when both its names are present and not empty. Names and time
    // stamp are taken before the DATA offsets are checked, so they stay even if the read then
    // returns 1.
    for (int n = 1; n <= parameters; ++n)
    {
        const TextPair* name = Find(pairs, CZarvoKeywordWriter::Key("$P", n, "S"));
        const TextPair* shortName = Find(pairs, CZarvoKeywordWriter::Key("$P", n, "N"));
        if (name && shortName && !name->value.text.isEmpty() && !shortName->value.text.isEmpty())
        {
            SetParameterName(n - 1, QString::fromLatin1(name->value.text), QString::fromLatin1(shortName->value.text),
                             false, false);
        }
    }
    qint64 dataBegin = headerDataBegin, dataEnd = headerDataEnd;
    if (dataBegin == 0 && !Number(pairs, "$BEGINDATA", dataBegin))
        return 1;
    if (dataEnd == 0 && !Number(pairs, "$ENDDATA", dataEnd))
        return 1;
    const qint64 bytes = qint64(parameters) * events * qint64(sizeof(float));
    // The DATA must follow the TEXT, lie in the file and hold exactly $TOT events: checked before the pool
    // grows for them.
    if (parameters < 1 || bytes != dataEnd - dataBegin + 1 || dataBegin <= textEnd || dataEnd >= size - start ||
        events > INT_MAX || bytes > 0xFFFFFFFFLL)
        return 1;
    if (PrepareReadPool(parameters, int(events)) != 0)
        return 1;
    file->Seek(start + dataBegin, 0);
    file->ReadBlock(GetEventList(), quint32(bytes));
    float* row = nullptr;
    // The values already lie in the event list, so the row handed back is not filled; the calls
    // only create one event for each row read.
    for (qint64 e = 0; e < events; ++e)
        CreateEventA(row);
    // The readings count comes from the parameter named "TimeMax" (its short name is the build's, "TIME").
    int timeMax = -1;
    for (int p = 0; p < parameters && timeMax < 0; ++p)
    {
        QString name;
        QString shortName;
        if (GetParameterName(p, name, shortName) == 0 && name == QLatin1String("TimeMax"))
            timeMax = p;
    }
    if (timeMax >= 0 && events > 0)
    {
        // The last event's value: with 100 events of 8 parameters and timeMax 7 the index is 99 *
        // 8 + 7 = 799.
        const float last = GetEventList()[size_t(events - 1) * size_t(parameters) + size_t(timeMax)];
        // The float constant rounds to 2147483648, so the strict comparison lets through only
        // values that fit a 32-bit long. NaN and infinity leave the count alone.
        if (std::isfinite(last) && last >= 0.0f && last < 2147483647.0f)
            SetNumReadingsProcessed(long(last));
    }
    return 0;
}
