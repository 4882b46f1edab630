// Walks the compensated events of an item's run with their region bits, telling whether each event passes
// a gate by its manager's lookup table. Made on the stack for one pass: fetchRegionBits, read at data,
// advance, count times.
#pragma once

#include "model/TParamInfo.h"
#include "model/TRegionBits.h"

#include <QtGlobal>

#include <cstring>
#include <functional>

class TGate;
class TGroupItem;
class TRegion;
class TRegionManager;
class TRunItem;

class TEventListIterator
{
public:
    TEventListIterator(TGroupItem* item, const TGate* gate);
    virtual ~TEventListIterator();

    // The same pass from its event first on, for a thread taking a slice of it: nothing is looked up again.
    TEventListIterator(const TEventListIterator& whole, int first);
    TEventListIterator(const TEventListIterator&) = delete;
    TEventListIterator& operator=(const TEventListIterator&) = delete;

    static constexpr int kPrefetchRecords = 16;
    // A pass over at least this many events is shared by a few threads: one thread alone cannot draw the
    // records from memory as fast as they are read.
    static constexpr long long kSliceEvents = 100000;

    // The slices a pass is cut into: one below kSliceEvents events.
    int sliceCount() const;
    // Calls work(part, slice, first) once for each of slices consecutive slices of the pass, on whichever
    // thread takes it first, and returns once all are done: part is the slice's own view, part.count events
    // from the pass's event first on.
    void runSlices(int slices,
                   const std::function<void(TEventListIterator& part, int slice, int first)>& work) const;

    bool fetchRegionBits()
    {
        if (bits)
        {
            currentBits = TRegionBits::regionBits(*bits & regionMask);
            return regionBitsPass(currentBits);
        }
        currentBits = 0;
        return true;
    }
    // Whether an event with this region word passes the gate; for passes that read the words themselves.
    bool wordPasses(quint32 word) const { return regionBitsPass(TRegionBits::regionBits(word & regionMask)); }
    bool regionBitsPass(quint32 regionBits) const
    {
        return !gate || (lookupTable && (lookupTable[regionBits] & gateBit) != 0);
    }
    // True for a null region.
    bool isInRegion(const TRegion* region) const;
    // Whether the current event passes another gate; every event passes on an item without region words.
    bool passes(const TGate* other) const;
    // Consumers that read only the events passing a gate skip records irregularly, which defeats the
    // hardware's stream detection; asking for a record some way ahead keeps the pass at memory speed.
    void advance()
    {
        data += stride;
        __builtin_prefetch(data + kPrefetchRecords * stride);
        if (bits)
            ++bits;
    }
    float value(int byteOffset) const
    {
        float v;
        std::memcpy(&v, data + byteOffset, sizeof v);
        return v;
    }

    TRunItem* run = nullptr;
    TParamInfo parameter0;
    int parameterCount = -1;
    const TGate* gate = nullptr;
    const char* data = nullptr;
    int firstEvent = 0;
    int count = 0;
    quint32 regionMask = TRegionBits::kRegionMask;
    // The gate manager's table from region bits to gate bits, and the gate's bit; a gate outside a manager
    // has no table and passes no event.
    const quint32* lookupTable = nullptr;
    quint32 gateBit = 0;
    quint32 currentBits = 0;
    // Region words of the item's events, or null when the item has none.
    quint32* bits = nullptr;
    TRegionManager* regionManager = nullptr;
    // Bytes from one event record to the next.
    int stride = 0;

protected:
    // Moves to the given event of the run's buffers.
    void seek(int event);
    // Brings an analysed item's region bits up to date before they are read.
    void refreshRegionBits(TGroupItem* item);

    const char* mStart = nullptr;
    quint32* mBitsStart = nullptr;
};
