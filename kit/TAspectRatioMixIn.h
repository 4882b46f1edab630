// What a widget implements to be kept at its own width-to-height ratio inside a TAspectRatioWidget.
#pragma once

#include <QSize>

class QWidget;

class TAspectRatioMixIn
{
public:
    virtual ~TAspectRatioMixIn() = default;

    // The ratio wanted in a frame of this size; zero or below fills the frame.
    virtual double aspectRatio(QSize frameSize) = 0;

    // Lays self out again in its enclosing TAspectRatioWidget, if it has one.
    void updateAspectRatio();
};
