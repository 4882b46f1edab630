#include "vcl/TTrackBar.h"

TTrackBar::TTrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    setPageStep(10);
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, [this] { emit Change(); });
    connect(this, &QSlider::actionTriggered, this, &TTrackBar::OnAction);
    connect(this, &QSlider::sliderPressed, this, [this] { mDragging = true; });
    // The slider's value is final once it is let go: the end of the drag is the last code.
    connect(this, &QSlider::sliderReleased, this, [this] {
        mDragging = false;
        emit Scroll(scPosition, value());
        emit Scroll(scEndScroll, value());
    });
}

void TTrackBar::SetFrequency(int frequency)
{
    setTickInterval(frequency);
    setTickPosition(frequency > 0 ? QSlider::TicksBothSides : QSlider::NoTicks);
}

void TTrackBar::OnAction(int action)
{
    int code = -1;
    switch (action)
    {
    case SliderSingleStepSub:
        code = scLineUp;
        break;
    case SliderSingleStepAdd:
        code = scLineDown;
        break;
    case SliderPageStepSub:
        code = scPageUp;
        break;
    case SliderPageStepAdd:
        code = scPageDown;
        break;
    case SliderToMinimum:
        code = scTop;
        break;
    case SliderToMaximum:
        code = scBottom;
        break;
    case SliderMove:
        code = scTrack;
        break;
    default:
        return;
    }
    // Reported before the value is set: the codes carry the new position.
    emit Scroll(code, sliderPosition());
    if (code != scTrack && !mDragging)
        emit Scroll(scEndScroll, sliderPosition());
}
