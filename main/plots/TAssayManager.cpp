/*
 * Keeps the plots on screen in step with the group model's current group and with the plot
 * settings stored in that group's method. The plot list ties the two together: a plot's position
 * there picks its settings record, which the plot's signals update and applyMethodPlotSettings()
 * reads back. During acquisition a timer pass redraws one visible plot per step, while
 * slotUpdatePlots() redraws the visible plots at once. Plate selection and sector clicks act by
 * changing the model's current group or item, and deleting a group clears that selection before
 * the group is freed.
 */
#include "plots/TAssayManager.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TMainWindowServices.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TInstrumentSettingsModel.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "plots/TDisplayManager.h"
#include "plots/TGateListDialog.h"
#include "plots/TIC50Frame.h"
#include "plots/TOverlayDialog.h"
#include "plots/TPieLegend.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "plots/TPlotSetupV1.h"
#include "plots/TRegionListDialog.h"
#include "regions/TAnalysisItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TPlotSetup.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QTimerEvent>
#include <QWidget>

TAssayManager::TAssayManager(QObject* parent)
    : QObject(parent)
    , mMainWindow(parent)
{
    // Registered before the rest is built, so that code called from the lines below can already
    // reach the workspace through instance(). The calls to virtual methods here run this class's
    // versions, even for a derived class.
    setInstance(this);
    initDecadeTables();
    mNextPlot = -2;
    createModels();
    createViews();
    loadBasicLayouts();
}

TAssayManager::~TAssayManager()
{
    if (mRedrawTimerId)
        killTimer(mRedrawTimerId);
    // The built-in method of a mode still on belongs to nobody else.
    delete mAutoCompMethod;
    deleteUnparentedViews();
    releaseInstance(this);
}

TAssayManager* TAssayManager::instance()
{
    TAnalysisWorkspace* workspace = TAnalysisWorkspace::instance();
    return workspace ? workspace->assayManager() : nullptr;
}

void TAssayManager::createModels()
{
    mGroupModel = new TGroupModel(this);
    mGroupModel->setHeaderLabels({tr("Data")});

    mAnalysedGroupList = new TAnalysedGroupList;
    mAnalysedGroupList->setName(0, tr("Group Collections"));
    mHeatMapGroupList = new THeatMapGroupList;
    mHeatMapGroupList->setName(0, tr("HeatMap Group List"));
    mAutoCompGroup = new TAnalysedGroup;
    mAutoCompGroup->setName(0, tr("Auto Comp Group"));
    // The built-in groups hang under one top-level item, so the data view has a single row to
    // hide. They live in the same model as the user's data because the sector slots and the
    // compensation mode make them the current group.
    mHiddenItemTree = new TGroup;
    mHiddenItemTree->setName(0, tr("Hidden Item Tree"));
    mHiddenItemTree->appendChild(mAnalysedGroupList);
    mHiddenItemTree->appendChild(mHeatMapGroupList);
    mHiddenItemTree->appendChild(mAutoCompGroup);
    mGroupModel->insertTopLevelItem(0, mHiddenItemTree);

    mAnalysisTreeModel = new TAnalysisTreeModel(this);
    mAnalysisTreeModel->setHeaderLabels({tr("Analysis Methods")});

    mTableProxyModel = new TTableProxyModel(this);
    mTableProxyModel->setGroupModel(mGroupModel);

    connect(mGroupModel, &TGroupModel::currentGroupChanged, this, &TAssayManager::slotCurrentGroupChanged);
}

// The view getters are defined here and not in the header: QPointer casts from QObject to the
// view's type, which needs the complete class, and the header only forward-declares it. Each
// returns null once its view is deleted.
TTableProxyView* TAssayManager::plateView() const
{
    return mPlateView;
}

TDisplayManager* TAssayManager::displayManager() const
{
    return mDisplayManager;
}

TIC50Frame* TAssayManager::ic50Frame() const
{
    return mIC50Frame;
}

TOverlayDialog* TAssayManager::overlayDialog() const
{
    return mOverlayDialog;
}

TPieLegend* TAssayManager::pieLegend() const
{
    return mDisplayManager ? mDisplayManager->pieLegend() : nullptr;
}

TSession* TAssayManager::openDataFile(const QString& path)
{
    return mGroupModel ? mGroupModel->openFcsFile(path) : nullptr;
}

void TAssayManager::connectWithGroupModel(TPlotBase* plot)
{
    // Unique: a plot added before stage 1 is already connected.
    connect(mGroupModel, &TGroupModel::currentGroupItemChanged, plot, &TPlotBase::slotSetBaseGroupItem,
            Qt::UniqueConnection);
}

void TAssayManager::addPlot(TPlotBase* plot)
{
    if (!plot)
        return;
    // The position taken here is the index of the plot's record in the method's set-up, so the
    // order of addPlot() calls decides which settings a plot gets.
    mPlots.append(plot);
    connect(plot, &TPlotBase::signalPlotTypeChanged, this, &TAssayManager::slotPlotSettingsChanged,
            Qt::UniqueConnection);
    connect(plot, &TPlotBase::signalParameterChanged, this, &TAssayManager::slotPlotSettingsChanged,
            Qt::UniqueConnection);
    connect(plot, &TPlotBase::signalGateChanged, this, &TAssayManager::slotPlotSettingsChanged,
            Qt::UniqueConnection);
    connect(plot, &TPlotBase::signalHistoCountScaleChanged, this, &TAssayManager::slotPlotSettingsChanged,
            Qt::UniqueConnection);
    connectWithGroupModel(plot);
    // The signal connected above reports later changes only, so a plot added while an item is
    // current must be given that item by hand.
    if (TGroupItem* item = mGroupModel->currentGroupItem())
        plot->slotSetBaseGroupItem(item);
}

void TAssayManager::removePlot(TPlotBase* plot)
{
    if (!plot || !mPlots.contains(plot))
        return;
    // Plots behind the removed one move down an index and from then on match another record: after
    // plot 1 goes, the former plot 2 uses record 1.
    mPlots.removeAll(plot);
    disconnect(plot, &TPlotBase::signalPlotTypeChanged, this, &TAssayManager::slotPlotSettingsChanged);
    disconnect(plot, &TPlotBase::signalParameterChanged, this, &TAssayManager::slotPlotSettingsChanged);
    disconnect(plot, &TPlotBase::signalGateChanged, this, &TAssayManager::slotPlotSettingsChanged);
    disconnect(plot, &TPlotBase::signalHistoCountScaleChanged, this, &TAssayManager::slotPlotSettingsChanged);
    disconnect(mGroupModel, &TGroupModel::currentGroupItemChanged, plot, &TPlotBase::slotSetBaseGroupItem);
}

void TAssayManager::addPlotCopy(TPlotBase* copy)
{
    if (!copy || !mGroupModel)
        return;
    // The settings signals are left unconnected on purpose of the record rule: a copy has no place
    // in the plot list, so its changes have no record to go to.
    connectWithGroupModel(copy);
    if (TGroupItem* item = mGroupModel->currentGroupItem())
        copy->slotSetBaseGroupItem(item);
}

void TAssayManager::removePlotCopy(TPlotBase* copy)
{
    if (copy && mGroupModel)
        disconnect(mGroupModel, &TGroupModel::currentGroupItemChanged, copy, &TPlotBase::slotSetBaseGroupItem);
}

void TAssayManager::clearPlots()
{
    // Plots that live on still emit to slotPlotSettingsChanged(), but recordForPlot() no longer
    // finds an index for them, so nothing is written to the method.
    mPlots.clear();
}

TPlotBase* TAssayManager::findPlot(const QString& plotName) const
{
    for (const QPointer<TPlotBase>& plot : mPlots)
    {
        if (plot && plot->plotName() == plotName)
            return plot;
    }
    return nullptr;
}

// Deleted plots stay in the result as null, so that positions still match the settings records;
// callers must check each entry.
QList<TPlotBase*> TAssayManager::plotList() const
{
    QList<TPlotBase*> plots;
    plots.reserve(mPlots.size());
    for (const QPointer<TPlotBase>& plot : mPlots)
        plots.append(plot.data());
    return plots;
}

TPlotSetup* TAssayManager::createPlotSetup(TAnalysisMethod* method)
{
    if (!method)
        return nullptr;
    auto* setup = new TPlotSetupV1(method);
    setup->setLayoutType(TPlotSetupV1::k2x2);
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (!plot)
            continue;
        auto* record = new TPlotSettings2;
        record->capture(plot);
        // The gates belong to the method being left; the new set-up finds its own by name.
        record->setGate(nullptr);
        record->setBackgroundGate(nullptr);
        setup->appendRecord(record);
    }
    return setup;
}

TAnalysisMethod* TAssayManager::currentMethod() const
{
    TGroup* group = mGroupModel ? mGroupModel->currentGroup() : nullptr;
    return group ? group->analysisMethod() : nullptr;
}

TAnalysedGroup* TAssayManager::currentAnalysedGroup() const
{
    return mGroupModel ? qobject_cast<TAnalysedGroup*>(mGroupModel->currentGroup()) : nullptr;
}

TPlotSettings2* TAssayManager::recordForPlot(TPlotBase* plot) const
{
    TAnalysisMethod* method = currentMethod();
    TPlotSetup* setup = method ? method->plotSetup() : nullptr;
    TPlotSetupV1* setupV1 = setup ? setup->toV1() : nullptr;
    if (!plot || !setupV1)
        return nullptr;
    // A plot outside the list gives -1, and a method may hold fewer records than there are plots:
    // with 12 plots and 10 records, plots 10 and 11 have none.
    const qsizetype index = mPlots.indexOf(plot);
    if (index < 0 || index >= setupV1->records().size())
        return nullptr;
    return setupV1->records().at(index);
}

void TAssayManager::slotPlotSettingsChanged(TPlotBase* plot)
{
    if (TPlotSettings2* record = recordForPlot(plot))
        record->capture(plot);
}

bool TAssayManager::applyMethodPlotSettings(TPlotBase* plot)
{
    TPlotSettings2* record = recordForPlot(plot);
    // A record with an empty xsPar() counts as holding no settings, so the plot keeps what it
    // shows. A null plot also ends here, because recordForPlot() returns null for it.
    if (!record || record->xsPar().isEmpty())
        return false;
    plot->applySettings(record);
    return true;
}

// The windows are not owned and are cast to their dialog types only when the current group
// changes. Setting them does not fill them; the next group change does.
void TAssayManager::setListWindows(QObject* regionListWindow, QObject* gateListWindow)
{
    mRegionListWindow = regionListWindow;
    mGateListWindow = gateListWindow;
}

bool TAssayManager::connectAnalysedGroup(QObject* object)
{
    auto* group = qobject_cast<TAnalysedGroup*>(object);
    if (!group)
        return false;
    // These connections are not unique: connecting the same group twice would run both slots twice
    // per signal, so call this once for each group.
    connect(group, &TGroup::signalGroupChanged, this, &TAssayManager::slotGroupChanged);
    return bool(connect(group, &TGroup::signalGroupChanging, this, &TAssayManager::slotGroupChanging));
}

int TAssayManager::nextVisiblePlot(int index) const
{
    // A given index is itself left out. With only plots 0 and 3 visible, -1 gives 0, 0 gives 3,
    // and 3 gives -2.
    for (qsizetype i = index < 0 ? 0 : index + 1; i < mPlots.size(); ++i)
    {
        const TPlotBase* plot = mPlots.at(i);
        if (plot && plot->isVisible())
            return int(i);
    }
    return -2;
}

void TAssayManager::startPlotRefresh()
{
    // Ticks that arrive during a pass are dropped. Starting over each time could keep the plots
    // late in the list from ever being reached.
    if (mRedrawTimerId)
        return;
    // The statistics are recalculated once per pass, not once per plot.
    if (TAnalysedGroup* group = currentAnalysedGroup())
    {
        if (group->statModel())
            group->statModel()->slotRecalcStats();
    }
    mNextPlot = nextVisiblePlot(-1);
    // One plot is redrawn per 25 ms step, which leaves the event loop free in between: 12 visible
    // plots take about 300 ms or longer. Without a visible plot the timer still starts, and its
    // first tick ends the pass.
    mRedrawTimerId = startTimer(mRedrawInterval);
}

void TAssayManager::redrawTick()
{
    if (mNextPlot >= mPlots.size())
    {
        // The list shrank under the pass.
        mNextPlot = -2;
    }
    else if (mNextPlot >= 0)
    {
        // The plot was visible when it was chosen one step earlier, but it may have been hidden or
        // deleted since, so both are checked again.
        TPlotBase* plot = mPlots.at(mNextPlot);
        if (plot && plot->isVisible())
            plot->redraw();
        mNextPlot = nextVisiblePlot(mNextPlot);
    }
    if (mNextPlot < 0)
    {
        if (mRedrawTimerId)
            killTimer(mRedrawTimerId);
        // A zero id marks the pass as over; until it is set, startPlotRefresh() refuses to begin
        // another.
        mRedrawTimerId = 0;
    }
}

void TAssayManager::timerEvent(QTimerEvent* event)
{
    if (mRedrawTimerId && event->timerId() == mRedrawTimerId)
        redrawTick();
    else
        QObject::timerEvent(event);
}

void TAssayManager::slotUpdatePlots(bool isUpdating)
{
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (plot && plot->isVisible())
            plot->redraw();
    }
    // While isUpdating is true only the pictures are renewed. The settings values and statistics
    // wait for a call with false.
    if (isUpdating)
        return;
    if (TAnalysedGroup* group = currentAnalysedGroup())
    {
        if (group->settingsModel())
            group->settingsModel()->refreshValues();
        if (group->statModel())
            group->statModel()->slotRecalcStats();
    }
}

void TAssayManager::slotExitAutoCompMode()
{
}

void TAssayManager::addHiddenGroup(TGroup* group)
{
    if (group && mHiddenItemTree)
        mHiddenItemTree->appendChild(group);
}

void TAssayManager::showInPlateViewCell(QWidget* widget, bool show)
{
    TMainWindowServices* services = TMainWindowServices::instance();
    QWidget* cell = services ? services->plateViewCell() : nullptr;
    if (!cell || !widget)
        return;
    auto* container = qobject_cast<TAspectRatioWidget*>(cell);
    if (show)
    {
        if (mPlateView)
            mPlateView->hide();
        if (container)
            container->setWidget(widget);
        else
            widget->setParent(cell);
        // QWidget::setParent() hides the widget, so show() has to come after the move into the
        // cell.
        widget->show();
        cell->show();
        return;
    }
    widget->hide();
    if (mPlateView)
    {
        if (container)
            container->setWidget(mPlateView);
        else
            mPlateView->setParent(cell);
        mPlateView->show();
    }
    cell->show();
}

void TAssayManager::slotCurrentGroupChanged(TGroup* newGroup, TGroup* oldGroup)
{
    Q_UNUSED(oldGroup);
    // A null group leaves the list windows on the managers they have. The sector slots pass
    // through null on their way to a new group, and this keeps the lists from being emptied in
    // between.
    if (!newGroup)
        return;
    TAnalysisMethod* method = newGroup->analysisMethod();
    // A group without a method empties both lists, so they do not go on showing another group's
    // regions and gates.
    if (auto* regionList = qobject_cast<TRegionListDialog*>(mRegionListWindow))
        regionList->setRegionManager(method ? method->regionManager() : nullptr);
    if (auto* gateList = qobject_cast<TGateListDialog*>(mGateListWindow))
        gateList->setGateManager(method ? method->gateManager() : nullptr);
}

void TAssayManager::slotGroupChanged()
{
    // update() only schedules a paint, so a burst of group changes ends in few repaints of the
    // plate.
    if (mPlateView)
        mPlateView->viewport()->update();
    if (mIC50Frame && mIC50Frame->isVisible())
        mIC50Frame->slotGroupChanged();
}

void TAssayManager::slotGroupChanging()
{
    // Hidden plots are redrawn here too, unlike in slotUpdatePlots() and the timer pass.
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (plot)
            plot->redraw();
    }
}

void TAssayManager::slotPlateAnchorIndexChanged(const QModelIndex& newIndex)
{
    if (!newIndex.isValid() || !mGroupModel || !mTableProxyModel)
        return;
    TGroupItem* item = mTableProxyModel->itemAt(newIndex.row(), newIndex.column());
    // A move on the plate switches between items but does not start a selection: with neither a
    // group nor an item current, it is ignored.
    const bool hasCurrent = mGroupModel->currentGroup() || mGroupModel->currentGroupItem();
    if (item && hasCurrent && item != mGroupModel->currentGroupItem())
        mGroupModel->setCurrentGroupItem(item);
}

bool TAssayManager::isTopLevelRowHidden(int row) const
{
    // The item is compared and not the row number, since another top-level insert can move the
    // tree away from row 0.
    return mHiddenItemTree && mGroupModel && row >= 0 && mGroupModel->topLevelItem(row) == mHiddenItemTree;
}

void TAssayManager::slotDeleteGroupIfNoLongerInUse(TGroup* dataGroup)
{
    if (!dataGroup || !mGroupModel)
        return;
    if (!mGroupModel->analysedGroupsUsingGroup(dataGroup).isEmpty())
        return;
    if (!mGroupModel->groupsSharingRuns(dataGroup).isEmpty())
        return;
    const QModelIndex index = mGroupModel->indexForItem(dataGroup);
    // A child is judged by its parent's row: a group directly under the hidden tree takes the
    // tree's row and is kept, while a top-level group uses its own.
    const int row = index.parent().isValid() ? index.parent().row() : index.row();
    if (isTopLevelRowHidden(row))
        return;
    if (mGroupModel->currentGroup() == dataGroup)
    {
        // The item goes before its group, and both before the delete below, or the model would
        // keep pointers to freed objects.
        TGroupItem* item = mGroupModel->currentGroupItem();
        if (item && item->parentGroup() == dataGroup)
            mGroupModel->setCurrentGroupItem(nullptr);
        mGroupModel->setCurrentGroup(nullptr);
        mGroupModel->setAnchorIndex(QModelIndex());
    }
    delete dataGroup;
}

void TAssayManager::slotDeleteAnalysisMethodIfNoLongerInUse(TAnalysisMethod* method)
{
    if (!method || !mGroupModel || !mAnalysisTreeModel)
        return;
    if (!mGroupModel->analysedGroupsUsingMethod(method).isEmpty())
        return;
    // The anchor may sit on any item whose method() is this one, not just on the method itself,
    // and must be dropped before the delete.
    const auto* anchored = qobject_cast<TAnalysisItem*>(mAnalysisTreeModel->itemFromIndex(mAnalysisTreeModel->anchorIndex()));
    if (anchored && anchored->method() == method)
        mAnalysisTreeModel->setAnchorIndex(QModelIndex());
    delete method;
}

void TAssayManager::slotSectorClicked(int sectorNumber, bool enable, bool singleSector)
{
    Q_UNUSED(enable);
    if (!mGroupModel || !mHeatMapGroupList)
        return;
    // Going through null makes the last setCurrentGroup() a real change even when the same group
    // was current before, as when a second sector is toggled and the list stays current.
    mGroupModel->setCurrentGroup(nullptr);
    for (int i = 0; i < mHeatMapGroupList->childCount(); ++i)
    {
        THeatMapGroup* group = mHeatMapGroupList->heatMapGroupAt(i);
        if (!group)
            continue;
        // With sectors 1 and 2 on, a single click on 2 leaves only 2 on, while a click in the
        // other mode turns 2 off and leaves 1 as it was.
        if (singleSector)
            group->setDisplayFlag(i == sectorNumber);
        else if (i == sectorNumber)
            group->setDisplayFlag(!group->displayFlag());
    }
    // The list's own flag is true only after slotAllSectorsClicked(), so a click on one sector
    // takes it back.
    mHeatMapGroupList->setDisplayFlag(false);
    if (TPieLegend* legend = pieLegend())
        legend->update();
    if (singleSector)
        mGroupModel->setCurrentGroup(mHeatMapGroupList->analysedGroupAt(sectorNumber));
    else
        mGroupModel->setCurrentGroup(mHeatMapGroupList);
}

void TAssayManager::slotAllSectorsClicked()
{
    if (!mGroupModel || !mHeatMapGroupList)
        return;
    mGroupModel->setCurrentGroup(nullptr);
    for (int i = 0; i < mHeatMapGroupList->childCount(); ++i)
    {
        // Flags are set both ways, which undoes earlier toggles: with 10 groups and 6 displayed,
        // groups 0 to 5 go on and 6 to 9 go off.
        if (THeatMapGroup* group = mHeatMapGroupList->heatMapGroupAt(i))
            group->setDisplayFlag(i < mHeatMapGroupList->numDisplayedGroups());
    }
    mHeatMapGroupList->setDisplayFlag(true);
    if (TPieLegend* legend = pieLegend())
        legend->update();
    mGroupModel->setCurrentGroup(mHeatMapGroupList);
}

void TAssayManager::slotReadUserSettings(QSettings* settings)
{
    Q_UNUSED(settings);
}

void TAssayManager::slotWriteUserSettings(QSettings* settings)
{
    Q_UNUSED(settings);
}
