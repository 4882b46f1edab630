#include "files/CZarvoFCSFile.h"

#include "base/ZarvoGeneration.h"
#include "files/ZarvoFcs20Conversion.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// What this reader accepts in other programs' files is listed at the top of ZarvoFcsFormat.cpp; the
// tolerances are the fields of ZarvoFcsFormat::ReadOptions.

using namespace ZarvoFcsFormat;

namespace
{
constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;


int CounterValue(const CZarvoFCSFile& file)
{
    QString text;
    if (const ZarvoFcs20Form* form = ZarvoGeneration().GetFcs20Form(); form && form->sampleNumber)
    {
        QString cyt, counter, smno;
        const bool hasCyt = file.GetKeywordValue(QStringLiteral("$CYT"), cyt) == 0;
        const bool hasCounter = file.GetKeywordValue(QStringLiteral("ZRV$SAMPLECOUNTER"), counter) == 0;
        const bool hasSmno = file.GetKeywordValue(QStringLiteral("$SMNO"), smno) == 0;
        return form->sampleNumber(hasCyt ? &cyt : nullptr, hasCounter ? &counter : nullptr,
                                  hasSmno ? &smno : nullptr);
    }
    if (file.GetKeywordValue(QStringLiteral("ZRV$SAMPLECOUNTER"), text) != 0 &&
        file.GetKeywordValue(QStringLiteral("$SMNO"), text) != 0)
        return 0;
    bool ok = false;
    const int counter = text.trimmed().toInt(&ok);
    return ok ? counter : 0;
}
} // namespace

bool CZarvoFCSFile::KeywordLess::operator()(const QString& a, const QString& b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
    {
        const char32_t x = QChar::toUpper(a[i].unicode());
        const char32_t y = QChar::toUpper(b[i].unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

CZarvoFCSFile::CZarvoFCSFile() = default;

CZarvoFCSFile::~CZarvoFCSFile()
{
    CZarvoFile::close();
}

int CZarvoFCSFile::Problem(int result, const QString& reason)
{
    m_strProblem = reason;
    return result;
}

int CZarvoFCSFile::Open(const QString& path, ZarvoAccessMode mode, bool settingsFile)
{
    m_bSettingsFile = settingsFile;
    m_Offsets.clear();
    m_Keywords.clear();
    m_strProblem.clear();
    const int opened = CZarvoFile::Open(path, mode);
    if (opened != 0)
        return Problem(opened, errorString());
    if (mode != ZarvoRead && mode != ZarvoAppend)
        return 0;
    const qint64 length = GetLength();
    if (length == 0 && mode == ZarvoAppend)
        return 0;
    // Every link must move past the data set it leaves, so the walk ends within length / 58 steps.
    qint64 offset = 0;
    for (;;)
    {
        DatasetLayout layout;
        std::vector<TextPair> pairs;
        const int read = ReadDataset(offset, &layout, pairs);
        if (read != 0)
            return read;
        m_Offsets.push_back(offset);
        QString reason;
        qint64 next = 0;
        const int link = NextDataset(layout, length, next, reason);
        if (link == 2)
            return 0;
        if (link != 0)
            return Problem(1, QStringLiteral("data set at %1: %2").arg(offset).arg(reason));
        offset = next;
    }
}

void CZarvoFCSFile::GetFileName(QString& name) const
{
    name = QFileInfo(fileName()).completeBaseName();
}

bool CZarvoFCSFile::isSeparatorChar(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// A number outside the chain is a bad argument (6), never an exception: these calls are reached with
// numbers a host passes through the exported interface.
bool CZarvoFCSFile::OffsetOf(int index, qint64& offset) const
{
    if (index < 0 || size_t(index) >= m_Offsets.size())
        return false;
    offset = m_Offsets[size_t(index)];
    return true;
}

int CZarvoFCSFile::SeekToDataset(int index)
{
    qint64 offset = 0;
    if (!OffsetOf(index, offset))
        return 6;
    Seek(offset, 0);
    return 0;
}

int CZarvoFCSFile::GetDatasetOffset(int index, qint64& offset) const
{
    offset = 0;
    return OffsetOf(index, offset) ? 0 : 6;
}

int CZarvoFCSFile::GetTextBuffer(qint64 headerOffset, QByteArray& text, char& delimiter)
{
    Header header;
    return ReadText(headerOffset, GetLength(), header, text, delimiter);
}

int CZarvoFCSFile::ReadText(qint64 offset, qint64 fileSize, Header& header, QByteArray& text, char& delimiter)
{
    // A file shorter than a HEADER is not an FCS file; it says so rather than failing the read.
    if (offset + kHeaderSize > fileSize)
        return Problem(6, QStringLiteral("data set at %1: HEADER cut short (%2 bytes)")
                              .arg(offset)
                              .arg(std::max<qint64>(0, fileSize - offset)));
    Seek(offset, 0);
    char bytes[kHeaderSize];
    ReadBlock(bytes, kHeaderSize);
    QString reason;
    if (ParseHeader(QByteArrayView(bytes, kHeaderSize), m_Options, header, reason) != 0)
        return Problem(6, QStringLiteral("data set at %1: %2").arg(offset).arg(reason));
    // The TEXT is read only once it is known to lie inside the file: its size comes from the file.
    if (offset + header.textEnd >= fileSize)
        return Problem(6, QStringLiteral("data set at %1: TEXT runs past the end of the file").arg(offset));
    Seek(offset + header.textBegin, 0);
    QByteArray segment(header.textEnd - header.textBegin + 1, Qt::Uninitialized);
    ReadBlock(segment.data(), quint32(segment.size()));
    delimiter = segment[0];
    text = segment.mid(1);
    return 0;
}

// HEADER, TEXT and, when layout is given, the checked segments of the data set at offset.
int CZarvoFCSFile::ReadDataset(qint64 offset, DatasetLayout* layout, std::vector<TextPair>& pairs)
{
    const qint64 fileSize = GetLength();
    Header header;
    QByteArray text;
    char delimiter = '/';
    const int read = ReadText(offset, fileSize, header, text, delimiter);
    if (read != 0)
        return read;
    if (!SplitText(text, delimiter, m_Options.acceptTextPadding, pairs))
        return Problem(6,
                       QStringLiteral("data set at %1: content after the TEXT's last delimiter").arg(offset));
    m_cDelimiter = delimiter;
    QString reason;
    if (layout != nullptr &&
        ResolveLayout(offset, header, delimiter, pairs, fileSize, m_Options, *layout, reason) != 0)
        return Problem(6, QStringLiteral("data set at %1: %2").arg(offset).arg(reason));
    return 0;
}

namespace
{
// The file's and the data set's names are written in UTF-8, as FCS 3.1 gives keyword values, so that a
// folder's every letter is kept; an older file's Latin-1 name (never valid UTF-8 where it leaves ASCII) is
// read as it was written. Every other value is Latin-1.
QString KeywordValue(const QByteArray& keyword, const QByteArray& value)
{
    if (keyword == "$FIL" || keyword == "ZRV$DATASETNAME")
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(value);
        if (!utf8.hasError())
            return decoded;
    }
    return QString::fromLatin1(value);
}
} // namespace

void CZarvoFCSFile::FillKeywordTable(const std::vector<TextPair>& pairs)
{
    m_Keywords.clear();
    for (const TextPair& pair : pairs)
    {
        const QByteArray keyword(pair.keyword.text);
        m_Keywords.emplace(QString::fromLatin1(keyword),
                           KeywordValue(keyword.toUpper(), ZarvoFcsFormat::Unshielded(pair.value.text, m_cDelimiter)));
    }
}

// Every data set is parsed, ours or not: keeping the previous table for a foreign one would answer with
// another data set's keywords.
int CZarvoFCSFile::ParseDataset(int index)
{
    qint64 offset = 0;
    if (!OffsetOf(index, offset))
        return 6;
    m_Keywords.clear();
    std::vector<TextPair> pairs;
    const int read = ReadDataset(offset, nullptr, pairs);
    if (read != 0)
        return read;
    FillKeywordTable(pairs);
    return 0;
}

int CZarvoFCSFile::GetDatasetLayout(int index, DatasetLayout& layout)
{
    qint64 offset = 0;
    if (!OffsetOf(index, offset))
        return 6;
    std::vector<TextPair> pairs;
    return ReadDataset(offset, &layout, pairs);
}

int CZarvoFCSFile::GetDatasetSize(int index, qint64& size)
{
    qint64 offset = 0;
    if (!OffsetOf(index, offset))
        return 6;
    m_Keywords.clear();
    DatasetLayout layout;
    std::vector<TextPair> pairs;
    const int read = ReadDataset(offset, &layout, pairs);
    if (read != 0)
        return read;
    FillKeywordTable(pairs);
    size = layout.size;
    return 0;
}

int CZarvoFCSFile::GetKeywordValue(const QString& keyword, QString& value) const
{
    if (m_Keywords.empty())
        return 1;
    const auto found = m_Keywords.find(keyword);
    if (found == m_Keywords.end())
    {
        value.clear();
        return 3;
    }
    value = found->second;
    return 0;
}

// The next data set goes after the last one's last segment, taken from the TEXT where the HEADER holds 0
// (data sets of 100 MB and more): the HEADER alone would place it on top of the last one's DATA.
int CZarvoFCSFile::PrepareToAppendDataset()
{
    qint64 next = 0;
    if (!m_Offsets.empty())
    {
        DatasetLayout layout;
        std::vector<TextPair> pairs;
        const int read = ReadDataset(m_Offsets.back(), &layout, pairs);
        if (read != 0)
            return read;
        next = m_Offsets.back() + layout.size;
    }
    // Behind the last data set may lie the log and analysis-setup blocks of an earlier close, which the next
    // close writes anew. The new data set takes the file's end, where its TEXT can still grow by keywords.
    if (GetLength() > next && !SetLength(next))
        return 1;
    Seek(next, 0);
    m_Offsets.push_back(next);
    return 0;
}

int CZarvoFCSFile::AppendToText(qint64 start, const Header& header, const QByteArray& keywords)
{
    const qint64 textEnd = header.textEnd + keywords.size();
    if (textEnd > kMaxHeaderOffset)
        return 1;
    Seek(start + header.textEnd + 1, 0);
    WriteBlock(keywords.constData(), quint32(keywords.size()));
    // The TEXT end is the HEADER's second field, after the version and its blanks.
    const QByteArray field = FormatHeaderField(textEnd);
    Seek(start + 18, 0);
    WriteBlock(field.constData(), quint32(field.size()));
    return 0;
}

// The conversion is checked in full and done in memory before the export file exists, so a data set that
// cannot be converted leaves no half-converted file behind.
int CZarvoFCSFile::ExportFCS20(int index, const QString& baseName, int leaveOutParameter)
{
    qint64 offset = 0;
    if (!OffsetOf(index, offset))
        return 6;
    Seek(offset, 0);
    m_Keywords.clear();
    DatasetLayout layout;
    std::vector<TextPair> pairs;
    if (ReadDataset(offset, &layout, pairs) != 0)
        return 1;
    FillKeywordTable(pairs);
    if (FindPair(pairs, "$ENDDATA") == nullptr || !layout.data.IsPresent() ||
        layout.data.begin <= layout.text.end)
        return Problem(1, QStringLiteral("no DATA after the TEXT to export"));

    QString base = baseName;
    if (base.toUpper().endsWith(QStringLiteral(".FCS")))
        base.chop(4);
    const QString target = base + QString::asprintf("_%04d", CounterValue(*this)) + QStringLiteral(".FCS");

    QByteArray dataset(layout.data.end + 1, Qt::Uninitialized);
    Seek(offset, 0);
    ReadBlock(dataset.data(), quint32(dataset.size()));
    if (const ZarvoFcs20Form* form = ZarvoGeneration().GetFcs20Form(); form && form->keepsEveryParameter)
        leaveOutParameter = -1;
    QByteArray output;
    QString reason;
    if (IntegerConversion(dataset, layout, pairs, ZarvoGeneration().GetFcs20Form(), leaveOutParameter, output,
                          reason) != 0)
        return Problem(1, reason);
    if (QFileInfo::exists(target))
        return Problem(1, QStringLiteral("%1 exists").arg(target));
    CZarvoFile out;
    if (out.Open(target, ZarvoCreate) != 0)
        return Problem(1, out.errorString());
    try
    {
        const qint64 textBegin = layout.header.textBegin;
        out.WriteBlock(output.constData(), quint32(textBegin));
        out.WriteBlock(output.constData() + textBegin, quint32(output.size() - textBegin));
        out.close();
    }
    catch (const CZarvoFileException&)
    {
        out.close();
        QFile::remove(target);
        throw;
    }
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    if (permissions & kWriteBits)
        QFile::setPermissions(target, permissions & ~(kWriteBits | QFileDevice::WriteUser));
    return 0;
}
