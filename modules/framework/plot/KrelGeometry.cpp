/*
 * Holds the arithmetic for dragging and hit-testing ellipses, octagons and the two arms of a
 * quadrant marker. The functions keep no state: they take points and angles and return new ones,
 * so their order of calls is free. Callers pass ellipse rotations in radians, whereas the
 * direction and arm functions return degrees.
 */
#include "plot/KrelGeometry.h"

#include <QPoint>

#include <algorithm>
#include <cmath>

namespace KrelGeometry
{
namespace
{
// Degrees per radian: multiplied after atan, divided by before cos and sin.
constexpr double Degree = 180.0 / M_PI;

// Extends atan to the left half plane: (-1, 1) gives -45 + 180 = 135 and (-1, -1) gives 45 - 180 =
// -135, while (-1, 0) ends at -180. The caller must keep a = 0 out, since b is divided by it.
double Corrected(double a, double b)
{
    double d = std::atan(b / a) * Degree;
    if (a < 0 && b > 0)
        d += 180;
    else if (a < 0)
        d -= 180;
    return d;
}
} // namespace

double DirectionDegrees(double a, double b)
{
    if (a == 0)
        return 90;
    return Corrected(a, b);
}

double AngleDegrees(double a, double b)
{
    return Corrected(a, b);
}

double SemiAxis(double dx, double dy)
{
    return std::max(MinSemiAxis, std::sqrt(dx * dx + dy * dy));
}

double RingValue(double dx, double dy, double axis1, double axis2, double phi)
{
    const double c = std::cos(phi), s = std::sin(phi);
    // Both rotated coordinates are rounded to whole units before squaring, so points less than a
    // unit apart can give the same value.
    const double u = std::round(dx * c + dy * s);
    const double v = std::round(-dx * s + dy * c);
    return u * u / (axis1 * axis1) + v * v / (axis2 * axis2);
}

bool OnRing(double dx, double dy, double axis1, double axis2, double phi)
{
    const double g = RingValue(dx, dy, axis1, axis2, phi);
    // The limits apply to the squared ratio. For a circle of 100, a distance of 80 gives 0.64 and
    // hits, 70 gives 0.49 and misses, and 115 gives 1.3225 and misses.
    return g > 0.5 && g < 1.3;
}

QPointF EllipsePoint(QPointF centre, double axis1, double axis2, double phi, double t)
{
    const double c = std::cos(phi), s = std::sin(phi), ct = std::cos(t), st = std::sin(t);
    return {centre.x() + axis1 * ct * c - axis2 * st * s, centre.y() + axis1 * ct * s + axis2 * st * c};
}

std::vector<QPoint> EllipseOutline(QPointF centre, double axis1, double axis2, double phi)
{
    std::vector<QPoint> points;
    points.reserve(OutlinePoints);
    const double c = std::cos(phi), s = std::sin(phi);
    for (int i = 0; i < OutlinePoints; ++i)
    {
        // Dividing by one less than the count brings the last point back to the angle of the
        // first, which closes the outline.
        const double t = double(i) / (OutlinePoints - 1) * 2 * M_PI;
        const double ct = std::cos(t), st = std::sin(t);
        points.emplace_back(int(std::lround(centre.x() + axis1 * ct * c - axis2 * st * s)),
            int(std::lround(centre.y() + axis1 * ct * s + axis2 * st * c)));
    }
    return points;
}

bool NearEdge(QPointF p, QPointF q, QPointF point)
{
    const double X = point.x(), Y = point.y();
    const double minX = std::min(p.x(), q.x()), maxX = std::max(p.x(), q.x());
    const double minY = std::min(p.y(), q.y()), maxY = std::max(p.y(), q.y());
    // Rounding the point outwards widens the span by less than a unit at each end: 9.3 still
    // counts for an edge starting at 10.
    const bool inX = std::ceil(X) >= minX && std::floor(X) <= maxX;
    const bool inY = std::ceil(Y) >= minY && std::floor(Y) <= maxY;
    // Level edges must leave here, because the general case below divides by the difference in y.
    if (p.y() == q.y())
        return std::abs(p.y() - Y) < EdgeReach && inX;
    if (p.x() == q.x())
        return std::abs(p.x() - X) < EdgeReach && inY;
    if (!inX || !inY)
        return false;
    // The reach is measured along x, not at right angles to the edge. For (0, 0) to (400, 200) and
    // the point (200, 80), edgeX is 160, which is 40 away and near.
    const double edgeX = q.x() + (Y - q.y()) * (p.x() - q.x()) / (p.y() - q.y());
    return std::abs(edgeX - X) < EdgeReach;
}

QPointF BoundingCentre(const Octagon& vertices)
{
    double minX = vertices[0].x(), maxX = minX, minY = vertices[0].y(), maxY = minY;
    for (const QPointF& v : vertices)
    {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

Octagon RotateScaleTo(const Octagon& vertices, int dragged, QPointF pointer)
{
    const QPointF c = BoundingCentre(vertices);
    const QPointF v = vertices[size_t(dragged)] - c;
    const QPointF p = pointer - c;
    const double lengthV = std::hypot(v.x(), v.y());
    Octagon out = vertices;
    // A vertex on the centre gives no direction to scale from: only it follows.
    if (lengthV == 0)
    {
        out[size_t(dragged)] = pointer;
        return out;
    }
    // With the vertex at (100, 0) from the centre and the pointer at (0, 200), k is 2 and turn is
    // 90 degrees; the other vertices get the same scale and turn.
    const double k = std::hypot(p.x(), p.y()) / lengthV;
    const double turn = DirectionDegrees(p.x(), p.y()) - DirectionDegrees(v.x(), v.y());
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (int(i) == dragged)
        {
            // Set directly, so the dragged vertex meets the pointer without rounding from the
            // trigonometry.
            out[i] = pointer;
            continue;
        }
        const QPointF w = vertices[i] - c;
        const double gamma = (DirectionDegrees(w.x(), w.y()) + turn) / Degree;
        const double r = k * std::hypot(w.x(), w.y());
        out[i] = c + QPointF(r * std::cos(gamma), r * std::sin(gamma));
    }
    return out;
}

Segment ClipToBox(const Segment& arm, double boxMax)
{
    Segment out = arm;
    const QPointF a = arm.first, b = arm.second;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // The direction tells which end lies beyond a wall. For (-200, 500) to (1200, 500) in a box of
    // 1000, the right wall replaces the second end with (1000, 500) and the left wall the first
    // with (0, 500). An arm that meets no wall comes back unchanged.
    const bool risesX = dx > 0, risesY = dy > 0;
    auto atX = [&](double x, QPointF& hit) {
        if (dx == 0)
            return false;
        const double t = (x - a.x()) / dx;
        const double y = a.y() + t * dy;
        // Rejects hits on the arm's extension and hits beyond the wall's own length.
        if (t < 0 || t > 1 || y < 0 || y > boxMax)
            return false;
        hit = {x, y};
        return true;
    };
    auto atY = [&](double y, QPointF& hit) {
        if (dy == 0)
            return false;
        const double t = (y - a.y()) / dy;
        const double x = a.x() + t * dx;
        if (t < 0 || t > 1 || x < 0 || x > boxMax)
            return false;
        hit = {x, y};
        return true;
    };
    QPointF hit;
    if (atX(boxMax, hit))
        (risesX ? out.second : out.first) = hit;
    if (atX(0, hit))
        (risesX ? out.first : out.second) = hit;
    if (atY(boxMax, hit))
        (risesY ? out.second : out.first) = hit;
    if (atY(0, hit))
        (risesY ? out.first : out.second) = hit;
    return out;
}

double ArmAngle(int arm, double dx, double dy, double otherAngle, const ArmLimits& limits)
{
    double angle;
    // Arm 1 is measured from the y axis and the other from the x axis, so an untilted arm has
    // angle 0 in both cases.
    if (arm == 1)
        angle = dy != 0 ? AngleDegrees(dy, dx) : 90;
    else
        angle = dx != 0 ? AngleDegrees(dx, dy) : 0;
    angle = std::clamp(angle, -limits.extAngle, limits.extAngle);
    angle = std::clamp(angle, -limits.limit, limits.limit);
    // Applied last, so it overrides the two clamps: with the other arm at 44 and a minimum of 5, a
    // wanted 44 would leave 2 degrees and becomes 41.
    if (90 - angle - otherAngle < limits.angleMin)
        angle = 90 - otherAngle - limits.angleMin;
    return angle;
}

QPointF HandlePoint(QPointF centre, QPointF armEnd)
{
    return centre + 0.7 * (armEnd - centre);
}
} // namespace KrelGeometry
