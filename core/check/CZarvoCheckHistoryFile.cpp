/*
 * Keeps the check history CSV on disk and a copy of its rows in memory. Open reads an existing
 * file through Load, Write appends to the file and to the copy alike, and the Get methods answer
 * from the copy alone. Cells are found by position, and those positions shift with the number of
 * channels in m_nChannelMask, so the mask has to match the rows. The small parsers turn damaged
 * cells into 0 or a clamped number instead of failing.
 */
#include "check/CZarvoCheckHistoryFile.h"

#include "check/CZarvoCheckHistoryFormat.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Format = CZarvoCheckHistoryFormat;

// atol over at most the first 255 characters, clamped to 32 bits instead of overflowing.
int32_t AtolCell(const QByteArray& cell)
{
    // Text after the digits is ignored and a cell without digits gives 0: " 12x" reads as 12,
    // "abc" as 0.
    const qsizetype end = qMin<qsizetype>(cell.size(), 255);
    qsizetype i = 0;
    while (i < end && (cell[i] == ' ' || (cell[i] >= '\t' && cell[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < end && (cell[i] == '+' || cell[i] == '-'))
        negative = cell[i++] == '-';
    qint64 value = 0;
    // Capping at 2147483648 on every digit keeps the next multiplication within 64 bits, and the
    // extra 1 above the int32 maximum lets -2147483648 through.
    for (; i < end && cell[i] >= '0' && cell[i] <= '9'; ++i)
        value = qMin<qint64>(value * 10 + (cell[i] - '0'), qint64(std::numeric_limits<int32_t>::max()) + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<qint64>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// False for a cell that holds no finite number.
bool NumberCell(const QByteArray& cell, double& value)
{
    bool ok = false;
    value = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

float RealCell(const QByteArray& cell)
{
    double value = 0;
    if (!NumberCell(cell, value))
        return 0.0f;
    return static_cast<float>(std::clamp<double>(value, -std::numeric_limits<float>::max(),
                                                 std::numeric_limits<float>::max()));
}

// Unlike AtolCell it understands fractions and exponents: "2.9" gives 2 and "1e3" gives 1000.
// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined.
int32_t IntegerCell(const QByteArray& cell)
{
    double value = 0;
    if (!NumberCell(cell, value))
        return 0;
    return static_cast<int32_t>(std::clamp<double>(std::trunc(value), std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}
} // namespace

// This mask holds until Load finds a title row, which then replaces it; Write never updates it.
CZarvoCheckCSVFile::CZarvoCheckCSVFile(int32_t channelMask)
    : m_nChannelMask(channelMask)
{
}

CZarvoCheckCSVFile::~CZarvoCheckCSVFile() = default;

int32_t CZarvoCheckCSVFile::Open(const QString& path, ZarvoAccessMode mode)
{
    const int result = CZarvoFile::Open(path, mode);
    if (result != 0)
        return result;
    return Load();
}

int32_t CZarvoCheckCSVFile::Load()
{
    if (!isOpen())
        return 1;
    const qint64 length = SeekToEnd();
    m_currentLine.clear();
    // In an empty file the next two lines written are the caption and title rows, not runs.
    if (length == 0) {
        m_runs.clear();
        m_captionRow.clear();
        m_titleRow.clear();
        m_nHeadingRowsToSkip = 2;
        return 0;
    }
    // A history of millions of checks stays far below this; anything larger is not ours.
    if (length > kMaxFileSize)
        return 1;
    QByteArray content(length, Qt::Uninitialized);
    SeekToBegin();
    ReadBlock(content.data(), static_cast<quint32>(length));
    SeekToEnd();

    QList<QByteArray> lines;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a terminator is kept. The empty piece
    // between CR and LF is dropped, as are blank lines.
    for (qsizetype i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == '\r' || content[i] == '\n') {
            if (i > start)
                lines.append(content.mid(start, i - start));
            start = i + 1;
        }
    }
    m_captionRow = lines.value(0);
    m_titleRow = lines.value(1);
    if (lines.size() > 1)
        m_nChannelMask = Format::MaskFromTitleRow(m_titleRow);
    m_runs.clear();
    m_nHeadingRowsToSkip = 0;
    // The line end is put back so that loaded runs look like those Write appends.
    for (qsizetype i = 2; i < lines.size(); ++i)
        m_runs.append(lines[i] + "\r\n");
    return 0;
}

void CZarvoCheckCSVFile::Write(const char* text, qint64 length)
{
    if (length <= 0 || !text)
        return;
    if (length > std::numeric_limits<quint32>::max())
        throw CZarvoFileException(EINVAL, QStringLiteral("Write too large"));
    // The file comes first: if this throws, the copy in memory is still unchanged.
    WriteBlock(text, static_cast<quint32>(length));
    m_currentLine.append(text, length);
    qsizetype end;
    // A row may arrive in pieces; it counts only once its CR LF is there, and the rest waits in
    // m_currentLine.
    while ((end = m_currentLine.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_currentLine.left(end + 2);
        m_currentLine.remove(0, end + 2);
        if (m_nHeadingRowsToSkip > 0) {
            if (m_captionRow.isEmpty())
                m_captionRow = line.chopped(2);
            else if (m_titleRow.isEmpty())
                m_titleRow = line.chopped(2);
            --m_nHeadingRowsToSkip;
        } else {
            m_runs.append(line);
        }
    }
}

bool CZarvoCheckCSVFile::HeaderContains(const QByteArray& text, bool captionRow) const
{
    // An empty row is ruled out first, since contains would answer true for an empty text.
    const QByteArray& row = captionRow ? m_captionRow : m_titleRow;
    return !row.isEmpty() && row.contains(text);
}

int32_t CZarvoCheckCSVFile::GetRunInfo(int32_t index, QString& date, QString& beadLot) const
{
    if (index < 0 || index >= m_runs.size())
        return 6;
    const QList<QByteArray> cells = Format::SplitCells(m_runs[index]);
    date = QString::fromLatin1(cells.value(0));
    beadLot = cells.size() > 2 ? Format::CellText(cells[2]) : QString();
    return 0;
}

int32_t CZarvoCheckCSVFile::GetTrendGraphInfo(int32_t index, int32_t* expected, int32_t* replicate1,
                                              int32_t* replicate2, int32_t* replicate3) const
{
    if (index < 0 || index >= m_runs.size())
        return 6;
    const QList<QByteArray> cells = Format::SplitCells(m_runs[index]);
    const qsizetype n = Format::ChannelsInMask(m_nChannelMask).size();
    const struct
    {
        // A replicate block spans 2n + 2 cells for n channels; with n = 12 the particle cells are
        // 37, 63 and 89. A null pointer is skipped, and a cell the row lacks leaves its target
        // untouched though the result is still 0, so callers should preset the values.
        qsizetype cell;
        int32_t* out;
    } targets[] = {{9, expected}, {13 + 2 * n, replicate1}, {15 + 4 * n, replicate2}, {17 + 6 * n, replicate3}};
    for (const auto& target : targets)
        if (target.out && target.cell < cells.size())
            *target.out = AtolCell(cells[target.cell]);
    return 0;
}

int32_t CZarvoCheckCSVFile::GetRunStatistics(int32_t index, CheckRunStatistics& statistics,
                                             CheckRunInfo& info) const
{
    if (index < 0 || index >= m_runs.size())
        return 6;
    const QList<QByteArray> cells = Format::SplitCells(m_runs[index]);
    const QList<int> channels = Format::ChannelsInMask(m_nChannelMask);
    const qsizetype n = channels.size();
    qsizetype multipliers = 0;
    qsizetype voltages = 0;
    for (int c : channels) {
        multipliers += Format::Channel(c).hasGainMultiplier ? 1 : 0;
        voltages += Format::Channel(c).hasVoltages ? 1 : 0;
    }
    // With 12 channels the gains start at cell 114. Multipliers and voltages exist only for some
    // channels, so they are counted from the mask rather than taken as n.
    const qsizetype gainCell = 18 + 8 * n;
    const qsizetype voltageCell = gainCell + n + multipliers + 3 * n;
    const qsizetype thresholdCell = voltageCell + 2 * voltages;
    // The user login name follows the thresholds; a row without it is cut short.
    if (cells.size() < thresholdCell + n + 1)
        return 1;

    CheckRunStatistics stats;
    // Channels outside the mask keep these zeros.
    std::memset(&stats, 0, sizeof stats);
    CheckRunInfo runInfo;
    runInfo.date = Format::CellText(cells[0]);
    runInfo.time = Format::CellText(cells[1]);
    runInfo.beadLot = Format::CellText(cells[2]);
    runInfo.beadExpirationDate = Format::CellText(cells[3]);
    runInfo.serialNumber = Format::CellText(cells[4]);
    runInfo.softwareName = Format::CellText(cells[5]);
    runInfo.version = Format::CellText(cells[6]);
    runInfo.totalEvents = IntegerCell(cells[7]);
    runInfo.sampleNumber = IntegerCell(cells[8]);
    stats.expectedParticles = IntegerCell(cells[9]);

    struct Block
    {
        qsizetype first;
        float* particles;
        float* mfi;
    };
    const Block blocks[] = {{10, &stats.averageParticles, stats.averageMfi},
                            {11 + n, &stats.cvParticles, stats.cvMfi},
                            {13 + 2 * n, &stats.replicate1Particles, stats.replicate1Mfi},
                            {15 + 4 * n, &stats.replicate2Particles, stats.replicate2Mfi},
                            {17 + 6 * n, &stats.replicate3Particles, stats.replicate3Mfi}};
    for (const Block& block : blocks) {
        *block.particles = RealCell(cells[block.first]);
        // Cells follow the order of ChannelsInMask, while the arrays are indexed by the channel's
        // slot.
        for (qsizetype i = 0; i < n; ++i)
            block.mfi[Format::Channel(channels[i]).slot] = RealCell(cells[block.first + 1 + i]);
    }
    qsizetype voltage = voltageCell;
    for (qsizetype i = 0; i < n; ++i) {
        const ZarvoCheckChannel& channel = Format::Channel(channels[i]);
        const float gain = RealCell(cells[gainCell + i]);
        // Slot 11's gain lies in the first voltage slot, which no channel with voltages uses.
        if (channel.slot < 11)
            stats.gain[channel.slot] = gain;
        else
            stats.gainRedV = gain;
        // The voltage cursor moves only for channels that have voltages. Just the first half of
        // the voltage cells is read; thresholdCell steps over the second.
        if (channel.hasVoltages)
            stats.highVoltage[channel.slot] = IntegerCell(cells[voltage++]);
        stats.threshold[channel.slot] = IntegerCell(cells[thresholdCell + i]);
    }
    runInfo.userLoginName = Format::CellText(cells[thresholdCell + n]);
    // Assigned only now, so a failed call leaves the caller's structures as they were.
    statistics = stats;
    info = runInfo;
    return 0;
}

int32_t CZarvoCheckCSVFile::Copy(const QString& destination)
{
    if (QFileInfo::exists(destination))
        return 1;
    const qint64 length = SeekToEnd();
    if (length == 0)
        return 4;
    // The copy is made by file name, so rows still buffered here would be absent from it without
    // the flush.
    flush();
    return CZarvoFile::CopyFile(fileName(), destination, true) ? 0 : 1;
}
