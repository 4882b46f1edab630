/*
 * Fills one report page from the cytotoxicity window and passes it on for preview or printing. No
 * result is computed here: the texts are copied from the window's labels and group titles and the
 * plots are rendered from its panels and curves, so the page shows what the window holds at that
 * moment. PrintReport builds the page and then outputs it, while BuildReport alone only fills it.
 * Positions are fixed, so an element that is left out leaves its space blank.
 */
#include "UFynlorePrint.h"

#include "TFynloreTables.h"
#include "UFynlore.h"

#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QGroupBox>
#include <QLabel>

namespace
{
constexpr double kBodyMm = 185;
// The report constructed last, or null once that one is destroyed.
TFormFynlorePrint* gReport = nullptr;

// A label of the window by name; empty when it has none.
QString Text(const QWidget& window, const QString& name)
{
    // The search goes by object name through all descendants, so a label nested in a group box is
    // found too.
    const auto* label = window.findChild<QLabel*>(name);
    return label ? label->text().trimmed() : QString();
}
} // namespace

// The window is kept by reference and read again on each build, so it must outlive the report. A
// newly made report takes over the Instance() slot from an earlier one.
TFormFynlorePrint::TFormFynlorePrint(TAFynlore& window)
    : TReducedReport(window, QStringLiteral("Zarvo Fynlore"), kBodyMm), mWindow(window)
{
    gReport = this;
}

TFormFynlorePrint::~TFormFynlorePrint()
{
    // If a second report was made since, destroying the first must leave the second registered.
    if (gReport == this)
        gReport = nullptr;
}

TFormFynlorePrint* TFormFynlorePrint::Instance()
{
    return gReport;
}

// Can be run repeatedly: the picture count restarts at zero, so it describes the last page only, 1
// without the analysis plot and 2 with it.
void TFormFynlorePrint::BuildReport()
{
    TAFynlore& w = mWindow;
    BeginPage(w.SessionOpen);

    // The plots as pictures, their dots of size 2; the analysis plot only while the window shows it.
    mPictures = 0;
    Place(QStringLiteral("GatingCaption"), 72, 12, w.GBGating->title().trimmed(), 11, true);
    PlacePicture(PlotImage(*w.GatingDotPlot.Panel, w.GatingDotPlot.Curve.get()), 78, 8);
    ++mPictures;
    // Caption and picture depend on the same test, so a hidden analysis plot leaves no orphaned
    // caption.
    if (w.AnalysisPlotShown())
    {
        Place(QStringLiteral("AnalysisCaption"), 72, 105, w.GBAnalysis->title().trimmed(), 11, true);
        PlacePicture(PlotImage(*w.PMDotPlot.Panel, w.PMDotPlot.Curve.get()), 78, 102);
        ++mPictures;
    }

    // The killed percentage and the quadrant grid as the window shows them; a hidden cell prints empty.
    Place(QString(), 163, 12, QStringLiteral("% of Target Cells Killed:"), 11, true);
    Place(QStringLiteral("Fynlore_top"), 163, 92, w.L50->text().trimmed(), 11, true, TQRAlignment::RightJustify);
    // These are the right edges of the five columns, since the headers and cells are right
    // justified and line up at their ends.
    const double rights[] = {92, 120, 146, 170, 196};
    const std::pair<QString, QString> headers[] = {{QStringLiteral("Fynlore_1_0"), QStringLiteral("Count")},
                                                   {QStringLiteral("Fynlore_3_0"), w.Label23->text()},
                                                   {QStringLiteral("Fynlore_4_0"), w.Label25->text()},
                                                   {QStringLiteral("Fynlore_5_0"), w.LbMFIHeader->text()},
                                                   {QStringLiteral("PM2_MFI"), QStringLiteral("PM2 MFI")}};
    for (int c = 0; c < 5; ++c)
        Place(headers[c].first, 171, rights[c], headers[c].second, 9, true, TQRAlignment::RightJustify);
    for (int row = 1; row <= 6; ++row)
    {
        // Rows are 6 apart below the header at 171: the first lands at 177 and the sixth at 207,
        // which clears the gate counts at 216. The captions are indexed from zero, so row 5 reads
        // index 4 and row 6 must not read at all.
        const double top = 171 + 6.0 * row;
        // The captions' names run one ahead of their rows; the sixth row's is emptied.
        Place(QStringLiteral("Fynlore_0_%1").arg(row + 1), top, 12,
              row <= 5 ? Fynlore::RowCaptions()[size_t(row - 1)] : QString(), 9, true);
        for (int col = 1; col <= 5; ++col)
        {
            // isHidden() tells whether the cell itself was hidden, not whether the window is on
            // screen, so a report made while the window is closed still gets its values. A name
            // without a label prints empty as well.
            const auto* cell = w.findChild<QLabel*>(Fynlore::CellName(col, row));
            Place(Fynlore::ReportCellName(col, row), top, rights[col - 1],
                  cell ? Fynlore::ReportCell(cell->text().trimmed(), !cell->isHidden()) : QString(), 9, false,
                  TQRAlignment::RightJustify);
        }
    }

    // The gate counts under the grid.
    const std::pair<QString, QLabel*> counts[] = {{QStringLiteral("Gated Events"), w.LbGatedCnt},
                                                  {QStringLiteral("Total Count"), w.LbTotalCnt},
                                                  {QStringLiteral("% Inside Gate"), w.LbInsideGate},
                                                  {QStringLiteral("% Outside Gate"), w.LbOutsideGate}};
    const double countRights[] = {62, 108, 152, 196};
    // Each count takes two lines at one right edge, its caption at 216 with a name ending in 7 and
    // its value at 222 with a name ending in 8.
    for (int i = 0; i < 4; ++i)
    {
        Place(QStringLiteral("Fynlore_%1_7").arg(i + 1), 216, countRights[i], counts[i].first, 9, true,
              TQRAlignment::RightJustify);
        Place(QStringLiteral("Fynlore_%1_8").arg(i + 1), 222, countRights[i], counts[i].second->text().trimmed(), 9,
              false, TQRAlignment::RightJustify);
    }

    // Particle count and flow information.
    Place(QString(), 232, 12, QStringLiteral("Particle Count"), 11, true);
    Place(QStringLiteral("Fynlore_PC_1"), 238, 12, QStringLiteral("Particles Count : ") + w.LTFSC->text().trimmed(),
          10);
    Place(QStringLiteral("Fynlore_PC_2"), 243, 12,
          QString::fromUtf8("Particles per \xc2\xb5L : ") + w.LFSC->text().trimmed(), 10);
    Place(QString(), 232, 105, QStringLiteral("Flow Information"), 11, true);
    Place(QStringLiteral("Fynlore_FI_1"), 238, 105,
          QStringLiteral("Flowrate : ") + w.LFlowrate->text().trimmed() + QString::fromUtf8(" \xc2\xb5L/s"), 10);
    // The caption is taken from the window's own label; if that is not found, the value and unit
    // still print.
    Place(QStringLiteral("Fynlore_FI_2"), 243, 105,
          Text(w, QStringLiteral("Label13")) + QLatin1Char(' ') + w.LVolume->text().trimmed() +
              QString::fromUtf8(" \xc2\xb5L"),
          10);
    Place(QStringLiteral("Fynlore_FI_3"), 248, 105,
          Text(w, QStringLiteral("Label14")) + QLatin1Char(' ') + w.LDuration->text().trimmed() +
              QStringLiteral(" m:s"),
          10);

    PlaceReviewerLine(252, 12);
}

bool TFormFynlorePrint::PrintReport(bool preview)
{
    // Building first on each call keeps an earlier page's contents from being output after the
    // window has changed.
    BuildReport();
    return Output(preview);
}
