/*
 * Draws from the current height() on each paint, so the line follows resizing.
 */
#include "acq/TLineWidget.h"

#include <QPainter>

TLineWidget::TLineWidget(QWidget* parent) : QWidget(parent)
{
}

void TLineWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::gray);
    painter.drawLine(0, 0, 0, height());
}
