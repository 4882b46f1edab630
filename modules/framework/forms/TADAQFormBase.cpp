/*
 * Drives sample acquisition and settings adjustment by running named protocols in the assay engine
 * library. An action sets the run flags and calls StartProtocol; StatusTimer then polls the
 * protocol through UpdateProtocolStatus, which shows clocks and prompts, watches the pump and ends
 * in ProtocolFinished and SequenceFinished. The flags Aborted, SampleRunning, Adjusting and
 * TimedOut carry the outcome from the action to that end, so they must be set before the start.
 * The library also calls back through static functions, which find the form by its host pointer or
 * through Current(). A question runs a nested event loop, so CurrentProtocol has to be checked
 * again after one.
 */
#include "forms/TADAQFormBase.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Holds the form constructed last, or null. OnFileWriteError depends on it because its callback
// carries no host pointer.
TADAQFormBase*& CurrentForm()
{
    static TADAQFormBase* form = nullptr;
    return form;
}

TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

} // namespace

// Splits a step description of the form "MSG::text##TITLE::title". "MSG::Load
// tube##TITLE::Loading" gives the message "Load tube" and the title "Loading"; plain "Washing"
// gives just a title, which means there is nothing to ask. Text in front of "MSG::" is dropped.
TProtocolPrompt TProtocolPrompt::Parse(const QString& description)
{
    static const QString message = QStringLiteral("MSG::");
    static const QString title = QStringLiteral("##TITLE::");
    TProtocolPrompt prompt;
    const qsizetype start = description.indexOf(message);
    if (start < 0)
    {
        prompt.title = description;
        return prompt;
    }
    const qsizetype from = start + message.size();
    // The search starts behind the message marker, so a title marker that stands earlier is not
    // taken. Without one the title stays empty, and the callers then leave the phase text alone.
    const qsizetype end = description.indexOf(title, from);
    if (end < 0)
    {
        prompt.message = description.mid(from);
        return prompt;
    }
    prompt.message = description.mid(from, end - from);
    prompt.title = description.mid(end + title.size());
    return prompt;
}

QString TProtocolPrompt::Question(const QString& message)
{
    return message + QStringLiteral("\r\rClick \"OK\" to continue\ror \"Cancel\" to stop the process");
}

// Maps the rights to two levels: 2 and 3 give level 2, all other values give 1, so 0 and 4 both
// end up at 1.
int TADAQFormBase::AccessLevelOf(int rights)
{
    // No role marker at all (0) is the lowest role, as the main program gives it.
    return rights == 2 || rights == 3 ? 2 : 1;
}

TADAQFormBase* TADAQFormBase::Current()
{
    return CurrentForm();
}

TADAQFormBase::TADAQFormBase(QWidget* parent) : TAAutomatForm(parent)
{
    VSControl->setToolTip(QStringLiteral("Shows instrument settings for the current sample"));
    GBDetection->setEnabled(false);
    // Reuses the label made by TAAutomatForm with a different caption, without adding a second
    // one.
    LPDGain->setText(QStringLiteral("FSC Gain : x 8"));

    QWidget* info =
        VSOutlookBar->AddGroup(QStringLiteral("VSOutlookGroup1"), QStringLiteral("Sample Information"));
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    auto* original = new QGroupBox(QStringLiteral(" Original Sample Data "), info);
    original->setObjectName(QStringLiteral("GBOrgSample"));
    GBOrgSample = original;
    auto* grid = new QGridLayout(original);
    LbSampleNo = new QLabel(QStringLiteral("Next Sample #"), original);
    LbSampleNo->setObjectName(QStringLiteral("LbSampleNo"));
    EditSampleNo = new TBoundedEdit(0, 9999, 1, original);
    EditSampleNo->setObjectName(QStringLiteral("EditSampleNo"));
    EditSampleNo->setEnabled(false);
    EditSampleID = new QLineEdit(original);
    EditSampleID->setObjectName(QStringLiteral("EditSampleID"));
    EditSampleID->setMaxLength(40);
    auto* events = new QLabel(QStringLiteral("Events to Acquire"), original);
    events->setObjectName(QStringLiteral("Label16"));
    LPeakNb = new TBoundedEdit(100, 20000, 1000, original);
    LPeakNb->setObjectName(QStringLiteral("LPeakNb"));
    CBFCS = new QCheckBox(QStringLiteral("AutoSave FCS 2.0 Files"), original);
    CBFCS->setObjectName(QStringLiteral("CBFCS"));
    cbDumpRAWData = new QCheckBox(QStringLiteral("Create RAW Data Files"), original);
    cbDumpRAWData->setObjectName(QStringLiteral("cbDumpRAWData"));
    cbDumpRAWData->hide();
    // The hidden field starts with the range 1 to 1. SequenceFinished raises its maximum as
    // samples are completed.
    ESampleNb = new TBoundedEdit(1, 1, 1, original);
    ESampleNb->setObjectName(QStringLiteral("ESampleNb"));
    ESampleNb->hide();
    grid->addWidget(LbSampleNo, 0, 0);
    grid->addWidget(EditSampleNo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sample ID"), original), 1, 0);
    grid->addWidget(EditSampleID, 1, 1);
    grid->addWidget(events, 2, 0);
    grid->addWidget(LPeakNb, 2, 1);
    grid->addWidget(CBFCS, 3, 0, 1, 2);
    grid->addWidget(cbDumpRAWData, 4, 0, 1, 2);
    infoLayout->addWidget(original);
    auto* flow = new QGroupBox(QStringLiteral(" Flow Information "), info);
    flow->setObjectName(QStringLiteral("GBParameters"));
    auto* flowGrid = new QGridLayout(flow);
    auto value = [flow](const QString& name)
    {
        auto* label = new QLabel(QStringLiteral("0.00"), flow);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    LFlowrate = value(QStringLiteral("LFlowrate"));
    LVolume = value(QStringLiteral("LVolume"));
    LDuration = value(QStringLiteral("LDuration"));
    LDuration->setText(QStringLiteral("00:00"));
    // The volume and duration headings are named: the reports print them.
    const std::tuple<const char*, QLabel*, const char*, const char*> rows[] = {
        {"Flow Rate :", LFlowrate, "\xc2\xb5L / s", ""},
        {"Volume :", LVolume, "\xc2\xb5L", "Label13"},
        {"Duration :", LDuration, "mn:s", "Label14"}};
    int row = 0;
    for (const auto& [caption, label, unit, name] : rows)
    {
        // The units contain the two UTF-8 bytes of the micro sign, hence fromUtf8; reading them as
        // Latin-1 would show two characters.
        auto* heading = new QLabel(QString::fromUtf8(caption), flow);
        heading->setObjectName(QLatin1String(name));
        flowGrid->addWidget(heading, row, 0);
        flowGrid->addWidget(label, row, 1);
        flowGrid->addWidget(new QLabel(QString::fromUtf8(unit), flow), row, 2);
        ++row;
    }
    infoLayout->addWidget(flow);
    CBAutoLoader = new QCheckBox(QStringLiteral("Autostart Acquisition"), info);
    CBAutoLoader->setObjectName(QStringLiteral("CBAutoLoader"));
    CBAutoLoader->hide();
    infoLayout->addWidget(CBAutoLoader);
    infoLayout->addStretch(1);
    VSOutlookBar->AddGroup(QStringLiteral("VSAnalysisSampleList"), QStringLiteral("Analysis Sample List"));

    ActionNewSession = new QAction(QStringLiteral("New Data Set"), this);
    ActionNewSession->setObjectName(QStringLiteral("ActionNewSession"));
    ActionNewSession->setToolTip(QStringLiteral("Save all data to Excel file and begin a new data set"));
    ActionThreshold = new QAction(QStringLiteral("Adjust Settings"), this);
    ActionThreshold->setObjectName(QStringLiteral("ActionThreshold"));
    ActionThreshold->setToolTip(QStringLiteral("Calculate thresholds and adjust settings"));
    connect(ActionThreshold, &QAction::triggered, this, [this] { ActionThresholdExecute(this); });
    connect(ActionNewSession, &QAction::triggered, this, [this] { ActionNewSessionExecute(); });
    connect(EditSampleID, &QLineEdit::editingFinished, this, [this] { ESampleIDExit(); });
    ActionList.append(ActionNewSession);
    ActionList.append(ActionThreshold);
    BuildRuleControls();
    BuildAnalysisControls();

    // FormCreate
    BaseCaption = windowTitle();
    StatusTimer = new QTimer(this);
    // Polls the running protocol ten times a second. The timer is started by StartProtocol and
    // stays idle between runs.
    StatusTimer->setInterval(100);
    connect(StatusTimer, &QTimer::timeout, this, [this] { UpdateProtocolStatus(StatusTimer); });
    RefreshTimer = new QTimer(this);
    // The 70 ms is a starting value: UpdateProtocolStatus sets RefreshInterval() each time it
    // starts this timer.
    RefreshTimer->setInterval(70);
    connect(RefreshTimer, &QTimer::timeout, this, [this] { RefreshDuringRun(); });
    CurrentForm() = this;
}

TADAQFormBase::~TADAQFormBase()
{
    // A newer form may have registered itself in the meantime, and destroying the older one must
    // not clear that entry.
    if (CurrentForm() == this)
        CurrentForm() = nullptr;
}

// The library's texts are Latin-1, as the data set's log and the result rows that carry them: "µL" passed
// as UTF-8 was logged as "ÂµL".
void TADAQFormBase::AddLogEntry(int type, const QString& text)
{
    if (EngineHandle && Core().ZarvoAssayEngine_AddLogEntry)
        Core().ZarvoAssayEngine_AddLogEntry(EngineHandle, type, text.toLatin1().constData());
}

// Callers compare the result with 1, the first button, and treat any other value as a refusal.
// Other events are handled while the box is open, so a caller in the middle of a run stops
// StatusTimer first.
int TADAQFormBase::Question(const QString& text, bool yesNo)
{
    TAZarvoMsg message(this);
    if (yesNo)
        return message.ShowMsg(text, QStringLiteral("Yes"), true, QStringLiteral("No"));
    return message.ShowMsg(text);
}

// Demo mode counts as available in any case; otherwise the caller must allow it and the instrument
// must have been connected at the start. If neither holds, the form goes to analysis mode. With no
// hardware object the earlier state stays.
void TADAQFormBase::CheckInstrumentAvailable(bool allow)
{
    const THard* hard = THard::Instance();
    if (!hard)
        return;
    InstrumentAvailable = hard->DemoMode || (allow && hard->ConnectedAtStart);
    if (!InstrumentAvailable)
    {
        SetAnalysisMode(true);
        // What the lamps showed before the instrument was found missing goes.
        PollInstrumentStatus();
    }
}

// Resets the state of the previous visit, runs the inherited show, then applies the user's rights
// and registers the engine callbacks. The engine has to be started before this, since the
// registration is skipped while EngineHandle is not positive.
void TADAQFormBase::FormShow()
{
    TEventLog* log = TACommonZarvo::Instance() ? &TACommonZarvo::Instance()->EventLog() : nullptr;
    if (log)
    {
        log->AddEntry(QString());
        log->AddEntry(QStringLiteral("Entering assay: TADAQFormBase.FormShow"));
    }
    ResultsShown = Aborted = SampleRunning = TimedOut = SamplePending = AutoSaveFCS20 = SessionOpen = false;
    ReadyForNextSample = true;
    SettingsChanged();
    TAAutomatForm::FormShow();
    setWindowTitle(BaseCaption);
    // If the library does not offer the call, rights of 2 are assumed, which AccessLevelOf maps to
    // level 2.
    const int rights = Core().GetAccessRights ? Core().GetAccessRights() : 2;
    AccessLevel = AccessLevelOf(rights);
    if (Core().GetUserAttributePermission)
    {
        // The answers go straight into the denied flags, so a non-zero answer counts as a denial.
        // The indices 1 and 2 select append and overwrite.
        AppendDenied = Core().GetUserAttributePermission(rights, 1);
        OverwriteDenied = Core().GetUserAttributePermission(rights, 2);
    }
    LockSampleFieldsInSession = true;
    Adjusting = false;
    SetAdjustMode(false);
    UpdateControlStates();
    VSOutlookBar->setCurrentWidget(VSOutlookBar->Group(QStringLiteral("VSOutlookGroup1")));
    for (const auto& [name, hint] : {std::pair{"BtEscape", "Abort the current sequence"},
                                     {"BtBackflush", "Purge the capillary into the sample tube"},
                                     {"BtAbortAdjust", "Abort the Adjust Settings phase"},
                                     {"BtNext", "Skip to the next step in the sequence"},
                                     {"BtStopAdjust", "Skip to the next step in the sequence"},
                                     {"BtQuickClean", "Run a Quick Clean sequence"},
                                     {"BtSession", "Create a new data file for acquisition"},
                                     {"CBAutoloader", "Autostart acquisition when sample tube is raised"}})
        SetHintByName(QLatin1String(name), QLatin1String(hint));
    ShowLaserState();
    LedPM->hide();
    LEDNOCARD->hide();
    // The device pointer is set first because the callbacks resolve the form from it. Each
    // registration is tested on its own, so a library without one of them still gets the others.
    if (EngineHandle > 0 && Core().SetUDAQFormDevicePointer)
    {
        Core().SetUDAQFormDevicePointer(TZarvoCore::HostPointer(this));
        if (Core().ZarvoAssayEngine_RegisterUpdateDisplayForInstTypeCallback)
            Core().ZarvoAssayEngine_RegisterUpdateDisplayForInstTypeCallback(
                EngineHandle, &TADAQFormBase::OnInstrumentTypeChanged);
        if (Core().ZarvoAssayEngine_RegisterDisplayDialogCallback)
            Core().ZarvoAssayEngine_RegisterDisplayDialogCallback(EngineHandle, &TADAQFormBase::OnProtocolDialog);
        if (Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback)
            Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback(EngineHandle,
                                                                          &TADAQFormBase::OnFileWriteError);
    }
    SetAnalysisMode(false);
    ButtonGroupIn = false;
    // Parks the button group at the right edge with 20 pixels of it inside the window, to match
    // ButtonGroupIn being false.
    GBButtonGroup->move(width() - 20, 381);
    GBButtonGroup->raise();
    lbShieldAnalysisButtons->move(500, lbShieldAnalysisButtons->y());
    const QString dataFile = DataFileArgument(ModuleArguments());
    if (!dataFile.isEmpty())
        CommandLineDataFile = dataFile;
    // Remembers the driver in use at the show. The questions about left copies come last, over a
    // window that is already set up.
    RealDriver = InstrumentDriver();
    OfferLeftWorkingCopies();
}

void TADAQFormBase::OfferLeftWorkingCopies()
{
    const auto& core = Core();
    if (EngineHandle <= 0 || !core.ZarvoAssayEngine_GetLeftWorkingCopy || !core.ZarvoAssayEngine_FinishWorkingCopy ||
        !core.ZarvoUtility_KeepWorkingCopy)
        return;
    // The question and messages name paths: they come in UTF-8, as the names do. A copy finished or kept
    // leaves the list; one that could not be finished stays (and is asked again at
    // the next start), and the next one is asked after it. Each copy is asked once.
    QStringList asked;
    // The index moves on just for copies that stay in the list. With A and B left, a failed finish
    // of A moves to index 1 and asks about B; once B is finished it leaves the list, index 1 finds
    // nothing and the loop ends.
    for (int32_t index = 0;;)
    {
        char name[4096] = {};
        char question[8192] = {};
        if (core.ZarvoAssayEngine_GetLeftWorkingCopy(EngineHandle, index, name, int32_t(sizeof name), question,
                                                     int32_t(sizeof question)) != 0)
            break;
        // A copy that is still listed after being handled comes up again at the same index.
        // Stepping over it prevents a second question and an endless loop.
        if (asked.contains(QString::fromUtf8(name)))
        {
            ++index;
            continue;
        }
        asked.append(QString::fromUtf8(name));
        char message[8192] = {};
        // Any answer but Yes keeps the copy. The index stays, because the next copy moves into
        // this place when the kept one leaves the list.
        if (Question(QString::fromUtf8(question), true) != 1)
        {
            core.ZarvoUtility_KeepWorkingCopy(name, message, int32_t(sizeof message));
            AddLogEntry(1, QString::fromUtf8(message));
            continue;
        }
        if (core.ZarvoAssayEngine_FinishWorkingCopy(EngineHandle, name, message, int32_t(sizeof message)) == 0)
        {
            AddLogEntry(1, QString::fromUtf8(message));
            continue;
        }
        Question(QString::fromUtf8(message), false);
        ++index;
    }
}

void TADAQFormBase::FormHide()
{
    // After a failed engine start nothing was acquired and the engine must not be used, so saving
    // and the inherited hide are skipped. The shutdown below still runs.
    if (!EngineStartFailed)
    {
        if (TACommonZarvo* common = TACommonZarvo::Instance())
            common->EventLog().AddEntry(QStringLiteral("Leaving assay, log saved & cleared"));
        // An open file is closed on leaving, which also gives the program back its real driver.
        if (SessionHandle > 0 && SaveCurrentSample())
            CloseDataFiles(QString(), false);
        TAAutomatForm::FormHide();
        ClearResults();
    }
    // The shutdown comes last because closing the files and ClearResults still use the engine.
    // Zeroing both handles afterwards makes the later handle checks skip their calls.
    if (mOwnedEngine)
    {
        Core().ShutdownZarvoAssayEngine(mOwnedEngine);
        mOwnedEngine = 0;
        EngineHandle = 0;
    }
}

// Takes ownership of the handle even if the status reports a failure, so that FormHide can shut
// down a half-built engine. The start counts as good only with a handle and a status of 0.
bool TADAQFormBase::StartEngine(EngineFactory factory)
{
    // Starting at 1 makes a missing factory, or one that does not write the status, count as a
    // failure.
    int status = 1;
    const ZarvoHandle engine = factory ? factory(InstrumentDriver(), &status) : 0;
    mOwnedEngine = engine;
    EngineStartFailed = !engine || status != 0;
    if (!EngineStartFailed)
    {
        EngineHandle = engine;
        return true;
    }
    // The engine may lack its parts: nothing but its shutdown touches it.
    EngineHandle = 0;
    // No handle with a status of 0 is still a failure, and 1 keeps the log from reporting it with
    // the value for success.
    if (!engine && status == 0)
        status = 1;
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        common->EventLog().LogError(QStringLiteral("The assay engine did not start: status ") +
                                    QString::number(status));
    Question(EngineStartMessage(status), false);
    // Closing from inside the show would leave the window half shown: it closes once the show is done.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

QString TADAQFormBase::EngineStartMessage(int status)
{
    return status == 8
               ? QStringLiteral("Error trying to read the instrument settings. Please contact Zarvo suppport.")
               : QStringLiteral("Error trying to initialize the Assay. Please contact Zarvo suppport.");
}

QString TADAQFormBase::DataFileArgument(const QStringList& arguments)
{
    QString file;
    // The loop ends one before the last argument, so a trailing "-d" without a value is ignored.
    // If the switch is repeated the last one wins: "-d a -D b" gives "b".
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i].toLower() == QLatin1String("-d"))
            file = arguments[i + 1];
    return file;
}

QString TADAQFormBase::WrapText(const QString& text, int columns)
{
    static const QString breaks = QStringLiteral("\t -./\\");
    QString out;
    qsizetype column = 0;
    qsizetype lastBreak = -1; // where the current line may be cut
    for (const QChar c : text)
    {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        {
            out += c;
            column = 0;
            lastBreak = -1;
            continue;
        }
        out += c;
        ++column;
        if (column > columns && lastBreak >= 0)
        {
            // Example with 10 columns: in "abc defghij" the j is column 11 and the last break is
            // at 4, so the line ends after "abc ". The text is then 13 long and the new column is
            // 13 - (4 + 2) = 7, the length of "defghij".
            out.insert(lastBreak, QStringLiteral("\r\n"));
            column = out.size() - (lastBreak + 2);
            lastBreak = -1;
        }
        // Tested after the cut, so the position already takes the inserted line end into account.
        if (breaks.contains(c))
            lastBreak = out.size();
    }
    return out;
}

// Finds the child by its object name, as a widget or as an action. A name that matches neither is
// passed over without a message.
void TADAQFormBase::SetHintByName(const QString& name, const QString& hint)
{
    QObject* component = findChild<QObject*>(name);
    if (auto* widget = qobject_cast<QWidget*>(component))
        widget->setToolTip(hint);
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setToolTip(hint);
}

void TADAQFormBase::CloseForShutdown()
{
    StopForShutdown();
    close();
}

void TADAQFormBase::StopForShutdown()
{
}

void TADAQFormBase::closeEvent(QCloseEvent* event)
{
    // While the panel slides, the close is refused for now and noted in CloseAfterSlide.
    if (Sliding)
    {
        CloseAfterSlide = true;
        event->ignore();
        return;
    }
    // A running protocol keeps the window open, and so does a refused save of analysis changes.
    if (!MayClose || CurrentProtocol != 0 || !CloseFilesForClose())
    {
        event->ignore();
        return;
    }
    ResultsShown = false;
    TAAutomatForm::closeEvent(event);
}

// Results and plots belong to the old settings, so both go, and a new sample cannot be started
// until ActionStart is enabled again. The engine is told that its data changed.
void TADAQFormBase::SettingsChanged()
{
    SettingsAdjusted = false;
    ActionStart->setEnabled(false);
    ResetPlots();
    ClearResults();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

// PhaseAfterRun and the run flags must be set before the call, because the run can end inside it.
// An unknown protocol name leaves CurrentProtocol at 0, and callers can test for that.
void TADAQFormBase::StartProtocol(QObject* sender, const QString& name)
{
    TooDilute = TooConcentrated = false;
    CurrentProtocol = 0;
    ZarvoHandle protocol = 0;
    Core().ZarvoAssayEngine_FindProtocol(EngineHandle, name.toUtf8().constData(), &protocol);
    if (!protocol)
        return;
    // The library runs the first step on this thread and may call back (a prompt, the end) before the
    // start returns: the form knows its protocol first, and a run that ended inside the start stays ended.
    CurrentProtocol = protocol;
    Core().ZarvoProtocolEngine_StartProtocol(EngineHandle, protocol, 0);
    if (CurrentProtocol != protocol)
        return;
    SequenceStarted(sender);
    StatusTimer->start();
}

// Clears CurrentProtocol before SequenceFinished, which can ask questions and updates controls and
// must no longer find a run in progress. The phase text is whatever the starting action left in
// PhaseAfterRun.
void TADAQFormBase::ProtocolFinished(QObject* sender)
{
    StatusTimer->stop();
    CurrentProtocol = 0;
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    LAutoTitle->setText(PhaseAfterRun);
    SequenceFinished(sender);
}

// Shows the time used and the time allocated, and returns what remains: with 300 allocated and 120
// remaining the clocks get 180 and 300, and 120 comes back.
int32_t TADAQFormBase::ShowClocks()
{
    const int32_t allocated = Core().ZarvoProtocol_GetStepTimeAllocated(CurrentProtocol);
    if (allocated <= 0)
    {
        LCDTime->setText(QStringLiteral("00:00"));
        LCDTimeOut->setText(QStringLiteral("00:00"));
        return 0;
    }
    const int32_t remaining = Core().ZarvoProtocol_GetStepTimeRemaining(CurrentProtocol);
    LCDTime->setText(Vcl::MinSec(allocated - remaining));
    LCDTimeOut->setText(Vcl::MinSec(allocated));
    return remaining;
}

// Returns true if the run goes on. On a refusal the protocol is aborted and ProtocolFinished has
// already run, so the caller must not touch the run again.
bool TADAQFormBase::AskPrompt(const QString& message)
{
    StatusTimer->stop();
    // The run can end while the question is open and clear CurrentProtocol, so the handle is kept
    // here. The timer restarts only if a run is still current afterwards.
    const ZarvoHandle protocol = CurrentProtocol;
    if (Question(TProtocolPrompt::Question(message), false) == 1)
    {
        if (protocol)
            Core().ZarvoProtocol_NextStep(protocol);
        if (CurrentProtocol)
            StatusTimer->start();
        return true;
    }
    // Must be set before ProtocolFinished, because SequenceFinished reads it to skip the
    // evaluation of the sample.
    Aborted = true;
    PhaseAfterRun = QStringLiteral("Run Aborted");
    if (protocol)
        Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, protocol);
    ProtocolFinished(this);
    return false;
}

// One tick of the running protocol. Status 0 or 3 ends the run, 1 goes on to the step handling,
// and other values just refresh the pump display.
void TADAQFormBase::UpdateProtocolStatus(QObject* sender)
{
    // A tick can meet the nested loop of a question or a call back from the library: it returns at once.
    if (mInStatusTick)
        return;
    // The destructor clears the flag on each of the many returns below; a flag left set would stop
    // all further ticks.
    struct Guard
    {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(mInStatusTick);

    if (CurrentProtocol <= 0)
    {
        StatusTimer->stop();
        return;
    }
    const ZarvoHandle protocol = CurrentProtocol;
    const int32_t status = Core().ZarvoProtocol_GetStatus(protocol);
    if (status == 0 || status == 3)
    {
        // The run may end between two ticks of its step, or before a tick saw it acquire: what it acquired is
        // drawn all the same, but only a step seen past acquisition counts as shown results.
        FinishRefresh(false, true);
        ProtocolFinished(sender);
        ShowPumpStatus();
        return;
    }
    if (status != 1)
    {
        ShowPumpStatus();
        return;
    }
    // Without full access the Next button follows what the current step allows. For a user with
    // full access this tick leaves the button alone.
    if (!HasFullAccess())
    {
        const bool allowed = Core().ZarvoProtocol_AllowForcedNextStep(protocol);
        if (ActionNext->isEnabled() != allowed)
            ActionNext->setEnabled(allowed);
    }
    // A step without allocated time counts as none left.
    const int32_t remaining = ShowClocks();
    char buffer[256] = {};
    // The buffer is zeroed and two bytes larger than the length passed, so the text ends properly
    // even when it is cut.
    Core().ZarvoProtocol_GetStepDescription(protocol, buffer, 254);
    const QString description = QString::fromUtf8(buffer);
    const TProtocolPrompt prompt = TProtocolPrompt::Parse(description);
    if (!prompt.title.isEmpty())
        LAutoTitle->setText(prompt.title);
    if (!prompt.message.isEmpty() && !AskPrompt(prompt.message))
        return;

    // The whole description is compared, not the parsed title, so these step names must match the
    // protocol's texts exactly.
    const bool adjusting = description == kAdjustStep;
    const bool acquiring = description == kAcquireStep;
    if (!adjusting && !acquiring)
        FinishRefresh(true);
    if (adjusting || acquiring)
    {
        const ZarvoHandle driver = InstrumentDriver();
        if (adjusting)
        {
            // An idle refresh timer marks the first tick of this step, as it is started further
            // down. The baseline is therefore taken once on entering the step and not on each
            // tick.
            if (!RefreshTimer->isActive())
            {
                SettingsAdjusted = true;
                UpdateChannelBaseline();
            }
            GBDetection->setEnabled(false);
            LCDTimeOut->setText(QStringLiteral("00:00"));
            // At the end of the stroke the driver is stopped and the protocol suspended while the
            // user decides. Yes moves to the next step and then resumes, in that order, so that
            // the adjust step does not run on; otherwise the same protocol is aborted and started
            // anew with empty plots and results.
            if (IsPumpAtEnd())
            {
                StatusTimer->stop();
                Core().ZarvoRunDriverDriverTivan_Abort(driver);
                Core().ZarvoProtocolEngine_SuspendProtocol(EngineHandle, protocol);
                if (Question(
                        QStringLiteral(
                            "The pump has reached its end position. Are you finished with Adjust Settings?"),
                        true) == 1)
                {
                    Core().ZarvoProtocol_NextStep(protocol);
                    Core().ZarvoProtocolEngine_ResumeProtocol(EngineHandle, protocol);
                }
                else
                {
                    Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, protocol);
                    Aborted = true;
                    ResetPlots();
                    ClearResults();
                    Core().ZarvoProtocolEngine_StartProtocol(EngineHandle, protocol, 0);
                }
                if (CurrentProtocol)
                    StatusTimer->start();
            }
        }
        else
        {
            // During acquisition the end of the stroke ends the run and its data is discarded.
            // Aborted keeps SequenceFinished from evaluating a partial sample, and the log entry
            // has severity 8, which counts as an error.
            if (IsPumpAtEnd())
            {
                StatusTimer->stop();
                Core().ZarvoRunDriverDriverTivan_Abort(driver);
                Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, protocol);
                Aborted = true;
                AddLogEntry(
                    8, QStringLiteral("The pump has reached the end. You should run this sample again."));
                Question(
                    QStringLiteral(
                        "The pump reached the end of its stroke before the termination count was reached. "
                        "The run has been terminated"),
                    false);
                ResetPlots();
                ClearResults();
                if (CurrentProtocol)
                    StatusTimer->start();
            }
            // A remaining time of 199 sets the flag and 200 does not; a step without allocated
            // time returns 0 and sets it too. SequenceFinished turns the flag into a warning, and
            // until it is cleared LoaderArmChanged starts nothing.
            if (remaining < 200)
                TimedOut = true;
        }
        if (!RefreshTimer->isActive())
        {
            RefreshTimer->setInterval(RefreshInterval());
            RefreshTimer->start();
        }
    }
    ShowPumpStatus();
}

void TADAQFormBase::RefreshDuringRun()
{
    ShowFlowInfo();
}

// Draws the final state once when a step or run ends. If the run ended before a tick saw it
// acquire, the refresh timer never started, and SampleDrawDue, set by ActionStartExecute, still
// lets the drawing through. Both conditions are cleared here, so a second call does nothing.
void TADAQFormBase::FinishRefresh(bool resultsShown, bool sampleEnded)
{
    if (!RefreshTimer->isActive() && !(sampleEnded && SampleDrawDue))
        return;
    SampleDrawDue = false;
    RefreshTimer->stop();
    if (resultsShown)
        ResultsShown = true;
    RedrawPlots(false);
    ShowFlowInfo();
    UpdateDisplays();
}

void TADAQFormBase::ShowFlowInfo()
{
    if (!EngineHandle)
        return;
    const float rate = Core().ZarvoAssayEngine_CalculateFlowRate(EngineHandle);
    const int32_t duration = Core().ZarvoAssayEngine_CalculateFlowDuration(EngineHandle);
    const float volume = Core().ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
    LFlowrate->setText(Vcl::Format(QStringLiteral("%8.2f"), {double(rate)}));
    LVolume->setText(Vcl::Format(QStringLiteral("%8.2f"), {double(volume)}));
    LDuration->setText(Vcl::MinSec(duration));
    // The events bar moves with the sample's events; a window that counts them otherwise (in its count
    // gate) sets it after this.
    if (PbEvents && Core().Zarvo13_GetNumEvents)
        PbEvents->setValue(std::clamp(Core().Zarvo13_GetNumEvents(EngineHandle), 0, PbEvents->maximum()));
}

// The repository is emptied first, since the flow figures and displays below are worked out from
// it again.
void TADAQFormBase::ClearResults()
{
    if (EngineHandle)
        Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    ShowFlowInfo();
    UpdateDisplays();
}

// Hides the sample fields while settings are adjusted and keeps raw data generation off then,
// whatever the check box says.
void TADAQFormBase::SetAdjustMode(bool adjusting)
{
    GBOrgSample->setVisible(!adjusting);
    CBAutoLoader->setVisible(!adjusting);
    if (Core().EnableRAWDataFileGeneration)
        Core().EnableRAWDataFileGeneration(!adjusting && cbDumpRAWData->isChecked());
}

void TADAQFormBase::ApplyTerminationCount()
{
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCountOnly(EngineHandle, LPeakNb->value());
}

// In analysis mode the sample ID follows the argument and needs an open session or file; during
// acquisition it depends on the session and on no protocol running. The event count is locked as
// soon as a sample is under way.
void TADAQFormBase::EnableSampleControls(bool enable)
{
    const bool running = IsProtocolRunning();
    if (AnalysisMode)
        EditSampleID->setEnabled(enable && (SessionOpen || AnalysisFileOpen));
    else
        EditSampleID->setEnabled(!running && SessionOpen);
    LPeakNb->setEnabled(enable && !running && ReadyForNextSample && !AnalysisMode);
    // The file being acquired is not rewritten with another data set's settings.
    if (AnalysisMode && SessionOpen && LockSampleFieldsInSession)
        BtnApplyChanges->setEnabled(false);
}

void TADAQFormBase::ResetSampleFields()
{
    EditSampleNo->setValue(1);
    EditSampleID->clear();
}

// Ready means the previous sample is finished with: it is saved before its results and plots are
// cleared. The next number is the engine's counter plus one, so a counter of 7 shows 8. Not ready
// changes the caption and leaves number and data as they are.
void TADAQFormBase::SetReadyForNextSample(bool ready)
{
    ReadyForNextSample = ready;
    if (ready)
    {
        SaveCurrentSample();
        ClearResults();
        ResetPlots();
        LbSampleNo->setText(QStringLiteral("Next Sample #"));
        if (EngineHandle)
            EditSampleNo->setValue(Core().ZarvoAssayEngine_GetSampleCounter(EngineHandle) + 1);
    }
    else
        LbSampleNo->setText(QStringLiteral("Current Sample #"));
    UpdateControlStates();
}

// The ID is passed as Latin-1, so characters outside that set do not survive.
void TADAQFormBase::StoreSampleInfo()
{
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetSampleID(EngineHandle, EditSampleID->text().toLatin1().constData());
}

void TADAQFormBase::UpdateErrorCounts()
{
    if (!EngineHandle)
        return;
    // The base values are subtracted so that older entries do not count: 5 errors in the log with
    // a base of 3 show as 2.
    ErrorCount = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 8) - ErrorBase;
    WarningCount = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 4) - WarningBase;
    QLabel* panel = StatusBar->Panel(3);
    if (ErrorCount + WarningCount == 0)
    {
        panel->setStyleSheet(QStringLiteral("color: black; font-weight: normal;"));
        panel->setText(QStringLiteral("No Errors or Warnings"));
    }
    else
    {
        panel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        panel->setText(QStringLiteral("Errors & Warnings: ") + QString::number(ErrorCount + WarningCount));
    }
}

void TADAQFormBase::UpdateChannelBaseline()
{
    if (!EngineHandle)
        return;
    // Scales 0 to 4095 onto 0 to 10: 4095 gives 10.0 and 2048 about 5.0. The factor 10.0 makes the
    // calculation floating point, so the fraction is kept.
    ChannelBaseline = Core().ZarvoAssayEngine_GetChannelBaseline(EngineHandle, MasterChannel) * 10.0 / 4095.0;
    ShowThresholdVoltage();
}

// The sample ID goes to the engine before the inherited part updates the controls.
void TADAQFormBase::SequenceStarted(QObject* sender)
{
    StoreSampleInfo();
    TAAutomatForm::SequenceStarted(sender);
}

// Evaluates a run that ended. An adjustment that was not aborted confirms the settings, a sample
// that was not aborted gets its concentration checked and is counted, and in all cases the form
// leaves adjust mode.
void TADAQFormBase::SequenceFinished(QObject* sender)
{
    const int maximum = GetMaxConcentration();
    const int minimum = GetMinConcentration();
    if (Adjusting && !Aborted)
    {
        SettingsAdjusted = true;
        UpdateChannelBaseline();
        // Settings adjusted from a retrieved file may be kept in a file again.
        if (SettingsRetrieved && EngineHandle && Core().ZarvoAssayEngine_IsDataModified(EngineHandle, 0) &&
            Question(QStringLiteral("Do you want to save the changes to the settings?"), true) == 1)
            BtnSaveSettingsClick();
    }
    SettingsRetrieved = false;
    TAAutomatForm::SequenceFinished(sender);
    if (SampleRunning && !Aborted)
    {
        SampleRunning = false;
        const int32_t events = Core().Zarvo13_GetNumEvents(EngineHandle);
        const float volume = Core().ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
        // A volume of 0 gives a concentration of 0 and avoids the division. Example: 5000 events
        // in 10 microlitres are 500 per microlitre. The comparisons are strict, so a value exactly
        // on a limit is accepted.
        const double concentration = volume > 0 ? events / double(volume) : 0;
        TooConcentrated = concentration > maximum;
        TooDilute = concentration < minimum;
        if (TooConcentrated)
            AddLogEntry(4, Vcl::Format(QString::fromUtf8(
                                           "More than %d particles/\xc2\xb5L. Sample is too concentrated. "
                                           "Please dilute or accuracy may be compromised."),
                                       {maximum}));
        else if (TooDilute)
            AddLogEntry(
                4, Vcl::Format(QString::fromUtf8("Less than %d particles/\xc2\xb5L. Sample is too dilute. "
                                                 "Accuracy may be compromised."),
                               {minimum}));
        ConcentrationOK = !TooConcentrated && !TooDilute;
        if (TimedOut)
        {
            if (TACommonZarvo* common = TACommonZarvo::Instance())
                common->EventLog().LogWarning(
                    QStringLiteral("The run timed out before enough events were acquired. "
                                   "The concentration may be too low. You should re-run the sample."));
            TimedOut = false;
        }
        if (SamplePending)
            SetReadyForNextSample(false);
        UpdateErrorCounts();
        if (ResultsShown)
        {
            // The count rises only if the run was made under the next free number. With 3 samples
            // done, a run as number 4 raises the count to 4 and offers 5; a run as number 2 leaves
            // it at 3 and offers 4.
            if (ESampleNb->value() == SampleCount + 1)
                ++SampleCount;
            ESampleNb->setMaximum(SampleCount + 1);
            ESampleNb->setValue(SampleCount + 1);
        }
    }
    if (Adjusting || Aborted)
    {
        Adjusting = false;
        SetAdjustMode(false);
    }
    Adjusting = false;
    EnablePumpControls(HasFullAccess());
}

// A refused save stops the adjustment before anything is cleared. Autostart is switched off so
// that raising the loader arm does not launch a sample afterwards.
void TADAQFormBase::ActionThresholdExecute(QObject* sender)
{
    if (!InstrumentAvailable || !SaveCurrentSample())
        return;
    CBAutoLoader->setChecked(false);
    Adjusting = true;
    SetAdjustMode(true);
    Aborted = false;
    ResetPlots();
    ClearResults();
    PhaseAfterRun =
        SessionOpen ? QStringLiteral("Ready for next sample") : QStringLiteral("Begin a New Data Set");
    StartProtocol(sender, kAdjustProtocol);
}

// Makes all checks first and changes the run state after them, so a refused start leaves the
// previous results in place. The loader is checked only on a connected instrument, and the disk
// space only with a data set open.
void TADAQFormBase::ActionStartExecute()
{
    if (!InstrumentAvailable)
        return;
    THard* hard = THard::Instance();
    if (hard && hard->IsConnected() && !hard->IsSampleLoaderUp())
    {
        Question(QStringLiteral("The Sample Loader is not pushed up..."), false);
        return;
    }
    if (!SaveCurrentSample())
        return;
    if (ESampleNb->value() > ESampleNb->maximum())
        ESampleNb->setValue(ESampleNb->maximum());
    if (SessionOpen && !CheckDiskSpace())
        return;
    LbSampleNo->setText(QStringLiteral("Current Sample #"));
    // The engine gets the number and ID before the start, because the first step runs inside
    // StartProtocol.
    Core().ZarvoAssayEngine_SetSampleCounter(EngineHandle, EditSampleNo->value());
    Core().ZarvoAssayEngine_SetSampleID(EngineHandle, EditSampleID->text().toLatin1().constData());
    ResultsShown = Aborted = false;
    PhaseAfterRun = QStringLiteral("Current Sample Acquired");
    // Set before the start because the run may end inside it. SampleRunning makes SequenceFinished
    // evaluate the sample, SamplePending makes it mark the sample as current, and SampleDrawDue
    // asks for one final drawing.
    SampleRunning = SamplePending = SampleDrawDue = true;
    TimedOut = false;
    AutoSaveFCS20 = CBFCS->isChecked();
    ClearResults();
    ResetPlots();
    StartProtocol(this, kSamplingProtocol);
}

// Checks the samples folder and then the folder of the data file, which can lie on another drive.
// The first one short of space is shown to the user, logged as a warning and stops the start.
bool TADAQFormBase::CheckDiskSpace()
{
    static const QString advice =
        QStringLiteral(" Please free some more disk space before starting data acquisition.");
    static const QString cancelled = QStringLiteral(" Request to start data acquisition cancelled.");
    auto enough = [](const QString& path, int32_t* freeMB)
    {
        *freeMB = 0;
        return Core().ZarvoUtility_IsMinimumDiskSpaceAvailable(path.toUtf8().constData(), kMinimumFreeMB,
                                                               freeMB);
    };
    const QString samples =
        TACommonZarvo::Instance() ? TACommonZarvo::Instance()->GetSamplesFolder() : QString();
    int32_t freeMB = 0;
    if (!enough(samples, &freeMB))
    {
        const QString state =
            QStringLiteral("has ") + QString::number(freeMB) + QStringLiteral(" MB of free disk space left.");
        Question(QStringLiteral("Warning: Your system ") + state + advice, false);
        AddLogEntry(4, QStringLiteral("System ") + state + cancelled);
        return false;
    }
    const QString folder = QFileInfo(DataFileName).absolutePath();
    if (!enough(folder, &freeMB))
    {
        // The drive is the file system the data file lies on.
        QString existing = folder;
        // The folder may not have been created yet, so the path is climbed to the nearest one that
        // exists: with only /data present, /data/a/b ends at /data. A root is its own parent,
        // which ends the loop.
        while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
            existing = QFileInfo(existing).absolutePath();
        const QString drive = QDir::toNativeSeparators(QStorageInfo(existing).rootPath());
        const QString state = QStringLiteral("Selected drive {") + drive + QStringLiteral("} has ") +
                              QString::number(freeMB) + QStringLiteral(" MB of free disk space left.");
        Question(QStringLiteral("Warning: ") + state + advice, false);
        AddLogEntry(4, state + cancelled);
        return false;
    }
    return true;
}

// Aborts the current protocol, discards its events and runs the pump reset. StartProtocol leaves
// Aborted set, so the end of the reset is not evaluated as a sample.
void TADAQFormBase::ActionEscapeExecute()
{
    PhaseAfterRun = QStringLiteral("Run Aborted");
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        common->EventLog().LogMessage(QStringLiteral("Abort button Clicked"));
    if (CurrentProtocol)
    {
        Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
        // Cleared by hand without ProtocolFinished, because the sequence goes on with the reset
        // protocol and finishes after that.
        CurrentProtocol = 0;
    }
    Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    Aborted = true;
    SampleRunning = ResultsShown = false;
    StartProtocol(this, kPumpResetProtocol);
    // If the reset protocol is not found there is no tick to finish the sequence, so it is
    // finished here; otherwise the clocks and the lamp would stay as they were during the run.
    if (!CurrentProtocol)
        ProtocolFinished(this);
}

// A null sender marks a step not caused by the button, and it is left out of the event log.
void TADAQFormBase::NextStep(QObject* sender)
{
    if (sender)
        if (TACommonZarvo* common = TACommonZarvo::Instance())
            common->EventLog().LogMessage(QStringLiteral("Next Step button Clicked"));
    if (CurrentProtocol)
        Core().ZarvoProtocol_NextStep(CurrentProtocol);
}

// Shared by the cleaning sequences, which differ in the protocol name. Autostart is switched off
// so that a tube raised after the cleaning does not start a sample unasked.
void TADAQFormBase::Clean(const QString& protocol)
{
    if (!InstrumentAvailable)
        return;
    SaveCurrentSample();
    CBAutoLoader->setChecked(false);
    Aborted = false;
    PhaseAfterRun = QStringLiteral("Ready for Sample");
    StartProtocol(this, protocol);
    ResultsShown = false;
}

// Reacts to the arm only when autostart is on, a session is open, the settings are adjusted and
// the last run did not time out. Lowering it in the acquisition step moves the protocol on; in
// other steps it is logged and nothing more.
void TADAQFormBase::LoaderArmChanged(bool raised)
{
    if (AnalysisMode || !SessionOpen || !SettingsAdjusted || !CBAutoLoader->isChecked() || TimedOut)
        return;
    if (!raised && IsProtocolRunning())
    {
        AddLogEntry(4, QStringLiteral("The loader arm is lowered during sampling."));
        char buffer[256] = {};
        Core().ZarvoProtocol_GetStepDescription(CurrentProtocol, buffer, 254);
        if (QString::fromUtf8(buffer) == kAcquireStep)
            NextStep(this);
    }
    else if (raised && !IsProtocolRunning())
    {
        // Has to come before the start: it saves the previous sample and moves the number on, and
        // ActionStartExecute passes that number to the engine.
        if (!ReadyForNextSample)
            SetReadyForNextSample(true);
        ActionStartExecute();
    }
}

// Called by the library with the pointer registered in FormShow. The channels are set up before
// the settings are shown, and a pointer that leads to no form returns 0.
int TADAQFormBase::OnInstrumentTypeChanged(intptr_t host, short type)
{
    TADAQFormBase* form = TZarvoCore::HostForm<TADAQFormBase>(host);
    if (!form)
        return 0;
    const int result = form->SetupChannels(type);
    form->ShowInstrumentSettings();
    return result;
}

// Tells the library whether the first button was chosen. The second button appears only with a
// caption that is not empty, and null texts are taken as empty.
bool TADAQFormBase::OnFileWriteError(const char* message, const char* firstCaption, const char* secondCaption)
{
    const QString second = secondCaption ? QString::fromUtf8(secondCaption) : QString();
    TAZarvoMsg form(Current());
    return form.ShowMsg(WrapText(QString::fromUtf8(message ? message : "")),
                        QString::fromUtf8(firstCaption ? firstCaption : ""), !second.isEmpty(), second) == 1;
}

// Shows a prompt sent by the library, which may happen while StartProtocol is still in its start
// call. CurrentProtocol is already set by then, so AskPrompt can advance or abort the run. A text
// without a message part is ignored.
void TADAQFormBase::OnProtocolDialog(intptr_t host, char* text)
{
    TADAQFormBase* form = TZarvoCore::HostForm<TADAQFormBase>(host);
    if (!form || !text)
        return;
    const TProtocolPrompt prompt = TProtocolPrompt::Parse(QString::fromUtf8(text));
    if (prompt.message.isEmpty())
        return;
    form->StatusTimer->stop();
    if (!prompt.title.isEmpty())
        form->LAutoTitle->setText(prompt.title);
    if (form->CurrentProtocol)
        form->ShowClocks();
    form->AskPrompt(prompt.message);
}
