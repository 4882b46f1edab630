/*
 * Turns a channel mask into the two heading rows of the history file and converts single cells
 * between text and file form. Both rows come from one list of heading cells, built on first use
 * and then filtered by the mask, so captions and titles stay in step. CZarvoCheckResult::FormatRow
 * writes its data cells in the same order, so a column added or moved in one place must be added
 * or moved in the other. CaptionRow and TitleRow take their mask from the caller; the
 * HistoryHeadings functions share one library-wide mask instead.
 */
#include "check/CZarvoCheckHistoryFormat.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoSystem.h"

#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// A channel's position here is not its statistics slot: BLU-V stands third but has slot 8. The
// twelve mask bits are distinct and together make kAllChannels.
const ZarvoCheckChannel kChannels[CZarvoCheckHistoryFormat::kChannelCount] = {
    {"FSC", "FSC Intensity", 0x0080, 0, true, false},
    {"SSC", "SSC Intensity", 0x0040, 1, true, true},
    {"BLU-V", "BLU-V MFI", 0x2000, 8, false, true},
    {"GRN-V", "GRN-V MFI", 0x0100, 9, true, false},
    {"YEL-V", "YEL-V MFI", 0x0200, 10, true, false},
    {"RED-V", "RED-V MFI", 0x0400, 11, true, false},
    {"GRN-B", "GRN-B MFI", 0x0008, 4, false, true},
    {"YEL-B", "YEL-B MFI", 0x0020, 2, false, true},
    {"RED-B", "RED-B MFI", 0x0010, 3, false, true},
    {"NIR-B", "NIR-B MFI", 0x0004, 5, false, true},
    {"RED-R", "RED-R MFI", 0x0002, 6, false, true},
    {"NIR-R", "NIR-R MFI", 0x0001, 7, true, true},
};

// One heading column: caption over title; channel -1 belongs to no channel.
struct HeadingCell
{
    QByteArray caption;
    QByteArray title;
    int channel;
};

enum class Group
{
    Stem,
    Count,
    Gain,
    Multiplier,
    DcLevel,
    Voltage,
    Threshold
};

void AddFixed(QList<HeadingCell>& cells, const char* caption, const char* title)
{
    cells.append({QByteArray(caption), QByteArray(title), -1});
}

// Per-channel columns of a group; the group caption, when given, stands over the first column written.
void AddGroup(QList<HeadingCell>& cells, Group group, const char* caption = nullptr)
{
    // Tracks the first column written, not the first channel: FSC has no voltages, so "High
    // Voltage" ends up over SSC.
    bool first = true;
    for (int c = 0; c < CZarvoCheckHistoryFormat::kChannelCount; ++c) {
        const ZarvoCheckChannel& ch = kChannels[c];
        if (group == Group::Multiplier && !ch.hasGainMultiplier)
            continue;
        if (group == Group::Voltage && !ch.hasVoltages)
            continue;
        QByteArray title;
        switch (group) {
        case Group::Stem: title = ch.titleStem; break;
        case Group::Count: title = QByteArray(ch.name) + " Count"; break;
        case Group::Gain: title = QByteArray(ch.name) + " Gain"; break;
        case Group::Multiplier: title = QByteArray(ch.name) + " Gain Multiplier"; break;
        case Group::DcLevel: title = QByteArray(ch.name) + " DC Level"; break;
        case Group::Voltage: title = QByteArray(ch.name) + " Voltage"; break;
        case Group::Threshold: title = QByteArray(ch.name) + " Threshold"; break;
        }
        const QByteArray cap = (first && caption) ? " " + QByteArray(caption) + "," : QByteArray(" ,");
        cells.append({cap, " " + title + ",", c});
        first = false;
    }
}

// With every channel kept this gives kHeadingCells: 11 cells up to the average particles, 12
// averages, 13 for CV, 3 × 26 for the replicates, 12 gains, 6 multipliers, 36 DC levels, 16
// voltages, 12 thresholds and the login name, 197 in all.
QList<HeadingCell> BuildLayout()
{
    QList<HeadingCell> cells;
    AddFixed(cells, " ,", " Date,");
    AddFixed(cells, " ,", " Time,");
    AddFixed(cells, " ,", " Bead Lot,");
    AddFixed(cells, " ,", " Bead Expiration Date,");
    AddFixed(cells, " Three Laser Talvorin,", " Instrument Serial Number,");
    AddFixed(cells, " ,", " Software Name,");
    AddFixed(cells, " ,", " Version Number,");
    AddFixed(cells, " ,", " Total Events (All Replicates),");
    AddFixed(cells, " ,", " Sample No.,");
    AddFixed(cells, " Target Result,", " Expected Particles/mL,");
    AddFixed(cells, " Average Results,", " Particles/mL,");
    AddGroup(cells, Group::Stem);
    AddFixed(cells, " CV Results,", " Particles/mL,");
    AddGroup(cells, Group::Stem);
    for (const char* replicate : {" Replicate #1,", " Replicate #2,", " Replicate #3,"}) {
        AddFixed(cells, replicate, " Replicate No.,");
        AddFixed(cells, " ,", " Particles/mL,");
        AddGroup(cells, Group::Stem);
        AddGroup(cells, Group::Count);
    }
    AddGroup(cells, Group::Gain);
    AddGroup(cells, Group::Multiplier);
    AddGroup(cells, Group::DcLevel, "Replicate #1 DC Level");
    AddGroup(cells, Group::DcLevel, "Replicate #2 DC Level");
    AddGroup(cells, Group::DcLevel, "Replicate #3 DC Level");
    AddGroup(cells, Group::Voltage, "High Voltage");
    AddGroup(cells, Group::Voltage, "Low Voltage");
    AddGroup(cells, Group::Threshold);
    AddFixed(cells, " ,", " User Login Name,");
    return cells;
}

const QList<HeadingCell>& Layout()
{
    static const QList<HeadingCell> layout = BuildLayout();
    return layout;
}

// A dropped channel's caption loses its comma so that it joins the next cell still written.
QByteArray HeadingRow(int mask, bool captions)
{
    // Without FSC, " Replicate #1 DC Level" is written bare and SSC's " ," follows, giving one
    // cell " Replicate #1 DC Level ,". The caption row thus keeps as many commas as the title row.
    QByteArray row;
    for (const HeadingCell& cell : Layout()) {
        const bool kept = cell.channel < 0 || (mask & kChannels[cell.channel].maskBit) != 0;
        if (!captions)
            row += kept ? cell.title : QByteArray();
        else if (kept)
            row += cell.caption;
        else if (cell.caption != " ,")
            row += cell.caption.chopped(1);
    }
    return row + "\r\n";
}

// The channels the history file's headings show, as the last read or written history set them.
struct HistoryHeadings final : CZarvoLibraryPart
{
    // Atomic, so setting and reading the mask from different threads needs no lock.
    std::atomic<int> mask{CZarvoCheckHistoryFormat::kAllChannels};
    void Reset() override { mask = CZarvoCheckHistoryFormat::kAllChannels; }
};

std::atomic<int>& HeadingMask()
{
    return CZarvoLibraryContext::Instance().Part<HistoryHeadings>(CZarvoLibraryContext::EPart::CheckHistory).mask;
}

// Cells of one row must stay cells and one row must stay one line, whatever the texts hold.
QByteArray CleanText(const QString& text)
{
    // Each replacement is one byte for one byte: "A,1" becomes "A;1". The comma is lost for good,
    // and reading the cell back gives the semicolon.
    QByteArray bytes = text.toLatin1();
    for (char& c : bytes) {
        if (c == ',')
            c = ';';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return bytes;
}
} // namespace

const ZarvoCheckChannel& CZarvoCheckHistoryFormat::Channel(int index)
{
    return kChannels[index];
}

QList<int> CZarvoCheckHistoryFormat::ChannelsInMask(int mask)
{
    QList<int> channels;
    for (int c = 0; c < kChannelCount; ++c)
        if (mask & kChannels[c].maskBit)
            channels.append(c);
    return channels;
}

QByteArray CZarvoCheckHistoryFormat::CaptionRow(int mask)
{
    return HeadingRow(mask, true);
}

QByteArray CZarvoCheckHistoryFormat::TitleRow(int mask)
{
    return HeadingRow(mask, false);
}

int CZarvoCheckHistoryFormat::MaskFromTitleRow(const QByteArray& titleRow)
{
    // A channel's stem stands in the average, CV and replicate groups, and one hit is enough.
    // Count, gain and threshold titles use the short name and never match a stem. A row without
    // any stem gives 0.
    int mask = 0;
    for (const ZarvoCheckChannel& ch : kChannels)
        if (titleRow.contains(ch.titleStem))
            mask |= ch.maskBit;
    return mask;
}

void CZarvoCheckHistoryFormat::SetHistoryHeadings(int mask)
{
    HeadingMask() = mask;
}

int CZarvoCheckHistoryFormat::HistoryHeadingsMask()
{
    return HeadingMask();
}

QByteArray CZarvoCheckHistoryFormat::HistoryHeadings()
{
    // Read once, so both rows fit the same channels even if the mask is changed meanwhile.
    const int mask = HeadingMask();
    return CaptionRow(mask) + TitleRow(mask);
}

QByteArray CZarvoCheckHistoryFormat::PlainCell(const QString& text)
{
    const QByteArray bytes = CleanText(text);
    if (!bytes.contains('"'))
        return bytes;
    // A quote inside a quoted cell is written twice, so 5" becomes "5""". Text without quotes goes
    // out bare.
    QByteArray quoted = bytes;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

QByteArray CZarvoCheckHistoryFormat::FormulaCell(const QString& text)
{
    QByteArray bytes = CleanText(text);
    bytes.replace("\"", "\"\"");
    // A spreadsheet reads ="007" as text and keeps the leading zeros, which a bare 007 would lose.
    return "=\"" + bytes + '"';
}

QList<QByteArray> CZarvoCheckHistoryFormat::SplitCells(const QByteArray& row)
{
    QList<QByteArray> cells;
    QByteArray cell;
    bool quoted = false;
    // Every quote flips the state, so a doubled quote flips it twice and leaves it unchanged. The
    // quotes stay in the cell for CellText to remove.
    for (char c : row) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            cells.append(cell);
            cell.clear();
        } else if (c != '\r' && c != '\n') {
            cell += c;
        }
    }
    // Rows end in a comma before CR LF, so what remains after the last comma is normally empty and
    // must not count as a further cell. A last cell without a comma is still kept.
    if (!cell.trimmed().isEmpty())
        cells.append(cell);
    return cells;
}

QString CZarvoCheckHistoryFormat::CellText(const QByteArray& cell)
{
    QByteArray text = cell.trimmed();
    // Only the equals sign of a formula cell goes here; what is left has the form of a quoted
    // plain cell and takes the same path below.
    if (text.startsWith("=\""))
        text.remove(0, 1);
    // The size check keeps a lone quote from being taken for both the opening and the closing one.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
        text = text.mid(1, text.size() - 2);
        text.replace("\"\"", "\"");
    }
    return QString::fromLatin1(text);
}

int32_t CZarvoCheckHistoryFormat::Round(double value)
{
    if (std::isnan(value))
        return 0;
    // The fraction is measured from the floor, so it is never negative: -2.4 has floor -3 and
    // fraction 0.6 and rounds up to -2.
    const double low = std::floor(value);
    const double r = (value - low > 0.5) ? std::ceil(value) : low;
    // Clamping must come before the cast, because converting an out-of-range double to int32_t is
    // undefined. An infinity arrives here unchanged and is clamped too.
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

QString CZarvoCheckHistoryFormat::LogFolder()
{
    return ZarvoSystem::LogFolder();
}

QString CZarvoCheckHistoryFormat::HistoryFilePath()
{
    return LogFolder() + QStringLiteral("/ZarvoCheckLog.csv");
}

QString CZarvoCheckHistoryFormat::EventLogFilePath()
{
    return LogFolder() + QStringLiteral("/ZarvoCheckEventLog.log");
}
