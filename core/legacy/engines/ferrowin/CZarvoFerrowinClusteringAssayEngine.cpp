/*
 * Runs the automatic analysis of a sample and adds its counts to the result row.
 * EvaluateSpecialGates starts PerformClustering when its gate is on; that copies six parameters of
 * each event into rows, has the loaded library label them, and hands the labels to the cluster
 * regions before regions and gates are evaluated again. The regions hold a bare pointer into
 * m_Labels, so ReleaseLabels has to detach them before that vector is freed or replaced.
 * m_bRcsAnalysisStatus carries the outcome to AppendAnalysis, which prints dashes for a failed
 * analysis.
 */
#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"

#include "FerrowinCluster.h"

#include "generations/blue/ZarvoFerrowinAssay.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <QString>

#include <dlfcn.h>

#include <cstdlib>
#include <new>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::Format;

// "ZRV$ALLOWMANUALSETTING" when present and not empty: a decimal number above 0 sets the flag.
void ReadManualSetting(CZarvoFCSFile* file, bool& allow)
{
    QString value;
    // An absent or empty keyword leaves allow as it was, so the caller decides the default.
    // Otherwise "1" gives true, while "0", "-3" and text without a leading number give false,
    // since atol returns 0 for the last.
    if (!file || file->GetKeywordValue(QStringLiteral("ZRV$ALLOWMANUALSETTING"), value) != 0 || value.isEmpty())
        return;
    allow = std::atol(value.toLatin1().constData()) > 0;
}

// An address inside this library's own file.
void Anchor() {}
} // namespace

CZarvoFerrowinClusteringAssayEngine::~CZarvoFerrowinClusteringAssayEngine()
{
    // m_Labels dies with this class, before the base's members do, so the regions must let go of
    // it first.
    ReleaseLabels();
    if (m_pClusterLibrary)
        dlclose(m_pClusterLibrary);
}

int CZarvoFerrowinClusteringAssayEngine::GetName(std::string& name) const
{
    name = "Ferrowin";
    return 0;
}

std::string CZarvoFerrowinClusteringAssayEngine::ClusterLibraryPath() const
{
    // Anchor serves only as an address inside this library, from which the helper can tell where
    // the library was loaded.
    return ZarvoFerrowinAssay::ClusterLibraryPath(reinterpret_cast<const void*>(&Anchor)).toStdString();
}

void* CZarvoFerrowinClusteringAssayEngine::Symbol(const char* name) const
{
    // Null both without a library and for a name it doesn't export, so callers need just one test.
    return m_pClusterLibrary ? dlsym(m_pClusterLibrary, name) : nullptr;
}

int CZarvoFerrowinClusteringAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int r = CZarvoFerrowinAssayEngine::Initialize(driver))
        return r;
    // By absolute path only: a library of that name in the working directory is never taken.
    m_pClusterLibrary = ZarvoFerrowinAssay::OpenClusterLibrary(QString::fromStdString(ClusterLibraryPath()));
    if (!m_pClusterLibrary)
    {
        // The qualified call shuts down the base alone and bypasses this class's override, as
        // there are no labels or library to release yet.
        CZarvoAssayEngine::Shutdown();
        return 1;
    }
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::Shutdown()
{
    // Comes before the base's shutdown because the regions are reached through the gating engine.
    ReleaseLabels();
    ZarvoFerrowinAssay::CloseClusterLibrary(m_pClusterLibrary);
    return CZarvoAssayEngine::Shutdown();
}

int CZarvoFerrowinClusteringAssayEngine::SetClusteringCallbacks(ProgressCallback progress, LogCallback log)
{
    m_pfnProgress = progress;
    m_pfnLog = log;
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::AddClusterRegions()
{
    if (!m_pRegionGatingEngine)
        return 1;
    int result = 0;
    for (int number = 0; number < 4; ++number)
    {
        auto* region = new (std::nothrow) CZarvoCluster;
        if (!region)
            return 1;
        region->Create(m_pRegionGatingEngine, number);
        region->SetName(ZarvoFerrowinAssay::kClusterRegions[number]);
        if (m_pRegionGatingEngine->AddRegion(region) != 0)
        {
            // The gating engine takes ownership only when AddRegion returns 0. A refused region is
            // deleted here and the loop goes on, so one refusal doesn't cost the remaining
            // regions.
            delete region;
            result = 1;
        }
    }
    return result;
}

int CZarvoFerrowinClusteringAssayEngine::AddClusterRegionsAndGates()
{
    const int regions = AddClusterRegions();
    const int gates = ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoFerrowinAssay::kClusterGates);
    // Both calls have run by now, whatever the first returned; the bitwise or gives nonzero if
    // either failed.
    return regions | gates;
}

int CZarvoFerrowinClusteringAssayEngine::PrepareRegions()
{
    if (const int r = CZarvoFerrowinAssayEngine::PrepareRegions())
        return r;
    // The result is dropped: a cluster region that can't be added doesn't fail the preparation of
    // the manual ones.
    AddClusterRegions();
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::PrepareGates()
{
    if (const int r = CZarvoFerrowinAssayEngine::PrepareGates())
        return r;
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoFerrowinAssay::kClusterGates);
}

void CZarvoFerrowinClusteringAssayEngine::ReleaseLabels()
{
    if (m_pRegionGatingEngine)
        for (const char* name : ZarvoFerrowinAssay::kClusterRegions)
        {
            CZarvoRegion* region = nullptr;
            if (m_pRegionGatingEngine->FindRegion(name, region) == 0)
                if (auto* cluster = dynamic_cast<CZarvoCluster*>(region))
                    cluster->SetLabelTable(nullptr, 0);
        }
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<std::int32_t>().swap(m_Labels);
}

int CZarvoFerrowinClusteringAssayEngine::PerformClustering()
{
    if (!HasParts())
        return 1;
    // Cleared up front, so that each early return below counts as no analysis and only a
    // successful run sets it again.
    m_bRcsAnalysisStatus = false;
    CZarvoRegionGatingEngine& gating = *m_pRegionGatingEngine;
    CZarvoEventRepository& repository = *m_pActiveEventRepository;
    // The manual layout has 3 regions and the clustering adds 4 more, so fewer than 4 means that
    // the cluster ones aren't there.
    if (gating.GetNumRegions() < 4)
        AddClusterRegionsAndGates();
    // Before the event count is checked, so that a sample with too few events doesn't keep the
    // previous sample's labels.
    ReleaseLabels();

    const int count = repository.GetNumEvents();
    // 99 events are refused, 100 are analysed.
    if (count < kMinimumEvents)
    {
        // An empty repository that has processed no readings is not logged, as nothing has been
        // measured yet.
        if (count > 0 || repository.GetNumReadingsProcessed() > 0)
            AddLogEntry(8, "Too Few Events For Quellmar Analysis");
        return 0;
    }
    int columns[6];
    for (int c = 0; c < 6; ++c)
        columns[c] = repository.FindParameterNum(ZarvoLegacyAssayLayout::LookupName(ZarvoFerrowinAssay::kRowParameters[c]));
    std::vector<float> values;
    std::vector<float*> rows;
    std::vector<CZarvoEvent*> events;
    std::vector<std::int32_t> labels;
    try
    {
        // One block of count * 6 floats; row i starts at offset i * 6, so event 2 has floats 12 to
        // 17. The block must not be resized once rows points into it.
        values.assign(size_t(count) * 6, 0.0f);
        rows.resize(size_t(count));
        events.resize(size_t(count));
        labels.assign(size_t(count), -1);
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    if (repository.GetEvents(0, count, events.data()) != 0)
        return 1;
    for (int i = 0; i < count; ++i)
    {
        float* row = values.data() + size_t(i) * 6;
        const float* event = events[size_t(i)]->Values();
        // A parameter the repository doesn't have, or an event without values, goes in as 0 rather
        // than dropping the event, which keeps row i and label i on event i.
        for (int c = 0; c < 6; ++c)
            row[c] = columns[c] >= 0 && event ? event[columns[c]] : 0.0f;
        rows[size_t(i)] = row;
    }

    // A library without the export counts as a failed analysis.
    int result = -1;
    if (auto cluster = reinterpret_cast<decltype(&ClusterFerrowin)>(Symbol("ClusterFerrowin")))
    {
        // The labels are passed as int through a cast, which needs both types to have the same
        // size.
        static_assert(sizeof(std::int32_t) == sizeof(int));
        result = cluster(rows.data(), reinterpret_cast<int*>(labels.data()), count, 4, 0, 0, 0, 0, m_fStatistics,
                         m_pfnProgress, m_pfnLog);
    }
    // Only 0 is success. On failure the labels just computed are discarded and the regions stay
    // detached; -2 picks the debris message, any other code the general one.
    if (result == 0)
    {
        // Moved before the pointer is handed out, since the regions must refer to the member and
        // not to the local vector that ends with this call.
        m_Labels = std::move(labels);
        for (const char* name : ZarvoFerrowinAssay::kClusterRegions)
        {
            CZarvoRegion* region = nullptr;
            if (gating.FindRegion(name, region) == 0)
                if (auto* clusterRegion = dynamic_cast<CZarvoCluster*>(region))
                    clusterRegion->SetLabelTable(m_Labels.data(), count);
        }
        m_bRcsAnalysisStatus = true;
    }
    else
        AddLogEntry(8, result == -2 ? "Too Much Debris For Quellmar Analysis"
                                    : "Quellmar Analysis Could Not Be Performed On This Sample");
    // Also done after a failed analysis, so that membership reflects the detached labels. Regions
    // go first because gates are built on them; count is at least 100 here, so count - 1 is a
    // valid index.
    gating.EvaluateRegionsForEvents(0, count - 1);
    gating.EvaluateGatesForEvents(0, count - 1);
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::ClearClusteringResults()
{
    if (!HasParts())
        return 1;
    ReleaseLabels();
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::EvaluateSpecialGates()
{
    if (!HasParts())
        return 1;
    CZarvoGate* live = nullptr;
    if (const int r = m_pRegionGatingEngine->FindGate("Live via Clustering", live))
        return r;
    return ZarvoLegacyAssayLayout::On(live) ? PerformClustering() : 0;
}

int CZarvoFerrowinClusteringAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // Goes to WriteAssayKeywords directly instead of the parent's BeginWriteFCS, which would write
    // the assay type "FERROWIN".
    return WriteAssayKeywords(file, "FERROWINRCS", {{"ZRV$ALLOWMANUALSETTING", m_bAllowManualSettings ? "1" : "0"}});
}

int CZarvoFerrowinClusteringAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    const int r = CZarvoFerrowinAssayEngine::BeginReadFCS(file);
    // Without the keyword the current flag survives this call, whereas
    // ReadAdditionalFCSRegionSettings resets it to false first.
    ReadManualSetting(file, m_bAllowManualSettings);
    return r;
}

int CZarvoFerrowinClusteringAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    m_bAllowManualSettings = false;
    ReadManualSetting(file, m_bAllowManualSettings);
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    const int r = CZarvoFerrowinAssayEngine::EndReadFCS(file);
    CZarvoRegion* debris = nullptr;
    // The first cluster region stands for all four: if it is missing after the read, regions and
    // gates are added. The base's result is returned either way.
    if (m_pRegionGatingEngine && m_pRegionGatingEngine->FindRegion(ZarvoFerrowinAssay::kClusterRegions[0], debris) != 0)
        AddClusterRegionsAndGates();
    return r;
}

int CZarvoFerrowinClusteringAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    // AppendAnalysis uses the repository without a test of its own, so the parts are checked here.
    if (!HasParts())
        return 1;
    RowForm form;
    form.clustering = true;
    return WriteResult(file, form);
}

bool CZarvoFerrowinClusteringAssayEngine::AppendAnalysis(std::string& row)
{
    CZarvoGate* g[10] = {};
    // Gates are taken by position, so their order in the layout matters: 6 is debris, 7 live and 9
    // dead.
    if (!ZarvoLegacyAssayLayout::GatesByIndex(m_pRegionGatingEngine, 10, g))
        return false;
    CZarvoGate *const debris = g[6], *const live = g[7], *const dead = g[9];
    CZarvoGate* byName = nullptr;
    const bool valid = m_pRegionGatingEngine->FindGate("Live via Clustering", byName) == 0 &&
                       ZarvoLegacyAssayLayout::On(byName) && ZarvoLegacyAssayLayout::On(live) && m_bRcsAnalysisStatus;
    const int A = m_pActiveEventRepository->GetNumEvents();
    const int N = GetEventCount(g[2]);
    // Debris is left out of S. With L = 600 and X = 200, S is 800, viable 75.00 and the dead share
    // 25.00.
    const int D = GetEventCount(debris), L = GetEventCount(live), X = GetEventCount(dead), S = L + X;
    const float DF = GetDilutionFactor(), OV = GetOriginalVolume(), V = CalculateFlowVolume();
    const float percentOf = 100.0f;
    const float debrisIndex = A != 0 ? float(D) * percentOf / float(A) : 0.0f;
    const float viable = S != 0 ? float(L) * percentOf / float(S) : 0.0f;
    const float deadShare = S != 0 ? float(X) * percentOf / float(S) : 0.0f;
    // With L = 600, DF = 10 and V = 100 this is 600 * 10 * 1000 / 100 = 60000. A flow volume of 0
    // gives 0 instead of a division by zero.
    const float viableConcentration = V != 0.0f ? float(L) * DF * 1000.0f / V : 0.0f;
    const float totalConcentration = V != 0.0f ? float(S) * DF * 1000.0f / V : 0.0f;
    if (valid)
        row += Format(" %d, %d, %d, %.02f, %.02f, %.02f,", L, X, D, double(viable), double(deadShare),
                      double(debrisIndex));
    else
        row += " --, --, --, --, --, --,";
    // Printed even when the analysis isn't valid. With A = 1000 and N = 800 the cells are 200 and
    // 20.00. The dashes elsewhere replace cell for cell, so the row always gains 6 + 2 + 4 = 12
    // cells, the difference between the 85 columns and the base's 73.
    row += Format(" %d, %.02f,", A - N, double(A != 0 ? float(A - N) * percentOf / float(A) : 0.0f));
    if (valid)
        row += Format(" %.02f, %.02f, %.02f, %.02f,", double(viableConcentration), double(totalConcentration),
                      double(OV * viableConcentration), double(OV * totalConcentration));
    else
        row += " --, --, --, --,";
    return true;
}

int CZarvoFerrowinClusteringAssayEngineTivan96::PrepareProtocols()
{
    return AddProtocols(true);
}
} // namespace ZarvoLegacy
