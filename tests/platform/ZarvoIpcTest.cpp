#include "platform/ZarvoIpc.h"

#include <gtest/gtest.h>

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
