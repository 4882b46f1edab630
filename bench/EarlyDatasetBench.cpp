// The early generation's data sets: 1,000,000 events of 10 parameters written behind a data set's TEXT
// (target at most 0.5 s) and read back (at most 0.3 s), and their FCS 2.0 export, whose integer
// conversion of 40 MB of DATA is to take at most 0.2 s.
#include "generations/early/CZarvoEventRepositoryEarly.h"

#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Filled builds one repository in memory and Write puts it into an FCS file, its TEXT before its
// events. The append benchmark times Write itself; the other two call it once as preparation, then
// time reading the file back into a second repository or exporting it. Each benchmark works in its
// own temporary directory.
constexpr int kParameters = 10;
constexpr int kEvents = 1000000;

std::unique_ptr<CZarvoEventRepositoryEarly> Filled()
{
    auto r = std::make_unique<CZarvoEventRepositoryEarly>(false);
    r->Create(kParameters, false);
    for (int p = 0; p < kParameters; ++p)
        r->SetParameterName(p, QString("Parameter %1").arg(p), p % 2 ? QString("FL%1-PL").arg(p) : QString("FL%1-P").arg(p),
                            false, false);
    for (int e = 0; e < kEvents; ++e)
    {
        float* row = nullptr;
        r->CreateEventA(row);
        // Whole numbers from 0 to 4095 that differ by event and parameter: event 1000, parameter 3
        // gives 7039 % 4096 = 2943.
        for (int p = 0; p < kParameters; ++p)
            row[p] = float((e * 7 + p * 13) % 4096);
    }
    return r;
}

// The order matters: the file is created, its TEXT opened and extended, and the position set back
// to the start before the events are written.
void Write(CZarvoEventRepositoryEarly& r, const QString& path)
{
    CZarvoFCSFile file;
    file.Open(path, ZarvoCreate);
    CZarvoKeywordWriter::Target target;
    CZarvoKeywordWriter::OpenTarget(&file, true, target);
    CZarvoKeywordWriter pairs;
    pairs.Add("$NEXTDATA", QByteArrayView("         0"));
    pairs.Add("$SMNO", QByteArrayView("1"));
    CZarvoKeywordWriter::AppendToText(&file, target, pairs.Text());
    file.Seek(0, 0);
    r.WriteEventsFCS(&file);
}
} // namespace

static void BM_EarlyAppendEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    auto r = Filled();
    for (auto _ : state)
        Write(*r, dir.filePath("a.fcs"));
}
BENCHMARK(BM_EarlyAppendEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_EarlyReadBackEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    // The filled repository is a temporary, freed at the end of this statement, before the reading
    // starts.
    Write(*Filled(), dir.filePath("a.fcs"));
    CZarvoEventRepositoryEarly back(false);
    back.Create(kParameters, false);
    for (auto _ : state)
    {
        CZarvoFCSFile file;
        // The cast makes the name lookup start in CZarvoFile, past any Open of the derived class
        // that would hide it.
        static_cast<CZarvoFile&>(file).Open(dir.filePath("a.fcs"), ZarvoRead);
        // The repository is reused in each pass, so the exact count also shows that a pass
        // replaced the events of the one before instead of adding to them.
        if (back.ReadEventsFCS(&file) != 0 || back.GetNumEvents() != kEvents)
            state.SkipWithError("not read back");
    }
}
BENCHMARK(BM_EarlyReadBackEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_EarlyExportFCS20(benchmark::State& state)
{
    QTemporaryDir dir;
    Write(*Filled(), dir.filePath("a.fcs"));
    CZarvoFCSFile file;
    file.Open(dir.filePath("a.fcs"), ZarvoRead);
    for (auto _ : state)
    {
        const QString target = dir.filePath("x_0001.FCS");
        // Removing the last pass's export is kept out of the time. Write permission is given
        // first, as a read-only file cannot be removed on some platforms; in the first pass there
        // is nothing to remove.
        state.PauseTiming();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(target);
        state.ResumeTiming();
        if (file.ExportFCS20(0, dir.filePath("x"), -1) != 0)
            state.SkipWithError("not exported");
    }
}
BENCHMARK(BM_EarlyExportFCS20)->Unit(benchmark::kMillisecond)->Iterations(5);
