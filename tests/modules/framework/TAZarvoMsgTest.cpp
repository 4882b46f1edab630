/*
 * Drives the message form and the wait form with nobody at the screen. Questions go to a scoped
 * dialog handler, while the form's own keys and buttons are tried on a shown form. ShowWait calls
 * its step again and again until the step finishes, the limit passes, a stop is asked for or the
 * step throws. Its clock is a number the steps advance themselves, so no test waits in real time.
 */
#include "app/TAZarvoMsg.h"

#include "kit/TDialogRunner.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ZarvoMsg, AsksThroughTheSeamWithTheCallersCaptions)
{
    TAZarvoMsg form;
    TDialogRunner::Request seen;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        // Copied, because the checks read it after the handler has returned.
        seen = request;
        return 2;
    });
    // The 2 is the handler's own answer, handed through unchanged.
    EXPECT_EQ(form.ShowMsg(QStringLiteral("Proceed?"), QStringLiteral("Yes"), true, QStringLiteral("No")), 2);
    EXPECT_EQ(seen.kind, TDialogRunner::Kind::Message);
    EXPECT_EQ(seen.title, QStringLiteral("Message"));
    EXPECT_EQ(seen.text, QStringLiteral("Proceed?"));
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(form.BtOK->text(), QStringLiteral("Yes"));
    EXPECT_EQ(form.LMsg->text(), QStringLiteral("Proceed?"));
    // With the text alone, the one button falls back to OK and the second is hidden.
    form.ShowMsg(QStringLiteral("Done."));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(form.BtCancel->isHidden());
}

TEST(ZarvoMsg, KeysAndButtonsGiveTheirResults)
{
    // The form's own answers, as a user gives them once it is shown.
    struct Case
    {
        bool showSecond;
        std::function<void(TAZarvoMsg&)> act;
        int expected;
    };
    const Case cases[] = {
        {false, [](TAZarvoMsg& f) { QTest::keyClick(&f, Qt::Key_Escape); }, 2}, // the second button hidden
        {true, [](TAZarvoMsg& f) { QTest::keyClick(&f, Qt::Key_Escape); }, 2},
        {false, [](TAZarvoMsg& f) { QTest::keyClick(&f, Qt::Key_Return); }, 1},
        {true, [](TAZarvoMsg& f) { f.BtOK->click(); }, 1},
        {true, [](TAZarvoMsg& f) { f.BtCancel->click(); }, 2},
    };
    for (const Case& c : cases)
    {
        TAZarvoMsg form;
        // Set before show(), so that Escape is tried with the second button both hidden and
        // visible; it gives 2 either way.
        form.BtCancel->setVisible(c.showSecond);
        form.show();
        c.act(form);
        EXPECT_EQ(form.result(), c.expected);
        EXPECT_FALSE(form.isVisible());
    }
}

namespace
{
struct WaitTest : ::testing::Test
{
    TAZarvoWaitMsg form;
    int64_t now = 100000; // ms on the test clock
    int calls = 0;

    // The lambda reads the field at every call, so a step moves time on by changing now.
    void SetUp() override { form.SetClock([this] { return now; }); }
};
} // namespace

TEST_F(WaitTest, WithoutALimitItRunsUntilTheStepFinishes)
{
    const int result = form.ShowWait(QStringLiteral("Exporting"), 0, true, [this] {
        // Five steps make 300000 ms; a limit of 0 ends none of them early.
        now += 60000; // minutes pass: no limit
        if (++calls == 5)
            form.Finish();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exporting"));
    // The third argument picks this caption: true gives Stop, false gives Cancel.
    EXPECT_EQ(form.BtCancel->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(form.BtOK->isHidden());
    EXPECT_FALSE(form.Active);
}

TEST_F(WaitTest, ALimitOfFiveSecondsRunsAtFiveAndEndsWithOneAtSix)
{
    std::vector<int64_t> seconds;
    const int result = form.ShowWait(QStringLiteral("Applying"), 5, false, [this, &seconds] {
        // The step at second 5 still runs, since the limit is passed only when more than 5 seconds
        // have gone. It leaves the clock at 106000, and the next turn sees 6 and ends with 1.
        seconds.push_back((now - 100000) / 1000);
        now += 1000;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seconds, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(now, 106000);
    EXPECT_EQ(form.BtCancel->text(), QStringLiteral("Cancel"));
}

TEST_F(WaitTest, StopDuringAStepLetsItFinishAndTheNextTurnClosesWithTwo)
{
    bool finishedCall = false;
    const int result = form.ShowWait(QStringLiteral("Printing"), 0, true, [&] {
        ++calls;
        form.BtCancel->click(); // the operator, while the step runs
        // The click only records the request and disables the button; the rest of the step still
        // runs.
        EXPECT_FALSE(form.BtCancel->isEnabled());
        finishedCall = true;
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finishedCall);
    EXPECT_FALSE(form.CancelRequested);
}

TEST_F(WaitTest, StepsRunOnePerEventLoopTurnWithEventsServedBetween)
{
    bool served = false;
    // Stays -1 if the timer never fires, which would also pass the comparison with 50, so served
    // is checked as well.
    int callsWhenServed = -1;
    QTimer::singleShot(0, [&] {
        served = true;
        callsWhenServed = calls;
    });
    const int result = form.ShowWait(QStringLiteral("Counting"), 0, true, [&] {
        if (++calls == 50)
            form.Finish();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(served);
    EXPECT_LT(callsWhenServed, 50);
}

TEST_F(WaitTest, AStepThatThrowsEndsTheFormWithZero)
{
    const int result = form.ShowWait(QStringLiteral("Failing"), 0, true, [] { throw std::runtime_error("disk"); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(form.Active);
}

TEST(WaitClock, StartSecondIsOfTheMonotonicSixtyFourBitClock)
{
    // A tick count of 32 bits in milliseconds wraps after 49.7 days; the second count must not.
    TAZarvoWaitMsg form;
    // This is 4320000000 ms, above the 4294967296 values of 32 bits. The int64_t on the first
    // factor keeps the whole product in 64 bits.
    const int64_t fiftyDays = int64_t(50) * 24 * 3600 * 1000;
    int64_t now = fiftyDays;
    form.SetClock([&] { return now; });
    int calls = 0;
    const int result = form.ShowWait(QStringLiteral("Long"), 2, false, [&] {
        ++calls;
        now += 1000;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(form.StartSecond, fiftyDays / 1000);
    // Steps run at seconds 0, 1 and 2; at 3 the limit of 2 is passed.
    EXPECT_EQ(calls, 3);
}
