#include "platform/ZarvoIpc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSharedMemory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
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
    std::map<const void*, void (*)(void*)> segments;
};

// Never destroyed: the exit handler may run after the library's static objects are gone.
TAttachedSegments& Attached()
{
    static auto* attached = new TAttachedSegments;
    return *attached;
}

void DetachAll()
{
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    for (const auto& [segment, detach] : attached.segments)
        detach(const_cast<void*>(segment));
    attached.segments.clear();
}
} // namespace

void DetachAtExit(void* segment, void (*detach)(void*))
{
    if (!segment)
        return;
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    // Registered after Qt's own start-up objects, so it runs before they are destroyed.
    static const bool registered = std::atexit(DetachAll) == 0;
    (void)registered;
    attached.segments[segment] = detach;
}

void DetachAtExit(QSharedMemory* segment)
{
    DetachAtExit(segment, [](void* qt) { static_cast<QSharedMemory*>(qt)->detach(); });
}

void DetachAllNow()
{
    DetachAll();
}

void ForgetAtExit(const void* segment)
{
    TAttachedSegments& attached = Attached();
    const std::lock_guard<std::mutex> guard(attached.lock);
    attached.segments.erase(segment);
}
} // namespace ZarvoIpc

namespace
{
constexpr char kSegmentMagic[8] = {'Z', 'R', 'V', 'S', 'H', 'M', '1', '\0'};
constexpr qsizetype kNameBytes = 48;

// The head of every segment.
struct THeader
{
    char magic[8];
    quint32 nameLength; // the name's full length in UTF-8
    qint32 maker;       // the process that made it: tests clear up after the programs they kill
    union
    {
        pthread_mutex_t mutex;
        char space[64];
    } lock;
    char name[kNameBytes]; // as much of the name as fits
};
static_assert(sizeof(THeader) == CZarvoSharedSegment::kHeaderBytes);

// Each try that fails met another process's progress (a segment removed by its last user, another
// maker's published first).
constexpr int kOpenTries = 64;

// Whether the header is ours: our magic and `name`.
bool Marks(const THeader& header, const QByteArray& name)
{
    char expected[kNameBytes] = {};
    std::memcpy(expected, name.constData(), std::min<qsizetype>(name.size(), kNameBytes));
    return std::memcmp(header.magic, kSegmentMagic, sizeof kSegmentMagic) == 0 &&
           header.nameLength == static_cast<quint32>(name.size()) &&
           std::memcmp(header.name, expected, kNameBytes) == 0;
}

bool LockFile(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether `name` still leads to the object open as `fd`: its last user may have removed it meanwhile.
bool StillNamed(const QByteArray& name, int fd)
{
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return false;
    const int probe = ::shm_open(name.constData(), O_RDONLY, 0);
    if (probe < 0)
        return false;
    struct stat named {};
    const bool same =
        ::fstat(probe, &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
    ::close(probe);
    return same;
}

// Only a segment of this user's that no one else may open is trusted.
bool OursAlone(const struct stat& info)
{
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Where the system keeps its shared-memory objects: publishing one under a second name takes a path.
QByteArray ShmPath(const QByteArray& systemName)
{
    return "/dev/shm" + systemName;
}

void* Map(int fd, std::size_t bytes, bool writable)
{
    void* base = ::mmap(nullptr, bytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    return base == MAP_FAILED ? nullptr : base;
}

void Initialise(THeader& header, const QByteArray& name)
{
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    ::pthread_mutex_init(&header.lock.mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    header.nameLength = static_cast<quint32>(name.size());
    header.maker = static_cast<qint32>(::getpid());
    std::memcpy(header.name, name.constData(), std::min<qsizetype>(name.size(), kNameBytes));
    std::memcpy(header.magic, kSegmentMagic, sizeof kSegmentMagic);
}
} // namespace

// One attachment: its own open file (and with it its own share of the file lock), the mapping, and for a
// read-only attachment a writable view of the header, where the lock lives.
struct CZarvoSharedSegment::TMapping
{
    QByteArray systemName;
    int fd = -1;
    char* base = nullptr;
    std::size_t bytes = 0;
    THeader* lockView = nullptr;
    // A child of a fork inherits the attachment with its parent's share of the file lock.
    pid_t attacher = 0;
    // The thread holding the lock through this attachment.
    std::atomic<pid_t> holder = 0;

    THeader* Header() const { return lockView ? lockView : reinterpret_cast<THeader*>(base); }

    void Detach()
    {
        if (fd < 0)
            return;
        // The system frees a dead holder's lock through the holder's mapping: a lock held by another thread
        // (at exit, say) keeps its mapping until the process ends. This thread's own is given back.
        const pid_t held = holder.exchange(0);
        if (held == ::gettid())
            ::pthread_mutex_unlock(&Header()->lock.mutex);
        if (held == 0 || held == ::gettid())
        {
            if (lockView)
                ::munmap(lockView, kHeaderBytes);
            ::munmap(base, bytes);
        }
        // Whoever takes the file lock exclusively is the last user: it removes the segment, so that the
        // system keeps nothing once everyone is gone. A child of a fork leaves that to its parent.
        if (attacher == ::getpid() && LockFile(fd, LOCK_EX | LOCK_NB) && StillNamed(systemName, fd))
            ::shm_unlink(systemName.constData());
        ::close(fd);
        fd = -1;
        base = nullptr;
        lockView = nullptr;
    }
};

CZarvoSharedSegment::CZarvoSharedSegment(const QString& name)
    : m_name(ZarvoIpc::Key(name))
{
}

CZarvoSharedSegment::~CZarvoSharedSegment()
{
    Detach();
}

QString CZarvoSharedSegment::CandidateKey(const QString& name, int candidate)
{
    return candidate == 0 ? name : name + QStringLiteral("~%1").arg(candidate);
}

QByteArray CZarvoSharedSegment::SystemName(const QString& key)
{
    // The readable part keeps the characters every system allows; the digest tells apart the keys it
    // shortened or changed.
    constexpr qsizetype kReadable = 64;
    const QByteArray utf8 = key.toUtf8();
    QByteArray readable = utf8.left(kReadable);
    for (char& c : readable)
    {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-';
        if (!kept)
            c = '_';
    }
    const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(16);
    const QByteArray user = QByteArray::number(static_cast<qulonglong>(::geteuid()));
    return "/zarvo-" + user + '-' + readable + '-' + digest;
}

bool CZarvoSharedSegment::AttachOrCreate(qsizetype size)
{
    // A segment already made under a later candidate (its first was taken then) is found before a new
    // one is made under a candidate that has since come free.
    if (Attach(false))
        return Size() >= size;
    for (int candidate = 0; candidate < kCandidates; ++candidate)
        if (Open(candidate, size, true, false))
            return Size() >= size;
    return false;
}

bool CZarvoSharedSegment::Attach(bool readOnly)
{
    if (IsAttached())
        return true;
    for (int candidate = 0; candidate < kCandidates; ++candidate)
        if (Open(candidate, 0, false, readOnly))
            return true;
    return false;
}

// A segment is made complete under a name of its own and then linked under its name, which fails when
// another process has published one first: no one ever finds a segment half made. A segment found
// under its name is held (shared) before it is looked at, and checked to be still named so, since its
// last user may have removed it in between.
bool CZarvoSharedSegment::Open(int candidate, qsizetype size, bool create, bool readOnly)
{
    Detach();
    const QByteArray systemName = SystemName(CandidateKey(m_name, candidate));
    const QByteArray name = m_name.toUtf8();
    for (int attempt = 0; attempt < kOpenTries && !m_segment; ++attempt)
    {
        auto mapping = std::make_unique<TMapping>();
        mapping->systemName = systemName;
        mapping->attacher = ::getpid();
        const auto drop = [&mapping] {
            if (mapping->base)
                ::munmap(mapping->base, mapping->bytes);
            mapping->base = nullptr;
            ::close(mapping->fd);
            mapping->fd = -1;
        };
        mapping->fd = ::shm_open(systemName.constData(), O_RDWR, 0600);
        if (mapping->fd >= 0)
        {
            struct stat info {};
            if (!LockFile(mapping->fd, LOCK_SH) || ::fstat(mapping->fd, &info) != 0)
            {
                drop();
                return false;
            }
            if (!StillNamed(systemName, mapping->fd))
            {
                drop();
                continue;
            }
            if (!OursAlone(info) || info.st_size < kHeaderBytes)
            {
                drop();
                return false;
            }
            mapping->bytes = static_cast<std::size_t>(info.st_size);
            mapping->base = static_cast<char*>(Map(mapping->fd, mapping->bytes, !readOnly));
            if (readOnly && mapping->base)
                mapping->lockView = static_cast<THeader*>(Map(mapping->fd, kHeaderBytes, true));
            if (!mapping->base || (readOnly && !mapping->lockView) ||
                !Marks(*reinterpret_cast<const THeader*>(mapping->base), name))
            {
                if (mapping->lockView)
                    ::munmap(mapping->lockView, kHeaderBytes);
                drop();
                return false;
            }
            m_segment = std::move(mapping);
            continue;
        }
        if (errno != ENOENT || !create || !Make(*mapping, candidate, size))
            return false;
        const QByteArray unpublished = mapping->systemName;
        mapping->systemName = systemName;
        const bool published = ::link(ShmPath(unpublished).constData(), ShmPath(systemName).constData()) == 0;
        const int why = errno;
        ::shm_unlink(unpublished.constData());
        if (published)
        {
            m_segment = std::move(mapping);
            continue;
        }
        drop();
        if (why != EEXIST)
            return false;
        // Another process published its own first: that one is attached next.
    }
    if (!m_segment)
        return false;
    ZarvoIpc::DetachAtExit(m_segment.get(), [](void* mapping) { static_cast<TMapping*>(mapping)->Detach(); });
    return true;
}

// A segment of `size` usable bytes, marked and held, under a name of this process's own.
bool CZarvoSharedSegment::Make(TMapping& mapping, int candidate, qsizetype size) const
{
    static std::atomic<unsigned> made = 0;
    mapping.systemName = SystemName(CandidateKey(m_name, candidate) +
                                    QStringLiteral("~making-%1-%2").arg(::getpid()).arg(made++));
    mapping.fd = ::shm_open(mapping.systemName.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (mapping.fd < 0)
        return false;
    // The mask of the process must not keep the other processes of this user out.
    ::fchmod(mapping.fd, 0600);
    mapping.bytes = static_cast<std::size_t>(size + kHeaderBytes);
    if (::ftruncate(mapping.fd, static_cast<off_t>(mapping.bytes)) != 0 ||
        !(mapping.base = static_cast<char*>(Map(mapping.fd, mapping.bytes, true))) ||
        !LockFile(mapping.fd, LOCK_SH))
    {
        if (mapping.base)
            ::munmap(mapping.base, mapping.bytes);
        mapping.base = nullptr;
        ::close(mapping.fd);
        mapping.fd = -1;
        ::shm_unlink(mapping.systemName.constData());
        return false;
    }
    Initialise(*mapping.Header(), m_name.toUtf8());
    return true;
}

int ZarvoIpc::RemoveAbandonedSegments(qint64 minimumAgeSeconds)
{
    const QByteArray prefix = "zarvo-" + QByteArray::number(static_cast<qulonglong>(::geteuid())) + '-';
    DIR* folder = ::opendir("/dev/shm");
    if (!folder)
        return 0;
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(folder))
        if (QByteArray name(entry->d_name); name.startsWith(prefix))
            names.push_back('/' + name);
    ::closedir(folder);
    const qint64 now = static_cast<qint64>(std::time(nullptr));
    int removed = 0;
    for (const QByteArray& systemName : names)
    {
        const int fd = ::shm_open(systemName.constData(), O_RDWR, 0);
        if (fd < 0)
            continue;
        struct stat info {};
        THeader header {};
        // Held by no one: the exclusive lock is had at once only when no handle is left.
        const bool abandoned =
            ::fstat(fd, &info) == 0 && OursAlone(info) && info.st_size >= CZarvoSharedSegment::kHeaderBytes &&
            now - static_cast<qint64>(info.st_mtime) >= minimumAgeSeconds && LockFile(fd, LOCK_EX | LOCK_NB) &&
            ::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
            std::memcmp(header.magic, kSegmentMagic, sizeof kSegmentMagic) == 0 && header.maker > 0 &&
            ::kill(header.maker, 0) != 0 && errno == ESRCH;
        if (abandoned && StillNamed(systemName, fd) && ::shm_unlink(systemName.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void CZarvoSharedSegment::Detach()
{
    if (!m_segment)
        return;
    ZarvoIpc::ForgetAtExit(m_segment.get());
    m_segment->Detach();
    m_segment.reset();
}

bool CZarvoSharedSegment::IsAttached() const
{
    return m_segment && m_segment->fd >= 0;
}

qsizetype CZarvoSharedSegment::Size() const
{
    return IsAttached() ? static_cast<qsizetype>(m_segment->bytes) - kHeaderBytes : 0;
}

void* CZarvoSharedSegment::Data() const
{
    return IsAttached() ? m_segment->base + kHeaderBytes : nullptr;
}

bool CZarvoSharedSegment::Lock()
{
    if (!IsAttached())
        return false;
    pthread_mutex_t* mutex = &m_segment->Header()->lock.mutex;
    int result = ::pthread_mutex_lock(mutex);
    // Its holder died: the lock is taken over, the segment's content as the holder left it.
    if (result == EOWNERDEAD)
        result = ::pthread_mutex_consistent(mutex);
    if (result != 0)
        return false;
    m_segment->holder = ::gettid();
    return true;
}

bool CZarvoSharedSegment::Unlock()
{
    if (!IsAttached() || m_segment->holder != ::gettid())
        return false;
    m_segment->holder = 0;
    return ::pthread_mutex_unlock(&m_segment->Header()->lock.mutex) == 0;
}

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
