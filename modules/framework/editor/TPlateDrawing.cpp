/*
 * Tests and clamps pixel positions against rectangles, and paints the pieces that make up the tube
 * view and the plate grid. The hit tests count all four edges of a TItemRect as inside, while
 * fills go through ToQRect, where Right and Bottom are the first pixels left unpainted. Painters
 * that change pen, brush or font save and restore the painter, so they can be called in a row, and
 * the caller's order decides what lies on top.
 */
#include "editor/TPlateDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

using Vcl::ToQColor;
using namespace PlateColours;

TItemRect PointsToRect(QPoint a, QPoint b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

bool RectsIntersect(const TItemRect& a, const TItemRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool RectHolds(const TItemRect& rect, QPoint point)
{
    return point.x() >= rect.Left && point.x() <= rect.Right && point.y() >= rect.Top && point.y() <= rect.Bottom;
}

void ConstrainMouseToGrid(int width, int height, int& x, int& y)
{
    // The inner max keeps the upper bound at 0 for an empty control, as std::clamp needs low <=
    // high. With width 200, x = -3 becomes 0 and x = 200 becomes 199.
    x = std::clamp(x, 0, std::max(0, width - 1));
    y = std::clamp(y, 0, std::max(0, height - 1));
}

QString TubeLabel(int index)
{
    return index <= 10 ? QString::number(index) : QStringLiteral("w%1").arg(index - 10);
}

namespace
{
QRect ToQRect(const TItemRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
} // namespace

void FillTubeBackground(QPainter& painter, const TTubeItem& item)
{
    painter.fillRect(ToQRect(item.FrameRect), ToQColor(item.Selected ? clSilver : Vcl::clWhite));
}

void DrawTubeOutline(QPainter& painter, const TTubeItem& item)
{
    painter.save();
    painter.setPen(QPen(ToQColor(clSilver), 1));
    painter.setBrush(Qt::NoBrush);
    const TItemRect& r = item.FrameRect;
    // With a one-pixel pen drawRect covers one pixel more than the given size, so one is taken off
    // to keep the line within the filled frame.
    painter.drawRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
    painter.restore();
}

void DrawTubeLabel(QPainter& painter, const TTubeItem& item, int rightInset)
{
    painter.save();
    const QString label = TubeLabel(item.Index);
    const QFontMetrics metrics(painter.font());
    // A rightInset of 0 or more wins; a negative one picks the default by place. With Right = 100,
    // place 1 ends its text at 93 and place 3 at 96.
    const int inset = rightInset >= 0 ? rightInset : item.Index == 1 || item.Index == 2 ? 7 : 4;
    const int right = item.FrameRect.Right - inset;
    const int bottom = item.FrameRect.Bottom - 1;
    const QRect box(right - metrics.horizontalAdvance(label), bottom - metrics.height(),
                    metrics.horizontalAdvance(label), metrics.height());
    // Filling the box first wipes what lies under the text, so a label painted twice doesn't
    // thicken.
    painter.fillRect(box, ToQColor(item.Selected ? clSilver : Vcl::clWhite));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignRight | Qt::AlignBottom, label);
    painter.restore();
}

void DrawTubeViewFrame(QPainter& painter, QSize size)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.restore();
}

void DrawTubeCircle(QPainter& painter, const TTubeItem& item, Vcl::TColor colour, const QString& letter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToQColor(colour));
    const QRect circle = ToQRect(item.CircleRect);
    painter.drawEllipse(circle.adjusted(0, 0, -1, -1));
    if (!letter.isEmpty())
    {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(circle, Qt::AlignCenter, letter);
    }
    painter.restore();
}

void DrawHeaderCell(QPainter& painter, const QRect& cell, const QString& label)
{
    painter.save();
    painter.fillRect(cell, ToQColor(clSilver));
    painter.setPen(Qt::white);
    painter.drawLine(cell.topLeft(), cell.topRight());
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(cell, Qt::AlignCenter, label);
    painter.restore();
}

void DrawWellCell(QPainter& painter, const QRect& cell, bool selected, Vcl::TColor colour)
{
    painter.save();
    painter.fillRect(cell, ToQColor(selected ? clSilver : Vcl::clWhite));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToQColor(colour));
    // The shorter side sets the diameter, so the circle stays round in any cell: 30 x 24 gives 14
    // pixels, placed from the top left.
    const int side = std::min(cell.width(), cell.height());
    painter.drawEllipse(QRect(cell.left() + 5, cell.top() + 5, side - 10, side - 10));
    painter.restore();
}
