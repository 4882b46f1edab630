#include "support/TEventLoopWatchdog.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
constexpr qint64 kMs = 1000000;

// Runs the loop until the last posted work quits it.
void runLoop(QEventLoop& loop)
{
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

// A blocking call in a timer counts for its step; the time the loop waits counts for none.
TEST(TEventLoopWatchdogTest, MeasuresABlockingCallAndNotTheWaits)
{
    qint64 now = 0;
    TEventLoopWatchdog watchdog([&now] { return now; });
    // Every wait of the loop takes half a second of the test clock.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watchdog,
                     [&now] { now += 500 * kMs; });

    watchdog.setStep(QStringLiteral("quiet"));
    {
        QEventLoop loop;
        QTimer::singleShot(0, [&now] { now += 2 * kMs; });
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    watchdog.setStep(QStringLiteral("blocking"));
    {
        QEventLoop loop;
        QTimer::singleShot(0, [&now] { now += 120 * kMs; });
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    watchdog.setStep(QStringLiteral("scripted"));
    // The script's own work between loop calls is a turn too.
    now += 70 * kMs;
    {
        QEventLoop loop;
        runLoop(loop);
    }
    watchdog.stop();

    QList<TEventLoopWatchdog::TStepTurns> steps = watchdog.steps();
    // The lead-in before the first step, then the steps.
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps.takeFirst().step, QString());
    EXPECT_EQ(steps[0].step, QStringLiteral("quiet"));
    EXPECT_GE(steps[0].longestNs, 2 * kMs);
    EXPECT_LT(steps[0].longestNs, 100 * kMs);
    EXPECT_EQ(steps[1].step, QStringLiteral("blocking"));
    EXPECT_GE(steps[1].longestNs, 120 * kMs);
    EXPECT_LT(steps[1].longestNs, 500 * kMs);
    EXPECT_EQ(steps[2].step, QStringLiteral("scripted"));
    EXPECT_GE(steps[2].longestNs, 70 * kMs);
    EXPECT_LT(steps[2].longestNs, 120 * kMs);
    EXPECT_EQ(watchdog.longest().step, QStringLiteral("blocking"));
    EXPECT_EQ(watchdog.longest().longestNs, steps[1].longestNs);
}

// Work interleaved with passes over pending events, as a script's user actions are: each stretch between
// two passes is a turn of its own, however many there are in one step.
TEST(TEventLoopWatchdogTest, APassOverPendingEventsEndsTheTurn)
{
    qint64 now = 0;
    TEventLoopWatchdog watchdog([&now] { return now; });
    watchdog.setStep(QStringLiteral("drag"));
    for (const qint64 ms : {30, 45, 20})
    {
        now += ms * kMs;
        QCoreApplication::processEvents();
    }
    watchdog.stop();
    const QList<TEventLoopWatchdog::TStepTurns> steps = watchdog.steps();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].step, QStringLiteral("drag"));
    EXPECT_EQ(steps[1].longestNs, 45 * kMs);
    EXPECT_GE(steps[1].turns, 3);
}

// On the real clock a short sleep in an event handler shows up at its length.
TEST(TEventLoopWatchdogTest, MeasuresASleepOnTheRealClock)
{
    TEventLoopWatchdog watchdog;
    watchdog.setStep(QStringLiteral("sleep"));
    QEventLoop loop;
    QTimer::singleShot(0, [] { QThread::msleep(4); });
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
    watchdog.stop();
    ASSERT_EQ(watchdog.steps().size(), 2);
    EXPECT_EQ(watchdog.steps()[1].step, QStringLiteral("sleep"));
    EXPECT_GE(watchdog.steps()[1].longestNs, 4 * kMs);
    EXPECT_EQ(watchdog.longest().step, QStringLiteral("sleep"));
}

// A step named again keeps its longest turn; stopping ends the count.
TEST(TEventLoopWatchdogTest, MergesARepeatedStepAndStops)
{
    qint64 now = 0;
    TEventLoopWatchdog watchdog([&now] { return now; });
    watchdog.setStep(QStringLiteral("drag"));
    now += 30 * kMs;
    watchdog.setStep(QStringLiteral("drop"));
    now += 10 * kMs;
    watchdog.setStep(QStringLiteral("drag"));
    now += 5 * kMs;
    watchdog.stop();
    now += 900 * kMs;
    watchdog.setStep(QStringLiteral("after"));

    QList<TEventLoopWatchdog::TStepTurns> steps = watchdog.steps();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps.takeFirst().step, QString());
    EXPECT_EQ(steps[0].step, QStringLiteral("drag"));
    EXPECT_EQ(steps[0].longestNs, 30 * kMs);
    EXPECT_EQ(steps[0].turns, 2);
    EXPECT_EQ(steps[1].step, QStringLiteral("drop"));
    EXPECT_EQ(steps[1].longestNs, 10 * kMs);
}
