// Paints a plate cell: the background, the well as a circle, blue when the well is marked for acquisition,
// and a thin cell frame.
#pragma once

#include "acq/TTrovlaneCellDelegate.h"

class TTrovlanePlateDelegate : public TTrovlaneCellDelegate
{
    Q_OBJECT
public:
    explicit TTrovlanePlateDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The pen of a well's circle.
    static QColor wellOutline() { return QColor::fromHsv(220, 0, 178); }
    // The fill of a marked well.
    static QColor markedFill();
    // True when the cell is marked in its table, or selected in a single-selection table.
    static bool isMarked(const QStyleOptionViewItem& option, const QModelIndex& index);
};
