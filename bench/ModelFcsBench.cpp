// Runs as FCS data sets, on tmpfs: opening a 1,000,000 x 20 float data set beside reading its bytes (within
// 1.3x; also compensated by its own spill-over, each printing the byte read as its floor and the bound), writing it as FCS 3.0 beside writing its bytes (within 2x), writing it as FCS 2.0 (under 100 ms) and
// opening 96 data sets of 10,000 events (under 300 ms).
#include "model/TRunItem.h"
#include "model/TSession.h"

#include "tests/main/model/FcsTestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Generates FCS files in a temporary folder and times reading and writing them through TRunItem,
// with plain reads and writes of the same bytes for comparison. LargeFile owns the folder and its
// one large file; LargeRun adds an open session and the run read from it, for the benchmarks that
// write. The order of these twenty names fixes the parameter numbers in each data set.
const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "RED-B-HLin",
                                  "NIR-B-HLin", "RED-R-HLin", "NIR-R-HLin", "GRN-V-HLin", "YEL-V-HLin",
                                  "FSC-HLog", "SSC-HLog", "GRN-B-HLog", "YEL-B-HLog", "RED-B-HLog",
                                  "FSC-A",    "SSC-A",    "FSC-W",      "SSC-W",      "Time"};

// Values lie event after event, so i / 20 is the event number, and that 20 must equal the number
// of names. Index 20, the first value of the second event, gives (140 + 13) % 1021 + 0.5 = 153.5.
// The results run from 0.5 to 1020.5, so none is zero or negative.
std::vector<float> values(int events)
{
    std::vector<float> v(size_t(events) * size_t(kNames.size()));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float((i * 7 + i / 20 * 13) % 1021) + 0.5f;
    return v;
}

// The file's own logarithmic parameters carry their decades, as the acquisition writes them.
fcstest::DataSet logarithmic(fcstest::DataSet set)
{
    // FCS numbers parameters from 1 and the list from 0: "FSC-HLog" at index 10 gets $P11E. The
    // value "4,1" means four decades starting at 1.
    for (int i = 0; i < kNames.size(); ++i)
    {
        if (kNames[i].endsWith("-HLog"))
            fcstest::setKeyword(set, "$P" + QByteArray::number(i + 1) + "E", "4,1");
    }
    return set;
}

QString folder()
{
    // Shared memory, where it exists, keeps disk speed out of the times. QTemporaryDir replaces
    // the X's with a unique ending.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zarvo-model-fcs-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/zarvo-model-fcs-XXXXXX");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, and truncating keeps the tail of a longer earlier file
    // from surviving.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every data set of the chain into runs of one session; the number read, or -1.
int openAll(const QString& path)
{
    // The session is declared before the runs, so it is destroyed after them.
    fcstest::FileSession session(path);
    std::vector<std::unique_ptr<TRunItem>> runs;
    qint64 offset = 0;
    for (;;)
    {
        auto run = std::make_unique<TRunItem>();
        if (run->readDataSet(offset, &session) != 0)
            return -1;
        // The next offset is relative to the current data set, hence the sum, and 0 marks the last
        // one. It is read before the run is moved into the list, and tested only afterwards so
        // that the last set is counted too.
        const qint64 next = run->nextDataOffset();
        offset += next;
        runs.push_back(std::move(run));
        if (next == 0)
            return int(runs.size());
    }
}

struct LargeFile
{
    // The path is built from the folder, so the folder must be declared first. Destroying the
    // object deletes the folder and everything written into it.
    QTemporaryDir dir{folder()};
    QString path = dir.filePath(QStringLiteral("large.fcs"));
    qint64 size = 0;
    explicit LargeFile(const fcstest::Pairs& extra = {})
    {
        const QByteArray bytes =
            fcstest::buildFile({logarithmic(fcstest::floatDataSet(kNames, values(1000000), extra))});
        size = bytes.size();
        writeFile(path, bytes);
    }
};

// One read of the file's bytes into a buffer of their size.
void readBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // The buffer is left unfilled so that clearing it does not add to the time of the read.
    QByteArray bytes(qsizetype(f.size()), Qt::Uninitialized);
    benchmark::DoNotOptimize(f.read(bytes.data(), bytes.size()));
}

// The fastest of three reads of the file's bytes, in milliseconds: the floor of opening it.
double byteReadMs(const QString& path)
{
    double best = 0;
    for (int i = 0; i < 3; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        readBytes(path);
        const double ms = timer.nsecsElapsed() / 1e6;
        // The first round sets the value outright, since the starting 0 would otherwise win every
        // comparison.
        best = i == 0 ? ms : std::min(best, ms);
    }
    return best;
}

void OpenLarge(benchmark::State& state, const LargeFile& file)
{
    for (auto _ : state)
    {
        if (openAll(file.path) != 1)
        {
            state.SkipWithError("the data set was not read");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    // The floor is measured after the timed loop, on the same file. A floor of 40 ms gives a bound
    // of 52 ms.
    const double floor = byteReadMs(file.path);
    state.counters["floor_ms"] = floor;
    state.counters["bound_ms"] = 1.3 * floor;
}

void BM_ModelFcsOpen1Mx20(benchmark::State& state)
{
    // The temporary file object lives until the call returns, so its folder is there for the whole
    // measurement.
    OpenLarge(state, LargeFile());
}
BENCHMARK(BM_ModelFcsOpen1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compensated: the shown events computed while the file is read, the raw values left in the file.
void BM_ModelFcsOpenCompensated1Mx20(benchmark::State& state)
{
    // The keyword holds the count, the three names and then the matrix row by row: the first row,
    // 1, 0.2, 0.05, spills 20% of GRN-B into YEL-B and 5% into RED-B.
    OpenLarge(state, LargeFile({qMakePair(QByteArray("$SPILLOVER"),
                                          QByteArray("3,GRN-B-HLin,YEL-B-HLin,RED-B-HLin,1,0.2,0.05,0.1,1,0.15,"
                                                     "0.02,0.3,1"))}));
}
BENCHMARK(BM_ModelFcsOpenCompensated1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelFcsReadBytes1Mx20(benchmark::State& state)
{
    const LargeFile file;
    for (auto _ : state)
        readBytes(file.path);
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_ModelFcsReadBytes1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The members depend on each other in this order: the session opens the file's path and the run is
// read through the session. They are destroyed in reverse, so the folder goes last.
struct LargeRun
{
    LargeFile file;
    fcstest::FileSession session{file.path};
    TRunItem run;
    bool ok = run.readDataSet(0, &session) == 0;
};

void BM_ModelFcsWriteFcs3_1Mx20(benchmark::State& state)
{
    LargeRun large;
    const QString path = large.file.dir.filePath(QStringLiteral("out3.fcs"));
    for (auto _ : state)
    {
        // Opening, truncating and closing the output are part of each measured round, the closing
        // through the destructor.
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray text;
        if (!large.ok || large.run.writeFcs3(&out, 0, text, {}, {}, false, false) < 0)
        {
            state.SkipWithError("the data set was not written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * large.file.size);
}
BENCHMARK(BM_ModelFcsWriteFcs3_1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelFcsWriteBytes1Mx20(benchmark::State& state)
{
    const LargeFile file;
    QFile in(file.path);
    in.open(QIODevice::ReadOnly);
    // The bytes are loaded before the loop, so only the writing is timed.
    const QByteArray bytes = in.readAll();
    const QString path = file.dir.filePath(QStringLiteral("copy.fcs"));
    for (auto _ : state)
        writeFile(path, bytes);
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_ModelFcsWriteBytes1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelFcsWriteFcs2_1Mx20(benchmark::State& state)
{
    LargeRun large;
    const QString path = large.file.dir.filePath(QStringLiteral("out2.fcs"));
    for (auto _ : state)
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray text;
        if (!large.ok || large.run.writeFcs2(&out, text, false) < 0)
        {
            state.SkipWithError("the data set was not written");
            break;
        }
    }
}
BENCHMARK(BM_ModelFcsWriteFcs2_1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The channel conversion alone, without the file.
void BM_ModelFcsConvertFcs2_1Mx20(benchmark::State& state)
{
    LargeRun large;
    for (auto _ : state)
        benchmark::DoNotOptimize(large.run.convertToFcs2Data(large.run.parameterCount() - 1));
}
BENCHMARK(BM_ModelFcsConvertFcs2_1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelFcsOpen96x10000(benchmark::State& state)
{
    QTemporaryDir dir(folder());
    const QString path = dir.filePath(QStringLiteral("plate.fcs"));
    QList<fcstest::DataSet> sets;
    // The events are generated once and used by all 96 sets, which differ only in well and sample
    // name.
    const std::vector<float> events = values(10000);
    for (int i = 0; i < 96; ++i)
    {
        // Twelve wells to a row, the column padded to two digits: 0 gives A01, 13 gives B02 and 95
        // gives H12.
        const QByteArray well = QByteArray(1, char('A' + i / 12)) + QByteArray::number(i % 12 + 1).rightJustified(2, '0');
        sets.append(logarithmic(
            fcstest::floatDataSet(kNames, events, {{"$WELLID", well}, {"ZRV$SAMPLEID", "Sample " + well}})));
    }
    writeFile(path, fcstest::buildFile(sets));
    for (auto _ : state)
    {
        if (openAll(path) != 96)
        {
            state.SkipWithError("the plate was not read");
            break;
        }
    }
}
BENCHMARK(BM_ModelFcsOpen96x10000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
