#include "legacy/base/CZarvoLegacyInstance.h"

#include "acq/CAcqBuffMgr.h"
#include "base/CZarvoHandleRegistry.h"
#include "platform/ZarvoIpc.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace ZarvoLegacy
{
// The original also started a worker thread that ended at once; nothing needs it, so there is none.
// The exported interface, its drivers and their timers all run on the host's GUI thread: no lock.

CZarvoLegacyInstance& CZarvoLegacyInstance::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoLegacyInstance>(
        CZarvoLibraryContext::EPart::LegacyInstance);
}

CZarvoLegacyInstance::~CZarvoLegacyInstance() = default;

bool CZarvoLegacyInstance::Claim()
{
    // The original kept the new handle of a failed claim and lost the held one; the held claim stays.
    if (m_marker)
        return false;
    auto marker = std::make_unique<CZarvoInstanceMarker>(QString::fromLatin1(kInstanceName));
    if (!marker->Acquire())
        return false;
    m_marker = std::move(marker);
    InitProcessBuffer();
    return true;
}

void CZarvoLegacyInstance::Release()
{
    CZarvoLibraryContext::Instance().DeleteBufferPool();
    m_marker.reset();
}

bool CZarvoLegacyInstance::IsClaimed() const
{
    return m_marker != nullptr;
}

bool CZarvoLegacyInstance::ClaimForDriver()
{
    if (!m_drivers.empty())
        return false;
    return IsClaimed() || Claim();
}

intptr_t CZarvoLegacyInstance::AddDriver(void* driver, DriverDeleter deleter)
{
    if (!driver || !deleter)
        return 0;
    const intptr_t handle = CZarvoHandleRegistry::Instance().Add(driver, CZarvoHandleRegistry::Kind::Driver);
    m_drivers[handle] = deleter;
    return handle;
}

bool CZarvoLegacyInstance::DestroyDriver(intptr_t handle)
{
    if (handle != 0)
    {
        const auto found = m_drivers.find(handle);
        void* driver = CZarvoHandleRegistry::Instance().Find(handle, CZarvoHandleRegistry::Kind::Driver);
        if (found == m_drivers.end() || !driver)
            return false;
        const DriverDeleter deleter = found->second;
        m_drivers.erase(found);
        CZarvoHandleRegistry::Instance().Remove(handle, CZarvoHandleRegistry::Kind::Driver);
        // The system destroyed it under the engine still using it: that engine's next tick or shutdown
        // reached freed memory.
        if (const auto use = m_uses.find(driver); use != m_uses.end() && use->second > 0)
            m_retired[driver] = deleter;
        else
            deleter(driver);
    }
    // The original freed pool and claim on every call, under drivers still running: they go with the
    // last driver.
    if (m_drivers.empty() && m_retired.empty())
        Release();
    return true;
}

void CZarvoLegacyInstance::UseDriver(void* driver)
{
    if (driver)
        ++m_uses[driver];
}

void CZarvoLegacyInstance::ReleaseDriverUse(void* driver)
{
    const auto use = m_uses.find(driver);
    if (use == m_uses.end())
        return;
    if (--use->second > 0)
        return;
    m_uses.erase(use);
    const auto retired = m_retired.find(driver);
    if (retired == m_retired.end())
        return;
    const DriverDeleter deleter = retired->second;
    m_retired.erase(retired);
    deleter(driver);
    if (m_drivers.empty() && m_retired.empty())
        Release();
}

void CZarvoLegacyInstance::Reset()
{
    m_drivers.clear();
    m_uses.clear();
    m_retired.clear();
    Release();
}

int32_t InitProcessBuffer()
{
    // The original replaced a pool that existed and lost it with the buffers in the drivers' hands.
    CZarvoLibraryContext::Instance().CreateBufferPool(CAcqBuffMgr::EHandOut::Legacy);
    return 0;
}

std::unique_ptr<char[]> GetExecutableFolder()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return nullptr;
    const size_t kept = static_cast<size_t>(slash - path);
    auto folder = std::make_unique<char[]>(std::max<size_t>(260, kept + 1)); // zero-filled
    std::memcpy(folder.get(), path, kept);
    return folder;
}
} // namespace ZarvoLegacy
