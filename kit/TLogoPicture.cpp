/*
 * Paints the logo on the first call, which needs a running QGuiApplication, and afterwards returns
 * implicitly shared copies of that pixmap.
 */
#include "kit/TLogoPicture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

QPixmap logoPicture()
{
    // Drawn once: a blue drop beside the maker's name.
    static const QPixmap picture = []
    {
        QPixmap pixmap(96, 24);
        // A new pixmap starts with undefined contents, so it is cleared before anything is
        // painted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath drop;
        drop.moveTo(10, 2);
        drop.cubicTo(16, 10, 19, 14, 19, 16);
        // A clockwise half turn from (19, 15) through the lowest point (10, 23) to (1, 15) forms
        // the round bottom.
        drop.arcTo(QRectF(1, 7, 18, 16), 0, -180);
        drop.cubicTo(1, 14, 4, 10, 10, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 90, 170));
        painter.drawPath(drop);
        QFont font(QStringLiteral("Verdana"));
        font.setPixelSize(16);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(30, 60, 110));
        painter.drawText(QRect(24, 0, 72, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("zarvo"));
        return pixmap;
    }();
    return picture;
}
