/*
 * Builds the instrument panel and keeps it in step with the run driver, which is reached through
 * the function table of TZarvoCore. FormShow hooks the form to THard's status callback, resets the
 * pump display and polls once. After that ShowPumpStatus reads position and speeds, then passes to
 * PollInstrumentStatus, which sets the lamps from the driver's status. LastMotorPosition links
 * them: ShowPumpStatus and ShowPumpState write it, and the poll displays and tests it. FormHide
 * aborts the driver and unhooks the callback.
 */
#include "forms/TAHardForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// The minimum width keeps the grid columns from shrinking around short texts such as "0" or an
// empty value.
QLabel* Value(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(56);
    return label;
}

TLEDLabel* Lamp(const QString& name, const QString& caption, QWidget* parent,
                const QColor& colour = QColor(0, 200, 0))
{
    auto* lamp = new TLEDLabel(caption, parent, colour);
    lamp->setObjectName(name);
    return lamp;
}
} // namespace

// The bar, the VSControl page, PStatus and BtClose are used here without being created, so the
// base constructor has to have built them already.
TAHardForm::TAHardForm(QWidget* parent) : TABasicForm(parent)
{
    BtClose->setText(QStringLiteral("Main Menu"));
    VSOutlookBar->SetGroupCaption(QStringLiteral("VSControl"), QStringLiteral("Unit Control"));
    auto* control = new QVBoxLayout(VSControl);
    control->setContentsMargins(2, 2, 2, 2);

    GBDetection = new QGroupBox(QStringLiteral(" Detection "), VSControl);
    GBDetection->setObjectName(QStringLiteral("GBDetection"));
    auto* detection = new QGridLayout(GBDetection);
    detection->addWidget(new QLabel(QStringLiteral("Setting"), GBDetection), 0, 1);
    detection->addWidget(new QLabel(QStringLiteral("Actual"), GBDetection), 0, 2);
    LbPM1 = new TBoundedEdit(300, 950, 700, GBDetection);
    LbPM1->setObjectName(QStringLiteral("LbPM1"));
    LbPM2 = new TBoundedEdit(300, 950, 700, GBDetection);
    LbPM2->setObjectName(QStringLiteral("LbPM2"));
    LbPM1DAC = Value(QStringLiteral("LbPM1DAC"), QString(), GBDetection);
    LbPM2DAC = Value(QStringLiteral("LbPM2DAC"), QString(), GBDetection);
    detection->addWidget(new QLabel(QStringLiteral("PM 1"), GBDetection), 1, 0);
    detection->addWidget(LbPM1, 1, 1);
    detection->addWidget(LbPM1DAC, 1, 2);
    detection->addWidget(new QLabel(QStringLiteral("V"), GBDetection), 1, 3);
    detection->addWidget(new QLabel(QStringLiteral("PM 2"), GBDetection), 2, 0);
    detection->addWidget(LbPM2, 2, 1);
    detection->addWidget(LbPM2DAC, 2, 2);
    detection->addWidget(new QLabel(QStringLiteral("V"), GBDetection), 2, 3);
    LedLaser = Lamp(QStringLiteral("LedLaser"), QStringLiteral("Laser"), GBDetection, QColor(230, 0, 0));
    LedPM = Lamp(QStringLiteral("LedPM"), QStringLiteral("PM Power"), GBDetection);
    detection->addWidget(LedLaser, 3, 0, 1, 2);
    detection->addWidget(LedPM, 3, 2, 1, 2);
    control->addWidget(GBDetection);

    GBMotorStatus = new QGroupBox(QStringLiteral(" Pump Status "), VSControl);
    GBMotorStatus->setObjectName(QStringLiteral("GBMotorStatus"));
    auto* status = new QGridLayout(GBMotorStatus);
    LEDEOS = Lamp(QStringLiteral("LEDEOS"), QStringLiteral("End of stroke"), GBMotorStatus);
    LEDIsWaste = Lamp(QStringLiteral("LEDIsWaste"), QStringLiteral("Waste"), GBMotorStatus);
    LEDIsHome = Lamp(QStringLiteral("LEDIsHome"), QStringLiteral("Pump Reset"), GBMotorStatus);
    LbPos = Value(QStringLiteral("LbPos"), QStringLiteral("0"), GBMotorStatus);
    LbActSpeed = Value(QStringLiteral("LbActSpeed"), QStringLiteral("0"), GBMotorStatus);
    status->addWidget(LEDEOS, 0, 0, 1, 3);
    status->addWidget(LEDIsWaste, 1, 0, 1, 3);
    status->addWidget(LEDIsHome, 2, 0, 1, 3);
    status->addWidget(new QLabel(QStringLiteral("Position"), GBMotorStatus), 3, 0);
    status->addWidget(LbPos, 3, 1);
    status->addWidget(new QLabel(QStringLiteral("Steps"), GBMotorStatus), 3, 2);
    status->addWidget(new QLabel(QStringLiteral("Actual Speed"), GBMotorStatus), 4, 0);
    status->addWidget(LbActSpeed, 4, 1);
    status->addWidget(new QLabel(QStringLiteral("Steps/s"), GBMotorStatus), 4, 2);
    control->addWidget(GBMotorStatus);

    GBMotorAction = new QGroupBox(QStringLiteral(" Pump Action "), VSControl);
    GBMotorAction->setObjectName(QStringLiteral("GBMotorAction"));
    auto* action = new QGridLayout(GBMotorAction);
    LEDMotor = Lamp(QStringLiteral("LEDMotor"), QStringLiteral("Pump on"), GBMotorAction);
    LEDWaste = Lamp(QStringLiteral("LEDWaste"), QStringLiteral("Waste"), GBMotorAction);
    LEDHome = Lamp(QStringLiteral("LEDHome"), QStringLiteral("Pump Reset"), GBMotorAction);
    LEDFlush = Lamp(QStringLiteral("LEDFlush"), QStringLiteral("Purge"), GBMotorAction);
    LEDCap = Lamp(QStringLiteral("LEDCap"), QStringLiteral("Sample"), GBMotorAction);
    LbSpeed = Value(QStringLiteral("LbSpeed"), QStringLiteral("0"), GBMotorAction);
    LHalf = new QLabel(QStringLiteral("Half"), GBMotorAction);
    LHalf->setObjectName(QStringLiteral("LHalf"));
    // Hidden until PollInstrumentStatus reads a half-step status above 0.
    LHalf->hide();
    action->addWidget(LEDMotor, 0, 0, 1, 2);
    action->addWidget(LEDWaste, 0, 2, 1, 2);
    action->addWidget(LEDHome, 1, 0, 1, 2);
    action->addWidget(LEDFlush, 1, 2, 1, 2);
    action->addWidget(LEDCap, 2, 0, 1, 2);
    action->addWidget(LHalf, 2, 2, 1, 2);
    action->addWidget(new QLabel(QStringLiteral("Speed"), GBMotorAction), 3, 0);
    action->addWidget(LbSpeed, 3, 1, 1, 2);
    action->addWidget(new QLabel(QStringLiteral("Steps/s"), GBMotorAction), 3, 3);
    control->addWidget(GBMotorAction);
    control->addStretch(1);

    auto* pstatus = new QHBoxLayout(PStatus);
    pstatus->setContentsMargins(2, 2, 2, 2);
    LedLaser2 = Lamp(QStringLiteral("LedLaser2"), QString(), PStatus, QColor(230, 0, 0));
    LedLaser2->SetHint(QStringLiteral("Laser is On"));
    LEDNOCARD = Lamp(QStringLiteral("LEDNOCARD"), QString(), PStatus);
    LEDNOCARD->SetHint(QStringLiteral("Unit is Powered On"));
    pstatus->addWidget(LedLaser2);
    pstatus->addWidget(LEDNOCARD);

    // The lambdas call virtual hooks, so a derived window gets the change by overriding
    // LbPM1Change or LbPM2Change. Nothing is connected before this point, so building the edits
    // above does not reach the hooks.
    connect(LbPM1, &QSpinBox::valueChanged, this, [this] { LbPM1Change(); });
    connect(LbPM2, &QSpinBox::valueChanged, this, [this] { LbPM2Change(); });

    // FormCreate
    LEDNOCARD->setVisible(true);
    // Both laser lamps start hidden, and ShowLaserState is empty in this class, so they stay
    // hidden unless a derived form shows them.
    LedLaser2->setVisible(false);
    LedLaser->setVisible(false);
}

// Writes one text to two places, the second status panel and the lamp's hint, so that they agree.
// Whether the lamp is lit is left to the caller.
void TAHardForm::ShowPowerText(bool on)
{
    const QString text = on ? QStringLiteral("System Powered On") : QStringLiteral("System Off");
    StatusBar->SetPanelText(1, text);
    LEDNOCARD->SetHint(text);
}

// The base class goes first. Everything after it brings the panel to a known idle state before the
// first poll replaces that with what the driver reports.
void TAHardForm::FormShow()
{
    TABasicForm::FormShow();
    SetSettingsEditable(false);
    THard* hard = THard::Instance();
    // The callback captures this form, so it must not outlive it; FormHide clears it. Without a
    // THard the form still opens and counts as not connected.
    if (hard)
        hard->OnStatus = [this](bool on) { ShowPowerState(on); };
    const bool connected = hard && hard->IsConnected();
    // Lamp and text are set directly, not through ShowPowerState, which returns early when the
    // lamp already has the wanted state and would then leave the text unwritten.
    LEDNOCARD->SetLit(connected);
    LedPM->SetLit(connected);
    ShowPowerText(connected);
    // Also reads the motor position into LastMotorPosition, which the poll two lines below prints,
    // so this call has to come first.
    ShowPumpState(PumpNone);
    LbSpeed->setText(QStringLiteral("0"));
    PollInstrumentStatus();
    ShowLaserState();
}

void TAHardForm::FormHide()
{
    TABasicForm::FormHide();
    auto& core = TZarvoCore::Instance().Table();
    // This table entry is tested before use because it may be empty.
    if (core.ZarvoRunDriverDriverTivan_Abort)
        core.ZarvoRunDriverDriverTivan_Abort(InstrumentDriver());
    // Drops the lambda that holds this form, so a later status report cannot call into a form that
    // is hidden or gone.
    if (THard* hard = THard::Instance())
        hard->OnStatus = nullptr;
}

// Passing false locks the settings only when a TACommonZarvo exists and its SettingsEditingSwitch
// is off. For example, false with no TACommonZarvo still gives SettingsEditable true.
void TAHardForm::SetSettingsEditable(bool editable)
{
    const TACommonZarvo* common = TACommonZarvo::Instance();
    SettingsEditable = editable || !common || common->SettingsEditingSwitch;
}

// The argument is ignored: both voltage edits become read-only either way. Read-only stops typing
// only; setValue from code still works and still raises valueChanged.
void TAHardForm::EnableAcquisitionControls(bool)
{
    LbPM1->setReadOnly(true);
    LbPM2->setReadOnly(true);
}

// The lamp itself serves as the remembered state, so a repeated report of the same state changes
// nothing.
void TAHardForm::ShowPowerState(bool on)
{
    if (LEDNOCARD->Lit() == on)
        return;
    LEDNOCARD->SetLit(on);
    ShowPowerText(on);
}

// Empty hook that FormShow calls last; a derived form with a laser to show overrides it.
void TAHardForm::ShowLaserState() {}

// Limits come before rounding: -3 gives "0", 512.3 gives "512" and 1000.4 gives "1000".
QString TAHardForm::PositionText(float position)
{
    if (position < 0)
        return QStringLiteral("0");
    if (position > 1000)
        return QStringLiteral("1000");
    return QString::number(Vcl::Round(position));
}

QString TAHardForm::SpeedText(float driverSpeed)
{
    // The sign is turned first, so -45.5 from the driver shows as "45.5" and -250.4 as "250". A
    // positive driver value comes out negative, which is why the limit below tests the absolute
    // value.
    const double speed = double(driverSpeed) * -1;
    if (std::fabs(speed) < 100)
        return Vcl::Format(QStringLiteral("%2.1f"), {speed});
    return QString::number(Vcl::Round(speed));
}

// Position is read on each call, but the speeds are fetched only when it differs from the last
// one, so a motor at rest costs one read plus the poll.
void TAHardForm::ShowPumpStatus()
{
    auto& core = TZarvoCore::Instance().Table();
    const ZarvoHandle driver = InstrumentDriver();
    const float position = core.ZarvoRunDriver_GetMotorPosition(driver);
    if (position != LastMotorPosition)
    {
        LbActSpeed->setText(SpeedText(core.ZarvoRunDriver_GetMotorActualSpeed(driver)));
        // Starts at 0 so that a defined number is shown even if the driver writes nothing. LbSpeed
        // shows this flow rate, while LbActSpeed shows the motor's measured speed.
        int32_t rate = 0;
        core.ZarvoRunDriverDriverTivan_GetFlowRate(driver, &rate);
        LbSpeed->setText(QString::number(rate));
        // Must be stored before the poll, which prints LastMotorPosition and does not read the
        // position itself.
        LastMotorPosition = position;
    }
    PollInstrumentStatus();
}

// Sets the action lamps from what the program has asked for; the next poll overwrites them with
// the driver's own status. An action outside the enum, such as 7, would light LEDMotor alone.
void TAHardForm::ShowPumpState(int action)
{
    LEDMotor->SetLit(action != PumpNone);
    LEDHome->SetLit(action == PumpReset);
    LEDWaste->SetLit(action == PumpWaste);
    LEDFlush->SetLit(action == PumpPurge);
    LEDCap->SetLit(action == PumpSample);
    if (action == PumpNone)
    {
        LbActSpeed->setText(QStringLiteral("0"));
        LHalf->hide();
        LbSpeed->setText(QStringLiteral("0"));
    }
    // Takes the present position as the new reference, so ShowPumpStatus refreshes the speeds only
    // once the motor has moved from here.
    LastMotorPosition = TZarvoCore::Instance().Table().ZarvoRunDriver_GetMotorPosition(InstrumentDriver());
}

// Order matters here: the lamps carry the state of the previous poll until they are rewritten, and
// the end of sampling is recognised by comparing that old state with the new one.
void TAHardForm::PollInstrumentStatus()
{
    auto& core = TZarvoCore::Instance().Table();
    const ZarvoHandle driver = InstrumentDriver();
    if (!HasInstrument())
    {
        // Nothing answers: the driver's defaults (at the end of stroke, at waste) tell of no pump.
        for (auto* lamp : {LEDNOCARD, LEDIsWaste, LEDIsHome, LEDEOS, LEDHome, LEDWaste, LEDFlush, LEDCap, LEDMotor})
            lamp->SetLit(false);
        LHalf->hide();
        return;
    }
    LHalf->setVisible(core.ZarvoRunDriver_GetMotorHalfStepStatus(driver) > 0);
    LEDNOCARD->SetLit(true);
    LbPos->setText(PositionText(LastMotorPosition));
    const bool eos = core.ZarvoRunDriver_IsMotorAtEOS(driver);
    const bool waste = core.ZarvoRunDriver_IsMotorAtWaste(driver);
    // Waste and end of stroke are the two ends of travel. LEDIsHome follows end of stroke alone,
    // while LEDEOS lights at either end.
    LEDIsWaste->SetLit(waste);
    LEDIsHome->SetLit(eos);
    LEDEOS->SetLit(eos || waste);
    // Has to be worked out before the lamps are rewritten, because LEDCap and LEDMotor still tell
    // whether sampling was under way. It also needs the position at 1000 or more and the
    // end-of-stroke signal.
    const bool stoppedAfterSampling = LastMotorPosition >= 1000 && eos && LEDCap->Lit() && LEDMotor->Lit();
    const int32_t status = core.ZarvoRunDriver_GetStatus(driver);
    // Each action has its own bit. A status of 4 lights LEDCap, and 18, being 16 + 2, lights
    // LEDHome and LEDFlush together.
    LEDHome->SetLit(status & 16);
    LEDWaste->SetLit(status & 8);
    LEDFlush->SetLit(status & 2);
    LEDCap->SetLit(status & 4);
    // Derived from the four lamps just set, so it must follow them: the pump counts as on while at
    // least one action runs.
    LEDMotor->SetLit(LEDHome->Lit() || LEDWaste->Lit() || LEDFlush->Lit() || LEDCap->Lit());
    if (!LEDMotor->Lit())
    {
        LbActSpeed->setText(QStringLiteral("0"));
        LHalf->hide();
        LbSpeed->setText(QStringLiteral("0"));
        // Comes last, so an override of PumpStopped finds the panel already at rest. It fires once
        // per stop, since the next poll finds LEDCap dark.
        if (stoppedAfterSampling)
            PumpStopped();
    }
}

// Empty hook, reached only from PollInstrumentStatus when sampling has run to the end of the
// stroke; derived windows react here.
void TAHardForm::PumpStopped() {}
