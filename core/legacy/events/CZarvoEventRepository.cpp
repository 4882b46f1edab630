#include "legacy/events/CZarvoEventRepository.h"

#include "legacy/events/ZarvoLegacyParameters.h"

#include <cmath>
#include <new>

namespace ZarvoLegacy
{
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

int CZarvoEventRepository::Create(int parameters)
{
    if (parameters < 1)
        return 1;
    try
    {
        std::vector<CZarvoEvent> pool(static_cast<size_t>(m_nCapacity));
        std::vector<float> values(size_t(m_nCapacity) * size_t(parameters), 0.0f);
        std::vector<CZarvoEvent*> events;
        events.reserve(size_t(m_nCapacity));
        std::lock_guard<std::mutex> lock(m_Lock);
        m_nParams = parameters;
        m_Names.assign(size_t(parameters), {});
        m_bNames = true;
        ++m_nNamesGeneration;
        m_Pool = std::move(pool);
        m_Values = std::move(values);
        m_Events = std::move(events);
        m_nUsed = 0;
        for (size_t i = 0; i < m_Pool.size(); ++i)
        {
            m_Pool[i].m_nParams = parameters;
            m_Pool[i].m_pValues = m_Values.data() + i * size_t(parameters);
        }
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    m_tStamp = std::time(nullptr);
    return 0;
}

int CZarvoEventRepository::GetNumEvents() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return int(m_Events.size());
}

// Called with the lock held. Everything new is allocated before anything old is given up, so a failed
// allocation leaves the pool as it was.
bool CZarvoEventRepository::Grow()
{
    const long long capacity = (long long)m_nCapacity + kGrowthStep;
    if (capacity > m_nCapacityLimit || capacity > 0x7fffffff)
        return false;
    try
    {
        std::vector<CZarvoEvent> pool(static_cast<size_t>(capacity));
        std::vector<float> values(size_t(capacity) * size_t(m_nParams), 0.0f);
        std::vector<CZarvoEvent*> events;
        events.reserve(size_t(capacity));
        std::copy(m_Values.begin(), m_Values.end(), values.begin());
        for (size_t i = 0; i < pool.size(); ++i)
        {
            if (i < m_Pool.size())
            {
                pool[i].m_nRegionMask = m_Pool[i].m_nRegionMask;
                pool[i].m_nGateMask = m_Pool[i].m_nGateMask;
            }
            pool[i].m_nParams = m_nParams;
            pool[i].m_pValues = values.data() + i * size_t(m_nParams);
        }
        for (CZarvoEvent* event : m_Events)
            events.push_back(&pool[size_t(event - m_Pool.data())]);
        m_Pool = std::move(pool);
        m_Values = std::move(values);
        m_Events = std::move(events);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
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
    CZarvoEvent* record = &m_Pool[size_t(m_nUsed++)];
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
    event = m_Events[size_t(index)];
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
    if (n < 0 || size_t(n) >= m_Events.size())
        return 6;
    m_Events.resize(size_t(n));
    // Events are handed out in pool order, so the records after the kept ones are free again.
    m_nUsed = n;
    int readings = 0;
    if (n > 0)
    {
        int time = -1;
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i].first == "TimeMax")
            {
                time = int(i);
                break;
            }
        float value = 0.0f;
        // A time that is no count of readings (NaN, out of range) gives 0.
        if (time >= 0 && m_Events.back()->GetParamValue(time, value) == 0 && std::isfinite(value) &&
            value >= 0.0f && value < 2147483520.0f)
            readings = int(value);
    }
    m_nReadings = readings;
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
    ++m_nNamesGeneration;
    return 0;
}

int CZarvoEventRepository::FindParameterNum(const std::string& name) const
{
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
    const float values[kLegacyParameterCount] = {linear[kFscChannel], width, linear[kPm1Channel], width,
                                                 linear[kPm2Channel], width, time, logarithm[kFscChannel],
                                                 logarithm[kPm1Channel], logarithm[kPm2Channel]};
    for (int n = 0; n < kLegacyParameterCount; ++n)
        event->SetParamValue(n, values[n]);
}
} // namespace ZarvoLegacy
