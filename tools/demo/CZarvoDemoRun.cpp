/*
 * Drives a worklist on the simulated instrument from start-up to the closed session file. Setup
 * starts the library, connects the instrument, builds the assay with its worklist and registers
 * the static call-backs of ZarvoDemoHost; Run then starts the sequencer and turns the clock or the
 * event loop until it is idle. The call-backs find the run through Current(), open the session,
 * clear the events before a sample and append its data set afterwards. A failed append stops the
 * worklist, and Losses and StopReason work out what is missing and why. Setup must succeed before
 * Run or Step is called.
 */
#include "demo/CZarvoDemoRun.h"

#include "acq/CAcqBuffMgr.h"
#include "demo/CZarvoDemoAssay.h"
#include "demo/ZarvoWriteProblem.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoLoadDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoTube.h"
#include "worklist/CZarvoWell.h"
#include "worklist/CZarvoWorklist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace
{
// The call-backs are plain functions without an object of their own, so they look up the run here.
// There is one slot: Setup fills it, the destructor empties it, and a call-back that finds it null
// does nothing or answers false.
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
    // Answers with the first position of the options; an empty list gives false and leaves row and
    // column untouched.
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
        // The run keeps the pointer as well as handing it out, because SamplingComplete appends to
        // it and CloseSession closes it.
        run->m_pSession = opened;
        session = reinterpret_cast<intptr_t>(opened);
        csv = 0;
        return true;
    }
    // The sample's number is the session's sample counter from here on, as in the main program.
    static void SampleInfo(intptr_t, long number, char* id, long, bool, float, float)
    {
        if (CZarvoDemoRun* run = Current())
        {
            run->m_pEngine->SetSampleID(QString::fromLatin1(id));
            run->m_pEngine->SetSampleCounter(static_cast<int>(number));
        }
    }
    // Starts each sample with an empty repository, so that the event count read in
    // SamplingComplete is that of this sample alone.
    static void StartSampling(intptr_t, intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            run->m_pEngine->GetActiveEventRepository()->ClearAllEvents();
    }
    // Saves the finished sample and records the outcome. The sample is read from the engine first,
    // then appended, and a failure is turned into a readable reason before the worklist is told to
    // stop.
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
        // Must be taken before the append: Reason looks through the log from this entry on, so
        // older warnings are not blamed for this failure. The stored write error is cleared for
        // the same cause.
        const int logged = engine->GetNumLogEntries();
        run->m_strWriteError.clear();
        // A missing session counts as a failed append, with 1 as its result, so such a sample ends
        // up in the losses too.
        sample.appendResult =
            run->m_pSession ? engine->GetPersistenceEngine()->AppendFCSDataset(run->m_pSession, true) : 1;
        if (sample.appendResult != 0)
        {
            sample.notSaved = run->m_pSession
                                  ? ZarvoWriteProblem::Reason(run->m_strWriteError, engine, logged,
                                                              run->m_Options.sessionFile)
                                  : QStringLiteral("no session file is open");
            // The session takes no further data set after a failed one: the samples still to come would
            // be lost as well, so the run ends after this one.
            if (run->m_strAppendProblem.isEmpty())
                run->m_strAppendProblem = sample.notSaved;
            run->m_pEngine->GetSequencer()->StopWorklist();
        }
        // Failed samples are stored as well. Samples() therefore counts what was acquired, saved
        // or not, and main builds its total on that.
        run->m_Samples.push_back(sample);
        run->Line(sample.notSaved.isEmpty() ? QStringLiteral("Sample %1 '%2': %3 events saved")
                                                  .arg(sample.position, sample.sampleID)
                                                  .arg(sample.events)
                                            : QStringLiteral("Sample %1 '%2': %3 events NOT SAVED: %4")
                                                  .arg(sample.position, sample.sampleID)
                                                  .arg(sample.events)
                                                  .arg(sample.notSaved));
    }
    static void AbortProtocol(intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            ++run->m_nAbortCalls;
    }
    // Nobody is there to free disk space: the data set is given up, and the message kept as its reason.
    static bool FileWriteError(const char* message, const char*, const char*)
    {
        if (CZarvoDemoRun* run = Current())
            run->m_strWriteError = QString::fromUtf8(message);
        return false;
    }
    // Offers no file, since Setup has already given the run driver its recording through
    // SetPlaybackPath.
    static bool ChooseRecording(intptr_t, char*) { return false; }
    static void WorklistAbort(intptr_t)
    {
        if (CZarvoDemoRun* run = Current())
            ++run->m_nWorklistAbortCalls;
    }
};

CZarvoDemoRun::CZarvoDemoRun(const Options& options) : m_Options(options) {}

// Takes things down in the reverse of their dependence: the session is closed while the engine's
// persistence engine still exists, and the engine goes before the instrument it was initialized
// with. It also cleans up after a Setup that failed halfway, which is why the engine, the library
// flag and the clock are each tested.
CZarvoDemoRun::~CZarvoDemoRun()
{
    CloseSession();
    if (m_pEngine)
        m_pEngine->Shutdown();
    m_pEngine.reset();
    // The engine owned the worklist, so the pointer is dropped together with it.
    m_pWorklist = nullptr;
    m_pInstrument.reset();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(nullptr);
    ZarvoDriverCallbacks::Instance().worklistAbort = nullptr;
    // A run whose Setup failed before it filled the slot must not empty it for another one.
    if (Current() == this)
        Current() = nullptr;
    if (m_bLibraryStarted)
    {
        EnableRAWDataFileGeneration(false);
        TerminateZarvo13();
    }
    // The clock source points into m_pClock, which is destroyed after this body, so it has to be
    // unset here.
    if (m_pClock)
        ZarvoClock::SetSource(nullptr);
}

// Reuses any file already found under this name without looking at its content. New generator
// settings therefore take effect once the old file has been removed.
QString CZarvoDemoRun::DemoRecording(QString& error)
{
    const QString samples = CZarvoRunDriverDetached::SamplesFolder();
    if (!QDir().mkpath(samples))
    {
        error = QStringLiteral("cannot create %1").arg(samples);
        return QString();
    }
    const QString recording = samples + QStringLiteral("/Demo.RAW");
    if (QFileInfo::exists(recording))
        return recording;
    ZarvoRawGenerator::Options generate;
    generate.pulses = 6000;
    generate.eventRate = 300.0;
    if (!ZarvoRawGenerator::WriteFiles(generate, recording, QString(), nullptr, &error))
        return QString();
    return recording;
}

CZarvoDemoRun::Options CZarvoDemoRun::DemoWorklist(const QString& recording, const QString& sessionFile,
                                                   long acquireMs)
{
    Options options;
    options.recording = recording;
    options.sessionFile = sessionFile;
    // Row 0 selects a tube, so the last entry is tube 3. With the two replicates of A02 the list
    // makes 1 + 2 + 1 + 1 = 5 samples.
    options.positions = {{1, 1, QStringLiteral("Demo A01"), 1},
                         {1, 2, QStringLiteral("Demo A02"), 2},
                         {2, 5, QStringLiteral("Demo B05"), 1},
                         {0, 3, QStringLiteral("Demo T03"), 1}};
    options.acquireMs = acquireMs;
    return options;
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

// Each step returns its own message on failure and leaves what was already started to the
// destructor. The session file is not opened here but later, when the assay asks for a new
// session.
QString CZarvoDemoRun::Setup()
{
    if (m_Options.manualClock)
    {
        // Started late enough that positions never mixed count as standing for long.
        m_pClock = std::make_unique<CZarvoManualClock>(qint64(1) << 30);
        // Installed before the library starts, so that start-up already reads the manual clock.
        // Its first reading, 2 to the power of 30 ms, is about 12.4 days.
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
    // The path has to be set before Connect, whose failure is reported as a recording that cannot
    // be played.
    run->SetPlaybackPath(m_Options.recording);
    if (m_pInstrument->Connect() != 0)
        return QStringLiteral("The recording %1 cannot be played.").arg(m_Options.recording);
    if (m_pInstrument->Initialize() != 0)
        return QStringLiteral("The simulated instrument did not start.");
    run->SetRawDataRate(40000);

    const int channels = run->GetSupportedNumChannels();
    // The names follow the channel count the driver reports once connected: 14 channels ask for
    // ChannelNames(9), any other count for ChannelNames(7).
    QStringList names = ZarvoRawFormat::ChannelNames(channels == 14 ? 9 : 7);
    m_pEngine = std::make_unique<CZarvoDemoAssay>(names, m_Options.acquireMs);
    if (m_pEngine->Initialize(m_pInstrument.get()) != 0)
        return QStringLiteral("The demo assay did not start.");
    emit run->SignalSetLinearScale(10000);
    CZarvoEventDetection* detection = m_pEngine->GetEventDetectionEngine();
    // The last channel is the master: index 13 when the driver reports 14 channels.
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
    engine->RegisterDisplayFileWriteError(&ZarvoDemoHost::FileWriteError);

    auto worklist = std::make_unique<CZarvoWorklist>();
    // Ownership passes to the engine in the next statement; the plain pointer kept here is valid
    // for as long as the engine keeps the worklist.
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
        // A missing tray, a failed lookup and a null container all end Setup with the same
        // message, so a wrong position in the options is noticed before anything runs.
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
    // Collects the closing text of every end the sequencer signals. StopReason compares the last
    // one with the text of a complete run.
    QObject::connect(engine->GetSequencer(), &CZarvoProtocol::EndOfProtocol,
                     [this](const QString&, const QString& text) { m_Ends << text; });
    return QString();
}

// Moves the clock first and then runs what is due at the new reading. It uses m_pClock without a
// test, so it needs Options::manualClock and a successful Setup.
void CZarvoDemoRun::Step()
{
    m_pClock->Advance(m_Options.stepMs);
    m_Timers.RunDue(*m_pInstrument, *m_pEngine->GetProtocolEngine(), m_pClock->MonotonicMs());
}

// Returns false when the sequencer cannot be started or the limit is passed, and in the latter
// case leaves the sequencer as it stands. The limit counts in manual-clock milliseconds when
// stepping and in real milliseconds on the event loop, whatever the time scale.
bool CZarvoDemoRun::Run(qint64 limitMs)
{
    CZarvoSequencerProtocol* sequencer = m_pEngine->GetSequencer();
    CZarvoProtocolEngine* protocols = m_pEngine->GetProtocolEngine();
    if (protocols->StartProtocol(sequencer, 0) != 0)
        return false;
    const qint64 start = ClockMs();
    QElapsedTimer wall;
    wall.start();
    // Idle alone counts as the end; a suspended sequencer keeps the loop going until somebody
    // resumes it.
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
            // The thread stays in this loop until the run ends, so its timers and queued events
            // are served by this call.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        if (m_Options.autoResume && sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
            protocols->ResumeProtocol(sequencer);
        // Called last in the pass, so a pause made here lasts through one more step before
        // autoResume lifts it.
        if (m_Options.onStep)
            m_Options.onStep(*this);
    }
    return true;
}

// The most specific reason wins. A failed append stops the worklist itself, so it is looked at
// first, or the end text would tell of the stop and not of its cause. Next comes a stop reason of
// the sequencer, reported as a full disk whatever its text, and then any last end text other than
// that of a complete run.
QString CZarvoDemoRun::StopReason() const
{
    if (!m_strAppendProblem.isEmpty())
        return m_strAppendProblem;
    CZarvoSequencerProtocol* sequencer = m_pEngine ? m_pEngine->GetSequencer() : nullptr;
    if (sequencer && !sequencer->GetStopReason().isEmpty())
        return QLatin1String(ZarvoWriteProblem::kDiskFull);
    if (!m_Ends.isEmpty() && m_Ends.last() != QLatin1String("Worklist Complete"))
        return m_Ends.last();
    return QString();
}

// Joins two sources: stored samples with a reason in notSaved, and the replicates the sequencer's
// run list shows as not yet run. Without an engine there is no run list, and the failed appends
// are all it can give.
std::vector<ZarvoDemoLoss> CZarvoDemoRun::Losses() const
{
    std::vector<ZarvoDemoLoss> losses;
    for (const ZarvoDemoSample& sample : m_Samples)
        if (!sample.notSaved.isEmpty())
            losses.push_back({sample.position, sample.sampleID, true, sample.notSaved});
    CZarvoSequencerProtocol* sequencer = m_pEngine ? m_pEngine->GetSequencer() : nullptr;
    const QString reason = StopReason();
    if (!sequencer)
        return losses;
    for (int i = 0; i < sequencer->GetRunListSize(); ++i)
    {
        CZarvoSampleContainer* container = sequencer->GetRunListEntry(i);
        if (!container)
            continue;
        QString position;
        // Rows count from 1, so row 2, column 5 becomes B05, and tube 3 becomes T03. A container
        // of another type keeps an empty position but is still listed.
        if (auto* well = dynamic_cast<CZarvoWell*>(container))
            position = QString::asprintf("%c%02d", 'A' + well->GetRow() - 1, well->GetColumn());
        else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
            position = QString::asprintf("T%02d", tube->GetTubeNumber());
        QString id;
        container->GetSampleID(id);
        const int replicates = container->GetNumReplicates();
        // Starts at the number of replicates already run. If 'Demo A02' has run one of two, r is 1
        // and the loss is named 'Demo A02-Rep 002'; a sample with a single replicate keeps its
        // plain ID.
        for (int r = container->GetNumReplicatesRun(); r < replicates; ++r)
            losses.push_back({position, replicates > 1 ? QString::asprintf("%s-Rep %03d", qPrintable(id), r + 1) : id,
                              false, reason.isEmpty() ? QStringLiteral("not acquired") : reason});
    }
    return losses;
}

// Returns 0 when there is nothing to close. The engine's active session is cleared first, so that
// it no longer refers to the session being closed.
int CZarvoDemoRun::CloseSession()
{
    if (!m_pSession || !m_pEngine)
        return 0;
    m_pEngine->SetActiveFCSSession(nullptr);
    const QByteArray target = m_Options.sessionFile.toUtf8();
    return m_pEngine->GetPersistenceEngine()->CloseFCSSession(m_pSession, target.constData());
}
