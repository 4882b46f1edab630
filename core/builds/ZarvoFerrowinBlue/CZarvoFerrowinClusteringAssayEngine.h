// The viability engine with the automatic (Quellmar) analysis: the clustering library labels each event
// debris, live, apoptotic or dead; four cluster regions over those labels and five gates over them join
// the manual markers, and each sample's result row carries both counts.
#pragma once

#include "CZarvoFerrowinAssayEngine.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CZarvoCluster;

class ZARVO_EXPORT CZarvoFerrowinClusteringAssayEngine : public CZarvoFerrowinAssayEngine
{
public:
    using ProgressCallback = int (*)(int remaining, int total);
    using LogCallback = void (*)(int level, const char* text);

    CZarvoFerrowinClusteringAssayEngine();
    ~CZarvoFerrowinClusteringAssayEngine() override;

    int Initialize(CZarvoInstrumentDriver* driver) override;
    int Shutdown() override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    int EvaluateSpecialGates() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    virtual int SetClusteringCallbacks(ProgressCallback progress, LogCallback log);
    // 0 success (or nothing to analyse), 2 too few events, the library's -2 (too much debris) or -1
    // (failure, a missing library or function), 1 out of memory or a missing parameter. Runs on the
    // calling thread; only the progress call-back can stop it.
    virtual int PerformClustering();
    virtual void ClearClusteringResults();

    bool GetRCSAnalysisStatus() const { return m_bRcsAnalysisStatus; }
    bool GetAllowManualSettings() const { return m_bAllowManualSettings; }
    void SetAllowManualSettings(bool allow) { m_bAllowManualSettings = allow; }
    // The population labels of the last successful analysis (empty otherwise).
    const std::vector<qint32>& Populations() const { return m_vecPopulations; }

protected:
    // The clustering library beside this build's own file.
    virtual QString ClusterLibraryPath() const;

private:
    // The four cluster regions in population order; false when one is missing.
    bool FindClusterRegions(CZarvoCluster* (&regions)[4]) const;
    // Detaches the regions from the population array and frees it.
    void ReleasePopulations();
    int AddClusterRegionsAndGates();
    void* Symbol(const char* name) const;

    void* m_pClusterLibrary = nullptr;
    ProgressCallback m_pfnProgress = nullptr;
    LogCallback m_pfnLog = nullptr;
    bool m_bAllowManualSettings = false;
    bool m_bRcsAnalysisStatus = true;
    std::vector<qint32> m_vecPopulations;
};
