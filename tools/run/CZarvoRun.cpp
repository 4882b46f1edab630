/*
 * Loads a library build of the core at run time, plugs a simulated instrument under it and drives
 * its protocols as a host program and its operator would, printing what happens line by line.
 * Setup comes first and must return an empty text; Run then starts the protocols and calls Poll
 * after every pass of the event loop, and the destructor shuts everything down through Finish. The
 * library calls back into the free functions of Host, which find the run through Current, so one
 * run at a time can be active. Printed lines are also the triggers: they set pending flags for a
 * stop, abort or pause, which Poll carries out.
 */
#include "CZarvoRun.h"
#include "ZarvoRunConcentration.h"

#include "sim/instruments/CZarvoRunSim.h"
#include "sim/instruments/CZarvoRunWellSource.h"
#include "ZarvoRunCalls.h"

#include "sim/common/CZarvoSimRecordingSource.h"

#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// The call-backs are plain functions and carry no pointer to the run, so the active one is kept
// here. Setup sets it and the destructor clears it.
CZarvoRun*& Current()
{
    static CZarvoRun* run = nullptr;
    return run;
}

// Library texts may be null; they are printed as "(null)" instead of being read.
QString Text(const char* text)
{
    return text ? QString::fromLatin1(text) : QStringLiteral("(null)");
}

// The host's side of every call-back: printed as "call-back NAME arguments", answered as an operator.
namespace Host
{
// With no active run the line is dropped, so a call-back that comes after the run is gone does no
// harm here.
void Call(const QString& line)
{
    if (CZarvoRun* run = Current())
        run->Callback(line);
}

bool LoadSampleMsg(intptr_t)
{
    Call(QStringLiteral("LoadSampleMsg"));
    return true;
}
void AbortProtocol(intptr_t)
{
    Call(QStringLiteral("AbortProtocol"));
    if (CZarvoRun* run = Current())
        run->OnAbortCallback();
}
void WorkListErrMsg(intptr_t, char* text) { Call(QStringLiteral("WorkListErrMsg %1").arg(Text(text))); }
void ShowSlectedWell(intptr_t, long row, long column)
{
    Call(QStringLiteral("ShowSlectedWell %1 %2").arg(row).arg(column));
}
CZarvoRunCheck* Check()
{
    return Current() ? Current()->Check() : nullptr;
}
CZarvoRunAcquire* Acquire()
{
    return Current() ? Current()->Acquire() : nullptr;
}
void StartSampling(intptr_t, intptr_t protocol)
{
    Call(QStringLiteral("StartSampling"));
    if (CZarvoRunAcquire* acquire = Acquire())
        acquire->StartSampling(protocol);
    if (CZarvoRunCheck* check = Check())
        check->StartSampling(protocol);
}
void StartingNextReplicate(intptr_t)
{
    Call(QStringLiteral("StartingNextReplicate"));
    if (CZarvoRunCheck* check = Check())
        check->StartingNextReplicate();
}
// The early builds' add-peak call-back, on every acquisition tick.
void AddPeak(intptr_t, int32_t readings, int32_t events, int32_t flowRate, int32_t rawDataRate)
{
    Call(QStringLiteral("AddPeak readings %1 events %2 flow rate %3 raw-data rate %4")
             .arg(readings)
             .arg(events)
             .arg(flowRate)
             .arg(rawDataRate));
}
void SamplingRunComplete(intptr_t)
{
    Call(QStringLiteral("SamplingRunComplete"));
    if (CZarvoRunCheck* check = Check())
        check->SamplingRunComplete();
    if (CZarvoRunAcquire* acquire = Acquire())
        acquire->SamplingRunComplete();
}
// The answer is gathered in locals first, so null pointers from the library are tolerated and the
// printed line shows the row and column even then. Without a check run the answer is 0 0 and
// false.
bool PromptZarvoCheckTubes(intptr_t, long* row, long* column)
{
    long r = 0;
    long c = 0;
    if (CZarvoRunCheck* check = Check())
        check->PromptTubes(r, c);
    if (row)
        *row = r;
    if (column)
        *column = c;
    Call(QStringLiteral("PromptZarvoCheckTubes %1 %2").arg(r).arg(c));
    return Check() != nullptr;
}
// Shared by the three well prompts, which differ in the name printed. The run is asked before the
// line is printed, so the line carries the answer, as in "TraySelection 0 14".
bool WellSelection(const char* name, long* row, long* column)
{
    long r = 0;
    long c = 0;
    const bool answered = Current() && Current()->AnswerWellSelection(r, c);
    if (row)
        *row = r;
    if (column)
        *column = c;
    Call(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(r).arg(c));
    return answered;
}
bool TraySelection(intptr_t, long* row, long* column) { return WellSelection("TraySelection", row, column); }
bool QuickCleanWellSelection(intptr_t, long* row, long* column)
{
    return WellSelection("QuickCleanWellSelection", row, column);
}
bool BackFlushWellSelection(intptr_t, long* row, long* column)
{
    return WellSelection("BackFlushWellSelection", row, column);
}
void SequencerProtocolComplete(intptr_t, bool errors)
{
    Call(QStringLiteral("SequencerProtocolComplete %1").arg(errors ? "true" : "false"));
    if (CZarvoRun* run = Current())
        run->OnSequencerComplete();
}
void CheckSequencerProtocolComplete(intptr_t)
{
    // A check sequence ends through its own call-back, yet it has to count as a completed
    // sequencer too, or Run would return 3 for it.
    Call(QStringLiteral("CheckSequencerProtocolComplete"));
    if (CZarvoRunCheck* check = Check())
        check->CheckComplete();
    if (CZarvoRun* run = Current())
        run->OnSequencerComplete();
}
void SetPauseResumeBtnText(intptr_t, bool resumed)
{
    Call(QStringLiteral("SetPauseResumeBtnText %1").arg(resumed ? "true" : "false"));
    if (CZarvoRunAcquire* acquire = Acquire())
        acquire->PauseResume(resumed);
}
// A backflush or quick clean runs as a child of the started protocol. Its handle is kept so that
// Poll can show its steps, move it past a prompt and abort it by itself.
void StartChild(const char* name, intptr_t protocol)
{
    Call(QLatin1String(name));
    if (CZarvoRun* run = Current())
        run->OnChildStarted(protocol);
}
void StartBackflush(intptr_t, intptr_t protocol) { StartChild("StartBackflush", protocol); }
void StartQuickClean(intptr_t, intptr_t protocol) { StartChild("StartQuickClean", protocol); }
void BackflushComplete(intptr_t) { Call(QStringLiteral("BackflushComplete")); }
void QuickCleanComplete(intptr_t) { Call(QStringLiteral("QuickCleanComplete")); }
void DisplayDialog(intptr_t, char* text)
{
    Call(QStringLiteral("DisplayDialog %1").arg(Text(text)));
    if (CZarvoRun* run = Current())
        run->OnDialog(Text(text));
}
// Nobody is there to free disk space: the file is given up.
bool DisplayFileWriteError(const char* message, const char*, const char*)
{
    // A printed line must stay one line, so only the message up to its first line break is shown:
    // "Disk full\nFree some space" prints "Disk full". The check run below gets the whole text.
    Call(QStringLiteral("DisplayFileWriteError %1").arg(Text(message).section(QLatin1Char('\n'), 0, 0)));
    if (CZarvoRunCheck* check = Check())
        check->FileWriteError(Text(message));
    return Current() && Current()->AnswerFileWriteError();
}
void ShowTrayStatus(intptr_t, const char* text) { Call(QStringLiteral("ShowTrayStatus %1").arg(Text(text))); }
void WorklistAbort(intptr_t) { Call(QStringLiteral("WorklistAbort")); }
void ShowLoadErrMesg(intptr_t, const char* text) { Call(QStringLiteral("ShowLoadErrMesg %1").arg(Text(text).trimmed())); }
void ShowProtocolStatusMsg(intptr_t, const char* text, int value, int seconds)
{
    Call(QStringLiteral("ShowProtocolStatusMsg %1 %2 %3").arg(Text(text)).arg(value).arg(seconds));
}
void LogWorklistMessage(int level, const char* text)
{
    Call(QStringLiteral("LogWorklistMessage %1 %2").arg(level).arg(Text(text)));
}
bool GetRAWFileName(intptr_t, char* buffer)
{
    // The buffer is filled before the line is printed, and it is read only when the answer is
    // true; otherwise nothing was written into it.
    const bool answered = Current() && Current()->AnswerRawFileName(buffer);
    Call(QStringLiteral("GetRAWFileName %1").arg(answered ? Text(buffer) : QStringLiteral("(none)")));
    return answered;
}
void ShowEjectedTrayWarning() { Call(QStringLiteral("ShowEjectedTrayWarning")); }
void SetSampleInfo(intptr_t, long sample, char* id, long events, bool, float originalVolume, float dilution)
{
    Call(QStringLiteral("SetSampleInfo %1 %2 %3").arg(sample).arg(Text(id)).arg(events));
    if (CZarvoRunAcquire* acquire = Acquire())
        acquire->SampleInfo(sample, id, events, originalVolume, dilution);
}
void PrepareForNextReplicate(intptr_t) { Call(QStringLiteral("PrepareForNextReplicate")); }
void StartAdjustSettings(intptr_t, intptr_t protocol)
{
    Call(QStringLiteral("StartAdjustSettings"));
    if (CZarvoRunAcquire* acquire = Acquire())
        acquire->StartAdjustSettings(protocol);
}
void AdjustSettingsComplete(intptr_t) { Call(QStringLiteral("AdjustSettingsComplete")); }
void AdjustSettingsAborted(intptr_t) { Call(QStringLiteral("AdjustSettingsAborted")); }
// The operator keeps the settings shown and goes on.
int DisplaySettings(intptr_t)
{
    Call(QStringLiteral("DisplaySettings"));
    return 1;
}
// No session or worklist file of the host's own, unless the acquisition road was asked for a session.
bool StartNewSession(intptr_t, intptr_t* session, intptr_t* csv)
{
    Call(QStringLiteral("StartNewSession"));
    // Without an acquisition object the answer is false and both handles are left as the library
    // passed them.
    CZarvoRunAcquire* acquire = Acquire();
    return acquire && acquire->NewSession(session, csv);
}
bool GetWorklistFileName(intptr_t, char*)
{
    Call(QStringLiteral("GetWorklistFileName"));
    return false;
}
void DisplayFCSLogMsg(intptr_t, char* text) { Call(QStringLiteral("DisplayFCSLogMsg %1").arg(Text(text))); }
// The library's message box: the operator reads it and clicks "OK".
void MessageBox(const char* text) { Call(QStringLiteral("MessageBox %1").arg(Text(text))); }
int UpdateDisplayForInstType(intptr_t, short type)
{
    Call(QStringLiteral("UpdateDisplayForInstType %1").arg(type));
    return 0;
}
// The two-dye builds' own call-back when their layout follows another instrument type.
void DisplayUpdate(void*, uint16_t type)
{
    Call(QStringLiteral("DisplayUpdate %1").arg(type));
}
void AutoLoaderStateChanged(intptr_t, bool present)
{
    Call(QStringLiteral("AutoLoaderStateChanged %1").arg(present ? "true" : "false"));
}
// The viability build's automatic analysis reports its progress and its lines; the operator lets it run,
// unless told to stop it at one of its calls.
int ClusteringProgress(int remaining, int total)
{
    // Asked once per call, because asking also advances the counter that decides when to stop. A
    // stopped call prints as "ClusteringProgress 5 20 => stop".
    const int answer = Current() ? Current()->AnswerClusteringProgress() : 0;
    Call(QStringLiteral("ClusteringProgress %1 %2%3").arg(remaining).arg(total).arg(answer ? " => stop" : ""));
    return answer;
}
void ClusteringLog(int level, const char* text)
{
    Call(QStringLiteral("ClusteringLog %1 %2").arg(level).arg(Text(text)));
}
} // namespace Host

// The factories of the blue-laser builds that take a driver and give Initialize's result.
using BlueFactoryFunction = ZarvoHandle (*)(ZarvoHandle, int*);
// Gives the first factory of this kind that the build exports, with the name to print for it, or a
// pair of nulls. The order decides when a build exports more than one, and CreateEngine tests the
// second member to see whether there was a match.
std::pair<const char*, BlueFactoryFunction> BlueFactory(const ZarvoLoader::Functions& f)
{
    if (f.CreateZarvoFynloreTivanAssayEngine)
        return {"CreateZarvoFynloreTivanAssayEngine", f.CreateZarvoFynloreTivanAssayEngine};
    if (f.CreateZarvoMarloAssayEngine)
        return {"CreateZarvoMarloAssayEngine", f.CreateZarvoMarloAssayEngine};
    if (f.CreateZarvoSybrathAssayEngineBlue)
        return {"CreateZarvoSybrathAssayEngineBlue", f.CreateZarvoSybrathAssayEngineBlue};
    if (f.CreateZarvoBrastelTivanAssayEngine)
        return {"CreateZarvoBrastelTivanAssayEngine", f.CreateZarvoBrastelTivanAssayEngine};
    if (f.CreateZarvoTramoAssayEngine)
        return {"CreateZarvoTramoAssayEngine", f.CreateZarvoTramoAssayEngine};
    if (f.CreateZarvoOrbanelAssayEngineBlue)
        return {"CreateZarvoOrbanelAssayEngineBlue", f.CreateZarvoOrbanelAssayEngineBlue};
    return {nullptr, nullptr};
}
} // namespace

CZarvoRun::CZarvoRun(const Options& options) : m_options(options) {}

// Finish shuts down the engine and the driver, and call-backs made during that still need the run,
// so Current is cleared afterwards. The comparison keeps a run that is no longer the active one
// from clearing another's entry.
CZarvoRun::~CZarvoRun()
{
    Finish();
    if (Current() == this)
        Current() = nullptr;
}

// Prints nothing on a build that cannot calculate a flow volume. A build without the trigger
// function is treated like a trigger of 0, and both end up with the limit of 500.
void CZarvoRun::ReportConcentration(int sample, int events)
{
    const ZarvoLoader::Functions& f = Api();
    if (!f.ZarvoAssayEngine_CalculateFlowVolume)
        return;
    const intptr_t engine = Engine();
    // The harness's worklist is made without a warning limit (0); a worklist file without one reads as 500.
    const int trigger = f.ZarvoAssayEngine_GetHighConcentrationTrigger ? f.ZarvoAssayEngine_GetHighConcentrationTrigger(engine) : 0;
    for (const QString& line : ZarvoRunConcentration::Lines(sample, events, f.ZarvoAssayEngine_CalculateFlowVolume(engine),
                                                             trigger > 0 ? trigger : 500))
        Line(line);
}

// Everything the run prints goes through here, so a trigger can match the run's own lines, such as
// "step 4 ...", as well as the library's call-backs. The line is given out before its triggers
// take effect, which keeps the output in the order of cause and effect.
void CZarvoRun::Line(const QString& text)
{
    if (m_options.onLine)
        m_options.onLine(text);
    // Triggers act between ticks, never inside a call-back of the library.
    ApplyTriggers(text);
}

void CZarvoRun::Callback(const QString& nameAndArguments)
{
    Line(ZarvoRunHost::CallbackLine(nameAndArguments));
}

// Stop, abort, child abort and pause only set a flag, since the line may come from inside a
// library call; Poll acts on it later. The tray error and the read fault go to the simulator at
// once, because they change how it answers from then on and call nothing in the library. Both are
// skipped while there is no simulator.
void CZarvoRun::ApplyTriggers(const QString& line)
{
    if (m_options.stopAt.Matches(line))
        m_bStopPending = true;
    if (m_options.abortAt.Matches(line))
        m_bAbortPending = true;
    if (m_options.abortChildAt.Matches(line))
        m_bAbortChildPending = true;
    if (m_options.pauseAt.Matches(line))
        m_bPausePending = true;
    if (m_options.trayErrorAt.Matches(line) && m_pSim)
        // Every try of the next command is refused: its retries run out.
        m_pSim->SetTrayErrorReply(m_options.trayErrorCode.toLatin1(), 3);
    if (m_options.readFaultAt.Matches(line) && m_pSim)
    {
        Line(QStringLiteral("instrument read fault"));
        m_pSim->FailRegisterReads(1);
    }
}

// Reached from the dialog call-back and from Poll, when a step's text begins with "MSG::". The
// step is not advanced here, as the library may still be inside its own call. Two prompts before
// the next Poll lead to one step forward, since the flag does not count.
void CZarvoRun::OnDialog(const QString& text)
{
    // The operator reads the prompt, does what it says and goes on: asked to load a sample on the small-tube
    // instrument, the tube goes into its holder.
    if (m_pSim && text.contains(QLatin1String("Load Control Sample")))
        m_pSim->InsertSampleTube();
    m_bNextStepPending = true;
}

void CZarvoRun::OnChildStarted(intptr_t protocol)
{
    // A child reported again with the same handle keeps its last step, so that step is not printed
    // twice. A new handle resets it to -1, so the new child's first step is shown even if its
    // number equals the last one of the child before.
    if (protocol != m_child)
    {
        m_child = protocol;
        m_nLastChildStep = -1;
    }
}

bool CZarvoRun::AnswerWellSelection(long& row, long& column)
{
    row = 0;
    column = 14;
    return true;
}

bool CZarvoRun::AnswerFileWriteError()
{
    return m_pSamples && m_pSamples->AnswerFileWriteError();
}

int CZarvoRun::AnswerClusteringProgress()
{
    // The count goes up before it is compared, so counting from zero a cancelClusteringAt of 3
    // answers 1 on the third call and 0 on the others. The value 0 is never met by that count and
    // lets the analysis run through.
    return ++m_nClusteringProgressCalls == m_options.cancelClusteringAt ? 1 : 0;
}

// Lifts the limit set by diskBytes. The service functions installed in Setup share this number, so
// the next write already sees the room. Without a limit there is no number and nothing to do. Half
// the largest value is also what paths off the limited disk report, and it leaves room for callers
// that add to it.
void CZarvoRun::FreeDisk()
{
    if (m_pFreeBytes)
        m_pFreeBytes->store(std::numeric_limits<qint64>::max() / 2);
}

// The buffer comes without a size and is taken to hold 260 bytes, the ending zero included: a path
// of 259 bytes fits, while one of 260 is refused, not cut short. The length is counted in bytes of
// the local encoding, so an accented letter may take more than one. False also means that no
// recording was given.
bool CZarvoRun::AnswerRawFileName(char* buffer)
{
    if (!buffer || m_options.instrument.sim.recording.isEmpty())
        return false;
    const QByteArray path = QFileInfo(m_options.instrument.sim.recording).absoluteFilePath().toLocal8Bit();
    if (path.size() >= 260)
        return false;
    std::memcpy(buffer, path.constData(), static_cast<size_t>(path.size()) + 1);
    return true;
}

// The wall clock starts in Run, so the time spent in Setup does not count towards pauses or the
// limit.
double CZarvoRun::InstrumentMs() const
{
    return ZarvoRunHost::InstrumentMs(m_wall.elapsed());
}

int CZarvoRun::TrayCommandCount() const
{
    return m_pSim ? static_cast<int>(m_pSim->TrayCommands().size()) : 0;
}

// Returns an empty text on success, else the reason. It may stop half-way: the handles gathered so
// far stay in the members, and Finish releases whichever of them are set. The simulator has to be
// plugged in before the driver is made, and the driver has to be initialised before CreateEngine
// gets it.
QString CZarvoRun::Setup()
{
    // Set before the library is loaded, so that call-backs made while it starts already find the
    // run.
    Current() = this;
    ZarvoClock::SetTimeScale(m_options.instrument.timeScale);
    // Local: the build's names stay its own; everything it shares with this program comes through the
    // platform library both link.
    m_library = dlopen(QFile::encodeName(m_options.library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return QStringLiteral("cannot open %1: %2").arg(m_options.library, QString::fromLocal8Bit(dlerror()));
    std::vector<const char*> missing;
    ZarvoLoader::Resolve(
        m_api, [this](const char* name) { return dlsym(m_library, name); }, &missing);
    // These three are needed for any run, so a shared object that lacks one of them is turned down
    // here with a message and not called through a null pointer.
    if (!m_api.GetZarvoDLLVersion || !m_api.ZarvoAssayEngine_FindProtocol || !m_api.ZarvoProtocolEngine_StartProtocol)
        return QStringLiteral("%1 is not a library build of the core").arg(m_options.library);
    uint16_t v[4] = {};
    m_api.GetZarvoDLLVersion(&v[0], &v[1], &v[2], &v[3]);
    Line(QStringLiteral("library %1 version %2.%3.%4.%5")
             .arg(QFileInfo(m_options.library).fileName())
             .arg(v[0])
             .arg(v[1])
             .arg(v[2])
             .arg(v[3]));
    // The driver factory starts the library (InitZarvo13); the end of the run terminates it.
    m_bLibraryStarted = m_api.TerminateZarvo13 != nullptr;
    if (m_api.SetQtAppPtr)
        m_api.SetQtAppPtr(QCoreApplication::instance());
    m_api.SetUDAQFormDevicePointer(&m_hostContext);
    // Done before a driver exists: these call-backs belong to the library as a whole and take no
    // handle, unlike the engine's, which CreateEngine registers.
    RegisterCallbacks();

    if (m_options.diskBytes >= 0)
    {
        // A disk that holds only so many more bytes. The platform is shared: the build's writes meet it too.
        auto free = std::make_shared<std::atomic<qint64>>(m_options.diskBytes);
        // Held by the run and by both service functions, so FreeDisk can change it and it lives as
        // long as the last of them.
        m_pFreeBytes = free;
        // With --samples it is the disk of the session's folder; the build's scratch files lie elsewhere.
        const QString disk = m_options.samples.samples > 0 ? QFileInfo(m_options.samples.session).absolutePath() + '/' : QString();
        // The folder itself (the free-space checks ask with it) is on that disk as well as what lies in it.
        const auto elsewhere = [disk](const QString& path)
        { return !disk.isEmpty() && !(QFileInfo(path).absoluteFilePath() + '/').startsWith(disk); };
        // The slash added to both sides makes the folder itself match and keeps its neighbours
        // out: with the disk "/data/run/", the path "/data/run" lies on it and "/data/run2/a" does
        // not. With no disk named, every path counts as being on it.
        ZarvoSystem::Services services;
        services.freeBytes = [free, elsewhere](const QString& path)
        { return elsewhere(path) ? std::numeric_limits<qint64>::max() / 2 : free->load(); };
        services.writeAllowance = [free, elsewhere](const QString& path, qint64 bytes)
        {
            if (elsewhere(path))
                return bytes;
            qint64 left = free->load();
            qint64 taken = 0;
            // Takes as much as is left, up to the whole request: with 100 bytes free, a write of
            // 60 gets 60, the next of 60 gets 40 and a third gets 0. When another thread changes
            // the number in between, the exchange fails, loads the new value into left and the
            // share is worked out again.
            do
                taken = std::clamp<qint64>(left, 0, bytes);
            while (!free->compare_exchange_weak(left, left - taken));
            return taken;
        };
        ZarvoSystem::SetServices(services);
    }
    if (m_api.CreateZarvoCheckAssayEngine && m_api.ZarvoCheck_WritePlaybackSettings)
    {
        // Made before the simulator is plugged in, because for playback the check prepares the
        // recording's settings first.
        m_pCheck = std::make_unique<CZarvoRunCheck>(*this, m_options.check);
        if (m_options.instrument.sim.kind == QLatin1String("playback"))
            if (const QString error = m_pCheck->PrepareInstrument(m_options.instrument.sim.recording); !error.isEmpty())
                return error;
    }
    const CZarvoRunSim::Config& sim = m_options.instrument.sim;
    for (auto it = sim.concentrations.cbegin(); it != sim.concentrations.cend(); ++it)
        Line(QStringLiteral("truth well %1 concentration %2 channel %3 scale %4")
                 .arg(it.key())
                 .arg(it.value())
                 .arg(sim.concentrationChannel)
                 .arg(CZarvoRunWellSource::Scale(it.value()), 0, 'g', 9));
    if (const QString error = ZarvoRunHost::Plug(m_options.instrument, m_pSim); !error.isEmpty())
        return error;
    // The simulator decides the driver: a USB one takes the 96 driver, the kind "single-tube" the
    // plain one, and everything else the detached one. The later driver calls are the same for all
    // three.
    if (m_pSim->IsUsb())
        m_driver = m_api.CreateZarvoInstrumentDriverTivan96();
    else if (m_options.instrument.sim.kind == QLatin1String("single-tube"))
        m_driver = m_api.CreateZarvoInstrumentDriverTivan();
    else
        m_driver = m_api.CreateZarvoInstrumentDriverDetached();
    if (!m_driver)
        return QStringLiteral("the build made no instrument driver");
    // A blue-laser build in demo mode, as its module programs set it: raw-file selection, demo mode 1, and
    // the channel count the host supports.
    const bool bluePlayback = m_options.instrument.sim.kind == QLatin1String("playback") && m_api.ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode;
    if (bluePlayback)
    {
        m_api.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(m_driver, true);
        m_api.ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode(m_driver, 1);
    }
    // Connect and Initialize return 0 on success, while CanConnect returns a truth value.
    if (!m_api.ZarvoInstrumentDriverTivan_CanConnect(m_driver) || m_api.ZarvoInstrumentDriverTivan_Connect(m_driver) != 0)
        return QStringLiteral("the instrument driver cannot connect");
    if (const int result = m_api.ZarvoInstrumentDriverTivan_Initialize(m_driver); result != 0)
        return QStringLiteral("the instrument driver did not start (%1)").arg(result);
    // The channel count is given only after Initialize has succeeded, whereas the demo settings
    // above go in before the driver connects.
    if (bluePlayback)
        m_api.ZarvoInstrumentDriver_SetNumChannelsSupported(m_driver, m_options.instrument.sim.channels);
    char name[128] = "";
    m_api.ZarvoInstrumentDriverTivan_GetInstrumentName(m_driver, name, sizeof name);
    Line(QStringLiteral("instrument %1").arg(QString::fromLatin1(name)));
    return CreateEngine();
}

// The build's own factory: each build names its engine's.
QString CZarvoRun::CreateEngine()
{
    // The first factory found in this order wins, so a build that exports several gets the engine
    // tested first; moving a branch can change the engine such a build runs with. The result
    // starts at -1, which is what gets printed if a factory does not set it. It is for the reader
    // only: a null handle, checked after the chain, is what counts as failure.
    if (m_api.CreateZarvoCleanShutdownAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoCleanShutdownAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine CreateZarvoCleanShutdownAssayEngine result %1").arg(result));
    }
    else if (m_api.CreateZarvoSallowmarAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoSallowmarAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine CreateZarvoSallowmarAssayEngine result %1").arg(result));
        if (m_engine)
            Line(QStringLiteral("can acquire %1").arg(m_api.ZarvoSallowmarAssayEngine_CanAcquire(m_engine) ? 1 : 0));
    }
    else if (m_api.CreateZarvo5ParamSolvanePlusAssayEngine)
    {
        // The single-tube instrument takes the build's variant engine.
        const bool tube = m_options.instrument.sim.kind == QLatin1String("single-tube");
        // Both factories are called without a further check, so a build with the plain one is
        // expected to have the variant as well when the single-tube kind is chosen.
        int result = -1;
        m_engine = tube ? m_api.CreateZarvo5ParamSolvanePlusAssayEngineTivan(m_driver, &result)
                        : m_api.CreateZarvo5ParamSolvanePlusAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine %1 result %2")
                 .arg(tube ? QStringLiteral("CreateZarvo5ParamSolvanePlusAssayEngineTivan")
                           : QStringLiteral("CreateZarvo5ParamSolvanePlusAssayEngine"))
                 .arg(result));
    }
    else if (m_api.CreateZarvoDrevaneAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoDrevaneAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine CreateZarvoDrevaneAssayEngine result %1").arg(result));
        if (m_engine)
        {
            Line(QStringLiteral("can acquire %1").arg(m_api.ZarvoDrevaneAssayEngine_CanAcquire(m_engine) ? 1 : 0));
            if (m_options.mode >= 0)
                m_api.ZarvoDrevaneAssayEngine_SetDrevaneMode(m_engine, m_options.mode);
        }
    }
    else if (m_api.CreateZarvoKelvaraAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoKelvaraAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine CreateZarvoKelvaraAssayEngine result %1").arg(result));
        if (m_engine)
            Line(QStringLiteral("can acquire %1").arg(m_api.ZarvoKelvaraAssayEngine_CanAcquire(m_engine) ? 1 : 0));
    }
    else if (const auto blue = BlueFactory(m_api); blue.second)
    {
        // The blue-laser builds' factories: the engine, and Initialize's result in the integer.
        int result = -1;
        m_engine = blue.second(m_driver, &result);
        Line(QStringLiteral("engine %1 result %2").arg(QLatin1String(blue.first)).arg(result));
        if (m_engine && m_api.ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback)
            m_api.ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback(m_engine, &Host::DisplayUpdate);
    }
    else if (m_api.CreateZarvoFerrowinClusteringAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoFerrowinClusteringAssayEngine(m_driver, &Host::ClusteringProgress,
                                                                   &Host::ClusteringLog, &result);
        Line(QStringLiteral("engine CreateZarvoFerrowinClusteringAssayEngine result %1").arg(result));
    }
    else if (m_api.CreateZarvoSybrathAssayEngine)
    {
        m_engine = m_api.CreateZarvoSybrathAssayEngine(m_driver);
        Line(QStringLiteral("engine CreateZarvoSybrathAssayEngine"));
    }
    else if (m_api.CreateZarvoQuenmorTivanAssayEngine)
    {
        int result = -1;
        m_engine = m_api.CreateZarvoQuenmorTivanAssayEngine(m_driver, &result);
        Line(QStringLiteral("engine CreateZarvoQuenmorTivanAssayEngine result %1").arg(result));
        if (m_engine)
            m_api.ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(m_engine, &Host::DisplayUpdate);
    }
    else if (m_api.CreateZarvoBrastelAssayEngine)
    {
        m_engine = m_api.CreateZarvoBrastelAssayEngine(m_driver);
        Line(QStringLiteral("engine CreateZarvoBrastelAssayEngine"));
    }
    else if (m_api.CreateZarvoCheckAssayEngine)
    {
        m_engine = m_api.CreateZarvoCheckAssayEngine(m_driver);
        Line(QStringLiteral("engine CreateZarvoCheckAssayEngine"));
    }
    else if (m_api.CreateZarvoTestAssayEngine)
    {
        // The test builds of each generation.
        m_engine = m_api.CreateZarvoTestAssayEngine(m_driver);
        Line(QStringLiteral("engine CreateZarvoTestAssayEngine"));
    }
    // From here on the engine exists, and its call-backs are registered before the script, the
    // settings or a protocol can cause one.
    if (!m_engine)
        return QStringLiteral("the build made no engine");
    using namespace Host;
    const ZarvoLoader::Functions& f = m_api;
    f.ZarvoAssayEngine_RegisterLoadSampleMsgCallback(m_engine, &LoadSampleMsg);
    f.ZarvoAssayEngine_RegisterAbortProtocolCallback(m_engine, &AbortProtocol);
    f.ZarvoAssayEngine_RegisterWorkListErrMsgCallback(m_engine, &WorkListErrMsg);
    f.ZarvoAssayEngine_RegisterShowSlectedWellCallback(m_engine, &ShowSlectedWell);
    f.ZarvoAssayEngine_RegisterStartSamplingCallback(m_engine, &StartSampling);
    f.ZarvoAssayEngine_RegisterStartingNextReplicateCallback(m_engine, &StartingNextReplicate);
    f.ZarvoAssayEngine_RegisterSamplingRunCompleteCallback(m_engine, &SamplingRunComplete);
    f.ZarvoAssayEngine_RegisterTraySelection(m_engine, &TraySelection);
    f.ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(m_engine, &SequencerProtocolComplete);
    f.ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback(m_engine, &CheckSequencerProtocolComplete);
    f.ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback(m_engine, &SetPauseResumeBtnText);
    f.ZarvoAssayEngine_RegisterStartBackflushCallback(m_engine, &StartBackflush);
    f.ZarvoAssayEngine_RegisterBackflushCompleteCallback(m_engine, &BackflushComplete);
    f.ZarvoAssayEngine_RegisterStartQuickCleanCallback(m_engine, &StartQuickClean);
    f.ZarvoAssayEngine_RegisterQuickCleanCompleteCallback(m_engine, &QuickCleanComplete);
    f.ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback(m_engine, &BackFlushWellSelection);
    f.ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback(m_engine, &QuickCleanWellSelection);
    f.ZarvoAssayEngine_RegisterDisplayDialogCallback(m_engine, &DisplayDialog);
    f.ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback(m_engine, &DisplayFileWriteError);
    f.ZarvoAssayEngine_RegisterSetSampleInfoCallback(m_engine, &SetSampleInfo);
    f.ZarvoAssayEngine_RegisterPrepareForNextReplicateCallback(m_engine, &PrepareForNextReplicate);
    f.ZarvoAssayEngine_RegisterStartAdjustSettingsCallback(m_engine, &StartAdjustSettings);
    f.ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback(m_engine, &AdjustSettingsComplete);
    f.ZarvoAssayEngine_RegisterAdjustSettingsAbortedCallback(m_engine, &AdjustSettingsAborted);
    f.ZarvoAssayEngine_RegisterDisplaySettingsCallback(m_engine, &DisplaySettings);
    f.ZarvoAssayEngine_RegisterStartNewSessionCallback(m_engine, &StartNewSession);
    f.ZarvoAssayEngine_RegisterGetWorklistFileNameCallback(m_engine, &GetWorklistFileName);
    f.ZarvoAssayEngine_RegisterDisplayFCSLogMsgCallback(m_engine, &DisplayFCSLogMsg);
    f.ZarvoAssayEngine_RegisterUpdateDisplayForInstTypeCallback(m_engine, &UpdateDisplayForInstType);
    f.ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback(m_engine, &PromptZarvoCheckTubes);
    if (f.RegisterCallback_ZarvoMessageBox)
        f.RegisterCallback_ZarvoMessageBox(reinterpret_cast<void*>(&MessageBox));
    if (m_pCheck)
        if (const QString error = m_pCheck->PrepareEngine(); !error.isEmpty())
            return error;
    if (!m_options.acquire.wells.isEmpty())
    {
        m_pAcquire = std::make_unique<CZarvoRunAcquire>(*this, m_options.acquire);
        // An early instrument's recording length is known to the simulator only, so it is handed
        // over before PrepareEngine.
        if (m_pSim && m_pSim->IsEarly())
            m_pAcquire->SetRecordingFrames(m_pSim->RecordingFrames());
        if (const QString error = m_pAcquire->PrepareEngine(); !error.isEmpty())
            return error;
    }
    else if (!m_options.acquire.session.isEmpty() && m_options.samples.samples == 0)
    {
        // --samples appends its own samples to the session.
        m_pAcquire = std::make_unique<CZarvoRunAcquire>(*this, m_options.acquire);
        // Opens the session without wells to acquire. The two handles are not wanted here, which
        // is why null is passed; RunCalls gets the session from the acquisition object.
        if (!m_pAcquire->NewSession(nullptr, nullptr))
            return QStringLiteral("the session %1 could not be opened").arg(m_options.acquire.session);
        Line(QStringLiteral("session %1 opened").arg(m_options.acquire.session));
    }
    // The script goes in before the settings, so where both touch the same value the settings have
    // the last word.
    if (const QString error = m_options.script.Apply(f, m_engine); !error.isEmpty())
        return error;
    if (const QString error = m_options.settings.Apply(f, m_engine, [this](const QString& text) { Line(text); });
        !error.isEmpty())
        return error;
    if (m_options.samples.samples > 0)
    {
        // The plate instrument plays the recording anew in each sample; playback goes on through it.
        qint64 frames = m_pSim->RecordingFrames();
        // Other than USB, the length is counted from the recording itself. If the file cannot be
        // opened, the simulator's number stands.
        if (!m_pSim->IsUsb() && !m_options.instrument.sim.recording.isEmpty())
        {
            CZarvoSimRecordingSource probe;
            if (probe.Open(m_options.instrument.sim.recording, nullptr))
                frames = probe.FrameCount();
        }
        m_pSamples = std::make_unique<CZarvoRunSamples>(*this, m_options.samples, frames);
    }
    if (m_options.parkGiven && f.ZarvoCleanShutdownAssayEngine_SetParkingLocation)
        f.ZarvoCleanShutdownAssayEngine_SetParkingLocation(m_engine, m_options.parkRow, m_options.parkColumn);
    if (m_options.addPeak)
    {
        // The call is optional in a build, so asking for it where it is absent is an error and not
        // a silent skip. The same holds for the baseline functions below.
        if (!f.InitAddPeak)
            return QStringLiteral("%1 has no add-peak call-back (InitAddPeak)").arg(m_options.library);
        Line(QStringLiteral("InitAddPeak -> %1").arg(f.InitAddPeak(0, 0, 0, 0, 0, &Host::AddPeak)));
    }
    if ((m_options.baselinePhase && !f.SetBaselinePhase) || (m_options.computeBaseline && !f.ComputeBaseline))
        return QStringLiteral("%1 has no baseline phase (SetBaselinePhase, ComputeBaseline)").arg(m_options.library);
    return RunCalls(CZarvoRunCalls::Phase::Before);
}

// The handles are collected anew for each phase, because the protocol changes with every start and
// the session exists only with an acquisition object; it is passed as 0 otherwise. The step number
// matters in the step phase.
QString CZarvoRun::RunCalls(CZarvoRunCalls::Phase phase, int step)
{
    ZarvoLoader::CallHandles handles;
    handles.engine = m_engine;
    handles.driver = m_driver;
    handles.protocol = m_protocol;
    handles.session = m_pAcquire ? m_pAcquire->Session() : 0;
    return m_options.calls.Run(phase, m_api, handles, [this](const QString& text) { Line(text); }, step);
}

void CZarvoRun::RegisterCallbacks()
{
    using namespace Host;
    const ZarvoLoader::Functions& f = m_api;
    f.ZarvoLoadDriver_RegisterShowTrayStatusCallback(&ShowTrayStatus);
    f.ZarvoLoadDriver_RegisterWorklistAbortCallback(&WorklistAbort);
    f.ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(&ShowLoadErrMesg);
    f.ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(&ShowEjectedTrayWarning);
    f.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&ShowProtocolStatusMsg);
    f.ZarvoTivan96_RegisterLogWorklistMessageCallback(&LogWorklistMessage);
    f.ZarvoRunDriver_RegisterGetRAWFileNameCallback(&GetRAWFileName);
    f.ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback(&AutoLoaderStateChanged);
}

// Prints a step once, when its number differs from lastStep, and returns its text; in all other
// cases the result is empty. Numbers of 0 or less are passed over without touching lastStep. After
// step 3, seeing 3 again gives nothing, and seeing 4 prints "step 4" with its description. A step
// that begins and ends between two looks is not seen, which is why Poll runs after each pass of
// the event loop.
QString CZarvoRun::WatchSteps(intptr_t protocol, int& lastStep, const char* prefix)
{
    if (!protocol)
        return {};
    const int step = m_api.ZarvoProtocol_GetStepNumber(protocol);
    if (step == lastStep || step <= 0)
        return {};
    lastStep = step;
    char description[256] = "";
    m_api.ZarvoProtocol_GetStepDescription(protocol, description, sizeof description);
    const QString text = QString::fromLatin1(description);
    Line(QStringLiteral("%1%2 %3").arg(QLatin1String(prefix)).arg(step).arg(text));
    return text;
}

void CZarvoRun::Pause()
{
    // Cleared before the library is called, so a line printed meanwhile that matches the trigger
    // again leaves a new request standing.
    m_bPausePending = false;
    if (IsSequencer())
        m_api.ZarvoAssayEngine_PauseSequencerProtocol(m_engine);
    else
        m_api.ZarvoProtocolEngine_SuspendProtocol(m_engine, m_protocol);
    m_bPaused = true;
    // Kept in instrument time, the unit of pauseMs, so the length of the pause follows the time
    // scale.
    m_dPausedAtMs = InstrumentMs();
    Line(QStringLiteral("paused: status %1, %2 tray commands")
             .arg(m_api.ZarvoProtocol_GetStatus(m_protocol))
             .arg(TrayCommandCount()));
}

void CZarvoRun::Resume()
{
    m_bPaused = false;
    Line(QStringLiteral("resuming: status %1, %2 tray commands")
             .arg(m_api.ZarvoProtocol_GetStatus(m_protocol))
             .arg(TrayCommandCount()));
    // A sequencer is resumed by the same call that paused it, so the call acts as a switch: an
    // extra one would pause the run again. A single protocol has separate calls for the two.
    if (IsSequencer())
        m_api.ZarvoAssayEngine_PauseSequencerProtocol(m_engine);
    else
        m_api.ZarvoProtocolEngine_ResumeProtocol(m_engine, m_protocol);
}

// What the instrument did, as it happens, among the call-backs.
void CZarvoRun::ShowDeviceEvents()
{
    // The list is a copy of everything so far, and the index remembers how much of it was shown:
    // after 5 events a list of 7 prints the last two. Events that a trigger adds during the loop
    // are not in the copy and come out next time.
    const QStringList events = m_pSim ? m_pSim->DeviceEvents() : QStringList();
    for (qsizetype i = m_nDeviceEventsShown; i < events.size(); ++i)
        Line(QStringLiteral("device %1").arg(events[i]));
    m_nDeviceEventsShown = events.size();
}

// The instrument's raw-data rate, whenever it differs from the last one shown.
void CZarvoRun::ShowRawDataRate()
{
    if (!m_driver)
        return;
    if (const int rate = m_api.ZarvoRunDriverDriverTivan_GetRawDataRate(m_driver); rate != m_nLastRawDataRate)
    {
        m_nLastRawDataRate = rate;
        Line(QStringLiteral("raw data rate %1").arg(rate));
    }
}

// One look at the run, made between two passes of the event loop and so outside any library
// call-back. It serves the simulator, prints what changed, then carries out the pending requests
// and finally decides whether the protocol has ended. The order matters: steps are printed before
// requests are handled, so a trigger that matches a step line takes effect in the same pass.
void CZarvoRun::Poll()
{
    if (m_bFinished)
        return;
    m_pSim->Service();
    ShowDeviceEvents();
    if (m_pCheck)
        m_pCheck->Poll();
    // Remembered because WatchSteps changes m_nLastStep, and the calls for a step must run once,
    // on the pass in which it is first seen.
    const int before = m_nLastStep;
    // A prompt given as the step's text (no dialog) waits for the operator as a dialog does.
    if (const QString text = WatchSteps(m_protocol, m_nLastStep, "step "); text.startsWith(QLatin1String("MSG::")))
        OnDialog(text);
    if (m_nLastStep != before && m_options.calls.HasStep(m_nLastStep) && m_strStepCallError.isEmpty())
    {
        // What the instrument did so far comes before the calls, so their effect follows them.
        ShowDeviceEvents();
        // An error does not end the protocol: it is kept, further step calls are skipped, and Run
        // reports it once the protocols are over.
        m_strStepCallError = RunCalls(CZarvoRunCalls::Phase::Step, m_nLastStep);
        ShowDeviceEvents();
    }
    ShowRawDataRate();
    WatchSteps(m_child, m_nLastChildStep, "child step ");
    if (m_bNextStepPending)
    {
        // Cleared first, because NextStep may lead straight to another dialog, whose call-back
        // sets the flag again; clearing it afterwards would lose that prompt and the protocol
        // would wait for good.
        m_bNextStepPending = false;
        // The dialog's protocol: the child when one runs, else the started protocol.
        const intptr_t target =
            m_child && m_api.ZarvoProtocol_GetStatus(m_child) == 1 ? m_child : m_protocol;
        Line(QStringLiteral("next step: %1").arg(m_api.ZarvoProtocol_NextStep(target)));
    }
    if (m_bStopPending)
    {
        m_bStopPending = false;
        // Noted so that Run does not take the missing completion for a failure.
        m_bStopped = true;
        Line(QStringLiteral("stopping"));
        m_api.ZarvoAssayEngine_StopSequencerProtocol(m_engine);
    }
    if (m_bAbortChildPending)
    {
        // m_bAborted stays untouched here, so Run still expects the sequencer to reach its own
        // end.
        m_bAbortChildPending = false;
        // A child the operator aborts: the sequence it belongs to goes on.
        Line(QStringLiteral("aborting the child: %1").arg(m_api.ZarvoProtocolEngine_AbortProtocol(m_engine, m_child)));
    }
    if (m_bAbortPending)
    {
        m_bAbortPending = false;
        // Tells Run that the early end was asked for. The protocol is not finished yet: the loop
        // goes on until its status shows that it has ended.
        m_bAborted = true;
        Line(QStringLiteral("aborting"));
        if (IsSequencer())
            m_api.ZarvoAssayEngine_AbortSequencerProtocol(m_engine);
        else
            m_api.ZarvoProtocolEngine_AbortProtocol(m_engine, m_protocol);
    }
    // The acquisition object comes before the samples, and its wish to go on is taken up right
    // after both have had their turn.
    if (m_pAcquire)
        m_pAcquire->Poll();
    if (m_pSamples)
        m_pSamples->Poll(m_protocol);
    if (m_pAcquire && m_pAcquire->TakeResumeRequest())
        Line(QStringLiteral("resuming the sequencer: %1").arg(m_api.ZarvoProtocolEngine_ResumeProtocol(m_engine, m_protocol)));
    if (m_bPausePending)
        Pause();
    // With a pauseMs of 0 the run pauses and resumes within one pass.
    if (m_bPaused && InstrumentMs() - m_dPausedAtMs >= m_options.pauseMs)
        Resume();
    const int status = m_api.ZarvoProtocol_GetStatus(m_protocol);
    // Status 1 and 2 count as still going. A paused protocol may report another status, so the
    // flag keeps the loop alive until Resume.
    const bool running = status == 1 || status == 2 || m_bPaused;
    // The limit is in instrument minutes and covers all starts together: 30 minutes are 1,800,000
    // ms since Run began. Reaching it ends the loop as well, and Run tells the two cases apart by
    // testing the time again.
    if (!running || InstrumentMs() > m_options.limitMinutes * 60000.0)
    {
        m_bFinished = true;
        Line(QStringLiteral("protocol ended: status %1 after %2 instrument s")
                 .arg(status)
                 .arg(InstrumentMs() / 1000.0, 0, 'f', 0));
    }
}

// Returns 0 for a good run, 1 when the time limit was passed, 2 when a protocol was not found or
// did not start, and 3 when it ended early without being asked to. Errors with a text go through
// Fail. The closing steps are in a fixed order: calls of the After phase, then samples,
// acquisition and check.
int CZarvoRun::Run()
{
    // Nothing to start: only the calls of the Before phase, made in Setup, and those of the After
    // phase take place.
    if (m_options.start.isEmpty() && !m_pSamples)
    {
        if (const QString error = RunCalls(CZarvoRunCalls::Phase::After); !error.isEmpty())
            return ZarvoRunHost::Fail(error);
        return 0;
    }
    m_wall.start();
    // The operator may start the protocol again once it has ended, and then the next one named.
    QStringList starts;
    // Each name is repeated before the next one: two names A and B with runs at 2 give A, A, B, B.
    // A count below 1 still starts each once.
    for (const QString& name : m_options.start.split(QLatin1Char('\n')))
        for (int run = 1; run <= std::max(m_options.runs, 1); ++run)
            starts << name;
    if (m_pSamples)
    {
        // The samples bring their own list, which replaces the one built from the options.
        starts = m_pSamples->Starts();
        if (const QString error = m_pSamples->Open(); !error.isEmpty())
            return ZarvoRunHost::Fail(error);
    }
    if (m_options.baselinePhase)
    {
        // A second of the instrument's raw data drained by the library before the protocol runs, as the
        // early hosts measure baselines before sampling.
        Line(QStringLiteral("SetBaselinePhase start -> %1").arg(m_api.SetBaselinePhase(m_driver, true)));
        // The event loop has to keep turning here, since the simulator's data and the library's
        // timers depend on it; sleeping for the second would drain nothing.
        const double until = InstrumentMs() + 1000.0;
        while (InstrumentMs() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Line(QStringLiteral("SetBaselinePhase stop -> %1").arg(m_api.SetBaselinePhase(m_driver, false)));
    }
    for (const QString& name : starts)
    {
        // Reset so that a failed search cannot leave the handle of the protocol before.
        m_protocol = 0;
        m_strRunning = name;
        if (m_pSamples)
            m_pSamples->BeforeStart(name);
        if (m_api.ZarvoAssayEngine_FindProtocol(m_engine, name.toLatin1().constData(), &m_protocol) != 0 ||
            !m_protocol)
        {
            Line(QStringLiteral("no protocol \"%1\"").arg(name));
            return 2;
        }
        // The rate the protocol starts from, before a step of it can change it between two looks.
        ShowRawDataRate();
        if (const int result = m_api.ZarvoProtocolEngine_StartProtocol(m_engine, m_protocol, 0); result != 0)
        {
            Line(QStringLiteral("\"%1\" did not start (%2)").arg(name).arg(result));
            // The operator closes the session and the result file as they stand.
            if (m_pSamples)
                m_pSamples->Finish();
            return 2;
        }
        Line(QStringLiteral("started \"%1\"").arg(name));
        m_bStarted = true;
        // Both are reset for each start: a finished flag left set would skip the loop, and an old
        // step number would hide the first step of a protocol that begins with the number the last
        // one ended on.
        m_bFinished = false;
        m_nLastStep = -1;
        // One pass of the event loop runs each due timer once, so every step a protocol passes through is
        // seen between two passes.
        while (!m_bFinished)
        {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Poll();
        }
        // Shows what the instrument did during the last pass, after Poll had already looked,
        // before the samples are told of the end.
        ShowDeviceEvents();
        if (m_pSamples)
            m_pSamples->AfterEnd(name);
        // Once the time is used up, the remaining starts are dropped.
        if (InstrumentMs() > m_options.limitMinutes * 60000.0)
            break;
    }
    if (m_options.computeBaseline)
    {
        int32_t fsc = 0, pm1 = 0, pm2 = 0;
        const int result = m_api.ComputeBaseline(&fsc, &pm1, &pm2);
        Line(QStringLiteral("ComputeBaseline -> %1: FSC=%2, PM1=%3, PM2=%4").arg(result).arg(fsc).arg(pm1).arg(pm2));
    }
    Line(QStringLiteral("wall time %1 ms").arg(m_wall.elapsed()));
    // Comes before the test of the limit, so a failed call is what gets reported when both
    // happened.
    if (!m_strStepCallError.isEmpty())
        return ZarvoRunHost::Fail(m_strStepCallError);
    if (InstrumentMs() > m_options.limitMinutes * 60000.0)
    {
        Line(QStringLiteral("the run did not end within %1 instrument minutes").arg(m_options.limitMinutes));
        return 1;
    }
    // The calls after acquisition see the session still open.
    if (const QString error = RunCalls(CZarvoRunCalls::Phase::After); !error.isEmpty())
        return ZarvoRunHost::Fail(error);
    if (m_pSamples)
    {
        if (const QString error = m_pSamples->Finish(); !error.isEmpty())
            return ZarvoRunHost::Fail(error);
    }
    if (m_pAcquire)
    {
        if (const QString error = m_pAcquire->Finish(); !error.isEmpty())
            return ZarvoRunHost::Fail(error);
    }
    if (m_pCheck)
    {
        // The check passes as complete only if the sequencer reported its end and no abort
        // call-back came, whoever asked for the abort.
        if (const QString error = m_pCheck->Finish(m_bSequencerComplete && m_nAbortCallbacks == 0); !error.isEmpty())
            return ZarvoRunHost::Fail(error);
    }
    // A run left to itself must end as its protocol ends: a sequencer with its complete call-back.
    const bool asked = m_bAborted || m_bStopped;
    // An abort call-back nobody asked for means that the library gave up by itself.
    if (!asked && m_nAbortCallbacks > 0)
        return 3;
    if (!asked && IsSequencer() && !m_bSequencerComplete)
        return 3;
    return 0;
}

// Takes things down in the reverse of the order they were made: engine, driver, simulator,
// library. The logs are written first, while the simulator still has them. Handles are set to 0
// and the started flag is cleared, so calling this again, or after a Setup that stopped early,
// releases nothing twice.
void CZarvoRun::Finish()
{
    if (m_pSim)
        ZarvoRunHost::WriteLogs(m_options.instrument, *m_pSim);
    if (m_engine && m_api.ShutdownZarvoAssayEngine)
        m_api.ShutdownZarvoAssayEngine(m_engine);
    m_engine = 0;
    if (m_driver)
    {
        m_api.ZarvoInstrumentDriverTivan_Shutdown(m_driver);
        m_api.ZarvoInstrumentDriverTivan_Disconnect(m_driver);
        m_api.DestroyZarvoInstrumentDriverTivan(m_driver);
    }
    m_driver = 0;
    // The driver is shut down and disconnected before this, since until then it may still talk to
    // the simulator.
    m_pSim.reset();
    m_pCheck.reset();
    // The platform's services are shared by the whole program, so the limited disk must not
    // outlast the run.
    ZarvoSystem::ResetServices();
    if (m_bLibraryStarted && m_api.TerminateZarvo13)
        m_api.TerminateZarvo13();
    m_bLibraryStarted = false;
    // The library stays loaded: Qt may still hold its objects' meta data until the process ends.
}
