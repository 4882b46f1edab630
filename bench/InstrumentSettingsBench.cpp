// The instrument settings table of a 96-well plate: rebuilding its rows (target 30 ms), one coalesced
// refresh of its values with the compensation changed (target 5 ms), and the panel's CSV export to a file
// (target 20 ms).
#include "BenchRun.h"

#include "acq/TInstrumentSettingsPanel.h"
#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TInstrumentSettingsModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct SettingsBenchPlate
{
    TGroup plate;
    TAnalysedGroup group;
    CZarvoEventTransform2* transform = nullptr;

    SettingsBenchPlate()
    {
        transform = new CZarvoEventTransform2(&plate, QStringLiteral("Comp"),
                                              QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        transform->initialize(14, 14);
        transform->resetToIdentity();
        for (int k = 0; k < 96; ++k)
        {
            auto* run = new TBenchRun(10, unsigned(k));
            run->setSampleId(QStringLiteral("Well %1").arg(k + 1));
            run->setEventTransform(transform);
            plate.appendChild(run);
        }
        group.setGroup(&plate);
        settle();
    }
    ~SettingsBenchPlate() { group.setGroup(nullptr); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_SettingsTableFillRows(benchmark::State& state)
{
    SettingsBenchPlate bench;
    TInstrumentSettingsModel* model = bench.group.settingsModel();
    for (auto _ : state)
    {
        model->fillRows(&bench.plate);
        benchmark::DoNotOptimize(model->rowCount());
    }
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_SettingsTableFillRows)->Unit(benchmark::kMillisecond);

void BM_SettingsTableRefreshValues(benchmark::State& state)
{
    SettingsBenchPlate bench;
    TInstrumentSettingsModel* model = bench.group.settingsModel();
    int step = 0;
    for (auto _ : state)
    {
        // A changed coefficient (YEL-B from GRN-B, whose last parameters are the logarithmic ones): every row's cell
        // of it is written.
        bench.transform->setCoefficient(10, 9, 0.001f * float(++step % 50));
        model->slotGroupChanged();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SettingsTableRefreshValues)->Unit(benchmark::kMillisecond);

void BM_SettingsTableCsvExport(benchmark::State& state)
{
    SettingsBenchPlate bench;
    TPlainMainWindow window;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("settings.csv"));
    TScopedDialogHandler answer([&target](TDialogRunner::Request& request) {
        request.answer = target;
        return 1;
    });
    TInstrumentSettingsPanel panel(window.window());
    panel.slotCurrentGroupChanged(&bench.group);
    for (auto _ : state)
        QMetaObject::invokeMethod(&panel, "slotExportCSV");
    state.counters["bytes"] = double(panel.csvBytes().size());
}
BENCHMARK(BM_SettingsTableCsvExport)->Unit(benchmark::kMillisecond);
} // namespace
