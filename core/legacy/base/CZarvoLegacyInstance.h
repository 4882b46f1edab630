// The one instrument-driving process: the legacy library's claim of its instance, the raw-data buffer
// pool that goes with it and the drivers the host holds. Lives in the library context.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <map>
#include <memory>

class CZarvoInstanceMarker;

namespace ZarvoLegacy
{
// The name the current core claims too, so that a legacy and a current build never drive at once.
inline constexpr char kInstanceName[] = "mumlpyeq01";

class ZARVO_EXPORT CZarvoLegacyInstance : public CZarvoLibraryPart
{
public:
    using DriverDeleter = void (*)(void* driver);

    static CZarvoLegacyInstance& Instance();
    ~CZarvoLegacyInstance() override;

    // True when this call took the instance and made the pool. A claim that fails while this process
    // holds the instance keeps the held claim.
    bool Claim();
    // Deletes the pool, then gives up the claim; nothing without a claim.
    void Release();
    bool IsClaimed() const;
    // A driver factory's claim: one driver a process, so refused while a driver the host holds lives;
    // otherwise the held claim serves, or a new one is taken.
    bool ClaimForDriver();

    // The handle of a driver a factory made; deleter destroys it.
    intptr_t AddDriver(void* driver, DriverDeleter deleter);
    // Destroys the driver behind the handle (0: none) and, once no driver is left, releases pool and
    // claim. False, and nothing done, for a handle that names no live driver. A driver an engine still
    // uses loses its handle at once and is destroyed when the last such engine lets it go.
    bool DestroyDriver(intptr_t handle);
    int GetDriverCount() const { return static_cast<int>(m_drivers.size()); }
    // An engine bound to the driver; its shutdown gives the use back.
    void UseDriver(void* driver);
    void ReleaseDriverUse(void* driver);
    // Drivers whose handle is gone, kept for the engines that use them.
    int GetRetiredDriverCount() const { return static_cast<int>(m_retired.size()); }

    // Forgets the drivers without destroying them and gives up the claim (tests, library reset).
    void Reset() override;

private:
    friend class ::CZarvoLibraryContext;
    CZarvoLegacyInstance() = default;

    std::unique_ptr<CZarvoInstanceMarker> m_marker;
    std::map<intptr_t, DriverDeleter> m_drivers;
    std::map<void*, int> m_uses;
    std::map<void*, DriverDeleter> m_retired;
};

// The pool of 80 buffers of 50,000 samples, handed out newest first; an existing pool is kept. 0.
ZARVO_EXPORT int32_t InitProcessBuffer();

// The host program's folder without a trailing "/", in a zeroed array of at least 260 characters that
// the caller owns; null when the program's path cannot be read or has no "/".
ZARVO_EXPORT std::unique_ptr<char[]> GetExecutableFolder();
} // namespace ZarvoLegacy
