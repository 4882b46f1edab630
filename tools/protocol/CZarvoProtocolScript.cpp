/*
 * Turns the text of a trace script into the fields of CZarvoProtocolScript in one pass over its
 * lines. Each line is dispatched on its first word, and a line whose first word is no keyword
 * becomes XML of the latest step. Order in the text therefore matters: protocol opens an entry,
 * and builtin, interval, step and XML lines act on the entry opened last. The first bad line ends
 * the parse with its number and reason, leaving what was read before it in place. Nothing is
 * cleared at the start, so a second Parse on the same object adds to the first.
 */
#include "CZarvoProtocolScript.h"

#include <QStringList>

#include <algorithm>

namespace
{
// Base 10 is fixed, so "010" reads as 10 and "0x10" is refused. Empty text is refused too, which
// is how a missing argument gets caught. The bounds are inclusive, and value is overwritten even
// when the result is false, so use it only after a true result.
bool readNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok && value >= minimum && value <= maximum;
}
} // namespace

// Format, one item a line ('#' starts a comment line):
//   protocol <name>                 a new protocol; the first one is run, the others are its children
//   builtin <table>                 the current protocol is a built-in one: quick-clean, backflush,
//                                   quick-clean-plate or backflush-plate, on the core's step service
//   interval <ms>                   the current protocol's service interval
//   step <ms> <skip|noskip> <text>  a new step: time allocation (0 none), operator skip, description
//   <Step>...</Step>                every other line belongs to the XML of the current step
//   pump <ms> / acquisition <ms>    pump runs and acquisitions end by themselves after this (0 never)
//   channels <n> / runs <n> / limit <ms> / automation on|off / dialogs on|off / adjusted on|off
//                                   (adjusted: the instrument's baselines are known before the run)
//   at <ms> suspend|resume|abort|next
//   fail <call> <result>            e.g. "fail StartCapillaryRun 1"
bool CZarvoProtocolScript::Parse(const QString& text, QString* error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns false so that a caller can report and leave in one statement. The error pointer is
    // optional and is tested before the message is written.
    auto fail = [error](int line, const QString& reason)
    {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return false;
    };
    // Has to stay in step with the branches below. A keyword missing here is taken for step XML,
    // and one listed here without its own branch ends up in the final on/off branch, where an
    // unknown name would set dialogs.
    const QStringList keywords = {"protocol", "interval", "step",       "pump",    "acquisition",
                                  "channels", "runs",     "limit",      "at",      "fail",
                                  "automation", "dialogs", "builtin", "adjusted"};
    for (int i = 0; i < lines.size(); ++i)
    {
        // Counted from 1 over the raw lines, with blank and comment lines included, so that the
        // number matches what an editor shows.
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only a space ends the keyword. With a tab after "pump" the whole "pump<TAB>500" is the
        // first word, matches no keyword and is handled as XML. Extra spaces before the argument
        // do no harm, because rest is trimmed.
        const QString keyword = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
        if (!keywords.contains(keyword))
        {
            if (protocols.empty() || protocols.back().steps.empty())
                return fail(lineNo, QStringLiteral("step XML outside a step"));
            QString& xml = protocols.back().steps.back().strXML;
            if (!xml.isEmpty())
                xml += QLatin1Char('\n');
            // The untrimmed line is added so that the XML keeps its indentation. The line break
            // goes between lines only, so the text neither starts nor ends with an added one.
            // Blank lines and lines starting with '#' were skipped above and never reach the XML.
            xml += lines[i];
            continue;
        }
        qint64 number = 0;
        if (keyword == QLatin1String("protocol"))
        {
            if (rest.isEmpty())
                return fail(lineNo, QStringLiteral("a protocol needs a name"));
            // The values follow the member order of Protocol: name, interval, steps, builtIn. The
            // interval of 100 holds until an interval line changes it. Names are not compared, so
            // two protocols may share one.
            protocols.push_back(Protocol{rest, 100, {}, {}});
        }
        else if (keyword == QLatin1String("builtin"))
        {
#ifdef ZARVO_TRACE_LEGACY
            // The legacy tool's registry of step protocols and the end-of-session walk.
            static const QStringList tables = {"solvane-adjust", "solvane-adjust-kemwa", "solvane-sampling",
                                               "solvane-sampling-kemwa", "end-of-session", "clean-shutdown",
                                               "clean-tivan96", "rinse-tivan96", "check-adjust", "check-adjust-kemwa",
                                               "check-sampling", "check-sampling-kemwa",
                                               "orbanel-adjust", "orbanel-adjust-kemwa", "orbanel-sampling",
                                               "orbanel-sampling-kemwa",
                                               // The annexin and DNA-fragmentation step machines.
                                               "tramo-adjust", "tramo-adjust-tivan96", "marlo-adjust",
                                               "marlo-adjust-tivan96", "marlo-sampling", "marlo-sampling-tivan96",
                                               // The viability-count protocols.
                                               "ferrowin-adjust", "ferrowin-adjust-kemwa", "ferrowin-sampling",
                                               "ferrowin-sampling-kemwa",
                                               // The apoptosis-enzyme protocols.
                                               "multidrevane-adjust", "multidrevane-adjust-plate",
                                               "multidrevane-sampling", "multidrevane-sampling-plate",
                                               // The second plate expression edition's protocols.
                                               "zod-adjust", "zod-sampling",
                                               // The CD3/CD4 sampling runs.
                                               "halbrin4-sampling", "halbrin4-sampling-tivan96",
                                               // The four-parameter expression protocols.
                                               "solvaneplus4-adjust", "solvaneplus4-sampling",
                                               // The CFSE cytotoxicity and screening protocols.
                                               "cfse-vellox-adjust", "cfse-vellox-adjust-tivan96",
                                               "cfse-vellox-sampling", "cfse-vellox-sampling-tivan96",
                                               "cfse-screen-adjust", "cfse-screen-adjust-tivan96",
                                               "cfse-screen-sampling", "cfse-screen-sampling-tivan96"};
#else
            // The names accepted here are the ones BuiltInSteps in the tracer translates into
            // steps, so a new name has to be added in both places.
            static const QStringList tables = {"quick-clean", "backflush", "quick-clean-plate", "backflush-plate"};
#endif
            // A protocol has either a table or its own steps. This test refuses a table once a
            // step exists, and the step branch refuses a step once a table is set. A second
            // builtin line just replaces the first.
            if (protocols.empty() || !protocols.back().steps.empty() || !tables.contains(rest))
                return fail(lineNo, QStringLiteral("builtin needs a protocol without steps and one of: %1")
                                        .arg(tables.join(QStringLiteral(", "))));
            protocols.back().builtIn = rest;
        }
        else if (keyword == QLatin1String("interval"))
        {
            // Zero is accepted here; the tracer raises its clock tick to at least 1 ms for that
            // case.
            if (protocols.empty() || !readNumber(rest, 0, 3600000, number))
                return fail(lineNo, QStringLiteral("interval needs a protocol and 0 to 3600000 ms"));
            protocols.back().interval = static_cast<long>(number);
        }
        else if (keyword == QLatin1String("step"))
        {
            // The fields are cut at single spaces, so a doubled space between the time and the
            // skip word makes the skip word empty and the line is refused. "step 5000 noskip Prime
            // the pump" gives 5000 ms, no operator skip and the description "Prime the pump". An
            // empty description is accepted.
            const QString ms = rest.section(QLatin1Char(' '), 0, 0);
            const QString skip = rest.section(QLatin1Char(' '), 1, 1);
            if (protocols.empty() || !protocols.back().builtIn.isEmpty() || !readNumber(ms, 0, kMaxLimitMs, number) ||
                (skip != QLatin1String("skip") && skip != QLatin1String("noskip")))
                return fail(lineNo, QStringLiteral("expected: step <ms> <skip|noskip> <description>"));
            CZarvoProtocol::ProtocolStep step;
            // Numbered from 1 within each protocol: the size is read before the step is added, so
            // the first step gets 0 + 1.
            step.nStepNumber = static_cast<int>(protocols.back().steps.size()) + 1;
            step.lnTimeAllocated = static_cast<long>(number);
            step.bAllowForcedNextStep = skip == QLatin1String("skip");
            step.strDescription = rest.section(QLatin1Char(' '), 2).trimmed();
            protocols.back().steps.push_back(step);
        }
        else if (keyword == QLatin1String("pump") || keyword == QLatin1String("acquisition") ||
                 keyword == QLatin1String("limit"))
        {
            if (!readNumber(rest, 0, kMaxLimitMs, number))
                return fail(lineNo, QStringLiteral("%1 needs 0 to %2 ms").arg(keyword).arg(kMaxLimitMs));
            (keyword == QLatin1String("pump")    ? pumpRunMs
             : keyword == QLatin1String("limit") ? limitMs
                                                 : acquisitionMs) = number;
        }
        else if (keyword == QLatin1String("channels"))
        {
            if (!readNumber(rest, 1, 14, number))
                return fail(lineNo, QStringLiteral("channels needs 1 to 14"));
            channels = static_cast<int>(number);
        }
        else if (keyword == QLatin1String("runs"))
        {
            if (!readNumber(rest, 1, kMaxRuns, number))
                return fail(lineNo, QStringLiteral("runs needs 1 to %1").arg(kMaxRuns));
            runs = static_cast<int>(number);
        }
        else if (keyword == QLatin1String("at"))
        {
            // Empty parts are dropped, so unlike in a step line repeated spaces are harmless here.
            // value() yields an empty string for a missing word, which then fails the number test
            // or the word list, so short lines need no length check first.
            const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString what = words.value(1);
            qint64 run = 0;
            // The line has two words, or four when it ends in "run <n>". words[3] is read only
            // when this is true, and so never past the end of the list.
            const bool onRun = words.size() == 4 && words[2] == QLatin1String("run");
            if (!readNumber(words.value(0), 0, kMaxLimitMs, number) ||
                !QStringList{"suspend", "resume", "abort", "next"}.contains(what) ||
                (words.size() != 2 && !onRun) || (onRun && !readNumber(words[3], 1, kMaxRuns, run)))
                return fail(lineNo, QStringLiteral("expected: at <ms> suspend|resume|abort|next"));
            actions.push_back(Action{number, what, static_cast<int>(run)});
        }
        else if (keyword == QLatin1String("fail"))
        {
            const QString call = rest.section(QLatin1Char(' '), 0, 0);
            // The call name is only checked for being present. A later line for the same call
            // replaces the earlier result.
            if (call.isEmpty() || !readNumber(rest.section(QLatin1Char(' '), 1, 1), 0, 1000, number))
                return fail(lineNo, QStringLiteral("expected: fail <call> <result>"));
            failures[call] = static_cast<int>(number);
        }
        else
        {
            // Reached by automation, dialogs and adjusted, the keywords left over from the
            // branches above. The words are case-sensitive, so "On" is refused.
            if (rest != QLatin1String("on") && rest != QLatin1String("off"))
                return fail(lineNo, QStringLiteral("%1 needs on or off").arg(keyword));
            (keyword == QLatin1String("automation") ? automation
             : keyword == QLatin1String("adjusted") ? adjusted
                                                    : dialogs) = rest == QLatin1String("on");
        }
    }
    if (protocols.empty())
        return fail(lines.size(), QStringLiteral("no protocol"));
    // The tracer walks the actions with a cursor that only moves forward, so they must be in time
    // order. The sort is stable so that actions at the same time keep their script order: 500
    // suspend, 200 next, 500 resume becomes 200 next, 500 suspend, 500 resume.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.atMs < b.atMs; });
    return true;
}
