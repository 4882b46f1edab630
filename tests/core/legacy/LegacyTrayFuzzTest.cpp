// The tray controller fed seeded random bytes under the address and undefined-behaviour sanitizers, with the
// core's rules and with the early plate's: nothing crashes, no record is lost, the receive buffer stays
// bounded, and every command ends with the controller idle or holding off.
#include "drivers/plate/CZarvoTrayComm.h"
#include "drivers/plate/CZarvoTrayController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string>

namespace
{
// Simulated time, moved on by the test alone, so long timeouts pass without waiting. It is a
// global because the options take the address of a plain function, and it runs on from one option
// set to the next instead of going back.
qint64 g_nowMs = 1000;
qint64 Now()
{
    return g_nowMs;
}

// Discards what the controller reports, except that errors are counted for the check at the end.
class CQuietHost : public CZarvoTrayController::IHost
{
public:
    void ShowTrayStatus(const QString&) override {}
    void ShowHoldOff(int) override {}
    void ShowError(const QString&) override { ++errors; }
    void AbortWorklist() override {}
    void LoadButtonChanged(long) override {}
    bool HasLocationListener() override { return true; }
    bool TrayFoundEjected() override { return false; }
    int errors = 0;
};

// A transport in memory: a write reports the full length as sent and drops the text, and reads
// hand out the chunks that the test has queued.
class CRandomLink : public CZarvoTrayComm
{
public:
    int WriteString(const char* text) override { return static_cast<int>(std::strlen(text)); }
    // One chunk is used up per call. Whatever exceeds the caller's buffer is dropped with it, and
    // an empty queue reads as 0 bytes.
    int ReadString(char* buffer, int size) override
    {
        if (reads.empty())
            return 0;
        std::string chunk = reads.front();
        reads.pop_front();
        const int count = std::min<int>(size, static_cast<int>(chunk.size()));
        std::memcpy(buffer, chunk.data(), static_cast<size_t>(count));
        return count;
    }
    std::deque<std::string> reads;
};

// The second rule set, with a much smaller receive limit than the 1025 of the first. Both run on
// the same simulated clock.
CZarvoTrayController::Options EarlyPlateRules()
{
    CZarvoTrayController::Options options;
    options.sevenBitText = true;
    options.maxReceive = 256;
    options.overflowIsPacketError = true;
    options.placeholderFromBaseOnly = true;
    options.shortCrcByCode = true;
    options.recoveryHomeFirst = true;
    options.reportTrayErrors = true;
    options.reportMovingTray = false;
    options.deferFirstLocation = true;
    options.idleWithoutCommand = true;
    options.instrumentMs = &Now;
    return options;
}

// Each rule set gets a new host, controller and link, and the generator starts again from the same
// seed, so a failing round can be repeated.
TEST(LegacyTrayFuzz, RandomRepliesNeverCrashNorLoseRecordsAndEndIdleOrHoldingOff)
{
    CZarvoTrayController::Options core;
    core.instrumentMs = &Now;
    core.maxReceive = 1025;
    const std::string snippets[] = {"@&", "@*", "\r\n", "EE", "WM", "INT", "CNU", "@&HIAE\r\n", "##XXXXXX\r\n",
                                  "@*WM01DC\r\n", "@&RLX-1DFC\r\n"};
    for (const auto& options : {core, EarlyPlateRules()})
    {
        CQuietHost host;
        CZarvoTrayController controller(host, options);
        controller.Reset(1, 5);
        auto owned = std::make_unique<CRandomLink>();
        // The reference is taken before ownership moves to the controller. It stays usable for
        // queueing reads as long as the controller keeps the link.
        CRandomLink& link = *owned;
        controller.SetTransport(std::move(owned));
        std::mt19937 random(2096);
        const int types[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12};
        for (int round = 0; round < 1500; ++round)
        {
            // Refills until at most three pool records are free. The break on a refused command
            // lets the controller tick before more are offered.
            while (controller.FreeCount() > 3)
            {
                const int type = types[random() % std::size(types)];
                if (!controller.Queue(type, QStringLiteral("@$") + QChar('A' + int(random() % 26)) + QStringLiteral("Z"),
                                      type == 3 || type == 12 ? 0 : 1))
                    break;
            }
            for (int read = 0; read < 6; ++read)
            {
                std::string chunk;
                const int length = static_cast<int>(random() % 60);
                // About a third of the pieces are fragments that look like replies, so the parser
                // gets beyond its first checks; the rest are single bytes of any value, zero
                // included.
                for (int i = 0; i < length; ++i)
                    chunk += random() % 3 == 0 ? snippets[random() % std::size(snippets)]
                                               : std::string(1, static_cast<char>(random() % 256));
                link.reads.push_back(chunk);
                g_nowMs += static_cast<qint64>(random() % 3000);
                controller.Tick();
            }
            link.reads.clear();
            // With the link silent, up to 700 ticks of 100 ms give 70 simulated seconds to finish
            // or give up. Only idle ends the loop early, so a controller that is holding off uses
            // up the ticks.
            for (int tick = 0; tick < 700 && controller.State() != CZarvoTrayController::kIdle; ++tick)
            {
                g_nowMs += 100;
                controller.Tick();
            }
            ASSERT_TRUE(controller.State() == CZarvoTrayController::kIdle ||
                        controller.State() == CZarvoTrayController::kHoldOff)
                << "round " << round << " state " << controller.State();
            // One read may arrive on top of a full buffer, hence the limit plus one read size.
            ASSERT_LE(controller.ReceiveBuffer().size(), options.maxReceive + CZarvoTrayController::kReadSize);
            // Free and queued records must add up to the pool in each round, so a record that is
            // lost or returned twice shows at once.
            ASSERT_EQ(controller.FreeCount() + controller.Commands().size(), CZarvoTrayController::kPoolSize);
        }
        // The bytes reached the recoveries: some commands ran out of tries and were reported.
        EXPECT_GT(host.errors, 0);
    }
}
} // namespace
