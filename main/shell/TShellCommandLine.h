// The main program's command line: designer, template, classic and companion modes and the start-up file.
#pragma once

#include <QString>
#include <QStringList>

struct TShellCommandLine
{
    bool designerMode = false;
    bool templateMode = true;
    bool zarvoLinkMode = false;
    bool loadStartupFile = false;
    QString startupSettingsFile;
    QString templateFile;

    // The arguments with the program first. Options are recognised in any letter case, but a value is taken
    // only after an option written exactly; "-ZarvoLink" counts only as written. ".zst" and ".fcs" files that
    // do not exist are looked for in templatesFolder when it exists.
    static TShellCommandLine parse(const QStringList& arguments, const QString& templatesFolder);
    // The folder of "AccessRights" and "templates": ZARVO_ROOT when set, else the parent of the program's.
    static QString baseFolder();
};
