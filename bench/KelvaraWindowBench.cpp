// The quantitation window's well details list over all 112 positions and one paint of its plate grid and
// tube view (targets: 5 ms each).
#include "TKelvaraPlatePaint.h"
#include "TKelvaraWellList.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>

using namespace Kelvara;

namespace
{
// Every position known, in groups of three, standards on the first rows.
TEnginePort FullPlate()
{
    TEnginePort port;
    port.GetKVWellInfo = [](int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                            char* label, int size) {
        *type = index < 36 ? Standard : index < 96 ? Unknown : Control;
        *mfi = 100.0f + float(index);
        *quantity = float(index % 7) + 1.0f;
        *dilution = 2.0f;
        *replicate = index / 3;
        std::strncpy(label, "sample", std::size_t(size));
    };
    port.GetAvgQtyForReplicate = [](int index) { return float(index % 5) + 1.0f; };
    port.GetCVQtyForReplicate = [](int index) { return float(index % 3); };
    return port;
}
} // namespace

static void FillWellDetailsOf112Positions(benchmark::State& state)
{
    const TEnginePort port = FullPlate();
    TPlateModel plate;
    for (auto _ : state)
    {
        auto rows = WellDetailsRows(port, plate, int(state.range(0)), true);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(FillWellDetailsOf112Positions)->Arg(SortByRow)->Arg(SortByReplicate)->Unit(benchmark::kMillisecond);

static void PaintPlateGridAndTubeView(benchmark::State& state)
{
    TPlateModel plate;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
        {
            plate.Well(r, c)->SampleCode = uint8_t((r + c) % 6);
            plate.Well(r, c)->Selected = c % 3 == 0;
        }
    QImage grid(380, 264, QImage::Format_ARGB32_Premultiplied);
    QImage tubes(284, 93, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        {
            QPainter painter(&grid);
            PaintPlateGrid(painter, plate, 28, grid.size());
        }
        {
            QPainter painter(&tubes);
            PaintTubeView(painter, plate, tubes.size());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaintPlateGridAndTubeView)->Unit(benchmark::kMillisecond);
