#include "TTemplatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace TemplatePackage
{
namespace
{
const QString kVersionFile = QStringLiteral("version.txt");
const QString kPackagePattern = QStringLiteral("ZarvoTemplates*.zip");

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

bool isVersionEntry(const QString& bare)
{
    return bare.compare(kVersionFile, Qt::CaseInsensitive) == 0;
}

// Walks the archive's entries: header checks first, then each entry read to its end and handed to the
// sink with its bare name. The total read is bounded whatever the headers claim.
template <typename Sink>
bool walk(const QString& path, Contents& contents, Sink&& sink)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
    {
        contents.error = tr("the package is not a readable zip archive");
        return false;
    }
    const int count = zip.getEntriesCount();
    if (count < 0 || count > kMaxEntries)
    {
        contents.error = tr("the package has more than %1 entries").arg(kMaxEntries);
        return false;
    }
    QList<QuaZipFileInfo64> infos;
    qint64 claimed = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile())
    {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
        {
            contents.error = tr("the package's list of files is damaged");
            return false;
        }
        if (info.uncompressedSize > quint64(kMaxUnpackedBytes) || (claimed += qint64(info.uncompressedSize)) > kMaxUnpackedBytes)
        {
            contents.error = tr("the package unpacks to more than %1 MB").arg(kMaxUnpackedBytes / (1024 * 1024));
            return false;
        }
        infos.append(info);
        if (infos.size() > kMaxEntries)
        {
            contents.error = tr("the package has more than %1 entries").arg(kMaxEntries);
            return false;
        }
    }
    if (zip.getZipError() != UNZ_OK)
    {
        contents.error = tr("the package's list of files is damaged");
        return false;
    }
    qint64 total = 0;
    int index = 0;
    char buffer[64 * 1024];
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index)
    {
        const QString bare = bareName(infos.value(index).name);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
        {
            contents.error = tr("the package's file %1 cannot be read").arg(bare);
            return false;
        }
        if (!sink.begin(bare))
        {
            contents.error = tr("the file %1 cannot be written").arg(bare);
            return false;
        }
        for (;;)
        {
            const qint64 got = file.read(buffer, sizeof buffer);
            if (got < 0)
            {
                contents.error = tr("the package's file %1 is damaged").arg(bare);
                return false;
            }
            if (got == 0)
                break;
            total += got;
            if (total > kMaxUnpackedBytes || total > claimed)
            {
                contents.error = tr("the package unpacks to more than it declares");
                return false;
            }
            if (!sink.write(buffer, got))
            {
                contents.error = tr("the file %1 cannot be written").arg(bare);
                return false;
            }
        }
        const bool complete = file.atEnd();
        file.close();
        if (!complete || file.getZipError() != UNZ_OK)
        {
            contents.error = tr("the package's file %1 is damaged").arg(bare);
            return false;
        }
        if (!sink.end())
        {
            contents.error = tr("the file %1 cannot be written").arg(bare);
            return false;
        }
    }
    if (index != infos.size() || zip.getZipError() != UNZ_OK)
    {
        contents.error = tr("the package's list of files is damaged");
        return false;
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK)
    {
        contents.error = tr("the package is damaged");
        return false;
    }
    return true;
}

// Collects the names and the version; writes the files into a folder when one is given.
struct Extractor
{
    Contents& contents;
    QString folder;
    int versionEntries = 0;
    QString current;
    QByteArray versionText;
    QFile out;

    bool begin(const QString& entry)
    {
        // The version file is matched whatever its spelling and installed as "version.txt", the one name
        // the installed version is read from.
        const QString bare = isVersionEntry(entry) ? kVersionFile : entry;
        current = bare;
        if (bare.isEmpty())
            return true;
        if (isVersionEntry(bare))
        {
            ++versionEntries;
            versionText.clear();
        }
        if (!contents.names.contains(bare))
            contents.names.append(bare);
        if (folder.isEmpty())
            return true;
        out.setFileName(QDir(folder).filePath(bare));
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool write(const char* data, qint64 size)
    {
        if (current.isEmpty())
            return true;
        if (isVersionEntry(current) && versionText.size() < kMaxTextBytes)
            versionText.append(data, int(qMin<qint64>(size, kMaxTextBytes - versionText.size())));
        return folder.isEmpty() || out.write(data, size) == size;
    }
    bool end()
    {
        if (current.isEmpty() || folder.isEmpty())
            return true;
        out.close();
        return out.error() == QFileDevice::NoError;
    }
};

Contents check(const QString& path, const QString& folder)
{
    Contents contents;
    Extractor extractor{contents, folder, 0, {}, {}, {}};
    if (!walk(path, contents, extractor))
        return contents;
    if (extractor.versionEntries == 0)
    {
        contents.error = tr("the package holds no version.txt");
        return contents;
    }
    if (extractor.versionEntries > 1)
    {
        contents.error = tr("the package holds more than one version.txt");
        return contents;
    }
    contents.version = versionFromText(extractor.versionText);
    if (!parseVersion(contents.version).valid)
    {
        contents.error = tr("the package's version.txt names no version");
        return contents;
    }
    contents.ok = true;
    return contents;
}

QString stagingFor(const QString& templatesDir)
{
    return QDir::cleanPath(QDir(templatesDir).absolutePath()) + QStringLiteral(".staging");
}

// Moves a file over another of that name in the same file system.
bool moveOver(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
    {
        if (QFileInfo(to).isDir() || !QFile::remove(to))
            return false;
    }
    return QFile::rename(from, to);
}
} // namespace

Version parseVersion(const QString& text)
{
    Version version;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return version;
    for (int i = 0; i < 4; ++i)
    {
        bool ok = false;
        const qint64 value = parts[i].trimmed().toLongLong(&ok);
        version.parts[size_t(i)] = ok && value > 0 ? value : 0;
    }
    version.valid = version.parts != std::array<qint64, 4>{};
    return version;
}

bool isNewer(const QString& offered, const QString& installed)
{
    const Version a = parseVersion(offered);
    return a.valid && a > parseVersion(installed);
}

QString versionFromText(const QByteArray& text)
{
    const QByteArray head = text.left(int(kMaxTextBytes));
    if (!head.startsWith("VERS"))
        return {};
    QString line = QString::fromUtf8(head.mid(5)).section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

QString installedVersion(const QString& templatesDir)
{
    QFile file(QDir(templatesDir).filePath(kVersionFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return versionFromText(file.read(kMaxTextBytes));
}

QString bareName(const QString& entryName)
{
    QString name = entryName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

Contents inspect(const QString& packagePath)
{
    return check(packagePath, QString());
}

QStringList entryNames(const QString& packagePath)
{
    Contents contents;
    QuaZip zip(packagePath);
    if (!zip.open(QuaZip::mdUnzip) || zip.getEntriesCount() > kMaxEntries)
        return {};
    for (const QString& name : zip.getFileNameList())
    {
        const QString bare = bareName(name);
        if (!bare.isEmpty())
            contents.names.append(bare);
    }
    return contents.names;
}

Result installStaged(const QString& name, const QString& templatesDir, const QString& expectedVersion);

Result install(const QString& packagePath, const QString& templatesDir, const QString& expectedVersion)
{
    if (!QFileInfo(packagePath).isFile())
        return {false, tr("the package cannot be read"), {}};
    // Staged under its own name: the original may stand on a drive that goes away.
    const QString fileName = bareName(QFileInfo(packagePath).fileName());
    const QString staging = stagingFor(templatesDir);
    QDir(staging).removeRecursively();
    if (fileName.isEmpty() || !QDir().mkpath(staging + QStringLiteral("/files")) || !QFile::copy(packagePath, QDir(staging).filePath(fileName)))
    {
        QDir(staging).removeRecursively();
        return {false, tr("the package cannot be copied to the staging folder"), {}};
    }
    return installStaged(fileName, templatesDir, expectedVersion);
}

Result installData(const QByteArray& data, const QString& fileName, const QString& templatesDir,
                   const QString& expectedVersion)
{
    const QString name = bareName(fileName);
    if (name.isEmpty())
        return {false, tr("the package has no file name"), {}};
    const QString staging = stagingFor(templatesDir);
    QDir(staging).removeRecursively();
    QFile out(QDir(staging).filePath(name));
    if (!QDir().mkpath(staging + QStringLiteral("/files")) || !out.open(QIODevice::WriteOnly) ||
        out.write(data) != data.size() || !out.flush())
    {
        out.close();
        QDir(staging).removeRecursively();
        return {false, tr("the package cannot be written to the staging folder"), {}};
    }
    out.close();
    return installStaged(name, templatesDir, expectedVersion);
}

// The package stands in the staging folder; the staging folder goes whatever happens.
Result installStaged(const QString& name, const QString& templatesDir, const QString& expectedVersion)
{
    Result result;
    const QString staging = stagingFor(templatesDir);
    const QString stagedPackage = QDir(staging).filePath(name);
    const QString stagedFiles = staging + QStringLiteral("/files");
    struct Cleanup
    {
        QString dir;
        ~Cleanup() { QDir(dir).removeRecursively(); }
    } cleanup{staging};
    const Contents contents = check(stagedPackage, stagedFiles);
    if (!contents.ok)
        return {false, contents.error, {}};
    if (!expectedVersion.isEmpty() && parseVersion(contents.version) != parseVersion(expectedVersion))
        return {false, tr("the package is version %1, not %2").arg(contents.version, expectedVersion), {}};

    // Only now the installed package goes: the templates the older packages brought and their archives.
    const QDir templates(templatesDir);
    if (!QDir().mkpath(templates.absolutePath()))
        return {false, tr("the templates folder cannot be made"), {}};
    const QSet<QString> keep(contents.names.begin(), contents.names.end());
    for (const QString& old : packagesIn(templatesDir))
    {
        for (const QString& entry : entryNames(old))
        {
            if (!keep.contains(entry) && entry.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
                QFile::remove(templates.filePath(entry));
        }
        if (QFileInfo(old).fileName() != name)
            QFile::remove(old);
    }
    // A version file of another spelling, left by an older install, would stand beside the new one.
    for (const QString& other : templates.entryList(QDir::Files | QDir::Hidden))
    {
        if (isVersionEntry(other) && other != kVersionFile)
            QFile::remove(templates.filePath(other));
    }
    for (const QString& entry : contents.names)
    {
        if (!moveOver(QDir(stagedFiles).filePath(entry), templates.filePath(entry)))
            return {false, tr("the file %1 cannot be written to the templates folder").arg(entry), {}};
    }
    if (!moveOver(stagedPackage, templates.filePath(name)))
        return {false, tr("the package cannot be written to the templates folder"), {}};
    result.ok = true;
    result.version = contents.version;
    return result;
}

QStringList packagesIn(const QString& folder)
{
    QStringList paths;
    const QFileInfoList files = QDir(folder).entryInfoList({kPackagePattern}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        paths.append(file.absoluteFilePath());
    return paths;
}

std::optional<Choice> choosePackage(const QStringList& paths)
{
    std::optional<Choice> best;
    Version bestVersion;
    for (const QString& path : paths)
    {
        const Contents contents = inspect(path);
        if (!contents.ok)
            continue;
        const Version version = parseVersion(contents.version);
        if (version.valid && (!best || version > bestVersion))
        {
            best = Choice{path, contents.version};
            bestVersion = version;
        }
    }
    return best;
}
} // namespace TemplatePackage
