// The dose-response fit of one plate: 96 noisy points of a falling curve (target 1 ms).
#include "model/FitIC50Curve.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
void BM_DoseResponseFit96(benchmark::State& state)
{
    std::mt19937 random(96);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<double> x, y;
    for (int i = 0; i < 96; ++i)
    {
        x.push_back(2.5e-6 * std::pow(10.0, -2.5 + 5.0 * i / 95.0));
        y.push_back(ic50CurveValue(x.back(), 100.0, 4.0, 2.5e-6) + noise(random));
    }
    for (auto _ : state)
    {
        double bottom = 0, top = 0, ic50 = 0;
        const bool fitted = fitIC50Curve(x.data(), y.data(), int(x.size()), bottom, top, ic50);
        benchmark::DoNotOptimize(fitted);
        benchmark::DoNotOptimize(ic50);
    }
}
BENCHMARK(BM_DoseResponseFit96)->Unit(benchmark::kMicrosecond);
} // namespace
