/*
 * Runs a protocol 3000 times with one or two random corruptions in its step XML and checks after
 * each run that nothing is left in service or switched on. mutate damages the text of a step
 * picked from all but the last, and the rig's ticks then drive the run until it ends or is
 * aborted. One random generator feeds every choice, so the cases follow from its seed and their
 * order. Rig and child protocol are shared by all cases, which is why run state and log are reset
 * before each start.
 */
#include "ProtocolTestRig.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// A run that uses every element; its last step switches off all it started.
const std::vector<TestStep> kBase = {
    {"Prime", 200,
     R"(<Step><AssayLog str="start" logType="Action"/><Laser color="Red" state="On"/>
        <Motor action="Clean" speed="5"/></Step>)"},
    {"Acquire", 300,
     R"(<Step><RawDataRate freq="40000" useMax="no"/><DataAcq state="Start"/><RawDataColl state="Start"/>
        <Motor action="Capillary" speed="2" capSpeed="yes" onComplete="wait"/></Step>)"},
    {"Baseline", 200,
     R"(<Step><ComputeBaseline/><PMT param="2" state="True"/><ChildProtocol name="Child" repeatAtRun="1"/>
        <CaliberationVoltage high="true"/><ApplyGain gain="10x"/></Step>)"},
    {"Ask", 100,
     R"(<Step><Dialog text="MSG::Go on?##TITLE::Fuzz"/><ExportCheckDataToFCS replicate="1"/></Step>)"},
    {"Loop", 100, R"(<Step><GoTo step="1" repeatCount="2"/></Step>)"},
    {"Finish", 0,
     R"(<Step><RawDataColl state="Stop"/><DataAcq state="Stop"/><Motor action="Stop"/>
        <ApplyGain gain="1x"/><AssayLog str=""/></Step>)"},
};

// Applies one to four edits, each to the result of the one before. The characters are mostly XML
// punctuation and pieces of step names and numbers, so the damage often falls on syntax the
// interpreter has to judge.
QString mutate(const QString& xml, std::mt19937& random)
{
    static const QString kChars = QStringLiteral("<>/=\"'&;!?-[]# abcStepMotorGo0123456789\n");
    QString s = xml;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e)
    {
        // Earlier edits can empty the string, and a remainder by zero must not happen, so the
        // position is then 0.
        const int at = s.isEmpty() ? 0 : static_cast<int>(random() % static_cast<unsigned>(s.size()));
        const QChar c = kChars[static_cast<int>(random() % static_cast<unsigned>(kChars.size()))];
        switch (random() % 6)
        {
        case 0:
            s.remove(at, 1 + static_cast<int>(random() % 3));
            break;
        case 1:
            s.insert(at, c);
            break;
        case 2:
            if (!s.isEmpty())
                s[at] = c;
            break;
        case 3:
            // Cuts everything from the chosen position on; position 0 leaves an empty string for
            // the edits that follow.
            s.truncate(at);
            break;
        case 4:
            // Repeats up to 12 characters from elsewhere in the text, which can double a tag or an
            // attribute. Adding 1 to the size keeps the divisor above zero and allows a start at
            // the very end, where nothing is copied.
            s.insert(at, s.mid(static_cast<int>(random() % static_cast<unsigned>(s.size() + 1)), 12));
            break;
        default:
            // Covers code units from 0 to 0x2FFF, so control characters and the null character
            // occur as well as letters of other scripts.
            s.insert(at, QChar(static_cast<ushort>(random() % 0x3000)));
            break;
        }
    }
    return s;
}
} // namespace

// Broken steps never crash the interpreter and never leave the pump, the acquisition or raw-data
// collection running once the run is over.
TEST(ProtocolFuzz, MalformedStepsLeaveNothingRunning)
{
    ProtocolRig rig;
    rig.Run().SetPumpRunMs(300);
    rig.Run().SetAcquisitionMs(700);
    rig.Add("Child", {{"c1", 200, "<Step><Motor action=\"Waste\" speed=\"1\"/></Step>"},
                      {"c2", 0, "<Step><Motor action=\"Stop\"/></Step>"}});
    // A fixed seed gives the same cases in each run, so the case number in a failure message is
    // enough to find it again.
    std::mt19937 random(20240611u);
    int failed = 0, completed = 0, aborted = 0;
    constexpr int kCases = 3000;
    for (int n = 0; n < kCases; ++n)
    {
        std::vector<TestStep> steps = kBase;
        // The last step stays whole: a run that reaches it has switched everything off.
        const int broken = 1 + static_cast<int>(random() % 2);
        for (int b = 0; b < broken; ++b)
        {
            // With six steps the index runs from 0 to 4, which leaves "Finish" out. Both rounds
            // may pick the same step, whose damage then adds up.
            TestStep& step = steps[random() % (steps.size() - 1)];
            step.xml = mutate(step.xml, random);
        }
        // The protocol lives only for this pass while the engine refers to it, so it must be out
        // of service before the pass ends; the check for zero serviced protocols below enforces
        // that.
        TestProtocol p("Fuzz", steps);
        ASSERT_EQ(p.Create(&rig.engine), 0);
        rig.Run().Reset();
        rig.engine.log.clear();
        ASSERT_EQ(rig.Engine()->StartProtocol(&p, 0), 0);
        // Bounded, because a damaged step may never finish; whatever is still active after 120
        // ticks is aborted below.
        for (int tick = 0; tick < 120 && p.GetStatus() != CZarvoProtocol::ProtocolIdle; ++tick)
            rig.Tick();
        if (p.GetStatus() != CZarvoProtocol::ProtocolIdle)
        {
            ++aborted;
            ASSERT_EQ(rig.Engine()->AbortProtocol(&p), 0);
        }
        else if (!rig.engine.log.isEmpty() && rig.engine.log.last().startsWith("ERROR Protocol"))
        {
            ++failed;
        }
        else
        {
            ++completed;
        }
        // Children started in the run's last moments finish their own steps.
        for (int tick = 0; tick < 50 && rig.Engine()->GetServicedProtocolCount() > 0; ++tick)
            rig.Tick();
        ASSERT_EQ(rig.Engine()->GetServicedProtocolCount(), 0) << "case " << n;
        ASSERT_TRUE(rig.NothingLeftOn())
            << "case " << n << " pump " << rig.Run().IsPumpRunning() << " acquisition "
            << rig.Run().IsAcquiring() << " raw " << rig.Run().IsCollectingRawData();
    }
    // The cases really exercise the failure paths.
    EXPECT_GT(failed, kCases / 2);
    EXPECT_GT(completed, 10);
    std::printf("fuzz: %d ended with an error, %d completed, %d aborted\n", failed, completed, aborted);
}
