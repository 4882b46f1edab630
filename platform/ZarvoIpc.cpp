#include "platform/ZarvoIpc.h"

#include <QDir>
#include <QFile>
#include <QSharedMemory>

#include <cstdlib>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZarvoIpc
{
QString Key(const QString& name)
{
    return qEnvironmentVariable("ZARVO_IPC_NAMESPACE") + name;
}

namespace
{
// A folder only this user can change: a real directory (not a link), owned by the user, closed to others.
bool IsPrivateFolder(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString MakePrivateFolder(const QString& folder)
{
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return IsPrivateFolder(folder) ? folder : QString();
}
} // namespace

QString RuntimeFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    // Lock files and sockets live here: no other user may add, remove or replace them. A folder of that
    // name that someone else made (in a shared temporary folder) is passed over for one in the user's home.
    QString folder = MakePrivateFolder(base + QStringLiteral("/zarvo-%1").arg(getuid()));
    if (folder.isEmpty())
        folder = MakePrivateFolder(QDir::homePath() + QStringLiteral("/.zarvo-runtime"));
    return folder;
}

namespace
{
struct TAttachedSegments
{
    std::mutex lock;
    std::set<QSharedMemory*> segments;
};

// Never destroyed: the exit handler may run after the library's static objects are gone.
TAttachedSegments& Attached()
{
    static auto* attached = new TAttachedSegments;
    return *attached;
}

void DetachAllAtExit()
{
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    for (QSharedMemory* segment : attached.segments)
        segment->detach();
    attached.segments.clear();
}
} // namespace

void DetachAtExit(QSharedMemory* segment)
{
    if (!segment)
        return;
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    // Registered after Qt's own start-up objects, so it runs before they are destroyed.
    static const bool registered = std::atexit(DetachAllAtExit) == 0;
    (void)registered;
    attached.segments.insert(segment);
}

void ForgetAtExit(QSharedMemory* segment)
{
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    attached.segments.erase(segment);
}

void TSegmentDeleter::operator()(QSharedMemory* segment) const
{
    ForgetAtExit(segment);
    delete segment;
}
} // namespace ZarvoIpc

CZarvoInstanceMarker::CZarvoInstanceMarker(const QString& name)
    : m_path(ZarvoIpc::RuntimeFolder() + QLatin1Char('/') + ZarvoIpc::Key(name) + QStringLiteral(".lock"))
{
}

CZarvoInstanceMarker::~CZarvoInstanceMarker()
{
    Release();
}

bool CZarvoInstanceMarker::Acquire()
{
    if (m_held)
        return true;
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // flock locks belong to the open file description, so a second marker of the same name in this
    // process conflicts just like one in another process.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    m_held = true;
    return true;
}

void CZarvoInstanceMarker::Release()
{
    if (m_fd >= 0)
    {
        if (m_held)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_held = false;
}
