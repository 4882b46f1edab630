// The early proliferation build's hand-written exports: the factory, which hands out only an engine whose
// Initialize succeeded, and the setters (the two display options mark the data modified, the axis not).
#include "ZarvoBrastel.h"

#include "CZarvoBrastelAssayEngineTivan96.h"

#include "exports/ZarvoExports.h"

#include <new>

using namespace ZarvoExports;

namespace
{
CZarvoBrastelAssayEngineTivan96* BrastelEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoBrastelAssayEngineTivan96*>(Engine(handle));
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoBrastelAssayEngine(ZarvoHandle driver)
{
    return AdoptInitialisedEngine(std::unique_ptr<CZarvoAssayEngine>(new (std::nothrow) CZarvoBrastelAssayEngineTivan96()),
                                  driver);
}

ZARVO_EXPORT void ZarvoBrastelAssayEngine_SetDisplayEventsOption(ZarvoHandle engine, int32_t option)
{
    if (CZarvoBrastelAssayEngineTivan96* brastel = BrastelEngine(engine))
    {
        brastel->SetDisplayEventsOption(static_cast<short>(option));
        brastel->SetDataModifiedFlag(true);
    }
}

ZARVO_EXPORT void ZarvoBrastelAssayEngine_SetDotPlotAxis(ZarvoHandle engine, int32_t axis)
{
    if (CZarvoBrastelAssayEngineTivan96* brastel = BrastelEngine(engine))
        brastel->SetDotPlotAxis(static_cast<short>(axis));
}

ZARVO_EXPORT void ZarvoBrastelAssayEngine_SetHistoDisplayEventsOption(ZarvoHandle engine, int32_t option)
{
    if (CZarvoBrastelAssayEngineTivan96* brastel = BrastelEngine(engine))
    {
        brastel->SetHistoDisplayEventsOption(static_cast<short>(option));
        brastel->SetDataModifiedFlag(true);
    }
}

} // extern "C"
