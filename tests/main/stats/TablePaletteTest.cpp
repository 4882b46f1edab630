// The table palette: its form, and the signals its checks, radio buttons and buttons give.
#include "stats/TTablePalette.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

class TablePalette : public ::testing::Test
{
protected:
    // Finds a widget of the form by its object name, searching the whole tree below the palette.
    // The check is an EXPECT because an ASSERT returns void and cannot stand in a function with a
    // result, so a wrong name or type is reported here and the null still goes to the caller.
    template <typename T>
    T* child(const char* name)
    {
        T* widget = palette.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    TTablePalette palette;
};

TEST_F(TablePalette, FormStartsWithItsDesignTimeEntries)
{
    EXPECT_EQ(palette.windowTitle(), "Form");
    EXPECT_TRUE(child<QRadioButton>("mStatNamesAsRowsRB")->isChecked());
    EXPECT_EQ(child<QRadioButton>("mStatNamesAsColumnsRB")->text(), "Use Stats as Columns");
    EXPECT_EQ(child<QListWidget>("mStatNameLW")->count(), 5);
    EXPECT_EQ(child<QListWidget>("mStatNameLW")->item(4)->text(), "Stat 5");
    EXPECT_EQ(child<QListWidget>("mPropertyNameLW")->item(2)->text(), "Three");
    EXPECT_EQ(palette.minimumSize(), QSize(400, 400));
}

TEST_F(TablePalette, CheckingNamesAnnouncesTheSelectionPerChangedEntry)
{
    QSignalSpy stats(&palette, &TTablePalette::signalStatSelectionChanged);
    // The spy is already listening, so the zero below shows that replacing the entries is silent.
    palette.slotSetStatNames({"Count", "Mean", "% CV"});
    EXPECT_EQ(stats.count(), 0);
    auto* list = child<QListWidget>("mStatNameLW");
    // The flags are compared as a whole: an entry can be checked but lacks ItemIsSelectable.
    EXPECT_EQ(list->item(0)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // From three unchecked entries, Count and % CV become checked, one signal each; Mean stays as
    // it was because names match case by case. The signal carries the list in the order of the
    // entries, not of the argument.
    palette.slotSetSelectedStatNames({"% CV", "mean", "Count"});
    ASSERT_EQ(stats.count(), 2) << "Count and % CV changed; \"mean\" differs in case";
    EXPECT_EQ(stats.last().at(0).toStringList(), QStringList({"Count", "% CV"}));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);

    QSignalSpy properties(&palette, &TTablePalette::signalPropertySelectionChanged);
    palette.slotSetPropertyNames({"Well", "Sample ID"});
    palette.slotSetSelectedPropertyNames({"Sample ID"});
    ASSERT_EQ(properties.count(), 1);
    EXPECT_EQ(properties.last().at(0).toStringList(), QStringList({"Sample ID"}));
}

TEST_F(TablePalette, HeaderAndLayoutSignalsOnlyOnChange)
{
    QSignalSpy rowHeader(&palette, &TTablePalette::signalShowRowHeader);
    QSignalSpy columnHeader(&palette, &TTablePalette::signalShowColumnHeader);
    QSignalSpy layout(&palette, &TTablePalette::signalLayoutToggled);
    // The row header starts switched off, so false is no change and must stay silent.
    palette.slotSetShowRowHeader(false);
    EXPECT_EQ(rowHeader.count(), 0);
    palette.slotSetShowRowHeader(true);
    palette.slotSetShowColumnHeader(true);
    ASSERT_EQ(rowHeader.count(), 1);
    EXPECT_TRUE(rowHeader.last().at(0).toBool());
    EXPECT_EQ(columnHeader.count(), 1);
    // Rows are the starting layout, so only the later switch to columns counts as a change.
    palette.slotSetStatsUsedForRows(true);
    EXPECT_EQ(layout.count(), 0);
    palette.slotSetStatsUsedForRows(false);
    ASSERT_EQ(layout.count(), 1);
    EXPECT_FALSE(layout.last().at(0).toBool());
}

TEST_F(TablePalette, LockingLeavesTheRowAndColumnButtons)
{
    palette.slotSetLocked(true);
    EXPECT_FALSE(child<QListWidget>("mStatNameLW")->isEnabled());
    EXPECT_FALSE(child<QListWidget>("mPropertyNameLW")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>("mStatNamesAsRowsRB")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("mShowColumnHeaderCB")->isEnabled());
    QSignalSpy addRow(&palette, &TTablePalette::signalAddRow);
    QSignalSpy addColumn(&palette, &TTablePalette::signalAddColumn);
    QSignalSpy deleteRow(&palette, &TTablePalette::signalDeleteRow);
    QSignalSpy deleteColumn(&palette, &TTablePalette::signalDeleteColumn);
    for (const char* name : {"mAddRowButton", "mAddColumnButton", "mDeleteRowButton", "mDeleteColumnButton"})
    {
        auto* button = child<QPushButton>(name);
        EXPECT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // Each count gets its own decimal digit, so one comparison covers four signals: a click that
    // gave no signalAddRow would end in 1110, a doubled signalAddColumn in 1121.
    EXPECT_EQ(addRow.count() + addColumn.count() * 10 + deleteRow.count() * 100 + deleteColumn.count() * 1000, 1111);
    palette.slotSetLocked(false);
    EXPECT_TRUE(child<QListWidget>("mStatNameLW")->isEnabled());
}
