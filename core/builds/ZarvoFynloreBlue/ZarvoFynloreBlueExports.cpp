// The cytotoxicity build's hand-written exports: the engine factory, the display-update call-back and the
// display-events option, which marks the data modified.
#include "ZarvoFynloreBlue.h"

#include "CZarvoFynloreAssayEngine.h"

#include "exports/ZarvoExports.h"

using namespace ZarvoExports;

namespace
{
CZarvoFynloreAssayEngine* FynloreEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoFynloreAssayEngine*>(Engine(handle));
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoFynloreTivanAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoFynloreAssayEngine>(driver, result);
}

ZARVO_EXPORT void ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback(ZarvoHandle engine,
                                                                       ZarvoFynloreDisplayUpdateCallback callback)
{
    if (CZarvoFynloreAssayEngine* fynlore = FynloreEngine(engine))
        fynlore->RegisterDisplayUpdateCallback(callback);
}

ZARVO_EXPORT void ZarvoFynloreAssayEngine_SetDisplayEventsOption(ZarvoHandle engine, int32_t option)
{
    CZarvoFynloreAssayEngine* fynlore = FynloreEngine(engine);
    if (!fynlore)
        return;
    fynlore->SetDisplayEventsOption(static_cast<short>(option));
    fynlore->SetDataModifiedFlag(true);
}

} // extern "C"
