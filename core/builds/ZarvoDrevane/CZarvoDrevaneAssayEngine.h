// The apoptosis-enzyme engine of ZarvoDrevane: a substrate (SR-peptide on the yellow channel or
// FAM-peptide on the green one) against the 7-AAD dead-cell dye, read in the quadrants of a dot plot. Its
// reagent layout of configurations 1 to 6 (larger instruments are driven as six-channel ones), its mode
// stamped into every data set, the conversion of the legacy engine's data sets and its result CSV file.
#pragma once

#include "gating/IZarvoHostMarkerStats.h"
#include "generations/2011/CZarvo2011AssayEngine.h"

class ZARVO_EXPORT CZarvoDrevaneAssayEngine : public CZarvo2011AssayEngine, public IZarvoHostMarkerStats
{
public:
    static inline const QString kAssayType = QStringLiteral("ZARVODREVANE");
    static inline const QString kOldAssayType = QStringLiteral("MULTIDREVAENE");
    static constexpr int kStoredBaselines = 6;

    CZarvoDrevaneAssayEngine();

    int GetName(QString& name) override;
    int GetDisplayName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    // 0 not usable, 1 usable as it is, 2 after conversion.
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool forAppend, bool forSettings) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    float GetDilutionFactor() override { return 1.0f; }
    int SetCapillaryRunSpeed(int speed) override;
    long GetMaxTimeToAcquire(bool extended, bool well) override;
    // Rewrites every data set of the legacy engine in the configuration-1 layout; 1 at the first that
    // cannot be converted (the caller then discards the session's working copy, so the file stays as it was).
    int ConvertOldFCS(CZarvoFCSSession* session) override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    // The host's marker statistics in linear values, as the result file gives them: the plots' axes are
    // logarithmic.
    int ComputeHostMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result, int first,
                               int last) override;
    int GetDrevaneMode() const { return m_nMode; }
    void SetDrevaneMode(int mode) { m_nMode = mode; }

    // The result CSV's layout memory.
    int GetLastCSVMode() const { return m_nLastCSVMode; }
    bool GetLastCSVGated() const { return m_bLastCSVGated; }
    int GetLastCSVMarkerType() const { return m_nLastCSVMarkerType; }

protected:
    bool BaseCSVHasDilutionColumns() const override { return false; }

private:
    int ConvertOldDataset(CZarvoFCSSession* session, int dataset);
    // The mode a data set carries, 0 without it.
    void ReadMode(CZarvoFCSFile* file);
    // The gate "Plot 1" active and the kind of the gating plot's region (0 when it is none).
    void GateAndRegionKind(bool& gated, int& kind);

    int m_nMode = 0;
    int m_nLastCSVMode = 0;
    bool m_bLastCSVGated = false;
    int m_nLastCSVMarkerType = 0;
};
