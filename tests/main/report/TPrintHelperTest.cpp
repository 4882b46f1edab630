// The print helpers on a PDF printer: page bands and grid cells, the header height of header text lines,
// caption space, table blocks across pages (also a row taller than the page) and the preview's PDF output.
#include "kit/TDialogRunner.h"
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"
#include "report/TPrintPreviewDialog.h"
#include "support/TFileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace
{
// A PDF printer writing into its own temporary folder. The folder is declared first and so
// outlives the printer, whose output file lies in it.
struct PdfPrinter
{
    PdfPrinter()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        // Without margins the printer's full height is there for header, content and footer, which
        // the band test counts on when it works out a footer height.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    QTemporaryDir dir;
    QPrinter printer{QPrinter::ScreenResolution};
};

// One line gives 57 and three give 81, so each further line adds 12: 57 + 2 * 12 = 81. The 70
// before any text is set is a default of its own and not the height of one line.
TEST(TPrintPageLayoutHelper, HeaderLinesSetTheHeaderHeight)
{
    TPrintPageLayoutHelper layout;
    EXPECT_EQ(layout.headerHeight, 70);
    layout.setHeaderText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(layout.headerHeight, 81);
    layout.setHeaderText(QStringLiteral("one"));
    // A new text computes the height afresh; nothing of the three lines before it remains.
    EXPECT_EQ(layout.headerHeight, 57);
}

// Checks the arithmetic of bands and cells on sizes picked so that the gaps and the rounding show
// in the numbers.
TEST(TPrintHelper, BandsAndCellsSplitTheContent)
{
    PdfPrinter pdf;
    TPrintPageLayoutHelper layout;
    TPrintHelper helper(&pdf.printer, &layout);
    const QRect content = helper.pageRect();
    // Writing the value back pins the rule that the content begins headerHeight + headerGap below
    // the top of the page.
    layout.headerHeight = content.top() - layout.headerGap; // unchanged
    // A content rectangle 1000 high: three bands 328 high at 0, 336 and 672 below its top.
    layout.footerHeight = pdf.printer.height() - 1000 - layout.footerGap - layout.headerHeight - layout.headerGap;
    // Two gaps of 8 separate the bands: 3 * 328 + 2 * 8 = 1000, and each band begins 328 + 8 = 336
    // below the one before.
    const QList<QRect> bands = helper.pageBands(3);
    ASSERT_EQ(bands.size(), 3);
    // Asked again and not taken from the earlier rectangle: the helper works from the layout as it
    // is at the call, so the footer height set after its construction counts.
    const int top = helper.pageRect().top();
    EXPECT_EQ(helper.pageRect().height(), 1000);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bands[i].height(), 328);
        EXPECT_EQ(bands[i].top() - top, 336 * i);
    }
    // Zero bands still gives one, so a caller can use the first band without testing for an empty
    // list.
    EXPECT_EQ(helper.pageBands(0).size(), 1);

    // Five cells in two rows need three columns. Across, 3 * 98 + 2 * 5 = 304 of the 305 are used
    // and the odd pixel is left over; down, 2 * 100 + 3 = 203 fits exactly.
    const QList<QRect> cells = helper.gridCells(QRect(0, 100, 305, 203), 5, 2);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0], QRect(0, 100, 98, 100));
    // The third column begins two steps of 98 + 5 to the right: 2 * 103 = 206.
    EXPECT_EQ(cells[2].left(), 206);
    // The fourth cell opens the second row, so cells are counted along a row first; its top is 100
    // + 100 + 3 = 203.
    EXPECT_EQ(cells[3], QRect(0, 203, 98, 100));
    // Unlike bands, no cells means an empty list.
    EXPECT_TRUE(helper.gridCells(QRect(0, 0, 100, 100), 0, 1).isEmpty());
}

// Records the page number seen at each header signal, which shows both that the signal comes once
// a page and that the number is already raised when it does.
TEST(TPrintHelper, EveryPageGetsHeaderAndFooterAndCountsFromOne)
{
    PdfPrinter pdf;
    TPrintPageLayoutHelper layout;
    layout.customHeader = true;
    layout.customFooter = true;
    QList<int> headers;
    QObject::connect(&layout, &TPrintPageLayoutHelper::signalPrintHeader,
                     [&](TPrintHelper& helper) { headers.append(helper.pageNumber()); });
    // Made after the connection, so that the header of the very first page is heard.
    TPrintHelper helper(&pdf.printer, &layout);
    helper.newPage();
    helper.newPage();
    EXPECT_EQ(headers, (QList<int>{1, 2}));
    // Limits header and footer to one page: pages 3 and 4 are both begun below, but only 3 is
    // added to the list.
    helper.setHeaderFooterPage(3);
    helper.newPage();
    helper.newPage();
    EXPECT_EQ(headers, (QList<int>{1, 2, 3}));
}

// Title and footnote each take room from the content, at the top and at the bottom. The
// comparisons ask for more than 4 units and not for exact heights, which would depend on the font.
TEST(TPrintHelperPlus, CaptionsShrinkThePageOnlyWhenSet)
{
    PdfPrinter pdf;
    TPrintPageLayoutHelper layout;
    TPrintHelperPlus helper(&pdf.printer, &layout);
    // The rectangle without captions, kept as the measure for both the shrinking and the return.
    const QRect plain = helper.pageRect();
    helper.setTitle(QStringLiteral("Printed By: someone"));
    helper.setFootnote(QStringLiteral("Reviewed By: "));
    const QRect captioned = helper.pageRect();
    EXPECT_GT(captioned.top(), plain.top() + 4);
    EXPECT_LT(captioned.bottom(), plain.bottom() - 4);
    helper.setTitle(QString());
    helper.setFootnote(QString());
    // Empty captions must give back the whole space, hence an exact comparison here.
    EXPECT_EQ(helper.pageRect(), plain);
}

// A table view with its model, sized by hand because it is never shown. The model is declared
// first, so the view that points to it is destroyed before it.
struct Table
{
    Table(int rows, int columns, int rowHeight = 20)
    {
        model.setRowCount(rows);
        model.setColumnCount(columns);
        // The first column holds text and the others numbers, for example 3.0 in row 2, so both
        // kinds of cell are printed.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                model.setData(model.index(r, c), c == 0 ? QVariant(QStringLiteral("row %1").arg(r)) : QVariant(r * 1.5));
        view.setModel(&model);
        view.verticalHeader()->setMinimumSectionSize(1);
        // The limits are widened before the heights are set, so that a row of twice the page
        // height lies within them.
        view.verticalHeader()->setMaximumSectionSize(100000);
        for (int r = 0; r < rows; ++r)
            view.setRowHeight(r, rowHeight);
        // Gives the header a height of 30 without a layout pass, which a hidden view would not
        // get.
        view.horizontalHeader()->resize(100, 30);
    }
    QStandardItemModel model;
    QTableView view;
};

// Forty columns are split into blocks, and with three rows of 20 each block is low enough for the
// next to follow on the same page.
TEST(TPrintHelper, AWideTableOfFewRowsPrintsItsColumnBlocksOnOnePage)
{
    Table table(3, 40);
    PdfPrinter pdf;
    {
        // The inner block ends the helper, and with it the painting, before the second printer is
        // set up.
        TPrintHelper helper(&pdf.printer, nullptr);
        helper.printTableView(&table.view, 0, true);
        EXPECT_EQ(helper.pageNumber(), 1);
    }
    PdfPrinter other;
    TPrintHelper onlyAnother(&other.printer, nullptr);
    onlyAnother.printTableView(&table.view, 5, true);
    // A fresh helper begins at page 1 with 5 as the second argument too; the value adds no page
    // here.
    EXPECT_EQ(onlyAnother.pageNumber(), 1);
}

// Page counts at both extremes: a row that no page can hold and a table with nothing to print.
TEST(TPrintHelper, ALongTableFillsPagesAndARowTallerThanThePageStandsAlone)
{
    PdfPrinter pdf;
    // Used only to learn the height of the content; the table is built from it and then printed on
    // another printer.
    TPrintHelper probe(&pdf.printer, nullptr);
    const int height = probe.pageRect().height();
    Table table(3, 2, 40);
    // The middle row is taller than the page: it gets a page of its own, no blank page before it.
    table.view.setRowHeight(1, height * 2);
    PdfPrinter out;
    TPrintHelper helper(&out.printer, nullptr);
    helper.printTableView(&table.view, 0, true);
    // One page for the 40 high row, one for the oversized row and one for the last row. A blank
    // page before the tall row would make it 4.
    EXPECT_EQ(helper.pageNumber(), 3);

    Table hidden(4, 2);
    for (int r = 0; r < 4; ++r)
        hidden.view.setRowHidden(r, true);
    PdfPrinter none;
    TPrintHelper nothing(&none.printer, nullptr);
    nothing.printTableView(&hidden.view, 0, true);
    // No page is begun when all rows are hidden, so the number stays at 0 and not at 1.
    EXPECT_EQ(nothing.pageNumber(), 0);
}

// Follows one file name through a good save and a failed one, then another through a cancelled
// save, and looks at the folder at the end for anything left over.
TEST(TPrintPreviewDialog, SaveAsPdfWritesTheWholeFileOrNothing)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    TPrintPreviewDialog dialog(nullptr, &printer);
    int paints = 0;
    QObject::connect(&dialog, &TPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        ++paints;
        // While a file is written there is no current preview page, which paint code sees as -1.
        EXPECT_EQ(dialog.currentPreviewPage(), -1);
        // The helper lives only inside the handler, so its painting is over before saveAsPdf goes
        // on to finish the file.
        TPrintHelper helper(target, nullptr);
        helper.newPage();
        helper.painter()->drawText(100, 100, QStringLiteral("sample"));
    });
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    EXPECT_TRUE(dialog.saveAsPdf(file));
    EXPECT_EQ(paints, 1);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
    // The caller's printer keeps its empty output name; a later print would otherwise go into the
    // saved file.
    EXPECT_EQ(printer.outputFileName(), QString());

    // A disk that fills part-way through the painting: the earlier report stays, no part file beside it.
    const QByteArray earlier = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // Painting the same page again needs about as many bytes as before, so half of that is
        // reached in the middle: a report of 8000 bytes would stop at 4000. The block bounds the
        // life of the limit.
        const TFileSizeLimit disk(rlim_t(earlier.size() / 2));
        ASSERT_TRUE(disk.isSet());
        EXPECT_FALSE(dialog.saveAsPdf(file));
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);

    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    // Set before the call and still obeyed, so a request to cancel is not lost when the save
    // begins.
    dialog.cancelRequested = true;
    EXPECT_FALSE(dialog.saveAsPdf(cancelled));
    EXPECT_FALSE(QFile::exists(cancelled));
    // Lists the whole folder, so a temporary file left by the failed or the cancelled save would
    // show up here as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}

// The dialog's own Save as PDF: a file that cannot be written is told and the preview stays; a written
// one has the permissions the user's umask gives a new file.
TEST(TPrintPreviewDialog, SaveAsPdfTellsAFailureAndKeepsTheUsersUmask)
{
    QTemporaryDir dir;
    // The environment belongs to the whole process, so the variable is removed at the end for the
    // tests that follow.
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    // umask returns the mask it replaces, which is the only way to put the user's own back at the
    // end.
    const mode_t mask = ::umask(022);
    QPrinter printer(QPrinter::ScreenResolution);
    // Each round has its own dialog, since the successful save closes it.
    for (const bool writable : {false, true})
    {
        TPrintPreviewDialog dialog(nullptr, &printer);
        QObject::connect(&dialog, &TPrintPreviewDialog::paintRequested, [](QPrinter* target) {
            TPrintHelper helper(target, nullptr);
            helper.newPage();
            helper.painter()->drawText(100, 100, QStringLiteral("sample"));
        });
        // The folder "missing" is not created, so a file inside it cannot be opened for writing.
        const QString file = writable ? dir.filePath(QStringLiteral("report.pdf"))
                                      : dir.filePath(QStringLiteral("missing/report.pdf"));
        std::vector<TDialogRunner::Request> asked;
        TScopedDialogHandler answers([&](TDialogRunner::Request& request) {
            // The request is copied before the answer is filled in, so the list shows what the
            // dialog asked and not what the test replied.
            asked.push_back(request);
            request.answer = file;
            return 1;
        });
        dialog.show();
        dialog.slotSaveAsPDF();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().kind, TDialogRunner::Kind::SaveFile);
        if (!writable)
        {
            // The question for the file name, then the message that tells of the failure.
            ASSERT_EQ(asked.size(), 2u);
            // The message names the file as the user would write it, so the path is compared with
            // native separators.
            EXPECT_TRUE(asked[1].text.contains(QDir::toNativeSeparators(file))) << asked[1].text.toStdString();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_FALSE(dialog.isVisible());
        // The word struct is needed, because a function of the same name hides the type.
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // The mask drops the file type bits. A new file asks for 0666, and 0666 without 022 leaves
        // 0644; a private temporary file moved into place would show 0600 instead.
        EXPECT_EQ(info.st_mode & 0777, 0644u);
    }
    ::umask(mask);
    qunsetenv("ZARVO_ROOT");
}

// Showing the dialog makes no pages; its first update makes them with the event loop free to turn, Save as
// PDF waiting, and a change made meanwhile is shown by one more update rather than lost.
TEST(TPrintPreviewDialog, PagesAreMadeByAnUpdateThatLetsTheLoopTurn)
{
    QPrinter printer(QPrinter::ScreenResolution);
    TPrintPreviewDialog dialog(nullptr, &printer);
    std::vector<int> samplesPerPage;
    QObject::connect(&dialog, &TPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        // One entry for each update that begins, so the length of the list counts the updates and
        // its values show which setting each of them saw.
        samplesPerPage.push_back(dialog.samplesPerPage());
        EXPECT_TRUE(dialog.isMakingPreview());
        EXPECT_FALSE(dialog.mSaveAsPDFButton->isEnabled());
        TPrintHelper helper(target, nullptr);
        for (int page = 0; page < 2; ++page)
        {
            helper.newPage();
            helper.painter()->drawText(100, 100, QStringLiteral("sample"));
            // As the main window does between samples; the first update is changed meanwhile.
            if (samplesPerPage.size() == 1 && page == 0)
                dialog.setSamplesPerPage(dialog.samplesPerPage() + 1);
            // Turns the event loop inside the painting. The change made on the first page is
            // handled here, and must wait for its own update and not start one within this.
            QCoreApplication::processEvents();
        }
    });
    dialog.show();
    // show() alone must not paint; the pages come only when the loop turns.
    EXPECT_TRUE(samplesPerPage.empty());
    // Bounded, so that an update that never comes ends in a failed check and not in an endless
    // loop.
    for (int pass = 0; pass < 100 && samplesPerPage.size() < 2; ++pass)
        QCoreApplication::processEvents();
    // Further turns after the second update, so that a needless third one would be caught by the
    // count below.
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
    ASSERT_EQ(samplesPerPage.size(), 2u);
    // The second update used the changed value, so the change was put off and not dropped.
    EXPECT_EQ(samplesPerPage[1], samplesPerPage[0] + 1);
    EXPECT_EQ(dialog.updateCount(), 2);
    EXPECT_FALSE(dialog.isMakingPreview());
    EXPECT_TRUE(dialog.mSaveAsPDFButton->isEnabled());
    EXPECT_TRUE(dialog.previewWidget()->isVisible());
    EXPECT_EQ(dialog.previewWidget()->pageCount(), 2);
}

// Options that are not available read as false, whatever is set on them.
TEST(TPrintPreviewDialog, OptionsFollowAvailabilityAndTheList)
{
    QPrinter printer(QPrinter::ScreenResolution);
    TPrintPreviewDialog dialog(nullptr, &printer);
    dialog.setTemplateLayoutAvailable(false);
    EXPECT_FALSE(dialog.useTemplateLayout());
    // Without a template layout the custom layout is the only choice left, so its controls must be
    // usable.
    EXPECT_TRUE(dialog.mCustomLayoutWidget->isEnabled());
    dialog.setUseTemplateLayout(true);
    EXPECT_FALSE(dialog.useTemplateLayout());
    dialog.setIncludeStatsEnabled(false);
    dialog.setIncludeStats(true);
    EXPECT_FALSE(dialog.includeStats());
    dialog.setPlotList({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")}, {QStringLiteral("P02")});
    // The second list names the plots to leave unchecked; the others are returned in the order of
    // the first list.
    EXPECT_EQ(dialog.checkedPlots(), (QStringList{QStringLiteral("P01"), QStringLiteral("P03")}));
}
} // namespace
