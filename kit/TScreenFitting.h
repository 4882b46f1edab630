// Keeps restored and dragged windows on the screens that exist now. A screen list holds the available
// rectangle of every screen, in screen order.
#pragma once

#include <QList>
#include <QRect>

class QWidget;

using TScreenList = QList<QRect>;

// The available geometry of every screen, screen 0 first; empty without a graphical application.
TScreenList availableScreenGeometries();
// The primary screen's index in that list; -1 without a graphical application.
int primaryScreenIndex();
// Moves r, never resizing it, into bounds: top, then bottom, then left, then right.
QRect constrainRect(QRect r, const QRect& bounds);

// Moves r (a QRect or QRectF) into bounds, top and left winning when r is larger; its size is kept.
template <typename Rect> Rect constrainedInto(Rect r, const Rect& bounds)
{
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    return r;
}
QRect fitRectToScreens(const TScreenList& screens, int primaryIndex, const QRect& r);
// The widget moved onto the screens as fitRectToScreens moves its rectangle; one larger than its screen is
// first made as large as the screen (down to its least size), its top left corner winning.
void constrainToScreens(const TScreenList& screens, int primaryIndex, QWidget* w);
// Keeps at least margin x margin pixels of the window's header strip on some screen.
QRect keepHeaderOnScreen(const TScreenList& screens, int primaryIndex, const QRect& r, int margin);
