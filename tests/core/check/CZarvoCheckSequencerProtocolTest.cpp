// The plate instrument's check sequencer: tray, tube prompt, sampling, washing, quick clean, unloading.
#include "check/CZarvoCheckAdjustSettingsProtocolTivan96.h"
#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckSequencerProtocol.h"

#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The test instrument's tray, with the status bits the test sets (state) and answers it scripts.
class BitsInstrumentDriver : public CTestInstrumentDriver
{
public:
    BitsInstrumentDriver() : CTestInstrumentDriver(14, 40000, 16) { Load().state = 0; }
};

// Ends only when the test aborts it.
class StubProtocol : public CZarvoProtocol
{
public:
    using CZarvoProtocol::CZarvoProtocol;
};

class RigEngine : public CZarvoCheckAssayEngine
{
public:
    // Placed first so that the name finds it.
    StubProtocol* AddStub(const QString& name)
    {
        auto* stub = new StubProtocol(name);
        m_vecProtocols.insert(m_vecProtocols.begin(), stub);
        return stub;
    }
};

class RunnableSequencer : public CZarvoCheckSequencerProtocol
{
public:
    void Run() { SetStatus(ProtocolRunning); }
};

class RunnableAdjust : public CZarvoCheckAdjustSettingsProtocolTivan96
{
public:
    void Run() { SetStatus(ProtocolRunning); }
    const std::vector<ProtocolStep>& Steps() const { return m_vecSteps; }
};

QStringList g_host;
long g_row = 0;
long g_column = 0;
bool g_accept = true;

bool Prompt(intptr_t, long& row, long& column)
{
    g_host << QStringLiteral("prompt");
    row = g_row;
    column = g_column;
    return g_accept;
}
void Abort(intptr_t) { g_host << QStringLiteral("abort"); }
void StartSampling(intptr_t, intptr_t) { g_host << QStringLiteral("start sampling"); }
void SamplingComplete(intptr_t) { g_host << QStringLiteral("sampling complete"); }
void Complete(intptr_t) { g_host << QStringLiteral("complete"); }

struct SequencerRig : ::testing::Test
{
    QTemporaryDir root;
    BitsInstrumentDriver driver;
    RigEngine engine;
    RunnableSequencer sequencer;
    StubProtocol* sampling = nullptr;
    StubProtocol* quickClean = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        ASSERT_EQ(engine.Initialize(&driver), 0);
        sampling = engine.AddStub(QStringLiteral("Sampling Protocol"));
        quickClean = engine.AddStub(QStringLiteral("Quick Clean Protocol"));
        engine.RegisterPromptZarvoCheckTubesCallback(Prompt);
        engine.RegisterAbortProtocolCallback(Abort);
        engine.RegisterStartSamplingCallback(StartSampling);
        engine.RegisterSamplingRunCompleteCallback(SamplingComplete);
        engine.RegisterCheckSequencerProtocolCompleteCallback(Complete);
        g_host.clear();
        g_row = 0;
        g_column = 5;
        g_accept = true;
        ASSERT_EQ(sequencer.Create(&engine), 0);
        sequencer.Run();
    }
    void TearDown() override
    {
        engine.Shutdown();
        qunsetenv("ZARVO_ROOT");
    }
    // Ticks until the step is reached (or the run ends); the last tick's result.
    int TickUntil(int step, int limit = 20)
    {
        int result = 0;
        for (int i = 0; i < limit && sequencer.GetCheckStep() != step; ++i)
        {
            result = sequencer.OnService();
            if (sequencer.GetStatus() != CZarvoProtocol::ProtocolRunning)
                break;
        }
        return result;
    }
    void End(CZarvoProtocol* child) { engine.GetProtocolEngine()->AbortProtocol(child); }
};
} // namespace

TEST(CheckSequencer, CreateNeedsTheEngine)
{
    CZarvoCheckSequencerProtocol sequencer;
    EXPECT_EQ(sequencer.Create(nullptr), 1);
    QString text;
    sequencer.GetProtocolVersion(text);
    EXPECT_EQ(text, QStringLiteral("2.5"));
    EXPECT_EQ(sequencer.GetProtocolName(), QStringLiteral("Zarvo Sequencer"));
}

// The operator's refusal ends the run with result 0 and the host hears of the abort once.
TEST_F(SequencerRig, RefusedTubePromptAbortsOnce)
{
    g_accept = false;
    driver.Load().state = 0x08;
    int result = -1;
    for (int i = 0; i < 5 && sequencer.GetStatus() == CZarvoProtocol::ProtocolRunning; ++i)
        result = sequencer.OnService();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_host, QStringList({"prompt", "abort"}));
    EXPECT_EQ(sequencer.GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_TRUE(driver.Load().calls.contains(QStringLiteral("HomeTray()")));
}

TEST_F(SequencerRig, RefusedEjectStaysInStepTwo)
{
    driver.Load().results["EjectTray"] = 5;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sequencer.OnService(), 0);
    EXPECT_EQ(sequencer.GetCheckStep(), 2);
    EXPECT_EQ(driver.Load().calls.count(QStringLiteral("EjectTray()")), 3);
    EXPECT_TRUE(g_host.isEmpty());
}

// Tray out, tube 5 chosen, tray in and ready: straight to sampling (no adjust settings), then washing,
// quick clean with its default tube, unloading and completion, in that order.
TEST_F(SequencerRig, WholeRunSkipsAdjustSettings)
{
    driver.Load().state = 0x08;
    EXPECT_EQ(TickUntil(4), 0);
    EXPECT_EQ(engine.GetAdjustSettingsRow(), 0);
    EXPECT_EQ(engine.GetAdjustSettingsColumn(), 5);
    driver.Load().state = 0x01;
    EXPECT_EQ(TickUntil(10), 0);
    EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
    EXPECT_EQ(g_host, QStringList({"prompt", "start sampling"}));
    sequencer.OnService();
    EXPECT_EQ(sequencer.GetCheckStep(), 10);
    End(sampling);
    EXPECT_EQ(TickUntil(13), 0);
    EXPECT_EQ(quickClean->GetStatus(), CZarvoProtocol::ProtocolRunning);
    End(quickClean);
    driver.Load().state = 0x100;
    EXPECT_EQ(TickUntil(15), 0);
    sequencer.OnService();
    EXPECT_EQ(sequencer.GetStatus(), CZarvoProtocol::ProtocolRunning);
    driver.Load().state = 0;
    EXPECT_EQ(sequencer.OnService(), 0);
    EXPECT_EQ(sequencer.GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(g_host, QStringList({"prompt", "start sampling", "sampling complete", "complete"}));
    EXPECT_TRUE(driver.Load().calls.contains(QStringLiteral("UnloadTray()")));
}

// An end request during sampling aborts it and goes on at step 13: no wash, no quick clean.
TEST_F(SequencerRig, EndRequestDuringSamplingSkipsToUnloading)
{
    driver.Load().state = 0x08;
    TickUntil(4);
    driver.Load().state = 0x01;
    TickUntil(10);
    sequencer.RequestEnd();
    sequencer.OnService();
    EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
    driver.Load().state = 0;
    for (int i = 0; i < 5 && sequencer.GetStatus() == CZarvoProtocol::ProtocolRunning; ++i)
        sequencer.OnService();
    EXPECT_EQ(g_host, QStringList({"prompt", "start sampling", "complete"}));
    EXPECT_EQ(quickClean->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_FALSE(driver.Load().calls.join(',').contains(QStringLiteral("Wash")));
}

// The check's adjust settings wash with the fixed values outside automation, then mix and load the
// engine's tube before the first step; none of its eight steps can be forced.
TEST_F(SequencerRig, AdjustSettingsPreparesTheEnginesTube)
{
    RunnableAdjust adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    ASSERT_EQ(adjust.Steps().size(), 8u);
    for (const auto& step : adjust.Steps())
        EXPECT_FALSE(step.bAllowForcedNextStep) << step.nStepNumber;
    EXPECT_EQ(adjust.Steps().front().strDescription, QStringLiteral("Ready to Start"));
    EXPECT_EQ(adjust.Steps().back().strDescription, QStringLiteral("Ready for 1st Replicate"));
    engine.SetAdjustSettingsPosition(0, 5);
    adjust.Run();
    for (int i = 0; i < 10 && adjust.GetStepNumber() == 0; ++i)
        ASSERT_EQ(adjust.OnService(), 0);
    EXPECT_EQ(driver.Load().calls.filter(QStringLiteral("Wash")).value(0),
              QStringLiteral("WashCapillaryAndMixer(0,1,2,0)"));
    EXPECT_TRUE(driver.Load().calls.contains(QStringLiteral("MixTube(5,1,2)")));
    EXPECT_TRUE(driver.Load().calls.contains(QStringLiteral("LoadTube(5)")));
    EXPECT_GE(adjust.GetStepNumber(), 1);
    EXPECT_EQ(CZarvoCheckAdjustSettingsProtocolTivan96().Create(nullptr), 1);
}
