// The plot editors' colour button: a swatch that opens the colour dialog when clicked.
#pragma once

#include "plot/KrelGraphs32.h"

#include <QColorDialog>
#include <QWidget>

class TKrelColorButton : public QWidget
{
public:
    explicit TKrelColorButton(QWidget* parent = nullptr);

    Vcl::TColor FrontColor() const { return mFrontColor; }
    void SetFrontColor(Vcl::TColor colour);
    bool Ctl3D() const { return mCtl3D; }
    void SetCtl3D(bool value);
    // Raised after every colour dialog, a cancelled one too.
    TNotifyEvent OnChange;
    // The colour dialog through the dialog seam: a handler answers "#RRGGBB" to choose.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Vcl::TColor mFrontColor = Vcl::clRed;
    bool mCtl3D = true;
    bool mFocused = false;
};
