// Compensation: 1,000,000 events of 12 positions into events of 25 values with linear and logarithmic
// outputs (target under 60 ms), and the inverse of a 14 x 14 matrix (under 50 us).
#include "model/CZarvoEventTransform.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Times two operations of CZarvoEventTransform on fixed-seed random input: compensating a block of
// events and inverting a matrix. All buffers and coefficients are prepared before the loops, so
// the rounds repeat the same work on the same input.
void BM_TransformMillionEventsTwelvePositions(benchmark::State& state)
{
    const int n = 12, stride = 25, events = 1000000;
    CZarvoEventTransform transform;
    transform.initialize(n, stride);
    QVector<int> linear, log;
    for (int i = 0; i < n; ++i)
    {
        // Position i goes to output i as linear and to 12 + i as logarithmic: position 2 fills
        // outputs 2 and 14. Output 24, the last of the stride, is in neither map.
        linear.append(i);
        log.append(n + i);
    }
    transform.setLinearOutputMap(linear);
    transform.setLogOutputMap(log);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spill(0.0f, 0.1f);
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            // Only the coefficients off the diagonal are set, each between -0.1 and 0, so a share
            // of the other positions is subtracted.
            if (row != column)
                transform.setCoefficient(row, column, -spill(random));
        }
    }
    std::lognormal_distribution<float> brightness(4.0f, 1.5f);
    std::vector<float> input(size_t(events) * n);
    for (float& v : input)
        v = brightness(random);
    std::vector<float> output(size_t(events) * stride);
    for (auto _ : state)
    {
        transform.transform(events, 0, input.data(), output.data(), true, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformMillionEventsTwelvePositions)->Unit(benchmark::kMillisecond);

void BM_InvertMatrixFourteen(benchmark::State& state)
{
    const int n = 14;
    CZarvoEventTransform transform;
    transform.initialize(n, n);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spill(0.0f, 0.2f);
    std::vector<float> matrix(size_t(n * n)), result(size_t(n * n));
    // In a row-by-row 14 x 14 matrix the diagonal lies at every fifteenth index, 0, 15, 30 up to
    // 195.
    for (int i = 0; i < n * n; ++i)
        matrix[size_t(i)] = i % (n + 1) == 0 ? 1.0f : spill(random);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform.invertMatrix(matrix.data(), n, result.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertMatrixFourteen)->Unit(benchmark::kMicrosecond);
} // namespace
