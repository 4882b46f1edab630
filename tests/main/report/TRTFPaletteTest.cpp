// The formatting palette: the families it offers, the size list of a family, what it reports and what it
// only shows.
#include "report/TRTFPalette.h"
#include "report/TWidgetCreatorTextEdit.h"

#include "kit/TDialogRunner.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Lists the texts in the order shown, so that comparisons cover the sorting as well as the
// content.
QStringList entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// A list of acceptable fonts works as a filter on the installed families; what it names but the
// system lacks is left out.
TEST(FormattingPalette, OffersOnlyTheAcceptableFamiliesOrSystemWhenNoneIsInstalled)
{
    TRTFPalette palette;
    EXPECT_EQ(palette.windowTitle(), "Formatting");
    EXPECT_EQ(palette.familyBox()->count(), QFontDatabase::families().size());
    palette.slotSetAcceptableFontList({"DejaVu Serif", "DejaVu Sans", "No Such Font"});
    // Given with Serif first but shown sorted, and the first entry becomes the current family.
    EXPECT_EQ(entries(palette.familyBox()), (QStringList{"DejaVu Sans", "DejaVu Serif"}));
    EXPECT_EQ(palette.currentFontFamily(), "DejaVu Sans");
    palette.slotSetAcceptableFontList({"No Such Font"});
    EXPECT_EQ(entries(palette.familyBox()), QStringList{"System"});
    // An empty list lifts the filter and brings all families back, unlike a list in which no name
    // is installed.
    palette.slotSetAcceptableFontList({});
    EXPECT_EQ(palette.familyBox()->count(), QFontDatabase::families().size());
}

// Separates what the user changes from what the program sets: only the first may reach the size
// signal.
TEST(FormattingPalette, AFamilyChangeRebuildsTheSizeListKeepingTheSizeAndIsReported)
{
    TRTFPalette palette;
    palette.slotSetAcceptableFontList({"DejaVu Sans", "DejaVu Serif"});
    palette.slotSetFontSize(14);
    EXPECT_EQ(palette.currentFontSize(), 14);
    // The spies come after the set-up calls, so their counts start from a settled palette.
    QSignalSpy family(&palette, &TRTFPalette::signalFontFamilyChanged);
    QSignalSpy size(&palette, &TRTFPalette::signalFontSizeChanged);
    palette.slotSetFontFamily("DejaVu Serif");
    ASSERT_EQ(family.count(), 1);
    EXPECT_EQ(family.at(0).at(0).toString(), "DejaVu Serif");
    // The family names its upright style "Book": its sizes are those.
    QStringList smooth;
    for (int s : QFontDatabase::smoothSizes("DejaVu Serif", "Book"))
        smooth << QString::number(s);
    ASSERT_FALSE(smooth.isEmpty());
    EXPECT_EQ(entries(palette.sizeBox()), smooth);
    EXPECT_EQ(palette.sizeBox()->currentText(), "14");
    // Refilling the box moves its current index, but the size is still 14, so nothing is reported.
    EXPECT_EQ(size.count(), 0);

    // A user's choice is reported once; setting it from outside is not.
    palette.sizeBox()->setCurrentIndex(palette.sizeBox()->findText("18"));
    ASSERT_EQ(size.count(), 1);
    EXPECT_EQ(size.at(0).at(0).toInt(), 18);
    palette.slotSetFontSize(10);
    EXPECT_EQ(size.count(), 1);
    // A size that is not a whole number is not passed on.
    palette.slotFontSizeChanged("12.5");
    EXPECT_EQ(size.count(), 1);
}

TEST(FormattingPalette, ButtonsReportTheirStatesAndACancelledColourChangesNothing)
{
    TRTFPalette palette;
    QSignalSpy bold(&palette, &TRTFPalette::signalBoldChanged);
    QSignalSpy table(&palette, &TRTFPalette::signalCreateTable);
    QSignalSpy colour(&palette, &TRTFPalette::signalTextColorChanged);
    // A real click, so the button's checked state, the signal's argument and isBold() are compared
    // after the same action.
    palette.boldButton()->click();
    ASSERT_EQ(bold.count(), 1);
    EXPECT_TRUE(bold.at(0).at(0).toBool());
    EXPECT_TRUE(palette.isBold());
    palette.tableButton()->click();
    EXPECT_EQ(table.count(), 1);
    palette.slotSetTextColor(Qt::red);
    EXPECT_EQ(palette.currentTextColor(), QColor(Qt::red));
    {
        QStringList titles;
        TScopedDialogHandler cancel([&](TDialogRunner::Request& request) {
            titles << request.title;
            // 0 is the answer of a dialog that was cancelled.
            return 0;
        });
        palette.colorButton()->click();
        EXPECT_EQ(titles, QStringList{"Choose a text color"});
    }
    // Covers two things: neither setting the colour from outside nor the cancelled dialog reports
    // a change.
    EXPECT_EQ(colour.count(), 0);
    EXPECT_EQ(palette.currentTextColor(), QColor(Qt::red));
    palette.slotSetTableButtonVisible(false);
    // The palette itself is never shown, so isVisible() would be false in any case; isHidden()
    // tells whether the button was hidden on purpose.
    EXPECT_TRUE(palette.tableButton()->isHidden());
}

TEST(FormattingPalette, TheSupportedFontsFileIsReadLineByLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SupportedFonts.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Holds both kinds of line end, an empty line and a last line without an end. The file is not
    // opened in text mode, so the bytes stay as written.
    file.write("DejaVu Sans\r\nDejaVu Serif\n\nLast");
    file.close();
    EXPECT_EQ(readTextLines(path), (QStringList{"DejaVu Sans", "DejaVu Serif", "", "Last"}));
    EXPECT_TRUE(readTextLines(dir.filePath("missing.txt")).isEmpty());
}
