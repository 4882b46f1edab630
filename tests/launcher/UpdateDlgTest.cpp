// The template updater against a server of the test's own on 127.0.0.1: offers, installs, failing hosts,
// hostile packages, an authenticating proxy, and removable drives.
#include "LauncherTestSupport.h"
#include "UpdaterTestSupport.h"

#include "CQuorlaLauncher.h"
#include "LauncherResources.h"
#include "ProxyAuthenticationDlg.h"
#include "TTemplatePackage.h"
#include "updateDlg.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace LauncherTest;
using namespace UpdaterTest;

namespace
{
// The paths are keys into the test server's files, so a request of the dialog is answered only if
// it spells them the same way.
const QString kVersionFile = QStringLiteral("/ZarvoTemplatesLatestVersionNumber.3.1.txt");
const QString kLinkFile = QStringLiteral("/ZarvoTemplatesLatestLink.3.1.txt");
// The version here is the one SetUp writes into "version.txt"; the two have to change together.
const QString kOpening = QStringLiteral("You currently have Templates Version 1.0.0.1");

// Packs small text templates and a version file that agrees with the given version. The line break
// after the version matters to tests that compare the installed "version.txt" byte for byte.
QByteArray package(const QString& version, const QStringList& templates = {"a.zst", "b.zst"})
{
    QList<Entry> entries;
    for (const QString& name : templates)
        entries.append(Entry(name, "template " + name.toUtf8()));
    entries.append(Entry("version.txt", "VERS " + version.toUtf8() + "\n"));
    return zip(entries);
}

// Sets an environment variable for as long as the object lives and then puts the earlier state
// back. Guards on one variable can be nested: the inner one ends first and restores what the outer
// one had set.
class EnvGuard
{
public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten.
    EnvGuard(const char* name, const QByteArray& value) : mName(name), mWasSet(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // An unset variable and an empty one both read as an empty value, so the flag decides
        // whether to restore or to remove it.
        if (mWasSet)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* mName;
    bool mWasSet;
    QByteArray mOld;
};

class launcher_updater_http : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initLauncherResources();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.1"));
        templates = mRoot.file("templates");
        writeFile(templates + "/version.txt", "VERS 1.0.0.1\n");
        writeFile(templates + "/old.zst", "old");
        writeFile(templates + "/mine.zst", "the user's own");
        // The installed package lists "old.zst" but not "mine.zst". After an update the first is
        // expected to be gone and the second to stay, so this file lets the two be told apart.
        writeFile(templates + "/ZarvoTemplates_1001.zip", package("1.0.0.1", {"old.zst"}));
        server.files.insert(kVersionFile, "VERS 1.0.0.2");
        // The link names a folder "pkg", yet the package is served from the root: only the last
        // part of the link is used for the download.
        server.files.insert(kLinkFile, "pkg/ZarvoTemplates_1002.zip");
        server.files.insert("/ZarvoTemplates_1002.zip", package("1.0.0.2"));
        setHosts({server.host()});
    }

    // Writes the list as a QSettings array, which stores its size and counts entries from 1: two
    // hosts give "size=2", "1\address" and "2\address". The whole file is replaced, so earlier
    // hosts do not linger.
    void setHosts(const QStringList& hosts)
    {
        QByteArray ini = "[HostNames]\nsize=" + QByteArray::number(hosts.size()) + "\n";
        for (int i = 0; i < hosts.size(); ++i)
            ini += QByteArray::number(i + 1) + "\\address=" + hosts[i].toUtf8() + "\n";
        writeFile(mRoot.file("QuorlaLauncher.ini"), ini);
    }

    // Runs the event loop while it waits, so network replies and timers go on. It returns false
    // after 20 seconds, and callers then print the messages seen so far.
    static bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(done, 20000);
    }
    // Waits for the label to end with the text.
    static bool waitForEnd(updateDlg& dialog, const QString& end)
    {
        return waitFor([&] { return dialog.messages().endsWith(end); });
    }

    Root mRoot;
    QString templates;
    HttpServer server;
    // As members the guards act before SetUp runs and last until the fixture is destroyed, so
    // settings of the machine do not reach the dialogs.
    EnvGuard mNoDefault{"ZARVO_DEFAULT_UPDATE_HOST", ""};
    EnvGuard mNoDrives{"ZARVO_REMOVABLE_ROOTS", ""};
    // A dialog that a test did not expect becomes a failure and is answered with 0, where it would
    // otherwise wait for a user. Tests that expect one put their own handler in place for a while.
    TScopedDialogHandler mUnexpected{[](TDialogRunner::Request& request)
                                     {
                                         ADD_FAILURE() << "unexpected dialog " << request.title.toStdString();
                                         return 0;
                                     }};
};

const QString kOffer = QStringLiteral("\n\nVersion 1.0.0.2 is available.\nWould you like to install the version now?");

TEST_F(launcher_updater_http, InstallsTheNewerPackageAndKeepsTheUsersTemplates)
{
    mRoot.addProgram("Quorla31", "3.1.0.5");
    CQuorlaLauncher launcher;
    // Polishing normally happens when a widget is first shown; this brings it about without
    // showing the window.
    launcher.ensurePolished();
    QString label;
    // The handler runs inside slotCheckUpdateClicked, so all clicks and waits on the dialog must
    // be set up before that call.
    TScopedDialogHandler drive(
        [&](TDialogRunner::Request& request)
        {
            auto* dialog = qobject_cast<updateDlg*>(request.dialog);
            EXPECT_NE(dialog, nullptr);
            // The ASSERT macros return without a value and cannot be used in a lambda that returns
            // int, so a wrong dialog type is reported first and then left by hand.
            if (dialog == nullptr)
                return 0;
            // isVisibleTo tells whether the button would show if the dialog did, so it works for a
            // dialog that is not on the screen.
            EXPECT_TRUE(waitFor([&] { return dialog->btnYes->isVisibleTo(dialog); })) << dialog->messages().toStdString();
            dialog->btnYes->click();
            // Either outcome ends the wait, so a failed install is reported with its message at
            // once and not after the full time.
            EXPECT_TRUE(waitFor([&] { return dialog->messages().contains("installed.") || dialog->messages().contains("not installed"); }));
            label = dialog->messages();
            return 0;
        });
    launcher.slotCheckUpdateClicked();
    EXPECT_EQ(label, kOpening + "\nContacting web update server 0... OK.\n" + kOffer +
                         "\n\nInstalling version 1.0.0.2 from update server... OK.\n OK.\n"
                         "\n\nTemplates version 1.0.0.2 installed.");
    // The old package and its "old.zst" are gone, the new package is kept beside its templates,
    // and "mine.zst" has survived.
    EXPECT_EQ(QDir(templates).entryList(QDir::Files, QDir::Name),
              QStringList({"ZarvoTemplates_1002.zip", "a.zst", "b.zst", "mine.zst", "version.txt"}));
    EXPECT_EQ(readFile(templates + "/version.txt"), "VERS 1.0.0.2\n");
    EXPECT_EQ(readFile(templates + "/mine.zst"), "the user's own");
    EXPECT_FALSE(QFileInfo::exists(templates + ".staging"));
    QStringList names;
    // The launcher was created before the update, so finding "a" and "b" in its model shows that
    // the list was read again afterwards.
    for (int row = 0; row < launcher.searchModel()->rowCount(); ++row)
        names.append(launcher.searchModel()->item(row, 0)->text());
    EXPECT_TRUE(names.contains("a") && names.contains("b") && names.contains("mine")) << names.join(',').toStdString();
}

TEST_F(launcher_updater_http, SameVersionNeedsNoUpdate)
{
    server.files.insert(kVersionFile, "VERS 1.0.0.1");
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitForEnd(dialog, "required."));
    EXPECT_EQ(dialog.messages(), kOpening + "\nContacting web update server 0... OK.\n"
                                            "\n\nThe latest version is currently installed\nUpdate is not required.");
    EXPECT_FALSE(dialog.btnYes->isVisibleTo(&dialog));
}

TEST_F(launcher_updater_http, AfterTheLastFailingHostTheDrivesAreOffered)
{
    const QString dead = closedHost();
    setHosts({dead, dead});
    // The configured hosts are tried as servers 0 and 1, and this default one follows as server 2.
    // The guard replaces the fixture's value until the test ends.
    EnvGuard fallback("ZARVO_DEFAULT_UPDATE_HOST", dead.toUtf8());
    updateDlg dialog("3.1.0.5");
    const QString drives = "\nCannot connect to update server.\nWould you like to scan USB drives for updates?";
    ASSERT_TRUE(waitForEnd(dialog, drives)) << dialog.messages().toStdString();
    const QString failed = QStringLiteral("\n Failed: Connection refused.\n");
    EXPECT_EQ(dialog.messages(), kOpening + "\nContacting web update server 0..." + failed +
                                     "\nContacting web update server 1..." + failed +
                                     "\nContacting web update server 2..." + failed + drives);
    EXPECT_TRUE(dialog.btnYes->isVisibleTo(&dialog));
    // Yes scans the drives: none here.
    dialog.btnYes->click();
    // Nothing is waited for after the click, so the scan of the drives has to finish within it.
    EXPECT_TRUE(dialog.messages().endsWith("\n\nNo USB thumb drive is attached\nUpdate not installed."));
}

TEST_F(launcher_updater_http, AMissingLinkFileOffersTheDrives)
{
    // The version file is still served, so the update is offered; the missing link shows only once
    // Yes starts the install.
    server.files.remove(kLinkFile);
    const auto before = snapshot(templates);
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); }));
    dialog.btnYes->click();
    ASSERT_TRUE(waitForEnd(dialog, "\nWould you like to scan USB thumb drive?"));
    EXPECT_EQ(dialog.messages(), kOpening + "\nContacting web update server 0... OK.\n" + kOffer +
                                     "\n\nInstalling version 1.0.0.2 from update server..."
                                     "\n Failed: Error transferring http://" + server.host() +
                                     "/ZarvoTemplatesLatestLink.3.1.txt - server replied: Not Found.\nWould you like to scan USB thumb drive?");
    EXPECT_EQ(snapshot(templates), before);
}

// Each hostile body leaves "templates" as it was and says why.
TEST_F(launcher_updater_http, HostilePackagesLeaveTheTemplatesUntouched)
{
    const QByteArray good = package("1.0.0.2");
    // An entry whose headers claim 10 GB unpacked.
    QByteArray huge = good;
    {
        // This signature opens an entry in the zip's central directory. The search finds the first
        // one, and the check after it keeps a result of -1 from being used as a position.
        const int central = huge.indexOf("PK\x01\x02");
        ASSERT_GT(central, 0);
        // 0xFFFFFFFF would mean that the size stands in a zip64 field, so the value one below it
        // is used: 4294967294 bytes, far over the 256 MB limit.
        const quint32 size = 0xFFFFFFFEu;
        // The unpacked size takes four bytes from offset 24 of the header, lowest byte first, so
        // FE FF FF FF is written.
        for (int i = 0; i < 4; ++i)
            huge[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
    }
    const struct
    {
        const char* what;
        QByteArray body;
        // Only the middle of the message is given; the check puts "Update not installed: the
        // package" before it and a full stop after it.
        const char* error;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), "is not a readable zip archive"},
        {"not a zip", "<html>hello</html>", "is not a readable zip archive"},
        {"100,000 entries", emptyEntries(100000), "has more than 2000 entries"},
        {"claims 10 GB", huge, "unpacks to more than 256 MB"},
        {"no version", zip({{"a.zst", "a"}}), "holds no version.txt"},
        {"other version", package("1.0.0.3"), "is version 1.0.0.3, not 1.0.0.2"},
        {"two versions", zip({{"version.txt", "VERS 1.0.0.2"}, {"x/version.txt", "VERS 1.0.0.2"}}),
         "holds more than one version.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.files.insert("/ZarvoTemplates_1002.zip", c.body);
        const auto before = snapshot(templates);
        updateDlg dialog("3.1.0.5");
        ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); }));
        dialog.btnYes->click();
        // The wait looks for the common part of the message, so a wrong reason fails in the next
        // check, which prints it, and not by running out of time.
        ASSERT_TRUE(waitFor([&] { return dialog.messages().contains("Update not installed"); }))
            << dialog.messages().toStdString();
        EXPECT_TRUE(dialog.messages().endsWith(QStringLiteral("\n\nUpdate not installed: the package %1.").arg(c.error)))
            << dialog.messages().toStdString();
        EXPECT_EQ(snapshot(templates), before);
        EXPECT_FALSE(QFileInfo::exists(templates + ".staging"));
    }
}

// What the server's link file and package spell is taken by one rule: the version file of any spelling
// becomes the installed "version.txt" (so the same update is not offered again), and a link to a folder
// says why nothing was installed.
TEST_F(launcher_updater_http, TheVersionFileOfAnySpellingAndALinkToAFolder)
{
    const struct
    {
        const char* what;
        QByteArray link;
        QList<Entry> entries;
        // In the two folder links no package name is left after the last separator, or only "..",
        // and the message quotes the link as the server sent it.
        const char* end;       // how the messages end
        QByteArray installed;  // templates/version.txt afterwards
        bool newFiles;         // the package's templates are installed
    } cases[] = {
        {"VERSION.TXT", "pkg/ZarvoTemplates_1002.zip", {{"a.zst", "a"}, {"VERSION.TXT", "VERS 1.0.0.2\n"}},
         "\n\nTemplates version 1.0.0.2 installed.", "VERS 1.0.0.2\n", true},
        {"Version.Txt in a folder", "ZarvoTemplates_1002.zip", {{"a.zst", "a"}, {"x/Version.Txt", "VERS 1.0.0.2\n"}},
         "\n\nTemplates version 1.0.0.2 installed.", "VERS 1.0.0.2\n", true},
        {"link to a folder", "pkg/", {{"a.zst", "a"}, {"version.txt", "VERS 1.0.0.2\n"}},
         "\n\nUpdate not installed: the link file names no package but \"pkg/\".", "VERS 1.0.0.1\n", false},
        {"link to ..", "pkg\\..", {{"a.zst", "a"}, {"version.txt", "VERS 1.0.0.2\n"}},
         "\n\nUpdate not installed: the link file names no package but \"pkg\\..\".", "VERS 1.0.0.1\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(templates + "/version.txt", "VERS 1.0.0.1\n");
        QFile::remove(templates + "/a.zst");
        server.files.insert(kLinkFile, c.link);
        server.files.insert("/ZarvoTemplates_1002.zip", zip(c.entries));
        {
            updateDlg dialog("3.1.0.5");
            ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); })) << dialog.messages().toStdString();
            dialog.btnYes->click();
            ASSERT_TRUE(waitForEnd(dialog, c.end)) << dialog.messages().toStdString();
        }
        EXPECT_EQ(readFile(templates + "/version.txt"), c.installed);
        EXPECT_EQ(QFileInfo::exists(templates + "/a.zst"), c.newFiles);
        // QDir matches name filters without regard to case by default, so a "VERSION.TXT" left
        // beside the installed file would appear here as a second entry.
        const QStringList versionFiles = QDir(templates).entryList({"version.txt"}, QDir::Files);
        EXPECT_EQ(versionFiles, QStringList({"version.txt"}));
        // A second run finds the installed version and offers nothing more.
        if (c.newFiles)
        {
            updateDlg again("3.1.0.5");
            ASSERT_TRUE(waitForEnd(again, "required.")) << again.messages().toStdString();
            EXPECT_TRUE(again.messages().startsWith("You currently have Templates Version 1.0.0.2"));
        }
    }
}

TEST_F(launcher_updater_http, EntryPathsLandAsBareNamesInsideTheTemplates)
{
    server.files.insert("/ZarvoTemplates_1002.zip",
                        zip({{"../x.zst", "x"}, {"/tmp/abs.zst", "abs"}, {"dir\\sub\\w.zst", "w"}, {"..", "dots"},
                             {"version.txt", "VERS 1.0.0.2"}}));
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); }));
    dialog.btnYes->click();
    ASSERT_TRUE(waitForEnd(dialog, "installed.")) << dialog.messages().toStdString();
    // Each path is cut to its last part, with "\" also taken as a separator: "dir\sub\w.zst"
    // becomes "w.zst". The entry ".." leaves no usable name and is passed over without failing the
    // install.
    EXPECT_EQ(QDir(templates).entryList(QDir::Files, QDir::Name),
              QStringList({"ZarvoTemplates_1002.zip", "abs.zst", "mine.zst", "version.txt", "w.zst", "x.zst"}));
    // This is where "../x.zst" would have landed if its path had been followed from the templates
    // folder.
    EXPECT_FALSE(QFileInfo::exists(mRoot.file("x.zst")));
}

TEST_F(launcher_updater_http, VersionsCompareAsFourParts)
{
    using TemplatePackage::isNewer;
    // The first part that differs decides: 2 against 1 wins although the second part is 0 against
    // 10.
    EXPECT_TRUE(isNewer("2.0.0.0", "1.10.0.0"));
    EXPECT_FALSE(isNewer("1.10.0.0", "2.0.0.0"));
    // Parts are compared as numbers; as text "10" would come before "9".
    EXPECT_TRUE(isNewer("1.0.0.10", "1.0.0.9"));
    // A text that does not have four parts is not newer, even when nothing is installed to compare
    // it with.
    EXPECT_FALSE(isNewer("1.2.3", ""));
    EXPECT_FALSE(isNewer("1.0.0.1", "1.0.0.1"));
    // Spaces around the parts do not count.
    EXPECT_TRUE(isNewer(" 1 . 0 . 0 . 2", "1.0.0.1"));
}

// The proxy serves the update host itself; Qt goes through it only for a host that is not local.
TEST_F(launcher_updater_http, ProxyCredentialsComeFromTheDialog)
{
    // This server asks for credentials before it answers, and it holds the same files as the plain
    // one, so the update can go through it to the end.
    HttpServer proxy(true);
    proxy.files = server.files;
    EnvGuard env("http_proxy", ("http://" + proxy.host()).toUtf8());
    EnvGuard noProxy("no_proxy", "");
    // Names under ".invalid" are reserved and do not resolve, so an answer for this host can come
    // only through the proxy.
    setHosts({"updates.zarvo.invalid"});
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Asks Qt which proxy it would use before any dialog is made, so a machine whose settings win
    // over the environment fails here with a clear message.
    const auto proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("http://updates.zarvo.invalid")));
    ASSERT_FALSE(proxies.isEmpty());
    ASSERT_EQ(proxies.first().port(), proxy.serverPort()) << "the system proxy is not the test's";

    for (const bool accept : {true, false})
    {
        SCOPED_TRACE(accept);
        int asked = 0;
        TScopedDialogHandler answer(
            [&](TDialogRunner::Request& request)
            {
                auto* dialog = qobject_cast<ProxyAuthenticationDlg*>(request.dialog);
                EXPECT_NE(dialog, nullptr);
                EXPECT_EQ(request.title, "Proxy Settings");
                ++asked;
                // 0 is the result of a rejected QDialog and 1 that of an accepted one, so the
                // refusing round leaves the request without credentials.
                if (dialog == nullptr || !accept)
                    return 0;
                EXPECT_TRUE(dialog->mUsername->text().isEmpty());
                dialog->mUsername->setText("user");
                dialog->mPassword->setText("pw");
                return 1;
            });
        updateDlg dialog("3.1.0.5");
        if (accept)
        {
            ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); })) << dialog.messages().toStdString();
            dialog.btnYes->click();
            ASSERT_TRUE(waitForEnd(dialog, "\n\nTemplates version 1.0.0.2 installed.")) << dialog.messages().toStdString();
            // The first recorded header must already hold what was typed, in the form of HTTP
            // basic authentication: user name, colon and password in Base64.
            EXPECT_EQ(proxy.authorizations.value(0), "Basic " + QByteArray("user:pw").toBase64());
        }
        else
        {
            ASSERT_TRUE(waitFor([&] { return dialog.messages().contains("Would you like to scan USB drives"); }))
                << dialog.messages().toStdString();
            EXPECT_TRUE(dialog.messages().contains("\n Failed: ")) << dialog.messages().toStdString();
        }
        // The dialog may be asked for more than once, since a connection can demand the
        // credentials again; only its absence is wrong.
        EXPECT_GE(asked, 1);
        EXPECT_FALSE(dialog.messages().contains("pw"));
    }
}

// Takes over the prepared templates but empties the server, so the dialog comes to offer the
// drives. Two plain folders play the drives.
class launcher_updater_drives : public launcher_updater_http
{
protected:
    void SetUp() override
    {
        // The base has to run first: it fills the server's files, which are then cleared, and it
        // sets up the templates.
        launcher_updater_http::SetUp();
        server.files.clear(); // the server has nothing: the drives are the way
        driveA = mRoot.file("mnt/a");
        driveB = mRoot.file("mnt/b");
        QDir().mkpath(driveA);
        QDir().mkpath(driveB);
        // Entries are separated by ":" and a label may follow "=", so the first drive is called
        // STICK and the second has no label.
        mDrives = std::make_unique<EnvGuard>("ZARVO_REMOVABLE_ROOTS", (driveA + "=STICK:" + driveB).toUtf8());
    }
    QString driveA;
    QString driveB;
    // The value depends on folders known only in SetUp, hence a pointer filled later. It is
    // destroyed before the base's guards, so the variable goes back step by step to its first
    // state.
    std::unique_ptr<EnvGuard> mDrives;
};

TEST_F(launcher_updater_drives, TheNewestPackageOnTheDrivesIsInstalledATieTakesTheFirst)
{
    writeFile(driveA + "/ZarvoTemplates_2.zip", package("1.0.0.2", {"a.zst"}));
    writeFile(driveB + "/ZarvoTemplates_1.zip", package("1.0.0.2", {"b.zst"}));
    writeFile(driveB + "/ZarvoTemplates_9.zip", zip({{"z.zst", "z"}}));
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitFor([&] { return dialog.btnYes->isVisibleTo(&dialog); })) << dialog.messages().toStdString();
    dialog.btnNo->click();
    // click() works on a hidden button as long as it is enabled. This first Yes scans the drives;
    // the next one installs what was found.
    dialog.btnYes->click(); // hidden, but Yes now scans
    EXPECT_TRUE(dialog.messages().endsWith("\nversion 1.0.0.2 is available from [" + driveA + " (STICK)]\nWould you like to install?"))
        << dialog.messages().toStdString();
    dialog.btnYes->click();
    EXPECT_TRUE(dialog.messages().endsWith("\nInstalling version 1.0.0.2 from USB drive...\nTemplates version 1.0.0.2 is installed."))
        << dialog.messages().toStdString();
    EXPECT_EQ(QDir(templates).entryList(QDir::Files, QDir::Name),
              QStringList({"ZarvoTemplates_2.zip", "a.zst", "mine.zst", "version.txt"}));
}

TEST_F(launcher_updater_drives, ExportCopiesThePackageAndCancelLeavesTheDriveAlone)
{
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitFor([&] { return dialog.messages().contains("Would you like to scan USB drives"); }))
        << dialog.messages().toStdString();
    // No ends the question about scanning, after which the export button brings up the list of
    // drives.
    dialog.btnNo->click();
    dialog.btnUSB->click();
    ASSERT_TRUE(dialog.comboDrive->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.comboDrive->itemText(0), driveA + " (STICK)");
    // A drive without a label is shown by its path alone, with no empty brackets.
    EXPECT_EQ(dialog.comboDrive->itemText(1), driveB);
    dialog.comboDrive->setCurrentIndex(1);
    dialog.btnExport->click();
    EXPECT_TRUE(dialog.messages().endsWith("\n\nTemplate version 1.0.0.1 exported")) << dialog.messages().toStdString();
    EXPECT_EQ(readFile(driveB + "/ZarvoTemplates_1001.zip"), readFile(templates + "/ZarvoTemplates_1001.zip"));

    // Other content under the same name makes the second export ask first, and lets the last check
    // tell whether the file was written.
    writeFile(driveB + "/ZarvoTemplates_1001.zip", "someone else's");
    QStringList asked;
    TScopedDialogHandler cancel(
        [&](TDialogRunner::Request& request)
        {
            asked.append(request.text);
            return 0;
        });
    dialog.btnUSB->click();
    dialog.comboDrive->setCurrentIndex(1);
    dialog.btnExport->click();
    EXPECT_EQ(asked, QStringList({"There already exists a Template called ZarvoTemplates_1001.zip in the selected "
                                  "drive. Overwrite?"}));
    EXPECT_TRUE(dialog.messages().endsWith("\n\nExport not done."));
    EXPECT_EQ(readFile(driveB + "/ZarvoTemplates_1001.zip"), "someone else's");
}

TEST_F(launcher_updater_drives, AnExportWithoutDrivesSaysSoAndTheDialogGoesOn)
{
    // The guard replaces the fixture's two drives for this test and gives them back at its end.
    EnvGuard none("ZARVO_REMOVABLE_ROOTS", "");
    server.files.insert(kVersionFile, "VERS 1.0.0.1");
    updateDlg dialog("3.1.0.5");
    ASSERT_TRUE(waitForEnd(dialog, "required."));
    dialog.btnUSB->click();
    EXPECT_TRUE(dialog.messages().endsWith("\n\nNo USB drive found."));
    dialog.btnYes->click(); // not busy any more: Yes scans
    EXPECT_TRUE(dialog.messages().endsWith("\n\nNo USB thumb drive is attached\nUpdate not installed."));
}
} // namespace

namespace
{
TEST_F(launcher_updater_drives, AnExportWithoutAnInstalledPackageSaysWhy)
{
    // The file goes before the dialog is created, because the installed version is read once at
    // that point; the opening text is checked right after without waiting.
    QFile::remove(templates + "/version.txt");
    updateDlg dialog("3.1.0.5");
    EXPECT_TRUE(dialog.messages().startsWith("You currently have no Templates installed"));
    EXPECT_FALSE(dialog.btnUSB->isVisibleTo(&dialog));
    // The export button is hidden here, so the slot is called directly to show that it refuses by
    // itself and leaves both drives empty.
    dialog.slotExportToUSB();
    EXPECT_TRUE(dialog.messages().endsWith("\n\nNo Templates were installed when this window opened. Export not done."));
    EXPECT_TRUE(QDir(driveA).isEmpty() && QDir(driveB).isEmpty());
}
} // namespace
