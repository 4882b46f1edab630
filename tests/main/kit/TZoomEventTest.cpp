// Zoom requests: which gestures ask for one, and a window that takes it over is not maximised.
#include "kit/TZoomEvent.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ZoomEvent, OnlyTheMaximiseButtonOrACaptionDoubleClickAsks)
{
    const struct
    {
        unsigned message;
        int hitTest;
        bool zoom;
    } cases[] = {
        {kNcLeftButtonDown, kHitMaxButton, true},
        {kNcLeftButtonDoubleClick, kHitCaption, true},
        {kNcLeftButtonDown, kHitCaption, false},          // a single click on the title bar
        {kNcLeftButtonDoubleClick, kHitMaxButton, false},
        {kNcLeftButtonDown, 8, false},                    // minimise button
        {kNcLeftButtonDown, 20, false},                   // close button
        {0x0201, kHitMaxButton, false},                   // a client-area click
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.hitTest);
        EXPECT_EQ(isZoomGesture(c.message, c.hitTest), c.zoom);
    }
    EXPECT_EQ(TZoomEvent().type(), QEvent::Type(1001));
    EXPECT_FALSE(TZoomEvent().handled);
}

namespace
{
// Fits itself to its contents instead of being maximised.
class FittingWindow : public QWidget
{
public:
    int zooms = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != TZoomEvent::kType)
            return QWidget::event(event);
        ++zooms;
        static_cast<TZoomEvent*>(event)->handled = true;
        resize(123, 45);
        event->accept();
        return true;
    }
};
} // namespace

TEST(ZoomEvent, AWindowThatTakesTheZoomOverIsNotMaximised)
{
    installZoomEventFilter();
    FittingWindow fitting;
    fitting.setAttribute(Qt::WA_DontShowOnScreen);
    fitting.resize(300, 200);
    fitting.show();
    fitting.showMaximized();
    QCoreApplication::processEvents();
    // A platform that reports the maximise once more offers it once more; it is refused again.
    EXPECT_GE(fitting.zooms, 1);
    EXPECT_FALSE(fitting.isMaximized());
    EXPECT_EQ(fitting.size(), QSize(123, 45));

    QWidget plain;
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    plain.showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(plain.isMaximized()) << "a window that ignores the zoom maximises as usual";
    EXPECT_FALSE(offerZoom(&plain));
    EXPECT_FALSE(offerZoom(nullptr));
}
