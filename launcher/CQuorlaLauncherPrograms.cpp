// Finding the installed program versions and the program a settings or data file needs, and starting it.
#include "CQuorlaLauncher.h"

#include "kit/ZarvoVersion.h"

#include "kit/TMessageBox.h"
#include "model/TSessionMethodReader.h"

#include <QDir>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFileInfo>

// Every plain, user-executable file one folder below "Apps" is looked at; only our own programs carry the
// version section, so anything else is passed over.
CQuorlaLauncher::ProgramMap CQuorlaLauncher::scanInstalledPrograms(const QString& appsPath)
{
    ProgramMap programs;
    const QDir apps(appsPath);
    // Sorted by name so that the scan gives the same result each time, which matters for
    // duplicates below.
    const QFileInfoList folders = apps.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders)
    {
        const QFileInfoList files = QDir(folder.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
        {
            if (!file.isFile() || !file.permission(QFileDevice::ExeUser))
                continue;
            const QString path = file.absoluteFilePath();
            QFile reader(path);
            if (!reader.open(QIODevice::ReadOnly))
                continue;
            // The section is read once for both values. A file without it gives an empty name and
            // fails the name test below.
            const QByteArray section = readVersionSection(reader);
            const QString name = versionInfoValue(section, QStringLiteral("ProductName"));
            const QString version = versionInfoValue(section, QStringLiteral("ProductVersion"));
            // Products whose name merely contains "Quorla" are kept under their full name. If the
            // same name and version is found twice, the later folder or file in name order
            // replaces the earlier path.
            if (name.contains(QLatin1String("Quorla"), Qt::CaseInsensitive))
                programs[name][version] = path;
        }
    }
    return programs;
}

// Compares by version and not by text: "3.9" is lower than "3.10", although it sorts behind it as
// a string. An empty list gives an empty string.
QString CQuorlaLauncher::lowestVersion(const QStringList& versions)
{
    if (versions.isEmpty())
        return {};
    QString lowest = versions.first();
    for (const QString& version : versions)
        if (compareVersions(version, lowest) < 0)
            lowest = version;
    return lowest;
}

QString CQuorlaLauncher::highestVersion(const QStringList& versions)
{
    if (versions.isEmpty())
        return {};
    QString highest = versions.first();
    for (const QString& version : versions)
        if (compareVersions(version, highest) > 0)
            highest = version;
    return highest;
}

QString CQuorlaLauncher::installedProgramPath(const QString& name, const QString& version) const
{
    // value() yields an empty path for an unknown name or version and, unlike operator[] on a
    // non-const map, adds no entry.
    return mInstalledPrograms.value(name).value(version);
}

QStringList CQuorlaLauncher::availableVersions(const QString& name, const QString& minimum,
                                               bool allowPreReleases) const
{
    if (!mInstalledPrograms.contains(name))
        return {};
    return versionsNotOlderThan(mInstalledPrograms.value(name).keys(), minimum, allowPreReleases);
}

QString CQuorlaLauncher::highestInstalledVersion(const QString& name) const
{
    if (!mInstalledPrograms.contains(name))
        return {};
    return highestVersion(mInstalledPrograms.value(name).keys());
}

QString CQuorlaLauncher::mainProgramPath() const
{
    const QString name = QStringLiteral("Quorla");
    // The minimum "0.0" with pre-releases allowed lets the installed versions through, so the
    // lowest of them is chosen. With no "Quorla" installed, the empty version leads to an empty
    // path.
    return installedProgramPath(name, lowestVersion(availableVersions(name, QStringLiteral("0.0"), true)));
}

QString CQuorlaLauncher::findProgramForFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QDomDocument document;
    QDomElement method;
    {
        // The block ends the reader before a question can be on screen. The document is declared
        // outside because the element is still used after it.
        TSessionMethodReader reader(path);
        method = reader.methodElement(document, 0);
    }
    QString name;
    QString version;
    if (!method.isNull())
    {
        // A missing "Template" element or attribute gives empty strings here, so such a file goes
        // to the main program like one without a method.
        const QDomNamedNodeMap attributes = method.firstChildElement(QStringLiteral("Template")).attributes();
        name = attributes.namedItem(QStringLiteral("PairedAppName")).nodeValue();
        version = attributes.namedItem(QStringLiteral("PairedAppVersion")).nodeValue();
    }
    if (name.isEmpty() || version.isEmpty())
        return mainProgramPath();

    const QString exact = installedProgramPath(name, version);
    if (!exact.isEmpty())
        return exact;
    // Offers the nearest suitable version: if a file asks for 3.2 and 3.1, 3.4 and 4.0 are
    // installed, 3.1 is too old and 3.4 is proposed. The user must agree, as it is not the version
    // the file names.
    const QString best = lowestVersion(availableVersions(name, version, true));
    if (best.isEmpty())
        return {};
    const bool yes = TMessageBox::question(
        this, tr("Version Unavailable"),
        tr("This file requires %1 version %2, but it is not available.\nDo you want to try and open it in "
           "version %3?")
            .arg(name, version, best));
    return yes ? installedProgramPath(name, best) : QString();
}

// A file that names no installed program, and a name that is no file, are told to the user instead of
// failing without a word.
bool CQuorlaLauncher::launchFile(const QString& path)
{
    QStringList arguments;
    if (mDemo)
        arguments.append(QStringLiteral("-demo"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
    {
        refuse(tr("%1 could not be found.").arg(path));
        return true;
    }
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive) ||
        fileName.endsWith(QLatin1String(".fcs"), Qt::CaseInsensitive))
    {
        const QString program = findProgramForFile(path);
        if (program.isEmpty())
        {
            refuse(tr("No installed program opens %1.").arg(path));
            return true;
        }
        // The file follows its switch as a separate argument, so blanks in the path need no
        // quoting; in demo mode the list is "-demo", "-settings", path.
        arguments << QStringLiteral("-settings") << path;
        startProgram(program, arguments);
    }
    else
    {
        // Any other file is taken to be a program itself and is started without arguments, "-demo"
        // included.
        startProgram(path, {});
    }
    return true;
}
