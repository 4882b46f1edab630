/*
 * Keeps the program-wide folder paths and the shared common object, and builds the about box's
 * texts. TModuleFolders works out a set of folders, and SetModuleFolders puts it in place for
 * ModuleFolders and GetSamplesFolder to read; until then the paths are empty. Both constructors of
 * TACommonZarvo end in Create, which makes the event log and registers the first object as
 * Instance.
 */
#include "app/TCommonZarvo.h"

#include "app/TAboutBox.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
TModuleFolders gFolders;
TACommonZarvo* gCommon = nullptr;

// cleanPath drops a trailing slash except on the root, hence the test: "/a//Log/" becomes
// "/a/Log/" and "/" stays "/".
QString WithSlash(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}
} // namespace

TModuleFolders TModuleFolders::For(const QString& programFolder, const QString& root)
{
    // Without a root the base is the parent of the program's folder: "/opt/prog/bin/" leads to
    // "/opt/prog/Common/". cleanPath comes first, or the trailing slash would make absolutePath
    // return the folder itself.
    const QString base = root.isEmpty() ? QFileInfo(QDir::cleanPath(programFolder)).absolutePath() : root;
    TModuleFolders f;
    f.CommonFolder = WithSlash(base + QStringLiteral("/Common"));
    f.SamplesFolder = WithSlash(base + QStringLiteral("/Samples"));
    f.LogFolder = WithSlash(base + QStringLiteral("/Log"));
    return f;
}

TModuleFolders TModuleFolders::OfProgram()
{
    TModuleFolders f;
    f.CommonFolder = WithSlash(ZarvoSystem::CommonFolder());
    f.SamplesFolder = WithSlash(ZarvoSystem::SamplesFolder());
    f.LogFolder = WithSlash(ZarvoSystem::LogFolder());
    return f;
}

bool TModuleFolders::MakeFolders(QStringList* failed) const
{
    bool all = true;
    // CommonFolder is not made here. A failure does not end the loop, so the caller learns of both
    // folders.
    for (const QString& folder : {SamplesFolder, LogFolder})
        if (!QDir().mkpath(folder))
        {
            all = false;
            if (failed)
                failed->append(folder);
        }
    return all;
}

const TModuleFolders& ModuleFolders()
{
    return gFolders;
}

void SetModuleFolders(const TModuleFolders& folders)
{
    gFolders = folders;
}

QString GainText(int index)
{
    if (index < 0 || index > 7)
        return QString();
    // Index 3 gives 1 << 3, so "x 8".
    return QStringLiteral("x %1").arg(1 << index);
}

TACommonZarvo::TACommonZarvo() : VersionInfo(QStringLiteral("/proc/self/exe"))
{
    Create();
}

TACommonZarvo::TACommonZarvo(const TVersionInfo& versionInfo, const TUserName& userName)
    : VersionInfo(versionInfo), UserName(userName)
{
    Create();
}

void TACommonZarvo::Create()
{
    mEventLog = std::make_unique<TEventLog>();
    UserText = UserName.GetText();
    // The first object stays the registered one while it lives; the destructor of another leaves
    // the pointer alone.
    if (!gCommon)
        gCommon = this;
}

TACommonZarvo::~TACommonZarvo()
{
    if (gCommon == this)
        gCommon = nullptr;
}

TACommonZarvo* TACommonZarvo::Instance()
{
    return gCommon;
}

QString TACommonZarvo::AboutTitle() const
{
    return QStringLiteral("About ") + VersionInfo.ProductName;
}

QString TACommonZarvo::AboutDescription() const
{
    return VersionInfo.FileDescription + QLatin1Char('\n') + InstrumentText;
}

QString TACommonZarvo::AboutVersion() const
{
    return QStringLiteral("Version ") + VersionInfo.GetVersionText();
}

QString TACommonZarvo::AboutLegalText() const
{
    const QStringList lines{QStringLiteral("Zarvo Instruments"),
                            QStringLiteral("Zarvo is a trademark of Zarvo Instruments."), VersionInfo.Comments,
                            VersionInfo.LegalCopyright, QStringLiteral("Visit our website")};
    return lines.join(QLatin1Char('\n'));
}

void TACommonZarvo::ShowAbout(QWidget* parent) const
{
    TAboutBox box(*this, parent);
    box.Run();
}
