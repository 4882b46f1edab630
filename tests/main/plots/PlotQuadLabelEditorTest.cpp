// The corner-label editor: its form and texts, accepting and cancelling, and running it through the dialog runner.
#include "kit/TDialogRunner.h"
#include "plots/TPlotQuadLabelEditor.h"
#include "stats/TStatTextEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace
{
// The four texts differ from each other, so a mix-up of corners shows. This one also has a line
// break and a [[...]] reference, which must come through as plain text.
const QString kTopLeft = QStringLiteral("TL [[MyStat]]\nsecond line");
const QString kTopRight = QStringLiteral("TR");
const QString kBottomLeft = QString();
const QString kBottomRight = QStringLiteral("BR [[B02:Count]]");

// Google Test builds a new fixture for each test, so each starts with an editor that holds the
// original texts.
struct TEditorFixture : ::testing::Test
{
    TPlotQuadLabelEditor editor{nullptr, kTopLeft, kTopRight, kBottomLeft, kBottomRight};

    // Lists the editors in the order of the constructor's texts: top left, top right, bottom left,
    // bottom right.
    QList<TStatTextEdit*> editors() const
    {
        return {editor.mQuadText_TL, editor.mQuadText_TR, editor.mQuadText_BL, editor.mQuadText_BR};
    }
    // Changes each corner, filling the one that was empty and clearing one that had text, so an
    // edit that is not taken over shows in any of them.
    void typeNewTexts()
    {
        editor.mQuadText_TL->setPlainText(QStringLiteral("new TL\nline 2"));
        editor.mQuadText_TR->setPlainText(QStringLiteral("new TR"));
        editor.mQuadText_BL->setPlainText(QStringLiteral("new BL"));
        editor.mQuadText_BR->setPlainText(QString());
    }
};

TEST_F(TEditorFixture, EachTextStartsInItsOwnEditor)
{
    EXPECT_EQ(editor.mQuadText_TL->toPlainText(), kTopLeft);
    EXPECT_EQ(editor.mQuadText_TR->toPlainText(), kTopRight);
    EXPECT_EQ(editor.mQuadText_BL->toPlainText(), kBottomLeft);
    EXPECT_EQ(editor.mQuadText_BR->toPlainText(), kBottomRight);
}

TEST_F(TEditorFixture, OkReadsTheFourEditedTexts)
{
    typeNewTexts();
    // Clicks the real button instead of calling accept(), so the connection from the button box to
    // the dialog is tested too.
    editor.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.topLeftText(), QStringLiteral("new TL\nline 2"));
    EXPECT_EQ(editor.topRightText(), QStringLiteral("new TR"));
    EXPECT_EQ(editor.bottomLeftText(), QStringLiteral("new BL"));
    EXPECT_EQ(editor.bottomRightText(), QString());
}

// The editors still hold the new texts after the click, so the text getters must not simply read
// the editors: only accepting takes the edits over.
TEST_F(TEditorFixture, CancelKeepsTheTextsItWasGiven)
{
    typeNewTexts();
    editor.buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(editor.topLeftText(), kTopLeft);
    EXPECT_EQ(editor.topRightText(), kTopRight);
    EXPECT_EQ(editor.bottomLeftText(), kBottomLeft);
    EXPECT_EQ(editor.bottomRightText(), kBottomRight);
}

TEST_F(TEditorFixture, TabMovesTheFocusInsteadOfInsertingATab)
{
    editor.show();
    // focusWidget() gives a widget only while the application has an active window, so the dialog
    // is shown and made active first.
    QApplication::setActiveWindow(&editor);
    editor.mQuadText_TL->setFocus();
    // Without this the later check that the focus has moved could pass with the focus never having
    // been there.
    ASSERT_EQ(QApplication::focusWidget(), editor.mQuadText_TL);
    QTest::keyClick(editor.mQuadText_TL, Qt::Key_Tab);
    EXPECT_EQ(editor.mQuadText_TL->toPlainText(), kTopLeft);
    EXPECT_NE(QApplication::focusWidget(), editor.mQuadText_TL);
    for (TStatTextEdit* text : editors())
        EXPECT_TRUE(text->tabChangesFocus()) << text->objectName().toStdString();
}

// The lists are compared as a whole, so the names must arrive in the same order and with signs
// such as "%" kept.
TEST_F(TEditorFixture, StatNamesReachAllFourEditors)
{
    const QStringList names = {QStringLiteral("Count"), QStringLiteral("%Gated")};
    editor.setStatNames(names);
    for (TStatTextEdit* text : editors())
        EXPECT_EQ(text->statWords(), names) << text->objectName().toStdString();
}

TEST_F(TEditorFixture, FormHasItsNamesPlacesSizeAndTexts)
{
    EXPECT_EQ(editor.objectName(), QStringLiteral("TPlotQuadLabelEditorClass"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit Plot Corner Labels"));
    EXPECT_EQ(editor.minimumSize(), QSize(480, 300));
    EXPECT_EQ(editor.size(), QSize(480, 300));
    EXPECT_EQ(editor.gridLayout->objectName(), QStringLiteral("gridLayout"));

    // One row of the expected form: the widget, its object name, its cell and width in the grid,
    // and its tool tip. The label and the button box span both columns, the text editors one each.
    struct Place
    {
        QWidget* widget;
        const char* name;
        int row, column, columnSpan;
        const char* toolTip;
    };
    const Place places[] = {
        {editor.mQuadText_TL, "mQuadText_TL", 0, 0, 1,
         "The text in this box will be displayed in the top left corner of the plot"},
        {editor.mQuadText_TR, "mQuadText_TR", 0, 1, 1,
         "The text in this box will be displayed in the top right corner of the plot"},
        {editor.mQuadText_BL, "mQuadText_BL", 1, 0, 1,
         "The text in this box will be displayed in the bottom left corner of the plot"},
        {editor.mQuadText_BR, "mQuadText_BR", 1, 1, 1,
         "The text in this box will be displayed in the bottom right corner of the plot"},
        {editor.label, "label", 2, 0, 2, ""},
        {editor.buttonBox, "buttonBox", 3, 0, 2, ""},
    };
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.name);
        EXPECT_EQ(place.widget->objectName(), QString::fromLatin1(place.name));
        // These starting values match no expected place, so a widget that is not in the grid fails
        // the checks.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        editor.gridLayout->getItemPosition(editor.gridLayout->indexOf(place.widget), &row, &column, &rowSpan,
                                           &columnSpan);
        EXPECT_EQ(row, place.row);
        EXPECT_EQ(column, place.column);
        EXPECT_EQ(rowSpan, 1);
        EXPECT_EQ(columnSpan, place.columnSpan);
        EXPECT_EQ(place.widget->toolTip(), QString::fromLatin1(place.toolTip));
    }
    EXPECT_EQ(editor.buttonBox->orientation(), Qt::Horizontal);
    EXPECT_EQ(editor.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The label's HTML goes through a text document, so that the wording is compared without
    // depending on the markup around it.
    QTextDocument tips;
    tips.setHtml(editor.label->text());
    EXPECT_EQ(tips.toPlainText(),
              QStringLiteral("Tips:\n"
                             "  Enter text to display in each corner of the plot. You may use multiple lines.\n"
                             "  Right-click to obtain a list of the available stat names, Ctrl+right click for "
                             "well-specific stats.\n"
                             "  [[MyStat]] references the value of MyStat for the current sample.\n"
                             "  [[B02:MyStat]] references the value of MyStat for the sample in well B02.\n"
                             "  [[TUBE04:MyStat]] references the value of MyStat for Tube 04."));
    EXPECT_EQ(editor.label->textFormat(), Qt::RichText);
    EXPECT_TRUE(tips.begin().begin().fragment().charFormat().font().bold()); // "Tips:"
    // Font name and size are lost in the plain text, so they are looked for in the HTML itself.
    EXPECT_TRUE(editor.label->text().contains(QStringLiteral("Arial Narrow")));
    EXPECT_TRUE(editor.label->text().contains(QStringLiteral("font-size:8pt")));
}

// The handler takes the place of the user: it edits the dialog and returns its result, 1 for
// accepted and 0 for cancelled. editTexts() turns these into the texts or an empty optional.
TEST(PlotQuadLabelEditor, RunsThroughTheDialogRunnerAndGivesTheTextsOnlyWhenAccepted)
{
    const TPlotQuadLabelEditor::Texts given{kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    const QStringList names = {QStringLiteral("Count")};
    {
        // Title and names are copied out inside the handler, as the test gets at the dialog only
        // there. The block ends the handler's life before the next one is set up.
        QStringList seenNames;
        QString seenTitle;
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                seenTitle = request.title;
                auto* editor = qobject_cast<TPlotQuadLabelEditor*>(request.dialog);
                // A dialog of another type is answered as cancelled, so the test fails at
                // has_value() instead of using a null pointer.
                if (!editor)
                    return 0;
                seenNames = editor->mQuadText_BR->statWords();
                editor->mQuadText_TR->setPlainText(QStringLiteral("edited"));
                return 1;
            });
        const auto texts = TPlotQuadLabelEditor::editTexts(nullptr, given, names);
        EXPECT_EQ(seenTitle, QStringLiteral("Edit Plot Corner Labels"));
        EXPECT_EQ(seenNames, names);
        ASSERT_TRUE(texts.has_value());
        // Only the top right text was edited, so the other three must come back as they were
        // given.
        EXPECT_EQ(*texts, (TPlotQuadLabelEditor::Texts{kTopLeft, QStringLiteral("edited"), kBottomLeft,
                                                        kBottomRight}));
    }
    {
        TScopedDialogHandler handler(
            [](TDialogRunner::Request& request)
            {
                // Edits a text before cancelling, to show that the edit does not get out.
                if (auto* editor = qobject_cast<TPlotQuadLabelEditor*>(request.dialog))
                    editor->mQuadText_TL->setPlainText(QStringLiteral("thrown away"));
                return 0;
            });
        EXPECT_FALSE(TPlotQuadLabelEditor::editTexts(nullptr, given, names).has_value());
    }
}
} // namespace
