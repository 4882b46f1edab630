#include "engine/CZarvoAssayEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/IZarvoAcquisitionSink.h"
#include "engine/CZarvoCellularEventListener.h"
#include "engine/IZarvoEngineForm.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoAccessRights.h"
#include "base/ZarvoGeneration.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoEventRows.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSystem.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoProtocolNames.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Instrument type and PMT mask by the driver's channel count; 0 leaves the type unchanged.
struct ChannelLayout
{
    int channels;
    short type;
    short typeWithoutSideScatter;
    int pmtMask;
    int pmtMaskWithoutSideScatter;
};
constexpr std::array<ChannelLayout, 6> kLayouts{{
    {3, 1, 1, 0x3, 0x3},
    {4, 2, 2, 0x7, 0x7},
    {5, 4, 4, 0xF, 0xF},
    {6, 5, 6, 0x1F, 0x17},
    {8, 7, 7, 0x7F, 0x7F},
    {14, 9, 9, 0x1FFF, 0x1FFF},
}};

// Channel names by instrument type; an empty name is a channel the type does not have.
const char* const kNames9[] = {"BLU-V", "NIR-V", "RED-X", "RED-V", "YEL-V", "GRN-V", "NIR-R",
                               "RED-R", "NIR-B", "GRN-B", "RED-B", "YEL-B", "SSC",   "FSC"};
const char* const kNames7[] = {"NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames6[] = {"NIR", "GRN", "RED", "YEL", "", "FSC"};
const char* const kNames5[] = {"NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames4[] = {"GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames3[] = {"SSC", "RED", "YEL", "FSC"};
const char* const kNames2[] = {"GRN", "RED", "YEL", "FSC"};
const char* const kNamesOther[] = {"", "RED", "YEL", "FSC"};

// Instrument types without a list of their own name their channels by the last.
const struct
{
    int type;
    std::span<const char* const> names;
} kChannelNames[] = {{9, kNames9}, {7, kNames7}, {6, kNames6}, {5, kNames5},
                     {4, kNames4}, {3, kNames3}, {2, kNames2}};

const char* ChannelName(int type, int channel)
{
    std::span<const char* const> names = kNamesOther;
    for (const auto& list : kChannelNames)
        if (list.type == type)
            names = list.names;
    return channel >= 0 && channel < static_cast<int>(names.size()) ? names[size_t(channel)] : "";
}

constexpr int kPmtChannels = 13;

// What the run drivers report goes to every engine of the library, as they all serve the one buffer pool.
class LibraryAcquisitionSink final : public IZarvoAcquisitionSink
{
public:
    void OnAcquisitionStarting() override { CZarvoAssayEngine::ResetAllTerminationProgress(); }
    void OnRecordingStart() override
    {
        if (CZarvoPersistenceEngine::IsRecording())
            CZarvoPersistenceEngine::PrepareRAWDataFile();
    }
    void OnBuffersFilled(unsigned timerId) override { CZarvoAssayEngine::DataAcqTimerProc(timerId); }
    void OnAcquisitionFault(const QString& text) override
    {
        // Copy: logging may reach a host that shuts an engine down.
        const std::vector<CZarvoAssayEngine*> engines = CZarvoLibraryContext::Instance().GetEngines();
        for (CZarvoAssayEngine* engine : engines)
            engine->AddLogEntry(ZarvoLogError, text);
    }
};

LibraryAcquisitionSink g_librarySink;
} // namespace

CZarvoAssayEngine::CZarvoAssayEngine() : m_pGenerationForm(ZarvoGeneration().CreateEngineForm()) {}

CZarvoAssayEngine::~CZarvoAssayEngine()
{
    Shutdown();
}

// ---------------------------------------------------------------------------------------------------
// Identity and lifecycle

int CZarvoAssayEngine::GetDisplayName(QString& name)
{
    return GetName(name);
}

int CZarvoAssayEngine::GetVersion(QString& version)
{
    char buffer[256] = {};
    CZarvoUtility::GetExeVersion(buffer, sizeof buffer);
    version = QString::fromLatin1(buffer);
    return 0;
}

CZarvoRunDriver* CZarvoAssayEngine::GetRunDriver() const
{
    return m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
}

int CZarvoAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    m_callbacks.DisplayFCSLogMsg = nullptr;
    m_bAutomationMode = false;
    m_pInstrumentDriver = driver;
    if (!driver)
    {
        Shutdown();
        return 1;
    }
    CZarvoRunDriver* run = driver->GetRunDriver();
    const int channels = driver->GetSupportedNumChannels();
    const bool sideScatter = run && run->CanUseSideScatter();
    m_nPMTMask = 0x3;
    short chosenType = -1;
    int chosenMask = 0x3;
    if (m_pGenerationForm && m_pGenerationForm->ChooseChannels(channels, sideScatter, chosenType, chosenMask))
    {
        m_nPMTMask = chosenMask;
        if (chosenType >= 0)
            m_shConnectedInstrumentType = m_shInstrumentType = chosenType;
    }
    else
    {
        for (const ChannelLayout& layout : kLayouts)
        {
            if (layout.channels != channels)
                continue;
            m_shConnectedInstrumentType = m_shInstrumentType =
                sideScatter ? layout.type : layout.typeWithoutSideScatter;
            m_nPMTMask = sideScatter ? layout.pmtMask : layout.pmtMaskWithoutSideScatter;
            break;
        }
    }
    if (run)
    {
        run->SetPMTstoUse(static_cast<short>(m_nPMTMask));
        run->SetPDstoUse(1);
    }

    m_pProtocolEngine = new CZarvoProtocolEngine();
    if (m_pProtocolEngine->Initialize() != 0)
    {
        Shutdown();
        return 1;
    }
    if (!m_pPersistenceEngine)
    {
        m_pPersistenceEngine = ZarvoGeneration().CreatePersistenceEngine();
        m_pPersistenceEngine->Initialize(this);
        if (ConnectsDriverAndSessions())
            connect(m_pPersistenceEngine, &CZarvoPersistenceEngine::FCSSessionClosed, this,
                    &CZarvoAssayEngine::SessionClosed);
    }
    m_pDefaultEventRepository = ZarvoGeneration().CreateEventRepository(IsTimeInSeconds());
    SetActiveEventRepository(m_pDefaultEventRepository);
    if (run && ConnectsDriverAndSessions())
        connect(run, &CZarvoRunDriver::SignalSetLinearScale, m_pDefaultEventRepository,
                &CZarvoEventRepository::SetLinearScale);
    m_pEventDetection = ZarvoGeneration().CreateEventDetection();
    m_pEventDetection->SetBaselineRefreshPolicy([this] { return GetBaselineRefreshesPerSecond(); });
    if (PrepareEventDetection() != 0)
    {
        Shutdown();
        return 1;
    }
    const int detectionChannels = std::max(channels, 4);
    if (m_pEventDetection->Initialize(m_pActiveEventRepository, detectionChannels, detectionChannels, 5000,
                                      run ? run->GetNumBitsPerSample() : 12, this) != 0)
    {
        Shutdown();
        return 1;
    }
    CZarvoLibraryContext::Instance().SetCurrentEventDetection(m_pEventDetection);
    m_pRegionGatingEngine = ZarvoGeneration().CreateRegionGatingEngine();
    if (m_pRegionGatingEngine->SetEventRepository(m_pActiveEventRepository) != 0)
    {
        Shutdown();
        return 1;
    }
    PrepareRegions();
    PrepareGates();
    if (PrepareProtocols() != 0)
    {
        Shutdown();
        return 1;
    }
    auto& engines = CZarvoLibraryContext::Instance().GetEngines();
    if (std::find(engines.begin(), engines.end(), this) == engines.end())
        engines.push_back(this);
    CZarvoRunDriver::SetAcquisitionSink(&g_librarySink);
    if (m_lnCellularEventUpdateInterval != 0 && m_nAcqTimerId == 0)
        m_nAcqTimerId = startTimer(static_cast<int>(m_lnCellularEventUpdateInterval));
    if (ReadEEPROMParams() != 0)
    {
        Shutdown();
        return 8;
    }
    return ConnectsDriverAndSessions() ? AttachControlPage() : 0;
}

bool CZarvoAssayEngine::ConnectsDriverAndSessions() const
{
    return !m_pGenerationForm || m_pGenerationForm->ConnectsDriverAndSessions();
}

int CZarvoAssayEngine::Shutdown()
{
    if (m_nControlPageTimerId != 0)
    {
        killTimer(m_nControlPageTimerId);
        m_nControlPageTimerId = 0;
    }
    m_pControlPage.reset();
    if (m_nAcqTimerId != 0)
    {
        killTimer(m_nAcqTimerId);
        m_nAcqTimerId = 0;
    }
    if (m_pProtocolEngine)
    {
        if (m_pProtocolEngine->Shutdown() != 0)
            return 1;
        delete m_pProtocolEngine;
        m_pProtocolEngine = nullptr;
    }
    // Before the components its sessions write from; it gives up what the host left open.
    delete m_pPersistenceEngine;
    m_pPersistenceEngine = nullptr;
    m_pActiveFCSSession = nullptr;
    m_pActiveCSVFile = nullptr;
    delete m_pRegionGatingEngine;
    m_pRegionGatingEngine = nullptr;
    if (m_pEventDetection)
    {
        // A detection that never got initialised (Initialize failed before it) has nothing to refuse;
        // keeping it would leave every part of a failed Initialize alive.
        const bool initialised = m_pEventDetection->GetEventRepository() != nullptr;
        if (initialised && m_pEventDetection->Shutdown() != 0)
            return 1;
        delete m_pEventDetection;
        m_pEventDetection = nullptr;
    }
    if (m_pActiveEventRepository != m_pDefaultEventRepository)
        delete m_pActiveEventRepository;
    m_pActiveEventRepository = nullptr;
    delete m_pDefaultEventRepository;
    m_pDefaultEventRepository = nullptr;
    auto& engines = CZarvoLibraryContext::Instance().GetEngines();
    auto it = std::find(engines.begin(), engines.end(), this);
    if (it != engines.end())
        engines.erase(it);
    m_lnTerminationCount = 0;
    m_pTerminationGate = nullptr;
    m_lnTerminationTime = 0;
    for (CZarvoProtocol* protocol : m_vecProtocols)
        delete protocol;
    m_vecProtocols.clear();
    if (m_pLogFile)
    {
        m_pLogFile->close();
        m_pLogFile->remove();
        m_pLogFile.reset();
    }
    delete m_pWorklist;
    m_pWorklist = nullptr;
    return 0;
}

int CZarvoAssayEngine::SetActiveEventRepository(CZarvoEventRepository* repository)
{
    if (!repository)
        return 1;
    m_pActiveEventRepository = repository;
    return 0;
}

void CZarvoAssayEngine::SessionClosed() {}

// ---------------------------------------------------------------------------------------------------
// Files: the base engine's hooks

int CZarvoAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* /*file*/)
{
    return 0;
}

int CZarvoAssayEngine::ExtractAssaySpecificSection(const QString& /*fileName*/)
{
    return 0;
}

int CZarvoAssayEngine::GetAssaySpecificSectionText(QString& text)
{
    text.clear();
    return 0;
}

void CZarvoAssayEngine::ResetAssayOnFCSError()
{
    m_shInstrumentType = m_shConnectedInstrumentType;
    if (m_pActiveEventRepository)
        m_pActiveEventRepository->ClearAllEvents();
    PrepareEventDetection();
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->SetEventRepository(m_pActiveEventRepository);
    // The gates it counted in are gone with the region-gating engine's reset.
    m_pTerminationGate = nullptr;
}

int CZarvoAssayEngine::GetCurrentUserInfo(QString& loginName, QString& fullName)
{
    CZarvoUtility::GetUserInfo(m_strUserName, m_strFullUserName);
    loginName = m_strUserName;
    fullName = m_strFullUserName;
    return 0;
}

int CZarvoAssayEngine::SetActiveFCSSession(CZarvoFCSSession* session)
{
    m_pActiveFCSSession = session;
    // Warnings and errors are reported per session: those of an earlier worklist are not this one's.
    m_bWorkListErrorLogAvailable = false;
    return 0;
}

short CZarvoAssayEngine::DetermineConnectedInstrumentType()
{
    // The marker file beside the program (or in ZARVO_ROOT) marks the connected instrument as type 2;
    // only whether it can be read counts, never its contents.
    QFile marker(ZarvoSystem::RootFolder() + QStringLiteral("/Talvorin.txt"));
    return marker.open(QIODevice::ReadOnly) ? 2 : 1;
}

void CZarvoAssayEngine::ExportReplicateDataToFCS(int /*replicate*/) {}

int CZarvoAssayEngine::PrepareEventDetection()
{
    return 0;
}

int CZarvoAssayEngine::PrepareProtocols()
{
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Sample properties

int CZarvoAssayEngine::GetSampleID(QString& id)
{
    id = m_strSampleID;
    return 0;
}

int CZarvoAssayEngine::SetSampleID(const QString& id)
{
    m_strSampleID = id;
    return 0;
}

int CZarvoAssayEngine::SetSampleCounter(int counter)
{
    m_nSampleCounter = counter;
    return 0;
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

void CZarvoAssayEngine::SetDataModifiedFlag(bool modified)
{
    m_bDataModified = modified;
    if (modified)
        m_llAnalysisTime = ZarvoClock::WallSeconds();
}

int CZarvoAssayEngine::GetCurrentWellNo(QString& well)
{
    well = m_strCurrentWellNo;
    return 0;
}

int CZarvoAssayEngine::SetCurrentWellNo(const QString& well)
{
    m_strCurrentWellNo = well;
    return 0;
}

int CZarvoAssayEngine::SetActiveWorklist(CZarvoWorklist* worklist)
{
    m_pActiveWorklist = worklist;
    if (worklist)
        worklist->GetWorklistFileName(m_strWorklistFileName);
    return 0;
}

int CZarvoAssayEngine::SetWorklist(CZarvoWorklist* worklist)
{
    m_pWorklist = worklist;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Protocols

int CZarvoAssayEngine::FindProtocol(const QString& name, CZarvoProtocol*& protocol)
{
    protocol = nullptr;
    for (CZarvoProtocol* candidate : m_vecProtocols)
    {
        if (candidate && candidate->GetProtocolName() == name)
        {
            protocol = candidate;
            break;
        }
    }
    return 0;
}

int CZarvoAssayEngine::AbortAllProtocols()
{
    if (!m_pProtocolEngine)
        return 0;
    for (CZarvoProtocol* protocol : m_vecProtocols)
    {
        const int status = protocol ? protocol->GetStatus() : 0;
        if (status >= 1 && status <= 3)
            m_pProtocolEngine->AbortProtocol(protocol);
    }
    return 0;
}

CZarvoProtocol* CZarvoAssayEngine::FindServicedAcquisitionProtocol()
{
    if (!m_pProtocolEngine)
        return nullptr;
    const int count = m_pProtocolEngine->GetServicedProtocolCount();
    for (int i = 0; i < count; ++i)
    {
        CZarvoProtocol* protocol = m_pProtocolEngine->GetServicedProtocol(i);
        if (!protocol)
            continue;
        const QString name = protocol->GetProtocolName();
        if (name == ZarvoProtocolNames::kAdjustSettings || name == ZarvoProtocolNames::kSampling)
            return protocol;
    }
    return nullptr;
}

// Five refreshes per second of readings while sampling, two while settings are adjusted, none otherwise.
int CZarvoAssayEngine::GetBaselineRefreshesPerSecond()
{
    CZarvoProtocol* protocol = FindServicedAcquisitionProtocol();
    if (!protocol)
        return 0;
    return protocol->GetProtocolName() == ZarvoProtocolNames::kSampling ? 5 : 2;
}

// ---------------------------------------------------------------------------------------------------
// Host call-backs

int CZarvoAssayEngine::DisplaySettings(intptr_t host)
{
    // Without a host to ask, the settings stand as they are and the run goes on.
    return m_pfnDisplaySettings ? m_pfnDisplaySettings(host) : 1;
}

void CZarvoAssayEngine::SetHostContext(intptr_t host)
{
    CZarvoLibraryContext::Instance().SetHostContext(host);
}

intptr_t CZarvoAssayEngine::GetHostContext()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}

// ---------------------------------------------------------------------------------------------------
// Acquisition cycle

void CZarvoAssayEngine::DataAcqTimerProc(unsigned /*timerId*/)
{
    // Copy: a hook may shut an engine down (and so remove it from the list) during the tick.
    const std::vector<CZarvoAssayEngine*> engines = CZarvoLibraryContext::Instance().GetEngines();
    for (CZarvoAssayEngine* engine : engines)
    {
        if (!engine->ServeAcquisitionTick())
            return;
    }
}

void CZarvoAssayEngine::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nAcqTimerId)
        DataAcqTimerProc(static_cast<unsigned>(event->timerId()));
    else if (event->timerId() == m_nControlPageTimerId)
        CheckShMemControlPage();
}

bool CZarvoAssayEngine::ServeAcquisitionTick()
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return true;
    const int before = repository->GetNumEvents();
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
    {
        const int supported = m_pInstrumentDriver ? m_pInstrumentDriver->GetSupportedNumChannels() : 0;
        const bool trailingWords = supported == 5 || supported == 6 || supported == 14;
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            long count = buffer->GetCount();
            if (trailingWords)
                count -= 4;
            int error = ProcessRAWData(buffer->GetData(), count);
            if (error == 0 && (!m_pEventDetection || count <= 0))
                error = 1;
            if (error == 0 && CZarvoPersistenceEngine::IsRecording())
                CZarvoPersistenceEngine::WriteRAWData(buffer->GetData(), static_cast<int>(2 * count));
            if (error == 0)
            {
                const int channels = m_pEventDetection->GetNumChannels();
                error = channels > 0 ? m_pEventDetection->DetectEvents(buffer->GetData(), count / channels) : 1;
            }
            pool->ReleaseBuffer(buffer, 0);
            if (error != 0)
            {
                // The buffer is dropped: offered again at every tick it would hold the pool until the
                // acquisition stalled. The host sees the error in the event log, once per acquisition.
                if (!m_bTickErrorLogged)
                {
                    m_bTickErrorLogged = true;
                    AddLogEntry(ZarvoLogError,
                                QStringLiteral("Raw data could not be processed (error %1); the data were dropped.")
                                    .arg(error));
                }
                return false;
            }
        }
    }

    long from = before;
    long to = repository->GetNumEvents();
    if (m_bUpdatePending)
    {
        if (m_lnUpdateFirst >= 0 && before >= m_lnUpdateFirst)
            from = m_lnUpdateFirst;
        if (m_lnUpdateLast >= 0 && to <= m_lnUpdateLast)
            to = m_lnUpdateLast;
        to = std::min<long>(to, repository->GetNumEvents());
    }
    if (from < to)
    {
        m_bTerminationReached = false;
        OnBeginUpdateCellularEvents(static_cast<int>(from), static_cast<int>(to - 1));
        long tc = 0;
        CZarvoGate* gate = nullptr;
        GetTerminationCount(tc, gate);
        const long now = repository->GetNumEvents();
        bool terminated = false;
        if (now < to || m_bTerminationReached || (tc > 0 && to == tc && !gate))
        {
            to = now;
            terminated = !m_bTerminationReported;
        }
        // One virtual call per event, so that an engine overriding the per-event hook sees each of them;
        // the base hook gathers consecutive events and hands them on in one batch (FlushEventUpdates).
        m_bGatherEventUpdates = true;
        for (long i = from; i < to; ++i)
            OnUpdateCellularEvent(static_cast<int>(i));
        m_bGatherEventUpdates = false;
        FlushEventUpdates();
        OnEndUpdateCellularEvents();
        if (terminated)
        {
            // Once per sample: detection is switched off, so no later tick can end the sample again.
            m_bTerminationReported = true;
            if (CZarvoRunDriver* run = GetRunDriver())
                run->DisableEventDetection();
            OnTerminationCountReached();
        }
        if (from < to)
            repository->WriteSharedEventCount();
    }
    CallAddPeak(*repository);
    // Back to 0, not to "none": a request after this tick starts its update at event 0 whatever its first
    // event, since only a smaller first event replaces the bound.
    m_bUpdatePending = false;
    m_lnUpdateFirst = 0;
    m_lnUpdateLast = 0;
    return true;
}

// The host's add-peak call-back hears of every tick, new events or not.
void CZarvoAssayEngine::CallAddPeak(CZarvoEventRepository& repository)
{
    CZarvoLibraryContext& context = CZarvoLibraryContext::Instance();
    const CZarvoLibraryContext::AddPeakCallback callback = context.GetAddPeakCallback();
    if (!callback)
        return;
    int flowRate = 0;
    int rawDataRate = 0;
    if (CZarvoRunDriver* run = GetRunDriver())
    {
        run->GetFlowRate(flowRate);
        rawDataRate = run->GetRawDataRate();
    }
    if (rawDataRate <= 0)
        rawDataRate = 20000;
    callback(context.GetAddPeakContext(), int32_t(repository.GetNumReadingsProcessed()),
             int32_t(repository.GetNumEvents()), flowRate, rawDataRate);
}

int CZarvoAssayEngine::SetCellularEventUpdateInterval(long interval)
{
    m_lnCellularEventUpdateInterval = interval;
    return 0;
}

int CZarvoAssayEngine::RegisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    if (listener && std::find(m_vecListeners.begin(), m_vecListeners.end(), listener) == m_vecListeners.end())
        m_vecListeners.push_back(listener);
    return 0;
}

int CZarvoAssayEngine::UnregisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    auto it = std::find(m_vecListeners.begin(), m_vecListeners.end(), listener);
    if (it == m_vecListeners.end())
        return 3;
    m_vecListeners.erase(it);
    return 0;
}

int CZarvoAssayEngine::PerformCellularEventUpdate(int first, int last)
{
    if (last < 0 || first >= last)
        return 1;
    if (m_lnUpdateFirst < 0 || first < m_lnUpdateFirst)
        m_lnUpdateFirst = first;
    if (m_lnUpdateLast < 0 || m_lnUpdateLast < last)
        m_lnUpdateLast = last;
    m_bUpdatePending = true;
    return 0;
}

int CZarvoAssayEngine::OnBeginUpdateCellularEvents(int first, int last)
{
    if (m_pRegionGatingEngine)
    {
        m_pRegionGatingEngine->EvaluateRegionsForEvents(first, last);
        m_pRegionGatingEngine->EvaluateGatesForEvents(first, last);
    }
    TruncateEvents();
    for (CZarvoCellularEventListener* listener : std::vector<CZarvoCellularEventListener*>(m_vecListeners))
        listener->BeginUpdateCellularEvents(first, last);
    return 0;
}

int CZarvoAssayEngine::OnUpdateCellularEvent(int index)
{
    if (!m_bGatherEventUpdates)
        return OnUpdateCellularEvents(index, index);
    // Inside the tick: listeners and plots take a run of consecutive events in one call. A run ends at
    // the first gap (an overriding engine may pass on only some events) and at the end of the tick.
    if (m_lnGatheredFirst >= 0 && index == m_lnGatheredLast + 1)
    {
        m_lnGatheredLast = index;
        return 0;
    }
    FlushEventUpdates();
    m_lnGatheredFirst = m_lnGatheredLast = index;
    return 0;
}

void CZarvoAssayEngine::FlushEventUpdates()
{
    if (m_lnGatheredFirst < 0)
        return;
    const long first = m_lnGatheredFirst;
    const long last = m_lnGatheredLast;
    m_lnGatheredFirst = m_lnGatheredLast = -1;
    // A listener that has the engine announce an event itself gets it at once.
    const bool gathering = m_bGatherEventUpdates;
    m_bGatherEventUpdates = false;
    OnUpdateCellularEvents(static_cast<int>(first), static_cast<int>(last));
    m_bGatherEventUpdates = gathering;
}

int CZarvoAssayEngine::OnUpdateCellularEvents(int first, int last)
{
    for (CZarvoCellularEventListener* listener : std::vector<CZarvoCellularEventListener*>(m_vecListeners))
        listener->UpdateCellularEvents(first, last);
    // One signal per event, as plots expect it; skipped outright when nobody listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&CZarvoAssayEngine::updatePlotEvent)))
        for (long i = first; i <= last; ++i)
            emit updatePlotEvent(i);
    return 0;
}

int CZarvoAssayEngine::OnEndUpdateCellularEvents()
{
    for (CZarvoCellularEventListener* listener : std::vector<CZarvoCellularEventListener*>(m_vecListeners))
        listener->EndUpdateCellularEvents();
    return 0;
}

int CZarvoAssayEngine::OnTerminationCountReached()
{
    for (CZarvoCellularEventListener* listener : std::vector<CZarvoCellularEventListener*>(m_vecListeners))
        listener->TerminationCountReached();
    return 0;
}

int CZarvoAssayEngine::ProcessRAWData(short* /*samples*/, long /*count*/)
{
    return 0;
}

bool CZarvoAssayEngine::TruncateEvents()
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return false;
    const long n = repository->GetNumEvents();
    if (n < m_lnLastEventCnt_TE)
        ResetTerminationProgress(); // the repository was cleared: a new sample counts afresh
    const long tc = m_lnTerminationCount;
    if (tc <= 0)
        return false;
    // A cut takes the readings from the last event kept, whose time is in seconds at the run driver's
    // rate: the repository needs that rate before a data set's keywords have given it one, or the first
    // sample of a run loses its flow time and volume.
    if (CZarvoRunDriver* run = GetRunDriver(); run && run->GetRawDataRate() > 0)
        repository->SetTimeStepFactor(1.0 / run->GetRawDataRate());
    if (m_bTerminationReported)
    {
        // Events a still-running instrument delivers after the end of the sample are not the sample's.
        if (m_lnTerminationCut > 0 && n > m_lnTerminationCut)
            repository->TruncateEvents(static_cast<int>(m_lnTerminationCut));
        return false;
    }
    long cut = tc;
    const int gateIndex =
        m_pTerminationGate && m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(m_pTerminationGate) : -1;
    if (gateIndex >= 0)
    {
        bool reached = false;
        for (long i = m_lnLastEventCnt_TE; i < n; ++i)
        {
            if (repository->GetGateCondition(static_cast<int>(i), gateIndex) && ++m_lnSatisfiedEventCnt_TE >= tc)
            {
                cut = i + 1;
                reached = true;
                break;
            }
        }
        m_lnLastEventCnt_TE = n;
        if (!reached)
            return false;
    }
    else if (n < tc)
    {
        return false;
    }
    // Reached: cut what came after the count (nothing when it lands exactly) and stop detection.
    if (cut < n)
        repository->TruncateEvents(static_cast<int>(cut));
    m_lnTerminationCut = cut;
    m_bTerminationReached = true;
    return true;
}

void CZarvoAssayEngine::ResetTerminationProgress()
{
    m_lnLastEventCnt_TE = 0;
    m_lnSatisfiedEventCnt_TE = 0;
    m_bTerminationReported = false;
    m_bTerminationReached = false;
    m_lnTerminationCut = 0;
    m_bTickErrorLogged = false;
}

void CZarvoAssayEngine::ResetAllTerminationProgress()
{
    for (CZarvoAssayEngine* engine : CZarvoLibraryContext::Instance().GetEngines())
        engine->ResetTerminationProgress();
}

int CZarvoAssayEngine::GetTerminationCount(long& count, CZarvoGate*& gate)
{
    count = m_lnTerminationCount;
    gate = m_pTerminationGate;
    return 0;
}

int CZarvoAssayEngine::GetTerminationCount(long& count, QString& gateName)
{
    count = m_lnTerminationCount;
    gateName = QStringLiteral("All Events");
    if (m_pTerminationGate)
        m_pTerminationGate->GetName(gateName);
    return 0;
}

int CZarvoAssayEngine::SetTerminationCount(long count, CZarvoGate* gate)
{
    m_lnTerminationCount = count;
    m_pTerminationGate = gate;
    return 0;
}

int CZarvoAssayEngine::GetTerminationTime(long& time)
{
    time = m_lnTerminationTime;
    return 0;
}

int CZarvoAssayEngine::SetTerminationTime(long time)
{
    m_lnTerminationTime = time;
    return 0;
}

int CZarvoAssayEngine::GetTerminationCountGateName(QString& name, bool noName)
{
    name.clear();
    if (noName)
        return 0;
    long count = 0;
    CZarvoGate* gate = nullptr;
    GetTerminationCount(count, gate);
    if (!gate)
        return 3;
    gate->GetName(name);
    return 0;
}

int CZarvoAssayEngine::SwitchToDefaultEventRepository()
{
    if (m_pActiveEventRepository == m_pDefaultEventRepository)
        return 0;
    CZarvoEventRepository* previous = m_pActiveEventRepository;
    m_pActiveEventRepository = m_pDefaultEventRepository;
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->AttachEventRepository(m_pDefaultEventRepository);
    delete previous;
    return 0;
}

int CZarvoAssayEngine::LoadOverlayDataset(int plotIndex, int datasetIndex)
{
    SwitchToDefaultEventRepository();
    if (!m_pDefaultEventRepository)
        return 1;
    auto* overlay = ZarvoGeneration().CreateEventRepository(IsTimeInSeconds());
    const auto fail = [this, overlay] {
        m_pActiveEventRepository = m_pDefaultEventRepository;
        if (m_pRegionGatingEngine)
            m_pRegionGatingEngine->AttachEventRepository(m_pDefaultEventRepository);
        delete overlay;
        return 1;
    };
    if (overlay->Create(m_pDefaultEventRepository->GetNumParameters(), false) != 0)
        return fail();
    m_pActiveEventRepository = overlay;
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->AttachEventRepository(overlay);
    if (!m_pPersistenceEngine || !m_pActiveFCSSession ||
        m_pPersistenceEngine->ReadFCSDatasetEventRepository(m_pActiveFCSSession, datasetIndex) != 0)
        return fail();
    QString gateName;
    CZarvoGate* gate = nullptr;
    if (m_pRegionGatingEngine && m_pRegionGatingEngine->GetPlotGateName(plotIndex, gateName) == 0 &&
        !gateName.isEmpty() && m_pRegionGatingEngine->FindGate(gateName, gate) == 0 && gate)
    {
        m_pRegionGatingEngine->EvaluateAllEvents();
        m_pRegionGatingEngine->EvaluateGate(gate);
    }
    return 0;
}

bool CZarvoAssayEngine::DatasetHasParameters(int dataset, const QStringList& parameters)
{
    if (!m_pActiveFCSSession || !m_pPersistenceEngine || !m_pActiveEventRepository)
        return false;
    // The data set is read into a repository of its own; the active one and the gating engine stay as
    // they are.
    CZarvoEventRepository* kept = m_pActiveEventRepository;
    CZarvoEventRepository probe(IsTimeInSeconds());
    bool found = false;
    if (probe.Create(kept->GetNumParameters(), false) == 0)
    {
        m_pActiveEventRepository = &probe;
        if (m_pPersistenceEngine->ReadFCSDatasetEventRepository(m_pActiveFCSSession, dataset) == 0)
        {
            found = true;
            for (const QString& name : parameters)
                found = found && probe.FindParameterNum(name) >= 0;
        }
    }
    m_pActiveEventRepository = kept;
    return found;
}

bool CZarvoAssayEngine::DotplotParametersSupported(int dataset, const QString& xParameter, const QString& yParameter)
{
    return DatasetHasParameters(dataset, {xParameter, yParameter});
}

bool CZarvoAssayEngine::HistogramParameterSupported(int dataset, const QString& parameter)
{
    return DatasetHasParameters(dataset, {parameter});
}

int CZarvoAssayEngine::GetSampleIDForDataset(int dataset, QString& sampleID)
{
    if (!m_pActiveFCSSession)
        return 1;
    if (dataset < 0 || dataset >= m_pActiveFCSSession->GetNumDatasets())
        return 3;
    return m_pActiveFCSSession->GetKeywordValue(dataset, QStringLiteral("ZRV$SAMPLEID"), sampleID);
}

// The control page: another process sets a value and then its changed byte; the engine applies it and
// clears the byte, all under the segment's lock.
namespace
{
constexpr int kControlPageSize = 27;
}

int CZarvoAssayEngine::AttachControlPage()
{
    if (!m_pControlPage)
        m_pControlPage = std::make_unique<CZarvoSharedSegment>(QStringLiteral("ZarvoControlPage"));
    if (!m_pControlPage->AttachOrCreate(kControlPageSize) || !m_pControlPage->Lock())
        return 1;
    std::memset(m_pControlPage->Data(), 0, kControlPageSize);
    m_pControlPage->Unlock();
    return 0;
}

bool CZarvoAssayEngine::CheckShMemControlPage()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !m_pControlPage || !m_pControlPage->Lock())
        return false;
    auto* page = static_cast<unsigned char*>(m_pControlPage->Data());
    auto word = [page](int offset) {
        qint16 v = 0;
        std::memcpy(&v, page + offset, 2);
        return qFromLittleEndian(v);
    };
    bool applied = false;
    if (page[2])
    {
        run->SetPDGain(0, word(0));
        page[2] = 0;
        applied = true;
    }
    for (int pmt = 0; pmt < 8; ++pmt)
    {
        if (!page[19 + pmt])
            continue;
        run->SetPMHighVoltage(pmt, word(3 + 2 * pmt));
        page[19 + pmt] = 0;
        applied = true;
    }
    m_pControlPage->Unlock();
    if (applied)
        ControlPageApplied();
    return applied;
}

// ---------------------------------------------------------------------------------------------------
// Gate statistics and flow figures. Sums are kept in double: over a million events a float sum loses
// whole units.

int CZarvoAssayEngine::GetEventCount(CZarvoGate* gate)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return -1;
    const int n = repository->GetNumEvents();
    if (!gate)
        return n;
    const int g = m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(gate) : -1;
    if (g < 0)
        return -1;
    return repository->CountGateCondition(0, n - 1, g);
}

int CZarvoAssayEngine::GetEventCount(CZarvoGate* gate, long first, long last)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository || last < first)
        return -1;
    if (!gate)
        return static_cast<int>(last - first + 1);
    const int g = m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(gate) : -1;
    if (g < 0)
        return -1;
    return repository->CountGateCondition(first, last, g);
}

namespace
{
// Calls visit(value) for the parameter's value of every event in first .. last that lies in the gate
// (a null gate: every event). False for an unknown parameter or gate. Rows are fetched in runs under
// one repository lock each.
template <typename Visit>
bool forEachSelected(CZarvoEventRepository* repository, CZarvoRegionGatingEngine* gating, const QString& parameter,
                     CZarvoGate* gate, long first, long last, Visit&& visit)
{
    if (!repository)
        return false;
    const int p = repository->FindParameterNum(parameter);
    if (p < 0)
        return false;
    int g = -1;
    if (gate)
    {
        g = gating ? gating->FindGateIndex(gate) : -1;
        if (g < 0)
            return false;
    }
    const long n = repository->GetNumEvents();
    const long begin = std::max(first, 0L);
    const long end = std::min(last + 1, n);
    // The gate words hold a bit per gate for every stored event (the rows fetched are all stored).
    const quint32* gateWords = repository->GetGateBits();
    const quint32 mask = g >= 0 ? (quint32(1) << g) : 0;
    constexpr int kBatch = 65536;
    for (long start = begin; start < end; start += kBatch)
    {
        ZarvoEventRows rows;
        const int chunk = static_cast<int>(std::min<long>(kBatch, end - start));
        if (!ZarvoFetchEventRows(*repository, static_cast<int>(start), chunk, rows))
            break;
        for (int i = 0; i < chunk; ++i)
        {
            if (mask == 0 || (gateWords && (gateWords[start + i] & mask)))
                visit(rows.Row(i)[p]);
        }
    }
    return true;
}
// 0 for no values; the values are reordered.
float MedianOf(std::vector<float>& values)
{
    if (values.empty())
        return 0.0f;
    const size_t m = values.size();
    // Selecting the middle is enough; a full sort of a million values is not needed.
    std::nth_element(values.begin(), values.begin() + static_cast<long>(m / 2), values.end());
    const float upper = values[m / 2];
    if (m % 2)
        return upper;
    const float lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(m / 2));
    return static_cast<float>((static_cast<double>(lower) + upper) / 2.0);
}
} // namespace

float CZarvoAssayEngine::CalculateMean(const QString& parameter, CZarvoGate* gate)
{
    return CalculateMean(parameter, gate, 0, std::numeric_limits<long>::max() - 1);
}

float CZarvoAssayEngine::CalculateMean(const QString& parameter, CZarvoGate* gate, long first, long last)
{
    if (last < first)
        return -1.0f;
    double sum = 0.0;
    long count = 0;
    if (!forEachSelected(m_pActiveEventRepository, m_pRegionGatingEngine, parameter, gate, first, last, [&](float v) {
            sum += v;
            ++count;
        }))
        return -1.0f;
    return count ? static_cast<float>(sum / count) : 0.0f;
}

bool CZarvoAssayEngine::CollectValues(const QString& parameter, CZarvoGate* gate, std::vector<float>& values)
{
    values.clear();
    return forEachSelected(m_pActiveEventRepository, m_pRegionGatingEngine, parameter, gate, 0,
                           std::numeric_limits<long>::max() - 1, [&values](float v) { values.push_back(v); });
}

float CZarvoAssayEngine::CalculateMedian(const QString& parameter, CZarvoGate* gate)
{
    std::vector<float> values;
    if (!CollectValues(parameter, gate, values))
        return -1.0f;
    return MedianOf(values);
}

float CZarvoAssayEngine::CalculateStdev(const QString& parameter, CZarvoGate* gate)
{
    return CalculateStdev(parameter, gate, 0, std::numeric_limits<long>::max() - 1);
}

float CZarvoAssayEngine::CalculateStdev(const QString& parameter, CZarvoGate* gate, long first, long last)
{
    const float mean = CalculateMean(parameter, gate, first, last);
    if (mean == -1.0f)
        return -1.0f;
    double squares = 0.0;
    long count = 0;
    forEachSelected(m_pActiveEventRepository, m_pRegionGatingEngine, parameter, gate, first, last, [&](float v) {
        const double d = static_cast<double>(v) - mean;
        squares += d * d;
        ++count;
    });
    if (count < 2)
        return 0.0f;
    return static_cast<float>(std::fabs(std::sqrt(squares / static_cast<double>(count - 1))));
}

int CZarvoAssayEngine::CalculateStatistics(const QStringList& parameters, CZarvoGate* gate,
                                           std::vector<ParameterStatistics>& out)
{
    out.assign(static_cast<size_t>(parameters.size()), ParameterStatistics{});
    std::vector<std::vector<float>> values(static_cast<size_t>(parameters.size()));
    for (int k = 0; k < parameters.size(); ++k)
        if (!CollectValues(parameters[k], gate, values[static_cast<size_t>(k)]))
            return 1;
    for (size_t k = 0; k < values.size(); ++k)
    {
        std::vector<float>& v = values[k];
        ParameterStatistics& s = out[k];
        s.count = static_cast<int>(v.size());
        if (v.empty())
            continue;
        double sum = 0.0;
        for (float x : v)
            sum += x;
        s.mean = static_cast<float>(sum / static_cast<double>(v.size()));
        if (v.size() >= 2)
        {
            double squares = 0.0;
            for (float x : v)
            {
                const double d = static_cast<double>(x) - s.mean;
                squares += d * d;
            }
            s.stdev = static_cast<float>(std::fabs(std::sqrt(squares / static_cast<double>(v.size() - 1))));
        }
        s.median = MedianOf(v);
    }
    return 0;
}

float CZarvoAssayEngine::CalculateFlowRate()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 0.0f;
    float constant = 0.0f;
    run->GetFlowConstant(constant);
    return constant * static_cast<float>(m_nCapillaryRunSpeed);
}

long CZarvoAssayEngine::CalculateFlowDuration()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !m_pActiveEventRepository)
        return 0;
    const long readings = m_pActiveEventRepository->GetNumReadingsProcessed();
    const long rate = run->GetRawDataRate();
    if (readings <= 0 || rate <= 0)
        return 0;
    // Whole seconds and the rest apart, so that no count of readings overflows the milliseconds.
    const long long whole = readings / rate;
    if (whole > LONG_MAX / 1000 - 1)
        return LONG_MAX;
    return static_cast<long>(whole * 1000 + static_cast<long long>(readings % rate) * 1000 / rate);
}

float CZarvoAssayEngine::CalculateFlowVolume()
{
    return static_cast<float>(CalculateFlowDuration() * static_cast<double>(CalculateFlowRate()) / 1000.0);
}

float CZarvoAssayEngine::CalculateFlowVolume(long first, long last)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository || last - first <= 0)
        return 0.0f;
    const int timeParameter = repository->FindParameterNum(QStringLiteral("TIME"));
    float* a = nullptr;
    float* b = nullptr;
    // Without a TIME parameter the events carry no time: no volume can be told.
    if (timeParameter < 0 || repository->GetEvent(static_cast<int>(first), a) != 0 ||
        repository->GetEvent(static_cast<int>(last), b) != 0)
        return 0.0f;
    CZarvoRunDriver* run = GetRunDriver();
    const long rate = run ? run->GetRawDataRate() : 0;
    double ms = 0.0;
    if (rate > 0)
        ms = static_cast<double>(b[timeParameter] - a[timeParameter]) * 1000.0 / rate;
    return static_cast<float>(ms * CalculateFlowRate() / 1000.0);
}

float CZarvoAssayEngine::GetConcForClogDetection()
{
    const float volume = CalculateFlowVolume();
    if (volume == 0.0f)
        return 0.0f;
    return static_cast<float>(GetEventCount(nullptr)) / volume;
}

long CZarvoAssayEngine::GetHighConcentrationTrigger()
{
    short limit = 500;
    if (m_pWorklist)
        m_pWorklist->GetHighConcWarningLimit(limit);
    m_lnHighConcentrationTrigger = limit;
    return m_lnHighConcentrationTrigger;
}

int CZarvoAssayEngine::OnRegionChanged(CZarvoRegion* region)
{
    if (!region)
        return 1;
    m_pLastChangedRegion = region;
    if (m_pRegionGatingEngine)
    {
        if (int r = m_pRegionGatingEngine->EvaluateRegion(region))
            return r;
        if (int r = m_pRegionGatingEngine->EvaluateAllActiveGates())
            return r;
    }
    return RequestUpdateOfAllEvents();
}

int CZarvoAssayEngine::OnGateChanged(CZarvoGate* gate)
{
    if (!gate)
        return 1;
    m_pLastChangedGate = gate;
    if (m_pRegionGatingEngine)
    {
        if (int r = m_pRegionGatingEngine->EvaluateGate(gate))
            return r;
    }
    return RequestUpdateOfAllEvents();
}

int CZarvoAssayEngine::RequestUpdateOfAllEvents()
{
    const int n = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    if (n < 1)
        return 0;
    // A single event is re-announced too (the range 0..0 would be refused as empty).
    return PerformCellularEventUpdate(0, std::max(n - 1, 1)) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Instrument settings and calibration

namespace
{
// Calibration slot of PMTs 0 to 5 in the settings words.
constexpr int kCalibrationSlot[6] = {1, 2, 3, 0, 4, 5};

bool settingsMarkerValid(const unsigned char* block)
{
    return block[416] == 4 && block[417] == 'E' && block[418] == 'E' && block[419] == '0' &&
           (block[420] == '2' || block[420] == '3');
}
} // namespace

int CZarvoAssayEngine::ReadEEPROMParams()
{
    unsigned char block[512] = {};
    std::memset(m_EEPROMParams, 0, sizeof m_EEPROMParams);
    if (m_pGenerationForm)
    {
        const int result = m_pGenerationForm->ReadEEPROMParams(*this, m_EEPROMParams, 100);
        if (result >= 0)
            return result;
    }
    if (!m_pInstrumentDriver)
        return 8;
    long length = 0;
    if (m_pInstrumentDriver->RetrieveNextPersistentSettingsPacket(reinterpret_cast<char*>(block), sizeof block,
                                                                  length) != 0)
        return 8;
    if (!settingsMarkerValid(block))
        return 8;
    for (int w = 0; w < 100; ++w)
        m_EEPROMParams[w] = static_cast<short>(block[2 * w] | (block[2 * w + 1] << 8));
    if (GetApplicationParams() != 0)
        return 8;
    return ApplyAssaySettings();
}

int CZarvoAssayEngine::GetApplicationParams()
{
    std::memset(m_AppParams, 0, sizeof m_AppParams);
    if (m_pGenerationForm)
    {
        const int result = m_pGenerationForm->GetApplicationParams(*this, m_AppParams, 21);
        if (result >= 0)
            return result;
    }
    CZarvoRunDriver* run = GetRunDriver();
    m_AppParams[0] = static_cast<short>(m_EEPROMParams[0] + (run ? run->GetPDGainCorrectionFactor() : 0));
    m_AppParams[2] = 400;
    m_AppParams[3] = 400;
    const int channels = m_pInstrumentDriver ? m_pInstrumentDriver->GetSupportedNumChannels() : 0;
    switch (channels)
    {
    case 14:
        m_AppParams[13] = 13;
        break;
    case 8:
        m_AppParams[13] = 7;
        break;
    case 6:
        m_AppParams[13] = 5;
        break;
    case 5:
        m_AppParams[13] = 4;
        break;
    default:
        m_AppParams[13] = 3;
        break;
    }
    m_AppParams[14] = 50;
    return 0;
}

int CZarvoAssayEngine::ApplyAssaySettings()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 8;
    const short* a = m_AppParams;
    auto voltage = [run](int pmt, short value) {
        if (value > 0)
            run->SetPMHighVoltage(pmt, value);
    };
    switch (m_shConnectedInstrumentType)
    {
    case 9:
    {
        const int pmts[7] = {3, 0, 1, 2, 4, 5, 12};
        for (int i = 0; i < 7; ++i)
            voltage(pmts[i], a[6 + i]);
        int unused = 0;
        run->GetPDGain(0, unused); // a driver that does not know a gain yet fetches it now
        for (int pmt = 0; pmt < 12; ++pmt)
            run->GetPMGain(pmt, unused);
        break;
    }
    case 7:
    {
        const int pmts[6] = {3, 0, 1, 2, 4, 5};
        for (int i = 0; i < 6; ++i)
            voltage(pmts[i], a[6 + i]);
        run->SetPDGain(0, 48);
        for (int pmt = 0; pmt < 7; ++pmt)
            run->SetPMGain(pmt, 48);
        break;
    }
    default:
        run->SetConvertFSCGainFlag(true);
        if (a[0] > 0)
            run->SetPDGain(0, a[0]);
        voltage(0, a[2]);
        voltage(1, a[3]);
        voltage(2, a[4]);
        if (m_shConnectedInstrumentType == 3 && a[1] > 0)
            run->SetPDGain(1, a[1]);
        if (m_shConnectedInstrumentType == 4 || m_shConnectedInstrumentType == 5)
            voltage(3, a[5]);
        if (m_shConnectedInstrumentType == 5 || m_shConnectedInstrumentType == 6)
            voltage(4, a[1]);
        break;
    }
    if (!m_pEventDetection)
        return 8;
    if (a[13] < m_pEventDetection->GetNumChannels())
    {
        m_pEventDetection->SetMasterChannel(a[13]);
        m_pEventDetection->SetMasterThreshold(a[14]);
    }
    return 0;
}

void CZarvoAssayEngine::ResetAssayParams()
{
    if (!m_pEventDetection)
        return;
    m_pEventDetection->Shutdown();
    int channels = 4;
    switch (m_shConnectedInstrumentType)
    {
    case 9:
        channels = 14;
        break;
    case 7:
        channels = 8;
        break;
    case 5:
    case 6:
        channels = 6;
        break;
    case 4:
        channels = 5;
        break;
    default:
        break;
    }
    CZarvoRunDriver* run = GetRunDriver();
    m_pEventDetection->Initialize(m_pActiveEventRepository, channels, channels, 5000,
                                  run ? run->GetNumBitsPerSample() : 12, this);
    GetApplicationParams();
    ApplyAssaySettings();
}

long CZarvoAssayEngine::ResetPMTVoltage(int channel, bool high)
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 0;
    if (channel == 12)
    {
        const short voltage = high ? m_EEPROMParams[70] : m_EEPROMParams[71];
        run->SetHighCalibrationVoltage(12, high);
        run->SetPMHighVoltage(12, voltage);
        return voltage;
    }
    int pmt = -1;
    if (channel >= 0 && channel <= 5)
        pmt = channel;
    else if (channel >= 6 && channel <= 9)
        pmt = std::array<int, 4>{4, 2, 0, 1}[static_cast<size_t>(channel - 6)];
    if (pmt < 0)
        return 0;
    const int slot = kCalibrationSlot[pmt];
    const short voltage = high ? m_EEPROMParams[6 + slot] : m_EEPROMParams[12 + slot];
    run->SetHighCalibrationVoltage(pmt, high);
    run->SetPMHighVoltage(pmt, voltage);
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kCalibrationVoltages))
        form->PMTVoltageReset(channel, high);
    return voltage;
}

bool CZarvoAssayEngine::IsHighCalibrationVoltageSet(int channel)
{
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kCalibrationVoltages))
        return form->IsHighCalibrationVoltageSet(channel);
    CZarvoRunDriver* run = GetRunDriver();
    return run && run->IsHighCalibrationVoltageSet(channel);
}

void CZarvoAssayEngine::SetHighCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        ResetPMTVoltage(channel, true);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("High calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::SetLowCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        ResetPMTVoltage(channel, false);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Low calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::Apply10xGain()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || m_b10xGainApplied)
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
    {
        run->GetPMGain(channel, m_anSavedGains[channel]);
        const float factor = std::pow(2.0f, static_cast<float>(m_anSavedGains[channel]) / 16.0f);
        float actual = 0.0f;
        run->SetPMGainFloat(channel, 10.0f * factor, actual);
    }
    AddLogEntry(ZarvoLogStatus, QStringLiteral("10x gain applied for all PMTs"));
    m_b10xGainApplied = true;
}

void CZarvoAssayEngine::RestoreNormalGain()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !m_b10xGainApplied)
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        run->SetPMGain(channel, m_anSavedGains[channel]);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Restored the gain for all PMTs to the normal value"));
    m_b10xGainApplied = false;
}

int CZarvoAssayEngine::SetCapillaryRunSpeed(int speed)
{
    m_nCapillaryRunSpeed = speed > 0 ? speed : 5;
    return 0;
}

int CZarvoAssayEngine::GetCapillaryRunSpeed(int& speed)
{
    speed = m_nCapillaryRunSpeed;
    return 0;
}

void CZarvoAssayEngine::GetCompensationMatrixSettings(QString& spillover, QString& identifier) const
{
    spillover = m_strSpillover;
    identifier = m_strSpilloverUUID;
}

int CZarvoAssayEngine::SetChannelForAreaWidthCalc(int channel)
{
    if (m_pEventDetection)
        m_pEventDetection->SetChannelForAreaWidthCalc(channel);
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return PrepareEventDetection();
    repository->ClearAllEvents();
    QStringList longNames;
    QStringList shortNames;
    for (int i = 0; i < repository->GetNumParameters(); ++i)
    {
        QString l;
        QString s;
        repository->GetParameterName(i, l, s);
        longNames << l;
        shortNames << s;
    }
    if (int r = PrepareEventDetection())
        return r;
    const int keep = std::min(static_cast<int>(longNames.size()), repository->GetNumParameters());
    for (int i = 0; i < keep; ++i)
    {
        int type = 0;
        repository->GetParamType(i, type);
        if (type != 2 && type != 3 && !longNames[i].isEmpty() && !shortNames[i].isEmpty())
            repository->SetParameterName(i, longNames[i], shortNames[i], false, false);
    }
    return 0;
}

void CZarvoAssayEngine::SetEventParameters(float* peaks, float* peakLevels, int count, float width,
                                           float area, float time, float* values)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository || !values)
        return;
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    const float peakFactor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    // Which detector index feeds each of the base assay's parameter names.
    struct Source
    {
        const char* peak;
        const char* level;
        const char* widthName;
        const char* areaName;
        int index;
    };
    static const Source kSources[] = {
        {"FS-P", "FS-PL", "FS-W", "FS-A", 3},     {"FL1-P", "FL1-PL", "FL1-W", "FL1-A", 2},
        {"FL2-P", "FL2-PL", "FL2-W", "FL2-A", 1}, {"FL3-P", "FL3-PL", "FL3-W", "FL3-A", 0},
        {"SS-P", "SS-PL", "SS-W", "SS-A", 0},
    };
    const int parameters = repository->GetNumParameters();
    QString longName;
    QString shortName;
    for (int i = 0; i < parameters; ++i)
    {
        repository->GetParameterName(i, longName, shortName);
        if (shortName == QLatin1String("TIME"))
        {
            values[i] = time;
            continue;
        }
        for (const Source& s : kSources)
        {
            if (shortName == QLatin1String(s.peak))
                values[i] = peaks[s.index] * peakFactor;
            else if (shortName == QLatin1String(s.level))
                values[i] = peakLevels[s.index];
            else if (shortName == QLatin1String(s.widthName))
                values[i] = width;
            else if (shortName == QLatin1String(s.areaName))
                values[i] = area;
            else
                continue;
            break;
        }
    }
    if (m_pGenerationForm)
        m_pGenerationForm->MapEventParameters(*this, peaks, peakLevels, count, peakFactor, values);
}

bool CZarvoAssayEngine::IsTimeInSeconds()
{
    return true;
}

IZarvoEngineForm* CZarvoAssayEngine::GenerationForm(unsigned what) const
{
    return m_pGenerationForm && (m_pGenerationForm->Overrides() & what) ? m_pGenerationForm.get() : nullptr;
}

QString CZarvoAssayEngine::CompensationKeyword(int first, int second) const
{
    if (m_pGenerationForm)
        return m_pGenerationForm->CompensationKeyword(first, second);
    return QStringLiteral("ZRV$COMPENSATIONPM%1PM%2").arg(first).arg(second);
}

int CZarvoAssayEngine::GetChannelName(int channel, char* buffer, int size)
{
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kChannelNames))
        return form->GetChannelName(*this, channel, buffer, size);
    if (!buffer || size < 6)
        return 0;
    const char* name = ChannelName(m_shInstrumentType, channel);
    // The two largest types start from an empty buffer; a channel the eight-channel type does not use is
    // answered without its name.
    if (m_shInstrumentType == 9 || m_shInstrumentType == 7)
        buffer[0] = '\0';
    if (m_shInstrumentType == 7 && channel >= 0 && channel < 32 && !(m_nChannelsToUse & (1 << channel)))
        return name[0] ? 0 : 1;
    if (!name[0])
        return 1;
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}


// ---------------------------------------------------------------------------------------------------
// The event log: a working file in the temporary folder, one "time  SEVERITY : text \r\n" line per entry,
// written and read as UTF-8 (sessions store it in their log block).

namespace
{
const char* severityName(int type)
{
    switch (type)
    {
    case ZarvoLogAction:
        return "ACTION";
    case ZarvoLogStatus:
        return "STATUS";
    case ZarvoLogWarning:
        return "WARNING";
    default:
        return "ERROR";
    }
}

int severityIndex(int type)
{
    switch (type)
    {
    case ZarvoLogAction:
        return 0;
    case ZarvoLogStatus:
        return 1;
    case ZarvoLogWarning:
        return 2;
    default:
        return 3;
    }
}

const int kSeverities[4] = {ZarvoLogAction, ZarvoLogStatus, ZarvoLogWarning, ZarvoLogError};

// "6-Dec-2026 09:05:07": English month names whatever the locale.
QString logTimeStamp()
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime now = QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds());
    const QDate d = now.date();
    return QStringLiteral("%1-%2-%3 %4")
        .arg(d.day())
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year())
        .arg(now.time().toString(QStringLiteral("hh:mm:ss")));
}

// The log's lines, each with its "\r\n"; what follows the last "\r\n" is not a line.
QList<QByteArray> logLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (;;)
    {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            break;
        lines << bytes.mid(start, end + 2 - start);
        start = end + 2;
    }
    return lines;
}
} // namespace

QByteArray CZarvoAssayEngine::ReadWholeLog()
{
    if (!m_pLogFile || !m_pLogFile->seek(0))
        return QByteArray();
    const QByteArray bytes = m_pLogFile->readAll();
    m_pLogFile->seek(m_pLogFile->size());
    return bytes;
}

int CZarvoAssayEngine::AddLogEntry(EZarvoLogType type, const QString& text)
{
    QString entry = text;
    while (entry.startsWith(QLatin1Char('\n')))
        entry.remove(0, 1);
    if (m_bAutomationMode && m_callbacks.DisplayFCSLogMsg)
    {
        QByteArray message = QStringLiteral("> %1 : %2").arg(QLatin1String(severityName(type)), entry).toUtf8();
        m_callbacks.DisplayFCSLogMsg(GetHostContext(), message.data());
    }
    if (!m_pLogFile)
        return 0;
    ++m_alnLogCounts[severityIndex(type)];
    if (severityIndex(type) >= 2)
        m_bWorkListErrorLogAvailable = true;
    if (entry.isEmpty())
        return 0;
    const QByteArray line =
        QStringLiteral("%1  %2 : %3 \r\n").arg(logTimeStamp(), QLatin1String(severityName(type)), entry).toUtf8();
    // 1 tells a caller that the line did not reach the file.
    const bool written = m_pLogFile->seek(m_pLogFile->size()) && m_pLogFile->write(line) == line.size();
    return written && m_pLogFile->flush() ? 0 : 1;
}

int CZarvoAssayEngine::GetAllLogEntries(int severityMask, QString& text)
{
    if (!m_pLogFile)
    {
        text.clear();
        return 0;
    }
    const QByteArray bytes = ReadWholeLog();
    if (severityMask == 0xF)
    {
        text = QString::fromUtf8(bytes);
        return 0;
    }
    for (const QByteArray& line : logLines(bytes))
    {
        for (int severity : kSeverities)
        {
            if ((severityMask & severity) && line.contains(severityName(severity)))
            {
                text += QString::fromUtf8(line);
                break;
            }
        }
    }
    return 0;
}

int CZarvoAssayEngine::GetLogEntry(int index, int& severity, QString& text)
{
    if (!m_pLogFile)
    {
        text.clear();
        return 0;
    }
    const QList<QByteArray> lines = logLines(ReadWholeLog());
    if (index < 0 || index >= lines.size())
        return 1;
    const QByteArray& line = lines[index];
    text = QString::fromUtf8(line);
    for (int s : kSeverities)
    {
        if (line.contains(severityName(s)))
        {
            severity = s;
            break;
        }
    }
    return 0;
}

int CZarvoAssayEngine::GetNumLogEntries()
{
    return static_cast<int>(m_alnLogCounts[0] + m_alnLogCounts[1] + m_alnLogCounts[2] + m_alnLogCounts[3]);
}

int CZarvoAssayEngine::GetNumLogEntriesBySeverity(int severity)
{
    switch (severity)
    {
    case ZarvoLogAction:
    case ZarvoLogStatus:
    case ZarvoLogWarning:
    case ZarvoLogError:
        return static_cast<int>(m_alnLogCounts[severityIndex(severity)]);
    default:
        return 0;
    }
}

int CZarvoAssayEngine::ExportLog(const QString& fileName)
{
    QSaveFile target(fileName);
    if (!target.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = ReadWholeLog();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    if (target.write(out) != out.size() || !target.commit())
        return 1;
    return 0;
}

int CZarvoAssayEngine::ResetLogFile()
{
    if (m_pLogFile)
    {
        if (!m_pLogFile->resize(0) || !m_pLogFile->seek(0))
        {
            m_pLogFile.reset();
            return 1;
        }
    }
    else
    {
        // A unique name of our own, never one another engine or process could pick as well.
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FCSTemp_XXXXXX.log"));
        file->setAutoRemove(false);
        if (!file->open())
            return 1;
        m_pLogFile = std::move(file);
    }
    std::fill(std::begin(m_alnLogCounts), std::end(m_alnLogCounts), 0);
    return 0;
}

int CZarvoAssayEngine::ExtractLog(const QString& sessionFile)
{
    if (int r = ResetLogFile())
        return r;
    QFile file(sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(104);
    auto offsetAfter = [&head](const char* keyword, qint64& value) {
        const qsizetype at = head.indexOf(keyword);
        if (at < 0)
            return false;
        const qsizetype digits = at + static_cast<qsizetype>(std::strlen(keyword)) + 1;
        bool ok = false;
        value = head.mid(digits, 10).trimmed().toLongLong(&ok);
        return ok && value >= 0;
    };
    qint64 begin = 0;
    qint64 end = file.size();
    bool present = offsetAfter("ZRV$BEGINLOG", begin);
    qint64 stored = 0;
    if (present && offsetAfter("ZRV$ENDLOG", stored))
        end = stored;
    // Offsets that do not describe a block inside the file are treated as no log at all.
    if (present && (begin > file.size() || end > file.size() || end < begin))
        present = false;
    if (!present)
    {
        AddLogEntry(ZarvoLogStatus,
                    QStringLiteral("File opened for Analysis does not contain any previous Event Log."));
        return 0;
    }
    if (!file.seek(begin))
        return 1;
    const QByteArray block = file.read(end - begin);
    if (block.size() != end - begin)
        return 1;
    m_pLogFile->seek(m_pLogFile->size());
    m_pLogFile->write(block);
    m_pLogFile->flush();
    const QString text = QString::fromUtf8(block);
    for (int s : kSeverities)
        m_alnLogCounts[severityIndex(s)] += text.count(QLatin1String(severityName(s)) + QLatin1String(" :"));
    return 0;
}

int CZarvoAssayEngine::LogSessionInfo(bool analysis)
{
    AddLogEntry(ZarvoLogStatus,
                analysis ? QStringLiteral("Analysis Session Started") : QStringLiteral("Acquisition Session Started"));
    const int role = GetAccessRights();
    const char* roleName = role == 1 ? "User" : role == 2 ? "Supervisor" : role == 3 ? "Administrator" : "None";
    CZarvoUtility::GetUserInfo(m_strUserName, m_strFullUserName);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("User: %1, Fullname: %2, Access Rights: %3")
                                    .arg(m_strUserName, m_strFullUserName, QLatin1String(roleName)));
    QString name;
    QString version;
    GetDisplayName(name);
    GetVersion(version);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Assay Name: %1, Version: %2").arg(name, version));
    return 0;
}
