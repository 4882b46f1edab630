// The widget style: metrics, hints and rectangles, the keys and bound of the picture cache, and what its
// pictures look like when rendered.
#include "kit/TCachedPixmap3.h"
#include "kit/TDropStyle.h"

#include <QApplication>
#include <QCommonStyle>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh style, but the picture cache is static and outlives it, so SetUp()
// empties it. Without that, a key left by an earlier test could satisfy a contains() check, and
// the count of entries in the eviction test would not start from zero.
class DropStyleTest : public ::testing::Test
{
protected:
    void SetUp() override { TCachedPixmap::cache().clear(); }
    TDropStyle style;
};

// The value sits midway, 50 of 0 to 100, so a handle is expected at half its free length unless a
// test moves it. The layout direction is not set here: QStyleOption takes it from the application,
// so tests that compare left and right positions set it themselves.
QStyleOptionSlider sliderOption(Qt::Orientation orientation, QSize size, QSlider::TickPosition ticks)
{
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(0, 0), size);
    option.orientation = orientation;
    option.tickPosition = ticks;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = 50;
    option.sliderValue = 50;
    option.state = QStyle::State_Enabled;
    // Qt carries a slider's orientation twice, in the field and as a state flag, and a style may
    // read either, so the two must agree.
    if (orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// The image starts fully transparent, so the alpha of any pixel in the result comes from the
// painting alone. The tests lean on this: alpha 0 means nothing was drawn there, and a translucent
// line can be read off at its own strength.
QImage render(const std::function<void(QPainter&)>& paint, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// The button fills the whole image from its origin, so pixel coordinates in a test are also
// coordinates inside the button. Drawing has a second effect that tests use: it leaves the
// button's picture in the cache.
QImage renderButton(const QStyle& style, QSize size, QStyle::State state)
{
    QStyleOptionButton option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    return render([&](QPainter& p) { style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p); }, size);
}

// Takes a painter instead of returning an image, so that the eviction test can draw hundreds of
// tabs on one image while other tests wrap it in render().
void drawTab(const QStyle& style, QPainter& painter, QSize size, QStyle::State state)
{
    QStyleOptionTab option;
    option.rect = QRect(QPoint(0, 0), size);
    option.shape = QTabBar::RoundedNorth;
    option.state = state;
    style.drawControl(QStyle::CE_TabBarTabShape, &option, &painter);
}

// The key of an enabled, unselected tab. Only the height varies: tabKey(22) is "Tab22-no-4-H-0",
// the key that a tab 60 wide leaves in the cache, so tabs of one height and state share an entry
// whatever their width.
QString tabKey(int height)
{
    return QStringLiteral("Tab%1-no-4-H-0").arg(height);
}
} // namespace

TEST_F(DropStyleTest, ClassNameAndThemeOfTheProgram)
{
    EXPECT_STREQ(style.metaObject()->className(), "TDropStyle");
    EXPECT_STREQ(style.metaObject()->superClass()->className(), "TWinStyle");
    EXPECT_EQ(style.colorTheme(), TDropStyle::MacBlue);
    EXPECT_EQ(style.mainColor(), QColor::fromHsv(208, 255, 226, 255));
    // The eviction test below fills the cache to exactly this limit, so its heights have to change
    // together with this number.
    EXPECT_EQ(TCachedPixmap::cache().maxCost(), 200);
}

// Hue is passed in degrees, the other three as percentages of 255. 24 percent is 61.2 and gives
// 61; 50 percent is 127.5 and gives 127, where rounding would give 128.
TEST_F(DropStyleTest, PercentagesOfHsvColoursAreTruncated)
{
    const QColor colour = TDropStyle::hsvColor(180, 24, 100, 50);
    EXPECT_EQ(colour.hsvHue(), 180);
    EXPECT_EQ(colour.hsvSaturation(), 61);
    EXPECT_EQ(colour.value(), 255);
    EXPECT_EQ(colour.alpha(), 127);
}

// These metrics are asked for without an option or a widget. The last three slider metrics depend
// on the slider's size and ticks, so without an option they come out as 0; the next test passes
// one.
TEST_F(DropStyleTest, FixedPixelMetrics)
{
    const struct
    {
        QStyle::PixelMetric metric;
        int value;
    } cases[] = {
        {QStyle::PM_ButtonMargin, 10},      {QStyle::PM_ButtonDefaultIndicator, 0},
        {QStyle::PM_ComboBoxFrameWidth, 8}, {QStyle::PM_ScrollBarSliderMin, 16},
        {QStyle::PM_SliderThickness, 16},   {QStyle::PM_SliderLength, 13},
        {QStyle::PM_HeaderMargin, 3},       {QStyle::PM_FocusFrameVMargin, 4},
        {QStyle::PM_FocusFrameHMargin, 4},  {QStyle::PM_SliderControlThickness, 0},
        {QStyle::PM_SliderTickmarkOffset, 0}, {QStyle::PM_SliderSpaceAvailable, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.metric);
        EXPECT_EQ(style.pixelMetric(c.metric), c.value);
    }
    // This metric is left to the base style, whose value can differ between platforms, so it is
    // compared with the base style and not with a number.
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), style.baseStyle()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Ticks on one side of a slider 30 thick leave 23 for the control and 7 for the ticks. Ticks on
// both sides leave 18, with 6 on either side. An offset is reported only where ticks lie above or
// left of the control, so TicksBelow gives 0.
TEST_F(DropStyleTest, SliderMetricsFollowTheTickSides)
{
    const struct
    {
        Qt::Orientation orientation;
        QSize size;
        QSlider::TickPosition ticks;
        int thickness;
        int offset;
        // The length along the orientation less the handle's 13: 200 - 13 = 187 for the horizontal
        // slider and 120 - 13 = 107 for the vertical one. The ticks have no part in it.
        int space;
    } cases[] = {
        {Qt::Horizontal, {200, 30}, QSlider::TicksAbove, 23, 7, 187},
        {Qt::Horizontal, {200, 30}, QSlider::TicksBothSides, 18, 6, 187},
        {Qt::Horizontal, {200, 30}, QSlider::TicksBelow, 23, 0, 187},
        {Qt::Horizontal, {200, 30}, QSlider::NoTicks, 30, 0, 187},
        {Qt::Vertical, {30, 120}, QSlider::TicksLeft, 23, 7, 107},
        {Qt::Vertical, {30, 120}, QSlider::TicksBothSides, 18, 6, 107},
        // Thinner than the bare control: the control keeps its own thickness.
        {Qt::Horizontal, {100, 8}, QSlider::TicksAbove, 9, -1, 87},
        {Qt::Horizontal, {100, 5}, QSlider::TicksBothSides, 6, 0, 87},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " ticks " << c.ticks);
        const QStyleOptionSlider option = sliderOption(c.orientation, c.size, c.ticks);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SliderControlThickness, &option), c.thickness);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SliderTickmarkOffset, &option), c.offset);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SliderSpaceAvailable, &option), c.space);
    }
}

TEST_F(DropStyleTest, StyleHints)
{
    EXPECT_EQ(style.styleHint(QStyle::SH_EtchDisabledText), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_DitherDisabledText), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_TabBar_Alignment), 132);
    // Asked without an option or return data, the hint still answers 1; the region itself is
    // written only when a mask is passed, as in the next test.
    EXPECT_EQ(style.styleHint(QStyle::SH_FocusFrame_Mask), 1);
}

// The ring is the widget's rectangle less the same rectangle drawn in by 4 on each side. For 100 x
// 30 the hole covers x 4 to 95 and y 4 to 25, so column 3 and row 26 are the last ones inside the
// ring next to the hole.
TEST_F(DropStyleTest, FocusMaskIsARingFourPixelsWide)
{
    // An editor and a plain widget must give the same mask: the choice of which widgets get a
    // focus frame is not made here.
    for (QWidget* widget : {static_cast<QWidget*>(new QLineEdit), new QWidget})
    {
        // Both widgets exist before the loop starts; each is deleted at the end of its own turn.
        std::unique_ptr<QWidget> owner(widget);
        widget->resize(100, 30);
        QStyleHintReturnMask mask;
        QStyleOption option;
        option.initFrom(widget);
        EXPECT_EQ(style.styleHint(QStyle::SH_FocusFrame_Mask, &option, widget, &mask), 1);
        EXPECT_EQ(mask.region, QRegion(0, 0, 100, 30) - QRegion(4, 4, 92, 22));
        EXPECT_TRUE(mask.region.contains(QPoint(3, 15)));
        EXPECT_FALSE(mask.region.contains(QPoint(4, 15)));
        EXPECT_TRUE(mask.region.contains(QPoint(50, 26)));
        EXPECT_FALSE(mask.region.contains(QPoint(50, 25)));
    }
}

// The frame width m comes from the style, so the expected rectangles follow it. With m = 2 the
// contents would be drawn in by 2 and the focus rectangle by 3, which makes it (13, 23, 74, 17).
TEST_F(DropStyleTest, PushButtonAndIndicatorRectangles)
{
    const int m = style.pixelMetric(QStyle::PM_DefaultFrameWidth);
    QStyleOptionButton button;
    button.rect = QRect(10, 20, 80, 23);
    button.direction = Qt::LeftToRight;
    EXPECT_EQ(style.subElementRect(QStyle::SE_PushButtonContents, &button), button.rect.adjusted(m, m, -m, -m));
    EXPECT_EQ(style.subElementRect(QStyle::SE_PushButtonFocusRect, &button),
              QRect(10 + m + 1, 20 + m + 1, 80 - (2 * m + 2), 23 - (2 * m + 2)));

    // A bare QCommonStyle serves as the reference: indicators keep its size and height and move 2
    // to the right. Comparing against it keeps the test independent of the indicator size Qt
    // chooses.
    QCommonStyle common;
    QStyleOptionButton check;
    check.rect = QRect(0, 0, 120, 20);
    check.direction = Qt::LeftToRight;
    const QRect commonIndicator = common.subElementRect(QStyle::SE_CheckBoxIndicator, &check);
    const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &check);
    EXPECT_EQ(indicator, commonIndicator.translated(2, 0));
    EXPECT_EQ(style.subElementRect(QStyle::SE_RadioButtonIndicator, &check),
              common.subElementRect(QStyle::SE_RadioButtonIndicator, &check).translated(2, 0));
    // QRect::right() is left + width - 1. An indicator 13 wide at x = 2 therefore ends at 14, and
    // the contents begin at 24.
    EXPECT_EQ(style.subElementRect(QStyle::SE_CheckBoxContents, &check),
              QRect(indicator.right() + 10, 0, 120 - indicator.width() - 10, 20));
    // The click area is the whole widget, so a click on the text or on the empty space beside it
    // counts as well as one on the indicator.
    EXPECT_EQ(style.subElementRect(QStyle::SE_CheckBoxClickRect, &check), check.rect);
    EXPECT_EQ(style.subElementRect(QStyle::SE_RadioButtonClickRect, &check), check.rect);
}

// Only visible, right-aligned text gets a strip of its own. It is cut from the right end, and
// groove and contents share the rest. With a strip of 40, a bar 200 wide has its label at x = 160
// and a groove 160 wide.
TEST_F(DropStyleTest, ProgressBarTextStrip)
{
    QStyleOptionProgressBar bar;
    bar.rect = QRect(0, 0, 200, 20);
    bar.textVisible = true;
    bar.fontMetrics = QFontMetrics(QApplication::font());
    // The strip is sized for the widest usual text and not for the current one, so the groove
    // keeps its length while the percentage grows. It is measured with the option's font to hold
    // for any font.
    const int strip = bar.fontMetrics.horizontalAdvance(QStringLiteral("100%")) + 6;

    bar.textAlignment = Qt::AlignRight;
    EXPECT_EQ(style.subElementRect(QStyle::SE_ProgressBarLabel, &bar), QRect(200 - strip, 0, strip, 20));
    EXPECT_EQ(style.subElementRect(QStyle::SE_ProgressBarGroove, &bar), QRect(0, 0, 200 - strip, 20));
    EXPECT_EQ(style.subElementRect(QStyle::SE_ProgressBarContents, &bar), QRect(0, 0, 200 - strip, 20));
    // With any other alignment the text lies over the bar, so all three elements cover the full
    // rectangle.
    for (Qt::Alignment alignment : {Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignHCenter)})
    {
        bar.textAlignment = alignment;
        for (auto element : {QStyle::SE_ProgressBarLabel, QStyle::SE_ProgressBarGroove, QStyle::SE_ProgressBarContents})
            EXPECT_EQ(style.subElementRect(element, &bar), bar.rect);
    }
    // Hidden text reserves no strip, even when it is right-aligned.
    bar.textVisible = false;
    bar.textAlignment = Qt::AlignRight;
    EXPECT_EQ(style.subElementRect(QStyle::SE_ProgressBarLabel, &bar), bar.rect);
}

// The groove runs between the centres of the handle at its two ends. With a length of 213 and a
// handle of 13, the handle's left edge goes from 0 to 200 and its centre from 6 to 206, which are
// the first and last columns of a groove 201 long.
TEST_F(DropStyleTest, SliderGrooveAndHandle)
{
    QStyleOptionSlider horizontal = sliderOption(Qt::Horizontal, {213, 30}, QSlider::NoTicks);
    // Set explicitly because a right-to-left application would otherwise hand its direction to the
    // option and could mirror the expected positions.
    horizontal.direction = Qt::LeftToRight;
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &horizontal, QStyle::SC_SliderGroove), QRect(6, 13, 201, 5));
    // Half of the free length 200 at the middle value.
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &horizontal, QStyle::SC_SliderHandle), QRect(100, 0, 13, 30));
    EXPECT_TRUE(style.subControlRect(QStyle::CC_Slider, &horizontal, QStyle::SC_SliderTickmarks).isEmpty());

    QStyleOptionSlider vertical = sliderOption(Qt::Vertical, {31, 113}, QSlider::NoTicks);
    vertical.direction = Qt::LeftToRight;
    // At the maximum the handle takes the last 13 rows of 113, from y = 100. With upsideDown set,
    // the same value puts it at the top, y = 0.
    vertical.sliderPosition = 100;
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &vertical, QStyle::SC_SliderGroove), QRect(13, 6, 5, 101));
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &vertical, QStyle::SC_SliderHandle), QRect(0, 100, 31, 13));
    vertical.upsideDown = true;
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &vertical, QStyle::SC_SliderHandle), QRect(0, 0, 31, 13));
}

// A title takes a band as high as the font plus 6. The contents start below the band but the frame
// starts at half its height, so the frame's top line passes behind the middle of the title. With a
// font 14 high the band is 20, the frame starts at 10 and the contents at 20.
TEST_F(DropStyleTest, GroupBoxWithAndWithoutTitle)
{
    QStyleOptionGroupBox box;
    box.rect = QRect(0, 0, 200, 100);
    box.fontMetrics = QFontMetrics(QApplication::font());
    const int band = box.fontMetrics.height() + 6;

    // Without a title there is no band, and both rectangles are the whole box.
    box.text = QString();
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxContents), box.rect);
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxFrame), box.rect);

    box.text = QStringLiteral("Gates");
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxContents), QRect(0, band, 200, 100 - band));
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxFrame),
              QRect(0, band / 2, 200, 100 - band / 2));
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel),
              QRect(12, 0, box.fontMetrics.horizontalAdvance(QStringLiteral("Gates")) + 20, band));
    // A box without a check box gets an empty rectangle here, yet one with a position: x = 16,
    // which is 4 inside the label's left edge at 12. Code that uses it must test for emptiness and
    // not for a zero position.
    const QRect check = style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxCheckBox);
    EXPECT_TRUE(check.isEmpty());
    EXPECT_EQ(check.left(), 16);
}

// In proportion, a page step of 1 in a range of 100000 would give a thumb of less than one pixel
// on a bar 300 long. The style's minimum slider length of 16 takes over and keeps the thumb large
// enough to grab.
TEST_F(DropStyleTest, ScrollBarRectanglesUseTheStylesMinimumThumb)
{
    QStyleOptionSlider bar;
    bar.rect = QRect(0, 0, 16, 300);
    bar.orientation = Qt::Vertical;
    bar.minimum = 0;
    bar.maximum = 100000;
    bar.pageStep = 1;
    bar.direction = Qt::LeftToRight;
    const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(thumb.height(), 16);
    EXPECT_EQ(thumb.width(), 16);
    const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine), QRect(0, 0, 16, extent));
}

// A key holds the height of the picture and a state, not the width. Pressed and checked buttons
// share "-dn", and a button without State_Enabled gets "-ds". The picture is lower than the
// button: 23 gives 17 and 26 gives 19.
TEST_F(DropStyleTest, ButtonPictureKeysAndPill)
{
    const struct
    {
        QSize size;
        QStyle::State state;
        const char* key;
    } cases[] = {
        {{80, 23}, QStyle::State_Enabled, "Btn17-no"},
        {{80, 23}, QStyle::State_Enabled | QStyle::State_Sunken, "Btn17-dn"},
        {{80, 23}, QStyle::State_Enabled | QStyle::State_On, "Btn17-dn"},
        {{80, 23}, QStyle::State_None, "Btn17-ds"},
        {{46, 26}, QStyle::State_Enabled, "Btn19-no"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        renderButton(style, c.size, c.state);
        EXPECT_TRUE(TCachedPixmap::cache().contains(QString::fromLatin1(c.key)));
    }
    // The cast yields null both when the key is absent and when the picture is not made of three
    // slices, so the assertion has to come before the sizes are read.
    auto* slices = qobject_cast<TCachedPixmap3*>(TCachedPixmap::cache().object(QStringLiteral("Btn17-no")));
    ASSERT_NE(slices, nullptr);
    // Two ends of 8 and a middle of a single column: the middle is what fills the remaining width,
    // which is why one entry can serve buttons of different widths.
    EXPECT_EQ(slices->start.size(), QSize(8, 17));
    EXPECT_EQ(slices->middle.size(), QSize(1, 17));
    EXPECT_EQ(slices->end.size(), QSize(8, 17));

    // The pill fills R = 74 x 17 from (3, 3).
    const QImage image = renderButton(style, {80, 23}, QStyle::State_Enabled);
    // The pill covers x 3 to 76 and y 3 to 19. The three samples lie in its middle and near both
    // rounded ends, so a slice that was left out or misplaced shows up as a gap.
    EXPECT_EQ(qAlpha(image.pixel(40, 11)), 255);
    EXPECT_EQ(qAlpha(image.pixel(11, 11)), 255);
    EXPECT_EQ(qAlpha(image.pixel(70, 11)), 255);
    // One point on each side of the pill, at least one pixel clear of it; exactly 0 means that no
    // shadow or soft edge reaches that far.
    for (QPoint outside : {QPoint(40, 1), QPoint(40, 21), QPoint(1, 11), QPoint(78, 11)})
        EXPECT_EQ(qAlpha(image.pixel(outside)), 0) << outside.x() << "," << outside.y();
}

// Unlike a push button, a checked box keeps the "-no" key; being pressed is what changes the state
// to "-dn", shown here on the radio button. Both pictures are 14 high for a rectangle of 13.
TEST_F(DropStyleTest, CheckBoxPictureKey)
{
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 13, 13);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    render([&](QPainter& p) { style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p); }, {16, 16});
    EXPECT_TRUE(TCachedPixmap::cache().contains(QStringLiteral("Chk14-no")));
    option.state = QStyle::State_Enabled | QStyle::State_Sunken;
    render([&](QPainter& p) { style.drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &p); }, {16, 16});
    EXPECT_TRUE(TCachedPixmap::cache().contains(QStringLiteral("Rad14-dn")));
}

// Selection is part of the key, "-dn" against "-no", so both looks can be cached side by side. The
// sample is taken in the middle column of the lower half; its hue must lie around the theme's 208,
// while a saturation below 10 of 255 counts as grey.
TEST_F(DropStyleTest, SelectedTabShowsTheThemeWhereOthersAreGrey)
{
    const QSize size(60, 22);
    const QImage selected =
        render([&](QPainter& p) { drawTab(style, p, size, QStyle::State_Enabled | QStyle::State_Selected); }, size);
    const QImage plain = render([&](QPainter& p) { drawTab(style, p, size, QStyle::State_Enabled); }, size);
    EXPECT_TRUE(TCachedPixmap::cache().contains(QStringLiteral("Tab22-dn-4-H-0")));
    EXPECT_TRUE(TCachedPixmap::cache().contains(QStringLiteral("Tab22-no-4-H-0")));
    const QColor blue = selected.pixelColor(30, 16);
    const QColor grey = plain.pixelColor(30, 16);
    EXPECT_GE(blue.hsvHue(), 180);
    EXPECT_LE(blue.hsvHue(), 240);
    EXPECT_GT(blue.hsvSaturation(), 80);
    EXPECT_LT(grey.hsvSaturation(), 10);
}

TEST_F(DropStyleTest, DisabledButtonIsLighter)
{
    const QImage enabled = renderButton(style, {80, 23}, QStyle::State_Enabled);
    const QImage disabled = renderButton(style, {80, 23}, QStyle::State_None);
    // One sample in the upper part, one in the lower part and one near the left end, all inside
    // the pill. The margin of 20 asks for a difference that can be seen, not just a rounding step.
    for (QPoint at : {QPoint(40, 8), QPoint(40, 16), QPoint(10, 12)})
        EXPECT_GT(disabled.pixelColor(at).lightness(), enabled.pixelColor(at).lightness() + 20)
            << at.x() << "," << at.y();
}

// The option says State_Enabled, but minimum equals maximum, so the style itself must switch to
// the disabled pictures. The keys prove it: thumb, groove and both arrows all carry "-ds".
TEST_F(DropStyleTest, ScrollBarWithNothingToScrollLooksDisabled)
{
    QStyleOptionSlider bar;
    bar.rect = QRect(0, 0, 200, 16);
    bar.orientation = Qt::Horizontal;
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.minimum = bar.maximum = 5;
    // Each part is drawn only on request, so all of them are asked for; otherwise some of the four
    // keys could be missing.
    bar.subControls = QStyle::SC_All;
    bar.direction = Qt::LeftToRight;
    render([&](QPainter& p) { style.drawComplexControl(QStyle::CC_ScrollBar, &bar, &p); }, {200, 16});
    auto& cache = TCachedPixmap::cache();
    for (const char* key : {"SBThm16-ds-H", "SBGrv16-ds-H", "SBArw16-ds-H-L", "SBArw16-ds-H-R"})
        EXPECT_TRUE(cache.contains(QString::fromLatin1(key))) << key;
}

TEST_F(DropStyleTest, CacheKeepsTheTwoHundredMostRecentlyUsed)
{
    auto& cache = TCachedPixmap::cache();
    // The pixels are never read, so the image is not filled. Only the cache matters here, and the
    // height of 320 has room for the tallest tab, 309.
    QImage image(12, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Each height makes one new key, so heights 10 to 209 fill the cache exactly to its limit of
    // 200 without pushing anything out.
    for (int h = 10; h < 210; ++h)
        drawTab(style, painter, {12, h}, QStyle::State_Enabled);
    EXPECT_EQ(cache.size(), 200);

    // A hit refreshes the oldest entry, so the next one in age goes instead.
    drawTab(style, painter, {12, 10}, QStyle::State_Enabled);
    EXPECT_EQ(cache.size(), 200);
    // Height 210 is one entry too many. Since 10 has just been used again, 11 is now the oldest
    // and has to go, while 12 stays.
    drawTab(style, painter, {12, 210}, QStyle::State_Enabled);
    EXPECT_TRUE(cache.contains(tabKey(10)));
    EXPECT_FALSE(cache.contains(tabKey(11)));
    EXPECT_TRUE(cache.contains(tabKey(12)));

    for (int h = 211; h < 310; ++h)
        drawTab(style, painter, {12, h}, QStyle::State_Enabled);
    EXPECT_EQ(cache.size(), 200);
    // 99 more went out oldest first: 12 to 110; the refreshed 10 is younger than all of them.
    EXPECT_FALSE(cache.contains(tabKey(110)));
    EXPECT_TRUE(cache.contains(tabKey(111)));
    EXPECT_TRUE(cache.contains(tabKey(10)));
    EXPECT_TRUE(cache.contains(tabKey(309)));
}

// The window background is a small tile that is repeated, so it must be set in all three colour
// groups; otherwise the stripes would vanish when a window loses the focus or is disabled.
TEST_F(DropStyleTest, EveryWindowShowsTheStripes)
{
    QPalette palette;
    style.polish(palette);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive})
    {
        const QBrush brush = palette.brush(group, QPalette::Window);
        EXPECT_EQ(brush.style(), Qt::TexturePattern);
        EXPECT_EQ(brush.texture().size(), QSize(32, 4));
        // A texture brush may hold a pixmap or an image; either way the pixels end up in an image,
        // where they can be read.
        const QImage stripes = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
        // Saturation 0 makes the first row plain white, whatever the hue; row 3 has the faint tint
        // of the other stripe.
        EXPECT_EQ(stripes.pixelColor(0, 0).rgb(), QColor::fromHsv(220, 0, 255).rgb());
        EXPECT_EQ(stripes.pixelColor(5, 3).rgb(), QColor::fromHsv(220, 10, 255).rgb());
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
}

// The focus events go to the style itself and do not name a widget, so the style has to look up
// which widget has the focus. That is why setFocus() comes before each FocusIn. The style is not
// installed on these widgets, so the test sends the events by hand.
TEST_F(DropStyleTest, FocusFrameFollowsEditorsOnly)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    // A widget has the application's focus only in an active window, and some platforms never
    // activate one. The test is then skipped, as its result would say nothing about the style.
    if (!QTest::qWaitForWindowActive(&window, 200))
        GTEST_SKIP() << "no active window on this platform";

    edit->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&style, &in);
    ASSERT_NE(style.focusFrame(), nullptr);
    EXPECT_EQ(style.focusFrame()->widget(), edit);

    // A push button is no editor, so a FocusIn for it leaves the frame where it was. Only the
    // FocusOut below takes the frame off the edit; the frame object itself stays.
    button->setFocus();
    QCoreApplication::sendEvent(&style, &in);
    EXPECT_EQ(style.focusFrame()->widget(), edit);

    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&style, &out);
    EXPECT_EQ(style.focusFrame()->widget(), nullptr);
}

TEST_F(DropStyleTest, PushButtonsLoseAutoDefault)
{
    QPushButton button;
    // Set first because a button outside a dialog has no auto-default of its own, and the check
    // would then pass without polish() doing anything.
    button.setAutoDefault(true);
    style.polish(&button);
    EXPECT_FALSE(button.autoDefault());
}

TEST(DropStyleApplication, InstalledAsTheApplicationStyle)
{
    // Only the name is kept: setStyle() deletes the style it replaces, so a pointer to the old one
    // would dangle.
    const QString previous = QApplication::style()->name();
    // On the heap, as the application takes ownership. For the same reason this test does not use
    // the fixture's style member.
    auto* style = new TDropStyle;
    QApplication::setStyle(style);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(QApplication::palette().brush(QPalette::Active, QPalette::Window).style(), Qt::TexturePattern);
    QPushButton button(QStringLiteral("Run"));
    button.setAutoDefault(true);
    // Polishing normally waits until the widget is shown; this brings it forward without opening a
    // window.
    button.ensurePolished();
    EXPECT_FALSE(button.autoDefault());
    const QImage picture = button.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Puts a style of the earlier name back and deletes this one, so that later tests do not run
    // under the style installed here.
    QApplication::setStyle(previous);
}

// The frame is drawn with translucent lines, so their alpha is what tells them apart. The top edge
// is strongest at 131, the sides are the same at 60, the bottom is weaker at 34, and the centre
// stays at 0 because the frame does not fill its inside.
TEST_F(DropStyleTest, LineEditFrameLinesHaveTheirOwnStrengths)
{
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 40, 20);
    frame.lineWidth = 1;
    frame.palette.setColor(QPalette::WindowText, Qt::black);
    const QImage image =
        render([&](QPainter& p) { style.drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &p); }, {40, 20});
    const struct
    {
        const char* line;
        QPoint at;
        int alpha;
    } cases[] = {
        {"top edge", {20, 0}, 131}, {"row below the top", {20, 1}, 60}, {"left edge", {0, 10}, 60},
        {"right edge", {39, 10}, 60}, {"inside the left edge", {1, 10}, 15}, {"inside the right edge", {38, 10}, 15},
        {"bottom edge", {20, 19}, 34}, {"inside", {20, 10}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(qAlpha(image.pixel(c.at)), c.alpha, 2) << c.line;
}

TEST_F(DropStyleTest, FocusFrameGlowsStrongerInwards)
{
    // The parent is declared first and so destroyed last. The edit and the frame leave it in their
    // own destructors, before it could try to delete objects that live on the stack.
    QWidget parent;
    QLineEdit edit(&parent);
    QFocusFrame frame(&parent);
    frame.resize(60, 30);
    QStyleOption option;
    option.rect = QRect(0, 0, 60, 30);
    const QImage image =
        render([&](QPainter& p) { style.drawControl(QStyle::CE_FocusFrame, &option, &p, &frame); }, {60, 30});
    // Holds the alpha of the ring before. After the loop it is that of row 3, where all four
    // layers overlap: the factors multiply to about 0.46, so roughly 138 is expected.
    int previous = 0;
    for (int ring = 0; ring < 4; ++ring)
    {
        const QColor glow = image.pixelColor(30, ring);
        EXPECT_GT(glow.alpha(), previous) << ring;
        previous = glow.alpha();
        // The tolerance is needed because premultiplied pixels with a low alpha store their colour
        // in few steps, which shifts the hue a little when it is read back.
        EXPECT_NEAR(glow.hsvHue(), style.mainColor().hsvHue(), 2) << ring;
    }
    // Four layers of 17, 35, 53 and 71 over each other.
    EXPECT_NEAR(previous, 255 - 255 * (238 / 255.0) * (220 / 255.0) * (202 / 255.0) * (184 / 255.0), 3);
    // The corners are cut.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), qAlpha(image.pixel(30, 0)));
    // Anything but a focus frame gets no glow.
    const QImage none =
        render([&](QPainter& p) { style.drawControl(QStyle::CE_FocusFrame, &option, &p, &edit); }, {60, 30});
    EXPECT_EQ(qAlpha(none.pixel(30, 3)), 0);
}

// Counts the pixels that are both nearly opaque and dark. An unchecked box has none, so neither
// its outline nor its background is counted and the number measures the mark alone. The mark for
// NoChange must be there but smaller than the tick.
TEST_F(DropStyleTest, CheckMarksFollowTheState)
{
    auto mark = [&](QStyle::State state)
    {
        QStyleOptionButton option;
        option.rect = QRect(2, 2, 13, 13);
        option.state = state;
        const QImage image =
            render([&](QPainter& p) { style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p); }, {18, 18});
        int dark = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                if (qAlpha(image.pixel(x, y)) > 200 && QColor(image.pixel(x, y)).lightness() < 60)
                    ++dark;
        return dark;
    };
    const int off = mark(QStyle::State_Enabled | QStyle::State_Off);
    const int on = mark(QStyle::State_Enabled | QStyle::State_On);
    const int noChange = mark(QStyle::State_Enabled | QStyle::State_NoChange);
    EXPECT_EQ(off, 0);
    EXPECT_GT(on, 10);
    EXPECT_GT(noChange, 5);
    EXPECT_LT(noChange, on);
}
