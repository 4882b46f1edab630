// The report items: one refresh of the built-in 5x5 layout with a table of 50 statistics by 9 properties and
// three text boxes of statistic references (target under 30 ms).
#include "report/TPlainItemKind.h"
#include "regions/TStatTemplate.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"
#include "report/TXmlWorkspacePersister.h"

#include <benchmark/benchmark.h>

namespace
{
class TBenchWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    QString baseWell() const override { return QStringLiteral("C7"); }
    // The value depends on the length of the name alone: "Stat 7" has 6 characters and gives
    // 1002.22, "Stat 12" has 7 and gives 1002.59. It costs almost nothing, so the refresh time is
    // that of the items and not of the statistics.
    QVariant statValue(const QString&, const QString& stat) const override { return 1000.0 + stat.size() * 0.37; }
};

class TBenchTableKind : public TWidgetCreatorTable
{
public:
    TBenchTableKind(QWidget* owner, TStatTemplate* stats)
        : TWidgetCreatorTable(owner, QStringLiteral("Table"), false), mStats(stats)
    {
    }
    // Every table item gets the same template. The pointer is only borrowed, so the template has
    // to outlive this kind; the benchmark declares it earlier and so destroys it later.
    TStatTemplate* statTemplate(TTemplateLayoutItem*) const override { return mStats; }

private:
    TStatTemplate* mStats;
};

void BM_ReportRefresh5x5WithTableAndTextBoxes(benchmark::State& state)
{
    TBenchWorkspace workspace;
    workspace.resize(1000, 800);
    TStatTemplate stats;
    QStringList names;
    for (int i = 0; i < 50; ++i)
    {
        const QString name = QStringLiteral("Stat %1").arg(i + 1);
        // Even i gives a count and odd i a mean, so "Stat 1" is a count and "Stat 2" a mean.
        stats.addStat(name, nullptr, nullptr, QStringLiteral("GRN-B-HLin"), i % 2 ? TStatTemplate::kMean
                                                                                  : TStatTemplate::kCount,
                      {}, true, QString(), -1);
        // Values are written straight into the value column, since no events are analysed here:
        // "Stat 1" gets 0 and "Stat 50" gets 612.5. The statistic must have been added first,
        // because its row is found by name.
        stats.setData(stats.index(stats.findStat(name), TStatTemplate::kValueColumn), 12.5 * i, Qt::DisplayRole);
        names << name;
    }
    TPlainItemKind plot(&workspace, QStringLiteral("Plot"));
    TBenchTableKind table(&workspace, &stats);
    TWidgetCreatorTextEdit text(&workspace, QStringLiteral("Text Box"));
    // The three kinds are of different classes, so the list's element type is spelled out; a bare
    // braced list of unlike pointers would not compile. Registration comes before the import and
    // the createItem calls, which refer to items by type.
    for (TTemplateWidgetCreator* kind : std::initializer_list<TTemplateWidgetCreator*>{&plot, &table, &text})
        workspace.addWidgetCreator(kind);
    QString layout;
    QString error;
    TXmlWorkspacePersister::readLayoutFile(QStringLiteral(":/BasicLayouts/BasicLayouts/5x5.WLXML"), layout, error);
    workspace.slotImportFromXml(layout);
    workspace.createItem(QStringLiteral("QTable"), {{"OriginalWidth", "600"}, {"OriginalHeight", "400"}});
    QString html = QStringLiteral("<p>Well [[{WELL}]]");
    // Both places of %1 take the same name, as in "<b>Stat 3</b>: [[Stat 3]]". With the well field
    // a box has 21 references, so the three boxes have 63.
    for (int i = 0; i < 20; ++i)
        html += QStringLiteral(" <b>%1</b>: [[%1]]").arg(names.at(i));
    html += QStringLiteral("</p>");
    for (int i = 0; i < 3; ++i)
        workspace.createItem(QStringLiteral("QTextEdit"), {{"HTMLText", html}});
    workspace.setFieldValue(QStringLiteral("{WELL}"), QStringLiteral("C7"));
    // The workspace is never shown, so the layout is given its rectangle, 1000 x 800 from the
    // resize above, directly instead of waiting for a resize event.
    workspace.templateLayout()->setGeometry(workspace.rect());
    for (auto _ : state)
        workspace.slotApplyStatsHandler();
    // Reports how many items the layout held, so a time measured on a layout with fewer items than
    // expected can be recognised.
    state.counters["items"] = workspace.templateLayout()->count();
}
BENCHMARK(BM_ReportRefresh5x5WithTableAndTextBoxes)->Unit(benchmark::kMillisecond);
} // namespace
