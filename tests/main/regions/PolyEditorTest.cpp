// The polygon's editor on a plot: Shift-drag zooms, crossings and a 33rd corner are refused.
#include "RegionTestRun.h"

#include "kit/TDialogRunner.h"
#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "regions/TPolyRegion.h"
#include "plots/TPolyRegionAdapter.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Fixture of a 0.2 by 0.2 square on ranges of 0 to 1000. The constructor body runs after the
// members are built, so role, plot and handler exist before it touches them.
struct PolyOnPlot
{
    PolyOnPlot()
    {
        poly = new TPolyRegion;
        poly->setName("P1");
        poly->setParameters("X", "Y");
        poly->setXRange(0, 1000);
        poly->setYRange(0, 1000);
        TPolyGeometry geometry = poly->poly();
        // Corners are fractions of the ranges, relative to x0 and y0: -0.1 and 0.1 about 500 put
        // the sides at 400 and 600.
        geometry.points = QPolygonF({{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}});
        geometry.x0 = geometry.y0 = 500;
        poly->setGeometry(geometry);
        bench.add(poly);
        bench.inside(poly, {QPointF(500, 500)});
        showOnPlot(plot, "X", "Y", bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 1000);
        adapter = static_cast<TPolyRegionAdapter*>(poly->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        adapter->updateMapping();
    }
    TPolySubRegion* sub() { return static_cast<TPolySubRegion*>(bench.subRegion(poly)); }
    QPoint pixel(double x, double y) const { return plot.mapping().map(QPointF(x, y)).toPoint(); }

    TRegionBench bench;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    TPolyRegion* poly = nullptr;
    TPolyRegionAdapter* adapter = nullptr;
    QStringList messages;
    // Keeps each request as "title: text", the form the tests compare, and answers 1. It captures
    // this and is declared after messages, so the list exists before it and outlives it.
    TScopedDialogHandler handler {[this](TDialogRunner::Request& request) {
        messages.append(request.title + ": " + request.text);
        return 1;
    }};
};
} // namespace

TEST(PolyEditor, ShiftDragOfACornerToTwiceItsDistanceDoublesTheZoom)
{
    PolyOnPlot p;
    const QPoint centre = p.pixel(500, 500);
    const QPoint corner = p.adapter->shown()[2].toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, Qt::ShiftModifier, corner);
    ASSERT_EQ(p.adapter->part(), TPolyRegionAdapter::kCorner);
    // The whole-pixel offset from the centre is doubled exactly, so the pointer's direction stays
    // the same: zoom goes to 2 while rotation stays near 0.
    const QPoint twice = centre + 2 * (corner - centre);
    QTest::mouseMove(&p.plot, twice);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, Qt::ShiftModifier, twice);
    EXPECT_NEAR(p.sub()->poly().zoom, 2.0, 0.02);
    EXPECT_NEAR(p.sub()->poly().rotation, 0.0, 0.5);
    // The zoom must reach the region as well as the item's sub-region.
    EXPECT_NEAR(p.poly->poly().zoom, 2.0, 0.02);
    EXPECT_TRUE(p.messages.isEmpty());
}

TEST(PolyEditor, ACrossingCornerIsRefusedAndRestored)
{
    PolyOnPlot p;
    const QPoint corner = p.adapter->shown()[0].toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, corner);
    // Corner 0 goes from (400, 400) to (700, 500). Its segment to (400, 600) then meets x = 600 at
    // y of about 533, crossing the side from (600, 400) to (600, 600).
    QTest::mouseMove(&p.plot, p.pixel(700, 500));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, p.pixel(700, 500));
    EXPECT_EQ(p.messages, QStringList {"Polygon Message: Sorry, line segments in polygons cannot cross each other."});
    EXPECT_EQ(p.sub()->poly().points[0], QPointF(-0.1, -0.1));
}

TEST(PolyEditor, AThirtyThirdCornerAndAFourthFromLastDeletionAreRefused)
{
    PolyOnPlot p;
    TPolyGeometry geometry = p.sub()->poly();
    geometry.points.clear();
    for (int i = 0; i < 32; ++i)
        geometry.points.append(QPointF(0.1 * std::cos(i * M_PI / 16), 0.1 * std::sin(i * M_PI / 16)));
    p.sub()->setGeometry(geometry);
    p.adapter->insertAction()->setData(0);
    p.adapter->slotInsertSegment();
    EXPECT_EQ(p.messages, QStringList {"Insert Segment: Sorry, you cannot have more than 32 segments in a polygon."});
    EXPECT_EQ(p.sub()->poly().points.size(), 32);

    // With 31 corners one more is allowed. Segment 30 closes the polygon from corner 30 back to
    // corner 0, and the new corner, their midpoint, is expected at index 0.
    geometry.points.resize(31);
    p.sub()->setGeometry(geometry);
    p.adapter->insertAction()->setData(30);
    p.adapter->slotInsertSegment();
    EXPECT_EQ(p.sub()->poly().points.size(), 32);
    EXPECT_EQ(p.sub()->poly().points[0], (geometry.points[30] + geometry.points[0]) / 2);

    geometry.points.resize(3);
    p.sub()->setGeometry(geometry);
    // The refusal from the first insertion is still in the list and would spoil the comparison of
    // the whole list below.
    p.messages.clear();
    p.adapter->deleteSegmentAction()->setData(1);
    p.adapter->slotDeleteSegment();
    EXPECT_EQ(p.messages, QStringList {"Insert Segment: Sorry, you cannot have fewer than 3 segments in a polygon."});
}
