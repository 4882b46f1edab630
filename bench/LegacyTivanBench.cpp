// The single tube's settings memory written whole on the simulated card, bit by bit through its register
// lines, with the memory ready at once (each clock reading moves the instrument clock on by 1 ms, so the
// ready waits pass without real time): the 510 bytes with their CRC, the read-back and its check.
#include "legacy/drivers/tivan/CZarvoTivanDaq.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace
{
using ZarvoLegacy::CZarvoTivanDaq;

class CInstantClock : public IZarvoClockSource
{
public:
    qint64 MonotonicMs() override { return m_ms.fetch_add(1) + 1; }
    qint64 WallSeconds() override { return 1700000000; }

private:
    std::atomic<qint64> m_ms{1000};
};

void BM_LegacyTivanSettingsWrite(benchmark::State& state)
{
    CInstantClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoLibraryContext::Instance().Reset();
    ZarvoCardLoader::SetSearchFolder(QStringLiteral(ZARVO_SIM_CARD_DIR));
    if (CZarvoTivanDaq::Open() != 0 || !CZarvoTivanDaq::IsInstrumentPowered())
    {
        state.SkipWithError("the simulated card did not open");
        ZarvoClock::SetSource(nullptr);
        return;
    }
    unsigned char block[CZarvoTivanDaq::kSettingsSize];
    int round = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < CZarvoTivanDaq::kSettingsSize; ++i)
            block[i] = static_cast<unsigned char>(i * 3 + round);
        ++round;
        if (CZarvoTivanDaq::WriteSettingsMemory(block, CZarvoTivanDaq::kSettingsSize) != 0)
        {
            state.SkipWithError("the write failed");
            break;
        }
    }
    CZarvoTivanDaq::ResetLayer();
    CZarvoLibraryContext::Instance().Reset();
    ZarvoClock::SetSource(nullptr);
}
BENCHMARK(BM_LegacyTivanSettingsWrite)->Unit(benchmark::kMillisecond);
} // namespace
