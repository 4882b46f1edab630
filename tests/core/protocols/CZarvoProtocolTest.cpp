/*
 * Runs small protocols, given as step tables with XML bodies, against a test rig and checks what
 * the engine, the run driver and the host get to see. A typical test adds a protocol, attaches a
 * signal recorder, calls StartProtocol and then moves the run forward with Tick, each tick being
 * 100 ms of the rig's clock. Checks then read the step number, the engine log, the driver's state
 * and the count of serviced protocols. Element handlers are also called directly, without a
 * running protocol, to see their result codes. The last test does without the rig and uses its own
 * driver and engine classes to look at gains and calibration.
 */
#include "ProtocolTestRig.h"

#include "events/CZarvoEventDetection.h"
#include "runner/ZarvoRawDataWait.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds by hand the attributes that a handler otherwise gets from a step's XML, so that one
// element can be tested without a run. A pair with an empty value is a present but empty
// attribute; for an absent one, leave the pair out.
QXmlStreamAttributes attrs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QXmlStreamAttributes a;
    for (const auto& [name, value] : pairs)
        a.append(QString::fromLatin1(name), QString::fromLatin1(value));
    return a;
}

// Records the protocol's start and end signals.
struct Signals
{
    // In order of arrival, for example "start One" and then "end One: Only step". The text after
    // the colon is the last step's description, or the error text when a step failed.
    QStringList seen;
    explicit Signals(CZarvoProtocol* p)
    {
        // The connections have no receiver object, so they last as long as p and not as long as
        // this recorder. The lambdas hold its address: it must not be copied or moved, and must
        // still exist whenever p signals.
        QObject::connect(p, &CZarvoProtocol::StartProtocol,
                         [this](const QString& name, CZarvoProtocol*) { seen << "start " + name; });
        QObject::connect(p, &CZarvoProtocol::EndOfProtocol,
                         [this](const QString& name, const QString& text)
                         { seen << "end " + name + ": " + text; });
    }
};

QStringList driverCalls(ProtocolRig& rig)
{
    QStringList calls;
    rig.Run().SetSink([&calls](const QString& line) { calls << line.mid(7); }); // without "driver "
    return calls;
}

// A dialog call-back that runs what the test asks for while "the dialog is open".
std::function<void(const QString&)> g_onDialog;
// Host context that came with the latest dialog.
intptr_t g_dialogHost = 0;
// Registration takes a plain function pointer, which cannot capture anything; that is why the
// test's action and the host value go through the globals above. A test that sets the action must
// clear it again, as it refers to the test's local variables.
void dialogCallback(intptr_t host, char* text)
{
    g_dialogHost = host;
    if (g_onDialog)
        g_onDialog(QString::fromLocal8Bit(text));
}
} // namespace

TEST(Protocol, OneStepProtocolStartsAndEndsInItsFirstTick)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("One", {{"Only step", 0, "<Step><AssayLog str=\"done\"/></Step>"}});
    Signals s(p);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    // The protocol counts as serviced from StartProtocol on, before any tick has run its first
    // step.
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 1);
    rig.Tick();
    // The last step has no time limit and nothing to wait for, so the run ends in the same tick
    // that carries the step out.
    EXPECT_EQ(s.seen, QStringList({"start One", "end One: Only step"}));
    EXPECT_EQ(rig.engine.log, QStringList({"STATUS done"}));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

TEST(Protocol, ProtocolWithoutStepsCompletesInItsFirstTick)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("Empty", {});
    Signals s(p);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    // With no step there is no description, so nothing follows the colon.
    EXPECT_EQ(s.seen, QStringList({"start Empty", "end Empty: "}));
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

TEST(Protocol, IntervalDescriptionsAndIdleQueries)
{
    // Built without an engine and never started, so the queries below show the answers of an idle
    // protocol.
    TestProtocol p("P", {{"one", 0, "<Step/>"}, {"two", 0, "<Step/>"}});
    // The rows share one protocol and depend on their order: -2 is refused and leaves the 250 of
    // the row before, -1 brings back the default of 100, 0 is accepted, and -100 is refused and
    // leaves that 0.
    struct Case
    {
        long set;
        int result;
        long interval;
    } cases[] = {{250, 0, 250}, {-2, 6, 250}, {-1, 0, 100}, {0, 0, 0}, {-100, 6, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(p.SetServiceInterval(c.set), c.result) << c.set;
        EXPECT_EQ(p.GetServiceInterval(), c.interval) << c.set;
    }
    EXPECT_EQ(p.GetDefaultServiceInterval(), 100);

    // Filled beforehand to show that the query empties the text and does not merely leave it
    // alone.
    QString text = "x";
    EXPECT_EQ(p.GetStepDescription(text), 0); // no current step
    EXPECT_TRUE(text.isEmpty());

    qint64 start = 0;
    // Without a run there is no start time and the answer is 5; the next test gets 0 once the
    // protocol runs.
    EXPECT_EQ(p.GetStartTime(start), 5);
    EXPECT_EQ(p.GetRunTime(), 0);
    EXPECT_EQ(p.GetServiceCount(), 0);
    EXPECT_EQ(p.GetStepTimeAllocated(), 0);
    EXPECT_FALSE(p.AllowForcedNextStep());
}

TEST(Protocol, StepQueriesFollowTheCurrentStepAndTheOperatorSkips)
{
    ProtocolRig rig;
    // The fourth field is what AllowForcedNextStep reports while the step is current; steps
    // without it report false.
    TestProtocol* p =
        rig.Add("P", {{"Timed", 10000, "<Step/>", true}, {"Waits", 0, "<Step/>"}, {"Last", 0, "<Step/>"}});
    Signals s(p);
    // The index counts from 0, whereas GetStepNumber counts from 1: index 1 changes the step
    // reported as number 2.
    p->ChangeStepDescription(1, "Waits for the operator");
    // Three steps have indices 0 to 2, so 3 and -1 both miss and must change nothing; the end text
    // "Last" shows that for the last step.
    p->ChangeStepDescription(3, "beyond");
    p->ChangeStepDescription(-1, "before");
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    QString text;
    EXPECT_EQ(p->GetStepNumber(), 1);
    EXPECT_EQ(p->GetStepTimeAllocated(), 10000);
    // The step's time starts with the tick that enters it, so the whole allocation is still left
    // after that tick.
    EXPECT_EQ(p->GetStepTimeRemaining(), 10000);
    EXPECT_TRUE(p->AllowForcedNextStep());
    rig.Tick(3);
    // Three ticks of 100 ms: 10000 - 300 = 9700. The service count of 4 also includes the tick
    // that entered the step.
    EXPECT_EQ(p->GetStepTimeRemaining(), 9700);
    EXPECT_EQ(p->GetServiceCount(), 4);
    qint64 start = 0;
    EXPECT_EQ(p->GetStartTime(start), 0);
    EXPECT_EQ(start, rig.clock.WallSeconds());

    p->NextStep();
    rig.Tick();
    EXPECT_EQ(p->GetStepNumber(), 2);
    EXPECT_EQ(p->GetStepDescription(text), 0);
    EXPECT_EQ(text, "Waits for the operator");
    EXPECT_EQ(p->GetStepTimeAllocated(), 0);
    EXPECT_EQ(p->GetStepTimeRemaining(), 0);
    EXPECT_FALSE(p->AllowForcedNextStep());
    rig.Tick(50); // a step without limit, pump, child or acquisition waits for the operator
    EXPECT_EQ(p->GetStepNumber(), 2);
    // The skip works although AllowForcedNextStep has just answered false: the flag informs the
    // host, and NextStep does not enforce it.
    p->NextStep();
    rig.Tick();
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(s.seen, QStringList({"start P", "end P: Last"}));
}

// At a time scale of 100 a step of 60 s lasts 600 ms of the clock, and reports its time in its own terms.
TEST(Protocol, TimeScaleShortensStepAllocations)
{
    ProtocolRig rig;
    // The scale is static, so it belongs to the clock as a whole and not to one protocol. It is
    // set before the start so that the first step is already measured with it.
    ZarvoClock::SetTimeScale(100.0);
    TestProtocol* p =
        rig.Add("P", {{"Long", 60000, "<Step/>"}, {"Next", 0, "<Step/>"}, {"End", 0, "<Step/>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    rig.Tick(3);
    // The step lasts 60000 / 100 = 600 ms. Three ticks after it began 300 ms are left, reported as
    // 300 * 100 = 30000.
    EXPECT_EQ(p->GetStepTimeRemaining(), 30000);
    // Five ticks make 500 ms, still inside the step; the sixth reaches 600 ms and moves on.
    rig.Tick(2);
    EXPECT_EQ(p->GetStepNumber(), 1);
    rig.Tick();
    EXPECT_EQ(p->GetStepNumber(), 2);
}

// A pump run ends its step when the pump stops, or at the step's time-out with the pump left running.
TEST(Protocol, MotorStepEndsWithThePumpOrItsAllocation)
{
    // The pump stops by itself after 3 s, never (0), or only after 12 s. The step has 10 s, so the
    // first row ends with the pump after 30 ticks and the other two at the time-out after 100.
    struct Case
    {
        qint64 pumpMs;
        int ticksInStep; // ticks after the step began until it advances
        bool pumpAfter;
    } cases[] = {{3000, 30, false}, {0, 100, true}, {12000, 100, true}};
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // Has to be set before the run, because the first step starts the pump in its first tick.
        rig.Run().SetPumpRunMs(c.pumpMs);
        TestProtocol* p =
            rig.Add("P", {{"Clean", 10000, "<Step><Motor action=\"Clean\" speed=\"5\"/></Step>"},
                          {"Next", 0, "<Step/>"},
                          {"End", 0, "<Step/>"}});
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        rig.Tick();
        // Stops one tick short of the expected change, so that the two step checks pin the change
        // to a single tick and not just to a range.
        rig.Tick(c.ticksInStep - 1);
        EXPECT_EQ(p->GetStepNumber(), 1) << c.pumpMs;
        rig.Tick();
        // Step 2 can be observed because it has no limit and waits, and it waits only because
        // "End" follows; as the last step it would have ended the run at once.
        EXPECT_EQ(p->GetStepNumber(), 2) << c.pumpMs;
        EXPECT_EQ(rig.Run().IsPumpRunning(), c.pumpAfter) << c.pumpMs;
    }
}

TEST(Protocol, CapillaryRunWithWaitKeepsItsStepUntilTimeOutOrSkip)
{
    for (bool skip : {false, true})
    {
        ProtocolRig rig;
        // The pump stops after 3 s, which would end a motor step without onComplete="wait".
        rig.Run().SetPumpRunMs(3000);
        TestProtocol* p = rig.Add(
            "P", {{"Sample", 60000,
                   "<Step><Motor action=\"Capillary\" speed=\"2\" onComplete=\"wait\"/></Step>", true},
                  {"Next", 0, "<Step/>"},
                  {"End", 0, "<Step/>"}});
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        rig.Tick();
        rig.Tick(100); // 10 s: the pump stopped long ago
        EXPECT_FALSE(rig.Run().IsPumpRunning());
        EXPECT_EQ(p->GetStepNumber(), 1);
        // Both ways out are tried from the same point, with the pump stopped and the step still
        // waiting.
        if (skip)
        {
            p->NextStep();
            rig.Tick();
            EXPECT_EQ(p->GetStepNumber(), 2);
            continue;
        }
        // 100 + 499 ticks are 59.9 s of the step's 60 s; one more tick reaches the time-out.
        rig.Tick(499);
        EXPECT_EQ(p->GetStepNumber(), 1);
        rig.Tick();
        EXPECT_EQ(p->GetStepNumber(), 2);
    }
}

TEST(Protocol, MotorOperations)
{
    // Waste needs a speed that is a positive number: empty, negative or non-numeric text is
    // refused. Stop needs none, and Capillary with capSpeed "yes" takes the engine's speed. Action
    // names are matched with their case, so "stop" is refused while "Stop" aborts.
    struct Case
    {
        const char* action;
        const char* speed;
        const char* capSpeed;
        int result;
        // Driver calls in the exact order expected. The flow rate comes first, and a clean run
        // opens the intake valve before it prepares. The list is empty for refused rows: arguments
        // are checked before the driver is touched.
        QStringList calls;
    } cases[] = {
        {"Waste", "4", "", 0, {"SetFlowRate(4)", "PrepareForWaste", "StartWaste"}},
        {"BackFlush", "3", "", 0, {"SetFlowRate(3)", "PrepareForBackFlush", "StartBackFlush"}},
        {"Reset", "1", "", 0, {"SetFlowRate(1)", "PrepareForReset", "StartReset"}},
        {"Clean",
         "5",
         "",
         0,
         {"SetFlowRate(5)", "SetIntakeValveStatus(open)", "PrepareForCapillaryRun", "StartCapillaryRun"}},
        {"Capillary", "2", "no", 0, {"SetFlowRate(2)", "PrepareForCapillaryRun", "StartCapillaryRun"}},
        {"Capillary", "", "yes", 0, {"SetFlowRate(7)", "PrepareForCapillaryRun", "StartCapillaryRun"}},
        {"Stop", "", "", 0, {"Abort"}},
        {"Waste", "", "", 6, {}},
        {"Waste", "-3", "", 6, {}},
        {"Waste", "fast", "", 6, {}},
        {"Spin", "5", "", 6, {}},
        {"stop", "", "", 6, {}},
        {"", "", "", 6, {}},
    };
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // No row gives 7 as its speed, so a SetFlowRate(7) can only come from the engine's
        // capillary speed.
        rig.engine.SetCapillaryRunSpeed(7);
        // No steps are needed, as HandleMotor is called directly below.
        TestProtocol* p = rig.Add("P", {});
        QStringList calls = driverCalls(rig);
        EXPECT_EQ(p->HandleMotor("Motor",
                                 attrs({{"action", c.action}, {"speed", c.speed}, {"capSpeed", c.capSpeed}})),
                  c.result)
            << c.action << " " << c.speed;
        EXPECT_EQ(calls, c.calls) << c.action << " " << c.speed;
        // A refused action must leave the pump off, and a successful Stop does so as well; each
        // other success starts it.
        EXPECT_EQ(rig.Run().IsPumpRunning(), c.result == 0 && QString(c.action) != "Stop") << c.action;
    }
}

// The single-tube driver refuses a stroke to the end the syringe already stands at: such a reset, waste or
// backflush is done (the step goes on as after a finished stroke); any other refusal still fails the step.
TEST(Protocol, AStrokeRefusedAtItsOwnEndCountsAsDone)
{
    // The driver call named in failing returns answer. Only 5 from StartReset turns into success,
    // since the syringe is at home; 5 from the other strokes and 1 from StartReset come back
    // unchanged.
    struct Case
    {
        const char* action;
        const char* failing;
        int answer;
        int result;
    } cases[] = {
        {"Reset", "StartReset", 5, 0},         // the stand-in syringe stands at home
        {"Waste", "StartWaste", 5, 5},         // ... and not at the waste end
        {"BackFlush", "StartBackFlush", 5, 5},
        {"Reset", "StartReset", 1, 1},
        {"Capillary", "StartCapillaryRun", 5, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        ProtocolRig rig;
        // The step's description stays "Reset" in all rows; the action is what changes.
        TestProtocol* p = rig.Add("P", {{"Reset", 10000, QStringLiteral("<Step><Motor action=\"%1\" speed=\"250\"/></Step>")
                                                             .arg(QLatin1String(c.action))},
                                        {"After", 0, "<Step><AssayLog str=\"after\"/></Step>"}});
        rig.Run().FailCall(c.failing, c.answer);
        EXPECT_EQ(p->HandleMotor("Motor", attrs({{"action", c.action}, {"speed", "250"}})), c.result);
        EXPECT_FALSE(rig.Run().IsPumpRunning());
        // After a refused reset that counts as done the pump is off, yet the protocol notes its
        // motor as running. That pair is what a finished stroke looks like, so the step's usual
        // check for a stopped pump moves it on.
        EXPECT_EQ(p->IsMotorRunning(), c.result == 0);
        // Clears what the direct call left behind, so that the run below sets the flag by itself.
        p->SetMotorRunning(false);
        // Run as a step: a done stroke passes to the next step at the next tick, well before its 10 s.
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        // Four ticks are 400 ms of a 10 s step, so "after" in the log cannot come from a time-out.
        for (int i = 0; i < 4; ++i)
            rig.Tick();
        EXPECT_EQ(rig.engine.log.contains("STATUS after"), c.result == 0) << rig.engine.log.join(" | ").toStdString();
    }
}

// A clean run that fails after opening the intake valve closes it again.
TEST(Protocol, FailedCleanRunClosesTheIntakeValve)
{
    // Both calls come after the intake valve has been opened, so each failure has an open valve to
    // undo.
    for (const char* failing : {"PrepareForCapillaryRun", "StartCapillaryRun"})
    {
        ProtocolRig rig;
        TestProtocol* p = rig.Add("P", {});
        rig.Run().FailCall(failing, 1);
        // The driver's own result, 1, is handed back unchanged.
        EXPECT_EQ(p->HandleMotor("Motor", attrs({{"action", "Clean"}, {"speed", "5"}})), 1) << failing;
        EXPECT_FALSE(rig.Run().IsIntakeValveOpen()) << failing;
        EXPECT_FALSE(rig.Run().IsPumpRunning()) << failing;
    }
}

TEST(Protocol, LaserDetectorAndRateElements)
{
    struct Case
    {
        // A function per row, because the rows call different handlers with different attributes.
        std::function<int(CZarvoProtocol&)> element;
        int result;
        // Empty wherever the element is refused: no driver call may have been made by then.
        QStringList calls;
    } cases[] = {
        {[](CZarvoProtocol& p) {
             // Colours select a laser line by number: Green is 0, Red 1 and Violet 2, as the rows
             // below show.
             return p.HandleLaser("Laser", attrs({{"color", "Red"}, {"state", "On"}}));
         },
         0,
         {"SetLaserLineState(1, on)"}},
        {[](CZarvoProtocol& p) {
             return p.HandleLaser("Laser", attrs({{"color", "Violet"}, {"state", "Off"}}));
         },
         0,
         {"SetLaserLineState(2, off)"}},
        {[](CZarvoProtocol& p) {
             return p.HandleLaser("Laser", attrs({{"color", "Green"}, {"state", "On"}}));
         },
         0,
         {"SetLaserLineState(0, on)"}},
        {[](CZarvoProtocol& p) {
             // This row gives no state either; the element is refused without a driver call.
             return p.HandleLaser("Laser", attrs({{"color", "Blue"}}));
         },
         6,
         {}},
        {[](CZarvoProtocol& p) {
             return p.HandlePMT("PMT", attrs({{"param", "3"}, {"state", "True"}}));
         },
         0,
         {"SetPMParameterState(3, on)"}},
        {[](CZarvoProtocol& p) {
             // The state is compared with its case: "true" is not "True" and switches the
             // parameter off, without an error.
             return p.HandlePMT("PMT", attrs({{"param", "2"}, {"state", "true"}}));
         },
         0,
         {"SetPMParameterState(2, off)"}},
        {[](CZarvoProtocol& p) {
             // Without param there is no parameter number to act on, so the valid state does not
             // help.
             return p.HandlePMT("PMT", attrs({{"state", "True"}}));
         },
         6,
         {}},
        {[](CZarvoProtocol& p) {
             // With useMax no freq is needed; the rate asked of the driver is then 60000.
             return p.HandleRawDataRate("RawDataRate", attrs({{"useMax", "YES"}}));
         },
         0,
         {"SetRawDataRate(60000)"}},
        {[](CZarvoProtocol& p) {
             return p.HandleRawDataRate("RawDataRate", attrs({{"freq", "20000"}}));
         },
         0,
         {"SetRawDataRate(20000)"}},
        {[](CZarvoProtocol& p) { return p.HandleRawDataRate("RawDataRate", {}); }, 6, {}},
        // A rate that is not a positive number would give an infinite time step.
        {[](CZarvoProtocol& p) {
             return p.HandleRawDataRate("RawDataRate", attrs({{"freq", "fast"}}));
         },
         6,
         {}},
        {[](CZarvoProtocol& p) {
             // The attributes would do for a laser, but the element's name is another one, so the
             // handler refuses it.
             return p.HandleLaser("PMT", attrs({{"color", "Red"}, {"state", "On"}}));
         },
         6,
         {}},
        {[](CZarvoProtocol& p) {
             // Here a wrong element name gives 1, while HandleLaser above answers 6 to the same
             // mistake.
             return p.HandleUIDialog("Laser", attrs({{"text", "x"}}));
         },
         1,
         {}},
    };
    // A lambda cannot be printed, so a failing row is identified by its number, counted from 0.
    int row = 0;
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        TestProtocol* p = rig.Add("P", {});
        QStringList calls = driverCalls(rig);
        EXPECT_EQ(c.element(*p), c.result) << "row " << row;
        EXPECT_EQ(calls, c.calls) << "row " << row;
        ++row;
    }
}

TEST(Protocol, EngineElementsCallTheEngine)
{
    struct Case
    {
        // The value of high is compared with its case, and here the lower-case "true" means high
        // while "True" gives low. That is the reverse of the PMT element's state, where "True"
        // means on. ApplyGain without a gain restores the normal one.
        const char* xml;
        QStringList calls;
    } cases[] = {
        {"<CaliberationVoltage high=\"true\"/>", {"HighVoltage"}},
        {"<CaliberationVoltage high=\"True\"/>", {"LowVoltage"}},
        {"<ApplyGain gain=\"10x\"/>", {"Apply10xGain"}},
        {"<ApplyGain/>", {"RestoreNormalGain"}},
        {"<ExportCheckDataToFCS replicate=\"3\"/>", {"Export3"}},
    };
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // A single step without a time limit, so one tick carries out the element and ends the
        // run.
        TestProtocol* p = rig.Add("P", {{"s", 0, QStringLiteral("<Step>%1</Step>").arg(c.xml)}});
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        rig.Tick();
        EXPECT_EQ(rig.engine.calls, c.calls) << c.xml;
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle) << c.xml;
    }
}

TEST(Protocol, AssayLogTypesAndEmptyTexts)
{
    ProtocolRig rig;
    // The type is matched with its case: "warning" falls back to STATUS, as does an entry without
    // a type. An entry without str logs the step's description instead and keeps its own type,
    // hence "ACTION Describe me".
    TestProtocol* p = rig.Add("P", {{"Describe me", 0, R"(<Step>
        <AssayLog str="a" logType="Action"/><AssayLog str="b" logType="Warning"/>
        <AssayLog str="c" logType="Error"/><AssayLog str="d" logType="warning"/>
        <AssayLog str="e"/><AssayLog logType="Action"/></Step>)"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    EXPECT_EQ(rig.engine.log, QStringList({"ACTION a", "WARNING b", "ERROR c", "STATUS d", "STATUS e",
                                           "ACTION Describe me"}));
}

// Only an acquisition still on when the step times out is reported, and its text depends on the protocol.
TEST(Protocol, TimeOutWarningDuringAcquisition)
{
    const QString adjust =
        "WARNING Adjust Settings timed out.  Please re-enter Adjust Settings if necessary to "
        "complete the instrument set-up.";
    const QString run = "WARNING The run timed out before enough events were acquired.";
    // The adjust text needs the exact protocol name, so "adjust settings" gets the ordinary run
    // text. In automation mode the Adjust Settings protocol logs nothing.
    struct Case
    {
        const char* name;
        bool automation;
        // With 0 the acquisition does not finish by itself and is still on at the time-out; 500
        // ends it well before the step's 1000 ms, so there is nothing to report.
        qint64 acquisitionMs;
        QStringList log;
    } cases[] = {
        {"Sampling Protocol", false, 0, {run}},    {"Adjust Settings Protocol", false, 0, {adjust}},
        {"Adjust Settings Protocol", true, 0, {}}, {"adjust settings", false, 0, {run}},
        {"Sampling Protocol", false, 500, {}},
    };
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        rig.engine.SetAutomationMode(c.automation);
        rig.Run().SetAcquisitionMs(c.acquisitionMs);
        TestProtocol* p = rig.Add(c.name, {{"Acquire", 1000, "<Step><DataAcq state=\"Start\"/></Step>"},
                                           {"Stop", 0, "<Step><DataAcq state=\"Stop\"/></Step>"}});
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        // One tick enters the step and ten more use up its 1000 ms. The last step then stops the
        // acquisition and ends the run in that same tick.
        rig.Tick(11);
        EXPECT_EQ(rig.engine.log, c.log) << c.name;
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle) << c.name;
        EXPECT_FALSE(rig.Run().IsAcquiring());
    }
}

TEST(Protocol, GoToCountsItsRepeatsAndStepZeroRestarts)
{
    ProtocolRig rig;
    // Steps 3 to 5 run four times, then step 6.
    std::vector<TestStep> steps;
    // The GoTo target counts from 0, so step="2" in the fifth step leads to the third.
    // repeatCount="3" allows three jumps, which with the first pass makes four rounds of steps 3
    // to 5.
    for (int i = 1; i <= 6; ++i)
        steps.push_back({QString::number(i), 100,
                         QStringLiteral("<Step><AssayLog str=\"%1\"/>%2</Step>")
                             .arg(i)
                             .arg(i == 5 ? "<GoTo step=\"2\" repeatCount=\"3\"/>" : "")});
    TestProtocol* p = rig.Add("P", steps);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    // The run passes 2 + 4 * 3 + 1 = 15 steps of 100 ms each, so 30 ticks are ample.
    rig.Tick(30);
    QStringList expected = {"STATUS 1", "STATUS 2"};
    for (int i = 0; i < 4; ++i)
        expected << "STATUS 3"
                 << "STATUS 4"
                 << "STATUS 5";
    expected << "STATUS 6";
    EXPECT_EQ(rig.engine.log, expected);
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);

    // A second run starts with the repeat counter afresh.
    rig.engine.log.clear();
    // The log can only be equal if the jumps were counted from zero again; a used-up counter would
    // give a single round.
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick(30);
    EXPECT_EQ(rig.engine.log, expected);

    // This GoTo has no repeatCount, and its target 0 is the first step.
    TestProtocol* again =
        rig.Add("Again", {{"1", 0, "<Step><AssayLog str=\"one\"/></Step>"},
                          {"2", 0, "<Step><AssayLog str=\"two\"/><GoTo step=\"0\"/></Step>"}});
    Signals s(again);
    rig.engine.log.clear();
    ASSERT_EQ(rig.Engine()->StartProtocol(again, 0), 0);
    rig.Tick();
    // Step 1 has no limit and waits for the operator. The skip leads to step 2, whose jump goes
    // back to step 1, and there the run waits again.
    again->NextStep();
    rig.Tick(2);
    EXPECT_EQ(rig.engine.log, QStringList({"STATUS one", "STATUS two", "STATUS one"}));
    // The jump to 0 signals a new start, but no end for the round before it.
    EXPECT_EQ(s.seen, QStringList({"start Again", "start Again"}));
    // The protocol is still waiting in step 1, so it has to be stopped here.
    rig.Engine()->AbortProtocol(again);
}

// A jump to a step that does not exist is refused: the protocol ends with an error.
TEST(Protocol, GoToOutsideTheStepsEndsTheRun)
{
    // With three steps the valid targets are 0 to 2, so "3" is the first one past the end. An
    // empty target is refused too and not read as 0.
    for (const char* target : {"3", "-1", ""})
    {
        ProtocolRig rig;
        TestProtocol* p =
            rig.Add("P", {{"1", 0, QStringLiteral("<Step><GoTo step=\"%1\"/></Step>").arg(target)},
                          {"2", 0, "<Step/>"},
                          {"3", 0, "<Step/>"}});
        Signals s(p);
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        rig.Tick(3);
        // An assertion, because the next check reads the first entry and must not do so on an
        // empty log.
        ASSERT_EQ(rig.engine.log.size(), 1) << target;
        EXPECT_EQ(rig.engine.log[0],
                  "ERROR Protocol \"P\" stopped at step 1: element <GoTo> failed with result 6")
            << target;
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    }
}

TEST(Protocol, ChildProtocolRunsByTheParentsRunCount)
{
    struct Case
    {
        // Without attributes the child runs each time. Giving onFirstRun replaces that default:
        // "no" alone never starts the child. The two attributes add up, so "yes" with
        // repeatAtRun="2" gives run 1 and then 2, 4 and 6.
        const char* attributes;
        QList<int> runsWithChild; // of runs 1..6
    } cases[] = {
        {"onFirstRun=\"yes\"", {1}},
        {"repeatAtRun=\"3\"", {3, 6}},
        {"", {1, 2, 3, 4, 5, 6}},
        {"onFirstRun=\"no\"", {}},
        {"onFirstRun=\"yes\" repeatAtRun=\"2\"", {1, 2, 4, 6}},
    };
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // The second step makes the 300 ms step one that runs its time; the child then ends with
        // it.
        TestProtocol* child = rig.Add("Child", {{"c", 300, "<Step/>"}, {"c2", 0, "<Step/>"}});
        TestProtocol* parent = rig.Add(
            "Parent", {{"Start child", 0,
                        QStringLiteral("<Step><ChildProtocol name=\"Child\" %1/></Step>").arg(c.attributes)},
                       {"After", 0, "<Step><AssayLog str=\"after\"/></Step>"}});
        QList<int> runsWithChild;
        // One parent is started six times on the same rig, since the decision depends on its own
        // count of runs.
        for (int runNo = 1; runNo <= 6; ++runNo)
        {
            // The child's run count is compared before and after, because by the time of the check
            // a child that ran is already idle again.
            const int before = child->GetRunCount();
            ASSERT_EQ(rig.Engine()->StartProtocol(parent, 0), 0);
            rig.Tick(10);
            EXPECT_EQ(parent->GetStatus(), CZarvoProtocol::ProtocolIdle) << c.attributes << " run " << runNo;
            if (child->GetRunCount() > before)
                runsWithChild << runNo;
        }
        EXPECT_EQ(runsWithChild, c.runsWithChild) << c.attributes;
        // The step after the child's is reached in all six runs. A step that leaves its child out
        // goes on at once and does not wait for the operator, unlike an empty step without a
        // limit.
        EXPECT_EQ(rig.engine.log.count("STATUS after"), 6) << c.attributes;
    }
}

// While the child runs the parent answers the host's step queries for it and passes skips on.
TEST(Protocol, ParentSpeaksForItsRunningChild)
{
    ProtocolRig rig;
    // The child's step differs from the parent's in description, time and permission to skip, so
    // the answers below show whose step is meant.
    TestProtocol* child =
        rig.Add("Child", {{"Child step", 5000, "<Step/>", true}, {"Child end", 0, "<Step/>"}});
    TestProtocol* parent = rig.Add(
        "Parent", {{"Start", 0, "<Step><ChildProtocol name=\"Child\"/></Step>"}, {"After", 0, "<Step/>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(parent, 0), 0);
    rig.Tick(3);
    ASSERT_EQ(child->GetStatus(), CZarvoProtocol::ProtocolRunning);
    QString text;
    // Both protocols are in their first step, so this number alone does not tell them apart; the
    // following answers do.
    EXPECT_EQ(parent->GetStepNumber(), 1);
    EXPECT_EQ(parent->GetStepDescription(text), 0);
    EXPECT_EQ(text, "Child step");
    EXPECT_EQ(parent->GetStepTimeAllocated(), 5000);
    EXPECT_TRUE(parent->AllowForcedNextStep());
    // The skip is given to the parent but ends the child's 5 s step, and with it the child. The
    // parent goes on to its own last step a tick later.
    parent->NextStep();
    rig.Tick(2);
    EXPECT_EQ(child->GetStatus(), CZarvoProtocol::ProtocolIdle);
    rig.Tick();
    EXPECT_EQ(parent->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

TEST(Protocol, DialogGoesToTheHostAndHoldsTheTick)
{
    ProtocolRig rig;
    CZarvoAssayEngine::SetHostContext(4711);
    rig.engine.RegisterDisplayDialog(&dialogCallback);
    // The motor element stands after the dialog, so a step that was entered again by a nested tick
    // would start the pump more than once.
    TestProtocol* p = rig.Add("P", {{"Ask", 0, R"(<Step><Dialog text="MSG::Load the tube##TITLE::Tube"/>
                                                  <Motor action="Waste" speed="3"/></Step>)"},
                                    {"Next", 0, "<Step/>"}});
    QStringList texts;
    int starts = 0;
    // Adds one for each StartWaste line; the comparison counts as 1 or 0.
    rig.Run().SetSink([&](const QString& line) { starts += line == "driver StartWaste"; });
    g_onDialog = [&](const QString& text)
    {
        texts << text;
        rig.Tick(3); // the dialog's event loop brings more ticks: they do nothing
    };
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    // The action refers to this test's local variables, so it must not outlive them.
    g_onDialog = nullptr;
    EXPECT_EQ(texts, QStringList({"MSG::Load the tube##TITLE::Tube"}));
    EXPECT_EQ(g_dialogHost, 4711);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(p->GetStepNumber(), 1);
    // A dialog without a text is refused.
    EXPECT_EQ(p->HandleUIDialog("Dialog", {}), 6);
}

// An abort from the dialog's event loop ends the step there: the elements after the dialog stay undone.
TEST(Protocol, AbortDuringDialogLeavesTheRestOfTheStepUndone)
{
    ProtocolRig rig;
    rig.engine.RegisterDisplayDialog(&dialogCallback);
    TestProtocol* p = rig.Add("P", {{"Ask", 0, R"(<Step><Dialog text="MSG::Sure?##TITLE::Q"/>
                                                  <Motor action="Waste" speed="3"/></Step>)"}});
    Signals s(p);
    // Runs inside the handling of the Dialog element, so the abort takes place in the middle of
    // the step.
    g_onDialog = [&](const QString&) { EXPECT_EQ(rig.Engine()->AbortProtocol(p), 0); };
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    g_onDialog = nullptr;
    EXPECT_FALSE(rig.Run().IsPumpRunning());
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_TRUE(rig.engine.log.isEmpty());
    // An abort gives no end signal, unlike a completed or a failed run.
    EXPECT_EQ(s.seen, QStringList({"start P"}));
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

// A step that cannot be carried out ends the run: what the protocol started is stopped, the reason is
// logged as an ERROR and the end is signalled. The step's earlier elements have taken effect.
TEST(Protocol, FailingStepStopsTheRunAndWhatItStarted)
{
    // The malformed row logs "before" as well: elements are carried out as they are read, so those
    // ahead of the XML error have taken effect. Its column 54 is the end of the closing Step tag,
    // as 30 characters up to the log entry's end, 17 for ComputeBaseline and 7 for the closing tag
    // make 54.
    struct Case
    {
        const char* step2;
        const char* reason;
    } cases[] = {
        {"<Step><AssayLog str=\"before\"/><Bogus/><AssayLog str=\"after\"/></Step>",
         "unknown element <Bogus>"},
        {"<Step><AssayLog str=\"before\"/><Motor action=\"Waste\"/><AssayLog str=\"after\"/></Step>",
         "element <Motor> failed with result 6"},
        {"<Step><AssayLog str=\"before\"/><ChildProtocol name=\"Nobody\"/></Step>",
         "element <ChildProtocol> failed with result 6"},
        {"<Step><AssayLog str=\"before\"/><ComputeBaseline></Step>",
         "fatalError at col 54, line 1 - 'Opening and ending tag mismatch.'"},
    };
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // Registered so that "Nobody" is a name not found among existing protocols and not just an
        // empty list; it must never run.
        TestProtocol* child = rig.Add("Child", {{"c", 0, "<Step/>"}});
        // Switches on the pump, the intake valve, the acquisition and the raw-data collection, so
        // that the failure in step 2 has all of them to stop.
        TestProtocol* p = rig.Add("P", {{"Go", 300, R"(<Step><Motor action="Clean" speed="3"/>
                                                     <DataAcq state="Start"/><RawDataColl state="Start"/></Step>)"},
                                        {"Broken", 0, c.step2}});
        Signals s(p);
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        // One tick enters step 1 and three more use up its 300 ms. The acquisition is still on
        // then, which gives the warning ahead of the entries of step 2.
        rig.Tick(5);
        const QString error = QStringLiteral("Protocol \"P\" stopped at step 2: %1").arg(c.reason);
        EXPECT_EQ(rig.engine.log,
                  QStringList({"WARNING The run timed out before enough events were acquired.",
                               "STATUS before", "ERROR " + error}))
            << c.step2;
        // The end signal carries the same text as the log, without the "ERROR " in front.
        EXPECT_EQ(s.seen, QStringList({"start P", "end P: " + error})) << c.step2;
        EXPECT_TRUE(rig.NothingLeftOn()) << c.step2;
        EXPECT_FALSE(rig.Run().IsIntakeValveOpen()) << c.step2;
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
        EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
        EXPECT_EQ(child->GetRunCount(), 0);
    }
}

// A child that the failing step started goes down with it.
TEST(Protocol, FailingStepStopsTheChildItStarted)
{
    ProtocolRig rig;
    // With 60 s to go the child cannot end by itself during this test.
    TestProtocol* child = rig.Add("Child", {{"c", 60000, "<Step/>"}, {"c2", 0, "<Step/>"}});
    TestProtocol* p = rig.Add(
        "P", {{"Go", 0, "<Step><ChildProtocol name=\"Child\"/><Bogus/></Step>"}, {"Never", 0, "<Step/>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    EXPECT_EQ(rig.engine.log,
              QStringList({"ERROR Protocol \"P\" stopped at step 1: unknown element <Bogus>"}));
    // Tells an aborted child from one that ran to its end, as both are idle afterwards.
    EXPECT_EQ(child->aborts, 1);
    EXPECT_EQ(child->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

TEST(Protocol, FailingRawDataReadStopsTheRun)
{
    // Two ways for a read to fail: the driver returns an error, or it claims more data than was
    // asked for.
    for (bool overlong : {false, true})
    {
        ProtocolRig rig;
        // The step has no limit and lives on its acquisition, so only the failing read can end it
        // here.
        TestProtocol* p = rig.Add(
            "P", {{"Collect", 0, "<Step><DataAcq state=\"Start\"/><RawDataColl state=\"Start\"/></Step>"},
                  {"Never", 0, "<Step/>"}});
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        rig.Tick(3);
        // Makes sure that raw data was being read without trouble before the fault is switched on.
        EXPECT_GE(rig.Run().GetRawReads(), 1);
        ASSERT_TRUE(rig.engine.log.isEmpty());
        // A driver that reports more bytes than it was asked for is not believed either.
        if (overlong)
            rig.Run().OverstateRawData(true);
        else
            rig.Run().FailCall("GetRawData", 3);
        rig.Tick();
        ASSERT_EQ(rig.engine.log.size(), 1);
        // Just the beginning is compared; what follows may differ between the two kinds of
        // failure.
        EXPECT_TRUE(
            rig.engine.log[0].startsWith("ERROR Protocol \"P\" stopped at step 1: reading raw data failed"));
        EXPECT_TRUE(rig.NothingLeftOn());
        EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
    }
}

// Aborting stops the pump, the acquisition, raw-data collection and the child protocol.
TEST(Protocol, AbortStopsEverythingTheRunStarted)
{
    ProtocolRig rig;
    TestProtocol* child = rig.Add("Child", {{"c", 60000, "<Step/>"}, {"c2", 0, "<Step/>"}});
    TestProtocol* p =
        rig.Add("P", {{"Go", 0, R"(<Step><Motor action="Clean" speed="3"/><DataAcq state="Start"/>
                                                 <RawDataColl state="Start"/><ChildProtocol name="Child"/></Step>)"},
                      {"Never", 0, "<Step/>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    // Lets the child start and run for a while, so that the abort meets a running child and not
    // one about to start.
    rig.Tick(3);
    ASSERT_EQ(child->GetStatus(), CZarvoProtocol::ProtocolRunning);
    EXPECT_EQ(rig.Engine()->AbortProtocol(p), 0);
    // Checked without another tick: the abort has stopped everything by the time it returns.
    EXPECT_TRUE(rig.NothingLeftOn());
    EXPECT_FALSE(rig.Run().IsIntakeValveOpen());
    EXPECT_EQ(child->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

// "ReInitProtocol" ends the run quietly; nothing after it in the step acts on an idle protocol's behalf.
TEST(Protocol, ReInitProtocolEndsTheRunQuietly)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("P", {{"Go", 0, R"(<Step><Motor action="Waste" speed="3"/><ReInitProtocol/>
                                                 <DataAcq state="Start"/></Step>)"},
                                    {"Never", 0, "<Step/>"}});
    Signals s(p);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(s.seen, QStringList({"start P"}));
    EXPECT_TRUE(rig.engine.log.isEmpty());
    // The pump that was started before the element goes on running. Unlike an abort or a failure,
    // this way of ending a run does not stop what the run switched on.
    EXPECT_TRUE(rig.Run().IsPumpRunning());
    EXPECT_FALSE(rig.Run().IsAcquiring());
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
    // The next start begins at step 1 again.
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    rig.Tick();
    EXPECT_EQ(s.seen.count("start P"), 2);
}

// The last complete block of raw samples feeds the baseline.
TEST(Protocol, RawBlockFeedsTheBaseline)
{
    ProtocolRig rig;
    CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
    // Zeroed first, so that any other value afterwards must come from the run's own computation.
    for (int c = 0; c < detection->GetNumChannels(); ++c)
        detection->SetBaselineValue(c, 0);
    TestProtocol* p =
        rig.Add("P", {{"Collect", 300, "<Step><RawDataColl state=\"Start\"/></Step>"},
                      {"Baseline", 0, "<Step><ComputeBaseline/><RawDataColl state=\"Stop\"/></Step>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    // One tick enters the collection step, three use up its 300 ms, and one is left over.
    rig.Tick(5);
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_GE(rig.Run().GetRawReads(), 2);
    EXPECT_FALSE(rig.Run().IsCollectingRawData());
    // The same block handed to the detection directly gives the same baseline.
    const int channels = detection->GetNumChannels();
    // Cut down to a whole number of samples per channel: with 10 samples and 3 channels it would
    // be 10 / 3 * 3 = 9.
    std::vector<short> block(static_cast<size_t>(CZarvoProtocol::kRawBlockSamples / channels * channels));
    // Has to repeat the sample pattern that the rig's driver delivers, or the two baselines would
    // differ.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<short>(100 + i % 7);
    std::vector<short> found;
    for (int c = 0; c < channels; ++c)
    {
        // Keeps the run's result before the value is cleared, so that the direct computation
        // starts from 0 just as the run did.
        found.push_back(detection->GetBaselineValue(c));
        detection->SetBaselineValue(c, 0);
    }
    // The length is given in samples per channel, not in samples altogether.
    ASSERT_EQ(detection->FindBaseline(block.data(), static_cast<long>(block.size()) / channels), 0);
    for (int c = 0; c < channels; ++c)
    {
        // Without this check two baselines that both stayed 0 would pass as equal.
        EXPECT_NE(found[static_cast<size_t>(c)], 0) << c;
        EXPECT_EQ(found[static_cast<size_t>(c)], detection->GetBaselineValue(c)) << c;
    }
}

// A driver that hands out its raw data in pieces (the single-tube card's half-buffers, which do not divide
// the protocol's block) or starts late still feeds the baseline: the collection step whose time is up waits
// for its first whole block, up to the limit. Without any raw data the step ends at the limit and the
// baseline step stops the protocol with an ERROR instead of leaving the baseline at 0.
TEST(Protocol, BaselineWaitsForTheFirstRawBlockOrFailsWithout)
{
    constexpr int kTicks = 4; // the collection step's time, in ticks of 100 ms
    // Taken from the protocol's own limit, so the tick counts below follow if that limit changes.
    constexpr int kLimitTicks = int(ZarvoRawDataWait::kLimitMs / 100);
    struct Case
    {
        // Samples the driver hands out at a time; 0 means that it delivers nothing.
        long piece;
        int silentTicks; // ticks without raw data first
        bool computed;
    } cases[] = {{10000, 0, true}, {1500, 0, true}, {10000, kTicks + 20, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        ProtocolRig rig;
        // A late driver begins with nothing and gets its real piece size only after the silent
        // ticks.
        rig.Run().SetRawPieceSamples(c.silentTicks > 0 ? 0 : c.piece);
        CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
        for (int ch = 0; ch < detection->GetNumChannels(); ++ch)
            detection->SetBaselineValue(ch, 0);
        // Collection stops before the baseline is computed, the reverse of the test above: the
        // block already taken must survive the stop.
        TestProtocol* p =
            rig.Add("P", {{"Collect", 100 * kTicks, "<Step><RawDataColl state=\"Start\"/></Step>"},
                          {"Baseline", 0, "<Step><RawDataColl state=\"Stop\"/><ComputeBaseline/></Step>"}});
        Signals s(p);
        ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
        // The late row waits 4 + 20 = 24 ticks and the others 4 + 2 = 6, each time more than the
        // step's own 4.
        rig.Tick(c.silentTicks > 0 ? c.silentTicks : kTicks + 2);
        if (c.silentTicks > 0 || !c.computed)
        {
            // Past its time, still collecting.
            EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolRunning) << c.piece;
            EXPECT_TRUE(rig.Run().IsCollectingRawData()) << c.piece;
        }
        rig.Run().SetRawPieceSamples(c.piece);
        if (!c.computed)
        {
            // With the 6 ticks already made this comes to kLimitTicks - 2 in all, so the step must
            // still be waiting just short of the limit.
            rig.Tick(kLimitTicks - kTicks - 4);
            EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolRunning);
        }
        // More than a full limit again, enough for each row to finish, whether with a baseline or
        // with the error.
        rig.Tick(kLimitTicks + 5);
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle) << c.piece;
        EXPECT_FALSE(rig.Run().IsCollectingRawData()) << c.piece;
        for (int ch = 0; ch < detection->GetNumChannels(); ++ch)
            EXPECT_EQ(detection->GetBaselineValue(ch) != 0, c.computed) << c.piece << " " << ch;
        const QString error = QStringLiteral("ERROR No raw data was collected for the baseline: the baseline was "
                                             "not set.");
        // Two messages belong to this failure: the reason logged here, and the stop of step 2 with
        // result 1, which the end signal carries.
        EXPECT_EQ(rig.engine.log.contains(error), !c.computed) << rig.engine.log.join('|').toStdString();
        const QString end = c.computed ? QStringLiteral("end P: Baseline")
                                       : QStringLiteral("end P: Protocol \"P\" stopped at step 2: element "
                                                        "<ComputeBaseline> failed with result 1");
        EXPECT_EQ(s.seen, QStringList({"start P", end})) << c.piece;
    }
}

namespace
{
// PMT gains kept as indices; the float gains set are recorded.
class GainRunDriver : public CTestRunDriver
{
public:
    // Both arrays start at zero and are indexed without a range check, so channels must stay below
    // kNumPM.
    int gains[kNumPM] = {};
    float factors[kNumPM] = {};
    int GetPMGain(int channel, int& index) override
    {
        index = gains[channel];
        return 0;
    }
    int SetPMGain(int channel, int index) override
    {
        gains[channel] = index;
        // Setting an index clears the float gain, so a factor other than 0 means that a float gain
        // is in force on the channel.
        factors[channel] = 0.0f;
        return 0;
    }
    int SetPMGainFloat(int channel, float requested, float& actual) override
    {
        // Reports the requested gain as the one reached, as if the hardware could set any value.
        factors[channel] = actual = requested;
        return 0;
    }
};

class GainInstrument : public CTestInstrumentDriver
{
public:
    // Owned by the instrument; the engine works through the pointer returned below, so the
    // instrument has to outlive the engine's use of it.
    GainRunDriver run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

class TextLogEngine : public CTestAssayEngine
{
public:
    QStringList log;
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        // Keeps the text without its type and still passes the entry on, so the base class behaves
        // as usual.
        log << text;
        return CTestAssayEngine::AddLogEntry(type, text);
    }
};
} // namespace

// What the calibration, gain and capillary elements ask of the engine.
TEST(Protocol, EngineGainCalibrationAndCapillarySpeed)
{
    // Declared before the engine and therefore destroyed after it.
    GainInstrument instrument;
    TextLogEngine engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // Indices 32, 16 and 0 stand for gains of 4, 2 and 1, so ten times the gain gives 40, 20 and,
    // on the untouched channel 5, 10.
    instrument.run.gains[0] = 32;
    instrument.run.gains[12] = 16;
    engine.Apply10xGain();
    EXPECT_FLOAT_EQ(instrument.run.factors[0], 40.0f);
    EXPECT_FLOAT_EQ(instrument.run.factors[12], 20.0f);
    EXPECT_FLOAT_EQ(instrument.run.factors[5], 10.0f);
    engine.Apply10xGain(); // already applied: the kept gains stay those before
    // A change made while the 10x gain is on is lost: restoring writes back the 32 that was kept
    // when the gain was applied.
    instrument.run.gains[0] = 99;
    engine.RestoreNormalGain();
    EXPECT_EQ(instrument.run.gains[0], 32);
    EXPECT_EQ(instrument.run.gains[12], 16);
    // Nothing is left to restore, so this call adds no second "Restored" line to the log checked
    // below.
    engine.RestoreNormalGain();

    engine.SetHighCaliberationVoltageForAllChannels(); // every flag starts set: nothing to do
    engine.SetLowCaliberationVoltageForAllChannels();
    EXPECT_FALSE(instrument.run.IsHighCalibrationVoltageSet(0));
    EXPECT_FALSE(instrument.run.IsHighCalibrationVoltageSet(12));
    // Repeats a state that is already set. The log below has one line per real change, so this
    // call must not write one.
    engine.SetLowCaliberationVoltageForAllChannels();
    engine.SetHighCaliberationVoltageForAllChannels();
    EXPECT_TRUE(instrument.run.IsHighCalibrationVoltageSet(0));
    EXPECT_EQ(engine.log, QStringList({"10x gain applied for all PMTs",
                                       "Restored the gain for all PMTs to the normal value",
                                       "Low calibration voltage applied for all PMTs",
                                       "High calibration voltage applied for all PMTs"}));

    int speed = 0;
    // Zero and negative speeds are not refused: the call still returns 0 and stores 5 instead.
    for (const auto& [set, stored] : {std::pair{7, 7}, {0, 5}, {-3, 5}})
    {
        EXPECT_EQ(engine.SetCapillaryRunSpeed(set), 0);
        EXPECT_EQ(engine.GetCapillaryRunSpeed(speed), 0);
        EXPECT_EQ(speed, stored) << set;
    }
    engine.Shutdown();
}
