/*
 * Keeps eight vertices in own units and draws them as a closed outline with a handle on each.
 * MouseMove picks the drag mode while nothing is captured; after MouseDown it changes mVertices
 * directly, one vertex, the whole shape turned and scaled, or the whole shape shifted. The
 * vertices may leave the box during a drag and are brought back by UpdateGeometry, which Draw
 * calls, once the release is over. The handle boxes used for hit tests come from that same call.
 */
#include "plot/ZRVOctagonalCursor.h"

#include "plot/KrelAxes32.h"
#include "vcl/TVclFormat.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

using namespace Vcl;

// The default vertices are own units already: only vertices written before a layout wait.
TZRVOctagonalCursor::TZRVOctagonalCursor()
    : TKrelOwnUnitCursor(false), mVertices{QPointF(31, 1000), {316, 1000}, {1000, 316}, {1000, 31},
                {316, 10},         {31, 10},    {10, 31},    {10, 316}}
{
}

// An index outside 1 to 8 is ignored. Only a converted coordinate is limited to the box: one that
// still waits in data units must stay as given, because Draw passes it through here again.
void TZRVOctagonalCursor::SetVertex(int index, QPointF point)
{
    if (index < 1 || index > 8)
        return;
    QPointF& v = mVertices[size_t(index - 1)];
    double x = 0, y = 0;
    if (WriteDataX(point.x(), x))
        x = std::clamp(x, 0.0, BoxMax);
    if (WriteDataY(point.y(), y))
        y = std::clamp(y, 0.0, BoxMax);
    v = {x, y};
}

QPointF TZRVOctagonalCursor::GetVertex(int index) const
{
    if (index < 1 || index > 8)
        return {};
    const QPointF& v = mVertices[size_t(index - 1)];
    return {ReadDataX(v.x()), ReadDataY(v.y())};
}

// Limits the vertices to the box only when no drag or release is under way. Clamping in mid-drag
// would flatten the octagon against the edge for good: a vertex shifted to 4200 stays there while
// captured and becomes 4095 afterwards.
void TZRVOctagonalCursor::UpdateGeometry()
{
    for (size_t i = 0; i < mVertices.size(); ++i)
    {
        QPointF& v = mVertices[i];
        if (!mCaptured && !mHoldClamp)
            v = {std::clamp(v.x(), 0.0, BoxMax), std::clamp(v.y(), 0.0, BoxMax)};
        const int p = ValueToPixelX(mArea, v.x()), q = ValueToPixelY(mArea, v.y());
        mHandles[i] = TRect{p - 2, q - 2, p + 3, q + 3};
    }
    mCentre = KrelGeometry::BoundingCentre(mVertices);
}

bool TZRVOctagonalCursor::NearOutline(int x, int y) const
{
    const QPointF point(PixelToValueX(x), PixelToValueY(y));
    // The index wraps, so the edge from the eighth vertex back to the first is tested too.
    for (size_t i = 0; i < mVertices.size(); ++i)
        if (KrelGeometry::NearEdge(mVertices[i], mVertices[(i + 1) % 8], point))
            return true;
    return false;
}

QPointF TZRVOctagonalCursor::Pointer(int x, int y) const
{
    return {std::clamp(PixelToValueX(x - mOrigin.x()), 1.0, BoxMax - 1),
            std::clamp(PixelToValueY(y - mOrigin.y()), 1.0, BoxMax - 1)};
}

// Hangs the label on the first vertex more than 6 units inside the box, or on the first vertex
// when none is, and pushes it away from the vertex across.
QPoint TZRVOctagonalCursor::LabelAt(const TRect& rect) const
{
    size_t i = 0;
    for (size_t k = 0; k < 8; ++k)
    {
        const QPointF& v = mVertices[k];
        if (v.x() > 6 && v.x() < BoxMax - 6 && v.y() > 6 && v.y() < BoxMax - 6)
        {
            i = k;
            break;
        }
    }
    // The vertex across: (i + 4) mod 8 in the numbering from 1, V1 for 0.
    const int across = int((i + 1 + 4) % 8);
    // With the default vertices i is 0 and across is 5, so vi is (31, 1000) and vc is (316, 10):
    // the label goes 8 pixels left of and 8 above the vertex.
    const QPointF& vi = mVertices[i];
    const QPointF& vc = mVertices[size_t(across == 0 ? 0 : across - 1)];
    const int px = ValueToPixelX(rect, vi.x()), py = ValueToPixelY(rect, vi.y());
    int x = vi.x() > vc.x() ? px + 5 : px - 8;
    int y = vi.y() > vc.y() ? py - 8 : py + 5;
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

void TZRVOctagonalCursor::Draw(TCanvas& canvas)
{
    if (!Graph() || mArea.IsEmpty())
        return;
    // Vertices still in data units are converted before UpdateGeometry, which would otherwise
    // clamp them as if they were own units.
    if (mNeverDrawn && mPending)
        for (int i = 1; i <= 8; ++i)
            SetVertex(i, mVertices[size_t(i - 1)]);
    UpdateGeometry();
    canvas.Pen.Color = Color;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    for (const TRect& h : mHandles)
        canvas.Ellipse(h.Left, h.Top, h.Right, h.Bottom);
    canvas.Brush.Color = Graph()->Color;
    canvas.MoveTo(ValueToPixelX(mArea, mVertices[0].x()), ValueToPixelY(mArea, mVertices[0].y()));
    // Index 8 wraps to vertex 0 and closes the outline.
    for (size_t i = 1; i <= 8; ++i)
    {
        const QPointF& v = mVertices[i % 8];
        canvas.LineTo(ValueToPixelX(mArea, v.x()), ValueToPixelY(mArea, v.y()));
    }
    if (ShowId)
    {
        const QPoint at = LabelAt(mArea);
        DrawIdentifier(canvas, at.x(), at.y(), IdentifierText(Id, Tag), false);
    }
    FirstDrawingDone();
}

// Draws the vertices as they stand, without UpdateGeometry, so output to another rectangle neither
// clamps them nor moves the handles the mouse is tested against.
void TZRVOctagonalCursor::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    canvas.Pen.Color = Color;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.MoveTo(ValueToPixelX(rect, mVertices[0].x()), ValueToPixelY(rect, mVertices[0].y()));
    for (size_t i = 1; i <= 8; ++i)
    {
        const QPointF& v = mVertices[i % 8];
        canvas.LineTo(ValueToPixelX(rect, v.x()), ValueToPixelY(rect, v.y()));
    }
    if (ShowId)
    {
        const QPoint at = LabelAt(rect);
        DrawIdentifier(canvas, at.x(), at.y(), IdentifierText(Id, Tag), true);
    }
}

void TZRVOctagonalCursor::MouseMove(int x, int y)
{
    if (!Graph())
        return;
    if (!mCaptured)
    {
        mMode = 0;
        // Modes 1 to 8 name a vertex and 9 the whole shape. The loop stops at the first hit, so of
        // overlapping handles the lowest number wins.
        for (int i = 0; i < 8 && !mMode; ++i)
            if (mHandles[i].Contains(x, y))
                mMode = i + 1;
        // The edges run through the handles, so they count only when no handle was hit.
        if (!mMode && NearOutline(x, y))
            mMode = 9;
        mHover = mMode != 0;
        mHoverShape = mMode == 9 ? Qt::DragMoveCursor : mMode ? Qt::PointingHandCursor : Qt::ArrowCursor;
        Graph()->RefreshDisplay();
        TKrelCustomCursor::MouseMove(x, y);
        return;
    }
    const QPointF p = Pointer(x, y);
    if (mMode == 9)
    {
        // Each move adds the step since the previous one. With mLastX 500 and the pointer at 520
        // every vertex moves by 20; mLastX must then be renewed, or the next move would add those
        // 20 again.
        const QPointF delta = p - QPointF(mLastX, mLastY);
        for (QPointF& v : mVertices)
            v += delta;
        mLastX = int(std::lround(p.x()));
        mLastY = int(std::lround(p.y()));
    }
    else if (mMode >= 1 && mMode <= 8)
    {
        // With Shift only the gripped vertex goes to the pointer; without it all eight are
        // replaced by the turned and scaled octagon.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            mVertices[size_t(mMode - 1)] = p;
        else
            mVertices = KrelGeometry::RotateScaleTo(mVertices, mMode - 1, p);
    }
    Graph()->RefreshDisplay();
    TKrelCustomCursor::MouseMove(x, y);
}

void TZRVOctagonalCursor::MouseDown(int x, int y)
{
    TKrelCustomCursor::MouseDown(x, y);
    if (!Active() || !Visible())
        return;
    mCaptured = mHover;
    if (mCaptured && mMode == 9)
    {
        // The start point is limited in the same way as in MouseMove, so the first step is
        // measured between like points.
        const QPointF p = Pointer(x, y);
        mLastX = int(std::lround(p.x()));
        mLastY = int(std::lround(p.y()));
    }
}

void TZRVOctagonalCursor::MouseUp(int x, int y)
{
    // The owner hears of the release first; the gate is put back into the box after.
    mHoldClamp = mCaptured;
    // UpdateGeometry checks both flags, so a drawing made during this call leaves the vertices
    // unclamped even if mCaptured is already down.
    TKrelCustomCursor::MouseUp(x, y);
    mHoldClamp = false;
    mCaptured = false;
    mHover = false;
    // Both flags are down now, so the next Draw clamps the vertices.
    if (Graph())
        Graph()->RefreshDisplay();
}
