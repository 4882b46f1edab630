// The legacy apoptosis-enzyme engines: their parameters, regions, gates and protocol sets, and the 143-column
// result row (the header once, the quadrants and their sums, the gated blocks that the gates' states
// withhold, the marker crossing with its rounding and its bounds, texts from outside, a full disk, a missing
// part); the factories.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::FileBytes;
using ZarvoLegacyTest::Fields;
using ZarvoLegacyTest::FirstStep;

namespace
{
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
using CEngine = CListedEngine<CZarvoMultiDrevaneAssayEngine>;

// Columns first to first + count - 1 (1-based, as the column table counts them), joined by "|".
std::string Columns(const std::vector<std::string>& row, size_t first, size_t count)
{
    std::string text;
    for (size_t i = first - 1; i < first - 1 + count && i < row.size(); ++i)
        text += (i == first - 1 ? "" : "|") + row[i];
    return text;
}

std::string Dashes(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i ? "|-" : "-";
    return text;
}

class LegacyMultiDrevaneEngineTest : public ZarvoLegacyTest::CEngineTest<CEngine>
{
protected:
    template <class Kind> Kind* Region(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(r, region);
        return dynamic_cast<Kind*>(region);
    }
    void Gate(int g, bool on)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(Gating().GetGate(g, gate), 0);
        gate->SetState(on ? 1 : 0);
    }
    // Twelve events, PM1 and PM2 on a log scale cut at 2 by the markers: inside R0 (FSC 3 decades) three
    // live, two mid, one late and two dead; outside it (FSC 1 decade) one live, one mid, one late, one dead.
    void Fill()
    {
        Region<CZarvoRectRegion>(0)->SetRect(2.5f, 4.0f, 3.5f, 0.0f);
        Region<CZarvoDotPlotMarker>(1)->SetXIntercept(2.0f);
        Region<CZarvoDotPlotMarker>(2)->SetXIntercept(2.0f);
        struct Cell
        {
            float fsc, pm1, pm2;
        } cells[] = {{3, 1, 1}, {3, 1.2f, 1}, {3, 1, 1.4f}, {3, 3, 1}, {3, 3.5f, 1}, {3, 3, 3},
                     {3, 1, 3},  {3, 1, 3.2f}, {1, 1, 1},    {1, 3, 1}, {1, 3, 3},    {1, 1, 3}};
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (const Cell& c : cells)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            event->SetParamValue(0, std::pow(10.0f, c.fsc));
            event->SetParamValue(2, std::pow(10.0f, c.pm1));
            event->SetParamValue(4, std::pow(10.0f, c.pm2));
            event->SetParamValue(7, c.fsc);
            event->SetParamValue(8, c.pm1);
            event->SetParamValue(9, c.pm2);
        }
        repository.SetTimeStamp(1700000000);
        Evaluate();
    }
    void Evaluate()
    {
        Gating().EvaluateAllRegions();
        Gating().EvaluateAllGates();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    int Append(const QString& name) { return ZarvoLegacyTest::AppendRow(engine, Path(name)); }
    QByteArray Bytes(const QString& name) const { return ZarvoLegacyTest::FileBytes(Path(name)); }
    std::vector<std::string> Lines(const QString& name)
    {
        bool whole = false;
        std::vector<std::string> lines = ZarvoLegacyTest::CrlfLines(Bytes(name), whole);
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

TEST_F(LegacyMultiDrevaneEngineTest, TheParametersRegionsAndGatesStandInTableOrder)
{
    std::string name, ext;
    engine.GetName(name);
    engine.GetExtName(ext);
    EXPECT_EQ(name + " " + ext, "MultiDrevane DRV");
    const char* const parameters[][2] = {{"FSCMax", "FS-P"},     {"FSCWidth", "FS-W"},   {"PM1Max", "FL1-P"},
                                         {"PM1Width", "FL1-W"},  {"PM2Max", "FL2-P"},    {"PM2Width", "FL2-W"},
                                         {"TimeMax", "TIME"},    {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
                                         {"PM2LogMax", "FL2-PL"}};
    for (int n = 0; n < 10; ++n)
    {
        std::string longName, shortName;
        engine.GetActiveEventRepository()->GetParameterName(n, longName, shortName);
        EXPECT_EQ(longName + " " + shortName, std::string(parameters[n][0]) + " " + parameters[n][1]) << n;
    }
    const char* const regions[][3] = {{"Events of Interest", "FSCLogMax", "PM1LogMax"},
                                      {"SR-VAD-FMK", "PM1LogMax", "PM2LogMax"},
                                      {"7 - AAD", "PM2LogMax", "PM1LogMax"}};
    ASSERT_TRUE(Region<CZarvoRectRegion>(0));
    for (int r = 0; r < 3; ++r)
    {
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(Gating().GetRegion(r, region), 0);
        std::string n, x, y;
        region->GetName(n);
        if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
            rect->GetParamNames(x, y);
        else if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
        {
            marker->GetParamNames(x, y);
            EXPECT_EQ(marker->GetXIntercept(), 0.0f);
            EXPECT_EQ(marker->GetRotation(), 0.0f);
        }
        EXPECT_EQ(n + "|" + x + "|" + y, std::string(regions[r][0]) + "|" + regions[r][1] + "|" + regions[r][2]);
    }
    const char* const gates[][2] = {
        {"Events of Interest", "R0"},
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
        {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
    };
    for (int g = 0; g < 13; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(Gating().GetGate(g, gate), 0);
        std::string n, d;
        gate->GetName(n);
        gate->GetDefinition(d);
        EXPECT_EQ(n + "|" + d, std::string(gates[g][0]) + "|" + gates[g][1]);
        EXPECT_TRUE(gate->IsActive());
    }
    CZarvoGate* extra = nullptr;
    EXPECT_FALSE(Gating().GetGate(13, extra) == 0 && extra);
}

TEST_F(LegacyMultiDrevaneEngineTest, TheProtocolSetsOfBothInstruments)
{
    std::vector<std::string> names;
    for (CZarvoProtocol* p : engine.Protocols())
    {
        std::string n;
        p->GetProtocolName(n);
        names.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Adjust Settings Protocol", "Sampling Protocol",
                                               "Quick Clean Protocol", "Pump Reset Protocol",
                                               "Back Flush Protocol"}));
    CListedEngine<CZarvoMultiDrevaneAssayEngineTivan96> plate;
    ASSERT_EQ(plate.Initialize(&instrument), 0);
    names.clear();
    for (CZarvoProtocol* p : plate.Protocols())
    {
        std::string n;
        p->GetProtocolName(n);
        names.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zarvo Sequencer", "Adjust Settings Protocol", "Sampling Protocol",
                                               "Quick Clean Protocol", "Pump Reset Protocol",
                                               "Back Flush Protocol"}));
    // The plate's quick clean and backflush show no prompt.
    EXPECT_EQ(FirstStep(plate.Protocols()[3]), "");
    EXPECT_EQ(FirstStep(plate.Protocols()[5]), "");
    plate.Shutdown();
}

// The header once into an empty file (identification, empty line, group line, column line), 143 cells a row,
// the byte B5 for the micro sign, one percent sign in "%CV"; a file holding anything gets only the row.
TEST_F(LegacyMultiDrevaneEngineTest, AnEmptyFileGetsTheHeaderAndAFullOneOnlyTheRow)
{
    Fill();
    ASSERT_EQ(Append(QStringLiteral("h.csv")), 0);
    std::vector<std::string> lines = Lines(QStringLiteral("h.csv"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("Instrument Serial Number - ", 0), 0u);
    EXPECT_EQ(lines[1], "Software Name - MultiDrevane");
    EXPECT_EQ(lines[2], "Version Number - 3.0.0.0");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], CZarvoMultiDrevaneAssayEngine::GroupLine());
    EXPECT_EQ(Fields(lines[4]).size(), 140u);
    EXPECT_NE(lines[4].find(" %CV Fluorescence for 7-AAD Signal (Total Population),"), std::string::npos);
    EXPECT_EQ(lines[4].find("%%"), std::string::npos);
    EXPECT_EQ(lines[5], CZarvoMultiDrevaneAssayEngine::ColumnLine(false));
    EXPECT_EQ(Fields(lines[5]).size(), 143u);
    EXPECT_NE(lines[5].find(" Total Cells/\xB5L, Gated Cells/\xB5L,"), std::string::npos);
    EXPECT_NE(lines[5].find(" Flow Rate (\xB5L/s),"), std::string::npos);
    EXPECT_EQ(Fields(lines[6]).size(), 143u);

    // A file with something else in it: no header, even for another assay's rows.
    QFile other(Path(QStringLiteral("o.csv")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Software Name - Tramo\r\n");
    other.close();
    ASSERT_EQ(Append(QStringLiteral("o.csv")), 0);
    lines = Lines(QStringLiteral("o.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Fields(lines[1]).size(), 143u);

    // The heading names no worklist when the header is written without one, though a later row carries it.
    engine.SetWorklistFileName("plate.zwl");
    const std::vector<std::string> row = Row(QStringLiteral("h.csv"));
    ASSERT_EQ(row.size(), 143u);
    EXPECT_EQ(row[142], "plate.zwl");
    lines = Lines(QStringLiteral("h.csv"));
    EXPECT_EQ(lines[5], CZarvoMultiDrevaneAssayEngine::ColumnLine(false));
    const std::string withList = CZarvoMultiDrevaneAssayEngine::ColumnLine(true);
    EXPECT_EQ(withList.substr(withList.size() - 9), ",WorkList");
}

// Counts by quadrant over all events and inside R0; the positive populations are sums of their quadrants;
// concentrations and cells per microlitre 0 for a zero volume; percentages of R0 and of all events.
TEST_F(LegacyMultiDrevaneEngineTest, TheQuadrantsTheirSumsAndAZeroVolume)
{
    Fill();
    ASSERT_EQ(engine.CalculateFlowVolume(), 0.0f);
    engine.SetSampleCounter(4);
    engine.SetSampleID("S4");
    const std::vector<std::string> row = Row(QStringLiteral("q.csv"));
    ASSERT_EQ(row.size(), 143u);
    EXPECT_EQ(Columns(row, 1, 4), "4|S4|12|Yes");
    EXPECT_EQ(Columns(row, 5, 6), "4|3|2|3|5|5");
    EXPECT_EQ(Columns(row, 11, 6), "3|2|1|2|3|3");
    EXPECT_EQ(Columns(row, 17, 6), "0.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(Columns(row, 23, 6), "0.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(Columns(row, 29, 7), "8|37.50|25.00|12.50|25.00|37.50|37.50");
    EXPECT_EQ(Columns(row, 36, 7), "12|25.00|16.67|8.33|16.67|25.00|25.00");
    EXPECT_EQ(Columns(row, 43, 6), "33.33|25.00|16.67|25.00|41.67|41.67");
    EXPECT_EQ(Columns(row, 129, 3), "0.0|0.0|0.0");
    // Gated mean of PM1 over the live cells in R0: 10, 10^1.2, 10.
    const double live = (10.0 + std::pow(10.0, 1.2) + 10.0) / 3.0;
    EXPECT_NEAR(std::stod(row[48]), live, 0.01);
    // The positive populations' statistics use their own gates: SR-VAD-FMK positive in R0 are 10^3, 10^3.5, 10^3.
    EXPECT_NEAR(std::stod(row[52]), (2000.0 + std::pow(10.0, 3.5)) / 3.0, 0.01);
}

// The gated blocks by the gates' states: without the four quadrant gates " No," and dashes in 11-22, 29-35,
// 37-42 and 49-84 with the total in 36; without one positive gate only the statistics; without gate 0 the
// gate position.
TEST_F(LegacyMultiDrevaneEngineTest, TheGatesStatesWithholdTheGatedBlocks)
{
    Fill();
    for (int g : {2, 4, 6, 8})
        Gate(g, false);
    Evaluate();
    std::vector<std::string> row = Row(QStringLiteral("g.csv"));
    ASSERT_EQ(row.size(), 143u);
    EXPECT_EQ(row[3], "No");
    EXPECT_EQ(Columns(row, 5, 6), "4|3|2|3|5|5");
    EXPECT_EQ(Columns(row, 11, 12), Dashes(12));
    EXPECT_NE(row[22], "-");
    EXPECT_EQ(Columns(row, 29, 7), Dashes(7));
    EXPECT_EQ(row[35], "12");
    EXPECT_EQ(Columns(row, 37, 6), Dashes(6));
    EXPECT_NE(row[42], "-");
    EXPECT_EQ(Columns(row, 49, 36), Dashes(36));
    EXPECT_NE(row[84], "-");
    EXPECT_NE(row[120], "-");

    for (int g : {2, 4, 6, 8})
        Gate(g, true);
    Gate(12, false);
    Gate(0, false);
    Evaluate();
    row = Row(QStringLiteral("g.csv"));
    EXPECT_EQ(row[3], "Yes");
    EXPECT_EQ(Columns(row, 11, 6), "3|2|1|2|3|3");
    EXPECT_EQ(Columns(row, 49, 36), Dashes(36));
    EXPECT_EQ(Columns(row, 121, 4), Dashes(4));
    Gate(12, true);
    Gate(0, true);
    Evaluate();
    row = Row(QStringLiteral("g.csv"));
    EXPECT_NE(row[48], "-");
    EXPECT_EQ(Columns(row, 121, 4), "316.23|10000.00|3162.28|1.00");
}

// The crossing of the marker lines: at rotation 0 the two intercepts; a zero divisor (both at 45 degrees)
// puts Y at 0; powers rounded down at a half and up above; a crossing beyond the int range is held at its
// largest; the angles truncated.
TEST_F(LegacyMultiDrevaneEngineTest, TheDiscriminatorCrossingRoundsAndStaysInRange)
{
    Fill();
    struct Case
    {
        float p1, a1, p2, a2;
        const char* cells;
    } cases[] = {
        {2.0f, 0, 1.5f, 0, "100|32|0|0"},
        {2.0f, 45, 1.0f, 45, "100|1|45|45"},
        {1.0f, 10.7f, 1.0f, -20.9f, nullptr},
        {10.0f, 0, 1.0f, 0, "2147483647|10|0|0"},
        {std::log10(2.4f), 0, std::log10(2.6f), 0, "2|3|0|0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.p1 << "@" << c.a1 << " " << c.p2 << "@" << c.a2);
        auto* enzyme = Region<CZarvoDotPlotMarker>(1);
        auto* aad = Region<CZarvoDotPlotMarker>(2);
        enzyme->SetXIntercept(c.p1);
        enzyme->SetRotation(c.a1);
        aad->SetXIntercept(c.p2);
        aad->SetRotation(c.a2);
        const std::vector<std::string> row = Row(QStringLiteral("x.csv"));
        ASSERT_EQ(row.size(), 143u);
        if (c.cells)
        {
            EXPECT_EQ(Columns(row, 125, 4), c.cells);
            continue;
        }
        const float pi = 3.1415927f;
        const float t1 = std::tan(pi * c.a1 / 180.0f), t2 = std::tan(pi * c.a2 / 180.0f);
        const float y = (t2 * c.p1 + c.p2) / (1.0f - t2 * t1), x = c.p1 + t1 * y;
        EXPECT_EQ(row[124], std::to_string(CZarvoMultiDrevaneAssayEngine::RoundPower(x)));
        EXPECT_EQ(row[125], std::to_string(CZarvoMultiDrevaneAssayEngine::RoundPower(y)));
        EXPECT_EQ(Columns(row, 127, 2), "10|-20");
    }
    EXPECT_EQ(CZarvoMultiDrevaneAssayEngine::RoundPower(400.0f), INT_MAX);
    EXPECT_EQ(CZarvoMultiDrevaneAssayEngine::RoundPower(std::nanf("")), 0);
    EXPECT_EQ(CZarvoMultiDrevaneAssayEngine::RoundPower(-3.0f), 0);
}

// Sample ID, user and worklist names from outside: "," as ";", line ends dropped, a leading "=" behind "'",
// in copies (the engine keeps its own); a long ID whole.
TEST_F(LegacyMultiDrevaneEngineTest, TextsFromOutsideStayInTheirCells)
{
    Fill();
    engine.SetSampleID("=A,B\r\n");
    engine.SetUsers("lab,user", "+Doe, Jane\n");
    engine.SetWorklistFileName("@plate,1.zwl");
    std::vector<std::string> row = Row(QStringLiteral("t.csv"));
    ASSERT_EQ(row.size(), 143u);
    EXPECT_EQ(row[1], "'=A;B");
    EXPECT_EQ(Columns(row, 141, 3), "lab;user|'+Doe; Jane|'@plate;1.zwl");
    std::string id, login, full, list;
    engine.GetSampleID(id);
    engine.GetUserLoginName(login);
    engine.GetUserFullName(full);
    engine.GetWorklistFileName(list);
    EXPECT_EQ(id + "|" + login + "|" + full + "|" + list, "=A,B\r\n|lab,user|+Doe, Jane\n|@plate,1.zwl");
    const std::string longId(3000, 'x');
    engine.SetSampleID(longId);
    row = Row(QStringLiteral("t.csv"));
    EXPECT_EQ(row[1], longId);
}

TEST_F(LegacyMultiDrevaneEngineTest, AMissingPartWritesNothing)
{
    CZarvoMultiDrevaneAssayEngine bare;
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(Path(QStringLiteral("n.csv")), 1), 0);
    EXPECT_EQ(bare.WriteCSV(&file), 1);
    EXPECT_EQ(engine.WriteCSV(nullptr), 1);
    file.close();
    EXPECT_EQ(Bytes(QStringLiteral("n.csv")).size(), 0);
}

// A disk that fills up in the middle of the write: the file keeps its length and the write answers 1.
TEST_F(LegacyMultiDrevaneEngineTest, AFullDiskMidRowLeavesTheFileAsItWas)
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
}

// The settings cells: the two voltages, the gain setting g as 2^(g - 1), the threshold and the flow rate.
TEST_F(LegacyMultiDrevaneEngineTest, TheSettingsCellsComeFromTheRunDriver)
{
    Fill();
    CZarvoRunDriver* run = engine.GetRunDriver();
    ASSERT_TRUE(run);
    run->SetPMHighVoltage(0, 650);
    run->SetPMHighVoltage(1, 700);
    run->SetPDGain(0, 3);
    int pm1 = 0, pm2 = 0, gain = 0;
    run->GetPMHighVoltage(0, pm1);
    run->GetPMHighVoltage(1, pm2);
    run->GetPDGain(0, gain);
    const std::vector<std::string> row = Row(QStringLiteral("s.csv"));
    char flow[32];
    std::snprintf(flow, sizeof flow, "%.2f", double(engine.CalculateFlowRate()));
    EXPECT_EQ(Columns(row, 136, 5), std::to_string(pm1) + "|" + std::to_string(pm2) + "|" +
                                        std::to_string(int(std::pow(2.0, gain - 1))) + "|50|" + flow);
    EXPECT_EQ(gain, 3);
}

// Without a driver the engines are handed out half made, with the ERROR entry that says so; a handle the
// library never made gives none.
TEST_F(LegacyMultiDrevaneEngineTest, TheFactoriesHandOutBothEngines)
{
    for (auto factory : {&CreateZarvoMultiDrevaneAssayEngineTivan, &CreateZarvoMultiDrevaneAssayEngineTivan96})
    {
        const ZarvoHandle handle = factory(0);
        ASSERT_NE(handle, 0);
        char* text = nullptr;
        ZarvoAssayEngine_GetAllLogEntries(handle, 8, &text);
        ASSERT_TRUE(text);
        EXPECT_NE(std::string(text).find("ERROR : The assay engine could not be initialized"), std::string::npos);
        FreeLogBuffer(text);
        EXPECT_EQ(factory(handle + 977), 0);
        ShutdownZarvoAssayEngine(handle);
    }
}

// Automation cannot be switched on in this library; with the flag set directly the software name carries the
// server's suffix and the plate barcode its own line, made safe like every outside text.
TEST_F(LegacyMultiDrevaneEngineTest, TheAutomationHeaderNamesTheServerAndThePlate)
{
    Fill();
    engine.SetAutomationMode(true);
    engine.SetPlateBarcode("P,7");
    ASSERT_EQ(Append(QStringLiteral("a.csv")), 0);
    const std::vector<std::string> lines = Lines(QStringLiteral("a.csv"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "Software Name - MultiDrevane for ZarvoLink Automation Server");
    EXPECT_EQ(lines[3], "Plate Barcode - P;7");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(Fields(lines[7]).size(), 143u);
    engine.SetAutomationMode(false);
}

// A data set of either engine carries "MULTIDREVEANE" and is compatible with both; another assay's is not.
TEST_F(LegacyMultiDrevaneEngineTest, DataSetsAreMarkedWithTheAssayType)
{
    Fill();
    const std::string path = dir.filePath("m.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(engine.GetPersistenceEngine()->CloseFCSSession(session, std::string()), 0);
    EXPECT_TRUE(engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path, false));
    CZarvoMultiDrevaneAssayEngineTivan96 plate;
    ASSERT_EQ(plate.Initialize(&instrument), 0);
    EXPECT_TRUE(plate.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path, false));
    plate.Shutdown();
    EXPECT_NE(FileBytes(QString::fromStdString(path)).indexOf("/ZRV$ASSAYTYPE/MULTIDREVEANE/"), -1);

    const std::string other = dir.filePath("o.fcs").toStdString();
    CZarvoOrbanelAssayEngine orbanel;
    ASSERT_EQ(orbanel.Initialize(&instrument), 0);
    ASSERT_EQ(orbanel.GetPersistenceEngine()->OpenFCSSession(other, 3, session), 0);
    ASSERT_EQ(orbanel.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(orbanel.GetPersistenceEngine()->CloseFCSSession(session, std::string()), 0);
    orbanel.Shutdown();
    EXPECT_FALSE(engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(other, false));
}
