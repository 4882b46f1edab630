// The engine rows of Zarvo30.tbl: ending an engine, its host call-backs, log, termination, flow, events,
// statistics, regions, gates and protocols. Every handle is checked against the live objects.
#include "Zarvo30.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

using LegacyEngine = ZarvoLegacy::CZarvoAssayEngine;
using LegacyDriver = ZarvoLegacy::CZarvoInstrumentDriver;
using ZarvoLegacy::CZarvoLegacyInstance;
using ZarvoLegacy::CZarvoEvent;
using LegacyDetection = ZarvoLegacy::CZarvoEventDetection;
using ZarvoLegacy::CZarvoEventRepository;
using ZarvoLegacy::CZarvoDotPlotMarker;
using ZarvoLegacy::CZarvoGate;
using ZarvoLegacy::CZarvoHistogramMarker;
using ZarvoLegacy::CZarvoRectRegion;
using ZarvoLegacy::CZarvoRegion;
using ZarvoLegacy::CZarvoRegionGatingEngine;
using ZarvoLegacy::CZarvoProtocol;
using ZarvoLegacy::CZarvoProtocolEngine;
using ZarvoLegacy::FindEngine;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}

LegacyDriver* FindDriver(ZarvoHandle handle)
{
    // The cast holds because drivers are registered under this base type and the lookup checks the
    // kind; a handle of an engine or a protocol gives nullptr.
    return static_cast<LegacyDriver*>(Registry().Find(handle, Kind::Driver));
}

CZarvoProtocol* FindProtocol(ZarvoHandle handle)
{
    return static_cast<CZarvoProtocol*>(Registry().Find(handle, Kind::Protocol));
}

// The active repository is asked for on every call and not kept, so the event rows follow the
// engine when it changes its active repository.
CZarvoEventRepository* Repository(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->GetActiveEventRepository() : nullptr;
}

CZarvoRegionGatingEngine* Gating(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->GetRegionGatingEngine() : nullptr;
}

// The range of the index is checked by the repository's GetEvent; its nonzero answer becomes
// nullptr, so the callers have one test for a bad engine, a missing repository and a bad index.
CZarvoEvent* Event(ZarvoHandle engine, int32_t index)
{
    CZarvoEventRepository* repository = Repository(engine);
    CZarvoEvent* event = nullptr;
    if (!repository || repository->GetEvent(index, event) != 0)
        return nullptr;
    return event;
}

// Regions have no handles of their own; the host names them on each call. A null name is refused
// here, so the exports can pass the host's pointer on unchecked.
CZarvoRegion* Region(ZarvoHandle engine, const char* name)
{
    LegacyEngine* assay = FindEngine(engine);
    CZarvoRegion* region = nullptr;
    if (!assay || !name || assay->FindRegion(name, region) != 0)
        return nullptr;
    return region;
}

// An empty name is looked up like any other. Exports that read an empty name as "no gate" must
// test for it before they call this.
CZarvoGate* Gate(ZarvoHandle engine, const char* name)
{
    LegacyEngine* assay = FindEngine(engine);
    CZarvoGate* gate = nullptr;
    if (!assay || !name || assay->FindGate(name, gate) != 0)
        return nullptr;
    return gate;
}

// A region changed from the host: the data is modified and the events are gated again.
int32_t RegionChanged(ZarvoHandle engine, CZarvoRegion* region)
{
    // The engine is not checked again: the caller has just found the region through the same
    // handle. Call this only with a region that Region() gave for that engine, and only after all
    // its new values are set.
    LegacyEngine* assay = FindEngine(engine);
    assay->SetDataModifiedFlag(true);
    assay->OnRegionChanged(region);
    return 0;
}

// The rule of every legacy text getter: the text with its terminator when it is shorter than size (0);
// else the buffer is left as it is and the host learns that nothing was copied (-1).
int32_t CopyIfItFits(const std::string& text, char* buffer, int32_t size)
{
    return ZarvoLegacy::CopyOutText(text, buffer, size, -1);
}

// One of the engine's texts by the getter rule; -1 for a bad handle.
template <class Result> int32_t EngineText(ZarvoHandle engine, char* buffer, int32_t size,
                                           Result (LegacyEngine::*get)(std::string&) const)
{
    // The getter's own result is dropped; the template parameter is there only so that getters
    // with different return types fit. A bad handle and a buffer that is too small both answer -1.
    const LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    std::string text;
    (assay->*get)(text);
    return CopyIfItFits(text, buffer, size);
}

// The engine's protocol behind a handle: a protocol handle the engine does not own is refused.
CZarvoProtocol* OwnProtocol(ZarvoHandle engine, ZarvoHandle protocol)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    // A protocol handle may be live and still belong to another engine. Without the owner check,
    // one engine's protocol engine could be told to start or abort a protocol of another.
    return object && Registry().Owner(protocol) == engine ? object : nullptr;
}
} // namespace

namespace ZarvoLegacy
{
// Takes over the engine from the factories: after this call it is reached by its handle only and
// ends in ShutdownZarvoAssayEngine. A null engine, from a failed allocation, answers 0.
intptr_t HandOutEngine(LegacyEngine* engine, intptr_t driver)
{
    if (!engine)
        return 0;
    LegacyDriver* object = FindDriver(driver);
    // The engine is handed out even so, as the factories do; the host learns of it from the engine's log,
    // and the engine answers 1 to the work its missing parts would do.
    if (engine->Initialize(object) != 0)
    {
        // An engine without a log file name gets its log file set up first, so that the entry
        // below has a log to go to.
        if (engine->GetLogFileName().empty())
            engine->ResetLogFile();
        engine->AddLogEntry(8, "The assay engine could not be initialized; it refuses the work of the parts it "
                               "lacks.");
    }
    // Records that this engine uses the driver, so that a driver the host destroys meanwhile stays
    // until the engine is shut down. Each use noted here is matched by one ReleaseDriverUse there.
    if (object)
        CZarvoLegacyInstance::Instance().UseDriver(object);
    return Registry().Add(engine, Kind::Engine);
}

LegacyEngine* FindEngine(intptr_t handle)
{
    // Engines of every type are registered as LegacyEngine pointers, since HandOutEngine takes
    // that type. Callers that need a certain engine type must use a dynamic cast on the result.
    return static_cast<LegacyEngine*>(Registry().Find(handle, Kind::Engine));
}

// The caller chooses the answer for a refusal because the rows differ: the check's rows use 1, the
// engine's text getters use -1.
int CopyOutText(const std::string& text, char* buffer, int32_t size, int refused)
{
    // The size counts the terminator: "ABC" has 3 characters, so size 3 is refused and size 4 is
    // enough. The test for a size of 0 or less comes before the cast, which would turn a negative
    // size into a very large one.
    if (!buffer || size <= 0 || text.size() >= size_t(size))
        return refused;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}
} // namespace ZarvoLegacy

// The argument is used twice, as the end of the exported name and as the member function called,
// so both must be spelled alike. The callback is passed on as given, null included, and a bad
// handle does nothing.
#define ZARVO_LEGACY_REGISTRATION(Name)                                                                      \
    ZARVO_EXPORT void ZarvoAssayEngine_##Name(ZarvoHandle engine, ZarvoLegacyEngineCallback callback)        \
    {                                                                                                        \
        if (LegacyEngine* assay = FindEngine(engine))                                                   \
            assay->Name(callback);                                                                           \
    }

extern "C"
{
// The order matters: the handles go first, then the engine is shut down and deleted, and the use
// of the driver is given up last, since that may destroy the driver.
ZARVO_EXPORT void ShutdownZarvoAssayEngine(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return;
    // With the handle gone before the shutdown starts, a host that calls back in during it finds
    // no engine, and a second shutdown with the same handle returns at once.
    Registry().Remove(engine, Kind::Engine);
    // These are the handles registered with this engine as owner, such as shared protocols and
    // open history logs; left in place, they would point into a deleted engine.
    Registry().RemoveOwnedBy(engine);
    // Read while the engine still exists; after the delete there would be no way to learn which
    // driver's use to release.
    LegacyDriver* driver = assay->GetInstrumentDriver();
    assay->Shutdown();
    delete assay;
    // A driver the host destroyed while this engine used it goes now.
    if (driver)
        CZarvoLegacyInstance::Instance().ReleaseDriverUse(driver);
}

// The spelling is part of the exported symbol: RegisterShowSlectedWellCallback becomes
// ZarvoAssayEngine_RegisterShowSlectedWellCallback. Changing a letter here would change the name
// the host has to look up.
ZARVO_LEGACY_REGISTRATION(RegisterLoadSampleMsgCallback)
ZARVO_LEGACY_REGISTRATION(RegisterAbortProtocolCallback)
ZARVO_LEGACY_REGISTRATION(RegisterWorkListErrMsgCallback)
ZARVO_LEGACY_REGISTRATION(RegisterShowSlectedWellCallback)
ZARVO_LEGACY_REGISTRATION(RegisterSetSampleInfoCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartSamplingCallback)
ZARVO_LEGACY_REGISTRATION(RegisterSamplingRunCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterTraySelection)
ZARVO_LEGACY_REGISTRATION(RegisterPromptZarvoCheckTubesCallback)
ZARVO_LEGACY_REGISTRATION(RegisterPrepareForNextReplicateCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartingNextReplicateCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartAdjustSettingsCallback)
ZARVO_LEGACY_REGISTRATION(RegisterAdjustSettingsCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterAdjustSettingsAbortedCallback)
ZARVO_LEGACY_REGISTRATION(RegisterSequencerProtocolCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterCheckSequencerProtocolCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterSetPauseResumeBtnTextCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartBackflushCallback)
ZARVO_LEGACY_REGISTRATION(RegisterBackflushCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartNewSessionCallback)
ZARVO_LEGACY_REGISTRATION(RegisterGetWorklistFileNameCallback)
ZARVO_LEGACY_REGISTRATION(RegisterBackFlushWellSelectionCallback)
ZARVO_LEGACY_REGISTRATION(RegisterQuickCleanWellSelectionCallback)
ZARVO_LEGACY_REGISTRATION(RegisterStartQuickCleanCallback)
ZARVO_LEGACY_REGISTRATION(RegisterQuickCleanCompleteCallback)
ZARVO_LEGACY_REGISTRATION(RegisterDisplayFCSLogMsgCallback)
ZARVO_LEGACY_REGISTRATION(RegisterEoSCleaningDlgCallback)

ZARVO_EXPORT void ZarvoAssayEngine_RegisterDisplaySettingsCallback(ZarvoHandle engine,
                                                                   ZarvoLegacyDisplaySettingsCallback callback)
{
    // Written out because its callback has a type of its own, which the macro does not take.
    if (LegacyEngine* assay = FindEngine(engine))
        assay->RegisterDisplaySettingsCallback(callback);
}

// False stands for an unknown handle as well as for a driver that cannot connect.
ZARVO_EXPORT bool ZarvoInstrumentDriverTivan_CanConnect(ZarvoHandle driver)
{
    LegacyDriver* object = FindDriver(driver);
    return object && object->CanConnect();
}

// Any live driver is accepted, whatever its type; the call goes to the driver's own Connect.
ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Connect(ZarvoHandle driver)
{
    LegacyDriver* object = FindDriver(driver);
    return object ? object->Connect() : -1;
}

ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Initialize(ZarvoHandle driver)
{
    LegacyDriver* object = FindDriver(driver);
    return object ? object->Initialize() : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_AddLogEntry(ZarvoHandle engine, int32_t type, const char* text)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    // A null text is logged as an empty entry and not refused.
    return assay->AddLogEntry(type, text ? text : "");
}

// The text goes to the host as a block allocated here, which the host gives back with
// FreeLogBuffer. The pointer is null when the engine is unknown, nothing matches the mask or
// memory runs out, so the host can test the pointer alone.
ZARVO_EXPORT void ZarvoAssayEngine_GetAllLogEntries(ZarvoHandle engine, int32_t typeMask, char** text)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay || !text)
        return;
    *text = nullptr;
    std::string entries;
    assay->GetAllLogEntries(typeMask, entries);
    if (entries.empty())
        return;
    // A freed text's address may come back from the allocator: such a block is held while another is
    // taken, so that a stale FreeLogBuffer can never free a text handed out later.
    std::vector<char*> held;
    char* buffer = new (std::nothrow) char[entries.size() + 1];
    // Suppose block A was freed before and the allocator offers A again: A is held, the next
    // request must give another block B, and B is used if it is not retired either. The loop also
    // ends when the allocation fails.
    while (buffer && Registry().IsRetiredAddress(buffer))
    {
        held.push_back(buffer);
        buffer = new (std::nothrow) char[entries.size() + 1];
    }
    // The held blocks are freed only after the search. Freed inside the loop, the same address
    // could be offered again and again.
    for (char* block : held)
        delete[] block;
    if (!buffer)
        return;
    std::memcpy(buffer, entries.c_str(), entries.size() + 1);
    // FreeLogBuffer frees registered blocks only, so without this entry the text could never be
    // given back.
    Registry().Add(buffer, Kind::LogBuffer);
    *text = buffer;
}

ZARVO_EXPORT void FreeLogBuffer(char* buffer)
{
    // Taking the block out of the registry is also the test: a pointer that was never handed out,
    // or was already freed, is not found and is left alone.
    if (!buffer || !Registry().RemoveObject(buffer, Kind::LogBuffer))
        return;
    // The address is retired while the block is still allocated. After the delete another call
    // could be given the same address before it was on the list.
    Registry().RetireAddress(buffer);
    delete[] buffer;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_ExportLog(ZarvoHandle engine, const char* path)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    // A missing path answers 1, which sets it apart from the -1 of a bad engine handle.
    return path ? assay->ExportLog(path) : 1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetNumLogEntriesBySeverity(ZarvoHandle engine, int32_t type)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->GetNumLogEntriesBySeverity(type) : -1;
}

// This row and the three after it differ only in the getter; EngineText does the lookup and the
// copying for all of them.
ZARVO_EXPORT int32_t ZarvoAssayEngine_GetUserLoginName(ZarvoHandle engine, char* buffer, int32_t size)
{
    return EngineText(engine, buffer, size, &LegacyEngine::GetUserLoginName);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetUserFullName(ZarvoHandle engine, char* buffer, int32_t size)
{
    return EngineText(engine, buffer, size, &LegacyEngine::GetUserFullName);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetName(ZarvoHandle engine, char* buffer, int32_t size)
{
    return EngineText(engine, buffer, size, &LegacyEngine::GetName);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetExtName(ZarvoHandle engine, char* buffer, int32_t size)
{
    return EngineText(engine, buffer, size, &LegacyEngine::GetExtName);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetTerminationCount(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    int count = 0;
    CZarvoGate* gate = nullptr;
    // The gate the count applies to is fetched because the getter requires the argument, but it is
    // not handed to the host. If the getter writes nothing, the answer is 0.
    assay->GetTerminationCount(count, gate);
    return count;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_SetTerminationCount(ZarvoHandle engine, int32_t count, const char* gateName)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    CZarvoGate* gate = nullptr;
    // A null or empty name means a count without a gate, and the pointer stays null. A name that
    // is not found answers 3 before anything is set, so a mistyped gate cannot turn into a count
    // over all events.
    if (gateName && *gateName && !(gate = Gate(engine, gateName)))
        return 3;
    return assay->SetTerminationCount(count, gate);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_SetCapillaryRunSpeed(ZarvoHandle engine, int32_t speed)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->SetCapillaryRunSpeed(speed) : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCapillaryRunSpeed(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    // The start value doubles as the error answer: it is returned for a bad handle and also when
    // the getter leaves it unwritten.
    int speed = -1;
    if (assay)
        assay->GetCapillaryRunSpeed(speed);
    return speed;
}

// This row and the volume and duration rows calculate at the time of the call; a negative answer
// of -1 marks a bad handle.
ZARVO_EXPORT float ZarvoAssayEngine_CalculateFlowRate(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->CalculateFlowRate() : -1.0f;
}

ZARVO_EXPORT float ZarvoAssayEngine_CalculateFlowVolume(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->CalculateFlowVolume() : -1.0f;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_CalculateFlowDuration(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->CalculateFlowDuration() : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_GetMasterThreashold(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    // The threshold belongs to the event detection, which an engine may lack; that case answers -1
    // like a bad handle.
    LegacyDetection* detection = assay ? assay->GetEventDetectionEngine() : nullptr;
    return detection ? detection->GetMasterThreshold() : -1;
}

// Clears only the repository that is active at the moment; with no engine or no repository there
// is nothing to do.
ZARVO_EXPORT void ZarvoAssayEngine_ClearEventRepository(ZarvoHandle engine)
{
    if (CZarvoEventRepository* repository = Repository(engine))
        repository->ClearAllEvents();
}

// An empty repository answers 0, so -1 is left for a missing engine or repository.
ZARVO_EXPORT int32_t Zarvo13_GetNumEvents(ZarvoHandle engine)
{
    CZarvoEventRepository* repository = Repository(engine);
    return repository ? repository->GetNumEvents() : -1;
}

// Hands on the event's own pointer without copying the values. The host gets no length with it,
// must not free it and should not keep it past a change to the events.
ZARVO_EXPORT const float* Zarvo13_GetEvent(ZarvoHandle engine, int32_t event)
{
    CZarvoEvent* object = Event(engine, event);
    return object ? object->Values() : nullptr;
}

ZARVO_EXPORT int32_t Zarvo13_FindParameterNum(ZarvoHandle engine, const char* parameter)
{
    CZarvoEventRepository* repository = Repository(engine);
    if (!repository)
        return -1;
    return parameter ? repository->FindParameterNum(parameter) : -1;
}

ZARVO_EXPORT float Zarvo13_GetParamValue(ZarvoHandle engine, int32_t event, int32_t parameter)
{
    CZarvoEvent* object = Event(engine, event);
    float value = 0.0f;
    // A bad engine, a bad event index and a parameter the event refuses all come back as -1; the
    // value is used only after the event has answered 0.
    if (!object || object->GetParamValue(parameter, value) != 0)
        return -1.0f;
    return value;
}

// False covers both an event outside the gate and an event that cannot be found, so the host
// should check its index against Zarvo13_GetNumEvents.
ZARVO_EXPORT bool Zarvo13_GetGateCondition(ZarvoHandle engine, int32_t event, int32_t gate)
{
    CZarvoEvent* object = Event(engine, event);
    return object && object->GetGateCondition(gate);
}

ZARVO_EXPORT bool ZarvoEvent_GetRegionCondition(ZarvoHandle engine, int32_t event, int32_t region)
{
    CZarvoEvent* object = Event(engine, event);
    return object && object->GetRegionCondition(region);
}

ZARVO_EXPORT int32_t GetEventCountForGate(ZarvoHandle engine, const char* gate)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    // No name asks for the count without a gate. An unknown name must not fall into this branch
    // and answers -1 below, so that a typing error is not taken for the full count.
    if (!gate || !*gate)
        return assay->GetEventCount(nullptr);
    CZarvoGate* object = Gate(engine, gate);
    return object ? assay->GetEventCount(object) : -1;
}

ZARVO_EXPORT float ComputeMeanOfParamForGate(ZarvoHandle engine, const char* parameter, const char* gate)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay || !parameter)
        return -1.0f;
    CZarvoGate* object = nullptr;
    // The assignment runs only for a name that is not empty. Without a name the gate stays null
    // and the mean is taken without one; a name that finds nothing ends the call with -1.
    if (gate && *gate && !(object = Gate(engine, gate)))
        return -1.0f;
    return assay->CalculateMean(parameter, object);
}

ZARVO_EXPORT int32_t Zarvo13_FindGateNumber(ZarvoHandle engine, const char* gate)
{
    CZarvoGate* object = Gate(engine, gate);
    // Gate() gives an object only when the handle led to an engine, so the handle is not tested
    // again here.
    return object ? Gating(engine)->FindGateIndex(object) : -1;
}

ZARVO_EXPORT int32_t Zarvo13_SetGateState(ZarvoHandle engine, const char* gate, bool active)
{
    CZarvoGate* object = Gate(engine, gate);
    if (!object)
        return -1;
    // Only the flag is set and the state changed; no evaluation is asked for here. A host that
    // switches several gates can do so first and then call ReEvaluateAllActiveGates once.
    FindEngine(engine)->SetDataModifiedFlag(true);
    return object->SetState(active ? 1 : 0);
}

ZARVO_EXPORT bool Zarvo13_GetGateState(ZarvoHandle engine, const char* gate)
{
    CZarvoGate* object = Gate(engine, gate);
    // False means inactive or not found; Zarvo13_FindGateNumber tells the two apart with its -1.
    return object && object->IsActive();
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_ResetStateForAllGates(ZarvoHandle engine, bool active)
{
    CZarvoRegionGatingEngine* gating = Gating(engine);
    if (!gating)
        return -1;
    for (int i = 0; i < gating->GetNumGates(); ++i)
    {
        CZarvoGate* gate = nullptr;
        // A gate that cannot be fetched is skipped and the others are still set, so the call
        // answers 0 even then.
        if (gating->GetGate(i, gate) == 0)
            gate->SetState(active ? 1 : 0);
    }
    // Set once after the loop, and also when there are no gates. As with a single gate, the
    // evaluation is left to the host.
    FindEngine(engine)->SetDataModifiedFlag(true);
    return 0;
}

ZARVO_EXPORT int32_t ReEvaluateAllActiveGates(ZarvoHandle engine)
{
    CZarvoRegionGatingEngine* gating = Gating(engine);
    // The gating engine's own answer is passed on; -1 also stands for an engine without one.
    return gating ? gating->EvaluateAllGates() : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_FindRegionNumber(ZarvoHandle engine, const char* region)
{
    CZarvoRegion* object = Region(engine, region);
    return object ? Gating(engine)->GetRegionIndex(object) : -1;
}

// Like the gate's row, this marks the data as modified but does not go through RegionChanged, so
// OnRegionChanged is not called for a mere change of state.
ZARVO_EXPORT int32_t ZarvoAssayEngine_SetRegionState(ZarvoHandle engine, const char* region, bool active)
{
    CZarvoRegion* object = Region(engine, region);
    if (!object)
        return -1;
    FindEngine(engine)->SetDataModifiedFlag(true);
    object->SetState(active ? 1 : 0);
    return 0;
}

ZARVO_EXPORT bool ZarvoAssayEngine_GetRegionState(ZarvoHandle engine, const char* region)
{
    CZarvoRegion* object = Region(engine, region);
    return object && object->IsActive();
}

ZARVO_EXPORT int32_t ChangeRegion_SetRect(ZarvoHandle engine, const char* region, float x1, float x2, float y1,
                                          float y2)
{
    // The cast refuses regions of other shapes: a name that belongs to a marker answers -1 just
    // like an unknown name, and nothing is changed.
    auto* rect = dynamic_cast<CZarvoRectRegion*>(Region(engine, region));
    if (!rect)
        return -1;
    // The host gives both x values first, the region takes corner by corner. A call with x1 = 1,
    // x2 = 5, y1 = 2, y2 = 8 becomes SetRect(1, 2, 5, 8).
    rect->SetRect(x1, y1, x2, y2);
    return RegionChanged(engine, rect);
}

ZARVO_EXPORT int32_t ChangeRegion_SetUpperLowerBound(ZarvoHandle engine, const char* region, float upper,
                                                     float lower)
{
    auto* marker = dynamic_cast<CZarvoHistogramMarker*>(Region(engine, region));
    if (!marker)
        return -1;
    // Both bounds are set before the engine is told, so the events are not gated with one new and
    // one old bound.
    marker->SetUpperBound(upper);
    marker->SetLowerBound(lower);
    return RegionChanged(engine, marker);
}

ZARVO_EXPORT int32_t ChangeRegion_Rotation(ZarvoHandle engine, const char* region, float degrees)
{
    auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(Region(engine, region));
    if (!marker)
        return -1;
    // A refused angle answers 6 and leaves before RegionChanged, so neither the modified flag nor
    // a new gating follows from it.
    if (marker->SetRotation(degrees) != 0)
        return 6;
    return RegionChanged(engine, marker);
}

ZARVO_EXPORT int32_t ChangeRegion_XIntercept(ZarvoHandle engine, const char* region, float intercept)
{
    auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(Region(engine, region));
    if (!marker)
        return -1;
    // The intercept has no refusal of its own, unlike the rotation: once the marker is found, the
    // change is always reported to the engine.
    marker->SetXIntercept(intercept);
    return RegionChanged(engine, marker);
}

ZARVO_EXPORT int32_t ZarvoRegion_GetRect(ZarvoHandle engine, const char* region, float* x1, float* x2, float* y1,
                                         float* y2)
{
    // Only rectangles have these corners; any other kind of region answers -1 and leaves the
    // host's variables as they were.
    auto* rect = dynamic_cast<CZarvoRectRegion*>(Region(engine, region));
    if (!rect)
        return -1;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    rect->GetRect(left, top, right, bottom);
    // Each output is optional: a null pointer is passed over, so the host can ask for just the
    // corners it needs.
    if (x1)
        *x1 = left;
    if (x2)
        *x2 = right;
    if (y1)
        *y1 = bottom;
    if (y2)
        *y2 = top;
    return 0;
}

ZARVO_EXPORT int32_t ZarvoRegion_GetUpperLowerBound(ZarvoHandle engine, const char* region, float* upper,
                                                    float* lower)
{
    auto* marker = dynamic_cast<CZarvoHistogramMarker*>(Region(engine, region));
    if (!marker)
        return -1;
    // Either pointer may be null, and the call still answers 0.
    if (upper)
        *upper = marker->GetUpperBound();
    if (lower)
        *lower = marker->GetLowerBound();
    return 0;
}

ZARVO_EXPORT int32_t ZarvoRegion_GetDotPlotParam(ZarvoHandle engine, const char* region, float* intercept,
                                                 float* degrees)
{
    auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(Region(engine, region));
    if (!marker)
        return -1;
    // Both values are optional as well; they are the ones ChangeRegion_XIntercept and
    // ChangeRegion_Rotation set.
    if (intercept)
        *intercept = marker->GetXIntercept();
    if (degrees)
        *degrees = marker->GetRotation();
    return 0;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_FindProtocol(ZarvoHandle engine, const char* name, ZarvoHandle* protocol)
{
    // Cleared before the other checks, so a failed search leaves 0 and not a handle from an
    // earlier call in the host's variable.
    if (protocol)
        *protocol = 0;
    LegacyEngine* assay = FindEngine(engine);
    if (!assay || !name || !protocol)
        return -1;
    CZarvoProtocol* found = nullptr;
    assay->FindProtocol(name, found);
    // The pointer decides and not the return value of FindProtocol. The handle made next names the
    // engine as owner, which is what OwnProtocol asks for when the protocol is started or aborted.
    if (!found)
        return -1;
    *protocol = Registry().Share(found, Kind::Protocol, engine);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoProtocolEngine_StartProtocol(ZarvoHandle engine, ZarvoHandle protocol, int32_t thread)
{
    LegacyEngine* assay = FindEngine(engine);
    CZarvoProtocol* object = OwnProtocol(engine, protocol);
    // Three things are needed: a live engine, a protocol handle given out for this very engine,
    // and a protocol engine to run it. If one is missing the answer is -1 and nothing starts.
    if (!assay || !object || !assay->GetProtocolEngine())
        return -1;
    return assay->GetProtocolEngine()->StartProtocol(object, static_cast<unsigned long>(thread));
}

// Takes the same pair of handles as the start; a protocol found through another engine is refused
// with -1 and runs on.
ZARVO_EXPORT int32_t ZarvoProtocolEngine_AbortProtocol(ZarvoHandle engine, ZarvoHandle protocol)
{
    LegacyEngine* assay = FindEngine(engine);
    CZarvoProtocol* object = OwnProtocol(engine, protocol);
    if (!assay || !object || !assay->GetProtocolEngine())
        return -1;
    return assay->GetProtocolEngine()->AbortProtocol(object);
}

ZARVO_EXPORT int32_t ZarvoProtocol_GetStatus(ZarvoHandle protocol)
{
    // A host without an event loop polls: its polls run the protocols' due ticks.
    ZarvoLegacy::CZarvoTimerService::ServiceForHostWithoutEventLoop();
    // Looked up after the ticks: they can move the protocol on, and the host is to get the state
    // they leave behind.
    CZarvoProtocol* object = FindProtocol(protocol);
    return object ? object->GetStatus() : -1;
}

ZARVO_EXPORT int32_t ZarvoProtocol_GetStepNumber(ZarvoHandle protocol)
{
    // A host without an event loop polls: its polls run the protocols' due ticks.
    ZarvoLegacy::CZarvoTimerService::ServiceForHostWithoutEventLoop();
    // Resolved after the ticks for the same reason, so a step that has just come due is already
    // counted.
    CZarvoProtocol* object = FindProtocol(protocol);
    return object ? object->GetStepNumber() : -1;
}

// Runs no ticks, unlike the status and the step number. Asked for right after
// ZarvoProtocol_GetStepNumber, the text therefore fits the step just reported. A text that does
// not fit answers -1 and leaves the buffer alone.
ZARVO_EXPORT int32_t ZarvoProtocol_GetStepDescription(ZarvoHandle protocol, char* buffer, int32_t size)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    if (!object)
        return -1;
    std::string text;
    object->GetStepDescription(text);
    return CopyIfItFits(text, buffer, size);
}

ZARVO_EXPORT int32_t ZarvoProtocol_GetStepTimeAllocated(ZarvoHandle protocol)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    return object ? object->GetStepTimeAllocated() : -1;
}

// A host that polls only this row does not drive the timers; it has to poll the status or the step
// number too for the protocol to move on.
ZARVO_EXPORT int32_t ZarvoProtocol_GetStepTimeRemaining(ZarvoHandle protocol)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    return object ? object->GetStepTimeRemaining() : -1;
}

ZARVO_EXPORT bool ZarvoProtocol_AllowForcedNextStep(ZarvoHandle protocol)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    return object && object->AllowForcedNextStep();
}

// The export does not ask AllowForcedNextStep first. A host that wants to respect it must call
// that row itself before forcing the step.
ZARVO_EXPORT int32_t ZarvoProtocol_NextStep(ZarvoHandle protocol)
{
    CZarvoProtocol* object = FindProtocol(protocol);
    return object ? object->NextStep() : -1;
}
}
