// The DNA-content build: its step tables, the sampling protocol's run-speed rule, the run-speed update of
// a running adjust-settings protocol, its layout, serial-number rule and result row; rows of generated
// G0/G1, S and G2/M cells are recomputed from the data sets by an independent Python check.
#include "CZarvoOrbanelAssayEngine.h"
#include "BlueBuildTestKit.h"
#include "ZarvoOrbanelBlue.h"
#include "ZarvoOrbanelSteps.h"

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
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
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

// The using declarations make protected members of the base public, so that tests can inspect and
// swap the protocol list without any change to the engine.
struct Orbanel : CZarvoOrbanelAssayEngine
{
    using CZarvoAssayEngine::m_strUserName;
    using CZarvoAssayEngine::m_vecProtocols;
};

using Rig = BlueBuildTestKit::GatingRig<Orbanel, 5>;

// A base keyword that cannot be written (no file here) fails the data set instead of passing as written.
TEST(OrbanelEngine, ABaseKeywordThatCannotBeWrittenFailsTheDataSet)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    EXPECT_NE(rig.engine.BeginWriteFCS(nullptr), 0);
}

TEST(OrbanelSteps, TheFourTablesEqualTheirTranscriptionAndAreWellFormedXml)
{
    BlueBuildTestKit::ExpectTranscription({{"Orbanel tube adjust settings", &ZarvoOrbanelSteps::Steps().TubeAdjustSettings()},
                                             {"Orbanel tube sampling", &ZarvoOrbanelSteps::Steps().TubeSampling()},
                                             {"Orbanel blue adjust settings", &ZarvoOrbanelSteps::Steps().BlueAdjustSettings()},
                                             {"Orbanel blue sampling", &ZarvoOrbanelSteps::Steps().BlueSampling()}},
                                            QStringLiteral(ZARVO_ORBANEL_STEPS));
}

TEST(OrbanelSteps, PairsByDriverClass)
{
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    // Reads the list anew at each call, so the same lambda serves before and after the protocols
    // are prepared again.
    auto names = [&rig]
    {
        QStringList list;
        for (CZarvoProtocol* protocol : rig.engine.m_vecProtocols)
            list << protocol->GetProtocolName();
        return list;
    };
    const QStringList blue{ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling,
                           QStringLiteral("Quick Clean Protocol"), QStringLiteral("Back Flush Protocol")};
    EXPECT_EQ(names(), blue);
    // Addresses are compared, not contents: the protocol has to refer to the shared table itself,
    // the one the transcription test examines.
    EXPECT_EQ(&rig.Protocol(ZarvoProtocolNames::kSampling)->Table(), &ZarvoOrbanelSteps::Steps().BlueSampling());
    std::vector<CZarvoProtocol*> prepared;
    // The protocols made for the blue driver are set aside, so PrepareProtocols starts with an
    // empty list and the names below are those of the tube driver alone.
    prepared.swap(rig.engine.m_vecProtocols);
    CZarvoInstrumentDriverTivan tube;
    rig.engine.SetInstrumentDriver(&tube);
    rig.engine.PrepareProtocols();
    // The tube driver gets one protocol more, the pump reset, placed between sampling and the
    // quick clean.
    EXPECT_EQ(names(), (QStringList{blue[0], blue[1], QStringLiteral("Pump Reset Protocol"), blue[2], blue[3]}));
    EXPECT_EQ(&rig.Protocol(ZarvoProtocolNames::kAdjustSettings)->Table(), &ZarvoOrbanelSteps::Steps().TubeAdjustSettings());
    // These protocols belong to no one once the old list is swapped back, so they are deleted
    // here. The swap then moves the dead pointers into the local vector, which is destroyed
    // without touching what they point to.
    for (CZarvoProtocol* protocol : rig.engine.m_vecProtocols)
        delete protocol;
    rig.engine.m_vecProtocols.swap(prepared);
    // The tube driver was declared after the rig and is destroyed before it. Without this line the
    // engine would be left pointing at a driver that no longer exists during its own teardown.
    rig.engine.SetInstrumentDriver(&rig.driver);
}

TEST(OrbanelSteps, TheBlueSamplingTimesItsAcquisitionByRunSpeedAfterLoggingTheSample)
{
    // The run speed set before the start, the speed expected after it, and the time the acquiring
    // step should then be allowed.
    struct Case
    {
        int speed;
        int speedAfter;
        long acquiringMs;
    };
    // Speed 1 allows ten minutes and speed 2 half of that. Speeds 3 and 5 are not kept: the start
    // puts the speed back to 1 and gives the ten minutes that go with it.
    for (const Case c : {Case{1, 1, 600000}, Case{2, 2, 300000}, Case{3, 1, 600000}, Case{5, 1, 600000}})
    {
        SCOPED_TRACE(c.speed);
        Rig rig;
        CZarvoBlueStepProtocol* sampling = rig.Protocol(ZarvoProtocolNames::kSampling);
        ASSERT_NE(sampling, nullptr);
        BlueBuildTestKit::AdjustSettings(rig.engine);
        rig.engine.SetSampleCounter(4);
        // The log is emptied just before the start, so the entry found below, with the sample
        // number 4 set above, was written by OnStart.
        rig.engine.ResetLogFile();
        rig.engine.SetCapillaryRunSpeed(c.speed);
        rig.driver.Run().calls.clear();
        ASSERT_EQ(sampling->OnStart(), 0);
        int speed = 0;
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.speedAfter);
        // The description is checked with the time, so a step inserted into the table shows up as
        // a wrong step and not merely as a wrong duration.
        EXPECT_EQ(sampling->Steps()[3].strDescription, QStringLiteral("Acquiring..."));
        EXPECT_EQ(sampling->Steps()[3].lnTimeAllocated, c.acquiringMs);
        // The rule never touches the motor.
        EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")), 0);
        QString log;
        rig.engine.GetAllLogEntries(0xF, log);
        EXPECT_NE(log.indexOf(QStringLiteral("Sampling Protocol Started for Sample # 4")), -1);
        // The adjust-settings protocols keep their times.
        EXPECT_EQ(rig.Protocol(ZarvoProtocolNames::kAdjustSettings)->Steps()[4].lnTimeAllocated, 10000);
    }
}

TEST(OrbanelExports, TheRunSpeedUpdateRestartsOnlyAnAdjustSettingsProtocol)
{
    // The clock is installed for the whole process, so it is declared outside the block. Engine
    // and driver end with the block, the source is then reset, and only after that does the clock
    // go.
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    {
        CTestInstrumentDriver driver(5, 20000, 12);
        driver.SettingsImage()[476] = 0;
        const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(
            static_cast<CZarvoInstrumentDriver*>(&driver), CZarvoHandleRegistry::Kind::Driver);
        int status = -1;
        const ZarvoHandle engine = CreateZarvoOrbanelAssayEngineBlue(driverHandle, &status);
        ASSERT_NE(engine, 0);
        EXPECT_EQ(status, 0);
        ZarvoHandle adjust = 0, sampling = 0;
        ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Adjust Settings Protocol", &adjust), 0);
        ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &sampling), 0);
        ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, adjust, 0), 0);
        // On to the steady flow at the slow speed.
        for (int tick = 0; tick < 100 && ZarvoProtocol_GetStatus(adjust) == 1; ++tick)
        {
            clock.Advance(100);
            ZarvoProtocol_NextStep(adjust);
            ZarvoExports::ProtocolEngine(engine)->ServiceTick();
            if (ZarvoExports::Protocol(adjust)->GetStepNumber() == 5)
                break;
        }
        ASSERT_EQ(ZarvoExports::Protocol(adjust)->GetStepNumber(), 5);
        ZarvoAssayEngine_SetCapillaryRunSpeed(engine, 2);
        // Clearing the calls after the new speed is set leaves only those of the update itself.
        // With the flow rate forced to 0, the 2 read back must come from the update as well.
        driver.Run().calls.clear();
        driver.Run().SetFlowRate(0);
        EXPECT_EQ(ZarvoAssayEngine_UpdateCapillaryRunSpeed(adjust), 0);
        EXPECT_EQ(driver.Run().calls, (QStringList{QStringLiteral("PrepareForCapillaryRun"), QStringLiteral("StartCapillaryRun")}));
        int flow = 0;
        driver.Run().GetFlowRate(flow);
        EXPECT_EQ(flow, 2);

        // The sampling protocol, a handle the library never gave and none at all: nothing happens.
        driver.Run().calls.clear();
        // The earlier update left the flow rate at 2, so it goes back to 0 here; otherwise an
        // unwanted restart at the same speed would not show.
        driver.Run().SetFlowRate(0);
        for (ZarvoHandle other : {sampling, ZarvoHandle(12345), ZarvoHandle(0)})
            EXPECT_EQ(ZarvoAssayEngine_UpdateCapillaryRunSpeed(other), 0);
        EXPECT_TRUE(driver.Run().calls.isEmpty()) << driver.Run().calls.join(QLatin1Char(' ')).toStdString();
        driver.Run().GetFlowRate(flow);
        EXPECT_EQ(flow, 0);
        // The adjust-settings protocol is still in its steady-flow step, so it is aborted before
        // the engine is shut down.
        ZarvoProtocolEngine_AbortProtocol(engine, adjust);
        ShutdownZarvoAssayEngine(engine);
    }
    ZarvoClock::SetSource(nullptr);
}

// ---- layout -------------------------------------------------------------------------------------------

TEST(OrbanelEngine, NamesParametersRegionsGatesVoltagesAndForwardScatter)
{
    for (const int channels : {3, 4, 5})
    {
        SCOPED_TRACE(channels);
        Rig rig(channels);
        ASSERT_EQ(rig.status, 0);
        QString text;
        rig.engine.GetName(text);
        EXPECT_EQ(text, QStringLiteral("Orbanel"));
        rig.engine.GetExtName(text);
        EXPECT_EQ(text, QStringLiteral("ORB"));
        QString longName, shortName;
        rig.engine.GetActiveEventRepository()->GetParameterName(6, longName, shortName);
        EXPECT_EQ(longName, QStringLiteral("Time"));
        EXPECT_EQ(shortName, QStringLiteral("TIME"));
        const auto& pairs = CZarvoEventRepository2011::Of(rig.engine.GetActiveEventRepository())->ChannelPairs();
        // Forward scatter moves with the instrument: key 4 on five channels, key 3 on three or
        // four. The pairs for keys 1 and 2 are the same on all of them. A pair names the parameter
        // for the height and the one for its level.
        EXPECT_EQ(pairs.at(channels == 5 ? 4 : 3), std::make_pair(0, 7));
        EXPECT_EQ(pairs.at(1), std::make_pair(4, 9));
        EXPECT_EQ(pairs.at(2), std::make_pair(2, 8));
        // The base's detector voltages.
        EXPECT_EQ(rig.engine.GetApplicationParamsArray()[2], 400);
        EXPECT_EQ(rig.engine.GetApplicationParamsArray()[3], 400);
        const char* regions[5] = {"Events of Interest", "PM2 R2", "PM2 R3", "PM2 R4", "PM2 R5"};
        ASSERT_NE(rig.RegionAt<CZarvoRectRegion>(0), nullptr);
        for (int r = 1; r < 5; ++r)
            EXPECT_EQ(NameOf(rig.RegionAt<CZarvoHistogramMarker>(r)), QLatin1String(regions[r]));
        // The order is not that of the marker numbers: marker 4 and its ungated twin come last, at
        // 7 and 8. The state strings of the end-to-end runs use these positions, so a reordering
        // would change their meaning.
        const char* gates[9][2] = {{"Events of Interest", "R0"}, {"Marker 1", "R0 AND R1"},
                                   {"Marker 2", "R0 AND R2"},     {"Marker 3", "R0 AND R3"},
                                   {"Ungated Marker 1", "R1"},    {"Ungated Marker 2", "R2"},
                                   {"Ungated Marker 3", "R3"},    {"Marker 4", "R0 AND R4"},
                                   {"Ungated Marker 4", "R4"}};
        ASSERT_EQ(rig.Gating().GetGateCount(), 9);
        for (int g = 0; g < 9; ++g)
        {
            EXPECT_EQ(NameOf(rig.GateAt(g)), QLatin1String(gates[g][0]));
            QString definition;
            rig.GateAt(g)->GetDefinition(definition);
            EXPECT_EQ(definition, QLatin1String(gates[g][1]));
        }
        // With no driver to ask, event detection still has to be prepared, and forward scatter
        // then sits at key 4 whatever the channel count was. The driver is put back for the rest
        // of the rig's life.
        rig.engine.SetInstrumentDriver(nullptr);
        ASSERT_EQ(rig.engine.PrepareEventDetection(), 0);
        EXPECT_EQ(CZarvoEventRepository2011::Of(rig.engine.GetActiveEventRepository())->ChannelPairs().at(4),
                  std::make_pair(0, 7));
        rig.engine.SetInstrumentDriver(&rig.driver);
    }
}

// A detected event's heights go to the parameters the repository maps to their channels: on five channels
// forward scatter is channel 4, side scatter (channel 3) feeds no parameter of this engine.
TEST(OrbanelEngine, HeightsFollowTheChannelMapOnFiveChannels)
{
    for (const int channels : {4, 5})
    {
        SCOPED_TRACE(channels);
        Rig rig(channels);
        // All the inputs differ, so a value tells which channel it came from. On five channels
        // parameter 0 must be 55 and parameter 7 must be 5.5; on four they are 44 and 4.4.
        float peaks[5] = {11.0f, 22.0f, 33.0f, 44.0f, 55.0f};
        float levels[5] = {1.1f, 2.2f, 3.3f, 4.4f, 5.5f};
        float values[10] = {};
        rig.engine.SetEventParameters(peaks, levels, channels, 5.0f, 100.0f, 0.5f, values);
        const int fsc = channels == 5 ? 4 : 3;
        EXPECT_FLOAT_EQ(values[0], peaks[fsc]);
        EXPECT_FLOAT_EQ(values[7], levels[fsc]);
        EXPECT_FLOAT_EQ(values[2], peaks[2]);
        EXPECT_FLOAT_EQ(values[8], levels[2]);
        EXPECT_FLOAT_EQ(values[4], peaks[1]);
        EXPECT_FLOAT_EQ(values[9], levels[1]);
        EXPECT_FLOAT_EQ(values[1], 5.0f);
        EXPECT_FLOAT_EQ(values[6], 0.5f);
    }
}

TEST(OrbanelReading, AssayTypeFirstThenTheSerialNumberOfTheConnectedInstrument)
{
    QTemporaryDir dir;
    BlueBuildTestKit::ExpectAssayTypeThenSerialNumber<Rig, Orbanel>(QDir(dir.path()), QStringLiteral("ORBANEL"),
                                                                    QStringLiteral("TRAMO"), 5);
}

// ---- result row ---------------------------------------------------------------------------------------

// G0/G1 at 200 on PM2, G2/M at twice that, S phase between; debris of low forward scatter all along PM2.
constexpr int kG1 = 1200;
// S events are spread evenly from 250 to 330 on PM2, wholly inside the second marker's 242 to 338,
// so all 500 are counted there.
constexpr int kS = 500;
constexpr int kG2 = 400;
constexpr int kDebris = 300;
// Forward scatter in decades by linear PM2. The cells lie at 2.5 and 2.6, the debris at 0.6 with a
// spread of 0.1, nine spreads below the lower edge of 1.5. The rectangle therefore removes the
// debris and keeps the cells.
const float kRect[4] = {1.5f, 100.0f, 3.5f, 600.0f};
// The first three markers enclose G0/G1, S and G2/M without overlapping; the fourth spans them
// all. Debris runs from 20 to 520 and so enters the ungated counts: the first marker, 64 wide,
// picks up about 300 × 64 / 500 = 38 of it.
const float kMarkers[4][2] = {{168.0f, 232.0f}, {242.0f, 338.0f}, {344.0f, 464.0f}, {100.0f, 600.0f}};

// The generator is local, so equal seeds give equal events and a caller gets different samples by
// changing the seed. The scale repeats the whole mixture, which multiplies all four counts.
void Generate(CZarvoEventRepository& repository, int scale = 1, unsigned seed = 147)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto add = [&](double fsc, double pm2)
    {
        float* row = nullptr;
        if (repository.CreateEventA(row) != 0)
            return;
        // The caller gives forward scatter in decades, so it goes unchanged to position 7 and as a
        // power of ten to position 0: 2.5 becomes about 316. PM2 comes in linear and is held at 1
        // or more before its logarithm.
        const double values[10] = {std::pow(10.0, fsc), 6, 40, 5, pm2, 5, 0, fsc, std::log10(40.0), std::log10(std::max(pm2, 1.0))};
        for (int p = 0; p < 10; ++p)
            row[p] = static_cast<float>(values[p]);
    };
    for (int s = 0; s < scale; ++s)
    {
        for (int i = 0; i < kG1; ++i)
            add(2.5 + 0.1 * unit(random), 200.0 + 8.0 * unit(random));
        for (int i = 0; i < kS; ++i)
            add(2.5 + 0.1 * unit(random), 250.0 + 80.0 * uniform(random));
        for (int i = 0; i < kG2; ++i)
            add(2.6 + 0.1 * unit(random), 400.0 + 16.0 * unit(random));
        for (int i = 0; i < kDebris; ++i)
            add(0.6 + 0.1 * unit(random), 20.0 + 500.0 * uniform(random));
    }
}

void Place(Rig& rig, const QString& states)
{
    rig.RegionAt<CZarvoRectRegion>(0)->SetRect(kRect[0], kRect[1], kRect[2], kRect[3]);
    for (int m = 0; m < 4; ++m)
        {
        // Region 0 is the rectangle, hence the shift by one: marker m sits in region m + 1.
        rig.RegionAt<CZarvoHistogramMarker>(m + 1)->SetLowerBound(kMarkers[m][0]);
        rig.RegionAt<CZarvoHistogramMarker>(m + 1)->SetUpperBound(kMarkers[m][1]);
    }
    // One character per gate, in gate order, so the string must hold nine. "101111111" turns off
    // gate 1, "Marker 1"; "000011101" leaves gates 4, 5, 6 and 8 on, the four ungated markers.
    for (int g = 0; g < 9; ++g)
        rig.GateAt(g)->SetState(states[g] == QLatin1Char('1'));
}

class OrbanelEndToEnd : public testing::TestWithParam<const char*>
{
};

TEST_P(OrbanelEndToEnd, RowsAgreeWithAnIndependentRecount)
{
    const QString states = QLatin1String(GetParam());
    QTemporaryDir dir;
    Rig rig;
    ASSERT_EQ(rig.status, 0);
    Place(rig, states);
    const QString session = dir.filePath(QStringLiteral("o.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("o.csv"));
    // The sample number shifts the seed, so samples hold different values but the same counts, and
    // one truth serves all rows.
    BlueBuildTestKit::WriteSamples(rig.engine, session, csvPath, QStringLiteral("DNA"), 300000,
                                   [&](CZarvoEventRepository& repository, int sample) { Generate(repository, 1, 147 + sample); });
    if (HasFatalFailure())
        return;

    QStringList markers;
    for (const auto& m : kMarkers)
        markers << QStringLiteral("%1,%2").arg(m[0]).arg(m[1]);
    // The check gets the very string that set the gates. The truth is that of the cells without
    // debris, 1200, 500, 400 and their sum 2100 for the wide fourth marker.
    BlueBuildTestKit::ExpectCheckPasses({QStringLiteral(ZARVO_ORBANEL_CHECK), session, csvPath, QStringLiteral("--rect"),
                 QStringLiteral("%1,%2,%3,%4").arg(kRect[0]).arg(kRect[1]).arg(kRect[2]).arg(kRect[3]),
                 QStringLiteral("--markers"), markers.join(QLatin1Char('/')), QStringLiteral("--states"), states,
                 QStringLiteral("--truth"), QStringLiteral("%1,%2,%3,%4").arg(kG1).arg(kS).arg(kG2).arg(kG1 + kS + kG2)});
}

// All on; "Marker 1" off (block 1 the ungated markers); "Ungated Marker 2" off but worked out on the spot;
// gated marker 3 off; the gate and the gated markers off.
INSTANTIATE_TEST_SUITE_P(GateStates, OrbanelEndToEnd,
                         testing::Values("111111111", "101111111", "111110111", "111011111", "000011101"));

TEST(OrbanelResults, WithoutRepositoryGatingOrDetectionNothingIsWrittenAndTheAnswerIs1)
{
    QTemporaryDir dir;
    Rig rig;
    const QString path = dir.filePath(QStringLiteral("n.csv"));
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    // An engine never initialised has none of its parts.
    Orbanel bare;
    // The bare engine must refuse before it writes anything, which the length of 0 confirms. The
    // initialised engine then writes to the same open file, so the file itself was not the
    // obstacle.
    EXPECT_EQ(bare.WriteCSV(csv), 1);
    EXPECT_EQ(csv->GetLength(), 0);
    EXPECT_EQ(rig.engine.WriteCSV(csv), 0);
    EXPECT_GT(csv->GetLength(), 0);
    rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
}

TEST(OrbanelResults, EmptyRepositoryAndALinearRectangle)
{
    QTemporaryDir dir;
    Rig rig;
    Place(rig, QStringLiteral("111111111"));
    // On linear "FS-P" the corners are taken as stored, rounded with a half going down.
    rig.RegionAt<CZarvoRectRegion>(0)->SetParameters(QStringLiteral("FS-P"), QStringLiteral("FL2-P"));
    // 10.5 and 20.5 go down to 10 and 20, 300.51 goes up to 301 and 400.49 down to 400. These are
    // the four cells from 47 on that the end of the test compares.
    rig.RegionAt<CZarvoRectRegion>(0)->SetRect(10.5f, 20.5f, 300.51f, 400.49f);
    rig.engine.SetCapillaryRunSpeed(1);
    const QString path = dir.filePath(QStringLiteral("e.csv"));
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.engine.GetPersistenceEngine()->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    ASSERT_EQ(rig.engine.WriteCSV(csv), 0);
    // The file is closed before it is read back, so nothing of the row is still held by the
    // writer.
    rig.engine.GetPersistenceEngine()->CloseCSVFile(csv);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Eight pieces mean seven line ends. Piece 4 is the blank line, 5 the header and 6 the row
    // under test.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5].count(QLatin1Char(',')), 70);
    const QStringList cells = lines[6].split(QLatin1Char(','));
    // Seventy commas make 71 cells, and the row ends with a cell holding a single blank; header
    // and row must keep the same width.
    ASSERT_EQ(cells.size(), 71);
    EXPECT_EQ(cells[70], QStringLiteral(" "));
    // With no events the figures must read 0.00, so a division by a count of zero may not leak
    // into the row as a non-number.
    for (int c = 3; c < 43; ++c)
        EXPECT_EQ(cells[c], QStringLiteral(" 0.00")) << c;
    EXPECT_EQ(cells[44], QStringLiteral(" 0.00"));
    EXPECT_EQ(cells[59], QStringLiteral(" 0.00"));
    EXPECT_EQ(cells.mid(47, 4), (QStringList{QStringLiteral(" 10"), QStringLiteral(" 20"), QStringLiteral(" 301"),
                                             QStringLiteral(" 400")}));
}
} // namespace
