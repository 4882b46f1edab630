/*
 * Draws and measures the cells of the group statistics table. Painting and measuring both take a
 * value cell's text from valueText(), so the reserved width belongs to the string that is drawn.
 * Items are looked up in the model given to setModel(), not in the index's own model, so whoever
 * changes the view's model has to change this one with it.
 */
#include "stats/TStatRunItemDelegate.h"

#include "kit/TUtility.h"
#include "model/TStatItemModel.h"
#include "regions/TStatItem.h"

#include <QPainter>

#include <algorithm>

TStatRunItemDelegate::TStatRunItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void TStatRunItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Row 0 holds the Show check boxes; the stock painting draws them, while the drawing below has
    // no check indicator.
    if (index.row() == 0)
    {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QStandardItem* item = mModel ? mModel->itemFromIndex(index) : nullptr;
    if (!TStatItem::isStatItem(item))
        return;
    QStyleOptionViewItem plain = option;
    const bool selected = option.state & QStyle::State_Selected;
    // With the flag cleared in a copy, drawBackground() leaves out the highlight fill but still
    // paints the cell's own background.
    plain.state &= ~QStyle::State_Selected;
    drawBackground(painter, plain, index);
    const QRect rect = option.rect.adjusted(4, 0, 0, 0);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    if (item->type() == TStatItem::ValueItem)
        drawNumberText(*painter, rect, valueText(index), 0);
    else
    {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          item->data(Qt::DisplayRole).toString());
    }
    if (selected)
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor::fromHsv(200, 229, 255, 255), 2));
        // For a cell at y 20 with height 18 the lines lie at 20.5 and 37.5. The sides stay open,
        // so a selected row reads as one band.
        const QRectF line = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawLine(line.topLeft(), line.topRight());
        painter->drawLine(line.bottomLeft(), line.bottomRight());
    }
    painter->restore();
}

QString TStatRunItemDelegate::valueText(const QModelIndex& index) const
{
    const QStandardItem* item = mModel && index.row() > 0 ? mModel->itemFromIndex(index) : nullptr;
    if (!TStatItem::isStatItem(item) || item->type() != TStatItem::ValueItem)
        return QString();
    const QVariant value = item->data(Qt::DisplayRole);
    return item->data(TStatItem::kNumberFormatRole).toInt() == 3 ? formatScientific(value.toDouble())
                                                                 : variantToText(value);
}

QSize TStatRunItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    const QString text = valueText(index);
    if (text.isNull())
        return size;
    // The painting's inset, six digits before the point, the rest of the number and a margin.
    const QFontMetrics metrics(option.font);
    // "12.345" reserves six digits plus ".345 ". Without a point the whole text counts as integer
    // part and only the space is added.
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    const int width = 4 + metrics.horizontalAdvance(QStringLiteral("000000")) +
                      metrics.horizontalAdvance(text.mid(point) + QLatin1Char(' ')) + 4;
    size.setWidth(std::max(size.width(), width));
    return size;
}
