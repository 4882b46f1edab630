/*
 * Runs small protocol scripts and compares the complete text of the trace, so a changed time, a
 * new driver call or a different order fails a test. A script goes through traceOf to TraceOf,
 * which parses and runs it, while lines brings the expected text into the same shape. The last two
 * tests leave this pattern: one calls the parser alone for its error messages, the other looks for
 * the lines that mark a run cut off at its limit. In the traces here, times restart at 0 with a
 * new run and the first step starts at t=100.
 */
#include "ProtocolTestRig.h"

#include <gtest/gtest.h>

namespace
{
// The expected trace, one line each, as one text: a mismatch then shows as a readable difference.
std::string lines(const char* text)
{
    // The raw strings begin and end with a line break that the joined trace does not have.
    // Trimming drops both, so the literals can start on their own line; blanks inside the text
    // still count.
    return QString::fromUtf8(text).trimmed().toStdString();
}

std::string traceOf(const char* script)
{
    // A script that does not parse comes back as one "script error: ..." line, so a mistake in a
    // test's script shows up in the comparison.
    return TraceOf(QString::fromUtf8(script)).join('\n').toStdString();
}
} // namespace

// The count is of jumps, not of passes: the GoTo runs at 300 and 500 and jumps both times, then at
// 700 finds its two jumps used up and lets step 4 follow at 800. The target is counted from 0
// while the trace numbers steps from 1, so step="1" leads to step 2 "Two".
TEST(ProtocolTrace, GoToWithRepeatCount)
{
    EXPECT_EQ(traceOf(R"(
protocol Loop
step 100 noskip One
<Step><AssayLog str="one"/></Step>
step 100 noskip Two
<Step/>
step 0 noskip Jump back
<Step><GoTo step="1" repeatCount="2"/></Step>
step 0 noskip Done
<Step><AssayLog str="done"/></Step>
)"),
              lines(R"(
t=0 run 1
t=100 Loop: StartProtocol
t=100 Loop: step 1 "One"
t=100 Loop: <AssayLog str="one">
t=100 log STATUS "one"
t=200 Loop: step 2 "Two"
t=300 Loop: step 3 "Jump back"
t=300 Loop: <GoTo step="1" repeatCount="2">
t=400 Loop: step 2 "Two"
t=500 Loop: step 3 "Jump back"
t=500 Loop: <GoTo step="1" repeatCount="2">
t=600 Loop: step 2 "Two"
t=700 Loop: step 3 "Jump back"
t=700 Loop: <GoTo step="1" repeatCount="2">
t=800 Loop: step 4 "Done"
t=800 Loop: <AssayLog str="done">
t=800 log STATUS "done"
t=800 Loop: EndOfProtocol "Done"
t=800 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

// The parent stands still while its child runs: the child starts one tick later at 200, ends at
// 400, and the parent goes on at 500. In run 2 the element is still traced but starts nothing, so
// "Finish" follows at 200 instead of 500.
TEST(ProtocolTrace, ChildProtocolOnTheFirstRunOnly)
{
    EXPECT_EQ(traceOf(R"(
protocol Parent
step 0 noskip Start the child
<Step><ChildProtocol name="Prime" onFirstRun="yes"/></Step>
step 0 noskip Finish
<Step><AssayLog str="parent done"/></Step>
protocol Prime
step 200 noskip Prime
<Step><Motor action="Waste" speed="4"/></Step>
step 0 noskip Primed
<Step><Motor action="Stop"/></Step>
runs 2
)"),
              lines(R"(
t=0 run 1
t=100 Parent: StartProtocol
t=100 Parent: step 1 "Start the child"
t=100 Parent: <ChildProtocol name="Prime" onFirstRun="yes">
t=200 Prime: StartProtocol
t=200 Prime: step 1 "Prime"
t=200 Prime: <Motor action="Waste" speed="4">
t=200 driver SetFlowRate(4)
t=200 driver PrepareForWaste
t=200 driver StartWaste
t=400 Prime: step 2 "Primed"
t=400 Prime: <Motor action="Stop">
t=400 driver Abort
t=400 Prime: EndOfProtocol "Primed"
t=500 Parent: step 2 "Finish"
t=500 Parent: <AssayLog str="parent done">
t=500 log STATUS "parent done"
t=500 Parent: EndOfProtocol "Finish"
t=500 state pump off, acquisition off, raw collection off, intake valve closed
t=0 run 2
t=100 Parent: StartProtocol
t=100 Parent: step 1 "Start the child"
t=100 Parent: <ChildProtocol name="Prime" onFirstRun="yes">
t=200 Parent: step 2 "Finish"
t=200 Parent: <AssayLog str="parent done">
t=200 log STATUS "parent done"
t=200 Parent: EndOfProtocol "Finish"
t=200 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

// The pump is done at 500, 400 ms after its start, and the step may be skipped, yet it lasts its
// full 1000 ms and ends at 1100. With onComplete="wait" the end of the pump run does not cut the
// step short.
TEST(ProtocolTrace, CapillaryRunWaitsForItsAllocation)
{
    EXPECT_EQ(traceOf(R"(
protocol Sample
step 1000 skip Sample
<Step><Motor action="Capillary" speed="3" onComplete="wait"/></Step>
step 0 noskip Stop
<Step><Motor action="Stop"/></Step>
pump 400
)"),
              lines(R"(
t=0 run 1
t=100 Sample: StartProtocol
t=100 Sample: step 1 "Sample"
t=100 Sample: <Motor action="Capillary" speed="3" onComplete="wait">
t=100 driver SetFlowRate(3)
t=100 driver PrepareForCapillaryRun
t=100 driver StartCapillaryRun
t=500 driver pump run ended
t=1100 Sample: step 2 "Stop"
t=1100 Sample: <Motor action="Stop">
t=1100 driver Abort
t=1100 Sample: EndOfProtocol "Stop"
t=1100 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

// Detection is still on when the 500 ms are over, which is what brings the warning. It is logged
// before step 2 starts, so the DataAcq Stop in that step comes too late to prevent it.
TEST(ProtocolTrace, TimeOutDuringAcquisitionWarns)
{
    EXPECT_EQ(traceOf(R"(
protocol Sampling Protocol
step 500 noskip Acquire
<Step><DataAcq state="Start"/></Step>
step 0 noskip Stop
<Step><DataAcq state="Stop"/></Step>
)"),
              lines(R"(
t=0 run 1
t=100 Sampling Protocol: StartProtocol
t=100 Sampling Protocol: step 1 "Acquire"
t=100 Sampling Protocol: <DataAcq state="Start">
t=100 driver EnableEventDetection
t=600 log WARNING "The run timed out before enough events were acquired."
t=600 Sampling Protocol: step 2 "Stop"
t=600 Sampling Protocol: <DataAcq state="Stop">
t=600 driver DisableEventDetection
t=600 Sampling Protocol: EndOfProtocol "Stop"
t=600 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

// A suspension does not lengthen the step: started at 100 with 1000 ms, it ends at 1100 although
// the host held it from 300 to 800. The abort closes the intake valve that the Clean action
// opened, stops the pump, and only then reports its result; no EndOfProtocol line follows.
TEST(ProtocolTrace, SuspendResumeAndAbort)
{
    EXPECT_EQ(traceOf(R"(
protocol Clean
step 1000 noskip Clean
<Step><Motor action="Clean" speed="5"/></Step>
step 1000 noskip Rinse
<Step><Motor action="Waste" speed="5"/></Step>
step 0 noskip Stop
<Step><Motor action="Stop"/></Step>
at 300 suspend
at 800 resume
at 1500 abort
)"),
              lines(R"(
t=0 run 1
t=100 Clean: StartProtocol
t=100 Clean: step 1 "Clean"
t=100 Clean: <Motor action="Clean" speed="5">
t=100 driver SetFlowRate(5)
t=100 driver SetIntakeValveStatus(open)
t=100 driver PrepareForCapillaryRun
t=100 driver StartCapillaryRun
t=300 host suspend -> 0
t=800 host resume -> 0
t=1100 Clean: step 2 "Rinse"
t=1100 Clean: <Motor action="Waste" speed="5">
t=1100 driver SetFlowRate(5)
t=1100 driver PrepareForWaste
t=1100 driver StartWaste
t=1500 driver SetIntakeValveStatus(closed)
t=1500 driver Abort
t=1500 host abort -> 0
t=1500 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

// Elements take effect one by one, so "before" is logged and "after" is not. The error must also
// switch off what step 1 left running, here both pump and acquisition, and its text takes the
// place of the step description in EndOfProtocol.
TEST(ProtocolTrace, UnknownElementEndsTheRunWithAnError)
{
    EXPECT_EQ(traceOf(R"(
protocol Broken
step 300 noskip Start
<Step><Motor action="Waste" speed="2"/><DataAcq state="Start"/></Step>
step 0 noskip Broken
<Step><AssayLog str="before"/><Blink/><AssayLog str="after"/></Step>
)"),
              lines(R"(
t=0 run 1
t=100 Broken: StartProtocol
t=100 Broken: step 1 "Start"
t=100 Broken: <Motor action="Waste" speed="2">
t=100 driver SetFlowRate(2)
t=100 driver PrepareForWaste
t=100 driver StartWaste
t=100 Broken: <DataAcq state="Start">
t=100 driver EnableEventDetection
t=400 log WARNING "The run timed out before enough events were acquired."
t=400 Broken: step 2 "Broken"
t=400 Broken: <AssayLog str="before">
t=400 log STATUS "before"
t=400 Broken: <Blink>
t=400 driver Abort
t=400 driver DisableEventDetection
t=400 log ERROR "Protocol "Broken" stopped at step 2: unknown element <Blink>"
t=400 Broken: EndOfProtocol "Protocol "Broken" stopped at step 2: unknown element <Blink>"
t=400 state pump off, acquisition off, raw collection off, intake valve closed
)"));
}

TEST(ProtocolTrace, ScriptErrorsNameTheirLine)
{
    struct Case
    {
        const char* script;
        const char* error;
    } cases[] = {
        {"", "line 1: no protocol"},
        {"<Step/>", "line 1: step XML outside a step"},
        {"protocol P\nstep x skip A", "line 2: expected: step <ms> <skip|noskip> <description>"},
        {"protocol P\nstep 10 maybe A", "line 2: expected: step <ms> <skip|noskip> <description>"},
        {"protocol P\nat 10 dance", "line 2: expected: at <ms> suspend|resume|abort|next"},
        {"protocol P\nruns 0", "line 2: runs needs 1 to 1000"},
        {"protocol P\nchannels 15", "line 2: channels needs 1 to 14"},
        {"protocol P\nlimit 99999999999", "line 2: limit needs 0 to 36000000 ms"},
        {"interval 5", "line 1: interval needs a protocol and 0 to 3600000 ms"},
    };
    for (const Case& c : cases)
    {
        CZarvoProtocolScript script;
        QString error;
        EXPECT_FALSE(script.Parse(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// A protocol that never ends is aborted at the script's time limit.
TEST(ProtocolTrace, RunsEndAtTheTimeLimit)
{
    // The first step has no time of its own and holds nothing that moves the protocol on, so
    // "Never" is not reached and the limit has to end the run.
    const QStringList trace = TraceOf(R"(
protocol Forever
step 0 noskip Wait
<Step><Motor action="Waste" speed="1"/></Step>
step 0 noskip Never
<Step/>
limit 1000
)");
    // Guards the call to last() below, which must not be made on an empty list.
    ASSERT_GE(trace.size(), 3);
    EXPECT_TRUE(trace.contains("t=1000 time limit reached"));
    // The pump started by the Waste action has to be off in the closing state, so reaching the
    // limit must clean up as well as stop.
    EXPECT_EQ(trace.last(),
              "t=1000 state pump off, acquisition off, raw collection off, intake valve closed");
}
