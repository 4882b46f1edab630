// The elliptical gate: a rotatable ellipse in the gate's own units (0 to 4095, y upward) over the plot area.
#pragma once

#include "plot/KrelCursors32.h"

class TZRVEllipseCursor : public TKrelOwnUnitCursor<4095>
{
public:
    // A new gate's centre counts as data units too: it is converted at the first drawing.
    TZRVEllipseCursor() : TKrelOwnUnitCursor(true) {}
    // The centre in data units.
    double PosX() const;
    double PosY() const;
    void SetPosX(double value);
    void SetPosY(double value);
    double Axis1() const { return mAxis1; }
    double Axis2() const { return mAxis2; }
    void SetAxis1(double value);
    void SetAxis2(double value);
    double Angle() const;
    void SetAngle(double degrees);
    bool ShowId = false;
    QString Id;

    QPointF Centre() const { return {mCx, mCy}; }
    bool OnRing(int x, int y) const;
    Vcl::TRect Handle1() const { return mHandle1; }
    Vcl::TRect Handle2() const { return mHandle2; }
    int DragMode() const { return mMode; }

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;
    void DrawCaption(Vcl::TCanvas& canvas) override;
    void Draw(Vcl::TCanvas& canvas) override;
    void DrawTo(Vcl::TCanvas& canvas, const Vcl::TRect& rect) override;

private:
    void UpdateHandles();
    QPointF Pointer(int x, int y) const;
    QPoint ClampIntoArea(QPoint label, const Vcl::TRect& rect) const;

    Vcl::TRect mHandle1;
    Vcl::TRect mHandle2;
    double mCx = 100;
    double mCy = 100;
    double mAxis1 = 1000;
    double mAxis2 = 600;
    double mPhi = 0;
    int mMode = 0;
    int mGrabX = 0;
    int mGrabY = 0;
};
