/*
 * Stores the points of a curve, maps them through the graph's axes to pixels, and layers the
 * movable cursors over the result. New points go into an unordered tail that TDataXY merges on
 * demand; a curve then draws a range of them, either straight into a 32-bit image or through
 * canvas calls. The graph keeps a background image and builds the compose image from a copy of it
 * with the cursors on top, so moving a cursor needs no redrawing of curves. Graph, curves, cursors
 * and axes refer to each other by plain pointers, and the destructors unlink them.
 */
#include "plot/KrelGraphs32.h"

#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Vcl;

namespace
{
[[noreturn]] void IndexError(int index)
{
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// A pixel coordinate from a float: finite and well inside the integers, so that drawing far outside the
// area stays harmless. Clamped after the conversion to double, which gives the same, and inline: the dot
// plots ask for it twice per point.
inline int Pixel(double d, bool round)
{
    // Tested before the clamp, which would let NaN through, and converting NaN to an int is
    // undefined. With round, 2.7 becomes 3; without, it is cut towards zero to 2.
    if (!std::isfinite(d))
        return 0;
    d = std::clamp(d, -1e6, 1e6);
    return round ? int(std::nearbyint(d)) : int(d);
}

inline int Pixel(long double value, bool round) { return Pixel(double(value), round); }

long double LogEnd(long double value)
{
    // A logarithmic axis has no place for zero or less, so such an end is put at the exponent -20;
    // 1000 gives 3.
    return value > 0 ? std::log10(value) : -20.0L;
}

// A one-pixel line from a to b, without b (the toolkit's LineTo), clipped to the image.
void ImageLine(QImage& image, QPoint a, QPoint b, uint32_t value)
{
    const int w = image.width();
    const int h = image.height();
    // Clip the segment to the image (parametric, Liang-Barsky), then step through whole pixels.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    // Distances from a to the left, right, top and bottom borders. A negative p means the line is
    // entering across that border and raises t0, a positive one lowers t1; when they cross,
    // nothing of the line is inside.
    const double q[4] = {double(a.x()), double(w - 1 - a.x()), double(a.y()), double(h - 1 - a.y())};
    for (int k = 0; k < 4; ++k)
    {
        if (p[k] == 0)
        {
            // The line runs parallel to this border: it lies wholly outside it or is not limited
            // by it.
            if (q[k] < 0)
                return;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    // One step per pixel of the longer axis, so the line has no gaps. From (0, 0) to (5, 2) there
    // are 5 steps, and k runs from 0 to 4.
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    if (steps == 0)
        return;
    // The tiny tolerance keeps a step that falls on the border from being lost to rounding; the
    // bounds test in the loop catches one that lands outside.
    const int first = int(std::ceil(t0 * steps - 1e-9));
    const int last = std::min(steps - 1, int(std::floor(t1 * steps + 1e-9)));
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Fixed point, 16 bits of fraction: one addition per pixel and axis.
    const int64_t incX = (int64_t(b.x() - a.x()) << 16) / steps;
    const int64_t incY = (int64_t(b.y() - a.y()) << 16) / steps;
    // The added half makes the shift by 16 round to the nearest pixel: for (0, 0) to (5, 2) the
    // rows are 0, 0, 1, 1, 2.
    int64_t fx = (int64_t(a.x()) << 16) + incX * first + 0x8000;
    int64_t fy = (int64_t(a.y()) << 16) + incY * first + 0x8000;
    for (int k = first; k <= last; ++k, fx += incX, fy += incY)
    {
        const int x = int(fx >> 16);
        const int y = int(fy >> 16);
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<uint32_t*>(bits + y * stride)[x] = value;
    }
}
} // namespace

// ---- point list ------------------------------------------------------------------------------------------

const TCoupleXY& TDataXY::Item(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    // Merging can move points, so the index is resolved only afterwards. The reference returned
    // goes into the list's storage and must not be kept across a change of the list.
    Merge();
    return mPoints[mHead + size_t(index)];
}

// Brings the points appended since the last merge into order by X. The first mOrdered live points
// are already in order, so only the tail behind them needs work, and a call with no tail costs
// nothing.
void TDataXY::Merge() const
{
    if (mOrdered >= Live())
        return;
    const auto byX = [](const TCoupleXY& a, const TCoupleXY& b) { return a.X < b.X; };
    const auto middle = First() + std::ptrdiff_t(mOrdered);
    if (Live() - mOrdered == 1)
    {
        // One point: its place by binary search.
        const TCoupleXY point = mPoints.back();
        mPoints.pop_back();
        // The upper bound puts a point behind those of equal X, so duplicates stay in order of
        // arrival: a new 3 added to 1, 3, 5 goes between the old 3 and the 5.
        const auto at = std::upper_bound(First(), mPoints.end(), point.X,
                                         [](long double x, const TCoupleXY& p) { return x < p.X; });
        mPoints.insert(at, point);
    }
    else
    {
        // Only the tail is sorted, then merged with the ordered part in one pass, instead of
        // sorting the whole list again.
        std::sort(middle, mPoints.end(), byX);
        std::inplace_merge(First(), middle, mPoints.end(), byX);
    }
    mOrdered = Live();
}

void TDataXY::SetX(int index, long double value)
{
    Merge();
    // An index out of range is ignored here, where Item throws.
    if (index >= 0 && index < Count())
        mPoints[mHead + size_t(index)].X = value;
}

void TDataXY::SetY(int index, long double value)
{
    Merge();
    if (index >= 0 && index < Count())
        mPoints[mHead + size_t(index)].Y = value;
}

void TDataXY::SetTag(int index, int32_t value)
{
    Merge();
    if (index >= 0 && index < Count())
        mPoints[mHead + size_t(index)].Tag = value;
}

// Only the change from unsorted to sorted reorders the list; switching the flag off leaves the
// points where they are. The whole list counts as ordered afterwards.
void TDataXY::SetSorted(bool sorted)
{
    Merge();
    if (sorted && !mSorted)
        std::sort(First(), mPoints.end(), [](const TCoupleXY& a, const TCoupleXY& b) { return a.X < b.X; });
    mSorted = sorted;
    mOrdered = Live();
}

void TDataXY::Clear()
{
    mPoints.clear();
    mHead = 0;
    mOrdered = 0;
    AddedCount = 0;
    // Drawing of new points has to start again from the first one.
    DrawnIndex = 0;
}

// Drops the first point without shifting the rest: the head index moves on and the dead points
// stay in front for a while. Merging comes first, because a point in the tail may belong at the
// front.
void TDataXY::RemoveFirst()
{
    Merge();
    if (Live() > 0)
    {
        ++mHead;
        // The dead part is cut only when it holds at least 1024 points and half the storage. With
        // 2048 stored, the 1024th removal moves the remaining 1024 once, so a removal stays cheap
        // on average.
        if (mHead >= 1024 && 2 * mHead >= mPoints.size())
        {
            mPoints.erase(mPoints.begin(), First());
            mHead = 0;
        }
        mOrdered = Live();
    }
}

// ---- marker ----------------------------------------------------------------------------------------------

void TMarker::Draw(TCanvas& canvas, QPoint offset, TColor colour, int x, int y, double scaleX, double scaleY) const
{
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = colour;
    canvas.Brush.Style = Filled ? bsSolid : bsClear;
    if (Size == 1)
    {
        canvas.SetPixel(x, y, colour);
        return;
    }
    const int r = int(Round(Size / 2.0));
    // Scales first and then shifts: 10 at scale 2 with offset 5 becomes 25. The corners are formed
    // before scaling, so the marker grows with the plot.
    const auto px = [&](int v) { return int(Round(v * scaleX + offset.x())); };
    const auto py = [&](int v) { return int(Round(v * scaleY + offset.y())); };
    switch (Style)
    {
    case msSquare:
        if (Size == 2)
            canvas.Rectangle(px(x - 1), py(y - 1), px(x + 1), py(y + 1));
        else
            canvas.Rectangle(px(x - r), py(y - r), px(x + r), py(y + r));
        break;
    case msTriangle:
        // The tip stands twice as far from the point as the base: 2r above against r below.
        canvas.Polygon({{px(x), py(y - 2 * r)}, {px(x + r), py(y + r)}, {px(x - r), py(y + r)}});
        break;
    case msCircle:
        canvas.Ellipse(px(x - r), py(y - r), px(x + r), py(y + r));
        break;
    case msLosange:
        canvas.Polygon({{px(x), py(y - 2 * r)}, {px(x + r), py(y)}, {px(x), py(y + 2 * r)}, {px(x - r), py(y)}});
        break;
    // A histogram is drawn by the curve as a whole, so a single point of it has no marker.
    case msNone:
    case msHisto:
        break;
    }
}

// ---- curve -----------------------------------------------------------------------------------------------

struct TKrelCourbe32::Ranges
{
    // The ends of both axes, held as exponents on a logarithmic axis so that they compare directly
    // with a point's raw values.
    long double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool logX = false, logY = false, invX = false, invY = false;
};

TKrelCourbe32::TKrelCourbe32() = default;

TKrelCourbe32::~TKrelCourbe32()
{
    if (mGraph)
    {
        TKrelGraph32* graph = mGraph;
        // Cleared before the notification, so a handler reached through CourbeChanged already
        // finds the curve without a graph.
        mGraph = nullptr;
        graph->RemoveCourbe(this);
        graph->CourbeChanged(this);
    }
}

void TKrelCourbe32::SetSortedX(bool sorted)
{
    if (sorted == mData.Sorted())
        return;
    mData.SetSorted(sorted);
    if (mGraph)
        mGraph->CourbeChanged(this);
}

// Moves the curve between graphs, telling the old and the new one. mGraph changes last, so during
// both notifications the curve still names the old graph.
void TKrelCourbe32::SetGraph(TKrelGraph32* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph)
    {
        mGraph->RemoveCourbe(this);
        mGraph->CourbeChanged(this);
    }
    if (graph)
    {
        graph->AddCourbe(this);
        graph->CourbeChanged(this);
    }
    mGraph = graph;
}

void TKrelCourbe32::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // The graph hears of the change before the curve's own handler.
    if (mGraph)
        mGraph->CourbeChanged(this);
    if (OnStateChange)
        OnStateChange(this);
}

void TKrelCourbe32::SetCaption(const QString& caption)
{
    if (caption == mCaption)
        return;
    mCaption = caption;
    if (mGraph)
        mGraph->CourbeChanged(this);
}

void TKrelCourbe32::AddLogPoint(TColor colour, long double x, long double y)
{
    mData.AddLogPoint(colour, x, y);
}

void TKrelCourbe32::ShowSettings()
{
    if (SettingsEditor)
        SettingsEditor(*this);
    // The graph is told even when no editor is set or the editor changed nothing.
    if (mGraph)
        mGraph->CourbeChanged(this);
}

TKrelAxes32* TKrelCourbe32::AxeX() const
{
    return mGraph ? (PosAxeX == Bas ? mGraph->AxeX1() : mGraph->AxeX2()) : nullptr;
}

TKrelAxes32* TKrelCourbe32::AxeY() const
{
    return mGraph ? (PosAxeY == Gauche ? mGraph->AxeY1() : mGraph->AxeY2()) : nullptr;
}

// Collects the axis ends for one drawing. False for a hidden curve or a missing axis; a true
// result also proves that mGraph is set, which the drawing methods rely on when they use it
// unchecked.
bool TKrelCourbe32::GetRanges(Ranges& r) const
{
    TKrelAxes32* ax = AxeX();
    TKrelAxes32* ay = AxeY();
    if (!mVisible || !ax || !ay)
        return false;
    r.minX = ax->GetMinValue();
    r.maxX = ax->GetMaxValue();
    r.minY = ay->GetMinValue();
    r.maxY = ay->GetMaxValue();
    r.logX = ax->Logarithmic();
    r.logY = ay->Logarithmic();
    r.invX = ax->AxeInverse();
    r.invY = ay->AxeInverse();
    if (r.logX)
    {
        // An axis from 1 to 10000 becomes 0 to 4, and the linear mapping then serves both kinds of
        // axis.
        r.minX = LogEnd(r.minX);
        r.maxX = LogEnd(r.maxX);
    }
    if (r.logY)
    {
        r.minY = LogEnd(r.minY);
        r.maxY = LogEnd(r.maxY);
    }
    return true;
}

void TKrelCourbe32::FastDrawAll(TCanvas& canvas, TRect area, bool printing, QPoint, long double, long double)
{
    FastDrawRange(canvas, area, printing, 0, mData.Count() - 1);
}

// Draws the points from and to included, after clamping both to the list; an empty list gives to =
// -1 and no pass through the loops. On screen the area is moved to the origin, because the image
// begins at the plot area's corner.
void TKrelCourbe32::FastDrawRange(TCanvas& canvas, TRect area, bool printing, int from, int to)
{
    Ranges r;
    if (!GetRanges(r))
        return;
    if (!printing)
        area = area.AtOrigin();
    to = std::min(to, mData.Count() - 1);
    from = std::max(from, 0);
    // An axis without extent gets the factor 0 instead of a division by zero, which puts its
    // points on the right or top edge.
    const long double scaleX = r.maxX == r.minX ? 0 : area.Width() / (r.maxX - r.minX);
    // Negative, since pixels grow downwards. With Top 0, Bottom 200 and y from 0 to 100 the factor
    // is -2, and the value 75 lands at 0 - 25 * -2 = 50.
    const long double scaleY = r.maxY == r.minY ? 0 : (area.Top - area.Bottom) / (r.maxY - r.minY);
    const bool squares = Marker.Size > 1;
    const int s = printing && mGraph->PrintScaleX > 0 ? mGraph->PrintScaleX : 1;
    canvas.Pen.Style = PenCourbe.Style;
    const bool lines = PenCourbe.Style != psClear;
    // Null when the canvas does not draw into an image; the points then go through the canvas's
    // own calls.
    QImage* image = canvas.Image();
    const int w = image ? image->width() : 0;
    const int h = image ? image->height() : 0;
    // Solid thin lines into an image are set pixel by pixel too: a painter call per segment costs more
    // than the segment.
    const bool directLines = image && PenCourbe.Style == psSolid && PenCourbe.Width <= 1;
    // The image's rows once: asking for a row detaches the image each time.
    uchar* const bits = image ? image->bits() : nullptr;
    const qsizetype stride = image ? image->bytesPerLine() : 0;
    auto row = [bits, stride](int y) { return reinterpret_cast<uint32_t*>(bits + y * stride); };
    QPoint last;
    // Points straight into the list's storage, so nothing in the loops below may add or remove
    // points.
    const TCoupleXY* const points = mData.Points();
    auto dot = [&](int px, int py, uint32_t value) {
        if (!squares)
        {
            if (px >= 0 && py >= 0 && px < w && py < h)
                row(py)[px] = value;
            return;
        }
        // The upper limits are left out: s = 1 fills columns px - 1 and px, a block of 2 by 2.
        // Limiting to the image here spares a test per pixel.
        const int x0 = std::max(px - s, 0), x1 = std::min(px + s, w);
        const int y0 = std::max(py - s, 0), y1 = std::min(py + s, h);
        for (int y = y0; y < y1; ++y)
        {
            uint32_t* line = row(y);
            for (int x = x0; x < x1; ++x)
                line[x] = value;
        }
    };
    if (image && !lines)
    {
        // The dot plots' hundreds of thousands of points: reckoned in double, finer than any pixel.
        const double maxX = double(r.maxX), maxY = double(r.maxY), sx = double(scaleX), sy = double(scaleY);
        const double right = area.Right, top = area.Top;
        for (int i = from; i <= to; ++i)
        {
            const TCoupleXY& p = points[i];
            const int px = Pixel(right - (maxX - double(r.logX ? p.RawX : p.X)) * sx, false);
            int py = Pixel(top - (maxY - double(r.logY ? p.RawY : p.Y)) * sy, false);
            // A value on the axis minimum falls on Bottom itself and is raised by a row, from 200
            // to 199 in an area 200 high.
            if (py == area.Bottom)
                --py;
            dot(px, py, ToRgb32(p.Tag));
        }
        return;
    }
    for (int i = from; i <= to; ++i)
    {
        const TCoupleXY& p = points[i];
        const long double vx = r.logX ? p.RawX : p.X;
        const long double vy = r.logY ? p.RawY : p.Y;
        const int px = Pixel(area.Right - (r.maxX - vx) * scaleX, false);
        int py = Pixel(area.Top - (r.maxY - vy) * scaleY, false);
        if (py == area.Bottom)
            --py;
        if (lines && directLines)
        {
            // A segment takes the colour of the point it ends at. Its last pixel is left out and
            // is set by the next segment or by the dot below.
            if (i > from)
                ImageLine(*image, last, QPoint(px, py), ToRgb32(p.Tag));
            last = QPoint(px, py);
            canvas.MoveTo(px, py);
        }
        else if (lines)
        {
            canvas.Pen.Color = p.Tag;
            // The first point only places the pen, so a range is not joined to whatever was drawn
            // before it.
            if (i == from)
                canvas.MoveTo(px, py);
            else
                canvas.LineTo(px, py);
        }
        if (image)
        {
            dot(px, py, ToRgb32(p.Tag));
            continue;
        }
        canvas.Brush.Color = p.Tag;
        canvas.Brush.Style = bsSolid;
        if (squares)
        {
            // The pen is put back because the line branch sets only its colour on each pass: left
            // at psClear, the following segments would not show.
            const TPen pen = canvas.Pen;
            canvas.Pen.Style = psClear;
            canvas.Rectangle(px - s, py - s, px + s, py + s);
            canvas.Pen = pen;
        }
        else
            canvas.SetPixel(px, py, p.Tag);
    }
}

void TKrelCourbe32::DrawPending(TCanvas& canvas, TRect area, bool printing, int from, int to)
{
    to = std::min(to, mData.Count() - 1);
    FastDrawRange(canvas, area, printing, from, to);
    // Records the index of the last point drawn, not the count: 9 after ten points.
    mData.SetDrawn(to);
}

void TKrelCourbe32::DrawNew(TCanvas& canvas, TRect area, bool printing)
{
    // With a limit on the number of points the whole list is drawn each time; otherwise drawing
    // resumes at the recorded index.
    const int start = MaxDatas > 0 ? 0 : mData.DrawnIndex;
    DrawPending(canvas, area, printing, start, mData.Count() - 1);
}

namespace
{
// Maps axis values to pixels from the area's left and top, with positive factors and both axis
// directions. With left 0, a range of 0 to 100 and a factor of 2, the value 25 gives 50, or 150 on
// an inverted axis.
struct FullMap
{
    long double left, top, scaleX, scaleYFactor, minX, maxX, minY, maxY;
    bool invX, invY;
    long double X(long double vx) const
    {
        return invX ? left + (maxX - vx) * scaleX : left + (vx - minX) * scaleX;
    }
    long double Y(long double vy) const
    {
        return invY ? top + (vy - minY) * scaleYFactor : top + (maxY - vy) * scaleYFactor;
    }
};
} // namespace

void TKrelCourbe32::DrawAll(TCanvas& canvas, TRect area, bool printing, QPoint offset, long double scaleX,
                            long double scaleY)
{
    Ranges r;
    if (!GetRanges(r) || mData.Count() == 0)
        return;
    // The size is enlarged for printing in the curve's own marker, so each way out from here must
    // restore it; otherwise the next drawing would enlarge it again.
    const uint8_t savedSize = Marker.Size;
    if (printing && mGraph->PrintScaleX > 1)
        Marker.Size = uint8_t(std::min(255, Marker.Size * mGraph->PrintScaleX));
    // Capped to fit the marker's byte: size 6 at a print scale of 50 would be 300 and becomes 255.
    canvas.Brush.Color = mGraph->Color;
    if (!printing)
        area = area.AtOrigin();
    FullMap map{(long double)area.Left,
                (long double)area.Top,
                r.maxX == r.minX ? 0 : area.Width() / (r.maxX - r.minX),
                r.maxY == r.minY ? 0 : (area.Bottom - area.Top) / (r.maxY - r.minY),
                r.minX,
                r.maxX,
                r.minY,
                r.maxY,
                r.invX,
                r.invY};
    const bool older = mGraph->Older();
    if (Marker.Style == msHisto)
    {
        if (older)
            DrawOwnBars(canvas, area, r, map.scaleX, map.scaleYFactor);
        else
            DrawHistogram(canvas, area, r, map.scaleX, map.scaleYFactor);
        Marker.Size = savedSize;
        return;
    }
    const auto drawPoint = [&](int i) {
        const TCoupleXY& p = mData.Item(i);
        canvas.Pen.Color = PenCourbe.Color;
        canvas.Pen.Style = PenCourbe.Style;
        canvas.Pen.Width = int(PenCourbe.Width * scaleX);
        // Space picks every n-th point, so 3 marks points 0, 3 and 6. Zero means no markers and
        // must be tested before the remainder is taken.
        if (Marker.Style != msNone && Marker.Space != 0 && i % Marker.Space == 0)
        {
            // The older build takes the exponent on a logarithmic x axis too.
            const long double vx = older && r.logX ? p.RawX : p.X;
            const long double vy = r.logY ? p.RawY : p.Y;
            Marker.Draw(canvas, offset, p.Tag, Pixel(map.X(vx), true), Pixel(map.Y(vy), true), double(scaleX),
                        double(scaleY));
        }
    };
    bool started = false;
    for (int i = 0; i < mData.Count(); ++i)
    {
        const TCoupleXY& p = mData.Item(i);
        const long double xv = r.logX ? p.RawX : p.X;
        if (!started && xv >= r.minX)
        {
            started = true;
            if (i > 0)
                drawPoint(i - 1);
        }
        drawPoint(i);
        // On a sorted list the rest lies past the maximum too, so drawing ends after the first
        // point beyond it. An unsorted list has to be walked to its end.
        if (mData.Sorted() && xv > r.maxX)
            break;
    }
    Marker.Size = savedSize;
}

// Draws the histogram as one outline per run of neighbouring points with the same Tag. Each
// outline rises from the bottom, follows its points and returns to the bottom, and is then filled
// or only outlined.
void TKrelCourbe32::DrawHistogram(TCanvas& canvas, const TRect& area, const Ranges& r, long double scaleX,
                                  long double scaleYFactor)
{
    FullMap map{(long double)area.Left, (long double)area.Top, scaleX, scaleYFactor, r.minX, r.maxX, r.minY, r.maxY, r.invX, r.invY};
    const int bottom = area.Bottom;
    // The points walked: all of them, or up to the first past the maximum on a sorted list.
    int last = mData.Count() - 1;
    if (mData.Sorted())
        for (int i = 0; i < mData.Count(); ++i)
        {
            const long double xv = r.logX ? mData.Item(i).RawX : mData.Item(i).X;
            if (xv > r.maxX)
            {
                last = i;
                break;
            }
        }
    const auto position = [&](int i) {
        const TCoupleXY& p = mData.Item(i);
        const long double vy = r.logY ? p.RawY : p.Y;
        // Values above the axis maximum are cut at the top of the area.
        return QPoint(Pixel(map.X(p.X), true), std::max(Pixel(map.Y(vy), true), area.Top));
    };
    // Grows with the run: the assay windows' 256 bins fit, longer runs too.
    std::vector<QPoint> polygon;
    const auto drawRun = [&](int32_t colour) {
        canvas.Pen.Width = 1;
        canvas.Pen.Style = psSolid;
        if (colour == clNone)
        {
            canvas.Pen.Color = PenCourbe.Color;
            // A polyline stays open, so the first corner is repeated; the polygon below closes
            // itself.
            polygon.push_back(polygon.front());
            canvas.Polyline(polygon);
        }
        else
        {
            canvas.Pen.Color = Outline ? PenCourbe.Color : colour;
            canvas.Brush.Color = colour;
            canvas.Brush.Style = bsSolid;
            canvas.Polygon(polygon);
        }
    };
    QPoint first = position(0);
    polygon = {QPoint(first.x(), bottom)};
    for (int i = 0; i <= last; ++i)
    {
        QPoint p = position(i);
        // This reference is usable only until the push_back below, which may move the storage.
        QPoint& previous = polygon.back();
        if (polygon.size() > 1)
        {
            // Makes the flanks vertical. With the bottom at 200, a step from (10, 200) to (20,
            // 150) moves the first corner to (20, 200); a step from (20, 150) to (30, 200) makes
            // the new corner (20, 200).
            if (previous.y() == bottom && p.y() < bottom)
                previous.setX(p.x());
            else if (previous.y() < bottom && p.y() == bottom)
                p.setX(previous.x());
        }
        polygon.push_back(p);
        const int32_t colour = mData.Item(i).Tag;
        // Testing for the last point first keeps Item from being asked for an index past the end.
        if (i == last || mData.Item(i + 1).Tag != colour)
        {
            polygon.push_back(QPoint(p.x(), bottom));
            drawRun(colour);
            // The next run starts at the point that ended this one, so neighbouring colours touch
            // without a gap.
            polygon = {QPoint(p.x(), bottom), p};
        }
    }
    canvas.Brush.Color = mGraph->Color;
}

// The older build's bars: each point its own, from its x to the next point's (the last as wide as the one
// before it), filled and outlined in its colour; clNone only outlined, in the pen's colour.
void TKrelCourbe32::DrawOwnBars(TCanvas& canvas, const TRect& area, const Ranges& r, long double scaleX,
                                long double scaleYFactor)
{
    FullMap map{(long double)area.Left, (long double)area.Top, scaleX, scaleYFactor, r.minX, r.maxX, r.minY, r.maxY, r.invX, r.invY};
    const int count = mData.Count();
    const TCoupleXY* points = mData.Points();
    const auto left = [&](int i) {
        return Pixel(map.X(r.logX ? points[i].RawX : points[i].X), true);
    };
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    int previousWidth = 1;
    for (int i = 0; i < count; ++i)
    {
        const TCoupleXY& p = points[i];
        const long double xv = r.logX ? p.RawX : p.X;
        if (mData.Sorted() && xv > r.maxX)
            break;
        const int x1 = left(i);
        // The last point has no neighbour and takes the width before it: left edges at 10, 14 and
        // 20 give bars 4, 6 and 6 wide. A single point gets a width of 1.
        const int x2 = i + 1 < count ? left(i + 1) : x1 + previousWidth;
        previousWidth = std::max(1, x2 - x1);
        const int top = std::max(Pixel(map.Y(r.logY ? p.RawY : p.Y), true), area.Top);
        // A value at or below the axis minimum has no height and gets no bar; its width has
        // already been passed on.
        if (top >= area.Bottom)
            continue;
        // On an inverted x axis the next point lies to the left, so the edges are put in order,
        // and at least one pixel of width is kept.
        const int from = std::min(x1, x2);
        const TRect bar{from, top, std::max({x1, x2, from + 1}), area.Bottom};
        if (p.Tag == clNone)
        {
            canvas.Pen.Color = PenCourbe.Color;
            canvas.Brush.Style = bsClear;
        }
        else
        {
            canvas.Pen.Color = p.Tag;
            canvas.Brush.Color = p.Tag;
            canvas.Brush.Style = bsSolid;
        }
        canvas.Rectangle(bar.Left, bar.Top, bar.Right, bar.Bottom);
    }
    canvas.Brush.Color = mGraph->Color;
    canvas.Brush.Style = bsSolid;
}

// Draws part of a curve with lines, markers or histogram strokes. The limits are a request only: a
// sorted list is drawn whole, as is a range of 0 to 0. With 20 unsorted points, 5 to 9 stays as
// asked; sorted, it becomes 0 to 19.
void TKrelCourbe32::DrawRange(TCanvas& canvas, TRect area, bool printing, int from, int to)
{
    Ranges r;
    if (!GetRanges(r) || mData.Count() == 0)
        return;
    to = std::min(to, mData.Count() - 1);
    from = std::min(from, to);
    const uint8_t savedSize = Marker.Size;
    if (printing && mGraph->PrintScaleX > 1)
        Marker.Size = uint8_t(std::min(255, Marker.Size * mGraph->PrintScaleX));
    if (!printing)
        area = area.AtOrigin();
    FullMap map{(long double)area.Left,
                (long double)area.Top,
                r.maxX == r.minX ? 0 : area.Width() / (r.maxX - r.minX),
                r.maxY == r.minY ? 0 : (area.Bottom - area.Top) / (r.maxY - r.minY),
                r.minX,
                r.maxX,
                r.minY,
                r.maxY,
                r.invX,
                r.invY};
    if (mData.Sorted() || from < 0)
        from = 0;
    if (mData.Sorted() || (from == 0 && to == 0))
        to = mData.Count() - 1;
    const auto drawPoint = [&](int i) {
        const TCoupleXY& p = mData.Item(i);
        const long double vx = r.logX ? p.RawX : p.X;
        const long double vy = r.logY ? p.RawY : p.Y;
        const int px = Pixel(map.X(vx), true);
        const int py = Pixel(map.Y(vy), true);
        canvas.Pen.Color = PenCourbe.Color;
        canvas.Pen.Style = PenCourbe.Style;
        canvas.Pen.Width = PenCourbe.Width;
        if (PenCourbe.Style != psClear)
        {
            // Only the list's first point lifts the pen. A range that starts later draws its first
            // line from wherever the canvas's pen stands, which lets it continue an earlier
            // drawing.
            if (i == 0)
                canvas.MoveTo(px, py);
            else
                canvas.LineTo(px, py);
        }
        if (Marker.Style != msNone && Marker.Style != msHisto && Marker.Space != 0 && i % Marker.Space == 0)
            Marker.Draw(canvas, {}, p.Tag, px, py, 1, 1);
        if (Marker.Style == msHisto)
        {
            canvas.Pen.Color = p.Tag;
            canvas.Pen.Style = psSolid;
            // A histogram point is a single upright stroke from the bottom, cut at the top of the
            // area.
            canvas.MoveTo(px, area.Bottom);
            canvas.LineTo(px, std::max(py, area.Top));
        }
    };
    bool started = false;
    for (int i = from; i <= to; ++i)
    {
        const TCoupleXY& p = mData.Item(i);
        const long double xv = r.logX ? p.RawX : p.X;
        if (!started && xv >= r.minX)
        {
            started = true;
            if (i > from)
                drawPoint(i - 1);
        }
        drawPoint(i);
        if (mData.Sorted() && xv > r.maxX)
            break;
    }
    // Undoes the enlargement for printing.
    Marker.Size = savedSize;
}

// ---- graph -----------------------------------------------------------------------------------------------

TKrelGraph32::TKrelGraph32() = default;

TKrelGraph32::~TKrelGraph32()
{
    for (TKrelCourbe32* courbe : mCourbes)
        courbe->mGraph = nullptr;
    // The list is emptied before the cursors are unlinked, and their pointers are cleared directly
    // rather than through SetGraph. Nothing then looks for a cursor in a graph that is going away.
    const std::vector<TKrelCustomCursor*> cursors = mCursors;
    mCursors.clear();
    for (TKrelCustomCursor* cursor : cursors)
        cursor->mGraph = nullptr;
    // An axis that meanwhile belongs to another graph keeps that link.
    for (TKrelAxes32* axis : mAxes)
        if (axis && axis->Graph() == this)
            axis->SetGraph(nullptr);
    if (mPanel)
        mPanel->GraphDestroyed(this);
}

TKrelAxes32* TKrelGraph32::GetByIndex(int index) const
{
    return index >= 0 && index < 4 ? mAxes[index] : nullptr;
}

void TKrelGraph32::SetAxe(int index, TKrelAxes32* axis)
{
    if (index < 0 || index > 3 || axis == mAxes[index])
        return;
    mAxes[index] = axis;
    if (axis)
    {
        // The slot number becomes the axis's position, so the order of the slots and that of
        // TPositionAxe must stay the same.
        axis->Position = TPositionAxe(index);
        axis->SetGraph(this);
    }
}

// An empty list gives null for any index; once there are curves, an index out of range throws
// instead.
TKrelCourbe32* TKrelGraph32::GetCourbe(int index) const
{
    if (mCourbes.empty())
        return nullptr;
    if (index < 0 || size_t(index) >= mCourbes.size())
        IndexError(index);
    return mCourbes[size_t(index)];
}

TKrelCustomCursor* TKrelGraph32::GetCursor(int index) const
{
    if (mCursors.empty())
        return nullptr;
    if (index < 0 || size_t(index) >= mCursors.size())
        IndexError(index);
    return mCursors[size_t(index)];
}

void TKrelGraph32::SetArea(const TRect& rect)
{
    // An unchanged area keeps its images and what is drawn in them. Any other rectangle replaces
    // all three, so the curves have to be drawn again.
    if (rect == mArea && !mBackground.isNull())
        return;
    mArea = rect;
    mAreaAtOrigin = rect.AtOrigin();
    // One pixel more than the extent, so that the right and bottom edges have a place: 300 by 200
    // gives 301 by 201. An empty or reversed area still gives a valid image of 1 by 1.
    const int w = std::max(0, rect.Width()) + 1;
    const int h = std::max(0, rect.Height()) + 1;
    for (QImage* image : {&mBackground, &mCompose, &mThird})
    {
        *image = QImage(w, h, QImage::Format_RGB32);
        image->fill(ToQColor(Color));
    }
}

void TKrelGraph32::SetCursorsArea(const TRect& rect)
{
    // Cursors work relative to the plot area and get its corner on the panel separately.
    for (TKrelCustomCursor* cursor : mCursors)
        cursor->SetCursorArea(rect.AtOrigin(), QPoint(rect.Left, rect.Top));
}

void TKrelGraph32::ClearBitmap()
{
    // A transparent graph keeps its background, but the drawn marks below go back to 0 in either
    // case.
    if (!Transparent && !mBackground.isNull())
        mBackground.fill(ToQColor(Color));
    for (TKrelCourbe32* courbe : mCourbes)
        courbe->Data().SetDrawn(0);
}

void TKrelGraph32::RefreshDisplay()
{
    if (mCompose.isNull())
        return;
    // A cursor being drawn may ask for a refresh itself: that refresh follows this one instead of replacing
    // the picture under its painter.
    if (mRefreshing)
    {
        mRefreshAgain = true;
        return;
    }
    mRefreshing = true;
    // Repeats when a cursor asked for a refresh meanwhile, but three times at most, so a cursor
    // that asks on each drawing cannot keep this loop running.
    for (int pass = 0; pass < 3; ++pass)
    {
        mRefreshAgain = false;
        // A fresh copy leaves the background free of cursors, so their old positions vanish
        // without redrawing a curve.
        mCompose = mBackground.copy();
        TCanvas canvas(mCompose);
        // By index: a cursor drawn may add or remove cursors.
        for (size_t i = 0; i < mCursors.size(); ++i)
        {
            TKrelCustomCursor* cursor = mCursors[i];
            if (cursor->Visible())
                cursor->Draw(canvas);
            // Draw may have removed the cursor, so its place in the list is compared before the
            // pointer is used again.
            if (i < mCursors.size() && mCursors[i] == cursor && cursor->Captured())
                cursor->DrawCaption(canvas);
        }
        if (!mRefreshAgain)
            break;
    }
    mRefreshing = false;
    if (mPanel)
        mPanel->UpdatePlotArea();
}

void TKrelGraph32::DrawCursorsTo(TCanvas& canvas, const TRect& rect)
{
    // Drag captions are left out here, unlike in RefreshDisplay.
    for (TKrelCustomCursor* cursor : mCursors)
        if (cursor->Visible())
            cursor->DrawTo(canvas, rect);
}

void TKrelGraph32::AxesChanged()
{
    // Hidden cursors are not told of the change.
    for (TKrelCustomCursor* cursor : mCursors)
        if (cursor->Visible())
            cursor->AxisChanged();
    if (mPanel)
        mPanel->Repaint();
}

void TKrelGraph32::CourbeChanged(TKrelCourbe32* courbe)
{
    if (OnCourbeChange)
        OnCourbeChange(courbe);
}

// Moves the captured cursor to the end of the list, where it is drawn last and so lies on top. The
// others lose their captured state, which leaves at most this one with a drag caption.
void TKrelGraph32::BringCursorToFront()
{
    if (!mCaptured)
        return;
    // Counted in the list's own size type: a graph may hold any number of cursors.
    for (size_t i = 0; i < mCursors.size(); ++i)
        if (mCursors[i] != mCaptured)
            mCursors[i]->SetCaptured(false);
    const auto at = std::find(mCursors.begin(), mCursors.end(), mCaptured);
    if (at != mCursors.end())
    {
        mCursors.erase(at);
        mCursors.push_back(mCaptured);
    }
}

void TKrelGraph32::HoverCursors(int x, int y)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Each visible, active cursor first updates its hover state, with the position made relative
    // to the area: x = 100 with Left = 40 becomes 60. Indexing tolerates a list that changes
    // during MouseMove.
    for (size_t i = 0; i < mCursors.size(); ++i)
    {
        TKrelCustomCursor* cursor = mCursors[i];
        if (cursor->Visible() && cursor->Active())
            cursor->MouseMove(x - mArea.Left, y - mArea.Top);
    }
    // The last hovering cursor in the list decides the shape, which matches the drawing order: the
    // topmost wins.
    for (size_t i = 0; i < mCursors.size(); ++i)
        if (mCursors[i]->Hover())
            shape = mCursors[i]->HoverShape();
    SetScreenCursor(shape);
}

void TKrelGraph32::SetScreenCursor(Qt::CursorShape shape)
{
    mScreenCursor = shape;
    if (mPanel)
        mPanel->setCursor(shape);
}

void TKrelGraph32::AddCourbe(TKrelCourbe32* courbe)
{
    // Adding a curve twice has no effect, so one removal is enough.
    if (std::find(mCourbes.begin(), mCourbes.end(), courbe) == mCourbes.end())
        mCourbes.push_back(courbe);
}

void TKrelGraph32::RemoveCourbe(TKrelCourbe32* courbe)
{
    mCourbes.erase(std::remove(mCourbes.begin(), mCourbes.end(), courbe), mCourbes.end());
}

void TKrelGraph32::AddCursor(TKrelCustomCursor* cursor)
{
    if (std::find(mCursors.begin(), mCursors.end(), cursor) == mCursors.end())
        mCursors.push_back(cursor);
}

void TKrelGraph32::RemoveCursor(TKrelCustomCursor* cursor)
{
    mCursors.erase(std::remove(mCursors.begin(), mCursors.end(), cursor), mCursors.end());
    // Forgets the capture as well, so that no pointer to a removed cursor stays behind.
    if (mCaptured == cursor)
        mCaptured = nullptr;
}

void TKrelGraph32::RemoveAxe(TKrelAxes32* axis)
{
    // Checks all the slots, since the same axis may stand in more than one.
    for (TKrelAxes32*& slot : mAxes)
        if (slot == axis)
            slot = nullptr;
}
