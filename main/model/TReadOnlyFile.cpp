/*
 * Lets a file be read again later, as long as it is unchanged, while bounding the descriptors held
 * for this. keep() records size and modification time and duplicates the descriptor; a shared pool
 * closes the least recently used one when it is full. read() takes a lease, which reopens the file
 * by its path if needed and keeps the descriptor from being closed meanwhile. One pool mutex
 * guards the handles, lease counts and use times of all files. Off Unix nothing is kept.
 */
#include "model/TReadOnlyFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// The kept files that hold a descriptor now, and the clock of their reads.
struct Pool
{
    std::mutex lock;
    std::vector<const TReadOnlyFile*> open;
    quint64 clock = 0;
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

#ifdef Q_OS_UNIX
bool sameFile(const struct stat& status, qint64 size, qint64 seconds, qint64 nanoseconds)
{
    return qint64(status.st_size) == size && qint64(status.st_mtim.tv_sec) == seconds &&
           qint64(status.st_mtim.tv_nsec) == nanoseconds;
}
#endif
} // namespace

int TReadOnlyFile::handleOf(const QIODevice* device)
{
#ifdef Q_OS_UNIX
    const auto* file = qobject_cast<const QFile*>(device);
    // A ReadWrite device is refused too, since its mode contains the WriteOnly bit.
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
        // pread leaves the file position alone, which a duplicated descriptor shares with the
        // device it came from. One call asks for at most 1 GiB, and after a short read the loop
        // fetches the rest.
        const ssize_t got = ::pread(handle, target, size_t(std::min<qint64>(length, qint64(1) << 30)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file ended early; target may then be partly filled.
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

int TReadOnlyFile::descriptorsAtMost()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    // A quarter of the soft limit, kept between 8 and 64: 1024 gives 64, 100 gives 25 and 16 gives
    // 8.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return int(std::clamp<rlim_t>(limit.rlim_cur / 4, 8, 64));
#endif
    return 64;
}

std::shared_ptr<TReadOnlyFile> TReadOnlyFile::keep(const QIODevice* device)
{
#ifdef Q_OS_UNIX
    const int handle = handleOf(device);
    if (handle < 0)
        return nullptr;
    // Only what the file is now is kept: a descriptor of its own is opened when the file is read again.
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        return nullptr;
    std::shared_ptr<TReadOnlyFile> file(new TReadOnlyFile(qobject_cast<const QFile*>(device)->fileName()));
    file->mSize = qint64(status.st_size);
    file->mModifiedSeconds = qint64(status.st_mtim.tv_sec);
    file->mModifiedNanoseconds = qint64(status.st_mtim.tv_nsec);
    // It holds a descriptor of the file just read while the bound lets it: removed or replaced under its path,
    // the file keeps its bytes for the runs. Without one (none left to the process) it opens again when read.
    Pool& shared = pool();
    const std::lock_guard<std::mutex> guard(shared.lock);
    file->makeRoom();
    // The duplicate stays open when the device closes its own descriptor.
    const int own = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (own >= 0)
    {
        file->mHandle = own;
        file->mLastUse = ++shared.clock;
        shared.open.push_back(file.get());
    }
    return file;
#else
    Q_UNUSED(device);
    return nullptr;
#endif
}

TReadOnlyFile::TReadOnlyFile(const QString& path)
    : mPath(path)
{
}

TReadOnlyFile::~TReadOnlyFile()
{
    Pool& shared = pool();
    const std::lock_guard<std::mutex> guard(shared.lock);
    giveUpDescriptor();
}

// The caller holds the pool lock, which is not recursive. Handle and pool entry go together, so a
// file is listed exactly while its handle is valid.
void TReadOnlyFile::giveUpDescriptor() const
{
#ifdef Q_OS_UNIX
    if (mHandle < 0)
        return;
    ::close(mHandle);
    mHandle = -1;
    auto& open = pool().open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
#endif
}

void TReadOnlyFile::makeRoom() const
{
    // The least recently read file that no lease reads through gives its descriptor up.
    Pool& shared = pool();
    const size_t most = size_t(descriptorsAtMost());
    while (shared.open.size() >= most)
    {
        const TReadOnlyFile* oldest = nullptr;
        for (const TReadOnlyFile* candidate : shared.open)
            if (candidate->mLeases == 0 && (!oldest || candidate->mLastUse < oldest->mLastUse))
                oldest = candidate;
        // All open files are leased: the bound is exceeded rather than a descriptor closed under a
        // reader.
        if (!oldest)
            break;
        oldest->giveUpDescriptor();
    }
}

TReadOnlyFile::Lease TReadOnlyFile::lease() const
{
#ifdef Q_OS_UNIX
    Pool& shared = pool();
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (mHandle < 0)
    {
        makeRoom();
        const int handle = ::open(QFile::encodeName(mPath).constData(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
            return {};
        struct stat status {};
        // The path may by now lead to a replaced or rewritten file, whose bytes are not those
        // first read.
        if (::fstat(handle, &status) != 0 || !sameFile(status, mSize, mModifiedSeconds, mModifiedNanoseconds))
        {
            ::close(handle);
            return {};
        }
        mHandle = handle;
        shared.open.push_back(this);
    }
    // The count keeps makeRoom() from closing the handle once the lock is released, so the reading
    // itself needs no lock. The lease points back to this file, which must outlive it.
    ++mLeases;
    mLastUse = ++shared.clock;
    return Lease(this, mHandle);
#else
    return {};
#endif
}

// Empties the source, so that the count falls only once per lease.
TReadOnlyFile::Lease::Lease(Lease&& other) noexcept
    : mFile(std::exchange(other.mFile, nullptr))
    , mHandle(std::exchange(other.mHandle, -1))
{
}

TReadOnlyFile::Lease::~Lease()
{
    if (!mFile)
        return;
    const std::lock_guard<std::mutex> guard(pool().lock);
    --mFile->mLeases;
}

bool TReadOnlyFile::unchanged() const
{
#ifdef Q_OS_UNIX
    struct stat status {};
    {
        // A file that holds its descriptor is the file it read; another is looked for under its path.
        const std::lock_guard<std::mutex> guard(pool().lock);
        // The lock is held during fstat, so no other thread can close the handle in between.
        if (mHandle >= 0)
            return ::fstat(mHandle, &status) == 0 && sameFile(status, mSize, mModifiedSeconds, mModifiedNanoseconds);
    }
    return ::stat(QFile::encodeName(mPath).constData(), &status) == 0 &&
           sameFile(status, mSize, mModifiedSeconds, mModifiedNanoseconds);
#else
    return false;
#endif
}

bool TReadOnlyFile::read(qint64 offset, char* target, qint64 length) const
{
    const Lease held = lease();
    if (!held)
        return false;
#ifdef Q_OS_UNIX
    struct stat status {};
    // lease() compares only when it opens the file; one whose descriptor was held all along may
    // have been changed in place since.
    if (::fstat(held.handle(), &status) != 0 || !sameFile(status, mSize, mModifiedSeconds, mModifiedNanoseconds))
        return false;
#endif
    return readAt(held.handle(), offset, target, length);
}
