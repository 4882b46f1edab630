/*
 * Cuts a picture into two fixed ends and a one-pixel slice between them, and paints it at another
 * length by stretching only that slice. Both cuts fill the same three pixmaps, so a cut by columns
 * belongs with drawHorizontal and a cut by rows with drawVertical, and the cut comes first.
 */
#include "kit/TCachedPixmap3.h"

#include <QPainter>
#include <QRect>

void TCachedPixmap3::cutColumns(const QPixmap& picture, int startWidth, int middleAt, int endWidth)
{
    const int h = picture.height();
    start = picture.copy(0, 0, startWidth, h);
    middle = picture.copy(middleAt, 0, 1, h);
    // A picture 20 pixels wide with an endWidth of 6 gives columns 14 to 19.
    end = picture.copy(picture.width() - endWidth, 0, endWidth, h);
}

void TCachedPixmap3::cutRows(const QPixmap& picture, int startHeight, int middleAt, int endHeight)
{
    const int w = picture.width();
    start = picture.copy(0, 0, w, startHeight);
    middle = picture.copy(0, middleAt, w, 1);
    end = picture.copy(0, picture.height() - endHeight, w, endHeight);
}

void TCachedPixmap3::drawHorizontal(QPainter& painter, const QRect& rect) const
{
    painter.drawPixmap(rect.topLeft(), start);
    const int middleWidth = rect.width() - start.width() - end.width();
    // Stretching the one-pixel column is the same as tiling it, and far cheaper than a tile per pixel.
    if (middleWidth > 0)
        painter.drawPixmap(QRect(rect.left() + start.width(), rect.top(), middleWidth, middle.height()), middle,
                           middle.rect());
    // QRect::right() is left + width - 1, hence the 1: left 10, width 50 and an end 6 wide give x
    // = 54.
    painter.drawPixmap(rect.right() + 1 - end.width(), rect.top(), end);
}

void TCachedPixmap3::drawVertical(QPainter& painter, const QRect& rect) const
{
    painter.drawPixmap(rect.topLeft(), start);
    const int middleHeight = rect.height() - start.height() - end.height();
    // When the two ends already fill the height there is no middle, and the end slice, painted
    // last, covers any overlap.
    if (middleHeight > 0)
        painter.drawPixmap(QRect(rect.left(), rect.top() + start.height(), middle.width(), middleHeight), middle,
                           middle.rect());
    painter.drawPixmap(rect.left(), rect.bottom() + 1 - end.height(), end);
}
