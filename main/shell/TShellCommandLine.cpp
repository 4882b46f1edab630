/*
 * Reduces the program's arguments to modes and a start-up file, and finds the base folder. The
 * order in parse() matters: "-template" is read first, "-classic" cancels its loading, and
 * "-settings" comes last and can switch loading on again.
 */
#include "shell/TShellCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
bool containsOption(const QStringList& arguments, const QString& option)
{
    return arguments.contains(option, Qt::CaseInsensitive);
}

// The value after the option written exactly; empty when there is none.
bool valueAfter(const QStringList& arguments, const QString& option, QString& value)
{
    // Takes the first exact match. When the option is missing or is the last argument, value is
    // left untouched.
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    value = arguments.at(at + 1);
    return true;
}

bool isStartupFileName(const QString& path)
{
    return path.endsWith(QStringLiteral(".zst"), Qt::CaseInsensitive)
           || path.endsWith(QStringLiteral(".fcs"), Qt::CaseInsensitive);
}

QString resolved(const QString& path, const QString& templatesFolder)
{
    // Other file types, existing files and a missing templates folder leave the path as given.
    // Otherwise "a.zst" becomes that path inside the folder, without a check that it exists there.
    if (!isStartupFileName(path) || QFileInfo::exists(path) || templatesFolder.isEmpty()
        || !QDir(templatesFolder).exists())
        return path;
    return QDir(templatesFolder).filePath(path);
}
} // namespace

TShellCommandLine TShellCommandLine::parse(const QStringList& arguments, const QString& templatesFolder)
{
    TShellCommandLine line;
    line.designerMode = containsOption(arguments, QStringLiteral("-designer"));
    line.templateMode = true;
    if (containsOption(arguments, QStringLiteral("-template")))
    {
        QString file;
        if (valueAfter(arguments, QStringLiteral("-template"), file))
            line.templateFile = resolved(file, templatesFolder);
        line.loadStartupFile = true;
        line.startupSettingsFile = line.templateFile;
    }
    const bool classic = containsOption(arguments, QStringLiteral("-classic"));
    if (classic)
    {
        line.templateMode = false;
        line.loadStartupFile = false;
    }
    line.zarvoLinkMode = arguments.contains(QStringLiteral("-ZarvoLink"), Qt::CaseSensitive);
    if (containsOption(arguments, QStringLiteral("-settings")))
    {
        QString file;
        // Two spellings can carry a value, with the lower-case one preferred.
        const QString option = arguments.contains(QStringLiteral("-settings")) ? QStringLiteral("-settings")
                                                                                : QStringLiteral("-Settings");
        if (valueAfter(arguments, option, file))
        {
            line.startupSettingsFile = file;
            if (isStartupFileName(file))
            {
                line.startupSettingsFile = resolved(file, templatesFolder);
                // A missing ".zst" or ".fcs" file cancels loading, even if "-template" had
                // requested it. Other file types leave the flag alone.
                line.loadStartupFile = QFileInfo::exists(line.startupSettingsFile);
            }
        }
    }
    // With "-template a.zst -settings b.zst" and an existing b.zst, the template file becomes
    // b.zst too.
    if (line.loadStartupFile)
        line.templateFile = line.startupSettingsFile;
    if (classic)
    {
        line.templateMode = false;
        // "-classic" also overrides "-designer", wherever the two stand.
        line.designerMode = false;
    }
    return line;
}

QString TShellCommandLine::baseFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    if (!root.isEmpty())
        return QDir(root).absolutePath();
    // Starts from the program's own folder, so the result does not depend on the working
    // directory.
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cdUp();
    return folder.absolutePath();
}
