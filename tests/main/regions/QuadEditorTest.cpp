// The quadrant's editor on a plot, driven by the mouse.
#include "RegionTestRun.h"

#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "regions/TQuadRegion.h"
#include "plots/TQuadRegionAdapter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Both ranges 0 to 1000, the crossing at (500, 500); only the upper right quadrant counts.
struct QuadOnPlot
{
    // plotYMax changes only the plot's Y range; the quadrant's own stays 0 to 1000. With 400 the
    // crossing at y = 500 falls above the plot area.
    explicit QuadOnPlot(double plotYMax = 1000)
    {
        quad = new TQuadRegion;
        quad->setName("Q1");
        quad->setParameters("X", "Y");
        quad->setXRange(0, 1000);
        quad->setYRange(0, 1000);
        // The centre is given in fractions of the ranges, so 0.5 is 500 in data units, unlike the
        // rectangle's centre, which is set in data units.
        quad->setCenter(QPointF(0.5, 0.5));
        quad->setFlags(TQuadRegion::kUpperRight);
        bench.add(quad);
        bench.inside(quad, {QPointF(600, 600)});
        showOnPlot(plot, "X", "Y", bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, plotYMax);
        adapter = static_cast<TQuadRegionAdapter*>(quad->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        adapter->updateMapping();
    }
    TQuadSubRegion* sub() { return static_cast<TQuadSubRegion*>(bench.subRegion(quad)); }
    QPoint pixel(double x, double y) const { return plot.mapping().map(QPointF(x, y)).toPoint(); }
    // The move and the release name the same pixel, so the release adds no further travel. Callers
    // pass the present place of a handle as the start.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&plot, Qt::LeftButton, {}, from);
        QTest::mouseMove(&plot, to);
        QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    }

    TRegionBench bench;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    // Declared after role, so the plot is built after it and destroyed before it.
    TPlotBase plot;
    TQuadRegion* quad = nullptr;
    TQuadRegionAdapter* adapter = nullptr;
};
} // namespace

TEST(QuadEditor, HandlesSitTwoThirdsOfTheWayToTheRightAndTopEdges)
{
    QuadOnPlot p;
    const QRectF area = p.plot.plotRect();
    const QPointF c = p.adapter->centre();
    EXPECT_NEAR(p.adapter->xHandle().y(), c.y(), 1e-6);
    // The plot area is 500 by 354 pixels with the crossing in its middle: the X handle lies about
    // 167 pixels to the right, the Y handle 118 above. Widget y grows downwards, so the step to
    // the top edge is negative.
    EXPECT_NEAR(p.adapter->xHandle().x(), c.x() + (area.right() - c.x()) * 2 / 3, 1e-6);
    EXPECT_NEAR(p.adapter->yHandle().x(), c.x(), 1e-6);
    EXPECT_NEAR(p.adapter->yHandle().y(), c.y() + (area.top() - c.y()) * 2 / 3, 1e-6);
}

// A line that meets none of the edges gets its handle on the axis's positive side, 10 pixels out.
TEST(QuadEditor, HandleOfALineMissingTheEdgesSitsOnThePositiveSide)
{
    QuadOnPlot p(400); // the crossing lies above the plot area
    const QPointF c = p.adapter->centre();
    // The line is taken as 10 pixels long and the two-thirds rule still holds, which leaves the
    // handle about 6.7 pixels right of the crossing.
    EXPECT_NEAR(p.adapter->xHandle().x(), c.x() + 10.0 * 2 / 3, 1e-6);
    EXPECT_NEAR(p.adapter->xHandle().y(), c.y(), 1e-6);
}

TEST(QuadEditor, CentreDragMovesTheCrossingAndTheBits)
{
    QuadOnPlot p;
    p.drag(p.adapter->centre().toPoint(), p.pixel(700, 700));
    // A pixel is 2 data units across and about 2.8 up, so rounding to whole pixels stays within
    // the 0.005 (5 units) allowed here.
    EXPECT_NEAR(p.sub()->centreX, 0.7, 0.005);
    EXPECT_NEAR(p.sub()->centreY, 0.7, 0.005);
    const std::vector<bool> in = p.bench.inside(p.quad, {QPointF(600, 600), QPointF(800, 800), QPointF(800, 600)});
    EXPECT_EQ(in, (std::vector<bool> {false, true, false}));
    // Dragged past the plot's corner, the crossing stays within the ranges.
    p.adapter->updateMapping();
    // The target lies right of and below both ranges, so x is held at 1 and y at 0. The drag must
    // start from the crossing's new place, hence the mapping update before it.
    p.drag(p.adapter->centre().toPoint(), p.pixel(1400, -300));
    EXPECT_GE(p.sub()->centreX, 0.99);
    EXPECT_LE(p.sub()->centreX, 1.0);
    EXPECT_GE(p.sub()->centreY, 0.0);
    EXPECT_LE(p.sub()->centreY, 0.01);
}

// Each handle turns its line to the pointer's direction from the crossing, within its limits.
TEST(QuadEditor, HandleDragsTurnTheAxisLinesWithinTheirLimits)
{
    // Angles are in degrees, counter-clockwise from the positive X axis: towards is where the
    // pointer goes, angle what the line must end at. The X line stays within 42 degrees of level,
    // so -60 (300) becomes 318; the Y line stays between 48 and 132.
    struct Case { bool xAxis; double towards; double angle; };
    const Case cases[] = {
        {true, 30, 30}, {true, 60, 42}, {true, -20, 340}, {true, -60, 318},
        {false, 120, 120}, {false, 70, 70}, {false, 160, 132}, {false, 20, 48},
    };
    for (const Case& c : cases)
    {
        QuadOnPlot p;
        const double t = c.towards * M_PI / 180;
        // The direction is laid out in data units, and on screen it differs, since the area is
        // wider than high: 30 degrees appears as about 22. The expected 30 shows that the editor
        // measures in the ranges' scale, not in pixels.
        const QPoint to = p.pixel(500 + 300 * std::cos(t), 500 + 300 * std::sin(t));
        const QPoint handle = (c.xAxis ? p.adapter->xHandle() : p.adapter->yHandle()).toPoint();
        QTest::mousePress(&p.plot, Qt::LeftButton, {}, handle);
        EXPECT_EQ(p.adapter->hit(), c.xAxis ? TQuadRegionAdapter::kXHandle : TQuadRegionAdapter::kYHandle);
        QTest::mouseMove(&p.plot, to);
        QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, to);
        EXPECT_NEAR(c.xAxis ? p.sub()->xAngle : p.sub()->yAngle, c.angle, 0.6) << c.towards;
        // The other line must keep its starting angle, 90 for Y or 0 for X; a new fixture for each
        // case makes that so.
        EXPECT_NEAR(c.xAxis ? p.sub()->yAngle : p.sub()->xAngle, c.xAxis ? 90 : 0, 1e-9);
    }
}

TEST(QuadEditor, XLineTurnedTo30DegreesMovesAPointBelowIt)
{
    QuadOnPlot p;
    p.quad->setFlags(TQuadRegion::kLowerRight);
    // With the X line level at 500, the point at y = 600 is above it and so not in the lower right
    // quadrant.
    EXPECT_FALSE(p.bench.inside(p.quad, {QPointF(900, 600)})[0]);
    const double t = 30 * M_PI / 180;
    p.drag(p.adapter->xHandle().toPoint(), p.pixel(500 + 400 * std::cos(t), 500 + 400 * std::sin(t)));
    ASSERT_NEAR(p.sub()->xAngle, 30, 0.6);
    // The line passes (900, about 731).
    EXPECT_TRUE(p.bench.inside(p.quad, {QPointF(900, 600)})[0]);
}

TEST(QuadEditor, OnlyHandlesAndLabelAreTakenAndAnUnselectedQuadrantIsOnlySelected)
{
    QuadOnPlot p;
    p.adapter->setSelected(false);
    // A point on the X line between the handles takes nothing.
    const QPoint onLine = ((p.adapter->centre() + p.adapter->xHandle()) / 2).toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, onLine);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, onLine);
    // The point is about 83 pixels from both the crossing and the handle, so the press does not
    // even select the quadrant.
    EXPECT_FALSE(p.adapter->isSelected());

    const QPoint centre = p.adapter->centre().toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, centre);
    // The press selects, but the same gesture must not go on to drag: a move of 30 pixels leaves
    // the crossing exactly where it was.
    QTest::mouseMove(&p.plot, centre + QPoint(30, 30));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, centre + QPoint(30, 30));
    EXPECT_TRUE(p.adapter->isSelected());
    EXPECT_NEAR(p.sub()->centreX, 0.5, 1e-9);
    EXPECT_NEAR(p.sub()->centreY, 0.5, 1e-9);
}

TEST(QuadEditor, NewQuadrantStartsCentredLevelAndUpright)
{
    QuadOnPlot p;
    // Centre and both angles are moved off their starting values first, so that the checks show
    // placeNew() setting them back.
    p.quad->setCenter(QPointF(0.2, 0.9));
    p.quad->setXAngle(20);
    p.quad->setYAngle(100);
    p.quad->placeNew();
    EXPECT_EQ(p.quad->center(), QPointF(0.5, 0.5));
    EXPECT_EQ(p.quad->xAngle(), 0.0);
    EXPECT_EQ(p.quad->yAngle(), 90.0);
    EXPECT_EQ(p.quad->flags(), quint32(TQuadRegion::kUpperRight));
}

// The label follows the pointer and keeps its place relative to the crossing when the crossing moves.
TEST(QuadEditor, LabelDragMovesTheLabelOffsetOnly)
{
    QuadOnPlot p;
    const QPointF before = p.sub()->labelOffset();
    // The label offset is a fraction of the ranges counted from the crossing, so its data position
    // is 500 + 1000 times the offset.
    const QPoint label = p.pixel(500 + 1000 * before.x(), 500 + 1000 * before.y());
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, label);
    ASSERT_EQ(p.adapter->hit(), TQuadRegionAdapter::kLabel);
    QTest::mouseMove(&p.plot, label + QPoint(40, -30));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, label + QPoint(40, -30));
    // The same sum backwards: pixel to data units, to a fraction, less the crossing at 0.5. 40
    // pixels right add 0.08 and 30 up about 0.085.
    const QPointF moved = p.plot.inverseMapping().map(QPointF(label + QPoint(40, -30))) / 1000.0 - QPointF(0.5, 0.5);
    EXPECT_NEAR(p.sub()->labelOffset().x(), moved.x(), 0.004);
    EXPECT_NEAR(p.sub()->labelOffset().y(), moved.y(), 0.004);
    EXPECT_NEAR(p.sub()->centreX, 0.5, 1e-9);
    EXPECT_NEAR(p.sub()->xAngle, 0.0, 1e-9);
}
