// The test program's window on its own build in demo mode: the detached driver plays a generated recording,
// Adjust Settings runs, and Acquire Sample's library calls, recorded at the core seam, follow the sample's
// way in order.
#include "TFrameworkTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using Functions = TZarvoCore::Functions;

// The calls of the sample's way through the core seam, by name, each passed on to the library.
std::vector<std::string> gRecord;
Functions gReal;

template <auto Field> struct Recorder;
template <class R, class... A, R (*Functions::*Field)(A...)> struct Recorder<Field>
{
    static inline const char* name = nullptr;
    static R Call(A... args)
    {
        gRecord.push_back(name);
        return (gReal.*Field)(args...);
    }
};
#define RECORD(function)                                                                                       \
    Recorder<&Functions::function>::name = #function;                                                          \
    table.function = &Recorder<&Functions::function>::Call

void RecordTheSamplesCalls()
{
    Functions& table = TZarvoCore::Instance().Table();
    gReal = table;
    gRecord.clear();
    RECORD(ZarvoUtility_IsMinimumDiskSpaceAvailable);
    RECORD(ZarvoAssayEngine_SetSampleCounter);
    RECORD(ZarvoAssayEngine_SetSampleID);
    RECORD(ZarvoAssayEngine_ClearEventRepository);
    RECORD(ZarvoAssayEngine_FindProtocol);
    RECORD(ZarvoProtocolEngine_StartProtocol);
    RECORD(ZarvoProtocol_GetStatus);
    RECORD(ZarvoProtocol_GetStepTimeAllocated);
    RECORD(ZarvoProtocol_GetStepTimeRemaining);
    RECORD(ZarvoProtocol_GetStepDescription);
    RECORD(ZarvoRunDriver_IsMotorAtEOS);
    RECORD(ZarvoAssayEngine_CalculateFlowRate);
    RECORD(ZarvoAssayEngine_CalculateFlowDuration);
    RECORD(ZarvoAssayEngine_CalculateFlowVolume);
    RECORD(Zarvo13_GetNumEvents);
    RECORD(ZarvoAssayEngine_AddLogEntry);
    RECORD(ZarvoAssayEngine_GetNumLogEntriesBySeverity);
    // Which step each status tick met.
    table.ZarvoProtocol_GetStepDescription = [](ZarvoHandle protocol, char* buffer, int32_t size)
    {
        const int32_t length = gReal.ZarvoProtocol_GetStepDescription(protocol, buffer, size);
        gRecord.push_back(std::string("ZarvoProtocol_GetStepDescription ") + buffer);
        return length;
    };
}

struct FrameworkRunTest : ::testing::Test
{
    QTemporaryDir root;
    QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    std::unique_ptr<TScopedDialogHandler> handler;
    QStringList asked;
    QString recording;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), QStringLiteral("Allowed"));
        machine.sync();
        QDir().mkpath(ZarvoSystem::SamplesFolder());
        ZarvoRawGenerator::Options options;
        options.channels = 8;
        options.pulses = 2000;
        options.populations = ZarvoRawGenerator::PopulationsNamed(QStringLiteral("expression"));
        recording = ZarvoSystem::SamplesFolder() + QStringLiteral("/Demo.RAW");
        QString error;
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, recording,
                                                  ZarvoSystem::SamplesFolder() + QStringLiteral("/truth.csv"),
                                                  nullptr, &error))
            << error.toStdString();
        QDir().mkpath(ZarvoSystem::AccessRightsFolder());
        QFile administrator(ZarvoSystem::AccessRightsFolder() + QStringLiteral("/Administrator.txt"));
        ASSERT_TRUE(administrator.open(QIODevice::WriteOnly));
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked << request.text;
                if (request.kind == TDialogRunner::Kind::OpenFile)
                    request.answer = recording;
                return 1;
            });
        ZarvoClock::SetTimeScale(100);
        Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
    }

    void TearDown() override
    {
        ZarvoClock::SetTimeScale(1);
        handler.reset();
        qputenv("ZARVO_ROOT", oldRoot);
    }

    // Serves the loop until the label reads the text; false when the limit passed first.
    static bool WaitFor(QLabel* label, const QString& text, int limitMs = 20000)
    {
        QDeadlineTimer deadline(limitMs);
        // The form's and the library's timers keep events coming: the loop sleeps only between them.
        while (label->text() != text && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return label->text() == text;
    }
};
} // namespace

TEST_F(FrameworkRunTest, AcquireSampleAfterAdjustSettingsCallsTheLibraryInTheSamplesOrder)
{
    TVersionInfo info;
    info.FileDescription = QStringLiteral("Zarvo SolvanePro");
    TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    THard hard(QStringLiteral("Zarvo SolvanePro"), {QStringLiteral("ZarvoFrameworkTest"), QStringLiteral("-demo")},
               TModuleProgram().switches);
    ASSERT_TRUE(hard.DemoMode);
    const Functions saved = TZarvoCore::Instance().Table();
    {
        TFrameworkTestForm form(common);
        form.show();
        ASSERT_NE(form.EngineHandle, 0);
        form.ActionThreshold->trigger();
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Adjust Settings..."))) << form.LAutoTitle->text().toStdString();
        form.ActionNext->trigger();
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Begin a New Data Set")));
        ASSERT_TRUE(form.SettingsAdjusted);
        // No data file yet: Acquire Sample is not enabled, so the test starts it.
        EXPECT_FALSE(form.ActionStart->isEnabled());
        form.LPeakNb->setValue(300);
        form.ApplyTerminationCount();
        RecordTheSamplesCalls();
        form.ActionStartExecute();
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Current Sample Acquired")))
            << form.LAutoTitle->text().toStdString();
        EXPECT_FALSE(form.IsProtocolRunning());
        EXPECT_FALSE(form.ReadyForNextSample);
        form.close();
    }
    TZarvoCore::Instance().Table() = saved;

    // 1. The start, without a data file's disk checks; the display clearing between (its flow reads).
    std::vector<std::string> start;
    size_t i = 0;
    for (; i < gRecord.size() && gRecord[i] != "ZarvoProtocol_GetStatus"; ++i)
        if (gRecord[i].rfind("ZarvoAssayEngine_CalculateFlow", 0) != 0 && gRecord[i] != "Zarvo13_GetNumEvents")
            start.push_back(gRecord[i]);
    EXPECT_EQ(start, (std::vector<std::string>{"ZarvoAssayEngine_SetSampleCounter", "ZarvoAssayEngine_SetSampleID",
                                               "ZarvoAssayEngine_ClearEventRepository",
                                               "ZarvoAssayEngine_FindProtocol", "ZarvoProtocolEngine_StartProtocol",
                                               "ZarvoAssayEngine_SetSampleID"}));
    // 2 to 4. Status ticks; the refresh's flow reads only after a tick met "Acquiring..." and before the
    // tick that met the next step (which draws the final displays); the end of stroke asked only then.
    bool acquiring = false;
    bool sawAcquiring = false;
    bool refreshed = false;
    bool ended = false;
    bool tickAcquiring = false;
    int endOfStroke = 0;
    int ticks = 0;
    std::string last;
    for (; i < gRecord.size(); ++i)
    {
        const std::string& call = gRecord[i];
        if (call.rfind("ZarvoProtocol_GetStepDescription ", 0) == 0)
        {
            const bool now = call == "ZarvoProtocol_GetStepDescription Acquiring...";
            sawAcquiring = sawAcquiring || now;
            if (acquiring && !now)
                // The measuring is over: the final flow display, and no refresh after it.
                acquiring = false;
            else
                acquiring = now;
            tickAcquiring = now;
            EXPECT_EQ(last, "ZarvoProtocol_GetStepTimeRemaining") << i;
        }
        else if (call == "ZarvoRunDriver_IsMotorAtEOS")
            ++endOfStroke;
        else if (call == "ZarvoProtocol_GetStatus")
        {
            // The pump display asks for the end of stroke every tick; the run asks too while acquiring.
            if (ticks++ > 0) {
                EXPECT_EQ(endOfStroke, tickAcquiring ? 2 : 1) << i;
            }
            endOfStroke = 0;
        }
        else if (call == "ZarvoAssayEngine_CalculateFlowRate" && last == "ZarvoProtocol_GetStatus")
        {
            // The run ended between two ticks of its step: the tick that sees it end draws the final
            // displays (the flow and the events) before the sample's end.
            const std::vector<std::string> final = {"ZarvoAssayEngine_CalculateFlowRate",
                                                    "ZarvoAssayEngine_CalculateFlowDuration",
                                                    "ZarvoAssayEngine_CalculateFlowVolume", "Zarvo13_GetNumEvents"};
            ASSERT_LE(i + final.size(), gRecord.size());
            EXPECT_EQ(std::vector<std::string>(gRecord.begin() + long(i), gRecord.begin() + long(i + final.size())), final);
            i += final.size();
            ended = true;
            break;
        }
        else if (call == "ZarvoAssayEngine_CalculateFlowRate" && last != "ZarvoProtocol_GetStepDescription Acquiring...")
            refreshed = refreshed || acquiring;
        else if (call == "Zarvo13_GetNumEvents" && last == "ZarvoProtocol_GetStatus")
        {
            ended = true;
            break;
        }
        last = call;
    }
    EXPECT_TRUE(sawAcquiring);
    EXPECT_TRUE(refreshed);
    ASSERT_TRUE(ended);
    // 5. Status 3: the concentration from the events and the volume, then the log's counts.
    std::vector<std::string> end(gRecord.begin() + long(i), gRecord.end());
    // The events bar may read the count once more in the same tick (a loaded machine's late tick): a read.
    while (end.size() > 1 && end[0] == "Zarvo13_GetNumEvents" && end[1] == end[0])
        end.erase(end.begin());
    std::vector<std::string> expected = {"Zarvo13_GetNumEvents", "ZarvoAssayEngine_CalculateFlowVolume"};
    if (end.size() > 2 && end[2] == "ZarvoAssayEngine_AddLogEntry")
        expected.push_back("ZarvoAssayEngine_AddLogEntry");
    expected.push_back("ZarvoAssayEngine_GetNumLogEntriesBySeverity");
    expected.push_back("ZarvoAssayEngine_GetNumLogEntriesBySeverity");
    ASSERT_GE(end.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(end.begin(), end.begin() + long(expected.size())), expected);
}
