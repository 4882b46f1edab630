// From the search box to the started program: two installed versions, a settings file naming 3.1, the
// launcher started with "-DEMO"; then a typed executable, the settings file after exit, the built Quorla
// started for a settings file, and a second launcher process.
#include "LauncherTestSupport.h"

#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TFontSubstitutes.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace LauncherTest;

namespace
{
// The spy is connected before the click, because a short program may end before the click returns.
// In that case the signal is already recorded, and waiting for another one would run into the
// ten-second limit; false means that the limit was reached.
bool clickAndWait(CQuorlaLauncher& launcher, QPushButton* button)
{
    QSignalSpy ended(&launcher, &CQuorlaLauncher::programEnded);
    button->click();
    return !ended.isEmpty() || ended.wait(10000);
}
} // namespace

// Two versions are installed, so starting 3.1 shows that the settings file decided. The fake
// program logs its path and arguments, parted by tabs, one line per run. The "-DEMO" given to this
// test process reaches the started program as "-demo".
TEST(LauncherLaunch, StartsTheVersionTheSettingsFileNamesAndKeepsTheFavorites)
{
    ASSERT_TRUE(QCoreApplication::arguments().contains("-DEMO")) << "run with -DEMO";
    Root root;
    const QString q29 = root.addProgram("Q29", "2.9");
    const QString q31 = root.addProgram("Q31", "3.1");
    ASSERT_FALSE(q29.isEmpty());
    ASSERT_FALSE(q31.isEmpty());
    const QString settings = root.addFile("x.zst", "templates/x.zst");
    const QString user = CQuorlaLauncher::currentUserName();
    {
        // The launcher lives in this block with the recorder outliving it, so the settings file
        // checked below is the one left after the launcher has gone.
        DialogRecorder dialogs;
        CQuorlaLauncher launcher;
        launcher.show();

        launcher.mCboAssayName->setEditText("x");
        ASSERT_TRUE(clickAndWait(launcher, launcher.mBtnLaunch));
        // Comparing the whole list also proves that the program ran exactly once.
        EXPECT_EQ(readLines(root.logPath()), QStringList({q31 + "\t-demo\t-settings\t" + settings}));

        launcher.mCboAssayName->setEditText(q29);
        ASSERT_TRUE(clickAndWait(launcher, launcher.mBtnLaunch));
        // A program typed by its path is started bare: its line holds the path alone, without
        // "-demo" or a settings file. The lookup gives an empty text, not a crash, if the second
        // line is missing.
        EXPECT_EQ(readLines(root.logPath()).value(1), q29);

        launcher.mCboAssayName->setEditText("x");
        launcher.mBtnAddToFavorites->click();
        launcher.mCboAssayName->setEditText(q29);
        launcher.mBtnAddToFavorites->click();
        EXPECT_TRUE(dialogs.requests.isEmpty());
    }
    QProcess check;
    // Favourites are passed as name=path. The program was added by its typed path, so there name
    // and path are the same text.
    check.start(QStringLiteral(ZARVO_PYTHON),
                {QStringLiteral(ZARVO_INI_CHECK), root.settingsPath(), user, "x=" + settings, q29 + "=" + q29});
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

// A real installation: the built Quorla, found by its version section, is started for a settings file that
// names its version, and its window runs (a second start of it is told that an assay is running).
TEST(LauncherLaunch, StartsTheBuiltQuorlaForASettingsFile)
{
    Root root;
    const QString installed = root.file("Apps/Q31/Quorla");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    // A symbolic link puts the real program into the test's installation, and the launcher must
    // report and start it under the link's path.
    ASSERT_TRUE(QFile::link(QStringLiteral(QUORLA_PROGRAM), installed));
    const QString settings = root.addFile("x.zst", "templates/x.zst");
    const QString dialogLog = root.file("dialogs.log");
    // Child processes inherit these, so they must be set before the launch. They send the
    // programs' dialogs to a log and keep their configuration inside the root.
    qputenv("ZARVO_DIALOG_LOG", dialogLog.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.file("xdg").toLocal8Bit());
    {
        DialogRecorder dialogs;
        CQuorlaLauncher launcher;
        EXPECT_EQ(launcher.installedPrograms().value("Quorla").value("3.1"), installed);
        launcher.show();
        launcher.mCboAssayName->setEditText("x");
        QSignalSpy ended(&launcher, &CQuorlaLauncher::programEnded);
        launcher.mBtnLaunch->click();
        ASSERT_TRUE(launcher.isProgramRunning()) << (dialogs.requests.isEmpty() ? std::string() : dialogs.requests[0].text.toStdString());
        auto* process = launcher.findChild<QProcess*>();
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(process->waitForStarted(10000));

        const QString listener = ZarvoIpc::RuntimeFolder() + '/' + ZarvoIpc::Key("app-ZarvoFennoxarApplication") + ".sock";
        // The socket shows that Quorla has taken its single-instance place; a second start before
        // that could become the first itself. The wait also stops when the program ends, so an
        // early exit is reported by the next check without using up the twenty seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(listener) || !launcher.isProgramRunning(); }, 20000))
            << listener.toStdString();
        ASSERT_TRUE(launcher.isProgramRunning()) << process->readAllStandardError().toStdString();
        QProcess second;
        second.start(QStringLiteral(QUORLA_PROGRAM), {"-demo"});
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(readLines(dialogLog).join('\n').contains("An assay is already running"));

        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process->processId()));
        ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
        // Linux gives the command line with a zero byte after each argument, so the split leaves
        // an empty last part that has to be dropped. This shows what the process really received.
        const QStringList arguments = QString::fromLocal8Bit(commandLine.readAll()).split(QChar(0), Qt::SkipEmptyParts);
        EXPECT_EQ(arguments, (QStringList{installed, "-demo", "-settings", settings}));
        EXPECT_TRUE(dialogs.requests.isEmpty());

        process->kill();
        EXPECT_TRUE(!ended.isEmpty() || ended.wait(10000));
        EXPECT_FALSE(launcher.isProgramRunning());
    }
    // The environment belongs to the whole test process, so these must not reach programs started
    // by later tests.
    qunsetenv("ZARVO_DIALOG_LOG");
    qunsetenv("XDG_CONFIG_HOME");
}

// A fresh root: the first start writes the suite's programs into the settings, so the start page offers
// each by name, the Cleaning button starts the cleaning program, and "Launch" starts the one picked.
TEST(LauncherLaunch, AFreshRootOffersEverySuiteProgramByNameAndLaunchesIt)
{
    Root root;
    ASSERT_FALSE(QFileInfo::exists(root.settingsPath()));
    DialogRecorder dialogs;
    CQuorlaLauncher launcher;
    launcher.show();
    QStringList offered;
    for (int i = 0; i < launcher.mCboAssayName->count(); ++i)
        offered << launcher.mCboAssayName->itemText(i);
    const QStringList expected{"Zarvo SolvanePro", "Zarvo SolvanePlus", "Zarvo Kelvara™", "Zarvo Drevane",
                               "Zarvo Marlo",      "Zarvo Fynlore",     "Trovlane",       "Zarvo Clean & Shutdown"};
    // Other entries may stand in the list too; only the absence of a suite program is a failure.
    for (const QString& name : expected)
        EXPECT_TRUE(offered.contains(name)) << name.toStdString() << " among " << offered.join(", ").toStdString();
    EXPECT_TRUE(launcher.mBtnCleaning->isEnabled());
    {
        // A separate settings object reads what the first start has already put on disk while the
        // launcher is still open. The group is closed before "CleaningFile" is read, as that key
        // lies outside it.
        QSettings written(root.settingsPath(), QSettings::IniFormat);
        written.beginGroup("InitialAssayList");
        EXPECT_EQ(written.value("Trovlane").toString(), QStringLiteral(TROVLANE_PROGRAM));
        written.endGroup();
        EXPECT_TRUE(written.value("CleaningFile").toString().endsWith("/ZarvoClean"));
    }

    launcher.mCboAssayName->setEditText("Trovlane");
    QSignalSpy ended(&launcher, &CQuorlaLauncher::programEnded);
    launcher.mBtnLaunch->click();
    ASSERT_TRUE(launcher.isProgramRunning()) << (dialogs.requests.isEmpty() ? std::string() : dialogs.requests[0].text.toStdString());
    auto* process = launcher.findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    // Started by its whole path (it may end on its own before it is looked at).
    ASSERT_TRUE(process->waitForStarted(10000));
    EXPECT_EQ(process->program(), QStringLiteral(TROVLANE_PROGRAM));
    process->kill();
    // The program may have ended before the kill, with the signal already recorded, or may end
    // through it; both count.
    EXPECT_TRUE(!ended.isEmpty() || ended.wait(10000));
}

// This process holds the launcher's single-instance name, and the real launcher is started against
// it. The child inherits the root and the namespace from the environment, so it finds the first
// one, reports through the dialog log and must end normally with code 0.
TEST(LauncherLaunch, ASecondLauncherSaysSoAndEnds)
{
    Root root;
    CZarvoSingleApplication first(QStringLiteral("QuorlaLauncher"));
    ASSERT_FALSE(first.isRunning());
    const QString dialogLog = root.file("dialogs.log");
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZARVO_DIALOG_LOG", dialogLog);
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(ZARVO_LAUNCHER_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QStringList lines = readLines(dialogLog);
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split('\t');
    // A log line holds the kind, the title and the text, parted by tabs; further fields are
    // allowed.
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[0], "message");
    EXPECT_EQ(fields[1], "zarvoSoft");
    EXPECT_EQ(fields[2], "zarvoSoft is already running. You cannot run more than one instance at a time.");
    // The first one's settings are untouched.
    EXPECT_FALSE(QFileInfo::exists(root.settingsPath()));
}

int main(int argc, char** argv)
{
    // A private single-instance namespace, shared with the launcher processes started from here.
    const std::string ns = "zl" + std::to_string(getpid()) + "_";
    // Set before any process is started, so that all of them share it. The process id keeps runs
    // side by side apart: process 4321 uses "zl4321_".
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
    setenv("TZ", "UTC", 1);
    // The last argument 0 keeps a platform already chosen by the caller. It has to be set before
    // the QApplication is constructed, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    installFontSubstitutes();
    initLauncherResources();
    return RUN_ALL_TESTS();
}
