// The preparation dialog with a test in the owner's place: the owner answers the file, method and
// old-file requests, the dialog seam answers the file choosers and message boxes.
#include "acq/TAcqPrepareDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "kit/TSettings.h"
#include "regions/TAnalysisMethod.h"

#include "support/TScopedUserRole.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace
{
// Role levels as TScopedUserRole takes them and TAccessRights::currentUserLevel() reports them;
// the operator test asserts that the level handed to the fixture is the level in force.
constexpr int kOperator = 0;
constexpr int kSupervisor = 1;
constexpr int kAdministrator = 2;

// Gives the main window a title of its own, so that a test can tell whether a message box took its
// caption from that window. The refusal test for older files expects exactly this string.
struct TTitledMainWindow : TPlainMainWindow
{
    TTitledMainWindow() { window()->setWindowTitle(QStringLiteral("Quorla - Bench 3")); }
};

// Restricts the settings and compensation overrides for one role in the rights file of the scoped role.
void barSettingsOverride(int level)
{
    // The rights file is looked up in the folder TAccessRights reports at this moment, so the call
    // must come while a TScopedUserRole is alive, that is, after the fixture has been built.
    QSettings store(QDir(TAccessRights::rightsDir()).filePath(QStringLiteral("AccessRights.ini")),
                    QSettings::IniFormat);
    // The key is the role's name as the INI group, a slash and the right's name. One call
    // therefore bars one role, and the setting of another role in the same file stays as it was.
    store.setValue(TAccessRights::roleName(level) + QLatin1Char('/') +
                       QLatin1String(TConstants::kDisableAcquisitionSettingsOverride),
                   true);
    // Writes the value to the file before the function returns, so that whoever opens the file
    // next finds it there.
    store.sync();
}

// The owner of the dialog, answering as the acquisition manager would, and the user at the seam.
class TPrepareFixture
{
public:
    // Every request signal carries its answer back through a reference or pointer argument. The
    // connections are direct, since dialog and test share a thread, so the answer is in place when
    // the emit returns. The lambdas keep this, which holds because a class with a QObject member
    // cannot be copied.
    explicit TPrepareFixture(int level = kAdministrator) : role(level)
    {
        QObject::connect(&dialog, &TAcqPrepareDialog::signalRequestDatasetFile,
                         [this](QString& path, bool& append)
                         {
                             // The incoming path is recorded before it is overwritten, so
                             // datasetAsked shows what the dialog proposed and not what was
                             // answered.
                             datasetAsked.append(path);
                             // An empty datasetAnswer stands for a cancelled choice.
                             path = datasetAnswer;
                             append = appendAnswer;
                         });
        QObject::connect(&dialog, &TAcqPrepareDialog::signalRequestOpenAnalysisMethodFile,
                         [this](const QString& path, TAnalysisMethod** method)
                         {
                             // A path missing from the map yields a null method, because
                             // QMap::value() returns a default-constructed pointer. Tests make a
                             // file the owner cannot load simply by leaving it out of methods.
                             methodAsked.append(path);
                             *method = methods.value(path);
                         });
        QObject::connect(&dialog, &TAcqPrepareDialog::signalCheckForOldFile,
                         [this](QString& path, bool& isOld)
                         {
                             // Old files are those a test lists in oldFiles; any other path counts
                             // as current. Recording each path also lets a test prove that a
                             // cancelled chooser never got as far as this question.
                             oldAsked.append(path);
                             isOld = oldFiles.contains(path);
                         });
    }

    // A file in the temporary folder, made so that choosers accept it.
    QString file(const QString& name)
    {
        // QFile closes when f goes out of scope, so the four bytes are on disk by the time the
        // caller uses the path. The overwrite test later compares this content to show that the
        // file was left alone.
        const QString path = QDir(folder.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("data");
        return path;
    }

    // The next file choosers answer these paths in turn (an empty path cancels).
    void chooseFiles(const QStringList& paths) { fileAnswers = paths; }

    // Answers as for a new session: the file is only named, not created. With a name that already
    // exists in the folder, the same answer would mean overwriting. The answers are set before the
    // click because the dialog asks during it.
    void chooseNewSession(const QString& name)
    {
        datasetAnswer = QDir(folder.path()).filePath(name);
        appendAnswer = false;
        // click() does nothing on a disabled button, so the helpers work only while the dialog
        // offers the button.
        dialog.mSelectOutputFCSFileButton->click();
    }

    // An empty path makes a list of one empty answer, which the seam treats as a cancelled
    // chooser. Answers left over from an earlier call are replaced.
    void chooseSettings(const QString& path)
    {
        chooseFiles({path});
        dialog.mChooseSettingsOverrideButton->click();
    }

    // Members are built in this order and destroyed in reverse. The role and the main window
    // therefore exist before the dialog is constructed and outlast it; moving dialog above them
    // would build it without either.
    TScopedUserRole role;
    TTitledMainWindow mainWindow;
    QTemporaryDir folder;
    TAcqPrepareDialog dialog;

    QString datasetAnswer;
    bool appendAnswer = false;
    QStringList datasetAsked;
    // The fixture does not own these methods. Tests keep them on the stack and compare only their
    // addresses.
    QMap<QString, TAnalysisMethod*> methods;
    QStringList methodAsked;
    QStringList oldFiles;
    QStringList oldAsked;

    QStringList fileAnswers;
    QList<TDialogRunner::Request> requests;
    // Plays the user while a dialog is run through TDialogRunner. Left empty, such a request gets
    // its default result.
    std::function<int(TDialogRunner::Request&)> onDialog;
    // Declared last because the handler uses the lists above: they exist before it is installed
    // and are still there when it is removed.
    TScopedDialogHandler seam{[this](TDialogRunner::Request& request)
                              {
                                  // The copy is taken before an answer is filled in, so the
                                  // recorded title, text and filter are those the dialog asked
                                  // with. Clicks made inside onDialog enter this handler again and
                                  // are appended after the outer request.
                                  requests.append(request);
                                  if (request.kind == TDialogRunner::Kind::OpenFile)
                                  {
                                      // Each chooser uses up one answer. When the list runs out,
                                      // the remaining choosers are cancelled instead of failing,
                                      // so a test that expects a certain number of them has to
                                      // count the requests.
                                      request.answer =
                                          fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
                                      // The result follows the answer: 0 is a cancel, 1 an
                                      // accepted file.
                                      return request.answer.isEmpty() ? 0 : 1;
                                  }
                                  if (request.kind == TDialogRunner::Kind::Dialog && onDialog)
                                      return onDialog(request);
                                  // Message boxes end here, as do dialogs without a script, so no
                                  // test waits for a real user.
                                  return request.defaultResult;
                              }};

    // Keeps the order in which the requests were made, so index 0 is the first of its kind and
    // last() the most recent. The filter is needed because choosers, messages and dialogs share
    // one list.
    QList<TDialogRunner::Request> requestsOf(TDialogRunner::Kind kind) const
    {
        QList<TDialogRunner::Request> found;
        for (const auto& r : requests)
            if (r.kind == kind)
                found.append(r);
        return found;
    }
};

// What one panel should look like. An empty tool tip means that no reason is shown, which goes
// with an enabled panel in the cases below.
struct PanelState
{
    bool enabled;
    const char* toolTip;
};

// The row name and the object name go into the failure text, since the same call serves many cases
// and three panels.
void expectPanel(const QGroupBox* panel, const PanelState& state, const char* row)
{
    EXPECT_EQ(panel->isEnabled(), state.enabled) << row << " " << qPrintable(panel->objectName());
    EXPECT_EQ(panel->toolTip(), QLatin1String(state.toolTip))
        << row << " " << qPrintable(panel->objectName());
}
} // namespace

TEST(AcqPrepareDialog, TheFormShowsItsTextsWithNothingChosenAndNoWayToStart)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Prepare For Acquisition"));
    const std::pair<QWidget*, const char*> texts[] = {
        {d.mSelectOutputFCSFileButton, "Select Output FCS file"},
        {d.mOverrideAnalysisMethodCB, "Retrieve from:"},
        {d.mChooseSettingsOverrideButton, "Choose"},
        {d.mCancelButton, "Cancel"},
        {d.mSkipAdjustSettingsButton, "Acquire"},
        {d.mGoButton, "Adjust Settings"},
    };
    // Reading the text as a property lets push buttons and the check box share one loop through
    // QWidget pointers.
    for (const auto& [widget, text] : texts)
        EXPECT_EQ(widget->property("text").toString(), QLatin1String(text))
            << qPrintable(widget->objectName());
    EXPECT_EQ(d.groupBox_2->title(), QStringLiteral(" Dataset "));
    EXPECT_EQ(d.mCompensationPanel->title(), QStringLiteral(" Compensation "));
    EXPECT_EQ(d.mChooseSettingsOverrideButton->toolTip(),
              QStringLiteral("Choose a FCS file or a ZST file to retrieve settings from."));
    for (const QLabel* label : {d.mDatasetPathLabel, d.mAcquisitionTemplateLabel,
                                d.mSettingsOverridePathLabel, d.mCompensationOverridePathLabel})
    {
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_FALSE(label->font().bold());
    }
    EXPECT_TRUE(d.mSettingsOverridePathLabel->wordWrap());
    EXPECT_FALSE(d.mDatasetPathLabel->wordWrap());
    EXPECT_FALSE(d.mGoButton->isEnabled());
    EXPECT_FALSE(d.mSkipAdjustSettingsButton->isEnabled());
}

// Checked boxes are set with their signals blocked, as the user cannot leave one checked without a file.
TEST(AcqPrepareDialog, StartingNeedsTheSessionFileAndAFileForEveryCheckedOverride)
{
    // "Adjust Settings" needs a session file and a path behind every checked box. "Acquire" needs
    // that too, plus a checked settings override. In row 2 both hold and both buttons are enabled;
    // in row 1 no settings are retrieved, so only adjusting is possible. Row 7 has the settings
    // but a checked compensation box with no path, which disables both. The last two rows show
    // that a path without its check neither helps nor hinders.
    const struct
    {
        const char* dataset;
        bool method;
        const char* methodPath;
        bool settings;
        const char* settingsPath;
        bool compensation;
        const char* compensationPath;
        bool adjust;
        bool acquire;
    } cases[] = {
        {"", false, "", false, "", false, "", false, false},
        {"/d/s.fcs", false, "", false, "", false, "", true, false},
        {"/d/s.fcs", false, "", true, "/d/a.zst", false, "", true, true},
        {"", false, "", true, "/d/a.zst", false, "", false, false},
        {"/d/s.fcs", false, "", true, "", false, "", false, false},
        {"/d/s.fcs", true, "", true, "/d/a.zst", false, "", false, false},
        {"/d/s.fcs", true, "/d/m.zpk", false, "", false, "", true, false},
        {"/d/s.fcs", false, "", true, "/d/a.zst", true, "", false, false},
        {"/d/s.fcs", false, "", true, "/d/a.zst", true, "/d/c.fcs", true, true},
        {"/d/s.fcs", false, "", false, "/d/a.zst", false, "", true, false},
        {"/d/s.fcs", false, "/d/m.zpk", false, "/d/a.zst", false, "/d/c.fcs", true, false},
    };
    // One dialog serves all rows, so each row sets all three boxes and all three labels; otherwise
    // a path from the row before would carry over.
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    int row = 0;
    for (const auto& c : cases)
    {
        const std::tuple<QCheckBox*, QLabel*, bool, const char*> overrides[] = {
            {d.mOverrideAnalysisMethodCB, d.mAcquisitionTemplateLabel, c.method, c.methodPath},
            {d.mOverrideSettingsCB, d.mSettingsOverridePathLabel, c.settings, c.settingsPath},
            {d.mOverrideCompensationCB, d.mCompensationOverridePathLabel, c.compensation, c.compensationPath},
        };
        for (const auto& [check, label, checked, path] : overrides)
        {
            // The blocker lasts for one pass of the loop. Without it, checking a box with an empty
            // label would open the chooser, the seam would cancel it and the box would be
            // unchecked before the row was tested.
            const QSignalBlocker blocker(check);
            check->setChecked(checked);
            label->setText(QLatin1String(path));
        }
        // Has to come after the boxes and labels: their signals were blocked, so this call is what
        // makes the dialog judge the finished row.
        d.setDatasetPath(QLatin1String(c.dataset));
        EXPECT_EQ(d.mGoButton->isEnabled(), c.adjust) << "row " << row;
        EXPECT_EQ(d.mSkipAdjustSettingsButton->isEnabled(), c.acquire) << "row " << row;
        ++row;
    }
    EXPECT_TRUE(f.requests.isEmpty()) << "validating asks nothing";
}

TEST(AcqPrepareDialog, AcquireStaysDisabledUntilASettingsFileIsRetrieved)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    f.chooseNewSession(QStringLiteral("run.fcs"));
    // A session file alone allows adjusting, but acquiring directly needs settings from somewhere.
    EXPECT_TRUE(d.mGoButton->isEnabled());
    EXPECT_FALSE(d.mSkipAdjustSettingsButton->isEnabled());

    f.chooseSettings(QString());
    EXPECT_FALSE(d.mSkipAdjustSettingsButton->isEnabled()) << "chooser cancelled";

    const QString settings = f.file(QStringLiteral("bench.zst"));
    f.chooseSettings(settings);
    EXPECT_TRUE(d.mOverrideSettingsCB->isChecked());
    EXPECT_EQ(d.settingsOverridePath(), settings);
    EXPECT_TRUE(d.mSkipAdjustSettingsButton->isEnabled());
    // Exactly one entry: the cancelled chooser before it asked nothing about old files.
    EXPECT_EQ(f.oldAsked, QStringList{settings});
    EXPECT_EQ(TSettings().value(QStringLiteral("LastSettingsDir")).toString(), f.folder.path());

    // Unchecking takes away what "Acquire" needs, while "Adjust Settings" stays available because
    // an unchecked override needs no file.
    d.mOverrideSettingsCB->setChecked(false);
    EXPECT_FALSE(d.mSkipAdjustSettingsButton->isEnabled());
    EXPECT_TRUE(d.mGoButton->isEnabled());
}

TEST(AcqPrepareDialog, CheckingRetrieveWithoutAFileOpensItsChooserAndACancelLeavesItUnchecked)
{
    const struct
    {
        // Pointers to members name the box without a dialog, so that each pass can apply them to a
        // fresh one.
        QCheckBox* TAcqPrepareDialog::*check;
        const char* caption;
    } boxes[] = {
        {&TAcqPrepareDialog::mOverrideAnalysisMethodCB, "Open Method File"},
        {&TAcqPrepareDialog::mOverrideSettingsCB, "Read Settings from"},
        {&TAcqPrepareDialog::mOverrideCompensationCB, "Read compensation settings from"},
    };
    for (const auto& box : boxes)
    {
        TPrepareFixture f;
        // With a session file chosen, the enabled "Adjust Settings" at the end proves that the
        // cancelled override no longer blocks it. Without one the button would be disabled anyway.
        f.chooseNewSession(QStringLiteral("run.fcs"));
        QCheckBox* check = f.dialog.*box.check;
        // The signal fires inside setChecked(), so the chooser has opened, been cancelled for lack
        // of an answer, and the box been cleared again before this line returns.
        check->setChecked(true);
        const auto asked = f.requestsOf(TDialogRunner::Kind::OpenFile);
        // One request also shows that clearing the box after the cancel does not open the chooser
        // a second time.
        ASSERT_EQ(asked.size(), 1) << box.caption;
        EXPECT_EQ(asked[0].title, QLatin1String(box.caption));
        EXPECT_FALSE(check->isChecked()) << box.caption;
        EXPECT_TRUE(f.dialog.mGoButton->isEnabled()) << box.caption;
    }
}

TEST(AcqPrepareDialog, CheckingRetrieveWithoutAFileAndChoosingOneLeavesItChecked)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    f.chooseNewSession(QStringLiteral("run.fcs"));
    // The upper-case suffix is deliberate: the file has to be accepted although the chooser's
    // filter is written in lower case.
    const QString method = f.file(QStringLiteral("Panel.ZPK"));
    TAnalysisMethod loaded;
    f.methods.insert(method, &loaded);
    const QString compensation = f.file(QStringLiteral("comp.fcs"));

    // The answer must be queued first, because the chooser opens while the box is being checked.
    f.chooseFiles({method});
    d.mOverrideAnalysisMethodCB->setChecked(true);
    f.chooseFiles({compensation});
    d.mOverrideCompensationCB->setChecked(true);

    EXPECT_TRUE(d.overrideAnalysisMethod());
    EXPECT_EQ(d.methodOverridePath(), method);
    EXPECT_EQ(d.loadedMethod(), &loaded);
    EXPECT_TRUE(d.overrideCompensation());
    EXPECT_EQ(d.compensationOverridePath(), compensation);
    EXPECT_EQ(TSettings().value(QStringLiteral("LastCompDir")).toString(), f.folder.path());
    EXPECT_TRUE(d.mGoButton->isEnabled());
}

TEST(AcqPrepareDialog, TheMethodChooserAsksTheOwnerOnlyForReadableFilesAndRemembersTheFolder)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    f.chooseNewSession(QStringLiteral("run.fcs"));
    const QString good = f.file(QStringLiteral("good.zpk"));
    const QString empty = f.file(QStringLiteral("nomethod.fcs"));
    TAnalysisMethod loaded;
    f.methods.insert(good, &loaded);

    // This path is named but never created. The dialog has to drop it before it asks the owner and
    // before it stores the folder, which the two expectations below check separately.
    f.chooseFiles({QDir(f.folder.path()).filePath(QStringLiteral("missing.zpk"))});
    d.mChooseAnalysisMethodOverrideButton->click();
    EXPECT_TRUE(f.methodAsked.isEmpty()) << "a missing file is no choice";
    EXPECT_TRUE(TSettings().value(QStringLiteral("LastMethodDir")).toString().isEmpty());

    f.chooseFiles({good});
    d.mChooseAnalysisMethodOverrideButton->click();
    ASSERT_EQ(f.methodAsked, QStringList{good});
    EXPECT_EQ(d.loadedMethod(), &loaded);
    EXPECT_TRUE(d.mOverrideAnalysisMethodCB->isChecked());

    // A file the owner cannot load leaves the choice, but its folder is remembered all the same.
    QDir(f.folder.path()).mkdir(QStringLiteral("other"));
    // A second folder is needed to see the remembered one change. The copy is a real file, so it
    // passes the check for existence, but it is not in methods and the owner answers with null.
    const QString elsewhere = QDir(f.folder.path()).filePath(QStringLiteral("other/nomethod.fcs"));
    QFile::copy(empty, elsewhere);
    f.chooseFiles({elsewhere});
    d.mChooseAnalysisMethodOverrideButton->click();
    // The owner was asked about both existing files, good.zpk and the copy; the missing one never
    // counted.
    EXPECT_EQ(f.methodAsked.size(), 2);
    EXPECT_EQ(d.loadedMethod(), &loaded);
    EXPECT_EQ(d.methodOverridePath(), good);
    const QString otherFolder = QFileInfo(elsewhere).absolutePath();
    EXPECT_EQ(TSettings().value(QStringLiteral("LastMethodDir")).toString(), otherFolder);

    // No answer is queued, so this chooser is cancelled. It is opened only to read the start
    // folder and the filter from the recorded request.
    f.chooseFiles({});
    d.mChooseAnalysisMethodOverrideButton->click();
    EXPECT_EQ(f.requestsOf(TDialogRunner::Kind::OpenFile).last().text, otherFolder)
        << "starts where it ended";
    EXPECT_EQ(f.requestsOf(TDialogRunner::Kind::OpenFile).last().filter,
              QStringLiteral("Quorla Files (*.zpk *.fcs)"));
}

TEST(AcqPrepareDialog, SettingsAndCompensationOfAnOlderVersionAreRefusedWithAnInformationBox)
{
    // Both choosers follow the same rule and differ in their widgets, settings key and message, so
    // the table holds just those.
    const struct
    {
        QPushButton* TAcqPrepareDialog::*choose;
        QCheckBox* TAcqPrepareDialog::*check;
        QLabel* TAcqPrepareDialog::*label;
        const char* folderKey;
        const char* message;
    } choosers[] = {
        {&TAcqPrepareDialog::mChooseSettingsOverrideButton, &TAcqPrepareDialog::mOverrideSettingsCB,
         &TAcqPrepareDialog::mSettingsOverridePathLabel, "LastSettingsDir",
         "Cannot load settings created on a older version."},
        {&TAcqPrepareDialog::mChooseCompensationOverrideButton, &TAcqPrepareDialog::mOverrideCompensationCB,
         &TAcqPrepareDialog::mCompensationOverridePathLabel, "LastCompDir",
         "Cannot load compensation settings created on a older version."},
    };
    for (const auto& c : choosers)
    {
        // A fresh fixture per chooser keeps the count of messages at one for each.
        TPrepareFixture f;
        const QString old = f.file(QStringLiteral("old.fcs"));
        f.oldFiles = {old};
        f.chooseFiles({old});
        (f.dialog.*c.choose)->click();
        const auto messages = f.requestsOf(TDialogRunner::Kind::Message);
        ASSERT_EQ(messages.size(), 1) << c.message;
        EXPECT_EQ(messages[0].text, QLatin1String(c.message));
        // The caption comes from the main window, not from the dialog's own title "Prepare For
        // Acquisition".
        EXPECT_EQ(messages[0].title, QStringLiteral("Quorla - Bench 3"));
        EXPECT_FALSE((f.dialog.*c.check)->isChecked());
        EXPECT_TRUE((f.dialog.*c.label)->text().isEmpty());
        // A refused file leaves no trace: besides the unchecked box and the empty label, its
        // folder is not remembered either. The method chooser differs here and keeps the folder of
        // a file that could not be loaded.
        EXPECT_FALSE(TSettings().contains(QLatin1String(c.folderKey))) << c.folderKey;
    }
}

TEST(AcqPrepareDialog, ChoosersStartInTheirRememberedFolderOrTheCurrentOne)
{
    TPrepareFixture f;
    f.chooseFiles({});
    f.dialog.mChooseSettingsOverrideButton->click();
    {
        // The inner scope ends this settings object before the next chooser looks up its folder.
        TSettings settings;
        settings.setValue(QStringLiteral("LastCompDir"), QStringLiteral("/data/comp"));
    }
    f.chooseFiles({});
    f.dialog.mChooseCompensationOverrideButton->click();
    const auto asked = f.requestsOf(TDialogRunner::Kind::OpenFile);
    ASSERT_EQ(asked.size(), 2);
    // The settings chooser was opened before any folder was stored, so it falls back to the
    // current directory. The second has its own key, and the value stored there is passed on as it
    // stands.
    EXPECT_EQ(asked[0].text, QDir::currentPath());
    EXPECT_EQ(asked[1].text, QStringLiteral("/data/comp"));
}

TEST(AcqPrepareDialog, OperatorsTakeSettingsOnlyFromSettingsFiles)
{
    const struct
    {
        int level;
        const char* settingsFilter;
    } roles[] = {
        {kOperator, "Quorla Files (*.zst)"},
        {kSupervisor, "Quorla Files (*.fcs *.zst)"},
        {kAdministrator, "Quorla Files (*.fcs *.zst)"},
    };
    for (const auto& r : roles)
    {
        TPrepareFixture f(r.level);
        // Stops the case early if the role did not take effect, as the filters below would then be
        // judged for the wrong user.
        ASSERT_EQ(TAccessRights::currentUserLevel(), r.level);
        f.chooseFiles({});
        f.dialog.mChooseSettingsOverrideButton->click();
        f.dialog.mChooseCompensationOverrideButton->click();
        const auto asked = f.requestsOf(TDialogRunner::Kind::OpenFile);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].filter, QLatin1String(r.settingsFilter)) << r.level;
        // Only the settings filter depends on the role; the compensation filter is the same for
        // all three.
        EXPECT_EQ(asked[1].filter, QStringLiteral("FCS 3.0 Files (*.fcs)")) << r.level;
    }
}

TEST(AcqPrepareDialog, RightsAndAppendingDisableThePanelsEachWithItsReason)
{
    const char* appendMethod =
        "You are appending to an existing FCS file and must use the method in that file";
    const char* appendSettings =
        "You are appending to an existing FCS file and must use the settings in that file";
    const char* noSettings = "You do not have sufficient privileges to override the settings";
    const char* noCompensation = "You do not have sufficient privileges to override the compensation";
    // The rule and appending act on different panels. Barring disables settings and compensation
    // for operators and supervisors; appending disables method and settings but leaves
    // compensation open. With both, as in the last row, all three are disabled.
    const struct
    {
        const char* name;
        int level;
        bool barred;
        bool append;
        PanelState method;
        PanelState settings;
        PanelState compensation;
    } cases[] = {
        {"administrator", kAdministrator, false, false, {true, ""}, {true, ""}, {true, ""}},
        {"operator", kOperator, false, false, {true, ""}, {true, ""}, {true, ""}},
        {"operator barred", kOperator, true, false, {true, ""}, {false, noSettings}, {false, noCompensation}},
        {"supervisor barred",
         kSupervisor,
         true,
         false,
         {true, ""},
         {false, noSettings},
         {false, noCompensation}},
        {"administrator, rule set", kAdministrator, true, false, {true, ""}, {true, ""}, {true, ""}},
        {"appending",
         kAdministrator,
         false,
         true,
         {false, appendMethod},
         {false, appendSettings},
         {true, ""}},
        // Already disabled by the rights, the settings panel keeps the reason it was given first.
        {"barred, appending",
         kOperator,
         true,
         true,
         {false, appendMethod},
         {false, noSettings},
         {false, noCompensation}},
    };
    for (const auto& c : cases)
    {
        TPrepareFixture f(c.level);
        // The rule is written for the two lower roles whatever the case's own level, so
        // "administrator, rule set" shows that a rule for others leaves the administrator's panels
        // enabled.
        if (c.barred)
        {
            barSettingsOverride(kOperator);
            barSettingsOverride(kSupervisor);
        }
        // The dialog was built with the fixture, before the rule was in the file, so the panels
        // have to be brought up to date by hand. Doing it before the session is chosen also
        // settles which reason the settings panel gets first.
        f.dialog.slotUpdateValidation();
        if (c.append)
        {
            // The file is real but has no entry in methods, so the owner returns no method for it;
            // the method panel is disabled all the same.
            const QString session = f.file(QStringLiteral("session.fcs"));
            f.datasetAnswer = session;
            f.appendAnswer = true;
            f.dialog.mSelectOutputFCSFileButton->click();
        }
        expectPanel(f.dialog.mAnalysisMethodPanel, c.method, c.name);
        expectPanel(f.dialog.mSettingsPanel, c.settings, c.name);
        expectPanel(f.dialog.mCompensationPanel, c.compensation, c.name);
    }
}

TEST(AcqPrepareDialog, AppendingTakesTheFilesMethodAndDropsTheSettingsOverride)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    const QString settings = f.file(QStringLiteral("bench.zst"));
    const QString chosenMethod = f.file(QStringLiteral("chosen.zpk"));
    const QString session = f.file(QStringLiteral("session.fcs"));
    TAnalysisMethod chosen;
    TAnalysisMethod stored;
    // Both files can be loaded and give different methods, so the address tells which one the
    // dialog holds after the session is chosen.
    f.methods = {{chosenMethod, &chosen}, {session, &stored}};
    f.chooseNewSession(QStringLiteral("new.fcs"));
    f.chooseSettings(settings);
    f.chooseFiles({chosenMethod});
    d.mChooseAnalysisMethodOverrideButton->click();
    // Makes sure there is a settings override to drop; without it the later check would pass for
    // nothing.
    ASSERT_TRUE(d.overrideSettings());

    f.datasetAnswer = session;
    f.appendAnswer = true;
    d.mSelectOutputFCSFileButton->click();

    EXPECT_TRUE(d.appendMode());
    EXPECT_FALSE(d.overwriteMode());
    EXPECT_EQ(d.datasetPath(), session);
    // Choosing the file to append to makes the dialog request the method from that same file, with
    // no chooser in between.
    EXPECT_EQ(f.methodAsked.last(), session);
    EXPECT_EQ(d.loadedMethod(), &stored);
    EXPECT_EQ(d.methodOverridePath(), session);
    EXPECT_TRUE(d.mOverrideAnalysisMethodCB->isChecked());
    // The box is checked and the path shown, yet the getter says no: it reports an override only
    // while the panel is enabled.
    EXPECT_FALSE(d.overrideAnalysisMethod()) << "the panel is disabled";
    EXPECT_FALSE(d.overrideSettings()) << "the settings stored in the file are used";
    EXPECT_TRUE(d.mGoButton->isEnabled());
}

// An earlier method choice must not be written into a file that carries another method.
TEST(AcqPrepareDialog, AppendingToAFileWithoutAMethodForgetsTheMethodChosenBefore)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    const QString chosenMethod = f.file(QStringLiteral("chosen.zpk"));
    const QString session = f.file(QStringLiteral("session.fcs"));
    TAnalysisMethod chosen;
    // The session file is left out of the map, so the owner answers null when the dialog asks for
    // its method.
    f.methods = {{chosenMethod, &chosen}};
    f.chooseNewSession(QStringLiteral("new.fcs"));
    f.chooseFiles({chosenMethod});
    d.mChooseAnalysisMethodOverrideButton->click();
    ASSERT_EQ(d.loadedMethod(), &chosen);

    f.datasetAnswer = session;
    f.appendAnswer = true;
    d.mSelectOutputFCSFileButton->click();
    EXPECT_EQ(d.loadedMethod(), nullptr);
    EXPECT_TRUE(d.methodOverridePath().isEmpty());
    EXPECT_FALSE(d.mOverrideAnalysisMethodCB->isChecked());
}

TEST(AcqPrepareDialog, ANewFileClearsTheOverridesAndEnablesThePanelsAgain)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    const QString session = f.file(QStringLiteral("session.fcs"));
    TAnalysisMethod stored;
    f.methods = {{session, &stored}};
    // Settings and compensation are chosen first and the appended session adds the method, so all
    // three overrides have something to clear.
    f.chooseSettings(f.file(QStringLiteral("bench.zst")));
    f.chooseFiles({f.file(QStringLiteral("comp.fcs"))});
    d.mChooseCompensationOverrideButton->click();
    f.datasetAnswer = session;
    f.appendAnswer = true;
    d.mSelectOutputFCSFileButton->click();
    // Confirms that appending did disable the panel, which the last lines expect to be enabled
    // again.
    ASSERT_FALSE(d.mSettingsPanel->isEnabled());

    f.chooseNewSession(QStringLiteral("fresh.fcs"));
    EXPECT_FALSE(d.appendMode());
    EXPECT_EQ(f.datasetAsked.last(), session) << "the chooser starts from the path shown";
    for (const QCheckBox* check :
         {d.mOverrideAnalysisMethodCB, d.mOverrideSettingsCB, d.mOverrideCompensationCB})
        EXPECT_FALSE(check->isChecked()) << qPrintable(check->objectName());
    EXPECT_TRUE(d.methodOverridePath().isEmpty());
    EXPECT_TRUE(d.settingsOverridePath().isEmpty());
    EXPECT_TRUE(d.compensationOverridePath().isEmpty());
    EXPECT_EQ(d.loadedMethod(), nullptr);
    expectPanel(d.mAnalysisMethodPanel, {true, ""}, "new file");
    expectPanel(d.mSettingsPanel, {true, ""}, "new file");
}

TEST(AcqPrepareDialog, ACancelledFileChoiceChangesNothing)
{
    TPrepareFixture f;
    f.dialog.setDatasetPath(QStringLiteral("/data/2026-12-18_at_11-40-00am.fcs"));
    // The empty answer is the cancel; the dialog must keep the path it showed instead of taking
    // the empty one.
    f.datasetAnswer.clear();
    f.dialog.mSelectOutputFCSFileButton->click();
    EXPECT_EQ(f.datasetAsked, QStringList{QStringLiteral("/data/2026-12-18_at_11-40-00am.fcs")});
    EXPECT_EQ(f.dialog.datasetPath(), QStringLiteral("/data/2026-12-18_at_11-40-00am.fcs"));
    EXPECT_FALSE(f.dialog.appendMode());
    EXPECT_TRUE(f.dialog.mGoButton->isEnabled());
}

// The owner runs the dialog through the seam as the manager does; the user chooses, then closes it.
TEST(AcqPrepareDialog, TheGettersReportTheChoicesAndHowTheDialogClosed)
{
    const struct
    {
        const char* how;
        int result;
        bool skip;
    } closings[] = {
        {"Acquire", QDialog::Accepted, true},
        {"Adjust Settings", QDialog::Accepted, false},
        {"Cancel", QDialog::Rejected, false},
        {"close", QDialog::Rejected, false},
    };
    for (const auto& c : closings)
    {
        TPrepareFixture f;
        TAcqPrepareDialog& d = f.dialog;
        const QString settings = f.file(QStringLiteral("bench.zst"));
        const QString compensation = f.file(QStringLiteral("comp.fcs"));
        // Runs inside TDialogRunner::exec() below, while the captured fixture, dialog and paths
        // are all alive. The choosers it opens go through the same seam, nested in this request.
        f.onDialog = [&](TDialogRunner::Request& request)
        {
            EXPECT_EQ(request.dialog, &d);
            f.chooseNewSession(QStringLiteral("run.fcs"));
            f.chooseSettings(settings);
            f.chooseFiles({compensation});
            d.mChooseCompensationOverrideButton->click();
            // A click counts only on an enabled button, so the choices above must come first:
            // "Acquire" is disabled until a settings file has been chosen.
            const QString how = QLatin1String(c.how);
            if (how == QLatin1String("Acquire"))
                d.mSkipAdjustSettingsButton->click();
            else if (how == QLatin1String("Adjust Settings"))
                d.mGoButton->click();
            else if (how == QLatin1String("Cancel"))
                d.mCancelButton->click();
            else
                d.close();
            // Closing the window sets the same result as Cancel, QDialog::Rejected, so the handler
            // can return result() for every way out.
            return d.result();
        };
        // The owner's proposal is set before the dialog runs; the later check of the path shows
        // that the user's choice replaced it.
        d.setDatasetPath(QStringLiteral("/data/default.fcs"));
        const int result = TDialogRunner::exec(d, {});
        EXPECT_EQ(result, c.result) << c.how;
        // Only "Acquire" skips the adjusting. Both buttons accept the dialog, so the owner needs
        // this getter besides the result to tell them apart.
        EXPECT_EQ(d.skipAdjustSettings(), c.skip) << c.how;
        EXPECT_EQ(d.datasetPath(), QDir(f.folder.path()).filePath(QStringLiteral("run.fcs"))) << c.how;
        EXPECT_FALSE(d.appendMode()) << c.how;
        EXPECT_FALSE(d.overwriteMode()) << c.how;
        EXPECT_FALSE(d.overrideAnalysisMethod()) << c.how;
        EXPECT_EQ(d.loadedMethod(), nullptr) << c.how;
        // The choices are still reported after Cancel and close, so the owner has to look at the
        // result before it acts on them.
        EXPECT_TRUE(d.overrideSettings()) << c.how;
        EXPECT_EQ(d.settingsOverridePath(), settings) << c.how;
        EXPECT_TRUE(d.overrideCompensation()) << c.how;
        EXPECT_EQ(d.compensationOverridePath(), compensation) << c.how;
    }
}

// Replacing an existing session file is the owner's job after acceptance: while the dialog is open, and
// after a Cancel, the file is untouched.
TEST(AcqPrepareDialog, AFileToOverwriteIsOnlyReportedNeverDeleted)
{
    for (const int result : {QDialog::Rejected, QDialog::Accepted})
    {
        TPrepareFixture f;
        TAcqPrepareDialog& d = f.dialog;
        const QString session = f.file(QStringLiteral("old.fcs"));
        // Taken inside the handler because a check after exec() could not tell whether the file
        // had been there all the time the dialog was open.
        bool presentWhileOpen = false;
        f.onDialog = [&](TDialogRunner::Request&)
        {
            f.datasetAnswer = session;
            f.appendAnswer = false;
            d.mSelectOutputFCSFileButton->click();
            presentWhileOpen = QFile::exists(session);
            (result == QDialog::Accepted ? d.mGoButton : d.mCancelButton)->click();
            return d.result();
        };
        ASSERT_EQ(TDialogRunner::exec(d, {}), result);
        EXPECT_TRUE(presentWhileOpen);
        QFile file(session);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << result;
        // Comparing the content as well rules out a file that was emptied or created anew under
        // the same name.
        EXPECT_EQ(file.readAll(), QByteArray("data")) << result;
        // The flag describes the chosen file and not the way the dialog closed, so it is also set
        // after Cancel.
        EXPECT_TRUE(d.overwriteMode()) << result;
        EXPECT_FALSE(d.appendMode()) << result;
        EXPECT_EQ(d.datasetPath(), session);
    }
}

TEST(AcqPrepareDialog, OnlyAnExistingFileNotAppendedToIsOverwritten)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    const QString existing = f.file(QStringLiteral("old.fcs"));
    // An existing file counts as overwritten unless it is appended to; a name with no file behind
    // it does not count. The third choice repeats the first so that the flag is set again just
    // before the last one, where appending to the same file has to clear it.
    const struct
    {
        QString path;
        bool append;
        bool overwrite;
    } choices[] = {
        {existing, false, true},
        {QDir(f.folder.path()).filePath(QStringLiteral("new.fcs")), false, false},
        {existing, false, true},
        {existing, true, false},
    };
    for (const auto& c : choices)
    {
        f.datasetAnswer = c.path;
        f.appendAnswer = c.append;
        d.mSelectOutputFCSFileButton->click();
        EXPECT_EQ(d.overwriteMode(), c.overwrite) << qPrintable(c.path) << " " << c.append;
    }
    d.setDatasetPath(QStringLiteral("/data/default.fcs"));
    EXPECT_FALSE(d.overwriteMode()) << "the owner's default name is a new file";
}

// The owner, loading a method from a data file, hands that file on for the overrides not yet chosen.
TEST(AcqPrepareDialog, AMethodFromADataFileBringsItsSettingsAndCompensationUnlessChosen)
{
    TPrepareFixture f;
    TAcqPrepareDialog& d = f.dialog;
    const QString settings = f.file(QStringLiteral("bench.zst"));
    const QString data = f.file(QStringLiteral("earlier run.fcs"));
    TAnalysisMethod stored;
    // A second receiver for a signal the fixture already answers. Receivers run in the order they
    // were connected: the fixture's writes null, as methods is empty, and this one then puts in
    // the stored method.
    QObject::connect(&d, &TAcqPrepareDialog::signalRequestOpenAnalysisMethodFile,
                     [&](const QString& path, TAnalysisMethod** method)
                     {
                         *method = &stored;
                         // Called while the dialog is still waiting for the method, so the
                         // overrides are filled in during the request itself.
                         d.takeOverridesFromDataFile(path);
                     });
    f.chooseNewSession(QStringLiteral("run.fcs"));
    f.chooseSettings(settings);
    f.chooseFiles({data});
    d.mChooseAnalysisMethodOverrideButton->click();

    EXPECT_TRUE(d.overrideAnalysisMethod());
    EXPECT_EQ(d.loadedMethod(), &stored);
    // The settings had a file of their own and keep it, while the compensation had none and takes
    // the data file.
    EXPECT_EQ(d.settingsOverridePath(), settings) << "chosen before, kept";
    EXPECT_TRUE(d.overrideCompensation());
    EXPECT_EQ(d.compensationOverridePath(), data);
    EXPECT_TRUE(d.mSkipAdjustSettingsButton->isEnabled());
    // The two are the settings and the method chooser. Checking the compensation box on the way
    // did not open a third, so its path must already be in place when the box becomes checked.
    EXPECT_EQ(f.requestsOf(TDialogRunner::Kind::OpenFile).size(), 2) << "no chooser opened on the way";
}
