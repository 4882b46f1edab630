// The analysis workspace: the data and method trees with their models and the views on them, the plots on
// screen, their redraw while samples arrive, their layouts, and the plot set-up of the current method.
// Its window side (the trees, the compensation panel, the wiring at stage 1) is built in
// shell/TAssayManagerWindow.cpp: those widgets lie above the plots.
#pragma once

#include "model/TAnalysisWorkspace.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;
class QSettings;
class QTimerEvent;
class QWidget;
class TAcqCompControls;
class TAcqManager;
class TAnalysedGroup;
class TAnalysedGroupTreeView;
class TAnalysisTreeView;
class TGroupTreeView;
class TAnalysedGroupList;
class TAnalysisMethod;
class TAnalysisTreeModel;
class TDisplayManager;
class TGroup;
class TGroupItem;
class TGroupModel;
class THeatMapGroupList;
class TIC50Frame;
class TOverlayDialog;
class TPieLegend;
class TPlotBase;
class TPlotSettings2;
class TPlotSetup;
class TSession;
class TTableProxyModel;
class TTableProxyView;

class TAssayManager : public QObject, public TAnalysisWorkspace
{
    Q_OBJECT
    Q_INTERFACES(TAnalysisWorkspace)

public:
    // The parent is the main window; views made by the workspace become its children when it is a widget.
    explicit TAssayManager(QObject* parent = nullptr);
    ~TAssayManager() override;

    // The workspace of the program; null before it is made and after it is gone.
    static TAssayManager* instance();
    TAssayManager* assayManager() override { return this; }

    virtual void createModels();
    virtual void createViews();
    // The session read from the file, or null (the group model traces why).
    virtual TSession* openDataFile(const QString& path);
    // Stage 1 wires the models and views to each other, once.
    virtual void setStage(int stage);
    int stage() const { return mStage; }

    // The plots in the order they were added: a plot's index is the index of its settings record in the
    // current method's plot set-up. A plot deleted without removePlot reads null here.
    virtual void addPlot(TPlotBase* plot);
    virtual void removePlot(TPlotBase* plot);
    // Empties the list; connections stay.
    virtual void clearPlots();
    virtual TPlotBase* findPlot(const QString& plotName) const;
    QList<TPlotBase*> plotList() const;
    // A report's copy of a plot follows the current group item like the plots do, but stays out of the plot
    // list: it carries a plot's name, and findPlot must keep finding the plot itself.
    void addPlotCopy(TPlotBase* copy);
    void removePlotCopy(TPlotBase* copy);

    // A new plot set-up for the method holding the current plots' settings; null without a method.
    TPlotSetup* createPlotSetup(TAnalysisMethod* method) override;
    // Gives the plot the settings the current method keeps for it; false when there are none.
    bool applyMethodPlotSettings(TPlotBase* plot);

    virtual void setListWindows(QObject* regionListWindow, QObject* gateListWindow);
    QObject* regionListWindow() const { return mRegionListWindow; }
    QObject* gateListWindow() const { return mGateListWindow; }
    // Follows an analysed group's changes; false for anything else.
    bool connectAnalysedGroup(QObject* group) override;

    void setAcqManager(TAcqManager* manager);
    TAcqManager* acqManager() const;

    // Called on every acquisition refresh tick: starts a redraw pass unless one runs.
    void startPlotRefresh();
    // One step of the pass (the redraw timer's tick): the next visible plot redraws; the pass ends when no
    // visible plot follows.
    void redrawTick();
    bool isRedrawPassRunning() const { return mRedrawTimerId != 0; }

    // Appended as the last child of the hidden item tree; null is ignored.
    void addHiddenGroup(TGroup* group);
    // Shows the widget in the plate-view cell of the plot grid instead of the plate view, or gives the cell
    // back to the plate view.
    void showInPlateViewCell(QWidget* widget, bool show);

    TGroupModel* groupModel() const { return mGroupModel; }
    TAnalysisTreeModel* analysisTreeModel() const override { return mAnalysisTreeModel; }
    TTableProxyModel* tableProxyModel() const { return mTableProxyModel; }
    TGroup* hiddenItemTree() const { return mHiddenItemTree; }
    TAnalysedGroupList* analysedGroupList() const override { return mAnalysedGroupList; }
    THeatMapGroupList* heatMapGroupList() const override { return mHeatMapGroupList; }
    TAnalysedGroup* autoCompGroup() const { return mAutoCompGroup; }
    TGroupTreeView* groupTreeView() const;
    TAnalysisTreeView* analysisTreeView() const;
    TAnalysedGroupTreeView* analysedGroupTreeView() const;
    TTableProxyView* plateView() const;
    TDisplayManager* displayManager() const;
    TIC50Frame* ic50Frame() const;
    TOverlayDialog* overlayDialog() const;
    TAcqCompControls* compControls() const;

    // Plot layouts: the built-in workspace layouts by name, the layout menu and the grid.
    void loadBasicLayouts();
    QMap<QString, QString> basicLayouts() const { return mBasicLayouts; }
    void fillLayoutMenu(QMenu* menu, bool withBasicLayouts);
    // Entry 0 is always empty.
    const std::vector<QAction*>& layoutActions() const { return mLayoutActions; }
    void layoutPlotsInGrid(int rows, int columns, int plateRow, int plateColumn);
    // The layout of the set-up's grid, else the first layout; empty without layouts.
    QString layoutXmlForSetup(TPlotSetup* setup) const;
    // The first built-in layout, or empty.
    QString defaultLayoutXml() const override;

    // Automatic compensation: a built-in method applied to the data group that was current, shown in the
    // workspace's plots. Leaving throws the method away and makes the group that was current before current
    // again.
    void setAutoCompMode(bool on);
    bool isAutoCompMode() const { return mAutoCompMode; }
    TAnalysisMethod* autoCompMethod() const;
    // Plots 2 to 11 of the plot list while the mode is on; a plot deleted since reads null.
    QList<TPlotBase*> autoCompPlots() const;
    // Adapts the loaded method to the compensation channels: plot i shows parameter i (modulo the list), the
    // statistics are those of the channels, and each channel's marker spans its decades. Four-decade data
    // (the first plot's X axis ends below 10001) shrinks R1 tenfold and ends the markers a decade lower.
    void applyAutoCompChannels(const QStringList& parameterNames, const QStringList& channelNames);
    void initDecadeTables();
    // Per channel, the decades a marker spans on five-decade data.
    static void fillMarkerDecades(QHash<QString, double>& lower, QHash<QString, double>& upper);
    const QHash<QString, double>& lowerMarkerDecades() const { return mLowerMarkerDecades; }
    const QHash<QString, double>& upperMarkerDecades() const { return mUpperMarkerDecades; }
    // The built-in methods in the program's resources.
    static const QString kAutoCompMethodPath;
    static const QString kAutoCompAreaModeMethodPath;

signals:
    void layoutChanged(const QString& xmlData);
    void signalDecadeRangeChanged();

public slots:
    virtual void slotUpdatePlots(bool isUpdating);
    void slotExitAutoCompMode();
    void slotDeleteGroupIfNoLongerInUse(TGroup* dataGroup);
    void slotDeleteAnalysisMethodIfNoLongerInUse(TAnalysisMethod* method);
    // Answered during the emission: plotters connect to it directly.
    void slotIsAcqManagerBusy(bool& isBusy);

protected slots:
    void slotCurrentGroupChanged(TGroup* newGroup, TGroup* oldGroup);
    void slotPlotSettingsChanged(TPlotBase* plot);
    void slotSectorClicked(int sectorNumber, bool enable = true, bool singleSector = true);
    void slotAllSectorsClicked();
    void slotPlateAnchorIndexChanged(const QModelIndex& newIndex);
    void slotGroupChanged();
    void slotGroupChanging();
    virtual void slotReadUserSettings(QSettings* settings);
    virtual void slotWriteUserSettings(QSettings* settings);
    void slotLayoutPlots();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // From index (negative: the start) on, the next visible plot; -2 at the end of the list.
    int nextVisiblePlot(int index) const;
    // The method of the group model's current group, and the record it keeps for the plot.
    TAnalysisMethod* currentMethod() const;
    TPlotSettings2* recordForPlot(TPlotBase* plot) const;
    TAnalysedGroup* currentAnalysedGroup() const;
    // Whether the data view hides the top-level row: it hides only the hidden item tree's.
    bool isTopLevelRowHidden(int row) const;
    void connectWithGroupModel(TPlotBase* plot);
    void connectCompControls();
    void deleteUnparentedViews();
    TPieLegend* pieLegend() const;
    void enterAutoCompMode();
    void leaveAutoCompMode();

    int mRedrawTimerId = 0;
    int mRedrawInterval = 25;
    QPointer<TAcqManager> mAcqManager;
    QObject* mMainWindow = nullptr;
    int mStage = 0;
    QList<QPointer<TPlotBase>> mPlots;
    QMap<QString, QString> mBasicLayouts;
    std::vector<QAction*> mLayoutActions;
    TGroup* mHiddenItemTree = nullptr;
    TGroupModel* mGroupModel = nullptr;
    TAnalysedGroupList* mAnalysedGroupList = nullptr;
    TAnalysisTreeModel* mAnalysisTreeModel = nullptr;
    TTableProxyModel* mTableProxyModel = nullptr;
    THeatMapGroupList* mHeatMapGroupList = nullptr;
    bool mAutoCompMode = false;
    TAnalysedGroup* mAutoCompGroup = nullptr;
    // Owned while the mode is on.
    QPointer<TAnalysisMethod> mAutoCompMethod;
    std::vector<QPointer<TPlotBase>> mAutoCompPlots;
    // R1 of the loaded method was shrunk for four-decade data: a second set-up must not shrink it again.
    bool mAutoCompR1Scaled = false;
    QPointer<TGroupTreeView> mGroupTreeView;
    QPointer<TAnalysisTreeView> mAnalysisTreeView;
    QPointer<TAnalysedGroupTreeView> mAnalysedGroupTreeView;
    QPointer<TTableProxyView> mPlateView;
    QPointer<TDisplayManager> mDisplayManager;
    QPointer<TIC50Frame> mIC50Frame;
    QPointer<TOverlayDialog> mOverlayDialog;
    QPointer<TAcqCompControls> mCompControls;
    QPointer<QObject> mRegionListWindow;
    QPointer<QObject> mGateListWindow;
    QPointer<QObject> mGroupBeforeAutoComp;
    int mNextPlot = -2;
    QHash<QString, double> mLowerMarkerDecades;
    QHash<QString, double> mUpperMarkerDecades;
};
