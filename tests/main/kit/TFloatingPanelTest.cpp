// Floating panels: dragging by the header, the close glyph, the show/hide action and hiding while the
// program is inactive.
#include "kit/TFloatingPanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// Sends hand-built mouse events and direct slot calls to a TFloatingPanel, then checks where it
// lies, whether it shows and what its action says. mouse() takes a point in the widget's own
// coordinates, while moveTo() takes one on the screen, which suits a drag because the panel moves
// under the pointer. The Panel fixture gives an initialised, still hidden panel of 300 by 200
// pixels at (100, 100), and many points in the tests follow from that size. A drag is a press,
// then moves, then a release.
void mouse(QWidget& widget, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint global = widget.mapToGlobal(local);
    // Qt's buttons() holds what is still pressed after the event, so a release leaves none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // No button causes a move, so button() is NoButton there and the held one appears only in
    // buttons().
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Moves the mouse to a global position while a button is held.
void moveTo(QWidget& widget, QPoint global)
{
    // The local point depends on where the widget lies now, so it is worked out anew for each move
    // of a drag.
    QMouseEvent event(QEvent::MouseMove, widget.mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

struct Panel
{
    Panel()
    {
        panel.setWindowTitle(QStringLiteral("Gain Controls"));
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.resize(300, 200);
        panel.move(100, 100);
        panel.initPanel(QStringLiteral("Show Gain Controls"), QStringLiteral("Hide Gain Controls"),
                        QStringLiteral("G"));
    }
    TFloatingPanel panel;
};
} // namespace

TEST(FloatingPanel, DraggedOffTheScreenKeepsTwentyPixelsOfItsHeader)
{
    Panel p;
    p.panel.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel is held at x 150, so each target below adds 150 to the left edge it asks for.
    mouse(p.panel, QEvent::MouseButtonPress, {150, 10});
    // Only 10 pixels of the header would stay on the right edge.
    moveTo(p.panel, QPoint(screen.right() - 9 + 150, 300));
    // QRect::right() is the last column inside, hence the + 1. With right at 1919 the drag asks
    // for x 1910, which leaves 10 columns; the panel must stop at 1900, which leaves 20.
    EXPECT_EQ(screen.right() - p.panel.x() + 1, 20);
    // ... and off the left edge.
    moveTo(p.panel, QPoint(screen.left() - 290 + 150, 300));
    // x + width is already one past the last column, so no + 1 here: the drag asks for -290 + 300
    // = 10 columns and 20 must remain.
    EXPECT_EQ(p.panel.x() + p.panel.width() - screen.left(), 20);
    // Above the screen the header comes back to its top.
    moveTo(p.panel, QPoint(400, screen.top() - 50));
    // Held 10 pixels down, the panel would have its top 60 pixels above the screen.
    EXPECT_EQ(p.panel.y(), screen.top());
    mouse(p.panel, QEvent::MouseButtonRelease, {150, 10});
    EXPECT_TRUE(p.panel.isVisible());
}

// Restored beside the screen's right edge (Gain Controls at its default place on a smaller screen), the panel
// comes whole onto the screen as it shows, at the width its contents take; dragged partly off it again, it
// stays where the operator left it until it is shown anew.
TEST(FloatingPanel, ShownItLiesWholeOnTheScreen)
{
    Panel p;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto* wide = new QWidget(&p.panel);
    wide->setMinimumWidth(screen.width() / 2 + 100);
    wide->setGeometry(0, 30, screen.width() / 2 + 100, 40);
    p.panel.setMinimumWidth(screen.width() / 2 + 120);
    // On an area 1920 wide starting at 0, the panel is at least 1080 wide and placed at x 1279, so
    // it would end far past the right edge.
    p.panel.move(screen.right() - screen.width() / 3, 100);
    p.panel.show();
    EXPECT_TRUE(screen.contains(p.panel.geometry())) << p.panel.x() << " " << p.panel.width();
    EXPECT_EQ(p.panel.y(), 100);
    p.panel.hide();
    // Moved while hidden, and again past the edge, to show that a later show brings the panel back
    // as the first one did.
    p.panel.move(screen.right() - 100, 100);
    p.panel.show();
    EXPECT_TRUE(screen.contains(p.panel.geometry())) << p.panel.x() << " " << p.panel.width();
}

TEST(FloatingPanel, ThePressOnTheCloseGlyphClosesWhereverTheMouseIsReleased)
{
    Panel p;
    p.panel.show();
    QSignalSpy closed(&p.panel, &TFloatingPanel::signalCloseEvent);
    const QPoint glyph = p.panel.closeRect().center();
    // The glyph is the 20 pixel square in the top right corner: 300 - 20 = 280.
    EXPECT_EQ(p.panel.closeRect(), QRect(280, 0, 20, 20));
    const QPoint where = p.panel.pos();
    mouse(p.panel, QEvent::MouseButtonPress, glyph);
    moveTo(p.panel, p.panel.mapToGlobal(QPoint(-200, 150)));
    EXPECT_EQ(p.panel.pos(), where) << "a press on the glyph drags nothing";
    mouse(p.panel, QEvent::MouseButtonRelease, {-200, 150});
    EXPECT_FALSE(p.panel.isVisible());
    // The signal comes once for the whole press, move and release.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(p.panel.showHideAction()->text(), QStringLiteral("Show Gain Controls"));
    EXPECT_EQ(p.panel.showHideAction()->toolTip(), QStringLiteral("Show Gain Controls"));
}

TEST(FloatingPanel, PressesOutsideTheHeaderPassAndWithoutTheGlyphItsCornerDrags)
{
    Panel p;
    p.panel.show();
    {
        const QPoint body(150, 100);
        // Built here instead of through mouse(), because the test needs the event afterwards. A
        // QMouseEvent starts out accepted, so false means that the panel ignored it.
        QMouseEvent press(QEvent::MouseButtonPress, body, p.panel.mapToGlobal(body), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&p.panel, &press);
        EXPECT_FALSE(press.isAccepted()) << "the body's press belongs to the controls below";
        mouse(p.panel, QEvent::MouseButtonRelease, body);
    }
    {
        // This point lies in the header, so only the button differs from a press that drags.
        const QPoint right(150, 10);
        QMouseEvent press(QEvent::MouseButtonPress, right, p.panel.mapToGlobal(right), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&p.panel, &press);
        EXPECT_FALSE(press.isAccepted());
    }
    p.panel.setCloseButtonVisible(false);
    const QPoint where = p.panel.pos();
    // (290, 10) lies within the glyph's square, so with the glyph on, this press would close the
    // panel.
    mouse(p.panel, QEvent::MouseButtonPress, {290, 10});
    moveTo(p.panel, p.panel.mapToGlobal(QPoint(250, 30)));
    mouse(p.panel, QEvent::MouseButtonRelease, {250, 30});
    // The panel follows the pointer from (290, 10) to (250, 30), that is by (-40, 20). The release
    // is sent at another screen point, since the panel has moved by then, and must not drag it
    // further.
    EXPECT_EQ(p.panel.pos(), where + QPoint(-40, 20));
    EXPECT_TRUE(p.panel.isVisible());
}

TEST(FloatingPanel, TheActionSaysWhatItWillDo)
{
    Panel p;
    QAction* action = p.panel.showHideAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), QStringLiteral("toggleShowHideAction"));
    // The text names what the next trigger does, so a hidden panel offers to show itself.
    EXPECT_EQ(action->text(), QStringLiteral("Show Gain Controls"));
    EXPECT_FALSE(action->icon().isNull());
    action->trigger();
    EXPECT_TRUE(p.panel.isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Hide Gain Controls"));
    action->trigger();
    EXPECT_FALSE(p.panel.isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Show Gain Controls"));
}

TEST(FloatingPanel, HidesWhileTheProgramIsInactive)
{
    const struct
    {
        const char* name;
        bool visibleBefore;
        bool deactivateFirst;
        // Compared only when deactivateFirst is set, so the last case does not use it.
        bool visibleAfterDeactivation;
        bool visibleAfterActivation;
    } cases[] = {
        {"visible panel hides and comes back", true, true, false, true},
        {"hidden panel stays hidden", false, true, false, false},
        {"activation before any deactivation shows nothing", false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new panel for each case, so nothing remembered from an earlier deactivation carries
        // over.
        Panel p;
        p.panel.setVisible(c.visibleBefore);
        if (c.deactivateFirst)
        {
            p.panel.slotActivationChanged(false);
            EXPECT_EQ(p.panel.isVisible(), c.visibleAfterDeactivation);
        }
        // Activation brings back only a panel that the deactivation hid; one that was hidden
        // before stays so.
        p.panel.slotActivationChanged(true);
        EXPECT_EQ(p.panel.isVisible(), c.visibleAfterActivation);
    }
}

TEST(FloatingPanel, LeavesRoomForItsHeaderAndKeepsTheGripInTheCorner)
{
    Panel p;
    // Read after initPanel but before the first show, so the differences below are what showing
    // adds: 20 pixels at the top and 5 at the bottom.
    const QMargins before = p.panel.panelLayout()->contentsMargins();
    p.panel.show();
    const QMargins after = p.panel.panelLayout()->contentsMargins();
    EXPECT_EQ(after.top(), before.top() + 20);
    EXPECT_EQ(after.bottom(), before.bottom() + 5);
    p.panel.setSizeGripVisible(false);
    EXPECT_FALSE(p.panel.isSizeGripVisible());
}
