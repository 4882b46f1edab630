// The cleaning engines' rows of Zarvo30.tbl, and the host's control of a running "Zarvo Sequencer" (check,
// clean and shutdown, end of session).
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/check/CZarvoCheckSequencerProtocol.h"
#include "legacy/engines/cleaning/CZarvoCleanAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoCleanShutdownSequencerProtocolKemwa.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include <new>

using LegacyEngine = ZarvoLegacy::CZarvoAssayEngine;
using LegacyProtocol = ZarvoLegacy::CZarvoProtocol;

namespace
{
// Zero is not bad: it asks for an engine without a driver. Only a nonzero handle that is not a
// live object of the kind is refused.
bool Bad(ZarvoHandle handle, CZarvoHandleRegistry::Kind kind)
{
    return handle != 0 && !CZarvoHandleRegistry::Instance().Find(handle, kind);
}

// The engine's "Zarvo Sequencer" and its protocol engine; false when either is missing.
bool FindSequencer(ZarvoHandle handle, LegacyEngine*& engine, LegacyProtocol*& sequencer)
{
    engine = ZarvoLegacy::FindEngine(handle);
    sequencer = nullptr;
    // The protocol engine is required here because pausing and aborting call it without a further
    // check. Stopping speaks to the sequencer itself but shares the same condition.
    if (!engine || !engine->GetProtocolEngine())
        return false;
    engine->FindProtocol("Zarvo Sequencer", sequencer);
    // Success is judged by the pointer, which was cleared above, so an unknown name cannot leave a
    // value from the caller in it.
    return sequencer != nullptr;
}
} // namespace

extern "C"
{
    // An unknown driver handle answers 0 before an engine is allocated; a failed allocation also
    // ends as 0, through HandOutEngine.
    ZARVO_EXPORT ZarvoHandle CreateZarvoCleanShutdownAssayEngineTivan(ZarvoHandle driver)
    {
        if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) ZarvoLegacy::CZarvoCleanAssayEngine, driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoCleanShutdownAssayEngineTivan96(ZarvoHandle driver)
    {
        if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) ZarvoLegacy::CZarvoCleanAssayEngineKemwa, driver);
    }

    // Each sequencer type has its own StopWorklist, so the type has to be found by casting. A new
    // sequencer type needs its own branch here, or the host gets -1 and the run goes on.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_StopSequencerProtocol(ZarvoHandle engine)
    {
        LegacyEngine* assay = nullptr;
        LegacyProtocol* sequencer = nullptr;
        if (!FindSequencer(engine, assay, sequencer))
            return -1;
        // The worklist sequencer, the check, the early plate's clean and shutdown and the end-of-session walk.
        if (auto* worklist = dynamic_cast<ZarvoLegacy::CZarvoSequencerProtocol*>(sequencer))
            return worklist->StopWorklist();
        if (auto* check = dynamic_cast<ZarvoLegacy::CZarvoCheckSequencerProtocol*>(sequencer))
            return check->StopWorklist();
        if (auto* clean = dynamic_cast<ZarvoLegacy::CZarvoCleanShutdownSequencerProtocolKemwa*>(sequencer))
            return clean->StopWorklist();
        // The walk's stop gives the host no result of its own; 0 says only that the request was
        // passed on.
        if (auto* walk = dynamic_cast<ZarvoLegacy::CZarvoEndofSessionCleaningProtocol*>(sequencer))
        {
            walk->StopWorklist();
            return 0;
        }
        return -1;
    }

    // One row serves as a toggle: a suspended sequencer is resumed, and one in any other state is
    // asked to suspend. Two successful calls in a row thus pause and then continue the run, and
    // the host has to keep track of which one it asked for.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_PauseSequencerProtocol(ZarvoHandle engine)
    {
        LegacyEngine* assay = nullptr;
        LegacyProtocol* sequencer = nullptr;
        if (!FindSequencer(engine, assay, sequencer))
            return -1;
        // The sequencer's own answer is passed on: one that cannot pause says so.
        if (sequencer->GetStatus() == LegacyProtocol::kSuspended)
            return assay->GetProtocolEngine()->ResumeProtocol(sequencer);
        return assay->GetProtocolEngine()->SuspendProtocol(sequencer);
    }

    // Unlike the stop, this goes through the protocol engine and needs no knowledge of the
    // sequencer's type, so it also reaches types the stop answers with -1.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_AbortSequencerProtocol(ZarvoHandle engine)
    {
        LegacyEngine* assay = nullptr;
        LegacyProtocol* sequencer = nullptr;
        if (!FindSequencer(engine, assay, sequencer))
            return -1;
        return assay->GetProtocolEngine()->AbortProtocol(sequencer);
    }
}
