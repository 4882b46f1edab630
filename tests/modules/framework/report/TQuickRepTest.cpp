// The banded-report layer: bands laid out into pages, report pixels mapped to the paper, controls painted where
// they stand, PDF output through the print dialog's answer, and the preview through the dialog seam.
#include "kit/TDialogRunner.h"
#include "platform/ZarvoClock.h"
#include "report/TQuickRep.h"
#include "support/TFileSizeLimit.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Turns the laid-out pages into lists of band names, so that a whole layout compares with one
// expected value. A test must name each band it lets into the layout: map::at throws for a band
// that is not in the map.
std::vector<std::vector<std::string>> Names(const TQuickRep& report,
                                            const std::map<const TQRBand*, std::string>& named)
{
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : report.Layout())
    {
        pages.emplace_back();
        for (const TQRPlacedBand& placed : page)
            pages.back().push_back(named.at(placed.band));
    }
    return pages;
}

// Runs a command-line tool to its end and returns what it wrote to standard output. A tool that
// cannot start or takes longer than 60 seconds gives an empty string, so its absence shows up as a
// failed check on the text rather than as an error of its own.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How many pixels of a region are darker than mid-grey.
int DarkPixels(const QImage& image, const QRect& region)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. The region has to lie within the image, because pixel() has no valid colour
    // to give outside it.
    int dark = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}
} // namespace

TEST(ReportLayer, ReportPixelsAreScreenPixelsAtTheZoom)
{
    // 595 report pixels at 80 % are the width a letter page leaves inside 10 mm margins, give or take.
    EXPECT_NEAR(TQRUnits::PixelsToMm(595, 0.8), 196.78, 0.01);
    // An inch is 96 report pixels at full zoom, so at 80 % it is 76.8: 595 / 76.8 * 25.4 gives the
    // 196.78 mm above.
    EXPECT_NEAR(TQRUnits::MmToPixels(25.4, 1.0), 96.0, 1e-9);
    TQuickRep report;
    EXPECT_NEAR(report.PageLengthMm(), 279.4, 0.01);
    // An untouched report is a portrait letter page with 10 mm margins, and the band width is what
    // the left and right margins leave of the 215.9 mm.
    EXPECT_NEAR(report.BandWidth(), TQRUnits::MmToPixels(215.9 - 20, 0.8), 1e-9);
    report.Orientation = QPageLayout::Landscape;
    EXPECT_NEAR(report.PageLengthMm(), 215.9, 0.01);
}

// Each case builds the same seven bands and varies only the detail's height, the page breaks and
// the header and footer switches. A letter page at 80 % is 844.8 report pixels high, and the two
// 10 mm margins leave about 784 of them. The first case needs 10 + 70 + 20 + 300 + 100 + 100 + 16
// = 616, so it stays on one page; with a 600 detail about 68 remain above the footer, too few for
// a child of 100.
TEST(ReportLayer, BandsAreLaidOutIntoPagesByTheirKindsChainsAndRoom)
{
    struct Case
    {
        const char* name;
        bool firstPageHeader;
        bool lastPageFooter;
        double detailHeight;
        bool childrenForceNewPage;
        std::vector<std::vector<std::string>> pages;
    };
    // The title appears on the first page alone, while the column header returns on each page. The
    // two switches affect only the page they name: without a first header the later pages still
    // have theirs, and without a last footer the earlier pages keep theirs.
    const Case cases[] = {
        {"one page", true, true, 300, false, {{"header", "title", "columns", "detail", "child1", "child2", "footer"}}},
        {"children start pages", true, true, 300, true,
         {{"header", "title", "columns", "detail", "footer"},
          {"header", "columns", "child1", "footer"},
          {"header", "columns", "child2", "footer"}}},
        {"no first header, no last footer", false, false, 300, true,
         {{"title", "columns", "detail", "footer"}, {"header", "columns", "child1", "footer"}, {"header", "columns", "child2"}}},
        // The detail fills the first page: the children that do not fit below it go on.
        {"no room", true, true, 600, false,
         {{"header", "title", "columns", "detail", "footer"}, {"header", "columns", "child1", "child2", "footer"}}},
        // Taller than a page: it stands alone rather than pushing pages out forever.
        {"taller than a page", true, true, 2000, false,
         {{"header", "title", "columns", "footer"},
          {"header", "columns", "detail", "footer"},
          {"header", "columns", "child1", "child2", "footer"}}},
    };
    for (const Case& c : cases)
    {
        // Adds the case's name to any failure message below, since all cases share the same
        // expectations.
        SCOPED_TRACE(c.name);
        TQuickRep report;
        report.FirstPageHeader = c.firstPageHeader;
        report.LastPageFooter = c.lastPageFooter;
        std::map<const TQRBand*, std::string> named;
        // Added out of order on purpose: the kinds decide the order.
        named[report.AddBand(TQRBandType::PageFooter, 16)] = "footer";
        TQRBand* detail = report.AddBand(TQRBandType::Detail, c.detailHeight);
        named[detail] = "detail";
        named[report.AddBand(TQRBandType::PageHeader, 10)] = "header";
        named[report.AddBand(TQRBandType::Title, 70)] = "title";
        named[report.AddBand(TQRBandType::ColumnHeader, 20)] = "columns";
        TQRBand* child1 = report.AddChildBand(detail, 100);
        TQRBand* child2 = report.AddChildBand(detail, 100);
        child1->ForceNewPage = child2->ForceNewPage = c.childrenForceNewPage;
        named[child1] = "child1";
        named[child2] = "child2";
        // Children form a chain: the second child added to the detail hangs below the first
        // instead of replacing it, which is what keeps child1 ahead of child2 on the pages.
        EXPECT_EQ(detail->ChildBand(), child1);
        EXPECT_EQ(child1->ChildBand(), child2);
        EXPECT_EQ(Names(report, named), c.pages);
    }
}

TEST(ReportLayer, BandsStackFromTheTopMarginAndTheFooterSitsOnTheBottomMargin)
{
    TQuickRep report;
    TQRBand* header = report.AddBand(TQRBandType::PageHeader, 10);
    TQRBand* detail = report.AddBand(TQRBandType::Detail, 50);
    TQRBand* off = report.AddChildBand(detail, 40);
    // A disabled band drops out of the layout altogether, so three of the four bands are placed.
    off->Enabled = false;
    TQRBand* footer = report.AddBand(TQRBandType::PageFooter, 16);
    const auto pages = report.Layout();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 3u);
    // 10 mm at 80 % is about 30.24 report pixels: the header starts there, the detail 10 lower at
    // 40.24, and the footer at 844.8 - 30.24 - 16 = 798.57, however little the detail fills.
    const double top = TQRUnits::MmToPixels(10, 0.8);
    EXPECT_EQ(pages[0][0].band, header);
    EXPECT_DOUBLE_EQ(pages[0][0].top, top);
    EXPECT_EQ(pages[0][1].band, detail);
    EXPECT_DOUBLE_EQ(pages[0][1].top, top + 10);
    EXPECT_EQ(pages[0][2].band, footer);
    EXPECT_DOUBLE_EQ(pages[0][2].top, report.PageHeight() - top - 16);
}

TEST(ReportLayer, AutoSizedLabelsKeepTheEdgeTheirAlignmentHolds)
{
    TQuickRep report;
    TQRBand* band = report.AddBand(TQRBandType::Detail, 100);
    for (TQRAlignment alignment : {TQRAlignment::LeftJustify, TQRAlignment::RightJustify, TQRAlignment::Center})
    {
        auto* label = band->Add<TQRLabel>();
        label->Alignment = alignment;
        // The box runs from 100 to 300 with its middle at 200. It is set before the caption,
        // because the caption then resizes it to the text and the alignment decides which of these
        // three positions stays put.
        label->SetBounds(100, 5, 200, 12);
        label->SetCaption(QStringLiteral("Worklist File Name: Temp file"));
        const double width = label->TextSize().width();
        // Guards the checks that follow: with nothing measured, a width of zero would satisfy them
        // too.
        EXPECT_GT(width, 50);
        EXPECT_DOUBLE_EQ(label->Width, width);
        switch (alignment)
        {
        case TQRAlignment::LeftJustify:
            EXPECT_DOUBLE_EQ(label->Left, 100);
            break;
        case TQRAlignment::RightJustify:
            EXPECT_NEAR(label->Left + label->Width, 300, 1e-9);
            break;
        case TQRAlignment::Center:
            EXPECT_NEAR(label->Left + label->Width / 2, 200, 1e-9);
            break;
        }
    }
    // A bigger font takes more room.
    auto* small = band->Add<TQRLabel>();
    small->SetCaption(QStringLiteral("Tube 03"));
    const double before = small->Width;
    // The new size alone must measure the text again, without the caption being set a second time.
    small->SetFontSize(20);
    EXPECT_GT(small->Width, 1.5 * before);
}

// At 76.8 dots per inch a report pixel at 80 % is one image pixel, so positions read off directly.
TEST(ReportLayer, ControlsPaintWhereTheyStandInTheirBand)
{
    TQuickRep report;
    // With no margins the header's 40 pixels are the only offset, so a control's y in the page
    // image is its Top in the detail plus 40.
    report.MarginsMm = QMarginsF(0, 0, 0, 0);
    report.AddBand(TQRBandType::PageHeader, 40);
    TQRBand* detail = report.AddBand(TQRBandType::Detail, 400);
    auto* line = detail->Add<TQRShape>();
    line->SetBounds(10, 20, 200, 3); // a line through y = 40 + 21.5
    line->PenWidth = 2;
    auto* frame = detail->Add<TQRShape>();
    frame->Shape = TQRShapeType::Rectangle;
    frame->SetBounds(300, 100, 100, 50);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto* stretched = detail->Add<TQRImage>();
    stretched->Stretch = true;
    stretched->SetImage(red);
    stretched->SetBounds(50, 200, 50, 20);
    QImage natural(20, 20, QImage::Format_RGB32);
    natural.fill(Qt::blue);
    auto* centred = detail->Add<TQRImage>();
    centred->Center = true;
    centred->SetImage(natural); // 16 report pixels at 80 %, centred in 40
    centred->SetBounds(200, 200, 40, 40);
    auto* label = detail->Add<TQRLabel>();
    // The label starts with no size and takes its width and height from the caption and font,
    // which the text region further down relies on.
    label->SetBounds(10, 300, 0, 0);
    label->SetFontSize(14);
    label->SetCaption(QStringLiteral("HHHH"));

    const QImage page = report.RenderPage(1, 76.8);
    ASSERT_FALSE(page.isNull());
    // 8.5 inches at 76.8 dots are 652.8, and an image has whole pixels, hence the tolerance of
    // one.
    EXPECT_NEAR(page.width(), TQRUnits::MmToPixels(215.9, 0.8), 1);
    // The line: dark across, nothing above or below it.
    EXPECT_GE(DarkPixels(page, QRect(12, 60, 190, 3)), 190);
    EXPECT_EQ(DarkPixels(page, QRect(12, 50, 190, 6)), 0);
    EXPECT_EQ(DarkPixels(page, QRect(12, 66, 190, 6)), 0);
    // The frame's edges but not its inside.
    EXPECT_GT(DarkPixels(page, QRect(299, 140, 2, 50)), 45);
    EXPECT_EQ(DarkPixels(page, QRect(305, 145, 90, 40)), 0);
    // The stretched image fills its control, the natural one sits in the middle of its own.
    EXPECT_EQ(page.pixelColor(52, 242), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(98, 258), QColor(Qt::red));
    // The control ends at x = 100, so two pixels further right must still be paper.
    EXPECT_EQ(page.pixelColor(102, 250), QColor(Qt::white));
    // The 16-pixel image centred in the 40-pixel box covers x 212 to 228 and y 252 to 268; the two
    // white probes lie just outside opposite corners of that square.
    EXPECT_EQ(page.pixelColor(220, 260), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(210, 250), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(230, 270), QColor(Qt::white));
    // The text stays within the width it measured.
    const QRect text(10, 340, static_cast<int>(std::ceil(label->Width)), static_cast<int>(std::ceil(label->Height)));
    EXPECT_GT(DarkPixels(page, text), 20);
    EXPECT_EQ(DarkPixels(page, QRect(text.right() + 3, 340, 60, text.height())), 0);
}

TEST(ReportLayer, ThePrintDialogsPdfAnswerPrintsEveryPageWithItsNumber)
{
    CZarvoManualClock clock(1000, 1798416000); // 2026-12-28 00:00 UTC
    ZarvoClock::SetSource(&clock);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("worklist.pdf"));
    TQuickRep report;
    report.ReportTitle = QStringLiteral("Zarvo Trovlane");
    TQRBand* header = report.AddBand(TQRBandType::PageHeader, 20);
    auto* title = header->Add<TQRSysData>();
    title->Data = TQRSysDataType::ReportTitle;
    title->SetBounds(200, 2, 0, 0);
    title->SetCaption(QString());
    TQRBand* detail = report.AddBand(TQRBandType::Detail, 200);
    auto* first = detail->Add<TQRLabel>();
    first->SetBounds(0, 50, 0, 0);
    first->SetCaption(QStringLiteral("Tube 01"));
    // Two children that each start a page bring the report to three pages, reading "Well (H, 11)"
    // and "Well (H, 12)" on the second and third.
    for (int n = 2; n <= 3; ++n)
    {
        TQRBand* child = report.AddChildBand(detail, 200);
        child->ForceNewPage = true;
        auto* label = child->Add<TQRLabel>();
        label->SetBounds(0, 135, 0, 0);
        label->SetCaption(QStringLiteral("Well (H, %1)").arg(n + 9));
    }
    TQRBand* footer = report.AddBand(TQRBandType::PageFooter, 16);
    auto* page = footer->Add<TQRSysData>();
    page->Data = TQRSysDataType::PageNumber;
    // The text goes in front of the page number, giving "Page 1" to "Page 3".
    page->Text = QStringLiteral("Page ");
    page->SetBounds(500, 2, 0, 0);
    int printed = 0;
    report.OnAfterPrint = [&printed] { ++printed; };

    std::vector<QString> asked;
    {
        TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
            asked.push_back(request.title);
            return 0; // cancelled
        });
        EXPECT_FALSE(report.PrinterSetup(nullptr));
    }
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(printed, 0);
    {
        TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
            request.answer = pdf;
            return 1;
        });
        // The report has to remember the chosen path: the handler is gone by the time Print()
        // runs.
        ASSERT_TRUE(report.PrinterSetup(nullptr));
    }
    ASSERT_TRUE(report.Print());
    EXPECT_EQ(printed, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    // The newline in the pattern keeps a count such as 30 from passing for 3.
    EXPECT_TRUE(Output(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so three pages split into four pieces, the last
    // one empty; this is why the check below asks for at least three.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Tube 01")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Well (H, 12)")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3")));
    // The title stands in the page header and so comes once per page.
    EXPECT_EQ(text.count(QStringLiteral("Zarvo Trovlane")), 3);
    // Printed again on a disk that fills part-way through the file: the cut PDF is no print, and the report
    // printed before stays as it was, with no part file beside it.
    const QByteArray earlier = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Starts the count afresh, so that the check below sees the failed print alone.
    printed = 0;
    {
        // Half the size of the finished file cannot hold the same report again. The block ends the
        // limit before the files are read back.
        const TFileSizeLimit disk(rlim_t(earlier.size() / 2));
        ASSERT_TRUE(disk.isSet());
        EXPECT_FALSE(report.Print());
    }
    EXPECT_EQ(printed, 0);
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_EQ(QDir(QFileInfo(pdf).absolutePath()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    ZarvoClock::SetSource(nullptr);
}

TEST(ReportLayer, ThePreviewIsAskedThroughTheSeamAndPrintsOnlyWhenItsPrintIsPressed)
{
    TQuickRep report;
    report.DocumentName = QStringLiteral("Worklist");
    TQRBand* detail = report.AddBand(TQRBandType::Detail, 100);
    detail->Add<TQRLabel>()->SetCaption(QStringLiteral("Container "));
    int printed = 0;
    report.OnAfterPrint = [&printed] { ++printed; };
    QTemporaryDir folder;
    std::vector<QString> titles;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        titles.push_back(request.title);
        // Two dialogs come through this one handler: the preview, titled with the document's name,
        // and the print dialog behind it, which gets the path. The first preview is closed, the
        // second is printed and leads to the print dialog, which makes three titles in all.
        if (request.title == QStringLiteral("Worklist"))
        {
            EXPECT_EQ(request.buttons, (QStringList{QStringLiteral("Print"), QStringLiteral("Close")}));
            // The operator's view of it.
            const QString out = QStringLiteral(ZARVO_SCREENS_DIR) + QStringLiteral("/framework");
            QDir().mkpath(out);
            request.dialog->grab().save(out + QStringLiteral("/report-preview.png"));
            // The title is already stored at this point, so a size of 1 means the first preview.
            return titles.size() == 1 ? 0 : 1; // closed, then printed
        }
        request.answer = folder.filePath(QStringLiteral("p.pdf"));
        return 1;
    });
    report.Preview(nullptr);
    EXPECT_EQ(printed, 0);
    report.Preview(nullptr);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("p.pdf"))));
}

TEST(ReportLayer, FreeingOneControlKeepsTheOthersAndIgnoresAStranger)
{
    TQuickRep report;
    TQRBand* detail = report.AddBand(TQRBandType::Detail, 100);
    TQRBand* other = report.AddBand(TQRBandType::Detail, 100);
    auto* kept = detail->Add<TQRLabel>();
    auto* freed = detail->Add<TQRShape>();
    auto* stranger = other->Add<TQRLabel>();
    // The stranger belongs to the other band, so this call must leave both bands as they are; only
    // the next one removes a control.
    detail->Free(stranger);
    detail->Free(freed);
    ASSERT_EQ(detail->Controls().size(), 1u);
    EXPECT_EQ(detail->Controls().front().get(), kept);
    EXPECT_EQ(other->Controls().size(), 1u);
    // Labels print their text unshaped, so that it reads back letter by letter.
    EXPECT_EQ(kept->Font.styleStrategy() & QFont::PreferNoShaping, QFont::PreferNoShaping);
}
