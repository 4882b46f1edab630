// The main program's engine: the detector heights of the connected instrument as event parameters, the
// plate and tube protocols the acquisition manager runs by name, keywords and CSV statistics the manager
// hands over for the next data set.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <QString>

#include <utility>
#include <vector>

class ZARVO_EXPORT CPlenwickAssayEngine : public CZarvoAssayEngine
{
public:
    static inline const QString kMaybeClean = QStringLiteral("MaybeClean Protocol");
    static inline const QString kSequencer = QStringLiteral("Zarvo Sequencer");

    CPlenwickAssayEngine();
    ~CPlenwickAssayEngine() override;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int PrepareEventDetection() override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area, float time,
                            float* values) override;
    // Besides the base's keywords: the assay type, "$TOT" 0 in a settings data set, and the keywords handed
    // over for this data set.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // 1 a file of this assay and version, 2 of an older version, 3 acquired in five decades while this
    // instrument cannot, 0 no file of this assay.
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    bool SkipsAdjustSettings() override { return m_bSkipAdjustSettings; }
    // Besides the base's reading: a settings file's detector gains, and the termination count and count gate
    // the acquisition stored with the data set ("ZRV$TERMCOUNT", "ZRV$COUNTGATE").
    int EndReadFCS(CZarvoFCSFile* file) override;
    // The count and count-gate name stored with the data set read last (the name empty for all events),
    // until a termination count is set again; then the base's.
    int GetTerminationCount(long& count, QString& gateName) override;
    using CZarvoAssayEngine::GetTerminationCount;
    int SetTerminationCount(long count, CZarvoGate* gate) override;

    // Set before each session: worklists then run without adjust settings.
    void SetSkipAdjustSettings(bool skip) { m_bSkipAdjustSettings = skip; }
    bool GetSkipAdjustSettings() const { return m_bSkipAdjustSettings; }

    // The keyword goes into the next data set written, after the engine's own; a later value of the same
    // keyword replaces an earlier one.
    void AddKeyPairToFCSDataset(const QString& keyword, const QString& value);
    // The master channel that triggers events.
    int SetMasterChannel(int channel);
    int EnableAreaParameters(bool enable);
    bool AreAreaParametersEnabled() const;
    // Header and value texts the next CSV row ends with.
    void SetCSVStatDetails(const QString& headers, const QString& values);
    // The live events' concentration, kept for the clog check of the next sample (logged).
    void ComputeConcForClogDetection();
    // The concentration computed for the sample just run (its events may be cleared by then), else the
    // live events'.
    float GetConcForClogDetection() override;
    // A new sample starts: the computed concentration belongs to the one before.
    void ForgetConcForClogDetection() { m_bConcentrationComputed = false; }

protected:
    void GetAssaySpecificCSVStats(QString& titles, QString& values) override;

private:
    bool m_bSkipAdjustSettings = false;
    std::vector<std::pair<QString, QString>> m_vecPendingKeywords;
    QString m_strCSVHeaders;
    QString m_strCSVValues;
    float m_fLastConcentration = 0.0f;
    bool m_bConcentrationComputed = false;
    int m_nHeightParameters = 0;
    bool m_bStoredTermination = false;
    long m_lnStoredTerminationCount = 0;
    QString m_strStoredCountGate;
};
