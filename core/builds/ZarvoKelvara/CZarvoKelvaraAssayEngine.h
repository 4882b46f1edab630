// The quantitation engine of ZarvoKelvara: the plate map with its replicate groups and statistics, each
// well's MFI and the quantity worked back from a straight standard curve, the analysis setup carried in
// ".ZKV" files and inside sessions, the parameter layout of configurations 1 to 6 (yellow spelled "YLW")
// and the filling of each event, the data-set keywords (assay type, error count, six channel baselines)
// and the compatibility rule.
#pragma once

#include "CZarvoKelvaraPlateMap.h"

#include "generations/2011/CZarvo2011AssayEngine.h"

class ZARVO_EXPORT CZarvoKelvaraAssayEngine : public CZarvo2011AssayEngine
{
public:
    static inline const QString kAssayType = QStringLiteral("KELVARA");
    static constexpr int kStoredBaselines = 6;
    // Fixed messages of the settings file.
    static inline const QString kCannotCreate = QStringLiteral("Could not create settings file.");
    static inline const QString kCannotOpen = QStringLiteral("Could not open settings file.");
    static inline const QString kCorrupt = QStringLiteral("Settings file may be corrupt.");

    CZarvoKelvaraAssayEngine();

    int GetName(QString& name) override;
    // "Zarvo Kelvara" and the trade-mark sign (byte 0x99 in 8-bit texts, CZarvoUtility::ToEightBit).
    int GetDisplayName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int SetSampleID(const QString& id) override;
    int SetSampleCounter(int counter) override;
    // 1 compatible, 0 not.
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool sameConfiguration, bool sameInstrument) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    int ExtractAssaySpecificSection(const QString& fileName) override;
    int GetAssaySpecificSectionText(QString& text) override;
    void SessionClosed() override;
    int PrepareEventDetection() override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }

    void SetESFStepTime(long value);
    long GetESFStepTime() const { return m_lnESFStepTime; }

    // The plate map.
    CZarvoKelvaraPlateMap& PlateMap() { return m_map; }
    const CZarvoKelvaraPlateMap& PlateMap() const { return m_map; }
    void ResetWellMap() { m_map.Reset(); }
    void SetWellInfo(int well, int pointType, float quantity, float dilution, int replicate);
    // Outputs unchanged for a well outside the map.
    void GetKVWellInfo(int well, int* pointType, float* mfi, float* quantity, float* dilution, int* groupIndex,
                       QString& label) const;
    float GetAvgQtyForReplicate(int head) const { return m_map.AvgQtyForReplicate(head); }
    float GetCVQtyForReplicate(int head) const { return m_map.CVQtyForReplicate(head); }
    float GetAvgMFIForReplicate(int head) const { return m_map.AvgMFIForReplicate(head); }
    int GetDatasetForWell(int well) const;
    int GetWellForCurrentDataset() const;
    // The end of a sample: the current well's data set, MFI and label.
    void UpdateCurrentWellInfo();
    void UpdateLastDatasetInfo(bool adjustPlots);
    // Every acquired well's MFI again; the status of reading the newest data set back.
    int UpdateMFI();
    // The mean of the curve parameter's linear twin over plot 1's gate (its regions and gate evaluated).
    float ComputeCurrentMFI();

    // The standard curve.
    void SetStdCurveParameter(int parameter, bool allDatasets);
    int GetStdCurveParameter() const { return m_settings.parameter; }
    // A unit or list that would not read back from the analysis setup (a unit with ",", ";" or "$", a list
    // with ";" or "$") is refused: the value is kept and a WARNING logged; false then.
    bool SetStdCurveUnit(const QString& unit);
    const QString& GetStdCurveUnit() const { return m_settings.unit; }
    bool SetStdQtys(const QString& text);
    const QString& GetStdQtys() const { return m_settings.quantities; }
    bool SetDilutionFactors(const QString& text);
    const QString& GetDilutionFactors() const { return m_settings.dilutions; }
    void LinearRegression();
    void GetStdCurveProperties(float* slope, float* intercept, float* residualSumOfSquares, float* rSquared) const;

    // The analysis setup into the engine; false (nothing changed) for one naming wells, types or
    // replicates the map does not have.
    bool ParseAnalysisSetup(const QString& text, bool takeParameter);
    // 0, or 1 with the message set.
    int WriteStdCurveSettings(const QString& path, QString& message);
    // 0, or 1 with the message set; the plate map and settings change only when the whole file reads.
    int ReadStdCurveSettings(const QString& path, QString& message);

private:
    // Plot 1's histogram and plot 0's y parameter become the curve parameter; true when one was changed.
    bool AdjustPlots();
    void ConvertGateRegionScale(bool toLinear);
    void RefreshAdjustSettingsProtocol();
    // Whether a text may go into the analysis setup (none of the characters given).
    bool AcceptSetupText(const QString& text, const char* forbidden, const char* what);

    CZarvoKelvaraPlateMap m_map;
    CZarvoKelvaraPlateMap::Settings m_settings;
    CZarvoKelvaraPlateMap::Curve m_curve;
    long m_lnESFStepTime = 10000;
    // The well a sample ID relabelled and its label before, until the counter moves on or the well's data
    // set is taken; -1 when none.
    int m_nRelabelledWell = -1;
    QString m_strLabelBefore;
};
