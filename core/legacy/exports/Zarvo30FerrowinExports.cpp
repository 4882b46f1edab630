// The viability-count engines' rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <new>
#include <string>

using ZarvoLegacy::CZarvoFerrowinAssayEngine;
using ZarvoLegacy::CZarvoFerrowinClusteringAssayEngine;

namespace
{
bool Bad(ZarvoHandle handle, CZarvoHandleRegistry::Kind kind)
{
    return handle != 0 && !CZarvoHandleRegistry::Instance().Find(handle, kind);
}

template <class Engine> ZarvoHandle Create(ZarvoHandle driver, const char* factory)
{
    if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    return ZarvoLegacy::HandOutEngine(ZarvoLegacy::NewEngine<Engine>(factory), driver);
}

template <class Engine>
ZarvoHandle CreateClustering(ZarvoHandle driver, ZarvoFerrowinProgressCallback progress, ZarvoFerrowinLogCallback log,
                             const char* factory)
{
    if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    auto* engine = ZarvoLegacy::NewEngine<Engine>(factory);
    const ZarvoHandle handle = ZarvoLegacy::HandOutEngine(engine, driver);
    if (handle)
        engine->SetClusteringCallbacks(progress, log);
    return handle;
}

CZarvoFerrowinAssayEngine* Ferrowin(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoFerrowinAssayEngine*>(ZarvoLegacy::FindEngine(engine));
}

CZarvoFerrowinClusteringAssayEngine* Clustering(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoFerrowinClusteringAssayEngine*>(ZarvoLegacy::FindEngine(engine));
}

int32_t GetText(ZarvoHandle engine, char* buffer, int32_t size,
                int (CZarvoFerrowinAssayEngine::*get)(std::string&) const)
{
    CZarvoFerrowinAssayEngine* ferrowin = Ferrowin(engine);
    if (!ferrowin)
        return -1;
    std::string text;
    (ferrowin->*get)(text);
    return ZarvoLegacy::CopyOutText(text, buffer, size, -1);
}

int32_t SetText(ZarvoHandle engine, const char* text, int (CZarvoFerrowinAssayEngine::*set)(const std::string&))
{
    CZarvoFerrowinAssayEngine* ferrowin = Ferrowin(engine);
    if (!ferrowin)
        return -1;
    (ferrowin->*set)(text ? text : "");
    ferrowin->SetDataModifiedFlag(true);
    return 0;
}
} // namespace

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoFerrowinAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<CZarvoFerrowinAssayEngine>(driver, __func__);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoFerrowinAssayEngineKemwa(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoFerrowinAssayEngineKemwa>(driver, __func__);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoFerrowinClusteringAssayEngineTivan(ZarvoHandle driver,
                                                                            ZarvoFerrowinProgressCallback progress,
                                                                            ZarvoFerrowinLogCallback log)
    {
        return CreateClustering<CZarvoFerrowinClusteringAssayEngine>(driver, progress, log, __func__);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoFerrowinClusteringAssayEngineTivan96(ZarvoHandle driver,
                                                                              ZarvoFerrowinProgressCallback progress,
                                                                              ZarvoFerrowinLogCallback log)
    {
        return CreateClustering<ZarvoLegacy::CZarvoFerrowinClusteringAssayEngineTivan96>(driver, progress, log, __func__);
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_GetReagentLotNumber(ZarvoHandle engine, char* buffer, int32_t size)
    {
        return GetText(engine, buffer, size, &CZarvoFerrowinAssayEngine::GetReagentLotNumber);
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_SetReagentLotNumber(ZarvoHandle engine, const char* text)
    {
        return SetText(engine, text, &CZarvoFerrowinAssayEngine::SetReagentLotNumber);
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_GetReagentExpirationDate(ZarvoHandle engine, char* buffer,
                                                                            int32_t size)
    {
        return GetText(engine, buffer, size, &CZarvoFerrowinAssayEngine::GetReagentExpirationDate);
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_SetReagentExpirationDate(ZarvoHandle engine, const char* text)
    {
        return SetText(engine, text, &CZarvoFerrowinAssayEngine::SetReagentExpirationDate);
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinClusteringAssayEngine_PerformClustering(ZarvoHandle engine)
    {
        CZarvoFerrowinClusteringAssayEngine* ferrowin = Clustering(engine);
        return ferrowin ? ferrowin->PerformClustering() : -1;
    }

    ZARVO_EXPORT int32_t ZarvoFerrowinClusteringAssayEngine_ClearClusteringResults(ZarvoHandle engine)
    {
        CZarvoFerrowinClusteringAssayEngine* ferrowin = Clustering(engine);
        return ferrowin ? ferrowin->ClearClusteringResults() : -1;
    }

    ZARVO_EXPORT void ZarvoFerrowinClusteringAssayEngine_SetAllowManualSettings(ZarvoHandle engine, bool flag)
    {
        if (CZarvoFerrowinClusteringAssayEngine* ferrowin = Clustering(engine))
        {
            ferrowin->SetAllowManualSettings(flag);
            ferrowin->SetDataModifiedFlag(true);
        }
    }

    ZARVO_EXPORT bool ZarvoFerrowinClusteringAssayEngine_GetAllowManualSettings(ZarvoHandle engine)
    {
        CZarvoFerrowinClusteringAssayEngine* ferrowin = Clustering(engine);
        return ferrowin && ferrowin->GetAllowManualSettings();
    }

    ZARVO_EXPORT bool ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(ZarvoHandle engine)
    {
        CZarvoFerrowinClusteringAssayEngine* ferrowin = Clustering(engine);
        return ferrowin && ferrowin->GetRCSAnalysisStatus();
    }

    ZARVO_EXPORT bool ZarvoFerrowinRCSAssayEngine_GetEnableRCSFlag(ZarvoHandle engine)
    {
        ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
        ZarvoLegacy::CZarvoWorklist* worklist = assay ? assay->GetWorklist() : nullptr;
        return worklist && worklist->IsRCSEnable();
    }
}
