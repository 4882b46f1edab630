// The clean-and-rinse chain run through the protocol engine on a manual clock: its five children, the
// quick clean's flags it leaves behind at the end, on abort and on error, and a missing child.
#include "CZarvoMaybeCleanProtocol.h"
#include "CZarvoSallowmarAssayEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// An engine that can lose one of its protocols, as a build without it would.
class CRinseEngine : public CZarvoSallowmarAssayEngine
{
public:
    void Drop(const QString& name)
    {
        CZarvoProtocol* protocol = nullptr;
        ASSERT_EQ(FindProtocol(name, protocol), 0);
        ASSERT_NE(protocol, nullptr);
        m_vecProtocols.erase(std::remove(m_vecProtocols.begin(), m_vecProtocols.end(), protocol),
                             m_vecProtocols.end());
        delete protocol;
    }
};

class RinseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ASSERT_TRUE(CZarvoLibraryContext::Instance().Start());
        ZarvoClock::SetSource(&clock);
        ZarvoClock::SetTimeScale(1.0);
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.RegisterAbortProtocolCallback([](intptr_t) { ++Aborts(); });
        Aborts() = 0;
        CZarvoProtocol* found = nullptr;
        ASSERT_EQ(engine.FindProtocol("MaybeClean Protocol", found), 0);
        rinse = dynamic_cast<CZarvoMaybeCleanProtocol*>(found);
        ASSERT_NE(rinse, nullptr);
        ASSERT_EQ(engine.FindProtocol(ZarvoProtocolNames::kQuickClean, found), 0);
        quick = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(found);
        ASSERT_NE(quick, nullptr);
    }
    void TearDown() override
    {
        engine.Shutdown();
        ZarvoClock::SetSource(nullptr);
        CZarvoLibraryContext::Instance().Reset();
    }
    static int& Aborts()
    {
        static int count = 0;
        return count;
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 20000)
    {
        for (int i = 0; i < limit && !done(); ++i)
        {
            clock.Advance(100);
            engine.GetProtocolEngine()->ServiceTick();
        }
        return done();
    }
    // Starts the chain on a tray that knows where it is, or on one that has to be homed first.
    void Start(bool homed = true)
    {
        if (homed)
            driver.Load().PlaceCapillaryInTube(1);
        driver.Load().calls.clear();
        ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(rinse, 0), 0);
    }
    bool Idle() const { return rinse->GetStatus() == CZarvoProtocol::ProtocolIdle; }
    // The tubes the capillary was sent to, in order.
    QStringList Tubes()
    {
        QStringList tubes;
        for (const QString& call : driver.Load().Commands())
            if (call.startsWith("LoadTube("))
                tubes << call;
        return tubes;
    }

    CZarvoManualClock clock;
    CTestInstrumentDriver driver{8, 40000, 16};
    CRinseEngine engine;
    CZarvoMaybeCleanProtocol* rinse = nullptr;
    CZarvoQuickCleanProtocolTivan96* quick = nullptr;
};

// The last quick clean runs with the pump reset; the chain's end clears it and the maybe-clean flag, so
// a quick clean started later fills the pump again.
TEST_F(RinseTest, TheChainEndsWithTheQuickCleansFlagsCleared)
{
    Start();
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 12; }));
    EXPECT_TRUE(quick->IsPumpReset());
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    EXPECT_FALSE(quick->IsPumpReset());
    EXPECT_FALSE(quick->IsMaybeClean());
    EXPECT_EQ(Tubes(), QStringList({"LoadTube(14)", "LoadTube(10)", "LoadTube(11)", "LoadTube(10)", "LoadTube(14)"}))
        << driver.Load().Commands().join(' ').toStdString();
    EXPECT_EQ(Aborts(), 0);
}

// Aborted while a quick clean with the pump reset runs: the child is aborted and no flag stays set.
TEST_F(RinseTest, AbortDuringAPumpResetCleanClearsTheFlag)
{
    Start();
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 6; }));
    ASSERT_TRUE(quick->IsPumpReset());
    ASSERT_EQ(quick->GetStatus(), CZarvoProtocol::ProtocolRunning);
    EXPECT_EQ(engine.GetProtocolEngine()->AbortProtocol(rinse), 0);
    EXPECT_FALSE(quick->IsPumpReset());
    EXPECT_NE(quick->GetStatus(), CZarvoProtocol::ProtocolRunning);
    EXPECT_TRUE(TickUntil([&] { return Idle(); }, 5));
}

// A missing child is error 1 at once, not a wait without end; the error also clears the pump reset
// the quick clean before it left set.
TEST_F(RinseTest, AMissingChildIsErrorOneAndClearsThePumpReset)
{
    engine.Drop(ZarvoProtocolNames::kBackFlush);
    Start();
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 7; }));
    ASSERT_TRUE(quick->IsPumpReset());
    EXPECT_EQ(rinse->OnService(), 1);
    EXPECT_FALSE(quick->IsPumpReset());
    EXPECT_EQ(Aborts(), 1);
    EXPECT_EQ(rinse->GetState(), 0);
    EXPECT_TRUE(TickUntil([&] { return Idle(); }, 5));
    EXPECT_EQ(Tubes(), QStringList({"LoadTube(14)", "LoadTube(10)"}));
}

// A start error of a child (here the loader refusing the tray query is an error of state 1 already) stops
// the chain with that code before any child runs.
TEST_F(RinseTest, ALoaderErrorStopsTheChainWithItsCode)
{
    driver.Load().results["GetTrayLocation"] = 4;
    Start();
    EXPECT_EQ(rinse->OnService(), 4);
    EXPECT_EQ(Aborts(), 1);
    EXPECT_TRUE(Tubes().isEmpty());
}

// A tray that does not know where it is gets homed, and the chain waits while it moves.
TEST_F(RinseTest, AnUnhomedTrayIsHomedAndWaitedForFirst)
{
    driver.Load().state = 8;
    Start(false);
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 2; }, 5));
    TickUntil([] { return false; }, 10);
    EXPECT_EQ(rinse->GetState(), 2);
    EXPECT_EQ(driver.Load().Commands(), QStringList({"HomeTray()"}));
    driver.Load().state.reset();
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 4; }, 5));
    ASSERT_TRUE(TickUntil([&] { return Tubes().size() == 1; }));
    EXPECT_EQ(Tubes(), QStringList({"LoadTube(14)"}));
}

// An aborted child ends like a finished one: the chain goes on with the next.
TEST_F(RinseTest, AnAbortedChildLetsTheChainGoOn)
{
    Start();
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 4 && quick->GetStatus() == CZarvoProtocol::ProtocolRunning; }));
    ASSERT_EQ(engine.GetProtocolEngine()->AbortProtocol(quick), 0);
    ASSERT_TRUE(TickUntil([&] { return rinse->GetState() == 6; }, 20));
    EXPECT_TRUE(quick->IsPumpReset());
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    EXPECT_EQ(Tubes().last(), "LoadTube(14)");
    EXPECT_FALSE(quick->IsPumpReset());
}
} // namespace
