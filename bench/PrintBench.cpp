// Printing: a statistics-sized table of 96 rows by 40 columns printed page by page to a 300-dpi PDF (under
// 300 ms).
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"

#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
void BM_PrintTableView96x40To300DpiPdf(benchmark::State& state)
{
    QStandardItemModel model(96, 40);
    for (int r = 0; r < 96; ++r)
        for (int c = 0; c < 40; ++c)
            model.setData(model.index(r, c), c == 0 ? QVariant(QStringLiteral("A%1").arg(r)) : QVariant(r * 10.25 + c));
    QTableView view;
    view.setModel(&model);
    QTemporaryDir dir;
    for (auto _ : state)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("table.pdf")));
        TPrintPageLayoutHelper layout;
        TPrintHelper helper(&printer, &layout);
        helper.printTableView(&view, 0, true);
        benchmark::DoNotOptimize(helper.pageNumber());
    }
}
BENCHMARK(BM_PrintTableView96x40To300DpiPdf)->Unit(benchmark::kMillisecond);
} // namespace
