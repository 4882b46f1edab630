// What the plate and tube tables' cell painters share: the model they paint for, the selection colours that
// follow the table's keyboard focus, and the cell background.
#pragma once

#include <QColor>
#include <QItemDelegate>
#include <QPointer>

class QAbstractItemModel;
class QPainter;

class TTrovlaneCellDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit TTrovlaneCellDelegate(QObject* parent = nullptr);

    virtual void setModel(QAbstractItemModel* model);
    // Called by the table before it paints its cells: the selection colours of a focused or unfocused table.
    virtual void preparePaint(bool tableHasFocus);
    virtual void finishPaint();

    QAbstractItemModel* model() const { return mModel; }
    QColor selectionFill() const { return mSelectionFill; }
    QColor borderColor() const { return mBorderColor; }

protected:
    // The cell in the selection fill when selected, else white, without an outline.
    void fillBackground(QPainter* painter, const QStyleOptionViewItem& option) const;
    // A circle in the cell shrunk by inset pixels, its diameter the smaller side, centred in the cell.
    static QRectF circleRect(const QRectF& cell, double inset, QPointF shift = {});

    QPointer<QAbstractItemModel> mModel;
    QColor mSelectionFill;
    QColor mBorderColor;
    mutable int mLastRow = -1;
    mutable int mLastColumn = -1;
};
