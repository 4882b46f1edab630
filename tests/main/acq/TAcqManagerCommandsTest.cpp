// The protocol commands of the Acquire mode: the position dialog, the engine's call-backs answered at the
// dialog seam, and on the simulated plate instrument adjust settings, cleaning, abort and the tray.
#include "TAcqManagerFixture.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqTrayView.h"
#include "acq/TPlateDialog.h"
#include "kit/TDialogRunner.h"
#include "kit/TSettings.h"
#include "kit/TWellLocation.h"
#include "model/TSession.h"
#include "acq/TTrayView.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTubeView.h"
#include "worklist/TTrovlaneDialog.h"
#include "model/TTrovlaneWorklist.h"

#include "acq/TAcqGainControls.h"
#include "model/TAnalysedGroup.h"
#include "regions/TAnalysisMethod.h"
#include "acq/TAcqMiscControls.h"
#include "support/TScopedUserRole.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "protocols/CZarvoTrayPositioning.h"
#include "runner/CZarvoProtocol.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// What a position dialog looked like when the seam was asked, and the seam's answer.
struct TSeenPositionDialog
{
    QString windowTitle;
    QString heading;
    QString message;
    QList<int> excludedTubes;
    // Tubes count from 1, so 0 means that no tube is chosen: either nothing is chosen yet or the
    // choice is a well.
    int chosenTube = 0;
    bool okEnabled = false;
    bool trayEnabled = true;
    // Kept to be compared with the main window or null; it is not followed after the dialog has
    // been answered.
    QWidget* parent = nullptr;
};

// Copies plain values out while the dialog still exists, so the expectations can run after it has
// closed. Both callers describe the dialog before they click in it, so a record shows the dialog
// as it was offered, not as it was answered.
TSeenPositionDialog describe(TPlateDialog& dialog)
{
    TSeenPositionDialog seen;
    seen.windowTitle = dialog.windowTitle();
    seen.heading = dialog.mTitle->text();
    seen.message = dialog.mMessage->text();
    seen.excludedTubes = dialog.excludedTubes();
    seen.chosenTube = dialog.mSelectedTube;
    seen.okEnabled = dialog.isOkEnabled();
    seen.trayEnabled = dialog.mTrayWidget->isEnabled();
    seen.parent = dialog.parentWidget();
    return seen;
}

// Answers position dialogs with the user's clicks and OK or Cancel; message boxes with their default.
class TPositionSeam
{
public:
    // The handler captures this object, so the seam has to stay where it was built for as long as
    // dialogs may come. A request whose dialog is no TPlateDialog, or that carries none, is taken
    // as a message box, recorded and given messageAnswer.
    explicit TPositionSeam(std::function<int(TPlateDialog&)> answer)
        : mSeam(
              [this, answer](TDialogRunner::Request& request)
              {
                  if (auto* dialog = qobject_cast<TPlateDialog*>(request.dialog))
                  {
                      // Recorded before the answer runs, because the answer's clicks change the
                      // chosen position and may enable OK.
                      seen.push_back(describe(*dialog));
                      return answer(*dialog);
                  }
                  messages.append(request);
                  return messageAnswer;
              })
    {
    }

    std::vector<TSeenPositionDialog> seen;
    QList<TDialogRunner::Request> messages;
    // Read when a message arrives, not when the seam is built, so a test can set it after
    // construction.
    int messageAnswer = QDialog::Accepted;

private:
    // Declared last, so it is built after the lists the handler writes to and destroyed before
    // them. Moved above them, the handler could still be installed while they are already gone.
    TScopedDialogHandler mSeam;
};

// The plate dialog's answers: OK after clicks, Cancel.
int clickThenOk(TPlateDialog& dialog, const std::function<void(TTrayView&)>& clicks)
{
    // The clicks go straight to the tray widget, and Accepted follows whether or not they chose
    // anything. That is how the excluded tube case below accepts a dialog that has no position.
    clicks(*dialog.mTrayWidget);
    return QDialog::Accepted;
}

// A manager without instrument, hosting the engine's call-backs.
struct TCallbackHost
{
    // The engine is handed over before the registration, which takes no engine itself; the tests
    // then read the registered call-backs back from this same engine.
    TCallbackHost()
    {
        manager.setEngine(&engine);
        manager.registerEngineCallbacks();
    }
    // Calls the call-back the way the engine does, with the manager's address as the context and
    // row and column as outputs. Both start at -5, a value that no case expects, so an output left
    // untouched fails the comparison. The result is filled on every path, so callers may
    // dereference it without a test.
    std::optional<std::pair<long, long>> askAdjustWell(bool& answer)
    {
        long row = -5;
        long column = -5;
        answer = engine.CallAdjustWellSelection()(reinterpret_cast<intptr_t>(&manager), row, column);
        return std::make_pair(row, column);
    }

    // Declared before the manager, so it is built first and destroyed last: the manager holds this
    // engine's address and must not outlive it.
    CPlenwickAssayEngine engine;
    TAcqManager manager;
};
} // namespace

// --- the plate dialog ---

TEST(PlateDialog, APreselectedTubeIsTheChoiceUntilAWellIsClicked)
{
    TPlateDialog dialog;
    // OK is switched off first so that the check below proves that preselecting a tube switches it
    // on; a new dialog has it enabled already.
    dialog.setOkEnabled(false);
    dialog.preselectTube(14);
    EXPECT_EQ(dialog.mSelectedWell->text(), QStringLiteral("T14"));
    EXPECT_EQ(dialog.mSelectedTube, 14);
    EXPECT_TRUE(dialog.isOkEnabled());

    // The tray counts rows and columns from 0 while the label counts columns from 1 and writes
    // rows as letters: row 2, column 4 is shown as C05.
    dialog.mTrayWidget->selectWell(2, 4);
    EXPECT_EQ(dialog.mSelectedRow, 2);
    EXPECT_EQ(dialog.mSelectedColumn, 4);
    EXPECT_EQ(dialog.mSelectedTube, 0);
    EXPECT_EQ(dialog.mSelectedWell->text(), QStringLiteral("C05"));

    // Only the chosen position stays highlighted.
    EXPECT_TRUE(dialog.mTrayWidget->tubeView()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(dialog.mTrayWidget->plateView()->selectionModel()->selectedIndexes().size(), 1);

    // Choosing a tube clears the well the same way. Row and column go to -1, since 0 is the valid
    // first row and column, whereas a cleared tube goes to 0.
    dialog.mTrayWidget->selectTube(3);
    EXPECT_EQ(dialog.mSelectedRow, -1);
    EXPECT_EQ(dialog.mSelectedColumn, -1);
    EXPECT_EQ(dialog.mSelectedTube, 3);
    EXPECT_EQ(dialog.mSelectedWell->text(), QStringLiteral("T3"));
    EXPECT_TRUE(dialog.mTrayWidget->plateView()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(dialog.mTrayWidget->tubeView()->selectionModel()->selectedIndexes().size(), 1);
}

TEST(PlateDialog, ExcludedOrUnknownTubesAreNeverChosen)
{
    TPlateDialog dialog;
    EXPECT_TRUE(dialog.mSelectedWell->text().isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select "));
    dialog.setOkEnabled(false);
    // 14 is refused because it is on this list; 0, 17 and -1 are refused although they are not, as
    // they are no tubes of the tray. A refused tube must leave OK disabled as well, or the dialog
    // could be accepted without a position.
    dialog.setExcludedTubes({10, 14});
    for (int tube : {14, 0, 17, -1})
    {
        dialog.preselectTube(tube);
        EXPECT_EQ(dialog.mSelectedTube, 0) << tube;
        EXPECT_FALSE(dialog.isOkEnabled()) << tube;
    }
    // A refused click does not clear an earlier choice: after the click on excluded tube 10 the
    // dialog still holds row 0 and the label A01.
    dialog.mTrayWidget->selectWell(0, 0);
    dialog.mTrayWidget->selectTube(10);
    EXPECT_EQ(dialog.mSelectedRow, 0);
    EXPECT_EQ(dialog.mSelectedWell->text(), QStringLiteral("A01"));
    EXPECT_EQ(dialog.excludedTubes(), (QList<int>{10, 14}));
}

TEST(PlateDialog, WithTheTrayDisabledOnlyTheButtonsReact)
{
    TPlateDialog dialog;
    dialog.setTrayDisabled(true);
    EXPECT_FALSE(dialog.mTrayWidget->isEnabled());
    EXPECT_TRUE(dialog.mButtonBox->isEnabled());
    // OK is on although nothing is chosen and nothing can be: a dialog that only shows
    // instructions has to be acceptable as it opens.
    EXPECT_TRUE(dialog.isOkEnabled());
    // A dialog's result starts as Rejected, so Accepted can only come from this click.
    dialog.mButtonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// --- the engine's call-backs ---

TEST(AcqCommandsCallbacks, TheAdjustWellAnswerIsTheChosenPosition)
{
    // Row and column are in the engine's numbering, not the tray's. Wells count from 1, so
    // selectWell(7, 11) is expected as 8, 12; a tube is row 0 with its number as the column, so
    // tube 3 is 0, 3. No position gives 0, 1, which would also read as tube 1, so the returned
    // flag has to be looked at before the numbers.
    struct Case
    {
        const char* name;
        std::function<int(TPlateDialog&)> answer;
        bool accepted;
        long row;
        long column;
    };
    const Case cases[] = {
        {"rejected", [](TPlateDialog&) { return int(QDialog::Rejected); }, false, 0, 1},
        {"tube 3", [](TPlateDialog& d) { return clickThenOk(d, [](TTrayView& t) { t.selectTube(3); }); },
         true, 0, 3},
        {"well B02", [](TPlateDialog& d) { return clickThenOk(d, [](TTrayView& t) { t.selectWell(1, 1); }); },
         true, 2, 2},
        {"well H12 after tube 2",
         [](TPlateDialog& d)
         {
             return clickThenOk(d,
                                [](TTrayView& t)
                                {
                                    // The later click wins: the tube is dropped when the well is
                                    // chosen, and 8, 12 is expected rather than 0, 2.
                                    t.selectTube(2);
                                    t.selectWell(7, 11);
                                });
         },
         true, 8, 12},
        // An excluded tube cannot be chosen: accepting without a choice is no position.
        {"excluded tube 14 only",
         [](TPlateDialog& d) { return clickThenOk(d, [](TTrayView& t) { t.selectTube(14); }); }, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A new engine and manager for each case, so no position or registration is carried over.
        // The seam comes after the host and is therefore removed before it.
        TCallbackHost host;
        TPositionSeam seam(c.answer);
        bool answer = !c.accepted;
        const auto position = host.askAdjustWell(answer);
        EXPECT_EQ(answer, c.accepted) << c.name;
        EXPECT_EQ(position->first, c.row) << c.name;
        EXPECT_EQ(position->second, c.column) << c.name;
        // One question per call: a second dialog, or none at all, would mean that the position
        // came from somewhere other than the answer above.
        ASSERT_EQ(seam.seen.size(), 1u) << c.name;
    }
}

TEST(AcqCommandsCallbacks, TheAdjustWellDialogWaitsForAPositionAmongTheSampleTubesAndWells)
{
    TCallbackHost host;
    TPositionSeam seam([](TPlateDialog&) { return int(QDialog::Rejected); });
    bool answer = true;
    host.askAdjustWell(answer);
    ASSERT_EQ(seam.seen.size(), 1u);
    const TSeenPositionDialog& seen = seam.seen.front();
    EXPECT_EQ(seen.windowTitle, QStringLiteral("Adjust Settings"));
    EXPECT_EQ(seen.heading, QStringLiteral("Adjust Settings"));
    EXPECT_EQ(seen.message, QStringLiteral("Select a tube or well for Adjust Settings."));
    // The lists are compared element by element, so the order in which the tubes are excluded is
    // part of the expectation, not just the set.
    EXPECT_EQ(seen.excludedTubes, (QList<int>{10, 11, 14, 12, 13, 15, 16}));
    EXPECT_EQ(seen.chosenTube, 0);
    // With no tube proposed, OK stays off until a position is clicked, unlike the cleaning dialogs
    // below, which open with a default tube already chosen.
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_TRUE(seen.trayEnabled);
}

TEST(AcqCommandsCallbacks, TheLoadSampleMessageListsTheCleaningTubesWithBullets)
{
    // Both answers are run because the call-back's return value is the user's decision: true for
    // OK, false for Cancel, with the same text shown either way.
    for (int user : {int(QDialog::Accepted), int(QDialog::Rejected)})
    {
        TCallbackHost host;
        // A position answer is required by the constructor but plays no part here: the request is
        // no plate dialog, so it lands in messages and gets messageAnswer.
        TPositionSeam seam([](TPlateDialog&) { return int(QDialog::Rejected); });
        seam.messageAnswer = user;
        const bool answer = host.engine.CallLoadSampleMsg()(reinterpret_cast<intptr_t>(&host.manager));
        EXPECT_EQ(answer, user == QDialog::Accepted);
        ASSERT_EQ(seam.messages.size(), 1);
        const TDialogRunner::Request& box = seam.messages.front();
        EXPECT_EQ(box.title, QStringLiteral("Quorla"));
        EXPECT_EQ(box.buttons.size(), 2);
        // The whole text is compared, line breaks included. The bullet and the micro sign are
        // written as escapes and decoded from UTF-8, so the check does not hang on how the source
        // file is saved.
        EXPECT_EQ(box.text, QString::fromUtf8("Using 1.5 mL tubes, fill the following\n"
                                              "\u2022 W1 with 100\u00b5L 100% bleach\n"
                                              "\u2022 W2, W4, and W5 with DI water\n"
                                              "\u2022 W3 and W6 with empty tubes\n"
                                              "\u2022 Tube position 10 with VXL\n"
                                              "Click OK to continue."));
    }
}

TEST(AcqCommandsCallbacks, TheSelectedWellIsHeardOnlyInLinkMode)
{
    TCallbackHost host;
    EXPECT_NE(host.engine.CallAdjustWellSelection(), nullptr);
    EXPECT_NE(host.engine.CallLoadSampleMsg(), nullptr);
    // Null is the rule outside link mode; the link mode test at the end of the file finds the same
    // call-back set and calls it.
    EXPECT_EQ(host.engine.CallShowSlectedWell(), nullptr);
    // The context is the manager's address as an integer, the same value the tests pass as the
    // first argument when they invoke a call-back themselves.
    EXPECT_EQ(CZarvoAssayEngine::GetHostContext(), reinterpret_cast<intptr_t>(&host.manager));
}

// --- on the simulated instrument ---

namespace
{
// Drives the manager on the simulated instrument. The usual order is to build the instrument, wait
// for the tray, queue the answers, issue the command and then run the event loop until a state is
// reached. Answers must be queued before the command, because some commands ask their question
// before they return.
class AcqCommands : public TAcqManagerFixture
{
protected:
    // Answers the next dialog, which must be a position dialog: the clicks, then OK (1) or Cancel (0).
    void answerPosition(int result, std::function<void(TTrayView&)> clicks = nullptr)
    {
        // The matcher plays the user as well: it refuses a request that is no plate dialog, and
        // otherwise records the dialog, performs the clicks and agrees, after which the queued
        // result is given.
        answer(result, QString(),
               [this, clicks](const TDialogRunner::Request& request)
               {
                   auto* dialog = qobject_cast<TPlateDialog*>(request.dialog);
                   if (!dialog)
                       return false;
                   // Taken before the clicks, so the proposed tube is seen and not the one clicked
                   // afterwards.
                   mPositionDialogs.push_back(describe(*dialog));
                   if (clicks)
                       clicks(*dialog->mTrayWidget);
                   return true;
               });
    }

    CZarvoProtocol* protocol(const QString& name) const
    {
        // Starts as null, so a name for which the engine fills in nothing gives null; isRunning
        // relies on that and reads it as not running.
        CZarvoProtocol* found = nullptr;
        mManager->assayEngine()->FindProtocol(name, found);
        return found;
    }
    bool isRunning(const QString& name) const
    {
        CZarvoProtocol* p = protocol(name);
        return p && p->GetStatus() == CZarvoProtocol::ProtocolRunning;
    }
    QString status() const { return mWindow->statusBar()->currentMessage(); }
    QString log() const
    {
        // Fetched anew on each call and covering the whole run of the engine, so counts and
        // positions in it span all the cases of a looping test, not just the current one.
        QString text;
        mManager->assayEngine()->GetAllLogEntries(0xF, text);
        return text;
    }
    TAcqRunControls* controls() const { return mManager->runControls(); }
    // Adjust settings reaches its live acquisition, where the user sets gains and moves on with Next Step.
    bool waitUntilAdjusting()
    {
        // The step text is compared exactly, dots included. No current protocol, or a step that
        // cannot be read, counts as not there yet, so this may be called right after the start.
        // The tests press Next Step only after it has returned true.
        return runUntil(
            [this]
            {
                QString step;
                CZarvoProtocol* adjust = mManager->currentProtocol();
                return adjust && adjust->GetStepDescription(step) == 0 &&
                       step == QLatin1String("Adjusting Settings...");
            });
    }
    // The tray takes commands once it is ready (after reading its location, or a move).
    bool waitForTray()
    {
        // Ready means that the status could be read and its lowest bit is set; other bits are
        // ignored. A failed read keeps the wait going instead of passing for a ready tray.
        return runUntil(
            [this]
            {
                long state = 0;
                return mManager->loadDriver()->GetStatus(state) == 0 && (state & 1);
            });
    }

    // Opens a session file on the engine, as the preparation would.
    void openSession()
    {
        CZarvoAssayEngine* engine = mManager->assayEngine();
        CZarvoFCSSession* session = nullptr;
        // A failed ASSERT leaves this helper and not the calling test. The session is then not
        // made active, since that happens after the check.
        ASSERT_EQ(
            engine->GetPersistenceEngine()->OpenFCSSession(
                path(QStringLiteral("session.fcs")).toUtf8().constData(), ZarvoAppend, session, false, false),
            0);
        engine->SetActiveFCSSession(session);
    }

    // Adjust settings from the run controls up to its start, the position (plate) or the control sample
    // (single tube) answered.
    void startAdjustSettings(std::function<void(TTrayView&)> clicks)
    {
        // The single tube instrument has no positions to offer, so a plain message is confirmed
        // there and the clicks are ignored; callers pass nullptr. On the plate the tray must be
        // ready before the command is given.
        if (mManager->isSingleSampleMode())
        {
            answer(1);
        }
        else
        {
            ASSERT_TRUE(waitForTray());
            answerPosition(1, std::move(clicks));
        }
        mManager->slotBtnAdjustSettingsClicked(false);
        // The running refresh timer shows that the live display has started. The adjusting step
        // itself may come later, which is what waitUntilAdjusting is for.
        ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));
    }

    // Adjust Settings from the run controls, its position declined.
    void declineAdjustSettings()
    {
        ASSERT_TRUE(waitForTray());
        // Triggering a QAction that has been disabled does nothing, so without this wait the
        // command could be lost and the dialog would never come.
        ASSERT_TRUE(runUntil([this] { return controls()->mAdjustSettingsAction->isEnabled(); }));
        mPositionDialogs.clear();
        answerPosition(0);
        controls()->mAdjustSettingsAction->trigger();
        // Both conditions are needed. The protocol is also not running before it has started, so
        // its state alone could end the wait before the position was ever asked for.
        ASSERT_TRUE(runUntil([this] { return mPositionDialogs.size() == 1 && !isRunning(QStringLiteral("Adjust Settings Protocol")); }));
        EXPECT_EQ(mPositionDialogs.front().windowTitle, QStringLiteral("Adjust Settings"));
        EXPECT_FALSE(mManager->isProtocolRunning());
        EXPECT_FALSE(mManager->isSettingsAdjusted());
        // These four must all be usable again; one left disabled would leave the user with a page
        // that is locked although nothing runs.
        for (QAction* action : {controls()->mAdjustSettingsAction, controls()->mStartWorklistAction,
                                controls()->mQuickCleanAction, controls()->mEjectTrayAction})
            EXPECT_TRUE(action->isEnabled()) << action->toolTip().toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("AdjustSettings protocol aborted")));
    }

    // Grows with every position dialog answered. Tests that look at front() in a loop clear it
    // first, or they would keep seeing the dialog of the first case.
    std::vector<TSeenPositionDialog> mPositionDialogs;
};

// The names under which the engine finds its protocols. They are defined after the class, so its
// member functions cannot use them and spell the name out instead.
const QString kAdjust = QStringLiteral("Adjust Settings Protocol");
const QString kQuickClean = QStringLiteral("Quick Clean Protocol");
const QString kBackFlush = QStringLiteral("Back Flush Protocol");
const QString kMaybeClean = QStringLiteral("MaybeClean Protocol");
} // namespace

TEST_F(AcqCommands, EachCommandOffersItsOwnTubesAndProposesItsDefault)
{
    build("plate");
    struct Case
    {
        void (TAcqManager::*command)(bool);
        const char* title;
        // The two cleaning commands mirror each other: quick clean offers 14 and excludes 11,
        // backflush offers 11 and excludes 14. Clean and rinse excludes nothing, since its tray is
        // disabled anyway.
        QList<int> excluded;
        int proposed;
        bool trayEnabled;
        const char* logLine;
    };
    const Case cases[] = {
        {&TAcqManager::slotBtnQuickCleanClicked,
         "Quick Clean",
         {10, 11, 12, 13, 15, 16},
         14,
         true,
         "Quick Clean button clicked"},
        {&TAcqManager::slotBtnBackFlushClicked,
         "Backflush",
         {10, 14, 12, 13, 15, 16},
         11,
         true,
         "Backflush button clicked"},
        {&TAcqManager::slotBtnCleanAndRinseClicked,
         "Clean and Rinse",
         {},
         0,
         false,
         "Clean and Rinse button clicked"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        mPositionDialogs.clear();
        answerPosition(0);
        (mManager->*c.command)(false);
        ASSERT_EQ(mPositionDialogs.size(), 1u);
        const TSeenPositionDialog& seen = mPositionDialogs.front();
        EXPECT_EQ(seen.windowTitle, QLatin1String(c.title));
        EXPECT_EQ(seen.heading, QLatin1String(c.title));
        EXPECT_EQ(seen.excludedTubes, c.excluded);
        EXPECT_EQ(seen.chosenTube, c.proposed);
        EXPECT_EQ(seen.trayEnabled, c.trayEnabled);
        // The cleaning dialogs have no parent widget, whereas the adjust settings dialog below is
        // expected to belong to the main window.
        EXPECT_EQ(seen.parent, nullptr);
        EXPECT_TRUE(log().contains(QLatin1String(c.logLine)));
        // Cancelled: nothing starts and the controls are back.
        EXPECT_FALSE(mManager->isProtocolRunning());
        EXPECT_TRUE(controls()->mQuickCleanAction->isEnabled());
    }
    // Each pass clears the list, so what is left here is the dialog of the last case, Clean and
    // Rinse. A case added after it would change what this checks.
    EXPECT_EQ(mPositionDialogs.front().message,
              QStringLiteral(
                  "Load 1.5 mL tubes as follows:\nFill w4 with DI water, w1 with 100 \u00b5L bleach, and "
                  "tube 10 with VXL."));
}

TEST_F(AcqCommands, CleaningGoesToTheProposedTubeOrTheClickedPosition)
{
    build("plate");
    // Row and column are what the protocol is given: row 0 with the tube number for a tube, and
    // both counted from 1 for a well, so selectWell(0, 0) is expected as 1, 1. A click on an
    // excluded tube leaves the proposed one standing: tube 11 clicked in quick clean still gives
    // 0, 14.
    struct Case
    {
        const char* name;
        void (TAcqManager::*command)(bool);
        QString protocol;
        std::function<void(TTrayView&)> clicks;
        int row;
        int column;
    };
    const Case cases[] = {
        {"quick clean, proposed tube", &TAcqManager::slotBtnQuickCleanClicked, kQuickClean, nullptr, 0, 14},
        {"quick clean, well A01", &TAcqManager::slotBtnQuickCleanClicked, kQuickClean,
         [](TTrayView& tray) { tray.selectWell(0, 0); }, 1, 1},
        {"quick clean, tube 5", &TAcqManager::slotBtnQuickCleanClicked, kQuickClean,
         [](TTrayView& tray) { tray.selectTube(5); }, 0, 5},
        {"quick clean, excluded tube 11 clicked", &TAcqManager::slotBtnQuickCleanClicked, kQuickClean,
         [](TTrayView& tray) { tray.selectTube(11); }, 0, 14},
        {"backflush, proposed tube", &TAcqManager::slotBtnBackFlushClicked, kBackFlush, nullptr, 0, 11},
        {"backflush, well H12", &TAcqManager::slotBtnBackFlushClicked, kBackFlush,
         [](TTrayView& tray) { tray.selectWell(7, 11); }, 8, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        answerPosition(1, c.clicks);
        ASSERT_TRUE(waitForTray());
        (mManager->*c.command)(false);
        // Row and column belong to the positioning part of the protocol and are reached through a
        // cross-check at run time; null would mean that the protocol found cannot be sent to a
        // position at all.
        auto* positioning = dynamic_cast<CZarvoTrayPositioning*>(protocol(c.protocol));
        ASSERT_NE(positioning, nullptr);
        EXPECT_EQ(positioning->GetRow(), c.row);
        EXPECT_EQ(positioning->GetColumn(), c.column);
        EXPECT_EQ(mManager->currentProtocol(), protocol(c.protocol));
        // The cleaning is allowed to get going first, so that the abort below stops a protocol
        // that runs and not one that is merely chosen.
        ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));

        // Abort stops the cleaning the run controls started.
        mManager->slotBtnAbortClicked(false);
        EXPECT_FALSE(isRunning(c.protocol));
        EXPECT_EQ(mManager->currentProtocol(), nullptr);
        EXPECT_FALSE(mManager->isRefreshTimerRunning());
        EXPECT_EQ(status(), QStringLiteral("Protocol Aborted"));
        // The named protocol has stopped by now, but the manager's own running state may settle
        // later in the event loop. The next case starts only after that.
        ASSERT_TRUE(runUntil([this] { return !mManager->isProtocolRunning(); }));
    }
    // One entry per case: the log is kept over the whole loop, so six aborts must give six lines.
    EXPECT_EQ(log().count(QStringLiteral("Abort button clicked")), int(std::size(cases)));
}

// Clean and rinse only shows its instructions beside the disabled tray: OK starts it on w4, the tube the
// instructions fill.
TEST_F(AcqCommands, CleanAndRinseStartsOnOkAtW4)
{
    build("plate");
    ASSERT_TRUE(waitForTray());
    int starts = 0;
    QObject::connect(protocol(kMaybeClean), &CZarvoProtocol::StartProtocol, mManager, [&starts] { ++starts; });
    // The click on A01 must have no effect: the protocol is expected at row 0, column 14 below,
    // not at 1, 1.
    answerPosition(1, [](TTrayView& tray) { tray.selectWell(0, 0); });
    mManager->slotBtnCleanAndRinseClicked(false);
    ASSERT_EQ(mPositionDialogs.size(), 1u);
    EXPECT_FALSE(mPositionDialogs.front().trayEnabled);
    EXPECT_EQ(mPositionDialogs.front().chosenTube, 0);
    EXPECT_EQ(mManager->currentProtocol(), protocol(kMaybeClean));
    // The protocol is already the current one when the command returns, but its start is signalled
    // from the event loop, so position and running state are looked at after the signal.
    ASSERT_TRUE(runUntil([&starts] { return starts > 0; }));
    auto* positioning = dynamic_cast<CZarvoTrayPositioning*>(protocol(kMaybeClean));
    ASSERT_NE(positioning, nullptr);
    EXPECT_EQ(positioning->GetRow(), 0);
    EXPECT_EQ(positioning->GetColumn(), 14);
    EXPECT_TRUE(isRunning(kMaybeClean));
    EXPECT_TRUE(mManager->isRefreshTimerRunning());
    mManager->slotBtnAbortClicked(false);
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_FALSE(isRunning(kMaybeClean));
    ASSERT_TRUE(runUntil([this] { return !mManager->isProtocolRunning(); }));
}

TEST_F(AcqCommands, AdjustSettingsOnB02EndsWithNextStep)
{
    build("plate");
    startAdjustSettings([](TTrayView& tray) { tray.selectWell(1, 1); });
    ASSERT_EQ(mPositionDialogs.size(), 1u);
    EXPECT_EQ(mPositionDialogs.front().parent, mWindow.get());
    EXPECT_EQ(mManager->currentProtocol(), protocol(kAdjust));
    EXPECT_FALSE(mManager->isSettingsAdjusted());
    // The tray view counts from 0, so B02 is row 1, column 1 here, while the protocol would report
    // it as 2, 2.
    EXPECT_EQ(mManager->trayView()->currentWellIndex().row(), 1);
    EXPECT_EQ(mManager->trayView()->currentWellIndex().column(), 1);
    // Starts at -1 so that the expected 0 has to come from the engine.
    long count = -1;
    CZarvoGate* gate = nullptr;
    mManager->assayEngine()->GetTerminationCount(count, gate);
    EXPECT_EQ(count, 0);
    // While settings are adjusted, Next Step is the way on: Abort and the worklist start are both
    // locked.
    EXPECT_FALSE(controls()->mAbortAction->isEnabled());
    EXPECT_FALSE(controls()->mStartWorklistAction->isEnabled());
    EXPECT_TRUE(controls()->mNextStepAction->isEnabled());

    ASSERT_TRUE(waitUntilAdjusting());
    mManager->slotBtnNextStepClicked(false);
    ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted(); }));
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
    // The mark on the tray goes with the protocol; an invalid index means that no well is marked.
    EXPECT_FALSE(mManager->trayView()->currentWellIndex().isValid());
    const QString text = log();
    EXPECT_LT(text.indexOf(QStringLiteral("Adjust settings button clicked")),
              text.indexOf(QStringLiteral("Next Step button clicked")));
}

// Abort from the run controls stops no adjust settings of the plate instrument: only the live display.
TEST_F(AcqCommands, AdjustSettingsMarksTheChosenPositionAndOutlivesAbort)
{
    build("plate");
    // Each case holds the position twice. The protocol counts wells from 1 and the tray view from
    // 0, so B05 is {2, 5} and also 1, 4. A tube above 0 selects the tube checks, and -1 stands for
    // no well.
    struct Case
    {
        const char* name;
        std::function<void(TTrayView&)> clicks;
        short position[2]; // as the protocol reports it
        int tube;
        int row;
        int column;
    };
    const Case cases[] = {
        {"tube 7", [](TTrayView& tray) { tray.selectTube(7); }, {0, 7}, 7, -1, -1},
        {"well B05", [](TTrayView& tray) { tray.selectWell(1, 4); }, {2, 5}, 0, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startAdjustSettings(c.clicks);
        ASSERT_TRUE(waitUntilAdjusting());
        auto* adjust = dynamic_cast<CZarvoAdjustSettingsProtocolTivan96*>(protocol(kAdjust));
        ASSERT_NE(adjust, nullptr);
        short row = -1;
        short column = -1;
        adjust->GetCurrentRowCol(&row, &column);
        EXPECT_EQ(row, c.position[0]);
        EXPECT_EQ(column, c.position[1]);
        TAcqTrayView* tray = mManager->trayView();
        if (c.tube)
        {
            EXPECT_EQ(tray->currentTubeIndex(), tray->tubeIndex(c.tube));
            EXPECT_FALSE(tray->currentWellIndex().isValid());
        }
        else
        {
            EXPECT_EQ(tray->currentWellIndex().row(), c.row);
            EXPECT_EQ(tray->currentWellIndex().column(), c.column);
        }

        // After the abort the protocol still runs and just the refresh timer has stopped. Next
        // Step therefore has to work without the live display, and it is needed here to end the
        // protocol before the next case.
        mManager->slotBtnAbortClicked(false);
        EXPECT_TRUE(isRunning(kAdjust));
        EXPECT_FALSE(mManager->isRefreshTimerRunning());
        mManager->slotBtnNextStepClicked(false);
        ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted() && !isRunning(kAdjust); }));
    }
}

TEST_F(AcqCommands, AdjustSettingsOnAFileWithDataSetsKeepsDecadesAndAreaModeAsAcquired)
{
    build("plate");
    CZarvoAssayEngine* engine = mManager->assayEngine();
    // Area mode can be changed when both conditions hold: an administrator and a file without data
    // sets. The second case takes away the empty file and the third the role, so each condition is
    // shown to matter alone.
    struct Case
    {
        const char* name;
        int level; // 0 operator, 2 administrator
        bool withData;
        bool areaChangeable;
    };
    const Case cases[] = {
        {"administrator, empty file", 2, false, true},
        {"administrator, data sets", 2, true, false},
        {"operator, empty file", 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds for the rest of this pass and ends with it, so each case starts from the role it
        // found.
        TScopedUserRole role(c.level);
        CZarvoFCSSession* session = nullptr;
        // The case name doubles as the file name. Names must therefore stay distinct and usable as
        // file names, or a case would append to the file of another and no longer find it empty.
        const QString file = path(QLatin1String(c.name) + QStringLiteral(".fcs"));
        ASSERT_EQ(engine->GetPersistenceEngine()->OpenFCSSession(file.toUtf8().constData(), ZarvoAppend,
                                                                 session, false, false),
                  0);
        if (c.withData)
        {
            // The well is set before the data set is appended, and the session becomes active only
            // afterwards, so the manager meets a file that already holds data.
            engine->SetCurrentWellNo(QStringLiteral("A01"));
            ASSERT_EQ(engine->GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        }
        engine->SetActiveFCSSession(session);

        startAdjustSettings([](TTrayView& tray) { tray.selectWell(0, 0); });
        ASSERT_TRUE(waitUntilAdjusting());
        EXPECT_EQ(mManager->miscControls()->areaModeCheck()->isEnabled(), c.areaChangeable);
        EXPECT_EQ(mManager->miscControls()->areaWidthCombo()->isEnabled(), c.areaChangeable);
        // Checked only with data: the other cases leave the state of this box open until the
        // settings are adjusted.
        if (c.withData) {
            EXPECT_FALSE(mManager->gainControls()->fiveDecadeBox()->isEnabled());
        }
        EXPECT_FALSE(mManager->gainControls()->blueBox()->isEnabled());

        mManager->slotBtnNextStepClicked(false);
        ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted(); }));
        // Once the settings are adjusted the box is locked in every case, also for an
        // administrator with an empty file.
        EXPECT_FALSE(mManager->gainControls()->fiveDecadeBox()->isEnabled());
        // Withdrawn from the engine before it is closed, so the engine is not left with an active
        // session that has gone.
        engine->SetActiveFCSSession(nullptr);
        engine->GetPersistenceEngine()->CloseFCSSession(session, nullptr);
    }
}

TEST_F(AcqCommands, AbortAllStopsTheCleaningAndSaysSo)
{
    build("plate");
    ASSERT_TRUE(waitForTray());
    answerPosition(1);
    mManager->slotBtnBackFlushClicked(false);
    ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));
    ASSERT_TRUE(isRunning(kBackFlush));

    mManager->slotAbortAllProtocols();
    EXPECT_FALSE(isRunning(kBackFlush));
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
    // Abort all has a message of its own; the plain abort writes "Protocol Aborted".
    EXPECT_EQ(status(), QStringLiteral("All tasks Aborted."));
    EXPECT_TRUE(controls()->mQuickCleanAction->isEnabled());
}

TEST_F(AcqCommands, SingleTubeCleaningAsksForTheTubeAndRunsInPlace)
{
    build("tube");
    struct Case
    {
        void (TAcqManager::*command)(bool);
        QString protocol;
        const char* text;
    };
    const Case cases[] = {
        {&TAcqManager::slotBtnQuickCleanClicked, kQuickClean,
         "Load Sample Tube Containing Cleaning Solution."},
        {&TAcqManager::slotBtnBackFlushClicked, kBackFlush,
         "Load Sample Tube with 20% bleach to Backflush System."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Matches a message box by its exact text, so a request with another wording does not use
        // up the queued answer. The case is captured by value, which lets the matcher be kept and
        // used for both answers.
        const auto saying = [c](const TDialogRunner::Request& request)
        { return request.kind == TDialogRunner::Kind::Message && request.text == QLatin1String(c.text); };
        // Declined first: nothing may start, and the same command must then ask again and run once
        // it is confirmed.
        answer(0, QString(), saying);
        (mManager->*c.command)(false);
        EXPECT_FALSE(mManager->isProtocolRunning());

        answer(1, QString(), saying);
        (mManager->*c.command)(false);
        EXPECT_EQ(mManager->currentProtocol(), protocol(c.protocol));
        // The command has already made the protocol current; it reaches the running state from the
        // event loop.
        ASSERT_TRUE(runUntil([&] { return isRunning(c.protocol); }));
        mManager->slotBtnAbortClicked(false);
        EXPECT_FALSE(isRunning(c.protocol));
        EXPECT_EQ(mManager->currentProtocol(), nullptr);
    }
}

TEST_F(AcqCommands, AbortStopsARunningSingleSample)
{
    build("tube");
    ASSERT_TRUE(mManager->isSingleSampleMode());
    // Opened before the settings are adjusted, so the acquisition started further down has an
    // active session to write to.
    openSession();
    startAdjustSettings(nullptr);
    ASSERT_TRUE(waitUntilAdjusting());
    mManager->slotBtnNextStepClicked(false);
    ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted(); }));

    mManager->slotBtnStartAcquisitionClicked();
    ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));
    // Kept before the abort, because the manager gives up its current protocol then and the status
    // could no longer be reached through it.
    CZarvoProtocol* sampling = mManager->currentProtocol();
    ASSERT_NE(sampling, nullptr);
    EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);

    mManager->slotBtnAbortClicked(false);
    EXPECT_NE(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_FALSE(mManager->isSamplePending());
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
    EXPECT_EQ(status(), QStringLiteral("Protocol Aborted"));
    EXPECT_TRUE(log().contains(QStringLiteral("Abort button clicked")));
}

// The flow panel's choices reach the instrument through the manager.
TEST_F(AcqCommands, TheFlowPanelsRatesReachTheEngine)
{
    build("plate");
    // Operators may not change the flow rate.
    TScopedUserRole role(2);
    TAcqMiscControls* panel = mManager->miscControls();
    ASSERT_NE(panel, nullptr);
    panel->setControlsLocked(false);
    CZarvoAssayEngine* engine = mManager->assayEngine();
    const std::pair<const char*, int> flows[] = {{"High", 10}, {"Medium", 5}, {"Low", 2}, {"Very Low", 1}};
    // The table follows the order of the buttons, which the text check confirms before the click.
    // The neighbour is taken modulo 4: for the last one, index 3, it is button 0.
    for (size_t index = 0; index < std::size(flows); ++index)
    {
        QRadioButton* radio = panel->flowRateButtons()[index];
        ASSERT_EQ(radio->text(), QLatin1String(flows[index].first));
        // Another radio first, so that each click is a change.
        panel->flowRateButtons()[(index + 1) % 4]->click();
        radio->click();
        int speed = 0;
        engine->GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, flows[index].second) << flows[index].first;
    }
    // Pairs of button index and the plot's event limit. The engine keeps the index itself as its
    // rate, while the live run gets the number of events: button 3 gives rate 3 and 500 events.
    const std::pair<int, int> refreshes[] = {{1, 100}, {3, 500}, {6, 5000}};
    for (const auto& [index, events] : refreshes)
    {
        panel->refreshRateButtons()[size_t(index)]->click();
        EXPECT_EQ(engine->GetRefreshRate(), index);
        EXPECT_EQ(mManager->liveRun()->plotEventLimit(), events) << index;
    }
    // An index of 0 changes nothing: the engine still has the 6 from the last pass of the loop.
    panel->selectRefreshRate(0);
    EXPECT_EQ(engine->GetRefreshRate(), 6);
}

TEST_F(AcqCommands, TheStatusLineShowsElapsedAndAllottedMinutes)
{
    build("plate");
    struct Case
    {
        QString message;
        int allotted;
        int elapsed;
        QString shown;
    };
    // Times are passed in seconds and shown as minutes and seconds: 75 becomes 01:15 and 600
    // becomes 10:00. Adjust settings has no fixed length, so its allotted time is shown as 00:00
    // although 600 is passed. The empty message keeps the text of the call before it, so the last
    // two cases must stay in this order.
    const Case cases[] = {
        {QStringLiteral("Adjust Settings..."), 600, 75,
         QStringLiteral("Adjust Settings...\t\t\t01:15 of 00:00")},
        {QStringLiteral("Cleaning"), 600, 5, QStringLiteral("Cleaning\t\t\t00:05 of 10:00")},
        {QString(), 600, 5, QStringLiteral("Cleaning\t\t\t00:05 of 10:00")},
    };
    for (Case c : cases)
    {
        mManager->ProtocolStatus(c.message, c.allotted, c.elapsed);
        EXPECT_EQ(status(), c.shown);
    }
}

TEST_F(AcqCommands, TheTrayReportSettlesBothTrayActions)
{
    build("plate");
    ASSERT_TRUE(waitForTray());
    // A report of 2 is no position: the tray stays where it was.
    struct Case
    {
        long state;
        bool ejected;
    };
    // The order matters: 1 reports the tray out and 0 reports it in, and the 2 after each must
    // leave that state alone. Exactly one of the two actions is visible at any time.
    const Case cases[] = {{1, true}, {2, true}, {0, false}, {2, false}};
    for (const Case& c : cases)
    {
        mManager->slotUpdateLoadButton(c.state);
        EXPECT_EQ(mManager->isTrayEjected(), c.ejected) << c.state;
        EXPECT_EQ(controls()->mLoadTrayAction->isVisible(), c.ejected) << c.state;
        EXPECT_EQ(controls()->mEjectTrayAction->isVisible(), !c.ejected) << c.state;
    }

    // A click swaps the actions at once; the loader's report settles them.
    controls()->mEjectTrayAction->trigger();
    EXPECT_FALSE(controls()->mEjectTrayAction->isVisible());
    EXPECT_TRUE(controls()->mLoadTrayAction->isVisible());
    // The swapped action is shown but disabled while the tray moves, so it cannot be sent back
    // before the loader has reported.
    EXPECT_FALSE(controls()->mLoadTrayAction->isEnabled());
    EXPECT_TRUE(log().contains(QStringLiteral("Eject Tray button clicked")));
    ASSERT_TRUE(
        runUntil([this] { return mManager->isTrayEjected() && controls()->mLoadTrayAction->isEnabled(); }));
    // The report of the position and the readiness for a new command are separate, so the driver
    // is asked again before the tray is loaded.
    ASSERT_TRUE(waitForTray());
    controls()->mLoadTrayAction->trigger();
    EXPECT_FALSE(controls()->mLoadTrayAction->isVisible());
    EXPECT_TRUE(log().contains(QStringLiteral("Load Tray button clicked")));
    ASSERT_TRUE(
        runUntil([this] { return !mManager->isTrayEjected() && controls()->mEjectTrayAction->isEnabled(); }));
}

// In demonstration mode the offline driver's tray answers every command at once: Eject, then Load, each
// settled by the tray's report, leave the page as it was.
TEST_F(AcqCommands, InDemoModeTheTrayEjectsAndLoadsAgain)
{
    build("", {QStringLiteral("-demo")});
    ASSERT_NE(mManager->loadDriver(), nullptr);
    ASSERT_TRUE(waitForTray());
    ASSERT_TRUE(runUntil([this] { return controls()->mEjectTrayAction->isEnabled(); }));
    EXPECT_TRUE(controls()->mStartWorklistAction->isEnabled());
    controls()->mEjectTrayAction->trigger();
    // Even with a tray that answers at once, the action stays locked until the report has come
    // through the event loop.
    EXPECT_FALSE(controls()->mLoadTrayAction->isEnabled());
    ASSERT_TRUE(runUntil([this] { return mManager->isTrayEjected() && controls()->mLoadTrayAction->isEnabled(); },
                         5000));
    EXPECT_FALSE(controls()->mEjectTrayAction->isVisible());
    EXPECT_FALSE(controls()->mStartWorklistAction->isEnabled()) << "no worklist with the tray out";
    ASSERT_TRUE(waitForTray());
    controls()->mLoadTrayAction->trigger();
    ASSERT_TRUE(runUntil([this] { return !mManager->isTrayEjected() && controls()->mEjectTrayAction->isEnabled(); },
                         5000));
    EXPECT_FALSE(controls()->mLoadTrayAction->isVisible());
    EXPECT_TRUE(controls()->mStartWorklistAction->isEnabled());
}

// The adjust-settings position declined: the protocol gives its run up and the page is usable again, with
// the settings still to be adjusted; on the plate instrument and in demonstration mode.
TEST_F(AcqCommands, ADeclinedAdjustSettingsPositionGivesThePageBack)
{
    build("plate");
    declineAdjustSettings();
}

TEST_F(AcqCommands, ADeclinedAdjustSettingsPositionGivesThePageBackInDemoMode)
{
    build("", {QStringLiteral("-demo")});
    declineAdjustSettings();
}

TEST_F(AcqCommands, InLinkModeThePositionAcquiredIsKeptForTheCompanion)
{
    build("tube", {QStringLiteral("-ZarvoLink")});
    ASSERT_TRUE(mManager->isLinkMode());
    ZarvoShowSlectedWellCallback show = mManager->assayEngine()->CallShowSlectedWell();
    ASSERT_NE(show, nullptr);
    // Called as the engine would call it. The pair is kept unchanged in the engine's numbering,
    // and a second call replaces the first, including a row of 0, which is how a tube is given.
    show(CZarvoAssayEngine::GetHostContext(), 3, 7);
    EXPECT_EQ(mManager->linkSelectedRow(), 3);
    EXPECT_EQ(mManager->linkSelectedColumn(), 7);
    show(CZarvoAssayEngine::GetHostContext(), 0, 5);
    EXPECT_EQ(mManager->linkSelectedRow(), 0);
    EXPECT_EQ(mManager->linkSelectedColumn(), 5);
}

// A worklist stopped while its first well is adjusted: the sequencer stops and the session objects go; abort
// brings the tray out unless it is out already, abort all leaves it.
TEST_F(AcqCommands, AbortingAWorklistGivesUpItsSessionAndEjectsTheTrayThatIsIn)
{
    // The tray is expected out after a plain abort, whether it was moved or already out, and in
    // after abort all. trayOut is the state reported before the abort, ejected the state expected
    // after it.
    struct Case
    {
        const char* name;
        bool all;
        bool trayOut;
        bool ejected;
        // No analysed group shows with the method any more; the tree still holds it.
        bool methodUnused = false;
    };
    const Case cases[] = {
        {"abort, tray in", false, false, true},
        {"abort, tray out", false, true, true},
        {"abort all, tray in", true, false, false},
        {"abort all, method in the tree only", true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        build("plate");
        // Points the remembered data set folder at the test's own folder before the worklist
        // creates its session file.
        TSettings().setValue(QStringLiteral("LastDataSetDir"), mFolder.path());
        auto* editor = new TTrovlaneDialog(mWindow.get(), mManager);
        mManager->setWorklistEditor(editor);
        ASSERT_TRUE(editor->markForAcquisition(TWellLocation(0, 0)));
        ASSERT_TRUE(waitForTray());

        // The loaded worklist runs into a new session file with the cleaning tubes in; adjust settings
        // samples A01.
        answer(1, QStringLiteral("Run Loaded Worklist "),
               [](const TDialogRunner::Request& r)
               { return r.text.startsWith(QStringLiteral("Select an option:")); });
        // Takes the dialog between the options and the tube message, with no matcher of its own.
        // The answers are queued in the order in which the dialogs come, so they cannot be
        // rearranged freely.
        answer(1);
        answer(1, QString(),
               [](const TDialogRunner::Request& r)
               { return r.text.startsWith(QStringLiteral("Using 1.5 mL tubes")); });
        answerPosition(1, [](TTrayView& tray) { tray.selectWell(0, 0); });
        mManager->slotBtnStartWorklistClicked(false);
        ASSERT_TRUE(mManager->isWorklistRunning());
        ASSERT_TRUE(waitUntilAdjusting());
        // A QPointer turns null when its object is deleted. That is how the checks below tell a
        // session that is gone from a method that lives on.
        QPointer<TSession> session = mManager->session();
        ASSERT_TRUE(session);
        // Only the manager is told that the tray is out; the simulated tray does not move. An
        // eject command sent in spite of that would show up in trayMoves.
        if (c.trayOut)
            mManager->slotUpdateLoadButton(1);
        QPointer<TAnalysisMethod> method = mManager->analysisMethod();
        ASSERT_TRUE(method);
        // Read before the abort, so that afterwards the method can be shown to sit in the same
        // tree and not merely to exist.
        TObjectTreeModel* tree = method->model();
        ASSERT_NE(tree, nullptr);
        if (c.methodUnused)
            mManager->hiddenAnalysedGroup()->setAnalysisMethod(nullptr);
        // Connected just before the abort, so earlier moves are not counted; the signal's false,
        // for the end of a move, adds nothing.
        int trayMoves = 0;
        QObject::connect(mManager->loadDriver(), &CZarvoLoadDriver::NotifyTrayMoving, mManager,
                         [&trayMoves](bool moving) { trayMoves += moving ? 1 : 0; });

        CZarvoProtocol* sequencer = protocol(CPlenwickAssayEngine::kSequencer);
        if (c.all)
            mManager->slotAbortAllProtocols();
        else
            mManager->slotBtnAbortClicked(false);
        EXPECT_FALSE(mManager->isWorklistRunning());
        EXPECT_EQ(mManager->currentProtocol(), nullptr);
        EXPECT_FALSE(session);
        EXPECT_EQ(mManager->analysisMethod(), nullptr);
        EXPECT_FALSE(mManager->isRefreshTimerRunning());
        EXPECT_FALSE(mManager->isSessionOpen());
        if (c.all) {
            EXPECT_EQ(status(), QStringLiteral("All tasks Aborted."));
        }
        // The manager lets go of the worklist at once, but the sequencer and adjust settings wind
        // down in the event loop. The tray is judged after both have stopped.
        ASSERT_TRUE(runUntil(
            [&]
            { return sequencer->GetStatus() != CZarvoProtocol::ProtocolRunning && !isRunning(kAdjust); }));
        if (c.ejected)
            EXPECT_TRUE(runUntil([this] { return mManager->isTrayEjected(); }));
        else
            EXPECT_TRUE(waitForTray() && !mManager->isTrayEjected());
        // Only a tray that is in is moved out.
        EXPECT_EQ(trayMoves > 0, c.ejected && !c.trayOut) << trayMoves;
        // The method is detached, never deleted: the analysis tree holds it.
        ASSERT_TRUE(method);
        EXPECT_EQ(method->model(), tree);
        // Each case needs a fresh instrument, so the fixture is taken down and set up by hand. The
        // closing SetUp matters after the last case too, because the test framework calls TearDown
        // once more at the end.
        TearDown();
        SetUp();
    }
}
