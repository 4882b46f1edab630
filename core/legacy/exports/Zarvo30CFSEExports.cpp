// The CFSE cytotoxicity and screening engines' rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/cfse/CZarvoCFSEScreenAssayEngine.h"
#include "legacy/engines/cfse/CZarvoCFSEVelloxAssayEngine.h"

#include <new>

using ZarvoLegacy::CZarvoCFSEAssayEngine;
using ZarvoLegacy::CZarvoCFSEScreenAssayEngine;
using ZarvoLegacy::CZarvoCFSEScreenAssayEngineTivan96;
using ZarvoLegacy::CZarvoCFSEVelloxAssayEngine;
using ZarvoLegacy::CZarvoCFSEVelloxAssayEngineTivan96;
using ZarvoLegacy::FindEngine;

namespace
{
// A non-zero handle that names no driver makes no engine; 0 makes one without an instrument.
template <class Engine> ZarvoHandle Create(ZarvoHandle driver)
{
    // The kind is part of the lookup, so a handle registered as something other than a driver is
    // refused as well. The test precedes the allocation, and no engine has to be deleted on this
    // path.
    if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    return ZarvoLegacy::HandOutEngine(new (std::nothrow) Engine, driver);
}

// The cast gives null for a null engine and for an engine of another class alike, so the helpers
// below need a single test before they use the result.
template <class Engine> Engine* Find(ZarvoHandle engine)
{
    return dynamic_cast<Engine*>(FindEngine(engine));
}

// Answers -1 when the handle does not lead to an Engine. The explicit int16_t keeps both branches
// of the conditional at the exported width.
template <class Engine> int16_t InstrumentType(ZarvoHandle engine)
{
    Engine* cfse = Find<Engine>(engine);
    return cfse ? cfse->GetInstrumentType() : int16_t(-1);
}

// Passes on the engine's own result; -1 also stands for a handle that does not lead to an Engine.
template <class Engine> int32_t Reset(ZarvoHandle engine)
{
    Engine* cfse = Find<Engine>(engine);
    return cfse ? cfse->ResetAssayParams() : -1;
}

// There is no result to report through, so a handle of the wrong kind is ignored and the caller is
// not told.
template <class Engine> void Register(ZarvoHandle engine, ZarvoCFSEDisplayUpdateCallback callback)
{
    if (Engine* cfse = Find<Engine>(engine))
        cfse->RegisterDisplayUpdateCallback(callback);
}
} // namespace

// The exports are thin: each fixes the engine class as a template argument and leaves the handle
// checks to the helpers above.
extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoVelloxAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<CZarvoCFSEVelloxAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoVelloxAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<CZarvoCFSEVelloxAssayEngineTivan96>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoCFSEScreenAssayEngineTivan(ZarvoHandle driver)
    {
        return Create<CZarvoCFSEScreenAssayEngine>(driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoCFSEScreenAssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<CZarvoCFSEScreenAssayEngineTivan96>(driver);
    }

    // Works on the same class as the ZarvoVelloxAssayEngine_ exports further down, despite the
    // different prefix.
    ZARVO_EXPORT int16_t ZarvoCFSEVelloxAssayEngine_GetInstrumentType(ZarvoHandle engine)
    {
        return InstrumentType<CZarvoCFSEVelloxAssayEngine>(engine);
    }

    ZARVO_EXPORT int32_t ZarvoCFSEVelloxAssayEngine_ResetAssayParams(ZarvoHandle engine)
    {
        return Reset<CZarvoCFSEVelloxAssayEngine>(engine);
    }

    ZARVO_EXPORT void ZarvoCFSEVelloxAssayEngine_RegisterDisplayUpdateCallback(ZarvoHandle engine,
                                                                              ZarvoCFSEDisplayUpdateCallback callback)
    {
        Register<CZarvoCFSEVelloxAssayEngine>(engine, callback);
    }

    // The ZarvoQuenmorAssayEngine_ names act on CZarvoCFSEScreenAssayEngine, the class that
    // CreateZarvoCFSEScreenAssayEngineTivan makes.
    ZARVO_EXPORT int16_t ZarvoQuenmorAssayEngine_GetInstrumentType(ZarvoHandle engine)
    {
        return InstrumentType<CZarvoCFSEScreenAssayEngine>(engine);
    }

    ZARVO_EXPORT int32_t ZarvoQuenmorAssayEngine_ResetAssayParams(ZarvoHandle engine)
    {
        return Reset<CZarvoCFSEScreenAssayEngine>(engine);
    }

    ZARVO_EXPORT void ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(ZarvoHandle engine,
                                                                           ZarvoCFSEDisplayUpdateCallback callback)
    {
        Register<CZarvoCFSEScreenAssayEngine>(engine, callback);
    }

    // -1 is the answer for a handle that does not lead to this class.
    ZARVO_EXPORT int16_t ZarvoVelloxAssayEngine_GetDisplayEventsOption(ZarvoHandle engine)
    {
        CZarvoCFSEVelloxAssayEngine* vellox = Find<CZarvoCFSEVelloxAssayEngine>(engine);
        return vellox ? vellox->GetDisplayEventsOption() : int16_t(-1);
    }

    ZARVO_EXPORT void ZarvoVelloxAssayEngine_SetDisplayEventsOption(ZarvoHandle engine, int32_t option)
    {
        if (CZarvoCFSEVelloxAssayEngine* vellox = Find<CZarvoCFSEVelloxAssayEngine>(engine))
        {
            vellox->SetDisplayEventsOption(option);
            // Set on every call, even when the option keeps its value, and only after a successful
            // lookup.
            vellox->SetDataModifiedFlag(true);
        }
    }
}
