/*
 * Keeps the selection and border colours and supplies the drawing steps the cell painters build
 * on: preparePaint picks the colours for the coming paint pass, then fillBackground and circleRect
 * serve the cells' paint methods.
 */
#include "acq/TTrovlaneCellDelegate.h"

#include <QPainter>

TTrovlaneCellDelegate::TTrovlaneCellDelegate(QObject* parent) : QItemDelegate(parent)
{
    // Sets the unfocused colours, so both are valid before a table's first paint pass.
    preparePaint(false);
}

void TTrovlaneCellDelegate::setModel(QAbstractItemModel* model)
{
    mModel = model;
}

void TTrovlaneCellDelegate::preparePaint(bool tableHasFocus)
{
    mSelectionFill = tableHasFocus ? QColor::fromHsv(200, 76, 255) : QColor::fromHsv(200, 0, 216);
    mBorderColor = tableHasFocus ? QColor::fromHsv(200, 255, 255) : QColor::fromHsv(200, 0, 127);
}

void TTrovlaneCellDelegate::finishPaint() {}

void TTrovlaneCellDelegate::fillBackground(QPainter* painter, const QStyleOptionViewItem& option) const
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_Selected ? mSelectionFill : QColor(Qt::white));
    painter->drawRect(option.rect);
}

QRectF TTrovlaneCellDelegate::circleRect(const QRectF& cell, double inset, QPointF shift)
{
    // A 30 by 20 cell with inset 2 leaves 26 by 16, so the circle is 16 wide; a cell smaller than
    // its insets gives 0.
    const QRectF inner = cell.adjusted(inset, inset, -inset, -inset);
    const double side = qMax(0.0, qMin(inner.width(), inner.height()));
    QRectF circle(0.0, 0.0, side, side);
    circle.moveCenter(cell.center() + shift);
    return circle;
}
