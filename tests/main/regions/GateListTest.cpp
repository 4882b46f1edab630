// The gate list: the table of gate slots, deleting, the name cell's rules, rights, the colour swatch,
// fitting on zoom, and the lookup dump.
#include "ListTestSupport.h"

#include "kit/TColorPickerDialog.h"
#include "kit/TInputTextDialog.h"
#include "kit/TZoomEvent.h"
#include "plots/TGateListDialog.h"
#include "plots/TGateListWidget.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "support/TScopedUserRole.h"
#include "support/TTraceRecorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives the gate list dialog on a real gate manager and checks each action on both sides, the
// table cells and the manager's gates. The fixture gives the manager two regions and two named
// gates, and open() then builds a dialog on it; table(), button() and cell() dereference that
// dialog, so open() has to run first. Questions that the dialog would put to the user are caught
// by TAskedQuestions, which records the request, lets a callback work on the live dialog and
// returns the preset answer. The user level comes from the scoped role, which some tests override
// for a block.
class GateList : public ::testing::Test
{
protected:
    GateList()
    {
        auto* region = new TRectRegion;
        region->setName(QStringLiteral("R1"));
        manager->regionManager()->setRegion(region, 0);
        auto* second = new TRectRegion;
        second->setName(QStringLiteral("R2"));
        // Slot 2 leaves slot 1 empty and gives R2 the word 4, while its gate Dead sits in slot 1
        // with bit value 2. The dump test can thus tell region bits from gate bits and see how an
        // empty slot is written.
        manager->regionManager()->setRegion(second, 2);
        define(0, QStringLiteral("Live"), QStringLiteral("R1"));
        define(1, QStringLiteral("Dead"), QStringLiteral("R2"));
        manager->gate(1)->setColorGate(true);
    }

    // The definition goes in before the name because a nameless gate's definition does not rebuild
    // the lookup table; a fresh slot costs one rebuild this way.
    void define(int slot, const QString& name, const QString& definition)
    {
        manager->gate(slot)->setDefinition(definition);
        manager->gate(slot)->setName(name);
    }

    TGateListDialog& open()
    {
        // A second call replaces the dialog, so pointers taken from the earlier one by table() or
        // button() dangle afterwards.
        dialog = std::make_unique<TGateListDialog>();
        dialog->setGateManager(manager.get());
        // Polishing applies style and font without showing the window, so tests that never call
        // show() still work with the final look.
        dialog->ensurePolished();
        table()->ensurePolished();
        return *dialog;
    }
    TGateListWidget* table() const { return dialog->findChild<TGateListWidget*>(QStringLiteral("listWidget")); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QLatin1String(name)); }
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }

    // Types into the name or definition cell through the delegate, as a user's commit does.
    void commit(int row, int column, const QString& text)
    {
        // This plain line edit replaces the editor that the delegate would create, so nothing
        // filters the text on the way in and the rules of setModelData are tested alone.
        QLineEdit line;
        line.setText(text);
        table()->itemDelegate()->setModelData(&line, table()->model(), table()->model()->index(row, column));
    }

    // Declared first, so the role is in force before the manager is built and outlasts both the
    // dialog and the manager, which are destroyed in reverse order.
    TScopedUserRole role {2};
    std::unique_ptr<TGateManager> manager = std::make_unique<TGateManager>();
    std::unique_ptr<TGateListDialog> dialog;
};

TEST_F(GateList, ShowsEveryGateSlotWithNameDefinitionAndColourGateBox)
{
    open();
    TGateListWidget* list = table();
    ASSERT_EQ(list->rowCount(), 32);
    ASSERT_EQ(list->columnCount(), 4);
    const QStringList headers {" Name ", " Definition ", " ColorGate ", " Color "};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(cell(0, 0), "Live");
    EXPECT_EQ(cell(0, 1), "R1");
    EXPECT_EQ(list->item(0, 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(cell(1, 0), "Dead");
    EXPECT_EQ(list->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(cell(5, 0), "");
    EXPECT_EQ(dialog->windowTitle(), "Gate List");
    EXPECT_TRUE(button("btnNew")->isHidden());

    // A change the manager reports refreshes the table.
    define(5, QStringLiteral("Both"), QStringLiteral("R1 OR R2"));
    // Emitted by hand, so the refresh is shown to follow from this signal whatever define() itself
    // sends.
    emit manager->signalGateManagerChanged();
    EXPECT_EQ(cell(5, 0), "Both");
    EXPECT_EQ(cell(5, 1), "R1 OR R2");
}

TEST_F(GateList, DeleteAsksWithCancelTheDefaultAndOkEmptiesTheRowButKeepsTheColour)
{
    open();
    const QColor colour = manager->gate(0)->color();
    table()->setCurrentCell(0, 0);
    TAskedQuestions questions;
    bool cancelWasDefault = false;
    questions.act = [&](TDialogRunner::Request& request)
    {
        auto* box = qobject_cast<TInputTextDialog*>(request.dialog);
        // Read while the box still exists. A request with another kind of dialog makes the cast
        // null and leaves the flag false, which fails the check below.
        cancelWasDefault = box && box->cancelButton()->isDefault() && !box->okButton()->isDefault();
    };
    questions.answer = 0;
    button("btnDelete")->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    // This refers into the recorded list, so it is read before the second click adds another
    // request.
    const TDialogRunner::Request& asked = questions.asked[0];
    EXPECT_EQ(asked.title, "Delete Gate");
    EXPECT_EQ(asked.text, "Are you sure you want to delete gate Live? This cannot be undone.");
    EXPECT_EQ(asked.buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(asked.defaultResult, 0);
    EXPECT_TRUE(cancelWasDefault);
    EXPECT_EQ(manager->gate(0)->name(), "Live");

    questions.answer = 1;
    button("btnDelete")->click();
    EXPECT_EQ(manager->gate(0)->name(), "");
    EXPECT_EQ(manager->gate(0)->definition(), "");
    // Deleting empties name and definition but keeps the gate object in its slot, so its colour
    // can still be read here.
    EXPECT_EQ(manager->gate(0)->color(), colour);
    EXPECT_EQ(cell(0, 0), "");
    EXPECT_EQ(cell(0, 1), "");
}

TEST_F(GateList, DeleteButtonFollowsTheDeletionRight)
{
    for (int level : {0, 2})
    {
        TScopedUserRole user(level);
        TGateListDialog shown;
        // isHidden() reports the button's own flag and so works on a dialog that is not shown;
        // isVisible() would be false at both levels.
        EXPECT_EQ(shown.findChild<QPushButton*>("btnDelete")->isHidden(), level == 0) << "level " << level;
    }
}

TEST_F(GateList, NameCellDropsSpacesAndParenthesesAsTyped)
{
    open();
    dialog->show();
    // A real editor is needed here: commit() would skip the filtering that happens while keys are
    // typed.
    table()->editItem(table()->item(0, 0));
    auto* editor = table()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "CD (4) pos");
    EXPECT_EQ(editor->text(), "CD4pos");
}

// An empty or shared name would leave definitions and stats resolving to no gate or the wrong one.
TEST_F(GateList, NameCellKeepsTheOldNameForAnEmptyOneAndRefusesATakenOne)
{
    struct Case
    {
        QString typed;
        QString kept;
        bool refused;
    };
    const Case cases[] = {
        {"", "Live", false},        // empty: the old name stays, nothing asked
        {"Dead", "Live", true},     // another gate's name
        {"R2", "Live", true},       // a region's name
        {"Live", "Live", false},    // its own name
        {"Alive", "Alive", false},  // a free name
    };
    open();
    for (const Case& c : cases)
    {
        // The last case really renames the gate, so each pass puts slot 0 back to Live before it
        // commits.
        define(0, QStringLiteral("Live"), QStringLiteral("R1"));
        TAskedQuestions questions;
        questions.answer = 1;
        commit(0, 0, c.typed);
        EXPECT_EQ(manager->gate(0)->name(), c.kept) << c.typed.toStdString();
        // An assertion and not an expectation, because the next check indexes the first question.
        ASSERT_EQ(questions.asked.size(), c.refused ? 1u : 0u) << c.typed.toStdString();
        if (c.refused) {
            EXPECT_EQ(questions.asked[0].text, QStringLiteral("The name\n\n%1\n\n is already used by another gate or "
                                                              "region.\nPlease choose a different name.")
                                                   .arg(c.typed));
        }
    }
    EXPECT_EQ(manager->findGate("Dead"), manager->gate(1));
    // A definition is taken as typed.
    commit(1, 1, QStringLiteral("R1 AND ("));
    // The unbalanced parenthesis is stored unchanged, since only the name column is checked on
    // commit.
    EXPECT_EQ(manager->gate(1)->definition(), "R1 AND (");
}

TEST_F(GateList, EditorsAndColourGateBoxFollowTheModificationRight)
{
    for (int level : {0, 2})
    {
        TScopedUserRole user(level);
        open();
        dialog->show();
        const bool allowed = level == 2;
        TAskedQuestions colourPicker; // column 3 asks for a colour instead of opening an editor
        // Clicking the box of gate 0.
        const QRect cellRect = table()->visualRect(table()->model()->index(0, 2));
        // Ten pixels in from the left edge hits the check box itself and not the empty rest of the
        // cell.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(cellRect.left() + 10, cellRect.center().y()));
        EXPECT_EQ(manager->gate(0)->isColorGate(), allowed) << "level " << level;
        EXPECT_EQ(table()->item(0, 2)->checkState(), allowed ? Qt::Checked : Qt::Unchecked) << "level " << level;
        for (int column : {0, 1, 2, 3})
        {
            std::unique_ptr<QWidget> editor(table()->itemDelegate()->createEditor(
                table()->viewport(), QStyleOptionViewItem(), table()->model()->index(0, column)));
            // Columns 2 and 3 yield no editor even with the right: the box is toggled by clicking
            // and the colour comes from a picker.
            EXPECT_EQ(editor != nullptr, allowed && column < 2) << "level " << level << " column " << column;
        }
        // Even a box checked behind the delegate's back does not reach the gate.
        table()->item(2, 2)->setCheckState(Qt::Checked);
        table()->slotCellClicked(2, 2);
        EXPECT_EQ(manager->gate(2)->isColorGate(), allowed) << "level " << level;
        // The manager outlives the loop pass, and a click toggles the box, so both flags go back
        // to off before the next level.
        manager->gate(0)->setColorGate(false);
        manager->gate(2)->setColorGate(false);
        dialog.reset();
    }
}

TEST_F(GateList, ColourCellOpensThePickerAndTakesTheAcceptedColour)
{
    open();
    TAskedQuestions questions;
    questions.act = [](TDialogRunner::Request& request)
    {
        // The colour is set on the cancelled pass too, so the check after it proves that a picked
        // colour is dropped unless the dialog is accepted.
        if (auto* picker = qobject_cast<TColorPickerDialog*>(request.dialog))
            picker->setColor(QColor(10, 200, 30));
    };
    questions.answer = 0;
    const QColor before = manager->gate(0)->color();
    table()->editItem(table()->item(0, 3));
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(manager->gate(0)->color(), before) << "cancelled";
    questions.answer = 1;
    table()->editItem(table()->item(0, 3));
    EXPECT_EQ(manager->gate(0)->color(), QColor(10, 200, 30));
    EXPECT_EQ(table()->viewport()->findChild<QLineEdit*>(), nullptr);

    // The dialog was opened at level 2, so this shows that the right is looked up when the cell is
    // edited and not just when the dialog is built.
    TScopedUserRole user(0);
    table()->editItem(table()->item(1, 3));
    EXPECT_EQ(questions.asked.size(), 2u) << "no picker without the right";
}

TEST_F(GateList, ZoomFitsTheWindowToTheTable)
{
    open();
    dialog->resize(1400, 1000);
    TZoomEvent zoom;
    QApplication::sendEvent(dialog.get(), &zoom);
    EXPECT_TRUE(zoom.handled);
    const QSize zoomed = dialog->size();
    EXPECT_LT(zoomed.width(), 1400);
    dialog->adjustSize();
    // adjustSize() changing nothing means that zooming had already brought the window to its
    // preferred size.
    EXPECT_EQ(zoomed, dialog->size());
}

TEST_F(GateList, HelpWritesTheLookupDump)
{
    open();
    TTraceRecorder trace;
    button("btnHelp")->click();
    ASSERT_EQ(trace.lines.size(), 3 + 24 + 65);
    EXPECT_EQ(trace.lines[0], "lookup table size= 16777216");
    EXPECT_EQ(trace.lines[1], "111111111111111111111111");
    EXPECT_EQ(trace.lines[2], "1000100010001000");
    EXPECT_EQ(trace.lines[3], QString(15, ' ') + "1");
    EXPECT_EQ(trace.lines[4], "no rgn");
    EXPECT_EQ(trace.lines[5], QString(13, ' ') + "100");
    // Word 1 (only R1) passes Live (gate bit 1); word 4 (only R2) passes Dead (gate bit 2).
    EXPECT_EQ(trace.lines[27 + 1].size(), 32);
    EXPECT_EQ(trace.lines[27 + 1].trimmed(), QString::number(manager->lookupTable()[1], 2));
    EXPECT_TRUE(trace.lines[27 + 1].endsWith("1"));
    EXPECT_TRUE(trace.lines[27 + 4].endsWith("10"));
    EXPECT_EQ(trace.lines[27].trimmed(), "0");

    dialog->setGateManager(nullptr);
    trace.lines.clear();
    button("btnHelp")->click();
    EXPECT_TRUE(trace.lines.isEmpty());
}

TEST_F(GateList, ADestroyedManagerLeavesEmptyRowsAndHidingKeepsThePlace)
{
    open();
    // The dialog stays open while its manager goes away; the table has to drop its pointer, or the
    // next cell or button access would use a dead object.
    manager.reset();
    EXPECT_EQ(table()->gateManager(), nullptr);
    EXPECT_EQ(cell(0, 0), "");
    TAskedQuestions questions;
    button("btnDelete")->click();
    EXPECT_TRUE(questions.asked.empty());

    dialog->toggleVisible();
    ASSERT_TRUE(dialog->isVisible());
    dialog->setGeometry(120, 130, 420, 380);
    const QRect place = dialog->geometry();
    dialog->toggleVisible();
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    EXPECT_EQ(dialog->geometry(), place);
}
} // namespace
