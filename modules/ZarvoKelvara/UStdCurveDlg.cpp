/*
 * Shows the standard curve in a modal dialog: averaged and replicate standards, unknowns and the
 * fitted line, with its equation and R². The constructor builds the chart once; each draw empties
 * the curves and fills them again from the engine. An engine has to be set first, as drawing does
 * nothing without one. The panel can also be painted without showing the dialog, which is how the
 * printed report and the clipboard copy get their picture.
 */
#include "UStdCurveDlg.h"

#include "KrelLabels.h"
#include "TKelvaraCore.h"
#include "TKelvaraStdCurve.h"

#include "kit/TClipboardVectorPainter.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace
{
constexpr Vcl::TColor kGreen = 0x008000;
constexpr Vcl::TColor kSilver = 0xC0C0C0;

// The selector names the panel, so the border does not spread to the chart and labels inside it.
// The width stays at 2 pixels for both colours, so changing the bevel does not shift the contents.
QString BevelStyle(Vcl::TColor bevel)
{
    const QString colour = Vcl::ToQColor(bevel).name();
    return QStringLiteral("QFrame#PStdCurvePanel { background: white; border: 2px solid white; "
                          "border-top-color: %1; border-left-color: %1; border-bottom-color: %1; border-right-color: %1; }")
        .arg(colour);
}

// A linear axis from 0 to the maximum; a maximum of 0 or less leaves the axis's end as it was.
void SetRange(TKrelAxes32& axis, double maximum)
{
    // The linear limits and the current ones are set together, so that both describe the same
    // range.
    axis.LinMin = 0;
    axis.SetMin(0);
    if (maximum <= 0)
        return;
    axis.LinMax = maximum;
    axis.SetMax(maximum);
}

// Sets up a curve that shows markers only: the clear pen style draws no line between the points.
// DrawStdCurve later takes the point colour from the same pen.
void PointCurve(TKrelCourbe32& curve, TKrelGraph32& graph, const char* caption, Vcl::TColor colour, TMarkerStyle style,
                int size, bool filled)
{
    curve.SetCaption(QString::fromLatin1(caption));
    curve.PenCourbe.Color = colour;
    curve.PenCourbe.Style = Vcl::psClear;
    curve.Marker.Style = style;
    curve.Marker.Size = uint8_t(size);
    curve.Marker.Filled = filled;
    curve.Marker.Space = 1;
    curve.Fast = false;
    curve.SetSortedX(true);
    curve.Data().Policy = TDataXY::ppPenTagNoZero;
    curve.SetGraph(&graph);
}
} // namespace

TAStdCurveDlg::TAStdCurveDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AStdCurveDlg"));
    setWindowTitle(QStringLiteral("Standard Curve"));
    setFixedSize(637, 500);
    ApplyFrameworkLook(this);
    PStdCurvePanel = new QFrame(this);
    PStdCurvePanel->setObjectName(QStringLiteral("PStdCurvePanel"));
    PStdCurvePanel->setGeometry(11, 10, 614, 406);
    SetBevels(false);
    objTrendGraph = new TKrelSystemeAxe32(PStdCurvePanel);
    objTrendGraph->setObjectName(QStringLiteral("objTrendGraph"));
    // 608 by 400 at (3, 3) leaves a rim of 3 pixels on each side of the 614 by 406 panel, where
    // the border is drawn.
    objTrendGraph->setGeometry(3, 3, 608, 400);
    objTrendGraph->SetCaption(QStringLiteral("Kelvara Standard Curve"));
    objTrendGraph->Font.Name = QStringLiteral("Arial");
    objTrendGraph->Font.Size = 11;
    objTrendGraph->Font.Bold = true;
    objTrendGraph->Font.Color = kGreen;
    objTrendGraph->Color = Vcl::clWhite;
    objTrendGraph->SetDecalGauche(20);
    objTrendGraph->SetDecalDroit(20);
    objTrendGraph->ZoomEnabled = false;
    objTrendGraph->ShowAxisEditor = false;

    // The graph, axes and curves are owned by the dialog through unique pointers; the graph and
    // the chart are only handed plain ones. They must therefore outlive the chart, which the
    // destructor sees to.
    Graph = std::make_unique<TKrelGraph32>();
    axisX = std::make_unique<TKrelAxes32>();
    axisY = std::make_unique<TKrelAxes32>();
    axisX->Position = Bas;
    axisX->SetTitre(QStringLiteral("Concentration"));
    axisX->SetTickCount(6);
    axisX->SetDecimales(2);
    axisX->SetVisibleGrid(true);
    axisX->SetRotate(true);
    // This range holds until a draw finds a largest quantity that gives a maximum above 0.
    SetRange(*axisX, 30);
    axisY->SetTitre(QStringLiteral("MFI (arithmetic)"));
    axisY->SetTickCount(8);
    axisY->SetSubTickCount(2);
    axisY->SetDecimales(2);
    axisY->SetVisibleGrid(true);
    SetRange(*axisY, 160);
    Graph->SetAxeX1(axisX.get());
    Graph->SetAxeY1(axisY.get());
    dataStandards = std::make_unique<TKrelCourbe32>();
    dataRepStandards = std::make_unique<TKrelCourbe32>();
    dataUnknown = std::make_unique<TKrelCourbe32>();
    dataStdCurve = std::make_unique<TKrelCourbe32>();
    PointCurve(*dataStandards, *Graph, "Avg. Standards   ", kGreen, msLosange, 6, true);
    PointCurve(*dataRepStandards, *Graph, "Rep. Standards   ", kGreen, msLosange, 6, false);
    PointCurve(*dataUnknown, *Graph, "Unknowns", Vcl::clRed, msCircle, 7, true);
    dataStdCurve->SetCaption(QStringLiteral("Std Curve"));
    dataStdCurve->PenCourbe.Color = kGreen;
    dataStdCurve->PenCourbe.Width = 5;
    dataStdCurve->Marker.Style = msNone;
    dataStdCurve->Fast = true;
    dataStdCurve->SetSortedX(true);
    dataStdCurve->Data().Policy = TDataXY::ppPenTagNoZero;
    dataStdCurve->SetGraph(Graph.get());
    objTrendGraph->SetGraphe(Graph.get());

    pmStdCurvePopup = new QMenu(this);
    pmStdCurvePopup->setObjectName(QStringLiteral("pmStdCurvePopup"));
    QAction* copy = pmStdCurvePopup->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("menuStdCurveCopy"));
    connect(copy, &QAction::triggered, this, [this] { OnMenuCopy(); });
    objTrendGraph->CustomPopupMenu = pmStdCurvePopup;

    // The labels are children of the chart, so they appear in every picture rendered from the
    // panel. Their texts here are placeholders until the first draw.
    auto chartLabel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, objTrendGraph);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("background: white; color: #008000; font: bold 12px Arial;"));
        return label;
    };
    txtStdCurveEquation = chartLabel("txtStdCurveEquation", QStringLiteral(" x = my + c "));
    // Low on the right, below where a rising curve runs, so that no standard hides behind the labels.
    txtStdCurveEquation->setGeometry(330, 310, 250, 18);
    txtGoodnessOfFit = chartLabel("txtGoodnessOfFit", QStringLiteral(" R\u00b2 = 0.000 "));
    txtGoodnessOfFit->setGeometry(330, 328, 250, 18);

    StdCurveLegend = new TKrelLegende32(objTrendGraph);
    StdCurveLegend->setObjectName(QStringLiteral("StdCurveLegend"));
    StdCurveLegend->CouleurCadre = kGreen;
    StdCurveLegend->SetColor(Vcl::clWhite);
    StdCurveLegend->move(90, 40);
    StdCurveLegend->SetSysteme(objTrendGraph);

    // The boxes start ticked. They are connected to clicked, which setChecked does not emit, so
    // building them triggers no redraw.
    auto box = [this](const char* name, const char* caption, int x) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(true);
        b->setGeometry(x, 428, 170, 20);
        return b;
    };
    cbShowStandards = box("cbShowStandards", "Show Avg. Standards", 20);
    cbShowRepStandards = box("cbShowRepStandards", "Show Rep. Standards", 200);
    cbShowUnknowns = box("cbShowUnknowns", "Show Unknowns", 380);
    connect(cbShowStandards, &QCheckBox::clicked, this, [this] { cbShowStandardsClick(); });
    connect(cbShowRepStandards, &QCheckBox::clicked, this, [this] { cbShowRepStandardsClick(); });
    connect(cbShowUnknowns, &QCheckBox::clicked, this, [this] { cbShowUnknownsClick(); });
    BtOK = new QPushButton(QStringLiteral("OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setGeometry(278, 460, 80, 26);
    connect(BtOK, &QPushButton::clicked, this, [this] { done(1); });
}

// Members are destroyed before QDialog deletes its child widgets, so without these deletes the
// chart would briefly outlive its graph, axes and curves. The legend is a child of the chart and
// goes first. Qt takes a deleted widget off its parent's list, so neither is deleted twice.
TAStdCurveDlg::~TAStdCurveDlg()
{
    // The legend and the panel go before the graph they show.
    delete StdCurveLegend;
    delete objTrendGraph;
}

void TAStdCurveDlg::SetBevels(bool white)
{
    PStdCurvePanel->setStyleSheet(BevelStyle(white ? Vcl::clWhite : kSilver));
}

// Rebuilds the whole chart from the engine, whether or not the dialog is visible. Without an
// engine it returns at once and leaves the chart as it was. Curve visibility is not touched here,
// so a curve that was unticked stays hidden in the redrawn chart.
void TAStdCurveDlg::DrawStdCurve()
{
    if (mEngine <= 0)
        return;
    auto& core = KelvaraCore();
    // AddPoint appends, so points left from an earlier draw would show up beside the new ones.
    for (TKrelCourbe32* curve : {dataStandards.get(), dataRepStandards.get(), dataUnknown.get(), dataStdCurve.get()})
        curve->Data().Clear();
    // One byte more than the size passed on, and all zeros, so a unit of full length still ends.
    char unit[129] = {};
    core.ZarvoKelvaraAssayEngine_GetStdCurveUnit(mEngine, unit, 128);
    axisX->SetTitre(QStringLiteral("Concentration, ") + QString::fromLatin1(unit, int(qstrnlen(unit, 128))));

    const ZarvoHandle engine = mEngine;
    // CurvePoints reads the wells through the engine port and asks the lambda for the average MFI
    // of an index. It sorts them into three lists and also gives the largest values, from which
    // the axes are scaled.
    const Kelvara::TCurvePoints points =
        Kelvara::CurvePoints(KelvaraEnginePort(engine), [engine, &core](int index) {
            return double(core.ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate(engine, index));
        });
    auto add = [](TKrelCourbe32& curve, const std::vector<Kelvara::TCurvePoint>& list) {
        for (const Kelvara::TCurvePoint& p : list)
            curve.AddPoint(false, false, curve.PenCourbe.Color, p.Quantity, p.MFI);
    };
    add(*dataUnknown, points.Unknowns);
    add(*dataStandards, points.Standards);
    add(*dataRepStandards, points.RepStandards);

    const double yMaximum = Kelvara::AxisMaximum(points.LargestMFI);
    const double xMaximum = Kelvara::AxisMaximum(points.LargestQuantity);
    // The ranges must be set before the line is worked out, because its ends are fitted to the
    // axes.
    SetRange(*axisX, xMaximum);
    SetRange(*axisY, yMaximum);

    float slope = 0, intercept = 0, third = 0, rSquared = 0;
    core.ZarvoKelvaraAssayEngine_GetStdCurveProperties(mEngine, &slope, &intercept, &third, &rSquared);
    // The maxima are read back from the axes rather than taken from the values above: with a
    // maximum of 0 or less the axis kept its former end, and the line has to match what is shown.
    const Kelvara::TLineEnds line = Kelvara::LineEnds(slope, intercept, double(axisX->Max()), double(axisY->Max()));
    dataStdCurve->AddPoint(false, false, dataStdCurve->PenCourbe.Color, line.X1, line.Y1);
    dataStdCurve->AddPoint(false, false, dataStdCurve->PenCourbe.Color, line.X2, line.Y2);
    txtStdCurveEquation->setText(QStringLiteral(" y = ") + Kelvara::EquationTerms(slope, intercept) + QLatin1Char(' '));
    txtGoodnessOfFit->setText(QStringLiteral(" R\u00b2 = ") + Vcl::FormatFloat(QStringLiteral("0.000"), rSquared) +
                              QLatin1Char(' '));
    // The labels as wide as their texts, right-aligned to where they were.
    for (QLabel* label : {txtStdCurveEquation, txtGoodnessOfFit})
    {
        // In Qt right() is left + width - 1, hence the + 1 when moving. A label at 330 and 250
        // wide has its right edge at 579; cut to 120 wide it moves to 579 - 120 + 1 = 460 and
        // still ends at 579. Repeated draws therefore do not make it drift.
        const int right = label->geometry().right();
        label->resize(label->sizeHint().width(), label->height());
        label->move(right - label->width() + 1, label->y());
    }
    StdCurveLegend->AdjustSize();
    objTrendGraph->RedrawAll();
}

// Paints the panel with a white bevel, so that no grey frame shows in the picture, and then puts
// the silver one back for the screen. It paints the chart as last drawn, so the report calls
// DrawStdCurve first.
void TAStdCurveDlg::PaintPanel(QPainter& painter)
{
    SetBevels(true);
    PStdCurvePanel->render(&painter);
    SetBevels(false);
}

bool TAStdCurveDlg::OnMenuCopy()
{
    // The clipboard picture has the panel's own size, so it is copied at the scale seen on the
    // screen.
    TClipboardVectorPainter painter(PStdCurvePanel->size());
    PaintPanel(painter);
    return painter.finish();
}

// Hides or shows a curve without dropping its points, so ticking the box again brings it back
// without asking the engine. The legend is sized anew for the changed set of curves.
void TAStdCurveDlg::ShowCurve(TKrelCourbe32& curve, const QCheckBox& box)
{
    curve.SetVisible(box.isChecked());
    StdCurveLegend->AdjustSize();
    objTrendGraph->RedrawAll();
}

void TAStdCurveDlg::cbShowStandardsClick() { ShowCurve(*dataStandards, *cbShowStandards); }
void TAStdCurveDlg::cbShowRepStandardsClick() { ShowCurve(*dataRepStandards, *cbShowRepStandards); }
void TAStdCurveDlg::cbShowUnknownsClick() { ShowCurve(*dataUnknown, *cbShowUnknowns); }

// Draws before showing, so the dialog opens with the engine's present values. The OK button is
// offered as the single choice, with the result 1.
int TAStdCurveDlg::Execute()
{
    DrawStdCurve();
    return AskModalChoice(*this, windowTitle(), {{BtOK, BtOK->text(), 1}});
}
