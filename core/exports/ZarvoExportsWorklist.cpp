// The engine's worklist and containers, worklist handles, the sequencer and protocols, the older named-
// region functions, FCS session handles, and the event and gate statistics functions, where they have
// logic of their own; the ones that only forward are generated.
#include "exports/ZarvoExportsGating.h"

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
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

using namespace ZarvoExports;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
constexpr int kSampleIDField = 128;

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

// The engine's worklist for a record the host fills it from, made when it has none; null without the
// engine, the record or a worklist.
CZarvoWorklist* WorklistToFill(ZarvoHandle engine, const void* record, bool& created)
{
    created = false;
    CZarvoAssayEngine* assay = Engine(engine);
    return assay && record ? EnsureWorklist(assay, created) : nullptr;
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

// The engine's worklist replaced by a new empty one; null (and the engine without one) when none could be
// made.
CZarvoWorklist* RenewEngineWorklist(CZarvoAssayEngine* engine)
{
    DestroyEngineWorklist(engine);
    bool created = false;
    return EnsureWorklist(engine, created);
}

// operation on the engine's worklist: -1 without the engine, 0 when it has no worklist.
template <typename Operation> int32_t WithEngineWorklist(ZarvoHandle engine, Operation operation)
{
    CZarvoAssayEngine* assay = Engine(engine);
    if (!assay)
        return -1;
    CZarvoWorklist* worklist = assay->GetWorklist();
    return worklist ? operation(*worklist) : 0;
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

// The gate of the statistics functions: null for an empty name, false for a name that is not found.
bool StatisticsGate(ZarvoHandle engine, const char* name, CZarvoGate*& gate)
{
    gate = nullptr;
    const QString text = FromC(name);
    if (text.isEmpty())
        return true;
    const GatingTarget target(engine);
    gate = target ? target.FindGate(text) : nullptr;
    return gate != nullptr;
}

// The figures read gives for a region of the kind Region, each handed out where the host asked for it; the
// host gets 0 for each when there is no such region.
template <typename Region, size_t N, typename Read>
int32_t ReadFigures(ZarvoHandle engine, const char* region, const std::array<float*, N>& out, Read read)
{
    for (float* place : out)
        Put(place, 0.0f);
    return WithRegion<Region>(engine, region,
                              [&](const GatingTarget&, Region& found)
                              {
                                  const std::array<float, N> figures = read(found);
                                  for (size_t i = 0; i < N; ++i)
                                      Put(out[i], figures[i]);
                                  return 0;
                              });
}

// A figure over a gate's events, or over all events for an empty gate name; bad without the engine or for
// a gate that is not there.
template <typename Result, typename Compute>
Result OverGate(ZarvoHandle engine, const char* gate, Result bad, Compute compute)
{
    CZarvoAssayEngine* assay = Engine(engine);
    CZarvoGate* found = nullptr;
    if (!assay || !StatisticsGate(engine, gate, found))
        return bad;
    return compute(*assay, found);
}

// A statistic of a parameter over a gate's events; -1 as OverGate's bad result.
float GateStatistic(ZarvoHandle engine, const char* parameter, const char* gate,
                    float (CZarvoAssayEngine::*statistic)(const QString&, CZarvoGate*))
{
    return OverGate(engine, gate, -1.0f, [&](CZarvoAssayEngine& assay, CZarvoGate* found)
                    { return (assay.*statistic)(FromC(parameter), found); });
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
        bool created = false;
        CZarvoWorklist* worklist = WorklistToFill(engine, properties, created);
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

    ZARVO_EXPORT int32_t ReadWorklistFile(ZarvoHandle engine, const char* path)
    {
        return WithEngineWorklist(engine, [&](CZarvoWorklist& worklist)
                                  { return worklist.CreateFromFile(PathFromC(path)) == 0 ? 0 : -1; });
    }

    ZARVO_EXPORT int32_t SetWorklistProperties(ZarvoHandle engine, const ZarvoWorklistProperties* properties)
    {
        bool created = false;
        CZarvoWorklist* worklist = WorklistToFill(engine, properties, created);
        if (!worklist)
            return -1;
        worklist->SetWorklistProperties(*properties);
        if (created)
            worklist->SetWorklistLoaded(true);
        return 0;
    }

    ZARVO_EXPORT int32_t GetWorklistProperties(ZarvoHandle engine, ZarvoWorklistProperties* properties)
    {
        if (!properties)
            return -1;
        return WithEngineWorklist(engine,
                                  [&](CZarvoWorklist& worklist)
                                  {
                                      worklist.GetWorklistProperties(properties);
                                      return 0;
                                  });
    }

    ZARVO_EXPORT int32_t StartLoadedWorklist(ZarvoHandle engine)
    {
        return WithEngineWorklist(engine,
                                  [](CZarvoWorklist& worklist)
                                  {
                                      worklist.StartLoadedWorklist(worklist.IsWorklistLoaded());
                                      return 0;
                                  });
    }

    ZARVO_EXPORT int32_t ClearWorklist(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        if (!assay->GetWorklist())
            return 0;
        if (CZarvoWorklist* worklist = RenewEngineWorklist(assay))
            worklist->SetWorklistLoaded(false);
        return 0;
    }

    // -1 when the new worklist could not be made: the engine then has none, which the host must know.
    ZARVO_EXPORT int32_t CreateWorklist(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        return assay && RenewEngineWorklist(assay) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t SetWorklistLoaded(ZarvoHandle engine, bool loaded)
    {
        const int32_t status = WithEngineWorklist(engine,
                                                  [&](CZarvoWorklist& worklist)
                                                  {
                                                      worklist.SetWorklistLoaded(loaded);
                                                      return 0;
                                                  });
        if (CZarvoSequencerProtocol* sequencer = Sequencer(engine))
        {
            sequencer->ClearRunList();
            sequencer->ConstructRunList();
        }
        return status;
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

    // ---- named regions: each checks that the region is of the kind it works on
    // ---------------------------------

    ZARVO_EXPORT int32_t ChangeRegion_XIntercept(ZarvoHandle engine, const char* region, float intercept)
    {
        return WithRegion<CZarvoDotPlotMarker>(engine, region,
                                               [&](const GatingTarget& t, CZarvoDotPlotMarker& marker)
                                               {
                                                   marker.SetIntercept(intercept);
                                                   return t.Reevaluate(marker);
                                               });
    }

    ZARVO_EXPORT int32_t ChangeRegion_Rotation(ZarvoHandle engine, const char* region, float degrees)
    {
        return WithRegion<CZarvoDotPlotMarker>(engine, region,
                                               [&](const GatingTarget& t, CZarvoDotPlotMarker& marker)
                                               {
                                                   if (marker.SetAngle(degrees) != 0)
                                                       return -1;
                                                   t.Modified();
                                                   return 0;
                                               });
    }

    ZARVO_EXPORT int32_t ChangeRegion_SetRect(ZarvoHandle engine, const char* region, float x1, float x2,
                                              float y1, float y2)
    {
        return WithRegion<CZarvoRectRegion>(engine, region,
                                            [&](const GatingTarget& t, CZarvoRectRegion& rect)
                                            {
                                                rect.SetRect(x1, y1, x2, y2);
                                                return t.Reevaluate(rect);
                                            });
    }

    ZARVO_EXPORT int32_t ChangeRegion_SetUpperLowerBound(ZarvoHandle engine, const char* region, float upper,
                                                         float lower)
    {
        return WithRegion<CZarvoHistogramMarker>(engine, region,
                                                 [&](const GatingTarget& t, CZarvoHistogramMarker& marker)
                                                 {
                                                     marker.SetUpperBound(upper);
                                                     marker.SetLowerBound(lower);
                                                     return t.Reevaluate(marker);
                                                 });
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetDotPlotParam(ZarvoHandle engine, const char* region, float* intercept,
                                                     float* rotation)
    {
        return ReadFigures<CZarvoDotPlotMarker, 2>(engine, region, {intercept, rotation},
                                                   [](CZarvoDotPlotMarker& marker) {
                                                       return std::array<float, 2>{marker.GetIntercept(),
                                                                                   marker.GetAngle()};
                                                   });
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetRect(ZarvoHandle engine, const char* region, float* x1, float* x2,
                                             float* y1, float* y2)
    {
        return ReadFigures<CZarvoRectRegion, 4>(engine, region, {x1, y1, x2, y2},
                                                [](CZarvoRectRegion& rect)
                                                {
                                                    std::array<float, 4> corners{};
                                                    rect.GetRect(corners[0], corners[1], corners[2], corners[3]);
                                                    return corners;
                                                });
    }

    ZARVO_EXPORT int32_t ZarvoRegion_GetUpperLowerBound(ZarvoHandle engine, const char* region, float* upper,
                                                        float* lower)
    {
        return ReadFigures<CZarvoHistogramMarker, 2>(engine, region, {upper, lower},
                                                     [](CZarvoHistogramMarker& marker) {
                                                         return std::array<float, 2>{marker.GetUpperBound(),
                                                                                     marker.GetLowerBound()};
                                                     });
    }

    ZARVO_EXPORT int32_t ZarvoRectRegion_ChangeRectParams(ZarvoHandle engine, const char* region,
                                                          const char* xParameter, const char* yParameter)
    {
        return ZarvoAssayEngine_SetDotPlotParamNames(engine, region, xParameter, yParameter);
    }

    // ---- FCS session handles
    // -------------------------------------------------------------------------------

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

    // The per-event calls over a block of events first .. first + count - 1, each entry what that call
    // gives for its event: a window draws a plot with a few calls instead of several per event. The
    // result is count, or -1 (nothing written) for a bad handle, a negative count or no buffer.
    ZARVO_EXPORT int32_t Zarvo13_GetParamValues(ZarvoHandle engine, int32_t first, int32_t count,
                                                int32_t parameter, float* values)
    {
        CZarvoEventRepository* repository = Repository(engine);
        if (!repository || count < 0 || (count > 0 && !values))
            return -1;
        repository->GetParamValues(first, count, parameter, values);
        return count;
    }

    ZARVO_EXPORT int32_t Zarvo13_GetGateConditions(ZarvoHandle engine, int32_t first, int32_t count, int32_t gate,
                                                   uint8_t* passes)
    {
        CZarvoEventRepository* repository = Repository(engine);
        if (!repository || count < 0 || (count > 0 && !passes))
            return -1;
        repository->GetGateConditions(first, count, gate, passes);
        return count;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_EvaluateMarkers(ZarvoHandle engine, int32_t plot, int32_t first,
                                                          int32_t count, const char* name, int32_t* colours)
    {
        CZarvoRegionGatingEngine* gating = Gating(engine);
        if (!gating || count < 0 || (count > 0 && !colours))
            return -1;
        gating->EvaluateMarkers(plot, first, count, QLatin1StringView(name ? name : ""), colours);
        return count;
    }

    ZARVO_EXPORT int32_t Zarvo13_SetGateState(ZarvoHandle engine, const char* gate, bool active)
    {
        return WithGate(engine, gate,
                        [&](const GatingTarget& t, CZarvoGate& found)
                        {
                            t.Modified();
                            return found.SetState(active);
                        });
    }

    ZARVO_EXPORT bool Zarvo13_GetGateState(ZarvoHandle engine, const char* gate)
    {
        bool active = false;
        WithGate(engine, gate, [&](const GatingTarget&, CZarvoGate& found) { return found.GetState(active); });
        return active;
    }

    ZARVO_EXPORT int32_t Zarvo13_FindGateNumber(ZarvoHandle engine, const char* gate)
    {
        return WithGate(engine, gate,
                        [](const GatingTarget& t, CZarvoGate& found) { return t.gating->FindGateIndex(&found); });
    }

    ZARVO_EXPORT int32_t GetEventCountForGate(ZarvoHandle engine, const char* gate)
    {
        return OverGate(engine, gate, -1,
                        [](CZarvoAssayEngine& assay, CZarvoGate* found) { return assay.GetEventCount(found); });
    }

    ZARVO_EXPORT float ComputeMeanOfParamForGate(ZarvoHandle engine, const char* parameter, const char* gate)
    {
        return GateStatistic(engine, parameter, gate, &CZarvoAssayEngine::CalculateMean);
    }

    ZARVO_EXPORT float ComputeMedianOfParamForGate(ZarvoHandle engine, const char* parameter,
                                                   const char* gate)
    {
        return GateStatistic(engine, parameter, gate, &CZarvoAssayEngine::CalculateMedian);
    }

    ZARVO_EXPORT float ComputeStdevOfParamForGate(ZarvoHandle engine, const char* parameter, const char* gate)
    {
        return GateStatistic(engine, parameter, gate, &CZarvoAssayEngine::CalculateStdev);
    }

    // An unknown region is reported (-1), not passed off as evaluated.
    ZARVO_EXPORT int32_t EvaluateRegionAllEvents(ZarvoHandle engine, const char* region)
    {
        return WithRegion<CZarvoRegion>(engine, region, [](const GatingTarget& t, CZarvoRegion& found)
                                        { return t.gating->EvaluateRegion(&found); });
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
