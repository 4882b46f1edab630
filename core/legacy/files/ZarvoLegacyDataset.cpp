/*
 * Builds one data set at offset p step by step and patches it where it lies. Begin lays down the
 * HEADER and the opening TEXT; AddKeywords, AddData and SetNextData each parse the bytes again
 * through Read before changing them, so the file itself carries all state between calls. Offsets
 * inside a data set count from p, and an end offset names the last byte, not the one behind it.
 * AddKeywords and AddData write towards the file's end and move nothing that follows, so the data
 * set must still be the last one; SetNextData keeps every length and can come later.
 */
#include "legacy/files/ZarvoLegacyDataset.h"

#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "legacy/files/ZarvoLegacyText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace ZarvoFcsFormat;

namespace ZarvoLegacyDataset
{
namespace
{
struct Layout
{
    // The last byte of the TEXT, counted from the data set's start: a TEXT from 58 to 199 holds
    // 142 bytes.
    qint64 textEnd = 0;
    // 0 stands for a data set without DATA: AddData requires it, and AddKeywords then has nothing
    // to move.
    qint64 dataBegin = 0;
    qint64 dataEnd = 0;
    QByteArray text; // after the opening delimiter
    std::vector<TextPair> pairs;
};

qint64 Field(const char* header, int at)
{
    qint64 value = 0;
    ParseNumber(QByteArrayView(header + at, 8), value, true);
    return value;
}

// The data set at p as this writer leaves it: HEADER, "/"-delimited TEXT, DATA from the TEXT's keywords.
int Read(CZarvoFile& file, qint64 p, Layout& layout)
{
    const qint64 size = file.GetLength();
    if (p < 0 || p + kHeaderSize > size)
        return 1;
    char header[kHeaderSize];
    file.Seek(p, 0);
    if (file.ReadBlock(header, kHeaderSize) != quint32(kHeaderSize) || std::memcmp(header, "FCS", 3) != 0)
        return 1;
    layout.textEnd = Field(header, 18);
    // Checked before the TEXT is allocated, so a wild end offset in the HEADER cannot ask for more
    // bytes than the file holds.
    if (Field(header, 10) != kHeaderSize || layout.textEnd < kHeaderSize || p + layout.textEnd >= size)
        return 1;
    QByteArray text(layout.textEnd - kHeaderSize + 1, Qt::Uninitialized);
    file.ReadBlock(text.data(), quint32(text.size()));
    if (text[0] != '/')
        return 1;
    layout.text = text.mid(1);
    SplitText(layout.text, '/', true, layout.pairs);
    for (const TextPair& pair : layout.pairs)
    {
        qint64 value = 0;
        if (pair.keyword.text == "$BEGINDATA" && ParseNumber(pair.value.text, value))
            layout.dataBegin = value;
        else if (pair.keyword.text == "$ENDDATA" && ParseNumber(pair.value.text, value))
            layout.dataEnd = value;
    }
    // Empty DATA ends one byte before it begins (240 and 239), hence the - 1. DATA that starts
    // inside the TEXT or runs past the file's end is refused.
    if (layout.dataBegin > 0 && (layout.dataBegin <= layout.textEnd || layout.dataEnd < layout.dataBegin - 1 ||
                                 p + layout.dataEnd >= size))
        return 1;
    return 0;
}

const TextPair* Exact(const std::vector<TextPair>& pairs, QByteArrayView keyword)
{
    for (const TextPair& pair : pairs)
        if (pair.keyword.text == keyword)
            return &pair;
    return nullptr;
}

// Rewrites a fixed-width value in place; false when its width is not width.
bool Patch(CZarvoFile& file, qint64 p, const TextPair* pair, int width, qint64 value)
{
    if (!pair || pair->value.end - pair->value.begin != width)
        return false;
    // Short numbers are padded with blanks on the left; one with too many digits comes out longer
    // than width and is refused before anything is written.
    const std::string text = ZarvoLegacyText::Format("%*lld", width, static_cast<long long>(value));
    if (int(text.size()) != width)
        return false;
    // Pair positions count from behind the opening delimiter, hence the + 1: a value at position
    // 100 lies at p + 159.
    file.Seek(p + kHeaderSize + 1 + pair->value.begin, 0);
    file.WriteBlock(text.data(), quint32(width));
    return true;
}

std::string Value(const std::string& value)
{
    // An empty value would read as a doubled delimiter, and so would one that begins with the delimiter (a
    // path from the root): that one goes behind a blank, which readers drop.
    if (value.empty())
        return " ";
    const std::string escaped = ZarvoLegacyText::EscapeFcs(value);
    return value[0] == '/' ? " " + escaped : escaped;
}
} // namespace

// "$NEXTDATA" gets ten characters from the start, so that SetNextData can later overwrite the
// value without moving a byte. OnlyBegun rebuilds files with this same function, so both follow
// any change made here.
std::string TextStart(const std::string& name, const std::string& sys)
{
    return "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/$SYS/" + Value(sys) +
           "/ZRV$DataSetName/" + Value(name) + "/$FIL/" + Value(name) + "/";
}

namespace
{
// A value as Value wrote it, read back: a blank for an empty one, a blank before a leading "/", "/" doubled.
std::string Unescaped(std::string value)
{
    if (value == " ")
        return {};
    // The added blank has to go first: " //tmp//a" becomes "//tmp//a" and then "/tmp/a".
    if (value.size() > 1 && value[0] == ' ' && value[1] == '/')
        value.erase(0, 1);
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i)
    {
        plain += value[i];
        if (value[i] == '/' && i + 1 < value.size() && value[i + 1] == '/')
            ++i;
    }
    return plain;
}
} // namespace

// True only when the file holds exactly what Begin writes for a name matching the path's own file
// name. The parsing merely proposes a name and a system text; the decision is a comparison of the
// whole file with a rebuilt one.
bool OnlyBegun(const QString& path)
{
    QFile file(path);
    constexpr qint64 kMost = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kHeaderSize || file.size() > kMost)
        return false;
    const QByteArray bytes = file.readAll();
    const std::string whole(bytes.constData(), size_t(bytes.size()));
    const std::string prefix = TextStart("", "").substr(0, TextStart("", "").find("$SYS/") + 5);
    const std::string text = whole.substr(kHeaderSize);
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The text ends "/ZRV$DataSetName/NAME/$FIL/NAME/": each length of NAME is tried, and only the bytes
    // Begin writes for it (and the $SYS between) are taken.
    const std::string marker = "/ZRV$DataSetName/";
    // The system text or the name may contain the marker too, so a first hit can be the wrong
    // split; the search then goes on one byte further.
    for (size_t at = text.find(marker, prefix.size()); at != std::string::npos; at = text.find(marker, at + 1))
    {
        const std::string tail = text.substr(at + marker.size());
        const size_t fil = tail.find("/$FIL/");
        if (fil == std::string::npos)
            continue;
        const std::string name = Unescaped(tail.substr(0, fil));
        const std::string sys = Unescaped(text.substr(prefix.size(), at - prefix.size()));
        if (QFileInfo(QString::fromLocal8Bit(name.c_str())).fileName() != QFileInfo(path).fileName())
            continue;
        for (const bool fcs30 : {true, false})
        {
            std::string header = fcs30 ? "FCS3.0    " : "FCS2.0    ";
            header += ZarvoLegacyText::Format("%8d", kHeaderSize);
            const std::string start = TextStart(name, sys);
            header += FormatHeaderField(qint64(start.size()) + kHeaderSize - 1).toStdString();
            for (int i = 0; i < 4; ++i)
                header += "       0";
            // One added keyword, any DATA or a set "$NEXTDATA" makes the bytes differ.
            if (header + start == whole)
                return true;
        }
    }
    return false;
}

void SetHeaderField(CZarvoFile& file, qint64 p, int field, qint64 value)
{
    const QByteArray text = FormatHeaderField(value);
    file.Seek(p + field, 0);
    file.WriteBlock(text.constData(), 8);
}

void StartIfEmpty(CZarvoFile& file)
{
    if (file.GetLength() != 0)
        return;
    // A placeholder whose TEXT is the single "/" at 58, so it begins and ends there. Begin at
    // offset 0 writes over all of it.
    const char header[] = "FCS3.0          58      58       0       0       0       0/";
    static_assert(sizeof header - 1 == kHeaderSize + 1);
    file.Seek(0, 0);
    file.WriteBlock(header, quint32(sizeof header - 1));
    file.Seek(0, 0);
}

void Begin(CZarvoFile& file, qint64 p, bool fcs30, const std::string& name, const std::string& sys)
{
    std::string header = fcs30 ? "FCS3.0    " : "FCS2.0    ";
    header += ZarvoLegacyText::Format("%8d", kHeaderSize);
    for (int i = 0; i < 5; ++i)
        header += "       0";
    file.Seek(p, 0);
    file.WriteBlock(header.data(), quint32(header.size()));
    const std::string start = TextStart(name, sys);
    file.WriteBlock(start.data(), quint32(start.size()));
    // The TEXT's end is known only now: 150 bytes of opening TEXT end at 207.
    SetHeaderField(file, p, 18, qint64(start.size()) + kHeaderSize - 1);
}

// Appends the pairs behind the TEXT and shifts the DATA to make room. A keyword that is already
// there is not replaced but stands a second time, and Exact keeps finding the first.
int AddKeywords(CZarvoFile& file, qint64 p, const Keywords& keywords)
{
    Layout layout;
    if (Read(file, p, layout) != 0)
        return 1;
    std::string block;
    for (const auto& [keyword, value] : keywords)
        block += ZarvoLegacyText::EscapeFcs(keyword) + "/" + Value(value) + "/";
    if (block.empty())
        return 0;
    const qint64 grow = qint64(block.size());
    QByteArray data;
    // The DATA is held in memory before the block is written, because the block lands on its first
    // bytes. With a block of 30, DATA at 240 to 339 moves to 270 to 369.
    if (layout.dataBegin > 0)
    {
        data.resize(layout.dataEnd - layout.dataBegin + 1);
        file.Seek(p + layout.dataBegin, 0);
        file.ReadBlock(data.data(), quint32(data.size()));
    }
    file.Seek(p + layout.textEnd + 1, 0);
    file.WriteBlock(block.data(), quint32(block.size()));
    const qint64 textEnd = layout.textEnd + grow;
    SetHeaderField(file, p, 18, textEnd);
    if (layout.dataBegin > 0)
    {
        // The DATA moves by the block; its fixed-width offsets are rewritten where they stand.
        const qint64 begin = layout.dataBegin + grow, end = layout.dataEnd + grow;
        file.Seek(p + begin, 0);
        file.WriteBlock(data.constData(), quint32(data.size()));
        if (!Patch(file, p, Exact(layout.pairs, "$BEGINDATA"), 9, begin) ||
            !Patch(file, p, Exact(layout.pairs, "$ENDDATA"), 9, end))
            return 1;
        SetHeaderField(file, p, 26, begin);
        SetHeaderField(file, p, 34, end);
    }
    return 0;
}

// Works once per data set: a second call finds "$BEGINDATA" and fails.
int AddData(CZarvoFile& file, qint64 p, const char* data, qint64 size)
{
    Layout layout;
    if (Read(file, p, layout) != 0 || layout.dataBegin > 0 || size < 0)
        return 1;
    // "$BEGINDATA/" 9 "/$ENDDATA/" 9 "/": 40 bytes, then the DATA.
    const qint64 begin = layout.textEnd + 1 + 40;
    // With the TEXT ending at 199, the block fills 200 to 239 and 100 bytes of DATA lie at 240 to
    // 339; a size of 0 gives the end 239.
    const qint64 end = begin + size - 1;
    // The end must fit its nine characters, or the block would outgrow the 40 bytes that begin was
    // computed from.
    if (end > 999999999)
        return 1;
    const std::string block = ZarvoLegacyText::Format("$BEGINDATA/%9lld/$ENDDATA/%9lld/", static_cast<long long>(begin),
                                                      static_cast<long long>(end));
    file.Seek(p + layout.textEnd + 1, 0);
    file.WriteBlock(block.data(), quint32(block.size()));
    if (size > 0)
        file.WriteBlock(data, quint32(size));
    SetHeaderField(file, p, 18, layout.textEnd + 40);
    SetHeaderField(file, p, 26, begin);
    SetHeaderField(file, p, 34, end);
    return 0;
}

// Fails without a ten-character "$NEXTDATA", leaving the file unchanged.
int SetNextData(CZarvoFile& file, qint64 p, qint64 distance)
{
    Layout layout;
    if (Read(file, p, layout) != 0)
        return 1;
    return Patch(file, p, Exact(layout.pairs, "$NEXTDATA"), 10, distance) ? 0 : 1;
}

// The data set's length in bytes, or 0 when Read refuses it: a TEXT ending at 239 with DATA up to
// 339 gives 340.
qint64 Extent(CZarvoFile& file, qint64 p)
{
    Layout layout;
    if (Read(file, p, layout) != 0)
        return 0;
    return std::max(layout.textEnd, layout.dataBegin > 0 ? layout.dataEnd : 0) + 1;
}
} // namespace ZarvoLegacyDataset
