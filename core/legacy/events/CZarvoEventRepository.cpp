/*
 * Keeps the event list as pointers into a pool of reusable records. AddBlock allocates records and
 * their values, CreateEventA hands them out in slot order, and clearing or truncating only moves
 * the hand-out index back, so no memory is released. Create has to come first, because it fixes
 * the parameter count that sizes each record. LoadEvents fetches a whole data set before it
 * refills the list through CreateEventA, and the "TimeMax" value of the last event then becomes
 * the reading count.
 */
#include "legacy/events/CZarvoEventRepository.h"

#include "legacy/events/ZarvoLegacyParameters.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace ZarvoLegacy
{
// Answers 3 and leaves value untouched when n is outside the record or the record has no values
// yet.
int CZarvoEvent::GetParamValue(int n, float& value) const
{
    if (n < 0 || n >= m_nParams || !m_pValues)
        return 3;
    value = m_pValues[n];
    return 0;
}

int CZarvoEvent::SetParamValue(int n, float value)
{
    if (n < 0 || n >= m_nParams || !m_pValues)
        return 3;
    m_pValues[n] = value;
    return 0;
}

CZarvoEventRepository::~CZarvoEventRepository() = default;

bool CZarvoEventRepository::AddBlock(int records)
{
    try
    {
        Block block;
        block.records = std::make_unique<CZarvoEvent[]>(size_t(records));
        // One float array serves the whole block. With 10 parameters record 3 has its values at
        // floats 30 to 39.
        block.values = std::make_unique<float[]>(size_t(records) * size_t(m_nParams));
        // Reserved up front so that push_back in the loop cannot reallocate or throw.
        m_Slots.reserve(m_Slots.size() + size_t(records));
        for (int i = 0; i < records; ++i)
        {
            CZarvoEvent& record = block.records[size_t(i)];
            record.m_nParams = m_nParams;
            record.m_pValues = block.values.get() + size_t(i) * size_t(m_nParams);
            m_Slots.push_back(&record);
        }
        m_Blocks.push_back(std::move(block));
    }
    catch (const std::bad_alloc&)
    {
        return false; // nothing was added
    }
    return true;
}

int CZarvoEventRepository::Create(int parameters)
{
    // Multiplied as long long, since the product can pass the int range. At the initial 200000
    // records up to 10737 parameters are accepted.
    if (parameters < 1 || (long long)parameters * m_nCapacity > (1LL << 31))
        return 1;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nParams = parameters;
    // Dropping the blocks ends the life of every record handed out before, so the pointers in
    // m_Slots and m_Events go with them.
    m_Blocks.clear();
    m_Slots.clear();
    m_Events.clear();
    m_nUsed = 0;
    try
    {
        m_Events.reserve(size_t(m_nCapacity));
    }
    catch (const std::bad_alloc&)
    {
        // A count of 0 makes CreateEventA and LoadEvents refuse until a later Create succeeds.
        m_nParams = 0;
        return 1;
    }
    if (!AddBlock(m_nCapacity))
    {
        m_nParams = 0;
        return 1;
    }
    CreateNames(parameters);
    return 0;
}

void CZarvoEventRepository::CreateNames(int parameters)
{
    m_nParams = parameters;
    m_Names.assign(size_t(parameters), {});
    m_bNames = true;
    ++m_nNamesGeneration;
    m_tStamp = std::time(nullptr);
}

int CZarvoEventRepository::ReadingsUpTo(const CZarvoEvent* last) const
{
    const int time = FindParameterNum("TimeMax");
    float value = 0.0f;
    // A time that is no count of readings (NaN, out of range) gives 0.
    if (last && time >= 0 && last->GetParamValue(time, value) == 0 && std::isfinite(value) && value >= 0.0f &&
        value < 2147483520.0f)
        return int(value);
    return 0;
}

int CZarvoEventRepository::LoadEvents(long long count, IZarvoValueSource& source)
{
    if (count < 0 || m_nParams < 1)
        return 1;
    std::vector<float> values;
    try
    {
        values.resize(size_t(count) * size_t(m_nParams));
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    if (!values.empty() && !source.Next(values.data(), values.size()))
        return 1;
    // m_Lock is not recursive and ClearAllEvents and CreateEventA both take it, so it must not be
    // held here. Up to this point a failure leaves the old list as it was; a count of 0 skips the
    // source and just empties the list.
    ClearAllEvents();
    const float* in = values.data();
    CZarvoEvent* last = nullptr;
    for (long long e = 0; e < count; ++e, in += m_nParams)
    {
        CZarvoEvent* event = nullptr;
        if (CreateEventA(event) != 0 || !event)
            return 1;
        std::copy_n(in, m_nParams, event->m_pValues);
        last = event;
    }
    m_nReadings = ReadingsUpTo(last);
    return 0;
}

int CZarvoEventRepository::GetNumEvents() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return int(m_Events.size());
}

// Called with the lock held. A failed allocation leaves the pool as it was.
bool CZarvoEventRepository::Grow()
{
    // Summed as long long so that the limits are tested before anything is allocated or narrowed
    // to int. The first growth goes from 200000 to 250000 records.
    const long long capacity = (long long)m_nCapacity + kGrowthStep;
    if (capacity > m_nCapacityLimit || capacity > 0x7fffffff || capacity * m_nParams > (1LL << 33))
        return false;
    try
    {
        // Keeps room in m_Events for every record of the pool, so the push_back in CreateEventA
        // never has to allocate.
        m_Events.reserve(size_t(capacity));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (!AddBlock(kGrowthStep))
        return false;
    m_nCapacity = int(capacity);
    return true;
}

int CZarvoEventRepository::CreateEventA(CZarvoEvent*& event)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_nParams < 1)
        return 1;
    if (m_nUsed >= m_nCapacity && !Grow())
        return 1;
    CZarvoEvent* record = m_Slots[size_t(m_nUsed++)];
    // The slot may have held an event before a clear or truncation, so its masks and values are
    // reset here.
    record->m_nRegionMask = 0;
    record->m_nGateMask = 0;
    std::fill(record->m_pValues, record->m_pValues + m_nParams, 0.0f);
    m_Events.push_back(record);
    event = record;
    return 0;
}

int CZarvoEventRepository::GetEvent(int index, CZarvoEvent*& event) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (index < 0 || size_t(index) >= m_Events.size())
        return 3;
    // The pointer stays usable after the lock is released because records do not move, but after a
    // clear or truncation the same record can be handed out for a new event.
    event = m_Events[size_t(index)];
    return 0;
}

int CZarvoEventRepository::GetEvents(int first, int count, CZarvoEvent** events) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Both numbers are known to be non-negative before the unsigned sum, which therefore cannot
    // wrap. Of 100 events, first 95 with count 5 passes and count 6 gives 3.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > m_Events.size())
        return 3;
    std::copy_n(m_Events.begin() + first, count, events);
    return 0;
}

int CZarvoEventRepository::ClearAllEvents()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Events.clear();
        m_nUsed = 0;
    }
    m_nReadings = 0;
    m_tStamp = std::time(nullptr);
    return 0;
}

int CZarvoEventRepository::TruncateEvents(int n)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only a real shortening is accepted: n equal to the current size gives 6, and so does any n
    // on an empty list.
    if (n < 0 || size_t(n) >= m_Events.size())
        return 6;
    m_Events.resize(size_t(n));
    // Events are handed out in pool order, so the records after the kept ones are free again.
    m_nUsed = n;
    // ReadingsUpTo takes no lock, which allows the call while m_Lock is held.
    m_nReadings = ReadingsUpTo(n > 0 ? m_Events.back() : nullptr);
    return 0;
}

int CZarvoEventRepository::GetParameterName(int n, std::string& name, std::string& shortName) const
{
    if (!m_bNames)
        return 1;
    if (n < 0 || n >= m_nParams)
        return 3;
    name = m_Names[size_t(n)].first;
    shortName = m_Names[size_t(n)].second;
    return 0;
}

int CZarvoEventRepository::SetParameterName(int n, const std::string& name, const std::string& shortName)
{
    if (!m_bNames || name.empty() || shortName.empty())
        return 1;
    if (n < 0 || n >= m_nParams)
        return 3;
    m_Names[size_t(n)] = {name, shortName};
    // Counts up even when the same names are set again.
    ++m_nNamesGeneration;
    return 0;
}

int CZarvoEventRepository::FindParameterNum(const std::string& name) const
{
    // The match is exact and the first of several equal names wins.
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (m_Names[i].first == name)
            return int(i);
    return -1;
}

void StoreLegacyEventValues(CZarvoEvent* event, const float* linear, const float* logarithm, int channels,
                            float width, float time)
{
    if (!event || channels <= kFscChannel)
        return;
    // The order must follow kLegacyParameters, since the position here is the parameter index. The
    // one width fills all three width parameters.
    const float values[kLegacyParameterCount] = {linear[kFscChannel], width, linear[kPm1Channel], width,
                                                 linear[kPm2Channel], width, time, logarithm[kFscChannel],
                                                 logarithm[kPm1Channel], logarithm[kPm2Channel]};
    // SetParamValue refuses indices the record lacks, so a record with fewer parameters takes just
    // the leading values.
    for (int n = 0; n < kLegacyParameterCount; ++n)
        event->SetParamValue(n, values[n]);
}
} // namespace ZarvoLegacy
