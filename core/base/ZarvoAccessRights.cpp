#include "base/ZarvoAccessRights.h"

#include "base/CZarvoUtility.h"
#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QSettings>

// A role is held by whoever can open its marker file for reading: the files' permissions decide the
// roles, their contents are never read. The permission bits live in the machine-wide settings file that
// stands in for the registry key.

namespace
{
const QString kAccessRightsKey = QStringLiteral("SOFTWARE/Zarvo/Fennoxar/AccessRights");
const QString kDefaultValue = QStringLiteral("(Default)");

// The value that holds a role's permission bits; a number that is no role has the default value.
QString PermissionValueName(int role)
{
    switch (role)
    {
    case 1:
        return QStringLiteral("User");
    case 2:
        return QStringLiteral("Supervisor");
    case 3:
        return QStringLiteral("Administrator");
    default:
        return kDefaultValue;
    }
}
} // namespace

int GetAccessRights(void)
{
    const QString folder = ZarvoSystem::AccessRightsFolder() + QLatin1Char('/');
    const struct
    {
        const char* file;
        int role;
    } roles[] = {{"Administrator.txt", 3}, {"Supervisor.txt", 2}, {"Operator.txt", 1}};
    for (const auto& r : roles)
    {
        QFile marker(folder + QLatin1String(r.file));
        if (marker.open(QIODevice::ReadOnly))
            return r.role;
    }
    return 0;
}

bool GetUserAttributePermission(int role, unsigned mask)
{
    QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
    store.beginGroup(kAccessRightsKey);
    // Each role answers from the value its setter writes; no role has no permissions.
    if (role == 0)
        return false;
    const QString name = PermissionValueName(role);
    if (!store.contains(name))
        return false;
    bool ok = false;
    const unsigned value = store.value(name).toUInt(&ok);
    return ok && (value & mask) != 0;
}

bool SetUserAttributePermission(int role, unsigned mask)
{
    // Checked here, not left to the folder's permissions: ZARVO_ROOT may put the store where anyone can
    // write, and an operator must not grant his own role what a protected result needs.
    if (!CZarvoUtility::IsUserAllowedToSetAdminConfiguration())
        return false;
    QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
    store.beginGroup(kAccessRightsKey);
    store.setValue(PermissionValueName(role), mask);
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}
