// The baseline phase's and the worklist's rows of Zarvo30.tbl. Handles are checked on every call; one the
// library never handed out (or already took back) gives -1.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoLegacyBaselinePhase.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <memory>
#include <new>

namespace
{
using Kind = CZarvoHandleRegistry::Kind;

ZarvoLegacy::CZarvoRunDriver* RunDriverOf(intptr_t handle)
{
    auto* driver = static_cast<ZarvoLegacy::CZarvoInstrumentDriver*>(
        CZarvoHandleRegistry::Instance().Find(handle, Kind::Driver));
    return driver ? driver->GetRunDriver() : nullptr;
}

// The engine's sequencer while it runs or is paused, else null.
ZarvoLegacy::CZarvoProtocol* ActiveSequencer(ZarvoLegacy::CZarvoAssayEngine* engine)
{
    ZarvoLegacy::CZarvoProtocol* sequencer = nullptr;
    engine->FindProtocol("Zarvo Sequencer", sequencer);
    const int status = sequencer ? sequencer->GetStatus() : ZarvoLegacy::CZarvoProtocol::kIdle;
    return status == ZarvoLegacy::CZarvoProtocol::kRunning || status == ZarvoLegacy::CZarvoProtocol::kSuspended
               ? sequencer
               : nullptr;
}

ZarvoLegacy::CZarvoWorklist* FindWorklist(intptr_t handle)
{
    return static_cast<ZarvoLegacy::CZarvoWorklist*>(CZarvoHandleRegistry::Instance().Find(handle, Kind::Worklist));
}
} // namespace

extern "C"
{
ZARVO_EXPORT int32_t SetBaselinePhase(ZarvoHandle driver, bool on)
{
    if (!CZarvoHandleRegistry::Instance().Find(driver, Kind::Driver))
        return -1;
    // The timer finds the driver by its handle on every tick, so a destroyed driver is never read.
    return ZarvoLegacy::CZarvoLegacyBaselinePhase::Instance().Set(driver, on, &RunDriverOf);
}

ZARVO_EXPORT ZarvoHandle ZarvoWorklist_CreateFromFile(const char* path)
{
    if (!path)
        return 0;
    auto worklist = std::unique_ptr<ZarvoLegacy::CZarvoWorklist>(new (std::nothrow) ZarvoLegacy::CZarvoWorklist);
    if (!worklist || worklist->CreateFromFile(path) != 0)
        return 0;
    return CZarvoHandleRegistry::Instance().Add(worklist.release(), Kind::Worklist);
}

ZARVO_EXPORT void ZarvoWorklist_DeletePtr(ZarvoHandle handle)
{
    ZarvoLegacy::CZarvoWorklist* worklist = FindWorklist(handle);
    if (!worklist)
        return;
    // No engine keeps running a worklist that is gone: its sequencer's run list points into the tray.
    for (ZarvoLegacy::CZarvoAssayEngine* engine : ZarvoLegacy::CZarvoLegacyEngineList::Instance().Engines())
    {
        if (engine->GetWorklist() != worklist)
            continue;
        if (ZarvoLegacy::CZarvoProtocol* sequencer = ActiveSequencer(engine))
            if (engine->GetProtocolEngine())
                engine->GetProtocolEngine()->AbortProtocol(sequencer);
        engine->SetWorklist(nullptr);
    }
    CZarvoHandleRegistry::Instance().Remove(handle, Kind::Worklist);
    delete worklist;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_SetWorklist(ZarvoHandle engine, ZarvoHandle worklist)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoWorklist* object = FindWorklist(worklist);
    if (!assay || (worklist != 0 && !object))
        return -1;
    // The run in progress works on the containers of the worklist it started with.
    if (ActiveSequencer(assay) && assay->GetWorklist() != object)
        return 5;
    return assay->SetWorklist(object);
}
}
