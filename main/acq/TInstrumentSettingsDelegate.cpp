/*
 * Draws and measures table cells from the items of the model set with setModel, telling numbers
 * from texts by the type of the display value. Without a model, paint draws nothing and sizeHint
 * falls back to the base class.
 */
#include "acq/TInstrumentSettingsDelegate.h"

#include "kit/TUtility.h"
#include "model/TInstrumentSettingsItem.h"

#include <QPainter>
#include <QStandardItemModel>

namespace
{
// Only int and double count; a value of another type, such as a string of digits, is drawn as
// text.
bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double;
}
} // namespace

TInstrumentSettingsDelegate::TInstrumentSettingsDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void TInstrumentSettingsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const QStandardItem* item = mModel ? mModel->itemFromIndex(index) : nullptr;
    // Stricter than sizeHint: an item of another class is still measured but stays blank.
    if (!dynamic_cast<const TInstrumentSettingsItem*>(item))
        return;
    const QRect rect = option.rect.adjusted(3, 0, 0, 0);
    const QVariant value = item->data(Qt::DisplayRole);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    if (isNumber(value))
        drawVariant(*painter, rect, value, 0);
    else
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value.toString());
    if (option.state & QStyle::State_Selected)
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor::fromHsv(200, 229, 255, 255), 2));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset keeps both lines near the cell's edges: in a cell from 0 to 20 they
        // run at 0.5 and 19.5.
        const QRectF line = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawLine(line.topLeft(), line.topRight());
        painter->drawLine(line.bottomLeft(), line.bottomRight());
    }
    painter->restore();
}

QSize TInstrumentSettingsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStandardItem* item = mModel ? mModel->itemFromIndex(index) : nullptr;
    if (!item)
        return QItemDelegate::sizeHint(option, index);
    const QVariant value = item->data(Qt::DisplayRole);
    // Numbers are measured by a fixed sample, so a column's width does not change with its values:
    // 5 and 12345.67 ask for the same room.
    const QString text = isNumber(value) ? QStringLiteral("000000.00E+00") : value.toString();
    const QSize size = option.fontMetrics.size(Qt::TextSingleLine, text);
    return {size.width() + 6, size.height()};
}
