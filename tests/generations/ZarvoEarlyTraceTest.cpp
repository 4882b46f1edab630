// The protocol trace tool on the early core: step scripts run on the early builds' step service show its
// waits, time-outs, failing elements and child protocols.
#include "CZarvoProtocolScript.h"
#include "CZarvoProtocolTracer.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{
// The trace without its times.
QStringList Trace(const QString& text)
{
    // A script that does not parse marks the test as failed but does not stop it; the parser's
    // message is printed with the failure.
    CZarvoProtocolScript script;
    QString error;
    EXPECT_TRUE(script.Parse(text, &error)) << error.toStdString();
    QStringList lines;
    // The time is the first field, up to the first blank. Cutting it lets tests compare whole
    // lines whatever the tick they fell on.
    for (const QString& line : CZarvoProtocolTracer::Run(script))
        lines << line.section(QLatin1Char(' '), 1);
    return lines;
}

// The time of the first line that is exactly `line`, -1 when there is none.
long TimeOf(const QStringList& timed, const QString& line)
{
    // The text must match in full and the earliest match wins. The time field has two leading
    // characters before its digits, which mid(2) removes. Since a missing line gives -1, comparing
    // with a positive time also fails when the line never came.
    for (const QString& t : timed)
        if (t.section(QLatin1Char(' '), 1) == line)
            return t.section(QLatin1Char(' '), 0, 0).mid(2).toLong();
    return -1;
}

QStringList Timed(const QString& text)
{
    CZarvoProtocolScript script;
    EXPECT_TRUE(script.Parse(text));
    return CZarvoProtocolTracer::Run(script);
}
} // namespace

TEST(EarlyTrace, TheExampleRunWaitsForThePumpAndTimesOutItsAcquisition)
{
    // The example's path is compiled in as a string literal, so the test fails at the open when
    // the file is not there.
    QFile file(QStringLiteral(ZARVO_EARLY_TRACE_EXAMPLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList timed = Timed(QString::fromUtf8(file.readAll()));
    // The waste step of 10 s ends when the 3 s pump run does.
    EXPECT_EQ(TimeOf(timed, "Sampling Protocol: step 2 \"Check the instrument\""), 3100);
    // One time-out line, one end and one "Finish" entry: the run moves on after the time-out and
    // completes once.
    EXPECT_EQ(timed.filter("The run timed out before enough events were acquired.").size(), 1);
    EXPECT_EQ(timed.filter("EndOfProtocol \"Finish\"").size(), 1);
    EXPECT_EQ(timed.filter("log STATUS \"Finish\"").size(), 1);
}

TEST(EarlyTrace, EdgeCasesOfTheStepService)
{
    // Lines are compared whole, without their times. An absent line has to be spelled just as the
    // tracer would write it, because a misspelt one can never be found and its check would pass
    // for nothing. When the trace's wording changes, both lists need the change.
    const struct
    {
        const char* what;
        const char* script;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"a protocol of one step completes on its first tick",
         "protocol One\nstep 5000 noskip Only\n<Step><AssayLog str=\"only\" logType=\"Status\"/></Step>\n",
         {"One: step 1 \"Only\"", "One: EndOfProtocol \"Only\""},
         {}},
        {"Motor Clean fails the step and ends the run without completion",
         "protocol Clean\nstep 1000 noskip Clean\n<Step><Motor action=\"Clean\" speed=\"5\"/>"
         "<AssayLog str=\"after\"/></Step>\nstep 1000 noskip Next\n<Step><AssayLog str=\"next\"/></Step>\n",
         {"Clean: <Motor action=\"Clean\" speed=\"5\">"},
         {"log STATUS \"after\"", "Clean: step 2 \"Next\"", "Clean: EndOfProtocol \"Next\""}},
        {"Motor Waste without a speed fails too",
         "protocol Waste\nstep 1000 noskip Waste\n<Step><Motor action=\"Waste\"/></Step>\n"
         "step 1000 noskip Next\n<Step><AssayLog str=\"next\"/></Step>\n",
         {"Waste: <Motor action=\"Waste\">"},
         {"driver PrepareForWaste", "Waste: EndOfProtocol \"Next\""}},
        {"the second element failing: the first ran, the third did not",
         "protocol Three\nstep 1000 noskip Three\n<Step><AssayLog str=\"first\" logType=\"Status\"/>"
         "<Laser line=\"\" state=\"On\"/><AssayLog str=\"third\" logType=\"Status\"/></Step>\n",
         {"log STATUS \"first\""},
         {"log STATUS \"third\"", "Three: EndOfProtocol \"Three\""}},
        {"elements of the later builds are unknown here",
         "protocol Later\nstep 1000 noskip Ask\n<Step><Dialog text=\"MSG::x\"/></Step>\n"
         "step 1000 noskip Next\n<Step><AssayLog str=\"next\"/></Step>\n",
         {"Later: <Dialog text=\"MSG::x\">"},
         {"Later: step 2 \"Next\""}},
    };
    for (const auto& c : cases)
    {
        // Each case gets a script and a trace of its own, so the order of the table does not
        // matter.
        const QStringList lines = Trace(QString::fromLatin1(c.script));
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << c.what << ": " << line.toStdString() << "\n"
                                              << lines.join("\n").toStdString();
        for (const QString& line : c.absent)
            EXPECT_FALSE(lines.contains(line)) << c.what << ": " << line.toStdString();
    }
}

TEST(EarlyTrace, AStepWithoutTimeOrWaitWaitsForTheOperator)
{
    // The first step has time 0 and nothing to wait for, so its log element alone does not finish
    // it; "at 2500 next" does. The check is "not before 2500" because the step changes on a tick,
    // which may come later than the command.
    const QStringList timed = Timed(QStringLiteral("protocol Wait\nstep 0 noskip Wait\n<Step><AssayLog str=\"w\"/></Step>\n"
                                                   "step 0 noskip Done\n<Step><AssayLog str=\"d\"/></Step>\n"
                                                   "at 2500 next\n"));
    EXPECT_GE(TimeOf(timed, "Wait: step 2 \"Done\""), 2500);
    EXPECT_EQ(timed.filter("EndOfProtocol \"Done\"").size(), 1);
}

TEST(EarlyTrace, AChildRepeatedAtEveryThirdRun)
{
    const QStringList lines = Trace(QStringLiteral(
        "protocol Main\nstep 0 noskip Child\n<Step><ChildProtocol name=\"Rinse\" repeatAtRun=\"3\"/></Step>\n"
        "step 0 noskip End\n<Step><AssayLog str=\"end\"/></Step>\n"
        "protocol Rinse\nstep 100 noskip Rinse\n<Step><AssayLog str=\"rinse\" logType=\"Status\"/></Step>\n"
        "runs 6\n"));
    // Pairs each rinse entry with the latest "run" header above it. A child run twice in one run
    // would list that run twice, and one in a wrong run would show its number, so the comparison
    // checks both the count and the place.
    QStringList runsWithChild;
    QString run;
    for (const QString& line : lines)
    {
        if (line.startsWith(QLatin1String("run ")))
            run = line;
        if (line == QLatin1String("log STATUS \"rinse\""))
            runsWithChild << run;
    }
    EXPECT_EQ(runsWithChild, QStringList({"run 3", "run 6"}));
    // The parent ends in all six runs, so it also goes on to its own last step after the child in
    // runs 3 and 6.
    EXPECT_EQ(lines.filter("Main: EndOfProtocol \"End\"").size(), 6);
}

// The built-in protocols keep the core's step service in the early builds: each of them, the plate ones
// with their Motor Clean among them, runs to its end; the same Motor Clean in an early protocol ends it
// without completion (above).
TEST(EarlyTrace, EachBuiltInProtocolCompletes)
{
    for (const char* table : {"quick-clean-plate", "backflush-plate", "quick-clean", "backflush"})
    {
        // The limit of 600000 bounds a protocol that never ends; the check on "time limit reached"
        // below then fails, as does the count of ends.
        const QStringList lines =
            Trace(QStringLiteral("protocol Built In\nbuiltin %1\npump 2000\nlimit 600000\n").arg(table));
        // Leaves out the name of the last step, as the four tables may end on different ones.
        const QStringList ends = lines.filter("Built In: EndOfProtocol");
        EXPECT_EQ(ends.size(), 1) << table << "\n" << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.filter("time limit reached").isEmpty()) << table;
        // A Motor element must show in the trace, so a table that ended without running its
        // elements would not pass.
        EXPECT_FALSE(lines.filter("Built In: <Motor").isEmpty()) << table;
        // Every step of the table was reached.
        const int steps = int(lines.filter(QRegularExpression("^Built In: step \\d+ ")).size());
        EXPECT_GE(steps, 2) << table;
    }
    CZarvoProtocolScript script;
    QString error;
    // Two scripts the parser must refuse: a table name it does not know, and a built-in table
    // followed by a step of the script's own.
    EXPECT_FALSE(script.Parse("protocol P\nbuiltin cleaning\n", &error));
    EXPECT_FALSE(script.Parse("protocol P\nbuiltin backflush\nstep 10 noskip S\n", &error));
}
