/*
 * Checks that a window region built from a picture leaves out exactly the pixels of the key
 * colour. A small hand-painted image tests the run handling, then the splash form must use such a
 * region as its mask.
 */
#include "app/TALogo.h"

#include <gtest/gtest.h>

TEST(Logo, TheKeyColoursRunsLeaveTheRegion)
{
    QImage image(6, 3, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QColor key(255, 0, 255);
    image.setPixelColor(0, 0, key);
    image.setPixelColor(1, 0, key);
    image.setPixelColor(4, 0, key);
    image.setPixelColor(5, 0, key); // a run that reaches the row's end
    for (int x = 0; x < 6; ++x)
        image.setPixelColor(x, 1, key); // a whole row
    image.setPixelColor(3, 2, key);
    const QRegion region = TALogo::RegionOf(image);
    // Starts from the full rectangle and takes out each key run: row 0 keeps only x 2 and 3, row 1
    // keeps nothing.
    QRegion expected(0, 0, 6, 3);
    expected -= QRegion(0, 0, 2, 1);
    expected -= QRegion(4, 0, 2, 1);
    expected -= QRegion(0, 1, 6, 1);
    expected -= QRegion(3, 2, 1, 1);
    EXPECT_EQ(region, expected);
}

TEST(Logo, TheSplashIsItsPictureLessTheKeyColour)
{
    TALogo logo;
    EXPECT_EQ(logo.size(), QSize(652, 429));
    EXPECT_TRUE(logo.windowFlags() & Qt::FramelessWindowHint);
    const QImage& picture = logo.Bitmap();
    ASSERT_EQ(picture.size(), QSize(652, 429));
    // The corners are see-through, the middle is not.
    EXPECT_FALSE(logo.Region().contains(QPoint(0, 0)));
    // The last pixel, since 652 by 429 ends at 651, 428.
    EXPECT_FALSE(logo.Region().contains(QPoint(651, 428)));
    EXPECT_TRUE(logo.Region().contains(QPoint(326, 214)));
    EXPECT_EQ(logo.mask(), logo.Region());
}
