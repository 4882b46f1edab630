// The logged-on user and the running program's version block.
#pragma once

#include <QString>

#include <cstdint>

class TUserName
{
public:
    TUserName(); // from ZarvoSystem::CurrentUser(): "host\name", the host as the domain
    // From a login name as the system gives it ("host\name" or "name").
    explicit TUserName(const QString& loginName);

    QString UserName;
    QString Domain;
    QString GetText() const;
};

class TVersionInfo
{
public:
    TVersionInfo() = default;
    // The version section of the program file; none: every field empty or 0.
    explicit TVersionInfo(const QString& fileName);
    // The section's "Key=Value" lines.
    static TVersionInfo FromSection(const QByteArray& section);

    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString OriginalFilename;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString ProductName;
    QString ProductDescription;
    QString ProductVersion;
    QString Comments;

    QString GetVersionText() const;
    // The text of any four-part version as GetVersionText writes it.
    static QString VersionText(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);
};
