#include "model/TAnalysedGroupItem.h"

#include "model/TAnalysedGroup.h"
#include "model/TRunItem.h"
#include "model/TRunItemCursor.h"
#include "model/TStatIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Statistics count the events after the run's leading skipped events.
constexpr bool kAfterLimit = true;

bool isTimeName(const QString& name)
{
    return name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
}

// A sum of values and their number; a large run's slices add theirs in the order of the slices.
struct TValueSum
{
    double sum = 0.0;
    qint64 n = 0;
};

void addSum(TValueSum& total, const TValueSum& part)
{
    total.sum += part.sum;
    total.n += part.n;
}

// A quadrant region takes the quadrant of the call; other kinds keep their own selector.
quint32 selectorFor(const TRegion* region, quint32 quadrant)
{
    if (!region)
        return 0;
    return region->regionKind() == 3 ? quadrant : region->flags();
}

struct TTakenCounts
{
    qint64 taken = 0;
    qint64 inDenominator = 0;
};

// The events of one run's pass that are taken (passing its gate and inside the sub-region when there is
// one) and, with a table, those passing the denominator's gate too. Whole numbers add up the same in any
// order, so a large run is shared by a few threads, each through its own view of the pass. With the
// region's bit (its bits in the words current), or without a sub-region, the words alone tell and the
// event records are not read.
TTakenCounts countTaken(const TEventListIterator& it, const TSubRegion* subRegion, quint32 selector,
                        quint32 regionBit, const quint32* denominatorTable, quint32 denominatorBit, bool denominator)
{
    // As TEventListIterator::passes tells: every event passes on an item without region words.
    const bool wordless = it.bits == nullptr;
    auto countWords = [&](const TEventListIterator& part) {
        TTakenCounts counts;
        const quint32* const words = part.bits;
        for (int i = 0; i < part.count; ++i)
        {
            const quint32 word = words[i];
            const quint32 regionBits = TRegionManager::regionBits(word & part.regionMask);
            if (part.regionBitsPass(regionBits) && (regionBit == 0 || (word & regionBit) != 0))
                ++counts.taken;
            if (denominator && denominatorTable &&
                (denominatorTable[regionBits & TGateManager::kTableMask] & denominatorBit) != 0)
                ++counts.inDenominator;
        }
        return counts;
    };
    auto countRange = [&](TEventListIterator& part, long long first, long long end) {
        TTakenCounts counts;
        for (long long i = first; i < end; ++i)
        {
            if (part.fetchRegionBits() && (!subRegion || subRegion->contains(part, selector)))
                ++counts.taken;
            if (denominator &&
                (wordless || (denominatorTable &&
                              (denominatorTable[part.currentBits & TGateManager::kTableMask] & denominatorBit) != 0)))
                ++counts.inDenominator;
            part.advance();
        }
        return counts;
    };
    const int slices = it.sliceCount();
    std::vector<TTakenCounts> counts(size_t(std::max(slices, 1)));
    const bool byWords = !wordless && (!subRegion || regionBit != 0);
    it.runSlices(slices, [&](TEventListIterator& part, int slice, int) {
        counts[size_t(slice)] = byWords ? countWords(part) : countRange(part, 0, part.count);
    });
    TTakenCounts total;
    for (const TTakenCounts& c : counts)
    {
        total.taken += c.taken;
        total.inDenominator += c.inDenominator;
    }
    return total;
}

// The region's bit when the member's words hold it current for the pass's events: the sub-region need not
// test each event again. 0 otherwise, or without a sub-region.
quint32 currentRegionBit(TGroupItem* member, const TEventListIterator& it, const TSubRegion* subRegion,
                         quint32 selector)
{
    TAnalysedGroupItem* analysed = member->asAnalysedGroupItem();
    if (!subRegion || !analysed || !it.bits || !it.run)
        return 0u;
    const TRegion* region = subRegion->region();
    return analysed->regionBitsCurrent(region, subRegion, selector, it.run->eventCount() - it.count) ? region->bit()
                                                                                                    : 0u;
}

// The counts over every run the item covers, adding the events gone through to all; false when a run's
// sub-region cannot be prepared. The denominator's table and bit are taken once, not for every event.
bool countRuns(TGroupItem* item, const TRegion* region, quint32 selector, const TGate* gate,
               const TGate* denominatorGate, TTakenCounts& total, qint64& all)
{
    const TGateManager* denominatorManager = denominatorGate ? denominatorGate->gateManager() : nullptr;
    const quint32* denominatorTable = denominatorManager ? denominatorManager->lookupTable() : nullptr;
    const quint32 denominatorBit = denominatorGate ? denominatorGate->bit() : 0u;
    TRunItemCursor cursor(item);
    for (; TGroupItem* member = cursor.current(); ++cursor.position)
    {
        TStatIterator it(member, gate, kAfterLimit);
        if (!it.run)
            continue;
        TSubRegionManager* subRegions = member->subRegionManager();
        TSubRegion* subRegion = region && subRegions ? subRegions->findSubRegion(region) : nullptr;
        if (subRegion && !subRegion->prepare(it))
            return false;
        all += it.count;
        const TTakenCounts counts = countTaken(it, subRegion, selector, currentRegionBit(member, it, subRegion, selector),
                                               denominatorTable, denominatorBit, denominatorGate != nullptr);
        total.taken += counts.taken;
        total.inDenominator += counts.inDenominator;
    }
    return true;
}
} // namespace

struct TAnalysedGroupItem::ParameterPlace
{
    int offset = 0;
    float scale = 1.0f;
    bool scaled = false;
};

TAnalysedGroupItem::TAnalysedGroupItem(const TGroupItem& source)
    : TGroupItem(source)
    , mSubRegions(new TSubRegionManager(this))
{
    ensureEventWords();
}

TAnalysedGroupItem::TAnalysedGroupItem(const TAnalysedGroupItem& source)
    : TGroupItem(source)
    , mResponse(source.mResponse)
    , mValue(source.mValue)
    , mSubRegions(new TSubRegionManager(this))
    , mSourceItem(const_cast<TAnalysedGroupItem*>(&source))
{
    ensureEventWords();
}

TAnalysedGroupItem::~TAnalysedGroupItem() = default;

TObjectItem* TAnalysedGroupItem::clone() const
{
    return new TAnalysedGroupItem(*this);
}

// The acquisition run refreshes all its events again once the regions change; bits just made current leave
// its limit alone, so that the next refresh takes only the newer events.
void TAnalysedGroupItem::markRegionsDirty(bool dirty)
{
    mRegionsDirty = dirty;
    mRegionSlotsMarked = 0;
    mRegionEventsMarked = 0;
    if (!dirty)
        return;
    forgetRegionMarks();
    if (TAnalysedGroup* group = analysedGroup())
        group->noteChange();
    if (TRunItem* run = runItem())
        run->limitEvents(0);
}

void TAnalysedGroupItem::setDirty(bool dirty)
{
    mDirty = dirty;
    if (!dirty)
        return;
    if (TAnalysedGroup* group = analysedGroup())
        group->noteChange();
}

void TAnalysedGroupItem::setComputedValue(double value)
{
    resetValues();
    mValue = value;
    mDirty = false;
}

void TAnalysedGroupItem::resetValues()
{
    mResponse = 0.0;
    mValue = 0.0;
}

bool TAnalysedGroupItem::isPoolHead() const
{
    return mPoolHead == this;
}

bool TAnalysedGroupItem::isPooled() const
{
    return !mPoolHead.isNull();
}

TAnalysedGroupItem* TAnalysedGroupItem::poolHead() const
{
    return mPoolHead;
}

QList<TAnalysedGroupItem*> TAnalysedGroupItem::poolMembers() const
{
    QList<TAnalysedGroupItem*> members;
    for (const QPointer<TAnalysedGroupItem>& member : mPoolMembers)
    {
        if (member)
            members.append(member);
    }
    return members;
}

void TAnalysedGroupItem::setPoolMembers(const QList<TAnalysedGroupItem*>& members)
{
    if (TAnalysedGroup* group = analysedGroup())
        group->noteChange();
    for (const QPointer<TAnalysedGroupItem>& old : mPoolMembers)
    {
        if (old && old->mPoolHead == this)
            old->mPoolHead = nullptr;
    }
    mPoolMembers.clear();
    mPoolHead = nullptr;
    if (members.isEmpty())
        return;
    mPoolHead = this;
    mPoolMembers.append(this);
    for (TAnalysedGroupItem* member : members)
    {
        if (!member || member == this)
            continue;
        member->mPoolHead = this;
        mPoolMembers.append(member);
    }
    mDirty = true;
}

TAnalysedGroup* TAnalysedGroupItem::analysedGroup() const
{
    return qobject_cast<TAnalysedGroup*>(parent());
}

TAnalysedGroupItem* TAnalysedGroupItem::asAnalysedGroupItem()
{
    return this;
}

TAnalysisMethod* TAnalysedGroupItem::analysisMethod() const
{
    TAnalysedGroup* group = analysedGroup();
    return group ? group->analysisMethod() : nullptr;
}

TRegionManager* TAnalysedGroupItem::regionManager() const
{
    TAnalysedGroup* group = analysedGroup();
    return group ? group->regionManager() : nullptr;
}

TGateManager* TAnalysedGroupItem::gateManager() const
{
    TAnalysedGroup* group = analysedGroup();
    return group ? group->gateManager() : nullptr;
}

TSubRegionManager* TAnalysedGroupItem::subRegionManager() const
{
    return mSubRegions;
}

quint32* TAnalysedGroupItem::eventWords() const
{
    if (!mOwnsEventWords)
        return mExternalWords;
    return mEventWords.empty() ? nullptr : const_cast<quint32*>(mEventWords.data());
}

void TAnalysedGroupItem::setEventScratch(quint32* words)
{
    forgetRegionMarks();
    std::vector<quint32>().swap(mEventWords);
    mExternalWords = words;
    mOwnsEventWords = false;
}

// Two spare words past the last event, as readers of the array expect.
void TAnalysedGroupItem::ensureEventWords()
{
    TRunItem* run = runItem();
    if (!mOwnsEventWords || !run || run->eventCount() <= 0)
        return;
    const size_t needed = size_t(run->eventCount()) + 2;
    if (mEventWords.size() >= needed)
        return;
    try
    {
        mEventWords.resize(needed, 0u);
    }
    catch (const std::bad_alloc&)
    {
        std::vector<quint32>().swap(mEventWords);
        return;
    }
    mRegionsDirty = true;
    mRegionSlotsMarked = 0;
    mRegionEventsMarked = 0;
    forgetRegionMarks();
}

void TAnalysedGroupItem::forgetRegionMarks()
{
    mRegionMarks.fill(TRegionMark());
}

namespace
{
// The slot of a region of the item's method by its bit; -1 for a region outside it.
int regionSlot(const TRegionManager* regions, const TRegion* region)
{
    const quint32 bit = region ? region->bit() : 0u;
    if (!regions || !bit)
        return -1;
    const int slot = std::countr_zero(bit);
    return slot < TRegionManager::kSlotCount && regions->regionAt(slot) == region ? slot : -1;
}
} // namespace

void TAnalysedGroupItem::noteRegionMarked(const TRegion* region, const TSubRegion* subRegion, int first)
{
    const int slot = regionSlot(regionManager(), region);
    if (slot < 0)
        return;
    TRunItem* run = runItem();
    // A local sub-region changes without its region: only the bits of a global one are known to follow.
    if (!subRegion || !subRegion->isGlobal() || !region->geometry() || !run || !mOwnsEventWords)
    {
        mRegionMarks[size_t(slot)] = TRegionMark();
        return;
    }
    mRegionMarks[size_t(slot)] = TRegionMark{region, subRegion, region->generation(), region->flags(),
                                             subRegion->xOffset, subRegion->yOffset, first, run->eventCount()};
}

bool TAnalysedGroupItem::regionBitsCurrent(const TRegion* region, const TSubRegion* subRegion, quint32 selector,
                                           int first) const
{
    const int slot = regionSlot(regionManager(), region);
    const TRunItem* run = runItem();
    if (slot < 0 || !subRegion || !run || !mOwnsEventWords || mEventWords.empty() || !subRegion->isGlobal())
        return false;
    const TRegionMark& mark = mRegionMarks[size_t(slot)];
    return mark.region == region && mark.subRegion == subRegion && mark.generation == region->generation() &&
           mark.selector == selector && mark.selector == region->flags() && mark.xOffset == subRegion->xOffset &&
           mark.yOffset == subRegion->yOffset && mark.events == run->eventCount() && mark.first <= first;
}

bool TAnalysedGroupItem::refreshRegionWordsStep()
{
    for (TRunItemCursor cursor(this); TGroupItem* member = cursor.current(); ++cursor.position)
    {
        TAnalysedGroupItem* analysed = member->asAnalysedGroupItem();
        if (!analysed || !analysed->mRegionsDirty)
            continue;
        // As a pass over the events begins: a pending compensation applied, the words sized.
        const TEventListIterator pass(analysed, nullptr);
        TRegionManager* regions = pass.regionManager;
        if (!analysed->mRegionsDirty || !regions || !pass.run)
            continue;
        int slot = std::max(analysed->mRegionSlotsMarked, 0);
        while (slot < regions->count() && !regions->regionAt(slot))
            ++slot;
        TRegion* region = regions->regionAt(slot);
        if (!region || pass.run->eventCount() <= 0 || !pass.run->parameter(0).data)
        {
            analysed->markRegionsDirty(false);
            continue;
        }
        // A region begun part-way that is no longer the slot's is left; the next begins at its first event.
        if (slot != analysed->mRegionSlotsMarked || region != analysed->mMarkingRegion)
            analysed->mRegionEventsMarked = 0;
        if (analysed->mRegionEventsMarked == 0)
        {
            analysed->mMarkingRegion = region;
            analysed->mMarkingGeneration = region->generation();
        }
        const int covered = regions->assignRegionBitsPart(analysed, slot, analysed->mRegionEventsMarked, kMarkEvents,
                                                          analysed->mMarkingGeneration);
        analysed->mRegionSlotsMarked = slot;
        if (qint64(analysed->mRegionEventsMarked) + kMarkEvents < covered)
        {
            analysed->mRegionEventsMarked += kMarkEvents;
            return false;
        }
        analysed->mRegionEventsMarked = 0;
        const int next = slot + 1;
        analysed->mRegionSlotsMarked = next;
        // Up to date as soon as the last region is marked: a plot or statistic meanwhile uses the words as
        // they are instead of marking them all again.
        int left = next;
        while (left < regions->count() && !regions->regionAt(left))
            ++left;
        if (left >= regions->count())
            analysed->markRegionsDirty(false);
        return false;
    }
    return true;
}

void TAnalysedGroupItem::setResponse(double response)
{
    mResponse = response;
    if (TAnalysedGroup* group = analysedGroup())
        group->setDisplayChanged(true);
}

QString TAnalysedGroupItem::methodName() const
{
    TAnalysedGroup* group = analysedGroup();
    return group ? group->methodName() : QString();
}

void TAnalysedGroupItem::slotCompensationChanged()
{
    markRegionsDirty(true);
    mDirty = true;
    if (TAnalysedGroup* group = analysedGroup())
        group->setChanged(true);
}

// The geometric kinds take the mean of the stored logarithms back to linear units; the ratio kinds differ
// from the plain ones only in the group's curve.
void TAnalysedGroupItem::compute()
{
    resetValues();
    TAnalysedGroup* group = analysedGroup();
    TAnalysisMethod* method = analysisMethod();
    if (method && runItem() && group)
    {
        const QString parameter = method->meanParamString();
        TGate* statGate = method->statGate();
        switch (method->metric())
        {
        case TAnalysisMethod::kPercent:
            mValue = computePercent(nullptr, 0, statGate, method->controlGate());
            break;
        case TAnalysisMethod::kCount:
        case TAnalysisMethod::kConcentration:
            mValue = computeCount(nullptr, 0, statGate);
            break;
        case TAnalysisMethod::kArithmeticMean:
        case TAnalysisMethod::kArithmeticMeanRatio:
            mValue = computeMean(parameter, nullptr, 0, statGate, group->useRatio());
            break;
        case TAnalysisMethod::kGeometricMean:
        case TAnalysisMethod::kGeometricMeanRatio:
            mValue = computeMean(parameter, nullptr, 0, statGate, true);
            break;
        case TAnalysisMethod::kMedian:
            mValue = computeMedian(parameter, nullptr, 0, statGate, group->useRatio());
            break;
        case TAnalysisMethod::kMode:
            mValue = computeMode(parameter, nullptr, 0, statGate);
            break;
        default:
            break;
        }
    }
    mDirty = false;
}

void TAnalysedGroupItem::computeIfDirty()
{
    if (mDirty)
        compute();
}

bool TAnalysedGroupItem::hasRunAndRegions() const
{
    return runItem() && mSubRegions;
}

bool TAnalysedGroupItem::isLogarithmic(const QString& parameter) const
{
    TRunItem* run = runItem();
    return run && run->parameterByName(parameter).decades > 0.0;
}

// Walks the events of every run behind the item that pass the gate and lie in the run's sub-region of the
// region. runStart(run, iterator) prepares a run and may refuse it, which ends the walk with false.
// event(part, iterator) takes an event into a part of the result. A run too small to share goes into total
// itself; with shared, a large run's events are shared by a few threads, each taking its slice's events in
// order into a part of its own, partOf(total, first) made on that thread for the slice from the run's event
// first on, and the parts are then merged into total in the order of the slices (merge(total, part)).
template <typename Part, typename RunStart, typename PartOf, typename Event, typename Merge>
bool TAnalysedGroupItem::forEachTaken(const TRegion* region, quint32 quadrant, const TGate* gate, bool shared,
                                      Part& total, RunStart&& runStart, PartOf&& partOf, Event&& event,
                                      Merge&& merge)
{
    if (!hasRunAndRegions())
        return false;
    const quint32 selector = selectorFor(region, quadrant);
    TRunItemCursor cursor(this);
    for (; TGroupItem* member = cursor.current(); ++cursor.position)
    {
        TStatIterator it(member, gate, kAfterLimit);
        if (!it.run)
            continue;
        if (!runStart(it.run, it))
            return false;
        TSubRegionManager* subRegions = member->subRegionManager();
        TSubRegion* subRegion = region && subRegions ? subRegions->findSubRegion(region) : nullptr;
        if (subRegion && !subRegion->prepare(it))
            return false;
        const quint32 regionBit = currentRegionBit(member, it, subRegion, selector);
        auto walk = [&](TEventListIterator& part, Part& into) {
            if (regionBit)
            {
                for (int i = 0; i < part.count; ++i)
                {
                    if (part.fetchRegionBits() && (*part.bits & regionBit) != 0)
                        event(into, part);
                    part.advance();
                }
            }
            else if (subRegion)
            {
                for (int i = 0; i < part.count; ++i)
                {
                    if (part.fetchRegionBits() && subRegion->contains(part, selector))
                        event(into, part);
                    part.advance();
                }
            }
            else
            {
                for (int i = 0; i < part.count; ++i)
                {
                    if (part.fetchRegionBits())
                        event(into, part);
                    part.advance();
                }
            }
        };
        const int slices = shared ? it.sliceCount() : 1;
        if (slices <= 1)
        {
            walk(it, total);
            continue;
        }
        std::vector<Part> parts(static_cast<size_t>(slices));
        it.runSlices(slices, [&](TEventListIterator& part, int slice, int first) {
            parts[size_t(slice)] = partOf(total, first);
            walk(part, parts[size_t(slice)]);
        });
        for (Part& part : parts)
            merge(total, part);
    }
    return true;
}

// The parameter's value of every event taken, as forEachTaken takes events; "Time" in seconds by the run's
// time step.
template <typename Part, typename PartOf, typename Event, typename Merge>
bool TAnalysedGroupItem::forEachValue(const QString& parameter, const TRegion* region, quint32 quadrant,
                                      const TGate* gate, bool shared, Part& total, PartOf&& partOf, Event&& event,
                                      Merge&& merge)
{
    ParameterPlace place;
    auto runStart = [&](TRunItem* run, const TEventListIterator&) {
        const int index = run->parameterIndex(parameter);
        if (index < 0)
            return false;
        place.offset = run->parameter(index).byteOffset;
        place.scaled = isTimeName(parameter);
        place.scale = place.scaled ? float(run->keyword(QStringLiteral("$TIMESTEP")).toDouble()) : 1.0f;
        return true;
    };
    return forEachTaken(region, quadrant, gate, shared, total, runStart, partOf,
                        [&](Part& part, const TEventListIterator& it) {
                            float value;
                            std::memcpy(&value, it.data + place.offset, sizeof value);
                            event(part, place.scaled ? value * place.scale : value);
                        },
                        merge);
}

// The same on the calling thread alone, every value in the order of the events.
template <typename Event>
bool TAnalysedGroupItem::forEachValue(const QString& parameter, const TRegion* region, quint32 quadrant,
                                      const TGate* gate, Event&& event)
{
    struct None
    {
    };
    None none;
    return forEachValue(
        parameter, region, quadrant, gate, false, none, [](const None&, int) { return None(); },
        [&](None&, float value) { event(value); }, [](None&, None&) {});
}

QString TAnalysedGroupItem::missingInput(const QString& parameter, const TRegion* region)
{
    TRunItemCursor cursor(this);
    for (; TGroupItem* member = cursor.current(); ++cursor.position)
    {
        TRunItem* run = member->runItem();
        if (!run)
            continue;
        if (!parameter.isEmpty() && run->parameterIndex(parameter) < 0)
            return QStringLiteral("parameter %1").arg(parameter);
        if (!region)
            continue;
        TSubRegionManager* subRegions = member->subRegionManager();
        if (!subRegions || !subRegions->findSubRegion(region))
            return QStringLiteral("region %1").arg(region->name());
        for (const QString& axis : {region->xParameter(), region->yParameter()})
        {
            if (!axis.isEmpty() && run->parameterIndex(axis) < 0)
                return QStringLiteral("parameter %1 of region %2").arg(axis, region->name());
        }
    }
    return QString();
}

double TAnalysedGroupItem::computeMean(const QString& parameter, const TRegion* region, quint32 quadrant,
                                       const TGate* gate, bool geometric)
{
    try
    {
        TValueSum total;
        if (!forEachValue(
                parameter, region, quadrant, gate, true, total, [](const TValueSum&, int) { return TValueSum(); },
                [](TValueSum& part, float value) {
                    part.sum += value;
                    ++part.n;
                },
                addSum))
            return 0.0;
        const double mean = total.n > 0 ? total.sum / double(total.n) : 0.0;
        if (geometric && mean != 0.0 && isLogarithmic(parameter))
            return std::pow(10.0, mean);
        return mean;
    }
    catch (...)
    {
        return 0.0;
    }
}

// The upper of the two middle values for an even count: no averaging.
double TAnalysedGroupItem::computeMedian(const QString& parameter, const TRegion* region, quint32 quadrant,
                                         const TGate* gate, bool geometric)
{
    try
    {
        if (!hasRunAndRegions())
            return 0.0;
        qint64 capacity = 0;
        TRunItemCursor cursor(this);
        for (; TGroupItem* member = cursor.current(); ++cursor.position)
        {
            if (TRunItem* run = member->runItem())
                capacity += std::max(0, run->eventCount());
        }
        if (capacity <= 0)
            return 0.0;
        // Values in the order of the events: a slice writes from its first event's place on and is moved
        // down behind the slices before it.
        const std::unique_ptr<float[]> values(new float[size_t(capacity)]);
        struct TValues
        {
            float* out = nullptr;
            qint64 n = 0;
        };
        TValues total{values.get(), 0};
        if (!forEachValue(
                parameter, region, quadrant, gate, true, total,
                [](const TValues& all, int first) { return TValues{all.out + all.n + first, 0}; },
                [](TValues& part, float value) { part.out[part.n++] = value; },
                [](TValues& all, const TValues& part) {
                    if (part.n > 0)
                        std::memmove(all.out + all.n, part.out, size_t(part.n) * sizeof(float));
                    all.n += part.n;
                }))
            return 0.0;
        double median = 0.0;
        if (total.n > 0)
        {
            float* const middle = values.get() + total.n / 2;
            std::nth_element(values.get(), middle, values.get() + total.n);
            median = *middle;
        }
        if (geometric && isLogarithmic(parameter))
            return std::pow(10.0, median);
        return median;
    }
    catch (...)
    {
        return 0.0;
    }
}

// The spread of a logarithmic parameter is taken on its linear partner.
double TAnalysedGroupItem::computePercentCV(const QString& parameter, const TRegion* region, quint32 quadrant,
                                            const TGate* gate)
{
    try
    {
        TRunItem* run = runItem();
        if (!run || !mSubRegions)
            return 0.0;
        QString linear = parameter;
        const int index = run->parameterIndex(parameter);
        if (index >= 0 && run->parameter(index).decades > 0.0)
            linear = run->parameterName(run->linearParameterIndex(index));
        const double mean = computeMean(linear, region, quadrant, gate, false);
        if (mean <= 0.0)
            return 0.0;
        TValueSum total;
        if (!forEachValue(
                linear, region, quadrant, gate, true, total, [](const TValueSum&, int) { return TValueSum(); },
                [mean](TValueSum& part, float value) {
                    const double d = double(value) - mean;
                    part.sum += d * d;
                    ++part.n;
                },
                addSum))
            return 0.0;
        if (total.n <= 1)
            return 0.0;
        return std::fabs(std::sqrt(total.sum / double(total.n - 1))) / mean * 100.0;
    }
    catch (...)
    {
        return 0.0;
    }
}

double TAnalysedGroupItem::computeCount(const TRegion* region, quint32 quadrant, const TGate* gate)
{
    if (!hasRunAndRegions())
        return 0.0;
    if (!region && !gate)
    {
        double total = 0.0;
        TRunItemCursor cursor(this);
        for (; TGroupItem* member = cursor.current(); ++cursor.position)
        {
            if (TRunItem* run = member->runItem())
                total += run->eventCount();
        }
        return total;
    }
    TTakenCounts counts;
    qint64 all = 0;
    if (!countRuns(this, region, selectorFor(region, quadrant), gate, nullptr, counts, all))
        return 0.0;
    return double(counts.taken);
}

double TAnalysedGroupItem::computeConcentration(const TRegion* region, quint32 quadrant, const TGate* gate)
{
    if (!hasRunAndRegions())
        return 0.0;
    double volume = 0.0;
    TRunItemCursor cursor(this);
    for (; TGroupItem* member = cursor.current(); ++cursor.position)
    {
        if (TRunItem* run = member->runItem())
            volume += run->acquiredVolume();
    }
    if (volume <= 0.0)
        return 0.0;
    return computeCount(region, quadrant, gate) * 1000.0 / volume;
}

// The denominator gate is tested on every event the iterators go through, whatever the numerator's gate.
double TAnalysedGroupItem::computePercent(const TRegion* region, quint32 quadrant, const TGate* gate,
                                          const TGate* denominatorGate)
{
    if (!hasRunAndRegions())
        return 0.0;
    if (!region && !gate && !denominatorGate)
        return computeCount(nullptr, 0, nullptr) > 0.0 ? 100.0 : 0.0;
    TTakenCounts counts;
    qint64 all = 0;
    if (!countRuns(this, region, selectorFor(region, quadrant), gate, denominatorGate, counts, all))
        return 0.0;
    const qint64 divisor = denominatorGate ? counts.inDenominator : all;
    return divisor > 0 ? double(counts.taken) * 100.0 / double(divisor) : 0.0;
}

// Two passes: the range of the values taken, then their histogram.
double TAnalysedGroupItem::computeMode(const QString& parameter, const TRegion* region, quint32 quadrant,
                                       const TGate* gate)
{
    try
    {
        constexpr int kBins = 256;
        float low = 0.0f;
        float high = 0.0f;
        qint64 n = 0;
        if (!forEachValue(parameter, region, quadrant, gate, [&](float value) {
                if (n == 0 || value < low)
                    low = value;
                if (n == 0 || value > high)
                    high = value;
                ++n;
            }))
            return 0.0;
        if (n == 0)
            return 0.0;
        if (!(high > low))
            return low;
        std::array<qint64, kBins> bins {};
        const double width = (double(high) - double(low)) / kBins;
        forEachValue(parameter, region, quadrant, gate, [&](float value) {
            const int bin = std::min(kBins - 1, int((double(value) - low) / width));
            ++bins[size_t(std::max(0, bin))];
        });
        const auto fullest = std::max_element(bins.begin(), bins.end()) - bins.begin();
        return double(low) + (double(fullest) + 0.5) * width;
    }
    catch (...)
    {
        return 0.0;
    }
}
