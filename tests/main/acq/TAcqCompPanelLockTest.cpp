// The acquisition manager's hold on the workspace's compensation panel: hidden and locked outside adjust
// settings, unlocked while settings are adjusted, and shown again at the next adjust when it was open.
#include "acq/TAcqCompControls.h"
#include "acq/TPlateDialog.h"
#include "drivers/CZarvoLoadDriver.h"
#include "runner/CZarvoProtocol.h"
#include "acq/TTrayView.h"

#include "../../support/TScopedUserRole.h"
#include "TAcqManagerFixture.h"

namespace
{
class AcqCompPanel : public TAcqManagerFixture
{
protected:
    // Adjust settings on well A1, up to its live acquisition, where the user sets gains.
    void startAdjustSettings()
    {
        ASSERT_TRUE(runUntil([this] {
            long state = 0;
            return mManager->loadDriver()->GetStatus(state) == 0 && (state & 1);
        }));
        answer(1, QString(), [](const TDialogRunner::Request& request) {
            auto* dialog = qobject_cast<TPlateDialog*>(request.dialog);
            if (dialog)
                dialog->mTrayWidget->selectWell(0, 0);
            return dialog != nullptr;
        });
        mManager->slotBtnAdjustSettingsClicked(false);
        ASSERT_TRUE(runUntil([this] {
            QString step;
            CZarvoProtocol* adjust = mManager->currentProtocol();
            return adjust && adjust->GetStepDescription(step) == 0 && step == QLatin1String("Adjusting Settings...");
        }));
    }
    void endAdjustSettings()
    {
        mManager->slotBtnNextStepClicked(false);
        ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted(); }));
    }
};
} // namespace

TEST_F(AcqCompPanel, OnlyAdjustSettingsUnlocksThePanel)
{
    build("plate");
    // An administrator, whom no right restricts: only the manager's lock counts.
    TScopedUserRole administrator(2);
    TAcqCompControls* panel = mWorkspace->compControls();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), mWindow.get());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->isLocked());

    startAdjustSettings();
    EXPECT_FALSE(panel->isLocked());
    EXPECT_TRUE(panel->isHidden());
    panel->show();
    endAdjustSettings();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->isLocked());

    // Open at the end of the last adjust: open again at the next.
    startAdjustSettings();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->isLocked());
    endAdjustSettings();
}
