// The viability-count assay with the automatic (Quellmar) analysis: the clustering library, loaded from
// this library's own folder, labels each event debris, live, apoptotic or dead; four cluster regions over
// the labels and five gates over them stand beside the manual markers, and each sample's result row
// carries both counts. An engine whose library could not be loaded has no parts and refuses all work.
#pragma once

#include "legacy/engines/ferrowin/CZarvoFerrowinAssayEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoFerrowinClusteringAssayEngine : public CZarvoFerrowinAssayEngine
{
public:
    static constexpr int kColumnCount = 85;
    static constexpr int kMinimumEvents = 100;
    using ProgressCallback = int (*)(int remaining, int total);
    using LogCallback = void (*)(int level, const char* text);

    ~CZarvoFerrowinClusteringAssayEngine() override;

    int GetName(std::string& name) const override;
    // The base's, then the clustering library; 1 (and the base shut down again) without it.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int Shutdown() override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    // "ZRV$ASSAYTYPE" "FERROWINRCS", lot, expiry and "ZRV$ALLOWMANUALSETTING".
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    // The analysis when "Live via Clustering" is on; 1 on an engine without parts.
    int EvaluateSpecialGates() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    virtual int SetClusteringCallbacks(ProgressCallback progress, LogCallback log);
    // 0 once tried (its failures are ERROR entries and a cleared status); 1 when the rows cannot be
    // allocated or the engine has no parts.
    virtual int PerformClustering();
    // 0; 1 and nothing touched on an engine without parts.
    virtual int ClearClusteringResults();

    bool GetRCSAnalysisStatus() const { return m_bRcsAnalysisStatus; }
    bool GetAllowManualSettings() const { return m_bAllowManualSettings; }
    void SetAllowManualSettings(bool allow) { m_bAllowManualSettings = allow; }
    bool IsClusterLibraryLoaded() const { return m_pClusterLibrary != nullptr; }
    // Both parts an analysis needs: the repository and the gating engine.
    bool HasParts() const { return m_pActiveEventRepository && m_pRegionGatingEngine; }

protected:
    // The clustering library beside this library's own file.
    virtual std::string ClusterLibraryPath() const;
    bool AppendAnalysis(std::string& row) override;

private:
    int AddClusterRegions();
    int AddClusterRegionsAndGates();
    // Detaches the four cluster regions from the labels and frees them.
    void ReleaseLabels();
    void* Symbol(const char* name) const;

    void* m_pClusterLibrary = nullptr;
    ProgressCallback m_pfnProgress = nullptr;
    LogCallback m_pfnLog = nullptr;
    float m_fStatistics[2] = {0.0f, 0.0f};
    bool m_bAllowManualSettings = false;
    bool m_bRcsAnalysisStatus = true;
    std::vector<std::int32_t> m_Labels;
};

class ZARVO_EXPORT CZarvoFerrowinClusteringAssayEngineTivan96 : public CZarvoFerrowinClusteringAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
