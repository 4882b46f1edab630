// The reduced window as the operator sees it: acquiring a sample with the pump's lamps lit, adjusting the
// settings, and in analysis mode without an instrument; over a run driver the screens script.
#include "TReducedTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TScreenRegistry.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// The table entries set in ScriptDriver are lambdas without captures, so the state they report has
// to live outside them, in the one pump below.
struct Pump
{
    float position = 0;
    int32_t status = 0;
};
Pump pump;

// Built on the first call and then shared by the screens. It is never deleted, so no window can
// outlive the common part it refers to.
TACommonZarvo& Common()
{
    static TACommonZarvo* common = []
    {
        TVersionInfo info;
        info.ProductName = QStringLiteral("Zarvo Reduced Test");
        info.FileDescription = info.ProductName;
        return new TACommonZarvo(info, TUserName(QStringLiteral("lab\\technician")));
    }();
    return *common;
}

// Called by a screen's factory before the window is built. The table entries are written after
// Resolve, so the script has the last word on them, and they are not put back afterwards. Every
// call replaces the whole script, so two screens alive together would both poll the state of the
// later one.
void ScriptDriver(const Pump& state, bool instrument)
{
    pump = state;
    Common();
    Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
    TZarvoCore::Instance().Resolve();
    auto& t = TZarvoCore::Instance().Table();
    // Read when the window polls, not when the script is set, so a later change to pump shows at
    // the next poll.
    t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return pump.position; };
    t.ZarvoRunDriver_GetMotorActualSpeed = [](ZarvoHandle) { return -42.5f; };
    t.ZarvoRunDriverDriverTivan_GetFlowRate = [](ZarvoHandle, int32_t* rate)
    {
        *rate = 2;
        return int32_t(0);
    };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return pump.status; };
    t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriverDriverTivan_GetLaserLineState = [](ZarvoHandle, int32_t, bool* on)
    {
        *on = true;
        return int32_t(0);
    };
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pm, int32_t* value)
    {
        *value = pm == 0 ? 725 : 650;
        return int32_t(0);
    };
    t.GetAccessRights = [] { return 2; };
    t.EnableRAWDataFileGeneration = [](bool) { return true; };
    // Must be set before the window is shown: the show decides from it between acquisition and
    // analysis.
    Connected() = instrument;
}

enum class EMode
{
    Acquiring,
    Adjusting,
    Analysis
};

// Has no engine behind it, since the factory passed on is empty. The texts a run would produce are
// therefore written by FormShow.
struct ReducedScreen : TReducedTestForm
{
    EMode mode;

    explicit ReducedScreen(EMode m) : TReducedTestForm(Common(), EngineFactory{}), mode(m) {}

    // Lets the window's own show run first and then lays the picture of a run over it; the other
    // way round the show could overwrite the texts. Analysis mode keeps exactly what the show
    // produced.
    void FormShow() override
    {
        TAReducedForm::FormShow();
        if (mode == EMode::Analysis)
            return;
        // A nonzero handle is enough to count as a running protocol. It and the flags are set
        // before UpdateControlStates, which has to find them in place.
        CurrentProtocol = 12;
        SessionOpen = SettingsAdjusted = true;
        if (mode == EMode::Adjusting)
        {
            Adjusting = KeepAcquisitionControls = true;
            SetAdjustMode(true);
        }
        else
            SetReadyForNextSample(false);
        UpdateControlStates();
        LED->SetLit(true);
        LAutoTitle->setText(mode == EMode::Adjusting ? QStringLiteral("Adjust Settings...")
                                                     : QStringLiteral("Acquiring..."));
        LCDTime->setText(QStringLiteral("00:12"));
        LCDTimeOut->setText(mode == EMode::Adjusting ? QStringLiteral("05:00") : QStringLiteral("02:00"));
        LFlowrate->setText(QStringLiteral("    0.50"));
        LVolume->setText(QStringLiteral("    6.00"));
        LDuration->setText(QStringLiteral("00:12"));
        EditSampleID->setText(QStringLiteral("Jurkat 24 h"));
        LEvents->setText(QStringLiteral("2400 events"));
        LEventsShown->setText(QStringLiteral("Events shown"));
        StatusBar->SetPanelText(3, QStringLiteral("No Errors or Warnings"));
        PollInstrumentStatus();
        // The instrument reports itself on, and the pump's speeds of the run.
        ShowPowerText(true);
        // Written after the poll, because a poll that finds the motor stopped puts 0 in both speed
        // labels. Here 0x04 is set in the status, so the motor counts as running.
        LbActSpeed->setText(QStringLiteral("42.5"));
        LbSpeed->setText(QStringLiteral("2"));
        // The instrument panel open, its lamps lit by the run.
        VSOutlookBar->setCurrentWidget(VSOutlookBar->Group(QStringLiteral("VSControl")));
    }
};

// Position 1000 lights LEDIsWaste and LEDEOS; of the status, 0x04 lights LEDCap and 0x08 LEDWaste,
// and either one lights LEDMotor.
const TScreenRegistry::Add acquiring("reduced", "window-acquiring",
                                     []
                                     {
                                         // Sampling at the waste end: every pump lamp of the run lit.
                                         ScriptDriver({1000.f, 0x04 | 0x08}, true);
                                         return new ReducedScreen(EMode::Acquiring);
                                     });
// 412 lies between the two ends, so no position lamp is lit, only LEDCap and LEDMotor from 0x04.
const TScreenRegistry::Add adjusting("reduced", "window-adjusting",
                                     []
                                     {
                                         ScriptDriver({412.f, 0x04}, true);
                                         return new ReducedScreen(EMode::Adjusting);
                                     });
const TScreenRegistry::Add analysis("reduced", "window-analysis",
                                    []
                                    {
                                        ScriptDriver({0.f, 0}, false);
                                        return new ReducedScreen(EMode::Analysis);
                                    });
} // namespace
