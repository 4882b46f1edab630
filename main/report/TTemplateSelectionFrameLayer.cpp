/*
 * Keeps a list of frames with a colour for each and serves both painting and hit testing from it.
 * Both take their geometry from frameRect, so a handle is hit where it is drawn. Frames are
 * painted first to last and tested last to first, so the frame drawn on top wins.
 */
#include "report/TTemplateSelectionFrameLayer.h"

#include <QPainter>

TTemplateSelectionFrameLayer::TTemplateSelectionFrameLayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_PaintUnclipped);
    // Move events then arrive without a pressed button too.
    setMouseTracking(true);
}

void TTemplateSelectionFrameLayer::addFrame(const QRect& frame, const QColor& colour)
{
    // The two lists run in parallel: paintEvent reads both with one index, so they must grow and
    // empty together.
    mFrames.append(frame);
    mColours.append(colour);
    update();
}

void TTemplateSelectionFrameLayer::clearFrames()
{
    mFrames.clear();
    mColours.clear();
    update();
}

QRect TTemplateSelectionFrameLayer::frameRect(const QRect& frame, int part)
{
    // The outline lies one pixel outside the item. A frame at (10, 20) sized 100 x 50 gives (9,
    // 19) sized 102 x 52; its top-left handle starts at (6, 16), its bottom-right one at (108,
    // 68), each 7 pixels square and centred on the outline.
    const QRect r = frame.adjusted(-1, -1, 1, 1);
    const int x = r.x();
    const int y = r.y();
    const int w = r.width();
    const int h = r.height();
    auto square = [](int left, int top) { return QRect(left - 3, top - 3, 7, 7); };
    switch (part)
    {
    case 1:
        return frame;
    case 2:
        return square(x, y);
    case 3:
        return square(x + w / 2, y);
    case 4:
        return square(x + w, y);
    case 5:
        return square(x, y + h / 2);
    case 6:
        return square(x + w, y + h / 2);
    case 7:
        return square(x, y + h);
    case 8:
        return square(x + w / 2, y + h);
    case 9:
        return square(x + w, y + h);
    case 10:
        return r;
    default:
        return QRect(0, 0, 0, 0);
    }
}

Qt::CursorShape TTemplateSelectionFrameLayer::cursorForPart(int part)
{
    switch (part)
    {
    // Diagonally opposite corners resize along the same line and share a cursor.
    case 2:
    case 9:
        return Qt::SizeFDiagCursor;
    case 3:
    case 8:
        return Qt::SizeVerCursor;
    case 4:
    case 7:
        return Qt::SizeBDiagCursor;
    case 5:
    case 6:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

int TTemplateSelectionFrameLayer::hitTest(const QPoint& point, const QRect& frame)
{
    // Handles overlap the frame area, so part 10 has to be tried last. Where handles of a tiny
    // frame overlap, the lower number wins.
    for (int part = 2; part <= 10; ++part)
        if (frameRect(frame, part).contains(point))
            return part;
    return 0;
}

int TTemplateSelectionFrameLayer::hitTestAll(const QPoint& point, int* index) const
{
    for (int i = int(mFrames.size()) - 1; i >= 0; --i)
    {
        const int part = hitTest(point, mFrames.at(i));
        if (part != 0)
        {
            if (index)
                *index = i;
            return part;
        }
    }
    if (index)
        *index = -1;
    return 0;
}

void TTemplateSelectionFrameLayer::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    for (int i = 0; i < mFrames.size(); ++i)
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
        painter.setPen(QPen(mColours.at(i), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frameRect(mFrames.at(i), 10));
        for (int part = 2; part <= 9; ++part)
            painter.fillRect(frameRect(mFrames.at(i), part), Qt::cyan);
    }
}
