// The four-parameter expression engine's rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <new>

using ZarvoLegacy::CZarvo4ParamSolvanePlusAssayEngine;

namespace
{
CZarvo4ParamSolvanePlusAssayEngine* Find(ZarvoHandle engine)
{
    return dynamic_cast<CZarvo4ParamSolvanePlusAssayEngine*>(ZarvoLegacy::FindEngine(engine));
}
} // namespace

extern "C"
{
    // A non-zero handle that names no driver makes no engine; 0 makes one without an instrument.
    ZARVO_EXPORT ZarvoHandle CreateZarvo4ParamSolvanePlusAssayEngine(ZarvoHandle driver)
    {
        if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) CZarvo4ParamSolvanePlusAssayEngine, driver);
    }

    ZARVO_EXPORT void Zarvo6Param_SetPlotSettings(ZarvoHandle engine, int32_t settings)
    {
        if (CZarvo4ParamSolvanePlusAssayEngine* assay = Find(engine))
            assay->SetPlotSettings(settings);
    }

    ZARVO_EXPORT int32_t Zarvo6Param_GetPlotSettings(ZarvoHandle engine)
    {
        CZarvo4ParamSolvanePlusAssayEngine* assay = Find(engine);
        return assay ? assay->GetPlotSettings() : -1;
    }

    ZARVO_EXPORT int32_t Zarvo13_SetGateDefinition(ZarvoHandle engine, const char* gate, const char* definition)
    {
        ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
        ZarvoLegacy::CZarvoGate* object = nullptr;
        if (!assay || !gate || assay->FindGate(gate, object) != 0 || !object)
            return -1;
        assay->SetDataModifiedFlag(true);
        const int result = object->SetDefinition(definition ? definition : "") != 0 ? 1 : 0;
        if (ZarvoLegacy::CZarvoRegionGatingEngine* gating = assay->GetRegionGatingEngine())
            gating->EvaluateAllGates();
        return result;
    }
}
