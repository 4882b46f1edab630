#include "model/TAnalysedGroup.h"

#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

TAnalysedGroup::TAnalysedGroup() = default;

// The items' sub-regions go while the method's regions still exist.
TAnalysedGroup::~TAnalysedGroup()
{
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
    for (TAnalysedGroupItem* item : analysedItems())
    {
        removeChild(item);
        delete item;
    }
    if (mSourceGroup)
        disconnect(mSourceGroup, nullptr, this, nullptr);
    mSourceGroup = group;
    mCurrentItem = nullptr;
    if (group)
    {
        for (TGroupItem* source : group->groupItems())
        {
            TAnalysedGroupItem* item = appendItemFor(*source);
            if (source == group->currentItem())
                setCurrentItem(item);
        }
        connect(group, &QObject::destroyed, this, &TAnalysedGroup::slotGroupDestroyed);
    }
    slotSyncAllSubRegions();
    mChanged = true;
    emit signalGroupChanged();
    markAllRegionsDirty();
}

void TAnalysedGroup::disconnectMethod()
{
    if (!mMethod)
        return;
    disconnect(mMethod, nullptr, this, nullptr);
    if (TRegionManager* manager = mMethod->regionManager())
        disconnect(manager, nullptr, this, nullptr);
}

void TAnalysedGroup::setAnalysisMethod(TAnalysisMethod* method)
{
    if (method == mMethod)
        return;
    disconnectMethod();
    slotClearAllSubRegions();
    mMethod = method;
    if (method)
    {
        connect(method, &QObject::destroyed, this, &TAnalysedGroup::slotAnalysisMethodDestroyed);
        connect(method, &TAnalysisMethod::signalRegionChanged, this, &TAnalysedGroup::slotRegionChanged);
        connect(method, &TAnalysisMethod::signalMethodChanged, this, &TAnalysedGroup::slotMethodChanged);
        connect(method, &TAnalysisMethod::signalMethodChanging, this, &TAnalysedGroup::slotMethodChanging);
        TRegionManager* manager = method->regionManager();
        connect(manager, &TRegionManager::signalAppendSubRegion, this, &TAnalysedGroup::slotAppendSubRegion);
        connect(manager, &TRegionManager::signalDeleteSubRegion, this, &TAnalysedGroup::slotDeleteSubRegion);
        connect(manager, &TRegionManager::signalSyncSubRegion, this,
                qOverload<const TRegion*, bool>(&TAnalysedGroup::slotSyncSubRegion));
        connect(manager, &TRegionManager::signalFindAllSubRegions, this, &TAnalysedGroup::slotFindAllSubRegions,
                Qt::DirectConnection);
        connect(manager, &TRegionManager::signalClearAllSubRegions, this, &TAnalysedGroup::slotClearAllSubRegions);
        connect(manager, &TRegionManager::signalCheckIfAllSubRegionsAreGlobal, this,
                &TAnalysedGroup::slotCheckIfAllSubRegionsAreGlobal, Qt::DirectConnection);
    }
    slotSyncAllSubRegions();
    markAllRegionsDirty();
    mChanged = true;
    emit signalGroupChanged();
}

// A session's items are its runs: each run gets exactly one item.
void TAnalysedGroup::rebuildItems()
{
    if (!mSourceGroup)
        return;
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
            setCurrentItem(appendItemFor(*source));
    }
}

TAnalysedGroupItem* TAnalysedGroup::addRun(TRunItem* run)
{
    if (!run || itemForRun(run))
        return nullptr;
    TAnalysedGroupItem* item = appendItemFor(*run);
    setCurrentItem(item);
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

void TAnalysedGroup::setCurrentItem(TGroupItem* item)
{
    auto* analysed = qobject_cast<TAnalysedGroupItem*>(item);
    if (analysed && analysed->parent() != this)
        analysed = nullptr;
    mCurrentItem = analysed;
    TGroup::setCurrentItem(analysed);
    mChanged = true;
    emit signalGroupChanged();
}

QString TAnalysedGroup::methodName() const
{
    return mMethod ? mMethod->name(0) : QString();
}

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

void TAnalysedGroup::markAllRegionsDirty()
{
    for (TAnalysedGroupItem* item : analysedItems())
        item->markRegionsDirty(true);
}

// The geometric ratio kind takes its control mean and responses as the arithmetic one does.
void TAnalysedGroup::computeResponses()
{
    mChanged = false;
    mControlMean = 0.0;
    const QList<TAnalysedGroupItem*> items = analysedItems();
    for (TAnalysedGroupItem* item : items)
        item->resetValues();
    if (!mMethod)
        return;
    mUseRatio = !mMethod->logDisplay();
    for (TAnalysedGroupItem* item : items)
        item->compute();
    const int metric = mMethod->metric();
    const bool ratio = metric == TAnalysisMethod::kArithmeticMeanRatio || metric == TAnalysisMethod::kGeometricMeanRatio;
    if (ratio)
    {
        double sum = 0.0;
        int n = 0;
        for (const TWellLocation& well : mMethod->controlList())
        {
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
        double response = item->value();
        if (metric == TAnalysisMethod::kConcentration)
            response = run->acquiredVolume() > 0.0 ? item->value() / run->acquiredVolume() : 0.0;
        else if (ratio)
        {
            if (mUseRatio)
                response = mControlMean > 0.0 ? item->value() / mControlMean : item->value();
            else
                response = item->value() - mControlMean;
        }
        item->setResponse(response);
    }
}

void TAnalysedGroup::slotMethodChanged()
{
    mChanged = true;
    emit signalGroupChanged();
}

void TAnalysedGroup::slotRegionChanged()
{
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
        mChanged = true;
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

// A global sub-region takes its region's placement each time it is prepared.
void TAnalysedGroup::slotSyncSubRegion(const TRegion* region, bool forceGlobal)
{
    if (!region)
        return;
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr;
        if (!subRegion || !(forceGlobal || subRegion->isGlobal()))
            continue;
        subRegion->setGlobal(true);
        item->markRegionsDirty(true);
        item->setDirty(true);
        mChanged = true;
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
        if (TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr)
            list.append(subRegion);
    }
}

void TAnalysedGroup::slotCheckIfAllSubRegionsAreGlobal(const TRegion* region, bool& global)
{
    for (TAnalysedGroupItem* item : analysedItems())
    {
        TSubRegionManager* subRegions = item->subRegionManager();
        if (TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(region) : nullptr)
            global = global && subRegion->isGlobal();
    }
}

void TAnalysedGroup::slotAnalysisMethodDestroyed()
{
    mMethod = nullptr;
    slotClearAllSubRegions();
    mChanged = true;
    emit signalGroupChanged();
}

void TAnalysedGroup::slotGroupDestroyed()
{
    setGroup(nullptr);
}
