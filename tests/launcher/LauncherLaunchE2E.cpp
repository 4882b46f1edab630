// From the search box to the started program: two installed versions, a settings file naming 3.1, the
// launcher started with "-DEMO"; then a typed executable, the settings file after exit, and a second
// launcher process.
#include "LauncherTestSupport.h"

#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TFontSubstitutes.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace LauncherTest;

namespace
{
bool clickAndWait(CQuorlaLauncher& launcher, QPushButton* button)
{
    QSignalSpy ended(&launcher, &CQuorlaLauncher::programEnded);
    button->click();
    return !ended.isEmpty() || ended.wait(10000);
}
} // namespace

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
        DialogRecorder dialogs;
        CQuorlaLauncher launcher;
        launcher.show();

        launcher.mCboAssayName->setEditText("x");
        ASSERT_TRUE(clickAndWait(launcher, launcher.mBtnLaunch));
        EXPECT_EQ(readLines(root.logPath()), QStringList({q31 + "\t-demo\t-settings\t" + settings}));

        launcher.mCboAssayName->setEditText(q29);
        ASSERT_TRUE(clickAndWait(launcher, launcher.mBtnLaunch));
        EXPECT_EQ(readLines(root.logPath()).value(1), q29);

        launcher.mCboAssayName->setEditText("x");
        launcher.mBtnAddToFavorites->click();
        launcher.mCboAssayName->setEditText(q29);
        launcher.mBtnAddToFavorites->click();
        EXPECT_TRUE(dialogs.requests.isEmpty());
    }
    QProcess check;
    check.start(QStringLiteral(ZARVO_PYTHON),
                {QStringLiteral(ZARVO_INI_CHECK), root.settingsPath(), user, "x=" + settings, q29 + "=" + q29});
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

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
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    installFontSubstitutes();
    initLauncherResources();
    return RUN_ALL_TESTS();
}
