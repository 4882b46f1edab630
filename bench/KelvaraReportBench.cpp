// The quantitation window's standard-curve chart drawn from all 112 positions (target 5 ms) and one report
// of a whole plate into a PDF file (target 1 s), over the program's build with the positions served by the
// benchmark.
#include "TKelvaraCore.h"
#include "UKelvara.h"
#include "UKelvaraPrint.h"
#include "UStdCurveDlg.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

namespace
{
// Standards in groups of three on rows A to C, unknowns on the rest of the plate, controls in the tubes;
// every position measured.
void ServeAllPositions()
{
    auto& k = KelvaraCore();
    k.ZarvoKelvaraAssayEngine_GetKVWellInfo = [](ZarvoHandle, int well, int* type, float* mfi, float* quantity,
                                                 float* dilution, int* group, char* label, int size) {
        const bool standard = well < 36;
        *type = standard ? 0 : well < 96 ? 1 : 2;
        *quantity = standard ? 5.0f * float(well / 3 + 1) : 1.0f + float(well % 7);
        *mfi = 12.0f + 2.5f * *quantity + float(well % 3);
        *dilution = 2.0f;
        *group = well / 3;
        std::snprintf(label, std::size_t(size), "sample %d", well + 1);
    };
    k.ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate = [](ZarvoHandle, int well) {
        return 12.0f + 2.5f * 5.0f * float(well / 3 + 1) + 1.0f;
    };
    k.ZarvoKelvaraAssayEngine_GetAvgQtyForReplicate = [](ZarvoHandle, int well) { return float(well % 5) + 1.0f; };
    k.ZarvoKelvaraAssayEngine_GetCVQtyForReplicate = [](ZarvoHandle, int well) { return float(well % 3); };
    k.ZarvoKelvaraAssayEngine_GetStdCurveProperties = [](ZarvoHandle, float* slope, float* intercept, float* third,
                                                         float* r2) {
        *slope = 2.5f;
        *intercept = 13.0f;
        *third = 0;
        *r2 = 0.998f;
    };
    k.ZarvoKelvaraAssayEngine_GetStdCurveUnit = [](ZarvoHandle, char* buffer, int size) {
        std::snprintf(buffer, std::size_t(size), "ng/mL");
    };
}

// The window over the build's engine, its list filled from the served positions.
TAKelvara& Window()
{
    static TAKelvara* window = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        core.Resolve();
        ResolveKelvaraCore();
        core.Table().CreateQtApplication("zarvo_bench_kelvara_report");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoKelvaraAssayEngine"));
        int status = 0;
        const ZarvoHandle engine = factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
        static TScopedDialogHandler answers([](TDialogRunner::Request&) { return 1; });
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo Kelvara");
        static TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
        auto* form = new TAKelvara(common);
        form->EngineHandle = engine;
        form->CreatePlateMap();
        ServeAllPositions();
        form->FillWellDetails(false);
        return form;
    }();
    return *window;
}
} // namespace

static void DrawStdCurveOf112Positions(benchmark::State& state)
{
    TAKelvara& window = Window();
    TAStdCurveDlg& dialog = *window.StdCurveDlg();
    dialog.SetEngine(window.EngineHandle);
    for (auto _ : state)
    {
        dialog.DrawStdCurve();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawStdCurveOf112Positions)->Unit(benchmark::kMillisecond);

static void ReportOfAWholePlateToPdf(benchmark::State& state)
{
    TAKelvara& window = Window();
    TFormKelvaraPrint& print = *window.FormKelvaraPrint();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.pdf");
    for (auto _ : state)
    {
        print.BuildReport();
        if (!print.Report.PrintToPdf(path))
            state.SkipWithError("the report was not written");
    }
}
BENCHMARK(ReportOfAWholePlateToPdf)->Unit(benchmark::kMillisecond);
