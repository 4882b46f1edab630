// Header labels renamed in place: opening the editor, Return, leaving it, Escape, and the table's text.
#include "stats/THeaderEditor.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives each test a fresh, shown table. Column 2 has an empty label and no items, which the
// empty-label and table-text tests depend on. The other cells hold 10 * r + c, so 11 is row 1,
// column 1, and a cell out of order shows in the text.
class EditableHeaders : public ::testing::Test
{
protected:
    EditableHeaders()
    {
        table.setColumnCount(3);
        table.setRowCount(2);
        table.setHorizontalHeaderLabels({"a", "b", ""});
        table.setVerticalHeaderLabels({"r1", "r2"});
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                table.setItem(r, c, new QTableWidgetItem(QString::number(10 * r + c)));
        table.resize(400, 200);
        table.show();
    }
    // Reads the label from the model, so a test sees what was committed and not what the editor
    // displays.
    QString header(int section, Qt::Orientation o = Qt::Horizontal) const
    {
        return table.model()->headerData(section, o).toString();
    }
    // Emits the header's own signal, so no mouse position or visible section is needed; the column
    // is a logical index.
    void doubleClick(int column) { emit table.horizontalHeader()->sectionDoubleClicked(column); }
    // Asks the table on every call instead of keeping a pointer, since replacing a header can
    // destroy the editor.
    THeaderEditor* editor() const { return table.headerEditor(); }

    TTableWidgetWithEditableHeaders table;
};

TEST_F(EditableHeaders, DoubleClicksDoNothingWhileEditingIsOff)
{
    doubleClick(0);
    emit table.verticalHeader()->sectionDoubleClicked(0);
    // The editor is dereferenced before any edit, so it must already exist; its visibility alone
    // tells whether an edit began.
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(EditableHeaders, ReturnCommitsOnceAndTheHidingFocusOutAddsNothing)
{
    table.slotSetHorizontalHeaderEditable(true);
    QSignalSpy changed(&table, &TTableWidgetWithEditableHeaders::signalHeaderValueChanged);
    doubleClick(1);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->parentWidget(), table.horizontalHeader());
    EXPECT_EQ(editor()->text(), "b");
    // The whole label is selected, so typing replaces it: the result is "Mean", not "bMean".
    EXPECT_EQ(editor()->selectedText(), "b");
    QTest::keyClicks(editor(), "Mean");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(header(1), "Mean");
    EXPECT_FALSE(editor()->isVisible());
    // Hiding a focused widget causes a focus-out. Sending one by hand tests that path even where
    // the platform never gave the editor focus; a second commit would raise the count to 2.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(editor(), &out);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the orientation, the section and the new text, in that order.
    EXPECT_EQ(changed[0][0].value<Qt::Orientation>(), Qt::Horizontal);
    EXPECT_EQ(changed[0][1].toInt(), 1);
    EXPECT_EQ(changed[0][2].toString(), "Mean");
}

TEST_F(EditableHeaders, LeavingTheEditorCommitsTheSameWay)
{
    table.slotSetVerticalHeaderEditable(true);
    QSignalSpy changed(&table, &TTableWidgetWithEditableHeaders::signalHeaderValueChanged);
    emit table.verticalHeader()->sectionDoubleClicked(1);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->parentWidget(), table.verticalHeader());
    editor()->setText("Tube 2");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // No key is pressed here, so the focus-out alone has to store the text, hide the editor and
    // emit once.
    QApplication::sendEvent(editor(), &out);
    EXPECT_EQ(header(1, Qt::Vertical), "Tube 2");
    EXPECT_FALSE(editor()->isVisible());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<Qt::Orientation>(), Qt::Vertical);
}

TEST_F(EditableHeaders, EscapeKeepsTheOldLabelEvenWhenHidingMovesTheFocus)
{
    table.slotSetHorizontalHeaderEditable(true);
    QSignalSpy changed(&table, &TTableWidgetWithEditableHeaders::signalHeaderValueChanged);
    // With the window active and the editor focused, Escape's own hiding can send a real focus-out
    // before the hand-made one below.
    table.activateWindow();
    doubleClick(0);
    editor()->setFocus();
    QTest::keyClicks(editor(), "typed");
    QTest::keyClick(editor(), Qt::Key_Escape);
    // Whatever the focus did while hiding, a late focus-out must not commit either.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(editor(), &out);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(header(0), "a");
    EXPECT_EQ(changed.count(), 0);

    // The next edit works again.
    doubleClick(0);
    // Whatever held back the commit after Escape must be cleared when the editor reopens, or this
    // edit would be lost too. The count ends at 1 because the cancelled edit added nothing.
    QTest::keyClicks(editor(), "c");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(header(0), "c");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EditableHeaders, AnEmptyLabelOpensWithOneSpaceAndTheEditorFollowsTheScroll)
{
    table.slotSetHorizontalHeaderEditable(true);
    doubleClick(2);
    EXPECT_EQ(editor()->text(), " ");
    EXPECT_EQ(editor()->selectedText(), " ");
    QTest::keyClick(editor(), Qt::Key_Escape);

    // Three columns of 300 make 900 pixels in a 400 pixel wide table, which forces a scroll range.
    for (int c = 0; c < 3; ++c)
        table.setColumnWidth(c, 300);
    // Lets the pending layout update the scroll bar first; setValue clamps to the current range
    // and could otherwise stay at 0.
    QApplication::processEvents();
    table.horizontalScrollBar()->setValue(250);
    QHeaderView* header = table.horizontalHeader();
    // Without a real offset the geometry check below would pass even if the editor ignored
    // scrolling.
    ASSERT_GT(header->offset(), 0);
    doubleClick(1);
    // The editor sits one pixel left of and above the section, in viewport coordinates. At an
    // offset of 250, section 1 starts at 300 - 250 = 50 and the editor at 49.
    EXPECT_EQ(editor()->geometry(),
              QRect(header->sectionViewportPosition(1) - 1, -1, header->sectionSize(1), header->height()));
}

TEST(EditableHeadersLife, AHeaderReplacedWithTheEditorInItLeavesTheTableWorking)
{
    auto table = std::make_unique<TTableWidgetWithEditableHeaders>();
    table->setColumnCount(1);
    table->setHorizontalHeaderLabels({"a"});
    table->slotSetHorizontalHeaderEditable(true);
    emit table->horizontalHeader()->sectionDoubleClicked(0);
    table->setHorizontalHeader(new QHeaderView(Qt::Horizontal)); // the old header goes, with the editor in it
    // Carries out pending deleteLater calls, which otherwise wait for an event loop that this test
    // does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table->headerEditor(), nullptr);
    // Calls the slot directly, so the result does not depend on the new header's signal being
    // connected. The table has to make a new editor here.
    table->slotHorizontalHeaderDoubleClicked(0);
    ASSERT_NE(table->headerEditor(), nullptr);
    table->headerEditor()->setText("b");
    QTest::keyClick(table->headerEditor(), Qt::Key_Return);
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "b");
    // Destroys the table inside the test, while the second editor still exists, so teardown is
    // exercised too.
    table.reset();
}

TEST_F(EditableHeaders, TableTextHasTheLabelsAndCellsInVisualOrder)
{
    TTableWidgetWithEditableHeaders two;
    two.setColumnCount(2);
    two.setRowCount(1);
    two.setHorizontalHeaderLabels({"a", "b"});
    two.setItem(0, 0, new QTableWidgetItem("1"));
    two.setItem(0, 1, new QTableWidgetItem("2"));
    EXPECT_EQ(two.tableText(), "a\tb\n1\t2\n");

    // Moved columns and rows come in the order shown; a cell without an item is empty.
    table.horizontalHeader()->moveSection(1, 0);
    table.verticalHeader()->moveSection(1, 0);
    // The columns appear as 1, 0, 2 and the rows as 1, 0. The tab before each line end separates
    // the empty third column; it is no trailing separator, as the two-column text above has none.
    EXPECT_EQ(table.tableText(), "b\ta\t\n11\t10\t\n1\t0\t\n");
}
} // namespace
