// The aspect-ratio frame places its child by the ratio the child asks for; the image label scales its
// image in proportion and places it by its alignment.
#include "kit/TAspectRatioMixIn.h"
#include "kit/TAspectRatioWidget.h"
#include "kit/TImageWidget.h"

#include <QPainter>
#include <QPicture>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
class RatioChild : public QWidget, public TAspectRatioMixIn
{
public:
    explicit RatioChild(double ratio)
        : mRatio(ratio)
    {
    }
    double aspectRatio(QSize) override
    {
        ++asked;
        return mRatio;
    }
    void setRatio(double ratio)
    {
        mRatio = ratio;
        updateAspectRatio();
    }
    int asked = 0;

private:
    double mRatio;
};

// Where the image was drawn: the bounding box of its opaque pixels.
QRect drawnRect(TImageWidget& widget, QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        widget.paintImage(&painter, QRect(QPoint(0, 0), size));
    }
    QRect box;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

TEST(AspectRatioWidget, PlacesTheChildByItsRatioAndTheAlignment)
{
    const struct
    {
        const char* name;
        double ratio;
        QSize frame;
        int alignment;
        QRect expected;
    } cases[] = {
        {"fills for ratio 0", 0.0, {400, 200}, Qt::AlignCenter, {0, 0, 400, 200}},
        {"fills for a negative ratio", -2.0, {400, 200}, Qt::AlignCenter, {0, 0, 400, 200}},
        {"4/3 default alignment", 4.0 / 3, {400, 200}, Qt::AlignLeft | Qt::AlignTop, {0, 0, 266, 200}},
        {"4/3 centred", 4.0 / 3, {400, 200}, Qt::AlignCenter, {67, 0, 266, 200}},
        {"4/3 right", 4.0 / 3, {400, 200}, Qt::AlignRight | Qt::AlignTop, {134, 0, 266, 200}},
        {"wide child centred vertically", 4.0, {400, 200}, Qt::AlignCenter, {0, 50, 400, 100}},
        {"wide child at the bottom", 4.0, {400, 200}, Qt::AlignLeft | Qt::AlignBottom, {0, 100, 400, 100}},
        {"frame of height 0 keeps width / ratio", 2.0, {400, 0}, Qt::AlignLeft | Qt::AlignTop, {0, 0, 400, 200}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TAspectRatioWidget frame;
        frame.resize(c.frame);
        frame.setAlignment(c.alignment);
        auto* child = new RatioChild(c.ratio);
        frame.setWidget(child);
        EXPECT_EQ(child->parentWidget(), &frame);
        EXPECT_EQ(child->geometry(), c.expected);
    }
}

TEST(AspectRatioWidget, LaysOutAgainOnlyWhenAskedOrTheAlignmentChanges)
{
    TAspectRatioWidget frame;
    frame.resize(400, 200);
    auto* child = new RatioChild(4.0 / 3);
    frame.setWidget(child);
    const int asked = child->asked;
    frame.setAlignment(frame.alignment());
    EXPECT_EQ(child->asked, asked) << "the same alignment lays nothing out";
    frame.setAlignment(Qt::AlignCenter);
    EXPECT_EQ(child->geometry(), QRect(67, 0, 266, 200));

    child->setRatio(2.0);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 400, 200)) << "the child asked for a new layout";

    delete child;
    EXPECT_EQ(frame.widget(), nullptr);
    frame.updateLayout();
    EXPECT_FALSE(frame.minimumSizeHint().isValid());
}

TEST(ImageWidget, ScalesInProportionAndPlacesByItsAlignment)
{
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const struct
    {
        const char* name;
        bool stretch;
        int alignment;
        QSize widget;
        QRect expected;
    } cases[] = {
        {"stretched, centred", true, Qt::AlignCenter, {300, 300}, {0, 75, 300, 150}},
        {"not stretched, centred", false, Qt::AlignCenter, {300, 300}, {100, 125, 100, 50}},
        {"stretched, bottom right", true, Qt::AlignRight | Qt::AlignBottom, {300, 300}, {0, 150, 300, 150}},
        {"shrunk, top left", true, Qt::AlignLeft | Qt::AlignTop, {50, 100}, {0, 0, 50, 25}},
        {"not stretched, cut at the edge", false, Qt::AlignLeft | Qt::AlignTop, {60, 30}, {0, 0, 60, 30}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TImageWidget widget;
        widget.slotSetImage(image);
        widget.slotSetStretchingImage(c.stretch);
        widget.setImageAlignment(c.alignment);
        EXPECT_EQ(drawnRect(widget, c.widget), c.expected);
    }
}

TEST(ImageWidget, ShowsANewPictureForEveryChangeAndNothingWithoutAnImage)
{
    TImageWidget widget;
    EXPECT_EQ(widget.imageAlignment(), int(Qt::AlignCenter));
    EXPECT_TRUE(widget.isStretchingImage());
    widget.resize(300, 300);
    widget.slotSetImage(QImage());
    EXPECT_TRUE(drawnRect(widget, {300, 300}).isEmpty());

    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    widget.slotSetImage(image);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.resize(200, 100);
    const QPicture shown = widget.picture();
    EXPECT_EQ(shown.boundingRect(), QRect(0, 0, 200, 100));
}
