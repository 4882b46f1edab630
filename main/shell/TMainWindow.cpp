/*
 * Adds acquisition to the base window: it makes the acquisition manager, puts its run controls in
 * a tab beside the data lists, and ties the worklist editor, tool bar and menus to it. mAcqManager
 * is the hinge of nearly everything here. It stays null when acquisition is off, and the methods
 * test it or do without it. The constructor's steps build on one another, so their order matters.
 * While the manager is busy, closing the window is refused.
 */
#include "shell/TMainWindow.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqEventLogDialog.h"
#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqRunControls.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatWindow.h"
#include "kit/TFloatingPanel.h"
#include "kit/TMessageBox.h"
#include "kit/TScreenFitting.h"
#include "kit/TTabWidget.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "plots/TAssayManager.h"
#include "worklist/TTrovlaneDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

// The base constructor runs first and supplies what the steps below read, such as the assay
// manager, the actions and the menus.
TMainWindow::TMainWindow(bool acquisitionEnabled, QWidget* parent, Qt::WindowFlags flags, const QStringList& arguments)
    : TMainWindowBase(acquisitionEnabled, parent, flags, arguments)
{
    // 2.
    if (mAcquisitionEnabled)
    {
        mAcqManager = new TAcqManager(this, mArguments);
        // The two managers learn of each other here, before the later steps ask the acquisition
        // manager for its panels.
        mAcqManager->setAssayManager(mAssayManager);
        mAssayManager->setAcqManager(mAcqManager);
        connect(this, &TMainWindowBase::signalReadUserSettings, mAcqManager, &TAcqManager::slotReadUserSettings);
        connect(this, &TMainWindowBase::signalWriteUserSettings, mAcqManager, &TAcqManager::slotWriteUserSettings);
        // Must be connected before setUpModeTabs(), which emits the signal. Being queued, the slot
        // runs only once the event loop does, when the constructor has finished.
        connect(this, &TMainWindow::signalSelectTab, this, &TMainWindow::slotSelectTab, Qt::QueuedConnection);
    }
    // 3.
    setUpModeTabs();
    // 4.
    if (mAcqManager && mAcqManager->isAcquisitionEnabled())
    {
        actionShowFCSFileList->setToolTip(tr("Acquisition Controls"));
        actionShowFCSFileList->setText(tr("Show/Hide Acquisition Controls"));
    }
    // 5.
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("mAcqToolBar"));
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    addToolBar(Qt::LeftToolBarArea, toolBar);
    menuTools->addSeparator();
    // Without a manager the empty bar itself is kept, so that step 7 can hide it in either case.
    mAcqToolBar = mAcqManager ? mAcqManager->addPanelButtons(toolBar, menuTools) : toolBar;
    // 6.
    if (mAcqManager && !mAcqManager->isSingleSampleMode())
    {
        mWorklistEditor = new TTrovlaneDialog(this, mAcqManager);
        mWorklistEditor->hide();
        mAcqManager->setWorklistEditor(mWorklistEditor);
        connect(actionWorklist_Editor, &QAction::triggered, this, &TMainWindow::slotShowTrovlaneEditor);
        connect(mWorklistEditor, &TTrovlaneDialog::signalStartWorklist, mAcqManager,
                &TAcqManager::slotBtnStartWorklistClicked);
        actionWorklist_Editor->setEnabled(true);
    }
    else
    {
        actionWorklist_Editor->setEnabled(false);
    }
    // 7.
    if (mZarvoLinkMode)
    {
        QMainWindow::menuBar()->hide();
        editToolBar->hide();
        if (mAcqToolBar)
            mAcqToolBar->hide();
    }
    // 8.
    if (mAcqManager && mLoadStartupFile)
        mAcqManager->retrieveStartupSettings(mStartupSettingsFile);
    // 9. Sessions that an ended run left in their working copies are offered once the window is up.
    if (mAcqManager)
    {
        TAcqManager* manager = mAcqManager;
        // A zero timer fires from the event loop, not from this constructor. With the manager as
        // context object, Qt drops the call if the manager is deleted first.
        QTimer::singleShot(0, manager, [manager] { manager->offerLeftWorkingCopies(); });
    }

    connect(&CZarvoUsbRegistry::Instance(), &CZarvoUsbRegistry::DeviceChanged, this, &TMainWindow::slotDeviceChanged);
}

// The acquisition manager goes first: its engine still reaches the workspace while it shuts down.
TMainWindow::~TMainWindow()
{
    // Deleting a child by hand also takes it off its parent's list, so Qt will not delete it again
    // with the window.
    delete mAcqManager;
    mAcqManager = nullptr;
}

// The interface class that slotDeviceChanged() compares with; notices about other classes are
// ignored.
QUuid TMainWindow::instrumentInterfaceClass()
{
    return QUuid(QStringLiteral("{5DA666E0-A683-11D4-BE1A-000398237A08}"));
}

// Moves the data lists out of the dock into the first page of a tab widget and adds the
// acquisition page as the second. Without a manager the dock keeps the lists as they are.
void TMainWindow::setUpModeTabs()
{
    if (!mAcqManager)
        return;
    QSplitter* lists = dataSplitter();
    // The lists are released from the dock and left without a parent for a moment, then addTab()
    // takes them over. In between nothing else owns them.
    mDataDock->setWidget(nullptr);
    lists->setParent(nullptr);
    mModeTabs = new TTabWidget;
    mDataDock->setWidget(mModeTabs);
    mModeTabs->addTab(lists, tr("Analyse"));
    QWidget* page = mAcqManager->runControls();
    if (page)
        mModeTabs->addTab(page, tr("Acquire"));
    else
        mModeTabs->addTab(new QWidget, tr("Acquire"));
    mAcqManager->setRunControlTabs(mModeTabs);
    mModeTabs->widget(1)->setVisible(true);
    if (mAcqManager->isAcquisitionEnabled())
        emit signalSelectTab(1);
    else
        mModeTabs->setTabEnabled(1, false);
    if (mZarvoLinkMode)
    {
        // Done last because the lines above address the Acquire page as index 1; with the first
        // page gone it becomes index 0.
        mModeTabs->removeTab(0);
        mDataDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    }
}

void TMainWindow::slotSelectTab(int index)
{
    if (mModeTabs)
        mModeTabs->setCurrentIndex(index);
}

void TMainWindow::slotShowTrovlaneEditor()
{
    if (mWorklistEditor)
        mWorklistEditor->toggleVisible();
}

void TMainWindow::on_actionShowEventLog_triggered()
{
    TAcqEventLogDialog dialog(this, mAcqManager);
    TDialogRunner::exec(dialog, TDialogRunner::Request{TDialogRunner::Kind::Dialog, dialog.windowTitle()});
}

void TMainWindow::slotAboutToShowFileMenu()
{
    TMainWindowBase::slotAboutToShowFileMenu();
    if (!mAcqManager)
        return;
    // Worked out afresh each time the menu opens. The exports depend on which tab is active, and
    // Open depends on the engine.
    const bool acquiring = mAcqManager->isAcquisitionTabActive();
    for (QAction* action : {actionExportFCS20, actionExportFCS30, actionExportListMode})
        action->setEnabled(!acquiring);
    // The engine is busy while a protocol or worklist runs.
    actionOpen->setEnabled(!(mAcqManager->assayEngine() && mAcqManager->isBusy()));
}

void TMainWindow::readSettingsFrom(QSettings* settings)
{
    // The worklist editor keeps its settings under its own keys, as its readSettings wants them.
    TMainWindowBase::readSettingsFrom(settings);
    // The companion's window has no menu or tool bar to bring the Acquire page back: it stays docked and shown
    // whatever an earlier run left.
    if (mZarvoLinkMode && mDataDock)
    {
        mDataDock->setFloatingState(false);
        mDataDock->setFloating(false);
        mDataDock->show();
    }
}

void TMainWindow::writeSettingsTo(QSettings* settings)
{
    TMainWindowBase::writeSettingsTo(settings);
}

void TMainWindow::constrainWindowsToScreens(const QList<QRect>& screens, int primary)
{
    TMainWindowBase::constrainWindowsToScreens(screens, primary);
    if (!mAcqManager || screens.isEmpty())
        return;
    // The casts give both pointers one type, which the braced list needs. A panel that is docked
    // or embedded is not a window and is skipped, as its host decides where it lies.
    for (QWidget* panel : {static_cast<QWidget*>(mAcqManager->gainControls()),
                           static_cast<QWidget*>(mAcqManager->miscControls())})
    {
        if (panel && panel->isWindow())
            constrainToScreens(screens, primary, panel);
    }
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    // Comes before any question: while the manager is busy there is nothing to confirm, and the
    // window stays open.
    if (mAcqManager && mAcqManager->isBusy())
    {
        event->ignore();
        TMessageBox::information(this, windowTitle(),
                                 tr("Acquisition must be stopped or aborted in order to exit the program."));
        return;
    }
    bool yes = true;
    if (mZarvoLinkMode)
    {
        // In link mode the user is asked only if the manager has not allowed the exit. With no
        // manager the question is always put.
        if (!(mAcqManager && mAcqManager->isExitAllowed()))
            yes = TMessageBox::question(this, windowTitle(),
                                        QStringLiteral("Quorla was launched through ZarvoLink. Do you really want to "
                                                       "exit the application directly?"));
    }
    else
    {
        yes = TMessageBox::question(this, windowTitle(),
                                    tr("Do you really want to exit Quorla?\n\nAny changes that you have not saved "
                                       "will be lost."));
    }
    if (!yes)
    {
        event->ignore();
        return;
    }
    if (mAcqManager)
        mAcqManager->slotBtnSaveSampleClicked();
    TMainWindowBase::closeEvent(event);
}

void TMainWindow::slotDeviceChanged(const QUuid& interfaceId, const QString&, bool arrived)
{
    // Only removals of the instrument's own interface count; arrivals go by without a message.
    if (arrived || interfaceId != instrumentInterfaceClass())
        return;
    // The manager is told before the message appears, so it need not wait for the user to dismiss
    // the box.
    if (mAcqManager)
        mAcqManager->handleDeviceRemoved();
    TMessageBox::critical(this, windowTitle(),
                          tr("Device has been either disconnected or switched off. \nPlease relaunch Quorla after "
                             "reconnecting the instrument."));
}
