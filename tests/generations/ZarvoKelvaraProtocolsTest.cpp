// The quantitation engine's protocols: the prepared set, step times by capillary speed and the capillary
// restarted while a steady-flow or adjusting step runs, and the end of a sample updating its well only
// when the run completed.
#include "CZarvoKelvaraAssayEngine.h"
#include "CZarvoKelvaraProtocols.h"

#include "generations/older/CZarvoSequencerProtocolOlder.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
} // namespace
