#include "gating/CZarvoKeywordWriter.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

#include <cstring>

// Entries are formatted into growing buffers, so no name or definition is too long for its keyword; the
// only bound left is the HEADER's eight-digit TEXT end, checked before anything is written.

namespace
{
// The delimiter is read back from the byte at TEXT start, so the text that follows the HEADER must begin
// with it, and every field must be a number: NUL bytes in the HEADER would make it unreadable.
QByteArray NewHeader()
{
    using namespace ZarvoFcsFormat;
    QByteArray header = QByteArray("FCS3.0    ") + FormatHeaderField(kHeaderSize) + FormatHeaderField(kHeaderSize);
    for (int i = 0; i < 4; ++i)
        header += FormatHeaderField(0);
    header += '/';
    return header;
}

bool ReadByteAt(CZarvoFCSFile* file, qint64 position, char& byte)
{
    file->Seek(position, 0);
    return file->ReadBlock(&byte, 1) == 1;
}
} // namespace

CZarvoKeywordWriter::CZarvoKeywordWriter(char delimiter) : m_cDelimiter(delimiter)
{
}

// An empty value, or one that starts with the delimiter, would read as a doubled delimiter and merge the
// pair with its neighbour, so such a value is written behind a blank; readers take a lone blank for the
// empty text.
QByteArray CZarvoKeywordWriter::Escaped(QByteArrayView text) const
{
    QByteArray escaped;
    escaped.reserve(text.size() + 2);
    if (text.isEmpty() || text.front() == m_cDelimiter)
        escaped += ' ';
    for (const char c : text)
    {
        escaped += c;
        if (c == m_cDelimiter)
            escaped += c;
    }
    return escaped;
}

void CZarvoKeywordWriter::Add(QByteArrayView keyword, QByteArrayView value)
{
    m_Text += Escaped(keyword);
    m_Text += m_cDelimiter;
    m_Text += Escaped(value);
    m_Text += m_cDelimiter;
}

void CZarvoKeywordWriter::Add(QByteArrayView keyword, const QString& value)
{
    Add(keyword, QByteArrayView(value.toLatin1()));
}

void CZarvoKeywordWriter::AddInt(QByteArrayView keyword, qint64 value)
{
    Add(keyword, QByteArrayView(Int(value)));
}

void CZarvoKeywordWriter::AddHex(QByteArrayView keyword, quint32 value)
{
    Add(keyword, QByteArrayView(Hex(value)));
}

QByteArray CZarvoKeywordWriter::Int(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray CZarvoKeywordWriter::Hex(quint32 value)
{
    return "0x" + QByteArray::number(value, 16);
}

QByteArray CZarvoKeywordWriter::Fixed(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

QByteArray CZarvoKeywordWriter::FixedList(const float* values, int count, int decimals)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            list += ',';
        list += Fixed(values[i], decimals);
    }
    return list;
}

QByteArray CZarvoKeywordWriter::Key(const char* prefix, int n, const char* suffix)
{
    return QByteArray(prefix) + QByteArray::number(n) + suffix;
}

int CZarvoKeywordWriter::OpenTarget(CZarvoFCSFile* file, bool createWhenEmpty, Target& target)
{
    using namespace ZarvoFcsFormat;
    if (!file)
        return 1;
    const qint64 start = file->GetPosition();
    const qint64 length = file->GetLength();
    if (start < 0 || start > length)
        return 1;
    if (start == length)
    {
        if (!createWhenEmpty)
            return 1;
        const QByteArray header = NewHeader();
        file->WriteBlock(header.constData(), quint32(header.size()));
        target = {start, kHeaderSize, '/'};
        return 0;
    }
    // A partial HEADER would make the block read throw; it is simply not a data set to write into.
    if (length - start < kHeaderSize)
        return 1;
    char bytes[kHeaderSize];
    file->ReadBlock(bytes, kHeaderSize);
    if (std::memcmp(bytes, "FCS3.0", 6) != 0 && std::memcmp(bytes, "FCS2.0", 6) != 0)
        return 1;
    qint64 textBegin = 0;
    qint64 textEnd = 0;
    if (!ParseNumber(QByteArrayView(bytes + 10, 8), textBegin) || !ParseNumber(QByteArrayView(bytes + 18, 8), textEnd))
        return 1;
    if (textBegin < kHeaderSize || textEnd < textBegin || start + textEnd >= length)
        return 1;
    // Appending behind a TEXT that does not end with its delimiter would glue the first keyword to the
    // last value.
    char first = 0;
    char last = 0;
    if (!ReadByteAt(file, start + textBegin, first) || !ReadByteAt(file, start + textEnd, last) || first != last)
        return 1;
    target = {start, textEnd, first};
    return 0;
}

int CZarvoKeywordWriter::AppendToText(CZarvoFCSFile* file, const Target& target, const QByteArray& text)
{
    using namespace ZarvoFcsFormat;
    const qint64 textEnd = target.textEnd + text.size();
    if (!file || textEnd > kMaxHeaderOffset)
        return 1;
    file->Seek(target.start + target.textEnd + 1, 0);
    file->WriteBlock(text.constData(), quint32(text.size()));
    const QByteArray field = FormatHeaderField(textEnd);
    file->Seek(target.start + 18, 0);
    file->WriteBlock(field.constData(), quint32(field.size()));
    return 0;
}

// A single region or gate writes its keywords where its caller left the file; the delimiter stays '/'
// when the byte cannot be read back.
int CZarvoKeywordWriter::WriteAtPosition(CZarvoFCSFile* file, int index,
                                         const std::function<void(CZarvoKeywordWriter&, int n)>& compose)
{
    if (index < 0 || !file)
        return 1;
    const qint64 position = file->GetPosition();
    if (position < 1 || position > file->GetLength())
        return 1;
    char delimiter = '/';
    file->Seek(position - 1, 0);
    file->ReadBlock(&delimiter, 1);
    CZarvoKeywordWriter out(delimiter);
    compose(out, index + 1);
    file->WriteBlock(out.Text().constData(), quint32(out.Text().size()));
    return 0;
}
