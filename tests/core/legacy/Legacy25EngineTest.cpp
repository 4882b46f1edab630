// The engine base and persistence of the two Zarvo25 builds over the detached instrument: the trigger
// keyword's rule per build, result files closed empty, settings files by their extension, the log's types,
// and the 2003 build without a raw-data recorder.
#include "CZarvoTestLegacyAssayEngine.h"
#include "base/ZarvoLibrary.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace ZarvoLegacy;

namespace
{
TEST(Legacy25TriggerTest, EachBuildNamesTheTriggerChannelByItsOwnList)
{
    struct Case
    {
        const char* assay;
        int master;
        const char* build2004;
        const char* build2003;
    };
    const Case cases[] = {
        {"MARLO", 0, "FS,7", "FS,7"},
        {"Tramo", 0, "FS,7", "FS,7"},
        {"MultiDrevane", 0, "FS,7", "FS,7"},
        {"Solvane", 0, "FS,7", "FS,7"},
        {"Orbanel", 0, "FS,7", "FS,7"},
        {"SolvaneZOD", 0, "FS,7", "FS,7"},
        {"SolvaneSSc", 0, "FS,7", "FL2,7"},
        {"Halbrin4", 0, "FS,7", "FL2,7"},
        {"6-Parameter Tivan-96", 0, "FL5,7", "FL2,7"},
        {"6-Parameter Tivan-96", 1, "FL4,7", "FL2,7"},
        {"6-Parameter Tivan-96", 2, "FL3,7", "FL2,7"},
        {"6-Parameter Tivan-96", 3, "FL2,7", "FL2,7"},
        {"6-Parameter Tivan-96", 4, "FL1,7", "FL2,7"},
        {"6-Parameter Tivan-96", 5, "FS,7", "FL2,7"},
        {"6-Parameter Tivan-96", 6, "", "FL2,7"},
        {"Ferrowin", 0, "FL2,7", "FL2,7"},
        {"marlo", 0, "FL2,7", "FL2,7"}, // exact names only
        {"Check", 3, "FL2,7", "FL2,7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.assay << " master " << c.master);
        EXPECT_EQ(c.build2004, ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::List2004, c.assay, c.master, 7));
        EXPECT_EQ(c.build2003, ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::List2003, c.assay, c.master, 7));
    }
    // The release rule stays: any other name is forward scatter there.
    EXPECT_EQ("FS,7", ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::Release, "Check", 0, 7));
    EXPECT_EQ(EZarvoTriggerRule::List2004, Zarvo25Classes(EZarvoLegacyForm::Zarvo25).Traits().trigger);
    EXPECT_EQ(EZarvoTriggerRule::List2003, Zarvo25Classes(EZarvoLegacyForm::Zarvo25_2003).Traits().trigger);
}

// A detection that will not shut down while told to.
class CRefusingDetection : public ZarvoLegacy::CZarvoEventDetection
{
public:
    int Shutdown() override { return refuse ? 1 : 0; }
    bool refuse = true;
};

class CNamedEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine
{
public:
    CRefusingDetection* UseRefusingDetection()
    {
        auto* detection = new CRefusingDetection;
        delete m_pEventDetection;
        m_pEventDetection = detection;
        return detection;
    }
    std::string name = "Test";
    int GetName(std::string& out) const override
    {
        out = name;
        return 0;
    }
};

std::string Keyword(CZarvoFCSSession& session, int index, const char* keyword)
{
    QString value;
    session.GetKeywordValue(index, QString::fromLatin1(keyword), value);
    return value.trimmed().toStdString();
}

class Legacy25EngineTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    CNamedEngine engine;
    CZarvoManualClock m_clock{1000, 1700000000};

    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        QCoreApplication::setApplicationVersion("2.5.0.1");
        instrument.Initialize();
        ASSERT_EQ(0, engine.Initialize(&instrument));
    }
    void TearDown() override
    {
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
    CZarvoPersistenceEngine& Persistence() { return *engine.GetPersistenceEngine(); }
    void Fill(int events)
    {
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (int e = 0; e < events; ++e)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(0, repository.CreateEventA(event));
            for (int p = 0; p < 10; ++p)
                event->SetParamValue(p, float(e * 10 + p));
        }
    }
    std::string Log()
    {
        std::string text;
        engine.GetAllLogEntries(15, text);
        return text;
    }
};
} // namespace

TEST_P(Legacy25EngineTest, ADataSetCarriesTheBaseKeywordsWithoutAutomation)
{
    engine.name = Is2003() ? "SolvaneSSc" : "Solvane";
    engine.SetAutomationMode(true); // nothing in the 2.5 builds sets it; were it set, it would change nothing
    engine.GetEventDetectionEngine()->SetMasterThreshold(40);
    const std::string path = dir.filePath("s.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    Fill(3);
    ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    EXPECT_EQ(Is2003() ? "FL2,40" : "FS,40", Keyword(*session, 0, "$TR"));
    EXPECT_EQ("Zarvo Tivan(tm), Fennoxar 2.5.0.1", Keyword(*session, 0, "$CYT"));
    QString barcode;
    EXPECT_NE(0, session->GetKeywordValue(0, QStringLiteral("ZRV$PLATEBARCODE"), barcode));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
}

TEST_P(Legacy25EngineTest, AResultFileClosedEmptyIsGoneButTheInstrumentChecksStays)
{
    struct Case
    {
        const char* engineName;
        bool rows;
        bool kept;
    };
    for (const Case& c : {Case{"Test", false, false}, Case{"Check", false, true}, Case{"Test", true, true},
                          Case{"check", false, false}})
    {
        SCOPED_TRACE(std::string(c.engineName) + (c.rows ? " rows" : " empty"));
        engine.name = c.engineName;
        const std::string path = dir.filePath("r.csv").toStdString();
        ZarvoSystem::SetReadOnly(QString::fromStdString(path), false);
        QFile::remove(QString::fromStdString(path));
        CZarvoCSVFile* file = nullptr;
        ASSERT_EQ(0, Persistence().OpenCSVFile(path, 1, file));
        Fill(2);
        if (c.rows)
            ASSERT_EQ(0, Persistence().AppendCSVDataset(file));
        ASSERT_EQ(0, Persistence().CloseCSVFile(file));
        EXPECT_EQ(c.kept, QFile::exists(QString::fromStdString(path)));
    }
}

TEST_P(Legacy25EngineTest, ASettingsFileIsKnownByItsExtensionInAnyCase)
{
    QDir().mkpath(dir.filePath("x.zstash"));
    struct Case
    {
        const char* name;
        bool logged;
    };
    for (const Case& c : {Case{"a.zst", false}, Case{"b.ZsT", false}, Case{"x.zstash/run.fcs", true},
                          Case{"c.ZST.fcs", true}})
    {
        SCOPED_TRACE(c.name);
        engine.ResetLogFile();
        const std::string path = dir.filePath(QString::fromLatin1(c.name)).toStdString();
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
        EXPECT_EQ(c.logged, Log().find("Data File Created: " + path) != std::string::npos);
        ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
    }
}

TEST_P(Legacy25EngineTest, ANewPathDifferingOnlyInCaseLogsOneClose)
{
    const std::string path = dir.filePath("run.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    Fill(2);
    ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, dir.filePath("RUN.fcs").toStdString()));
    // The close resets the log into the file: read its log block back through a new session.
    ASSERT_EQ(0, Persistence().OpenFCSSession(dir.filePath("RUN.fcs").toStdString(), 0, session));
    const std::string log = Log();
    Persistence().CloseFCSSession(session, std::string());
    size_t closes = 0;
    for (size_t at = log.find("Data File Closed: "); at != std::string::npos;
         at = log.find("Data File Closed: ", at + 1))
        ++closes;
    EXPECT_EQ(1u, closes) << log;
    EXPECT_NE(std::string::npos, log.find("Session Closed"));
}

TEST_P(Legacy25EngineTest, TheLogPicksEntriesByTheirTypeNotByTheirText)
{
    engine.ResetLogFile();
    engine.AddLogEntry(2, "no ERROR here, a WARNING neither");
    engine.AddLogEntry(8, "a real one");
    engine.AddLogEntry(1, "ACTION : spelled like a type");
    std::string text;
    ASSERT_EQ(0, engine.GetAllLogEntries(8, text));
    EXPECT_NE(std::string::npos, text.find("a real one"));
    EXPECT_EQ(std::string::npos, text.find("no ERROR here"));
    ASSERT_EQ(0, engine.GetAllLogEntries(4, text));
    EXPECT_EQ("", text);
    ASSERT_EQ(0, engine.GetAllLogEntries(1, text));
    EXPECT_NE(std::string::npos, text.find("spelled like a type"));
    ASSERT_EQ(0, engine.GetAllLogEntries(2 | 8, text));
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
    QFile file(QString::fromStdString(engine.GetLogFileName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), Log()); // mask 15: the file byte for byte
    EXPECT_EQ(0, engine.GetNumLogEntriesBySeverity(3));
}

TEST_P(Legacy25EngineTest, Only2004KeepsARawDataRecorder)
{
    EXPECT_EQ(!Is2003(), CZarvoLegacyEngineList::Instance().rawDataFile != nullptr);
    CZarvoProtocol* protocol = reinterpret_cast<CZarvoProtocol*>(1);
    EXPECT_EQ(0, engine.FindProtocol("No Such Protocol", protocol));
    EXPECT_EQ(nullptr, protocol);
}

TEST_P(Legacy25EngineTest, ARefusedShutdownKeepsWhatComesAfterAndASecondOneEndsIt)
{
    CRefusingDetection* detection = engine.UseRefusingDetection();
    engine.ResetLogFile();
    engine.AddLogEntry(2, "kept");
    EXPECT_EQ(1, engine.Shutdown());
    EXPECT_EQ(nullptr, engine.GetPersistenceEngine());
    EXPECT_EQ(nullptr, engine.GetProtocolEngine());
    EXPECT_EQ(nullptr, engine.GetRegionGatingEngine());
    EXPECT_EQ(detection, engine.GetEventDetectionEngine());
    EXPECT_NE(nullptr, engine.GetActiveEventRepository());
    EXPECT_NE(std::string::npos, Log().find("kept"));
    EXPECT_EQ(1, engine.Shutdown()); // still refused: nothing released twice
    detection->refuse = false;
    EXPECT_EQ(0, engine.Shutdown());
    EXPECT_EQ(nullptr, engine.GetEventDetectionEngine());
    EXPECT_EQ(nullptr, engine.GetActiveEventRepository());
    EXPECT_EQ("", Log());
    EXPECT_EQ(0, engine.Shutdown());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25EngineTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003),
                         [](const testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004" : "Zarvo25_2003"; });

namespace
{
class Legacy25WorklistTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    QTemporaryDir dir;
    void SetUp() override { InstallZarvoLegacyForm(GetParam()); }
    void TearDown() override { InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30); }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
    // A file of the independent writer in this build's layout.
    std::string Write(const std::string& options)
    {
        const std::string path = dir.filePath(QString::number(++m_files) + ".zwl").toStdString();
        const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25 " +
                                    (Is2003() ? "2003" : "2004") + " '" + path + "' " + options;
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return path;
    }
    int m_files = 0;
};

QByteArray Bytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

TEST_P(Legacy25WorklistTest, TheFieldsOfEachLayoutReadBack)
{
    CZarvoWorklist w;
    ASSERT_EQ(0, w.CreateFromFile(Write("max_time=300 version=5 assay=4 capillary_wash=1 mixer_wash=1")));
    EXPECT_EQ(120, w.GetMaxAllowedTimeAfterMix());
    EXPECT_EQ("MARLO", w.GetAssayName());
    EXPECT_EQ("Group 25", w.GetSampleGroupName());
    EXPECT_TRUE(w.GetMixerWashState());
    EXPECT_FALSE(w.GetCapillaryWashState());
    EXPECT_EQ(48, w.GetQuickCleanFrequency());
    EXPECT_EQ(!Is2003(), w.IsRCSEnable()); // the 2003 build takes no clog switch from the block
    CZarvoTray* tray = nullptr;
    w.GetTray(tray);
    CZarvoWell* well = nullptr;
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(0, tray->GetWell(1, 1, well));
    ASSERT_EQ(0, tray->GetTube(2, tube));
    std::string id;
    well->GetSampleID(id);
    EXPECT_EQ("A one", id);
    EXPECT_EQ(2, well->GetNumReplicates());
    tube->GetSampleID(id);
    EXPECT_EQ("Tube two", id);
    EXPECT_FLOAT_EQ(0.25f, tube->GetOriginalVolume());

    struct Case
    {
        int version;
        bool extension; // read in the 2004 build
    };
    for (const Case& c : {Case{3, true}, Case{4, false}, Case{5, true}})
    {
        SCOPED_TRACE(c.version);
        CZarvoWorklist each;
        ASSERT_EQ(0, each.CreateFromFile(Write("version=" + std::to_string(c.version))));
        const bool read = c.extension && !Is2003();
        EXPECT_EQ(read ? "run.zst" : "", each.GetSettingsFileName());
        EXPECT_EQ(read ? 2 : 3, each.GetOperationAfterClog());
        float threshold = 0.0f;
        each.GetClogThreshold(threshold);
        if (read && c.version == 5)
            EXPECT_FLOAT_EQ(2.5f, threshold);
        int row = -7, column = -7;
        EXPECT_EQ(read ? 0 : 1, each.GetAdjustSettingsWellName(row, column));
        EXPECT_EQ(read ? 0 : -7, row);
        EXPECT_EQ(read ? 3 : -7, column);
    }
}

TEST_P(Legacy25WorklistTest, QuickCleanAdjustWellAndAssaysKeepTheirRules)
{
    CZarvoWorklist w;
    ASSERT_EQ(0, w.CreateFromFile(Write("quick_clean=36")));
    EXPECT_EQ(0, w.GetQuickCleanFrequency());
    if (!Is2003())
    {
        struct Case
        {
            const char* name;
            int result, row, column;
        };
        for (const Case& c : {Case{"B11", 0, 2, 11}, Case{"T03", 0, 0, 3}, Case{"", 1, -7, -7}, Case{"B", 1, -7, -7},
                              Case{"Bx1", 1, -7, -7}})
        {
            SCOPED_TRACE(c.name);
            CZarvoWorklist each;
            ASSERT_EQ(0, each.CreateFromFile(Write(std::string("adjust='") + c.name + "'")));
            int row = -7, column = -7;
            EXPECT_EQ(c.result, each.GetAdjustSettingsWellName(row, column));
            EXPECT_EQ(c.row, row);
            EXPECT_EQ(c.column, column);
        }
    }
    CZarvoWorklist last;
    EXPECT_EQ(Is2003() ? 1 : 0, last.CreateFromFile(Write("assay=8")));
    EXPECT_EQ(Is2003() ? "" : "6-Parameter Tivan-96", last.GetAssayName());
    ASSERT_EQ(0, last.CreateFromFile(Write("assay=7")));
    EXPECT_EQ(Is2003() ? "Check" : "SolvaneSSc", last.GetAssayName());
    EXPECT_EQ(1, last.CreateFromFile(Write("assay=9")));
    ASSERT_EQ(0, last.CreateFromFile(Write("plate_format=1")));
    CZarvoTray* tray = nullptr;
    last.GetTray(tray);
    EXPECT_EQ(16, tray->GetNumRows());
}

TEST_P(Legacy25WorklistTest, ACutOrImplausibleFileLeavesTheWorklistAsItWas)
{
    const std::string good = Write("version=5");
    const QByteArray bytes = Bytes(good);
    CZarvoWorklist w;
    ASSERT_EQ(0, w.CreateFromFile(good));
    const std::string bad = dir.filePath("bad.zwl").toStdString();
    auto refused = [&](const QByteArray& content)
    {
        QFile file(QString::fromStdString(bad));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(content);
        file.close();
        return w.CreateFromFile(bad) == 1 && w.GetWorklistFileName() == good && w.GetAssayName() == "MARLO" &&
               w.GetSampleGroupName() == "Group 25";
    };
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        if (!refused(bytes.left(cut)))
        {
            ADD_FAILURE() << "cut at " << cut;
            break;
        }
    // The group name's length right after the magic, the assay and the order.
    for (const qint32 length : {-1, 1000000})
    {
        QByteArray patched = bytes;
        std::memcpy(patched.data() + 16, &length, 4);
        EXPECT_TRUE(refused(patched)) << length;
    }
    EXPECT_EQ(1, w.CreateFromFile(dir.filePath("missing.zwl").toStdString()));
    EXPECT_EQ(good, w.GetWorklistFileName());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25WorklistTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003),
                         [](const testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004" : "Zarvo25_2003"; });
