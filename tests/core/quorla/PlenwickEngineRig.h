// The main program's engine on the stand-in instrument, ticked by a manual clock.
#pragma once

#include "CPlenwickAssayEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <functional>

// Runs the Plenwick engine in manual time: Tick advances the clock and then services the protocol
// engine, TickUntil repeats that until a condition holds, and RunSampleStoppedByHost builds a
// whole sample from the two. The shared library context is reset before and after a test, so no
// state passes between tests through it.
class PlenwickEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ASSERT_TRUE(CZarvoLibraryContext::Instance().Start());
        ZarvoClock::SetSource(&clock);
        ZarvoClock::SetTimeScale(1.0);
        ASSERT_EQ(engine.Initialize(&instrument), 0);
    }
    void TearDown() override
    {
        engine.Shutdown();
        ZarvoClock::SetSource(nullptr);
        CZarvoLibraryContext::Instance().Reset();
    }
    void Tick(qint64 ms = 100)
    {
        clock.Advance(ms);
        engine.GetProtocolEngine()->ServiceTick();
    }
    // The condition is checked before a tick and once more at the end, so one that already holds
    // costs no tick. The default limit gives up after 3000 x 100 ms, 300 s of clock time.
    bool TickUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Tick();
        return done();
    }
    CZarvoProtocol* Find(const QString& name)
    {
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return protocol;
    }
    static QString Step(CZarvoProtocol* protocol)
    {
        QString text;
        protocol->GetStepDescription(text);
        return text;
    }
    // One sample: acquiring until the host switches detection off, then to the protocol's end.
    bool RunSampleStoppedByHost()
    {
        CZarvoProtocol* sampling = Find(QStringLiteral("Sampling Protocol"));
        if (!sampling || engine.GetProtocolEngine()->StartProtocol(sampling, 0) != 0)
            return false;
        if (!TickUntil([&] { return Step(sampling).startsWith(QLatin1String("Acquiring")); }))
            return false;
        Tick();
        instrument.Run().DisableEventDetection();
        return TickUntil([&] { return sampling->GetStatus() == CZarvoProtocol::ProtocolIdle; });
    }

    // Members are destroyed in reverse order: the engine goes before the instrument it was given,
    // and the clock goes last.
    CZarvoManualClock clock;
    CTestInstrumentDriver instrument;
    CPlenwickAssayEngine engine;
};
