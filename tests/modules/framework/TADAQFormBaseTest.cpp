// The acquisition level over a scripted protocol engine: the status and refresh timers, the prompts, the
// pump's end of stroke, the concentration check and the access levels.
#include "forms/TADAQFormBase.h"
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

namespace
{
// One step of the scripted protocol. The form reads its state from the description, so a test
// steers the form by the wording: "Acquiring..." turns the refresh on, "MSG::..." brings a
// question.
struct Step
{
    std::string description;
    // With 0 the step has no time limit: Advance halts on it, and the protocol moves on by Next or
    // by an abort.
    int32_t allocated; // ms; the step lasts as long
};

// One protocol at a time, stepped by the test's clock (100 ms a tick).
struct FakeEngine
{
    // The handles differ so that a recorded call tells which protocol was meant: "StartProtocol
    // 12" is the sampling, "NextStep 14" the back flush. A name missing here makes FindProtocol
    // return 1 and hand out 0.
    std::map<std::string, ZarvoHandle> known = {{"Adjust Settings Protocol", 11},
                                                {"Sampling Protocol", 12},
                                                {"Pump Reset Protocol", 13},
                                                {"Back Flush Protocol", 14},
                                                {"Quick Clean Protocol", 15}};
    std::vector<Step> steps;
    size_t step = 0;
    int32_t elapsed = 0; // in the step
    // 0 before the first start, 1 while running, 3 once ended, be it by the last step or by an
    // abort. Time passes for the script at 1 and at no other value.
    int32_t status = 0;
    ZarvoHandle running = 0;
    bool eos = false;
    // What AllowForcedNextStep answers. Without full access, the form's Next action follows it
    // tick by tick.
    bool allowForced = false;
    // Events divided by volume is the concentration judged at the end of a sample: 1200 events in
    // a volume of 2.0 make 600.
    int32_t events = 0;
    float volume = 0;
    // 2 gives full access, so the tests run unrestricted unless they lower it before they make the
    // form.
    int accessRights = 2;
    // Calls in the order they came. Several tests compare the whole list, so making another fake
    // function record itself changes what they must expect.
    std::vector<std::string> calls;
    // Severity and text of each entry: 4 for a warning, 8 for an error.
    std::vector<std::pair<int32_t, std::string>> log;
    // Run inside StartProtocol, before it returns, the way the library may call back during a
    // start. It usually captures a test's local form, so it must be cleared before that form goes.
    std::function<void()> onStart;
    // Tells a tick that did its work from one that returned early, since an early return reads no
    // status.
    int statusReads = 0;

    // Moves the script on by a span of time. Nothing happens unless the protocol runs, so a tick
    // after the end or an abort leaves the state alone.
    void Advance(int32_t ms)
    {
        if (status != 1)
            return;
        elapsed += ms;
        // A loop, because one span can finish several steps: with steps of 40 and 40 ms, 100 ms
        // leaves 60, then 20, and the protocol is over. The remainder is carried into the next
        // step, so no time is lost between steps. The test for an allocated time above 0 keeps an
        // untimed step from being passed at once.
        while (step < steps.size() && steps[step].allocated > 0 && elapsed >= steps[step].allocated)
        {
            elapsed -= steps[step].allocated;
            ++step;
        }
        if (step >= steps.size())
            status = 3;
    }
    void Next()
    {
        // A forced step drops the time already spent, unlike Advance, so the new step gets its
        // full length. Forcing the last step ends the protocol.
        ++step;
        elapsed = 0;
        if (step >= steps.size())
            status = 3;
    }
};
// Global because the functions put into the library's table are lambdas without captures and have
// no other way to reach their state. SetUp replaces it whole, so nothing carries over from one
// test to the next.
FakeEngine engine;

// Puts the scripted engine in place of the library's functions and answers the dialogs, so that a
// test drives the form without an instrument, a user or a running event loop. Tests may overwrite
// further table entries in their body: TearDown puts the whole table back.
struct DAQFormTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    std::vector<QString> asked;
    // Taken from the front, one for each question; once they run out, the answer is 1 again.
    std::vector<int> answers; // 1 OK/Yes, 2 Cancel/No; empty: 1
    // Run while a question is open, in place of what a dialog's own event loop could deliver.
    // Clear it before the objects it captures go out of scope.
    std::function<void()> duringQuestion;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;

    void SetUp() override
    {
        // Resolving comes before the copy, so that the saved table holds the resolved functions
        // TearDown has to restore.
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        engine = FakeEngine();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        // Made before any form; its event log receives the forms' messages and is read by the
        // tests.
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // A reference, not a copy: the assignments below must reach the very table the form calls
        // through.
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            engine.calls.push_back(std::string("FindProtocol ") + name);
            auto it = engine.known.find(name);
            *protocol = it == engine.known.end() ? 0 : it->second;
            return int32_t(it == engine.known.end() ? 1 : 0);
        };
        // The state is set to running before onStart is called, so a callback inside the start
        // meets a protocol that can be stepped or aborted.
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle protocol, int32_t)
        {
            engine.calls.push_back("StartProtocol " + std::to_string(protocol));
            engine.running = protocol;
            engine.status = 1;
            engine.step = 0;
            engine.elapsed = 0;
            if (engine.onStart)
                engine.onStart();
            return int32_t(0);
        };
        // An abort gives the same status 3 as a normal end. The form has to know by itself which
        // of the two it was.
        t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle protocol)
        {
            engine.calls.push_back("AbortProtocol " + std::to_string(protocol));
            engine.status = 3;
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_SuspendProtocol = [](ZarvoHandle, ZarvoHandle)
        {
            engine.calls.push_back("SuspendProtocol");
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_ResumeProtocol = [](ZarvoHandle, ZarvoHandle)
        {
            engine.calls.push_back("ResumeProtocol");
            return int32_t(0);
        };
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle)
        {
            ++engine.statusReads;
            return engine.status;
        };
        t.ZarvoProtocol_GetStepDescription = [](ZarvoHandle, char* buffer, int32_t size)
        {
            // Past the last step the description is empty, which is what the form reads once the
            // protocol has ended.
            const std::string d =
                engine.step < engine.steps.size() ? engine.steps[engine.step].description : "";
            std::strncpy(buffer, d.c_str(), size_t(size));
            return int32_t(d.size());
        };
        t.ZarvoProtocol_GetStepTimeAllocated = [](ZarvoHandle)
        { return engine.step < engine.steps.size() ? engine.steps[engine.step].allocated : 0; };
        t.ZarvoProtocol_GetStepTimeRemaining = [](ZarvoHandle)
        {
            return engine.step < engine.steps.size() ? engine.steps[engine.step].allocated - engine.elapsed
                                                     : int32_t(0);
        };
        t.ZarvoProtocol_AllowForcedNextStep = [](ZarvoHandle) { return engine.allowForced; };
        t.ZarvoProtocol_NextStep = [](ZarvoHandle protocol)
        {
            engine.calls.push_back("NextStep " + std::to_string(protocol));
            engine.Next();
            return int32_t(0);
        };
        t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return engine.eos; };
        t.ZarvoRunDriverDriverTivan_Abort = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return 0.f; };
        t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return false; };
        t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle)
        { engine.calls.push_back("ClearEventRepository"); };
        t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle) { return 0.5f; };
        t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return engine.volume; };
        // 61000 ms is 61 seconds, shown by the form as "01:01".
        t.ZarvoAssayEngine_CalculateFlowDuration = [](ZarvoHandle) { return int32_t(61000); };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            engine.log.emplace_back(type, text);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t) { return int32_t(0); };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return engine.events; };
        t.ZarvoAssayEngine_GetMasterChannel = [](ZarvoHandle) { return int32_t(3); };
        t.ZarvoAssayEngine_GetChannelBaseline = [](ZarvoHandle, int32_t) { return int32_t(205); };
        t.ZarvoAssayEngine_SetSampleCounter = [](ZarvoHandle, int32_t n)
        {
            engine.calls.push_back("SetSampleCounter " + std::to_string(n));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char* id)
        {
            engine.calls.push_back(std::string("SetSampleID ") + id);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return int32_t(0); };
        t.GetAccessRights = [] { return engine.accessRights; };
        t.EnableRAWDataFileGeneration = [](bool) { return true; };
        // The text is noted before duringQuestion runs, so a question raised from inside another
        // would show up as a further entry in asked.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked.push_back(request.text);
                if (duringQuestion)
                    duringQuestion();
                if (answers.empty())
                    return 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }

    void TearDown() override
    {
        // The handler goes first: it captures the fixture and must not outlive it.
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
    }

    // One status tick after 100 ms of the protocol.
    void Tick(TADAQFormBase& form)
    {
        // The script moves before the form looks, so a form's first tick already sees 100 ms gone.
        // A step of 1000 ms is therefore left on the 10th tick.
        engine.Advance(100);
        // Called directly instead of waiting for the real timer, which keeps the tests independent
        // of the machine's speed.
        form.UpdateProtocolStatus(form.StatusTimer);
    }
};

struct Form : TADAQFormBase
{
    // A handle other than 0 stands for a started engine; the fake functions ignore its value.
    Form() { EngineHandle = 1; }
};
} // namespace

// The message is what follows "MSG::" up to "##TITLE::", and text before the marker is dropped. A
// description with neither marker is a title as a whole, and a missing part comes out empty.
TEST(ProtocolPrompt, SplitsMessageAndTitle)
{
    struct Case
    {
        const char* description;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"MSG::Insert tube##TITLE::Loading", "Insert tube", "Loading"},
        {"MSG::Insert tube", "Insert tube", ""},
        {"Acquiring...", "", "Acquiring..."},
        {"Wait MSG::Now##TITLE::", "Now", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        const TProtocolPrompt prompt = TProtocolPrompt::Parse(QLatin1String(c.description));
        EXPECT_EQ(prompt.message, QLatin1String(c.message)) << c.description;
        EXPECT_EQ(prompt.title, QLatin1String(c.title)) << c.description;
    }
    EXPECT_EQ(TProtocolPrompt::Question(QStringLiteral("Insert tube")),
              QStringLiteral("Insert tube\r\rClick \"OK\" to continue\ror \"Cancel\" to stop the process"));
}

// A step that uses up its time while acquiring counts as a time-out: the sample ended by the clock
// and not by its event count.
TEST_F(DAQFormTest, TheRefreshRunsOnlyWhileAcquiringAndAShortStepTimesOut)
{
    Form form;
    engine.steps = {{"Loading Sample...", 1000}, {"Acquiring...", 3000}};
    // 500 events in 2.0 are 250, inside the allowed concentration, so that check adds nothing to
    // this run.
    engine.events = 500;
    engine.volume = 2.0f;
    form.ActionStartExecute();
    ASSERT_EQ(form.CurrentProtocol, 12);
    EXPECT_TRUE(form.StatusTimer->isActive());
    EXPECT_EQ(form.StatusTimer->interval(), 100);
    std::vector<bool> refresh;
    // The limit of 45 is above the 40 ticks the script takes; it turns a protocol that fails to
    // end into a failed check instead of an endless loop.
    for (int i = 0; i < 45 && form.IsProtocolRunning(); ++i)
    {
        Tick(form);
        refresh.push_back(form.RefreshTimer->isActive());
        if (form.RefreshTimer->isActive())
        {
            EXPECT_EQ(form.RefreshTimer->interval(), 50);
            EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Acquiring..."));
        }
    }
    EXPECT_FALSE(form.IsProtocolRunning());
    // Ticks 1-9 load, 10-39 acquire (the refresh on), 40 ends.
    for (size_t i = 0; i < refresh.size(); ++i)
        EXPECT_EQ(refresh[i], i >= 9 && i < 39) << i;
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Current Sample Acquired"));
    EXPECT_TRUE(common->EventLog().join('\n').contains(QStringLiteral(
        "The run timed out before enough events were acquired. The concentration may be too low. "
        "You should re-run the sample.")));
    // The flag is down again although the log keeps the time-out. Left up, it would stop the
    // loader arm from starting the next sample.
    EXPECT_FALSE(form.TimedOut);
    EXPECT_EQ(form.LCDTime->text(), QStringLiteral("00:00"));
}

// On a loaded machine the whole sample can run between two status ticks: what it acquired is still drawn and
// its flow shown, though no tick saw it acquire.
TEST_F(DAQFormTest, ASampleEndedBetweenTwoTicksIsStillShown)
{
    Form form;
    // Both steps together take 80 ms, less than one tick, so the form sees "Loading Sample..." at
    // most and then the end.
    engine.steps = {{"Loading Sample...", 40}, {"Acquiring...", 40}};
    engine.volume = 0.0f;
    form.ActionStartExecute();
    ASSERT_EQ(form.CurrentProtocol, 12);
    // The start has drawn the flow with the volume of 0, so the 2.50 below can come only from the
    // end of the run.
    EXPECT_EQ(form.LVolume->text(), QStringLiteral("    0.00"));
    engine.volume = 2.5f; // acquired meanwhile
    Tick(form);
    EXPECT_FALSE(form.IsProtocolRunning());
    EXPECT_FALSE(form.RefreshTimer->isActive());
    EXPECT_EQ(form.LVolume->text(), QStringLiteral("    2.50"));
    // Shown once: a later end of another protocol draws nothing again.
    engine.volume = 4.0f;
    // The volume has changed to 4.0 by now; the label staying at 2.50 shows that the last drawing
    // was not repeated.
    form.FinishRefresh(false, true);
    EXPECT_EQ(form.LVolume->text(), QStringLiteral("    2.50"));
}

// Adjusting has a refresh interval of its own, and its step has no time limit, so the user ends it
// with the Next action.
TEST_F(DAQFormTest, AdjustingRefreshesAtSeventyMilliseconds)
{
    Form form;
    engine.steps = {{"Adjust Settings...", 0}, {"Begin", 500}};
    form.ActionThresholdExecute(&form);
    ASSERT_EQ(form.CurrentProtocol, 11);
    Tick(form);
    EXPECT_TRUE(form.RefreshTimer->isActive());
    EXPECT_EQ(form.RefreshTimer->interval(), 70);
    EXPECT_TRUE(form.SettingsAdjusted);
    EXPECT_FALSE(form.TimedOut); // only acquiring times out
    // Goes through NextStep to "Begin", whose 500 ms then pass in 5 ticks; without it the loop
    // below would stay on the first step.
    form.ActionNext->trigger();
    for (int i = 0; i < 10 && form.IsProtocolRunning(); ++i)
        Tick(form);
    EXPECT_FALSE(form.IsProtocolRunning());
    EXPECT_FALSE(form.RefreshTimer->isActive());
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Begin a New Data Set"));
    EXPECT_FALSE(form.Adjusting);
}

// A prompt in the step's description stops the protocol until the user answers: OK forces the next
// step, Cancel aborts the run and stops the status timer.
TEST_F(DAQFormTest, PromptsSetThePhaseAndAskOkOrCancel)
{
    struct Case
    {
        const char* description;
        int answer;
        const char* phase;
        bool running;
        const char* call;
    };
    // In the second case there is no title, so the phase label keeps "Phase", the text it has in a
    // new form. That is why each case makes its own form.
    const Case cases[] = {
        {"MSG::Insert tube##TITLE::Loading", 1, "Loading", true, "NextStep 14"},
        {"MSG::Insert tube", 1, "Phase", true, "NextStep 14"},
        {"MSG::Insert tube##TITLE::Loading", 2, "Run Aborted", false, "AbortProtocol 14"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        engine.calls.clear();
        asked.clear();
        answers = {c.answer};
        Form form;
        // The prompt step is untimed, so the clock cannot pass it and the answer alone decides
        // what comes next.
        engine.steps = {{c.description, 0}, {"Purging", 5000}};
        form.ActionBackFlushExecute();
        Tick(form);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], TProtocolPrompt::Question(QStringLiteral("Insert tube")));
        EXPECT_EQ(form.LAutoTitle->text(), QLatin1String(c.phase));
        EXPECT_EQ(form.IsProtocolRunning(), c.running);
        EXPECT_EQ(form.StatusTimer->isActive(), c.running);
        EXPECT_EQ(engine.calls.back(), c.call);
    }
}

// What the end of the stroke means depends on the phase: while adjusting the user is asked and may
// go on, while acquiring the sample is lost and the run is stopped.
TEST_F(DAQFormTest, ThePumpAtTheEndOfItsStroke)
{
    {
        // Adjusting: No starts the protocol again, Yes goes on.
        Form form;
        engine.steps = {{"Adjust Settings...", 0}, {"Done", 300}};
        form.ActionThresholdExecute(&form);
        engine.eos = true;
        answers = {2};
        engine.calls.clear();
        Tick(form);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(
            asked[0],
            QStringLiteral("The pump has reached its end position. Are you finished with Adjust Settings?"));
        // After a No the old run is aborted and its events are cleared before the same protocol
        // starts afresh. Clearing after the start would throw away new events.
        EXPECT_EQ(engine.calls, (std::vector<std::string>{"SuspendProtocol", "AbortProtocol 11",
                                                          "ClearEventRepository", "StartProtocol 11"}));
        EXPECT_TRUE(form.StatusTimer->isActive());
        engine.calls.clear();
        // The restart has put the script back on its untimed first step with the pump still at its
        // end, so the next tick asks again.
        answers = {1};
        Tick(form);
        EXPECT_EQ(engine.calls,
                  (std::vector<std::string>{"SuspendProtocol", "NextStep 11", "ResumeProtocol"}));
    }
    {
        // Acquiring: the run ends with the error entry and the message.
        asked.clear();
        // Lowered before the start, so that the first tick sees normal acquiring and the second
        // one meets the end of the stroke.
        engine.eos = false;
        Form form;
        engine.steps = {{"Acquiring...", 3000}};
        form.ActionStartExecute();
        Tick(form);
        engine.eos = true;
        Tick(form);
        // The log was not cleared after the part above, so a single entry also shows that
        // adjusting at the end of the stroke logs nothing here.
        ASSERT_EQ(engine.log.size(), 1u);
        EXPECT_EQ(
            engine.log[0],
            std::make_pair(int32_t(8),
                           std::string("The pump has reached the end. You should run this sample again.")));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0],
                  QStringLiteral("The pump reached the end of its stroke before the termination count was "
                                 "reached. The run has been terminated"));
        EXPECT_TRUE(form.Aborted);
        // One more tick lets the form notice the ended protocol before the check.
        Tick(form);
        EXPECT_FALSE(form.IsProtocolRunning());
    }
}

TEST_F(DAQFormTest, TheSampleIdGoesToTheLibraryInLatin1)
{
    // The library reads its texts as Latin-1 (the data set's keywords, the result rows): a UTF-8 "\xc3\xbc"
    // would come back as two letters.
    Form form;
    // The letter is two bytes in UTF-8 and the single byte FC in Latin-1; the comparison below is
    // on the raw bytes.
    form.EditSampleID->setText(QString::fromUtf8("M\xc3\xbcller 7"));
    engine.calls.clear();
    form.StoreSampleInfo();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0], std::string("SetSampleID M\xfcller 7"));
}

TEST_F(DAQFormTest, TheConcentrationIsCheckedAtTheEndOfASample)
{
    // The library takes Latin-1 texts: the micro sign is the byte B5, as in the data set's log.
    struct Case
    {
        int32_t events;
        float volume;
        const char* warning;
    };
    // By the numbers: 1200 / 2.0 = 600 is above 500, 10 / 2.0 = 5 is below 10, and 400 / 2.0 = 200
    // passes. A volume of 0 counts as too dilute, however many events there are, instead of as an
    // endless concentration.
    const Case cases[] = {
        {1200, 2.0f,
         "More than 500 particles/\xb5L. Sample is too concentrated. Please dilute or accuracy may be "
         "compromised."},
        {10, 2.0f, "Less than 10 particles/\xb5L. Sample is too dilute. Accuracy may be compromised."},
        {1000, 0.f, "Less than 10 particles/\xb5L. Sample is too dilute. Accuracy may be compromised."},
        {400, 2.0f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.events);
        engine.log.clear();
        engine.events = c.events;
        engine.volume = c.volume;
        Form form;
        engine.steps = {{"Acquiring...", 300}};
        form.ActionStartExecute();
        for (int i = 0; i < 5 && form.IsProtocolRunning(); ++i)
            Tick(form);
        ASSERT_FALSE(form.IsProtocolRunning());
        if (*c.warning)
        {
            // Exactly one entry, although the step also times out: that message goes to the
            // application's event log, not to the library's.
            ASSERT_EQ(engine.log.size(), 1u);
            EXPECT_EQ(engine.log[0].first, 4);
            EXPECT_EQ(engine.log[0].second, c.warning);
        }
        else
            EXPECT_TRUE(engine.log.empty());
        EXPECT_EQ(form.ConcentrationOK, !*c.warning);
    }
}

// The count of samples grows when a finished sample was the next one in line, that is when its
// number was the count plus 1. A repeated earlier sample or a timed-out one leaves it alone.
TEST_F(DAQFormTest, TheSampleCounterAdvancesOnlyAfterShownResultsAtItsPlace)
{
    struct Case
    {
        bool shown;
        int counter;
        int sampleCount;
        int expectedCount;
    };
    // Count 2 with sample 3 gives 3, and the box moves on to 4. The same sample timed out changes
    // neither. Repeating sample 2 keeps the count at 2 and puts the box on 3, the next free
    // number.
    const Case cases[] = {{true, 3, 2, 3}, {false, 3, 2, 2}, {true, 2, 2, 2}};
    for (const Case& c : cases)
    {
        Form form;
        form.SampleCount = c.sampleCount;
        // The maximum is raised before the value is set, since a spin box cuts a value down to its
        // maximum.
        form.ESampleNb->setMaximum(10);
        form.ESampleNb->setValue(c.counter);
        // Leaving "Acquiring..." for another step marks the sample as complete. With
        // "Acquiring..." as the last step too, the run ends while still acquiring, which is a
        // time-out.
        engine.steps = {{"Acquiring...", 300}, {c.shown ? "Finishing" : "Acquiring...", 100}};
        engine.events = 100;
        engine.volume = 1;
        form.ActionStartExecute();
        for (int i = 0; i < 6 && form.IsProtocolRunning(); ++i)
            Tick(form);
        EXPECT_EQ(form.SampleCount, c.expectedCount) << c.counter << c.shown;
        EXPECT_EQ(form.ESampleNb->value(), c.shown ? c.expectedCount + 1 : c.counter);
        // After a completed sample the maximum is the next free number, so no sample number can be
        // skipped; after a time-out it stays as it was.
        EXPECT_EQ(form.ESampleNb->maximum(), c.shown ? c.expectedCount + 1 : 10);
    }
}

TEST_F(DAQFormTest, AccessRightsWithoutARoleAreRestricted)
{
    // 2 and 3 give full access. Negative or unknown values fall to the restricted level, so an
    // unexpected answer from the library grants nothing extra.
    const std::pair<int, int> levels[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {-1, 1}, {4, 1}};
    for (const auto& [rights, level] : levels)
        EXPECT_EQ(TADAQFormBase::AccessLevelOf(rights), level) << rights;

    engine.accessRights = 0;
    Form form;
    form.show();
    EXPECT_EQ(form.AccessLevel, 1);
    EXPECT_FALSE(form.HasFullAccess());
    engine.steps = {{"Loading", 5000}};
    form.ActionBackFlushExecute();
    // On, off and on again: the form has to ask the library at each tick and not keep its first
    // answer.
    for (bool allowed : {true, false, true})
    {
        engine.allowForced = allowed;
        Tick(form);
        EXPECT_EQ(form.ActionNext->isEnabled(), allowed);
    }
    // While a protocol runs the window stays open.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // Replaced before the escape, so that anything the abort starts is over within a single tick
    // of 100 ms.
    engine.steps = {{"Resetting", 100}};
    form.ActionEscape->trigger();
    Tick(form);
    Tick(form);
    EXPECT_FALSE(form.IsProtocolRunning());
    EXPECT_TRUE(form.close());
    EXPECT_EQ(common->EventLog().last(), QStringLiteral("Leaving assay, log saved & cleared"));
    // The flow as the hide's clearing left it: 32-bit floats with "%8.2f", the duration "nn:ss".
    EXPECT_EQ(form.LFlowrate->text(), QStringLiteral("    0.50"));
    EXPECT_EQ(form.LDuration->text(), QStringLiteral("01:01"));
}

TEST_F(DAQFormTest, ACallbackInsideTheStartAndANestedTickAreSafe)
{
    Form form;
    engine.steps = {{"Loading", 5000}};
    // The library asks its prompt inside the start: the form already follows the protocol.
    engine.onStart = [&form]
    {
        // The form's address travels through the library as a plain integer and is cast back in
        // the callback, so the form has to live as long as the library may call.
        TADAQFormBase::OnProtocolDialog(reinterpret_cast<intptr_t>(&form),
                                        const_cast<char*>("MSG::Insert tube"));
    };
    engine.calls.clear();
    form.ActionBackFlushExecute();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(std::find(engine.calls.begin(), engine.calls.end(), "NextStep 14"), engine.calls.end());
    // The hook captures the local form and would otherwise ask again at the next start.
    engine.onStart = nullptr;
    // The OK has already stepped the script past its only step, but no tick has run since, so the
    // form still follows protocol 14.
    EXPECT_EQ(form.CurrentProtocol, 14);
    EXPECT_TRUE(form.StatusTimer->isActive());

    // Cancelled inside the start: the run has ended and stays ended.
    answers = {2};
    engine.onStart = [&form]
    {
        TADAQFormBase::OnProtocolDialog(reinterpret_cast<intptr_t>(&form),
                                        const_cast<char*>("MSG::Insert tube"));
    };
    form.ActionQuickCleanExecute();
    engine.onStart = nullptr;
    // The start must not mark the form as running after the callback returns, or the aborted
    // protocol would be followed again with its timer on.
    EXPECT_FALSE(form.IsProtocolRunning());
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_FALSE(form.LED->Lit());
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Run Aborted"));

    // A tick met inside a question's loop returns at once.
    asked.clear();
    engine.steps = {{"MSG::Insert tube", 0}, {"Loading", 5000}};
    form.ActionBackFlushExecute();
    // Taken after the start, so that the difference below belongs to the one tick and to what is
    // nested in it.
    const int reads = engine.statusReads;
    // A dialog's event loop lets timers fire, so the status tick can come in again while its own
    // question is open. Without a guard it would read the same step and ask a second time.
    duringQuestion = [&] { form.UpdateProtocolStatus(form.StatusTimer); };
    Tick(form);
    duringQuestion = nullptr;
    EXPECT_EQ(engine.statusReads, reads + 1);
    EXPECT_EQ(asked.size(), 1u);
}

// Sets the form's flags by hand and compares the controls with a table, one row for each state of
// interest.
TEST_F(DAQFormTest, TheEnablingRulesFollowTheFormsState)
{
    struct State
    {
        bool run, full, session, adjusted, ready, analysis, analysisFile;
    };
    struct Expected
    {
        bool mayClose, next, escape, clean, peak, start, acqAnalysis, dumpRaw;
    };
    // Read by neighbouring rows: starting needs an open session with adjusted settings and does
    // not wait for the ready flag, which holds back cleaning and the peak number. Raw data can be
    // chosen in the first row alone, before a session is open. During a run just Next and Escape
    // remain, and without full access Next goes too, as allowForced is false here.
    const std::pair<State, Expected> rows[] = {
        {{false, true, false, false, true, false, false},
         {true, false, false, true, true, false, true, true}},
        {{false, true, true, true, true, false, false}, {true, false, false, true, true, true, true, false}},
        {{false, true, true, false, true, false, false},
         {true, false, false, true, true, false, true, false}},
        {{false, true, true, true, false, false, false},
         {true, false, false, false, false, true, true, false}},
        {{true, true, true, true, true, false, false},
         {false, true, true, false, false, false, false, false}},
        {{true, false, true, true, true, false, false},
         {false, false, true, false, false, false, false, false}},
        {{false, true, false, false, true, true, true},
         {true, false, false, true, false, false, true, false}},
    };
    for (const auto& [s, e] : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << s.run << s.full << s.session << s.adjusted << s.ready << s.analysis);
        Form form;
        // No protocol is started, so nothing updates the controls on its own; the rules run at the
        // explicit call below, after all flags are set.
        form.CurrentProtocol = s.run ? 12 : 0;
        form.AccessLevel = s.full ? 2 : 1;
        form.SessionOpen = s.session;
        form.SettingsAdjusted = s.adjusted;
        form.ReadyForNextSample = s.ready;
        form.AnalysisMode = s.analysis;
        form.AnalysisFileOpen = s.analysisFile;
        form.UpdateControlStates();
        EXPECT_EQ(form.MayClose, e.mayClose);
        EXPECT_EQ(form.BtClose->isEnabled(), e.mayClose);
        EXPECT_EQ(form.ActionNext->isEnabled(), e.next);
        EXPECT_EQ(form.ActionEscape->isEnabled(), e.escape);
        for (QAction* a :
             {form.ActionBackFlush, form.ActionQuickClean, form.ActionThreshold, form.ActionNewSession})
            EXPECT_EQ(a->isEnabled(), e.clean) << a->objectName().toStdString();
        EXPECT_EQ(form.LPeakNb->isEnabled(), e.peak);
        EXPECT_EQ(form.ActionStart->isEnabled(), e.start);
        EXPECT_EQ(form.BtnAcqAnalysis->isEnabled(), e.acqAnalysis);
        EXPECT_EQ(form.cbDumpRAWData->isEnabled(), e.dumpRaw);
        EXPECT_FALSE(form.EditSampleNo->isEnabled());
        EXPECT_EQ(form.SampleListBox->isEnabled(), s.analysis);
        // isHidden and not isVisible, because the form is not shown: in an unshown window no child
        // is visible, whatever the rule did.
        EXPECT_EQ(form.CBFCS->isHidden(), s.analysis);
    }
}

// Printing and exporting need at least one selected sample, the preview exactly one, and applying
// changes more than one.
TEST_F(DAQFormTest, TheSelectionEnablesPrintingAndApplying)
{
    Form form;
    form.AnalysisMode = true;
    form.AnalysisFileOpen = true;
    for (int i = 0; i < 3; ++i)
        form.SampleListBox->addItem(QString::number(i));
    struct Case
    {
        int selected;
        bool print, preview, apply, exports;
    };
    const Case cases[] = {
        {0, false, false, false, false}, {1, true, true, false, true}, {2, true, false, true, true}};
    for (const Case& c : cases)
    {
        form.SampleListBox->clearSelection();
        for (int i = 0; i < c.selected; ++i)
            form.SampleListBox->item(i)->setSelected(true);
        // NoUpdate moves the current row without touching the selection just made. With row 0 of 3
        // current there is a next sample but no previous one.
        form.SampleListBox->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        form.UpdateControlStates();
        EXPECT_EQ(form.BtnPrint->isEnabled(), c.print) << c.selected;
        EXPECT_EQ(form.BtnPrintPreview->isEnabled(), c.preview) << c.selected;
        EXPECT_EQ(form.BtnApplyChanges->isEnabled(), c.apply) << c.selected;
        EXPECT_EQ(form.BtnExportFCS2->isEnabled(), c.exports) << c.selected;
        EXPECT_FALSE(form.BtnPreviousSample->isEnabled());
        EXPECT_TRUE(form.BtnNextSample->isEnabled());
    }
}

TEST_F(DAQFormTest, ThresholdChannelAndVoltage)
{
    // 1 is PM2 and 2 is PM1, crossed against their numbers; other values, here 0 and 3, read as
    // FSC.
    const std::pair<int, const char*> channels[] = {{1, "PM2"}, {2, "PM1"}, {0, "FSC"}, {3, "FSC"}};
    for (const auto& [channel, text] : channels)
        EXPECT_EQ(TADAQFormBase::ThresholdChannelText(channel), QLatin1String(text)) << channel;
    Form form;
    // Replaces entries after SetUp has filled the table, for this test alone.
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetMasterThreashold = [](ZarvoHandle)
    { return int32_t(410); };
    // Returns 1 and leaves the output value unwritten, so the checks below must not depend on a
    // high voltage.
    TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_GetPMHighVoltage =
        [](ZarvoHandle, int32_t, int32_t*) { return int32_t(1); };
    form.LoadInstrumentSettings(); // master channel 3, baseline 205
    EXPECT_EQ(form.SPDS->text(), QStringLiteral("1.50"));
    EXPECT_EQ(form.LThFSC->text(), QStringLiteral("FSC"));
    EXPECT_EQ(form.SPDG->value(), 410);
    // A baseline a hair below 0 reads as none; a real negative voltage keeps its sign.
    const std::tuple<int, double, const char*> volts[] = {
        {0, -0.0004, "0.00"}, {0, -0.0049, "0.00"}, {0, -0.006, "-0.01"}, {0, -0.25, "-0.25"}, {1, -0.0024, "0.00"}};
    for (const auto& [threshold, baseline, text] : volts)
        EXPECT_EQ(TADAQFormBase::ThresholdVoltageText(threshold, baseline), QLatin1String(text)) << baseline;
    // Filled with zeros to four digits; a longer number is shown whole and not cut.
    EXPECT_EQ(TADAQFormBase::IntToStr4(7), QStringLiteral("0007"));
    EXPECT_EQ(TADAQFormBase::IntToStr4(12345), QStringLiteral("12345"));
    // A logarithm has no value for negative numbers, so the function gives 0 instead.
    EXPECT_EQ(TADAQFormBase::SafeLog10(-1), 0);
    EXPECT_DOUBLE_EQ(TADAQFormBase::SafeLog10(1000), 3);
}

// The library counts the entries of its whole log. The form subtracts the counts noted as bases,
// so entries from before do not show.
TEST_F(DAQFormTest, TheErrorPanelShowsTheCountsSinceTheFilesStart)
{
    Form form;
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t type)
    { return type == 8 ? int32_t(3) : int32_t(5); };
    form.ErrorBase = 3;
    form.WarningBase = 5;
    form.UpdateErrorCounts();
    EXPECT_EQ(form.StatusBar->PanelText(3), QStringLiteral("No Errors or Warnings"));
    // Warnings are now 5 - 3 = 2 and errors 3 - 3 = 0, and the panel shows their sum.
    form.WarningBase = 3;
    form.UpdateErrorCounts();
    EXPECT_EQ(form.StatusBar->PanelText(3), QStringLiteral("Errors & Warnings: 2"));
    EXPECT_TRUE(form.StatusBar->Panel(3)->styleSheet().contains(QStringLiteral("red")));
}

// SetBusy counts its calls, so an inner operation that finishes does not end the wait of the outer
// one.
TEST_F(DAQFormTest, BusyNestsAndDropsTheClicksQueuedMeanwhile)
{
    Form form;
    struct Clicks : QWidget
    {
        int pressed = 0;
        void mousePressEvent(QMouseEvent*) override { ++pressed; }
    } target;
    auto click = [&target]
    {
        // The event has to come from the heap: the queue takes it over and deletes it. Posting
        // leaves it waiting until events are processed, like a click made while the form is busy.
        QCoreApplication::postEvent(&target,
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    form.SetBusy(true);
    form.SetBusy(true);
    click();
    form.SetBusy(false);
    // One of two levels is released, so the wait cursor must still be there.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(form.BusyCount, 1);
    form.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QCoreApplication::processEvents();
    // The click was posted while busy and has to be gone from the queue by the time events are
    // processed again.
    EXPECT_EQ(target.pressed, 0);
    // Were the count to reach -1 here, the next SetBusy(true) would bring it to 0 and the form
    // would not count as busy.
    form.SetBusy(false); // not below 0
    EXPECT_EQ(form.BusyCount, 0);
    click();
    QCoreApplication::processEvents();
    EXPECT_EQ(target.pressed, 1);
}

TEST_F(DAQFormTest, AcquireSampleRefusesWithoutDiskSpace)
{
    // Static, so that the lambda below can use it without a capture. It outlives a single case and
    // is therefore assigned anew in the loop.
    static std::map<std::string, int32_t> freeSpace;
    TZarvoCore::Instance().Table().ZarvoUtility_IsMinimumDiskSpaceAvailable =
        [](const char* path, int32_t minimum, int32_t* free)
    {
        // Records which folders are asked for and in what order; a folder without an entry has
        // 1000 MB free.
        engine.calls.push_back(std::string("DiskSpace ") + path);
        *free = freeSpace.count(path) ? freeSpace[path] : 1000;
        return *free >= minimum;
    };
    // A copy, because the folders are replaced on the next line and have to be put back at the
    // end.
    const TModuleFolders oldFolders = ModuleFolders();
    SetModuleFolders(TModuleFolders::For(QStringLiteral("/zarvo/bin/"), QStringLiteral("/zarvo")));
    const std::string samples = ModuleFolders().SamplesFolder.toStdString();
    struct Case
    {
        std::map<std::string, int32_t> space;
        const char* message;
        const char* log;
    };
    // First the samples folder is short with 4 MB, then the data file's folder with 9 MB. Each
    // refusal has a text of its own, and either one is enough to stop the start. With room in both
    // the sample runs.
    const Case cases[] = {
        {{{samples, 4}},
         "Warning: Your system has 4 MB of free disk space left. Please free some more disk space before "
         "starting data "
         "acquisition.",
         "System has 4 MB of free disk space left. Request to start data acquisition cancelled."},
        {{{"/data", 9}},
         "Warning: Selected drive {/} has 9 MB of free disk space left. Please free some more disk space "
         "before starting "
         "data acquisition.",
         "Selected drive {/} has 9 MB of free disk space left. Request to start data acquisition cancelled."},
        {{}, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        freeSpace = c.space;
        asked.clear();
        engine.log.clear();
        engine.calls.clear();
        Form form;
        form.SessionOpen = true;
        form.DataFileName = QStringLiteral("/data/run.FCS");
        engine.steps = {{"Acquiring...", 300}};
        form.ActionStartExecute();
        if (*c.message)
        {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], QString::fromUtf8(c.message));
            ASSERT_EQ(engine.log.size(), 1u);
            EXPECT_EQ(engine.log[0], std::make_pair(int32_t(4), std::string(c.log)));
            EXPECT_FALSE(form.IsProtocolRunning());
            EXPECT_FALSE(form.SampleRunning);
        }
        else
        {
            EXPECT_TRUE(form.IsProtocolRunning());
            // The sample's calls, in order.
            const std::vector<std::string> expected = {
                "DiskSpace " + samples, "DiskSpace /data",      "SetSampleCounter 1",
                "SetSampleID ",         "ClearEventRepository", "FindProtocol Sampling Protocol",
                "StartProtocol 12",     "SetSampleID "};
            EXPECT_EQ(engine.calls, expected);
        }
    }
    SetModuleFolders(oldFolders);
}

namespace
{
// A window whose show makes its engine first, as the assay windows do.
struct EngineForm : TADAQFormBase
{
    EngineFactory factory;
    explicit EngineForm(EngineFactory f) : factory(f) {}
    void FormShow() override
    {
        // The base class's show works with the engine, so it runs only after a successful start.
        // Not derived from Form above, whose handle of 1 would hide whether the factory's handle
        // was taken over.
        if (StartEngine(factory))
            TADAQFormBase::FormShow();
    }
};
} // namespace

// Even a failed start hands out an engine that must be shut down, but nothing else may be asked of
// it. The functions replaced here record themselves so that such a call would be seen.
TEST_F(DAQFormTest, AFailedEngineStartIsLoggedToldAndOnlyShutDown)
{
    Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
    auto& t = TZarvoCore::Instance().Table();
    t.ShutdownZarvoAssayEngine = [](ZarvoHandle e) { engine.calls.push_back("Shutdown " + std::to_string(e)); };
    t.ZarvoAssayEngine_GetMasterChannel = [](ZarvoHandle)
    {
        engine.calls.push_back("GetMasterChannel");
        return int32_t(3);
    };
    t.SetUDAQFormDevicePointer = [](void*) { engine.calls.push_back("SetUDAQFormDevicePointer"); };
    t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle)
    {
        engine.calls.push_back("CalculateFlowRate");
        return 0.f;
    };
    t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool)
    {
        engine.calls.push_back("SetDataModifiedFlag");
        return int32_t(0);
    };
    struct Case
    {
        int status;
        const char* message;
    };
    const Case cases[] = {{3, "Error trying to initialize the Assay. Please contact Zarvo suppport."},
                          {8, "Error trying to read the instrument settings. Please contact Zarvo suppport."}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        // Static, so that the factory below needs no capture to read the status of the current
        // case.
        static int status;
        status = c.status;
        engine.calls.clear();
        asked.clear();
        // The factory reports its failure through the status while still returning handle 77, so
        // the handle alone does not tell that the start went well.
        EngineForm form([](ZarvoHandle, int* s)
                        {
                            *s = status;
                            return ZarvoHandle(77);
                        });
        form.show();
        EXPECT_TRUE(form.EngineStartFailed);
        // The window's handle stays 0 after a failure, though 77 is still kept for the shutdown
        // checked below.
        EXPECT_EQ(form.EngineHandle, 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QLatin1String(c.message));
        EXPECT_EQ(common->EventLog().last(),
                  QStringLiteral("*** ERROR: The assay engine did not start: status ") + QString::number(c.status));
        // The window closes once its show is done; the hide shuts the engine down and does nothing else.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.isVisible());
        // The whole list is compared: a read of the settings, a flow calculation or the modified
        // flag would add an entry and fail here.
        EXPECT_EQ(engine.calls, std::vector<std::string>{"Shutdown 77"});
    }
    // Started: the engine is the window's until its hide.
    engine.calls.clear();
    EngineForm form([](ZarvoHandle, int* s)
                    {
                        *s = 0;
                        return ZarvoHandle(78);
                    });
    form.show();
    EXPECT_EQ(form.EngineHandle, 78);
    EXPECT_NE(std::find(engine.calls.begin(), engine.calls.end(), "GetMasterChannel"), engine.calls.end());
    form.hide();
    // Shutting down is the last call of the hide, after whatever else the form still does with the
    // engine.
    EXPECT_EQ(engine.calls.back(), "Shutdown 78");
    EXPECT_EQ(form.EngineHandle, 0);
}

// The library calls plain static functions; these find the form from the integer they were given
// and pass the call on to its virtual methods.
TEST_F(DAQFormTest, TheLibrarysCallbacksReachTheForm)
{
    // Overrides both methods to see that the callback reaches them and that the number of channels
    // comes back as its result.
    struct Channels : Form
    {
        std::vector<int> types;
        int shown = 0;
        int SetupChannels(int type) override
        {
            types.push_back(type);
            return type == 3 ? 5 : 0;
        }
        void ShowInstrumentSettings() override { ++shown; }
    } form;
    EXPECT_EQ(TADAQFormBase::OnInstrumentTypeChanged(reinterpret_cast<intptr_t>(&form), 3), 5);
    EXPECT_EQ(TADAQFormBase::OnInstrumentTypeChanged(reinterpret_cast<intptr_t>(&form), 8), 0);
    EXPECT_EQ(form.types, (std::vector<int>{3, 8}));
    // The settings are shown after both changes, also after type 8, for which SetupChannels
    // returned 0.
    EXPECT_EQ(form.shown, 2);
    // Without a form the callback answers 0 instead of using the address.
    EXPECT_EQ(TADAQFormBase::OnInstrumentTypeChanged(0, 3), 0);

    // The file error: wrapped at 42 columns, one button or two, true for the first.
    std::vector<QStringList> buttons;
    // Takes the place of the fixture's handler while it is in scope, as this test also needs the
    // button captions.
    TScopedDialogHandler captions(
        [&](TDialogRunner::Request& request)
        {
            asked.push_back(request.text);
            buttons.push_back(request.buttons);
            // The caption list has already grown by this question, so size 1 means the first: it
            // is answered with 1 and the second with 2.
            return buttons.size() == 1 ? 1 : 2;
        });
    EXPECT_TRUE(TADAQFormBase::OnFileWriteError("The file /data/run.FCS could not be written to the disk.",
                                                "Retry", "Cancel"));
    // An empty second caption leaves one button. The answer 2 gives false, so only the first
    // button counts as true.
    EXPECT_FALSE(TADAQFormBase::OnFileWriteError("Disk full.", "OK", ""));
    ASSERT_EQ(buttons.size(), 2u);
    // The first line has 36 characters with its trailing blank; "written" would end at 43, past
    // the limit of 42.
    EXPECT_EQ(asked[0], QStringLiteral("The file /data/run.FCS could not be \r\nwritten to the disk."));
    EXPECT_EQ(buttons[0], (QStringList{QStringLiteral("Retry"), QStringLiteral("Cancel")}));
    EXPECT_EQ(buttons[1], QStringList{QStringLiteral("OK")});
}

TEST(DAQFormText, WrapsAfterItsBreakCharacters)
{
    // The width is 8. A line breaks after a blank, a hyphen or a backslash, which stays at the end
    // of its line. A word without such a place is left whole even when too long, and a line break
    // already in the text starts the count again, so "ab cd" and "ef gh" both fit.
    const std::pair<const char*, const char*> cases[] = {
        {"short", "short"},
        {"aaaa bbbb", "aaaa \r\nbbbb"},
        {"aaa-bbbbbb", "aaa-\r\nbbbbbb"},
        {"C:\\Samples\\run", "C:\\\r\nSamples\\\r\nrun"},
        {"averyverylongword end", "averyverylongword \r\nend"},
        {"ab cd\r\nef gh", "ab cd\r\nef gh"},
    };
    for (const auto& [text, wrapped] : cases)
        EXPECT_EQ(TADAQFormBase::WrapText(QLatin1String(text), 8), QLatin1String(wrapped)) << text;

    // "-d" in any case takes the next argument; the last wins; a last "-d" alone changes nothing.
    const std::pair<QStringList, const char*> arguments[] = {
        {{"prog", "-d", "a.fcs"}, "a.fcs"},
        {{"prog", "-D", "a.fcs", "-d", "b.fcs"}, "b.fcs"},
        {{"prog", "-d", "a.fcs", "-d"}, "a.fcs"},
        {{"prog", "-demo"}, ""},
    };
    for (const auto& [args, file] : arguments)
        EXPECT_EQ(TADAQFormBase::DataFileArgument(args), QLatin1String(file)) << args.join(' ').toStdString();
}

TEST_F(DAQFormTest, HintsByNameAndTheLoaderArm)
{
    Form form;
    // Made here and found by its object name, not by a member of the form. Its parent deletes it
    // together with the form.
    auto* escape = new QPushButton(QStringLiteral("Abort"), form.PAppClient);
    escape->setObjectName(QStringLiteral("BtEscape"));
    form.SetHintByName(QStringLiteral("BtEscape"), QStringLiteral("Abort the current sequence"));
    form.SetHintByName(QStringLiteral("ActionNext"), QStringLiteral("Skip"));
    // A name that matches nothing is passed over without an error.
    form.SetHintByName(QStringLiteral("NoSuchControl"), QStringLiteral("nothing"));
    EXPECT_EQ(escape->toolTip(), QStringLiteral("Abort the current sequence"));
    EXPECT_EQ(form.ActionNext->toolTip(), QStringLiteral("Skip"));

    // The arm counts only with a data file, settings adjusted, the autostart on and no time-out.
    form.SessionOpen = true;
    form.SettingsAdjusted = true;
    form.CBAutoLoader->setChecked(true);
    engine.steps = {{"Acquiring...", 3000}};
    form.LoaderArmChanged(true);
    ASSERT_TRUE(form.IsProtocolRunning());
    EXPECT_EQ(form.CurrentProtocol, 12);
    engine.calls.clear();
    // Lowering the arm during sampling leaves a warning and forces the next step, so that the
    // protocol moves on at once.
    form.LoaderArmChanged(false);
    ASSERT_EQ(engine.log.size(), 1u);
    EXPECT_EQ(engine.log[0], std::make_pair(int32_t(4), std::string("The loader arm is lowered during sampling.")));
    EXPECT_EQ(engine.calls, std::vector<std::string>{"NextStep 12"});
    // Member pointers let one loop break one condition at a time while the others hold.
    for (auto unset : {&TADAQFormBase::SessionOpen, &TADAQFormBase::SettingsAdjusted, &TADAQFormBase::TimedOut})
    {
        Form idle;
        idle.SessionOpen = idle.SettingsAdjusted = true;
        idle.CBAutoLoader->setChecked(true);
        // The comparison gives the wrong value for each member: true for TimedOut, which must be
        // down, and false for the other two, which must be up.
        idle.*unset = unset == &TADAQFormBase::TimedOut;
        idle.LoaderArmChanged(true);
        EXPECT_FALSE(idle.IsProtocolRunning());
    }
}

TEST_F(DAQFormTest, TheSlidPositionsOutlastTheWindowsLayouts)
{
    // Both widths the window takes (a work area above 1200 and one of 1001 to 1200); each layout pass of
    // the window (its resize, a panel shown or hidden) leaves the group and the left panel where they slid.
    struct Case
    {
        int area;
        int width;
    };
    const Case cases[] = {{1400, 1280}, {1100, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Vcl::SetWorkArea(QRect(0, 0, c.area, 900));
        Form form;
        // Takes the waiting out of the slide's single steps, so the panels reach their places at
        // once.
        form.SlidePause = [](int) {};
        // The form sets its own width from the work area; the check below expects 1024 on the
        // smaller one although 1280 is asked for.
        form.resize(1280, 770);
        form.show();
        QCoreApplication::processEvents();
        const int w = form.width();
        ASSERT_EQ(w, c.width);
        // At first the button group is slid out to the right, with 20 pixels of it left in the
        // window, while the left panel is in.
        EXPECT_EQ(form.GBButtonGroup->pos(), QPoint(w - 20, 381));
        EXPECT_EQ(form.BtnShowButtonGroup->text(), QStringLiteral("Show Acquisition Buttons"));
        // Hiding and showing the bottom panel makes two layout passes. Events are processed after
        // each, or the two changes could merge into one pass that moves nothing.
        auto relayout = [&]
        {
            form.PAppBottom->hide();
            QCoreApplication::processEvents();
            form.PAppBottom->show();
            QCoreApplication::processEvents();
        };
        // Slid out, the panel leaves the 24-pixel strip of its upright slide button on screen, the client
        // beside it; slid in, the client stands beside the whole panel and nothing covers the button.
        auto expectSlid = [&](bool in, bool hidden)
        {
            const int inner = form.PApplications->width();
            const int panel = form.PAppLeftPanel->width();
            EXPECT_EQ(form.GBButtonGroup->x(), in ? w - 397 : w - 20);
            EXPECT_EQ(form.PAppLeftPanel->x(), hidden ? 24 - panel : 0);
            EXPECT_EQ(form.SAAppClient->x(), hidden ? 24 : panel);
            // With the panel out the client starts at 24 and ends 30 pixels before the right edge:
            // 24 + (inner - 54) = inner - 30.
            EXPECT_EQ(form.SAAppClient->width(), hidden ? inner - 54 : inner - panel);
            // The screen has room: the client fills its frame and nothing scrolls.
            EXPECT_EQ(form.PAppClient->size(), form.SAAppClient->viewport()->size());
            // The button sits inside the panel that slides, so its place is converted to the
            // frame's coordinates before it is compared with the client's.
            const QRect button(form.BtnShowLeftPanel->mapTo(form.PApplications, QPoint(0, 0)),
                               form.BtnShowLeftPanel->size());
            EXPECT_GE(button.left(), 0);
            EXPECT_LE(button.right(), form.SAAppClient->x());
            // The caption stands upright, so the button's height and not its width has to hold the
            // text's length.
            EXPECT_GE(button.height(), form.fontMetrics().horizontalAdvance(form.BtnShowLeftPanel->text()));
        };
        form.BtnShowButtonGroup->click();
        form.BtnShowLeftPanel->click();
        EXPECT_EQ(form.BtnShowButtonGroup->text(), QStringLiteral("Hide Acquisition Buttons"));
        EXPECT_EQ(form.BtnShowLeftPanel->text(), QStringLiteral("Show Left Panel"));
        // Checked before and after the layout pass: the first shows that the slide itself arrives,
        // the second that the layout does not take it back.
        expectSlid(true, true);
        relayout();
        expectSlid(true, true);
        // Back in the other order, to show that the two slides do not depend on each other.
        form.BtnShowLeftPanel->click();
        form.BtnShowButtonGroup->click();
        relayout();
        expectSlid(false, false);
        EXPECT_EQ(form.BtnShowLeftPanel->text(), QStringLiteral("Hide Left Panel"));
        // Slid in again, the window's width changing keeps the group at its place from the right edge.
        form.BtnShowButtonGroup->click();
        // The limits are widened first, since the form keeps its width fixed and would not follow
        // the resize.
        form.setMaximumWidth(1280);
        form.setMinimumWidth(1024);
        form.resize(w == 1280 ? 1024 : 1280, 770);
        QCoreApplication::processEvents();
        // Measured from the form's new width: at 1024 the group stands at 627, at 1280 at 883.
        EXPECT_EQ(form.GBButtonGroup->x(), form.width() - 397);
        EXPECT_EQ(form.PAppClient->width(), form.PApplications->width() - form.PAppLeftPanel->width());
        form.hide();
    }
    // Takes back the work area set in the loop, which would otherwise still apply to forms made by
    // later tests.
    Vcl::SetWorkArea(QRect());
}
