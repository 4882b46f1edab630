// The report workspace: 1,000 resizes of a 5x5 layout (target under 20 ms), text fields over 10 KB with 100
// references (under 0.5 ms), statistic references against 96 wells x 50 statistics (under 2 ms), importing
// the built-in 5x5 (under 30 ms), and export and re-import of 100 items with a 2 MB property (under 150 ms).
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TXmlWorkspacePersister.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The argument is the bare layout name: "5x5" becomes :/BasicLayouts/BasicLayouts/5x5.WLXML, a Qt
// resource path, so the layout has to be compiled into the benchmark. The error text stays local,
// and the caller gets whatever text holds after the read.
QString builtIn(const QString& name)
{
    QString text;
    QString error;
    TXmlWorkspacePersister::readLayoutFile(QStringLiteral(":/BasicLayouts/BasicLayouts/%1.WLXML").arg(name), text,
                                           error);
    return text;
}

struct Report
{
    Report()
    {
        for (const char* type : {"Plot", "PlateTable", "QTextEdit"})
        {
            kinds.push_back(std::make_unique<TPlainItemKind>(&workspace, QString::fromLatin1(type)));
            workspace.addWidgetCreator(kinds.back().get());
        }
    }
    TTemplateWorkspace workspace;
    // Owns the kinds, while the workspace is handed plain pointers. Members are destroyed in
    // reverse order, so declaring this after workspace means that the kinds go first, while the
    // workspace they were constructed with still exists.
    std::vector<std::unique_ptr<TPlainItemKind>> kinds;
};

class TStatsTableWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    QString baseWell() const override { return QStringLiteral("C7"); }
    // Answers from the hash, so the benchmark times resolving the references and not computing
    // statistics. Both parts are upper-cased first: ("h12", "Stat 7") looks up "H12:STAT 7". An
    // unknown key gives an invalid QVariant.
    QVariant statValue(const QString& well, const QString& stat) const override
    {
        return table.value(well.toUpper() + QLatin1Char(':') + stat.toUpper());
    }
    // Keys have the form WELL:STAT and must be in upper case, or statValue cannot find them.
    QHash<QString, QVariant> table;
};

void BM_ReportResize5x5(benchmark::State& state)
{
    Report report;
    report.workspace.slotImportFromXml(builtIn("5x5"));
    TTemplateLayout* layout = report.workspace.templateLayout();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            layout->setGeometry(QRect(0, 0, 500 + i % 400, 400 + i % 300));
}
BENCHMARK(BM_ReportResize5x5)->Unit(benchmark::kMillisecond);

void BM_ReportFillTextFields(benchmark::State& state)
{
    TTemplateWorkspace workspace;
    QString text;
    for (int i = 0; i < 100; ++i)
    {
        workspace.setFieldValue(QStringLiteral("{KEYWORD:K%1}").arg(i), QStringLiteral("value %1").arg(i));
        text += QStringLiteral("[[{KEYWORD:K%1}]] ").arg(i) + QString(80, QLatin1Char('x'));
    }
    // These 60 fields are not referenced in the text; they make the set of known fields larger
    // than the set of used ones, 160 against 100.
    for (int i = 0; i < 60; ++i)
        workspace.setFieldValue(QStringLiteral("{OTHER %1}").arg(i), QStringLiteral("other"));
    // The pieces are 97 characters long for one-digit numbers and 98 for two-digit ones, 9,790 in
    // all, so the 100 references fit under this cap. Longer filler would cut references off the
    // end.
    text = text.left(10240);
    for (auto _ : state)
        benchmark::DoNotOptimize(workspace.fillTextFields(text));
}
BENCHMARK(BM_ReportFillTextFields)->Unit(benchmark::kMicrosecond);

void BM_ReportFillTextFieldsWithStats(benchmark::State& state)
{
    TStatsTableWorkspace workspace;
    QString text;
    for (int row = 0; row < 8; ++row)
        for (int column = 1; column <= 12; ++column)
            for (int stat = 0; stat < 50; ++stat)
                workspace.table.insert(QStringLiteral("%1%2:STAT %3").arg(QChar('A' + row)).arg(column).arg(stat),
                                       1234.5 + stat);
    // Each pass adds one reference without a well and one naming H12, 100 in all. The mixed case
    // of "Stat" differs from the table's keys and relies on the upper-casing in statValue.
    for (int stat = 0; stat < 50; ++stat)
        text += QStringLiteral("[[Stat %1]] [[H12:Stat %1]] ").arg(stat);
    for (auto _ : state)
        benchmark::DoNotOptimize(workspace.fillTextFieldsWithStats(text));
}
BENCHMARK(BM_ReportFillTextFieldsWithStats)->Unit(benchmark::kMicrosecond);

void BM_ReportImport5x5(benchmark::State& state)
{
    Report report;
    // Both layouts are read before the loop, so reading the files is not part of the import time.
    const QString layouts[] = {builtIn("5x5"), builtIn("4x4")};
    for (auto _ : state)
    {
        report.workspace.slotImportFromXml(layouts[0]);
        state.PauseTiming();
        // Going back to the 4x4 layout outside the timing makes each later timed import replace a
        // different layout instead of a 5x5 by itself.
        report.workspace.slotImportFromXml(layouts[1]);
        // No event loop runs here, so objects released with deleteLater would pile up from pass to
        // pass unless their deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportImport5x5)->Unit(benchmark::kMillisecond);

void BM_ReportExportImportLargeProperty(benchmark::State& state)
{
    Report source;
    const QString large(2 * 1024 * 1024, QLatin1Char('a'));
    for (int i = 0; i < 100; ++i)
        source.workspace.createItem(QStringLiteral("QTextEdit"),
                                    {{QStringLiteral("HTMLText"), i == 0 ? large : QStringLiteral("text %1").arg(i)}});
    // A second Report registers the same three type names, so the imported QTextEdit items meet
    // the same kinds as in the source.
    Report target;
    for (auto _ : state)
    {
        QString text;
        source.workspace.slotExportToXml(text);
        target.workspace.slotImportFromXml(text);
        state.PauseTiming();
        // Emptying the target untimed lets each import start without the 100 items of the pass
        // before.
        target.workspace.removeAllItems();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportExportImportLargeProperty)->Unit(benchmark::kMillisecond);
} // namespace
