// The worklist run of the device form: the library's callbacks registered in one table, the loader frame's
// worklist commands, the abort roads and the form's answer to each question and report of the sequencer.
#include "device/TADAQFormDevice.h"

#include "app/TCommonZarvo.h"
#include "app/TEventLog.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "device/TDeviceFormParts.h"
#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TAZarvoSettings.h"
#include "app/TAZarvoMsg.h"
#include "forms/TFormOwner.h"
#include "device/ILoaderPanel.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cstring>

// Connects the library's callbacks to the device form and carries out the operator's commands on a
// worklist run. RegisterCallbacks gives the library plain functions; each writes a trace line,
// finds the form if it needs one, and passes the event to a method, with answers going back as
// return values and out parameters. Commands and reports share the handles WorklistProtocol and
// CurrentProtocol and the flags for pausing, cleaning and adjusting. Stop and pause are requests
// whose effect arrives later as a callback, while the abort commands change the form's state at
// once. A start must store its handle before entering the library, because callbacks can arrive
// before the call returns.
int TADAQFormDevice::CurrentContainerRow = -1;
int TADAQFormDevice::CurrentContainerColumn = 0;
std::function<void(const QString&)> TADAQFormDevice::CallbackTrace;

namespace
{
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// The form a callback's host value names: only the program-wide device form, by the pointer the form handed
// to SetUDAQFormDevicePointer.
TADAQFormDevice* FormOf(intptr_t host)
{
    TADAQFormDevice* form = TADAQFormDevice::Current();
    // The host value is compared as a number and is not dereferenced, so a zero or a value that is
    // not the current form's gives null. HostPointer is taken through TADAQFormBase here just as
    // in RegisterCallbacks: in a class with two bases an address can depend on the type it is seen
    // through, so both sides must use the same one.
    if (!host || !form || host != reinterpret_cast<intptr_t>(TZarvoCore::HostPointer<TADAQFormBase>(form)))
        return nullptr;
    return form;
}

QString Text(const char* text)
{
    // Null text from the library becomes an empty string, so the form's methods need no null test
    // of their own. The bytes are read as UTF-8.
    return text ? QString::fromUtf8(text) : QString();
}

void ShowOK(const QString& text)
{
    ModuleMsg().ShowMsg(text, QStringLiteral("OK"));
}

// ---- the callbacks, in the order of their registration ---------------------------------------------------

bool OnTraySelection(intptr_t host, long* row, long* column)
{
    *row = *column = 0;
    TADAQFormDevice* form = FormOf(host);
    TADAQFormDevice::Trace(QStringLiteral("TraySelection"));
    if (!form)
        return false;
    // The library passes long pointers and the form's questions take int references, which are
    // different types in C++, so the answer travels through locals. The out parameters were zeroed
    // before the form was looked up, so the library reads 0 and 0 when there is no form.
    int r = 0, c = 0;
    const bool chosen = form->SelectAdjustSettingsWell(r, c);
    *row = r;
    *column = c;
    return chosen;
}

bool OnLoadSampleMsg(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("LoadSampleMsg"));
    TADAQFormDevice* form = FormOf(host);
    // Without a matching form the answer is false, the same as a Cancel from the operator.
    return form && form->AskLoadSamples();
}

void OnShowEjectedTrayWarning()
{
    TADAQFormDevice::Trace(QStringLiteral("ShowEjectedTrayWarning"));
    // This callback carries no host value, so the form is found through Current(). The operator's
    // answer is dropped because the callback returns nothing: the warning informs, it does not ask
    // permission.
    if (TADAQFormDevice* form = TADAQFormDevice::Current())
        form->AskEjectedTrayWarning();
}

void OnAbortProtocol(intptr_t host)
{
    // The trace line is written before the form is looked up, so a callback that finds no form
    // still shows in the trace.
    TADAQFormDevice::Trace(QStringLiteral("AbortProtocol"));
    if (TADAQFormDevice* form = FormOf(host))
        form->ProtocolAborted();
}

void OnWorklistAbort(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("WorklistAbort"));
    if (TADAQFormDevice* form = FormOf(host))
        form->AbortAllTasks();
}

void OnWorkListErrMsg(intptr_t host, char* text)
{
    TADAQFormDevice::Trace(QStringLiteral("WorkListErrMsg ") + Text(text));
    if (TADAQFormDevice* form = FormOf(host))
        form->ShowWorklistError(Text(text));
}

void OnShowSelectedWell(intptr_t host, long row, long column)
{
    TADAQFormDevice::Trace(QStringLiteral("ShowSelectedWell %1 %2").arg(row).arg(column));
    if (TADAQFormDevice* form = FormOf(host))
        form->ShowSelectedWell(int(row), int(column));
}

void OnSetSampleInfo(intptr_t host, long sample, char* sampleId, long events, bool saveFcs20,
                     float originalVolume, float dilutionFactor)
{
    TADAQFormDevice::Trace(
        QStringLiteral("SetSampleInfo %1 %2 %3").arg(sample).arg(Text(sampleId)).arg(events));
    // The order of the two floats changes here: the library gives the original volume before the
    // dilution factor, the form takes the dilution factor first. Both have the same type, so a
    // swap would compile without a word and put each number in the other's place.
    if (TADAQFormDevice* form = FormOf(host))
        form->SetSampleInfo(int(sample), Text(sampleId), dilutionFactor, originalVolume, saveFcs20,
                            int(events));
}

void OnStartSampling(intptr_t host, intptr_t protocol)
{
    TADAQFormDevice::Trace(QStringLiteral("StartSampling"));
    if (TADAQFormDevice* form = FormOf(host))
        form->SamplingStarted(protocol);
}

void OnSamplingRunComplete(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("SamplingRunComplete"));
    if (TADAQFormDevice* form = FormOf(host))
        form->SamplingEnded();
}

void OnUpdateLoadBtn(intptr_t host, long state)
{
    TADAQFormDevice::Trace(QStringLiteral("UpdateLoadBtn %1").arg(state));
    if (TADAQFormDevice* form = FormOf(host))
        form->TrayStateChanged(int(state));
}

void OnShowLoadErrMesg(intptr_t host, const char* message)
{
    TADAQFormDevice::Trace(QStringLiteral("ShowLoadErrMesg ") + Text(message));
    if (TADAQFormDevice* form = FormOf(host))
        form->LoadError(Text(message));
}

void OnStartAdjustSettings(intptr_t host, intptr_t protocol)
{
    TADAQFormDevice::Trace(QStringLiteral("StartAdjustSettings"));
    if (TADAQFormDevice* form = FormOf(host))
        form->AdjustSettingsStarted(protocol);
}

void OnAdjustSettingsComplete(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("AdjustSettingsComplete"));
    if (TADAQFormDevice* form = FormOf(host))
    {
        form->AdjustSettingsEnded();
        // Row -1 means no container, while row 0 is a tube. Setting both numbers to 0 would
        // therefore name a tube instead of clearing the choice. The two fields are static, so the
        // worklist page sees the change through CurrentRow and CurrentColumn.
        TADAQFormDevice::CurrentContainerRow = -1;
        TADAQFormDevice::CurrentContainerColumn = 0;
    }
}

void OnSequencerProtocolComplete(intptr_t host, bool worklistErrors)
{
    TADAQFormDevice::Trace(QStringLiteral("SequencerProtocolComplete %1").arg(worklistErrors));
    if (TADAQFormDevice* form = FormOf(host))
        form->SequencerProtocolComplete(worklistErrors);
}

int OnDisplaySettings(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("DisplaySettings"));
    TADAQFormDevice* form = FormOf(host);
    // The && binds tighter than the ?:, so a missing form gives 0 just as a refused question does.
    return form && form->AskSettings() ? 1 : 0;
}

void OnCheckSequencerProtocolComplete(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("CheckSequencerProtocolComplete"));
    // In spite of the callback's name nothing is checked or answered here: it is taken as the
    // report that the replicates have ended, and ReplicatesEnded clears the run's handles.
    if (TADAQFormDevice* form = FormOf(host))
        form->ReplicatesEnded();
}

void OnSetPauseResumeBtnText(intptr_t host, bool resumed)
{
    TADAQFormDevice::Trace(QStringLiteral("SetPauseResumeBtnText %1").arg(resumed));
    if (TADAQFormDevice* form = FormOf(host))
        form->PauseStateChanged(resumed);
}

void OnStartBackflush(intptr_t host, intptr_t protocol)
{
    TADAQFormDevice::Trace(QStringLiteral("StartBackflush"));
    // Backflush and quick clean share CleanStarted and CleanEnded. The bool picks the running
    // flag, true for backflush and false for quick clean, so a start and its completion must pass
    // the same value.
    if (TADAQFormDevice* form = FormOf(host))
        form->CleanStarted(true, protocol);
}

void OnBackflushComplete(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("BackflushComplete"));
    if (TADAQFormDevice* form = FormOf(host))
        form->CleanEnded(true);
}

void OnStartQuickClean(intptr_t host, intptr_t protocol)
{
    TADAQFormDevice::Trace(QStringLiteral("StartQuickClean"));
    if (TADAQFormDevice* form = FormOf(host))
        form->CleanStarted(false, protocol);
}

void OnQuickCleanComplete(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("QuickCleanComplete"));
    if (TADAQFormDevice* form = FormOf(host))
        form->CleanEnded(false);
}

bool OnStartNewSession(intptr_t host, intptr_t* session, intptr_t* csvFile)
{
    *session = *csvFile = 0;
    TADAQFormDevice::Trace(QStringLiteral("StartNewSession"));
    TADAQFormDevice* form = FormOf(host);
    if (!form)
        return false;
    intptr_t s = 0, c = 0;
    const bool open = form->StartNewSession(s, c);
    *session = s;
    *csvFile = c;
    return open;
}

bool OnGetWorklistFileName(intptr_t host, char* buffer)
{
    TADAQFormDevice::Trace(QStringLiteral("GetWorklistFileName"));
    TADAQFormDevice* form = FormOf(host);
    // A null buffer is turned away before the operator is asked anything, since AskWorklistFile
    // writes to it without a test of its own.
    return form && buffer && form->AskWorklistFile(buffer);
}

bool OnBackFlushWellSelection(intptr_t host, long* row, long* column)
{
    *row = *column = 0;
    TADAQFormDevice::Trace(QStringLiteral("BackFlushWellSelection"));
    TADAQFormDevice* form = FormOf(host);
    if (!form)
        return false;
    int r = 0, c = 0;
    const bool chosen = form->AskBackflushContainer(r, c);
    *row = r;
    *column = c;
    return chosen;
}

bool OnQuickCleanWellSelection(intptr_t host, long* row, long* column)
{
    *row = *column = 0;
    TADAQFormDevice::Trace(QStringLiteral("QuickCleanWellSelection"));
    TADAQFormDevice* form = FormOf(host);
    if (!form)
        return false;
    int r = 0, c = 0;
    const bool chosen = form->AskQuickCleanContainer(r, c);
    *row = r;
    *column = c;
    return chosen;
}

void OnShowTrayStatus(intptr_t host, const char* text)
{
    TADAQFormDevice::Trace(QStringLiteral("ShowTrayStatus ") + Text(text));
    if (TADAQFormDevice* form = FormOf(host))
        form->ShowTrayStatus(Text(text));
}

void OnLogWorklistMessage(int level, const char* text)
{
    TADAQFormDevice::Trace(QStringLiteral("LogWorklistMessage %1 ").arg(level) + Text(text));
    // The log method is static and works on the program's common event log, so a message is
    // recorded even when no device form exists.
    TADAQFormDevice::LogWorklistMessage(level, Text(text));
}

void OnAdjustSettingsAborted(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("AdjustSettingsAborted"));
    if (TADAQFormDevice* form = FormOf(host))
        form->AdjustSettingsAborted();
}

bool OnPromptCheckTubes(intptr_t host, long* row, long* column)
{
    *row = *column = 0;
    TADAQFormDevice::Trace(QStringLiteral("PromptZarvoCheckTubes"));
    TADAQFormDevice* form = FormOf(host);
    if (!form)
        return false;
    int r = 0, c = 0;
    const bool chosen = form->AskCheckTubes(r, c);
    *row = r;
    *column = c;
    return chosen;
}

void OnPrepareForNextReplicate(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("PrepareForNextReplicate"));
    // This goes straight to the next-sample action. OnStartingNextReplicate differs in that its
    // form method applies the acquisition settings first.
    if (TADAQFormDevice* form = FormOf(host))
        form->ActionNextExecute();
}

void OnStartingNextReplicate(intptr_t host)
{
    TADAQFormDevice::Trace(QStringLiteral("StartingNextReplicate"));
    if (TADAQFormDevice* form = FormOf(host))
        form->StartingNextReplicate();
}

void OnShowProtocolStatusMsg(intptr_t host, const char* text, int value, int seconds)
{
    TADAQFormDevice::Trace(QStringLiteral("ShowProtocolStatusMsg ") + Text(text));
    if (TADAQFormDevice* form = FormOf(host))
        form->ProtocolStatus(Text(text), value, seconds);
}

void OnUpdateButtonState(bool moving)
{
    TADAQFormDevice::Trace(QStringLiteral("UpdateButtonState %1").arg(moving));
    if (TADAQFormDevice* form = TADAQFormDevice::Current())
        form->TrayMovingChanged(moving);
}
} // namespace

void TADAQFormDevice::Trace(const QString& text)
{
    // Calling an empty std::function throws std::bad_function_call, so the hook is tested first
    // and tracing costs little when nobody listens.
    if (CallbackTrace)
        CallbackTrace(text);
}

void TADAQFormDevice::RegisterCallbacks()
{
    // Most of the registrations below need an engine handle. With a zero or negative handle
    // nothing is registered at all, not even the load driver's callbacks that take no engine.
    if (EngineHandle <= 0)
        return;
    auto& t = Core();
    const ZarvoHandle e = EngineHandle;
    // The pointer is handed over before the registrations, so a callback that comes early already
    // carries the host value FormOf expects. The table entry itself is tested because it may be
    // null.
    if (t.SetUDAQFormDevicePointer)
        t.SetUDAQFormDevicePointer(TZarvoCore::HostPointer<TADAQFormBase>(this));
    // Registration order as the library's list: each row one event, a second registration replacing the
    // first.
    const std::function<void()> rows[] = {
        [&] { t.ZarvoAssayEngine_RegisterTraySelection(e, &OnTraySelection); },
        [&] { t.ZarvoAssayEngine_RegisterLoadSampleMsgCallback(e, &OnLoadSampleMsg); },
        [&] { t.ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(&OnShowEjectedTrayWarning); },
        [&] { t.ZarvoAssayEngine_RegisterAbortProtocolCallback(e, &OnAbortProtocol); },
        [&] { t.ZarvoLoadDriver_RegisterWorklistAbortCallback(&OnWorklistAbort); },
        [&] { t.ZarvoAssayEngine_RegisterWorkListErrMsgCallback(e, &OnWorkListErrMsg); },
        [&] { t.ZarvoAssayEngine_RegisterShowSlectedWellCallback(e, &OnShowSelectedWell); },
        [&] { t.ZarvoAssayEngine_RegisterSetSampleInfoCallback(e, &OnSetSampleInfo); },
        [&] { t.ZarvoAssayEngine_RegisterStartSamplingCallback(e, &OnStartSampling); },
        [&] { t.ZarvoAssayEngine_RegisterSamplingRunCompleteCallback(e, &OnSamplingRunComplete); },
        [&] { t.ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(&OnUpdateLoadBtn); },
        [&] { t.ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(&OnShowLoadErrMesg); },
        [&] { t.ZarvoAssayEngine_RegisterStartAdjustSettingsCallback(e, &OnStartAdjustSettings); },
        [&] { t.ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback(e, &OnAdjustSettingsComplete); },
        [&]
        { t.ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(e, &OnSequencerProtocolComplete); },
        [&] { t.ZarvoAssayEngine_RegisterDisplaySettingsCallback(e, &OnDisplaySettings); },
        [&] {
            t.ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback(
                e, &OnCheckSequencerProtocolComplete);
        },
        [&] { t.ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback(e, &OnSetPauseResumeBtnText); },
        [&] { t.ZarvoAssayEngine_RegisterStartBackflushCallback(e, &OnStartBackflush); },
        [&] { t.ZarvoAssayEngine_RegisterBackflushCompleteCallback(e, &OnBackflushComplete); },
        [&] { t.ZarvoAssayEngine_RegisterStartQuickCleanCallback(e, &OnStartQuickClean); },
        [&] { t.ZarvoAssayEngine_RegisterQuickCleanCompleteCallback(e, &OnQuickCleanComplete); },
        [&] { t.ZarvoAssayEngine_RegisterStartNewSessionCallback(e, &OnStartNewSession); },
        [&] { t.ZarvoAssayEngine_RegisterGetWorklistFileNameCallback(e, &OnGetWorklistFileName); },
        [&] { t.ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback(e, &OnBackFlushWellSelection); },
        [&] { t.ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback(e, &OnQuickCleanWellSelection); },
        [&] { t.ZarvoLoadDriver_RegisterShowTrayStatusCallback(&OnShowTrayStatus); },
        [&] { t.ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnLogWorklistMessage); },
        [&] { t.ZarvoAssayEngine_RegisterAdjustSettingsAbortedCallback(e, &OnAdjustSettingsAborted); },
        [&] { t.ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback(e, &OnPromptCheckTubes); },
        [&] { t.ZarvoAssayEngine_RegisterPrepareForNextReplicateCallback(e, &OnPrepareForNextReplicate); },
        [&] { t.ZarvoAssayEngine_RegisterStartingNextReplicateCallback(e, &OnStartingNextReplicate); },
        [&] { t.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&OnShowProtocolStatusMsg); },
        [&] { t.ZarvoLoadDriver_RegisterUpdateButtonStateCallback(&OnUpdateButtonState); },
    };
    // The lambdas hold references to the locals t and e, so they are valid just while this method
    // runs. They are called here in array order and must not be stored for later.
    for (const auto& row : rows)
        row();
}

// ---- the loader frame's worklist commands
// ------------------------------------------------------------------

void TADAQFormDevice::StartStopWorklist()
{
    // One command serves both directions, and WorklistProtocol decides which: zero leads through
    // the choice and the checks to a start, anything else leads to a stop request. The method can
    // thus be called for a stop, as HaltWorklist does, without the choice window appearing.
    BringButtonGroupToFront();
    auto& t = Core();
    if (!WorklistProtocol && OffersWorklistChoice() &&
        !(t.IsWorklistLoaded(EngineHandle) && t.GetWorklistStartedStatus(EngineHandle)))
    {
        // The choice is skipped when the library already has a worklist both loaded and started,
        // for then there is nothing left to choose. A worklist that is loaded but not started
        // still brings up the question.
        TFormOwner owner(*this);
        TAZarvoSettings choice(owner, this);
        StatusTimer->stop();
        for (;;)
        {
            const int answer = choice.AskWorklistChoice();
            if (answer == 9) // "Select\rWorklist": the sequencer asks for the file
                break;
            if (answer == 10)
            {
                // This answer needs a worklist that is already loaded. If there is none, the loop
                // puts the question again rather than starting an empty run. When there is one,
                // the break leads on to the common start below, which clears the old data and
                // starts the sequencer protocol.
                if (t.IsWorklistLoaded(EngineHandle))
                {
                    t.StartLoadedWorklist(EngineHandle);
                    break;
                }
                continue;
            }
            // Any other answer leaves before data files, plots or results are touched, so the last
            // run stays as it was.
            return;
        }
    }
    if (WorklistProtocol)
    {
        // A stop request: the sequencer stops at its next container and says so through its complete.
        PhaseAfterRun = QStringLiteral("Worklist Stopped");
        if (AutoLoader)
        {
            // The button is disabled so that the same stop cannot be requested twice while the
            // sequencer is still finishing its container.
            QPushButton* button = AutoLoader->Button(ELoaderButton::StartStop);
            button->setEnabled(false);
            button->setText(QStringLiteral("Stop requested"));
        }
        // WorklistProtocol stays set here, because the run goes on until the sequencer reaches its
        // stop. SequencerProtocolComplete clears the handle later; clearing it now would make the
        // next press look like a start.
        t.ZarvoAssayEngine_StopSequencerProtocol(EngineHandle);
        // A paused sequencer resumes to reach its stop.
        if (WorklistPaused)
            t.ZarvoAssayEngine_PauseSequencerProtocol(EngineHandle);
        return;
    }
    // The check stands after the stop branch, so a descendant that forbids starting cannot block
    // the stopping of a run already under way.
    if (!CanStartWorklist())
        return;
    // The previous run's files, events, plots, results and error counts are cleared before the
    // protocol starts. Done after the start, this would wipe what callbacks inside the start had
    // already delivered.
    SetReadyForNextSample(true);
    CloseDataFiles(QString(), false);
    t.ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    ResetPlots();
    ClearResults();
    ClearErrorCounts();
    // The event log runs from the start of the run.
    if (TACommonZarvo* common = TACommonZarvo::Instance())
    {
        common->EventLog().SetEnabled(true);
        common->EventLog().Reset();
    }
    // This is the caption for a run that ends without incident. A stop or an abort replaces it
    // with its own text before the run is wound up.
    PhaseAfterRun = QStringLiteral("Ready to Start");
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
    // The library may call back inside the start (the first questions): the handle is the worklist's before
    // the start returns, and a run that ended inside it stays ended.
    ZarvoHandle sequencer = 0;
    // The handle is preset to 0, so a protocol that is not found leaves it at 0 and no start is
    // sent to the library.
    t.ZarvoAssayEngine_FindProtocol(EngineHandle, kSequencerProtocol.toUtf8().constData(), &sequencer);
    if (!sequencer)
        return;
    WorklistProtocol = sequencer;
    CurrentProtocol = 0;
    t.ZarvoProtocolEngine_StartProtocol(EngineHandle, sequencer, 0);
    // Say the sequencer's handle is 7 and the operator cancels a question asked inside the start.
    // If the library then reports completion, SequencerProtocolComplete has set WorklistProtocol
    // to 0; 0 is not 7, so the method leaves here. Going on would mark a finished run as started
    // and set the status timer ticking for it.
    if (WorklistProtocol != sequencer)
        return;
    SequenceStarted(this);
    StatusTimer->start();
}

void TADAQFormDevice::PauseResumeWorklist()
{
    // The caption and the paused state are read before the library is called. PauseStateChanged
    // changes both, so reading them afterwards could log "Resume" for a press on "Pause".
    QPushButton* button = AutoLoader ? AutoLoader->Button(ELoaderButton::PauseResume) : nullptr;
    const QString text =
        (button ? button->text() : QStringLiteral("Pause")) + QStringLiteral(" button Clicked");
    const bool paused = WorklistPaused;
    // The same library call pauses and resumes. When it refuses, nothing is logged and the button
    // stays as it is, so the operator can press again.
    if (!Core().ZarvoAssayEngine_PauseSequencerProtocol(EngineHandle))
        return;
    AddLogEntry(1, text);
    if (button)
    {
        button->setEnabled(false);
        // The waiting text is shown for a pause alone, which has to wait for the sequencer. On a
        // resume the caption stays until PauseStateChanged puts "Pause" back.
        if (!paused)
            button->setText(QStringLiteral("Pause requested"));
    }
}

void TADAQFormDevice::PauseStateChanged(bool running)
{
    QPushButton* button = AutoLoader ? AutoLoader->Button(ELoaderButton::PauseResume) : nullptr;
    if (running)
    {
        if (button)
            button->setText(QStringLiteral("Pause"));
        // The flag changes here, on the library's report, and not when the button is pressed.
        // StartStopWorklist, HaltWorklist and ActionEscapeExecute therefore act on the state the
        // sequencer has really reached.
        WorklistPaused = false;
    }
    else
    {
        if (button)
            button->setText(QStringLiteral("Resume"));
        LAutoTitle->setText(QStringLiteral("Worklist Paused"));
        WorklistPaused = true;
    }
    UpdateLoaderButtons();
}

void TADAQFormDevice::NextStep()
{
    AddLogEntry(1, QStringLiteral("Next Step button Clicked"));
    // The press is logged even when no protocol is current, for example between two samples; the
    // library is then left alone.
    if (CurrentProtocol)
        Core().ZarvoProtocol_NextStep(CurrentProtocol);
}

void TADAQFormDevice::AbortWorklist()
{
    AddLogEntry(1, QStringLiteral("Abort clicked"));
    Aborted = true;
    auto& t = Core();
    // A clean takes precedence: while one is running this command ends the clean and leaves
    // WorklistProtocol as it is. The sequencer is aborted just when no clean is running, so an
    // operator who wants both ended this way has to abort twice.
    if (QuickCleanRunning || BackflushRunning)
    {
        // Only the clean ends; a running "MaybeClean Protocol" is the clean the frame started.
        ZarvoHandle maybe = 0;
        // With AbortEndsMaybeClean off, the handle stays 0 and the abort goes to CurrentProtocol,
        // the one CleanStarted recorded. With it on, a MaybeClean protocol that is found and
        // running takes that place.
        if (AbortEndsMaybeClean)
            t.ZarvoAssayEngine_FindProtocol(EngineHandle, "MaybeClean Protocol", &maybe);
        if (maybe && t.ZarvoProtocol_GetStatus(maybe) == 1)
            CurrentProtocol = maybe;
        if (CurrentProtocol)
            t.ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
        StatusTimer->stop();
        QuickCleanRunning = BackflushRunning = false;
        LCDTime->setText(QStringLiteral("00:00"));
        LCDTimeOut->setText(QStringLiteral("00:00"));
        LAutoTitle->setText(PhaseAfterRun);
        ProtocolStopped();
        UpdateLoaderButtons();
    }
    else
    {
        t.ZarvoAssayEngine_AbortSequencerProtocol(EngineHandle);
        CloseDataFiles(QString(), false);
        PhaseAfterRun = QStringLiteral("Worklist Aborted");
        if (Adjusting)
        {
            Adjusting = false;
            SetAdjustMode(false);
        }
        WorklistProtocol = 0;
        CurrentProtocol = 0;
        ProtocolStopped();
        QPushButton* tray = AutoLoader ? AutoLoader->Button(ELoaderButton::LoadEject) : nullptr;
        // The button's caption serves as the record of where the tray is. "Load Tray" means it is
        // already out, so calling LoadEjectTray then would draw it back in; any other caption
        // leads to an eject, giving the operator the samples back. Changing the caption's wording
        // would break this test.
        if (tray && tray->text() != QLatin1String("Load Tray"))
            LoadEjectTray();
    }
    SampleRunning = false;
}

void TADAQFormDevice::AbortAllTasks()
{
    auto& t = Core();
    // Unlike AbortWorklist, this goes on to the worklist after ending a clean, so one call ends
    // both. The clean's handle is zeroed first, which keeps it from being taken for a sample's
    // protocol in the worklist part.
    if (QuickCleanRunning || BackflushRunning)
    {
        if (CurrentProtocol)
            t.ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
        StatusTimer->stop();
        CurrentProtocol = 0;
        QuickCleanRunning = BackflushRunning = false;
    }
    if (WorklistProtocol)
    {
        t.ZarvoAssayEngine_AbortSequencerProtocol(EngineHandle);
        PhaseAfterRun = QStringLiteral("Worklist Aborted");
        if (Adjusting)
        {
            Adjusting = false;
            SetAdjustMode(false);
        }
        WorklistProtocol = 0;
        // The sample acquired before the abort is kept.
        if (SamplePending && !CurrentProtocol)
            SaveCurrentSample();
        // The save has to come before this line. Its condition reads CurrentProtocol, and the
        // plots, results and data files belonging to the sample are cleared or closed further
        // down.
        CurrentProtocol = 0;
        ResetPlots();
        ClearResults();
        ProtocolStopped();
    }
    CloseDataFiles(QString(), false);
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    LAutoTitle->setText(QStringLiteral("All tasks Aborted."));
    UpdateLoaderButtons();
}

void TADAQFormDevice::ProtocolAborted()
{
    // This method updates the form alone and sends no abort to the library, which is why the abort
    // callback and ActionEscapeExecute can share it. The data files are closed for a worklist;
    // after a single protocol they stay open. The test must run before WorklistProtocol is zeroed
    // below.
    if (WorklistProtocol)
    {
        PhaseAfterRun = QStringLiteral("Worklist Aborted");
        CloseDataFiles(QString(), false);
    }
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    SetCanClose(true);
    Aborted = true;
    WorklistProtocol = 0;
    CurrentProtocol = 0;
    ProtocolStopped();
}

void TADAQFormDevice::HaltWorklist(bool abort)
{
    // With abort set, a worklist ends at once. Without it, a paused worklist gets a stop request:
    // StartStopWorklist sees the handle, asks for the stop and resumes the sequencer so it can get
    // there. A worklist that is running unpaused is left to run, and without a worklist nothing
    // happens.
    if (abort && WorklistProtocol)
        AbortAllTasks();
    else if (WorklistProtocol && WorklistPaused)
        StartStopWorklist();
}

void TADAQFormDevice::ActionEscapeExecute()
{
    auto& t = Core();
    PhaseAfterRun = QStringLiteral("Adjust Settings Aborted");
    Aborted = true;
    if (Adjusting)
        SetAdjustMode(false);
    t.ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    // With no worklist, or with a paused one, Escape aborts just the current protocol and the
    // worklist keeps its handle, so it can be resumed. In a running worklist the whole sequencer
    // is aborted.
    if (!WorklistProtocol || WorklistPaused)
    {
        if (CurrentProtocol)
            t.ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
        CurrentProtocol = 0;
        ProtocolStopped();
    }
    else
    {
        t.ZarvoAssayEngine_AbortSequencerProtocol(EngineHandle);
        // ProtocolAborted still finds the worklist's handle unless the abort's own callback has
        // cleared it, and so replaces "Adjust Settings Aborted" with "Worklist Aborted" as the
        // caption.
        ProtocolAborted();
        QPushButton* tray = AutoLoader ? AutoLoader->Button(ELoaderButton::LoadEject) : nullptr;
        if (tray && tray->text() != QLatin1String("Load Tray"))
            LoadEjectTray();
    }
    Adjusting = false;
    SampleRunning = false;
}

void TADAQFormDevice::ActionStartExecute()
{
    if (Vimo2Instrument)
    {
        // On this model a start takes two steps: if the form is not ready for the next sample, the
        // first call makes it ready, and the next one starts the acquisition through the base.
        if (ReadyForNextSample)
            TADAQFormBase::ActionStartExecute();
        else
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SetReadyForNextSample(true);
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    // The sequencer starts the protocol: the form hands over the sample's number and ID.
    Core().ZarvoAssayEngine_SetSampleCounter(EngineHandle, ESampleNb->value());
    Core().ZarvoAssayEngine_SetSampleID(EngineHandle, ESampleID->text().toLatin1().constData());
    Aborted = false;
    // No protocol is started on this path; these flags just record that a sample is under way.
    // SamplePending is what later lets AbortAllTasks save a sample whose protocol has ended.
    SampleRunning = SamplePending = true;
    TimedOut = false;
    AutoSaveFCS20 = CBFCS->isChecked();
}

// ---- the operator's questions --------------------------------------------------------------------------

bool TADAQFormDevice::AskLoadSamples()
{
    // The questions stop the status timer first, because a modal window runs its own event loop
    // and ticks would go on refreshing the form behind it. SamplingStarted, AdjustSettingsStarted
    // and CleanStarted start it again.
    StatusTimer->stop();
    return ModuleMsg().ShowMsg(
               QStringLiteral("Load Samples\r\n\r\nPlace DI water in tubes W5 and W2,\r\nuse 1.5 mL "
                              "tubes and in W4 fill with DI water,\r\nin W1 put 100 µL bleach and in "
                              "tube 10 fill with VXL.\r\n"),
               QStringLiteral("OK"), true, QStringLiteral("Cancel")) == 1;
}

bool TADAQFormDevice::AskEjectedTrayWarning()
{
    StatusTimer->stop();
    return ModuleMsg().ShowMsg(
               QStringLiteral("Warning: The tray will now be loaded. Please make sure it is unobstructed."),
               QStringLiteral("OK")) == 1;
}

bool TADAQFormDevice::SelectAdjustSettingsWell(int& row, int& column)
{
    StatusTimer->stop();
    LAutoTitle->setText(QStringLiteral("Adjusting Settings"));
    row = column = 0;
    const TDeviceFormParts& parts = DeviceFormParts();
    if (parts.AskTray &&
        parts.AskTray(*this, ETrayQuestion::Well,
                      QStringLiteral("Click a well or tube to use for Adjust Settings."), row, column) == 1)
        return true;
    // The tray window writes through the same references and may have stored a click before it was
    // cancelled, so both are zeroed again. This line is also reached when the program supplies no
    // tray window, which counts as a cancel.
    row = column = 0;
    return false;
}

bool TADAQFormDevice::AskCheckTubes(int& row, int& column)
{
    StatusTimer->stop();
    LAutoTitle->setText(QStringLiteral("Ready to Start"));
    row = column = 0;
    const TDeviceFormParts& parts = DeviceFormParts();
    if (parts.AskTray &&
        parts.AskTray(
            *this, ETrayQuestion::Well,
            QStringLiteral("Place DI water in tubes  w5, w4 and w2 and empty tubes in w6 and w3.  Select a "
                           "tube/well for Merivolta Beads."),
            row, column) == 1)
        return true;
    row = column = 0;
    return false;
}

bool TADAQFormDevice::AskBackflushContainer(int& row, int& column)
{
    StatusTimer->stop();
    // The preset answer is the tube the question names. Row 0 stands for a tube, and column 11
    // goes with Tube w1 here as column 14 goes with Tube w4 in AskQuickCleanContainer. The
    // prompt's text and the preset must change together.
    row = 0;
    column = 11;
    const TDeviceFormParts& parts = DeviceFormParts();
    if (parts.AskTray &&
        parts.AskTray(
            *this, ETrayQuestion::Backflush,
            QStringLiteral("Click a different well or tube to use for Backflush if you do not want to use "
                           "Tube w1."),
            row, column) == 1)
    {
        LAutoTitle->setText(row > 0 ? QStringLiteral("Loading Backflush Well...")
                                    : QStringLiteral("Loading Backflush Tube..."));
        return true;
    }
    // A refusal must not leave the preset 0 and 11 behind, or the caller would hold a container
    // nobody confirmed.
    row = column = 0;
    return false;
}

bool TADAQFormDevice::AskQuickCleanContainer(int& row, int& column)
{
    StatusTimer->stop();
    row = 0;
    column = 14;
    const TDeviceFormParts& parts = DeviceFormParts();
    if (parts.AskTray &&
        parts.AskTray(
            *this, ETrayQuestion::QuickClean,
            QStringLiteral("Click a different well or tube to use for Quick Clean if you do not want to use "
                           "Tube w4."),
            row, column) == 1)
    {
        LAutoTitle->setText(row > 0 ? QStringLiteral("Loading Quick Clean Well...")
                                    : QStringLiteral("Loading Quick Clean Tube..."));
        return true;
    }
    row = column = 0;
    return false;
}

bool TADAQFormDevice::AskWorklistFile(char* buffer)
{
    StatusTimer->stop();
    const TDeviceFormParts& parts = DeviceFormParts();
    const QString path = parts.ChooseWorklistFile ? parts.ChooseWorklistFile(*this) : QString();
    if (path.isEmpty())
        return false;
    // The limit counts bytes, not letters. A path of 1000 letters, 24 of them taking two bytes in
    // UTF-8, comes to 1024 bytes and is refused; 1023 bytes is the longest that fits, with the
    // zero in the last place.
    const QByteArray bytes = path.toUtf8();
    // The path and its terminating zero must fit the library's buffer: a longer one would be cut.
    if (bytes.size() > kWorklistBufferSize - 1)
    {
        ShowOK(QStringLiteral("The worklist file path is too long."));
        return false;
    }
    // The path is in the buffer before the worklist page has accepted the file, so the return
    // value, not the buffer's content, tells whether there is a worklist to run.
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    if (WorklistPage)
    {
        // A worklist the page refuses (unreadable, or a value out of range) is not handed to the library to
        // run.
        QString problem;
        if (!WorklistPage->ReadWorklist(path, &problem))
        {
            ShowOK(problem.isEmpty() ? QStringLiteral("The worklist file could not be read.") : problem);
            return false;
        }
    }
    else if (parts.ReadWorklistFile)
        parts.ReadWorklistFile(*this, path);
    // The form's own record changes after the file has passed, so a refused choice keeps the
    // former file name and modified mark.
    WorklistModified = false;
    WorklistFileName = path;
    return true;
}

bool TADAQFormDevice::AskSettings()
{
    StatusTimer->stop();
    // The mark is cleared first, so a cancelled question or a file that fails to open cannot leave
    // an earlier retrieval standing.
    SettingsRetrieved = false;
    auto& t = Core();
    // A settings file given in advance replaces the question altogether; the operator is asked
    // just when there is none.
    if (SettingsFileArg.isEmpty())
    {
        TFormOwner owner(*this);
        TAZarvoSettings choice(owner, this);
        for (;;)
        {
            // Answers 8 and 10 lead to a further step, retrieving or saving, and if that step
            // reports false the question returns. Answer 9 goes on at once, and any other answer
            // refuses, which tells the library 0 through OnDisplaySettings.
            const int answer = choice.AskSettingsChoice();
            if (answer == 8)
            {
                if (BtnRetrieveSettingsClick())
                    return true;
            }
            else if (answer == 9)
                return true;
            else if (answer == 10)
            {
                if (BtnSaveSettingsClick())
                    return true;
            }
            else
                return false;
        }
    }
    const ZarvoHandle h =
        t.ZarvoAssayEngine_OpenFCSSession(EngineHandle, SettingsFileArg.toUtf8().constData(), 1, false, true);
    // Both 0 and -1 count as a failed open. Nothing has been opened then, so there is no session
    // to close.
    if (h == 0 || h == -1)
    {
        ShowOK(QStringLiteral("Failed to Start"));
        return false;
    }
    AddLogEntry(1, QStringLiteral("Retrieve settings from file:") + SettingsFileArg);
    const bool read = t.ZarvoAssayEngine_ReadFCSDatasetNoEvents(EngineHandle, h, 0) == 0;
    // The session goes back to the library whether or not the read succeeded.
    t.ZarvoAssayEngine_CloseFCSSession(EngineHandle, h, nullptr);
    if (!read)
        ShowOK(QStringLiteral("Could not read"));
    else
    {
        ActionNewSession->setEnabled(false);
        ActionStart->setEnabled(false);
    }
    // The displays are refreshed after a failed read too, so the screen shows what the engine now
    // holds.
    ShowInstrumentSettings();
    UpdateAnalysisControls();
    RedrawPlots(true);
    UpdateDisplays();
    SettingsAdjusted = false;
    UpdateControlStates();
    // Only settings that were read count as retrieved: the next Adjust Settings offers to save them.
    SettingsRetrieved = read;
    return read;
}

bool TADAQFormDevice::StartNewSession(intptr_t& session, intptr_t& csvFile)
{
    StatusTimer->stop();
    ActionNewSessionExecute();
    BtnAcqAnalysis->setEnabled(false);
    if (SessionOpen && !DataFileName.isEmpty() && WorklistPage && WorklistPage->FileName().isEmpty())
    {
        // The worklist is kept beside the data file, under its name.
        const QFileInfo file(DataFileName);
        // The worklist takes the data file's name with its last suffix replaced:
        // "/data/run.01.fcs" gives "/data/run.01.zwl", because completeBaseName drops just the
        // part after the final dot. This happens while the page has no file name, so a worklist
        // that was opened from a file is not renamed.
        const QString name =
            file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".zwl");
        DefaultWorklistFileName = WorklistFileName = name;
        WorklistPage->SaveAs(name);
    }
    // The handles are passed back whether or not a data set is open; the return value says whether
    // they can be used.
    session = SessionHandle;
    csvFile = CSVHandle;
    return SessionOpen;
}

// ---- the sequencer's progress --------------------------------------------------------------------------

void TADAQFormDevice::ShowSelectedWell(int row, int column)
{
    const TDeviceFormParts& parts = DeviceFormParts();
    if (parts.ShowTraySelection)
        parts.ShowTraySelection(*this, row, column);
    // The container is recorded even when there is no tray display to show it on, because the
    // worklist page reads it from here.
    CurrentContainerRow = row;
    CurrentContainerColumn = column;
}

void TADAQFormDevice::SetSampleInfo(int number, const QString& sampleId, float dilutionFactor,
                                    float originalVolume, bool autosave, int events)
{
    SetReadyForNextSample(true);
    // The maximum is raised before the value is set, since a Qt spin box cuts a value down to its
    // maximum: with a maximum of 5, sample 9 would show as 5. This field's limit follows the
    // number, to 10 for sample 9, while the limits of EditSampleNo and LPeakNb can just grow.
    ESampleNb->setMaximum(number + 1);
    ESampleNb->setValue(number);
    EditSampleNo->setMaximum(std::max(EditSampleNo->maximum(), number));
    EditSampleNo->setValue(number);
    LbSampleNo->setText(QStringLiteral("Current Sample #"));
    ESampleID->setText(sampleId);
    EditSampleID->setText(sampleId);
    LPeakNb->setMaximum(std::max(LPeakNb->maximum(), events));
    LPeakNb->setValue(events);
    PbEvents->setMaximum(events);
    // A new sample's bar starts empty: the last sample's (or the adjustment's) count is not its own.
    PbEvents->setValue(0);
    ApplyAcquisitionSettings();
    // The check box carries the library's choice onward: SamplingStarted and ActionStartExecute
    // read it into AutoSaveFCS20, so it must be set before sampling begins.
    CBFCS->setChecked(autosave);
    SetDilutionInfo(dilutionFactor, originalVolume);
}

void TADAQFormDevice::SamplingStarted(ZarvoHandle protocol)
{
    if (!InstrumentAvailable)
        return;
    SetReadyForNextSample(true);
    Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    PhaseAfterRun = QStringLiteral("Ready for Next Sample");
    SampleRunning = SamplePending = SampleDrawDue = true;
    TimedOut = Aborted = false;
    AutoSaveFCS20 = CBFCS->isChecked();
    // The library has already started this sample's protocol. Except on the Vimo2 path, this call
    // just hands over the sample's number and ID and sets the flags, and the handle is recorded
    // after it.
    ActionStartExecute();
    CurrentProtocol = protocol;
    SequenceStarted(this);
    StatusTimer->start();
    UpdateLoaderButtons();
}

void TADAQFormDevice::SamplingEnded()
{
    // The sample may end before a status tick sees it acquire, or its step end (a loaded machine): what it
    // acquired is drawn and counted all the same.
    FinishRefresh(false, true);
    // WorklistProtocol is left set, because the end of one sample does not end the run; the
    // sequencer may go on to the next container.
    ProtocolFinished(this);
    UpdateLoaderButtons();
}

void TADAQFormDevice::AdjustSettingsStarted(ZarvoHandle protocol)
{
    if (!InstrumentAvailable)
        return;
    Adjusting = true;
    SetAdjustMode(true);
    SetReadyForNextSample(true);
    auto& t = Core();
    t.ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    t.ZarvoAssayEngine_SetTerminationCount(EngineHandle, 0, 0);
    Aborted = false;
    PhaseAfterRun = QStringLiteral("Adjust Settings Completed");
    CurrentProtocol = protocol;
    SequenceStarted(this);
    StatusTimer->start();
    UpdateLoaderButtons();
    t.ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
}

void TADAQFormDevice::AdjustSettingsEnded()
{
    RefreshTimer->stop();
    ProtocolFinished(this);
    // An abort may have left adjust mode already. The test keeps SetAdjustMode(false) from running
    // a second time.
    if (Adjusting)
    {
        Adjusting = false;
        SetAdjustMode(false);
    }
    ProtocolStopped();
}

void TADAQFormDevice::AdjustSettingsAborted()
{
    // An aborted adjustment does not pass through ProtocolFinished as a completed one does, so
    // both timers are stopped and the handle is cleared here.
    StatusTimer->stop();
    RefreshTimer->stop();
    CurrentProtocol = 0;
    if (Adjusting)
    {
        Adjusting = false;
        SetAdjustMode(false);
    }
    ProtocolStopped();
}

void TADAQFormDevice::CleanStarted(bool backflush, ZarvoHandle protocol)
{
    SetReadyForNextSample(true);
    Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    (backflush ? BackflushRunning : QuickCleanRunning) = true;
    // AbortWorklist and AbortAllTasks end a clean through this handle, and they choose that path
    // by the running flag set just above; the two have to be set together.
    CurrentProtocol = protocol;
    SequenceStarted(this);
    StatusTimer->start();
    UpdateLoaderButtons();
}

void TADAQFormDevice::CleanEnded(bool backflush)
{
    RefreshTimer->stop();
    ProtocolFinished(this);
    (backflush ? BackflushRunning : QuickCleanRunning) = false;
    // The running flag is dropped before this call, so the buttons are set for a loader that is
    // free again.
    UpdateLoaderButtons();
}

void TADAQFormDevice::ProtocolStatus(const QString& text, int first, int second)
{
    // The library writes its status as a caption, an ampersand doubled ("capillary && mixer"): the title shows
    // one.
    LAutoTitle->setText(QString(text).replace(QLatin1String("&&"), QLatin1String("&")));
    LCDTime->setText(Vcl::MinSec(first));
    LCDTimeOut->setText(Vcl::MinSec(second));
}

void TADAQFormDevice::SequencerProtocolComplete(bool showLog)
{
    // The handles are cleared first. StartStopWorklist may still be inside its start call and
    // compares WorklistProtocol on return to learn that the run is over.
    WorklistProtocol = 0;
    CurrentProtocol = 0;
    SaveCurrentSample();
    if (Adjusting)
    {
        Adjusting = false;
        SetAdjustMode(false);
    }
    ProtocolStopped();
    if (showLog && !AnalysisMode)
        ShowEventLog();
    // The files are closed after SaveCurrentSample, which keeps the last sample, and after the log
    // window has been shown. The error counts go last.
    CloseDataFiles(QString(), false);
    ClearErrorCounts();
}

void TADAQFormDevice::ReplicatesEnded()
{
    // This ends the run's state without saving a sample or closing the data files, which
    // SequencerProtocolComplete does.
    WorklistProtocol = 0;
    CurrentProtocol = 0;
    if (Adjusting)
    {
        Adjusting = false;
        SetAdjustMode(false);
    }
    // A stop or an abort has already set its own caption, which is kept; the general text fills in
    // when there is none.
    if (PhaseAfterRun.isEmpty())
        PhaseAfterRun = QStringLiteral("Replicates Run Completed");
    ProtocolStopped();
}

void TADAQFormDevice::StartingNextReplicate()
{
    ApplyAcquisitionSettings();
    ActionNextExecute();
}

void TADAQFormDevice::ShowWorklistError(const QString& text)
{
    StatusTimer->stop();
    ShowOK(text);
    // The page is emptied after the operator has closed the message, so the faulty worklist is
    // still on view while its error is being read.
    if (WorklistPage)
        WorklistPage->Clear();
}

void TADAQFormDevice::LoadError(const QString& text)
{
    static const QString door =
        QStringLiteral("Front door is open. Please close the door and click OK to continue.\n");
    // The door message is recognised by its exact text, final line break included, and logged as
    // the consequence, the aborted tasks. The operator still sees the library's own words. If that
    // wording differs at all, the text is logged unchanged.
    AddLogEntry(8, text == door ? QStringLiteral("All task aborted as the tray door was opened") : text);
    StatusTimer->stop();
    ShowOK(text);
}

void TADAQFormDevice::LogWorklistMessage(int type, const QString& text)
{
    TACommonZarvo* common = TACommonZarvo::Instance();
    if (!common)
        return;
    TEventLog& log = common->EventLog();
    // Types without a case of their own, such as 4 or 7, go in as plain entries, so an unknown
    // type does not lose its message.
    switch (type)
    {
    case 1:
        log.LogError(text);
        break;
    case 2:
        log.LogWarning(text);
        break;
    case 3:
        log.LogMessage(text);
        break;
    case 5:
        log.LogDebug(text);
        break;
    case 6:
        log.LogText(text);
        break;
    default:
        log.AddEntry(text);
        break;
    }
}

void TADAQFormDevice::TrayMovingChanged(bool moving)
{
    // The older loader has no tray-moving state, so the report is ignored there and TrayMoving
    // keeps its value.
    if (!FollowsTrayMoving)
        return;
    TrayMoving = moving;
    UpdateLoaderButtons();
}

void TADAQFormDevice::ShowTrayStatus(const QString& text)
{
    if (AutoLoader)
        AutoLoader->ShowAction(text);
}

void TADAQFormDevice::ShowEventLog()
{
    // The window the viewer is modal for has its events served first.
    QCoreApplication::processEvents();
    TAFCSLogForm log(this);
    log.ShowLog(EngineHandle);
}

// ---- the worklist page's host ----------------------------------------------------------------------------

void TADAQFormDevice::SetCurrentContainer(int row, int column)
{
    CurrentContainerRow = row;
    CurrentContainerColumn = column;
}

int TADAQFormDevice::GetNextContainer(int& row, int& column)
{
    int32_t r = -1, c = 0;
    // When the library's table has no such function the result is -2, and the caller gets row -1
    // and column 0, the values for no container.
    const int result = Core().GetNextContainer ? Core().GetNextContainer(EngineHandle, &r, &c) : -2;
    row = r;
    column = c;
    return result;
}

void TADAQFormDevice::PrintWorklist(bool preview)
{
    if (WorklistPage)
        WorklistPage->Print(preview);
}

void TADAQFormDevice::BtTrovlaneClick()
{
    // In a build without the worklist editor there is no page, and the click does nothing.
    if (WorklistPage)
        WorklistPage->Toggle();
}
