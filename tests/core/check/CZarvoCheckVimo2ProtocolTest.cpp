// The small tube instrument's check protocols: step tables, registration, the end of a run, and the XML
// steps run by the protocol engine.
#include "check/CZarvoCheckAdjustSettingsProtocolTivan96.h"
#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckSamplingProtocolTivan96.h"
#include "check/CZarvoCheckSequencerProtocol.h"
#include "check/CZarvoCheckVimo2AdjustSettingsProtocol.h"
#include "check/CZarvoCheckVimo2SamplingProtocol.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "platform/ZarvoClock.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
class TubeRunDriver : public CTestRunDriver
{
public:
    explicit TubeRunDriver(bool tube) : CTestRunDriver(14, 40000, 16) { m_bConnectedToVimo2 = tube; }
};

class TubeInstrumentDriver : public CTestInstrumentDriver
{
public:
    explicit TubeInstrumentDriver(bool tube = true) : CTestInstrumentDriver(14, 40000, 16), run(tube) {}
    TubeRunDriver run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

class TubeEngine : public CZarvoCheckAssayEngine
{
public:
    QStringList log;
    QStringList calls;
    CZarvoProtocol* watched = nullptr;
    std::vector<std::pair<int, int>> exports; // replicate, the watched protocol's step

    const std::vector<CZarvoProtocol*>& Protocols() const { return m_vecProtocols; }
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        log << text;
        return CZarvoCheckAssayEngine::AddLogEntry(type, text);
    }
    void ExportReplicateDataToFCS(int replicate) override
    {
        exports.emplace_back(replicate, watched ? watched->GetStepNumber() : -1);
        CZarvoCheckAssayEngine::ExportReplicateDataToFCS(replicate);
    }
    void SetHighCaliberationVoltageForAllChannels() override
    {
        calls << QStringLiteral("high voltage");
        CZarvoCheckAssayEngine::SetHighCaliberationVoltageForAllChannels();
    }
    void SetLowCaliberationVoltageForAllChannels() override
    {
        calls << QStringLiteral("low voltage");
        CZarvoCheckAssayEngine::SetLowCaliberationVoltageForAllChannels();
    }
    void Apply10xGain() override
    {
        calls << QStringLiteral("10x gain");
        CZarvoCheckAssayEngine::Apply10xGain();
    }
    void RestoreNormalGain() override
    {
        calls << QStringLiteral("normal gain");
        CZarvoCheckAssayEngine::RestoreNormalGain();
    }
};

// Lets a test place the protocol at a step and on another run driver.
class ProbeSampling : public CZarvoCheckVimo2SamplingProtocol
{
public:
    void At(int step) { m_nCurrentStepNumber = step; }
    void UseRunDriver(CZarvoRunDriver* run) { m_pRunDriver = run; }
};

template <class Protocol>
const std::vector<CZarvoProtocol::ProtocolStep>& StepsOf(Protocol& protocol)
{
    struct Access : Protocol
    {
        static const std::vector<CZarvoProtocol::ProtocolStep>& Of(Protocol& p)
        {
            return p.*(&Access::m_vecSteps);
        }
    };
    return Access::Of(protocol);
}

struct TubeRig : ::testing::Test
{
    QTemporaryDir root;
    CZarvoManualClock clock;
    TubeInstrumentDriver driver;
    TubeEngine engine;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        ZarvoClock::SetSource(&clock);
        ASSERT_EQ(engine.Initialize(&driver), 0);
    }
    void TearDown() override
    {
        engine.Shutdown();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    template <class T>
    T* Find()
    {
        for (CZarvoProtocol* p : engine.Protocols())
            if (auto* found = dynamic_cast<T*>(p))
                return found;
        return nullptr;
    }
    // Half-second ticks until stop() holds or the protocol leaves its run; false when neither happened.
    // Steps without a time wait for the host, who goes on at once.
    template <class Stop>
    bool Run(CZarvoProtocol* protocol, Stop stop, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (stop())
                return true;
            if (protocol->GetStatus() != CZarvoProtocol::ProtocolRunning)
                return false;
            if (protocol->GetStepNumber() > 0 && protocol->GetStepTimeAllocated() == 0)
                protocol->NextStep();
            clock.Advance(500);
            engine.GetProtocolEngine()->ServiceTick();
        }
        return false;
    }
};

const char* const kTubeWaste = "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>";
} // namespace

TEST_F(TubeRig, AdjustSettingsStepTable)
{
    auto* adjust = Find<CZarvoCheckVimo2AdjustSettingsProtocol>();
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->GetProtocolName(), QStringLiteral("Adjust Settings Protocol"));
    QString version;
    adjust->GetProtocolVersion(version);
    EXPECT_EQ(version, QStringLiteral("1.3"));
    struct Row
    {
        const char* description;
        long ms;
        const char* xml;
    };
    const Row expected[] = {
        {"", 0,
         "<Step><AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='Ready for Merivolta Test' "
         "/><Dialog text='MSG::Please Load Merivolta Beads. ##TITLE::Ready for Merivolta Test ' /><DataAcq "
         "state='Stop' /><RawDataColl state='Stop' /><Motor action='Stop' /><RawDataRate freq='40000' /></Step>"},
        {"Waste Cycle", 10000, kTubeWaste},
        {"End of Waste Cycle", 1000, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
        {"Establishing Steady Flow", 10000, "<Step><AssayLog str='' /><Motor speed='5' action='Capillary' /></Step>"},
        {"Setting Thresholds...", 3000, "<Step><AssayLog str='' /><RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100,
         "<Step><AssayLog str='' /><RawDataColl state='Stop' /><ComputeBaseline /><Motor action='Stop' /></Step>"},
        {"Waste Cycle", 10000, kTubeWaste},
        {"Ready for 1st Replicate", 0,
         "<Step><AssayLog str='AdjustSettings Protocol completed' /><Motor action='Stop' /></Step>"},
    };
    const auto& steps = StepsOf(*adjust);
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(steps[i].nStepNumber, static_cast<int>(i + 1));
        EXPECT_EQ(steps[i].strDescription, QLatin1String(expected[i].description));
        EXPECT_EQ(steps[i].lnTimeAllocated, expected[i].ms);
        EXPECT_FALSE(steps[i].bAllowForcedNextStep);
        EXPECT_EQ(steps[i].strXML, QLatin1String(expected[i].xml));
    }
}

TEST_F(TubeRig, SamplingStepTable)
{
    auto* sampling = Find<CZarvoCheckVimo2SamplingProtocol>();
    ASSERT_NE(sampling, nullptr);
    EXPECT_EQ(sampling->GetProtocolName(), QStringLiteral("Sampling Protocol"));
    QString version;
    sampling->GetProtocolVersion(version);
    EXPECT_EQ(version, QStringLiteral("1.3"));
    struct Row
    {
        const char* description;
        long ms;
    };
    const Row block[] = {{"", 1000},
                         {"Establish Steady Flow", 7000},
                         {"Setting Thresholds...", 3000},
                         {"Thresholds Set", 100},
                         {"Acquiring...", 60000},
                         {"Acquisition Complete", 1000},
                         {"Calculating...", 1000},
                         {"Waste Cycle", 10000},
                         {"", 0}};
    const char* const firstAndLast[] = {"Ready for the 1st Replicate", "Ready for the 2nd Replicate",
                                        "Ready for the 2nd Replicate", "Ready for the 3rd Replicate",
                                        "Ready for the 3rd Replicate", "End of 3rd Replicate"};
    // The XML the table gives; the other steps repeat the first replicate's.
    const std::map<int, const char*> given = {
        {1, "<Step><AssayLog str='' /><DataAcq state='Stop' /><RawDataColl state='Stop' /><RawDataRate "
            "freq='40000' /><AssayLog str='Sampling Protocol Started' /></Step>"},
        {2, "<Step><AssayLog str='' /><Motor speed='5' action='Capillary' /></Step>"},
        {3, "<Step><AssayLog str='' /><RawDataColl state='Start' /></Step>"},
        {4, "<Step><AssayLog str='' /><RawDataColl state='Stop' /><ComputeBaseline /><AssayLog str='Baseline "
            "Calculated.' /></Step>"},
        {5, "<Step><AssayLog str='' /><DataAcq state='Start' /></Step>"},
        {6, "<Step><AssayLog str='' /><DataAcq state='Stop' /></Step>"},
        {7, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
        {8, kTubeWaste},
        {9, "<Step><AssayLog str='' /><Motor action='Stop' /><ExportCheckDataToFCS replicate='1' /></Step>"},
        {10, "<Step><RawDataRate freq='40000' /></Step>"},
        {18, "<Step><AssayLog str='' /><Motor action='Stop' /><ExportCheckDataToFCS replicate='2' /></Step>"},
        {19, "<Step><RawDataRate freq='40000' /></Step>"},
        {20, "<Step><AssayLog str='' /><CaliberationVoltage high='false' /><Motor speed='5' action='Capillary' "
             "/></Step>"},
        {21, "<Step><AssayLog str='' /><ApplyGain gain='10x' /><RawDataColl state='Start' /></Step>"},
        {27, "<Step><AssayLog str='Sampling Protocol completed' /><Motor action='Stop' /><ExportCheckDataToFCS "
             "replicate='3' /></Step>"},
    };
    const auto& steps = StepsOf(*sampling);
    ASSERT_EQ(steps.size(), 27u);
    for (int n = 1; n <= 27; ++n)
    {
        SCOPED_TRACE(n);
        const auto& step = steps[static_cast<size_t>(n - 1)];
        const int inBlock = (n - 1) % 9;
        EXPECT_EQ(step.nStepNumber, n);
        const bool edge = inBlock == 0 || inBlock == 8;
        EXPECT_EQ(step.strDescription,
                  QLatin1String(edge ? firstAndLast[(n - 1) / 9 * 2 + (inBlock == 8)] : block[inBlock].description));
        EXPECT_EQ(step.lnTimeAllocated, n == 27 ? 0 : block[inBlock].ms);
        EXPECT_EQ(step.bAllowForcedNextStep, n == 5 || n == 14 || n == 23);
        const auto own = given.find(n);
        EXPECT_EQ(step.strXML, QLatin1String(own != given.end() ? own->second : given.at(inBlock + 1)));
    }
}

// The plate forms read the same table: same descriptions and, but for "Acquisition Complete" of the first
// and third replicates, the same times.
TEST_F(TubeRig, PlateFormsShareTheDescriptionsAndTimes)
{
    CTestInstrumentDriver plate(14, 40000, 16);
    TubeEngine plateEngine;
    ASSERT_EQ(plateEngine.Initialize(&plate), 0);
    CZarvoCheckSamplingProtocolTivan96 plateSampling;
    CZarvoCheckAdjustSettingsProtocolTivan96 plateAdjust;
    ASSERT_EQ(plateSampling.Create(&plateEngine), 0);
    ASSERT_EQ(plateAdjust.Create(&plateEngine), 0);
    const auto& tube = StepsOf(*Find<CZarvoCheckVimo2SamplingProtocol>());
    const auto& steps = StepsOf(plateSampling);
    ASSERT_EQ(steps.size(), tube.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(steps[i].strDescription, tube[i].strDescription);
        const bool zero = i + 1 == 6 || i + 1 == 24;
        EXPECT_EQ(steps[i].lnTimeAllocated, zero ? 0 : tube[i].lnTimeAllocated);
        EXPECT_EQ(steps[i].bAllowForcedNextStep, tube[i].bAllowForcedNextStep);
        EXPECT_TRUE(steps[i].strXML.isEmpty());
    }
    const auto& adjust = StepsOf(plateAdjust);
    ASSERT_EQ(adjust.size(), 8u);
    EXPECT_EQ(adjust[0].strDescription, QStringLiteral("Ready to Start"));
    EXPECT_EQ(adjust[1].strXML, QStringLiteral("<Step><AssayLog str='' /><Motor speed='500' action='Waste' /></Step>"));
    EXPECT_EQ(adjust[7].strXML, QStringLiteral("<Step><Motor action='Stop' /></Step>"));
    plateEngine.Shutdown();
}

TEST(CheckVimo2, PrepareProtocolsFollowsTheInstrument)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZARVO_ROOT", root.path().toUtf8());
    struct Case
    {
        bool tube;
        std::vector<const std::type_info*> types;
    };
    const Case cases[] = {
        {true,
         {&typeid(CZarvoCheckVimo2AdjustSettingsProtocol), &typeid(CZarvoCheckVimo2SamplingProtocol),
          &typeid(CZarvoQuickCleanProtocol), &typeid(CZarvoBackFlushProtocol)}},
        {false, {&typeid(CZarvoCheckSequencerProtocol), &typeid(CZarvoCheckAdjustSettingsProtocolTivan96),
                 &typeid(CZarvoCheckSamplingProtocolTivan96)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tube);
        TubeInstrumentDriver driver(c.tube);
        TubeEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        const auto& protocols = engine.Protocols();
        ASSERT_EQ(protocols.size(), c.tube ? 4u : 5u);
        for (size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(typeid(*protocols[i]), *c.types[i]) << i;
        engine.Shutdown();
    }
    qunsetenv("ZARVO_ROOT");
}

TEST(CheckVimo2, CreateNeedsTheEngineAndItsParts)
{
    CZarvoCheckVimo2AdjustSettingsProtocol adjust;
    CZarvoCheckVimo2SamplingProtocol sampling;
    EXPECT_EQ(adjust.Create(nullptr), 1);
    EXPECT_EQ(sampling.Create(nullptr), 1);
    TubeEngine uninitialised; // no protocol engine, instrument or detection yet
    EXPECT_EQ(adjust.Create(&uninitialised), 1);
    EXPECT_EQ(sampling.Create(&uninitialised), 1);
    EXPECT_EQ(adjust.GetStepCount(), 0);
    EXPECT_EQ(sampling.GetStepCount(), 0);
}

TEST_F(TubeRig, OnCompleteRestoresVoltageThenGain)
{
    auto* sampling = Find<CZarvoCheckVimo2SamplingProtocol>();
    ASSERT_NE(sampling, nullptr);
    engine.calls.clear();
    EXPECT_EQ(sampling->OnComplete(), 0);
    EXPECT_EQ(engine.calls, QStringList({QStringLiteral("high voltage"), QStringLiteral("normal gain")}));
}

// The level line is written once per replicate, on the plate's USB run driver only.
TEST_F(TubeRig, SSCDCLevelLineOncePerReplicate)
{
    CZarvoRunDriverTivan96 usb;
    ProbeSampling sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    const QString line = QStringLiteral("Recorded SSCDC level for replicate no. ");
    auto lines = [&] { return engine.log.filter(line); };
    for (int step : {4, 13, 22})
    {
        sampling.At(step);
        sampling.OnService();
    }
    EXPECT_TRUE(lines().isEmpty()) << "test run driver";

    sampling.UseRunDriver(&usb);
    const struct
    {
        int step;
        const char* expected; // the last line after the tick, "" none new
    } ticks[] = {{4, "1"}, {4, ""}, {13, ""}, {11, ""}, {13, "2"}, {20, ""}, {22, "3"}, {22, ""}};
    int count = 0;
    for (const auto& tick : ticks)
    {
        SCOPED_TRACE(tick.step);
        sampling.At(tick.step);
        sampling.OnService();
        if (*tick.expected)
        {
            ++count;
            ASSERT_EQ(lines().size(), count);
            EXPECT_EQ(lines().back(), line + QLatin1String(tick.expected));
        }
        EXPECT_EQ(lines().size(), count);
    }
}

TEST_F(TubeRig, NoRunDriverEndsTheTick)
{
    ProbeSampling sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.UseRunDriver(nullptr);
    EXPECT_EQ(sampling.OnService(), 1);
}

TEST_F(TubeRig, SamplingRunsThroughTheProtocolEngine)
{
    auto* sampling = Find<CZarvoCheckVimo2SamplingProtocol>();
    ASSERT_NE(sampling, nullptr);
    engine.watched = sampling;
    engine.calls.clear();
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sampling, 0), 0);

    ASSERT_TRUE(Run(sampling, [&] { return !engine.exports.empty(); }));
    EXPECT_EQ(engine.exports.front(), std::make_pair(1, 9));

    // A forced next step ends the second acquisition at once.
    ASSERT_TRUE(Run(sampling, [&] { return sampling->GetStepNumber() == 14; }));
    EXPECT_TRUE(sampling->AllowForcedNextStep());
    sampling->NextStep();
    engine.GetProtocolEngine()->ServiceTick();
    EXPECT_EQ(sampling->GetStepNumber(), 15);
    EXPECT_FALSE(sampling->AllowForcedNextStep());

    Run(sampling, [&] { return engine.exports.size() == 3; });
    const std::vector<std::pair<int, int>> expected = {{1, 9}, {2, 18}, {3, 27}};
    EXPECT_EQ(engine.exports, expected);
    EXPECT_EQ(engine.calls, QStringList({QStringLiteral("low voltage"), QStringLiteral("10x gain"),
                                         QStringLiteral("high voltage"), QStringLiteral("normal gain")}));
    EXPECT_TRUE(engine.log.contains(QStringLiteral("Sampling Protocol completed")));
    EXPECT_NE(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
}

TEST_F(TubeRig, AdjustSettingsRunsToTheFirstReplicate)
{
    auto* adjust = Find<CZarvoCheckVimo2AdjustSettingsProtocol>();
    ASSERT_NE(adjust, nullptr);
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(adjust, 0), 0);
    Run(adjust, [] { return false; });
    EXPECT_TRUE(engine.log.contains(QStringLiteral("AdjustSettings Protocol Started")));
    EXPECT_TRUE(engine.log.contains(QStringLiteral("AdjustSettings Protocol completed")));
    EXPECT_NE(adjust->GetStatus(), CZarvoProtocol::ProtocolRunning);
}
