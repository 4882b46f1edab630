#include "demo/CZarvoDemoDisk.h"

#include "files/CZarvoFile.h"
#include "platform/ZarvoSystem.h"

#include <algorithm>

// Both seams share one counter: what the library asks before writing and what its writes may take.
CZarvoDemoDisk::CZarvoDemoDisk(qint64 bytes)
    : m_pFree(std::make_shared<std::atomic<qint64>>(std::max<qint64>(bytes, 0)))
{
    std::shared_ptr<std::atomic<qint64>> free = m_pFree;
    ZarvoSystem::Services services;
    services.freeBytes = [free](const QString&) { return free->load(); };
    ZarvoSystem::SetServices(services);
    CZarvoFile::SetFaultHook(
        [free](ZarvoFileStep step, const QString&, qint64 bytes) -> qint64
        {
            if (step != ZarvoFileStep::Write)
                return 0;
            qint64 left = free->load();
            qint64 taken = 0;
            do
                taken = std::clamp<qint64>(left, 0, bytes);
            while (!free->compare_exchange_weak(left, left - taken));
            return taken;
        });
}

CZarvoDemoDisk::~CZarvoDemoDisk()
{
    CZarvoFile::SetFaultHook(nullptr);
    ZarvoSystem::ResetServices();
}
