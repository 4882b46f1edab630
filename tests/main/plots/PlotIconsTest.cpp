#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

namespace
{
// Whether any pixel of the picture is drawn (an all-transparent picture would be a silent blank button).
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(PlotIcons, EveryCompiledInPictureLoadsAtItsSize)
{
    struct Picture
    {
        const char* path;
        int side;
    };
    const Picture pictures[] = {
        {":/Auvelle/zoomi_32x32.png", 32},  {":/Auvelle/zoomi_24x24.png", 24},  {":/Auvelle/zoomi_16x16.png", 16},
        {":/Auvelle/forms_32x32.png", 32},  {":/Auvelle/forms_24x24.png", 24},  {":/Auvelle/forms_16x16.png", 16},
        {":/Auvelle/mixing_32x32.png", 32}, {":/Auvelle/mixing_24x24.png", 24}, {":/Auvelle/mixing_16x16.png", 16},
        {":/Auvelle/table_32x32.png", 32},  {":/Auvelle/table_24x24.png", 24},  {":/Auvelle/table_16x16.png", 16},
        {":/IconShock/colors_32.png", 32},  {":/IconShock/colors_24.png", 24},  {":/IconShock/colors_16.png", 16},
        {":/Auvelle/ZoomUnchecked.png", 32}, {":/Auvelle/ZoomChecked.png", 32},
        {":/Cursors/ZoomIn.png", 32},       {":/Cursors/ZoomOut.png", 32},
    };
    for (const Picture& picture : pictures)
    {
        SCOPED_TRACE(picture.path);
        const QPixmap pixmap(QString::fromLatin1(picture.path));
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(picture.side, picture.side));
        EXPECT_TRUE(hasInk(pixmap.toImage()));
    }
}

TEST(PlotIcons, CheckedAndUncheckedZoomButtonsDiffer)
{
    EXPECT_NE(QPixmap(QStringLiteral(":/Auvelle/ZoomChecked.png")).toImage(),
              QPixmap(QStringLiteral(":/Auvelle/ZoomUnchecked.png")).toImage());
    EXPECT_NE(QPixmap(QStringLiteral(":/Cursors/ZoomIn.png")).toImage(),
              QPixmap(QStringLiteral(":/Cursors/ZoomOut.png")).toImage());
}

// The plotter masks each zoom cursor with a one-bit copy of itself: the lens outline at the hot spot's
// ring must stay, the empty corner must become transparent, or the cursor shows as a black square.
TEST(PlotIcons, ZoomCursorsMaskedWithThemselvesKeepOnlyTheirDrawing)
{
    for (const char* path : {":/Cursors/ZoomIn.png", ":/Cursors/ZoomOut.png"})
    {
        SCOPED_TRACE(path);
        QPixmap pixmap(QString::fromLatin1(path));
        pixmap.setMask(QBitmap::fromPixmap(pixmap));
        const QImage masked = pixmap.toImage();
        EXPECT_EQ(qAlpha(masked.pixel(31, 0)), 0);
        EXPECT_EQ(qAlpha(masked.pixel(31, 31)), 0);
        EXPECT_EQ(qAlpha(masked.pixel(6, 0)), 255);      // top of the lens ring above the hot spot
        EXPECT_EQ(qAlpha(masked.pixel(6, 6)), 255);      // the sign's centre is the hot spot
        EXPECT_EQ(qGray(masked.pixel(6, 6)), 0);
    }
}
} // namespace
