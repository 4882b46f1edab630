/*
 * Runs an instrument's assay: it builds the chain from raw card buffers to gated events, serves it
 * on ticks and computes the figures of a sample. Initialize assembles persistence, repository,
 * detection and gating around the instrument driver and enters the engine in the library's list;
 * Shutdown takes them down and also cleans up after a failed Initialize. On a tick
 * DataAcqTimerProc walks that list, and ServeAcquisitionTick moves filled buffers through
 * detection into the active repository, then gates, cuts and announces the new events. Region and
 * gate changes only record a range, which a later tick merges with its own events. Statistics read
 * the same active repository, so swapping it changes what they count.
 */
#include "engine/CZarvoAssayEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/IZarvoAcquisitionSink.h"
#include "engine/CZarvoCellularEventListener.h"
#include "engine/IZarvoEngineForm.h"
#include "base/CZarvoUtility.h"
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
#include <QFile>
#include <QMetaMethod>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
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
    // The full masks have one bit less set than there are channels: 4 channels give 0x7, three
    // bits, and 14 give 0x1FFF, thirteen. Initialize passes the mask on as a short, which thirteen
    // bits still fit.
    int pmtMask;
    int pmtMaskWithoutSideScatter;
};
// Side scatter makes a difference in the six-channel row alone: type 5 with mask 0x1F against type
// 6 with 0x17, where bit 3 is clear. A count without a row, such as 7, leaves the instrument type
// as it was and the mask at Initialize's preset of 0x3.
constexpr std::array<ChannelLayout, 6> kLayouts{{
    {3, 1, 1, 0x3, 0x3},
    {4, 2, 2, 0x7, 0x7},
    {5, 4, 4, 0xF, 0xF},
    {6, 5, 6, 0x1F, 0x17},
    {8, 7, 7, 0x7F, 0x7F},
    {14, 9, 9, 0x1FFF, 0x1FFF},
}};


// What the run drivers report goes to every engine of the library, as they all serve the one buffer pool.
class LibraryAcquisitionSink final : public IZarvoAcquisitionSink
{
public:
    // Without this reset the events counted for the last sample would still stand, and its
    // reported end would keep the new sample from being ended.
    void OnAcquisitionStarting() override { CZarvoAssayEngine::ResetAllTerminationProgress(); }
    void OnRecordingStart() override
    {
        // ServeAcquisitionTick tests the same flag before it writes a buffer, so the file is
        // prepared under the condition under which it is later filled.
        if (CZarvoPersistenceEngine::IsRecording())
            CZarvoPersistenceEngine::PrepareRAWDataFile();
    }
    // Takes the same route as the engines' own Qt timer, so filled buffers are served by whichever
    // comes first. The id plays no part in the serving.
    void OnBuffersFilled(unsigned timerId) override { CZarvoAssayEngine::DataAcqTimerProc(timerId); }
    void OnAcquisitionFault(const QString& text) override
    {
        // Copy: logging may reach a host that shuts an engine down.
        const std::vector<CZarvoAssayEngine*> engines = CZarvoLibraryContext::Instance().GetEngines();
        for (CZarvoAssayEngine* engine : engines)
            engine->AddLogEntry(ZarvoLogError, text);
    }
};

// Initialize gives this address to the run driver class, not to one driver object, so the sink has
// static storage and does not end with the engine that registered it.
LibraryAcquisitionSink g_librarySink;
} // namespace

// The generation may supply no form. Initialize then takes types and masks from the layout table,
// and ConnectsDriverAndSessions answers true.
CZarvoAssayEngine::CZarvoAssayEngine() : m_pGenerationForm(ZarvoGeneration().CreateEngineForm()) {}

CZarvoAssayEngine::~CZarvoAssayEngine()
{
    // Shutdown may have run before: it resets the pointers and timer ids it handles, so a second
    // run finds nothing left to delete.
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
    // Zero-filled, so the version reads as an empty string if nothing is written into the buffer.
    char buffer[256] = {};
    CZarvoUtility::GetExeVersion(buffer, sizeof buffer);
    version = QString::fromLatin1(buffer);
    return 0;
}

CZarvoRunDriver* CZarvoAssayEngine::GetRunDriver() const
{
    // Null without an instrument driver, or when that driver has no run driver. The callers here
    // test the result and fall back, for instance to a flow rate of 0.
    return m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
}

// Returns 0 on success, 1 when a part cannot be set up and 8 when ReadEEPROMParams fails, each
// failure after a Shutdown. The control page is the exception: as the last step its 1 is returned
// with the engine left set up and in the library's list. The order counts, since detection and
// gating are both handed the repository made before them.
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
    // Without a run driver side scatter counts as absent, so by the table a six-channel instrument
    // becomes type 6 with mask 0x17.
    const bool sideScatter = run && run->CanUseSideScatter();
    m_nPMTMask = 0x3;
    short chosenType = -1;
    int chosenMask = 0x3;
    // The form decides first. If it accepts, its mask is used, and a type left at -1 keeps the
    // present instrument type; if it declines, the layout table is searched.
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
    // An existing persistence engine is kept, so that a repeated Initialize neither replaces it
    // nor connects its session signal a second time.
    if (!m_pPersistenceEngine)
    {
        m_pPersistenceEngine = ZarvoGeneration().CreatePersistenceEngine();
        m_pPersistenceEngine->Initialize(this);
        if (ConnectsDriverAndSessions())
            connect(m_pPersistenceEngine, &CZarvoPersistenceEngine::FCSSessionClosed, this,
                    &CZarvoAssayEngine::SessionClosed);
    }
    // The engine owns the default repository and starts with it as the active one.
    // LoadOverlayDataset may later make another one active beside it, which is why the two
    // pointers are kept apart.
    m_pDefaultEventRepository = ZarvoGeneration().CreateEventRepository(IsTimeInSeconds());
    SetActiveEventRepository(m_pDefaultEventRepository);
    if (run && ConnectsDriverAndSessions())
        connect(run, &CZarvoRunDriver::SignalSetLinearScale, m_pDefaultEventRepository,
                &CZarvoEventRepository::SetLinearScale);
    m_pEventDetection = ZarvoGeneration().CreateEventDetection();
    // A function and not a number, because the rate follows the protocol being serviced at the
    // moment of asking. It captures this, so the detection must not be used after the engine is
    // gone.
    m_pEventDetection->SetBaselineRefreshPolicy([this] { return GetBaselineRefreshesPerSecond(); });
    if (PrepareEventDetection() != 0)
    {
        Shutdown();
        return 1;
    }
    // Detection gets at least four channels: 3 becomes 4, while 14 stays 14. Without a run driver
    // 12 bits per sample are assumed.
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
    // Entered once, however often Initialize runs; a second entry would have each tick serve this
    // engine twice. From here on ticks reach the engine, so the parts they use have to exist by
    // now.
    if (std::find(engines.begin(), engines.end(), this) == engines.end())
        engines.push_back(this);
    CZarvoRunDriver::SetAcquisitionSink(&g_librarySink);
    // An interval of 0 starts no timer, and ticks then come from the run driver through
    // OnBuffersFilled. A timer that is already running is left alone.
    if (m_lnCellularEventUpdateInterval != 0 && m_nAcqTimerId == 0)
        m_nAcqTimerId = startTimer(static_cast<int>(m_lnCellularEventUpdateInterval));
    if (ReadEEPROMParams() != 0)
    {
        Shutdown();
        return 8;
    }
    return ConnectsDriverAndSessions() ? AttachControlPage() : 0;
}

// Governs three steps of Initialize: the session-closed connection, the linear-scale connection
// and the control page.
bool CZarvoAssayEngine::ConnectsDriverAndSessions() const
{
    return !m_pGenerationForm || m_pGenerationForm->ConnectsDriverAndSessions();
}

// Returns 1 when the protocol engine or an initialised detection refuses to stop. What was taken
// down before the refusal stays down with its pointers cleared, so the call can be repeated and
// resumes at the part that refused.
int CZarvoAssayEngine::Shutdown()
{
    // Timers stop first, so that no timer event of this engine arrives while its parts are being
    // deleted.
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
    // The active repository may be an overlay. It is deleted separately only when it is not the
    // default one, which would otherwise be deleted twice.
    if (m_pActiveEventRepository != m_pDefaultEventRepository)
        delete m_pActiveEventRepository;
    m_pActiveEventRepository = nullptr;
    delete m_pDefaultEventRepository;
    m_pDefaultEventRepository = nullptr;
    auto& engines = CZarvoLibraryContext::Instance().GetEngines();
    auto it = std::find(engines.begin(), engines.end(), this);
    if (it != engines.end())
        engines.erase(it);
    // The gate went with the region-gating engine above, so the termination target must not keep
    // pointing to it.
    m_lnTerminationCount = 0;
    m_pTerminationGate = nullptr;
    m_lnTerminationTime = 0;
    // The protocols are the engine's own and go after the protocol engine, which hands out
    // pointers to the ones it services.
    for (CZarvoProtocol* protocol : m_vecProtocols)
        delete protocol;
    m_vecProtocols.clear();
    if (m_pLogFile)
    {
        m_pLogFile->close();
        // The log is removed from disk, not just closed, so its text does not outlast the
        // shutdown.
        m_pLogFile->remove();
        m_pLogFile.reset();
    }
    delete m_pWorklist;
    m_pWorklist = nullptr;
    return 0;
}

// Changes the pointer alone: the previous repository is not deleted and the gating engine is not
// told. Code that replaces an overlay goes through SwitchToDefaultEventRepository, which does
// both.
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

// Brings the engine back to the connected instrument after a failed read: its type is restored,
// the events are cleared, and the gating engine is given the emptied repository afresh.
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

// Runs in Initialize after the detection is created but before it is initialised, where a result
// other than 0 makes Initialize fail. ResetAssayOnFCSError calls it again and ignores the result.
int CZarvoAssayEngine::PrepareEventDetection()
{
    return 0;
}

// A result other than 0 makes Initialize shut down and return 1. Protocols placed in
// m_vecProtocols belong to the engine and are deleted by Shutdown.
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
    // Clearing the flag keeps the analysis time, which so goes on telling when the data were last
    // marked as modified.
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
    // The active worklist is borrowed; Shutdown does not delete it. Passing null drops the pointer
    // but keeps the file name of the worklist before it.
    m_pActiveWorklist = worklist;
    if (worklist)
        worklist->GetWorklistFileName(m_strWorklistFileName);
    return 0;
}

// Hands over ownership: Shutdown deletes this worklist, unlike the one given to SetActiveWorklist.
int CZarvoAssayEngine::SetWorklist(CZarvoWorklist* worklist)
{
    m_pWorklist = worklist;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Protocols

int CZarvoAssayEngine::FindProtocol(const QString& name, CZarvoProtocol*& protocol)
{
    // The result is 0 whether or not a protocol is found, so callers have to test the pointer.
    // Names are compared exactly, case included, and the first match wins.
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
        // Statuses 1 to 3 are the ones to abort. A null entry counts as status 0 and is passed
        // over, as is a status above 3.
        if (status >= 1 && status <= 3)
            m_pProtocolEngine->AbortProtocol(protocol);
    }
    return 0;
}

CZarvoProtocol* CZarvoAssayEngine::FindServicedAcquisitionProtocol()
{
    if (!m_pProtocolEngine)
        return nullptr;
    // Returns the first serviced protocol with one of the two acquisition names; if both were
    // serviced, their order in the protocol engine would decide the baseline refresh rate.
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
    // Kept in the library context, so the engines share one host value and a later call replaces
    // it for them all.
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
        // A false result means that this engine dropped a buffer. It ends the tick for the engines
        // behind it too; they get their turn at a later tick.
        if (!engine->ServeAcquisitionTick())
            return;
    }
}

void CZarvoAssayEngine::timerEvent(QTimerEvent* event)
{
    // The acquisition timer of one engine serves the whole list, since the engines share one
    // buffer pool; the control page check concerns this engine alone.
    if (event->timerId() == m_nAcqTimerId)
        DataAcqTimerProc(static_cast<unsigned>(event->timerId()));
    else if (event->timerId() == m_nControlPageTimerId)
        CheckShMemControlPage();
}

bool CZarvoAssayEngine::ServeAcquisitionTick()
{
    // Also covers an engine that a hook shut down earlier in the same tick: it is still in the
    // caller's copy of the list but no longer has a repository.
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return true;
    // Read before the pool is drained, so that the events from this index on are the ones this
    // tick adds.
    const int before = repository->GetNumEvents();
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
    {
        const int supported = m_pInstrumentDriver ? m_pInstrumentDriver->GetSupportedNumChannels() : 0;
        // With 5, 6 or 14 channels the last four samples of a buffer are kept out of processing,
        // recording and detection. A six-channel buffer of 604 samples leaves 600, which is 100
        // whole readings; with the four included the count would no longer divide evenly.
        const bool trailingWords = supported == 5 || supported == 6 || supported == 14;
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            long count = buffer->GetCount();
            if (trailingWords)
                count -= 4;
            int error = ProcessRAWData(buffer->GetData(), count);
            // A missing detection, or a buffer with nothing left after the trailing words, is
            // handled as error 1 and so takes the same path as a failed ProcessRAWData.
            if (error == 0 && (!m_pEventDetection || count <= 0))
                error = 1;
            // The length is in bytes, two for each sample. Writing comes before detection, so data
            // that detection then rejects are in the raw file all the same, and after
            // ProcessRAWData, whose changes in place are recorded too.
            if (error == 0 && CZarvoPersistenceEngine::IsRecording())
                CZarvoPersistenceEngine::WriteRAWData(buffer->GetData(), static_cast<int>(2 * count));
            if (error == 0)
            {
                const int channels = m_pEventDetection->GetNumChannels();
                // Detection is given readings, not samples: 600 samples of 6 channels are 100
                // readings. A channel count of 0 is caught here because it would divide by zero.
                error = channels > 0 ? m_pEventDetection->DetectEvents(buffer->GetData(), count / channels) : 1;
            }
            // Released before the error is looked at, so that the buffer returns to the pool on
            // both paths.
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

    // The range runs from "from" up to but not including "to". With 1000 events before the tick,
    // 1040 now and a request for 0..999, "from" drops to 0 and "to" stays 1040, so one pass
    // announces the old and new events together. A requested end beyond the stored events is cut
    // back to their number.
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
        // Cleared so that the flag, when tested below, tells of this tick's TruncateEvents and not
        // of an earlier one.
        m_bTerminationReached = false;
        // Gates the events and may then shorten the repository through TruncateEvents, which is
        // why the number of events is read again afterwards. The last index is inclusive, hence
        // the minus one.
        OnBeginUpdateCellularEvents(static_cast<int>(from), static_cast<int>(to - 1));
        long tc = 0;
        CZarvoGate* gate = nullptr;
        GetTerminationCount(tc, gate);
        const long now = repository->GetNumEvents();
        bool terminated = false;
        // With a count of 5000, 4990 events before and 5020 after detection, the repository is cut
        // to 5000, so "now" is below "to" and events 4990 to 4999 are announced. The other two
        // tests cover a count that lands exactly, where nothing is cut.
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
        // Comes after the end of the update, so listeners have the sample's last events before
        // they hear that the count is reached.
        if (terminated)
        {
            // Once per sample: detection is switched off, so no later tick can end the sample again.
            m_bTerminationReported = true;
            if (CZarvoRunDriver* run = GetRunDriver())
                run->DisableEventDetection();
            OnTerminationCountReached();
        }
        // The cut can leave the range empty: events delivered after a reported end at 5000 are
        // removed again, so "from" and "to" are both 5000 and there is no new count to share.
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
    // The host gets a rate above zero even when there is no run driver or it reports none; the
    // flow rate stays 0 without a run driver.
    if (rawDataRate <= 0)
        rawDataRate = 20000;
    callback(context.GetAddPeakContext(), int32_t(repository.GetNumReadingsProcessed()),
             int32_t(repository.GetNumEvents()), flowRate, rawDataRate);
}

// Stores the interval for the next timer start in Initialize; a running timer keeps its pace. 0
// means that no timer is started.
int CZarvoAssayEngine::SetCellularEventUpdateInterval(long interval)
{
    m_lnCellularEventUpdateInterval = interval;
    return 0;
}

int CZarvoAssayEngine::RegisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    // Null and repeated listeners are ignored, still with result 0; a second entry would bring
    // every notification twice. Listeners are borrowed and not deleted here.
    if (listener && std::find(m_vecListeners.begin(), m_vecListeners.end(), listener) == m_vecListeners.end())
        m_vecListeners.push_back(listener);
    return 0;
}

int CZarvoAssayEngine::UnregisterCellularEventListener(CZarvoCellularEventListener* listener)
{
    // Returns 3 for a listener that is not registered. Notifications walk a copy of the list, so a
    // listener may unregister during one but can still be called in that round and must live until
    // it ends.
    auto it = std::find(m_vecListeners.begin(), m_vecListeners.end(), listener);
    if (it == m_vecListeners.end())
        return 3;
    m_vecListeners.erase(it);
    return 0;
}

// Announces nothing itself; it widens the pending range that ServeAcquisitionTick picks up. A
// negative bound means none yet: from that state, requests for 200..300 and 50..120 merge into
// 50..300, gap included. A range of a single event or an inverted one is refused with 1.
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

// The order is fixed: gates are evaluated on region results, and TruncateEvents counts by the gate
// results. Listeners are told the range as it was before a cut, so they may then receive fewer
// events than announced.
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
    // Outside the gathering loop of a tick an event goes out at once, as a run of one.
    if (!m_bGatherEventUpdates)
        return OnUpdateCellularEvents(index, index);
    // Inside the tick: listeners and plots take a run of consecutive events in one call. A run ends at
    // the first gap (an overriding engine may pass on only some events) and at the end of the tick.
    if (m_lnGatheredFirst >= 0 && index == m_lnGatheredLast + 1)
    {
        m_lnGatheredLast = index;
        return 0;
    }
    // With events 10, 11, 12 and 15 passed on, 15 arrives here: the run 10..12 is sent and a new
    // run starts at 15.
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
    // Emptied before the listeners are called, so that a nested flush from one of them finds no
    // run and cannot send this one twice.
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

// Hook that sees a buffer's samples before they are recorded and detected, and may change them in
// place. A result other than 0 drops the buffer and ends the tick.
int CZarvoAssayEngine::ProcessRAWData(short* /*samples*/, long /*count*/)
{
    return 0;
}

// Ends the sample at the termination count by cutting the repository behind the event that
// completes it. True is returned by the call that reaches the count; the cut of late events after
// a reported end returns false. For a gated count the progress is kept across ticks, so a tick
// tests only the events that came since the last one.
bool CZarvoAssayEngine::TruncateEvents()
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return false;
    const long n = repository->GetNumEvents();
    if (n < m_lnLastEventCnt_TE)
        ResetTerminationProgress(); // the repository was cleared: a new sample counts afresh
    // A count of 0 or less means no limit.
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
    // A gate unknown to the gating engine gives -1, as does no gate; the count is then taken over
    // all events.
    const int gateIndex =
        m_pTerminationGate && m_pRegionGatingEngine ? m_pRegionGatingEngine->FindGateIndex(m_pTerminationGate) : -1;
    if (gateIndex >= 0)
    {
        bool reached = false;
        // Say the count is 100, with 98 found in the gate among events 0 to 499. If 503 and 510
        // are the next ones in the gate, 510 completes the count and the cut is 511, which keeps
        // event 510 as the last one.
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

// Forgets the progress but keeps the target, so the next sample ends at the same count and gate.
// It also allows the raw-data error to be logged once more.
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
    // Walks the list itself and not a copy, which holds because the reset just sets fields and
    // cannot change the list.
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
    // Stands when no gate is set; otherwise the gate's own name replaces it.
    gateName = QStringLiteral("All Events");
    if (m_pTerminationGate)
        m_pTerminationGate->GetName(gateName);
    return 0;
}

int CZarvoAssayEngine::SetTerminationCount(long count, CZarvoGate* gate)
{
    // Sets the target only; events counted so far stay counted until the progress is reset. The
    // gate is borrowed and has to stay valid while it is the target, which is why Shutdown and
    // ResetAssayOnFCSError drop it.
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
    // Emptied first, so callers get an empty name both when none is wanted and with the 3 returned
    // for a missing gate.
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
    // The gating engine moves to the default repository before the overlay is deleted, or it would
    // go on pointing to freed memory.
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->AttachEventRepository(m_pDefaultEventRepository);
    delete previous;
    return 0;
}

// Reads a data set into a repository of its own and leaves that one active for the engine and the
// gating, until SwitchToDefaultEventRepository deletes it. On failure it returns 1 with the
// default repository active again.
int CZarvoAssayEngine::LoadOverlayDataset(int plotIndex, int datasetIndex)
{
    // Drops an overlay from an earlier call, so that at most one exists beside the default
    // repository.
    SwitchToDefaultEventRepository();
    if (!m_pDefaultEventRepository)
        return 1;
    auto* overlay = ZarvoGeneration().CreateEventRepository(IsTimeInSeconds());
    // Engine and gating are both turned back to the default repository before the overlay is
    // deleted, so neither is left holding it.
    const auto fail = [this, overlay] {
        m_pActiveEventRepository = m_pDefaultEventRepository;
        if (m_pRegionGatingEngine)
            m_pRegionGatingEngine->AttachEventRepository(m_pDefaultEventRepository);
        delete overlay;
        return 1;
    };
    if (overlay->Create(m_pDefaultEventRepository->GetNumParameters(), false) != 0)
        return fail();
    // Has to be active before the read, because the persistence engine is given just the session
    // and data set and fills the engine's active repository.
    m_pActiveEventRepository = overlay;
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->AttachEventRepository(overlay);
    if (!m_pPersistenceEngine || !m_pActiveFCSSession ||
        m_pPersistenceEngine->ReadFCSDatasetEventRepository(m_pActiveFCSSession, datasetIndex) != 0)
        return fail();
    QString gateName;
    CZarvoGate* gate = nullptr;
    // A plot without a gate, or with one that cannot be found, is no failure: the overlay stays
    // loaded and just skips this evaluation.
    if (m_pRegionGatingEngine && m_pRegionGatingEngine->GetPlotGateName(plotIndex, gateName) == 0 &&
        !gateName.isEmpty() && m_pRegionGatingEngine->FindGate(gateName, gate) == 0 && gate)
    {
        m_pRegionGatingEngine->EvaluateAllEvents();
        m_pRegionGatingEngine->EvaluateGate(gate);
    }
    return 0;
}

// True when the data set can be read and holds all the named parameters; an empty list therefore
// asks merely whether it can be read.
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
    // Restored whether or not the read worked, and before the probe goes out of scope; the active
    // pointer would otherwise refer to a dead local. A return added between the swap and this line
    // would break that.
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
    // Returns 1 without a session and 3 for an index outside the data sets; otherwise the result
    // of the keyword lookup is passed on.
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
// Layout: bytes 0 and 1 hold the PD gain, byte 2 its changed byte, bytes 3 to 18 eight PMT
// voltages of two bytes and bytes 19 to 26 their changed bytes, together 27. CheckShMemControlPage
// uses these offsets directly, so both must change together.
constexpr int kControlPageSize = 27;
}

int CZarvoAssayEngine::AttachControlPage()
{
    if (!m_pControlPage)
        m_pControlPage = std::make_unique<CZarvoSharedSegment>(QStringLiteral("ZarvoControlPage"));
    if (!m_pControlPage->AttachOrCreate(kControlPageSize) || !m_pControlPage->Lock())
        return 1;
    // The segment may already exist with values from before; zeroing it under the lock keeps old
    // changed bytes from being applied to the instrument.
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
    // Reads a signed little-endian 16-bit value. It is copied out because the PMT values start at
    // odd offsets, where a direct 16-bit access would be misaligned.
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
    // PMT 2, for example, has its value at bytes 7 and 8 and its changed byte at 21.
    for (int pmt = 0; pmt < 8; ++pmt)
    {
        if (!page[19 + pmt])
            continue;
        run->SetPMHighVoltage(pmt, word(3 + 2 * pmt));
        page[19 + pmt] = 0;
        applied = true;
    }
    // Released before the hook runs, so the other process can write its next values meanwhile.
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
    // No gate means all stored events, while -1 marks a missing repository or an unknown gate. A
    // count of 0 is thus a real result.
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
    // Both ends count, so 10..19 gives 10. The range is not compared with the stored events; the
    // caller has to pass one that lies within them.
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
    // Turns the inclusive last index into an exclusive end. This is why callers that want all
    // events pass the largest long less one: adding 1 to the largest itself would overflow.
    const long end = std::min(last + 1, n);
    // The gate words hold a bit per gate for every stored event (the rows fetched are all stored).
    const quint32* gateWords = repository->GetGateBits();
    // Gate 5 gives the mask 0x20. A mask of 0 stands for no gate and lets every row through; the
    // index has to stay below 32 for the shift to be defined.
    const quint32 mask = g >= 0 ? (quint32(1) << g) : 0;
    constexpr int kBatch = 65536;
    for (long start = begin; start < end; start += kBatch)
    {
        ZarvoEventRows rows;
        // 150000 events are fetched as 65536, 65536 and 18928 rows, which bounds the memory for
        // rows and the time the repository is locked.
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
    // For an odd number of values this is the median itself: of five values, index 2 has two on
    // either side.
    const float upper = values[m / 2];
    if (m % 2)
        return upper;
    // The selection leaves no value above the middle one in front of it, so the largest of that
    // part is the lower middle. For 4, 1, 3, 2 the upper is 3 and the lower 2, giving 2.5.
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
    // -1 marks an inverted range, a missing repository or an unknown parameter or gate; a valid
    // selection without events gives 0 instead.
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
    // The rows are read twice, once for the mean and once for the squared distances from it, so
    // both passes must be given the same gate and range.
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
    // The divisor is the count less one, which a single value would make zero.
    if (count < 2)
        return 0.0f;
    // Sample standard deviation: for 2, 4 and 6 the mean is 4, the squares add up to 8, and the
    // root of 8 / 2 is 2.
    return static_cast<float>(std::fabs(std::sqrt(squares / static_cast<double>(count - 1))));
}

// Reads the rows once for each parameter, where separate mean, deviation and median calls would
// read them four times. All values are collected before anything is computed, so an unknown
// parameter or gate returns 1 with the entries of out still in their default state.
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
        // Comes last because MedianOf reorders the values. The sums above run in stored order as
        // in CalculateMean and CalculateStdev, so they round the same way.
        s.median = MedianOf(v);
    }
    return 0;
}

// A volume per second, as CalculateFlowVolume multiplies it by the duration in seconds. Without a
// run driver it is 0, and so are the volumes.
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
    // Matters where long has 32 bits: the limit is then 2147482 seconds, and the one taken off
    // leaves room for up to 999 ms from the rest.
    if (whole > LONG_MAX / 1000 - 1)
        return LONG_MAX;
    // 45000 readings at 20000 per second are 2 whole seconds and 5000 readings, which add 250, so
    // the result is 2250 ms.
    return static_cast<long>(whole * 1000 + static_cast<long long>(readings % rate) * 1000 / rate);
}

float CZarvoAssayEngine::CalculateFlowVolume()
{
    return static_cast<float>(CalculateFlowDuration() * static_cast<double>(CalculateFlowRate()) / 1000.0);
}

float CZarvoAssayEngine::CalculateFlowVolume(long first, long last)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    // A single event spans no time, so it gives a volume of 0 just as an inverted range does.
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
    // Nothing has flowed yet or the flow rate is unknown; 0 is returned in place of a division by
    // zero.
    if (volume == 0.0f)
        return 0.0f;
    return static_cast<float>(GetEventCount(nullptr)) / volume;
}

long CZarvoAssayEngine::GetHighConcentrationTrigger()
{
    // The limit that holds without a worklist. The one asked is the worklist from SetWorklist, not
    // the active one, and it is asked anew at each call.
    short limit = 500;
    if (m_pWorklist)
        m_pWorklist->GetHighConcWarningLimit(limit);
    m_lnHighConcentrationTrigger = limit;
    return m_lnHighConcentrationTrigger;
}

// The region is evaluated before the active gates, which build on it. An error from the gating
// engine is returned as it is, and no update is then requested; otherwise listeners hear of the
// change at a coming tick.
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

// Re-evaluates this gate alone, since the regions have not changed, and then has the events
// announced again. Null is refused with 1.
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

// Having no events is a success with nothing to announce. For one event the range becomes 0..1,
// which the tick cuts back to the number stored, so just event 0 is announced.
int CZarvoAssayEngine::RequestUpdateOfAllEvents()
{
    const int n = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    if (n < 1)
        return 0;
    // A single event is re-announced too (the range 0..0 would be refused as empty).
    return PerformCellularEventUpdate(0, std::max(n - 1, 1)) != 0 ? 1 : 0;
}
