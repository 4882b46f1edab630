// The main window's printouts where the print preview cannot lead: runs of two analysed groups in one
// template printout (the plate selects one group's runs), and plots given cells too small to draw in.
#include "ShellWindowFixture.h"

#include "ReportRuns.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>

namespace
{
// The window with its print steps in reach.
class PrintingWindow : public TMainWindow
{
public:
    using TMainWindow::TMainWindow;
    using TMainWindowBase::printPlot;
    using TMainWindowBase::printTemplate;
    void setPrintOptions(bool templateLayout, bool includeStats)
    {
        mUseTemplateLayout = templateLayout;
        mIncludeStats = includeStats;
    }
};

const QString kPdfToText = QStringLiteral("/usr/bin/pdftotext");
const QString kPdfToPpm = QStringLiteral("/usr/bin/pdftoppm");

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's dark pixels at 72 dpi, from poppler's rendering.
int darkPixels(const QString& pdf)
{
    QProcess process;
    process.start(kPdfToPpm, {"-gray", "-r", "72", "-f", "1", "-l", "1", pdf});
    process.waitForFinished(30000);
    QImage page;
    page.loadFromData(process.readAllStandardOutput(), "PGM");
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 200;
    return dark;
}
} // namespace

class MainWindowPrinting : public ShellWindowFixture
{
protected:
    PrintingWindow& open()
    {
        auto window = std::make_unique<PrintingWindow>(true, nullptr, Qt::WindowFlags(),
                                                       QStringList{QStringLiteral("Quorla")});
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->initialiseOnPolish();
        window->resize(1280, 900);
        window->show();
        QCoreApplication::processEvents();
        auto* printing = window.get();
        mWindow = std::move(window);
        return *printing;
    }

    // A file of runs analysed as a group of its own, its body layout the two plots.
    TAnalysedGroup* analysed(PrintingWindow& window, const QString& name, int runs)
    {
        const QString fcs = mRoot.filePath(name);
        EXPECT_TRUE(reportruns::writePlate(fcs, runs, 400));
        QString error;
        TAnalysedGroup* group = reportruns::analyseRuns(window, fcs, QString(), {"P01", "P02"}, error);
        EXPECT_NE(group, nullptr) << error.toStdString();
        return group;
    }

    QString pdfPath(const QString& name) const { return mRoot.filePath(name); }
};

TEST_F(MainWindowPrinting, EveryBatchOfATemplatePrintoutStartsAPageOfItsOwn)
{
    PrintingWindow& window = open();
    TAnalysedGroup* first = analysed(window, "first.fcs", 1);
    TAnalysedGroup* second = analysed(window, "second.fcs", 1);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // One block of the first group's body would leave room for the second group's on its page.
    QList<TGroupItem*> items = first->groupItems() + second->groupItems();
    ASSERT_EQ(items.size(), 2);
    window.setPrintOptions(true, false);

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFileName(pdfPath("batches.pdf"));
    int pages = 0;
    {
        TPrintPageLayoutHelper layout;
        layout.title = QStringLiteral("Quorla 3.1");
        TPrintHelperPlus helper(&printer, &layout);
        printer.setFullPage(false);
        const QRect page = helper.pageRect();
        ASSERT_LT(2 * (300 * page.width() / 640), page.height() - 25 - 15);
        window.printTemplate(helper, layout, items, -1);
        pages = helper.pageNumber();
    }
    EXPECT_EQ(pages, 2);
    if (!QFile::exists(kPdfToText))
        GTEST_SKIP() << "no pdftotext to read the pages back";
    for (int page = 1; page <= 2; ++page)
    {
        const QString text = run(kPdfToText, {"-f", QString::number(page), "-l", QString::number(page),
                                              pdfPath("batches.pdf"), "-"});
        // Each page the body of one run: its two plots' corner labels.
        EXPECT_EQ(text.count(QStringLiteral("Well A01")), 2) << page << text.toStdString();
    }
}

// A template printout tells its progress after each run's block, within a batch too, and ends at the total.
TEST_F(MainWindowPrinting, ATemplatePrintoutTellsItsProgressAfterEachRun)
{
    PrintingWindow& window = open();
    TAnalysedGroup* first = analysed(window, "three.fcs", 3);
    TAnalysedGroup* second = analysed(window, "one.fcs", 1);
    ASSERT_TRUE(first && second);
    QList<TGroupItem*> items = first->groupItems() + second->groupItems();
    ASSERT_EQ(items.size(), 4);
    window.setPrintOptions(true, false);

    QList<int> done;
    QObject::connect(&window, &TMainWindowBase::signalPrintProgress, &window, [&done](int min, int max, int value) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 4);
        if (done.isEmpty() || done.last() != value)
            done.append(value);
    });
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFileName(pdfPath("progress.pdf"));
    {
        TPrintPageLayoutHelper layout;
        TPrintHelperPlus helper(&printer, &layout);
        printer.setFullPage(false);
        window.printTemplate(helper, layout, items, -1);
    }
    EXPECT_EQ(done, (QList<int>{0, 1, 2, 3, 4}));
}

TEST_F(MainWindowPrinting, APlotDrawsNothingInACellTooSmallForIt)
{
    PrintingWindow& window = open();
    TAnalysedGroup* group = analysed(window, "runs.fcs", 1);
    ASSERT_TRUE(group && !group->groupItems().isEmpty());
    TGroupItem* item = group->groupItems().first();
    TPlotBase* plot = window.assayManager()->findPlot(QStringLiteral("P01"));
    ASSERT_NE(plot, nullptr);
    if (!QFile::exists(kPdfToPpm))
        GTEST_SKIP() << "no pdftoppm to look at the page";
    const QSize own = plot->size();
    const struct
    {
        QSize plot;
        QRect cell;
        bool drawn;
    } cases[] = {
        {{300, 300}, {20, 20, 200, 200}, true},
        {{300, 300}, {20, 20, 0, 200}, false},
        {{300, 300}, {20, 20, 200, 0}, false},
        {{300, 300}, {20, 20, -5, 50}, false},
        // Fitted to the cell's width or height, the other side comes out below one pixel.
        {{300, 150}, {20, 20, 1, 200}, false},
        {{150, 300}, {20, 20, 200, 1}, false},
        {{4000, 2}, {20, 20, 200, 200}, false},
        {{2, 4000}, {20, 20, 200, 200}, false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        plot->resize(c.plot);
        const QString pdf = pdfPath(QStringLiteral("cell-%1.pdf").arg(n++));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFileName(pdf);
        {
            TPrintHelper helper(&printer, nullptr);
            window.printPlot(helper, item, plot, c.cell);
        }
        EXPECT_EQ(darkPixels(pdf) > 0, c.drawn) << c.plot.width() << "x" << c.plot.height() << " in "
                                                << c.cell.width() << "x" << c.cell.height();
        // The plot is back at its size and on its own run.
        EXPECT_EQ(plot->size(), c.plot);
    }
    plot->resize(own);
}
