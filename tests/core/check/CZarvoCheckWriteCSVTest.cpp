// The check engine's history row, gathered from gated bead events and read back through the history file.
#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ZarvoCheckTables;
using Format = CZarvoCheckHistoryFormat;

namespace
{
// Opens the engine's protected fields so that Fill can plant the voltage words, user name, DC
// levels and channel mask that WriteCSV turns into cells, without running an acquisition.
class ProbeEngine : public CZarvoCheckAssayEngine
{
public:
    short* Words() { return m_EEPROMParams; }
    void SetUserName(const QString& name) { m_strUserName = name; }
    // Three levels lie side by side for each channel and replicates count from 1, so channel 10 in
    // replicate 2 goes to 10 * 3 + 2 - 1 = 31.
    void SetDCLevel(int channel, int replicate, int level) { m_anDCLevels[channel * 3 + replicate - 1] = level; }
    // The field and the call get the same mask. A file that is to take the row must be built with
    // that mask too, because its titles are derived from it.
    void SetMask(int mask)
    {
        m_nChannelsToUse = mask;
        UpdateChannelsToUse(13, mask);
    }
};

// Height of channel c in replicate r (1..3): the replicates average base(c) with an SD of 10.
float Height(int c, int r)
{
    // For c = 2 the replicates give 1190, 1200 and 1210. The deviations -10, 0 and 10 sum to 200
    // when squared; divided by n - 1 = 2 that is a variance of 100, hence the SD of 10.
    return 1000.0f + 100.0f * c + 10.0f * (r - 2);
}

// SetUp brings up an engine on a simulated driver and fills it with beads and settings whose
// results can be worked out by hand. Each test then calls WriteCSV and compares the row, or the
// file's bytes, with those numbers.
struct WriteCSVRig : ::testing::Test
{
    QTemporaryDir root;
    // Declared before the engine, so it is destroyed after it: the engine keeps a pointer to this
    // driver from Initialize on.
    CTestInstrumentDriver driver{14, 40000, 16};
    ProbeEngine engine;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Must come before Initialize, so that the engine's files land in the temporary directory.
        // TearDown unsets it only after Shutdown.
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        ASSERT_EQ(engine.Initialize(&driver), 0);
        ASSERT_EQ(engine.GetChannelsToUse(), 0x27FF);
        Fill();
    }
    void TearDown() override
    {
        // The hook is static and would outlive a test that ends early by an exception. It is
        // cleared first so that neither Shutdown nor the next test writes through it.
        CZarvoFile::SetFaultHook(nullptr);
        engine.Shutdown();
        qunsetenv("ZARVO_ROOT");
    }

    CZarvoRegionGatingEngine& Gating() { return *engine.GetRegionGatingEngine(); }
    // A region of another type gives null. Fill uses the result without checking, so the names
    // passed in must match the regions that the engine sets up.
    CZarvoHistogramMarker* Marker(const QString& name)
    {
        CZarvoRegion* region = nullptr;
        Gating().FindRegion(name, region);
        return dynamic_cast<CZarvoHistogramMarker*>(region);
    }
    // Tests call this again to read what they have just written, so they depend on getting the
    // same open file each time.
    CZarvoCheckCSVFile* History()
    {
        bool refused = false;
        return engine.GetHistoryCSVFile(refused);
    }
    // Reads through a second file object, so callers flush the history file first; otherwise
    // buffered rows would be absent. A file that can't be opened gives the same empty array as an
    // empty one.
    QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Creates one bead and fills its row in place. The default lowChannel of -1 matches no
    // channel; a real index puts that channel at 50, below the lower bounds set in Fill, and
    // leaves the others at their normal height.
    void AddEvent(float time, int replicate, int lowChannel = -1)
    {
        float* row = nullptr;
        ASSERT_EQ(engine.GetActiveEventRepository()->CreateEventA(row), 0);
        for (int c = 0; c < kNumChannels; ++c)
            row[kChannels[c].parameter] = c == lowChannel ? 50.0f : Height(c, replicate);
        row[kTimeParameter] = time;
    }

    // Replicate r's window is [10r, 10r + 1] s; at a flow rate of 10 it holds 9, 10 and 11 counted beads,
    // 900, 1000 and 1100 particles/mL. Replicate 1 also holds a bead below the FSC threshold, and two beads
    // fall outside every window.
    void Fill()
    {
        // With the speed of 5 below, this gives the flow rate of 10. Nine beads in a window of 1 s
        // are then 9 / (10 * 1) * 1000 = 900 particles/mL.
        driver.Run().SetFlowConstant(2.0f);
        engine.SetCapillaryRunSpeed(5);
        for (int r = 1; r <= 3; ++r)
        {
            CZarvoHistogramMarker* window = Marker(QLatin1String(kTimeWindowNames[r - 1]));
            window->SetLowerBound(10.0f * r);
            window->SetUpperBound(10.0f * r + 1.0f);
        }
        for (int c = 0; c < kNumChannels; ++c)
        {
            CZarvoHistogramMarker* events = Marker(QLatin1String(kChannels[c].name) + " Events");
            // The normal heights run from 990 upwards, so they pass every lower bound, while the
            // bead at 50 fails. The two fractional bounds are there for the rounding of the
            // threshold cells.
            events->SetLowerBound(c == 0 ? 99.5f : c == 1 ? 100.51f : 200.0f + c);
            events->SetUpperBound(9000.0f);
        }
        const int counted[3] = {9, 10, 11};
        // Half a second into the window keeps these 30 beads clear of both edges, so the counts
        // don't depend on whether a bound is inclusive.
        for (int r = 1; r <= 3; ++r)
            for (int i = 0; i < counted[r - 1]; ++i)
                AddEvent(10.0f * r + 0.5f, r);
        // This bead lies in replicate 1's window but fails on FSC alone. FSC therefore counts 9
        // there while SSC counts 10, which shows that each channel has its own gate.
        AddEvent(10.5f, 1, 0);
        AddEvent(50.0f, 2);
        AddEvent(60.0f, 3);
        // Bounds and events must both be complete by now, since the evaluation works on what is
        // there when it runs.
        Gating().EvaluateAllEvents();
        Gating().EvaluateAllActiveGates();

        engine.GetActiveEventRepository()->SetTimeStamp(1797418200); // 16-DEC-2026 10:50:00 UTC
        // The commas here, in the user name and in the serial number would split a cell in two if
        // they were written as they are. The tests expect a semicolon in their place.
        engine.SetBeadLotNumber("AB,12");
        engine.SetBeadExpirationDate("");
        engine.SetExpectedParticles(1000);
        engine.SetSampleCounter(7);
        engine.SetUserName("lab,op");
        driver.SetSerialNumber("SN,0042");
        short* w = engine.Words();
        // Each word holds 100 times its own index, so a voltage cell tells which word it came
        // from: 1200 can only be word 12. Words 70 and 71 below follow the same pattern.
        for (int word = 6; word <= 17; ++word)
            w[word] = static_cast<short>(100 * word);
        w[70] = 7000;
        w[71] = 7100;
        driver.Run().SetPDGain(0, 16);
        // The indexes cycle through 0, 16, 32 and 48. Every 16 steps double the gain, so PMT 3 at
        // 48 gives 8.0 and PMT 6 at 32 gives 4.0.
        for (int pmt = 0; pmt <= 12; ++pmt)
            driver.Run().SetPMGain(pmt, 16 * (pmt % 4));
        // The hundreds carry the replicate and the rest the channel, so a swapped pair shows up:
        // channel 11 in replicate 3 must read 311.
        for (int c = 0; c < kNumChannels; ++c)
            for (int r = 1; r <= 3; ++r)
                engine.SetDCLevel(c, r, 100 * r + c);
    }

    // Cells of row under each title (titles repeat across the replicate and voltage groups).
    static QList<QByteArray> Under(const QByteArray& row, int mask, const QByteArray& title)
    {
        // The last two bytes are the line end and would otherwise stick to the last cell. Titles
        // and cells are then walked in step, and the matches come back in column order.
        const QList<QByteArray> titles = Format::SplitCells(Format::TitleRow(mask).chopped(2));
        const QList<QByteArray> cells = Format::SplitCells(row.chopped(2));
        QList<QByteArray> found;
        // Stops at the shorter list, so missing cells show up as too few matches. Surplus cells
        // would pass unnoticed here, which is why tests also check the total number of cells.
        for (qsizetype i = 0; i < titles.size() && i < cells.size(); ++i)
            if (titles[i].trimmed() == title)
                found.append(cells[i].trimmed());
        return found;
    }
};
} // namespace

// The fixture fills beads by the index in kChannels and reads results by the same index in
// Format::Channel. If the orders differed, the other tests would compare one channel's values with
// another's.
TEST(CheckWriteCSVTables, ChannelOrderMatchesHistoryColumns)
{
    for (int c = 0; c < kNumChannels; ++c)
    {
        EXPECT_STREQ(kChannels[c].name, Format::Channel(c).name);
        EXPECT_EQ(kChannels[c].maskBit, Format::Channel(c).maskBit);
    }
}

// The whole row read back through the history reader equals what the engine held.
TEST_F(WriteCSVRig, RowReadBackEqualsEngineValues)
{
    CZarvoCheckCSVFile* history = History();
    ASSERT_NE(history, nullptr);
    // A fresh file holds no headings yet; they come with the first row.
    ASSERT_EQ(history->size(), 0);
    ASSERT_EQ(engine.WriteCSV(history), 0);
    ASSERT_EQ(history->GetNumRuns(), 1);

    CheckRunStatistics s{};
    CheckRunInfo info;
    ASSERT_EQ(history->GetRunStatistics(0, s, info), 0);
    EXPECT_EQ(info.date, "16-DEC-2026");
    EXPECT_EQ(info.time, "10:50:00");
    EXPECT_EQ(info.beadLot, "AB;12");
    EXPECT_EQ(info.beadExpirationDate, "");
    EXPECT_EQ(info.serialNumber, "SN;0042");
    EXPECT_EQ(info.softwareName, "Merivolta");
    // Fill creates 30 + 1 + 2 = 33 events, and the one with the low FSC is left out.
    EXPECT_EQ(info.totalEvents, 32); // every counted bead and the two outside the windows
    EXPECT_EQ(info.sampleNumber, 7);
    EXPECT_EQ(info.userLoginName, "lab;op");
    EXPECT_EQ(s.expectedParticles, 1000);

    EXPECT_EQ(s.replicate1Particles, 900.0f);
    EXPECT_EQ(s.replicate2Particles, 1000.0f);
    EXPECT_EQ(s.replicate3Particles, 1100.0f);
    EXPECT_EQ(s.averageParticles, 1000.0f);
    // The SD of 900, 1000 and 1100 with n - 1 is 100, which is 10 % of the mean of 1000.
    EXPECT_FLOAT_EQ(s.cvParticles, 10.0f);
    for (int c = 0; c < kNumChannels; ++c)
    {
        // The statistics arrays are indexed by slot and not by the channel's place in the table,
        // so each lookup has to go through the format.
        const int slot = Format::Channel(c).slot;
        // The beads counted in a replicate all have the same height, so the comparison can be
        // exact. The bead at 50 would pull FSC away from 990 if it were let in.
        EXPECT_EQ(s.replicate1Mfi[slot], Height(c, 1)) << c;
        EXPECT_EQ(s.replicate3Mfi[slot], Height(c, 3)) << c;
        EXPECT_EQ(s.averageMfi[slot], Height(c, 2)) << c;
        // The SD of 10 as a percentage is 1000 / mean: for SSC 1000 / 1100 = 0.909, read back as
        // 0.91. The tolerance is half of the second decimal.
        EXPECT_NEAR(s.cvMfi[slot], 1000.0f / Height(c, 2), 0.005f) << c;
        // Thresholds are rounded to whole numbers: 100.51 goes up to 101, but the exact half 99.5
        // goes down to 99.
        EXPECT_EQ(s.threshold[slot], c == 0 ? 99 : c == 1 ? 101 : 200 + c) << c;
    }
    EXPECT_EQ(s.gain[Format::Channel(0).slot], 2.0f);  // FSC: photodiode 0 at index 16
    EXPECT_EQ(s.gain[Format::Channel(1).slot], 8.0f);  // SSC: PMT 3 at index 48
    EXPECT_EQ(s.gain[Format::Channel(7).slot], 1.0f);  // YEL-B: PMT 0 at index 0
    EXPECT_EQ(s.highVoltage[Format::Channel(1).slot], 600);  // SSC: PMT 3, word 6
    EXPECT_EQ(s.highVoltage[Format::Channel(2).slot], 7000); // BLU-V: PMT 12, word 70
    EXPECT_EQ(s.highVoltage[Format::Channel(7).slot], 700);  // YEL-B: PMT 0, word 7
    EXPECT_EQ(s.highVoltage[Format::Channel(9).slot], 1000); // NIR-B: PMT 4, word 10
}

// Cells the reader does not hand out: counts, DC levels, low voltages, multipliers, the bead cells.
TEST_F(WriteCSVRig, CellsByTitle)
{
    ASSERT_EQ(engine.WriteCSV(History()), 0);
    const QByteArray row = History()->GetRun(0);
    const int mask = 0x27FF;
    EXPECT_EQ(Format::SplitCells(row.chopped(2)).size(), 197);
    // Lot and expiry date are written as ="...", a form that spreadsheets show as text, and an
    // empty date keeps the quotes. The serial number is plain with a space before it, hence the
    // trimming in Under.
    EXPECT_TRUE(row.contains(",=\"AB;12\",=\"\", SN;0042,"));
    struct Case
    {
        // Comparing whole lists also checks how often a title occurs: a voltage has two cells per
        // channel, a gain only one.
        QByteArray title;
        QList<QByteArray> cells;
    } cases[] = {
        {"FSC Count", {"9", "10", "11"}}, // the low FSC bead is outside FSC's own gate
        {"SSC Count", {"10", "10", "11"}},
        {"Replicate No.", {"1", "2", "3"}},
        {"FSC DC Level", {"100", "200", "300"}},
        {"NIR-R DC Level", {"111", "211", "311"}},
        {"SSC Voltage", {"600", "1200"}},
        {"BLU-V Voltage", {"7000", "7100"}},
        {"NIR-B Voltage", {"1000", "1600"}},
        {"NIR-R Voltage", {"", ""}}, // no calibration voltages for PMT 6
        {"FSC Gain Multiplier", {"1.0"}},
        {"NIR-R Gain", {"4.0"}}, // PMT 6 at index 32
        {"Expected Particles/mL", {"1000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Under(row, mask, c.title), c.cells) << c.title.constData();

    QString well;
    engine.GetCurrentWellNo(well);
    EXPECT_EQ(well, "A03");
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(Gating().FindGate("Replicate Time Window FSC", gate), 0);
    QString definition;
    gate->GetDefinition(definition);
    EXPECT_EQ(definition, "R2 AND R3");
}

TEST_F(WriteCSVRig, HeadingsOnlyIntoAnEmptyFile)
{
    CZarvoCheckCSVFile* history = History();
    ASSERT_EQ(engine.WriteCSV(history), 0);
    // GetRun returns the raw row with its line end, so the rows can be joined to the headings and
    // compared with the file byte for byte.
    const QByteArray first = history->GetRun(0);
    engine.SetAutomationMode(true);
    engine.SetSampleCounter(8);
    ASSERT_EQ(engine.WriteCSV(history), 0);
    ASSERT_EQ(history->GetNumRuns(), 2);
    const QByteArray second = history->GetRun(1);
    history->flush();
    EXPECT_EQ(Contents(history->fileName()), Format::CaptionRow(0x27FF) + Format::TitleRow(0x27FF) + first + second);
    CheckRunStatistics s{};
    CheckRunInfo info;
    ASSERT_EQ(history->GetRunStatistics(1, s, info), 0);
    EXPECT_EQ(info.softwareName, "Merivolta for ZarvoLink Automation Server");
    EXPECT_EQ(info.sampleNumber, 8);
}

// A replicate with an empty window counts 0 and still divides the average by 3.
TEST_F(WriteCSVRig, EmptyWindowCountsAsZero)
{
    CZarvoHistogramMarker* window = Marker(QLatin1String(kTimeWindowNames[2]));
    // Replicate 3's window shrinks to zero width at 30 s, while its beads at 30.5 s stay in the
    // repository.
    window->SetUpperBound(window->GetLowerBound());
    ASSERT_EQ(engine.WriteCSV(History()), 0);
    const QByteArray row = History()->GetRun(0);
    // (900 + 1000 + 0) / 3 = 633.33, written as 633. The SD is 550.76, and 550.76 / 633.33 = 86.96
    // %. Dividing by the rounded 633 would give 87.01, so the CV must come from the unrounded
    // mean.
    EXPECT_EQ(Under(row, 0x27FF, "Particles/mL"), QList<QByteArray>({"633", "86.96", "900", "1000", "0"}));
}

TEST_F(WriteCSVRig, TwoChannelsGiveFortyNineCells)
{
    engine.SetMask(0x00C0);
    // Built with the engine's new mask, so that titles and cells describe the same two channels.
    CZarvoCheckCSVFile file(0x00C0);
    const QString path = root.filePath("two.csv");
    ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
    ASSERT_EQ(engine.WriteCSV(&file), 0);
    const QByteArray row = file.GetRun(0);
    EXPECT_EQ(Format::SplitCells(row.chopped(2)).size(), 49);
    CheckRunStatistics s{};
    CheckRunInfo info;
    ASSERT_EQ(file.GetRunStatistics(0, s, info), 0);
    // Particle numbers and total events are the same as with the full mask, so they don't depend
    // on which channels are written.
    EXPECT_EQ(s.averageParticles, 1000.0f);
    EXPECT_EQ(s.replicate1Particles, 900.0f);
    EXPECT_EQ(info.totalEvents, 32);
    EXPECT_EQ(s.averageMfi[Format::Channel(1).slot], Height(1, 2));
    file.flush();
    EXPECT_EQ(Contents(path), Format::CaptionRow(0x00C0) + Format::TitleRow(0x00C0) + row);
}

TEST_F(WriteCSVRig, RefusedFilesAndMissingParts)
{
    // WriteCSV takes the general file type but accepts only the check's own kind. A plain file and
    // a null pointer both give 6, and nothing is written.
    CZarvoCSVFile plain;
    const QString path = root.filePath("plain.csv");
    ASSERT_EQ(plain.Open(path, ZarvoCreate), 0);
    EXPECT_EQ(engine.WriteCSV(&plain), 6);
    EXPECT_EQ(engine.WriteCSV(nullptr), 6);
    EXPECT_EQ(plain.GetLength(), 0);

    CZarvoCheckCSVFile* history = History();
    engine.SetInstrumentDriver(nullptr);
    EXPECT_EQ(engine.WriteCSV(history), 1);
    // Put back before the test goes on, so that TearDown shuts the engine down with its driver in
    // place.
    engine.SetInstrumentDriver(&driver);
    ProbeEngine bare;
    EXPECT_EQ(bare.WriteCSV(history), 1);
    // Neither failure may leave headings behind, because an empty file is what makes the next
    // write put them in.
    EXPECT_EQ(history->size(), 0);
    EXPECT_EQ(history->GetNumRuns(), 0);
}

// The persistence engine hands its own CSV files (plain ones) to WriteCSV, which refuses them.
TEST_F(WriteCSVRig, PersistenceEngineAppendGivesRefusal)
{
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    ASSERT_NE(files, nullptr);
    const QByteArray target = root.filePath("export.csv").toUtf8();
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(files->OpenCSVFile(target.constData(), ZarvoCreate, csv), 0);
    ASSERT_NE(csv, nullptr);
    // A refusal passes through as WriteCSV's own 6, unlike a failed write, which the persistence
    // engine turns into 12.
    EXPECT_EQ(files->AppendCSVDataset(csv), 6);
    EXPECT_EQ(csv->GetLength(), 0);
    files->CloseCSVFile(csv);
}

// A failed write leaves the file as it was; the exception reaches the caller.
TEST_F(WriteCSVRig, WriteErrorLeavesFileUnchanged)
{
    CZarvoCheckCSVFile* history = History();
    ASSERT_EQ(engine.WriteCSV(history), 0);
    history->flush();
    const QByteArray before = Contents(history->fileName());
    // Lets only half of the requested bytes through, so the write stops inside a row rather than
    // before it.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    EXPECT_THROW(engine.WriteCSV(history), CZarvoFileException);
    // The persistence engine turns the exception into its file-error result.
    EXPECT_EQ(engine.GetPersistenceEngine()->AppendCSVDataset(history), 12);
    // Must be cleared before the flush, which could otherwise run into the hook itself.
    CZarvoFile::SetFaultHook(nullptr);
    history->flush();
    EXPECT_EQ(Contents(history->fileName()), before);
    EXPECT_EQ(history->GetNumRuns(), 1);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendCSVDataset(history), 0);
    EXPECT_EQ(history->GetNumRuns(), 2);
    history->flush();
    // The new row follows directly on the old contents, so neither failed attempt left part of a
    // row behind.
    EXPECT_EQ(Contents(history->fileName()), before + history->GetRun(1));
}
