// The worklist editor's binary file: saving and loading a 384-well worklist, every well marked (target
// 1 ms each); its CSV: importing the 107-line export of a marked plate (target 10 ms).
#include "TEditorWorklist.h"
#include "TTrovlaneCsv.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// Makes the worklist that the save and load benchmarks share. Rows and columns count from 1 here,
// so 16 x 24 covers the 384 wells.
std::unique_ptr<TEditorWorklist> Marked384()
{
    auto worklist = std::make_unique<TEditorWorklist>(1);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    for (int row = 1; row <= 16; ++row)
        for (int column = 1; column <= 24; ++column)
            worklist->Plate->GetWell(row, column)->Acquire = true;
    return worklist;
}

void BM_TrovlaneSave384(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.zwl");
    auto worklist = Marked384();
    for (auto _ : state)
        worklist->SaveToFile(path);
}
BENCHMARK(BM_TrovlaneSave384)->Unit(benchmark::kMicrosecond);

void BM_TrovlaneLoad384(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.zwl");
    // Written once before the loop, so the iterations time loading alone; the temporary worklist
    // is gone after this statement.
    Marked384()->SaveToFile(path);
    for (auto _ : state)
    {
        // The worklist is freed at the end of each iteration, so its destruction is part of the
        // measured time.
        auto worklist = TEditorWorklist::CreateFromFile(path);
        benchmark::DoNotOptimize(worklist.get());
    }
}
BENCHMARK(BM_TrovlaneLoad384)->Unit(benchmark::kMicrosecond);

void BM_TrovlaneImportCsv(benchmark::State& state)
{
    TEditorWorklist worklist(0);
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
        {
            TWell& well = *worklist.Plate->GetWell(row, column);
            well.Acquire = true;
            // The comma inside the ID is deliberate work for the CSV code: the field has to be
            // quoted or escaped to come back as one.
            well.SampleID = QStringLiteral("sample, %1-%2").arg(row).arg(column);
        }
    // Exported once into memory, so the loop times parsing without file access.
    const QByteArray bytes = TTrovlaneCsv::Export(worklist, TCsvWindowValues::Of(worklist));
    for (auto _ : state)
    {
        TTrovlaneCsv::Result result = TTrovlaneCsv::Import(bytes, TCsvWindowValues());
        benchmark::DoNotOptimize(result.Worklist.get());
    }
}
BENCHMARK(BM_TrovlaneImportCsv)->Unit(benchmark::kMicrosecond);
} // namespace
