#include "kit/TSettings.h"

#include "platform/ZarvoSystem.h"

// With ZARVO_ROOT the store lives in the root's configuration folder, shared by everyone who uses that root;
// otherwise in the user's own configuration folder ($XDG_CONFIG_HOME/Zarvo): the machine folder
// (/etc/xdg/Zarvo) is writable by administrators only, and an operator's windows, folders and printer set-up
// must still be kept. The application name is fixed rather than taken from the application object, so tools
// and tests that name themselves differently still open the program's store.
TSettings::TSettings() : QSettings(storePath(), QSettings::IniFormat)
{
}

QString TSettings::storePath()
{
    return ZarvoSystem::ConfigFolder() + QLatin1Char('/') + QLatin1String(applicationName) + QStringLiteral(".ini");
}
