// One ClusterFerrowin call on a generated sample, for timing and peak memory under /usr/bin/time -v:
//     ferrowin_cluster_runner EVENTS [SEED]
#include "ClusterSamples.h"
#include "FerrowinCluster.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EVENTS [SEED]\n", argv[0]);
        return 2;
    }
    // Text that does not start with a number reads as 0 and asks for an empty sample; the share
    // printed at the end guards its division for that case.
    std::size_t n = std::strtoul(argv[1], nullptr, 10);
    uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 42;
    ferrowin_test::Sample sample = ferrowin_test::GenerateSample(n, seed);
    std::vector<int> labels(n, -1);
    float quality[2] = {0.0f, 0.0f};
    // The sample is built before the clock starts, so the seconds cover the clustering call alone.
    auto start = std::chrono::steady_clock::now();
    int result = ClusterFerrowin(sample.Rows(), labels.data(), static_cast<int>(n), 4, 0, 0, 0, 0, quality, nullptr,
                                 nullptr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t right = 0;
    // Each comparison adds 1 or 0, so 3 matches in 4 events print as 0.7500.
    for (std::size_t i = 0; i < n; ++i)
        right += labels[i] == sample.truth[i];
    std::printf("events %zu result %d seconds %.3f generating-population %.4f scores %.4f %.4f\n", n, result,
                seconds, n ? static_cast<double>(right) / n : 0.0, quality[0], quality[1]);
    // A failed clustering exits with 1, apart from the 2 of a wrong command line.
    return result == 0 ? 0 : 1;
}
