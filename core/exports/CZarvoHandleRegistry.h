// The objects the exported interface has handed to hosts, each with its kind and owning engine; a handle
// not listed under the kind a function expects is refused.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CZarvoInstrumentDriver;

class ZARVO_EXPORT CZarvoHandleRegistry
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
        LogBuffer
    };

    static CZarvoHandleRegistry& Instance();

    // Forgets every handle and every retired driver; destroys nothing (tests, library reset).
    void Reset();

    // The object's address is its handle; owner is the engine handle that owns it, or 0.
    intptr_t Add(void* object, Kind kind, intptr_t owner = 0);
    // False when the handle is not listed under that kind.
    bool Remove(intptr_t handle, Kind kind);
    // The object, or null for 0, an unknown handle or another kind.
    void* Find(intptr_t handle, Kind kind) const;
    intptr_t Owner(intptr_t handle) const;
    // Forgets the handles owned by the engine (its sessions, CSV files and protocols).
    void RemoveOwnedBy(intptr_t owner);
    std::vector<void*> Objects(Kind kind) const;

    // A driver the host destroyed while an engine still used it: destroyed with that engine.
    void RetireDriver(CZarvoInstrumentDriver* driver, bool terminateLibrary);
    struct RetiredDriver
    {
        CZarvoInstrumentDriver* driver;
        bool terminateLibrary;
    };
    std::vector<RetiredDriver> TakeRetiredDrivers();

private:
    CZarvoHandleRegistry() = default;

    struct Entry
    {
        void* object;
        Kind kind;
        intptr_t owner;
    };

    mutable std::mutex m_lock;
    std::map<intptr_t, Entry> m_entries;
    std::vector<RetiredDriver> m_retired;
};
