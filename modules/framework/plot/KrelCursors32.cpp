/*
 * Draws the movable cursors of a graph and turns mouse drags into axis values: a cross, a
 * threshold line, an X range and a two-armed cross that keeps its position in units of its own
 * box. The base class holds the link to the graph, the capture flag and the conversions between
 * pixels and values. A drag runs from MouseDown, which sets mCaptured, through MouseMove, which
 * changes the position and requests a redraw, to MouseUp, which releases and raises OnChange. Draw
 * also records the hit areas, so a press is tested against what was last drawn. DrawTo paints the
 * same figure into a caller's rectangle.
 */
#include "plot/KrelCursors32.h"

#include "plot/KrelAxes32.h"
#include "plot/KrelGeometry.h"
#include "vcl/TVclFormat.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Vcl;

TKrelCustomCursor::TKrelCustomCursor() = default;

TKrelCustomCursor::~TKrelCustomCursor()
{
    // AddCursor handed the graph a raw pointer, so the cursor has to leave the graph before it is
    // gone.
    if (mGraph)
        mGraph->RemoveCursor(this);
}

void TKrelCustomCursor::SetGraph(TKrelGraph32* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph)
        mGraph->RemoveCursor(this);
    if (graph)
        graph->AddCursor(this);
    // Set only after both calls above, so RemoveCursor and AddCursor still run with the old graph
    // in mGraph.
    mGraph = graph;
    if (graph)
    {
        // A starting area for the pixel conversions, which stands until SetCursorArea supplies
        // another.
        mGraphArea = graph->AreaAtOrigin();
        mArea = mGraphArea;
    }
}

void TKrelCustomCursor::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    if (mGraph)
        mGraph->RefreshDisplay();
}

void TKrelCustomCursor::SetCursorArea(const TRect& area, QPoint origin)
{
    mArea = area;
    mOrigin = origin;
}

void TKrelCustomCursor::MouseMove(int x, int y)
{
    if (!mCaptured || !mGraph)
        return;
    // Leaving the area during a drag only changes the pointer to an arrow; the capture stays until
    // MouseUp.
    mGraph->SetScreenCursor(mArea.Contains(x - mOrigin.x(), y - mOrigin.y()) ? mDragShape : Qt::ArrowCursor);
}

void TKrelCustomCursor::MouseDown(int x, int y)
{
    // mArea is relative to mOrigin, so the mouse position is shifted before the test. An inactive
    // or hidden cursor leaves mCaptured as it was.
    if (mActive && mVisible)
        mCaptured = mHitRect.Contains(x - mOrigin.x(), y - mOrigin.y());
}

void TKrelCustomCursor::MouseUp(int, int)
{
    if (!mCaptured)
        return;
    // Cleared before the redraw and the handler, so both find the drag finished; the line cursor,
    // for one, then draws short end ticks again.
    mCaptured = false;
    if (mGraph)
        mGraph->RefreshDisplay();
    if (!OnChange)
        return;
    try
    {
        OnChange(this);
    }
    catch (...)
    {
        // A failing handler must not leave the drag's pointer behind.
        if (mGraph)
            mGraph->SetScreenCursor(Qt::ArrowCursor);
    }
}

void TKrelCustomCursor::DrawCaption(TCanvas&) {}
void TKrelCustomCursor::Draw(TCanvas&) {}
void TKrelCustomCursor::AxisChanged() {}
void TKrelCustomCursor::DrawTo(TCanvas&, const TRect&) {}

QString TKrelCustomCursor::IdentifierText(const QString& id, int tag)
{
    // An explicit id wins. Otherwise tag 12 gives "M12", while 0 or 1000 gives an empty text, for
    // which DrawIdentifier draws nothing.
    if (!id.isEmpty())
        return id;
    if (tag >= 1 && tag <= 999)
        return QStringLiteral("M") + QString::number(tag);
    return {};
}

void TKrelCustomCursor::DrawIdentifier(TCanvas& canvas, int x, int y, const QString& text,
                                       bool exporting) const
{
    if (text.isEmpty())
        return;
    // The whole font is kept and put back, because the canvas is shared with whatever is drawn
    // next.
    const TFont saved = canvas.Font;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Color = Color;
    canvas.Font.Size = exporting ? 6 : 7;
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
    canvas.TextOut(x, y, text);
    canvas.Font = saved;
}

void TKrelCustomCursor::DrawCaptionBox(TCanvas& canvas, const TRect& box)
{
    // This pen and brush stay on the canvas afterwards. Callers write their text after the box,
    // since its fill would cover anything written earlier.
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = CaptionColour;
    canvas.Brush.Style = bsSolid;
    canvas.RoundRect(box.Left, box.Top, box.Right, box.Bottom, 6, 6);
}

int TKrelCustomCursor::XToPixel(long double value) const
{
    return XToPixelIn(mArea, value);
}

int TKrelCustomCursor::YToPixel(long double value) const
{
    return YToPixelIn(mArea, value);
}

int TKrelCustomCursor::XToPixelIn(const TRect& rect, long double value) const
{
    // The 0 returned without a graph or axis looks like a real pixel 0, so a caller that must tell
    // them apart has to check first.
    if (!mGraph || !mGraph->AxeX1())
        return 0;
    return mGraph->AxeX1()->ValueToPixel(rect, value);
}

int TKrelCustomCursor::YToPixelIn(const TRect& rect, long double value) const
{
    if (!mGraph || !mGraph->AxeY1())
        return 0;
    return mGraph->AxeY1()->ValueToPixel(rect, value);
}

long double TKrelCustomCursor::XValueAt(int x) const
{
    if (!mGraph || !mGraph->AxeX1())
        return 0;
    // Here x is measured against the graph's Area(), as mouse positions are in the drag code,
    // whereas XToPixel gives a pixel within mArea.
    return mGraph->AxeX1()->PixelToValue(mGraph->Area(), x);
}

long double TKrelCustomCursor::YValueAt(int y) const
{
    if (!mGraph || !mGraph->AxeY1())
        return 0;
    return mGraph->AxeY1()->PixelToValue(mGraph->Area(), y);
}

void TKrelCustomCursor::Refresh() const
{
    if (mGraph)
        mGraph->RefreshDisplay();
}

namespace
{
QString AxisText(const TKrelAxes32* axis, long double value)
{
    return axis ? axis->FormatValue(value) : QString::number(double(value));
}
} // namespace

// ---- cross cursor

void TKrelCrossCursor::SetposX(long double value)
{
    // The value is stored as given; unlike MoveTo, this setter does not limit it to the axis
    // range.
    if (value == mPosX)
        return;
    mPosX = value;
    // While running, the left and right of the hit box move at once, so a press before the next
    // Draw already finds the new place. Top and Bottom belong to SetposY and Draw.
    if (!Running())
        return;
    const int px = XToPixel(mPosX);
    mHitRect.Left = px - 3;
    mHitRect.Right = px + 3;
    Refresh();
}

void TKrelCrossCursor::SetposY(long double value)
{
    if (value == mPosY)
        return;
    mPosY = value;
    if (!Running())
        return;
    const int py = YToPixel(mPosY);
    mHitRect.Top = py - 3;
    mHitRect.Bottom = py + 3;
    Refresh();
}

void TKrelCrossCursor::MoveTo(long double x, long double y)
{
    if (Graph())
    {
        // std::clamp requires that the axis minimum does not exceed its maximum.
        if (const TKrelAxes32* ax = Graph()->AxeX1())
            x = std::clamp(x, ax->GetMinValue(), ax->GetMaxValue());
        if (const TKrelAxes32* ay = Graph()->AxeY1())
            y = std::clamp(y, ay->GetMinValue(), ay->GetMaxValue());
    }
    mPosX = x;
    mPosY = y;
    Refresh();
}

void TKrelCrossCursor::MouseMove(int x, int y)
{
    // Tested against the box of the last drawing or setter, before a drag moves the cursor any
    // further.
    mHover = mHitRect.Contains(x, y);
    mHoverShape = Qt::PointingHandCursor;
    if (mCaptured)
        MoveTo(XValueAt(x), YValueAt(y));
    TKrelCustomCursor::MouseMove(x, y);
}

void TKrelCrossCursor::DrawFigure(TCanvas& canvas, const TRect& rect, int px, int py, bool exporting)
{
    canvas.Pen.Color = Color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = Color;
    // The four arms stop three pixels short of the centre and the small box closes the gap,
    // leaving the crossing itself open. With px at 100 the left arm ends at 97 and the right one
    // starts at 103.
    canvas.MoveTo(rect.Left, py);
    canvas.LineTo(px - 3, py);
    canvas.MoveTo(px + 3, py);
    canvas.LineTo(rect.Right, py);
    canvas.MoveTo(px, rect.Top);
    canvas.LineTo(px, py - 3);
    canvas.MoveTo(px, py + 3);
    canvas.LineTo(px, rect.Bottom);
    canvas.MoveTo(px - 3, py - 3);
    canvas.LineTo(px + 3, py - 3);
    canvas.LineTo(px + 3, py + 3);
    canvas.LineTo(px - 3, py + 3);
    canvas.LineTo(px - 3, py - 3);
    if (!ShowId || OlderBuild())
        return;
    int lx = px + 3, ly = py + 6;
    // The label flips by a fixed offset, whatever its text width: with rect.Right at 200 and px at
    // 197, 200 is not below 200, so it starts at 191.
    if (!(px + 3 < rect.Right))
        lx = px - 6;
    if (!(py + 6 < rect.Bottom))
        ly = py - 12;
    DrawIdentifier(canvas, lx, ly, IdentifierText(Id, Tag), exporting);
}

void TKrelCrossCursor::Draw(TCanvas& canvas)
{
    if (!Graph())
        return;
    const int px = XToPixel(mPosX), py = YToPixel(mPosY);
    mHitRect = TRect(px - 3, py - 3, px + 3, py + 3);
    DrawFigure(canvas, mArea, px, py, false);
}

void TKrelCrossCursor::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    // mHitRect is left alone, so drawing into another rectangle does not move the area that can be
    // grabbed on screen.
    DrawFigure(canvas, rect, XToPixelIn(rect, mPosX), YToPixelIn(rect, mPosY), true);
}

void TKrelCrossCursor::DrawCaption(TCanvas& canvas)
{
    if (!Graph() || !CaptionVisible)
        return;
    const QString xText = AxisText(Graph()->AxeX1(), mPosX);
    const QString yText = AxisText(Graph()->AxeY1(), mPosY);
    QString text;
    if (OnDrawCaption)
    {
        text = xText;
        // The handler gets the numbers read back from the axis text, so they carry the axis's
        // rounding, and text that is not a number arrives as 0. The caption starts as the X text
        // and the handler may replace it.
        OnDrawCaption(xText.trimmed().toDouble(), yText.trimmed().toDouble(), text);
    }
    else
        text = Prompt + xText + QStringLiteral(" ") + yText;
    const int w = canvas.TextWidth(text);
    const int px = XToPixel(mPosX), py = YToPixel(mPosY);
    const bool titled = !Title.isEmpty();
    const int h = titled ? 30 : 15;
    TRect box(px + 5, py - h - 5, px + w + 15, py - 5);
    // Both placements are w + 10 wide; this one ends two pixels inside the right edge instead of
    // starting beside the cursor.
    if (box.Right > mArea.Right)
        box = TRect(mArea.Right - w - 12, py - h - 5, mArea.Right - 2, py - 5);
    if (box.Top < 2)
    {
        // Moves the box from above the cursor to below it with the same gap. With py at 20 and h
        // at 15 it spans 0 to 15, and becomes 25 to 40.
        box.Top += h + 10;
        box.Bottom += h + 10;
    }
    DrawCaptionBox(canvas, box);
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 15 : box.Top, text);
}

// ---- threshold

void TKrelThresHold::SetPosition(long double value)
{
    if (Graph())
    {
        // A horizontal line marks a Y value and a vertical one an X value, so the orientation
        // decides which axis limits it.
        const TKrelAxes32* axis = Orientation == horizontal ? Graph()->AxeY1() : Graph()->AxeX1();
        if (axis)
            value = std::clamp(value, axis->GetMinValue(), axis->GetMaxValue());
    }
    // Compared after clamping, so pushing on against a limit causes no redraw: on an axis from 0
    // to 10, a line at 10 that is sent 12 stays put.
    if (value == mPosition)
        return;
    mPosition = value;
    Refresh();
}

void TKrelThresHold::MouseMove(int x, int y)
{
    mHover = mHitRect.Contains(x, y);
    mHoverShape = Qt::PointingHandCursor;
    if (mCaptured)
    {
        long double v = Orientation == horizontal ? YValueAt(y) : XValueAt(x);
        // Equal limits mean no limit, and the two may be given in either order: 8 and 2 hold a
        // drag between 2 and 8. They apply to drags only; SetPosition called directly knows just
        // the axis range.
        if (ThresHoldMin != ThresHoldMax)
            v = std::clamp(v, std::min(ThresHoldMin, ThresHoldMax), std::max(ThresHoldMin, ThresHoldMax));
        SetPosition(v);
    }
    TKrelCustomCursor::MouseMove(x, y);
}

void TKrelThresHold::Draw(TCanvas& canvas)
{
    if (!Graph())
        return;
    canvas.Pen.Color = Color;
    canvas.Pen.Style = Style;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = Graph()->Color;
    if (Orientation == horizontal)
    {
        const int py = YToPixel(mPosition);
        // The grab band reaches two pixels to each side, as a one-pixel line would be hard to hit.
        mHitRect = TRect(mArea.Left, py - 2, mArea.Right, py + 2);
        canvas.MoveTo(mArea.Left, py);
        canvas.LineTo(mArea.Right, py);
    }
    else
    {
        const int px = XToPixel(mPosition);
        mHitRect = TRect(px - 2, mArea.Top, px + 2, mArea.Bottom);
        canvas.MoveTo(px, mArea.Top);
        canvas.LineTo(px, mArea.Bottom);
    }
    // Style may be a broken line, so the pen goes back to solid for whoever draws next.
    canvas.Pen.Style = psSolid;
}

void TKrelThresHold::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    canvas.Pen.Color = Color;
    canvas.Pen.Style = Style;
    canvas.Pen.Width = 1;
    if (Orientation == horizontal)
    {
        const int py = YToPixelIn(rect, mPosition);
        canvas.MoveTo(rect.Left, py);
        canvas.LineTo(rect.Right, py);
    }
    else
    {
        const int px = XToPixelIn(rect, mPosition);
        canvas.MoveTo(px, rect.Top);
        canvas.LineTo(px, rect.Bottom);
    }
    canvas.Pen.Style = psSolid;
}

void TKrelThresHold::DrawCaption(TCanvas& canvas)
{
    if (!Graph() || !CaptionVisible)
        return;
    QString text = AxisText(Graph()->AxeY1(), mPosition);
    if (OnDrawCaption)
        OnDrawCaption(mPosition, text);
    else
        text = Prompt + text;
    const int w = canvas.TextWidth(text);
    const bool titled = !Title.isEmpty();
    const int h = titled ? 30 : 20;
    const int b = w + 10;
    TRect box;
    if (Orientation == vertical)
    {
        const int px = XToPixel(mPosition);
        const int mid = (mArea.Top + mArea.Bottom) / 2;
        box = TRect(px + 5, mid, px + b + 5, mid + h - 5);
        if (box.Right > mArea.Right)
        {
            // Mirrors the box to the other side of the line. With px at 100 and b at 60 it spans
            // 105 to 165, and becomes 35 to 95, again five pixels away.
            box.Left -= b + 10;
            box.Right -= b + 10;
        }
    }
    else
    {
        const int py = YToPixel(mPosition);
        const int mx = (mArea.Left + mArea.Right) / 2;
        box = TRect(mx - b / 2, py - h, mx + b / 2, py - 5);
        if (box.Top < 2)
        {
            // Drops the box below the line when there is no room above. With py at 10 and h at 20,
            // -10 to 5 becomes 15 to 30.
            box.Top += h + 5;
            box.Bottom += h + 5;
        }
    }
    DrawCaptionBox(canvas, box);
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 12 : box.Top + 2, text);
}

// ---- line cursor

void TKrelLineCursorEx::SetPosY(long double value)
{
    if (value == mPosY)
        return;
    mPosY = value;
    Refresh();
}

void TKrelLineCursorEx::SetPosMin(long double value)
{
    // The bound may pass mPosMax here; SwapReversed puts the pair in order in Draw and MouseUp.
    if (value == mPosMin)
        return;
    mPosMin = value;
    Refresh();
}

void TKrelLineCursorEx::SetPosMax(long double value)
{
    if (value == mPosMax)
        return;
    mPosMax = value;
    Refresh();
}

// The maximum comes first. The lower bound is raised to the axis minimum and the upper one lowered
// to the axis maximum, and both are stored before a single redraw request.
void TKrelLineCursorEx::SetRange(long double newMax, long double newMin)
{
    if (OlderBuild())
    {
        OlderSetRange(newMax, newMin);
        return;
    }
    if (Graph())
        if (const TKrelAxes32* axis = Graph()->AxeX1())
        {
            newMin = std::max(newMin, axis->GetMinValue());
            const long double m = axis->GetMaxValue();
            if (newMax > m)
            {
                newMax = m;
                // Keeps a range pushed against the upper end from collapsing. With an axis maximum
                // of 1000, a request for 999 to 1005 is cut to 999 to 1000; that is less than 3
                // wide, so the lower bound becomes 997.
                if (newMax - newMin < 0.003L * m)
                    newMin = m - 0.003L * m;
            }
        }
    mPosMax = newMax;
    mPosMin = newMin;
    Refresh();
}

int TKrelLineCursorEx::PlotPixel(long double value) const
{
    if (!Graph() || !Graph()->AxeX1())
        return 0;
    // Uses Area() like XValueAt, so the result can be compared directly with a mouse x.
    return Graph()->AxeX1()->ValueToPixel(Graph()->Area(), value);
}

long double TKrelLineCursorEx::ClampedValueAt(int x) const
{
    long double v = XValueAt(x);
    if (Graph())
        if (const TKrelAxes32* axis = Graph()->AxeX1())
            v = std::clamp(v, axis->GetMinValue(), axis->GetMaxValue());
    return v;
}

void TKrelLineCursorEx::SwapReversed()
{
    if (mPosMin > mPosMax)
        std::swap(mPosMin, mPosMax);
}

void TKrelLineCursorEx::MouseDown(int x, int y)
{
    TKrelCustomCursor::MouseDown(x, y);
    if (!mCaptured)
        return;
    mGrab = XValueAt(x);
    // An end is grabbed from up to three pixels away. The left end wins when both are that close,
    // and with neither grabbed the drag moves the whole range.
    mLeftGrabbed = std::abs(x - PlotPixel(mPosMin)) < 4;
    mRightGrabbed = !mLeftGrabbed && std::abs(x - PlotPixel(mPosMax)) < 4;
}

void TKrelLineCursorEx::MouseMove(int x, int y)
{
    mHover = mHitRect.Contains(x, y);
    mHoverShape = Qt::PointingHandCursor;
    if (mCaptured && OlderBuild())
        OlderDrag(x);
    else if (mCaptured && Graph() && Graph()->AxeX1())
    {
        const TKrelAxes32* ax = Graph()->AxeX1();
        const TRect plot = Graph()->Area();
        if (CanChangeYPos && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && Graph()->AxeY1())
        {
            const long double m = Graph()->AxeY1()->GetMaxValue();
            // The line stays between 20 and 90 percent of the Y maximum: for a maximum of 50,
            // between 10 and 45.
            SetPosY(std::clamp(YValueAt(y), 0.2L * m, 0.9L * m));
        }
        const long double v = ClampedValueAt(x);
        // The movement is measured in pixels and each end is converted back by itself, so both
        // ends shift by the same distance on screen even where the axis is not linear.
        const int d = PlotPixel(v) - PlotPixel(mGrab);
        auto valueAt = [&](int pixel) { return ax->PixelToValue(plot, pixel); };
        if (mLeftGrabbed)
            SetRange(mPosMax, valueAt(PlotPixel(mPosMin) + d));
        else if (mRightGrabbed)
            SetRange(valueAt(PlotPixel(mPosMax) + d), mPosMin);
        else
            SetRange(valueAt(PlotPixel(mPosMax) + d), valueAt(PlotPixel(mPosMin) + d));
        // The next move counts from here; without this the distance already covered would be added
        // again. Clamping keeps travel beyond the axis from piling up.
        mGrab = ClampedValueAt(x);
        const int e = PlotPixel(mPosMin);
        // Ends that fall on one pixel are opened to a pixel's width. With e at 300 the range
        // becomes 300 to 301, or 299 to 300 when the left end is held or a range moved as a whole
        // has no room on the right.
        if (e == PlotPixel(mPosMax))
        {
            int lo = e, hi = e + 1;
            if (mLeftGrabbed || (!mRightGrabbed && e + 1 > plot.Right))
            {
                lo = e - 1;
                hi = e;
            }
            SetRange(valueAt(hi), valueAt(lo));
        }
    }
    TKrelCustomCursor::MouseMove(x, y);
}

void TKrelLineCursorEx::MouseUp(int x, int y)
{
    // Ordering and trimming come before the base class, whose OnChange handler would otherwise
    // read reversed or overshooting bounds.
    SwapReversed();
    if (Graph())
        if (const TKrelAxes32* axis = Graph()->AxeX1())
        {
            mPosMax = std::min(mPosMax, axis->GetMaxValue());
            mPosMin = std::max(mPosMin, axis->GetMinValue());
        }
    TKrelCustomCursor::MouseUp(x, y);
}

void TKrelLineCursorEx::Draw(TCanvas& canvas)
{
    if (!Graph())
        return;
    // Done first so that x1 below comes from the lower bound and x2 from the upper.
    SwapReversed();
    if (OlderBuild())
    {
        OlderDraw(canvas, mArea, false);
        return;
    }
    const int x1 = XToPixel(mPosMin), x2 = XToPixel(mPosMax), y = YToPixel(mPosY);
    mHitRect = TRect(x1 - 3, y - 3, x2 + 3, y + 3);
    // While dragged, the ends reach across the whole plot area.
    DrawRange(canvas, x1, x2, y, mCaptured ? mArea.Top : y - 3, mCaptured ? mArea.Bottom : y + 3, mArea.Right, 7,
              false);
}

void TKrelLineCursorEx::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    if (OlderBuild())
    {
        OlderDraw(canvas, rect, true);
        return;
    }
    // Orders copies rather than the members, so this drawing leaves the cursor's state unchanged.
    const long double lo = std::min(mPosMin, mPosMax), hi = std::max(mPosMin, mPosMax);
    const int x1 = XToPixelIn(rect, lo), x2 = XToPixelIn(rect, hi), y = YToPixelIn(rect, mPosY);
    DrawRange(canvas, x1, x2, y, y - 3, y + 3, rect.Right, 6, true);
}

// The range line with its end ticks, and the identifier right of it (left of it where it would pass `right`).
void TKrelLineCursorEx::DrawRange(TCanvas& canvas, int x1, int x2, int y, int tickTop, int tickBottom, int right,
                                  int idFontSize, bool printing)
{
    canvas.Pen.Color = Color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    for (int x : {x1, x2})
    {
        canvas.MoveTo(x, tickTop);
        canvas.LineTo(x, tickBottom);
    }
    canvas.MoveTo(x1, y);
    canvas.LineTo(x2, y);
    if (!Labelled())
        return;
    const QString label = IdentifierText(Id, Tag);
    const TFont saved = canvas.Font;
    canvas.Font.Name = QStringLiteral("Arial");
    // Has to match the size DrawIdentifier picks, 7 on screen and 6 for export, or the width
    // measured here would not fit the drawn label; idFontSize and printing therefore change
    // together.
    canvas.Font.Size = idFontSize;
    const int lw = canvas.TextWidth(label);
    canvas.Font = saved;
    // With x2 at 180, a label 20 wide and right at 200, the label would reach 203, so it starts at
    // 158 and ends two pixels before the tick.
    const int lx = x2 + 3 + lw < right ? x2 + 3 : x2 - lw - 2;
    DrawIdentifier(canvas, lx, y + 2, label, printing);
}

QString TKrelLineCursorEx::CaptionText() const
{
    const TKrelAxes32* axis = Graph() ? Graph()->AxeX1() : nullptr;
    const QString minText = AxisText(axis, mPosMin);
    const QString maxText = AxisText(axis, mPosMax);
    QString text;
    // A handler starts from an empty text and Prompt is not added, so what it writes is the whole
    // caption.
    if (!OnDrawCaption)
        text = Prompt + minText + QStringLiteral(" ") + maxText;
    else if (OlderBuild())
        // The older build hands over the bounds as the axis shows them.
        OnDrawCaption(minText.trimmed().toDouble(), maxText.trimmed().toDouble(), text);
    else
        OnDrawCaption(mPosMin, mPosMax, text);
    return text;
}

void TKrelLineCursorEx::DrawCaption(TCanvas& canvas)
{
    if (!Graph() || !CaptionVisible)
        return;
    if (OlderBuild())
    {
        OlderDrawCaption(canvas);
        return;
    }
    const QString text = CaptionText();
    const int w = canvas.TextWidth(text);
    const bool titled = !Title.isEmpty();
    const int h = titled ? 35 : 15;
    const int x1 = XToPixel(mPosMin), x2 = XToPixel(mPosMax);
    TRect box(0, mArea.Bottom - h - 10, 0, mArea.Bottom - 10);
    // MouseUp does not clear mRightGrabbed, so the caption stays by the right end until another
    // grab decides anew.
    if (mRightGrabbed)
    {
        box.Left = x2 - w - 18;
        box.Right = x2 - 8;
    }
    else
    {
        box.Left = x1 + 8;
        box.Right = x1 + w + 18;
    }
    if (box.Left < 2)
    {
        box.Left = 2;
        box.Right = w + 12;
    }
    // Checked after the left edge, so the right edge decides when the area is too narrow for the
    // box.
    if (box.Right > mArea.Right)
    {
        box.Left = mArea.Right - w - 12;
        box.Right = mArea.Right - 2;
    }
    DrawCaptionBox(canvas, box);
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 15 : box.Top, text);
}

// ---- own units

template <int Box> bool TKrelOwnUnitCursor<Box>::WriteData(bool x, double value, double& own)
{
    TKrelAxes32* axis = !Graph() ? nullptr : x ? Graph()->AxeX1() : Graph()->AxeY1();
    // Before the first layout the area is empty and gives no conversion: the value waits.
    if (!axis || mArea.IsEmpty())
    {
        // Until a conversion is possible, own holds the plain data value. The false result and
        // mPending tell that it has to be written again.
        own = value;
        mPending = true;
        return false;
    }
    mPending = false;
    const double pixel = axis->ValueToPixelFloat(mArea, value);
    own = x ? PixelToValueX(pixel) : PixelToValueY(pixel);
    // The octagon's eight vertices are the most a cursor writes; older entries of a rewritten vertex go.
    if (mWritten.size() >= 32)
        mWritten.erase(mWritten.begin());
    // The axis range and scale are kept with the pair, because the link between own unit and data
    // value holds only for them.
    mWritten.push_back({x, own, value, axis->GetMinValue(), axis->GetMaxValue(), axis->Logarithmic()});
    return true;
}

template <int Box> double TKrelOwnUnitCursor<Box>::ReadData(bool x, double own) const
{
    TKrelAxes32* axis = !Graph() ? nullptr : x ? Graph()->AxeX1() : Graph()->AxeY1();
    if (mNeverDrawn || !axis)
        return own;
    // Searches from the newest entry, so a rewritten coordinate gives its latest value. The exact
    // comparison works because own is the very number stored at writing, and the caller gets back
    // the value it set without rounding.
    for (auto w = mWritten.rbegin(); w != mWritten.rend(); ++w)
        if (w->x == x && w->own == own && w->lo == axis->GetMinValue() && w->hi == axis->GetMaxValue() &&
            w->log == axis->Logarithmic())
            return w->data;
    // After a change of axis or a drag there is no matching entry, so the value is worked out from
    // the nearest whole pixel and is only that precise.
    return double(axis->PixelToValue(mArea, int(std::lround(x ? ValueToAreaX(own) : ValueToAreaY(own)))));
}

template <int Box> void TKrelOwnUnitCursor<Box>::FirstDrawingDone()
{
    if (!mNeverDrawn)
        return;
    // Cleared before the handler runs, so positions it reads are converted by ReadData, and a
    // nested drawing does not raise the event again.
    mNeverDrawn = false;
    if (OnChange)
        OnChange(this);
}

// The template bodies stand in this source file, so other sources can link only against the box
// sizes instantiated here.
template class TKrelOwnUnitCursor<1000>;
template class TKrelOwnUnitCursor<4095>;

// ---- quadrant cursor

TKrelObliqueCrossCursor::TKrelObliqueCrossCursor() : TKrelOwnUnitCursor(false)
{
    // The base MouseMove shows this shape during a drag inside the area, which hides the pointer
    // there.
    mDragShape = Qt::BlankCursor;
}

double TKrelObliqueCrossCursor::Posx() const
{
    return ReadDataX(mCx);
}

double TKrelObliqueCrossCursor::Posy() const
{
    return ReadDataY(mCy);
}

void TKrelObliqueCrossCursor::SetPosx(double value)
{
    // Stores the centre without a redraw; arms and grab boxes follow when UpdateGeometry next
    // runs, as it does in Draw.
    WriteDataX(value, mCx);
}

void TKrelObliqueCrossCursor::SetPosy(double value)
{
    WriteDataY(value, mCy);
}

void TKrelObliqueCrossCursor::Setangle1(double value)
{
    if (value == mAngle1)
        return;
    // Limits the angle and rebuilds the arms and grab boxes, but requests no redraw, unlike
    // Setlocked.
    mAngle1 = std::clamp(value, mMin1, mMax1);
    UpdateGeometry();
}

void TKrelObliqueCrossCursor::Setangle2(double value)
{
    if (value == mAngle2)
        return;
    mAngle2 = std::clamp(value, mMin2, mMax2);
    UpdateGeometry();
}

void TKrelObliqueCrossCursor::Setlocked(bool value)
{
    if (value == mLocked)
        return;
    mLocked = value;
    Refresh();
}

void TKrelObliqueCrossCursor::UpdateGeometry()
{
    // Arm 1 leans from the vertical and arm 2 from the horizontal: at angle 0 arm 1 runs from
    // (mCx, 0) to (mCx, BoxMax). A steep lean would leave the box at the sides, so both lines are
    // clipped to it.
    const double t1 = std::tan(mAngle1 * M_PI / 180), t2 = std::tan(mAngle2 * M_PI / 180);
    const auto arm1 =
        KrelGeometry::ClipToBox({{mCx - mCy * t1, 0}, {mCx + (BoxMax - mCy) * t1, BoxMax}}, BoxMax);
    const auto arm2 =
        KrelGeometry::ClipToBox({{0, mCy - mCx * t2}, {BoxMax, mCy + (BoxMax - mCx) * t2}}, BoxMax);
    mArm1[0] = arm1.first;
    mArm1[1] = arm1.second;
    mArm2[0] = arm2.first;
    mArm2[1] = arm2.second;
    const int w = MovingRectWidth;
    const auto handle = [&](QPointF end)
    {
        const QPointF h = KrelGeometry::HandlePoint({mCx, mCy}, end);
        const int p = ValueToPixelX(mArea, h.x()), q = ValueToPixelY(mArea, h.y());
        // MovingRectWidth is the reach to each side, not the full width: 3 gives p - 3 to p + 4,
        // seven across.
        return TRect{p - w, q - w, p + w + 1, q + w + 1};
    };
    mHandle1 = handle(mArm1[1]);
    mHandle2 = handle(mArm2[1]);
    const int cx = ValueToPixelX(mArea, mCx), cy = ValueToPixelY(mArea, mCy);
    mCentreBox = TRect{cx - 2, cy - 2, cx + 3, cy + 3};
}

void TKrelObliqueCrossCursor::DragArm(int arm, QPointF point)
{
    const double dx = point.x() - mCx, dy = point.y() - mCy;
    // The new angle is worked out from the pointer's offset to the centre together with the other
    // arm's present angle, so the result depends on both arms.
    KrelGeometry::ArmLimits limits;
    limits.extAngle = ExtAngle;
    limits.angleMin = anglemin;
    if (arm == 1)
    {
        limits.limit = mMax1;
        mAngle1 = KrelGeometry::ArmAngle(1, dx, dy, mAngle2, limits);
    }
    else
    {
        limits.limit = mMax2;
        mAngle2 = KrelGeometry::ArmAngle(2, dx, dy, mAngle1, limits);
    }
}

void TKrelObliqueCrossCursor::Draw(TCanvas& canvas)
{
    if (!Graph() || mArea.IsEmpty())
        return;
    // Positions set before there was an area are still data values; writing them again turns them
    // into own units. This has to precede UpdateGeometry, which reads mCx and mCy as own units.
    if (mNeverDrawn && mPending)
    {
        SetPosx(mCx);
        SetPosy(mCy);
    }
    UpdateGeometry();
    canvas.Pen.Color = Color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = Graph()->Color;
    canvas.Brush.Style = bsSolid;
    for (const QPointF* arm : {mArm1, mArm2})
    {
        canvas.MoveTo(ValueToPixelX(mArea, arm[0].x()), ValueToPixelY(mArea, arm[0].y()));
        canvas.LineTo(ValueToPixelX(mArea, arm[1].x()), ValueToPixelY(mArea, arm[1].y()));
    }
    canvas.Ellipse(mCentreBox.Left, mCentreBox.Top, mCentreBox.Right, mCentreBox.Bottom);
    // A locked cursor shows no handles, matching MouseMove, which ignores them while locked.
    if (!mLocked)
    {
        canvas.Brush.Color = Color;
        canvas.FillRect(mHandle1);
        canvas.FillRect(mHandle2);
    }
    if (ShowId && !OlderBuild())
    {
        int x = mCentreBox.Right + 2, y = mCentreBox.Bottom + 4;
        if (!(x < mArea.Right))
            x = mCentreBox.Left - 6;
        if (!(y < mArea.Bottom))
            y = mCentreBox.Top - 12;
        DrawIdentifier(canvas, x, y, IdentifierText(Id, Tag), false);
    }
    // Comes last, so the handler that hears of the first drawing runs after the figure is
    // complete.
    FirstDrawingDone();
}

void TKrelObliqueCrossCursor::DrawTo(TCanvas& canvas, const TRect& rect)
{
    if (!Graph())
        return;
    canvas.Pen.Color = Color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = Color;
    // The arms are kept in own units, so they fit any rectangle; they are used as UpdateGeometry
    // last left them.
    for (const QPointF* arm : {mArm1, mArm2})
    {
        canvas.MoveTo(ValueToPixelX(rect, arm[0].x()), ValueToPixelY(rect, arm[0].y()));
        canvas.LineTo(ValueToPixelX(rect, arm[1].x()), ValueToPixelY(rect, arm[1].y()));
    }
    if (ShowId && !OlderBuild())
    {
        const int cx = ValueToPixelX(rect, mCx), cy = ValueToPixelY(rect, mCy);
        int x = cx + 5, y = cy + 7;
        if (!(x < rect.Right))
            x = cx - 6;
        if (!(y < rect.Bottom))
            y = cy - 12;
        DrawIdentifier(canvas, x, y, IdentifierText(Id, Tag), true);
    }
}

void TKrelObliqueCrossCursor::MouseMove(int x, int y)
{
    if (mCaptured)
    {
        // Held inside the box, so neither the centre nor the point an arm follows can leave it.
        const QPointF p(std::clamp(PixelToValueX(x - mOrigin.x()), 0.0, BoxMax),
                        std::clamp(PixelToValueY(y - mOrigin.y()), 0.0, BoxMax));
        if (mMode == 1)
        {
            mCx = p.x();
            mCy = p.y();
        }
        else if (mMode == 2 || mMode == 3)
            DragArm(mMode - 1, p);
        UpdateGeometry();
        Refresh();
    }
    else
    {
        // The part under the pointer is chosen only while nothing is dragged, so a drag keeps its
        // part even when the pointer slips off it. The centre is tested first and wins where boxes
        // overlap.
        mMode = 0;
        if (mCentreBox.Contains(x, y))
            mMode = 1;
        else if (!mLocked && mHandle1.Contains(x, y))
            mMode = 2;
        else if (!mLocked && mHandle2.Contains(x, y))
            mMode = 3;
        mHover = mMode != 0;
        mHoverShape = Qt::PointingHandCursor;
    }
    TKrelCustomCursor::MouseMove(x, y);
}

void TKrelObliqueCrossCursor::MouseDown(int x, int y)
{
    TKrelCustomCursor::MouseDown(x, y);
    // Replaces the base class's mHitRect test, as this cursor is grabbed by its centre and handle
    // boxes. mHover comes from the last MouseMove, so a press needs a move over one of them first.
    if (Active() && Visible())
        mCaptured = mHover;
}

void TKrelObliqueCrossCursor::MouseUp(int x, int y)
{
    // Runs before the flags are cleared, because the base class does nothing without mCaptured and
    // would skip the redraw and OnChange.
    TKrelCustomCursor::MouseUp(x, y);
    mCaptured = false;
    mHover = false;
}

QString TKrelObliqueCrossCursor::CaptionText()
{
    QString text;
    if (OnDrawCaption)
        OnDrawCaption(uint8_t(mMode), Posx(), Posy(), mAngle1, mAngle2, text);
    // A handler that leaves the text empty gets the standard caption, which omits the angles while
    // locked.
    if (text.isEmpty())
        text = mLocked ? Format(QStringLiteral("%f x %f"), {Posx(), Posy()})
                       : Format(QStringLiteral("%f x %f  %f°  %f°"), {Posx(), Posy(), mAngle1, mAngle2});
    return text;
}

void TKrelObliqueCrossCursor::DrawCaption(TCanvas& canvas)
{
    if (!Graph() || !CaptionVisible)
        return;
    const QString text = CaptionText();
    const int w = canvas.TextWidth(text);
    const bool titled = !Title.isEmpty();
    const int h = titled ? 35 : 15;
    // The caption is pinned near the top left instead of following the centre, and slides left
    // when its text would pass the right edge.
    TRect box{2, 5, w + 12, h + 5};
    if (box.Right > mArea.Right)
        box = TRect{mArea.Right - w - 12, 5, mArea.Right - 2, h + 5};
    DrawCaptionBox(canvas, box);
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 15 : box.Top, text);
}
