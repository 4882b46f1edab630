/*
 * Offers a zoom to a widget through a synchronous event and reports whether the receiver claimed
 * it by setting handled. The application-wide filter turns a change to maximised into such an
 * offer and restores the earlier window state when it was claimed. isZoomGesture only classifies
 * native message numbers and sends nothing.
 */
#include "kit/TZoomEvent.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindowStateChangeEvent>

TZoomEvent::TZoomEvent()
    : QEvent(kType)
{
}

bool isZoomGesture(unsigned message, int hitTest)
{
    return (message == kNcLeftButtonDown && hitTest == kHitMaxButton) ||
           (message == kNcLeftButtonDoubleClick && hitTest == kHitCaption);
}

bool offerZoom(QWidget* widget)
{
    if (widget == nullptr)
        return false;
    TZoomEvent event;
    QCoreApplication::sendEvent(widget, &event);
    return event.handled;
}

namespace
{
// There are no non-client messages to intercept here, so the filter sees the maximise after the fact
// and undoes it when the window resized itself instead.
class TZoomEventFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool nowMaximised = widget->isWindow() && (widget->windowState() & Qt::WindowMaximized) &&
                                  !(change->oldState() & Qt::WindowMaximized);
        // A receiver may change its window state while handling the offer, which brings another
        // event here; mOffering stops that from starting a nested offer.
        if (!nowMaximised || mOffering)
            return false;
        mOffering = true;
        const bool handled = offerZoom(widget);
        mOffering = false;
        if (handled)
            widget->setWindowState(change->oldState());
        return false;
    }

private:
    bool mOffering = false;
};
} // namespace

void installZoomEventFilter()
{
    static QPointer<QObject> filter;
    // The QPointer clears itself when the application object deletes the filter, its child, so a
    // later application can install a new one.
    if (filter || qApp == nullptr)
        return;
    filter = new TZoomEventFilter(qApp);
    qApp->installEventFilter(filter);
}
