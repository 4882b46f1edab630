// Editing a table item in place: typed cells, header labels, adding and removing lines, stale cells, the
// lock and what activation loads into the palettes.
#include "ReportItemsFixture.h"

#include "kit/TFloatingPanel.h"
#include "report/TRTFPalette.h"
#include "stats/TTablePalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// Adds to the table fixture what editing needs: an item that is active. The kind's slots and
// palettes work on its current item, which activation sets and deactivation clears, so a test
// calls activate() first and then drives the kind, the palette or the table's own signals. Results
// are read back from the item's stored properties and from the refilled table.
struct Edited : TableFixture
{
    TTemplateLayoutItem* activate(const TPropertyMap& properties)
    {
        TTemplateLayoutItem* item = create(properties);
        item->setActive(true);
        return item;
    }

    // The first list widget inside the table palette, or null when there is none. Its entries
    // stand in the order Count, %Gated, Mean, so the tests address a statistic by its index.
    QListWidget* statList() { return kind.tablePalette()->findChildren<QListWidget*>().value(0); }
};

// The row and column are logical indexes, not positions on screen, and the cell must exist because
// its pointer is used unchecked.
Qt::ItemFlags flagsAt(TTemplateLayoutItem* item, int row, int column)
{
    return TableFixture::table(item)->item(row, column)->flags();
}
} // namespace

// Follows one item through activation and deactivation, to show that loading the palettes from the
// item does not change the item and that both panels are hidden again afterwards.
TEST(TableItemEditing, ActivationShowsThePalettesLoadsThemAndAddsTheTableCommands)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"FontSize", "12"}, {"FontBold", "true"}, {"ShowRowHeader.bool", "false"}});
    auto* rowHeader = f.kind.tablePalette()->findChild<QCheckBox*>("mShowRowHeaderCB");
    ASSERT_NE(rowHeader, nullptr);
    EXPECT_FALSE(rowHeader->isChecked());
    EXPECT_EQ(item->stringProperty("ShowRowHeader.bool"), "false");
    EXPECT_EQ(f.kind.currentItem(), item);
    EXPECT_FALSE(f.kind.tablePalettePanel()->isHidden());
    EXPECT_FALSE(f.kind.fontPalettePanel()->isHidden());
    EXPECT_EQ(f.kind.tablePalettePanel()->windowTitle(), "Table Palette");
    EXPECT_EQ(f.kind.fontPalettePanel()->windowTitle(), "Table Font");
    QStringList menu;
    for (QAction* action : TableFixture::table(item)->actions())
        menu << action->text();
    // Copy belongs to the table itself, and the other four commands come with activation. After
    // deactivation a single action is left.
    EXPECT_EQ(menu, (QStringList{"Copy", "Add New Row", "Add New Column", "Delete Row", "Delete Column"}));
    EXPECT_EQ(f.kind.fontPalette()->currentFontSize(), 12);
    EXPECT_TRUE(f.kind.fontPalette()->isBold());
    ASSERT_EQ(f.statList()->count(), 3);
    EXPECT_EQ(f.statList()->item(0)->checkState(), Qt::Checked);
    // Loading the palettes wrote nothing back.
    EXPECT_EQ(item->stringProperty("FontSize"), "12");

    item->setActive(false);
    EXPECT_EQ(f.kind.currentItem(), nullptr);
    EXPECT_TRUE(f.kind.tablePalettePanel()->isHidden());
    EXPECT_EQ(TableFixture::table(item)->actions().size(), 1);
    EXPECT_TRUE(item->hasProperty("StatOrder"));
    EXPECT_TRUE(item->hasProperty("PropertyOrder"));
}

TEST(TableItemEditing, TextTypedIntoAnExtraCellIsStoredAndComputedCellsStayReadOnly)
{
    // Empty lists at activation: the activation's own refill chooses every line, whose cells are computed.
    Edited f;
    // With no StatList or PropertyList given, the three statistics and nine properties of the
    // template are all chosen, so the columns 0 to 8 are computed.
    TTemplateLayoutItem* item = f.activate({});
    auto* table = TableFixture::table(item);
    ASSERT_EQ(table->columnCount(), 9);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            EXPECT_FALSE(flagsAt(item, r, c) & Qt::ItemIsEditable) << r << "," << c;
    // setText works on a read-only cell too, so the flag alone does not stop this change. The kind
    // must still store nothing for a computed cell.
    table->item(0, 1)->setText("lost");
    EXPECT_FALSE(item->hasProperty("Value-Stat_Count\nProp_Value"));

    f.kind.addExtraProperty();
    // The extra property comes after the nine chosen ones, at column 9. Column 8 is still the last
    // computed one.
    ASSERT_EQ(table->columnCount(), 10);
    EXPECT_TRUE(flagsAt(item, 0, 9) & Qt::ItemIsEditable);
    EXPECT_FALSE(flagsAt(item, 0, 8) & Qt::ItemIsEditable);
    table->item(0, 9)->setText("typed");
    // Extra lines are numbered from 1 in the keys: column 9 minus 9 chosen properties, plus 1,
    // gives ExtraPropertyName_1. Row 0 is the statistic Count.
    EXPECT_EQ(item->stringProperty("Value-Stat_Count\nProp_ExtraPropertyName_1"), "typed");
    // The reload fills the cells again from the item's properties, so the text is still there only
    // because it was stored.
    f.kind.slotReloadTable();
    EXPECT_EQ(table->item(0, 9)->text(), "typed");
    item->setActive(false);
    EXPECT_FALSE(flagsAt(item, 0, 9) & Qt::ItemIsEditable);
}

// Extra lines are identified by number alone, so removing one must move the label and the cells of
// each later line down by one. Otherwise the second line's text would stay under a number that the
// count of 1 no longer covers.
TEST(TableItemEditing, RemovingTheFirstOfTwoExtraLinesRenumbersTheSecond)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count"},
                                            {"PropertyList", "Value"},
                                            {"ExtraStatCount", "2"},
                                            {"ExtraStatName_1", "first"},
                                            {"ExtraStatName_2", "second"},
                                            {"Value-Stat_ExtraStatName_1\nProp_Value", "1"},
                                            {"Value-Stat_ExtraStatName_2\nProp_Value", "2"}});
    // Index 0 is the chosen statistic Count, so index 1 is the first extra line, ExtraStatName_1.
    f.kind.removeStatAt(1);
    EXPECT_EQ(item->intProperty("ExtraStatCount"), 1);
    EXPECT_EQ(item->stringProperty("ExtraStatName_1"), "second");
    EXPECT_EQ(item->stringProperty("Value-Stat_ExtraStatName_1\nProp_Value"), "2");
    // The keys of the highest number are dropped once their values have moved down, so nothing is
    // left under number 2.
    EXPECT_FALSE(item->hasProperty("ExtraStatName_2"));
    EXPECT_FALSE(item->hasProperty("Value-Stat_ExtraStatName_2\nProp_Value"));
    auto* table = TableFixture::table(item);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), "2");
}

TEST(TableItemEditing, RemovingAnExtraPropertyRenumbersItsLabelAndCells)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count"},
                                            {"PropertyList", "Value"},
                                            {"ExtraPropertyCount", "2"},
                                            {"ExtraPropertyName_1", "A"},
                                            {"ExtraPropertyName_2", "B"},
                                            {"Value-Stat_Count\nProp_ExtraPropertyName_2", "b"}});
    auto* table = TableFixture::table(item);
    // The slot takes the column of the current cell. Column 0 is Value, and column 1 is the first
    // extra property, labelled A.
    table->setCurrentCell(0, 1);
    f.kind.slotRemoveColumnFromSelectedTable();
    EXPECT_EQ(item->intProperty("ExtraPropertyCount"), 1);
    EXPECT_EQ(item->stringProperty("ExtraPropertyName_1"), "B");
    EXPECT_EQ(item->stringProperty("Value-Stat_Count\nProp_ExtraPropertyName_1"), "b");
    EXPECT_FALSE(item->hasProperty("Value-Stat_Count\nProp_ExtraPropertyName_2"));
    EXPECT_EQ(TableFixture::horizontalLabels(table), (QStringList{"Value", "B"}));
}

// Chosen lines are keyed by their own name and not by a number, so removing Count leaves the key
// of Mean as it was and nothing is renumbered.
TEST(TableItemEditing, RemovingAChosenStatisticDropsItsExtraCellsAndUnchecksIt)
{
    Edited f;
    // The entries of a stored list are separated by two bars, a line break and two bars, so this
    // text reads as Count and Mean.
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count||\n||Mean"},
                                            {"PropertyList", "Value"},
                                            {"ExtraPropertyCount", "1"},
                                            {"Value-Stat_Count\nProp_ExtraPropertyName_1", "c"},
                                            {"Value-Stat_Mean\nProp_ExtraPropertyName_1", "m"}});
    TableFixture::table(item)->setCurrentCell(0, 0);
    f.kind.slotRemoveRowFromSelectedTable();
    EXPECT_EQ(item->stringListProperty("StatList"), QStringList{"Mean"});
    EXPECT_FALSE(item->hasProperty("Value-Stat_Count\nProp_ExtraPropertyName_1"));
    EXPECT_EQ(item->stringProperty("Value-Stat_Mean\nProp_ExtraPropertyName_1"), "m");
    // The palette goes on listing all three statistics, so Mean is entry 2 there although it is
    // now row 0 of the table.
    EXPECT_EQ(f.statList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.statList()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(TableFixture::table(item)->rowCount(), 1);
}

// Lowering the count only hides the lines above it. Their cells are cleared when the item is
// deactivated, so until then the text of a cut line is still stored.
TEST(TableItemEditing, CellsOfLinesCutByALoweredCountStayUntilDeactivation)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count"},
                                            {"PropertyList", "Value"},
                                            {"ExtraStatCount", "3"},
                                            {"Value-Stat_ExtraStatName_1\nProp_Value", "1"},
                                            {"Value-Stat_ExtraStatName_2\nProp_Value", "2"},
                                            {"Value-Stat_ExtraStatName_3\nProp_Value", "3"}});
    // The slot is called by name through the meta-object. Sender and receiver share a thread, so
    // it has run when the call returns. One chosen statistic plus one extra line then makes two
    // rows.
    QMetaObject::invokeMethod(&f.kind, "slotSetExtraStatCount", Q_ARG(int, 1));
    EXPECT_EQ(TableFixture::table(item)->rowCount(), 2);
    EXPECT_TRUE(item->hasProperty("Value-Stat_ExtraStatName_3\nProp_Value"));
    item->setActive(false);
    EXPECT_EQ(item->stringProperty("Value-Stat_ExtraStatName_1\nProp_Value"), "1");
    EXPECT_FALSE(item->hasProperty("Value-Stat_ExtraStatName_2\nProp_Value"));
    EXPECT_FALSE(item->hasProperty("Value-Stat_ExtraStatName_3\nProp_Value"));
}

// The section index decides the key of a renamed property: with four chosen properties, section 3
// is the chosen Units and goes to CustomPropertyName_Units, while section 4 is the first extra one
// and goes to ExtraPropertyName_1.
TEST(TableItemEditing, RenamingThePropertyHeaderStoresItsLabelAndTheStatisticHeaderNothing)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count||\n||Mean"},
                                            {"PropertyList", "StatName||\n||Value||\n||Metric||\n||Units"},
                                            {"ExtraPropertyCount", "1"}});
    auto* table = TableFixture::table(item);
    ASSERT_EQ(table->columnCount(), 5);
    const TPropertyMap before = item->properties();
    emit table->signalHeaderValueChanged(Qt::Vertical, 0, "renamed stat");
    // The whole property map is compared, so a label stored under an unexpected key would show up
    // as well.
    EXPECT_EQ(item->properties(), before);
    emit table->signalHeaderValueChanged(Qt::Horizontal, 3, "Unit");
    EXPECT_EQ(item->stringProperty("CustomPropertyName_Units"), "Unit");
    emit table->signalHeaderValueChanged(Qt::Horizontal, 4, "Note");
    EXPECT_EQ(item->stringProperty("ExtraPropertyName_1"), "Note");
    f.kind.slotReloadTable();
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Unit");
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Note");
    // From another table: ignored.
    TTemplateLayoutItem* other = f.create();
    emit TableFixture::table(other)->signalHeaderValueChanged(Qt::Horizontal, 3, "Other");
    EXPECT_EQ(item->stringProperty("CustomPropertyName_Units"), "Unit");
}

// A new line gets the next free logical index whatever row is current, and only the header moves
// it into place. Keys that depend on the logical index therefore stay valid.
TEST(TableItemEditing, ANewRowGoesAboveTheCurrentRowAndAtTheEndWithoutOne)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({});
    auto* table = TableFixture::table(item);
    table->setCurrentCell(2, 0);
    f.kind.slotAddRowToSelectedTable();
    table = TableFixture::table(item);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(item->intProperty("ExtraStatCount"), 1);
    // Logical row 3 is the new line. It is shown at position 2, where Mean stood, and Mean moves
    // to position 3.
    EXPECT_EQ(table->verticalHeader()->visualIndex(3), 2);
    item->setActive(false);
    // Entry i holds the position at which logical line i is shown: Mean (2) is at 3 and the new
    // line (3) is at 2.
    EXPECT_EQ(item->intListProperty("StatOrder"), (QList<int>{0, 1, 3, 2}));

    item->setActive(true);
    // Without a current cell there is no place to insert before, so the new column 9 also stays at
    // position 9.
    table->setCurrentItem(nullptr);
    f.kind.slotAddColumnToSelectedTable();
    EXPECT_EQ(table->columnCount(), 10);
    EXPECT_EQ(table->horizontalHeader()->visualIndex(9), 9);
}

// The lock covers the palette's choices and the typing into extra cells, but not the commands that
// add lines. Three statistics are chosen, so rows 3 and 4 are the extra ones.
TEST(TableItemEditing, LockingMakesTheChoicesUnavailableAndTheExtraCellsReadOnlyWhileAddingStillWorks)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({{"StatList", "Count||\n||%Gated||\n||Mean"}, {"ExtraStatCount", "1"}});
    EXPECT_TRUE(flagsAt(item, 3, 0) & Qt::ItemIsEditable);
    item->setLocked(true);
    EXPECT_TRUE(f.kind.isLocked());
    EXPECT_FALSE(f.statList()->isEnabled());
    EXPECT_FALSE(flagsAt(item, 3, 0) & Qt::ItemIsEditable);
    f.kind.slotAddRowToSelectedTable();
    EXPECT_EQ(item->intProperty("ExtraStatCount"), 2);
    for (QPushButton* button : f.kind.tablePalette()->findChildren<QPushButton*>())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    item->setLocked(false);
    EXPECT_TRUE(f.statList()->isEnabled());
    EXPECT_TRUE(flagsAt(item, 4, 0) & Qt::ItemIsEditable);
}

TEST(TableItemEditing, ThePaletteChoicesAndFontReachTheItem)
{
    Edited f;
    TTemplateLayoutItem* item = f.activate({});
    // Entry 1 is %Gated, so Count and Mean remain, in their former order.
    f.statList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(item->stringListProperty("StatList"), (QStringList{"Count", "Mean"}));
    EXPECT_EQ(TableFixture::table(item)->rowCount(), 2);
    f.kind.slotSetStatsAsRows(false);
    EXPECT_EQ(item->stringProperty("StatsAsRows.bool"), "false");
    // With the statistics as columns, the nine properties become the rows.
    EXPECT_EQ(TableFixture::table(item)->rowCount(), 9);
    f.kind.slotShowColumnHeader(false);
    // isVisibleTo tells whether the header would be visible if the table were. The plain isVisible
    // is false for any widget whose window has not been shown.
    EXPECT_FALSE(TableFixture::table(item)->horizontalHeader()->isVisibleTo(TableFixture::table(item)));

    emit f.kind.fontPalette()->signalItalicChanged(true);
    EXPECT_EQ(item->stringProperty("FontItalic"), "true");
    EXPECT_TRUE(TableFixture::table(item)->item(0, 0)->font().italic());
    emit f.kind.fontPalette()->signalFontSizeChanged(16);
    EXPECT_EQ(TableFixture::table(item)->item(0, 0)->font().pointSize(), 16);
    item->setActive(false);
    // Disconnected: the palette reaches no item.
    emit f.kind.fontPalette()->signalFontSizeChanged(8);
    EXPECT_EQ(item->intProperty("FontSize"), 16);
}

// The item is created but not activated, so the kind has no current item. Each command must then
// leave the properties of the existing item untouched.
TEST(TableItemEditing, CommandsWithoutAnActiveItemDoNothing)
{
    Edited f;
    TTemplateLayoutItem* item = f.create();
    const TPropertyMap before = item->properties();
    f.kind.slotAddRowToSelectedTable();
    f.kind.slotRemoveColumnFromSelectedTable();
    f.kind.slotSetStats({"Mean"});
    f.kind.slotFontSizeChanged(20);
    f.kind.addExtraProperty();
    EXPECT_EQ(item->properties(), before);
}
