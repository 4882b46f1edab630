// The 2003 build's plate expression line over 200,000 events with every gate on: the gated and total
// populations' fluorescence (24 statistics with their medians) and the PM1 histogram's two populations;
// target under 100 ms.
#include "LegacyRowBench.h"

#include "legacy/gen25/CZarvoSolvanePlusAssayEngine25.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"

namespace
{
void BM_Legacy25SolvanePlus2003Line200kEvents(benchmark::State& state)
{
    ZarvoLegacy::InstallZarvoLegacyForm(ZarvoLegacy::EZarvoLegacyForm::Zarvo25_2003);
    {
        ZarvoLegacy::CZarvoSolvanePlusAssayEngineTivan96_2003 engine;
        ZarvoLegacyRowBench::ZodRowBench(state, engine, 2, 4, 8, 9, 200000);
    }
    ZarvoLegacy::InstallZarvoLegacyForm(ZarvoLegacy::EZarvoLegacyForm::Zarvo30);
}
BENCHMARK(BM_Legacy25SolvanePlus2003Line200kEvents)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
