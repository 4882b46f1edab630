#include "platform/ZarvoIpc.h"

#include <QDir>
#include <QFile>
#include <QSharedMemory>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

void DetachAll()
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
    static const bool registered = std::atexit(DetachAll) == 0;
    (void)registered;
    attached.segments.insert(segment);
}

void DetachAllNow()
{
    DetachAll();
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

namespace
{
constexpr char kSegmentMagic[8] = {'Z', 'R', 'V', 'S', 'E', 'G', '1', '\0'};
constexpr qsizetype kNameOffset = 16;
constexpr qsizetype kNameBytes = CZarvoSharedSegment::kHeaderBytes - kNameOffset;

// The header: magic, the name's full length in UTF-8, then as much of the name as fits.
QByteArray HeaderFor(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray header(CZarvoSharedSegment::kHeaderBytes, '\0');
    std::memcpy(header.data(), kSegmentMagic, sizeof kSegmentMagic);
    const quint32 length = static_cast<quint32>(utf8.size());
    std::memcpy(header.data() + 8, &length, sizeof length);
    std::memcpy(header.data() + kNameOffset, utf8.constData(), std::min<qsizetype>(utf8.size(), kNameBytes));
    return header;
}
} // namespace

CZarvoSharedSegment::CZarvoSharedSegment(const QString& name)
    : m_name(ZarvoIpc::Key(name))
{
}

CZarvoSharedSegment::~CZarvoSharedSegment() = default;

QString CZarvoSharedSegment::CandidateKey(const QString& name, int candidate)
{
    return candidate == 0 ? name : name + QStringLiteral("~%1").arg(candidate);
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

// Attach first: QSharedMemory::create resets the segment's lock semaphore, which would break the lock of a
// process already using the segment. Create only when nothing exists yet; a creator racing us makes create
// fail with AlreadyExists, after which the attach is retried once.
bool CZarvoSharedSegment::Open(int candidate, qsizetype size, bool create, bool readOnly)
{
    m_segment.reset(new QSharedMemory(CandidateKey(m_name, candidate)));
    QSharedMemory& segment = *m_segment;
    const QSharedMemory::AccessMode mode = readOnly ? QSharedMemory::ReadOnly : QSharedMemory::ReadWrite;
    bool made = false;
    if (!segment.attach(mode))
    {
        if (!create)
        {
            m_segment.reset();
            return false;
        }
        made = segment.create(size + kHeaderBytes, mode);
        if (!made && !(segment.error() == QSharedMemory::AlreadyExists && segment.attach(mode)))
        {
            m_segment.reset();
            return false;
        }
    }
    ZarvoIpc::DetachAtExit(m_segment.get());
    if (made)
    {
        Mark();
        return true;
    }
    if (segment.size() >= kHeaderBytes && Check() == Owner::Ours)
        return true;
    m_segment.reset();
    return false;
}

CZarvoSharedSegment::Owner CZarvoSharedSegment::Check()
{
    const QByteArray expected = HeaderFor(m_name);
    // A creator marks its segment right after making it: one found unmarked is given that moment.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (!m_segment->lock())
            return Owner::Foreign;
        const bool ours = std::memcmp(m_segment->constData(), expected.constData(), kHeaderBytes) == 0;
        const bool unmarked = std::memcmp(m_segment->constData(), kSegmentMagic, sizeof kSegmentMagic) != 0 &&
                              std::all_of(static_cast<const char*>(m_segment->constData()),
                                          static_cast<const char*>(m_segment->constData()) + kHeaderBytes,
                                          [](char c) { return c == 0; });
        m_segment->unlock();
        if (ours)
            return Owner::Ours;
        if (!unmarked)
            return Owner::Foreign;
        ::usleep(1000);
    }
    return Owner::Unmarked;
}

void CZarvoSharedSegment::Mark()
{
    const QByteArray header = HeaderFor(m_name);
    if (!m_segment->lock())
        return;
    std::memcpy(m_segment->data(), header.constData(), kHeaderBytes);
    m_segment->unlock();
}

void CZarvoSharedSegment::Detach()
{
    m_segment.reset();
}

bool CZarvoSharedSegment::IsAttached() const
{
    return m_segment && m_segment->isAttached();
}

qsizetype CZarvoSharedSegment::Size() const
{
    return IsAttached() ? m_segment->size() - kHeaderBytes : 0;
}

void* CZarvoSharedSegment::Data() const
{
    return IsAttached() ? static_cast<char*>(m_segment->data()) + kHeaderBytes : nullptr;
}

bool CZarvoSharedSegment::Lock()
{
    return IsAttached() && m_segment->lock();
}

bool CZarvoSharedSegment::Unlock()
{
    return IsAttached() && m_segment->unlock();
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
