// List-mode CSV export of a group: one run of 1,000,000 events of 20 parameters (target 3 s).
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Times the CSV export of a run that is built in memory instead of read from a file. TExportRun
// fills its base's parameter list, event bytes and counts itself, and the benchmark puts it into a
// group through an item and exports that item to a new file each round.
class TExportRun : public TRunItem
{
public:
    TExportRun(int events, int parameters)
    {
        for (int p = 0; p < parameters; ++p)
        {
            TParamInfo info;
            info.name = QStringLiteral("P%1-HLin").arg(p + 1);
            info.bytes = 4;
            info.bits = 32;
            info.range = 100000.0;
            // Each value is a 4-byte float, so parameter p starts at 4 * p; with 20 parameters the
            // last starts at 76 and an event takes 80 bytes.
            info.byteOffset = int16_t(4 * p);
            mParameters.append(info);
        }
        mEventSize = 4 * parameters;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(0.0f, 100000.0f);
        std::vector<float> data(size_t(events) * size_t(parameters));
        for (float& v : data)
            v = value(random);
        // This constructor copies the bytes, so the vector may go out of scope afterwards.
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mEventCount = events;
    }
};

void BM_ListModeExport_1M_x20(benchmark::State& state)
{
    auto* run = new TExportRun(1000000, 20);
    TGroup group;
    auto* item = new TGroupItem(run);
    group.appendChild(item);
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state)
    {
        const QString path = dir.filePath(QStringLiteral("export%1.csv").arg(round++));
        benchmark::DoNotOptimize(group.exportListModeData(path, {item}));
        // Deleting the exported file is kept out of the measured time, and stops large files from
        // piling up over the rounds.
        state.PauseTiming();
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        state.ResumeTiming();
    }
    delete item;
    delete run;
}
BENCHMARK(BM_ListModeExport_1M_x20)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
