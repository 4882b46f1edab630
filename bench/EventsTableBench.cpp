// The detector's events table (zarvo_detect -o): 110,000 rows of 17 numbers, as the 14-channel 240 s
// recording of docs/testing.md gives them, written by WriteEventsCsv ("Write") beside the floor of a plain
// std::to_chars writer of a table of the same size ("Floor"). The target: Write within 1.3 times Floor.
#include "detect/CZarvoRecordingDetector.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>

namespace
{
ZarvoDetectedEvents Table()
{
    ZarvoDetectedEvents events;
    for (int c = 0; c < 14; ++c)
        events.channels << QStringLiteral("CH%1").arg(c);
    events.columns = 17;
    std::mt19937 random(5);
    std::lognormal_distribution<float> height(6.0f, 1.0f);
    for (int i = 0; i < 110000; ++i)
    {
        for (int c = 0; c < 14; ++c)
            events.rows.push_back(height(random));
        events.rows.push_back(float(i) / 460.0f);
        events.rows.push_back(height(random) * 10.0f);
        events.rows.push_back(8.0f);
    }
    return events;
}

void EventsTableWrite(benchmark::State& state)
{
    const ZarvoDetectedEvents events = Table();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ev.csv"));
    QString error;
    for (auto _ : state)
        if (!ZarvoRecordingDetector::WriteEventsCsv(events, path, error))
            state.SkipWithError(qPrintable(error));
    state.counters["bytes"] = double(QFile(path).size());
}

// The floor: each value by to_chars at its places (ties to even), one buffer, one write.
void EventsTableFloor(benchmark::State& state)
{
    const ZarvoDetectedEvents events = Table();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.csv"));
    std::string text;
    for (auto _ : state)
    {
        text.clear();
        char number[64];
        for (int i = 0; i < events.EventCount(); ++i)
        {
            text.append(number, std::to_chars(number, number + sizeof number, i).ptr);
            for (int c = 0; c < events.columns; ++c)
            {
                text += ',';
                text.append(number, std::to_chars(number, number + sizeof number, double(events.Event(i)[c]),
                                                  std::chars_format::fixed, c == 14 ? 6 : 2)
                                        .ptr);
            }
            text += '\n';
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.data(), qint64(text.size())) < 0)
            state.SkipWithError("cannot write");
    }
    state.counters["bytes"] = double(text.size());
}
} // namespace

BENCHMARK(EventsTableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EventsTableFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
