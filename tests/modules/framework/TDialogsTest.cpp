// The framework's shared dialogs: their answers through the dialog seam, and their calls of the library
// through single replaced entries of the core seam.
#include "app/TZarvoCore.h"
#include "dialogs/IAcquisitionOwner.h"
#include "dialogs/TACustomDotsToDisplay.h"
#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TAGateError.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TAParamNamesDlg.h"
#include "dialogs/TAProgress.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TATimeScale.h"
#include "dialogs/TAZarvoSettings.h"
#include "dialogs/TAdjustDlg.h"
#include "kit/TDialogRunner.h"
#include "vcl/TTrackBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextBlock>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace
{
// An arbitrary handle that no real engine stands behind. The fakes either compare against it or
// ignore it, so a dialog that passed on some other handle would show up in those that compare.
constexpr ZarvoHandle TheEngine = 4711;

// The questions asked, and the places the test answers with, in turn.
struct Seam
{
    // The order of these members matters: the handler captures this and uses both containers, so
    // they are built before it and destroyed after it. For the same reason a Seam must stay where
    // it was created, since a copy's handler would still point at the first object.
    std::vector<TDialogRunner::Request> seen;
    std::deque<std::function<int(TDialogRunner::Request&)>> answers;
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request) {
        // The request is copied before it is answered, so the record shows it as the dialog asked
        // it. What an answer writes into the request afterwards, such as a file name, does not
        // appear here.
        seen.push_back(request);
        // An unexpected question does not stop the test. It is recorded and gets place 0, which is
        // no button, so a check on the size of seen is what reveals it.
        if (answers.empty())
            return 0;
        // The answer is copied out and removed before it runs, because it may itself raise another
        // question: the export test clicks a button inside its first answer. That nested call must
        // find the next answer at the front, and a reference into the queue would dangle after
        // pop_front.
        auto answer = answers.front();
        answers.pop_front();
        return answer(request);
    }};
    // A place counts the offered buttons from 1 in the order of the request's list. It is not the
    // dialog's result code: in the settings question place 1 ends with result 9.
    void Answer(int place)
    {
        answers.push_back([place](TDialogRunner::Request&) { return place; });
    }
    // The function form lets a test act as the operator while the question is open: it can read
    // the form, click and type, and then return the place of the button pressed.
    void Answer(std::function<int(TDialogRunner::Request&)> answer) { answers.push_back(std::move(answer)); }
};

// The core seam's table is the program's one; each test puts back what it replaced.
struct CoreTable : ::testing::Test
{
    // This is a copy of the whole table, taken when the fixture is constructed and so before a
    // test or SetUp replaces an entry. The member below it is a reference, so writing through it
    // changes the table the dialogs call. The destructor restores the copy even when an ASSERT
    // leaves the test early.
    TZarvoCore::Functions saved = TZarvoCore::Instance().Table();
    TZarvoCore::Functions& table = TZarvoCore::Instance().Table();
    ~CoreTable() override { table = saved; }
};

// Stands in for the window that owns the dialogs, with its state in plain fields. Forms are built
// on a reference to it and tests change the fields between questions, so declare the owner before
// the form to have it outlive the form.
struct Owner : IAcquisitionOwner
{
    bool running = false;
    bool adjusted = false;
    bool fullAccess = true;
    // A counter rather than a flag, so that a test can tell one call from several.
    int forced = 0;
    bool IsProtocolRunning() const override { return running; }
    bool SettingsAdjusted() const override { return adjusted; }
    bool HasFullAccess() const override { return fullAccess; }
    ZarvoHandle AssayEngine() const override { return TheEngine; }
    void SetForceModified() override { ++forced; }
};

// The table holds plain function pointers, which cannot capture anything, so the fakes take their
// answers from globals like this one and leave their records in others. CoreTable does not restore
// these; each test sets or clears the ones it relies on.
bool gLoaded = false;
bool FakeLoaded(ZarvoHandle engine)
{
    // Both conditions count: a dialog asking about a handle other than its owner's would be told
    // that nothing is loaded.
    return engine == TheEngine && gLoaded;
}
} // namespace

using SettingsChoice = CoreTable;

// The cases pin down three rules. Adjust and Retrieve need only that no protocol is running. Save
// needs that too, and in addition adjusted settings and full access, so the third case, adjusted
// but without full access, leaves Save disabled.
TEST_F(SettingsChoice, EnablesItsChoicesByTheWindowsState)
{
    struct Case
    {
        // The first three flags are the owner's state going in; the three on the next line are the
        // enabled states expected of Adjust, Save and Retrieve.
        bool running, adjusted, fullAccess;
        bool adjust, save, retrieve;
    } cases[] = {
        {false, false, true, true, false, true}, {false, true, true, true, true, true},
        {false, true, false, true, false, true}, {true, true, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        Owner owner;
        owner.running = c.running;
        owner.adjusted = c.adjusted;
        owner.fullAccess = c.fullAccess;
        TAZarvoSettings form(owner);
        Seam seam;
        // Place 4 is Cancel, which ends with 2 whether or not a protocol runs, so the same answer
        // serves every case while the buttons are inspected.
        seam.Answer(4);
        EXPECT_EQ(form.AskSettingsChoice(), 2);
        EXPECT_EQ(form.btAdjustSettings->isEnabled(), c.adjust);
        EXPECT_EQ(form.btSaveSettings->isEnabled(), c.save);
        EXPECT_EQ(form.BtOK->isEnabled(), c.retrieve);
        // An ASSERT rather than an EXPECT, because the lines below index the first entry and must
        // not run on an empty list.
        ASSERT_EQ(seam.seen.size(), 1u);
        EXPECT_EQ(seam.seen[0].text, QStringLiteral("Select one of the following choices:"));
        EXPECT_EQ(seam.seen[0].buttons, (QStringList{"Adjust\r\nSettings", "Save\r\nSettings", "Retrieve\r\nSettings",
                                                     "Cancel"}));
    }
    // Each choice answers with its own result; a disabled one answers nothing.
    Owner owner;
    owner.adjusted = true;
    TAZarvoSettings form(owner);
    // Places and results run in different orders: Adjust, Save, Retrieve and Cancel at 1 to 4 end
    // with 9, 10, 8 and 2. The pairs therefore have to be changed together with the order of the
    // buttons.
    for (const auto& [place, result] : {std::pair{1, 9}, std::pair{2, 10}, std::pair{3, 8}, std::pair{4, 2}})
    {
        Seam seam;
        seam.Answer(place);
        EXPECT_EQ(form.AskSettingsChoice(), result) << place;
    }
    // The form already exists when the protocol starts, so this also shows that the owner's state
    // is read again at each question. Place 1 gave 9 a moment ago and now gives 0.
    owner.running = true;
    Seam seam;
    seam.Answer(1);
    EXPECT_EQ(form.AskSettingsChoice(), 0);
    // On screen the captions break their lines.
    EXPECT_EQ(form.btAdjustSettings->text(), QStringLiteral("Adjust\nSettings"));
    // Return is Retrieve's key, and only while Retrieve can be chosen.
    for (const bool running : {false, true})
    {
        owner.running = running;
        TAZarvoSettings shown(owner);
        Seam unanswered;
        shown.AskSettingsChoice(); // enables its buttons by the state; the seam answers nothing
        shown.show();
        QTest::keyClick(&shown, Qt::Key_Return);
        // The form stays open exactly when the protocol runs. Otherwise Return closes it with
        // Retrieve's 8, and the result is checked only in that case because a form still open has
        // not been given one by the key.
        EXPECT_EQ(shown.isVisible(), running);
        if (!running) {
            EXPECT_EQ(shown.result(), 8);
        }
    }
}

// Select needs only that no protocol is running; Run Loaded also needs a loaded worklist and full
// access. One form serves all the cases here, so the reshaping by the first question must hold up
// when the question is repeated.
TEST_F(SettingsChoice, TheWorklistQuestionReshapesTheFormForGood)
{
    table.IsWorklistLoaded = &FakeLoaded;
    Owner owner;
    TAZarvoSettings form(owner);
    struct Case
    {
        bool running, loaded, fullAccess;
        bool select, runLoaded;
    } cases[] = {{false, true, true, true, true}, {false, false, true, true, false},
                 {false, true, false, true, false}, {true, true, true, false, false}};
    for (const Case& c : cases)
    {
        owner.running = c.running;
        owner.fullAccess = c.fullAccess;
        gLoaded = c.loaded;
        Seam seam;
        // With three buttons Cancel moves up to place 3. In the settings question the same place
        // was Retrieve.
        seam.Answer(3);
        EXPECT_EQ(form.AskWorklistChoice(), 2);
        EXPECT_EQ(form.btAdjustSettings->isEnabled(), c.select);
        EXPECT_EQ(form.btSaveSettings->isEnabled(), c.runLoaded);
        EXPECT_EQ(seam.seen[0].buttons, (QStringList{"Select\rWorklist", "Run Loaded\rWorklist", "Cancel"}));
    }
    // The last case left the protocol running, which would disable both choices. Full access is
    // still true from that case, so only these two values need setting.
    owner.running = false;
    gLoaded = true;
    for (const auto& [place, result] : {std::pair{1, 9}, std::pair{2, 10}})
    {
        Seam seam;
        seam.Answer(place);
        EXPECT_EQ(form.AskWorklistChoice(), result);
    }
    EXPECT_EQ(form.btAdjustSettings->width(), 110);
    // isHidden reports that the button itself was hidden. A check with isVisible would prove
    // nothing at this point, since the form has not been shown and its children are invisible
    // anyway.
    EXPECT_TRUE(form.BtOK->isHidden());
    // Return cannot give the settings question's Retrieve (8) to the worklist question.
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    // Escape closes the form that Return left open, and gives the same 2 as the Cancel button.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), 2);
    // Asked about settings afterwards, it keeps the worklist's buttons: one form per question.
    Seam seam;
    seam.Answer(3);
    form.AskSettingsChoice();
    EXPECT_EQ(seam.seen[0].buttons, (QStringList{"Select\rWorklist", "Run Loaded\rWorklist", "Cancel"}));
}

// A place counts only the buttons that are offered, so its meaning shifts with the flags. Place 2
// is Overwrite and gives 6 when both choices are shown, but Cancel and 2 when only Append is. In
// the Save As case that button stands alone and its result is 2.
TEST(SessionMsg, AsksWithTheButtonsItIsToldToShow)
{
    struct Case
    {
        bool append, overwrite, saveAs;
        QStringList buttons;
        int place, result;
    } cases[] = {
        {true, true, false, {"&Append", "&Overwrite", "&Cancel"}, 1, 7},
        {true, true, false, {"&Append", "&Overwrite", "&Cancel"}, 2, 6},
        {true, false, false, {"&Append", "&Cancel"}, 2, 2},
        {false, false, true, {"Save As"}, 1, 2},
        {false, true, false, {"&Overwrite", "&Cancel"}, 1, 6},
    };
    TASessionMsg form;
    for (const Case& c : cases)
    {
        // A new Seam for each case keeps seen down to a single request, while the form is reused
        // to show that buttons from one case do not linger into the next.
        Seam seam;
        seam.Answer(c.place);
        EXPECT_EQ(form.Ask(c.append, c.overwrite, QStringLiteral("This file already exists.\r\n\r\nDo you want to:"),
                           c.saveAs),
                  c.result);
        ASSERT_EQ(seam.seen.size(), 1u);
        EXPECT_EQ(seam.seen[0].title, QStringLiteral("New Data Set"));
        EXPECT_EQ(seam.seen[0].text, QStringLiteral("This file already exists.\r\n\r\nDo you want to:"));
        EXPECT_EQ(seam.seen[0].buttons, c.buttons);
    }
    // Escape on screen is Cancel.
    TASessionMsg shown;
    shown.show();
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_EQ(shown.result(), 2);
}

// Run calls the step once per idle turn until the form is cancelled or finished. Cancel is clicked
// inside step 3, the rest of that step still runs, and Run returns 2 before there is a fourth, so
// both the count and the bar end at 3.
TEST(Progress, CancelClosesAtTheNextIdleTurn)
{
    TAProgress form;
    int steps = 0;
    QString captionMeanwhile;
    bool enabledMeanwhile = true;
    const int result = form.Run(QStringLiteral("Printing"), 10, [&] {
        ++steps;
        // Advance sets the detail text and moves the bar on by one, so three calls leave the bar
        // at 3 of 10.
        form.Advance(QStringLiteral("Sample %1").arg(steps));
        if (steps == 3)
            form.BtCancel->click();
        else if (steps == 4)
            ADD_FAILURE() << "a step ran after Cancel";
        // Between the click and the next turn.
        captionMeanwhile = form.BtCancel->text();
        // The button's state is captured inside the step because it has to be seen between the
        // click and the end of Run. The values from step 3 overwrite the earlier ones and are the
        // ones checked below.
        enabledMeanwhile = form.BtCancel->isEnabled();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(captionMeanwhile, QStringLiteral("Please Wait ..."));
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_EQ(form.ctrlProgressBar->value(), 3);
    EXPECT_EQ(form.lbStepDetail->text(), QStringLiteral("Sample 3"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Printing"));
    EXPECT_FALSE(form.Active);
    // Run again: the button is itself again, the bar empty, and Finish ends with OK.
    steps = 0;
    // The first step of the second run is the earliest point from which the reset can be observed,
    // so the cancelled button, the bar at 3 and the old detail text must all have been put back
    // before that step is called.
    EXPECT_EQ(form.Run(QStringLiteral("Exporting"), 2, [&] {
        if (steps == 0)
        {
            EXPECT_EQ(form.BtCancel->text(), QStringLiteral("Cancel"));
            EXPECT_TRUE(form.BtCancel->isEnabled());
            EXPECT_EQ(form.ctrlProgressBar->value(), 0);
            EXPECT_TRUE(form.lbStepDetail->text().isEmpty());
        }
        form.Advance(QStringLiteral("step"));
        // The count goes up before the comparison, so Finish is called in the second step, after
        // both of the announced steps have advanced the bar.
        if (++steps == 2)
            form.Finish();
    }),
              1);
    // A step that throws ends the form as failed.
    EXPECT_EQ(form.Run(QStringLiteral("Failing"), 1, [] { throw std::runtime_error("printer gone"); }), 0);
    // Outside Run the idle handler does nothing.
    form.IdleStep();
    EXPECT_FALSE(form.isVisible());
}

namespace
{
std::vector<int> gMasks;
std::vector<char*> gFreed;
int32_t gExportStatus = 0;
std::string gExportedTo;

// Records the mask of each query and answers with a text naming it, so the memo shows which query
// it came from. For mask 0 it hands out no buffer at all, which is what makes the count of
// releases below worth checking.
void FakeLogEntries(ZarvoHandle, int32_t mask, char** text)
{
    gMasks.push_back(mask);
    if (mask == 0)
    {
        *text = nullptr;
        return;
    }
    // Static, so the text outlives the call that hands it out. Each call overwrites it, and
    // FakeFree only records the pointer, so nothing on the heap is involved.
    static char buffer[64];
    std::snprintf(buffer, sizeof buffer, "entries of mask %d", mask);
    *text = buffer;
}
void FakeFree(char* text)
{
    gFreed.push_back(text);
}
// The returned status is chosen by the test: the dialog reports nothing for 0 and shows a message
// for 1.
int32_t FakeExport(ZarvoHandle, const char* path)
{
    gExportedTo = path;
    return gExportStatus;
}
} // namespace

using EventLog = CoreTable;

// Each filter owns one bit of the mask, as the trace shows. All four give 15, and unchecking
// Action, Status, Warning and Error in turn takes away 1, 2, 4 and 8, leaving 14, 12, 8 and 0.
// Each click queries the log again at once.
TEST_F(EventLog, TheFiltersSelectTheEntriesAndAreRemembered)
{
    table.ZarvoAssayEngine_GetAllLogEntries = &FakeLogEntries;
    table.FreeLogBuffer = &FakeFree;
    gMasks.clear();
    gFreed.clear();
    TAFCSLogForm form;
    Seam seam;
    QString shownFirst, shownWithout;
    seam.Answer([&](TDialogRunner::Request&) {
        // Read before the first click, as every click replaces the memo's content.
        shownFirst = form.MemoEventLog->toPlainText();
        // The operator unchecks every filter, one by one.
        for (QCheckBox* box : {form.CBAction, form.CBStatus, form.CBWarning, form.CBError})
            box->click();
        shownWithout = form.MemoEventLog->toPlainText();
        return 1; // Close
    });
    EXPECT_EQ(form.ShowLog(TheEngine), 2);
    EXPECT_EQ(shownFirst, QStringLiteral("entries of mask 15"));
    EXPECT_EQ(gMasks, (std::vector<int>{15, 14, 12, 8, 0}));
    EXPECT_TRUE(shownWithout.isEmpty());
    // Five queries were made, but the one with mask 0 returned a null text, so four releases are
    // expected.
    EXPECT_EQ(gFreed.size(), 4u); // every text handed out is released, none that was not
    // Shown again, the choices are those it was closed with.
    gMasks.clear();
    Seam again;
    again.Answer(1);
    form.ShowLog(TheEngine);
    // A single query with mask 0 shows that the filters kept their unchecked state and that
    // reopening does not first load everything with 15.
    EXPECT_EQ(gMasks, std::vector<int>{0});
    EXPECT_FALSE(form.CBError->isChecked());
}

TEST_F(EventLog, ALongEntryWrapsInsideTheWindow)
{
    TAFCSLogForm form;
    form.MemoEventLog->setPlainText(QStringLiteral(
        "30-Dec-2026 10:15:02  WARNING : More than 500 particles/uL. Sample is too concentrated. Please dilute or "
        "accuracy may be compromised."));
    // Lets show() lay the form out at its real size without putting a window on the screen. The
    // line count below depends on that layout, and the pending events must be processed before it
    // is read.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    QCoreApplication::processEvents();
    // At the form's 800 pixels the advice runs onto a second line instead of past the right edge.
    const QTextLayout* layout = form.MemoEventLog->document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->lineCount(), 1);
    EXPECT_LE(layout->boundingRect().width(), form.MemoEventLog->viewport()->width());
}

// Three questions follow each other: the log itself, the file dialog raised by the button, and the
// failure message. The second is asked while the first is still being answered, so the answers are
// queued in the order the questions open. With status 0 the third answer is left unused.
TEST_F(EventLog, AFailedExportIsTold)
{
    table.ZarvoAssayEngine_GetAllLogEntries = &FakeLogEntries;
    table.FreeLogBuffer = &FakeFree;
    table.ZarvoAssayEngine_ExportLog = &FakeExport;
    TAFCSLogForm form;
    for (const int32_t status : {0, 1})
    {
        gExportStatus = status;
        Seam seam;
        seam.Answer([&](TDialogRunner::Request&) {
            form.Button1->click();
            return 1;
        });
        seam.Answer([](TDialogRunner::Request& request) {
            // The operator's file name has no extension; the export is expected to receive it with
            // .txt added, and the message to quote that full name.
            request.answer = QStringLiteral("/no/such/folder/log");
            return 1;
        });
        seam.Answer(1); // the message, when there is one
        form.ShowLog(TheEngine);
        EXPECT_EQ(gExportedTo, "/no/such/folder/log.txt");
        ASSERT_GE(seam.seen.size(), 2u);
        EXPECT_EQ(seam.seen[1].kind, TDialogRunner::Kind::SaveFile);
        EXPECT_EQ(seam.seen[1].title, QStringLiteral("Save Log Dialog"));
        if (status == 0)
            EXPECT_EQ(seam.seen.size(), 2u);
        else
        {
            ASSERT_EQ(seam.seen.size(), 3u);
            EXPECT_EQ(seam.seen[2].text, QStringLiteral("The event log could not be exported to /no/such/folder/log.txt"));
            EXPECT_EQ(seam.seen[2].buttons, QStringList{"OK"});
        }
    }
}

namespace
{
std::vector<std::pair<int, std::string>> gEntries;
// The handle is checked inside the fake, so each entry written is also a check that it went to the
// engine given to ShowComments.
int32_t FakeAddLog(ZarvoHandle engine, int32_t type, const char* text)
{
    EXPECT_EQ(engine, TheEngine);
    gEntries.emplace_back(type, text);
    return 0;
}
} // namespace

using LogComment = CoreTable;

// The text goes out line by line between a begin and an end mark, all as type 2. The newline after
// "Lot 7" produces no empty entry, so two lines of text make four entries.
TEST_F(LogComment, SavedCommentsGoToTheLogBetweenTheirMarks)
{
    table.ZarvoAssayEngine_AddLogEntry = &FakeAddLog;
    gEntries.clear();
    Owner owner;
    TALogComment form(owner);
    Seam seam;
    seam.Answer([&](TDialogRunner::Request&) {
        form.MemoComments->setPlainText(QStringLiteral("Tray refilled\nLot 7\n"));
        return 2; // Cancel: nothing logged
    });
    EXPECT_EQ(form.ShowComments(TheEngine), 2);
    EXPECT_TRUE(gEntries.empty());
    EXPECT_EQ(owner.forced, 0);
    // The text stays for the next time, and saving logs it.
    seam.Answer(1);
    // The same form and seam are used again, with the text typed before the cancelled call. One
    // call of SetForceModified across both rounds shows that only saving marks the data.
    EXPECT_EQ(form.ShowComments(TheEngine), 1);
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "*** BEGIN COMMENTS"}, {2, "Tray refilled"}, {2, "Lot 7"}, {2, "*** END COMMENTS"}};
    EXPECT_EQ(gEntries, expected);
    EXPECT_EQ(owner.forced, 1);
    form.BtnClear->click();
    EXPECT_TRUE(form.MemoComments->toPlainText().isEmpty());
}

namespace
{
std::map<int, std::pair<std::string, std::string>> gNames; // name, short name
std::vector<std::tuple<int, std::string, std::string>> gRenamed;
int gModified = 0;

int32_t FakeCount(ZarvoHandle)
{
    return 22;
}
// Fills both buffers with the names and returns 0, or returns -1 and leaves them untouched when
// the map has no entry. The sizes are checked because the copies below do not look at them.
int32_t FakeGetName(ZarvoHandle, int32_t p, char* name, int32_t nameSize, char* shortName, int32_t shortSize)
{
    EXPECT_EQ(nameSize, 128);
    EXPECT_EQ(shortSize, 128);
    const auto it = gNames.find(p);
    if (it == gNames.end())
        return -1;
    std::strcpy(name, it->second.first.c_str());
    std::strcpy(shortName, it->second.second.c_str());
    return 0;
}
void FakeSetName(ZarvoHandle, int32_t p, const char* name, const char* shortName)
{
    gRenamed.emplace_back(p, name, shortName);
}
int32_t FakeModified(ZarvoHandle, bool modified)
{
    // Only calls that raise the flag are counted; clearing it would leave the number as it was.
    gModified += modified ? 1 : 0;
    return 0;
}

// The name getter is a static member of the dialog and not an entry of the core table, so the base
// class does not restore it. It is saved here at construction, before SetUp replaces it, and put
// back in TearDown.
struct ParamNames : CoreTable
{
    TAParamNamesDlg::GetParameterNameFn savedGetter = TAParamNamesDlg::GetParameterName;
    void SetUp() override
    {
        table.ZarvoAssayEngine_GetNumParameters = &FakeCount;
        table.ZarvoAssayEngine_SetParameterName = &FakeSetName;
        table.ZarvoAssayEngine_SetDataModifiedFlag = &FakeModified;
        TAParamNamesDlg::GetParameterName = &FakeGetName;
        // Parameter 2 has no names; 21 lies beyond the rows.
        gNames = {{0, {"CD4 (FL1)", "FL1"}}, {1, {"Side", "SSC"}}, {3, {"CD8 (FL3) ", "FL3"}}, {21, {"Late", "X"}}};
        gRenamed.clear();
        gModified = 0;
    }
    void TearDown() override { TAParamNamesDlg::GetParameterName = savedGetter; }
};
} // namespace

// The suffix goes only if it is the very end of the name and matches the short name. "CD4 (FL2)"
// with short name FL1 stays, and so does "CD4 (FL1) " because of its trailing blank, which is kept
// too. Once a suffix is removed the outer blanks go as well, while the two inner ones in "A  B"
// remain.
TEST(ParamNamesSuffix, OnlyTheShortNameInParenthesesIsStripped)
{
    const struct
    {
        const char *name, *shortName, *shown;
    } cases[] = {{"CD4 (FL1)", "FL1", "CD4"},     {"CD4(FL1)", "FL1", "CD4"},  {"CD4 (FL2)", "FL1", "CD4 (FL2)"},
                 {"Side", "SSC", "Side"},         {"(FL1)", "FL1", ""},        {"CD4 (FL1) ", "FL1", "CD4 (FL1) "},
                 {" A  B (FL1)", "FL1", "A  B"}};
    for (const auto& c : cases)
        EXPECT_EQ(TAParamNamesDlg::StripNameSuffix(QString::fromLatin1(c.name), QString::fromLatin1(c.shortName)),
                  QString::fromLatin1(c.shown))
            << c.name;
}

// The rows show names without their suffix, and Update puts the short name back in parentheses. It
// writes every named row whether or not it was edited, so the unchanged "Side" reaches the engine
// as "Side (SSC)". Parameter 2, which has no names, is neither shown nor written.
TEST_F(ParamNames, ShowsEachNamedParameterAndWritesItBackWithItsShortName)
{
    TAParamNamesDlg form;
    form.SetAssayEngine(TheEngine);
    Seam seam;
    seam.Answer([&](TDialogRunner::Request&) {
        EXPECT_FALSE(form.txtLongName[0]->isHidden());
        EXPECT_EQ(form.txtLongName[0]->text(), QStringLiteral("CD4"));
        EXPECT_EQ(form.LbShortName[0]->text(), QStringLiteral("FL1"));
        EXPECT_EQ(form.txtLongName[1]->text(), QStringLiteral("Side"));
        EXPECT_TRUE(form.txtLongName[2]->isHidden());
        EXPECT_EQ(form.txtLongName[3]->text(), QStringLiteral("CD8 (FL3) "));
        EXPECT_TRUE(form.txtLongName[4]->isHidden());
        EXPECT_EQ(form.txtLongName[0]->maxLength(), 20);
        // Rows are indexed from 0 but parameters are numbered from 1 for the operator, so index 6
        // speaks of parameter 7. The hint is set even though this row has no name to show.
        EXPECT_EQ(form.txtLongName[6]->toolTip(),
                  QStringLiteral("Long or Stain Name for parameter 7|Specify the Long or Stain Name for parameter 7"));
        return 1; // Update, unchanged
    });
    EXPECT_EQ(form.Execute(), 1);
    const std::vector<std::tuple<int, std::string, std::string>> expected = {
        {0, "CD4 (FL1)", "FL1"}, {1, "Side (SSC)", "SSC"}, {3, "CD8 (FL3) (FL3)", "FL3"}};
    EXPECT_EQ(gRenamed, expected);
    // The flag is raised once for the whole update, not once for each of the three names written.
    EXPECT_EQ(gModified, 1);
}

TEST_F(ParamNames, CancelAfterAnEditAsksWhetherToSave)
{
    TAParamNamesDlg form;
    form.SetAssayEngine(TheEngine);
    // Place 2 of the second question is Exit and abandons the edit with result 2; place 1 is Save,
    // which turns the Cancel into an Update with result 1.
    for (const auto& [reply, renamed] : {std::pair{2, false}, std::pair{1, true}})
    {
        gRenamed.clear();
        Seam seam;
        seam.Answer([&](TDialogRunner::Request&) {
            QTest::keyClicks(form.txtLongName[0], QStringLiteral("x"));
            EXPECT_TRUE(form.Changed);
            return 2; // Cancel
        });
        seam.Answer(reply); // "Save" or "Exit"
        EXPECT_EQ(form.Execute(), renamed ? 1 : 2);
        ASSERT_EQ(seam.seen.size(), 2u);
        EXPECT_EQ(seam.seen[1].text, QStringLiteral("Do you wish to exit without saving your changes?"));
        EXPECT_EQ(seam.seen[1].buttons, (QStringList{"Save", "Exit"}));
        EXPECT_EQ(!gRenamed.empty(), renamed);
        if (renamed) {
            // Both rounds type an x into the same form. "CD4x" rather than "CD4xx" shows that
            // Execute reads the names from the engine again and drops the edit abandoned in the
            // first round.
            EXPECT_EQ(std::get<1>(gRenamed[0]), "CD4x (FL1)");
        }
    }
    // Unchanged, Cancel asks nothing.
    Seam seam;
    seam.Answer(2);
    EXPECT_EQ(form.Execute(), 2);
    EXPECT_EQ(seam.seen.size(), 1u);
}

// Update is pressed here, yet the result is 2: without an engine there is nothing to write, and
// the caller sees the same answer as for Cancel.
TEST_F(ParamNames, WithoutAnEngineThereAreNoRowsAndUpdateCancels)
{
    TAParamNamesDlg form;
    Seam seam;
    seam.Answer([&](TDialogRunner::Request&) {
        for (QLineEdit* edit : form.txtLongName)
            EXPECT_TRUE(edit->isHidden());
        return 1;
    });
    EXPECT_EQ(form.Execute(), 2);
    EXPECT_TRUE(gRenamed.empty());
}

namespace
{
// Differs from the form's initial 60, so finding 300 on the bar proves that it was read from the
// engine.
int32_t gScale = 300;
std::vector<int> gScalesSet;
int32_t FakeGetScale(ZarvoHandle)
{
    return gScale;
}
int32_t FakeSetScale(ZarvoHandle, int32_t scale)
{
    gScalesSet.push_back(scale);
    return 0;
}
} // namespace

using TimeScale = CoreTable;

TEST_F(TimeScale, ShowsAndSetsTheEnginesTimeScale)
{
    table.ZarvoAssayEngine_GetTimeScale = &FakeGetScale;
    table.ZarvoAssayEngine_SetTimeScale = &FakeSetScale;
    gScalesSet.clear();
    TATimeScale form;
    EXPECT_EQ(form.TimeScaleTrack->Position(), 60);
    EXPECT_EQ(form.TimeScaleTrack->minimum(), 1);
    EXPECT_EQ(form.TimeScaleTrack->maximum(), 600);
    // Without an engine its controls are disabled and OK answers nothing.
    {
        // The inner block ends this Seam's life before the next one is installed, so the two
        // handlers do not overlap.
        Seam seam;
        seam.Answer(1);
        EXPECT_EQ(form.Execute(), 0);
        EXPECT_FALSE(form.TimeScaleTrack->isEnabled());
        EXPECT_FALSE(form.BtnOK->isEnabled());
        EXPECT_TRUE(gScalesSet.empty());
    }
    form.SetAssayEngine(TheEngine);
    Seam seam;
    seam.Answer([&](TDialogRunner::Request&) {
        EXPECT_EQ(form.TimeScaleTrack->Position(), 300);
        EXPECT_EQ(form.LbTimeScale->text(), QStringLiteral("300"));
        // The operator presses End, then Home: the bar's ends, and the label follows.
        QTest::keyClick(form.TimeScaleTrack, Qt::Key_End);
        EXPECT_EQ(form.LbTimeScale->text(), QStringLiteral("600"));
        QTest::keyClick(form.TimeScaleTrack, Qt::Key_Home);
        EXPECT_EQ(form.LbTimeScale->text(), QStringLiteral("1"));
        form.TimeScaleTrack->SetPosition(120);
        return 1;
    });
    EXPECT_EQ(form.Execute(), 1);
    // The bar passed through 600 and 1 before it was set to 120, yet the engine received a single
    // value. Moving the bar changes only the label; the engine is written when OK is chosen.
    EXPECT_EQ(gScalesSet, std::vector<int>{120});
    EXPECT_EQ(form.LbTimeScale->text(), QStringLiteral("120"));
}

// Checks the two signals against each other: Change follows the position, while Scroll reports
// what the operator did. The starting position is set before the connections, so it is not
// counted.
TEST(TrackBar, ReportsTheEndOfEachScroll)
{
    TTrackBar bar(Qt::Vertical);
    bar.setRange(1, 600);
    bar.SetPosition(60);
    std::vector<std::pair<int, int>> codes;
    int changes = 0;
    QObject::connect(&bar, &TTrackBar::Scroll, [&](int code, int position) { codes.emplace_back(code, position); });
    QObject::connect(&bar, &TTrackBar::Change, [&] { ++changes; });
    bar.SetPosition(70); // set by the program: a change, no scroll
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(codes.empty());
    QTest::keyClick(&bar, Qt::Key_Home);
    QTest::keyClick(&bar, Qt::Key_End);
    QTest::keyClick(&bar, Qt::Key_PageDown); // on a vertical bar, towards the smaller values below
    // Each key yields two reports, the movement and then its end with the same position. Home goes
    // to 1, End to 600, and the page key takes 10 off to reach 590, reported as scPageUp because
    // the value falls.
    const std::vector<std::pair<int, int>> expected = {
        {TTrackBar::scTop, 1},      {TTrackBar::scEndScroll, 1},  {TTrackBar::scBottom, 600},
        {TTrackBar::scEndScroll, 600}, {TTrackBar::scPageUp, 590}, {TTrackBar::scEndScroll, 590}};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(bar.Position(), 590);
    // A drag tracks without an end until the thumb is let go.
    codes.clear();
    bar.setSliderDown(true);
    bar.setSliderPosition(400);
    bar.setSliderPosition(420);
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{TTrackBar::scTrack, 400}, {TTrackBar::scTrack, 420}}));
    bar.setSliderDown(false);
    // Letting go adds one closing report that carries the last tracked position, 420, without
    // moving the bar again.
    EXPECT_EQ(codes.back(), (std::pair<int, int>{TTrackBar::scEndScroll, 420}));
    EXPECT_EQ(bar.Position(), 420);
}

// In these cases a wrong part is red and a right one green. Asking for the name only hides the
// definition and its label, the naming rules appear when the name is wrong, and they turn red only
// when the rules themselves were broken, so the second case shows them in green.
TEST(GateError, ShowsWhichPartIsWrongAndGivesTheCorrections)
{
    const struct
    {
        bool nameError, definitionError, nameOnly, rulesBroken;
        const char *nameColour, *definitionColour;
        bool definitionShown, rulesShown;
        const char* rulesColour;
    } cases[] = {
        {true, false, false, true, "red", "green", true, true, "red"},
        {true, false, true, false, "red", "green", false, true, "green"},
        {false, true, false, false, "green", "red", true, false, "green"},
    };
    for (const auto& c : cases)
    {
        TAGateError form;
        Seam seam;
        seam.Answer([&](TDialogRunner::Request& request) {
            EXPECT_TRUE(form.editGateName->styleSheet().contains(QLatin1String(c.nameColour)));
            EXPECT_TRUE(form.editGateDef->styleSheet().contains(QLatin1String(c.definitionColour)));
            EXPECT_EQ(!form.editGateDef->isHidden(), c.definitionShown);
            EXPECT_EQ(!form.Label2->isHidden(), c.definitionShown);
            EXPECT_EQ(!form.lbNameChars->isHidden(), c.rulesShown);
            EXPECT_TRUE(form.lbNameChars->styleSheet().contains(QLatin1String(c.rulesColour)));
            EXPECT_TRUE(form.lbNameChars->text().contains(QLatin1String("'NOT', '&', '/'")));
            EXPECT_EQ(request.text, QStringLiteral("The gate name is not valid."));
            // The corrections differ from the texts passed in, so the getters below can return
            // them only if they read the edits after the dialog has closed.
            form.editGateName->setText(QStringLiteral("Live"));
            form.editGateDef->setText(QStringLiteral("R1 AND R2"));
            return 1;
        });
        EXPECT_EQ(form.ShowGateError(QStringLiteral("The gate name is not valid."), QStringLiteral("R1,x"),
                                     QStringLiteral("R1 AN R2"), c.nameError, c.definitionError, c.nameOnly,
                                     c.rulesBroken),
                  1);
        EXPECT_EQ(form.GetGateName(), QStringLiteral("Live"));
        EXPECT_EQ(form.GetGateDefinition(), QStringLiteral("R1 AND R2"));
        EXPECT_EQ(form.LbErrorMsg->text(), QStringLiteral("The gate name is not valid."));
    }
    TAGateError form;
    Seam seam;
    seam.Answer(2);
    EXPECT_EQ(form.ShowGateError(QString(), QString(), QString(), false, false, false, false), 2);
}

// Halves go to the even neighbour: 37.5 becomes 38 but 12.5 becomes 12. The result is then held to
// 1 to 100, so 0 shows as 1 and 250 as 100.
TEST(DotsToDisplay, TakesThePercentRoundedAndGivesTheOperatorsChoice)
{
    TACustomDotsToDisplay form;
    EXPECT_EQ(form.GetDotsToDisplay(), 40);
    const struct
    {
        double percent;
        int shown;
    } cases[] = {{37.5, 38}, {12.5, 12}, {0.0, 1}, {250.0, 100}};
    for (const auto& c : cases)
    {
        Seam seam;
        int seen = 0;
        seam.Answer([&](TDialogRunner::Request&) {
            // Read while the question is open, because this checks what the operator is offered
            // and not what remains after Cancel.
            seen = form.editDTD->value();
            return 2;
        });
        EXPECT_EQ(form.Execute(c.percent), 2);
        EXPECT_EQ(seen, c.shown) << c.percent;
    }
    Seam seam;
    seam.Answer([&](TDialogRunner::Request&) {
        form.editDTD->setValue(25);
        return 1;
    });
    EXPECT_EQ(form.Execute(50), 1);
    EXPECT_EQ(form.GetDotsToDisplay(), 25);
    // The arrow keys step by 1, the page keys by 5.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Up, 26}, {Qt::Key_PageUp, 31}, {Qt::Key_PageDown, 26}, {Qt::Key_Down, 25}};
    // The keys build on one another from the 25 accepted above: 26, 31, 26 and back to 25.
    // Changing their order would change the expected values.
    for (const auto& [key, value] : keys)
    {
        QTest::keyClick(form.editDTD, key);
        EXPECT_EQ(form.GetDotsToDisplay(), value) << key;
    }
}

TEST(AdjustDialog, FlowRateAndStepTimeAreHeldToTheirLimits)
{
    TAdjustDlg form;
    EXPECT_EQ(form.FlowRate, 5);
    EXPECT_EQ(form.StepTime, 10000);
    EXPECT_EQ(form.CBUpsamplingCutOff->currentText(), QStringLiteral("15 KHz Pask"));
    EXPECT_FALSE(form.CustFlowRate->isEnabled());
    // The fixed rates, then Custom with its edit held to 1 to 40.
    const struct
    {
        int item;
        int expected;
    } rates[] = {{0, 10}, {1, 5}, {2, 2}, {3, 1}};
    for (const auto& r : rates)
    {
        // Clicked like an operator would, so the rate has to follow from the button's own signal.
        // Items 0 to 3 stand for 10, 5, 2 and 1, and none of them opens the custom edit.
        form.RGFlowrateItems->button(r.item)->click();
        EXPECT_EQ(form.FlowRate, r.expected);
        EXPECT_FALSE(form.CustFlowRate->isEnabled());
    }
    form.RGFlowrateItems->button(4)->click();
    EXPECT_TRUE(form.CustFlowRate->isEnabled());
    const struct
    {
        int typed, flowRate;
    } custom[] = {{0, 1}, {55, 40}, {-3, 1}, {40, 40}, {17, 17}};
    // The limit applies to the edit as well as to the rate, so 55 leaves 40 in both. The last
    // value, 17, stays in the form and is the rate that OK accepts at the end.
    for (const auto& c : custom)
    {
        form.CustFlowRate->setValue(c.typed);
        EXPECT_EQ(form.FlowRate, c.flowRate) << c.typed;
        EXPECT_EQ(form.CustFlowRate->value(), c.flowRate) << c.typed;
    }
    const struct
    {
        int seconds, milliseconds;
    } steps[] = {{0, 1}, {1, 1000}, {100, 100000}};
    // The edit takes seconds and StepTime holds milliseconds. Zero seconds does not give a step of
    // no length but the lowest value, 1 ms. The last entry, 100 s, is what OK later accepts as
    // 100000.
    for (const auto& s : steps)
    {
        form.ESFStepTime->setValue(s.seconds);
        EXPECT_EQ(form.StepTime, s.milliseconds) << s.seconds;
    }
    // The filter starts switched on, so one click turns it off and disables the choice of its
    // cut-off. The index of that choice is still accepted along with the rest at the end.
    form.cbUpsamplingFilter->click();
    EXPECT_FALSE(form.CBUpsamplingCutOff->isEnabled());
    EXPECT_TRUE(form.Changed);
    // Cancel keeps the accepted values and forgets the change; OK takes the current ones.
    Seam seam;
    seam.Answer(2);
    EXPECT_EQ(form.Execute(), 2);
    EXPECT_FALSE(form.Changed);
    EXPECT_EQ(form.AcceptedFlowRate, 5);
    EXPECT_EQ(form.AcceptedStepTime, 10000);
    seam.Answer(1);
    EXPECT_EQ(form.Execute(), 1);
    // Cancel left the edited values standing in the form, so the second Execute accepts 17 and
    // 100000 without anything being entered again.
    EXPECT_EQ(form.AcceptedFlowRate, 17);
    EXPECT_EQ(form.AcceptedStepTime, 100000);
    EXPECT_FALSE(form.FilterOn);
    EXPECT_EQ(form.CutOffIndex, 1);
}
