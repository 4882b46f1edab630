#include "demo/CZarvoDemoRun.h"

#include "acq/CAcqBuffMgr.h"
#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriverDetached.h"
#include "drivers/CZarvoLoadDriverDetached.h"
#include "drivers/CZarvoRunDriverDetached.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "engine/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoPersistenceEngine.h"
#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoClock.h"
#include "protocols/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace
{
CZarvoDemoRun*& Current()
{
    static CZarvoDemoRun* current = nullptr;
    return current;
}
} // namespace

// The host's side of the run: plain call-backs that answer as an operator who always goes on.
struct ZarvoDemoHost
{
    static void WorklistLine(int, const char* text)
    {
        if (CZarvoDemoRun* run = Current())
            run->Line(QString::fromLatin1(text).trimmed());
    }
    static bool LoadSample(intptr_t) { return true; }
    static bool AdjustWell(intptr_t, long& row, long& column)
    {
        CZarvoDemoRun* run = Current();
        if (!run || run->m_Options.positions.empty())
            return false;
        row = run->m_Options.positions.front().row;
        column = run->m_Options.positions.front().column;
        return true;
    }
    static bool NewSession(intptr_t, intptr_t& session, intptr_t& csv)
    {
        CZarvoDemoRun* run = Current();
        if (!run)
            return false;
        CZarvoFCSSession* opened = nullptr;
        const QByteArray name = run->m_Options.sessionFile.toUtf8();
        if (run->m_pEngine->GetPersistenceEngine()->OpenFCSSession(name.constData(), ZarvoCreate, opened,
                                                                   false, false) != 0)
            return false;
        run->m_pSession = opened;
        session = reinterpret_cast<intptr_t>(opened);
        csv = 0;
        return true;
    }
    static void SampleInfo(intptr_t, long, char* id, long, bool, float, float)
    {
        if (CZarvoDemoRun* run = Current())
            run->m_pEngine->SetSampleID(QString::fromLatin1(id));
    }
    static void StartSampling(intptr_t, intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            run->m_pEngine->GetActiveEventRepository()->ClearAllEvents();
    }
    static void SamplingComplete(intptr_t)
    {
        CZarvoDemoRun* run = Current();
        if (!run)
            return;
        CZarvoDemoAssay* engine = run->m_pEngine.get();
        ZarvoDemoSample sample;
        engine->GetCurrentWellNo(sample.position);
        engine->GetSampleID(sample.sampleID);
        sample.events = engine->GetActiveEventRepository()->GetNumEvents();
        sample.appendResult =
            run->m_pSession ? engine->GetPersistenceEngine()->AppendFCSDataset(run->m_pSession, true) : 1;
        engine->SetSampleCounter(engine->GetSampleCounter() + 1);
        run->m_Samples.push_back(sample);
        run->Line(QStringLiteral("Sample %1 '%2': %3 events")
                      .arg(sample.position, sample.sampleID)
                      .arg(sample.events));
    }
    static void AbortProtocol(intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            ++run->m_nAbortCalls;
    }
    static bool ChooseRecording(intptr_t, char*) { return false; }
    static void WorklistAbort(intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            ++run->m_nWorklistAbortCalls;
    }
};

CZarvoDemoRun::CZarvoDemoRun(const Options& options) : m_Options(options) {}

CZarvoDemoRun::~CZarvoDemoRun()
{
    CloseSession();
    if (m_pEngine)
        m_pEngine->Shutdown();
    m_pEngine.reset();
    m_pWorklist = nullptr;
    m_pInstrument.reset();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(nullptr);
    ZarvoDriverCallbacks::Instance().worklistAbort = nullptr;
    if (Current() == this)
        Current() = nullptr;
    if (m_bLibraryStarted)
    {
        EnableRAWDataFileGeneration(false);
        TerminateZarvo13();
    }
    if (m_pClock)
        ZarvoClock::SetSource(nullptr);
}

void CZarvoDemoRun::Line(const QString& text)
{
    m_Lines << text;
    if (m_Options.onLine)
        m_Options.onLine(text);
}

qint64 CZarvoDemoRun::ClockMs() const
{
    return ZarvoClock::MonotonicMs();
}

QString CZarvoDemoRun::Setup()
{
    if (m_Options.manualClock)
    {
        // Started late enough that positions never mixed count as standing for long.
        m_pClock = std::make_unique<CZarvoManualClock>(qint64(1) << 30);
        ZarvoClock::SetSource(m_pClock.get());
    }
    if (!InitZarvo13())
        return QStringLiteral("The library is in use by another program.");
    m_bLibraryStarted = true;
    EnableRAWDataFileGeneration(m_Options.recordRaw);
    Current() = this;
    ZarvoTivan96_RegisterLogWorklistMessageCallback(&ZarvoDemoHost::WorklistLine);
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(&ZarvoDemoHost::ChooseRecording);

    m_pInstrument = std::make_unique<CZarvoInstrumentDriverDetached>();
    CZarvoRunDriverDetached* run = m_pInstrument->GetDetachedRunDriver();
    run->SetPlaybackPath(m_Options.recording);
    if (m_pInstrument->Connect() != 0)
        return QStringLiteral("The recording %1 cannot be played.").arg(m_Options.recording);
    if (m_pInstrument->Initialize() != 0)
        return QStringLiteral("The simulated instrument did not start.");
    run->SetRawDataRate(40000);

    const int channels = run->GetSupportedNumChannels();
    QStringList names = ZarvoRawFormat::ChannelNames(channels == 14 ? 9 : 7);
    m_pEngine = std::make_unique<CZarvoDemoAssay>(names, m_Options.acquireMs);
    if (m_pEngine->Initialize(m_pInstrument.get()) != 0)
        return QStringLiteral("The demo assay did not start.");
    emit run->SignalSetLinearScale(10000);
    CZarvoEventDetection* detection = m_pEngine->GetEventDetectionEngine();
    detection->SetMasterChannel(channels - 1);
    detection->SetUpsamplingCutoffFrequency(1);
    detection->SetMasterThreshold(100);

    CZarvoDemoAssay* engine = m_pEngine.get();
    engine->RegisterLoadSampleMsgCallback(&ZarvoDemoHost::LoadSample);
    engine->RegisterAdjustWellSelectionCallback(&ZarvoDemoHost::AdjustWell);
    engine->RegisterStartNewSessionCallback(&ZarvoDemoHost::NewSession);
    engine->RegisterSetSampleInfoCallback(&ZarvoDemoHost::SampleInfo);
    engine->RegisterStartSamplingCallback(&ZarvoDemoHost::StartSampling);
    engine->RegisterSamplingRunCompleteCallback(&ZarvoDemoHost::SamplingComplete);
    engine->RegisterAbortProtocolCallback(&ZarvoDemoHost::AbortProtocol);

    auto worklist = std::make_unique<CZarvoWorklist>();
    m_pWorklist = worklist.get();
    engine->SetWorklist(worklist.release());
    m_pWorklist->Create(CZarvoTray::ZarvoPlate96, 10);
    m_pWorklist->SetGeneralProperties(QStringLiteral("Demo"), 0, 1, true, false, 4,
                                      m_Options.quickCleanFrequency, 500, 1);
    CZarvoTray* tray = nullptr;
    m_pWorklist->GetTray(tray);
    for (const ZarvoDemoPosition& position : m_Options.positions)
    {
        CZarvoSampleContainer* container = nullptr;
        if (!tray || tray->GetContainer(position.row, position.column, container) != 0 || !container)
            return QStringLiteral("No position %1, %2 on the tray.").arg(position.row).arg(position.column);
        container->SetAcquisitionState(true);
        container->SetSampleID(position.sampleID);
        container->SetNumReplicates(position.replicates);
    }
    m_pWorklist->SetWorklistLoaded(true);
    m_pWorklist->StartLoadedWorklist(true);
    m_pWorklist->SetAutomaticClogDetection(
        static_cast<CZarvoWorklist::ZarvoAutomaticClog>(m_Options.clogOperation));
    m_pWorklist->SetClogThreshold(m_Options.clogThreshold);
    engine->SetAutomationMode(m_Options.automation);
    if (m_Options.automation)
        engine->SetActiveWorklist(m_pWorklist);
    ZarvoDriverCallbacks::Instance().worklistAbort = &ZarvoDemoHost::WorklistAbort;
    QObject::connect(engine->GetSequencer(), &CZarvoProtocol::EndOfProtocol,
                     [this](const QString&, const QString& text) { m_Ends << text; });
    return QString();
}

void CZarvoDemoRun::Step()
{
    m_pClock->Advance(m_Options.stepMs);
    m_Timers.RunDue(*m_pInstrument, *m_pEngine->GetProtocolEngine(), m_pClock->MonotonicMs());
}

bool CZarvoDemoRun::Run(qint64 limitMs)
{
    CZarvoSequencerProtocol* sequencer = m_pEngine->GetSequencer();
    CZarvoProtocolEngine* protocols = m_pEngine->GetProtocolEngine();
    if (protocols->StartProtocol(sequencer, 0) != 0)
        return false;
    const qint64 start = ClockMs();
    QElapsedTimer wall;
    wall.start();
    auto ended = [&] { return sequencer->GetStatus() == CZarvoProtocol::ProtocolIdle; };
    while (!ended())
    {
        if (m_Options.manualClock)
        {
            if (ClockMs() - start > limitMs)
                return false;
            Step();
        }
        else
        {
            if (wall.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        if (m_Options.autoResume && sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
            protocols->ResumeProtocol(sequencer);
        if (m_Options.onStep)
            m_Options.onStep(*this);
    }
    return true;
}

int CZarvoDemoRun::CloseSession()
{
    if (!m_pSession || !m_pEngine)
        return 0;
    m_pEngine->SetActiveFCSSession(nullptr);
    const QByteArray target = m_Options.sessionFile.toUtf8();
    return m_pEngine->GetPersistenceEngine()->CloseFCSSession(m_pSession, target.constData());
}
