// The workspace's floating panels stay reachable when the desktop changes: screens resized, their work
// areas changed (a task bar moved), screens plugged in or removed.
#include "report/TTemplateWorkspace.h"

#include "kit/TFloatingPanel.h"
#include "kit/TScreenFitting.h"

#include <QGuiApplication>
#include <QScreen>

void TTemplateWorkspace::connectDesktop()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const auto screenCount = [] { return int(QGuiApplication::screens().size()); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this,
            [this, screenCount](QScreen* screen)
            {
                connectScreen(screen);
                slotDesktopScreenCountChanged(screenCount());
            });
    // Queued, so the screen that goes is no longer among those the panels are fitted to.
    connect(
        qGuiApp, &QGuiApplication::screenRemoved, this,
        [this, screenCount](QScreen*) { slotDesktopScreenCountChanged(screenCount()); }, Qt::QueuedConnection);
    for (QScreen* screen : QGuiApplication::screens())
        connectScreen(screen);
}

void TTemplateWorkspace::connectScreen(QScreen* screen)
{
    const auto indexOf = [screen] { return int(QGuiApplication::screens().indexOf(screen)); };
    connect(screen, &QScreen::geometryChanged, this, [this, indexOf] { slotDesktopResized(indexOf()); });
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this, indexOf] { slotDesktopWorkAreaResized(indexOf()); });
}

void TTemplateWorkspace::slotDesktopResized(int)
{
    keepPanelsOnScreen();
}

void TTemplateWorkspace::slotDesktopScreenCountChanged(int)
{
    keepPanelsOnScreen();
}

void TTemplateWorkspace::slotDesktopWorkAreaResized(int)
{
    keepPanelsOnScreen();
}

void TTemplateWorkspace::keepPanelsOnScreen()
{
    const TScreenList screens = availableScreenGeometries();
    const int primary = primaryScreenIndex();
    constrainToScreens(screens, primary, mToolsPanel);
    constrainToScreens(screens, primary, mInspectorPanel);
}
