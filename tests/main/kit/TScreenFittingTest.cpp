// Keeping restored and dragged windows on the screens there are.
#include "kit/TScreenFitting.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// Two screens side by side, the second one shorter.
const TScreenList kScreens = {QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
} // namespace

// Checks the placement functions with tables of rectangles and expected results, mostly against
// two screens side by side, 1000 by 800 and 800 by 600. Plain rectangles are tried first, then a
// real widget, whose geometry is changed in place. The primary screen is passed as an index and
// serves as the fallback for rectangles that lie off every screen; -1 means there is none.
TEST(ScreenFitting, ConstrainRectMovesWithoutResizing)
{
    // The rectangle at 90, 95 would end at 110 and 115, so it moves back to 80, 80. When it is
    // larger than the bounds the far edge wins: a height of 150 in 100 gives a y of 100 - 150 =
    // -50.
    const QRect bounds(0, 0, 100, 100);
    const struct
    {
        QRect r;
        QRect expected;
    } cases[] = {
        {QRect(10, 10, 20, 20), QRect(10, 10, 20, 20)},
        {QRect(-5, -7, 20, 20), QRect(0, 0, 20, 20)},
        {QRect(90, 95, 20, 20), QRect(80, 80, 20, 20)},
        {QRect(10, 10, 20, 150), QRect(10, -50, 20, 150)}, // taller: bottom-aligned
        {QRect(10, 10, 150, 20), QRect(-50, 10, 150, 20)}, // wider: right-aligned
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.r.x() << "," << c.r.y());
        EXPECT_EQ(constrainRect(c.r, bounds), c.expected);
    }
}

TEST(ScreenFitting, RectanglesMoveOntoTheScreenOfTheirCentreOrElseThePrimary)
{
    // The rectangle at x 900, 400 wide, has its centre near 1100, so it goes to the second screen
    // and starts at 1000. From x 700 the centre is near 900, so it stays on the first and moves to
    // 1000 - 400 = 600.
    const struct
    {
        const char* what;
        QRect r;
        int primary;
        QRect expected;
    } cases[] = {
        {"inside a screen", QRect(100, 100, 300, 200), 0, QRect(100, 100, 300, 200)},
        {"touching the edges", QRect(0, 0, 1000, 800), 0, QRect(0, 0, 1000, 800)},
        {"across, centre on the second", QRect(900, 100, 400, 200), 0, QRect(1000, 100, 400, 200)},
        {"across, centre on the first", QRect(700, 100, 400, 200), 0, QRect(600, 100, 400, 200)},
        {"below the second screen", QRect(1200, 500, 300, 200), 0, QRect(1200, 400, 300, 200)},
        {"off every screen", QRect(3000, 2000, 300, 200), 0, QRect(700, 600, 300, 200)},
        {"off every screen, second primary", QRect(3000, 2000, 300, 200), 1, QRect(1500, 400, 300, 200)},
        {"off every screen, no primary", QRect(3000, 2000, 300, 200), -1, QRect(3000, 2000, 300, 200)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitRectToScreens(kScreens, c.primary, c.r), c.expected);
    }
    // Without screens the rectangle comes back unchanged, even though the primary index is 0.
    EXPECT_EQ(fitRectToScreens({}, 0, QRect(5, 5, 10, 10)), QRect(5, 5, 10, 10));
}

TEST(ScreenFitting, AWindowKeepsItsHeaderWithinReach)
{
    // Only 20 pixels of the header must stay visible, so most of a window may hang outside. The
    // right limit is 1800 - 20 = 1780, the left one 20 - 300 = -280, and the lowest header
    // position on the first screen 800 - 20 = 780. The top may not go above 0, because the header
    // is there.
    const struct
    {
        const char* what;
        QRect r;
        int primary;
        QRect expected;
    } cases[] = {
        {"header fully visible", QRect(100, 100, 300, 200), 0, QRect(100, 100, 300, 200)},
        {"mostly off the right edge", QRect(1790, 100, 300, 200), 0, QRect(1780, 100, 300, 200)},
        {"mostly off the left edge", QRect(-290, 100, 300, 200), 0, QRect(-280, 100, 300, 200)},
        {"above the top", QRect(100, -10, 300, 200), 0, QRect(100, 0, 300, 200)},
        {"near the bottom", QRect(100, 790, 300, 200), 0, QRect(100, 780, 300, 200)},
        {"off every screen", QRect(5000, 5000, 300, 200), 0, QRect(980, 780, 300, 200)},
        {"off every screen, no primary", QRect(5000, 5000, 300, 200), -1, QRect(5000, 5000, 300, 200)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keepHeaderOnScreen(kScreens, c.primary, c.r, 20), c.expected);
    }
}

// Dragged so that only 10 pixels of the header remain: pushed back until 20 are visible.
TEST(ScreenFitting, ADraggedPanelKeepsTwentyPixelsOfItsHeader)
{
    const QRect dragged(990, 300, 300, 200);
    const QRect kept = keepHeaderOnScreen({QRect(0, 0, 1000, 800)}, 0, dragged, 20);
    EXPECT_EQ(kept.size(), dragged.size());
    // The intersection with the screen is the visible part; before the call it was 1000 - 990 = 10
    // pixels wide.
    EXPECT_EQ((QRect(0, 0, 1000, 800) & kept).width(), 20);
}

TEST(ScreenFitting, AWidgetIsMovedOnlyWhenItLiesOffTheScreens)
{
    QWidget w;
    w.setGeometry(100, 100, 200, 100);
    constrainToScreens(kScreens, 0, &w);
    EXPECT_EQ(w.geometry(), QRect(100, 100, 200, 100));
    // Hangs 150 pixels over the left edge, so only x has to change.
    w.setGeometry(-150, 100, 200, 100);
    constrainToScreens(kScreens, 0, &w);
    EXPECT_EQ(w.geometry(), QRect(0, 100, 200, 100));
    // Larger than its screen: as large as the screen, and on it.
    w.setGeometry(50, 50, 1200, 700);
    // The width shrinks from 1200 to 1000 and x goes to 0. The height fits, as 50 + 700 stays
    // below 800, so y and height are kept.
    constrainToScreens(kScreens, 0, &w);
    EXPECT_EQ(w.geometry(), QRect(0, 50, 1000, 700));
    // One whose least size is larger keeps its top left corner on the screen.
    w.setMinimumWidth(1100);
    w.setGeometry(300, 50, 1100, 700);
    // Qt does not let the widget become narrower than its minimum of 1100, so it cannot fit in
    // 1000. Only the corner is checked, since the right side has to overhang.
    constrainToScreens(kScreens, 0, &w);
    EXPECT_EQ(w.geometry().topLeft(), QPoint(0, 50));
    // A null widget must be ignored.
    constrainToScreens(kScreens, 0, nullptr);
    EXPECT_FALSE(availableScreenGeometries().isEmpty()); // the off-screen platform has one screen
}
