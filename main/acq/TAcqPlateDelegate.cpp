#include "acq/TAcqPlateDelegate.h"

#include "acq/TAcqTrayView.h"

#include <QPainter>

TAcqPlateDelegate::TAcqPlateDelegate(QObject* parent) : TTrovlanePlateDelegate(parent) {}

void TAcqPlateDelegate::setTrayView(TAcqTrayView* trayView)
{
    mTrayView = trayView;
}

void TAcqPlateDelegate::drawStateCircle(QPainter* painter, const QRectF& cell, int state, bool current)
{
    QPen pen(wellOutline(), 1.0);
    QBrush brush(Qt::NoBrush);
    if (current)
        pen = QPen(QColor(Qt::blue), 2.0);
    else if (state == 3)
        brush = acquiredFill();
    else if (state != 1)
        return;
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->drawEllipse(circleRect(cell, 2.0, QPointF(0.5, 0.5)));
}

void TAcqPlateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (!mTrayView)
        return;
    const int state = mTrayView->wellState(index.row(), index.column());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, option);
    drawStateCircle(painter, option.rect, state, index == mTrayView->currentWellIndex());
    painter->restore();
}
