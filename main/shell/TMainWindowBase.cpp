/*
 * Builds the shell of the analysis window and runs it from construction to close: menus, tool bar,
 * data dock, plots, floating panels and the central view. The constructor works in a fixed order,
 * as later steps use what earlier ones made: the mode flags from the command line decide which
 * views and plots appear, and the assay manager supplies the tree views and the group model that
 * the panels follow. Saved settings are not read there but when the window is first polished; the
 * same settings signals later carry reads and writes on to the manager and the trees. Closing
 * writes the settings back, and the destructor takes the assay manager down before the other
 * children.
 */
#include "shell/TMainWindowBase.h"

#include "acq/TAcqCompControls.h"
#include "acq/TEventLogDialog.h"
#include "acq/TEventLogHost.h"
#include "acq/TInstrumentSettingsPanel.h"
#include "kit/TAccessRights.h"
#include "kit/TAspectRatioWidget.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatingPanel.h"
#include "kit/TFloatWindow.h"
#include "kit/TGeometrySettingsFloatPersister.h"
#include "kit/TMessageBox.h"
#include "kit/TScreenFitting.h"
#include "kit/TSettings.h"
#include "kit/TStatusBar.h"
#include "kit/TTabWidget.h"
#include "kit/TToolButton.h"
#include "kit/TUtility.h"
#include "kit/TZoomEvent.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "plots/TDisplayManager.h"
#include "plots/TGateListDialog.h"
#include "plots/TPlotBase.h"
#include "plots/TRegionListDialog.h"
#include "regions/TAnalysisMethod.h"
#include "report/TTemplateKinds.h"
#include "report/TTemplatePlotLayoutTarget.h"
#include "report/TTemplatePropertiesDlg.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "shell/TAnalysedGroupTreeView.h"
#include "shell/TAnalysisTreeView.h"
#include "shell/TGroupTreeView.h"
#include "shell/TNoticeBoxes.h"
#include "shell/TParameterNameDialog.h"
#include "shell/TRequiredParamEditor.h"
#include "shell/TSampleInfoPanel.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatRunItemPanel.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
// Set in the constructor and cleared in the destructor, so mainWindow() answers null before the
// window is begun and after it is gone.
TMainWindowBase* gMainWindow = nullptr;

// Doubles as the persister's name and as the prefix of the key "MainWindowVisible" that
// readSettingsFrom writes. Changing it orphans the geometry already stored under the old name.
const char kMainWindowName[] = "MainWindow";

// Holds pointers to string literals, which live as long as the program, so it can be returned by
// value without owning anything.
struct PlotAxes
{
    const char* x;
    const char* y;
};

// Takes the plot's number counted from 1, as createWorkspacePlots does. Plots 2 and 3 share one
// pair, plot 4 has its own, and any other number, such as 1 or 17, falls to forward against side
// scatter.
PlotAxes axesOfPlot(int n)
{
    switch (n)
    {
    case 2:
    case 3:
        return {"YEL-B-HLin", "RED-B-HLin"};
    case 4:
        return {"GRN-B-HLin", "RED-B-HLin"};
    default:
        return {"FSC-HLin", "SSC-HLin"};
    }
}

// Fixes the roles to set values so that the menus do not take their colours from the desktop
// theme. One colour group is filled per call; menuPalette calls it for the three groups and then
// overrides part of the disabled one.
void setMenuColours(QPalette& palette, QPalette::ColorGroup group)
{
    const bool active = group == QPalette::Active;
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::Button, QColor(240, 240, 240));
    palette.setColor(group, QPalette::Light, Qt::white);
    palette.setColor(group, QPalette::Midlight, QColor(247, 247, 247));
    palette.setColor(group, QPalette::Dark, QColor(120, 120, 120));
    palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(group, QPalette::Text, Qt::black);
    palette.setColor(group, QPalette::BrightText, Qt::white);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::Window, QColor(240, 240, 240));
    palette.setColor(group, QPalette::Shadow, Qt::black);
    // The highlight and its text change together: white on dark blue when active, black on light
    // grey otherwise. Changing one without the other can leave the selected entry unreadable.
    palette.setColor(group, QPalette::Highlight, active ? QColor(10, 36, 106) : QColor(212, 208, 200));
    palette.setColor(group, QPalette::HighlightedText, active ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
    palette.setColor(group, QPalette::LinkVisited, QColor(255, 0, 255));
    palette.setColor(group, QPalette::AlternateBase, QColor(247, 247, 247));
}

// Shared by the menu bar and the File and Edit menus in setupUi, so a change here shows in those
// places together.
QFont menuFont()
{
    QFont font(QStringLiteral("Verdana"), 8);
    font.setBold(true);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}
} // namespace

// An empty argument list means the application's own arguments, so a caller can pass a list of its
// own to start the window in another mode. The steps below depend on their order; before moving
// one, check which members the later ones read.
TMainWindowBase::TMainWindowBase(bool acquisitionEnabled, QWidget* parent, Qt::WindowFlags flags,
                                 const QStringList& arguments)
    : QMainWindow(parent, flags)
    , mAcquisitionEnabled(acquisitionEnabled)
    , mArguments(arguments.isEmpty() ? QCoreApplication::arguments() : arguments)
{
    // What the run data has to tell the operator is shown over this window.
    TNoticeBoxes::install();
    // 2. Rights from the folder beside the program's.
    const QString base = TShellCommandLine::baseFolder();
    // The rights must be loaded before the title and the data dock are made: slotUpdateWindowTitle
    // asks for the user's level, and buildDataDockContents asks whether a restriction applies to
    // the user.
    TAccessRights::initialize(base);
    // An empty string means there is nothing to report; otherwise it is the file that could not be
    // written. The message has no parent, because this window has no contents yet.
    const QString unwritten = TAccessRights::machineStoreWriteFailure();
    if (!unwritten.isEmpty())
        TMessageBox::warning(nullptr, tr("Quorla"),
                             tr("The machine settings could not be written to %1, so the access rights the "
                                "instrument's library checks were not updated. Ask the computer's administrator "
                                "to let you write that file.")
                                 .arg(QDir::toNativeSeparators(unwritten)));
    // 3. The region and gate lists fit themselves to their contents when maximised.
    gMainWindow = this;
    // Both global pointers are set before the first child is made, so code that runs during
    // construction can already find the window. What it finds may be half built: the members
    // created further down are not there yet.
    setInstance(this);
    installZoomEventFilter();
    // 4.
    setupUi();
    // 5.
    setMinimumSize(1000, 700);
    // This registers the window with its name, position and size; the stored geometry is restored
    // later, when readSettingsFrom calls restoreAll. A window added after that call would miss the
    // restore, so the others are registered in this constructor too.
    mGeometryPersisters.add(this, QString::fromLatin1(kMainWindowName), QPoint(0, 0), QSize(1024, 768));
    // 6.
    createEventLogWindow();
    createDataDock();
    // 7.
    QDirIterator fonts(QStringLiteral(":/Fonts/Fonts"), QDir::Files);
    // Fonts added here belong to the application, not to this window, and can be used by family
    // name from now on.
    while (fonts.hasNext())
        QFontDatabase::addApplicationFont(fonts.next());
    // Courier New is a fixed-pitch face, so tool tips laid out in columns line up. The change
    // holds for the whole application.
    QFont tipFont = QToolTip::font();
    tipFont.setFamily(QStringLiteral("Courier New"));
    QToolTip::setFont(tipFont);
    // 8.
    mCommandLine = TShellCommandLine::parse(mArguments, QDir(base).filePath(QStringLiteral("templates")));
    // These flags must be set before the views and plots are made. createClassicView,
    // createTemplateView and createWorkspacePlots choose by designer and template mode, and
    // createPlot disables its plot in mZarvoLinkMode.
    mDesignerMode = mCommandLine.designerMode;
    mTemplateMode = mCommandLine.templateMode;
    mZarvoLinkMode = mCommandLine.zarvoLinkMode;
    mLoadStartupFile = mCommandLine.loadStartupFile;
    mStartupSettingsFile = mCommandLine.startupSettingsFile;
    mTemplateFile = mCommandLine.templateFile;
    // Without the rights folder the user holds no role and is barred from every restricted command: told
    // once the window is up (unless the companion drives the program and nobody is there to read it).
    if (TAccessRights::isRightsFolderMissing() && !mZarvoLinkMode)
    {
        const QString folder = QDir::toNativeSeparators(TAccessRights::rightsDir());
        // The zero timer delays the message until the event loop runs, after the constructor has
        // returned. The folder is captured by value because the local is gone by then, and passing
        // this as context cancels the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, folder] {
            TMessageBox::warning(this, QStringLiteral("Quorla"),
                                 tr("The access rights folder %1 is missing: you hold no role, and every command "
                                    "an operator may not use is barred to you.")
                                     .arg(folder));
        });
    }
    // 9.
    mRegionListWindow = new TRegionListDialog(this);
    mGeometryPersisters.add(mRegionListWindow, QStringLiteral("RegionListWindow"), QPoint(200, 200), QSize(400, 400));
    // The region and gate lists are made once and then shown or hidden, never rebuilt, so they
    // keep their state. Being non-modal, they can stay open while the user works in the plots.
    mRegionListWindow->setModal(false);
    mRegionListWindow->hide();
    mGateListWindow = new TGateListDialog(this);
    mGeometryPersisters.add(mGateListWindow, QStringLiteral("GateListWindow"), QPoint(200, 200), QSize(400, 400));
    mGateListWindow->setModal(false);
    mGateListWindow->hide();
    // 10.
    mAssayManager = new TAssayManager(this);
    // SIGNAL and SLOT connections are matched as text at run time. If a signature changes on one
    // side, the code still compiles and the connection merely fails with a warning, so the strings
    // must be kept in step by hand.
    connect(this, SIGNAL(signalReadUserSettings(QSettings*)), mAssayManager, SLOT(slotReadUserSettings(QSettings*)));
    connect(this, SIGNAL(signalWriteUserSettings(QSettings*)), mAssayManager,
            SLOT(slotWriteUserSettings(QSettings*)));
    // The manager may have no such view, so it is fetched and tested before use, here and in
    // buildDataDockContents. The tree views take part in settings through the same two signals as
    // the manager.
    if (TAnalysisTreeView* methods = mAssayManager->analysisTreeView())
    {
        connect(this, &TMainWindowBase::signalReadUserSettings, methods, &TAnalysisTreeView::slotReadUserSettings);
        connect(this, &TMainWindowBase::signalWriteUserSettings, methods, &TAnalysisTreeView::slotWriteUserSettings);
    }
    if (TAnalysedGroupTreeView* analysed = mAssayManager->analysedGroupTreeView())
    {
        connect(this, &TMainWindowBase::signalReadUserSettings, analysed,
                &TAnalysedGroupTreeView::slotReadUserSettings);
        connect(this, &TMainWindowBase::signalWriteUserSettings, analysed,
                &TAnalysedGroupTreeView::slotWriteUserSettings);
    }
    // The plate view's own frame is the plot grid's plate-view cell.
    mPlateCell = new TAspectRatioWidget(this);
    if (mAssayManager->plateView())
        mPlateCell->setWidget(mAssayManager->plateView());
    mPlateCell->hide();
    // 11.
    slotUpdateWindowTitle();
    // 12. The plots are placed in the classic view's area by the layouts.
    mWorkspaceFrame = new TAspectRatioWidget(this);
    // This frame stands in for the plot area until the classic view exists; plotArea() returns it
    // in the meantime. In designer and template mode no classic view follows, so it is hidden at
    // once.
    if (mDesignerMode || mTemplateMode)
        mWorkspaceFrame->hide();
    // 13.
    if (mDesignerMode)
    {
        // The menu and its three actions exist in designer mode and stay null otherwise, which is
        // why slotAboutToShowFileMenu tests each before enabling it. They are connected by hand,
        // as they get no object names for automatic matching.
        mEditPrintLayoutMenu = new QMenu(tr("Edit Print Layout"), this);
        menuFile->insertMenu(actionPrint_Preview, mEditPrintLayoutMenu);
        mEditHeaderLayoutAction = mEditPrintLayoutMenu->addAction(tr("Header"));
        mEditBodyLayoutAction = mEditPrintLayoutMenu->addAction(tr("Body"));
        mEditFooterLayoutAction = mEditPrintLayoutMenu->addAction(tr("Footer"));
        connect(mEditHeaderLayoutAction, &QAction::triggered, this,
                &TMainWindowBase::on_actionEditPrintLayoutHeader_triggered);
        connect(mEditBodyLayoutAction, &QAction::triggered, this, &TMainWindowBase::on_actionEditPrintLayout_triggered);
        connect(mEditFooterLayoutAction, &QAction::triggered, this,
                &TMainWindowBase::on_actionEditPrintLayoutFooter_triggered);
    }
    // 14.
    buildDataDockContents();
    // 15.
    auto* status = new TStatusBar(this);
    setStatusBar(status);
    status->showMessage(tr("Ready"));
    // 16, 17.
    createWorkspacePlots();
    // templateView() builds the view on first request, so it may exist already; the test keeps the
    // central widget from being set up twice. The plots come first, so the views find them in
    // place.
    if (!mTemplateView)
        createCentralViews();
    // 18.
    for (QAction* action : {actionNew, actionPrint, actionCut, actionCopy, actionPaste})
        action->setEnabled(false);
    // These slots do not follow the on_object_signal naming, so connectSlotsByName in setupUi
    // passes them over and they need explicit connections.
    connect(actionExportFCS20, &QAction::triggered, this, &TMainWindowBase::slotExportFCS20);
    connect(actionExportFCS30, &QAction::triggered, this, &TMainWindowBase::slotExportFCS30);
    connect(actionExportListMode, &QAction::triggered, this, &TMainWindowBase::slotExportListMode);
    // 19.
    actionShowFCSFileList->setIcon(QIcon(QStringLiteral(":/Auvelle/hd_32x32.png")));
    actionShowFCSFileList->setToolTip(tr("Data & Method Lists"));
    actionShowFCSFileList->setText(tr("Show/Hide Data && Method Lists"));
    QIcon regions(QStringLiteral(":/IconShock/colors_32.png"));
    regions.addFile(QStringLiteral(":/IconShock/colors_24.png"));
    regions.addFile(QStringLiteral(":/IconShock/colors_16.png"));
    actionShowRegionList->setIcon(regions);
    actionShowRegionList->setToolTip(tr("Region List"));
    QIcon gates(QStringLiteral(":/Auvelle/mixing_32x32.png"));
    gates.addFile(QStringLiteral(":/Auvelle/mixing_24x24.png"));
    gates.addFile(QStringLiteral(":/Auvelle/mixing_16x16.png"));
    actionShowGateList->setIcon(gates);
    actionShowGateList->setToolTip(tr("Gate List"));
    QIcon log(QStringLiteral(":/Auvelle/notep_32x32.png"));
    log.addFile(QStringLiteral(":/Auvelle/notep_24x24.png"));
    log.addFile(QStringLiteral(":/Auvelle/notep_16x16.png"));
    actionShowEventLog->setIcon(log);
    actionShowEventLog->setToolTip(tr("Event Log"));
    // 20.
    mPieLegendAction = new QAction(tr("Show Pie Legend"), this);
    mPieLegendAction->setToolTip(tr("Show Pie Legend"));
    mPieLegendAction->setIcon(createPieLegendIcon());
    // This connection must be made before the one that toggles the panel, because Qt calls slots
    // in the order they were connected. slotShowHidePieLegend reads the panel's visibility as it
    // is before the click and picks the text for the state that follows.
    connect(mPieLegendAction, &QAction::triggered, this, &TMainWindowBase::slotShowHidePieLegend);
    // 21.
    mSampleInfoPanel = new TSampleInfoPanel(this);
    connect(mAssayManager->groupModel(), &TGroupModel::currentGroupItemChanged, mSampleInfoPanel,
            &TSampleInfoPanel::slotCurrentGroupItemChanged);
    // 22.
    editToolBar->clear();
    for (QAction* action : {actionShowEventLog, actionShowFCSFileList})
        addPanelButton(action);
    editToolBar->addSeparator();
    for (QAction* action : {actionShowRegionList, actionShowGateList})
        addPanelButton(action);
    // 23.
    mStatItemTablePanel = new TStatItemTablePanel(this);
    mGeometryPersisters.add(mStatItemTablePanel, QStringLiteral("TStatItemTable"), QPoint(300, 200), QSize(200, 400));
    connect(mAssayManager->groupModel(), SIGNAL(currentGroupItemChanged(TGroupItem *, TGroupItem *)),
            mStatItemTablePanel, SLOT(slotCurrentGroupItemChanged (TGroupItem*)));
    mStatRunItemPanel = new TStatRunItemPanel(this);
    mGeometryPersisters.add(mStatRunItemPanel, QStringLiteral("TStatRunItemPanel"), QPoint(300, 200), QSize(200, 400));
    connect(mAssayManager->groupModel(), SIGNAL(currentGroupChanged(TGroup *, TGroup *)), mStatRunItemPanel,
            SLOT(slotCurrentGroupChanged (TGroup*)));
    mInstrumentSettingsPanel = new TInstrumentSettingsPanel(this);
    mGeometryPersisters.add(mInstrumentSettingsPanel, QStringLiteral("TInstrumentSettingsPanel"), QPoint(300, 200),
                            QSize(200, 400));
    connect(mAssayManager->groupModel(), SIGNAL(currentGroupChanged(TGroup *, TGroup *)), mInstrumentSettingsPanel,
            SLOT(slotCurrentGroupChanged (TGroup*)));
    // 24. The compensation panel, when the workspace has one.
    for (TFloatingPanel* panel : {static_cast<TFloatingPanel*>(mStatItemTablePanel),
                                  static_cast<TFloatingPanel*>(mStatRunItemPanel), mInstrumentSettingsPanel,
                                  static_cast<TFloatingPanel*>(mAssayManager->compControls())})
    {
        // The workspace may have no compensation panel, and a panel may offer no action; both are
        // passed over. The same action goes on the tool bar and in the Tools menu, so its text,
        // icon and enabled state agree in both places.
        if (!panel || !panel->showHideAction())
            continue;
        addPanelButton(panel->showHideAction());
        menuTools->addAction(panel->showHideAction());
    }
    // 25.
    menuTools->addAction(mPieLegendAction);
    if (mSampleInfoPanel->showHideAction())
        menuTools->addAction(mSampleInfoPanel->showHideAction());
    menuTools->addSeparator();
    addPanelButton(mPieLegendAction);
    if (mSampleInfoPanel->showHideAction())
        addPanelButton(mSampleInfoPanel->showHideAction());
    editToolBar->setMovable(false);
    editToolBar->setFloatable(false);
    // setupUi gives the menu palette to File and Edit; Tools, Application and Plot copy it from
    // File in this constructor, so the menus end up in the same colours.
    menuTools->setPalette(menuFile->palette());
    // 26.
    mPieLegendPanel = new TFloatingPanel(this);
    mPieLegendPanel->setObjectName(QStringLiteral("Pie Legend"));
    mPieLegendPanel->setWindowTitle(tr("Pie Legend"));
    mPieLegendPanel->hide();
    mPieLegendPanel->move(200, 200);
    mPieLegendPanel->resize(500, 400);
    mPieLegendPanel->setAcceptDrops(true);
    // The workspace's display tabs: the pie legend's "HeatMap" and the dose-response "IC-50".
    if (TDisplayManager* displays = mAssayManager->displayManager())
    {
        // The display manager is optional. Without it the pie legend panel still exists but stays
        // empty, so the action that shows and hides it keeps working.
        displays->setMinimumSize(400, 300);
        auto* frame = new TAspectRatioWidget(mPieLegendPanel);
        frame->setWidget(displays);
        mPieLegendPanel->panelLayout()->addWidget(frame);
    }
    connect(mPieLegendAction, &QAction::triggered, mPieLegendPanel, &TFloatingPanel::slotToggleShowHide);
    connect(mPieLegendPanel, &TFloatingPanel::signalCloseEvent, this, &TMainWindowBase::slotShowHidePieLegend);
    // 27.
    mAssayManager->setStage(1);
    mAssayManager->setListWindows(mRegionListWindow, mGateListWindow);
    // 28.
    if (TGroupTreeView* data = mAssayManager->groupTreeView())
        connect(data, &TGroupTreeView::signalOpenGroup, this, &TMainWindowBase::on_actionOpen_triggered);
    // 29. Margins in inches, in the screen's resolution.
    mPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    // These are the margins for a first run. readSettingsFrom uses the same four numbers when a
    // key is absent, so the two places should be changed together.
    mPrinter->setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.5), QPageLayout::Inch);
    // 30.
    connect(menuFile, &QMenu::aboutToShow, this, &TMainWindowBase::slotAboutToShowFileMenu);
    menuApplication->setPalette(menuFile->palette());
    // 31.
    menuPlot->clear();
    // Template mode with a file named takes its layout from that file, so the Plot menu is hidden
    // and no layout is triggered. Template mode without a file goes the other way and gets the
    // menu like the remaining modes.
    if (mTemplateMode && !mTemplateFile.isEmpty())
    {
        menuPlot->menuAction()->setVisible(false);
        if (!mTemplateView)
            createCentralViews();
    }
    else
    {
        menuPlot->setPalette(menuFile->palette());
        mAssayManager->fillLayoutMenu(menuPlot, mDesignerMode || mTemplateMode);
        for (QAction* action : menuPlot->actions())
        {
            // Triggers the first plain entry as if the user had chosen it, so the window starts
            // with a layout applied. Separators and submenus are passed over: in a menu of
            // submenu, separator, entry A, entry B, it is A that runs, and the break stops the
            // search there.
            if (!action->isSeparator() && !action->menu())
            {
                action->trigger();
                break;
            }
        }
    }
    // 32. The desktop's changes reach the window through the screens.
    auto* app = qGuiApp;
    // availableGeometryChanged belongs to a single screen, so a monitor plugged in later needs its
    // own connection; the loop below covers those present at start. The windows are also fitted at
    // once, since the arrival itself can change the layout.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &TMainWindowBase::slotConstrainAllWindows);
        slotConstrainAllWindows();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &TMainWindowBase::slotConstrainAllWindows);
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, &TMainWindowBase::slotConstrainAllWindows);
    // readSettingsFrom restores the geometry before it emits this signal, so windows saved on a
    // monitor that has since gone are brought back into view. This connection follows those of the
    // manager and the trees and therefore runs after them.
    connect(this, &TMainWindowBase::signalReadUserSettings, this, &TMainWindowBase::slotConstrainAllWindows);
    // 33.
    connect(actionChange_Parameter_Names, &QAction::triggered, this, &TMainWindowBase::slotChangeParameterNames);
}

// QWidget would delete the children by itself, but in the order they were added. Deleting the
// manager explicitly fixes the order, and Qt takes it off the child list so it is not deleted
// twice.
TMainWindowBase::~TMainWindowBase()
{
    // The workspace's views and plots go before the window's other children.
    delete mAssayManager;
    // Nulled at once, because the slots here test this pointer and one of them may still be called
    // while the remaining children go.
    mAssayManager = nullptr;
    mEventLog.reset();
    // The globals are cleared just when they still point to this window; if another has taken over
    // meanwhile, its registration stays.
    if (gMainWindow == this)
        gMainWindow = nullptr;
    if (TMainWindowServices::instance() == this)
        setInstance(nullptr);
}

TMainWindowBase* TMainWindowBase::mainWindow()
{
    return gMainWindow;
}

// The disabled group first gets the same base as the others and is then corrected, so the order
// matters: its text goes from black to grey (120, 120, 120), and its highlight from light grey
// back to dark blue.
QPalette TMainWindowBase::menuPalette()
{
    QPalette palette;
    setMenuColours(palette, QPalette::Active);
    setMenuColours(palette, QPalette::Inactive);
    setMenuColours(palette, QPalette::Disabled);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(128, 128, 128));
    return palette;
}

// Falls back to the window's own palette while setupUi has not yet made the File menu.
QPalette TMainWindowBase::menuBarPalette() const
{
    return menuFile ? menuFile->palette() : palette();
}

QMainWindow* TMainWindowBase::eventLogWindow() const
{
    return mEventLog ? mEventLog->eventLogWindow() : nullptr;
}

QWidget* TMainWindowBase::plotArea()
{
    return mClassicView ? mClassicView.data() : mWorkspaceFrame;
}

QWidget* TMainWindowBase::plateViewCell()
{
    return mPlateCell;
}

// Makes the actions first, then the menus and tool bar that show them, then the texts, and
// connects the slots by name last. The size and minimum size set here are provisional; the
// constructor raises the minimum to 1000 by 700.
void TMainWindowBase::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TMainWindowForm"));
    resize(1273, 1040);
    setMinimumSize(100, 100);
    // The object name is more than a label: connectSlotsByName finds the action by it. Name and
    // slot must agree to the letter, as actionOpen does with on_actionOpen_triggered.
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
    };
    make(actionNew, "actionNew");
    make(actionOpen, "actionOpen");
    make(actionExportFCS20, "actionExportFCS20");
    make(actionExportFCS30, "actionExportFCS30");
    make(actionCut, "actionCut");
    make(actionCopy, "actionCopy");
    make(actionPaste, "actionPaste");
    make(actionQuit, "actionQuit");
    make(actionPrint, "actionPrint");
    make(actionShowEventLog, "actionShowEventLog");
    make(actionShowFCSFileList, "actionShowFCSFileList");
    make(actionShowRegionList, "actionShowRegionList");
    make(actionShowGateList, "actionShowGateList");
    make(actionPage_Setup, "actionPage_Setup");
    make(actionPrint_Preview, "actionPrint_Preview");
    make(actionWorklist_Editor, "actionWorklist_Editor");
    make(actionChange_Parameter_Names, "actionChange_Parameter_Names");
    make(actionShow_FCS_EventLog, "actionShow_FCS_EventLog");
    make(actionExportListMode, "actionExportListMode");
    // Without this, holding down a key bound to one of these actions would trigger it again and
    // again, opening a dialog or starting an export each time.
    for (QAction* action :
         {actionPrint, actionPrint_Preview, actionChange_Parameter_Names, actionShow_FCS_EventLog, actionExportListMode})
        action->setAutoRepeat(false);
    // A placeholder until createCentralViews puts the real view in its place.
    centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(centralWidget);

    const QPalette palette = menuPalette();
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(0, 0, 1273, 20);
    menuBar->setPalette(palette);
    menuBar->setFont(menuFont());
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuFile->setPalette(palette);
    menuFile->setFont(menuFont());
    menuExport = new QMenu(menuFile);
    menuExport->setObjectName(QStringLiteral("menuExport"));
    menuEdit = new QMenu(menuBar);
    menuEdit->setObjectName(QStringLiteral("menuEdit"));
    menuEdit->setPalette(palette);
    menuEdit->setFont(menuFont());
    menuTools = new QMenu(menuBar);
    menuTools->setObjectName(QStringLiteral("menuTools"));
    menuPlot = new QMenu(menuBar);
    menuPlot->setObjectName(QStringLiteral("menuPlot"));
    menuApplication = new QMenu(menuBar);
    menuApplication->setObjectName(QStringLiteral("menuApplication"));
    setMenuBar(menuBar);
    editToolBar = new QToolBar(this);
    editToolBar->setObjectName(QStringLiteral("editToolBar"));
    editToolBar->setOrientation(Qt::Vertical);
    addToolBar(Qt::LeftToolBarArea, editToolBar);

    menuBar->addAction(menuFile->menuAction());
    menuBar->addAction(menuEdit->menuAction());
    menuBar->addAction(menuTools->menuAction());
    menuBar->addAction(menuPlot->menuAction());
    menuBar->addAction(menuApplication->menuAction());
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    menuFile->addAction(menuExport->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionPage_Setup);
    menuFile->addAction(actionPrint_Preview);
    menuFile->addAction(actionPrint);
    menuFile->addSeparator();
    menuFile->addAction(actionQuit);
    menuExport->addAction(actionExportFCS20);
    menuExport->addAction(actionExportFCS30);
    menuExport->addAction(actionExportListMode);
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionPaste);
    menuTools->addAction(actionShowEventLog);
    menuTools->addAction(actionShowFCSFileList);
    menuTools->addSeparator();
    menuTools->addAction(actionShowRegionList);
    menuTools->addAction(actionShowGateList);
    menuApplication->addAction(actionWorklist_Editor);
    menuApplication->addAction(actionChange_Parameter_Names);
    retranslateUi();
    // Pairs each slot named on_object_signal with the child of that object name, so it must follow
    // the naming of the actions. It runs during base construction, when the meta-object is still
    // TMainWindowBase's: a slot of this pattern declared just in a subclass is not found, while an
    // override of a virtual one here still gets called.
    QMetaObject::connectSlotsByName(this);
}

void TMainWindowBase::retranslateUi()
{
    // The local tr hides the class's own, so these strings are looked up under the context
    // "TMainWindowForm". Calling the member tr instead would search another context and miss their
    // translations.
    auto tr = [](const char* text) { return QCoreApplication::translate("TMainWindowForm", text); };
    // A passing title, replaced by slotUpdateWindowTitle. The constructor likewise overwrites the
    // text of actionShowFCSFileList, so calling this method again later would bring the first
    // texts back.
    setWindowTitle(tr("MainWindow"));
    actionNew->setText(tr("New"));
    actionNew->setShortcut(QKeySequence(tr("Ctrl+N")));
    actionOpen->setText(tr("Open"));
    actionOpen->setShortcut(QKeySequence(tr("Ctrl+O")));
    actionExportFCS20->setText(tr("Export FCS 2.0"));
    actionExportFCS20->setToolTip(tr("Export as FCS 2.0 (single runs)"));
    actionExportFCS30->setText(tr("Export FCS 3.0"));
    actionExportFCS30->setToolTip(tr("Export as FCS 3.0 (single runs)"));
    actionCut->setText(tr("Cut"));
    actionCopy->setText(tr("Copy"));
    actionCopy->setShortcut(QKeySequence(tr("Ctrl+C")));
    actionPaste->setText(tr("Paste"));
    actionPaste->setShortcut(QKeySequence(tr("Ctrl+V")));
    actionQuit->setText(tr("Quit"));
    actionQuit->setShortcut(QKeySequence(tr("Ctrl+Q")));
    actionPrint->setText(tr("Print..."));
    actionPrint->setShortcut(QKeySequence(tr("Ctrl+P")));
    actionShowEventLog->setText(tr("Show EventLog"));
    actionShowEventLog->setToolTip(tr("Event Log"));
    actionShowEventLog->setShortcut(QKeySequence(tr("Ctrl+1")));
    actionShowFCSFileList->setText(tr("Show FCS File List"));
    actionShowFCSFileList->setToolTip(tr("Data & Method Lists"));
    actionShowFCSFileList->setShortcut(QKeySequence(tr("Ctrl+2")));
    actionShowRegionList->setText(tr("Show Region List"));
    actionShowRegionList->setToolTip(tr("Region List"));
    actionShowRegionList->setShortcut(QKeySequence(tr("Ctrl+3")));
    actionShowGateList->setText(tr("Show Gate List"));
    actionShowGateList->setToolTip(tr("Gate List"));
    actionShowGateList->setShortcut(QKeySequence(tr("Ctrl+4")));
    actionPage_Setup->setText(tr("Page Setup..."));
    actionPrint_Preview->setText(tr("Print Preview"));
    actionWorklist_Editor->setText(tr("Worklist Editor"));
    actionChange_Parameter_Names->setText(tr("Change Parameter Names"));
    actionShow_FCS_EventLog->setText(tr("Show FCS EventLog"));
    actionExportListMode->setText(tr("Export List Mode Data"));
    actionExportListMode->setToolTip(tr("Export List Mode (Raw Event) Data"));
    menuFile->setTitle(tr("File"));
    menuExport->setTitle(tr("Export"));
    menuEdit->setTitle(tr("Edit"));
    menuTools->setTitle(tr("Tools"));
    menuPlot->setTitle(tr("Plot"));
    menuApplication->setTitle(tr("Application"));
}

// The button takes text, icon, tool tip and enabled state from the action and follows later
// changes, so callers update the action and leave the button alone. The tool bar becomes its
// owner.
void TMainWindowBase::addPanelButton(QAction* action)
{
    auto* button = new TToolButton(editToolBar);
    button->setAction(action);
    editToolBar->addWidget(button);
}

void TMainWindowBase::createEventLogWindow()
{
    mEventLog = std::make_unique<TEventLogHost>(mGeometryPersisters);
}

void TMainWindowBase::createDataDock()
{
    // The dock starts hidden at the left edge. Its stored state comes in two steps: restoreAll
    // reads it with the other windows, and initialiseOnPolish then calls applyFloatState.
    mDataDock = new TFloatWindow(this);
    mDataDock->setObjectName(QStringLiteral("Float"));
    mGeometryPersisters.addFloating(
        new TGeometrySettingsFloatPersister(mDataDock, QStringLiteral("Float"), QPoint(100, 75), QSize(400, 600), false, 0.85));
    mDataDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                           | QDockWidget::DockWidgetFloatable);
    mDataDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, mDataDock);
    mDataDock->hide();
}

// Needs the assay manager, whose tree views it wraps in framed panels. They are stacked in the
// order added: data, analysis methods, analysed groups. A view the manager lacks leaves no gap.
void TMainWindowBase::buildDataDockContents()
{
    QPalette palette = mDataDock->palette();
    palette.setColor(QPalette::Window, Qt::white);
    mDataDock->setPalette(palette);
    mDataDock->setAutoFillBackground(true);
    mDataSplitter = new QSplitter(Qt::Vertical);
    mDataSplitter->setChildrenCollapsible(false);
    mDataSplitter->setFrameShape(QFrame::NoFrame);
    mDataDock->setWidget(mDataSplitter);
    mDataDock->setWindowTitle(mAcquisitionEnabled ? QString() : tr("Data and Analysis Methods"));
    // A user under this restriction loses the data and method panels but keeps the analysed
    // groups. The panels are made and connected all the same and then hidden, so code that uses
    // the views need not know about the restriction.
    const bool restricted = TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Method_Change"));
    // Gives a panel the common border and grey background and hands it to the splitter, which
    // becomes its parent and so deletes it. The fill must be switched on, or the dock's white
    // would show through.
    auto place = [this](QFrame* frame) {
        frame->setFrameStyle(QFrame::Box);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, QColor(240, 240, 240));
        frame->setPalette(palette);
        frame->setAutoFillBackground(true);
        mDataSplitter->addWidget(frame);
    };
    if (TGroupTreeView* data = mAssayManager->groupTreeView())
    {
        data->setFrameShape(QFrame::NoFrame);
        QFrame* frame = data->createToolPanel(data, nullptr);
        place(frame);
        frame->setHidden(restricted);
    }
    if (TAnalysisTreeView* methods = mAssayManager->analysisTreeView())
    {
        methods->setFrameShape(QFrame::NoFrame);
        QFrame* frame = methods->createToolPanel(methods, nullptr);
        place(frame);
        methods->setMinimumSize(50, 50);
        QFont font = methods->font();
        font.setBold(false);
        methods->setFont(font);
        // The tree announces a save before it happens, which gives slotPrepareToSave the chance to
        // take the template out of edit mode first. The analysed group tree is connected for the
        // same reason.
        connect(methods, &TAnalysisTreeView::signalPreparingToSave, this, &TMainWindowBase::slotPrepareToSave);
        frame->setHidden(restricted);
    }
    if (TAnalysedGroupTreeView* analysed = mAssayManager->analysedGroupTreeView())
    {
        analysed->setFrameShape(QFrame::NoFrame);
        place(analysed->createToolPanel(analysed, nullptr));
        connect(analysed, &TAnalysedGroupTreeView::signalPreparingToSave, this, &TMainWindowBase::slotPrepareToSave);
    }
}

// Each plot gets two homes: the frame in which the layouts place it, and a hidden floating panel
// it can be detached into. The panel is made in advance and handed over through
// setDetachContainer. The parameters set here are a start that createWorkspacePlots overwrites.
TPlotBase* TMainWindowBase::createPlot()
{
    auto* plot = new TPlotBase(this, mAssayManager, true);
    plot->setXParameter(QStringLiteral("FSC-HLin"));
    plot->setYParameter(QStringLiteral("SSC-HLin"));
    plot->setEnabled(!mZarvoLinkMode);
    mAssayManager->addPlot(plot);
    auto* frame = new TAspectRatioWidget(this);
    frame->setWidget(plot);
    auto* detached = new TFloatingPanel(this);
    detached->hide();
    detached->move(200, 200);
    detached->resize(400, 400);
    auto* inner = new TAspectRatioWidget(detached);
    detached->panelLayout()->addWidget(inner);
    // The panel around it is still hidden, so nothing appears yet; this just makes sure the inner
    // frame shows as soon as the panel does.
    inner->show();
    plot->setDetachContainer(inner);
    return plot;
}

void TMainWindowBase::createWorkspacePlots()
{
    for (int n = 1; n <= 24; ++n)
    {
        TPlotBase* plot = createPlot();
        // Pads the number to two digits in base ten, so 3 gives "P03" and 12 gives "P12". The
        // names run from P01 to P24 and sort in the same order as the numbers.
        plot->setPlotName(QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')));
        const PlotAxes axes = axesOfPlot(n);
        plot->setXParameter(QString::fromLatin1(axes.x));
        plot->setYParameter(QString::fromLatin1(axes.y));
        if (n == 3)
        {
            // Plot 3 has the same axes as plot 2 but starts as a histogram. Triggering the action
            // takes the same path as a user's choice, so menu and plot agree; without such an
            // action the plot keeps its type.
            if (QAction* histogram = plot->plotTypeAction(QStringLiteral("histPlot")))
                histogram->trigger();
        }
        // In the report modes it is the surrounding frame that is hidden, not the plot itself. The
        // plots still exist and can be placed by a template layout.
        if ((mDesignerMode || mTemplateMode) && plot->parentWidget())
            plot->parentWidget()->hide();
    }
}

QWidget* TMainWindowBase::createClassicView()
{
    if (mDesignerMode || mTemplateMode)
        return nullptr;
    // Made without a parent, because setCentralWidget or the tab widget takes ownership of it in
    // createCentralViews.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ClassicView"));
    return view;
}

// The report workspace of designer and template mode, with the palette's item kinds.
QWidget* TMainWindowBase::createTemplateView()
{
    if (!mDesignerMode && !mTemplateMode)
        return nullptr;
    auto* requiredParams = new QAction(tr("Required Params"), this);
    connect(requiredParams, &QAction::triggered, this, &TMainWindowBase::slotEditRequiredParams);
    auto* properties = new QAction(tr("Properties"), this);
    connect(properties, &QAction::triggered, this, &TMainWindowBase::slotEditTemplateProperties);
    auto* workspace = new TTemplateWorkspaceForAnalyzedGroup(this);
    workspace->setObjectName(QStringLiteral("TemplateView"));
    workspace->setDesignerMode(mDesignerMode);
    connect(workspace, &TTemplateWorkspaceForAnalyzedGroup::signalLoadLayoutSettings, this,
            &TMainWindowBase::slotLoadLayoutSettings);
    connect(workspace, &TTemplateWorkspaceForAnalyzedGroup::signalSaveLayoutSettings, this,
            &TMainWindowBase::slotSaveLayoutSettings);
    // Later changes reach the workspace through these connections: axis ranges here, the current
    // item and the chosen layout further down. They are made once, so the workspace has to be
    // created after the assay manager or it would miss them.
    if (mAssayManager)
        connect(mAssayManager, &TAssayManager::signalDecadeRangeChanged, workspace,
                &TTemplateWorkspaceForAnalyzedGroup::slotResetPlotAxisRanges);
    workspace->addToolbarAction(requiredParams);
    workspace->addToolbarAction(properties);
    // The kinds' factories receive this context, so owner, manager and fonts must be filled in
    // before registration. The font list is read from the program's own folder.
    TTemplateKindContext kinds;
    kinds.owner = this;
    kinds.analysis = mAssayManager;
    kinds.fonts = readSupportedFonts(QCoreApplication::applicationDirPath());
    registerTemplateKinds(workspace, templateKindFactories(), kinds);
    workspace->setDesignerMode(mDesignerMode);
    if (mAssayManager && mAssayManager->groupModel())
        connect(mAssayManager->groupModel(), &TGroupModel::currentGroupItemChanged, workspace,
                &TTemplateWorkspaceForAnalyzedGroup::slotSetBaseGroupItem);
    if (mAssayManager)
        connect(mAssayManager, &TAssayManager::layoutChanged, this, &TMainWindowBase::slotApplyPlotLayoutTemplateXML);
    // The template's name is known once loading has finished; updating the title earlier would
    // leave the name out.
    connect(workspace, &TTemplateWorkspace::signalFinishedLoadingTemplate, this,
            &TMainWindowBase::slotUpdateWindowTitle);
    return workspace;
}

void TMainWindowBase::slotEditTemplateProperties()
{
    if (editTemplateProperties(qobject_cast<TTemplateWorkspace*>(mTemplateView.data()), this))
        slotUpdateWindowTitle();
}

void TMainWindowBase::slotApplyPlotLayoutTemplateXML(const QString& xml)
{
    // The slot is connected in createTemplateView alone, so it runs in designer and template mode.
    // The list of plots is taken afresh on each call, so plots added since the last layout are
    // included.
    TTemplatePlotLayoutTarget target(qobject_cast<TTemplateWorkspace*>(mTemplateView.data()),
                                     mAssayManager ? mAssayManager->plotList() : QList<TPlotBase*>());
    applyPlotLayoutTemplateXml(target, xml);
}

QWidget* TMainWindowBase::classicView()
{
    if (!mClassicView)
    {
        mClassicView = createClassicView();
        // The plot area is the classic view's from now on: the stand-in frame, placed nowhere, would lie
        // over the menu bar and take its clicks.
        if (mWorkspaceFrame && mClassicView)
            mWorkspaceFrame->hide();
    }
    return mClassicView;
}

QWidget* TMainWindowBase::templateView()
{
    if (!mTemplateView)
        mTemplateView = createTemplateView();
    return mTemplateView;
}

void TMainWindowBase::createCentralViews()
{
    QWidget* classic = classicView();
    QWidget* templ = templateView();
    // createClassicView gives a view outside the report modes and createTemplateView inside them,
    // so between these two one is null and the other becomes the central widget directly. The tabs
    // are for the case that both are there.
    if (classic && templ)
    {
        auto* tabs = new QTabWidget;
        tabs->addTab(classic, tr("Classic"));
        tabs->addTab(templ, tr("Template"));
        setCentralWidget(tabs);
    }
    else if (classic)
        setCentralWidget(classic);
    else if (templ)
        setCentralWidget(templ);
    // setCentralWidget disposes of the widget it replaces, so the member would be left pointing at
    // the deleted placeholder if it were not read again here.
    centralWidget = QMainWindow::centralWidget();
}

bool TMainWindowBase::event(QEvent* event)
{
    // The polish event comes before the first showing, so the window appears with its saved
    // geometry. The constructor could not do this work: readSettingsFrom is virtual, and
    // TMainWindow's override is not reached until its own construction has begun.
    if (event->type() == QEvent::Polish && !mInitialised)
        initialiseOnPolish();
    return QMainWindow::event(event);
}

void TMainWindowBase::initialiseOnPolish()
{
    // Set before the work, not after it: reading settings and changing palettes can send further
    // events, which must not start the initialisation a second time.
    mInitialised = true;
    readSettings();
    mDataDock->applyFloatState();
    QPalette palette = this->palette();
    // The old background is kept before the window turns white and is then given to the central
    // widget. The area around the views is white, while the views themselves keep the former
    // colour and fill it themselves.
    const QBrush former = palette.brush(QPalette::Window);
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    if (QWidget* central = QMainWindow::centralWidget())
    {
        QPalette own = QApplication::palette();
        own.setBrush(QPalette::Window, former);
        central->setPalette(own);
        central->setAutoFillBackground(true);
    }
}

void TMainWindowBase::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A fallback in case no polish event has come through event(); the flag makes sure the
    // settings are read once whichever comes first.
    if (!mInitialised)
        initialiseOnPolish();
    if (mModeTabs)
        mModeTabs->setMaximumWidth(mModeTabs->minimumSizeHint().width());
    // Posted rather than sent, so it is handled after the showing is complete. Old and new size
    // are equal; the point is to run resizeEvent, which sets the window title again.
    QCoreApplication::postEvent(this, new QResizeEvent(size(), size()));
}

void TMainWindowBase::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Restores the text stored by slotUpdateWindowTitle. A title set with setWindowTitle alone
    // would be lost at the next resize, so lasting changes must go through the stored text.
    setWindowTitle(mWindowTitleText);
}

void TMainWindowBase::readSettings()
{
    TSettings settings;
    // Calls the virtual form, so TMainWindow adds its own values on the same settings object.
    // writeSettings works the same way, and its local object sends pending changes to the store
    // when it is destroyed.
    readSettingsFrom(&settings);
}

void TMainWindowBase::writeSettings()
{
    TSettings settings;
    writeSettingsTo(&settings);
}

void TMainWindowBase::readSettingsFrom(QSettings* settings)
{
    if (!settings)
        return;
    // Restoring the geometry must never show the window before the program does.
    if (!isVisible())
        settings->setValue(QStringLiteral("%1Visible").arg(QString::fromLatin1(kMainWindowName)), false);
    mGeometryPersisters.restoreAll(*settings);
    // Absent keys give the constructor's margins and portrait; any orientation value but 1 also
    // means portrait. The margins are set last, so they apply to the final paper size and
    // orientation, and they are in inches, as writeSettingsTo stores them.
    if (mPrinter)
    {
        const int orientation = settings->value(QStringLiteral("Printer.Orientation"), 0).toInt();
        const double left = settings->value(QStringLiteral("Printer.Margin.Left"), 0.75).toDouble();
        const double top = settings->value(QStringLiteral("Printer.Margin.Top"), 0.75).toDouble();
        const double right = settings->value(QStringLiteral("Printer.Margin.Right"), 0.75).toDouble();
        const double bottom = settings->value(QStringLiteral("Printer.Margin.Bottom"), 0.5).toDouble();
        const int paper = settings->value(QStringLiteral("Printer.PaperSize"), 2).toInt();
        mPrinter->setPageSize(QPageSize(pageSizeOfSetting(paper)));
        mPrinter->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        mPrinter->setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Inch);
    }
    mLastDir = settings->value(QStringLiteral("MainWindowLastDir")).toString();
    // Emitted last, when the window's own values are in place. The receivers read from the same
    // object during the call; it may be a local of readSettings, so they must not keep the
    // pointer.
    emit signalReadUserSettings(settings);
}

void TMainWindowBase::writeSettingsTo(QSettings* settings)
{
    if (!settings)
        return;
    mGeometryPersisters.saveAll(*settings);
    if (mPrinter)
    {
        // The layout is read once, so orientation, margins and paper size come from the same
        // state. Keys and units must match those in readSettingsFrom.
        const QPageLayout layout = mPrinter->pageLayout();
        const QMarginsF margins = layout.margins(QPageLayout::Inch);
        settings->setValue(QStringLiteral("Printer.Orientation"), layout.orientation() == QPageLayout::Landscape ? 1 : 0);
        settings->setValue(QStringLiteral("Printer.Margin.Left"), margins.left());
        settings->setValue(QStringLiteral("Printer.Margin.Top"), margins.top());
        settings->setValue(QStringLiteral("Printer.Margin.Right"), margins.right());
        settings->setValue(QStringLiteral("Printer.Margin.Bottom"), margins.bottom());
        // A size the count lacks leaves the stored one.
        const int paper = settingOfPageSize(layout.pageSize().id());
        if (paper >= 0)
            settings->setValue(QStringLiteral("Printer.PaperSize"), paper);
    }
    settings->setValue(QStringLiteral("MainWindowLastDir"), mLastDir);
    emit signalWriteUserSettings(settings);
}

// The settings are written first, while the windows and the manager still exist to be asked. At
// this level closing is not refused; a class that needs to refuse must decide before it calls this
// method.
void TMainWindowBase::closeEvent(QCloseEvent* event)
{
    writeSettings();
    if (mAutoCompMode)
        slotExitAutoCompMode();
    if (mEventLog)
        mEventLog->shutdown();
    event->accept();
}

void TMainWindowBase::constrainWindowsToScreens(const QList<QRect>& screens, int primary)
{
    if (screens.isEmpty())
        return;
    // Some of these may be null, such as the event log's window, and are skipped below. A panel
    // embedded in another widget is left to its parent, but the data dock is passed on even while
    // docked.
    QList<QWidget*> windows{this, eventLogWindow(), mDataDock, mRegionListWindow, mGateListWindow,
                            mStatItemTablePanel, mStatRunItemPanel, mInstrumentSettingsPanel};
    for (QWidget* widget : windows)
    {
        if (widget && (widget->isWindow() || widget == mDataDock))
            constrainToScreens(screens, primary, widget);
    }
}

void TMainWindowBase::slotConstrainAllWindows()
{
    QList<QRect> screens;
    int primary = 0;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (int i = 0; i < all.size(); ++i)
    {
        // Leaves a margin for the window frame, with more at the top for the title bar. An
        // available area of 1920 by 1040 at (0, 0) becomes 1902 by 1001 at (9, 30), so a window
        // fitted to it keeps its title bar within reach.
        screens.append(all[i]->availableGeometry().adjusted(9, 30, -9, -9));
        // An index into the list just built, so both must be filled in the same loop without
        // skipping a screen. It stays 0 when no screen matches.
        if (all[i] == QGuiApplication::primaryScreen())
            primary = i;
    }
    constrainWindowsToScreens(screens, primary);
}

void TMainWindowBase::setPanelToggleText(const QString& text)
{
    actionShowFCSFileList->setToolTip(text);
    // In an action's text a single ampersand marks the shortcut letter and is not shown, so it is
    // doubled: "Data & Method Lists" becomes "Show/Hide Data && Method Lists". The tool tip above
    // takes the text unchanged. The copy is needed because replace alters the string it is called
    // on.
    actionShowFCSFileList->setText(tr("Show/Hide ") + QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QIcon TMainWindowBase::getIcon(const QString& text)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::gray);
    // The half-pixel offset puts the one-pixel line on pixel centres, which keeps it sharp under
    // antialiasing. The corner radii are percentages of the sides, not pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 25, 25, Qt::RelativeSize);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(31);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QIcon TMainWindowBase::createPieLegendIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF pie = QRectF(pixmap.rect()).adjusted(2, 2, -2, -2);
    pie.moveCenter(QRectF(pixmap.rect()).center());
    const int values[] = {30, 60, 90};
    for (int i = 0; i < 3; ++i)
    {
        QColor fill = QColor::fromHsv(220, 255, 255);
        // The alpha stands for the value in percent: 30, 60 and 90 give 76, 153 and 229 of 255, so
        // the three slices share one blue at rising strength. The cap at 255 matters for values
        // above 100.
        fill.setAlpha(std::min(255, values[i] * 255 / 100));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // slices begin at 90, -30 and -150 degrees and each sweeps 120 degrees clockwise, so they
        // close the circle starting from the top.
        const int start = (90 - i * 120) * 16;
        painter.drawPie(pie, start, -120 * 16);
        painter.setPen(QPen(QColor::fromHsv(220, 0, 178), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPie(pie, start, -120 * 16);
    }
    return QIcon(pixmap);
}

void TMainWindowBase::slotUpdateWindowTitle()
{
    QString title = QStringLiteral("Quorla ") + applicationVersionText();
    // Only levels 0 and 1 are named in the title; for any other level the role is left out.
    const int level = TAccessRights::currentUserLevel();
    if (level == 0 || level == 1)
        title += QStringLiteral(" (") + TAccessRights::roleName(level) + QStringLiteral(")");
    // Without a template view the cast gives null and the title ends after the role. With a
    // template named Panel of version 2, " - Panel 2" is added; a version without a name is not
    // shown.
    if (auto* workspace = qobject_cast<TTemplateWorkspace*>(mTemplateView.data());
        workspace && !workspace->templateName().isEmpty())
    {
        title += QStringLiteral(" - ") + workspace->templateName();
        if (!workspace->templateVersion().isEmpty())
            title += QStringLiteral(" ") + workspace->templateVersion();
    }
    // The stored copy comes first, as resizeEvent reads it to set the title again. Both calls are
    // needed: one for later resizes, the other for now.
    setWindowTitleText(title);
    setWindowTitle(title);
}

void TMainWindowBase::slotAboutToShowFileMenu()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    TGroupItem* item = model ? model->currentGroupItem() : nullptr;
    // Printing needs a current item that has an analysis method. The state is worked out each time
    // the File menu opens rather than on every change of selection.
    const bool printable = item && item->analysisMethod();
    if (mEditPrintLayoutMenu)
        mEditPrintLayoutMenu->setEnabled(printable);
    for (QAction* action : {mEditBodyLayoutAction, mEditHeaderLayoutAction, mEditFooterLayoutAction})
    {
        if (action)
            action->setEnabled(printable);
    }
    actionPrint->setEnabled(printable);
    actionPrint_Preview->setEnabled(printable);
}

void TMainWindowBase::on_actionOpen_triggered()
{
    const QString start = existingFolderOr(mLastDir);
    const QString path = TDialogRunner::getOpenFileName(this, tr("Open File"), start, tr("FCS Files (*.fcs)"));
    // Cancelling gives an empty path, and the remembered folder is then left as it was. Otherwise
    // the folder is kept even if the file turns out not to open.
    if (path.isEmpty())
        return;
    mLastDir = QFileInfo(path).absolutePath();
    if (mAssayManager)
        mAssayManager->openDataFile(path);
}

// Asks for a name and nothing more; the caller writes the file. After a cancel fileName is empty,
// whatever it held before, so the caller must test it.
void TMainWindowBase::exportCsv(QString& fileName)
{
    fileName = TDialogRunner::getSaveFileName(this, tr("Export CSV"), mLastDir, tr("CSV File (*.csv; *.CSV)"));
    if (!fileName.isEmpty())
        mLastDir = QFileInfo(fileName).absolutePath();
}

void TMainWindowBase::slotExportFCS20()
{
    // Both FCS exports go through saveAnalysedGroup and differ in its first and third arguments.
    // Without a manager or a view the command does nothing.
    if (TAnalysedGroupTreeView* view = mAssayManager ? mAssayManager->analysedGroupTreeView() : nullptr)
        view->saveAnalysedGroup(false, true, true);
}

void TMainWindowBase::slotExportFCS30()
{
    if (TAnalysedGroupTreeView* view = mAssayManager ? mAssayManager->analysedGroupTreeView() : nullptr)
        view->saveAnalysedGroup(true, true, false);
}

void TMainWindowBase::slotExportListMode()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    TAnalysedGroupTreeView* view = mAssayManager ? mAssayManager->analysedGroupTreeView() : nullptr;
    if (!model || !view)
        return;
    // The export works on analysed groups; any other kind of group, or none selected, brings the
    // message below. A missing model or view returned silently above, as there is nothing the user
    // could select then.
    if (auto* group = qobject_cast<TAnalysedGroup*>(model->currentGroup()))
    {
        view->slotExportListModeData(group->groupItems());
        return;
    }
    TMessageBox::warning(this, tr("No Data Selected"),
                         tr("No Data group was selected for export. Please select a group and try again."));
}

// The layout is saved as it is shown.
void TMainWindowBase::slotPrepareToSave()
{
    // Leaving edit mode before the save keeps editing aids out of the stored layout. Without a
    // template view, or outside edit mode, nothing happens.
    if (auto* workspace = qobject_cast<TTemplateWorkspace*>(mTemplateView.data()); workspace && workspace->isEditMode())
        workspace->setEditMode(false);
}

void TMainWindowBase::slotChangeParameterNames()
{
    TParameterNameDialog dialog(this, mAssayManager, mAcqManager);
    TDialogRunner::exec(dialog, TDialogRunner::Request{TDialogRunner::Kind::Dialog, dialog.windowTitle()});
}

void TMainWindowBase::slotEditRequiredParams()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    TGroupItem* item = model ? model->currentGroupItem() : nullptr;
    // The editor compares a run with a method, so both must be present on the current item;
    // otherwise the tool bar action has no effect.
    if (!item || !item->runItem() || !item->analysisMethod())
        return;
    TRequiredParamEditor::editRequiredParams(item->runItem(), item->analysisMethod(), this);
}

void TMainWindowBase::slotShowHidePieLegend()
{
    // Runs before the panel changes, so the text names the next click: a visible panel is about to
    // be hidden and gets "Show Pie Legend", a hidden one gets "Hide Pie Legend". Calling this
    // after the change would turn the texts round.
    const QString text = mPieLegendPanel && mPieLegendPanel->isVisible() ? tr("Show Pie Legend") : tr("Hide Pie Legend");
    mPieLegendAction->setText(text);
    mPieLegendAction->setToolTip(text);
}

void TMainWindowBase::slotEnterAutoCompMode()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    // A second entry must be refused: it would clear the list of hidden windows and find them
    // already hidden, so slotExitAutoCompMode could not bring them back.
    if (!model || mAutoCompMode)
        return;
    if (!mAssayManager->isAutoCompMode())
    {
        TGroupItem* item = model->currentGroupItem();
        // When the manager is not in the mode yet, the selection must fit: an analysed group, or
        // an item that belongs to no group. If the manager is already in it, the test is skipped
        // and the window follows.
        const bool fits = qobject_cast<TAnalysedGroup*>(model->currentGroup()) || (item && !item->parentGroup());
        if (!fits)
            return;
    }
    mAutoCompMode = true;
    // Leaves the Plot menu usable and disables the others. slotExitAutoCompMode enables them all
    // again without looking at their earlier state.
    for (QAction* action : menuBar->actions())
        action->setEnabled(action == menuPlot->menuAction());
    mAutoCompHidden.clear();
    mDataDockWasVisible = mDataDock->isVisible();
    for (QWidget* widget : {static_cast<QWidget*>(mDataDock), static_cast<QWidget*>(mStatItemTablePanel),
                            static_cast<QWidget*>(mStatRunItemPanel), static_cast<QWidget*>(mInstrumentSettingsPanel),
                            static_cast<QWidget*>(mRegionListWindow), static_cast<QWidget*>(mGateListWindow),
                            static_cast<QWidget*>(mPieLegendPanel)})
    {
        // Only windows that are visible now are noted, so leaving the mode does not open one the
        // user had closed before.
        if (widget && widget->isVisible())
        {
            mAutoCompHidden.append(widget);
            widget->hide();
        }
    }
    editToolBar->hide();
    if (mAcqToolBar)
        mAcqToolBar->hide();
    if (QWidget* comp = mAssayManager->compControls())
    {
        // The earlier visibility is noted before the panel is shown; the other way round it would
        // always be true, and the panel would stay open after the mode ends.
        mCompPanelWasVisible = comp->isVisible();
        comp->show();
    }
    mAssayManager->setAutoCompMode(true);
}

void TMainWindowBase::slotExitAutoCompMode()
{
    if (!mAutoCompMode)
        return;
    // Cleared before anything else, so a call that comes back here while the manager leaves the
    // mode returns at once.
    mAutoCompMode = false;
    if (mAssayManager)
        mAssayManager->setAutoCompMode(false);
    editToolBar->show();
    if (mAcqToolBar)
        mAcqToolBar->show();
    // The list holds guarded pointers, which turn null when their widget is deleted, so a window
    // destroyed during the mode is skipped.
    for (const QPointer<QWidget>& widget : std::as_const(mAutoCompHidden))
    {
        if (widget)
            widget->show();
    }
    mAutoCompHidden.clear();
    if (QWidget* comp = mAssayManager ? mAssayManager->compControls() : nullptr)
        comp->setVisible(mCompPanelWasVisible);
    for (QAction* action : menuBar->actions())
        action->setEnabled(true);
}

void TMainWindowBase::on_actionNew_triggered()
{
}

void TMainWindowBase::on_actionCut_triggered()
{
}

void TMainWindowBase::on_actionCopy_triggered()
{
}

void TMainWindowBase::on_actionPaste_triggered()
{
}

// Printing: TMainWindowPrinting.cpp.
void TMainWindowBase::on_actionQuit_triggered()
{
    // Goes through closeEvent like the window's own close button, so the settings are written;
    // ending the application directly would bypass that.
    close();
}

namespace
{
// Shows the window in front with the focus, or hides it if it is already visible, even when it
// lies behind others. A null window is ignored.
void toggleListWindow(QWidget* window)
{
    if (!window)
        return;
    if (window->isVisible())
    {
        window->hide();
        return;
    }
    window->show();
    window->activateWindow();
    window->raise();
    // Fits the window to its present contents at every showing, so a size the user dragged earlier
    // is not kept.
    window->adjustSize();
}
} // namespace

void TMainWindowBase::on_actionShowRegionList_triggered()
{
    toggleListWindow(mRegionListWindow);
}

void TMainWindowBase::on_actionShowGateList_triggered()
{
    toggleListWindow(mGateListWindow);
}

// Runs a separate dialog, not the window that eventLogWindow() returns. TMainWindow overrides this
// slot, and the connection made by name calls that override.
void TMainWindowBase::on_actionShowEventLog_triggered()
{
    TEventLogDialog dialog(this);
    TDialogRunner::exec(dialog, TDialogRunner::Request{TDialogRunner::Kind::Dialog, dialog.windowTitle()});
}

void TMainWindowBase::on_actionShowFCSFileList_triggered()
{
    mDataDock->setVisible(!mDataDock->isVisible());
}
