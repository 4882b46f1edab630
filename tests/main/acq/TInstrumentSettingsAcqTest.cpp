// The instrument settings table of samples acquired on the simulated single-tube instrument: the panel the
// main window holds follows the acquisition's analysed group, and the stored sample's row carries what the
// acquisition wrote into its data set.
#include "TAcqManagerFixture.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TInstrumentSettingsPanel.h"
#include "acq/TInstrumentSettingsTableView.h"
#include "kit/TSettings.h"
#include "model/TAnalysedGroup.h"
#include "model/TInstrumentSettingsModel.h"

#include <QLineEdit>
#include <QPushButton>

namespace
{
class AcqSettingsTable : public TAcqManagerFixture
{
protected:
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        build("tube");
        panel = new TInstrumentSettingsPanel(mWindow.get());
        TSettings settings;
        settings.setValue(QStringLiteral("LastDataSetDir"), mFolder.path());
        openSession(QStringLiteral("session.fcs"));
    }

    void acquireAndSave(int count)
    {
        mManager->runControls()->mTotalCountEdit->setText(QString::number(count));
        mManager->slotTerminationCountEditingFinished();
        mManager->slotBtnStartAcquisitionClicked();
        ASSERT_TRUE(runUntil([this] { return mManager->isSamplePending() && !mManager->isProtocolRunning(); }));
        mManager->slotBtnSaveCurrentSampleClicked();
        ASSERT_TRUE(runUntil([this] { return !panel->tableView()->instrumentModel()->isGroupChangePending(); }));
    }

    TInstrumentSettingsPanel* panel = nullptr;
};

TEST_F(AcqSettingsTable, StoredSamplesGetTheirRowsWithTheRecordedSettings)
{
    acquireAndSave(200);
    ASSERT_NE(mManager->analysedGroup(), nullptr);
    EXPECT_EQ(panel->currentGroup(), mManager->analysedGroup());
    TInstrumentSettingsModel* model = panel->tableView()->instrumentModel();
    ASSERT_EQ(model, mManager->analysedGroup()->settingsModel());
    acquireAndSave(100);
    ASSERT_EQ(model->rowCount(), 3);
    auto at = [model](int row, int column) { return model->data(model->index(row, column)); };
    EXPECT_EQ(at(1, 1), QVariant(QStringLiteral("Sample #1")));
    EXPECT_EQ(at(2, 1), QVariant(QStringLiteral("Sample #2")));
    EXPECT_EQ(at(1, 2), QVariant(200));
    EXPECT_EQ(at(2, 2), QVariant(100));
    EXPECT_EQ(at(2, 3), QVariant(100));
    EXPECT_EQ(at(1, 4), QVariant(QStringLiteral("All Events")));
    // The instrument's detectors have gains; the acquisition's date and operator are recorded.
    EXPECT_EQ(at(1, 12).typeId(), QMetaType::Double);
    EXPECT_GE(at(1, 12).toDouble(), 1.0);
    EXPECT_FALSE(at(1, 10).toString().isEmpty());
    EXPECT_GT(at(1, 9).toDouble(), 0.0);
}
} // namespace
