// The early plate's tray controller, one tick at a time on the manual clock: idle with nothing queued, and
// waiting for a reply that has not come (the steady states, target under 50 us a tick with no allocation),
// and a whole command on the base transport, sent, answered and completed. "allocs_per_tick" counts the
// memory blocks asked for per tick, by this program's own operator new.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"
#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"

#include "base/ZarvoLibrary.h"
#include "drivers/plate/CZarvoTrayComm.h"
#include "platform/ZarvoClock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace
{
using namespace ZarvoLegacy;

// A link that takes every text and has nothing to read: a reply that has not come yet.
class CSilentLink : public CZarvoTrayComm
{
public:
    int ReadString(char*, int) override { return 0; }
};

struct TrayRig
{
    CZarvoManualClock clock;
    std::unique_ptr<CZarvoLoadDriverKemwa> loader;

    explicit TrayRig(bool detached)
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        CZarvoTimerService::InstrumentMs();
        loader = detached ? std::make_unique<CZarvoLoadDriverDetached>() : std::make_unique<CZarvoLoadDriverKemwa>();
        if (detached)
            loader->Connect();
        else
            CZarvoKemwaTray::Instance().controller.SetTransport(std::make_unique<CSilentLink>());
    }
    ~TrayRig()
    {
        loader.reset();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
    }
};

void Ticks(benchmark::State& state, TrayRig& rig)
{
    const long long before = g_allocations.load();
    long long ticks = 0;
    for (auto _ : state)
    {
        TrayControllerProc();
        ++ticks;
    }
    state.counters["allocs_per_tick"] = double(g_allocations.load() - before) / double(std::max(ticks, 1LL));
    (void)rig;
}

void BM_LegacyTrayIdleTick(benchmark::State& state)
{
    TrayRig rig(false);
    Ticks(state, rig);
}
BENCHMARK(BM_LegacyTrayIdleTick);

void BM_LegacyTrayWaitingTick(benchmark::State& state)
{
    TrayRig rig(false);
    rig.loader->EjectTray();
    TrayControllerProc(); // sent; the acknowledgement never comes, and the clock stands still
    Ticks(state, rig);
    if (CZarvoKemwaTray::Instance().controller.State() != CZarvoTrayController::kWaitFirstReply)
        state.SkipWithError("the controller left its wait");
}
BENCHMARK(BM_LegacyTrayWaitingTick);

// Sent, acknowledged, answered and completed: four ticks per command on the base transport.
void BM_LegacyTrayCommandOnTheBaseTransport(benchmark::State& state)
{
    TrayRig rig(true);
    long long commands = 0;
    for (auto _ : state)
    {
        rig.loader->EjectTray();
        for (int tick = 0; tick < 4; ++tick)
            TrayControllerProc();
        ++commands;
    }
    if (!CZarvoKemwaTray::Instance().controller.Commands().isEmpty())
        state.SkipWithError("a command did not complete in four ticks");
    state.SetItemsProcessed(commands);
}
BENCHMARK(BM_LegacyTrayCommandOnTheBaseTransport);
} // namespace
