// The form chain as the operator sees it: the frame, the instrument panel lit and dark, and the
// acquisition window during a run and after it, over a run driver the screens script.
#include "app/TZarvoCore.h"
#include "forms/TADAQFormBase.h"
#include "kit/TScreenRegistry.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

namespace
{
// What the scripted driver calls report about the pump. The defaults describe an idle instrument,
// so ScriptDriver({}) needs no further values, and a shorter list such as {412.f, 4, false} leaves
// waste false.
struct Pump
{
    float position = 0;
    // A bit mask, so several actions can be reported at once: 16 | 8 | 2 | 4 gives 30.
    int32_t status = 0;
    bool eos = false;
    bool waste = false;
};
// The scripted calls are lambdas without captures, so the state they answer from has to live
// outside them. The file's screens share this one object: the last ScriptDriver call decides what
// any form still polling will read.
Pump pump;

// The few calls the chain makes on show and poll, answered like an idle or a sampling instrument.
void ScriptDriver(const Pump& state)
{
    // The lambdas below read the pump when they are called, not when they are installed, so a
    // later assignment changes their answers at once.
    pump = state;
    // A fixed work area keeps the window layout independent of the desktop the screens are made
    // on.
    Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
    // This must stay a reference: on a copy of the table the assignments would never reach the
    // core. Nothing puts the former entries back, so they stay in force after the screen is done.
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return pump.position; };
    t.ZarvoRunDriver_GetMotorActualSpeed = [](ZarvoHandle) { return -42.5f; };
    t.ZarvoRunDriverDriverTivan_GetFlowRate = [](ZarvoHandle, int32_t* rate)
    {
        *rate = 40;
        return int32_t(0);
    };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return pump.status; };
    t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return pump.eos; };
    t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return pump.waste; };
    t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriverDriverTivan_Abort = [](ZarvoHandle) { return int32_t(0); };
    // The two voltages differ, 725 for index 0 and 650 for any other, so that swapped readings
    // would show on the panel.
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pm, int32_t* value)
    {
        *value = pm == 0 ? 725 : 650;
        return int32_t(0);
    };
    t.ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t) { return int32_t(0); };
    t.ZarvoRunDriver_GetFlowConstant = [](ZarvoHandle) { return 0.0995f; };
    // The text has 7 characters, which is the value returned, without the terminator. strncpy
    // writes a terminator only if there is room, so the caller's size must be at least 8; in a
    // larger buffer it fills the rest with zeros.
    t.ZarvoInstrumentDriver_GetSerialNumber = [](ZarvoHandle, char* buffer, int32_t size)
    {
        std::strncpy(buffer, "ZS-1042", size_t(size));
        return int32_t(7);
    };
    t.GetAccessRights = [] { return 2; };
    t.EnableRAWDataFileGeneration = [](bool) { return true; };
}

// Puts the seven lamps into one state before the form is shown. The form's own show runs later and
// may change some of them again.
void Lamps(TAHardForm* form, bool lit)
{
    for (TLEDLabel* lamp : {form->LedLaser, form->LedPM, form->LEDEOS, form->LEDIsHome, form->LEDMotor,
                            form->LEDCap, form->LEDNOCARD})
        lamp->SetLit(lit);
}

// The instrument panel of a powered instrument: the show reads the power as the (absent) instrument
// module answers it, then the instrument reports itself on.
struct PoweredHardForm : TAHardForm
{
    void FormShow() override
    {
        // The base show comes first because it sets the lamps itself; the changes below would be
        // lost if they were made before it.
        TAHardForm::FormShow();
        // The poll lit the power lamp without its text: the instrument's report is a change.
        LEDNOCARD->SetLit(false);
        ShowPowerState(true);
        // Set last, so that neither the show nor the power report decides how this lamp ends up.
        LedPM->SetLit(true);
    }
};

// Shows the run's state once the window's own show has run.
struct RunScreen : TADAQFormBase
{
    // Read in FormShow, so it has to be set between building the form and showing it.
    bool running = true;

    void FormShow() override
    {
        TADAQFormBase::FormShow();
        // These four fields describe the run and must all be in place before UpdateControlStates,
        // which brings the controls in line with them. The lamp and the texts follow after it, so
        // that they stand as written here.
        CurrentProtocol = running ? 12 : 0;
        SessionOpen = true;
        SettingsAdjusted = true;
        ReadyForNextSample = !running;
        UpdateControlStates();
        LED->SetLit(running);
        LAutoTitle->setText(running ? QStringLiteral("Acquiring...")
                                    : QStringLiteral("Current Sample Acquired"));
        LCDTime->setText(running ? QStringLiteral("00:02") : QStringLiteral("00:00"));
        LCDTimeOut->setText(running ? QStringLiteral("00:03") : QStringLiteral("00:00"));
        // The numbers are padded on the left to eight characters, four spaces before 0.50, so a
        // replacement should keep that width.
        LFlowrate->setText(QStringLiteral("    0.50"));
        LVolume->setText(running ? QStringLiteral("    1.25") : QStringLiteral("    2.00"));
        LDuration->setText(running ? QStringLiteral("00:02") : QStringLiteral("00:04"));
        EditSampleID->setText(QStringLiteral("Plate 7 / A1"));
        StatusBar->SetPanelText(2, running ? QStringLiteral("Sampling Protocol") : QString());
        // Called before the panel text is written by hand below; in the opposite order the counted
        // text could replace the one the screen is meant to show.
        UpdateErrorCounts();
        if (!running)
        {
            // The red style belongs to the finished run alone; the running screen leaves the
            // panel's style as it is.
            StatusBar->Panel(3)->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
            StatusBar->SetPanelText(3, QStringLiteral("Errors & Warnings: 1"));
        }
        else
            StatusBar->SetPanelText(3, QStringLiteral("No Errors or Warnings"));
    }
};

// The driver is scripted before the form exists, so that no call made while building or showing it
// meets an unscripted entry. The other builders in this file keep the same order.
const TScreenRegistry::Add basic("framework", "form-basic-frame",
                                 []
                                 {
                                     ScriptDriver({});
                                     auto* form = new TABasicForm;
                                     form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                     return form;
                                 });
const TScreenRegistry::Add hardLit("framework", "form-hardware-lit",
                                   []
                                   {
                                       // Every action's bit (reset, waste, purge, sample) and both
                                       // end positions.
                                       ScriptDriver({1000.f, 16 | 8 | 2 | 4, true, true});
                                       auto* form = new PoweredHardForm;
                                       form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                       form->LedLaser->show();
                                       // Lights all seven lamps now; when the form is shown,
                                       // PoweredHardForm first darkens LEDNOCARD and then reports
                                       // the power as on.
                                       Lamps(form, true);
                                       return form;
                                   });
const TScreenRegistry::Add hardDark("framework", "form-hardware-dark",
                                    []
                                    {
                                        ScriptDriver({});
                                        auto* form = new TAHardForm;
                                        form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                        form->LedLaser->show();
                                        Lamps(form, false);
                                        return form;
                                    });
const TScreenRegistry::Add acquiring("framework", "form-acquiring",
                                     []
                                     {
                                         // Sampling in mid-stroke: position 412, the sample bit 4
                                         // alone, and neither end reached.
                                         ScriptDriver({412.f, 4, false});
                                         auto* form = new RunScreen;
                                         form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                         return form;
                                     });
const TScreenRegistry::Add afterRun("framework", "form-after-run",
                                    []
                                    {
                                        // The pump has come to rest at its end: position 1000, no
                                        // action bit set, and the end-of-stroke answer true.
                                        ScriptDriver({1000.f, 0, true});
                                        auto* form = new RunScreen;
                                        form->running = false;
                                        form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                        return form;
                                    });
} // namespace
