// Paints a tube cell: the ten numbered sample tubes (tube 10, which takes the cleaning fluid, tinted) and the
// six special positions w1 to w6 with their letters; cells without a tube stay blank.
#pragma once

#include "acq/TTrovlaneCellDelegate.h"

class TTrovlaneTubeDelegate : public TTrovlaneCellDelegate
{
    Q_OBJECT
public:
    explicit TTrovlaneTubeDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // The circle of a tube cell: inset 4 pixels in a cell wider than 50, else 2.
    static QRectF tubeCircle(const QRectF& cell, QPointF shift = {});

private:
    // The letters of tubes 11 to 16.
    QString mLetters = QStringLiteral("BWSQWS");
};
