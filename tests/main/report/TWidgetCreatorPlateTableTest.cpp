// The plate-view item lends the one plate frame: one item at a time, returned on removal.
#include "report/TWidgetCreatorPlateTable.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"

#include "kit/TAspectRatioWidget.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

// The one frame, with the proxy view inside it, goes through a create, a refused create, a removal
// and a second create on the same workspace and kind. Each step relies on the one before: the last
// create succeeds only because the removal gave the frame back.
TEST(PlateViewItem, LendsThePlateFrameToOneItemAtATime)
{
    QWidget window;
    auto* frame = new TAspectRatioWidget(&window);
    auto* view = new TTableProxyView;
    frame->setWidget(view);
    TTemplateWorkspace workspace(&window);
    TWidgetCreatorPlateTable kind(&window, "Plate View", frame);
    workspace.addWidgetCreator(&kind);

    TTemplateLayoutItem* item = workspace.createItem("PlateTable", {});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->widget(), frame);
    EXPECT_TRUE(kind.isWidgetInUse());
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    // An item made without this property stores 33, which is Qt::AlignLeft (1) plus Qt::AlignTop
    // (32). The 132 given further down is Qt::AlignHCenter (4) plus Qt::AlignVCenter (128).
    EXPECT_EQ(item->stringProperty("FixedAspectRatioAlignment"), "33");
    EXPECT_EQ(frame->alignment(), int(Qt::AlignLeft | Qt::AlignTop));

    EXPECT_EQ(workspace.createItem("PlateTable", {}), nullptr);
    EXPECT_EQ(workspace.templateLayout()->count(), 1);

    workspace.removeItem(item);
    // No event loop runs in the test, so deletions queued with deleteLater are carried out by this
    // call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<TAspectRatioWidget> kept(frame);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_FALSE(kind.isWidgetInUse());
    TTemplateLayoutItem* again = workspace.createItem("PlateTable", {{"FixedAspectRatioAlignment", "132"}});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frame->alignment(), int(Qt::AlignCenter));

    // In edit mode the item takes the view's mouse.
    again->setEditMode(true);
    EXPECT_FALSE(view->hasMouseTracking());
    again->setEditMode(false);
    EXPECT_TRUE(view->hasMouseTracking());
}
