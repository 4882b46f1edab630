// The main window's custom-layout printout of a 96-run plate of 10,000 events each, four plots per sample:
// Save as PDF of every page (under 20 s, peak resident memory under 1 GB) and one preview page of it (under
// 500 ms).
#include "tools/report/ReportRuns.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "report/TPrintPreviewDialog.h"
#include "shell/TMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <functional>

namespace
{
const QStringList kPlots = {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                            QStringLiteral("P04")};

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Opens the preview of the plate in the custom layout, three samples a page, and hands the shown dialog to
// what is measured; false when the plate could not be opened.
bool withPreview(const QTemporaryDir& dir, const QString& pdf,
                 const std::function<void(TPrintPreviewDialog*)>& measure, QString& unanswered)
{
    qputenv("ZARVO_ROOT", QFile::encodeName(dir.path()));
    // The user holds a role in the fresh root, as on an installed machine; without one the window stops at its
    // first message.
    // (An earlier benchmark of the program may have started the rights in a root of its own.)
    reportruns::grantRole(QStringLiteral("Operator"));
    TAccessRights::resetProgramState();
    TAccessRights::initialize();
    const QString plate = dir.filePath(QStringLiteral("plate.fcs"));
    if (!reportruns::writePlate(plate, 96, 10000))
        return false;
    // Answered from before the window opens: a message asked on the way is answered, never waited on.
    TScopedDialogHandler answer([&](TDialogRunner::Request& request) {
        if (auto* preview = qobject_cast<TPrintPreviewDialog*>(request.dialog))
        {
            preview->setUseTemplateLayout(false);
            preview->setPlotList(kPlots, {});
            preview->setSamplesPerPage(3);
            preview->setRowsPerSample(2);
            preview->setIncludeStats(false);
            preview->show();
            QCoreApplication::processEvents();
            measure(preview);
            return 0;
        }
        if (request.kind != TDialogRunner::Kind::SaveFile)
        {
            unanswered = request.title + QStringLiteral(": ") + request.text;
            return request.defaultResult;
        }
        request.answer = pdf;
        return 1;
    });
    std::unique_ptr<TMainWindow> window = reportruns::openWindow(false);
    QString error;
    if (!reportruns::analyseRuns(*window, plate, QString(), kPlots, error))
        return false;
    window->on_actionPrint_Preview_triggered();
    return true;
}

QString benchFolder()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zarvo-print-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/zarvo-print-XXXXXX");
}

void BM_PrintCustomLayout96Samples4PlotsToPdf(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    const QString pdf = dir.filePath(QStringLiteral("plate.pdf"));
    QString unanswered;
    const bool opened = withPreview(dir, pdf, [&](TPrintPreviewDialog* preview) {
        for (auto _ : state)
        {
            QFile::remove(pdf);
            QElapsedTimer timer;
            timer.start();
            preview->slotSaveAsPDF();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            if (!QFile::exists(pdf))
            {
                state.SkipWithError("no PDF written");
                break;
            }
        }
        state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
    }, unanswered);
    if (!opened)
        state.SkipWithError("the plate was not opened");
    else if (!unanswered.isEmpty())
        state.SkipWithError(unanswered.toStdString().c_str());
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_PrintCustomLayout96Samples4PlotsToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_PrintPreviewOnePageOf96Samples(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    QString unanswered;
    const bool opened = withPreview(dir, QString(), [&](TPrintPreviewDialog* preview) {
        for (auto _ : state)
        {
            // Forth and back, as the buttons turn them: each page change makes and shows the page.
            QElapsedTimer timer;
            timer.start();
            const int updates = preview->updateCount();
            (preview->currentPreviewPage() == 1 ? preview->mNextPageButton : preview->mPreviousPageButton)->click();
            while (preview->updateCount() == updates || preview->isMakingPreview())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        }
    }, unanswered);
    if (!opened)
        state.SkipWithError("the plate was not opened");
    else if (!unanswered.isEmpty())
        state.SkipWithError(unanswered.toStdString().c_str());
}
BENCHMARK(BM_PrintPreviewOnePageOf96Samples)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
} // namespace
