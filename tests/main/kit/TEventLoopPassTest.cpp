// The pass clock: counted on the GUI thread from its dispatcher's last wake, and nothing on another thread.
#include "kit/TEventLoopPass.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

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
