// The single-pair and the plate expression engines' rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include <new>

using ZarvoLegacy::CZarvoSolvaneAssayEngine;
using ZarvoLegacy::CZarvoSolvaneAssayEngineTivan96;
using ZarvoLegacy::FindEngine;

namespace
{
// A non-zero handle that names no driver makes no engine; 0 makes one without an instrument.
template <class Engine> ZarvoHandle Create(ZarvoHandle driver, const char* factory = nullptr)
{
    if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    return ZarvoLegacy::HandOutEngine(ZarvoLegacy::NewEngine<Engine>(factory), driver);
}
} // namespace

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoSolvaneAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<CZarvoSolvaneAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoSolvaneAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<CZarvoSolvaneAssayEngineTivan96>(driver);
    }

    // Any engine's operation: one without a dot-plot choice keeps nothing and answers 0.
    ZARVO_EXPORT void ZarvoSolvaneAssayEngine_SetDotPlotAxis(ZarvoHandle engine, int32_t axis)
    {
        if (ZarvoLegacy::CZarvoAssayEngine* assay = FindEngine(engine))
            assay->SetDotPlotAxis(axis);
    }

    ZARVO_EXPORT int16_t ZarvoSolvaneAssayEngine_GetDotPlotAxis(ZarvoHandle engine)
    {
        ZarvoLegacy::CZarvoAssayEngine* assay = FindEngine(engine);
        return assay ? static_cast<int16_t>(assay->GetDotPlotAxis()) : int16_t(-1);
    }

    // The plate expression engines, first and second edition.
    ZARVO_EXPORT ZarvoHandle CreateZarvoSolvanePlusAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoSolvanePlusAssayEngineTivan96>(driver, __func__);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoSolvanePlusV2AssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoSolvanePlusv2AssayEngineTivan96>(driver);
    }
}
