// The dye-tracking build: its step tables against their transcription, the capillary-speed rule on the
// test clock, the protocols' log lines, the dye rule in parameters, repository and driver maps, the
// layout switch with its call-back, the dot-plot-axis keyword, compatibility, the compensation keywords,
// the result row and the build's exports.
#include "CZarvoQuenmorAssayEngine.h"
#include "ZarvoQuenmorBlue.h"
#include "ZarvoQuenmorSteps.h"

#include "BlueBuildTestKit.h"

#include "base/CZarvoHandleRegistry.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/CZarvoTwoParameterRegion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace BlueBuildTestKit;
using ZarvoQuenmorSteps::Steps;

// Makes the engine's instrument type reachable from the tests, so that one of them can put the
// engine in another layout without reading a data set.
struct Quenmor : CZarvoQuenmorAssayEngine
{
    using CZarvoAssayEngine::m_shInstrumentType;
};

// ---- protocols -------------------------------------------------------------------------------------------

TEST(QuenmorSteps, TheFourTablesEqualTheirTranscriptionAndAreWellFormedXml)
{
    ExpectTranscription({{"Quenmor tube adjust settings", &Steps().TubeAdjustSettings()},
                         {"Quenmor tube sampling", &Steps().TubeSampling()},
                         {"Quenmor blue adjust settings", &Steps().BlueAdjustSettings()},
                         {"Quenmor blue sampling", &Steps().BlueSampling()}},
                        QStringLiteral(ZARVO_QUENMOR_STEPS));
}

TEST(QuenmorSteps, OnlyTheTubePairCallsThePumpResetAndTheBlueDriverGetsTheBluePair)
{
    // Looks for the literal XML of the child call, quotes and spacing included; a step that
    // spelled the same call differently would count as not calling it.
    auto callsPumpReset = [](const ProtocolTable& table)
    {
        for (const StepRow& row : table.steps)
            if (QLatin1String(row.xml).contains(QLatin1String("<ChildProtocol name='Pump Reset Protocol' />")))
                return true;
        return false;
    };
    EXPECT_TRUE(callsPumpReset(Steps().TubeAdjustSettings()));
    EXPECT_TRUE(callsPumpReset(Steps().TubeSampling()));
    EXPECT_FALSE(callsPumpReset(Steps().BlueAdjustSettings()));
    EXPECT_FALSE(callsPumpReset(Steps().BlueSampling()));

    Rig<CZarvoQuenmorAssayEngine> rig;
    // The engine on this driver has no such protocol to offer, so a table that names it as a child
    // could not serve here. That is why the blue pair must be free of the call.
    EXPECT_EQ(rig.Protocol(QStringLiteral("Pump Reset Protocol")), nullptr);
    for (const QString& name : {ZarvoProtocolNames::kQuickClean, ZarvoProtocolNames::kBackFlush})
        EXPECT_NE(rig.Protocol(name), nullptr) << name.toStdString();
    // The cast gives null both for a missing protocol and for one of another class, and the
    // assertion below stops the test before either pointer is used.
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
    auto* sampling = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kSampling));
    ASSERT_TRUE(adjust && sampling);
    // Addresses are compared, not contents: the protocol has to run on the shared table itself,
    // and a copy with equal steps would fail.
    EXPECT_EQ(&adjust->Table(), &Steps().BlueAdjustSettings());
    EXPECT_EQ(&sampling->Table(), &Steps().BlueSampling());
}

TEST(QuenmorSteps, TheSpeedRuleAtStartAndWhileRunning)
{
    SpeedRuleCases<CZarvoQuenmorAssayEngine>(6000);
}

int Count(const QString& log, const QString& line)
{
    // Counts the text wherever it stands in the log, so whatever surrounds it on its line does not
    // matter. An absent line gives 0, which the blue adjust table relies on below.
    return static_cast<int>(log.count(line));
}

TEST(QuenmorSteps, TheBlueSamplingLogsItsCounterAndTheTimeoutLineAndTheTubeAdjustItsEnd)
{
    // The clock is a local object, so the source is set back to null at the end of the test. The
    // inner block makes the rig go away first, while the test clock is still in force.
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    {
        Rig<CZarvoQuenmorAssayEngine> rig;
        {
            AdjustSettings(rig.engine);
            // Empties the log after the settings run, so that the counts below cover the sampling
            // alone. The same is done before each adjust table further down.
            ASSERT_EQ(rig.engine.ResetLogFile(), 0);
            rig.engine.SetSampleCounter(7);
            auto* sampling = rig.Protocol(ZarvoProtocolNames::kSampling);
            // To the step after "Acquisition Complete".
            RunTo(*sampling, 7);
            QString log;
            rig.engine.GetAllLogEntries(0xF, log);
            EXPECT_EQ(Count(log, QStringLiteral("Sampling Protocol Started for Sample # 7")), 1) << log.toStdString();
            EXPECT_EQ(Count(log, QStringLiteral("The run timed out before enough events were acquired.")), 1)
                << log.toStdString();
            // Sampling was left partway through its steps; it is ended here before other protocols
            // are created on the same engine.
            sampling->OnAbort();
        }
        for (const ProtocolTable* table : {&Steps().TubeAdjustSettings(), &Steps().BlueAdjustSettings()})
        {
            ASSERT_EQ(rig.engine.ResetLogFile(), 0);
            // The rig's engine holds the blue pair only, so the protocol is built by hand on each
            // table. Going from start straight to completion runs no step in between, and the
            // closing line is expected once for the tube table and not at all for the blue one.
            CZarvoBlueStepProtocol adjust(*table);
            ASSERT_EQ(adjust.Create(&rig.engine), 0);
            adjust.OnStart();
            adjust.OnComplete();
            QString log;
            rig.engine.GetAllLogEntries(0xF, log);
            EXPECT_EQ(Count(log, QStringLiteral("AdjustSettings Protocol Completed")),
                      table == &Steps().TubeAdjustSettings() ? 1 : 0)
                << log.toStdString();
        }
    }
    ZarvoClock::SetSource(nullptr);
}

// ---- engine ----------------------------------------------------------------------------------------------

QString RegionParameters(CZarvoAssayEngine& engine, const char* name)
{
    // A region that is not found gives an empty string, so the caller's comparison fails with a
    // readable message instead of a null pointer being used. A found one gives its two axes, such
    // as "FS-PL FL1-PL". The name must belong to a two-parameter region, since the cast is
    // unchecked.
    CZarvoRegion* region = nullptr;
    if (engine.GetRegionGatingEngine()->FindRegion(QLatin1String(name), region) != 0 || !region)
        return {};
    QString x;
    QString y;
    static_cast<CZarvoTwoParameterRegion*>(region)->GetParamNames(x, y);
    return x + QLatin1Char(' ') + y;
}

// What one instrument layout should lead to. PMTs and channels number the dyes in opposite
// directions: FL1 is PMT 0 and channel 2, FL2 is PMT 1 and channel 1, FL3 is PMT 2 and channel 0.
// A new case has to keep both columns in step with its dye names.
struct DyeCase
{
    int channels;
    bool sideScatter;
    short type;
    const char* first;  // channel
    const char* second; // channel
    int firstPmt;
    int secondPmt;
    // The PMT of the dye that the layout leaves out; the driver's map must have no entry for it.
    int unusedPmt;
    int firstChannel;
    int secondChannel;
    // Forward scatter comes after the other channels: 3 on the three- and four-channel
    // instruments, 4 on the five-channel one.
    int fscChannel;
};

// Parameters, repository map, driver maps and regions follow the dyes of the instrument's type; the
// three-channel instrument reads its dyes on PMTs 0 and 1 from the start.
void ExpectDyes(Quenmor& engine, CTestInstrumentDriver& driver, const DyeCase& c)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    const QString first = QLatin1String(c.first);
    const QString second = QLatin1String(c.second);
    // The last character of the dye name is its PM number, so "FL3" gives "PM3" and the long name
    // "PM3Max".
    const QString firstPm = QStringLiteral("PM%1").arg(first.right(1));
    const QString secondPm = QStringLiteral("PM%1").arg(second.right(1));
    // The position in this list is the parameter index. Forward scatter has 0 linear and 7
    // logarithmic, the first dye 2 and 8, the second 4 and 9; the channel pairs below and the
    // events of the other tests use the same indices.
    const QStringList shortNames{QStringLiteral("FS-P"), QStringLiteral("FS-W"), first + "-P",  first + "-W",
                                 second + "-P",          second + "-W",          "TIME",        "FS-PL",
                                 first + "-PL",          second + "-PL"};
    const QStringList longNames{"FSCMax",        "FSCWidth",      firstPm + "Max",      firstPm + "Width",
                                secondPm + "Max", secondPm + "Width", "TimeMax",         "FSCLogMax",
                                firstPm + "LogMax", secondPm + "LogMax"};
    // Stops here on another count, since the loop below indexes both name lists up to 9.
    ASSERT_EQ(repository->GetNumParameters(), 10);
    for (int p = 0; p < 10; ++p)
    {
        QString longName;
        QString shortName;
        repository->GetParameterName(p, longName, shortName);
        EXPECT_EQ(shortName, shortNames[p]) << p;
        EXPECT_EQ(longName, longNames[p]) << p;
    }
    CZarvoEventRepository2011* blue = CZarvoEventRepository2011::Of(repository);
    ASSERT_NE(blue, nullptr);
    int linear = -1;
    int logarithmic = -1;
    for (auto [channel, pair] : {std::pair{c.fscChannel, std::pair{0, 7}}, std::pair{c.firstChannel, std::pair{2, 8}},
                                 std::pair{c.secondChannel, std::pair{4, 9}}})
    {
        ASSERT_EQ(blue->GetParamsForChannel(channel, linear, logarithmic), 0) << channel;
        EXPECT_EQ(std::pair(linear, logarithmic), pair) << channel;
    }
    // A default of -1 tells a missing entry from a real one. With the usual default of 0, an
    // absent photodiode entry would pass for forward scatter, which is parameter 0.
    EXPECT_EQ(driver.PMTParamMap().value(c.firstPmt, -1), 2);
    EXPECT_EQ(driver.PMTParamMap().value(c.secondPmt, -1), 4);
    EXPECT_FALSE(driver.PMTParamMap().contains(c.unusedPmt));
    EXPECT_EQ(driver.PDParamMap().value(0, -1), 0);
    // The region names keep PM1 and PM2 whatever the dyes are; only their parameters move. With
    // FL3 and FL1 the region "FSCvsPM1 Events of Interest" is drawn on FL3-PL. The two marker
    // regions hold the same pair of dyes with the axes swapped.
    EXPECT_EQ(RegionParameters(engine, "FSCvsPM1 Events of Interest"), "FS-PL " + first + "-PL");
    EXPECT_EQ(RegionParameters(engine, "PM1 Orange"), first + "-PL " + second + "-PL");
    EXPECT_EQ(RegionParameters(engine, "PM2 Red"), second + "-PL " + first + "-PL");
    EXPECT_EQ(RegionParameters(engine, "FSCvsPM2 Events of Interest"), "FS-PL " + second + "-PL");
}

const DyeCase kThree{3, false, 1, "FL1", "FL2", 0, 1, 2, 2, 1, 3};
const DyeCase kFour{4, false, 2, "FL3", "FL1", 2, 0, 1, 0, 2, 3};
const DyeCase kFive{5, true, 4, "FL3", "FL1", 2, 0, 1, 0, 2, 4};

TEST(QuenmorEngine, TheDyesFollowTheInstrumentType)
{
    for (const DyeCase& c : {kThree, kFour, kFive})
    {
        SCOPED_TRACE(c.channels);
        CTestInstrumentDriver driver(c.channels, 20000, 12);
        driver.SettingsImage()[476] = 0;
        // Side scatter is set before Initialize because the type is expected to be settled once
        // that call returns: 1, 2 and 4 for three, four and five channels.
        driver.Run().SetSideScatter(c.sideScatter);
        Quenmor engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(engine.GetInstrumentType(), c.type);
        ExpectDyes(engine, driver, c);
        QString name;
        engine.GetName(name);
        EXPECT_EQ(name, QStringLiteral("Quenmor"));
        engine.GetExtName(name);
        EXPECT_EQ(name, QStringLiteral("QNM"));
        engine.Shutdown();
    }
}

TEST(QuenmorEngine, EighteenGatesWithBlankPlaceholdersAndPM3DefaultVoltage)
{
    Rig<CZarvoQuenmorAssayEngine> rig(3);
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    ASSERT_EQ(gating->GetGateCount(), 18);
    // Two events are enough to show that the placeholders stay empty: a gate that let everything
    // through would count 2.
    AddEvents(rig.engine, {{{7, 2.5f}, {8, 2.5f}}, {{7, 1.0f}, {9, 2.5f}}});
    gating->EvaluateAllActiveGates();
    ASSERT_EQ(rig.engine.GetEventCount(nullptr), 2);
    // The order is the gate index that SetGating and the result row tests rely on. Odd gates 1 to
    // 7 are the plain quadrants, and the even gate after each is the same quadrant within gate 0.
    // Gate 13 is the second gating gate, with its quadrants in 14 to 17.
    const char* names[] = {"FSCvsPM1 Events of Interest", "UL", "UL FSCvsPM1 Dot Plot Gated", "UR",
                           "UR FSCvsPM1 Dot Plot Gated", "LL", "LL FSCvsPM1 Dot Plot Gated", "LR",
                           "LR FSCvsPM1 Dot Plot Gated", "NOT USED 1", "NOT USED 2", "NOT USED 3", "NOT USED 4",
                           "FSCvsPM2 Events of Interest", "UL FSCvsPM2 Dot Plot Gated",
                           "UR FSCvsPM2 Dot Plot Gated", "LL FSCvsPM2 Dot Plot Gated", "LR FSCvsPM2 Dot Plot Gated"};
    for (int g = 0; g < 18; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(g, gate), 0);
        QString name;
        gate->GetName(name);
        EXPECT_EQ(name, QLatin1String(names[g])) << g;
        // The placeholders' blank definition holds no region: they take no event.
        if (g >= 9 && g <= 12) {
            EXPECT_EQ(rig.engine.GetEventCount(gate), 0) << g;
        }
    }
    ASSERT_EQ(rig.engine.GetApplicationParams(), 0);
    // This rig reads PM1 and PM2 only, yet the default for PM3 is filled in as well.
    EXPECT_EQ(rig.engine.GetApplicationParamsArray()[4], 500);
}

// Shared by the tests because the call-back is a plain function and cannot capture anything. A
// test that counts calls has to clear the list first, or it also sees those of the tests before
// it.
std::vector<std::pair<void*, int>> g_calls;
void Record(void* form, uint16_t type)
{
    g_calls.emplace_back(form, type);
}

// One data set of the engine's, with a few events, in a closed session.
void WriteSession(CZarvoAssayEngine& engine, const QString& path)
{
    // Each inner list is one event, as pairs of parameter index and value: 0 is linear forward
    // scatter, 7 its logarithm, 8 and 9 the logarithms of the two dyes.
    AddEvents(engine, {{{0, 300.f}, {7, 2.5f}, {8, 2.0f}, {9, 1.0f}}, {{0, 200.f}, {7, 2.3f}, {8, 1.0f}, {9, 3.0f}}});
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
}

// Runs the engine's read hooks on the session's first data set.
void Read(CZarvoAssayEngine& engine, const QString& path)
{
    // Opens the file directly and calls the two hooks by hand, without the persistence engine. The
    // hooks can so be tested alone; the path through a session has its own test below.
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(engine.BeginReadFCS(&file), 0);
    ASSERT_EQ(engine.EndReadFCS(&file), 0);
    file.close();
}

TEST(QuenmorEngine, AFourChannelDataSetOnAThreeChannelInstrumentIsReadInPM3AndPM1UntilReset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("four.fcs"));
    {
        Rig<CZarvoQuenmorAssayEngine> writer(4);
        WriteSession(writer.engine, path);
        EXPECT_EQ(writer.engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(),
                                                                                       true, false),
                  1);
    }
    Rig<Quenmor> rig(3);
    CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
    // The first flag checks the instrument type too: refused with it, taken without.
    EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), true, false), 0);
    EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), false, true), 1);

    g_calls.clear();
    rig.engine.RegisterDisplayUpdateCallback(&Record);
    Read(rig.engine, path);
    // The layout in use follows the data set while the connected type keeps naming the hardware.
    // The difference between the two is what the reset later undoes.
    EXPECT_EQ(rig.engine.GetInstrumentType(), 2);
    EXPECT_EQ(rig.engine.GetConnectedInstrumentType(), 1);
    // One bit for each PMT: 0x05 is PMTs 0 and 2, that is PM1 and PM3. After the reset 0x03 stands
    // for PMTs 0 and 1.
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 0x05);
    // The four-channel expectations on a three-channel driver. ExpectDyes includes the parameters
    // of the regions, so these too must name FL3 and FL1 right after the read.
    ExpectDyes(rig.engine, rig.driver, {3, false, 2, "FL3", "FL1", 2, 0, 1, 0, 2, 3});
    // The regions still name the three-channel parameters until the reset re-targets them.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, 2);

    // The result is the type now in force, not a sign that something changed: the second reset
    // below gives 1 as well, although it finds nothing to do and makes no call-back.
    EXPECT_EQ(rig.engine.ResetToInstrumentType(), 1);
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 0x03);
    ExpectDyes(rig.engine, rig.driver, kThree);
    // Channel 3 is forward scatter on this instrument, so triggering is back on it after the
    // reset.
    EXPECT_EQ(rig.engine.GetEventDetectionEngine()->GetMasterChannel(), 3);
    EXPECT_EQ(rig.engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].second, 1);
    EXPECT_EQ(rig.engine.ResetToInstrumentType(), 1);
    EXPECT_EQ(g_calls.size(), 2u);
}

// Writes the dot-plot axis keyword the engine itself never writes.
struct AxisWriter : CZarvoQuenmorAssayEngine
{
    // Text of the keyword's value, written as it stands. It has to be set before the session is
    // written.
    QString axis;
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        // The engine's own keywords go first, so the data set is a normal one with the axis
        // keyword added after them.
        CZarvoQuenmorAssayEngine::BeginWriteFCS(file);
        WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), axis);
        return 0;
    }
};

TEST(QuenmorEngine, ReadingThroughTheSessionRunsTheEnginesReadHooks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("four.fcs"));
    {
        Rig<AxisWriter> writer(4);
        writer.engine.axis = QStringLiteral("1");
        WriteSession(writer.engine, path);
    }
    Rig<CZarvoQuenmorAssayEngine> rig(3);
    g_calls.clear();
    rig.engine.RegisterDisplayUpdateCallback(&Record);
    CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoRead, session, false, false), 0);
    ASSERT_EQ(files->ReadFCSDataset(session, 0, true), 0);
    EXPECT_EQ(rig.engine.GetInstrumentType(), 2);
    EXPECT_EQ(rig.engine.GetActiveEventRepository()->GetNumEvents(), 2);
    // Index 8 is the first dye's logarithm. On this instrument it would be FL1-PL, so finding
    // FL3-PL there shows that the layout was switched by the session's read.
    EXPECT_EQ(rig.engine.GetActiveEventRepository()->FindParameterNum(QStringLiteral("FL3-PL")), 8);
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 0x05);
    EXPECT_EQ(rig.engine.GetRegionGatingEngine()->GetGlobalRegionCount(), 4);
    CZarvoRegion* second = nullptr;
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->GetRegionAt(3, second), 0);
    // Region 3 is the second gating rectangle. The writer's axis value of "1" chooses it, so its
    // being active shows that the keyword was acted on.
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(g_calls.size(), 1u);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
}

TEST(QuenmorEngine, TheDotPlotAxisKeywordChoosesTheGatingRegion)
{
    struct Case
    {
        const char* axis;
        bool first;
    };
    // Numbers other than zero choose the second region, "7" as well as "1". Text that is no number
    // is taken like "0" and chooses the first.
    for (const Case& c : {Case{"1", false}, Case{"0", true}, Case{"x", true}, Case{"7", false}})
    {
        SCOPED_TRACE(c.axis);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("axis.fcs"));
        {
            Rig<AxisWriter> writer(3);
            writer.engine.axis = QLatin1String(c.axis);
            WriteSession(writer.engine, path);
        }
        Rig<CZarvoQuenmorAssayEngine> rig(3);
        CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
        CZarvoRegion* first = nullptr;
        CZarvoRegion* second = nullptr;
        ASSERT_EQ(gating->GetRegionAt(0, first), 0);
        ASSERT_EQ(gating->GetRegionAt(3, second), 0);
        // Both regions start in the opposite of the expected state, so a read that left either of
        // them alone would fail. With "1" the first starts on and the second off, and they must
        // change places.
        first->SetState(!c.first);
        second->SetState(c.first);
        Read(rig.engine, path);
        EXPECT_EQ(first->IsActive(), c.first);
        EXPECT_EQ(second->IsActive(), !c.first);
    }
}

TEST(QuenmorEngine, OtherAssaysDataSetsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.fcs"));
    {
        Rig<CZarvoQuenmorAssayEngine> writer(3);
        WriteSession(writer.engine, path);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("ZRV$ASSAYTYPE/QUENMOR/");
    ASSERT_NE(at, -1);
    // The replacement is as long as the text it replaces, 22 bytes. An FCS file finds its segments
    // by byte offset, so a change of length would spoil the file and the refusal would prove
    // nothing about the assay name.
    bytes.replace(at, 22, "ZRV$ASSAYTYPE/QUENMOX/");
    // Reading has left the position at the end; without going back, the changed bytes would be
    // added after the old ones.
    file.seek(0);
    file.write(bytes);
    file.close();
    Rig<CZarvoQuenmorAssayEngine> rig(3);
    // Both flags are off, so the refusal cannot come from the instrument type check and must rest
    // on the assay name.
    EXPECT_EQ(rig.engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(), false,
                                                                                false),
              0);
}

// The keywords of the data set in order, as "name=value".
QStringList CompensationKeywords(const QString& path)
{
    // Searches the raw bytes instead of asking the file class, so that spelling, number format and
    // order are seen just as written. A name runs to the next slash and its value to the one
    // after: "ZRV$CompensationPM3PM2/0.0200/" gives "ZRV$CompensationPM3PM2=0.0200". A file that
    // cannot be opened gives an empty list.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QStringList found;
    for (int at = bytes.indexOf("ZRV$CompensationPM"); at != -1; at = bytes.indexOf("ZRV$CompensationPM", at + 1))
    {
        const int slash = bytes.indexOf('/', at);
        const int end = bytes.indexOf('/', slash + 1);
        found << QString::fromLatin1(bytes.mid(at, slash - at)) + QLatin1Char('=') +
                     QString::fromLatin1(bytes.mid(slash + 1, end - slash - 1));
    }
    return found;
}

TEST(QuenmorEngine, EveryDataSetHoldsTheSixCompensationKeysInOrderAndReadsThemBack)
{
    // One layout uses PM1 and PM2, the other PM3 and PM1, yet both must write the full set of six
    // keys.
    for (int channels : {3, 5})
    {
        SCOPED_TRACE(channels);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comp.fcs"));
        {
            Rig<CZarvoQuenmorAssayEngine> writer(channels);
            CZarvoEventDetection* detection = writer.engine.GetEventDetectionEngine();
            // Every element gets a value of its own that spells its place: (1, 2) becomes 0.01 x
            // (10 + 2 + 1) = 0.13. A key under the wrong name or a swapped pair can therefore not
            // pass.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (i != j)
                        detection->SetColorCorrectionMatrixElement(i, j, 0.01f * float(10 * i + j + 1));
            WriteSession(writer.engine, path);
        }
        // Element (i, j) under PM(3-i)PM(3-j).
        EXPECT_EQ(CompensationKeywords(path),
                  (QStringList{"ZRV$CompensationPM3PM2=0.0200", "ZRV$CompensationPM3PM1=0.0300",
                               "ZRV$CompensationPM2PM3=0.1100", "ZRV$CompensationPM2PM1=0.1300",
                               "ZRV$CompensationPM1PM3=0.2100", "ZRV$CompensationPM1PM2=0.2200"}));
        Rig<CZarvoQuenmorAssayEngine> reader(channels);
        Read(reader.engine, path);
        // Checks a mirrored pair, which a reader that mixed up row and column would return the
        // wrong way round.
        EXPECT_FLOAT_EQ(reader.engine.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(2, 0), 0.21f);
        EXPECT_FLOAT_EQ(reader.engine.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(0, 2), 0.03f);
    }
}

// ---- result row ------------------------------------------------------------------------------------------

void Place(CZarvoAssayEngine& engine, float p1, float a1, float p2, float a2)
{
    // Intercepts are in decades and angles in degrees. Marker 1 divides the first dye and marker 2
    // the second. At angle 0, intercepts of 2.0 and 1.5 put the quadrant corner at 100 and 31.62.
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating->GetRegionAt(1, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(p1);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(a1);
    gating->GetRegionAt(2, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(p2);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(a2);
    for (int r : {0, 3})
    {
        gating->GetRegionAt(r, region);
        static_cast<CZarvoRectRegion*>(region)->SetRect(2.0f, 0.5f, 3.0f, 3.5f);
    }
}

// Gates on: the ungated quadrants, and the gating gate with its quadrants (0: none, 13 or 0).
void SetGating(CZarvoAssayEngine& engine, int gatingGate)
{
    // Callers pass 0 for the first gating gate, 13 for the second and -1 for neither, which leaves
    // the four plain quadrants on. Gates 9 to 12 are switched off in each case.
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        const bool quadrant = g == 1 || g == 3 || g == 5 || g == 7;
        const bool firstSet = g == 0 || g == 2 || g == 4 || g == 6 || g == 8;
        const bool secondSet = g >= 13;
        gate->SetState(quadrant || (gatingGate == 0 && firstSet) || (gatingGate == 13 && secondSet));
    }
    // The evaluation uses the markers, rectangles and events as they are now, so this function is
    // called after they have been set up.
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();
}

// FSC log 7, first dye log 8 (linear 2), second dye log 9 (linear 4): LL, LR twice, UR, UL; one LL event
// outside the gating rectangles.
void AddQuadrantEvents(CZarvoAssayEngine& engine)
{
    // With the markers at 2.0 and 1.5 decades, the second and third events are LR. Their first-dye
    // values of 300 and 400 give the mean of 350 expected below, and their second-dye values of 10
    // and 12 the mean of 11.
    AddEvents(engine, {{{7, 2.5f}, {8, 1.0f}, {9, 1.0f}, {2, 10.f}, {4, 10.f}},
                       {{7, 2.5f}, {8, 2.5f}, {9, 1.0f}, {2, 300.f}, {4, 10.f}},
                       {{7, 2.5f}, {8, 2.6f}, {9, 1.0f}, {2, 400.f}, {4, 12.f}},
                       {{7, 2.5f}, {8, 2.5f}, {9, 2.0f}, {2, 300.f}, {4, 100.f}},
                       {{7, 2.5f}, {8, 1.0f}, {9, 2.0f}, {2, 10.f}, {4, 120.f}},
                       {{7, 1.0f}, {8, 1.0f}, {9, 1.0f}, {2, 10.f}, {4, 10.f}}});
}

QList<QByteArray> Lines(const QByteArray& text)
{
    // Text that ends in a line break leaves an empty last element, which is why the tests ask for
    // a least number of lines and not an exact one.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

TEST(QuenmorResultCsv, HeaderCaptionColumnsAndRowsOf107CellsOnThreeChannels)
{
    Rig<CZarvoQuenmorAssayEngine> rig(3);
    Place(rig.engine, 2.0f, 0.0f, 1.5f, 0.0f);
    AddQuadrantEvents(rig.engine);
    SetGating(rig.engine, -1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.csv"));
    WriteRow(rig.engine, path);
    const QByteArray text = WriteRow(rig.engine, path);
    // Every line feed must have its carriage return, or the two counts differ.
    EXPECT_EQ(text.count("\r\n"), text.count('\n'));
    const QList<QByteArray> lines = Lines(text);
    ASSERT_GE(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith("Date - "));
    EXPECT_TRUE(lines[1].startsWith("Instrument Serial Number - "));
    EXPECT_EQ(lines[2], QByteArray("Software Name - Quenmor"));
    EXPECT_TRUE(lines[3].startsWith("Version Number - "));
    EXPECT_EQ(lines[4], QByteArray());
    EXPECT_TRUE(lines[5].startsWith(",,,, Total Cell Count By Region,,,,Total Cell Concentration By Region,,,,"));
    EXPECT_NE(lines[5].indexOf(" Mean Fluorescence for Orange (PM1) Signal (Total Population),,,,"), -1);
    EXPECT_NE(lines[5].indexOf(",%CV Fluorescence for Orange (PM1) Signal (Total Population)"), -1);
    EXPECT_NE(lines[5].indexOf(" %CV Fluorescence for Red (PM2) Signal (Gated Population),,,,,,"), -1);
    EXPECT_TRUE(lines[5].endsWith(" Voltages,,,,")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith(" Sample No., Sample ID, No. of Events, Gated, Double Negative, Orange Positive,"
                                    " Double Positive, Red Positive,"));
    // The micro sign is expected as the single Latin-1 byte B5, not as UTF-8. The hex escape ends
    // before the L because that is no hex digit.
    EXPECT_TRUE(lines[6].endsWith(" PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s), User Login Name,"
                                  " User Full Name,"));
    // The column line and both rows must have the same number of cells, or values would stand
    // under the wrong heading.
    for (int l : {6, 7, 8})
        EXPECT_EQ(Cells(lines[l]), 107) << l;

    const QList<QByteArray> cells = lines[8].split(',');
    EXPECT_EQ(cells[2], QByteArray(" 6"));
    EXPECT_EQ(cells[3], QByteArray("No"));
    // LL (with the event outside the rectangles), LR, UR, UL.
    EXPECT_EQ(cells.mid(4, 4), (QList<QByteArray>{" 2", " 2", " 1", " 1"}));
    // Shares of all 6 events: 2 of 6 is 33.33 and 1 of 6 is 16.67.
    EXPECT_EQ(cells.mid(12, 4), (QList<QByteArray>{" 33.33", " 33.33", " 16.67", " 16.67"}));
    // First dye's mean over LR, second dye's median over UL.
    EXPECT_EQ(cells[17], QByteArray(" 350.00"));
    EXPECT_EQ(cells[35], QByteArray(" 120.00"));
    // Ungated: gated groups, % inside and gate position are dashes; Cell Count(Total) stays.
    for (int c = 40; c < 53; ++c)
        EXPECT_EQ(cells[c], QByteArray(" ---")) << c;
    EXPECT_EQ(cells[53], QByteArray(" 6"));
    for (int c = 54; c < 88; ++c)
        EXPECT_EQ(cells[c], QByteArray(" ---")) << c;
    // Both markers at angle 0: (10^2, 10^1.5 = 31.62) rounded, a fraction above one half going up.
    EXPECT_EQ(cells.mid(88, 4), (QList<QByteArray>{" 100", " 32", " 0", " 0"}));
    EXPECT_EQ(cells[93], QByteArray(" ---"));
}

TEST(QuenmorResultCsv, GatedBySecondDyeOnTypeFourWithCompensationAndSecondDyeGroupsByGatingAlone)
{
    CTestInstrumentDriver driver(5, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetSideScatter(true);
    CZarvoQuenmorAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.GetInstrumentType(), 4);
    // Type 4 reads its first dye on PMT 2 and its second on PMT 0. Two different voltages show
    // that the row lists them in dye order, PM3 before PM1.
    driver.Run().SetPMHighVoltage(2, 510);
    driver.Run().SetPMHighVoltage(0, 420);
    engine.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(2, 0, 0.125f);
    engine.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(0, 2, 0.05f);
    // The fractions tell truncation from rounding: 10.9 must be reported as 10, and -3.7 as -3
    // where rounding down would give -4.
    Place(engine, 2.0f, 10.9f, 1.5f, -3.7f);
    AddQuadrantEvents(engine);
    // Gate 13 and its quadrants, NOT USED 2 and 4 left off.
    SetGating(engine, 13);
    QTemporaryDir dir;
    const QByteArray text = WriteRow(engine, dir.filePath(QStringLiteral("q.csv")));
    engine.Shutdown();
    const QList<QByteArray> lines = Lines(text);
    ASSERT_GE(lines.size(), 8);
    EXPECT_NE(lines[5].indexOf(" Mean Fluorescence for Green (PM3) Signal (Total Population)"), -1);
    EXPECT_TRUE(lines[5].endsWith(" Voltages,, Compensation,,")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith(" Sample No., Sample ID, No. of Events, Gated, Double Negative, Green Positive,"
                                    " Double Positive, Orange Positive,"));
    EXPECT_NE(lines[6].indexOf(" PM3, PM1, PM1 - %PM3, PM3 - %PM1, FSC Gain,"), -1);
    // The 107 cells of the three-channel row plus the two compensation columns.
    EXPECT_EQ(Cells(lines[6]), 109);
    EXPECT_EQ(Cells(lines[7]), 109);
    const QList<QByteArray> cells = lines[7].split(',');
    // The label names the PMT of the gating dye. Gate 13 belongs to the second dye, which is PM1
    // on this layout; on three channels the same words stand for gate 0.
    EXPECT_EQ(cells[3], QByteArray("FSC vs PM1 gated"));
    // The rectangle R3 (FSC 2 to 3 decades) leaves the low-FSC event out of LL.
    EXPECT_EQ(cells.mid(40, 4), (QList<QByteArray>{" 1", " 2", " 1", " 1"}));
    EXPECT_EQ(cells[48], QByteArray(" 5"));
    // Shares of the 5 events inside the rectangle, not of all 6: 1 of 5 is 20.00 and 2 of 5 is
    // 40.00.
    EXPECT_EQ(cells.mid(49, 4), (QList<QByteArray>{" 20.00", " 40.00", " 20.00", " 20.00"}));
    // The second dye's gated mean and CV, with NOT USED 2 and 4 off: LR's mean 11, UL's mean 120, CV 0.
    EXPECT_EQ(cells[70 + 1], QByteArray(" 11.00"));
    EXPECT_EQ(cells[70 + 3], QByteArray(" 120.00"));
    EXPECT_EQ(cells[78 + 3], QByteArray(" 0.00"));
    // % inside: 5 of 6; the corners of R3 with FS-PL in decades.
    EXPECT_EQ(cells.mid(82, 2), (QList<QByteArray>{" 83.33", " 16.67"}));
    // The corners are set in decades and reported as powers of ten: 2.0, 0.5, 3.0 and 3.5 become
    // 100, 3.16, 1000 and 3162.28.
    EXPECT_EQ(cells.mid(84, 4), (QList<QByteArray>{" 100.00", " 3.16", " 1000.00", " 3162.28"}));
    // Angles truncated.
    EXPECT_EQ(cells[90], QByteArray(" 10"));
    EXPECT_EQ(cells[91], QByteArray(" -3"));
    // PM3, PM1, -100 x (2, 0), -100 x (0, 2).
    EXPECT_EQ(cells.mid(100, 4), (QList<QByteArray>{" 510", " 420", " -12.5", " -5.0"}));
}

TEST(QuenmorResultCsv, AReadDataSetReportsWithItsLabelsAndParallelMarkersStayFinite)
{
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("two.fcs"));
    {
        Rig<CZarvoQuenmorAssayEngine> writer(4);
        WriteSession(writer.engine, session);
    }
    Rig<Quenmor> rig(3);
    Read(rig.engine, session);
    // The parallel lines of 45 degrees each cross nowhere: y is 0.
    Place(rig.engine, 1.0f, 45.0f, 2.0f, 45.0f);
    SetGating(rig.engine, -1);
    const QList<QByteArray> lines = Lines(WriteRow(rig.engine, dir.filePath(QStringLiteral("q.csv"))));
    ASSERT_GE(lines.size(), 8);
    // The rig has three channels, but labels and compensation columns follow the four-channel type
    // that the data set brought in.
    EXPECT_NE(lines[5].indexOf("Green (PM3)"), -1);
    EXPECT_TRUE(lines[5].endsWith(" Compensation,,"));
    EXPECT_EQ(Cells(lines[7]), 109);
    // The position is again given as powers of ten: 1.0 decade in x gives 10, and the fallback of
    // 0 decades in y gives 1, not 0. The angles follow as 45.
    EXPECT_EQ(lines[7].split(',').mid(88, 4), (QList<QByteArray>{" 10", " 1", " 45", " 45"}));
}

TEST(QuenmorResultCsv, WithoutDriverOrVolumeTheNumbersReadZero)
{
    Rig<CZarvoQuenmorAssayEngine> rig(3);
    AddQuadrantEvents(rig.engine);
    SetGating(rig.engine, 0);
    // No readings means no volume to divide by; the four concentrations must then be 0.00 and not
    // infinite.
    rig.engine.GetActiveEventRepository()->SetNumReadingsProcessed(0);
    rig.engine.SetInstrumentDriver(nullptr);
    QTemporaryDir dir;
    const QList<QByteArray> lines = Lines(WriteRow(rig.engine, dir.filePath(QStringLiteral("q.csv"))));
    // The driver is put back before the first assertion that can leave the test, so the engine has
    // it again on every way out.
    rig.engine.SetInstrumentDriver(&rig.driver);
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[1], QByteArray("Instrument Serial Number - "));
    const QList<QByteArray> cells = lines[7].split(',');
    EXPECT_EQ(cells[3], QByteArray("FSC vs PM1 gated"));
    EXPECT_EQ(cells.mid(8, 4), (QList<QByteArray>{" 0.00", " 0.00", " 0.00", " 0.00"}));
    EXPECT_EQ(cells.mid(92, 3), (QList<QByteArray>{" 0.0", " 0.0", " 0.00"}));
    // PM1, PM2 and FSC gain without a driver.
    EXPECT_EQ(cells.mid(100, 3), (QList<QByteArray>{" 0", " 0", " 0"}));
}

TEST(QuenmorResultCsv, AMissingGateWritesNothing)
{
    Rig<CZarvoQuenmorAssayEngine> rig;
    quint16 mask = 0;
    rig.engine.GetRegionGatingEngine()->RemoveGate(QStringLiteral("LR FSCvsPM2 Dot Plot Gated"), mask);
    QTemporaryDir dir;
    CZarvoCSVFile file;
    ASSERT_EQ(file.Open(dir.filePath(QStringLiteral("q.csv")), ZarvoAppend), 0);
    // The row needs every gate, the second set included, even with that gating off. With one
    // missing the call reports 1 and leaves the file empty, without so much as the header.
    EXPECT_EQ(rig.engine.WriteCSV(&file), 1);
    EXPECT_EQ(file.GetLength(), 0);
}

// ---- exports ---------------------------------------------------------------------------------------------

TEST(QuenmorExports, TheFactoryTheResetWithItsTypeAndTheCallBackReturned)
{
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                                          CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine = CreateZarvoQuenmorTivanAssayEngine(driverHandle, &status);
    ASSERT_NE(engine, 0);
    EXPECT_EQ(status, 0);
    // Returns the call-back now registered, hence null when null is passed. A handle already shut
    // down gives null too, so null alone does not tell the two apart.
    EXPECT_EQ(ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(engine, &Record), &Record);
    auto* quenmor = static_cast<Quenmor*>(dynamic_cast<CZarvoQuenmorAssayEngine*>(ZarvoExports::Engine(engine)));
    ASSERT_NE(quenmor, nullptr);
    // Puts the engine in the five-channel layout by hand, so the first reset has something to undo
    // and makes its one call-back.
    quenmor->m_shInstrumentType = 4;
    g_calls.clear();
    EXPECT_EQ(ZarvoQuenmorAssayEngine_ResetAssayParams(engine), 1);
    EXPECT_EQ(ZarvoAssayEngine_GetInstrumentType(engine), 1);
    // Nothing is left to reset, through either export.
    ZarvoAssayEngine_ResetAssayParams(engine);
    EXPECT_EQ(ZarvoQuenmorAssayEngine_ResetAssayParams(engine), 1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(engine, nullptr), nullptr);
    ShutdownZarvoAssayEngine(engine);
    // The handle is no longer valid after the shutdown. The exports must notice this and answer
    // with -1 or null instead of reaching for the engine.
    EXPECT_EQ(ZarvoQuenmorAssayEngine_ResetAssayParams(engine), -1);
    EXPECT_EQ(ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(engine, &Record), nullptr);
}
} // namespace
