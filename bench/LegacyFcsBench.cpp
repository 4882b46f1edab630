// The legacy FCS file: indexing a session of 96 data sets of 20,000 events x 10 float parameters (about
// 77 MB, HEADER and TEXT read only), parsing a 16 KB TEXT, and the FCS 2.0 export of 1,000,000 events x 10
// parameters with its integer conversion alone. Files live in /dev/shm where it exists, so that the disk
// is not what is measured.
#include "LegacyConversionBench.h"

#include "legacy/files/CZarvoFCSFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
// The last parameter is the time column, which Dataset fills differently by its position, so TIME
// must stay the last name if a parameter is added.
constexpr int kParameters = 10;
const char* const kNames[kParameters] = {"FS-P",  "SS-P",  "FL1-L", "FL2-L", "FL3-L",
                                         "FL1-P", "FL2-P", "FS-A",  "SS-A",  "TIME"};

// Right-aligns the number with spaces, so Field(58, 8) is six spaces and 58. The width is a
// minimum only: a longer number would lengthen the field and shift the offsets computed around it.
QByteArray Field(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return QByteArray(text);
}

// One of the session writer's data sets: "$NEXTDATA" of ten characters first, "ZRV$" keywords, float DATA;
// notes pad the TEXT to at least textBytes.
QByteArray Dataset(int events, int textBytes)
{
    QByteArray body = "/$NEXTDATA/" + Field(0, 10) + "/ZRV$ASSAYTYPE/SOLVANE/ZRV$SOLVANEDOTPLOTAXIS/1/$SMNO/7/" +
                      "$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/$PAR/" + QByteArray::number(kParameters) + "/$TOT/" +
                      QByteArray::number(events) + "/";
    for (int n = 1; n <= kParameters; ++n)
    {
        const QByteArray p = "$P" + QByteArray::number(n);
        body += p + "B/32/" + p + "R/4096/" + p + "N/" + kNames[n - 1] + "/" + p + "S/Parameter " +
                QByteArray::number(n) + "/";
    }
    for (int note = 0; body.size() < textBytes - 64; ++note)
        body += "ZRV$NOTE" + QByteArray::number(note) + "/operator note " + QByteArray::number(note * 7919) + "/";
    // Both offsets depend on the length of the TEXT they stand in, so nine-character placeholders
    // go in first and are overwritten at equal length. The 11 is the length of "$BEGINDATA/", the
    // 10 further down that of "/$ENDDATA/".
    const qsizetype beginAt = body.size() + 11;
    body += "$BEGINDATA/" + Field(0, 9) + "/$ENDDATA/" + Field(0, 9) + "/";
    // Offsets count from the start of the data set, and the end offsets are inclusive. With a body
    // of 4100 bytes the TEXT spans 58 to 4157 and DATA begins at 4158.
    const long long textEnd = 58 + body.size() - 1;
    const long long dataBegin = textEnd + 1;
    const long long dataEnd = dataBegin + (long long)kParameters * events * 4 - 1;
    body.replace(beginAt, 9, Field(dataBegin, 9));
    body.replace(beginAt + 9 + 10, 9, Field(dataEnd, 9));
    // Ten characters of version and six fields of eight make up the 58 bytes that textEnd counts
    // on.
    const QByteArray header = "FCS3.0    " + Field(58, 8) + Field(textEnd, 8) + Field(dataBegin, 8) +
                              Field(dataEnd, 8) + Field(0, 8) + Field(0, 8);
    QByteArray data((qsizetype)kParameters * events * 4, Qt::Uninitialized);
    char* at = data.data();
    // The loop writes all bytes of the uninitialized array, little-endian as $BYTEORD declares.
    // Event 100, parameter 2 gets (3700 + 22) % 4000 / 3, about 1240.7; its last column gets 100.
    for (int e = 0; e < events; ++e)
    {
        for (int p = 0; p < kParameters; ++p, at += 4)
            qToLittleEndian<float>(p == kParameters - 1 ? float(e % 1000) : float((e * 37 + p * 11) % 4000) / 3.0f,
                                   at);
    }
    return header + body + data;
}

std::unique_ptr<QTemporaryDir> Folder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return std::make_unique<QTemporaryDir>(QDir(shm).exists() ? shm + QStringLiteral("/zarvo-bench-XXXXXX")
                                                              : QDir::tempPath() + QStringLiteral("/zarvo-bench-XXXXXX"));
}

// The data sets chained, each "$NEXTDATA" the distance to the next.
QString WriteChain(const QString& path, int datasets, int events, int textBytes)
{
    const QByteArray one = Dataset(events, textBytes);
    const qsizetype next = one.indexOf("$NEXTDATA/") + 10;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < datasets; ++i)
    {
        QByteArray copy = one;
        // The copies have equal length, so one.size() is the distance to the next, and 0 in the
        // last copy ends the chain. Ten characters replace ten, which keeps the other offsets
        // valid.
        copy.replace(next, 10, Field(i + 1 < datasets ? one.size() : 0, 10));
        if (out.write(copy) != copy.size())
            return {};
    }
    return path;
}

void BM_LegacyFcsOpen96Datasets(benchmark::State& state)
{
    const auto dir = Folder();
    const QString path = WriteChain(dir->filePath("session.fcs"), 96, 20000, 4096);
    for (auto _ : state)
    {
        ZarvoLegacy::CZarvoFCSFile file;
        if (file.Open(path, 0) != 0 || file.GetNumDatasets() != 96)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(file.GetNumDatasets());
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_LegacyFcsOpen96Datasets)->Unit(benchmark::kMillisecond);

void BM_LegacyFcsParse16KBText(benchmark::State& state)
{
    const auto dir = Folder();
    const QString path = WriteChain(dir->filePath("text.fcs"), 1, 100, 16384);
    ZarvoLegacy::CZarvoFCSFile file;
    if (file.Open(path, 0) != 0)
        state.SkipWithError("open failed");
    for (auto _ : state)
    {
        if (file.ParseDataset(0) != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(file.GetKeywordCount());
    }
    state.counters["keywords"] = double(file.GetKeywordCount());
}
BENCHMARK(BM_LegacyFcsParse16KBText)->Unit(benchmark::kMicrosecond);

void BM_LegacyFcsExport1MEvents(benchmark::State& state)
{
    const auto dir = Folder();
    const QString path = WriteChain(dir->filePath("big.fcs"), 1, 1000000, 4096);
    ZarvoLegacy::CZarvoFCSFile file;
    if (file.Open(path, 0) != 0)
        state.SkipWithError("open failed");
    // The file deleted between exports is not the run.fcs passed in but run_0007.FCS; the number
    // matches the data set's $SMNO of 7.
    const QString target = dir->filePath("run_0007.FCS");
    for (auto _ : state)
    {
        if (file.ExportFCS20(0, dir->filePath("run.fcs")) != 0)
            state.SkipWithError("export failed");
        // Deleting is kept out of the measured time, and the next export again starts without its
        // target file.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LegacyFcsExport1MEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LegacyFcsConversion1MEvents(benchmark::State& state)
{
    // The data set is built in full before the measurement starts, so its construction is not
    // timed.
    MeasureIntegerConversion(state, Dataset(1000000, 4096));
}
BENCHMARK(BM_LegacyFcsConversion1MEvents)->Unit(benchmark::kMillisecond);
} // namespace
