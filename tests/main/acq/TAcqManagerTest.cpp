// The acquisition manager's set-up roads (plate instrument, single-tube model, offline with and without
// "-demo"), its clamps, and the refresh tick's count that stops the acquisition at the termination count.
#include "TAcqManagerFixture.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "acq/TAcqRunControls.h"
#include "model/TAnalysedGroup.h"
#include "regions/TAnalysisMethod.h"

#include "CPlenwickAssayEngine.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>

namespace
{
class AcqManager : public TAcqManagerFixture
{
protected:
    // The plate instrument's mode with the live run under an identity compensation, as an opened session
    // leaves it.
    void buildLive()
    {
        build("plate");
        mManager->liveRun()->applyCompensationFromKeywords(mManager->hiddenSession());
    }
    // Appends events to the engine's repository as the acquisition does, every value 1.
    void addEvents(int count)
    {
        CZarvoEventRepository* repository = mManager->assayEngine()->GetActiveEventRepository();
        ASSERT_NE(repository, nullptr);
        const int parameters = int(repository->GetNumParameters());
        for (int e = 0; e < count; ++e)
        {
            float* row = nullptr;
            ASSERT_EQ(repository->CreateEventA(row), 0);
            for (int p = 0; p < parameters; ++p)
                row[p] = 1.0f;
        }
    }
    int repositoryEvents() const
    {
        return int(mManager->assayEngine()->GetActiveEventRepository()->GetNumEvents());
    }
    QList<QAction*> runActions() const
    {
        TAcqRunControls* c = mManager->runControls();
        return {c->mEditWorklistAction, c->mStartWorklistAction, c->mAdjustSettingsAction, c->mNextStepAction,
                c->mAbortAction, c->mQuickCleanAction, c->mBackflushAction};
    }
};

TEST_F(AcqManager, SetUpRoadsDecideWhetherAcquisitionIsPossible)
{
    struct Case
    {
        const char* model;
        QStringList arguments;
        bool possible;
        bool singleSample;
    };
    const Case cases[] = {
        {"plate", {}, true, false},
        {"tube", {}, true, true},
        {"", {}, false, false},
        {"", {QStringLiteral("-DEMO")}, true, false},
        {"tube", {QStringLiteral("-ZarvoLink")}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + c.arguments.join(' ').toStdString());
        build(c.model, c.arguments);
        EXPECT_EQ(mManager->isAcquisitionEnabled(), c.possible);
        EXPECT_EQ(mManager->isSingleSampleMode(), c.singleSample);
        EXPECT_NE(mManager->assayEngine(), nullptr);
        if (!c.possible)
        {
            for (QAction* action : runActions())
                EXPECT_FALSE(action->isEnabled()) << action->toolTip().toStdString();
        }
        TearDown();
        SetUp();
    }
}

TEST_F(AcqManager, TheThresholdIsClampedToTheDecadeRange)
{
    ZarvoSimPlateConfig config;
    config.firmwareByte = 0x52; // an analog board that can acquire five decades
    build("plate", {}, config);
    struct Case
    {
        bool fiveDecades;
        int value;
        int expected;
    };
    const Case cases[] = {{false, 150000, 10000}, {true, 150000, 100000}, {false, -5, 0}, {false, 2500, 2500}};
    CZarvoRunDriver* run = mManager->runDriver();
    ASSERT_NE(run, nullptr);
    for (const Case& c : cases)
    {
        run->SetFiveDecadeAcquisition(c.fiveDecades);
        ASSERT_TRUE(runUntil([&] { return run->IsFiveDecadeModeEnabled() == c.fiveDecades; }));
        mManager->setThreshold(c.value);
        EXPECT_EQ(mManager->threshold(), c.expected) << c.value;
        EXPECT_EQ(mManager->assayEngine()->GetEventDetectionEngine()->GetMasterThreshold(), c.expected);
    }
}

TEST_F(AcqManager, FlowRateIndexesGiveCapillarySpeeds)
{
    build("plate");
    const int speeds[] = {10, 5, 2, 1};
    for (int index = 0; index < 4; ++index)
    {
        mManager->slotFlowRateChanged(index);
        int speed = -1;
        mManager->assayEngine()->GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, speeds[index]) << index;
    }
}

// The tick counts the new events once each; at the termination count it keeps exactly the events examined.
TEST_F(AcqManager, TheCountStopsTheAcquisitionAtTheTerminationCount)
{
    buildLive();
    mManager->setTerminationCount(1000);
    addEvents(600);
    mManager->refreshTick();
    EXPECT_EQ(mManager->gatedCount(), 600);
    EXPECT_EQ(mManager->runControls()->mTotalCountEdit->text(), QStringLiteral("600"));
    addEvents(700);
    mManager->refreshTick();
    EXPECT_EQ(mManager->gatedCount(), 1000);
    EXPECT_EQ(mManager->scannedEvents(), 1000);
    EXPECT_EQ(repositoryEvents(), 1000) << "the events after the 1000th are dropped";
}

// With the session's method on the live run the tick assigns region bits first; the count still sees each
// event once, and the cut never reaches past the events there are.
TEST_F(AcqManager, WithAMethodEachTickCountsOnlyTheNewEvents)
{
    buildLive();
    TAnalysisMethod method;
    mManager->hiddenAnalysedGroup()->setAnalysisMethod(&method);
    mManager->setTerminationCount(1000);
    addEvents(600);
    mManager->refreshTick();
    addEvents(300);
    mManager->refreshTick();
    EXPECT_EQ(mManager->gatedCount(), 900);
    EXPECT_EQ(mManager->scannedEvents(), 900);
    EXPECT_EQ(repositoryEvents(), 900);
    addEvents(300);
    mManager->refreshTick();
    EXPECT_EQ(mManager->gatedCount(), 1000);
    EXPECT_EQ(repositoryEvents(), 1000);
    mManager->hiddenAnalysedGroup()->setAnalysisMethod(nullptr);
}

// While the adjust-settings protocol runs the count goes on past the termination count.
TEST_F(AcqManager, AdjustingSettingsNeverTruncates)
{
    buildLive();
    mManager->setTerminationCount(100);
    addEvents(250);
    mManager->liveRun()->refresh();
    mManager->countEvents(true);
    EXPECT_EQ(mManager->gatedCount(), 250);
    EXPECT_EQ(repositoryEvents(), 250);
}

TEST_F(AcqManager, ClearingTheEventsRestartsTheCount)
{
    buildLive();
    addEvents(300);
    mManager->refreshTick();
    ASSERT_EQ(mManager->gatedCount(), 300);
    mManager->slotClearEvents();
    EXPECT_EQ(repositoryEvents(), 0);
    addEvents(40);
    mManager->refreshTick();
    EXPECT_EQ(mManager->gatedCount(), 40);
}

// The main window's toggle action is named after the tab shown; the dock and the window keep their titles.
TEST_F(AcqManager, TheToggleTextFollowsTheTab)
{
    build("plate");
    struct Recorder : TPlainMainWindow
    {
        QStringList texts;
        void setPanelToggleText(const QString& text) override { texts << text; }
    } recorder;
    QDockWidget dock;
    mTabs->setParent(&dock);
    mTabs->setCurrentIndex(1);
    mTabs->setCurrentIndex(0);
    EXPECT_EQ(recorder.texts, (QStringList{QStringLiteral("Data & Method Lists"), QStringLiteral("Acquisition Controls")}));
    EXPECT_TRUE(dock.windowTitle().isEmpty());
    EXPECT_EQ(mWindow->windowTitle(), QStringLiteral("Quorla"));
    mTabs->setParent(mWindow.get());
}

TEST_F(AcqManager, ChannelsWithAVioletMarkAreNotOfferedForTheThreshold)
{
    build("plate");
    TAcqGainControls* gain = mManager->gainControls();
    ASSERT_NE(gain, nullptr);
    const QComboBox* box = gain->thresholdChannelBox();
    ASSERT_GT(box->count(), 0);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_FALSE(box->itemText(i).contains(QLatin1String("-V"))) << box->itemText(i).toStdString();
}
} // namespace

// Set-up enables the run controls once it knows acquisition is possible, also where no tray report
// follows to enable them (the single-tube instrument), and never on the offline driver without "-demo".
TEST_F(AcqManager, TheRunControlsAreReadyAfterSetUpWithoutATrayReport)
{
    const struct
    {
        const char* model;
        QStringList arguments;
        bool startEnabled;
    } cases[] = {{"tube", {}, true}, {"", {QStringLiteral("-demo")}, true}, {"", {}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + c.arguments.join(' ').toStdString());
        build(c.model, c.arguments);
        EXPECT_EQ(mManager->runControls()->mStartWorklistAction->isEnabled(), c.startEnabled);
        TearDown();
        SetUp();
    }
}
