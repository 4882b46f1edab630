// The octagonal gate: eight vertices in the gate's own units (0 to 4095, y upward) over the plot area.
#pragma once

#include "plot/KrelCursors32.h"
#include "plot/KrelGeometry.h"

class TZRVOctagonalCursor : public TKrelOwnUnitCursor<4095>
{
public:
    TZRVOctagonalCursor();
    bool ShowId = false;
    QString Id;

    // Index 1 to 8, the point in data units.
    void SetVertex(int index, QPointF point);
    QPointF GetVertex(int index) const;
    // The vertices in own units.
    const KrelGeometry::Octagon& Vertices() const { return mVertices; }
    Vcl::TRect Handle(int index) const { return mHandles[size_t(index - 1)]; }
    int DragMode() const { return mMode; }

    bool NearOutline(int x, int y) const;

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;

private:
    void UpdateGeometry();
    QPointF Pointer(int x, int y) const;
    QPoint LabelAt(const Vcl::TRect& rect) const;

    bool mHoldClamp = false;
    Vcl::TRect mHandles[8];
    KrelGeometry::Octagon mVertices;
    int mMode = 0;
    int mLastX = 0;
    int mLastY = 0;
    QPointF mCentre;
};
