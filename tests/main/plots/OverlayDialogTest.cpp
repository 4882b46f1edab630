// The overlay dialog and its table: opening on a plot, deleting rows, the line-style editor, reordering by
// the row headers (every row keeps its place), clicks on the cells, the row frame, a model that goes, and
// closing when the current well leaves the analysed group.
#include "HistogramFixtures.h"

#include "kit/TDialogRunner.h"
#include "model/TGroupModel.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TAssayManager.h"
#include "plots/TOverlayDialog.h"
#include "plots/TOverlayModel.h"
#include "plots/TOverlayTableView.h"
#include "plots/TPlotBase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A histogram plot of well A01 of an analysed group whose overlay list holds wells A02 to A05, in the dialog.
class OverlayDialog : public ::testing::Test
{
protected:
    // The order of the steps matters: the plot gets its base well first, then the payload of items
    // 1 to 4 appends rows 1 to 4 under the base row. The dialog takes the plot last, so each test
    // starts with a table of five rows. In these tests row n therefore holds item n, for example
    // row 2 holds A03.
    OverlayDialog()
    {
        plot.setPlotName(QStringLiteral("Histogram 1"));
        plot.slotSetBaseGroupItem(wells.items[0]);
        std::unique_ptr<QMimeData> data(wells.payload({1, 2, 3, 4}));
        model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
        dialog.setPlot(&plot);
    }

    // Asks the plot each time rather than keeping a pointer, so the tests look at the model the
    // plot has at that moment.
    TOverlayModel* model() const { return plot.attachedModel(); }
    TOverlayTableView* view() const { return dialog.tableView(); }

    // The row numbers in the order the row headers stand.
    QVector<int> headerOrder() const
    {
        QVector<int> order;
        for (int visual = 0; visual < view()->verticalHeader()->count(); ++visual)
            order.append(view()->verticalHeader()->logicalIndex(visual));
        return order;
    }

    // The members are destroyed in reverse order: the dialog goes first, then the plot it shows,
    // and last the wells that the plot refers to.
    TOverlayWells wells{6};
    TPlotBase plot;
    TOverlayDialog dialog;
};

// Maps an item kind to its table column. The kinds are consecutive and in column order, so the
// distance from the first kind is the column: kSampleId gives 1, kShow gives 2.
int column(int kind)
{
    return kind - TOverlayItem::kFirstKind;
}
} // namespace

TEST_F(OverlayDialog, OpeningOnAPlotShowsItsNameAndRefreshesTheSampleIds)
{
    ASSERT_EQ(model()->rowCount(), 5);
    // The sample ID changes behind the model's back. Only the second setPlot() with the same plot
    // brings the new text into row 2, while the base row keeps its fixed "<current>" text.
    wells.runs[2].setSampleId(QStringLiteral("Treated"));
    dialog.setPlot(&plot);
    EXPECT_EQ(view()->overlayModel(), model());
    EXPECT_EQ(dialog.plotNameLabel()->text(), QStringLiteral("Histogram 1"));
    EXPECT_EQ(model()->item(2, column(TOverlayItem::kSampleId))->text(), QStringLiteral("Treated"));
    EXPECT_EQ(model()->item(0, column(TOverlayItem::kSampleId))->text(), QStringLiteral("<current>"));
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());

    // Setting no plot is allowed: the table lets go of the model and the name label becomes empty.
    dialog.setPlot(nullptr);
    EXPECT_EQ(view()->overlayModel(), nullptr);
    EXPECT_TRUE(dialog.plotNameLabel()->text().isEmpty());
}

TEST_F(OverlayDialog, DeleteIsOfferedForWellRowsAndSelectsTheRowAboveTheDeletedOne)
{
    view()->setCurrentIndex(model()->index(0, 1));
    EXPECT_FALSE(dialog.deleteButton()->isEnabled()) << "the base row stays";
    // The slot is called directly, past the disabled button, because it has to refuse the base row
    // by itself.
    dialog.slotDeleteItem();
    EXPECT_EQ(model()->rowCount(), 5);

    // Headers in the order 0, 3, 1, 2, 4: the row at visual position 3 is row 2 (well A03).
    model()->setVisualOrder({0, 3, 1, 2, 4});
    // Setting the order in the model alone does not count as moved headers here. The handler is
    // called so that the view arranges its headers after the model before the order is compared.
    view()->slotDataChangedHandler(QModelIndex(), QModelIndex());
    ASSERT_EQ(headerOrder(), (QVector<int>{0, 3, 1, 2, 4}));
    view()->setCurrentIndex(model()->index(2, 1));
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    // Removing row 2 from the order 0, 3, 1, 2, 4 leaves 0, 3, 1, 4, and the rows above 2 move
    // down by one: 0, 2, 1, 3. The selection goes to visual position 2, which is now row 1, and
    // not to the logical row before the deleted one.
    dialog.slotDeleteItem();
    ASSERT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(model()->findOverlayRow(TWellLocation(0, 2)), -1);
    ASSERT_NE(view()->currentHead(), nullptr);
    EXPECT_EQ(view()->currentHead()->wellLocation(), TWellLocation(0, 1)) << "visual position 2 held A02";
    EXPECT_EQ(model()->visualOrder(), headerOrder());

    // A well row moved to the top: deleting it selects row 0.
    view()->verticalHeader()->moveSection(view()->verticalHeader()->visualIndex(3), 0);
    view()->setCurrentIndex(model()->index(3, 1));
    dialog.slotDeleteItem();
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(view()->currentHead(), model()->baseHead());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
}

TEST_F(OverlayDialog, DraggingARowHeaderRecordsTheOrderWithEveryRowKeepingItsPlace)
{
    QSignalSpy byUser(model(), &TOverlayModel::signalOverlaysUpdatedByUser);
    QHeaderView* header = view()->verticalHeader();
    // Row 2 is hidden from the plot and its header hidden in the table when row 4 is dragged to the top.
    model()->headAt(2)->setShow(false);
    header->hideSection(2);
    // moveSection() takes visual positions, not row numbers, hence the call to visualIndex(). The
    // hidden section still has its place among the positions, so row 2 stays between 1 and 3 in
    // the recorded order.
    header->moveSection(header->visualIndex(4), 0);
    EXPECT_EQ(model()->visualOrder(), (QVector<int>{4, 0, 1, 2, 3}));
    EXPECT_GE(byUser.size(), 1);

    model()->headAt(2)->setShow(true);
    header->showSection(2);
    // In the order 4, 0, 1, 2, 3 row 1 stands at visual position 2. Moving it to position 4 shifts
    // rows 2 and 3 up by one, giving 4, 0, 2, 3, 1.
    header->moveSection(header->visualIndex(1), 4);
    EXPECT_EQ(model()->visualOrder(), (QVector<int>{4, 0, 2, 3, 1}));
    EXPECT_EQ(model()->headsInVisualOrder().size(), 5) << "the plot still draws every row";
}

TEST_F(OverlayDialog, TheLineStyleEditorOpensOnTheSolidLineAndTakesTheChoiceWhenActivated)
{
    const QModelIndex style = model()->index(1, column(TOverlayItem::kLineStyle));
    // Style 3 differs from the expected combo index 1, so the check below cannot pass merely
    // because the editor took over the row's own style.
    model()->headAt(1)->setLineStyle(3);
    auto* delegate = qobject_cast<TOverlayDelegate*>(view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    // The test calls createEditor() itself instead of opening the editor through the view, so the
    // test owns the widget and has to delete it.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view()->viewport(), option, style));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    delegate->setEditorData(combo, style);
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("<none>"));
    EXPECT_EQ(combo->currentIndex(), 1) << "whatever the row's style";
    EXPECT_EQ(combo->iconSize(), QSize(80, 22));

    QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);
    // The signal is emitted by hand in place of a user's choice. The combo index is the line style
    // itself: entry 4 sets style 4, and the editor then asks once to be closed.
    emit combo->activated(4);
    EXPECT_EQ(model()->headAt(1)->lineStyle(), 4);
    EXPECT_EQ(closed.size(), 1);

    // An editor left open over a deleted row changes nothing.
    model()->removeOverlay(model()->headAt(1));
    emit combo->activated(2);
    for (int row = 0; row < model()->rowCount(); ++row)
        EXPECT_NE(model()->headAt(row)->lineStyle(), 2);
}

TEST_F(OverlayDialog, ClicksToggleShowAndFillAndAskForColours)
{
    // The head is fetched once and read after each click, which shows that the clicks change the
    // existing row and do not replace it.
    TOverlayItemHead* head = model()->headAt(3);
    QSignalSpy changed(model(), &TOverlayModel::signalOverlaysChanged);
    QSignalSpy byUser(model(), &TOverlayModel::signalOverlaysUpdatedByUser);
    view()->slotItemClicked(model()->index(3, column(TOverlayItem::kShow)));
    EXPECT_FALSE(head->show());
    view()->slotItemClicked(model()->index(3, column(TOverlayItem::kFill)));
    EXPECT_FALSE(head->fill());

    QStringList titles;
    const QColor before = head->lineColor();
    {
        // The handler answers each dialog request with 0, which counts as cancelled, so no real
        // colour dialog blocks the test. It captures the titles by reference, so the list is
        // declared outside the block.
        TScopedDialogHandler cancel(
            [&titles](TDialogRunner::Request& request)
            {
                titles.append(request.title);
                return 0;
            });
        view()->slotItemClicked(model()->index(3, column(TOverlayItem::kLineColor)));
        view()->slotItemClicked(model()->index(3, column(TOverlayItem::kFillColor)));
    }
    EXPECT_EQ(titles, (QStringList{"Select Line Color", "Select Fill Color"}));
    EXPECT_EQ(head->lineColor(), before) << "cancelled";
    // One signal per click: show, fill and the two colour cells. The cancelled colour choices
    // count as well, although they left the colours as they were.
    EXPECT_EQ(byUser.size(), 4);
    EXPECT_GE(changed.size(), 4);

    view()->slotItemClicked(model()->index(3, column(TOverlayItem::kWell)));
    EXPECT_EQ(byUser.size(), 5) << "every overlay cell announces the user's change";
}

TEST_F(OverlayDialog, TheSelectedRowHasOneFrameInsteadOfACellHighlight)
{
    // The table must be shown and its events handled before cells have their final geometry. The
    // second round of events after selectRow() lets the selection take effect before the picture
    // is taken.
    dialog.show();
    QCoreApplication::processEvents();
    view()->selectRow(2);
    QCoreApplication::processEvents();
    const QImage image = view()->viewport()->grab().toImage();
    // This colour is roughly red 26, green 179, blue 255. The comparison below allows a difference
    // of less than 40 per channel, so slight blending at the edge does not fail the test.
    const QColor frame = QColor::fromHsv(200, 229, 255);
    // visualRect() gives viewport coordinates and the picture is of the viewport, so the cell's
    // edges can be used as pixel positions without conversion.
    const QRect cell = view()->visualRect(model()->index(2, column(TOverlayItem::kSampleId)));
    auto near = [](QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(image.pixelColor(cell.center().x(), cell.top()), frame)) << "top edge";
    EXPECT_TRUE(near(image.pixelColor(cell.center().x(), cell.bottom()), frame)) << "bottom edge";
    // Between two cells of the row no vertical frame line: the frame goes round the row, not each cell.
    const QRect next = view()->visualRect(model()->index(2, column(TOverlayItem::kShow)));
    EXPECT_FALSE(near(image.pixelColor(next.left(), next.center().y()), frame));
}

TEST_F(OverlayDialog, TheViewDropsAModelThatGoes)
{
    TOverlayTableView table;
    // The model is held by a pointer of its own so that it can be destroyed while the table is
    // still alive.
    auto model = std::make_unique<TOverlayModel>();
    table.setOverlayModel(model.get());
    table.setCurrentIndex(model->index(0, 1));
    EXPECT_EQ(table.currentHead(), model->baseHead());
    model.reset();
    EXPECT_EQ(table.overlayModel(), nullptr);
    EXPECT_EQ(table.currentHead(), nullptr);
    // Without a model, and with an invalid index, both slots have to return without touching a
    // head.
    table.slotItemClicked(QModelIndex());
    table.slotRowMoved();
}

TEST_F(OverlayDialog, ItClosesWhenTheCurrentWellLeavesTheAnalysedGroup)
{
    TOverlayWells others(2);
    struct Case
    {
        const char* what;
        TGroupItem* newItem;
        TGroupItem* oldItem;
        bool open;
    };
    // The dialog closes only when there was an old item and the new one is not in its group. No
    // new well counts as leaving the group, while a missing old item leaves the dialog open.
    const Case cases[] = {
        {"a well of the same group", wells.items[1], wells.items[0], true},
        {"no old item", wells.items[1], nullptr, true},
        {"a well of another group", others.items[0], wells.items[0], false},
        {"no well", nullptr, wells.items[0], false},
    };
    for (const Case& c : cases)
    {
        // Shown again for each case, because the case before may have closed it.
        dialog.show();
        dialog.slotCurrentGroupItemChanged(c.newItem, c.oldItem);
        EXPECT_EQ(dialog.isVisible(), c.open) << c.what;
        if (!c.open) {
            EXPECT_EQ(dialog.result(), 0) << c.what;
        }
    }
}

TEST_F(OverlayDialog, HelpShowsTheThreeHintsUntilItIsShownAgain)
{
    // isVisible() is false for any child of a hidden window, so the dialog has to be shown for the
    // checks on the hints to mean anything.
    dialog.show();
    const auto hints = {"mHelpText1", "mHelpText2", "mHelpText3"};
    for (const char* name : hints)
        EXPECT_FALSE(dialog.findChild<QLabel*>(name)->isVisible()) << name;
    dialog.helpButton()->click();
    for (const char* name : hints)
        EXPECT_TRUE(dialog.findChild<QLabel*>(name)->isVisible()) << name;
    dialog.hide();
    dialog.show();
    for (const char* name : hints)
        EXPECT_FALSE(dialog.findChild<QLabel*>(name)->isVisible()) << name;
    EXPECT_TRUE(dialog.closeButton()->isDefault());
}

TEST(OverlayDialogInWorkspace, APlotOfAnAnalysedWellOpensTheWorkspacesDialogWhichFollowsTheCurrentWell)
{
    // Declared before the plot, which is given a pointer to it, so the workspace is destroyed
    // after the plot.
    TAssayManager workspace;
    TOverlayDialog* dialog = workspace.overlayDialog();
    ASSERT_NE(dialog, nullptr);
    TOverlayWells wells(3);
    TPlotBase plot(nullptr, &workspace);
    plot.setPlotName(QStringLiteral("Histogram 2"));
    plot.slotSetBaseGroupItem(wells.items[0]);
    ASSERT_NE(plot.plotter(), nullptr);

    wells.group.setAnalysisMethod(nullptr);
    // The slot is found by its name at run time, and a wrong name would simply do nothing. The
    // second call below guards against that, as it expects the dialog to open.
    QMetaObject::invokeMethod(plot.plotter(), "slotShowOverlayDialog");
    EXPECT_FALSE(dialog->isVisible()) << "a group without method has no overlays";

    wells.group.setAnalysisMethod(&wells.method);
    QMetaObject::invokeMethod(plot.plotter(), "slotShowOverlayDialog");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->tableView()->overlayModel(), plot.attachedModel());
    EXPECT_EQ(dialog->plotNameLabel()->text(), QStringLiteral("Histogram 2"));

    TOverlayWells others(1);
    // Both items belong to the group of the plotted well, so the dialog stays open. The item of
    // the other group further down closes it.
    workspace.groupModel()->setCurrentGroupItem(wells.items[1]);
    workspace.groupModel()->setCurrentGroupItem(wells.items[2]);
    EXPECT_TRUE(dialog->isVisible());
    workspace.groupModel()->setCurrentGroupItem(others.items[0]);
    EXPECT_FALSE(dialog->isVisible());
}
