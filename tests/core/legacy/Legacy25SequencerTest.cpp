// The Zarvo25 builds' worklist sequencer on the manual clock through the protocol engine's timers: the plate
// engine of each form with its own sequencer, a loader that records its commands and children that end
// after a few ticks, worklists from the independent writer in each build's layout. The assay-name rule of
// each build, the host's worklist left to the host, the sample information each build needs, the loader's
// initialisation each build waits for, a declined adjustment and the worklist log's bound.
#include "SequencerRunKit.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/gen25/CZarvoSequencerProtocol25.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
constexpr int kReady = 0x01;
constexpr int kReadingLocation = 0x80;

// The tray loader whose restart may leave the tray's place unreported.
class CLocationLoader : public ZarvoLegacyTest::CTrayLoader
{
public:
    bool locationUnanswered = false;
    int Initialize() override
    {
        trace.push_back("initialize");
        if (locationUnanswered)
            word |= kReadingLocation;
        return 0;
    }
};

using CInstrument = ZarvoLegacyTest::CTrayInstrument<CLocationLoader>;
using CPlateEngine = ZarvoLegacyTest::CStubbedEngine<CZarvoMultiDrevaneAssayEngineTivan96>;
using ZarvoLegacyTest::CStubChild;

struct Host
{
    bool displayAnswer = true;
    int aborted = 0, completed = 0;
    std::vector<std::string> samples, worklistLog;
};
Host g_host;

bool LoadSample(intptr_t)
{
    return true;
}
void AbortProtocol(intptr_t)
{
    ++g_host.aborted;
}
void Completed(intptr_t, bool)
{
    ++g_host.completed;
}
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
void SampleInfo(intptr_t, int, const char* id, int, bool, float, float)
{
    g_host.samples.push_back(id);
}
void PauseText(intptr_t, int) {}
void WorklistLog(int, const char* text)
{
    g_host.worklistLog.push_back(text);
}

template <class F> ZarvoEngineCallback Untyped(F* f)
{
    return reinterpret_cast<ZarvoEngineCallback>(f);
}

const char* FormName(EZarvoLegacyForm form)
{
    return form == EZarvoLegacyForm::Zarvo25_2003 ? "2003" : "2004";
}

class Legacy25SequencerTest : public ::testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    QTemporaryDir dir;
    CZarvoManualClock clock;
    CInstrument instrument;
    CLocationLoader& loader = instrument.trayLoader;
    std::unique_ptr<CPlateEngine> engine;
    CZarvoSequencerProtocol25* sequencer = nullptr;
    CStubChild* adjust = nullptr;
    CStubChild* sampling = nullptr;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        InstallZarvoLegacyForm(GetParam());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        CZarvoTimerService::InstrumentMs();
        clock.Advance(1000000);
        g_host = Host{};
        ZarvoLegacyTest::g_worklistFiles.clear();
        loader.word = kReady;
        engine = std::make_unique<CPlateEngine>();
        ASSERT_EQ(engine->Initialize(&instrument), 0);
        CZarvoProtocol* found = nullptr;
        engine->FindProtocol("Zarvo Sequencer", found);
        sequencer = dynamic_cast<CZarvoSequencerProtocol25*>(found);
        ASSERT_NE(sequencer, nullptr);
        adjust = engine->Replace("Adjust Settings Protocol");
        sampling = engine->Replace("Sampling Protocol");
        engine->Replace("Quick Clean Protocol");
        engine->RegisterLoadSampleMsgCallback(Untyped(&LoadSample));
        engine->RegisterAbortProtocolCallback(Untyped(&AbortProtocol));
        engine->RegisterSequencerProtocolCompleteCallback(Untyped(&Completed));
        engine->RegisterGetWorklistFileNameCallback(Untyped(&ZarvoLegacyTest::NextWorklistFile));
        engine->RegisterStartNewSessionCallback(Untyped(&NewSession));
        engine->RegisterSetSampleInfoCallback(Untyped(&SampleInfo));
        engine->RegisterSetPauseResumeBtnTextCallback(Untyped(&PauseText));
        engine->RegisterDisplaySettingsCallback(&DisplaySettings);
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&WorklistLog);
    }
    void TearDown() override
    {
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        if (engine)
            engine->Shutdown();
        engine.reset();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
        qunsetenv("ZARVO_ROOT");
    }
    // A MultiDrevane worklist of the build's layout with wells A01 (two replicates) and A02.
    std::string Write()
    {
        const std::string path = dir.filePath(QStringLiteral("w.zwl")).toStdString();
        const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25-json " +
                                    FormName(GetParam()) + " '" + path +
                                    R"(' '{"assay": 3, "mixer": false, "wells": {"A01": {"id": "P1", "replicates": 2},
                                    "A02": {"id": "P2"}}}')";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return path;
    }
    // Ticks until the sequencer is no longer serviced (or limit ticks), resuming it when it pauses.
    void Run(int limit = 3000)
    {
        CZarvoProtocolEngine* protocols = engine->GetProtocolEngine();
        for (int ticks = 0; ticks < limit && protocols->IsServiced(sequencer); ++ticks)
        {
            clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
            if (sequencer->GetStatus() == CZarvoProtocol::kSuspended)
                protocols->ResumeProtocol(sequencer);
        }
    }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
};
} // namespace

TEST(Legacy25SequencerNames, EachBuildMatchesTheEnginesAssayWithTheWorklistsByItsOwnRule)
{
    struct
    {
        const char* engine;
        const char* worklist;
        bool in2004;
        bool in2003;
    } cases[] = {
        {"MultiDrevane", "MultiDrevane", true, true},
        {"MultiDrevane", "multidrevane", true, false},
        {"SolvaneSSc", "Solvane", true, false},
        {"SolvaneSSc", "SOLVANE", true, false},
        {"SolvaneSSc", "SolvaneSSc", false, true},
        {"FerrowinRCS", "Ferrowin", true, false},
        // The mapping needs the exact name; a name that differs only in case is compared as itself.
        {"SolvaneSSC", "Solvane", false, false},
        {"Solvane", "SolvaneSSc", false, false},
        {"Tramo", "MultiDrevane", false, false},
    };
    const CZarvoSequencerProtocol25 build2004(EZarvoLegacyForm::Zarvo25);
    const CZarvoSequencerProtocol25 build2003(EZarvoLegacyForm::Zarvo25_2003);
    for (const auto& c : cases)
    {
        EXPECT_EQ(build2004.AssayMatches(c.engine, c.worklist), c.in2004) << c.engine << " / " << c.worklist;
        EXPECT_EQ(build2003.AssayMatches(c.engine, c.worklist), c.in2003) << c.engine << " / " << c.worklist;
    }
}

// The host's worklist is set aside for the run and never freed by it; the one the run loaded is freed at
// its end.
TEST_P(Legacy25SequencerTest, RunsTheWorklistItLoadsAndLeavesTheHostsOwnToTheHost)
{
    auto* hosts = new CZarvoWorklist;
    ASSERT_EQ(hosts->Create(CZarvoTray::ZarvoPlate96, 10), 0);
    engine->SetWorklist(hosts);
    ZarvoLegacyTest::g_worklistFiles = {Write()};
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    EXPECT_FALSE(engine->GetProtocolEngine()->IsServiced(sequencer));
    EXPECT_EQ(g_host.samples, (std::vector<std::string>{"P1-Rep 001", "P1-Rep 002", "P2"}));
    EXPECT_EQ(sampling->runs, 3);
    EXPECT_EQ(g_host.completed, 1);
    EXPECT_EQ(g_host.aborted, 0);
    EXPECT_EQ(engine->GetWorklist(), nullptr);
    EXPECT_EQ(sequencer->LoadedWorklist(), nullptr);
    EXPECT_EQ(engine->GetActiveFCSSession(), 11);
    EXPECT_EQ(engine->GetActiveCSVFile(), 22);
    // Still the host's to use and to free.
    EXPECT_EQ(hosts->GetTubeCount(), 10);
    delete hosts;
}

// 2004 needs the host to take the sample information; 2003 runs without it.
TEST_P(Legacy25SequencerTest, WithoutTheSampleInformationCallBackOnly2003Samples)
{
    engine->RegisterSetSampleInfoCallback(nullptr);
    ZarvoLegacyTest::g_worklistFiles = {Write()};
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    EXPECT_FALSE(engine->GetProtocolEngine()->IsServiced(sequencer));
    EXPECT_EQ(sampling->runs, Is2003() ? 3 : 0);
    EXPECT_EQ(g_host.completed, Is2003() ? 1 : 0);
    EXPECT_EQ(g_host.aborted, Is2003() ? 0 : 1);
    EXPECT_EQ(adjust->runs, 1);
}

// 2004 waits for the restarted loader to report the tray's place; 2003 goes on at once.
TEST_P(Legacy25SequencerTest, Only2004WaitsForTheRestartedLoadersLocation)
{
    loader.locationUnanswered = true;
    ZarvoLegacyTest::g_worklistFiles = {Write()};
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run(200);
    if (Is2003())
    {
        EXPECT_GT(adjust->runs, 0);
    }
    else
    {
        EXPECT_EQ(sequencer->GetState(), 5);
        EXPECT_EQ(adjust->runs, 0);
        loader.word &= ~kReadingLocation;
        Run();
        EXPECT_EQ(g_host.completed, 1);
    }
}

// Declining the settings ends the run before the adjustment, the host told once.
TEST_P(Legacy25SequencerTest, ADeclinedAdjustmentEndsTheRunAndTellsTheHost)
{
    g_host.displayAnswer = false;
    ZarvoLegacyTest::g_worklistFiles = {Write()};
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    EXPECT_FALSE(engine->GetProtocolEngine()->IsServiced(sequencer));
    EXPECT_EQ(adjust->runs, 0);
    EXPECT_EQ(sampling->runs, 0);
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_EQ(g_host.completed, 0);
}

// A file name of 1,000 characters is logged cut at 511; the file cannot be read and the run ends.
TEST_P(Legacy25SequencerTest, ALongFileNameIsLoggedCutAt511Characters)
{
    const std::string name = dir.path().toStdString() + "/" + std::string(1000 - dir.path().size() - 1, 'n');
    ZarvoLegacyTest::g_worklistFiles = {name};
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer), 0);
    Run();
    ASSERT_FALSE(g_host.worklistLog.empty());
    const std::string first = g_host.worklistLog.front();
    EXPECT_EQ(first.size(), 511u);
    EXPECT_EQ(first, ("\nStarting Worklist = '" + name).substr(0, 511));
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_EQ(sampling->runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, Legacy25SequencerTest,
                         ::testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003),
                         [](const ::testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return std::string("Build") + FormName(info.param); });
