// The text box: references shown filled in and edited raw, references split by formatting, escaped
// values, autofilled tables, the palette following the cursor and printing at the widget's width.
#include "report/TRTFPalette.h"
#include "report/TSimpleTextEdit.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorTextEdit.h"
#include "report/TTemplateTextboxLayoutDialog.h"

#include "kit/TDialogRunner.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextTable>

#include <gtest/gtest.h>

namespace
{
// The workspace is declared before the kind, so it is already built when the kind's constructor
// takes its address, and it is destroyed after the kind.
struct TextBoxes
{
    TextBoxes() : kind(&workspace, QStringLiteral("Text Box"))
    {
        workspace.addWidgetCreator(&kind);
        // The key includes its braces. Text refers to the field as [[{WELL}]], with a further pair
        // of square brackets, and shows B4.
        workspace.setFieldValue(QStringLiteral("{WELL}"), QStringLiteral("B4"));
    }

    TTemplateLayoutItem* create(const TPropertyMap& properties = {})
    {
        return workspace.createItem(QStringLiteral("QTextEdit"), properties);
    }

    // Yields null when the item's widget is of another class. The tests use the result unchecked,
    // so the item must come from create().
    static TSimpleTextEdit* edit(TTemplateLayoutItem* item) { return qobject_cast<TSimpleTextEdit*>(item->widget()); }

    TTemplateWorkspaceForAnalyzedGroup workspace;
    TWidgetCreatorTextEdit kind;
};

// The lowest row with ink, so that the height of drawn text can be compared.
int inkBottom(const QImage& image)
{
    // Scans upwards from the bottom edge and stops at the first row with a pixel that is not
    // white, so the image must be filled with white before drawing.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return y;
    // A blank image gives -1, which a check for a result above 0 rejects.
    return -1;
}
} // namespace

TEST(TextBoxItem, AReferenceShowsItsValueAndTheRawReferenceWhileEdited)
{
    TextBoxes f;
    TTemplateLayoutItem* item = f.create();
    // A new item stores no HTMLText of its own, yet the kind lists the name, so a property can be
    // offered before it has a value.
    EXPECT_FALSE(item->hasProperty("HTMLText"));
    EXPECT_EQ(f.kind.propertyNames(item).last(), "HTMLText");
    item->setActive(true);
    TSimpleTextEdit* edit = TextBoxes::edit(item);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(f.kind.fontPalettePanel()->isHidden());
    EXPECT_EQ(f.kind.fontPalettePanel()->windowTitle(), "Text Formatting Palette");
    edit->setPlainText("Well [[{WELL}]]");
    // Deactivating does two things in order: it stores the raw text in HTMLText, then shows the
    // filled-in version. Storing after filling in would save "B4" and lose the reference.
    item->setActive(false);
    EXPECT_TRUE(item->stringProperty("HTMLText").contains("[[{WELL}]]"));
    EXPECT_EQ(edit->toPlainText(), "Well B4");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(f.kind.fontPalettePanel()->isHidden());
    // Activating again must bring back the stored raw text, not the "Well B4" that was on show.
    item->setActive(true);
    EXPECT_EQ(edit->toPlainText(), "Well [[{WELL}]]");
}

TEST(TextBoxItem, AReferenceSplitAcrossFormatsIsStillReplaced)
{
    TextBoxes f;
    // The bold tag opens inside the field name, so the first reference is not one unbroken string
    // in the HTML, and a plain search for [[{WELL}]] finds just the second.
    TTemplateLayoutItem* item = f.create({{"HTMLText", "<p>Well [[{WE<b>LL}]]</b> and [[{WELL}]]</p>"}});
    EXPECT_EQ(TextBoxes::edit(item)->toPlainText(), "Well B4 and B4");
    // The stored text stays as typed.
    EXPECT_EQ(item->stringProperty("HTMLText"), "<p>Well [[{WE<b>LL}]]</b> and [[{WELL}]]</p>");
    // Input without references has to come back character for character, so joining can be applied
    // to text of either sort.
    const QString plain = "<p>no references</p>";
    EXPECT_EQ(TWidgetCreatorTextEdit::joinSplitReferences(plain), plain);
}

TEST(TextBoxItem, ValuesAreShownAsTextNotAsMarkup)
{
    TextBoxes f;
    // If this value were put into the HTML unescaped, the tags would be parsed and the plain text
    // would read "x & y".
    f.workspace.setFieldValue("{SAMPLE}", "<b>x</b> & y");
    TTemplateLayoutItem* item = f.create({{"HTMLText", "<p>[[{SAMPLE}]]</p>"}});
    EXPECT_EQ(TextBoxes::edit(item)->toPlainText(), "<b>x</b> & y");
}

TEST(TextBoxItem, AnAutofilledTableOfThreeRowsAndTwoColumnsHasSixCellsFilledRowByRow)
{
    TSimpleTextEdit edit;
    edit.slotSetEditing(true);
    // The arguments are rows, columns, cell padding, cell spacing and border width. The callback
    // gets zero-based indices and adds 1, so the last cell, r = 2 and c = 1, holds [[A3:S2]].
    edit.insertCellTable(3, 2, 4, 1, 2, [](int r, int c) { return QStringLiteral("[[A%1:S%2]]").arg(r + 1).arg(c + 1); });
    QTextTable* table = nullptr;
    // Keeps the first table found; later frames do not replace it.
    for (QTextFrame* frame : edit.document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(table->format().border(), 2);
    EXPECT_EQ(table->format().cellPadding(), 4);
    EXPECT_EQ(table->format().cellSpacing(), 1);
    EXPECT_EQ(table->format().alignment(), Qt::AlignHCenter);
    QStringList cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
        {
            // Selecting from the first to the last position within the cell reads its content
            // without touching the neighbouring cells.
            QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
            cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText();
        }
    EXPECT_EQ(cells, (QStringList{"[[A1:S1]]", "[[A1:S2]]", "[[A2:S1]]", "[[A2:S2]]", "[[A3:S1]]", "[[A3:S2]]"}));
}

TEST(TextBoxItem, SelectingFormattedTextSetsThePaletteWithoutChangingTheText)
{
    TextBoxes f;
    TTemplateLayoutItem* item = f.create(
        {{"HTMLText", "<p>plain <span style=\"font-size:14pt; font-weight:700; color:#ff0000;\">Hot</span></p>"}});
    item->setActive(true);
    TSimpleTextEdit* edit = TextBoxes::edit(item);
    const QString before = edit->toHtml();
    QTextCursor cursor = edit->textCursor();
    // In "plain Hot" the H is at position 6, so 7 to 9 selects "ot", which lies wholly inside the
    // formatted span.
    cursor.setPosition(7);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    TRTFPalette* palette = f.kind.fontPalette();
    EXPECT_TRUE(palette->isBold());
    EXPECT_FALSE(palette->isItalic());
    EXPECT_EQ(palette->currentFontSize(), 14);
    EXPECT_EQ(palette->currentTextColor(), QColor(Qt::red));
    // Loading the cursor's format into the palette must not send it back as an edit. Equal HTML
    // before and after shows that nothing was applied.
    EXPECT_EQ(edit->toHtml(), before);

    // The palette formats the selection.
    emit palette->signalItalicChanged(true);
    EXPECT_TRUE(edit->textCursor().charFormat().fontItalic());
    // The bold signal is sent once the item is inactive, and the italics applied while it was
    // active must still be in the stored HTML.
    item->setActive(false);
    emit palette->signalBoldChanged(false);
    EXPECT_TRUE(item->stringProperty("HTMLText").contains("italic"));
}

TEST(TextBoxItem, ALockedItemCanBeActivatedButStaysReadOnly)
{
    TextBoxes f;
    TTemplateLayoutItem* item = f.create();
    // Editing and read-only are separate states: activation switches editing on even here, while
    // the lock keeps the text from being changed.
    item->setLocked(true);
    item->setActive(true);
    EXPECT_TRUE(TextBoxes::edit(item)->isReadOnly());
    EXPECT_TRUE(TextBoxes::edit(item)->isEditing());
}

TEST(TextBoxItem, PrintingWrapsAtTheWidgetsWidth)
{
    TextBoxes f;
    TTemplateLayoutItem* item =
        f.create({{"HTMLText", "<p>a long line of words that wraps when the box is narrow enough</p>"}});
    QImage narrow(400, 300, QImage::Format_ARGB32);
    QImage wide(400, 300, QImage::Format_ARGB32);
    // Both images are 400 pixels wide and only the widget's width differs, so a difference in
    // drawn height comes from the widget, not from the paint device.
    for (auto [width, image] : {std::pair{100, &narrow}, std::pair{400, &wide}})
    {
        item->widget()->resize(width, 300);
        image->fill(Qt::white);
        // The painter is local to the loop body, so painting has ended on each image before its
        // pixels are read.
        QPainter painter(image);
        f.kind.printItem(&painter, item);
    }
    EXPECT_GT(inkBottom(narrow), 2 * inkBottom(wide));
    EXPECT_GT(inkBottom(wide), 0);
}

TEST(TextBoxItem, ThePalettesTableButtonInsertsTheAutofillersTableOrNothingWhenCancelled)
{
    TextBoxes f;
    TTemplateLayoutItem* item = f.create();
    item->setActive(true);
    TSimpleTextEdit* edit = TextBoxes::edit(item);
    edit->setStatNames({"Count", "Mean"});
    edit->setWellLocations({"A1", "A2", "A3"});
    // Searches the document anew at each call, so the same lambda serves before and after the
    // insertion.
    auto tables = [edit] {
        QList<QTextTable*> found;
        for (QTextFrame* frame : edit->document()->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                found << table;
        return found;
    };
    {
        // A result of 0 stands for cancelling. The enclosing block ends this handler's lifetime
        // before the accepting one is created.
        TScopedDialogHandler cancel([](TDialogRunner::Request&) { return 0; });
        f.kind.fontPalette()->tableButton()->click();
    }
    EXPECT_TRUE(tables().isEmpty());

    QStringList expected;
    QStringList offered;
    int rows = 0, columns = 0, border = 0;
    // Captures by reference, because what the dialog offers and builds is compared with the
    // document after the click.
    TScopedDialogHandler accept([&](TDialogRunner::Request& request) {
        auto* dialog = qobject_cast<TTemplateTextboxLayoutDialog*>(request.dialog);
        if (!dialog)
            return 0;
        for (int i = 0; i < dialog->form().mStatNameList->count(); ++i)
        {
            offered << dialog->form().mStatNameList->item(i)->text();
            dialog->form().mStatNameList->item(i)->setCheckState(Qt::Checked);
        }
        dialog->form().mBorderWidthSpinner->setValue(3);
        // The cells are built after the boxes are ticked and the border is set, so the counts and
        // texts read next reflect those choices.
        dialog->buildCells();
        rows = dialog->rowCount();
        columns = dialog->columnCount();
        border = dialog->borderWidth();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                expected << dialog->cellText(r, c);
        return 1;
    });
    f.kind.fontPalette()->tableButton()->click();
    EXPECT_EQ(offered, (QStringList{"Count", "Mean"}));
    ASSERT_EQ(tables().size(), 1);
    QTextTable* table = tables().first();
    // With zero rows both cell lists would be empty and would compare equal, so this must hold
    // first.
    ASSERT_GT(rows, 0);
    EXPECT_EQ(table->rows(), rows);
    EXPECT_EQ(table->columns(), columns);
    EXPECT_EQ(table->format().border(), border);
    QStringList cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
            cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText();
        }
    EXPECT_EQ(cells, expected);
}
