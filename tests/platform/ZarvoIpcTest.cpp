#include "platform/ZarvoIpc.h"

#include <QDir>
#include <QFile>
#include <QSharedMemory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ZarvoIpc, KeysCarryTheTestNamespace)
{
    EXPECT_TRUE(ZarvoIpc::Key("ZarvoEventList").endsWith("ZarvoEventList"));
    EXPECT_NE(ZarvoIpc::Key("ZarvoEventList"), QString("ZarvoEventList"));
}

TEST(ZarvoInstanceMarker, SecondHolderInTheSameProcessIsRefused)
{
    CZarvoInstanceMarker first("markerA");
    CZarvoInstanceMarker second("markerA");
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(second.Acquire());
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(ZarvoInstanceMarker, HolderInAnotherProcessIsSeenAndItsDeathFreesTheMarker)
{
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        CZarvoInstanceMarker held("markerB");
        char ok = held.Acquire() ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0); // dies holding the marker
    }
    char ok = 0;
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    CZarvoInstanceMarker mine("markerB");
    EXPECT_FALSE(mine.Acquire());
    char go = 'g';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(mine.Acquire());
}

TEST(ZarvoIpc, ARuntimeFolderSomeoneElseMadeIsPassedOver)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", base.path().toLocal8Bit());
    const QString planted = base.path() + QStringLiteral("/zarvo-%1").arg(getuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    const uid_t other = getuid() == 0 ? 65534 : getuid();
    const bool plantedByOther = ::chown(QFile::encodeName(planted).constData(), other, other) == 0 && other != getuid();
    const QString folder = ZarvoIpc::RuntimeFolder();
    if (plantedByOther)
        EXPECT_NE(folder, planted);
    else
        EXPECT_EQ(folder, planted); // made by the user: taken, closed to others
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
    qputenv("XDG_RUNTIME_DIR", previous);
}

// A process that ends holding a segment whose owner was never destroyed leaves nothing in the system; one
// forgotten by its owner is the owner's to detach.
TEST(ZarvoIpc, SegmentsLeftAttachedAreDetachedWhenTheProcessExits)
{
    const QString key = ZarvoIpc::Key(QStringLiteral("exitSegment"));
    for (const bool forget : {false, true})
    {
        SCOPED_TRACE(forget);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            auto* leaked = new QSharedMemory(key); // never destroyed
            if (!leaked->create(64))
                _exit(2);
            ZarvoIpc::DetachAtExit(leaked);
            if (forget)
                ZarvoIpc::ForgetAtExit(leaked);
            std::exit(0); // runs the exit handlers
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        QSharedMemory probe(key);
        EXPECT_EQ(probe.attach(), forget);
        // Leave nothing behind either way.
        if (probe.isAttached())
            probe.detach();
    }
}
