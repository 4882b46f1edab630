// The region list: the table of region slots, deleting, the name cell's rules, rights, the colour swatch and
// picker, and fitting on zoom.
#include "ListTestSupport.h"

#include "kit/TColorPickerDialog.h"
#include "kit/TInputTextDialog.h"
#include "kit/TZoomEvent.h"
#include "plots/TRegionListDialog.h"
#include "plots/TRegionListWidget.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "support/TScopedUserRole.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives a region list dialog against the region manager reached through a gate manager, with a
// rectangle in slot 0, an ellipse in slot 2 and a gate named Live. A dialog must exist before
// table(), button(), cell() or commit() is called, since each of them reaches its target through
// it. The tests act on the widgets by clicks, edit requests or the item delegate, then compare the
// table with the regions behind it. Questions raised on the way are caught by TAskedQuestions,
// whose answer decides the outcome and whose act hook can inspect the dialog being asked.
class RegionList : public ::testing::Test
{
protected:
    RegionList()
    {
        auto* rect = new TRectRegion;
        rect->setName(QStringLiteral("R1"));
        rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
        // Slot 1 stays empty between the two regions, so a table that packed its rows would show
        // E3 in row 1 and fail.
        regions()->setRegion(rect, 0);
        auto* ellipse = new TEllipticRegion;
        ellipse->setName(QStringLiteral("E3"));
        ellipse->setParameters(QStringLiteral("RED-B-HLin"), QStringLiteral("YEL-B-HLin"));
        regions()->setRegion(ellipse, 2);
        // The gate gives the rename test a name that is taken by something other than a region.
        gates->gate(0)->setDefinition(QStringLiteral("R1"));
        gates->gate(0)->setName(QStringLiteral("Live"));
    }
    TRegionManager* regions() const { return gates->regionManager(); }

    TRegionListDialog& open()
    {
        // On a second call the new dialog is built before the assignment destroys the previous
        // one.
        dialog = std::make_unique<TRegionListDialog>();
        dialog->setRegionManager(regions());
        table()->ensurePolished();
        return *dialog;
    }
    TRegionListWidget* table() const
    {
        return dialog->findChild<TRegionListWidget*>(QStringLiteral("listWidget"));
    }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QLatin1String(name)); }
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    // Hands a bare line edit to the delegate, as the view does when an editor closes. No editor
    // opens, so the filtering of typed keys plays no part here.
    void commit(int row, const QString& text)
    {
        QLineEdit line;
        line.setText(text);
        table()->itemDelegate()->setModelData(&line, table()->model(), table()->model()->index(row, 0));
    }

    // Members are destroyed in reverse order: the dialog goes first, then the managers it shows,
    // and the role lasts through both.
    TScopedUserRole role {2};
    std::unique_ptr<TGateManager> gates = std::make_unique<TGateManager>();
    std::unique_ptr<TRegionListDialog> dialog;
};

TEST_F(RegionList, ShowsNameKindAndParametersWithBlankRowsForEmptySlots)
{
    open();
    ASSERT_EQ(table()->rowCount(), 24);
    ASSERT_EQ(table()->columnCount(), 5);
    const QStringList headers {" Name ", " Type ", " X-Par ", " Y-Par ", " Color "};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(table()->horizontalHeaderItem(c)->text(), headers[c]);
    // The colour cell holds no text: its swatch is painted.
    const QStringList first {"R1", "Rectangle", "FSC-HLin", "GRN-B-HLin", ""};
    const QStringList third {"E3", "Elliptic", "RED-B-HLin", "YEL-B-HLin", ""};
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_EQ(cell(0, c), first[c]);
        EXPECT_EQ(cell(1, c), "");
        EXPECT_EQ(cell(2, c), third[c]);
    }
    EXPECT_EQ(dialog->windowTitle(), "Region List");
    EXPECT_TRUE(button("btnNew")->isHidden());
    EXPECT_TRUE(button("btnHelp")->isHidden());
}

TEST_F(RegionList, DeleteAsksWithCancelTheDefaultAndOkRemovesTheRegion)
{
    open();
    // Deletion acts on the current row, and row 2 is slot 2, the ellipse E3.
    table()->setCurrentCell(2, 0);
    TAskedQuestions questions;
    bool cancelWasDefault = false;
    // The default button can only be examined while the question is up, so the hook records it for
    // later. A dialog of another class leaves the flag false and fails the test.
    questions.act = [&](TDialogRunner::Request& request)
    {
        auto* box = qobject_cast<TInputTextDialog*>(request.dialog);
        cancelWasDefault = box && box->cancelButton()->isDefault();
    };
    button("btnDelete")->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].title, "Delete Region");
    EXPECT_EQ(questions.asked[0].text, "Are you sure you want to delete region E3? This cannot be undone.");
    EXPECT_EQ(questions.asked[0].buttons, QStringList({"OK", "Cancel"}));
    // Results are not positions in the button list: 0 is Cancel although OK is listed first, and 1
    // confirms the deletion.
    EXPECT_EQ(questions.asked[0].defaultResult, 0);
    EXPECT_TRUE(cancelWasDefault);
    EXPECT_NE(regions()->regionAt(2), nullptr);

    questions.answer = 1;
    button("btnDelete")->click();
    EXPECT_EQ(regions()->regionAt(2), nullptr);
    // The table follows the removal without being given the manager again, and the row stays in
    // place as a blank one.
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(cell(0, 0), "R1");
}

// Covers two ways to be without a manager: being given null, and losing the manager while the
// dialog is open.
TEST_F(RegionList, NoManagerShowsBlankCellsAndDeleteAsksNothing)
{
    dialog = std::make_unique<TRegionListDialog>();
    table()->ensurePolished();
    dialog->setRegionManager(nullptr);
    EXPECT_EQ(cell(0, 0), "");
    TAskedQuestions questions;
    table()->setCurrentCell(0, 0);
    button("btnDelete")->click();
    EXPECT_TRUE(questions.asked.empty());

    open();
    // Destroys the managers under the open dialog. Nobody calls setRegionManager again, so the
    // table has to forget its pointer and blank its cells by itself.
    gates.reset();
    EXPECT_EQ(table()->regionManager(), nullptr);
    EXPECT_EQ(cell(0, 0), "");
}

TEST_F(RegionList, RightsDecideTheDeleteButtonAndTheNameEditor)
{
    for (int level : {0, 2})
    {
        TScopedUserRole user(level);
        open();
        dialog->show();
        const bool allowed = level == 2;
        EXPECT_EQ(button("btnDelete")->isHidden(), !allowed);
        table()->editItem(table()->item(0, 0));
        // Item views parent their cell editors to the viewport, so a line edit found there means
        // that editing was allowed.
        auto* editor = table()->viewport()->findChild<QLineEdit*>();
        EXPECT_EQ(editor != nullptr, allowed) << "level " << level;
        if (editor)
        {
            editor->clear();
            // Keys are sent one at a time because setText() would bypass the input check. The
            // space and both parentheses are dropped, so "R (x)" leaves "Rx".
            QTest::keyClicks(editor, "R (x)");
            EXPECT_EQ(editor->text(), "Rx");
        }
        // Closes the dialog, with any editor still open, while this level's role is still in
        // force.
        dialog.reset();
    }
    // At level 2 the name cell did open an editor, so a missing one here is due to the column and
    // not to the rights.
    open();
    dialog->show();
    for (int column : {1, 2, 3})
    {
        table()->editItem(table()->item(0, column));
        EXPECT_EQ(table()->viewport()->findChild<QLineEdit*>(), nullptr) << "column " << column;
    }
}

TEST_F(RegionList, ColourCellPaintsTheRegionsColourInsetInABlackOutline)
{
    const QColor colour(10, 200, 30);
    regions()->regionAt(0)->setColor(colour);
    open();
    dialog->resize(dialog->sizeHint());
    dialog->show();
    const QImage shown = table()->viewport()->grab().toImage();
    const QRect cell = table()->visualRect(table()->model()->index(0, 4));
    // For a cell covering pixels 0 to 99 across, the swatch runs from 3 to 95. Its outline is
    // drawn at 3 and 96, the fill covers 4 to 95, and three background pixels remain on either
    // side.
    const QRect swatch = cell.adjusted(3, 3, -4, -4);
    // In a smaller swatch the probes for outline, fill and centre would fall on the same pixels
    // and prove nothing.
    ASSERT_GT(swatch.width(), 4);
    ASSERT_GT(swatch.height(), 2);
    const int x = swatch.center().x();
    const int y = swatch.center().y();
    // The one-pixel outline of that rectangle lies on its left and top edges and just beyond its right and
    // bottom ones.
    EXPECT_EQ(shown.pixelColor(swatch.left(), y), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(swatch.right() + 1, y), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(x, swatch.top()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(x, swatch.bottom() + 1), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(swatch.center()), colour);
    // These two are the outermost pixels of the fill at opposite corners, so the colour must meet
    // the outline without a gap.
    EXPECT_EQ(shown.pixelColor(swatch.left() + 1, swatch.top() + 1), colour);
    EXPECT_EQ(shown.pixelColor(swatch.right(), swatch.bottom()), colour);
    // Outside it the cell keeps the table's background.
    const QColor background = shown.pixelColor(cell.left() + 1, y);
    EXPECT_NE(background, QColor(Qt::black));
    EXPECT_NE(background, colour);
    EXPECT_EQ(shown.pixelColor(swatch.right() + 2, y), background);
    EXPECT_EQ(shown.pixelColor(x, swatch.top() - 1), background);
    // An empty slot paints no swatch.
    const QRect empty = table()->visualRect(table()->model()->index(1, 4));
    // Probes where the outline's left edge would run and the middle of the fill, against a pixel
    // outside both.
    for (const QPoint& at : {empty.topLeft() + QPoint(3, empty.height() / 2), empty.center()})
        EXPECT_EQ(shown.pixelColor(at), shown.pixelColor(empty.left() + 1, empty.center().y()));
}

TEST_F(RegionList, ColourCellOpensThePickerAndTheAcceptedColourReachesTheMethod)
{
    TAnalysisMethod method;
    auto* rect = new TRectRegion;
    rect->setName(QStringLiteral("Cells"));
    rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
    method.regionManager()->setRegion(rect, 0);
    dialog = std::make_unique<TRegionListDialog>();
    dialog->setRegionManager(method.regionManager());
    table()->ensurePolished();
    dialog->resize(dialog->sizeHint());
    dialog->show();

    const QColor before = rect->color();
    const QColor picked(10, 200, 30);
    TAskedQuestions questions;
    QColor offered;
    // The hook changes the picker's colour in the rejected round too, so that round shows that a
    // cancelled choice is discarded and not merely that nothing was chosen.
    questions.act = [&](TDialogRunner::Request& request)
    {
        if (auto* picker = qobject_cast<TColorPickerDialog*>(request.dialog))
        {
            offered = picker->color();
            picker->setColor(picked);
        }
    };
    // Plots and statistics follow the method's change signal.
    QSignalSpy methodChanged(&method, &TAnalysisMethod::signalMethodChanged);
    questions.answer = QDialog::Rejected;
    table()->editItem(table()->item(0, 4));
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].title, "Color Picker Dialog");
    EXPECT_EQ(questions.asked[0].buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(offered, before) << "the picker opens on the region's colour";
    EXPECT_EQ(rect->color(), before) << "cancelled";
    EXPECT_EQ(methodChanged.count(), 0);

    questions.answer = QDialog::Accepted;
    table()->editItem(table()->item(0, 4));
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(rect->color(), picked);
    // Only a lower bound is set, so accepting a colour may announce the change more than once.
    EXPECT_GE(methodChanged.count(), 1);
    EXPECT_EQ(table()->viewport()->findChild<QLineEdit*>(), nullptr) << "no editor instead of the picker";
    const QImage shown = table()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(table()->visualRect(table()->model()->index(0, 4)).center()), picked);

    // Neither an empty slot nor a user without the modification right gets the picker.
    table()->editItem(table()->item(1, 4));
    TScopedUserRole user(0);
    table()->editItem(table()->item(0, 4));
    // A count still at 2 covers both attempts: the empty slot at level 2 and the filled one at
    // level 0.
    EXPECT_EQ(questions.asked.size(), 2u);
    // The method is local while the dialog belongs to the fixture, so the dialog must go before
    // the method and its region manager do.
    dialog.reset();
}

TEST_F(RegionList, NameCellKeepsTheOldNameForAnEmptyOneAndRefusesATakenOne)
{
    struct Case
    {
        QString typed;
        QString kept;
        bool refused;
    };
    // An empty name is put back silently, whereas a taken one is put back after a message. Regions
    // and gates share one set of names, so Live is refused for a region.
    const Case cases[] = {
        {"", "R1", false},
        {"E3", "R1", true},   // another region
        {"Live", "R1", true}, // a gate
        {"Gate", "Gate", false},
    };
    open();
    for (const Case& c : cases)
    {
        // Each case starts from R1 again, so the kept name cannot come from the case before.
        regions()->regionAt(0)->setName(QStringLiteral("R1"));
        TAskedQuestions questions;
        questions.answer = 1;
        commit(0, c.typed);
        EXPECT_EQ(regions()->regionAt(0)->name(), c.kept) << c.typed.toStdString();
        ASSERT_EQ(questions.asked.size(), c.refused ? 1u : 0u) << c.typed.toStdString();
        if (c.refused) {
            EXPECT_EQ(questions.asked[0].text, QStringLiteral("The name\n\n%1\n\n is already used by another gate or "
                                                              "region.\nPlease choose a different name.")
                                                   .arg(c.typed));
        }
        EXPECT_EQ(cell(0, 0), c.kept) << "the table follows the rename";
    }
}

TEST_F(RegionList, ZoomFitsTheWindowTwoPixelsLargerThanItsNaturalSize)
{
    open();
    // Starts well above the natural size, so the zoom has to shrink the window and cannot pass by
    // leaving it alone.
    dialog->resize(1400, 1000);
    TZoomEvent zoom;
    QApplication::sendEvent(dialog.get(), &zoom);
    EXPECT_TRUE(zoom.handled);
    // Must be copied before adjustSize(), which resizes this same dialog to the natural size used
    // for comparison. A natural 500 by 300 would require 502 by 302.
    const QSize zoomed = dialog->size();
    dialog->adjustSize();
    EXPECT_EQ(zoomed, dialog->size() + QSize(2, 2));
    EXPECT_LT(zoomed.width(), 1400);
}

TEST_F(RegionList, ToggleTwiceHidesAgain)
{
    open();
    // open() does not show the dialog, so the first toggle has to make it visible.
    dialog->toggleVisible();
    EXPECT_TRUE(dialog->isVisible());
    dialog->toggleVisible();
    EXPECT_FALSE(dialog->isVisible());
}
} // namespace
