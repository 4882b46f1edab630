// A stretchable picture of the widget style cut into a start slice, a one-pixel middle slice and an end slice.
#pragma once

#include "kit/TCachedPixmap.h"

class QPainter;
class QRect;

class TCachedPixmap3 : public TCachedPixmap
{
    Q_OBJECT
public:
    QPixmap start;
    QPixmap middle;
    QPixmap end;

    // Cuts a horizontally stretchable picture: the first `startWidth` columns, the column at `middleAt`,
    // and the last `endWidth` columns.
    void cutColumns(const QPixmap& picture, int startWidth, int middleAt, int endWidth);
    // The same for a vertically stretchable picture, by rows.
    void cutRows(const QPixmap& picture, int startHeight, int middleAt, int endHeight);

    // Start slice at the top-left, middle tiled across the rest, end slice against the far edge.
    void drawHorizontal(QPainter& painter, const QRect& rect) const;
    void drawVertical(QPainter& painter, const QRect& rect) const;
};
