// The ellipse's editor on a plot, driven by the mouse.
#include "RegionTestRun.h"

#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "regions/TEllipticRegion.h"
#include "plots/TEllipticRegionAdapter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{
// X 0 to 1000, Y 0 to 200; the ellipse reaches from x 350 to 650 and from y 75 to 125.
struct EllipseOnPlot
{
    EllipseOnPlot()
    {
        ellipse = new TEllipticRegion;
        ellipse->setName("E1");
        ellipse->setParameters("X", "Y");
        ellipse->setXRange(0, 1000);
        ellipse->setYRange(0, 200);
        ellipse->setA(0.15);
        ellipse->setB(0.125);
        ellipse->setCenter(QPointF(500, 100));
        bench.add(ellipse);
        bench.inside(ellipse, {QPointF(500, 100)});
        showOnPlot(plot, "X", "Y", bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 200);
        adapter = static_cast<TEllipticRegionAdapter*>(ellipse->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        adapter->updateMapping();
    }
    TEllipticSubRegion* sub() { return static_cast<TEllipticSubRegion*>(bench.subRegion(ellipse)); }
    QPointF data(const QPoint& pixel) const { return plot.inverseMapping().map(QPointF(pixel)); }

    TRegionBench bench;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    TEllipticRegion* ellipse = nullptr;
    TEllipticRegionAdapter* adapter = nullptr;
};

void drag(TPlotBase& plot, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
}
} // namespace

TEST(EllipseEditor, HandlesSitOnTheEndsOfTheHalfAxes)
{
    EllipseOnPlot p;
    const QPointF a = p.plot.inverseMapping().map(p.adapter->aHandle());
    const QPointF b = p.plot.inverseMapping().map(p.adapter->bHandle());
    const QPointF pivot = p.plot.inverseMapping().map(p.adapter->pivot());
    EXPECT_NEAR(a.x(), 650, 1e-6);
    EXPECT_NEAR(a.y(), 100, 1e-6);
    EXPECT_NEAR(b.x(), 500, 1e-6);
    EXPECT_NEAR(b.y(), 125, 1e-6);
    EXPECT_NEAR(pivot.x(), 350, 1e-6);
}

// Pulling the end of the first half-axis out to twice its distance from the far end doubles both
// half-axes and keeps the far end where it was.
TEST(EllipseEditor, FirstHalfAxisDragScalesAboutTheFarEnd)
{
    EllipseOnPlot p;
    const QPoint pivot = p.adapter->pivot().toPoint();
    const QPoint handle = p.adapter->aHandle().toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, handle);
    EXPECT_EQ(p.adapter->hit(), TEllipticRegionAdapter::kAHandle);
    const QPoint to = pivot + 2 * (handle - pivot);
    QTest::mouseMove(&p.plot, to);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, to);
    const TEllipticGeometry& g = p.sub()->ellipse();
    EXPECT_NEAR(g.a, 0.30, 0.005);
    EXPECT_NEAR(g.b, 0.25, 0.005);
    EXPECT_NEAR(g.rotation, 0.0, 0.5);
    EXPECT_NEAR(g.x0, 650, 3.0);
    EXPECT_NEAR(g.y0, 100, 1.0);
    EXPECT_NEAR(p.plot.inverseMapping().map(p.adapter->pivot()).x(), 350, 3.0);
    // The region's bits follow the new shape: (900, 100) lies inside now.
    EXPECT_TRUE(p.bench.inside(p.ellipse, {QPointF(900, 100)})[0]);
}

// Pulling it straight up from the far end turns the ellipse to 90 degrees about that end.
TEST(EllipseEditor, FirstHalfAxisDragTurnsAboutTheFarEnd)
{
    EllipseOnPlot p;
    const QPoint pivot = p.adapter->pivot().toPoint();
    const QPoint handle = p.adapter->aHandle().toPoint();
    drag(p.plot, handle, pivot + QPoint(0, -60));
    const TEllipticGeometry& g = p.sub()->ellipse();
    EXPECT_NEAR(g.rotation, 90.0, 0.5);
    EXPECT_NEAR(g.b / g.a, 0.125 / 0.15, 1e-9);
    const QPointF farEnd = p.plot.inverseMapping().map(p.adapter->pivot());
    EXPECT_NEAR(farEnd.x(), 350, 3.0);
    EXPECT_NEAR(farEnd.y(), 100, 1.0);
    EXPECT_NEAR(g.x0, 350, 3.0);
    EXPECT_GT(g.y0, 100);
}

TEST(EllipseEditor, SecondHalfAxisDragWidensAndStopsAboveZero)
{
    EllipseOnPlot p;
    const QPoint handle = p.adapter->bHandle().toPoint();
    const QPoint up = handle + QPoint(0, -20);
    drag(p.plot, handle, up);
    // b in the local frame is a fraction of the Y range of 200.
    EXPECT_NEAR(p.sub()->ellipse().b * 200, p.data(up).y() - 100, 1.0);
    EXPECT_NEAR(p.sub()->ellipse().a, 0.15, 1e-9);

    p.adapter->updateMapping();
    const QPoint handle2 = p.adapter->bHandle().toPoint();
    drag(p.plot, handle2, handle2 + QPoint(0, 300));
    const double b = p.sub()->ellipse().b;
    EXPECT_GT(b, 0.0);
    // Half the local length of a 5-pixel diagonal step: a few pixels at most.
    EXPECT_LT(b * 200, p.data(QPoint(0, 0)).y() - p.data(QPoint(0, 5)).y());
}

TEST(EllipseEditor, OutlineDragMovesTheCentre)
{
    EllipseOnPlot p;
    const QPoint edge = p.adapter->pivot().toPoint();
    const QPoint centre = p.adapter->centre().toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, edge);
    EXPECT_EQ(p.adapter->hit(), TEllipticRegionAdapter::kBand);
    QTest::mouseMove(&p.plot, edge + QPoint(40, -20));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, edge + QPoint(40, -20));
    const QPointF moved = p.data(centre + QPoint(40, -20));
    EXPECT_NEAR(p.sub()->ellipse().x0, moved.x(), 1e-6);
    EXPECT_NEAR(p.sub()->ellipse().y0, moved.y(), 1e-6);
    EXPECT_NEAR(p.sub()->ellipse().a, 0.15, 1e-9);
}

TEST(EllipseEditor, UnselectedEllipseIsTakenByItsOutlineOnly)
{
    EllipseOnPlot p;
    p.adapter->setSelected(false);
    const QPoint centre = p.adapter->centre().toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(p.adapter->isSelected());

    const QPoint edge = p.adapter->pivot().toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, edge);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(p.adapter->isSelected());
    EXPECT_NEAR(p.sub()->ellipse().x0, 500, 1e-9);
    EXPECT_NEAR(p.sub()->ellipse().a, 0.15, 1e-9);
}

// A new ellipse on a plot sits in the middle of its ranges, turned 45 degrees; its editor's first
// handle lies up and right of the centre.
TEST(EllipseEditor, NewEllipseStartsInTheMiddleTurned45Degrees)
{
    EllipseOnPlot p;
    p.ellipse->placeNew();
    const TEllipticGeometry& g = p.ellipse->ellipse();
    EXPECT_DOUBLE_EQ(g.x0, 500);
    EXPECT_DOUBLE_EQ(g.y0, 100);
    EXPECT_DOUBLE_EQ(g.a, 0.25);
    EXPECT_DOUBLE_EQ(g.b, 0.125);
    EXPECT_DOUBLE_EQ(g.rotation, 45);
    EXPECT_TRUE(p.bench.inside(p.ellipse, {QPointF(500 + 200 * M_SQRT1_2, 100 + 40 * M_SQRT1_2)})[0]);
    EXPECT_FALSE(p.bench.inside(p.ellipse, {QPointF(500 + 200 * M_SQRT1_2, 100 - 40 * M_SQRT1_2)})[0]);
    // The run's global placement follows once the bits are assigned.
    p.adapter->updateMapping();
    const QPointF a = p.plot.inverseMapping().map(p.adapter->aHandle());
    // (0.25, 0) turned 45 degrees, scaled by the ranges 1000 and 200.
    EXPECT_NEAR(a.x(), 500 + 250 * M_SQRT1_2, 1e-6);
    EXPECT_NEAR(a.y(), 100 + 50 * M_SQRT1_2, 1e-6);
}
