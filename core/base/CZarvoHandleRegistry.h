// The objects the exported interface has handed to hosts, each with its kind and owning engine; a handle
// not listed under the kind a function expects is refused.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class CZarvoInstrumentDriver;

class ZARVO_EXPORT CZarvoHandleRegistry : public CZarvoLibraryPart
{
public:
    enum class Kind
    {
        Driver,
        Engine,
        Session,
        CSVFile,
        Worklist,
        Protocol,
        LogBuffer,
        HistoryFile
    };

    // The library context's registry.
    static CZarvoHandleRegistry& Instance();

    // Forgets every handle and every retired driver; destroys nothing (tests, library reset). Handles
    // handed out later still never repeat one handed out before.
    void Reset() override;

    // A new handle for an object just made: a number never handed out before, so that a handle kept after
    // its object was destroyed cannot reach another object. An earlier listing of the same address under
    // that kind belonged to an object since destroyed and is dropped. owner is the engine handle, or 0.
    intptr_t Add(void* object, Kind kind, intptr_t owner = 0);
    // The handle the object already has under that kind, or a new one: for objects handed out again and
    // again while they live (protocols, the check's history file).
    intptr_t Share(void* object, Kind kind, intptr_t owner = 0);
    // The handle of a listed object, or 0.
    intptr_t HandleOf(const void* object, Kind kind) const;
    // False when the handle is not listed under that kind.
    bool Remove(intptr_t handle, Kind kind);
    // False when the object is not listed under that kind.
    bool RemoveObject(const void* object, Kind kind);
    // The object, or null for 0, an unknown handle or another kind.
    void* Find(intptr_t handle, Kind kind) const;
    intptr_t Owner(intptr_t handle) const;
    // Forgets the handles owned by the engine (its sessions, CSV files and protocols).
    void RemoveOwnedBy(intptr_t owner);
    std::vector<void*> Objects(Kind kind) const;

    // How an engine's call-backs name one of its objects to the host: the object's handle when the engine
    // was handed out through the interface, its address when a C++ host made the engine itself.
    intptr_t ForHost(const void* engine, void* object, Kind kind);
    // The reverse, for handles a host hands back through a call-back; null for one the engine does not own.
    void* FromHost(const void* engine, intptr_t value, Kind kind) const;

    // Addresses of log texts already freed: a new text never gets one, so that freeing a stale address
    // cannot free a text handed out later.
    void RetireAddress(const void* address);
    bool IsRetiredAddress(const void* address) const;

    // A driver the host destroyed while an engine still used it: destroyed with that engine.
    void RetireDriver(CZarvoInstrumentDriver* driver, bool terminateLibrary);
    struct RetiredDriver
    {
        CZarvoInstrumentDriver* driver;
        bool terminateLibrary;
    };
    std::vector<RetiredDriver> TakeRetiredDrivers();

private:
    friend class CZarvoLibraryContext;
    CZarvoHandleRegistry() = default;

    struct Entry
    {
        void* object;
        Kind kind;
        intptr_t owner;
    };

    intptr_t FindLocked(const void* object, Kind kind) const;
    intptr_t AddLocked(void* object, Kind kind, intptr_t owner);

    // Well above the small numbers hosts pass as indices or flags, so that a mix-up is refused.
    static constexpr intptr_t kFirstHandle = 0x10000;

    mutable std::mutex m_lock;
    intptr_t m_next = kFirstHandle;
    std::map<intptr_t, Entry> m_entries;
    std::set<const void*> m_retiredAddresses;
    std::vector<RetiredDriver> m_retired;
};
