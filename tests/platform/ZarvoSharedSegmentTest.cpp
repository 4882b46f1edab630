/*
 * Checks shared memory segments from three sides: through handles in this process, through forked
 * children that take part in the work or die during it, and through the raw POSIX object that a
 * segment's system name leads to. Pipes order the steps between parent and child, so a test can
 * act once a child has reported its state. A segment lives as long as one of its users stays
 * attached, so several tests keep a handle of their own open to hold the segment while others come
 * and go.
 */
#include "platform/ZarvoIpc.h"

#include <gtest/gtest.h>

#include <QString>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// One-way signals between a test and the processes it forks.
struct TPipe
{
    // Index 0 is the read end and index 1 the write end. If pipe() fails both stay -1, and later
    // reads, writes and closes fail instead of touching some other descriptor.
    int fds[2] = {-1, -1};
    TPipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~TPipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // Each byte wakes one reader, so releasing three waiting children takes three calls. The
    // negation and cast discard the result of write().
    void Send(char c = 'g') const { (void)!::write(fds[1], &c, 1); }
    char Receive() const
    {
        // The read blocks until a byte comes. A forked reader also holds the write end open, so
        // the death of the other side does not end the wait; 0 stands for end of file or an error.
        char c = 0;
        return ::read(fds[0], &c, 1) == 1 ? c : 0;
    }
};

// Runs `body` in a child process, which ends with the status it returns.
pid_t Fork(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    // _exit() skips the exit handlers and static destructors the child inherited; a body that
    // wants the handlers run calls std::exit() itself before returning.
    if (pid == 0)
        ::_exit(body());
    return pid;
}

int Reap(pid_t pid)
{
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

// Candidate 0 is the name tried first and 1 the fallback taken when the first is occupied by
// something unusable.
QByteArray SystemNameOf(const QString& name, int candidate = 0)
{
    return CZarvoSharedSegment::SystemName(CZarvoSharedSegment::CandidateKey(ZarvoIpc::Key(name), candidate));
}

// The size of the system's object of that name, -1 when there is none.
long long ObjectBytes(const QByteArray& systemName)
{
    // Without O_CREAT the query cannot bring the object into being, and an existing empty object
    // gives 0, distinct from -1.
    const int fd = ::shm_open(systemName.constData(), O_RDONLY, 0);
    if (fd < 0)
        return -1;
    struct stat info {};
    ::fstat(fd, &info);
    ::close(fd);
    return info.st_size;
}

// The first byte here is the user's, past the header. The pointer is writable even for a read-only
// handle; the mapping, not the type, stops the write.
char* Bytes(const CZarvoSharedSegment& segment)
{
    return static_cast<char*>(segment.Data());
}
} // namespace

TEST(ZarvoSharedSegment, SystemNamesAreValidAndDistinctForDistinctKeys)
{
    // Several neighbours would collide under a careless mapping: "a/b" and "a_b" if slashes became
    // underscores, the two long keys if names were cut at a fixed length. The empty key must give
    // a usable name too.
    const std::vector<QString> keys = {
        QStringLiteral("ZarvoEventList"),
        QStringLiteral("ZarvoEventList~1"),
        QStringLiteral("ZarvoEventList_1"),
        QStringLiteral("a/b"),
        QStringLiteral("a_b"),
        QStringLiteral("with space"),
        QStringLiteral("caf\u00e9"),
        QStringLiteral("caf\u00e8"),
        QString(300, QLatin1Char('x')),
        QString(300, QLatin1Char('x')) + QLatin1Char('y'),
        QStringLiteral("ztab_c_ZarvoControlPage"),
        QStringLiteral("ztab_d_ZarvoControlPage"),
        QString(),
    };
    std::set<QByteArray> seen;
    for (const QString& key : keys)
    {
        SCOPED_TRACE(key.left(40).toStdString());
        const QByteArray name = CZarvoSharedSegment::SystemName(ZarvoIpc::Key(key));
        EXPECT_TRUE(seen.insert(name).second);
        ASSERT_TRUE(name.startsWith('/'));
        EXPECT_FALSE(name.mid(1).contains('/'));
        EXPECT_LE(name.size(), 128);
        // Processes find each other by computing the name separately, so the same key has to give
        // the same result again.
        EXPECT_EQ(name, CZarvoSharedSegment::SystemName(ZarvoIpc::Key(key)));
        // The system takes it.
        const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        if (fd >= 0)
        {
            ::close(fd);
            ::shm_unlink(name.constData());
        }
    }
}

TEST(ZarvoSharedSegment, NamespacesKeepSegmentsOfOneNameApart)
{
    const QByteArray own = qgetenv("ZARVO_IPC_NAMESPACE");
    // The saved value is extended, not replaced: with "t_" around the test the two namespaces are
    // "t_first_" and "t_second_".
    qputenv("ZARVO_IPC_NAMESPACE", own + "first_");
    CZarvoSharedSegment first(QStringLiteral("apart"));
    ASSERT_TRUE(first.AttachOrCreate(8));
    Bytes(first)[0] = 7;

    qputenv("ZARVO_IPC_NAMESPACE", own + "second_");
    CZarvoSharedSegment absent(QStringLiteral("apart"));
    EXPECT_FALSE(absent.Attach(true));
    CZarvoSharedSegment second(QStringLiteral("apart"));
    ASSERT_TRUE(second.AttachOrCreate(8));
    EXPECT_EQ(Bytes(second)[0], 0);
    Bytes(second)[0] = 9;

    qputenv("ZARVO_IPC_NAMESPACE", own + "first_");
    CZarvoSharedSegment again(QStringLiteral("apart"));
    ASSERT_TRUE(again.Attach(true));
    EXPECT_EQ(Bytes(again)[0], 7);
    qputenv("ZARVO_IPC_NAMESPACE", own);
}

// Every worker adds to one counter through its own handle, reading and writing it in two steps under the
// lock: a lock that let two in at once would lose additions.
TEST(ZarvoSharedSegment, TheLockExcludesEveryOtherHandleInThisProcessAndOthers)
{
    constexpr int kWorkers = 3;
    constexpr int kRounds = 20000;
    // Both rounds share this body. It builds its own handle on each call, so the lock is contended
    // between handles and not within one.
    const auto work = [](const QString& name) {
        CZarvoSharedSegment segment(name);
        if (!segment.AttachOrCreate(sizeof(int)))
            return false;
        for (int round = 0; round < kRounds; ++round)
        {
            if (!segment.Lock())
                return false;
            // volatile forces a real load and a real store in every round, and the yield between
            // them gives others a chance to slip in.
            auto* counter = static_cast<volatile int*>(segment.Data());
            const int seen = *counter;
            std::this_thread::yield();
            *counter = seen + 1;
            if (!segment.Unlock())
                return false;
        }
        return true;
    };
    for (const bool processes : {false, true})
    {
        SCOPED_TRACE(processes ? "processes" : "threads");
        const QString name =
            processes ? QStringLiteral("countedByProcesses") : QStringLiteral("countedByThreads");
        // Staying attached for the whole round keeps the segment alive: without this handle a
        // worker finishing early could be the last user, and the count would start again from
        // zero.
        CZarvoSharedSegment total(name);
        ASSERT_TRUE(total.AttachOrCreate(sizeof(int)));
        if (processes)
        {
            // The children wait on this pipe until all are forked, so that they compete rather
            // than run one after another.
            TPipe start;
            std::vector<pid_t> children;
            for (int worker = 0; worker < kWorkers; ++worker)
                children.push_back(Fork([&] {
                    start.Receive();
                    return work(name) ? 0 : 1;
                }));
            for (int worker = 0; worker < kWorkers; ++worker)
                start.Send();
            for (const pid_t child : children)
            {
                const int status = Reap(child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
        }
        else
        {
            bool ok[kWorkers] = {};
            std::vector<std::thread> threads;
            for (int worker = 0; worker < kWorkers; ++worker)
                threads.emplace_back([&, worker] { ok[worker] = work(name); });
            for (std::thread& thread : threads)
                thread.join();
            for (const bool done : ok)
                EXPECT_TRUE(done);
        }
        // Three workers with 20000 rounds each must give 60000; an addition lost to an overlap
        // leaves less.
        ASSERT_TRUE(total.Lock());
        EXPECT_EQ(*static_cast<int*>(total.Data()), kWorkers * kRounds);
        total.Unlock();
    }
}

// A holder that goes away with the lock taken leaves it to the next, with what it wrote.
TEST(ZarvoSharedSegment, AHolderThatGoesAwayDoesNotKeepTheLock)
{
    enum class Leaves
    {
        ProcessEnds,
        ProcessIsKilled,
        ProcessExitsWhileAThreadHoldsIt,
        ThreadEnds,
        HandleIsDestroyed
    };
    struct Case
    {
        const char* name;
        Leaves leaves;
    };
    const Case cases[] = {
        {"a process ends holding it", Leaves::ProcessEnds},
        {"a process is killed holding it", Leaves::ProcessIsKilled},
        {"a process exits while another of its threads holds it", Leaves::ProcessExitsWhileAThreadHoldsIt},
        {"a thread ends holding it", Leaves::ThreadEnds},
        {"a handle is destroyed holding it", Leaves::HandleIsDestroyed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("heldAtTheEnd%1").arg(static_cast<int>(c.leaves));
        // Attached before the holder appears, this handle keeps the segment when the holder
        // leaves, so the 'h' is still there to be read.
        CZarvoSharedSegment mine(name);
        ASSERT_TRUE(mine.AttachOrCreate(8));
        const auto takeAndWrite = [](CZarvoSharedSegment& segment) {
            const bool taken = segment.AttachOrCreate(8) && segment.Lock();
            if (taken)
                Bytes(segment)[0] = 'h';
            return taken;
        };
        switch (c.leaves)
        {
        case Leaves::ProcessEnds:
        case Leaves::ProcessIsKilled:
        {
            // The child reports on held once it has the lock. Nothing is sent on never, so a child
            // reading it stays blocked, lock in hand, until SIGKILL arrives.
            TPipe held;
            TPipe never;
            const pid_t child = Fork([&]() -> int {
                CZarvoSharedSegment theirs(name);
                held.Send(takeAndWrite(theirs) ? 'y' : 'n');
                if (c.leaves == Leaves::ProcessIsKilled)
                    never.Receive();
                ::_exit(0); // neither unlocked nor detached
            });
            ASSERT_EQ(held.Receive(), 'y');
            if (c.leaves == Leaves::ProcessIsKilled)
                ::kill(child, SIGKILL);
            Reap(child);
            break;
        }
        case Leaves::ProcessExitsWhileAThreadHoldsIt:
        {
            TPipe held;
            const pid_t child = Fork([&]() -> int {
                auto* theirs = new CZarvoSharedSegment(name); // never destroyed
                auto* taken = new TPipe;
                auto* never = new TPipe;
                std::thread([=] {
                    taken->Send(takeAndWrite(*theirs) ? 'y' : 'n');
                    never->Receive();
                }).detach();
                // The thread's report is passed on only after the lock is taken, so exit runs
                // while the lock belongs to a thread that is still blocked.
                held.Send(taken->Receive());
                std::exit(0); // the exit handlers detach while the thread holds the lock
            });
            ASSERT_EQ(held.Receive(), 'y');
            Reap(child);
            break;
        }
        case Leaves::ThreadEnds:
            std::thread([&] {
                auto* theirs = new CZarvoSharedSegment(name); // kept attached
                EXPECT_TRUE(takeAndWrite(*theirs));
            }).join();
            break;
        case Leaves::HandleIsDestroyed:
            std::thread([&] {
                CZarvoSharedSegment theirs(name);
                EXPECT_TRUE(takeAndWrite(theirs));
            }).join();
            break;
        }
        ASSERT_TRUE(mine.Lock());
        EXPECT_EQ(Bytes(mine)[0], 'h');
        EXPECT_TRUE(mine.Unlock());
        // Taking it a second time shows that the inherited lock was released properly and works as
        // usual again.
        ASSERT_TRUE(mine.Lock());
        EXPECT_TRUE(mine.Unlock());
    }
}

TEST(ZarvoSharedSegment, AReadOnlyHandleReadsAndLocksButCannotWrite)
{
    CZarvoSharedSegment writer(QStringLiteral("readOnly"));
    ASSERT_TRUE(writer.AttachOrCreate(16));
    Bytes(writer)[5] = 5;
    CZarvoSharedSegment reader(QStringLiteral("readOnly"));
    ASSERT_TRUE(reader.Attach(true));
    EXPECT_EQ(reader.Size(), 16);
    EXPECT_EQ(Bytes(reader)[5], 5);
    Bytes(writer)[5] = 6;
    EXPECT_EQ(Bytes(reader)[5], 6);
    // Locking works through the read-only handle, and the writer getting the lock next shows that
    // the reader released it.
    ASSERT_TRUE(reader.Lock());
    EXPECT_TRUE(reader.Unlock());
    ASSERT_TRUE(writer.Lock());
    EXPECT_TRUE(writer.Unlock());
    // EXPECT_EXIT runs the write in a child process, so the fault ends that child and the test
    // goes on.
    EXPECT_EXIT(Bytes(reader)[5] = 7, testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(Bytes(writer)[5], 6);
}

// What a process that ended without detaching leaves under a name is taken over; what others left there
// (a maker publishes its segments complete, so nothing half made is ours) is passed over, left as it was.
TEST(ZarvoSharedSegment, LeftoversUnderANameAreReusedOrPassedOver)
{
    struct Case
    {
        const char* name;
        long long bytes; // planted; -1: left by a process killed after making the segment
        char fill;
        // Set with fchmod() after the object exists, because the mode given at creation is reduced
        // by the umask.
        mode_t mode;
        bool reused;
    };
    // The unmarked header case has exactly the right size but only zero bytes, so size alone must
    // not be enough to accept an object. The 0666 case has valid content and is refused for its
    // permissions.
    const Case cases[] = {
        {"made, its maker killed", -1, 0, 0600, true},
        {"made, its maker killed, then opened to other users", -1, 0, 0666, false},
        {"empty", 0, 0, 0600, false},
        {"unmarked header", CZarvoSharedSegment::kHeaderBytes + 8, 0, 0600, false},
        {"someone else's content", 256, 'x', 0600, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("leftover_%1").arg(&c - cases);
        const QByteArray first = SystemNameOf(name);
        const long long firstBytes = c.bytes < 0 ? CZarvoSharedSegment::kHeaderBytes + 8 : c.bytes;
        if (c.bytes < 0)
        {
            // SIGKILL lets no destructor or exit handler run, so the segment stays behind with a 9
            // in it.
            const pid_t child = Fork([&] {
                CZarvoSharedSegment made(name);
                if (!made.AttachOrCreate(8))
                    return 1;
                Bytes(made)[0] = 9;
                ::raise(SIGKILL);
                return 2;
            });
            const int status = Reap(child);
            ASSERT_TRUE(WIFSIGNALED(status));
            ASSERT_EQ(ObjectBytes(first), firstBytes);
        }
        else
        {
            const int fd = ::shm_open(first.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            std::string content(static_cast<std::size_t>(c.bytes), c.fill);
            ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
            ::close(fd);
        }
        const int planted = ::shm_open(first.constData(), O_RDWR, 0);
        ASSERT_GE(planted, 0);
        ::fchmod(planted, c.mode);
        ::close(planted);

        CZarvoSharedSegment reader(name);
        // Nothing but the planted object exists yet, so a reader can attach only if that one is
        // acceptable.
        EXPECT_EQ(reader.Attach(true), c.reused);
        CZarvoSharedSegment segment(name);
        ASSERT_TRUE(segment.AttachOrCreate(8));
        EXPECT_EQ(Bytes(segment)[0], c.reused ? 9 : 0);
        Bytes(segment)[1] = 1;
        CZarvoSharedSegment other(name);
        ASSERT_TRUE(other.AttachOrCreate(8));
        EXPECT_EQ(Bytes(other)[1], 1);
        EXPECT_EQ(ObjectBytes(first), firstBytes);
        if (!c.reused)
        {
            EXPECT_EQ(ObjectBytes(SystemNameOf(name, 1)), CZarvoSharedSegment::kHeaderBytes + 8);
        }
        // All handles leave before the unlink. A passed-over object is not removed by them and
        // needs it; for a reused one the name is expected to be gone already, and the failure is
        // ignored.
        segment.Detach();
        other.Detach();
        reader.Detach();
        ::shm_unlink(first.constData());
    }
}

TEST(ZarvoSharedSegment, TheLastUserToLeaveRemovesTheSegment)
{
    const QByteArray systemName = SystemNameOf(QStringLiteral("lastOut"));
    {
        CZarvoSharedSegment a(QStringLiteral("lastOut"));
        CZarvoSharedSegment b(QStringLiteral("lastOut"));
        ASSERT_TRUE(a.AttachOrCreate(8));
        ASSERT_TRUE(b.Attach(true));
        a.Detach();
        EXPECT_GE(ObjectBytes(systemName), 0);
        b.Detach();
        EXPECT_EQ(ObjectBytes(systemName), -1);
    }

    // A process whose handle is never destroyed gives it up at exit.
    const pid_t leaker = Fork([] {
        auto* leaked = new CZarvoSharedSegment(QStringLiteral("lastOut"));
        if (!leaked->AttachOrCreate(8))
            return 1;
        // exit() runs the handlers that detach the leaked handle; returning would reach _exit() in
        // Fork and skip them.
        std::exit(0);
    });
    const int status = Reap(leaker);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ObjectBytes(systemName), -1);

    // A child of a fork inherits the parent's handle: its leaving, however it leaves, is not the last.
    CZarvoSharedSegment kept(QStringLiteral("lastOut"));
    ASSERT_TRUE(kept.AttachOrCreate(8));
    Bytes(kept)[0] = 3;
    for (const bool exitHandlers : {true, false})
    {
        SCOPED_TRACE(exitHandlers ? "exit handlers" : "detached at once");
        const pid_t child = Fork([&] {
            if (exitHandlers)
                std::exit(0);
            ZarvoIpc::DetachAllNow();
            return 0;
        });
        Reap(child);
        // A new handle has to find the segment by name, and the 3 shows it is the parent's and not
        // a new one.
        CZarvoSharedSegment later(QStringLiteral("lastOut"));
        ASSERT_TRUE(later.Attach(true));
        EXPECT_EQ(Bytes(later)[0], 3);
    }
}

// What a killed process leaves is removed by the next start of any program, once it has lain unheld for the
// age asked: a segment someone holds, or one just left, stays.
TEST(ZarvoSharedSegment, SegmentsAKilledProcessLeftAreRemovedOnceTheyHaveLainUnheld)
{
    // Backdates the access and modification times together, which spares the test a real wait. The
    // lambda returns nothing because the ASSERT macros need a void function.
    const auto age = [](const QByteArray& systemName, int seconds) {
        const int fd = ::shm_open(systemName.constData(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        timespec times[2] = {};
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    };
    const QByteArray left = SystemNameOf(QStringLiteral("abandoned"));
    const pid_t child = Fork([] {
        CZarvoSharedSegment made(QStringLiteral("abandoned"));
        if (!made.AttachOrCreate(8))
            return 1;
        ::raise(SIGKILL);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(Reap(child)));
    ASSERT_GE(ObjectBytes(left), 0);
    CZarvoSharedSegment held(QStringLiteral("abandonedButHeld"));
    ASSERT_TRUE(held.AttachOrCreate(8));
    const QByteArray heldName = SystemNameOf(QStringLiteral("abandonedButHeld"));

    // Just left: kept, for a start that takes it over.
    ZarvoIpc::RemoveAbandonedSegments(60);
    EXPECT_GE(ObjectBytes(left), 0);
    // Both are now 120 seconds old against a limit of 60, so only being held can save the second
    // one.
    age(left, 120);
    age(heldName, 120);
    // At least 1, as leftovers of other programs or tests may be old enough to go in the same
    // call.
    EXPECT_GE(ZarvoIpc::RemoveAbandonedSegments(60), 1);
    EXPECT_EQ(ObjectBytes(left), -1);
    EXPECT_GE(ObjectBytes(heldName), 0);
    held.Detach();
    EXPECT_EQ(ObjectBytes(heldName), -1);
}

// Processes that all want one name at once, none finding it made, end on one segment.
TEST(ZarvoSharedSegment, MakersRacingForANameMeetOnOneSegment)
{
    constexpr int kMakers = 6;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("raced%1").arg(round);
        // start releases the makers together, done reports their result, and leave keeps them
        // attached until the parent has looked.
        TPipe start;
        TPipe done;
        TPipe leave;
        std::vector<pid_t> makers;
        for (int maker = 0; maker < kMakers; ++maker)
            makers.push_back(Fork([&, maker] {
                start.Receive();
                CZarvoSharedSegment segment(name);
                const bool ok = segment.AttachOrCreate(64) && segment.Lock();
                if (ok)
                {
                    // Each maker marks its own byte, with 1 to 6. One that ended on a different
                    // segment would leave a 0 in the bytes checked below.
                    Bytes(segment)[maker] = static_cast<char>(maker + 1);
                    segment.Unlock();
                }
                done.Send(ok ? 'y' : 'n');
                leave.Receive();
                return 0;
            }));
        for (int maker = 0; maker < kMakers; ++maker)
            start.Send();
        for (int maker = 0; maker < kMakers; ++maker)
            EXPECT_EQ(done.Receive(), 'y');
        CZarvoSharedSegment seen(name);
        ASSERT_TRUE(seen.Attach(true));
        for (int maker = 0; maker < kMakers; ++maker)
            EXPECT_EQ(Bytes(seen)[maker], maker + 1);
        EXPECT_EQ(ObjectBytes(SystemNameOf(name, 1)), -1);
        for (int maker = 0; maker < kMakers; ++maker)
            leave.Send();
        for (const pid_t maker : makers)
            Reap(maker);
    }
}
