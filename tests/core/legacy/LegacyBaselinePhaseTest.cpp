// The legacy baseline phase on the manual clock: its 100 ms timer, the blocks it reads and keeps, the block
// that does not fit and its WARNING, and switching the phase off.
#include "RecordingPlateDrivers.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoLegacyBaselinePhase.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoLegacyBaselinePhase;
using ZarvoLegacy::CZarvoTimerService;

namespace
{
// Hands out the scripted block sizes, one a read, each block's samples counting on from the last.
class CRawRun : public ZarvoLegacyTest::CRecordingRun
{
public:
    std::deque<int> blocks;
    // One entry per read, so an empty list means the driver was never asked.
    std::vector<int> asked;
    int enabled = 0;
    int disabled = 0;
    int enableResult = 0;
    short next = 0;
    int EnableRawDataCollection() override
    {
        ++enabled;
        return enableResult;
    }
    int DisableRawDataCollection() override
    {
        ++disabled;
        return 3;
    }
    int GetRawData(void* buffer, int size, int& bytes) override
    {
        // The size is noted before the empty check, so a read that finds no block is recorded as
        // well.
        asked.push_back(size);
        bytes = 0;
        if (blocks.empty())
            return 0;
        bytes = blocks.front();
        blocks.pop_front();
        auto* samples = static_cast<short*>(buffer);
        // Writes no more than the buffer holds, yet bytes keeps the scripted size: a block of
        // 200002 against a size of 200000 fills 100000 samples and still reports 200002.
        for (int i = 0; i < bytes / 2 && i < size / 2; ++i)
            samples[i] = next++;
        return 0;
    }
};

class CLogEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Log";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "LOG";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int AddLogEntry(int type, const std::string& text) override
    {
        log.push_back(std::to_string(type) + " " + text);
        return 0;
    }
    std::vector<std::string> log;
};

class LegacyBaselinePhaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        ZarvoLegacy::CZarvoLegacyEngineList::Instance().Add(&m_engine);
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        // The clock is a member of the fixture, so the source has to let go of it before the
        // fixture is destroyed.
        ZarvoClock::SetSource(nullptr);
    }
    // The run driver of driver handle 7 while it lives.
    CZarvoLegacyBaselinePhase::RunDriverOf Lookup()
    {
        // The lambda reads m_alive at each call, so a test can make the driver vanish after it has
        // handed the lookup to Set.
        return [this](intptr_t driver) { return driver == 7 && m_alive ? &m_run : nullptr; };
    }
    int Tick(int ms)
    {
        m_clock.Advance(ms);
        return CZarvoTimerService::ForThisThread().Service();
    }

    CZarvoManualClock m_clock;
    CRawRun m_run;
    CLogEngine m_engine;
    bool m_alive = true;
    CZarvoLegacyBaselinePhase& m_phase = CZarvoLegacyBaselinePhase::Instance();
};
} // namespace

TEST_F(LegacyBaselinePhaseTest, DrainsAt100MsAndDropsTheBlockThatDoesNotFit)
{
    // Sizes in bytes, two to a sample: 199000 + 4 x 200000 = 999000. Another 2000 would make
    // 1001000, while the last 1000 make exactly 1000000, the 500000 samples held at the end.
    m_run.blocks = {199000, 200000, 200000, 200000, 200000, 2000, 1000};
    const int timer = m_phase.Set(7, true, Lookup());
    EXPECT_GT(timer, 0);
    EXPECT_EQ(m_run.enabled, 1);
    EXPECT_EQ(Tick(99), 0);
    EXPECT_EQ(Tick(1), 1);
    EXPECT_EQ(m_phase.GetHeldSamples(), 99500);
    for (int i = 0; i < 4; ++i)
        Tick(100);
    // 999,000 bytes held: 2,000 more would overflow, 1,000 fit exactly.
    EXPECT_EQ(m_phase.GetHeldSamples(), 499500);
    EXPECT_TRUE(m_engine.log.empty());
    Tick(100);
    EXPECT_EQ(m_phase.GetHeldSamples(), 499500);
    ASSERT_EQ(m_engine.log.size(), 1u);
    EXPECT_EQ(m_engine.log[0], "4 The baseline's raw-data buffer is full: a block of raw data was dropped.");
    Tick(100);
    EXPECT_EQ(m_phase.GetHeldSamples(), 500000);
    // The dropped block's samples are missing: the last one kept was read after them.
    EXPECT_EQ(m_phase.GetBuffer()[499499], short(499499));
    EXPECT_EQ(m_phase.GetBuffer()[499500], short(499500 + 1000));
    // The request does not shrink with the space left: the last read still asked for 200000 bytes
    // with room for 1000.
    for (int size : m_run.asked)
        EXPECT_EQ(size, 200000);
}

TEST_F(LegacyBaselinePhaseTest, OnAgainEmptiesTheBufferAndKeepsTheTimer)
{
    m_run.blocks = {4000, 4000};
    const int timer = m_phase.Set(7, true, Lookup());
    Tick(100);
    EXPECT_EQ(m_phase.GetHeldSamples(), 2000);
    // A result the first call did not have, so the 9 below can only come from the second enable.
    m_run.enableResult = 9;
    EXPECT_EQ(m_phase.Set(7, true, Lookup()), 9); // the switch's result once a timer runs
    EXPECT_EQ(m_phase.GetHeldSamples(), 0);
    EXPECT_EQ(Tick(100), 1);
    EXPECT_EQ(m_phase.GetHeldSamples(), 2000);
    EXPECT_TRUE(m_phase.IsRunning());
    EXPECT_EQ(m_phase.Set(7, false, Lookup()), 3);
    EXPECT_FALSE(m_phase.IsRunning());
    // Ten periods pass without a timer being served, so switching off ended the timer and not just
    // the reading.
    EXPECT_EQ(Tick(1000), 0);
    EXPECT_EQ(m_run.disabled, 1);
    EXPECT_GT(timer, 0);
}

TEST_F(LegacyBaselinePhaseTest, AGoneDriverIsNotRead)
{
    m_run.blocks = {4000, 4000};
    m_phase.Set(7, true, Lookup());
    // Cleared after Set, so the phase has to look the driver up again when the timer fires instead
    // of keeping the pointer.
    m_alive = false;
    Tick(300);
    EXPECT_TRUE(m_run.asked.empty());
    EXPECT_EQ(m_phase.GetHeldSamples(), 0);
}

TEST_F(LegacyBaselinePhaseTest, ABlockLargerThanAskedIsNotBelieved)
{
    // One sample more than the 200000 bytes asked for; the whole block is refused, not cut to
    // size.
    m_run.blocks = {200002};
    m_phase.Set(7, true, Lookup());
    Tick(100);
    EXPECT_EQ(m_phase.GetHeldSamples(), 0);
}
