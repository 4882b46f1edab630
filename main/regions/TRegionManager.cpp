/*
 * Owns the regions of an analysis method in numbered slots, where the slot number decides each
 * region's bit in the event words. Regions enter through setRegion(), which takes ownership, wires
 * their signals to the manager's own and announces them so that sub-regions can follow. On removal
 * or replacement the slot is emptied and the sub-regions are told to go before the region is
 * deleted. Bits are assigned for a whole item or in parts, after each region's slot has been set
 * again. Loading takes two steps: readXML() fills the slots with signals blocked, then
 * resolveXML() unblocks them and announces the result.
 */
#include "regions/TRegionManager.h"

#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegion.h"

#include <algorithm>
#include <vector>

TRegionManager::TRegionManager(QObject* parent)
    : QObject(parent)
    , mSlots(kSlotCount, nullptr)
{
}

// The analysed groups drop their sub-regions while the regions still exist.
TRegionManager::~TRegionManager()
{
    emit signalClearAllSubRegions();
    for (TRegion*& region : mSlots)
    {
        // The regions are also children of the manager. Deleting one takes it off the child list,
        // so QObject's destructor does not delete it again.
        delete region;
        region = nullptr;
    }
}

TRegion* TRegionManager::findRegion(const QString& name) const
{
    for (TRegion* region : mSlots)
    {
        if (region && region->name() == name)
            return region;
    }
    return nullptr;
}

// Finds the lowest empty slot, adding one if the list is shorter than kSlotCount, and answers -1
// when all are taken. The slot is not reserved: a second call gives the same index until a region
// is set there.
int TRegionManager::freeIndex()
{
    for (int i = 0; i < mSlots.size(); ++i)
    {
        if (!mSlots[i])
            return i;
    }
    if (mSlots.size() < kSlotCount)
    {
        mSlots.append(nullptr);
        return int(mSlots.size()) - 1;
    }
    return -1;
}

QString TRegionManager::newRegionName()
{
    const int index = freeIndex();
    if (index < 0)
        return {};
    // With slot 2 free the search starts at R3 and goes on to R4 if that name is in use. It always
    // ends, since the regions hold only a limited number of names.
    for (int n = index + 1;; ++n)
    {
        const QString name = QStringLiteral("R%1").arg(n);
        if (!findRegion(name))
            return name;
    }
}

void TRegionManager::setEditable(bool editable)
{
    mEditable = editable;
}

TRegionManager* TRegionManager::clone() const
{
    auto* copy = new TRegionManager;
    // Each copy goes into the same slot as its source, so both have the same bit. A kind whose
    // clone() gives null leaves its slot empty.
    for (int i = 0; i < mSlots.size(); ++i)
    {
        if (mSlots[i])
        {
            if (TRegion* region = mSlots[i]->clone())
                copy->setRegion(region, i);
        }
    }
    return copy;
}

TRegion* TRegionManager::setRegion(TRegion* region, int index)
{
    // On a null result the manager has not taken the region, so it still belongs to the caller.
    if (!region || index < 0 || index >= mSlots.size())
        return nullptr;
    // Setting the region that is already in the slot must not delete it. For another one the slot
    // is emptied first, so a listener that looks it up during the signal finds null rather than
    // the outgoing region.
    if (TRegion* old = mSlots[index]; old && old != region)
    {
        // The analysed groups drop the old region's sub-regions while it still exists.
        mSlots[index] = nullptr;
        emit signalDeleteSubRegion(old);
        delete old;
    }
    // Drops every connection made from the region's signals, not only the manager's, so that
    // setting a region twice does not forward its signals twice. Others who listen to the region,
    // such as its tree item, must connect after this call.
    region->disconnect();
    region->setParent(this);
    region->setSlot(index);
    mSlots[index] = region;
    connect(region, &TRegion::signalRegionChanged, this, &TRegionManager::slotRegionChanged);
    connect(region, &TRegion::signalRegionChanging, this, &TRegionManager::slotRegionChanging);
    connect(region, &TRegion::signalNameChanged, this, &TRegionManager::slotNameChanged);
    connect(region, &TRegion::signalColorChanged, this, &TRegionManager::slotColorChanged);
    connect(region, &TRegion::signalParametersChanged, this, &TRegionManager::slotParametersChanged);
    // Sent once the parent, slot and bit are in place, so a listener can already use them.
    emit signalAppendSubRegion(region);
    emit signalRegionManagerChanged();
    return region;
}

TRegion* TRegionManager::regionAt(int index) const
{
    return index >= 0 && index < mSlots.size() ? mSlots[index] : nullptr;
}

// The analysed groups drop their sub-regions before the region goes.
void TRegionManager::removeRegion(int index)
{
    if (index < 0 || index >= mSlots.size())
        return;
    TRegion* region = mSlots[index];
    // Emptied before the signal and the delete, so no lookup during either of them can return the
    // region.
    mSlots[index] = nullptr;
    emit signalDeleteSubRegion(region);
    delete region;
    emit signalRegionManagerChanged();
}

void TRegionManager::removeRegion(TRegion* region)
{
    // A region that is not in a slot of this manager is left alone and is not deleted.
    const int index = region ? int(mSlots.indexOf(region)) : -1;
    if (index >= 0)
        removeRegion(index);
}

// The slots themselves stay, only empty. signalRegionManagerChanged is not sent, so a caller that
// needs it has to send it.
void TRegionManager::clear()
{
    emit signalClearAllSubRegions();
    for (TRegion*& region : mSlots)
    {
        delete region;
        region = nullptr;
    }
}

void TRegionManager::assignRegionBits(TGroupItem* item)
{
    TRunItem* run = item ? item->runItem() : nullptr;
    // Marking needs a run with events and data for its first parameter; otherwise the event words
    // stay untouched.
    if (!run || run->eventCount() <= 0 || !run->parameter(0).data)
        return;
    std::vector<TRegion*> regions;
    for (int i = 0; i < mSlots.size(); ++i)
    {
        if (TRegion* region = mSlots[i])
        {
            // The bit is derived from the slot again just before marking, so the two cannot
            // disagree.
            region->setSlot(i);
            regions.push_back(region);
        }
    }
    TRegion::updateEventBitsTogether(item, regions);
}

int TRegionManager::assignRegionBitsPart(TGroupItem* item, int slot, int first, int events, quint64 since)
{
    TRegion* region = regionAt(slot);
    TRunItem* run = item ? item->runItem() : nullptr;
    // 0 has the same meaning as in updateEventBitsPart(): there is nothing to mark.
    if (!region || !run || run->eventCount() <= 0 || !run->parameter(0).data)
        return 0;
    region->setSlot(slot);
    return region->updateEventBitsPart(item, first, events, since);
}

int TRegionManager::nextHistogramLabelHeight()
{
    // Labels spread out in turn above and below 50: for n from 0 to 5 the heights are 50, 50, 57,
    // 43, 64 and 36.
    const int n = mHistogramLabelCounter++;
    const int step = 7 * (n / 2);
    return n % 2 == 0 ? 50 + step : 50 - step;
}

// Compares only the start of the type, with case, so a longer type name that begins with one of
// these words also matches. The new region has no parent and belongs to the caller.
TRegion* TRegionManager::createRegion(const QString& type)
{
    if (type.startsWith(QLatin1String("histogram")))
        return new THistRegion;
    if (type.startsWith(QLatin1String("elliptic")))
        return new TEllipticRegion;
    if (type.startsWith(QLatin1String("rectangle")))
        return new TRectRegion;
    if (type.startsWith(QLatin1String("QuadStat")))
        return new TQuadRegion;
    if (type.startsWith(QLatin1String("polygon")))
        return new TPolyRegion;
    return nullptr;
}

void TRegionManager::writeXML(QDomDocument& document, QDomNode parent, QVariant context)
{
    QDomElement element = document.createElement(QStringLiteral("regionManager"));
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    parent.appendChild(element);
    // Empty slots write nothing. The gaps survive a reload because each region carries its own
    // index.
    for (TRegion* region : mSlots)
    {
        if (region)
            region->writeXML(document, element, context);
    }
}

void TRegionManager::writeDocument(QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("ZarvoPlenwickRegionManager"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("appName"), QStringLiteral("ZarvoPlenwick"));
    root.setAttribute(QStringLiteral("appVersion"), QStringLiteral("0.5d6"));
    document.appendChild(root);
    writeXML(document, root, QVariant());
}

// Unknown kinds, missing or out-of-range indices and regions whose values exceed the readers' bounds are
// skipped; a later element with the same index replaces the earlier region.
void TRegionManager::readXML(QDomDocument& document, QDomElement element, QVariant context)
{
    // On return the blocker restores the state it found, so a manager whose signals were already
    // blocked by the caller stays silent until resolveXML().
    const QSignalBlocker blocker(this);
    clear();
    if (element.hasAttribute(QStringLiteral("objectName")))
        setObjectName(element.attribute(QStringLiteral("objectName")));
    for (QDomElement child = element.firstChildElement(QStringLiteral("region")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("region")))
    {
        if (!child.hasAttribute(QStringLiteral("regionIndex")) || !child.hasAttribute(QStringLiteral("type")))
            continue;
        const int index = child.attribute(QStringLiteral("regionIndex")).toInt();
        if (index < 0 || index >= kSlotCount)
            continue;
        TRegion* region = createRegion(child.attribute(QStringLiteral("type")));
        if (!region)
            continue;
        region->readXML(document, child, context);
        if (!region->readAccepted())
        {
            delete region;
            continue;
        }
        // setRegion() refuses an index past the end of the list, so the list is grown first.
        while (mSlots.size() <= index)
            mSlots.append(nullptr);
        setRegion(region, index);
    }
}

void TRegionManager::resolveXML(QDomDocument& document, QDomElement element, QVariant context)
{
    // Works on a copy of the list, so the loop stays valid if resolving a region changes the
    // slots.
    const QVector<TRegion*> regions = mSlots;
    for (TRegion* region : regions)
    {
        if (region)
            region->resolveXML(document, element, context);
    }
    // Unblocks whatever the state was. It has to come before the two signals, or they would be
    // lost.
    blockSignals(false);
    emit signalRegionManagerChanged();
    emit signalRegionChanged();
}

TRegion* TRegionManager::findQuadRegion(const QString& xParameter, const QString& yParameter) const
{
    if (xParameter.isEmpty() || yParameter.isEmpty())
        return nullptr;
    // The order of the parameters counts: a region on A and B is not found for B and A. With
    // several matches the lowest slot wins.
    for (TRegion* region : mSlots)
    {
        if (region && region->regionKind() == 3 && region->xParameter() == xParameter &&
            region->yParameter() == yParameter)
            return region;
    }
    return nullptr;
}

// The manager sits under the gate manager, which sits under the method.
TAnalysisMethod* TRegionManager::analysisMethod() const
{
    QObject* gateManager = parent();
    // Null when the manager has no parent, or when the object above that parent is not a method.
    return gateManager ? qobject_cast<TAnalysisMethod*>(gateManager->parent()) : nullptr;
}

void TRegionManager::slotRegionChanged()
{
    emit signalRegionChanged();
}

void TRegionManager::slotRegionChanging()
{
    emit signalRegionChanging();
}

void TRegionManager::slotNameChanged()
{
    emit signalNameChanged();
}

void TRegionManager::slotColorChanged()
{
    emit signalColorChanged();
}

void TRegionManager::slotParametersChanged()
{
    emit signalParametersChanged();
}

void TRegionManager::slotSyncSubRegion(const TRegion* region, bool forceGlobal)
{
    emit signalSyncSubRegion(region, forceGlobal);
}

// For callers that give only the region; it always forces the global state.
void TRegionManager::slotSyncSubRegion(const TRegion* region)
{
    emit signalSyncSubRegion(region, true);
}

void TRegionManager::slotFindAllSubRegions(const TRegion* region, TSubRegionList& list)
{
    // The receivers add to the caller's list by reference, so they must be connected directly for
    // it to be filled when this returns.
    emit signalFindAllSubRegions(region, list);
}

void TRegionManager::checkIfAllSubRegionsAreGlobal(const TRegion* region, bool& global)
{
    // The answer comes back through the reference. With no receiver connected, global keeps the
    // value the caller gave it.
    emit signalCheckIfAllSubRegionsAreGlobal(region, global);
}
