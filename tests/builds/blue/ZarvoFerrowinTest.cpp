// The viability build: step tables against their transcription, the engine's settings and markers, the
// automatic analysis with the real clustering library and with a stand-in (labels, -2, -1, missing), the
// data sets' keywords, the compatibility rule, the result row and the reagent exports.
#include "CZarvoFerrowinClusteringAssayEngine.h"
#include "ZarvoFerrowinBlue.h"
#include "ZarvoFerrowinSteps.h"

#include "BlueBuildTestKit.h"

#include "base/CZarvoHandleRegistry.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

namespace
{
using namespace ZarvoBlueProtocols;

// The engine with its clustering library at a path of the test's choosing.
struct Ferrowin : CZarvoFerrowinClusteringAssayEngine
{
    // The default path comes from the build, so a test names a library only when it needs the real
    // or an absent one. The path has to be set here, before Initialize, because Initialize is what
    // returns 9 when no library is found at it.
    explicit Ferrowin(QString path = QStringLiteral(ZARVO_CLUSTER_STANDIN)) : library(std::move(path)) {}
    QString ClusterLibraryPath() const override { return library; }
    using CZarvoAssayEngine::m_AppParams;
    QString library;
};

// An initialized engine on a simulated instrument. The driver is declared before the engine, so it
// is built first and destroyed last, which the engine needs because it is given the driver's
// address.
struct Rig
{
    // A constructor cannot use ASSERT, since that macro returns from the function. The result of
    // Initialize is therefore kept in status for the test to assert before it touches the engine.
    explicit Rig(QString path = QStringLiteral(ZARVO_CLUSTER_STANDIN)) : driver(4, 20000, 12), engine(std::move(path))
    {
        driver.SettingsImage()[476] = 0;
        status = engine.Initialize(&driver);
        // Drops what start-up logged, so that the tests' entry counts and searches see only what
        // they caused themselves.
        engine.ResetLogFile();
    }
    ~Rig() { engine.Shutdown(); }
    CTestInstrumentDriver driver;
    Ferrowin engine;
    int status = -1;
};

void StandIn(const char* result)
{
    setenv("FERROWIN_STANDIN_RESULT", result, 1);
}

// Debris (low forward scatter), live, apoptotic and dead cells (rising PM1), all PM2-positive, in decades.
struct Population
{
    // Means are in decades: 2.5 stands for a linear value of 10^2.5, about 316.
    double fsc;
    double pm1;
    int count;
};
// 2400 events in all. The order matters: the position in this table is the label expected from the
// real library (0 debris to 3 dead). The means lie on either side of the default markers at
// log10(122) = 2.086 for forward scatter and log10(61) = 1.785 for PM1.
const Population kPopulations[] = {{0.8, 1.0, 300}, {2.5, 1.0, 1200}, {2.5, 2.0, 400}, {2.5, 3.0, 500}};

// Appends to the repository without clearing it, and reseeds on each call, so equal arguments give
// equal events. Events come population by population in table order; a small limit such as 99
// therefore yields debris only, the first 300 events being debris.
void Generate(CZarvoEventRepository& repository, int scale = 1, int limit = -1)
{
    // Without an explicit limit the total stops at one million: scale 417 would give 2400 * 417 =
    // 1000800 events, and the last 800 are cut off.
    limit = limit < 0 ? 1000000 : limit;
    std::mt19937 random(47);
    std::normal_distribution<double> spread(0.0, 0.12);
    int made = 0;
    for (const Population& population : kPopulations)
        for (int i = 0; i < population.count * scale; ++i)
        {
            // The test comes before the increment, so exactly limit events are created before the
            // return leaves both loops.
            if (made++ >= limit)
                return;
            float* row = nullptr;
            ASSERT_EQ(repository.CreateEventA(row), 0);
            // Three separate statements fix the order of the draws from the shared generator,
            // which one initializer expression with several calls could blur for a reader. A
            // spread of 0.12 keeps the forward scatter mean of 2.5 more than three deviations
            // above the marker at 2.086.
            const double fsc = population.fsc + spread(random);
            const double pm1 = population.pm1 + spread(random);
            const double pm2 = 2.5 + spread(random);
            // Ten columns to match the repository's row: linear values at 0, 2 and 4, and the same
            // quantities in decades at 7, 8 and 9. Column 8, the PM1 logarithm, is the one the
            // missing-parameter test renames.
            const double values[10] = {std::pow(10.0, fsc), 6, std::pow(10.0, pm1), 5, std::pow(10.0, pm2), 5, 0,
                                       fsc, pm1, pm2};
            for (int p = 0; p < 10; ++p)
                row[p] = static_cast<float>(values[p]);
        }
}

// Packs count and severity of the matching entries into one number: an error adds 1, another
// severity adds 100. So 1 means exactly one error, 100 exactly one entry that is not an error, and
// 101 one of both.
int Errors(CZarvoAssayEngine& engine, const QString& text)
{
    int found = 0;
    for (int i = 0; i < engine.GetNumLogEntries(); ++i)
    {
        int severity = 0;
        QString entry;
        engine.GetLogEntry(i, severity, entry);
        if (entry.contains(text))
            found += severity == ZarvoLogError ? 1 : 100;
    }
    return found;
}

TEST(FerrowinSteps, TheFourTablesEqualTheirTranscriptionAndAreWellFormedXml)
{
    BlueBuildTestKit::ExpectTranscription({{"Ferrowin tube adjust settings", &ZarvoFerrowinSteps::Steps().TubeAdjustSettings()},
                                           {"Ferrowin tube sampling", &ZarvoFerrowinSteps::Steps().TubeSampling()},
                                           {"Ferrowin blue adjust settings", &ZarvoFerrowinSteps::Steps().BlueAdjustSettings()},
                                           {"Ferrowin blue sampling", &ZarvoFerrowinSteps::Steps().BlueSampling()}},
                                          QStringLiteral(ZARVO_FERROWIN_STEPS));
}

TEST(FerrowinEngine, SettingsMarkersProtocolsAndOneStatusLineAtSamplingStart)
{
    // Not initialized on purpose: these defaults must hold straight after construction. The
    // analysis status starts as true, before an analysis has run.
    Ferrowin fresh;
    EXPECT_FLOAT_EQ(fresh.GetDilutionFactor(), 20.0f);
    QString text;
    fresh.GetReagentLotNumber(text);
    EXPECT_EQ(text, QStringLiteral("0"));
    fresh.GetReagentExpirationDate(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(fresh.GetRCSAnalysisStatus());

    Rig rig;
    ASSERT_EQ(rig.status, 0);
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    // Three markers plus four cluster regions, and six gates plus five for the clusters. The
    // reading test relies on the same split when it looks at regions 3 to 6 and gates 6 to 10.
    EXPECT_EQ(gating->GetGlobalRegionCount(), 7);
    EXPECT_EQ(gating->GetGateCount(), 11);
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(gating->FindRegion(QStringLiteral("Nucleated Cells"), region), 0);
    // Intercepts are held in decades, so the linear threshold 122 appears as about 2.086. The
    // static_cast is unchecked and relies on this name belonging to a dot plot marker.
    EXPECT_NEAR(static_cast<CZarvoDotPlotMarker*>(region)->GetIntercept(), std::log10(122.0), 1e-5);
    ASSERT_EQ(gating->FindRegion(QStringLiteral("Non Viability"), region), 0);
    EXPECT_NEAR(static_cast<CZarvoDotPlotMarker*>(region)->GetIntercept(), std::log10(61.0), 1e-5);
    // Trigger on PM2 at 30, not the blue base's forward scatter at 50.
    EXPECT_EQ(rig.engine.m_AppParams[13], 1);
    EXPECT_EQ(rig.engine.m_AppParams[14], 30);

    for (const QString& name : {ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling,
                                ZarvoProtocolNames::kQuickClean, ZarvoProtocolNames::kBackFlush})
    {
        CZarvoProtocol* protocol = nullptr;
        EXPECT_EQ(rig.engine.FindProtocol(name, protocol), 0) << name.toStdString();
    }
    CZarvoProtocol* sampling = nullptr;
    rig.engine.FindProtocol(ZarvoProtocolNames::kSampling, sampling);
    auto* blue = dynamic_cast<CZarvoBlueStepProtocol*>(sampling);
    // A null here means the protocol is not table driven; stopping avoids the dereference on the
    // next line.
    ASSERT_NE(blue, nullptr);
    // Compares addresses, not contents: the protocol must run the blue sampling table itself, not
    // the tube table or a copy.
    EXPECT_EQ(&blue->Table(), &ZarvoFerrowinSteps::Steps().BlueSampling());
    BlueBuildTestKit::AdjustSettings(rig.engine);
    rig.engine.SetSampleCounter(7);
    // Taken after the settings run and the counter change, so that whatever those log is outside
    // the difference measured around OnStart.
    const int before = rig.engine.GetNumLogEntries();
    sampling->OnStart();
    EXPECT_EQ(rig.engine.GetNumLogEntries(), before + 1);
    // 100 is one matching entry that is not an error; with the count above it shows that the start
    // line is the sole entry.
    EXPECT_EQ(Errors(rig.engine, QStringLiteral("Sampling Protocol Started for Sample # 7")), 100);
}

TEST(FerrowinClustering, TooFewEventsTooMuchDebrisAndFailuresHaveTheirOwnResults)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    StandIn("");
    // Nothing acquired: no message, no analysis.
    EXPECT_EQ(rig.engine.PerformClustering(), 0);
    // A return of 0 does not by itself mean that labels exist: with an empty repository the call
    // also returns 0, and only the analysis status, now false, tells the two apart.
    EXPECT_EQ(rig.engine.GetNumLogEntriesBySeverity(ZarvoLogError), 0);
    EXPECT_FALSE(rig.engine.GetRCSAnalysisStatus());

    // 99 events are one short of the minimum. This case has its own return value, 2, and its own
    // message, unlike the silent empty case.
    Generate(*repository, 1, 99);
    EXPECT_EQ(rig.engine.PerformClustering(), 2);
    EXPECT_EQ(Errors(rig.engine, QStringLiteral("Too Few Events For Quellmar Analysis")), 1);
    // Generate appends, so this brings the total to 99 + 1 = 100, the smallest number that is
    // analysed. The new event repeats the first one, because the generator is reseeded.
    Generate(*repository, 1, 1);
    EXPECT_EQ(rig.engine.PerformClustering(), 0);
    EXPECT_TRUE(rig.engine.GetRCSAnalysisStatus());
    EXPECT_EQ(rig.engine.Populations().size(), 100u);

    // The library's code is passed on unchanged. The 100 labels of the previous successful run
    // must go, or gates would keep showing populations for an analysis that failed.
    StandIn("-2");
    EXPECT_EQ(rig.engine.PerformClustering(), -2);
    EXPECT_EQ(Errors(rig.engine, QStringLiteral("Too Much Debris For Quellmar Analysis")), 1);
    EXPECT_FALSE(rig.engine.GetRCSAnalysisStatus());
    EXPECT_TRUE(rig.engine.Populations().empty());
    StandIn("-1");
    EXPECT_EQ(rig.engine.PerformClustering(), -1);
    EXPECT_EQ(Errors(rig.engine, QStringLiteral("Quellmar Analysis Could Not Be Performed On This Sample")), 1);
    StandIn("");
}

TEST(FerrowinClustering, AMissingParameterIsAnErrorNotAReadBeforeTheRow)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // 150 events clear the minimum of 100, so the call gets as far as looking up its parameters
    // instead of stopping with 2.
    Generate(*repository, 1, 150);
    // Takes the name FL1-PL away from the column while its data stays in place, so the lookup by
    // name has to fail.
    repository->SetParameterName(8, QStringLiteral("Other"), QStringLiteral("OTHER"), false, false);
    EXPECT_EQ(rig.engine.PerformClustering(), 1);
    EXPECT_EQ(Errors(rig.engine, QStringLiteral("Parameter FL1-PL Not Found For Quellmar Analysis")), 1);
}

TEST(FerrowinClustering, AMissingLibraryShutsTheEngineDownWithStatusNine)
{
    // A new directory is empty, so the absolute path built from it names a file that does not
    // exist.
    QTemporaryDir dir;
    Ferrowin engine(dir.filePath(QStringLiteral("libFerrowinCluster.so")));
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    EXPECT_EQ(engine.Initialize(&driver), 9);
    // A failed Initialize leaves no gating engine behind, so callers have to check the status
    // before they ask for one.
    EXPECT_EQ(engine.GetRegionGatingEngine(), nullptr);
    // A bare name would go through the search path: refused too.
    Ferrowin bare(QStringLiteral("libFerrowinCluster.so"));
    EXPECT_EQ(bare.Initialize(&driver), 9);
}

TEST(FerrowinClustering, TheRealLibraryFindsTheGeneratedPopulations)
{
    Rig rig(QStringLiteral(ZARVO_CLUSTER_LIBRARY));
    ASSERT_EQ(rig.status, 0);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    Generate(*repository);
    ASSERT_EQ(rig.engine.PerformClustering(), 0);
    const std::vector<qint32>& labels = rig.engine.Populations();
    // One label per event, in repository order. The size is asserted because the loop below
    // indexes the vector without a check.
    ASSERT_EQ(labels.size(), static_cast<size_t>(repository->GetNumEvents()));
    int agree = 0;
    int event = 0;
    // Generate wrote the events in table order, so a running index is enough to know the true
    // population of each event. A label agrees when it equals the table position p.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < kPopulations[p].count; ++i)
            agree += labels[static_cast<size_t>(event++)] == p;
    // After the loops event is 2400, so at least 2280 labels must agree. The margin is for events
    // whose spread carries them over a cluster border.
    EXPECT_GE(agree, event * 95 / 100);
    CZarvoGate* live = nullptr;
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->FindGate(QStringLiteral("Live via Clustering"), live), 0);
    // Checks the labels through the gate as well: the count may differ from 1200 by at most 60.
    EXPECT_NEAR(rig.engine.GetEventCount(live), kPopulations[1].count, kPopulations[1].count * 0.05);
    rig.engine.ClearClusteringResults();
    EXPECT_TRUE(rig.engine.Populations().empty());
    // Gate counts are read again only after both passes, events first and then the gates. With the
    // labels cleared, no event may be left in the live gate.
    rig.engine.GetRegionGatingEngine()->EvaluateAllEvents();
    rig.engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
    EXPECT_EQ(rig.engine.GetEventCount(live), 0);
}

QStringList Cells(const QByteArray& line)
{
    // Latin-1 because the units row holds the micro sign as the single byte B5, which is not valid
    // UTF-8 on its own. The split keeps empty parts, so a comma before the line end yields one
    // more part than there are cells.
    QString text = QString::fromLatin1(line);
    return text.split(QLatin1Char(','));
}

TEST(FerrowinResults, SessionKeywordsAndRowsOf85CellsWithTheAutomaticColumns)
{
    QTemporaryDir dir;
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    // The comma is deliberate: it is the column separator of the result file but has no such
    // meaning in the data set, so the two outputs have to treat it differently.
    rig.engine.SetReagentLotNumber(QStringLiteral("L1,2"));
    rig.engine.SetReagentExpirationDate(QStringLiteral("2031-01"));
    rig.engine.SetAllowManualSettings(true);
    CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
    const QString session = dir.filePath(QStringLiteral("v.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("v.csv"));
    CZarvoFCSSession* open = nullptr;
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(files->OpenFCSSession(session.toUtf8().constData(), ZarvoAppend, open, false, false), 0);
    ASSERT_EQ(files->OpenCSVFile(csvPath.toUtf8().constData(), ZarvoAppend, csv), 0);
    const char* results[] = {"", "-2"};
    // The apoptosis marker is off: viable and dead only.
    CZarvoRegion* apoptotic = nullptr;
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->FindRegion(QStringLiteral("Apoptotic"), apoptotic), 0);
    apoptotic->SetState(false);
    for (int sample = 1; sample <= 2; ++sample)
    {
        StandIn(results[sample - 1]);
        rig.engine.SetSampleCounter(sample);
        CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
        // Generate appends, so without this the second sample would hold 4800 events and its
        // counts could not be compared with the first.
        repository->ClearAllEvents();
        Generate(*repository);
        repository->SetNumReadingsProcessed(200000);
        // The result is not asserted because the second sample is meant to fail. Its data set and
        // its row must be written all the same.
        rig.engine.PerformClustering();
        ASSERT_EQ(files->AppendFCSDataset(open, true), 0);
        ASSERT_EQ(files->AppendCSVDataset(csv), 0);
    }
    StandIn("");
    // Both files are closed before they are read back below.
    ASSERT_EQ(files->CloseCSVFile(csv), 0);
    ASSERT_EQ(files->CloseFCSSession(open, nullptr), 0);

    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    QList<QByteArray> lines = all.split('\n');
    // The rows used below sit at indexes 5 to 8, so at least nine pieces are needed.
    ASSERT_GE(lines.size(), 9);
    // The last piece is what follows the final newline and has no carriage return, hence the bound
    // of size - 1.
    for (int i = 0; i < lines.size() - 1; ++i)
        ASSERT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_TRUE(lines[0].startsWith("Date - "));
    // Titles, units and the two samples, in that order.
    const QList<QByteArray> rows = lines.mid(5, 4);
    for (const QByteArray& row : rows)
        EXPECT_EQ(Cells(row).size(), 86) << row.toStdString();
    EXPECT_TRUE(rows[2].endsWith(", \r"));
    QStringList titles = Cells(rows[0]);
    int titled = 0;
    // Cells are padded with a blank, so a title is counted only if something remains after
    // trimming.
    for (const QString& title : titles)
        titled += !title.trimmed().isEmpty();
    EXPECT_EQ(titled, 18);
    EXPECT_EQ(titles[73].toStdString(), "Quellmar Cell Count");
    // The escape ends after B5 because L is not a hexadecimal digit.
    EXPECT_TRUE(rows[1].contains(" Cells/\xB5L"));
    const QStringList first = Cells(rows[2]);
    const QStringList second = Cells(rows[3]);
    // The lot's comma has become a semicolon. Left as it was, it would split the cell and move
    // every later column by one.
    EXPECT_EQ(first[62], QStringLiteral(" L1;2"));
    EXPECT_EQ(first[63], QStringLiteral(" 2031-01"));
    // The stand-in's cuts: 1200 live, 900 dead (apoptotic and dead), 300 debris.
    EXPECT_EQ(first[73], QStringLiteral(" 1200"));
    EXPECT_EQ(first[74], QStringLiteral(" 900"));
    EXPECT_EQ(first[75], QStringLiteral(" 300"));
    // These are column numbers counted from 1, one above the index: 74 is index 73, the cell
    // count. Columns 80 and 81 are left out because they stay filled when the clustering fails.
    for (int c : {74, 75, 76, 77, 78, 79, 82, 83, 84, 85})
        EXPECT_EQ(second[c - 1], QStringLiteral(" ---")) << c;
    // Column 80 must be equal in both rows, which hold the same events: it does not depend on the
    // labels.
    EXPECT_EQ(second[79], first[79]);
    EXPECT_NE(second[79], QStringLiteral(" ---"));
    EXPECT_NE(second[80], QStringLiteral(" ---"));
    // FSC and PM1 thresholds from the default markers; PM2 from the trigger.
    EXPECT_EQ(first[67], QStringLiteral(" 122"));
    // Thresholds are reported as linear values: the intercept of 1.785 decades comes back as 61.
    EXPECT_EQ(first[68], QStringLiteral(" 61"));
    EXPECT_EQ(first[69], QStringLiteral(" 30"));
    // Without the apoptosis marker the middle gate is missing.
    EXPECT_EQ(first[6], QStringLiteral(" ---"));

    QFile fcs(session);
    // The keywords are searched in the raw bytes together with their delimiters, so a longer value
    // would not match. Here the lot keeps its comma.
    ASSERT_TRUE(fcs.open(QIODevice::ReadOnly));
    const QByteArray bytes = fcs.readAll();
    for (const char* keyword : {"ZRV$ASSAYTYPE/FERROWINRCS/", "ZRV$LOTNUMBER/L1,2/", "ZRV$EXPIRATIONDATE/2031-01/",
                                "ZRV$ALLOWMANUALSETTING/1/"})
        EXPECT_NE(bytes.indexOf(keyword), -1) << keyword;

    // Read back into a fresh engine.
    Rig reader;
    // The keywords become available with ParseDataset, so opening and parsing come before the
    // compatibility check and BeginReadFCS.
    CZarvoFCSFile data;
    ASSERT_EQ(data.Open(session, ZarvoRead), 0);
    ASSERT_EQ(data.ParseDataset(0), 0);
    EXPECT_EQ(reader.engine.DetermineFCSAssayCompatibility(&data, false, false), 1);
    ASSERT_EQ(reader.engine.BeginReadFCS(&data), 0);
    QString text;
    reader.engine.GetReagentLotNumber(text);
    EXPECT_EQ(text, QStringLiteral("L1,2"));
    reader.engine.GetReagentExpirationDate(text);
    EXPECT_EQ(text, QStringLiteral("2031-01"));
    EXPECT_TRUE(reader.engine.GetAllowManualSettings());
}

// A data set with only the given keywords.
QString DataSet(const QDir& dir, const QStringList& keywords, const QString& serial = QString())
{
    // The name is derived from keywords and serial number, so different cases get files of their
    // own in a shared directory. With one fixed name, ZarvoAppend would add the next data set
    // behind the first, and a reader of data set 0 would see the wrong one.
    QString path = dir.filePath(QStringLiteral("k%1.fcs").arg(qHash(keywords.join(QLatin1Char('|')) + serial)));
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.SetSerialNumber(serial);
    // Writes the general keywords and then the given pairs, bypassing what the Ferrowin classes
    // would write themselves. That is how a data set without the manual flag, or with a foreign
    // assay type, comes about.
    struct Plain : Ferrowin
    {
        QStringList words;
        int BeginWriteFCS(CZarvoFCSFile* file) override
        {
            CZarvoAssayEngine::BeginWriteFCS(file);
            // Takes the words in twos, name then value; a name without a value at the end is
            // dropped.
            for (int i = 0; i + 1 < words.size(); i += 2)
                WriteFCSKeywordValuePair(file, words[i], words[i + 1]);
            return 0;
        }
    } engine;
    engine.words = keywords;
    // EXPECT instead of ASSERT in this function, because ASSERT returns without a value and cannot
    // be used where a QString is returned.
    EXPECT_EQ(engine.Initialize(&driver), 0);
    Generate(*engine.GetActiveEventRepository(), 1, 200);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine.Shutdown();
    return path;
}

TEST(FerrowinReading, ManualFlagRuleCompatibilityAndClusterRegionsAddedSwitchedOff)
{
    QTemporaryDir dir;
    struct Case
    {
        QStringList keywords;
        // The flag expected after reading. The cases show the rule: a missing keyword and a blank
        // value read as false, while 2 reads as true, so the value is not limited to 0 and 1.
        bool manual;
        int compatible;
    };
    const Case cases[] = {
        {{QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FERROWIN")}, false, 1},
        {{QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FERROWINRCS"), QStringLiteral("ZRV$ALLOWMANUALSETTING"),
          QStringLiteral(" ")},
         false, 1},
        {{QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FERROWIN"), QStringLiteral("ZRV$ALLOWMANUALSETTING"),
          QStringLiteral("2")},
         true, 1},
        {{QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("MARLO")}, false, 0},
    };
    for (const Case& c : cases)
    {
        const QString path = DataSet(QDir(dir.path()), c.keywords);
        Rig rig;
        // Drop the cluster regions, as the plain engine has none.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, true), c.compatible);
        // Starts from the opposite of the expected value, so a reader that leaves the flag alone
        // fails. For the cases without the keyword this proves that an earlier true is reset to
        // false.
        rig.engine.SetAllowManualSettings(!c.manual);
        ASSERT_EQ(rig.engine.ReadAdditionalFCSRegionSettings(&file), 0);
        EXPECT_EQ(rig.engine.GetAllowManualSettings(), c.manual);
    }

    // A data set of the plain engine (markers R0-R2 and six gates only), read through the session.
    const QString plain = dir.filePath(QStringLiteral("plain.fcs"));
    {
        // Going straight to the CZarvoFerrowinAssayEngine versions leaves out the cluster regions
        // and gates, so the file describes three regions and six gates.
        struct Plain : Ferrowin
        {
            int PrepareRegions() override { return CZarvoFerrowinAssayEngine::PrepareRegions(); }
            int PrepareGates() override { return CZarvoFerrowinAssayEngine::PrepareGates(); }
        } writer;
        CTestInstrumentDriver driver(4, 20000, 12);
        driver.SettingsImage()[476] = 0;
        ASSERT_EQ(writer.Initialize(&driver), 0);
        ASSERT_EQ(writer.GetRegionGatingEngine()->GetGlobalRegionCount(), 3);
        Generate(*writer.GetActiveEventRepository(), 1, 200);
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(writer.GetPersistenceEngine()->OpenFCSSession(plain.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        ASSERT_EQ(writer.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(writer.GetPersistenceEngine()->CloseFCSSession(session, nullptr), 0);
        // Needed before the block ends: the driver is declared after the writer and is therefore
        // destroyed first.
        writer.Shutdown();
    }
    // The gating engine as the plain engine's regions and gates leave it, then the engine's read hooks.
    Rig rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    gating->ClearGates();
    gating->ClearRegions();
    // The qualified names switch off virtual dispatch; a plain call would run the clustering
    // engine's own version and add the cluster regions straight away.
    rig.engine.CZarvoFerrowinAssayEngine::PrepareRegions();
    rig.engine.CZarvoFerrowinAssayEngine::PrepareGates();
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(plain, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(rig.engine.BeginReadFCS(&file), 0);
    ASSERT_EQ(rig.engine.EndReadFCS(&file), 0);
    // Back to the full set after the two read hooks, although the file describes just the markers
    // and the plain gates.
    ASSERT_EQ(gating->GetGlobalRegionCount(), 7);
    ASSERT_EQ(gating->GetGateCount(), 11);
    for (int r = 3; r < 7; ++r)
    {
        CZarvoRegion* region = nullptr;
        gating->GetRegionAt(r, region);
        // The cast checks two things at once: that a region was found at this index and that it is
        // a cluster.
        ASSERT_NE(dynamic_cast<CZarvoCluster*>(region), nullptr) << r;
        EXPECT_FALSE(region->IsActive()) << r;
    }
    for (int g = 6; g < 11; ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        EXPECT_FALSE(gate->IsActive()) << g;
    }

    // Without an instrument driver the serial check passes.
    Ferrowin detached;
    // The engine above was not initialized, so it has no driver at all, which differs from holding
    // a detached one.
    CZarvoFCSFile again;
    ASSERT_EQ(again.Open(plain, ZarvoRead), 0);
    ASSERT_EQ(again.ParseDataset(0), 0);
    EXPECT_EQ(detached.DetermineFCSAssayCompatibility(&again, false, true), 1);
}

TEST(FerrowinReading, AnotherSerialNumberIsRefusedOnlyWithTheCheckOnAConnectedInstrument)
{
    QTemporaryDir dir;
    const QString path = DataSet(QDir(dir.path()), {QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FERROWINRCS")},
                                 QStringLiteral("S-1"));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    Rig rig;
    rig.driver.SetSerialNumber(QStringLiteral("S-2"));
    // The caller's second flag switches the serial check on; its first is the version check.
    EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, true), 0);
    // Same foreign serial number, but only the version check is on, so the data set is accepted.
    EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, true, false), 1);
    rig.driver.SetSerialNumber(QStringLiteral("S-1"));
    EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, true), 1);
    rig.driver.SetSerialNumber(QString());
    EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, true), 1);
    // Its serial number differs from the file's as well, and on the rig's connected driver S-2 was
    // refused. Here it is accepted, so the kind of driver decides and not just the number.
    CZarvoInstrumentDriverDetached detached;
    detached.SetSerialNumber(QStringLiteral("S-2"));
    rig.engine.SetInstrumentDriver(&detached);
    EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, true), 1);
    // The detached driver is a later local than the rig and is destroyed before it. Without this
    // line the engine would hold a dangling driver pointer when the rig shuts it down.
    rig.engine.SetInstrumentDriver(&rig.driver);
}

TEST(FerrowinExports, ReagentGettersWriteAnEmptyTextWhenEmptyOrTooLongAndSettersMarkModified)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                                          CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    // The library beside the test program is missing: the factory reports 9.
    const ZarvoHandle engine = CreateZarvoFerrowinClusteringAssayEngine(driverHandle, nullptr, nullptr, &status);
    // The handle is valid although the status is 9: the engine object exists, and the reagent
    // texts and flags below work without the clustering library.
    ASSERT_NE(engine, 0);
    EXPECT_EQ(status, 9);
    auto* ferrowin = dynamic_cast<CZarvoFerrowinClusteringAssayEngine*>(ZarvoExports::Engine(engine));
    ASSERT_NE(ferrowin, nullptr);
    // Room for seven characters and the terminator. The initial text makes a getter that leaves
    // the buffer untouched visible.
    char buffer[8] = "keep";
    // Cleared first, so that a true flag afterwards can only come from the setter.
    ferrowin->SetDataModifiedFlag(false);
    EXPECT_EQ(ZarvoFerrowinAssayEngine_SetReagentExpirationDate(engine, ""), 0);
    EXPECT_TRUE(ferrowin->GetDataModifiedFlag());
    // An empty text gives "", one that does not fit with its terminator "" and 1: never an older text.
    EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentExpirationDate(engine, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    ZarvoFerrowinAssayEngine_SetReagentLotNumber(engine, "1234567");
    EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentLotNumber(engine, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "1234567");
    // Eight characters need nine bytes with the terminator, one more than the buffer has. The
    // getter gives no shortened text.
    ZarvoFerrowinAssayEngine_SetReagentLotNumber(engine, "12345678");
    EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentLotNumber(engine, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    // With size 0 there is no room even for a terminator, and the call still reports 1.
    EXPECT_EQ(ZarvoFerrowinAssayEngine_GetReagentLotNumber(engine, buffer, 0), 1);
    ferrowin->SetDataModifiedFlag(false);
    ZarvoFerrowinClusteringAssayEngine_SetAllowManualSettings(engine, 0);
    EXPECT_TRUE(ferrowin->GetDataModifiedFlag());
    EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_GetAllowManualSettings(engine), 0);
    // No analysis has run on this engine, so the status is still the true it was constructed with.
    EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(engine), 1);
    ShutdownZarvoAssayEngine(engine);
}

TEST(FerrowinBenchmark, StandInLabellingAMillionEventsAndOneRow)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    StandIn("");
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // 417 is the smallest scale that reaches the limit: 2400 * 416 is 998400, while 2400 * 417 is
    // cut to exactly one million.
    Generate(*repository, 417);
    rig.engine.ResetLogFile();
    ASSERT_GE(repository->GetNumEvents(), 1000000);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(rig.engine.PerformClustering(), 0);
    const auto clustered = std::chrono::steady_clock::now();
    QTemporaryDir dir;
    CZarvoCSVFile* csv = nullptr;
    CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
    ASSERT_EQ(files->OpenCSVFile(dir.filePath(QStringLiteral("b.csv")).toUtf8().constData(), ZarvoAppend, csv), 0);
    // Started after the file is open, so the second figure covers the row alone.
    const auto rowStart = std::chrono::steady_clock::now();
    ASSERT_EQ(files->AppendCSVDataset(csv), 0);
    const auto rowEnd = std::chrono::steady_clock::now();
    files->CloseCSVFile(csv);
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("PerformClustering %.1f ms, row %.1f ms over %d events\n", ms(start, clustered), ms(rowStart, rowEnd),
                repository->GetNumEvents());
}
} // namespace

namespace
{
// Apoptosis marker intercept in decades of FL1-PL; below 0: the marker is off.
class FerrowinEndToEnd : public testing::TestWithParam<double>
{
};

TEST_P(FerrowinEndToEnd, RowsAgreeWithAnIndependentRecountAndTheClusteringReference)
{
    // With 2.5 the marker lies midway between the apoptotic mean of 2.0 and the dead mean of 3.0.
    const double apoptotic = GetParam();
    QTemporaryDir dir;
    Rig rig(QStringLiteral(ZARVO_CLUSTER_LIBRARY));
    ASSERT_EQ(rig.status, 0);
    rig.driver.Run().SetFlowConstant(0.1f);
    rig.engine.SetReagentLotNumber(QStringLiteral("L1,2"));
    rig.engine.SetReagentExpirationDate(QStringLiteral("2031-01"));
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(gating->FindRegion(QStringLiteral("Apoptotic"), region), 0);
    region->SetState(apoptotic >= 0.0);
    // The intercept is left untouched when the marker is off, as a negative parameter is only a
    // switch and not a position.
    if (apoptotic >= 0.0)
        static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(static_cast<float>(apoptotic));

    const QString session = dir.filePath(QStringLiteral("v.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("v.csv"));
    BlueBuildTestKit::WriteSamples(rig.engine, session, csvPath, QString(), 200000,
                                   [&](CZarvoEventRepository& repository, int) { Generate(repository); }, [&] { ASSERT_EQ(rig.engine.PerformClustering(), 0); });
    // An ASSERT inside a lambda or helper returns from that function only. Without this check the
    // test would go on to examine files that may be incomplete.
    if (HasFatalFailure())
        return;

    // The true counts in label order: 300, 1200, 400, 500.
    QStringList truth;
    for (const Population& population : kPopulations)
        truth << QString::number(population.count);
    // The checker gets the thresholds in decades, as the markers hold them. Nine significant
    // digits are enough to carry a float through text without loss; log10(122) is passed as
    // 2.08635983. The lot is passed as entered, with its comma.
    QStringList arguments{QStringLiteral(ZARVO_FERROWIN_CHECK), session, csvPath,
                          QStringLiteral("--nucleated"), QString::number(std::log10(122.0), 'g', 9),
                          QStringLiteral("--viability"), QString::number(std::log10(61.0), 'g', 9),
                          QStringLiteral("--truth"), truth.join(QLatin1Char(',')),
                          QStringLiteral("--lot"), QStringLiteral("L1,2"), QStringLiteral("--failed"), QStringLiteral("0,0")};
    // Narrowed to float first because the marker stores a float, so that both sides cut at the
    // same value. Without the option the checker is told of no apoptosis marker.
    if (apoptotic >= 0.0)
        arguments << QStringLiteral("--apoptotic") << QString::number(static_cast<double>(static_cast<float>(apoptotic)), 'g', 9);
    BlueBuildTestKit::ExpectCheckPasses(arguments, 120000);
}

INSTANTIATE_TEST_SUITE_P(Markers, FerrowinEndToEnd, testing::Values(-1.0, 2.5));
} // namespace
