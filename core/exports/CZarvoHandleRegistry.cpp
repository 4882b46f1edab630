#include "exports/CZarvoHandleRegistry.h"

#include <utility>

// Protocol threads reach the interface through host call-backs, so the list is locked.

CZarvoHandleRegistry& CZarvoHandleRegistry::Instance()
{
    static CZarvoHandleRegistry registry;
    return registry;
}

void CZarvoHandleRegistry::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
    m_retired.clear();
}

intptr_t CZarvoHandleRegistry::Add(void* object, Kind kind, intptr_t owner)
{
    if (!object)
        return 0;
    const intptr_t handle = reinterpret_cast<intptr_t>(object);
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries[handle] = Entry{object, kind, owner};
    return handle;
}

bool CZarvoHandleRegistry::Remove(intptr_t handle, Kind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    if (it == m_entries.end() || it->second.kind != kind)
        return false;
    m_entries.erase(it);
    return true;
}

void* CZarvoHandleRegistry::Find(intptr_t handle, Kind kind) const
{
    if (handle == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    return it != m_entries.end() && it->second.kind == kind ? it->second.object : nullptr;
}

intptr_t CZarvoHandleRegistry::Owner(intptr_t handle) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    return it != m_entries.end() ? it->second.owner : 0;
}

void CZarvoHandleRegistry::RemoveOwnedBy(intptr_t owner)
{
    if (owner == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->second.owner == owner ? m_entries.erase(it) : std::next(it);
}

std::vector<void*> CZarvoHandleRegistry::Objects(Kind kind) const
{
    std::vector<void*> objects;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [handle, entry] : m_entries)
        if (entry.kind == kind)
            objects.push_back(entry.object);
    return objects;
}

void CZarvoHandleRegistry::RetireDriver(CZarvoInstrumentDriver* driver, bool terminateLibrary)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_retired.push_back(RetiredDriver{driver, terminateLibrary});
}

std::vector<CZarvoHandleRegistry::RetiredDriver> CZarvoHandleRegistry::TakeRetiredDrivers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_retired, {});
}
