#include "UMarloPrint.h"

#include "UMarlo.h"

#include "app/TCommonZarvo.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
constexpr double kBodyMm = 160;
// Where the body's items were laid out from on the page.
constexpr double kBodyTopMm = 70;
constexpr double kFooterMm = 4.5;
} // namespace

TFormMarloPrint::TFormMarloPrint(TAMarlo& window) : mWindow(window)
{
    Report.ReportTitle = QString();
    Report.DocumentName = QStringLiteral("Zarvo Marlo");
    Report.MarginsMm = QMarginsF(10, 10, 10, 10);
    Report.Zoom = 0.8;
    // The plots and results below the base's header and sample block, in one band.
    DetailBand->Height = Px(kBodyMm);
    PageFooter->Height = Px(kFooterMm);
}

double TFormMarloPrint::Px(double mm) const
{
    return TQRUnits::MmToPixels(mm, Report.Zoom);
}

TQRLabel* TFormMarloPrint::Place(const QString& name, double topMm, double leftMm, const QString& text, double points,
                                 bool bold, TQRAlignment alignment)
{
    auto* label = DetailBand->Add<TQRLabel>();
    label->Font = QFont(QStringLiteral("Arial"));
    label->Font.setPointSizeF(points);
    label->Font.setBold(bold);
    label->Alignment = alignment;
    label->SetBounds(Px(leftMm), Px(topMm - kBodyTopMm), 0, 0);
    label->SetCaption(text);
    if (!name.isEmpty())
        mItems[name] = label;
    return label;
}

QString TFormMarloPrint::Caption(const QString& name) const
{
    const auto found = mItems.find(name);
    return found == mItems.end() ? QString() : found->second->Caption();
}

void TFormMarloPrint::PlacePicture(const QImage& image, double topMm, double leftMm)
{
    auto* picture = DetailBand->Add<TQRImage>();
    picture->Stretch = true;
    picture->SetBounds(Px(leftMm), Px(topMm - kBodyTopMm), Px(90), Px(80));
    picture->SetImage(image);
}

void TFormMarloPrint::BuildReport()
{
    ClearBands();
    mItems.clear();
    TAMarlo& w = mWindow;
    const TACommonZarvo* common = TACommonZarvo::Instance();
    BuildPageHeader(QStringLiteral("Zarvo Marlo"), common ? common->VersionInfo.GetVersionText() : QString());
    const int sample = w.EditSampleNo ? w.EditSampleNo->value() : 1;
    const QString sampleId = w.EditSampleID ? w.EditSampleID->text() : QString();
    BuildTitleBlock(SampleInfo(w, sample, sampleId, w.SessionOpen));

    // The plots as pictures: the dots printed with points of size 2, then 1 again on the screen.
    const bool gated = w.cbGated->isChecked();
    Place(QStringLiteral("DotPlotCaption"), 72, 12, gated ? QStringLiteral("Dot Plot Gated") : QStringLiteral("Dot Plot"),
          11, true);
    Place(QString(), 72, 105, QStringLiteral("PM1 Histogram"), 11, true);
    PlacePicture(PlotImage(*w.GatingDotPlot.Panel, w.GatingDotPlot.Curve.get()), 78, 8);
    PlacePicture(PlotImage(*w.HistoPM2.Panel, nullptr), 78, 102);

    // Results as the window shows them.
    Place(QStringLiteral("ResultsHeading"), 164, 12, QStringLiteral("Marlo Results:"), 11, true);
    const double rights[] = {92, 116, 142, 166, 190};
    for (int c = 0; c < 5; ++c)
        Place(QString(), 171, rights[c], Marlo::ColumnHeaders()[c], 9, true, TQRAlignment::RightJustify);
    for (int m = 1; m <= 3; ++m)
    {
        const double top = 171 + 6.0 * m;
        Place(QStringLiteral("Row%1").arg(m), top, 12, Marlo::RowCaption(m), 9, true);
        for (int c = 0; c < 5; ++c)
            Place(Marlo::ResultCellName(m, c), top, rights[c], w.ResultCells[size_t(m - 1)][size_t(c)]->text(), 9,
                  false, TQRAlignment::RightJustify);
    }
    Place(QString(), 200, 12, QStringLiteral("Cell Count"), 11, true);
    Place(QStringLiteral("TotalCount"), 206, 12, QStringLiteral("Forward Scatter ") + w.LTFSC->text().trimmed() +
                                                     QStringLiteral(" - Total Count"), 10);
    Place(QStringLiteral("CellsPerUl"), 211, 12, QStringLiteral("Forward Scatter ") + w.LFSC->text().trimmed() +
                                                     QString::fromUtf8(" - Cells/\xc2\xb5L"), 10);

    if (TQRLabel* review = AddReviewerLine(DetailBand, Px(120), Px(150)))
        mItems[QStringLiteral("lbReviewBy")] = review;
}

bool TFormMarloPrint::PrintReport(bool preview)
{
    BuildReport();
    return Run(&mWindow, preview, mWindow.EngineHandle, QString());
}
