// The worklist run of the Acquire mode: the core worklist built from the editor's marks, the question of a
// start, pause, resume, stop and the end with its parking mark; a worklist of two wells run on the
// simulated plate instrument into a new session file.
#include "TAcqManagerFixture.h"

#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqTrayView.h"
#include "acq/TPlateDialog.h"
#include "kit/TSettings.h"
#include "kit/TWellLocation.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "model/TSampleContainer.h"
#include "acq/TTrayView.h"
#include "worklist/TTrovlaneDialog.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "drivers/CZarvoLoadDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "runner/CZarvoProtocol.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include "regions/TAnalysisMethod.h"
#include "platform/usb/CZarvoUsbRegistry.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace
{
// The answer functions and choiceBoxes() recognise the question by this opening text, so a changed
// wording would leave them waiting for a box they no longer know.
const QString kChoice = QStringLiteral("Select an option:");
// The trailing blank belongs to the caption: the box test compares it exactly, and the same string
// is handed back as the operator's choice.
const QString kRunLoaded = QStringLiteral("Run Loaded Worklist ");

TEST(AcqWorklistMixSpeed, TheSlowestSampleSetsTheSpeedNeverAboveTwo)
{
    // The expected speed is the lowest sample speed, held within 0 to 2. For {1, 3} the lowest is
    // 1 and stays 1; for {3, 3} it is 3 and is cut to 2; for {-3, 2} it is -3 and is raised to 0.
    // An empty list gives the top speed, 2.
    const struct
    {
        std::vector<int> samples;
        int worklist;
    } cases[] = {
        {{1, 3}, 1}, {{3, 3}, 2}, {{3}, 2}, {{2, 0, 1}, 0}, {{}, 2}, {{-3, 2}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcqManager::worklistMixSpeed(c.samples), c.worklist) << ::testing::PrintToString(c.samples);
}

TEST(AcqWorklistChoice, TheBoxOffersOpenRunLoadedAndCancel)
{
    // The box has no parent that would delete it, as the check below confirms, so the test takes
    // ownership itself.
    std::unique_ptr<QMessageBox> box(TAcqManager::newWorklistChoiceBox());
    EXPECT_EQ(box->text(), kChoice);
    EXPECT_EQ(box->informativeText(), QStringLiteral("You can open an exising worklist \nor you can run worklist "
                                                     "presently loaded in Worklist Editor."));
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(box->windowTitle().isEmpty());
    // Cancel does not have the action role. It is therefore left out of this list and looked up
    // separately as a standard button.
    QStringList captions;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::ActionRole)
            captions << button->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Open Worklist "), kRunLoaded}));
    EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The manager on the simulated plate instrument, with the worklist editor the main window gives it.

class AcqWorklist : public TAcqManagerFixture
{
protected:
    // AcqWorklistLinked replaces this step to build with another argument, which is why the
    // building is kept in buildWith().
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        buildWith({});
    }

    // The manager must exist before the editor, which receives it in its constructor. The
    // connection lets a run started inside the editor arrive at the same slot that the tests call
    // directly. An ASSERT that fails in here ends this helper, and because SetUp() calls it,
    // Google Test then skips the test body.
    void buildWith(const QStringList& arguments)
    {
        build("plate", arguments);
        ASSERT_NE(mManager->engine(), nullptr);
        TSettings settings;
        settings.setValue(QStringLiteral("LastDataSetDir"), mFolder.path());
        mEditor = new TTrovlaneDialog(mWindow.get(), mManager);
        mManager->setWorklistEditor(mEditor);
        QObject::connect(mEditor, &TTrovlaneDialog::signalStartWorklist, mManager,
                         &TAcqManager::slotBtnStartWorklistClicked);
    }

    // Marks a position for acquisition with the sample's mix speed; a tube is (-1, number - 1).
    void mark(int row, int column, int mixSpeed = 2)
    {
        // Rows and columns count from zero, so (2, 4) is C05 and (-1, 2) is tube 3. The default
        // mix speed of 2 equals the upper limit and so does not slow the worklist down.
        ASSERT_TRUE(mEditor->markForAcquisition(TWellLocation(row, column)));
        mEditor->worklist()->sample(row, column)->mixSpeed = mixSpeed;
    }

    // Starts with the given answers to the "Select an option:" box (when it comes) and to the preparation
    // dialog: accepted (skipping adjust settings or not) or cancelled.
    enum class Preparation
    {
        Cancel,
        Accept,
        Skip
    };
    void answerChoiceAndPreparation(Preparation preparation)
    {
        // The result 1 goes together with the caption of the chosen button; the condition ties
        // this answer to the choice box, whatever else is asked.
        answer(1, kRunLoaded, [](const TDialogRunner::Request& r) { return r.text.startsWith(kChoice); });
        answerPreparation(preparation);
    }
    void answerPreparation(Preparation preparation)
    {
        // The condition does two jobs: it recognises the preparation dialog by its class, and for
        // Skip it also clicks the button while the dialog exists. Any other request gives a null
        // cast and returns false, so this answer is not spent on it.
        answer(preparation == Preparation::Cancel ? 0 : 1, QString(),
               [preparation](const TDialogRunner::Request& request)
               {
                   auto* dialog = qobject_cast<TAcqPrepareDialog*>(request.dialog);
                   if (dialog && preparation == Preparation::Skip)
                       dialog->mSkipAdjustSettingsButton->click();
                   return dialog != nullptr;
               });
    }

    // Counts over all requests recorded in mAsked, not just those of the last start.
    int choiceBoxes() const
    {
        return int(std::count_if(mAsked.begin(), mAsked.end(),
                                 [](const TDialogRunner::Request& r) { return r.text.startsWith(kChoice); }));
    }

    CZarvoWorklist* coreWorklist() const { return mManager->engine()->GetWorklist(); }

    // Translates the editor's zero-based position into the tray's, which counts from one and keeps
    // the tubes in row 0. C05, (2, 4), is asked for as (3, 5), and tube 3, (-1, 2), as (0, 3). The
    // result is null without a worklist or tray, so tests assert the core worklist before they use
    // a container directly.
    CZarvoSampleContainer* container(int row, int column) const
    {
        CZarvoTray* tray = nullptr;
        if (!coreWorklist() || coreWorklist()->GetTray(tray) != 0 || !tray)
            return nullptr;
        CZarvoSampleContainer* found = nullptr;
        tray->GetContainer(row + 1, column + 1, found);
        return found;
    }

    // Takes a pointer to member, so that a test names the action it wants and the lookup goes
    // through the manager's present run controls each time.
    QAction* action(QAction* TAcqRunControls::*member) const { return mManager->runControls()->*member; }

    TTrovlaneDialog* mEditor = nullptr;
};

// The core worklist is built before the preparation dialog is asked. Cancelling that dialog
// therefore leaves a complete worklist to examine without anything running.
TEST_F(AcqWorklist, TheCoreWorklistTakesTheMarkedWellAndTubeAndTheTrayShowsThem)
{
    mark(2, 4);  // C05
    mark(-1, 2); // tube 3
    mEditor->worklist()->sample(2, 4)->eventsToAcquire = 1000;
    answerChoiceAndPreparation(Preparation::Cancel);

    mManager->slotBtnStartWorklistClicked(false);

    ASSERT_NE(coreWorklist(), nullptr);
    CZarvoSampleContainer* well = container(2, 4);
    CZarvoSampleContainer* tube = container(-1, 2);
    ASSERT_TRUE(well && tube);
    EXPECT_TRUE(well->GetAcquisitionState());
    EXPECT_EQ(well->GetEventsToAcquire(), 1000);
    EXPECT_TRUE(tube->GetAcquisitionState());
    // The direct neighbours, C06 and tube 4, must stay unmarked; a position shifted by one column
    // would show up here.
    EXPECT_FALSE(container(2, 5)->GetAcquisitionState());
    EXPECT_FALSE(container(-1, 3)->GetAcquisitionState());
    EXPECT_TRUE(coreWorklist()->IsWorklistLoaded());
    EXPECT_TRUE(coreWorklist()->GetStartLoadedFlag());
    // wellState() takes the zero-based position, while tubeState() takes the tube's number: the
    // tube marked as column 2 is number 3 here.
    EXPECT_EQ(mManager->trayView()->wellState(2, 4), 1);
    EXPECT_EQ(mManager->trayView()->tubeState(3), 1);
    EXPECT_EQ(mManager->trayView()->wellState(0, 0), 0);
    // The preparation was cancelled: nothing runs and the controls are back.
    EXPECT_FALSE(mManager->isWorklistRunning());
    EXPECT_FALSE(mManager->isSessionOpen());
    EXPECT_TRUE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
}

// Follows the speed rule through the editor into the core worklist: samples at 1 and 3 give
// medium, and two samples at 3 are cut to 2, which is high.
TEST_F(AcqWorklist, TheWorklistMixesAtItsSlowestSamplesSpeedNeverAboveTwo)
{
    const struct
    {
        int first;
        int second;
        CZarvoWorklist::ZarvoMixSpeed worklist;
    } cases[] = {{1, 3, CZarvoWorklist::ZarvoMixMedium}, {3, 3, CZarvoWorklist::ZarvoMixHigh}};
    for (const auto& c : cases)
    {
        mEditor->clearAllMarks();
        mark(0, 0, c.first);
        mark(0, 1, c.second);
        // Cancelling keeps the worklist from running. Otherwise the next pass would meet a running
        // worklist, and its start would be turned away without building anything.
        answerChoiceAndPreparation(Preparation::Cancel);
        mManager->slotBtnStartWorklistClicked(false);
        ASSERT_NE(coreWorklist(), nullptr);
        EXPECT_EQ(coreWorklist()->GetMixSpeed(), c.worklist) << c.first << ", " << c.second;
    }
}

TEST_F(AcqWorklist, ParkingGoesIntoTheCoreWorklistAndARestartReplacesIt)
{
    mark(0, 0);
    mEditor->worklist()->parkCapillary = true;
    mEditor->worklist()->parkingTube = 9;
    answerChoiceAndPreparation(Preparation::Cancel);
    mManager->slotBtnStartWorklistClicked(false);
    ASSERT_NE(coreWorklist(), nullptr);
    EXPECT_TRUE(coreWorklist()->GetCapillaryParking());
    EXPECT_EQ(coreWorklist()->GetParkingTube(), 9);

    // The second worklist has B02 alone. A01 must be gone from the core worklist and from the tray
    // view, which shows that a start builds anew and does not add to the previous marks.
    mEditor->clearAllMarks();
    mark(1, 1);
    answerChoiceAndPreparation(Preparation::Cancel);
    mManager->slotBtnStartWorklistClicked(false);
    ASSERT_NE(coreWorklist(), nullptr);
    EXPECT_TRUE(container(1, 1)->GetAcquisitionState());
    EXPECT_FALSE(container(0, 0)->GetAcquisitionState());
    EXPECT_EQ(mManager->trayView()->wellState(0, 0), 0);
    EXPECT_EQ(mManager->trayView()->wellState(1, 1), 1);
}

TEST_F(AcqWorklist, WithNothingMarkedTheEditorsFileDialogOpensAtOnceAndCancellingStartsNothing)
{
    // Result 0 cancels the file dialog. It must be the single request of this test, because with
    // no marks there is no loaded worklist to offer in the choice box.
    answer(0, QString(), [](const TDialogRunner::Request& r) { return r.kind == TDialogRunner::Kind::OpenFile; });

    mManager->slotBtnStartWorklistClicked(false);

    EXPECT_EQ(choiceBoxes(), 0);
    ASSERT_EQ(mAsked.size(), 1u);
    EXPECT_EQ(coreWorklist(), nullptr);
    EXPECT_FALSE(mManager->isWorklistRunning());
    EXPECT_TRUE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
}

// Cancelling at this earlier question leaves no core worklist at all, unlike cancelling the
// preparation dialog, which comes after the worklist has been built.
TEST_F(AcqWorklist, CancellingTheQuestionStartsNothing)
{
    mark(0, 0);
    answer(0, QString(), [](const TDialogRunner::Request& r) { return r.text.startsWith(kChoice); });

    mManager->slotBtnStartWorklistClicked(false);

    EXPECT_EQ(mAsked.size(), 1u);
    EXPECT_EQ(coreWorklist(), nullptr);
    EXPECT_TRUE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
}

TEST_F(AcqWorklist, TheEditorsOwnRunCommandIsNeverAskedAbout)
{
    mark(0, 0);
    answerPreparation(Preparation::Cancel);
    // The editor hands its run to the manager only while the run controls are on screen.
    mWindow->show();
    ASSERT_TRUE(runUntil([this] { return mManager->runControls()->isVisible(); }));

    // The run reaches the manager through the signal connected in buildWith(). The choice would be
    // pointless here, as the user has already picked the loaded worklist in the editor.
    EXPECT_EQ(mEditor->slotRunLoaded(), 0);

    EXPECT_EQ(choiceBoxes(), 0);
    EXPECT_NE(coreWorklist(), nullptr);
    // Only the preparation dialog was asked (its answer checks that it was that dialog).
    EXPECT_EQ(mAsked.size(), 1u);
}

// The counterpart to the linked case below: the same slot with the same kind of mark, but without
// the link argument, brings up the question exactly once.
TEST_F(AcqWorklist, OutsideLinkModeTheStartButtonAsks)
{
    mark(0, 0);
    answerChoiceAndPreparation(Preparation::Cancel);
    mManager->slotBtnStartWorklistClicked(false);
    EXPECT_EQ(choiceBoxes(), 1);
}

class AcqWorklistLinked : public AcqWorklist
{
protected:
    void SetUp() override
    {
        // Calls the common fixture directly and passes over AcqWorklist::SetUp(), which would
        // first build a manager without the link argument.
        TAcqManagerFixture::SetUp();
        buildWith({QStringLiteral("-ZarvoLink")});
    }
};

TEST_F(AcqWorklistLinked, TheCompanionsStartIsNeverAskedAbout)
{
    ASSERT_TRUE(mManager->isLinkMode());
    mark(0, 0);
    // These values have to travel from the editor's document into the core worklist. Clog action 2
    // arrives as the quick clean operation, and the threshold and washing tube arrive unchanged.
    mEditor->worklist()->zarvoLinkEnabled = true;
    mEditor->worklist()->clogAction = 2;
    mEditor->worklist()->clogThreshold = 0.5;
    mEditor->worklist()->washingTube = 7;

    mManager->slotBtnStartWorklistClicked(false);

    EXPECT_EQ(choiceBoxes(), 0);
    ASSERT_NE(coreWorklist(), nullptr);
    EXPECT_EQ(coreWorklist()->GetOperationAfterClog(), CZarvoWorklist::ZarvoClogQuickClean);
    // Starts at 0, so the comparison with 0.5 fails if the call leaves the variable untouched.
    float threshold = 0;
    coreWorklist()->GetClogThreshold(threshold);
    EXPECT_FLOAT_EQ(threshold, 0.5f);
    EXPECT_EQ(coreWorklist()->GetCapillaryWashTube(), 7);
}

// ---------------------------------------------------------------------------------------------------
// The end of a worklist.

TEST_F(AcqWorklist, TheParkingTubeIsMarkedOnlyWhenTheLoaderCanPark)
{
    CZarvoLoadDriver* loader = mManager->loadDriver();
    ASSERT_NE(loader, nullptr);
    // The mark needs two conditions: the document asks for parking and the loader is able to do
    // it. The end slot is called directly, so no worklist has to run; the document is set once and
    // the loader's ability changes between the two calls.
    mEditor->worklist()->parkCapillary = true;
    mEditor->worklist()->parkingTube = 9;
    QString name = CPlenwickAssayEngine::kSequencer;
    QString status = QStringLiteral("Worklist Complete");

    // The tray controller has not told its firmware yet: no parking.
    ASSERT_FALSE(loader->CanPerformParking());
    mManager->slotEndOfSequencer(name, status);
    EXPECT_FALSE(mManager->trayView()->currentTubeIndex().isValid());

    // The ability appears while events are processed, so the first half of the test must come
    // before this wait.
    ASSERT_TRUE(runUntil([loader] { return loader->CanPerformParking(); }));
    mManager->slotEndOfSequencer(name, status);
    EXPECT_EQ(mManager->trayView()->currentTubeIndex(), mManager->trayView()->tubeIndex(9));
}

TEST_F(AcqWorklist, NoParkingMarkWithoutTheDocumentAskingForIt)
{
    CZarvoLoadDriver* loader = mManager->loadDriver();
    // Waits for the loader first. The unset parking flag is then the one condition missing, and
    // the absent mark cannot be put down to a loader that was not ready.
    ASSERT_TRUE(runUntil([loader] { return loader->CanPerformParking(); }));
    mEditor->worklist()->parkingTube = 9;
    QString name = CPlenwickAssayEngine::kSequencer;
    QString status = QStringLiteral("Worklist Complete");
    mManager->slotEndOfSequencer(name, status);
    EXPECT_FALSE(mManager->trayView()->currentTubeIndex().isValid());
}
// ---------------------------------------------------------------------------------------------------
// Worklists run on the simulated plate instrument.

class AcqWorklistRun : public AcqWorklist
{
protected:
    void SetUp() override
    {
        AcqWorklist::SetUp();
        // The file is created empty so that the path later given to the settings file dialog
        // exists.
        mSettingsFile = path(QStringLiteral("instrument.zst"));
        QFile settings(mSettingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The fixture's handler goes first, so that this one is not undone by its end.
        mDialogs.reset();
        // Assigning over a live handler would construct the new one first and destroy the old one
        // afterwards, which is why the pointer is emptied beforehand.
        mDialogs = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) { return respond(r); });
    }

    // The operator of these runs: runs the loaded worklist, prepares a new session file (taking a settings
    // file and skipping adjust settings when asked to), puts the cleaning tubes in and adjusts on A01.
    int respond(TDialogRunner::Request& request)
    {
        // Recorded before any branch is taken, so mAsked also holds requests that get the default
        // result. The append test reads the refusal from its last entry.
        mAsked.push_back(request);
        if (request.text.startsWith(kChoice))
        {
            request.answer = kRunLoaded;
            return 1;
        }
        if (auto* dialog = qobject_cast<TAcqPrepareDialog*>(request.dialog))
        {
            // An empty mAppendTo leaves the output file as the dialog proposes it; a path makes
            // the click bring up the save request answered below.
            if (!mAppendTo.isEmpty())
                dialog->mSelectOutputFCSFileButton->click();
            if (mSkipAdjustSettings)
            {
                // The settings file is chosen before the skip button is clicked, and the check
                // that follows confirms that the dialog accepted the skip.
                dialog->slotChooseOverrideSettingsFile();
                dialog->mSkipAdjustSettingsButton->click();
                EXPECT_TRUE(dialog->skipAdjustSettings());
            }
            return 1;
        }
        if (request.kind == TDialogRunner::Kind::SaveFile)
        {
            request.answer = mAppendTo;
            return 1;
        }
        if (request.text.contains(QLatin1String("File already exists")))
            return 1; // " Append "
        if (request.kind == TDialogRunner::Kind::OpenFile)
        {
            request.answer = mSettingsFile;
            return 1;
        }
        if (auto* dialog = qobject_cast<TPlateDialog*>(request.dialog))
        {
            dialog->mTrayWidget->selectWell(0, 0);
            return 1;
        }
        // Messages without a branch of their own are answered with their default and so do not
        // hold up the run.
        return request.defaultResult;
    }

    // Marks the wells with few events each and starts.
    void start(const std::vector<TWellLocation>& wells, bool skipAdjustSettings)
    {
        // Stored for respond(), which reads it when the preparation dialog appears during the
        // start slot further down.
        mSkipAdjustSettings = skipAdjustSettings;
        for (const TWellLocation& well : wells)
        {
            mark(well.row(), well.column());
            mEditor->worklist()->sample(well.row(), well.column())->eventsToAcquire = 300;
        }
        mManager->slotBtnStartWorklistClicked(false);
        // After an expected refusal there is no session or sequencer to look up, so mSessionFile
        // and mSequencer keep what an earlier start gave them.
        if (!mExpectStart)
            return;
        ASSERT_TRUE(mManager->isWorklistRunning());
        ASSERT_NE(mManager->engine()->GetActiveFCSSession(), nullptr);
        // The name is fetched while the session is open, since the end of the worklist closes it
        // and the tests read the file after that.
        mManager->engine()->GetActiveFCSSession()->GetParentFileName(mSessionFile);
        mManager->engine()->FindProtocol(CPlenwickAssayEngine::kSequencer, mSequencer);
        ASSERT_NE(mSequencer, nullptr);
        // The recorder is connected after the start slot has returned, so mPauses holds the
        // changes from then on: true for a pause, false for a resume.
        QObject::connect(mSequencer, &CZarvoProtocol::PauseResumeStateChanged, mManager,
                         [this](bool paused) { mPauses << paused; });
    }

    bool runToEnd() { return runUntil([this] { return !mManager->isWorklistRunning(); }, 120000); }

    // The positions of the data sets stored in the session file, in order.
    QStringList storedPositions() const { return storedValues(QStringLiteral("$WELLID")); }

    // One keyword's values in the data sets stored in the session file, in order.
    QStringList storedValues(const QString& keyword) const
    {
        // Needs the file name that start() stored. A file that cannot be opened gives an empty
        // list. Otherwise there is one entry per data set, with value fresh in each round, so the
        // entries line up with the data sets. The session opened here is closed again without
        // changes on the way out.
        CZarvoPersistenceEngine* persistence = mManager->engine()->GetPersistenceEngine();
        CZarvoFCSSession* file = nullptr;
        QStringList positions;
        if (persistence->OpenFCSSession(mSessionFile.toUtf8().constData(), ZarvoRead, file, false, false) != 0)
            return positions;
        for (int index = 0; index < file->GetNumDatasets(); ++index)
        {
            QString value;
            file->GetKeywordValue(index, keyword, value);
            positions << value.trimmed();
        }
        persistence->CloseFCSSessionWithoutChanges(file);
        return positions;
    }

    QString mSettingsFile;
    bool mSkipAdjustSettings = true;
    // Empty means a new session file; a path makes respond() append to that file.
    QString mAppendTo;
    // Set to false by a test whose start is refused, so that start() skips its checks of the
    // running worklist.
    bool mExpectStart = true;
    QString mSessionFile;
    // Found by start() in the engine and not owned here.
    CZarvoProtocol* mSequencer = nullptr;
    QList<bool> mPauses;
};

TEST_F(AcqWorklistRun, TwoWellsAreAcquiredIntoTheSessionFileAndTheEndClosesIt)
{
    start({TWellLocation(0, 0), TWellLocation(0, 1)}, true);
    EXPECT_EQ(static_cast<TGroupItem*>(mManager->liveItem()), mWorkspace->groupModel()->currentGroupItem());
    // The guarded pointer becomes null if the session is deleted. It separates two things checked
    // after the end: the manager lets go of the session, yet the object lives on under the name of
    // its file.
    QPointer<TSession> session = mManager->session();
    ASSERT_TRUE(session);

    ASSERT_TRUE(runToEnd());

    EXPECT_FALSE(mManager->isSessionOpen());
    EXPECT_FALSE(mManager->isWorklistPaused());
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_EQ(mManager->session(), nullptr);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->name(0), QFileInfo(mSessionFile).fileName());
    EXPECT_EQ(storedPositions(), (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));
    EXPECT_TRUE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
}

// Each worklist sample is numbered in turn and keeps the ID, volume and dilution the worklist gives it.
TEST_F(AcqWorklistRun, WorklistSamplesAreNumberedInTurnAndKeepTheirWorklistValues)
{
    const struct
    {
        int column;
        const char* id;
        float dilution;
    } samples[] = {{0, "Donor 1", 2.0f}, {1, "Donor 2", 4.0f}};
    // The values are set before start() marks the wells, so the test also covers that marking a
    // well keeps what its sample already holds.
    for (const auto& sample : samples)
    {
        TSampleContainer* container = mEditor->worklist()->sample(0, sample.column);
        container->sampleID = QString::fromLatin1(sample.id);
        container->dilutionFactor = sample.dilution;
    }
    start({TWellLocation(0, 0), TWellLocation(0, 1)}, true);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(storedValues(QStringLiteral("$SMNO")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(storedValues(QStringLiteral("ZRV$SAMPLEID")),
              (QStringList{QStringLiteral("Donor 1"), QStringLiteral("Donor 2")}));
    // Compared as numbers, so the way the file writes them, such as 2 or 2.0, does not matter.
    const QStringList dilutions = storedValues(QStringLiteral("ZRV$DILUTIONFACTOR"));
    ASSERT_EQ(dilutions.size(), 2);
    EXPECT_FLOAT_EQ(dilutions[0].toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(dilutions[1].toFloat(), 4.0f);
}

TEST_F(AcqWorklistRun, ASecondStartWhileRunningOnlyDisablesTheStartButton)
{
    start({TWellLocation(0, 0)}, true);
    CZarvoWorklist* running = coreWorklist();
    const size_t asked = mAsked.size();
    // Enabled by hand, so that finding it disabled afterwards must be the work of the second start
    // and not a remainder of the first.
    action(&TAcqRunControls::mStartWorklistAction)->setEnabled(true);

    mManager->slotBtnStartWorklistClicked(false);

    EXPECT_FALSE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
    EXPECT_EQ(mAsked.size(), asked);
    // The same pointer as before shows that the running worklist was not replaced by a newly built
    // one.
    EXPECT_EQ(coreWorklist(), running);
    EXPECT_TRUE(mManager->isWorklistRunning());
    ASSERT_TRUE(runToEnd());
}

TEST_F(AcqWorklistRun, SkippingAdjustSettingsResumesTheFirstPauseOnly)
{
    start({TWellLocation(0, 0), TWellLocation(0, 1)}, true);
    // The sequencer's own pause before its first run is resumed without the user.
    ASSERT_TRUE(runUntil([this] { return mPauses.size() >= 2; }));
    // true is the sequencer's own pause, false the automatic resume that follows it.
    EXPECT_EQ(mPauses.mid(0, 2), (QList<bool>{true, false}));
    // A pause of the user's stays.
    ASSERT_TRUE(runUntil([this] { return action(&TAcqRunControls::mPauseWorklistAction)->isEnabled(); }));
    action(&TAcqRunControls::mPauseWorklistAction)->trigger();
    ASSERT_TRUE(runUntil([this] { return mManager->isWorklistPaused(); }, 60000));
    // Gives an automatic resume ample chance to happen; without these rounds the checks below
    // could pass before it had been delivered.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(mManager->isWorklistPaused());
    EXPECT_TRUE(mManager->isWorklistRunning());
    EXPECT_TRUE(action(&TAcqRunControls::mResumeWorklistAction)->isVisible());
    EXPECT_FALSE(action(&TAcqRunControls::mPauseWorklistAction)->isVisible());

    // Stopping a paused worklist resumes it so that it can end.
    mManager->slotBtnStopWorklistClicked(false);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(mPauses.last(), false);
    // Of the two wells one is stored: the pause took hold after A01, and the stop kept A02 from
    // being acquired.
    EXPECT_EQ(storedPositions().size(), 1);
}

TEST_F(AcqWorklistRun, StoppingARunningWorklistDisablesPauseAndEndsAfterThePresentSample)
{
    start({TWellLocation(0, 0), TWellLocation(0, 1), TWellLocation(0, 2)}, true);
    // The first sample is being acquired.
    ASSERT_TRUE(runUntil([this] { return mManager->currentProtocol() != nullptr; }));
    ASSERT_TRUE(action(&TAcqRunControls::mPauseWorklistAction)->isEnabled());

    mManager->slotBtnStopWorklistClicked(false);

    EXPECT_FALSE(action(&TAcqRunControls::mStopWorklistAction)->isEnabled());
    EXPECT_FALSE(action(&TAcqRunControls::mPauseWorklistAction)->isEnabled());
    EXPECT_FALSE(mManager->isWorklistPaused());
    ASSERT_TRUE(runToEnd());
    // A01 was under way at the stop and is still completed and stored; A02 and A03 are not begun.
    EXPECT_EQ(storedPositions(), QStringList{QStringLiteral("A01")});
}
// The session file as the independent reader sees it; empty when it cannot run.
QJsonObject readSessionFile(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZARVO_FCS_READER), path, QStringLiteral("--json")});
    // A reader that does not start, takes longer than a minute or exits with an error gives an
    // empty object. Its "valid" entry then reads as false, so the caller's check fails instead of
    // passing unnoticed.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The instrument is pulled out while the third well is acquired: the main window hears of the removal and
// aborts everything; the session file keeps the two samples acquired, and the analysis tree its method.
TEST_F(AcqWorklistRun, UnpluggingTheInstrumentDuringTheThirdSampleAbortsAllAndKeepsTheFirstTwo)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3";
    // As the main window does on the device-removed notification.
    const QMetaObject::Connection removal =
        QObject::connect(&CZarvoUsbRegistry::Instance(), &CZarvoUsbRegistry::DeviceChanged, mManager,
                         [this](const QUuid&, const QString&, bool arrived)
                         {
                             if (!arrived)
                                 mManager->handleDeviceRemoved();
                         });
    start({TWellLocation(0, 0), TWellLocation(0, 1), TWellLocation(0, 2)}, true);
    // Guarded like the session above: the manager must give up its method at the abort, while the
    // analysis tree goes on holding the same object.
    QPointer<TAnalysisMethod> method = mManager->analysisMethod();
    ASSERT_TRUE(method);
    TObjectTreeModel* tree = method->model();
    ASSERT_NE(tree, nullptr);

    TAcqTrayView* trayView = mManager->trayView();
    // Row 0, column 2 is A03. Once it is current the first two wells are finished, which is what
    // the two expected data sets rest on.
    ASSERT_TRUE(runUntil(
        [&]
        {
            const QModelIndex current = trayView->currentWellIndex();
            return current.isValid() && current.row() == 0 && current.column() == 2;
        },
        120000));
    ZarvoSimPlateEnvironment::Unplug();
    // The checks follow without processing events in between, so the whole abort has to happen
    // within the unplugging call. Disconnecting keeps later device changes away from the manager.
    QObject::disconnect(removal);

    EXPECT_FALSE(mManager->isWorklistRunning());
    EXPECT_FALSE(mManager->isSessionOpen());
    EXPECT_EQ(mManager->currentProtocol(), nullptr);
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
    EXPECT_EQ(mWindow->statusBar()->currentMessage(), QStringLiteral("All tasks Aborted."));
    EXPECT_EQ(mManager->session(), nullptr);
    EXPECT_EQ(mManager->analysisMethod(), nullptr);
    ASSERT_TRUE(method) << "the tree's method was deleted";
    EXPECT_EQ(method->model(), tree);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    const QJsonObject file = readSessionFile(mSessionFile);
    ASSERT_TRUE(file.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(file.value(QStringLiteral("errors")).toArray()).toJson().toStdString();
    const QJsonArray datasets = file.value(QStringLiteral("datasets")).toArray();
    // A03 was cut off and must leave no data set behind, not even a partial one; the length check
    // in the loop covers the two that were kept.
    ASSERT_EQ(datasets.size(), 2);
    QStringList wells;
    for (const QJsonValue& dataset : datasets)
    {
        wells << dataset.toObject().value(QStringLiteral("keywords")).toObject().value(
                     QStringLiteral("$WELLID")).toString().trimmed();
        EXPECT_TRUE(dataset.toObject().value(QStringLiteral("data_length_ok")).toBool());
    }
    EXPECT_EQ(wells, (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));
}

TEST_F(AcqWorklistRun, AppendingPositionsTheFileHoldsIsRefusedNamingThem)
{
    start({TWellLocation(0, 0), TWellLocation(0, 1)}, true);
    ASSERT_TRUE(runToEnd());
    const QString file = mSessionFile;
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The whole content is kept so that the refused start can be shown to leave every byte as it
    // was.
    const QByteArray before = stored.readAll();
    stored.close();

    // A02 is in the file already.
    mEditor->clearAllMarks();
    mAppendTo = file;
    mExpectStart = false;
    mAsked.clear();
    // A02 is already stored and A03 is new. One position held by the file is enough to refuse the
    // whole start, so A03 is not acquired either.
    start({TWellLocation(0, 1), TWellLocation(0, 2)}, false);
    EXPECT_FALSE(mManager->isWorklistRunning());
    EXPECT_FALSE(mManager->isSessionOpen());
    EXPECT_EQ(mManager->session(), nullptr);
    ASSERT_FALSE(mAsked.empty());
    // The last request is the refusal. It must name the clashing A02 and leave out A03, so that
    // the operator knows which mark to change.
    EXPECT_TRUE(mAsked.back().text.contains(QLatin1String("A02")));
    EXPECT_FALSE(mAsked.back().text.contains(QLatin1String("A03")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    stored.close();
    EXPECT_TRUE(action(&TAcqRunControls::mStartWorklistAction)->isEnabled());
}
} // namespace
