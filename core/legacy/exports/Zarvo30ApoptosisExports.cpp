// The annexin, DNA-fragmentation and apoptosis-enzyme engines' rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"

#include <new>

namespace
{
// Handle 0 is not bad: it stands for no driver. Only a non-zero handle that the registry does not
// hold under the given kind is refused.
bool Bad(ZarvoHandle handle, CZarvoHandleRegistry::Kind kind)
{
    return handle != 0 && !CZarvoHandleRegistry::Instance().Find(handle, kind);
}

template <class Engine> ZarvoHandle Create(ZarvoHandle driver)
{
    // Checked before the engine is built, so a refusal leaves nothing to release.
    if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    // With nothrow a failed allocation of the engine arrives at HandOutEngine as null instead of
    // an exception.
    return ZarvoLegacy::HandOutEngine(new (std::nothrow) Engine, driver);
}
} // namespace

// C linkage keeps the exported names unmangled, so they can be looked up as written. The functions
// differ only in the engine class they pass to Create, which does the checking for all of them.
extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoTramoAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoTramoAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoTramoAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoTramoAssayEngineTivan96>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoMarloAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoMarloAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoMarloAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoMarloAssayEngineTivan96>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoMultiDrevaneAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoMultiDrevaneAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoMultiDrevaneAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<ZarvoLegacy::CZarvoMultiDrevaneAssayEngineTivan96>(driver);
    }
}
