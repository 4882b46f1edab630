// The instrument check's history log: both layouts' header lines and columns, the rows kept in memory and
// read back by both readers, the text cells, the version rule, the copy, and a failed or misplaced write
// leaving the log as it was.
#include "legacy/engines/check/CZarvoCheckCSVFile.h"

#include "files/CZarvoFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoCheckCSVFile;
using ZarvoLegacy::ZarvoCheckLayout;
using ZarvoLegacy::ZarvoCheckRun;

namespace
{
// A file that cannot be opened yields the marker text instead of an empty array, so a comparison
// tells an absent log from one that exists with no bytes in it.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The bytes are on disk once this returns, because the QFile closes as it leaves scope; a log can
// then open the same path. A failed ASSERT here ends only this helper, and the calling test goes
// on.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A run whose every value is distinct, so a column read from the wrong place shows.
ZarvoCheckRun SampleRun()
{
    ZarvoCheckRun run;
    run.date = "05-MAR-2005";
    // The comma is deliberate: it must become a semicolon in the written cell, or it would split
    // the lot in two and shift the columns after it.
    run.lot = "A,B";
    run.expiration = "12/2026";
    run.serial = "SN-7";
    run.software = "Check";
    run.version = "2.5.1.3";
    run.time = "09:30:00";
    run.totalEvents = 3456;
    run.sampleNumber = 4;
    run.expected = 1000000;
    // Five values are filled per group, but a plain row takes four of them. The fifth, such as
    // average 104 or replicate 1004, appears in a ThirdPmt row alone, as do voltage 750 and
    // threshold 54.
    for (int i = 0; i < 5; ++i)
    {
        run.average[i] = 100 + i;
        run.cv[i] = 1.25 + i;
        for (int r = 0; r < 3; ++r)
            run.replicate[r][i] = 1000 * (r + 1) + i;
    }
    run.voltage[0] = 650;
    run.voltage[1] = 700;
    run.voltage[2] = 750;
    run.gain = 4;
    run.threshold[0] = 51;
    run.threshold[1] = 52;
    run.threshold[2] = 53;
    run.threshold[3] = 54;
    return run;
}

// The literals pin the exact bytes of both header lines, uneven spacing included. In the group
// line the commas do the placing: eight of them put "Target Results" over column 9, then four per
// group (plain) or five (ThirdPmt) lead to the averages at column 13 or 14.
TEST(LegacyCheckLogTest, BothLayoutsWriteTheirHeaderLinesAndColumnCount)
{
    EXPECT_EQ(ZarvoCheckLayout::Plain().GroupHeader(),
              ",,,,,,,,Target Results,,,,Average Results,,,,CV Results,,,,Replicate #1,,,,,Replicate #2,,,,,Replicate #3");
    EXPECT_EQ(ZarvoCheckLayout::ThirdPmt().GroupHeader(),
              ",,,,,,,,Target Results,,,,,Average Results,,,,,CV Results,,,,,Replicate #1,,,,,,Replicate #2,,,,,,"
              "Replicate #3");
    EXPECT_EQ(ZarvoCheckLayout::Plain().ColumnHeader(),
              "Date, Bead Lot, Bead Expiration Date, Instrument Serial Number, Software Name, Version Number, Total "
              "Events (All Replicates), Sample No.,Expected Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, "
              "Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, Sample "
              "No., Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, Sample No., Particles/mL, FSC Intensity, PM1 MFI, "
              "PM2 MFI, Sample No., Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, Time, PM1 Voltage, PM2 Voltage, "
              "FSC Gain, FSC Threshold, PM1 Threshold, PM2 Threshold");
    EXPECT_EQ(ZarvoCheckLayout::ThirdPmt().ColumnHeader(),
              "Date, Bead Lot, Bead Expiration Date, Instrument Serial Number, Software Name, Version Number, Total "
              "Events (All Replicates), Sample No.,Expected Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, PM3 MFI, "
              "Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, PM3 MFI, Particles/mL, FSC Intensity, PM1 MFI, PM2 "
              "MFI, PM3 MFI, Sample No., Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, PM3 MFI, Sample No., "
              "Particles/mL, FSC Intensity, PM1 MFI, PM2 MFI, PM3 MFI, Sample No., Particles/mL, FSC Intensity, PM1 "
              "MFI, PM2 MFI, PM3 MFI, Time, PM1 Voltage, PM2 Voltage, PM3 Voltage, FSC Gain, FSC Threshold, PM1 "
              "Threshold, PM2 Threshold, PM3 Threshold");
    struct Case
    {
        const ZarvoCheckLayout& layout;
        // Plain is 8 leading columns, 4 each for target, average and CV, three replicates of 5 and
        // 7 closing ones: 8 + 12 + 15 + 7 = 42. The third PMT adds one to each of those six
        // groups, one voltage and one threshold: 50.
        int columns;
    };
    for (const Case& c : {Case{ZarvoCheckLayout::Plain(), 42}, Case{ZarvoCheckLayout::ThirdPmt(), 50}})
    {
        // The header line names every column; a row has as many.
        EXPECT_EQ(CZarvoCheckCSVFile::SplitColumns(c.layout.ColumnHeader()).size(), size_t(c.columns));
        std::string row = CZarvoCheckCSVFile::FormatRow(c.layout, SampleRun());
        ASSERT_EQ(row.substr(row.size() - 3), " \r\n");
        // SplitColumns is given a line without its end, so CR LF comes off first. The space before
        // them stays and belongs to the last column, which adds no column of its own.
        row.resize(row.size() - 2);
        EXPECT_EQ(CZarvoCheckCSVFile::SplitColumns(row).size(), size_t(c.columns)) << row;
    }
}

TEST(LegacyCheckLogTest, APlainRowReadsBackFromItsColumns)
{
    std::string row = CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::Plain(), SampleRun());
    // The literal fixes the row byte for byte: the lot's comma turned into a semicolon, both text
    // cells wrapped as ="...", replicates numbered 1 to 3 whatever the run's sample number 4 is,
    // and no space before the time.
    EXPECT_EQ(row, "05-MAR-2005, =\"A;B\", =\"12/2026\", SN-7, Check, 2.5.1.3, 3456, 4, 1000000, 0.0, 0.0, 0.0, "
                   "100, 101, 102, 103, 1.25, 2.25, 3.25, 4.25, 1, 1000, 1001, 1002, 1003, 2, 2000, 2001, 2002, "
                   "2003, 3, 3000, 3001, 3002, 3003,09:30:00, 650, 700, 4, 51, 52, 53 \r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    CZarvoCheckCSVFile log;
    ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 2), 1); // missing: the engine then creates it
    // Mode 1 creates the missing file, where mode 2 just above answered 1 for it. The new log
    // counts no runs.
    ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 1), 0);
    EXPECT_EQ(log.GetNumRuns(), 0);
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
    // The first append to an empty log writes both header lines ahead of the row. Reading the file
    // while the log is still open also shows that AppendRun leaves nothing waiting in a buffer.
    EXPECT_EQ(Contents(path), QByteArray::fromStdString(ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" +
                                                        ZarvoCheckLayout::Plain().ColumnHeader() + "\r\n" + row));
    ASSERT_EQ(log.GetNumRuns(), 1);

    // The same checks run twice, once on the rows the appending object holds in memory and once on
    // a second object that read the file, so the two ways to a row cannot drift apart. An ASSERT
    // in here leaves the lambda only.
    auto check = [](const CZarvoCheckCSVFile& file, const char* when)
    {
        ZarvoCheckRunStatistics s{};
        // A non-empty start value shows that the reader really replaces the string.
        std::string expiration = "stale";
        ASSERT_EQ(file.GetRunStatistics(0, s, expiration), 0) << when;
        EXPECT_EQ(expiration, "12/2026") << when;
        // The record's order differs from the row's: the three replicates come first, then
        // averages and CVs, while the row has averages and CVs ahead of the replicates.
        const float expect[20] = {1000, 1001, 1002, 1003, 2000, 2001, 2002, 2003, 3000, 3001,
                                  3002, 3003, 100,  101,  102,  103,  1.25, 2.25, 3.25, 4.25};
        // This view needs the record to begin with twenty floats without a gap. A field put before
        // or among them would shift the comparison, and the failure message then names the first
        // field that is off.
        const float* fields = reinterpret_cast<const float*>(&s); // the floats lead the record
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(fields[i], expect[i]) << when << " field " << i + 1;
        EXPECT_EQ(s.fscGain, 4) << when;
        EXPECT_EQ(s.pm1Voltage, 650) << when;
        EXPECT_EQ(s.pm2Voltage, 700) << when;
        EXPECT_EQ(s.fscThreshold, 51) << when;
        EXPECT_EQ(s.pm1Threshold, 52) << when;
        EXPECT_EQ(s.pm2Threshold, 53) << when;
        EXPECT_EQ(s.expectedParticles, 1000000) << when;
        std::string date, lot;
        ASSERT_EQ(file.GetRunInfo(0, date, lot), 0);
        EXPECT_EQ(date, "05-MAR-2005") << when;
        EXPECT_EQ(lot, "A;B") << when;
        EXPECT_FLOAT_EQ(file.GetLogVersion(), 2.513f) << when;
    };
    check(log, "without reopening");
    CZarvoCheckCSVFile reopened;
    ASSERT_EQ(reopened.OpenAndLoad(path.toStdString(), 2), 0);
    check(reopened, "after reopening");

    // Out of range: 6, the out-parameters kept (the expiration emptied first).
    ZarvoCheckRunStatistics s{};
    // The sentinels show what a failed read leaves alone. Index 1 is one past the single row and
    // -1 lies below the range; both give 6. The 77 and the date survive, but the expiration comes
    // back empty.
    s.fscGain = 77;
    std::string expiration = "x", date = "d", lot = "l";
    EXPECT_EQ(reopened.GetRunStatistics(1, s, expiration), 6);
    EXPECT_EQ(s.fscGain, 77);
    EXPECT_EQ(expiration, "");
    EXPECT_EQ(reopened.GetRunInfo(-1, date, lot), 6);
    EXPECT_EQ(date, "d");
}

// The wider layout has its own reader, with five values in each group. The fifth of each group,
// the third PMT voltage 750 and the last threshold 54 have no column in a plain row, so they show
// that the positions of the 50-column layout are used.
TEST(LegacyCheckLogTest, AThirdPmtRowReadsBackFromItsColumns)
{
    QTemporaryDir dir;
    CZarvoCheckCSVFile log;
    ASSERT_EQ(log.OpenAndLoad(dir.filePath("q.csv").toStdString(), 1), 0);
    ZarvoCheckRun run = SampleRun();
    run.version = "3.0";
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::ThirdPmt(), run), 0);
    ZarvoCheckQuarnelRunStatistics s{};
    std::string expiration;
    ASSERT_EQ(log.GetQuarnelRunStatistics(0, s, expiration), 0);
    // The record keeps each replicate as a separate array; gathering the pointers lets one loop
    // compare them with 1000 * (r + 1) + i, so replicate 2, value 3 must be 2003.
    const float* replicates[3] = {s.replicate1, s.replicate2, s.replicate3};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(replicates[r][i], float(1000 * (r + 1) + i)) << r << " " << i;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s.average[i], float(100 + i));
        EXPECT_FLOAT_EQ(s.cv[i], float(1.25 + i));
    }
    EXPECT_EQ(s.fscGain, 4);
    EXPECT_EQ(s.pm1Voltage, 650);
    EXPECT_EQ(s.pm2Voltage, 700);
    EXPECT_EQ(s.pm3Voltage, 750);
    EXPECT_EQ(s.fscThreshold, 51);
    EXPECT_EQ(s.pm3Threshold, 54);
    EXPECT_EQ(s.expectedParticles, 1000000);
    EXPECT_FLOAT_EQ(log.GetLogVersion(), 3.0f);
}

// Text from outside may hold the characters that give a CSV row its shape. A comma becomes a
// semicolon, a double quote a single one, and CR and LF are dropped. The changes are not undone on
// reading, so "12,345" comes back as "12;345".
TEST(LegacyCheckLogTest, OutsideTextsKeepTheRowWhole)
{
    struct Case
    {
        std::string lot;
        std::string cell;  // as written
        std::string read;  // as GetRunInfo gives it back
    };
    for (const Case& c : {Case{"12,345", "=\"12;345\"", "12;345"}, Case{"A\"B", "=\"A'B\"", "A'B"},
                          Case{"x\r\ny", "=\"xy\"", "xy"}, Case{"", "=\"\"", ""}})
    {
        ZarvoCheckRun run = SampleRun();
        run.lot = c.lot;
        run.expiration = c.lot;
        // The serial number is written without the ="..." wrapper but goes through the same
        // replacements, giving a;bc.
        run.serial = "a,b\r\nc";
        const std::string row = CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::Plain(), run);
        // The first CR or LF in the row must be the one that ends it. A break left inside a cell
        // would make one run load as two lines.
        EXPECT_EQ(row.find_first_of("\r\n"), row.size() - 2) << c.lot;
        const std::vector<std::string> columns = CZarvoCheckCSVFile::SplitColumns(row.substr(0, row.size() - 2));
        ASSERT_EQ(columns.size(), 42u) << c.lot;
        // SplitColumns keeps the blank after the separating comma and the wrapper around the text.
        // Both are gone in what GetRunInfo returns.
        EXPECT_EQ(columns[1], " " + c.cell);
        EXPECT_EQ(columns[3], " a;bc");
        QTemporaryDir dir;
        CZarvoCheckCSVFile log;
        ASSERT_EQ(log.OpenAndLoad(dir.filePath("l.csv").toStdString(), 1), 0);
        ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), run), 0);
        std::string date, lot, expiration;
        ASSERT_EQ(log.GetRunInfo(0, date, lot), 0);
        EXPECT_EQ(lot, c.read);
        ZarvoCheckRunStatistics s{};
        ASSERT_EQ(log.GetRunStatistics(0, s, expiration), 0);
        EXPECT_EQ(expiration, c.read);
        // The gain is column 39 of 42, far behind the text cells. One comma left in the lot would
        // move each later value a column to the right, and 700, the PM2 voltage, would be read
        // here.
        EXPECT_EQ(s.fscGain, 4) << c.lot; // the columns after the cells stand where they should
    }
}

// The first two lines are taken as header lines and blank lines are passed over, whether they end
// in CR LF or LF alone. That is why the fourth text, with two rows among four blank lines, counts
// 2.
TEST(LegacyCheckLogTest, LoadingCountsOnlyTheRowsUnderTheHeaderLines)
{
    const std::string header = ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" +
                               ZarvoCheckLayout::Plain().ColumnHeader() + "\r\n";
    std::string row = CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::Plain(), SampleRun());
    struct Case
    {
        std::string text;
        int runs;
    };
    for (const Case& c : {Case{"", 0}, Case{header, 0}, Case{header + row, 1}, Case{header + "\r\n\r\n" + row + "\n\n" + row, 2},
                          Case{header + row + row + row, 3}})
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("l.csv");
        Put(path, QByteArray::fromStdString(c.text));
        CZarvoCheckCSVFile log;
        // An existing file of no bytes opens in mode 2 with result 0; the result 1 is for a file
        // that is not there.
        ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 2), 0);
        EXPECT_EQ(log.GetNumRuns(), c.runs) << c.text;
        // A row appended now is listed at once and the header is not written again.
        ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
        EXPECT_EQ(log.GetNumRuns(), c.runs + 1);
        const QByteArray bytes = Contents(path);
        // The count is 1 for each text, but for two reasons: the append to the empty file wrote
        // the header, while the others already had it.
        EXPECT_EQ(bytes.count(QByteArray::fromStdString(ZarvoCheckLayout::Plain().GroupHeader())), 1);
    }
    // LoadRuns needs an open log and answers 1 without one. Mode 3 on a path whose directory does
    // not exist gives 6, so a failed open has a code of its own.
    CZarvoCheckCSVFile closed;
    EXPECT_EQ(closed.LoadRuns(), 1);
    EXPECT_EQ(closed.OpenAndLoad("/nonexistent/x.csv", 3), 6);
}

TEST(LegacyCheckLogTest, TheVersionIsTheNewestRowsWithOnePoint)
{
    struct Case
    {
        const char* version;
        float value;
    };
    for (const Case& c : {Case{"2.5.1.3", 2.513f}, Case{"3.0", 3.0f}, Case{"1.2.0.5", 1.205f}, Case{"abc", 0.0f}})
    {
        QTemporaryDir dir;
        CZarvoCheckCSVFile log;
        ASSERT_EQ(log.OpenAndLoad(dir.filePath("v.csv").toStdString(), 1), 0);
        EXPECT_EQ(log.GetLogVersion(), 0.0f);
        ZarvoCheckRun older = SampleRun();
        // A higher version in the earlier row shows that position decides and not size: the row
        // appended last is used.
        older.version = "9.9";
        ZarvoCheckRun newest = SampleRun();
        newest.version = c.version;
        ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), older), 0);
        ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), newest), 0);
        EXPECT_FLOAT_EQ(log.GetLogVersion(), c.value) << c.version;
    }
}

TEST(LegacyCheckLogTest, CopyNeverOverwritesAndNeedsALog)
{
    QTemporaryDir dir;
    CZarvoCheckCSVFile log;
    ASSERT_EQ(log.OpenAndLoad(dir.filePath("log.csv").toStdString(), 1), 0);
    const QString target = dir.filePath("copy.csv");
    // Copy refuses an empty log and leaves no file behind. The same result 1 stands for a target
    // that already exists, whose content must remain as it was.
    EXPECT_EQ(log.Copy(target.toStdString()), 1); // an empty log
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
    Put(target, "keep");
    EXPECT_EQ(log.Copy(target.toStdString()), 1);
    EXPECT_EQ(Contents(target), "keep");
    const QString fresh = dir.filePath("fresh.csv");
    ASSERT_EQ(log.Copy(fresh.toStdString()), 0);
    EXPECT_EQ(Contents(fresh), Contents(dir.filePath("log.csv")));
    // The log's position stays at its end: the next row is appended.
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
    // A second object counts the rows from the file. Had the copy left the write position
    // elsewhere, the second row would have overwritten bytes of the first, and the count would not
    // be 2.
    CZarvoCheckCSVFile reopened;
    ASSERT_EQ(reopened.OpenAndLoad(dir.filePath("log.csv").toStdString(), 2), 0);
    EXPECT_EQ(reopened.GetNumRuns(), 2);
}

// The layout fixes where each value stands, and the readers go by column position, so one file
// must not mix 42-column and 50-column rows. The check is made on appending and not on opening: a
// file with foreign header lines still opens with 0.
TEST(LegacyCheckLogTest, ARowOfAnotherLayoutIsRefusedAndTheLogKept)
{
    struct Case
    {
        std::string existing;
        const ZarvoCheckLayout& layout;
    };
    const std::string plainHeader = ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" +
                                    ZarvoCheckLayout::Plain().ColumnHeader() + "\r\n";
    const std::string thirdHeader = ZarvoCheckLayout::ThirdPmt().GroupHeader() + "\r\n" +
                                    ZarvoCheckLayout::ThirdPmt().ColumnHeader() + "\r\n";
    for (const Case& c : {Case{plainHeader, ZarvoCheckLayout::ThirdPmt()}, Case{thirdHeader, ZarvoCheckLayout::Plain()},
                          Case{"Date,Lot,Other layout\r\nx,y,z\r\n", ZarvoCheckLayout::Plain()}})
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("l.csv");
        Put(path, QByteArray::fromStdString(c.existing));
        CZarvoCheckCSVFile log;
        ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 2), 0);
        // A refusal has no effect on either side: the file keeps its bytes and no run is added in
        // memory.
        EXPECT_EQ(log.AppendRun(c.layout, SampleRun()), 1);
        EXPECT_EQ(Contents(path), QByteArray::fromStdString(c.existing));
        EXPECT_EQ(log.GetNumRuns(), 0);
    }
}

TEST(LegacyCheckLogTest, AFailedWriteLeavesNoPartialRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("l.csv");
    CZarvoCheckCSVFile log;
    ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 1), 0);
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
    const QByteArray before = Contents(path);
    // The hook hands back half of the byte count it receives, so the write stops partway through
    // the row. The log has to take the written part away again.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    EXPECT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 1);
    // The hook is static and would reach later writes in this and other tests. The append above is
    // checked with EXPECT, not ASSERT, so this line is reached even when that check fails.
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(log.GetNumRuns(), 1);
    // The next row goes where the failed one would have.
    ASSERT_EQ(log.AppendRun(ZarvoCheckLayout::Plain(), SampleRun()), 0);
    CZarvoCheckCSVFile reopened;
    ASSERT_EQ(reopened.OpenAndLoad(path.toStdString(), 2), 0);
    EXPECT_EQ(reopened.GetNumRuns(), 2);
    // Both runs come from the same SampleRun, so equality shows that no remainder of the failed
    // row stands in front of the second one.
    EXPECT_EQ(reopened.Runs()[1], reopened.Runs()[0]);
}

// Conversion takes the longest leading number and ignores what follows, with 0 when there is none.
// " -2.50x" gives -2.5 and -2, the integer being cut at the point, not rounded. An integer too
// large for 32 bits stops at 2147483647.
TEST(LegacyCheckLogTest, ColumnsConvertTheirLeadingNumber)
{
    struct Case
    {
        const char* text;
        float f;
        int32_t i;
    };
    for (const Case& c : {Case{" 1234", 1234, 1234}, Case{" -2.50x", -2.5f, -2}, Case{"", 0, 0}, Case{" abc", 0, 0},
                          Case{" +7.5.1", 7.5f, 7}, Case{" 99999999999", 1e11f, 2147483647}, Case{"1.25", 1.25f, 1},
                          // a float's exponent; an integer column stops at the "e", a bare "e" is no exponent
                          Case{" 1.5e3", 1500.0f, 1}, Case{"-2E-2x", -0.02f, -2}, Case{"4e", 4.0f, 4},
                          Case{"6e+", 6.0f, 6}, Case{"7e+1", 70.0f, 7}})
    {
        EXPECT_FLOAT_EQ(CZarvoCheckCSVFile::ColumnFloat(c.text), c.f) << c.text;
        EXPECT_EQ(CZarvoCheckCSVFile::ColumnInt(c.text), c.i) << c.text;
    }
    // A column longer than the reader takes is cut, not overrun.
    const std::vector<std::string> columns = CZarvoCheckCSVFile::SplitColumns(std::string(400, '7') + ",,1");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].size(), size_t(CZarvoCheckCSVFile::kMaxColumnText));
    EXPECT_EQ(columns[1], "");
}
} // namespace

// A line written by hand (every field distinct) is read into the record as check_history_fields.py, which
// knows only the field map, reads it.
TEST(LegacyCheckLogTest, AHandWrittenLineFillsTheRecordAsTheFieldMapSays)
{
    // The text cells here have no blank after the comma while the numbers do, so the line also
    // shows that the reader takes either form.
    const std::string line = "05-MAR-2005,=\"L-77\",=\"12/2026\",SN-7,Check,2.5.1.3, 3456, 4, 1000000, 10, 11, 12, "
                             "13.5, 14.5, 15.5, 16.5, 17.25, 18.25, 19.25, 20.25, 1, 22, 23, 24, 25, 2, 27, 28, 29, 30, "
                             "3, 32, 33, 34, 35, 09:30:00, 650, 700, 4, 51, 52, 53 ";
    QTemporaryDir dir;
    const QString path = dir.filePath("l.csv");
    // Both header lines have to stand above the row, since loading would otherwise take the row
    // itself for a header line.
    Put(path, QByteArray::fromStdString(ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" +
                                        ZarvoCheckLayout::Plain().ColumnHeader() + "\r\n" + line + "\r\n"));
    CZarvoCheckCSVFile log;
    ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 2), 0);
    ASSERT_EQ(log.GetNumRuns(), 1);
    ZarvoCheckRunStatistics record{};
    std::string expiration;
    ASSERT_EQ(log.GetRunStatistics(0, record, expiration), 0);

    // The shell must pass the line on as one argument although it holds blanks, double quotes and
    // equal signs. Single quotes do that, which works as long as the line contains no single quote
    // itself.
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_CHECK_FIELDS_TOOL + " '" + line + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char buffer[256];
    // The tool prints one value per line. Reading to the end comes before pclose, so the tool can
    // finish writing and its exit status tells whether it succeeded.
    while (std::fgets(buffer, sizeof buffer, pipe))
        expected.emplace_back(std::string(buffer).substr(0, std::strcspn(buffer, "\n")));
    ASSERT_EQ(pclose(pipe), 0) << command;
    // 28 values: 20 floats, 7 integers and the expiration text. A wrong count must stop the test
    // here, because the indexes below are fixed.
    ASSERT_EQ(expected.size(), 28u);
    // The groups stand in the order the tool prints them. Value i belongs to group i / 4 at place
    // i % 4: i = 13 is groups[3][1], the second average, 14.5.
    const float* groups[] = {record.replicate1, record.replicate2, record.replicate3, record.average, record.cv};
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(groups[i / 4][i % 4], std::stof(expected[size_t(i)])) << "float " << i + 1;
    // These follow the twenty floats, so entry i is compared with expected[20 + i];
    // expectedParticles comes last at 26 and the expiration follows at 27.
    const int32_t ints[] = {record.fscGain,     record.pm1Voltage,   record.pm2Voltage,       record.fscThreshold,
                            record.pm1Threshold, record.pm2Threshold, record.expectedParticles};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ints[i], std::stol(expected[size_t(20 + i)])) << (i < 6 ? "int " : "long ") << i + 1;
    EXPECT_EQ(expiration, expected[27]);
    // Date and lot are not among the tool's 28 values, so they are compared with the text in the
    // line directly.
    std::string date, lot;
    ASSERT_EQ(log.GetRunInfo(0, date, lot), 0);
    EXPECT_EQ(date, "05-MAR-2005");
    EXPECT_EQ(lot, "L-77");
}
