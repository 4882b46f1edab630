// The item inspector on a workspace in edit mode: what it shows of the selected item, what Apply writes
// back, Cancel, locking, deselection and when its panel shows.
#include "kit/TFloatingPanel.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateItemInspector.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// One item, selected in a visible workspace in edit mode, is the start of each test. The kind
// takes the workspace's address and so is declared after it.
class Inspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered first, since createItem needs a creator for the type "Test".
        workspace.addWidgetCreator(&kind);
        workspace.resize(600, 400);
        // The kind's own properties, among them one with the ".bool" ending, and the alignment,
        // which the inspector shows as a button and not as a row of the table.
        item = workspace.createItem("Test", {{"Title", "Counts"}, {"AxisLocked.bool", "true"},
                                             {"Caption", "[[{WELL}]]"}, {"FixedAspectRatioAlignment", "66"}});
        // The stored geometry is what the inspector shows and edits; the widget's own geometry is
        // a separate thing.
        workspace.setStoredGeometry(item->widget(), {20, 30, 200, 100});
        item->setBoolProperty("AnchorTop", true);
        item->setBoolProperty("ResizableVertically", true);
        item->widget()->show();
        workspace.show();
        workspace.setEditMode(true);
        // Selecting the item is what fills the inspector, so the properties are all set before.
        workspace.slotSelectItem(0);
    }

    const TTemplateItemInspectorClass& ui() { return workspace.inspector()->form(); }
    // Writes each row of the property table as "key=value", with "[x]" or "[ ]" for a check box,
    // so a whole table can be compared at once.
    QStringList rows()
    {
        QStringList texts;
        for (int row = 0; row < ui().propertyTable->rowCount(); ++row)
        {
            const QTableWidgetItem* value = ui().propertyTable->item(row, 1);
            // The checkable flag of the value cell tells a true or false property from a text one.
            texts << ui().propertyTable->item(row, 0)->text() + "=" +
                         ((value->flags() & Qt::ItemIsUserCheckable)
                              ? QString(value->checkState() == Qt::Checked ? "[x]" : "[ ]")
                              : value->text());
        }
        return texts;
    }

    TTemplateWorkspace workspace;
    TPlainItemKind kind{&workspace, "Test"};
    TTemplateLayoutItem* item = nullptr;
};

// Compares each group of controls with what SetUp stored, including flags that were never set,
// which must read as unchecked.
TEST_F(Inspector, ShowsTheSelectedItemsStoredGeometryFlagsAlignmentAndOwnProperties)
{
    ASSERT_EQ(workspace.inspector()->currentItem(), item);
    EXPECT_EQ(ui().mXLE->text(), "20");
    EXPECT_EQ(ui().mYLE->text(), "30");
    EXPECT_EQ(ui().mWidthLE->text(), "200");
    EXPECT_EQ(ui().mHeightLE->text(), "100");
    EXPECT_EQ(ui().mXLE->maxLength(), 4);
    EXPECT_TRUE(ui().cbAnchorTop->isChecked());
    EXPECT_TRUE(ui().cbResizableV->isChecked());
    EXPECT_FALSE(ui().cbAnchorBottom->isChecked());
    EXPECT_FALSE(ui().cbResizableH->isChecked());
    // SetUp stored 66, the value that belongs to this button.
    EXPECT_TRUE(ui().mFixedAspectRatioRB_BottomRight->isChecked());
    // The kind's own keys only, sorted, ".bool" keys as check boxes without the suffix.
    EXPECT_EQ(rows(), QStringList({"AxisLocked=[x]", "Caption=[[{WELL}]]", "Title=Counts"}));
    const QTableWidgetItem* key = ui().propertyTable->item(0, 0);
    // The key cells take no flags at all, so only the values can be edited.
    EXPECT_EQ(key->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(ui().applyButton->isEnabled());
    EXPECT_TRUE(ui().mXLE->isEnabled());
    EXPECT_FALSE(ui().lockButton->isChecked());
}

// Changes every kind of control, then looks at the item, at the widget and at the form itself.
TEST_F(Inspector, ApplyWritesEveryControlIntoTheItemAndMovesItsWidget)
{
    QSignalSpy spy(workspace.inspector(), &TTemplateItemInspector::itemPropertiesChanged);
    ui().mXLE->setText("50");
    ui().mYLE->setText("abc"); // no number: stored as 0
    ui().mWidthLE->setText("120");
    ui().mHeightLE->setText("90");
    ui().cbAnchorTop->setChecked(false);
    ui().cbAnchorRight->setChecked(true);
    ui().cbResizableH->setChecked(true);
    ui().mFixedAspectRatioRB_TopCenter->setChecked(true);
    // Clears the check box and changes the title but leaves the caption alone, so that both a
    // changed and an untouched value go through Apply.
    for (int row = 0; row < ui().propertyTable->rowCount(); ++row)
    {
        QTableWidgetItem* value = ui().propertyTable->item(row, 1);
        if (value->flags() & Qt::ItemIsUserCheckable)
            value->setCheckState(Qt::Unchecked);
        else if (ui().propertyTable->item(row, 0)->text() == "Title")
            value->setText("Events per well");
    }
    QTest::mouseClick(ui().applyButton, Qt::LeftButton);

    // One signal for the whole Apply, not one for each property.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(workspace.storedGeometry(item->widget()), QRect(50, 0, 120, 90));
    // Apply also moves the widget, so the change is seen without another layout pass from the
    // test.
    EXPECT_EQ(item->widget()->geometry(), QRect(50, 0, 120, 90));
    EXPECT_FALSE(item->boolProperty("AnchorTop"));
    EXPECT_TRUE(item->boolProperty("AnchorRight"));
    EXPECT_TRUE(item->boolProperty("ResizableHorizontally"));
    // Its box was not touched, so the flag must survive the writing of its neighbours.
    EXPECT_TRUE(item->boolProperty("ResizableVertically"));
    EXPECT_EQ(item->intProperty("FixedAspectRatioAlignment"), 36);
    // The value is stored as text under the full key. The suffix is cut only for display, and the
    // next check makes sure that no second property without it appears.
    EXPECT_EQ(item->stringProperty("AxisLocked.bool"), "false");
    EXPECT_FALSE(item->hasProperty("AxisLocked"));
    EXPECT_EQ(item->stringProperty("Title"), "Events per well");
    EXPECT_EQ(item->stringProperty("Caption"), "[[{WELL}]]");
    // The form is filled again after Apply, so the user sees the 0 that was stored and not the
    // text that was typed.
    EXPECT_EQ(ui().mYLE->text(), "0");
}

// Each value is loaded from the item and written back by Apply with no button touched in between,
// so the reading and the writing must agree for all nine positions.
TEST_F(Inspector, AlignmentCasesReadBackAsTheButtonThatWritesThem)
{
    const int values[] = {33, 36, 34, 129, 132, 130, 65, 68, 66};
    for (int value : values)
    {
        item->setIntProperty("FixedAspectRatioAlignment", value);
        // The item was changed behind the inspector's back; cancel() is used here to load it
        // again.
        workspace.inspector()->cancel();
        QTest::mouseClick(ui().applyButton, Qt::LeftButton);
        EXPECT_EQ(item->intProperty("FixedAspectRatioAlignment"), value);
    }
    // Without alignment bits the buttons stay as they were, and Apply writes that button's value.
    item->setIntProperty("FixedAspectRatioAlignment", 0);
    workspace.inspector()->cancel();
    // The loop ended with 66, which is why the bottom right button is the one still checked.
    EXPECT_TRUE(ui().mFixedAspectRatioRB_BottomRight->isChecked());
    QTest::mouseClick(ui().applyButton, Qt::LeftButton);
    EXPECT_EQ(item->intProperty("FixedAspectRatioAlignment"), 66);

    // An inspector outside the workspace that has shown no item yet. The item has no alignment
    // either, so the value written is that of the button checked from the start.
    TTemplateItemInspector fresh;
    TTemplateLayoutItem* other = workspace.createItem("Test", {});
    fresh.setItem(other);
    fresh.apply();
    EXPECT_EQ(other->intProperty("FixedAspectRatioAlignment"), 132);
}

// Edits one control of each group, so that a group forgotten by Cancel would be noticed.
TEST_F(Inspector, CancelDiscardsWhatWasTypedAndShowsTheStoredValues)
{
    ui().mXLE->setText("999");
    ui().cbAnchorTop->setChecked(false);
    ui().mFixedAspectRatioRB_TopLeft->setChecked(true);
    // Rows are sorted by key, so row 2 is the title, after AxisLocked and Caption.
    ui().propertyTable->item(2, 1)->setText("changed");
    QTest::mouseClick(ui().cancelButton, Qt::LeftButton);

    EXPECT_EQ(ui().mXLE->text(), "20");
    EXPECT_TRUE(ui().cbAnchorTop->isChecked());
    EXPECT_TRUE(ui().mFixedAspectRatioRB_BottomRight->isChecked());
    EXPECT_EQ(ui().propertyTable->item(2, 1)->text(), "Counts");
    EXPECT_EQ(item->intProperty("OriginalX"), 20);
    EXPECT_EQ(item->stringProperty("Title"), "Counts");
    // Cancel drops the edits but keeps the selection.
    EXPECT_EQ(workspace.inspector()->currentItem(), item);
}

// The lock shown in the form and the lock of the item are two states: the button changes the
// first, and only Apply carries it over to the second.
TEST_F(Inspector, ALockedItemDisablesEditingAndStaysLockedUntilApply)
{
    item->setLocked(true);
    // Loads the item again, as the lock was set on it directly.
    workspace.inspector()->cancel();
    // A sample from each group of controls; Apply and the lock button are not among them, as they
    // must work for a locked item.
    const QWidget* controls[] = {ui().mXLE,       ui().mHeightLE, ui().cbAnchorLeft, ui().cbResizableH,
                                 ui().mFixedAspectRatioRB_CenterCenter, ui().propertyTable, ui().arrangementBox,
                                 ui().sendToBackButton};
    for (const QWidget* control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(ui().lockButton->isChecked());
    // Two icons with the same cache key share their content, so this compares the icons without
    // drawing them.
    EXPECT_EQ(ui().lockButton->icon().cacheKey(), workspace.inspector()->lockIcon().cacheKey());
    EXPECT_TRUE(ui().applyButton->isEnabled());

    QTest::mouseClick(ui().lockButton, Qt::LeftButton);
    for (const QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_EQ(ui().lockButton->icon().cacheKey(), workspace.inspector()->unlockIcon().cacheKey());
    // The controls are already free, but the item still holds its lock.
    EXPECT_TRUE(item->isLocked());
    QTest::mouseClick(ui().applyButton, Qt::LeftButton);
    EXPECT_FALSE(item->isLocked());
}

// Without an item the form must not go on showing values that a reader could take for real ones.
TEST_F(Inspector, DeselectingEmptiesTheFieldsAndDisablesTheButtons)
{
    workspace.slotClearSelection();
    EXPECT_EQ(workspace.inspector()->currentItem(), nullptr);
    for (const QLineEdit* edit : {ui().mXLE, ui().mYLE, ui().mWidthLE, ui().mHeightLE})
        EXPECT_TRUE(edit->text().isEmpty());
    // Partly checked stands for no value here, apart from both on and off.
    EXPECT_EQ(ui().cbAnchorTop->checkState(), Qt::PartiallyChecked);
    for (const QWidget* button : {static_cast<QWidget*>(ui().applyButton), static_cast<QWidget*>(ui().cancelButton),
                                  static_cast<QWidget*>(ui().deleteButton), static_cast<QWidget*>(ui().lockButton),
                                  static_cast<QWidget*>(ui().tabWidget)})
        EXPECT_FALSE(button->isEnabled());
    // Apply and Delete with nothing selected do nothing.
    QSignalSpy removed(workspace.inspector(), &TTemplateItemInspector::removeItem);
    // Called directly, because the disabled buttons would swallow a click and never reach the
    // guards.
    workspace.inspector()->apply();
    workspace.inspector()->remove();
    EXPECT_EQ(removed.count(), 0);
}

// Items are numbered from back to front, so the order of the list shows the effect of the button.
TEST_F(Inspector, DeleteAndArrangementButtonsActOnTheWorkspace)
{
    TTemplateLayoutItem* second = workspace.createItem("Test", {});
    workspace.setStoredGeometry(second->widget(), {300, 30, 100, 100});
    // Settles the selection on the first item after a second one was added.
    workspace.slotClearSelection();
    workspace.slotSelectItem(0);
    QTest::mouseClick(ui().bringToFrontButton, Qt::LeftButton);
    // The first item moves from index 0 to the last one, 1, and so lies in front.
    EXPECT_EQ(workspace.itemAt(1), item);

    QTest::mouseClick(ui().deleteButton, Qt::LeftButton);
    EXPECT_EQ(workspace.templateLayout()->count(), 1);
    // The other item moves down to index 0. The deleted one is not touched again, and the
    // inspector has let go of it.
    EXPECT_EQ(workspace.itemAt(0), second);
    EXPECT_EQ(workspace.inspector()->currentItem(), nullptr);
}

// Takes the panel through edit mode, hiding and showing one after the other; each step starts from
// the state the last one left.
TEST_F(Inspector, PanelShowsInEditModeOnlyWhileTheWorkspaceIsVisible)
{
    TFloatingPanel* panel = workspace.inspectorPanel();
    EXPECT_EQ(panel->windowTitle(), "Item Inspector");
    EXPECT_EQ(panel->size(), QSize(300, 430));
    EXPECT_TRUE(panel->isVisible());
    workspace.setEditMode(false);
    EXPECT_FALSE(panel->isVisible());
    workspace.setEditMode(true);
    EXPECT_TRUE(panel->isVisible());
    workspace.hide();
    // The panel is a window of its own, so it must be hidden along with the workspace.
    EXPECT_FALSE(panel->isVisible());
    // On show it follows designer mode and edit mode together.
    workspace.show();
    // Edit mode alone does not bring the panel back when the workspace is shown again.
    EXPECT_FALSE(panel->isVisible());
    workspace.setDesignerMode(true);
    workspace.setEditMode(true);
    // Hidden and shown once more, because the two modes are looked at together on show.
    workspace.hide();
    workspace.show();
    EXPECT_TRUE(panel->isVisible());
    // The panel can also be closed on its own, with both modes still on.
    workspace.slotSetItemInspectorVisible(false);
    EXPECT_FALSE(panel->isVisible());
}
} // namespace
