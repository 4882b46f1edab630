#include "stats/TStatRunItemDelegate.h"

#include "kit/TUtility.h"
#include "stats/TStatItem.h"
#include "stats/TStatItemModel.h"

#include <QPainter>

TStatRunItemDelegate::TStatRunItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void TStatRunItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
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
    plain.state &= ~QStyle::State_Selected;
    drawBackground(painter, plain, index);
    const QRect rect = option.rect.adjusted(4, 0, 0, 0);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    if (item->type() == TStatItem::ValueItem)
    {
        const QVariant value = item->data(Qt::DisplayRole);
        const QString text = item->data(TStatItem::kNumberFormatRole).toInt() == 3
                                 ? formatScientific(value.toDouble())
                                 : variantToText(value);
        drawNumberText(*painter, rect, text, 0);
    }
    else
    {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          item->data(Qt::DisplayRole).toString());
    }
    if (selected)
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor::fromHsv(200, 229, 255, 255), 2));
        const QRectF line = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawLine(line.topLeft(), line.topRight());
        painter->drawLine(line.bottomLeft(), line.bottomRight());
    }
    painter->restore();
}
