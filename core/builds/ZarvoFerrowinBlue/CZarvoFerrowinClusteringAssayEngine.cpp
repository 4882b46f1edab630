/*
 * Runs the automatic analysis of a sample and ties its labels to the gating. Initialize opens the
 * clustering library; PerformClustering copies six parameters per event into a packed matrix,
 * calls the library and hands the labels to the four cluster regions, from which the gates are
 * then evaluated. The regions hold a pointer into m_vecPopulations, so ReleasePopulations has to
 * detach them before that array goes away. The FCS methods carry the reagent texts and the
 * manual-settings flag, and EndReadFCS adds the cluster regions to data sets that come without
 * them.
 */
#include "CZarvoFerrowinClusteringAssayEngine.h"

#include "FerrowinCluster.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoFerrowinAssay.h"
#include "gating/CZarvoCluster.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <array>
#include <climits>
#include <new>

namespace
{
// The serial check follows the caller's second flag, the version check its first; without a driver the
// data set is taken.
const ZarvoBlueCompatibility::Rule kCompatibility{"FERROWIN, FERROWINRCS", ZarvoBlueCompatibility::Check::SerialNumber,
                                                  1, 2, true};

using ZarvoFerrowinAssay::kClusterGates;
using ZarvoFerrowinAssay::kClusterRegions;
using ZarvoFerrowinAssay::kRowParameters;

bool Keyword(CZarvoFCSFile* file, const char* keyword, QString& value)
{
    return file && file->GetKeywordValue(QLatin1String(keyword), value) == 0;
}

// Only a number above zero allows manual settings: "1" gives true, while "0", "-1", blank text, a
// word or a missing keyword gives false.
bool ManualSettingsAllowed(CZarvoFCSFile* file)
{
    QString value;
    if (!Keyword(file, "ZRV$ALLOWMANUALSETTING", value) || value.trimmed().isEmpty())
        return false;
    bool ok = false;
    const long long number = value.trimmed().toLongLong(&ok);
    return ok && number > 0;
}

// Region p gets cluster number p, so the order of kClusterRegions must match the label values of
// the library, from 0 for debris to 3 for dead.
void AddClusterRegions(CZarvoRegionGatingEngine* gating)
{
    for (int p = 0; p < 4; ++p)
    {
        auto* region = new CZarvoCluster;
        region->SetName(QLatin1String(kClusterRegions[p]));
        region->SetEngine(gating);
        region->SetClusterNumber(p);
        // The gating engine keeps a region it accepts; one it refuses is still ours to delete.
        if (gating->AddRegion(region) != 0)
            delete region;
    }
}

// An address inside this build's own file.
void Anchor() {}
} // namespace

CZarvoFerrowinClusteringAssayEngine::CZarvoFerrowinClusteringAssayEngine() = default;

CZarvoFerrowinClusteringAssayEngine::~CZarvoFerrowinClusteringAssayEngine()
{
    // The regions are detached while the array they point into still exists; members are destroyed
    // only after this body.
    ReleasePopulations();
    if (m_pClusterLibrary)
        dlclose(m_pClusterLibrary);
}

QString CZarvoFerrowinClusteringAssayEngine::ClusterLibraryPath() const
{
    return ZarvoFerrowinAssay::ClusterLibraryPath(reinterpret_cast<const void*>(&Anchor));
}

// Null both when the library is not open and when it lacks the name, so a caller has one case to
// test.
void* CZarvoFerrowinClusteringAssayEngine::Symbol(const char* name) const
{
    return m_pClusterLibrary ? dlsym(m_pClusterLibrary, name) : nullptr;
}

int CZarvoFerrowinClusteringAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int result = CZarvoFerrowinAssayEngine::Initialize(driver))
        return result;
    // By absolute path only: a library of that name elsewhere on the search path is never taken.
    m_pClusterLibrary = ZarvoFerrowinAssay::OpenClusterLibrary(ClusterLibraryPath());
    if (!m_pClusterLibrary)
    {
        // The base is already up here, so it is shut down again. Its own version is called
        // directly because there is no library to close.
        CZarvoAssayEngine::Shutdown();
        return 9;
    }
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::Shutdown()
{
    // The regions are detached before the library and the base go down.
    ReleasePopulations();
    ZarvoFerrowinAssay::CloseClusterLibrary(m_pClusterLibrary);
    return CZarvoAssayEngine::Shutdown();
}

// Each slot is set to null before its lookup, so callers that ignore the return value can still
// walk the array and skip the gaps. A region of the right name but another type also counts as
// missing, through the dynamic_cast.
bool CZarvoFerrowinClusteringAssayEngine::FindClusterRegions(CZarvoCluster* (&regions)[4]) const
{
    CZarvoRegionGatingEngine* gating = m_pRegionGatingEngine;
    bool all = gating != nullptr;
    for (int p = 0; p < 4; ++p)
    {
        CZarvoRegion* region = nullptr;
        regions[p] = nullptr;
        if (gating && gating->FindRegion(QLatin1String(kClusterRegions[p]), region) == 0)
            regions[p] = dynamic_cast<CZarvoCluster*>(region);
        all = all && regions[p];
    }
    return all;
}

void CZarvoFerrowinClusteringAssayEngine::ReleasePopulations()
{
    CZarvoCluster* regions[4];
    FindClusterRegions(regions);
    for (CZarvoCluster* region : regions)
        if (region)
            region->SetLabels(nullptr, 0);
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<qint32>().swap(m_vecPopulations);
}

int CZarvoFerrowinClusteringAssayEngine::AddClusterRegionsAndGates()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 1;
    AddClusterRegions(gating);
    return ZarvoBlueLayout::AddGates(gating, kClusterGates);
}

int CZarvoFerrowinClusteringAssayEngine::PrepareRegions()
{
    if (const int result = CZarvoFerrowinAssayEngine::PrepareRegions())
        return result;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 1;
    AddClusterRegions(gating);
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::PrepareGates()
{
    if (const int result = CZarvoFerrowinAssayEngine::PrepareGates())
        return result;
    return ZarvoBlueLayout::AddGates(GetRegionGatingEngine(), kClusterGates);
}

int CZarvoFerrowinClusteringAssayEngine::SetClusteringCallbacks(ProgressCallback progress, LogCallback log)
{
    m_pfnProgress = progress;
    m_pfnLog = log;
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::PerformClustering()
{
    // The status turns true only after the library returns 0, so every early return leaves the
    // sample marked as not analysed.
    m_bRcsAnalysisStatus = false;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!gating || !repository)
        return 1;
    // With three regions or fewer the four cluster regions cannot all be there, so they are added
    // now.
    if (gating->GetGlobalRegionCount() <= 3)
        AddClusterRegionsAndGates();
    // The old labels go before the checks below, so a run that fails there does not leave earlier
    // populations on the regions.
    ReleasePopulations();
    CZarvoCluster* regions[4];
    FindClusterRegions(regions);

    const int events = repository->GetNumEvents();
    const std::size_t n = events > 0 ? static_cast<std::size_t>(events) : 0;
    // 99 events give 2 and a log entry; 100 is the smallest sample that goes on. No events and no
    // readings means nothing was acquired, which is no error and is not logged.
    if (n < 100)
    {
        if (n == 0 && repository->GetNumReadingsProcessed() == 0)
            return 0;
        AddLogEntry(ZarvoLogError, QStringLiteral("Too Few Events For Quellmar Analysis"));
        return 2;
    }

    // Columns are looked up by name, since the repository's layout need not follow kRowParameters.
    // One absent parameter ends the run before any memory is taken.
    std::array<int, 6> columns{};
    for (int c = 0; c < 6; ++c)
    {
        columns[c] = repository->FindParameterNum(QLatin1String(kRowParameters[c]));
        if (columns[c] < 0)
        {
            AddLogEntry(ZarvoLogError,
                        QStringLiteral("Parameter %1 Not Found For Quellmar Analysis").arg(QLatin1String(kRowParameters[c])));
            return 1;
        }
    }

    std::vector<float> block;
    std::vector<float*> rows;
    std::vector<qint32> labels;
    try
    {
        block.resize(n * 6);
        rows.resize(n);
        labels.assign(n, -1);
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    const float* source = repository->GetEventList();
    const std::size_t stride = static_cast<std::size_t>(repository->GetNumParameters());
    // Packs the six parameters of each event side by side: event 2 starts at offset 12 in block
    // and at 2 * stride in the source. The row pointers lead into block, so block must not be
    // resized from here on.
    for (std::size_t i = 0; i < n; ++i)
    {
        float* row = block.data() + i * 6;
        const float* event = source + i * stride;
        for (int c = 0; c < 6; ++c)
            row[c] = event[columns[c]];
        rows[i] = row;
    }

    // This -1 stays when the library or the function is missing, so that case ends like a failure
    // the library reports.
    int result = -1;
    if (auto cluster = reinterpret_cast<decltype(&ClusterFerrowin)>(Symbol("ClusterFerrowin")))
    {
        float quality[2] = {0.0f, 0.0f};
        // The library writes plain ints into the qint32 array, which works only while both have
        // the same size.
        static_assert(sizeof(qint32) == sizeof(int));
        result = cluster(rows.data(), reinterpret_cast<int*>(labels.data()), static_cast<int>(n), 4, 0, 0, 0, 0,
                         quality, m_pfnProgress, m_pfnLog);
    }
    if (result == 0)
    {
        // The regions get the pointer after the move, so it refers to the member, which outlives
        // this call, and not to the local vector.
        m_vecPopulations = std::move(labels);
        for (CZarvoCluster* region : regions)
            if (region)
                region->SetLabels(m_vecPopulations.data(), static_cast<int>(n));
        m_bRcsAnalysisStatus = true;
    }
    else
        AddLogEntry(ZarvoLogError, result == -2 ? QStringLiteral("Too Much Debris For Quellmar Analysis")
                                                : QStringLiteral("Quellmar Analysis Could Not Be Performed On This Sample"));

    // Done after a failure too: the labels are gone by then, and the memberships have to follow.
    // The range is inclusive, 0 to 999 for 1000 events.
    gating->EvaluateRegionsForEvents(0, static_cast<int>(n) - 1);
    gating->EvaluateGatesForEvents(0, static_cast<int>(n) - 1);
    return result;
}

void CZarvoFerrowinClusteringAssayEngine::ClearClusteringResults()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoCluster* regions[4];
    if (!gating || gating->GetGlobalRegionCount() < 4 || !FindClusterRegions(regions))
        return;
    ReleasePopulations();
}

int CZarvoFerrowinClusteringAssayEngine::EvaluateSpecialGates()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoGate* gate = nullptr;
    if (!gating)
        return 1;
    // Clustering runs only while this gate is switched on; otherwise the result is 0. A gate that
    // cannot be found passes on the code of the lookup.
    if (const int result = gating->FindGate(QStringLiteral("Live via Clustering"), gate))
        return result;
    bool active = false;
    if (const int result = gate->GetState(active))
        return result;
    return active ? PerformClustering() : 0;
}

int CZarvoFerrowinClusteringAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

int CZarvoFerrowinClusteringAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FERROWINRCS"));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$LOTNUMBER"), m_strReagentLotNumber);
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$EXPIRATIONDATE"), m_strReagentExpirationDate);
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ALLOWMANUALSETTING"),
                             m_bAllowManualSettings ? QStringLiteral("1") : QStringLiteral("0"));
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    QString value;
    // A keyword the file lacks leaves the current lot or expiry as it was, whereas the
    // manual-settings flag is taken anew each time and falls back to false.
    if (Keyword(file, "ZRV$LOTNUMBER", value))
        m_strReagentLotNumber = value;
    if (Keyword(file, "ZRV$EXPIRATIONDATE", value))
        m_strReagentExpirationDate = value;
    m_bAllowManualSettings = ManualSettingsAllowed(file);
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    m_bAllowManualSettings = ManualSettingsAllowed(file);
    return 0;
}

int CZarvoFerrowinClusteringAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::EndReadFCS(file);
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoRegion* debris = nullptr;
    if (!gating || gating->FindRegion(QLatin1String(kClusterRegions[0]), debris) == 0)
        return 0;
    // A data set of the plain engine: the cluster regions and gates come in switched off.
    const int firstGate = gating->GetGateCount();
    // The gate count was taken before this call, so the loop below switches off only the new
    // gates: with 9 before and 14 after, those are gates 9 to 13. Gates that were there already
    // keep their state.
    AddClusterRegionsAndGates();
    CZarvoCluster* regions[4];
    FindClusterRegions(regions);
    for (CZarvoCluster* region : regions)
        if (region)
            region->SetState(false);
    for (int g = firstGate; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        if (gating->GetGateAt(g, gate) == 0 && gate)
            gate->SetState(false);
    }
    return 0;
}
