// The current-run and group statistics panels: what they show, the set-up moves that snap back or reach
// the template, copying, and printing to PDF read back with pdftotext.
#include "PanelFixtures.h"

#include "../../support/TScopedUserRole.h"

#include "kit/TUtility.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TStatItemDelegate.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatItemTableSetupDialog.h"
#include "stats/TStatItemTableView.h"
#include "stats/TStatRunItemPanel.h"
#include "stats/TStatRunItemTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace
{
// The text pdftotext finds in the file, or a null text when it is not installed.
QString pdfText(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QString();
    QProcess process;
    // With -layout the columns keep their arrangement on the page, and the final dash sends the
    // text to standard output instead of a file.
    process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // False after 20 seconds, but also when the process could not start. The text returned is not
    // null, so the calling test fails on the words it looks for instead of being skipped.
    if (!process.waitForFinished(20000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test has its own temporary folder and directs the main window's printer to a file in it, so
// the existence of the PDF tells whether that very test printed.
class StatPanels : public EightRunGroup
{
protected:
    void SetUp() override
    {
        // This override hides the base class's SetUp(), which googletest would then never run, so
        // it has to be called here.
        EightRunGroup::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so no test prints into an
        // invalid folder.
        ASSERT_TRUE(folder.isValid());
        pdf = folder.filePath(QStringLiteral("stats.pdf"));
        // The .pdf suffix makes QPrinter write a PDF file instead of using a real printer.
        mainWindow.mPrinter.setOutputFileName(pdf);
    }
    QTemporaryDir folder;
    QString pdf;
};

TEST_F(StatPanels, CurrentRunPanelShowsTheMethodsTemplateOrTheEmptyDefault)
{
    TStatItemTablePanel panel(mainWindow.window());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Current Run Stats"));
    panel.slotCurrentGroupItemChanged(items[1]);
    TStatItemTableView* view = panel.view();
    EXPECT_EQ(view->currentTemplate(), &stats());
    EXPECT_EQ(stats().groupItem(), items[1]);
    // Row 0 holds the show flags. The panel hides it, while the set-up dialog, where the flags are
    // edited, shows it.
    EXPECT_TRUE(view->isRowHidden(0));
    EXPECT_EQ(view->statDelegate()->statTemplate(), &stats());
    // A plain run has no method: the default template, bound to no item; the method's template is unbound.
    panel.slotCurrentGroupItemChanged(runs[0]);
    EXPECT_EQ(view->currentTemplate(), view->defaultTemplate());
    EXPECT_EQ(stats().groupItem(), nullptr);
    EXPECT_EQ(panel.currentGroupItem(), runs[0]);
    EXPECT_EQ(view->statDelegate()->statTemplate(), view->defaultTemplate());
}

TEST_F(StatPanels, CurrentRunPanelHidesColumnsWhoseShowFlagIsCleared)
{
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[0]);
    TDialogLog log;
    // Runs in place of the user while slotShowSetup() waits for the dialog, so the flag is cleared
    // before the panel applies the flags. The pointer is checked with EXPECT and an if, because
    // ASSERT cannot be used in a function that returns a value.
    log.answer = [this](TDialogRunner::Request& request) {
        auto* dialog = qobject_cast<TStatItemTableSetupDialog*>(request.dialog);
        EXPECT_NE(dialog, nullptr);
        if (dialog)
        {
            EXPECT_FALSE(dialog->view()->isRowHidden(0));
            EXPECT_FALSE(dialog->view()->isColumnHidden(TStatTemplate::kGateColumn));
            stats().item(0, TStatTemplate::kGateColumn)->setCheckState(Qt::Unchecked);
        }
        return 1;
    };
    panel.slotShowSetup();
    EXPECT_TRUE(panel.view()->isColumnHidden(TStatTemplate::kGateColumn));
    EXPECT_FALSE(panel.view()->isColumnHidden(TStatTemplate::kValueColumn));
    EXPECT_TRUE(panel.view()->dragEnabled());
}

// Column moves in the set-up dialog: logical column, from and to visual index, and whether it stays.
struct ColumnMove
{
    int column;
    int to;
    bool stays;
};

TEST_F(StatPanels, SetupColumnMovesOfStatNameAndValueSnapBackOthersReachTheTemplate)
{
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[0]);
    TStatItemTableSetupDialog* dialog = panel.setupDialog();
    // This test uses the dialog without slotShowSetup(), so the template is refreshed by hand
    // before the header is used.
    dialog->refreshTemplate();
    QHeaderView* header = dialog->view()->horizontalHeader();
    // Places 0 and 1 belong to Stat Name and Value. Those two may not leave them, and Gate may not
    // take them, but it is accepted from place 2 on.
    const ColumnMove moves[] = {
        {TStatTemplate::kStatNameColumn, 4, false},
        {TStatTemplate::kValueColumn, 5, false},
        {TStatTemplate::kGateColumn, 0, false},
        {TStatTemplate::kGateColumn, 1, false},
        {TStatTemplate::kGateColumn, 2, true},
        {TStatTemplate::kMetricColumn, 6, true},
    };
    for (const ColumnMove& move : moves)
    {
        const QList<int> before = stats().visualOrder();
        // Read afresh for each move, because an accepted move shifts the sections between its two
        // places.
        const int from = header->visualIndex(move.column);
        // No event loop runs between the move and the checks, so a refused move must be undone
        // before moveSection() returns.
        header->moveSection(from, move.to);
        SCOPED_TRACE(move.column);
        if (move.stays)
        {
            EXPECT_EQ(header->visualIndex(move.column), move.to);
            EXPECT_EQ(stats().visualIndexOf(move.column), move.to);
        }
        else
        {
            EXPECT_EQ(header->visualIndex(move.column), from);
            EXPECT_EQ(stats().visualOrder(), before);
        }
    }
    EXPECT_EQ(header->visualIndex(TStatTemplate::kStatNameColumn), 0);
    EXPECT_EQ(header->visualIndex(TStatTemplate::kValueColumn), 1);
    // The panel takes the order when the dialog closes.
    TDialogLog log;
    panel.slotShowSetup();
    // Gate is still at 2 after Metric went to 6, and the panel's own header, which was not touched
    // here, has to show the same place.
    EXPECT_EQ(panel.view()->horizontalHeader()->visualIndex(TStatTemplate::kGateColumn), 2);
}

TEST_F(StatPanels, SetupRowMovesOfTheShowRowSnapBackOthersReorderTheTemplate)
{
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[0]);
    TStatItemTableSetupDialog* dialog = panel.setupDialog();
    dialog->refreshTemplate();
    QHeaderView* header = dialog->view()->verticalHeader();
    EXPECT_TRUE(header->sectionsMovable());
    const QStringList before = stats().statNames();
    header->moveSection(0, 2); // the Show row
    header->moveSection(3, 0); // a stat above the Show row
    EXPECT_EQ(stats().statNames(), before);
    EXPECT_TRUE(TStatItem::isOfType(stats().item(0, 0), TStatItem::ShowFlagItem));
    // Live, MeanFSC and Events are in rows 1 to 3 at this point, so taking row 3 to row 1 pushes
    // the other two down by one.
    header->moveSection(3, 1); // Events to the top of the stats
    EXPECT_EQ(stats().statNames(), (QStringList{QStringLiteral("Events"), QStringLiteral("Live"),
                                                QStringLiteral("MeanFSC")}));
    // The new order must live in the template's rows alone. If the header kept its own moved
    // sections as well, the view would apply the move twice.
    for (int v = 0; v < header->count(); ++v)
        EXPECT_EQ(header->logicalIndex(v), v);
    EXPECT_EQ(stats().headerData(1, Qt::Vertical).toString(), QStringLiteral("  "));
}

TEST_F(StatPanels, AddingWithoutAGroupItemOrMethodIsRefused)
{
    TStatItemTablePanel panel(mainWindow.window());
    TDialogLog log;
    // No group item has been set yet, which gives a refusal of its own. The two later attempts
    // follow a plain run that has no method and share the other text.
    panel.setupDialog()->slotAddNewStat();
    panel.slotCurrentGroupItemChanged(runs[0]);
    panel.setupDialog()->slotAddNewStat();
    panel.setupDialog()->refreshTemplate();
    panel.setupDialog()->slotAddNewExpression();
    // Stops here on a wrong number, since the checks below index the list directly.
    ASSERT_EQ(log.requests.size(), 3);
    EXPECT_EQ(log.requests[0].title, QStringLiteral("Add New Stat"));
    EXPECT_EQ(log.requests[0].text, QStringLiteral("Sorry, No group is selected."));
    EXPECT_EQ(log.requests[1].text, QStringLiteral("Sorry, no Analysis Method is associated with this group."));
    EXPECT_EQ(log.requests[2].title, QStringLiteral("Add New Expression"));
    EXPECT_EQ(log.requests[2].text, QStringLiteral("Sorry, no Analysis Method is associated with this group."));
}

TEST_F(StatPanels, SetupButtonsAndDeletionFollowTheUsersRights)
{
    const QStringList buttons = {QStringLiteral("addNewStatButton"), QStringLiteral("addNewExpressionButton"),
                                 QStringLiteral("deleteButton")};
    // Level 0 has to come first: its deletion is refused and leaves MeanFSC in place for level 2,
    // which removes it from the template both passes share.
    for (int level : {0, 2})
    {
        // Set before the panel is built, since the buttons are not merely disabled at level 0 but
        // do not exist, so findChild() returns null.
        TScopedUserRole role(level);
        TStatItemTablePanel panel(mainWindow.window());
        panel.slotCurrentGroupItemChanged(items[0]);
        TStatItemTableSetupDialog* dialog = panel.setupDialog();
        for (const QString& name : buttons)
            EXPECT_EQ(dialog->findChild<QPushButton*>(name) != nullptr, level == 2) << level << name.toStdString();
        dialog->refreshTemplate();
        dialog->view()->selectRow(2);
        // Called directly, because at level 0 there is no button to press; the refusal has to come
        // from the slot itself. Row 2 is MeanFSC.
        dialog->slotDeleteStat();
        EXPECT_EQ(stats().hasStat(QStringLiteral("MeanFSC")), level == 0) << level;
    }
}

TEST_F(StatPanels, AnAcceptedNewExpressionIsAddedToTheTemplate)
{
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[0]);
    TDialogLog log;
    log.answer = [](TDialogRunner::Request& request) {
        auto* dialog = qobject_cast<TNewExpressionDialog*>(request.dialog);
        // A dialog of another kind is answered with 0, so just the expression dialog is accepted.
        if (!dialog)
            return 0;
        dialog->setName(QStringLiteral("Ratio"));
        dialog->setExpressionText(QStringLiteral("[[MeanFSC]] / [[Events]]"));
        return 1;
    };
    panel.setupDialog()->refreshTemplate();
    panel.setupDialog()->slotAddNewExpression();
    const int row = stats().findStat(QStringLiteral("Ratio"));
    // Zero would be the row of show flags and a negative row means the name was not found, so a
    // stat's row is 1 or more.
    ASSERT_GT(row, 0);
    EXPECT_TRUE(stats().isExpressionRow(row));
    EXPECT_EQ(stats().expressionAt(row), QStringLiteral("[[MeanFSC]] / [[Events]]"));
    EXPECT_EQ(stats().headerData(row, Qt::Vertical).toString(), QStringLiteral("  "));
}

TEST_F(StatPanels, CopyQuotesAStatNameWithAComma)
{
    stats().addStat(QStringLiteral("CD4, CD8"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                    QString(), -1);
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[0]);
    panel.slotCopy();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" Stat Name \t Value \t"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("\"CD4, CD8\"\t"))) << lines[5].toStdString();
}

TEST_F(StatPanels, StartingAnAcquisitionDisablesTheButtons)
{
    TStatItemTablePanel current(mainWindow.window());
    current.setControlsDisabled(true);
    EXPECT_FALSE(current.findChild<QPushButton*>(QStringLiteral("setupButton"))->isEnabled());
    EXPECT_FALSE(current.findChild<QPushButton*>(QStringLiteral("printStatsButton"))->isEnabled());
    TStatRunItemPanel groupPanel(mainWindow.window());
    groupPanel.setControlsDisabled(true);
    // The two panels differ here: the group panel keeps its set-up button usable, while the
    // current-run panel disables its own.
    EXPECT_TRUE(groupPanel.findChild<QPushButton*>(QStringLiteral("setupButton"))->isEnabled());
    EXPECT_FALSE(groupPanel.findChild<QPushButton*>(QStringLiteral("exportCsvButton"))->isEnabled());
    EXPECT_FALSE(groupPanel.findChild<QPushButton*>(QStringLiteral("printStatsButton"))->isEnabled());
}

TEST_F(StatPanels, GroupStatsPrintoutCarriesTheGroupNameAndTheCells)
{
    TStatRunItemPanel panel(mainWindow.window());
    panel.slotCurrentGroupChanged(&group);
    panel.view()->applyShowFlags(true);
    // Through the print preview, whose paint request the answer sends.
    TDialogLog log;
    log.answer = [this](TDialogRunner::Request& request) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(request.dialog))
            emit preview->paintRequested(&mainWindow.mPrinter);
        return 1;
    };
    panel.slotPrintStats();
    ASSERT_EQ(log.requests.size(), 1);
    // Checked before the text is read, so even without pdftotext the test still proves that a file
    // was printed.
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext is not installed";
    // The layout mode may pad a line with several blanks; simplified() reduces each run of white
    // space to one, so the title can be matched as a whole.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Group Stats for Donors, week 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quorla - Plate 7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Smith, J.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    // Taken from the table and formatted at run time, so the printout is compared with the
    // computed value and not with a fixed number.
    EXPECT_TRUE(text.contains(formatFixed(table->valueAt(items[3], QStringLiteral("MeanFSC")).toDouble())));
    EXPECT_TRUE(text.contains(QStringLiteral("A08")));
    // Nothing elided: every column is as wide as its widest cell.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
}

TEST_F(StatPanels, CurrentRunPrintoutCarriesItsThreeHeaderLinesAndTheCells)
{
    TStatItemTablePanel panel(mainWindow.window());
    panel.slotCurrentGroupItemChanged(items[1]);
    // The slot is given the printer directly, so no preview dialog opens and no dialog log is
    // needed.
    panel.slotPrintPreviewRequested(&mainWindow.mPrinter);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Well Number: A02"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sample ID: Smith, J.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Group Name:")));
    EXPECT_TRUE(text.contains(QStringLiteral("MeanFSC")));
    EXPECT_TRUE(text.contains(QStringLiteral("Events")));
}

TEST_F(StatPanels, PaperUnder300By400DevicePixelsPrintsNothing)
{
    mainWindow.mPrinter.setResolution(30); // A4 at 30 dpi: about 248 x 350 pixels
    // Guards the premise of the test, as the width in pixels depends on the paper size as well as
    // on the resolution.
    ASSERT_LT(mainWindow.mPrinter.width(), 300);
    TDialogLog log;
    TStatRunItemPanel groupPanel(mainWindow.window());
    groupPanel.slotCurrentGroupChanged(&group);
    groupPanel.slotPrintPreviewRequested(&mainWindow.mPrinter);
    TStatItemTablePanel current(mainWindow.window());
    current.slotCurrentGroupItemChanged(items[0]);
    current.slotPrintPreviewRequested(&mainWindow.mPrinter);
    // One message box from each panel.
    ASSERT_EQ(log.requests.size(), 2);
    for (const auto& request : log.requests)
    {
        EXPECT_EQ(request.title, QStringLiteral("Quorla - Plate 7"));
        EXPECT_EQ(request.text, QStringLiteral("Paper is too small to print."));
    }
    // Starting a painter on the printer would already create the file, so the size has to be
    // checked before painting begins.
    EXPECT_FALSE(QFile::exists(pdf));
}
} // namespace
