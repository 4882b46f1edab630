/*
 * Keeps events as separately allocated records in one list guarded by a mutex. Callers get plain
 * pointers that the list owns; they survive growth of the list, which moves the owners and not the
 * records, and end with clearing or truncation. Loading builds on the same creation call, then
 * sets the readings counter from the last event.
 */
#include "legacy/gen25/CZarvoEventRepository2003.h"

#include "legacy/events/CZarvoEvent.h"

#include <ctime>
#include <new>

namespace ZarvoLegacy
{
// An event that owns its values.
class CZarvoEventRepository2003::COwnEvent : public CZarvoEvent
{
public:
    // The trailing parentheses zero the array, so values nobody sets read as 0.
    explicit COwnEvent(int params) : m_Values(new float[size_t(params)]())
    {
        Bind(params, m_Values.get());
    }

private:
    std::unique_ptr<float[]> m_Values;
};

CZarvoEventRepository2003::CZarvoEventRepository2003() = default;
CZarvoEventRepository2003::~CZarvoEventRepository2003() = default;

int CZarvoEventRepository2003::Create(int parameters)
{
    {
        std::lock_guard<std::mutex> lock(m_ListLock);
        m_List.clear();
    }
    CreateNames(parameters > 0 ? parameters : 0);
    return 0;
}

int CZarvoEventRepository2003::GetNumEvents() const
{
    std::lock_guard<std::mutex> lock(m_ListLock);
    return int(m_List.size());
}

int CZarvoEventRepository2003::CreateEventA(CZarvoEvent*& event)
{
    try
    {
        // CZarvoEvent has no virtual destructor: the list holds the records as their own class.
        auto made = std::make_unique<COwnEvent>(GetNumParams());
        std::lock_guard<std::mutex> lock(m_ListLock);
        // Keeps the size within int, the type GetNumEvents answers in.
        if (m_List.size() >= size_t(0x7fffffff))
            return 1;
        m_List.push_back(std::move(made));
        event = m_List.back().get();
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    return 0;
}

int CZarvoEventRepository2003::GetEvent(int index, CZarvoEvent*& event) const
{
    std::lock_guard<std::mutex> lock(m_ListLock);
    if (index < 0 || size_t(index) >= m_List.size())
        return 3;
    event = m_List[size_t(index)].get();
    return 0;
}

int CZarvoEventRepository2003::GetEvents(int first, int count, CZarvoEvent** events) const
{
    std::lock_guard<std::mutex> lock(m_ListLock);
    // Added as size_t, so a large first and count cannot overflow int.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > m_List.size())
        return 3;
    for (int k = 0; k < count; ++k)
        events[k] = m_List[size_t(first + k)].get();
    return 0;
}

int CZarvoEventRepository2003::ClearAllEvents()
{
    {
        std::lock_guard<std::mutex> lock(m_ListLock);
        m_List.clear();
    }
    SetNumReadingsProcessed(0);
    SetTimeStamp(std::time(nullptr));
    return 0;
}

int CZarvoEventRepository2003::TruncateEvents(int n)
{
    std::lock_guard<std::mutex> lock(m_ListLock);
    // Asking for the present size or more is refused with 6: with 5 events, 0 to 4 are accepted.
    if (n < 0 || size_t(n) >= m_List.size())
        return 6;
    m_List.resize(size_t(n));
    // An emptied list has no last event, so null is passed instead of calling back() on it.
    SetNumReadingsProcessed(ReadingsUpTo(n > 0 ? m_List.back().get() : nullptr));
    return 0;
}

int CZarvoEventRepository2003::LoadEvents(long long count, IZarvoValueSource& source)
{
    const int params = GetNumParams();
    if (count < 0 || params < 1)
        return 1;
    // Called without holding the mutex, as is CreateEventA below: both lock it themselves and it
    // is not recursive.
    ClearAllEvents();
    CZarvoEvent* last = nullptr;
    for (long long e = 0; e < count; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (CreateEventA(event) != 0)
            return 1;
        for (int p = 0; p < params; ++p)
        {
            float value = 0.0f;
            if (!source.Next(&value, 1))
                return 1;
            event->SetParamValue(p, value);
        }
        last = event;
    }
    SetNumReadingsProcessed(ReadingsUpTo(last));
    return 0;
}
} // namespace ZarvoLegacy
