#include "acq/TAcqTubeDelegate.h"

#include "acq/TAcqPlateDelegate.h"
#include "acq/TAcqTrayView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "kit/TGeometryCheck.h"

#include <QFontMetricsF>
#include <QPainter>

TAcqTubeDelegate::TAcqTubeDelegate(QObject* parent) : TTrovlaneTubeDelegate(parent) {}

void TAcqTubeDelegate::setTrayView(TAcqTrayView* trayView)
{
    mTrayView = trayView;
}

void TAcqTubeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!mTrayView)
        return;
    const int tube = TTrovlaneTubeModel::tubeNumberAt(index.row(), index.column());
    const bool current = index == mTrayView->currentTubeIndex();
    if (tube >= 10)
    {
        TTrovlaneTubeDelegate::paint(painter, option, index);
        // Tube 10 is a sample tube too (and takes the cleaning fluid): its state and mark show over its tint.
        if (tube == 10)
        {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            TAcqPlateDelegate::drawStateCircle(painter, option.rect, mTrayView->tubeState(tube), current);
            painter->restore();
        }
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, option);
    if (tube > 0)
    {
        // The number over the circle: a filled circle would hide it.
        const QRectF cell = option.rect;
        TAcqPlateDelegate::drawStateCircle(painter, cell, mTrayView->tubeState(tube), current);
        painter->setPen(QPen(Qt::darkGray, 1.0));
        const QPointF at(cell.left() + cell.width() * 11.0 / 15.0, cell.top() + cell.height() * 9.0 / 10.0);
        painter->drawText(at, QString::number(tube));
        // For the geometry check: the number inside its cell.
        if (GeometryCheck::PaintedTextsWanted())
            GeometryCheck::ReportPaintedCell(
                option.widget, option.rect,
                {{QStringLiteral("\"%1\"").arg(tube),
                  QFontMetricsF(painter->font()).tightBoundingRect(QString::number(tube)).translated(at).toAlignedRect()}});
    }
    painter->restore();
}
