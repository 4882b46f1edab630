// The form chain's frame, instrument panel and sequence frame over a scripted run driver.
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "forms/TAAutomatForm.h"
#include "kit/TDialogRunner.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The run driver as the tests script it.
struct FakeDriver
{
    float position = 0;
    float speed = 0;
    int32_t flowRate = 0;
    int32_t status = 0;
    bool eos = false;
    bool waste = false;
    int32_t halfStep = 0;
    int speedReads = 0;
    int aborts = 0;
    int32_t pmStatus = 0;
    int32_t pm[2] = {812, 640};
    const char* serial = "SN-0123456789XYZ";
};
FakeDriver fake;

struct FormChainTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    std::vector<QString> messages;
    std::unique_ptr<TScopedDialogHandler> handler;

    void SetUp() override
    {
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        fake = FakeDriver();
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return fake.position; };
        t.ZarvoRunDriver_GetMotorActualSpeed = [](ZarvoHandle)
        {
            ++fake.speedReads;
            return fake.speed;
        };
        t.ZarvoRunDriverDriverTivan_GetFlowRate = [](ZarvoHandle, int32_t* rate)
        {
            *rate = fake.flowRate;
            return int32_t(0);
        };
        t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return fake.status; };
        t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return fake.eos; };
        t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return fake.waste; };
        t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return fake.halfStep; };
        t.ZarvoRunDriverDriverTivan_Abort = [](ZarvoHandle)
        {
            ++fake.aborts;
            return int32_t(0);
        };
        t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pm, int32_t* value)
        {
            *value = fake.pm[pm];
            return fake.pmStatus;
        };
        t.ZarvoRunDriver_GetFlowConstant = [](ZarvoHandle) { return 0.125f; };
        t.ZarvoInstrumentDriver_GetSerialNumber = [](ZarvoHandle, char* buffer, int32_t size)
        {
            std::strncpy(buffer, fake.serial, size_t(size));
            return int32_t(std::strlen(fake.serial));
        };
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                messages.push_back(request.text);
                return 1;
            });
        Vcl::SetWorkArea(QRect(0, 0, 1280, 1000));
    }

    void TearDown() override
    {
        Vcl::SetWorkArea(QRect());
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
    }
};

struct CountingForm : TAAutomatForm
{
    int stopped = 0;
    int controlUpdates = 0;
    void PumpStopped() override { ++stopped; }
    void UpdateControlStates() override { ++controlUpdates; }
};
} // namespace

TEST_F(FormChainTest, TheWorkAreaSetsTheWidthOrClosesTheWindow)
{
    // A screen lower than the window's 770 pixels (1366 x 768, a laptop's) gets a window as high as it is:
    // the window stays on the screen, and its client scrolls what it cannot fit.
    struct Case
    {
        int width;
        int height;
        bool shown;
        bool wide;
        int maximumWidth;
        int shownHeight;
    };
    const Case cases[] = {{1000, 800, false, false, 0, 0},
                          {1001, 800, true, false, 1024, 770},
                          {1200, 700, true, false, 1024, 700},
                          {1201, 800, true, true, 1280, 770},
                          {1366, 768, true, true, 1280, 768}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        messages.clear();
        Vcl::SetWorkArea(QRect(0, 0, c.width, c.height));
        TABasicForm form;
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.isVisible(), c.shown);
        EXPECT_EQ(form.height(), c.shown ? std::min(c.shownHeight, c.height - (form.frameGeometry().height() - form.height())) : form.height());
        if (c.shown)
        {
            // The frame the platform gives the window is the screen's too.
            const QSize frame = form.frameGeometry().size() - form.size();
            EXPECT_EQ(form.WideScreen(), c.wide);
            EXPECT_EQ(form.maximumWidth(), std::min(c.maximumWidth, c.width - frame.width()));
            EXPECT_EQ(form.minimumHeight(), std::min(c.shownHeight, c.height - frame.height()));
            EXPECT_EQ(form.maximumHeight(), std::min(c.shownHeight, c.height - frame.height()));
            EXPECT_TRUE(Vcl::WorkArea().contains(form.frameGeometry()))
                << form.frameGeometry().x() << "," << form.frameGeometry().y() << " " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
            EXPECT_TRUE(messages.empty());
        }
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0],
                      QGuiApplication::applicationDisplayName() +
                          QStringLiteral(" requires minimum resolution of 1024 x 786 to display properly."));
        }
    }
}

TEST_F(FormChainTest, TheFrameClosesOnlyWhenItMay)
{
    TABasicForm form;
    form.show();
    form.SetCanClose(false);
    EXPECT_FALSE(form.BtClose->isEnabled());
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    form.SetCanClose(true);
    form.BtClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.StatusBar->PanelCount(), 4);
    EXPECT_EQ(form.StatusBar->Panel(3)->width(), 250);
}

TEST_F(FormChainTest, PositionAndSpeedReadAsTheDisplaysShowThem)
{
    const std::pair<float, const char*> positions[] = {
        {1000.5f, "1000"}, {-3.f, "0"}, {512.4f, "512"}, {1000.f, "1000"}};
    for (const auto& [position, text] : positions)
        EXPECT_EQ(TAHardForm::PositionText(position), QLatin1String(text)) << position;
    const std::pair<float, const char*> speeds[] = {
        {-99.94f, "99.9"}, {-250.f, "250"}, {-5.f, "5.0"}, {-99.96f, "100.0"}};
    for (const auto& [speed, text] : speeds)
        EXPECT_EQ(TAHardForm::SpeedText(speed), QLatin1String(text)) << speed;
}

TEST_F(FormChainTest, AnUnchangedPositionReadsNoSpeed)
{
    TAHardForm form;
    fake.position = 300;
    fake.speed = -42.2f;
    fake.flowRate = 40;
    fake.status = 4;
    form.ShowPumpStatus();
    EXPECT_EQ(fake.speedReads, 1);
    EXPECT_EQ(form.LbActSpeed->text(), QStringLiteral("42.2"));
    EXPECT_EQ(form.LbSpeed->text(), QStringLiteral("40"));
    EXPECT_EQ(form.LbPos->text(), QStringLiteral("300"));
    EXPECT_TRUE(form.LEDCap->Lit());
    EXPECT_TRUE(form.LEDMotor->Lit());
    fake.speed = -80;
    form.ShowPumpStatus();
    EXPECT_EQ(fake.speedReads, 1);
    EXPECT_EQ(form.LbActSpeed->text(), QStringLiteral("42.2"));
}

TEST_F(FormChainTest, TheStatusWordLightsTheLamps)
{
    struct Case
    {
        int32_t status;
        bool home, waste, flush, cap, motor;
    };
    const Case cases[] = {{16, true, false, false, false, true},  {8, false, true, false, false, true},
                          {2, false, false, true, false, true},   {4, false, false, false, true, true},
                          {1, false, false, false, false, false}, {0, false, false, false, false, false}};
    TAHardForm form;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        fake.status = c.status;
        form.LbSpeed->setText(QStringLiteral("12"));
        form.PollInstrumentStatus();
        EXPECT_EQ(form.LEDHome->Lit(), c.home);
        EXPECT_EQ(form.LEDWaste->Lit(), c.waste);
        EXPECT_EQ(form.LEDFlush->Lit(), c.flush);
        EXPECT_EQ(form.LEDCap->Lit(), c.cap);
        EXPECT_EQ(form.LEDMotor->Lit(), c.motor);
        EXPECT_EQ(form.LbSpeed->text(), c.motor ? QStringLiteral("12") : QStringLiteral("0"));
    }
    fake.eos = false;
    fake.waste = true;
    fake.halfStep = 1;
    fake.status = 4;
    form.PollInstrumentStatus();
    EXPECT_TRUE(form.LEDIsWaste->Lit());
    EXPECT_FALSE(form.LEDIsHome->Lit());
    EXPECT_TRUE(form.LEDEOS->Lit());
    EXPECT_FALSE(form.LHalf->isHidden());
    fake.status = 0;
    form.PollInstrumentStatus();
    EXPECT_TRUE(form.LHalf->isHidden());
}

TEST_F(FormChainTest, ThePumpStoppedAfterSamplingIsReportedOnce)
{
    CountingForm form;
    fake.position = 1000;
    fake.status = 4; // sampling
    form.ShowPumpStatus();
    EXPECT_EQ(form.stopped, 0);
    fake.eos = true;
    fake.status = 0;
    form.ShowPumpStatus();
    EXPECT_EQ(form.stopped, 1);
    form.ShowPumpStatus();
    EXPECT_EQ(form.stopped, 1);

    // Short of the end, or ended by another action: no report.
    fake.position = 999;
    fake.status = 4;
    form.ShowPumpStatus();
    fake.status = 0;
    form.ShowPumpStatus();
    fake.position = 1000;
    fake.status = 8;
    form.ShowPumpStatus();
    fake.status = 0;
    form.ShowPumpStatus();
    EXPECT_EQ(form.stopped, 1);
}

TEST_F(FormChainTest, ShowReadsTheInstrumentAndHideStopsTheFluidics)
{
    TVersionInfo info;
    info.FileDescription = QStringLiteral("Zarvo SolvanePro");
    info.LegalCopyright = QStringLiteral("(c) Fennoxar");
    TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    {
        CountingForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Zarvo SolvanePro - (c) Fennoxar"));
        EXPECT_EQ(form.BtClose->text(), QStringLiteral("Main Menu"));
        EXPECT_EQ(form.VSOutlookBar->GroupCaption(QStringLiteral("VSControl")),
                  QStringLiteral("Unit Control"));
        fake.pmStatus = 0;
        form.show();
        EXPECT_EQ(form.LbPM1->value(), 812);
        EXPECT_EQ(form.LbPM2->value(), 640);
        EXPECT_EQ(form.controlUpdates, 1);
        EXPECT_EQ(form.StatusBar->PanelText(0), QStringLiteral("User: ") + common.UserText);
        EXPECT_EQ(form.StatusBar->PanelText(1), QStringLiteral("System Off"));
        EXPECT_EQ(form.LEDNOCARD->Hint(), QStringLiteral("System Off"));
        // The poll has lit the power lamp; a notification changes the text only when the lamp changes.
        form.ShowPowerState(true);
        EXPECT_EQ(form.StatusBar->PanelText(1), QStringLiteral("System Off"));
        form.ShowPowerState(false);
        form.ShowPowerState(true);
        EXPECT_EQ(form.StatusBar->PanelText(1), QStringLiteral("System Powered On"));
        form.hide();
        EXPECT_EQ(fake.aborts, 1);

        // A refusing getter leaves the edits as they stand.
        fake.pmStatus = 5;
        fake.pm[0] = 333;
        form.show();
        EXPECT_EQ(form.LbPM1->value(), 812);
        form.SequenceStarted(&form);
        EXPECT_TRUE(form.LED->Lit());
        EXPECT_EQ(form.LED->Hint(), QStringLiteral("Automatic Sequence in Progress..."));
        form.SequenceFinished(&form);
        EXPECT_FALSE(form.LED->Lit());
        EXPECT_EQ(form.LED->Hint(), QStringLiteral("Waiting State"));
        EXPECT_EQ(form.ActionStart->text(), QStringLiteral("Acquire Sample"));
        EXPECT_EQ(form.ActionList.size(), 5);
    }
}

TEST_F(FormChainTest, TheSerialNumberKeepsTenCharacters)
{
    TACommonZarvo common;
    THard hard(QStringLiteral("Zarvo SolvanePro"), {QStringLiteral("program"), QStringLiteral("-demo")},
               {QStringLiteral("-demo")});
    TAAutomatForm form;
    form.ReadInstrumentInfo();
    EXPECT_EQ(hard.SerialNumber, QStringLiteral("SN-0123456"));
    EXPECT_FLOAT_EQ(hard.FlowConstant, 0.125f);
    fake.serial = "";
    hard.SerialNumber = QStringLiteral("kept");
    form.ReadInstrumentInfo();
    EXPECT_EQ(hard.SerialNumber, QStringLiteral("kept"));
}
