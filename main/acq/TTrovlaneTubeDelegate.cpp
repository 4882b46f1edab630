/*
 * Paints a rack cell in a fixed order: background, circle, label and, for tubes 11 to 16, the
 * letter. paint asks the tube model for the cell's tube and stops after the background when there
 * is none. It places the label before it draws the circle, because the circle moves or shrinks to
 * make room for the label, not the other way round. The final positions go to the geometry check
 * when that asks for them.
 */
#include "acq/TTrovlaneTubeDelegate.h"

#include "acq/TTrovlanePlateDelegate.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"
#include "kit/TGeometryCheck.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
        // Each way out must undo the save above, or the next cell would inherit this one's painter
        // state.
        painter->restore();
        return;
    }

    // The marked fill is only the starting value: unselected tubes 10 to 16 overwrite it below, so
    // on them it shows only while they are selected.
    QBrush fill = TTrovlanePlateDelegate::isMarked(option, index)
                      ? QBrush(TTrovlanePlateDelegate::markedFill())
                      : QBrush(Qt::NoBrush);
    QColor letterColor;
    if (tube > 10)
    {
        // Index 0 is tube 11, whose B gets hue 60, as S does; tube 12's W gets 180, as Q does. The
        // string must hold a letter for each of tubes 11 to 16.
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
    // The place's label stands at the lower right, whole inside the cell; the circle keeps clear of it.
    const double textLeft = cell.left() + cell.width() * 11.0 / 15.0;
    const double baseline = cell.top() + cell.height() * 9.0 / 10.0;
    const QString label = tube > 10 ? QStringLiteral("w%1").arg(tube - 10) : QString::number(tube);
    QPointF at = tube > 10 ? QPointF(textLeft + (wide ? 1.0 : -6.0), baseline + (wide ? 4.0 : 0.0))
                           : QPointF(textLeft + (wide ? 5.0 : 0.0) - (tube == 10 ? 4.0 : 0.0),
                                     baseline + (wide ? 3.0 : 0.0));
    const QFontMetricsF metrics(painter->font());
    // tightBoundingRect measures from the text's origin on the baseline, so shifting it by the
    // drawing position gives the ink as drawText will place it. From here on the two must move
    // together.
    QRectF ink = metrics.tightBoundingRect(label).translated(at);
    if (ink.right() > cell.right() - 1.0)
    {
        at.rx() -= ink.right() - (cell.right() - 1.0);
        ink.moveRight(cell.right() - 1.0);
    }
    if (ink.bottom() > cell.bottom() - 1.0)
    {
        at.ry() -= ink.bottom() - (cell.bottom() - 1.0);
        ink.moveBottom(cell.bottom() - 1.0);
    }
    QRectF circle = tubeCircle(cell);
    // The gap between the circle and the label's nearest point, less a margin of 1.5 pixels; below
    // 0 they are too close. Centre (30, 20), diameter 32 and nearest point (49, 30) give about
    // 21.5 - 16 - 1.5 = 4.
    auto clearance = [&ink](const QRectF& c) {
        const QPointF m = c.center();
        return std::hypot(m.x() - std::clamp(m.x(), ink.left(), ink.right()),
                          m.y() - std::clamp(m.y(), ink.top(), ink.bottom())) -
               c.width() / 2.0 - 1.5;
    };
    if (clearance(circle) < 0.0)
    {
        // First to the cell's left, as far as the cell allows; what still meets the label, the circle gives up.
        circle.moveLeft(std::max(cell.left() + 1.0, circle.left() + clearance(circle)));
        // Measured again, because the move may have stopped 1 pixel from the cell's left edge, or
        // gained too little on a label that lies diagonally below.
        if (const double short_ = clearance(circle); short_ < 0.0)
        {
            const QPointF middle = circle.center();
            // A shortfall of 3 on a circle 20 wide gives 20 - 6 = 14, as it counts on both sides;
            // a shortfall of 6 would give 8, so half the width, 10, is used.
            const double side = std::max(circle.width() + 2.0 * short_, circle.width() / 2.0);
            circle.setSize(QSizeF(side, side));
            circle.moveCenter(middle);
        }
    }
    painter->setBrush(fill);
    painter->setPen(QPen(TTrovlanePlateDelegate::wellOutline(), 1.0));
    painter->drawEllipse(circle);

    painter->setPen(QPen(Qt::darkGray, 1.0));
    painter->drawText(at, label);
    // For the geometry check: the label inside its cell, and clear of the circle (its inscribed square, so
    // that only a circle that runs over the label meets it).
    if (GeometryCheck::PaintedTextsWanted())
    {
        // A circle 32 wide is inset by 32 * 0.293 / 2, about 4.7, on each side.
        const double inset = circle.width() * (1.0 - M_SQRT1_2) / 2.0;
        GeometryCheck::ReportPaintedCell(option.widget, option.rect,
                                         {{QStringLiteral("\"%1\"").arg(label), ink.toAlignedRect()},
                                          {QStringLiteral("the circle of %1").arg(label),
                                           circle.adjusted(inset, inset, -inset, -inset).toRect()}});
    }
    if (tube > 10)
    {
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::darkGray));
        const QPoint middle(int(circle.center().x()), int(circle.center().y()));
        painter->drawText(middle + QPoint(-4, 3), QString(mLetters.at(tube - 11)));
    }
    painter->restore();
}
