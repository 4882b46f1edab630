// The start page: installed programs, the program a file needs, the search list, favourites, links, and
// starting programs without blocking the window.
#include "LauncherTestSupport.h"

#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TGeometryCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace LauncherTest;

namespace
{
// Fixture for every test here. A test makes its Root and fills it with programs, files and
// settings before it calls open(), because the launcher reads them while it is built and polished.
// Tests that expect dialogs put up a DialogRecorder; otherwise mUnexpected gets them.
class Launcher : public ::testing::Test
{
protected:
    // Runs before each test, so the version that TitlesTheWindowWithVersionAndRole sets is back at
    // 3.1.1 for the next one.
    void SetUp() override
    {
        initLauncherResources();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    }

    // A dialog no test expects fails the test instead of waiting for a user.
    TScopedDialogHandler mUnexpected{[](TDialogRunner::Request& request)
                                     {
                                         ADD_FAILURE() << "unexpected dialog " << request.title.toStdString()
                                                       << ": " << request.text.toStdString();
                                         // ADD_FAILURE does not end the test, so the dialog still
                                         // needs an answer for the launcher code that asked to go
                                         // on.
                                         return 0;
                                     }};

    // Constructed and polished (settings read, search list built), not shown.
    std::unique_ptr<CQuorlaLauncher> open()
    {
        auto launcher = std::make_unique<CQuorlaLauncher>();
        launcher->ensurePolished();
        return launcher;
    }

    // The names of the search list in row order. Column 0 holds the name and column 1 the path it
    // stands for.
    QStringList names(CQuorlaLauncher& launcher)
    {
        QStringList list;
        for (int row = 0; row < launcher.searchModel()->rowCount(); ++row)
            list.append(launcher.searchModel()->item(row, 0)->text());
        return list;
    }

    // Runs the launch and waits for the program to end.
    bool waitForProgram(CQuorlaLauncher& launcher, const std::function<void()>& launch)
    {
        // The spy has to exist before the launch: a launch that fails can emit programEnded before
        // launch() returns. wait() sees only signals that come after it is called, so the spy is
        // checked for an earlier one first. Without any signal the result is false after 10
        // seconds.
        QSignalSpy ended(&launcher, &CQuorlaLauncher::programEnded);
        launch();
        return !ended.isEmpty() || ended.wait(10000);
    }
};

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its method name, so open() has to be a slot of a class
    // with Q_OBJECT.
    explicit UrlRecorder(const QStringList& schemes) : mSchemes(schemes)
    {
        for (const QString& scheme : mSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers apply to the whole process. Removing them gives the tests that follow the
    // desktop's own handling again.
    ~UrlRecorder() override
    {
        for (const QString& scheme : mSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // In order of arrival and never cleared, so counts run on for the life of the recorder.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList mSchemes;
};
} // namespace

// Eight files lie below Apps and three are expected. The others each break one rule: another
// product's name, the wrong depth, no execute permission, no version information, or a version
// that a second folder also has.
TEST_F(Launcher, ListsOurProgramsOneFolderBelowAppsByTheirVersionSection)
{
    Root root;
    root.addProgram("A", "3.1");
    root.addProgram("G", "3.1");
    const QString pro = root.addProgram("F", "1.0", "Quorla Pro");
    const QString older = root.addProgram("B", "2.9");
    root.addProgram("C", "9.9", "Merivolta");
    // Apps/top lies directly in Apps and Apps/D/deep/quorla a folder too deep, so neither is
    // listed although both carry the name Quorla.
    ASSERT_TRUE(installFake(root.file("Apps/top"), "Quorla", "5.0"));
    ASSERT_TRUE(installFake(root.file("Apps/D/deep/quorla"), "Quorla", "6.0"));
    ASSERT_TRUE(installFake(root.file("Apps/E/quorla"), "Quorla", "7.0"));
    // Without the execute permission the 7.0 in E does not count as a program.
    QFile::setPermissions(root.file("Apps/E/quorla"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The plain fake is copied without installFake, so it has no product name or version to be
    // listed by.
    QFile::copy(QStringLiteral(ZARVO_LAUNCHER_FAKE), root.file("Apps/H/unstamped"));

    const CQuorlaLauncher::ProgramMap programs = CQuorlaLauncher::scanInstalledPrograms(root.file("Apps"));
    CQuorlaLauncher::ProgramMap expected;
    // A and G both hold 3.1. The map has one path for a version, and G's is the one kept.
    expected["Quorla"]["3.1"] = root.file("Apps/G/quorla");
    expected["Quorla"]["2.9"] = older;
    expected["Quorla Pro"]["1.0"] = pro;
    EXPECT_EQ(programs, expected);
}

// A file that names a version gets that version, else an offer of the lowest newer one with the
// same major number, else nothing. A file that names none gets the lowest installed version
// without a question.
TEST_F(Launcher, ChoosesTheProgramVersionAFileNames)
{
    // Worked rows: paired-3.1.zst with 3.2 and 4.0 installed leads to an offer of 3.2, and answer
    // 0 leaves the path empty. paired-3.0.5.zst with 3.1b1 and 3.1 is offered 3.1b1, as a
    // pre-release sorts below its release. paired-3.2.zst finds nothing newer than 3.1 and asks
    // nothing.
    const struct
    {
        const char* what;
        // The whole entry is also the folder name below Apps, so "started" repeats it in full, as
        // in "Quorla Pro:3.1".
        QStringList installed; // "version" or "Name:version"
        const char* file;
        int answer;          // to the question, when one is asked
        const char* offered; // the version the question offers; empty: no question
        const char* started; // folder of the program found; empty: none
    } cases[] = {
        {"the version installed", {"3.0", "3.1"}, "paired-3.1.zst", 1, "", "3.1"},
        {"the next newer offered", {"3.2", "4.0"}, "paired-3.1.zst", 1, "3.2", "3.2"},
        {"the offer declined", {"3.2", "4.0"}, "paired-3.1.zst", 0, "3.2", ""},
        {"only older installed", {"3.0"}, "paired-3.1.zst", 1, "", ""},
        {"no newer minor", {"3.1b1", "3.1"}, "paired-3.2.zst", 1, "", ""},
        {"a pre-release is lowest", {"3.1b1", "3.1"}, "paired-3.0.5.zst", 1, "3.1b1", "3.1b1"},
        {"no paired program", {"2.9", "3.1"}, "unpaired.zst", 1, "", "2.9"},
        {"a name without version", {"3.1", "2.9"}, "no-version.zst", 1, "", "2.9"},
        {"a product named exactly", {"Quorla Pro:3.1", "2.9"}, "pro-3.1.zst", 1, "", "Quorla Pro:3.1"},
        {"another product is no offer", {"Quorla Pro:3.1", "2.9"}, "paired-3.1.zst", 1, "", ""},
        {"the method of data set 3", {"3.1", "3.2"}, "three-sets.fcs", 1, "", "3.2"},
        {"a damaged data set 2", {"3.2", "3.1"}, "damaged-2.fcs", 1, "", "3.1"},
        {"an upper-case data file", {"3.1"}, "upper-3.1.FCS", 1, "", "3.1"},
    };
    for (const auto& c : cases)
    {
        // A new Root for each row, so that programs installed for one row cannot be found by the
        // next.
        Root root;
        for (const QString& entry : c.installed)
        {
            // "Quorla Pro:3.1" splits into "Quorla Pro" and "3.1". An entry without a colon is the
            // version itself, since section(':', -1) then returns the whole text.
            const QString name = entry.contains(':') ? entry.section(':', 0, 0) : QStringLiteral("Quorla");
            const QString version = entry.section(':', -1);
            ASSERT_FALSE(root.addProgram(entry, version, name).isEmpty()) << c.what;
        }
        auto launcher = open();
        DialogRecorder dialogs(c.answer);
        const QString program = launcher->findProgramForFile(fixture(c.file));
        const QString expected =
            *c.started ? root.file(QStringLiteral("Apps/%1/quorla").arg(c.started)) : QString();
        EXPECT_EQ(program, expected) << c.what;
        if (*c.offered)
        {
            ASSERT_EQ(dialogs.requests.size(), 1) << c.what;
            EXPECT_EQ(dialogs.requests[0].title, "Version Unavailable");
            // The required version is cut from the file name: "paired-3.1.zst" gives "3.1.zst"
            // after the dash and "3.1" before the ending. A row with an offer therefore needs a
            // file named in this way.
            const QString required = QString(c.file).section('-', 1).section(".zst", 0, 0);
            EXPECT_EQ(dialogs.requests[0].text,
                      QStringLiteral("This file requires Quorla version %1, but it is not available.\nDo you "
                                     "want to try and open it in version %2?")
                          .arg(required, c.offered))
                << c.what;
        }
        else
        {
            EXPECT_TRUE(dialogs.requests.isEmpty()) << c.what;
        }
    }
}

// A method that cannot be parsed names no version, so after the report the file is treated like
// one without a version and gets the lowest program, 3.1 and not 3.2.
TEST_F(Launcher, ACutMethodIsReportedOncePerInspection)
{
    Root root;
    const QString lowest = root.addProgram("3.1", "3.1");
    root.addProgram("3.2", "3.2");
    auto launcher = open();
    DialogRecorder dialogs;
    EXPECT_EQ(launcher->findProgramForFile(fixture("cut-method.fcs")), lowest);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].title, "Zarvo Quorla Document");
    EXPECT_TRUE(dialogs.requests[0].text.startsWith("Parse error at line ")) << qPrintable(dialogs.requests[0].text);
    EXPECT_EQ(launcher->findProgramForFile(fixture("cut-method.fcs")), lowest);
    // The second inspection reports again, which raises the count from 1 to 2: the first result is
    // not remembered.
    EXPECT_EQ(dialogs.requests.size(), 2);
    // A file that does not exist gives an empty path, not the lowest installed program.
    EXPECT_EQ(launcher->findProgramForFile(root.file("missing.zst")), QString());
}

// Launches a data file and then a program directly, and follows the window through hiding and
// coming back.
TEST_F(Launcher, StartsTheProgramWithoutBlockingAndShowsTheWindowAgain)
{
    Root root;
    const QString program = root.addProgram("Q31", "3.1");
    const QString settings = root.addFile("upper-3.1.FCS", "data/Run.FCS");
    auto launcher = open();
    launcher->setDemoMode(true);
    launcher->show();
    DialogRecorder dialogs;

    // Set up by hand instead of through waitForProgram, because the state between the launch and
    // the program's end is checked too.
    QSignalSpy ended(launcher.get(), &CQuorlaLauncher::programEnded);
    EXPECT_TRUE(launcher->launchFile(settings));
    // The call returns at once; the window hides until the program ends.
    EXPECT_TRUE(launcher->isProgramRunning());
    // The end of the program is handled in the event loop, which does not run before ended.wait(),
    // so these checks cannot race with a program that ends quickly.
    EXPECT_FALSE(launcher->isVisible());
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_FALSE(launcher->isProgramRunning());

    // An executable starts without arguments, "-demo" included.
    ASSERT_TRUE(waitForProgram(*launcher, [&] { launcher->launchFile(program); }));
    // The log has one line for each start, with the program and its arguments joined by tabs. Demo
    // mode is on for both starts, yet the second line is the bare path.
    EXPECT_EQ(readLines(root.logPath()),
              QStringList({program + "\t-demo\t-settings\t" + settings, program}));
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

// Each failed launch ends with a message and a visible window, and emits programEnded like a real
// run, which is what waitForProgram waits for.
TEST_F(Launcher, ReportsWhatCannotBeStarted)
{
    Root root;
    root.addProgram("Q32", "3.2");
    QFile script(root.file("Apps/broken"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("not a program\n");
    script.close();
    // The execute permission gets the file past the check for a program, so the failure comes from
    // starting it.
    script.setPermissions(script.permissions() | QFileDevice::ExeUser);
    // The file needs 3.1 and just 3.2 is installed, so launching it first asks about 3.2. The
    // third row answers 0 to that.
    const QString settings = root.addFile("paired-3.1.zst", "s/needs31.zst");

    auto launcher = open();
    launcher->show();
    const struct
    {
        const char* what;
        QString path;
        int answer;
        // The declined row shows two dialogs, the version question and then this message, so the
        // last request is the one compared.
        QString text; // the last message
    } cases[] = {
        {"a name that is no file", "Ferrowin", 1, "Ferrowin could not be found."},
        {"a program that does not start", root.file("Apps/broken"), 1, root.file("Apps/broken") + " could not be started."},
        {"the newer version declined", settings, 0, "No installed program opens " + settings + "."},
    };
    for (const auto& c : cases)
    {
        DialogRecorder dialogs(c.answer);
        ASSERT_TRUE(waitForProgram(*launcher, [&] { launcher->launchFile(c.path); })) << c.what;
        ASSERT_FALSE(dialogs.requests.isEmpty()) << c.what;
        EXPECT_EQ(dialogs.requests.last().title, "zarvoSoft") << c.what;
        EXPECT_TRUE(dialogs.requests.last().text.startsWith(c.text)) << c.what << " " << qPrintable(dialogs.requests.last().text);
        EXPECT_TRUE(launcher->isVisible()) << c.what;
    }
    // The fake programs write this log when they run. Empty means that none of the three rows
    // started one.
    EXPECT_TRUE(readLines(root.logPath()).isEmpty());
}

// An exact, case-sensitive match wins over any partial match, wherever it stands in the list.
TEST_F(Launcher, ResolvesNamesExactlyFirstThenByContainedText)
{
    Root root;
    auto launcher = open();
    QStandardItemModel* model = launcher->searchModel();
    // Drops what open() put in the list, so the three rows below are the whole list and their
    // order is known.
    model->removeRows(0, model->rowCount());
    for (const auto& [name, path] : {std::pair{"Ferrowin Big", "/big"}, {"ferro", "/exact"}, {"Cell ferro", "/cell"}})
        model->appendRow({new QStandardItem(name), new QStandardItem(path)});
    // "ferro" finds the second row, although "Ferrowin Big" stands before it and contains the
    // text. "FERRO" equals no name, so the search for contained text, which ignores case, takes
    // the first row. Empty text gives an empty path instead of matching everything, and text that
    // no name contains comes back unchanged.
    const struct
    {
        const char* text;
        const char* path;
    } cases[] = {
        {"ferro", "/exact"}, {"FERRO", "/big"}, {"Cell", "/cell"}, {"", ""}, {"/tmp/x.zst", "/tmp/x.zst"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher->pathForName(c.text), c.path) << c.text;
}

// Follows the search list through opening, browsing, a rebuild and closing, with the order of the
// entries checked at each stage.
TEST_F(Launcher, BuildsTheSearchListFromInitialEntriesTemplatesAndBrowsing)
{
    Root root;
    root.addProgram("Q29", "2.9");
    root.addProgram("Q31", "3.1");
    root.addFile("x.zst", "templates/x.zst");
    root.addFile("unpaired.zst", "templates/b.other.zst");
    root.addFile("unpaired.zst", "lists/one.zst");
    // A browsed file is numbered by the entries whose path holds its base name, so the name has a character
    // the temporary root's random letters cannot spell ("run" can be among them).
    const QString runA = root.addFile("unpaired.zst", "a/Run_set.zst");
    const QString runB = root.addFile("unpaired.zst", "b/Run_set.zst");
    // One relative and one absolute path: the relative one is resolved against the root.
    root.writeSettings("[InitialAssayList]\nFirst=lists/one.zst\nSecond=/abs/two.zst\n");

    auto launcher = open();
    launcher->show();
    // Initial entries come first, then the templates by name, then "Quorla". b.other.zst is listed
    // as "b", since the name ends at the first dot.
    EXPECT_EQ(names(*launcher), QStringList({"First", "Second", "b", "x", "Quorla"}));
    EXPECT_EQ(launcher->pathForName("First"), root.file("lists/one.zst"));
    // The "Quorla" entry is the lowest installed version, by its absolute path.
    EXPECT_EQ(launcher->pathForName("Quorla"), root.file("Apps/Q29/quorla"));

    {
        // Browses for a, b and a again. The recorder answers each file dialog with fileAnswer,
        // which is changed between the clicks.
        DialogRecorder dialogs(1, runA);
        launcher->slotBtnBrowseClicked();
        dialogs.fileAnswer = runB;
        launcher->slotBtnBrowseClicked();
        dialogs.fileAnswer = runA;
        launcher->slotBtnBrowseClicked();
        ASSERT_EQ(dialogs.requests.size(), 3);
        EXPECT_EQ(dialogs.requests[0].title, "Select Settings File");
        EXPECT_EQ(dialogs.requests[0].filter, "Quorla Settings files (*.zst);;FCS 3.0 Files (*.fcs)");
        // For a file dialog the request's text is the folder it starts in. It follows the last
        // file chosen: a after the first browse, b after the second.
        EXPECT_EQ(dialogs.requests[1].text, root.file("a"));
        EXPECT_EQ(dialogs.requests[2].text, root.file("b"));
    }
    // mid(5) skips the five entries from before. Choosing a/Run_set.zst a second time still adds
    // an entry: no, one, then two earlier paths hold "Run_set", which gives the plain name, (1)
    // and (2).
    EXPECT_EQ(names(*launcher).mid(5), QStringList({"Run_set", "Run_set(1)", "Run_set(2)"}));
    EXPECT_EQ(launcher->mCboAssayName->currentText(), "Run_set(2)");

    root.addFile("unpaired.zst", "templates/c.zst");
    launcher->initializeTemplates();
    // The rebuild starts from the settings and the templates folder, so "c" appears while the
    // browsed files and "Quorla" are gone.
    EXPECT_EQ(names(*launcher), QStringList({"First", "Second", "b", "c", "x"}));
    EXPECT_EQ(launcher->mCboAssayName->count(), 5);
    // The entry comes back at the next show.
    launcher->hide();
    launcher->show();
    EXPECT_EQ(names(*launcher).last(), "Quorla");

    // The launcher writes its settings when it is destroyed, so it has to go before the file is
    // read.
    launcher.reset();
    QSettings s(root.settingsPath(), QSettings::IniFormat);
    // Read as lists/one.zst and written back as an absolute path.
    EXPECT_EQ(s.value("InitialAssayList/First").toString(), root.file("lists/one.zst"));
    EXPECT_EQ(s.value("Used").toString(), "Once");
}

TEST_F(Launcher, RebuildingTheListReplacesTheCompleter)
{
    Root root;
    root.addFile("x.zst", "templates/x.zst");
    auto launcher = open();
    // A QPointer turns null when its object is deleted, so the check after the rebuild shows that
    // the old completer is gone and not just replaced.
    QPointer<QCompleter> first = launcher->completer();
    ASSERT_TRUE(first);
    launcher->initializeSettings();
    EXPECT_FALSE(first);
    ASSERT_TRUE(launcher->completer());
    EXPECT_EQ(launcher->mCboAssayName->completer(), launcher->completer());
    EXPECT_EQ(launcher->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

// The "Quorla" entry needs both a settings file in the list and an installed program. Each round
// supplies one of the two.
TEST_F(Launcher, NoQuorlaEntryWithoutSettingsFilesOrInstalledProgram)
{
    for (bool withFile : {false, true})
    {
        Root root;
        if (withFile)
            root.addFile("x.zst", "templates/x.zst");
        else
            root.addProgram("Q31", "3.1");
        auto launcher = open();
        launcher->show();
        EXPECT_FALSE(names(*launcher).contains("Quorla")) << withFile;
    }
}

// The launcher shows three links but has to keep all four: the one without a label must still be
// in the settings after closing.
TEST_F(Launcher, ShowsThreeLinksEscapedAndWritesAllBack)
{
    Root root;
    const QString folder = root.file("docs folder");
    QDir().mkpath(folder);
    // Markup, a quote that could end the href, a folder with a space in its name, and an address
    // with an ampersand.
    const QStringList links = {QStringLiteral("a <b>&c"), QStringLiteral("b\" onclick=\"x"), folder,
                               QStringLiteral("https://x.example/?a=1&b=2")};
    {
        // The inner scope destroys this QSettings, which writes the file before the launcher opens
        // it.
        QSettings s(root.settingsPath(), QSettings::IniFormat);
        for (const QString& link : links)
            s.setValue("ValmorindLinks/" + TLauncherFavorites::escapeKey(link), link);
    }
    auto launcher = open();
    ASSERT_EQ(launcher->links().size(), 4);
    const QLabel* labels[] = {launcher->mLbValmorindLink1, launcher->mLbValmorindLink2,
                              launcher->mLbValmorindLink3};
    // The order comes from the settings store and not from the list above, so the expected texts
    // are built from links().
    const QStringList shown = launcher->links().mid(0, 3);
    for (int i = 0; i < 3; ++i)
    {
        const QString& link = shown[i];
        // A folder is linked by its file URL, while the visible text stays the plain path.
        const QString target = link == folder ? QUrl::fromLocalFile(folder).toString() : link;
        EXPECT_EQ(labels[i]->text(),
                  QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), link.toHtmlEscaped()))
            << i;
    }
    // Escaped: the text shows as written, and a quote cannot end the address.
    const QString all = labels[0]->text() + labels[1]->text() + labels[2]->text();
    EXPECT_TRUE(all.contains("&lt;b&gt;&amp;c")) << qPrintable(all);
    EXPECT_FALSE(all.contains("\" onclick")) << qPrintable(all);

    launcher.reset();
    QSettings s(root.settingsPath(), QSettings::IniFormat);
    QStringList written;
    s.beginGroup("ValmorindLinks");
    for (const QString& key : s.childKeys())
        written.append(s.value(key).toString());
    // Both lists are sorted because the order of the keys in the store is not the order in which
    // the links were set.
    written.sort();
    QStringList expected = links;
    expected.sort();
    EXPECT_EQ(written, expected);
}

TEST_F(Launcher, OpensTheFavoriteFolderOrAsksForOne)
{
    // Takes over file URLs, so the click opens no file manager. It outlives both parts below, so
    // its count carries over.
    UrlRecorder recorder({"file"});
    {
        Root root;
        QDir().mkpath(root.file("templates"));
        auto launcher = open();
        // No favourite folder is stored, so the templates folder serves as one. It has to exist
        // before the launcher opens.
        EXPECT_EQ(launcher->favoriteFolder(), root.file("templates"));
        EXPECT_EQ(launcher->mBtnFolder->text(), "templates");
        DialogRecorder dialogs;
        launcher->slotBtnFolderClicked();
        EXPECT_TRUE(dialogs.requests.isEmpty());
        ASSERT_EQ(recorder.urls.size(), 1);
        EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(root.file("templates")));
    }
    {
        // A favourite folder that is gone leaves the button without a folder.
        Root root;
        // The temporary QSettings is destroyed at the end of the statement, so the value is in the
        // file before open() reads it.
        QSettings(root.settingsPath(), QSettings::IniFormat)
            .setValue("FavoriteFolder/" + TLauncherFavorites::escapeKey(root.file("gone")), root.file("gone"));
        auto launcher = open();
        DialogRecorder dialogs;
        launcher->slotBtnFolderClicked();
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].title, "zarvoSoft");
        EXPECT_EQ(dialogs.requests[0].text, "Please set the Favorite Folder from Setup.");
        // Still the one address from the first part: the second click opened nothing.
        EXPECT_EQ(recorder.urls.size(), 1);
    }
}

// Starts from stored favourites that need repair, then adds, launches and reloads them. The
// indexes used further down depend on the order checked first.
TEST_F(Launcher, AddsRepairsAndLaunchesFavorites)
{
    Root root;
    const QString q29 = root.addProgram("Q29", "2.9");
    root.addFile("unpaired.zst", "templates/x.zst");
    const QString typed = root.addFile("unpaired.zst", "data/Run.zst");
    const QString both = root.addFile("unpaired.zst", "data/t.exe.fcs");
    const QString user = CQuorlaLauncher::currentUserName();
    {
        // Stored keys have the form number#name below the user's name. "x" is a key without a
        // number, and the two "Gone" and "Nowhere" files do not exist.
        QSettings s(root.settingsPath(), QSettings::IniFormat);
        s.setValue(user + "/Favorites/1#Gone", root.file("missing.zst"));
        s.setValue(user + "/Favorites/2#Nowhere", root.file("missing2.zst"));
        s.setValue(user + "/Favorites/x", "/old/value");
        s.setValue(user + "/Favorites/4#A very long favourite name that cannot fit on its button", typed);
    }
    auto launcher = open();
    // A reference into the launcher, so later additions show through it and it is valid only while
    // the launcher lives.
    TLauncherFavorites& favorites = launcher->favorites();
    // The old key (fourth in the store's order) became "4#x"; templates are listed after the favourites,
    // so it points to its own name, which a click resolves. Missing files were re-pointed to their names
    // and moved to the end.
    EXPECT_EQ(favorites.nameList(),
              QStringList({"A very long favourite name that cannot fit on its button", "x", "Nowhere", "Gone"}));
    EXPECT_EQ(favorites.path(1), "x");
    EXPECT_EQ(favorites.path(2), "Nowhere");

    const QList<QPushButton*> buttons = launcher->mFavoritesGroupBox->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    const QPushButton* longOne = buttons[0];
    // The name is too long for the button, so its text is cut with an ellipsis and the tool tip
    // holds the whole name. "x" fits and gets no tool tip.
    EXPECT_NE(longOne->text(), favorites.name(0));
    EXPECT_TRUE(longOne->text().contains(QChar(0x2026)));
    EXPECT_EQ(longOne->toolTip(), favorites.name(0));
    EXPECT_EQ(buttons[1]->text(), "x");
    EXPECT_EQ(buttons[1]->toolTip(), QString());
    // Each button has a style object of its own.
    EXPECT_NE(buttons[0]->style(), buttons[1]->style());

    // Four additions, two accepted. "x.zst" and "X" both come down to the existing name "x",
    // compared without regard to case. The typed path is accepted although the first favourite
    // already points to it, so names decide what is a duplicate. t.exe.fcs loses both endings and
    // is named data/t.
    for (const QString& text : {typed, both, QStringLiteral("x.zst"), QStringLiteral("X")})
    {
        launcher->mCboAssayName->setEditText(text);
        launcher->slotBtnAddToFavoritesClicked();
    }
    EXPECT_EQ(favorites.nameList().mid(4), QStringList({root.file("data/Run"), root.file("data/t")}));

    // A favourite re-pointed to its own name is reported, not started.
    launcher->show();
    {
        DialogRecorder dialogs;
        ASSERT_TRUE(waitForProgram(*launcher, [&] { launcher->slotBtnFavoritesClicked(2); }));
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].text, "Nowhere could not be found.");
    }
    // "x" resolves through the search list to templates/x.zst. That file names no version, so the
    // installed 2.9 opens it.
    ASSERT_TRUE(waitForProgram(*launcher, [&] { launcher->slotBtnFavoritesClicked(1); }));
    EXPECT_EQ(readLines(root.logPath()), QStringList({q29 + "\t-settings\t" + root.file("templates/x.zst")}));

    // Saved at once, the "/" names intact.
    QSettings s(root.settingsPath(), QSettings::IniFormat);
    // The user group is set before load(), so that the favourites are read from where the launcher
    // stored them.
    TLauncherFavorites stored(7);
    stored.setUserGroup(user);
    stored.load(s);
    EXPECT_EQ(stored.nameList(), favorites.nameList());
}

// With no favourites stored, entries of the initial list become the first ones. "Quorla launcher"
// turns up as "Quorla", its relative path made absolute.
TEST_F(Launcher, AFirstStartOffersTheDefaultFavorites)
{
    Root root;
    root.addProgram("Q31", "3.1");
    root.addFile("unpaired.zst", "lists/Ferrowin.zst");
    root.writeSettings("[InitialAssayList]\nFerrowin=lists/Ferrowin.zst\nQuorla launcher=Apps/Q31/quorla\n");
    auto launcher = open();
    EXPECT_EQ(launcher->favorites().nameList(), QStringList({"Ferrowin", "Quorla"}));
    EXPECT_EQ(launcher->favorites().path(1), root.file("Apps/Q31/quorla"));
}

TEST_F(Launcher, TitlesTheWindowWithVersionAndRole)
{
    Root root;
    // Replaces the version from SetUp and has to come before open(), which builds the titles. The
    // window title keeps "beta2", while the label on the page drops it.
    QCoreApplication::setApplicationVersion("3.1.1beta2");
    auto launcher = open();
    EXPECT_TRUE(launcher->windowTitle().startsWith("zarvoSoft 3.1.1beta2 - ("));
    EXPECT_EQ(launcher->mAppTitle->text(), "zarvoSoft 3.1.1");
    EXPECT_FALSE(launcher->mBtnMerivolta->isEnabled());
    // A fresh root's settings name the suite's cleaning program.
    EXPECT_TRUE(launcher->mBtnCleaning->isEnabled());
    EXPECT_EQ(launcher->size(), QSize(740, 720));
}

TEST_F(Launcher, TheStartPageShowsNothingCoveredOrClipped)
{
    Root root;
    auto launcher = open();
    launcher->show();
    // Lets pending layout and show events run, so the check measures the final geometry.
    QApplication::processEvents();
    const QStringList faults = GeometryCheck::Check(launcher.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The path has spaces in both folder and file name, so splitting it at spaces would start the
// wrong thing or nothing.
TEST_F(Launcher, StartsTheEssentialToolsByTheirWholePath)
{
    Root root;
    const QString tool = root.file("Tools dir/merivolta check");
    ASSERT_TRUE(installFake(tool, "Merivolta", "1.0"));
    root.writeSettings(QStringLiteral("[General]\nmerivoltaFile=%1\nCleaningFile=%2\n")
                           .arg(tool, root.file("removed"))
                           .toUtf8());
    auto launcher = open();
    launcher->setDemoMode(true);
    launcher->show();
    EXPECT_TRUE(launcher->mBtnMerivolta->isEnabled());
    // The settings name a cleaning program, but the file does not exist, so its button is
    // disabled.
    EXPECT_FALSE(launcher->mBtnCleaning->isEnabled());
    ASSERT_TRUE(waitForProgram(*launcher, [&] { launcher->mBtnMerivolta->click(); }));
    // Demo mode is on, yet the logged line is the path alone: the tools get no "-demo".
    EXPECT_EQ(readLines(root.logPath()), QStringList({tool}));
}

#include "CQuorlaLauncherTest.moc"
