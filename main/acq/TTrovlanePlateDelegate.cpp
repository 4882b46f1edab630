/*
 * Draws a well in layers, background, circle, then frame, and fills the circle when isMarked says
 * so, which asks the table view named as the style option's widget. The tube delegate takes its
 * marked fill, outline colour and isMarked from here too, so a change shows in both tables.
 */
#include "acq/TTrovlanePlateDelegate.h"

#include "acq/TTrovlaneTableView.h"

#include <QPainter>

TTrovlanePlateDelegate::TTrovlanePlateDelegate(QObject* parent) : TTrovlaneCellDelegate(parent) {}

QColor TTrovlanePlateDelegate::markedFill()
{
    QColor color = QColor::fromHsv(210, 255, 255);
    color.setAlpha(200);
    return color;
}

// In extended selection a selected cell is not marked until the acquisition list holds it; without
// a table view as the option's widget nothing is marked.
bool TTrovlanePlateDelegate::isMarked(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* view = qobject_cast<const TTrovlaneTableView*>(option.widget);
    if (!view)
        return false;
    return view->isInAcquisitionList(index) || (view->selectionMode() == QAbstractItemView::SingleSelection &&
                                                (option.state & QStyle::State_Selected));
}

void TTrovlanePlateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    mLastRow = index.row();
    mLastColumn = index.column();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, option);
    painter->setBrush(isMarked(option, index) ? QBrush(markedFill()) : QBrush(Qt::NoBrush));
    painter->setPen(QPen(wellOutline(), 1.0));
    painter->drawEllipse(circleRect(option.rect, 2.0));
    // A marked well's brush would otherwise fill the whole frame rectangle.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromHsv(200, 0, 127), 0.2));
    painter->drawRect(QRectF(option.rect).adjusted(0.01, 0.01, -0.01, -0.01));
    painter->restore();
}
