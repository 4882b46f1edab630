// A legacy data set of 1,000,000 events x 10 parameters appended to a session and read back into the
// repository, as the persistence engine writes and reads it (target: under 0.4 s each).
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
using namespace ZarvoLegacy;

constexpr int kEvents = 1000000;
constexpr int kParameters = 10;

void Fill(CZarvoEventRepository& repository)
{
    repository.Create(kParameters);
    for (int e = 0; e < kEvents; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (repository.CreateEventA(event) != 0)
            return;
        for (int p = 0; p < kParameters; ++p)
            event->SetParamValue(p, float(e % 4096) + float(p));
    }
}

int Append(CZarvoFCSSession& session, CZarvoEventRepository& repository)
{
    CZarvoFCSFile* file = nullptr;
    if (session.PrepareToAppend(file) != 0)
        return 1;
    const qint64 p = file->pos();
    ZarvoLegacyDataset::Begin(*file, p, true, "bench.fcs", "bench");
    file->Seek(p, 0); // each component starts from the data set's start
    return WriteEventsFCS(repository, *file);
}

void BM_LegacyAppendMillionEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    CZarvoEventRepository repository;
    Fill(repository);
    int round = 0;
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        const QString path = dir.filePath(QStringLiteral("a%1.fcs").arg(round++));
        const int opened = session.Open(path, 1);
        const int appended = opened == 0 ? Append(session, repository) : -1;
        if (appended != 0)
        {
            state.SkipWithError("append failed");
            return;
        }
        session.Close(QString(), std::string());
    }
}
BENCHMARK(BM_LegacyAppendMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LegacyReadMillionEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.fcs"));
    {
        CZarvoEventRepository repository;
        Fill(repository);
        CZarvoFCSSession session;
        if (session.Open(path, 1) != 0 || Append(session, repository) != 0)
        {
            state.SkipWithError("writing the data set failed");
            return;
        }
        session.Close(QString(), std::string());
    }
    CZarvoEventRepository repository;
    repository.Create(kParameters);
    for (auto _ : state)
    {
        CZarvoFCSSession session;
        CZarvoFCSFile* file = nullptr;
        if (session.Open(path, 0) != 0 || session.PrepareToRead(0, file) != 0 ||
            ReadEventsFCS(repository, *file) != 0 || repository.GetNumEvents() != kEvents)
        {
            state.SkipWithError("read failed");
            return;
        }
    }
}
BENCHMARK(BM_LegacyReadMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
