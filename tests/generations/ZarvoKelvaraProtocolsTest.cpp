// The quantitation engine's protocols: the prepared set, step times by capillary speed and the capillary
// restarted while a steady-flow or adjusting step runs, and the end of a sample updating its well only
// when the run completed.
#include "CZarvoKelvaraAssayEngine.h"
#include "CZarvoKelvaraProtocols.h"

#include "generations/older/CZarvoSequencerProtocolOlder.h"
#include "generations/older/ZarvoOlderForm.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
long Time(CZarvoProtocol* protocol, int step)
{
    return protocol->GetStep(step)->lnTimeAllocated;
}

// The adjust-settings protocol in the state its service leaves it in at a step.
struct RunningAdjust : CZarvoKelvaraAdjustSettingsProtocol
{
    void Running(int step)
    {
        m_nStatus = ProtocolRunning;
        m_nCurrentStepNumber = step;
    }
};

// A sampling protocol that notes the status each reinitialisation finds.
struct WatchedSampling : CZarvoKelvaraSamplingProtocol
{
    std::vector<int> statuses;
    void ReinitializeProtocolState() override
    {
        statuses.push_back(m_nStatus);
        CZarvoKelvaraSamplingProtocol::ReinitializeProtocolState();
    }
};

struct KelvaraProtocols : ::testing::Test
{
    CTestInstrumentDriver driver{6, 40000, 16};
    CZarvoKelvaraAssayEngine engine;

    void SetUp() override
    {
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        ASSERT_EQ(engine.Initialize(&driver), 0);
    }
    void TearDown() override { engine.Shutdown(); }
    CZarvoProtocol* Find(const char* name)
    {
        CZarvoProtocol* protocol = nullptr;
        EXPECT_EQ(engine.FindProtocol(QString::fromLatin1(name), protocol), 0) << name;
        return protocol;
    }
};

TEST_F(KelvaraProtocols, ThePlateSetIsPrepared)
{
    struct Row
    {
        const char* name;
        const char* version;
    };
    for (const Row& row : {Row{"Zarvo Sequencer", nullptr}, Row{"Adjust Settings Protocol", "1.3"},
                           Row{"Sampling Protocol", "2.5"}, Row{"Quick Clean Protocol", nullptr},
                           Row{"Back Flush Protocol", nullptr}})
    {
        CZarvoProtocol* protocol = Find(row.name);
        ASSERT_NE(protocol, nullptr) << row.name;
        QString version;
        protocol->GetProtocolVersion(version);
        if (row.version)
        {
            EXPECT_EQ(version, row.version);
        }
    }
    EXPECT_NE(dynamic_cast<CZarvoSequencerProtocolOlder*>(Find("Zarvo Sequencer")), nullptr);
    EXPECT_NE(dynamic_cast<CZarvoKelvaraAdjustSettingsProtocol*>(Find("Adjust Settings Protocol")), nullptr);
    EXPECT_NE(dynamic_cast<CZarvoKelvaraSamplingProtocol*>(Find("Sampling Protocol")), nullptr);
    for (const char* cleaning : {"Quick Clean Protocol", "Back Flush Protocol"})
        EXPECT_TRUE(Find(cleaning)->GetStep(1)->strDescription.isEmpty()) << cleaning;
    // Every step of the engine's own protocols is well-formed XML.
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"Adjust Settings Protocol", "Sampling Protocol"})
    {
        CZarvoProtocol* protocol = Find(name);
        for (int step = 1; step <= protocol->GetStepCount(); ++step)
        {
            files << dir.filePath(QStringLiteral("%1.xml").arg(files.size()));
            QFile out(files.back());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(protocol->GetStep(step)->strXML.toUtf8());
        }
    }
    EXPECT_EQ(Find("Sampling Protocol")->GetStepCount(), 12);
    EXPECT_TRUE(Find("Sampling Protocol")->GetStep(1)->strXML.contains(QStringLiteral("freq='40000'")));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

// Speeds the tables do not name keep the sampling time the last run left; the adjust-settings protocol
// follows every change at once, and the steady-flow time too.
TEST_F(KelvaraProtocols, StepTimesFollowTheCapillarySpeed)
{
    CZarvoProtocol* sampling = Find("Sampling Protocol");
    CZarvoProtocol* adjust = Find("Adjust Settings Protocol");
    struct Row
    {
        int speed;
        long steadyFlow, adjustSteadyFlow;
    };
    const Row rows[] = {{7, 6000, 6000}, {10, 4000, 6000}, {7, 4000, 6000}, {1, 10000, 12000},
                        {2, 8000, 10000}, {5, 4000, 6000}, {0, 4000, 6000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.speed);
        engine.SetCapillaryRunSpeed(row.speed);
        sampling->OnStart();
        sampling->ReinitializeProtocolState();
        EXPECT_EQ(Time(sampling, 4), row.steadyFlow);
        EXPECT_EQ(Time(adjust, CZarvoKelvaraAdjustSettingsProtocol::kSteadyFlowStep), row.adjustSteadyFlow);
    }
    int speed = 0;
    engine.GetCapillaryRunSpeed(speed);
    EXPECT_EQ(speed, 5) << "a speed of 0 is taken as 5";
    sampling->ChangeMaxTimeToAcquire(4321);
    EXPECT_EQ(Time(sampling, 7), 4321);
}

TEST_F(KelvaraProtocols, ANewSpeedRestartsTheCapillaryOnlyWhileItFlows)
{
    RunningAdjust adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    engine.SetCapillaryRunSpeed(2);
    for (int step = 1; step <= 8; ++step)
    {
        SCOPED_TRACE(step);
        driver.Run().calls.clear();
        adjust.Running(step);
        adjust.ApplyCapillarySpeed();
        EXPECT_EQ(driver.Run().calls.contains(QStringLiteral("StartCapillaryRun")), step == 3 || step == 6 || step == 7);
        EXPECT_EQ(Time(&adjust, CZarvoKelvaraAdjustSettingsProtocol::kSteadyFlowStep), 10000);
    }
    // The prepared protocol is not running: a new steady-flow time starts nothing.
    driver.Run().calls.clear();
    engine.SetESFStepTime(8000);
    EXPECT_EQ(engine.GetESFStepTime(), 8000);
    EXPECT_FALSE(driver.Run().calls.contains(QStringLiteral("StartCapillaryRun")));
}

// An aborted run stops the pump and leaves the well as it was; the next completed run gives the well its
// data set and MFI.
TEST_F(KelvaraProtocols, OnlyACompletedSampleUpdatesItsWell)
{
    CZarvoProtocol* sampling = Find("Sampling Protocol");
    engine.SetCurrentWellNo(QStringLiteral("B03"));
    engine.SetSampleCounter(4);
    ASSERT_EQ(engine.ResetLogFile(), 0);
    sampling->OnStart();
    driver.Run().calls.clear();
    sampling->OnAbort();
    EXPECT_TRUE(driver.Run().calls.contains(QStringLiteral("Abort"))) << driver.Run().calls.join(' ').toStdString();
    EXPECT_EQ(engine.PlateMap().Well(14)->dataset, -1);
    sampling->OnStart();
    sampling->OnComplete();
    EXPECT_EQ(engine.PlateMap().Well(14)->dataset, 3);
    EXPECT_FLOAT_EQ(engine.PlateMap().Well(14)->mfi, 0.0f) << "no events";
    QString log;
    engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains(QStringLiteral("Sampling Protocol Started for Sample # 5")));
}
// On the test clock: "End of Settings" passes in 100 ms in automation mode (the position taken from the
// worklist) and keeps its second outside it (the position asked of the host); "Adjust Settings..." offers
// its 300 s either way.
TEST_F(KelvaraProtocols, EndOfSettingsLasts100MsInAutomationMode)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoWorklist worklist;
    worklist.Create(CZarvoTray::ZarvoPlate96, 10);
    worklist.SetAdjustSettingsWellName(QStringLiteral("A01"));
    engine.RegisterAdjustWellSelectionCallback([](intptr_t, long& row, long& column) {
        row = 0;
        column = 1;
        return true;
    });
    CZarvoProtocol* adjust = Find("Adjust Settings Protocol");
    ASSERT_NE(adjust, nullptr);
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    for (const bool automation : {false, true})
    {
        SCOPED_TRACE(automation);
        engine.SetAutomationMode(automation);
        engine.SetActiveWorklist(automation ? &worklist : nullptr);
        ASSERT_EQ(protocols->StartProtocol(adjust, 0), 0);
        std::map<int, qint64> began;
        long offered = 0;
        for (int i = 0; i < 100000 && adjust->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
        {
            const int step = adjust->GetStepNumber();
            if (step > 0 && !began.count(step))
            {
                began[step] = ZarvoClock::MonotonicMs();
                // The operator ends the adjusting at once.
                if (step == 6)
                {
                    offered = Time(adjust, 6);
                    adjust->NextStep();
                }
            }
            clock.Advance(10);
            protocols->ServiceTick();
        }
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::ProtocolIdle);
        ASSERT_TRUE(began.count(7) && began.count(8)) << began.size() << " steps";
        EXPECT_NEAR(double(began[8] - began[7]), automation ? 100.0 : 1000.0, 10.0);
        EXPECT_EQ(offered, 300000);
        EXPECT_EQ(Time(adjust, 6), 300000);
    }
    engine.SetAutomationMode(false);
    engine.SetActiveWorklist(nullptr);
    ZarvoClock::SetSource(nullptr);
}

// Through the protocol engine on the test clock: aborted at "Acquiring...", the run stops the pump, ends
// with status 3, which the reinitialisation returns to 0 so that it can start again, and leaves the well
// as it was; the next run, let complete, gives the well its data set.
TEST_F(KelvaraProtocols, AnAbortedRunEndsWithStatus3AndTheNextCompletedOneUpdatesTheWell)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    WatchedSampling sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.ChangeMaxTimeToAcquire(500);
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    engine.SetCurrentWellNo(QStringLiteral("B03"));
    engine.SetSampleCounter(4);
    auto serviceUntil = [&](auto done) {
        for (int i = 0; i < 100000 && !done(); ++i)
        {
            clock.Advance(10);
            protocols->ServiceTick();
        }
    };
    ASSERT_EQ(protocols->StartProtocol(&sampling, 0), 0);
    serviceUntil([&] { return sampling.GetStepNumber() == 7 || sampling.GetStatus() == CZarvoProtocol::ProtocolIdle; });
    ASSERT_EQ(sampling.GetStepNumber(), 7);
    ASSERT_EQ(sampling.GetStep(7)->strDescription, "Acquiring...");
    driver.Run().calls.clear();
    sampling.statuses.clear();
    ASSERT_EQ(protocols->AbortProtocol(&sampling), 0);
    EXPECT_TRUE(driver.Run().calls.contains(QStringLiteral("Abort"))) << driver.Run().calls.join(' ').toStdString();
    EXPECT_EQ(sampling.statuses, std::vector<int>{CZarvoProtocol::ProtocolEnded});
    EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(engine.PlateMap().Well(14)->dataset, -1);
    // Nothing of the aborted run goes on being serviced.
    serviceUntil([] { return false; });
    EXPECT_EQ(engine.PlateMap().Well(14)->dataset, -1);

    ASSERT_EQ(protocols->StartProtocol(&sampling, 0), 0);
    serviceUntil([&] { return sampling.GetStatus() == CZarvoProtocol::ProtocolIdle; });
    EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(engine.PlateMap().Well(14)->dataset, 3);
    ZarvoClock::SetSource(nullptr);
}
} // namespace
