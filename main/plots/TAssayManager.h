// The analysis workspace: the data and method trees with their models and the views on them, the plots on
// screen, their redraw while samples arrive, their layouts, and the plot set-up of the current method.
#pragma once

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QSettings;
class QTimerEvent;
class QWidget;
class TAcqManager;
class TAnalysedGroup;
class TAnalysedGroupList;
class TAnalysisMethod;
class TAnalysisTreeModel;
class TGroup;
class TGroupItem;
class TGroupModel;
class THeatMapGroupList;
class TPlotBase;
class TPlotSettings2;
class TPlotSetup;
class TSession;
class TTableProxyModel;
class TTableProxyView;

class TAssayManager : public QObject
{
    Q_OBJECT

public:
    // The parent is the main window; views made by the workspace become its children when it is a widget.
    explicit TAssayManager(QObject* parent = nullptr);
    ~TAssayManager() override;

    // The workspace of the program; null before it is made and after it is gone.
    static TAssayManager* instance();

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

    // A new plot set-up for the method holding the current plots' settings; null without a method.
    virtual TPlotSetup* createPlotSetup(TAnalysisMethod* method);
    // Gives the plot the settings the current method keeps for it; false when there are none.
    bool applyMethodPlotSettings(TPlotBase* plot);

    virtual void setListWindows(QObject* regionListWindow, QObject* gateListWindow);
    QObject* regionListWindow() const { return mRegionListWindow; }
    QObject* gateListWindow() const { return mGateListWindow; }
    // Follows an analysed group's changes; false for anything else.
    virtual bool connectAnalysedGroup(QObject* group);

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
    TAnalysisTreeModel* analysisTreeModel() const { return mAnalysisTreeModel; }
    TTableProxyModel* tableProxyModel() const { return mTableProxyModel; }
    TGroup* hiddenItemTree() const { return mHiddenItemTree; }
    TAnalysedGroupList* analysedGroupList() const { return mAnalysedGroupList; }
    THeatMapGroupList* heatMapGroupList() const { return mHeatMapGroupList; }
    TAnalysedGroup* autoCompGroup() const { return mAutoCompGroup; }
    TTableProxyView* plateView() const;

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
    QString defaultLayoutXml() const;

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
    TAnalysedGroup* mAutoCompGroup = nullptr;
    QPointer<TTableProxyView> mPlateView;
    QPointer<QObject> mRegionListWindow;
    QPointer<QObject> mGateListWindow;
    int mNextPlot = -2;
};
