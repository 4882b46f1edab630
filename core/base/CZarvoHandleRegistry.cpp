/*
 * Maps integer handles to objects, each listed with a kind and an owning handle, so that a value
 * coming from the host can be checked before it is used as a pointer. ForHost and FromHost are a
 * pair: for a listed engine they exchange handles, otherwise the plain address passes through both
 * ways. The registry also keeps retired addresses and a queue of retired drivers. One mutex guards
 * all of this.
 */
#include "base/CZarvoHandleRegistry.h"

#include <utility>

// Protocol threads reach the interface through host call-backs, so the list is locked.

CZarvoHandleRegistry& CZarvoHandleRegistry::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoHandleRegistry>(
        CZarvoLibraryContext::EPart::HandleRegistry);
}

void CZarvoHandleRegistry::Reset()
{
    // m_next is not set back, so handles issued before the reset are not issued again and stop
    // resolving.
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
    m_retired.clear();
}

// The caller must already hold m_lock; std::mutex is not recursive, so locking here again would
// deadlock. The search walks the entries, and 0 means not listed.
intptr_t CZarvoHandleRegistry::FindLocked(const void* object, Kind kind) const
{
    for (const auto& [handle, entry] : m_entries)
        if (entry.object == object && entry.kind == kind)
            return handle;
    return 0;
}

intptr_t CZarvoHandleRegistry::AddLocked(void* object, Kind kind, intptr_t owner)
{
    const intptr_t handle = m_next++;
    m_entries[handle] = Entry{object, kind, owner};
    return handle;
}

intptr_t CZarvoHandleRegistry::Add(void* object, Kind kind, intptr_t owner)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    // A fresh registration invalidates the object's earlier handle of the same kind, whereas Share
    // returns that handle and leaves its owner as it was.
    if (const intptr_t earlier = FindLocked(object, kind))
        m_entries.erase(earlier);
    return AddLocked(object, kind, owner);
}

intptr_t CZarvoHandleRegistry::Share(void* object, Kind kind, intptr_t owner)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (const intptr_t listed = FindLocked(object, kind))
        return listed;
    return AddLocked(object, kind, owner);
}

intptr_t CZarvoHandleRegistry::HandleOf(const void* object, Kind kind) const
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return FindLocked(object, kind);
}

bool CZarvoHandleRegistry::Remove(intptr_t handle, Kind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    // A handle of another kind counts as unknown and stays listed.
    if (it == m_entries.end() || it->second.kind != kind)
        return false;
    m_entries.erase(it);
    return true;
}

bool CZarvoHandleRegistry::RemoveObject(const void* object, Kind kind)
{
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    const intptr_t handle = FindLocked(object, kind);
    if (handle == 0)
        return false;
    m_entries.erase(handle);
    return true;
}

void* CZarvoHandleRegistry::Find(intptr_t handle, Kind kind) const
{
    if (handle == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    // The kind must match too, so a handle of one kind cannot yield an object that the caller
    // would cast to another type.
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
    // Owner 0 stands for no owner; without this check the call would remove every unowned entry.
    if (owner == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Removes direct children only: neither the owner's own entry nor entries owned by the removed
    // ones. erase returns the next iterator, which keeps the loop valid.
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

intptr_t CZarvoHandleRegistry::ForHost(const void* engine, void* object, Kind kind)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    // The engine lookup and the insertion share one lock, so the engine cannot be unlisted between
    // them.
    const intptr_t owner = engine ? FindLocked(engine, Kind::Engine) : 0;
    if (owner == 0)
        return reinterpret_cast<intptr_t>(object);
    // An object already listed keeps its handle and its first owner, even if another engine asks.
    // FromHost then resolves the handle only for that first owner.
    if (const intptr_t listed = FindLocked(object, kind))
        return listed;
    return AddLocked(object, kind, owner);
}

void* CZarvoHandleRegistry::FromHost(const void* engine, intptr_t value, Kind kind) const
{
    if (value == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    const intptr_t owner = engine ? FindLocked(engine, Kind::Engine) : 0;
    // Mirrors ForHost: without a listed engine the value is taken as the address itself, with no
    // check of its kind.
    if (owner == 0)
        return reinterpret_cast<void*>(value);
    auto it = m_entries.find(value);
    // The owner test stops one engine from using a handle that belongs to another.
    if (it == m_entries.end() || it->second.kind != kind || it->second.owner != owner)
        return nullptr;
    return it->second.object;
}

void CZarvoHandleRegistry::RetireAddress(const void* address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_retiredAddresses.insert(address);
}

bool CZarvoHandleRegistry::IsRetiredAddress(const void* address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_retiredAddresses.count(address) != 0;
}

void CZarvoHandleRegistry::RetireDriver(CZarvoInstrumentDriver* driver, bool terminateLibrary)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_retired.push_back(RetiredDriver{driver, terminateLibrary});
}

std::vector<CZarvoHandleRegistry::RetiredDriver> CZarvoHandleRegistry::TakeRetiredDrivers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes the list and leaves an empty one in a single locked step, so each queued entry is
    // handed out once.
    return std::exchange(m_retired, {});
}
