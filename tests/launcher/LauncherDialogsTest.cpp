// The set-up dialog's favourites and the access-rights editor, with the files checked by Python.
#include "LauncherTestSupport.h"

#include "CQuorlaLauncher.h"
#include "CZarvoSetupDlg.h"
#include "LauncherResources.h"
#include "ProxyAuthenticationDlg.h"
#include "TAccessRightsDialog.h"
#include "kit/TAccessRights.h"
#include "kit/TGeometryCheck.h"
#include "platform/ZarvoSystem.h"
#include "updateDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace LauncherTest;

namespace
{
// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// existence separately where the difference counts.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs Python on an INI file: prints what the expression gives for the parsed file `p`.
QString python(const QString& path, const QString& expression)
{
    // The parser is set to leave the text as written: no interpolation, because keys such as
    // "1%23F1" hold percent signs, and no key folding, because configparser otherwise makes keys
    // lower case. The expression lands inside print(), so two values parted by a comma come out
    // with a space between them.
    const QString script = QStringLiteral("import configparser,sys\n"
                                          "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
                                          "p.optionxform=str\n"
                                          "p.read(sys.argv[1],encoding='utf-8')\n"
                                          "print(%1)\n")
                               .arg(expression);
    QProcess process;
    process.start(QStringLiteral(ZARVO_PYTHON), {QStringLiteral("-c"), script, path});
    process.waitForFinished(20000);
    // Error output is appended, so a Python exception makes the caller's comparison fail with the
    // traceback in the message instead of an unexplained empty string.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed() + QString::fromUtf8(process.readAllStandardError());
}

class launcher_dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initLauncherResources();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.1"));
        TAccessRights::resetProgramState();
        TAccessRights::setFileAccess({});
    }
    void TearDown() override
    {
        TAccessRights::resetProgramState();
        TAccessRights::setFileAccess({});
        ZarvoSystem::ResetServices();
    }
    // The user of the stand-in user database, whose local groups are "users", "sudo" and "labadmins".
    static void actAs(bool superuser, const QStringList& groups)
    {
        // The user lambda copies the groups and the superuser flag, because it is called after
        // this function has returned.
        ZarvoSystem::Services services;
        services.user = [=] { return ZarvoSystem::UserIdentity{"lab\\someone", "Someone", groups, superuser}; };
        services.groupExists = [](const QString& name) { return QStringList({"users", "sudo", "labadmins"}).contains(name); };
        ZarvoSystem::SetServices(services);
    }
    QString rightsFolder() const { return root.file("Apps/AccessRights"); }
    void startRights(bool administrator)
    {
        // The folder and the marker file must stand before initialize is called, since the role is
        // taken from what it finds there. An empty Administrator.txt is enough: opening it for
        // writing creates it, and the temporary QFile closes it at once.
        QDir().mkpath(rightsFolder());
        if (administrator)
            QFile(rightsFolder() + "/Administrator.txt").open(QIODevice::WriteOnly);
        TAccessRights::initialize(root.file("Apps"));
    }
    // Opens the editor; the handler sees it and gives its answer.
    void edit(const std::function<int(TAccessRightsDialog&)>& answer)
    {
        // The expectations of a test sit inside the handler, so they would be skipped without a
        // sound if no editor opened. This flag turns that case into a failure. The handler's
        // number is the dialog's result: 1 accepts, 0 rejects.
        bool asked = false;
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                auto* dialog = qobject_cast<TAccessRightsDialog*>(request.dialog);
                EXPECT_NE(dialog, nullptr);
                asked = true;
                return dialog != nullptr ? answer(*dialog) : 0;
            });
        editAccessRights(nullptr);
        EXPECT_TRUE(asked);
    }
    // Finds a cell by the row's visible label, so tests do not depend on the order of the rights.
    // The result is null when no row has the label or the cell holds no check box.
    static QCheckBox* box(TAccessRightsDialog& dialog, const QString& rowText, int column)
    {
        for (int row = 0; row < dialog.mTableWidget->rowCount(); ++row)
            if (dialog.mTableWidget->verticalHeaderItem(row)->text() == rowText)
                return qobject_cast<QCheckBox*>(dialog.mTableWidget->cellWidget(row, column));
        return nullptr;
    }
    Root root;
};

// Favourites are stored under a number and a name, so removing the middle one must also renumber
// those after it. From F1, F2, F3 the file must end with 1 for F1 and 2 for F3. Both ways of
// leaving the dialog, the DONE button and closing the window, have to keep the change.
TEST_F(launcher_dialogs, UntickingTheSecondFavouriteRemovesExactlyIt)
{
    for (const bool byDone : {true, false})
    {
        SCOPED_TRACE(byDone ? "DONE" : "closed");
        const QString user = CQuorlaLauncher::currentUserName();
        {
            // Both rounds share the fixture's root, so the second would otherwise start from the
            // favourites the first one left. The block around the QSettings object matters too:
            // its destructor writes the values out before the launcher reads them.
            QFile::remove(root.settingsPath());
            QSettings s(root.settingsPath(), QSettings::IniFormat);
            for (int i = 1; i <= 3; ++i)
            {
                const QString path = root.file(QStringLiteral("f%1.zst").arg(i));
                QFile(path).open(QIODevice::WriteOnly);
                s.setValue(user + "/Favorites/" + TLauncherFavorites::storageKey(i, QStringLiteral("F%1").arg(i)), path);
            }
        }
        {
            auto launcher = std::make_unique<CQuorlaLauncher>();
            launcher->ensurePolished();
            ASSERT_EQ(launcher->favorites().nameList(), QStringList({"F1", "F2", "F3"}));
            // The handler lives in the same block as the launcher, and both are gone before Python
            // reads the settings file below.
            TScopedDialogHandler handler(
                [&](TDialogRunner::Request& request)
                {
                    auto* dialog = qobject_cast<CZarvoSetupDlg*>(request.dialog);
                    EXPECT_NE(dialog, nullptr);
                    if (dialog == nullptr)
                        return 0;
                    EXPECT_EQ(request.title, "Customize zarvoSoft");
                    dialog->ensurePolished();
                    EXPECT_EQ(dialog->mFavoritesGroup->buttons().size(), 3);
                    // Unticking and ticking again keeps the first.
                    dialog->mFavoritesGroup->button(0)->click();
                    dialog->mFavoritesGroup->button(0)->click();
                    // Button 1 belongs to F2, as the ids count from 0 in the order of the
                    // favourites.
                    dialog->mFavoritesGroup->button(1)->click();
                    if (byDone)
                        dialog->mBtnExit->click();
                    else
                        dialog->close();
                    return dialog->result();
                });
            launcher->slotBtnSetupClicked();
            EXPECT_EQ(launcher->favorites().nameList(), QStringList({"F1", "F3"}));
        }
        // The raw keys are compared, not what QSettings would decode. In its INI format the first
        // part of a key, here the user name, becomes the section, a later slash becomes a
        // backslash and "#" becomes "%23", so "Favorites/1#F1" is stored as "Favorites\1%23F1".
        const QStringList keys = python(root.settingsPath(), QStringLiteral("','.join(sorted(p['%1']))").arg(user)).split(',');
        EXPECT_EQ(keys, QStringList({"Favorites\\1%23F1", "Favorites\\2%23F3"}));
    }
}

// One change in the editor has to reach two files: the rights file, with a true or false for each
// role and right, and the machine settings, with one number of bits per role. Starting with every
// right on shows that only the unticked one changes.
TEST_F(launcher_dialogs, AnAdministratorUnticksOperatorOverwriteAndBothFilesFollow)
{
    // Every right on for both roles, as the rights file of an installation holds them.
    {
        QDir().mkpath(rightsFolder());
        QSettings s(rightsFolder() + "/AccessRights.ini", QSettings::IniFormat);
        for (const QString& role : {QStringLiteral("Operator"), QStringLiteral("Supervisor")})
            for (const QString& key : TAccessRights::configurableKeys())
                s.setValue(role + "/" + key, true);
    }
    // Editing needs both the superuser here and the administrator marker made by the next call;
    // the role alone does not open the editor for changes.
    actAs(true, {});
    startRights(true);
    const QString machine = root.file("config/machine.ini");
    edit(
        [&](TAccessRightsDialog& dialog)
        {
            EXPECT_FALSE(dialog.isReadOnly());
            EXPECT_EQ(dialog.mTableWidget->horizontalHeaderItem(0)->text(), "Operator");
            EXPECT_EQ(dialog.mTableWidget->horizontalHeaderItem(1)->text(), "Supervisor");
            QCheckBox* overwrite = box(dialog, "Disable Overwrite Files", 0);
            EXPECT_NE(overwrite, nullptr);
            if (overwrite == nullptr)
                return 0;
            EXPECT_TRUE(overwrite->isChecked() && overwrite->isEnabled());
            overwrite->setChecked(false);
            return 1;
        });
    // The expression gives print() two values, so the expected text is the operator's value, a
    // space and the supervisor's value.
    EXPECT_EQ(python(rightsFolder() + "/AccessRights.ini", "p['Operator']['Disable_Overwrite_Files'], "
                                                           "p['Supervisor']['Disable_Overwrite_Files']"),
              "false true");
    // The key is looked for by its ending in every section, so the test does not depend on the
    // section it is stored under. The four backslashes become two in the Python source, which
    // stand for one in the key.
    const QString user = python(machine, "''.join(v for s in p.sections() for k, v in p[s].items() if k.endswith('AccessRights\\\\User'))");
    const QString supervisor = python(machine, "''.join(v for s in p.sections() for k, v in p[s].items() if k.endswith('AccessRights\\\\Supervisor'))");
    bool ok = false;
    const unsigned userBits = user.toUInt(&ok);
    // Text that is no number converts to 0, which would pass the check for a cleared bit, so the
    // conversion has to be proved first.
    ASSERT_TRUE(ok) << user.toStdString();
    // Bit 0x02 belongs to the overwrite right. It must be cleared for the operator while the
    // neighbouring bit 0x01 stays set: a value ending in binary 01 passes, one ending in 11 does
    // not. The supervisor's bit 0x02 must remain.
    EXPECT_EQ(userBits & 0x02u, 0u);
    EXPECT_NE(userBits & 0x01u, 0u);
    EXPECT_NE(supervisor.toUInt() & 0x02u, 0u);
}

// Rights that cannot reach their file (a folder stands where it should be) are not taken for saved: the
// administrator is told.
TEST_F(launcher_dialogs, RightsThatCannotBeSavedAreTold)
{
    actAs(true, {});
    // This makes a folder with the very name of the rights file, so no file can be written there.
    // It also creates the parent folders.
    QDir().mkpath(rightsFolder() + "/AccessRights.ini");
    startRights(true);
    QStringList messages;
    {
        // The edit helper is not used here, because it expects each dialog to be the editor, while
        // this test needs the message that follows as well.
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                if (auto* dialog = qobject_cast<TAccessRightsDialog*>(request.dialog))
                {
                    // The box is flipped rather than set to a fixed state, so there is a change to
                    // save whatever state it opened in.
                    if (QCheckBox* overwrite = box(*dialog, "Disable Overwrite Files", 0))
                        overwrite->setChecked(!overwrite->isChecked());
                    return 1;
                }
                messages << request.title + ": " + request.text;
                return 0;
            });
        editAccessRights(nullptr);
    }
    EXPECT_EQ(messages, QStringList{"zarvoSoft: The access rights could not be saved to " + rightsFolder() +
                                    "/AccessRights.ini."});
}

// The machine settings may be changed by the machine's administrators only: root and the members of the
// configured group (by default the first of "Administrators", "sudo", "wheel" that exists), even where the
// file itself is writable to all.
TEST_F(launcher_dialogs, OnlyTheMachinesAdministratorsMayEditWithTheAdministratorRole)
{
    const struct
    {
        const char* what;
        bool superuser;
        QStringList groups;
        const char* configured;
        bool editable;
    } cases[] = {
        {"root", true, {}, nullptr, true},
        {"root outside the configured group", true, {"users"}, "labadmins", true},
        {"member of sudo, the first group that exists", false, {"users", "sudo"}, nullptr, true},
        {"member of the configured group", false, {"labadmins"}, "labadmins", true},
        {"sudo while another group is configured", false, {"sudo"}, "labadmins", false},
        {"no administrators' group", false, {"users"}, nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The rights are program-wide, so what the previous case loaded has to go before this case
        // sets its own user and group.
        TAccessRights::resetProgramState();
        QDir().mkpath(root.file("config"));
        {
            QSettings machine(root.file("config/machine.ini"), QSettings::IniFormat);
            // Removes the group left by the case before, so that a case without a configured group
            // really runs with none. The block then writes the file before startRights is called.
            machine.clear();
            if (c.configured)
                machine.setValue(QLatin1String(ZarvoSystem::kAdministratorsGroupKey), QLatin1String(c.configured));
        }
        actAs(c.superuser, c.groups);
        // Every case has the administrator role, so a difference in the result can come only from
        // the system user and the configured group.
        startRights(true);
        edit(
            [&](TAccessRightsDialog& dialog)
            {
                EXPECT_EQ(dialog.isReadOnly(), !c.editable);
                return 0;
            });
    }
}

// Without the marker file the editor shows the default rights, six of the seven ticked, with every
// box disabled. Even an accepted dialog must then leave no rights file behind.
TEST_F(launcher_dialogs, ANonAdministratorSeesTheDefaultsDisabledAndOkChangesNothing)
{
    startRights(false);
    QDir().mkpath(root.file("config"));
    QFile(root.file("config/machine.ini")).open(QIODevice::WriteOnly);
    const QByteArray machineBefore = readAll(root.file("config/machine.ini"));
    // Shows that starting without a marker creates no rights file, so the same check after the
    // dialog speaks for the editor alone.
    ASSERT_FALSE(QFile::exists(rightsFolder() + "/AccessRights.ini"));
    edit(
        [&](TAccessRightsDialog& dialog)
        {
            EXPECT_TRUE(dialog.isReadOnly());
            EXPECT_EQ(dialog.mTableWidget->rowCount(), 7);
            for (int row = 0; row < dialog.mTableWidget->rowCount(); ++row)
            {
                const QString text = dialog.mTableWidget->verticalHeaderItem(row)->text();
                for (int column = 0; column < 2; ++column)
                {
                    auto* cell = qobject_cast<QCheckBox*>(dialog.mTableWidget->cellWidget(row, column));
                    EXPECT_FALSE(cell->isEnabled());
                    EXPECT_EQ(cell->isChecked(), text != "Disable retrieval of Quorla Settings") << text.toStdString();
                }
            }
            // A disabled box can still be changed from code. Doing so and then accepting proves
            // that saving itself is withheld, not merely that the user cannot click.
            box(dialog, "Disable Overwrite Files", 0)->setChecked(false);
            return 1;
        });
    EXPECT_FALSE(QFile::exists(rightsFolder() + "/AccessRights.ini"));
    EXPECT_EQ(readAll(root.file("config/machine.ini")), machineBefore);
}

// The startRights helper is left out on purpose, since it would create the folder. The level is
// then -1, and accepting the editor must create neither the rights file nor the machine settings.
TEST_F(launcher_dialogs, WithoutTheRightsFolderTheEditorOnlyShows)
{
    TAccessRights::initialize(root.file("Apps"));
    ASSERT_EQ(TAccessRights::currentUserLevel(), -1);
    edit(
        [&](TAccessRightsDialog& dialog)
        {
            EXPECT_TRUE(dialog.isReadOnly());
            return 1;
        });
    EXPECT_FALSE(QFile::exists(rightsFolder() + "/AccessRights.ini"));
    EXPECT_FALSE(QFile::exists(root.file("config/machine.ini")));
}
} // namespace

namespace
{
// What the geometry check finds in a dialog as it opens, each fault named with the dialog's title.
QStringList Faults(QWidget* dialog)
{
    // Layouts settle only once the dialog is shown and its pending events have run, so the check
    // must come after both or it would measure provisional sizes.
    dialog->show();
    QApplication::processEvents();
    QStringList faults = GeometryCheck::Check(dialog);
    for (QString& fault : faults)
        fault.prepend(dialog->windowTitle() + QStringLiteral(": "));
    return faults;
}
} // namespace

// Each of the launcher's dialogs as it opens: nothing covered, clipped or cut by its edge.
TEST_F(launcher_dialogs, EveryDialogShowsNothingCoveredOrClipped)
{
    // The faults of all dialogs are gathered and tested once at the end, so a fault in the first
    // does not hide those of the others.
    QStringList faults;
    {
        auto launcher = std::make_unique<CQuorlaLauncher>();
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                EXPECT_NE(qobject_cast<CZarvoSetupDlg*>(request.dialog), nullptr);
                faults += Faults(request.dialog);
                return 0;
            });
        launcher->slotBtnSetupClicked();
    }
    actAs(true, {});
    startRights(true);
    edit(
        [&](TAccessRightsDialog& dialog)
        {
            faults += Faults(&dialog);
            return 0;
        });
    // The last two dialogs are only shown, not run, so they need no handler to answer them.
    ProxyAuthenticationDlg proxy;
    faults += Faults(&proxy);
    updateDlg update(QStringLiteral("3.1.0.5"));
    faults += Faults(&update);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}
