// The legacy viability-count engines: set-up from the shared tables, protocol sets, the result rows of both
// engines (with and without apoptosis discrimination, the automatic analysis with the clustering library's
// stand-in), the library's absence, the reagent exports and the data sets read back.
#include "Zarvo30.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// Splits at each comma and drops leading blanks. A row that ends in a comma gives one more, empty
// field: "a, b," becomes "a", "b" and "", which is why the tests expect kColumnCount + 1 fields.
// Quotes are not understood; the engines turn commas within texts into semicolons.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;)
    {
        const size_t comma = line.find(',', at);
        std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        while (!field.empty() && field.front() == ' ')
            field.erase(0, 1);
        fields.push_back(field);
        if (comma == std::string::npos)
            return fields;
        at = comma + 1;
    }
}

// The engines with user names of the test's own and, for the clustering form, the stand-in library.
template <class Engine> class CNamed : public Engine
{
public:
    std::string library;
    std::vector<std::pair<int, std::string>> log;
    void Names(const std::string& login, const std::string& full)
    {
        // The this-> is needed: the base class depends on the template parameter, so its members
        // are not found by their bare names.
        this->m_strUserLoginName = login;
        this->m_strUserFullName = full;
    }
    std::string Login() const { return this->m_strUserLoginName; }
    // µL acquired; the test's own, 0 as on an engine that acquired nothing.
    float volume = 0.0f;
    // Replaces the measured volume, from which the row's concentrations are worked out, so that a
    // test can reckon them by hand.
    float CalculateFlowVolume() const override { return volume; }
    // Keeps a copy of the entry and passes it on, so the engine's own log fills as usual.
    int AddLogEntry(int type, const std::string& text) override
    {
        log.emplace_back(type, text);
        return Engine::AddLogEntry(type, text);
    }
    bool Logged(int type, const std::string& text) const
    {
        for (const auto& entry : log)
            if (entry.first == type && entry.second == text)
                return true;
        return false;
    }
};

class CPlain : public CNamed<CZarvoFerrowinAssayEngine>
{
};

class CClustering : public CNamed<CZarvoFerrowinClusteringAssayEngine>
{
public:
    // Has to be changed before Initialize, which is where the engine loads the library from this
    // path.
    std::string path = ZARVO_CLUSTER_STANDIN;

protected:
    std::string ClusterLibraryPath() const override { return path; }
};

// The call-backs are plain functions without a context argument, so their counts live in globals;
// a test that reads them sets them to 0 first.
int g_progress = 0, g_logLines = 0;
int Progress(int, int)
{
    ++g_progress;
    return 0;
}
void LogLine(int, const char*)
{
    ++g_logLines;
}

class LegacyFerrowinEngineTest : public ::testing::Test
{
public:
    // One group of identical events: their log values for forward scatter, PM1 and PM2, and how
    // many of them to make.
    struct Event
    {
        float fscLog, pm1Log, pm2Log;
        int times;
    };

protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        qunsetenv("FERROWIN_STANDIN_RESULT");
        // The context is one object for the whole process. It is reset after ZARVO_ROOT has been
        // set, so nothing from an earlier test's folder stays in use.
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("3.0.0.0");
    }
    void TearDown() override
    {
        qunsetenv("FERROWIN_STANDIN_RESULT");
        // The raw data file is shared by the engines and not owned by one of them, so it is let go
        // here while the test's root is still in force.
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }

    static CZarvoDotPlotMarker* Marker(ZarvoLegacy::CZarvoAssayEngine& engine, int index)
    {
        // Starts as null, so an index without a region and a region of another kind both give a
        // null result; callers that are not sure of the index check it.
        CZarvoRegion* region = nullptr;
        engine.GetRegionGatingEngine()->GetRegion(index, region);
        return dynamic_cast<CZarvoDotPlotMarker*>(region);
    }

    // Events of the given log values (their peaks 10 to those powers), gated; the markers vertical at the
    // intercepts given.
    static void Fill(ZarvoLegacy::CZarvoAssayEngine& engine, const std::vector<Event>& events, float nucleated = 1.0f,
                     float viability = 2.5f, float apoptotic = 2.0f)
    {
        // The intercepts are log values, on the same scale as the events' parameters 7 to 9 below.
        Marker(engine, 0)->SetXIntercept(nucleated);
        Marker(engine, 1)->SetXIntercept(viability);
        Marker(engine, 2)->SetXIntercept(apoptotic);
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (const Event& e : events)
            for (int i = 0; i < e.times; ++i)
            {
                CZarvoEvent* event = nullptr;
                // A fatal check leaves just this function, not the test that called it; the counts
                // checked there would then fail too.
                ASSERT_EQ(repository.CreateEventA(event), 0);
                event->SetParamValue(7, e.fscLog);
                event->SetParamValue(8, e.pm1Log);
                event->SetParamValue(9, e.pm2Log);
                event->SetParamValue(0, 100.0f * e.fscLog);
                // Parameters 0, 2 and 4 get 100 times the log value, 200 for a log of 2.0. The
                // remainder adds 0 to 6 to PM1, so the events of one group are not all equal
                // there.
                event->SetParamValue(2, 100.0f * e.pm1Log + float(i % 7));
                event->SetParamValue(4, 100.0f * e.pm2Log);
            }
        repository.SetTimeStamp(1700000000);
        // The gates combine the results of the regions, so the regions are evaluated first. The
        // same pair of calls is needed after each later change of a marker.
        engine.GetRegionGatingEngine()->EvaluateAllRegions();
        engine.GetRegionGatingEngine()->EvaluateAllGates();
    }

    // The file's lines without their CR LF after one row appended (result given).
    std::vector<std::string> Write(ZarvoLegacy::CZarvoAssayEngine& engine, const QString& name, int* result = nullptr)
    {
        CZarvoCSVFile* csv = nullptr;
        const std::string path = dir.filePath(name).toStdString();
        // Mode 1 makes a new file and mode 2 adds to one that exists, so repeated calls with the
        // same name collect rows below a single header.
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(path, QFile::exists(dir.filePath(name)) ? 2 : 1, csv), 0);
        // With a result pointer the caller judges the code; without one, anything but 0 fails
        // here.
        const int r = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        // Closed before the file is read back, so that the row has been written out.
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        std::vector<std::string> lines;
        size_t at = 0;
        // Cuts at each CR LF. The position ends at the text's size just when the last line is
        // closed by one too, which the check below the loop relies on.
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(at, text.size()) << "a line without CR LF";
        return lines;
    }
};

// 1000 events: 500 debris by the stand-in's cuts (100 of them outside the nucleated marker), 300 live, 50
// apoptotic (log PM1 2.2: inside the apoptotic marker at 2.1, outside the viability one at 2.5) and 150 dead.
const std::vector<LegacyFerrowinEngineTest::Event> kSample = {
    {0.5f, 1.0f, 1.0f, 100}, {1.2f, 1.0f, 1.0f, 400}, {2.0f, 1.0f, 1.0f, 300},
    {2.0f, 2.2f, 1.0f, 50},  {2.0f, 3.0f, 1.0f, 150},
};
} // namespace

TEST_F(LegacyFerrowinEngineTest, SetsUpItsRegionsGatesAndProtocolsFromTheSharedTables)
{
    CPlain tube;
    CZarvoFerrowinAssayEngineKemwa plate;
    CClustering rcs;
    struct Case
    {
        CZarvoFerrowinAssayEngine* engine;
        bool plate, clustering;
    } cases[] = {{&tube, false, false}, {&plate, true, false}, {&rcs, false, true}};
    for (const Case& c : cases)
    {
        // The trace number tells the engine: 0 the tube form, 2 the plate form, 1 the clustering
        // form.
        SCOPED_TRACE(c.plate * 2 + c.clustering);
        CZarvoFerrowinAssayEngine& engine = *c.engine;
        EXPECT_FLOAT_EQ(engine.GetDilutionFactor(), 20.0f);
        // The texts start as "?" so that the empty expiry date is seen to be set by the getter.
        // These defaults hold before Initialize.
        std::string lot = "?", expiry = "?", name, ext;
        engine.GetReagentLotNumber(lot);
        engine.GetReagentExpirationDate(expiry);
        EXPECT_EQ(lot, "0");
        EXPECT_EQ(expiry, "");
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        engine.GetName(name);
        engine.GetExtName(ext);
        EXPECT_EQ(name + " " + ext, "Ferrowin FRW");
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        const std::vector<std::vector<std::string>> regions = {{"Nucleated Cells", "FSCLogMax", "PM1LogMax"},
                                                               {"Non Viability", "PM1LogMax", "PM2LogMax"},
                                                               {"Apoptotic", "PM1LogMax", "PM2LogMax"}};
        // The clustering engine has the three markers of the other forms first and four cluster
        // regions behind them.
        ASSERT_EQ(gating->GetNumRegions(), c.clustering ? 7 : 3);
        for (int i = 0; i < 3; ++i)
        {
            std::string x, y;
            // Checked fatally, because the next calls go through the pointer.
            ASSERT_TRUE(Marker(engine, i));
            Marker(engine, i)->GetParamNames(x, y);
            EXPECT_EQ((std::vector<std::string>{Marker(engine, i)->Name(), x, y}), regions[size_t(i)]);
        }
        for (int i = 3; i < gating->GetNumRegions(); ++i)
        {
            CZarvoRegion* region = nullptr;
            gating->GetRegion(i, region);
            auto* cluster = dynamic_cast<CZarvoCluster*>(region);
            ASSERT_TRUE(cluster) << i;
            // Cluster numbers start at 0 with the first region behind the markers: region 3 is
            // cluster 0 and region 6 is cluster 3.
            EXPECT_EQ(cluster->GetClusterNumber(), i - 3);
        }
        const char* gates[] = {"Viable Cells", "Dead Cells", "Nucleated Cells",
                               "Viable Cells with Apoptotic Discrimination", "Apoptotic Cells",
                               "Dead Cells with Apoptotic Discrimination", "Debris via Clustering",
                               "Live via Clustering", "Apoptotic via Clustering", "Dead via Clustering",
                               "Outlier via Clustering"};
        // The order matters: the result row takes its counts from gates 0 to 5 by index, so the
        // clustering gates come behind these six.
        ASSERT_EQ(gating->GetNumGates(), c.clustering ? 11 : 6);
        for (int i = 0; i < gating->GetNumGates(); ++i)
        {
            CZarvoGate* gate = nullptr;
            gating->GetGate(i, gate);
            std::string gateName;
            gate->GetName(gateName);
            EXPECT_EQ(gateName, gates[i]);
        }
        std::string termination;
        EXPECT_EQ(engine.GetTerminationCountGateName(termination, true), 0);
        EXPECT_EQ(termination, "Nucleated Cells");
        CZarvoProtocol* p = nullptr;
        // The sequencer protocol belongs to the plate form alone: found and not null there,
        // missing in the other two.
        EXPECT_EQ(engine.FindProtocol("Zarvo Sequencer", p) == 0 && p, c.plate);
        for (const char* protocol : {"Adjust Settings Protocol", "Sampling Protocol", "Pump Reset Protocol",
                                     "Quick Clean Protocol", "Back Flush Protocol"})
            EXPECT_TRUE(engine.FindProtocol(protocol, p) == 0 && p) << protocol;
        // Forward scatter triggers, as the data sets' "$TR" says, above the noise.
        ASSERT_TRUE(engine.GetEventDetectionEngine());
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), 3);
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
        engine.Shutdown();
    }
}

TEST_F(LegacyFerrowinEngineTest, ThresholdsAreTenToTheInterceptWithAnExactHalfRoundedDown)
{
    // An exact half goes down and anything above it goes up: 100.5 gives 100, 100.51 gives 101 and
    // 0.5 gives 0.
    struct Case
    {
        float value;
        int written;
    } rounding[] = {{100.5f, 100}, {100.51f, 101}, {316.2278f, 316}, {99.49f, 99}, {0.5f, 0}, {1.0f, 1}};
    for (const Case& c : rounding)
        EXPECT_EQ(CZarvoFerrowinAssayEngine::RoundThreshold(c.value), c.written) << c.value;
    // The intercept is a power of ten: 10^2.5 = 316.2278, written as 316.
    EXPECT_EQ(CZarvoFerrowinAssayEngine::Threshold(2.5f), 316);
    EXPECT_EQ(CZarvoFerrowinAssayEngine::Threshold(2.0f), 100);
}

// Discrimination on: Live, Mid and Dead from gates 3, 4 and 5, "Total Viable Cells in Original Sample" still
// from gate 0; off: Live and Dead from gates 0 and 1 and every Mid column, X2 and Angle 2 a dash.
TEST_F(LegacyFerrowinEngineTest, TheRowTakesItsGatesByTheApoptosisMarkersState)
{
    CPlain engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // The texts set here hold commas on purpose; each has to reach its cell with a semicolon
    // instead, or the columns behind it would shift.
    engine.SetSampleID("A,1");
    engine.SetSampleCounter(3);
    engine.Names("lab,user", "Dr. A, B");
    engine.SetReagentLotNumber("L,7");
    // With 20 µL and the dilution factor of 20, one event stands for 20 x 1000 / 20 = 1000 cells
    // per mL, so the concentrations below are the counts times 1000.
    engine.volume = 20.0f;
    Fill(engine, kSample);
    // Fill evaluated the events with its default apoptotic intercept of 2.0; the marker moves to
    // 2.1 here, so regions and gates have to be evaluated again.
    Marker(engine, 1)->SetXIntercept(2.5f); // non-viable: PM1 log above 2.5 (the 150)
    Marker(engine, 2)->SetXIntercept(2.1f); // apoptotic: above 2.1 (the 200 and the 150)
    engine.GetRegionGatingEngine()->EvaluateAllRegions();
    engine.GetRegionGatingEngine()->EvaluateAllGates();

    const std::vector<std::string> on = Write(engine, "f.csv");
    // Seven header lines and the first row.
    ASSERT_EQ(on.size(), 8u);
    EXPECT_EQ(on[0].rfind("Date - ", 0), 0u);
    EXPECT_EQ(on[1].rfind(" Instrument Serial Number - ", 0), 0u);
    EXPECT_EQ(on[2], " Software Name - Ferrowin");
    EXPECT_EQ(on[3].rfind(" Version Number - ", 0), 0u);
    EXPECT_EQ(on[4], "");
    EXPECT_EQ(on[5].rfind(",,,,,Cell Count Information,,,", 0), 0u);
    EXPECT_NE(on[5].find(",,,,,,,,,,Viability Discriminator,,Apoptosis Discriminator"), std::string::npos);
    const std::vector<std::string> header = Fields(on[6]);
    EXPECT_EQ(header.size(), size_t(CZarvoFerrowinAssayEngine::kColumnCount) + 1);
    EXPECT_EQ(header[62], "Reagent Lot #");
    EXPECT_EQ(header[61], "Time of analysis");
    EXPECT_EQ(header[70], "Flow Rate (uL/sec)");
    // The header ends in a comma, so its last field is empty while no worklist is set.
    EXPECT_EQ(header.back(), "") << "no WorkList column without a name";

    // The same file a second time: the header is not repeated and just the row is added.
    std::vector<std::string> lines = Write(engine, "f.csv");
    ASSERT_EQ(lines.size(), 9u) << "one header, two rows";
    std::vector<std::string> row = Fields(lines.back());
    ASSERT_EQ(row.size(), size_t(CZarvoFerrowinAssayEngine::kColumnCount) + 1);
    EXPECT_EQ(row[0], "3");
    EXPECT_EQ(row[1], "A;1");
    // Of the 1000 events, the 100 with a forward scatter of 0.5 lie below the nucleated marker at
    // 1.0.
    EXPECT_EQ(row[2], "900");
    EXPECT_EQ(row[3], "20.00");
    // Live = R0, not R1, not R2: the 400 and 300 below both markers; Mid = R0, R1, not R2: none (R1 lies
    // inside R2 here); Dead = R0, R1, R2: the 150. The 50 in R2 but not in R1 are viable by gate 0 only.
    EXPECT_EQ((std::vector<std::string>{row[5], row[6], row[7]}), (std::vector<std::string>{"700", "0", "150"}));
    EXPECT_EQ(row[8], "700000.00"); // 700 x 20 x 1000 / 20 µL
    EXPECT_EQ(row[11], "77.78");    // of the 900 nucleated
    // 700 + 0 + 150 = 850 events, times 1000.
    EXPECT_EQ(row[41], "850000.00"); // Live + Mid + Dead
    EXPECT_EQ(row[42], "750000.00"); // gate 0 in the original sample: 750
    EXPECT_EQ(row[43], "0.00");
    EXPECT_EQ(row[46], "900");  // FSC Count
    EXPECT_EQ(row[47], "1000"); // PM2 Count: all events
    EXPECT_EQ(row[48], "700");  // Viable Cell Count
    EXPECT_EQ(row[50], "150");  // Dead Cell Count: Dead + Mid
    // The positions of the two vertical markers are written as powers of ten: 10^2.5 = 316.23 here
    // and 10^2.1 = 125.89 for the apoptotic one.
    EXPECT_EQ(row[51], "316.23");
    EXPECT_EQ(row[53], "125.89");
    EXPECT_EQ(row[55], "50.0"); // 1000 events in 20 µL
    EXPECT_EQ(row[62], "L;7");
    EXPECT_EQ(row[66], "1");   // 2^(gain - 1) of the playback driver's gain 1
    EXPECT_EQ(row[67], "10");  // FSC threshold: 10^1
    EXPECT_EQ(row[68], "316"); // PM1 threshold: 10^2.5
    EXPECT_EQ(row[71], "lab;user");
    EXPECT_EQ(row[72], "Dr. A; B");
    EXPECT_EQ(engine.Login(), "lab,user") << "the stored name stays as it was";

    // Switching the apoptotic marker off is what ends the discrimination. The gates are evaluated
    // again before the third row is written.
    Marker(engine, 2)->SetState(0);
    engine.GetRegionGatingEngine()->EvaluateAllRegions();
    engine.GetRegionGatingEngine()->EvaluateAllGates();
    lines = Write(engine, "f.csv");
    row = Fields(lines.back());
    ASSERT_EQ(row.size(), size_t(CZarvoFerrowinAssayEngine::kColumnCount) + 1);
    // Live = gate 0 (R0, not R1): 750; Dead = gate 1: 150; the Mid columns of counts, concentrations,
    // percentages and the nine statistics, the apoptotic total, X2 and Angle 2 are dashes.
    EXPECT_EQ(row[5], "750");
    EXPECT_EQ(row[7], "150");
    std::vector<int> dashes;
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == "-")
            dashes.push_back(int(i));
    // The results come in groups of Live, Mid and Dead from column 5 on, so Mid is every third
    // column from 6 to 39: count, concentration, percentage and nine statistics. Column 43 is the
    // apoptotic total, 53 and 54 are X2 and Angle 2. Comparing the whole list also shows that no
    // other column has a dash.
    EXPECT_EQ(dashes, (std::vector<int>{6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 43, 53, 54}));
    EXPECT_EQ(row[42], "750000.00");
    EXPECT_EQ(row[48], "750");
    EXPECT_EQ(row[50], "150");
    // 750 of 900; the 50 events between the markers now count as live, which gave 77.78 before.
    EXPECT_EQ(row[11], "83.33"); // Live % of the 900 nucleated
    engine.Shutdown();
}

// In automation mode the plain engine's name carries the server suffix and a barcode line follows; the
// clustering engine's header has neither.
TEST_F(LegacyFerrowinEngineTest, OnlyThePlainEngineNamesTheAutomationServerAndThePlate)
{
    CPlain plain;
    CClustering rcs;
    // The casts give both pointers the common base type, which the braced list needs.
    for (CZarvoFerrowinAssayEngine* engine : {static_cast<CZarvoFerrowinAssayEngine*>(&plain),
                                               static_cast<CZarvoFerrowinAssayEngine*>(&rcs)})
    {
        const bool clustering = engine == &rcs;
        SCOPED_TRACE(clustering);
        ASSERT_EQ(engine->Initialize(&instrument), 0);
        engine->SetAutomationMode(true);
        engine->SetPlateBarcode("P,42");
        Fill(*engine, kSample);
        // Each engine writes to a file of its own, because the header is written just once for a
        // file and would otherwise come from the first engine.
        const std::vector<std::string> lines = Write(*engine, clustering ? "a2.csv" : "a1.csv");
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[2], clustering ? " Software Name - Ferrowin"
                                       : " Software Name - Ferrowin for ZarvoLink Automation Server");
        // The line stays in its place either way, empty for the clustering engine, so the lines
        // below keep their numbers.
        EXPECT_EQ(lines[4], clustering ? "" : "Plate Barcode - P;42");
        engine->Shutdown();
    }
}

// A named worklist adds the "WorkList" column and the name, made safe, at the row's end.
TEST_F(LegacyFerrowinEngineTest, AWorklistNameAddsItsColumnAndEndsTheRow)
{
    CPlain engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // Set before the first row, because the header is written together with it and the column's
    // name has to be in there.
    engine.SetWorklistFileName("/data/w,1.zwl");
    Fill(engine, kSample);
    const std::vector<std::string> lines = Write(engine, "w.csv");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(Fields(lines[6]).back(), "WorkList");
    const std::vector<std::string> row = Fields(lines[7]);
    // The count is the same as without a worklist: the name takes the last field, which is
    // otherwise the empty one behind the final comma.
    ASSERT_EQ(row.size(), size_t(CZarvoFerrowinAssayEngine::kColumnCount) + 1);
    EXPECT_EQ(row.back(), "/data/w;1.zwl");
    engine.Shutdown();
}

TEST_F(LegacyFerrowinEngineTest, ASampleWithoutNucleatedEventsWritesZeroPercentages)
{
    CPlain engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // Ten events with a forward scatter of 0.5, below the nucleated marker at 1.0, so no event is
    // nucleated. The percentages in columns 11 to 13 are shares of that count and have to come out
    // as 0.00, not as the result of a division by zero.
    Fill(engine, {{0.5f, 1.0f, 1.0f, 10}});
    const std::vector<std::string> row = Fields(Write(engine, "z.csv").back());
    EXPECT_EQ(row[2], "0");
    for (int i : {11, 12, 13})
        EXPECT_EQ(row[size_t(i)], "0.00") << i;
    engine.Shutdown();
}

// The stand-in labels the sample 500 debris, 300 live, 50 apoptotic and 150 dead; the nucleated marker
// leaves 100 outside.
TEST_F(LegacyFerrowinEngineTest, TheAutomaticAnalysisCountsBesideTheManualDebris)
{
    CClustering engine;
    // The counters are shared by the whole program, so they start from 0 here.
    g_progress = g_logLines = 0;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    ASSERT_TRUE(engine.IsClusterLibraryLoaded());
    // Set before EvaluateSpecialGates, which is the call that runs the library and through it
    // these functions.
    engine.SetClusteringCallbacks(&Progress, &LogLine);
    Fill(engine, kSample);
    ASSERT_EQ(engine.EvaluateSpecialGates(), 0);
    EXPECT_TRUE(engine.GetRCSAnalysisStatus());
    EXPECT_EQ(g_progress, 1) << "the factory's call-backs reach the library";
    EXPECT_EQ(g_logLines, 1);
    std::vector<std::string> lines = Write(engine, "c.csv");
    EXPECT_EQ(lines[2], " Software Name - Ferrowin");
    EXPECT_NE(lines[5].find("Apoptosis Marker" + std::string(20, ',') + "Quellmar Cell Count,,,Quellmar % of Total"),
              std::string::npos);
    const std::vector<std::string> header = Fields(lines[6]);
    ASSERT_EQ(header.size(), size_t(CZarvoFerrowinClusteringAssayEngine::kColumnCount) + 1);
    EXPECT_EQ(header[5], "Viable");
    EXPECT_EQ(header[70], "Flow Rate (\xB5L/sec)");
    EXPECT_EQ(header[80], "Manual Analysis Debris Index (%)");
    std::vector<std::string> row = Fields(lines.back());
    ASSERT_EQ(row.size(), size_t(CZarvoFerrowinClusteringAssayEngine::kColumnCount) + 1);
    // The 200 are the 50 apoptotic and the 150 dead together; 60.00 and 40.00 are the shares of
    // 300 and 200 in 500. The pair 100 and 10.00 comes from the nucleated marker instead: 100 of
    // the 1000 events lie outside it.
    EXPECT_EQ((std::vector<std::string>(row.begin() + 73, row.end())),
              (std::vector<std::string>{"300", "200", "500", "60.00", "40.00", "50.00", "100", "10.00", "0.00", "0.00",
                                        "0.00", "0.00", ""}));

    // Off: the placeholders, still the manual pair.
    CZarvoGate* live = nullptr;
    engine.FindGate("Live via Clustering", live);
    // This one gate's state decides for all the automatic columns. The manual pair does not depend
    // on it and keeps its numbers.
    live->SetState(0);
    row = Fields(Write(engine, "c.csv").back());
    EXPECT_EQ((std::vector<std::string>(row.begin() + 73, row.end())),
              (std::vector<std::string>{"--", "--", "--", "--", "--", "--", "100", "10.00", "--", "--", "--", "--", ""}));
    EXPECT_EQ(row[6], "0") << "discrimination on: the Mid count";
    // With the gate off the call still answers 0: no automatic analysis wanted is not an error.
    EXPECT_EQ(engine.EvaluateSpecialGates(), 0);

    // Discrimination off: the double dashes; X2 and Angle 2 keep single ones.
    live->SetState(1);
    // The automatic analysis is on again, so this row shows what the missing discrimination alone
    // changes.
    Marker(engine, 2)->SetState(0);
    row = Fields(Write(engine, "c.csv").back());
    EXPECT_EQ(row[6], "--");
    EXPECT_EQ(row[43], "--");
    // Each of the two cells holds one dash, and joined they read as two; the Mid cells above hold
    // both dashes in one cell.
    EXPECT_EQ(row[53] + row[54], "--");
    // Clearing takes the events out of their clusters, but the gates keep their old result until
    // regions and gates have been evaluated again.
    engine.ClearClusteringResults();
    engine.GetRegionGatingEngine()->EvaluateAllRegions();
    engine.GetRegionGatingEngine()->EvaluateAllGates();
    EXPECT_EQ(engine.GetEventCount(live), 0) << "cleared: no event in a cluster";
    engine.Shutdown();
}

TEST_F(LegacyFerrowinEngineTest, AFailedAnalysisClearsTheStatusWithItsOwnError)
{
    struct Case
    {
        const char* result;
        int events;
        const char* error; // empty: none
        bool status;
    } cases[] = {
        {"", 1000, "", true},
        {"-2", 1000, "Too Much Debris For Quellmar Analysis", false},
        {"-1", 1000, "Quellmar Analysis Could Not Be Performed On This Sample", false},
        {"", 99, "Too Few Events For Quellmar Analysis", false},
        {"", 0, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        qputenv("FERROWIN_STANDIN_RESULT", c.result);
        CClustering engine;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        Fill(engine, {{2.0f, 2.0f, 1.0f, c.events}});
        // Drops what Initialize logged, so that the count below covers the analysis alone.
        engine.log.clear();
        // The call answers 0 even when the analysis failed. The failure shows in the status and in
        // the log, so a caller must look at the status and not just at the code.
        EXPECT_EQ(engine.PerformClustering(), 0);
        EXPECT_EQ(engine.GetRCSAnalysisStatus(), c.status);
        int errors = 0;
        for (const auto& entry : engine.log)
            errors += entry.first == 8;
        // A failure logs exactly one entry of type 8. With no events at all the status is false as
        // well, but nothing is logged.
        EXPECT_EQ(errors, *c.error ? 1 : 0);
        if (*c.error)
        {
            EXPECT_TRUE(engine.Logged(8, c.error));
        }
        engine.Shutdown();
    }
}

// Where the library is missing, Initialize gives 1 and the engine has no parts; the factory still hands it
// out with an ERROR in its log, and every operation refuses without a crash.
TEST_F(LegacyFerrowinEngineTest, WithoutTheLibraryTheEngineRefusesAllWork)
{
    CClustering engine;
    // A full path into the test's empty folder, so the file is missing whatever is installed on
    // the host.
    engine.path = dir.filePath("libFerrowinCluster.so").toStdString();
    EXPECT_EQ(engine.Initialize(&instrument), 1);
    EXPECT_FALSE(engine.HasParts());
    EXPECT_EQ(engine.PerformClustering(), 1);
    EXPECT_EQ(engine.ClearClusteringResults(), 1);
    EXPECT_EQ(engine.EvaluateSpecialGates(), 1);
    // The null file shows that the engine refuses before it uses its argument.
    EXPECT_EQ(engine.WriteCSV(nullptr), 1);
    // A bare name would go through the search order: refused as well.
    CClustering bare;
    bare.path = "libFerrowinCluster.so";
    EXPECT_EQ(bare.Initialize(&instrument), 1);
    // Shutdown has to work on an engine whose Initialize failed and which has no parts.
    engine.Shutdown();
    bare.Shutdown();

    // This test program has no library beside it.
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    // A handle of 0 means that nothing was made; the calls below need a real one.
    ASSERT_NE(driver, 0);
    const ZarvoHandle handle = CreateZarvoFerrowinClusteringAssayEngineTivan(driver, &Progress, &LogLine);
    ASSERT_NE(handle, 0);
    // The export hands out a text buffer that the caller gives back with FreeLogBuffer, after its
    // last use.
    char* text = nullptr;
    ZarvoAssayEngine_GetAllLogEntries(handle, 8, &text);
    ASSERT_TRUE(text);
    EXPECT_NE(std::strstr(text, "could not be initialized"), nullptr) << text;
    FreeLogBuffer(text);
    // The handle is valid, so the answer is the engine's own refusal, 1, and not an error about
    // the handle.
    EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_PerformClustering(handle), 1);
    EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_ClearClusteringResults(handle), 1);
    EXPECT_FALSE(ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(0));
    // The engine works with the driver it was given, so it is shut down first and the driver
    // destroyed after it.
    ShutdownZarvoAssayEngine(handle);
    DestroyZarvoInstrumentDriverTivan(driver);
}

TEST_F(LegacyFerrowinEngineTest, TheReagentTextsFollowTheGetterRule)
{
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    ASSERT_NE(driver, 0);
    const ZarvoHandle handle = CreateZarvoFerrowinAssayEngineTivan(driver);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(ZarvoFerrowinAssayEngine_SetReagentLotNumber(handle, "LOT42"), 0);
    // Setting the reagent counts as a change of the data, just as a new measurement would.
    EXPECT_TRUE(FindEngine(handle)->GetDataModifiedFlag());
    EXPECT_EQ(ZarvoFerrowinAssayEngine_SetReagentExpirationDate(handle, "2027-01"), 0);
    struct Case
    {
        int size;
        int result;
        const char* buffer;
    } cases[] = {{6, 0, "LOT42"}, {5, -1, "xxxxxxx"}, {0, -1, "xxxxxxx"}};
    for (const Case& c : cases)
    {
        // Filled anew for each case, so that an untouched buffer can be told from one written by
        // the case before.
        char buffer[8] = "xxxxxxx";
        EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentLotNumber(handle, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.buffer) << c.size;
    }
    char date[8] = {};
    // The date has 7 characters and a closing zero, which fills the 8 bytes exactly.
    EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentExpirationDate(handle, date, sizeof date), 0);
    EXPECT_STREQ(date, "2027-01");
    EXPECT_FALSE(ZarvoFerrowinRCSAssayEngine_GetEnableRCSFlag(handle)) << "no worklist";
    // An engine of another kind is answered with -1, unlike the 1 of a clustering engine that has
    // no library.
    EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_PerformClustering(handle), -1) << "not the clustering engine";
    ShutdownZarvoAssayEngine(handle);
    DestroyZarvoInstrumentDriverTivan(driver);
}

// A data set of the clustering engine carries "FERROWINRCS", its lot, expiry and manual flag, and reads back
// into a fresh plain engine; one of another assay is refused.
TEST_F(LegacyFerrowinEngineTest, DataSetsReadBackWithTheirReagentIntoEitherEngine)
{
    const std::string path = dir.filePath("f.fcs").toStdString();
    {
        CClustering engine;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        engine.SetReagentLotNumber("R-17");
        engine.SetReagentExpirationDate("12-2027");
        engine.SetAllowManualSettings(true);
        Fill(engine, kSample);
        CZarvoFCSSession* session = nullptr;
        // Mode 3 is used here on a file that does not exist yet and so makes it; with an existing
        // file it appends.
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->CloseFCSSession(session, std::string()), 0);
        engine.Shutdown();
    }
    CPlain plain;
    ASSERT_EQ(plain.Initialize(&instrument), 0);
    // The check goes by the path alone and comes before a session is opened on it.
    EXPECT_TRUE(plain.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path, false));
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(plain.GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
    ASSERT_EQ(plain.GetPersistenceEngine()->ReadFCSDataset(session, 0), 0);
    plain.GetPersistenceEngine()->CloseFCSSession(session, std::string());
    std::string lot, expiry;
    // The plain engine was never given a reagent, so lot and expiry can only have come from the
    // data set.
    plain.GetReagentLotNumber(lot);
    plain.GetReagentExpirationDate(expiry);
    EXPECT_EQ(lot + " " + expiry, "R-17 12-2027");
    EXPECT_EQ(plain.GetActiveEventRepository()->GetNumEvents(), 1000);
    // A plain engine's data set read by the clustering engine brings the cluster regions and gates along.
    const std::string plainPath = dir.filePath("p.fcs").toStdString();
    // The plain engine now writes out what it has just read, under its own kind, and the session
    // pointer is used again after the earlier close.
    ASSERT_EQ(plain.GetPersistenceEngine()->OpenFCSSession(plainPath, 3, session), 0);
    ASSERT_EQ(plain.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(plain.GetPersistenceEngine()->CloseFCSSession(session, std::string()), 0);
    {
        CClustering reader;
        ASSERT_EQ(reader.Initialize(&instrument), 0);
        ASSERT_EQ(reader.GetPersistenceEngine()->OpenFCSSession(plainPath, 0, session), 0);
        ASSERT_EQ(reader.GetPersistenceEngine()->ReadFCSDataset(session, 0), 0);
        reader.GetPersistenceEngine()->CloseFCSSession(session, std::string());
        // The same 7 regions and 11 gates as on a newly set-up clustering engine, although the
        // data set was written by an engine without the clustering part.
        EXPECT_EQ(reader.GetRegionGatingEngine()->GetNumRegions(), 7);
        EXPECT_EQ(reader.GetRegionGatingEngine()->GetNumGates(), 11);
        reader.Shutdown();
    }

    CClustering rcs;
    ASSERT_EQ(rcs.Initialize(&instrument), 0);
    ASSERT_EQ(rcs.GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
    ASSERT_EQ(rcs.GetPersistenceEngine()->ReadFCSDataset(session, 0), 0);
    rcs.GetPersistenceEngine()->CloseFCSSession(session, std::string());
    // The flag was set on the writing engine alone, so it has travelled in the data set.
    EXPECT_TRUE(rcs.GetAllowManualSettings());
    CZarvoRegion* debris = nullptr;
    // Found by its name, which shows that the cluster regions are still complete after reading.
    EXPECT_EQ(rcs.FindRegion("Debris Cluster", debris), 0);
    rcs.Shutdown();

    const std::string other = dir.filePath("o.fcs").toStdString();
    {
        // The other assay's data set is written without events; the refusal below rests on the
        // kind of assay and not on the data.
        CZarvoOrbanelAssayEngine orbanel;
        ASSERT_EQ(orbanel.Initialize(&instrument), 0);
        ASSERT_EQ(orbanel.GetPersistenceEngine()->OpenFCSSession(other, 3, session), 0);
        ASSERT_EQ(orbanel.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(orbanel.GetPersistenceEngine()->CloseFCSSession(session, std::string()), 0);
        orbanel.Shutdown();
    }
    EXPECT_FALSE(plain.GetPersistenceEngine()->DetermineFCSAssayCompatibility(other, false));
    plain.Shutdown();
}
