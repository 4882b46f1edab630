// The protein-expression window on the eight-channel instrument: the eight-plot window on the build's
// engine, its gain-and-voltage call-back, calibration voltages and refresh rate.
#pragma once

#include "TAEightPlotForm.h"

#include <memory>

class TACommonZarvo;
class TFormSallowmarPrint;

class TASallowmar : public TAEightPlotForm
{
    Q_OBJECT
public:
    explicit TASallowmar(TACommonZarvo& common, QWidget* parent = nullptr);
    ~TASallowmar() override;

    static TASallowmar* Instance(); // ASallowmar: null when none

    // Only the eight-channel instrument (type 7) runs the window.
    static bool AcceptsInstrument(int type) { return type == 7; }
    static inline const QString kRefusal = QStringLiteral("SolvanePro 8.0 can only be run on 8 channel instrument.");
    static inline const QString kFirmware =
        QStringLiteral("Sorry, the instrument firmware must be upgraded in order to acquire with SolvanePro.");

    // The engine's call-back: nothing without the window.
    static void OnUpdateGainAndVoltage();

    int StoredRefreshRate() const override;
    void StoreRefreshRate(int index) override;
    bool IsHighCalibrationVoltageSet(int channel) const override;
    long ResetPMTVoltage(int channel, bool high) override;
    int32_t ChannelBaseline(int channel, bool stored) const override;
    int GetMaxConcentration() override;
    void ResetSampleFields() override;
    void UpdateDisplays() override;
    void ShowFlowInfo() override;
    void ProtocolStopped() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void ApplyTerminationCount() override;
    void ActionStartExecute() override;
    void ActionThresholdExecute(QObject* sender) override;
    // On the small-tube instrument: the run ends here as aborted; elsewhere the device form's abort.
    void ActionEscapeExecute() override;
    // On the small-tube instrument the acquisition button says what it does next.
    void SetReadyForNextSample(bool ready) override;
    void PrintResults() override;
    void ShowCurrentSample() override;
    // The loader's "Clean && Rinse": the tray out, the operator's tray message, then the "MaybeClean Protocol".
    void AutoLoaderBtMaybeCleanClick();
    static inline const QString kCleanRinsePrompt = QStringLiteral(
        "Use 1.5 mL tubes and in W4 fill with DI water, in W1 put 100 µL bleach and in tube 10 fill with VXL.");
    void BtnAcqAnalysisClick() override;
    bool CanPrint() override;

    bool ShownOnce = false;
    std::unique_ptr<TFormSallowmarPrint> FormSallowmarPrint;

protected:
    void FormShow() override;
    void FormHide() override;

private:
    TACommonZarvo& mCommon;
};
