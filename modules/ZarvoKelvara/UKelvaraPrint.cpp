#include "UKelvaraPrint.h"

#include "UKelvara.h"
#include "UStdCurveDlg.h"


#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

TFormKelvaraPrint::TFormKelvaraPrint(TAKelvara& window) : mWindow(window)
{
    Report.ReportTitle = QStringLiteral("Zarvo Kelvara\u2122");
    Report.DocumentName = QStringLiteral("Zarvo Kelvara\u2122");
    // The window asks for the printer itself: the preview offers no print of its own.
    Report.PreviewPrintButton = false;
}

QImage TFormKelvaraPrint::PlateMapImage()
{
    QGroupBox* map = mWindow.gbPlateMap;
    QImage image(460, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!map)
        return image;
    const QList<QWidget*> hidden = {mWindow.BtnHideTubes, mWindow.BtnStdSetup, mWindow.BtnExportPlate,
                                    mWindow.BtnImportPlate, mWindow.lbWellMapInfo};
    QList<bool> shown;
    for (QWidget* w : hidden)
    {
        shown << (w && !w->isHidden());
        if (w)
            w->hide();
    }
    const bool filled = map->autoFillBackground();
    map->setAutoFillBackground(true);
    {
        QPainter painter(&image);
        const QSize size = map->size();
        painter.scale(460.0 / std::max(1, size.width()), 300.0 / std::max(1, size.height()));
        map->render(&painter);
    }
    map->setAutoFillBackground(filled);
    for (qsizetype i = 0; i < hidden.size(); ++i)
        if (hidden[i] && shown[i])
            hidden[i]->show();
    map->update();
    return image;
}

void TFormKelvaraPrint::BuildReport()
{
    TablePages = 0;
    const TReportSampleInfo info = BeginReport(mWindow, QStringLiteral("Zarvo Kelvara\u2122"));

    const double pageHeight = Report.PageHeight() - (Report.MarginsMm.top() + Report.MarginsMm.bottom()) *
                                                        (96.0 * Report.Zoom / 25.4);
    double usable = pageHeight - PageFooter->Height - 50;
    const double x0 = std::round((DetailBand->Width() - 595) / 2);
    DetailBand->Height = 1;

    // The chart as the dialog draws it, whether it is shown or not.
    mWindow.BtnRecalculateClick();
    TAStdCurveDlg& dialog = *mWindow.StdCurveDlg();
    dialog.SetEngine(mWindow.EngineHandle);
    dialog.DrawStdCurve();
    QPicture curve;
    {
        QPainter painter(&curve);
        dialog.PaintPanel(painter);
    }
    auto* curveImage = DetailBand->Add<TQRImage>();
    curveImage->Stretch = true;
    constexpr double kCurveTop = 8;
    constexpr double kCurveHeight = 250;
    curveImage->SetBounds(x0 - 5, kCurveTop, 285, kCurveHeight);
    curveImage->SetPicture(curve);
    auto* plateImage = DetailBand->Add<TQRImage>();
    plateImage->Stretch = true;
    plateImage->SetBounds(285, 8 + 15, 275, 190);
    plateImage->SetImage(PlateMapImage());

    // The list in slices that fit the pages, each page after the first with the continuation header; as
    // many pages as the list takes.
    const TReportGrid grid = mWindow.WellListTable();
    TQRBand* band = DetailBand;
    double bandTop = PageHeader->Height + TitleBand->Height;
    // Below the whole chart: its x-axis title is its lowest line (the list began over it).
    double top = kCurveTop + kCurveHeight + 6;
    double tableBottom = top;
    int first = 1;
    const double left = x0 + std::round((DetailBand->Width() - x0 - 400) / 2);
    constexpr double kScale = 350.0 / 630;
    while (grid.size() > 1)
    {
        // Room to the footer, the reviewer line kept free, in the hidden grid's pixels.
        const double room = (usable - bandTop - top - 20) / kScale / 1.48;
        TGridSlice slice = FillPrintGrid(grid, false, int(room), first);
        slice.widths.assign(std::begin(kTableWidths), std::end(kTableWidths));
        slice.width = 630;
        auto* table = band->Add<TQRImage>();
        table->Stretch = true;
        table->SetBounds(left, top, 350, slice.height * kScale);
        table->SetPicture(PaintGrid(slice));
        ++TablePages;
        tableBottom = top + slice.height * kScale;
        band->Height = std::max(band->Height, tableBottom + 2);
        // A slice that took no row cannot be followed by another: the rest would never fit.
        if (slice.nextRow >= int(grid.size()) || slice.nextRow <= first)
            break;
        first = slice.nextRow;
        band = ContinuationBand(info.sampleNumber, info.fileName);
        // A further page has no title block: the band follows the page header, below its own header.
        bandTop = PageHeader->Height;
        usable = pageHeight - PageFooter->Height - 10;
        top = 25;
    }
    const double y = tableBottom + 7;
    AddReviewerLine(band, 375, y + 5);
    band->Height = std::max(band->Height, y + 16);
}

bool TFormKelvaraPrint::PrintReport(bool preview)
{
    BuildReport();
    const QString number = mWindow.EditSampleNo ? QString::number(mWindow.EditSampleNo->value()) : QString();
    const QString id = mWindow.EditSampleID ? mWindow.EditSampleID->text() : QString();
    return Run(&mWindow, preview, mWindow.EngineHandle,
               QStringLiteral("Print Sample: SampleNo:") + number + QStringLiteral(" Sample ID: ") + id);
}
