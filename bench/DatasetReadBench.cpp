// Reading a data set into a new repository, as opening a data set does (target: within 1.5 times the time of
// reading the file's bytes into memory), for 1,000,000 events of 20 parameters and for 100,000 events. The
// "resident MB" counter is the memory the new repository holds after the read. For comparison: the bytes
// read into new memory and into memory already there, and the read into a repository whose pool exists.
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace
{
constexpr int kParameters = 20;

QByteArray Field(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return QByteArray(text);
}

// One data set of events x 20 float parameters written by the repository itself, in a folder kept for the
// whole run; its path.
QString Dataset(int events)
{
    static QTemporaryDir folder;
    static std::map<int, QString> made;
    if (made.count(events))
        return made[events];
    const QString path = folder.filePath(QStringLiteral("events%1.fcs").arg(events));
    const QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(kParameters) + "/";
    const QByteArray target = "FCS3.0    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) +
                              Field(0, 8) + Field(0, 8) + Field(0, 8) + text;
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(target);
    }
    CZarvoEventRepository source(false);
    source.SetPoolSize(events);
    source.Create(kParameters, false);
    for (int p = 0; p < kParameters; ++p)
        source.SetParameterName(p, QStringLiteral("Parameter %1").arg(p), QStringLiteral("P%1").arg(p), false, false);
    float* row = nullptr;
    for (int e = 0; e < events && source.CreateEventA(row) == 0; ++e)
    {
        for (int p = 0; p < kParameters; ++p)
            row[p] = float(e % 1000) + float(p);
    }
    CZarvoFCSFile file;
    file.Open(path, ZarvoUpdate);
    source.WriteEventsFCS(&file);
    made[events] = path;
    return path;
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void ReadIntoNewRepository(benchmark::State& state)
{
    const QString path = Dataset(int(state.range(0)));
    double held = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const double before = ResidentMB();
        state.ResumeTiming();
        CZarvoFCSFile file;
        CZarvoEventRepository repository(false);
        if (file.Open(path, ZarvoRead) != 0 || file.SeekToDataset(0) != 0 || repository.ReadEventsFCS(&file) != 0 ||
            repository.GetNumEvents() != state.range(0))
        {
            state.SkipWithError("the data set was not read");
            return;
        }
        benchmark::DoNotOptimize(repository.GetEventList());
        state.PauseTiming();
        held = ResidentMB() - before;
        state.ResumeTiming();
    }
    state.counters["resident MB"] = held;
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// The floor: the file's bytes read into newly allocated memory.
void ReadFileBytes(benchmark::State& state)
{
    const QString path = Dataset(int(state.range(0)));
    for (auto _ : state)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        {
            state.SkipWithError("the file was not opened");
            return;
        }
        const qint64 size = file.size();
        std::unique_ptr<char[]> bytes(new char[size_t(size)]);
        if (file.read(bytes.get(), size) != size)
        {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// The same file's bytes read again into memory that is already there: a plain copy from the page cache.
void ReadFileBytesIntoExistingMemory(benchmark::State& state)
{
    const QString path = Dataset(int(state.range(0)));
    const qint64 size = QFile(path).size();
    std::unique_ptr<char[]> bytes(new char[size_t(size)]());
    for (auto _ : state)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(bytes.get(), size) != size)
        {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// A repository that already holds a pool of the data set's shape, as for the next data set of a session.
void ReadIntoExistingRepository(benchmark::State& state)
{
    const QString path = Dataset(int(state.range(0)));
    CZarvoEventRepository repository(false);
    for (auto _ : state)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0 || file.SeekToDataset(0) != 0 || repository.ReadEventsFCS(&file) != 0)
        {
            state.SkipWithError("the data set was not read");
            return;
        }
        benchmark::DoNotOptimize(repository.GetEventList());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
} // namespace

BENCHMARK(ReadIntoNewRepository)->Arg(1000000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadIntoExistingRepository)->Arg(1000000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileBytes)->Arg(1000000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileBytesIntoExistingMemory)->Arg(1000000)->Arg(100000)->Unit(benchmark::kMillisecond);
