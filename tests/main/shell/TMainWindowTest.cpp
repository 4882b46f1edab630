// The main window's form, its start-up settings, its File menu rules, its title and its closing rules.
#include "ShellWindowFixture.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "kit/TFloatingPanel.h"
#include "kit/TFloatWindow.h"
#include "kit/TTabWidget.h"
#include "kit/TUtility.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "plots/TAssayManager.h"
#include "plots/TDisplayManager.h"
#include "plots/TGateListDialog.h"
#include "plots/TIC50Frame.h"
#include "plots/TPieLegend.h"
#include "plots/TPlotBase.h"
#include "plots/TRegionListDialog.h"
#include "regions/TAnalysisMethod.h"
#include "shell/TShellCommandLine.h"
#include "TAcqLinkPackets.h"
#include "TScopedUserRole.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace
{
// Pairs an action of the window with the strings expected on it. The pointer to member lets the
// table exist before a window does; "window.*row.action" then picks that action from the window
// under test.
struct ActionRow
{
    QAction* TMainWindowBase::*action;
    const char* name;
    const char* text;
    // An empty string stands for no shortcut: the key sequence made from it is empty and equals
    // that of an action without one.
    const char* shortcut;
    // Where the action text doubles an ampersand, the tool tip has a single one, because Qt reads
    // a single "&" in an action text as the mark of a mnemonic.
    const char* toolTip;
};

// Texts as the construction leaves them (the list toggle's after its relabelling).
const ActionRow kActions[] = {
    {&TMainWindowBase::actionNew, "actionNew", "New", "Ctrl+N", "New"},
    {&TMainWindowBase::actionOpen, "actionOpen", "Open", "Ctrl+O", "Open"},
    {&TMainWindowBase::actionExportFCS20, "actionExportFCS20", "Export FCS 2.0", "", "Export as FCS 2.0 (single runs)"},
    {&TMainWindowBase::actionExportFCS30, "actionExportFCS30", "Export FCS 3.0", "", "Export as FCS 3.0 (single runs)"},
    {&TMainWindowBase::actionCut, "actionCut", "Cut", "", "Cut"},
    {&TMainWindowBase::actionCopy, "actionCopy", "Copy", "Ctrl+C", "Copy"},
    {&TMainWindowBase::actionPaste, "actionPaste", "Paste", "Ctrl+V", "Paste"},
    {&TMainWindowBase::actionQuit, "actionQuit", "Quit", "Ctrl+Q", "Quit"},
    {&TMainWindowBase::actionPrint, "actionPrint", "Print...", "Ctrl+P", "Print"},
    {&TMainWindowBase::actionShowEventLog, "actionShowEventLog", "Show EventLog", "Ctrl+1", "Event Log"},
    {&TMainWindowBase::actionShowFCSFileList, "actionShowFCSFileList", "Show/Hide Data && Method Lists", "Ctrl+2",
     "Data & Method Lists"},
    {&TMainWindowBase::actionShowRegionList, "actionShowRegionList", "Show Region List", "Ctrl+3", "Region List"},
    {&TMainWindowBase::actionShowGateList, "actionShowGateList", "Show Gate List", "Ctrl+4", "Gate List"},
    {&TMainWindowBase::actionPage_Setup, "actionPage_Setup", "Page Setup...", "", "Page Setup"},
    {&TMainWindowBase::actionPrint_Preview, "actionPrint_Preview", "Print Preview", "", "Print Preview"},
    {&TMainWindowBase::actionWorklist_Editor, "actionWorklist_Editor", "Worklist Editor", "", "Worklist Editor"},
    {&TMainWindowBase::actionChange_Parameter_Names, "actionChange_Parameter_Names", "Change Parameter Names", "",
     "Change Parameter Names"},
    {&TMainWindowBase::actionShow_FCS_EventLog, "actionShow_FCS_EventLog", "Show FCS EventLog", "", "Show FCS EventLog"},
    {&TMainWindowBase::actionExportListMode, "actionExportListMode", "Export List Mode Data", "",
     "Export List Mode (Raw Event) Data"},
};

// Separators come back as "-", so a comparison also fixes where they stand. Taking a QWidget lets
// the same helper read the menu bar and the menus, since both keep their entries as actions; a
// submenu appears under its title, as "Export" does in the File menu.
QStringList entries(const QWidget* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}
} // namespace

// Needs no window: the parser gets a list of arguments and a templates folder. The folder is real
// because the outcome depends on what exists in it: "-settings t.zst" is to be loaded at start-up,
// while "-settings missing.zst" still yields its full path but is not loaded.
TEST(ShellCommandLine, OptionsAndTheirValues)
{
    QTemporaryDir root;
    const QString templates = QDir(root.path()).filePath(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    for (const char* name : {"t.zst", "s.fcs"})
    {
        QFile file(QDir(templates).filePath(QString::fromLatin1(name)));
        // Opening for writing creates the file; it stays empty, since only its presence matters
        // here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString t = QDir(templates).filePath(QStringLiteral("t.zst"));
    const QString s = QDir(templates).filePath(QStringLiteral("s.fcs"));
    // One row holds the arguments and then the expected fields in the order declared. Rows also
    // fix how letter case counts, option by option: "-CLASSIC" works like "-classic", whereas
    // "-zarvolink" does not switch the link on. "-classic" wins over "-designer" and over template
    // mode, wherever it stands.
    struct Case
    {
        QStringList arguments;
        bool designer, templ, link, load;
        QString settings, templateFile;
    } cases[] = {
        {{}, false, true, false, false, {}, {}},
        {{"-designer"}, true, true, false, false, {}, {}},
        {{"-classic", "-designer"}, false, false, false, false, {}, {}},
        {{"-CLASSIC"}, false, false, false, false, {}, {}},
        {{"-template", "t.zst"}, false, true, false, true, t, t},
        {{"-TEMPLATE", "t.zst"}, false, true, false, true, {}, {}},
        {{"-template"}, false, true, false, true, {}, {}},
        {{"-template", "t.zst", "-classic"}, false, false, false, false, t, t},
        {{"-settings", "t.zst"}, false, true, false, true, t, t},
        {{"-Settings", "s.fcs"}, false, true, false, true, s, s},
        {{"-settings", "missing.zst"}, false, true, false, false, QDir(templates).filePath("missing.zst"), {}},
        {{"-settings", "plain.txt"}, false, true, false, false, "plain.txt", {}},
        {{"-SETTINGS", "t.zst"}, false, true, false, false, {}, {}},
        {{"-ZarvoLink"}, false, true, true, false, {}, {}},
        {{"-zarvolink"}, false, true, false, false, {}, {}},
        {{"-demo"}, false, true, false, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The program's name goes first, as in a real argument list. The row without arguments
        // therefore passes just that name, and expects template mode without a start-up file.
        const TShellCommandLine line = TShellCommandLine::parse(QStringList{"Quorla"} + c.arguments, templates);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.designerMode, c.designer) << what;
        EXPECT_EQ(line.templateMode, c.templ) << what;
        EXPECT_EQ(line.zarvoLinkMode, c.link) << what;
        EXPECT_EQ(line.loadStartupFile, c.load) << what;
        EXPECT_EQ(line.startupSettingsFile, c.settings) << what;
        EXPECT_EQ(line.templateFile, c.templateFile) << what;
    }
}

// The environment variable is process-wide, so both halves run in one test: first with it set,
// then with it removed. The first folder is not created here; the value is expected back as it was
// given.
TEST(ShellCommandLine, BaseFolderIsTheRootWhenSet)
{
    qputenv("ZARVO_ROOT", "/tmp/quorla-root");
    EXPECT_EQ(TShellCommandLine::baseFolder(), QStringLiteral("/tmp/quorla-root"));
    qunsetenv("ZARVO_ROOT");
    QDir parent(QCoreApplication::applicationDirPath());
    // Without the variable the base is one level above the executable's folder: a program in
    // /opt/x/bin gives /opt/x.
    parent.cdUp();
    EXPECT_EQ(TShellCommandLine::baseFolder(), parent.absolutePath());
}

TEST_F(ShellWindowFixture, ActionsCarryTheirNamesTextsShortcutsAndTips)
{
    TMainWindow& window = build();
    for (const ActionRow& row : kActions)
    {
        QAction* action = window.*row.action;
        // A null action ends the test here, because the following lines dereference it.
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(action->text(), QString::fromLatin1(row.text)) << row.name;
        // Compared as key sequences rather than as strings, so the spelling of the shortcut does
        // not matter.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.name;
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(row.toolTip)) << row.name;
    }
    // These four start disabled on a freshly built window, before any menu has been opened.
    for (QAction* disabled : {window.actionNew, window.actionCut, window.actionCopy, window.actionPaste})
        EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();
}

TEST_F(ShellWindowFixture, MenusStandInOrder)
{
    TMainWindow& window = build();
    EXPECT_EQ(entries(window.menuBar), (QStringList{"File", "Edit", "Tools", "Plot", "Application"}));
    EXPECT_EQ(entries(window.menuFile), (QStringList{"New", "Open", "Export", "-", "Page Setup...", "Print Preview",
                                                     "Print...", "-", "Quit"}));
    EXPECT_EQ(entries(window.menuExport),
              (QStringList{"Export FCS 2.0", "Export FCS 3.0", "Export List Mode Data"}));
    EXPECT_EQ(entries(window.menuEdit), (QStringList{"Cut", "Copy", "Paste"}));
    const QStringList tools = entries(window.menuTools);
    // Stops before the slice is compared, so that a short menu fails with its size.
    ASSERT_GE(tools.size(), 5);
    EXPECT_EQ(tools.mid(0, 5), (QStringList{"Show EventLog", "Show/Hide Data && Method Lists", "-", "Show Region List",
                                            "Show Gate List"}));
    // Only the first five Tools entries have a fixed order. The pie legend entry may stand
    // anywhere after them, so its presence alone is checked.
    EXPECT_TRUE(tools.contains(QStringLiteral("Show Pie Legend")));
    EXPECT_EQ(entries(window.menuApplication), (QStringList{"Worklist Editor", "Change Parameter Names"}));
    EXPECT_FALSE(window.menuPlot->actions().isEmpty());
}

TEST_F(ShellWindowFixture, MenuPaletteColours)
{
    TMainWindow& window = build();
    const QPalette p = window.menuBarPalette();
    // One palette entry: the colour group, the role in it and the expected colour. Highlight shows
    // why the group matters: it is (10, 36, 106) when active and when disabled, but (212, 208,
    // 200) when inactive.
    struct Row
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    } rows[] = {
        {QPalette::Active, QPalette::Button, QColor(240, 240, 240)},
        {QPalette::Active, QPalette::Midlight, QColor(247, 247, 247)},
        {QPalette::Active, QPalette::Dark, QColor(120, 120, 120)},
        {QPalette::Active, QPalette::Mid, QColor(160, 160, 160)},
        {QPalette::Active, QPalette::Highlight, QColor(10, 36, 106)},
        {QPalette::Active, QPalette::HighlightedText, QColor(Qt::white)},
        {QPalette::Inactive, QPalette::Highlight, QColor(212, 208, 200)},
        {QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black)},
        {QPalette::Active, QPalette::Link, QColor(0, 0, 255)},
        {QPalette::Active, QPalette::LinkVisited, QColor(255, 0, 255)},
        {QPalette::Active, QPalette::AlternateBase, QColor(247, 247, 247)},
        {QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120)},
        {QPalette::Disabled, QPalette::Text, QColor(120, 120, 120)},
        {QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120)},
        {QPalette::Disabled, QPalette::Base, QColor(240, 240, 240)},
        {QPalette::Disabled, QPalette::HighlightedText, QColor(128, 128, 128)},
        {QPalette::Disabled, QPalette::Highlight, QColor(10, 36, 106)},
    };
    // Group and role are printed as numbers, so a failing row is found by its pair of enum values.
    for (const Row& row : rows)
        EXPECT_EQ(p.color(row.group, row.role), row.colour) << int(row.group) << "/" << int(row.role);
    EXPECT_EQ(window.menuTools->palette().color(QPalette::Active, QPalette::Highlight), QColor(10, 36, 106));
    // Comparing two whole palettes shows that the menus share one set of colours, without
    // repeating the table for each menu.
    EXPECT_EQ(window.menuApplication->palette(), window.menuFile->palette());
}

// Checks the 24 plots of a new window: names, axes and kinds. Plots 2 to 4 show fluorescence
// channels, with plot 3 as the histogram; the rest are dot plots of forward against side scatter.
TEST_F(ShellWindowFixture, TheWorkspacePlotsAndTheirAxes)
{
    TMainWindow& window = build();
    const QList<TPlotBase*> plots = window.assayManager()->plotList();
    ASSERT_EQ(plots.size(), 24);
    for (int n = 1; n <= 24; ++n)
    {
        TPlotBase* plot = plots[n - 1];
        // The number is padded to two digits with zeros: 4 gives "P04" and 24 gives "P24".
        EXPECT_EQ(plot->plotName(), QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')));
        // Plots 2 and 3 take the yellow channel and plot 4 the green one; the others take forward
        // scatter.
        const QString x = n == 2 || n == 3 ? "YEL-B-HLin" : n == 4 ? "GRN-B-HLin" : "FSC-HLin";
        const QString y = n >= 2 && n <= 4 ? "RED-B-HLin" : "SSC-HLin";
        // The live run names the fluorescence channels as its instrument does: the plots take those.
        const TRunItem* run = plot->baseGroupItem() ? plot->baseGroupItem()->runItem() : nullptr;
        // Gives the name the plot should have taken: the run's own name for the same detector, or
        // the name unchanged when the plot has no run or the run finds no match.
        auto taken = [run](const QString& name) {
            const QString same = run ? run->sameDetectorParameter(name) : QString();
            return same.isEmpty() ? name : same;
        };
        EXPECT_EQ(plot->xParameter(), taken(x)) << n;
        EXPECT_EQ(plot->yParameter(), n == 3 ? y : taken(y)) << n; // a histogram counts: its Y is not looked up
        // The names must also resolve in the run, not just look right. Plot 3 is left out of the Y
        // check, since its Y name is kept as it was set.
        if (run && n <= 4)
        {
            EXPECT_GE(run->parameterIndex(plot->xParameter()), 0) << n;
            if (n != 3) {
                EXPECT_GE(run->parameterIndex(plot->yParameter()), 0) << n;
            }
        }
        EXPECT_EQ(plot->plotType(), n == 3 ? QStringLiteral("histPlot") : QStringLiteral("dotPlot")) << n;
    }
}

TEST_F(ShellWindowFixture, AFirstStartWritesTheDefaults)
{
    {
        TMainWindow& window = build();
        // Showing the window and turning the event loop is what initialises it here; other tests
        // call initialiseOnPolish() directly when the window should stay hidden.
        window.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isInitialised());
        // Kept inside the screen's area less the title bar and border allowance.
        EXPECT_EQ(window.pos(), QPoint(9, 30));
        EXPECT_EQ(window.size(), QSize(1024, 768));
        // The answer is set before close() because the question is asked and answered within that
        // call.
        answer(1); // yes, exit
        EXPECT_TRUE(window.close());
    }
    // The window is destroyed before the file is examined, so whatever it still writes on its way
    // out is included.
    mWindow.reset();
    QProcess check;
    // A separate Python process reads the settings file, independently of Qt's own reader.
    // "@Point(9 30)" is how QSettings writes a QPoint into an INI file, here the position checked
    // above.
    check.start(QStringLiteral(ZARVO_PYTHON),
                {QStringLiteral(SHELL_SETTINGS_CHECK), settingsPath(), QStringLiteral("@Point(9 30)")});
    // Waits at most 20 seconds. The wait also fails when the process could not be started, so the
    // exit code is read only after a real run.
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST_F(ShellWindowFixture, AStoredVisibleWindowIsNotShownEarly)
{
    {
        // The inner block ends the life of this QSettings, which writes its values to the file
        // before the window is built and reads them.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("MainWindowVisible"), true);
        settings.setValue(QStringLiteral("MainWindowPos"), QPoint(20, 30));
    }
    TMainWindow& window = build();
    // Called directly instead of through show(), which would make the window visible and hide what
    // is being tested.
    window.initialiseOnPolish();
    EXPECT_FALSE(window.isVisible());
    // The stored position proves that the settings were read, so the window is hidden despite the
    // stored flag and not for want of it.
    EXPECT_EQ(window.pos(), QPoint(20, 30));
}

TEST_F(ShellWindowFixture, FileMenuRules)
{
    TMainWindow& window = build();
    // Switched on by hand first, so that finding it off afterwards shows the slot's work and not
    // the starting state.
    window.actionPrint->setEnabled(true);
    window.slotAboutToShowFileMenu();
    EXPECT_FALSE(window.actionPrint->isEnabled());
    EXPECT_FALSE(window.actionPrint_Preview->isEnabled());
    EXPECT_TRUE(window.actionExportFCS30->isEnabled());
    EXPECT_TRUE(window.actionOpen->isEnabled());

    // The Acquire tab, made current as the manager is told of it.
    window.acqManager()->setRunControlTabs(nullptr);
    // Without an instrument the Acquire tab is disabled, so the test enables it itself. Index 1 is
    // Acquire and index 0 is Analyse.
    window.modeTabs()->setTabEnabled(1, true);
    window.acqManager()->setRunControlTabs(window.modeTabs());
    window.modeTabs()->setCurrentIndex(1);
    // The slot is called again after each change of state, as opening the menu would do; the
    // enabled states are read only after that.
    window.slotAboutToShowFileMenu();
    for (QAction* action : {window.actionExportFCS20, window.actionExportFCS30, window.actionExportListMode})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // Going back to Analyse must give the exports back: the slot has to enable as well as disable.
    window.modeTabs()->setCurrentIndex(0);
    window.slotAboutToShowFileMenu();
    EXPECT_TRUE(window.actionExportFCS20->isEnabled());

    // Being busy blocks Open, and the block has to lift once the manager is idle again.
    window.acqManager()->setBusy(true);
    window.slotAboutToShowFileMenu();
    EXPECT_FALSE(window.actionOpen->isEnabled());
    window.acqManager()->setBusy(false);
    window.slotAboutToShowFileMenu();
    EXPECT_TRUE(window.actionOpen->isEnabled());
}

TEST_F(ShellWindowFixture, TheTitleNamesAnOperatorsRole)
{
    // The role is in force before the window is built and lasts to the end of the test. Level 0 is
    // the operator, whose name the title carries in brackets.
    TScopedUserRole operatorRole(0);
    TMainWindow& window = build();
    EXPECT_EQ(window.windowTitleText(), QStringLiteral("Quorla 3.1 (Operator)"));
}

TEST_F(ShellWindowFixture, AMissingRightsFolderTellsTheUserThatTheyHoldNoRole)
{
    // The order of the two passes matters: the folder is removed in the second and not put back,
    // so the pass that needs it goes first.
    for (const bool missing : {false, true})
    {
        if (missing)
            QDir(QDir(mRoot.path()).filePath(QStringLiteral("AccessRights"))).removeRecursively();
        // Both passes start from a reset rights state; the level is -1, no role, in either. Only
        // the missing folder makes the difference between silence and one message.
        TAccessRights::resetProgramState();
        // The record of dialogs grows over both passes, so each pass looks only at the entries
        // added after this point.
        const size_t before = asked().size();
        build();
        // Turning the event loop before counting catches a message that is shown only after the
        // construction has ended.
        QCoreApplication::processEvents();
        std::vector<QString> told;
        for (size_t i = before; i < asked().size(); ++i)
        {
            if (asked()[i].text.contains(QLatin1String("you hold no role")))
                told.push_back(asked()[i].text);
        }
        EXPECT_EQ(told.size(), missing ? 1u : 0u) << missing;
        EXPECT_EQ(TAccessRights::currentUserLevel(), -1);
        if (missing) {
            // The message must name the folder in the platform's own notation, so that the user
            // can find it.
            EXPECT_TRUE(told.front().contains(QDir::toNativeSeparators(TAccessRights::rightsDir())));
        }
        mWindow.reset();
    }
}

// The documents folder is where the Open dialog starts by default: made when it is missing, or the home
// folder where it cannot be; never a folder that does not exist.
TEST_F(ShellWindowFixture, TheOpenDialogStartsInAFolderThatExists)
{
    // Both variables belong to the whole process and are put back at the end, so that later tests
    // see the real user's folders again.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    for (const bool blocked : {false, true})
    {
        QTemporaryDir user;
        qputenv("HOME", user.path().toLocal8Bit());
        // Qt looks for the user's folder definitions below this directory on Linux. Pointing it at
        // the empty temporary folder keeps a redirected Documents folder of the real user out of
        // the result.
        qputenv("XDG_CONFIG_HOME", QDir(user.path()).filePath(QStringLiteral(".config")).toLocal8Bit());
        const QString documents = QDir(user.path()).filePath(QStringLiteral("Documents"));
        if (blocked)
        {
            QFile file(documents); // a file where the folder would go
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Runs after the environment has been changed, because the folder is worked out from it.
        // It runs once more at the end, after the variables are restored, for the same reason.
        initDocumentsDir();
        TMainWindow& window = build();
        window.actionOpen->trigger();
        ASSERT_FALSE(asked().empty());
        // For a file dialog the recorded text is the folder it starts in.
        const QString start = asked().back().text;
        // With the way clear this is the Documents folder, which has to have been created; with a
        // file in its place it is the user's home folder.
        EXPECT_EQ(start, blocked ? QDir(user.path()).absolutePath() : documents) << blocked;
        EXPECT_TRUE(QFileInfo(start).isDir());
        // The window goes before the temporary folder does, which is deleted at the end of the
        // pass.
        mWindow.reset();
    }
    qputenv("HOME", home);
    if (config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    initDocumentsDir();
}

TEST_F(ShellWindowFixture, WithoutAnInstrumentAcquireIsDisabled)
{
    TMainWindow& window = build();
    ASSERT_NE(window.modeTabs(), nullptr);
    EXPECT_EQ(window.modeTabs()->tabText(0), QStringLiteral("Analyse"));
    EXPECT_EQ(window.modeTabs()->tabText(1), QStringLiteral("Acquire"));
    EXPECT_FALSE(window.modeTabs()->isTabEnabled(1));
    // With an instrument the switch to Acquire is looked for after the event loop has turned, so
    // the loop is turned here too before finding that the window stayed on Analyse.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.modeTabs()->currentIndex(), 0);
    EXPECT_EQ(window.actionShowFCSFileList->text(), QStringLiteral("Show/Hide Data && Method Lists"));
}

TEST_F(ShellWindowFixture, WithTheInstrumentTheWindowOpensOnAcquire)
{
    // The "plate" argument supplies a simulated instrument. With it the Acquire tab is enabled and
    // the toggle already carries its Acquire label right after the build; the current tab is
    // checked once events have run.
    TMainWindow& window = build({QStringLiteral("-classic")}, "plate");
    EXPECT_TRUE(window.modeTabs()->isTabEnabled(1));
    EXPECT_EQ(window.actionShowFCSFileList->text(), QStringLiteral("Show/Hide Acquisition Controls"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.modeTabs()->currentIndex(), 1);
    EXPECT_TRUE(window.actionWorklist_Editor->isEnabled());
}

// A plot set to a parameter's name ("FSC-HLin", as stored runs and the method name it) draws the live run.
TEST_F(ShellWindowFixture, AnAcquirePlotOnAParametersNameDrawsTheLiveRun)
{
    // Follows data from the event repository through the live run into a plot's picture. The proof
    // is a comparison of two images of the same plot, taken before and after events are added.
    TMainWindow& window = build({QStringLiteral("-classic")}, "plate");
    window.show();
    QCoreApplication::processEvents();
    TAcqManager* manager = window.acqManager();
    ASSERT_NE(manager->assayEngine(), nullptr);
    CZarvoEventRepository* repository = manager->assayEngine()->GetActiveEventRepository();
    ASSERT_NE(repository, nullptr);
    // Event detection is prepared only when the repository has no parameters yet, since the column
    // search below needs them. A return value of 0 means success.
    if (repository->GetNumParameters() == 0) {
        ASSERT_EQ(manager->assayEngine()->PrepareEventDetection(), 0);
    }
    manager->showLiveRun();
    TAcqRunItem* live = manager->liveRun();
    ASSERT_NE(live, nullptr);
    // As a sample's start does: the run takes its session's compensation.
    live->updateParameters(qobject_cast<TSession*>(live->parent()));
    ASSERT_NE(live->eventTransform(), nullptr);
    TPlotBase* plot = window.assayManager()->findPlot(QStringLiteral("P01"));
    ASSERT_NE(plot, nullptr);
    // A fixed size keeps the two pictures comparable: they can then differ only in what is drawn.
    plot->resize(300, 300);
    plot->setXParameter(QStringLiteral("FSC-HLin"));
    plot->setYParameter(QStringLiteral("SSC-HLin"));
    // The run finds the parameter by the name "FSC-HLin" although its short name is "FSC Height";
    // the plot relies on this lookup.
    const int fsc = live->parameterIndex(QStringLiteral("FSC-HLin"));
    ASSERT_GE(fsc, 0);
    EXPECT_EQ(live->parameter(fsc).shortName, QStringLiteral("FSC Height"));
    // Taken after both axes are set, so a change of axis labels cannot account for a difference
    // from the later picture.
    const QImage empty = plot->grab().toImage();

    // Minus one marks a column not found. The columns are searched in the repository itself,
    // because its rows are written by column number and the run's parameter index is not assumed
    // to be the same.
    int fscColumn = -1;
    int sscColumn = -1;
    for (int i = 0; i < repository->GetNumParameters(); ++i)
    {
        QString label;
        QString name;
        repository->GetParameterName(i, label, name);
        if (name == QLatin1String("FSC-HLin"))
            fscColumn = i;
        if (name == QLatin1String("SSC-HLin"))
            sscColumn = i;
    }
    ASSERT_GE(fscColumn, 0);
    ASSERT_GE(sscColumn, 0);
    for (int e = 0; e < 500; ++e)
    {
        float* row = nullptr;
        // Each call supplies the row of a new event for the test to fill in; 0 means it was
        // created.
        ASSERT_EQ(repository->CreateEventA(row), 0);
        // The whole row is cleared first, so parameters not used here do not keep arbitrary
        // values.
        for (int p = 0; p < repository->GetNumParameters(); ++p)
            row[p] = 0.0f;
        // Spreads forward scatter over 10 to 89 percent of the linear scale: event 0 gives 0.10,
        // event 79 gives 0.89 and event 80 starts again at 0.10. The points stay clear of both
        // ends of the axis.
        row[fscColumn] = float(repository->GetLinearScale()) * float(10 + e % 80) / 100.0f;
        // The factor 7 scatters the points instead of putting them on one diagonal: event 1 lies
        // at 17 percent, and event 12 at 14 percent, since 84 % 80 is 4.
        row[sscColumn] = float(repository->GetLinearScale()) * float(10 + (e * 7) % 80) / 100.0f;
    }
    // Called directly, so the test does not have to wait for a periodic refresh.
    manager->refreshTick();
    QCoreApplication::processEvents();
    EXPECT_EQ(live->eventCount(), 500);
    // The plot must be drawing the live run itself; a changed picture alone could come from
    // another run.
    EXPECT_EQ(plot->baseGroupItem() ? plot->baseGroupItem()->runItem() : nullptr, live);
    EXPECT_GE(plot->xParameterIndex(), 0);
    const QImage drawn = plot->grab().toImage();
    EXPECT_NE(drawn, empty) << "the plot stays empty during the run";
}

TEST_F(ShellWindowFixture, ClosingIsRefusedWhileAcquiring)
{
    TMainWindow& window = build();
    window.acqManager()->setBusy(true);
    EXPECT_FALSE(window.close());
    // Exactly one dialog, the refusal: the usual question about exiting must not follow it.
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, QStringLiteral("Acquisition must be stopped or aborted in order to exit the program."));
    // Cleared so that the window is no longer acquiring when the fixture takes it down.
    window.acqManager()->setBusy(false);
}

TEST_F(ShellWindowFixture, ClosingAsksAndNoKeepsTheWindow)
{
    TMainWindow& window = build();
    // The answer 0 is "no" and 1 is "yes"; each is set before the close it belongs to.
    answer(0);
    EXPECT_FALSE(window.close());
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text,
              QStringLiteral("Do you really want to exit Quorla?\n\nAny changes that you have not saved will be lost."));
    EXPECT_EQ(asked()[0].title, window.windowTitle());
    // The settings file serves as the witness: a refused close must not have written it, and the
    // accepted one below must.
    EXPECT_FALSE(QFile::exists(settingsPath()));
    answer(1);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

TEST_F(ShellWindowFixture, TheCompanionsModeAsksItsOwnQuestion)
{
    TMainWindow& window = build({QStringLiteral("-classic"), QStringLiteral("-ZarvoLink")});
    // Under the companion a single tab remains, and the dock can be neither moved, floated nor
    // closed.
    EXPECT_EQ(window.modeTabs()->count(), 1);
    EXPECT_EQ(window.dataDock()->features(), QDockWidget::NoDockWidgetFeatures);
    // The qualified name is needed because the form has a data member menuBar that hides
    // QMainWindow's function of that name.
    EXPECT_TRUE(window.QMainWindow::menuBar()->isHidden());
    EXPECT_TRUE(window.editToolBar->isHidden());
    ASSERT_NE(window.acqToolBar(), nullptr);
    EXPECT_TRUE(window.acqToolBar()->isHidden());
    for (TPlotBase* plot : window.assayManager()->plotList())
        EXPECT_FALSE(plot->isEnabled()) << plot->plotName().toStdString();
    answer(0);
    EXPECT_FALSE(window.close());
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, QStringLiteral("Quorla was launched through ZarvoLink. Do you really want to exit the "
                                             "application directly?"));
}

TEST_F(ShellWindowFixture, UnpluggingStopsAcquisitionAndTellsOnce)
{
    TMainWindow& window = build({QStringLiteral("-classic")}, "plate");
    ASSERT_TRUE(window.acqManager()->isAcquisitionEnabled());
    // The removal notice is looked for only after the event loop has turned, so it may arrive
    // through a queued call.
    ZarvoSimPlateEnvironment::Unplug();
    QCoreApplication::processEvents();
    int critical = 0;
    for (const TDialogRunner::Request& request : asked())
    {
        // Only this exact text is counted, because the record may also hold other dialogs shown
        // since the build.
        if (request.text == QStringLiteral("Device has been either disconnected or switched off. \nPlease relaunch "
                                           "Quorla after reconnecting the instrument."))
            ++critical;
    }
    EXPECT_EQ(critical, 1);
    // Removal of a device of another class is not the instrument's.
    emit CZarvoUsbRegistry::Instance().DeviceChanged(QUuid::createUuid(), QStringLiteral("x"), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(critical, 1);
    // Either being disabled is enough: the worklist cannot be started if the controls as a whole
    // are off or if the start action is.
    EXPECT_FALSE(window.acqManager()->runControls()->isEnabled() &&
                 window.acqManager()->runControls()->mStartWorklistAction->isEnabled());
}

// Show Pie Legend opens the workspace's display tabs, the dose-response frame among them.
TEST_F(ShellWindowFixture, ThePieLegendPanelHoldsTheHeatMapAndDoseResponseTabs)
{
    TMainWindow& window = build();
    window.show();
    QCoreApplication::processEvents();
    TDisplayManager* displays = window.assayManager()->displayManager();
    ASSERT_NE(displays, nullptr);
    ASSERT_NE(window.assayManager()->ic50Frame(), nullptr);
    // Hidden at first, so the visibility found after the trigger is the action's doing.
    EXPECT_FALSE(displays->isVisible());
    window.pieLegendAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.pieLegendPanel()->isVisible());
    // Being visible is not enough: the tabs have to live inside the legend's panel, not in a
    // window of their own.
    EXPECT_TRUE(window.pieLegendPanel()->isAncestorOf(displays));
    EXPECT_TRUE(displays->isVisible());
    ASSERT_EQ(displays->count(), 2);
    EXPECT_EQ(displays->tabText(0), QStringLiteral("HeatMap"));
    EXPECT_EQ(displays->tabText(1), QStringLiteral("IC-50"));
    EXPECT_TRUE(displays->pieLegend()->isVisible());
    // Only the current page of a tab widget is visible, so the dose-response frame can be seen
    // only after this switch.
    displays->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.assayManager()->ic50Frame()->isVisible());
    // A second trigger hides the panel again before the window is closed.
    window.pieLegendAction()->trigger();
    answer(1);
    window.close();
}

// The action's text tells what the next trigger will do, so it reads "Hide" while the panel is
// open and "Show" once it is closed.
TEST_F(ShellWindowFixture, ThePieLegendActionNamesTheNextState)
{
    TMainWindow& window = build();
    window.show();
    QCoreApplication::processEvents();
    window.pieLegendAction()->trigger();
    EXPECT_EQ(window.pieLegendAction()->text(), QStringLiteral("Hide Pie Legend"));
    window.pieLegendAction()->trigger();
    EXPECT_EQ(window.pieLegendAction()->text(), QStringLiteral("Show Pie Legend"));
    answer(1);
    window.close();
}

TEST_F(ShellWindowFixture, PanelToggleTextShowsAmpersands)
{
    TMainWindow& window = build();
    // The caller passes the plain name. The menu text gets the prefix and the doubled ampersand,
    // while the tool tip takes the name as it is.
    window.setPanelToggleText(QStringLiteral("Data & Method Lists"));
    EXPECT_EQ(window.actionShowFCSFileList->text(), QStringLiteral("Show/Hide Data && Method Lists"));
    EXPECT_EQ(window.actionShowFCSFileList->toolTip(), QStringLiteral("Data & Method Lists"));
}

// The Tools menu's toggle names the mode's panel each time the operator changes tabs.
TEST_F(ShellWindowFixture, TheToggleIsRelabelledWithTheMode)
{
    TMainWindow& window = build({QStringLiteral("-classic")}, "plate");
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.modeTabs()->currentIndex(), 1);
    // The action being relabelled must be the one in the Tools menu, or the operator would not see
    // the change.
    ASSERT_TRUE(window.menuTools->actions().contains(window.actionShowFCSFileList));
    // The third row repeats the first: the label has to follow the tab back again, not just change
    // once.
    const struct
    {
        int tab;
        const char* text;
        const char* tip;
    } cases[] = {{0, "Show/Hide Data && Method Lists", "Data & Method Lists"},
                 {1, "Show/Hide Acquisition Controls", "Acquisition Controls"},
                 {0, "Show/Hide Data && Method Lists", "Data & Method Lists"}};
    for (const auto& c : cases)
    {
        // The label is read without turning the event loop, so it must change during the tab
        // switch itself.
        window.modeTabs()->setCurrentIndex(c.tab);
        EXPECT_EQ(window.actionShowFCSFileList->text(), QLatin1String(c.text)) << c.tab;
        EXPECT_EQ(window.actionShowFCSFileList->toolTip(), QLatin1String(c.tip)) << c.tab;
    }
    // The dock keeps its empty title: the tabs name the mode.
    EXPECT_TRUE(window.dataDock()->windowTitle().isEmpty());
}

// Maximising the region or gate list fits it to its table; the main window maximises as usual.
TEST_F(ShellWindowFixture, MaximisingAListWindowFitsItInstead)
{
    TMainWindow& window = build();
    window.show();
    QCoreApplication::processEvents();
    auto* regions = window.findChild<TRegionListDialog*>();
    auto* gates = window.findChild<TGateListDialog*>();
    ASSERT_NE(regions, nullptr);
    ASSERT_NE(gates, nullptr);
    for (QAction* action : {window.actionShowRegionList, window.actionShowGateList})
        action->trigger();
    for (QWidget* list : {static_cast<QWidget*>(regions), static_cast<QWidget*>(gates)})
    {
        ASSERT_TRUE(list->isVisible());
        // Gives each list a size unlike the one that fits its table, so the size found afterwards
        // shows that fitting took place.
        list->resize(900, 900);
        list->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->isMaximized()) << list->metaObject()->className();
        EXPECT_NE(list->size(), QSize(900, 900)) << list->metaObject()->className();
    }
    // The counterpart: the special treatment must be confined to the lists and leave the main
    // window alone.
    window.showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
}

// "Printer.PaperSize" counts as the printing system does (0 A4, 1 B5, 2 Letter): the printer gets that paper,
// Page Setup opens on it, and the window writes the same number back.
TEST_F(ShellWindowFixture, ThePaperSizeSettingIsThePrintersPaper)
{
    // Each row gives the stored value, the paper in points, the name shown in Page Setup and the
    // number written back. Nothing stored and the unknown "99" both end at Letter, so "99" is
    // replaced by 2 in the file.
    const struct
    {
        const char* stored; // absent: nothing stored
        QSizeF points;
        const char* shown;
        int written;
    } cases[] = {{nullptr, {612, 792}, "Letter", 2},
                 {"0", {595, 842}, "A4", 0},
                 {"1", {499, 709}, "B5", 1},
                 {"2", {612, 792}, "Letter", 2},
                 {"3", {612, 1008}, "Legal", 3},
                 {"99", {612, 792}, "Letter", 2}};
    for (const auto& c : cases)
    {
        // Each row starts without a settings file; otherwise the number written by the previous
        // row would be read.
        QFile::remove(settingsPath());
        if (c.stored)
        {
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Printer.PaperSize"), QString::fromLatin1(c.stored));
        }
        TMainWindow& window = build();
        window.initialiseOnPolish();
        ASSERT_NE(window.printer(), nullptr);
        const QSizeF points = window.printer()->pageLayout().pageSize().size(QPageSize::Point);
        // A point is 1/72 inch, so Letter at 8.5 by 11 inches is 612 by 792. The tolerance of one
        // point is for the metric sizes: A4, 210 by 297 mm, comes to about 595.3 by 841.9.
        EXPECT_NEAR(points.width(), c.points.width(), 1.0) << c.shown;
        EXPECT_NEAR(points.height(), c.points.height(), 1.0) << c.shown;
        QString shown;
        // Reads the combo box while the dialog is up and then answers 0, which leaves Page Setup
        // without accepting it. The number written below thus comes from the setting that was
        // loaded, not from a choice in the dialog.
        TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
            if (auto* combo = request.dialog ? request.dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))
                                             : nullptr)
                shown = combo->currentText();
            return 0;
        });
        window.actionPage_Setup->trigger();
        // Only the beginning is compared, so the entry may carry more text after the paper's name.
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.shown))) << shown.toStdString();
        window.writeSettings();
        EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Printer.PaperSize")).toInt(),
                  c.written)
            << c.shown;
        mWindow.reset();
    }
}

// Without a root the machine folder is the administrators': an ordinary user's window keeps its settings in the
// user's own configuration folder, and reads them back from there on the next start.
TEST_F(ShellWindowFixture, WithoutARootTheUsersSettingsAreKeptInTheirOwnFolder)
{
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // A folder below the test's own root stands in for the user's configuration folder, so the
    // real user's settings are not touched.
    const QString own = mRoot.filePath(QStringLiteral("xdg"));
    qputenv("XDG_CONFIG_HOME", own.toLocal8Bit());
    qunsetenv("ZARVO_ROOT");
    const QString expected = own + QStringLiteral("/Zarvo/ZarvoPlenwick.ini");
    {
        TMainWindow& window = build();
        window.initialiseOnPolish();
        // A4 is chosen because a window with nothing stored opens on Letter; the second window can
        // show A4 only if it has read the file back.
        window.printer()->setPageSize(QPageSize(QPageSize::A4));
        window.writeSettings();
        mWindow.reset();
    }
    EXPECT_EQ(settingsPath(), expected);
    EXPECT_EQ(QSettings(expected, QSettings::IniFormat).value(QStringLiteral("Printer.PaperSize")).toInt(), 0);
    {
        TMainWindow& window = build();
        window.initialiseOnPolish();
        EXPECT_EQ(window.printer()->pageLayout().pageSize().id(), QPageSize::A4);
        mWindow.reset();
    }
    // The root is restored along with the configuration folder, since the settings path is worked
    // out from both.
    qputenv("ZARVO_ROOT", mRoot.path().toLocal8Bit());
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// The administrator's rights are copied into the machine store at each start, where the core library reads
// them: a store that cannot be written is told, naming the file.
TEST_F(ShellWindowFixture, AMachineStoreThatCannotBeWrittenIsTold)
{
    // Level 2 is the administrator, whose rights are the ones copied into the machine store.
    TScopedUserRole administrator(2);
    TAccessRights::resetProgramState();
    // Replaces the two file checks: reading is tried for real, while writing is refused for a path
    // ending in "machine.ini". This simulates a write-protected store without changing any file
    // permissions, and works under any account.
    TAccessRights::setFileAccess({[](const QString& path) { return QFile(path).open(QIODevice::ReadOnly); },
                                  [](const QString& path) { return !path.endsWith(QLatin1String("machine.ini")); }});
    // Comes after the reset and the replaced checks, so that the rights are set up from the start
    // with the store refused.
    TAccessRights::initialize(qEnvironmentVariable("ZARVO_ROOT"));
    ASSERT_EQ(TAccessRights::currentUserLevel(), 2);
    build();
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].kind, TDialogRunner::Kind::Message);
    EXPECT_TRUE(asked()[0].text.contains(ZarvoSystem::MachineSettingsPath())) << asked()[0].text.toStdString();
    mWindow.reset();
    // A new record of dialogs, so that the second half starts from an empty list and the message
    // above is not counted again.
    mDialogs = std::make_unique<ShellDialogAnswers>();
    TAccessRights::resetProgramState();
    // An empty pair takes the replaced checks away. The state is reset and initialised again
    // around it, so that the second window starts as an ordinary one.
    TAccessRights::setFileAccess({});
    TAccessRights::initialize(qEnvironmentVariable("ZARVO_ROOT"));
    build();
    EXPECT_TRUE(asked().empty()) << "a writable store is not mentioned";
}

TEST_F(ShellWindowFixture, TheWindowWritesItsElementIntoAWorkspace)
{
    TMainWindow& window = build();
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Workspace"));
    document.appendChild(root);
    // The window appends its element below the parent it is given; the parent comes back with that
    // one child and no sibling after it.
    window.writeXML(document, root, QVariant());
    const QDomElement element = root.firstChildElement();
    EXPECT_EQ(element.tagName(), QStringLiteral("mainWindow"));
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("TMainWindow"));
    EXPECT_EQ(element.attribute(QStringLiteral("objectName")), window.objectName());
    // Without this the comparison above would also hold for two empty names.
    EXPECT_FALSE(window.objectName().isEmpty());
    EXPECT_TRUE(element.nextSiblingElement().isNull());
}

TEST_F(ShellWindowFixture, ReadingTheWorkspaceClampsThePlotCount)
{
    TMainWindow& window = build();
    // The count is kept between 1 and 4: "7" becomes 4, and "0" and "-2" become 1. Text that is no
    // number, such as "x", also gives 1.
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"1", 1}, {"3", 3}, {"4", 4}, {"7", 4}, {"-2", 1}, {"x", 1}};
    for (const auto& [text, expected] : cases)
    {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("mainWindow"));
        element.setAttribute(QStringLiteral("numPlots"), QString::fromLatin1(text));
        // Elements the window does not read are passed over.
        element.appendChild(document.createElement(QStringLiteral("plot")));
        element.appendChild(document.createElement(QStringLiteral("analysisManager")));
        element.appendChild(document.createElement(QStringLiteral("other")));
        // One window reads all rows in turn, so each must replace the count of the row before:
        // after "7" has set 4, "-2" has to bring it back to 1.
        window.readXML(document, element, QVariant());
        EXPECT_EQ(window.numPlots(), expected) << text;
        window.resolveXML(document, element, QVariant());
    }
}

// The title bar is refreshed once the event loop turns after a workspace was read.
TEST_F(ShellWindowFixture, ResolvingTheWorkspaceRefreshesTheTitleLater)
{
    TMainWindow& window = build();
    // Clears what the build left in the queue, so that a title refresh still pending from it
    // cannot be mistaken for the one under test.
    QCoreApplication::processEvents();
    window.setWindowTitleText(QStringLiteral("Quorla 3.1 - Plate"));
    QDomDocument document;
    window.resolveXML(document, document.createElement(QStringLiteral("mainWindow")), QVariant());
    // Neither setting the text nor resolving may have touched the title bar yet; only the next
    // turn of the event loop does.
    EXPECT_NE(window.windowTitle(), QStringLiteral("Quorla 3.1 - Plate"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorla 3.1 - Plate"));
}

TEST_F(ShellWindowFixture, TheTemplateViewsLayoutsAreKeptWithTheMethod)
{
    TMainWindow& window = build();
    TAssayManager* workspace = window.assayManager();
    ASSERT_NE(workspace, nullptr);
    TAnalysisMethod method;
    // The expected text is asked of the workspace for the setup of a new method, so the test does
    // not hold a copy of the built-in layout.
    const QString grid = workspace->layoutXmlForSetup(method.plotSetup());
    ASSERT_FALSE(grid.isEmpty()) << "the program's layouts are built in";

    QString text = QStringLiteral("as it was");
    window.slotLoadLayoutSettings(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("as it was"));
    // A method without a layout of its own still yields a usable one, taken from the workspace for
    // its plot setup.
    window.slotLoadLayoutSettings(&method, text);
    EXPECT_EQ(text, grid) << "without its own layout the method's grid layout is taken";

    window.slotSaveLayoutSettings(&method, QStringLiteral("<Root/>"));
    EXPECT_EQ(method.layoutSettings(), QStringLiteral("<Root/>"));
    // Emptied first, so that the text found afterwards can only have come from the load.
    text.clear();
    window.slotLoadLayoutSettings(&method, text);
    EXPECT_EQ(text, QStringLiteral("<Root/>"));
    // Saving without a method must be a harmless step that leaves the earlier method's layout
    // alone.
    window.slotSaveLayoutSettings(nullptr, QStringLiteral("<Other/>"));
    EXPECT_EQ(method.layoutSettings(), QStringLiteral("<Root/>"));
}

// When the companion has said the program may end, closing asks nothing.
TEST_F(ShellWindowFixture, TheCompanionsLeaveClosesWithoutAQuestion)
{
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Qt places local sockets in the temporary folder on Unix. Moving it below the test's root
    // keeps this link server apart from that of another running program.
    qputenv("TMPDIR", mRoot.path().toLocal8Bit());
    TMainWindow& window = build({QStringLiteral("-classic"), QStringLiteral("-ZarvoLink")}, "plate");
    QLocalSocket companion;
    companion.connectToServer(window.acqManager()->linkServerFullName());
    ASSERT_TRUE(companion.waitForConnected(2000)) << companion.errorString().toStdString();
    // Sends the packet after which the manager allows the exit; the loop below waits for exactly
    // that.
    companion.write(TAcqLinkPackets::packet(2));
    companion.flush();
    QElapsedTimer waited;
    waited.start();
    // The server lives in this same thread, so it receives the packet only while events are
    // processed here. The loop gives up after five seconds, and the assertion that follows then
    // reports the failure.
    while (!window.acqManager()->isExitAllowed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window.acqManager()->isExitAllowed());
    EXPECT_TRUE(window.close());
    // With the exit allowed, not even the companion's own question may appear.
    EXPECT_TRUE(asked().empty());
    companion.abort();
    mWindow.reset();
    qputenv("TMPDIR", oldTmp);
}

// The companion's window has no menu or tool bar: an Acquire page an earlier run left hidden or floating
// comes back docked and shown; without the companion the stored state stands.
TEST_F(ShellWindowFixture, TheCompanionsWindowAlwaysShowsTheAcquirePage)
{
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", mRoot.path().toLocal8Bit());
    for (const bool link : {true, false})
    {
        {
            // Stores a page that is both hidden and floating, and does so again for the second
            // pass, because the first window may have changed the file. The block's end writes the
            // values out before the build.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("FloatVisible"), false);
            settings.setValue(QStringLiteral("Floating"), true);
        }
        QStringList options{QStringLiteral("-classic")};
        if (link)
            options << QStringLiteral("-ZarvoLink");
        TMainWindow& window = build(options, "plate");
        window.show();
        QCoreApplication::processEvents();
        // The same stored state has two outcomes: shown with the companion, still hidden without
        // it.
        EXPECT_EQ(window.dataDock()->isVisible(), link) << link;
        if (link)
        {
            EXPECT_FALSE(window.dataDock()->isFloating());
            EXPECT_EQ(window.modeTabs()->tabText(window.modeTabs()->currentIndex()), QStringLiteral("Acquire"));
        }
        mWindow.reset();
        // After the window is gone the simulated instrument is removed and the library context
        // reset, so the second pass builds on a fresh one.
        ZarvoSimPlateEnvironment::Unplug();
        CZarvoLibraryContext::Instance().Reset();
    }
    qputenv("TMPDIR", oldTmp);
}

// Every button of the two tool strips shows a picture: the lettered stand-in, drawn in greys only, shows that
// a picture is missing from the program.
TEST_F(ShellWindowFixture, TheToolStripsShowPicturesNotLetters)
{
    TMainWindow& window = build({QStringLiteral("-classic")}, "plate");
    // Counts the buttons examined; without it the test would pass on empty strips.
    int buttons = 0;
    for (QToolBar* strip : {window.editToolBar, window.acqToolBar()})
    {
        ASSERT_NE(strip, nullptr);
        for (QToolButton* button : strip->findChildren<QToolButton*>())
        {
            QAction* action = button->defaultAction();
            // Buttons with no default action do not stand for one of the program's actions and
            // have no picture to judge.
            if (!action)
                continue;
            ++buttons;
            const QImage image = action->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
            bool coloured = false;
            for (int y = 0; y < image.height() && !coloured; ++y)
            {
                for (int x = 0; x < image.width() && !coloured; ++x)
                {
                    const QColor c = image.pixelColor(x, y);
                    // In a grey the three channels are equal, so the spread between the largest
                    // and smallest is 0. More than 15 counts as colour: (200, 200, 180) has a
                    // spread of 20 and passes, while (200, 200, 190) with 10 does not.
                    coloured = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 15;
                }
            }
            EXPECT_TRUE(coloured) << action->text().toStdString();
        }
    }
    EXPECT_GE(buttons, 12);
}
