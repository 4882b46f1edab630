// The instrument panel of every acquisition window: PMT voltages, the pump's lamps, position and speed,
// the power and laser lamps, and the polling of the run driver behind them.
#pragma once

#include "forms/TABasicForm.h"

class QGroupBox;
class TBoundedEdit;
class TLEDLabel;

class TAHardForm : public TABasicForm
{
    Q_OBJECT
public:
    explicit TAHardForm(QWidget* parent = nullptr);

    // Pump actions ShowPumpState shows.
    enum PumpAction
    {
        PumpNone = 0,
        PumpSample = 1,
        PumpWaste = 2,
        PumpReset = 3,
        PumpPurge = 4
    };

    virtual void SetSettingsEditable(bool editable);
    virtual void EnableAcquisitionControls(bool enable);
    virtual void ShowPowerState(bool on);
    virtual void ShowLaserState();
    virtual void ShowPumpStatus();
    virtual void ShowPumpState(int action);
    virtual void PollInstrumentStatus();
    // Whether an instrument (or demo mode's) answers: without one no lamp tells of a pump or card.
    virtual bool HasInstrument() const { return true; }
    virtual void PumpStopped();

    // "0" below 0, "1000" above 1000, else rounded.
    static QString PositionText(float position);
    // The actual speed as the driver gives it, turned positive: one decimal below 100, else whole.
    static QString SpeedText(float driverSpeed);

    float LastMotorPosition = 0;
    bool SettingsEditable = false;

    QGroupBox* GBDetection = nullptr;
    TBoundedEdit* LbPM1 = nullptr;
    TBoundedEdit* LbPM2 = nullptr;
    QLabel* LbPM1DAC = nullptr;
    QLabel* LbPM2DAC = nullptr;
    TLEDLabel* LedLaser = nullptr;
    TLEDLabel* LedPM = nullptr;
    QGroupBox* GBMotorStatus = nullptr;
    TLEDLabel* LEDEOS = nullptr;
    TLEDLabel* LEDIsWaste = nullptr;
    TLEDLabel* LEDIsHome = nullptr;
    QLabel* LbPos = nullptr;
    QLabel* LbActSpeed = nullptr;
    QGroupBox* GBMotorAction = nullptr;
    TLEDLabel* LEDMotor = nullptr;
    TLEDLabel* LEDWaste = nullptr;
    TLEDLabel* LEDHome = nullptr;
    TLEDLabel* LEDFlush = nullptr;
    TLEDLabel* LEDCap = nullptr;
    QLabel* LbSpeed = nullptr;
    QLabel* LHalf = nullptr;
    TLEDLabel* LedLaser2 = nullptr;
    TLEDLabel* LEDNOCARD = nullptr;

protected:
    void FormShow() override;
    void FormHide() override;
    virtual void LbPM1Change() {}
    virtual void LbPM2Change() {}

    void ShowPowerText(bool on);
};
