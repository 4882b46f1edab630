// The main program's settings store: one INI file in the root's configuration folder, else in the user's own.
#pragma once

#include <QSettings>

class TSettings : public QSettings
{
    Q_OBJECT
public:
    // What main() gives the application object; the store's own file is named by these too.
    static constexpr const char* organisationName = "Zarvo";
    static constexpr const char* organisationDomain = "zarvo-cytometry.com";
    static constexpr const char* applicationName = "ZarvoPlenwick";

    TSettings();
    // The INI file every TSettings opens.
    static QString storePath();
};
