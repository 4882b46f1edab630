// The protein-expression engine of ZarvoSolvanePro: the event-parameter layout of every instrument
// configuration and the filling of each event, its data-set keywords (assay type, error/warning count,
// channel baselines) and compatibility rule, the application record from the stored parameter block, the
// acquisition-time limits and the plate firmware rule.
#pragma once

#include "generations/2011/CZarvo2011AssayEngine.h"

class ZARVO_EXPORT CZarvoSallowmarAssayEngine : public CZarvo2011AssayEngine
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
    long GetMaxTimeToAcquire(bool extended, bool well) override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int GetApplicationParams() override;
    // Calls the process-wide gain-and-voltage call-back when one is registered.
    void ControlPageApplied() override;

    long GetESFStepTime() const { return m_lnESFStepTime; }
    void SetESFStepTime(long value);
    short GetCurrentDatasetInstrumentType() { return GetInstrumentType(); }

    // The one process-wide gain-and-voltage call-back of this library.
    using GainAndVoltageCallback = void (*)();
    static void RegisterUpdateGainAndVoltageCallback(GainAndVoltageCallback callback);
    static GainAndVoltageCallback GetUpdateGainAndVoltageCallback();

private:
    int ConvertFourParameterDataset(CZarvoFCSSession* session, int dataset);
    // The prepared adjust-settings protocol takes its step times from the capillary run speed again.
    void RefreshAdjustSettingsProtocol();

    long m_lnESFStepTime = 10000;
};
