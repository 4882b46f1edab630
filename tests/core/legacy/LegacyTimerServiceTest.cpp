// The legacy timers run in instrument time: on the manual clock by Service, in real time by the event loop.
#include "legacy/base/CZarvoTimerService.h"

#include "platform/ZarvoClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoTimerService;

namespace
{
class LegacyTimerServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs(); // time stands at the manual clock from here on
    }
    void TearDown() override
    {
        for (unsigned id : m_ids)
            CZarvoTimerService::ForThisThread().Kill(id);
        ZarvoClock::SetTimeScale(1.0);
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    unsigned Start(qint64 period, std::function<void()> callback)
    {
        const unsigned id = CZarvoTimerService::ForThisThread().Start(period, std::move(callback));
        m_ids.push_back(id);
        return id;
    }

    CZarvoManualClock m_clock;
    std::vector<unsigned> m_ids;
};

TEST_F(LegacyTimerServiceTest, ATimerFiresOncePerPeriodOfInstrumentTime)
{
    struct Case
    {
        double scale;
        qint64 clockMs; // how far the clock moves
        int calls;
    };
    for (const Case& c : {Case{1.0, 1000, 10}, Case{1.0, 99, 0}, Case{5.0, 200, 10}, Case{500.0, 50, 250}})
    {
        SCOPED_TRACE(c.scale);
        ZarvoClock::SetTimeScale(c.scale);
        CZarvoTimerService::InstrumentMs();
        int calls = 0;
        const unsigned id = Start(100, [&calls] { ++calls; });
        ASSERT_NE(id, 0u);
        m_clock.Advance(c.clockMs);
        EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), c.calls);
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(CZarvoTimerService::ForThisThread().Kill(id));
    }
}

TEST_F(LegacyTimerServiceTest, AKilledTimerIsNotCalledAgainAndBadStartsGiveNoId)
{
    auto& service = CZarvoTimerService::ForThisThread();
    EXPECT_EQ(service.Start(0, [] {}), 0u);
    EXPECT_EQ(service.Start(100, nullptr), 0u);
    int calls = 0;
    unsigned id = 0;
    id = Start(100, [&] {
        ++calls;
        service.Kill(id); // a one-shot, as the step machines make them
    });
    const unsigned other = Start(250, [] {});
    EXPECT_NE(other, id);
    m_clock.Advance(1000);
    service.Service();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(service.IsRunning(id));
    EXPECT_FALSE(service.Kill(id));
    EXPECT_TRUE(service.IsRunning(other));
}

// A late service runs the due calls in the order of their times: a step timer started first does not run
// its whole backlog (the step's end) before the data timer's earlier ticks.
TEST_F(LegacyTimerServiceTest, ALateServiceCallsTheTimersInTheOrderOfTheirTimes)
{
    std::vector<std::string> calls;
    Start(300, [&calls] { calls.push_back("step"); });
    Start(100, [&calls] { calls.push_back("data"); });
    m_clock.Advance(650);
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 8);
    const std::vector<std::string> expected = {"data", "data", "step", "data", "data", "data", "step", "data"};
    EXPECT_EQ(calls, expected); // 100, 200, 300 (the step first at a tie), 300, 400, 500, 600, 600
}

// Each call of a late service sees the clock at its own due time, so a step that measures two seconds from
// its start ends after the data of those two seconds, however late the service came; and never before what
// the thread was told outside a call, so a time stamped between two services does not measure backwards.
TEST_F(LegacyTimerServiceTest, ALateServicesCallsSeeTheTimeTheyWereDue)
{
    auto& service = CZarvoTimerService::ForThisThread();
    std::vector<qint64> seen;
    int blocks = 0;
    int blocksAtStepEnd = -1;
    const qint64 stepStart = CZarvoTimerService::InstrumentMs();
    unsigned step = 0;
    step = Start(10, [&] {
        seen.push_back(CZarvoTimerService::InstrumentMs());
        if (CZarvoTimerService::InstrumentMs() - stepStart >= 2000)
        {
            blocksAtStepEnd = blocks;
            service.Kill(step);
        }
    });
    Start(500, [&blocks] { ++blocks; });
    m_clock.Advance(5000); // one service, three seconds past the step's end
    service.Service();
    EXPECT_EQ(blocksAtStepEnd, 3); // the blocks of 500, 1000 and 1500 ms (at 2000 the step, started first)
    ASSERT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen.front(), stepStart + 10);
    EXPECT_EQ(seen.back(), stepStart + 2000);
    EXPECT_EQ(CZarvoTimerService::InstrumentMs(), stepStart + 5000); // outside a call: the clock

    // A time stamped outside a call, after a timer fell due but before it was served: the call sees that time.
    qint64 inside = -1;
    unsigned late = 0;
    late = Start(100, [&] {
        inside = CZarvoTimerService::InstrumentMs();
        service.Kill(late);
    });
    m_clock.Advance(300);
    const qint64 stamped = CZarvoTimerService::InstrumentMs();
    m_clock.Advance(300);
    service.Service();
    EXPECT_EQ(inside, stamped);

    // A call that throws leaves the thread's clock running.
    unsigned thrower = 0;
    thrower = Start(100, [&] {
        service.Kill(thrower);
        throw std::runtime_error("call failed");
    });
    m_clock.Advance(500);
    const qint64 before = stamped + 300 + 500;
    EXPECT_THROW(service.Service(), std::runtime_error);
    EXPECT_EQ(CZarvoTimerService::InstrumentMs(), before);
}

// Real time: a 25 s wait at time scale 500 ends after about 50 ms on the event loop. Reported, not timed.
TEST(LegacyTimerServiceRealTime, ALongWaitFollowsTheTimeScale)
{
    ZarvoClock::SetTimeScale(500.0);
    CZarvoTimerService::InstrumentMs();
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    bool fired = false;
    auto& service = CZarvoTimerService::ForThisThread();
    unsigned id = 0;
    id = service.Start(25000, [&] {
        fired = true;
        service.Kill(id);
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a broken service must not hang the suite
    loop.exec();
    const qint64 ms = elapsed.elapsed();
    ZarvoClock::SetTimeScale(1.0);
    CZarvoTimerService::InstrumentMs();
    EXPECT_TRUE(fired);
    RecordProperty("wait_ms", static_cast<int>(ms));
    std::printf("a 25 s wait at time scale 500 took %lld ms\n", static_cast<long long>(ms));
}
} // namespace
