#include "legacy/files/CZarvoFCSFile.h"

#include "files/ZarvoFcs20Conversion.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/early/ZarvoEarlyFcs20.h"
#include "platform/ZarvoSystem.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace ZarvoFcsFormat;

namespace ZarvoLegacy
{
namespace
{
// This generation wrote and read only FCS 2.0 and 3.0; what other programs do with the HEADER's DATA
// offsets and the TEXT's end is tolerated as the core's reader tolerates it.
ReadOptions LegacyOptions()
{
    ReadOptions options;
    options.acceptLaterVersions = false;
    options.acceptOffsetDisagreement = true;
    options.acceptTextPadding = true;
    return options;
}

const ReadOptions kOptions = LegacyOptions();

// The value's leading decimal number: blanks skipped, an optional sign, digits up to the first other byte;
// none gives 0. Saturates far beyond any file length.
qint64 LeadingNumber(QByteArrayView text)
{
    constexpr qint64 limit = qint64(1) << 60;
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    qint64 value = 0;
    // Held at the limit before the multiplication, which past it would overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value >= limit / 10 ? limit : std::min(limit, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

// The first pair of exactly this keyword, as the keyword table would hold it.
const TextPair* FirstPair(const std::vector<TextPair>& pairs, QByteArrayView keyword)
{
    for (const TextPair& pair : pairs)
    {
        if (pair.keyword.text == keyword)
            return &pair;
    }
    return nullptr;
}

QString FirstValue(const std::vector<TextPair>& pairs, QByteArrayView keyword, bool& found)
{
    const TextPair* pair = FirstPair(pairs, keyword);
    found = pair != nullptr;
    return found ? QString::fromLatin1(pair->value.text) : QString();
}

// The HEADER at offset, zero-filled where the file ends before it (which then is no HEADER).
int ReadHeader(CZarvoFile& file, qint64 offset, qint64 fileSize, Header& header)
{
    char bytes[kHeaderSize];
    std::memset(bytes, 0, sizeof bytes);
    if (offset < 0 || offset >= fileSize)
        return 6;
    const qint64 available = std::min<qint64>(kHeaderSize, fileSize - offset);
    file.Seek(offset, 0);
    file.ReadBlock(bytes, quint32(available));
    QString reason;
    return ParseHeader(QByteArrayView(bytes, kHeaderSize), kOptions, header, reason) == 0 ? 0 : 6;
}

// Every public operation answers a code: the file class's exception becomes 1.
template <typename Operation> int Guarded(Operation operation)
{
    try
    {
        return operation();
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}
} // namespace

// A data set's HEADER and TEXT: the TEXT after its opening delimiter, split into pairs, and the segments
// they describe when those lie inside the file (layoutResult 0).
struct CZarvoFCSFile::Text
{
    qint64 offset = 0;
    Header header;
    char delimiter = '/';
    QByteArray text;
    std::vector<TextPair> pairs;
    DatasetLayout layout;
    int layoutResult = 6;
};

CZarvoFCSFile::CZarvoFCSFile() = default;

CZarvoFCSFile::~CZarvoFCSFile()
{
    CZarvoFile::close();
}

// The TEXT is read only once it is known to end inside the file, so no size read from the file is trusted.
int CZarvoFCSFile::GetTextBuffer(qint64 offset, Text& text, bool layout)
{
    const qint64 fileSize = GetLength();
    text.offset = offset;
    if (ReadHeader(*this, offset, fileSize, text.header) != 0)
        return 6;
    if (offset + text.header.textEnd >= fileSize)
        return 6;
    const qint64 length = text.header.textEnd - text.header.textBegin + 1;
    QByteArray segment(length, Qt::Uninitialized);
    Seek(offset + text.header.textBegin, 0);
    ReadBlock(segment.data(), quint32(length));
    text.delimiter = segment[0];
    text.text = segment.mid(1);
    SplitText(text.text, text.delimiter, kOptions.acceptTextPadding, text.pairs);
    if (!layout)
        return 0;
    QString reason;
    text.layoutResult =
        ResolveLayout(offset, text.header, text.delimiter, text.pairs, fileSize, kOptions, text.layout, reason);
    return 0;
}

int CZarvoFCSFile::ReadText(int index, Text& text, bool layout)
{
    if (!isOpen())
        return 1;
    if (index < 0 || size_t(index) >= m_Offsets.size())
        return 6;
    return GetTextBuffer(m_Offsets[size_t(index)], text, layout);
}

// Every link must lead past the data set it leaves and leave room for a HEADER (NextDataset), so the walk
// ends within fileSize / 58 steps.
int CZarvoFCSFile::Index()
{
    const qint64 fileSize = GetLength();
    qint64 offset = 0;
    for (;;)
    {
        Text text;
        const int read = GetTextBuffer(offset, text);
        if (read != 0)
            return read;
        if (text.layoutResult != 0)
            return 6;
        m_Offsets.push_back(offset);
        QString reason;
        qint64 next = 0;
        const int link = NextDataset(text.layout, fileSize, next, reason);
        if (link == 2)
            return 0;
        if (link != 0)
            return 1;
        offset = next;
    }
}

int CZarvoFCSFile::Open(const QString& fileName, int accessMode)
{
    m_Offsets.clear();
    ClearKeywords();
    ZarvoAccessMode mode;
    switch (accessMode)
    {
    case 0:
        mode = ZarvoRead;
        break;
    case 1:
        mode = ZarvoCreate;
        break;
    case 3:
        mode = ZarvoAppend;
        break;
    default:
        return 1;
    }
    if (CZarvoFile::Open(fileName, mode) != 0)
        return 1;
    if (accessMode == 1)
        return 0;
    return Guarded([&] { return GetLength() == 0 ? 0 : Index(); });
}

int CZarvoFCSFile::GetDatasetOffset(int index, qint64& offset) const
{
    if (index < 0 || size_t(index) >= m_Offsets.size())
        return 6;
    offset = m_Offsets[size_t(index)];
    return 0;
}

int CZarvoFCSFile::SeekToDataset(int index)
{
    if (!isOpen())
        return 1;
    qint64 offset = 0;
    if (GetDatasetOffset(index, offset) != 0)
        return 6;
    return Guarded(
        [&]
        {
            Seek(offset, 0);
            return 0;
        });
}

// Another program's data set (no "ZRV$" in its TEXT) empties the table rather than leaving the previous
// data set's keywords to answer for it; so does a data set that cannot be read.
int CZarvoFCSFile::ParseDataset(int index)
{
    ClearKeywords();
    return Guarded(
        [&]
        {
            Text text;
            const int read = ReadText(index, text, false);
            if (read != 0 || !text.text.contains("ZRV$"))
                return read;
            m_Delimiter = text.delimiter;
            FillKeywords(std::move(text.pairs));
            return 0;
        });
}

void CZarvoFCSFile::ClearKeywords()
{
    m_Pairs.clear();
    m_Slots.clear();
    m_KeywordCount = 0;
}

void CZarvoFCSFile::FillKeywords(std::vector<TextPair>&& pairs)
{
    m_Pairs = std::move(pairs);
    size_t size = 16;
    while (size < 2 * m_Pairs.size())
        size *= 2;
    m_Slots.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t i = 0; i < m_Pairs.size(); ++i)
    {
        const QByteArray& keyword = m_Pairs[i].keyword.text;
        for (size_t slot = qHash(keyword) & mask;; slot = (slot + 1) & mask)
        {
            if (m_Slots[slot] < 0)
            {
                m_Slots[slot] = int(i);
                ++m_KeywordCount;
                break;
            }
            if (m_Pairs[size_t(m_Slots[slot])].keyword.text == keyword)
                break; // the first occurrence stays
        }
    }
}

const TextPair* CZarvoFCSFile::FindKeyword(QByteArrayView keyword) const
{
    if (m_Slots.empty())
        return nullptr;
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = qHash(keyword) & mask; m_Slots[slot] >= 0; slot = (slot + 1) & mask)
    {
        const TextPair& pair = m_Pairs[size_t(m_Slots[slot])];
        if (pair.keyword.text == keyword)
            return &pair;
    }
    return nullptr;
}

int CZarvoFCSFile::GetKeywordValue(const QString& keyword, QString& value) const
{
    if (m_KeywordCount == 0)
        return 1;
    const TextPair* found = FindKeyword(keyword.toLatin1());
    if (found == nullptr)
    {
        value.clear();
        return 3;
    }
    value = QString::fromLatin1(ZarvoFcsFormat::Unshielded(found->value.text, m_Delimiter));
    return 0;
}

void CZarvoFCSFile::GetKeywords(std::vector<std::pair<std::string, std::string>>& pairs) const
{
    pairs.clear();
    pairs.reserve(m_Pairs.size());
    for (const TextPair& pair : m_Pairs)
        pairs.emplace_back(pair.keyword.text.toStdString(),
                           ZarvoFcsFormat::Unshielded(pair.value.text, m_Delimiter).toStdString());
}

int CZarvoFCSFile::PrepareToAppendDataset()
{
    if (!isOpen())
        return 1;
    return Guarded(
        [&]
        {
            const qint64 fileSize = GetLength();
            qint64 next = 0;
            if (!m_Offsets.empty())
            {
                // The HEADER's DATA end is 0 beyond 99,999,999 bytes: the TEXT then knows where the data
                // set ends.
                const qint64 last = m_Offsets.back();
                next = fileSize;
                Text text;
                if (ReadHeader(*this, last, fileSize, text.header) == 0)
                {
                    if (text.header.dataEnd > 0)
                        next = last + text.header.dataEnd + 1;
                    else if (GetTextBuffer(last, text) == 0)
                    {
                        const TextPair* end = FirstPair(text.pairs, "$ENDDATA");
                        const qint64 endData = end ? LeadingNumber(end->value.text) : 0;
                        next = last + (endData > 0 ? endData : text.header.textEnd) + 1;
                    }
                }
                // A HEADER that claims more than the file holds would leave a hole before the new data set.
                next = std::min(next, fileSize);
            }
            m_Offsets.push_back(next);
            Seek(next, 0);
            return 0;
        });
}

int CZarvoFCSFile::GetDatasetSize(int index, qint64& size)
{
    const int parsed = ParseDataset(index);
    if (parsed != 0)
        return parsed;
    return Guarded(
        [&]
        {
            Text text;
            const int read = ReadText(index, text);
            if (read != 0)
                return read;
            const TextPair* end = FirstPair(text.pairs, "$ENDDATA");
            const qint64 bytes = (end ? LeadingNumber(end->value.text) : 0) + 1;
            if (bytes < 1 || text.offset + bytes > GetLength())
                return 6;
            size = bytes;
            return 0;
        });
}

int CZarvoFCSFile::ExportFCS20(int index, const QString& fileName)
{
    const int seek = SeekToDataset(index);
    if (seek != 0)
        return seek;
    ParseDataset(index);
    return Guarded([&] { return Export(index, fileName); });
}

// Everything is checked before the target exists; a write that fails takes the new file away again.
int CZarvoFCSFile::Export(int index, const QString& fileName)
{
    Text text;
    if (ReadText(index, text) != 0)
        return 1;
    const TextPair* end = FirstPair(text.pairs, "$ENDDATA");
    if (end == nullptr)
        return 1;
    const qint64 size = LeadingNumber(end->value.text) + 1;
    if (size <= text.header.textEnd || text.offset + size > GetLength() ||
        size > qint64(std::numeric_limits<quint32>::max()))
        return 1;
    // The session writer gives "$NEXTDATA" ten characters; any other width cannot take the patch.
    const TextPair* next = FirstPair(text.pairs, "$NEXTDATA");
    if (next == nullptr || next->value.end - next->value.begin != 10 || next->value.text.size() != 10)
        return 1;

    QString target = fileName;
    if (target.endsWith(QLatin1String(".fcs"), Qt::CaseInsensitive))
        target.chop(4);
    bool hasCyt = false, hasCounter = false, hasSmno = false;
    const QString cyt = FirstValue(text.pairs, "$CYT", hasCyt);
    const QString counter = FirstValue(text.pairs, "ZRV$SAMPLECOUNTER", hasCounter);
    const QString smno = FirstValue(text.pairs, "$SMNO", hasSmno);
    const int number = ZarvoEarlyFcs20::SampleNumber(hasCyt ? &cyt : nullptr, hasCounter ? &counter : nullptr,
                                                     hasSmno ? &smno : nullptr);
    target += QString::asprintf("_%04d", number) + QStringLiteral(".FCS");
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        return 1;

    QByteArray buffer(size, Qt::Uninitialized);
    Seek(text.offset, 0);
    ReadBlock(buffer.data(), quint32(size));
    buffer[3] = '2';
    std::memcpy(buffer.data() + text.header.textBegin + 1 + next->value.begin, "         0", 10);
    // Float DATA becomes 16-bit integers; a data set whose form the conversion does not take is written as it
    // is, but one holding values no channel can carry (not finite, a time past any acquisition) is refused.
    DatasetLayout layout;
    QString reason;
    if (ResolveLayout(0, text.header, text.delimiter, text.pairs, size, kOptions, layout, reason) == 0)
    {
        QByteArray converted;
        const int conversion =
            IntegerConversion(buffer, layout, text.pairs, &ZarvoEarlyFcs20::Form(), -1, converted, reason);
        if (conversion == 2)
            return 1;
        if (conversion == 0)
            buffer = converted;
    }

    CZarvoFile out;
    if (out.Open(target, ZarvoCreate) != 0)
        return 1;
    try
    {
        out.WriteBlock(buffer.constData(), quint32(buffer.size()));
        out.close();
    }
    catch (const CZarvoFileException&)
    {
        out.close();
        QFile::remove(target);
        return 1;
    }
    if (!ZarvoSystem::SetReadOnly(target, true))
    {
        QFile::remove(target);
        return 1;
    }
    return 0;
}
} // namespace ZarvoLegacy
