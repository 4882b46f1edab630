/*
 * Builds the bottom strip with the phase title, two clocks and lamp, and five sequence actions
 * whose handlers do nothing at this level. On show it first reads the flow constant and serial
 * number into the shared hardware object, then composes the instrument text from them, loads the
 * two PM voltages and runs the inherited show. A sequence start or finish refreshes the control
 * states and switches the lamp, and derived windows build on both by calling them from their own
 * versions.
 */
#include "forms/TAAutomatForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "vcl/TVclControls.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

// GBDetection and PAppBottom come from the base constructors, so they already exist when this body
// adds to them.
TAAutomatForm::TAAutomatForm(QWidget* parent) : TAHardForm(parent)
{
    LPDGain = new QLabel(QStringLiteral("PD Gain : x 8"), GBDetection);
    LPDGain->setObjectName(QStringLiteral("LPDGain"));
    // The cast is unchecked, so the base form must keep a QGridLayout on GBDetection. The label
    // goes into row 4 and spans four columns, and a change to that grid's rows has to be matched
    // here.
    static_cast<QGridLayout*>(GBDetection->layout())->addWidget(LPDGain, 4, 0, 1, 4);

    auto* bottom = new QHBoxLayout(PAppBottom);
    bottom->setContentsMargins(8, 4, 8, 4);
    LAutoTitle = new QLabel(QStringLiteral("Phase"), PAppBottom);
    LAutoTitle->setObjectName(QStringLiteral("LAutoTitle"));
    LAutoTitle->setStyleSheet(QStringLiteral("font: bold 12pt;"));
    auto clock = [this](const QString& name)
    {
        auto* label = new QLabel(QStringLiteral("00:00"), PAppBottom);
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setStyleSheet(
            QStringLiteral("background: black; color: lime; font: bold 12pt \"Monospace\";"));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(64);
        return label;
    };
    LCDTime = clock(QStringLiteral("LCDTime"));
    LCDTimeOut = clock(QStringLiteral("LCDTimeOut"));
    LED = new TLED(PAppBottom);
    LED->setObjectName(QStringLiteral("LED"));
    LED->SetHint(QStringLiteral("Automatic sequence in progress..."));
    // The stretch of 1 gives the title all the spare width, which keeps the clocks and the lamp at
    // the right edge whatever the phase text is.
    bottom->addWidget(LAutoTitle, 1);
    bottom->addWidget(LCDTime);
    bottom->addWidget(new QLabel(QStringLiteral("of "), PAppBottom));
    bottom->addWidget(LCDTimeOut);
    bottom->addWidget(LED);

    // Takes the handler as a member pointer. Calling a virtual through such a pointer still
    // reaches the override, so ActionStart runs the derived window's ActionStartExecute although
    // the base version is named here.
    auto action = [this](const QString& name, const QString& caption, const QString& hint,
                         void (TAAutomatForm::*execute)())
    {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
        ActionList.append(a);
        return a;
    };
    ActionNext =
        action(QStringLiteral("ActionNext"), QStringLiteral("Next Step"),
               QStringLiteral("Stop or Bypass the current sequence"), &TAAutomatForm::ActionNextExecute);
    ActionEscape =
        action(QStringLiteral("ActionEscape"), QStringLiteral("Abort"),
               QStringLiteral("Unconditionally stop the acquisition"), &TAAutomatForm::ActionEscapeExecute);
    ActionBackFlush = action(QStringLiteral("ActionBackFlush"), QStringLiteral("Purge"),
                             QStringLiteral("Execute a purge"), &TAAutomatForm::ActionBackFlushExecute);
    ActionStart = action(QStringLiteral("ActionStart"), QStringLiteral("Acquire Sample"),
                         QStringLiteral("Run a new sample acquisition"), &TAAutomatForm::ActionStartExecute);
    ActionQuickClean =
        action(QStringLiteral("ActionQuickClean"), QStringLiteral("Quick Clean"),
               QStringLiteral("Run a quick clean (laser on)"), &TAAutomatForm::ActionQuickCleanExecute);

    KeepAcquisitionControls = false;
}

// The order matters: ReadInstrumentInfo stores the serial number that the instrument text prints
// right after it. Without a hardware object the headings stay and their values are empty.
void TAAutomatForm::FormShow()
{
    ReadInstrumentInfo();
    if (TACommonZarvo* common = TACommonZarvo::Instance())
    {
        THard* hard = THard::Instance();
        common->InstrumentText =
            QStringLiteral("Instrument Serial #: ") + (hard ? hard->SerialNumber : QString()) +
            QStringLiteral("\r\nHardware: FW ") + (hard ? hard->GetFirmwareVersion() : QString()) +
            QStringLiteral(" HC ") + (hard ? hard->HardwareCode : QString());
    }
    LoadInstrumentSettings();
    TAHardForm::FormShow();
    UpdateControlStates();
}

// A non-zero status leaves the matching field as it was, so a failed read keeps the voltage last
// shown. Index 0 feeds LbPM1 and index 1 feeds LbPM2.
void TAAutomatForm::LoadInstrumentSettings()
{
    auto& core = TZarvoCore::Instance().Table();
    int32_t value = 0;
    if (core.ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), 0, &value) == 0)
        LbPM1->setValue(value);
    if (core.ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), 1, &value) == 0)
        LbPM2->setValue(value);
}

void TAAutomatForm::ReadInstrumentInfo()
{
    THard* hard = THard::Instance();
    if (!hard)
        return;
    auto& core = TZarvoCore::Instance().Table();
    hard->FlowConstant = core.ZarvoRunDriver_GetFlowConstant(InstrumentDriver());
    char buffer[256] = {};
    // One byte of the zeroed buffer is held back, so the text stays terminated. The returned
    // length is capped at 255 and the text is cut at its first zero: a result of 300 reads 255
    // bytes, and "A12" followed by zeros gives "A12". A length of zero or less keeps the previous
    // serial number.
    const int32_t length = core.ZarvoInstrumentDriver_GetSerialNumber(InstrumentDriver(), buffer, 255);
    if (length > 0)
        hard->SetSerialNumber(
            QString::fromLatin1(buffer, qMin<int32_t>(length, 255)).section(QChar(0), 0, 0));
}

// Hook for derived windows, called at the end of the show and at the start and finish of a
// sequence.
void TAAutomatForm::UpdateControlStates() {}

void TAAutomatForm::SequenceStarted(QObject*)
{
    UpdateControlStates();
    LED->SetHint(QStringLiteral("Automatic Sequence in Progress..."));
    LED->SetLit(true);
}

void TAAutomatForm::SequenceFinished(QObject*)
{
    UpdateControlStates();
    LED->SetHint(QStringLiteral("Waiting State"));
    LED->SetLit(false);
}

void TAAutomatForm::ShowPumpStatus()
{
    TAHardForm::ShowPumpStatus();
}
