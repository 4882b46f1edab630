// The heat and 3-D plot kinds: frame, axes and threshold line over a white plot area, the 3-D plot without
// tool bar, menus or regions, the heat plot square with the common tool bar and the dot plot's regions, and
// its binding to a heat-map group.
#include "../model/AnalysedFixtures.h"
#include "../regions/PlotTestSupport.h"

#include "kit/TConstants.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/THeatMapGroup.h"
#include "plots/T3DPlotter.h"
#include "plots/THeatPlotter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TThresholdRegion.h"
#include "plots/TThresholdRegionAdapter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QImage>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Events spread over the whole range; the threshold on FSC at 400.
class TThresholdRun : public TTestRun
{
public:
    TThresholdRun() : TTestRun({"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "GRN-B-HLog"})
    {
        mThresholdParameterName = QStringLiteral("FSC-HLin");
        mThresholdParameterIndex = 0;
        mThresholdValue = 400;
        fill(2000, [](int e, int p) { return p == 3 ? 2.0f : float((e * 37 + p * 101) % 1000); });
    }
};

// An analysed run whose method has a rectangle R1 on FSC and SSC, a histogram region H1 on FSC and a gate.
struct TKindsFixture
{
    TKindsFixture()
    {
        auto* rect = new TRectRegion;
        rect->setName(QStringLiteral("R1"));
        rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        regions[0] = method.regionManager()->setRegion(rect, 0);
        auto* hist = new THistRegion;
        hist->setName(QStringLiteral("H1"));
        hist->setParameters(QStringLiteral("FSC-HLin"), QString());
        regions[1] = method.regionManager()->setRegion(hist, 1);
        for (TRegion* region : regions)
            method.regionListItem()->addRegion(region);
        gate = method.gateManager()->newGate(nullptr, regions[0], QStringLiteral("G1"));
        group.setAnalysisMethod(&method);
        item = group.addRun(&run);
    }
    ~TKindsFixture() { group.setGroup(nullptr); }

    // A laid-out plot of the kind over the run.
    std::unique_ptr<TPlotBase> plot(const char* kind, const char* y = "SSC-HLin")
    {
        auto plot = std::make_unique<TPlotBase>();
        plot->setPlotName(QStringLiteral("1"));
        showOnPlot(*plot, QStringLiteral("FSC-HLin"), QString::fromLatin1(y), item);
        resizePlot(*plot, QSize(360, 360));
        if (TAbstractPlotter* plotter = plot->createPlotter(QString::fromLatin1(kind)))
            plot->setPlotter(plotter, true);
        // The replaced plotter and its tool bar go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return plot;
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    TThresholdRun run;
    TAnalysedGroupItem* item = nullptr;
    TRegion* regions[2] {};
    TGate* gate = nullptr;
};

// The pixels inside the plot area's frame that are not white and lie off the threshold line.
int inkOffTheThreshold(TPlotBase& plot)
{
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    double lineX = -100.0;
    for (TAbstractRegionAdapter* adapter : plot.regionAdapters())
        if (auto* threshold = qobject_cast<TThresholdRegionAdapter*>(adapter))
            lineX = threshold->line().p1().x();
    const QRect area = plot.plotRect().toAlignedRect().adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != kWhite && std::abs(x - lineX) > 1.0)
                ++ink;
    return ink;
}

// The threshold line's pixels in the plot area.
int thresholdInk(TPlotBase& plot)
{
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect area = plot.plotRect().toAlignedRect().adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) != kWhite ? 1 : 0;
    return ink;
}

QList<TRegion*> shownRegions(TPlotBase& plot)
{
    QList<TRegion*> regions;
    for (TAbstractRegionAdapter* adapter : plot.regionAdapters())
        regions.append(adapter->region());
    return regions;
}
} // namespace

// Heat and 3-D plots draw no events: their plot areas are white but for the threshold line, where a dot plot
// of the same run is full of dots.
TEST(PlotKinds, HeatAnd3DPlotAreasAreWhiteButForTheThresholdLine)
{
    TKindsFixture fixture;
    for (const char* kind : {"heatPlot", "3DPlot"})
    {
        SCOPED_TRACE(kind);
        auto plot = fixture.plot(kind, "GRN-B-HLin");
        ASSERT_EQ(plot->plotType(), QString::fromLatin1(kind));
        EXPECT_EQ(inkOffTheThreshold(*plot), 0);
        EXPECT_GT(thresholdInk(*plot), 50) << "the dashed threshold line is drawn";
    }
    auto dots = fixture.plot("dotPlot", "GRN-B-HLin");
    EXPECT_GT(inkOffTheThreshold(*dots), 200);
}

// The 3-D plot builds nothing: no tool bar, buttons, menus or actions; its plot area takes the tool bar's
// strip; none of the method's regions is shown, only the run's threshold; its context menu is empty.
TEST(PlotKinds, The3DPlotHasNoToolBarMenusOrRegions)
{
    TKindsFixture fixture;
    auto plot = fixture.plot("3DPlot");
    TAbstractPlotter* plotter = plot->plotter();
    ASSERT_NE(qobject_cast<T3DPlotter*>(plotter), nullptr);
    EXPECT_EQ(plotter->toolWidget(), nullptr);
    EXPECT_TRUE(plot->findChildren<QToolButton*>().isEmpty());
    EXPECT_EQ(plotter->plotTypeMenuOf(), nullptr);
    EXPECT_EQ(plotter->copyPlotActionOf(), nullptr);
    for (const char* name : {TConstants::kBtnUndock, TConstants::kBtnZoomIn, TConstants::kBtnPlotType})
    {
        plotter->setToolButtonVisible(QString::fromLatin1(name), true);
        EXPECT_FALSE(plotter->isToolButtonVisible(QString::fromLatin1(name))) << name;
    }

    auto dots = fixture.plot("dotPlot");
    EXPECT_LT(dots->plotRect().width(), plot->plotRect().width()) << "the dot plot's tool bar takes a strip";
    dots->setToolWidgetVisible(false);
    dots->updateLayout();
    EXPECT_EQ(dots->plotRect(), plot->plotRect());

    ASSERT_EQ(shownRegions(*plot), QList<TRegion*>{fixture.run.thresholdRegion()});
    QMenu menu;
    const QPoint at = plot->plotRect().center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot->mapToGlobal(at));
    plotter->fillContextMenu(&menu, &event);
    EXPECT_TRUE(menu.isEmpty());
}

// A plot becomes a 3-D plot only from a stored type key: the plot type menu does not offer it.
TEST(PlotKinds, AStoredTypeKeyMakesA3DPlot)
{
    TKindsFixture fixture;
    auto plot = fixture.plot("dotPlot");
    QStringList offered;
    for (QAction* action : plot->plotter()->plotTypeMenuOf()->actions())
        offered << action->data().toString();
    EXPECT_FALSE(offered.contains(QStringLiteral("3DPlot")));

    QDomDocument document;
    document.setContent(QStringLiteral("<plot type=\"3DPlot\" xsPar=\"FSC-HLin\" ysPar=\"GRN-B-HLin\"/>"));
    plot->readXML(document, document.documentElement(), QVariant());
    plot->resolveXML(document, document.documentElement(), QVariant());
    EXPECT_NE(qobject_cast<T3DPlotter*>(plot->plotter()), nullptr);
    EXPECT_TRUE(plot->plotTypeAction(QStringLiteral("3DPlot"))->isChecked());
    EXPECT_EQ(plot->yParameter(), QStringLiteral("GRN-B-HLin"));
    EXPECT_EQ(plot->yAxisLabel(), QStringLiteral("GRN-B-HLin"));
}

// A 3-D plotter made without parent still draws the axes of the plot it is installed on.
TEST(PlotKinds, A3DPlotterMadeWithoutParentKeepsItsPlot)
{
    TKindsFixture fixture;
    auto plot = fixture.plot("dotPlot");
    auto* plotter = new T3DPlotter(nullptr);
    plot->setPlotter(plotter, true);
    EXPECT_EQ(plotter->plotWidget(), plot.get());
    EXPECT_EQ(plotter->parent(), plot.get());
    EXPECT_EQ(plot->xAxis().axisMax(), 1024.0) << "the axis follows the run's parameter";
}

// Switching to "Heat Plot" keeps parameters, gate and labels, makes the plot square, gives it the common
// tool bar without zoom, and shows the regions a dot plot shows: the two-parameter R1, not the histogram H1.
TEST(PlotKinds, AHeatPlotKeepsThePlotAndShowsTheDotPlotsRegions)
{
    TKindsFixture fixture;
    auto plot = fixture.plot("dotPlot");
    plot->setGate(fixture.gate, false);
    plot->setCornerLabels(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), false);
    plot->setAspectRatio(2.0);
    const QList<TRegion*> dotRegions = shownRegions(*plot);

    plot->plotTypeAction(QStringLiteral("heatPlot"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(qobject_cast<THeatPlotter*>(plot->plotter()), nullptr);
    EXPECT_EQ(plot->plotType(), QStringLiteral("heatPlot"));
    EXPECT_EQ(plot->xParameter(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(plot->yParameter(), QStringLiteral("SSC-HLin"));
    EXPECT_EQ(plot->gate(), fixture.gate);
    EXPECT_EQ(plot->topLeftLabel(), QStringLiteral("c"));
    EXPECT_EQ(plot->aspectRatio(), 1.0);

    TAbstractPlotter* plotter = plot->plotter();
    ASSERT_NE(plotter->toolWidget(), nullptr);
    for (const char* name : {TConstants::kBtnUndock, TConstants::kBtnPlotType, TConstants::kBtnNewRegion,
                             TConstants::kBtnPlotGate, TConstants::kBtnNewStat})
        EXPECT_NE(plotter->toolButton(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(plotter->toolButton(QString::fromLatin1(TConstants::kBtnZoomIn)), nullptr);
    EXPECT_EQ(plotter->createSettingsPanel(plot.get()), nullptr);

    EXPECT_EQ(shownRegions(*plot), dotRegions);
    EXPECT_TRUE(dotRegions.contains(fixture.regions[0]));
    EXPECT_FALSE(dotRegions.contains(fixture.regions[1]));
    EXPECT_TRUE(plotter->acceptsRegion(fixture.regions[0]));
    EXPECT_FALSE(plotter->acceptsRegion(fixture.regions[1]));
    EXPECT_FALSE(plotter->acceptsRegion(fixture.run.thresholdRegion()));
}

// A heat-map group hands itself to its plotter; the plotter keeps it only while it lives.
TEST(PlotKinds, AHeatPlotterKeepsItsHeatMapGroupWhileItLives)
{
    TKindsFixture fixture;
    auto plot = fixture.plot("heatPlot", "GRN-B-HLin");
    auto* plotter = qobject_cast<THeatPlotter*>(plot->plotter());
    ASSERT_NE(plotter, nullptr);
    EXPECT_EQ(plotter->heatMapGroup(), nullptr);
    auto sector = std::make_unique<THeatMapGroup>();
    sector->setAnalysedGroup(&fixture.group);
    sector->setPlotter(plotter);
    EXPECT_EQ(plotter->heatMapGroup(), sector.get());
    sector.reset();
    EXPECT_EQ(plotter->heatMapGroup(), nullptr);
    EXPECT_EQ(inkOffTheThreshold(*plot), 0) << "a bound heat plot still draws no data";
}
