// The base of the marks the user drags over a plot: capture, hover, identifier label and drag caption.
#pragma once

#include "plot/KrelGraphs32.h"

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
