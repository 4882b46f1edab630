/*
 * Plays a recorded bead sample through the check engine on a manual clock, with static call-backs
 * taking the operator's part. Setup, Run and Finish are called in that order: the first builds
 * clock, library, instrument and engine, the second advances time tick by tick until the sequencer
 * is done, and the third sets the time windows and writes the history row. Setup and Finish return
 * an empty string for success and otherwise the reason. The call-backs reach the run through one
 * shared pointer and leave counts, flags and the sampling protocol in it for the next tick to pick
 * up.
 */
#include "check/CZarvoCheckRun.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"
#include "check/CZarvoCheckHistoryFile.h"
#include "demo/ZarvoWriteProblem.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/playback/ZarvoDetachedSettings.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFileException.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/ZarvoRawFormat.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace
{
// One pointer for the whole process, so one run at a time receives the call-backs. It is returned
// by reference so that Setup can set it and the destructor can clear it.
CZarvoCheckRun*& Current()
{
    static CZarvoCheckRun* current = nullptr;
    return current;
}

// Steps of the sampling protocol that open and close each replicate's acquisition.
constexpr int kAcquiringSteps[3] = {5, 14, 23};
// Entry r of both arrays belongs to the same replicate: the second one opens on step 14 and closes
// on step 15. The numbers must be kept in line with the steps of the sampling protocol.
constexpr int kAcquiredSteps[3] = {6, 15, 24};
} // namespace

// The host's side of the check: an operator who places the bead tube and goes on at every prompt.
struct ZarvoCheckHost
{
    // Without a current run the prompt is answered with false and row and column are left
    // untouched.
    static bool PromptTubes(intptr_t, long& row, long& column)
    {
        CZarvoCheckRun* run = Current();
        if (!run)
            return false;
        run->Callback("PromptZarvoCheckTubes");
        row = 0;
        column = run->m_Options.tubeColumn;
        return true;
    }
    static void ShowWell(intptr_t, long row, long column)
    {
        if (CZarvoCheckRun* run = Current())
            run->Line(QStringLiteral("Bead tube loaded from row %1, column %2").arg(row).arg(column));
    }
    static void StartSampling(intptr_t, intptr_t protocol)
    {
        CZarvoCheckRun* run = Current();
        if (!run)
            return;
        run->Callback("StartSampling");
        // Until this is set, WatchSampling and the next-step request in Step do nothing.
        run->m_pSampling = reinterpret_cast<CZarvoProtocol*>(protocol);
        // Emptied here so that events from before the sampling do not enter the first replicate's
        // count.
        run->m_pEngine->GetActiveEventRepository()->ClearAllEvents();
    }
    static void StartingNextReplicate(intptr_t)
    {
        CZarvoCheckRun* run = Current();
        if (!run)
            return;
        run->Callback("StartingNextReplicate");
        // The counter is shared with SamplingRunComplete, which takes the end of the last
        // replicate because no further one is announced. The limit keeps a surplus call from
        // writing a fourth entry.
        if (run->m_nReplicatesEnded < 3)
            run->m_anReplicateEnds[run->m_nReplicatesEnded++] =
                run->m_pEngine->GetActiveEventRepository()->GetNumEvents();
        // The next tube is on the tray: the operator goes on.
        run->m_bNextStepRequested = true;
    }
    static void SamplingRunComplete(intptr_t)
    {
        CZarvoCheckRun* run = Current();
        if (!run)
            return;
        run->Callback("SamplingRunComplete");
        if (run->m_nReplicatesEnded < 3)
            run->m_anReplicateEnds[run->m_nReplicatesEnded++] =
                run->m_pEngine->GetActiveEventRepository()->GetNumEvents();
    }
    static void CheckComplete(intptr_t)
    {
        if (CZarvoCheckRun* run = Current())
        {
            run->Callback("CheckSequencerProtocolComplete");
            run->m_bCompleted = true;
        }
    }
    // Nobody is there to free disk space: the file is given up, and the message kept as its reason.
    static bool FileWriteError(const char* message, const char*, const char*)
    {
        // The latest message replaces the one before it. Finish clears it ahead of the history row
        // so that an earlier failure is not given as the reason.
        if (CZarvoCheckRun* run = Current())
            run->m_strWriteError = QString::fromUtf8(message);
        return false;
    }
    static void AbortProtocol(intptr_t)
    {
        if (CZarvoCheckRun* run = Current())
        {
            run->Callback("AbortProtocol");
            // A single abort makes Run return false, even if the completion call-back also came.
            ++run->m_nAbortCalls;
        }
    }
};

CZarvoCheckRun::CZarvoCheckRun(const Options& options) : m_Options(options) {}

// Takes things down in the reverse of Setup's order and copes with a Setup that stopped half-way.
// The engine goes before the instrument it was initialised with, the library after both, and the
// clock source is withdrawn before the clock itself is destroyed.
CZarvoCheckRun::~CZarvoCheckRun()
{
    if (m_pEngine)
        m_pEngine->Shutdown();
    m_pEngine.reset();
    m_pInstrument.reset();
    // A run that never became the current one must not clear another's pointer.
    if (Current() == this)
        Current() = nullptr;
    if (m_bLibraryStarted)
        TerminateZarvo13();
    if (m_pClock)
        ZarvoClock::SetSource(nullptr);
}

void CZarvoCheckRun::Line(const QString& text)
{
    if (m_Options.onLine)
        m_Options.onLine(text);
}

void CZarvoCheckRun::Callback(const char* name)
{
    m_Callbacks << QLatin1String(name);
    Line(QStringLiteral("call-back %1").arg(QLatin1String(name)));
}

// The replicates lie beside the history file, numbered from 1: a history in /data gives
// /data/Replicate2.CHK.FCS for the second. The result is empty while there is no engine or no
// history path.
QString CZarvoCheckRun::ReplicateFile(int replicate) const
{
    const QString history = m_pEngine ? m_pEngine->GetHistoryFilePath() : QString();
    if (history.isEmpty())
        return QString();
    return QFileInfo(history).absolutePath() + QStringLiteral("/Replicate%1.CHK.FCS").arg(replicate);
}

bool CZarvoCheckRun::WriteBeadRecording(const QString& path, const QString& samplesFolder, QString* error)
{
    // The settings the simulated instrument will read: its EEPROM.txt when there is one, else its default.
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    QFile settings(samplesFolder + QStringLiteral("/EEPROM.txt"));
    // A missing file has size 0 and passes the size test, but then fails to open, which leaves the
    // default image in place. A text above the size limit is passed over in the same way.
    if (settings.size() <= ZarvoDetachedSettings::kMaxTextBytes && settings.open(QIODevice::ReadOnly))
        ZarvoDetachedSettings::ParseText(settings.readAll(), image);
    // Settings words are signed 16-bit values with the low byte first: bytes 0x2C and 0x01 give
    // 300. A negative word is lifted to 50 where the lower bound is formed.
    auto word = [&](int w) {
        return static_cast<qint16>(static_cast<quint8>(image[2 * w]) | (static_cast<quint8>(image[2 * w + 1]) << 8));
    };
    ZarvoRawGenerator::Population beads;
    beads.name = QStringLiteral("Beads");
    const QStringList names = ZarvoRawFormat::ChannelNames(9);
    for (const ZarvoCheckTables::Channel& channel : ZarvoCheckTables::kChannels)
    {
        // The check's markers run from the threshold to ten times it on the engine's linear scale of 10000
        // (4096 units of the 13-bit scale, eight raw counts each on a 16-bit stream); the beads sit at the
        // geometric middle.
        const double lower = std::max<double>(word(channel.thresholdWord), 50.0);
        // The outer max keeps the range from turning upside down when the ceiling lies below the
        // threshold; both bounds then coincide.
        const double upper = std::max<double>(std::min<double>(10.0 * lower, channel.upperBoundCeiling), lower);
        // With a threshold of 300 and a ceiling of at least 3000, the middle is sqrt(300 * 3000),
        // about 949, which the scaling below turns into a height of about 3109 raw counts.
        const double middle = std::sqrt(lower * upper);
        beads.medianHeights.insert(names.value(channel.raw14), middle * 4096.0 / 10000.0 * 8.0);
    }
    ZarvoRawGenerator::Options options;
    options.channels = 14;
    options.rate = 40000;
    options.pulses = 2000;
    options.eventRate = 100.0;
    options.populations = {beads};
    return ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, error);
}

QString CZarvoCheckRun::Setup()
{
    // Instrument time runs on the manual clock; the history row and the logs still carry today's date.
    m_pClock = std::make_unique<CZarvoManualClock>(qint64(1) << 30, QDateTime::currentSecsSinceEpoch());
    // Installed before the library, instrument and engine start, so that they do not mix real
    // times with those of the manual clock.
    ZarvoClock::SetSource(m_pClock.get());
    if (!InitZarvo13())
        return QStringLiteral("The library is in use by another program.");
    // Noted only after a successful start, so the destructor does not terminate a library that
    // this run did not start.
    m_bLibraryStarted = true;
    Current() = this;

    m_pInstrument = std::make_unique<CZarvoInstrumentDriverDetached>();
    CZarvoRunDriverDetached* run = m_pInstrument->GetDetachedRunDriver();
    // The path has to be known before Connect, whose failure is reported as a recording that
    // cannot be played.
    run->SetPlaybackPath(m_Options.recording);
    if (m_pInstrument->Connect() != 0)
        return QStringLiteral("The recording %1 cannot be played.").arg(m_Options.recording);
    if (m_pInstrument->Initialize() != 0)
        return QStringLiteral("The simulated instrument did not start.");

    m_pEngine = std::make_unique<CZarvoCheckAssayEngine>();
    if (m_pEngine->Initialize(m_pInstrument.get()) != 0)
        return QStringLiteral("The check engine did not start.");
    bool refused = false;
    // Opened already here so that an unusable history ends the check before the sampling, not
    // after it.
    if (!m_pEngine->GetHistoryCSVFile(refused))
        return QStringLiteral("The check history %1 cannot be opened.").arg(m_pEngine->GetHistoryFilePath());
    m_pEngine->SetBeadLotNumber(m_Options.beadLot);
    m_pEngine->SetBeadExpirationDate(m_Options.beadExpirationDate);
    m_pEngine->SetExpectedParticles(m_Options.expectedParticles);

    CZarvoCheckAssayEngine* engine = m_pEngine.get();
    // Plain function pointers carry no object, hence the static host functions and Current(). All
    // are registered before Run starts the sequencer.
    engine->RegisterPromptZarvoCheckTubesCallback(&ZarvoCheckHost::PromptTubes);
    engine->RegisterShowSlectedWellCallback(&ZarvoCheckHost::ShowWell);
    engine->RegisterStartSamplingCallback(&ZarvoCheckHost::StartSampling);
    engine->RegisterStartingNextReplicateCallback(&ZarvoCheckHost::StartingNextReplicate);
    engine->RegisterSamplingRunCompleteCallback(&ZarvoCheckHost::SamplingRunComplete);
    engine->RegisterCheckSequencerProtocolCompleteCallback(&ZarvoCheckHost::CheckComplete);
    engine->RegisterAbortProtocolCallback(&ZarvoCheckHost::AbortProtocol);
    engine->RegisterDisplayFileWriteError(&ZarvoCheckHost::FileWriteError);
    // Marks where this run's own log entries begin, for the later search for the reason of a
    // failed write.
    m_nLogEntriesAtStart = engine->GetNumLogEntries();
    return QString();
}

// Gives the time in the unit the engine uses, because Finish writes these values as bounds of the
// time windows. 80000 readings at a rate of 40000 are 2.0 when the engine counts in seconds and
// 80000 when it does not. A rate of 0 also falls back to readings, which avoids the division.
double CZarvoCheckRun::RepositoryTime() const
{
    const long readings = m_pEngine->GetActiveEventRepository()->GetNumReadingsProcessed();
    const int rate = m_pInstrument->GetDetachedRunDriver()->GetRawDataRate();
    return m_pEngine->IsTimeInSeconds() && rate > 0 ? static_cast<double>(readings) / rate
                                                     : static_cast<double>(readings);
}

// The host shows each replicate's acquisition as its time window: where "Acquiring..." began and ended.
void CZarvoCheckRun::WatchSampling()
{
    if (!m_pSampling)
        return;
    const int step = m_pSampling->GetStepNumber();
    // Called after every tick, but acts only when the step number has changed, so a bound is set
    // once on entering its step. A step entered and left within one tick goes unseen, so stepMs
    // must be shorter than the acquisition steps.
    if (step == m_nLastSamplingStep)
        return;
    m_nLastSamplingStep = step;
    QString description;
    m_pSampling->GetStepDescription(description);
    Line(QStringLiteral("sampling step %1 %2").arg(step).arg(description));
    for (int r = 0; r < 3; ++r)
    {
        if (step == kAcquiringSteps[r])
            m_adWindowStart[static_cast<size_t>(r)] = RepositoryTime();
        if (step == kAcquiredSteps[r])
            m_adWindowEnd[static_cast<size_t>(r)] = RepositoryTime();
    }
}

void CZarvoCheckRun::Step()
{
    // The clock moves first, so that the timers run are those due at the new time. The step
    // reached is noted before NextStep can move the protocol past it.
    m_pClock->Advance(m_Options.stepMs);
    m_Timers.RunDue(*m_pInstrument, *m_pEngine->GetProtocolEngine(), m_pClock->MonotonicMs());
    WatchSampling();
    if (m_bNextStepRequested && m_pSampling)
    {
        // Cleared before the call so that a request raised during NextStep is kept for the next
        // tick.
        m_bNextStepRequested = false;
        m_pSampling->NextStep();
    }
}

// Returns true only for a completed check without an abort. The limit counts instrument time, not
// real time: with ticks of 10 ms and a limit of 60000 the loop gives up after 6001 ticks.
bool CZarvoCheckRun::Run(qint64 limitMs)
{
    CZarvoProtocol* sequencer = nullptr;
    if (m_pEngine->FindProtocol(QStringLiteral("Zarvo Sequencer"), sequencer) != 0 || !sequencer)
        return false;
    CZarvoProtocolEngine* protocols = m_pEngine->GetProtocolEngine();
    if (protocols->StartProtocol(sequencer, 0) != 0)
        return false;
    const qint64 start = ZarvoClock::MonotonicMs();
    // The sequencer can also fall idle without the completion call-back; the loop then ends and
    // the result is false.
    while (sequencer->GetStatus() != CZarvoProtocol::ProtocolIdle && !m_bCompleted)
    {
        if (ZarvoClock::MonotonicMs() - start > limitMs)
            return false;
        try
        {
            Step();
        }
        catch (const CZarvoFileException& error)
        {
            // The check engine logs a replicate it could not write; any other file error that reaches here
            // leaves the check without its data.
            m_strProblem = QStringLiteral("a replicate's data set was not saved: %1")
                               .arg(ZarvoWriteProblem::Reason(error.GetErrorText(), m_pEngine.get(),
                                                              m_nLogEntriesAtStart, ReplicateFile(1)));
            return false;
        }
    }
    return m_bCompleted && m_nAbortCalls == 0;
}

QString CZarvoCheckRun::Finish()
{
    CZarvoRegionGatingEngine* gating = m_pEngine->GetRegionGatingEngine();
    for (int r = 0; r < 3; ++r)
    {
        CZarvoRegion* region = nullptr;
        // A null gating engine returns in the first pass, so the code after the loop can use it
        // without another test.
        if (!gating || gating->FindRegion(QLatin1String(ZarvoCheckTables::kTimeWindowNames[r]), region) != 0)
            return QStringLiteral("The time window of replicate %1 is missing.").arg(r + 1);
        // The region is found by name alone, so its kind is tested before bounds are set on it.
        auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region);
        if (!marker)
            return QStringLiteral("The time window of replicate %1 is not a marker.").arg(r + 1);
        marker->SetLowerBound(static_cast<float>(m_adWindowStart[static_cast<size_t>(r)]));
        marker->SetUpperBound(static_cast<float>(m_adWindowEnd[static_cast<size_t>(r)]));
    }
    // The bounds must be in place before the events are evaluated, and the gates come after the
    // events. The history row below is written last so that it follows the new windows.
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();

    // Each replicate's data set was written during the run; one that is missing was not saved.
    for (int r = 1; r <= 3; ++r)
    {
        const QString file = ReplicateFile(r);
        // An empty file counts as missing, since a failed write can leave one behind.
        if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
            return QStringLiteral("Replicate %1 was not saved to %2: %3")
                .arg(r)
                .arg(file, ZarvoWriteProblem::Reason(m_strWriteError, m_pEngine.get(), m_nLogEntriesAtStart, file));
    }

    bool refused = false;
    CZarvoCheckCSVFile* history = m_pEngine->GetHistoryCSVFile(refused);
    if (!history)
        return QStringLiteral("The check history cannot be written.");
    // The count is taken again so that the search for a reason starts at the append and passes
    // over entries from the sampling.
    const int logged = m_pEngine->GetNumLogEntries();
    m_strWriteError.clear();
    if (const int result = m_pEngine->GetPersistenceEngine()->AppendCSVDataset(history); result != 0)
        return QStringLiteral("The history row was not written to %1 (%2): %3")
            .arg(m_pEngine->GetHistoryFilePath())
            .arg(result)
            .arg(ZarvoWriteProblem::Reason(m_strWriteError, m_pEngine.get(), logged,
                                           m_pEngine->GetHistoryFilePath()));
    history->flush();
    // Optional, and done after the history row: when the export fails, the row has already been
    // written.
    if (!m_Options.serviceLogPath.isEmpty())
        if (const int result = m_pEngine->ExportServiceLog(m_Options.serviceLogPath); result != 0)
            return QStringLiteral("The service log was not exported (%1).").arg(result);
    return QString();
}
