// The range markers on an older build's graph. Their ends are clamped to the axis but may come as close as
// they like when set; only a drag keeps them apart, so that a marker pushed onto its other end can still be
// grabbed by either end. The caption box stands over the middle of the range.
#include "plot/KrelLineCursor.h"

#include "plot/KrelAxes32.h"

#include <algorithm>

using namespace Vcl;

void TKrelLineCursorEx::OlderSetRange(long double newMax, long double newMin)
{
    if (const TKrelAxes32* axis = Graph() ? Graph()->AxeX1() : nullptr)
    {
        newMin = std::max(newMin, axis->GetMinValue());
        newMax = std::min(newMax, axis->GetMaxValue());
    }
    mPosMax = newMax;
    mPosMin = newMin;
    Refresh();
}

void TKrelLineCursorEx::OlderDrag(int x)
{
    const TKrelAxes32* axis = Graph()->AxeX1();
    if (!axis)
        return;
    const TRect plot = Graph()->Area();
    const auto pixel = [&](long double value) { return axis->ValueToPixel(plot, value); };
    const auto valueAt = [&](int p) { return axis->PixelToValue(plot, p); };
    const long double lowest = axis->GetMinValue(), highest = axis->GetMaxValue();
    const int width = OlderMinimumWidth;
    // The mouse is not clamped to the axis: the ends are, as the range setter does.
    const long double v = XValueAt(x);
    const int moved = pixel(v) - pixel(mGrab);
    // An end follows the mouse by pixels, as the bar does: moved by the values' difference, an end on a
    // logarithmic axis would lag behind the mouse below the grab and could be thrown to the axis's minimum.
    long double lo = mPosMin, hi = mPosMax;
    if (!mRightGrabbed)
        lo = valueAt(pixel(mPosMin) + moved);
    if (!mLeftGrabbed)
        hi = valueAt(pixel(mPosMax) + moved);
    mGrab = v;
    lo = std::max(lo, lowest);
    hi = std::min(hi, highest);
    if (mLeftGrabbed || mRightGrabbed)
    {
        // An end dragged across the other becomes that side's end (the drawing exchanges them), and the
        // drag goes on with it.
        if (pixel(lo) > pixel(hi))
        {
            std::swap(lo, hi);
            std::swap(mLeftGrabbed, mRightGrabbed);
        }
        // Closer than the minimum width: the dragged end stops that far from the other; where the axis's
        // end leaves no room on that side, the other end makes it.
        if (pixel(hi) - pixel(lo) < width)
        {
            if (mLeftGrabbed)
                lo = std::max(valueAt(pixel(hi) - width), lowest);
            else
                hi = std::min(valueAt(pixel(lo) + width), highest);
        }
        if (pixel(hi) - pixel(lo) < width)
        {
            if (mLeftGrabbed)
                hi = std::min(valueAt(pixel(lo) + width), highest);
            else
                lo = std::max(valueAt(pixel(hi) - width), lowest);
        }
    }
    else if (pixel(hi) - pixel(lo) < width)
    {
        // The bar pushed against the axis's end shrinks to the minimum width from the side that moves on.
        if (moved > 0)
            lo = valueAt(pixel(hi) - width);
        else
            hi = valueAt(pixel(lo) + width);
    }
    OlderSetRange(hi, lo);
}

void TKrelLineCursorEx::OlderDraw(TCanvas& canvas, const TRect& rect, bool exporting)
{
    const long double lo = std::min(mPosMin, mPosMax), hi = std::max(mPosMin, mPosMax);
    const int a = XToPixelIn(rect, lo), b = XToPixelIn(rect, hi), c = YToPixelIn(rect, mPosY);
    if (!exporting)
        mHitRect = TRect(a - 3, c - 3, b + 3, c + 3);
    canvas.Pen.Color = Color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    for (int end : {a, b})
    {
        canvas.MoveTo(end, c - 3);
        canvas.LineTo(end, c + 4);
    }
    canvas.MoveTo(a, c);
    canvas.LineTo(b, c);
    // The label is the Id alone: no "M" + tag in its place.
    if (Labelled() && !Id.isEmpty())
        DrawIdentifier(canvas, a + 3, c, Id, exporting);
}

void TKrelLineCursorEx::OlderDrawCaption(TCanvas& canvas)
{
    const QString text = CaptionText();
    const bool titled = !Title.isEmpty();
    const int w = canvas.TextWidth(text) + 10;
    const int h = titled ? 35 : 15;
    const int a = XToPixel(std::min(mPosMin, mPosMax)), b = XToPixel(std::max(mPosMin, mPosMax));
    const int c = YToPixel(mPosY);
    int left = (a + b) / 2 - w / 2;
    if (left < 2)
        left = 2;
    if (left + w > mArea.Right - 2)
        left = mArea.Right - 2 - w;
    const TRect box(left, c - 5 - h, left + w, c - 5);
    DrawCaptionBox(canvas, box);
    canvas.Brush.Style = bsClear;
    if (titled)
        canvas.TextOut(box.Left + 2, box.Top, Title);
    canvas.TextOut(box.Left + 2, titled ? box.Top + 15 : box.Top, text);
    canvas.Brush.Style = bsSolid;
}
