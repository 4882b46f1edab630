#include "reduced/TAReducedForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "device/TDeviceFormParts.h"
#include "older/TOlderFramework.h"
#include "older/TOlderHardForm.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

namespace
{
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
// A button whose caption breaks its line at a carriage return, as the original toolkit's do; the text
// itself keeps the carriage return.
class TCaptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, Shown(option.text));
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this).expandedTo(minimumSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = Shown(option.text);
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    static QString Shown(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }
};
} // namespace

// The build's policy of the device form: no loader frame, command component, worklist or tray question.
// Defined beside the form so that linking the form takes this policy and never the framework's.
const TDeviceFormParts& DeviceFormParts()
{
    static const TDeviceFormParts none{};
    return none;
}

TAReducedForm::TAReducedForm(QWidget* parent) : TAOlderDeviceForm(parent)
{
    // Laid out for the wide screen only: a narrower one scrolls the client.
    KeepWideClient();
    // No loader: the plain acquisition panel.
    Vimo2Instrument = true;
    BtSetThresHold = new QPushButton(QStringLiteral("Adjust Settings"), Vimo2AcquisitionGroupBox);
    BtSetThresHold->setObjectName(QStringLiteral("BtSetThresHold"));
    BtViability = new TCaptionButton(QStringLiteral("Acquire Next Sample"), Vimo2AcquisitionGroupBox);
    BtViability->setObjectName(QStringLiteral("BtViability"));
    BtSetThresHold->setMinimumSize(120, 40);
    // Room for "Save and Close" over "Current Sample".
    BtViability->setMinimumSize(150, 48);
    if (auto* row = qobject_cast<QBoxLayout*>(Vimo2AcquisitionGroupBox->layout()))
    {
        row->insertWidget(0, BtViability);
        row->insertWidget(0, BtSetThresHold);
    }
    // The sample button starts the samples: the panel's own start button would say the same twice.
    for (auto* button : Vimo2AcquisitionGroupBox->findChildren<QToolButton*>())
        if (button->defaultAction() == ActionStart)
            button->hide();
    Vimo2AcquisitionGroupBox->adjustSize();
    connect(BtSetThresHold, &QPushButton::clicked, this, [this] { ActionThresholdExecute(BtSetThresHold); });
    connect(BtViability, &QPushButton::clicked, this, [this] { ActionStartExecute(); });
    connect(LPeakNb, &QSpinBox::editingFinished, this, [this] { LPeakNbChange(); });
    connect(CBAutoLoader, &QCheckBox::toggled, this, [this] { CBAutoLoaderChange(); });
    LedLaser->setVisible(true);
}

std::array<bool, TAReducedForm::kPermissions> TAReducedForm::PermissionsOf(int rights)
{
    std::array<bool, kPermissions> granted{};
    for (size_t i = 0; i < granted.size(); ++i)
        granted[i] = kPermissionBits[i] == 0 ||
                     (Core().GetUserAttributePermission && Core().GetUserAttributePermission(rights, kPermissionBits[i]));
    return granted;
}

bool TAReducedForm::OffersRawFiles(const QStringList& arguments)
{
    bool raw = false;
    for (const QString& argument : arguments.mid(1))
        raw = raw || argument.toLower() == QLatin1String("-raw");
    return raw && THard::IsDemoModeAllowed();
}

void TAReducedForm::FormShow()
{
    // Acquisition needs the simulated instrument of demo mode or a connected one; else analysis only.
    const THard* hard = THard::Instance();
    InstrumentAvailable = (hard && hard->DemoMode) || Connected();
    TAOlderDeviceForm::FormShow();
    Permissions = PermissionsOf(Core().GetAccessRights ? Core().GetAccessRights() : 2);
    cbDumpRAWData->setVisible(OffersRawFiles(CommandLine()));
    PhaseAfterRun = QStringLiteral("Ready For First Sample");
    LAutoTitle->setText(PhaseAfterRun);
    UpdateControlStates();
}

void TAReducedForm::MakeAssayEngine(EngineFactory factory)
{
    int status = 0;
    OwnedEngine = factory ? factory(InstrumentDriver(), &status) : 0;
    EngineStatus = OwnedEngine ? status : (status ? status : 1);
    EngineHandle = EngineStatus == 0 ? OwnedEngine : 0;
}

bool TAReducedForm::RefuseFailedEngine()
{
    if (EngineStatus == 0)
        return false;
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        common->EventLog().LogError(QStringLiteral("The assay engine did not start: status ") +
                                    QString::number(EngineStatus));
    Question(EngineStartMessage(1), false);
    InstrumentAvailable = false;
    SetAnalysisMode(true);
    UpdateControlStates();
    return true;
}

void TAReducedForm::ShutdownAssayEngine()
{
    if (OwnedEngine)
        Core().ShutdownZarvoAssayEngine(OwnedEngine);
    OwnedEngine = 0;
    EngineHandle = 0;
}

void TAReducedForm::PollInstrumentStatus()
{
    if (AnalysisMode)
    {
        TADAQFormBase::PollInstrumentStatus();
        return;
    }
    auto& core = Core();
    const ZarvoHandle driver = InstrumentDriver();
    LHalf->setVisible(core.ZarvoRunDriver_GetMotorHalfStepStatus(driver) > 0);
    LEDNOCARD->SetLit(true);
    const float position = core.ZarvoRunDriver_GetMotorPosition(driver);
    LbPos->setText(QString::number(Vcl::Round(position)));
    const bool waste = position >= kWastePosition;
    const bool home = position == 0;
    LEDIsWaste->SetLit(waste);
    LEDIsHome->SetLit(home);
    LEDEOS->SetLit(waste || home);
    const int32_t status = core.ZarvoRunDriver_GetStatus(driver);
    LEDHome->SetLit(status & 0x10);
    LEDWaste->SetLit(status & 0x08);
    LEDFlush->SetLit(status & 0x02);
    LEDCap->SetLit(status & 0x04);
    LEDMotor->SetLit(LEDHome->Lit() || LEDWaste->Lit() || LEDFlush->Lit() || LEDCap->Lit());
    if (!LEDMotor->Lit())
    {
        LbActSpeed->setText(QStringLiteral("0"));
        LbSpeed->setText(QStringLiteral("0"));
        LHalf->hide();
    }
}

void TAReducedForm::ShowLaserState()
{
    const bool before = LedLaser->Lit();
    OlderFramework::ShowLaserLineState(*this);
    const bool on = LedLaser->Lit();
    if (on != before && SessionOpen)
        AddLogEntry(4, QStringLiteral("Laser state changed. Switched ") +
                           (on ? QStringLiteral("On") : QStringLiteral("Off")));
}

void TAReducedForm::UpdateControlStates()
{
    TAOlderDeviceForm::UpdateControlStates();
    const bool run = IsProtocolRunning();
    BtSetThresHold->setEnabled(ActionThreshold->isEnabled());
    CBFCS->setEnabled(!run && ReadyForNextSample);
    BtViability->setEnabled(ActionStart->isEnabled() || (!run && !ReadyForNextSample));
}

void TAReducedForm::ActionThresholdExecute(QObject* sender)
{
    CBAutoLoader->setChecked(false);
    if (!InstrumentAvailable || !SaveCurrentSample())
        return;
    const THard* hard = THard::Instance();
    if (hard && !hard->IsSampleLoaderUp())
    {
        Question(QStringLiteral("The Sample Loader is not pushed up..."), false);
        return;
    }
    bool laserOn = false;
    Core().ZarvoRunDriverDriverTivan_GetLaserLineState(InstrumentDriver(), 0, &laserOn);
    if (!laserOn)
    {
        ShowLaserState();
        Question(QStringLiteral("The laser is off. Please restart the laser and wait 15 minutes before starting "
                                "adjust settings."),
                 false);
        return;
    }
    TimedOut = false;
    // The base's start: adjust mode, plots and results cleared, the end text, the protocol.
    TADAQFormBase::ActionThresholdExecute(sender);
}

void TAReducedForm::SetReadyForNextSample(bool ready)
{
    TAOlderDeviceForm::SetReadyForNextSample(ready);
    if (ready)
    {
        BtViability->setText(QStringLiteral("Acquire Next Sample"));
        LAutoTitle->setText(QStringLiteral("Ready for Next Sample"));
    }
    else
        BtViability->setText(QStringLiteral("Save and Close") + QLatin1Char('\r') + QStringLiteral("Current Sample"));
}

void TAReducedForm::EnableInstrumentControls(bool enabled)
{
    GBMotorStatus->setEnabled(enabled);
    GBMotorAction->setEnabled(enabled);
    GroupBox4->setEnabled(enabled && Adjusting);
    SetCursorsActive(enabled);
    CBFCS->setEnabled(enabled);
}

void TAReducedForm::ShowInstrumentSettings()
{
    TAOlderDeviceForm::ShowInstrumentSettings();
    PbEvents->setMaximum(LPeakNb->value());
    if (const THard* hard = THard::Instance())
        if (const int step = hard->GetFSCGain(); step > 0)
            LPDGain->setText(OlderFramework::FSCGainLabel(step));
}

bool TAReducedForm::IsPumpAtEnd()
{
    return Core().ZarvoRunDriver_GetMotorPosition(InstrumentDriver()) > kPumpEnd;
}

void TAReducedForm::LPeakNbChange()
{
    if (LPeakNb->cleanText().isEmpty())
    {
        if (EngineHandle)
            LPeakNb->setValue(Core().ZarvoAssayEngine_GetTerminationCount(EngineHandle));
    }
    else
        LPeakNb->interpretText();
    LPeakNb->setValue(qBound(LPeakNb->minimum(), LPeakNb->value(), LPeakNb->maximum()));
    PbEvents->setMaximum(LPeakNb->value());
}

void TAReducedForm::CBAutoLoaderChange()
{
    AddLogEntry(1, CBAutoLoader->isChecked() ? QStringLiteral("Autostart Function Enabled.")
                                             : QStringLiteral("Autostart Function Disabled."));
}
