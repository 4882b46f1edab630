/*
 * Makes the library see a disk of limited size by replacing two library-wide seams, the free-space
 * query and the file fault hook. Both lambdas hold the same shared counter, so space taken by a
 * write is gone at the next query. The destructor puts both seams back, and FromOption builds the
 * object from the command line.
 */
#include "demo/CZarvoDemoDisk.h"

#include "files/CZarvoFile.h"
#include "platform/ZarvoSystem.h"

#include <QCommandLineParser>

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
            // A failed exchange reloads left, so the share is worked out again and no byte is
            // granted twice. With 100 left, a block of 64 gets 64 and the next one 36.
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

QCommandLineOption CZarvoDemoDisk::Option()
{
    return QCommandLineOption(
        QStringLiteral("disk-bytes"),
        QStringLiteral("Test switch: the disk holds only this many more bytes; the free space reported shrinks "
                       "with what is written and a write beyond it fails as on a full disk."),
        QStringLiteral("bytes"));
}

bool CZarvoDemoDisk::FromOption(const QCommandLineParser& parser, std::unique_ptr<CZarvoDemoDisk>& disk,
                                QString& error)
{
    const QCommandLineOption option = Option();
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qint64 bytes = parser.value(option).toLongLong(&ok);
    // Zero is accepted and means a disk that is full from the start.
    if (!ok || bytes < 0)
    {
        error = QStringLiteral("--disk-bytes needs a byte count");
        return false;
    }
    disk = std::make_unique<CZarvoDemoDisk>(bytes);
    return true;
}
