// The rectangle's editor on a plot, driven by the mouse.
#include "RegionTestRun.h"

#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "regions/TRectRegion.h"
#include "plots/TRectRegionAdapter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{
struct RectOnPlot
{
    RectOnPlot()
    {
        rect = new TRectRegion;
        rect->setName("R1");
        rect->setParameters("X", "Y");
        rect->setXRange(0, 1000);
        rect->setYRange(0, 200);
        rect->setCenter(QPointF(500, 0));
        bench.add(rect);
        bench.inside(rect, {QPointF(500, 50)});
        showOnPlot(plot, "X", "Y", bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 200);
        adapter = static_cast<TRectRegionAdapter*>(rect->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        adapter->updateMapping();
    }
    TRectSubRegion* sub() { return static_cast<TRectSubRegion*>(bench.subRegion(rect)); }

    TRegionBench bench;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    TRectRegion* rect = nullptr;
    TRectRegionAdapter* adapter = nullptr;
};
} // namespace

// After the top-right corner is dragged up and right the origin is the middle of the bottom edge again.
TEST(RectEditor, CornerDragReAnchorsAtTheMiddleOfTheBottomEdge)
{
    RectOnPlot p;
    const QPoint corner = p.adapter->handle(1).toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, corner);
    EXPECT_EQ(p.adapter->hit(), TRectRegionAdapter::kTopRight);
    QTest::mouseMove(&p.plot, corner + QPoint(50, -30));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, corner + QPoint(50, -30));
    const TRectGeometry& g = p.sub()->rect();
    EXPECT_NEAR(g.bottomRight.y(), 0.0, 1e-9);
    EXPECT_NEAR(g.topLeft.x(), -g.bottomRight.x(), 1e-9);
    // The left edge stayed at 375, the right moved 50 pixels (100 data units) to 725.
    EXPECT_NEAR(g.x0, 550, 2.0);
    EXPECT_NEAR(g.y0, 0, 1.0);
    EXPECT_NEAR(g.bottomRight.x() - g.topLeft.x(), 0.35, 0.005);
}

TEST(RectEditor, PressingTheOutlineOfAnUnselectedRegionOnlySelects)
{
    RectOnPlot p;
    p.adapter->setSelected(false);
    const QPoint edge = ((p.adapter->handle(0) + p.adapter->handle(3)) / 2).toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, edge);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(p.adapter->isSelected());
    EXPECT_NEAR(p.sub()->rect().x0, 500, 1e-9);
}
