#include "gating/CZarvoKeywordReader.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

// Values are split as the FCS standard splits a TEXT, doubled delimiters included, rather than searched
// for as "KEY/" in the raw bytes: a search finds keys inside other values and stops at an escaped
// delimiter. Every reading is strict: a value must be the number and nothing else.

namespace
{
QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// The whole text must be the number; a reading that stops early is refused.
template <typename Number, typename... Format>
bool WholeNumber(QByteArrayView text, Number& parsed, Format... format)
{
    if (text.isEmpty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed, format...);
    return result.ec == std::errc() && result.ptr == end;
}
} // namespace

void CZarvoKeywordReader::Clear()
{
    m_Values.clear();
    m_Index.clear();
}

void CZarvoKeywordReader::Add(const QByteArray& keyword, const QByteArray& value)
{
    const QByteArray key = keyword.toUpper();
    if (m_Index.contains(key)) // the first occurrence wins
        return;
    m_Index.insert(key, int(m_Values.size()));
    m_Values.push_back(value);
}

int CZarvoKeywordReader::ReadAtPosition(CZarvoFCSFile* file, int index,
                                        const std::function<int(const CZarvoKeywordReader&, int n)>& read)
{
    if (!file || index < 0)
        return 1;
    CZarvoKeywordReader in;
    if (in.Load(file) != 0)
        return 1;
    return read(in, index + 1);
}

int CZarvoKeywordReader::Load(CZarvoFCSFile* file)
{
    using namespace ZarvoFcsFormat;
    Clear();
    if (!file)
        return 1;
    const qint64 start = file->GetPosition();
    const qint64 length = file->GetLength();
    if (start < 0 || length - start < kHeaderSize)
        return 1;
    char bytes[kHeaderSize];
    file->ReadBlock(bytes, kHeaderSize);
    // The engine writes its data sets as FCS 3.0 or FCS 2.0, the keywords alike in both.
    if (std::memcmp(bytes, "FCS3.0", 6) != 0 && std::memcmp(bytes, "FCS2.0", 6) != 0)
        return 1;
    Header header;
    QString reason;
    if (ParseHeader(QByteArrayView(bytes, kHeaderSize), file->GetReadOptions(), header, reason) != 0)
        return 1;
    // The TEXT's size is taken only once the TEXT is known to lie inside the file.
    if (start + header.textEnd >= length)
        return 1;
    QByteArray segment(header.textEnd - header.textBegin + 1, Qt::Uninitialized);
    file->Seek(start + header.textBegin, 0);
    file->ReadBlock(segment.data(), quint32(segment.size()));
    std::vector<TextPair> pairs;
    if (!SplitText(segment.mid(1), segment[0], file->GetReadOptions().acceptTextPadding, pairs))
        return 1;
    m_Values.reserve(pairs.size());
    for (const TextPair& pair : pairs)
        Add(pair.keyword.text, Unshielded(pair.value.text, segment[0]));
    return 0;
}

void CZarvoKeywordReader::LoadTable(const CZarvoFCSFile& file)
{
    Clear();
    for (const auto& [keyword, value] : file.GetKeywords())
        Add(keyword.toLatin1(), value.toLatin1());
}

const QByteArray* CZarvoKeywordReader::Find(QByteArrayView keyword) const
{
    const auto found = m_Index.constFind(keyword.toByteArray().toUpper());
    return found == m_Index.cend() ? nullptr : &m_Values[std::size_t(*found)];
}

bool CZarvoKeywordReader::ToInt(QByteArrayView text, int& value)
{
    int parsed = 0;
    if (!WholeNumber(Trimmed(text), parsed, 10))
        return false;
    value = parsed;
    return true;
}

bool CZarvoKeywordReader::ToHex(QByteArrayView text, quint32& value)
{
    text = Trimmed(text);
    if (text.startsWith("0x") || text.startsWith("0X"))
        text = text.sliced(2);
    quint32 parsed = 0;
    if (text.size() > 8 || !WholeNumber(text, parsed, 16))
        return false;
    value = parsed;
    return true;
}

bool CZarvoKeywordReader::ToFloat(QByteArrayView text, float& value)
{
    double parsed = 0.0;
    if (!WholeNumber(Trimmed(text), parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool CZarvoKeywordReader::ToFloats(QByteArrayView text, int count, float* values)
{
    for (int i = 0; i < count; ++i)
    {
        const qsizetype comma = text.indexOf(',');
        const bool last = i == count - 1;
        if (last != (comma < 0))
            return false;
        if (!ToFloat(last ? text : text.first(comma), values[i]))
            return false;
        if (!last)
            text = text.sliced(comma + 1);
    }
    return count > 0;
}

QString CZarvoKeywordReader::ToName(QByteArrayView text)
{
    if (text == QByteArrayView(" "))
        return QString();
    return QString::fromLatin1(text);
}
