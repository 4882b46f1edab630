/*
 * Lays out the sample report from the window's plots, gates, results grids and labels, then hands
 * it on for preview or printing. PrintReport rebuilds the report each time, so it shows the window
 * as it stands. The layout runs down the page with a current band, a position y within it and the
 * band's offset from the page top; these change together when a plot, a table or the closing block
 * does not fit. A band must get its height before the next one replaces it.
 */
#include "UFormSallowmarPrint.h"

#include "USallowmar.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace
{
// A negative index, no engine or a refused call all give an empty name, so the caption is still
// drawn.
QString GateName(ZarvoHandle engine, int gate)
{
    char name[256] = {}, definition[256] = {};
    auto& core = TZarvoCore::Instance().Table();
    if (gate < 0 || !engine || core.ZarvoAssayEngine_GetGateNameAndDef(engine, gate, name, 255, definition, 255) != 0)
        return QString();
    return QString::fromLatin1(name);
}
} // namespace

TFormSallowmarPrint::TFormSallowmarPrint(TASallowmar& window) : mWindow(window)
{
    Report.ReportTitle = QStringLiteral("Zarvo SolvanePro");
    Report.DocumentName = QStringLiteral("Zarvo SolvanePro");
}

bool TFormSallowmarPrint::ConfirmPrinter() { return Report.PrinterSetup(&mWindow); }

void TFormSallowmarPrint::BuildReport()
{
    // Comes first, as the continuation bands below repeat the sample number and file name it
    // returns.
    const TReportSampleInfo info = BeginReport(mWindow, QStringLiteral("Zarvo SolvanePro"));

    const ZarvoHandle engine = mWindow.EngineHandle;
    auto& core = TZarvoCore::Instance().Table();
    // Pages are as many as the plots take: a plot that does not fit goes on a new page of its own band.
    const double pageLimit = Report.PageHeight() - (Report.MarginsMm.top() + Report.MarginsMm.bottom()) *
                                                       (96.0 * Report.Zoom / 25.4) -
                             PageFooter->Height - 50;
    // Centres a block 595 wide: a band of 795 starts it at 100.
    const double x0 = std::round((DetailBand->Width() - 595) / 2);
    TQRBand* band = DetailBand;
    double y = 8;
    double bandTop = PageHeader->Height + TitleBand->Height;
    // Works on whichever band is current, so it is called before band is changed. It only ever
    // raises the height.
    auto finish = [&band, &y] { band->Height = std::max(band->Height, y + 2); };
    for (int n = 1; n <= EightPlot::kPlotCount; ++n)
    {
        TPlotStructure& plot = mWindow.Plots[n];
        if (plot.Minimised)
            continue;
        // A plot's picture ends above the footer, or the plot goes to a new page.
        if (pageLimit + 50 < y + bandTop + 165)
        {
            finish();
            band = ContinuationBand(info.sampleNumber, info.fileName);
            y = 22;
            bandTop = PageHeader->Height + 20;
        }
        auto* image = band->Add<TQRImage>();
        image->Stretch = true;
        // A histogram's picture is raised by 25 but not out of the band: at y = 8 it starts at 0,
        // at y = 60 at 35.
        const double top = std::max(0.0, plot.IsHistogram ? y - 25 : y);
        image->SetBounds(x0, top, 160, 160);
        // The copy shows the points larger and no number caption.
        const QString caption = plot.BasePlot->Caption();
        // Blanked only while the picture is taken and put back at once, as this is the live plot
        // of the window.
        plot.BasePlot->SetCaption(QString());
        const QImage picture = PlotImage(plot);
        plot.BasePlot->SetCaption(caption);
        image->SetImage(picture);
        // Over the picture's blanked caption.
        Label(band, x0 + 60, y, QStringLiteral("Plot %1").arg(n), 9, true);
        // Top of the column right of the picture; the results table starts 7 below it.
        double t = y + 10;
        if (plot.GateIndex >= 0)
        {
            Label(band, x0 + 165, y - 1, QStringLiteral("Gated by: ") + GateName(engine, plot.GateIndex), 6);
            t = y + 9;
        }
        if (!plot.IsHistogram && plot.BackGateIndex >= 0)
        {
            char name[256] = {};
            if (engine)
                core.ZarvoAssayEngine_GetPlotBackGate(engine, n - 1, name, 255);
            Label(band, x0 + 350, y - 1, QStringLiteral("BackGate: ") + QString::fromLatin1(name), 6);
            t = y + 9;
        }
        double statsHeight = 10;
        const TReportGrid grid = mWindow.ResultsGrid(n);
        if (plot.StatsShown && grid.size() > 1)
        {
            // Row 0 is the heading, so a grid of one row has no results and the rows are counted
            // from 1.
            int first = 1;
            for (;;)
            {
                const TGridSlice slice = FillPrintGrid(grid, plot.IsHistogram, int(pageLimit - bandTop - t - 5), first);
                auto* stats = band->Add<TQRImage>();
                stats->Stretch = true;
                const double width = plot.IsHistogram ? 278 : 410;
                // The table is scaled to a fixed width and its height follows: a slice 556 wide
                // and 100 high becomes 278 by 50 for a histogram.
                const double factor = slice.width > 0 ? width / slice.width : 1;
                statsHeight = slice.height * factor;
                stats->SetBounds(x0 + 165, t + 7, width, statsHeight);
                stats->SetPicture(PaintGrid(slice));
                // Stops when the rows are used up, or when a slice took none, which would
                // otherwise add pages without end.
                if (slice.nextRow >= int(grid.size()) || slice.nextRow <= first)
                    break;
                first = slice.nextRow;
                // Moved to the table's foot first, so that the band being closed is high enough to
                // hold it.
                y = t + statsHeight + 5;
                finish();
                band = ContinuationBand(info.sampleNumber, info.fileName);
                y = t = 25;
                bandTop = PageHeader->Height + 25;
            }
        }
        // The next plot starts below the picture or the table, whichever ends lower: a dot plot at
        // y = 8 without a table gives max(168, 33) + 4 = 172.
        y = std::max(top + 160, t + statsHeight + 5) + 4;
    }
    // The flow and cell-count block: below the plots, on a page of its own when it does not fit.
    if (pageLimit + 50 < y + bandTop + 56)
    {
        finish();
        band = ContinuationBand(info.sampleNumber, info.fileName);
        y = 35;
    }
    const double fy = y + 4;
    Label(band, 10, fy, QStringLiteral("Flow Information"), 7, true);
    Label(band, 175, fy, QStringLiteral("Cell Count"), 7, true);
    auto* flowFrame = band->Add<TQRShape>();
    flowFrame->Shape = TQRShapeType::Rectangle;
    flowFrame->SetBounds(10, fy + 9, 160, 40);
    auto* countFrame = band->Add<TQRShape>();
    countFrame->Shape = TQRShapeType::Rectangle;
    countFrame->SetBounds(175, fy + 9, 190, 40);
    // A label the window does not have prints as empty text.
    auto text = [](QLabel* label) { return label ? label->text().trimmed() : QString(); };
    Label(band, 15, fy + 11, QStringLiteral("Flowrate: ") + text(mWindow.LFlowrate) + QStringLiteral(" µL/s"), 7);
    Label(band, 15, fy + 20, QStringLiteral("Volume : ") + text(mWindow.LVolume) + QStringLiteral(" µL"), 7);
    Label(band, 15, fy + 29, QStringLiteral("Duration :    ") + text(mWindow.LDuration) + QStringLiteral(" m:s"), 7);
    const int32_t total = engine ? core.Zarvo13_GetNumEvents(engine) : 0;
    const float volume = engine ? core.ZarvoAssayEngine_CalculateFlowVolume(engine) : 0;
    Label(band, 180, fy + 11, QStringLiteral("Total Particles Count : ") + QString::number(total), 7);
    // 5000 particles in 25 µL print as 200.0; without a volume the text is 0.0 and no division is
    // made.
    Label(band, 180, fy + 20,
          QStringLiteral("Total Particles per µL : ") + (volume > 0 ? QString::number(total / volume, 'f', 1) : QStringLiteral("0.0")),
          7);
    Label(band, 180, fy + 29, QStringLiteral("Dilution Factor : ") + mWindow.EDilution->text(), 7);
    AddReviewerLine(band, 375, fy + 30);
    // The frames end at fy + 49, so the band closes just below them.
    y = fy + 52;
    finish();
}

bool TFormSallowmarPrint::PrintReport(bool preview)
{
    BuildReport();
    const QString number = mWindow.EditSampleNo ? QString::number(mWindow.EditSampleNo->value()) : QString();
    const QString id = mWindow.EditSampleID ? mWindow.EditSampleID->text() : QString();
    return Run(&mWindow, preview, mWindow.EngineHandle,
               QStringLiteral("Print Sample: SampleNo:") + number + QStringLiteral(" Sample ID: ") + id);
}
