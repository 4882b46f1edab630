// The reduced programs' instrument start on the DNA-fragmentation build, each case in a machine folder of
// its own: demo mode, analysis only, the simulated blue instrument, the channel switch and a simulated
// instrument that refuses to connect. The library's calls whose order alone shows the road are recorded at the
// core seam.
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "reduced/TReducedCore.h"
#include "reduced/TReducedHard.h"
#include "sim/instruments/CZarvoRunSim.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>

namespace
{
QStringList gCalls;
TZarvoCore::Functions gReal;
TReducedCore::Functions gRealBlue;
bool gRefuseDetached = false;

const QString kAnalysisOnly = QStringLiteral(
    "The instrument appears to be either off or not connected. You can run in Analysis mode only.");

struct StartCase
{
    const char* name;
    QStringList arguments;
    bool demoAllowed;
    bool bluePlugged;
    bool refuseDetached;
    // What it leaves.
    QStringList messages;
    QStringList calls;
    bool failed, demo, connected;
    int demoType;      // the simulated instrument's; -1: the plate driver's
    int channels;      // the driver's channel count
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

struct ReducedHardTest : ::testing::TestWithParam<StartCase>
{
};

TEST_P(ReducedHardTest, StartsTheInstrumentOfItsCase)
{
    const StartCase& c = GetParam();
    QTemporaryDir root;
    const QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    ASSERT_TRUE(TZarvoCore::Instance().Resolve());
    TReducedCore::Instance().Resolve();
    gReal = TZarvoCore::Instance().Table();
    gRealBlue = TReducedCore::Instance().Table();
    gCalls.clear();
    gRefuseDetached = c.refuseDetached;
    auto& t = TZarvoCore::Instance().Table();
    auto& blue = TReducedCore::Instance().Table();
    blue.CreateZarvoInstrumentDriverUEI = []
    {
        gCalls << QStringLiteral("UEI");
        return gRealBlue.CreateZarvoInstrumentDriverUEI();
    };
    t.DestroyZarvoInstrumentDriverTivan = [](ZarvoHandle driver)
    {
        gCalls << QStringLiteral("discard");
        return gReal.DestroyZarvoInstrumentDriverTivan(driver);
    };
    t.CreateZarvoInstrumentDriverDetached = []
    {
        gCalls << QStringLiteral("detached");
        return gReal.CreateZarvoInstrumentDriverDetached();
    };
    t.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection = [](ZarvoHandle driver, bool on)
    {
        gCalls << QStringLiteral("RAW selection %1").arg(on);
        gReal.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, on);
    };
    t.ZarvoRunDriverDriverTivan_SetLaserLineState = [](ZarvoHandle driver, int32_t line, bool on)
    {
        gCalls << QStringLiteral("laser %1 %2").arg(line).arg(on);
        return gReal.ZarvoRunDriverDriverTivan_SetLaserLineState(driver, line, on);
    };
    t.ZarvoInstrumentDriver_SetNumChannelsSupported = [](ZarvoHandle driver, int32_t channels)
    {
        gCalls << QStringLiteral("channels %1").arg(channels);
        gReal.ZarvoInstrumentDriver_SetNumChannelsSupported(driver, channels);
    };
    t.ZarvoInstrumentDriverTivan_Connect = [](ZarvoHandle driver)
    {
        if (gRefuseDetached && gCalls.contains(QStringLiteral("detached")))
            return int32_t(1);
        return gReal.ZarvoInstrumentDriverTivan_Connect(driver);
    };
    {
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"),
                         c.demoAllowed ? QStringLiteral("Allowed") : QStringLiteral("Denied"));
    }
    std::unique_ptr<CZarvoRunSim> sim;
    if (c.bluePlugged)
    {
        CZarvoRunSim::Config config;
        config.kind = QStringLiteral("blue");
        config.channels = 3;
        sim = std::make_unique<CZarvoRunSim>(config);
        ASSERT_EQ(sim->Plug(), QString());
    }
    ZarvoRawGenerator::Options options;
    options.channels = 3;
    options.rate = 20000;
    options.pulses = 50;
    QString error;
    const QString recording = root.filePath(QStringLiteral("Demo.RAW"));
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, recording, root.filePath(QStringLiteral("truth.csv")),
                                              nullptr, &error))
        << error.toStdString();
    QStringList messages;
    {
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                if (request.kind == TDialogRunner::Kind::OpenFile)
                {
                    // The RAW-file question of a simulated instrument with the selection on.
                    messages << request.title;
                    request.answer = recording;
                    return 1;
                }
                messages << request.text + QStringLiteral(" [") + request.buttons.join(QLatin1Char('|')) +
                                QLatin1Char(']');
                return 1;
            });
        TReducedHard hard(QStringLiteral("Zarvo Reduced Test"), QStringList{QStringLiteral("p")} + c.arguments);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(hard.CreateFailed, c.failed);
        EXPECT_EQ(hard.DemoMode, c.demo);
        EXPECT_EQ(hard.IsConnected(), c.connected);
        EXPECT_EQ(hard.SerialNumber, QStringLiteral("N/A"));
        if (!c.failed)
        {
            ASSERT_NE(InstrumentDriver(), 0);
            EXPECT_EQ(gRealBlue.ZarvoInstrumentDriverDetached_GetInstrumentInDemoMode(InstrumentDriver()), c.demoType);
            bool sideScatter = false;
            EXPECT_EQ(gRealBlue.ZarvoInstrumentDriver_GetNumChannelsSupported(InstrumentDriver(), &sideScatter),
                      c.channels);
        }
    }
    t = gReal;
    blue = gRealBlue;
    qputenv("ZARVO_ROOT", oldRoot);
}

const QString kOK = QStringLiteral(" [OK]");
const QString kRawQuestion = QStringLiteral("Select a RAW Data File");
const QStringList kDemoRoad = {QStringLiteral("UEI"), QStringLiteral("discard"), QStringLiteral("detached"),
                               QStringLiteral("RAW selection 1"), QStringLiteral("laser 0 1")};
const QStringList kAnalysisRoad = {QStringLiteral("UEI"), QStringLiteral("discard"), QStringLiteral("detached"),
                                   QStringLiteral("RAW selection 0"), QStringLiteral("laser 0 0")};

INSTANTIATE_TEST_SUITE_P(
    Starts, ReducedHardTest,
    ::testing::Values(
        StartCase{"demo with the setting, the instrument plugged", {QStringLiteral("-demo")}, true, true, false,
                  {kRawQuestion}, kDemoRoad, false, true, false, 3, 5},
        StartCase{"demo in capitals", {QStringLiteral("-DEMO")}, true, false, false, {kRawQuestion}, kDemoRoad, false, true,
                  false, 3, 5},
        StartCase{"demo without the setting, no instrument", {QStringLiteral("-demo")}, false, false, false,
                  {kAnalysisOnly + kOK}, kAnalysisRoad, false, false, false, 3, 5},
        StartCase{"the blue instrument, three channels", {}, false, true, false, {}, {QStringLiteral("UEI")}, false,
                  false, true, -1, 3},
        StartCase{"the first channel switch only",
                  {QStringLiteral("-demo"), QStringLiteral("-channels"), QStringLiteral("4"),
                   QStringLiteral("-channels"), QStringLiteral("5")},
                  true, false, false, {kRawQuestion}, kDemoRoad + QStringList{QStringLiteral("channels 4")}, false, true, false,
                  3, 4},
        StartCase{"six channels are not taken", {QStringLiteral("-demo"), QStringLiteral("-channels"), QStringLiteral("6")},
                  true, false, false, {kRawQuestion}, kDemoRoad, false, true, false, 3, 5},
        StartCase{"a simulated instrument refusing to connect", {QStringLiteral("-demo")}, true, false, true,
                  {QStringLiteral("Error trying to connect to instrument.") + kOK}, kDemoRoad, true, true, false, 0,
                  0}),
    [](const ::testing::TestParamInfo<StartCase>& info)
    {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ReducedHardMessages, TheLibrarysTextsShowWithOK)
{
    QStringList shown;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            shown << request.text + QLatin1Char('|') + request.buttons.join(QLatin1Char('|'));
            return 1;
        });
    TReducedHard::ShowLibraryMessage("The RAW file could not be opened.");
    EXPECT_EQ(shown, QStringList{QStringLiteral("The RAW file could not be opened.|OK")});
}
} // namespace
