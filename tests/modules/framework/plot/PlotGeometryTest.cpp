#include "plot/KrelGeometry.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>

using namespace KrelGeometry;

TEST(PlotGeometry, DirectionCoversEveryQuadrantAndTheZeroDivisor)
{
    struct Case
    {
        double a, b, direction, angle;
    };
    const Case cases[] = {
        {0, 5, 90, 90},      // zero divisor: direction 90 (the arm angle is the caller's)
        {0, -5, 90, -90},
        {1, 1, 45, 45},
        {1, -1, -45, -45},
        {-1, 1, 135, 135},   // a < 0, b > 0: +180
        {-1, -1, -135, -135}, // a < 0 otherwise: -180
        {-1, 0, -180, -180},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(DirectionDegrees(c.a, c.b), c.direction, 1e-9) << c.a << "," << c.b;
        if (c.a != 0) {
            EXPECT_NEAR(AngleDegrees(c.a, c.b), c.angle, 1e-9) << c.a << "," << c.b;
        }
    }
}

TEST(PlotGeometry, SemiAxisNeverFallsBelowSixty)
{
    EXPECT_DOUBLE_EQ(SemiAxis(3, 4), 60);
    EXPECT_DOUBLE_EQ(SemiAxis(0, 0), 60);
    EXPECT_DOUBLE_EQ(SemiAxis(300, 400), 500);
}

TEST(PlotGeometry, TheOutlineIsOnTheRingAndTheCentreIsNot)
{
    const double phi = 30 * M_PI / 180;
    for (double t : {0.0, 0.7, 2.0, 4.5})
    {
        const QPointF p = EllipsePoint({0, 0}, 1000, 600, phi, t);
        EXPECT_TRUE(OnRing(p.x(), p.y(), 1000, 600, phi)) << t;
        EXPECT_NEAR(RingValue(p.x(), p.y(), 1000, 600, phi), 1, 0.01);
    }
    EXPECT_FALSE(OnRing(0, 0, 1000, 600, phi));
    EXPECT_FALSE(OnRing(0, 900, 1000, 600, 0));  // g = 2.25: outside
    EXPECT_FALSE(OnRing(100, 0, 1000, 600, 0));                      // g = 0.01: inside
}

TEST(PlotGeometry, TheOutlineHasItsPointsRoundedAndCloses)
{
    const auto points = EllipseOutline({2000, 2000}, 1000, 600, M_PI / 2);
    ASSERT_EQ(points.size(), size_t(OutlinePoints));
    EXPECT_EQ(points.front(), points.back());
    EXPECT_EQ(points.front(), QPoint(2000, 3000)); // axis 1 turned upward
    EXPECT_EQ(points[1250], QPoint(1400, 2000));   // a quarter turn on: axis 2, to the left
}

TEST(PlotGeometry, NearEdgeByEdgeKind)
{
    struct Case
    {
        QPointF p, q, point;
        bool near;
    };
    const Case cases[] = {
        {{0, 100}, {500, 100}, {250, 159}, true},   // horizontal, within 60
        {{0, 100}, {500, 100}, {250, 160}, false},  // exactly 60 away
        {{0, 100}, {500, 100}, {520, 100}, false},  // beyond its end
        {{100, 0}, {100, 500}, {140, 250}, true},   // vertical
        {{100, 0}, {100, 500}, {100, 501}, false},
        {{0, 0}, {1000, 1000}, {540, 500}, true},   // oblique: edge x at Y = 500 is 500
        {{0, 0}, {1000, 1000}, {560, 500}, false},
        {{0, 0}, {1000, 1000}, {990, 1000}, true},  // at the edge's top end
        {{0, 0}, {1000, 1000}, {1040, 1002}, false}, // above the edge's box
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearEdge(c.p, c.q, c.point), c.near) << c.point.x() << "," << c.point.y();
}

TEST(PlotGeometry, RotateScaleToTurnsAndScalesAboutTheBoundingBoxCentre)
{
    Octagon v{QPointF(31, 1000), {316, 1000}, {1000, 316}, {1000, 31}, {316, 10}, {31, 10}, {10, 31}, {10, 316}};
    const QPointF c = BoundingCentre(v);
    EXPECT_EQ(c, QPointF(505, 505));
    // Drag V3 a quarter turn anticlockwise about the centre and twice as far.
    const QPointF d = v[2] - c;
    const QPointF target = c + 2 * QPointF(-d.y(), d.x());
    const Octagon out = RotateScaleTo(v, 2, target);
    EXPECT_EQ(out[2], target);
    for (size_t i = 0; i < 8; ++i)
    {
        const QPointF w = v[i] - c;
        const QPointF expected = c + 2 * QPointF(-w.y(), w.x());
        EXPECT_NEAR(out[i].x(), expected.x(), 1e-6) << i;
        EXPECT_NEAR(out[i].y(), expected.y(), 1e-6) << i;
    }
}

TEST(PlotGeometry, ClipToBoxOrdersTheEndsUpwardAndRightward)
{
    // A tilted arm 1 through (500, 500) leaning right: from (500 - 500 t, 0) to (500 + 500 t, 1000).
    const double t = std::tan(30 * M_PI / 180);
    const Segment arm1 = ClipToBox({{500 - 500 * t, 0}, {500 + 500 * t, 1000}}, 1000);
    EXPECT_NEAR(arm1.second.y(), 1000, 1e-9);
    EXPECT_NEAR(arm1.first.y(), 0, 1e-9);
    // A steep arm leaving through the sides: its ends are cut at x = 0 and x = 1000.
    const Segment arm2 = ClipToBox({{0, 500 - 500 * 3}, {1000, 500 + 500 * 3}}, 1000);
    EXPECT_NEAR(arm2.first.y(), 0, 1e-9);
    EXPECT_NEAR(arm2.first.x(), 500 - 500 / 3.0, 1e-9);
    EXPECT_NEAR(arm2.second.y(), 1000, 1e-9);
    EXPECT_NEAR(arm2.second.x(), 500 + 500 / 3.0, 1e-9);
    // A falling arm: the second end is still the right-hand one.
    const Segment arm3 = ClipToBox({{0, 700}, {1000, 300}}, 1000);
    EXPECT_EQ(arm3.second, QPointF(1000, 300));
    EXPECT_EQ(arm3.first, QPointF(0, 700));
}

TEST(PlotGeometry, ArmAnglesStopAtTheirLimits)
{
    struct Case
    {
        int arm;
        double dx, dy, other, angle;
    };
    const Case cases[] = {
        {1, 100, 100, 0, 44},   // 45 -> limit 44
        {1, -50, 100, 0, -26.565051177077986},
        {1, 100, 0, 0, 44},     // dy = 0: 90, limited
        {2, 100, 30, 0, 16.69924423399362},
        {2, 0, 100, 0, 0},      // dx = 0: 0
        {1, 100, 100, 44, 41},  // 44 + 44 would leave 2 < 5: 90 - 44 - 5
        {2, 100, 100, 43, 42},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ArmAngle(c.arm, c.dx, c.dy, c.other), c.angle, 1e-9) << c.arm << " " << c.dx << "," << c.dy;
    EXPECT_EQ(HandlePoint({500, 500}, {500, 1000}), QPointF(500, 850));
}
