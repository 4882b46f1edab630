/*
 * Drives the quantity table of an analysed group through its buttons, slots and signals and checks
 * what reaches the runs. The dialog reads the runs' quantities when it is built, so a test sets
 * them beforehand. Sample IDs and pasted text change only the table; OK then writes the quantities
 * to the runs and makes a well marked "VC" the group's reference, while Cancel drops both. Copy
 * and paste go through the application's one clipboard, so a test fills it itself before reading
 * from it.
 */
#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "stats/TIC50SetupDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// An analysed group of runs in wells A01, A02, ... with the given sample IDs.
struct SetupFixture
{
    std::vector<std::unique_ptr<TTestRun>> runs;
    TAnalysedGroup group;

    explicit SetupFixture(const QStringList& sampleIds)
    {
        for (int i = 0; i < sampleIds.size(); ++i)
        {
            runs.push_back(std::make_unique<TTestRun>());
            runs.back()->setRow(0);
            runs.back()->setColumn(i);
            runs.back()->setSampleId(sampleIds[i]);
            group.addRun(runs.back().get());
        }
        // Adding makes each run the reference in turn; start without one.
        group.setCurrentItem(nullptr);
        // Building the group changes it too; with the flag cleared, a later isChanged() can only
        // come from the dialog.
        group.setChanged(false);
    }
    // The sample ID "S" holds no number and is not "VC", so it cannot influence quantities or the
    // reference.
    explicit SetupFixture(int rows)
        : SetupFixture(QStringList(rows, QStringLiteral("S")))
    {
    }
    // The group lets go of the runs here, before any member is destroyed.
    ~SetupFixture() { group.setGroup(nullptr); }
};

QString quantityText(TIC50SetupDialog& dialog, int row)
{
    return dialog.table()->item(row, TIC50SetupDialog::kQuantityColumn)->text();
}

// The button box is found by its object name, which the form must therefore keep.
QPushButton* button(TIC50SetupDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("mButtonBox"))->button(which);
}
} // namespace

TEST(IC50SetupDialog, FormListsTheWellsWithTheirSampleIds)
{
    SetupFixture fixture(QStringList {"first", "second"});
    fixture.runs[1]->setQuantity(2.5);
    TIC50SetupDialog dialog(&fixture.group);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("IC50 Setup Dialog"));
    QTableWidget* table = dialog.findChild<QTableWidget*>(QStringLiteral("mTableWidget"));
    ASSERT_EQ(table, dialog.table());
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Quantity"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("A01"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("second"));
    EXPECT_EQ(quantityText(dialog, 0), QStringLiteral("0"));
    EXPECT_EQ(quantityText(dialog, 1), QStringLiteral("2.5"));
    EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table->item(0, 2)->flags() & Qt::ItemIsEditable);
    // Row 0's quantity starts selected and current.
    EXPECT_EQ(table->currentItem(), table->item(0, 2));
    ASSERT_NE(dialog.findChild<QPushButton*>(QStringLiteral("mUseSampleIdButton")), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("mUseSampleIdButton"))->text(),
              QStringLiteral(" Use Sample ID "));
}

// The number is first turned into text with six significant digits, then cut after the fourth
// decimal without rounding; an exponent is kept. So 3.14159 gives 3.1415 and not 3.1416, while
// 12.99999 has already become 13 before the cut.
TEST(IC50SetupDialog, QuantityTextCutsPastTheFourthDecimal)
{
    struct Case
    {
        double value;
        const char* text;
    };
    for (const Case& k : {Case {1.23456e-05, "1.2345e-05"}, Case {0.000123456, "0.0001"}, Case {1e-06, "1e-06"},
                          Case {2.5, "2.5"}, Case {12.99999, "13"}, Case {3.14159, "3.1415"}, Case {0, "0"}})
        EXPECT_EQ(TIC50SetupDialog::quantityText(k.value), QLatin1String(k.text)) << k.value;
}

// The numbers become quantities at once; the "VC" well becomes the reference only with OK.
TEST(IC50SetupDialog, SampleIdsGiveQuantitiesAndTheVehicleControlOnOk)
{
    // One sample ID per case: a number followed by a unit, a bare number, the control in small
    // letters, text without a number, and more decimals than the table shows. "Ctrl" gives no
    // number, so its row keeps the 7 set below.
    SetupFixture fixture(QStringList {"2.5 uM", "1e-6", "vc", "Ctrl", "0.000123456"});
    fixture.runs[3]->setQuantity(7);
    TIC50SetupDialog dialog(&fixture.group);
    dialog.findChild<QPushButton*>(QStringLiteral("mUseSampleIdButton"))->click();
    EXPECT_EQ(quantityText(dialog, 0), QStringLiteral("2.5"));
    EXPECT_EQ(quantityText(dialog, 1), QStringLiteral("1e-06"));
    EXPECT_EQ(quantityText(dialog, 2), QStringLiteral("0"));
    EXPECT_EQ(quantityText(dialog, 3), QStringLiteral("7"));
    EXPECT_EQ(quantityText(dialog, 4), QStringLiteral("0.0001"));
    // The control is only remembered so far; neither the reference nor a run may change before OK.
    EXPECT_EQ(fixture.group.currentItem(), nullptr);
    EXPECT_EQ(fixture.runs[0]->quantity(), 0.0);

    button(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fixture.runs[0]->quantity(), 2.5);
    EXPECT_EQ(fixture.runs[1]->quantity(), 1e-6);
    EXPECT_EQ(fixture.runs[3]->quantity(), 7.0);
    // OK reads the table's text back, so the run gets the shortened 0.0001 and not the 0.000123456
    // of its sample ID.
    EXPECT_EQ(fixture.runs[4]->quantity(), 0.0001);
    EXPECT_EQ(fixture.group.currentItem(), fixture.group.itemForRun(fixture.runs[2].get()));
    EXPECT_TRUE(fixture.group.isChanged());
}

TEST(IC50SetupDialog, CancelStoresNothingAndKeepsTheReference)
{
    // Two wells are marked as control, in different spelling, around the one that is the reference
    // at first.
    SetupFixture fixture(QStringList {"VC", "4", "Vc"});
    TAnalysedGroupItem* reference = fixture.group.itemForRun(fixture.runs[1].get());
    fixture.group.setCurrentItem(reference);
    TIC50SetupDialog dialog(&fixture.group);
    dialog.slotUseSampleIDClicked(false);
    button(dialog, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(fixture.group.currentItem(), reference);
    EXPECT_EQ(fixture.runs[1]->quantity(), 0.0);

    // With OK the last "VC" row wins.
    TIC50SetupDialog again(&fixture.group);
    // The cancelled dialog left the group as it was, so the same steps can be repeated on it with
    // the other ending.
    again.slotUseSampleIDClicked(false);
    again.accept();
    EXPECT_EQ(fixture.group.currentItem(), fixture.group.itemForRun(fixture.runs[2].get()));
    EXPECT_EQ(fixture.runs[1]->quantity(), 4.0);
}

TEST(IC50SetupDialog, PasteFillsRowsFromTheSelectedOne)
{
    struct Case
    {
        const char* text;
        int selectedRow;
        std::vector<std::pair<int, const char*>> rows; // row, quantity text afterwards
    };
    // The trailing break of the first case makes a fourth, empty entry, which writes 0 into row 5.
    // Tabs separate values as line breaks do. Twelve values pasted from row 5 of ten fill rows 5
    // to 9 with 1 to 5 and the rest is dropped. Text that is no number gives 0.
    const std::vector<Case> cases = {
        {"1\n2\n3\n", 2, {{1, "9"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "0"}, {6, "9"}}},
        {"1\t2", 0, {{0, "1"}, {1, "2"}, {2, "9"}}},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", 5, {{4, "9"}, {5, "1"}, {9, "5"}}},
        {"abc\n0.000123456", 8, {{8, "0"}, {9, "0.0001"}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        SetupFixture fixture(10);
        // The 9 marks rows that the paste did not touch; it differs from the 0 that an unreadable
        // entry leaves.
        for (auto& run : fixture.runs)
            run->setQuantity(9);
        TIC50SetupDialog dialog(&fixture.group);
        // Activating a cell in the first column chooses the row only; the values still go to the
        // quantity column.
        dialog.slotCellActivatedHandler(k.selectedRow, 0);
        QApplication::clipboard()->setText(QString::fromLatin1(k.text));
        dialog.slotPaste();
        for (const auto& [row, text] : k.rows)
            EXPECT_EQ(quantityText(dialog, row), QLatin1String(text)) << row;
    }
}

TEST(IC50SetupDialog, CopyGivesOneLinePerRowWithoutATrailingBreak)
{
    SetupFixture fixture(8);
    for (int i = 0; i < 8; ++i)
        fixture.runs[size_t(i)]->setQuantity(1.5e-6 * (i + 1));
    TIC50SetupDialog dialog(&fixture.group);
    dialog.slotCopy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1.5e-06\n3e-06\n4.5e-06\n6e-06\n7.5e-06\n9e-06\n1.05e-05\n1.2e-05"));

    SetupFixture none(0);
    TIC50SetupDialog empty(&none.group);
    // The clipboard still holds the eight values from above, so the empty text shows that copying
    // an empty table replaces them.
    empty.slotCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST(IC50SetupDialog, HoveringSelectsTheRowsQuantity)
{
    SetupFixture fixture(4);
    TIC50SetupDialog dialog(&fixture.group);
    QTableWidget* table = dialog.table();
    // The signal is sent directly, without a mouse. It names column 0, yet the quantity in column
    // 2 must be selected.
    emit table->cellEntered(2, 0);
    EXPECT_EQ(table->currentItem(), table->item(2, 2));
    ASSERT_EQ(table->selectedItems().size(), 1);
    EXPECT_EQ(table->selectedItems().first(), table->item(2, 2));
    emit table->itemClicked(table->item(3, 1));
    EXPECT_EQ(table->currentItem(), table->item(3, 2));
}

TEST(IC50SetupDialog, KeyboardContextMenuDoesNotAppear)
{
    SetupFixture fixture(2);
    TIC50SetupDialog dialog(&fixture.group);
    // Both events have the same position and differ only in their reason, so the reason alone
    // decides whether a menu appears.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&dialog, &keyboard);
    EXPECT_FALSE(keyboard.isAccepted());
    EXPECT_EQ(dialog.findChild<QMenu*>(), nullptr);

    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&dialog, &mouse);
    EXPECT_TRUE(mouse.isAccepted());
    // The menu is created on demand as a child of the dialog and does not block: sendEvent has
    // returned while it is still open, which is why the test closes it at the end.
    QMenu* menu = dialog.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Values"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Paste Values"));
    menu->close();
}
