// The legacy test build's rows (ZarvoTestLegacy.tbl).
#include "ZarvoTestLegacy.h"

#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <cstring>
#include <new>

namespace
{
ZarvoLegacy::CZarvoRegionGatingEngine* Gating(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    return assay ? assay->GetRegionGatingEngine() : nullptr;
}
} // namespace

extern "C"
{
ZARVO_EXPORT ZarvoHandle CreateZarvoTestLegacyAssayEngine(ZarvoHandle driver)
{
    return ZarvoLegacy::HandOutEngine(new (std::nothrow) ZarvoTestLegacy::CZarvoTestLegacyAssayEngine, driver);
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetNumGates(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoRegionGatingEngine* gating = Gating(engine);
    return gating ? gating->GetNumGates() : -1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetRawDataRate(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoRunDriver* run = assay ? assay->GetRunDriver() : nullptr;
    return run ? run->GetRawDataRate() : -1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetGateName(ZarvoHandle engine, int32_t gate, char* buffer, int32_t size)
{
    ZarvoLegacy::CZarvoRegionGatingEngine* gating = Gating(engine);
    if (!gating)
        return -1;
    ZarvoLegacy::CZarvoGate* object = nullptr;
    if (gating->GetGate(gate, object) != 0 || !object)
        return 3;
    const std::string& name = object->Name();
    if (buffer && size > 0 && name.size() < static_cast<size_t>(size))
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}
}
