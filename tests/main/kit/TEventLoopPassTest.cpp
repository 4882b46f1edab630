// The pass clock: counted on the GUI thread from its dispatcher's last wake, and nothing on another thread.
#include "kit/TEventLoopPass.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
TEST(EventLoopPass, CountsFromTheLastWakeOfTheGuiThread)
{
    ASSERT_GE(TEventLoopPass::elapsedMs(), 0);
    QElapsedTimer before;
    before.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    emit dispatcher->awake();
    // The pass began after the timer did, so it cannot be older.
    EXPECT_LE(TEventLoopPass::elapsedMs(), before.elapsed());
    QCoreApplication::processEvents();
    EXPECT_LE(TEventLoopPass::elapsedMs(), before.elapsed());

    qint64 offThread = -1;
    std::thread([&offThread] { offThread = TEventLoopPass::elapsedMs(); }).join();
    EXPECT_EQ(offThread, 0);
}
} // namespace

// After each step a call begins another only while its time so far and its longest step fit in the budget;
// a budget of nothing is spent at once.
TEST(EventLoopPass, ASliceBeginsNoStepItsLongestStepWouldCarryPastTheBudget)
{
    struct Case
    {
        const char* name;
        qint64 budgetMs;
        std::vector<qint64> stepEndsMs; // the clock when each step ends
        std::vector<bool> spentAfter;
    };
    const Case cases[] = {
        {"short steps", 1000, {100, 200, 300}, {false, false, false}},
        {"the longest step no longer fits", 1000, {400, 500, 650}, {false, false, true}},
        {"one step past the budget", 1000, {1200}, {true}},
        {"a budget of nothing", 0, {0}, {true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qint64 now = 0;
        TSliceBudget budget(c.budgetMs, [&now] { return now; });
        EXPECT_EQ(budget.spent(), c.budgetMs <= 0);
        for (size_t i = 0; i < c.stepEndsMs.size(); ++i)
        {
            now = c.stepEndsMs[i];
            budget.stepDone();
            EXPECT_EQ(budget.spent(), bool(c.spentAfter[i])) << i;
        }
    }
}
