// FCS sessions on tmpfs: appending one data set of 1,000,000 events x 20 parameters (target under 400 ms),
// reading it back (under 600 ms) and opening a session of 384 data sets (under 50 ms).
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"

#include "sim/fixtures/SessionTestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The position in this list is the parameter number passed to Value. The byte counts of the append
// and read benchmarks write its length, 20, as a plain number, so a change here must be made there
// too.
const QStringList kNames = {"FSC-HLin", "SSC-HLin", "FL1-HLin", "FL2-HLin", "FL3-HLin",
                            "FL4-HLin", "FL5-HLin", "FSC-HLog", "SSC-HLog", "FL1-HLog",
                            "FL2-HLog", "FL3-HLog", "FL4-HLog", "FL5-HLog", "FSC-A",
                            "SSC-A",    "FL1-A",    "FSC-W",    "SSC-W",    "TIME"};

float Value(int event, int parameter)
{
    // Repeatable values from 0.5 to 1020.5, never zero or negative: event 200 of parameter 3 gives
    // 1439 % 1021 = 418, so 418.5. Whole numbers plus a half of this size are exact in a float.
    return float((event * 7 + parameter * 13) % 1021) + 0.5f;
}

// A folder on tmpfs that also holds the sessions' "Samples" folder (through ZARVO_ROOT).
class Folder
{
public:
    Folder()
        : m_dir(QDir(QStringLiteral("/dev/shm")).exists()
                    ? QStringLiteral("/dev/shm/zarvo-session-XXXXXX")
                    : QDir::tempPath() + QStringLiteral("/zarvo-session-XXXXXX")),
          m_savedRoot(qgetenv("ZARVO_ROOT"))
    {
        qputenv("ZARVO_ROOT", m_dir.path().toLocal8Bit());
    }
    // Runs before m_dir is destroyed, so ZARVO_ROOT no longer names the folder when that is
    // removed. qgetenv gives an empty array for an unset and for an empty variable alike, so both
    // end up unset.
    ~Folder()
    {
        if (m_savedRoot.isEmpty())
            qunsetenv("ZARVO_ROOT");
        else
            qputenv("ZARVO_ROOT", m_savedRoot);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void ClearSamples() const
    {
        QDir samples(Path(QStringLiteral("Samples")));
        // Removes plain files only and leaves subfolders. If there is no "Samples" folder the list
        // is empty and nothing happens.
        for (const QString& name : samples.entryList(QDir::Files))
            samples.remove(name);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedRoot;
};

void BM_SessionAppendDataset1Mx20(benchmark::State& state)
{
    const Folder folder;
    CZarvoEventRepository repository(false);
    FillRepository(repository, kNames, 1000000, Value);
    const QString path = folder.Path(QStringLiteral("append.fcs"));
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        session.Open(path, ZarvoCreate);
        if (AppendSample(session, repository, 1) != 0)
        {
            // SkipWithError marks the run as failed but does not leave a range-based loop, so the
            // break is needed here and in the loops below.
            state.SkipWithError("the data set was not written");
            break;
        }
        session.Close({}, {}, {}, false);
    }
    // The 4 is the size of a float: 80,000,000 bytes of event data per pass, without headers.
    state.SetBytesProcessed(state.iterations() * qint64(1000000) * 20 * 4);
}
// Wall-clock time is used because time spent waiting for files does not count as CPU time.
BENCHMARK(BM_SessionAppendDataset1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionReadDataset1Mx20(benchmark::State& state)
{
    const Folder folder;
    const QString path = folder.Path(QStringLiteral("read.fcs"));
    {
        // The writing repository and session live in a block of their own, so both are gone before
        // the file is opened for reading.
        CZarvoEventRepository repository(false);
        FillRepository(repository, kNames, 1000000, Value);
        CZarvoFCSSession session;
        session.Open(path, ZarvoCreate);
        AppendSample(session, repository, 1);
        session.Close({}, {}, {}, false);
    }
    CZarvoEventRepository repository(false);
    repository.Create(int(kNames.size()), false);
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        session.Open(path, ZarvoRead);
        // The repository is reused from pass to pass, so the exact count also checks that a read
        // replaces the earlier events: adding to them would give 2,000,000 on the second pass. The
        // file's single data set, appended with number 1, is read with index 0.
        if (ReadSample(session, 0, repository) != 0 || repository.GetNumEvents() != 1000000)
        {
            state.SkipWithError("the data set was not read");
            break;
        }
        session.Close({}, {}, {}, false);
    }
    state.SetBytesProcessed(state.iterations() * qint64(1000000) * 20 * 4);
}
BENCHMARK(BM_SessionReadDataset1Mx20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plate session: 384 samples of 10,000 events x 20 parameters (about 300 MB), closed once.
QString PlateSession(const Folder& folder)
{
    const QString path = folder.Path(QStringLiteral("plate.fcs"));
    CZarvoEventRepository repository(false);
    // One repository of 10,000 events serves for all 384 samples, so the events are generated only
    // once. The event data comes to 384 x 10,000 x 20 x 4 = 307,200,000 bytes.
    FillRepository(repository, kNames, 10000, Value);
    CZarvoFCSSession session;
    session.Open(path, ZarvoAppend);
    for (int i = 1; i <= 384; ++i)
        AppendSample(session, repository, i);
    // An empty path stands for a failed close; the two opening benchmarks test for it before they
    // use the path.
    return session.Close({}, QStringLiteral("log"), {}, false) == 0 ? path : QString();
}

void BM_SessionOpen384(benchmark::State& state)
{
    const Folder folder;
    const QString path = PlateSession(folder);
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        if (path.isEmpty() || session.Open(path, ZarvoRead) != 0 || session.GetNumDatasets() != 384)
        {
            state.SkipWithError("the session did not open");
            break;
        }
        session.Close({}, {}, {}, false);
    }
}
BENCHMARK(BM_SessionOpen384)->Unit(benchmark::kMillisecond)->UseRealTime();

// Appending to it first copies the whole file to the working copy.
void BM_SessionOpenForAppend384(benchmark::State& state)
{
    const Folder folder;
    const QString path = PlateSession(folder);
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        if (path.isEmpty() || session.Open(path, ZarvoAppend) != 0 || session.GetNumDatasets() != 384)
        {
            state.SkipWithError("the session did not open");
            break;
        }
        state.PauseTiming();
        session.CloseOnError();
        // Clearing the folder between passes keeps working copies of some 300 MB from collecting
        // in memory-backed storage. It is untimed, like the closing, because only the opening is
        // measured.
        folder.ClearSamples();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SessionOpenForAppend384)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closing an appending session rebuilds the whole file and copies it over the parent.
void BM_SessionClose384(benchmark::State& state)
{
    const Folder folder;
    const QString path = PlateSession(folder);
    for (auto _ : state)
    {
        // Opening has its own benchmark above, so it is kept out of this time. No data set is
        // added before the close, so each pass works on the same 384 samples.
        state.PauseTiming();
        CZarvoFCSSession session;
        session.Open(path, ZarvoAppend);
        state.ResumeTiming();
        if (session.Close({}, QStringLiteral("log"), {}, false) != 0)
        {
            state.SkipWithError("the session did not close");
            break;
        }
    }
}
BENCHMARK(BM_SessionClose384)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
