// The legacy check history log: loading 10,000 plain runs, and reading one run's statistics (targets: 20 ms,
// 10 us).
#include "legacy/engines/check/CZarvoCheckCSVFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
using ZarvoLegacy::CZarvoCheckCSVFile;
using ZarvoLegacy::ZarvoCheckLayout;
using ZarvoLegacy::ZarvoCheckRun;

// The number of rows WriteLog writes is also the count LoadRuns must report and the modulus of the
// run index below, so the three have to change together.
constexpr int kRuns = 10000;

QString WriteLog(const QTemporaryDir& dir)
{
    ZarvoCheckRun run;
    run.date = "05-MAR-2026";
    run.lot = "L4711";
    run.expiration = "12/2027";
    run.serial = "K-0042";
    run.software = "Check";
    run.version = "2.5.1.3";
    run.time = "10:30:00";
    run.totalEvents = 30000;
    run.expected = 1000000;
    for (int m = 0; m < 4; ++m)
    {
        // The averages are set directly and not derived from the replicates: for m = 3 the average
        // is 1000003 while the replicates are 990003, 991003 and 992003.
        run.average[m] = 1000000 + m;
        run.cv[m] = 2.5;
        for (int r = 0; r < 3; ++r)
            run.replicate[r][m] = 990000 + 1000 * r + m;
    }
    const ZarvoCheckLayout& layout = ZarvoCheckLayout::Plain();
    std::string text = layout.GroupHeader() + "\r\n" + layout.ColumnHeader() + "\r\n";
    for (int i = 0; i < kRuns; ++i)
    {
        run.sampleNumber = i;
        // Nothing is added after a row here, unlike after the two header lines, so a row's line
        // end has to come from FormatRow.
        text += CZarvoCheckCSVFile::FormatRow(layout, run);
    }
    const QString path = dir.filePath(QStringLiteral("ZarvoCheckLog.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
    return path;
}

void BM_LegacyCheckLogLoadRuns(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = WriteLog(dir).toStdString();
    CZarvoCheckCSVFile file;
    // Opening happens once, before the timing loop, so an iteration measures LoadRuns alone.
    if (file.OpenAndLoad(path, 2) != 0)
        state.SkipWithError("the log did not open");
    for (auto _ : state)
    {
        if (file.LoadRuns() != 0 || file.GetNumRuns() != kRuns)
            state.SkipWithError("the log did not load");
        benchmark::DoNotOptimize(file.GetNumRuns());
    }
}
BENCHMARK(BM_LegacyCheckLogLoadRuns)->Unit(benchmark::kMillisecond);

void BM_LegacyCheckLogRunStatistics(benchmark::State& state)
{
    QTemporaryDir dir;
    CZarvoCheckCSVFile file;
    file.OpenAndLoad(WriteLog(dir).toStdString(), 2);
    ZarvoCheckRunStatistics statistics{};
    std::string expiration;
    int run = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(file.GetRunStatistics(run, statistics, expiration));
        // Each iteration reads another run; after run 9999 the index goes back to 0, so it stays a
        // valid run number however many iterations are made.
        run = (run + 1) % kRuns;
    }
}
BENCHMARK(BM_LegacyCheckLogRunStatistics)->Unit(benchmark::kMicrosecond);
} // namespace
