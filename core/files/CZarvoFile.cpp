#include "files/CZarvoFile.h"

#include "platform/ZarvoSystem.h"
#include "files/ZarvoWriteSteps.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace
{
std::mutex g_hookLock;
std::shared_ptr<CZarvoFile::FaultHook> g_hook;
std::atomic<CZarvoFile::TemporaryHook> g_temporaryHook{nullptr};

std::shared_ptr<CZarvoFile::FaultHook> CurrentHook()
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    return g_hook;
}

// Without a hook every step goes ahead in full; a write takes no more than the platform's disk takes.
qint64 AskHook(ZarvoFileStep step, const QString& path, qint64 bytes)
{
    const std::shared_ptr<CZarvoFile::FaultHook> hook = CurrentHook();
    const qint64 granted = hook ? (*hook)(step, path, bytes) : bytes;
    if (step != ZarvoFileStep::Write || granted < 0)
        return granted;
    return std::min(granted, ZarvoSystem::WriteAllowance(path, std::min(granted, bytes)));
}

bool SyncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The permission bits themselves: WriteUser reports what the current user may do, which for root is
// everything and so hides the read-only mark.
constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
} // namespace

void CZarvoFile::SetTemporaryHook(TemporaryHook hook)
{
    g_temporaryHook.store(hook);
}

void CZarvoFile::SetFaultHook(FaultHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = hook ? std::make_shared<FaultHook>(std::move(hook)) : nullptr;
}

CZarvoFile::CZarvoFile() = default;

CZarvoFile::~CZarvoFile()
{
    CZarvoFile::close();
}

void CZarvoFile::close()
{
    QFile::close();
}

// A read-only file is never made writable here: whoever marked it so (an export, the access rights) decides
// that, so opening it for writing fails. Folders are created only for writing; a read of a missing file must
// not leave empty folders behind.
int CZarvoFile::Open(const QString& path, ZarvoAccessMode mode)
{
    if (isOpen())
        close();
    setFileName(path);
    QIODevice::OpenMode flags;
    switch (mode)
    {
    case ZarvoCreate:
        flags = QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
        break;
    case ZarvoRead:
        flags = QIODevice::ReadOnly;
        break;
    case ZarvoUpdate:
    case ZarvoAppend:
        flags = QIODevice::ReadWrite | QIODevice::Unbuffered;
        break;
    default:
        return 4;
    }
    if (path.isEmpty())
        return 1;
    if (mode != ZarvoRead)
    {
        const QFileInfo info(path);
        if (info.exists())
        {
            if (IsReadOnly(path))
                return 1;
        }
        else if (!QDir().mkpath(info.absolutePath()))
        {
            return 1;
        }
    }
    return open(flags) ? 0 : 1;
}

void CZarvoFile::ThrowDeviceError(const QString& fallback)
{
    if (error() != QFileDevice::NoError)
        throw CZarvoFileException(int(error()), errorString());
    throw CZarvoFileException(0, fallback);
}

// Every short read throws, whether the device reports an error or simply ran out of file: callers read
// fixed structures and must never go on with a part of one.
quint32 CZarvoFile::ReadBlock(void* buffer, quint32 count)
{
    if (count == 0)
        return 0;
    if (!isOpen())
        throw CZarvoFileException(0, QStringLiteral("File not open"));
    if (buffer == nullptr)
        throw CZarvoFileException(0, QStringLiteral("Could not read data"));
    unsetError();
    const qint64 got = read(static_cast<char*>(buffer), qint64(count));
    if (got != qint64(count))
        ThrowDeviceError(QStringLiteral("Could not read data"));
    return count;
}

void CZarvoFile::WriteBlock(const void* buffer, quint32 count)
{
    unsetError();
    if (count == 0 || buffer == nullptr)
        return;
    if (!isOpen())
        throw CZarvoFileException(0, QStringLiteral("File not open"));
    if (!isWritable())
        throw CZarvoFileException(0, QStringLiteral("Write operation not permitted"));
    const char* bytes = static_cast<const char*>(buffer);
    const qint64 allowed = AskHook(ZarvoFileStep::Write, fileName(), qint64(count));
    if (allowed < qint64(count))
    {
        if (allowed > 0)
            write(bytes, allowed);
        throw CZarvoFileException(int(QFileDevice::ResourceError), QStringLiteral("No space left on device"));
    }
    const qint64 written = write(bytes, qint64(count));
    if (written != qint64(count))
        ThrowDeviceError(QStringLiteral("Unknown Error"));
}

void CZarvoFile::WriteString(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    WriteBlock(latin.constData(), quint32(latin.size()));
}

qint64 CZarvoFile::Seek(qint64 offset, int origin)
{
    if (!isOpen())
        throw CZarvoFileException(EBADF, QStringLiteral("Cannot set file position"));
    qint64 target;
    switch (origin)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = pos() + offset;
        break;
    case 2:
        target = GetLength() - offset;
        break;
    default:
        return pos();
    }
    if (target < 0)
        throw CZarvoFileException(EINVAL, QStringLiteral("Cannot set file position"));
    errno = 0;
    if (!seek(target))
        throw CZarvoFileException(errno != 0 ? errno : EINVAL, QStringLiteral("Cannot set file position"));
    return pos();
}

void CZarvoFile::SeekToBegin()
{
    Seek(0, 0);
}

qint64 CZarvoFile::SeekToEnd()
{
    const qint64 length = GetLength();
    Seek(length, 0);
    return length;
}

qint64 CZarvoFile::GetLength()
{
    if (!isOpen())
        throw CZarvoFileException(EBADF, QStringLiteral("Failed to check length"));
    errno = 0;
    const qint64 length = size();
    if (length < 0)
        throw CZarvoFileException(errno != 0 ? errno : EIO, QStringLiteral("Failed to check length"));
    return length;
}

qint64 CZarvoFile::GetPosition() const
{
    return pos();
}

bool CZarvoFile::SetLength(qint64 length)
{
    return length >= 0 && resize(length);
}

bool CZarvoFile::Exists(QFileInfo& info) const
{
    info.setFile(fileName());
    return info.exists();
}

bool CZarvoFile::IsReadOnly(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && (info.permissions() & kWriteBits) == 0;
}

bool CZarvoFile::CopyFile(const QString& source, const QString& destination, bool failIfExists)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    if (!from.isFile())
        return false;
    if (to.exists())
    {
        if (failIfExists)
            return false;
        // Removing the destination first, as a plain copy would, deletes the source when both are one file.
        if (!to.isFile() || from.canonicalFilePath() == to.canonicalFilePath() || IsReadOnly(destination))
            return false;
    }
    QString temporary;
    {
        QTemporaryFile placeholder(TemporaryPattern(destination));
        placeholder.setAutoRemove(false);
        if (!placeholder.open())
            return false;
        temporary = placeholder.fileName();
    }
    if (const CZarvoFile::TemporaryHook hook = g_temporaryHook.load())
        hook(destination, temporary);
    try
    {
        CZarvoFile in;
        CZarvoFile out;
        if (in.Open(source, ZarvoRead) != 0 || out.Open(temporary, ZarvoCreate) != 0)
            throw CZarvoFileException(0, QStringLiteral("Could not open"));
        constexpr qint64 kChunk = 1 << 20;
        QByteArray chunk(int(std::min(kChunk, std::max<qint64>(in.GetLength(), 1))), Qt::Uninitialized);
        for (qint64 remaining = in.GetLength(); remaining > 0;)
        {
            const quint32 n = quint32(std::min<qint64>(remaining, chunk.size()));
            in.ReadBlock(chunk.data(), n);
            out.WriteBlock(chunk.constData(), n);
            remaining -= n;
        }
        out.close();
        QFile::setPermissions(temporary, from.permissions());
    }
    catch (const CZarvoFileException&)
    {
        QFile::remove(temporary);
        return false;
    }
    if (!ReplaceFile(temporary, destination))
    {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

namespace
{
using ZarvoSystem::kTemporaryUnique;
const QLatin1String kTemporaryInfix(ZarvoSystem::kTemporaryInfix);
} // namespace

QString CZarvoFile::TemporaryPattern(const QString& destination)
{
    return destination + kTemporaryInfix + QString(kTemporaryUnique, QLatin1Char('X'));
}

bool CZarvoFile::IsTemporaryName(const QString& name, const QString& destinationName)
{
    const QString head = destinationName + kTemporaryInfix;
    return !destinationName.isEmpty() && name.size() == head.size() + kTemporaryUnique && name.startsWith(head) &&
           !name.contains(QLatin1Char('/'));
}

bool CZarvoFile::ReplaceFile(const QString& source, const QString& destination)
{
    if (IsReadOnly(destination) || AskHook(ZarvoFileStep::Replace, destination, 0) < 0)
        return false;
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // The data must be on disk before the name moves to it, or a power cut could leave the name on an
    // empty file.
    if (!SyncPath(from, O_RDONLY))
        return false;
    // A crash test may stop the process on either side of each rename, by the kind of file it places
    // ("rename-FCS:2", "renamed-CSV:1").
    const QByteArray kind = QFileInfo(destination).suffix().toUpper().toLatin1();
    ZarvoWriteSteps::Reached(("rename-" + kind).constData());
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    SyncPath(QFile::encodeName(QFileInfo(destination).absolutePath()), O_RDONLY | O_DIRECTORY);
    ZarvoWriteSteps::Reached(("renamed-" + kind).constData());
    return true;
}
