/*
 * Fills the report page from the window's live widgets and passes it to the base class for preview
 * or printing. PrintReport runs BuildReport first, so the page is filled anew on each call.
 * Nothing is recalculated: the figures are the texts the window's labels hold at that moment.
 */
#include "UMarloPrint.h"

#include "UMarlo.h"

#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
constexpr double kBodyMm = 160;
} // namespace

// The form keeps a reference, so the window must outlive it; the window itself holds the form in
// FormPrint.
TFormMarloPrint::TFormMarloPrint(TAMarlo& window)
    : TReducedReport(window, QStringLiteral("Zarvo Marlo"), kBodyMm), mWindow(window)
{
}

void TFormMarloPrint::BuildReport()
{
    TAMarlo& w = mWindow;
    BeginPage(w.SessionOpen);

    // The plots as pictures: the dots printed with points of size 2, then 1 again on the screen.
    const bool gated = w.cbGated->isChecked();
    Place(QStringLiteral("DotPlotCaption"), 72, 12, gated ? QStringLiteral("Dot Plot Gated") : QStringLiteral("Dot Plot"),
          11, true);
    Place(QString(), 72, 105, QStringLiteral("PM1 Histogram"), 11, true);
    PlacePicture(PlotImage(*w.GatingDotPlot.Panel, w.GatingDotPlot.Curve.get()), 78, 8);
    PlacePicture(PlotImage(*w.HistoPM2.Panel, nullptr), 78, 102);

    // Results as the window shows them, headed by whether they are gated.
    Place(QStringLiteral("ResultsHeading"), 164, 12, QStringLiteral("Marlo Results:"), 11, true);
    Place(QStringLiteral("Solvane_Gating2"), 164, 48, gated ? QStringLiteral("Dot Plot Gated") : QStringLiteral("Ungated"),
          11, true);
    // Right edges shared by headers and values, so the right-justified figures line up under their
    // headings.
    const double rights[] = {92, 116, 142, 166, 190};
    for (int c = 0; c < 5; ++c)
        Place(QString(), 171, rights[c], Marlo::ColumnHeaders()[c], 9, true, TQRAlignment::RightJustify);
    // Three rows are placed whatever marker count the window is set to, and each entry of
    // ResultCells is dereferenced, so the window must have filled that array before.
    for (int m = 1; m <= 3; ++m)
    {
        // Marker 2 gives 171 + 12 = 183; its value for c = 3 comes from ResultCells[1][3] and ends
        // at 166.
        const double top = 171 + 6.0 * m;
        Place(QStringLiteral("Row%1").arg(m), top, 12, Marlo::RowCaption(m), 9, true);
        for (int c = 0; c < 5; ++c)
            Place(Marlo::ResultCellName(m, c), top, rights[c], w.ResultCells[size_t(m - 1)][size_t(c)]->text(), 9,
                  false, TQRAlignment::RightJustify);
    }
    // The cell count and the flow of the sample, beside each other.
    Place(QString(), 200, 12, QStringLiteral("Cell Count"), 11, true);
    Place(QStringLiteral("Marlo_PC_1"), 206, 12, QStringLiteral("Cell Count : ") + w.LTFSC->text().trimmed(), 10);
    // The two escaped bytes are the micro sign in UTF-8, hence fromUtf8; L is not a hex digit, so
    // the escape ends before it.
    Place(QStringLiteral("Marlo_PC_2"), 211, 12,
          QString::fromUtf8("Cells per \xc2\xb5L : ") + w.LFSC->text().trimmed(), 10);
    Place(QString(), 200, 105, QStringLiteral("Flow Information"), 11, true);
    Place(QStringLiteral("Marlo_FI_1"), 206, 105,
          QStringLiteral("Flowrate : ") + w.LFlowrate->text().trimmed() + QString::fromUtf8(" \xc2\xb5L/s"), 10);
    Place(QStringLiteral("Marlo_FI_2"), 211, 105,
          QStringLiteral("Volume : ") + w.LVolume->text().trimmed() + QString::fromUtf8(" \xc2\xb5L"), 10);
    Place(QStringLiteral("Marlo_FI_3"), 216, 105,
          QStringLiteral("Duration: ") + w.LDuration->text().trimmed() + QStringLiteral(" m:s"), 10);

    PlaceReviewerLine(224, 12);
}

bool TFormMarloPrint::PrintReport(bool preview)
{
    BuildReport();
    return Output(preview);
}
