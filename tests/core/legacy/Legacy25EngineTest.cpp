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
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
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
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// TriggerText needs no engine object: rule, assay name, master and threshold go in, and the
// keyword text comes out, so both build lists can be compared row by row without an instrument.
TEST(Legacy25TriggerTest, EachBuildNamesTheTriggerChannelByItsOwnList)
{
    // One name and master with the text expected under each list. Except for "6-Parameter
    // Tivan-96", the table gives the same text whichever master is passed.
    struct Case
    {
        const char* assay;
        int master;
        const char* build2004;
        const char* build2003;
    };
    // The 2004 list gives "6-Parameter Tivan-96" a channel by its master: 0 is FL5, 4 is FL1, 5 is
    // FS, and 6, past the last channel, gives an empty text without a threshold. The 2003 list
    // does not know that name and answers FL2 for each master.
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
        // The last argument is the threshold, which ends up behind the comma: FS with 7 becomes
        // "FS,7".
        EXPECT_EQ(c.build2004, ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::List2004, c.assay, c.master, 7));
        EXPECT_EQ(c.build2003, ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::List2003, c.assay, c.master, 7));
    }
    // The release rule stays: any other name is forward scatter there.
    EXPECT_EQ("FS,7", ZarvoLegacy::CZarvoAssayEngine::TriggerText(EZarvoTriggerRule::Release, "Check", 0, 7));
    // The table above passes the rule by hand. These two lines tie each form to its rule, so that
    // an engine running under that form uses the list just checked.
    EXPECT_EQ(EZarvoTriggerRule::List2004, Zarvo25Classes(EZarvoLegacyForm::Zarvo25).Traits().trigger);
    EXPECT_EQ(EZarvoTriggerRule::List2003, Zarvo25Classes(EZarvoLegacyForm::Zarvo25_2003).Traits().trigger);
}

// A detection that will not shut down while told to.
class CRefusingDetection : public ZarvoLegacy::CZarvoEventDetection
{
public:
    // Nonzero means refused. The flag is read on each call, so a test can let a later shutdown
    // through on the same object.
    int Shutdown() override { return refuse ? 1 : 0; }
    bool refuse = true;
};

class CNamedEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine
{
public:
    // Swaps the engine's own detection for the refusing one. The old object is deleted here
    // because the engine loses its pointer to it, and the new one belongs to the engine from then
    // on. The returned pointer is for clearing the refuse flag and must not be used after a
    // shutdown that succeeded.
    CRefusingDetection* UseRefusingDetection()
    {
        auto* detection = new CRefusingDetection;
        delete m_pEventDetection;
        m_pEventDetection = detection;
        return detection;
    }
    // Puts the protocol straight into the engine's list. The engine deletes it at shutdown, so it
    // has to come from new and must not be deleted by the test.
    void AddProtocol(CZarvoProtocol* protocol) { m_Protocols.push_back(protocol); }
    // Tests change this between calls. The trigger keyword and the rule for empty result files
    // both depend on the name the engine reports.
    std::string name = "Test";
    int GetName(std::string& out) const override
    {
        out = name;
        return 0;
    }
};

// Reads one keyword of the data set at the index, without the blanks around its value. The result
// code is dropped, so a test that asks whether a keyword exists at all has to call GetKeywordValue
// itself.
std::string Keyword(CZarvoFCSSession& session, int index, const char* keyword)
{
    QString value;
    session.GetKeywordValue(index, QString::fromLatin1(keyword), value);
    return value.trimmed().toStdString();
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within one suite.
std::string EachFormName(const testing::TestParamInfo<EZarvoLegacyForm>& info)
{
    return info.param == EZarvoLegacyForm::Zarvo30  ? "Zarvo30"
           : info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004"
                                                     : "Zarvo25_2003";
}

// Runs an initialized engine over the detached instrument, in a directory of its own and with a
// clock that the test holds still. The form, the library context, the clock source and the
// environment variable are shared by the whole process, so whatever SetUp installs TearDown has to
// put back.
class Legacy25EngineTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    // Members are destroyed in reverse order: the engine goes before the instrument it was
    // initialized with, and the directory holding their files goes last.
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    CNamedEngine engine;
    CZarvoManualClock m_clock{1000, 1700000000};

    void SetUp() override
    {
        // The members above are already constructed at this point. The form has to be in place
        // before Initialize, which is where the engine starts working under it.
        InstallZarvoLegacyForm(GetParam());
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        // The context is reset after the variable is set, so that nothing it kept from an earlier
        // root directory is carried into this test.
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        // The version is part of the "$CYT" text, so a fixed one lets a test compare that keyword
        // as a whole.
        QCoreApplication::setApplicationVersion("2.5.0.1");
        instrument.Initialize();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with an engine that was not fully initialized.
        ASSERT_EQ(0, engine.Initialize(&instrument));
    }
    void TearDown() override
    {
        // The engine goes first, while its clock, root directory and form are still the ones it
        // worked with. A test may already have shut it down: a further call then answers 0.
        engine.Shutdown();
        // The raw-data recorder is reached through a static call and not through the engine, so it
        // is released separately, before the next test initializes another engine.
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        // The clock is a member of this fixture. Left installed, the source would point to a
        // destroyed object once the test is over.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
    CZarvoPersistenceEngine& Persistence() { return *engine.GetPersistenceEngine(); }
    // Replaces the repository's events by the given number of new ones, with ten parameters each.
    // The value tells where it belongs: parameter 3 of event 2 is 23. An assertion that fails in
    // here ends only this helper, not the calling test.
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
    // 15 is 1 | 2 | 4 | 8, the four entry types together. The result code is ignored, so the text
    // simply stays empty when there is no log left to read.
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
    // The name is chosen so that the two lists differ: "SolvaneSSc" is FL2 in the 2003 list, while
    // "Solvane" is FS in the 2004 list. With the threshold of 40 the keyword becomes "FL2,40" or
    // "FS,40".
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
    // A nonzero result means the keyword is not in the data set, although automation mode was on
    // when it was written.
    EXPECT_NE(0, session->GetKeywordValue(0, QStringLiteral("ZRV$PLATEBARCODE"), barcode));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
}

TEST_P(Legacy25EngineTest, AResultFileClosedEmptyIsGoneButTheInstrumentChecksStays)
{
    // The rows flag says whether a data set is appended before closing, and kept whether the file
    // must still exist afterwards. The last case shows that the exception for "Check" depends on
    // the exact spelling.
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
        // All cases share one path. A file left by the previous round may be read-only, which can
        // stop its removal, so the flag is cleared first. In the first round there is nothing to
        // remove and both results are ignored.
        ZarvoSystem::SetReadOnly(QString::fromStdString(path), false);
        QFile::remove(QString::fromStdString(path));
        CZarvoCSVFile* file = nullptr;
        ASSERT_EQ(0, Persistence().OpenCSVFile(path, 1, file));
        // The repository holds events in every round, also in those that append nothing. What
        // decides is therefore whether rows were written to the file, not whether events were
        // there to write.
        Fill(2);
        if (c.rows) {
            ASSERT_EQ(0, Persistence().AppendCSVDataset(file));
        }
        ASSERT_EQ(0, Persistence().CloseCSVFile(file));
        EXPECT_EQ(c.kept, QFile::exists(QString::fromStdString(path)));
    }
}

TEST_P(Legacy25EngineTest, ASettingsFileIsKnownByItsExtensionInAnyCase)
{
    // The directory has to exist before run.fcs can be created in it. Its name contains ".zst" on
    // purpose, as does "c.ZST.fcs".
    QDir().mkpath(dir.filePath("x.zstash"));
    struct Case
    {
        const char* name;
        bool logged;
    };
    // Creating a settings file is not logged, whatever the case of its extension. A ".zst" in a
    // directory name or in the middle of a file name does not count: those two are data files and
    // must show up in the log.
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

// Closing a session under a new path normally concerns two files. Here the names differ only in
// case, and the log must still record a single close.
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
    // Each search starts one character behind the last hit, so every occurrence is counted once
    // and the loop ends when none is left.
    for (size_t at = log.find("Data File Closed: "); at != std::string::npos;
         at = log.find("Data File Closed: ", at + 1))
        ++closes;
    EXPECT_EQ(1u, closes) << log;
    EXPECT_NE(std::string::npos, log.find("Session Closed"));
}

// Types are single bits, and the argument of GetAllLogEntries is a mask of them. The entry texts
// contain the words for other types on purpose, so a search in the text would pick the wrong ones.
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
    // Nothing of type 4 was logged. That is still a success, and the text from the call before
    // must be replaced by an empty one rather than kept or extended.
    ASSERT_EQ(0, engine.GetAllLogEntries(4, text));
    EXPECT_EQ("", text);
    ASSERT_EQ(0, engine.GetAllLogEntries(1, text));
    EXPECT_NE(std::string::npos, text.find("spelled like a type"));
    ASSERT_EQ(0, engine.GetAllLogEntries(2 | 8, text));
    // One line break per entry: the entries of type 2 and of type 8 are there, the one of type 1
    // is not.
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
    QFile file(QString::fromStdString(engine.GetLogFileName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), Log()); // mask 15: the file byte for byte
    // The count stays 0 although entries of types 1 and 2 have just been logged.
    EXPECT_EQ(0, engine.GetNumLogEntriesBySeverity(3));
}

TEST_P(Legacy25EngineTest, Only2004KeepsARawDataRecorder)
{
    // SetUp has initialized the engine by now, so the recorder of the 2004 build must already
    // exist, while the pointer stays null in the 2003 build.
    EXPECT_EQ(!Is2003(), CZarvoLegacyEngineList::Instance().rawDataFile != nullptr);
    // Starts from an address that is neither null nor valid, so the check below proves that
    // FindProtocol itself wrote the null. The result is 0 even though no such protocol exists, so
    // callers have to look at the pointer. This value must not be dereferenced.
    CZarvoProtocol* protocol = reinterpret_cast<CZarvoProtocol*>(1);
    EXPECT_EQ(0, engine.FindProtocol("No Such Protocol", protocol));
    EXPECT_EQ(nullptr, protocol);
}

// Shutdown works in steps and stops at the first part that refuses. Parts already released stay
// null, and the later ones, here the detection, the repository and the log, remain usable until a
// further call gets through.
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
    // The retry picks up at the detection that refused before and then releases the rest,
    // including the log, which is why Log() is empty below.
    EXPECT_EQ(0, engine.Shutdown());
    EXPECT_EQ(nullptr, engine.GetEventDetectionEngine());
    EXPECT_EQ(nullptr, engine.GetActiveEventRepository());
    EXPECT_EQ("", Log());
    // An engine that is completely shut down accepts another call. TearDown relies on this.
    EXPECT_EQ(0, engine.Shutdown());
}

namespace
{
// A protocol serviced on the host's timer that tells when it is aborted.
class CTimedProtocol : public CZarvoProtocol
{
public:
    // Keeps a reference to the caller's flag. The engine deletes the protocol during shutdown, so
    // the result has to live outside the object.
    explicit CTimedProtocol(bool& aborted) : m_aborted(aborted) {}
    int GetProtocolName(std::string& name) const override
    {
        name = "Timed";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    // Notes the call and then leaves the actual abort to the base class, so the protocol ends as
    // any other would.
    int OnAbort() override
    {
        m_aborted = true;
        return CZarvoProtocol::OnAbort();
    }

private:
    bool& m_aborted;
};

// Records what the engine tells its listeners: the range announced first, and then the index of
// each event handed out. It keeps indices and no event pointers, because the events belong to the
// repository and go when that is cleared.
struct CRangeListener : CZarvoCellularEventListener
{
    int OnBeginUpdateCellularEvents(int first, int last) override
    {
        ranges.push_back({first, last});
        return 0;
    }
    int OnUpdateCellularEvent(int index, CZarvoEvent*) override
    {
        updated.push_back(index);
        return 0;
    }
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> updated;
};

// Listeners hear the events a termination count kept: the 2.5 builds clip the range they are told, the
// release tells the range asked for.
class LegacyListenerIndexTest : public Legacy25EngineTest
{
};

// A file that cannot be opened reads as empty, without failing the test. The file object closes
// itself on return, so no handle stays open while the tests go on writing.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST_P(Legacy25EngineTest, TheEngineBaseKeepsItsSettingsStatisticsAndListenersAsTheRelease)
{
    // Zero and negative speeds are not refused: the setter answers 0 and stores 5 instead. A
    // positive value such as 2 is kept.
    for (const auto& [set, stored] : {std::pair{0, 5}, {-3, 5}, {2, 2}})
    {
        int speed = 0;
        EXPECT_EQ(0, engine.SetCapillaryRunSpeed(set));
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(stored, speed) << set;
    }
    CRangeListener listener;
    EXPECT_EQ(0, engine.RegisterCellularEventListener(&listener));
    // Registering the same listener twice is accepted but adds no second entry. One report then
    // gives one range, the first removal succeeds, and the second finds nothing and answers 3.
    EXPECT_EQ(0, engine.RegisterCellularEventListener(&listener));
    // Indices of -1 stand for no events. The listener must not hear of it: the single range
    // counted below comes from the report of 0 to 1.
    engine.ReportEvents(-1, -1);
    Fill(2);
    engine.ReportEvents(0, 1);
    EXPECT_EQ(1u, listener.ranges.size()); // heard once
    EXPECT_EQ(0, engine.UnregisterCellularEventListener(&listener));
    EXPECT_EQ(3, engine.UnregisterCellularEventListener(&listener));

    struct Case
    {
        std::vector<float> values;
        float median;
    };
    std::string parameter, shortName;
    // The median is looked up by name, so the name of parameter 0 is taken from the repository, to
    // match the index that the values are stored under below.
    engine.GetActiveEventRepository()->GetParameterName(0, parameter, shortName);
    // An even count takes the mean of the two middle values: 4, 1, 3, 2 sorted is 1, 2, 3, 4, and
    // (2 + 3) / 2 is 2.5. An odd count takes the middle one, 3 of 1, 3, 5. No events give 0.
    for (const Case& c : {Case{{4, 1, 3, 2}, 2.5f}, Case{{5, 1, 3}, 3.0f}, Case{{}, 0.0f}})
    {
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        for (const float v : c.values)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(0, repository.CreateEventA(event));
            event->SetParamValue(0, v);
        }
        EXPECT_FLOAT_EQ(c.median, engine.CalculateMedian(parameter, nullptr)) << c.values.size();
    }
    // An unknown parameter gives -1, which sets it apart from the 0 of an empty repository.
    EXPECT_EQ(-1.0f, engine.CalculateMedian("No Such Parameter", nullptr));
    EXPECT_EQ(0, engine.GetNumLogEntriesBySeverity(3));
}

TEST_P(Legacy25EngineTest, ShutdownAbortsAProtocolRunningOnTheHostsTimer)
{
    bool aborted = false;
    // Owned by the engine once it is added. The flag is a local of this test and so is still there
    // when the protocol has been deleted.
    auto* protocol = new CTimedProtocol(aborted);
    engine.AddProtocol(protocol);
    ASSERT_EQ(0, engine.GetProtocolEngine()->StartProtocol(protocol, 0));
    int status = 0;
    protocol->GetStatus(status);
    // Status 1 means running. Without this check the test could pass through the shutdown with a
    // protocol that never started.
    ASSERT_EQ(1, status);
    EXPECT_EQ(0, engine.Shutdown()); // the protocol is deleted with the others
    // Nothing but OnAbort sets the flag, so this proves that shutdown aborted the protocol before
    // deleting it.
    EXPECT_TRUE(aborted);
    EXPECT_EQ(nullptr, engine.GetProtocolEngine());
}

TEST_P(LegacyListenerIndexTest, ListenersHearTheLastEventTheTerminationCountKept)
{
    const bool clipped = GetParam() != EZarvoLegacyForm::Zarvo30;
    struct Case
    {
        int count, events;
        int last; // told to the listeners
        int kept;
    };
    // With a count of 3 and events 0 to 4 reported, the 2.5 builds tell listeners 0 to 2 and the
    // release 0 to 4, but 3 events are kept in each. A count equal to the number of events clips
    // nothing, and a count of 0 sets no limit.
    for (const Case& c : {Case{3, 5, clipped ? 2 : 4, 3}, Case{5, 5, 4, 5}, Case{0, 5, 4, 5}, Case{1, 2, clipped ? 0 : 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.events);
        CRangeListener listener;
        engine.RegisterCellularEventListener(&listener);
        Fill(c.events);
        engine.SetTerminationCount(c.count, nullptr);
        // The same engine serves all rounds, so the progress made towards the previous count must
        // be cleared before the next report.
        engine.ResetTerminationProgress();
        engine.ReportEvents(0, c.events - 1);
        EXPECT_EQ((std::vector<std::pair<int, int>>{{0, c.last}}), listener.ranges);
        // The events beyond the count are removed from the repository itself, not merely held back
        // from the listeners.
        EXPECT_EQ(c.kept, engine.GetActiveEventRepository()->GetNumEvents());
        EXPECT_EQ(c.kept, int(listener.updated.size())); // only the events kept are handed out
        // The listener is a local of this round. Left registered, the engine would call a
        // destroyed object in the next one.
        engine.UnregisterCellularEventListener(&listener);
    }
}

// The derived fixture has its own instantiation so that these tests also run for the release,
// while the tests of the base fixture run for the two 2.5 builds.
INSTANTIATE_TEST_SUITE_P(EachForm, LegacyListenerIndexTest,
                         testing::Values(EZarvoLegacyForm::Zarvo30, EZarvoLegacyForm::Zarvo25,
                                         EZarvoLegacyForm::Zarvo25_2003),
                         EachFormName);

TEST_P(Legacy25EngineTest, TheKeywordWriterAnswersOneWhenItWrote)
{
    const QString path = dir.filePath("k.fcs");
    // With a null text the call must leave the bytes as they were. Otherwise the text is
    // everything from byte 58 to the end of the file.
    struct Case
    {
        const char* before; // the file's bytes; null: a data set begun by the writer of data sets
        int mode;           // CZarvoFCSFile::Open's for a data set; bytes are written after creating
        const char* keyword;
        const char* value;
        int result;
        const char* text; // the TEXT after the writing, from its delimiter; null: the file unchanged
    };
    // The delimiter is a slash. A slash inside a value is doubled, so "a/b" is written as "a//b".
    // An empty value is written as one blank, because two delimiters side by side would read as
    // such a doubled slash.
    const Case cases[] = {
        {"", 1, "ZRV$A", "1", 1, "/ZRV$A/1/"}, // an empty file gets a data set first
        {"", 1, "ZRV$A", "", 1, "/ZRV$A/ /"},
        {"", 1, "ZRV$A", "a/b", 1, "/ZRV$A/a//b/"},
        {nullptr, 3, "ZRV$B", "2", 1, "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/"
                                      "$SYS/Linux/ZRV$DataSetName/k.fcs/$FIL/k.fcs/ZRV$B/2/"},
        {nullptr, 0, "ZRV$B", "2", 0, nullptr}, // opened for reading only
        {"not an FCS file", 1, "ZRV$B", "2", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.before ? c.before : "(data set)") << " mode " << c.mode << " "
                                        << c.value);
        QFile::remove(path);
        QByteArray before;
        CZarvoFCSFile file;
        if (c.before)
        {
            ASSERT_EQ(0, file.Open(path, 1));
            file.WriteBlock(c.before, quint32(std::strlen(c.before)));
            // Content reads the file through a second handle, so the bytes must have left this
            // one's buffer first.
            file.flush();
            before = Content(path);
        }
        else
        {
            {
                // The inner block closes this file before its bytes are read and before the same
                // path is opened again in the mode under test.
                CZarvoFCSFile begun;
                ASSERT_EQ(0, begun.Open(path, 1));
                ZarvoLegacyDataset::Begin(begun, 0, true, "k.fcs", "Linux");
            }
            before = Content(path);
            ASSERT_EQ(0, file.Open(path, c.mode));
        }
        file.seek(0);
        // The result is 1 for written and 0 for not written, the reverse of the calls around it,
        // where 0 is success.
        EXPECT_EQ(c.result, ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, c.keyword, c.value));
        EXPECT_EQ(0, file.pos()); // the data set's start, for the next keyword
        file.close();
        const QByteArray after = Content(path);
        if (!c.text)
        {
            // A write that is refused must not leave a half-changed header or text behind.
            EXPECT_EQ(before, after);
            continue;
        }
        // The header takes 58 bytes: the version padded to 10, then six offsets of 8 characters
        // each.
        ASSERT_GE(after.size(), 58);
        EXPECT_EQ("FCS3.0    ", after.left(10));
        EXPECT_EQ("      58", after.mid(10, 8));
        // The end offset names the last byte of the TEXT, not the one behind it. The text
        // "/ZRV$A/1/" has 9 bytes, so the file has 67 and the field reads 66, padded to 8 places
        // on the left.
        EXPECT_EQ(QByteArray::number(after.size() - 1).rightJustified(8, ' '), after.mid(18, 8)); // TEXT end
        EXPECT_EQ(c.text, after.mid(58));
    }
    CZarvoFCSFile closed;
    // A file that was never opened and a null pointer are both answered with 0, the result for
    // nothing written.
    EXPECT_EQ(0, ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&closed, "ZRV$A", "1"));
    EXPECT_EQ(0, ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(nullptr, "ZRV$A", "1"));
}

TEST_P(Legacy25EngineTest, TheBaseKeywordsAreWrittenOneByOneInTheirOrder)
{
    const QString path = dir.filePath("b.fcs");
    // The slash in the sample ID is also the delimiter of the TEXT. It is doubled on writing and
    // has to come back as a single one below.
    engine.SetSampleID("S/1");
    engine.SetWorklistFileName("w.zwl");
    {
        // The block closes the file, so that the keywords below are read from what is on disk and
        // not from the state of the writing object.
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(path, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, "b.fcs", "Linux");
        file.seek(0);
        // Unlike the writer of a single keyword, this one answers 0 when all went well and 1 when
        // the keywords could not be written.
        EXPECT_EQ(0, engine.BeginWriteFCS(&file));
    }
    CZarvoFCSFile file;
    ASSERT_EQ(0, file.Open(path, 0));
    ASSERT_EQ(0, file.ParseDataset(0));
    std::vector<std::pair<std::string, std::string>> pairs;
    file.GetKeywords(pairs);
    // The first keywords come from Begin: four offsets, "$NEXTDATA", "$SYS", the data set's name
    // and "$FIL". That makes 8, so the engine's own begin at index 8.
    std::vector<std::string> names;
    // Behind the data set's own start: the analysis and supplemental TEXT offsets, "$NEXTDATA", "$SYS",
    // its name and "$FIL".
    for (size_t i = 8; i < pairs.size(); ++i)
        names.push_back(pairs[i].first);
    // The vectors are compared element by element, so a keyword that is missing, added or moved
    // fails the test.
    const std::vector<std::string> expected = {
        "ZRV$DILUTIONFACTOR", "ZRV$ORIGINALVOLUME", "ZRV$TOTALNUMREADINGS", "ZRV$PUMPSAMPLESPEED",
        "ZRV$FLOWRATECAL",    "$CYT",               "$TR",                  "ZRV$SAMPLEID",
        "$SMNO",              "ZRV$TERMINATIONCOUNT", "ZRV$ACCESSRIGHTS",   "ZRV$ANALYSISDATE",
        "ZRV$ANALYSISTIME",   "ZRV$USERNAME",       "ZRV$FULLUSERNAME",     "ZRV$WORKLIST"};
    EXPECT_EQ(expected, names);
    QString value;
    file.GetKeywordValue(QStringLiteral("ZRV$SAMPLEID"), value);
    EXPECT_EQ("S/1", value.toStdString());
    file.GetKeywordValue(QStringLiteral("ZRV$TERMINATIONCOUNT"), value);
    // No termination count was set in this test. The number stands behind the comma, and the part
    // in front of it is empty.
    EXPECT_EQ(",0", value.toStdString());
    file.close();

    // A file that cannot be written: the keywords are not there, and the writer says so.
    const QByteArray before = Content(path);
    CZarvoFCSFile reading;
    ASSERT_EQ(0, reading.Open(path, 0));
    reading.seek(0);
    EXPECT_EQ(1, engine.BeginWriteFCS(&reading));
    reading.close();
    EXPECT_EQ(before, Content(path));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25EngineTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003),
                         [](const testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004" : "Zarvo25_2003"; });

namespace
{
// Worklists are read without an engine, so the form is the only shared state to install and to put
// back.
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
        // Each call gets a new number, so a file written earlier in a test stays intact while
        // later ones are made.
        const std::string path = dir.filePath(QString::number(++m_files) + ".zwl").toStdString();
        // The options reach the shell as they are. A value that may be empty has to bring its own
        // quotes, as the adjust option does below.
        const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25 " +
                                    (Is2003() ? "2003" : "2004") + " '" + path + "' " + options;
        // This function returns a value, so a fatal assertion is not possible here. The path is
        // returned even after a failure, and the read that follows is then expected to fail as
        // well.
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return path;
    }
    int m_files = 0;
};

// Unlike Content, this reports a file that cannot be opened as a failure, since an empty result
// would leave the loop over its length with nothing to check.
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
    // Some fields do not come back as written: a time of 300 reads as 120, and the capillary wash
    // is off although the file sets it. The mixer wash written in the same way is kept.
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
    // The extension is read for versions 3 and 5 but not for 4, so a plain comparison for a
    // minimum version would be wrong. The 2003 build reads it for none of them.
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
        // The threshold is compared for version 5 in the 2004 build alone. In the other cases the
        // test makes no statement about its value.
        if (read && c.version == 5) {
            EXPECT_FLOAT_EQ(2.5f, threshold);
        }
        // -7 is no possible row or column. It must survive a call that answers 1, which shows that
        // a failing lookup leaves its outputs alone.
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
    // A frequency of 36 is not taken over and reads as 0, whereas the 48 in the test above is
    // kept.
    EXPECT_EQ(0, w.GetQuickCleanFrequency());
    if (!Is2003())
    {
        struct Case
        {
            const char* name;
            int result, row, column;
        };
        // The letter gives the row and the digits give the column: "B11" is row 2, column 11. A
        // leading T gives row 0, so "T03" is row 0, column 3. An empty name, a letter without
        // digits and a letter in place of a digit answer 1 and leave the outputs unchanged.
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
    // The assay numbers differ per build: 8 is the last one in 2004 and already out of range in
    // 2003. The refused file leaves the new worklist without an assay name.
    EXPECT_EQ(Is2003() ? 1 : 0, last.CreateFromFile(Write("assay=8")));
    EXPECT_EQ(Is2003() ? "" : "6-Parameter Tivan-96", last.GetAssayName());
    // The same number names another assay in each layout: 7 is "Check" in 2003 and "SolvaneSSc" in
    // 2004.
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
    // Loaded first so that there is something to lose: each refusal below is checked against the
    // values from this file.
    ASSERT_EQ(0, w.CreateFromFile(good));
    const std::string bad = dir.filePath("bad.zwl").toStdString();
    // True when the content is refused and the worklist still shows the good file's path, assay
    // and group. All calls share one worklist, which works because none of them may change it.
    // Failing to create the file counts as false, so it cannot pass for a refusal.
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
    // Tries every shorter length from the empty file to one byte less than the whole. The full
    // length is left out because that file is valid.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        if (!refused(bytes.left(cut)))
        {
            ADD_FAILURE() << "cut at " << cut;
            // Stops at the first cut that was accepted. The worklist has then changed, and every
            // later comparison would fail too.
            break;
        }
    // The group name's length right after the magic, the assay and the order.
    for (const qint32 length : {-1, 1000000})
    {
        // The array shares its data until it is written to, and data() makes the copy, so the
        // original bytes stay as they are for the next length.
        QByteArray patched = bytes;
        // Overwrites the four length bytes at offset 16. One value is negative and the other far
        // larger than the file, so the reader has to check the length before using it.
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

namespace
{
// The detached run driver counting the calls of the operations a 2.5 build may lack.
class CCountingRun : public CZarvoRunDriverDetached
{
public:
    // The counts are kept by operation, with setter and getter under one key. Asking for a key
    // that was never counted creates it with 0, so the test can compare it directly.
    std::map<std::string, int> calls;

    int GetNumBitsPerSample() override { return Counted("bits", CZarvoRunDriverDetached::GetNumBitsPerSample()); }
    int SetValveStatus(bool open) override { return Counted("valve", CZarvoRunDriverDetached::SetValveStatus(open)); }
    int GetValveStatus(bool& open) override { return Counted("valve", CZarvoRunDriverDetached::GetValveStatus(open)); }
    int SetCompensationPM1(float v) override { return Counted("pm1", CZarvoRunDriverDetached::SetCompensationPM1(v)); }
    float GetCompensationPM1() override { return Counted("pm1", CZarvoRunDriverDetached::GetCompensationPM1()); }
    int SetCompensationPM3(float v) override { return Counted("pm3", CZarvoRunDriverDetached::SetCompensationPM3(v)); }
    float GetCompensationPM3() override { return Counted("pm3", CZarvoRunDriverDetached::GetCompensationPM3()); }
    int SetPMTstoUse(uint16_t mask) override { return Counted("mask", CZarvoRunDriverDetached::SetPMTstoUse(mask)); }

private:
    // The argument has already run the detached driver's own operation by the time this is
    // entered. The result goes through unchanged, so counting does not alter how the engine
    // behaves. The template serves both the int and the float operations.
    template <typename T> T Counted(const char* name, T result)
    {
        ++calls[name];
        return result;
    }
};

class CCountingInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CCountingRun run;
    // Hands out the counting driver in place of the base class's own, so every call the engine
    // makes through the instrument is counted.
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

// Has no engine of its own: the test builds one over the counting instrument and ends it before
// looking at the counts.
class LegacyAbsentOperationsTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
    }
    void TearDown() override
    {
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }

    QTemporaryDir dir;
    CZarvoManualClock clock{1000, 1700000000};
};
} // namespace

// The 2.5 builds lack the release's seven last run-driver operations and the 2003 build the bits per
// sample too: the engine base, its data sets and their settings never call them there.
TEST_P(LegacyAbsentOperationsTest, TheEngineBaseCallsOnlyTheOperationsItsBuildHas)
{
    CCountingInstrument instrument;
    // The instrument itself is not initialized here, so its counting driver has to be initialized
    // directly before the engine uses it.
    ASSERT_EQ(0, instrument.run.Initialize());
    {
        // The engine lives in a block of its own, so the counts cover its whole life, from
        // Initialize through writing and reading a data set to Shutdown and destruction.
        CNamedEngine engine;
        ASSERT_EQ(0, engine.Initialize(&instrument));
        CZarvoFCSSession* session = nullptr;
        const std::string path = dir.filePath("a.fcs").toStdString();
        ASSERT_EQ(0, engine.GetPersistenceEngine()->OpenFCSSession(path, 1, session));
        ASSERT_EQ(0, engine.GetPersistenceEngine()->AppendFCSDataset(session, true));
        // Reading the data set back brings in the side that applies stored settings, besides the
        // one that collected them for writing.
        ASSERT_EQ(0, engine.GetPersistenceEngine()->ReadFCSDataset(session, 0));
        ASSERT_EQ(0, engine.GetPersistenceEngine()->CloseFCSSession(session, std::string()));
        engine.Shutdown();
    }
    const ZarvoLegacyTraits traits = CZarvoLegacyClasses::Current().Traits();
    const bool release = GetParam() == EZarvoLegacyForm::Zarvo30;
    EXPECT_EQ(release, traits.releaseRunDriverOperations);
    EXPECT_EQ(GetParam() != EZarvoLegacyForm::Zarvo25_2003, traits.bitsPerSampleOperation);
    // Checked both ways: where the operation exists it must have been called at least once, and
    // where it does not, never.
    EXPECT_EQ(traits.bitsPerSampleOperation, instrument.run.calls["bits"] > 0);
    // The release sets the mask exactly once over the whole run, the 2.5 builds not at all.
    EXPECT_EQ(release ? 1 : 0, instrument.run.calls["mask"]);
    // These stay at 0 in all three forms: the engine base does not use them in the release either.
    for (const char* absent : {"valve", "pm1", "pm3"})
        EXPECT_EQ(0, instrument.run.calls[absent]) << absent;
}

INSTANTIATE_TEST_SUITE_P(EachForm, LegacyAbsentOperationsTest,
                         testing::Values(EZarvoLegacyForm::Zarvo30, EZarvoLegacyForm::Zarvo25,
                                         EZarvoLegacyForm::Zarvo25_2003),
                         EachFormName);
