// The CD3/CD4 worklist sequencer on the manual clock through the protocol engine's timers, with the plate
// engine's own sequencer and worklist, a loader that records its commands and children that end after a
// few ticks: worklists written by the independent writer, the reagents stamped per sample, the two
// adjustments of a mixed worklist, refusals, cancelled prompts, stop, quick cleans; and the run list and
// mixing rules.
#include "SequencerRunKit.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4SequencerProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
constexpr int kReady = 0x01;

// The tray loader whose link restarts are recorded too.
class CTrayLoader : public ZarvoLegacyTest::CTrayLoader
{
public:
    // Leaves an entry in the trace, so the expected list can fix where the restart falls: after
    // the tray has gone home and before the first capillary wash.
    int RestartTrayLink() override
    {
        trace.push_back("restart link");
        return 0;
    }
};

using CInstrument = ZarvoLegacyTest::CTrayInstrument<CTrayLoader>;
using CStub = ZarvoLegacyTest::CStubChild;

// The plate engine with stand-ins for the children its sequencer starts.
class CPlateEngine : public ZarvoLegacyTest::CStubbedEngine<CZarvoHalbrin4AssayEngineTivan96>
{
public:
    // Looks the protocol up by name and gives null when there is none or when it is of another
    // class; SetUp stops the test in that case.
    CZarvoHalbrin4SequencerProtocol* Sequencer()
    {
        CZarvoProtocol* p = nullptr;
        FindProtocol("Zarvo Sequencer", p);
        return dynamic_cast<CZarvoHalbrin4SequencerProtocol*>(p);
    }
};

// The host's side of the callbacks: the answers it gives to prompts and a record of what it was
// told. The callbacks are plain functions without access to the fixture, so this lives in one
// global that SetUp renews for each test.
struct Host
{
    bool loadAnswer = true;
    bool displayAnswer = true;
    int aborted = 0, completed = 0, pauses = 0;
    std::vector<std::string> errors, samples, recorded, worklistLog, status;
    CPlateEngine* engine = nullptr;
    bool stopAtFourth = false;
};
Host g_host;

bool LoadSample(intptr_t)
{
    return g_host.loadAnswer;
}
void AbortProtocol(intptr_t)
{
    ++g_host.aborted;
}
void Completed(intptr_t, bool)
{
    ++g_host.completed;
}
void WorklistError(intptr_t, const char* text)
{
    g_host.errors.push_back(text);
}
// 11 and 22 are made-up handles. They serve to be recognised later, when the engine is asked for
// its active session and CSV file.
bool NewSession(intptr_t, intptr_t* session, intptr_t* csv)
{
    *session = 11;
    *csv = 22;
    return true;
}
int DisplaySettings(int)
{
    return g_host.displayAnswer ? 1 : 0;
}
// Reads the current reagent at the moment the sample is announced, so a reagent that is set too
// late shows up as the one of the sample before. An entry looks like "P-17-Rep 001 CD4 500".
void SampleInfo(intptr_t, int, const char* id, int events, bool, float, float)
{
    std::string reagent;
    g_host.engine->GetCurrentReagentType(reagent);
    g_host.samples.push_back(std::string(id) + " " + reagent + " " + std::to_string(events));
    // Four is the number of samples in the mixed worklist, so the stop is asked for from inside
    // the callback of the last one, after it has been recorded.
    if (g_host.stopAtFourth && g_host.samples.size() == 4)
        g_host.engine->Sequencer()->StopWorklist();
}
// What a host that appends the data set here would stamp on it.
void RunComplete(intptr_t)
{
    std::string type, lot, expiry;
    // These are the texts that go into a data set, unlike the current reagent read in SampleInfo.
    // The two are set separately, so both are checked.
    g_host.engine->GetReagentType(type);
    g_host.engine->GetReagentLotNumber(lot);
    g_host.engine->GetReagentExpirationDate(expiry);
    g_host.recorded.push_back(type + " " + lot + " " + expiry);
}
// Counts only the calls with running at 0, that is the changes to the paused state and not the
// ones back.
void PauseText(intptr_t, int running)
{
    if (!running)
        ++g_host.pauses;
}
void WorklistLog(int, const char* text)
{
    g_host.worklistLog.push_back(text);
}
void StatusMessage(intptr_t, const char* text, int, int)
{
    g_host.status.push_back(text);
}

// A function pointer may be cast to another type and back, but it has to be called with its
// original signature. The compiler can't check this any more, so a callback's parameters must
// match what the engine calls it with.
template <class F> ZarvoEngineCallback Untyped(F* f)
{
    return reinterpret_cast<ZarvoEngineCallback>(f);
}

class LegacyHalbrin4SequencerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoManualClock clock;
    CInstrument instrument;
    // Refers into the instrument, which therefore has to be declared before it. The engine comes
    // after both and so is destroyed before them.
    CTrayLoader& loader = instrument.trayLoader;
    CPlateEngine engine;
    CZarvoHalbrin4SequencerProtocol* sequencer = nullptr;
    CStub* adjust = nullptr;
    CStub* sampling = nullptr;
    CStub* quickClean = nullptr;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        // The manual clock takes over before the engine is initialised, so the timers never see
        // real time and a test passes time only by calling Advance.
        ZarvoClock::SetSource(&clock);
        CZarvoTimerService::InstrumentMs();
        clock.Advance(1000000);
        g_host = Host{};
        ZarvoLegacyTest::g_worklistFiles.clear();
        // Has to follow the renewal of g_host above, which sets this pointer back to null;
        // SampleInfo and RunComplete use it without a check.
        g_host.engine = &engine;
        loader.word = kReady;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        sequencer = engine.Sequencer();
        ASSERT_NE(sequencer, nullptr);
        adjust = engine.Replace("Adjust Settings Protocol");
        sampling = engine.Replace("Sampling Protocol");
        quickClean = engine.Replace("Quick Clean Protocol");
        engine.RegisterLoadSampleMsgCallback(Untyped(&LoadSample));
        engine.RegisterAbortProtocolCallback(Untyped(&AbortProtocol));
        engine.RegisterSequencerProtocolCompleteCallback(Untyped(&Completed));
        engine.RegisterGetWorklistFileNameCallback(Untyped(&ZarvoLegacyTest::NextWorklistFile));
        engine.RegisterWorkListErrMsgCallback(Untyped(&WorklistError));
        engine.RegisterStartNewSessionCallback(Untyped(&NewSession));
        engine.RegisterSetSampleInfoCallback(Untyped(&SampleInfo));
        engine.RegisterSamplingRunCompleteCallback(Untyped(&RunComplete));
        engine.RegisterSetPauseResumeBtnTextCallback(Untyped(&PauseText));
        engine.RegisterDisplaySettingsCallback(&DisplaySettings);
        // These two registrations name no engine and hold for the library as a whole; the ones
        // above belong to this engine.
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&WorklistLog);
        ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&StatusMessage);
    }
    void TearDown() override
    {
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        // The clock is a member of this fixture and is destroyed after TearDown, so it must not
        // remain the source. The engine is shut down first, while the manual clock still answers.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    // A worklist from the independent writer: JSON of write_halbrin4's wells, tubes and options.
    std::string Write(const std::string& name, const std::string& json)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The JSON goes to the shell in single quotes, so it must not contain a single quote
        // itself. A writer that fails is reported with its full command line, and the path is
        // returned all the same.
        const std::string command =
            std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-halbrin4 '" + path + "' '" + json + "'";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return path;
    }
    // Makes four samples with two reagents: the control tube, well A01 twice and well A02 once.
    // Where no reagent is given the sample runs as CD4, and where no event count is given it runs
    // with 1000, as the recorded samples show.
    std::string Mixed()
    {
        return Write("mixed.zwl", R"({"tubes": {"T01": {"id": "Control", "lot": "L4400", "expiry": "15-MAR-2027"}},
            "wells": {"A01": {"id": "P-17", "lot": "L4401", "expiry": "31-DEC-2027", "replicates": 2, "events": 500},
                      "A02": {"id": "P-18", "lot": "L8802", "expiry": "30-JUN-2027", "reagent": "CD8"}}})");
    }
    // Ticks until the sequencer is no longer serviced, resuming it when it pauses as the operator does.
    void Run(int limit = 3000)
    {
        CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
        // The limit ends a run that hangs: 3000 ticks of 100 ms are 300 seconds on the manual
        // clock. Time is advanced before the timers are serviced, as nothing would fall due
        // otherwise.
        for (int ticks = 0; ticks < limit && protocols->IsServiced(sequencer); ++ticks)
        {
            clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
            if (sequencer->GetStatus() == CZarvoProtocol::kSuspended)
                protocols->ResumeProtocol(sequencer);
        }
        // Returns from Run alone when it fails; the checks of the calling test are still carried
        // out.
        ASSERT_FALSE(protocols->IsServiced(sequencer));
    }
    // Compares whole lines, so the text must match to the last character; a part of a line isn't
    // found.
    bool Logged(const std::string& line) const
    {
        return std::find(g_host.worklistLog.begin(), g_host.worklistLog.end(), line) != g_host.worklistLog.end();
    }
    int Count(const std::string& line) const
    {
        return int(std::count(g_host.worklistLog.begin(), g_host.worklistLog.end(), line));
    }
};
} // namespace

TEST_F(LegacyHalbrin4SequencerTest, AMixedWorklistAdjustsPerReagentAndStampsEverySample)
{
    ZarvoLegacyTest::g_worklistFiles = {Mixed()};
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();

    // One adjustment for CD4 before the control and one for CD8 before P-18. The samples between
    // them share a reagent and cause none.
    EXPECT_EQ(adjust->runs, 2);
    EXPECT_EQ(Count("*** STATUS: Adjust Settings protocol complete."), 2);
    EXPECT_EQ(g_host.samples, (std::vector<std::string>{"Control CD4 1000", "P-17-Rep 001 CD4 500",
                                                        "P-17-Rep 002 CD4 500", "P-18 CD8 1000"}));
    // The reagent of the sample just acquired, already when the host is told the run is complete.
    EXPECT_EQ(g_host.recorded,
              (std::vector<std::string>{"CD4 L4400 15-MAR-2027", "CD4 L4401 31-DEC-2027", "CD4 L4401 31-DEC-2027",
                                        "CD8 L8802 30-JUN-2027"}));
    EXPECT_EQ(quickClean->runs, 1);
    EXPECT_TRUE(Logged("*** STATUS: Worklist loaded for Zarvo Halbrin4 assay."));
    EXPECT_TRUE(Logged("*** STATUS: Worklist Complete."));
    EXPECT_EQ(g_host.status, std::vector<std::string>{"Worklist Complete"});
    EXPECT_EQ(g_host.completed, 1);
    EXPECT_EQ(g_host.aborted, 0);
    EXPECT_EQ(g_host.pauses, 1); // before the first sample
    // Wells count from 0 here, so A01 is "0 0", while tubes count from 1. The last two numbers of
    // a mix are speed and time. A mix is followed by a wash before the sample is loaded, but the
    // second replicate of A01 is loaded again without either, as its mix is recent enough.
    const std::vector<std::string> expected = {
        "eject", "home", "restart link",
        "wash capillary 2",
        "select mix tube 1", "mix tube 1 1 4", "wash capillary 2", "select load tube 1", "load tube 1",
        "wash capillary 2",
        "select mix well 0 0", "mix well 0 0 1 4", "wash capillary 2", "select load well 0 0", "load well 0 0",
        "select load well 0 0", "load well 0 0",
        "wash capillary 2",
        "select mix well 0 1", "mix well 0 1 1 4", "wash capillary 2", "select load well 0 1", "load well 0 1",
        "unload"};
    EXPECT_EQ(loader.trace, expected);
    // The run's worklist is freed by its one owner; its name stays for the result rows.
    EXPECT_EQ(engine.GetWorklist(), nullptr);
    EXPECT_EQ(engine.GetOwnedWorklist(), nullptr);
    std::string name;
    engine.GetWorklistFileName(name);
    EXPECT_EQ(name, dir.filePath("mixed.zwl").toStdString());
    int mix = 0;
    // Back to -1, the same answer as from an engine that has never run a worklist.
    EXPECT_EQ(engine.GetWorklistInfo(mix), 0);
    EXPECT_EQ(mix, -1);
    EXPECT_EQ(engine.GetActiveFCSSession(), 11);
    EXPECT_EQ(engine.GetActiveCSVFile(), 22);
}

TEST_F(LegacyHalbrin4SequencerTest, WrongAndEarlyWorklistsAreRefusedAndTheHostAskedAgain)
{
    const std::string wrong =
        Write("wrong.zwl", R"({"assay": 1, "wells": {"A01": {"id": "S", "lot": "L", "expiry": "E"}}})");
    const std::string beta = Write("beta.zwl", R"({"version": 1, "wells": {"A01": {"id": "S"}}})");
    // The files are handed out in this order, one for each time the host is asked. Two refusals
    // must lead to two more questions, and the third file then runs in full.
    ZarvoLegacyTest::g_worklistFiles = {wrong, beta, Mixed()};
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    EXPECT_EQ(g_host.errors, (std::vector<std::string>{
                                 "WRONG worklist selected.\n\nPlease select the worklist for Zarvo Halbrin4 assay.",
                                 "Kemwa Pilot units are unable to use Beta Worklists."}));
    EXPECT_TRUE(Logged("Wrong assay selected. Worklist for Solvane cannot be loaded in Zarvo Halbrin4 assay."));
    EXPECT_EQ(g_host.samples.size(), 4u);
    EXPECT_EQ(g_host.completed, 1);
}

// Two prompts can be cancelled: load false declines the tray, and file false leaves the list of
// worklists empty, so the host has none to name.
struct CancelCase
{
    const char* name;
    bool load;
    bool file;
};

class LegacyHalbrin4Cancel : public LegacyHalbrin4SequencerTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(LegacyHalbrin4Cancel, ACancelledPromptEndsTheRunOnceWithItsOwnCode)
{
    g_host.loadAnswer = GetParam().load;
    if (GetParam().file)
        ZarvoLegacyTest::g_worklistFiles = {Mixed()};
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
    int code = 0;
    for (int tick = 0; tick < 100 && sequencer->GetStatus() == CZarvoProtocol::kRunning; ++tick)
    {
        clock.Advance(100);
        // Serviced directly and not through the timers, because the code that ends the run is the
        // return value of this call. The loop stops as soon as the status is no longer running, so
        // code keeps the last one.
        code = sequencer->OnService();
    }
    EXPECT_EQ(code, CZarvoHalbrin4SequencerProtocol::kCancelled);
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_EQ(sequencer->GetStatus(), CZarvoProtocol::kIdle);
    // A cancelled run leaves the tray where it is, whereas a stopped or completed one unloads it.
    EXPECT_EQ(std::count(loader.trace.begin(), loader.trace.end(), "unload"), 0);
}

INSTANTIATE_TEST_SUITE_P(Prompts, LegacyHalbrin4Cancel,
                         ::testing::Values(CancelCase{"Tray", false, true}, CancelCase{"Worklist", true, false}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(LegacyHalbrin4SequencerTest, SettingsDeclinedEndTheRunWithoutTheAdjustment)
{
    ZarvoLegacyTest::g_worklistFiles = {Mixed()};
    g_host.displayAnswer = false;
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    // The settings are shown before the adjustment starts, so declining them means that neither
    // the child nor a sample has run.
    EXPECT_EQ(adjust->runs, 0);
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_EQ(g_host.samples.size(), 0u);
}

TEST_F(LegacyHalbrin4SequencerTest, AStopDuringASampleFinishesItAndUnloads)
{
    ZarvoLegacyTest::g_worklistFiles = {Mixed()};
    g_host.stopAtFourth = true;
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    // The fourth sample, in progress when the stop came, is still completed and reported. What a
    // stopped run leaves out is the quick clean at the end.
    EXPECT_EQ(g_host.recorded.size(), 4u);
    EXPECT_EQ(quickClean->runs, 0);
    EXPECT_EQ(loader.trace.back(), "unload");
    EXPECT_TRUE(Logged("*** STATUS: Worklist Stopped."));
    EXPECT_FALSE(Logged("*** STATUS: Worklist Complete."));
    EXPECT_EQ(g_host.status, std::vector<std::string>{"Worklist Stopped"});
}

TEST_F(LegacyHalbrin4SequencerTest, QuickCleansComeAtTheIntervalCountingReplicatesAndAtTheEnd)
{
    struct
    {
        // A clean is due after each full interval, and one comes at the end. With interval 12, 13
        // replicates give one after the twelfth and one at the end; 24 also give 2, since the
        // second interval and the end fall together; 25 give 3. An interval of 0, or one longer
        // than the run, leaves just the final one.
        int interval, replicates, cleans;
    } cases[] = {{12, 13, 2}, {12, 24, 2}, {12, 25, 3}, {96, 13, 1}, {0, 13, 1}, {24, 13, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.replicates);
        quickClean->runs = adjust->runs = 0;
        ZarvoLegacyTest::g_worklistFiles = {Write("q.zwl", "{\"quick_clean\": " + std::to_string(c.interval) +
                                           ", \"mixer\": false, \"wells\": {\"B03\": {\"id\": \"Q\", \"replicates\": " +
                                           std::to_string(c.replicates) + "}}}")};
        ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
        Run(20000);
        EXPECT_EQ(quickClean->runs, c.cleans);
        EXPECT_EQ(adjust->runs, 1); // one reagent, one adjustment
    }
}

// Mutated CD3/CD4 worklists with long and odd "~@" fields through the sequencer's load: a file that cannot be
// read ends the run with the reader's code, one that reads runs; never a fault (the sanitizer build checks).
TEST_F(LegacyHalbrin4SequencerTest, MutatedWorklistsAreRefusedOrRunNeverFault)
{
    const std::string odd = Write("odd.zwl", R"({"quick_clean": 0, "mixer": false, "wells": {
        "A01": {"id": "~@~@~@", "lot": "~@", "expiry": "@~"}, "A02": {"id": "x~", "reagent": "CD8"},
        "A03": {"id": ")" + std::string(1500, '~') + R"(", "lot": ")" + std::string(1500, '@') + R"("}}})");
    QFile seedFile(QString::fromStdString(odd));
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    const QByteArray seed = seedFile.readAll();
    // The fixed seed and the use of the raw numbers, without a standard distribution, give the
    // same mutations on every platform, so a failure can be repeated.
    std::mt19937 random(5);
    const std::string path = dir.filePath(QStringLiteral("m.zwl")).toStdString();
    int ran = 0;
    for (int i = 0; i < 40; ++i)
    {
        QByteArray bytes = seed;
        // The first round uses the worklist unchanged. It is there to run, which the count at the
        // end asks for, even if the mutated ones were all refused.
        if (i > 0)
            for (int e = 0; e < 3; ++e)
            {
                const int at = int(random() % quint32(bytes.size()));
                if (random() % 3 == 0)
                    bytes.truncate(at);
                else if (!bytes.isEmpty())
                    bytes[at % bytes.size()] = char(random());
            }
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the run starts, so that the sequencer reads the complete file from disk.
        file.close();
        ZarvoLegacyTest::g_worklistFiles = {path};
        g_host.samples.clear();
        ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sequencer), 0);
        Run(20000);
        ran += g_host.samples.empty() ? 0 : 1;
        // Holds for both outcomes: whether the worklist was refused or run to its end, the engine
        // owns none afterwards.
        EXPECT_EQ(engine.GetOwnedWorklist(), nullptr);
    }
    EXPECT_GT(ran, 0);
}

TEST_F(LegacyHalbrin4SequencerTest, AnAbortDuringThePauseGivesTheWorklistBackAndTheNextRunFreesIt)
{
    ZarvoLegacyTest::g_worklistFiles = {Mixed(), Mixed()};
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    ASSERT_EQ(protocols->StartProtocol(sequencer), 0);
    // Not done with Run, because Run resumes the sequencer as soon as it is suspended and this
    // test needs it to stay so.
    for (int tick = 0; tick < 3000 && sequencer->GetStatus() != CZarvoProtocol::kSuspended; ++tick)
    {
        clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
    }
    ASSERT_EQ(sequencer->GetStatus(), CZarvoProtocol::kSuspended);
    EXPECT_EQ(engine.GetWorklist(), nullptr); // kept by the paused run
    // Ownership remains with the engine during the pause, although the engine no longer shows the
    // worklist as its current one.
    ASSERT_NE(engine.GetOwnedWorklist(), nullptr);
    ASSERT_EQ(protocols->AbortProtocol(sequencer), 0);
    // After the abort the same object is visible again. It isn't freed at this point; the next run
    // replaces it and leaves none behind.
    EXPECT_EQ(engine.GetWorklist(), engine.GetOwnedWorklist());
    ASSERT_EQ(protocols->StartProtocol(sequencer), 0);
    Run();
    // Counts the second run only; the aborted one isn't reported as completed.
    EXPECT_EQ(g_host.completed, 1);
    EXPECT_EQ(engine.GetOwnedWorklist(), nullptr);
}

// ---- run list and mixing ----

namespace
{
// Calls the sequencer's steps directly, without starting the protocol, on a worklist built by
// hand. No tick comes in between, so time stands still unless a test advances it.
class LegacyHalbrin4RunList : public LegacyHalbrin4SequencerTest
{
protected:
    CZarvoWorklist* worklist = nullptr;
    void SetUp() override
    {
        LegacyHalbrin4SequencerTest::SetUp();
        auto list = std::make_unique<CZarvoWorklist>();
        list->Create(CZarvoTray::ZarvoPlate96, 10);
        list->SetMixSpeed(0);
        list->SetMixTime(2);
        // The pointer is taken before the worklist is moved to the engine, which owns it from then
        // on; it is valid as long as the engine keeps that worklist.
        worklist = list.get();
        engine.AdoptWorklist(std::move(list));
    }
    // Marks the well for acquisition as well as returning it, so a mere call puts it on the next
    // run list. Rows and columns count from 1.
    CZarvoWell* Well(int row, int column, int reagent = 0)
    {
        CZarvoTray* tray = nullptr;
        worklist->GetTray(tray);
        CZarvoWell* well = nullptr;
        tray->GetWell(row, column, well);
        well->SetAcquisitionState(true);
        well->SetReagentType(reagent);
        return well;
    }
    CZarvoTube* Tube(int number, int reagent = 0)
    {
        CZarvoTray* tray = nullptr;
        worklist->GetTray(tray);
        CZarvoTube* tube = nullptr;
        tray->GetTube(number, tube);
        tube->SetAcquisitionState(true);
        tube->SetReagentType(reagent);
        return tube;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CZarvoSampleContainer* c : sequencer->RunList())
        {
            char text[8];
            // Rows count from 1, so row 1 becomes 'A' + 1 - 1 = 'A' and the well at 2, 1 reads
            // "B01". A container that isn't a well is taken to be a tube.
            if (auto* w = dynamic_cast<CZarvoWell*>(c))
                std::snprintf(text, sizeof text, "%c%02d", 'A' + w->GetRow() - 1, w->GetColumn());
            else
                std::snprintf(text, sizeof text, "T%02d", dynamic_cast<CZarvoTube*>(c)->GetTubeNumber());
            names.push_back(text);
        }
        return names;
    }
};
} // namespace

TEST_F(LegacyHalbrin4RunList, TubesComeFirstThenTheWellsInTheWorklistsOrder)
{
    Well(1, 1);
    Well(1, 2);
    Well(2, 1);
    Tube(1);
    Tube(3);
    sequencer->ConstructRunList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"T01", "T03", "A01", "A02", "B01"}));
    sequencer->ClearRunList();
    // The marks on wells and tubes stay as they are; only the order changes, from A01, A02, B01 by
    // row to A01, B01, A02 by column. Tubes stay in front in both.
    worklist->SetAcquisitionOrder(CZarvoWorklist::ZarvoByColumn);
    sequencer->ConstructRunList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"T01", "T03", "A01", "B01", "A02"}));
    EXPECT_EQ(sequencer->FindNextWellToAcquire(), 0);
    // The list has five entries, so index 4 is the last: nothing follows it, but it is still the
    // current container. Index 5 is past the end and gives null instead of a container.
    sequencer->SetRunIndex(4);
    EXPECT_EQ(sequencer->FindNextWellToAcquire(), -1);
    EXPECT_NE(sequencer->GetCurrentContainer(), nullptr);
    sequencer->SetRunIndex(5);
    EXPECT_EQ(sequencer->GetCurrentContainer(), nullptr);
}

TEST_F(LegacyHalbrin4RunList, TheReagentMixAndTheFirstReagentComeFromTheRunList)
{
    struct
    {
        std::vector<int> reagents;
        // The mix works like a set of bits: reagent 0 adds 1 and reagent 1 adds 2, so both
        // together give 3 however often they occur. The first is the reagent of the first entry
        // plus one, thus 2 for {1, 0}. An empty list gives -1 and leaves mix at the 77 it came
        // with.
        int first, mix;
    } cases[] = {{{}, -1, 77}, {{0, 0}, 1, 1}, {{1}, 2, 2}, {{1, 0}, 2, 3}, {{0, 0, 0, 1}, 1, 3}};
    for (const auto& c : cases)
    {
        CZarvoTray* tray = nullptr;
        worklist->GetTray(tray);
        // Wells marked by the previous case would otherwise stay on the list, as the cases share
        // one tray.
        for (int column = 1; column <= 12; ++column)
        {
            CZarvoWell* w = nullptr;
            tray->GetWell(1, column, w);
            w->SetAcquisitionState(false);
        }
        for (size_t i = 0; i < c.reagents.size(); ++i)
            Well(1, int(i) + 1, c.reagents[i]);
        sequencer->ClearRunList();
        sequencer->ConstructRunList();
        int mix = 77;
        EXPECT_EQ(sequencer->DetermineReagentMix(mix), c.first);
        EXPECT_EQ(mix, c.mix);
    }
}

TEST_F(LegacyHalbrin4RunList, MixesWhenDueAndNotAgainWithinTheAllowedTime)
{
    CZarvoWell* a01 = Well(1, 1);
    CZarvoWell* a03 = Well(1, 3);
    CZarvoWell* a12 = Well(1, 12);
    sequencer->ConstructRunList();
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(a01));
    // Tells whether the call before it used the loader: true after a mix, false after a check that
    // found nothing to do.
    EXPECT_TRUE(sequencer->LoaderOperation());
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(a01)); // just mixed
    // A forward mix is done for the well two columns further on, here A03. That is why the check
    // on A03 below finds it mixed already.
    sequencer->DoForwardMix(a01);
    EXPECT_TRUE(sequencer->LoaderOperation());
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(a03)); // forward-mixed within the time
    EXPECT_FALSE(sequencer->LoaderOperation());
    // 121 seconds, just enough for the mix of A03 to count as too old.
    clock.Advance(121000);
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(a03));
    // Emptied so that the check below covers the two forward mixes alone. Both must do nothing:
    // two columns after A12 there is no well, and A05 has its mark taken away.
    loader.trace.clear();
    sequencer->DoForwardMix(a12); // no column 14
    Well(1, 5)->SetAcquisitionState(false);
    sequencer->DoForwardMix(a03); // A05 is not to be acquired
    EXPECT_TRUE(loader.trace.empty());
    EXPECT_EQ(std::count(loader.trace.begin(), loader.trace.end(), "unload"), 0);
}

TEST_F(LegacyHalbrin4RunList, TubeMixesNameSampleAndWashTubes)
{
    CZarvoTube three, twelve;
    three.SetTubeNumber(3);
    twelve.SetTubeNumber(12);
    engine.ResetLogFile();
    EXPECT_TRUE(sequencer->CheckMixTimeForTube(&three));
    EXPECT_TRUE(sequencer->CheckMixTimeForTube(&twelve));
    std::string log;
    engine.GetAllLogEntries(15, log);
    // The loader gets the time of 2 as it was set, while the log line shows 3. Speed 0 is logged
    // as "low".
    EXPECT_NE(log.find("Mixing Tube T03, Time: 3, Speed: low"), std::string::npos) << log;
    // Tube 12 is logged as wash tube 2, numbered from behind the ten sample tubes, but the loader
    // is still addressed with 12.
    EXPECT_NE(log.find("Mixing Tube w2, Time: 3, Speed: low"), std::string::npos) << log;
    EXPECT_EQ(loader.trace, (std::vector<std::string>{"select mix tube 3", "mix tube 3 0 2", "select mix tube 12",
                                                      "mix tube 12 0 2"}));
}

TEST_F(LegacyHalbrin4RunList, MixTimesAreSecondsOfASixtyFourBitClock)
{
    // Past the 32-bit millisecond tick's wrap at 49.7 days the due test still holds.
    clock.Advance(qint64(50) * 24 * 3600 * 1000);
    CZarvoWell* a01 = Well(1, 1);
    sequencer->ConstructRunList();
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(a01));
    // A 32-bit count of milliseconds wraps after 4294967 seconds. The 50 days are 4320000 seconds,
    // so a clock kept in 32 bits would have started again and would show a small number here.
    EXPECT_GT(CZarvoHalbrin4SequencerProtocol::NowSeconds(), qint64(4294967));
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(a01));
    // The interval is tested past the wrap as well: straight after the mix it isn't due, 121
    // seconds later it is.
    clock.Advance(121000);
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(a01));
}
