// The plate expression engines in both editions: their parameters, regions, gates and protocols against the
// full lists, the photomultiplier selection, the dot-plot axis, each edition reading the other's data sets,
// and the result row's rules (gate roles, conditions, placeholders, sums, crossing, rectangle, texts, a full
// disk); the second edition's step machines' tables.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"
#include "legacy/engines/solvanezod/CZarvoSolvaneZODProtocols.h"
#include "legacy/engines/solvanezod/ZarvoSolvaneZODAssay.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::Fields;
using ZarvoLegacyTest::CListedEngine;
using ZarvoLegacyTest::FirstStep;
using ZarvoLegacyTest::Slice;

namespace
{
using CFirst = CListedEngine<CZarvoSolvanePlusAssayEngineTivan96>;
using CSecond = CListedEngine<CZarvoSolvanePlusv2AssayEngineTivan96>;

// The run driver with settings the row reads.
class CSettingsRun : public CZarvoRunDriverDetached
{
public:
    // Each index answers with its own voltage, 600 plus the index, so a voltage cell shows which
    // photomultiplier the row asked for: 600 and 601 in the first edition, 600 and 602 in the
    // second.
    int GetPMHighVoltage(int index, int& volts) override
    {
        volts = 600 + index;
        return 0;
    }
};
// Holds the run driver by value and lends out its address, so the instrument has to exist for as
// long as an engine uses the driver it got here.
class CSettingsInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CSettingsRun run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

// Joins the copies with "|" and puts none at the end, the form in which Slice returns cells, so
// the two can be compared as text: "-" three times is "-|-|-", and a count of 0 gives an empty
// string.
std::string Repeat(const std::string& cell, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "|" : "") + cell;
    return text;
}

// The first cell of each row group (fields as Fields splits the row).
enum Column : size_t
{
    // Positions count from 0 and hold for both editions. The blocks lie end to end: the totals
    // fill 4 to 15 (six counts, six concentrations), 17 with its 42 cells ends at 58, 59 with 18
    // ends at 76, and 84 with 36 ends at 119. A cell added to the row therefore moves every
    // constant after it.
    kLabel = 3,
    kTotalCounts = 4,
    kGatedCount = 16,
    kTotalPercent = 17,
    kGatedCounts = 59,
    kCellCountTotal = 77,
    kGatedMeans = 84,
    kInside = 120,
    kHistogram = 122,
    // The second half of the histogram block: 11 cells after its start at 122. Its gates can be
    // off while the first half still carries values.
    kSecondHistogram = 133,
    kRect = 146,
    kCrossing = 150,
    kConcentrations = 154,
    // The last position the editions share. Two voltages follow in both, then the second edition
    // puts in two compensation cells, so what comes after stands two cells further along there.
    kVoltages = 162,
};

// Google Test builds a new fixture for each test, so the engines, the instrument and the file
// counter start afresh. Both engines are initialised on one instrument and thus share its run
// driver: a setting made through one of them is seen by the other.
class LegacySolvaneZODEngineTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last, which keeps the directory in place until the engines
    // are gone; QTemporaryDir then removes it with the files of the test.
    QTemporaryDir dir;
    // Stands before the engines because members are destroyed in reverse order: the engines, which
    // were given its address, go first.
    CSettingsInstrument instrument;
    CFirst first;
    CSecond second;
    // Numbers the files that Row creates, so that two rows of one test do not land in the same
    // file.
    int files = 0;

    void SetUp() override
    {
        // The root is set before the library context is reset, and both happen before an engine is
        // initialised, so the engines start with the temporary directory as the root. TearDown
        // resets the context again, so that the next test does not meet this test's state.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("3.0.0.0");
        // The order matters to the photomultiplier test: the second edition is initialised last,
        // so the shared run driver ends up with its selection.
        ASSERT_EQ(first.Initialize(&instrument), 0);
        ASSERT_EQ(second.Initialize(&instrument), 0);
    }
    void TearDown() override
    {
        // The hook belongs to the class and not to one file, so it outlives a test that left early
        // through an ASSERT. It is taken out before the engines shut down, as a write made there
        // would still be cut short.
        CZarvoFile::SetFaultHook(nullptr);
        first.Shutdown();
        second.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
    // The pointer stays null if the engine does not fill it, and the callers use it at once, so
    // the index has to be one of the engine's regions. The region still belongs to the gating
    // engine.
    static CZarvoRegion* Region(ZarvoLegacy::CZarvoAssayEngine& engine, int r)
    {
        CZarvoRegion* region = nullptr;
        engine.GetRegionGatingEngine()->GetRegion(r, region);
        return region;
    }
    static CZarvoGate* Gate(ZarvoLegacy::CZarvoAssayEngine& engine, int g)
    {
        CZarvoGate* gate = nullptr;
        engine.GetRegionGatingEngine()->GetGate(g, gate);
        return gate;
    }
    // Sets the state of every gate, not just of those listed: a gate missing from the list is
    // switched off, whatever an earlier call did.
    static void GatesOn(ZarvoLegacy::CZarvoAssayEngine& engine, std::initializer_list<int> on)
    {
        for (int g = 0; g < ZarvoSolvaneZOD::kGateCount; ++g)
            Gate(engine, g)->SetState(std::find(on.begin(), on.end(), g) != on.end() ? 1 : 0);
    }
    // The counterpart of GatesOn: a gate missing from the list is switched on, so an empty list
    // switches all of them on.
    static void AllGatesBut(ZarvoLegacy::CZarvoAssayEngine& engine, std::initializer_list<int> off)
    {
        for (int g = 0; g < ZarvoSolvaneZOD::kGateCount; ++g)
            Gate(engine, g)->SetState(std::find(off.begin(), off.end(), g) != off.end() ? 0 : 1);
    }
    // Twelve events in each edition's own parameters: FSC 3 decades for the first ten (inside R0 and R3),
    // 1 for the last two; green (SR-VAD-FMK) 2.5 decades for events 0-4, red (7-AAD) for events 3-6, both
    // 1.5 otherwise. Markers at 2 decades, the histogram marker from 100 to 1000 on the green peak.
    static void Fill(ZarvoLegacy::CZarvoAssayEngine& engine, const ZarvoSolvaneZOD::Edition& edition)
    {
        // The four arguments are X, Y of one corner and X, Y of the opposite one: (2, 4, 4, 0)
        // spans 2 to 4 decades of FSC and 0 to 4 of the fluorescence. The events at 3 decades of
        // FSC lie inside for either colour value, those at 1 decade outside.
        auto* r0 = dynamic_cast<CZarvoRectRegion*>(Region(engine, 0));
        auto* r3 = dynamic_cast<CZarvoRectRegion*>(Region(engine, 3));
        r0->SetRect(2.0f, 4.0f, 4.0f, 0.0f);
        r3->SetRect(2.0f, 4.0f, 4.0f, 0.0f);
        // R1 parts the green values and R2 the red ones. At 2 decades the marker lies between the
        // two values in use, so 1.5 counts as negative and 2.5 as positive.
        dynamic_cast<CZarvoDotPlotMarker*>(Region(engine, 1))->SetXIntercept(2.0f);
        dynamic_cast<CZarvoDotPlotMarker*>(Region(engine, 2))->SetXIntercept(2.0f);
        // The histogram marker works on the linear parameter, hence bounds of 100 and 1000 and not
        // decades: 316 falls inside, 31.6 outside.
        auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(Region(engine, 4));
        histogram->SetLowerBound(100.0f);
        histogram->SetUpperBound(1000.0f);
        ZarvoLegacy::CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        // Fill may run several times on one engine, as the gate state test does for each of its
        // cases; without clearing, the counts would add up.
        repository.ClearAllEvents();
        // The slots are looked up by name because the colours change places: in the second edition
        // green is on PM3 and red on PM1, in the first green is on PM1 and red on PM2.
        const int green = repository.FindParameterNum(edition.green);
        const int red = repository.FindParameterNum(edition.red);
        const int greenLog = repository.FindParameterNum(edition.second ? "PM3LogMax" : "PM1LogMax");
        const int redLog = repository.FindParameterNum(edition.second ? "PM1LogMax" : "PM2LogMax");
        // An ASSERT leaves Fill alone and not the test that called it, and it needs a function
        // returning void, which is why Fill hands nothing back.
        ASSERT_TRUE(green >= 0 && red >= 0 && greenLog >= 0 && redLog >= 0);
        for (int i = 0; i < 12; ++i)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            // The two ranges overlap so that each quadrant has events: 0 to 2 are green alone
            // (mid), 3 and 4 both (late), 5 and 6 red alone (dead), 7 to 11 neither (live).
            const bool g = i <= 4, r = i >= 3 && i <= 6;
            event->SetParamValue(green, g ? 316.0f : 31.6f);
            event->SetParamValue(red, r ? 316.0f : 31.6f);
            event->SetParamValue(greenLog, g ? 2.5f : 1.5f);
            event->SetParamValue(redLog, r ? 2.5f : 1.5f);
            // Slot 7 is FSCLogMax in both editions' parameter lists, so it needs no look-up.
            event->SetParamValue(7, i < 10 ? 3.0f : 1.0f);
        }
        repository.SetTimeStamp(1700000000);
        // Regions come before gates, since a gate's definition is a formula over the regions, such
        // as "R0 AND R1". A test that moves a rectangle or marker later has to evaluate both again
        // before it reads populations.
        engine.GetRegionGatingEngine()->EvaluateAllRegions();
        engine.GetRegionGatingEngine()->EvaluateAllGates();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A file that is missing or cannot be opened gives the same empty array as an empty file.
    QByteArray Bytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens the file with mode 2 if it exists and with mode 1 if not, so a second call with the
    // same name adds a row to the same file. The file is closed whether or not the data set was
    // written, and the result of the append is handed back for the caller to judge.
    int Append(ZarvoLegacy::CZarvoAssayEngine& engine, const QString& name)
    {
        CZarvoCSVFile* csv = nullptr;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a method that returns a value.
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(Path(name).toStdString(),
                                                             QFile::exists(Path(name)) ? 2 : 1, csv),
                  0);
        const int result = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
        return result;
    }
    // Splits the file at its CR LF ends; the flag comes back false when a line lacks them, which
    // is reported here, so each test that reads lines checks the line ends too.
    std::vector<std::string> Lines(const QString& name)
    {
        bool whole = false;
        const std::vector<std::string> lines = ZarvoLegacyTest::CrlfLines(Bytes(name).toStdString(), whole);
        EXPECT_TRUE(whole) << "a line without CR LF";
        return lines;
    }
    // The WARNING entries that name the other edition.
    static int OtherEditionWarnings(ZarvoLegacy::CZarvoAssayEngine& engine)
    {
        int count = 0;
        for (int i = 0; i < engine.GetNumLogEntries(); ++i)
        {
            // The log goes on growing over a test, so the count covers all entries so far; a
            // caller takes it before and after a step and uses the difference.
            int type = 0;
            std::string text;
            engine.GetLogEntry(i, type, text);
            count += type == 4 && text.find("other edition") != std::string::npos;
        }
        return count;
    }
    // A fresh file's row.
    std::vector<std::string> Row(ZarvoLegacy::CZarvoAssayEngine& engine)
    {
        // Each call uses a new name, so the file holds the header block and one row, and the last
        // line is that row. An empty file gives an empty vector, which a caller indexing by column
        // has to rule out first.
        const QString name = QStringLiteral("r%1.csv").arg(files++);
        EXPECT_EQ(Append(engine, name), 0);
        const std::vector<std::string> lines = Lines(name);
        return lines.empty() ? std::vector<std::string>() : Fields(lines.back());
    }
};
} // namespace

TEST_F(LegacySolvaneZODEngineTest, TheSubstitutionReplacesEveryKeyAtOnce)
{
    // The table sends PM1 to PM3 and PM2 to PM1, so one key's result is another key. Replaced one
    // after the other, beginning with PM2, "PM1 PM2" would become "PM1 PM1" and then "PM3 PM3";
    // replaced at once it becomes "PM3 PM1".
    const auto& table = ZarvoSolvaneZOD::SecondEditionSubstitution();
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"PM1 PM2", "PM3 PM1"},
                 {"FSC vs PM2 Dot Plot Gated PM1 Histogram Gated", "FSC vs PM1 Dot Plot Gated PM3 Histogram Gated"},
                 {"FSCvsPM2 Events of Interest", "FSCvsPM1 Events of Interest"},
                 {"FL2-PL FL1-P", "FL3-PL FL1-P"},
                 {"SR-VAD-FMK", "SR-VAD-FMK"},
                 {"", ""}};
    // The short names follow a rule of their own, FL2 to FL3 with FL1 kept, while a text without a
    // key and an empty text come back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(ZarvoSolvaneZOD::Substitute(c.text, table), c.expected) << c.text;
}

// Both editions' set-up against the full lists: the second edition's texts are written out here, not
// derived, so a fault of the substitution shows.
TEST_F(LegacySolvaneZODEngineTest, AfterInitializeParametersRegionsAndGatesAreTheEditionsFullLists)
{
    // Long and short name by slot. The second edition keeps PM1 in slots 2, 3 and 8 and puts PM3
    // where PM2 was, in 4, 5 and 9: its green parameter therefore comes after its red one.
    const char* const parameters[2][10][2] = {
        {{"FSCMax", "FS-P"}, {"FSCWidth", "FS-W"}, {"PM1Max", "FL1-P"}, {"PM1Width", "FL1-W"}, {"PM2Max", "FL2-P"},
         {"PM2Width", "FL2-W"}, {"TimeMax", "TIME"}, {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
         {"PM2LogMax", "FL2-PL"}},
        {{"FSCMax", "FS-P"}, {"FSCWidth", "FS-W"}, {"PM1Max", "FL1-P"}, {"PM1Width", "FL1-W"}, {"PM3Max", "FL3-P"},
         {"PM3Width", "FL3-W"}, {"TimeMax", "TIME"}, {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
         {"PM3LogMax", "FL3-PL"}}};
    // Name, X and Y parameter by region. The histogram marker has one parameter, so its Y text is
    // empty, as the loop below leaves it.
    const char* const regions[2][5][3] = {{{"Events of Interest", "FSCLogMax", "PM1LogMax"},
                                           {"SR-VAD-FMK", "PM1LogMax", "PM2LogMax"},
                                           {"7 - AAD", "PM2LogMax", "PM1LogMax"},
                                           {"FSCvsPM2 Events of Interest", "FSCLogMax", "PM2LogMax"},
                                           {"PM1 Histogram", "PM1Max", ""}},
                                          {{"Events of Interest", "FSCLogMax", "PM3LogMax"},
                                           {"SR-VAD-FMK", "PM3LogMax", "PM1LogMax"},
                                           {"7 - AAD", "PM1LogMax", "PM3LogMax"},
                                           {"FSCvsPM1 Events of Interest", "FSCLogMax", "PM1LogMax"},
                                           {"PM3 Histogram", "PM3Max", ""}}};
    // The first 13 gates have the same names and definitions in both editions. After gate 0 they
    // come in pairs: a population over all events, then the same one restricted to R0.
    const char* const common[13][2] = {{"Events of Interest", "R0"},
                                       {"Dead Cells", "(NOT R1) AND R2"},
                                       {"Dead Cells Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
                                       {"Late Apoptotic and Dying Cells", "R1 AND R2"},
                                       {"Late Apoptotic and Dying Cells Dot Plot Gated", "R0 AND R1 AND R2"},
                                       {"Live Cells", "(NOT R1) AND (NOT R2)"},
                                       {"Live Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
                                       {"Mid Apoptotic Cells", "R1 AND (NOT R2)"},
                                       {"Mid Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
                                       {"SR-VAD-FMK Positive", "R1"},
                                       {"SR-VAD-FMK Positive Dot Plot Gated", "R0 AND R1"},
                                       {"7-AAD Positive", "R2"},
                                       {"7-AAD Positive Dot Plot Gated", "R0 AND R2"}};
    // Gates 13 to 22, whose names carry the channel and thus differ by edition. Their definitions
    // do not: they repeat the gated populations with R3 in place of R0, then add the histogram
    // region R4 alone, with R0 and with R3.
    const char* const own[2][10] = {
        {"FSCvsPM2 Events of Interest", "Dead Cells FSCvsPM2 Dot Plot Gated",
         "Late Apoptotic and Dying Cells FSCvsPM2 Dot Plot Gated", "Live Cells FSCvsPM2 Dot Plot Gated",
         "Mid Apoptotic Cells FSCvsPM2 Dot Plot Gated", "SR-VAD-FMK Positive FSCvsPM2 Dot Plot Gated",
         "7-AAD Positive FSCvsPM2 Dot Plot Gated", "PM1 Histogram Gated",
         "FSC vs PM1 Dot Plot Gated PM1 Histogram Gated", "FSC vs PM2 Dot Plot Gated PM1 Histogram Gated"},
        {"FSCvsPM1 Events of Interest", "Dead Cells FSCvsPM1 Dot Plot Gated",
         "Late Apoptotic and Dying Cells FSCvsPM1 Dot Plot Gated", "Live Cells FSCvsPM1 Dot Plot Gated",
         "Mid Apoptotic Cells FSCvsPM1 Dot Plot Gated", "SR-VAD-FMK Positive FSCvsPM1 Dot Plot Gated",
         "7-AAD Positive FSCvsPM1 Dot Plot Gated", "PM3 Histogram Gated",
         "FSC vs PM3 Dot Plot Gated PM3 Histogram Gated", "FSC vs PM1 Dot Plot Gated PM3 Histogram Gated"}};
    const char* const ownDefinitions[10] = {"R3",        "R3 AND (NOT R1) AND R2", "R3 AND R1 AND R2",
                                            "R3 AND (NOT R1) AND (NOT R2)", "R3 AND R1 AND (NOT R2)",
                                            "R3 AND R1", "R3 AND R2", "R4", "R0 AND R4", "R3 AND R4"};
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (int e = 0; e < 2; ++e)
    {
        ZarvoLegacy::CZarvoAssayEngine& engine = *engines[e];
        std::string name, ext;
        engine.GetName(name);
        engine.GetExtName(ext);
        EXPECT_EQ(name + "/" + ext, "SolvaneZOD/ZOD");
        EXPECT_EQ(engine.GetDotPlotAxis(), 0);
        for (int p = 0; p < 10; ++p)
        {
            std::string n, s;
            engine.GetActiveEventRepository()->GetParameterName(p, n, s);
            EXPECT_EQ(n + "/" + s, std::string(parameters[e][p][0]) + "/" + parameters[e][p][1]) << e << " " << p;
        }
        // ASSERT, because the loop that follows indexes the regions and uses each pointer without
        // a check.
        ASSERT_EQ(engine.GetRegionGatingEngine()->GetNumRegions(), 5);
        for (int r = 0; r < 5; ++r)
        {
            CZarvoRegion* region = Region(engine, r);
            std::string x, y;
            // The type of a region is checked through its index: rectangles at 0 and 3, dot plot
            // markers at 1 and 2, and what is neither has to be the histogram marker at 4.
            if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
            {
                ASSERT_TRUE(r == 0 || r == 3);
                rect->GetParamNames(x, y);
                // Started at -1 so that a GetRect that filled nothing would show: the sum would be
                // -1111. The weights give each coordinate its own decimal place, so one comparison
                // covers all four.
                float a = -1, b = -1, c = -1, d = -1;
                rect->GetRect(a, b, c, d);
                EXPECT_EQ(a + b * 10 + c * 100 + d * 1000, 1100.0f) << r; // 0, 0, 1, 1
            }
            else if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
            {
                ASSERT_TRUE(r == 1 || r == 2);
                marker->GetParamNames(x, y);
                EXPECT_EQ(marker->GetXIntercept() + marker->GetRotation(), 0.0f);
            }
            else
            {
                auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(region);
                ASSERT_TRUE(histogram && r == 4);
                histogram->GetParamName(x);
                EXPECT_EQ(histogram->GetLowerBound() + histogram->GetUpperBound(), 0.0f);
            }
            std::string regionName;
            region->GetName(regionName);
            EXPECT_EQ(regionName + "|" + x + "|" + y,
                      std::string(regions[e][r][0]) + "|" + regions[e][r][1] + "|" + regions[e][r][2]);
            EXPECT_TRUE(region->IsActive());
        }
        ASSERT_EQ(engine.GetRegionGatingEngine()->GetNumGates(), 23);
        for (int g = 0; g < 23; ++g)
        {
            std::string gateName, definition;
            Gate(engine, g)->GetName(gateName);
            Gate(engine, g)->GetDefinition(definition);
            // Below 13 the shared list applies, from there on the edition's own. Gate 20 of the
            // first edition, for example, takes entry 7: "PM1 Histogram Gated=R4".
            const std::string expected = g < 13 ? std::string(common[g][0]) + "=" + common[g][1]
                                                : std::string(own[e][g - 13]) + "=" + ownDefinitions[g - 13];
            EXPECT_EQ(gateName + "=" + definition, expected) << e << " " << g;
            EXPECT_TRUE(Gate(engine, g)->IsActive());
        }
    }
}

TEST_F(LegacySolvaneZODEngineTest, TheSecondEditionSelectsPM1AndPM3UnlessTheBaseFails)
{
    // The third-channel flag is the run driver's, which both editions here share: the second set it last.
    EXPECT_EQ(instrument.run.GetPMTstoUse(), 5);
    EXPECT_TRUE(second.GetPM3InUse());
    EXPECT_TRUE(instrument.run.GetPM3InUse());
    // Lets the set-up fail at the protocols, while everything else is the second edition's, to
    // show that the PM1 and PM3 selection is made after the base has succeeded.
    class CFailing : public CZarvoSolvanePlusv2AssayEngineTivan96
    {
    public:
        int PrepareProtocols() override { return 1; }
    };
    // A separate instrument, since the fixture's own already carries the second edition's
    // selection and would hide that the failed set-up left it unmade.
    CSettingsInstrument other;
    CFailing failing;
    EXPECT_EQ(failing.Initialize(&other), 1);
    // The selection stays at 3, the same value the first edition leaves behind, and not at the 5
    // of a successful second edition.
    EXPECT_EQ(other.run.GetPMTstoUse(), 3);
    EXPECT_FALSE(failing.GetPM3InUse());
    CFirst plain;
    CSettingsInstrument third;
    ASSERT_EQ(plain.Initialize(&third), 0);
    EXPECT_EQ(third.run.GetPMTstoUse(), 3);
    EXPECT_FALSE(plain.GetPM3InUse()) << "the first edition reads no third channel";
    plain.Shutdown();
}

// The second edition reads SR-VAD-FMK on PM3: the frame's first channel fills the slots it names PM3.
TEST_F(LegacySolvaneZODEngineTest, TheSecondEditionsPM3SlotsCarryTheFramesPM3Channel)
{
    // One frame goes to both engines, so what differs in the events comes from the editions alone.
    // Each channel has its own value, which makes a swapped slot visible.
    const float linear[4] = {300.0f, 200.0f, 100.0f, 50.0f}; // PM3, PM2, PM1, FSC
    const float logarithm[4] = {2.4f, 2.3f, 2.0f, 1.7f};
    CZarvoEvent* events[2] = {};
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (int e = 0; e < 2; ++e)
    {
        ASSERT_EQ(engines[e]->GetActiveEventRepository()->CreateEventA(events[e]), 0);
        // The 7 ends up in the three width slots and the 9 in the time slot, as the expected
        // values show.
        engines[e]->SetEventParameters(linear, logarithm, 4, 7.0f, 0.0f, 9.0f, events[e]);
    }
    // The rows differ in slots 4 and 9: 200 and 2.3 from the frame's PM2 channel in the first
    // edition, 300 and 2.4 from its PM3 channel in the second. PM1 stays in slots 2 and 8 in both.
    const float expected[2][10] = {{50, 7, 100, 7, 200, 7, 9, 1.7f, 2.0f, 2.3f}, {50, 7, 100, 7, 300, 7, 9, 1.7f, 2.0f, 2.4f}};
    for (int e = 0; e < 2; ++e)
        for (int p = 0; p < 10; ++p)
            EXPECT_FLOAT_EQ(events[e]->Values()[p], expected[e][p]) << e << " " << p;
}

// Six protocols in order in each edition, the cleanings' first descriptions emptied; the first edition runs
// the apoptosis-enzyme assay's plate protocols as its own, the second its own of version 3.0.
TEST_F(LegacySolvaneZODEngineTest, SixProtocolsInOrderWithTheCleaningsFirstDescriptionsEmpty)
{
    const std::vector<CZarvoProtocol*>* lists[2] = {&first.Protocols(), &second.Protocols()};
    // This version applies to the settings and sampling protocols; the sequencer and the three
    // maintenance protocols report 1.3 in both editions.
    const char* const versions[2] = {"1.3", "3.0"};
    for (int e = 0; e < 2; ++e)
    {
        const std::vector<CZarvoProtocol*>& list = *lists[e];
        // ASSERT, because entries 1, 2, 3 and 5 are taken by index further down.
        ASSERT_EQ(list.size(), 6u);
        std::string text;
        for (CZarvoProtocol* p : list)
        {
            std::string name, version;
            p->GetProtocolName(name);
            p->GetProtocolVersion(version);
            text += name + " " + version + "|";
        }
        EXPECT_EQ(text, "Zarvo Sequencer 1.3|Adjust Settings Protocol " + std::string(versions[e]) +
                            "|Sampling Protocol " + versions[e] +
                            "|Quick Clean Protocol 1.3|Pump Reset Protocol 1.3|Back Flush Protocol 1.3|");
        // Entries 3 and 5 are the quick clean and the back flush; the pump reset between them is
        // not held to an empty first description.
        EXPECT_EQ(FirstStep(list[3]), "");
        EXPECT_EQ(FirstStep(list[5]), "");
    }
    // The names are the same in both editions and the versions are just text, so the casts check
    // which classes actually stand behind entries 1 and 2.
    EXPECT_TRUE(dynamic_cast<CZarvoMultiDrevaneAdjustSettingsProtocolTivan96*>(first.Protocols()[1]));
    EXPECT_TRUE(dynamic_cast<CZarvoMultiDrevaneSamplingProtocolTivan96*>(first.Protocols()[2]));
    EXPECT_TRUE(dynamic_cast<CZarvoSolvaneZODAdjustSettingsProtocolTivan96*>(second.Protocols()[1]));
    EXPECT_TRUE(dynamic_cast<CZarvoSolvaneZODSamplingProtocolTivan96*>(second.Protocols()[2]));
    // Without an instrument the step machines cannot be bound: the set-up says so.
    CZarvoSolvanePlusv2AssayEngineTivan96 bare;
    // Shutdown is called after the failed set-up as well, so it has to cope with an engine that
    // was initialised in part.
    EXPECT_NE(bare.Initialize(nullptr), 0);
    bare.Shutdown();
}

TEST_F(LegacySolvaneZODEngineTest, TheSecondEditionsStepTables)
{
    // The step records as the table holds them: description, time, F when the operator may force it on.
    struct CAdjust : CZarvoSolvaneZODAdjustSettingsProtocolTivan96
    {
        using CZarvoProtocol::Step;
    };
    // The using declaration makes the inherited Step public in the derived struct, so the test can
    // read the records without a change to the protocol classes.
    struct CSampling : CZarvoSolvaneZODSamplingProtocolTivan96
    {
        using CZarvoProtocol::Step;
    };
    CAdjust adjust;
    CSampling sampling;
    ASSERT_EQ(adjust.Create(&second), 0);
    ASSERT_EQ(sampling.Create(&second), 0);
    // Generic, so that one function serves both structs. Steps are numbered from 1 up to and
    // including the step count. The fifth sampling step, for example, reads "Acquiring...
    // 120000F": 120000 allocated, and the operator may force it on.
    const auto table = [](const auto& p)
    {
        std::string text;
        for (int s = 1; s <= p.GetStepCount(); ++s)
        {
            const ZarvoProtocolStep* step = p.Step(s);
            text += step->description + " " + std::to_string(step->timeAllocated) +
                    (step->allowForcedNextStep ? "F" : "") + "|";
        }
        return text;
    };
    // The text holds all 16 steps in order, repeated descriptions included, so a step that is
    // dropped, doubled or moved shows even where its neighbour has the same description.
    EXPECT_EQ(table(adjust), "Waste Cycle 10000|End of Waste Cycle 1000|Establishing Steady Flow 5000|Setting "
                             "Thresholds... 3000|Thresholds Set 100|Thresholds Set 100|Adjust Settings... 300000F|End "
                             "of Settings 1000|End of Settings 1000|Waste Cycle 10000|End of Waste Cycle 1000|Setting "
                             "Thresholds... 1000|Setting Thresholds... 3000|Thresholds Set 100|Thresholds Set "
                             "100|Adjust Settings Completed 0|");
    EXPECT_EQ(table(sampling), "Start of Experiment 1000|Purging System... 3000|Establishing Steady Flow "
                               "5000|Acquiring 10|Acquiring... 120000F|Acquisition Complete 1000|Calculating... "
                               "1000|Waste Cycle 10000|End of Waste Cycle 1000|Current Sample Acquired 0|");
    EXPECT_EQ(adjust.BaselineCapacity(), 500000);
}

TEST_F(LegacySolvaneZODEngineTest, TheHeaderBlockOfEachEdition)
{
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (int e = 0; e < 2; ++e)
    {
        // Each edition fills its own parameters, since the names to look up differ.
        Fill(*engines[e], e ? ZarvoSolvaneZOD::SecondEdition() : ZarvoSolvaneZOD::FirstEdition());
        const QString name = QStringLiteral("h%1.csv").arg(e);
        // Two appends to one file: the header block has to appear once, followed by two rows.
        ASSERT_EQ(Append(*engines[e], name), 0);
        ASSERT_EQ(Append(*engines[e], name), 0);
        const std::vector<std::string> lines = Lines(name);
        // The second edition begins its header with a date line, so each later line stands one
        // further down. Without it there are 8 lines: three of identification, a blank one, group
        // titles, column names and two rows.
        const size_t date = e ? 1 : 0;
        ASSERT_EQ(lines.size(), 8u + date) << e;
        if (e)
        {
            EXPECT_EQ(lines[0].rfind("Date - ", 0), 0u);
            // The date is the day of the run, so its length is compared and not its value.
            EXPECT_EQ(lines[0].size(), std::string("Date - 05-MAR-2005").size());
        }
        EXPECT_EQ(lines[date], "Instrument Serial Number - N/A");
        EXPECT_EQ(lines[date + 1], "Software Name - SolvaneZOD");
        EXPECT_EQ(lines[date + 2], "Version Number - 3.0.0.0");
        EXPECT_EQ(lines[date + 3], "");
        const std::string& groups = lines[date + 4];
        const std::string& columns = lines[date + 5];
        EXPECT_EQ(groups.rfind(",,,, Total Cell Count By Region,,,,,,Total Cell Concentration", 0), 0u);
        // The commas after the last title keep the columns below it: the second edition has two
        // more because of the compensation columns.
        const std::string voltages = e ? " Voltages,,,,,," : " Voltages,,,,";
        EXPECT_EQ(groups.substr(groups.size() - voltages.size()), voltages);
        EXPECT_NE(groups.find(e ? "%CV Fluorescence for PM3/Green Signal (Total Population)"
                                : "%CV Fluorescence for PM1/Green Signal (Total Population)"),
                  std::string::npos);
        // In a printf format a percent sign is written twice; a pair in the output would mean the
        // text was written without being formatted.
        EXPECT_EQ(groups.find("%%"), std::string::npos);
        EXPECT_EQ(Fields(columns).size(), size_t(e ? 171 : 169) + 1); // the empty field after the last comma
        // The micro sign is the single byte B5, as in Latin-1. In UTF-8 another byte would stand
        // between the bracket and B5, and the search would fail.
        EXPECT_NE(columns.find(e ? " PM1, PM3, PM1 Compensation, PM3 Compensation, FSC Gain, FSC Threshold, Flow "
                                   "Rate (\xB5L/s),"
                                 : " PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s),"),
                  std::string::npos);
        EXPECT_NE(columns.find(e ? "  PM3 Gated Events Count," : "  PM1 Gated Events Count,"), std::string::npos);
        EXPECT_NE(columns.find("  % Inside Gate, % Outside Gate,"), std::string::npos);
        EXPECT_EQ(std::count(columns.begin(), columns.end(), '\xB5'), 4);
        // A row has to have as many fields as the column line, or its values would stand under the
        // wrong names.
        EXPECT_EQ(Fields(lines.back()).size(), Fields(columns).size());
        // Each title stands above the first column of its block.
        const std::vector<std::string> titles = Fields(groups), cells = Fields(columns);
        // Titles and columns are matched by position. Fields drops the blank in front of a cell,
        // so the names here are written without it.
        const struct
        {
            const char* group;
            const char* column;
        } above[] = {{"Total Cell Count By Region", "LL"}, {"Gated Cell Count By Region", "LL"},
                     {"Total Events", e ? "PM3 All Events Mean" : "PM1 All Events Mean"},
                     {"Dot Plot Gate Position", "X1"}, {"Voltages", "PM1"}};
        for (const auto& a : above)
        {
            // A title that is not found gives the position after the last title, which then fails
            // one of the two checks below.
            const size_t at = size_t(std::find(titles.begin(), titles.end(), a.group) - titles.begin());
            ASSERT_LT(at, cells.size()) << a.group;
            EXPECT_EQ(cells[at], a.column) << a.group;
        }
    }
    // A worklist adds its column and its cell, the name as it is.
    second.SetWorklistFileName("plate a.zwl");
    // A new file, because the column line is written with the header block and the earlier files
    // already have theirs.
    ASSERT_EQ(Append(second, QStringLiteral("w.csv")), 0);
    const std::vector<std::string> lines = Lines(QStringLiteral("w.csv"));
    EXPECT_EQ(Fields(lines[6]).back(), "WorkList");
    // The count stays at 172 although a cell was added: the name takes the place of the empty
    // field that otherwise follows the last comma.
    EXPECT_EQ(Fields(lines[7]).size(), 172u);
    EXPECT_EQ(Fields(lines[7]).back(), "plate a.zwl");
}

// The gate tables of both editions: which groups carry values and which placeholders, by the gates on.
TEST_F(LegacySolvaneZODEngineTest, TheGateStatesChooseTheGroupsWithValues)
{
    const struct
    {
        // After the gates switched off and the label, each flag says whether a block carries
        // values (true) or placeholders (false): the totals and the crossing, the gated count, the
        // quadrant counts, the six-gate means, inside and outside, the histogram, its second half,
        // and the rectangle.
        int edition;
        std::vector<int> off;
        const char* label;
        bool totals, gatedCount, quadrant, six, inside, histogram, second, rect;
    } cases[] = {
        // All gates on: the histogram condition turns the totals and the crossing off.
        {0, {}, "FSC vs PM1 gated", false, true, true, true, true, true, true, true},
        {1, {}, "FSC vs PM3 gated", false, true, true, true, true, true, true, true},
        // Gate 0 off, 13 on: the FSC vs PM2 (PM1) dot plot's gates take the roles.
        {0, {0}, "FSC vs PM2 gated", false, true, true, true, true, true, true, true},
        {1, {0}, "FSC vs PM1 gated", false, true, true, true, true, true, true, true},
        // Neither dot plot: the first edition still counts the roles' gates; the second gives no gated count.
        {0, {0, 13}, "No", false, true, true, true, true, true, true, false},
        {1, {0, 13}, "No", false, false, true, true, true, true, true, false},
        // No histogram gate: the totals and the crossing, 24 placeholders.
        {0, {20, 21, 22}, "FSC vs PM1 gated", true, true, true, true, true, false, false, true},
        {1, {20, 21, 22}, "FSC vs PM3 gated", true, true, true, true, true, false, false, true},
        // A quadrant gate off: its groups are placeholders, the second edition still counts E.
        {0, {2}, "FSC vs PM1 gated", false, false, false, false, true, true, true, true},
        {1, {2}, "FSC vs PM3 gated", false, true, false, false, true, true, true, true},
        // A positive gate off: the six-gate groups only.
        {0, {10}, "FSC vs PM1 gated", false, true, true, false, true, true, true, true},
        // No quadrant and no second histogram: nothing inside.
        {1, {2, 21, 22}, "FSC vs PM3 gated", false, true, false, false, false, true, false, true},
    };
    for (const auto& c : cases)
    {
        // The cast gives the conditional expression a common type: the two engine classes do not
        // derive from each other, so the compiler could not choose one.
        ZarvoLegacy::CZarvoAssayEngine& engine = c.edition ? static_cast<ZarvoLegacy::CZarvoAssayEngine&>(second) : first;
        const ZarvoSolvaneZOD::Edition& edition = c.edition ? ZarvoSolvaneZOD::SecondEdition() : ZarvoSolvaneZOD::FirstEdition();
        Fill(engine, edition);
        // Switches all gates on first and then the case's own off one by one, since AllGatesBut
        // takes an initializer list and the case holds a vector.
        AllGatesBut(engine, {});
        for (int g : c.off)
            Gate(engine, g)->SetState(0);
        const std::vector<std::string> row = Row(engine);
        // The placeholder differs by edition, so a block filled with the other edition's dashes
        // does not count as blank.
        const std::string dash = c.edition ? "---" : "-";
        const size_t width = c.edition ? 173 : 171; // with the empty fields of the worklist and the line's end
        ASSERT_EQ(row.size(), width - 1) << c.label;
        // True when the whole block is placeholders. A block with a single value in it is not
        // blank, so a true flag in the table asks for at least one value and not for a full block.
        const auto blank = [&](size_t at, int count) { return Slice(row, at, size_t(count)) == Repeat(dash, count); };
        const std::string where = std::to_string(c.edition) + " " + c.label + " off " + std::to_string(c.off.size());
        EXPECT_EQ(row[kLabel], c.label) << where;
        EXPECT_EQ(blank(kTotalCounts, 12), !c.totals) << where;
        EXPECT_EQ(blank(kTotalPercent, 42), !c.totals) << where;
        EXPECT_EQ(blank(kCrossing, 4), !c.totals) << where;
        EXPECT_EQ(row[kGatedCount] == dash, !c.gatedCount) << where;
        EXPECT_EQ(blank(kGatedCounts, 18), !c.quadrant) << where;
        EXPECT_EQ(blank(kCellCountTotal + 1, 6), !c.quadrant) << where;
        // The total cell count is the one cell expected to hold a value in each case, whatever the
        // gates are: all twelve events.
        EXPECT_EQ(row[kCellCountTotal], "12") << where;
        EXPECT_EQ(blank(kGatedMeans, 36), !c.six) << where;
        EXPECT_EQ(blank(kInside, 2), !c.inside) << where;
        EXPECT_EQ(blank(kHistogram, 24), !c.histogram) << where;
        // Checked while the histogram block has values; without them all 24 cells, the second half
        // included, were already found blank.
        if (c.histogram) {
            EXPECT_EQ(blank(kSecondHistogram, 11), !c.second) << where;
        }
        EXPECT_EQ(blank(kRect, 4), !c.rect) << where;
        // The second edition leaves the gated concentration out when no dot plot is gated.
        EXPECT_EQ(row[kConcentrations + 1] == dash, c.edition == 1 && !c.gatedCount) << where;
        EXPECT_NE(row[kConcentrations + 2], dash) << where;
    }
}

// The roles' counts and sums on the twelve events: green 0-4, red 3-6, events 10 and 11 outside the
// rectangles. Live 5, 9 (and 7, 8) inside: LL 7-9 + 5; mid 0-2; late 3-4; dead 5-6.
TEST_F(LegacySolvaneZODEngineTest, TheCountsSumsAndPercentagesOfTheRoles)
{
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (int e = 0; e < 2; ++e)
    {
        const ZarvoSolvaneZOD::Edition& edition = e ? ZarvoSolvaneZOD::SecondEdition() : ZarvoSolvaneZOD::FirstEdition();
        Fill(*engines[e], edition);
        // Gates 13 to 22 are off, so R0 gives the gated populations and no histogram gate turns
        // the totals into placeholders.
        GatesOn(*engines[e], {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        const std::vector<std::string> row = Row(*engines[e]);
        // All events: live 5 (7-11), mid 3 (0-2), late 2 (3-4), dead 2 (5-6); gated: live 3 (7-9).
        EXPECT_EQ(Slice(row, kTotalCounts, 6), "5|3|2|2|5|4") << e;
        // Events 10 and 11 lie outside R0, which leaves 10 of the 12.
        EXPECT_EQ(row[kGatedCount], "10") << e;
        // Compared with the totals, the live ones alone shrink, from 5 to 3, as events 10 and 11
        // carry neither colour.
        EXPECT_EQ(Slice(row, kGatedCounts, 6), "3|3|2|2|5|4") << e;
        // The same counts divided by the 10 gated events, 3 of 10 giving 30.00. They are the last
        // six of the block's 18 cells.
        EXPECT_EQ(Slice(row, kGatedCounts + 12, 6), "30.00|30.00|20.00|20.00|50.00|40.00") << e; // of gated
        // Now divided by all 12 events: 3 of 12 is 25.00, 2 of 12 is 16.67.
        EXPECT_EQ(Slice(row, kCellCountTotal + 1, 6), "25.00|25.00|16.67|16.67|41.67|33.33") << e; // of total
        // The ungated counts over all 12 events, so live is 5 of 12, 41.67, and not the 25.00 of
        // its gated count.
        EXPECT_EQ(Slice(row, kTotalPercent, 6), "41.67|25.00|16.67|16.67|41.67|33.33") << e;
        // Inside the rectangle: 10 of 12.
        EXPECT_EQ(Slice(row, kInside, 2), "83.33|16.67") << e;
        // Mean green of live, mid, late, dead, SR-VAD-FMK positive, 7-AAD positive (gated).
        EXPECT_EQ(Slice(row, kGatedMeans, 6), "31.60|316.00|316.00|31.60|316.00|173.80") << e;
        // The %CV of a population with one value is 0; of the 7-AAD positive ones' green it is not.
        EXPECT_EQ(Slice(row, kGatedMeans + 12, 4), "0.00|0.00|0.00|0.00") << e;
        // Events 3 and 4 have green 316, events 5 and 6 have 31.6, so the mean is 173.8 and the
        // spread is not 0. The cell is the sixth of the %CV group.
        EXPECT_NE(row[kGatedMeans + 17], "0.00") << e;
        // No readings: no volume, so no concentration.
        EXPECT_EQ(Slice(row, kTotalCounts + 6, 6), "0.00|0.00|0.00|0.00|0.00|0.00") << e;
        // The first two cells are written with one decimal and the third with two.
        EXPECT_EQ(Slice(row, kConcentrations, 3), "0.0|0.0|0.00") << e;
    }
}

TEST_F(LegacySolvaneZODEngineTest, TheRectangleAndTheQuadrantCrossing)
{
    Fill(first, ZarvoSolvaneZOD::FirstEdition());
    // The three histogram gates have to be off, or the crossing cells would be placeholders.
    AllGatesBut(first, {20, 21, 22});
    auto* r0 = dynamic_cast<CZarvoRectRegion*>(Region(first, 0));
    auto* r1 = dynamic_cast<CZarvoDotPlotMarker*>(Region(first, 1));
    auto* r2 = dynamic_cast<CZarvoDotPlotMarker*>(Region(first, 2));
    // Moves the region without evaluating it again: the rectangle and crossing cells come from the
    // regions' own settings, and the population cells are not read in this test.
    r0->SetRect(1.5f, 4.0f, 2.0f, 0.0f);
    r1->SetXIntercept(2.0f);
    r2->SetXIntercept(3.0f);
    std::vector<std::string> row = Row(first);
    // The cells follow SetRect's order, each as a power of ten: 1.5 gives 31.62, 4 gives 10000.00,
    // 2 gives 100.00 and 0 gives 1.00.
    EXPECT_EQ(Slice(row, kRect, 4), "31.62|10000.00|100.00|1.00");
    // With no rotation the crossing is R1's intercept on X and R2's on Y: 10^2 and 10^3, followed
    // by the two rotations.
    EXPECT_EQ(Slice(row, kCrossing, 4), "100|1000|0|0");
    // Without "Log" in R0's X parameter, X is written as stored.
    r0->SetParamNames("FSCMax", "PM1LogMax");
    row = Row(first);
    // The first and third cells are X and now stay 1.50 and 2.00, while Y, whose parameter name
    // still has "Log" in it, goes on being converted.
    EXPECT_EQ(Slice(row, kRect, 4), "1.50|10000.00|2.00|1.00");

    const struct
    {
        // Intercept and rotation of R1, then of R2. A null text marks the case in which just the
        // two angle cells are compared.
        float a1, r1, a2, r2;
        const char* cells;
    } crossings[] = {
        {2.0f, 0.0f, 3.0f, 0.0f, "100|1000|0|0"},
        // Lines that never cross: Y is 0, X the first intercept.
        {1.0f, 45.0f, 2.0f, 45.0f, "10|1|45|45"},
        // Angles truncated towards zero; 10^X rounded up only above a half.
        {0.1f, -30.5f, 0.0f, 10.9f, nullptr},
        // Too far for an int: the cell is the int range's end, not an overflow.
        {40.0f, 0.0f, -40.0f, 0.0f, "2147483647|0|0|0"},
    };
    // Each pass sets all four values, so no rotation is left over from the case before.
    for (const auto& c : crossings)
    {
        r1->SetXIntercept(c.a1);
        r1->SetRotation(c.r1);
        r2->SetXIntercept(c.a2);
        r2->SetRotation(c.r2);
        row = Row(first);
        if (c.cells)
            EXPECT_EQ(Slice(row, kCrossing, 4), c.cells) << c.a1;
        else
            EXPECT_EQ(Slice(row, kCrossing + 2, 2), "-30|10");
    }
    const struct
    {
        // 10^0.39 is 2.45 and gives 2, 10^0.41 is 2.57 and gives 3, 10^-1 is 0.1 and gives 0. At
        // 12 decades the value exceeds an int and is held at INT_MAX.
        float decades;
        int position;
    } rounding[] = {{0.0f, 1}, {1.0f, 10}, {0.1760913f, 2}, {0.39f, 2}, {0.41f, 3}, {-1.0f, 0}, {12.0f, INT_MAX}};
    for (const auto& c : rounding)
        EXPECT_EQ(ZarvoSolvaneZODEngine::CrossingPosition(c.decades), c.position) << c.decades;
}

// Texts from outside stay in their cells, and the engine's own user names are left as they were.
TEST_F(LegacySolvaneZODEngineTest, TextsFromOutsideStayInTheirCells)
{
    Fill(first, ZarvoSolvaneZOD::FirstEdition());
    // A comma inside a text would open a new cell and shift the rest of the row, so it is written
    // as a semicolon. The field count of 170 shows that no cell was added.
    first.SetSampleID("A,B");
    first.SetUsers("lab,user", "Doe, Jane");
    const std::vector<std::string> row = Row(first);
    ASSERT_EQ(row.size(), 170u);
    EXPECT_EQ(row[1], "A;B");
    EXPECT_EQ(Slice(row, 167, 2), "lab;user|Doe; Jane");
    // The replacement is made for the row and not in the engine, which still holds the name with
    // its comma.
    EXPECT_EQ(first.Login(), "lab,user");
}

TEST_F(LegacySolvaneZODEngineTest, TheSecondEditionsVoltagesAndCompensation)
{
    Fill(second, ZarvoSolvaneZOD::SecondEdition());
    // Two different values, so that exchanged compensation cells would show; they follow the
    // voltages, written with one decimal.
    instrument.run.SetCompensationPM1(12.5f);
    instrument.run.SetCompensationPM3(0.0f);
    std::vector<std::string> row = Row(second);
    // 602 is 600 plus index 2, the third photomultiplier, so the row asks for PM3 and not for the
    // second channel.
    EXPECT_EQ(Slice(row, kVoltages, 4), "600|602|12.5|0.0");
    // The first engine has no events here; its settings cells depend on the run driver and not on
    // the events.
    row = Row(first);
    EXPECT_EQ(Slice(row, kVoltages, 2), "600|601");
    EXPECT_EQ(row.size(), 170u);
    // Without an instrument the cells stay 0.
    CSecond bare;
    bare.Initialize(nullptr);
    EXPECT_EQ(bare.WriteCSV(nullptr), 1);
    bare.Shutdown();
}

TEST_F(LegacySolvaneZODEngineTest, MissingPartsWriteNothingAndAFullDiskLeavesTheFileAsItWas)
{
    Fill(second, ZarvoSolvaneZOD::SecondEdition());
    EXPECT_EQ(second.WriteCSV(nullptr), 1);
    // The hook is given the number of bytes about to be written and returns how many the disk
    // takes; here half of each write, as on a disk that fills up.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_EQ(Append(second, QStringLiteral("f.csv")), 1);
    CZarvoFile::SetFaultHook(nullptr);
    // Nothing of the header block stays behind either: half a header would be taken for a complete
    // one by the next append.
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")).size(), 0);
    // With the hook gone the same name works again, so the failed attempt does not block the file.
    ASSERT_EQ(Append(second, QStringLiteral("f.csv")), 0);
    const QByteArray before = Bytes(QStringLiteral("f.csv"));
    // One byte short is the smallest shortfall and has to count as a failure like any other.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes - 1 : bytes; });
    EXPECT_EQ(Append(second, QStringLiteral("f.csv")), 1);
    CZarvoFile::SetFaultHook(nullptr);
    // The comparison covers the whole file: the part of the row that reached the disk was taken
    // back, and the earlier row is as it was.
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")), before);
}

// Both editions write "SOLVANEAFP": each reads the other's data sets, keeps their axis and says in a
// WARNING that their channels are not its own; another assay's data sets are incompatible.
TEST_F(LegacySolvaneZODEngineTest, EachEditionReadsTheOthersDataSetsWithAWarning)
{
    // 65537 is 65536 + 1, so just the 1 in its low 16 bits remains.
    first.SetDotPlotAxis(65537);
    EXPECT_EQ(first.GetDotPlotAxis(), 1);
    const std::string path = Path(QStringLiteral("z.fcs")).toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(first.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
    // The axis is changed after the session was opened, and the file is expected to hold -1: the
    // value is taken when the data set is written. It also shows that a negative axis keeps its
    // sign.
    first.SetDotPlotAxis(-1);
    ASSERT_EQ(first.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    second.SetDotPlotAxis(2);
    // The second edition writes into the session the first one opened, which puts data sets of
    // both editions into one file: 0 from the first, 1 from the second.
    ASSERT_EQ(second.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    first.GetPersistenceEngine()->CloseFCSSession(session, "");

    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(QString::fromStdString(path), 0), 0);
    const char* const axes[2] = {"-1", "2"};
    for (int d = 0; d < 2; ++d)
    {
        // Keywords are read from the data set parsed last, so the parse has to come before the two
        // look-ups.
        ASSERT_EQ(file.ParseDataset(d), 0);
        QString axis, type;
        file.GetKeywordValue(QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), axis);
        file.GetKeywordValue(QStringLiteral("ZRV$ASSAYTYPE"), type);
        EXPECT_EQ(axis.toStdString() + "|" + type.toStdString(), std::string(axes[d]) + "|SOLVANEAFP");
    }
    file.close();
    // Opened again so that the check of compatibility does not start from the data set parsed
    // above.
    ASSERT_EQ(file.Open(QString::fromStdString(path), 0), 0);
    EXPECT_TRUE(first.DetermineFCSAssayCompatibility(&file, false));
    EXPECT_TRUE(second.DetermineFCSAssayCompatibility(&file, false));
    file.close();

    ZarvoLegacy::CZarvoAssayEngine* readers[2] = {&first, &second};
    for (int r = 0; r < 2; ++r)
    {
        ASSERT_EQ(readers[r]->GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
        for (int d = 0; d < 2; ++d)
        {
            // Taken before each read, because the warnings of earlier reads stay in the log.
            const int before = OtherEditionWarnings(*readers[r]);
            // A value neither data set has, so the axis found afterwards can have come from the
            // file alone.
            readers[r]->SetDotPlotAxis(9);
            ASSERT_EQ(readers[r]->GetPersistenceEngine()->ReadFCSDataset(session, d), 0);
            EXPECT_EQ(readers[r]->GetDotPlotAxis(), d == 0 ? -1 : 2);
            // The reader and the data set have the same number when the edition reads its own
            // data, which gives no warning; the other's gives exactly one.
            EXPECT_EQ(OtherEditionWarnings(*readers[r]) - before, r == d ? 0 : 1) << r << " " << d;
        }
        readers[r]->GetPersistenceEngine()->CloseFCSSession(session, "");
    }

    // Another assay's data set.
    const std::string other = Path(QStringLiteral("t.fcs")).toStdString();
    // An engine of another assay, on the same instrument, writes a data set that both editions
    // have to refuse, whichever way the flag is set.
    CZarvoTramoAssayEngine tramo;
    ASSERT_EQ(tramo.Initialize(&instrument), 0);
    ASSERT_EQ(tramo.GetPersistenceEngine()->OpenFCSSession(other, 3, session), 0);
    ASSERT_EQ(tramo.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    tramo.GetPersistenceEngine()->CloseFCSSession(session, "");
    tramo.Shutdown();
    ASSERT_EQ(file.Open(QString::fromStdString(other), 0), 0);
    for (bool flag : {false, true})
    {
        EXPECT_FALSE(first.DetermineFCSAssayCompatibility(&file, flag));
        EXPECT_FALSE(second.DetermineFCSAssayCompatibility(&file, flag));
    }
    file.close();
    // The base's failure is passed on.
    EXPECT_NE(first.BeginReadFCS(nullptr), 0);
    EXPECT_NE(second.BeginWriteFCS(nullptr), 0);
}

TEST_F(LegacySolvaneZODEngineTest, TheFactoriesHandOutEitherEditionAndTheAxisExportsReachThem)
{
    // Both factories have the same function type, so their addresses can stand in one list.
    for (auto factory : {&CreateZarvoSolvanePlusAssayEngineTivan96, &CreateZarvoSolvanePlusV2AssayEngineTivan96})
    {
        const ZarvoHandle engine = factory(0);
        // A handle of 0 means that no engine was made, and the exports below would have nothing to
        // work on.
        ASSERT_NE(engine, 0);
        // The axis goes through the handle and is cut to its low 16 bits as in the method, so
        // 65537 is read back as 1.
        ZarvoSolvaneAssayEngine_SetDotPlotAxis(engine, 65537);
        EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(engine), 1);
        ShutdownZarvoAssayEngine(engine);
    }
}

// The row's one walk over the events gives each population what the single calculation gives it.
TEST_F(LegacySolvaneZODEngineTest, OneWalkGivesEachRequestTheStatisticsOfItsOwnCalculation)
{
    Fill(first, ZarvoSolvaneZOD::FirstEdition());
    // A null gate stands for all events. The list covers an ungated population, gates 3 and 12 on
    // different parameters, and a parameter that does not exist, which has to fail without
    // spoiling the other requests.
    std::vector<ZarvoLegacy::CZarvoAssayEngine::StatisticsRequest> requests = {
        {"PM1Max", nullptr}, {"PM2Max", Gate(first, 3)}, {"PM1Max", Gate(first, 12)}, {"NoSuchParameter", nullptr}};
    // The results are written into the requests themselves, next to the parameter and gate they
    // belong to.
    first.CalculateStatistics(requests);
    for (const auto& r : requests)
    {
        float mean = 0, median = 0, stdev = 0;
        // The values are compared for equality and not within a tolerance, so both ways have to
        // calculate in the same manner. For an unknown parameter the count has to be 0.
        const bool valid = first.CalculateStatistics(r.parameter, r.gate, mean, median, stdev);
        EXPECT_EQ(r.valid, valid) << r.parameter;
        EXPECT_EQ(r.mean, mean) << r.parameter;
        EXPECT_EQ(r.median, median) << r.parameter;
        EXPECT_EQ(r.stdev, stdev) << r.parameter;
        EXPECT_EQ(r.count, valid ? first.GetEventCount(r.gate) : 0) << r.parameter;
    }
}

// With gate 0 off and gate 13 on, gates 13 to 19 stand in the roles: the other dot plot's rectangle, here one
// that leaves the 7-AAD positive events out, gives the gated populations; the rectangle cells stay R0's.
TEST_F(LegacySolvaneZODEngineTest, TheOtherDotPlotsGatesTakeTheRolesWhenOnlyItsGateIsOn)
{
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (int e = 0; e < 2; ++e)
    {
        Fill(*engines[e], e ? ZarvoSolvaneZOD::SecondEdition() : ZarvoSolvaneZOD::FirstEdition());
        // Lowers the Y limit of R3 to 2 decades, so the red events at 2.5 fall outside and those
        // at 1.5 stay. R0 keeps its full height, so the counts tell which rectangle was used.
        dynamic_cast<CZarvoRectRegion*>(Region(*engines[e], 3))->SetRect(2.0f, 2.0f, 4.0f, 0.0f);
        // Fill has evaluated the former rectangle; without a second evaluation the events would
        // still count by it.
        engines[e]->GetRegionGatingEngine()->EvaluateAllRegions();
        engines[e]->GetRegionGatingEngine()->EvaluateAllGates();
        AllGatesBut(*engines[e], {0, 20, 21, 22});
        std::vector<std::string> row = Row(*engines[e]);
        EXPECT_EQ(row[kLabel], e ? "FSC vs PM1 gated" : "FSC vs PM2 gated");
        // Of the ten events with high FSC, 3 to 6 are red and drop out, which leaves 0 to 2 and 7
        // to 9.
        EXPECT_EQ(row[kGatedCount], "6") << e;
        // Live and mid keep three each, late and dead are empty, so the green positives are the
        // three mid ones and the red positives none.
        EXPECT_EQ(Slice(row, kGatedCounts, 6), "3|3|0|0|3|0") << e;
        EXPECT_EQ(Slice(row, kGatedCounts + 12, 6), "50.00|50.00|0.00|0.00|50.00|0.00") << e;
        // 6 of all 12 events, where R0 would give 83.33.
        EXPECT_EQ(Slice(row, kInside, 2), "50.00|50.00") << e;
        // The rectangle cells are R0's: 10^2 and 10^4 on its log X parameter.
        EXPECT_EQ(Slice(row, kRect, 4), "100.00|10000.00|10000.00|1.00") << e;
        // Gate 0 on again: its own rectangle's populations.
        Gate(*engines[e], 0)->SetState(1);
        // Gates 0 and 13 are now both on, and gate 0 takes precedence. The state alone was
        // changed, so the regions need no new evaluation.
        row = Row(*engines[e]);
        EXPECT_EQ(Slice(row, kGatedCounts, 6), "3|3|2|2|5|4") << e;
    }
}

// The base's keywords could not be written (the disk refused that write, the next ones it took): the data
// set's failure is reported rather than the assay's own keywords' success.
TEST_F(LegacySolvaneZODEngineTest, TheBaseKeywordsFailureIsPassedOn)
{
    ZarvoLegacy::CZarvoAssayEngine* engines[2] = {&first, &second};
    for (ZarvoLegacy::CZarvoAssayEngine* engine : engines)
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(Path(QStringLiteral("k.fcs")), 1), 0);
        // Gives the file the beginning of a data set, written before the hook is set so that this
        // write is not the one refused.
        ZarvoLegacyDataset::Begin(file, 0, true, "k", "sys");
        file.seek(0);
        // Counts the writes so that the first alone is refused. The hook holds it by reference, so
        // the hook has to be taken out before this variable goes out of scope.
        int writes = 0;
        CZarvoFile::SetFaultHook([&writes](ZarvoFileStep step, const QString&, qint64 bytes)
                                 { return step == ZarvoFileStep::Write && writes++ == 0 ? 0 : bytes; });
        EXPECT_NE(engine->BeginWriteFCS(&file), 0);
        CZarvoFile::SetFaultHook(nullptr);
        file.seek(0);
        // The same call on the same file succeeds once the disk takes every write, so the failure
        // above came from the refused write and not from the set-up.
        EXPECT_EQ(engine->BeginWriteFCS(&file), 0);
        file.close();
        // The second engine uses the same name and has to start with a new file.
        QFile::remove(Path(QStringLiteral("k.fcs")));
    }
}
