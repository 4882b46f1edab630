// The FCS 2.0 export's integer conversion of one float data set held in memory, measured alone: the
// legacy benches of both generations time it on their own data sets.
#pragma once

#include "files/ZarvoFcs20Conversion.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/early/ZarvoEarlyFcs20.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

inline void MeasureIntegerConversion(benchmark::State& state, const QByteArray& dataset)
{
    ZarvoFcsFormat::ReadOptions options;
    ZarvoFcsFormat::Header header;
    QString reason;
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    ZarvoFcsFormat::DatasetLayout layout;
    if (dataset.size() < 58 ||
        ZarvoFcsFormat::ParseHeader(QByteArrayView(dataset).first(58), options, header, reason) != 0 ||
        !ZarvoFcsFormat::SplitText(dataset.mid(header.textBegin + 1, header.textEnd - header.textBegin), '/', true,
                                   pairs) ||
        ZarvoFcsFormat::ResolveLayout(0, header, '/', pairs, dataset.size(), options, layout, reason) != 0)
    {
        state.SkipWithError("no layout");
        return;
    }
    for (auto _ : state)
    {
        QByteArray output;
        if (ZarvoFcsFormat::IntegerConversion(dataset, layout, pairs, &ZarvoEarlyFcs20::Form(), -1, output,
                                              reason) != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(output.constData());
    }
    state.counters["bytes"] = double(layout.data.end - layout.data.begin + 1);
}
