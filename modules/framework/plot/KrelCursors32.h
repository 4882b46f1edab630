// The base of the marks the user drags over a plot: capture, hover, identifier label and drag caption.
#pragma once

#include "plot/KrelGraphs32.h"
#include "vcl/TVclFormat.h"

#include <functional>
#include <vector>

class TKrelCustomCursor : public TKrelComponent
{
public:
    TKrelCustomCursor();
    ~TKrelCustomCursor() override;
    TKrelCustomCursor(const TKrelCustomCursor&) = delete;
    TKrelCustomCursor& operator=(const TKrelCustomCursor&) = delete;

    TKrelGraph32* Graph() const { return mGraph; }
    virtual void SetGraph(TKrelGraph32* graph);
    Vcl::TColor Color = Vcl::clBlack;
    bool Active() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    QString Title;
    QString Prompt;
    bool CaptionVisible = true;
    bool Visible() const { return mVisible; }
    void SetVisible(bool visible);
    TNotifyEvent OnChange;

    // Panel coordinates during a drag; relative to the plot area in the graph's hover pass.
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y);
    virtual void MouseUp(int x, int y);
    // Into the graph's compose image (Draw, DrawCaption), or an export (DrawTo).
    virtual void DrawCaption(Vcl::TCanvas& canvas);
    virtual void Draw(Vcl::TCanvas& canvas);
    virtual void AxisChanged();
    virtual void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect);

    bool Captured() const { return mCaptured; }
    void SetCaptured(bool captured) { mCaptured = captured; }
    bool Hover() const { return mHover; }
    Qt::CursorShape HoverShape() const { return mHoverShape; }
    Vcl::TRect HitRect() const { return mHitRect; }
    Vcl::TRect CursorArea() const { return mArea; }
    QPoint Origin() const { return mOrigin; }
    void SetCursorArea(const Vcl::TRect& area, QPoint origin);

    // "M" + Tag for a Tag of 1 to 999 unless Id is given; empty otherwise.
    static QString IdentifierText(const QString& id, int tag);
    // The label at (x, y): transparent, "Arial" in Color, 7 points on screen and 6 in exports.
    void DrawIdentifier(Vcl::TCanvas& canvas, int x, int y, const QString& text, bool exporting) const;
    // The drag caption's box: rounded 6 x 6, RGB 250, 226, 184, black pen.
    static void DrawCaptionBox(Vcl::TCanvas& canvas, const Vcl::TRect& box);
    static constexpr Vcl::TColor CaptionColour = 250 | (226 << 8) | (184 << 16);

protected:
    // Data values to pixels through AxeX1 / AxeY1, relative to the area (0 without a graph or axis).
    int XToPixel(long double value) const;
    int YToPixel(long double value) const;
    int XToPixelIn(const Vcl::TRect& rect, long double value) const;
    int YToPixelIn(const Vcl::TRect& rect, long double value) const;
    // Panel pixels to data values over the graph's plot area.
    long double XValueAt(int x) const;
    long double YValueAt(int y) const;
    bool Running() const { return mGraph != nullptr; }
    void Refresh() const;
    // On an older build's graph (no identifier labels but a range marker's).
    bool OlderBuild() const { return mGraph && mGraph->Older(); }

    Vcl::TRect mArea;
    Vcl::TRect mGraphArea;
    QPoint mOrigin;
    Vcl::TRect mHitRect;
    bool mCaptured = false;
    Qt::CursorShape mHoverShape = Qt::ArrowCursor;
    Qt::CursorShape mDragShape = Qt::SizeAllCursor;
    bool mHover = false;

private:
    friend class TKrelGraph32;
    TKrelGraph32* mGraph = nullptr;
    bool mActive = true;
    bool mVisible = true;
};

// The gates' and the quadrant cursor's own units, 0 to Box with y upward, over the plot area (the
// area at the origin): one mapping for all of them, finite for an area not laid out yet.
template <int Box> class TKrelOwnUnitCursor : public TKrelCustomCursor
{
public:
    static constexpr double BoxMax = Box;

    double PixelToValueX(double px) const
    {
        if (mArea.Right == mArea.Left)
            return 0;
        return BoxMax - BoxMax * (mArea.Right - px) / (mArea.Right - mArea.Left);
    }
    double PixelToValueY(double py) const
    {
        if (mArea.Top == mArea.Bottom)
            return 0;
        return BoxMax - BoxMax * (mArea.Top - py) / (mArea.Top - mArea.Bottom);
    }
    static int ValueToPixelX(const Vcl::TRect& rect, double v)
    {
        return int(Vcl::Trunc(rect.Right - double(rect.Right - rect.Left) / BoxMax * (BoxMax - v)));
    }
    static int ValueToPixelY(const Vcl::TRect& rect, double v)
    {
        return int(Vcl::Trunc(rect.Top - double(rect.Top - rect.Bottom) / BoxMax * (BoxMax - v)));
    }
    double ValueToAreaX(double v) const
    {
        return mArea.Right - double(mArea.Right - mArea.Left) / BoxMax * (BoxMax - v);
    }
    double ValueToAreaY(double v) const
    {
        return mArea.Top - double(mArea.Top - mArea.Bottom) / BoxMax * (BoxMax - v);
    }

protected:
    explicit TKrelOwnUnitCursor(bool pending) : mPending(pending) {}
    // A coordinate written in data units (AxeX1, AxeY1) becomes own units; without a graph, that axis or a
    // laid-out area it is kept as given and waits for the first drawing. True when converted.
    bool WriteDataX(double value, double& own) { return WriteData(true, value, own); }
    bool WriteDataY(double value, double& own) { return WriteData(false, value, own); }
    // Read back in data units; before the first drawing, or without a graph or axis, as stored.
    double ReadDataX(double own) const { return ReadData(true, own); }
    double ReadDataY(double own) const { return ReadData(false, own); }
    // Ends the first drawing: OnChange once, so that the owner learns the converted geometry.
    void FirstDrawingDone();

    bool mNeverDrawn = true;
    bool mPending;

private:
    bool WriteData(bool x, double value, double& own);
    double ReadData(bool x, double own) const;

    // A coordinate written in data units, with the own units it became on the axis range of then. While
    // it stands there it reads back as written: a typed position is analysed as typed, and only a drag
    // (which moves the own units) snaps it to a pixel.
    struct TWritten
    {
        bool x;
        double own, data;
        long double lo, hi;
        bool log;
    };
    std::vector<TWritten> mWritten;
};

using TDrawCrossCaption = std::function<void(long double x, long double y, QString& text)>;
using TThresHoldCaption = std::function<void(long double x, QString& text)>;
using TDrawLineCaption = std::function<void(long double x1, long double x2, QString& text)>;

// A point marker: a cross with a small square, the corner of a rectangular marker.
class TKrelCrossCursor : public TKrelCustomCursor
{
public:
    long double posX() const { return mPosX; }
    long double posY() const { return mPosY; }
    void SetposX(long double value);
    void SetposY(long double value);
    // Clamped to the axes' ranges, unlike the two writers.
    void MoveTo(long double x, long double y);
    TDrawCrossCaption OnDrawCaption;
    bool ShowId = false;
    QString Id;

    void MouseMove(int x, int y) override;
    void DrawCaption(Vcl::TCanvas& canvas) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;

private:
    void DrawFigure(Vcl::TCanvas& canvas, const Vcl::TRect& rect, int px, int py, bool exporting);
    long double mPosX = 2;
    long double mPosY = 2;
};

// A threshold line across the plot: horizontal at a y value or vertical at an x value.
class TKrelThresHold : public TKrelCustomCursor
{
public:
    long double Position() const { return mPosition; }
    void SetPosition(long double value);
    TOrientation Orientation = horizontal;
    Vcl::TPenStyle Style = Vcl::psSolid;
    long double ThresHoldMin = 0;
    long double ThresHoldMax = 0;
    TThresHoldCaption OnDrawCaption;

    void MouseMove(int x, int y) override;
    void DrawCaption(Vcl::TCanvas& canvas) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;

private:
    long double mPosition = 1;
};

// A histogram range marker: a bar from PosMin to PosMax at height PosY.
class TKrelLineCursorEx : public TKrelCustomCursor
{
public:
    long double PosY() const { return mPosY; }
    long double PosMin() const { return mPosMin; }
    long double PosMax() const { return mPosMax; }
    void SetPosY(long double value);
    void SetPosMin(long double value);
    void SetPosMax(long double value);
    void SetRange(long double newMax, long double newMin);
    bool ShowId = false;
    QString Id;
    TDrawLineCaption OnDrawCaption;
    bool CanChangeYPos = false;

    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    void DrawCaption(Vcl::TCanvas& canvas) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;
    // The drag caption's text as DrawCaption shows it.
    QString CaptionText() const;
    // The older build's ends stay this far apart while dragged.
    static constexpr int OlderMinimumWidth = 10;

protected:
    // Whether ShowId draws the label: not for the older build's range marker without one.
    virtual bool Labelled() const { return ShowId; }

private:
    // The older build's forms (KrelLineCursor.cpp).
    void OlderSetRange(long double newMax, long double newMin);
    void OlderDrag(int x);
    void OlderDraw(Vcl::TCanvas& canvas, const Vcl::TRect& rect, bool exporting);
    void OlderDrawCaption(Vcl::TCanvas& canvas);
    void DrawRange(Vcl::TCanvas& canvas, int x1, int x2, int y, int tickTop, int tickBottom, int right,
                   int idFontSize, bool printing);
    void SwapReversed();
    int PlotPixel(long double value) const;
    long double ClampedValueAt(int x) const;
    long double mPosY = 100;
    long double mPosMin = 10;
    long double mPosMax = 100;
    long double mGrab = 0;
    bool mLeftGrabbed = false;
    bool mRightGrabbed = false;
};

using TDrawObliqueCrossCaption =
    std::function<void(uint8_t id, double x, double y, double a1, double a2, QString& text)>;

// The quadrant marker: two arms through a movable centre, each tilted by a handle; own units 0 to 1000.
class TKrelObliqueCrossCursor : public TKrelOwnUnitCursor<1000>
{
public:
    TKrelObliqueCrossCursor();
    TDrawObliqueCrossCaption OnDrawCaption;
    double angle1() const { return mAngle1; }
    double angle2() const { return mAngle2; }
    void Setangle1(double value);
    void Setangle2(double value);
    double anglemin = 5;
    double ExtAngle = 85;
    double Posx() const;
    double Posy() const;
    void SetPosx(double value);
    void SetPosy(double value);
    bool locked() const { return mLocked; }
    void Setlocked(bool value);
    int MovingRectWidth = 1;
    bool ShowId = false;
    QString Id;

    QPointF Centre() const { return {mCx, mCy}; }
    Vcl::TRect CentreBox() const { return mCentreBox; }
    Vcl::TRect Handle1() const { return mHandle1; }
    Vcl::TRect Handle2() const { return mHandle2; }
    int DragMode() const { return mMode; }
    // The caption text as DrawCaption shows it.
    QString CaptionText();
    QString IdentifierShown() const { return ShowId ? IdentifierText(Id, Tag) : QString(); }

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;
    void DrawCaption(Vcl::TCanvas& canvas) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;

private:
    void UpdateGeometry();
    void DragArm(int arm, QPointF point);

    double mMax1 = 44, mMin1 = -44, mMax2 = 44, mMin2 = -44;
    double mCx = 500;
    double mCy = 500;
    QPointF mArm1[2];
    QPointF mArm2[2];
    Vcl::TRect mCentreBox;
    Vcl::TRect mHandle1;
    Vcl::TRect mHandle2;
    int mMode = 0;
    double mAngle1 = 0;
    double mAngle2 = 0;
    bool mLocked = false;
};
