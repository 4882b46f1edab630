// The four-parameter expression engine: its parameters, 14 regions, 29 gates and protocol set, the set-up of
// the third photomultiplier and a failed base set-up, the plot settings and compensation keywords of its data
// sets, and the 231-column result row (header block, plot forms, gating outcomes, rounding, texts from
// outside, a full disk); the exports.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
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
#include <cmath>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::Fields;
using ZarvoLegacyTest::FirstStep;

namespace
{
// Opens two things of the engine that the tests need: the user names, which are written straight
// into its members and later come out in the result row, and the list of protocols, handed out by
// reference and still owned by the engine.
class CTestEngine : public CZarvo4ParamSolvanePlusAssayEngine
{
public:
    void SetUsers(const std::string& login, const std::string& full)
    {
        m_strUserLoginName = login;
        m_strUserFullName = full;
    }
    const std::vector<CZarvoProtocol*>& Protocols() const { return m_Protocols; }
};

// Joins count cells from first on with "|", so that one comparison covers a run of columns. It
// stops at the end of the row: a row that is too short gives a shorter text and a failed
// comparison, not a read past the end.
std::string Slice(const std::vector<std::string>& row, size_t first, size_t count)
{
    std::string text;
    for (size_t i = first; i < first + count && i < row.size(); ++i)
        text += (i == first ? "" : "|") + row[i];
    return text;
}

// Works on the fixture's engine by region and gate number. The helpers split the work: Fill puts
// in known events, Define changes a gate, and Row writes a result row and reads it back from the
// file.
class LegacySolvanePlus4EngineTest : public ZarvoLegacyTest::CEngineTest<CTestEngine>
{
protected:
    // Answers null both when the region does not exist and when it is of another class than
    // Region. Calls that use the result without a check therefore rely on the table order that the
    // first test pins down.
    template <class Region> Region* At(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(r, region);
        return dynamic_cast<Region*>(region);
    }
    CZarvoGate* Gate(int g)
    {
        CZarvoGate* gate = nullptr;
        Gating().GetGate(g, gate);
        return gate;
    }
    // Twenty events: PM1 (decades) 3 for the first ten, else 1; PM2 2 for even events, else 0.5; PM3 1.5
    // for the first five, else 2.5; FSC 2. Linear peaks are 10^decades.
    void Fill()
    {
        // The repository is emptied first, so a second Fill does not add to the first and the
        // counts in the rows stay at 20.
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (int i = 0; i < 20; ++i)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            // The three patterns overlap on purpose: PM1 splits the events ten to ten by position,
            // PM2 ten to ten by even and odd, PM3 five to fifteen. A gate on one parameter thus
            // cuts through the groups of another.
            const float fsc = 2.0f, pm1 = i < 10 ? 3.0f : 1.0f, pm2 = i % 2 == 0 ? 2.0f : 0.5f,
                        pm3 = i < 5 ? 1.5f : 2.5f;
            const float logs[4] = {fsc, pm1, pm2, pm3};
            for (int p = 0; p < 4; ++p)
            {
                // The linear peak of channel p stands at p and its decades at 6 + p. Event 0 has
                // PM1 1000 at parameter 1 and 3.0 at parameter 7. Parameters 4 and 5, the width
                // and the time, are not set here.
                event->SetParamValue(p, std::pow(10.0f, logs[p]));
                event->SetParamValue(6 + p, logs[p]);
            }
        }
        repository.SetTimeStamp(1700000000);
        // Regions come before gates, because a gate's definition combines the results of regions.
        // The other way round, the gates would be worked out from the regions' earlier results.
        Gating().EvaluateAllRegions();
        Gating().EvaluateAllGates();
    }
    void Define(int g, const char* definition)
    {
        // Evaluates only the gates again, since a new definition moves no region. After a change
        // to a rectangle or a marker's bounds, EvaluateAllRegions has to run as well before counts
        // can be compared.
        ASSERT_EQ(Gate(g)->SetDefinition(definition), 0) << definition;
        Gating().EvaluateAllGates();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    int Append(const QString& name) { return ZarvoLegacyTest::AppendRow(engine, Path(name)); }
    QByteArray Bytes(const QString& name) const { return ZarvoLegacyTest::FileBytes(Path(name)); }
    // The file's lines without their CR LF; every line must end so.
    std::vector<std::string> Lines(const QString& name)
    {
        bool whole = false;
        const std::vector<std::string> lines = ZarvoLegacyTest::CrlfLines(ZarvoLegacyTest::FileBytes(Path(name)), whole);
        EXPECT_TRUE(whole) << "a line without CR LF";
        return lines;
    }
    // The last row's 231 cells and the worklist cell.
    std::vector<std::string> Row(const QString& name)
    {
        // Each call appends, so several calls with one name make the file grow and the last line
        // is the newest row. An empty file gives an empty row, which the size check reports.
        EXPECT_EQ(Append(name), 0);
        const std::vector<std::string> lines = Lines(name);
        std::vector<std::string> row = lines.empty() ? std::vector<std::string>() : Fields(lines.back());
        EXPECT_EQ(row.size(), 232u);
        return row;
    }
};
} // namespace

TEST_F(LegacySolvanePlus4EngineTest, TheParametersRegionsAndGatesStandInTableOrder)
{
    std::string name, ext;
    engine.GetName(name);
    engine.GetExtName(ext);
    EXPECT_EQ(name + "/" + ext, "SolvanePlus/ZSP");
    // The place in this table is the parameter number. Code that addresses parameters by number,
    // such as Fill with p and 6 + p, depends on this order.
    const char* const parameters[10][2] = {{"FSCMax", "FS-P"},    {"PM1Max", "FL1-P"},    {"PM2Max", "FL2-P"},
                                           {"PM3Max", "FL3-P"},   {"FSCWidth", "FS-W"},   {"TimeMax", "TIME"},
                                           {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"}, {"PM2LogMax", "FL2-PL"},
                                           {"PM3LogMax", "FL3-PL"}};
    for (int p = 0; p < 10; ++p)
    {
        std::string n, s;
        engine.GetActiveEventRepository()->GetParameterName(p, n, s);
        EXPECT_EQ(n + "|" + s, std::string(parameters[p][0]) + "|" + parameters[p][1]) << p;
    }

    ASSERT_EQ(Gating().GetNumRegions(), 14);
    // A sample of eleven of the fourteen regions; 4, 9 and 10 are left out. The two lines of a
    // quadrant name the same parameters in opposite order, so the "X intercept" of region 7 lies
    // on PM3, the plot's Y axis.
    const struct
    {
        int r;
        char kind; // R rectangle, H histogram marker, Q quadrant line
        const char* name;
        const char* x;
        const char* y;
    } regions[] = {
        {0, 'R', "Plot 1: Rectangular Region", "FSCLogMax", "PM3LogMax"},
        {1, 'H', "Plot 1: Histogram", "PM1LogMax", ""},
        {2, 'R', "Plot 2: Rectangular Region", "PM1LogMax", "PM3LogMax"},
        {3, 'H', "Plot 2: Histogram Marker 1", "PM2LogMax", ""},
        {5, 'H', "Plot 2: Histogram Marker 3", "PM2LogMax", ""},
        {6, 'Q', "Plot 2: Quadrant Marker X Axis", "PM1LogMax", "PM3LogMax"},
        {7, 'Q', "Plot 2: Quadrant Marker Y Axis", "PM3LogMax", "PM1LogMax"},
        {8, 'R', "Plot 3: Rectangular Region", "PM1LogMax", "PM2LogMax"},
        {11, 'H', "Plot 3: Histogram Marker 3", "PM3LogMax", ""},
        {12, 'Q', "Plot 3: Quadrant Marker X Axis", "PM1LogMax", "PM2LogMax"},
        {13, 'Q', "Plot 3: Quadrant Marker Y Axis", "PM2LogMax", "PM1LogMax"},
    };
    for (const auto& c : regions)
    {
        // Both start empty. A histogram marker has one parameter and fills only x, so y stays ""
        // and matches the empty text in the table.
        std::string x, y;
        CZarvoRegion* region = nullptr;
        Gating().GetRegion(c.r, region);
        ASSERT_TRUE(region) << c.r;
        // The kind and the cast are tested together in each branch. A region whose class does not
        // fit its letter passes all three by and ends in the failure at the bottom.
        if (auto* rect = At<CZarvoRectRegion>(c.r); c.kind == 'R' && rect)
        {
            rect->GetParamNames(x, y);
            // Starts at -1, a value the expected rectangle does not hold, so a GetRect that filled
            // nothing in would show up.
            float l = -1, t = -1, r = -1, b = -1;
            rect->GetRect(l, t, r, b);
            EXPECT_EQ(std::vector<float>({l, t, r, b}), std::vector<float>({0, 0, 1, 1})) << c.r;
        }
        else if (auto* marker = At<CZarvoHistogramMarker>(c.r); c.kind == 'H' && marker)
            marker->GetParamName(x);
        else if (auto* quad = At<CZarvoDotPlotMarker>(c.r); c.kind == 'Q' && quad)
        {
            quad->GetParamNames(x, y);
            EXPECT_EQ(quad->GetXIntercept(), 0.0f);
            EXPECT_EQ(quad->GetRotation(), 0.0f);
        }
        else
            ADD_FAILURE() << "region " << c.r << " is not of kind " << c.kind;
        EXPECT_EQ(region->Name() + "|" + x + "|" + y, std::string(c.name) + "|" + c.x + "|" + c.y);
        EXPECT_TRUE(region->IsActive());
    }

    ASSERT_EQ(Gating().GetNumGates(), 29);
    // Gate numbers run ahead of region numbers after the first quadrant: the two lines R6 and R7
    // make four gates, 6 to 9, so region 11 is gate 13. R6 true means right and R7 true means
    // upper. The gating conditions start at TRUE and let every event through, while the statistics
    // gates start at FALSE and count nothing until they are defined.
    const struct
    {
        int g;
        const char* name;
        const char* definition;
    } gates[] = {{0, "Plot 1: Rectangular Region", "R0"},
                 {1, "Plot 1: Histogram", "R1"},
                 {6, "Plot 2: Quad Lower Left", "(NOT R6) AND (NOT R7)"},
                 {7, "Plot 2: Quad Lower Right", "R6 AND (NOT R7)"},
                 {8, "Plot 2: Quad Upper Left", "(NOT R6) AND R7"},
                 {9, "Plot 2: Quad Upper Right", "R6 AND R7"},
                 {13, "Plot 3: Histogram Marker 3", "R11"},
                 {17, "Plot 3: Quad Upper Right", "R12 AND R13"},
                 {18, "Plot 1: Gating Condition", "TRUE"},
                 {20, "Plot 3: Gating Condition", "TRUE"},
                 {21, "Plot2: Gated Stat Computation 1", "FALSE"},
                 {24, "Plot2: Gated Stat Computation 4", "FALSE"},
                 {25, "Plot3: Gated Stat Computation 1", "FALSE"},
                 {28, "Plot3: Gated Stat Computation 4", "FALSE"}};
    for (const auto& c : gates)
    {
        ASSERT_TRUE(Gate(c.g)) << c.g;
        std::string definition;
        Gate(c.g)->GetDefinition(definition);
        EXPECT_EQ(Gate(c.g)->Name() + "|" + definition, std::string(c.name) + "|" + c.definition);
        EXPECT_TRUE(Gate(c.g)->IsActive());
    }
    EXPECT_EQ(engine.GetPlotSettings(), 0);
}

TEST_F(LegacySolvanePlus4EngineTest, AllThreePhotomultipliersAndAFourChannelDetectionTriggeredOnForwardScatter)
{
    auto* run = dynamic_cast<CZarvoRunDriverDetached*>(engine.GetRunDriver());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->GetPMTstoUse(), 7);
    EXPECT_TRUE(engine.GetPM3InUse());
    // Qualified in full here and in later tests, although the namespace is already opened by the
    // using directive above.
    ZarvoLegacy::CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    ASSERT_TRUE(detection);
    EXPECT_EQ(detection->GetNumChannels(), 4);
    EXPECT_EQ(detection->GetNumColors(), 4);
    EXPECT_EQ(detection->GetMasterChannel(), kFscChannel);
    // The parameter names are set again on the detection's repository.
    EXPECT_EQ(engine.GetActiveEventRepository()->FindParameterNum("PM3LogMax"), 9);

    // A detected event lands in this assay's order: PM3 at 3 and 9, the time at 5.
    const float linear[4] = {40.0f, 30.0f, 20.0f, 10.0f}; // PM3, PM2, PM1, FSC
    const float logarithm[4] = {1.6f, 1.5f, 1.3f, 1.0f};
    CZarvoEvent* event = nullptr;
    ASSERT_EQ(engine.GetActiveEventRepository()->CreateEventA(event), 0);
    // Of the three single values, 7 comes out at parameter 4, the width, and 99 at parameter 5,
    // the time. The 0 between them shows up in none of the ten parameters.
    engine.SetEventParameters(linear, logarithm, 4, 7.0f, 0.0f, 99.0f, event);
    std::vector<float> values;
    for (int p = 0; p < 10; ++p)
    {
        float v = -1;
        event->GetParamValue(p, v);
        values.push_back(v);
    }
    EXPECT_EQ(values, std::vector<float>({10, 20, 30, 40, 7, 99, 1.0f, 1.3f, 1.5f, 1.6f}));
}

TEST_F(LegacySolvanePlus4EngineTest, TheProtocolSetWithoutPromptsInsideAPlateRun)
{
    std::string text;
    // Names and versions are joined in list order, so a protocol that is added, missing or moved
    // changes the text.
    for (CZarvoProtocol* p : engine.Protocols())
    {
        std::string name, version;
        p->GetProtocolName(name);
        p->GetProtocolVersion(version);
        text += name + " " + version + "|";
    }
    EXPECT_EQ(text, "Zarvo Sequencer 1.3|Adjust Settings Protocol 1.3|Sampling Protocol 1.3|Quick Clean Protocol "
                    "1.3|Back Flush Protocol 1.3|");
    // Has to hold before the two lines below, which index entries 3 and 4, the quick clean and the
    // back flush.
    ASSERT_EQ(engine.Protocols().size(), 5u);
    EXPECT_EQ(FirstStep(engine.Protocols()[3]), "");
    EXPECT_EQ(FirstStep(engine.Protocols()[4]), "");
}

// The base's set-up fails without an instrument: its answer comes back at once, and the third channel's
// set-up is not tried on the parts the base's Shutdown took away.
TEST_F(LegacySolvanePlus4EngineTest, AFailedBaseSetUpIsAnsweredAtOnce)
{
    // An engine of its own, apart from the fixture's, so that the failed set-up leaves the engine
    // of the fixture alone.
    CTestEngine bare;
    EXPECT_NE(bare.Initialize(nullptr), 0);
    EXPECT_EQ(bare.GetEventDetectionEngine(), nullptr);
    EXPECT_EQ(bare.GetRegionGatingEngine(), nullptr);
    EXPECT_FALSE(bare.GetPM3InUse());
    // Runs after the failed Initialize has already left the engine without detection and gating,
    // so Shutdown has to cope with parts that are absent.
    bare.Shutdown();
}

TEST_F(LegacySolvanePlus4EngineTest, PlotSettingsAndTheCompensationMatrixTravelWithTheDataSets)
{
    // Each element off the diagonal gets its own value, so that a swapped row and column would
    // show. Element (1, 2) is 6 / 1000 and is written as 0.0060 under PM2PM1: index 0 is PM3, 1 is
    // PM2 and 2 is PM1.
    ZarvoLegacy::CZarvoEventDetection& detection = *engine.GetEventDetectionEngine();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j)
                detection.SetColorCorrectionMatrixElement(i, j, float(i * 4 + j) / 1000.0f);
    Fill();
    const std::string path = Path(QStringLiteral("p.fcs")).toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
    // Set before the data set is appended, so that its keyword carries 5. The 9 set further down
    // differs from it, which shows that reading brings the 5 back.
    engine.SetPlotSettings(5);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    engine.GetPersistenceEngine()->CloseFCSSession(session, "");

    // Two more data sets of hand-made keywords: "abc" and no keyword at all read 0.
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(QString::fromStdString(path), 0), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    std::vector<std::pair<std::string, std::string>> pairs;
    file.GetKeywords(pairs);
    std::string keywords;
    // rfind with position 0 matches only at the start, so it serves as a prefix test. It would
    // also let a compensation keyword of the scatter channel through, so the expected text proves
    // that none is written, though those elements were set too.
    for (const auto& [k, v] : pairs)
        if (k == "ZRV$ASSAYTYPE" || k == "ZRV$6ParamPlotSetting" || k.rfind("ZRV$Compensation", 0) == 0)
            keywords += k + "=" + v + " ";
    EXPECT_EQ(keywords, "ZRV$ASSAYTYPE=4PARAMSOLVANEPLUS ZRV$6ParamPlotSetting=5 ZRV$CompensationPM3PM2=0.0010 "
                        "ZRV$CompensationPM3PM1=0.0020 ZRV$CompensationPM2PM3=0.0040 ZRV$CompensationPM2PM1=0.0060 "
                        "ZRV$CompensationPM1PM3=0.0080 ZRV$CompensationPM1PM2=0.0090 ");
    EXPECT_TRUE(engine.DetermineFCSAssayCompatibility(&file, false));
    file.close();

    // Overwrites the whole matrix, so that 0.006 and 0.008 below can only have come from the file.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            detection.SetColorCorrectionMatrixElement(i, j, 0.5f);
    engine.SetPlotSettings(9);
    ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
    ASSERT_EQ(engine.GetPersistenceEngine()->ReadFCSDataset(session, 0), 0);
    engine.GetPersistenceEngine()->CloseFCSSession(session, "");
    EXPECT_EQ(engine.GetPlotSettings(), 5);
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(1, 2), 0.006f);
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(2, 0), 0.008f);
    // The fourth channel has no keywords and keeps its element.
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(3, 0), 0.5f);

    // Besides the two cases that read 0, a plain number and a negative one: the sign is kept and
    // the value is not limited to zero and up.
    const struct
    {
        const char* value; // null: no keyword
        int settings;
    } read[] = {{"abc", 0}, {nullptr, 0}, {"12", 12}, {"-3", -3}};
    for (const auto& c : read)
    {
        const QString name = Path(QStringLiteral("k.fcs"));
        // All rounds use one name. Removing the file keeps the keyword of one round from being
        // found in the next, which matters most for the round that writes none. In the first round
        // there is nothing to remove, and the result is not looked at.
        QFile::remove(name);
        {
            // The inner block ends the writing object's life before a second object opens the same
            // file for reading.
            CZarvoFCSFile dataset;
            ASSERT_EQ(dataset.Open(name, 1), 0);
            ZarvoLegacyDataset::Begin(dataset, 0, true, "k", "sys");
            dataset.seek(0);
            if (c.value) {
                ASSERT_EQ(ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&dataset, "ZRV$6ParamPlotSetting", c.value), 1);
            }
            ASSERT_EQ(ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&dataset, "ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS"), 1);
        }
        CZarvoFCSFile dataset;
        ASSERT_EQ(dataset.Open(name, 0), 0);
        ASSERT_EQ(dataset.ParseDataset(0), 0);
        // 7 is none of the expected values. A result of 0 thus shows that BeginReadFCS sets the
        // plot settings even where the keyword is absent, and does not keep the old ones.
        engine.SetPlotSettings(7);
        EXPECT_EQ(engine.BeginReadFCS(&dataset), 0);
        EXPECT_EQ(engine.GetPlotSettings(), c.settings) << (c.value ? c.value : "(none)");
    }
}

TEST_F(LegacySolvanePlus4EngineTest, TheTerminationGateIsNamedWhateverTheFlag)
{
    // Starts as "x" so that the empty text below shows the name being cleared. With no termination
    // gate set the answer is 3; once gate 19 is set it is 0 and the name is filled in.
    std::string name = "x";
    EXPECT_EQ(engine.GetTerminationCountGateName(name, true), 3);
    EXPECT_EQ(name, "");
    ASSERT_EQ(engine.SetTerminationCount(100, Gate(19)), 0);
    EXPECT_EQ(engine.GetTerminationCountGateName(name, true), 0);
    EXPECT_EQ(name, "Plot 2: Gating Condition");
}

TEST_F(LegacySolvanePlus4EngineTest, AnEmptyFileGetsTheHeaderBlockAndTitleRowsThenOnlyRows)
{
    Fill();
    engine.SetWorklistFileName("a1a2.zwl");
    ASSERT_EQ(Append(QStringLiteral("h.csv")), 0);
    std::vector<std::string> lines = Lines(QStringLiteral("h.csv"));
    // Four header lines, one blank line, the group row, the title row and the first result row.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("Current Date - ", 0), 0u);
    // Only the length of the date is compared, as its text changes from day to day.
    EXPECT_EQ(lines[0].size(), std::string("Current Date - 07-MAR-2005").size());
    EXPECT_EQ(lines[1], "Instrument Serial Number - N/A");
    EXPECT_EQ(lines[2], "Software Name - SolvanePlus");
    EXPECT_EQ(lines[3], "Version Number - 3.0.0.0");
    EXPECT_EQ(lines[4], "");
    const std::vector<std::string> groups = Fields(lines[5]), titles = Fields(lines[6]);
    ASSERT_EQ(groups.size(), 232u);
    ASSERT_EQ(titles.size(), 232u);
    EXPECT_EQ(groups.back(), "");
    EXPECT_EQ(titles.back(), "WorkList");
    // Looks at the raw line because Fields gives the last title without the blank that stands
    // after the comma in the file.
    EXPECT_EQ(lines[6].substr(lines[6].size() - 10), ", WorkList");
    // A group name stands only over the first column of its group and the columns after it are
    // empty: "Plot 2" is over column 15, and column 17 below it has none.
    EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [](const std::string& g) { return !g.empty(); }), 35);
    // The micro sign is the single byte B5, not the two-byte UTF-8 form. Writing the titles as
    // UTF-8 would break the comparison of "Cells/\xB5L" below.
    EXPECT_EQ(std::count(lines[6].begin(), lines[6].end(), '\xB5'), 3);
    // Spot checks at the start of groups and at a few inner columns. The other tests address cells
    // by these numbers, so a column put in or taken out shifts their slices too.
    const struct
    {
        int column;
        const char* group;
        const char* title;
    } columns[] = {{0, "", "Sample Number"},
                   {7, "Plot 1", "Type"},
                   {9, "RectRegion Position (Plot 1)", "X1"},
                   {13, "Histogram Marker Position (Plot 1)", "Lower Bound"},
                   {15, "Plot 2", "Type"},
                   {17, "", "Gated On"},
                   {27, "Quad Stat - LowerLeft Region (Plot 2)", "Count"},
                   {67, "QuadStat Marker Position (Plot 2)", "X"},
                   {71, "Histogram - Marker 1 Region (Plot 2)", "Count"},
                   {98, "Rectangular Region (Plot 2)", "Count"},
                   {108, "RectRegion Position (Plot 2)", "X1"},
                   {112, "Plot 3", "Type"},
                   {205, "RectRegion Position (Plot 3)", "X1"},
                   {209, "", "Cells/\xB5L"},
                   {216, "Voltages", "PM1"},
                   {219, "Compensation", "PM1 - %PM2"},
                   {224, "", "PM3 - %PM2"},
                   {226, "", "Threshold Parameter"},
                   {230, "", "User Full Name"}};
    for (const auto& c : columns)
        EXPECT_EQ(groups[size_t(c.column)] + "|" + titles[size_t(c.column)], std::string(c.group) + "|" + c.title)
            << c.column;
    std::vector<std::string> row = Fields(lines[7]);
    ASSERT_EQ(row.size(), 232u);
    EXPECT_EQ(row.back(), "a1a2.zwl");

    // A second call writes only a row.
    ASSERT_EQ(Append(QStringLiteral("h.csv")), 0);
    lines = Lines(QStringLiteral("h.csv"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(Fields(lines[8]).size(), 232u);
}

TEST_F(LegacySolvanePlus4EngineTest, PositionsRoundUpOnlyAboveAHalfAfterTenToTheDecadesOnLogAxes)
{
    // The results fit the smallest whole number not below x - 0.5: 2.5 gives 2, 2.51 gives 3, -0.5
    // gives -1 and -2.6 gives -3. Rounding halves away from zero would turn 2.5 into 3. On a log
    // axis the power is taken first, so 2.0 gives 100 and 0.0 gives 1.
    const struct
    {
        float value;
        bool log;
        int written;
    } cases[] = {{2.5f, false, 2}, {2.51f, false, 3}, {2.0f, true, 100}, {-0.5f, false, -1}, {0.0f, true, 1},
                 {1.0f, false, 1}, {-2.6f, false, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(CZarvo4ParamSolvanePlusAssayEngine::Position(c.value, c.log), c.written) << c.value;

    // Plot 3's rectangle on the log axes PM1 and PM2; plot 1's marker bounds on log PM1.
    Fill();
    // SetRect takes left, top, right, bottom, while the row holds left, right, top, bottom: 2, 1,
    // 3, 0 decades are written as 100, 1000, 10, 1.
    At<CZarvoRectRegion>(8)->SetRect(2.0f, 1.0f, 3.0f, 0.0f);
    // The state of a plot's first histogram marker decides its form: 1 makes it a histogram, 0 a
    // dot plot. These are region 1 for plot 1, region 3 for plot 2 and region 9 for plot 3.
    At<CZarvoHistogramMarker>(1)->SetState(1);
    At<CZarvoHistogramMarker>(1)->SetLowerBound(1.0f);
    At<CZarvoHistogramMarker>(1)->SetUpperBound(2.0f);
    At<CZarvoHistogramMarker>(9)->SetState(0);
    const std::vector<std::string> row = Row(QStringLiteral("p.csv"));
    EXPECT_EQ(Slice(row, 7, 8), "Histogram|PM1(Log)|---|---|---|---|10|100");
    EXPECT_EQ(Slice(row, 112, 2), "DotPlot|PM1(Log) vs PM2(Log)");
    EXPECT_EQ(Slice(row, 205, 4), "100|1000|10|1");
}

// Plot 2 a histogram of PM2, plot 3 a dot plot of PM1 against PM2; the gating outcomes of plot 2's
// condition and what they make of "% of Gated Cells".
TEST_F(LegacySolvanePlus4EngineTest, HistogramAndDotPlotFormsWithTheirGatingOutcomes)
{
    Fill();
    At<CZarvoHistogramMarker>(1)->SetState(0); // plot 1 a dot plot
    At<CZarvoHistogramMarker>(9)->SetState(0); // plot 3 a dot plot
    // Plot 2's first marker: PM2 above 1 decade (the even events).
    At<CZarvoHistogramMarker>(3)->SetLowerBound(1.0f);
    At<CZarvoHistogramMarker>(3)->SetUpperBound(4.0f);
    // Gate 21 holds R3 alone, without plot 2's condition. Marker 1 thus counts the same ten events
    // whichever condition is set below.
    Define(21, "R3");
    // Plot 3's rectangle: PM1 from 2 to 4 decades, PM2 from 0 to 4: the first ten events.
    At<CZarvoRectRegion>(8)->SetRect(2.0f, 0.0f, 4.0f, 4.0f);
    Define(25, "R8");
    // Plot 1's rectangle holds every event (FSC 2, PM3 1.5 and 2.5 decades).
    At<CZarvoRectRegion>(0)->SetRect(1.0f, 3.0f, 3.0f, 1.0f);
    // The rectangles and bounds have moved since Fill evaluated them, so the regions are worked
    // out again and then the gates that use them.
    Gating().EvaluateAllRegions();
    Gating().EvaluateAllGates();

    // The last percentage is marker 1's count over the count that passes the condition. R0 passes
    // 20, so 10 / 20 gives 50.00; R8 passes 10, so 10 / 10 gives 100.00, although only five of the
    // marker's events lie in R8. With TRUE there is no gated group, hence "---". "NOT R8" still
    // gates the count to 10, but it has no name in the row and gets neither a label nor a
    // percentage.
    const struct
    {
        const char* condition;
        const char* gatedOn;
        const char* total;     // count and % of all events
        const char* markerPct; // marker 1's % of total and % of gated cells
    } cases[] = {{"TRUE", "All Events", "20|100.00", "50.00|---"},
                 {"R0", "P1", "20|100.00", "50.00|50.00"},
                 {"R8", "P3", "10|50.00", "50.00|100.00"},
                 {"R0 AND R8", "P1 and P3", "10|50.00", "50.00|100.00"},
                 {"NOT R8", "-?~", "10|50.00", "50.00|---"}};
    int n = 0;
    for (const auto& c : cases)
    {
        Define(19, c.condition);
        const std::vector<std::string> row = Row(QStringLiteral("g%1.csv").arg(n++));
        EXPECT_EQ(Slice(row, 15, 3), std::string("Histogram|PM2(Log)|") + c.gatedOn) << c.condition;
        EXPECT_EQ(Slice(row, 18, 2), c.total) << c.condition;
        // No Y, no quadrant, no rectangle for a histogram.
        EXPECT_EQ(Slice(row, 24, 3), "---|---|---");
        // Cells 27 to 70: the quadrant statistics followed by the four cells of the quadrant's
        // position. The expected text is built with the same Slice from 44 dashes.
        EXPECT_EQ(Slice(row, 27, 44), Slice(std::vector<std::string>(44, "---"), 0, 44));
        EXPECT_EQ(Slice(row, 98, 14), Slice(std::vector<std::string>(14, "---"), 0, 14));
        // Marker 1: ten events (the even ones) of PM2Max 100, its bounds in powers of ten.
        EXPECT_EQ(row[71], "10");
        EXPECT_EQ(Slice(row, 73, 2), c.markerPct) << c.condition;
        // All ten events hold the same value, so the spread is 0.00. The bounds of 1 and 4 decades
        // are written as 10 and 10000.
        EXPECT_EQ(Slice(row, 75, 5), "100.00|100.00|0.00|10|10000");
        // Markers 2 and 3 count their empty gates.
        EXPECT_EQ(Slice(row, 80, 3), "0|0.00|0.00");
        // Plot 3, a dot plot with its rectangle and quadrant on.
        EXPECT_EQ(Slice(row, 112, 2), "DotPlot|PM1(Log) vs PM2(Log)");
        EXPECT_EQ(row[195], "10") << "rectangle count";
        // PM1 is 1000 for all ten events. PM2 is 100 for five and 3.16 for five: the mean and the
        // middle of the sorted values are both 51.58. The spread is 48.42 * sqrt(10 / 9) = 51.04,
        // which is 98.95 percent of the mean, so the deviation divides by n - 1; dividing by n
        // would give 93.87.
        EXPECT_EQ(Slice(row, 199, 6), "1000.00|1000.00|0.00|51.58|51.58|98.95");
        // The rectangle was set with top 0 and bottom 4, yet the larger Y comes first in the row.
        EXPECT_EQ(Slice(row, 205, 4), "100|10000|10000|1");
    }
    // Plot 1 as a dot plot with its rectangle on: the corners, no marker bounds.
    const std::vector<std::string> row = Row(QStringLiteral("g.csv"));
    EXPECT_EQ(Slice(row, 7, 8), "DotPlot|FSC(Log) vs PM3(Log)|10|1000|1000|10|---|---");
}

// The crossing of the quadrant's lines: rotations and intercepts in single precision, the mixed-axis factor
// and a zero divisor.
TEST_F(LegacySolvanePlus4EngineTest, TheQuadrantCrossing)
{
    Fill();
    At<CZarvoHistogramMarker>(3)->SetState(0); // plot 2 a dot plot: PM1(Log) vs PM3(Log)
    auto* x = At<CZarvoDotPlotMarker>(6);
    auto* y = At<CZarvoDotPlotMarker>(7);
    // The lines are X = t1 * Y + xi and Y = t2 * X + yi, with t1 and t2 the tangents of the
    // angles. Put together, Y = (t2 * xi + yi) / (1 - t1 * t2). The third case has no written text
    // and is compared only with the computed one: Y is about 0.128 and X about 1.023 decades,
    // which gives 11 and 1.
    const struct
    {
        float xi, a1, yi, a2;
        const char* written; // X, Y, angle 1, angle 2
    } cases[] = {{2.0f, 0.0f, 1.0f, 0.0f, "100|10|0|0"},
                 // t1 = t2 = 1: the divisor is 0, so Y = 0 and X = xi.
                 {2.0f, 45.0f, 1.0f, 45.0f, "100|1|45|45"},
                 {1.0f, 10.0f, 0.5f, -20.0f, ""}};
    for (const auto& c : cases)
    {
        x->SetXIntercept(c.xi);
        x->SetRotation(c.a1);
        // The second line's own axis is the plot's Y axis, so its "X intercept" is the height at
        // which it crosses that axis.
        y->SetXIntercept(c.yi);
        y->SetRotation(c.a2);
        const std::vector<std::string> row = Row(QStringLiteral("q.csv"));
        // Everything stays in float. In double, the tangents of 45 degrees need not multiply to
        // exactly 1, and the branch for a zero divisor would be missed.
        const float pi = 3.1415927f;
        const float t1 = std::tan(pi * c.a1 / 180.0f), t2 = std::tan(pi * c.a2 / 180.0f);
        const float d = 1.0f - t1 * t2;
        const float yy = d != 0.0f ? (t2 * c.xi + c.yi) / d : 0.0f, xx = t1 * yy + c.xi;
        const std::string expected =
            std::to_string(CZarvo4ParamSolvanePlusAssayEngine::Position(xx, true)) + "|" +
            std::to_string(CZarvo4ParamSolvanePlusAssayEngine::Position(yy, true)) + "|" +
            std::to_string(CZarvo4ParamSolvanePlusAssayEngine::Position(c.a1, false)) + "|" +
            std::to_string(CZarvo4ParamSolvanePlusAssayEngine::Position(c.a2, false));
        // Checks this test's own formula against fixed numbers, so that a mistake shared by the
        // formula and the engine does not pass unseen.
        if (*c.written) {
            EXPECT_EQ(expected, c.written);
        }
        EXPECT_EQ(Slice(row, 67, 4), expected) << c.a1 << "," << c.a2;
        // The quadrant's groups are filled for a dot plot.
        EXPECT_NE(row[27], "---");
    }
    // One axis linear: the intercept on it is scaled by 1/1023.75 and back.
    ASSERT_EQ(At<CZarvoRectRegion>(2)->SetParamNames("PM1LogMax", "PM3Max"), 0);
    x->SetXIntercept(2.0f);
    x->SetRotation(0.0f);
    // 500 is a linear value here, not decades. With both rotations at 0 the crossing is simply the
    // two intercepts, so the row has 10^2 = 100 for X and 500 for Y.
    y->SetXIntercept(500.0f);
    y->SetRotation(0.0f);
    const std::vector<std::string> row = Row(QStringLiteral("m.csv"));
    EXPECT_EQ(Slice(row, 15, 2), "DotPlot|PM1(Log) vs PM3(Linear)");
    EXPECT_EQ(Slice(row, 67, 4), "100|500|0|0");
}

TEST_F(LegacySolvanePlus4EngineTest, AcquisitionVoltagesCompensationAndTrigger)
{
    Fill();
    // The row shows compensation as a percentage with the sign turned: 0.125 for PM1 against PM2
    // becomes -12.5 in column 219, and -0.05 for PM3 against PM2 becomes 5.0 in column 224.
    // Elements of zero are written as 0.0, without a minus sign.
    engine.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(2, 1, 0.125f);
    engine.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(0, 1, -0.05f);
    // The comma would split the cell in two, so it is written as a semicolon.
    engine.SetSampleID("A,B");
    engine.SetDilutionFactor(2.0f);
    const std::vector<std::string> row = Row(QStringLiteral("a.csv"));
    EXPECT_EQ(Slice(row, 0, 7), "0|A;B|20|0|All Events|2.00|1.00");
    // No readings processed: flow volume 0, so every concentration is 0.
    EXPECT_EQ(row[20], "0.00");
    EXPECT_EQ(Slice(row, 209, 3), "0.00|0.00|0.0");
    EXPECT_EQ(Slice(row, 219, 6), "-12.5|0.0|0.0|0.0|0.0|5.0");
    EXPECT_EQ(Slice(row, 226, 2), "FSC|50");
    // Channel 0 is PM3 in the detection's order. Channel 7 lies outside the four channels and is
    // written as "-?~". The file is the same each time, and Row reads its newest line.
    engine.GetEventDetectionEngine()->SetMasterChannel(0);
    EXPECT_EQ(Row(QStringLiteral("a.csv"))[226], "PM3");
    engine.GetEventDetectionEngine()->SetMasterChannel(7);
    EXPECT_EQ(Row(QStringLiteral("a.csv"))[226], "-?~");
}

TEST_F(LegacySolvanePlus4EngineTest, TextsFromOutsideStayWholeInTheirCells)
{
    Fill();
    // Holds three things that could upset a cell: a comma, which becomes a semicolon; a line end,
    // which is dropped so that the row stays one line; and a leading "=", which gets an apostrophe
    // in front so that a spreadsheet takes it as text and not as a formula.
    engine.SetUsers("lab,user", "=Doe, Jane\r\n");
    engine.SetWorklistFileName("plate,1.zwl");
    // Long enough to show that the sample ID is not cut to a short fixed length on its way to the
    // file.
    const std::string longId(3000, 'x');
    engine.SetSampleID(longId);
    const std::vector<std::string> row = Row(QStringLiteral("t.csv"));
    EXPECT_EQ(row[1], longId);
    EXPECT_EQ(Slice(row, 229, 3), "lab;user|'=Doe; Jane|plate;1.zwl");
    // Gate 25 is the first statistics gate of plot 3; the row gives only the plot, not the gate's
    // full name.
    ASSERT_EQ(engine.SetTerminationCount(500, Gate(25)), 0);
    EXPECT_EQ(Slice(Row(QStringLiteral("t.csv")), 3, 2), "500|Plot 3");
}

TEST_F(LegacySolvanePlus4EngineTest, AFailedWriteIsReportedAndLeavesTheFileAsItWas)
{
    Fill();
    // Lets only half of the bytes of a write through and leaves the other steps alone. The append
    // has to notice the short count, answer 1 and leave no half header behind.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_EQ(Append(QStringLiteral("f.csv")), 1);
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")).size(), 0);
    // The hook is set on the class, not on one file, so it stays in force for later files until it
    // is cleared. It is cleared before the next check that could end the test.
    CZarvoFile::SetFaultHook(nullptr);
    ASSERT_EQ(Append(QStringLiteral("f.csv")), 0);
    const QByteArray before = Bytes(QStringLiteral("f.csv"));
    // One byte short is the smallest loss there can be. This time the file already has content, so
    // the part of the new row that was written has to be taken off again, down to the former
    // bytes.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes - 1 : bytes; });
    EXPECT_EQ(Append(QStringLiteral("f.csv")), 1);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes(QStringLiteral("f.csv")), before);
}

TEST_F(LegacySolvanePlus4EngineTest, TheExportsKeepThePlotSettingsOfTheirEngineOnly)
{
    // Driver handle 0 is accepted and gives an engine that keeps its plot settings, while 12345,
    // which names no driver, gives no engine at all.
    const ZarvoHandle handle = CreateZarvo4ParamSolvanePlusAssayEngine(0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(Zarvo6Param_GetPlotSettings(handle), 0);
    Zarvo6Param_SetPlotSettings(handle, 5);
    EXPECT_EQ(Zarvo6Param_GetPlotSettings(handle), 5);
    // A handle without an engine answers -1, so the settings of one engine cannot be read through
    // another number.
    EXPECT_EQ(Zarvo6Param_GetPlotSettings(handle + 1), -1);
    Zarvo6Param_SetPlotSettings(0, 3);
    EXPECT_EQ(CreateZarvo4ParamSolvanePlusAssayEngine(12345), 0);

    ShutdownZarvoAssayEngine(handle);

    // The host's gating on an engine with its parts: a definition replaced, one refused, a gate that does not
    // exist.
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    ASSERT_NE(driver, 0);
    const ZarvoHandle made = CreateZarvo4ParamSolvanePlusAssayEngine(driver);
    ASSERT_NE(made, 0);
    // Three answers: 0 when the definition is replaced, 1 when the gate exists but its definition
    // is refused, as with the unfinished "R0 AND", and -1 when there is no such gate or engine, or
    // the name is null.
    EXPECT_EQ(Zarvo13_SetGateDefinition(made, "Plot 2: Gating Condition", "R0 AND R8"), 0);
    EXPECT_EQ(Zarvo13_SetGateDefinition(made, "Plot 2: Gating Condition", "R0 AND"), 1);
    EXPECT_EQ(Zarvo13_SetGateDefinition(made, "Plot 9: Gating Condition", "R0"), -1);
    EXPECT_EQ(Zarvo13_SetGateDefinition(made, nullptr, "R0"), -1);
    EXPECT_EQ(Zarvo13_SetGateDefinition(made + 1, "Plot 2: Gating Condition", "R0"), -1);
    // The engine was made on this driver, so it is shut down before the driver is destroyed.
    ShutdownZarvoAssayEngine(made);
    DestroyZarvoInstrumentDriverTivan(driver);
}
