/*
 * Answers questions about folders, the user, groups, disk space and file rights from the
 * environment and the POSIX and Qt calls, with four of the answers replaceable by services. The
 * folder functions read ZARVO_ROOT afresh on each call and otherwise start from the program's
 * folder or a fixed or per-user settings folder. The replaceable answers copy their service out of
 * shared state under a lock and call it after releasing the lock; an empty service means the real
 * system. IsAdministrator builds on the group lookup and the machine settings, and WriteObstacle
 * on the write allowance and the free space.
 */
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// Guards g_services. It is not recursive, so it is held just while a service is copied or
// replaced, never while one runs.
std::mutex g_lock;
ZarvoSystem::Services g_services;

// Looks up the effective user in the password and group databases. Without a password entry the
// full name and groups stay empty and the login name comes from USER; without that either, it is
// empty.
ZarvoSystem::UserIdentity systemUser()
{
    ZarvoSystem::UserIdentity user;
    const uid_t uid = geteuid();
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    QString name;
    gid_t primary = getegid();
    // A return of 0 alone does not mean success: for an unknown uid the call can also return 0 and
    // leave found null.
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found)
    {
        name = QString::fromLocal8Bit(found->pw_name);
        // The GECOS field's first part is the user's full name.
        user.fullName = QString::fromLocal8Bit(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        primary = found->pw_gid;
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        // With too little room getgrouplist returns -1 and puts the needed number in count, so a
        // user in 90 groups gets a second call with 90 entries.
        if (getgrouplist(found->pw_name, primary, groups.data(), &count) < 0)
        {
            groups.resize(static_cast<size_t>(count));
            getgrouplist(found->pw_name, primary, groups.data(), &count);
        }
        // Cuts the list to the entries really filled in; the unused rest would otherwise be looked
        // up as group 0.
        groups.resize(static_cast<size_t>(std::max(count, 0)));
        // A group id without an entry in the database has no name to compare with and is left out.
        for (gid_t gid : groups)
        {
            group gr{};
            group* g = nullptr;
            std::vector<char> gbuf(16384);
            if (getgrgid_r(gid, &gr, gbuf.data(), gbuf.size(), &g) == 0 && g)
                user.groups << QString::fromLocal8Bit(g->gr_name);
        }
    }
    user.superuser = uid == 0;
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    user.loginName = name.isEmpty() ? QString() : QSysInfo::machineHostName() + QLatin1Char('\\') + name;
    return user;
}
} // namespace

namespace ZarvoSystem
{
QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before a QCoreApplication exists, the folder comes from the kernel's link to the executable:
    // "/opt/suite/bin/tool" loses its last part and gives "/opt/suite/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString LibraryFolderOf(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString RootFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    return root.isEmpty() ? ProgramFolder() : root;
}

QString LogFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    // A program in "/opt/suite/bin" gets "/opt/suite/Log", while ZARVO_ROOT set to "/tmp/t" gives
    // "/tmp/t/Log" with no step up to a parent.
    const QString base = root.isEmpty() ? QFileInfo(ProgramFolder()).absolutePath() : root;
    return base + QStringLiteral("/Log");
}

QString CommonFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    const QString base = root.isEmpty() ? QFileInfo(ProgramFolder()).absolutePath() : root;
    return base + QStringLiteral("/Common");
}

bool CommitWhole(QSaveFile& file)
{
    // After a failed flush, cancelWriting makes the commit below discard the temporary file and
    // return false, so the old file stays.
    if (!file.flush())
        file.cancelWriting();
    return file.commit();
}

// Takes the umask's bits out of 0666: a umask of 022 leaves 0644, which is read and write for the
// owner and read for group and others. Execute rights are never given.
QFileDevice::Permissions NewFilePermissions()
{
    // The umask can only be read by setting it: the system's status file tells it without a change.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool found = false;
    if (status.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        // An empty result means the end of the file, as a blank line still holds its newline.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        {
            if (line.startsWith("Umask:"))
            {
                // The value is octal, so "0022" is read as 18. Should it not parse, found stays
                // false and the fallback below runs.
                mask = mode_t(line.mid(6).trimmed().toUInt(&found, 8));
                break;
            }
        }
    }
    if (!found)
    {
        // Without this lock, a second caller could read the temporary 022 as the process's umask
        // and then put it back for good.
        static std::mutex guard;
        const std::lock_guard<std::mutex> lock(guard);
        mask = ::umask(022);
        ::umask(mask);
    }
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    const struct
    {
        mode_t bit;
        QFileDevice::Permissions flags;
    } bits[] = {{0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
                {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
                {0040, QFileDevice::ReadGroup},
                {0020, QFileDevice::WriteGroup},
                {0004, QFileDevice::ReadOther},
                {0002, QFileDevice::WriteOther}};
    for (const auto& b : bits)
    {
        if (mode & b.bit)
            permissions |= b.flags;
    }
    return permissions;
}

QString SamplesFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    const QString base = root.isEmpty() ? QFileInfo(ProgramFolder()).absolutePath() : root;
    return base + QStringLiteral("/Samples");
}

QString AccessRightsFolder()
{
    // Programs installed side by side share their parent folder, and with it one set of rights.
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    const QString base = root.isEmpty() ? QFileInfo(ProgramFolder()).absolutePath() : root;
    return base + QStringLiteral("/AccessRights");
}

QString ConfigFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    const QString folder = root.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                     QStringLiteral("/Zarvo")
                               : root + QStringLiteral("/config");
    // Made on each call, since a changed ZARVO_ROOT names another folder. With ZARVO_ROOT set,
    // this is the same folder as MachineConfigFolder gives.
    QDir().mkpath(folder);
    return folder;
}

QString MachineConfigFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    return root.isEmpty() ? QStringLiteral("/etc/xdg/Zarvo") : root + QStringLiteral("/config");
}

QString MachineSettingsPath()
{
    return MachineConfigFolder() + QStringLiteral("/machine.ini");
}

// Replaces the whole set: a member left empty in services goes back to the real system, even if an
// earlier call had set it.
void SetServices(const Services& services)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_services = services;
}

void ResetServices()
{
    SetServices(Services());
}

UserIdentity CurrentUser()
{
    std::function<UserIdentity()> user;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so that the service runs without the lock; it may then call functions here that
        // take the lock themselves.
        user = g_services.user;
    }
    return user ? user() : systemUser();
}

bool GroupExists(const QString& name)
{
    std::function<bool(const QString&)> exists;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        exists = g_services.groupExists;
    }
    // A service answers for the empty name too; the check below is for the real lookup.
    if (exists)
        return exists(name);
    if (name.isEmpty())
        return false;
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    const QByteArray bytes = name.toLocal8Bit();
    return getgrnam_r(bytes.constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would not have by itself.
const char* const kAdministratorsGroupKey = "SOFTWARE/Zarvo/AdministratorsGroup";

QString AdministratorsGroup()
{
    const QSettings store(MachineSettingsPath(), QSettings::IniFormat);
    const QString configured = store.value(QLatin1String(kAdministratorsGroupKey)).toString().trimmed();
    // A configured name is returned without asking whether the group exists, so a misspelt one
    // leaves only root as administrator and does not fall back to the names below.
    if (!configured.isEmpty())
        return configured;
    for (const char* name : {"Administrators", "sudo", "wheel"})
        if (GroupExists(QLatin1String(name)))
            return QLatin1String(name);
    return {};
}

bool IsAdministrator(const UserIdentity& user)
{
    if (user.superuser)
        return true;
    const QString administrators = AdministratorsGroup();
    // An empty administrators' name means that no group was found, and then only root passes.
    return !administrators.isEmpty() && user.groups.contains(administrators, Qt::CaseSensitive);
}

qint64 WriteAllowance(const QString& path, qint64 bytes)
{
    std::function<qint64(const QString&, qint64)> allowance;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        allowance = g_services.writeAllowance;
    }
    // Keeps a service's answer within the request: for 100 bytes, 250 counts as 100 and -1 as 0.
    return allowance ? std::clamp<qint64>(allowance(path, bytes), 0, bytes) : bytes;
}

// Checks run from the folder to the file's name to the space, and the first obstacle found is the
// one told. It only looks, so a write may still fail after an empty answer.
QString WriteObstacle(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(folder.absoluteFilePath());
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(folder.absoluteFilePath());
    // Access rights answer for the process (root included), not the permission bits alone.
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0 ||
        (file.exists() && ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0))
        return QStringLiteral("the folder %1 cannot be written to").arg(folder.absoluteFilePath());
    constexpr qsizetype kLongestName = 255;
    // Counted in encoded bytes, not characters. The infix takes 12 and the unique part 6, so a
    // name of 237 bytes just fits and one of 238 makes 256.
    const qsizetype nameBytes = QFile::encodeName(file.fileName()).size() + qsizetype(sizeof kTemporaryInfix - 1) + kTemporaryUnique;
    if (nameBytes > kLongestName)
        return QStringLiteral("the name %1 is too long: with the copy written beside it, it passes the %2 bytes a "
                              "file name may have")
            .arg(file.fileName())
            .arg(kLongestName);
    // Only 0 free bytes mean a full disk; -1 means that the system cannot tell and does not stop
    // the write.
    if (WriteAllowance(path, 1) < 1 || FreeBytes(path) == 0)
        return QStringLiteral("the disk is full");
    return QString();
}

QString WriteFailureReason(const QString& path)
{
    const QString obstacle = WriteObstacle(path);
    return obstacle.isEmpty() ? QStringLiteral("the file could not be written") : obstacle;
}

qint64 FreeBytes(const QString& path)
{
    std::function<qint64(const QString&)> freeBytes;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        freeBytes = g_services.freeBytes;
    }
    if (freeBytes)
        return freeBytes(path);
    // The volume of the nearest existing folder of the path (the file itself may not exist yet).
    QFileInfo info(path.isEmpty() ? QDir::currentPath() : path);
    QString probe = info.absoluteFilePath();
    // Climbs until something exists: "/data/new/run.dat" may lead through "/data/new" to "/data".
    // A path that is its own parent ends the climb, or the loop would never stop at a missing
    // root.
    while (!probe.isEmpty() && !QFileInfo::exists(probe))
        probe = QFileInfo(probe).absolutePath() == probe ? QString() : QFileInfo(probe).absolutePath();
    QStorageInfo storage(probe.isEmpty() ? QDir::currentPath() : probe);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

bool IsReadOnly(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is not read-only, and either write flag is enough to make one writable.
    return info.exists() && !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteUser));
}

bool SetReadOnly(const QString& path, bool readOnly)
{
    QFile file(path);
    QFileDevice::Permissions p = file.permissions();
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Read-only takes the write right from all, but the way back gives it to the owner alone: 0664
    // becomes 0444 and then 0644.
    p = readOnly ? (p & ~write) : (p | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return file.setPermissions(p);
}

QString OsVersion()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion();
}
} // namespace ZarvoSystem
