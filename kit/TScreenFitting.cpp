#include "kit/TScreenFitting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int primaryScreenIndex()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    return static_cast<int>(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

TScreenList availableScreenGeometries()
{
    TScreenList screens;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return screens;
}

// QRect's right and bottom are the last column and row inside it; moving by them keeps the size.
QRect constrainRect(QRect r, const QRect& bounds)
{
    return constrainedInto(r, bounds);
}

QRect fitRectToScreens(const TScreenList& screens, int primaryIndex, const QRect& r)
{
    for (const QRect& screen : screens)
    {
        if (screen.contains(r))
            return r;
    }
    const QPoint centre = r.center();
    for (const QRect& screen : screens)
    {
        if (screen.contains(centre))
            return constrainRect(r, screen);
    }
    if (primaryIndex >= 0 && primaryIndex < screens.size())
        return constrainRect(r, screens.at(primaryIndex));
    return r;
}

void constrainToScreens(const TScreenList& screens, int primaryIndex, QWidget* w)
{
    if (!w)
        return;
    QRect geometry = w->geometry();
    // The screen of its centre, else the primary one.
    QRect screen;
    for (const QRect& s : screens)
        if (s.contains(geometry.center()))
            screen = s;
    if (screen.isNull() && primaryIndex >= 0 && primaryIndex < screens.size())
        screen = screens.at(primaryIndex);
    // A window larger than that screen is made to fit it, as far as its least size lets: moved only, it would
    // keep an edge (and the buttons there) off the screen.
    if (!screen.isNull() && (geometry.width() > screen.width() || geometry.height() > screen.height()))
        geometry.setSize(geometry.size().boundedTo(screen.size()).expandedTo(w->minimumSize()));
    QRect fitted = fitRectToScreens(screens, primaryIndex, geometry);
    // One that cannot be made small enough keeps its top left corner, its title and menus, on the screen.
    if (!screen.isNull() && fitted.width() > screen.width())
        fitted.moveLeft(screen.left());
    if (!screen.isNull() && fitted.height() > screen.height())
        fitted.moveTop(screen.top());
    if (fitted != w->geometry())
        w->setGeometry(fitted);
}

namespace
{
// Bounds in which r keeps margin pixels of its width on the screen and its top at least margin pixels
// above the screen's bottom, never above the screen's top (where the title could not be grabbed).
QRect widenedBounds(const QRect& screen, const QRect& r, int margin)
{
    QRect bounds;
    bounds.setLeft(screen.left() + margin - r.width());
    bounds.setRight(screen.right() + r.width() - margin);
    bounds.setTop(screen.top());
    bounds.setBottom(screen.bottom() + r.height() - margin);
    return bounds;
}
} // namespace

QRect keepHeaderOnScreen(const TScreenList& screens, int primaryIndex, const QRect& r, int margin)
{
    QRect header = r;
    header.setHeight(margin);
    for (const QRect& screen : screens)
    {
        const QRect visible = screen & header;
        if (visible.width() >= margin && visible.height() >= margin)
            return r;
    }
    for (const QRect& screen : screens)
    {
        if (!(screen & header).isEmpty())
            return constrainRect(r, widenedBounds(screen, r, margin));
    }
    if (primaryIndex >= 0 && primaryIndex < screens.size())
        return constrainRect(r, widenedBounds(screens.at(primaryIndex), r, margin));
    return r;
}
