// The viability clustering library as its users call it, loaded from build/lib at run time:
// 100,000 events under 10 s, 5,000 under 0.3 s, 1,250 under 0.05 s (min and median of 3 repetitions:
// --benchmark_filter=ClusterFerrowin --benchmark_repetitions=3).
#include "tests/clustering/ClusterSamples.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using ClusterFerrowinFunction = int (*)(float**, int*, int, int, intptr_t, intptr_t, intptr_t, intptr_t, float*,
                                        int (*)(int, int), void (*)(int, const char*));

// The library beside the library builds: <build>/lib, the benchmark being <build>/bench/zarvo_bench.
ClusterFerrowinFunction LoadClusterFerrowin()
{
    // The static initialiser runs once, so all three sizes share one loaded library. A failed
    // lookup is remembered as null too. The library is not closed, which keeps the pointer valid
    // until the process ends.
    static ClusterFerrowinFunction function = [] {
        char self[PATH_MAX] = {};
        // readlink adds no terminating zero, so the string below is built from the returned
        // length.
        ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0)
            return ClusterFerrowinFunction(nullptr);
        std::string path(self, static_cast<std::size_t>(length));
        // Two cuts lead from the program to the build folder: /b/bench/zarvo_bench becomes
        // /b/bench, then /b, and the library is /b/lib/libFerrowinCluster.so.
        path = path.substr(0, path.rfind('/'));
        path = path.substr(0, path.rfind('/')) + "/lib/libFerrowinCluster.so";
        // RTLD_NOW resolves the library's functions here, so a missing one fails the load and not
        // a timed call.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ClusterFerrowinFunction>(dlsym(library, "ClusterFerrowin"))
                       : ClusterFerrowinFunction(nullptr);
    }();
    return function;
}

void ClusterFerrowinBench(benchmark::State& state)
{
    ClusterFerrowinFunction cluster = LoadClusterFerrowin();
    if (!cluster) {
        state.SkipWithError("libFerrowinCluster.so not found beside the benchmark");
        return;
    }
    // The fixed seed gives the same events on each run, which keeps timings comparable. Generating
    // them stays outside the timed loop.
    ferrowin_test::Sample sample = ferrowin_test::GenerateSample(static_cast<std::size_t>(state.range(0)), 42);
    std::vector<int> labels(sample.Size());
    float quality[2];
    for (auto _ : state) {
        int result = cluster(sample.Rows(), labels.data(), static_cast<int>(sample.Size()), 4, 0, 0, 0, 0, quality,
                             nullptr, nullptr);
        if (result != 0)
            state.SkipWithError("ClusterFerrowin failed");
        benchmark::DoNotOptimize(labels.data());
    }
}
// Wall time is what the targets mean; the default, the CPU time of the calling thread, would miss
// work done on other threads.
BENCHMARK(ClusterFerrowinBench)->Arg(1250)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
