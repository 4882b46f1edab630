// The gates' and quadrant cursor's geometry rules, each on its own so it can be checked alone.
#pragma once

#include <QPointF>

#include <array>
#include <vector>

namespace KrelGeometry
{
// The direction of (a, b) in degrees: 90 for a = 0, else atan(b / a) with the ±180 corrections for a < 0.
double DirectionDegrees(double a, double b);
// The quadrant arm's angle: atan(b / a) in degrees with the same corrections; the caller handles a = 0.
double AngleDegrees(double a, double b);

// A semi-axis dragged to a distance: never below 60 own units.
constexpr double MinSemiAxis = 60;
double SemiAxis(double dx, double dy);

// The ring test of the ellipse: g = u²/A1² + v²/A2² of the point (rounded, rotated by -phi) about the centre.
double RingValue(double dx, double dy, double axis1, double axis2, double phi);
bool OnRing(double dx, double dy, double axis1, double axis2, double phi);

// The ellipse at parameter t (radians).
QPointF EllipsePoint(QPointF centre, double axis1, double axis2, double phi, double t);
// The outline's 5001 points in own units, each rounded to integers.
constexpr int OutlinePoints = 5001;
std::vector<QPoint> EllipseOutline(QPointF centre, double axis1, double axis2, double phi);

// Whether a point (own units) lies within 60 of the edge P-Q, by the octagon's rule.
constexpr double EdgeReach = 60;
bool NearEdge(QPointF p, QPointF q, QPointF point);

// The octagon rotated about and scaled from its bounding-box centre so that vertex `dragged` lands on `pointer`.
using Octagon = std::array<QPointF, 8>;
QPointF BoundingCentre(const Octagon& vertices);
Octagon RotateScaleTo(const Octagon& vertices, int dragged, QPointF pointer);

// The quadrant cursor: an arm clipped to the box 0..1000 (first end, second end).
struct Segment
{
    QPointF first;
    QPointF second;
};
Segment ClipToBox(const Segment& arm, double boxMax);
// The arm's angle after a drag: limited to ±extAngle, then to ±limit, then kept anglemin from the other arm.
struct ArmLimits
{
    double limit = 44;
    double extAngle = 85;
    double angleMin = 5;
};
double ArmAngle(int arm, double dx, double dy, double otherAngle, const ArmLimits& limits = {});
// The point at 70 % of the way from the centre to an arm's second end.
QPointF HandlePoint(QPointF centre, QPointF armEnd);
} // namespace KrelGeometry
