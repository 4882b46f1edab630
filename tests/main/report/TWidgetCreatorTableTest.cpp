// The table item: its fills in both modes, the stored line order and column widths, the copy text and
// the cell keys.
#include "ReportItemsFixture.h"

#include "report/TSimpleTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextTable>

#include <gtest/gtest.h>

namespace
{
// The order matters to the tests below: without a PropertyList, column 0 holds the statistic's
// name, column 1 its value and column 3 its unit.
const QStringList kNine = {"StatName", "Value", "Metric", "Units", "MarkerName", "Quad", "Parameter", "Gate",
                           "Expression"};

// The text of every cell of the first table in the document, row by row.
QList<QStringList> textTableCells(QTextEdit* edit, QTextTable** found = nullptr)
{
    // Stays empty when the document has no table, and found is then left unchanged.
    QList<QStringList> rows;
    QTextFrame* root = edit->document()->rootFrame();
    // A QTextTable is a kind of QTextFrame, so tables turn up among the root's child frames and
    // the cast passes over frames of other kinds. The loop ends at the first table.
    for (QTextFrame* frame : root->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
        {
            if (found)
                *found = table;
            for (int r = 0; r < table->rows(); ++r)
            {
                QStringList row;
                for (int c = 0; c < table->columns(); ++c)
                {
                    QTextTableCell cell = table->cellAt(r, c);
                    QTextCursor cursor = cell.firstCursorPosition();
                    // Selects from the first to the last position of the cell, which gives its
                    // text without its neighbours'.
                    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    row << cursor.selectedText();
                }
                rows << row;
            }
            break;
        }
    return rows;
}
} // namespace

// Creation fills the table at once and, in table mode, writes the choices and defaults it used
// back into the item. The item then no longer depends on those defaults.
TEST(TableItem, ANewItemShowsEveryStatisticAsARowAndTheNinePropertiesInTemplateOrderAndStoresBoth)
{
    TableFixture f;
    TTemplateLayoutItem* item = f.create();
    ASSERT_NE(item, nullptr);
    auto* table = TableFixture::table(item);
    EXPECT_EQ(item->stringListProperty("StatList"), (QStringList{"Count", "%Gated", "Mean"}));
    EXPECT_EQ(item->stringListProperty("PropertyList"), kNine);
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 9);
    EXPECT_EQ(TableFixture::horizontalLabels(table), kNine);
    EXPECT_EQ(table->item(0, 0)->text(), "Count");
    EXPECT_EQ(table->item(0, 1)->text(), "1234");
    EXPECT_EQ(table->item(1, 1)->text(), "12.50");
    EXPECT_EQ(table->item(2, 1)->text(), "5.00E-04");
    EXPECT_EQ(table->item(1, 3)->text(), "%");
    EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Every key with a default is stored after the first fill.
    for (const char* key : {"StatsAsRows.bool", "ShowRowHeader.bool", "ShowColumnHeader.bool", "ExtraStatCount",
                            "ExtraPropertyCount", "FontName", "FontSize", "FontColor", "FontBold", "FontItalic"})
        EXPECT_TRUE(item->hasProperty(key)) << key;
    EXPECT_EQ(item->stringProperty("FontName"), "Arial");
    // The kind names just the keys that the item now holds, and in the same order.
    EXPECT_EQ(f.kind.propertyNames(item), item->properties().keys());
}

// Zero stays in fixed notation although 0.0005 does not, 1234.5 is still fixed while 10000.0 is
// scientific, and an integer is written without decimals.
TEST(TableItem, ValuesAreWrittenInFixedOrScientificNotationByMagnitude)
{
    TableFixture f;
    const std::pair<QVariant, QString> cases[] = {
        {0.0005, "5.00E-04"}, {0.0, "0.00"}, {1234.5, "1234.50"}, {10000.0, "1.00E+04"}, {42, "42"}};
    for (const auto& [value, text] : cases)
    {
        // The value must be set before the item is created, because creation is what fills the
        // cells. Each case therefore makes a new item.
        f.setValue("Count", value);
        TTemplateLayoutItem* item = f.create();
        EXPECT_EQ(TableFixture::table(item)->item(0, 1)->text(), text) << value.toString().toStdString();
    }
}

// In text mode the lists stay empty and an empty list means every line, in contrast to table mode,
// where the first fill stores them.
TEST(TableItem, TextModeShowsTheSameTableWithoutStoringAChoiceAndAlignsValuesOnTheDecimalPoint)
{
    TableFixture f(true);
    f.setValue("Count", 1234.5);
    f.setValue("%Gated", 7);
    TTemplateLayoutItem* item = f.create({{"FixedAspectRatioAlignment", "132"}});
    auto* edit = qobject_cast<TSimpleTextEdit*>(item->widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(item->stringListProperty("StatList").isEmpty());
    EXPECT_TRUE(item->stringListProperty("PropertyList").isEmpty());
    QTextTable* table = nullptr;
    const QList<QStringList> cells = textTableCells(edit, &table);
    // One row of property labels and three rows of statistics. The labels are part of the text
    // table, so statistic rows start at 1 here and at 0 in the table widget.
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells.at(0), kNine);
    EXPECT_EQ(cells.at(1).at(0), "Count");
    // Values are padded on the left until the decimal point stands at index 8: four spaces and
    // 1234, or seven spaces and the single digit of 5.00E-04.
    EXPECT_EQ(cells.at(1).at(1), "    1234.50");
    EXPECT_EQ(cells.at(2).at(1), "       7");
    EXPECT_EQ(cells.at(3).at(1), "       5.00E-04");
    for (int r = 1; r < 4; ++r)
    {
        const QString value = cells.at(r).at(1);
        // A value without a point counts as ending where the point would be: seven spaces and the
        // digit 7 have length 8.
        const qsizetype point = value.contains('.') ? value.indexOf('.') : value.size();
        EXPECT_EQ(point, 8) << value.toStdString();
    }
    const QTextCharFormat valueFormat = table->cellAt(1, 1).firstCursorPosition().charFormat();
    // Padding with spaces lines up the points only when every character has the same width.
    EXPECT_TRUE(valueFormat.fontFixedPitch());
    EXPECT_EQ(table->format().border(), 1);
    EXPECT_EQ(table->format().cellPadding(), 2);
    // The stored 132 is 4 plus 128, horizontal and vertical centre together.
    EXPECT_EQ(table->format().alignment(), Qt::AlignCenter);
}

// Typed text must not be read as markup. If it were, the tags would turn into a bold x and the
// entity into a plain ampersand.
TEST(TableItem, HandFilledTextIsShownAsTextInBothModes)
{
    for (bool textMode : {false, true})
    {
        TableFixture f(textMode);
        TTemplateLayoutItem* item = f.create({{"StatList", "Count"},
                                              {"PropertyList", "Value"},
                                              {"ExtraStatCount", "1"},
                                              {"Value-Stat_ExtraStatName_1\nProp_Value", "<b>x</b> &amp;"}});
        if (textMode)
        {
            const auto cells = textTableCells(qobject_cast<QTextEdit*>(item->widget()));
            ASSERT_EQ(cells.size(), 3);
            // Row 0 holds the labels and row 1 Count, so the extra line is row 2. In the table
            // widget the labels are a header and the same line is row 1.
            EXPECT_EQ(cells.at(2).at(0), "<b>x</b> &amp;");
        }
        else
            EXPECT_EQ(TableFixture::table(item)->item(1, 0)->text(), "<b>x</b> &amp;");
    }
}

// With the axes swapped, the property labels move to the vertical header and the columns, one for
// each of the three statistics, have empty labels.
TEST(TableItem, StatisticsAsColumnsPutThePropertyLabelsInTheRowHeaderAndCopyStartsWithBlankLabels)
{
    TableFixture f;
    TTemplateLayoutItem* item = f.create({{"StatsAsRows.bool", "false"}, {"PropertyList", "StatName||\n||Value"}});
    auto* table = TableFixture::table(item);
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->verticalHeaderItem(1)->text(), "Value");
    EXPECT_EQ(TableFixture::horizontalLabels(table), (QStringList{"", "", ""}));
    QAction* copy = table->actions().value(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy");
    copy->trigger();
    // The first line is the three empty column labels joined by two tabs. The two rows follow,
    // each ended by a line break, and the property labels of the row header are not copied.
    EXPECT_EQ(QApplication::clipboard()->text(), "\t\t\nCount\t%Gated\tMean\n1234\t12.50\t5.00E-04\n");
}

// A CustomPropertyName key changes the label that the table widget shows. The text rendering keeps
// the property's own name.
TEST(TableItem, ARenamedValueHeaderShowsInTheTableButNotInTheTextRendering)
{
    for (bool textMode : {false, true})
    {
        TableFixture f(textMode);
        TTemplateLayoutItem* item = f.create({{"CustomPropertyName_Value", "Result"}});
        if (textMode)
            EXPECT_EQ(textTableCells(qobject_cast<QTextEdit*>(item->widget())).at(0).at(1), "Value");
        else
            EXPECT_EQ(TableFixture::table(item)->horizontalHeaderItem(1)->text(), "Result");
    }
}

// Entry i of StatOrder is the position of line i, not the line shown at position i. In the first
// case Count goes to position 2, %Gated to 0 and Mean to 1, which reads %Gated, Mean, Count. The
// other lists are ignored as a whole: one is too short, one uses position 0 twice and one names
// position 7 of three lines.
TEST(TableItem, AStoredLineOrderIsUsedOnlyWhenItPlacesEveryLineOnce)
{
    const std::pair<QString, QStringList> cases[] = {
        {"2||\n||0||\n||1", {"%Gated", "Mean", "Count"}},
        {"1||\n||0", {"Count", "%Gated", "Mean"}},
        {"0||\n||0||\n||1", {"Count", "%Gated", "Mean"}},
        {"0||\n||1||\n||7", {"Count", "%Gated", "Mean"}},
    };
    for (const auto& [order, expected] : cases)
        for (bool textMode : {false, true})
        {
            TableFixture f(textMode);
            TTemplateLayoutItem* item = f.create({{"StatOrder", order}});
            QStringList shown;
            if (textMode)
            {
                const auto cells = textTableCells(qobject_cast<QTextEdit*>(item->widget()));
                // Starts at 1 to pass over the row of labels.
                for (int r = 1; r < cells.size(); ++r)
                    shown << cells.at(r).at(0);
            }
            else
            {
                auto* table = TableFixture::table(item);
                // item() takes a logical row, so the position on screen is translated first.
                // Without that step the stored order would not show.
                for (int v = 0; v < table->rowCount(); ++v)
                    shown << table->item(table->verticalHeader()->logicalIndex(v), 0)->text();
            }
            EXPECT_EQ(shown, expected) << order.toStdString() << (textMode ? " text" : " table");
        }
}

// Shares are percentages of the viewport, not of the whole widget, and rounding must not leave a
// gap or an overlap at the right edge.
TEST(TableItem, ColumnSharesOfTheViewportWidthGiveTheLastColumnTheRest)
{
    TableFixture f;
    TTemplateLayoutItem* item = f.create({{"PropertyList", "StatName||\n||Value||\n||Units"},
                                          {"ColumnWidthsPercent", "25||\n||25||\n||50"},
                                          {"ShowRowHeader.bool", "false"}});
    auto* table = TableFixture::table(item);
    f.workspace.show();
    table->show();
    table->resize(600, 200);
    // The widget is wider than its viewport by its frame and whatever stands beside the cells.
    // Adding that difference, measured after the first resize, makes the viewport exactly 401
    // wide.
    table->resize(401 + table->width() - table->viewport()->width(), 200);
    ASSERT_EQ(table->viewport()->width(), 401);
    f.kind.slotApplyColumnWidths(item);
    // 25 percent of 401 is 100.25, cut to 100 for each of the first two columns. The last one gets
    // 401 - 200 = 201 rather than its own half, so the three fill the viewport.
    EXPECT_EQ(table->columnWidth(0), 100);
    EXPECT_EQ(table->columnWidth(1), 100);
    EXPECT_EQ(table->columnWidth(2), 201);

    // A list of another length is ignored.
    item->setStringProperty("ColumnWidthsPercent", "50||\n||50");
    // The width of 30 is set by hand so that the next call would visibly change it if it used the
    // two shares for three columns.
    table->setColumnWidth(0, 30);
    f.kind.slotApplyColumnWidths(item);
    EXPECT_EQ(table->columnWidth(0), 30);

    // Read back as shares.
    f.kind.slotReadColumnWidths(item);
    const QList<float> shares = item->floatListProperty("ColumnWidthsPercent");
    ASSERT_EQ(shares.size(), 3);
    // 30 of 401 is about 7.48 percent.
    EXPECT_NEAR(shares.at(0), 30 * 100.0 / 401, 1e-3);
}

// A share is a column's width divided by the viewport's, which has no meaning at width 0. Reading
// the widths in that state must keep the stored list.
TEST(TableItem, AViewportWithoutWidthLeavesTheStoredWidthsAlone)
{
    TableFixture f;
    TTemplateLayoutItem* item = f.create({{"ColumnWidthsPercent", "10||\n||90"}});
    auto* table = TableFixture::table(item);
    // Collapsed while hidden.
    table->resize(0, 0);
    f.kind.slotReadColumnWidths(item);
    EXPECT_EQ(item->stringProperty("ColumnWidthsPercent"), "10||\n||90");
}

// An identity may itself contain text that looks like a placeholder. Filling in the statistic
// first and the property in a second pass could replace the %2 inside A%2B, so both have to go in
// together.
TEST(TableItem, CellKeysSubstituteBothIdentitiesOnce)
{
    EXPECT_EQ(TWidgetCreatorTable::cellKey("Count", "Value"), "Value-Stat_Count\nProp_Value");
    EXPECT_EQ(TWidgetCreatorTable::cellKey("A%2B", "ExtraPropertyName_1"), "Value-Stat_A%2B\nProp_ExtraPropertyName_1");
    EXPECT_EQ(TWidgetCreatorTable::cellKey("%1", "%2"), "Value-Stat_%1\nProp_%2");
    EXPECT_EQ(TWidgetCreatorTable::nameAt({"A", "B"}, 1, "ExtraStatName_%1"), "B");
    // An index past the chosen names counts on into the extra lines, numbered from 1: index 3
    // minus 2 names, plus 1, gives 2.
    EXPECT_EQ(TWidgetCreatorTable::nameAt({"A", "B"}, 3, "ExtraStatName_%1"), "ExtraStatName_2");
}

// A stored statistic that cannot be found keeps its row with an empty value, and its name stays in
// StatList, so the user's choice is not lost while no template is there.
TEST(TableItem, WithoutATemplateComputedCellsAreEmptyAndAMissingStatisticKeepsItsLine)
{
    TableFixture f;
    f.kind.stats = nullptr;
    TTemplateLayoutItem* item = f.create({{"StatList", "Gone"}, {"PropertyList", "Value"}});
    auto* table = TableFixture::table(item);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "");
    EXPECT_EQ(item->stringListProperty("StatList"), QStringList{"Gone"});
}

// The four parts of FontColor, 255, 0, 0 and 255, must equal opaque red, because comparing two
// QColor values includes the alpha.
TEST(TableItem, FontKeysGiveTheTableFont)
{
    TableFixture f;
    TTemplateLayoutItem* item = f.create({{"FontName", "DejaVu Sans"},
                                          {"FontSize", "14"},
                                          {"FontBold", "true"},
                                          {"FontColor", "255||\n||0||\n||0||\n||255"}});
    QTableWidgetItem* cell = TableFixture::table(item)->item(0, 1);
    EXPECT_EQ(cell->font().family(), "DejaVu Sans");
    EXPECT_EQ(cell->font().pointSize(), 14);
    EXPECT_EQ(cell->font().weight(), QFont::Bold);
    EXPECT_EQ(cell->foreground().color(), QColor(Qt::red));
    // A font list without Arial gives its first entry as the default.
    f.kind.setAcceptableFontList({"DejaVu Serif", "DejaVu Sans"});
    EXPECT_EQ(f.kind.defaultFontFamily(), "DejaVu Serif");
}

// Checks the alignment in the printed output itself: the item is printed to a PDF, pdftotext turns
// the page into fixed columns, and the decimal points of two rows must fall on the same character.
// The test is skipped where the tool is not installed.
TEST(TableItem, PrintedInTextModeTheValuesStandOnTheDecimalPointInThePdfText)
{
    const QString pdftotext = QStringLiteral("/usr/bin/pdftotext");
    if (!QFile::exists(pdftotext))
        GTEST_SKIP() << "no pdftotext";
    TableFixture f(true);
    f.setValue("Count", 1234.5);
    f.setValue("%Gated", 7.25);
    f.setValue("Mean", 98765.4);
    TTemplateLayoutItem* item = f.create({{"PropertyList", "StatName||\n||Value||\n||Units"}});
    item->widget()->resize(500, 200);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    {
        // The writer must be gone before the file is read, since its destruction completes the
        // PDF. The painter is declared after it and so ends first.
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        QPainter painter(&writer);
        f.kind.printItem(&painter, item);
    }
    // The layout's columns at the pitch of the value font, in points.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(10);
    QPdfWriter probe(dir.filePath("probe.pdf"));
    probe.setResolution(96);
    // The probe has the same 96 dots per inch as the printed page, so the advance in pixels times
    // 72/96 is in points: 8 pixels would be 6 points.
    const double pitch = QFontMetricsF(mono, &probe).horizontalAdvance(QLatin1Char('0')) * 72.0 / 96.0;
    QProcess text;
    // The -fixed option takes the column width in points. Any other pitch could shift the points
    // by a column though the page is right.
    text.start(pdftotext, {"-layout", "-fixed", QString::number(pitch, 'f', 3), pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
    QList<qsizetype> points;
    for (const QString& line : lines)
        for (const char* stat : {"Count", "%Gated"})
            if (line.trimmed().startsWith(QLatin1String(stat)))
                points << line.indexOf('.');
    // Only the Count and %Gated rows are collected, one line of output for each.
    ASSERT_EQ(points.size(), 2) << lines.join('\n').toStdString();
    // indexOf gives -1 for a line without a point, and two such lines would pass the equality
    // check below.
    EXPECT_GT(points.at(0), 0);
    EXPECT_EQ(points.at(0), points.at(1)) << lines.join('\n').toStdString();
}

// A value of the bound sample takes precedence over the template's, one statistic at a time, and
// is formatted in the same way: 2.5 becomes 2.50 and the integer 77 stays without decimals.
TEST(TableItem, AWorkspaceBoundToASampleShowsThatSamplesValuesInBothModes)
{
    for (bool textMode : {false, true})
    {
        TableFixture f(textMode);
        // The sample and its values are set before the item is created, so that the first fill
        // already uses them.
        f.workspace.well = "C5";
        f.workspace.values = {{"Count", 77}, {"Mean", 2.5}};
        TTemplateLayoutItem* item = f.create({{"PropertyList", "StatName||\n||Value"}});
        QStringList values;
        if (textMode)
        {
            const auto cells = textTableCells(qobject_cast<QTextEdit*>(item->widget()));
            // The row of labels is passed over, and trimming removes the spaces that align the
            // values, so both modes give the same list.
            for (int r = 1; r < cells.size(); ++r)
                values << cells.at(r).at(1).trimmed();
        }
        else
            for (int r = 0; r < 3; ++r)
                values << TableFixture::table(item)->item(r, 1)->text();
        // %Gated has no value of the sample: the template's stands.
        EXPECT_EQ(values, (QStringList{"77", "12.50", "2.50"})) << textMode;
    }
}
