#include "legacy/CZarvoLegacyRun.h"
#include "legacy/CZarvoLegacyRunDetail.h"

#include "legacy/CZarvoLegacyCheckRun.h"

#include "CZarvoRunHost.h"
#include "CZarvoRunSettings.h"
#include "ZarvoRunConcentration.h"
#include "Zarvo30Calls.h"
#include "Zarvo30Loader.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoWords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

// The helpers are external (Detail) so that the command line's file can start the runs.
namespace ZarvoLegacyRun::Detail
{
using ZarvoRunHost::Fail;
using EngineFactory = intptr_t (*)(intptr_t driver);
using GateCount = int32_t (*)(intptr_t engine);
using GateName = int32_t (*)(intptr_t engine, int32_t gate, char* buffer, int32_t size);
using RawRate = int32_t (*)(intptr_t engine);

// The ten legacy event parameters, in the repository's order.
constexpr const char* kParameters[] = {"FSCMax",  "FSCWidth",  "PM1Max",    "PM1Width",  "PM2Max",
                                       "PM2Width", "TimeMax", "FSCLogMax", "PM1LogMax", "PM2LogMax"};
// A protocol still running after this much instrument time has hung.
constexpr qint64 kProtocolLimitMs = 3600 * 1000;
constexpr qint64 kPollMs = 50;
// The operator's OK on the tray link's message: three of the link's 100 ms ticks.
constexpr qint64 kOperatorOkMs = 300;
// Clock ms for instrument ms, at least one.
qint64 OperatorMs(qint64 instrumentMs)
{
    return std::max<qint64>(1, static_cast<qint64>(std::ceil(static_cast<double>(instrumentMs) / ZarvoClock::TimeScale())));
}
// The operator ends a live adjustment ("Adjust Settings..." that allows the next step) after this long.
constexpr qint64 kOperatorAdjustMs = 3000;

QByteArray g_recording;
Host g_host;

double NowInstrumentMs()
{
    return static_cast<double>(ZarvoClock::MonotonicMs()) * ZarvoClock::TimeScale();
}

void Print(const QString& line)
{
    ZarvoRunHost::Print(line);
    if (g_host.stopAt.Matches(line))
        g_host.stopPending = true;
    if (g_host.trayErrorAt.Matches(line) && g_host.sim)
        g_host.sim->SetTrayErrorReply(g_host.trayErrorCode, 1);
}

QString Text(const char* text)
{
    // A call-back's text on one line: its line feeds written as backslash and n.
    return text ? QString::fromLatin1(text).replace(QLatin1Char('\n'), QLatin1String("\\n")) : QStringLiteral("(null)");
}

void Callback(const QString& nameAndArguments)
{
    Print(ZarvoRunHost::CallbackLine(nameAndArguments));
}

namespace Callbacks
{
bool LoadSampleMsg(intptr_t)
{
    Callback(QStringLiteral("LoadSampleMsg => %1").arg(g_host.loadSampleAnswer ? "yes" : "no"));
    return g_host.loadSampleAnswer;
}
// Where the check sample stands; --cancel-prompt declines this question too.
bool PromptZarvoCheckTubes(intptr_t, int* row, int* column)
{
    if (!g_host.loadSampleAnswer)
    {
        Callback(QStringLiteral("PromptZarvoCheckTubes => no"));
        return false;
    }
    *row = g_host.check.row;
    *column = g_host.check.column;
    Callback(QStringLiteral("PromptZarvoCheckTubes => %1 %2").arg(*row).arg(*column));
    return true;
}
void AbortProtocol(intptr_t)
{
    Callback(QStringLiteral("AbortProtocol"));
    g_host.aborted = true;
}
void StartAdjustSettings(intptr_t, void*) { Callback(QStringLiteral("StartAdjustSettings")); }
void AdjustSettingsComplete(intptr_t) { Callback(QStringLiteral("AdjustSettingsComplete")); }
void StartingNextReplicate(intptr_t) { Callback(QStringLiteral("StartingNextReplicate")); }
void StartSampling(intptr_t, void*) { Callback(QStringLiteral("StartSampling")); }
void SamplingRunComplete(intptr_t)
{
    Callback(QStringLiteral("SamplingRunComplete"));
    if (g_host.worklistRoad && g_host.recordSample)
        g_host.recordSample();
}
// The worklist road's answers: the file (--worklist-first once, then --worklist), the session, the settings.
bool GetWorklistFileName(intptr_t, char* buffer, int size)
{
    QByteArray name = g_host.worklistFile;
    if (!g_host.worklistFirst.isEmpty())
        name = std::exchange(g_host.worklistFirst, QByteArray());
    const bool given = !name.isEmpty() && buffer && name.size() < size;
    Callback(QStringLiteral("GetWorklistFileName %1 => %2").arg(size).arg(given ? QString::fromLocal8Bit(name) : "no"));
    if (given)
        std::memcpy(buffer, name.constData(), static_cast<size_t>(name.size()) + 1);
    return given;
}
void WorkListErrMsg(intptr_t, const char* text) { Callback(QStringLiteral("WorkListErrMsg %1").arg(Text(text))); }
bool StartNewSession(intptr_t, intptr_t* session, intptr_t* csv)
{
    const bool opened = g_host.startSession && g_host.startSession(session, csv);
    Callback(QStringLiteral("StartNewSession => %1").arg(opened ? "yes" : "no"));
    return opened;
}
int DisplaySettings(int)
{
    Callback(QStringLiteral("DisplaySettings => %1").arg(g_host.displaySettings ? "yes" : "no"));
    return g_host.displaySettings ? 1 : 0;
}
void SetSampleInfo(intptr_t, int number, const char* id, int events, bool, float, float)
{
    Callback(QStringLiteral("SetSampleInfo %1 \"%2\" %3").arg(number).arg(Text(id)).arg(events));
    g_host.sampleInfoPending = true;
    g_host.sampleNumber = number;
    g_host.sampleEvents = events;
    g_host.sampleId = id ? QByteArray(id) : QByteArray();
    if (g_host.worklistRoad && g_host.applySampleInfo)
        g_host.applySampleInfo();
}
void ShowSlectedWell(intptr_t, int row, int column)
{
    Callback(QStringLiteral("ShowSlectedWell %1 %2").arg(row).arg(column));
}
void StartQuickClean(intptr_t, void*) { Callback(QStringLiteral("StartQuickClean")); }
bool TraySelection(intptr_t, short* row, short* column)
{
    Callback(QStringLiteral("TraySelection => %1").arg(
        g_host.selectionSet ? QStringLiteral("%1 %2").arg(g_host.selectedRow).arg(g_host.selectedColumn) : "no"));
    *row = static_cast<short>(g_host.selectedRow);
    *column = static_cast<short>(g_host.selectedColumn);
    return g_host.selectionSet;
}
bool WellSelection(intptr_t, int* row, int* column)
{
    Callback(QStringLiteral("WellSelection => %1").arg(
        g_host.selectionSet ? QStringLiteral("%1 %2").arg(g_host.selectedRow).arg(g_host.selectedColumn) : "no"));
    *row = g_host.selectedRow;
    *column = g_host.selectedColumn;
    return g_host.selectionSet;
}
// The completion call-back, then how long after the completion text it came.
void CleaningComplete(const char* name)
{
    Callback(QLatin1String(name));
    if (g_host.completionShownMs >= 0)
        Print(QStringLiteral("  %1 ms after the completion text").arg(qint64(NowInstrumentMs() - g_host.completionShownMs)));
    g_host.completionShownMs = -1;
}
void QuickCleanComplete(intptr_t) { CleaningComplete("QuickCleanComplete"); }
void BackflushComplete(intptr_t) { CleaningComplete("BackflushComplete"); }
void SequencerProtocolComplete(intptr_t, bool value)
{
    Callback(QStringLiteral("SequencerProtocolComplete %1").arg(value ? "true" : "false"));
}
void CheckSequencerProtocolComplete(intptr_t) { Callback(QStringLiteral("CheckSequencerProtocolComplete")); }
void SetPauseResumeBtnText(intptr_t, bool value)
{
    Callback(QStringLiteral("SetPauseResumeBtnText %1").arg(value ? "true" : "false"));
    // Paused (after the adjustment, for the operator to look at the settings): the operator resumes (on the
    // worklist road only with --auto-resume).
    g_host.resumePending = !value && (!g_host.worklistRoad || g_host.autoResume);
}
int EoSCleaningDlg(intptr_t, const char* text)
{
    Callback(QStringLiteral("EoSCleaningDlg %1").arg(Text(text)));
    const QString answer = g_host.dialogAnswers.value(g_host.dialogs++, QStringLiteral("yes"));
    return answer == QLatin1String("yes") ? 1 : 0;
}
void ShowTrayStatus(intptr_t, const char* text) { Callback(QStringLiteral("ShowTrayStatus %1").arg(Text(text))); }
void ShowProtocolStatusMsg(intptr_t, const char* text, int value, int seconds)
{
    Callback(QStringLiteral("ShowProtocolStatusMsg \"%1\" %2 %3").arg(Text(text)).arg(value).arg(seconds));
    if (g_host.completionShownMs < 0 && text &&
        (std::strcmp(text, "Backflush Completed") == 0 || std::strcmp(text, "Quick Clean Completed") == 0))
        g_host.completionShownMs = NowInstrumentMs();
}
void ShowLoadErrMesg(intptr_t, const char* text) { Callback(QStringLiteral("ShowLoadErrMesg %1").arg(Text(text))); }
// The plate protocols' worklist log, as the host's worklist window shows it.
void LogWorklistMessage(int level, const char* text)
{
    Print(QStringLiteral("worklist log %1 %2").arg(level).arg(Text(text)));
}
// As a host does: the tray link gave the worklist up, so the running sequencer is aborted.
void WorklistAbort(intptr_t)
{
    Callback(QStringLiteral("WorklistAbort"));
    g_host.abortPending = true;
}

// The tray's faults armed for the command that matches, before it is answered.
void TrayCommand(const QByteArray& command)
{
    const QString text = QString::fromLatin1(command);
    if (!g_host.sim)
        return;
    if (g_host.trayErrorAt.Matches(text))
        g_host.sim->SetTrayErrorReply(g_host.trayErrorCode, 1);
    // Silent to the command and to both of its resends, so that its retries run out.
    if (g_host.traySilentAt.Matches(text))
        g_host.sim->SetTraySilent(3);
    if (g_host.trayBadCrcAt.Matches(text))
        g_host.sim->SetTrayWrongCrc(1);
}
// The CFSE engines' parameter layout changed to this instrument type.
int32_t DisplayUpdate(intptr_t, int16_t type)
{
    Callback(QStringLiteral("DisplayUpdate %1").arg(type));
    return 0;
}
} // namespace Callbacks

namespace
{
// The CFSE engines' own call-back, registered as their hosts do right after making them; the functions
// of each assay by the factory's name (the Zarvo25 builds have none).
struct CfseFunctions
{
    int16_t (*type)(intptr_t) = nullptr;
    int32_t (*reset)(intptr_t) = nullptr;
    void (*registerUpdate)(intptr_t, ZarvoCFSEDisplayUpdateCallback) = nullptr;
};

CfseFunctions CfseOf(const ZarvoLegacyLoader::Functions& api, const QByteArray& factoryName)
{
    if (factoryName.contains("Vellox"))
        return {api.ZarvoCFSEVelloxAssayEngine_GetInstrumentType, api.ZarvoCFSEVelloxAssayEngine_ResetAssayParams,
                api.ZarvoCFSEVelloxAssayEngine_RegisterDisplayUpdateCallback};
    if (factoryName.contains("CFSEScreen"))
        return {api.ZarvoQuenmorAssayEngine_GetInstrumentType, api.ZarvoQuenmorAssayEngine_ResetAssayParams,
                api.ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback};
    return {};
}
} // namespace

template <typename F>
ZarvoLegacyEngineCallback Untyped(F* callback)
{
    return reinterpret_cast<ZarvoLegacyEngineCallback>(callback);
}

// The host's call-backs, registered as a plate host registers them; the tray's only on the plate kinds.
void RegisterHost(const ZarvoLegacyLoader::Functions& api, intptr_t engine, bool plate)
{
    using namespace Callbacks;
    api.ZarvoAssayEngine_RegisterLoadSampleMsgCallback(engine, Untyped(&LoadSampleMsg));
    api.ZarvoAssayEngine_RegisterAbortProtocolCallback(engine, Untyped(&AbortProtocol));
    api.ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback(engine, Untyped(&PromptZarvoCheckTubes));
    api.ZarvoAssayEngine_RegisterStartAdjustSettingsCallback(engine, Untyped(&StartAdjustSettings));
    api.ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback(engine, Untyped(&AdjustSettingsComplete));
    api.ZarvoAssayEngine_RegisterStartingNextReplicateCallback(engine, Untyped(&StartingNextReplicate));
    api.ZarvoAssayEngine_RegisterStartSamplingCallback(engine, Untyped(&StartSampling));
    api.ZarvoAssayEngine_RegisterSamplingRunCompleteCallback(engine, Untyped(&SamplingRunComplete));
    api.ZarvoAssayEngine_RegisterSetSampleInfoCallback(engine, Untyped(&SetSampleInfo));
    api.ZarvoAssayEngine_RegisterShowSlectedWellCallback(engine, Untyped(&ShowSlectedWell));
    api.ZarvoAssayEngine_RegisterStartQuickCleanCallback(engine, Untyped(&StartQuickClean));
    api.ZarvoAssayEngine_RegisterQuickCleanCompleteCallback(engine, Untyped(&QuickCleanComplete));
    api.ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(engine, Untyped(&SequencerProtocolComplete));
    api.ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback(engine, Untyped(&CheckSequencerProtocolComplete));
    api.ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback(engine, Untyped(&SetPauseResumeBtnText));
    // The Zarvo25 builds have no end-of-session dialog.
    if (api.ZarvoAssayEngine_RegisterEoSCleaningDlgCallback)
        api.ZarvoAssayEngine_RegisterEoSCleaningDlgCallback(engine, Untyped(&EoSCleaningDlg));
    api.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&ShowProtocolStatusMsg);
    api.ZarvoLoadDriver_RegisterWorklistAbortCallback(&WorklistAbort);
    api.ZarvoTivan96_RegisterLogWorklistMessageCallback(&LogWorklistMessage);
    if (plate)
    {
        api.ZarvoLoadDriver_RegisterShowTrayStatusCallback(&ShowTrayStatus);
        api.ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(&ShowLoadErrMesg);
        api.ZarvoAssayEngine_RegisterTraySelection(engine, Untyped(&TraySelection));
        api.ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback(engine, Untyped(&WellSelection));
        api.ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback(engine, Untyped(&WellSelection));
        api.ZarvoAssayEngine_RegisterBackflushCompleteCallback(engine, Untyped(&BackflushComplete));
    }
}

bool AnswerRawFileName(intptr_t, char* buffer)
{
    // The library's buffer holds 1024 characters.
    if (g_recording.isEmpty() || g_recording.size() >= 1024)
        return false;
    std::memcpy(buffer, g_recording.constData(), static_cast<size_t>(g_recording.size()) + 1);
    return true;
}

// The protocols a sequencer starts, which the harness follows as a host does: "child NAME started", its
// steps, "child NAME ended, status S".
constexpr const char* kChildProtocols[] = {"Clean Protocol", "Rinse Protocol"};
struct Child
{
    QString name;
    intptr_t handle = 0;
    bool running = false;
    int step = -1;
};

std::vector<Child> FindChildren(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const QString& parent)
{
    std::vector<Child> children;
    for (const char* name : kChildProtocols)
    {
        intptr_t handle = 0;
        if (QLatin1String(name) != parent && api.ZarvoAssayEngine_FindProtocol(engine, name, &handle) == 0 && handle)
            children.push_back(Child{QLatin1String(name), handle});
    }
    return children;
}

void FollowChildren(const ZarvoLegacyLoader::Functions& api, std::vector<Child>& children)
{
    for (Child& child : children)
    {
        const int status = api.ZarvoProtocol_GetStatus(child.handle);
        const bool running = status == 1 || status == 2;
        if (running && !child.running)
        {
            child.step = -1;
            Print(QStringLiteral("child %1 started").arg(child.name));
        }
        if (running)
        {
            const int number = api.ZarvoProtocol_GetStepNumber(child.handle);
            char text[256] = {};
            api.ZarvoProtocol_GetStepDescription(child.handle, text, sizeof text);
            if (number != child.step)
            {
                child.step = number;
                if (number > 0)
                    Print(QStringLiteral("  step %1 %2").arg(number).arg(QLatin1String(text)));
            }
        }
        if (!running && child.running)
            Print(QStringLiteral("child %1 ended, status %2").arg(child.name).arg(status));
        child.running = running;
    }
}


QString LoadScript(const QString& path, ScriptCalls& calls)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read the script %1").arg(path);
    std::vector<QStringList>* phase = &calls.before;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
    {
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("after"))
            phase = &calls.after;
        else
            phase->push_back(ZarvoWords::Split(line));
    }
    return QString();
}

// Each call printed as "call NAME ARGS => = result"; 1 at the first call that cannot be made.
int RunCalls(const ZarvoLegacyLoader::Functions& api, const std::vector<QStringList>& calls, intptr_t engine,
             intptr_t driver)
{
    ZarvoLegacyLoader::CallHandles handles;
    handles.engine = engine;
    handles.driver = driver;
    for (const QStringList& words : calls)
    {
        QString printed, error;
        if (!ZarvoLegacyLoader::Call(api, handles, words, printed, error))
        {
            Print(QStringLiteral("call failed: %1").arg(error));
            return 1;
        }
        Print(QStringLiteral("call ") + printed);
    }
    return 0;
}


// The viability engines' call-backs to the clustering library: progress counted (and stopped at
// --cancel-at), errors printed.
int g_clusterProgressCalls = 0, g_cancelClusteringAt = 0;
int ClusterProgress(int, int)
{
    return ++g_clusterProgressCalls == g_cancelClusteringAt ? 1 : 0;
}
void ClusterLog(int level, const char* text)
{
    if (level >= 2)
        Print(QStringLiteral("cluster log %1: %2").arg(level).arg(QString::fromLatin1(text ? text : "")));
}

// The region and gate settings in the current mode's forms, by name through the legacy exports, each
// printed with its result; an empty text, else the one refused.
QString ApplySettings(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const CZarvoRunSettings& settings)
{
    for (const QString& option : settings.Regions())
    {
        const qsizetype at = option.lastIndexOf(QLatin1Char('='));
        const QByteArray name = option.left(at).trimmed().toLatin1();
        const QString value = option.mid(at + 1).trimmed();
        int status = -1;
        if (value.contains(QLatin1Char('@')))
        {
            const QString position = value.section(QLatin1Char('@'), 0, 0);
            status = position.isEmpty() ? 0 : api.ChangeRegion_XIntercept(engine, name.constData(), position.toFloat());
            if (status == 0)
                status = api.ChangeRegion_Rotation(engine, name.constData(), value.section(QLatin1Char('@'), 1).toFloat());
        }
        else
        {
            std::vector<float> v;
            for (const QString& part : value.split(QLatin1Char(',')))
                v.push_back(part.trimmed().toFloat());
            if (v.size() == 4)
                status = api.ChangeRegion_SetRect(engine, name.constData(), v[0], v[2], v[1], v[3]);
            else if (v.size() == 2 &&
                     (status = api.ChangeRegion_SetUpperLowerBound(engine, name.constData(), v[1], v[0])) != 0)
            {
                status = api.ChangeRegion_XIntercept(engine, name.constData(), v[0]);
                if (status == 0)
                    status = api.ChangeRegion_Rotation(engine, name.constData(), v[1]);
            }
        }
        Print(QStringLiteral("region \"%1\" %2: %3").arg(QLatin1String(name), value).arg(status));
        if (status != 0)
            return QStringLiteral("--region %1 was refused (%2)").arg(option).arg(status);
    }
    for (const QString& option : settings.Gates())
    {
        const qsizetype at = option.lastIndexOf(QLatin1Char('='));
        const QByteArray name = option.left(at).trimmed().toLatin1();
        const QString value = option.mid(at + 1).trimmed();
        const int status = api.Zarvo13_SetGateState(engine, name.constData(), value == QLatin1String("on"));
        Print(QStringLiteral("gate \"%1\" %2: %3").arg(QLatin1String(name), value).arg(status));
        if (status != 0)
            return QStringLiteral("--gate %1 was refused (%2)").arg(option).arg(status);
    }
    return QString();
}

// The engine's ERROR entries (a factory's failed set-up among them), a line each.
// The sample's particles per µL, and the warning a module program gives, against the limit of 500 (the
// legacy engines keep no limit of their own).
void PrintConcentration(const ZarvoLegacyLoader::Functions& api, intptr_t engine, int sample)
{
    if (!api.ZarvoAssayEngine_CalculateFlowVolume)
        return;
    for (const QString& line : ZarvoRunConcentration::Lines(sample, api.Zarvo13_GetNumEvents(engine),
                                                             api.ZarvoAssayEngine_CalculateFlowVolume(engine), 500))
        Print(line);
}

void PrintErrors(const ZarvoLegacyLoader::Functions& api, intptr_t engine)
{
    char* text = nullptr;
    api.ZarvoAssayEngine_GetAllLogEntries(engine, 8, &text);
    if (!text)
        return;
    for (const QByteArray& line : QByteArray(text).split('\n'))
        if (!line.trimmed().isEmpty())
            Print(QStringLiteral("engine log: %1").arg(QString::fromLatin1(line.trimmed())));
    api.FreeLogBuffer(text);
}

// The protocol's step machine until it ends, answering its "MSG::" prompts as an operator would.
int RunProtocol(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const QString& name,
                const std::function<void()>& poll = {})
{
    intptr_t protocol = 0;
    const QByteArray latin = name.toLatin1();
    if (api.ZarvoAssayEngine_FindProtocol(engine, latin.constData(), &protocol) != 0 || !protocol)
    {
        Print(QStringLiteral("protocol %1: not found").arg(name));
        return 1;
    }
    g_host.aborted = false;
    const int started = api.ZarvoProtocolEngine_StartProtocol(engine, protocol, 0);
    Print(QStringLiteral("protocol %1 start %2").arg(name).arg(started));
    if (started != 0)
    {
        PrintErrors(api, engine);
        return 1;
    }
    int step = -1;
    bool answered = false;
    qint64 stepSince = 0;
    std::vector<Child> children = FindChildren(api, engine, name);
    qint64 abortSeenMs = -1; // the clock when the tray link gave the worklist up
    for (qint64 waited = 0;; waited += kPollMs)
    {
        FollowChildren(api, children);
        if (g_host.stopPending)
        {
            g_host.stopPending = false;
            Print(QStringLiteral("stop sequencer %1").arg(api.ZarvoAssayEngine_StopSequencerProtocol(engine)));
        }
        if (g_host.resumePending)
        {
            g_host.resumePending = false;
            Print(QStringLiteral("resume sequencer %1").arg(api.ZarvoAssayEngine_PauseSequencerProtocol(engine)));
        }
        // The operator reads the tray link's message before the click that halts the worklist: the link's next
        // ticks (the home after an opened door) come first, as they do in the program, however late a loaded
        // machine services the timers.
        if (g_host.abortPending && abortSeenMs < 0)
            abortSeenMs = ZarvoClock::MonotonicMs();
        if (g_host.abortPending && ZarvoClock::MonotonicMs() >= abortSeenMs + OperatorMs(kOperatorOkMs))
        {
            g_host.abortPending = false;
            abortSeenMs = -1;
            Print(QStringLiteral("abort sequencer %1").arg(api.ZarvoAssayEngine_AbortSequencerProtocol(engine)));
        }
        const int status = api.ZarvoProtocol_GetStatus(protocol);
        if (status != 1 && status != 2)
        {
            FollowChildren(api, children);
            Print(QStringLiteral("protocol %1 ended, status %2").arg(name).arg(status));
            Print(QStringLiteral("protocol %1 %2").arg(name, g_host.aborted ? QStringLiteral("was cancelled")
                                                                               : QStringLiteral("ran to its end")));
            return 0;
        }
        if (waited > kProtocolLimitMs)
        {
            Print(QStringLiteral("protocol %1 did not end").arg(name));
            api.ZarvoProtocolEngine_AbortProtocol(engine, protocol);
            return 1;
        }
        const int number = api.ZarvoProtocol_GetStepNumber(protocol);
        char text[256] = {};
        api.ZarvoProtocol_GetStepDescription(protocol, text, sizeof text);
        if (number != step)
        {
            step = number;
            answered = false;
            stepSince = waited;
            if (number > 0)
                Print(QStringLiteral("step %1 %2").arg(number).arg(QLatin1String(text)));
        }
        if (!answered && std::strncmp(text, "MSG::", 5) == 0)
        {
            api.ZarvoProtocol_NextStep(protocol);
            answered = true;
            Print(QStringLiteral("prompt answered"));
        }
        if (!answered && std::strcmp(text, "Adjust Settings...") == 0 && waited - stepSince >= kOperatorAdjustMs &&
            api.ZarvoProtocol_AllowForcedNextStep(protocol))
        {
            api.ZarvoProtocol_NextStep(protocol);
            answered = true;
            Print(QStringLiteral("adjustment ended"));
        }
        if (poll)
            poll();
        ZarvoRunHost::WaitInstrumentMs(kPollMs);
    }
}

// Writes the events as zarvo_detect_legacy does: index, the ten parameters, the region and gate masks.
bool WriteEventsCsv(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text("index");
    for (const char* name : kParameters)
        text += QByteArray(",") + name;
    text += ",regions,gates\n";
    const int count = api.Zarvo13_GetNumEvents(engine);
    char field[64];
    for (int i = 0; i < count; ++i)
    {
        const float* values = api.Zarvo13_GetEvent(engine, i);
        if (!values)
            return false;
        text += QByteArray::number(i);
        for (int n = 0; n < int(std::size(kParameters)); ++n)
        {
            std::snprintf(field, sizeof field, ",%.9g", double(values[n]));
            text += field;
        }
        quint32 regions = 0, gates = 0;
        for (int bit = 0; bit < 32; ++bit)
        {
            regions |= quint32(api.ZarvoEvent_GetRegionCondition(engine, i, bit)) << bit;
            gates |= quint32(api.Zarvo13_GetGateCondition(engine, i, bit)) << bit;
        }
        text += ',' + QByteArray::number(regions) + ',' + QByteArray::number(gates) + '\n';
    }
    return file.write(text) == text.size() && file.flush();
}

// The result rows in a CSV file: the lines that begin with a sample number (its headings begin with text or
// nothing).
int ResultRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int rows = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
    {
        bool number = false;
        line.left(line.indexOf(',')).trimmed().toInt(&number);
        rows += number ? 1 : 0;
    }
    return rows;
}

// A run killed between a sample's data set and its result row left the data set without its row: the rows the
// session's data sets lack are written from the data sets before the next sample, as a module program finishes
// what its killed run left. False when a data set cannot be read or its row written.
bool FinishLeftRows(const ZarvoLegacyLoader::Functions& api, intptr_t engine, intptr_t session, intptr_t csv,
                    const QString& csvPath)
{
    const int datasets = api.ZarvoFCSSession_GetNumDatasets(session);
    bool finished = true;
    for (int index = ResultRows(csvPath); index < datasets; ++index)
    {
        const int read = api.ZarvoAssayEngine_ReadFCSDataset(engine, session, index);
        const int row = read == 0 ? api.ZarvoAssayEngine_AppendCSVDataset(engine, csv) : -1;
        Print(QStringLiteral("data set %1 had no result row: read %2 row %3").arg(index + 1).arg(read).arg(row));
        finished &= read == 0 && row == 0;
    }
    api.ZarvoAssayEngine_ClearEventRepository(engine);
    return finished;
}

// The blue mode's road for a legacy engine: per sample its ID and counter, the sampling protocol, then the
// data set and the result row appended as a host does; the session and the CSV closed at the end.
int RunSamples(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const EngineRun& run)
{
    // The 2003 Zarvo25 build has no raw-data file switch.
    if (api.EnableRAWDataFileGeneration)
        api.EnableRAWDataFileGeneration(run.rawFiles);
    else if (run.rawFiles)
        Print(QStringLiteral("raw-data files: this build has no switch"));
    // An engine without the samples' protocol (the 2003 CD3/CD4 engine) would leave an empty session and
    // rows behind: it is told before anything is opened.
    const QString protocol = run.start.isEmpty() ? QStringLiteral("Sampling Protocol") : run.start;
    intptr_t found = 0;
    if (api.ZarvoAssayEngine_FindProtocol(engine, protocol.toLatin1().constData(), &found) != 0 || !found)
    {
        Print(QStringLiteral("protocol %1: not found: this build's engine does not sample; nothing is recorded")
                  .arg(protocol));
        return 1;
    }
    intptr_t session = 0, csv = 0;
    const QByteArray sessionPath = QFile::encodeName(run.session);
    const int opened = api.ZarvoAssayEngine_OpenFCSSession(engine, sessionPath.constData(), 3, true, &session);
    Print(QStringLiteral("session open %1").arg(opened));
    if (opened != 0)
        return 1;
    if (!run.csv.isEmpty())
    {
        const QByteArray csvPath = QFile::encodeName(run.csv);
        const bool existed = QFile::exists(run.csv);
        const int csvOpened = api.ZarvoAssayEngine_OpenCSVFile(engine, csvPath.constData(), existed ? 2 : 1, &csv);
        Print(QStringLiteral("csv open %1").arg(csvOpened));
        if (csvOpened != 0 || (existed && !FinishLeftRows(api, engine, session, csv, run.csv)))
        {
            if (csvOpened == 0)
                api.ZarvoAssayEngine_CloseCSVFile(engine, csv);
            api.ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr);
            return 1;
        }
    }
    int status = 0;
    if (run.adjust)
        status = RunProtocol(api, engine, QStringLiteral("Adjust Settings Protocol"));
    for (int sample = 1; sample <= run.samples && status == 0; ++sample)
    {
        const QByteArray id = QStringLiteral("Sample %1").arg(sample).toLatin1();
        api.ZarvoAssayEngine_ClearEventRepository(engine);
        api.ZarvoAssayEngine_SetSampleID(engine, id.constData());
        api.ZarvoAssayEngine_SetSampleCounter(engine, sample);
        if (run.events >= 0)
            api.ZarvoAssayEngine_SetTerminationCount(engine, run.events, nullptr);
        status = RunProtocol(api, engine, protocol);
        // A sampling that did not run took no sample: nothing is recorded for it.
        if (status != 0)
            break;
        const int appended = api.ZarvoAssayEngine_AppendFCSDataset(engine, session, true);
        if (run.cluster)
            Print(QStringLiteral("sample %1 clustering %2 status %3")
                      .arg(sample)
                      .arg(api.ZarvoFerrowinClusteringAssayEngine_PerformClustering(engine))
                      .arg(api.ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(engine)));
        const int row = csv ? api.ZarvoAssayEngine_AppendCSVDataset(engine, csv) : 0;
        Print(QStringLiteral("sample %1 events %2 dataset %3 row %4")
                  .arg(sample)
                  .arg(api.Zarvo13_GetNumEvents(engine))
                  .arg(appended)
                  .arg(row));
        PrintConcentration(api, engine, sample);
        if (appended != 0 || row != 0)
            status = 1;
    }
    if (csv)
        Print(QStringLiteral("csv close %1").arg(api.ZarvoAssayEngine_CloseCSVFile(engine, csv)));
    const int closed = api.ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr);
    Print(QStringLiteral("session close %1").arg(closed));
    return closed != 0 ? 1 : status;
}

// A worklist run recorded as a plate host records it: the sequencer's sample information starts each sample
// afresh with its count of events, and once its acquisition is complete the data set and the result row are appended.
class CWorklistRecorder
{
public:
    CWorklistRecorder(const ZarvoLegacyLoader::Functions& api, intptr_t engine) : m_api(api), m_engine(engine) {}
    int Open(const EngineRun& run)
    {
        const QByteArray sessionPath = QFile::encodeName(run.session);
        const int opened = m_api.ZarvoAssayEngine_OpenFCSSession(m_engine, sessionPath.constData(), 3, true, &m_session);
        Print(QStringLiteral("session open %1").arg(opened));
        if (opened != 0 || run.csv.isEmpty())
            return opened;
        const QByteArray csvPath = QFile::encodeName(run.csv);
        const int csvOpened =
            m_api.ZarvoAssayEngine_OpenCSVFile(m_engine, csvPath.constData(), QFile::exists(run.csv) ? 2 : 1, &m_csv);
        Print(QStringLiteral("csv open %1").arg(csvOpened));
        return csvOpened;
    }
    intptr_t Session() const { return m_session; }
    intptr_t Csv() const { return m_csv; }
    void ApplySampleInfo()
    {
        g_host.sampleInfoPending = false;
        m_api.ZarvoAssayEngine_ClearEventRepository(m_engine);
        m_api.ZarvoAssayEngine_SetSampleID(m_engine, g_host.sampleId.constData());
        m_api.ZarvoAssayEngine_SetSampleCounter(m_engine, g_host.sampleNumber);
        m_api.ZarvoAssayEngine_SetTerminationCount(m_engine, g_host.sampleEvents, nullptr);
    }
    void Record()
    {
        const int appended = m_api.ZarvoAssayEngine_AppendFCSDataset(m_engine, m_session, true);
        const int row = m_csv ? m_api.ZarvoAssayEngine_AppendCSVDataset(m_engine, m_csv) : 0;
        Print(QStringLiteral("sample %1 events %2 dataset %3 row %4")
                  .arg(g_host.sampleNumber)
                  .arg(m_api.Zarvo13_GetNumEvents(m_engine))
                  .arg(appended)
                  .arg(row));
        PrintConcentration(m_api, m_engine, g_host.sampleNumber);
        m_failed |= appended != 0 || row != 0;
    }
    void Poll()
    {
        // The worklist road's host works inside the sequencer's call-backs.
        if (g_host.worklistRoad)
            return;
        if (g_host.sampleInfoPending)
            ApplySampleInfo();
        intptr_t sampling = 0;
        if (m_api.ZarvoAssayEngine_FindProtocol(m_engine, "Sampling Protocol", &sampling) != 0 || !sampling)
            return;
        const int status = m_api.ZarvoProtocol_GetStatus(sampling);
        const int step = status == 1 || status == 2 ? m_api.ZarvoProtocol_GetStepNumber(sampling) : 0;
        // Detection went off at "Acquisition Complete": from "Calculating..." on the sample is all in.
        if (step >= 7 && !m_recorded)
        {
            m_recorded = true;
            Record();
        }
        else if (step > 0 && step < 7)
        {
            m_recorded = false;
        }
    }
    int Close()
    {
        if (m_csv)
            Print(QStringLiteral("csv close %1").arg(m_api.ZarvoAssayEngine_CloseCSVFile(m_engine, m_csv)));
        const int closed = m_session ? m_api.ZarvoAssayEngine_CloseFCSSession(m_engine, m_session, nullptr) : 0;
        Print(QStringLiteral("session close %1").arg(closed));
        return closed != 0 || m_failed ? 1 : 0;
    }

private:
    const ZarvoLegacyLoader::Functions& m_api;
    intptr_t m_engine;
    intptr_t m_session = 0, m_csv = 0;
    bool m_recorded = true;
    bool m_failed = false;
};

// The session reopened for analysis: the data set read into the engine (its events, regions and gates) and,
// when asked, exported to FCS 2.0.
int ReadDataset(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const EngineRun& run)
{
    intptr_t session = 0;
    const QByteArray sessionPath = QFile::encodeName(run.session);
    const int opened = api.ZarvoAssayEngine_OpenFCSSession(engine, sessionPath.constData(), 0, false, &session);
    Print(QStringLiteral("session reopen %1").arg(opened));
    if (opened != 0)
        return 1;
    const int read = api.ZarvoAssayEngine_ReadFCSDataset(engine, session, run.readDataset);
    Print(QStringLiteral("dataset %1 read %2").arg(run.readDataset).arg(read));
    int status = read != 0 ? 1 : 0;
    if (status == 0 && !run.export20.isEmpty())
    {
        const QByteArray exportPath = QFile::encodeName(run.export20);
        const int exported = api.ZarvoAssayEngine_ExportFCS20(engine, session, run.readDataset, exportPath.constData());
        Print(QStringLiteral("dataset %1 fcs 2.0 export %2").arg(run.readDataset).arg(exported));
        if (exported != 0)
            status = 1;
    }
    const int closed = api.ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr);
    Print(QStringLiteral("session reopened close %1").arg(closed));
    return closed != 0 ? 1 : status;
}

// The engine factory on the detached instrument: the engine acquires the recording through its protocol.
int RunEngine(const ZarvoLegacyLoader::Functions& api, void* library, const QByteArray& factoryName,
              const EngineRun& run, bool singleTube, intptr_t& driver)
{
    auto make = reinterpret_cast<EngineFactory>(dlsym(library, factoryName.constData()));
    if (!make)
    {
        Print(QStringLiteral("factory %1: not exported").arg(QLatin1String(factoryName)));
        return 1;
    }
    api.ZarvoRunDriver_RegisterGetRAWFileNameCallback(&AnswerRawFileName);
    // The single-tube instrument over its simulated card, the plate instrument over USB, else the detached one.
    driver = singleTube  ? api.CreateZarvoInstrumentDriverTivan()
             : run.plate ? api.CreateZarvoInstrumentDriverTivan96()
                         : api.CreateZarvoInstrumentDriverDetached();
    if (!driver)
    {
        Print(QStringLiteral("driver handle 0"));
        return 1;
    }
    if (!singleTube && !run.plate)
        api.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, true);
    const int connected = api.ZarvoInstrumentDriverTivan_Connect(driver);
    const int initialized = api.ZarvoInstrumentDriverTivan_Initialize(driver);
    Print(QStringLiteral("driver %1 connect %2 initialize %3")
              .arg(QLatin1String(singleTube ? "Zarvo Tivan" : run.plate ? "Tivan96" : "Detached"))
              .arg(connected)
              .arg(initialized));
    if (run.plate)
    {
        char firmware[40] = {};
        const int got = api.ZarvoInstrumentDriverTivan_GetFirmwareVersion(driver, firmware, sizeof firmware);
        Print(QStringLiteral("firmware %1 (%2)").arg(QLatin1String(firmware)).arg(got));
    }
    // The clustering factories take the analysis's two call-backs.
    using ClusteringFactory = intptr_t (*)(intptr_t driver, ZarvoFerrowinProgressCallback, ZarvoFerrowinLogCallback);
    g_cancelClusteringAt = run.cancelClusteringAt;
    const intptr_t engine = factoryName.contains("Clustering")
                                ? reinterpret_cast<ClusteringFactory>(dlsym(library, factoryName.constData()))(
                                      driver, &ClusterProgress, &ClusterLog)
                                : make(driver);
    Print(QStringLiteral("factory %1 handle %2")
              .arg(QLatin1String(factoryName))
              .arg(QLatin1String(engine != 0 ? "made" : "0")));
    if (!engine)
        return 1;
    RegisterHost(api, engine, run.plate);
    const CfseFunctions cfse = CfseOf(api, factoryName);
    if (cfse.registerUpdate && cfse.type)
    {
        cfse.registerUpdate(engine, &Callbacks::DisplayUpdate);
        Print(QStringLiteral("instrument type %1").arg(cfse.type(engine)));
    }
    PrintErrors(api, engine);
    if (run.plate)
    {
        // As a host enables its controls: once the loader has read where the tray is.
        using TrayStatus = int32_t (*)(intptr_t driver, int32_t* word, int32_t* queued);
        if (auto trayStatus = reinterpret_cast<TrayStatus>(dlsym(library, "ZarvoTestLegacy_GetTrayStatus")))
        {
            constexpr qint64 kReadyLimitMs = 200 * 1000;
            int32_t word = 0, queued = 0;
            for (qint64 waited = 0; waited <= kReadyLimitMs; waited += kPollMs)
            {
                if (trayStatus(driver, &word, &queued) == 0 && (word & 1) && queued == 0)
                    break;
                ZarvoRunHost::WaitInstrumentMs(kPollMs);
            }
        }
    }
    intptr_t worklist = 0;
    if (g_host.worklistRoad)
    {
        api.ZarvoAssayEngine_RegisterGetWorklistFileNameCallback(engine, Untyped(&Callbacks::GetWorklistFileName));
        api.ZarvoAssayEngine_RegisterWorkListErrMsgCallback(engine, Untyped(&Callbacks::WorkListErrMsg));
        api.ZarvoAssayEngine_RegisterStartNewSessionCallback(engine, Untyped(&Callbacks::StartNewSession));
        api.ZarvoAssayEngine_RegisterDisplaySettingsCallback(engine, &Callbacks::DisplaySettings);
    }
    else if (!run.worklist.isEmpty())
    {
        const QByteArray path = QFile::encodeName(run.worklist);
        worklist = api.ZarvoWorklist_CreateFromFile(path.constData());
        const int given = worklist ? api.ZarvoAssayEngine_SetWorklist(engine, worklist) : -1;
        Print(QStringLiteral("worklist %1 given %2").arg(QLatin1String(worklist ? "read" : "unreadable")).arg(given));
        if (given != 0)
        {
            api.ShutdownZarvoAssayEngine(engine);
            api.ZarvoWorklist_DeletePtr(worklist);
            return 1;
        }
    }
    int status = RunCalls(api, run.calls.before, engine, driver);
    if (run.defaultTube)
    {
        using UseDefaultTube = int32_t (*)(intptr_t engine);
        auto use = reinterpret_cast<UseDefaultTube>(dlsym(library, "ZarvoTestLegacy_UseDefaultTube"));
        const int result = use ? use(engine) : -1;
        Print(QStringLiteral("default tube %1").arg(result));
        if (result != 0)
            status = 1;
    }
    if (status == 0)
        if (const QString refused = ApplySettings(api, engine, run.settings); !refused.isEmpty())
        {
            Print(refused);
            status = 1;
        }
    if (run.events >= 0)
        api.ZarvoAssayEngine_SetTerminationCount(engine, run.events, nullptr);
    if (run.lot)
        Print(QStringLiteral("reagent lot \"%1\": %2")
                  .arg(QLatin1String(*run.lot))
                  .arg(api.ZarvoFerrowinAssayEngine_SetReagentLotNumber(engine, run.lot->constData())));
    if (run.expiry)
        Print(QStringLiteral("reagent expiry \"%1\": %2")
                  .arg(QLatin1String(*run.expiry))
                  .arg(api.ZarvoFerrowinAssayEngine_SetReagentExpirationDate(engine, run.expiry->constData())));
    // The check engines: the operator's answers, the bead data, the history log, the session of the check.
    const bool check = ZarvoLegacyCheckRun::IsCheckFactory(QLatin1String(factoryName));
    g_host.check.thirdPmt = factoryName.contains("Quarnel");
    intptr_t checkSession = 0;
    if (check && status == 0)
    {
        if (const QString error = ZarvoLegacyCheckRun::Prepare(api, engine, g_host.check); !error.isEmpty())
        {
            Print(error);
            status = 1;
        }
        else if (!run.session.isEmpty())
        {
            const QByteArray sessionPath = QFile::encodeName(run.session);
            const int opened = api.ZarvoAssayEngine_OpenFCSSession(engine, sessionPath.constData(), 3, true, &checkSession);
            Print(QStringLiteral("session open %1").arg(opened));
            status = opened != 0;
        }
    }
    // A plate engine's worklist run with a session: recorded sample by sample.
    std::optional<CWorklistRecorder> recorder;
    if (g_host.worklistRoad && status == 0)
    {
        // The sequencer asks for the session when its worklist is loaded.
        recorder.emplace(api, engine);
        g_host.startSession = [&](intptr_t* session, intptr_t* csv)
        {
            if (!recorder->Session() && recorder->Open(run) != 0)
                return false;
            *session = recorder->Session();
            *csv = recorder->Csv();
            return true;
        };
        g_host.applySampleInfo = [&] { recorder->ApplySampleInfo(); };
        g_host.recordSample = [&] { recorder->Record(); };
    }
    else if (run.plate && !check && run.samples <= 0 && !run.session.isEmpty() && run.readDataset < 0 && status == 0)
        if (recorder.emplace(api, engine).Open(run) != 0)
            status = 1;
    // A worklist recorded into a session without --start is the sequencer's to run, as a plate host runs it.
    // Its operator takes the control sample from the first well unless --select says another.
    QStringList starts = run.starts;
    if (starts.isEmpty() && recorder && worklist)
    {
        starts = {QStringLiteral("Zarvo Sequencer")};
        if (!g_host.selectionSet)
        {
            g_host.selectedRow = g_host.selectedColumn = 1;
            g_host.selectionSet = true;
        }
    }
    if (run.samples > 0 && status == 0)
        status = RunSamples(api, engine, run);
    else
        for (const QString& protocol : starts)
            for (int n = 0; n < run.runs && status == 0; ++n)
            {
                if (!check)
                {
                    status = recorder ? RunProtocol(api, engine, protocol, [&] { recorder->Poll(); })
                                      : RunProtocol(api, engine, protocol);
                    continue;
                }
                // Each check acquires its replicates from an empty repository, its times from 0.
                if (protocol == QLatin1String("Sampling Protocol") || protocol == QLatin1String("Zarvo Sequencer"))
                    api.ZarvoAssayEngine_ClearEventRepository(engine);
                if ((status = RunProtocol(api, engine, protocol, [&] { ZarvoLegacyCheckRun::Poll(api, engine); })) == 0)
                    status = ZarvoLegacyCheckRun::AfterProtocol(api, engine, checkSession);
            }
    g_host.startSession = nullptr;
    g_host.applySampleInfo = g_host.recordSample = nullptr;
    if (recorder)
        status |= recorder->Close();
    if (check)
    {
        status |= ZarvoLegacyCheckRun::Finish(api, engine);
        if (checkSession)
            Print(QStringLiteral("session close %1").arg(api.ZarvoAssayEngine_CloseFCSSession(engine, checkSession, nullptr)));
    }
    if (run.readDataset >= 0 && status == 0)
    {
        status = ReadDataset(api, engine, run);
        // A CFSE engine is then set back to its own instrument's layout, as its host does.
        if (status == 0 && cfse.reset)
            Print(QStringLiteral("reset assay params %1").arg(cfse.reset(engine)));
    }
    if (status == 0)
        status = RunCalls(api, run.calls.after, engine, driver);
    Print(QStringLiteral("events %1 status 0x%2")
              .arg(api.Zarvo13_GetNumEvents(engine))
              .arg(api.ZarvoRunDriver_GetStatus(driver), 2, 16, QLatin1Char('0')));
    // A build that tells its raw-data rate (the test build) has it printed.
    if (auto rawRate = reinterpret_cast<RawRate>(dlsym(library, "ZarvoTestLegacy_GetRawDataRate")))
        Print(QStringLiteral("raw data rate %1").arg(rawRate(engine)));
    // The test build tells what its last baseline step measured on.
    if (auto baseline = reinterpret_cast<GateCount>(dlsym(library, "ZarvoTestLegacy_GetBaselineFrames")))
        Print(QStringLiteral("baseline frames %1").arg(baseline(engine)));
    auto gateCount = reinterpret_cast<GateCount>(dlsym(library, "ZarvoTestLegacy_GetNumGates"));
    auto gateName = reinterpret_cast<GateName>(dlsym(library, "ZarvoTestLegacy_GetGateName"));
    const int gates = gateCount && gateName ? gateCount(engine) : 0;
    for (int g = 0; g < gates; ++g)
    {
        char name[128] = {};
        if (gateName(engine, g, name, sizeof name) != 0)
            break;
        Print(QStringLiteral("gate G%1 \"%2\": %3")
                  .arg(g)
                  .arg(QLatin1String(name))
                  .arg(api.GetEventCountForGate(engine, name)));
    }
    if (!run.eventsCsv.isEmpty())
    {
        const bool written = WriteEventsCsv(api, engine, run.eventsCsv);
        Print(QStringLiteral("events csv %1").arg(QLatin1String(written ? "written" : "failed")));
        if (!written)
            status = 1;
    }
    // The test build tells where its sequencer stands.
    using SequencerIndex = int32_t (*)(intptr_t engine, int32_t* index);
    int32_t index = 0;
    if (auto sequencerIndex = reinterpret_cast<SequencerIndex>(dlsym(library, "ZarvoTestLegacy_GetSequencerIndex")))
        if (sequencerIndex(engine, &index) == 0)
            Print(QStringLiteral("sequencer index %1").arg(index));
    if (!run.engineLog.isEmpty())
    {
        const QByteArray path = QFile::encodeName(run.engineLog);
        const int exported = api.ZarvoAssayEngine_ExportLog(engine, path.constData());
        Print(QStringLiteral("engine log exported %1").arg(exported));
        if (exported != 0)
            status = 1;
    }
    api.ShutdownZarvoAssayEngine(engine);
    if (worklist)
        api.ZarvoWorklist_DeletePtr(worklist);
    return status;
}
// The loader operations of --tray, in order, each once the loader is ready (status bit 0, nothing queued):
// "eject", "home",
// "unload", "load:POS", "mix:POS:SPEED:TIME" with POS a well "A01" or a tube "T05". The loader's own calls
// are the test build's rows.
using TrayLoad = int32_t (*)(intptr_t driver, bool tube, int32_t index);
using TrayMix = int32_t (*)(intptr_t driver, bool tube, int32_t index, int32_t speed, int32_t time);
using TrayUnload = int32_t (*)(intptr_t driver);
using TrayStatus = int32_t (*)(intptr_t driver, int32_t* word, int32_t* queued);
using TrayPosition = int32_t (*)(intptr_t driver, int32_t* row, int32_t* column, char* height);
// A tray motion still unfinished after this much instrument time has hung (three tries and their hold-offs).
constexpr qint64 kTrayLimitMs = 200 * 1000;

bool TrayPlace(const QString& text, bool& tube, int& index)
{
    bool ok = false;
    const int number = text.mid(1).toInt(&ok);
    if (text.size() != 3 || !ok)
        return false;
    tube = text[0] == QLatin1Char('T');
    const int row = text[0].unicode() - 'A';
    index = tube ? number : row * 12 + number - 1;
    return tube ? number >= 0 && number <= 16 : row >= 0 && row < 8 && number >= 1 && number <= 12;
}

int RunTray(const ZarvoLegacyLoader::Functions& api, void* library, const QStringList& operations)
{
    auto load = reinterpret_cast<TrayLoad>(dlsym(library, "ZarvoTestLegacy_TrayLoad"));
    auto mix = reinterpret_cast<TrayMix>(dlsym(library, "ZarvoTestLegacy_TrayMix"));
    auto unload = reinterpret_cast<TrayUnload>(dlsym(library, "ZarvoTestLegacy_TrayUnload"));
    auto status = reinterpret_cast<TrayStatus>(dlsym(library, "ZarvoTestLegacy_GetTrayStatus"));
    auto position = reinterpret_cast<TrayPosition>(dlsym(library, "ZarvoTestLegacy_GetTrayPosition"));
    if (!load || !mix || !unload || !status || !position)
    {
        Print(QStringLiteral("--tray needs the legacy test build's loader calls"));
        return 1;
    }
    const intptr_t driver = api.CreateZarvoInstrumentDriverTivan96();
    if (!driver)
    {
        Print(QStringLiteral("driver handle 0"));
        return 1;
    }
    const int connected = api.ZarvoInstrumentDriverTivan_Connect(driver);
    const int initialized = api.ZarvoInstrumentDriverTivan_Initialize(driver);
    Print(QStringLiteral("driver Tivan96 connect %1 initialize %2").arg(connected).arg(initialized));
    int result = connected != 0 || initialized != 0 ? 1 : 0;
    const auto ready = [&]
    {
        for (qint64 waited = 0; waited <= kTrayLimitMs; waited += kPollMs)
        {
            int32_t word = 0, queued = 0;
            if (status(driver, &word, &queued) == 0 && (word & 1) && queued == 0)
                return true;
            ZarvoRunHost::WaitInstrumentMs(kPollMs);
        }
        Print(QStringLiteral("tray not ready"));
        return false;
    };
    for (const QString& operation : operations)
    {
        if (result != 0 || !ready())
        {
            result = 1;
            break;
        }
        const QStringList parts = operation.split(QLatin1Char(':'));
        bool tube = false;
        int index = 0;
        int answer = -1;
        if (operation == QLatin1String("eject") || operation == QLatin1String("home"))
            answer = api.ZarvoLoadDriver_LoadEjectTray(driver, operation == QLatin1String("home"));
        else if (operation == QLatin1String("unload"))
            answer = unload(driver);
        else if (parts.size() == 2 && parts[0] == QLatin1String("load") && TrayPlace(parts[1], tube, index))
            answer = load(driver, tube, index);
        else if (parts.size() == 4 && parts[0] == QLatin1String("mix") && TrayPlace(parts[1], tube, index))
            answer = mix(driver, tube, index, parts[2].toInt(), parts[3].toInt());
        else
        {
            Print(QStringLiteral("no tray operation %1").arg(operation));
            result = 1;
            break;
        }
        Print(QStringLiteral("tray %1 => %2").arg(operation).arg(answer));
        if (answer != 0)
            result = 1;
    }
    if (result == 0 && !ready())
        result = 1;
    int32_t row = 0, column = 0;
    char height = '?';
    const int where = position(driver, &row, &column, &height);
    Print(QStringLiteral("tray position %1 row %2 column %3 height %4")
              .arg(where)
              .arg(row)
              .arg(column)
              .arg(QLatin1Char(height)));
    api.DestroyZarvoInstrumentDriverTivan(driver);
    return result;
}
} // namespace ZarvoLegacyRun::Detail
