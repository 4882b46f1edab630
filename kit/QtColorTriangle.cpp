/*
 * Draws a hue ring around a triangle whose corners are the full hue, black and white, and turns
 * mouse and arrow-key input into a colour. The hue gives the hue corner's angle, that angle gives
 * the other two, and placeCorners turns them into points, so they are refreshed in that order. A
 * press chooses between turning the ring and picking in the triangle; a pick is clamped to the
 * triangle, then read back by mixing the corner colours. Painting lays the triangle and markers
 * over a copy of a cached ring. Angles are radians counterclockwise from the right; hues run
 * clockwise from the top.
 */
#include "kit/QtColorTriangle.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 2 * M_PI;

// The remainder matters because hueFromAngle and hueStep count from 1 to 360, while fromHsv
// accepts hues only up to 359; 360 becomes 0, the same red.
QColor hueColor(int hue)
{
    return QColor::fromHsv(hue % 360, 255, 255);
}

// Channels become doubles so that they can be mixed and stepped in fractions along edges and rows.
QtColorTriangle::ColorVertex vertex(const QColor& colour, const QPointF& point)
{
    return {double(colour.red()), double(colour.green()), double(colour.blue()), point};
}

// Rounding can carry a cosine a hair beyond its range, which would make acos NaN.
double safeAcos(double cosine)
{
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// The hue of the corner's angle: hue 0 at the top, growing clockwise. The angle was made from a whole
// hue, and turned back into degrees it can fall a hair short of it, which floor would take a degree off.
int hueFromAngle(double angle)
{
    // Measured from the top, counterclockwise. An angle of 0 (straight right) gives -90 degrees,
    // wrapped to 270, and so hue 360 - 270 = 90. The top itself gives 360, not 0.
    double d = angle - M_PI / 2;
    if (d < 0)
        d += kTwoPi;
    return 360 - int(std::floor(d * 180 / M_PI + 1e-6));
}

// Where the edge from the upper corner down to the lower one crosses height y (which it must span), with the
// corners' colours mixed by nearness into the colour's channels.
double crossEdge(const QtColorTriangle::ColorVertex& upper, const QtColorTriangle::ColorVertex& lower, double y,
                 QtColorTriangle::ColorVertex& colour)
{
    // Must not be zero; both calls in colorAtPoint test the height of their edge first. With the
    // corners at heights 10 and 30 and y at 15, the lower corner weighs 0.25 and the upper one
    // 0.75.
    const double height = lower.point.y() - upper.point.y();
    const double wLower = (y - upper.point.y()) / height;
    const double wUpper = (lower.point.y() - y) / height;
    colour.r = wLower * lower.r + wUpper * upper.r;
    colour.g = wLower * lower.g + wUpper * upper.g;
    colour.b = wLower * lower.b + wUpper * upper.b;
    return upper.point.x() + (y - upper.point.y()) * (lower.point.x() - upper.point.x()) / height;
}

// Afterwards p1 is the topmost corner on the screen and p3 the lowest, since y grows downward. The
// edge p1 to p3 then spans the full height, and the other two edges together cover the same rows.
void sortByY(QtColorTriangle::ColorVertex& p1, QtColorTriangle::ColorVertex& p2, QtColorTriangle::ColorVertex& p3)
{
    if (p1.point.y() > p2.point.y())
        std::swap(p1, p2);
    if (p1.point.y() > p3.point.y())
        std::swap(p1, p3);
    if (p2.point.y() > p3.point.y())
        std::swap(p2, p3);
}

// Where one side of the triangle meets a pixel row, and the colour it has there. Tables of up to
// 2000 rows need no heap allocation.
struct RowEnd
{
    double x = 0;
    double r = 0;
    double g = 0;
    double b = 0;
};
using RowTable = QVarLengthArray<RowEnd, 2000>;

// Walks an edge downward row by row, keeping only the rows inside the image.
void walkEdge(RowTable& table, const QtColorTriangle::ColorVertex& u, const QtColorTriangle::ColorVertex& l)
{
    const double height = l.point.y() - u.point.y();
    // A flat edge gets zero steps instead of a division by zero; its loop below does not run
    // either, as the first and last row are the same.
    const double dx = height == 0 ? 0 : (l.point.x() - u.point.x()) / height;
    const double dr = height == 0 ? 0 : (l.r - u.r) / height;
    const double dg = height == 0 ? 0 : (l.g - u.g) / height;
    const double db = height == 0 ? 0 : (l.b - u.b) / height;
    RowEnd end{u.point.x(), u.r, u.g, u.b};
    // The last row is left out, so that the edge continuing from the lower corner fills it without
    // a clash. An edge from height 10.4 to 13.2 writes rows 10, 11 and 12.
    const int last = int(std::floor(l.point.y()));
    for (int y = int(std::floor(u.point.y())); y < last; ++y)
    {
        // Rows outside the table are skipped but still stepped over below, so x and the colour are
        // right when the edge enters the image.
        if (y >= 0 && y < table.size())
            table[y] = end;
        end.x += dx;
        end.r += dr;
        end.g += dg;
        end.b += db;
    }
}
} // namespace

QtColorTriangle::QtColorTriangle(QWidget* parent)
    : QWidget(parent)
    , mBackground(100, 100, QImage::Format_RGB32)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Without keyboard focus, by tab or click, keyPressEvent would not receive the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setColor(QColor::fromHsv(76, 184, 206));
}

// Makes the given colour current, whether it comes from a caller or from the keyboard, and
// announces it. Setting a colour equal to the current one stops at once, so a listener that sets
// the same colour back causes no endless round of signals.
void QtColorTriangle::setColor(const QColor& color)
{
    if (color == mColor)
        return;
    mColor = color;
    // Black, white and greys have no hue of their own; the triangle keeps pointing where it did.
    if (color.hsvHue() != -1)
        mHue = color.hsvHue();
    // The order counts: the angles need the new mHue, and placeCorners needs both the angles and
    // the new mColor to put the selector in place.
    setAnglesFromHue();
    placeCorners();
    update();
    emit colorChanged(mColor);
}

void QtColorTriangle::setAnglesFromHue()
{
    // Turns the clockwise hue into a counterclockwise angle with its zero at the top. Hue 120
    // gives 240 + 90 = 330 degrees; hue 0 gives 450, which wraps to 90, straight up. hueFromAngle
    // is the way back.
    mHueAngle = (360 - mHue) * kTwoPi / 360 + M_PI / 2;
    if (mHueAngle > kTwoPi)
        mHueAngle -= kTwoPi;
    setCornerAnglesFromHueAngle();
}

// The black and white corners follow the hue corner a third and two thirds of a turn on.
void QtColorTriangle::setCornerAnglesFromHueAngle()
{
    // The hue angle is at most one full turn, so taking off a single turn is enough for either
    // corner. A hue corner at 330 degrees puts black at 450 - 360 = 90 and white at 570 - 360 =
    // 210.
    mBlackAngle = mHueAngle + kTwoPi / 3;
    if (mBlackAngle > kTwoPi)
        mBlackAngle -= kTwoPi;
    mWhiteAngle = mHueAngle + 2 * kTwoPi / 3;
    if (mWhiteAngle > kTwoPi)
        mWhiteAngle -= kTwoPi;
}

// Recomputes the points that painting and picking use from the angles, the ring radius and mColor.
// It has to run after a change to any of these, or the markers and the clamping work with old
// positions.
void QtColorTriangle::placeCorners()
{
    const QPoint centre = contentsRect().center();
    // The corners touch the inside of the ring, which is a fifth of the radius wide. With a radius
    // of 100 they lie at 80, and the hue marker at 90, midway across the ring.
    const double r = mRingRadius - mRingRadius / 5.0;
    // The sine is subtracted because widget y grows downward while the angles grow
    // counterclockwise.
    auto at = [&](double angle, double radius)
    { return QPointF(centre.x() + std::cos(angle) * radius, centre.y() - std::sin(angle) * radius); };
    mHueVertex = at(mHueAngle, r);
    mBlackVertex = at(mBlackAngle, r);
    mWhiteVertex = at(mWhiteAngle, r);
    mHueMarker = at(mHueAngle, mRingRadius - mRingRadius / 10.0);
    mSelector = selectorForColor(mColor, mHueVertex, mBlackVertex, mWhiteVertex);
}

void QtColorTriangle::resizeEvent(QResizeEvent*)
{
    const QRect contents = contentsRect();
    // The shorter side decides, so the ring fits whole: contents of 201 by 151 give min(100, 75) =
    // 75, a marker 6 pixels wide and a pen of 1. Below a radius of 50 the pen width is 0, which Qt
    // draws one pixel wide.
    mRingRadius = std::min((contents.width() - 1) / 2, (contents.height() - 1) / 2);
    mMarkerPenWidth = int(std::floor(mRingRadius / 50.0));
    mMarkerSize = int(std::floor(mRingRadius / 12.5));
    placeCorners();
    // The ring is not drawn here; the next paintEvent renders it once at the new size.
    mBackgroundStale = true;
    update();
}

// Draws the ring without triangle or markers. It depends on nothing but its arguments, so the
// result can be kept until one of them changes.
QImage QtColorTriangle::renderRing(const QSize& size, int ringRadius, const QColor& background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(image.rect().center());
    const int inner = ringRadius - ringRadius / 5;
    auto circle = [&](int radius)
    { return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius + 1, 2 * radius + 1); };

    // A conical gradient runs counterclockwise from its start angle, here the top, so the hue
    // falls from 360 to 0 along it and therefore grows clockwise, matching the corner angles.
    QConicalGradient gradient(centre, 90);
    // Ten additions of 0.1 end a hair below 1, so the eleventh stop is still set. Its hue
    // truncates to 0, the same red as the first stop, and the ring closes without a seam.
    for (double t = 0; t <= 1; t += 0.1)
    {
        const int hue = int(360 - 360 * t);
        gradient.setColorAt(t, hueColor(hue));
    }
    QPainterPath ring;
    // With odd-even filling the inner circle cuts a hole, so the clip lets the gradient through
    // between the two circles and nowhere else.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(circle(inner));
    ring.addEllipse(circle(ringRadius));
    painter.setClipPath(ring);
    painter.fillRect(image.rect(), gradient);
    // The rim strokes are centred on the clip's edges and would lose half their width if it stayed
    // on.
    painter.setClipping(false);

    // Opposite light on the two rims gives the ring a raised look.
    const double penWidth = image.width() / 400.0;
    // Qt counts arc angles in sixteenths of a degree: 5760 is a full turn, 1440 the top, and each
    // piece covers 1.25 degrees. Subtracting i walks clockwise, along with the hue.
    for (int i = 0; i <= 5760; i += 20)
    {
        // Runs from 255 at i = 1800, which is 112.5 degrees clockwise from the top, to 0 on the
        // opposite side. At 255 the inner rim has saturation 128 and value 255, and the outer one
        // 255 and 192; at 0 they change places.
        const int v = int((0.5 + 0.5 * std::cos((i - 1800) / 5760.0 * kTwoPi)) * 255);
        const int hue = int(i / 5760.0 * 360);
        QPen pen(hueColor(hue), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setColor(QColor::fromHsv(hue % 360, 128 + (255 - v) / 2, 255 - (255 - v) / 4));
        painter.setPen(pen);
        painter.drawArc(circle(inner), 1440 - i, 20);
        pen.setColor(QColor::fromHsv(hue % 360, 128 + v / 2, 255 - v / 4));
        painter.setPen(pen);
        painter.drawArc(circle(ringRadius), 1440 - i, 20);
    }
    return image;
}

// Picks a marker colour that stands out from what lies under it. The weights add up to 100, so the
// limit is a brightness of 128: grey 128 gives 12800 and a white pen, grey 129 gives 12900 and a
// black one. Pure red gets white, pure green black.
QColor QtColorTriangle::markerPenColor(const QColor& under)
{
    return 30 * under.red() + 59 * under.green() + 11 * under.blue() < 12801 ? QColor(Qt::white) : QColor(Qt::black);
}

void QtColorTriangle::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    if (event->rect().intersects(contents))
        painter.setClipRegion(event->region().intersected(contents));
    if (mBackgroundStale)
    {
        // This must come before the copy below. The image has the size of the contents, and
        // paintTriangle relies on its 32-bit format.
        mBackground = renderRing(contents.size(), mRingRadius, palette().mid().color());
        mBackgroundStale = false;
    }

    // A copy, so the triangle is not painted into the cached ring and a new hue or colour needs no
    // new ring.
    QImage picture = mBackground;
    paintTriangle(picture, vertex(hueColor(mHue), mHueVertex), vertex(Qt::black, mBlackVertex),
                  vertex(Qt::white, mWhiteVertex));
    QPixmap pixmap = QPixmap::fromImage(picture);
    {
        // The braces end this painter before the pixmap itself is drawn on the widget.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-transparent, antialiased outline softens the stair steps that the scanline fill
        // leaves along the edges.
        p.setPen(QPen(QColor(0, 0, 0, 128), 0));
        p.drawLine(mHueVertex, mBlackVertex);
        p.drawLine(mBlackVertex, mWhiteVertex);
        p.drawLine(mWhiteVertex, mHueVertex);

        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(markerPenColor(hueColor(mHue)), mMarkerPenWidth));
        p.drawEllipse(int(mHueMarker.x() - mMarkerSize * 0.5), int(mHueMarker.y() - mMarkerSize * 0.5), mMarkerSize,
                      mMarkerSize);
        p.setPen(QPen(markerPenColor(mColor), mMarkerPenWidth));
        p.drawEllipse(QRectF(mSelector.x() - mMarkerSize * 0.5, mSelector.y() - mMarkerSize * 0.5, mMarkerSize + 0.5,
                             mMarkerSize + 0.5));
    }
    painter.drawPixmap(contents.topLeft(), pixmap);
}

// A scanline fill. Corners are given in widget coordinates while the image covers only the contents, and
// corners may lie on its edge, so rows and pixels outside the image are left out.
void QtColorTriangle::paintTriangle(QImage& image, ColorVertex p1, ColorVertex p2, ColorVertex p3)
{
    sortByY(p1, p2, p3);
    // One side of the triangle is the long edge p1 to p3, the other is bent at p2. As the corners
    // are equally spaced on a circle, a middle corner left of the top one means that the bent side
    // is the left one.
    const bool leftShort = p2.point.x() - p1.point.x() < 0;
    const int rows = std::clamp(int(std::floor(p3.point.y() + 1)), 0, image.height());
    RowTable left(rows);
    RowTable right(rows);
    RowTable& longSide = leftShort ? right : left;
    RowTable& shortSide = leftShort ? left : right;
    walkEdge(longSide, p1, p3);
    // The two short edges share one table: the first stops before the row of p2 and the second
    // starts on it, so the rows join without gap or overlap.
    walkEdge(shortSide, p1, p2);
    walkEdge(shortSide, p2, p3);

    const int width = image.width();
    const int lastRow = std::min(int(std::floor(p3.point.y())), rows);
    for (int y = std::max(int(std::floor(p1.point.y())), 0); y < lastRow; ++y)
    {
        const RowEnd& l = left[y];
        const RowEnd& r = right[y];
        const double span = r.x - l.x;
        // In the top row both sides usually start in the same corner; there is nothing to fill,
        // and the steps below would divide by zero.
        if (span == 0)
            continue;
        const double dr = (r.r - l.r) / span;
        const double dg = (r.g - l.g) / span;
        const double db = (r.b - l.b) / span;
        int x = int(std::floor(l.x));
        double red = l.r;
        double green = l.g;
        double blue = l.b;
        // The row starts left of the image, so the colour is moved on to column 0. Starting at
        // -3.2, x is -4 and each channel advances by four steps.
        if (x < 0)
        {
            red += dr * -x;
            green += dg * -x;
            blue += db * -x;
            x = 0;
        }
        const int end = std::min(int(std::floor(r.x)), width);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (; x < end; ++x)
        {
            line[x] = qRgb(int(red) & 0xff, int(green) & 0xff, int(blue) & 0xff);
            red += dr;
            green += dg;
            blue += db;
        }
    }
}

// Finds the point of the triangle that shows colour q, given the hue corner H, black K and white
// W. It is the reverse of colorAtPoint, apart from rounding.
QPointF QtColorTriangle::selectorForColor(const QColor& q, const QPointF& H, const QPointF& K, const QPointF& W)
{
    if (q == QColor(Qt::black))
        return K;
    if (q == QColor(Qt::white))
        return W;
    const double s = q.hsvSaturation();
    const double v = q.value();
    // p1 and p2 are where value v lies on the edges from black to hue and from black to white; p3
    // is where saturation s lies on the edge from hue to white. For saturation 184 and value 206,
    // p1 is 49/255 of the way from H to K, and p3 is 71/255 of the way from H to W.
    const QPointF p1 = H + (K - H) * (255 - v) / 255;
    const QPointF p2 = K + (W - K) * v / 255;
    const QPointF p3 = H + (W - H) * (255 - s) / 255;
    // The line of value v meets the line from black through p3. Slopes lose all precision when either line
    // stands (nearly) upright, as the value line does for hues 30 and 210; cross products do not.
    const QPointF valueLine = p2 - p1;
    const QPointF blackLine = p3 - K;
    const double denominator = valueLine.x() * blackLine.y() - valueLine.y() * blackLine.x();
    // With value 0 both p1 and p2 fall on the black corner and the line has no direction; p1 is
    // then that corner. A triangle shrunk to a point ends here too.
    if (denominator == 0)
        return p1;
    const QPointF fromP1 = K - p1;
    // How far along the value line the crossing lies, from 0 at p1 to 1 at p2. In the example
    // above it is 71/255, about 0.28.
    const double t = (fromP1.x() * blackLine.y() - fromP1.y() * blackLine.x()) / denominator;
    return p1 + valueLine * t;
}

// Rebuilds the coloured corners from the stored angles with the same radius as placeCorners, then
// leaves the mixing to the static overload.
QColor QtColorTriangle::colorAtPoint(const QPointF& point) const
{
    const QRect contents = contentsRect();
    const QPoint centre = contents.center();
    const int R = std::min((contents.width() - 1) / 2, (contents.height() - 1) / 2);
    const double r = R - R / 5.0;
    auto at = [&](double angle)
    { return QPointF(centre.x() + std::cos(angle) * r, centre.y() - std::sin(angle) * r); };
    return colorAtPoint(point, vertex(hueColor(hueFromAngle(mHueAngle)), at(mHueAngle)),
                        vertex(Qt::black, at(mBlackAngle)), vertex(Qt::white, at(mWhiteAngle)));
}

// Cuts the triangle at the point's height, finds the colour where that line meets the bent side
// and the long edge, and mixes the two by horizontal distance. The point should lie within the
// triangle, since crossEdge expects a height that its edge spans.
QColor QtColorTriangle::colorAtPoint(const QPointF& point, const ColorVertex& a, const ColorVertex& b,
                                     const ColorVertex& c)
{
    ColorVertex p1 = a;
    ColorVertex p2 = b;
    ColorVertex p3 = c;
    sortByY(p1, p2, p3);
    const double y = point.y();
    const bool leftShort = p2.point.x() - p1.point.x() < 0;
    // Chooses which of the two short edges lies at this height. The height of the middle corner
    // itself belongs to the lower edge.
    const bool firstHalf = p1.point.y() <= y && y < p2.point.y();
    const ColorVertex& u = firstHalf ? p1 : p2;
    const ColorVertex& l = firstHalf ? p2 : p3;

    double shortX = 0;
    ColorVertex shortColour;
    const double edgeHeight = l.point.y() - u.point.y();
    // An edge less than a pixel high counts as flat: its outer end is taken, as dividing by so
    // small a height would be useless or impossible.
    if (std::floor(edgeHeight) == 0)
    {
        shortX = leftShort ? std::min(u.point.x(), l.point.x()) : std::max(u.point.x(), l.point.x());
        if (leftShort)
            shortColour = l.point.x() < u.point.x() ? l : u;
        else
            shortColour = u.point.x() > l.point.x() ? u : l;
    }
    else
    {
        shortX = crossEdge(u, l, y, shortColour);
    }

    ColorVertex longColour = p1;
    double longX = p1.point.x();
    const double longHeight = p3.point.y() - p1.point.y();
    if (longHeight != 0)
    {
        longX = crossEdge(p1, p3, y, longColour);
    }

    const double leftX = leftShort ? shortX : longX;
    const double rightX = leftShort ? longX : shortX;
    const ColorVertex& left = leftShort ? shortColour : longColour;
    const ColorVertex& right = leftShort ? longColour : shortColour;
    const double span = rightX - leftX;
    const double t = point.x() - leftX;
    auto channel = [&](double lc, double rc)
    {
        // When both ends meet, their average is taken. Otherwise the nearer end weighs more: from
        // 0 to 255 over a span of 10, a point 4 from the left gets 102. The clamp below catches
        // values that rounding pushes out of range.
        const double value = span == 0 ? (lc + rc) * 0.5 : rc * t / span + lc * (span - t) / span;
        return std::clamp(int(std::floor(value)), 0, 255);
    };
    return QColor(channel(left.r, right.r), channel(left.g, right.g), channel(left.b, right.b), 255);
}

double QtColorTriangle::distanceFromCentre(const QPointF& point, const QRect& rect)
{
    return length(point - QPointF(rect.center()));
}

// The counterclockwise angle of a point as seen from the centre. acos covers only the upper half
// turn, so points level with or below the centre are mirrored: straight down gives 270 degrees,
// straight right a full turn rather than 0. The centre has no direction and gives 0.
double QtColorTriangle::angleFromCentre(const QPointF& point, const QRect& rect)
{
    const QPointF d = point - QPointF(rect.center());
    const double rho = length(d);
    if (rho == 0)
        return 0;
    const double angle = safeAcos(d.x() / rho);
    return d.y() >= 0 ? kTwoPi - angle : angle;
}

// Tells whether p lies in the counterclockwise sector from a1, included, to a2, excluded, so
// neighbouring sectors do not share a border.
bool QtColorTriangle::angleInSector(double p, double a1, double a2)
{
    // The sector passes zero, so its end and the small angles are moved up a turn. From 330 to 90
    // degrees becomes 330 to 450, and p = 20 becomes 380, which is inside.
    if (a1 > a2)
    {
        a2 += kTwoPi;
        if (p < M_PI)
            p += kTwoPi;
    }
    return a1 <= p && p < a2;
}

// Tells whether (x, y) is on the outer side of the edge from a to b, where p is its foot on that
// edge. The direction of the edge decides which side is outside, which holds only if the corners
// run counterclockwise on the screen, as hue, black, white do. An edge going left and down has its
// outside to the left and above.
bool QtColorTriangle::isBeyondEdge(double x, double y, double px, double py, double ax, double ay, double bx,
                                   double by)
{
    // Sloping edges are compared in whole pixels, so a difference within one pixel does not count
    // as outside.
    const double fax = std::floor(ax);
    const double fbx = std::floor(bx);
    const double fay = std::floor(ay);
    const double fby = std::floor(by);
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double fpx = std::floor(px);
    const double fpy = std::floor(py);
    if (fax > fbx)
    {
        if (fay < fby)
            return fx < fpx || fy < fpy;
        if (fay > fby)
            return fx > fpx || fy < fpy;
        return y < ay;
    }
    if (fax < fbx)
    {
        if (fay < fby)
            return fx < fpx || fy > fpy;
        if (fay > fby)
            return fx > fpx || fy > fpy;
        return y > ay;
    }
    if (fay < fby)
        return x < ax;
    if (fay > fby)
        return x > ax;
    return x != ax || y != ay;
}

// Tells where a foot on the line through a and b lies: -1 at or before a, 1 at or beyond b, 0
// between them. For a = (100, 50) and b = (40, 90), the foot (106, 46) gives -1.
int QtColorTriangle::positionAlongEdge(double x, double y, double ax, double ay, double bx, double by)
{
    const bool flat = std::floor(ay) == std::floor(by);
    if (ax > bx)
    {
        if (ay < by)
        {
            if (y <= ay && x >= ax)
                return -1;
            if (y >= by && x <= bx)
                return 1;
        }
        else if (flat)
        {
            if (x >= ax)
                return -1;
            if (x <= bx)
                return 1;
        }
        else
        {
            if (y >= ay && x >= ax)
                return -1;
            if (y <= by && x <= bx)
                return 1;
        }
        return 0;
    }
    if (ay < by)
    {
        if (y <= ay && x <= ax)
            return -1;
        if (y >= by && x >= bx)
            return 1;
    }
    else if (flat)
    {
        if (x <= ax)
            return -1;
        if (x >= bx)
            return 1;
    }
    else
    {
        if (y >= ay && x <= ax)
            return -1;
        if (y <= by && x >= bx)
            return 1;
    }
    return 0;
}

// A press exactly on a corner has no direction from it; the corner itself is the answer.
QPointF QtColorTriangle::clampToTriangle(const QPointF& point, const QPointF& hue, const QPointF& black,
                                         const QPointF& white, const QRect& rect)
{
    const QPointF corners[3] = {hue, black, white};
    for (const QPointF& corner : corners)
        if (point == corner)
            return corner;

    // Seen from the centre, each edge fills the sector between its two corners, so the sector
    // holding the point names the one edge it can have crossed.
    const double thetaP = angleFromCentre(point, rect);
    const double thetaH = angleFromCentre(hue, rect);
    const double thetaK = angleFromCentre(black, rect);
    const double thetaW = angleFromCentre(white, rect);
    int edge = -1;
    if (angleInSector(thetaP, thetaH, thetaK))
        edge = 0;
    else if (angleInSector(thetaP, thetaK, thetaW))
        edge = 1;
    else if (angleInSector(thetaP, thetaW, thetaH))
        edge = 2;
    // If all corners sit on the centre, every angle is 0 and every sector empty; the point is kept
    // as it is.
    if (edge < 0)
        return point;

    const QPointF& v = corners[edge];
    const QPointF& n = corners[(edge + 1) % 3];
    const QPointF toNext = n - v;
    const QPointF toPoint = point - v;
    const double side = length(toNext);
    const double distance = length(toPoint);
    if (side == 0)
        return point;
    // Projects the point onto the edge's line through the angle at v. With v = (0, 0), n = (10, 0)
    // and the point (4, 3), the distance is 5, the cosine 0.8 and the foot (4, 0). An obtuse angle
    // puts the foot before v, which positionAlongEdge reports as -1.
    const double alpha = safeAcos((toNext.x() * toPoint.x() + toNext.y() * toPoint.y()) / (distance * side));
    const QPointF foot = v + toNext / side * std::cos(alpha) * distance;
    if (!isBeyondEdge(point.x(), point.y(), foot.x(), foot.y(), v.x(), v.y(), n.x(), n.y()))
        return point;
    // A foot past either end would leave the triangle, so the nearest corner replaces it. A drag
    // outside thus slides along the edge and stops in the corner.
    switch (positionAlongEdge(foot.x(), foot.y(), v.x(), v.y(), n.x(), n.y()))
    {
    case -1:
        return v;
    case 1:
        return n;
    default:
        return foot;
    }
}

// The hue under the pointer; true when the colour changed.
bool QtColorTriangle::hueStep(const QPointF& point)
{
    // The exact angle is kept, not one made from the whole-degree hue, so the marker and triangle
    // follow the pointer smoothly.
    mHueAngle = angleFromCentre(point, contentsRect());
    setCornerAnglesFromHueAngle();
    double d = mHueAngle - M_PI / 2;
    if (d < 0)
        d += kTwoPi;
    mHue = 360 - int(d * 180 / M_PI);
    bool changed = false;
    if (mHue != mColor.hsvHue())
    {
        // Only the hue is replaced; saturation and value stay, so the selector keeps its place
        // relative to the turning corners.
        mColor = QColor::fromHsv(mHue % 360, mColor.hsvSaturation(), mColor.value(), 255);
        changed = true;
    }
    // Runs even when the whole-degree hue is unchanged, because the angle may have moved by a
    // fraction. It needs the new mColor for the selector.
    placeCorners();
    return changed;
}

void QtColorTriangle::pickInTriangle(const QPointF& point, bool keepHue)
{
    // The colour is read at the clamped point, so the selector and mColor agree even if the
    // pointer is far outside the triangle.
    mSelector = clampToTriangle(point, mHueVertex, mBlackVertex, mWhiteVertex, contentsRect());
    const QColor picked = colorAtPoint(mSelector);
    if (picked != mColor)
    {
        // While dragging, the hue stays the ring's, so it cannot drift with rounding.
        mColor = keepHue ? QColor::fromHsv(mHue % 360, picked.hsvSaturation(), picked.value(), 255) : picked;
        emit colorChanged(mColor);
    }
}

void QtColorTriangle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // Everything beyond the ring's inner rim turns the hue, including the space outside the ring.
    if (distanceFromCentre(point, contentsRect()) > mRingRadius - mRingRadius / 5)
    {
        mDragMode = DragHue;
        hueStep(point);
        emit colorChanged(mColor);
    }
    else
    {
        // The mode lasts for the whole drag: a pick that strays over the ring goes on picking, and
        // a hue drag may cross the triangle.
        mDragMode = DragTriangle;
        pickInTriangle(point, false);
    }
    update();
}

void QtColorTriangle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (mDragMode == DragHue)
    {
        if (hueStep(event->position()))
            emit colorChanged(mColor);
    }
    else
        pickInTriangle(event->position(), true);
    update();
}

void QtColorTriangle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mDragMode = NoDrag;
}

// Every key stops here; only the arrows change the colour.
void QtColorTriangle::keyPressEvent(QKeyEvent* event)
{
    int saturation = mColor.hsvSaturation();
    int value = mColor.value();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key())
    {
    case Qt::Key_Left:
        // hueStep can leave mHue at 360, so it is reduced first: 360 becomes 0, then -1, and wraps
        // to 359.
        mHue = mHue % 360 - 1;
        if (mHue < 0)
            mHue = 359;
        break;
    case Qt::Key_Right:
        mHue = mHue % 360 + 1;
        if (mHue >= 360)
            mHue = 0;
        break;
    // Up lowers the value, or the saturation with Shift, and Down raises it, in steps of 5 that
    // stop at 0 and 255: 7 becomes 2, 5 becomes 0, and 250 becomes 255.
    case Qt::Key_Up:
        if (shift)
            saturation = saturation < 6 ? 0 : saturation - 5;
        else
            value = value < 6 ? 0 : value - 5;
        break;
    case Qt::Key_Down:
        if (shift)
            saturation = saturation >= 250 ? 255 : saturation + 5;
        else
            value = value >= 250 ? 255 : value + 5;
        break;
    default:
        event->accept();
        return;
    }
    event->accept();
    // Going through setColor moves the corners, repaints and sends the signal in one place.
    setColor(QColor::fromHsv(mHue, saturation, value, 255));
}
