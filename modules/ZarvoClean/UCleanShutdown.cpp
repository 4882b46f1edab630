/*
 * Runs the cleaning program's main window on top of the general device form. FormShow starts the
 * engine, then arranges the loader frame and the window; the library afterwards reports through
 * plain callback functions, which find the window by its host pointer and call its methods. Two
 * handles carry the state: WorklistProtocol is the cleaning sequencer, CurrentProtocol a protocol
 * run alone or a child of the sequencer. The ways a run can end meet in ProtocolStopped, which
 * shows PhaseAfterRun, so that text has to be set before the end is reached.
 */
#include "UCleanShutdown.h"

#include "TCleanCore.h"
#include "TCleanLogForm.h"
#include "TCleanTray.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "device/ILoaderPanel.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace
{
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

TACleanShutdown* Window(intptr_t host)
{
    return TZarvoCore::HostForm<TACleanShutdown>(host);
}

// The callbacks reach the window through the host pointer the library hands back; null: nothing.
bool OnLoadSample(intptr_t host)
{
    TACleanShutdown* form = Window(host);
    return form ? form->AskCleaningSetup() : false;
}

// This and the backflush callback differ only in the flag they pass, which chooses the running
// mark ChildProtocolStarted raises.
void OnStartQuickClean(intptr_t host, intptr_t protocol)
{
    if (TACleanShutdown* form = Window(host))
        form->ChildProtocolStarted(ZarvoHandle(protocol), false);
}

void OnStartBackflush(intptr_t host, intptr_t protocol)
{
    if (TACleanShutdown* form = Window(host))
        form->ChildProtocolStarted(ZarvoHandle(protocol), true);
}

void OnSequenceComplete(intptr_t host, bool)
{
    if (TACleanShutdown* form = Window(host))
        form->SequenceComplete();
}

void OnAbortProtocol(intptr_t host)
{
    if (TACleanShutdown* form = Window(host))
        form->ProtocolAborted();
}

void OnPrompt(intptr_t host, char* text)
{
    if (TACleanShutdown* form = Window(host); form && text)
        form->ShowProtocolPrompt(QString::fromUtf8(text));
}

void OnProtocolStatus(intptr_t host, const char* text, int first, int second)
{
    if (TACleanShutdown* form = Window(host); form && text)
        form->ShowProtocolStatus(QString::fromLatin1(text), first, second);
}

void OnLoadButton(intptr_t host, long state)
{
    if (TACleanShutdown* form = Window(host))
        form->TrayStateChanged(int(state));
}

void OnTrayMoving(bool moving)
{
    // The library passes no window: the program's one.
    if (auto* form = qobject_cast<TACleanShutdown*>(TADAQFormDevice::Current()))
    {
        form->TrayMoving = moving;
        form->UpdateLoaderButtons();
    }
}

void OnWorklistMessage(int level, const char* text)
{
    TACommonZarvo* common = TACommonZarvo::Instance();
    if (!common || !text)
        return;
    TEventLog& log = common->EventLog();
    const QString line = QString::fromLatin1(text);
    // Levels 1, 2, 3, 5 and 6 have a log method of their own. Level 4 and any other number go to
    // AddEntry, so no line is dropped because of its level.
    switch (level)
    {
    case 1: log.LogError(line); break;
    case 2: log.LogWarning(line); break;
    case 3: log.LogMessage(line); break;
    case 5: log.LogDebug(line); break;
    case 6: log.LogText(line); break;
    default: log.AddEntry(line); break;
    }
}
} // namespace

namespace CleanTexts
{
// The escapes are the UTF-8 bytes of the bullet and the micro sign, hence fromUtf8. The line feed
// and carriage return pairs are turned into single line feeds by ShowTrayMessage before the label
// gets the text.
const QString kParkingInstruction = QString::fromUtf8(
    "Using 1.5 mL tubes, fill the following\n\r"
    " \xe2\x80\xa2 w1 through  w6 and tube position 1 with DI water\n\r"
    " \xe2\x80\xa2 Tube position 2 with 100\xc2\xb5L of 100% bleach\n\r"
    " \xe2\x80\xa2 Tube positions 3 and 4 with VXL with 10% bleach\n\r"
    "Indicate the Capillary Shutdown position on the tray map to the right.\n\r"
    "Click OK to continue");
const QString kFillInstruction =
    QStringLiteral("Fill 1.5-mL tubes in w4 and w1 with cleaning solution, and with DI water in w5, w2, w6 and w3.");
const QString kParkingPosition =
    QStringLiteral("Select the Capillary Shutdown Position on the tray map to the right. \n\r"
                   "Fill the 1.5-mL tube with DI water and place it in the desired Capillary Shutdown Position (5 "
                   "through 9). ");
// Compared with the start of the title the status callback delivers, so it has to match that
// wording to the letter. If it did not, ProtocolStopped would write PhaseAfterRun over the
// capillary's place.
const QString kPhasePrefix = QStringLiteral("Capillary in");
} // namespace CleanTexts

// Splits the engine's prompt at its two marks. "MSG::Done##TITLE::Clean" gives the message "Done"
// and the title "Clean"; without the title mark, everything after "MSG::" is the message. Text
// without "MSG::" gives the default prompt.
TCleanPrompt TCleanPrompt::Parse(const QString& text)
{
    static const QString message = QStringLiteral("MSG::");
    static const QString title = QStringLiteral("##TITLE::");
    TCleanPrompt prompt;
    const qsizetype m = text.indexOf(message);
    if (m < 0)
        return prompt;
    const qsizetype from = m + message.size();
    // The search starts behind the message mark, so a title mark standing ahead of it is not taken
    // and the length t - from cannot be negative.
    const qsizetype t = text.indexOf(title, from);
    if (t < 0)
        prompt.message = text.mid(from);
    else
    {
        prompt.message = text.mid(from, t - from);
        prompt.title = text.mid(t + title.size());
    }
    // An empty message is not shown, even when a title was given: "MSG::##TITLE::Clean" fills the
    // title but leaves shown false.
    prompt.shown = !prompt.message.isEmpty();
    return prompt;
}

// Reshapes the controls the base form has already built. No engine is started here; that waits for
// FormShow, so the window can be made first and given other forms through SetForms.
TACleanShutdown::TACleanShutdown(TACommonZarvo& common, QWidget* parent) : TADAQFormDevice(parent)
{
    setObjectName(QStringLiteral("ACleanShutdown"));
    // This build's caption is the version block's product name alone.
    BaseCaption = common.VersionInfo.ProductName;
    setWindowTitle(BaseCaption);
    LMLTitle->setText(QStringLiteral("Zarvo Clean 3.1"));

    btnEventLog = new QPushButton(QStringLiteral("View Event Log"), PTitle);
    btnEventLog->setObjectName(QStringLiteral("btnEventLog"));
    btnEventLog->setToolTip(QStringLiteral("Clean Event Log"));
    btnHistoryLog = new QPushButton(QStringLiteral("View History"), PTitle);
    btnHistoryLog->setObjectName(QStringLiteral("btnHistoryLog"));
    btnHistoryLog->setToolTip(QStringLiteral("Clean History Log"));
    BtExit = new QPushButton(QStringLiteral("Exit"), PTitle);
    BtExit->setObjectName(QStringLiteral("BtExit"));
    BtExit->hide();
    if (auto* title = qobject_cast<QBoxLayout*>(PTitle->layout()))
    {
        // The index is taken once, before anything is inserted. With BtClose at 5, the history
        // button goes to 5, the event log to 6 and the gap to 7, which pushes BtClose to 8.
        const int close = title->indexOf(BtClose);
        title->insertWidget(close, btnHistoryLog);
        title->insertWidget(close + 1, btnEventLog);
        title->insertSpacing(close + 2, 12);
    }
    for (QPushButton* button : {btnEventLog, btnHistoryLog})
        button->setFixedWidth(120);
    connect(btnEventLog, &QPushButton::clicked, this, [this] { btnEventLogClick(); });
    connect(btnHistoryLog, &QPushButton::clicked, this, [this] { btnHistoryLogClick(); });
    // Exit is hidden and does nothing: the close button ends the program.

    BtnAcqAnalysis->hide();
    LabelAcqAnalysisMode->hide();
    LEDIntakeValve = new TLEDLabel(QStringLiteral("Cleaning Pump"), GBMotorAction);
    LEDIntakeValve->setObjectName(QStringLiteral("LEDIntakeValve"));
    // The cleaning pump's lamp takes the half-step label's cell beside Sample; the label moves under the
    // speed, so that the two never stand on each other ("Half" was printed over the lamp).
    if (auto* grid = qobject_cast<QGridLayout*>(GBMotorAction->layout()))
    {
        grid->removeWidget(LHalf);
        grid->addWidget(LEDIntakeValve, 2, 2, 1, 2);
        grid->addWidget(LHalf, 4, 1, 1, 3);
    }
    LedLaser->Caption->setText(QStringLiteral("Lasers"));
    if (GroupBox4)
        GroupBox4->hide();
    if (auto* navigation = findChild<QWidget*>(QStringLiteral("GroupBox2")))
        navigation->hide();

    ActionNext->setToolTip(QStringLiteral("Bypass the current sequence and go to next"));
    ActionEscape->setToolTip(QStringLiteral("Inconditionally stop the Cleaning sequence"));
    ActionStart->setToolTip(QStringLiteral("Start the Cleaning sequence"));
    ActionStart->setText(QStringLiteral("Start Cleaning"));
    // The small instrument's start button, by its name.
    for (auto* button : Vimo2AcquisitionGroupBox->findChildren<QToolButton*>())
        if (button->defaultAction() == ActionStart)
            button->setObjectName(QStringLiteral("BtAcquisition"));

    // The two buttons and the tray are reached through TAutoLoader itself, so a loader of another
    // kind, or none, is left as it is.
    if (auto* loader = AutoLoader ? dynamic_cast<TAutoLoader*>(AutoLoader) : nullptr)
    {
        loader->BtBackflush->hide();
        loader->BtTrovlane->hide();
        ApplyCleanTray(*loader->Tray);
    }

    // FormCreate
    EngineStartFailed = false;
    for (const char* group : {"VSOutlookGroup1", "VSAnalysisSampleList"})
        if (QWidget* page = VSOutlookBar->Group(QLatin1String(group)))
            page->setEnabled(false);
}

// Deletes the two forms only when the window owns them. They are also its children in Qt's sense,
// but a deleted child leaves its parent's list, so the base destructor does not delete them a
// second time.
TACleanShutdown::~TACleanShutdown()
{
    if (mOwnsForms)
    {
        delete mTrayMessage;
        delete mLogForm;
    }
}

// Replaces both forms at once. An owned pair is deleted before the pointers are overwritten, and
// the new pair counts as the caller's because the flag is cleared.
void TACleanShutdown::SetForms(TCleanTrayMessage* trayMessage, TCleanLogForm* logForm)
{
    if (mOwnsForms)
    {
        delete mTrayMessage;
        delete mLogForm;
    }
    mOwnsForms = false;
    mTrayMessage = trayMessage;
    mLogForm = logForm;
}

void TACleanShutdown::FormShow()
{
    if (!mTrayMessage || !mLogForm)
    {
        SetForms(mTrayMessage ? mTrayMessage : new TCleanTrayMessage(this),
                 mLogForm ? mLogForm : new TCleanLogForm(this));
        // Has to follow SetForms, which clears the flag; set earlier, it would be lost and the
        // destructor would leave the forms to Qt's parent.
        mOwnsForms = true;
    }
    // 1, 2: the engine first; a failed start says why, closes the window and ends the show here.
    if (!StartEngine(CleanCore().CreateZarvoCleanShutdownAssayEngine))
        return;
    // 3
    const ZarvoHandle driver = InstrumentDriver();
    // Read once the engine has started and before ArrangeWindow, which hides the small
    // instrument's controls by this flag. A table without the entry counts as not connected.
    Vimo2Instrument = Core().ZarvoInstrumentDriver_IsConnectedToVimo2Instrument &&
                      Core().ZarvoInstrumentDriver_IsConnectedToVimo2Instrument(driver);
    TADAQFormDevice::FormShow();
    // 4, 5
    ArrangeLoaderFrame();
    // 6
    mTrayMessage->SetCleaningLayout();
    // 7 - 9
    ArrangeWindow();
    UpdateLoaderButtons();
}

// Turns the general loader frame into the cleaning one: tray type, captions, and a button column
// set by hand. Without a TAutoLoader there is nothing to arrange.
void TACleanShutdown::ArrangeLoaderFrame()
{
    auto* loader = AutoLoader ? dynamic_cast<TAutoLoader*>(AutoLoader) : nullptr;
    if (!loader)
        return;
    loader->SetTrayType(2);
    loader->Tray->SetTrayLetters(2);
    loader->BtStartStop->setText(QStringLiteral("Start Clean"));
    loader->BtQuickClean->hide();
    loader->BtThreshold->setText(QStringLiteral("Capillary Shutdown"));
    // The caption fits the frame's column (the original wrapped it onto two lines).
    QFont smaller = loader->BtThreshold->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    loader->BtThreshold->setFont(smaller);
    // The column of the shown buttons, at their heights.
    const std::pair<QPushButton*, int> column[] = {{loader->BtStartStop, 60}, {loader->BtThreshold, 43},
                                                   {loader->BtPauseResume, 27}, {loader->BtNext, 27},
                                                   {loader->BtAbort, 27},       {loader->BtLoadEject, 28}};
    // Each button starts 2 pixels below the one before. The start button fills 2 to 62, the
    // shutdown button starts at 64, and the next ones at 109, 138, 167 and 196, so the column ends
    // at 224. A changed height moves all the buttons under it.
    int top = 2;
    for (const auto& [button, height] : column)
    {
        button->setGeometry(button->x(), top, button->width(), height);
        top += height + 2;
    }
}

void TACleanShutdown::ArrangeWindow()
{
    CBAutoLoader->hide();
    VSOutlookBar->setCurrentWidget(VSControl);
    setMaximumWidth(1024);
    if (width() > 1024)
        resize(1024, height());
    HideLeftPanelSlide();
    if (auto* button = findChild<QWidget*>(QStringLiteral("BtnShowButtonGroup")))
    {
        button->hide();
        button->setFixedSize(0, 0);
    }
    // Without its slide button the sliding group could never come out: shown, it was an empty framed strip
    // at the window's right edge.
    if (auto* group = findChild<QWidget*>(QStringLiteral("GBButtonGroup")))
        group->hide();
    GBDetection->hide();
    if (Vimo2Instrument)
    {
        // The small instrument's panel: start, next and escape; no session, purge or quick clean.
        for (const char* name : {"BtSession", "BtBackflush", "BtQuickClean", "GBSettings"})
            if (auto* control = Vimo2AcquisitionGroupBox->findChild<QWidget*>(QLatin1String(name)))
                control->hide();
    }
}

// The base class registers its own callbacks first. The first six here are tied to the engine
// handle and mean nothing without one, hence the early return; the last four take the function
// alone. An entry the table lacks is skipped, and its event then never reaches the window.
void TACleanShutdown::RegisterCallbacks()
{
    TADAQFormDevice::RegisterCallbacks();
    if (!EngineHandle)
        return;
    auto& core = Core();
    if (core.ZarvoAssayEngine_RegisterLoadSampleMsgCallback)
        core.ZarvoAssayEngine_RegisterLoadSampleMsgCallback(EngineHandle, &OnLoadSample);
    if (core.ZarvoAssayEngine_RegisterDisplayDialogCallback)
        core.ZarvoAssayEngine_RegisterDisplayDialogCallback(EngineHandle, &OnPrompt);
    if (core.ZarvoAssayEngine_RegisterStartQuickCleanCallback)
        core.ZarvoAssayEngine_RegisterStartQuickCleanCallback(EngineHandle, &OnStartQuickClean);
    if (core.ZarvoAssayEngine_RegisterStartBackflushCallback)
        core.ZarvoAssayEngine_RegisterStartBackflushCallback(EngineHandle, &OnStartBackflush);
    if (core.ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback)
        core.ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(EngineHandle, &OnSequenceComplete);
    if (core.ZarvoAssayEngine_RegisterAbortProtocolCallback)
        core.ZarvoAssayEngine_RegisterAbortProtocolCallback(EngineHandle, &OnAbortProtocol);
    if (core.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback)
        core.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&OnProtocolStatus);
    if (core.ZarvoLoadDriver_RegisterUpdateLoadBtnCallback)
        core.ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(&OnLoadButton);
    if (core.ZarvoLoadDriver_RegisterUpdateButtonStateCallback)
        core.ZarvoLoadDriver_RegisterUpdateButtonStateCallback(&OnTrayMoving);
    if (core.ZarvoTivan96_RegisterLogWorklistMessageCallback)
        core.ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnWorklistMessage);
}

// The base class decides whether the sample pump's lamp is lit, so it has to run before that lamp
// is read. If the intake valve is open as well, the light moves from LEDCap to the cleaning lamp,
// so the two are not lit together by this method.
void TACleanShutdown::ShowPumpStatus()
{
    LEDIntakeValve->SetLit(false);
    TADAQFormDevice::ShowPumpStatus();
    bool open = false;
    // Without the entry the valve is unknown and the base class's lamp stands.
    if (!Core().ZarvoRunDriver_GetIntakeValveStatus)
        return;
    Core().ZarvoRunDriver_GetIntakeValveStatus(InstrumentDriver(), &open);
    // The cleaning intake open: the pump draws cleaning solution, not a sample.
    if (LEDCap->Lit() && open)
    {
        LEDCap->SetLit(false);
        LEDIntakeValve->SetLit(true);
    }
}

void TACleanShutdown::SequenceStarted(QObject* sender)
{
    // This build tells the sequence by the lamp's hint alone.
    const bool lit = LED->Lit();
    TADAQFormDevice::SequenceStarted(sender);
    LED->SetLit(lit);
}

void TACleanShutdown::SequenceFinished(QObject* sender)
{
    const bool lit = LED->Lit();
    TADAQFormDevice::SequenceFinished(sender);
    LED->SetLit(lit);
    // ArrangeWindow hid this box at the start; hiding it again after the base step keeps it out of
    // sight whatever that step did.
    CBAutoLoader->hide();
}

void TACleanShutdown::ActionStartExecute()
{
    // Set ahead of StartProtocol, so that an end coming at once already finds its text.
    PhaseAfterRun = QStringLiteral("End of Cleaning");
    StartProtocol(this, kCleanProtocol);
    SetCanClose(false);
    BtClose->setEnabled(false);
    ActionStart->setEnabled(false);
}

// The common end of a run: stops the polling, clears the times, shows the closing phase and lets
// the window close again. It leaves WorklistProtocol alone, so callers whose sequence is over zero
// that handle before they call.
void TACleanShutdown::ProtocolStopped()
{
    StatusTimer->stop();
    CurrentProtocol = 0;
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    // A title such as "Capillary in" followed by a place tells the user where the capillary was
    // left, so it outlives the run. Any other title gives way to PhaseAfterRun.
    if (!PhaseNamesParkedCapillary())
        LAutoTitle->setText(PhaseAfterRun);
    SetCanClose(true);
    UpdateLoaderButtons();
}

bool TACleanShutdown::PhaseNamesParkedCapillary() const
{
    return LAutoTitle->text().startsWith(CleanTexts::kPhasePrefix);
}

// With a sequencer running, aborts it by its own handle and clears the state at once, without
// waiting for the abort callback. With none, the base class handles the click.
void TACleanShutdown::AbortWorklist()
{
    AddLogEntry(1, QStringLiteral("Abort button Clicked"));
    if (!WorklistProtocol)
    {
        TADAQFormDevice::AbortWorklist();
        return;
    }
    Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, WorklistProtocol);
    StatusTimer->stop();
    CurrentProtocol = 0;
    WorklistProtocol = 0;
    QuickCleanRunning = BackflushRunning = false;
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    // Written outright, so a title naming the capillary's place does not outlive an abort as it
    // does a normal end in ProtocolStopped.
    LAutoTitle->setText(PhaseAfterRun);
    ProtocolStopped();
    UpdateLoaderButtons();
}

void TACleanShutdown::StartBackflush()
{
    BringButtonGroupToFront();
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
    StartProtocol(this, kSuperCleanProtocol);
    QuickCleanRunning = true;
    // Replaces the text left by an earlier run, which ProtocolStopped would otherwise show when
    // this one ends.
    PhaseAfterRun = QStringLiteral("Ready to Start");
    LockSampleControls();
}

// Stops whatever is running. With no sequencer, or a paused one, only the protocol in
// CurrentProtocol is aborted and a paused WorklistProtocol keeps its handle. With a sequencer at
// work, the whole sequence is aborted and both handles are cleared.
void TACleanShutdown::ActionEscapeExecute()
{
    PhaseAfterRun = QStringLiteral("Adjust Settings Aborted");
    Aborted = true;
    AddLogEntry(1, QStringLiteral("Abort button Clicked"));
    if (Adjusting)
        SetAdjustMode(false);
    Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    if (!WorklistProtocol || WorklistPaused)
    {
        if (CurrentProtocol)
            Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
        ProtocolStopped();
    }
    else
    {
        Core().ZarvoAssayEngine_AbortSequencerProtocol(EngineHandle);
        // Replaces the text set on entry, and has to do so before ProtocolStopped puts it in the
        // title.
        PhaseAfterRun = QStringLiteral("Worklist Aborted");
        LCDTime->setText(QStringLiteral("00:00"));
        LCDTimeOut->setText(QStringLiteral("00:00"));
        SetCanClose(true);
        WorklistProtocol = 0;
        CurrentProtocol = 0;
        ProtocolStopped();
        QPushButton* load = AutoLoader ? AutoLoader->Button(ELoaderButton::LoadEject) : nullptr;
        // The button's caption is the only sign of the tray's state used here, so rewording "Load
        // Tray" elsewhere would change this choice. Without the button the call is made as well.
        if (!load || load->text() != QLatin1String("Load Tray"))
            Core().ZarvoLoadDriver_LoadEjectTray(InstrumentDriver(), 0);
    }
    Adjusting = false;
    SampleRunning = false;
}

// Asks the user to fill the tubes and, where parking is allowed, to pick the shutdown position.
// True only after OK, and both callers, the library's load callback and StartStopCleaning, take
// false as a cancel.
bool TACleanShutdown::AskCleaningSetup()
{
    long version = 0;
    // A missing entry counts as parking not allowed; version then stays 0, and that is the number
    // the question shows.
    const bool allowed = CleanCore().ZarvoCleanShutdownAssayEngine_IsParkingAllowed &&
                         CleanCore().ZarvoCleanShutdownAssayEngine_IsParkingAllowed(EngineHandle, &version);
    QString message = CleanTexts::kParkingInstruction;
    if (!allowed)
    {
        message = CleanTexts::kFillInstruction;
        Question(QStringLiteral("Parking not enabled. TERN version is ") + QString::number(version), false);
    }
    int row = 0;
    int column = 1;
    if (mTrayMessage->ShowTrayMessage(message, allowed, column, row) != 1)
        return false;
    // The order turns round here: ShowTrayMessage takes column before row, the engine row before
    // column. Without permission no tube could be picked, so no location is sent.
    if (allowed && CleanCore().ZarvoCleanShutdownAssayEngine_SetParkingLocation)
        CleanCore().ZarvoCleanShutdownAssayEngine_SetParkingLocation(EngineHandle, row, column);
    return true;
}

// One button for both directions: a WorklistProtocol handle means a sequence is running and the
// click asks it to stop, otherwise the click sets up and starts a new one.
void TACleanShutdown::StartStopCleaning()
{
    QPushButton* start = AutoLoader ? AutoLoader->Button(ELoaderButton::StartStop) : nullptr;
    if (WorklistProtocol)
    {
        PhaseAfterRun = QStringLiteral("Cleaning Stopped");
        if (start)
        {
            start->setEnabled(false);
            start->setText(QStringLiteral("Stop requested"));
        }
        // Only a request. The handles stay until the library reports the end through its
        // callbacks, and the disabled button keeps the user from asking twice.
        Core().ZarvoAssayEngine_StopSequencerProtocol(EngineHandle);
        // A paused sequencer is let go on so that it can stop.
        if (WorklistPaused)
            Core().ZarvoAssayEngine_PauseSequencerProtocol(EngineHandle);
        return;
    }
    SetReadyForNextSample(true);
    ClearErrorCounts();
    Core().ZarvoLoadDriver_LoadEjectTray(InstrumentDriver(), 0);
    if (!AskCleaningSetup())
    {
        AddLogEntry(1, QStringLiteral("Protocol initiation cancelled"));
        return;
    }
    StartProtocol(this, kSequencerProtocol);
    // StartProtocol leaves the new handle in CurrentProtocol. It moves to WorklistProtocol so that
    // CurrentProtocol is free for the quick cleans and backflushes the sequencer starts as its
    // children.
    WorklistProtocol = CurrentProtocol;
    CurrentProtocol = 0;
    // A sequence that runs to its end then leaves no closing phase of its own; a stop or an escape
    // sets one before the end is shown.
    PhaseAfterRun.clear();
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
}

void TACleanShutdown::OnBtThresholdClicked()
{
    // Both the entry and its consent are needed before the dialog opens; otherwise the click has
    // no effect and is not logged.
    if (!CleanCore().ZarvoCleanShutdownAssayEngine_CanPerformParking ||
        !CleanCore().ZarvoCleanShutdownAssayEngine_CanPerformParking(EngineHandle))
        return;
    int row = 0;
    int column = 0;
    if (mTrayMessage->ShowTrayMessage(CleanTexts::kParkingPosition, true, column, row) == 1)
        Core().ZarvoLoadDriver_ParkCapillary(InstrumentDriver(), row, column);
    // The entry records the click, not a parking: it is written after Cancel too.
    AddLogEntry(1, QStringLiteral("Capillary Shutdown button Clicked to park capillary at Tube ") +
                       QString::number(column));
}

void TACleanShutdown::btnHistoryLogClick()
{
    BringButtonGroupToFront();
    mLogForm->ShowHistoryLog(EngineHandle);
}

void TACleanShutdown::btnEventLogClick()
{
    BringButtonGroupToFront();
    mLogForm->ShowLog(EngineHandle);
}

// Called when the sequencer starts a quick clean or a backflush. The child's handle stands in
// CurrentProtocol beside the sequencer's in WorklistProtocol, and the status timer starts again
// for it.
void TACleanShutdown::ChildProtocolStarted(ZarvoHandle protocol, bool backflush)
{
    (backflush ? BackflushRunning : QuickCleanRunning) = true;
    CurrentProtocol = protocol;
    SequenceStarted(this);
    StatusTimer->start();
    UpdateLoaderButtons();
}

// Both handles and both running marks are cleared before ProtocolStopped, so the loader buttons
// are updated from a state in which nothing runs.
void TACleanShutdown::SequenceComplete()
{
    WorklistProtocol = 0;
    CurrentProtocol = 0;
    QuickCleanRunning = BackflushRunning = false;
    ProtocolStopped();
}

void TACleanShutdown::ProtocolAborted()
{
    StatusTimer->stop();
    WorklistProtocol = 0;
    CurrentProtocol = 0;
    QuickCleanRunning = BackflushRunning = false;
    ProtocolStopped();
}

void TACleanShutdown::ShowProtocolStatus(const QString& text, int first, int second)
{
    // A child the sequencer is already past is closed first: its end, seen at the next status tick, must
    // not blank the newer text (the capillary's place at the end of the sequence).
    if (WorklistProtocol && CurrentProtocol && Core().ZarvoProtocol_GetStatus)
    {
        const int32_t status = Core().ZarvoProtocol_GetStatus(CurrentProtocol);
        // Statuses 0 and 3 are taken as the child's end. ProtocolFinished has to come before the
        // title is set below, since whatever it writes there is then replaced by the newer text.
        if (status == 0 || status == 3)
        {
            RefreshTimer->stop();
            ProtocolFinished(this);
        }
    }
    // A text starting with kPhasePrefix also steers the end of the run: ProtocolStopped reads it
    // back from this label and then leaves it standing.
    LAutoTitle->setText(text);
    LCDTime->setText(Vcl::MinSec(first));
    LCDTimeOut->setText(Vcl::MinSec(second));
}
