// The template properties dialog and the table autofiller: decades read and set, the dialog carried to
// and from a workspace through the seam, proposed table sizes and the cells of the table.
#include "kit/TDialogRunner.h"
#include "report/TTemplatePropertiesDlg.h"
#include "report/TTemplateTextboxLayoutDialog.h"
#include "report/TTemplateWorkspace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{
// The decades are held in an exclusive group of radio buttons, so at most one value can be read
// back, whatever the list holds.
TEST(TemplatePropertiesDialog, ReadsAndSetsTheDecadeButtonsByTheirCaptions)
{
    TTemplatePropertiesDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Template Properties");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.minimumSize(), QSize(600, 220));
    // Minimum and maximum height are equal, so the dialog can only be widened.
    EXPECT_EQ(dialog.maximumHeight(), 220);
    // Nothing supported is a state of its own, with both buttons off.
    dialog.setSupportedDecades({});
    EXPECT_TRUE(dialog.supportedDecades().isEmpty());
    EXPECT_FALSE(dialog.form().radioButton->isChecked());
    EXPECT_FALSE(dialog.form().radioButton_2->isChecked());
    dialog.setSupportedDecades({4});
    EXPECT_EQ(dialog.supportedDecades(), QList<int>{4});
    dialog.setSupportedDecades({5, 3});
    // Of the two values only 5 comes back; 3 leaves no trace in the dialog.
    EXPECT_EQ(dialog.supportedDecades(), QList<int>{5});
    EXPECT_FALSE(dialog.form().radioButton->isChecked());
    // A checked button can be cleared again although the group is exclusive.
    dialog.setSupportedDecades({});
    // An exclusive group does not let its checked button be unchecked by a plain call, so this
    // state needs care in the setter; without it the old 5 would remain.
    EXPECT_TRUE(dialog.supportedDecades().isEmpty());
}

// The handler plays the user: it notes what the dialog shows, types new values and closes it with
// the wanted result. Since it always types, the first call proves that a rejected dialog changes
// nothing in the workspace.
TEST(TemplatePropertiesDialog, CarriesTheWorkspacesPropertiesBothWaysOnlyWhenAccepted)
{
    TTemplateWorkspace workspace;
    workspace.setTemplateName("Viability");
    workspace.setTemplateVersion("2");
    workspace.setPairedAppName("Quorla");
    workspace.setPairedAppVersion("3.1");
    workspace.setSupportedDecades({5});
    QStringList shown;
    // Captured by reference, so the same handler first rejects and, once this is set to 1,
    // accepts.
    int result = 0;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            // A request without this dialog is turned down, which leaves the shown list empty and
            // fails the comparison below.
            auto* dialog = qobject_cast<TTemplatePropertiesDlg*>(request.dialog);
            if (!dialog)
                return 0;
            // value(0) gives 0 for an empty list, where an index would run past its end.
            shown = {request.title,           dialog->templateName(),     dialog->templateVersion(),
                     dialog->pairedAppName(), dialog->pairedAppVersion(), QString::number(dialog->supportedDecades().value(0))};
            dialog->setTemplateName("Viability panel");
            dialog->setTemplateVersion("3");
            dialog->setPairedAppName("Quorla Plate");
            dialog->setPairedAppVersion("3.2");
            dialog->setSupportedDecades({4});
            return result;
        });
    EXPECT_FALSE(editTemplateProperties(&workspace, nullptr));
    // The decade 5 was set in the workspace and is read here from the dialog's buttons, so the way
    // in is covered too.
    EXPECT_EQ(shown, (QStringList{"Template Properties", "Viability", "2", "Quorla", "3.1", "5"}));
    EXPECT_EQ(workspace.templateName(), "Viability");
    EXPECT_EQ(workspace.supportedDecades(), QList<int>{5});
    result = 1;
    EXPECT_TRUE(editTemplateProperties(&workspace, nullptr));
    EXPECT_EQ(workspace.templateName(), "Viability panel");
    EXPECT_EQ(workspace.templateVersion(), "3");
    EXPECT_EQ(workspace.pairedAppName(), "Quorla Plate");
    EXPECT_EQ(workspace.pairedAppVersion(), "3.2");
    EXPECT_EQ(workspace.supportedDecades(), QList<int>{4});
    // The handler would still accept at this point, so the false comes from the missing workspace.
    EXPECT_FALSE(editTemplateProperties(nullptr, nullptr));
}

// Three statistics and three wells, none checked yet; each test checks what it needs and then
// compares the proposed size with the cells built.
class Autofiller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.setStatNames({"Count", "Mean", "CV"});
        dialog.setWellLocations({"A1", "B1", "C1"});
    }
    // Only checks the items named and leaves the others as they are, so calls add up. A name that
    // is not in the list is passed over without a failure.
    void check(QListWidget* list, const QStringList& names)
    {
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
    }
    void set(bool header, bool allWells, bool rotate)
    {
        dialog.form().mHeaderCB->setChecked(header);
        dialog.form().mForAllWellsCB->setChecked(allWells);
        dialog.form().mRotateCB->setChecked(rotate);
    }
    // Rows first, then columns: "3x2" is three rows of two columns.
    QString proposal() const { return QStringLiteral("%1x%2").arg(dialog.rowCount()).arg(dialog.columnCount()); }
    // The inserted table as the text box fills it, row by row.
    QStringList table()
    {
        // Must come before the cells are read, since cellText returns what was last built.
        dialog.buildCells();
        QStringList rows;
        for (int r = 0; r < dialog.rowCount(); ++r)
        {
            QStringList cells;
            for (int c = 0; c < dialog.columnCount(); ++c)
                cells << dialog.cellText(r, c);
            rows << cells.join('|');
        }
        return rows;
    }

    TTemplateTextboxLayoutDialog dialog;
};

// With no statistic there is nothing to count, so the default of three rows and two columns stays,
// whichever options are set.
TEST_F(Autofiller, StartsWithItsDefaultsAndKeepsThemWhileNoStatisticIsChecked)
{
    EXPECT_EQ(dialog.windowTitle(), "Table autofiller");
    EXPECT_EQ(proposal(), "3x2");
    EXPECT_EQ(dialog.borderWidth(), 1);
    EXPECT_EQ(dialog.cellPadding(), 2);
    EXPECT_EQ(dialog.cellSpacing(), 0);
    // The dialog is not shown, so the list's own hidden flag is asked; it follows the choice of
    // all wells.
    EXPECT_TRUE(dialog.form().mWellLocList->isHidden());
    set(true, true, true);
    EXPECT_EQ(proposal(), "3x2");
    EXPECT_FALSE(dialog.form().mWellLocList->isHidden());
    set(false, false, false);
    EXPECT_TRUE(dialog.form().mWellLocList->isHidden());
    EXPECT_EQ(dialog.form().mStatNameList->item(0)->checkState(), Qt::Unchecked);
}

// Two statistics and two wells under each set of options. The size comes from counting: a row for
// each statistic, one more for the header, and a column for each well beside the names. Rotating
// swaps rows and columns.
TEST_F(Autofiller, ProposesSizesAndBuildsTheCellsOfEachChoice)
{
    check(dialog.form().mStatNameList, {"Count", "Mean"});
    check(dialog.form().mWellLocList, {"A1", "B1"});
    const struct
    {
        // The options in the order in which set() takes them; size and rows are what is expected
        // of them.
        bool header, allWells, rotate;
        const char* size;
        QStringList rows;
    } cases[] = {
        {false, false, false, "2x2", {"Count|[[Count]]", "Mean|[[Mean]]"}},
        {true, false, false, "3x2", {"Stat|Value", "Count|[[Count]]", "Mean|[[Mean]]"}},
        {true, false, true, "2x3", {"Stat|Count|Mean", "Value|[[Count]]|[[Mean]]"}},
        {false, true, false, "3x3", {"Stat|A1|B1", "Count|[[A1:Count]]|[[B1:Count]]", "Mean|[[A1:Mean]]|[[B1:Mean]]"}},
        // The header row of all wells is counted once: no row of "Cell" below the table.
        {true, true, false, "3x3", {"Stat|A1|B1", "Count|[[A1:Count]]|[[B1:Count]]", "Mean|[[A1:Mean]]|[[B1:Mean]]"}},
        {false, true, true, "3x3", {"Stat|Count|Mean", "A1|[[A1:Count]]|[[A1:Mean]]", "B1|[[B1:Count]]|[[B1:Mean]]"}},
    };
    for (const auto& c : cases)
    {
        set(c.header, c.allWells, c.rotate);
        // The options are printed with a failure, as the loop gives no other hint of the case.
        EXPECT_EQ(proposal(), c.size) << c.header << c.allWells << c.rotate;
        // With a header, two statistics give 2 + 1 = 3 rows; all wells bring their header row with
        // them, so the header option adds no fourth.
        EXPECT_EQ(table(), c.rows) << c.header << c.allWells << c.rotate;
    }
    // A larger table than built reads "Cell" where there is nothing.
    set(false, false, false);
    dialog.buildCells();
    // Two columns were built, so index 2 is the first one outside. A row past the end and a
    // negative row get the same filler, and no caller has to check the range.
    EXPECT_EQ(dialog.cellText(0, 2), "Cell");
    EXPECT_EQ(dialog.cellText(5, 0), "Cell");
    EXPECT_EQ(dialog.cellText(-1, 0), "Cell");
}

// The wells are left unchecked here, while all three statistics are taken.
TEST_F(Autofiller, ThreeStatisticsWithAHeaderAndAllWellsWithoutAWell)
{
    check(dialog.form().mStatNameList, {"Count", "Mean", "CV"});
    set(true, false, false);
    // Three statistics and the header make four rows, with a column for names and one for values.
    EXPECT_EQ(proposal(), "4x2");
    EXPECT_EQ(table().first(), "Stat|Value");
    set(false, true, false);
    // All wells without a checked well leaves only the column of names, still under its "Stat"
    // heading: 3 + 1 = 4 rows of one column.
    EXPECT_EQ(proposal(), "4x1");
    EXPECT_EQ(table(), (QStringList{"Stat", "Count", "Mean", "CV"}));
}

// The counts are shown in boxes with an upper limit. A proposal above it must raise the limit, or
// the table would be cut short and lose statistics.
TEST(AutofillerLimits, AProposalAboveTheMaximumRaisesIt)
{
    TTemplateTextboxLayoutDialog dialog;
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("S%1").arg(i);
    dialog.setStatNames(names);
    for (int i = 0; i < 25; ++i)
        dialog.form().mStatNameList->item(i)->setCheckState(Qt::Checked);
    // No header is set, so the 25 statistics make exactly 25 rows.
    EXPECT_EQ(dialog.rowCount(), 25);
    dialog.form().mRotateCB->setChecked(true);
    EXPECT_EQ(dialog.columnCount(), 25);
    // Rotated, the statistics become columns, and names and values are the two rows.
    EXPECT_EQ(dialog.rowCount(), 2);
    // A name holding "%1" is put in as it is.
    dialog.setStatNames({"a%1b"});
    // The new list comes with unchecked items, so the single name has to be checked again.
    dialog.form().mStatNameList->item(0)->setCheckState(Qt::Checked);
    dialog.form().mRotateCB->setChecked(false);
    dialog.buildCells();
    // Text put together by successive arg() calls would replace the "%1" inside the name; the cell
    // must keep it.
    EXPECT_EQ(dialog.cellText(0, 1), "[[a%1b]]");
}
} // namespace
