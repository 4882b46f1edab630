// The check engine on the plate drivers over the simulated USB instrument: the whole check under its
// sequencer, and the SSC DC level the run driver reads from the monitor input becoming the replicate's level.
#include "PlateTestRig.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"
#include "events/CZarvoEventRepository.h"
#include "runner/CZarvoProtocol.h"
#include "sim/common/CZarvoSimGeneratorSource.h"

#include <QFileInfo>

#include <functional>
#include <QTemporaryDir>

namespace
{
class PlateCheckTest;
PlateCheckTest* g_check = nullptr;

class PlateCheckTest : public PlateTest
{
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        // Late enough that a tube never mixed counts as having stood for long.
        clock.Advance(qint64(1) << 30);
        tray.SetMotionMs(800);
        g_check = this;
    }
    void TearDown() override
    {
        if (check)
            check->Shutdown();
        check.reset();
        PlateTest::TearDown();
        qunsetenv("ZARVO_ROOT");
        g_check = nullptr;
    }

    // The host: the bead tube in place 3, the next replicate begun as soon as its tube is ready.
    void RegisterHost()
    {
        check->RegisterPromptZarvoCheckTubesCallback(
            [](intptr_t, long& row, long& column)
            {
                g_check->callbacks << "prompt";
                row = 0;
                column = 3;
                return true;
            });
        check->RegisterStartSamplingCallback(
            [](intptr_t, intptr_t protocol)
            {
                g_check->callbacks << "start sampling";
                g_check->sampling = reinterpret_cast<CZarvoProtocol*>(protocol);
                g_check->check->GetActiveEventRepository()->ClearAllEvents();
            });
        check->RegisterStartingNextReplicateCallback(
            [](intptr_t)
            {
                g_check->callbacks << "next replicate";
                g_check->nextStep = true;
            });
        check->RegisterSamplingRunCompleteCallback([](intptr_t) { g_check->callbacks << "sampling complete"; });
        check->RegisterCheckSequencerProtocolCompleteCallback([](intptr_t) { g_check->callbacks << "check complete"; });
        check->RegisterAbortProtocolCallback([](intptr_t) { g_check->callbacks << "abort"; });
    }

    QStringList EngineLog() const
    {
        QStringList entries;
        for (int i = 0; i < check->GetNumLogEntries(); ++i)
        {
            int severity = 0;
            QString text;
            check->GetLogEntry(i, severity, text);
            entries << text.mid(text.indexOf(" : ") + 3).trimmed();
        }
        return entries;
    }

    QTemporaryDir root;
    CZarvoSimGeneratorSource generator{2000};
    std::unique_ptr<CZarvoCheckAssayEngine> check;
    CZarvoProtocol* sampling = nullptr;
    QStringList callbacks;
    bool nextStep = false;
};
} // namespace

TEST_F(PlateCheckTest, RecordedSSCLevelIsTheReplicatesLevel)
{
    Connect();
    ASSERT_EQ(instrument->Initialize(), 0);
    check = std::make_unique<CZarvoCheckAssayEngine>();
    ASSERT_EQ(check->Initialize(instrument.get()), 0);

    const int levels[] = {0x0ABC, 0x0123, 0x0FFF};
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        device->SetMonitorValue(9, static_cast<quint16>(levels[replicate - 1]));
        ASSERT_TRUE(run->ReadMonitorChannel());
        check->StoreDCLevels(replicate);
    }
    // The monitor source was selected before the reading.
    EXPECT_EQ(device->Register(8), 3);
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        EXPECT_EQ(check->GetDCLevel(ZarvoCheckTables::kSSCChannel, replicate), levels[replicate - 1]);
        // The plate driver records no other channel's level.
        EXPECT_EQ(check->GetDCLevel(0, replicate), 0);
    }
}

// The whole check on the plate drivers: the tube prompt, three replicates from the raw stream with the tube
// loaded from the tray before each, the SSC DC level recorded per replicate, then wash, quick clean and unload.
TEST_F(PlateCheckTest, WholeCheckRunsOnThePlateDrivers)
{
    Connect();
    stream.SetSource(&generator);
    ASSERT_EQ(instrument->Initialize(), 0);
    check = std::make_unique<CZarvoCheckAssayEngine>();
    ASSERT_EQ(check->Initialize(instrument.get()), 0);
    RegisterHost();
    device->SetMonitorValue(9, 0x0321);

    CZarvoProtocol* sequencer = nullptr;
    ASSERT_EQ(check->FindProtocol(QStringLiteral("Zarvo Sequencer"), sequencer), 0);
    ASSERT_EQ(check->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    const qint64 start = clock.MonotonicMs();
    while (sequencer->GetStatus() != CZarvoProtocol::ProtocolIdle)
    {
        ASSERT_LT(clock.MonotonicMs() - start, 30 * 60 * 1000) << callbacks.join(", ").toStdString();
        StepInstrument(*check->GetProtocolEngine());
        if (nextStep && sampling)
        {
            nextStep = false;
            sampling->NextStep();
        }
    }

    EXPECT_EQ(callbacks, QStringList({"prompt", "start sampling", "next replicate", "next replicate",
                                      "sampling complete", "check complete"}));
    const QStringList log = EngineLog();
    EXPECT_EQ(log.filter("Recorded SSCDC level"),
              QStringList({"Recorded SSCDC level for 1st replicate is 801",
                           "Recorded SSCDC level for 2nd replicate is 801",
                           "Recorded SSCDC level for 3rd replicate is 801"}));
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        EXPECT_EQ(check->GetDCLevel(ZarvoCheckTables::kSSCChannel, replicate), 0x0321);
        EXPECT_TRUE(QFileInfo::exists(root.path() + QStringLiteral("/Log/Replicate%1.CHK.FCS").arg(replicate)));
    }
    EXPECT_GT(check->GetActiveEventRepository()->GetNumEvents(), 100);

    // The bead tube went from the tray for every replicate; the quick clean used its own tube.
    QStringList loads;
    for (const QByteArray& command : tray.Commands())
        if (command.startsWith("@$LW"))
            loads << QString::fromLatin1(command);
    EXPECT_EQ(loads, QStringList({"@$LWT03", "@$LWT03", "@$LWT03", "@$LWT14"}));
    EXPECT_EQ(run->GetDataTimerId(), 0) << "no acquisition is left running";
}

// The small tube instrument has no check sequencer: the host runs adjust settings, then sampling, telling
// the engine before each replicate and going on at every step that waits for it. The SSC DC level read at
// each replicate's baseline is that replicate's.
TEST_F(PlateCheckTest, SmallTubeCheckRunsItsTwoProtocols)
{
    ZarvoSimPlateConfig config;
    config.settings.instrumentType = 18;
    Connect(config);
    stream.SetSource(&generator);
    ASSERT_EQ(instrument->Initialize(), 0);
    ASSERT_TRUE(run->IsConnectedToVimo2Instrument());
    check = std::make_unique<CZarvoCheckAssayEngine>();
    ASSERT_EQ(check->Initialize(instrument.get()), 0);
    device->SetMonitorValue(9, 0x0222);
    CZarvoProtocol* sequencer = nullptr;
    ASSERT_EQ(check->FindProtocol(QStringLiteral("Zarvo Sequencer"), sequencer), 0);
    EXPECT_EQ(sequencer, nullptr);

    // Runs a protocol to its end as an operator who goes on at once where a step has no time of its own.
    auto runToEnd = [&](CZarvoProtocol* protocol, const std::function<void(int)>& onStep)
    {
        ASSERT_EQ(check->GetProtocolEngine()->StartProtocol(protocol, 0), 0);
        int shown = -1;
        const qint64 start = clock.MonotonicMs();
        while (protocol->GetStatus() != CZarvoProtocol::ProtocolIdle)
        {
            ASSERT_LT(clock.MonotonicMs() - start, 30 * 60 * 1000);
            StepInstrument(*check->GetProtocolEngine());
            const int step = protocol->GetStepNumber();
            if (step != shown)
            {
                shown = step;
                onStep(step);
                if (step > 0 && protocol->GetStepTimeAllocated() == 0)
                    protocol->NextStep();
            }
        }
    };
    CZarvoProtocol* adjust = nullptr;
    ASSERT_EQ(check->FindProtocol(QStringLiteral("Adjust Settings Protocol"), adjust), 0);
    ASSERT_NO_FATAL_FAILURE(runToEnd(adjust, [](int) {}));
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(check->FindProtocol(QStringLiteral("Sampling Protocol"), sampling), 0);
    check->GetActiveEventRepository()->ClearAllEvents();
    check->StartingNextReplicate(1);
    ASSERT_NO_FATAL_FAILURE(runToEnd(sampling,
                                     [&](int step)
                                     {
                                         if (step == 10 || step == 19)
                                             check->StartingNextReplicate(step == 10 ? 2 : 3);
                                     }));

    const QStringList log = EngineLog();
    EXPECT_TRUE(log.contains("AdjustSettings Protocol completed"));
    EXPECT_EQ(log.filter("Recorded SSCDC level"),
              QStringList({"Recorded SSCDC level for replicate no. 1", "Recorded SSCDC level for replicate no. 2",
                           "Recorded SSCDC level for replicate no. 3"}));
    EXPECT_TRUE(log.contains("Sampling Protocol completed"));
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        EXPECT_EQ(check->GetDCLevel(ZarvoCheckTables::kSSCChannel, replicate), 0x0222);
        EXPECT_TRUE(QFileInfo::exists(root.path() + QStringLiteral("/Log/Replicate%1.CHK.FCS").arg(replicate)));
    }
    EXPECT_GT(check->GetActiveEventRepository()->GetNumEvents(), 100);
    EXPECT_EQ(run->GetDataTimerId(), 0) << "no acquisition is left running";
}
