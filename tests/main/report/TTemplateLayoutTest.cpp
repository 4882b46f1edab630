// Placement of items from their stored geometry, property encodings, stacking and the kinds' base.
#include "report/TPlainItemKind.h"

#include "report/TTemplateLayout.h"
#include "report/TTemplateLayoutItem.h"
#include "report/TTemplateWorkspace.h"

#include <gtest/gtest.h>

namespace
{
// One row of the horizontal placement table. x and itemWidth are the stored geometry, measured in
// a form referenceWidth wide; width is the form's present width.
struct PlaceCase
{
    const char* name;
    int referenceWidth;
    int width;
    int x;
    int itemWidth;
    bool left;
    bool right;
    bool resizable;
    int expectedX;
    int expectedWidth;
};

TEST(TemplateLayout, PlacesEachAxisByAnchorsAndScale)
{
    // At 800 to 1000 the scale is 1.25, so x 100 becomes 125, and a resizable width of 200 becomes
    // 250. An anchor keeps the distance to its edge: the right gap is 800 - 100 - 200 = 500, so a
    // right anchor alone gives x = 1000 - 500 - 200 = 300, and both anchors give width 1000 - 100
    // - 500 = 400. At width 500 that sum is -100 and is held at 0. 33 * 300 / 200 = 49.5 is cut to
    // 49. A reference of 0 cannot give a scale, so the stored values are used as they are.
    const PlaceCase cases[] = {
        {"none", 800, 1000, 100, 200, false, false, false, 125, 200},
        {"resizable", 800, 1000, 100, 200, false, false, true, 125, 250},
        {"left and resizable", 800, 1000, 100, 200, true, false, true, 100, 250},
        {"right only", 800, 1000, 100, 200, false, true, false, 300, 200},
        {"both anchors", 800, 1000, 100, 200, true, true, false, 100, 400},
        {"moves proportionally", 800, 400, 100, 200, false, false, false, 50, 200},
        {"both anchors shrink to nothing", 800, 600, 100, 200, true, true, false, 100, 0},
        {"both anchors never negative", 800, 500, 100, 200, true, true, false, 100, 0},
        {"truncates toward zero", 200, 300, 33, 10, false, false, false, 49, 10},
        {"no reference keeps the stored place", 0, 700, 100, 200, false, false, true, 100, 200},
        {"no reference with both anchors", 0, 700, 100, 200, true, true, false, 100, 200},
    };
    QWidget host;
    TTemplateLayout layout(&host, 0, 0);
    QWidget child;
    // The item is never added to the layout; itemGeometry computes a place for any item passed in.
    // One item serves all rows, so each row must set every horizontal property or it would inherit
    // values from the row before.
    TTemplateLayoutItem item(&child);
    for (const PlaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reference height equals the height of the target rectangle, so the vertical scale is
        // 1 and y and height must come out as stored in every row.
        layout.setOriginalSize(c.referenceWidth, 300);
        item.setIntProperty("OriginalX", c.x);
        item.setIntProperty("OriginalWidth", c.itemWidth);
        item.setIntProperty("OriginalY", 30);
        item.setIntProperty("OriginalHeight", 60);
        item.setBoolProperty("AnchorLeft", c.left);
        item.setBoolProperty("AnchorRight", c.right);
        item.setBoolProperty("ResizableHorizontally", c.resizable);
        const QRect placed = layout.itemGeometry(&item, QRect(0, 0, c.width, 300));
        EXPECT_EQ(placed.x(), c.expectedX);
        EXPECT_EQ(placed.width(), c.expectedWidth);
        EXPECT_EQ(placed.y(), 30);
        EXPECT_EQ(placed.height(), 60);
    }
}

TEST(TemplateLayout, ANewLayoutHasNoReferenceSizeAndIsNotInEditMode)
{
    QWidget host;
    // The host widget owns this layout and deletes it. The 500 and 400 given here do not become
    // the reference size, which stays 0 by 0 until setOriginalSize is called or edit mode supplies
    // one.
    auto* layout = new TTemplateLayout(&host, 500, 400);
    EXPECT_EQ(layout->originalSize(), QSize(0, 0));
    EXPECT_FALSE(layout->isEditMode());
    EXPECT_EQ(layout->minimumSize(), QSize(10, 10));
    // QLayout's contract asks for null on an index out of range, since Qt walks a layout by
    // counting up until itemAt returns null.
    EXPECT_EQ(layout->itemAt(0), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
}

TEST(TemplateLayoutItem, ReadsAndWritesItsPropertyEncodings)
{
    QWidget child;
    TTemplateLayoutItem item(&child);
    EXPECT_TRUE(child.hasMouseTracking());

    // A boolean is stored as text and is true only for the word "true" in any case; "1" does not
    // count.
    item.setStringProperty("Caps", "TRUE");
    item.setStringProperty("Digit", "1");
    EXPECT_TRUE(item.boolProperty("Caps"));
    EXPECT_FALSE(item.boolProperty("Digit"));
    EXPECT_FALSE(item.boolProperty("Missing"));
    EXPECT_FALSE(item.hasProperty("Missing"));
    // Reading with a default also writes that default when the key is missing, so this call
    // changes the item. The reads without a default just above leave the key absent.
    EXPECT_TRUE(item.boolProperty("Missing", true));
    EXPECT_EQ(item.stringProperty("Missing"), "true");

    // A list holding one empty string is stored as empty text, the same as no list at all, so it
    // reads back empty. Callers cannot tell the two apart.
    item.setStringListProperty("One empty", {QString()});
    EXPECT_EQ(item.stringProperty("One empty"), "");
    EXPECT_TRUE(item.stringListProperty("One empty").isEmpty());
    // The parts are joined by two bars, a newline and two bars. The empty middle part therefore
    // shows as two separators in a row and survives the round trip.
    item.setStringListProperty("Parts", {"a", "", "c"});
    EXPECT_EQ(item.stringProperty("Parts"), "a||\n||||\n||c");
    EXPECT_EQ(item.stringListProperty("Parts"), (QStringList{"a", "", "c"}));

    item.setColorProperty("Colour", QColor(1, 2, 3, 4));
    EXPECT_EQ(item.colorProperty("Colour"), QColor(1, 2, 3, 4));
    // A colour is stored as a list of four numbers, so a list of three reads as an invalid colour
    // instead of one with a guessed alpha.
    item.setIntListProperty("Three", {1, 2, 3});
    EXPECT_FALSE(item.colorProperty("Three").isValid());

    // Floats are written with six significant digits, so a stored value can lose precision.
    item.setFloatProperty("Real", 1.0f / 3.0f);
    EXPECT_EQ(item.stringProperty("Real"), "0.333333");
    item.setStringProperty("Word", "abc");
    EXPECT_EQ(item.intProperty("Word"), 0);
    EXPECT_EQ(item.floatProperty("Word"), 0.0f);
    // The integer default is stored in the same way as the boolean one. Text that is no number, as
    // in the lines above, reads as 0.
    EXPECT_EQ(item.intProperty("Stored", 7), 7);
    EXPECT_EQ(item.stringProperty("Stored"), "7");
    // A plain string read gives a null string for a missing key and does not create the key.
    EXPECT_TRUE(item.stringProperty("Absent").isNull());
    EXPECT_FALSE(item.hasProperty("Absent"));

    // Boolean keys are known by the suffix ".bool", and the suffix is case sensitive.
    EXPECT_TRUE(item.isBoolKey("AxisLocked.bool"));
    EXPECT_FALSE(item.isBoolKey("AxisLocked.Bool"));
    EXPECT_EQ(item.removeProperty("Word"), 1);
    EXPECT_EQ(item.removeProperty("Word"), 0);

    // setProperties merges into the existing map: Caps is overwritten, New is added, and Digit,
    // which the new map does not name, keeps its value.
    item.setProperties({{"Caps", "false"}, {"New", "n"}});
    EXPECT_FALSE(item.boolProperty("Caps"));
    EXPECT_EQ(item.stringProperty("Digit"), "1");
    EXPECT_EQ(item.propertyKeys(false), item.properties().keys());
}

TEST(TemplateLayoutItem, WithoutAWorkspaceOnlyTheFlagsChange)
{
    QWidget child;
    TTemplateLayoutItem item(&child);
    EXPECT_EQ(item.creator(), nullptr);
    item.setEditMode(true);
    item.setActive(true);
    EXPECT_TRUE(item.isActive());
    // Selecting an item takes away its active state, so the two flags are not both set after this
    // call.
    item.setSelected(true);
    EXPECT_FALSE(item.isActive());
    EXPECT_TRUE(item.isSelected());
    item.setLocked(true);
    EXPECT_TRUE(item.isLocked());
    // The lock is kept as a property as well as a state, so it travels with the stored item.
    EXPECT_EQ(item.stringProperty("ItemLocked"), "true");
}

// Gives each test a workspace with three items of one kind, at x 0, 10 and 20, whose list
// positions match their index in widgets. The kind must be registered before createItem can use
// its type.
class LayoutWithItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kind.defaults = {{"Default.bool", "true"}};
        workspace.addWidgetCreator(&kind);
        for (int i = 0; i < 3; ++i)
            widgets[i] = workspace.createItem("Test", {{"OriginalX", QString::number(10 * i)}})->widget();
    }

    TTemplateWorkspace workspace;
    // The kind is a child of the workspace and also a member. Being declared after the workspace,
    // it is destroyed first and detaches itself, so the workspace does not try to delete it as a
    // child.
    TPlainItemKind kind{&workspace, "Test"};
    QWidget* widgets[3] = {};
};

TEST_F(LayoutWithItems, RestacksAndLeavesTheEndsAlone)
{
    TTemplateLayout* layout = workspace.templateLayout();
    // Each call returns the widget's resulting index. The last item cannot go further forward and
    // the first cannot go further back, so both keep their places.
    EXPECT_EQ(layout->bringForward(widgets[2]), 2);
    EXPECT_EQ(layout->sendBackward(widgets[0]), 0);
    EXPECT_EQ(layout->indexOfWidget(widgets[1]), 1);
    // The order goes from 0, 1, 2 to 1, 2, 0 here, and sending widget 2 to the back then makes it
    // 2, 1, 0. Widget 1 is thus first in between and widget 0 ends up last.
    EXPECT_EQ(layout->bringToFront(widgets[0]), 2);
    EXPECT_EQ(layout->indexOfWidget(widgets[1]), 0);
    EXPECT_EQ(layout->sendToBack(widgets[2]), 0);
    EXPECT_EQ(layout->indexOfWidget(widgets[0]), 2);
    QWidget stranger;
    EXPECT_EQ(layout->bringForward(&stranger), -1);
    // The widget stacking follows the list: the last item's widget is on top.
    EXPECT_EQ(workspace.childAt(QPoint(-1, -1)), nullptr);
    // Qt keeps sibling widgets in the children list in stacking order, later ones on top, so the
    // child index shows which widget lies above the other.
    const QObjectList children = workspace.children();
    EXPECT_GT(children.indexOf(widgets[0]), children.indexOf(widgets[2]));
}

TEST_F(LayoutWithItems, EditModeFreezesThePlacesAndLeavingMakesThemTheReference)
{
    for (QWidget* w : widgets)
        w->show();
    workspace.resize(400, 300);
    // With the reference equal to the actual size the scale is 1, so the first layout pass must
    // reproduce the stored numbers exactly. The x of 10 comes from the fixture.
    workspace.templateLayout()->setOriginalSize(400, 300);
    TTemplateLayoutItem* item = workspace.itemAt(1);
    item->setProperties({{"OriginalY", "20"}, {"OriginalWidth", "100"}, {"OriginalHeight", "50"}});
    workspace.templateLayout()->setGeometry(QRect(0, 0, 400, 300));
    EXPECT_EQ(widgets[1]->geometry(), QRect(10, 20, 100, 50));

    workspace.setEditMode(true);
    EXPECT_EQ(workspace.templateLayout()->originalSize(), QSize(400, 300));
    EXPECT_TRUE(item->isEditMode());
    // Outside edit mode this doubling would scale the place to x 20 and y 40. In edit mode the
    // layout leaves the widgets where the user put them.
    workspace.templateLayout()->setGeometry(QRect(0, 0, 800, 600));
    EXPECT_EQ(widgets[1]->geometry(), QRect(10, 20, 100, 50));
    widgets[1]->setGeometry(40, 40, 60, 60);
    workspace.slotSelectItem(1);
    EXPECT_TRUE(item->isSelected());

    // The size held when edit mode ends becomes the new reference. The widget's present geometry
    // is stored against it without rescaling, so 40, 40, 60, 60 is kept as it stands.
    workspace.templateLayout()->setGeometry(QRect(0, 0, 800, 600));
    workspace.setEditMode(false);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(workspace.templateLayout()->originalSize(), QSize(800, 600));
    EXPECT_EQ(workspace.storedGeometry(widgets[1]), QRect(40, 40, 60, 60));
}

TEST_F(LayoutWithItems, TheKindStampsItsTypeAfterTheMapAndForgetsDestroyedItems)
{
    // The map given to createItem beats the kind's defaults, so Default.bool ends up false, but
    // the item type is written last and cannot be overridden by the map.
    TTemplateLayoutItem* item = workspace.createItem("Test", {{"ItemType", "Plot"}, {"Default.bool", "false"}});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->stringProperty("ItemType"), "Test");
    EXPECT_FALSE(item->boolProperty("Default.bool"));
    EXPECT_EQ(item->creator(), &kind);
    EXPECT_EQ(item->propertyKeys(true), QStringList{"Default.bool"});

    QPointer<QWidget> widget = item->widget();
    EXPECT_EQ(kind.itemForWidget(widget), item);
    // The kind forgets the item at once, while its widget is only hidden and queued for deletion.
    // No event loop runs here, so the deferred delete has to be sent by hand before the pointer
    // clears.
    workspace.removeItem(item);
    EXPECT_EQ(kind.itemForWidget(widget), nullptr);
    ASSERT_FALSE(widget.isNull());
    EXPECT_TRUE(widget->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(workspace.templateLayout()->count(), 3);
}

TEST_F(LayoutWithItems, AKindThatKeepsItsWidgetsGetsThemBack)
{
    // With this flag, removal hands the widget back without a parent instead of deleting it. From
    // then on nobody else owns it, so the test deletes it itself.
    kind.keepsWidgets = true;
    QPointer<QWidget> widget = widgets[0];
    workspace.removeItem(workspace.itemAt(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(widget.isNull());
    EXPECT_EQ(widget->parentWidget(), nullptr);
    delete widget.data();
}

TEST_F(LayoutWithItems, ItemsWhoseKindIsGoneLeaveNoWidgetsBehind)
{
    QPointer<QWidget> widget = widgets[1];
    // The items outlive their kind here, so there is no kind left to dispose of the widgets and
    // the removal has to delete them without its help.
    workspace.removeWidgetCreator(&kind);
    workspace.removeAllItems();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(workspace.templateLayout()->count(), 0);
}

TEST_F(LayoutWithItems, EditModeGivesTheWidgetsFocusAndFilters)
{
    // Strong focus lets the widgets take clicks and keys for editing; leaving edit mode sets the
    // policy back to none.
    workspace.setEditMode(true);
    EXPECT_EQ(widgets[0]->focusPolicy(), Qt::StrongFocus);
    workspace.setEditMode(false);
    EXPECT_EQ(widgets[0]->focusPolicy(), Qt::NoFocus);
}
} // namespace
