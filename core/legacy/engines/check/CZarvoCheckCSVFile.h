// The instrument check's history log: one CSV row per completed check, under two header lines. The plain
// layout (FSC, PM1, PM2) and the third-PMT layout (adds PM3) are one column table read and written by one
// writer and one reader; the file object keeps the rows in memory and answers the host's questions on them.
#pragma once

#include "legacy/engines/check/ZarvoCheckRunStatistics.h"
#include "legacy/files/CZarvoCSVFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
// Where the columns of one layout stand (1-based, as the host's tables count them).
struct ZarvoCheckLayout
{
    int measures; // concentration and the intensities: 4 plain, 5 third-PMT

    static const ZarvoCheckLayout& Plain();
    static const ZarvoCheckLayout& ThirdPmt();

    int Intensities() const { return measures - 1; }
    int Voltages() const { return measures - 2; }
    int Columns() const { return TimeColumn() + Voltages() + 1 + Intensities(); }
    static constexpr int kSampleColumn = 8, kTargetColumn = 9;
    int AverageColumn() const { return kTargetColumn + measures; }
    int CvColumn() const { return kTargetColumn + 2 * measures; }
    // The replicate's fixed sample number; its values follow.
    int ReplicateColumn(int replicate) const { return kTargetColumn + 3 * measures + replicate * (measures + 1); }
    int TimeColumn() const { return ReplicateColumn(3); }
    int VoltageColumn(int channel) const { return TimeColumn() + 1 + channel; }
    int GainColumn() const { return TimeColumn() + 1 + Voltages(); }
    int ThresholdColumn(int channel) const { return GainColumn() + 1 + channel; }

    // The two header lines, each without its CR LF.
    std::string GroupHeader() const;
    std::string ColumnHeader() const;
};

// One run's values as the writer takes them: texts from outside are made safe when written.
struct ZarvoCheckRun
{
    std::string date, lot, expiration, serial, software, version, time;
    int totalEvents = 0;
    int sampleNumber = 0;
    int32_t expected = 0;
    int average[5] = {};
    double cv[5] = {};
    int replicate[3][5] = {};
    int voltage[3] = {};
    int gain = 0;
    int threshold[4] = {};
};

class ZARVO_EXPORT CZarvoCheckCSVFile : public CZarvoCSVFile
{
public:
    static constexpr int kMaxColumnText = 254;

    CZarvoCheckCSVFile() = default;
    ~CZarvoCheckCSVFile() override;

    // Open (1 creates or empties, 2 opens an existing file, else 6), then LoadRuns; the first non-zero result.
    int OpenAndLoad(const std::string& path, int mode);
    // The rows after the two header lines, empty lines skipped; 1 without an open file.
    int LoadRuns();
    // Writes the bytes and lists each completed line that is not a header line. Throws on a file error.
    void Write(const char* bytes, int length);

    int GetNumRuns() const { return static_cast<int>(m_Runs.size()); }
    // 6 for an index out of range.
    int GetRunInfo(int index, std::string& date, std::string& lot) const;
    int GetRunStatistics(int index, ZarvoCheckRunStatistics& record, std::string& expiration) const;
    int GetQuarnelRunStatistics(int index, ZarvoCheckQuarnelRunStatistics& record, std::string& expiration) const;
    // The newest row's version with every "." after the first dropped; 0 without runs.
    float GetLogVersion() const;
    // A copy of the whole log at path; 1 when path exists, the log is empty or a file operation fails.
    int Copy(const std::string& path);

    // Whether a row of this layout may be appended: the file is empty or its header lines are the layout's.
    bool HoldsLayout(const ZarvoCheckLayout& layout) const;
    // Appends the header lines (when the file is empty) and the row in one write. On a file error the file
    // is cut back to its length before and the run list is unchanged; 1 then, else 0.
    int AppendRun(const ZarvoCheckLayout& layout, const ZarvoCheckRun& run);

    // The row as the writer puts it into the file, its trailing blank and CR LF included.
    static std::string FormatRow(const ZarvoCheckLayout& layout, const ZarvoCheckRun& run);
    // The row's columns by the column rule: cut at every comma, empty columns counted, each at most
    // kMaxColumnText characters.
    static std::vector<std::string> SplitColumns(const std::string& row);
    // The leading number of a column: blanks skipped, an optional sign, digits (and for a float one point
    // and an exponent); no digits give 0.
    static float ColumnFloat(const std::string& column);
    static int32_t ColumnInt(const std::string& column);
    // The n-th non-empty stretch between commas (0-based), leading blanks dropped; empty when missing.
    static std::string Field(const std::string& row, int n);
    // A text cell's text: every '="' pair, then every '"' removed.
    static std::string CellText(const std::string& cell);

    const std::vector<std::string>& Runs() const { return m_Runs; }
    // One row of a layout into its record, zeroed first (a column the row lacks reads 0), and the bead
    // expiration date of column 3 without its text-cell wrapping.
    static void ReadPlainRow(const std::string& row, ZarvoCheckRunStatistics& record, std::string& expiration);
    static void ReadQuarnelRow(const std::string& row, ZarvoCheckQuarnelRunStatistics& record,
                               std::string& expiration);

private:
    static void ReadExpiration(const std::string& row, std::string& expiration);
    // Fills the values of one layout's record from a row: replicates, averages, CVs, settings, target.
    static void ReadColumns(const ZarvoCheckLayout& layout, const std::string& row, float* values, int32_t* settings,
                            int32_t& expected);
    void CountLines(const std::string& text);

    std::vector<std::string> m_Runs;
    int m_nHeaderCountdown = 2;
    std::string m_CurrentLine;
    std::vector<std::string> m_Headers;
};
} // namespace ZarvoLegacy
