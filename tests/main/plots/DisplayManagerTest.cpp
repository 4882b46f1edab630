// The display manager: its tabs and floating thresholds window, the number of sectors, the threshold panels
// following the current group, and its 4 : 3 shape.
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "plots/TAssayManager.h"
#include "plots/TDisplayManager.h"
#include "plots/TPieLegend.h"
#include "plots/TIC50Frame.h"
#include "stats/TThresholdPanel.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Checks a display manager that is wired by hand to a workspace, then one that the workspace
// created and bound itself. The fixture tests call the manager's slots directly, so a list has to
// be bound with setHeatMapGroupList before sector changes reach it. Two helpers turn the state of
// the buttons and panels into strings that a single comparison can check. The last test instead
// sends a mouse click through the legend and follows it to the group model and the current panel.
class DisplayManager : public ::testing::Test
{
protected:
    DisplayManager() : manager(nullptr, &workspace) {}

    THeatMapGroupList* list() const { return workspace.heatMapGroupList(); }

    // One digit per button in sector order, so "001000" means that only the third button, for
    // three sectors, is checked.
    QString checkedButtons() const
    {
        QString text;
        for (QRadioButton* button : manager.sectorButtons())
            text += button->isChecked() ? '1' : '0';
        return text;
    }

    QString enabledPanels() const
    {
        QString text;
        for (TThresholdPanel* panel : manager.sectorPanels())
            text += panel->isEnabled() ? '1' : '0';
        return text;
    }

    // Must stay declared before manager: members are built in this order and destroyed in reverse,
    // so the workspace passed to the manager's constructor outlives it.
    TAssayManager workspace;
    TDisplayManager manager;
};
} // namespace

TEST_F(DisplayManager, ShowsTheHeatMapAndDoseResponseTabsWithTheThresholdsInAWindowOfTheirOwn)
{
    ASSERT_EQ(manager.count(), 2);
    EXPECT_EQ(manager.tabText(0), QStringLiteral("HeatMap"));
    EXPECT_EQ(manager.tabText(1), QStringLiteral("IC-50"));
    EXPECT_EQ(manager.tabToolTip(1), QStringLiteral("IC-50/EC-50 Plot"));
    EXPECT_EQ(manager.widget(1), manager.ic50Frame());
    EXPECT_EQ(manager.objectName(), QStringLiteral("TDisplayManagerClass"));
    ASSERT_EQ(manager.sectorPanels().size(), 6u);
    EXPECT_TRUE(manager.thresholdsWindow()->isWindow());
    EXPECT_TRUE(manager.thresholdsWindow()->isAncestorOf(manager.sectorPanels().front()));
    EXPECT_FALSE(manager.thresholdsWindow()->isVisible());
    // The height is three quarters of the width, rounded down: 401 * 3 / 4 = 300.75 gives 300.
    EXPECT_EQ(manager.heightForWidth(401), 300);
    EXPECT_EQ(manager.sizeHint().width(), 30000);
    // The ratio does not depend on the size passed in; a square still yields 4 : 3.
    EXPECT_DOUBLE_EQ(manager.aspectRatio(QSize(10, 10)), 4.0 / 3.0);
}

TEST_F(DisplayManager, TheNumberOfSectorsIsOneToSixAndItsButtonFollowsTheList)
{
    manager.slotNumSectors(3);
    EXPECT_EQ(list()->numDisplayedGroups(), 1) << "no list bound yet";
    manager.setHeatMapGroupList(list());
    manager.slotNumSectors(3);
    EXPECT_EQ(list()->numDisplayedGroups(), 3);
    EXPECT_EQ(checkedButtons(), "001000");
    // Numbers out of range are ignored, not clamped: clamping would turn 0 into 1 and 7 into 6,
    // while the list has to keep its 3.
    for (int ignored : {0, 7, -1})
    {
        manager.slotNumSectors(ignored);
        EXPECT_EQ(list()->numDisplayedGroups(), 3) << ignored;
    }
    // Buttons count from 0, so index 4 asks for five sectors.
    manager.sectorButtons()[4]->click();
    EXPECT_EQ(list()->numDisplayedGroups(), 5);
}

TEST_F(DisplayManager, ShowingItTheFirstTimeSelectsOneSector)
{
    manager.setHeatMapGroupList(list());
    list()->setNumDisplayedGroups(4);
    ASSERT_EQ(checkedButtons(), "000100");
    // Qt does not let the checked button of an auto-exclusive group be unchecked, so exclusivity
    // goes first. This leaves no button checked when the manager is shown.
    manager.sectorButtons()[3]->setAutoExclusive(false);
    manager.sectorButtons()[3]->setChecked(false);
    manager.show();
    EXPECT_EQ(list()->numDisplayedGroups(), 1);
    EXPECT_EQ(checkedButtons(), "100000");
    manager.hide();
    list()->setNumDisplayedGroups(2);
    manager.show();
    EXPECT_EQ(list()->numDisplayedGroups(), 2) << "a chosen number stays";
}

TEST_F(DisplayManager, TheDoseResponseTabHidesAnOpenThresholdsWindowUntilTheHeatMapIsBack)
{
    manager.show();
    manager.slotShowAllThresholds();
    ASSERT_TRUE(manager.thresholdsWindow()->isVisible());
    manager.setCurrentIndex(1);
    EXPECT_FALSE(manager.thresholdsWindow()->isVisible());
    manager.setCurrentIndex(0);
    EXPECT_TRUE(manager.thresholdsWindow()->isVisible());

    // Closing the window directly differs from the hiding done by a tab change: returning to the
    // heat map must not reopen it.
    manager.thresholdsWindow()->close();
    manager.setCurrentIndex(1);
    manager.setCurrentIndex(0);
    EXPECT_FALSE(manager.thresholdsWindow()->isVisible()) << "closed by the user, it stays closed";
}

TEST_F(DisplayManager, ThePanelsFollowTheCurrentGroup)
{
    TThresholdPanel* current = manager.currentPanel();
    // Enabled beforehand so that the check below proves the slot disabled it.
    current->setEnabled(true);
    manager.slotCurrentGroupChanged(list());
    EXPECT_FALSE(current->isEnabled()) << "without a list everything is disabled";
    EXPECT_EQ(enabledPanels(), "000000");

    manager.setHeatMapGroupList(list());
    auto* analysed = new TAnalysedGroup;
    workspace.analysedGroupList()->appendChild(analysed);
    // Sectors 0 and 1 get the analysed group, sectors 1 and 2 the display flag. Only sector 1 has
    // both, hence "010000".
    list()->heatMapGroupAt(0)->setAnalysedGroup(analysed);
    list()->heatMapGroupAt(1)->setAnalysedGroup(analysed);
    list()->heatMapGroupAt(1)->setDisplayFlag(true);
    list()->heatMapGroupAt(2)->setDisplayFlag(true);
    EXPECT_EQ(manager.sectorPanels()[1]->group(), list()->heatMapGroupAt(1));

    manager.slotCurrentGroupChanged(list());
    EXPECT_EQ(enabledPanels(), "010000") << "a sector needs an analysed group and its display flag";

    manager.slotCurrentGroupChanged(analysed);
    EXPECT_EQ(current->group(), analysed);
    EXPECT_TRUE(current->isEnabled());
    analysed->setSelectedSector(list()->heatMapGroupAt(1));
    manager.slotCurrentGroupChanged(analysed);
    EXPECT_EQ(current->group(), list()->heatMapGroupAt(1)) << "a selected sector shows its own band";

    // A group that is neither the list nor an analysed group clears the current panel and disables
    // the sector panels, even though sector 1 still meets both conditions.
    TGroup plain;
    manager.slotCurrentGroupChanged(&plain);
    EXPECT_EQ(current->group(), nullptr);
    EXPECT_FALSE(current->isEnabled());
    EXPECT_EQ(enabledPanels(), "000000");
}

TEST(DisplayManagerInWorkspace, StageOneBindsTheLegendWhoseClicksSelectASectorThroughTheWorkspace)
{
    TAssayManager workspace;
    TDisplayManager* manager = workspace.displayManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(workspace.ic50Frame(), manager->ic50Frame());
    workspace.setStage(1);
    THeatMapGroupList* list = workspace.heatMapGroupList();
    TPieLegend* legend = manager->pieLegend();
    EXPECT_EQ(manager->heatMapGroupList(), list);
    EXPECT_EQ(legend->heatMapGroupList(), list);
    EXPECT_EQ(legend->analysedGroupList(), workspace.analysedGroupList());
    EXPECT_EQ(manager->ic50Frame()->groupModel(), workspace.groupModel());

    auto* analysed = new TAnalysedGroup;
    workspace.analysedGroupList()->appendChild(analysed);
    THeatMapGroup* sector = list->heatMapGroupAt(0);
    sector->setAnalysedGroup(analysed);
    manager->resize(725, 560);
    manager->show();
    // Lets pending layout and show events run, so that the legend has its final geometry before
    // the click position is computed from its rectangle.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->numDisplayedGroups(), 1);
    const QPoint inDisc = QRectF(legend->rect()).center().toPoint() + QPoint(0, -40);
    // Confirms that the point, 40 pixels above the centre, belongs to sector 0; a failure after
    // the click then concerns the selection and not the position.
    ASSERT_EQ(legend->hitTest(inDisc), 0);
    QTest::mouseClick(legend, Qt::LeftButton, Qt::NoModifier, inDisc);
    EXPECT_TRUE(sector->displayFlag());
    EXPECT_EQ(workspace.groupModel()->currentGroup(), analysed);
    EXPECT_EQ(manager->currentPanel()->group(), sector) << "the current panel shows the selected sector";
    EXPECT_TRUE(manager->currentPanel()->isEnabled());
}
