// Opening an instrument-check history of 10,000 all-channel runs, and reading one run's statistics.
#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"
#include "check/CZarvoCheckResult.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// Sizes the written history, is the run count Open must report back, and bounds the run index in
// the statistics benchmark, so changing it here keeps all three in step.
constexpr int kRuns = 10000;

QString WriteHistory(const QTemporaryDir& dir)
{
    // One result is reused for the whole file: sampleCounter alone changes from row to row, so the
    // rows differ in that value and nothing else.
    CZarvoCheckResult result;
    result.timeStamp = 1797418200;
    result.beadLot = QStringLiteral("L4711");
    result.softwareName = QStringLiteral("Merivolta");
    result.particles = {950.0f, 1000.0f, 1050.0f};
    for (int c = 0; c < CZarvoCheckHistoryFormat::kChannelCount; ++c) {
        // The offset c keeps the channels apart: channel 2 gets 1002, 1012 and 1022.
        result.channels[c].mfi = {1000.0f + c, 1010.0f + c, 1020.0f + c};
        result.channels[c].count = {3000, 3100, 3200};
        result.channels[c].gain = 2.0f;
        result.channels[c].highVoltage = 600;
        result.channels[c].lowVoltage = 300;
    }
    // Captions, titles and rows must be built from the same mask, or the columns would not line
    // up.
    const int mask = CZarvoCheckHistoryFormat::kAllChannels;
    QByteArray bytes = CZarvoCheckHistoryFormat::CaptionRow(mask) + CZarvoCheckHistoryFormat::TitleRow(mask);
    for (int i = 0; i < kRuns; ++i) {
        result.sampleCounter = i;
        bytes += result.FormatRow(mask);
    }
    const QString path = dir.filePath(QStringLiteral("ZarvoCheckLog.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void BM_CheckHistoryOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteHistory(dir);
    for (auto _ : state) {
        // A new object for each iteration, so that every pass parses the file from scratch.
        CZarvoCheckCSVFile file(0);
        if (file.Open(path, ZarvoRead) != 0 || file.GetNumRuns() != kRuns)
            state.SkipWithError("history did not load");
        benchmark::DoNotOptimize(file.GetNumRuns());
    }
}
BENCHMARK(BM_CheckHistoryOpen)->Unit(benchmark::kMillisecond);

void BM_CheckHistoryRunStatistics(benchmark::State& state)
{
    QTemporaryDir dir;
    CZarvoCheckCSVFile file(0);
    file.Open(WriteHistory(dir), ZarvoRead);
    CheckRunStatistics stats;
    CheckRunInfo info;
    int32_t run = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.GetRunStatistics(run, stats, info));
        // Steps through the runs in order and wraps from 9999 to 0, so the index stays valid for
        // any number of iterations.
        run = (run + 1) % kRuns;
    }
}
BENCHMARK(BM_CheckHistoryRunStatistics)->Unit(benchmark::kMicrosecond);
} // namespace
