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
} // namespace

int GetAccessRights(void)
{
    const QString folder = ZarvoSystem::RootFolder() + QStringLiteral("/AccessRights/");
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
    QString name = kDefaultValue;
    if (role == 0)
        return false;
    if (role == 1)
        name = QStringLiteral("User");
    else if (role == 2)
        name = QStringLiteral("Supervisor");
    else if (role == 3)
        name = QStringLiteral("Administrator");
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
    QString name = kDefaultValue;
    if (role == 1)
        name = QStringLiteral("User");
    else if (role == 2)
        name = QStringLiteral("Supervisor");
    else if (role == 3)
        name = QStringLiteral("Administrator");
    store.setValue(name, mask);
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}
