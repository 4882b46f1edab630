/*
 * Splits a login name into domain and user, and reads a program file's version section into fields
 * and a display text. FromSection parses the section and VersionText writes the four numbers in a
 * form that depends on release and build. Bad or absent input gives empty strings and zeros, not
 * an error.
 */
#include "app/TWinUtils.h"

#include "kit/ZarvoVersion.h"
#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QStringList>

TUserName::TUserName() : TUserName(ZarvoSystem::CurrentUser().loginName) {}

TUserName::TUserName(const QString& loginName)
{
    // Split at the first backslash: "lab\anna" gives domain "lab" and user "anna". Any later
    // backslash stays in the user name.
    const int slash = loginName.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        UserName = loginName;
    else
    {
        Domain = loginName.left(slash);
        UserName = loginName.mid(slash + 1);
    }
}

QString TUserName::GetText() const
{
    return Domain.isEmpty() ? UserName : Domain + QLatin1Char('\\') + UserName;
}

TVersionInfo::TVersionInfo(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened leaves the defaults.
    if (file.open(QIODevice::ReadOnly))
        *this = FromSection(readVersionSection(file));
}

TVersionInfo TVersionInfo::FromSection(const QByteArray& section)
{
    TVersionInfo info;
    if (section.isEmpty())
        return info;
    const QStringList parts = versionInfoValue(section, QStringLiteral("FileVersion")).split(QLatin1Char('.'));
    // Anything but four parts, such as "2.2.1", leaves all four numbers 0, while the FileVersion
    // text below is still kept.
    if (parts.size() == 4)
    {
        uint16_t* fields[] = {&info.Major, &info.Minor, &info.Release, &info.Build};
        for (int i = 0; i < 4; ++i)
        {
            // A part that is no number or exceeds 65535 becomes 0 by itself; the others keep their
            // values.
            bool ok = false;
            const uint value = parts[i].toUInt(&ok);
            *fields[i] = ok && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
        }
    }
    auto value = [&](const char* key) { return versionInfoValue(section, QLatin1String(key)); };
    info.CompanyName = value("CompanyName");
    info.FileDescription = value("FileDescription");
    info.FileVersion = value("FileVersion");
    info.InternalName = value("InternalName");
    info.OriginalFilename = value("OriginalFilename");
    info.LegalCopyright = value("LegalCopyright");
    info.LegalTrademarks = value("LegalTrademarks");
    info.ProductName = value("ProductName");
    info.ProductDescription = value("ProductDescription");
    info.ProductVersion = value("ProductVersion");
    info.Comments = value("Comments");
    return info;
}

QString TVersionInfo::GetVersionText() const
{
    return VersionText(Major, Minor, Release, Build);
}

QString TVersionInfo::VersionText(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    const QString base = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (build == 0)
        return release != 0 ? base + QStringLiteral(".%1").arg(release) : base;
    if (build < 11000)
    {
        // Release 1 reads "beta", as the versions shipped (2.2.1.4 is 2.2beta4), not "dev" as the
        // range table below would have it.
        static const char* const kinds[] = {"", "beta", "alpha", "beta", "fc"};
        const char* kind = release >= 1 && release <= 4 ? kinds[release] : "-?\?\?-";
        return base + QLatin1String(kind) + QString::number(build);
    }
    const QString withRelease = base + QStringLiteral(".%1").arg(release);
    struct Range
    {
        int from;
        const char* kind;
    };
    static const Range ranges[] = {{11000, "dev"}, {12000, "alpha"}, {13000, "beta"}, {14000, "fc"}};
    // Each range excludes its start and includes its end: 2.3.1.12005 gives "2.3.1alpha5", while
    // build 12000 is still "dev1000".
    for (const Range& r : ranges)
        if (build > r.from && build <= r.from + 1000)
            return withRelease + QLatin1String(r.kind) + QString::number(build - r.from);
    return withRelease + QString::number(build);
}
