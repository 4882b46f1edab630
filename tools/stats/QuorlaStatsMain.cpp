// quorla_stats METHOD.zpk FILE.fcs: the statistics table of the runs of an FCS file analysed with a method
// document, as tab-separated text.
#include "kit/TDialogRunner.h"
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "model/TEventLog.h"
#include "model/TModelNotices.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "platform/ZarvoHelp.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"

#include <QApplication>
#include <QStandardItem>
#include <QTextStream>

namespace
{
const char kUsage[] =
    "usage: quorla_stats METHOD.zpk FILE.fcs\n"
    "\n"
    "Analyses every run of the FCS file with the method document and prints its statistics table as\n"
    "tab-separated text: one line of column headers (the lines of a header joined by blanks), then one\n"
    "line per run: well, sample ID, date, run stats, then one cell per stat of the method's template.\n"
    "Numbers are printed with 17 significant digits, counts as integers; a value that cannot be\n"
    "computed prints as \"---\".\n"
    "\n"
    "Exit status: 0 printed, 1 an input could not be read or a run lacks a parameter the method, one of\n"
    "its regions or one of its stats needs (the reason on standard error), 2 usage, 3 printed, but a cell\n"
    "shows \"---\" because its run lacks what it reads (each named on standard error).\n";

// Collects what the program would write to its diagnostic trace, to explain a refused input.
class TTraceLines : public TEventLogSink
{
public:
    void appendLine(const QString& line) override { lines.append(line); }
    QStringList lines;
};

// One line of the table: tabs and line breaks inside a text would break the columns.
QString flatten(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QString cellText(const QStandardItem* item)
{
    if (!item)
        return QString();
    const QVariant value = item->data(Qt::DisplayRole);
    switch (value.typeId())
    {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return flatten(value.toString());
    }
}

// The first parameter the method, one of its regions or one of its stats needs that the run does not have,
// followed by what needs it; none when the run has them all.
QString missingParameter(const TAnalysisMethod& method, const TRunItem& run)
{
    for (const QString& name : method.requiredParams())
        if (run.parameterIndex(name) < 0)
            return name + QStringLiteral(", which the method requires");
    const TRegionManager* regions = method.regionManager();
    for (int s = 0; regions && s < regions->count(); ++s)
    {
        const TRegion* region = regions->regionAt(s);
        if (!region)
            continue;
        // As the region finds its parameters: an x parameter always, a y parameter where it names one.
        if (run.parameterIndex(region->xParameter()) < 0)
            return region->xParameter() + QStringLiteral(" of region ") + region->name();
        if (!region->yParameter().isEmpty() && run.parameterIndex(region->yParameter()) < 0)
            return region->yParameter() + QStringLiteral(" of region ") + region->name();
    }
    const TStatTemplate* stats = method.statTemplate();
    for (int row = 1; stats && row < stats->rowCount(); ++row)
    {
        const int metric = stats->metricAt(row);
        if (metric != TStatTemplate::kMean && metric != TStatTemplate::kMedian &&
            metric != TStatTemplate::kPercentCV)
            continue;
        const QString name = stats->parameterAt(row);
        if (run.parameterIndex(name) < 0)
            return name + QStringLiteral(" of stat ") +
                   stats->data(stats->index(row, TStatTemplate::kStatNameColumn)).toString();
    }
    return QString();
}
} // namespace

int main(int argc, char** argv)
{
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(true, kUsage);
    // Message boxes are widgets; nothing is ever shown.
    chooseToolPlatform();
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
    {
        err << kUsage;
        return 2;
    }

    TTraceLines trace;
    TEventLog log;
    log.setLogger(&trace);
    QStringList messages;
    TScopedDialogHandler answer(
        [&messages](TDialogRunner::Request& request)
        {
            messages.append(request.title + QLatin1String(": ") + request.text);
            return request.defaultResult;
        });
    // What the run data would tell the operator is reported the same way.
    TModelNotices::Scoped notices([&messages](const TModelNotices::Notice& notice)
                                  { messages.append(notice.title + QLatin1String(": ") + notice.text); });

    TAnalysisTreeModel tree;
    TAnalysisMethod* method = tree.openMethodFile(arguments[1]);
    if (!method)
    {
        err << "cannot read the method document " << arguments[1] << '\n';
        for (const QString& line : trace.lines + messages)
            err << "  " << flatten(line) << '\n';
        return 1;
    }
    TSession session;
    if (const int code = session.openFcsFile(arguments[2]))
    {
        err << "cannot open the file " << arguments[2] << " (" << code << "): " << session.lastError()
            << '\n';
        return 1;
    }

    // Without its parameter a stat would print as a value, or "---", that the file could have given.
    const QList<TRunItem*> runs = session.runItems();
    for (int r = 0; r < runs.size(); ++r)
    {
        const QString missing = missingParameter(*method, *runs[r]);
        if (!missing.isEmpty())
        {
            err << "quorla_stats: run " << r << " of " << arguments[2] << " has no parameter " << missing
                << '\n';
            return 1;
        }
    }

    TAnalysedGroup group;
    group.setAnalysisMethod(method);
    for (TRunItem* run : runs)
        group.addRun(run);
    // The table has a row per run and a column per stat of the method's template by now; requests queued
    // on the way are served, then one full calculation.
    TStatItemModel* table = group.statModel();
    QCoreApplication::processEvents();
    table->slotRecalcStatsSynchronously();

    QTextStream out(stdout);
    QStringList header;
    for (int column = 0; column < table->columnCount(); ++column)
        header.append(flatten(table->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
    out << header.join(QLatin1Char('\t')) << '\n';
    for (int row = 1; row < table->rowCount(); ++row)
    {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(cellText(table->item(row, column)));
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    out.flush();
    const QStringList missing = table->missingInputs();
    for (const QString& line : missing)
        err << "no value: " << flatten(line) << '\n';
    group.setGroup(nullptr);
    return missing.isEmpty() ? 0 : 3;
}
