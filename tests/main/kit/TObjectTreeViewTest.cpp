// The object tree view: which clicks move the model's anchor, the name as tool tip, the drag picture, and
// the model types it accepts.
#include "kit/TObjectItem.h"
#include "kit/TObjectTreeModel.h"
#include "kit/TObjectTreeView.h"

#include <QApplication>
#include <QDomDocument>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace
{
// Fills a model with three top-level items, A, B and C, each holding one child, and shows it in a
// view. The tests send mouse clicks and help events to the view's viewport, or call the view
// directly, and read the result from the view, the model's anchor index or the global tool tip.
// Positions for the events come from the laid-out rows, so the window has to be shown and its
// events processed first. The death test at the end builds its own view and model and does not use
// the fixture.
class ObjectTreeView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"})
        {
            auto* item = new TObjectItem;
            item->setName(0, QString::fromLatin1(name));
            auto* child = new TObjectItem;
            child->setName(0, QString::fromLatin1(name) + QStringLiteral("/1"));
            item->appendChild(child);
            model.appendTopLevelItem(item);
        }
        view.setModel(&model);
        view.resize(300, 300);
        view.show();
        // Runs the pending show and layout work, so that the row rectangles the tests ask for
        // belong to a laid-out view.
        QApplication::processEvents();
    }

    QPoint centreOf(const char* name) const
    {
        const TObjectItem* item = model.rootItem()->childByName(QString::fromLatin1(name));
        // The rectangle is in viewport coordinates, which is why clicks and help events go to the
        // viewport and not to the view itself.
        return view.visualRect(model.indexForItem(item, 0)).center();
    }

    QString anchorName() const
    {
        const TObjectItem* item = model.itemFromIndex(model.anchorIndex());
        // A missing anchor item reads as an empty string, which equals none of the names the click
        // cases expect.
        return item ? item->name(0) : QString();
    }

    // Declared before the view, so the view is destroyed first and never outlives the model it
    // shows.
    TObjectTreeModel model;
    TObjectTreeView view;
};

// One step of a click sequence; a case replays its steps in order on top-level items found by
// name.
struct Click
{
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
};
} // namespace

TEST_F(ObjectTreeView, IsAMultiSelectionTreeWithDragAndABoldHeader)
{
    EXPECT_EQ(view.indentation(), 14);
    EXPECT_TRUE(view.alternatingRowColors());
    EXPECT_TRUE(view.header()->font().bold());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_TRUE(view.acceptDrops());
    EXPECT_EQ(view.objectModel(), &model);
}

// Plain clicks and Control-clicks that select move the anchor; Shift-clicks, Control-clicks that deselect
// and right clicks leave it.
TEST_F(ObjectTreeView, OnlyClicksThatMakeAnItemCurrentMoveTheAnchor)
{
    // In the deselecting case the plain click anchors A, the Control-click on B selects it and
    // moves the anchor there, and the second click on A only deselects A, so B stays the anchor.
    const struct
    {
        const char* what;
        std::vector<Click> clicks;
        const char* anchor;
    } cases[] = {
        {"a plain click", {{"B", Qt::LeftButton, {}}}, "B"},
        {"a second plain click", {{"A", Qt::LeftButton, {}}, {"C", Qt::LeftButton, {}}}, "C"},
        {"Control-click selecting", {{"A", Qt::LeftButton, {}}, {"C", Qt::LeftButton, Qt::ControlModifier}}, "C"},
        {"Control-click deselecting",
         {{"A", Qt::LeftButton, {}}, {"B", Qt::LeftButton, Qt::ControlModifier},
          {"A", Qt::LeftButton, Qt::ControlModifier}},
         "B"},
        {"Shift-click", {{"A", Qt::LeftButton, {}}, {"C", Qt::LeftButton, Qt::ShiftModifier}}, "A"},
        {"right click", {{"A", Qt::LeftButton, {}}, {"C", Qt::RightButton, {}}}, "A"},
    };
    for (const auto& c : cases)
    {
        // The cases share one view. A selection left over from the previous case could turn a
        // Control-click that should select into one that deselects, and a leftover anchor could
        // hide a click that failed to set one.
        view.clearSelection();
        model.setAnchorIndex(QModelIndex());
        for (const Click& click : c.clicks)
            QTest::mouseClick(view.viewport(), click.button, click.modifiers, centreOf(click.name));
        EXPECT_EQ(anchorName(), QString::fromLatin1(c.anchor)) << c.what;
    }
}

TEST_F(ObjectTreeView, TheToolTipIsTheNameOfTheItemUnderTheCursor)
{
    const QPoint nowhere(150, 290);
    // The checks below mean nothing if a row reaches this point, so the test stops here in that
    // case.
    ASSERT_FALSE(view.indexAt(nowhere).isValid());
    QHelpEvent overNothing(QEvent::ToolTip, nowhere, view.viewport()->mapToGlobal(nowhere));
    QApplication::sendEvent(view.viewport(), &overNothing);
    EXPECT_TRUE(overNothing.isAccepted());
    EXPECT_FALSE(QToolTip::isVisible());

    // Gives B a tool tip that differs from its name, so the test can tell which of the two the
    // view shows. Index 1 is B, counting from 0.
    model.topLevelItem(1)->setToolTip(0, QStringLiteral("not this"));
    const QPoint overB = centreOf("B");
    QHelpEvent overItem(QEvent::ToolTip, overB, view.viewport()->mapToGlobal(overB));
    QApplication::sendEvent(view.viewport(), &overItem);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("B"));
    // The tool tip is shared by the whole application, so it is taken down before another test
    // looks for one.
    QToolTip::hideText();
}

TEST_F(ObjectTreeView, TheDragShowsATranslucentPageWithAFoldedCorner)
{
    // The drag is never started; it only carries the pixmap and hot spot that decorateDrag sets.
    QDrag drag(&view);
    view.decorateDrag(&drag);
    // This format keeps the colour channels unscaled by alpha, so half-transparent white reads
    // 255, 255, 255, 127. A premultiplied format would hold 127 in each channel.
    const QImage picture = drag.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(30, 40));
    // The hot spot is centred across the 30 pixel width, and its y of 41 lies below the last row,
    // 39, so the picture hangs just above the cursor.
    EXPECT_EQ(drag.hotSpot(), QPoint(15, 41));
    EXPECT_EQ(QColor::fromRgba(picture.pixel(12, 20)), QColor(255, 255, 255, 127)); // the page
    EXPECT_EQ(QColor::fromRgba(picture.pixel(0, 20)), QColor(0, 0, 0, 127));       // its outline
    EXPECT_EQ(qAlpha(picture.pixel(28, 1)), 0);                                     // the folded corner
    // A null drag has to be accepted without a crash.
    view.decorateDrag(nullptr);
}

TEST_F(ObjectTreeView, KeepsNothingInXml)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("workspace"));
    document.appendChild(root);
    view.writeXML(document, root, QVariant());
    view.readXML(document, root, QVariant());
    view.resolveXML(document, root, QVariant());
    // An indent of -1 writes no white space at all, so a root without children or attributes comes
    // out as exactly this text.
    EXPECT_EQ(document.toString(-1), QStringLiteral("<workspace/>"));
}

TEST_F(ObjectTreeView, NoModelEmptiesTheView)
{
    // Null is a valid argument that detaches the model, unlike a model of another type, which ends
    // the program.
    view.setModel(nullptr);
    EXPECT_EQ(view.objectModel(), nullptr);
    EXPECT_EQ(view.model(), nullptr);
}

TEST(ObjectTreeViewDeathTest, AModelOfAnotherTypeStopsTheProgram)
{
    // This style runs the statement in a freshly started copy of the test program instead of a
    // bare fork, which matters when Qt already has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The view and the foreign model are built inside the statement, so they exist only in the
    // child process. The text is matched against what the child writes to its error output.
    EXPECT_DEATH(
        {
            QStandardItemModel other;
            TObjectTreeView view;
            view.setModel(&other);
        },
        "TObjectTreeView::setModel - illegal model type");
}
