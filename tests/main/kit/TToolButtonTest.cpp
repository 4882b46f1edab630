// The flat tool button draws its action's icon sized by its height and follows its action's visibility.
#include "kit/TStatusBar.h"
#include "kit/TToolButton.h"

#include <QAction>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

// Checks the icon geometry as a pure function of the button's height, then confirms it on a
// rendered button. Further tests tie the button's hidden state to its action and look at the
// pixels of the status bar. Widgets are drawn into images by grab, so none has to be shown.
TEST(ToolButton, IconSizeAndPlaceFollowTheButtonsHeight)
{
    // The icon is centred with the odd pixel dropped: a height of 47 leaves 47 - 32 = 15, so the
    // margin is 7, and 255 leaves 127, so it is 63.
    const struct
    {
        int height;
        QRect icon;
    } cases[] = {
        {16, {0, 0, 16, 16}},  {23, {3, 3, 16, 16}},   {24, {0, 0, 24, 24}},  {31, {3, 3, 24, 24}},
        {32, {0, 0, 32, 32}},  {40, {4, 4, 32, 32}},   {47, {7, 7, 32, 32}},  {48, {0, 0, 48, 48}},
        {63, {7, 7, 48, 48}},  {64, {0, 0, 128, 128}}, {255, {63, 63, 128, 128}}, {256, {0, 0, 256, 256}},
        {511, {127, 127, 256, 256}}, {512, {240, 240, 32, 32}}, {10, {0, 0, 16, 16}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(TToolButton::iconRect(c.height), c.icon);
    }
}

TEST(ToolButton, DrawsOnlyTheIconAtItsPlace)
{
    QWidget parent;
    QPixmap red(64, 64);
    red.fill(Qt::red);
    QAction action(QIcon(red), QStringLiteral("New"));
    TToolButton button(&parent);
    button.setAction(&action);
    // At a height of 40 the icon is 32 pixels wide with a margin of 4, so it covers 4 to 35. The
    // probes below sit on its corner pixels and just outside them.
    button.setFixedSize(40, 40);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(35, 35)), QColor(Qt::red));
    EXPECT_NE(QColor(image.pixel(3, 3)), QColor(Qt::red));
    EXPECT_NE(QColor(image.pixel(36, 36)), QColor(Qt::red));
}

TEST(ToolButton, IsVisibleExactlyWhenItsActionIs)
{
    QWidget parent;
    QAction action(QStringLiteral("Delete"));
    TToolButton button(&parent);
    button.setAction(&action);
    // Asks for isHidden because the parent is never shown, which would make isVisible false in
    // every step.
    EXPECT_FALSE(button.isHidden());
    action.setVisible(false);
    EXPECT_TRUE(button.isHidden());
    action.setVisible(true);
    EXPECT_FALSE(button.isHidden());

    QAction hidden(QStringLiteral("Open"));
    // Hidden before it is attached, so setAction itself has to take over the state; no later
    // change signal will bring it.
    hidden.setVisible(false);
    TToolButton second(&parent);
    second.setAction(&hidden);
    EXPECT_TRUE(second.isHidden());
}

TEST(StatusBar, DrawsTheMessageOnWhiteAndNothingElseWithoutOne)
{
    TStatusBar bar;
    bar.resize(600, 40);
    // The part of the bar left of the logo: white without a message, with dark text when there is one.
    const auto darkPixels = [&bar]
    {
        const QImage image = bar.grab(QRect(0, 0, 300, 40)).toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    const QImage empty = bar.grab(QRect(0, 0, 300, 40)).toImage();
    EXPECT_EQ(QColor(empty.pixel(150, 20)), QColor(Qt::white));
    EXPECT_EQ(darkPixels(), 0);
    bar.showMessage(QStringLiteral("Acquisition finished"));
    // The bound is low because the number of dark pixels depends on the font the system really
    // draws with.
    EXPECT_GT(darkPixels(), 50);
    EXPECT_EQ(bar.font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(bar.font().pointSize(), 18);
}
