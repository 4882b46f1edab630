#include "platform/ZarvoIpc.h"

#include <QDir>
#include <QFile>
#include <QSharedMemory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

// Segments of unrelated names can meet on one system key (Qt's keys keep 16 bits of an inode): a segment
// that is not ours, whatever its size or content, is passed over, and every process finds the same one.
TEST(ZarvoIpc, ASegmentOnAForeignKeyIsPassedOverByEveryProcess)
{
    struct Case
    {
        const char* name;
        qsizetype foreignBytes;
        char fill;
    };
    for (const Case& c : {Case{"smaller", 8, '\x5a'}, Case{"larger", 4096, '\x01'}, Case{"header-sized", 128, 'Z'}})
    {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("collide_%1").arg(QLatin1String(c.name));
        QSharedMemory foreign(CZarvoSharedSegment::CandidateKey(ZarvoIpc::Key(name), 0));
        ASSERT_TRUE(foreign.create(c.foreignBytes));
        std::memset(foreign.data(), c.fill, c.foreignBytes);

        CZarvoSharedSegment first(name);
        ASSERT_TRUE(first.AttachOrCreate(27));
        EXPECT_EQ(first.Size(), 27);
        static_cast<char*>(first.Data())[3] = 42;

        CZarvoSharedSegment reader(name);
        ASSERT_TRUE(reader.Attach(true));
        EXPECT_EQ(static_cast<const char*>(reader.Data())[3], 42);
        // The foreign segment is left as it was.
        EXPECT_EQ(static_cast<const char*>(foreign.constData())[3], c.fill);

        // Once the foreign segment is gone, the name still leads to the segment already made.
        foreign.detach();
        CZarvoSharedSegment later(name);
        ASSERT_TRUE(later.AttachOrCreate(27));
        EXPECT_EQ(static_cast<const char*>(later.Data())[3], 42);
    }
}

TEST(ZarvoIpc, SharedSegmentsRefuseWhatTheyCannotHold)
{
    CZarvoSharedSegment absent(QStringLiteral("neverMade"));
    EXPECT_FALSE(absent.Attach(true));
    EXPECT_EQ(absent.Data(), nullptr);
    EXPECT_FALSE(absent.Lock());

    CZarvoSharedSegment small(QStringLiteral("smallSegment"));
    ASSERT_TRUE(small.AttachOrCreate(16));
    CZarvoSharedSegment wider(QStringLiteral("smallSegment"));
    EXPECT_FALSE(wider.AttachOrCreate(64));
    EXPECT_TRUE(wider.AttachOrCreate(16));
}
