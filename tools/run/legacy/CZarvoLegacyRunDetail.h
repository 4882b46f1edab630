// What the legacy run's parts share: the host's state and its call-backs, the script's calls, one engine
// run's options, and the runs the command line starts (CZarvoLegacyRun.cpp runs them, CZarvoLegacyRunMain.cpp
// reads the command line).
#pragma once

#include "legacy/CZarvoLegacyCheckRun.h"

#include "CZarvoRunHost.h"
#include "CZarvoRunSettings.h"
#include "Zarvo30Loader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ZarvoLegacyRun::Detail
{
// A factory of the library without arguments (a driver's).
using Factory = intptr_t (*)(void);

// The file the playback asks for: --recording.
extern QByteArray g_recording;

// The host's side of a run: its call-backs printed as "call-back NAME arguments", the operator's answers to
// the load-sample question, the check-tube prompt and the end-of-session dialog, and the triggers on printed
// lines and tray commands.
struct Host
{
    bool loadSampleAnswer = true; // --cancel-prompt: no
    QStringList dialogAnswers;    // "yes" or "no", call by call; yes once they run out
    int dialogs = 0;
    CZarvoRunTrigger stopAt;
    // Matched against the printed lines and the tray commands as they arrive (without check digits): the tray
    // refuses the matching command, or after a printed line its next one, with trayErrorCode.
    CZarvoRunTrigger trayErrorAt;
    QByteArray trayErrorCode = "CNU";
    CZarvoRunTrigger traySilentAt;
    CZarvoRunTrigger trayBadCrcAt;
    CZarvoRunSim* sim = nullptr;
    // Acted on between ticks, never inside a call-back of the library.
    bool stopPending = false;
    bool abortPending = false;
    bool resumePending = false;
    // The library's AbortProtocol call-back came while the protocol ran: its end is a cancellation, not a
    // completion, though both end with the same status.
    bool aborted = false;
    // --select: the well or tube (row 0) answering the tray, backflush and quick-clean selections; without
    // it the host declines them.
    bool selectionSet = false;
    int selectedRow = 0;
    int selectedColumn = 0;
    // Instrument ms when a cleaning first showed its completion text, for the delay of its completion call-back.
    double completionShownMs = -1;
    // The check engines: where the bead tube stands (--select), the bead data, the third-PMT read-back.
    ZarvoLegacyCheckRun::Options check;
    // The worklist road (a sequencer that asks for its worklist file and session): the file names it is
    // given (--worklist-first once, then --worklist), whether a pause is resumed (--auto-resume), and the
    // host's work done inside the sequencer's call-backs, as such a host does it.
    bool worklistRoad = false;
    bool autoResume = false;
    bool displaySettings = true; // --display-settings no: the adjustment declined
    QByteArray worklistFirst, worklistFile;
    std::function<bool(intptr_t*, intptr_t*)> startSession;
    std::function<void()> applySampleInfo, recordSample;
    // The sequencer's sample information, applied between ticks.
    bool sampleInfoPending = false;
    int sampleNumber = 0;
    int sampleEvents = 0;
    QByteArray sampleId;
};
extern Host g_host;

// A line of the run's output; the host's triggers on printed lines act on it.
void Print(const QString& line);

// The script's calls of the legacy exports by name, a line each; those after a line "after" run once the
// protocol has ended ("#" starts a comment).
struct ScriptCalls
{
    std::vector<QStringList> before;
    std::vector<QStringList> after;
};
QString LoadScript(const QString& path, ScriptCalls& calls);
// Each call printed as "call NAME ARGS => = result"; 1 at the first call that cannot be made.
int RunCalls(const ZarvoLegacyLoader::Functions& api, const std::vector<QStringList>& calls, intptr_t engine,
             intptr_t driver);

struct EngineRun
{
    QStringList starts; // protocols to run one after another; the first is the samples' protocol
    QString start;      // the first of them, empty for none
    int events = -1;   // termination count, -1: the engine's own
    QString eventsCsv; // events and their masks
    // Samples into a session and a result CSV, as a host records a run.
    int samples = 0;
    QString session;
    QString csv;
    bool rawFiles = false;
    bool plate = false; // the plate instrument's driver, not the detached one
    // A data set of --session read back in mode 0 after the samples (-1: none), and its FCS 2.0 export.
    int readDataset = -1;
    QString export20;
    bool adjust = false; // "Adjust Settings Protocol" before the samples
    int runs = 1;        // each --start protocol run so many times
    QString worklist;    // a ".zwl" read through the exports and given to the engine
    QString engineLog;   // the engine's whole log, exported at the end
    bool defaultTube = false; // the plate cleanings on their default tubes (the test build's row)
    CZarvoRunSettings settings;
    ScriptCalls calls;
    // The viability engines: the automatic analysis after each sample, the reagent, the progress call-back's
    // "stop" at its N-th call (0: never).
    bool cluster = false;
    std::optional<QByteArray> lot, expiry;
    int cancelClusteringAt = 0;
};
int RunEngine(const ZarvoLegacyLoader::Functions& api, void* library, const QByteArray& factoryName,
              const EngineRun& run, bool singleTube, intptr_t& driver);
// The test build's tray commands one after another (eject, home, load:A01, mix:A02:1:9 ...).
int RunTray(const ZarvoLegacyLoader::Functions& api, void* library, const QStringList& operations);

namespace Callbacks
{
// The simulated tray's commands as they arrive.
void TrayCommand(const QByteArray& command);
} // namespace Callbacks
} // namespace ZarvoLegacyRun::Detail
