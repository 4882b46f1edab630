/*
 * Keeps a comma-separated history log on disk and a matching copy of its lines in memory, split
 * into header lines and run rows. OpenAndLoad fills those lists from the file; Write and AppendRun
 * send text to the file first and then pass it to CountLines, so the lists follow what was
 * written. A ZarvoCheckLayout supplies the column positions shared by the headers, the row writer
 * and the row readers, so these must change together. The getters work on the listed rows, not on
 * the file, while Copy reads the file itself.
 */
#include "legacy/engines/check/CZarvoCheckCSVFile.h"

#include "files/CZarvoFileException.h"
#include "legacy/files/ZarvoLegacyText.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::Format;

// PM3 stands last here and in the two tables below, so a layout with fewer measures simply takes a
// shorter run from the front.
const char* const kIntensities[4] = {"FSC Intensity", "PM1 MFI", "PM2 MFI", "PM3 MFI"};
const char* const kVoltages[3] = {"PM1 Voltage", "PM2 Voltage", "PM3 Voltage"};
const char* const kThresholds[4] = {"FSC Threshold", "PM1 Threshold", "PM2 Threshold", "PM3 Threshold"};

// " name1, name2, ..." of the layout's intensities, each followed by ",".
std::string IntensityNames(const ZarvoCheckLayout& layout)
{
    std::string names;
    for (int i = 0; i < layout.Intensities(); ++i)
        names += std::string(" ") + kIntensities[i] + ",";
    return names;
}

// The numeric prefix of text from its first non-blank character; point: one decimal point allowed.
std::string NumberPrefix(const std::string& text, bool point)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.push_back(text[i++]);
    bool seenPoint = false, digits = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c >= '0' && c <= '9')
        {
            number.push_back(c);
            digits = true;
        }
        else if (point && c == '.' && !seenPoint)
        {
            number.push_back(c);
            seenPoint = true;
        }
        else
            break;
    }
    // A float may carry an exponent: "e" or "E", an optional sign and at least one digit.
    if (point && digits && i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        // Looks ahead with a separate index: in "5e+" no digit follows, so nothing is appended and
        // the result stays "5".
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9')
        {
            number.append(text, i, j - i);
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                number.push_back(text[j++]);
        }
    }
    // A sign or a point alone is no number; the empty result lets the callers return 0.
    return digits ? number : std::string();
}
} // namespace

// Four measures: the concentration followed by the FSC, PM1 and PM2 signals. A row then has 42
// columns.
const ZarvoCheckLayout& ZarvoCheckLayout::Plain()
{
    static const ZarvoCheckLayout layout{4};
    return layout;
}

// Five measures, PM3 being the added one, which also brings a third voltage and a fourth
// threshold.
const ZarvoCheckLayout& ZarvoCheckLayout::ThirdPmt()
{
    static const ZarvoCheckLayout layout{5};
    return layout;
}

// Places each label over the first column of its block by writing the commas that lead up to it.
// With labels at columns 9 and 13, eight commas precede the first and four more separate it from
// the second. The list must stay in ascending column order, since the counter never goes back.
std::string ZarvoCheckLayout::GroupHeader() const
{
    const std::pair<int, const char*> labels[] = {{kTargetColumn, "Target Results"},
                                                  {AverageColumn(), "Average Results"},
                                                  {CvColumn(), "CV Results"},
                                                  {ReplicateColumn(0), "Replicate #1"},
                                                  {ReplicateColumn(1), "Replicate #2"},
                                                  {ReplicateColumn(2), "Replicate #3"}};
    std::string line;
    int column = 1;
    for (const auto& [at, label] : labels)
    {
        for (; column < at; ++column)
            line += ",";
        line += label;
    }
    return line;
}

// HoldsLayout compares this text exactly, so changing even a space makes AppendRun refuse logs
// that were started with the former wording. The order of names must match the order of values in
// FormatRow.
std::string ZarvoCheckLayout::ColumnHeader() const
{
    std::string line = "Date, Bead Lot, Bead Expiration Date, Instrument Serial Number, Software Name, Version Number, "
                       "Total Events (All Replicates),";
    line += " Sample No.,";
    line += "Expected Particles/mL," + IntensityNames(*this);
    line += " Particles/mL," + IntensityNames(*this);
    line += " Particles/mL," + IntensityNames(*this);
    for (int r = 0; r < 3; ++r)
        line += " Sample No., Particles/mL," + IntensityNames(*this);
    line += " Time,";
    for (int v = 0; v < Voltages(); ++v)
        line += std::string(" ") + kVoltages[v] + ",";
    line += " FSC Gain";
    for (int t = 0; t < Intensities(); ++t)
        line += std::string(", ") + kThresholds[t];
    return line;
}

CZarvoCheckCSVFile::~CZarvoCheckCSVFile() = default;

int CZarvoCheckCSVFile::OpenAndLoad(const std::string& path, int mode)
{
    // A failed open returns its own code unchanged, and nothing is loaded.
    if (const int r = Open(QString::fromLocal8Bit(path.c_str()), mode))
        return r;
    return LoadRuns();
}

// Rebuilds the lists from the whole file. Carriage returns and line feeds both end a line and
// empty lines are dropped, so "\r\n" yields no extra entry. The lists are cleared only after the
// read has succeeded; a failed read leaves them as they were.
int CZarvoCheckCSVFile::LoadRuns()
{
    if (!isOpen())
        return 1;
    try
    {
        const qint64 length = SeekToEnd();
        // Returning here leaves the header countdown untouched, so header lines written later into
        // the empty file can still be listed as headers.
        if (length == 0)
            return 0;
        std::string text(static_cast<size_t>(length), '\0');
        SeekToBegin();
        ReadBlock(text.data(), quint32(length));
        // Back to the end, so that a following Write appends instead of overwriting.
        SeekToEnd();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
        {
            if (i == text.size() || text[i] == '\r' || text[i] == '\n')
            {
                if (i > start)
                    lines.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        m_Runs.clear();
        m_Headers.clear();
        // The first two lines are the group and column headers; whatever follows is a run.
        for (size_t i = 0; i < lines.size(); ++i)
            (i < 2 ? m_Headers : m_Runs).push_back(lines[i]);
        m_nHeaderCountdown = 0;
        m_CurrentLine.clear();
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}

// Collects written text until a "\r\n" completes a line, so a line may arrive in several pieces.
// An unfinished remainder waits in m_CurrentLine and is not yet visible as a run.
void CZarvoCheckCSVFile::CountLines(const std::string& text)
{
    m_CurrentLine += text;
    size_t end;
    while ((end = m_CurrentLine.find("\r\n")) != std::string::npos)
    {
        std::string line = m_CurrentLine.substr(0, end);
        m_CurrentLine.erase(0, end + 2);
        if (m_nHeaderCountdown > 0)
        {
            --m_nHeaderCountdown;
            m_Headers.push_back(line);
        }
        else
            m_Runs.push_back(line);
    }
}

void CZarvoCheckCSVFile::Write(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    // Written before it is counted: if the block write throws, the lists do not gain a line and
    // the exception goes on to the caller.
    WriteBlock(bytes, quint32(length));
    CountLines(std::string(bytes, size_t(length)));
}

bool CZarvoCheckCSVFile::HoldsLayout(const ZarvoCheckLayout& layout) const
{
    // With nothing listed, only a file of zero length qualifies. One that has content but was not
    // loaded, or holds nothing but line ends, is refused.
    if (m_Headers.empty() && m_Runs.empty() && m_CurrentLine.empty())
        return size() == 0;
    return m_Headers.size() == 2 && m_Headers[0] == layout.GroupHeader() && m_Headers[1] == layout.ColumnHeader();
}

// Builds one line in the column order of ColumnHeader. The readers find values by position, so a
// cell added or left out here shifts everything behind it.
std::string CZarvoCheckCSVFile::FormatRow(const ZarvoCheckLayout& layout, const ZarvoCheckRun& run)
{
    using ZarvoLegacyText::CleanCell;
    using ZarvoLegacyText::TextCell;
    const int m = layout.measures;
    std::string row = CleanCell(run.date) + ", " + TextCell(run.lot) + ", " + TextCell(run.expiration) + ", " +
                      CleanCell(run.serial) + ", " + CleanCell(run.software) + ", " + CleanCell(run.version) + ", " +
                      Format("%d,", run.totalEvents);
    row += Format(" %d,", run.sampleNumber);
    row += Format(" %ld,", long(run.expected));
    // Only the concentration has an expected value; the remaining target columns are filled with
    // 0.0 to keep the later blocks in place.
    for (int i = 1; i < m; ++i)
        row += " 0.0,";
    for (int i = 0; i < m; ++i)
        row += Format(" %d,", run.average[i]);
    for (int i = 0; i < m; ++i)
        row += Format(" %.2f,", run.cv[i]);
    for (int r = 0; r < 3; ++r)
    {
        // Sample numbers run from 1 to 3 in the file, while the replicate index starts at 0. This
        // cell is why ReadColumns adds 1 to the replicate column.
        row += Format(" %d,", r + 1);
        for (int i = 0; i < m; ++i)
            row += Format(" %d,", run.replicate[r][i]);
    }
    row += CleanCell(run.time);
    for (int v = 0; v < layout.Voltages(); ++v)
        row += Format(", %d", run.voltage[v]);
    row += Format(", %d", run.gain);
    for (int t = 0; t < layout.Intensities(); ++t)
        row += Format(", %d", run.threshold[t]);
    // The line end is part of the row: CountLines lists the run only when it finds it.
    row += " \r\n";
    return row;
}

int CZarvoCheckCSVFile::AppendRun(const ZarvoCheckLayout& layout, const ZarvoCheckRun& run)
{
    // Checked before anything is written, so rows of the four-measure and five-measure layouts
    // never mix in one log.
    if (!isOpen() || !HoldsLayout(layout))
        return 1;
    qint64 before = 0;
    try
    {
        before = SeekToEnd();
        std::string text;
        // The first run brings both header lines with it, in the same block as the row.
        if (before == 0)
            text = layout.GroupHeader() + "\r\n" + layout.ColumnHeader() + "\r\n";
        text += FormatRow(layout, run);
        // The whole row in one write, and listed only once it is in the file.
        WriteBlock(text.data(), quint32(text.size()));
        CountLines(text);
    }
    catch (const CZarvoFileException&)
    {
        // What reached the file of a failed write is cut off again.
        SetLength(before);
        try
        {
            SeekToEnd();
        }
        catch (const CZarvoFileException&)
        {
        }
        return 1;
    }
    return 0;
}

// Keeps empty columns, so positions stay true: "a,,b" gives "a", "" and "b". Text beyond
// kMaxColumnText characters in a column is cut.
std::vector<std::string> CZarvoCheckCSVFile::SplitColumns(const std::string& row)
{
    std::vector<std::string> columns;
    size_t start = 0;
    // The added comma closes the last column, which would otherwise not be pushed.
    const std::string text = row + ",";
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != ',')
            continue;
        columns.push_back(text.substr(start, std::min<size_t>(i - start, kMaxColumnText)));
        start = i + 1;
    }
    return columns;
}

float CZarvoCheckCSVFile::ColumnFloat(const std::string& column)
{
    const std::string number = NumberPrefix(column, true);
    return number.empty() ? 0.0f : std::strtof(number.c_str(), nullptr);
}

// Stops at a decimal point, so "12.7" gives 12 without rounding. Text without a leading number
// gives 0.
int32_t CZarvoCheckCSVFile::ColumnInt(const std::string& column)
{
    const std::string number = NumberPrefix(column, false);
    if (number.empty())
        return 0;
    // Out of range: the nearest 32-bit value.
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Counts from 0 and, unlike SplitColumns, skips empty fields: in "a,,b" field 1 is "b". A field
// holding only spaces does count and comes back empty, as does an n past the end.
std::string CZarvoCheckCSVFile::Field(const std::string& row, int n)
{
    size_t start = 0;
    int index = 0;
    for (size_t i = 0; i <= row.size(); ++i)
    {
        if (i < row.size() && row[i] != ',')
            continue;
        if (i > start)
        {
            if (index == n)
            {
                std::string field = row.substr(start, i - start);
                const size_t first = field.find_first_not_of(' ');
                return first == std::string::npos ? std::string() : field.substr(first);
            }
            ++index;
        }
        start = i + 1;
    }
    return {};
}

// Undoes the ="..." form that makes a spreadsheet treat a cell as text: ="0012" becomes 0012,
// leading zeros kept. Other quotes and leading spaces go too; an equals sign without a quote
// behind it stays.
std::string CZarvoCheckCSVFile::CellText(const std::string& cell)
{
    std::string text;
    text.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i)
        if (!(cell[i] == '=' && i + 1 < cell.size() && cell[i + 1] == '"'))
            text.push_back(cell[i]);
        else
            ++i;
    std::string plain;
    for (const char c : text)
        if (c != '"')
            plain.push_back(c);
    const size_t first = plain.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : plain.substr(first);
}

// Returns 6 for an index outside the list and then leaves both strings unchanged.
int CZarvoCheckCSVFile::GetRunInfo(int index, std::string& date, std::string& lot) const
{
    if (index < 0 || index >= GetNumRuns())
        return 6;
    const std::string& row = m_Runs[size_t(index)];
    date = Field(row, 0);
    lot = CellText(Field(row, 1));
    return 0;
}

// Fills values with three replicates, then the averages, then the CVs, so the caller must provide
// five times the measure count: 20 or 25 floats. The settings follow as gain, voltages and
// thresholds, 6 or 8 integers. Nothing here checks the array sizes.
void CZarvoCheckCSVFile::ReadColumns(const ZarvoCheckLayout& layout, const std::string& row, float* values,
                                     int32_t* settings, int32_t& expected)
{
    const std::vector<std::string> columns = SplitColumns(row);
    // Takes 1-based columns. A short row yields the empty string for what it lacks, which reads as
    // 0; the string is static so that the returned reference stays valid.
    auto at = [&](int column) -> const std::string&
    {
        static const std::string none;
        return column >= 1 && size_t(column) <= columns.size() ? columns[size_t(column - 1)] : none;
    };
    const int m = layout.measures;
    float* out = values;
    // The extra 1 steps over the sample number at the head of each replicate block.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < m; ++i)
            *out++ = ColumnFloat(at(layout.ReplicateColumn(r) + 1 + i));
    for (int i = 0; i < m; ++i)
        *out++ = ColumnFloat(at(layout.AverageColumn() + i));
    for (int i = 0; i < m; ++i)
        *out++ = ColumnFloat(at(layout.CvColumn() + i));
    int32_t* s = settings;
    *s++ = ColumnInt(at(layout.GainColumn()));
    for (int v = 0; v < layout.Voltages(); ++v)
        *s++ = ColumnInt(at(layout.VoltageColumn(v)));
    for (int t = 0; t < layout.Intensities(); ++t)
        *s++ = ColumnInt(at(layout.ThresholdColumn(t)));
    expected = ColumnInt(at(ZarvoCheckLayout::kTargetColumn));
}

// Uses the third column by position, so an empty lot before it does not shift the result.
void CZarvoCheckCSVFile::ReadExpiration(const std::string& row, std::string& expiration)
{
    const std::vector<std::string> columns = SplitColumns(row);
    expiration = columns.size() >= 3 ? CellText(columns[2]) : std::string();
}

// The record's leading floats must stand in the order ReadColumns writes them, without other
// fields in between, because they are copied as one block. Reordering that structure changes what
// each figure means without any compile error.
void CZarvoCheckCSVFile::ReadPlainRow(const std::string& row, ZarvoCheckRunStatistics& record, std::string& expiration)
{
    float values[20];
    int32_t settings[6];
    int32_t expected = 0;
    ReadColumns(ZarvoCheckLayout::Plain(), row, values, settings, expected);
    record = {};
    std::memcpy(&record, values, sizeof values); // the floats lead the record
    record.fscGain = settings[0];
    record.pm1Voltage = settings[1];
    record.pm2Voltage = settings[2];
    record.fscThreshold = settings[3];
    record.pm1Threshold = settings[4];
    record.pm2Threshold = settings[5];
    record.expectedParticles = expected;
    ReadExpiration(row, expiration);
}

void CZarvoCheckCSVFile::ReadQuarnelRow(const std::string& row, ZarvoCheckQuarnelRunStatistics& record,
                                        std::string& expiration)
{
    // Five more floats than the plain row: PM3 in three replicates, the average and the CV. The
    // settings grow by the PM3 voltage and threshold.
    float values[25];
    int32_t settings[8];
    int32_t expected = 0;
    ReadColumns(ZarvoCheckLayout::ThirdPmt(), row, values, settings, expected);
    // Zeroed first: no field keeps what the caller's record held.
    record = {};
    std::memcpy(&record, values, sizeof values); // the floats lead the record
    record.fscGain = settings[0];
    record.pm1Voltage = settings[1];
    record.pm2Voltage = settings[2];
    record.pm3Voltage = settings[3];
    record.fscThreshold = settings[4];
    record.pm1Threshold = settings[5];
    record.pm2Threshold = settings[6];
    record.pm3Threshold = settings[7];
    record.expectedParticles = expected;
    ReadExpiration(row, expiration);
}

int CZarvoCheckCSVFile::GetRunStatistics(int index, ZarvoCheckRunStatistics& record, std::string& expiration) const
{
    // Cleared before the index check, so a refused index returns 6 with an empty date while the
    // record keeps its contents.
    expiration.clear();
    if (index < 0 || index >= GetNumRuns())
        return 6;
    ReadPlainRow(m_Runs[size_t(index)], record, expiration);
    return 0;
}

int CZarvoCheckCSVFile::GetQuarnelRunStatistics(int index, ZarvoCheckQuarnelRunStatistics& record,
                                                std::string& expiration) const
{
    expiration.clear();
    if (index < 0 || index >= GetNumRuns())
        return 6;
    ReadQuarnelRow(m_Runs[size_t(index)], record, expiration);
    return 0;
}

// Takes the version from the newest run, where it is the sixth field, and gives 0 for a log
// without runs. Later points are dropped so that the text reads as one number: "1.2.3" becomes
// 1.23.
float CZarvoCheckCSVFile::GetLogVersion() const
{
    if (m_Runs.empty())
        return 0.0f;
    const std::string version = Field(m_Runs.back(), 5);
    std::string digits;
    bool point = false;
    for (const char c : version)
    {
        if (c == '.')
        {
            if (point)
                continue;
            point = true;
        }
        digits.push_back(c);
    }
    return ColumnFloat(digits);
}

// Writes the log's content to a new file and never replaces an existing one. An empty path, a
// closed log or an empty log gives 1.
int CZarvoCheckCSVFile::Copy(const std::string& path)
{
    const QString target = QString::fromLocal8Bit(path.c_str());
    if (target.isEmpty() || QFileInfo::exists(target) || !isOpen())
        return 1;
    try
    {
        const qint64 length = SeekToEnd();
        if (length == 0)
            return 1;
        std::string text(static_cast<size_t>(length), '\0');
        SeekToBegin();
        ReadBlock(text.data(), quint32(length));
        // Restores the append position that later writes rely on.
        SeekToEnd();
        // Ends the text at the first zero byte, if there is one; only what precedes it is copied.
        text.resize(std::strlen(text.c_str()));
        // NewOnly: a file that appears meanwhile is not overwritten either.
        QFile copy(target);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return 1;
        // Flushing is part of the test because buffered data may fail only then. An incomplete
        // copy is closed and removed, so a result of 1 from here does not leave a partial log that
        // looks whole.
        if (copy.write(text.data(), qint64(text.size())) != qint64(text.size()) || !copy.flush())
        {
            copy.close();
            copy.remove();
            return 1;
        }
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}
} // namespace ZarvoLegacy
