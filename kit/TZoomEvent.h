// Lets a window take over its own maximising: it is offered a zoom event first and may resize itself.
#pragma once

#include <QEvent>

class QWidget;

class TZoomEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);

    TZoomEvent();

    bool handled = false; // set by a receiver that did its own resizing
};

// Native window messages of a zoom gesture and the hit-test answers that make one.
enum : unsigned
{
    kNcLeftButtonDown = 0x00A1,
    kNcLeftButtonDoubleClick = 0x00A3,
};
enum : int
{
    kHitCaption = 2,
    kHitMaxButton = 9,
};

// Whether a non-client message with this hit-test answer asks to maximise or restore the window.
bool isZoomGesture(unsigned message, int hitTest);

// Offers the zoom to widget; true when it did its own resizing (the system's maximise must not happen).
bool offerZoom(QWidget* widget);

// Watches every window of the application: one that becomes maximised is offered the zoom first, and
// put back as it was when it took it over. Installed once, by the main window.
void installZoomEventFilter();
