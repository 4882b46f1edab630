/*
 * Keeps a rotatable ellipse in own units and turns it into pixels for the panel or any other
 * target rectangle. MouseMove has two halves: without a capture it finds what lies under the
 * pointer and stores it in mMode, with one it applies that mode to the centre, an axis or the
 * angle. MouseDown turns the hover into a capture and MouseUp ends it. Hit tests use the handle
 * boxes of the last UpdateHandles call, so they follow what Draw or a drag step computed.
 */
#include "plot/ZRVEllipseCursor.h"

#include "plot/KrelAxes32.h"
#include "plot/KrelGeometry.h"
#include "vcl/TVclFormat.h"

#include <algorithm>
#include <cmath>

using namespace Vcl;

double TZRVEllipseCursor::PosX() const
{
    return ReadDataX(mCx);
}

double TZRVEllipseCursor::PosY() const
{
    return ReadDataY(mCy);
}

void TZRVEllipseCursor::SetPosX(double value)
{
    WriteDataX(value, mCx);
}

void TZRVEllipseCursor::SetPosY(double value)
{
    WriteDataY(value, mCy);
}

// The semi-axes are stored in own units as given, unlike the centre, which goes through the data
// unit conversion.
void TZRVEllipseCursor::SetAxis1(double value)
{
    mAxis1 = value;
}

void TZRVEllipseCursor::SetAxis2(double value)
{
    mAxis2 = value;
}

// Degrees outside, radians inside. The angle is not wrapped: 270 set here comes back as 270, not
// as -90.
double TZRVEllipseCursor::Angle() const
{
    return mPhi * 180 / M_PI;
}

void TZRVEllipseCursor::SetAngle(double degrees)
{
    mPhi = degrees * M_PI / 180;
}

// Handle 1 sits at the end of the first semi-axis, handle 2 a quarter turn further on. With mPhi 0
// they are at (mCx + mAxis1, mCy) and (mCx, mCy + mAxis2). Positions are rounded to whole own
// units first, like the outline's integer points.
void TZRVEllipseCursor::UpdateHandles()
{
    const double c = std::cos(mPhi), s = std::sin(mPhi);
    const auto handle = [&](double vx, double vy)
    {
        const int p = ValueToPixelX(mArea, double(std::lround(vx)));
        const int q = ValueToPixelY(mArea, double(std::lround(vy)));
        return TRect{p - 2, q - 2, p + 3, q + 3};
    };
    mHandle1 = handle(mCx + mAxis1 * c, mCy + mAxis1 * s);
    mHandle2 = handle(mCx - mAxis2 * s, mCy + mAxis2 * c);
}

bool TZRVEllipseCursor::OnRing(int x, int y) const
{
    return KrelGeometry::OnRing(PixelToValueX(x) - mCx, PixelToValueY(y) - mCy, mAxis1, mAxis2, mPhi);
}

// Limits the pointer to 1 .. 4094, so a drag that leaves the plot goes on along its edge.
QPointF TZRVEllipseCursor::Pointer(int x, int y) const
{
    return {std::clamp(PixelToValueX(x - mOrigin.x()), 1.0, BoxMax - 1),
            std::clamp(PixelToValueY(y - mOrigin.y()), 1.0, BoxMax - 1)};
}

// A label on or past an edge is pulled inside; the larger steps at the right and bottom leave room
// for the text, which extends that way. With rect.Right 400, x 403 becomes 394.
QPoint TZRVEllipseCursor::ClampIntoArea(QPoint label, const TRect& rect) const
{
    int x = label.x(), y = label.y();
    if (x >= rect.Right)
        x = rect.Right - 6;
    else if (x <= rect.Left)
        x = rect.Left + 3;
    if (y >= rect.Bottom)
        y = rect.Bottom - 12;
    else if (y <= rect.Top)
        y = rect.Top + 3;
    return {x, y};
}

void TZRVEllipseCursor::Draw(TCanvas& canvas)
{
    if (!Graph() || mArea.IsEmpty())
        return;
    // Until the first drawing the centre may still hold data units. The setters take their
    // argument by value, so a field can be converted into itself; this must come before anything
    // is computed from the centre.
    if (mNeverDrawn && mPending)
    {
        SetPosX(mCx);
        SetPosY(mCy);
    }
    UpdateHandles();
    canvas.Pen.Color = Color;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.Ellipse(mHandle1.Left, mHandle1.Top, mHandle1.Right, mHandle1.Bottom);
    canvas.Ellipse(mHandle2.Left, mHandle2.Top, mHandle2.Right, mHandle2.Bottom);
    // The handles were filled with the cursor's colour; the brush goes back to the graph's for
    // what follows.
    canvas.Brush.Color = Graph()->Color;
    const auto outline = KrelGeometry::EllipseOutline({mCx, mCy}, mAxis1, mAxis2, mPhi);
    std::vector<QPoint> pixels;
    pixels.reserve(outline.size());
    for (const QPoint& p : outline)
        pixels.emplace_back(ValueToPixelX(mArea, p.x()), ValueToPixelY(mArea, p.y()));
    canvas.Polyline(pixels);
    if (ShowId && !OlderBuild())
    {
        const int cxPixel = ValueToPixelX(mArea, mCx), cyPixel = ValueToPixelY(mArea, mCy);
        const int x = mHandle1.Left < cxPixel ? mHandle1.Left - 6 : mHandle1.Right + 3;
        const int y = mHandle1.Top < cyPixel ? mHandle1.Bottom + 3 : mHandle1.Top - 12;
        const QPoint at = ClampIntoArea({x, y}, mArea);
        DrawIdentifier(canvas, at.x(), at.y(), IdentifierText(Id, Tag), false);
    }
    FirstDrawingDone();
}

void TZRVEllipseCursor::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    canvas.Pen.Color = Color;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = Graph()->Color;
    const auto outline = KrelGeometry::EllipseOutline({mCx, mCy}, mAxis1, mAxis2, mPhi);
    // A point outside the box is reached by a move, so the outline stops at the plot's edge.
    bool first = true;
    for (const QPoint& p : outline)
    {
        const int px = ValueToPixelX(rect, p.x()), py = ValueToPixelY(rect, p.y());
        const bool inside = p.x() >= 0 && p.x() <= BoxMax && p.y() >= 0 && p.y() <= BoxMax;
        if (first || !inside)
            canvas.MoveTo(px, py);
        else
            canvas.LineTo(px, py);
        first = false;
    }
    if (!ShowId || OlderBuild())
        return;
    // The handle is worked out again for the given rectangle and kept local, so mHandle1 still
    // matches the screen for the mouse.
    const double c = std::cos(mPhi), s = std::sin(mPhi);
    const double hx = mCx + mAxis1 * c, hy = mCy + mAxis1 * s;
    const int p = ValueToPixelX(rect, double(std::lround(hx))),
              q = ValueToPixelY(rect, double(std::lround(hy)));
    const TRect handle{p - 2, q - 2, p + 3, q + 3};
    const int x = hx >= mCx ? handle.Right + 3 : handle.Left - 6;
    const int y = hy >= mCy ? handle.Top - 12 : handle.Bottom + 3;
    const QPoint at = ClampIntoArea({x, y}, rect);
    DrawIdentifier(canvas, at.x(), at.y(), IdentifierText(Id, Tag), true);
}

void TZRVEllipseCursor::MouseMove(int x, int y)
{
    if (!Graph())
        return;
    if (!mCaptured)
    {
        // The handles lie on the ring, so they are tested first; otherwise a press on one would
        // move the whole ellipse. Modes: 1 moves, 2 drags the first axis, 3 the second, 0 is no
        // hit.
        if (mHandle1.Contains(x, y))
            mMode = 2;
        else if (mHandle2.Contains(x, y))
            mMode = 3;
        else
            mMode = OnRing(x, y) ? 1 : 0;
        mHover = mMode != 0;
        mHoverShape = mMode == 1 ? Qt::DragMoveCursor : mMode != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor;
        Graph()->RefreshDisplay();
        TKrelCustomCursor::MouseMove(x, y);
        return;
    }
    const QPointF p = Pointer(x, y);
    const double dx = p.x() - mCx, dy = p.y() - mCy;
    if (mMode == 1)
    {
        // Only the pointer is limited, not the centre: with mGrabX 500 and the pointer at 4094 the
        // centre goes to 4594.
        mCx = p.x() + mGrabX;
        mCy = p.y() + mGrabY;
    }
    else if (mMode == 2)
    {
        SetAngle(KrelGeometry::DirectionDegrees(dx, dy));
        mAxis1 = KrelGeometry::SemiAxis(dx, dy);
    }
    else if (mMode == 3)
    {
        // Handle 2 stands 90 degrees ahead of mPhi, so the quarter turn is taken off to make that
        // handle, not the first, follow the pointer.
        SetAngle(KrelGeometry::DirectionDegrees(dx, dy) - 90);
        mAxis2 = KrelGeometry::SemiAxis(dx, dy);
    }
    UpdateHandles();
    Graph()->RefreshDisplay();
    TKrelCustomCursor::MouseMove(x, y);
}

void TZRVEllipseCursor::MouseDown(int x, int y)
{
    TKrelCustomCursor::MouseDown(x, y);
    if (!Active() || !Visible())
        return;
    // mHover comes from the hit test in MouseMove and MouseUp clears it, so a new drag relies on a
    // move before the press.
    mCaptured = mHover;
    if (mCaptured && mMode == 1)
    {
        const QPointF p(PixelToValueX(x - mOrigin.x()), PixelToValueY(y - mOrigin.y()));
        // The offset keeps the ellipse from jumping its centre to the pointer: centre 1000 gripped
        // at 1200 gives -200, and a move to 1300 puts the centre at 1100.
        mGrabX = int(std::lround(mCx - p.x()));
        mGrabY = int(std::lround(mCy - p.y()));
    }
}

void TZRVEllipseCursor::MouseUp(int x, int y)
{
    TKrelCustomCursor::MouseUp(x, y);
    mCaptured = false;
    mHover = false;
}

void TZRVEllipseCursor::DrawCaption(TCanvas& canvas)
{
    if (!Graph() || !CaptionVisible)
        return;
    // The centre is shown in data units, the semi-axes in own units and the angle in degrees.
    const QString text =
        Format(QStringLiteral("%.1f x %.1f : %.0f, %.0f : %.1f°"), {PosX(), PosY(), mAxis1, mAxis2, Angle()});
    const int w = canvas.TextWidth(text);
    const bool titled = !Title.isEmpty();
    const int h = titled ? 35 : 15;
    TRect box{2, 5, w + 12, h + 5};
    if (box.Right > mArea.Right)
        box = TRect{mArea.Right - w - 12, 5, mArea.Right - 2, h + 5};
    DrawCaptionBox(canvas, box);
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 15 : box.Top, text);
}
