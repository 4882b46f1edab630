/*
 * Runs the acquisition window of an instrument with an optional sample loader. The build's
 * DeviceFormParts supply the loader frame, its click manager and the worklist page, and the form
 * works without any of them. A few state fields (WorklistProtocol, WorklistPaused, TrayEjected,
 * TrayMoving, CurrentProtocol and the two cleaning flags) are shared by the handlers. A handler
 * changes them first and then calls UpdateLoaderButtons, DisableLoaderButtons or
 * LockSampleControls, which work out the controls from them. FormShow resets this state and
 * registers the callbacks through which tray and USB events arrive.
 */
#include "device/TADAQFormDevice.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "device/TDeviceFormParts.h"
#include "app/TAZarvoMsg.h"
#include "device/IAutoLoaderClicks.h"
#include "device/ILoaderPanel.h"
#include "platform/ZarvoSystem.h"
#include "platform/usb/CZarvoUsbRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <atomic>

namespace
{
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// Returned by reference, so that the constructor and the destructor can assign the pointer through
// it. The form constructed last is the current one.
TADAQFormDevice*& CurrentDevice()
{
    static TADAQFormDevice* form = nullptr;
    return form;
}

// Window numbers are counted program-wide, never taken from an address.
int32_t NextWindowNumber()
{
    static std::atomic<int32_t> next{1};
    return next++;
}

void OnLoaderArm(intptr_t host, bool raised)
{
    // The host pointer is the acquisition form's (SetUDAQFormDevicePointer).
    if (auto* form = TZarvoCore::HostForm<TADAQFormBase>(host))
        form->LoaderArmChanged(raised);
}

// Keeps the loader frame in the client's lower right corner.
class CornerKeeper : public QObject
{
public:
    // A child of the frame, so it is deleted with it, and Qt then drops both event filters.
    // Callers need not keep the pointer.
    CornerKeeper(QWidget* area, QWidget* frame) : QObject(frame), mArea(area), mFrame(frame)
    {
        area->installEventFilter(this);
        frame->installEventFilter(this);
        Place();
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Place moves only the frame, which raises neither of the two events tested here, so it
        // does not call itself again. The event goes on to its widget in every case.
        if ((object == mArea && event->type() == QEvent::Resize) || (object == mFrame && event->type() == QEvent::Show))
            Place();
        // A widget the assay window adds to the client later stands under the frame.
        else if (object == mArea && event->type() == QEvent::ChildAdded && mFrame->isVisibleTo(mArea))
            mFrame->raise();
        return QObject::eventFilter(object, event);
    }
    // Clear of the 20 pixels the slid-out button group keeps showing at the window's right edge. The frame
    // stands in front of what the assay window lays out in the client (made after it): a shown frame's
    // buttons are never under a plot.
    void Place()
    {
        // A 300 x 200 frame in a 1000 x 700 client goes to x 1000 - 300 - 28 = 672 and y 700 - 200
        // - 8 = 492. A client smaller than the frame gives 0, which keeps the frame's top left
        // corner in view.
        mFrame->move(std::max(0, mArea->width() - mFrame->width() - 8 - 20),
                     std::max(0, mArea->height() - mFrame->height() - 8));
        mFrame->raise();
    }

private:
    QWidget* mArea;
    QWidget* mFrame;
};
// Keeps the worklist page filling the client: the client widens once the left panel gives way to the page.
class FillKeeper : public QObject
{
public:
    // Acts on later resizes only; whoever creates it gives the page its first geometry, as
    // FormShow does.
    FillKeeper(QWidget* area, QWidget* page) : QObject(page), mArea(area), mPage(page)
    {
        area->installEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == mArea && event->type() == QEvent::Resize)
            mPage->setGeometry(mArea->rect());
        return QObject::eventFilter(object, event);
    }

private:
    QWidget* mArea;
    QWidget* mPage;
};
} // namespace

TADAQFormDevice* TADAQFormDevice::Current()
{
    return CurrentDevice();
}

// The order matters: the loader frame is made before the click manager, because CreateAutoManager
// passes AutoLoader on and SetAutoManager connects the manager to it.
TADAQFormDevice::TADAQFormDevice(QWidget* parent) : TADAQFormBase(parent), mWindowNumber(NextWindowNumber())
{
    CurrentDevice() = this;

    auto* vimo2 = new QGroupBox(QStringLiteral(" Acquisition "), PAppClient);
    vimo2->setObjectName(QStringLiteral("Vimo2AcquisitionGroupBox"));
    auto* vimo2Row = new QHBoxLayout(vimo2);
    for (QAction* action : {ActionStart, ActionNext, ActionEscape})
    {
        auto* button = new QToolButton(vimo2);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumSize(96, 40);
        vimo2Row->addWidget(button);
    }
    vimo2->adjustSize();
    vimo2->hide();
    Vimo2AcquisitionGroupBox = vimo2;
    new CornerKeeper(PAppClient, vimo2);

    const TDeviceFormParts& parts = DeviceFormParts();
    // Without a maker no loader frame is created here, which is why the other methods test
    // AutoLoader before they use it.
    if (parts.MakeLoader)
        AutoLoader = parts.MakeLoader(PAppClient);
    if (AutoLoader)
    {
        AutoLoader->PanelWidget()->hide();
        new CornerKeeper(PAppClient, AutoLoader->PanelWidget());
        AutoLoader->SetClickHooks([this] { BringButtonGroupToFront(); }, [this] { BringButtonGroupToFront(); });
    }
    SetAutoManager(CreateAutoManager(*this));

    BtnShowTrovlane = new QPushButton(QStringLiteral("Worklist\r\nEditor"), PTitle);
    BtnShowTrovlane->setObjectName(QStringLiteral("BtnShowTrovlane"));
    BtnShowTrovlane->setToolTip(QStringLiteral("Worklist Editor"));
    // As tall as the mode button beside it, its caption clear of the edges.
    BtnShowTrovlane->setMinimumSize(104, BtnAcqAnalysis->sizeHint().height());
    // The button goes just before the mode label. If the label is not in this layout, indexOf
    // gives -1 and insertWidget appends the button at the end.
    if (auto* title = qobject_cast<QBoxLayout*>(PTitle->layout()))
        title->insertWidget(title->indexOf(LabelAcqAnalysisMode), BtnShowTrovlane);
    BtnShowTrovlane->hide();
    connect(BtnShowTrovlane, &QPushButton::clicked, this, [this] { OpenWorklistEditor(); });

    connect(CBAutoLoader, &QCheckBox::toggled, this, [this] { OnAutoLoaderCheckboxStatChanged(); });

    BeepTimer = new QTimer(this);
    BeepTimer->setInterval(200);
    connect(BeepTimer, &QTimer::timeout, this, [this] { BeepTick(); });
    BeepHook = [] { QApplication::beep(); };
}

TADAQFormDevice::~TADAQFormDevice()
{
    CZarvoUsbRegistry::Instance().UnregisterWindow(mWindowNumber);
    // A form created later may already be the current one; its entry must survive the end of this
    // one.
    if (CurrentDevice() == this)
        CurrentDevice() = nullptr;
}

IAutoLoaderClicks* TADAQFormDevice::CreateAutoManager(TADAQFormDevice& owner)
{
    const TDeviceFormParts& parts = DeviceFormParts();
    return parts.MakeAutoManager ? parts.MakeAutoManager(owner, AutoLoader) : nullptr;
}

// A null manager is passed on to the frame too, so the frame does not keep an earlier one.
void TADAQFormDevice::SetAutoManager(IAutoLoaderClicks* manager)
{
    AutoManager = manager;
    if (AutoLoader)
        AutoLoader->SetClicks(manager);
}

QStringList TADAQFormDevice::CommandLine() const
{
    return ModuleArguments();
}

bool TADAQFormDevice::ButtonGroupHasContent() const
{
    // In acquisition beside the loader frame the sliding group holds only the hidden autostart box: slid in,
    // an empty group would stand over the frame's buttons.
    return AnalysisMode || Vimo2Instrument || !AutoLoader;
}

void TADAQFormDevice::BringButtonGroupToFront()
{
    if (auto* group = findChild<QWidget*>(QStringLiteral("GBButtonGroup")))
        group->raise();
}

// The index is the position in ELoaderButton: 0 is Trovlane, 1 StartStop, 9 MaybeClean. The result
// is null without a loader frame, so callers have to test it.
QPushButton* TADAQFormDevice::LoaderButton(int index) const
{
    return AutoLoader ? AutoLoader->Button(ELoaderButton(index)) : nullptr;
}

// Prepares the form each time it is shown: tray state and mode controls before the base form's own
// work, callbacks, captions and the command line after it. The worklist page is made on the first
// pass only and kept.
void TADAQFormDevice::FormShow()
{
    const ZarvoHandle driver = InstrumentDriver();
    Vimo2AcquisitionGroupBox->setVisible(Vimo2Instrument);
    if (AutoLoader)
        AutoLoader->PanelWidget()->setVisible(!Vimo2Instrument);

    WorklistProtocol = 0;
    // Stays false unless this form follows tray movement, there is a driver handle and the engine
    // table has the query. A true value here blocks most loader buttons and closing.
    TrayMoving = FollowsTrayMoving && driver && Core().ZarvoLoadDriver_IsTrayMoving
                     ? Core().ZarvoLoadDriver_IsTrayMoving(driver)
                     : false;
    UpdateModeControls(true);

    TADAQFormBase::FormShow();
    // Started without an instrument (no demo mode, none connected): the window is in analysis, and the
    // loader's and the run's commands are not offered.
    CheckInstrumentAvailable(InstrumentAvailable);
    RegisterCallbacks();

    RegisterDeviceNotification();
    if (FollowsTrayMoving && Core().ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback)
        Core().ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback(&OnLoaderArm);

    if (AutoLoader)
        AutoLoader->SetTrayType(0);
    WorklistProtocol = 0;
    WorklistPaused = TrayEjected = QuickCleanRunning = BackflushRunning = false;
    PhaseAfterRun = QStringLiteral("Ready to Start");
    LAutoTitle->setText(PhaseAfterRun);
    FormShownHook();

    mSettingsIniPath = ZarvoSystem::SamplesFolder() + QStringLiteral("/Settings.ini");

    if (AutoLoader && !Vimo2Instrument)
    {
        DisableLoaderButtons();
        // This caption is more than a label: LoadEjectTray reads it to choose the direction, so it
        // has to match the tray state assumed at the start, which is not ejected.
        AutoLoader->Button(ELoaderButton::LoadEject)->setText(QStringLiteral("Eject Tray"));
    }
    // The worklist page, once: the build's policy makes it (none without the editor).
    if (!WorklistPage && DeviceFormParts().MakeWorklistPage)
    {
        WorklistPage = DeviceFormParts().MakeWorklistPage(*this, PAppClient);
        WorklistPage->Widget()->setGeometry(PAppClient->rect());
        WorklistPage->Widget()->hide();
        new FillKeeper(PAppClient, WorklistPage->Widget());
    }
    WorklistModified = false;
    WorklistFileName.clear();
    // The title bar's editor button: analysis mode only, so that a lab without the instrument prepares
    // worklists too.
    BtnShowTrovlane->setVisible(WorklistPage && AnalysisMode && OffersWorklistEditor());

    const QStringList arguments = CommandLine();
    // Starts at 1 to pass over the program name. Each option consumes its value: with "-w a -s b",
    // i = 1 takes a and i = 3 takes b. An option in last place has no value and is ignored.
    for (int i = 1; i < arguments.size(); ++i)
    {
        const QString argument = arguments[i].toLower();
        if (argument == QLatin1String("-w") && i + 1 < arguments.size())
        {
            const QString file = arguments[++i];
            const TDeviceFormParts& parts = DeviceFormParts();
            if (parts.ReadWorklistFile && parts.ReadWorklistFile(*this, file))
            {
                // Reached only when the file was read. The engine is told that a worklist is
                // loaded before it is asked to start it, and StartStopWorklist follows last.
                if (Core().SetWorklistLoaded)
                    Core().SetWorklistLoaded(EngineHandle, true);
                if (Core().StartLoadedWorklist)
                    Core().StartLoadedWorklist(EngineHandle);
                StartStopWorklist();
            }
        }
        else if (argument == QLatin1String("-s") && i + 1 < arguments.size())
            SettingsFileArg = arguments[++i];
    }
}

// A running worklist or protocol ends as its Abort ends it, which closes the data files; the close that follows
// then has nothing to ask.
void TADAQFormDevice::StopForShutdown()
{
    // Any one of the four is reason enough: a cleaning run or a single protocol needs the abort
    // even when no worklist exists.
    if (WorklistProtocol || CurrentProtocol || QuickCleanRunning || BackflushRunning)
        AbortWorklist();
}

// The checks run in a fixed order, and the first refusal ignores the event and leaves the window
// open: MayClose, then the running worklist, then the worklist page. Only after all of them does
// the base form get the event.
void TADAQFormDevice::closeEvent(QCloseEvent* event)
{
    // Asked nothing while a slide runs: the base form closes once it ends.
    if (Sliding)
    {
        TADAQFormBase::closeEvent(event);
        return;
    }
    if (!MayClose)
    {
        event->ignore();
        return;
    }
    if (WorklistProtocol && Core().ZarvoProtocol_GetStatus)
    {
        // Other status values close without the question. Any answer but 1 keeps the window open.
        const int32_t status = Core().ZarvoProtocol_GetStatus(WorklistProtocol);
        if ((status == 1 || status == 2) &&
            ModuleMsg().ShowMsg(QStringLiteral("Current Worklist will be terminated. Do you want to proceed?"),
                                QStringLiteral("Yes"), true, QStringLiteral("No")) != 1)
        {
            event->ignore();
            return;
        }
    }
    if (WorklistPage && !WorklistPage->CloseCheck())
    {
        event->ignore();
        return;
    }
    TADAQFormBase::closeEvent(event);
}

// Acts only on the completed removal of a device interface of the instrument's own class; other
// messages are dropped, and in demo mode all of them. The flag, the abort and the disabling come
// before the message box, so they do not depend on its answer.
void TADAQFormDevice::DeviceChange(const TDeviceChangeMessage& message)
{
    if (InDemoMode())
        return;
    if (message.event != TDeviceChangeMessage::kRemoveComplete ||
        message.deviceType != TDeviceChangeMessage::kDeviceInterface ||
        message.interfaceClass.compare(kInstrumentInterface, Qt::CaseInsensitive) != 0)
        return;
    // The mode button stays off until the program starts again.
    InstrumentAvailable = false;
    // In analysis mode no tasks are aborted; only the way back to acquisition is closed.
    if (AnalysisMode)
    {
        BtnAcqAnalysis->setEnabled(false);
        ModuleMsg().ShowMsg(QStringLiteral("Device has been either disconnected or switched off. Please relaunch "
                                           "the assay to go back to Acquisition mode."),
                            QStringLiteral("OK"));
        return;
    }
    // InstrumentAvailable is already false here, so an UpdateLoaderButtons call made while tasks
    // end cannot enable the mode button again.
    AbortAllTasks();
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
    BtnAcqAnalysis->setEnabled(false);
    ModuleMsg().ShowMsg(QStringLiteral("Device has been either disconnected or switched off. Please relaunch the "
                                       "assay after reconnecting the instrument."),
                        QStringLiteral("OK"));
}

void TADAQFormDevice::SetAnalysisMode(bool analysis)
{
    TADAQFormBase::SetAnalysisMode(analysis);
    // Uses AnalysisMode as the base call left it, not the argument. Acquisition controls also need
    // an instrument, so after a removal they stay hidden in either mode.
    const bool acquisition = !AnalysisMode && InstrumentAvailable;
    if (Vimo2Instrument)
    {
        Vimo2AcquisitionGroupBox->setVisible(acquisition);
        CBAutoLoader->setVisible(acquisition);
    }
    else
    {
        if (AutoLoader)
            AutoLoader->PanelWidget()->setVisible(acquisition);
        CBAutoLoader->setVisible(false);
    }
    const bool pageShown = WorklistPage && WorklistPage->Widget()->isVisible();
    // While the worklist page is up the group stays as TrovlanePageShown left it; showing it here
    // would put it over the page.
    if (!pageShown)
        GBButtonGroup->setVisible(ButtonGroupHasContent());
    BtnShowTrovlane->setVisible(WorklistPage && AnalysisMode && !pageShown && OffersWorklistEditor());
    if (EngineHandle && Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback)
        Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback(EngineHandle, &TADAQFormBase::OnFileWriteError);
}

void TADAQFormDevice::SetAdjustMode(bool adjusting)
{
    TADAQFormBase::SetAdjustMode(adjusting);
    if (Vimo2Instrument)
        Vimo2AcquisitionGroupBox->setVisible(!adjusting);
    else if (AutoLoader)
        AutoLoader->PanelWidget()->setVisible(!adjusting);
}

void TADAQFormDevice::EnableSampleControls(bool enable)
{
    TADAQFormBase::EnableSampleControls(enable);
    UpdateModeControls(enable);
}

void TADAQFormDevice::BtnAcqAnalysisClick()
{
    TADAQFormBase::BtnAcqAnalysisClick();
    UpdateModeControls(true);
}

void TADAQFormDevice::SetReadyForNextSample(bool ready)
{
    // A repeated value stops here, so the base form's handling runs only on a real change.
    if (ready != ReadyForNextSample)
        TADAQFormBase::SetReadyForNextSample(ready);
}

void TADAQFormDevice::UpdateErrorCounts()
{
    if (EngineHandle && Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity)
    {
        const int errors = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 8);
        const int warnings = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 4);
        // Three beeps 200 ms apart, from a timer: the GUI thread is never held.
        if (errors > ErrorBase + ErrorCount || warnings > WarningBase + WarningCount)
        {
            // A burst still sounding is not lengthened: further errors during it add no beeps. The
            // comparison above uses the counts as they stand before the base call at the end.
            if (mPendingBeeps == 0)
            {
                mPendingBeeps = 3;
                BeepTick();
            }
        }
    }
    TADAQFormBase::UpdateErrorCounts();
}

// UpdateErrorCounts calls this once directly with 3 pending: it beeps, leaves 2 and starts the
// timer. The ticks at 200 and 400 ms beep for the other two, and the last one stops the timer.
void TADAQFormDevice::BeepTick()
{
    if (mPendingBeeps <= 0)
    {
        BeepTimer->stop();
        return;
    }
    --mPendingBeeps;
    if (BeepHook)
        BeepHook();
    if (mPendingBeeps > 0)
    {
        if (!BeepTimer->isActive())
            BeepTimer->start();
    }
    else
        BeepTimer->stop();
}

bool TADAQFormDevice::InDemoMode() const
{
    THard* hard = THard::Instance();
    return hard && hard->DemoMode;
}

void TADAQFormDevice::ProtocolStopped()
{
    StatusTimer->stop();
    // Cleared before UpdateLoaderButtons, which would otherwise still count the protocol as
    // running and keep the mode button off.
    CurrentProtocol = 0;
    LCDTime->setText(QStringLiteral("00:00"));
    LCDTimeOut->setText(QStringLiteral("00:00"));
    LAutoTitle->setText(PhaseAfterRun);
    // UpdateLoaderButtons decides this again just below: with a worklist running and not paused,
    // or the tray moving, the window may still not close.
    SetCanClose(true);
    UpdateLoaderButtons();
}

// Works out every loader button from the state fields alone, so it can be called after any change.
// With a worklist and its protocol running, R and C are set and only StartStop, PauseResume, Next
// and Abort are enabled. Pausing clears active, which adds settings, cleaning and the tray button;
// the editor also needs C to be clear.
void TADAQFormDevice::UpdateLoaderButtons()
{
    const bool R = WorklistProtocol != 0;
    const bool P = WorklistPaused;
    const bool E = TrayEjected;
    const bool Q = QuickCleanRunning;
    const bool B = BackflushRunning;
    const bool M = TrayMoving;
    const bool C = CurrentProtocol != 0;
    const bool I = InstrumentAvailable;
    // An ejected tray counts as busy, yet the LoadEject rule below leaves E out: that button has
    // to stay usable to bring the tray back in.
    const bool busy = E || Q || B || M;
    const bool active = R && !P;
    if (AutoLoader)
    {
        AutoLoader->Button(ELoaderButton::StartStop)
            ->setText(R ? QStringLiteral("Stop Worklist") : QStringLiteral("Start Worklist"));
        // Only the end of the worklist resets this caption; while there is one, it is left as it
        // is.
        if (!R)
            AutoLoader->Button(ELoaderButton::PauseResume)->setText(QStringLiteral("Pause"));
        const std::pair<ELoaderButton, bool> rules[] = {
            {ELoaderButton::StartStop, !busy},
            {ELoaderButton::Threshold, !busy && !active},
            {ELoaderButton::PauseResume, R && !busy},
            {ELoaderButton::Next, C && !M},
            {ELoaderButton::Abort, (R || C) && !M},
            {ELoaderButton::Backflush, !busy && !active},
            {ELoaderButton::QuickClean, !busy && !active},
            {ELoaderButton::MaybeClean, !busy && !active},
            {ELoaderButton::LoadEject, !(Q || B || M) && !active},
            {ELoaderButton::Trovlane, !C && !active && !M},
        };
        for (const auto& [button, enabled] : rules)
            AutoLoader->Button(button)->setEnabled(enabled);
    }
    BtnAcqAnalysis->setEnabled(!C && !active && I && !M);
    // A paused worklist allows closing, and closeEvent may then ask about it. A moving tray never
    // does.
    SetCanClose(!active && !M);
    LockSampleControls();
}

// Turns the run buttons off whatever the state, until UpdateLoaderButtons works them out again.
// Trovlane is not in the list and keeps its state, so this differs from the frame's own
// DisableAllButtons.
void TADAQFormDevice::DisableLoaderButtons()
{
    const bool R = WorklistProtocol != 0;
    if (AutoLoader)
    {
        AutoLoader->Button(ELoaderButton::StartStop)
            ->setText(R ? QStringLiteral("Stop Worklist") : QStringLiteral("Start Worklist"));
        for (ELoaderButton button :
             {ELoaderButton::StartStop, ELoaderButton::Threshold, ELoaderButton::PauseResume, ELoaderButton::Next,
              ELoaderButton::Abort, ELoaderButton::Backflush, ELoaderButton::QuickClean, ELoaderButton::MaybeClean,
              ELoaderButton::LoadEject})
            AutoLoader->Button(button)->setEnabled(false);
    }
    BtnAcqAnalysis->setEnabled(false);
    SetCanClose(!(R && !WorklistPaused) && !TrayMoving);
    LockSampleControls();
}

// The sample fields are turned off in every case; only the caption depends on state. It says
// "Current" for a protocol in an open session that is neither an adjustment nor a cleaning run.
void TADAQFormDevice::LockSampleControls()
{
    GBDetection->setEnabled(false);
    for (QWidget* field : std::initializer_list<QWidget*>{LPeakNb, ESampleNb, ESampleID, EditSampleNo, EditSampleID})
        field->setEnabled(false);
    const bool current = SessionOpen && CurrentProtocol && !Adjusting && !QuickCleanRunning && !BackflushRunning;
    LSample->setText(current ? QStringLiteral("Current Sample #") : QStringLiteral("Next Sample #"));
}

void TADAQFormDevice::ActionThresholdExecute(QObject*)
{
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
    StartProtocol(this, kAdjustProtocol);
}

void TADAQFormDevice::OpenSettings()
{
    BringButtonGroupToFront();
    SetReadyForNextSample(true);
    SettingsButtonClicked();
}

void TADAQFormDevice::OpenWorklistEditor()
{
    BringButtonGroupToFront();
    BtTrovlaneClick();
}

void TADAQFormDevice::StartBackflush()
{
    StartClean(true);
}

void TADAQFormDevice::StartQuickClean()
{
    StartClean(false);
}

void TADAQFormDevice::StartClean(bool backflush)
{
    BringButtonGroupToFront();
    if (AutoLoader)
        AutoLoader->DisableAllButtons();
    (backflush ? BackflushRunning : QuickCleanRunning) = true;
    // The running flag is already set, so a button refresh during the start sees the cleaning as
    // busy and does not enable the buttons again.
    StartProtocol(this, backflush ? kBackFlushProtocol : kQuickCleanProtocol);
    // ProtocolStopped writes this text back to the title. Inside a worklist it is the title as it
    // stands after the start; otherwise the form returns to its idle text.
    PhaseAfterRun = WorklistProtocol ? LAutoTitle->text() : QStringLiteral("Ready to Start");
    LockSampleControls();
}

void TADAQFormDevice::LoadEjectTray()
{
    BringButtonGroupToFront();
    QPushButton* button = AutoLoader ? AutoLoader->Button(ELoaderButton::LoadEject) : nullptr;
    // The caption decides: "Load Tray" loads and anything else ejects, as does a form without a
    // loader frame. TrayStateChanged has to keep the caption in step with the tray.
    const bool load = button && button->text() == QLatin1String("Load Tray");
    if (!load)
    {
        // An eject is marked before the driver call, so the other loader buttons are blocked while
        // the tray goes out.
        TrayEjected = true;
        UpdateLoaderButtons();
    }
    const int32_t result = Core().ZarvoLoadDriver_LoadEjectTray(InstrumentDriver(), load);
    // Zero means the driver accepted the command. The button then stays off until a later refresh,
    // such as the one TrayStateChanged makes, so the command cannot be given twice.
    if (result == 0)
    {
        if (button)
            button->setEnabled(false);
    }
    else if (!load)
    {
        // A refused eject leaves the tray in: the form must not go on taking it for out.
        TrayEjected = false;
        UpdateLoaderButtons();
    }
    if (load && WorklistPaused)
        Core().ZarvoAssayEngine_ResetLastMixTimeForTray(EngineHandle);
}

// State 0 means the tray is in and 1 that it is out; another value leaves the caption and the flag
// alone. The caption names the next action, not the present place.
void TADAQFormDevice::TrayStateChanged(int state)
{
    QPushButton* button = AutoLoader ? AutoLoader->Button(ELoaderButton::LoadEject) : nullptr;
    if (state == 0)
    {
        if (button)
            button->setText(QStringLiteral("Eject Tray"));
        TrayEjected = false;
    }
    else if (state == 1)
    {
        if (button)
            button->setText(QStringLiteral("Load Tray"));
        TrayEjected = true;
    }
    // An unpaused worklist keeps its buttons as they are. The refresh has to come before the
    // exception below, because it turns StartStop off for an ejected tray.
    if (!WorklistProtocol || WorklistPaused)
        UpdateLoaderButtons();
    // A worklist may start with the tray out: the sequencer asks for the samples and loads it.
    if (TrayEjected && !WorklistProtocol && AutoLoader)
        AutoLoader->Button(ELoaderButton::StartStop)->setEnabled(true);
}

void TADAQFormDevice::OnAutoLoaderCheckboxStatChanged()
{
    if (Core().ZarvoRunDriver_StartAutoLoaderTimer)
        Core().ZarvoRunDriver_StartAutoLoaderTimer(InstrumentDriver(), CBAutoLoader->isChecked());
}

void TADAQFormDevice::RegisterDeviceNotification()
{
    // Removal of the instrument reaches the form as the registry's notification for its window number.
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    // FormShow can come here more than once. The stored connection keeps the signal from being
    // connected twice; for the second signal that would handle one removal twice.
    if (!mUsbChange)
        mUsbChange = connect(&registry, &CZarvoUsbRegistry::DeviceChanged, this,
                             [this](const QUuid& interfaceId, const QString&, bool)
                             { mLastInterfaceClass = interfaceId.toString(QUuid::WithBraces).toUpper(); });
    if (!mUsbNotification)
        mUsbNotification = connect(&registry, &CZarvoUsbRegistry::WindowNotification, this,
                                   [this](long window, const QString&, bool arrived)
                                   {
                                       // Notifications for other windows and arrivals are dropped.
                                       // The interface class is not part of this signal, so the
                                       // one remembered from the last DeviceChanged is used; that
                                       // signal has to come first.
                                       if (window != mWindowNumber || arrived)
                                           return;
                                       TDeviceChangeMessage message;
                                       message.event = TDeviceChangeMessage::kRemoveComplete;
                                       message.deviceType = TDeviceChangeMessage::kDeviceInterface;
                                       message.interfaceClass = mLastInterfaceClass;
                                       DeviceChange(message);
                                   });
    if (Core().ZarvoInstrumentDriverTivan96_RegisterDeviceNotification)
        Core().ZarvoInstrumentDriverTivan96_RegisterDeviceNotification(InstrumentDriver(), mWindowNumber);
}

// True for a control in the client that the visible page overlaps, even partly. The page and its
// own children never count, nor does anything outside the client, such as the title bar.
bool TADAQFormDevice::UnderWorklistPage(const QWidget* widget) const
{
    if (!widget || !WorklistPageShown() || !PAppClient->isAncestorOf(widget))
        return false;
    const QWidget* page = WorklistPage->Widget();
    if (widget == page || page->isAncestorOf(widget))
        return false;
    // Mapped to the client because the page's geometry is in client coordinates; a nested
    // control's own position would be relative to its parent.
    const QRect at(widget->mapTo(PAppClient, QPoint(0, 0)), widget->size());
    return at.intersects(page->geometry());
}

// Lets the base class move the focus and repeats while it lands on a control under the worklist
// page, so Tab never stops on something the user cannot see. With no page shown the first step
// already ends it.
bool TADAQFormDevice::focusNextPrevChild(bool next)
{
    // The window's own focus child: the application's is none while the window is not active.
    const QWidget* start = focusWidget();
    // Bounded: a chain of nothing but covered controls ends where it began.
    for (int step = 0; step < 1000; ++step)
    {
        if (!TADAQFormBase::focusNextPrevChild(next))
            return false;
        const QWidget* now = focusWidget();
        // Being back at the start means that the whole chain has been tried.
        if (!UnderWorklistPage(now) || now == start)
            return true;
    }
    return true;
}

bool TADAQFormDevice::WorklistPageShown() const
{
    return WorklistPage && WorklistPage->Widget()->isVisible();
}

int TADAQFormDevice::ClientLeastWidth() const
{
    const int least = TADAQFormBase::ClientLeastWidth();
    // With a base width of 800 and a page hint of 1000 the client needs 1000 while the page is up
    // and 800 otherwise. A page narrower than the base changes nothing.
    return mPageUp && WorklistPage ? std::max(least, WorklistPage->Widget()->minimumSizeHint().width()) : least;
}

void TADAQFormDevice::TrovlanePageShown(bool shown)
{
    // Set before UpdateClientLeast, because ClientLeastWidth reads it and would otherwise answer
    // for the previous state.
    mPageUp = shown;
    // The page takes the client's room (a small screen scrolls it); the panels around it give way while it is up.
    UpdateClientLeast();
    if (shown)
    {
        if (WorklistPage)
            WorklistPage->Widget()->setGeometry(PAppClient->rect());
        BtnAcqAnalysis->setEnabled(false);
        // Remembers whether the panel was showing, so that closing the page brings it back only if
        // the page had hidden it.
        LeftPanelWasHidden = PAppLeftPanel && PAppLeftPanel->isVisible();
        if (LeftPanelWasHidden)
            PAppLeftPanel->hide();
    }
    else
    {
        if (LeftPanelWasHidden && PAppLeftPanel)
            PAppLeftPanel->show();
        LeftPanelWasHidden = false;
        // Not simply switched on: after the instrument was removed the mode button has to stay
        // off.
        BtnAcqAnalysis->setEnabled(InstrumentAvailable);
    }
    if (PAppBottom)
        PAppBottom->setVisible(!shown);
    if (auto* group = findChild<QWidget*>(QStringLiteral("GBButtonGroup")))
        group->setVisible(!shown && ButtonGroupHasContent());
    BtnShowTrovlane->setVisible(!shown && AnalysisMode && OffersWorklistEditor());
    if (LabelAcqAnalysisMode)
    {
        LabelAcqAnalysisMode->setText(shown ? QStringLiteral("Worklist Editor")
                                            : AnalysisMode ? QStringLiteral("Analysis") : QStringLiteral("Acquisition"));
        // The longest of the three fits.
        LabelAcqAnalysisMode->setMinimumWidth(std::max(LabelAcqAnalysisMode->minimumWidth(),
                                                       LabelAcqAnalysisMode->sizeHint().width()));
    }
    // The loader frame changes only where it belongs, in acquisition with an instrument present.
    // In analysis mode, closing the page must not make it appear.
    if (AutoLoader && !Vimo2Instrument && !AnalysisMode && InstrumentAvailable)
        AutoLoader->PanelWidget()->setVisible(!shown);
    // The page takes the client: its navigation only with the page hidden.
    if (shown && GBAppNavigation)
        GBAppNavigation->hide();
    else
        ShowAppNavigation();
    // A control the page now covers gives the focus to the page.
    if (shown && WorklistPage && UnderWorklistPage(focusWidget()))
        WorklistPage->Widget()->setFocus(Qt::OtherFocusReason);
}
