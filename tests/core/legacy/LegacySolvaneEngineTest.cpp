// The legacy single-pair expression engines: their regions, gates and protocol sets, the gate-state table
// against its keys, the dot-plot axis through its keyword, and the 45-column result row (header block,
// populations by the gates' states, the cursor, texts from outside, a full disk, a missing part); the
// factories and their exports.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinAssayEngine.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvane/ZarvoSolvaneAssay.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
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

#include <set>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::Fields;
using ZarvoLegacyTest::CListedEngine;
using ZarvoLegacyTest::FirstStep;
using ZarvoLegacyTest::Slice;

namespace
{
using CNamedEngine = CListedEngine<CZarvoSolvaneAssayEngine>;

class LegacySolvaneEngineTest : public ZarvoLegacyTest::CEngineTest<CNamedEngine>
{
protected:
    CZarvoRectRegion* Rect(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(r, region);
        return dynamic_cast<CZarvoRectRegion*>(region);
    }
    CZarvoHistogramMarker* Marker(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(r, region);
        return dynamic_cast<CZarvoHistogramMarker*>(region);
    }
    // Exactly the gates listed on.
    void GatesOn(std::initializer_list<int> on)
    {
        for (int g = 0; g < ZarvoSolvaneAssay::kGateCount; ++g)
        {
            CZarvoGate* gate = nullptr;
            Gating().GetGate(g, gate);
            gate->SetState(std::find(on.begin(), on.end(), g) != on.end() ? 1 : 0);
        }
    }
    // Ten events: FSC 3 decades for the first eight (inside R0, x 2.5..3.5), 1 decade for the last two;
    // PM1 200 for events 0-3 and 8, else 20; PM2 300 for events 0, 1, 4 and 9, else 30. Markers 100-1000.
    void Fill()
    {
        Rect(0)->SetRect(2.5f, 4.0f, 3.5f, 0.0f);
        Marker(3)->SetLowerBound(100.0f);
        Marker(3)->SetUpperBound(1000.0f);
        Marker(4)->SetLowerBound(100.0f);
        Marker(4)->SetUpperBound(1000.0f);
        ZarvoLegacy::CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (int i = 0; i < 10; ++i)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            const bool pm1 = i < 4 || i == 8, pm2 = i == 0 || i == 1 || i == 4 || i == 9;
            event->SetParamValue(2, pm1 ? 200.0f : 20.0f);
            event->SetParamValue(4, pm2 ? 300.0f : 30.0f);
            event->SetParamValue(7, i < 8 ? 3.0f : 1.0f);
            event->SetParamValue(8, pm1 ? 2.3f : 1.3f);
            event->SetParamValue(9, pm2 ? 2.5f : 1.5f);
        }
        repository.SetTimeStamp(1700000000);
        Gating().EvaluateAllRegions();
        Gating().EvaluateAllGates();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Appends through the persistence engine as the host does; the result of the append.
    int Append(const QString& name)
    {
        CZarvoCSVFile* csv = nullptr;
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(Path(name).toStdString(),
                                                             QFile::exists(Path(name)) ? 2 : 1, csv),
                  0);
        const int result = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
        return result;
    }
    QByteArray Bytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The file's lines without their CR LF; every line must end so.
    std::vector<std::string> Lines(const QString& name)
    {
        bool whole = false;
        const std::vector<std::string> lines = ZarvoLegacyTest::CrlfLines(Bytes(name).toStdString(), whole);
        EXPECT_TRUE(whole) << "a line without CR LF";
        return lines;
    }
    std::vector<std::string> Row(const QString& name)
    {
        EXPECT_EQ(Append(name), 0);
        const std::vector<std::string> lines = Lines(name);
        return lines.empty() ? std::vector<std::string>() : Fields(lines.back());
    }
};
} // namespace

TEST_F(LegacySolvaneEngineTest, AfterInitializeTheRegionsAndGatesStandInTableOrderWithTheirDefaults)
{
    std::string name, ext;
    engine.GetName(name);
    engine.GetExtName(ext);
    EXPECT_EQ(name + "/" + ext, "Solvane/SLV");
    // Forward scatter triggers, as the data sets' "$TR" says, above the noise.
    ASSERT_TRUE(engine.GetEventDetectionEngine());
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), kFscChannel);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    EXPECT_EQ(engine.GetDotPlotAxis(), 0);
    ASSERT_EQ(Gating().GetNumRegions(), 5);
    const char* const rects[3][3] = {{"FSC vs PM1 Dot Plot Rect", "FSCLogMax", "PM1LogMax"},
                                     {"FSC vs PM2 Dot Plot Rect", "FSCLogMax", "PM2LogMax"},
                                     {"PM1 vs PM2 Dot Plot Rect", "PM1LogMax", "PM2LogMax"}};
    for (int r = 0; r < 3; ++r)
    {
        ASSERT_TRUE(Rect(r)) << r;
        std::string x, y;
        Rect(r)->GetParamNames(x, y);
        float left = -1, top = -1, right = -1, bottom = -1;
        Rect(r)->GetRect(left, top, right, bottom);
        EXPECT_EQ(Rect(r)->Name() + "|" + x + "|" + y, std::string(rects[r][0]) + "|" + rects[r][1] + "|" + rects[r][2]);
        EXPECT_EQ(std::vector<float>({left, top, right, bottom}), std::vector<float>({0, 0, 1, 1}));
    }
    for (int m = 3; m < 5; ++m)
    {
        ASSERT_TRUE(Marker(m)) << m;
        std::string parameter;
        Marker(m)->GetParamName(parameter);
        EXPECT_EQ(Marker(m)->Name() + "|" + parameter, m == 3 ? "PM1 Histogram|PM1Max" : "PM2 Histogram|PM2Max");
        EXPECT_EQ(Marker(m)->GetLowerBound(), 0.0f);
        EXPECT_EQ(Marker(m)->GetUpperBound(), 0.0f);
    }
    ASSERT_EQ(Gating().GetNumGates(), 15);
    const struct
    {
        int number;
        const char* name;
        const char* definition;
    } gates[] = {{0, "PM1 Histogram Gated", "R3"},
                 {2, "PM1 Histogram Gated PM2 Histogram Gated", "R3 AND R4"},
                 {5, "FSC vs PM1 Dot Plot Gated PM2 Histogram Gated", "R0 AND R4"},
                 {10, "FSC vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "R1 AND R3 AND R4"},
                 {11, "PM1 vs PM2 Dot Plot Gated", "R2"},
                 {14, "PM1 vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "R2 AND R3 AND R4"}};
    for (const auto& g : gates)
    {
        CZarvoGate* gate = nullptr;
        Gating().GetGate(g.number, gate);
        ASSERT_TRUE(gate) << g.number;
        std::string definition;
        gate->GetDefinition(definition);
        EXPECT_EQ(gate->Name() + "|" + definition, std::string(g.name) + "|" + g.definition);
        EXPECT_TRUE(gate->IsActive());
    }
}

TEST_F(LegacySolvaneEngineTest, TheProtocolSetsOfBothInstruments)
{
    const auto names = [](const std::vector<CZarvoProtocol*>& list)
    {
        std::string text;
        for (CZarvoProtocol* p : list)
        {
            std::string name;
            p->GetProtocolName(name);
            text += name + "|";
        }
        return text;
    };
    EXPECT_EQ(names(engine.Protocols()),
              "Adjust Settings Protocol|Sampling Protocol|Quick Clean Protocol|Pump Reset Protocol|Back Flush Protocol|");
    CListedEngine<CZarvoSolvaneAssayEngineTivan96> plate;
    ASSERT_EQ(plate.Initialize(&instrument), 0);
    EXPECT_EQ(names(plate.Protocols()), "Zarvo Sequencer|Adjust Settings Protocol|Sampling Protocol|Quick Clean "
                                        "Protocol|Pump Reset Protocol|Back Flush Protocol|");
    ASSERT_EQ(plate.Protocols().size(), 6u);
    std::string version;
    plate.Protocols()[0]->GetProtocolVersion(version);
    EXPECT_EQ(version, "1.3");
    // Inside a plate run the cleanings show no prompt: their first steps lost their descriptions.
    EXPECT_EQ(FirstStep(plate.Protocols()[3]), "");
    EXPECT_EQ(FirstStep(plate.Protocols()[5]), "");
    EXPECT_NE(FirstStep(engine.Protocols()[2]), "");
    EXPECT_NE(FirstStep(engine.Protocols()[4]), "");
    plate.Shutdown();
}

// The set-up of an engine without an instrument cannot bind its step machines: Initialize says so.
TEST_F(LegacySolvaneEngineTest, AProtocolThatCannotBeBoundFailsTheInitialisation)
{
    CZarvoSolvaneAssayEngine bare;
    EXPECT_NE(bare.Initialize(nullptr), 0);
    CZarvoProtocol* found = nullptr;
    EXPECT_NE(bare.FindProtocol("Sampling Protocol", found) == 0 && found, true);
    bare.Shutdown();
}

// Every key is bit 15 - g for each gate g its populations use, and the table holds each key once.
TEST_F(LegacySolvaneEngineTest, EveryGateStateKeyIsTheBitsOfTheGatesItUses)
{
    std::set<std::uint16_t> keys;
    for (const ZarvoSolvaneAssay::GateStateRow& row : ZarvoSolvaneAssay::kGateStates)
    {
        std::uint16_t bits = 0;
        for (int g : row.populations)
            if (g != ZarvoSolvaneAssay::kAll)
                bits = std::uint16_t(bits | (1u << (15 - g)));
        EXPECT_EQ(bits, row.key) << std::hex << row.key;
        EXPECT_EQ(row.key & 1, 0);
        keys.insert(row.key);
    }
    EXPECT_EQ(keys.size(), 18u);
    engine.BuildGateStateTable();
    ASSERT_EQ(engine.GetGateStateTable().size(), 18u);
    const CZarvoSolvaneAssayEngine::Populations& p = engine.GetGateStateTable().at(0x1A00);
    const int numbers[4] = {3, 4, 4, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Gating().FindGateIndex(p[size_t(i)]), numbers[i]) << i;
    EXPECT_EQ(engine.GetGateStateTable().at(0xC000)[0], nullptr);
}

TEST_F(LegacySolvaneEngineTest, TheDotPlotAxisKeepsSixteenBitsAndReadsItsKeyword)
{
    const struct
    {
        int set;
        int kept;
    } stored[] = {{65537, 1}, {-1, -1}, {32768, -32768}, {7, 7}};
    for (const auto& c : stored)
    {
        engine.SetDotPlotAxis(c.set);
        EXPECT_EQ(engine.GetDotPlotAxis(), c.kept) << c.set;
    }
    const struct
    {
        const char* value;
        int axis;
    } read[] = {{"2", 2}, {"-1", -1}, {"x", 0}, {"", 0}, {" 3", 3}, {"4x", 4}};
    for (const auto& c : read)
        EXPECT_EQ(CZarvoSolvaneAssayEngine::ParseDotPlotAxis(c.value), c.axis) << c.value;

    // Written sign-extended, read back; a data set of another assay has no such keyword and reads 0.
    const std::string path = Path(QStringLiteral("a.fcs")).toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
    engine.SetDotPlotAxis(-1);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    engine.SetDotPlotAxis(2);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    CZarvoTramoAssayEngine other;
    ASSERT_EQ(other.Initialize(&instrument), 0);
    ASSERT_EQ(other.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    other.Shutdown();
    engine.GetPersistenceEngine()->CloseFCSSession(session, "");

    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(QString::fromStdString(path), 0), 0);
    const char* const written[] = {"-1", "2", nullptr};
    for (int d = 0; d < 3; ++d)
    {
        ASSERT_EQ(file.ParseDataset(d), 0);
        QString value, type;
        const bool present = file.GetKeywordValue(QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), value) == 0;
        file.GetKeywordValue(QStringLiteral("ZRV$ASSAYTYPE"), type);
        EXPECT_EQ(present, written[d] != nullptr) << d;
        if (written[d]) {
            EXPECT_EQ(value.toStdString() + "|" + type.toStdString(), std::string(written[d]) + "|SOLVANE");
        }
    }
    file.close();
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
    const int axes[3] = {-1, 2, 0};
    for (int d : {0, 1, 2})
    {
        engine.SetDotPlotAxis(9);
        ASSERT_EQ(engine.GetPersistenceEngine()->ReadFCSDataset(session, d), 0) << d;
        EXPECT_EQ(engine.GetDotPlotAxis(), axes[d]) << d;
    }
    engine.GetPersistenceEngine()->CloseFCSSession(session, "");
}

// The base's keywords could not be written (the disk refused that write, the next ones it took): the data
// set is not this assay's, and the failure is reported rather than the assay's own keywords' success.
TEST_F(LegacySolvaneEngineTest, TheBaseKeywordsFailureIsPassedOn)
{
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Path(QStringLiteral("k.fcs")), 1), 0);
    ZarvoLegacyDataset::Begin(file, 0, true, "k", "sys");
    file.seek(0);
    int writes = 0;
    CZarvoFile::SetFaultHook([&writes](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write && writes++ == 0 ? 0 : bytes; });
    EXPECT_NE(engine.BeginWriteFCS(&file), 0);
    EXPECT_GT(writes, 0);
    CZarvoFile::SetFaultHook(nullptr);
    file.seek(0);
    EXPECT_EQ(engine.BeginWriteFCS(&file), 0);
    EXPECT_NE(engine.BeginWriteFCS(nullptr), 0);
    file.close();
    // Every legacy assay engine passes the base's failure on alike.
    CZarvoTramoAssayEngine tramo;
    CZarvoOrbanelAssayEngine orbanel;
    CZarvoMarloAssayEngine marlo;
    CZarvoFerrowinAssayEngine ferrowin;
    for (ZarvoLegacy::CZarvoAssayEngine* other :
         std::vector<ZarvoLegacy::CZarvoAssayEngine*>{&tramo, &orbanel, &marlo, &ferrowin})
    {
        CZarvoFCSFile dataset;
        ASSERT_EQ(dataset.Open(Path(QStringLiteral("o.fcs")), 1), 0);
        ZarvoLegacyDataset::Begin(dataset, 0, true, "o", "sys");
        dataset.seek(0);
        int refused = 0;
        CZarvoFile::SetFaultHook([&refused](ZarvoFileStep step, const QString&, qint64 bytes)
                                 { return step == ZarvoFileStep::Write && refused++ == 0 ? 0 : bytes; });
        EXPECT_NE(other->BeginWriteFCS(&dataset), 0);
        CZarvoFile::SetFaultHook(nullptr);
        dataset.close();
        QFile::remove(Path(QStringLiteral("o.fcs")));
    }
}

TEST_F(LegacySolvaneEngineTest, AnEmptyFileGetsTheHeaderBlockAndAFullOneOnlyTheRow)
{
    Fill();
    ASSERT_EQ(Append(QStringLiteral("r.csv")), 0);
    const std::vector<std::string> first = Lines(QStringLiteral("r.csv"));
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0].rfind("Date - ", 0), 0u);
    EXPECT_EQ(first[0].size(), std::string("Date - 07-MAR-2005").size());
    EXPECT_EQ(first[1], " Instrument Serial Number - N/A");
    EXPECT_EQ(first[2], " Software Name - Solvane");
    EXPECT_EQ(first[3], " Version Number - 3.0.0.0");
    EXPECT_EQ(first[4], "");
    EXPECT_EQ(first[5], CZarvoSolvaneAssayEngine::ColumnLine(false));
    const std::vector<std::string> columns = Fields(first[5]);
    ASSERT_EQ(columns.size(), 46u); // 45 and the empty field after the last comma
    EXPECT_NE(first[5].find(" sample ID,  No. of Events, %PositivePM1,"), std::string::npos);
    EXPECT_EQ(columns[24], "Total Volume (\xB5L)");
    EXPECT_EQ(columns[42], "Flow Rate (\xB5L/s)");
    EXPECT_NE(first[5].find("PM1 Gated Events Mean,PM1 Gated Events Median,"), std::string::npos);
    EXPECT_EQ(std::count(first[5].begin(), first[5].end(), '\xB5'), 2);
    EXPECT_EQ(Fields(first[6]).size(), 46u);
    ASSERT_EQ(Append(QStringLiteral("r.csv")), 0);
    EXPECT_EQ(Lines(QStringLiteral("r.csv")).size(), 8u);
}

// The populations follow the gates on: the table's parent and positive gates, else all events.
TEST_F(LegacySolvaneEngineTest, TheStatisticsFollowThePopulationsOfTheGatesOn)
{
    struct Case
    {
        std::vector<int> on;
        // %PositivePM1, %PositivePM2, PM1 all-events mean, PM1 gated count and mean, PM2 all-events mean,
        // PM2 gated count and mean.
        std::string percents, pm1, pm2;
    };
    const std::vector<Case> cases = {
        // All events are the parents: PM1 in 5 of 10, PM2 in 4 of 10.
        {{0, 1}, "50.0|40.0", "110.00|5|200.00", "138.00|4|300.00"},
        // Parent R0 (events 0-7), PM1 positive R0 AND R3 (0-3), PM2 over those: R0 AND R3 AND R4 (0, 1).
        {{3, 4, 6}, "50.0|50.0", "110.00|4|200.00", "165.00|2|300.00"},
        // Parent R0, PM2 positive R0 AND R4 (0, 1, 4); PM1 over R0 AND R4: R0 AND R3 AND R4 (0, 1).
        {{3, 5, 6}, "66.7|37.5", "140.00|2|200.00", "131.25|3|300.00"},
        // No entry: all events everywhere.
        {{0, 1, 2}, "100.0|100.0", "110.00|10|110.00", "138.00|10|138.00"},
        {{}, "100.0|100.0", "110.00|10|110.00", "138.00|10|138.00"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        for (int g = 0; g < ZarvoSolvaneAssay::kGateCount; ++g)
        {
            CZarvoGate* gate = nullptr;
            Gating().GetGate(g, gate);
            gate->SetState(std::find(c.on.begin(), c.on.end(), g) != c.on.end() ? 1 : 0);
        }
        Fill(); // the gates on are evaluated
        const std::vector<std::string> row = Row(QStringLiteral("p%1.csv").arg(n++));
        ASSERT_EQ(row.size(), 46u);
        EXPECT_EQ(row[2], "10");
        EXPECT_EQ(Slice(row, 3, 2), c.percents);
        EXPECT_EQ(row[5] + "|" + row[9] + "|" + row[10], c.pm1);
        EXPECT_EQ(row[14] + "|" + row[18] + "|" + row[19], c.pm2);
    }
    // No events: no entry gives 0.0, as every share of nothing.
    engine.GetActiveEventRepository()->ClearAllEvents();
    GatesOn({});
    const std::vector<std::string> empty = Row(QStringLiteral("e.csv"));
    EXPECT_EQ(Slice(empty, 2, 3), "0|0.0|0.0");
    EXPECT_EQ(Slice(empty, 5, 4), "0.00|0.00|0.00|0.0");
}

TEST_F(LegacySolvaneEngineTest, TheCursorIsTheLastRectangleOnInPowersOfTenRoundedUpOnlyAboveAHalf)
{
    const struct
    {
        float decades;
        int written;
    } positions[] = {{0.5f, 3}, {2.0f, 100}, {-0.1f, 0}, {0.0f, 1}, {0.39794f, 2}, {1.0f, 10}};
    for (const auto& p : positions)
        EXPECT_EQ(CZarvoSolvaneAssayEngine::CursorPosition(p.decades), p.written) << p.decades;
    Fill();
    // Each rectangle keeps x from its left and y from its top: X1 = left, Y1 = top, X2 = right, Y2 = bottom.
    Rect(0)->SetRect(0.5f, 2.0f, -0.1f, 1.0f);
    Rect(1)->SetRect(1.0f, 1.0f, 2.0f, 2.0f);
    Rect(2)->SetRect(2.0f, 0.0f, 0.5f, 3.0f);
    Marker(3)->SetLowerBound(12.345f);
    Marker(4)->SetUpperBound(-0.5f);
    struct Case
    {
        std::vector<int> off;
        const char* cursor;
    } cases[] = {{{}, "3|1000|100|1"}, {{2}, "10|100|100|10"}, {{1, 2}, "0|100|3|10"}, {{0, 1, 2}, "1|1|1|1"},
                 {{1}, "3|1000|100|1"}};
    int n = 0;
    for (const Case& c : cases)
    {
        for (int r = 0; r < 3; ++r)
            Rect(r)->SetState(std::find(c.off.begin(), c.off.end(), r) != c.off.end() ? 0 : 1);
        const std::vector<std::string> row = Row(QStringLiteral("c%1.csv").arg(n++));
        ASSERT_EQ(row.size(), 46u);
        EXPECT_EQ(Slice(row, 26, 4), c.cursor) << n;
        EXPECT_EQ(Slice(row, 30, 4), "12.35|1000.00|100.00|-0.50");
    }
}

// Sample ID, user names and worklist come from outside: a comma is no new cell, a line end no new row,
// and the engine's own names keep their commas.
TEST_F(LegacySolvaneEngineTest, TextsFromOutsideStayInTheirCells)
{
    Fill();
    engine.SetSampleID("A,B");
    engine.SetUsers("lab,user", "=Doe, Jane\r\n");
    engine.SetWorklistFileName("plate,1.zwl");
    ASSERT_EQ(Append(QStringLiteral("t.csv")), 0);
    const std::vector<std::string> lines = Lines(QStringLiteral("t.csv"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(Fields(lines[5]).back(), "WorkList");
    const std::vector<std::string> row = Fields(lines[6]);
    ASSERT_EQ(row.size(), 46u);
    EXPECT_EQ(row[1], "A;B");
    EXPECT_EQ(Slice(row, 43, 3), "lab;user|'=Doe; Jane|plate;1.zwl");
    std::string login, full;
    engine.GetUserLoginName(login);
    engine.GetUserFullName(full);
    EXPECT_EQ(login + "|" + full, "lab,user|=Doe, Jane\r\n");
    // An ID far beyond the old 1,024-byte buffers is written whole.
    const std::string longId(3000, 'x');
    engine.SetSampleID(longId);
    EXPECT_EQ(Row(QStringLiteral("t.csv"))[1], longId);
}

TEST_F(LegacySolvaneEngineTest, WithoutARepositoryOrAGatingEngineNothingIsWritten)
{
    CZarvoSolvaneAssayEngine bare; // never initialised: no parts at all
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(Path(QStringLiteral("n.csv")), 1), 0);
    EXPECT_EQ(bare.WriteCSV(&file), 1);
    EXPECT_EQ(bare.WriteCSV(nullptr), 1);
    EXPECT_EQ(engine.WriteCSV(nullptr), 1);
    file.close();
    EXPECT_EQ(Bytes(QStringLiteral("n.csv")).size(), 0);
}

// A disk that fills up in the middle of a write: the file keeps its length, the next row starts on a line
// of its own, and the failure is reported.
TEST_F(LegacySolvaneEngineTest, AFullDiskMidRowLeavesTheFileAsItWas)
{
    Fill();
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_EQ(Append(QStringLiteral("f.csv")), 1);
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")).size(), 0);
    CZarvoFile::SetFaultHook(nullptr);
    ASSERT_EQ(Append(QStringLiteral("f.csv")), 0);
    const QByteArray before = Bytes(QStringLiteral("f.csv"));
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes - 1 : bytes; });
    EXPECT_EQ(Append(QStringLiteral("f.csv")), 1);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")), before);
    ASSERT_EQ(Append(QStringLiteral("f.csv")), 0);
    const std::vector<std::string> lines = Lines(QStringLiteral("f.csv"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(Fields(lines[7]).size(), 46u);
}

// The settings cells from the run driver: a call that fails leaves its cell 0, and the gain setting g is
// written 2^(g - 1) truncated (0 for a setting of 0).
TEST_F(LegacySolvaneEngineTest, TheSettingsCellsComeFromTheRunDriverAndAFailedCallGivesZero)
{
    class CSettingsRun : public CZarvoRunDriverDetached
    {
    public:
        bool fail = false;
        int gain = 3;
        int GetPMHighVoltage(int index, int& volts) override
        {
            volts = 600 + index;
            return fail ? 1 : 0;
        }
        int GetPDGain(int, int& g) override
        {
            g = gain;
            return fail ? 1 : 0;
        }
    };
    class CSettingsInstrument : public CZarvoInstrumentDriverDetached
    {
    public:
        CSettingsRun run;
        CZarvoRunDriver* GetRunDriver() override { return &run; }
    };
    const struct
    {
        bool fail;
        int gain;
        const char* cells;
    } cases[] = {{false, 3, "600|601|4"}, {false, 1, "600|601|1"}, {false, 0, "600|601|0"}, {true, 3, "0|0|0"}};
    int n = 0;
    for (const auto& c : cases)
    {
        CSettingsInstrument settings;
        settings.run.fail = c.fail;
        settings.run.gain = c.gain;
        CNamedEngine other;
        ASSERT_EQ(other.Initialize(&settings), 0);
        const std::string path = Path(QStringLiteral("s%1.csv").arg(n++)).toStdString();
        CZarvoCSVFile* csv = nullptr;
        ASSERT_EQ(other.GetPersistenceEngine()->OpenCSVFile(path, 1, csv), 0);
        ASSERT_EQ(other.GetPersistenceEngine()->AppendCSVDataset(csv), 0);
        other.GetPersistenceEngine()->CloseCSVFile(csv);
        other.Shutdown();
        const std::vector<std::string> lines = Lines(QString::fromStdString(path).section('/', -1));
        ASSERT_EQ(lines.size(), 7u);
        const std::vector<std::string> row = Fields(lines[6]);
        ASSERT_EQ(row.size(), 46u);
        EXPECT_EQ(Slice(row, 38, 3), c.cells) << n;
        // No readings: no volume, so no concentration.
        EXPECT_EQ(Slice(row, 23, 3), "0.00|0.00|0.00");
    }
}

// The factories hand out an engine even when its set-up failed (an ERROR says so); the axis rows reach
// any engine and refuse handles never handed out.
TEST_F(LegacySolvaneEngineTest, TheFactoriesAndTheAxisRows)
{
    for (auto factory : {&CreateZarvoSolvaneAssayEngineTivan, &CreateZarvoSolvaneAssayEngineTivan96})
    {
        const ZarvoHandle handle = factory(0);
        ASSERT_NE(handle, 0);
        char* text = nullptr;
        ZarvoAssayEngine_GetAllLogEntries(handle, 8, &text);
        ASSERT_TRUE(text);
        EXPECT_NE(std::string(text).find("ERROR : The assay engine could not be initialized"), std::string::npos);
        FreeLogBuffer(text);
        EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(handle), 0);
        ZarvoSolvaneAssayEngine_SetDotPlotAxis(handle, 65537);
        EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(handle), 1);
        ZarvoSolvaneAssayEngine_SetDotPlotAxis(handle, -1);
        EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(handle), -1);
        EXPECT_EQ(factory(handle + 977), 0);
        ShutdownZarvoAssayEngine(handle);
        ZarvoSolvaneAssayEngine_SetDotPlotAxis(handle, 3);
        EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(handle), -1);
    }
}
