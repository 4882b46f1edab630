// The plot graph of the module programs: its curves with their points, its cursors and axes, and the
// off-screen images the curves are drawn into. The panel (KrelSysteme32.h) shows it.
#pragma once

#include "vcl/TVclCanvas.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class TKrelAxes32;
class TKrelCourbe32;
class TKrelCustomCursor;
class TKrelGraph32;
class TKrelSystemeAxe32;

// What every plot component has: the toolkit component's free integer.
class TKrelComponent
{
public:
    virtual ~TKrelComponent() = default;
    int Tag = 0;
};

using TNotifyEvent = std::function<void(TKrelComponent* sender)>;
using TNotifyBornesEvent = std::function<void(TKrelComponent* sender, long double min, long double max)>;

// The place of an axis, also its index in the graph.
enum TPositionAxe
{
    Bas,
    Haut,
    Gauche,
    Droit
};

enum TMarkerStyle
{
    msNone,
    msSquare,
    msTriangle,
    msCircle,
    msLosange,
    msHisto
};

enum TOrientation
{
    horizontal,
    vertical
};

// The package's two builds. The older one (the five-parameter program's) is a policy of a graph that its
// panel, curves and cursors follow: no aspect ratio, clicks on the axis bands go to the cursors, points are
// added in decades, histogram bars stand alone in their own colours, no identifier labels but a range
// marker's, range markers kept 10 pixels wide while dragged, their drag caption centred over the range.
enum class TKrelBuild
{
    Newer,
    Older
};

// Kept in double, finer than any pixel or any event's float value: a dot plot holds hundreds of thousands
// of points, and a redraw writes and reads them all (in extended precision a point took twice the memory).
struct TCoupleXY
{
    double X = 0;
    double Y = 0;
    double RawX = 0; // the exponent, in decades, on a logarithmic x axis
    double RawY = 0;
    int32_t Tag = 0; // the point's colour; clNone: no fill
};

class TDataXY
{
public:
    explicit TDataXY(TKrelCourbe32* owner = nullptr) : Owner(owner) {}

    int Count() const { return int(Live()); }
    // Out of range: std::out_of_range, the list's index error.
    const TCoupleXY& Item(int index) const;

    void AddPoint(bool logX, bool logY, Vcl::TColor colour, long double x, long double y);
    void AddLogPoint(Vcl::TColor colour, long double x, long double y);
    // The same with the exponents named as such: below 0 taken as 0, X and Y the powers of ten.
    void AddLogXY(Vcl::TColor colour, long double logX, long double logY) { AddLogPoint(colour, logX, logY); }

    long double GetX(int index) const { return Item(index).X; }
    long double GetY(int index) const { return Item(index).Y; }
    long double GetRawX(int index) const { return Item(index).RawX; }
    long double GetRawY(int index) const { return Item(index).RawY; }
    int32_t GetTag(int index) const { return Item(index).Tag; }
    // Indices outside the list are ignored.
    void SetX(int index, long double value);
    void SetY(int index, long double value);
    void SetTag(int index, int32_t value);

    bool Sorted() const { return mSorted; }
    void SetSorted(bool sorted); // turning it on sorts at once
    void SetDrawn(int index) { DrawnIndex = index < 0 ? 0 : index; }
    // The points in their order (merged first); valid until the list changes.
    const TCoupleXY* Points() const
    {
        Merge();
        return mPoints.data() + mHead;
    }
    // Room for this many points in all, so that a large redraw grows the list once.
    void Reserve(int count) { mPoints.reserve(mHead + size_t(std::max(count, 0))); }
    void Clear();
    void RemoveFirst();

    // How a point is kept: as the caller gives it, or (the quantitation build's curves) with a stored value
    // of exactly 0 raised to 1 and the owning curve's pen colour as its tag.
    enum TPointPolicy
    {
        ppAsGiven,
        ppPenTagNoZero
    };
    TPointPolicy Policy = ppAsGiven;

    TKrelCourbe32* Owner = nullptr;
    int32_t AddedCount = 0;
    int32_t DrawnIndex = 0;

private:
    void Insert(const TCoupleXY& point);
    // Sorted: points that arrived out of order wait behind the ordered ones and are merged in, by
    // binary search, at the next read; a list read after every addition is kept as by single insertions.
    void Merge() const;

    size_t Live() const { return mPoints.size() - mHead; }
    std::vector<TCoupleXY>::iterator First() const { return mPoints.begin() + std::ptrdiff_t(mHead); }

    // The points from mHead on. A vector keeps its room when cleared, so a full redraw of a large plot
    // allocates nothing; points dropped at the front are given back in one move once they are many.
    mutable std::vector<TCoupleXY> mPoints;
    size_t mHead = 0;
    mutable size_t mOrdered = 0; // the leading points known to be in order
    bool mSorted = true;
};

// Defined here: a dot plot adds hundreds of thousands of points per redraw, and a call per point that
// passes its extended values through memory costs more than the point.
inline void TDataXY::Insert(const TCoupleXY& point)
{
    const bool inOrder = mOrdered == Live() && (Live() == 0 || mPoints.back().X <= point.X);
    mPoints.push_back(point);
    if (!mSorted || inOrder)
        mOrdered = Live();
}

inline void TDataXY::AddPoint(bool logX, bool logY, Vcl::TColor colour, long double x, long double y)
{
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    long double keyX = logX ? 1.0L : x;
    long double keyY = logY ? 1.0L : y;
    if (Policy == ppPenTagNoZero)
    {
        keyX = keyX == 0 ? 1.0L : keyX;
        keyY = keyY == 0 ? 1.0L : keyY;
    }
    TCoupleXY point;
    point.X = double(keyX);
    point.RawX = logX ? double(x) : 1.0;
    point.Y = double(keyY);
    point.RawY = logY ? double(y) : 1.0;
    point.Tag = colour;
    Insert(point);
}

inline void TDataXY::AddLogPoint(Vcl::TColor colour, long double x, long double y)
{
    TCoupleXY point;
    point.RawX = x < 0 ? 0 : double(x);
    point.RawY = y < 0 ? 0 : double(y);
    // In double, as a power of two: the extended power costs ten times as much and the general power of
    // ten four times, for display values that need no more (the older build's dot plots add every event so).
    constexpr double log2of10 = 3.32192809488736234787;
    point.X = std::exp2(double(point.RawX) * log2of10);
    point.Y = std::exp2(double(point.RawY) * log2of10);
    point.Tag = colour;
    Insert(point);
}

class TMarker
{
public:
    TMarkerStyle Style = msSquare;
    uint8_t Size = 4;    // 1..10
    bool Filled = true;
    uint16_t Space = 10; // a marker on every Space-th point; 0 none

    void Assign(const TMarker& other) { *this = other; }
    void Draw(Vcl::TCanvas& canvas, QPoint offset, Vcl::TColor colour, int x, int y, double scaleX,
              double scaleY) const;
};

class TKrelCourbe32 : public TKrelComponent
{
public:
    TKrelCourbe32();
    ~TKrelCourbe32() override;
    TKrelCourbe32(const TKrelCourbe32&) = delete;
    TKrelCourbe32& operator=(const TKrelCourbe32&) = delete;

    bool SortedX() const { return mData.Sorted(); }
    void SetSortedX(bool sorted);
    TKrelGraph32* Graph() const { return mGraph; }
    void SetGraph(TKrelGraph32* graph);
    TPositionAxe PosAxeX = Bas;
    TPositionAxe PosAxeY = Gauche;
    bool Visible() const { return mVisible; }
    void SetVisible(bool visible);
    Vcl::TPen PenCourbe;
    TMarker Marker;
    const TMarker& GetMarker() const { return Marker; }
    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    TNotifyEvent OnStateChange;
    int32_t MaxDatas = 0;
    bool Fast = true;
    // Histogram bars outlined in the pen's colour; otherwise each in its own colour.
    bool Outline = false;

    TDataXY& Data() { return mData; }
    const TDataXY& Data() const { return mData; }
    bool Scrolled() const { return mScrolled; }

    // On an older build's graph the flags are not looked at: x and y are both in decades (AddLogXY).
    void AddPoint(bool logX, bool logY, Vcl::TColor colour, long double x, long double y);
    void AddLogPoint(Vcl::TColor colour, long double x, long double y);
    void ShowSettings();

    TKrelAxes32* AxeX() const;
    TKrelAxes32* AxeY() const;

    void DrawAll(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing, QPoint offset = {}, long double scaleX = 1,
                 long double scaleY = 1);
    void FastDrawAll(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing, QPoint offset = {}, long double scaleX = 1,
                     long double scaleY = 1);
    void DrawRange(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing, int from, int to);
    void FastDrawRange(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing, int from, int to);
    void DrawNew(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing);
    void DrawPending(Vcl::TCanvas& canvas, Vcl::TRect area, bool printing, int from, int to);

    // The curve editor, opened by ShowSettings when the editors are linked in.
    static std::function<void(TKrelCourbe32&)> SettingsEditor;

private:
    friend class TKrelGraph32;
    struct Ranges;
    bool GetRanges(Ranges& ranges) const;
    void DrawHistogram(Vcl::TCanvas& canvas, const Vcl::TRect& area, const Ranges& r, long double scaleX, long double scaleY);
    void DrawOwnBars(Vcl::TCanvas& canvas, const Vcl::TRect& area, const Ranges& r, long double scaleX, long double scaleY);

    TDataXY mData{this};
    TKrelGraph32* mGraph = nullptr;
    bool mVisible = true;
    QString mCaption = QStringLiteral("Courbe XY");
    bool mScrolled = false;
};

class TKrelGraph32 : public TKrelComponent
{
public:
    TKrelGraph32();
    ~TKrelGraph32() override;
    TKrelGraph32(const TKrelGraph32&) = delete;
    TKrelGraph32& operator=(const TKrelGraph32&) = delete;

    Vcl::TColor Color = Vcl::clWhite;
    bool Transparent = false;
    TNotifyEvent OnCourbeChange;
    TNotifyEvent OnAxesChange;
    TNotifyBornesEvent OnAxeBornesChange;
    TNotifyBornesEvent OnAxeY1Change;

    TKrelAxes32* AxeX1() const { return mAxes[0]; }
    TKrelAxes32* AxeX2() const { return mAxes[1]; }
    TKrelAxes32* AxeY1() const { return mAxes[2]; }
    TKrelAxes32* AxeY2() const { return mAxes[3]; }
    void SetAxeX1(TKrelAxes32* axis) { SetAxe(0, axis); }
    void SetAxeX2(TKrelAxes32* axis) { SetAxe(1, axis); }
    void SetAxeY1(TKrelAxes32* axis) { SetAxe(2, axis); }
    void SetAxeY2(TKrelAxes32* axis) { SetAxe(3, axis); }
    // 0 to 3: AxeX1, AxeX2, AxeY1, AxeY2; none otherwise.
    TKrelAxes32* GetByIndex(int index) const;
    void SetAxe(int index, TKrelAxes32* axis);

    int CourbeCount() const { return int(mCourbes.size()); }
    int CursorCount() const { return int(mCursors.size()); }
    // None on an empty list; std::out_of_range beyond a non-empty one.
    TKrelCourbe32* GetCourbe(int index) const;
    TKrelCustomCursor* GetCursor(int index) const;

    Vcl::TRect Area() const { return mArea; }
    Vcl::TRect AreaAtOrigin() const { return mAreaAtOrigin; }
    void SetArea(const Vcl::TRect& rect);
    void SetCursorsArea(const Vcl::TRect& rect);
    // The panel that shows the graph and takes its display.
    TKrelSystemeAxe32* Panel() const { return mPanel; }
    void SetPanel(TKrelSystemeAxe32* panel) { mPanel = panel; }

    QImage& Background() { return mBackground; }
    QImage& Compose() { return mCompose; }
    const QImage& Third() const { return mThird; }

    void ClearBitmap();
    void RefreshDisplay();
    void DrawCursorsTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect);
    void AxesChanged();
    void CourbeChanged(TKrelCourbe32* courbe);
    void BringCursorToFront();
    void HoverCursors(int x, int y);

    TKrelCustomCursor* Captured() const { return mCaptured; }
    void SetCaptured(TKrelCustomCursor* cursor) { mCaptured = cursor; }
    // The mouse pointer the graph and its cursors ask for over the panel.
    void SetScreenCursor(Qt::CursorShape shape);
    Qt::CursorShape ScreenCursor() const { return mScreenCursor; }

    // While exporting, the scale of the target to the panel (0 otherwise, used as 1).
    int PrintScaleX = 0;
    int PrintScaleY = 0;

    TKrelBuild Build = TKrelBuild::Newer;
    bool Older() const { return Build == TKrelBuild::Older; }

private:
    friend class TKrelCourbe32;
    friend class TKrelCustomCursor;
    friend class TKrelAxes32;
    void AddCourbe(TKrelCourbe32* courbe);
    void RemoveCourbe(TKrelCourbe32* courbe);
    void AddCursor(TKrelCustomCursor* cursor);
    void RemoveCursor(TKrelCustomCursor* cursor);
    void RemoveAxe(TKrelAxes32* axis);

    std::vector<TKrelCourbe32*> mCourbes;
    std::vector<TKrelCustomCursor*> mCursors;
    Vcl::TRect mArea;
    Vcl::TRect mAreaAtOrigin;
    TKrelAxes32* mAxes[4] = {};
    TKrelCustomCursor* mCaptured = nullptr;
    QImage mBackground;
    QImage mCompose;
    bool mRefreshing = false;
    bool mRefreshAgain = false;
    QImage mThird;
    TKrelSystemeAxe32* mPanel = nullptr;
    Qt::CursorShape mScreenCursor = Qt::ArrowCursor;
};

// The older build has no log flags: both coordinates are exponents, kept with their powers of ten.
inline void TKrelCourbe32::AddPoint(bool logX, bool logY, Vcl::TColor colour, long double x, long double y)
{
    if (MaxDatas > 0 && mData.Count() >= MaxDatas)
    {
        mData.RemoveFirst();
        mScrolled = true;
    }
    else
        mScrolled = false;
    ++mData.AddedCount;
    if (mGraph && mGraph->Older())
        mData.AddLogXY(colour, x, y);
    else
        mData.AddPoint(logX, logY, mData.Policy == TDataXY::ppPenTagNoZero ? PenCourbe.Color : colour, x, y);
}
