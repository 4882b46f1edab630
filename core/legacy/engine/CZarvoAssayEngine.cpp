/*
 * Runs an assay from raw samples to statistics. A timer tick drains the filled acquisition buffers
 * into the raw-data file and the event detection; the new events then get their region and gate
 * bits, are checked against the termination count and are reported to the listeners. A changed
 * region or gate is evaluated at once, but its report waits as a pending range for the next tick.
 * Initialize builds the parts in order of dependence and puts the engine on the library-wide list
 * last, and ReleaseParts takes them down. The statistics read the active repository and the gate
 * bits already stored on its events.
 */
#include "legacy/engine/CZarvoAssayEngine.h"

#include <QCoreApplication>

#include "acq/CAcqBuffMgr.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace ZarvoLegacy
{
// The list is a part of the library context, so it lives as long as the context keeps it.
CZarvoLegacyEngineList& CZarvoLegacyEngineList::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoLegacyEngineList>(
        CZarvoLibraryContext::EPart::LegacyEngines);
}

CZarvoLegacyEngineList::~CZarvoLegacyEngineList() = default;

// The engines are plain pointers and are only forgotten here, not deleted; the raw-data file is
// owned and goes.
void CZarvoLegacyEngineList::Reset()
{
    m_engines.clear();
    rawDataFile.reset();
    parameterRepository = nullptr;
}

// An engine is listed once, so DataAcqTimerProc ticks it once per call however often it was added.
void CZarvoLegacyEngineList::Add(CZarvoAssayEngine* engine)
{
    if (std::find(m_engines.begin(), m_engines.end(), engine) == m_engines.end())
        m_engines.push_back(engine);
}

// An engine that is not on the list is passed over, which ReleaseParts relies on: it also runs
// after a failed Initialize and again in the destructor.
void CZarvoLegacyEngineList::Remove(CZarvoAssayEngine* engine)
{
    m_engines.erase(std::remove(m_engines.begin(), m_engines.end(), engine), m_engines.end());
}

namespace
{
// What every run driver of this generation answers; a form without the operation takes it as given.
constexpr int kLegacyBitsPerSample = 12;

// Passes the detection's callbacks on to the engine. The engine owns this object, so the plain
// pointer back to it stays valid for as long as the listener exists.
class CDetectionListener : public IZarvoEventListener
{
public:
    explicit CDetectionListener(CZarvoAssayEngine* engine) : m_pEngine(engine) {}
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width,
                            float reserved, float time, CZarvoEvent* event) override
    {
        m_pEngine->SetEventParameters(linear, logarithm, channels, width, reserved, time, event);
    }
    void AddLogEntry(int type, const std::string& text) override { m_pEngine->AddLogEntry(type, text); }

private:
    CZarvoAssayEngine* m_pEngine;
};
} // namespace

CZarvoAssayEngine::CZarvoAssayEngine() : m_pDetectionListener(std::make_unique<CDetectionListener>(this)) {}

// Reached through CDetectionListener for a detected event; the reserved value is not stored.
void CZarvoAssayEngine::SetEventParameters(const float* linear, const float* logarithm, int channels,
                                           float width, float, float time, CZarvoEvent* event)
{
    StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
}

CZarvoAssayEngine::~CZarvoAssayEngine()
{
    // Whatever refused to shut down goes all the same: no timer, engine-list entry or protocol may outlive
    // the engine.
    ReleaseParts(true);
}

// Null without an instrument driver, so callers test the result. Gating and statistics work
// without one.
CZarvoRunDriver* CZarvoAssayEngine::GetRunDriver() const
{
    return m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
}

// The host program's version: the harness and the hosts set it on their application object.
int CZarvoAssayEngine::GetVersion(std::string& version) const
{
    // With no version set on the application, the caller's text stays as it was; the result is 0
    // either way.
    const QString host = QCoreApplication::applicationVersion();
    if (!host.isEmpty())
        version = host.toStdString();
    return 0;
}

void CZarvoAssayEngine::SetPM3InUse(bool inUse)
{
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPM3InUse(inUse);
}

bool CZarvoAssayEngine::GetPM3InUse() const
{
    const CZarvoRunDriver* run = GetRunDriver();
    return run && run->GetPM3InUse();
}

// Builds the parts in the order they need each other: the repository before the detection and the
// gating engine, which are handed it, and the regions before the gates. The driver may be null,
// which leaves out the hooks and the detection. Returns 0, or 1 after a failed step, when Shutdown
// has been run on what was built so far.
int CZarvoAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    RegisterDisplayFCSLogMsgCallback(nullptr);
    m_bAutomationMode = false;
    m_pInstrumentDriver = driver;
    CZarvoRunDriver* runDriver = GetRunDriver();
    if (runDriver)
    {
        if (CZarvoLegacyClasses::Current().Traits().releaseRunDriverOperations)
            runDriver->SetPMTstoUse(3);
        runDriver->SetPM3InUse(false);
        // The driver may outlive this engine: its calls reach the engine only while it is on the list.
        auto live = [this]
        {
            const auto& engines = CZarvoLegacyEngineList::Instance().Engines();
            return std::find(engines.begin(), engines.end(), this) != engines.end();
        };
        // Only the first hook holds this engine, so it asks live() first, which merely compares
        // the address. The other two go through the engine list and need no such test.
        runDriver->SetEngineHooks({[this, live]
                                   {
                                       if (!live())
                                           return;
                                       // The progress includes an index into the repository, which
                                       // means nothing once detection starts again.
                                       ResetTerminationProgress();
                                       // Detection starts over: so does the raw-data part being written.
                                       if (CZarvoRawDataFile* writer =
                                               CZarvoLegacyEngineList::Instance().rawDataFile.get())
                                           writer->RestartFile();
                                   },
                                   [] { DataAcqTimerProc(); },
                                   // A stop of the shared playback concerns every engine.
                                   [](const std::string& text)
                                   {
                                       for (CZarvoAssayEngine* engine :
                                            CZarvoLegacyEngineList::Instance().Engines())
                                           engine->AddLogEntry(8, text);
                                   }});
    }
    // May run before the engine is on the list and with later parts still null; ReleaseParts copes
    // with both.
    auto fail = [this]
    {
        Shutdown();
        return 1;
    };
    m_pProtocolEngine = new CZarvoProtocolEngine;
    if (m_pProtocolEngine->Initialize() != 0)
        return fail();
    m_pPersistenceEngine = new CZarvoPersistenceEngine;
    if (m_pPersistenceEngine->Initialize(this) != 0)
        return fail();
    // The default repository also becomes the active one, so two members name one object until
    // SetActiveEventRepository replaces it.
    m_pDefaultEventRepository = CZarvoLegacyClasses::Current().CreateEventRepository();
    if (m_pDefaultEventRepository->Create(kLegacyParameterCount) != 0 ||
        SetActiveEventRepository(m_pDefaultEventRepository) != 0)
        return fail();
    // Without a run driver m_pEventDetection stays null, and AcquisitionTick then skips the
    // detection.
    if (runDriver)
    {
        m_pEventDetection = CZarvoLegacyClasses::Current().CreateEventDetection();
        if (m_pEventDetection->Initialize(m_pActiveEventRepository, 4, 4, 5000,
                                          CZarvoLegacyClasses::Current().Traits().bitsPerSampleOperation
                                              ? runDriver->GetNumBitsPerSample()
                                              : kLegacyBitsPerSample,
                                          GetDetectionListener()) != 0 ||
            PrepareEventDetection() != 0)
            return fail();
    }
    m_pRegionGatingEngine = new CZarvoRegionGatingEngine;
    if (m_pRegionGatingEngine->SetEventRepository(m_pActiveEventRepository) != 0)
        return fail();
    // Only the protocols decide: a region or gate that could not be made leaves the others usable.
    if (PrepareRegions() != 0)
        AddLogEntry(8, "The assay's regions could not all be created");
    if (PrepareGates() != 0)
        AddLogEntry(8, "The assay's gates could not all be created");
    if (PrepareProtocols() != 0)
        return fail();
    // Added only after the last step that can fail, so a timer tick does not reach a half-built
    // engine.
    CZarvoLegacyEngineList::Instance().Add(this);
    // An interval of 0 means no timer. The interval is read here, so a later
    // SetCellularEventUpdateInterval does not change a timer already running.
    if (m_nCellularEventUpdateInterval != 0 && m_nAcqTimerId == 0)
        m_nAcqTimerId = CZarvoTimerService::ForThisThread().Start(m_nCellularEventUpdateInterval,
                                                                  [] { DataAcqTimerProc(); });
    return 0;
}

int CZarvoAssayEngine::Shutdown()
{
    return ReleaseParts(false);
}

// Without force, the first part that refuses to shut down ends the release with 1; that part and
// those after it stay in place, so Shutdown can be tried again. With force, a refusing part is
// deleted as well and the refusal only shows in the result. The detection goes before the
// repository it was given.
int CZarvoAssayEngine::ReleaseParts(bool force)
{
    int refused = 0;
    // The timer stops first, so that it starts no further tick while the parts are going.
    if (m_nAcqTimerId)
        CZarvoTimerService::ForThisThread().Kill(m_nAcqTimerId);
    m_nAcqTimerId = 0;
    delete m_pPersistenceEngine;
    m_pPersistenceEngine = nullptr;
    // Each pointer is cleared once its object is gone, so a second Shutdown finds nothing to do.
    if (m_pProtocolEngine)
    {
        if (m_pProtocolEngine->Shutdown() != 0)
        {
            if (!force)
                return 1;
            refused = 1;
        }
        delete m_pProtocolEngine;
        m_pProtocolEngine = nullptr;
    }
    delete m_pRegionGatingEngine;
    m_pRegionGatingEngine = nullptr;
    if (m_pEventDetection)
    {
        if (m_pEventDetection->Shutdown() != 0)
        {
            if (!force)
                return 1;
            refused = 1;
        }
        delete m_pEventDetection;
        m_pEventDetection = nullptr;
    }
    // The library-wide pointer must not outlive the repository it names.
    CZarvoEventRepository*& shared = CZarvoLegacyEngineList::Instance().parameterRepository;
    if (shared && (shared == m_pActiveEventRepository || shared == m_pDefaultEventRepository))
        shared = nullptr;
    if (m_pActiveEventRepository)
    {
        // When both pointers name one repository, the default one is cleared so that the delete
        // further down does not free it a second time. A different active repository is deleted
        // here as well, and the default one after it.
        if (m_pActiveEventRepository == m_pDefaultEventRepository)
            m_pDefaultEventRepository = nullptr;
        delete m_pActiveEventRepository;
        m_pActiveEventRepository = nullptr;
    }
    delete m_pDefaultEventRepository;
    m_pDefaultEventRepository = nullptr;
    CZarvoLegacyEngineList::Instance().Remove(this);
    m_nTerminationCount = 0;
    m_pTerminationGate = nullptr;
    m_nTerminationTime = 0;
    // The protocols belong to this engine and are deleted only after the protocol engine that runs
    // them has gone.
    for (CZarvoProtocol* protocol : m_Protocols)
        delete protocol;
    m_Protocols.clear();
    // The log goes with the engine: closed and removed from the disk.
    m_pLogFile.reset();
    return refused;
}

// Returns 0 whether or not the name is found: a null protocol is the sign that it was not. With
// equal names the first one wins.
int CZarvoAssayEngine::FindProtocol(const std::string& name, CZarvoProtocol*& protocol) const
{
    protocol = nullptr;
    std::string candidate;
    for (CZarvoProtocol* each : m_Protocols)
    {
        each->GetProtocolName(candidate);
        if (candidate == name)
        {
            protocol = each;
            break;
        }
    }
    return 0;
}

int CZarvoAssayEngine::GetSampleID(std::string& id) const
{
    id = m_strSampleID;
    return 0;
}

int CZarvoAssayEngine::SetSampleID(const std::string& id)
{
    m_strSampleID = id;
    return 0;
}

int CZarvoAssayEngine::SetSampleCounter(int counter)
{
    m_nSampleCounter = counter;
    return 0;
}

// The engine owns the repository from here on, as ReleaseParts deletes whichever one is active.
// Null is refused and leaves the current one in place.
int CZarvoAssayEngine::SetActiveEventRepository(CZarvoEventRepository* repository)
{
    if (!repository)
        return 1;
    m_pActiveEventRepository = repository;
    return 0;
}

// The output is cleared first, so it is null when there is no gating engine yet; the result is 3
// in that case.
int CZarvoAssayEngine::FindRegion(const std::string& name, CZarvoRegion*& region) const
{
    region = nullptr;
    return m_pRegionGatingEngine ? m_pRegionGatingEngine->FindRegion(name, region) : 3;
}

int CZarvoAssayEngine::FindGate(const std::string& name, CZarvoGate*& gate) const
{
    gate = nullptr;
    return m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGate(name, gate) : 3;
}

// The region's bits are renewed first and all gates after them, because a gate may be built on the
// region. An evaluation that fails ends the call with its own code, before any update is
// requested.
int CZarvoAssayEngine::OnRegionChanged(CZarvoRegion* region)
{
    if (!region || !m_pRegionGatingEngine)
        return 1;
    m_pLastChangedRegion = region;
    if (const int r = m_pRegionGatingEngine->EvaluateRegion(region))
        return r;
    if (const int r = m_pRegionGatingEngine->EvaluateAllGates())
        return r;
    // The whole repository is marked for update, as a changed region can alter the bits of events
    // reported long ago.
    const int count = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    if (count > 0 && PerformCellularEventUpdate(0, count - 1) == 1)
        return 1;
    return 0;
}

// Only this gate is evaluated: the region bits it draws on have not changed.
int CZarvoAssayEngine::OnGateChanged(CZarvoGate* gate)
{
    if (!gate || !m_pRegionGatingEngine)
        return 1;
    m_pLastChangedGate = gate;
    if (const int r = m_pRegionGatingEngine->EvaluateGate(gate))
        return r;
    const int count = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    if (count > 0 && PerformCellularEventUpdate(0, count - 1) == 1)
        return 1;
    return 0;
}

int CZarvoAssayEngine::SetCellularEventUpdateInterval(int ms)
{
    m_nCellularEventUpdateInterval = ms;
    return 0;
}

// Listeners are not owned, so each has to be unregistered before it is destroyed. Registering one
// twice keeps a single entry.
int CZarvoAssayEngine::RegisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
    return 0;
}

int CZarvoAssayEngine::UnregisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    const auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    // A listener that was never registered gives 3 and changes nothing.
    if (it == m_Listeners.end())
        return 3;
    m_Listeners.erase(it);
    return 0;
}

// Only widens the pending range; the listeners hear of it at the next ReportEvents. With 10 to 20
// pending, a request for 5 to 15 leaves 5 to 20. A bound of -1 means that nothing is pending yet.
int CZarvoAssayEngine::PerformCellularEventUpdate(int first, int last)
{
    if (last < 0 || first >= last)
        return 1;
    if (m_nPendingUpdateFirst == -1 || (m_nPendingUpdateFirst >= 0 && m_nPendingUpdateFirst > first))
        m_nPendingUpdateFirst = first;
    if (m_nPendingUpdateLast == -1 || (m_nPendingUpdateLast >= 0 && m_nPendingUpdateLast < last))
        m_nPendingUpdateLast = last;
    m_bUpdatePending = true;
    return 0;
}

// Joins the new range with the pending one and reports both as one update: new events 100 to 119
// with 0 to 99 pending give 0 to 119. A first of -1 means no new events, so the pending start is
// taken as it is.
void CZarvoAssayEngine::ReportEvents(int first, int last)
{
    if (m_bUpdatePending)
    {
        first = first < 0 ? m_nPendingUpdateFirst : std::min(first, m_nPendingUpdateFirst);
        last = std::max(last, m_nPendingUpdateLast);
    }
    // The system set 0/0 here, so every later request started at event 0: no request is pending now.
    m_bUpdatePending = false;
    // Cleared before the listeners are called, so a request that one of them makes during this
    // update is kept for the next tick.
    m_nPendingUpdateFirst = -1;
    m_nPendingUpdateLast = -1;
    // A tick with neither new events nor a request ends here, and the listeners are not called.
    if (first < 0 || last < first)
        return;
    OnBeginUpdateCellularEvents(first, last);
    CZarvoEvent* event = nullptr;
    // OnBeginUpdateCellularEvents may have cut the repository, while last still names the old end;
    // an index that GetEvent cannot deliver is passed over.
    for (int i = first; m_pActiveEventRepository && i <= last; ++i)
        if (m_pActiveEventRepository->GetEvent(i, event) == 0)
            OnUpdateCellularEvent(i, event);
    OnEndUpdateCellularEvents();
    // The listeners hear of the termination only after the update is complete. The flag is cleared
    // first, so one cut is announced once.
    if (m_bTerminationReached)
    {
        m_bTerminationReached = false;
        OnTerminationCountReached();
    }
}

void CZarvoAssayEngine::DataAcqTimerProc()
{
    // A copy: a listener may shut an engine down, which takes it off the list.
    const std::vector<CZarvoAssayEngine*> engines = CZarvoLegacyEngineList::Instance().Engines();
    for (CZarvoAssayEngine* engine : engines)
    {
        // The list is looked up again for each engine, since an earlier tick may have destroyed
        // this one. Until it is found, its pointer is only compared, not followed.
        const auto& live = CZarvoLegacyEngineList::Instance().Engines();
        if (std::find(live.begin(), live.end(), engine) != live.end())
            engine->AcquisitionTick();
    }
}

// Finds the new events by comparing the event count before and after the buffers are drained: 40
// before and 55 after report events 40 to 54.
void CZarvoAssayEngine::AcquisitionTick()
{
    const int before = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    CZarvoLibraryContext& context = CZarvoLibraryContext::Instance();
    if (CAcqBuffMgr* pool = context.GetBufferPool())
    {
        CZarvoRawDataFile* writer = CZarvoLegacyEngineList::Instance().rawDataFile.get();
        // The channel count divides the buffer's size below, so a missing or zero count is
        // replaced by 4.
        const int channels = m_pEventDetection && m_pEventDetection->GetNumChannels() > 0
                                 ? m_pEventDetection->GetNumChannels()
                                 : 4;
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            if (writer && writer->GetFile() && context.IsRAWDataFileGenerationEnabled())
                writer->Write(buffer->GetData(), buffer->GetCount());
            // A buffer's count covers all channels, so it is divided to give readings per channel:
            // 4096 values on 4 channels are 1024 readings.
            if (m_pEventDetection)
                m_pEventDetection->DetectEvents(buffer->GetData(),
                                                static_cast<int>(buffer->GetCount() / channels));
            // Released only after both the file and the detection have read the data, as the pool
            // may then fill the buffer again.
            pool->ReleaseBuffer(buffer, 0);
        }
    }
    const int after = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    // ReportEvents is called without new events too; otherwise a changed region or gate would not
    // be reported while no data arrives.
    if (after > before)
        ReportEvents(before, after - 1);
    else
        ReportEvents(-1, -1);
}

namespace
{
// Every event in order, fetched a block at a time under one lock each: a statistic over a million events
// would otherwise take the repository's lock a million times. A block that cannot be had whole (the list
// shrank meanwhile) is taken event by event.
template <class Visit> void VisitEvents(const CZarvoEventRepository& repository, Visit&& visit)
{
    constexpr int kBlock = 4096;
    CZarvoEvent* block[kBlock];
    // The count is taken once, so events added during the walk are left out. 10000 events are
    // fetched as blocks of 4096, 4096 and 1808.
    const int events = repository.GetNumEvents();
    for (int first = 0; first < events; first += kBlock)
    {
        const int count = std::min(kBlock, events - first);
        if (repository.GetEvents(first, count, block) == 0)
        {
            for (int i = 0; i < count; ++i)
                visit(block[i]);
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            if (repository.GetEvent(first + i, event) == 0 && event)
                visit(event);
        }
    }
}
} // namespace

// Counts all events for a null gate. A gate unknown to the gating engine, or a missing repository,
// gives -1, which keeps it apart from a gate that no event passed.
int CZarvoAssayEngine::GetEventCount(CZarvoGate* gate) const
{
    int index = -1;
    if (gate)
    {
        index = m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(gate) : -1;
        if (index == -1)
            return -1;
    }
    if (!m_pActiveEventRepository)
        return -1;
    const int events = m_pActiveEventRepository->GetNumEvents();
    if (!gate)
        return events;
    int count = 0;
    // The stored gate bits are read, not worked out anew, so the count reflects the last
    // evaluation.
    VisitEvents(*m_pActiveEventRepository, [&](const CZarvoEvent* event) { count += event->GetGateCondition(index); });
    return count;
}

// Uses the pair form with an empty second name. True means that gate and parameter are both known;
// the values may still be empty when no event passes the gate.
bool CZarvoAssayEngine::CollectValues(const std::string& parameter, CZarvoGate* gate,
                                      std::vector<float>& values) const
{
    std::vector<float> none;
    bool known[2] = {};
    int events = 0;
    return CollectValues(parameter, std::string(), gate, values, none, known, events) && known[0];
}

// Fails only without a repository or for an unknown gate. An unknown parameter still succeeds and
// shows in known, so one bad name does not cost the other its values. The outputs are cleared
// before the first test, so a failure leaves no old values behind.
bool CZarvoAssayEngine::CollectValues(const std::string& x, const std::string& y, CZarvoGate* gate,
                                      std::vector<float>& xs, std::vector<float>& ys, bool (&known)[2],
                                      int& events) const
{
    xs.clear();
    ys.clear();
    known[0] = known[1] = false;
    events = 0;
    if (!m_pActiveEventRepository)
        return false;
    int index = -1;
    if (gate)
    {
        index = m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(gate) : -1;
        if (index < 0)
            return false;
    }
    // An empty name stands for a parameter that was not asked for and is not looked up.
    const int nx = x.empty() ? -1 : m_pActiveEventRepository->FindParameterNum(x);
    const int ny = y.empty() ? -1 : m_pActiveEventRepository->FindParameterNum(y);
    known[0] = nx >= 0;
    known[1] = ny >= 0;
    // The values read in place, both in one walk: a row's statistics walk a million events many times.
    VisitEvents(*m_pActiveEventRepository,
                [&](const CZarvoEvent* event)
                {
                    if (gate && !event->GetGateCondition(index))
                        return;
                    // Counted before the values are read, so events holds every event passing the
                    // gate, even one that carries no value.
                    ++events;
                    const float* row = event->Values();
                    if (!row)
                        return;
                    // An event may hold fewer parameters than the repository knows. Such an event
                    // adds nothing to that list, so xs and ys can differ in length and must not be
                    // paired by index.
                    if (nx >= 0 && nx < event->GetNumParams())
                        xs.push_back(row[nx]);
                    if (ny >= 0 && ny < event->GetNumParams())
                        ys.push_back(row[ny]);
                });
    return true;
}

namespace
{
// The sums are kept in double precision: single-precision sums go wrong over 10^5 to 10^6 events.
float MeanOf(const std::vector<float>& values)
{
    // No values give 0, while the callers keep -1 for a parameter or gate that is not known.
    if (values.empty())
        return 0.0f;
    double sum = 0.0;
    for (float value : values)
        sum += value;
    return static_cast<float>(sum / static_cast<double>(values.size()));
}

// Reorders values: the middle ones only are placed, as a full sort of a million events would cost most of a
// row.
float MedianOf(std::vector<float>& values)
{
    if (values.empty())
        return 0.0f;
    const size_t n = values.size();
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    // Puts the value of sorted position n / 2 in place, with nothing larger before it. For an even
    // count the lower middle value is therefore the largest of the front part: {4, 1, 3, 2} has 3
    // in the middle and 2 as the largest before it, which gives 2.5.
    std::nth_element(values.begin(), middle, values.end());
    if (n % 2 == 1)
        return *middle;
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0f;
}

// The sample deviation, divided by n - 1, which is why fewer than two values give 0. For {2, 4, 6}
// with mean 4 the squares add up to 8, and the root of 8 / 2 is 2.
float StdevOf(const std::vector<float>& values, float mean)
{
    if (values.size() < 2)
        return 0.0f;
    double sum = 0.0;
    for (float value : values)
        sum += (static_cast<double>(value) - mean) * (static_cast<double>(value) - mean);
    return static_cast<float>(std::fabs(std::sqrt(sum / static_cast<double>(values.size() - 1))));
}
} // namespace

float CZarvoAssayEngine::CalculateMean(const std::string& parameter, CZarvoGate* gate) const
{
    std::vector<float> values;
    return CollectValues(parameter, gate, values) ? MeanOf(values) : -1.0f;
}

float CZarvoAssayEngine::CalculateMedian(const std::string& parameter, CZarvoGate* gate) const
{
    std::vector<float> values;
    return CollectValues(parameter, gate, values) ? MedianOf(values) : -1.0f;
}

// Walks the events twice, once inside CalculateMean and once for the spread; CalculateStatistics
// gets the three figures from a single walk.
float CZarvoAssayEngine::CalculateStdev(const std::string& parameter, CZarvoGate* gate) const
{
    const float mean = CalculateMean(parameter, gate); // virtual: a subclass's mean is the one used
    if (mean == -1.0f)
        return -1.0f;
    std::vector<float> values;
    return CollectValues(parameter, gate, values) ? StdevOf(values, mean) : 0.0f;
}

// Makes two requests with the same gate, so both parameters are collected in one walk and either
// request's event count serves for both. Each result holds mean, median and deviation in that
// order, or -1 three times when its parameter or gate is not known.
void CZarvoAssayEngine::CalculateStatistics(const std::string& x, const std::string& y, CZarvoGate* gate,
                                            float (&xStats)[3], float (&yStats)[3], int& events) const
{
    std::vector<StatisticsRequest> requests{{x, gate}, {y, gate}};
    CalculateStatistics(requests);
    events = requests[0].events;
    float (*out[2])[3] = {&xStats, &yStats};
    for (int p = 0; p < 2; ++p)
    {
        const StatisticsRequest& r = requests[p];
        float(&stats)[3] = *out[p];
        stats[0] = r.valid ? r.mean : -1.0f;
        stats[1] = r.valid ? r.median : -1.0f;
        stats[2] = r.valid ? r.stdev : -1.0f;
    }
}

// Collects the values once for all three figures. A known parameter without any passing event
// returns true with zeros, not false with -1.
bool CZarvoAssayEngine::CalculateStatistics(const std::string& parameter, CZarvoGate* gate, float& mean,
                                            float& median, float& stdev) const
{
    std::vector<float> values;
    if (!CollectValues(parameter, gate, values))
    {
        mean = median = stdev = -1.0f;
        return false;
    }
    // In the order the single operations see the values: the median reorders them.
    mean = MeanOf(values);
    stdev = StdevOf(values, mean);
    median = MedianOf(values);
    return true;
}

// Answers any number of requests with one walk over the events: each request gets a slot of the
// same index, the walk fills the slots, and the figures are computed from them afterwards. The
// results are written into the requests themselves.
void CZarvoAssayEngine::CalculateStatistics(std::vector<StatisticsRequest>& requests) const
{
    struct Slot
    {
        int parameter = -1, gate = -1;
        bool gateKnown = false;
        std::vector<float> values;
    };
    std::vector<Slot> collected(requests.size());
    for (size_t r = 0; r < requests.size(); ++r)
    {
        StatisticsRequest& request = requests[r];
        // Keeps the question and resets the results, so a request used again carries nothing over
        // from an earlier call.
        request = StatisticsRequest{request.parameter, request.gate};
        if (!m_pActiveEventRepository)
            continue;
        Slot& slot = collected[r];
        slot.parameter = request.parameter.empty() ? -1 : m_pActiveEventRepository->FindParameterNum(request.parameter);
        if (request.gate)
            slot.gate = m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(request.gate) : -1;
        slot.gateKnown = !request.gate || slot.gate >= 0;
        // Events are counted as soon as the gate is known, even for an unknown parameter;
        // otherwise the field keeps its initial value.
        if (slot.gateKnown)
            request.events = 0;
        request.valid = slot.parameter >= 0 && slot.gateKnown;
    }
    if (!m_pActiveEventRepository)
        return;
    VisitEvents(*m_pActiveEventRepository,
                [&](const CZarvoEvent* event)
                {
                    float value = 0.0f;
                    for (size_t r = 0; r < collected.size(); ++r)
                    {
                        const Slot& slot = collected[r];
                        if (!slot.gateKnown || (requests[r].gate && !event->GetGateCondition(slot.gate)))
                            continue;
                        ++requests[r].events;
                        // An event without this parameter counts among the events but adds no
                        // value, so count can be smaller than events.
                        if (requests[r].valid && event->GetParamValue(slot.parameter, value) == 0)
                            collected[r].values.push_back(value);
                    }
                });
    for (size_t r = 0; r < requests.size(); ++r)
    {
        StatisticsRequest& request = requests[r];
        if (!request.valid)
            continue;
        std::vector<float>& values = collected[r].values;
        request.count = static_cast<int>(values.size());
        // In the order the single operations see the values: the median reorders them.
        request.mean = MeanOf(values);
        request.stdev = StdevOf(values, request.mean);
        request.median = MedianOf(values);
    }
}

int CZarvoAssayEngine::SetDilutionFactor(float factor)
{
    m_fDilutionFactor = factor;
    return 0;
}

int CZarvoAssayEngine::SetOriginalVolume(float volume)
{
    m_fOriginalVolume = volume;
    return 0;
}

// The driver's constant times the capillary speed. It is 0 without a run driver, and also when the
// driver leaves the constant unset.
float CZarvoAssayEngine::CalculateFlowRate() const
{
    CZarvoRunDriver* driver = GetRunDriver();
    if (!driver)
        return 0.0f;
    float constant = 0.0f;
    driver->GetFlowConstant(constant);
    return constant * static_cast<float>(m_nCapillaryRunSpeed);
}

// Derives the time from the readings processed, not from a clock: 5000 readings at a rate of 2000
// give 2500, in thousandths of the rate's time unit. Without readings or a rate the result is 0,
// which also avoids a division by zero.
int CZarvoAssayEngine::CalculateFlowDuration() const
{
    CZarvoRunDriver* driver = GetRunDriver();
    if (!driver || !m_pActiveEventRepository)
        return 0;
    const int readings = m_pActiveEventRepository->GetNumReadingsProcessed();
    const int rate = driver->GetRawDataRate();
    if (readings <= 0 || rate <= 0)
        return 0;
    // Multiplied in double precision, as an int would overflow beyond 2147483 readings. The
    // fraction is cut off.
    return static_cast<int>(static_cast<double>(readings) * 1000.0 / rate);
}

// The division by 1000 undoes the factor in CalculateFlowDuration: a duration of 2500 at a flow
// rate of 0.5 gives 1.25.
float CZarvoAssayEngine::CalculateFlowVolume() const
{
    return static_cast<float>(CalculateFlowDuration()) * CalculateFlowRate() / 1000.0f;
}

int CZarvoAssayEngine::GetTerminationCount(int& count, CZarvoGate*& gate) const
{
    count = m_nTerminationCount;
    gate = m_pTerminationGate;
    return 0;
}

// A count of 0 or less switches the check off, and a null gate counts all events. The gate is not
// owned here.
int CZarvoAssayEngine::SetTerminationCount(int count, CZarvoGate* gate)
{
    m_nTerminationCount = count;
    m_pTerminationGate = gate;
    return 0;
}

int CZarvoAssayEngine::GetTerminationTime(int& time) const
{
    time = m_nTerminationTime;
    return 0;
}

int CZarvoAssayEngine::SetTerminationTime(int time)
{
    m_nTerminationTime = time;
    return 0;
}

// With skip set, the name is empty and the result 0 even when a gate is set; without a gate the
// result is 3.
int CZarvoAssayEngine::GetTerminationCountGateName(std::string& name, bool skip) const
{
    name.clear();
    if (skip)
        return 0;
    if (!m_pTerminationGate)
        return 3;
    m_pTerminationGate->GetName(name);
    return 0;
}

int CZarvoAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // Zero and negative speeds select the default, so CalculateFlowRate does not multiply by them.
    m_nCapillaryRunSpeed = speed <= 0 ? kDefaultCapillaryRunSpeed : speed;
    return 0;
}

int CZarvoAssayEngine::GetCapillaryRunSpeed(int& speed) const
{
    speed = m_nCapillaryRunSpeed;
    return 0;
}

// The two belong together: the first event not yet examined and the number of hits before it.
// Resetting one alone would miss events or count them twice.
void CZarvoAssayEngine::ResetTerminationProgress()
{
    m_nLastEventCntTE = 0;
    m_nSatisfiedEventCntTE = 0;
}

// Once enough events are present, cuts the repository behind the last one needed, has the run
// driver stop detecting and returns true. Without a gate, exactly the wanted number stays.
bool CZarvoAssayEngine::CheckTerminationCount()
{
    if (!m_pActiveEventRepository)
        return false;
    const int n = m_pActiveEventRepository->GetNumEvents();
    const int c = m_nTerminationCount;
    // There have to be more events than the count, not just as many: with 1000 wanted, the check
    // first acts at 1001.
    if (!(0 < c && c < n))
        return false;
    int keep = c;
    // A gate that the gating engine does not know gives -1, and the count then runs over all
    // events as if no gate were set.
    const int g = m_pTerminationGate && m_pRegionGatingEngine
                      ? m_pRegionGatingEngine->FindGateIndex(m_pTerminationGate)
                      : -1;
    if (m_pTerminationGate && g >= 0)
    {
        CZarvoEvent* event = nullptr;
        // Goes on where the last check ended. With 3 wanted and 2 hits among events 0 to 9, a hit
        // at event 14 is the third: keep becomes 15, and events 0 to 14 stay.
        for (int i = m_nLastEventCntTE; i < n; ++i)
        {
            if (m_pActiveEventRepository->GetEvent(i, event) != 0 || !event->GetGateCondition(g))
                continue;
            if (++m_nSatisfiedEventCntTE >= c)
            {
                keep = i + 1;
                break;
            }
        }
        m_nLastEventCntTE = n;
        if (m_nSatisfiedEventCntTE < c)
            return false;
    }
    m_pActiveEventRepository->TruncateEvents(keep);
    if (CZarvoRunDriver* driver = GetRunDriver())
        driver->DisableEventDetection();
    return true;
}

// Evaluates the new events, checks the termination and only then calls the listeners, so they see
// finished region and gate bits and a repository that is already cut.
int CZarvoAssayEngine::OnBeginUpdateCellularEvents(int first, int last)
{
    // A request left from before the repository was emptied may reach past its events: the events present are
    // evaluated all the same, else the new ones would get no region or gate bits at all.
    const int end = std::min(last, (m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0) - 1);
    if (m_pRegionGatingEngine && first >= 0 && first <= end)
    {
        // Regions come before the gates built on them, and both before CheckTerminationCount,
        // which reads the gate bits set here.
        m_pRegionGatingEngine->EvaluateRegionsForEvents(first, end);
        m_pRegionGatingEngine->EvaluateGatesForEvents(first, end);
    }
    if (CheckTerminationCount())
    {
        // Only noted here; ReportEvents announces it after the update has ended.
        m_bTerminationReached = true;
        // The events past the cut are gone: listeners hear of the last one kept.
        if (CZarvoLegacyClasses::Current().Traits().clipsUpdateRange)
            last = std::min(last, m_pActiveEventRepository->GetNumEvents() - 1);
    }
    // The loop walks m_Listeners itself, so a listener must not register or unregister from inside
    // this callback. The same holds for the three notifications below.
    for (CZarvoCellularEventListener* listener : m_Listeners)
        listener->OnBeginUpdateCellularEvents(first, last);
    return 0;
}

int CZarvoAssayEngine::OnUpdateCellularEvent(int index, CZarvoEvent* event)
{
    for (CZarvoCellularEventListener* listener : m_Listeners)
        listener->OnUpdateCellularEvent(index, event);
    return 0;
}

int CZarvoAssayEngine::OnEndUpdateCellularEvents()
{
    for (CZarvoCellularEventListener* listener : m_Listeners)
        listener->OnEndUpdateCellularEvents();
    return 0;
}

int CZarvoAssayEngine::OnTerminationCountReached()
{
    for (CZarvoCellularEventListener* listener : m_Listeners)
        listener->OnTerminationCountReached();
    return 0;
}

// Touches only protocols that are running or suspended. The result of each abort is not looked at,
// so one that fails does not keep the others from being aborted.
int CZarvoAssayEngine::AbortAllProtocols()
{
    if (!m_pProtocolEngine)
        return 0;
    for (CZarvoProtocol* protocol : m_Protocols)
    {
        const int status = protocol->GetStatus();
        if (status == CZarvoProtocol::kRunning || status == CZarvoProtocol::kSuspended)
            m_pProtocolEngine->AbortProtocol(protocol);
    }
    return 0;
}

namespace
{
// Strips blanks, tabs and line ends from both sides but keeps those inside; a text of nothing else
// becomes empty.
std::string Trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}
} // namespace

// Looks up the effective user of the process in the password database. Whatever cannot be found
// reads "Unknown", and the result is 0 in either case.
int CZarvoAssayEngine::GetCurrentUserInfo(std::string& login, std::string& fullName)
{
    login.clear();
    fullName = "Unknown";
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry also returns 0, with found left null, so both are tested. The
    // strings found lie in the local buffer and have to be copied before the function returns.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
    {
        login = Trimmed(found->pw_name ? found->pw_name : "");
        std::string gecos = found->pw_gecos ? found->pw_gecos : "";
        // The full name ends at the first comma: "Lab User,Room 1" gives "Lab User". Without a
        // comma, find returns npos and the whole field is taken.
        gecos = Trimmed(gecos.substr(0, gecos.find(',')));
        if (!gecos.empty())
            fullName = gecos;
    }
    if (login.empty())
        login = "Unknown";
    return 0;
}
// Null detaches the worklist but keeps the last file name. The worklist is not owned: ReleaseParts
// does not delete it.
int CZarvoAssayEngine::SetWorklist(CZarvoWorklist* worklist)
{
    m_pWorklist = worklist;
    if (worklist)
        m_strWorklistFileName = worklist->GetWorklistFileName();
    return 0;
}
} // namespace ZarvoLegacy
