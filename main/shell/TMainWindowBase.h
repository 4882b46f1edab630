// The main window in its analysis form: the menus, actions and tool bar, the data dock with the three lists,
// the region and gate list windows, the floating panels, the 24 workspace plots, the central views, the
// status bar, the printer, the event log window and the two signals through which every part of the program
// reads and writes its user settings.
#pragma once

#include <functional>

#include "kit/TGeometrySettingsPersisterList.h"
#include "kit/TMainWindowServices.h"
#include "kit/TXML.h"
#include "shell/TShellCommandLine.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPageSize>
#include <QPointer>
#include <QSettings>
#include <QRect>

#include <memory>

class QAction;
class QMenu;
class TAnalysedGroup;
class TGroupItem;
class TPrintHelper;
class TPrintPageLayoutHelper;
class TPrintPreviewDialog;
class TTemplateWorkspace;
class QPrinter;
class QSettings;
class QSplitter;
class QToolBar;
class TAcqManager;
class TAnalysisMethod;
class TAspectRatioWidget;
class TAnalysisMethod;
class TAssayManager;
class TEventLogHost;
class TFloatWindow;
class TFloatingPanel;
class TInstrumentSettingsPanel;
class TGateListDialog;
class TPlotBase;
class TRegionListDialog;
class TSampleInfoPanel;
class TStatItemTablePanel;
class TStatRunItemPanel;
class TTabWidget;

class TMainWindowBase : public QMainWindow, public TXML, public TMainWindowServices
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    // The arguments are the program's (program path first); the application's when empty.
    TMainWindowBase(bool acquisitionEnabled, QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                    const QStringList& arguments = QStringList());
    ~TMainWindowBase() override;

    static TMainWindowBase* mainWindow();
    // The colours of the menu bar and the File and Edit menus.
    static QPalette menuPalette();
    // "Printer.PaperSize" counts paper sizes as the printing system always has (0 A4, 1 B5, 2 Letter ...);
    // Qt numbers its page sizes otherwise. An unknown number is Letter; a size the count lacks is -1.
    static QPageSize::PageSizeId pageSizeOfSetting(int paperSize);
    static int settingOfPageSize(QPageSize::PageSizeId id);

    QString windowTitleText() const { return mWindowTitleText; }
    void setWindowTitleText(const QString& text) { mWindowTitleText = text; }
    // The data dock's toggle action reads "Show/Hide " and the text, "&" shown as itself.
    void setPanelToggleText(const QString& text) override;
    const TShellCommandLine& commandLine() const { return mCommandLine; }
    bool isInitialised() const { return mInitialised; }

    // The main-window services.
    QWidget* window() override { return this; }
    QPrinter* printer() override { return mPrinter.get(); }
    QPalette menuBarPalette() const override;
    QString lastDirectory() const override { return mLastDir; }
    void setLastDirectory(const QString& folder) override { mLastDir = folder; }
    void askExportCsvFileName(QString& fileName) override { exportCsv(fileName); }
    QWidget* plotArea() override;
    QWidget* plateViewCell() override;
    // The report workspace behind the "Template" tab, made on first request.
    QObject* templateWorkspace() override { return templateView(); }

    TAssayManager* assayManager() const { return mAssayManager; }
    TAcqManager* acqManager() const { return mAcqManager; }
    TTabWidget* modeTabs() const { return mModeTabs; }
    TFloatWindow* dataDock() const { return mDataDock; }
    QToolBar* acqToolBar() const { return mAcqToolBar; }
    TFloatingPanel* pieLegendPanel() const { return mPieLegendPanel; }
    QAction* pieLegendAction() const { return mPieLegendAction; }
    TGeometrySettingsPersisterList& geometryPersisters() { return mGeometryPersisters; }
    QMainWindow* eventLogWindow() const;

    // Form members.
    QAction* actionNew = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionExportFCS20 = nullptr;
    QAction* actionExportFCS30 = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionQuit = nullptr;
    QAction* actionPrint = nullptr;
    QAction* actionShowEventLog = nullptr;
    QAction* actionShowFCSFileList = nullptr;
    QAction* actionShowRegionList = nullptr;
    QAction* actionShowGateList = nullptr;
    QAction* actionPage_Setup = nullptr;
    QAction* actionPrint_Preview = nullptr;
    QAction* actionWorklist_Editor = nullptr;
    QAction* actionChange_Parameter_Names = nullptr;
    QAction* actionShow_FCS_EventLog = nullptr;
    QAction* actionExportListMode = nullptr;
    QWidget* centralWidget = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuExport = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuPlot = nullptr;
    QMenu* menuApplication = nullptr;
    QToolBar* editToolBar = nullptr;

signals:
    void signalReadUserSettings(QSettings* settings);
    void signalWriteUserSettings(QSettings* settings);
    void signalPrintProgress(int min, int max, int val);

public slots:
    virtual void exportCsv(QString& fileName);
    virtual QWidget* classicView();
    virtual QWidget* templateView();
    virtual TPlotBase* createPlot();
    virtual void initialiseOnPolish();
    virtual void createEventLogWindow();
    virtual void createDataDock();
    virtual QWidget* createClassicView();
    virtual QWidget* createTemplateView();
    virtual void readSettings();
    virtual void writeSettings();
    virtual void readSettingsFrom(QSettings* settings);
    virtual void writeSettingsTo(QSettings* settings);
    virtual void constrainWindowsToScreens(const QList<QRect>& screens, int primary);

    virtual QIcon getIcon(const QString& text);
    virtual void on_actionNew_triggered();
    virtual void on_actionOpen_triggered();
    virtual void on_actionPage_Setup_triggered();
    virtual void on_actionPrint_Preview_triggered();
    virtual void on_actionPrint_triggered();
    virtual void on_actionQuit_triggered();
    virtual void on_actionCut_triggered();
    virtual void on_actionCopy_triggered();
    virtual void on_actionPaste_triggered();
    virtual void on_actionShowRegionList_triggered();
    virtual void on_actionShowGateList_triggered();
    virtual void on_actionShowEventLog_triggered();
    virtual void on_actionShowFCSFileList_triggered();
    virtual void slotExportFCS20();
    virtual void slotExportFCS30();
    virtual void slotExportListMode();
    // The template view's plot layout of a method: the method's own, else the workspace's layout for the
    // method's grid; the text is left as it is when neither has one.
    virtual void slotLoadLayoutSettings(TAnalysisMethod* method, QString& layout);
    virtual void slotSaveLayoutSettings(TAnalysisMethod* method, const QString& layout);
    virtual void slotPrepareToSave();
    virtual void slotChangeParameterNames();
    virtual void slotAboutToShowFileMenu();
    virtual void slotConstrainAllWindows();
    virtual void slotShowHidePieLegend();
    void slotEditRequiredParams();
    void slotEditTemplateProperties();
    // The plot layout applied to the shown report workspace, the plots' corner labels kept.
    virtual void slotApplyPlotLayoutTemplateXML(const QString& xml);
    void slotEnterAutoCompMode();
    void slotExitAutoCompMode();
    void slotUpdateWindowTitle();
    virtual void slotPrintPreviewRequested(QPrinter* printer);
    virtual void slotHandlePrintHeaderRequest(TPrintHelper& helper);
    virtual void slotHandlePrintFooterRequest(TPrintHelper& helper);

public:
    // The designer's Edit Print Layout actions, made only in that mode and connected by hand: as slots their
    // names would send the form's by-name connection looking for actions that do not exist.
    virtual void on_actionEditPrintLayoutHeader_triggered();
    virtual void on_actionEditPrintLayout_triggered();
    virtual void on_actionEditPrintLayoutFooter_triggered();

    QIcon createPieLegendIcon();

    // The window's part of a saved workspace: the "mainWindow" element and, under it, the method list's.
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // "numPlots" (1 to 4) and the workspace's "analysisManager" element; "plot" and other elements are skipped.
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    // The method list resolves the "analysisManager" elements; the title bar is refreshed in the next turn.
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;
    int numPlots() const { return mNumPlots; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The lists of the workspace in the data dock, above their tool buttons.
    void buildDataDockContents();
    void createCentralViews();
    QSplitter* dataSplitter() const { return mDataSplitter; }

    bool mInitialised = false;
    bool mDesignerMode = false;
    bool mTemplateMode = true;
    bool mZarvoLinkMode = false;
    bool mAutoCompMode = false;
    bool mLoadStartupFile = false;
    bool mDataDockWasVisible = false;
    bool mCompPanelWasVisible = false;
    QList<QPointer<QWidget>> mAutoCompHidden;
    bool mAcquisitionEnabled = false;
    int mNumPlots = 1;
    QString mStartupSettingsFile;
    QString mTemplateFile;
    QString mWindowTitleText;
    QString mLastDir;
    QStringList mArguments;
    TShellCommandLine mCommandLine;
    std::unique_ptr<TEventLogHost> mEventLog;
    QPointer<QWidget> mClassicView;
    QPointer<QWidget> mTemplateView;
    TTabWidget* mModeTabs = nullptr;
    TAssayManager* mAssayManager = nullptr;
    TAcqManager* mAcqManager = nullptr;
    TRegionListDialog* mRegionListWindow = nullptr;
    TGateListDialog* mGateListWindow = nullptr;
    TAspectRatioWidget* mWorkspaceFrame = nullptr;
    TAspectRatioWidget* mPlateCell = nullptr;
    TFloatingPanel* mInstrumentSettingsPanel = nullptr;
    TStatItemTablePanel* mStatItemTablePanel = nullptr;
    TStatRunItemPanel* mStatRunItemPanel = nullptr;
    TSampleInfoPanel* mSampleInfoPanel = nullptr;
    QToolBar* mAcqToolBar = nullptr;
    TFloatWindow* mDataDock = nullptr;
    QSplitter* mDataSplitter = nullptr;
    TFloatingPanel* mPieLegendPanel = nullptr;
    TGeometrySettingsPersisterList mGeometryPersisters;
    std::unique_ptr<QPrinter> mPrinter;
    QMenu* mEditPrintLayoutMenu = nullptr;
    QAction* mEditBodyLayoutAction = nullptr;
    QAction* mEditHeaderLayoutAction = nullptr;
    QAction* mEditFooterLayoutAction = nullptr;
    QAction* mPieLegendAction = nullptr;

    // Printing.
    struct SampleCaptions
    {
        QString sampleId;
        QString well;
        QString fileName;
        QString operatorName; // null without the right to print it
    };
    QList<TGroupItem*> selectedPrintItems() const;
    QStringList printPlotNames() const;
    void setPrintFields(TTemplateWorkspace* workspace, int page) const;
    bool printCancelled();
    // While a PDF is written, the window's loop turns here: progress and Cancel reach the dialog.
    void letPrintTurn();
    void printTemplate(TPrintHelper& helper, TPrintPageLayoutHelper& layout, QList<TGroupItem*> items, int previewPage);
    void printClassic(TPrintHelper& helper, TPrintPageLayoutHelper& layout, QList<TGroupItem*> items, int previewPage);
    void printSelectedStats(TPrintHelper& helper, const QList<TGroupItem*>& items, int previewPage);
    // itemPrinted is called after each item's block.
    void printGroupBody(TPrintHelper& helper, TAnalysedGroup* group, const QList<TGroupItem*>& items, int previewPage,
                        const std::function<void()>& itemPrinted = {});
    void printBodyLayout(TPrintHelper& helper, const QList<TGroupItem*>& items, const QString& layout, int previewPage,
                         const std::function<void()>& itemPrinted = {});
    void printHeaderFooterLayout(TPrintHelper& helper, const QString& layout, bool header);
    SampleCaptions sampleCaptions(TGroupItem* item) const;
    void printSampleBlock(TPrintHelper& helper, TGroupItem* item, const QStringList& plotNames, const QRect& band,
                          int rowsPerSample);
    void printPlot(TPrintHelper& helper, TGroupItem* item, TPlotBase* plot, const QRect& cell);
    void printClassicPlots(TPrintHelper& helper, TGroupItem* item, int previewPage);
    void printStatsTable(TPrintHelper& helper, TGroupItem* item, int previewPage);
    bool editPrintLayouts(QStringList& layouts, const QString& title, bool bodyMode);

    QDateTime mPrintTime;
    bool mUseTemplateLayout = true;
    QString mPrintHeaderLayout;
    QString mPrintFooterLayout;
    QStringList mPrintPlotNames;
    int mSamplesPerPage = 1;
    int mRowsPerSample = 1;
    bool mIncludeStats = true;
    QPointer<TPrintPreviewDialog> mPrintDialog;

private:
    void setupUi();
    void retranslateUi();
    void createWorkspacePlots();
    void addPanelButton(QAction* action);
};
