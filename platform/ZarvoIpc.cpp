#include "platform/ZarvoIpc.h"

#include <QDir>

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

QString RuntimeFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/zarvo-%1").arg(getuid());
    QDir().mkpath(folder);
    // Lock files and sockets live here: no other user may add, remove or replace them.
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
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
