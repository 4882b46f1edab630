/*
 * Follows a check result into the history file and back. CZarvoCheckResult formats one CSV row for
 * a channel mask, CZarvoCheckHistoryFormat makes the caption and title rows that stand above the
 * runs, and CZarvoCheckCSVFile appends, loads and copies them and turns a row into statistics. The
 * mask decides which cells exist, so headings, rows and readers have to agree on it; a loaded file
 * takes it from its title row, not from the constructor. The format tests work on byte strings,
 * the file tests in a temporary folder of their own.
 */
#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"
#include "check/CZarvoCheckResult.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
using Format = CZarvoCheckHistoryFormat;

// A check with distinct values in every cell, so that a cell read from the wrong column shows.
CZarvoCheckResult SampleResult()
{
    CZarvoCheckResult r;
    r.timeStamp = 1797418200; // 16-DEC-2026 10:50:00 UTC
    r.beadLot = QStringLiteral("L4711");
    r.beadExpirationDate = QStringLiteral("2027-06");
    r.serialNumber = QStringLiteral("SN-0042");
    r.softwareName = QStringLiteral("Merivolta");
    r.version = QStringLiteral("3.1.1.3");
    r.totalEvents = 30000;
    r.sampleCounter = 7;
    r.expectedParticles = 1000;
    r.particles = {900.0f, 1000.0f, 1100.0f};
    for (int c = 0; c < Format::kChannelCount; ++c) {
        ZarvoCheckChannelResult& ch = r.channels[c];
        // The hundreds tell the channel and the tens the replicate: channel 2 gets 300, 310 and
        // 320. Even steps also make the average equal to the middle value, which the statistics
        // test relies on.
        ch.mfi = {100.0f * (c + 1), 100.0f * (c + 1) + 10, 100.0f * (c + 1) + 20};
        ch.count = {1000 + c, 2000 + c, 3000 + c};
        ch.gain = CZarvoCheckResult::GainFactor(16 + c);
        ch.gainMultiplier = 1.5f;
        ch.dcLevel = {10 + c, 20 + c, 30 + c};
        if (Format::Channel(c).hasVoltages) {
            ch.highVoltage = static_cast<int16_t>(600 + c);
            ch.lowVoltage = static_cast<int16_t>(300 + c);
        }
        ch.threshold = 500.0f + c;
    }
    r.userLoginName = QStringLiteral("lab\\operator");
    return r;
}

class CheckHistoryFile : public ::testing::Test
{
protected:
    // The hook is static and so shared by all files; left set by a test that failed, it would
    // spoil the writes of later ones.
    void TearDown() override { CZarvoFile::SetFaultHook(nullptr); }

    QString Path(const char* name = "ZarvoCheckLog.csv") const { return dir.filePath(QLatin1String(name)); }

    QByteArray Contents(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteRaw(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir dir;
};
} // namespace

TEST(CheckHistoryFormat, HeadingRowsFollowTheMask)
{
    // A row has 19 cells without channels, 14 more for each channel and 2 more for a channel with
    // voltages. 0x00C0 is FSC and SSC, and SSC has voltages: 19 + 28 + 2 = 49. The bits 0x1800
    // select no channel, so 0x3FFF gives the same row as 0x27FF. Commas count the cells because
    // the last one has a comma too.
    struct Case
    {
        int mask;
        int cells;
    } cases[] = {{0x27FF, 197}, {0x3FFF, 197}, {0x00C0, 49}, {0x0040, 35}, {0x0100, 33}, {0x0000, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const QByteArray captions = Format::CaptionRow(c.mask);
        const QByteArray titles = Format::TitleRow(c.mask);
        EXPECT_TRUE(captions.endsWith(",\r\n"));
        EXPECT_EQ(captions.count(','), c.cells);
        EXPECT_EQ(titles.count(','), c.cells);
    }
    EXPECT_EQ(Format::CaptionRow(0x3FFF), Format::CaptionRow(0x27FF));
}

TEST(CheckHistoryFormat, CaptionsStandOverTheirCellsForFscAndSsc)
{
    const QList<QByteArray> captions = Format::SplitCells(Format::CaptionRow(0x00C0));
    const QList<QByteArray> titles = Format::SplitCells(Format::TitleRow(0x00C0));
    // The positions follow from n = 2 channels. Ten run cells come first, so the averages start at
    // 10, the CVs at 11 + n = 13 and replicate 1 at 12 + 2n = 16. A replicate takes 2 + 2n = 6
    // cells, which puts the next two at 22 and 28.
    const struct
    {
        int cell;
        const char* caption;
        const char* title;
    } expected[] = {{4, " Three Laser Talvorin", " Instrument Serial Number"},
                    {9, " Target Result", " Expected Particles/mL"},
                    {10, " Average Results", " Particles/mL"},
                    {13, " CV Results", " Particles/mL"},
                    {16, " Replicate #1", " Replicate No."},
                    {22, " Replicate #2", " Replicate No."},
                    {28, " Replicate #3", " Replicate No."},
                    {38, " Replicate #1 DC Level", " FSC DC Level"},
                    {40, " Replicate #2 DC Level", " FSC DC Level"},
                    {42, " Replicate #3 DC Level", " FSC DC Level"},
                    {44, " High Voltage", " SSC Voltage"},
                    {45, " Low Voltage", " SSC Voltage"},
                    {48, " ", " User Login Name"}};
    int captioned = 0;
    for (const auto& e : expected) {
        EXPECT_EQ(captions.value(e.cell), QByteArray(e.caption)) << e.cell;
        EXPECT_EQ(titles.value(e.cell), QByteArray(e.title)) << e.cell;
        // Counts the listed cells with a real caption, 12 of them. The other 37 of the 49 must be
        // a single blank, so no caption can stand over a cell that is not listed.
        captioned += QByteArray(e.caption) != " " ? 1 : 0;
    }
    EXPECT_EQ(captions.count(QByteArray(" ")), 49 - captioned);
}

TEST(CheckHistoryFormat, DroppedChannelCaptionsJoinTheNextCell)
{
    EXPECT_TRUE(Format::CaptionRow(0x0040).contains(" Replicate #1 DC Level , Replicate #2 DC Level ,"));
    // This channel has no voltage cells. Both voltage captions therefore fall into the next cell
    // that exists, with no comma between them, and the number of cells still matches the title
    // row.
    EXPECT_TRUE(Format::CaptionRow(0x0100).contains(" High Voltage Low Voltage ,"));
    EXPECT_FALSE(Format::TitleRow(0x0100).contains("Voltage"));
}

TEST(CheckHistoryFormat, MaskIsReadBackFromTheTitleRow)
{
    // Loading depends on this round trip. 0x3FFF could not pass it: its title row is that of
    // 0x27FF, and the unused bits leave no trace.
    for (int mask : {0x27FF, 0x00C0, 0x0001, 0x2000, 0x0421, 0x0000})
        EXPECT_EQ(Format::MaskFromTitleRow(Format::TitleRow(mask)), mask) << mask;
}

TEST(CheckHistoryFormat, HalfRoundsDown)
{
    // A tie goes to the lower number, also below zero: 100.5 gives 100 and -2.5 gives -3. Values
    // beyond the 32-bit range stop at its ends instead of overflowing.
    const struct
    {
        double value;
        int32_t rounded;
    } cases[] = {{100.5, 100}, {100.51, 101}, {99.5, 99}, {2.5, 2}, {-2.5, -3}, {666.67, 667}, {-0.4, 0},
                 {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(Format::Round(c.value), c.rounded) << c.value;
}

TEST(CheckHistoryFormat, AverageAndCv)
{
    // The CV is the sample standard deviation, divided by n - 1, in percent of the average: 900,
    // 1000 and 1100 have squares summing to 20000, half of that is 10000, the root is 100, and 100
    // of 1000 is 10.00. An average of 0 gives 0.00 rather than a division by zero.
    const struct
    {
        std::array<float, 3> values;
        int32_t average;
        const char* cv;
    } cases[] = {{{900, 1000, 1100}, 1000, "10.00"}, {{1000, 1000, 0}, 667, "86.60"}, {{0, 0, 0}, 0, "0.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Format::Round(CZarvoCheckResult::Average(c.values)), c.average);
        EXPECT_EQ(QByteArray::number(CZarvoCheckResult::CoefficientOfVariation(c.values), 'f', 2), c.cv);
    }
    // 500 / ((20 - 10) * 0.5) = 100, times 1000 gives 100000. When the second and third arguments
    // are equal the divisor would be 0, and the answer is 0 instead.
    EXPECT_FLOAT_EQ(CZarvoCheckResult::ParticlesPerMl(500, 10, 20, 0.5), 100000.0f);
    EXPECT_EQ(CZarvoCheckResult::ParticlesPerMl(500, 20, 20, 0.5), 0.0f);
    EXPECT_FLOAT_EQ(CZarvoCheckResult::GainFactor(16), 2.0f);
}

TEST(CheckHistoryFormat, RowCellsAndTexts)
{
    CZarvoCheckResult r = SampleResult();
    r.beadLot = QStringLiteral("AB,12");
    r.beadExpirationDate.clear();
    r.automationMode = true;
    // A comma inside a text would open an extra cell, so the lot's comma becomes a semicolon and
    // the count stays at 197. Lot and expiration date are wrapped as ="...", which makes a
    // spreadsheet keep them as text; an empty date still fills its cell.
    const QByteArray full = r.FormatRow(0x27FF);
    EXPECT_EQ(full.count(','), 197);
    EXPECT_TRUE(full.startsWith(" 16-DEC-2026, 10:50:00,=\"AB;12\",=\"\", SN-0042,"
                                " Merivolta for ZarvoLink Automation Server, 3.1.1.3, 30000, 7, 1000,"));
    EXPECT_TRUE(full.endsWith(" lab\\operator,\r\n"));
    const QByteArray two = r.FormatRow(0x00C0);
    EXPECT_EQ(two.count(','), 49);
    // Averages come first, 1000 particles with MFI 110 for FSC and 210 for SSC, then their CVs: 10
    // of 110 is 9.09 and 10 of 210 is 4.76. Replicate 1 follows with its particles, two MFI values
    // and two counts.
    EXPECT_TRUE(two.contains(" 1000, 110, 210, 10.00, 9.09, 4.76,  1, 900, 100, 200, 1000, 1001, 2, 1000,"));
}

TEST(CheckHistoryFormat, OutsideTextsNeverBreakTheRow)
{
    CZarvoCheckResult r = SampleResult();
    r.beadLot = QStringLiteral("A\"B");
    r.serialNumber = QStringLiteral("S\r\nN,1");
    r.userLoginName = QStringLiteral("x\"y");
    const QByteArray row = r.FormatRow(0x00C0);
    EXPECT_EQ(row.count("\r\n"), 1);
    const QList<QByteArray> cells = Format::SplitCells(row);
    ASSERT_EQ(cells.size(), 49);
    EXPECT_EQ(Format::CellText(cells[2]), QStringLiteral("A\"B"));
    EXPECT_EQ(Format::CellText(cells[4]), QStringLiteral("S  N;1"));
    EXPECT_EQ(Format::CellText(cells[48]), QStringLiteral("x\"y"));
}

TEST(CheckHistoryFormat, HistoryLivesInLogUnderTheRoot)
{
    const QByteArray old = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", "/srv/zarvo");
    EXPECT_EQ(Format::HistoryFilePath(), QStringLiteral("/srv/zarvo/Log/ZarvoCheckLog.csv"));
    EXPECT_EQ(Format::EventLogFilePath(), QStringLiteral("/srv/zarvo/Log/ZarvoCheckEventLog.log"));
    if (old.isEmpty())
        qunsetenv("ZARVO_ROOT");
    else
        qputenv("ZARVO_ROOT", old);
}

TEST_F(CheckHistoryFile, EmptyFileGetsHeadingsThenRunZero)
{
    CZarvoCheckCSVFile file(0x00C0);
    ASSERT_EQ(file.Open(Path(), ZarvoCreate), 0);
    EXPECT_EQ(file.GetNumRuns(), 0);
    const CZarvoCheckResult r = SampleResult();
    r.AppendTo(file, 0x00C0);
    r.AppendTo(file, 0x00C0);
    EXPECT_EQ(file.GetNumRuns(), 2);
    EXPECT_EQ(file.GetRun(0), r.FormatRow(0x00C0));
    EXPECT_TRUE(file.HeaderContains("Three Laser Talvorin", true));
    EXPECT_TRUE(file.HeaderContains("Replicate #1 DC Level", true));
    EXPECT_FALSE(file.HeaderContains("Three Laser Talvorin", false));
    EXPECT_EQ(Contents(Path()),
              Format::CaptionRow(0x00C0) + Format::TitleRow(0x00C0) + r.FormatRow(0x00C0) + r.FormatRow(0x00C0));
}

TEST_F(CheckHistoryFile, LoadTakesMaskAndRunsWhateverTheLineEnds)
{
    const QByteArray row = SampleResult().FormatRow(0x00C0).chopped(2);
    const QByteArray heads = Format::CaptionRow(0x00C0) + Format::TitleRow(0x00C0);
    // The three layouts are plain CRLF lines, bare LF with empty lines between the runs, and empty
    // CRLF lines with no line end after the last run.
    const QByteArray variants[] = {heads + row + "\r\n" + row + "\r\n",
                                   QByteArray(heads).replace("\r\n", "\n") + row + "\n\n\n" + row + "\n",
                                   heads + "\r\n" + row + "\r\n\r\n" + row};
    for (const QByteArray& bytes : variants) {
        WriteRaw(Path(), bytes);
        // The mask given here is wrong on purpose: 0x00C0 can come from the title row alone.
        CZarvoCheckCSVFile file(0x27FF);
        ASSERT_EQ(file.Open(Path(), ZarvoUpdate), 0);
        EXPECT_EQ(file.GetChannelMask(), 0x00C0);
        ASSERT_EQ(file.GetNumRuns(), 2);
        EXPECT_EQ(file.GetRun(1), row + "\r\n");
        // Loading has to leave the position at the end of the file, so that an appended row goes
        // after the last run.
        EXPECT_EQ(file.GetPosition(), bytes.size());
    }
}

TEST_F(CheckHistoryFile, StatisticsEqualTheCellsWritten)
{
    CZarvoCheckResult r = SampleResult();
    r.channels[11].highVoltage = 777; // NIR-R's own pair, when the engine has one
    CZarvoCheckCSVFile file(0x27FF);
    ASSERT_EQ(file.Open(Path(), ZarvoCreate), 0);
    r.AppendTo(file, 0x27FF);
    file.close();
    CZarvoCheckCSVFile reread(0x00C0);
    ASSERT_EQ(reread.Open(Path(), ZarvoUpdate), 0);
    ASSERT_EQ(reread.GetNumRuns(), 1);

    CheckRunStatistics stats;
    CheckRunInfo info;
    ASSERT_EQ(reread.GetRunStatistics(0, stats, info), 0);
    // Copied into bytes because the offsets of the fields are part of what is checked, not just
    // their names. Reading back through memcpy avoids alignment and aliasing trouble.
    unsigned char bytes[sizeof stats];
    std::memcpy(bytes, &stats, sizeof stats);
    auto floatAt = [&](int offset) { float v; std::memcpy(&v, bytes + offset, 4); return v; };
    auto intAt = [&](int offset) { int32_t v; std::memcpy(&v, bytes + offset, 4); return v; };

    EXPECT_EQ(floatAt(204), 610.0f);                          // RED-V average MFI, slot 11
    EXPECT_EQ(intAt(332), 777);                               // NIR-R high voltage, slot 7
    EXPECT_EQ(floatAt(304), 2.5f); // RED-V gain 2^(21/16), written as 2.5, where FSC's voltage slot lies
    for (int c = 0; c < Format::kChannelCount; ++c) {
        const ZarvoCheckChannel& ch = Format::Channel(c);
        SCOPED_TRACE(ch.name);
        EXPECT_EQ(stats.replicate1Mfi[ch.slot], r.channels[c].mfi[0]);
        EXPECT_EQ(stats.replicate2Mfi[ch.slot], r.channels[c].mfi[1]);
        EXPECT_EQ(stats.replicate3Mfi[ch.slot], r.channels[c].mfi[2]);
        // Channels and slots are numbered differently: RED-V is channel 5 but slot 11. The
        // tolerances below follow the decimals written to the file, two for a CV (0.005) and one
        // for a gain (0.05).
        EXPECT_EQ(stats.averageMfi[ch.slot], static_cast<float>(Format::Round(r.channels[c].mfi[1])));
        EXPECT_NEAR(stats.cvMfi[ch.slot], CZarvoCheckResult::CoefficientOfVariation(r.channels[c].mfi), 0.005);
        EXPECT_EQ(stats.threshold[ch.slot], 500 + c);
        if (ch.slot < 11) {
            EXPECT_NEAR(stats.gain[ch.slot], r.channels[c].gain, 0.05);
        }
        // NIR-R is left out because its high voltage was set to 777 above and is checked by
        // offset.
        if (ch.hasVoltages && c != 11) {
            EXPECT_EQ(stats.highVoltage[ch.slot], 600 + c);
        }
    }
    EXPECT_EQ(stats.replicate1Particles, 900.0f);
    EXPECT_EQ(stats.replicate3Particles, 1100.0f);
    EXPECT_EQ(stats.averageParticles, 1000.0f);
    EXPECT_EQ(stats.cvParticles, 10.0f);
    EXPECT_EQ(stats.expectedParticles, 1000);
    EXPECT_EQ(info.date, QStringLiteral("16-DEC-2026"));
    EXPECT_EQ(info.time, QStringLiteral("10:50:00"));
    EXPECT_EQ(info.beadLot, QStringLiteral("L4711"));
    EXPECT_EQ(info.beadExpirationDate, QStringLiteral("2027-06"));
    EXPECT_EQ(info.serialNumber, QStringLiteral("SN-0042"));
    EXPECT_EQ(info.version, QStringLiteral("3.1.1.3"));
    EXPECT_EQ(info.totalEvents, 30000);
    EXPECT_EQ(info.sampleNumber, 7);
    EXPECT_EQ(info.userLoginName, QStringLiteral("lab\\operator"));

    QString date, lot;
    ASSERT_EQ(reread.GetRunInfo(0, date, lot), 0);
    EXPECT_EQ(date, QStringLiteral(" 16-DEC-2026"));
    EXPECT_EQ(lot, QStringLiteral("L4711"));
    int32_t trend[4] = {-1, -1, -1, -1};
    ASSERT_EQ(reread.GetTrendGraphInfo(0, &trend[0], &trend[1], &trend[2], &trend[3]), 0);
    EXPECT_EQ(trend[0], 1000);
    EXPECT_EQ(trend[1], 900);
    EXPECT_EQ(trend[2], 1000);
    EXPECT_EQ(trend[3], 1100);
}

TEST_F(CheckHistoryFile, NirRVoltagesWithoutAPairAreBlank)
{
    CZarvoCheckResult r = SampleResult();
    r.channels[11].highVoltage.reset();
    r.channels[11].lowVoltage.reset();
    const QList<QByteArray> cells = Format::SplitCells(r.FormatRow(0x0001));
    const QList<QByteArray> titles = Format::SplitCells(Format::TitleRow(0x0001));
    // Equal sizes show that a missing pair is written as blank cells. Leaving the cells out would
    // shift the cells after them under the wrong titles.
    ASSERT_EQ(cells.size(), titles.size());
    EXPECT_EQ(titles[titles.indexOf(" NIR-R Voltage")], " NIR-R Voltage");
    EXPECT_EQ(cells[titles.indexOf(" NIR-R Voltage")], " ");
}

TEST_F(CheckHistoryFile, TrendGraphOfTwoChannelsReadsCells9To29)
{
    QByteArray row;
    // Cell i holds 10 * i, so a value tells the cell it came from. The first output is cell 9, the
    // expected particles, not the average in cell 10; the others are the replicates' particles in
    // cells 17, 23 and 29. The sample result could not show this, as both its first two values are
    // 1000.
    for (int i = 0; i < 49; ++i)
        row += " " + QByteArray::number(i * 10) + ",";
    WriteRaw(Path(), Format::CaptionRow(0x00C0) + Format::TitleRow(0x00C0) + row + "\r\n");
    CZarvoCheckCSVFile file(0x27FF);
    ASSERT_EQ(file.Open(Path(), ZarvoRead), 0);
    int32_t v[4] = {};
    ASSERT_EQ(file.GetTrendGraphInfo(0, &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(v[0], 90);
    EXPECT_EQ(v[1], 170);
    EXPECT_EQ(v[2], 230);
    EXPECT_EQ(v[3], 290);
    EXPECT_EQ(file.GetTrendGraphInfo(1, &v[0], nullptr, nullptr, nullptr), 6);
    EXPECT_EQ(file.GetTrendGraphInfo(-1, &v[0], nullptr, nullptr, nullptr), 6);
}

TEST_F(CheckHistoryFile, ShortRowsAndBadIndicesGiveNothing)
{
    const QByteArray row = SampleResult().FormatRow(0x00C0);
    const QList<QByteArray> cells = Format::SplitCells(row);
    QByteArray cutAfterReplicate2; // through replicate 2's counts: 16 + 4n cells
    for (int i = 0; i < 16 + 4 * 2 + 2; ++i)
        cutAfterReplicate2 += cells[i] + ",";
    // The row ends with a comma, CR and LF. Searching back from size - 4 skips that last comma and
    // finds the one before the login, so 48 of the 49 cells remain.
    QByteArray withoutLogin = row.left(row.lastIndexOf(',', row.size() - 4) + 1);
    WriteRaw(Path(), Format::CaptionRow(0x00C0) + Format::TitleRow(0x00C0) + cutAfterReplicate2 + "\r\n" +
                         withoutLogin + "\r\n");
    CZarvoCheckCSVFile file(0x00C0);
    ASSERT_EQ(file.Open(Path(), ZarvoRead), 0);
    CheckRunStatistics stats;
    // The pattern shows a write by a failed read: the call must leave the caller's statistics
    // alone. Result 1 stands for a row that is too short, 6 for a run that does not exist.
    std::memset(&stats, 0x5A, sizeof stats);
    CheckRunInfo info;
    EXPECT_EQ(file.GetRunStatistics(0, stats, info), 1);
    EXPECT_EQ(file.GetRunStatistics(1, stats, info), 1);
    EXPECT_EQ(file.GetRunStatistics(2, stats, info), 6);
    EXPECT_EQ(stats.expectedParticles, 0x5A5A5A5A);
    QString date = QStringLiteral("kept"), lot;
    EXPECT_EQ(file.GetRunInfo(2, date, lot), 6);
    EXPECT_EQ(date, QStringLiteral("kept"));
}

TEST_F(CheckHistoryFile, CopyNeverOverwrites)
{
    CZarvoCheckCSVFile file(0x00C0);
    ASSERT_EQ(file.Open(Path(), ZarvoCreate), 0);
    EXPECT_EQ(file.Copy(Path("backup.csv")), 4);
    SampleResult().AppendTo(file, 0x00C0);
    WriteRaw(Path("taken.csv"), "mine");
    EXPECT_EQ(file.Copy(Path("taken.csv")), 1);
    EXPECT_EQ(Contents(Path("taken.csv")), QByteArray("mine"));
    // Success here also shows that the refused copy at the start left no file at this path, since
    // an existing target gives 1.
    EXPECT_EQ(file.Copy(Path("backup.csv")), 0);
    EXPECT_EQ(Contents(Path("backup.csv")), Contents(Path()));
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    EXPECT_EQ(file.Copy(dir.filePath(QStringLiteral("missing/backup.csv"))), 1);
}

TEST_F(CheckHistoryFile, FailedWriteLeavesNoPartialRow)
{
    CZarvoCheckCSVFile file(0x00C0);
    ASSERT_EQ(file.Open(Path(), ZarvoCreate), 0);
    const CZarvoCheckResult r = SampleResult();
    r.AppendTo(file, 0x00C0);
    const QByteArray before = Contents(Path());
    // The hook lets half of the requested bytes through, like a disk that fills up in the middle
    // of a row. The append must throw and cut the file back to its former end.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    EXPECT_THROW(r.AppendTo(file, 0x00C0), CZarvoFileException);
    CZarvoFile::SetFaultHook(nullptr);
    file.flush();
    EXPECT_EQ(Contents(Path()), before);
    EXPECT_EQ(file.GetNumRuns(), 1);
    // The same object has to stay usable after the failure: this row becomes run 1, directly
    // behind run 0, which the second reader confirms from the file.
    r.AppendTo(file, 0x00C0);
    EXPECT_EQ(file.GetNumRuns(), 2);
    file.close();
    CZarvoCheckCSVFile reread(0x00C0);
    ASSERT_EQ(reread.Open(Path(), ZarvoRead), 0);
    EXPECT_EQ(reread.GetNumRuns(), 2);
    EXPECT_EQ(reread.GetRun(1), r.FormatRow(0x00C0));
}

TEST_F(CheckHistoryFile, DamagedFilesNeverCrashTheReaders)
{
    CZarvoCheckResult r = SampleResult();
    QByteArray good = Format::CaptionRow(0x27FF) + Format::TitleRow(0x27FF);
    for (int i = 0; i < 3; ++i)
        good += r.FormatRow(0x27FF);
    // The fixed seed makes the damage the same on each run, so a failing round can be repeated.
    // The noise is mostly characters with a meaning in the format, such as commas, quotes and line
    // ends.
    std::mt19937 random(1234);
    const char noise[] = {',', '"', '\r', '\n', '=', '-', '9', ' ', '\0', '\xff', 'e'};
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + static_cast<int>(random() % 40);
        // A truncation at 0 can empty the array, and the next position would then be taken modulo
        // 0.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = noise[random() % sizeof noise]; break;
            case 1: bytes.remove(at, 1 + random() % 50); break;
            case 2: bytes.insert(at, noise[random() % sizeof noise]); break;
            default: bytes.truncate(at); break;
            }
        }
        WriteRaw(Path(), bytes);
        CZarvoCheckCSVFile file(static_cast<int32_t>(random() % 0x4000));
        ASSERT_EQ(file.Open(Path(), ZarvoRead), 0);
        // Runs from -1 up to and including the number of runs, so one index on each side of the
        // valid range is tried too. For the other two readers it is enough that they return.
        for (int32_t i = -1; i <= file.GetNumRuns(); ++i) {
            CheckRunStatistics stats;
            CheckRunInfo info;
            QString date, lot;
            int32_t v[4] = {};
            const int32_t result = file.GetRunStatistics(i, stats, info);
            EXPECT_TRUE(result == 0 || result == 1 || result == 6);
            file.GetRunInfo(i, date, lot);
            file.GetTrendGraphInfo(i, &v[0], &v[1], &v[2], &v[3]);
        }
    }
}
