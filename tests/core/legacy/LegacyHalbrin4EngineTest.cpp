// The CD3/CD4 counting engines: their parameters, regions, gates and protocol sets, the reagent keywords,
// the result row by the gates' states (rectangle and quadrant forms, the quadrant centre, the worklist cell
// as the file's column line has it, texts from outside, a full disk), the exported getters and the search
// of a session for the last data set of a reagent.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/engines/halbrin4/ZarvoHalbrin4Assay.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"
#include "files/CZarvoFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::Fields;
using ZarvoLegacyTest::FirstStep;

namespace
{
// Opens the user names and the protocol list to the tests. As a template it wraps both the
// fixture's engine and the plate engine. The this-> is required because the base depends on the
// template parameter, so an unqualified member name would not be looked up there.
template <class Engine> class CListedEngine : public Engine
{
public:
    void SetUsers(const std::string& login, const std::string& full)
    {
        this->m_strUserLoginName = login;
        this->m_strUserFullName = full;
    }
    const std::vector<CZarvoProtocol*>& Protocols() const { return this->m_Protocols; }
};

// Joins count cells from first on with '|', so one comparison covers a block and a failure prints
// the whole block. A short row gives a shorter text instead of a read past the end: first 5 and
// count 6 on a row of 8 cells joins cells 5, 6 and 7.
std::string Slice(const std::vector<std::string>& row, size_t first, size_t count)
{
    std::string text;
    for (size_t i = first; i < first + count && i < row.size(); ++i)
        text += (i == first ? "" : "|") + row[i];
    return text;
}

// Cells of a row (73, the worklist cell when the file has one).
constexpr size_t kCounts = 5, kConcentrations = 11, kTotal = 17, kOfCd3 = 23, kStats = 29, kCursor = 36,
                 kCentre = 40, kRect = 44, kUsers = 59, kLot = 61, kMfi = 65;

class LegacyHalbrin4EngineTest : public ZarvoLegacyTest::CEngineTest<CListedEngine<CZarvoHalbrin4AssayEngine>>
{
protected:
    // The result is null when region r is of another type, and the callers here use it without a
    // check. Index and type must therefore agree with the engine's set: rectangles at 0 and 3,
    // lines at 1 and 2.
    template <class Region> Region* At(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(r, region);
        return dynamic_cast<Region*>(region);
    }
    // Gates missing from the list are switched off, not left as they were, so a case describes the
    // complete state and doesn't depend on the defaults, which are all active.
    void GatesOn(const std::vector<int>& on)
    {
        for (int g = 0; g < ZarvoHalbrin4Assay::kGateCount; ++g)
        {
            CZarvoGate* gate = nullptr;
            Gating().GetGate(g, gate);
            gate->SetState(std::find(on.begin(), on.end(), g) != on.end() ? 1 : 0);
        }
    }
    // Ten events in decades: FSC 2 for the first eight (inside R0: FSC 1..3, CD3 1.5..4) and 0.5 for the last
    // two. CD3 (PM2) 2.5 above the CD3 line at 2 for events 0-5, 1 below; CDx (PM1) 2.5 right of the CDx line
    // at 2 for events 0-2 and 6-7, 1 left. R3 around CDx 2..3, CD3 2..3.
    void Fill()
    {
        // The corners go in as x1, y1, x2, y2. The CD3-negative events below get 1.6 on this y
        // axis: under the CD3 line at 2, yet over the lower bound of 1.5, so they stay inside R0.
        // With a value under 1.5 events 6 and 7 would drop out and the events of interest would be
        // 6 instead of 8.
        At<CZarvoRectRegion>(0)->SetRect(1.0f, 1.5f, 3.0f, 4.0f);
        At<CZarvoDotPlotMarker>(1)->SetXIntercept(2.0f);
        At<CZarvoDotPlotMarker>(2)->SetXIntercept(2.0f);
        At<CZarvoRectRegion>(3)->SetRect(2.0f, 2.0f, 3.0f, 3.0f);
        ZarvoLegacy::CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (int i = 0; i < 10; ++i)
        {
            CZarvoEvent* event = nullptr;
            // A failed ASSERT in a helper returns from the helper alone; the calling test would go
            // on with a partly filled repository.
            ASSERT_EQ(repository.CreateEventA(event), 0);
            // Within R0 this makes three events positive for both (0-2), three for CD3 only (3-5)
            // and two for CDx only (6, 7). Outside R0, event 8 is CD3 only and event 9 is neither.
            // Over all ten the quadrants are therefore 3, 4, 2 and 1, and the two outsiders are
            // what tells gated counts from ungated ones.
            const bool cd3 = i < 6 || i == 8, cdx = i < 3 || i == 6 || i == 7;
            event->SetParamValue(2, cdx ? 300.0f : 10.0f);
            event->SetParamValue(4, cd3 ? 400.0f : 10.0f);
            event->SetParamValue(7, i < 8 ? 2.0f : 0.5f);
            event->SetParamValue(8, cdx ? 2.5f : 1.0f);
            event->SetParamValue(9, cd3 ? 2.5f : 1.6f);
        }
        repository.SetTimeStamp(1700000000);
        // Regions are evaluated before gates because the gates are defined on them; in the other
        // order the gates would work on the memberships from before the rectangles and lines were
        // moved.
        Gating().EvaluateAllRegions();
        Gating().EvaluateAllGates();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Chooses the open mode by whether the file is there already, 1 for a new file and 2 for an
    // existing one, so repeated calls add to the same file. The return value is that of the append
    // alone; a failure to open is reported as a test failure here.
    int Append(const QString& name)
    {
        CZarvoCSVFile* csv = nullptr;
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(Path(name).toStdString(),
                                                             QFile::exists(Path(name)) ? 2 : 1, csv),
                  0);
        const int result = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
        // Closed before the result goes back, because the tests read the file from disk right
        // afterwards, also when the append has failed.
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
        return result;
    }
    // A file that is missing or can't be opened reads as empty, so a comparison with an empty
    // array holds both for no file and for a file of no bytes.
    QByteArray Bytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<std::string> Lines(const QString& name)
    {
        const std::string text = Bytes(name).toStdString();
        std::vector<std::string> lines;
        size_t at = 0;
        // Only CR LF ends a line. After the loop, at stands behind the last one found:
        // "a\r\nb\r\n" gives two lines and at 6, the full size, while "a\r\nb" gives one line and
        // at 3 of 4, which the check below reports.
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(at, text.size()) << "a line without CR LF";
        return lines;
    }
    // Has a side effect: a call appends one more data row and returns the cells of that row, which
    // is the last line. On a new file the header block comes before it and is skipped this way.
    std::vector<std::string> Row(const QString& name)
    {
        EXPECT_EQ(Append(name), 0);
        const std::vector<std::string> lines = Lines(name);
        return lines.empty() ? std::vector<std::string>() : Fields(lines.back());
    }
};
} // namespace

TEST_F(LegacyHalbrin4EngineTest, SetsUpItsParametersRegionsGatesAndProtocols)
{
    std::string text;
    engine.GetName(text);
    EXPECT_EQ(text, "Halbrin4");
    engine.GetExtName(text);
    EXPECT_EQ(text, "CDX");
    const char* regions[][4] = {{"Events of Interest", "FSCLogMax", "PM2LogMax", "rect"},
                                {"CD4-PE", "PM1LogMax", "PM2LogMax", "line"},
                                {"CD3-PE", "PM2LogMax", "PM1LogMax", "line"},
                                {"CD3 CD4", "PM1LogMax", "PM2LogMax", "rect"}};
    for (int r = 0; r < 4; ++r)
    {
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(Gating().GetRegion(r, region), 0);
        std::string name, x, y;
        region->GetName(name);
        EXPECT_EQ(name, regions[r][0]);
        // The kind is checked inside the branch taken, so a line built where a rectangle belongs
        // fails on the fourth column of the table. A region of neither type would leave x and y
        // empty and fail on the names below.
        if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
        {
            rect->GetParamNames(x, y);
            float x1, y1, x2, y2;
            rect->GetRect(x1, y1, x2, y2);
            EXPECT_EQ(std::string(regions[r][3]), "rect");
            EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0, 0, 1, 1}));
        }
        else if (auto* line = dynamic_cast<CZarvoDotPlotMarker*>(region))
        {
            line->GetParamNames(x, y);
            EXPECT_EQ(std::string(regions[r][3]), "line");
            EXPECT_EQ(line->GetRotation(), 0.0f);
            EXPECT_EQ(line->GetXIntercept(), 0.0f);
        }
        EXPECT_EQ(x, regions[r][1]) << r;
        EXPECT_EQ(y, regions[r][2]) << r;
    }
    CZarvoRegion* none = nullptr;
    // Index 4 is the first past the end and is answered with code 3, which pins the number of
    // regions at four.
    EXPECT_EQ(Gating().GetRegion(4, none), 3);
    for (int g = 0; g < ZarvoHalbrin4Assay::kGateCount; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(Gating().GetGate(g, gate), 0);
        std::string name, definition;
        gate->GetName(name);
        gate->GetDefinition(definition);
        // Compared with the engine's own table, so this finds gates that were created in another
        // order or with other texts than the table has; a wrong entry in the table itself would
        // pass.
        EXPECT_EQ(name, ZarvoHalbrin4Assay::kGates[size_t(g)].name);
        EXPECT_EQ(definition, ZarvoHalbrin4Assay::kGates[size_t(g)].definition);
        EXPECT_TRUE(gate->IsActive());
    }
    std::vector<std::string> names;
    for (CZarvoProtocol* p : engine.Protocols())
    {
        p->GetProtocolName(text);
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Adjust Settings Protocol", "Sampling Protocol", "Quick Clean Protocol",
                                               "Pump Reset Protocol", "Back Flush Protocol"}));
    EXPECT_EQ(FirstStep(engine.Protocols()[0]),
              "MSG::Load Sample to set the Threshold. ##TITLE::Ready for Control Sample ");
}

TEST_F(LegacyHalbrin4EngineTest, ThePlateEngineRunsItsWorklistsThroughItsSequencer)
{
    // A second engine beside the fixture's own, with its own driver. Locals are destroyed in
    // reverse order, so the driver goes first; the Shutdown at the end runs while both still
    // exist.
    CListedEngine<CZarvoHalbrin4AssayEngineTivan96> plate;
    CZarvoInstrumentDriverDetached other;
    ASSERT_EQ(plate.Initialize(&other), 0);
    std::vector<std::string> names;
    for (CZarvoProtocol* p : plate.Protocols())
    {
        std::string name;
        p->GetProtocolName(name);
        names.push_back(name);
    }
    // The sequencer takes the first place and moves the others up by one: "Adjust Settings
    // Protocol" is index 0 in the fixture's engine and index 1 here. Code that serves both has to
    // find protocols by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Zarvo Sequencer", "Adjust Settings Protocol", "Sampling Protocol",
                                               "Quick Clean Protocol", "Pump Reset Protocol", "Back Flush Protocol"}));
    // Starts at 0 so that the -1 expected below must have been written by the call. The call
    // itself succeeds although no worklist has been run.
    int mix = 0;
    EXPECT_EQ(plate.GetWorklistInfo(mix), 0);
    EXPECT_EQ(mix, -1);
    plate.Shutdown();
}

TEST_F(LegacyHalbrin4EngineTest, TheReagentTextsGoIntoEveryDataSetAndComeBack)
{
    engine.SetReagentType("CD8");
    engine.SetReagentLotNumber("L/77");
    // Left empty on purpose, to reach the case of a keyword without a value.
    engine.SetReagentExpirationDate("");
    Fill();
    CZarvoFCSSession* session = nullptr;
    const std::string path = Path("s.fcs").toStdString();
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    QString value;
    ASSERT_EQ(session->GetKeywordValue(0, QStringLiteral("ZRV$ASSAYTYPE"), value), 0);
    EXPECT_EQ(value, QStringLiteral("Halbrin4"));
    ASSERT_EQ(session->GetKeywordValue(0, QStringLiteral("ZRV$REAGENTTYPE"), value), 0);
    EXPECT_EQ(value, QStringLiteral("CD8"));
    ASSERT_EQ(session->GetKeywordValue(0, QStringLiteral("ZRV$LOTNUMBER"), value), 0);
    EXPECT_EQ(value, QStringLiteral("L/77"));
    // An empty value is written as the one blank an FCS TEXT can hold.
    ASSERT_EQ(session->GetKeywordValue(0, QStringLiteral("ZRV$EXPIRATIONDATE"), value), 0);
    // Trimming makes the single blank equal to an empty text. Qt treats a null QString and an
    // empty one as equal here.
    EXPECT_EQ(value.trimmed(), QString());

    // Overwrites type and lot after the data set was written. The old values can then come back
    // from the file only, not from what the engine still holds.
    engine.SetReagentType("x");
    engine.SetReagentLotNumber("y");
    CZarvoFCSFile* file = nullptr;
    ASSERT_EQ(session->PrepareToRead(0, file), 0);
    EXPECT_EQ(engine.BeginReadFCS(file), 0);
    std::string text;
    engine.GetReagentType(text);
    EXPECT_EQ(text, "CD8");
    engine.GetReagentLotNumber(text);
    EXPECT_EQ(text, "L/77");
    EXPECT_TRUE(engine.DetermineFCSAssayCompatibility(file, false));
    engine.GetPersistenceEngine()->CloseFCSSession(session, std::string());
}

struct GateCase
{
    // Also becomes the suffix of the test's name, so gtest needs it unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<int> on;
    // The cells are CD3(+)CDx(+), the events of interest, then the quadrants in the order CD3
    // only, both, neither, CDx only. For all ten events the last four are 4, 3, 1 and 2.
    const char* counts;
    // The same six counts as percentages of all ten events: 8 events of interest give 80.0.
    const char* totals;
    // Percentages of the second count. With R0 on that is 8, so 3 events give 37.5; with gate 0
    // off it is 10 and the same 3 give 30.0. The rectangle form fills three cells and puts dashes
    // in the others, while the quadrant form fills all six.
    const char* ofCd3;
    // The corners of R0 turned from decades into linear values: 10^1 is 10.00, 10^4 is 10000.00,
    // 10^3 is 1000.00 and 10^1.5 is 31.62. They are dashes when gate 0 is off.
    const char* cursor;
    // Just the first three characters of the block. "10." means that a number was written; "---"
    // can come only from a first cell with three dashes, as single dashes would join to "-|-".
    const char* mfi;
};

class LegacyHalbrin4Rows : public LegacyHalbrin4EngineTest, public ::testing::WithParamInterface<GateCase>
{
};

// Counts of the fill: R0 (events 0-7) x CD3+ (0-5, 8) x CDx+ (0-2, 6, 7); R3 (CDx and CD3 2..3) = events 0-2.
// The rectangle reads back with its Y bounds top first.
TEST_P(LegacyHalbrin4Rows, TheGatesStatesChooseWhatTheRowCounts)
{
    Fill();
    GatesOn(GetParam().on);
    const std::vector<std::string> row = Row("r.csv");
    // Fatal, because the slices below count on fixed positions. No worklist name is set, so the
    // row has no extra cell that would move the later blocks.
    ASSERT_EQ(row.size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount));
    EXPECT_EQ(Slice(row, kCounts, 6), GetParam().counts);
    EXPECT_EQ(Slice(row, kTotal, 6), GetParam().totals);
    EXPECT_EQ(Slice(row, kOfCd3, 6), GetParam().ofCd3);
    EXPECT_EQ(Slice(row, kCursor, 4), GetParam().cursor);
    EXPECT_EQ(Slice(row, kMfi, 8).substr(0, 3), GetParam().mfi);
}

// The odd gates 3, 5, 7 and 9 split all ten events into 4, 3, 1 and 2; the even gates 4, 6, 8 and
// 10 split the eight of R0 into 3, 3, 0 and 2. When both sets are on, as in the first case, the
// counts are those of the odd gates.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyHalbrin4Rows,
    ::testing::Values(
        // All on: CD3(+)CDx(+) from gate 2, quadrants from 3, 5, 7, 9, the percent block in rectangle form.
        GateCase{"AllOn", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "3|8|4|3|1|2", "30.0|80.0|40.0|30.0|10.0|20.0",
                 "37.5|100|-|37.5|-|-", "10.00|10000.00|1000.00|31.62", "10."},
        // Gate 0 off: CD3(+) is every event, no events-of-interest cursor; the quadrant form of the percents.
        GateCase{"NoEventsOfInterest", {3, 5, 7, 9}, "3|10|4|3|1|2", "30.0|100.0|40.0|30.0|10.0|20.0",
                 "30.0|100|30.0|30.0|0.0|20.0", "-|-|-|-", "10."},
        // Gates 5 and 6 off: dashes in the last four cells and no MFI block.
        GateCase{"Rectangle", {0, 1, 2}, "3|8|-|-|-|-", "30.0|80.0|-|-|-|-", "37.5|100|-|37.5|-|-",
                 "10.00|10000.00|1000.00|31.62", "---"},
        // Quadrants gated by the dot plot only: gate 6 counts, the upper right follows it.
        GateCase{"GatedQuadrants", {0, 4, 6, 8, 10}, "3|8|3|3|0|2", "30.0|80.0|30.0|30.0|0.0|20.0",
                 "37.5|100|37.5|37.5|0.0|25.0", "10.00|10000.00|1000.00|31.62", "10."}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(LegacyHalbrin4EngineTest, AnEmptyFileGetsTheHeaderBlockFirstAndOnlyOnce)
{
    Fill();
    ASSERT_EQ(Append("h.csv"), 0);
    ASSERT_EQ(Append("h.csv"), 0);
    const std::vector<std::string> lines = Lines("h.csv");
    // Seven lines of header (four facts, a blank line, the block titles, the column line) and two
    // data rows. A header repeated by the second append would make it sixteen.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].rfind("Acquisition Date - ", 0), 0u);
    EXPECT_EQ(lines[1], "Instrument Serial Number - " + [&] {
        std::string serial;
        instrument.GetSerialNumber(serial);
        return serial;
    }());
    EXPECT_EQ(lines[2], "Software Name - Halbrin4");
    EXPECT_EQ(lines[3], "Version Number - 3.0.0.0");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], CZarvoHalbrin4AssayEngine::BlockTitleLine());
    EXPECT_EQ(lines[6], CZarvoHalbrin4AssayEngine::ColumnLine(false));
    EXPECT_EQ(Fields(lines[6]).size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount) + 1); // a closing comma
    // The micro sign is expected as the single Latin-1 byte B5. Written as UTF-8 it would have the
    // byte C2 in front, and this search would fail.
    EXPECT_NE(lines[6].find("(cells/\xB5L)"), std::string::npos);
    EXPECT_EQ(Fields(lines[7]).size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount));
}

TEST_F(LegacyHalbrin4EngineTest, RowsKeepTheWorklistCellOfTheFilesColumnLine)
{
    Fill();
    // A file begun without a worklist gets no worklist cell, even once the engine has a worklist name.
    ASSERT_EQ(Append("a.csv"), 0);
    // The comma in the name is deliberate: it must not open a new column once the name is written
    // to a row.
    engine.SetWorklistFileName("/plates/run,1.zwl");
    std::vector<std::string> row = Row("a.csv");
    EXPECT_EQ(row.size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount));
    EXPECT_EQ(row[kLot], "");
    // A file begun with one has the cell in every row, empty once the engine has none.
    row = Row("b.csv");
    ASSERT_EQ(row.size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount) + 1);
    // The worklist cell sits at the position the lot has otherwise and pushes the lot one cell to
    // the right. The comma of the name has become a semicolon.
    EXPECT_EQ(row[kLot], "/plates/run;1.zwl");
    EXPECT_EQ(Fields(Lines("b.csv")[6])[kLot], "WorkList");
    engine.SetWorklistFileName("");
    row = Row("b.csv");
    ASSERT_EQ(row.size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount) + 1);
    EXPECT_EQ(row[kLot], "");
    EXPECT_EQ(row[kLot + 1], "");
}

TEST_F(LegacyHalbrin4EngineTest, TextsFromOutsideCannotShiftTheColumns)
{
    Fill();
    // The texts set here each hold a comma. Written unchanged, one of them would already push the
    // cells after it to the right and change the row's size.
    engine.SetSampleID("x,y");
    engine.SetReagentType("CD4,b");
    engine.SetReagentLotNumber("A,1");
    engine.SetReagentExpirationDate("1,2");
    engine.SetUsers("lab,user", "Jo, Smith");
    engine.SetSampleCounter(7);
    const std::vector<std::string> row = Row("t.csv");
    ASSERT_EQ(row.size(), size_t(CZarvoHalbrin4AssayEngine::kColumnCount));
    EXPECT_EQ(Slice(row, 0, 5), "7|x;y|CD4;b|10|" + ZarvoLegacyText::Format("%.2f", double(engine.GetDilutionFactor())));
    EXPECT_EQ(Slice(row, kUsers, 2), "lab;user|Jo; Smith");
    EXPECT_EQ(Slice(row, kLot, 2), "A;1|1;2");
    std::string lot;
    engine.GetReagentLotNumber(lot);
    EXPECT_EQ(lot, "A,1"); // cleaned on a copy
}

TEST_F(LegacyHalbrin4EngineTest, AFullDiskLeavesNoPartOfTheRow)
{
    Fill();
    ASSERT_EQ(Append("f.csv"), 0);
    const QByteArray before = Bytes("f.csv");
    // The hook is given the number of bytes about to be written and answers how many get through.
    // Half of them stands for a disk that fills up in the middle of a row; steps other than
    // writing are left alone.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_EQ(Append("f.csv"), 1);
    // The hook is set on the class, not on one file, so it would cut short the writes of later
    // tests too if it stayed.
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes("f.csv"), before);
}

TEST_F(LegacyHalbrin4EngineTest, WithoutItsGatesNoRowIsWritten)
{
    Fill();
    Gating().DeleteAllGates();
    EXPECT_EQ(Append("m.csv"), 1);
    // Not even the header block is left behind, although the file was opened as a new one.
    EXPECT_EQ(Bytes("m.csv"), QByteArray());
}

TEST(LegacyHalbrin4Centre, TheQuadrantLinesCrossWhereTheFormulasSay)
{
    struct
    {
        // The rotation in degrees and the intercept in decades, first for the CDx line, then for
        // the CD3 line. In the last case y is 2, so x is 1 * 2 + 1 = 3, and the centre is 10^3 =
        // 1000 and 10^2 = 100. In the first, 10^1.5 = 31.62 is rounded to 32.
        float r1, b1, r2, b2;
        int cdx, cd3;
    } cases[] = {
        {0, 2.0f, 0, 1.5f, 100, 32},  // both upright: (10^b1, 10^b2)
        {0, 0.0f, 0, 0.0f, 1, 1},
        {45, 1.0f, 0, 2.0f, 1000, 100}, // x = tan45 * y + b1 = 3
    };
    for (const auto& c : cases)
    {
        int cdx = 0, cd3 = 0;
        CZarvoHalbrin4AssayEngine::QuadrantCentre(c.r1, c.b1, c.r2, c.b2, cdx, cd3);
        EXPECT_EQ(cdx, c.cdx) << c.r1 << " " << c.b1;
        EXPECT_EQ(cd3, c.cd3) << c.r2 << " " << c.b2;
    }
    // An exact half goes to the lower integer, for negative values as well: 2.5 gives 2 and -0.5
    // gives -1. The usual rounding away from zero would give 3 for the first.
    EXPECT_EQ(CZarvoHalbrin4AssayEngine::RoundHalfDown(2.5f), 2);
    EXPECT_EQ(CZarvoHalbrin4AssayEngine::RoundHalfDown(2.51f), 3);
    EXPECT_EQ(CZarvoHalbrin4AssayEngine::RoundHalfDown(-0.5f), -1);
}

namespace
{
// Works through the exported functions and their handles, as a host does. Handles are looked up in
// state shared by the whole process, which is why the library context is reset both before and
// after a test.
class LegacyHalbrin4Exports : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ZarvoHandle engine = 0, driver = 0;
    void SetUp() override
    {
        // Set before the reset, so that whatever looks up the root from here on finds the
        // temporary directory.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        driver = CreateZarvoInstrumentDriverDetached();
        engine = CreateZarvoHalbrin4AssayEngineTivan96(driver);
        ASSERT_NE(engine, 0);
    }
    void TearDown() override
    {
        // The engine was created on the driver and is shut down before the driver is destroyed.
        // The environment variable goes last, when nothing of this test is left to use it.
        ShutdownZarvoAssayEngine(engine);
        DestroyZarvoInstrumentDriverTivan(driver);
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
};
} // namespace

TEST_F(LegacyHalbrin4Exports, GettersCopyOnlyWhatFitsAndSayWhenTheyDoNot)
{
    auto* plate = dynamic_cast<CZarvoHalbrin4AssayEngineTivan96*>(ZarvoLegacy::FindEngine(engine));
    ASSERT_NE(plate, nullptr);
    plate->SetCurrentReagentType("CD4");
    plate->SetCurrentLotNumber("L1");
    plate->SetCurrentExpirationDate("2027");
    plate->SetWorklistInfo(2, 3);
    char small[3] = {'z', 'z', 'z'};
    // "CD4" needs four bytes with its terminator. Three are refused with -1 and the buffer keeps
    // its old content, not a cut text; the call with 4 below is the exact fit.
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetReagentType(engine, small, sizeof small), -1);
    EXPECT_EQ(std::string(small, 3), "zzz");
    char buffer[16] = {};
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetReagentType(engine, buffer, 4), 0);
    EXPECT_STREQ(buffer, "CD4");
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetLotno(engine, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "L1");
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetExpDate(engine, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "2027");
    // The two numbers of SetWorklistInfo come back separately: this getter returns the second and
    // GetFirstReagentType the first.
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetWorklistInfo(engine), 3);
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetFirstReagentType(engine), 2);

    // Cleared first, so that the flag found set below must come from the exported setter.
    plate->SetDataModifiedFlag(false);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentLotNumber(engine, "LOT-9"), 0);
    EXPECT_TRUE(plate->GetDataModifiedFlag());
    // "LOT-9" has five characters, so a size of 5 lacks room for the terminator and 6 is the
    // smallest that works.
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentLotNumber(engine, buffer, 5), -1);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentLotNumber(engine, buffer, 6), 0);
    EXPECT_STREQ(buffer, "LOT-9");
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentExpirationDate(engine, "E"), 0);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentExpirationDate(engine, buffer, 2), 0);
    EXPECT_STREQ(buffer, "E");
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(engine, "CD8"), 0);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentType(engine, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "CD8");

    // Another assay's engine gets nothing.
    const ZarvoHandle other = CreateZarvoSolvaneAssayEngineTivan(0);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentType(other, buffer, sizeof buffer), -1);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(other, "CD4"), -1);
    EXPECT_EQ(ZarvoHalbrin4AssayEngineTivan96_GetWorklistInfo(other), -1);
    // TearDown knows only the fixture's own engine, so this one has to be shut down here.
    ShutdownZarvoAssayEngine(other);
}

TEST_F(LegacyHalbrin4Exports, TheSessionIsSearchedBackwardsForTheReagentsLastDataSet)
{
    ZarvoHandle session = 0;
    const QByteArray path = QFile::encodeName(dir.filePath("r.fcs"));
    ASSERT_EQ(ZarvoAssayEngine_OpenFCSSession(engine, path.constData(), 3, false, &session), 0);
    ZarvoLegacyTest::GiveOneEvent(*ZarvoLegacy::FindEngine(engine));
    // The data sets get the numbers 0 to 4 in this order. "cd4" and "CD4x" are near misses: they
    // come after the one true "CD4" and would be found first by a search that ignores case or
    // compares prefixes.
    for (const char* reagent : {"CD4", "CD8", "cd4", "CD4x", "CD8"})
    {
        ASSERT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(engine, reagent), 0);
        ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(engine, session, true), 0);
    }
    EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(session, 1), 0);
    // "CD8" is in data sets 1 and 4, and the later one wins. The codes 3 and 0 stand for no
    // reagent and give -1, as does a session handle of 0.
    EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(session, 2), 4);
    EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(session, 3), -1);
    EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(session, 0), -1);
    EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(0, 1), -1);
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr), 0);
}
