// The dye-tracking build's hand-written exports: the engine factory and the display-update call-back.
#include "ZarvoQuenmorBlue.h"

#include "CZarvoQuenmorAssayEngine.h"

#include "exports/ZarvoExports.h"

using namespace ZarvoExports;

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoQuenmorTivanAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoQuenmorAssayEngine>(driver, result);
}

ZARVO_EXPORT ZarvoQuenmorDisplayUpdateCallback
ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(ZarvoHandle engine, ZarvoQuenmorDisplayUpdateCallback callback)
{
    auto* quenmor = dynamic_cast<CZarvoQuenmorAssayEngine*>(Engine(engine));
    return quenmor ? quenmor->RegisterDisplayUpdateCallback(callback) : nullptr;
}

} // extern "C"
