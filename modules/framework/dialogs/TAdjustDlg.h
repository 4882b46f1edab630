// The "Adjust settings" dialog the start-up creates: flow rate, steady-flow step time and the up-sampling
// filter, kept by the form (no form of the system shows it, nothing reads its values).
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TAdjustDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAdjustDlg(QWidget* parent = nullptr);

    // OK (1) or Cancel (2), through the dialog seam.
    int Execute();

    void FormCreate();
    void RGFlowrateChange();
    void CustFlowRateChange();
    void ESFStepTimeChange();
    void cbUpsamplingFilterClick();
    void BtOKClick();
    void BtCancelClick();

    // Half steps per second, milliseconds.
    int FlowRate = 5;
    int StepTime = 10000;
    int AcceptedFlowRate = 5;
    int AcceptedStepTime = 10000;
    int CutOffIndex = 1;
    bool FilterOn = true;
    bool MicroStepping = false;
    bool Changed = false;

    QGroupBox* RGFlowrate = nullptr;
    QButtonGroup* RGFlowrateItems = nullptr;
    QSpinBox* CustFlowRate = nullptr;
    QSpinBox* ESFStepTime = nullptr;
    QCheckBox* CbMicroSteppingMotor = nullptr;
    QCheckBox* cbUpsamplingFilter = nullptr;
    QComboBox* CBUpsamplingCutOff = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    void reject() override { BtCancelClick(); }
};
