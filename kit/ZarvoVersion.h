// Version strings of our programs: major, minor, release kind and build, ordered in that sequence, and the
// product name and version an executable carries.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// Release kinds, lowest first; a final version (no letters) ranks above every pre-release.
enum ZarvoReleaseKind
{
    kReleaseDevelopment = 0,
    kReleaseAlpha = 1,
    kReleaseBeta = 2,
    kReleaseCandidate = 3,
    kReleaseFinal = 4,
};

int versionMajor(const QString& version);
int versionMinor(const QString& version);
int versionReleaseKind(const QString& version);
int versionBuild(const QString& version);
// Negative, zero or positive as a is lower than, equal to or higher than b.
int compareVersions(const QString& a, const QString& b);

// The versions of the list, in list order, of the minimum's major version with an equal or higher minor,
// or of a higher major; final versions only unless pre-releases are allowed.
QStringList versionsNotOlderThan(const QStringList& versions, const QString& minimum, bool allowPreReleases);

// One value ("ProductName", "ProductVersion") of the file's ".zarvo_verinfo" section; empty when there is
// none or the file is no ELF file we can read.
QString fileVersionString(const QString& path, const QString& key);
QString productName(const QString& path);
QString productVersion(const QString& path);

// The raw ".zarvo_verinfo" section of an ELF image read from the device; empty when absent or unreadable.
QByteArray readVersionSection(QIODevice& device);
// The value of the key in section text of "Key=Value" lines.
QString versionInfoValue(const QByteArray& section, const QString& key);
