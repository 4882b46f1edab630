/*
 * Sets up a pass over a run's event records and, in step with them, the region words of the item.
 * The constructor gathers the run, words and gate table once; slices then copy that state and move
 * their own cursors. Gate and region tests read the bits of the event last fetched, so
 * fetchRegionBits must come before them at each event.
 */
#include "model/TEventListIterator.h"

#include "kit/TParallelSlices.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <algorithm>
#include <cstring>

// The base covers every event from 0; the derived iterators narrow the range.
TEventListIterator::TEventListIterator(TGroupItem* item, const TGate* gate)
    : gate(gate)
{
    TRunItem* itemRun = item ? item->runItem() : nullptr;
    if (!itemRun || itemRun->parameterCount() <= 0)
        return;
    run = itemRun;
    // Pending compensation is applied before the parameter and its data pointer are taken, so the
    // pass reads compensated values.
    if (run->isCompensationPending())
        run->applyCompensation(false);
    parameterCount = run->parameterCount();
    parameter0 = run->parameter(0);
    data = mStart = parameter0.data;
    // Rounds down to whole 4-byte values: a size of 42 would give a stride of 40.
    stride = run->eventSize() & ~3;
    firstEvent = run->eventLimit();
    count = data ? run->eventCount() : 0;
    if (TAnalysedGroupItem* analysed = item->asAnalysedGroupItem())
    {
        // Growing the words can move their array, so this must precede taking the pointer below.
        analysed->ensureEventWords();
        regionManager = analysed->regionManager();
    }
    bits = mBitsStart = item->eventWords();
    if (regionManager && bits && gate)
    {
        const TGateManager* manager = gate->gateManager();
        lookupTable = manager ? manager->lookupTable() : nullptr;
        gateBit = gate->bit();
    }
    else
    {
        // Without a gate, words or region manager there is nothing to test, and every event
        // passes. With a manager the words are kept, so region tests still work.
        this->gate = nullptr;
        if (!regionManager)
            bits = mBitsStart = nullptr;
    }
}

TEventListIterator::TEventListIterator(const TEventListIterator& whole, int first)
    : run(whole.run), parameter0(whole.parameter0), parameterCount(whole.parameterCount), gate(whole.gate),
      data(whole.data ? whole.data + qsizetype(first) * whole.stride : nullptr), firstEvent(whole.firstEvent),
      count(std::max(0, whole.count - first)), regionMask(whole.regionMask), lookupTable(whole.lookupTable),
      gateBit(whole.gateBit), bits(whole.bits ? whole.bits + first : nullptr), regionManager(whole.regionManager),
      stride(whole.stride), mStart(whole.mStart), mBitsStart(whole.mBitsStart)
{
}

TEventListIterator::~TEventListIterator() = default;

int TEventListIterator::sliceCount() const
{
    return TParallelSlices::count(count, kSliceEvents);
}

void TEventListIterator::runSlices(
    int slices, const std::function<void(TEventListIterator& part, int slice, int first)>& work) const
{
    TParallelSlices::run(0, count, slices, [&](int slice, long long first, long long end) {
        TEventListIterator part(*this, int(first));
        // The copy reaches to the end of the pass, so it is cut to the slice here. Threads may run
        // the work at once, so anything it shares needs its own protection.
        part.count = int(end - first);
        work(part, slice, int(first));
    });
}

bool TEventListIterator::isInRegion(const TRegion* region) const
{
    return !region || (currentBits & region->bit()) != 0;
}

bool TEventListIterator::passes(const TGate* other) const
{
    if (!other || !bits)
        return true;
    const TGateManager* manager = other->gateManager();
    const quint32* table = manager ? manager->lookupTable() : nullptr;
    return table && (table[currentBits & TGateManager::kTableMask] & other->bit()) != 0;
}

void TEventListIterator::seek(int event)
{
    // Counts from the start of the run's buffers, even in a slice, and leaves the current bits as
    // they were until the next fetch.
    data = mStart ? mStart + qsizetype(event) * stride : nullptr;
    bits = mBitsStart ? mBitsStart + event : nullptr;
}

void TEventListIterator::refreshRegionBits(TGroupItem* item)
{
    TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr;
    if (!analysed || !analysed->regionsDirty() || !regionManager || !run)
        return;
    regionManager->assignRegionBits(item);
    // Cleared only after the bits are assigned, so that later passes skip the work until something
    // marks them dirty again.
    analysed->markRegionsDirty(false);
}
