// A whole single-pair expression adjustment and sampling run in the legacy trace tool, on the manual clock:
// the kit's step tables, the pump-reset child on the thread's timers and the trace lines (target: 20 ms).
#include "CZarvoLegacyProtocolTracer.h"

#include <benchmark/benchmark.h>

namespace
{
CZarvoProtocolScript Script(const char* text)
{
    CZarvoProtocolScript script;
    script.Parse(QString::fromLatin1(text));
    return script;
}

void BM_LegacyTraceAdjustAndSampling(benchmark::State& state)
{
    const CZarvoProtocolScript adjust = Script("protocol Adjust Settings Protocol\nbuiltin solvane-adjust\n"
                                               "pump 2000\nat 500 next\nat 30000 next\nlimit 400000\n");
    const CZarvoProtocolScript sampling =
        Script("protocol Sampling Protocol\nbuiltin solvane-sampling\npump 0\nacquisition 4000\nlimit 200000\n");
    for (auto _ : state)
    {
        const QStringList a = CZarvoLegacyProtocolTracer::Run(adjust);
        const QStringList s = CZarvoLegacyProtocolTracer::Run(sampling);
        if (a.last() != QLatin1String("  status 0") || s.last() != QLatin1String("  status 0"))
        {
            state.SkipWithError("a run did not complete");
            return;
        }
        benchmark::DoNotOptimize(a.size() + s.size());
    }
}
BENCHMARK(BM_LegacyTraceAdjustAndSampling)->Unit(benchmark::kMillisecond);
} // namespace
