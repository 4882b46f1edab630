/*
 * Edits a flow rate, a step time and the up-sampling filter options, and keeps the outcome in its
 * own public fields. The change handlers turn the edits into the working values FlowRate and
 * StepTime at once; BtOKClick copies these to the Accepted pair and reads the filter widgets only
 * then. The constructor builds the widgets, lets FormCreate set the starting state and connects
 * the signals last. Execute puts the question through AskModalChoice, with the same 1 and 2 that
 * the button handlers pass to done.
 */
#include "dialogs/TAdjustDlg.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Half steps per second of the fixed choices; the last is "Custom".
constexpr int FixedRates[] = {10, 5, 2, 1};
} // namespace

TAdjustDlg::TAdjustDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdjustDlg"));
    setWindowTitle(QStringLiteral("Adjust settings"));
    setFixedSize(489, 324);
    ApplyFrameworkLook(this);
    auto* heading = new QLabel(QStringLiteral("Chose Settings:"), this);
    RGFlowrate = new QGroupBox(QStringLiteral(" Flow Rate "), this);
    RGFlowrate->setObjectName(QStringLiteral("RGFlowrate"));
    RGFlowrateItems = new QButtonGroup(this);
    auto* rates = new QVBoxLayout(RGFlowrate);
    const QString items[] = {QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"),
                             QStringLiteral("Very Low"), QStringLiteral("Custom")};
    for (int i = 0; i < 5; ++i)
    {
        auto* item = new QRadioButton(items[i], RGFlowrate);
        item->setObjectName(QStringLiteral("RGFlowrate%1").arg(i));
        // The loop index becomes the button's id, so ids 0 to 3 index FixedRates directly and 4 is
        // Custom. Reordering the items means reordering the rates too.
        RGFlowrateItems->addButton(item, i);
        rates->addWidget(item);
    }
    RGFlowrateItems->button(0)->setChecked(true);
    CustFlowRate = new QSpinBox(this);
    CustFlowRate->setObjectName(QStringLiteral("CustFlowRate"));
    // The edit takes any number; the form holds the flow rate to 1 to 40 itself.
    CustFlowRate->setRange(-9999, 9999);
    CustFlowRate->setValue(5);
    ESFStepTime = new QSpinBox(this);
    ESFStepTime->setObjectName(QStringLiteral("ESFStepTime"));
    ESFStepTime->setRange(0, 100);
    ESFStepTime->setValue(10);
    CbMicroSteppingMotor = new QCheckBox(QStringLiteral("Microstepping Motor"), this);
    CbMicroSteppingMotor->setObjectName(QStringLiteral("CbMicroSteppingMotor"));
    CbMicroSteppingMotor->hide();
    cbUpsamplingFilter = new QCheckBox(QStringLiteral("Upsampling Filter"), this);
    cbUpsamplingFilter->setObjectName(QStringLiteral("cbUpsamplingFilter"));
    CBUpsamplingCutOff = new QComboBox(this);
    CBUpsamplingCutOff->setObjectName(QStringLiteral("CBUpsamplingCutOff"));
    // The order matters: CutOffIndex is a position in this list, so its starting value 1 means "15
    // KHz Pask".
    CBUpsamplingCutOff->addItems({QStringLiteral("10 KHz Pask"), QStringLiteral("15 KHz Pask"),
                                  QStringLiteral("15 KHz Varn"), QStringLiteral("20 KHz Varn"),
                                  QStringLiteral("12.5 KHz Varn"), QStringLiteral("10 KHz Varn"),
                                  QStringLiteral("7.5 KHz Varn"), QStringLiteral("5 KHz Varn")});
    BtOK = new QPushButton(QStringLiteral("OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Custom FlowRate :"), this), 0, 0);
    right->addWidget(CustFlowRate, 0, 1);
    right->addWidget(new QLabel(QStringLiteral("Half Steps/sec"), this), 0, 2);
    right->addWidget(new QLabel(QStringLiteral("Establishing Steady Flow - Step time (sec) :"), this), 1, 0, 1, 2);
    right->addWidget(ESFStepTime, 1, 2);
    right->addWidget(CbMicroSteppingMotor, 2, 0, 1, 3);
    right->addWidget(cbUpsamplingFilter, 3, 0);
    right->addWidget(CBUpsamplingCutOff, 3, 1, 1, 2);
    right->setRowStretch(4, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(RGFlowrate);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtOK, BtCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Runs before the connects, so setting the starting values calls no handler.
    FormCreate();
    // idClicked follows a click on a button, not setChecked; code that checks a button itself has
    // to call RGFlowrateChange as well.
    connect(RGFlowrateItems, &QButtonGroup::idClicked, this, &TAdjustDlg::RGFlowrateChange);
    connect(CustFlowRate, &QSpinBox::valueChanged, this, &TAdjustDlg::CustFlowRateChange);
    connect(ESFStepTime, &QSpinBox::valueChanged, this, &TAdjustDlg::ESFStepTimeChange);
    connect(CbMicroSteppingMotor, &QCheckBox::toggled, this, [this] { Changed = true; });
    connect(cbUpsamplingFilter, &QCheckBox::toggled, this, &TAdjustDlg::cbUpsamplingFilterClick);
    connect(BtOK, &QPushButton::clicked, this, &TAdjustDlg::BtOKClick);
    connect(BtCancel, &QPushButton::clicked, this, &TAdjustDlg::BtCancelClick);
}

void TAdjustDlg::FormCreate()
{
    CBUpsamplingCutOff->setCurrentIndex(1);
    cbUpsamplingFilter->setChecked(true);
    // These agree with what the constructor put in the edits: 5 half steps, and 10 seconds held as
    // 10000 milliseconds.
    FlowRate = AcceptedFlowRate = 5;
    StepTime = AcceptedStepTime = 10000;
    CutOffIndex = 1;
    FilterOn = true;
    MicroStepping = false;
    // "High" at design time: the custom edit stays grey.
    CustFlowRate->setEnabled(false);
    CustFlowRate->setStyleSheet(QStringLiteral("color: grey;"));
}

int TAdjustDlg::Execute()
{
    return AskModalChoice(*this, windowTitle(), {{BtOK, BtOK->text(), 1}, {BtCancel, BtCancel->text(), 2}}, 0);
}

void TAdjustDlg::RGFlowrateChange()
{
    const int item = RGFlowrateItems->checkedId();
    // checkedId gives -1 when no button is checked; neither branch then applies and the rate stays
    // as it was.
    if (item >= 0 && item < 4)
    {
        FlowRate = FixedRates[item];
        // Without the blocker setValue would run CustFlowRateChange through valueChanged, although
        // FlowRate is already right. Medium, id 1, gives 5, and the greyed edit shows 5.
        const QSignalBlocker quiet(CustFlowRate);
        CustFlowRate->setValue(FlowRate);
        CustFlowRate->setEnabled(false);
        CustFlowRate->setStyleSheet(QStringLiteral("color: grey;"));
    }
    else if (item == 4)
    {
        CustFlowRate->setEnabled(true);
        CustFlowRate->setStyleSheet(QStringLiteral("color: black;"));
        // The edit has to be enabled first, as a disabled widget cannot take the focus.
        CustFlowRate->setFocus();
        // Enabling the edit raises no valueChanged, so the handler is called here. Custom starts
        // from the number the edit still holds: after Low that is 2.
        CustFlowRateChange();
    }
    Changed = true;
}

void TAdjustDlg::CustFlowRateChange()
{
    // A spin box reports each keystroke by default, so the limit works during typing: for 50, the
    // 5 passes and the added 0 turns the edit to 40.
    const int value = CustFlowRate->value();
    // Below 1 becomes 1 and above 40 becomes 40, so FlowRate stays in range whatever the edit
    // holds: -3 gives 1, 75 gives 40.
    FlowRate = value < 1 ? 1 : value > 40 ? 40 : value;
    if (value != FlowRate)
    {
        // Writing the limited number back would raise valueChanged and enter this method a second
        // time.
        const QSignalBlocker quiet(CustFlowRate);
        CustFlowRate->setValue(FlowRate);
    }
    Changed = true;
}

void TAdjustDlg::ESFStepTimeChange()
{
    const int seconds = ESFStepTime->value();
    // Zero seconds is held as 1 millisecond, so StepTime does not become 0; the top of the edit's
    // range, 100, gives 100000.
    StepTime = seconds > 0 ? seconds * 1000 : 1;
    Changed = true;
}

void TAdjustDlg::cbUpsamplingFilterClick()
{
    // Only the list is greyed. Its choice is kept, and BtOKClick stores the index even when the
    // filter is off.
    CBUpsamplingCutOff->setEnabled(cbUpsamplingFilter->isChecked());
}

void TAdjustDlg::BtOKClick()
{
    // The one place after FormCreate where the Accepted values change, so they hold the last
    // confirmed choice. Changed is left as it is; only Cancel clears it.
    AcceptedFlowRate = FlowRate;
    AcceptedStepTime = StepTime;
    CutOffIndex = CBUpsamplingCutOff->currentIndex();
    FilterOn = cbUpsamplingFilter->isChecked();
    MicroStepping = CbMicroSteppingMotor->isChecked();
    done(1);
}

void TAdjustDlg::BtCancelClick()
{
    // Only the flag goes back: FlowRate, StepTime and the widgets keep the edited values, while
    // the Accepted pair still has the last confirmed ones.
    Changed = false;
    // Calls done and not reject, because reject is overridden to call this method.
    done(2);
}
