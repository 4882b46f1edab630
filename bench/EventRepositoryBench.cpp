// Appending 1,000,000 events to the repository (target: under 30 ms).
#include "events/CZarvoEventRepository.h"

#include <benchmark/benchmark.h>

namespace
{
void CreateMillionEvents(benchmark::State& state)
{
    CZarvoEventRepository repository(true);
    if (repository.Create(14, false) != 0)
    {
        state.SkipWithError("allocation failed");
        return;
    }
    for (auto _ : state)
    {
        // Emptying the repository at the top of the loop starts each iteration from the same
        // state; without it the events of earlier iterations would pile up. The clear itself is
        // part of the measured time.
        repository.ClearAllEvents();
        float* row = nullptr;
        for (int i = 0; i < 1000000; ++i)
        {
            repository.CreateEventA(row);
            benchmark::DoNotOptimize(row);
        }
    }
}
} // namespace

BENCHMARK(CreateMillionEvents)->Unit(benchmark::kMillisecond);
