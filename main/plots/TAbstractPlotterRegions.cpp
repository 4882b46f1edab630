// Regions and stat markers made from a plot's tool bar: naming, default placement on the plot's
// parameters, polygons drawn on the plot, and the stats that come with a marker.
#include "plots/TAbstractPlotter.h"

#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TEventLog.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "plots/TAbstractRegionAdapter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGateManager.h"
#include "regions/TGateNameValidator.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TNewStatDialog.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatItemTableSetupDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace
{
// These messages are held untranslated and pass through text() at the moment they are shown, so
// the language in force then decides the wording.
const char* const kNewRegionTitle = "New Region";
const char* const kNoRun = "No run is selected for the plot.";
const char* const kNoMethodForGroup = "Sorry, no Analysis Method is associated with this group.";
const char* const kNoMethod = "No analysis method is selected.";
const char* const kBadParameters = "The plot parameters are invalid.";
const char* const kNoSpace = "No space is available on the region list -- please delete a region first.";

// The vertex count that completes a polygon, and the closing distance to its first vertex.
constexpr int kPolygonComplete = TPolyRegion::kMaxCorners;
// The distance is a Manhattan length in widget coordinates and the limit is inclusive: a click 2
// across and 1 down from the first vertex sums to 3 and closes the polygon, one 2 across and 2
// down sums to 4 and does not.
constexpr int kCloseDistance = 3;

// The context is the class name, the same one tr() uses in this class, so both routes find their
// texts in one place.
QString text(const char* message)
{
    return QCoreApplication::translate("TAbstractPlotter", message);
}

// The span a new region's range takes on a parameter: its decades, else its range, else 1.
double regionSpan(const TRunItem* run, const QString& parameter)
{
    // The result is above zero on every path, so a range built on it is never empty. Decades win
    // over range: 4 decades with a range of 1024 gives 4, no decades with that range gives 1024,
    // and neither gives 1.
    if (!run || parameter.isEmpty())
        return 1.0;
    const TParamInfo info = run->parameterByName(parameter);
    if (info.decades > 0.0)
        return info.decades;
    if (info.range > 0.0)
        return info.range;
    return 1.0;
}
} // namespace

// The item is looked up through the plot on each call and not kept, so the answer follows the item
// shown at that moment. Callers must be ready for null when the plot, its item or the manager is
// missing.
TRegionManager* TAbstractPlotter::shownRegionManager() const
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    return item ? item->regionManager() : nullptr;
}

TAnalysisMethod* TAbstractPlotter::shownMethod() const
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    return item ? item->analysisMethod() : nullptr;
}

TStatTemplate* TAbstractPlotter::statTemplate() const
{
    TAnalysisMethod* method = shownMethod();
    return method ? method->statTemplate() : nullptr;
}

// The menu is filled before it is popped up, so its entries follow the access rights as they stand
// at each opening.
void TAbstractPlotter::popupNewRegion()
{
    popupNewRegionMenu();
    popupMenuAtButton(newRegionMenu, newRegionButton);
    if (newRegionButton)
        newRegionButton->setDown(false);
}

void TAbstractPlotter::popupNewRegionMenu()
{
    if (!newRegionMenu)
        return;
    // QMenu::clear deletes actions that the menu owns and no other widget shows. The entries added
    // below are members reused at every opening, so they need an owner other than this menu.
    newRegionMenu->clear();
    // The check comes after the clearing, so a restricted user gets an empty menu and not the
    // entries of an earlier opening.
    if (isRestricted(TConstants::kDisableRegionCreation))
        return;
    newRegionMenu->addAction(newEllipticRegionAction);
    newRegionMenu->addAction(newRectRegionAction);
    newRegionMenu->addAction(newOctagonalRegionAction);
    newRegionMenu->addAction(newPolyRegionAction);
}

void TAbstractPlotter::popupStatMarkerMenu()
{
    if (!statMarkerMenu)
        return;
    statMarkerMenu->clear();
    // A marker is a region together with its stats, so both rights are needed here. A custom stat
    // makes no region and hangs on the expression right alone.
    if (!isRestricted(TConstants::kDisableRegionCreation) && !isRestricted(TConstants::kDisableStatCreation))
    {
        statMarkerMenu->addAction(newEllipticMarkerAction);
        statMarkerMenu->addAction(newRectMarkerAction);
        statMarkerMenu->addAction(newOctagonalMarkerAction);
        statMarkerMenu->addAction(newPolyMarkerAction);
        statMarkerMenu->addAction(newQuadMarkerAction);
    }
    if (!isRestricted(TConstants::kDisableExpressionCreation))
        statMarkerMenu->addAction(newCustomStatAction);
}

// The menu opens without waiting; the chosen entry comes back through statMarkerChosen.
void TAbstractPlotter::popupStatMarker()
{
    popupStatMarkerMenu();
    // A parameter pair takes one quadrant region from this menu. The action outlives the menu's
    // filling, so it is set both ways each time: disabled while the plot's pair has a quadrant,
    // enabled again once that is gone.
    if (newQuadMarkerAction)
    {
        TRegionManager* regions = shownRegionManager();
        const bool haveQuadrant =
            regions && plot && regions->findQuadRegion(plot->xParameter(), plot->yParameter());
        newQuadMarkerAction->setEnabled(!haveQuadrant);
    }
    // The region entries must come after popupStatMarkerMenu, which clears the menu and would take
    // them away.
    addRegionStatActions(statMarkerMenu);
    popupMenuAtButton(statMarkerMenu, newStatButton);
    if (newStatButton)
        newStatButton->setDown(false);
}

// Works on whichever menu it is given and only appends, so the caller clears it first where old
// entries must go. Regions are listed through the plot's editors, which leaves out those that have
// no editor on this plot.
void TAbstractPlotter::addRegionStatActions(QMenu* menu)
{
    if (!menu || !plot)
        return;
    menu->addSeparator();
    if (!isRestricted(TConstants::kDisableStatCreation))
    {
        // Remembers whether an entry was made, so that the closing separator is left out when no
        // named region exists.
        bool added = false;
        for (TAbstractRegionAdapter* adapter : std::as_const(plot->regionAdapters()))
        {
            TRegion* region = adapter->region();
            if (!region || region->name().isEmpty())
                continue;
            QAction* action = menu->addAction(tr("New Stat for %1").arg(region->name()));
            // The entry carries the bare pointer and does not keep the region alive. Whoever acts
            // on the choice has to pass it through liveRegion first.
            action->setData(QVariant::fromValue(region));
            added = true;
        }
        if (added)
            menu->addSeparator();
    }
    menu->addAction(showStatSetupAction);
    if (!isRestricted(TConstants::kDisablePlotCornerLabelsChange) && labelWorkspace())
        menu->addAction(editCornerLabelsAction);
}

// The entry was made when the menu opened; the region may have gone since.
TRegion* TAbstractPlotter::liveRegion(const QVariant& data) const
{
    // The stored pointer is used for its address only. The region handed back is the one the
    // manager returns, so a region deleted while the menu was open is not read.
    const QObject* named = data.value<TRegion*>();
    TRegionManager* regions = shownRegionManager();
    if (!named || !regions)
        return nullptr;
    for (int i = 0; i < regions->count(); ++i)
    {
        if (regions->regionAt(i) == named)
            return regions->regionAt(i);
    }
    return nullptr;
}

void TAbstractPlotter::statMarkerChosen(QAction* action)
{
    // Entries without a region in their data end here.
    if (!action || !action->data().canConvert<TRegion*>())
        return;
    if (TRegion* region = liveRegion(action->data()))
        newStatsForRegion(region);
}

// Checks everything a new region needs and then asks for its name. True means regionName is not
// empty and was free among regions and gates; on false regionName may already have been
// overwritten, so callers must not use it.
bool TAbstractPlotter::getNewRegionName(QString xPar, QString yPar, QString& regionName, int& regionIndex)
{
    if (!plot)
        return false;
    // Shows the reason and returns false, so that each check below can refuse in one statement.
    // The order of the checks matters, as later ones use the item and managers that earlier ones
    // found.
    auto refuse = [this](const char* message)
    {
        TMessageBox::critical(plot, text(kNewRegionTitle), text(message));
        return false;
    };
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
        return refuse(kNoRun);
    TRegionManager* regions = item->regionManager();
    TGateManager* gates = item->gateManager();
    if (!regions || !gates)
        return refuse(kNoMethodForGroup);
    if (!item->analysisMethod())
        return refuse(kNoMethod);
    if (xPar.isEmpty() || yPar.isEmpty())
        return refuse(kBadParameters);
    // The index serves the suggested name only: a free index of 4 suggests "R5". The slot is not
    // reserved, and registerNewRegion asks for a free one again when it files the region.
    regionIndex = regions->freeIndex();
    if (regionIndex < 0)
        return refuse(kNoSpace);
    TGateNameValidator validator;
    const QString defaultName = QStringLiteral("R%1").arg(regionIndex + 1);
    // Asks until the name is free or the user gives up. After a clash the suggestion is the
    // default name again, not the rejected one.
    for (;;)
    {
        bool ok = false;
        regionName = TMessageBox::getText(nullptr, tr("New Region Name"), tr("Enter the new region name:"),
                                          defaultName, &validator, &ok);
        if (!ok || regionName.isEmpty())
            return false;
        // Regions and gates share one set of names, so a name has to be unused in both.
        if (!regions->findRegion(regionName) && !gates->findGate(regionName))
            return true;
        TMessageBox::critical(plot, text(kNewRegionTitle),
                              tr("The name\n\n%1\n\n is already used by another region or gate.\n"
                                 "Please choose a different name.")
                                  .arg(regionName));
    }
}

// Runs before a drawing or a dialog starts, so that the user does not do work that cannot be kept.
// Unlike getNewRegionName it also demands a stat template, and it checks the X parameter alone.
// Without a plot it returns true with no message.
bool TAbstractPlotter::refuseRegionCreation(const QString& title)
{
    if (!plot)
        return true;
    // Returns true, the opposite of its namesake in getNewRegionName, because true here means that
    // creation is refused.
    auto refuse = [this, &title](const char* message)
    {
        TMessageBox::critical(plot, title, text(message));
        return true;
    };
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
        return refuse(kNoRun);
    TRegionManager* regions = item->regionManager();
    if (!regions || !item->gateManager())
        return refuse(kNoMethodForGroup);
    TAnalysisMethod* method = item->analysisMethod();
    if (!method)
        return refuse(kNoMethod);
    if (!method->statTemplate())
        return refuse("Sorry, no Stat Template is associated with this method.");
    if (plot->xParameter().isEmpty())
        return refuse(kBadParameters);
    if (regions->freeIndex() < 0)
        return refuse(kNoSpace);
    return false;
}

// Takes ownership of the region: on failure it deletes it and returns null, so callers have
// nothing to free. On success it returns the very object passed in, which is why the create
// methods may cast the result back to the type they made.
TRegion* TAbstractPlotter::prepareNewRegion(TRegion* region, const QString& name, bool histogram)
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    TRunItem* run = item ? item->runItem() : nullptr;
    if (!run || !item->regionManager() || !item->analysisMethod())
    {
        delete region;
        return nullptr;
    }
    region->setName(name);
    // A histogram region has one parameter, so its second name is left empty and the ranges below
    // are not set.
    region->setParameters(plot->xParameter(), histogram ? QString() : plot->yParameter());
    if (!histogram)
    {
        // Ranges start at 0 and end at the parameter's span, so 4 decades on X give a range from 0
        // to 4.
        region->setXRange(0.0, regionSpan(run, plot->xParameter()));
        region->setYRange(0.0, regionSpan(run, plot->yParameter()));
    }
    return region;
}

// Takes over the prepared region. Without a free slot, a manager or a method the region is
// deleted, so the caller must use the returned pointer and not the one it passed in.
TRegion* TAbstractPlotter::registerNewRegion(TRegion* region)
{
    TRegionManager* regions = shownRegionManager();
    TAnalysisMethod* method = shownMethod();
    const int index = regions ? regions->freeIndex() : -1;
    if (!region || index < 0 || !method)
    {
        delete region;
        return nullptr;
    }
    if (!regions->setRegion(region, index))
        return nullptr;
    // The method's list item is optional. A method without one still gets its region filed in the
    // manager and its editor selected.
    if (TRegionListItem* list = method->regionListItem())
        list->addRegion(region);
    selectRegionAdapterOf(region);
    return region;
}

void TAbstractPlotter::selectRegionAdapterOf(TRegion* region)
{
    if (!plot)
        return;
    // The rebuild has to come before the search, because a region just filed is looked for among
    // the plot's editors.
    rebuildRegionAdapters();
    for (TAbstractRegionAdapter* adapter : std::as_const(plot->regionAdapters()))
    {
        if (adapter->region() == region)
        {
            // The old selection is dropped only once the region's editor is found. With no match
            // the loop leaves the selection alone, and the plot is redrawn in both cases.
            deselectAllAdapters();
            selectAdapter(adapter);
            break;
        }
    }
    plot->redraw();
}

TRegion* TAbstractPlotter::createEllipticRegion(const QString& name)
{
    auto* region = static_cast<TEllipticRegion*>(prepareNewRegion(new TEllipticRegion, name, false));
    if (!region)
        return nullptr;
    region->placeNew();
    return registerNewRegion(region);
}

TRegion* TAbstractPlotter::createRectRegion(const QString& name)
{
    auto* region = static_cast<TRectRegion*>(prepareNewRegion(new TRectRegion, name, false));
    if (!region)
        return nullptr;
    // Half the X range wide and a quarter of the Y range high at least, in the rectangle's local units
    // (fractions of the ranges): in data units the minimum made every per-run copy thousands of ranges
    // wide. The region's own corners keep the minimum too, so its copies match it.
    region->setMinWidth(0.5);
    region->setMinHeight(0.25);
    region->setGeometry(TRectGeometry(region->rect()));
    return registerNewRegion(region);
}

TRegion* TAbstractPlotter::createHistRegion(const QString& name)
{
    auto* region = static_cast<THistRegion*>(prepareNewRegion(new THistRegion, name, true));
    if (!region)
        return nullptr;
    const double span = plot->xAxis().axisMax() - plot->xAxis().axisMin();
    region->setLeftRight(0.25 * span, 0.75 * span);
    // The manager needs no check here: prepareNewRegion returns null without one, and that case
    // has already left.
    region->setHeight(shownRegionManager()->nextHistogramLabelHeight());
    return registerNewRegion(region);
}

TRegion* TAbstractPlotter::createQuadRegion(const QString& name)
{
    auto* region = static_cast<TQuadRegion*>(prepareNewRegion(new TQuadRegion, name, false));
    if (!region)
        return nullptr;
    region->placeNew();
    return registerNewRegion(region);
}

TRegion* TAbstractPlotter::createTiltRegion(const QString&)
{
    traceLine(QStringLiteral("createNewTiltRegion"));
    return nullptr;
}

// Without points the region keeps its default octagon, centred on the plot; drawn points (widget
// coordinates) become its shape about the centre of their bounding rectangle.
TRegion* TAbstractPlotter::createPolyRegion(const QString& name, const QPolygonF& points)
{
    auto* region = static_cast<TPolyRegion*>(prepareNewRegion(new TPolyRegion, name, false));
    if (!region)
        return nullptr;
    if (points.isEmpty())
    {
        // Half of each range's upper end is the middle, as the ranges start at 0: ranges up to 4
        // and 1024 put the centre at (2, 512).
        region->setCenter(QPointF(region->xMax() * 0.5, region->yMax() * 0.5));
        return registerNewRegion(region);
    }
    // The matrices have to be brought up to date with the ranges prepareNewRegion has just set
    // before the frames are read from them.
    region->updateMatrices();
    // This local copy is used for the points and, further down, for the centre, so both go through
    // the same frames although the matrices are updated in between.
    const TRegionFrames frames = region->frames();
    const QTransform& toData = plot->inverseMapping();
    QPolygonF shape;
    // Each point goes from widget to data coordinates and then into the region's own frame.
    for (const QPointF& point : points)
        shape.append(frames.inverseFrame.map(toData.map(point)));
    // The centre is that of the bounding rectangle, not the mean of the vertices. Points (0,0),
    // (4,0) and (0,2) have the centre (2,1) and become (-2,-1), (2,-1) and (-2,1).
    const QPointF centre = shape.boundingRect().center();
    shape.translate(-centre);
    // Starting from the region's present geometry and replacing the points alone keeps its other
    // values.
    TPolyGeometry geometry = region->poly();
    geometry.points = shape;
    region->setGeometry(geometry);
    region->updateMatrices();
    // The centre was found in the region's own frame, while setCenter takes data coordinates as in
    // the case without points, so it is mapped back first.
    region->setCenter(frames.frame.map(centre));
    region->setDirty();
    return registerNewRegion(region);
}

void TAbstractPlotter::slotNewEllipticRegion(bool)
{
    QString name;
    int index = -1;
    if (plot && getNewRegionName(plot->xParameter(), plot->yParameter(), name, index))
        createEllipticRegion(name);
}

void TAbstractPlotter::slotNewRectRegion(bool)
{
    QString name;
    int index = -1;
    if (plot && getNewRegionName(plot->xParameter(), plot->yParameter(), name, index))
        createRectRegion(name);
}

void TAbstractPlotter::slotNewHistRegion(bool)
{
    QString name;
    int index = -1;
    // A histogram needs no Y parameter. Passing X twice satisfies the check for empty names even
    // on a plot that has none.
    if (plot && getNewRegionName(plot->xParameter(), plot->xParameter(), name, index))
        createHistRegion(name);
}

void TAbstractPlotter::slotNewQuadRegion(bool)
{
    QString name;
    int index = -1;
    if (plot && getNewRegionName(plot->xParameter(), plot->yParameter(), name, index))
        createQuadRegion(name);
}

void TAbstractPlotter::slotNewTiltRegion(bool)
{
    QString name;
    int index = -1;
    if (plot && getNewRegionName(plot->xParameter(), plot->yParameter(), name, index))
        createTiltRegion(name);
}

// An octagon takes the polygon's path without a drawing: with no points createPolyRegion uses its
// default shape.
void TAbstractPlotter::slotNewOctagonalRegion(bool)
{
    if (refuseRegionCreation(tr("Error Creating New Octagonal Region")))
        return;
    // Ending a drawing leaves its points in place, so without this an earlier polygon would come
    // back in place of the octagon.
    freehandPoints.clear();
    slotCreateNewFreehandPolyRegion();
}

void TAbstractPlotter::slotNewPolyRegion(bool)
{
    if (refuseRegionCreation(tr("Error Creating New Polygonal Region")))
        return;
    // The connection decides what the finished drawing becomes, a region here or a marker in
    // slotNewPolyStatMarker, and endFreehandPolygon removes it. Being unique, it does not make the
    // name question appear twice when the command is chosen again during a drawing.
    connect(this, &TAbstractPlotter::signalFreehandPolyComplete, this,
            &TAbstractPlotter::slotCreateNewFreehandPolyRegion, Qt::UniqueConnection);
    beginFreehandPolygon();
}

// A refused or cancelled name leaves the drawing on with its points; Escape ends it.
void TAbstractPlotter::slotCreateNewFreehandPolyRegion()
{
    QString name;
    int index = -1;
    if (!plot || !getNewRegionName(plot->xParameter(), plot->yParameter(), name, index))
        return;
    // The drawing ends whether or not a region came out of this call.
    createPolyRegion(name, freehandPoints);
    endFreehandPolygon();
}

void TAbstractPlotter::slotNewEllipticStatMarker(bool)
{
    runMarkerSequence(tr("Elliptic"), false, false, &TAbstractPlotter::createEllipticRegion);
}

void TAbstractPlotter::slotNewRectStatMarker(bool)
{
    runMarkerSequence(tr("Rectangle"), false, false, &TAbstractPlotter::createRectRegion);
}

void TAbstractPlotter::slotNewQuadStatMarker(bool)
{
    runMarkerSequence(QStringLiteral("QuadStat"), true, false, &TAbstractPlotter::createQuadRegion);
}

void TAbstractPlotter::slotNewHistStatMarker(bool)
{
    runMarkerSequence(tr("Histogram"), false, false, &TAbstractPlotter::createHistRegion);
}

void TAbstractPlotter::slotNewOctagonalStatMarker(bool)
{
    if (refuseRegionCreation(tr("Error Creating New Octagonal Marker")))
        return;
    // As for the octagonal region, points left from an earlier drawing must go, or they would be
    // used as the shape.
    freehandPoints.clear();
    slotCreateNewFreehandPolyStatMarker();
}

void TAbstractPlotter::slotNewPolyStatMarker(bool)
{
    if (refuseRegionCreation(tr("Error Creating New Polygonal Marker")))
        return;
    connect(this, &TAbstractPlotter::signalFreehandPolyComplete, this,
            &TAbstractPlotter::slotCreateNewFreehandPolyStatMarker, Qt::UniqueConnection);
    beginFreehandPolygon();
}

void TAbstractPlotter::slotCreateNewFreehandPolyStatMarker()
{
    // The creator may be null because the polygon flag sends the sequence to createPolyRegion,
    // which needs the points as well as a name.
    runMarkerSequence(tr("Polygon"), false, true, nullptr);
}

// Asks first and creates afterwards, so a cancelled dialog leaves no region behind, and a polygon
// being drawn stays on with its points. The creator must be given unless polygon is true.
void TAbstractPlotter::runMarkerSequence(const QString& kindLabel, bool quadrant, bool polygon,
                                         TRegion* (TAbstractPlotter::*create)(const QString&))
{
    TNewStatsRequest request;
    request.kindLabel = kindLabel;
    request.quadrant = quadrant;
    request.createMarker = true;
    if (!askNewStats(request))
        return;
    TRegion* region = nullptr;
    if (polygon)
    {
        region = createPolyRegion(request.markerName, freehandPoints);
        endFreehandPolygon();
    }
    else
    {
        // The call through the member pointer is still virtual, so a plotter that overrides the
        // create method gets its own version.
        region = (this->*create)(request.markerName);
    }
    addMarkerStats(request, region);
    showStatsPanel();
    if (region)
        selectRegionAdapterOf(region);
}

// Stats of a marker whose region could not be made would count every event: none are added then.
void TAbstractPlotter::addMarkerStats(const TNewStatsRequest& request, TRegion* region)
{
    TStatTemplate* stats = statTemplate();
    if (!stats || !region || !plot)
        return;
    // The stats are bound to the new region and to the gate the plot shows now. Names, metric
    // codes and parameters run in parallel, one entry of each per stat, as askNewStats fills them.
    stats->addStats(request.statNames, request.metricCodes, request.parameterNames, region, plot->gate(),
                    request.quadrantFlags, -1);
    // The corner labels are given one stat's name, so with two or more stats in the request they
    // stay as they are.
    if (request.quadrant && request.showOnPlot && request.statNames.size() == 1)
    {
        // Holds the chosen quadrants alone. One not chosen is absent from the map and not entered
        // as false.
        QMap<int, bool> quadrants;
        for (int flag : request.quadrantFlags)
            quadrants.insert(flag, true);
        setCornerLabelsFromQuadStat(request.statNames.first(), quadrants);
    }
}

// The request goes both ways: it brings the kind, the flags and perhaps a marker name, and takes
// back the user's answers. After false it may already hold default names, so its contents count
// only after true.
bool TAbstractPlotter::askNewStats(TNewStatsRequest& request)
{
    // Passing this check guarantees the plot, item, managers and template used below, so they are
    // not tested again.
    if (refuseRegionCreation(tr("New Stat Markers")))
        return false;
    TGroupItem* item = plot->baseGroupItem();
    if (request.createMarker && request.markerName.isEmpty())
        request.markerName = item->regionManager()->newRegionName();
    // The default stat name is built on the marker's name, so the marker's must be settled first:
    // marker "R3" gives "Stat.R3".
    if (request.statName.isEmpty())
        request.statName = QStringLiteral("Stat.%1").arg(request.markerName);
    TNewStatDialog dialog(plot, item, request.statName, request.markerName, request.quadrant,
                          plot->xParameter(), plot->yParameter());
    dialog.setShowOnPlotVisible(request.quadrant);
    // The choice is preset only while the corners are empty, so accepting the dialog as it opens
    // does not replace labels already on the plot.
    dialog.setShowOnPlot(request.quadrant && !hasCornerLabels());
    dialog.setWindowTitle(tr("Add New Stat for %1 Marker").arg(request.kindLabel));
    if (!dialog.execForMarker(request.createMarker))
        return false;
    request.markerName = dialog.markerName();
    request.metricCodes.clear();
    request.statNames.clear();
    request.parameterNames.clear();
    for (int i = 0; i < dialog.statCount(); ++i)
    {
        request.metricCodes.append(dialog.statMetric(i));
        request.statNames.append(dialog.statName(i));
        request.parameterNames.append(dialog.statParameterText(i));
    }
    // Cleared for every kind, so a request that is not for a quadrant goes on with no flags and
    // leaves the corner labels alone.
    request.quadrantFlags.clear();
    request.showOnPlot = false;
    if (request.quadrant)
    {
        request.quadrantFlags = dialog.selectedQuadrants();
        request.showOnPlot = dialog.showOnPlot();
    }
    return true;
}

void TAbstractPlotter::newStatsForRegion(TRegion* region)
{
    if (!region || !plot)
        return;
    TNewStatsRequest request;
    request.kindLabel = region->kindName();
    // Gives the dialog the same title wording as a new elliptic marker, whose label is "Elliptic"
    // and not the region's kind name.
    if (request.kindLabel == QLatin1String("Ellipse"))
        request.kindLabel = QStringLiteral("Elliptic");
    request.quadrant = region->kindName() == QLatin1String("QuadStat");
    // The existing region's name is set beforehand, so askNewStats proposes no new one and builds
    // the default stat name on it.
    request.markerName = region->name();
    request.createMarker = false;
    if (!askNewStats(request))
        return;
    addMarkerStats(request, region);
    showStatsPanel();
}

// The older single-stat question; nothing asks it any more.
bool TAbstractPlotter::askStatMarker(QString&, QString&)
{
    return false;
}

void TAbstractPlotter::slotNewCustomStat(bool)
{
    TStatTemplate* stats = statTemplate();
    if (!stats)
    {
        TMessageBox::critical(plot, tr("New Custom Stat"), text(kNoMethodForGroup));
        return;
    }
    TNewExpressionDialog dialog(plot, stats, QStringLiteral("Stat"), QString());
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    // The name and expression are read from the dialog after it has closed, which works because it
    // is a local object that lives to the end of this method.
    if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
        stats->addStat(dialog.name(), nullptr, nullptr, QString(), 6, {}, false, dialog.expressionText(), -1);
    showStatsPanel();
}

TStatItemTablePanel* TAbstractPlotter::statsPanel() const
{
    TMainWindowServices* services = TMainWindowServices::instance();
    QWidget* window = services ? services->window() : nullptr;
    // Found by type among all descendants of the main window on each call, so no pointer can go
    // stale. It is null while there is no window or no such panel.
    return window ? window->findChild<TStatItemTablePanel*>() : nullptr;
}

void TAbstractPlotter::showStatsPanel()
{
    TStatItemTablePanel* panel = statsPanel();
    // isHidden tells the panel's own state: a panel that is unseen merely because its parent
    // window is not visible does not count as hidden, and its action is not triggered.
    if (panel && panel->isHidden() && panel->showHideAction())
        panel->showHideAction()->trigger();
}

void TAbstractPlotter::slotShowStatSetup(bool)
{
    if (TStatItemTablePanel* panel = statsPanel())
        panel->slotShowSetup();
}

// Starts from no points, so a drawing begun while another is on discards the earlier vertices.
void TAbstractPlotter::beginFreehandPolygon()
{
    freehandActive = true;
    freehandNearStart = false;
    freehandPoints.clear();
    setPlotCursor(QCursor(Qt::CrossCursor));
}

void TAbstractPlotter::endFreehandPolygon()
{
    // The octagon commands come through here with no drawing on, and then the cursor and the
    // connections are left as they are.
    if (!freehandActive)
        return;
    // Which of the two slots is connected is not recorded, so both are removed. This can run
    // inside the slot the signal has called, which Qt permits. The points are kept until the next
    // start clears them.
    disconnect(this, &TAbstractPlotter::signalFreehandPolyComplete, this,
               &TAbstractPlotter::slotCreateNewFreehandPolyRegion);
    disconnect(this, &TAbstractPlotter::signalFreehandPolyComplete, this,
               &TAbstractPlotter::slotCreateNewFreehandPolyStatMarker);
    freehandActive = false;
    freehandNearStart = false;
    setPlotCursor(QCursor(Qt::ArrowCursor));
    if (plot)
        plot->update();
}

// While a polygon is being drawn every press is taken, including those outside the plot rectangle,
// so that none of them selects a region or starts a zoom.
bool TAbstractPlotter::freehandMousePress(QMouseEvent* event)
{
    if (!freehandActive)
        return false;
    const QPointF position = event->position();
    if (!plot->plotRect().contains(position))
        return true;
    freehandMouse = position;
    // The point is added before it is tested, so each refusal below has to remove it again.
    freehandPoints.append(position);
    // A click on the first vertex closes the polygon; were it tested for crossings first, its edge would
    // touch the first edge and the closing click would be refused.
    if (freehandPoints.size() >= 2 && (position - freehandPoints.first()).manhattanLength() <= kCloseDistance)
    {
        // The closing click is not a vertex of its own. With three vertices placed it completes
        // the polygon; with one or two it is dropped and the drawing goes on.
        freehandPoints.removeLast();
        if (freehandPoints.size() >= 3)
            emit signalFreehandPolyComplete();
        return true;
    }
    // A vertex whose edge would make the outline cross itself is dropped, and the user can click
    // elsewhere.
    if (!isSimplePolygon(freehandPoints))
    {
        freehandPoints.removeLast();
        return true;
    }
    // At the corner limit the polygon completes by itself, without a click on the first vertex.
    if (freehandPoints.size() >= kPolygonComplete)
    {
        emit signalFreehandPolyComplete();
        return true;
    }
    plot->update();
    return true;
}

bool TAbstractPlotter::freehandMouseMove(QMouseEvent* event)
{
    if (!freehandActive)
        return false;
    const QPointF position = event->position();
    if (freehandPoints.isEmpty() || !plot->plotRect().contains(position))
    {
        // Outside the plot the closing mark goes off, while the loose end of the line keeps its
        // last position inside.
        freehandNearStart = false;
        return true;
    }
    freehandMouse = position;
    // More than two vertices matches freehandMousePress, which needs three left after the closing
    // click is dropped, so the mark shows only where a click would complete the polygon.
    freehandNearStart =
        freehandPoints.size() > 2 && (position - freehandPoints.first()).manhattanLength() <= kCloseDistance;
    plot->update();
    return true;
}

bool TAbstractPlotter::freehandKeyPress(QKeyEvent* event)
{
    if (!freehandActive)
        return false;
    switch (event->key())
    {
    case Qt::Key_Escape:
        // Escape takes back one vertex at a time and ends the drawing when at most one is left:
        // with three vertices the first two presses remove one each and the third ends it.
        if (freehandPoints.size() > 1)
        {
            freehandPoints.removeLast();
            plot->update();
        }
        else
        {
            endFreehandPolygon();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Fewer than three vertices enclose no area, so Enter then ends the drawing without making
        // a region.
        if (freehandPoints.size() >= 3)
            emit signalFreehandPolyComplete();
        else
            endFreehandPolygon();
        break;
    default:
        break;
    }
    // Keys with no meaning here are taken too, so they cannot start another command in the middle
    // of a drawing.
    return true;
}

void TAbstractPlotter::drawFreehandPolygon(QPainter* painter)
{
    if (!freehandActive || !painter)
        return;
    // The painter is shared with whatever is drawn after this, so its pen, brush and render hint
    // are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::red);
    // A polyline stays open, so the edge back to the first vertex is not drawn. The points are in
    // widget coordinates, and the painter must be too.
    painter->drawPolyline(freehandPoints);
    if (!freehandPoints.isEmpty())
    {
        painter->setPen(Qt::black);
        painter->drawLine(freehandPoints.last(), freehandMouse);
    }
    painter->setPen(Qt::red);
    painter->setBrush(Qt::red);
    for (const QPointF& point : std::as_const(freehandPoints))
        painter->drawEllipse(point, 4.0, 4.0);
    if (freehandNearStart && !freehandPoints.isEmpty())
    {
        // Drawn last and with radius 5 against 4, so the yellow mark covers the first vertex's red
        // dot.
        painter->setBrush(Qt::yellow);
        painter->drawEllipse(freehandPoints.first(), 5.0, 5.0);
    }
    painter->restore();
}
