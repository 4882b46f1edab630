/*
 * Makes the panel, graph, axes and curve of one plot and joins them; a style method then sets how
 * the curve is drawn. The parent widget owns the panel, this struct the rest.
 */
#include "plot/KrelOlderPanel.h"

void TKrelOlderPanel::Build(QWidget* parent)
{
    Panel = new TKrelSystemeAxe32(parent);
    Graph = std::make_unique<TKrelGraph32>();
    // Set before the panel gets the graph, because SetGraphe already lays out and the layout
    // differs for the older build.
    Graph->Build = TKrelBuild::Older;
    AxeX = std::make_unique<TKrelAxes32>();
    AxeY = std::make_unique<TKrelAxes32>();
    AxeX->Position = Bas;
    Graph->SetAxeX1(AxeX.get());
    Graph->SetAxeY1(AxeY.get());
    Curve = std::make_unique<TKrelCourbe32>();
    Curve->SetGraph(Graph.get());
    Panel->SetGraphe(Graph.get());
    for (TKrelAxes32* axis : {AxeX.get(), AxeY.get()})
    {
        Vcl::TFont font = axis->FontGrad();
        font.Size = 7;
        axis->SetFontGrad(font);
        axis->SetFontTitre(font);
        axis->LinMin = 0;
        axis->LinMax = 4095;
        // A logarithmic scale has no zero, so its range starts at 1.
        axis->SetLogMin(1);
        axis->SetLogMax(4095);
        axis->SetTickCount(4);
        axis->SetDecimales(0);
    }
    AxeY->SetRotate(true);
}

void TKrelOlderPanel::StyleHistogram(int countMax)
{
    AxeX->SetLogarithmic(true);
    AxeY->SetLogarithmic(false);
    AxeY->LinMax = countMax;
    AxeY->SetMax(countMax);
    AxeY->SetTitre(QStringLiteral("Count"));
    Curve->Fast = false;
    Curve->PenCourbe.Style = Vcl::psSolid;
    Curve->Marker.Style = msHisto;
}

void TKrelOlderPanel::StyleDots()
{
    Curve->Fast = true;
    Curve->PenCourbe.Style = Vcl::psClear;
    Curve->SetSortedX(false);
    Curve->Marker.Style = msSquare;
    Curve->Marker.Size = 1;
    Curve->Marker.Space = 1;
}
