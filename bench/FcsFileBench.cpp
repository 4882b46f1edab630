// Opening and indexing a session-sized FCS file: 384 small data sets chained by $NEXTDATA.
#include "files/CZarvoFCSFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr int kDatasets = 384;
constexpr int kParameters = 20;
constexpr int kEvents = 100;

// Right-aligns the number in blanks, so Field(58, 8) is six blanks and 58. A number with more
// digits than the width is not cut but widens the field, which would shift all that follows it.
QByteArray Field(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return QByteArray(text);
}

// A data set shaped like the suite's own: fixed-width offset keywords, parameter keywords, float DATA.
QByteArray Dataset(int index)
{
    QByteArray body = "/$NEXTDATA/" + Field(0, 10) + "/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/" +
                      "ZRV$SAMPLECOUNTER/" + QByteArray::number(index) + "/$FIL/runs\\plate.fcs/" +
                      "$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/$PAR/" + QByteArray::number(kParameters) + "/";
    for (int n = 1; n <= kParameters; ++n)
    {
        const QByteArray p = "$P" + QByteArray::number(n);
        body += p + "B/32/" + p + "R/4096/" + p + "S/Parameter " + QByteArray::number(n) + " long name/" + p +
                "N/FL" + QByteArray::number(n) + "-A/" + p + "E/0.0,0.0/ZRV$PARAM" + QByteArray::number(n) +
                "TYPE/2/";
    }
    body += "$DATE/17-DEC-2024 /$TOT/" + QByteArray::number(kEvents) + "/ZRV$TIMESCALE/60/";
    // 11 is the length of "$BEGINDATA/", so this is where the value's nine places start. They are
    // filled in later, as the offsets depend on the length of the text that holds them.
    const qsizetype beginAt = body.size() + 11;
    body += "$BEGINDATA/" + Field(0, 9) + "/$ENDDATA/" + Field(0, 9) + "/";
    // The header takes 58 bytes: 10 for the version and six offsets of 8. Ends are inclusive,
    // hence the -1: the 8,000 data bytes run from dataBegin to dataBegin + 7,999.
    const long long textEnd = 58 + body.size() - 1;
    const long long dataBegin = textEnd + 1;
    const long long dataEnd = dataBegin + kParameters * kEvents * 4 - 1;
    body.replace(beginAt, 9, Field(dataBegin, 9));
    // Skips the nine places of the first value and the ten characters of "/$ENDDATA/". Both
    // replacements keep the length of the body, so textEnd stays right.
    body.replace(beginAt + 9 + 10, 9, Field(dataEnd, 9));
    const QByteArray header = "FCS3.0    " + Field(58, 8) + Field(textEnd, 8) + Field(dataBegin, 8) +
                              Field(dataEnd, 8) + Field(0, 8) + Field(0, 8);
    return header + body + QByteArray(kParameters * kEvents * 4, '\x01');
}

// Chains the data sets in memory and writes them at once; an empty path is returned if the file
// cannot be opened or written in full.
QString MakeSession(const QString& folder)
{
    QByteArray file;
    qsizetype previousNext = -1;
    qsizetype previousStart = 0;
    for (int i = 0; i < kDatasets; ++i)
    {
        const qsizetype start = file.size();
        // $NEXTDATA counts from the start of its own data set, not of the file, and is known only
        // once the next set begins. The last set keeps its 0, which ends the chain.
        if (previousNext >= 0)
            file.replace(previousNext, 10, Field(start - previousStart, 10));
        file += Dataset(i);
        // 10 is the length of "$NEXTDATA/". The search starts at the new set, as the earlier ones
        // hold the same keyword.
        previousNext = start + file.mid(start).indexOf("$NEXTDATA/") + 10;
        previousStart = start;
    }
    const QString path = folder + QStringLiteral("/session.fcs");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return {};
    return path;
}

std::unique_ptr<QTemporaryDir> SessionFolder()
{
    // /dev/shm is held in memory on Linux, which keeps disk speed out of the timing where it
    // exists.
    const QString shm = QStringLiteral("/dev/shm");
    return std::make_unique<QTemporaryDir>(QDir(shm).exists()
                                               ? shm + QStringLiteral("/zarvo-bench-XXXXXX")
                                               : QDir::tempPath() + QStringLiteral("/zarvo-bench-XXXXXX"));
}

void BM_FcsOpenIndex384(benchmark::State& state)
{
    // The folder is deleted with this object, so it has to outlive the loop.
    const auto folder = SessionFolder();
    const QString path = MakeSession(folder->path());
    for (auto _ : state)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0 || file.GetNumDatasets() != kDatasets)
        {
            state.SkipWithError("the session file did not index");
            break;
        }
        benchmark::DoNotOptimize(file.GetNumDatasets());
    }
}
BENCHMARK(BM_FcsOpenIndex384)->Unit(benchmark::kMillisecond);

void BM_FcsOpenIndexParseAll384(benchmark::State& state)
{
    const auto folder = SessionFolder();
    const QString path = MakeSession(folder->path());
    for (auto _ : state)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0)
        {
            state.SkipWithError("the session file did not index");
            break;
        }
        for (int i = 0; i < file.GetNumDatasets(); ++i)
            file.ParseDataset(i);
        benchmark::DoNotOptimize(file.GetKeywords().size());
    }
}
BENCHMARK(BM_FcsOpenIndexParseAll384)->Unit(benchmark::kMillisecond);
} // namespace
