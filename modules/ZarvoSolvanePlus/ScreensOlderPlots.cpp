// The five-parameter window's plots on the older build of the plot package, while the technician drags a
// marker: plot 1's rectangle corner with its caption, plot 2's histogram marker M2 with its caption box over
// the range, plot 3's quadrant marker; and plot 1 as a histogram with its range marker dragged.
#include "TSolvanePlusTables.h"
#include "U5ParamSolvanePlus.h"

#include "app/TCommonZarvo.h"
#include "kit/TScreenRegistry.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cmath>
#include <functional>
#include <random>

using namespace SolvanePlus;

namespace
{
TACommonZarvo& Common()
{
    static TACommonZarvo* common = [] {
        TVersionInfo info;
        info.ProductName = QStringLiteral("Zarvo SolvanePlus");
        info.FileDescription = info.ProductName;
        return new TACommonZarvo(info, TUserName(QStringLiteral("lab\\technician")));
    }();
    return *common;
}

// A stained sample in decades: a dim and a bright population of yellow and green.
struct TSample
{
    std::mt19937 random{23105};
    std::normal_distribution<double> spread{0, 0.18};
    std::uniform_real_distribution<double> pick{0, 1};
    // (x, y) in decades.
    std::pair<double, double> Next()
    {
        const double p = pick(random);
        const double cx = p < 0.4 ? 2.7 : p < 0.75 ? 1.2 : 2.6;
        const double cy = p < 0.4 ? 2.5 : p < 0.75 ? 1.1 : 0.9;
        return {std::max(0.0, cx + spread(random)), std::max(0.0, cy + spread(random))};
    }
};

// Bars of the sample's x, coloured by the first range in `ranges` (display units) that holds the bin.
void FillHistogram(TA5ParamSolvanePlus::TPlot& p, int events, const std::vector<std::pair<double, double>>& ranges,
                   const std::vector<uint32_t>& colours)
{
    TSample sample;
    std::array<int, kBins> counts{};
    const double w = BinWidth(true);
    for (int i = 0; i < events; ++i)
    {
        const int bin = int(sample.Next().first / w);
        if (bin >= 0 && bin < kBins)
            ++counts[std::size_t(bin)];
    }
    TDataXY& data = p.Histo.Curve->Data();
    for (int i = 0; i < kBins && i < data.Count(); ++i)
    {
        const double value = std::pow(10.0, i * w);
        uint32_t colour = Colours::Green;
        for (std::size_t k = 0; k < ranges.size(); ++k)
            if (value >= ranges[k].first && value <= ranges[k].second)
            {
                colour = colours[k];
                break;
            }
        data.SetY(i, counts[std::size_t(i)]);
        data.SetTag(i, int32_t(colour));
    }
}

void FillDots(TA5ParamSolvanePlus::TPlot& p, int events, const std::function<uint32_t(double, double)>& colour)
{
    TSample sample;
    for (int i = 0; i < events; ++i)
    {
        const auto [x, y] = sample.Next();
        p.Dot.Curve->AddPoint(true, true, Vcl::TColor(colour(std::pow(10.0, x), std::pow(10.0, y))), x, y);
    }
}

void Titles(TA5ParamSolvanePlus::TPlot& p, const QString& x, const QString& y)
{
    p.Dot.AxeX->SetTitre(x);
    p.Dot.AxeY->SetTitre(y);
    p.Histo.AxeX->SetTitre(x);
}

// A window without an engine: its markers' changes go nowhere.
TA5ParamSolvanePlus* Window()
{
    auto* window = new TA5ParamSolvanePlus(Common());
    for (int n = 1; n <= 3; ++n)
    {
        TA5ParamSolvanePlus::TPlot& p = window->Plot(n);
        const std::vector<TKrelCustomCursor*> marks = {p.Corner1.get(), p.Corner2.get(), p.Ellipse.get(),
                                                       p.Quadrant.get()};
        for (TKrelCustomCursor* c : marks)
            if (c)
                c->OnChange = nullptr;
        for (auto& m : p.Markers)
            m->OnChange = nullptr;
    }
    return window;
}

// The three plot groups of the window side by side; the window itself stays hidden behind them.
QWidget* PlotRow(TA5ParamSolvanePlus* window)
{
    auto* row = new QWidget;
    window->setParent(row);
    window->hide();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (int n = 1; n <= 3; ++n)
    {
        QGroupBox* group = window->Plot(n).Group;
        group->setParent(row);
        group->setFixedSize(322, 282);
        layout->addWidget(group);
    }
    row->resize(3 * 324 + 4, 286);
    return row;
}

const TScreenRegistry::Add dragging("ZarvoSolvanePlus", "older-plots-markers-dragged", [] {
    auto* window = Window();
    // Plot 1: a dot plot whose rectangle's second corner is being dragged.
    TA5ParamSolvanePlus::TPlot& p1 = window->Plot(1);
    Titles(p1, QStringLiteral("YLW-H Log"), QStringLiteral("RED-H Log"));
    p1.RegionOption->setCurrentIndex(RegionOptionItem(1, TRegionOption::Rectangle));
    FillDots(p1, 6000, [](double x, double y) {
        return x >= 100 && x <= 2000 && y >= 100 && y <= 2000 ? Colours::Red : Colours::Green;
    });
    p1.Corner1->SetposX(100);
    p1.Corner1->SetposY(100);
    p1.Corner2->SetposX(2000);
    p1.Corner2->SetposY(2000);
    p1.Corner1->SetVisible(true);
    p1.Corner2->SetVisible(true);
    p1.Corner2->SetCaptured(true);

    // Plot 2: a histogram with its three markers, M2 being dragged.
    TA5ParamSolvanePlus::TPlot& p2 = window->Plot(2);
    Titles(p2, QStringLiteral("GRN-H Log"), QStringLiteral("RED-H Log"));
    window->ShowMode(p2, true);
    p2.CountScale->setText(QStringLiteral("200"));
    window->OnCountScaleChanged(2);
    const std::vector<std::pair<double, double>> ranges = {{2, 60}, {60, 1000}, {1000, 4096}};
    FillHistogram(p2, 9000, ranges, {Colours::Fuchsia, Colours::Lime, Colours::Blue});
    for (std::size_t k = 0; k < 3; ++k)
    {
        p2.Markers[k]->SetRange(ranges[k].second, ranges[k].first);
    }
    p2.Markers[1]->SetCaptured(true);

    // Plot 3: a dot plot with its quadrant marker, the events coloured by quadrant.
    TA5ParamSolvanePlus::TPlot& p3 = window->Plot(3);
    Titles(p3, QStringLiteral("YLW-H Log"), QStringLiteral("GRN-H Log"));
    p3.RegionOption->setCurrentIndex(RegionOptionItem(3, TRegionOption::Quadrant));
    FillDots(p3, 6000, [](double x, double y) {
        return y < 100 ? (x < 100 ? Colours::Teal : Colours::Blue) : (x < 100 ? Colours::Purple : Colours::Fuchsia);
    });
    p3.Quadrant->SetPosx(100);
    p3.Quadrant->SetPosy(100);
    p3.Quadrant->SetVisible(true);
    return PlotRow(window);
});

const TScreenRegistry::Add histogram("ZarvoSolvanePlus", "older-plot1-histogram-marker-dragged", [] {
    auto* window = Window();
    TA5ParamSolvanePlus::TPlot& p1 = window->Plot(1);
    Titles(p1, QStringLiteral("YLW-H Log"), QStringLiteral("RED-H Log"));
    window->ShowMode(p1, true);
    p1.CountScale->setText(QStringLiteral("200"));
    window->OnCountScaleChanged(1);
    FillHistogram(p1, 9000, {{150, 1200}}, {Colours::Red});
    p1.Markers[0]->SetRange(1200, 150);
    p1.Markers[0]->SetCaptured(true);
    for (int n = 2; n <= 3; ++n)
    {
        TA5ParamSolvanePlus::TPlot& p = window->Plot(n);
        Titles(p, QStringLiteral("GRN-H Log"), QStringLiteral("RED-H Log"));
        // Without a region every event of the plot is drawn red.
        p.RegionOption->setCurrentIndex(RegionOptionItem(n, TRegionOption::None));
        FillDots(p, 4000, [](double, double) { return Colours::Red; });
    }
    return PlotRow(window);
});
} // namespace
