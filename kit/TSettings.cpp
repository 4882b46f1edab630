#include "kit/TSettings.h"

#include "platform/ZarvoSystem.h"

// System scope: the store lives in the machine settings folder (which already is the organisation's
// folder), not in the user's own configuration, so every user of the instrument sees the same windows,
// folders and printer set-up. The application name is fixed rather than taken from the application
// object, so tools and tests that name themselves differently still open the program's store.
TSettings::TSettings() : QSettings(storePath(), QSettings::IniFormat)
{
}

QString TSettings::storePath()
{
    return ZarvoSystem::MachineConfigFolder() + QLatin1Char('/') + QLatin1String(applicationName) +
           QStringLiteral(".ini");
}
