#include "model/TReadOnlyFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

int TReadOnlyFile::handleOf(const QIODevice* device)
{
#ifdef Q_OS_UNIX
    const auto* file = qobject_cast<const QFile*>(device);
    if (file && file->isOpen() && !(file->openMode() & QIODevice::WriteOnly))
        return file->handle();
#else
    Q_UNUSED(device);
#endif
    return -1;
}

bool TReadOnlyFile::readAt(int handle, qint64 offset, char* target, qint64 length)
{
#ifdef Q_OS_UNIX
    while (length > 0)
    {
        const ssize_t got = ::pread(handle, target, size_t(std::min<qint64>(length, qint64(1) << 30)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        target += got;
        offset += got;
        length -= got;
    }
    return true;
#else
    Q_UNUSED(handle);
    Q_UNUSED(offset);
    Q_UNUSED(target);
    return length == 0;
#endif
}

std::shared_ptr<TReadOnlyFile> TReadOnlyFile::keep(const QIODevice* device)
{
#ifdef Q_OS_UNIX
    const int handle = handleOf(device);
    if (handle < 0)
        return nullptr;
    const int own = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    std::shared_ptr<TReadOnlyFile> file(new TReadOnlyFile(own, qobject_cast<const QFile*>(device)->fileName()));
    struct stat status {};
    if (::fstat(own, &status) != 0)
        return nullptr;
    file->mSize = qint64(status.st_size);
    file->mModifiedSeconds = qint64(status.st_mtim.tv_sec);
    file->mModifiedNanoseconds = qint64(status.st_mtim.tv_nsec);
    return file;
#else
    Q_UNUSED(device);
    return nullptr;
#endif
}

TReadOnlyFile::TReadOnlyFile(int handle, const QString& path)
    : mHandle(handle)
    , mPath(path)
{
}

TReadOnlyFile::~TReadOnlyFile()
{
#ifdef Q_OS_UNIX
    if (mHandle >= 0)
        ::close(mHandle);
#endif
}

bool TReadOnlyFile::unchanged() const
{
#ifdef Q_OS_UNIX
    struct stat status {};
    return ::fstat(mHandle, &status) == 0 && qint64(status.st_size) == mSize &&
           qint64(status.st_mtim.tv_sec) == mModifiedSeconds && qint64(status.st_mtim.tv_nsec) == mModifiedNanoseconds;
#else
    return false;
#endif
}

bool TReadOnlyFile::read(qint64 offset, char* target, qint64 length) const
{
    return unchanged() && readAt(mHandle, offset, target, length);
}
