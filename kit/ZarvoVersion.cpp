/*
 * Takes free version text apart into major, minor, release kind and build, and reads key=value
 * version details from a section of an ELF file. The comparisons and filters work on the parsed
 * numbers, never on the text itself. fileVersionString chains readVersionSection and
 * versionInfoValue, and a failure on the way, from a file that does not open to a missing key,
 * ends as an empty result. The two halves share no state; a caller joins them by passing a product
 * version to the comparisons.
 */
#include "kit/ZarvoVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <climits>
#include <cstdint>
#include <cstring>

// Version texts are parsed by hand: a regular expression with greedy groups would take the last letter
// of "beta" or "rc" as the release letters and the last digit as the build.
namespace
{
// ASCII digits only: QChar::isDigit also accepts digits of other scripts, for which subtracting
// '0' in readNumber would give wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The number of the digit run starting at pos, saturated; pos is left after the run.
int readNumber(const QString& text, qsizetype& pos)
{
    long long value = 0;
    while (pos < text.size() && isDigit(text[pos]))
    {
        value = value * 10 + (text[pos].unicode() - '0');
        // Capping after each digit keeps the next multiplication by ten well within long long,
        // however long the run is.
        if (value > INT_MAX)
            value = INT_MAX;
        ++pos;
    }
    return int(value);
}

// The defaults stand for whatever the text lacks: "7" is 7.0, final, build 0.
struct Parsed
{
    int major = 0;
    int minor = 0;
    int kind = kReleaseFinal;
    int build = 0;
};

// Reads from left to right, each part starting after the one before: "Tool 2.10rc3" gives major 2,
// minor 10, release candidate, build 3.
Parsed parse(const QString& text)
{
    Parsed parsed;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n && !isDigit(text[pos]))
        ++pos;
    if (pos < n)
        parsed.major = readNumber(text, pos);

    // major.minor: the first digit run followed by a point and a digit.
    qsizetype afterMinor = -1;
    for (qsizetype i = 0; i < n;)
    {
        if (!isDigit(text[i]))
        {
            ++i;
            continue;
        }
        // Called for its effect on i, which moves past the run so that the character after it can
        // be tested.
        readNumber(text, i);
        if (i + 1 < n && text[i] == QLatin1Char('.') && isDigit(text[i + 1]))
        {
            qsizetype j = i + 1;
            parsed.minor = readNumber(text, j);
            afterMinor = j;
            break;
        }
    }
    if (afterMinor < 0)
        return parsed;

    qsizetype letters = afterMinor;
    while (letters < n && !isLetter(text[letters]))
        ++letters;
    // Without letters after the minor number the text is a final release, and further numbers are
    // not read: "1.2.3" has build 0.
    if (letters >= n)
        return parsed;
    qsizetype lettersEnd = letters;
    while (lettersEnd < n && isLetter(text[lettersEnd]))
        ++lettersEnd;
    const QString kind = text.mid(letters, lettersEnd - letters).toLower();
    // The whole run of letters must match, so "b" is a beta while "build" falls through to final;
    // in "1.2 build 5" the 5 is still read as the build.
    if (kind == QLatin1String("d"))
        parsed.kind = kReleaseDevelopment;
    else if (kind == QLatin1String("a") || kind == QLatin1String("alpha"))
        parsed.kind = kReleaseAlpha;
    else if (kind == QLatin1String("b") || kind == QLatin1String("beta"))
        parsed.kind = kReleaseBeta;
    else if (kind == QLatin1String("rc"))
        parsed.kind = kReleaseCandidate;
    else
        parsed.kind = kReleaseFinal;

    qsizetype build = lettersEnd;
    while (build < n && !isDigit(text[build]))
        ++build;
    if (build < n)
        parsed.build = readNumber(text, build);
    return parsed;
}
} // namespace

int versionMajor(const QString& version)
{
    return parse(version).major;
}

int versionMinor(const QString& version)
{
    return parse(version).minor;
}

int versionReleaseKind(const QString& version)
{
    return parse(version).kind;
}

int versionBuild(const QString& version)
{
    return parse(version).build;
}

// The first differing field decides, so 2.10 is newer than 2.9. Release kinds compare by the
// numeric values of their constants, so renumbering those changes the order. Different texts can
// be equal: "v1.2" and "1.2" give 0.
int compareVersions(const QString& a, const QString& b)
{
    const Parsed x = parse(a);
    const Parsed y = parse(b);
    const int left[] = {x.major, x.minor, x.kind, x.build};
    const int right[] = {y.major, y.minor, y.kind, y.build};
    for (int i = 0; i < 4; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

// Only major and minor count against the minimum; its release kind and build play no part. A
// minimum of 2.3 keeps 2.3, 2.10 and 3.0 and drops 2.2. The order of the input is kept.
QStringList versionsNotOlderThan(const QStringList& versions, const QString& minimum, bool allowPreReleases)
{
    const Parsed low = parse(minimum);
    QStringList kept;
    for (const QString& version : versions)
    {
        const Parsed v = parse(version);
        const bool notOlder = (v.major == low.major && v.minor >= low.minor) || v.major > low.major;
        if (notOlder && (allowPreReleases || v.kind == kReleaseFinal))
            kept.append(version);
    }
    return kept;
}

// ---- the version section of an ELF file -------------------------------------------------------------------

// Everything in the "Apps" folder is untrusted: every offset and size is checked against the file's size
// and against small limits before anything is read, so a damaged or hostile file costs a few reads.
namespace
{
constexpr char kSectionName[] = ".zarvo_verinfo";
constexpr quint64 kMaxSectionHeaders = 1 << 16;
constexpr quint64 kMaxNamesSize = 1 << 20;
constexpr quint64 kMaxSectionSize = 1 << 16;
constexpr quint32 kNoBits = 8; // SHT_NOBITS: the section has no bytes in the file

struct Reader
{
    QIODevice& device;
    quint64 size;
    bool bigEndian = false;

    bool read(quint64 offset, quint64 length, QByteArray& out)
    {
        // Subtracting after the first test avoids computing offset + length, which could wrap
        // around for huge values and pass the check.
        if (offset > size || length > size - offset)
            return false;
        if (!device.seek(qint64(offset)))
            return false;
        out = device.read(qint64(length));
        // A short read counts as failure, so callers can rely on having all the bytes they asked
        // for.
        return quint64(out.size()) == length;
    }

    // Joins width bytes, most significant first. The little-endian bytes 34 12 (hex) are taken
    // from the end and give 0x1234. There is no bounds check here: the caller must have read at
    // least at + width bytes.
    quint64 field(const QByteArray& bytes, quint64 at, int width) const
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
        {
            const quint64 byte = quint8(bytes[qsizetype(at) + (bigEndian ? i : width - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }
};
} // namespace

QByteArray readVersionSection(QIODevice& device)
{
    // The section table and names lie at arbitrary offsets, so the device must be able to seek and
    // know its size.
    if (!device.isOpen() || device.isSequential())
        return {};
    Reader reader{device, quint64(device.size())};
    QByteArray ident;
    // The literal is split because E is a hexadecimal digit and would otherwise be taken into the
    // \x escape.
    if (!reader.read(0, 16, ident) || !ident.startsWith("\x7f" "ELF"))
        return {};
    const int elfClass = quint8(ident[4]);
    const int data = quint8(ident[5]);
    // Class 1 is 32-bit and 2 is 64-bit; data 1 is little-endian and 2 big-endian. These two bytes
    // settle the field offsets and byte order for everything below.
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        return {};
    const bool is64 = elfClass == 2;
    reader.bigEndian = data == 2;

    QByteArray header;
    if (!reader.read(0, is64 ? 64 : 52, header))
        return {};
    const quint64 sectionTable = reader.field(header, is64 ? 0x28 : 0x20, is64 ? 8 : 4);
    const quint64 entrySize = reader.field(header, is64 ? 0x3A : 0x2E, 2);
    quint64 count = reader.field(header, is64 ? 0x3C : 0x30, 2);
    quint64 namesIndex = reader.field(header, is64 ? 0x3E : 0x32, 2);
    const quint64 minEntry = is64 ? 64 : 40;
    // An offset of 0 means there is no section table. Entries may be larger than the standard
    // size, but not smaller, since minEntry bytes are read from each.
    if (sectionTable == 0 || entrySize < minEntry || entrySize > 1024)
        return {};

    // Section i's type, offset and size.
    auto section = [&](quint64 index, quint32& type, quint64& offset, quint64& length) -> bool
    {
        QByteArray entry;
        if (index >= kMaxSectionHeaders || !reader.read(sectionTable + index * entrySize, minEntry, entry))
            return false;
        type = quint32(reader.field(entry, 4, 4));
        offset = reader.field(entry, is64 ? 0x18 : 0x10, is64 ? 8 : 4);
        length = reader.field(entry, is64 ? 0x20 : 0x14, is64 ? 8 : 4);
        return true;
    };

    // Many sections: the real count and names index are kept in section 0.
    if (count == 0 || namesIndex == 0xFFFF)
    {
        QByteArray first;
        if (!reader.read(sectionTable, minEntry, first))
            return {};
        if (count == 0)
            count = reader.field(first, is64 ? 0x20 : 0x14, is64 ? 8 : 4);
        if (namesIndex == 0xFFFF)
            namesIndex = reader.field(first, is64 ? 0x2C : 0x1C, 4);
    }
    if (count == 0 || count > kMaxSectionHeaders || namesIndex >= count)
        return {};
    // With count at most 65536 and entries of at most 1024 bytes the product cannot overflow. Once
    // this holds, the whole table lies inside the file and the entry offsets computed below cannot
    // wrap.
    if (sectionTable > reader.size || count * entrySize > reader.size - sectionTable)
        return {};

    quint32 namesType = 0;
    quint64 namesOffset = 0;
    quint64 namesSize = 0;
    if (!section(namesIndex, namesType, namesOffset, namesSize) || namesType == kNoBits ||
        namesSize > kMaxNamesSize)
        return {};
    QByteArray names;
    if (!reader.read(namesOffset, namesSize, names))
        return {};

    // Comparing the terminating zero as well keeps a longer name that merely begins with this one
    // from matching.
    const quint64 nameLength = sizeof(kSectionName); // with its terminating zero
    // Section 0 is reserved in ELF and never holds data.
    for (quint64 i = 1; i < count; ++i)
    {
        QByteArray entry;
        if (!reader.read(sectionTable + i * entrySize, minEntry, entry))
            return {};
        const quint64 name = reader.field(entry, 0, 4);
        // The order matters: name must lie inside the table before the subtraction, and the full
        // length must fit before memcmp reads it.
        if (name >= quint64(names.size()) || nameLength > quint64(names.size()) - name ||
            std::memcmp(names.constData() + name, kSectionName, nameLength) != 0)
            continue;
        quint32 type = 0;
        quint64 offset = 0;
        quint64 length = 0;
        // The first section with the name decides; if it is unusable the search ends with an empty
        // result.
        if (!section(i, type, offset, length) || type == kNoBits || length > kMaxSectionSize)
            return {};
        QByteArray bytes;
        if (!reader.read(offset, length, bytes))
            return {};
        return bytes;
    }
    return {};
}

// Text after the first zero byte is ignored, and the first matching line wins. Including '=' in
// the prefix keeps "Product" from matching "ProductName=", and the value may itself contain '='.
// Keys are case-sensitive.
QString versionInfoValue(const QByteArray& section, const QString& key)
{
    const QByteArray wanted = key.toUtf8() + '=';
    QByteArray text = section;
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    for (const QByteArray& line : text.split('\n'))
    {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (trimmed.startsWith(wanted))
            return QString::fromUtf8(trimmed.mid(wanted.size()));
    }
    return {};
}

// Opens and parses the file anew on each call, so asking for name and version reads it twice.
QString fileVersionString(const QString& path, const QString& key)
{
    QFile file(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return versionInfoValue(readVersionSection(file), key);
}

QString productName(const QString& path)
{
    return fileVersionString(path, QStringLiteral("ProductName"));
}

QString productVersion(const QString& path)
{
    return fileVersionString(path, QStringLiteral("ProductVersion"));
}
