// quorla_stats METHOD.zpk FILE.fcs: the statistics table of the runs of an FCS file analysed with a method
// document, as tab-separated text.
#include "acq/TEventLog.h"
#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "stats/TStatItemModel.h"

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
    "Exit status: 0 printed, 1 an input could not be read (the reason on standard error), 2 usage,\n"
    "3 printed, but a cell shows \"---\" because its run lacks the parameter, region or statistic it\n"
    "needs (each named on standard error).\n";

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
} // namespace

int main(int argc, char** argv)
{
    // Message boxes are widgets; nothing is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    TScopedDialogHandler answer([&messages](TDialogRunner::Request& request) {
        messages.append(request.title + QLatin1String(": ") + request.text);
        return request.defaultResult;
    });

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
        err << "cannot open the file " << arguments[2] << " (" << code << "): " << session.lastError() << '\n';
        return 1;
    }

    TAnalysedGroup group;
    group.setAnalysisMethod(method);
    for (TRunItem* run : session.runItems())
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
