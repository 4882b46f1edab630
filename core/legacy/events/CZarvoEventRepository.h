// The legacy event list: records in a pool that grows in steps, the parameter names and the
// processed-reading count that is the events' time base. One lock guards the list: the detection appends
// while readers (gating, the host) may run on other threads. The pool grows by blocks of records and their
// values, so a growth copies nothing and no record moves.
#pragma once

#include "legacy/events/CZarvoEvent.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZarvoLegacy
{
// Where a data set's values come from: float after float, event after event, parameters in order.
class IZarvoValueSource
{
public:
    virtual ~IZarvoValueSource() = default;
    // The next count values; false when the source cannot give them.
    virtual bool Next(float* values, size_t count) = 0;
};

class ZARVO_EXPORT CZarvoEventRepository
{
public:
    static constexpr int kInitialCapacity = 200000;
    static constexpr int kGrowthStep = 50000;

    CZarvoEventRepository() = default;
    virtual ~CZarvoEventRepository();
    CZarvoEventRepository(const CZarvoEventRepository&) = delete;
    CZarvoEventRepository& operator=(const CZarvoEventRepository&) = delete;

    // Once per repository: 1 when the pool cannot be allocated or the count is not positive.
    virtual int Create(int parameters);
    int GetNumParams() const { return m_nParams; }
    virtual int GetNumEvents() const;
    // The next record, appended under the lock; the pool grows first when full. 1 when the pool cannot
    // grow (the old one is kept and the event refused) or before Create.
    virtual int CreateEventA(CZarvoEvent*& event);
    virtual int GetEvent(int index, CZarvoEvent*& event) const;
    // Events first to first + count - 1 into events, under one lock; 3 when the range is not in the list.
    virtual int GetEvents(int first, int count, CZarvoEvent** events) const;
    virtual int ClearAllEvents();
    virtual int TruncateEvents(int n);
    // The events of a data set in place of the list: count events of GetNumParams() values from source.
    // Here all values in one piece before the list is touched; 1 when they cannot be had (list kept).
    virtual int LoadEvents(long long count, IZarvoValueSource& source);
    int GetParameterName(int n, std::string& name, std::string& shortName) const;
    int SetParameterName(int n, const std::string& name, const std::string& shortName);
    int FindParameterNum(const std::string& name) const;
    int GetNumReadingsProcessed() const { return m_nReadings; }
    void SetNumReadingsProcessed(int readings) { m_nReadings = readings; }
    std::time_t GetTimeStamp() const { return m_tStamp; }
    void SetTimeStamp(std::time_t stamp) { m_tStamp = stamp; }

    int GetCapacity() const { return m_nCapacity; }
    // Changes with every parameter name set, so regions know when to look their parameters up again.
    unsigned NamesGeneration() const { return m_nNamesGeneration; }

protected:
    // The largest pool a growth may allocate; a larger one counts as a failed allocation.
    void SetCapacityLimit(long long records) { m_nCapacityLimit = records; }
    // The parameter count and a table of that many empty name pairs, stamped now (every form's Create).
    void CreateNames(int parameters);
    // The readings a list ending with last stands for: its "TimeMax" value, 0 when it has none.
    int ReadingsUpTo(const CZarvoEvent* last) const;

private:
    bool Grow();

    int m_nParams = 0;
    std::vector<CZarvoEvent*> m_Events;
    std::vector<std::pair<std::string, std::string>> m_Names;
    bool m_bNames = false;
    int m_nReadings = 0;
    std::time_t m_tStamp = 0;
    struct Block
    {
        std::unique_ptr<CZarvoEvent[]> records;
        std::unique_ptr<float[]> values;
    };
    // Allocates a block of that many records, all zero; false when it cannot.
    bool AddBlock(int records);

    std::vector<Block> m_Blocks;
    std::vector<CZarvoEvent*> m_Slots; // every record of the pool, in hand-out order
    int m_nUsed = 0;
    int m_nCapacity = kInitialCapacity;
    unsigned m_nNamesGeneration = 0;
    long long m_nCapacityLimit = 0x7fffffff;
    mutable std::mutex m_Lock;
};
} // namespace ZarvoLegacy
