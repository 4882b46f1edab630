// The cytotoxicity engine end to end: generated live and dead effector and target cells with known counts
// go into data sets of a session and rows of the result CSV as the module program makes them; an
// independent Python check reads both and recomputes every figure of the rows from the events.
#include "CZarvoFynloreAssayEngine.h"
#include "CZarvoMarloAssayEngine.h"

#include "BlueBuildTestKit.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Population = BlueBuildTestKit::QuadrantPopulation;
// Live effectors (LL), live targets (LR), dead targets (UR), dead effectors (UL), in decades.
const Population kPopulations[] = {{1.0, 1.0, 1200}, {3.0, 1.0, 800}, {3.0, 3.0, 300}, {1.0, 3.0, 200}};

// These events lie in the live-effector quadrant but in no counted population, so the truth handed
// to the check adds them there: 1200 + 150 = 1350.
constexpr int kDebris = 150;

// Chooses which gates a run switches on beside the five that are on in all runs, and which word
// the check gets after --gating. The gate loop and that argument must stay in step.
enum class Gating
{
    PM1,
    PM2,
    None
};

// One run of the test: the channel count of the test driver, the angle given to both quadrant
// markers, and the gate set.
struct CytoRun
{
    int channels;
    float angle;
    Gating gating;
};

// Fills a repository with the same mixture on each call, because all arguments are fixed. The
// recount test and WriteSession both use it, so a change here also changes the data sets of the
// reading tests.
void Generate(CZarvoEventRepository& repository)
{
    // The populations go in as a pointer, so the 4 has to follow the length of kPopulations by
    // hand. The truth loop further down walks the array itself and would notice a fifth entry
    // while this call would not.
    BlueBuildTestKit::GenerateQuadrants(repository, kPopulations, 4, kDebris, 46);
}

class FynloreEndToEnd : public testing::TestWithParam<CytoRun>
{
};

TEST_P(FynloreEndToEnd, RowsAgreeWithAnIndependentRecount)
{
    const CytoRun run = GetParam();
    QTemporaryDir dir;
    CTestInstrumentDriver driver(run.channels, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetSideScatter(true);
    driver.Run().SetFlowConstant(0.1f);
    CZarvoFynloreAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    const char* label = engine.CurrentLabel().text;

    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    // The corners are low x, low y, high x, high y. Both rectangles hold the same numbers now but
    // are separate arrays, since the check receives them as separate arguments.
    const float rect0[4] = {1.5f, 0.0f, 3.5f, 4.0f};
    const float rect3[4] = {1.5f, 0.0f, 3.5f, 4.0f};
    gating->GetRegionAt(0, region);
    // The casts are unchecked, so the indices must match the engine's layout: regions 0 and 3 are
    // rectangles, regions 1 and 2 dot plot markers.
    static_cast<CZarvoRectRegion*>(region)->SetRect(rect0[0], rect0[1], rect0[2], rect0[3]);
    gating->GetRegionAt(3, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(rect3[0], rect3[1], rect3[2], rect3[3]);
    gating->GetRegionAt(1, region);
    // An intercept of 2.0 lies midway between the population centres at 1.0 and 3.0 decades, so
    // the quadrants part the four populations with a decade to spare on either side.
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(run.angle);
    gating->GetRegionAt(2, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(run.angle);
    // The state of every gate is written, on or off, so no result depends on the states the engine
    // starts with.
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        // Gates 1, 3, 5, 7 and 9 are on in all runs. PM1 adds 0, 2, 4, 6, 8 and 10, which makes 0
        // to 10 complete; PM2 adds 13 and above instead. Gates 11 and 12 stay off throughout.
        const bool pm1Set = g == 0 || (g >= 2 && g <= 10 && g % 2 == 0);
        const bool pm2Set = g >= 13;
        bool on = (g >= 1 && g <= 9 && g % 2 == 1);
        if (run.gating == Gating::PM1)
            on = on || pm1Set;
        if (run.gating == Gating::PM2)
            on = on || pm2Set;
        gate->SetState(on);
    }

    const QString session = dir.filePath(QStringLiteral("f.fcs"));
    const QString csvPath = dir.filePath(QStringLiteral("f.csv"));
    // The lambda ignores the sample number, so the samples of a run hold identical events and one
    // truth list serves them all.
    BlueBuildTestKit::WriteSamples(engine, session, csvPath, QStringLiteral("Cyto"), 200000,
                                   [&](CZarvoEventRepository& repository, int) { Generate(repository); });
    // A fatal assertion inside a helper leaves only that helper. Without this test the run would
    // go on to check files that were never completed.
    if (HasFatalFailure())
        return;
    engine.Shutdown();

    // Nine significant digits bring a float back unchanged from its text, so the check works with
    // exactly the bounds the engine was given.
    auto list = [](const float* v, int n)
    {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << QString::number(static_cast<double>(v[i]), 'g', 9);
        return parts.join(QLatin1Char(','));
    };
    // Intercept first, then angle. One pair is passed for both markers because regions 1 and 2
    // were set alike.
    const float marker[2] = {2.0f, run.angle};
    // The debris falls in the live-effector quadrant and outside the gating rectangles.
    QStringList truth;
    // The first population is recognised by its address, which works only because the loop
    // variable is a reference; with a copy the debris would never be added. The list becomes
    // 1350,800,300,200.
    for (const Population& population : kPopulations)
        truth << QString::number(population.count + (&population == kPopulations ? kDebris : 0));
    BlueBuildTestKit::ExpectCheckPasses(QStringList{QStringLiteral(ZARVO_CYTO_CHECK), session, csvPath, QStringLiteral("--label"), QString::fromLatin1(label),
                 QStringLiteral("--marker1"), list(marker, 2), QStringLiteral("--marker2"), list(marker, 2),
                 QStringLiteral("--rect0"), list(rect0, 4), QStringLiteral("--rect3"), list(rect3, 4),
                 QStringLiteral("--gating"),
                 run.gating == Gating::PM1   ? QStringLiteral("pm1")
                 : run.gating == Gating::PM2 ? QStringLiteral("pm2")
                                             : QStringLiteral("none"),
                 QStringLiteral("--truth"), truth.join(QLatin1Char(',')), QStringLiteral("--debris"),
                            QString::number(kDebris)});
}

// The runs cover three and five channels, level and tilted markers, and all three gate sets. The
// tilted PM2 case is run on five channels only.
INSTANTIATE_TEST_SUITE_P(Runs, FynloreEndToEnd,
                         testing::Values(CytoRun{3, 0.0f, Gating::PM1}, CytoRun{3, 10.0f, Gating::PM1},
                                         CytoRun{5, 0.0f, Gating::PM1}, CytoRun{5, 10.0f, Gating::PM2},
                                         CytoRun{3, 0.0f, Gating::PM2}, CytoRun{3, 0.0f, Gating::None}));
} // namespace

namespace
{
// The callback is a plain function that cannot capture anything, so it records into this shared
// list. A test has to clear the list before it registers RecordType, or it sees the types of an
// earlier test.
std::vector<int> g_types;
void RecordType(void*, uint16_t type)
{
    g_types.push_back(type);
}

// One data set of the engine's, with its events, in a closed session.
template <class Engine> QString WriteSession(Engine& engine, const QString& path, short displayOption)
{
    // Only the Fynlore engine gets the option. For another engine type the branch is discarded at
    // compile time, so that engine needs no such method and displayOption has no effect.
    if constexpr (std::is_same_v<Engine, CZarvoFynloreAssayEngine>)
        engine.SetDisplayEventsOption(displayOption);
    Generate(*engine.GetActiveEventRepository());
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    // EXPECT is used here because the function returns a value, and gtest's ASSERT macros compile
    // only in functions returning void.
    EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    return path;
}

TEST(FynloreReading, AFiveChannelDataSetOnAThreeChannelInstrumentSwitchesToPM3UntilReset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("five.fcs"));
    {
        // The writer and its five-channel driver live in a block of their own, so both are gone
        // before the three-channel instrument is set up. What reaches the second engine comes from
        // the file alone.
        CTestInstrumentDriver driver(5, 20000, 12);
        driver.SettingsImage()[476] = 0;
        driver.Run().SetSideScatter(true);
        CZarvoFynloreAssayEngine writer;
        ASSERT_EQ(writer.Initialize(&driver), 0);
        ASSERT_EQ(writer.GetConnectedInstrumentType(), 4);
        WriteSession(writer, path, 1);
        EXPECT_EQ(writer.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(), true, false), 1);
        writer.Shutdown();
    }
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    CZarvoFynloreAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.GetConnectedInstrumentType(), 1);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    // With the instrument check the data set of another instrument type is refused, without it taken.
    EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), true, false), 0);
    EXPECT_EQ(files->DetermineFCSAssayCompatibility(path.toUtf8().constData(), false, false), 1);

    g_types.clear();
    engine.RegisterDisplayUpdateCallback(&RecordType);
    // The engine's read hooks on the data set as the file holds it.
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    // The hooks are called by hand, begin before end, on a file with its first data set already
    // parsed. This tests the switch itself without the rest of a read.
    ASSERT_EQ(engine.BeginReadFCS(&file), 0);
    ASSERT_EQ(engine.EndReadFCS(&file), 0);
    file.close();
    // Reading changes the type of the data to 4, while the connected type keeps describing the
    // three-channel instrument as 1. The later reset relies on that second value to find its way
    // back.
    EXPECT_EQ(engine.GetInstrumentType(), 4);
    EXPECT_EQ(engine.GetConnectedInstrumentType(), 1);
    EXPECT_EQ(engine.GetDisplayEventsOption(), 1);
    EXPECT_STREQ(engine.CurrentLabel().text, "PM3");
    EXPECT_EQ(engine.GetActiveEventRepository()->FindParameterNum(QStringLiteral("FL3-PL")), 8);
    // 0x06 has bits 1 and 2 set, in line with a detector map that holds 2 and lacks 0. After the
    // reset the mask is 0x03, bits 0 and 1, and parameter 8 goes from FL3-PL back to FL1-PL.
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 0x06);
    EXPECT_EQ(driver.PMTParamMap().value(2, -1), 2);
    EXPECT_FALSE(driver.PMTParamMap().contains(0));
    EXPECT_EQ(g_types, (std::vector<int>{4}));

    engine.ResetAssayParams();
    EXPECT_EQ(engine.GetInstrumentType(), 1);
    EXPECT_EQ(engine.GetActiveEventRepository()->FindParameterNum(QStringLiteral("FL1-PL")), 8);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 0x03);
    EXPECT_EQ(g_types, (std::vector<int>{4, 1}));
    // The types already agree, so a second reset makes no callback and the list stays at two
    // entries.
    engine.ResetAssayParams();
    EXPECT_EQ(g_types.size(), 2u);
    engine.Shutdown();
}

TEST(MarloReading, ItsDataSetsCarryTheAssayTypeThatOnlyItTakes)
{
    QTemporaryDir dir;
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const QString path = dir.filePath(QStringLiteral("marlo.fcs"));
    {
        CZarvoMarloAssayEngine marlo;
        ASSERT_EQ(marlo.Initialize(&driver), 0);
        WriteSession(marlo, path, 0);
        EXPECT_EQ(marlo.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(), true, true), 1);
        marlo.Shutdown();
    }
    CZarvoFynloreAssayEngine fynlore;
    ASSERT_EQ(fynlore.Initialize(&driver), 0);
    // The instrument check is off and the driver is the one the file was written with, so the
    // refusal can come only from the assay type.
    EXPECT_EQ(fynlore.GetPersistenceEngine()->DetermineFCSAssayCompatibility(path.toUtf8().constData(), false, false), 0);
    fynlore.Shutdown();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched, which shows that the keyword stands in the file itself and not
    // just in the engine's answer.
    EXPECT_NE(file.readAll().indexOf("ZRV$ASSAYTYPE/MARLO/"), -1);
}
} // namespace

#include "ZarvoFynloreBlue.h"

#include "base/CZarvoHandleRegistry.h"
#include "exports/ZarvoExports.h"

namespace
{
// Lets the test write the protected instrument type directly, in place of reading a data set from
// another instrument.
struct DataType : CZarvoFynloreAssayEngine
{
    void Set(short type) { m_shInstrumentType = type; }
};

TEST(FynloreExports, TheBuildsOwnFunctionsAndTheCoresAnswerApart)
{
    CTestInstrumentDriver driver(3, 20000, 12);
    driver.SettingsImage()[476] = 0;
    const ZarvoHandle driverHandle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&driver),
                                                                          CZarvoHandleRegistry::Kind::Driver);
    // Starting from -1 means that a 0 afterwards was really written by the create function.
    int status = -1;
    const ZarvoHandle engine = CreateZarvoFynloreTivanAssayEngine(driverHandle, &status);
    ASSERT_NE(engine, 0);
    EXPECT_EQ(status, 0);
    ZarvoFynloreAssayEngine_SetDotPlotAxis(engine, 1);
    EXPECT_EQ(ZarvoFynloreAssayEngine_GetDotPlotAxis(engine), 0);
    // The option marks the data modified even when it does not change.
    auto* fynlore = dynamic_cast<CZarvoFynloreAssayEngine*>(ZarvoExports::Engine(engine));
    ASSERT_NE(fynlore, nullptr);
    // The flag is cleared first; if it were still set from creation, the test after the option
    // call would prove nothing.
    fynlore->SetDataModifiedFlag(false);
    ZarvoFynloreAssayEngine_SetDisplayEventsOption(engine, 0);
    EXPECT_TRUE(fynlore->GetDataModifiedFlag());
    // A negative option comes back unchanged, so the export neither clamps nor rejects it.
    ZarvoFynloreAssayEngine_SetDisplayEventsOption(engine, -2);
    EXPECT_EQ(ZarvoFynloreAssayEngine_GetDisplayEventsOption(engine), -2);
    // The connected instrument's type against the data's.
    // As after reading a five-channel data set (the reading itself is tested above).
    static_cast<DataType*>(fynlore)->Set(4);
    // The two exports answer different questions: the build's own gives the connected instrument,
    // 1, and the core's gives the type of the data, 4.
    EXPECT_EQ(ZarvoFynloreAssayEngine_GetInstrumentType(engine), 1);
    EXPECT_EQ(ZarvoAssayEngine_GetInstrumentType(engine), 4);
    g_types.clear();
    ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback(engine, &RecordType);
    ZarvoFynloreAssayEngine_ResetAssayParams(engine);
    EXPECT_EQ(ZarvoAssayEngine_GetInstrumentType(engine), 1);
    // The core's export reaches the same operation: nothing is left to reset.
    ZarvoAssayEngine_ResetAssayParams(engine);
    // One entry after two resets: the first brought the type from 4 to 1 and reported it, the
    // second found nothing to change.
    EXPECT_EQ(g_types, (std::vector<int>{1}));
    ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback(engine, nullptr);
    ShutdownZarvoAssayEngine(engine);
}
} // namespace
