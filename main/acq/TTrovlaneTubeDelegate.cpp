#include "acq/TTrovlaneTubeDelegate.h"

#include "acq/TTrovlanePlateDelegate.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QPainter>

TTrovlaneTubeDelegate::TTrovlaneTubeDelegate(QObject* parent) : TTrovlaneCellDelegate(parent) {}

QRectF TTrovlaneTubeDelegate::tubeCircle(const QRectF& cell, QPointF shift)
{
    return circleRect(cell, cell.width() > 50 ? 4.0 : 2.0, shift);
}

void TTrovlaneTubeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    mLastRow = index.row();
    mLastColumn = index.column();
    const int tube = TTrovlaneTubeModel::tubeNumberAt(index.row(), index.column());
    const bool selected = option.state & QStyle::State_Selected;
    const bool wide = option.rect.width() > 50;
    const QRectF cell = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, option);
    if (tube == 0)
    {
        painter->restore();
        return;
    }

    QBrush fill = TTrovlanePlateDelegate::isMarked(option, index)
                      ? QBrush(TTrovlanePlateDelegate::markedFill())
                      : QBrush(Qt::NoBrush);
    QColor letterColor;
    if (tube > 10)
    {
        const QChar letter = mLetters.at(tube - 11);
        letterColor = QColor::fromHsv(letter == u'W' || letter == u'Q' ? 180 : 60, 250, 250, 180);
        if (!selected)
            fill = letterColor;
    }
    else if (tube == 10 && !selected)
    {
        const auto* view = qobject_cast<const TTrovlaneTubeView*>(option.widget);
        fill = view && view->isUnselectable(10) ? QColor(Qt::lightGray) : QColor::fromHsv(20, 200, 200, 180);
    }
    painter->setBrush(fill);
    painter->setPen(QPen(TTrovlanePlateDelegate::wellOutline(), 1.0));
    painter->drawEllipse(tubeCircle(cell));

    painter->setPen(QPen(Qt::darkGray, 1.0));
    const double textLeft = cell.left() + cell.width() * 11.0 / 15.0;
    const double baseline = cell.top() + cell.height() * 9.0 / 10.0;
    if (tube > 10)
    {
        painter->drawText(QPointF(textLeft + (wide ? 1.0 : -6.0), baseline + (wide ? 4.0 : 0.0)),
                          QStringLiteral("w%1").arg(tube - 10));
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::darkGray));
        const QPoint centre(int(cell.left() + cell.width() / 2), int(cell.top() + cell.height() / 2));
        painter->drawText(centre + QPoint(-4, 3), QString(mLetters.at(tube - 11)));
    }
    else
    {
        const double left = textLeft + (wide ? 5.0 : 0.0) - (tube == 10 ? 4.0 : 0.0);
        painter->drawText(QPointF(left, baseline + (wide ? 3.0 : 0.0)), QString::number(tube));
    }
    painter->restore();
}
