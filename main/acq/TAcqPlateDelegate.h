// Paints a plate cell of the acquisition tray: an open circle for a well still to be acquired, a filled one
// for an acquired well, a blue ring for the well being acquired, and nothing for a well not on the worklist.
#pragma once

#include "acq/TTrovlanePlateDelegate.h"

#include <QPointer>

class TAcqTrayView;

class TAcqPlateDelegate : public TTrovlanePlateDelegate
{
    Q_OBJECT
public:
    explicit TAcqPlateDelegate(QObject* parent = nullptr);

    virtual void setTrayView(TAcqTrayView* trayView);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The state circle of a cell: the current cell's blue ring, an open circle for state 1, a filled one for
    // state 3, none otherwise. The tube painter draws its circles the same way.
    static void drawStateCircle(QPainter* painter, const QRectF& cell, int state, bool current);
    // The fill of an acquired cell.
    static QColor acquiredFill() { return QColor::fromHsv(220, 178, 255); }

private:
    QPointer<TAcqTrayView> mTrayView;
};
