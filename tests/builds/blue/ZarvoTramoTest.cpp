// The membrane-marker apoptosis build: its step tables, protocol pairs, layout, serial-number rule and
// result row, in-process over a test driver; rows of generated quadrant cells are recomputed from the data
// sets by an independent Python check.
#include "CZarvoTramoAssayEngine.h"
#include "BlueBuildTestKit.h"
#include "ZarvoTramoBlue.h"
#include "ZarvoTramoSteps.h"

#include "base/CZarvoHandleRegistry.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace ZarvoBlueProtocols;

using BlueBuildTestKit::NameOf;

// The using-declarations make three inherited members public so tests can swap the protocol list
// and set or read the user names directly. Nothing is overridden, so the engine under test behaves
// as the real one.
struct Tramo : CZarvoTramoAssayEngine
{
    using CZarvoAssayEngine::m_strFullUserName;
    using CZarvoAssayEngine::m_strUserName;
    using CZarvoAssayEngine::m_vecProtocols;
};

using Rig = BlueBuildTestKit::GatingRig<Tramo, 3>;

// A base keyword that cannot be written (no file here) fails the data set instead of passing as written.
TEST(TramoEngine, ABaseKeywordThatCannotBeWrittenFailsTheDataSet)
{
    // The status check comes first so that the non-zero answer below can be put down to the null
    // file and not to a rig that failed to start.
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    EXPECT_NE(rig.engine.BeginWriteFCS(nullptr), 0);
}

TEST(TramoSteps, TheFourTablesEqualTheirTranscriptionAndAreWellFormedXml)
{
    // Each table is passed by address under the name it is to be reported and matched by, all four
    // in one call. A step changed in a table therefore needs the same change in its transcription.
    BlueBuildTestKit::ExpectTranscription({{"Tramo tube adjust settings", &ZarvoTramoSteps::Steps().TubeAdjustSettings()},
                                             {"Tramo tube sampling", &ZarvoTramoSteps::Steps().TubeSampling()},
                                             {"Tramo blue adjust settings", &ZarvoTramoSteps::Steps().BlueAdjustSettings()},
                                             {"Tramo blue sampling", &ZarvoTramoSteps::Steps().BlueSampling()}},
                                            QStringLiteral(ZARVO_TRAMO_STEPS));
}

// Names come back in list order, so comparing the result with an expected list checks the order of
// the protocols as well as their presence. The protocols stay owned by whoever holds the list.
QStringList ProtocolNames(Tramo& engine)
{
    QStringList names;
    for (CZarvoProtocol* protocol : engine.m_vecProtocols)
        names << protocol->GetProtocolName();
    return names;
}

TEST(TramoSteps, TheTubeDriverGetsTheTubePairWithPumpResetAndAnyOtherDriverTheBluePair)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    // Expected list for the rig's own driver. It serves again for the detached driver, and its
    // last two entries follow the pump reset in the tube list.
    const QStringList blue{ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling,
                           QStringLiteral("Quick Clean Protocol"), QStringLiteral("Back Flush Protocol")};
    EXPECT_EQ(ProtocolNames(rig.engine), blue);
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.engine.m_vecProtocols[0]);
    ASSERT_NE(adjust, nullptr);
    // Addresses are compared, not contents: the protocol has to refer to the shared table itself,
    // so an equal copy would fail here.
    EXPECT_EQ(&adjust->Table(), &ZarvoTramoSteps::Steps().BlueAdjustSettings());
    EXPECT_EQ(adjust->GetStepCount(), 17);

    // The protocol list again on the single-tube driver, and on the simulated one.
    std::vector<CZarvoProtocol*> prepared;
    // Swapping with an empty vector parks the rig's own protocols and leaves the engine's list
    // empty. The names read after PrepareProtocols then come from that call alone, and the parked
    // ones can be put back at the end.
    prepared.swap(rig.engine.m_vecProtocols);
    CZarvoInstrumentDriverTivan tube;
    rig.engine.SetInstrumentDriver(&tube);
    rig.engine.PrepareProtocols();
    EXPECT_EQ(ProtocolNames(rig.engine),
              (QStringList{ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling,
                           QStringLiteral("Pump Reset Protocol"), blue[2], blue[3]}));
    auto* tubeSampling = dynamic_cast<CZarvoBlueStepProtocol*>(rig.engine.m_vecProtocols[1]);
    ASSERT_NE(tubeSampling, nullptr);
    EXPECT_EQ(&tubeSampling->Table(), &ZarvoTramoSteps::Steps().TubeSampling());
    // These protocols were made for this test's temporary driver and the list holds plain
    // pointers, so they are deleted by hand. The clear that follows is needed too: without it the
    // freed pointers would still be in the list when the next one is prepared.
    for (CZarvoProtocol* protocol : rig.engine.m_vecProtocols)
        delete protocol;
    rig.engine.m_vecProtocols.clear();
    CZarvoInstrumentDriverDetached detached;
    rig.engine.SetInstrumentDriver(&detached);
    rig.engine.PrepareProtocols();
    EXPECT_EQ(ProtocolNames(rig.engine), blue);
    for (CZarvoProtocol* protocol : rig.engine.m_vecProtocols)
        delete protocol;
    // The engine gets its first protocols back, while the pointers just deleted move into the
    // local vector, which frees no pointees when it goes out of scope. The driver is restored as
    // well, because the tube and detached drivers are destroyed before the rig, and the engine
    // must not be left pointing at either.
    rig.engine.m_vecProtocols.swap(prepared);
    rig.engine.SetInstrumentDriver(&rig.driver);
}

TEST(TramoSteps, SamplingLogsItsSampleAtTheStartAndNoTableCarriesASpeedRule)
{
    Rig rig;
    BlueBuildTestKit::AdjustSettings(rig.engine);
    // The counter is set to a recognisable 7 and the log emptied after the settings protocol has
    // been dealt with, so the entry found below must come from the start of sampling and must
    // carry the current sample number.
    rig.engine.SetSampleCounter(7);
    rig.engine.ResetLogFile();
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(rig.engine.FindProtocol(ZarvoProtocolNames::kSampling, sampling), 0);
    // The qualified name calls the base class function directly, past any override. Speed 3 is
    // then a marker: reading 3 again after OnStart shows that starting the protocol left the speed
    // alone.
    rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(3);
    sampling->OnStart();
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 7")), -1) << log.toStdString();
    int speed = 0;
    rig.engine.GetCapillaryRunSpeed(speed);
    EXPECT_EQ(speed, 3);
    // A rule step of 0 stands for a table without a speed rule, and the last step of each table
    // must have a duration of 0. Both hold for the tube pair and the blue pair alike.
    for (const ProtocolTable* table : {&ZarvoTramoSteps::Steps().TubeAdjustSettings(), &ZarvoTramoSteps::Steps().TubeSampling(),
                                       &ZarvoTramoSteps::Steps().BlueAdjustSettings(), &ZarvoTramoSteps::Steps().BlueSampling()})
    {
        EXPECT_EQ(table->rule.step, 0);
        EXPECT_EQ(table->steps.back().ms, 0);
    }
}

// ---- layout -------------------------------------------------------------------------------------------

TEST(TramoEngine, NamesParametersRegionsGatesAndDefaultVoltages)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    QString text;
    rig.engine.GetName(text);
    EXPECT_EQ(text, QStringLiteral("Tramo"));
    rig.engine.GetExtName(text);
    EXPECT_EQ(text, QStringLiteral("TRM"));
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // The position in this array is the parameter index used throughout the tests: markers,
    // channel pairs and the rows filled by Generate all count in this order. The first seven
    // entries are linear and the last three are the logarithmic partners, hence the test p < 7
    // below: TimeMax at 6 expects 1, FSCLogMax at 7 expects 0.
    const char* names[10][2] = {{"FSCMax", "FS-P"},   {"FSCWidth", "FS-W"},   {"PM1Max", "FL1-P"},
                                {"PM1Width", "FL1-W"}, {"PM2Max", "FL2-P"},   {"PM2Width", "FL2-W"},
                                {"TimeMax", "TIME"},   {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
                                {"PM2LogMax", "FL2-PL"}};
    CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(repository);
    ASSERT_NE(pairs, nullptr);
    for (int p = 0; p < 10; ++p)
    {
        QString longName, shortName;
        ASSERT_EQ(repository->GetParameterName(p, longName, shortName), 0);
        EXPECT_EQ(longName, QLatin1String(names[p][0])) << p;
        EXPECT_EQ(shortName, QLatin1String(names[p][1])) << p;
        int linear = -1, kind = -1;
        pairs->GetParamType(p, linear, kind);
        EXPECT_EQ(linear, p < 7 ? 1 : 0) << p;
    }
    const char* regions[3] = {"Non Excess Debris", "Annexin V - PE", "7 - AAD"};
    // The typed accessor proves that region 0 is a rectangle before the loop compares names, which
    // it does through base pointers without looking at the kind of region.
    ASSERT_NE(rig.RegionAt<CZarvoRectRegion>(0), nullptr);
    for (int r = 0; r < 3; ++r)
    {
        CZarvoRegion* region = nullptr;
        rig.Gating().GetRegionAt(r, region);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(NameOf(region), QLatin1String(regions[r]));
    }
    // Parameters 8 and 9 are FL1-PL and FL2-PL in the name table above, so both markers cut on
    // logarithmic values. That is why their intercepts are given in decades elsewhere in these
    // tests.
    EXPECT_EQ(rig.RegionAt<CZarvoDotPlotMarker>(1)->GetXParameter(), 8);
    EXPECT_EQ(rig.RegionAt<CZarvoDotPlotMarker>(2)->GetXParameter(), 9);
    // Gate 0 stands alone. After it come six pairs, the plain gate at the odd index and its dot
    // plot gated twin at the next even one. Apply and the session test select gates by this
    // parity, so a gate inserted in the middle would upset them as well.
    const char* gates[13] = {"Non Excess Debris",
                             "Nuclear Debris",
                             "Nuclear Debris Dot Plot Gated",
                             "Late Apoptotic Cells",
                             "Late Apoptotic Cells Dot Plot Gated",
                             "Live Healthy Cells",
                             "Live Healthy Cells Dot Plot Gated",
                             "Early Apoptotic Cells",
                             "Early Apoptotic Cells Dot Plot Gated",
                             "Annexin V Positive",
                             "Annexin V Positive Dot Plot Gated",
                             "7-AAD Positive",
                             "7-AAD Positive Dot Plot Gated"};
    ASSERT_EQ(rig.Gating().GetGateCount(), 13);
    for (int g = 0; g < 13; ++g)
    {
        EXPECT_EQ(NameOf(rig.GateAt(g)), QLatin1String(gates[g]));
        EXPECT_TRUE(rig.GateAt(g)->IsActive()) << g;
    }
    QString definition;
    rig.GateAt(0)->GetDefinition(definition);
    EXPECT_EQ(definition, QStringLiteral("R0"));
    // Gate 8 is the twin of the early apoptotic gate: inside the rectangle, positive for the first
    // marker and not for the second. This matches the generated population at 3.0 and 1.0 decades.
    rig.GateAt(8)->GetDefinition(definition);
    EXPECT_EQ(definition, QStringLiteral("R0 AND R1 AND (NOT R2)"));
    const short* settings = rig.engine.GetApplicationParamsArray();
    EXPECT_EQ(settings[2], 500);
    EXPECT_EQ(settings[3], 500);
    EXPECT_EQ(settings[14], 50);
    int volts = 0;
    // The voltage is read from the driver, not from the settings array, so the test covers the
    // value the instrument holds.
    rig.driver.Run().GetPMHighVoltage(1, volts);
    EXPECT_EQ(volts, 500);
    // The comparison is exact on purpose of the digits: pi/180 at full precision is about 7.5e-9
    // smaller, which is several float steps away, so replacing the constant with a computed value
    // would fail here and could shift results at a cursor's edge.
    EXPECT_EQ(CZarvoTramoAssayEngine::kDegreeFactor, 0.0174533f);
}

TEST(TramoEngine, ForwardScatterChannelByTheDriversChannelCountAndFourWithoutDriver)
{
    struct Case
    {
        int channels;
        int fsc;
    };
    // Drivers with three or four channels put forward scatter on channel 3, one with five puts it
    // on channel 4. A fresh rig is built for each case because the channel count is fixed when the
    // driver is constructed.
    for (const Case c : {Case{3, 3}, Case{4, 3}, Case{5, 4}})
    {
        SCOPED_TRACE(c.channels);
        Rig rig(c.channels);
        ASSERT_EQ(rig.status, 0);
        const auto& channels = CZarvoEventRepository2011::Of(rig.engine.GetActiveEventRepository())->ChannelPairs();
        // Each channel maps to a pair of parameter indices, linear peak first and its logarithm
        // second: (0, 7) is FS-P with FS-PL. The dyes are crossed: channel 1 fills the FL2 pair
        // (4, 9) and channel 2 the FL1 pair (2, 8).
        EXPECT_EQ(channels.at(c.fsc), std::make_pair(0, 7));
        EXPECT_EQ(channels.at(1), std::make_pair(4, 9));
        EXPECT_EQ(channels.at(2), std::make_pair(2, 8));
        // The driver's own map goes from tube number to linear peak: 0 to FL1-P, 1 to FL2-P. The
        // default of -1 is no parameter index, so a missing entry fails instead of looking like
        // parameter 0.
        EXPECT_EQ(rig.driver.PMTParamMap().value(0, -1), 2);
        EXPECT_EQ(rig.driver.PMTParamMap().value(1, -1), 4);
        EXPECT_FALSE(rig.driver.PMTParamMap().contains(2));

        // The mapping is made in PrepareEventDetection, so it has to run again after the driver is
        // taken away. In the three- and four-channel cases forward scatter then moves from channel
        // 3 to 4, and the count of 0 shows that the old entry is gone rather than kept beside the
        // new one.
        rig.engine.SetInstrumentDriver(nullptr);
        ASSERT_EQ(rig.engine.PrepareEventDetection(), 0);
        const auto& without = CZarvoEventRepository2011::Of(rig.engine.GetActiveEventRepository())->ChannelPairs();
        EXPECT_EQ(without.at(4), std::make_pair(0, 7));
        EXPECT_EQ(without.count(3), 0u);
        rig.engine.SetInstrumentDriver(&rig.driver);
    }
}

// ---- compatibility --------------------------------------------------------------------------------------

TEST(TramoReading, AssayTypeFirstThenTheSerialNumberOfTheConnectedInstrument)
{
    QTemporaryDir dir;
    BlueBuildTestKit::ExpectAssayTypeThenSerialNumber<Rig, Tramo>(QDir(dir.path()), QStringLiteral("TRAMO"),
                                                                  QStringLiteral("ORBANEL"), 3);
    // The file is left in the directory by the call above, so this has to come after it. Searching
    // the raw bytes checks the keyword as it stands on disk, without going through the reader.
    QFile raw(QDir(dir.path()).filePath(QStringLiteral("TRAMO-S-1.fcs")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_NE(raw.readAll().indexOf("ZRV$ASSAYTYPE/TRAMO/"), -1);
}

// ---- result row ---------------------------------------------------------------------------------------

struct Population
{
    // Centres of the two dye signals as powers of ten: 3.0 means a linear peak around 1000. With a
    // spread of 0.12, centres at 1.0 and 3.0 lie more than eight standard deviations from an
    // upright cursor at 2.0, so the counts per quadrant are known in advance.
    double fl1;
    double fl2;
    int count;
};
// Nuclear debris (Q1), late apoptotic (Q2), live (Q3), early apoptotic (Q4), in decades.
const Population kPopulations[] = {{1.0, 3.0, 250}, {3.0, 3.0, 400}, {1.0, 1.0, 1000}, {3.0, 1.0, 600}};
// With the four populations this makes 250 + 400 + 1000 + 600 + 150 = 2400 events, the total
// expected further down. Changing a count here means changing those numbers too.
constexpr int kExcessDebris = 150;
// The first and third values, 1.5 and 3.5, bracket the cells' forward scatter centre of 2.5, while
// the excess debris at 0.6 lies 7.5 standard deviations below the lower edge. The rectangle
// therefore parts the two groups cleanly.
const float kRect[4] = {1.5f, 0.0f, 3.5f, 4.0f};

// A fixed seed repeats the same events within one build. C++ fixes neither the algorithm of
// normal_distribution nor the order in which the arguments of add are evaluated, so single values
// can differ between compilers; tests should rest on counts or on a recount, not on a literal
// value of an event.
void Generate(CZarvoEventRepository& repository, int scale = 1, unsigned seed = 48)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(0.0, 0.12);
    auto add = [&](double fsc, double fl1, double fl2, float time)
    {
        float* row = nullptr;
        // An event the repository refuses is dropped without a failure at this point; it would
        // show only later, as a total below 2400.
        if (repository.CreateEventA(row) != 0)
            return;
        // The values follow the parameter order of the layout test: peaks and widths in turn,
        // time, then the three logarithms. Peak and logarithm are written from the same number, so
        // they agree: a forward scatter of 2.5 gives about 316 at index 0 and 2.5 at index 7.
        const double values[10] = {std::pow(10.0, fsc), 6, std::pow(10.0, fl1), 5, std::pow(10.0, fl2), 5,
                                   time, fsc, fl1, fl2};
        for (int p = 0; p < 10; ++p)
            row[p] = static_cast<float>(values[p]);
    };
    // Raised by one before each event is stored, so times run from 1 upwards with no repeats,
    // through populations and debris alike.
    float time = 0.0f;
    for (int s = 0; s < scale; ++s)
    {
        for (const Population& population : kPopulations)
            for (int i = 0; i < population.count; ++i)
                add(2.5 + spread(random), population.fl1 + spread(random), population.fl2 + spread(random), time += 1);
        // Excess debris: low forward scatter, both dyes negative.
        for (int i = 0; i < kExcessDebris; ++i)
            add(0.6 + spread(random), 1.0 + spread(random), 1.0 + spread(random), time += 1);
    }
}

// One cursor position and gate choice for a run. In both arrays the first value is the marker's
// intercept in decades and the second its angle in degrees; twins picks the dot plot gated gates
// in place of the plain ones, and nonExcess switches gate 0.
struct Setting
{
    float annexin[2];
    float aad[2];
    bool twins;
    bool nonExcess;
};

void Apply(Rig& rig, const Setting& s)
{
    rig.RegionAt<CZarvoRectRegion>(0)->SetRect(kRect[0], kRect[1], kRect[2], kRect[3]);
    rig.RegionAt<CZarvoDotPlotMarker>(1)->SetIntercept(s.annexin[0]);
    rig.RegionAt<CZarvoDotPlotMarker>(1)->SetAngle(s.annexin[1]);
    rig.RegionAt<CZarvoDotPlotMarker>(2)->SetIntercept(s.aad[0]);
    rig.RegionAt<CZarvoDotPlotMarker>(2)->SetAngle(s.aad[1]);
    rig.GateAt(0)->SetState(s.nonExcess);
    // Just one gate of each pair is switched on. With twins true, gate 2 gives true == true and is
    // active while gate 1 gives false == true and is not; with twins false it is the other way
    // round.
    for (int g = 1; g < 13; ++g)
        rig.GateAt(g)->SetState((g % 2 == 0) == s.twins);
}

QStringList RowCells(const QString& path, int row = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    return lines.value(7 + row).split(QLatin1Char(','));
}

class TramoEndToEnd : public testing::TestWithParam<Setting>
{
};

TEST_P(TramoEndToEnd, RowsAgreeWithAnIndependentRecount)
{
    const Setting s = GetParam();
    QTemporaryDir dir;
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    Apply(rig, s);
    // The comma is deliberate: left as it is in the row, it would add a cell and move what
    // follows.
    rig.engine.m_strUserName = QStringLiteral("lab, bench 2");
    const QString session = dir.filePath(QStringLiteral("t.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("t.csv"));
    // The seed depends on the sample number, so the samples written to the session hold different
    // events and a row belonging to the wrong sample can be told apart.
    BlueBuildTestKit::WriteSamples(rig.engine, session, csvPath, QStringLiteral("Apop"), 200000,
                                   [&](CZarvoEventRepository& repository, int sample) { Generate(repository, 1, 48 + sample); });
    // A fatal assertion inside a helper only leaves the helper. Without this check the test would
    // go on to compare files that may not have been written.
    if (HasFatalFailure())
        return;

    // Expected counts in quadrant order Q1 to Q4, joined below as 250,400,1000,600. The debris
    // count is passed separately, because those events share the live cells' dye values and differ
    // only in forward scatter.
    QStringList truth;
    for (const Population& population : kPopulations)
        truth << QString::number(population.count);
    auto pair = [](const float* v) { return QStringLiteral("%1,%2").arg(v[0]).arg(v[1]); };
    BlueBuildTestKit::ExpectCheckPasses({QStringLiteral(ZARVO_TRAMO_CHECK), session, csvPath, QStringLiteral("--annexin"), pair(s.annexin),
                 QStringLiteral("--aad"), pair(s.aad), QStringLiteral("--rect"),
                 QStringLiteral("%1,%2,%3,%4").arg(kRect[0]).arg(kRect[1]).arg(kRect[2]).arg(kRect[3]),
                 QStringLiteral("--quadrants"), s.twins ? QStringLiteral("twin") : QStringLiteral("plain"),
                 QStringLiteral("--nonexcess"), s.nonExcess ? QStringLiteral("on") : QStringLiteral("off"),
                 QStringLiteral("--truth"), truth.join(QLatin1Char(',')), QStringLiteral("--debris"),
                 QString::number(kExcessDebris)});
}

// The four sets cover each combination of plain or twin gates with the excess debris gate on or
// off. Plain gates go with upright cursors, twins with rotated ones, and the last set turns one
// cursor the opposite way.
INSTANTIATE_TEST_SUITE_P(Cursors, TramoEndToEnd,
                         testing::Values(Setting{{2.0f, 0.0f}, {2.0f, 0.0f}, false, true},
                                         Setting{{2.0f, 8.0f}, {2.1f, 6.0f}, true, true},
                                         Setting{{2.0f, 0.0f}, {2.0f, 0.0f}, false, false},
                                         Setting{{1.9f, -8.0f}, {2.0f, 5.0f}, true, false}));

// A session written by the build is read back through the exports by a fresh engine: the regions and gates
// come back with the data set, and the CSV exported from the session repeats the rows appended live.
// The Tramo engine made through the exports on a three-channel test instrument, shut down and its
// instrument's handle forgotten at the end.
struct ExportedTramo
{
    // Declared first, so the driver is built before the handle and engine that refer to it, and it
    // is still alive while the destructor's body shuts the engine down.
    CTestInstrumentDriver driver{3, 20000, 12};
    ZarvoHandle driverHandle = 0;
    ZarvoHandle engine = 0;
    int status = -1;
    ExportedTramo()
    {
        driver.SettingsImage()[476] = 0;
        driver.Run().SetFlowConstant(0.1f);
        // The cast hands the registry a pointer to the driver base class rather than to the test
        // class, so the type registered is the interface.
        driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                            CZarvoHandleRegistry::Kind::Driver);
        engine = CreateZarvoTramoAssayEngine(driverHandle, &status);
    }
    // The engine goes first, while its driver still exists and is registered; the handle is
    // forgotten after that. An engine handle of 0 means the factory gave none, and there is
    // nothing to shut down.
    ~ExportedTramo()
    {
        if (engine)
            ShutdownZarvoAssayEngine(engine);
        CZarvoHandleRegistry::Instance().Remove(driverHandle, CZarvoHandleRegistry::Kind::Driver);
    }
    // A copy would shut down the same engine and remove the same handle a second time.
    ExportedTramo(const ExportedTramo&) = delete;
    ExportedTramo& operator=(const ExportedTramo&) = delete;
};

TEST(TramoSessions, ASessionReadBackThroughTheExportsRestoresRegionsGatesAndItsRows)
{
    // A fresh engine has all thirteen gates active, as the layout test shows. This setting turns
    // gate 0 and the odd gates off, so the states found after reading cannot be mistaken for
    // defaults.
    const Setting s{{2.0f, 8.0f}, {2.1f, 6.0f}, true, false};
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("t.fcs"));
    const QString live = dir.filePath(QStringLiteral("live.csv"));
    const QString exported = dir.filePath(QStringLiteral("export.csv"));
    {
        Rig rig;
        ASSERT_EQ(rig.status, 0);
        Apply(rig, s);
        CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
        CZarvoFCSSession* open = nullptr;
        CZarvoCSVFile* csv = nullptr;
        ASSERT_EQ(files->OpenFCSSession(session.toUtf8().constData(), ZarvoAppend, open, false, false), 0);
        ASSERT_EQ(files->OpenCSVFile(live.toUtf8().constData(), ZarvoAppend, csv), 0);
        for (int sample = 1; sample <= 2; ++sample)
        {
            rig.engine.SetSampleCounter(sample);
            rig.engine.SetSampleID(QStringLiteral("Apop %1").arg(sample));
            CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
            // Emptied for each sample, so a data set holds its own 2400 events and not those of
            // the sample before.
            repository->ClearAllEvents();
            Generate(*repository, 1, 60 + sample);
            repository->SetNumReadingsProcessed(200000);
            // Events are evaluated against the regions first, then the gates, and both before the
            // appends, because the live row has to show the results of this sample and not of an
            // earlier one.
            rig.Gating().EvaluateAllEvents();
            rig.Gating().EvaluateAllActiveGates();
            ASSERT_EQ(files->AppendFCSDataset(open, true), 0);
            ASSERT_EQ(files->AppendCSVDataset(csv), 0);
        }
        ASSERT_EQ(files->CloseCSVFile(csv), 0);
        ASSERT_EQ(files->CloseFCSSession(open, nullptr), 0);
    }

    const ExportedTramo made;
    const ZarvoHandle engine = made.engine;
    ASSERT_NE(engine, 0);
    ASSERT_EQ(made.status, 0);
    CZarvoRegionGatingEngine* gating = ZarvoExports::Engine(engine)->GetRegionGatingEngine();
    const ZarvoHandle read = ZarvoAssayEngine_OpenFCSSession(engine, session.toUtf8().constData(), ZarvoRead, false, false);
    ASSERT_GT(read, 0);
    // Data sets are counted from 0, so this is the second of the two written. Apply ran once
    // before both, so either one carries the same regions and gates.
    EXPECT_EQ(ZarvoAssayEngine_ReadFCSDatasetRegionsGates(engine, read, 1), 0);
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(gating->GetRegionAt(0, region), 0);
    float rect[4] = {};
    ASSERT_NE(dynamic_cast<CZarvoRectRegion*>(region), nullptr);
    dynamic_cast<CZarvoRectRegion*>(region)->GetRect(rect[0], rect[1], rect[2], rect[3]);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(rect[k], kRect[k]) << k;
    ASSERT_EQ(gating->GetRegionAt(1, region), 0);
    ASSERT_NE(dynamic_cast<CZarvoDotPlotMarker*>(region), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<CZarvoDotPlotMarker*>(region)->GetAngle(), s.annexin[1]);
    for (int g = 0; g < 13; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(g, gate), 0);
        EXPECT_EQ(gate->IsActive(), g == 0 ? s.nonExcess : (g % 2 == 0) == s.twins) << g;
    }
    EXPECT_EQ(ZarvoAssayEngine_ReadFCSDataset(engine, read, 0), 0);
    // The total counts all generated events, excess debris included: gates select events for
    // results but do not remove them from the data set.
    EXPECT_EQ(ZarvoExports::Engine(engine)->GetActiveEventRepository()->GetNumEvents(), 2400);
    EXPECT_EQ(ZarvoAssayEngine_ExportToCSVFile(engine, read, exported.toUtf8().constData(), 0, nullptr), 0);
    for (int row = 0; row < 2; ++row)
    {
        // 79 cells, each closed by its comma.
        const QStringList cells = RowCells(exported, row);
        EXPECT_EQ(cells.size(), 80) << row;
        EXPECT_EQ(cells, RowCells(live, row)) << row;
    }
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(engine, read, nullptr), 0);
}

// A session file cut short or overwritten is damaged, not incompatible: opening it for analysis answers 0
// (not -1), and the reader's reason is there for the window to tell.
TEST(TramoSessions, ADamagedSessionIsToldAsUnreadableWithTheReadersReason)
{
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("t.fcs"));
    {
        Rig rig;
        ASSERT_EQ(rig.status, 0);
        CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
        CZarvoFCSSession* open = nullptr;
        ASSERT_EQ(files->OpenFCSSession(session.toUtf8().constData(), ZarvoAppend, open, false, false), 0);
        for (int sample = 1; sample <= 2; ++sample)
        {
            rig.engine.SetSampleCounter(sample);
            CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
            repository->ClearAllEvents();
            Generate(*repository, 1, 70 + sample);
            repository->SetNumReadingsProcessed(200000);
            ASSERT_EQ(files->AppendFCSDataset(open, true), 0);
        }
        ASSERT_EQ(files->CloseFCSSession(open, nullptr), 0);
    }
    QFile whole(session);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // Makes sure the cuts below are real ones: at more than 4000 bytes, both the first 40 bytes
    // and the file less its last 1500 are true parts of the session.
    ASSERT_GT(bytes.size(), 4000);

    const ExportedTramo made;
    const ZarvoHandle engine = made.engine;
    ASSERT_NE(engine, 0);
    struct Case
    {
        const char* what;
        QByteArray content;
        bool readable;
    };
    QByteArray overwritten = bytes;
    // Six bytes replace six, the length of the version identifier that opens an FCS file. The size
    // and all offsets stay as they were, so the version is the only thing wrong.
    overwritten.replace(0, 6, "XXXXXX");
    const Case cases[] = {
        {"the whole file", bytes, true},
        {"cut inside the first data set's header", bytes.left(40), false},
        {"cut inside the second data set", bytes.left(bytes.size() - 1500), false},
        {"its version overwritten", overwritten, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("case.fcs"));
        // The cases share one path, so the file has to be truncated: a short case would otherwise
        // keep the tail of the longer one written before it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(c.content), c.content.size());
        out.close();
        const ZarvoHandle read = ZarvoAssayEngine_OpenFCSSession(engine, path.toUtf8().constData(), ZarvoRead, false, false);
        // Filled beforehand so that the readable case proves something: the call must write an
        // empty reason, and a buffer left untouched would still read "unchanged" and fail.
        char reason[256] = "unchanged";
        ASSERT_EQ(ZarvoAssayEngine_GetLastFileProblem(engine, reason, sizeof reason), 0);
        if (c.readable)
        {
            EXPECT_GT(read, 0);
            EXPECT_STREQ(reason, "");
            EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(engine, read, nullptr), 0);
        }
        else
        {
            EXPECT_EQ(read, 0);
            EXPECT_STRNE(reason, "");
        }
    }
}

TEST(TramoResults, CursorTimeVolumeAndDriverCasesOfOneRow)
{
    struct Case
    {
        const char* what;
        float annexin[2];
        float aad[2];
        QStringList cursor;
    };
    // Rotations 0: X = nearest(10^a1), Y = nearest(10^a2), halves going down.
    const Case cases[] = {
        {"rotations 0", {2.0f, 0.0f}, {1.5f, 0.0f}, {QStringLiteral(" 100"), QStringLiteral(" 32"), QStringLiteral(" 0"), QStringLiteral(" 0")}},
        {"a half degree rounds down", {1.0f, 2.5f}, {0.5f, -2.5f}, {QStringLiteral(" 10"), QStringLiteral(" 3"), QStringLiteral(" 2"), QStringLiteral(" -3")}},
        {"a little more rounds up", {1.0f, 2.51f}, {0.0f, 0.0f}, {QStringLiteral(" 10"), QStringLiteral(" 1"), QStringLiteral(" 3"), QStringLiteral(" 0")}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        // No events are generated, since the four cursor cells depend on the markers alone. In the
        // second case 10^0.5 = 3.16 gives 3, the angle 2.5 gives 2 and -2.5 gives -3, because a
        // half goes towards the smaller number, not towards zero.
        Apply(rig, {{c.annexin[0], c.annexin[1]}, {c.aad[0], c.aad[1]}, false, true});
        const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".csv"));
        CZarvoCSVFile* csv = nullptr;
        ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
        ASSERT_EQ(rig.engine.WriteCSV(csv), 0);
        rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
        const QStringList cells = RowCells(path);
        ASSERT_EQ(cells.size(), 80);
        EXPECT_EQ(cells.mid(62, 4), c.cursor);
    }

    // No volume (no readings): every concentration and the cells per microlitre are 0, the rest written.
    // Without a driver the voltages and gain are 0 and the serial number is empty.
    Rig rig;
    Apply(rig, {{2.0f, 0.0f}, {2.0f, 0.0f}, false, true});
    Generate(*rig.engine.GetActiveEventRepository());
    rig.Gating().EvaluateAllEvents();
    rig.Gating().EvaluateAllActiveGates();
    // Taken away only after gating, just before the row is written, so the event counts are there
    // while the cells that come from the instrument fall back to 0.
    rig.engine.SetInstrumentDriver(nullptr);
    const QString path = dir.filePath(QStringLiteral("novolume.csv"));
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    ASSERT_EQ(rig.engine.WriteCSV(csv), 0);
    ASSERT_EQ(rig.engine.WriteCSV(csv), 0);
    rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
    rig.engine.SetInstrumentDriver(&rig.driver);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Instrument Serial Number - "));
    // A second row on a file that is not empty comes without a header.
    ASSERT_EQ(lines.size(), 10);
    // Splitting gives ten pieces: seven header lines, the two rows at 7 and 8, and an empty piece
    // after the last line end. A repeated header would raise that number. Equal rows also show
    // that writing one changes nothing the next depends on.
    EXPECT_EQ(lines[7], lines[8]);
    const QStringList cells = lines[7].split(QLatin1Char(','));
    EXPECT_EQ(cells[2], QStringLiteral(" 2400"));
    EXPECT_EQ(cells[3], QStringLiteral(" 0.00"));
    for (int c = 10; c < 16; ++c)
        EXPECT_EQ(cells[c], QStringLiteral(" 0.00")) << c;
    // This cell needs events but no volume, so it has to stay filled while the concentrations
    // around it are 0.
    EXPECT_NE(cells[22], QStringLiteral(" 0.00"));
    EXPECT_EQ(cells[66], QStringLiteral(" 0.0"));
    EXPECT_EQ(cells.mid(72, 3), (QStringList{QStringLiteral(" 0"), QStringLiteral(" 0"), QStringLiteral(" 0")}));
}

TEST(TramoResults, CommasOfTheUserNamesAreReplacedInTheRowOnlyNotInTheEngine)
{
    QTemporaryDir dir;
    Rig rig;
    rig.engine.m_strUserName = QStringLiteral("lab, bench 2");
    rig.engine.m_strFullUserName = QStringLiteral("Doe, Jane");
    const QString path = dir.filePath(QStringLiteral("u.csv"));
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    ASSERT_EQ(rig.engine.WriteCSV(csv), 0);
    rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
    const QStringList cells = RowCells(path);
    ASSERT_EQ(cells.size(), 80);
    // The two names are the last cells of the row, at 77 and 78. Each comma becomes a semicolon;
    // kept as it was, it would split a name in two and the size check above would fail.
    EXPECT_EQ(cells[77], QStringLiteral(" lab; bench 2"));
    EXPECT_EQ(cells[78], QStringLiteral(" Doe; Jane"));
    // The next data set still carries the names as they are.
    EXPECT_EQ(rig.engine.m_strUserName, QStringLiteral("lab, bench 2"));
    EXPECT_EQ(rig.engine.m_strFullUserName, QStringLiteral("Doe, Jane"));
}

TEST(TramoResults, AMissingGateOrRegionWritesNothing)
{
    QTemporaryDir dir;
    Rig rig;
    // A gating engine without the thirteenth gate.
    quint16 plots = 0;
    ASSERT_EQ(rig.Gating().RemoveGate(QStringLiteral("7-AAD Positive Dot Plot Gated"), plots), 0);
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    // The row is refused with 1, and the length of 0 shows that not even the header was written:
    // the gates have to be looked up before the first output, or the file would be left with a
    // header and no row.
    EXPECT_EQ(rig.engine.WriteCSV(csv), 1);
    EXPECT_EQ(csv->GetLength(), 0);
    rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
}

TEST(TramoExports, TheFactoryInitialisesOnTheDriverAndRefusesNone)
{
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                                          CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine = CreateZarvoTramoAssayEngine(driverHandle, &status);
    ASSERT_NE(engine, 0);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dynamic_cast<CZarvoTramoAssayEngine*>(ZarvoExports::Engine(engine)), nullptr);
    ShutdownZarvoAssayEngine(engine);
    // Preset to the success value, so the non-zero status can only have been written by the
    // factory when it was given no driver.
    status = 0;
    const ZarvoHandle none = CreateZarvoTramoAssayEngine(0, &status);
    EXPECT_NE(status, 0);
    // The test asks only for a failing status and leaves open whether a handle comes back with it;
    // one that does is shut down here.
    if (none)
        ShutdownZarvoAssayEngine(none);
}

} // namespace
