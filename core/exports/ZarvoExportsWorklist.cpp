// The engine's worklist and containers, worklist handles, the sequencer and protocols, the older named-
// region functions, FCS session handles, and the event and gate statistics functions, where they have
// logic of their own; the ones that only forward are generated.
#include "exports/ZarvoExports.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "base/CZarvoHandleRegistry.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "worklist/CZarvoSampleContainer.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

using namespace ZarvoExports;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
constexpr int kSampleIDField = 128;

CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}

CZarvoWorklist* NewDefaultWorklist(CZarvoAssayEngine* engine)
{
    auto* worklist = new (std::nothrow) CZarvoWorklist();
    if (!worklist)
        return nullptr;
    if (worklist->Create(CZarvoTray::ZarvoPlate96, 16) != 0)
    {
        delete worklist;
        return nullptr;
    }
    QString name;
    engine->GetName(name);
    worklist->SetAssayName(name);
    return worklist;
}

// The engine's worklist, made when it has none; created tells whether it was made here.
CZarvoWorklist* EnsureWorklist(CZarvoAssayEngine* engine, bool& created)
{
    created = false;
    if (CZarvoWorklist* worklist = engine->GetWorklist())
        return worklist;
    CZarvoWorklist* worklist = NewDefaultWorklist(engine);
    if (!worklist)
        return nullptr;
    engine->SetWorklist(worklist);
    created = true;
    return worklist;
}

void DestroyEngineWorklist(CZarvoAssayEngine* engine)
{
    CZarvoWorklist* worklist = engine->GetWorklist();
    if (!worklist)
        return;
    if (engine->GetActiveWorklist() == worklist)
        engine->SetActiveWorklist(nullptr);
    engine->SetWorklist(nullptr);
    delete worklist;
}

CZarvoSampleContainer* ContainerAt(CZarvoWorklist* worklist, int row, int column)
{
    CZarvoTray* tray = nullptr;
    CZarvoSampleContainer* container = nullptr;
    if (worklist->GetTray(tray) != 0 || !tray || tray->GetContainer(row, column, container) != 0)
        return nullptr;
    return container;
}

CZarvoProtocol* FindSequencerProtocol(CZarvoAssayEngine* engine)
{
    CZarvoProtocol* protocol = nullptr;
    engine->FindProtocol(QStringLiteral("Zarvo Sequencer"), protocol);
    return protocol;
}

template <typename Region> Region* FindRegionOf(ZarvoHandle engine, const char* name)
{
    CZarvoRegionGatingEngine* gating = Gating(engine);
    CZarvoRegion* region = nullptr;
    if (!gating || gating->FindRegion(FromC(name), region) != 0 || !region)
        return nullptr;
    return dynamic_cast<Region*>(region);
}

CZarvoGate* FindGateNamed(ZarvoHandle engine, const QString& name)
{
    CZarvoRegionGatingEngine* gating = Gating(engine);
    CZarvoGate* gate = nullptr;
    if (!gating || gating->FindGate(name, gate) != 0)
        return nullptr;
    return gate;
}

// The gate of the statistics functions: null for an empty name, false for a name that is not found.
bool StatisticsGate(ZarvoHandle engine, const char* name, CZarvoGate*& gate)
{
    gate = nullptr;
    const QString text = FromC(name);
    if (text.isEmpty())
        return true;
    gate = FindGateNamed(engine, text);
    return gate != nullptr;
}

void ZeroFloats(std::initializer_list<float*> values)
{
    for (float* value : values)
        if (value)
            *value = 0.0f;
}

int EvaluateChanged(ZarvoHandle engine, CZarvoAssayEngine* assay, CZarvoRegion* region)
{
    SetModified(assay);
    return Gating(engine)->EvaluateRegion(region);
}
} // namespace

extern "C"
{
    // ---- the engine's worklist
    // -----------------------------------------------------------------------------

    // The sample ID is read only within its 128-byte field, and at most 127 characters of it are taken, so
    // that what GetContainerProperties gives back always fits the field with its terminator.
    ZARVO_EXPORT int32_t SetContainerProperties(ZarvoHandle engine,
                                                const ZarvoContainerProperties* properties)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !properties)
            return -1;
        bool created = false;
        CZarvoWorklist* worklist = EnsureWorklist(assay, created);
        if (!worklist)
            return -1;
        CZarvoSampleContainer* container = ContainerAt(worklist, properties->row, properties->column);
        if (!container)
            return 0;
        const char* id = properties->sampleID;
        const size_t length = strnlen(id, kSampleIDField - 1);
        container->SetSampleID(QString::fromLatin1(id, static_cast<qsizetype>(length)));
        container->SetEventsToAcquire(properties->eventsToAcquire);
        container->SetAcquisitionState(properties->acquisitionState != 0);
        container->SetNumReplicates(properties->numReplicates);
        container->SetTimeToAcquire(properties->timeToAcquire);
        container->SetDilutionFactor(properties->dilutionFactor);
        container->SetOriginalVolume(properties->originalVolume);
        container->SetAutoSaveFCS20Flag(properties->autoSaveFCS20 != 0);
        container->SetMixSpeed(properties->mixSpeed);
        container->SetMixTime(properties->mixTime);
        return 0;
    }

    // A sample ID longer than 127 characters is cut so that it always ends inside its 128-byte field.
    ZARVO_EXPORT int32_t GetContainerProperties(ZarvoHandle engine, int32_t row, int32_t column,
                                                ZarvoContainerProperties* properties)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !properties || !assay->GetWorklist())
            return -1;
        CZarvoSampleContainer* container = ContainerAt(assay->GetWorklist(), row, column);
        if (!container)
            return 0;
        QString id;
        container->GetSampleID(id);
        const QByteArray bytes = id.toLatin1().left(kSampleIDField - 1);
        properties->row = static_cast<int16_t>(row);
        properties->column = static_cast<int16_t>(column);
        std::memset(properties->sampleID, 0, sizeof properties->sampleID);
        std::memcpy(properties->sampleID, bytes.constData(), static_cast<size_t>(bytes.size()));
        properties->acquisitionState = container->GetAcquisitionState() ? 1 : 0;
        properties->eventsToAcquire = container->GetEventsToAcquire();
        properties->timeToAcquire = container->GetTimeToAcquire();
        properties->numReplicates = container->GetNumReplicates();
        properties->dilutionFactor = container->GetDilutionFactor();
        properties->originalVolume = container->GetOriginalVolume();
        properties->autoSaveFCS20 = container->GetAutoSaveFCS20Flag() ? 1 : 0;
        properties->mixSpeed = container->GetMixSpeed();
        properties->mixTime = container->GetMixTime();
        return 0;
    }

    // A worklist that could not be written (or none to write) is reported as -1, never as saved.
    ZARVO_EXPORT int32_t SaveWorklistFile(ZarvoHandle engine, const char* path)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !assay->GetWorklist() || !path || !*path)
            return -1;
        return assay->GetWorklist()->SaveToFile(FromC(path)) == 0 ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ReadWorklistFile(ZarvoHandle engine, const char* path)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        CZarvoWorklist* worklist = assay->GetWorklist();
        if (!worklist)
            return 0;
        return worklist->CreateFromFile(FromC(path)) == 0 ? 0 : -1;
    }

    ZARVO_EXPORT int32_t SetWorklistProperties(ZarvoHandle engine, const ZarvoWorklistProperties* properties)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !properties)
            return -1;
        bool created = false;
        CZarvoWorklist* worklist = EnsureWorklist(assay, created);
        if (!worklist)
            return -1;
        worklist->SetWorklistProperties(*properties);
        if (created)
            worklist->SetWorklistLoaded(true);
        return 0;
    }

    ZARVO_EXPORT int32_t GetWorklistProperties(ZarvoHandle engine, ZarvoWorklistProperties* properties)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !properties)
            return -1;
        if (CZarvoWorklist* worklist = assay->GetWorklist())
            worklist->GetWorklistProperties(properties);
        return 0;
    }

    ZARVO_EXPORT int32_t StartLoadedWorklist(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        if (CZarvoWorklist* worklist = assay->GetWorklist())
            worklist->StartLoadedWorklist(worklist->IsWorklistLoaded());
        return 0;
    }

    ZARVO_EXPORT int32_t ClearWorklist(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        if (!assay->GetWorklist())
            return 0;
        DestroyEngineWorklist(assay);
        if (CZarvoWorklist* worklist = NewDefaultWorklist(assay))
        {
            worklist->SetWorklistLoaded(false);
            assay->SetWorklist(worklist);
        }
        return 0;
    }

    // -1 when the new worklist could not be made: the engine then has none, which the host must know.
    ZARVO_EXPORT int32_t CreateWorklist(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        DestroyEngineWorklist(assay);
        bool created = false;
        return EnsureWorklist(assay, created) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t SetWorklistLoaded(ZarvoHandle engine, bool loaded)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        if (CZarvoWorklist* worklist = assay->GetWorklist())
            worklist->SetWorklistLoaded(loaded);
        if (CZarvoSequencerProtocol* sequencer = Sequencer(engine))
        {
            sequencer->ClearRunList();
            sequencer->ConstructRunList();
        }
        return 0;
    }

    ZARVO_EXPORT int32_t GetAssayName(ZarvoHandle engine, char* buffer, int32_t size)
    {
        static const struct
        {
            const char* name;
            int index;
        } kAssays[] = {{"Ferrowin", 0},    {"Solvane", 1},  {"Tramo", 2},        {"MultiDrevane", 3},
                       {"Marlo", 4},       {"Orbanel", 5},  {"SolvaneSSc", 7},   {"Quenmor", 11},
                       {"Fynlore", 12},    {"Brastel", 13}, {"SolvanePlus", 15}, {"Sybrath", 17},
                       {"SolvanePro", 18}, {"Kelvara", 19}};
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        const QString name = assay->GetHostAssayName();
        // The index alone would tell the host nothing about a name it never received.
        if (!CopyOut(name, buffer, size))
            return -1;
        for (const auto& entry : kAssays)
            if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                return entry.index;
        return -1;
    }

    // In automation mode the engine also runs the worklist as its own, and the engine destroys its own
    // worklist; it gets a copy, so that the host's handle stays the host's to delete.
    ZARVO_EXPORT void ZarvoAssayEngine_SetActiveWorklist(ZarvoHandle engine, ZarvoHandle worklist)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return;
        CZarvoWorklist* list = Worklist(worklist);
        if (worklist != 0 && !list)
            return;
        assay->SetActiveWorklist(list);
        if (!assay->GetAutomationMode() || !list)
            return;
        auto* copy = new (std::nothrow) CZarvoWorklist(*list);
        if (!copy)
            return;
        CZarvoWorklist* previous = assay->GetWorklist();
        assay->SetWorklist(copy);
        delete previous;
    }

    // ---- worklist handles
    // ----------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoWorklist_GetAssayName(ZarvoHandle worklist, char* buffer, int32_t size)
    {
        CZarvoWorklist* list = Worklist(worklist);
        if (!list)
            return -1;
        // The length tells the host the size to retry with; without a buffer there is nothing to retry.
        if (!buffer || size <= 0)
            return -1;
        QString name;
        list->GetAssayName(name);
        return CopyOut(name, buffer, size) ? 0 : static_cast<int32_t>(name.toLatin1().size());
    }

    ZARVO_EXPORT int32_t ZarvoWorklist_GetSettingsFileName(ZarvoHandle worklist, char* buffer, int32_t size)
    {
        CZarvoWorklist* list = Worklist(worklist);
        if (!list)
            return -1;
        // The length tells the host the size to retry with; without a buffer there is nothing to retry.
        if (!buffer || size <= 0)
            return -1;
        QString name;
        list->GetSettingsFileName(name);
        return CopyOut(name, buffer, size) ? 0 : static_cast<int32_t>(name.toLatin1().size());
    }

    ZARVO_EXPORT int32_t ZarvoWorklist_SetCheckProperties(ZarvoHandle worklist, const void* properties)
    {
        (void)worklist;
        (void)properties;
        return -1;
    }

    // ---- sequencer and protocols
    // ---------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AbortSequencerProtocol(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        CZarvoProtocol* sequencer = FindSequencerProtocol(assay);
        CZarvoProtocolEngine* protocols = assay->GetProtocolEngine();
        if (!sequencer || !protocols)
            return 0;
        return protocols->AbortProtocol(sequencer);
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_PauseSequencerProtocol(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoProtocol* sequencer = assay ? FindSequencerProtocol(assay) : nullptr;
        CZarvoProtocolEngine* protocols = assay ? assay->GetProtocolEngine() : nullptr;
        if (!sequencer || !protocols)
            return false;
        switch (sequencer->GetStatus())
        {
        case CZarvoProtocol::ProtocolRunning:
            protocols->SuspendProtocol(sequencer);
            return true;
        case CZarvoProtocol::ProtocolSuspended:
            protocols->ResumeProtocol(sequencer);
            return true;
        default:
            return false;
        }
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_FindProtocol(ZarvoHandle engine, const char* name,
                                                       ZarvoHandle* protocol)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !protocol)
            return -1;
        *protocol = 0;
        CZarvoProtocol* found = nullptr;
        assay->FindProtocol(FromC(name), found);
        if (!found)
            return -1;
        // A protocol lives as long as its engine and keeps one handle: the start call-backs pass the same.
        *protocol = Registry().Share(found, Kind::Protocol, engine);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoProtocol_GetStepDescription(ZarvoHandle protocol, char* buffer, int32_t size)
    {
        CZarvoProtocol* running = Protocol(protocol);
        if (!running)
            return -1;
        QString text;
        running->GetStepDescription(text);
        return CopyOut(text, buffer, size) ? 0 : -1;
    }

    // ---- named regions: each checks that the region is of the kind it works on
    // ---------------------------------

    ZARVO_EXPORT int32_t ChangeRegion_XIntercept(ZarvoHandle engine, const char* region, float intercept)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        auto* marker = FindRegionOf<CZarvoDotPlotMarker>(engine, region);
        if (!assay || !marker)
            return -1;
        marker->SetIntercept(intercept);
        return EvaluateChanged(engine, assay, marker);
    }

    ZARVO_EXPORT int32_t ChangeRegion_Rotation(ZarvoHandle engine, const char* region, float degrees)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        auto* marker = FindRegionOf<CZarvoDotPlotMarker>(engine, region);
        if (!assay || !marker || marker->SetAngle(degrees) != 0)
            return -1;
        SetModified(assay);
        return 0;
    }

    ZARVO_EXPORT int32_t ChangeRegion_SetRect(ZarvoHandle engine, const char* region, float x1, float x2,
                                              float y1, float y2)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        auto* rect = FindRegionOf<CZarvoRectRegion>(engine, region);
        if (!assay || !rect)
            return -1;
        rect->SetRect(x1, y1, x2, y2);
        return EvaluateChanged(engine, assay, rect);
    }

    ZARVO_EXPORT int32_t ChangeRegion_SetUpperLowerBound(ZarvoHandle engine, const char* region, float upper,
                                                         float lower)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        auto* marker = FindRegionOf<CZarvoHistogramMarker>(engine, region);
        if (!assay || !marker)
            return -1;
        marker->SetUpperBound(upper);
        marker->SetLowerBound(lower);
        return EvaluateChanged(engine, assay, marker);
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetDotPlotParam(ZarvoHandle engine, const char* region, float* intercept,
                                                     float* rotation)
    {
        ZeroFloats({intercept, rotation});
        auto* marker = FindRegionOf<CZarvoDotPlotMarker>(engine, region);
        if (!marker)
            return -1;
        if (intercept)
            *intercept = marker->GetIntercept();
        if (rotation)
            *rotation = marker->GetAngle();
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetRect(ZarvoHandle engine, const char* region, float* x1, float* x2,
                                             float* y1, float* y2)
    {
        ZeroFloats({x1, x2, y1, y2});
        auto* rect = FindRegionOf<CZarvoRectRegion>(engine, region);
        if (!rect)
            return -1;
        float a = 0, b = 0, c = 0, d = 0;
        rect->GetRect(a, b, c, d);
        if (x1)
            *x1 = a;
        if (y1)
            *y1 = b;
        if (x2)
            *x2 = c;
        if (y2)
            *y2 = d;
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetUpperLowerBound(ZarvoHandle engine, const char* region, float* upper,
                                                        float* lower)
    {
        ZeroFloats({upper, lower});
        auto* marker = FindRegionOf<CZarvoHistogramMarker>(engine, region);
        if (!marker)
            return -1;
        if (upper)
            *upper = marker->GetUpperBound();
        if (lower)
            *lower = marker->GetLowerBound();
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoRectRegion_ChangeRectParams(ZarvoHandle engine, const char* region,
                                                          const char* xParameter, const char* yParameter)
    {
        return ZarvoAssayEngine_SetDotPlotParamNames(engine, region, xParameter, yParameter);
    }

    // ---- FCS session handles
    // -------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoFCSSession_GetKeywordValue(ZarvoHandle session, int32_t dataset,
                                                         const char* keyword, char* buffer, int32_t size)
    {
        CZarvoFCSSession* fcs = AnySession(session);
        if (!fcs)
            return -1;
        QString value;
        const int status = fcs->GetKeywordValue(dataset, FromC(keyword), value);
        if (status != 0)
            return status;
        return CopyOut(value, buffer, size) ? 0 : 1;
    }

    ZARVO_EXPORT int32_t ZarvoFCSSession_PopulateFCSSamplesList(ZarvoHandle session, intptr_t hostValue,
                                                                ZarvoSampleLabelCallback callback)
    {
        CZarvoFCSSession* fcs = AnySession(session);
        if (!fcs)
            return -1;
        QString parent;
        fcs->GetParentFileName(parent);
        if (parent.contains(QLatin1String(".ZST"), Qt::CaseInsensitive))
            return 0;
        int delivered = 0;
        for (int i = 0; i < fcs->GetNumDatasets(); ++i)
        {
            QString value;
            if (fcs->GetKeywordValue(i, QStringLiteral("$TOT"), value) != 0)
                continue;
            value.clear();
            if (fcs->GetKeywordValue(i, QStringLiteral("ZRV$SAMPLEID"), value) == 3)
            {
                value.clear();
                QString cytometer;
                fcs->GetKeywordValue(i, QStringLiteral("$CYT"), cytometer);
                if (cytometer.contains(QLatin1String("Fennoxar 2.0")) &&
                    fcs->GetKeywordValue(i, QStringLiteral("$SMNO"), value) != 0)
                    continue;
            }
            char label[256] = {};
            const QByteArray text = value.toLatin1();
            std::snprintf(label, sizeof label, "%04d:%s", i + 1, text.constData());
            if (callback)
                callback(hostValue, label);
            ++delivered;
        }
        return delivered;
    }

    // ---- events and gate statistics
    // ------------------------------------------------------------------------

    ZARVO_EXPORT const float* Zarvo13_GetEvent(ZarvoHandle engine, int32_t event)
    {
        CZarvoEventRepository* repository = Repository(engine);
        float* row = nullptr;
        if (!repository || repository->GetEvent(event, row) != 0)
            return nullptr;
        return row;
    }

    // A parameter number outside the event's values reads as 0.0 like a missing event, never past the row.
    ZARVO_EXPORT float Zarvo13_GetParamValue(ZarvoHandle engine, int32_t event, int32_t parameter)
    {
        CZarvoEventRepository* repository = Repository(engine);
        float* row = nullptr;
        if (!repository || parameter < 0 || parameter >= repository->GetNumParameters() ||
            repository->GetEvent(event, row) != 0 || !row)
            return 0.0f;
        return row[parameter];
    }

    ZARVO_EXPORT int32_t Zarvo13_SetGateState(ZarvoHandle engine, const char* gate, bool active)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* found = FindGateNamed(engine, FromC(gate));
        if (!assay || !found)
            return -1;
        SetModified(assay);
        return found->SetState(active);
    }

    ZARVO_EXPORT bool Zarvo13_GetGateState(ZarvoHandle engine, const char* gate)
    {
        CZarvoGate* found = FindGateNamed(engine, FromC(gate));
        bool active = false;
        if (found)
            found->GetState(active);
        return active;
    }

    ZARVO_EXPORT int32_t Zarvo13_FindGateNumber(ZarvoHandle engine, const char* gate)
    {
        CZarvoGate* found = FindGateNamed(engine, FromC(gate));
        return found ? Gating(engine)->FindGateIndex(found) : -1;
    }

    ZARVO_EXPORT int32_t GetEventCountForGate(ZarvoHandle engine, const char* gate)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* found = nullptr;
        if (!assay || !StatisticsGate(engine, gate, found))
            return -1;
        return assay->GetEventCount(found);
    }

    ZARVO_EXPORT float ComputeMeanOfParamForGate(ZarvoHandle engine, const char* parameter, const char* gate)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* found = nullptr;
        if (!assay || !StatisticsGate(engine, gate, found))
            return -1.0f;
        return assay->CalculateMean(FromC(parameter), found);
    }

    ZARVO_EXPORT float ComputeMedianOfParamForGate(ZarvoHandle engine, const char* parameter,
                                                   const char* gate)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* found = nullptr;
        if (!assay || !StatisticsGate(engine, gate, found))
            return -1.0f;
        return assay->CalculateMedian(FromC(parameter), found);
    }

    ZARVO_EXPORT float ComputeStdevOfParamForGate(ZarvoHandle engine, const char* parameter, const char* gate)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* found = nullptr;
        if (!assay || !StatisticsGate(engine, gate, found))
            return -1.0f;
        return assay->CalculateStdev(FromC(parameter), found);
    }

    // An unknown region is reported (-1), not passed off as evaluated.
    ZARVO_EXPORT int32_t EvaluateRegionAllEvents(ZarvoHandle engine, const char* region)
    {
        CZarvoRegion* found = FindRegionOf<CZarvoRegion>(engine, region);
        return found ? Gating(engine)->EvaluateRegion(found) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoEventDetection_SetMasterChannel(ZarvoHandle engine, int32_t channel)
    {
        CZarvoEventDetection* detection = Detection(engine);
        if (!detection)
            return 1;
        if (channel < 0 || channel >= detection->GetNumChannels())
            return -1;
        if (detection->GetMasterChannel() == channel)
            return 0;
        return detection->SetMasterChannel(channel);
    }

    ZARVO_EXPORT int32_t ZarvoEventDetection_SetMasterThreshold(ZarvoHandle engine, int16_t threshold)
    {
        CZarvoEventDetection* detection = Detection(engine);
        if (!detection)
            return 1;
        if (detection->GetMasterThreshold() == threshold)
            return 0;
        return detection->SetMasterThreshold(threshold);
    }
}
