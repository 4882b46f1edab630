// The plate instrument's check sampling protocol, driven tick by tick on a manual clock: the bead-tube
// preparation, the 27 steps and their waits, the replicate files and the failures.
#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"
#include "check/CZarvoCheckSamplingProtocolTivan96.h"
#include "check/ZarvoCheckStepTables.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "worklist/CZarvoWorklist.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Readable failure messages for the trails.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{
// What the protocol makes the instrument, the engine and the host do, in order.
QStringList g_trail;

// Records text; the call named failCall answers failCode instead of doing anything.
struct Script
{
    // Name of the call that should fail, compared with the short name passed to Call and not with
    // the recorded text. While it matches, that call fails each time it is made, until a test
    // clears or changes it.
    QString failCall;
    int failCode = 0;
    int Call(const QString& text, const char* name)
    {
        // The text is recorded before the failure check, so a refused call is also on the trail.
        // The failure tests depend on this when they expect the failing call to be the last entry.
        g_trail << text;
        return failCall == QLatin1String(name) ? failCode : 0;
    }
};

// Run driver whose overrides first record themselves through Call. Those that go on to
// CTestRunDriver do so only when the script lets the call succeed, so a refused call never changes
// the base driver's state.
class ScriptRunDriver : public CTestRunDriver, public Script
{
public:
    ScriptRunDriver() : CTestRunDriver(14, 40000, 16) {}

    // Status word returned by GetStatus. Zero is the quiet instrument, on which waits that depend
    // on a status bit end at once; the wait tests set one bit to hold a step back.
    long bits = 0;
    // Pump position reported to the protocol. It starts above zero so that the pump does not read
    // empty until a test sets it to 0.
    float position = 1.0f;
    long chunkSamples = 4096; // per read
    long supplySamples = -1;  // all the instrument will deliver after raw collection starts; -1 no end
    bool overstate = false;   // answers more bytes than were asked for
    long delivered = 0;
    // Starts above any size a read is expected to ask for, so the first read replaces it and
    // std::min keeps the smallest request from then on.
    long smallestRequest = 1 << 30;
    bool overrun = false; // a read offered more room than the protocol's buffer has left

    int GetStatus(long& status) override
    {
        status = bits;
        return 0;
    }
    int GetMotorPosition(float& p) override
    {
        p = position;
        return 0;
    }
    int SetPMParameterState(int channel, bool on) override
    {
        // Two calls that differ only in channel share the name "PMT", so a scripted failure hits
        // the first of them, while the recorded text still tells the channels apart.
        if (const int r = Call(QStringLiteral("PMT(%1,%2)").arg(channel).arg(on), "PMT"))
            return r;
        return CTestRunDriver::SetPMParameterState(channel, on);
    }
    int SetFlowRate(int rate) override { return Call(QStringLiteral("FlowRate(%1)").arg(rate), "FlowRate"); }
    int Abort() override { return Call(QStringLiteral("Abort"), "Abort"); }
    int PrepareForCapillaryRun() override { return Call(QStringLiteral("PrepareCapillary"), "PrepareCapillary"); }
    int StartCapillaryRun() override { return Call(QStringLiteral("StartCapillary"), "StartCapillary"); }
    int PrepareForWaste() override { return Call(QStringLiteral("PrepareWaste"), "PrepareWaste"); }
    int StartWaste() override { return Call(QStringLiteral("StartWaste"), "StartWaste"); }
    void SetRawDataRate(long rate) override
    {
        g_trail << QStringLiteral("RawRate(%1)").arg(rate);
        CTestRunDriver::SetRawDataRate(rate);
    }
    int EnableRawDataCollection() override
    {
        // Each start of raw collection begins a new count, so supplySamples and the overrun check
        // apply to one recording and not to the sum over the replicates.
        delivered = 0;
        if (const int r = Call(QStringLiteral("RawOn"), "RawOn"))
            return r;
        return CTestRunDriver::EnableRawDataCollection();
    }
    int DisableRawDataCollection() override
    {
        if (const int r = Call(QStringLiteral("RawOff"), "RawOff"))
            return r;
        return CTestRunDriver::DisableRawDataCollection();
    }
    int EnableEventDetection(CZarvoEventDetection* detection) override
    {
        if (const int r = Call(QStringLiteral("DetectionOn"), "DetectionOn"))
            return r;
        return CTestRunDriver::EnableEventDetection(detection);
    }
    int DisableEventDetection() override
    {
        if (const int r = Call(QStringLiteral("DetectionOff"), "DetectionOff"))
            return r;
        return CTestRunDriver::DisableEventDetection();
    }
    // Plays the instrument's raw data stream. The size and the answer are in bytes while the
    // counters are in 16-bit samples, hence the division by 2 on the way in and the doubling on
    // the way out.
    int GetRawData(short* buffer, long size, long& bytes) override
    {
        bytes = 0;
        // Tested directly instead of through Call: reads are repeated during a collection, and
        // recording them would make the trail depend on the number of ticks.
        if (failCall == QLatin1String("GetRawData"))
            return failCode;
        smallestRequest = std::min(smallestRequest, size);
        // Takes the worst case, that the whole request is filled. With 30000 samples delivered, a
        // request for 8000 bytes is 4000 samples and would reach 34000, past the 32768 the buffer
        // holds.
        if (delivered + size / 2 > CZarvoCheckSamplingProtocolTivan96::kBaselineSamples)
            overrun = true;
        // A read returns the smaller of what was asked for and one chunk, so a chunk of 100000
        // still never writes past the size the caller gave.
        long samples = std::min(size / 2, chunkSamples);
        // With a limited supply the remainder caps the read, and the clamp stops at 0 once it is
        // used up. A supply of 280 in chunks of 7 gives 40 reads with data and empty reads after
        // that.
        if (supplySamples >= 0)
            samples = std::clamp(supplySamples - delivered, 0L, samples);
        // Small values from 100 to 106 that vary a little, so the recording is neither constant
        // nor zero when the baseline is computed from it.
        for (long i = 0; i < samples; ++i)
            buffer[i] = static_cast<short>(100 + i % 7);
        delivered += samples;
        // An overstated answer claims 64 bytes, or 32 samples, more than the request, although
        // fewer were written. The delivered count stays with what was really written, so the two
        // differ in that mode.
        bytes = overstate ? size + 64 : 2 * samples;
        return 0;
    }
};

// Load driver counterpart of ScriptRunDriver. The tube and well variants of positioning share the
// short names "MixAt" and "LoadAt", so one scripted failure covers both, while MixTube, LoadTube,
// MixWell and LoadWell are named separately.
class ScriptLoadDriver : public CTestLoadDriver, public Script
{
public:
    // Tray status word. In these tests 0x40 holds the wash, 0x04 the mixing and 0x02 the loading;
    // a set bit means that the action is still going on.
    long bits = 0;

    int GetStatus(long& state) override
    {
        state = bits;
        // The status is polled while the preparation waits, so it stays off the trail. A failing
        // status therefore leaves an earlier call as the last entry, which PreparationFailures
        // allows for.
        return failCall == QLatin1String("Status") ? failCode : 0;
    }
    int WashCapillaryAndMixer(int time, int speed, int mixTime, int tube) override
    {
        return Call(QStringLiteral("Wash(%1,%2,%3,%4)").arg(time).arg(speed).arg(mixTime).arg(tube), "Wash");
    }
    int SetMixTubePosition(int tube) override
    {
        if (const int r = Call(QStringLiteral("MixAt(%1)").arg(tube), "MixAt"))
            return r;
        return CTestLoadDriver::SetMixTubePosition(tube);
    }
    int MixTube(int tube, int speed, int time) override
    {
        if (const int r = Call(QStringLiteral("MixTube(%1,%2,%3)").arg(tube).arg(speed).arg(time), "MixTube"))
            return r;
        return CTestLoadDriver::MixTube(tube, speed, time);
    }
    int SetMixWellPosition(int plate, int well) override
    {
        if (const int r = Call(QStringLiteral("MixAtWell(%1,%2)").arg(plate).arg(well), "MixAt"))
            return r;
        return CTestLoadDriver::SetMixWellPosition(plate, well);
    }
    int MixWell(int plate, int well, int speed, int time) override
    {
        if (const int r = Call(QStringLiteral("MixWell(%1,%2,%3,%4)").arg(plate).arg(well).arg(speed).arg(time),
                               "MixWell"))
            return r;
        return CTestLoadDriver::MixWell(plate, well, speed, time);
    }
    int SetLoadTubePosition(int tube) override
    {
        if (const int r = Call(QStringLiteral("LoadAt(%1)").arg(tube), "LoadAt"))
            return r;
        return CTestLoadDriver::SetLoadTubePosition(tube);
    }
    int LoadTube(int tube) override
    {
        if (const int r = Call(QStringLiteral("LoadTube(%1)").arg(tube), "LoadTube"))
            return r;
        return CTestLoadDriver::LoadTube(tube);
    }
    int SetLoadWellPosition(int plate, int well) override
    {
        if (const int r = Call(QStringLiteral("LoadAtWell(%1,%2)").arg(plate).arg(well), "LoadAt"))
            return r;
        return CTestLoadDriver::SetLoadWellPosition(plate, well);
    }
    int LoadWell(int plate, int well) override
    {
        if (const int r = Call(QStringLiteral("LoadWell(%1,%2)").arg(plate).arg(well), "LoadWell"))
            return r;
        return CTestLoadDriver::LoadWell(plate, well);
    }
};

// Hands out its own two scripted drivers by address, so a test can change bits, supply or failures
// in the middle of a run and the next tick sees them. The instrument has to outlive the engine
// that was initialized with it.
class ScriptInstrument : public CTestInstrumentDriver
{
public:
    ScriptInstrument() : CTestInstrumentDriver(14, 40000, 16) {}
    ScriptRunDriver run;
    ScriptLoadDriver load;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    CZarvoLoadDriver* GetLoadDriver() override { return &load; }
};

// Real engine with its instrument settings, export and log replaced by recordings. The region
// gating stays real, which lets WindowRegion read back what the protocol did to the time windows.
class RigEngine : public CZarvoCheckAssayEngine
{
public:
    QStringList log; // status lines

    void SetHighCaliberationVoltageForAllChannels() override { g_trail << QStringLiteral("HighVoltage"); }
    void SetLowCaliberationVoltageForAllChannels() override { g_trail << QStringLiteral("LowVoltage"); }
    void Apply10xGain() override { g_trail << QStringLiteral("10xGain"); }
    void RestoreNormalGain() override { g_trail << QStringLiteral("NormalGain"); }
    // Leaves just a trail entry and writes no file, so the tests check when the export is asked
    // for and for which replicate, not its content.
    void ExportReplicateDataToFCS(int replicate) override { g_trail << QStringLiteral("Export(%1)").arg(replicate); }
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        // Other kinds of log entry are dropped, so the exact comparisons of the log see the status
        // lines alone.
        if (type == ZarvoLogStatus)
            log << text;
        return 0;
    }
    // The region the replicate time windows point at ("R0" for replicate 1).
    QString WindowRegion()
    {
        CZarvoGate* gate = nullptr;
        const QString name =
            QStringLiteral("Replicate Time Window ") + QLatin1String(ZarvoCheckTables::kChannels[0].name);
        // An empty string stands for a missing engine or gate, so a comparison with a region name
        // fails with a readable value instead of crashing.
        if (!GetRegionGatingEngine() || GetRegionGatingEngine()->FindGate(name, gate) != 0 || !gate)
            return QString();
        QString definition;
        gate->GetDefinition(definition);
        // The definition begins with the name of the region, and two characters are enough for
        // "R0" to "R2".
        return definition.left(2);
    }
};

// Gives the tests access to what the protocol class keeps from outside callers: setting the
// running status and looking at the step vector.
class RunnableSampling : public CZarvoCheckSamplingProtocolTivan96
{
public:
    void Run() { SetStatus(ProtocolRunning); }
    const std::vector<ProtocolStep>& Steps() const { return m_vecSteps; }
};

void ShowWell(intptr_t, long row, long column)
{
    g_trail << QStringLiteral("show(%1,%2)").arg(row).arg(column);
}
void NextReplicate(intptr_t)
{
    g_trail << QStringLiteral("nextReplicate");
}

// Puts one protocol on a real engine with scripted drivers and a manual clock, so time moves only
// when a test advances it. The members are destroyed in reverse order: the protocol goes before
// the engine it was created with, and the engine before the driver.
struct SamplingRig : ::testing::Test
{
    QTemporaryDir root;
    CZarvoManualClock clock;
    ScriptInstrument driver;
    RigEngine engine;
    RunnableSampling protocol;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Set before the engine is initialized, so that it already finds the temporary directory
        // as its root.
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        ZarvoClock::SetSource(&clock);
        // At scale 1.0 the milliseconds passed to Tick can be compared directly with the step
        // times, which the checks at 999 and 1000 ms need.
        ZarvoClock::SetTimeScale(1.0);
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.RegisterShowSlectedWellCallback(ShowWell);
        engine.RegisterStartingNextReplicateCallback(NextReplicate);
        engine.SetAdjustSettingsPosition(0, 5);
        ASSERT_EQ(protocol.Create(&engine), 0);
        protocol.Run();
        // The trail is global and outlives each test. Clearing it here drops entries from earlier
        // tests as well as those made by Initialize and Create.
        g_trail.clear();
        engine.log.clear();
    }
    void TearDown() override
    {
        // A test may have activated a worklist that is local to its body and is already destroyed
        // here, so the engine must let go of it before it shuts down.
        engine.SetActiveWorklist(nullptr);
        engine.Shutdown();
        // The manual clock is a member of the fixture, and leaving it installed would give later
        // code a pointer to a destroyed object.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    bool Running() { return protocol.GetStatus() == CZarvoProtocol::ProtocolRunning; }
    // Advances the clock first and then services the protocol once, so the service sees the new
    // time. Tick() with 0 ms shows what changes without any time passing.
    int Tick(qint64 ms = 0)
    {
        clock.Advance(ms);
        return protocol.OnService();
    }
    // A quiet instrument ticked every 250 ms, the next step requested once the next tube is ready, until
    // the step is displayed or the run ends; the last tick's result.
    int RunTo(int step, int limit = 600)
    {
        // Stays 0 if the step is already displayed and no tick is made. With the default limit the
        // loop covers at most 600 * 250 ms, or 150 s, so a stuck protocol makes the test fail
        // instead of hang.
        int result = 0;
        for (int i = 0; i < limit && protocol.GetStepNumber() != step && Running(); ++i)
        {
            const int shown = protocol.GetStepNumber();
            // Steps 9 and 18 end a replicate and do not move on by time, so the helper plays the
            // host. It waits for the finished preparation, because the replicate's file has to be
            // asked for before the step is left.
            if ((shown == 9 || shown == 18) &&
                protocol.GetPreparationState() == CZarvoCheckSamplingProtocolTivan96::kPreparationDone)
                protocol.NextStep();
            result = Tick(250);
        }
        return result;
    }
};

// The six trail entries of a preparation for tube 5, the position set in SetUp. Only the wash
// varies with the worklist; the mixing arguments 1 and 2 stay the same.
QStringList Preparation(const QString& wash = QStringLiteral("Wash(0,1,2,0)"))
{
    return {wash, "MixAt(5)", "MixTube(5,1,2)", "LoadAt(5)", "LoadTube(5)", "show(0,5)"};
}
} // namespace

// The plate form performs a step by its kind, the tube form by its XML: both must mean the same step.
TEST(CZarvoCheckSamplingProtocol, EveryStepsXmlDoesWhatItsKindSays)
{
    using namespace ZarvoCheckStepTables;
    using Kind = SamplingStepKind;
    // A piece of XML that has to occur in the tube form of a step of that kind. Kind::End is
    // listed twice because it has to both log the completion and export the last replicate, and
    // the loop checks every matching row.
    const struct
    {
        Kind kind;
        const char* xml;
    } meanings[] = {{Kind::Start, "<AssayLog str='Sampling Protocol Started' />"},
                    {Kind::NextTube, "<RawDataRate freq='40000' />"},
                    {Kind::Flow, "<Motor speed='5' action='Capillary' />"},
                    {Kind::Threshold, "<RawDataColl state='Start' />"},
                    {Kind::Baseline, "<ComputeBaseline />"},
                    {Kind::Acquire, "<DataAcq state='Start' />"},
                    {Kind::Acquired, "<DataAcq state='Stop' />"},
                    {Kind::Calculate, "<Motor action='Stop' />"},
                    {Kind::Waste, "action='Waste'"},
                    {Kind::WasteDone, "<ExportCheckDataToFCS replicate='%1' />"},
                    {Kind::End, "<AssayLog str='Sampling Protocol completed' />"},
                    {Kind::End, "<ExportCheckDataToFCS replicate='%1' />"}};
    const char* const kLowVoltage = "<CaliberationVoltage high='false' />";
    const char* const kTenTimes = "<ApplyGain gain='10x' />";
    for (int step = 1; step <= kNumSamplingSteps; ++step)
    {
        SCOPED_TRACE(step);
        const SamplingStep& row = kSamplingSteps[size_t(step - 1)];
        const QString xml = QLatin1String(row.tubeXML);
        int found = 0;
        for (const auto& meaning : meanings)
            if (meaning.kind == row.kind)
            {
                ++found;
                // The replicate number replaces %1 in the export entries, so step 9 must export
                // replicate 1 and step 18 replicate 2. Entries without a place marker are compared
                // as they stand.
                EXPECT_TRUE(xml.contains(QString::fromLatin1(meaning.xml).arg(ReplicateOfStep(step))))
                    << meaning.xml << " in " << row.tubeXML;
            }
        // A kind without an entry above would otherwise pass with nothing compared.
        EXPECT_GT(found, 0);
        // Checked in both directions: the XML has the element if and only if the row has the
        // setting, so an extra one is caught as well as a missing one.
        EXPECT_EQ(xml.contains(QLatin1String(kLowVoltage)), row.setting == DetectorSetting::LowCalibrationVoltage);
        EXPECT_EQ(xml.contains(QLatin1String(kTenTimes)), row.setting == DetectorSetting::TenTimesGain);
        // Each replicate opens with a ready step and closes with its file.
        const int place = (step - 1) % kStepsPerReplicate;
        // Place 0 is the opening step of a replicate: step 1 starts the protocol, while 10 and 19
        // follow a tube change and are of the kind NextTube.
        if (place == 0)
        {
            EXPECT_EQ(row.kind, step == 1 ? Kind::Start : Kind::NextTube);
        }
        if (place == kStepsPerReplicate - 1)
        {
            EXPECT_EQ(row.kind, step == kNumSamplingSteps ? Kind::End : Kind::WasteDone);
        }
    }
}

TEST(CZarvoCheckSamplingProtocol, CreateRefusesMissingEngine)
{
    CZarvoCheckSamplingProtocolTivan96 protocol;
    // Create answers a missing engine with 1, and the name and version can still be read from the
    // object after that.
    EXPECT_EQ(protocol.Create(nullptr), 1);
    QString name;
    QString version;
    protocol.GetProtocolName(name);
    protocol.GetProtocolVersion(version);
    EXPECT_EQ(name, QStringLiteral("Sampling Protocol"));
    EXPECT_EQ(version, QStringLiteral("1.3"));
}

// Washing, mixing and loading each hold the preparation until their tray bit clears; the tick that sees
// the tube loaded already performs step 1.
TEST_F(SamplingRig, PreparationWaitsOnTheTrayBits)
{
    // All three bits are set at once, so the trail shows which of them the preparation is waiting
    // on at each stage. The 15 s that pass here show that time alone does not end the wash.
    driver.load.bits = 0x40 | 0x04 | 0x02;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Tick(5000), 0);
    EXPECT_EQ(g_trail, QStringList({"Wash(0,1,2,0)"}));
    driver.load.bits &= ~0x40L;
    // More ticks than the next action needs, with no time passing: the preparation may go on to
    // the mixing but must stop there while 0x04 is set.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Tick(), 0);
    EXPECT_EQ(g_trail, QStringList({"Wash(0,1,2,0)", "MixAt(5)", "MixTube(5,1,2)"}));
    driver.load.bits &= ~0x04L;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Tick(), 0);
    EXPECT_EQ(g_trail, Preparation());
    // The tube has been ordered and the well shown, but the loading bit is still set, so no step
    // has been entered yet.
    EXPECT_EQ(protocol.GetStepNumber(), 0);
    driver.load.bits = 0;
    ASSERT_EQ(Tick(), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 1);
    EXPECT_EQ(protocol.GetPreparationState(), 0);
    // Entries 0 to 5 are the preparation; the four after them are step 1, performed in the same
    // tick that found the loading finished.
    EXPECT_EQ(g_trail.mid(6, 4), QStringList({"PMT(0,1)", "PMT(1,1)", "Abort", "RawRate(40000)"}));
    EXPECT_EQ(engine.log, QStringList({"Ready for the 1st Replicate", "Sampling Protocol Started"}));
}

// The wash takes the worklist's values only in automation mode with an active worklist; a tube is row 0,
// any other row a well (row * 12 + column - 13).
TEST_F(SamplingRig, PreparationUsesWorklistAndPosition)
{
    CZarvoWorklist worklist;
    // The time 7, speed 2, mix time 4 and tube 3 all differ from each other and from the defaults
    // 0, 1, 2, 0, so swapped arguments would show up in the recorded wash.
    worklist.SetCapillaryWashTime(static_cast<CZarvoWorklist::ZarvoCapillaryWashTime>(7));
    worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixHigh);
    worklist.SetMixTime(static_cast<CZarvoWorklist::ZarvoMixTime>(4));
    worklist.SetCapillaryWashTube(3);
    struct Case
    {
        bool automation;
        bool active;
        int row;
        int column;
        QStringList expected;
    };
    // The first case meets both conditions for the worklist's wash, and the other two each lack
    // one and fall back to Wash(0,1,2,0). Row 2, column 3 gives well 2 * 12 + 3 - 13 = 14, and row
    // 8, column 12 gives 95, the last of a 96-well plate counted from 0.
    const Case cases[] = {
        {true, true, 0, 5, Preparation(QStringLiteral("Wash(7,2,4,3)"))},
        {false, true, 2, 3,
         {"Wash(0,1,2,0)", "MixAtWell(0,14)", "MixWell(0,14,1,2)", "LoadAtWell(0,14)", "LoadWell(0,14)",
          "show(2,3)"}},
        {true, false, 8, 12,
         {"Wash(0,1,2,0)", "MixAtWell(0,95)", "MixWell(0,95,1,2)", "LoadAtWell(0,95)", "LoadWell(0,95)",
          "show(8,12)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.join(' ').toStdString());
        engine.SetAutomationMode(c.automation);
        engine.SetActiveWorklist(c.active ? &worklist : nullptr);
        engine.SetAdjustSettingsPosition(c.row, c.column);
        // Takes the protocol back to its start, after which Run makes it running again; the
        // earlier case left it at step 1.
        protocol.ReinitializeProtocolState();
        protocol.Run();
        g_trail.clear();
        ASSERT_EQ(RunTo(1), 0);
        ASSERT_EQ(protocol.GetStepNumber(), 1);
        EXPECT_EQ(g_trail.mid(0, 6), c.expected);
    }
}

// A refused mix position, load or unreadable tray ends the run with the error (1 for the mix position)
// before the host is shown a well; a refused wash or mix is no failure, and nothing then waits for its bit.
TEST_F(SamplingRig, PreparationFailures)
{
    struct Case
    {
        const char* call;
        int row;
        int column;
        long trayBits;
        int expected;
    };
    // The scripted code is 7 throughout, so an expected 1 shows that a refused mix position is
    // answered with the protocol's own code. In the MixTube and Wash cases the matching tray bit
    // stays set, and reaching step 1 proves that it was not waited for.
    const Case cases[] = {
        {"MixAt", 0, 5, 0, 1}, {"MixAt", 2, 3, 0, 1},   {"LoadAt", 0, 5, 0, 7},
        {"LoadTube", 0, 5, 0, 7}, {"LoadWell", 2, 3, 0, 7}, {"MixTube", 0, 5, 0x04, 0},
        {"Wash", 0, 5, 0x40, 0},  {"Status", 0, 5, 0, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        engine.SetAdjustSettingsPosition(c.row, c.column);
        driver.load.failCall = QLatin1String(c.call);
        driver.load.failCode = 7;
        driver.load.bits = c.trayBits;
        protocol.ReinitializeProtocolState();
        protocol.Run();
        g_trail.clear();
        // Twenty ticks are enough for the whole preparation, so a wait that wrongly holds on shows
        // up as step 0 after the limit.
        EXPECT_EQ(RunTo(1, 20), c.expected);
        if (c.expected != 0)
        {
            EXPECT_FALSE(Running());
            EXPECT_EQ(protocol.GetPreparationState(), 0);
            EXPECT_EQ(protocol.GetStepNumber(), 0);
            EXPECT_FALSE(g_trail.join(' ').contains(QStringLiteral("show")));
            // Status calls are not recorded, so in that case the last entry is not the failing
            // call.
            if (QLatin1String(c.call) != QLatin1String("Status"))
            {
                EXPECT_TRUE(g_trail.last().startsWith(QLatin1String(c.call))) << g_trail.join(' ').toStdString();
            }
        }
        else
        {
            EXPECT_EQ(protocol.GetStepNumber(), 1);
            EXPECT_TRUE(g_trail.contains(QStringLiteral("show(0,5)")));
        }
    }
    // A refused mix skips only the mixing wait: the loading bit still holds the preparation.
    engine.SetAdjustSettingsPosition(0, 5);
    driver.load.failCall = QStringLiteral("MixTube");
    driver.load.bits = 0x04 | 0x02;
    protocol.ReinitializeProtocolState();
    protocol.Run();
    EXPECT_EQ(RunTo(1, 20), 0);
    // State 6 is the wait for the loaded tube. The mixing bit is still set too, so getting this
    // far also shows that it was passed over.
    EXPECT_EQ(protocol.GetPreparationState(), 6);
    EXPECT_EQ(protocol.GetStepNumber(), 0);
}

// The whole run on a quiet instrument: the calls in order, each replicate's file after the next tube is
// ready, the descriptions logged (not steps 10 and 19), forcing allowed only while acquiring, and the
// instrument returned to normal at the end.
TEST_F(SamplingRig, WholeRunInOrder)
{
    // Builds the full trail and log in advance from what repeats in each replicate, and then
    // compares them as a whole, so an extra, missing or misplaced call anywhere fails the test.
    QStringList expected = Preparation();
    expected << "PMT(0,1)" << "PMT(1,1)" << "Abort" << "RawRate(40000)";
    QStringList log = {"Ready for the 1st Replicate", "Sampling Protocol Started"};
    for (int r = 1; r <= 3; ++r)
    {
        // The third replicate alone runs with changed detector settings: low voltage before the
        // flow starts, and tenfold gain after the capillary run has started but before raw
        // collection.
        if (r == 3)
            expected << "LowVoltage";
        expected << "FlowRate(5)" << "PrepareCapillary" << "StartCapillary";
        if (r == 3)
            expected << "10xGain";
        expected << "RawOn" << "RawOff" << "DetectionOn" << "DetectionOff" << "Abort" << "FlowRate(500)"
                 << "PrepareWaste" << "StartWaste";
        // Eight lines for the seven steps 2 to 8, because step 4 logs both "Thresholds Set" and
        // "Baseline Calculated.".
        log << "Establish Steady Flow" << "Setting Thresholds..." << "Thresholds Set" << "Baseline Calculated."
            << "Acquiring..." << "Acquisition Complete" << "Calculating..." << "Waste Cycle";
        // Between replicates the next tube is prepared before the export, and the host is told
        // about the next replicate after it. The last replicate has no next tube and goes straight
        // to its export.
        if (r < 3)
        {
            expected << "Abort" << Preparation() << QStringLiteral("Export(%1)").arg(r) << "nextReplicate";
            log << (r == 1 ? "Ready for the 2nd Replicate" : "Ready for the 3rd Replicate");
        }
    }
    // The third file is exported before the voltage and gain are put back, so the changed settings
    // are still in force during the export.
    expected << "Export(3)" << "Abort" << "HighVoltage" << "NormalGain";
    log << "End of 3rd Replicate" << "Sampling Protocol completed";

    std::vector<int> shown;
    std::map<int, QString> windows;
    for (int i = 0; i < 1000 && Running(); ++i)
    {
        const int step = protocol.GetStepNumber();
        // State 7 is the finished preparation. Driving the run here instead of through RunTo lets
        // the test look at the step after every tick.
        if ((step == 9 || step == 18) && protocol.GetPreparationState() == 7)
            protocol.NextStep();
        ASSERT_EQ(Tick(250), 0) << step;
        const int now = protocol.GetStepNumber();
        // Records a step when it first appears and leaves out the 0 shown before step 1. A later 0
        // is recorded, since that is the end of the run.
        if ((shown.empty() && now != 0) || (!shown.empty() && shown.back() != now))
        {
            shown.push_back(now);
            // Sampled in the tick that enters the step, so the time windows must already point at
            // the right region when a replicate opens.
            windows[now] = engine.WindowRegion();
        }
        EXPECT_EQ(protocol.AllowForcedNextStep(), now == 5 || now == 14 || now == 23) << now;
    }
    std::vector<int> all(27);
    for (int s = 1; s <= 26; ++s)
        all[static_cast<size_t>(s - 1)] = s;
    all.back() = 0; // step 27 ends the run in the tick that enters it
    EXPECT_EQ(shown, all);
    EXPECT_EQ(g_trail.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(engine.log, log);
    EXPECT_EQ(windows[1], QStringLiteral("R0"));
    EXPECT_EQ(windows[10], QStringLiteral("R1"));
    EXPECT_EQ(windows[19], QStringLiteral("R2"));
    EXPECT_EQ(protocol.GetPreparationState(), 0);
    EXPECT_EQ(protocol.GetStatus(), CZarvoProtocol::ProtocolIdle);
}

// Steps 10 and 19: the finished replicate's file only once the next tube is loaded, then the wait for the
// host's next-step request however long it takes, and step 10 entered without a log line.
TEST_F(SamplingRig, ReplicateFileWaitsForTheNextTubeThenForNextStep)
{
    ASSERT_EQ(RunTo(9), 0);
    // The loading bit is set after step 9 has appeared, so the preparation of the second tube runs
    // up to the loading and stays there.
    driver.load.bits = 0x02;
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Tick(1000), 0);
    EXPECT_EQ(protocol.GetPreparationState(), 6);
    EXPECT_FALSE(g_trail.contains(QStringLiteral("Export(1)")));
    driver.load.bits = 0;
    ASSERT_EQ(Tick(), 0);
    // The tick that finds the tube loaded asks for the export first and then notifies the host, so
    // the host never hears of the next replicate before the finished one's file was requested.
    EXPECT_EQ(g_trail.mid(g_trail.size() - 2), QStringList({"Export(1)", "nextReplicate"}));
    EXPECT_EQ(engine.WindowRegion(), QStringLiteral("R1"));
    const QStringList trail = g_trail;
    const QStringList log = engine.log;
    // Five minutes pass without a request: the step must not move on, and the export must not be
    // repeated.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Tick(60000), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 9);
    EXPECT_EQ(g_trail, trail);
    protocol.NextStep();
    ASSERT_EQ(Tick(), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 10);
    EXPECT_EQ(protocol.GetPreparationState(), 0);
    // The line "Ready for the 2nd Replicate" was already logged before step 10 was entered, and
    // logging it again here would double it.
    EXPECT_EQ(engine.log, log);
    // Step 10 lasts 1000 ms from its entry: at 999 ms it is still displayed, and one more
    // millisecond brings step 11.
    ASSERT_EQ(Tick(999), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 10);
    ASSERT_EQ(Tick(1), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 11);
    EXPECT_EQ(engine.log.last(), QStringLiteral("Establish Steady Flow"));
}

namespace
{
// The one thing a case changes to end the wait; the other two are left as they were, so each
// release is tested alone.
enum class Release
{
    BitClears,
    TimePasses,
    NextStep
};
struct WaitCase
{
    // The step that is waited for. The wait takes place while the step before it is displayed.
    int step;
    long bit;   // run-driver status bit the step waits on; 0 none
    long prior; // the previous step's time
    Release how = Release::TimePasses;
};
// Combines each row with the releases that make sense for it. A bit release needs a bit, and with
// a prior time of 0 the step is entered at once, which leaves nothing for a bit or a request to
// shorten. Step 3 thus gives three cases, step 2 two and step 7 one.
std::vector<WaitCase> WaitCases()
{
    const WaitCase rows[] = {{2, 0, 1000},     {3, 0x04, 7000},  {4, 0, 3000},  {5, 0x04, 100},
                             {6, 0x20, 60000}, {7, 0, 0},        {8, 0, 1000},  {9, 0x08, 10000},
                             {11, 0, 1000},    {16, 0, 1000},    {25, 0, 0},    {27, 0x08, 10000}};
    std::vector<WaitCase> cases;
    for (WaitCase row : rows)
        for (Release how : {Release::BitClears, Release::TimePasses, Release::NextStep})
            if ((how != Release::BitClears || row.bit) && (how == Release::TimePasses || row.prior))
                cases.push_back({row.step, row.bit, row.prior, how});
    return cases;
}
// GoogleTest finds this overload through the namespace of WaitCase, so it has to stay in the same
// namespace as the type.
void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << "step " << c.step << " release " << static_cast<int>(c.how);
}
struct SamplingWait : SamplingRig, ::testing::WithParamInterface<WaitCase>
{
};
} // namespace

// Each wait holds the step back until its bit clears, the previous step's time has passed or the next
// step was requested, whichever comes first.
TEST_P(SamplingWait, EndsByBitTimeOrNextStep)
{
    const WaitCase c = GetParam();
    // Stops in the tick that displays the previous step, so that step's time starts to count from
    // here.
    ASSERT_EQ(RunTo(c.step - 1), 0);
    ASSERT_EQ(protocol.GetStepNumber(), c.step - 1);
    // Step 27 finishes the run in the tick that enters it and the number is back at 0 afterwards,
    // so its export is taken as the sign that it was reached.
    auto entered = [&] {
        return c.step == 27 ? g_trail.contains(QStringLiteral("Export(3)")) : protocol.GetStepNumber() == c.step;
    };
    driver.run.bits = c.bit;
    if (c.prior > 0)
    {
        // One millisecond short of the limit, with the bit still set where the case has one: the
        // step must not have been entered yet.
        ASSERT_EQ(Tick(c.prior - 1), 0);
        ASSERT_FALSE(entered());
    }
    switch (c.how)
    {
    case Release::BitClears:
        driver.run.bits = 0;
        break;
    case Release::TimePasses:
        // Completes the previous step's time while the bit stays set, which shows that the time
        // limit ends the wait even if the instrument never reports that it is done.
        clock.Advance(1);
        break;
    case Release::NextStep:
        protocol.NextStep();
        break;
    }
    // No time is added in this tick, so for a cleared bit or a request it is that release and not
    // the clock that lets the step in.
    ASSERT_EQ(Tick(), 0);
    EXPECT_TRUE(entered());
}

INSTANTIATE_TEST_SUITE_P(Steps, SamplingWait, ::testing::ValuesIn(WaitCases()));

// The first time the pump reads empty while acquisition is still flagged, event detection stops once.
TEST_F(SamplingRig, PumpEndStopsDetectionOnce)
{
    ASSERT_EQ(RunTo(5), 0);
    driver.run.bits = 0x20;
    driver.run.position = 0;
    g_trail.clear();
    // Four ticks see the same empty pump, and one DetectionOff must come of it. The 4 s are well
    // within the 60 s of the acquisition, so the step stays displayed.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Tick(1000), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 5);
    EXPECT_EQ(g_trail, QStringList({"DetectionOff"}));
    driver.run.bits = 0;
    ASSERT_EQ(Tick(), 0);
    EXPECT_EQ(protocol.GetStepNumber(), 6);
    // The second entry belongs to step 6, which turns detection off itself whether or not the pump
    // ended first.
    EXPECT_EQ(g_trail, QStringList({"DetectionOff", "DetectionOff"}));
}

// The baseline buffer takes at most 32768 samples however long "Setting Thresholds..." lasts and however
// much the driver offers or claims; a short but usable recording still gives a baseline, none at all
// ends the run with 0.
TEST_F(SamplingRig, BaselineReadsAtMostTheBuffer)
{
    const long channels = 14;
    struct Case
    {
        long chunk;
        long supply;
        bool overstate;
        long fill;
        bool baseline;
    };
    // Eight reads of 4096 fill the buffer exactly, and a chunk of 100000 could fill it in one. The
    // overstated case checks that the claimed byte count is cut to the buffer. The supply of 280
    // is 20 samples for each of 14 channels, and the last case delivers nothing.
    const Case cases[] = {
        {4096, -1, false, 32768, true},
        {100000, -1, false, 32768, true},
        {1000, -1, true, 32768, true},
        {7, 20 * channels, false, 20 * channels, true},
        {4096, 0, false, 0, false},
    };
    for (const Case& c : cases)
    {
        // The number serves as a label to tell the cases apart in a failure message: 40959 for the
        // first case, 350 for the fourth.
        SCOPED_TRACE(c.chunk * 10 + c.supply);
        protocol.ReinitializeProtocolState();
        protocol.Run();
        engine.log.clear();
        driver.run.chunkSamples = c.chunk;
        driver.run.supplySamples = c.supply;
        driver.run.overstate = c.overstate;
        driver.run.overrun = false;
        driver.run.smallestRequest = 1 << 30;
        ASSERT_EQ(RunTo(3), 0);
        ASSERT_EQ(protocol.GetStepNumber(), 3);
        int result = 0;
        for (int i = 0; i < 400 && Running() && protocol.GetStepNumber() == 3; ++i)
        {
            EXPECT_LE(protocol.GetBaselineFill(), CZarvoCheckSamplingProtocolTivan96::kBaselineSamples);
            if (i == 299) // the step's 3 s are up at the next tick: the fill is final
            {
                EXPECT_EQ(protocol.GetBaselineFill(), c.fill);
            }
            result = Tick(10);
        }
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(driver.run.overrun);
        // A full buffer has to end the reading, not lead to requests for 0 bytes during the rest
        // of the step.
        EXPECT_GT(driver.run.smallestRequest, 0);
        // When the driver overstates, the protocol's fill counts samples that were claimed but not
        // written, so the two numbers need not agree.
        if (!c.overstate)
        {
            EXPECT_EQ(driver.run.delivered, c.fill);
        }
        EXPECT_EQ(engine.log.contains(QStringLiteral("Baseline Calculated.")), c.baseline);
        if (c.baseline)
        {
            EXPECT_EQ(protocol.GetStepNumber(), 4);
        }
        else
        {
            // Without any samples the run stops, though the result above is 0, so a caller has to
            // look at the status and not just at the return value.
            EXPECT_FALSE(Running());
            EXPECT_EQ(protocol.GetStepNumber(), 0);
        }
    }
}

// A failing run-driver call ends the run with its code and leaves the protocol ready to start again.
TEST_F(SamplingRig, FailingRunDriverCallEndsTheRun)
{
    // Each of these is called within the first replicate, so every failure comes before the first
    // export.
    const char* calls[] = {"PMT",    "Abort",        "FlowRate",    "PrepareCapillary", "StartCapillary",
                           "RawOn",  "GetRawData",   "RawOff",      "DetectionOn",      "DetectionOff",
                           "PrepareWaste", "StartWaste"};
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        protocol.ReinitializeProtocolState();
        protocol.Run();
        g_trail.clear();
        driver.run.failCall = QLatin1String(call);
        driver.run.failCode = 23;
        // Step 27 is never displayed, so this runs until the failure ends the run; the raised
        // limit leaves room for a run that does not fail.
        EXPECT_EQ(RunTo(27, 1000), 23);
        EXPECT_FALSE(Running());
        EXPECT_EQ(protocol.GetStepNumber(), 0);
        EXPECT_EQ(protocol.GetPreparationState(), 0);
        // Nothing follows the failing call (raw reads are not recorded: collection was the last step).
        EXPECT_TRUE(g_trail.last().startsWith(QLatin1String(call == QLatin1String("GetRawData") ? "RawOn" : call)))
            << g_trail.join(' ').toStdString();
        EXPECT_FALSE(g_trail.join(' ').contains(QStringLiteral("Export")));
        // The run is started again without ReinitializeProtocolState, which shows that the failure
        // itself put the protocol back to its start.
        driver.run.failCall.clear();
        protocol.Run();
        g_trail.clear();
        ASSERT_EQ(Tick(), 0);
        EXPECT_EQ(g_trail, QStringList({"Wash(0,1,2,0)"}));
    }
}

TEST_F(SamplingRig, StepTable)
{
    const auto& steps = protocol.Steps();
    ASSERT_EQ(steps.size(), 27u);
    for (const auto& step : steps)
    {
        const int n = step.nStepNumber;
        EXPECT_EQ(step.bAllowForcedNextStep, n == 5 || n == 14 || n == 23) << n;
        // Steps 6, 15 and 24, which follow the acquisitions. Step 15 alone has time allocated,
        // matching the 1000 ms that the wait cases give for step 16 and the 0 for steps 7 and 25.
        if (n % 9 == 6)
        {
            EXPECT_EQ(step.lnTimeAllocated, n == 15 ? 1000 : 0) << n;
        }
    }
    // The vector counts from 0, so index 19 is step 20 and index 26 is step 27.
    EXPECT_EQ(steps[19].strDescription, QStringLiteral("Establish Steady Flow"));
    EXPECT_EQ(steps[26].strDescription, QStringLiteral("End of 3rd Replicate"));
}
