/*
 * Turns command line arguments into a TAcqToolOptions by way of one table, whose rows pair an
 * option's name with a function that checks and stores its value. parse walks the arguments from
 * left to right and stops at the first refusal, while usage prints the same rows, so a new row is
 * both accepted and listed. An empty string means success, from a row's function as well as from
 * parse. What was stored before a refusal stays in the options.
 */
#include "TAcqToolOptions.h"

#include <QRegularExpression>

namespace TAcqToolOptionTable
{
// Reads POS:EVENTS with an optional suffix: "A01:5000:autosave" gives position A01, 5000 events
// and autoSave true. The row number needs two digits, so "A1:5000" is refused.
bool parseSample(const QString& text, TAcqToolSample& sample)
{
    // Captures are numbered by their opening brackets: 1 is the whole position, 2 and 3 are the
    // digits inside it, 4 the events and 5 the suffix. Another bracket pair would shift the
    // numbers used below.
    static const QRegularExpression form(QStringLiteral("^([A-H](0[1-9]|1[0-2])|T(0[1-9]|1[0-6])):(\\d+)(:autosave)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    sample.position = match.captured(1);
    // toInt gives 0 for a number too large for an int, so the final test refuses "A01:3000000000"
    // as well as "A01:0".
    sample.eventsToAcquire = match.captured(4).toInt();
    sample.autoSave = match.hasCaptured(5) && !match.captured(5).isEmpty();
    return sample.eventsToAcquire > 0;
}

// "P,Q,0,100,5,50" gives x from 0 to 100 on P and y from 5 to 50 on Q. The gate is written only
// after the last check, so a refused text leaves it as it was.
bool parseCountGate(const QString& text, TAcqToolCountGate& gate)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 6 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
        return false;
    double values[4];
    for (int i = 0; i < 4; ++i)
    {
        bool ok = false;
        values[i] = parts.at(i + 2).toDouble(&ok);
        if (!ok)
            return false;
    }
    // Equal bounds are refused like reversed ones, as both leave a rectangle without area.
    if (values[0] >= values[1] || values[2] >= values[3])
        return false;
    gate.set = true;
    gate.xParameter = parts.at(0);
    gate.yParameter = parts.at(1);
    gate.xMin = values[0];
    gate.xMax = values[1];
    gate.yMin = values[2];
    gate.yMax = values[3];
    return true;
}

// An empty argument label marks a switch that takes no value; parse relies on this to decide
// whether to consume the next argument. The order of the rows is the order in the usage text.
QList<TAcqToolOption> options()
{
    // Builds the function for options stored as plain text, which accepts whatever it is given.
    // The inner lambda copies member because it is called after text has returned.
    auto text = [](QString TAcqToolOptions::*member)
    {
        return [member](TAcqToolOptions& o, const QString& value)
        {
            o.*member = value;
            return QString();
        };
    };
    return {
        {QStringLiteral("--road"), QStringLiteral("NAME"), QStringLiteral("the road to take (see below)"),
         text(&TAcqToolOptions::road)},
        {QStringLiteral("--session-file"), QStringLiteral("FILE"), QStringLiteral("the session file to acquire into"),
         text(&TAcqToolOptions::session)},
        {QStringLiteral("--append"), QString(), QStringLiteral("append to the existing session file"),
         [](TAcqToolOptions& o, const QString&)
         {
             o.append = true;
             return QString();
         }},
        {QStringLiteral("--sample"), QStringLiteral("POS:EVENTS[:autosave]"),
         QStringLiteral("a position to acquire (A01..H12, T01..T16), repeated"),
         [](TAcqToolOptions& o, const QString& value)
         {
             // Parsed into a local first, so a refused sample never joins the list. Repeated
             // options append in the order given, and a position named twice is kept twice.
             TAcqToolSample sample;
             if (!parseSample(value, sample))
                 return QStringLiteral("not a sample: %1").arg(value);
             o.samples.append(sample);
             return QString();
         }},
        {QStringLiteral("--adjust-at"), QStringLiteral("POS"), QStringLiteral("the well adjust settings runs on"),
         text(&TAcqToolOptions::adjustAt)},
        {QStringLiteral("--count-gate"), QStringLiteral("X,Y,X0,X1,Y0,Y1"),
         QStringLiteral("count only the events inside this rectangle"),
         [](TAcqToolOptions& o, const QString& value)
         {
             return parseCountGate(value, o.countGate) ? QString() : QStringLiteral("not a rectangle: %1").arg(value);
         }},
        {QStringLiteral("--flow-rate"), QStringLiteral("INDEX"),
         QStringLiteral("the flow panel's sample rate: 0 fastest .. 3 slowest"),
         [](TAcqToolOptions& o, const QString& value)
         {
             bool ok = false;
             o.flowRate = value.toInt(&ok);
             // ok has to be tested besides the range: toInt gives 0 for text that is no number,
             // and 0 is a valid rate.
             return ok && o.flowRate >= 0 && o.flowRate <= 3 ? QString() : QStringLiteral("not a flow rate: %1").arg(value);
         }},
        {QStringLiteral("--time-scale"), QStringLiteral("N"),
         QStringLiteral("instrument waits run N times faster (default 50)"),
         [](TAcqToolOptions& o, const QString& value)
         {
             bool ok = false;
             o.timeScale = value.toDouble(&ok);
             return ok && o.timeScale >= 1.0 ? QString() : QStringLiteral("not a time scale: %1").arg(value);
         }},
        {QStringLiteral("--screenshot"), QStringLiteral("FILE"),
         QStringLiteral("a PNG of the window in the middle of a sample"), text(&TAcqToolOptions::screenshot)},
        {QStringLiteral("--report"), QStringLiteral("FILE"), QStringLiteral("the JSON report (default: standard output)"),
         text(&TAcqToolOptions::report)},
        {QStringLiteral("--timeout"), QStringLiteral("SECONDS"), QStringLiteral("real seconds the run may take"),
         [](TAcqToolOptions& o, const QString& value)
         {
             bool ok = false;
             o.limitSeconds = value.toInt(&ok);
             return ok && o.limitSeconds > 0 ? QString() : QStringLiteral("not a time: %1").arg(value);
         }},
        {QStringLiteral("--finish-left"), QString(),
         QStringLiteral("answer Yes when the start offers to finish sessions an ended run left"),
         [](TAcqToolOptions& o, const QString&)
         {
             o.finishLeft = true;
             return QString();
         }},
        {QStringLiteral("--help"), QString(), QStringLiteral("this text"),
         [](TAcqToolOptions& o, const QString&)
         {
             o.help = true;
             return QString();
         }},
    };
}

QString parse(const QStringList& arguments, TAcqToolOptions& options)
{
    const QList<TAcqToolOption> table = TAcqToolOptionTable::options();
    for (qsizetype i = 0; i < arguments.size(); ++i)
    {
        // "-h" is the short form of "--help", as every program of the suite takes it.
        const QString name = arguments.at(i) == QLatin1String("-h") ? QStringLiteral("--help") : arguments.at(i);
        auto found = std::find_if(table.begin(), table.end(), [&](const TAcqToolOption& o) { return o.name == name; });
        if (found == table.end())
            return QStringLiteral("unknown option: %1").arg(name);
        QString value;
        if (!found->argument.isEmpty())
        {
            // The next argument is taken as it stands, even with a leading dash, so "--flow-rate
            // -1" reaches that option's range check.
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 needs %2").arg(name, found->argument);
            value = arguments.at(++i);
        }
        const QString error = found->apply(options, value);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

QString usage(const QStringList& roads)
{
    QString text = QStringLiteral("usage: quorla_acq [options]\n");
    for (const TAcqToolOption& o : options())
    {
        const QString left = o.argument.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.argument;
        // The negative width pads on the right: "--flow-rate INDEX" has 17 characters and gets 15
        // spaces. A longer entry would not be cut but would push its help text out of the column.
        text += QStringLiteral("  %1  %2\n").arg(left, -32).arg(o.help);
    }
    text += QStringLiteral("roads: %1\n").arg(roads.join(QStringLiteral(", ")));
    return text;
}
} // namespace TAcqToolOptionTable
