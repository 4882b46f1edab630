/*
 * Keeps one analysed item per item of a source group and turns their metric values into responses
 * and a dose-response curve. setGroup and setAnalysisMethod bind the inputs, and the items'
 * sub-regions are then built from the method's regions and follow the signals of its region
 * manager. Most setters and slots only raise a flag and emit signalGroupChanged; the values
 * themselves are worked out in recompute, which resets, computes the responses and then fits.
 * computeItemsInSlices can do the costly part beforehand in short turns, and a change serial
 * decides whether those values may still be used. Fit results are stored by setCurve and read back
 * as 0 unless the fit converged.
 */
#include "model/TAnalysedGroup.h"

#include "kit/TEventLoopPass.h"
#include "model/TModelNotices.h"
#include "model/FitIC50Curve.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TEventListIterator.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"
#include "model/THeatMapGroup.h"
#include "model/TInstrumentSettingsModel.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The run keyword holding the sub-region placements stored with a run; readStoredSubRegions is its
// reader here.
const QString kSubRegionListKeyword = QStringLiteral("ZRV$SUBREGIONLIST");
}

TAnalysedGroup::TAnalysedGroup()
    : mSettingsModel(new TInstrumentSettingsModel(this))
    , mGroupPlaceholder(new TGroupPlaceholder)
    , mMethodPlaceholder(new TMethodPlaceholder)
{
    // Made once the group is whole: the model reads its items and method at once.
    mStatModel = new TStatItemModel(this);
    // The placeholders are children of the group like the analysed items, so code that wants the
    // items has to filter the children by type, as analysedItems does.
    insertChild(0, mGroupPlaceholder);
    appendChild(mMethodPlaceholder);
    connect(this, &TObjectItem::signalNameChanged, this, &TAnalysedGroup::slotMethodChanged);
}

// The base copy cloned the placeholders and the items; each cloned item still knows the item it came from,
// whose sub-regions it takes once. The method is shared: duplicating it belongs to the analysis tree model.
TAnalysedGroup::TAnalysedGroup(const TAnalysedGroup& source)
    : TGroup(source)
    , mSettingsModel(new TInstrumentSettingsModel(this))
    , mInhibition(source.mInhibition)
    , mResponseLevel(source.mResponseLevel)
    , mReferenceValue(source.mReferenceValue)
    , mRangeTop(source.mRangeTop)
    , mRangeBottom(source.mRangeBottom)
    , mSpareDisplayValue(source.mSpareDisplayValue)
{
    // The tables belong to one group, so the copy makes its own instead of sharing the source's.
    mStatModel = new TStatItemModel(this);
    setFlags(source.flags());
    // The placeholder pointers of this object are still null here; they must be found among the
    // cloned children, not copied from the source, whose placeholders belong to the other group.
    for (int i = 0; i < childCount(); ++i)
    {
        if (auto* group = qobject_cast<TGroupPlaceholder*>(child(i)))
            mGroupPlaceholder = group;
        else if (auto* method = qobject_cast<TMethodPlaceholder*>(child(i)))
            mMethodPlaceholder = method;
    }
    // Copying an object does not copy its signal connections, so each one this group depends on is
    // made again.
    connect(this, &TObjectItem::signalNameChanged, this, &TAnalysedGroup::slotMethodChanged);
    mSourceGroup = source.mSourceGroup;
    if (mSourceGroup)
        connect(mSourceGroup, &QObject::destroyed, this, &TAnalysedGroup::slotGroupDestroyed);
    mSettingsModel->fillRows(mSourceGroup);
    // The source's current item is a child of the other group; its counterpart here is the item at
    // the same row and column.
    if (const TAnalysedGroupItem* current = source.currentItem())
        mCurrentItem = qobject_cast<TAnalysedGroupItem*>(itemAt(current->row(), current->column()));
    // A method of the analysis tree is duplicated there for the copy, so that editing one group's regions
    // leaves the other's alone; the copy's regions keep the slots of the originals.
    TAnalysisMethod* method = source.mMethod;
    // A method whose model is not an analysis tree, or for which the tree returns no duplicate,
    // stays shared by both groups.
    if (auto* tree = method ? qobject_cast<TAnalysisTreeModel*>(method->model()) : nullptr)
    {
        if (TAnalysisMethod* duplicate = tree->newMethod(method))
            method = duplicate;
    }
    // This must come before the loop below: binding the method creates the items' sub-regions,
    // which the loop then looks up and overwrites. With no method it returns at once and the loop
    // only drops the source links.
    setAnalysisMethod(method);
    TRegionManager* regions = method ? method->regionManager() : nullptr;
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TAnalysedGroupItem* from = item->sourceItem();
        TSubRegionManager* to = item->subRegionManager();
        TSubRegionManager* copied = from ? from->subRegionManager() : nullptr;
        // The null checks sit in the loop condition so that an item lacking either manager still
        // reaches dropSourceItem.
        for (int i = 0; copied && to && regions && i < copied->count(); ++i)
        {
            const TSubRegion* subRegion = copied->at(i);
            const TRegion* original = subRegion ? subRegion->region() : nullptr;
            // The source's sub-region refers to a region of the original method. Its index leads
            // to the region in the same slot of this group's method, and that region to the item's
            // own sub-region; slot 2 of the original thus maps to slot 2 of the duplicate.
            TSubRegion* own = original ? to->findSubRegion(regions->regionAt(original->index())) : nullptr;
            if (!own)
                continue;
            if (const TRegionGeometry* geometry = subRegion->geometry())
                own->setGeometry(*geometry);
            own->setGlobal(subRegion->isGlobal());
        }
        item->dropSourceItem();
    }
    refreshModels();
}

TObjectItem* TAnalysedGroup::clone() const
{
    return new TAnalysedGroup(*this);
}

// The items' sub-regions go while the method's regions still exist.
TAnalysedGroup::~TAnalysedGroup()
{
    // The table goes first, so that no item's destruction reaches it while the group is half gone.
    delete mStatModel;
    // Cleared because the destructor goes on to touch the items, and nothing called from there may
    // find a dangling table pointer.
    mStatModel = nullptr;
    // Cuts the method's signals before the items are emptied, so that no slot runs on a group
    // being torn down.
    disconnectMethod();
    slotClearAllSubRegions();
}

TRegionManager* TAnalysedGroup::regionManager() const
{
    return mMethod ? mMethod->regionManager() : nullptr;
}

TGateManager* TAnalysedGroup::gateManager() const
{
    return mMethod ? mMethod->gateManager() : nullptr;
}

TAnalysisMethod* TAnalysedGroup::analysisMethod() const
{
    return mMethod;
}

// Shared by setGroup, rebuildItems and addRun. The sub-regions start as those of the current
// method's regions, so stored placements can only be read in afterwards. The caller raises the
// change flag and emits the signal.
TAnalysedGroupItem* TAnalysedGroup::appendItemFor(const TGroupItem& source)
{
    auto* item = new TAnalysedGroupItem(source);
    appendChild(item);
    if (TSubRegionManager* subRegions = item->subRegionManager())
        subRegions->createFrom(regionManager());
    item->markRegionsDirty(true);
    return item;
}

void TAnalysedGroup::setGroup(TGroup* group)
{
    slotClearAllSubRegions();
    // analysedItems returns a list of its own, so removing children inside the loop does not
    // disturb the iteration.
    for (TAnalysedGroupItem* item : analysedItems())
    {
        removeChild(item);
        delete item;
    }
    // Without this, the later destruction of the former group would still call slotGroupDestroyed
    // and unbind the new one.
    if (mSourceGroup)
        disconnect(mSourceGroup, nullptr, this, nullptr);
    mSourceGroup = group;
    if (mGroupPlaceholder)
        mGroupPlaceholder->setGroup(group);
    mCurrentItem = nullptr;
    if (group)
    {
        // The 100 % reference is the user's choice ("Use as Max", "VC"): the tree's selection is not one.
        for (TGroupItem* source : group->groupItems())
            appendItemFor(*source);
        connect(group, &QObject::destroyed, this, &TAnalysedGroup::slotGroupDestroyed);
    }
    slotSyncAllSubRegions();
    setChanged(true);
    emit signalGroupChanged();
    // Marks the new items' region bits as outdated and also advances the change serial, so no
    // value computed ahead for the former items is used.
    markAllRegionsDirty();
    // A new source group: the table follows this group until its next change.
    mStatModel->setGroup(this);
    mSettingsModel->fillRows(mSourceGroup);
}

// The items were rebuilt: the table's rows follow them and the source group.
void TAnalysedGroup::refreshModels()
{
    mStatModel->setGroup(mSourceGroup);
    mSettingsModel->fillRows(mSourceGroup);
}

// Drops the connections from both the method and its region manager, since setAnalysisMethod
// connects to each of them. It reads mMethod, so it must run while that object is still whole and
// before the pointer is replaced.
void TAnalysedGroup::disconnectMethod()
{
    if (!mMethod)
        return;
    disconnect(mMethod, nullptr, this, nullptr);
    if (TRegionManager* manager = mMethod->regionManager())
        disconnect(manager, nullptr, this, nullptr);
}

// The order matters: the old method is disconnected and its sub-regions cleared before mMethod
// changes, and the new sub-regions are built only after it, because slotSyncAllSubRegions reads
// the region manager through mMethod.
void TAnalysedGroup::setAnalysisMethod(TAnalysisMethod* method)
{
    if (method == mMethod)
        return;
    disconnectMethod();
    slotClearAllSubRegions();
    mMethod = method;
    if (mMethodPlaceholder)
        mMethodPlaceholder->setMethod(method);
    if (method)
    {
        // mMethod is a plain pointer, so this signal is what resets it when the method is deleted
        // elsewhere.
        connect(method, &QObject::destroyed, this, &TAnalysedGroup::slotAnalysisMethodDestroyed);
        connect(method, &TAnalysisMethod::signalRegionChanged, this, &TAnalysedGroup::slotRegionChanged);
        connect(method, &TAnalysisMethod::signalMethodChanged, this, &TAnalysedGroup::slotMethodChanged);
        connect(method, &TAnalysisMethod::signalMethodChanging, this, &TAnalysedGroup::slotMethodChanging);
        TRegionManager* manager = method->regionManager();
        connect(manager, &TRegionManager::signalAppendSubRegion, this, &TAnalysedGroup::slotAppendSubRegion);
        connect(manager, &TRegionManager::signalDeleteSubRegion, this, &TAnalysedGroup::slotDeleteSubRegion);
        // The slot has two overloads; the cast selects the one whose second argument says whether
        // sub-regions placed on their own are forced back to global.
        connect(manager, &TRegionManager::signalSyncSubRegion, this,
                qOverload<const TRegion*, bool>(&TAnalysedGroup::slotSyncSubRegion));
        // The slot fills a list passed by reference that the emitter reads as soon as the signal
        // returns, so the call must be direct. The check for global sub-regions below answers the
        // same way.
        connect(manager, &TRegionManager::signalFindAllSubRegions, this, &TAnalysedGroup::slotFindAllSubRegions,
                Qt::DirectConnection);
        connect(manager, &TRegionManager::signalClearAllSubRegions, this, &TAnalysedGroup::slotClearAllSubRegions);
        connect(manager, &TRegionManager::signalCheckIfAllSubRegionsAreGlobal, this,
                &TAnalysedGroup::slotCheckIfAllSubRegionsAreGlobal, Qt::DirectConnection);
    }
    slotSyncAllSubRegions();
    markAllRegionsDirty();
    mStatModel->setTemplate(method ? method->statTemplate() : nullptr);
    setChanged(true);
    emit signalGroupChanged();
}

// A session's items are its runs: each run gets exactly one item.
void TAnalysedGroup::rebuildItems()
{
    if (!mSourceGroup)
        return;
    bool added = false;
    for (TGroupItem* source : mSourceGroup->groupItems())
    {
        bool present = false;
        for (TAnalysedGroupItem* item : analysedItems())
        {
            if (item->runItem() == source)
            {
                present = true;
                break;
            }
        }
        if (!present)
        {
            appendItemFor(*source);
            added = true;
        }
    }
    if (added)
    {
        setChanged(true);
        emit signalGroupChanged();
    }
    refreshModels();
}

// Returns null for a null run and for one that already has an item, which keeps runs unique within
// the group.
TAnalysedGroupItem* TAnalysedGroup::addRun(TRunItem* run)
{
    if (!run || itemForRun(run))
        return nullptr;
    TAnalysedGroupItem* item = appendItemFor(*run);
    // Must follow appendItemFor, which creates the sub-regions that the stored text then places.
    readStoredSubRegions(item);
    // A new run changes the curve, not the reference.
    setChanged(true);
    emit signalGroupChanged();
    mStatModel->setGroup(mSourceGroup);
    mSettingsModel->fillRows(mSourceGroup);
    return item;
}

TAnalysedGroupItem* TAnalysedGroup::itemForRun(const TRunItem* run) const
{
    if (!run)
        return nullptr;
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (item->runItem() == run)
            return item;
    }
    return nullptr;
}

QList<TAnalysedGroupItem*> TAnalysedGroup::analysedItems() const
{
    QList<TAnalysedGroupItem*> items;
    for (int i = 0; i < childCount(); ++i)
    {
        if (auto* item = qobject_cast<TAnalysedGroupItem*>(child(i)))
            items.append(item);
    }
    return items;
}

TAnalysedGroupItem* TAnalysedGroup::currentItem() const
{
    return mCurrentItem;
}

void TAnalysedGroup::setCurrentItem(TGroupItem* item)
{
    // A null item, an item of another kind and an item of another group all end up as null, which
    // returns the reference to the largest response. The change is announced even then.
    auto* analysed = qobject_cast<TAnalysedGroupItem*>(item);
    if (analysed && analysed->parent() != this)
        analysed = nullptr;
    // The 100 % reference only: the framed well is the group's own current item, which the plate sets.
    mCurrentItem = analysed;
    setChanged(true);
    emit signalGroupChanged();
}

THeatMapGroup* TAnalysedGroup::selectedSector() const
{
    return mSelectedSector;
}

// Only the plate's picture changes; the values stay.
void TAnalysedGroup::setSelectedSector(THeatMapGroup* sector)
{
    // Choosing the same sector again emits nothing, which spares the views a redraw.
    if (sector == mSelectedSector)
        return;
    mSelectedSector = sector;
    mDisplayChanged = true;
    emit signalGroupChanged();
}

QString TAnalysedGroup::methodName() const
{
    return mMethod ? mMethod->name(0) : QString();
}

// With no group or no method there is nothing to contradict, so the answer is true; otherwise one
// run lacking a required parameter is enough for false.
bool TAnalysedGroup::isGroupCompatible(const TGroup* group) const
{
    if (!group || !mMethod)
        return true;
    const QStringList required = mMethod->requiredParams();
    for (TRunItem* run : group->runItems())
    {
        if (!run->missingParameters(required).isEmpty())
            return false;
    }
    return true;
}

bool TAnalysedGroup::isMethodCompatible(const TAnalysisMethod* method) const
{
    if (!method || !mSourceGroup)
        return true;
    for (TRunItem* run : mSourceGroup->runItems())
    {
        // Tested for each run before its parameters: a run of version 3.5 with a method of version
        // 1.9 is refused with the warning. An earlier run that lacks a parameter ends the loop
        // first, without one.
        if (run->softwareVersion() > 3.0f && method->version() < 2.0f)
        {
            TModelNotices::tell(TModelNotices::Kind::Warning, tr("Method Error"), tr("The method is not compatible with the current group."));
            return false;
        }
        if (!run->missingParameters(method->requiredParams()).isEmpty())
            return false;
    }
    return true;
}

// Leaves mChanged alone: it only outdates the region bits and the values computed ahead.
void TAnalysedGroup::markAllRegionsDirty()
{
    noteChange();
    for (TAnalysedGroupItem* item : analysedItems())
        item->markRegionsDirty(true);
}

void TAnalysedGroup::recompute()
{
    // Cleared first, and directly instead of through setChanged: a change raised while computing
    // then stays set for the next round. The change serial is untouched, so values computed ahead
    // remain usable below.
    mChanged = false;
    resetCurve();
    auto* groupModel = qobject_cast<TGroupModel*>(model());
    // Without a group model or a method the group keeps the zeros from resetCurve, and the signal
    // still goes out so that views show them.
    if (groupModel && mMethod)
    {
        computeResponses();
        if (groupModel->isCurveFitting() && mCurvePoints.size() >= 2)
            fitCurve();
    }
    emit signalGroupChanged();
}

namespace
{
// Every event's region bits brought up to date, as a statistic would first.
class TRegionWords : public TEventListIterator
{
public:
    // The work happens in the constructor; the object is needed for nothing else.
    explicit TRegionWords(TGroupItem* item) : TEventListIterator(item, nullptr) { refreshRegionBits(item); }
};
} // namespace

bool TAnalysedGroup::refreshRegionWords(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (!item->regionsDirty() || !item->runItem())
            continue;
        // Checked before each item and not during one, so a large item can overrun the budget.
        // With a budget of 0 the function returns false as long as an outdated item with a run
        // remains.
        if (clock.elapsed() >= budgetMs)
            return false;
        // An item that cannot have words (no run events, no regions) stays as it is: the recomputation
        // treats it as before.
        TRegionWords words(item);
    }
    return true;
}

// One item's exception must not stop the rest of the group: that item falls back to its reset
// values and counts as done.
void TAnalysedGroup::computeItem(TAnalysedGroupItem* item)
{
    try
    {
        item->compute();
    }
    catch (...)
    {
        item->resetValues();
        item->setDirty(false);
    }
}

const TAnalysedGroup::TComputedAhead* TAnalysedGroup::computedAhead(const TAnalysedGroupItem* item) const
{
    if (mAheadSerial != mChangeSerial)
        return nullptr;
    for (const TComputedAhead& ahead : mComputedAhead)
    {
        // The serial does not cover events that arrive in a run, so the count is compared too: a
        // value computed on 5000 events no longer matches once the run holds 5200. The guarded
        // pointer turns null when an item is deleted, so it cannot match a live one.
        if (ahead.item == item && ahead.run == item->runItem() &&
            ahead.events == (ahead.run ? ahead.run->eventCount() : 0))
            return &ahead;
    }
    return nullptr;
}

bool TAnalysedGroup::computeItemsInSlices(qint64 budgetMs)
{
    // With nothing to recompute, or no method or model to do it with, there is no work left to
    // wait for.
    if (!mChanged || !mMethod || !qobject_cast<TGroupModel*>(model()))
        return true;
    TSliceBudget budget(budgetMs);
    // Values gathered under an older serial are thrown away as a whole, and this call starts over
    // with the first item.
    if (mAheadSerial != mChangeSerial)
    {
        mComputedAhead.clear();
        mAheadSerial = mChangeSerial;
    }
    // As the recomputation sets it before its items.
    mUseRatio = !mMethod->logDisplay();
    // At least one step a call: a region of an item's words marked, or its value computed.
    bool stepped = false;
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (computedAhead(item))
            continue;
        for (;;)
        {
            // The budget counts only after the first step, so repeated calls make progress even
            // when the budget is already spent on entry.
            if (stepped && budget.spent())
                return false;
            stepped = true;
            // The step returns true when the item's region bits need no more work; only then may
            // its value be computed.
            const bool marked = !item->refreshRegionWordsStep();
            budget.stepDone();
            if (!marked)
                break;
            // Marking may apply a compensation late, which starts the items again.
            if (mAheadSerial != mChangeSerial)
                return false;
        }
        computeItem(item);
        budget.stepDone();
        // A change the computation itself caused (a compensation applied late) starts the items again.
        if (mAheadSerial != mChangeSerial)
            return false;
        TRunItem* run = item->runItem();
        // The value is kept outside the item because resetCurve wipes the items at the start of
        // the recomputation; computeResponses puts it back from here.
        mComputedAhead.append(TComputedAhead{item, run, run ? run->eventCount() : 0, item->value()});
    }
    return true;
}

void TAnalysedGroup::recomputeIfChanged()
{
    if (mChanged)
        recompute();
}

// The geometric kinds answer as their arithmetic counterparts, and the mode as the mean: one response per
// item, the largest of them the reference unless an item is current.
void TAnalysedGroup::computeResponses()
{
    // Decides how a ratio metric relates to the controls: division on a linear display,
    // subtraction on a logarithmic one.
    mUseRatio = !mMethod->logDisplay();
    const QList<TAnalysedGroupItem*> items = analysedItems();
    for (TAnalysedGroupItem* item : items)
    {
        // Only items without a valid entry are computed here, so after a finished run of slices
        // this loop is short.
        if (const TComputedAhead* ahead = computedAhead(item))
            item->setComputedValue(ahead->value);
        else
            computeItem(item);
    }
    mComputedAhead.clear();
    const int metric = mMethod->metric();
    const bool ratio = metric == TAnalysisMethod::kArithmeticMeanRatio || metric == TAnalysisMethod::kGeometricMeanRatio;
    mControlMean = 0.0;
    if (ratio)
    {
        double sum = 0.0;
        int n = 0;
        for (const TWellLocation& well : mMethod->controlList())
        {
            // Control wells without an item count neither in the sum nor in the number, so values
            // of 10 and 20 with one empty well average 15. With no control at all the mean is 0.
            if (auto* control = qobject_cast<TAnalysedGroupItem*>(itemAt(well.row(), well.column())))
            {
                sum += control->value();
                ++n;
            }
        }
        mControlMean = n > 0 ? sum / n : 0.0;
    }
    for (TAnalysedGroupItem* item : items)
    {
        TRunItem* run = item->runItem();
        if (!run)
            continue;
        if (metric != TAnalysisMethod::kNone)
        {
            double response = item->value();
            // For an item value of 30 and a control mean of 10, the ratio gives 3 on a linear
            // display and 20 on a logarithmic one. A control mean of 0 or less leaves the linear
            // value undivided, and a volume of 0 gives a concentration of 0.
            if (metric == TAnalysisMethod::kConcentration)
                response = run->acquiredVolume() > 0.0 ? item->value() / run->acquiredVolume() : 0.0;
            else if (ratio && mUseRatio)
                response = mControlMean > 0.0 ? item->value() / mControlMean : item->value();
            else if (ratio)
                response = item->value() - mControlMean;
            item->setResponse(response);
            // Starts from the 0 set by resetCurve, so the reference stays 0 when no response is
            // positive.
            mReferenceValue = std::max(mReferenceValue, response);
        }
        // The curve runs over positive doses only: a run with quantity 0 has a response but adds
        // no point.
        if (run->quantity() > 0.0)
            mCurvePoints.append(QPointF(run->quantity(), item->response()));
    }
    // Replaces the maximum even if the chosen item's response is smaller: with responses 20 and 80
    // and the first as reference, the second becomes 400 percent. It has to wait until the loop
    // has set the responses.
    if (mCurrentItem)
        mReferenceValue = mCurrentItem->response();
}

// Responses in percent of the reference, then the fit.
void TAnalysedGroup::fitCurve()
{
    std::vector<double> x, y;
    for (QPointF& point : mCurvePoints)
    {
        // Scales the stored points and not the items' responses: 40 against a reference of 80
        // becomes 50. Without a positive reference the points keep their raw values.
        if (mReferenceValue > 0.0)
            point.setY(point.y() * 100.0 / mReferenceValue);
        x.push_back(point.x());
        y.push_back(point.y());
    }
    double low = 0.0, high = 0.0, middle = 0.0;
    // recompute lets two points through, but the fit refuses fewer than four, so two or three
    // points leave the group with points and no curve.
    const bool fitted = fitIC50Curve(x.data(), y.data(), int(x.size()), low, high, middle);
    setCurve(fitted, low, high, middle);
}

void TAnalysedGroup::slotMethodChanged()
{
    setChanged(true);
    emit signalGroupChanged();
}

void TAnalysedGroup::slotRegionChanged()
{
    // The items stay as they are; their region bits are brought up to date when they are next
    // needed.
    markAllRegionsDirty();
}

void TAnalysedGroup::slotMethodChanging()
{
    emit signalGroupChanging();
}

void TAnalysedGroup::slotDisplayChanged()
{
    mDisplayChanged = true;
    emit signalGroupChanged();
}

// The change flag is raised per item, so a group without items is not marked as changed.
void TAnalysedGroup::slotAppendSubRegion(const TRegion* region)
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        if (!subRegions)
            continue;
        subRegions->appendFor(region);
        item->markRegionsDirty(true);
        item->setDirty(true);
        setChanged(true);
    }
}

void TAnalysedGroup::slotDeleteSubRegion(const TRegion* region)
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (TSubRegionManager* subRegions = item->subRegionManager())
            subRegions->removeFor(region);
    }
}

// A global sub-region follows its region: the region's geometry is copied into it.
void TAnalysedGroup::slotSyncSubRegion(const TRegion* region, bool forceGlobal)
{
    if (!region)
        return;
    const TRegionGeometry* geometry = region->geometry();
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr;
        // Unforced, a sub-region that was placed on its own keeps its position. Forced, it takes
        // the region's geometry and is global again from then on.
        if (!subRegion || !(forceGlobal || subRegion->isGlobal()))
            continue;
        if (geometry)
            subRegion->setGeometry(*geometry);
        subRegion->setGlobal(true);
        item->markRegionsDirty(true);
        item->setDirty(true);
        setChanged(true);
    }
}

void TAnalysedGroup::slotSyncSubRegion(const TRegion* region)
{
    slotSyncSubRegion(region, true);
}

void TAnalysedGroup::slotSyncAllSubRegions()
{
    TRegionManager* manager = regionManager();
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (TSubRegionManager* subRegions = item->subRegionManager())
            subRegions->createFrom(manager);
    }
}

// A run keeps the placements its sub-regions had when it was written; an empty list keeps the global ones.
void TAnalysedGroup::readStoredSubRegions(TAnalysedGroupItem* item)
{
    TRunItem* run = item->runItem();
    TSubRegionManager* subRegions = item->subRegionManager();
    if (!run || !subRegions)
        return;
    // Read after the sub-regions exist, since the text is handed to the item's present manager.
    const QString text = run->keyword(kSubRegionListKeyword);
    if (!text.isEmpty())
        subRegions->readFromText(text);
}

void TAnalysedGroup::slotUpdateAllSubRegionsFromKeyword()
{
    for (TAnalysedGroupItem* item : analysedItems())
        readStoredSubRegions(item);
}

void TAnalysedGroup::slotClearAllSubRegions()
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        if (TSubRegionManager* subRegions = item->subRegionManager())
            subRegions->clear();
    }
}

void TAnalysedGroup::slotFindAllSubRegions(const TRegion* region, TSubRegionList& list)
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        // Appends without clearing the list, so several groups connected to one region manager add
        // up their sub-regions in it.
        if (TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr)
            list.append(subRegion);
    }
}

void TAnalysedGroup::slotCheckIfAllSubRegionsAreGlobal(const TRegion* region, bool& global)
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        // Only ever lowers the caller's flag: it must start as true, and it stays true when no
        // item has a sub-region for the region.
        if (TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr)
            global = global && subRegion->isGlobal();
    }
}

void TAnalysedGroup::slotAnalysisMethodDestroyed()
{
    // By the time this signal arrives only the base object of the method is left, so the pointer
    // is dropped without a call on it. Going through setAnalysisMethod would ask the dead method
    // for its region manager.
    mMethod = nullptr;
    if (mMethodPlaceholder)
        mMethodPlaceholder->setMethod(nullptr);
    slotClearAllSubRegions();
    setChanged(true);
    emit signalGroupChanged();
}

void TAnalysedGroup::slotGroupDestroyed()
{
    // Unbinding removes the analysed items as well, since they were made from the items of that
    // group.
    setGroup(nullptr);
}

// Runs before the responses are computed, because the reference is built up as a running maximum
// from 0. The display range, the level and the inhibition setting are the user's and are kept.
void TAnalysedGroup::resetCurve()
{
    mReferenceValue = 0.0;
    mIcValue = 0.0;
    mFitted = false;
    mCurvePoints.clear();
    mLowDoseResponse = mHighDoseResponse = mMidpoint = 0.0;
    for (TAnalysedGroupItem* item : analysedItems())
        item->resetValues();
}

bool TAnalysedGroup::inhibition() const
{
    return mInhibition;
}

void TAnalysedGroup::setInhibition(bool inhibition)
{
    // The stored concentration is derived only in setCurve, so the new mode shows in icValue after
    // the next recomputation.
    mInhibition = inhibition;
    setChanged(true);
    emit signalGroupChanged();
}

double TAnalysedGroup::responseLevel() const
{
    return mResponseLevel;
}

void TAnalysedGroup::setResponseLevel(double level)
{
    // Takes effect in icValue with the next recomputation, as the inhibition mode does.
    mResponseLevel = level;
    setChanged(true);
    emit signalGroupChanged();
}

double TAnalysedGroup::icValue() const
{
    return mIcValue;
}

double TAnalysedGroup::doseForInhibition(double response) const
{
    // Works for any level and regardless of the inhibition setting, which affects only the value
    // kept for icValue.
    return mFitted ? icXXConcentration(mMidpoint, response) : 0.0;
}

double TAnalysedGroup::doseForActivation(double response) const
{
    return mFitted ? ecXXConcentration(mMidpoint, response) : 0.0;
}

double TAnalysedGroup::curveValue(double dose) const
{
    return mFitted ? ic50CurveValue(dose, mLowDoseResponse, mHighDoseResponse, mMidpoint) : 0.0;
}

double TAnalysedGroup::lowDoseResponse() const
{
    // After a failed fit the member holds a start value or the last iterate, so the flag is
    // checked before it is given out.
    return mFitted ? mLowDoseResponse : 0.0;
}

double TAnalysedGroup::highDoseResponse() const
{
    return mFitted ? mHighDoseResponse : 0.0;
}

double TAnalysedGroup::midpoint() const
{
    return mFitted ? mMidpoint : 0.0;
}

// The flag and the midpoint must be stored first, because the dose functions called for mIcValue
// read both. With a midpoint of 10, level 50 gives 10 in either mode, while level 80 gives 5 for
// inhibition and 20 for activation.
void TAnalysedGroup::setCurve(bool fitted, double lowDoseResponse, double highDoseResponse, double midpoint)
{
    mFitted = fitted;
    mLowDoseResponse = lowDoseResponse;
    mHighDoseResponse = highDoseResponse;
    mMidpoint = midpoint;
    mIcValue = !fitted ? 0.0 : mInhibition ? doseForInhibition(mResponseLevel) : doseForActivation(mResponseLevel);
}

double TAnalysedGroup::referenceValue() const
{
    return mReferenceValue;
}

double TAnalysedGroup::rangeTop() const
{
    return mRangeTop;
}

double TAnalysedGroup::rangeBottom() const
{
    return mRangeBottom;
}

// Holds until the next recomputation, which derives the reference anew; only the display is marked
// as changed, so this call does not itself request one.
void TAnalysedGroup::setReferenceValue(double value)
{
    mReferenceValue = value;
    mDisplayChanged = true;
    emit signalGroupChanged();
}

// Unlike the reference, the range limits are left alone by resetCurve and survive a recomputation.
void TAnalysedGroup::setRangeTop(double value)
{
    mRangeTop = value;
    mDisplayChanged = true;
    emit signalGroupChanged();
}

void TAnalysedGroup::setRangeBottom(double value)
{
    mRangeBottom = value;
    mDisplayChanged = true;
    emit signalGroupChanged();
}
