// The colour triangle: its edge tables, geometry, mouse and keys, signals, marker pens, and the colour
// computations both ways.
#include "kit/QtColorTriangle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Triangle = QtColorTriangle;

// A shown (off-screen) triangle, so that it has had its first resize.
struct ShownTriangle
{
    explicit ShownTriangle(int size)
    {
        // Set before show(), so that no window appears while the widget still gets its show and
        // resize events. Without them the ring radius stays 0 and the corners have no useful
        // place.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.resize(size, size);
        widget.show();
    }
    QtColorTriangle widget;
};

// Delivers the press directly and returns after it has been handled, so a test can read the new
// colour at once. No release follows; a test that needs one sends it itself.
void press(QWidget& widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void key(QWidget& widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool* accepted = nullptr)
{
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    // Cleared first, so that an accepted event at the end is the widget's own doing.
    event.setAccepted(false);
    QCoreApplication::sendEvent(&widget, &event);
    if (accepted)
        *accepted = event.isAccepted();
}

// The largest difference in one RGB channel: (10, 20, 30) against (12, 19, 30) gives 2. Colours in
// HSV are converted by red(), green() and blue(), so both kinds can be compared.
int channelDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}
} // namespace

// The edge runs from a to b and its direction decides which side is beyond it: left of a vertical
// edge that runs down, right of one that runs up. As y grows downwards, "above" means a smaller y.
TEST(ColorTriangleEdges, BeyondEdgeTable)
{
    // One row of the table each: the edge's corners, then a point and its projection that make it true and
    // a pair that makes it false.
    const struct
    {
        const char* edge;
        // Corners at 5.5 and 5.2 stand for equal coordinates, which fits a comparison of whole
        // parts, 5 and 5. The "one point: elsewhere" row depends on it: taken as doubles, a would
        // lie right of and below b, and by the rule of the "ax>bx ay>by" rows a point below its
        // projection would be false, not true.
        double ax, ay, bx, by;
        // The point itself is compared with its projection without dropping the fraction: in the
        // flat rows 5.4 against 5.5 alone decides.
        double x, y, px, py;
        bool beyond;
    } cases[] = {
        {"ax>bx ay<by: x left of p", 10, 0, 0, 10, 4.5, 5.5, 5.5, 5.5, true},
        {"ax>bx ay<by: y above p", 10, 0, 0, 10, 5.5, 4.5, 5.5, 5.5, true},
        {"ax>bx ay<by: neither", 10, 0, 0, 10, 6.5, 6.5, 5.5, 5.5, false},
        {"ax>bx ay>by: x right of p", 10, 10, 0, 0, 6.5, 5.5, 5.5, 5.5, true},
        {"ax>bx ay>by: y above p", 10, 10, 0, 0, 5.5, 4.5, 5.5, 5.5, true},
        {"ax>bx ay>by: neither", 10, 10, 0, 0, 4.5, 6.5, 5.5, 5.5, false},
        {"ax>bx flat: above", 10, 5.5, 0, 5.2, 3, 5.4, 3, 5.5, true},
        {"ax>bx flat: below", 10, 5.5, 0, 5.2, 3, 5.6, 3, 5.5, false},
        {"ax<bx ay<by: x left of p", 0, 0, 10, 10, 4.5, 5.5, 5.5, 5.5, true},
        {"ax<bx ay<by: y below p", 0, 0, 10, 10, 5.5, 6.5, 5.5, 5.5, true},
        {"ax<bx ay<by: neither", 0, 0, 10, 10, 6.5, 4.5, 5.5, 5.5, false},
        {"ax<bx ay>by: x right of p", 0, 10, 10, 0, 6.5, 5.5, 5.5, 5.5, true},
        {"ax<bx ay>by: y below p", 0, 10, 10, 0, 5.5, 6.5, 5.5, 5.5, true},
        {"ax<bx ay>by: neither", 0, 10, 10, 0, 4.5, 4.5, 5.5, 5.5, false},
        {"ax<bx flat: below", 0, 5.5, 10, 5.2, 3, 5.6, 3, 5.5, true},
        {"ax<bx flat: above", 0, 5.5, 10, 5.2, 3, 5.4, 3, 5.5, false},
        {"vertical down: left", 5.5, 0, 5.2, 10, 5.4, 3, 5.5, 3, true},
        {"vertical down: right", 5.5, 0, 5.2, 10, 5.6, 3, 5.5, 3, false},
        {"vertical up: right", 5.5, 10, 5.2, 0, 5.6, 3, 5.5, 3, true},
        {"vertical up: left", 5.5, 10, 5.2, 0, 5.4, 3, 5.5, 3, false},
        {"one point: elsewhere", 5.5, 5.5, 5.2, 5.2, 5.5, 5.6, 5.5, 5.5, true},
        {"one point: on a", 5.5, 5.5, 5.2, 5.2, 5.5, 5.5, 5.5, 5.5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edge);
        // The call takes the point and its projection first and the corners last, while the table
        // lists the corners first.
        EXPECT_EQ(Triangle::isBeyondEdge(c.x, c.y, c.px, c.py, c.ax, c.ay, c.bx, c.by), c.beyond);
    }
}

TEST(ColorTriangleEdges, PositionAlongEdgeTable)
{
    const struct
    {
        const char* edge;
        double ax, ay, bx, by;
        double x, y;
        // -1 is before a, 1 past b and 0 between them. Being level with a corner already counts as
        // outside: in the first flat rows x = 10 equals the x of a and gives -1, and x = 0 equals
        // that of b and gives 1.
        int position;
    } cases[] = {
        {"ax>bx ay<by: before a", 10, 0, 0, 10, 11, -1, -1},
        {"ax>bx ay<by: past b", 10, 0, 0, 10, -1, 11, 1},
        {"ax>bx ay<by: between", 10, 0, 0, 10, 5, 5, 0},
        {"ax>bx flat: before a", 10, 5.5, 0, 5.2, 10, 9, -1},
        {"ax>bx flat: past b", 10, 5.5, 0, 5.2, 0, 1, 1},
        {"ax>bx flat: between", 10, 5.5, 0, 5.2, 5, 5, 0},
        {"ax>bx ay>by: before a", 10, 10, 0, 0, 11, 11, -1},
        {"ax>bx ay>by: past b", 10, 10, 0, 0, -1, -1, 1},
        {"ax>bx ay>by: between", 10, 10, 0, 0, 5, 5, 0},
        {"ax<=bx ay<by: before a", 0, 0, 10, 10, -1, -1, -1},
        {"ax<=bx ay<by: past b", 0, 0, 10, 10, 11, 11, 1},
        {"ax<=bx ay<by: between", 0, 0, 10, 10, 5, 5, 0},
        {"ax<=bx flat: before a", 0, 5.5, 10, 5.2, 0, 9, -1},
        {"ax<=bx flat: past b", 0, 5.5, 10, 5.2, 10, 1, 1},
        {"ax<=bx flat: between", 0, 5.5, 10, 5.2, 5, 5, 0},
        {"ax<=bx ay>by: before a", 0, 10, 10, 0, -1, 11, -1},
        {"ax<=bx ay>by: past b", 0, 10, 10, 0, 11, -1, 1},
        {"ax<=bx ay>by: between", 0, 10, 10, 0, 5, 5, 0},
        // The -1 test comes first when both hold.
        {"vertical, both", 5, 10, 5, 0, 5, 10, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edge);
        EXPECT_EQ(Triangle::positionAlongEdge(c.x, c.y, c.ax, c.ay, c.bx, c.by), c.position);
    }
}

TEST(ColorTriangleGeometry, AnglesAndSectors)
{
    const QRect rect(0, 0, 101, 101); // centre (50, 50)
    // The centre has no direction, so 0 is a fixed answer for it. Straight right is reported as a
    // full turn instead, and the angles grow counter-clockwise although y points down.
    EXPECT_DOUBLE_EQ(Triangle::angleFromCentre({50, 50}, rect), 0);
    EXPECT_DOUBLE_EQ(Triangle::angleFromCentre({60, 50}, rect), 2 * M_PI);
    EXPECT_DOUBLE_EQ(Triangle::angleFromCentre({50, 40}, rect), M_PI / 2);
    EXPECT_DOUBLE_EQ(Triangle::angleFromCentre({40, 50}, rect), M_PI);
    EXPECT_DOUBLE_EQ(Triangle::angleFromCentre({50, 60}, rect), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(Triangle::distanceFromCentre({53, 54}, rect), 5);

    // The start of a sector belongs to it and its end does not, so sectors that meet share no
    // angle.
    EXPECT_TRUE(Triangle::angleInSector(1.0, 0.5, 2.0));
    EXPECT_FALSE(Triangle::angleInSector(2.0, 0.5, 2.0));
    EXPECT_TRUE(Triangle::angleInSector(0.5, 0.5, 2.0));
    // A sector across 0: small angles count as past a full turn, large ones stay.
    EXPECT_TRUE(Triangle::angleInSector(0.2, 5.5, 1.0));
    // The end 1.0 counts as 1.0 + 2 pi, about 7.28. The angle 0.2 becomes 6.48 and lies inside,
    // 6.0 is inside as it stands, and 3.0 is outside, being below 5.5 as it is and 9.28 after a
    // full turn.
    EXPECT_TRUE(Triangle::angleInSector(6.0, 5.5, 1.0));
    EXPECT_FALSE(Triangle::angleInSector(3.0, 5.5, 1.0));
}

TEST(ColorTriangleGeometry, NewTriangleShowsItsStartingColourQuietly)
{
    QtColorTriangle triangle;
    EXPECT_EQ(triangle.color(), QColor::fromHsv(76, 184, 206, 255));
    EXPECT_EQ(triangle.hue(), 76);
    // The radius is worked out on a resize, and this widget has not been shown yet. Colour and hue
    // must be right even so.
    EXPECT_EQ(triangle.ringRadius(), 0);
    EXPECT_EQ(triangle.sizeHint(), QSize(100, 100));
    EXPECT_EQ(triangle.heightForWidth(70), 70);
    EXPECT_EQ(triangle.focusPolicy(), Qt::StrongFocus);
}

TEST(ColorTriangleGeometry, HueCornerFollowsTheHue)
{
    ShownTriangle shown(151);
    QtColorTriangle& t = shown.widget;
    ASSERT_EQ(t.ringRadius(), 75);
    const QPointF centre(75, 75);
    // The corners lie a fifth of the radius inside the outer circle, here on 75 - 15 = 60.
    const double r = 75 - 75 / 5.0;
    const struct
    {
        int hue;
        QPointF corner;
    } cases[] = {{0, {75, 75 - r}}, {90, {75 + r, 75}}, {180, {75, 75 + r}}, {270, {75 - r, 75}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hue);
        t.setColor(QColor::fromHsv(c.hue, 200, 200));
        EXPECT_NEAR(t.hueVertex().x(), c.corner.x(), 1e-9);
        EXPECT_NEAR(t.hueVertex().y(), c.corner.y(), 1e-9);
        // Black follows 120 degrees counter-clockwise, white 240.
        const double hueAngle = std::atan2(-(t.hueVertex().y() - 75), t.hueVertex().x() - 75);
        const double blackAngle = std::atan2(-(t.blackVertex().y() - 75), t.blackVertex().x() - 75);
        // atan2 jumps by a full turn at the left side, so the plain difference may be 2 pi off.
        // The remainder removes whole turns: for hue 270, -pi/3 for black less pi for the hue
        // corner less 2 pi/3 is -2 pi, which counts as 0.
        EXPECT_NEAR(std::remainder(blackAngle - hueAngle - 2 * M_PI / 3, 2 * M_PI), 0, 1e-9);
        const QPointF toWhite = t.whiteVertex() - centre;
        EXPECT_NEAR(std::hypot(toWhite.x(), toWhite.y()), r, 1e-9);
    }
}

TEST(ColorTriangleGeometry, WhiteKeepsTheHueCornerAndSitsOnTheWhiteCorner)
{
    ShownTriangle shown(151);
    QtColorTriangle& t = shown.widget;
    t.setColor(QColor::fromHsv(120, 255, 255));
    const QPointF hueCorner = t.hueVertex();
    // White has no hue of its own. The triangle must keep 120 and not turn, or a user who passes
    // through white would lose the chosen hue.
    t.setColor(Qt::white);
    EXPECT_EQ(t.hue(), 120);
    EXPECT_EQ(t.hueVertex(), hueCorner);
    EXPECT_EQ(t.selector(), t.whiteVertex());
    t.setColor(Qt::black);
    EXPECT_EQ(t.selector(), t.blackVertex());
}

TEST(ColorTriangleMouse, InnerCircleAgainstRing)
{
    // R = 52: the ring starts at 52 - 52/5 = 42, while the corners lie on 41.6.
    ShownTriangle shown(105);
    QtColorTriangle& t = shown.widget;
    ASSERT_EQ(t.ringRadius(), 52);
    // Hue 0 puts the corner at the top, so a press to the right that turned the ring would change
    // the hue to 90 and be noticed.
    t.setColor(QColor::fromHsv(0, 128, 128));
    const QPointF hue = t.hueVertex() - QPointF(52, 52);
    // The ring's limit comes from a whole-number division, 52/5 = 10, and the corners from 10.4. A
    // radius that 5 divides, such as 75, would give the same circle for both and hide the
    // difference.
    EXPECT_NEAR(std::hypot(hue.x(), hue.y()), 41.6, 1e-9);

    QSignalSpy spy(&t, &QtColorTriangle::colorChanged);
    // Exactly 42 from the centre still belongs to the inside; 42.1 below is already the ring.
    press(t, QPointF(52 + 42, 52)); // straight right, on the inner circle: picks in the triangle
    EXPECT_EQ(t.hue(), 0);
    EXPECT_NE(t.color(), QColor::fromHsv(0, 128, 128));
    EXPECT_EQ(t.color().hsvHue(), 0);
    EXPECT_EQ(spy.count(), 1);

    spy.clear();
    press(t, QPointF(52 + 42.1, 52)); // just outside it: turns the ring to the right, hue 90
    EXPECT_EQ(t.hue(), 90);
    EXPECT_EQ(t.color().hsvHue(), 90);
    EXPECT_EQ(spy.count(), 1);
    // Pressed on the ring again at the same hue, the press still reports once.
    press(t, QPointF(52 + 50, 52));
    EXPECT_EQ(spy.count(), 2);
    // Beyond the outer circle, in the corner of the widget, the ring still turns by angle.
    press(t, QPointF(104, 0));
    // The point is 52 right of and 52 above the centre, halfway between hue 0 at the top and 90 at
    // the right.
    EXPECT_EQ(t.hue(), 45);
}

TEST(ColorTriangleMouse, PressOutsideTheTriangleLandsOnItsEdge)
{
    ShownTriangle shown(201);
    QtColorTriangle& t = shown.widget;
    t.setColor(QColor::fromHsv(0, 255, 255)); // hue corner at the top, black lower left, white lower right
    const QPointF k = t.blackVertex();
    const QPointF w = t.whiteVertex();
    // Below the middle of the black-white edge: the foot of the perpendicular.
    press(t, QPointF((k.x() + w.x()) / 2, k.y() + 10));
    EXPECT_NEAR(t.selector().x(), (k.x() + w.x()) / 2, 1e-6);
    EXPECT_NEAR(t.selector().y(), k.y(), 1e-6);
    const QColor grey = t.color();
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    // Halfway between black at 0 and white at 255.
    EXPECT_NEAR(grey.red(), 127, 2);
}

TEST(ColorTriangleMouse, PressOnACornerPicksThatCorner)
{
    ShownTriangle shown(201);
    QtColorTriangle& t = shown.widget;
    t.setColor(QColor::fromHsv(30, 100, 100));
    for (QPointF corner : {t.hueVertex(), t.blackVertex(), t.whiteVertex()})
    {
        // On a corner the distance to that corner is 0, so a division by it would give NaN. The
        // corner must come back unchanged.
        const QPointF clamped = Triangle::clampToTriangle(corner, t.hueVertex(), t.blackVertex(), t.whiteVertex(),
                                                          t.contentsRect());
        EXPECT_EQ(clamped, corner);
    }
    press(t, t.blackVertex());
    EXPECT_FALSE(std::isnan(t.selector().x()));
    EXPECT_EQ(t.color(), QColor(0, 0, 0));
}

TEST(ColorTriangleMouse, ClampingNeverGivesNaN)
{
    const QRect rect(0, 0, 201, 201);
    // The corners of an upright triangle on a circle of radius 80 round (100, 100): 69.28 is 80 *
    // sin 60 and 140 is 100 + 80 * cos 60.
    const QPointF h(100, 20), k(100 - 69.282032302755084, 140), w(100 + 69.282032302755084, 140);
    // The grid goes past the widget's rectangle on all sides. Its steps also meet the centre
    // exactly, -5 + 35 * 3 = 100 in both directions, where no angle is defined.
    for (int y = -5; y <= 205; y += 3)
        for (int x = -5; x <= 205; x += 3)
        {
            const QPointF p = Triangle::clampToTriangle(QPointF(x, y), h, k, w, rect);
            ASSERT_FALSE(std::isnan(p.x()) || std::isnan(p.y())) << x << "," << y;
            ASSERT_FALSE(std::isnan(Triangle::angleFromCentre(QPointF(x, y), rect)));
        }
    // Colinear with a corner and the next one, beyond it: the cosine of exactly 0 degrees.
    const QPointF beyond = h + (k - h) * 1.5;
    const QPointF p = Triangle::clampToTriangle(beyond, h, k, w, rect);
    EXPECT_FALSE(std::isnan(p.x()) || std::isnan(p.y()));
}

TEST(ColorTriangleKeys, ArrowsStepHueValueAndSaturation)
{
    ShownTriangle shown(151);
    QtColorTriangle& t = shown.widget;
    // Saturation 3 is less than one step of 5, so the key must stop at 0 and not go below it.
    t.setColor(QColor::fromHsv(200, 3, 100));
    key(t, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(t.color().hsvSaturation(), 0);
    EXPECT_EQ(t.color().value(), 100);

    // Down raises the value and Up lowers it. 252 + 5 would pass the top and is held at 255; one
    // step back then gives 250. With Shift the same keys change the saturation, here from 100 to
    // 105.
    t.setColor(QColor::fromHsv(200, 100, 252));
    key(t, Qt::Key_Down);
    EXPECT_EQ(t.color().value(), 255);
    key(t, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(t.color().hsvSaturation(), 105);
    key(t, Qt::Key_Up);
    EXPECT_EQ(t.color().value(), 250);

    // The hue moves by 1 and goes round at the ends, 0 to 359 and back, where value and saturation
    // stop.
    t.setColor(QColor::fromHsv(0, 100, 100));
    key(t, Qt::Key_Left);
    EXPECT_EQ(t.color().hsvHue(), 359);
    key(t, Qt::Key_Right);
    EXPECT_EQ(t.color().hsvHue(), 0);

    bool accepted = false;
    const QColor before = t.color();
    key(t, Qt::Key_A, Qt::NoModifier, &accepted);
    // A key without a meaning here is accepted all the same, so it does not travel on to a parent
    // widget.
    EXPECT_TRUE(accepted);
    EXPECT_EQ(t.color(), before);
}

TEST(ColorTriangleSignals, OnlyAChangeIsReported)
{
    QtColorTriangle t;
    QSignalSpy spy(&t, &QtColorTriangle::colorChanged);
    // Equal to the colour a new triangle starts with, so there is nothing to report.
    t.setColor(QColor::fromHsv(76, 184, 206, 255));
    EXPECT_EQ(spy.count(), 0);
    t.setColor(QColor(10, 20, 30));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor(10, 20, 30));
    t.setColor(QColor(10, 20, 30));
    EXPECT_EQ(spy.count(), 1);
    // The same colour in another model is another colour.
    t.setColor(QColor(10, 20, 30).toHsv());
    EXPECT_EQ(spy.count(), 2);
}

TEST(ColorTriangleMarkers, PenIsWhiteOnDarkAndBlackOnLight)
{
    EXPECT_EQ(Triangle::markerPenColor(Qt::blue), QColor(Qt::white));
    EXPECT_EQ(Triangle::markerPenColor(Qt::yellow), QColor(Qt::black));
    // The two greens stand on either side of the limit. Green counts 59 times: 216 * 59 = 12744
    // and 217 * 59 = 12803.
    EXPECT_EQ(Triangle::markerPenColor(QColor(0, 216, 0)), QColor(Qt::white)); // 12744, below 12801
    EXPECT_EQ(Triangle::markerPenColor(QColor(0, 217, 0)), QColor(Qt::black)); // 12803
}

TEST(ColorTriangleColours, SelectorAndColourAreInverse)
{
    ShownTriangle shown(201);
    QtColorTriangle& t = shown.widget;
    ASSERT_EQ(t.ringRadius(), 100);
    // Hues that stand the value line or the line from black upright first.
    for (int hue : {30, 90, 210, 270})
    {
        const QColor c = QColor::fromHsv(hue, 100, 81);
        t.setColor(c);
        // The way back from a point mixes the corner colours and ends in whole channel values, so
        // up to 2 steps of difference are allowed.
        EXPECT_LE(channelDistance(t.colorAtPoint(t.selector()), c), 2) << hue;
    }
    // A fixed seed gives the same 500 colours in each run, so a failure can be repeated.
    QRandomGenerator random(34);
    // The triangle holds whole hues, so the colours are given by hue, saturation and value.
    for (int i = 0; i < 500; ++i)
    {
        const QColor c = QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256));
        t.setColor(c);
        const QColor back = t.colorAtPoint(t.selector());
        // Stops at the first colour that fails and names both, instead of reporting hundreds.
        ASSERT_LE(channelDistance(back, c), 2) << c.name().toStdString() << " came back as "
                                               << back.name().toStdString();
    }
}

TEST(ColorTriangleColours, CornersGiveTheirColours)
{
    const Triangle::ColorVertex h{255, 0, 0, {100, 20}};
    const Triangle::ColorVertex k{0, 0, 0, {30.7, 140}};
    const Triangle::ColorVertex w{255, 255, 255, {169.3, 140}};
    EXPECT_EQ(Triangle::colorAtPoint({100, 20}, h, k, w), QColor(255, 0, 0));
    // The middle of the black-white edge, (30.7 + 169.3) / 2 = 100. The mix is 127.5 and the
    // fraction is dropped.
    EXPECT_EQ(Triangle::colorAtPoint({100, 140}, h, k, w), QColor(127, 127, 127));
    EXPECT_EQ(Triangle::selectorForColor(Qt::black, h.point, k.point, w.point), k.point);
    EXPECT_EQ(Triangle::selectorForColor(Qt::white, h.point, k.point, w.point), w.point);
    const QPointF red = Triangle::selectorForColor(QColor::fromHsv(0, 255, 255), h.point, k.point, w.point);
    EXPECT_NEAR(red.x(), 100, 1e-9);
    EXPECT_NEAR(red.y(), 20, 1e-9);
}

TEST(ColorTriangleColours, SelectorOnAVerticalBlackEdge)
{
    // Hue 90 puts black and white straight above each other.
    const QPointF h(180, 100), k(40, 19.17), w(40, 180.83);
    const QPointF p = Triangle::selectorForColor(QColor::fromHsv(90, 128, 200), h, k, w);
    EXPECT_FALSE(std::isnan(p.x()) || std::isnan(p.y()));
    EXPECT_GE(p.x(), 40);
    EXPECT_LE(p.x(), 180);
}

TEST(ColorTrianglePainting, RowsAndPixelsOutsideTheImageAreLeftOut)
{
    // The image lies in the middle of a larger buffer; the rows around it must stay untouched.
    const int width = 100, height = 100, guard = 20;
    // 140 rows of 100 pixels, filled with a colour that marks untouched memory: 20 guard rows, the
    // 100 rows of the image and 20 more guard rows.
    std::vector<QRgb> buffer(width * (height + 2 * guard), qRgb(1, 2, 3));
    {
        // The image uses the buffer's memory without copying it, starting after the upper guard
        // rows. Its scope ends before the guards are checked, and the buffer outlives it.
        QImage image(reinterpret_cast<uchar*>(buffer.data() + width * guard), width, height, width * 4,
                     QImage::Format_RGB32);
        // All three corners lie outside the image, so the painter has to cut off rows above and
        // below as well as pixels to the left and right.
        const Triangle::ColorVertex h{255, 0, 0, {50, -60}};
        const Triangle::ColorVertex k{0, 0, 0, {-80, 160}};
        const Triangle::ColorVertex w{255, 255, 255, {180, 160}};
        Triangle::paintTriangle(image, h, k, w);
        // A pixel is painted with the colour at its middle, hence 50.5 for pixel 50.
        EXPECT_LE(channelDistance(image.pixelColor(50, 50), Triangle::colorAtPoint({50.5, 50.5}, h, k, w)), 2);
        EXPECT_NE(image.pixel(0, 99), qRgb(1, 2, 3));
        EXPECT_NE(image.pixel(80, 0), qRgb(1, 2, 3));
        // In the first row the right edge of the triangle is near x = 50 + 130 * 60.5 / 220 =
        // 85.75. Pixel 80 is therefore painted and pixel 99 keeps its mark.
        EXPECT_EQ(image.pixel(99, 0), qRgb(1, 2, 3));
    }
    for (int i = 0; i < width * guard; ++i)
    {
        ASSERT_EQ(buffer[i], qRgb(1, 2, 3)) << "above, pixel " << i;
        // Counts backwards from the end of the buffer, which covers the lower guard rows.
        ASSERT_EQ(buffer[buffer.size() - 1 - i], qRgb(1, 2, 3)) << "below, pixel " << i;
    }
}

TEST(ColorTrianglePainting, ContentsMarginsDoNotBreakPainting)
{
    QtColorTriangle t;
    // Moves the contents away from the widget's origin and leaves them 120 by 110, so neither a
    // start at (0, 0) nor a square can be taken for granted in painting.
    t.setContentsMargins(30, 40, 0, 0);
    t.setAttribute(Qt::WA_DontShowOnScreen);
    t.resize(150, 150);
    t.show();
    const QImage picture = t.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(150, 150));
}

TEST(ColorTriangleMouse, DraggingInsideKeepsTheHueAndOtherButtonsDoNothing)
{
    ShownTriangle shown(201);
    QtColorTriangle& t = shown.widget;
    t.setColor(QColor::fromHsv(123, 200, 200));
    const QColor before = t.color();
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(100, 100), t.mapToGlobal(QPointF(100, 100)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&t, &right);
    EXPECT_EQ(t.color(), before);

    QSignalSpy spy(&t, &QtColorTriangle::colorChanged);
    // The press at the centre starts the drag in the triangle; the moves that follow keep the left
    // button in their list of held buttons.
    press(t, QPointF(100, 100));
    for (int x = 101; x < 120; x += 3)
    {
        const QPointF at(x, 100 + (x - 100) / 2);
        QMouseEvent move(QEvent::MouseMove, at, t.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&t, &move);
        EXPECT_EQ(t.color().hsvHue(), 123);
        // The colour has to stay in HSV: a trip through whole RGB values could shift the hue, most
        // of all in dark or pale colours.
        EXPECT_EQ(t.color().spec(), QColor::Hsv);
    }
    // A lower bound only, as a move that leaves the colour the same need not be reported.
    EXPECT_GE(spy.count(), 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(119, 109), t.mapToGlobal(QPointF(119, 109)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&t, &release);
    const int reported = spy.count();
    // With the button released, a move must not pick a colour, although the point lies well inside
    // the inner circle.
    QMouseEvent hover(QEvent::MouseMove, QPointF(60, 120), t.mapToGlobal(QPointF(60, 120)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&t, &hover);
    EXPECT_EQ(spy.count(), reported);
}
