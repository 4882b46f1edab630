// What a widget implements to be kept at its own width-to-height ratio inside a TProportionWidget.
#pragma once

#include <QSize>

class QWidget;

class TProportionMixIn
{
public:
    virtual ~TProportionMixIn() = default;

    // The ratio wanted in a frame of this size; zero or below fills the frame.
    virtual double aspectRatio(QSize frameSize) = 0;

    // Lays self out again in its enclosing TProportionWidget, if it has one.
    void updateAspectRatio();
};
