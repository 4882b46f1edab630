// Report-template packages: zip archives "ZarvoTemplates*.zip" holding "*.zst" templates and one
// "version.txt". Packages come from a server or a drive and are untrusted: they are checked and unpacked
// into a staging folder before anything in "templates" changes.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace TemplatePackage
{
constexpr int kMaxEntries = 2000;
constexpr qint64 kMaxUnpackedBytes = 256LL * 1024 * 1024;
// Version, link and "version.txt" texts are short: more is not read.
constexpr qint64 kMaxTextBytes = 4096;

// a.b.c.d, compared part by part. Anything but four parts is no version (never newer than anything).
struct Version
{
    std::array<qint64, 4> parts{};
    bool valid = false;
    auto operator<=>(const Version&) const = default;
};
Version parseVersion(const QString& text);
bool isNewer(const QString& offered, const QString& installed);

// The version text of a "version.txt" body: its first line after the fifth character when it begins
// with "VERS"; empty otherwise.
QString versionFromText(const QByteArray& text);
// The version text of the installed "version.txt" in a folder; empty when none.
QString installedVersion(const QString& templatesDir);

// An entry name reduced to its bare file name; empty for names that are not file names ("..", ".").
QString bareName(const QString& entryName);

// What a check of a package found.
struct Contents
{
    bool ok = false;
    QString error;        // why not, in words for the user
    QString version;      // of its "version.txt"
    QStringList names;    // bare names of its files, in archive order
};
// Opens the archive and checks its entry count, unpacked size, names and its one "version.txt".
Contents inspect(const QString& packagePath);
// The bare names of a package's files, for removing what an earlier package installed; empty when the
// package cannot be read.
QStringList entryNames(const QString& packagePath);

// Installs a package file into templatesDir: checked (and its version compared with expectedVersion
// when that is not empty), unpacked into a staging folder beside templatesDir, then the old packages'
// templates and archives are removed and the new files moved in. The user's own files stay. On failure
// templatesDir is left as it was and the error says why.
struct Result
{
    bool ok = false;
    QString error;
    QString version;
};
Result install(const QString& packagePath, const QString& templatesDir, const QString& expectedVersion);
// The same for a package received as bytes under the given file name.
Result installData(const QByteArray& data, const QString& fileName, const QString& templatesDir,
                   const QString& expectedVersion);

// The packages of a folder (files only, by name) and the one to offer: the highest version, the first on
// a tie, none without a version.
QStringList packagesIn(const QString& folder);
struct Choice
{
    QString path;
    QString version;
};
std::optional<Choice> choosePackage(const QStringList& paths);
} // namespace TemplatePackage
