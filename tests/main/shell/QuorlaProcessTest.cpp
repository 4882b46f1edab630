// The program started twice off screen: the second start tells the one-assay message and ends at once with
// status 0; with the core library held by another program the message comes with a failed status.
#include "platform/ZarvoIpc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
const char kMessage[] = "An assay is already running. You cannot run more than one assay at a time.";

class QuorlaProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        // A rights folder without role markers: no role, and no start-up warning about a missing folder.
        ASSERT_TRUE(QDir(mRoot.path()).mkpath(QStringLiteral("AccessRights")));
    }

    void TearDown() override
    {
        if (mFirst.state() != QProcess::NotRunning)
        {
            mFirst.kill();
            mFirst.waitForFinished(10000);
        }
        // A killed instance cannot remove its shared segments either: those of this test's namespace go with
        // the test, so that runs of the suite leave nothing in the system's shared memory.
        const QString stem = ZarvoIpc::Key(QString());
        if (stem.isEmpty())
            return;
        const QDir shared(QStringLiteral("/dev/shm"));
        for (const QString& segment :
             shared.entryList({QStringLiteral("zarvo-*-") + stem + QStringLiteral("*")}, QDir::Files | QDir::System))
            QFile::remove(shared.filePath(segment));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_ROOT"), mRoot.path());
        env.insert(QStringLiteral("ZARVO_DIALOG_LOG"), log());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mRoot.filePath(QStringLiteral("xdg")));
        return env;
    }

    QString log() const { return mRoot.filePath(QStringLiteral("dialogs.log")); }

    QStringList loggedLines() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Whether a socket of this test's namespace appeared in the runtime folder within the time: the folder is
    // watched, nothing polls.
    static bool waitForListener(int limitMs)
    {
        const QString folder = ZarvoIpc::RuntimeFolder();
        const QString stem = ZarvoIpc::Key(QString());
        auto present = [&] {
            return !QDir(folder).entryList({stem + QStringLiteral("*.sock")}, QDir::System).isEmpty();
        };
        if (present())
            return true;
        QEventLoop loop;
        QFileSystemWatcher watcher({folder});
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
            if (present())
                loop.quit();
        });
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        return present();
    }

    QTemporaryDir mRoot;
    QProcess mFirst;
};

TEST_F(QuorlaProcess, ASecondStartTellsAndEndsWithStatusZero)
{
    mFirst.setProcessEnvironment(environment());
    mFirst.start(QStringLiteral(QUORLA_PROGRAM), {QStringLiteral("-classic")});
    ASSERT_TRUE(mFirst.waitForStarted(10000));
    ASSERT_TRUE(waitForListener(20000)) << mFirst.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(environment());
    QElapsedTimer timer;
    timer.start();
    second.start(QStringLiteral(QUORLA_PROGRAM), {QStringLiteral("-classic")});
    ASSERT_TRUE(second.waitForFinished(6000));
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QStringList lines = loggedLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    const QStringList fields = lines[0].split(QLatin1Char('\t'));
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("message"));
    EXPECT_EQ(fields[1], QStringLiteral("zarvoSoft"));
    EXPECT_EQ(fields[2], QString::fromLatin1(kMessage));
    EXPECT_EQ(mFirst.state(), QProcess::Running);
}

// A start in each mode prints none of the warnings of a mis-wired window: the second start's probe is
// answered by the first one's event loop, so its window was built by then.
TEST_F(QuorlaProcess, StartsWithoutWiringWarnings)
{
    for (const char* mode : {"-classic", "-designer"})
    {
        mFirst.setProcessEnvironment(environment());
        mFirst.start(QStringLiteral(QUORLA_PROGRAM), {QString::fromLatin1(mode)});
        ASSERT_TRUE(mFirst.waitForStarted(10000));
        ASSERT_TRUE(waitForListener(20000)) << mFirst.readAllStandardError().toStdString();
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(QUORLA_PROGRAM), {QString::fromLatin1(mode)});
        ASSERT_TRUE(second.waitForFinished(10000));
        ASSERT_EQ(mFirst.state(), QProcess::Running);
        mFirst.kill();
        mFirst.waitForFinished(10000);
        // The killed instance leaves its socket behind; the next start must not take it for a listener.
        const QDir runtime(ZarvoIpc::RuntimeFolder());
        for (const QString& socket : runtime.entryList({ZarvoIpc::Key(QString()) + QStringLiteral("*.sock")}, QDir::System))
            QFile::remove(runtime.filePath(socket));
        const QString errors = QString::fromLocal8Bit(mFirst.readAllStandardError());
        for (const char* warning : {"connectSlotsByName", "QPageSetupDialog", "No matching signal"})
            EXPECT_FALSE(errors.contains(QLatin1String(warning))) << mode << ": " << errors.toStdString();
    }
}

TEST_F(QuorlaProcess, ALibraryHeldElsewhereFailsTheStart)
{
    // The core library's own lock, held as another program using it would.
    CZarvoInstanceMarker library(QStringLiteral("mumlpyeq01"));
    ASSERT_TRUE(library.Acquire());
    QProcess start;
    start.setProcessEnvironment(environment());
    start.start(QStringLiteral(QUORLA_PROGRAM), {QStringLiteral("-classic")});
    ASSERT_TRUE(start.waitForFinished(20000));
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(start.exitCode(), 0);
    const QStringList lines = loggedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QString::fromLatin1(kMessage)));
}
} // namespace
