// The Zarvo25 engine base's log picked by type over 100,000 lines, and a 384-well worklist file read in
// each build's layout.
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace ZarvoLegacy;

namespace
{
// Supplies the overrides an engine needs to be created, with no regions or gates, so that only the
// base class's log is at work.
class CLogEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Bench";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "BEN";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
};

void BM_Legacy25LogEntriesByType100k(benchmark::State& state)
{
    // The form is a process-wide setting. It is put back to Zarvo30 at the end so that benchmarks
    // run later do not work in this one.
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo25);
    CLogEngine engine;
    engine.ResetLogFile();
    static const int kTypes[] = {1, 2, 4, 8};
    // The types take turns, 25,000 lines each. Every line contains the word ERROR whatever its
    // type, so the text gives no hint of the type.
    for (int i = 0; i < 100000; ++i)
        engine.AddLogEntry(kTypes[i % 4], "Entry " + std::to_string(i) + " mentions an ERROR in its text");
    std::string text;
    for (auto _ : state)
    {
        // The types are single bits and can be combined: 8 | 4 asks for two of the four, 50,000
        // lines.
        engine.GetAllLogEntries(8 | 4, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(text.size());
    engine.Shutdown();
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
}
BENCHMARK(BM_Legacy25LogEntriesByType100k)->Unit(benchmark::kMillisecond);

void BM_Legacy25Read384WellWorklist(benchmark::State& state)
{
    const bool build2003 = state.range(0) == 2003;
    QTemporaryDir dir;
    const std::string path = dir.filePath("plate.zwl").toStdString();
    // The path stands in single quotes because the shell splits the command at spaces.
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25 " +
                                (build2003 ? "2003" : "2004") + " '" + path + "' plate_format=1";
    if (std::system(command.c_str()) != 0)
    {
        state.SkipWithError("the worklist writer failed");
        return;
    }
    // Installed only once the file exists, so the early return above has no form to restore.
    InstallZarvoLegacyForm(build2003 ? EZarvoLegacyForm::Zarvo25_2003 : EZarvoLegacyForm::Zarvo25);
    for (auto _ : state)
    {
        CZarvoWorklist worklist;
        if (worklist.CreateFromFile(path) != 0)
        {
            state.SkipWithError("the worklist was refused");
            // Leaves the loop rather than the function, so the form is still restored below.
            break;
        }
    }
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
}
BENCHMARK(BM_Legacy25Read384WellWorklist)->Arg(2004)->Arg(2003)->Unit(benchmark::kMicrosecond);
} // namespace
