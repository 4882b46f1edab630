// Gate lookup table rebuilds: one conjunction gate (target 40 ms), 32 gates of 8-16 RPN words (target
// 150 ms) and the first fill of a fresh table; and the resident memory of one gate manager, fresh and after
// a rebuild that fills its table.
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TGateParser.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include <QSignalBlocker>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>

#include <unistd.h>

namespace
{
void addRegions(TGateManager& manager)
{
    for (int slot = 0; slot < 24; ++slot)
    {
        auto* region = new TRectRegion;
        region->setName(QStringLiteral("R%1").arg(slot + 1));
        manager.regionManager()->setRegion(region, slot);
    }
}

void define(TGate* gate, const QString& name, const QString& definition)
{
    const QSignalBlocker quiet(gate);
    gate->setDefinition(definition);
    gate->setName(name);
}

double residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Three or four regions joined by AND and OR, some negated, some grouped: 8 to 16 RPN words, never a plain
// conjunction.
QString mixedDefinition(std::mt19937& random)
{
    const int operands = 3 + int(random() % 2);
    auto operand = [&]() {
        QString name = QStringLiteral("R%1").arg(1 + random() % 24);
        return random() % 3 == 0 ? QStringLiteral("NOT ") + name : name;
    };
    QString text = operand();
    for (int i = 1; i < operands; ++i)
    {
        const QString op = i == 1 || random() % 2 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        text = (i == 2 && random() % 2 ? QStringLiteral("(") + text + QStringLiteral(")") : text) + op + operand();
    }
    return text;
}
} // namespace

void BM_GateTableConjunction(benchmark::State& state)
{
    TGateManager manager;
    addRegions(manager);
    define(manager.gate(0), QStringLiteral("G"), QStringLiteral("R3 AND R17"));
    manager.rebuildLookupTable();
    for (auto _ : state)
    {
        manager.rebuildLookupTable();
        benchmark::DoNotOptimize(manager.lookupTable()[0xFFFFFF]);
    }
}
BENCHMARK(BM_GateTableConjunction)->Unit(benchmark::kMillisecond);

void BM_GateTable32Gates(benchmark::State& state)
{
    TGateManager manager;
    addRegions(manager);
    std::mt19937 random(32);
    int minWords = 1000, maxWords = 0;
    for (int g = 0; g < 32; ++g)
    {
        const QString definition = mixedDefinition(random);
        define(manager.gate(g), QStringLiteral("G%1").arg(g), definition);
        TGateParser& parser = *manager.parser();
        int depth = 0;
        parser.tokenize(definition, depth);
        parser.setPosition(0);
        parser.setRpn({});
        parser.parse();
        minWords = std::min(minWords, int(parser.rpn().size()));
        maxWords = std::max(maxWords, int(parser.rpn().size()));
    }
    manager.rebuildLookupTable();
    for (auto _ : state)
    {
        manager.rebuildLookupTable();
        benchmark::DoNotOptimize(manager.lookupTable()[0xFFFFFF]);
    }
    state.counters["minRpnWords"] = minWords;
    state.counters["maxRpnWords"] = maxWords;
}
BENCHMARK(BM_GateTable32Gates)->Unit(benchmark::kMillisecond);

// The first fill of a fresh manager's table with one gate on one region, as a region dropped on a plot
// makes: half of the table is written, into pages never touched before.
void BM_GateTableFirstFill(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<TGateManager>();
        addRegions(*manager);
        define(manager->gate(0), QStringLiteral("G"), QStringLiteral("R5"));
        state.ResumeTiming();
        manager->rebuildLookupTable();
        benchmark::DoNotOptimize(manager->lookupTable()[0xFFFFFF]);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GateTableFirstFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GateManagerResidentMemory(benchmark::State& state)
{
    double fresh = 0, rebuilt = 0;
    for (auto _ : state)
    {
        const double before = residentKiB();
        auto manager = std::make_unique<TGateManager>();
        addRegions(*manager);
        fresh = residentKiB() - before;
        define(manager->gate(0), QStringLiteral("G"), QStringLiteral("R1 OR R24"));
        manager->rebuildLookupTable();
        rebuilt = residentKiB() - before;
    }
    state.counters["freshKiB"] = fresh;
    state.counters["afterRebuildKiB"] = rebuilt;
}
BENCHMARK(BM_GateManagerResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
