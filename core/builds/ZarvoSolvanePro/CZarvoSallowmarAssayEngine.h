// The protein-expression engine of ZarvoSolvanePro: the event-parameter layout of every instrument
// configuration and the filling of each event, its data-set keywords (assay type, error/warning count,
// channel baselines) and compatibility rule, the application record from the stored parameter block, the
// acquisition-time limits and the plate firmware rule.
#pragma once

#include "engine/CZarvoAssayEngine.h"
#include "generations/2011/CZarvo2011SampleRecord.h"
#include "generations/2011/Zarvo2011EngineTables.h"

class ZARVO_EXPORT CZarvoSallowmarAssayEngine : public CZarvoAssayEngine, public IZarvo2011SampleStart
{
public:
    static inline const QString kAssayType = QStringLiteral("SOLVANEPRO80");
    static constexpr int kStoredBaselines = 8;

    CZarvoSallowmarAssayEngine();

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    // 0 not usable, 1 usable as it is, 2 after conversion.
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool forAppend, bool forSettings) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // Rewrites every data set of the older expression assays in this engine's form; 1 at the first that
    // cannot be converted (the caller then discards the session's working copy).
    int ConvertOldFCS(CZarvoFCSSession* session) override;
    int SetCapillaryRunSpeed(int speed) override;
    void ResetAssayParams() override;
    void SetEventParameters(float* linear, float* logarithmic, int channels, float width, float area, float time,
                            float* values) override;
    long GetMaxTimeToAcquire(bool extended, bool well) override;
    int PrepareEventDetection() override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& valid, long& count) override;
    // Calls the process-wide gain-and-voltage call-back when one is registered.
    void ControlPageApplied() override;

    long GetBaselineValue(long channel) const { return m_Sample.GetBaseline(channel); }
    void SetBaselineValue(long channel, long value) { m_Sample.SetBaseline(channel, value); }
    // Sample start: the error/warning total so far and the live baselines.
    void UpdateLastNumErrWarnings() override { m_Sample.SampleStarted(*this); }
    long GetESFStepTime() const { return m_lnESFStepTime; }
    void SetESFStepTime(long value);
    short GetCurrentDatasetInstrumentType() { return GetInstrumentType(); }
    // The live baseline of a channel, 0 without event detection.
    int GetLiveBaseline(int channel);

    // The one process-wide gain-and-voltage call-back of this library.
    using GainAndVoltageCallback = void (*)();
    static void RegisterUpdateGainAndVoltageCallback(GainAndVoltageCallback callback);
    static GainAndVoltageCallback GetUpdateGainAndVoltageCallback();

protected:
    void UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration, bool engineLayout);

private:
    int ConvertFourParameterDataset(CZarvoFCSSession* session, int dataset);
    // The prepared adjust-settings protocol takes its step times from the capillary run speed again.
    void RefreshAdjustSettingsProtocol();

    CZarvo2011SampleRecord m_Sample{kStoredBaselines, QStringLiteral("ZRV$CHANNEL%1BASELINE")};
    long m_lnESFStepTime = 10000;
    Zarvo2011EngineTables::CEventFill m_fill;
};
