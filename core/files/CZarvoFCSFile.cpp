#include "files/CZarvoFCSFile.h"

#include "base/ZarvoGeneration.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

// What this reader accepts in other programs' files is listed at the top of ZarvoFcsFormat.cpp; the
// tolerances are the fields of ZarvoFcsFormat::ReadOptions.

using namespace ZarvoFcsFormat;

namespace
{
constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

enum class ParameterClass
{
    Linear,
    Logarithmic,
    Plain
};

// By the end of the short name, in this order of precedence.
ParameterClass Classify(const QByteArray& name)
{
    if (name.endsWith("HLin"))
        return ParameterClass::Linear;
    if (name.endsWith("HLog") || name.endsWith("ALog"))
        return ParameterClass::Logarithmic;
    if (name.endsWith("-A") || name.endsWith("-W"))
        return ParameterClass::Linear;
    if (name.endsWith("L"))
        return ParameterClass::Logarithmic; // "PL" included: the logarithmic rule applies
    if (name.endsWith("P"))
        return ParameterClass::Linear;
    return ParameterClass::Plain;
}

double Scaled(double v, ParameterClass kind, bool scale10000)
{
    switch (kind)
    {
    case ParameterClass::Logarithmic:
        return v * 1023.0 * 0.25;
    case ParameterClass::Linear:
        return scale10000 ? v * 1023.0 / 10000.0 : v * 0.25;
    default:
        return scale10000 ? v / 10.0 : v;
    }
}

// FCS integers are unsigned: truncate towards zero and keep the result inside 16 bits instead of letting a
// negative or huge reading wrap around (NaN becomes 0).
quint16 ToUInt16(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    return quint16(v);
}

// "$P<n><suffix>" or "ZRV$PARAM<n>TYPE": the parameter number and the text around it, else 0.
int ParameterKeyword(const QByteArray& keyword, QByteArray& prefix, QByteArray& suffix)
{
    const QByteArray upper = keyword.toUpper();
    int digits;
    if (upper.startsWith("$P"))
        digits = 2;
    else if (upper.startsWith("ZRV$PARAM"))
        digits = 9;
    else
        return 0;
    int end = digits;
    while (end < keyword.size() && keyword[end] >= '0' && keyword[end] <= '9')
        ++end;
    if (end == digits || end - digits > 6)
        return 0;
    const QByteArray rest = upper.mid(end);
    if (digits == 9 ? rest != "TYPE" : rest.isEmpty())
        return 0;
    for (const char c : rest)
    {
        if (c < 'A' || c > 'Z')
            return 0;
    }
    prefix = keyword.left(digits);
    suffix = keyword.mid(end);
    return keyword.mid(digits, end - digits).toInt();
}

QByteArray Trimmed(const QByteArray& value)
{
    return value.trimmed();
}

bool Number(const TextPair* pair, qint64& value)
{
    return pair != nullptr && ParseNumber(pair->value.text, value);
}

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

void CZarvoFCSFile::FillKeywordTable(const std::vector<TextPair>& pairs)
{
    m_Keywords.clear();
    for (const TextPair& pair : pairs)
        m_Keywords.emplace(QString::fromLatin1(pair.keyword.text),
                           QString::fromLatin1(ZarvoFcsFormat::Unshielded(pair.value.text, m_cDelimiter)));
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
    if (IntegerConversion(dataset, layout, pairs, leaveOutParameter, output) != 0)
        return 1;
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

// The time parameter ("TIME" by name) and how it is written: the range its largest value needs (1024 while
// they fit, as the others declare) and the divisor that brings them within 16 bits. No parameter: -1.
namespace
{
struct TimeColumn
{
    int parameter = -1;
    qint64 range = 1024;
    qint64 divisor = 1;
};

TimeColumn FitTime(const QByteArray& dataset, const ZarvoFcsFormat::DatasetLayout& layout,
                   const std::vector<QByteArray>& names, const std::vector<ParameterClass>& classes,
                   qint64 parameters, qint64 events, bool bigEndian, bool scale10000, int dropped)
{
    TimeColumn time;
    for (qint64 p = 0; p < parameters; ++p)
        if (Trimmed(names[size_t(p)]).toUpper() == "TIME" && p + 1 != dropped)
            time.parameter = int(p);
    if (time.parameter < 0)
        return time;
    const ZarvoFcs20Form* form = ZarvoGeneration().GetFcs20Form();
    const auto scale = form ? form->scale : nullptr;
    double largest = 0.0;
    const uchar* row = reinterpret_cast<const uchar*>(dataset.constData() + layout.data.begin);
    for (qint64 e = 0; e < events; ++e, row += 4 * parameters)
    {
        const uchar* at = row + 4 * time.parameter;
        const float v = bigEndian ? qFromBigEndian<float>(at) : qFromLittleEndian<float>(at);
        const double scaled = scale ? scale(names[size_t(time.parameter)], v)
                                    : Scaled(v, classes[size_t(time.parameter)], scale10000);
        if (scaled > largest) // NaN is not
            largest = scaled;
    }
    const double whole = std::trunc(largest);
    if (whole < 1024.0)
        return time;
    time.divisor = whole < 65536.0 ? 1 : qint64(std::floor(whole / 65536.0)) + 1;
    const qint64 top = qint64(std::floor(whole / double(time.divisor)));
    time.range = 1024;
    while (time.range <= top)
        time.range *= 2;
    return time;
}
} // namespace

// Builds the whole FCS 2.0 data set: HEADER, TEXT rebuilt from the keyword pairs (patched values, the
// left-out parameter's keywords dropped and the later ones renumbered) and 16-bit big-endian DATA. The TEXT
// is rebuilt rather than patched in place so that any keyword order and any delimiter come out consistent;
// values patched in place elsewhere ($NEXTDATA, $BEGINDATA, $ENDDATA, ANALYSIS) keep their widths.
int CZarvoFCSFile::IntegerConversion(const QByteArray& dataset, const DatasetLayout& layout,
                                     const std::vector<TextPair>& pairs, int leaveOutParameter,
                                     QByteArray& output)
{
    const TextPair* type = FindPair(pairs, "$DATATYPE");
    if (type == nullptr || Trimmed(type->value.text).toUpper() != "F")
        return Problem(1, QStringLiteral("DATA is not 32-bit floating point"));
    const TextPair* order = FindPair(pairs, "$BYTEORD");
    const QByteArray byteOrder = order ? Trimmed(order->value.text) : QByteArray("1,2,3,4");
    if (byteOrder != "1,2,3,4" && byteOrder != "4,3,2,1")
        return Problem(1, QStringLiteral("unsupported byte order"));
    const bool bigEndian = byteOrder == "4,3,2,1";
    qint64 parameters = 0;
    if (!Number(FindPair(pairs, "$PAR"), parameters) || parameters < 1 || parameters > 10000)
        return Problem(1, QStringLiteral("no usable $PAR"));

    std::vector<ParameterClass> classes;
    std::vector<QByteArray> names;
    const ZarvoFcs20Form* form = ZarvoGeneration().GetFcs20Form();
    const auto scale = form ? form->scale : nullptr;
    bool scale10000 = false;
    for (int n = 1; n <= parameters; ++n)
    {
        const QByteArray p = "$P" + QByteArray::number(n);
        const TextPair* bits = FindPair(pairs, p + "B");
        const TextPair* range = FindPair(pairs, p + "R");
        const TextPair* name = FindPair(pairs, p + "N");
        if (bits == nullptr || Trimmed(bits->value.text) != "32" || range == nullptr || name == nullptr)
            return Problem(1, QStringLiteral("parameter %1 lacks $PnB 32, $PnR or $PnN").arg(n));
        const QByteArray r = Trimmed(range->value.text);
        if (r == "10000")
            scale10000 = true;
        else if (r != "4096")
            return Problem(1, QStringLiteral("parameter %1 has range %2").arg(n).arg(QString::fromLatin1(r)));
        classes.push_back(Classify(name->value.text));
        names.push_back(name->value.text);
    }

    const qint64 dataLength = layout.data.end - layout.data.begin + 1;
    const qint64 rowBytes = 4 * parameters;
    if (dataLength % rowBytes != 0)
        return Problem(1, QStringLiteral("DATA is not whole events"));
    const qint64 events = dataLength / rowBytes;
    qint64 total = 0;
    if (Number(FindPair(pairs, "$TOT"), total) && total != events)
        return Problem(1, QStringLiteral("$TOT does not match the DATA length"));
    const bool dropping = leaveOutParameter >= 0 && leaveOutParameter < parameters;
    const int dropped = dropping ? leaveOutParameter + 1 : 0;
    const qint64 kept = parameters - (dropping ? 1 : 0);
    if (kept < 1)
        return Problem(1, QStringLiteral("no parameter left"));

    // The time parameter keeps its order: its values would pass the 16 bits and the declared range of the
    // others, so it declares the range its values need, and beyond 16 bits it counts in a coarser step
    // (a whole multiple of "$TIMESTEP", which is written so).
    const TimeColumn time = FitTime(dataset, layout, names, classes, parameters, events, bigEndian, scale10000,
                                    dropped);

    // TEXT, with the places of $BEGINDATA and $ENDDATA noted for when the lengths are known.
    const char delimiter = layout.delimiter;
    QByteArray text(1, delimiter);
    struct Patch
    {
        qsizetype at;
        int width;
        bool end;
    };
    std::vector<Patch> patches;
    for (const TextPair& pair : pairs)
    {
        QByteArray keyword = pair.keyword.text;
        QByteArray value = pair.value.text;
        const QByteArray upper = keyword.toUpper();
        QByteArray prefix, suffix;
        const int n = ParameterKeyword(keyword, prefix, suffix);
        if (n >= 1 && n <= parameters)
        {
            if (n == dropped)
                continue;
            if (dropping && n > dropped)
                keyword = prefix + QByteArray::number(n - 1) + suffix;
            const QByteArray what = suffix.toUpper();
            if (prefix.toUpper() == "$P" && what == "B")
                value = "16";
            else if (prefix.toUpper() == "$P" && what == "R" && n == time.parameter + 1)
                value = QByteArray::number(time.range);
            else if (prefix.toUpper() == "$P" && what == "R")
                value = dropping ? QByteArray("1024") : QByteArray("1024").leftJustified(value.size(), ' ');
        }
        else if (upper == "$TIMESTEP" && time.divisor > 1)
        {
            bool ok = false;
            const double step = Trimmed(value).toDouble(&ok);
            if (ok)
                value = QByteArray::number(step * double(time.divisor), 'g', 9);
        }
        else if (upper == "$SPILLOVER")
            keyword.prepend("ZRV");
        else if (upper == "$NEXTDATA")
            FormatFixedWidth(0, int(value.size()), value);
        else if ((upper == "$BEGINANALYSIS" || upper == "$ENDANALYSIS") && value.size() > 1)
            value = QByteArray(value.size(), '0');
        else if (upper == "$DATATYPE")
            value = "I";
        else if (upper == "$BYTEORD")
            value = "4,3,2,1";
        else if (upper == "$PAR" && dropping)
            value = QByteArray::number(kept);
        text += EscapeDelimiter(keyword, delimiter) + delimiter;
        if (upper == "$BEGINDATA" || upper == "$ENDDATA")
            patches.push_back({text.size(), int(value.size()), upper == "$ENDDATA"});
        text += EscapeDelimiter(value, delimiter) + delimiter;
    }

    const qint64 textBegin = layout.header.textBegin;
    const qint64 textEnd = textBegin + text.size() - 1;
    const qint64 dataBegin = textEnd + 1;
    const qint64 dataEnd = dataBegin + events * kept * 2 - 1;
    for (const Patch& patch : patches)
    {
        QByteArray number;
        if (!FormatFixedWidth(patch.end ? dataEnd : dataBegin, patch.width, number))
            return Problem(1, QStringLiteral("DATA offsets do not fit their TEXT values"));
        text.replace(patch.at, patch.width, number);
    }

    output = "FCS2.0" + dataset.mid(6, 4) + FormatHeaderField(textBegin) + FormatHeaderField(textEnd) +
             FormatHeaderField(dataBegin) + FormatHeaderField(dataEnd) + FormatHeaderField(0) +
             FormatHeaderField(0);
    output += dataset.mid(kHeaderSize, textBegin - kHeaderSize);
    output += text;
    const qsizetype dataAt = output.size();
    output.resize(dataAt + events * kept * 2);
    const uchar* source = reinterpret_cast<const uchar*>(dataset.constData() + layout.data.begin);
    uchar* target = reinterpret_cast<uchar*>(output.data() + dataAt);
    for (qint64 e = 0; e < events; ++e)
    {
        for (int p = 0; p < parameters; ++p, source += 4)
        {
            if (p + 1 == dropped)
                continue;
            const float v = bigEndian ? qFromBigEndian<float>(source) : qFromLittleEndian<float>(source);
            double scaled = scale ? scale(names[size_t(p)], v) : Scaled(v, classes[size_t(p)], scale10000);
            if (p == time.parameter)
                scaled = std::floor(std::trunc(scaled) / double(time.divisor));
            qToBigEndian<quint16>(ToUInt16(scaled), target);
            target += 2;
        }
    }
    return 0;
}
