// The operating-system services the suite needs (folders, user identity, disk space, read-only files,
// the machine-wide settings store), behind one seam that tests can replace.
#pragma once

#include "platform/ZarvoExport.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>

class QSaveFile;
class QSettings;

namespace ZarvoSystem
{
// The folder of the running program; ZARVO_ROOT moves every folder the suite keeps beside the
// program ("Samples", "Log", "AccessRights", "templates", "Apps").
ZARVO_EXPORT QString ProgramFolder();
// The folder of the shared library (or program) whose code holds address, absolute; empty when the loader
// cannot tell. A library finds the files it ships beside itself with an address of its own.
ZARVO_EXPORT QString LibraryFolderOf(const void* address);
ZARVO_EXPORT QString RootFolder();
// The "Samples" folder of session working copies: in the program folder's parent, or in ZARVO_ROOT.
ZARVO_EXPORT QString SamplesFolder();
// The "Log" folder of the cleaning and check programs' logs and histories: "$ZARVO_ROOT/Log" when ZARVO_ROOT
// is set, else "Log" in the program folder's parent. Not made here.
ZARVO_EXPORT QString LogFolder();
// The "Common" folder of the module programs' shared files, beside "Samples" and "Log". Not made here.
ZARVO_EXPORT QString CommonFolder();
// Folder of the user's own settings files (the per-user keys); made when missing.
ZARVO_EXPORT QString ConfigFolder();
// Folder of the machine-wide settings shared by all users (the local-machine keys): "$ZARVO_ROOT/config"
// when ZARVO_ROOT is set, else "/etc/xdg/Zarvo", which only administrators may write. Never made here:
// reading needs no rights, and a writer without them must fail rather than fall back to its own folder.
ZARVO_EXPORT QString MachineConfigFolder();

// Puts a file written through QSaveFile in place of the old one, only when every byte reached the disk. Qt's
// commit does not see a short write at its final flush (a disk that fills part-way through the last
// buffer): the old file would be replaced by a truncated one and the save reported done. False, and the
// old file as it was, when a write, the flush or the rename failed.
ZARVO_EXPORT bool CommitWhole(QSaveFile& file);

// The permissions a new file of this user gets (read and write for all, less the process's umask), for
// files that are made through a private temporary one first.
ZARVO_EXPORT QFileDevice::Permissions NewFilePermissions();

// The folder of the users' role markers and the rights file, shared by every program of the suite:
// "$ZARVO_ROOT/AccessRights" when ZARVO_ROOT is set, else "AccessRights" in the program folder's parent.
ZARVO_EXPORT QString AccessRightsFolder();

// The machine-wide settings store ("HKEY_LOCAL_MACHINE") in the machine folder; keys use "/" for the
// registry's "\".
ZARVO_EXPORT QString MachineSettingsPath();

struct UserIdentity
{
    QString loginName; // as "host\name", the form written into data files
    QString fullName;
    QStringList groups;
    bool superuser = false; // the effective user is root
};

// Replaceable services; empty members fall back to the real system.
struct Services
{
    std::function<UserIdentity()> user;
    // Bytes the caller may still write on the volume of path; -1 when the system cannot tell.
    std::function<qint64(const QString& path)> freeBytes;
    // Bytes of a block write to path the disk takes (fewer: the disk is full); the core's files ask it, so
    // a host that opened a build at run time can give it a full disk.
    std::function<qint64(const QString& path, qint64 bytes)> writeAllowance;
    // Whether the local group database has a group of this name.
    std::function<bool(const QString& name)> groupExists;
};

ZARVO_EXPORT void SetServices(const Services& services);
ZARVO_EXPORT void ResetServices();

ZARVO_EXPORT UserIdentity CurrentUser();
ZARVO_EXPORT bool GroupExists(const QString& name);
// The machine settings' key naming the local group whose members administer the suite.
ZARVO_EXPORT extern const char* const kAdministratorsGroupKey;
// That group: the key's value when set, else the first of "Administrators", "sudo" and "wheel" that exists
// (empty when none does).
ZARVO_EXPORT QString AdministratorsGroup();
// Administrators are root and the members of AdministratorsGroup().
ZARVO_EXPORT bool IsAdministrator(const UserIdentity& user);
ZARVO_EXPORT qint64 FreeBytes(const QString& path);
// What the disk takes of a write of bytes to path: all of them unless a service says otherwise.
ZARVO_EXPORT qint64 WriteAllowance(const QString& path, qint64 bytes);
// The shape of the temporary file a write puts beside its target before it takes the target's name:
// "<name>.zarvo-part-XXXXXX", a shape no file a user keeps beside it has.
inline constexpr char kTemporaryInfix[] = ".zarvo-part-";
inline constexpr int kTemporaryUnique = 6;
// What stands in the way of a write to the file at path, as a user reads it: its folder is missing or
// cannot be written to, its name leaves no room for the temporary file beside it within the 255 bytes a file
// name may have, or the disk is full; empty when none of these shows.
ZARVO_EXPORT QString WriteObstacle(const QString& path);
// Why a write to the file at path that has just failed could not be made: its obstacle, or "the file could
// not be written" when none shows.
ZARVO_EXPORT QString WriteFailureReason(const QString& path);
ZARVO_EXPORT bool IsReadOnly(const QString& path);
ZARVO_EXPORT bool SetReadOnly(const QString& path, bool readOnly);
// "Linux <kernel release>" and the like, one line.
ZARVO_EXPORT QString OsVersion();
} // namespace ZarvoSystem
