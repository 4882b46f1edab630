// Paints the group statistics table: numbers with their decimal points in line, no selection fill but a
// line above and below the selected cells.
#pragma once

#include <QItemDelegate>
#include <QPointer>

class TStatItemModel;

class TStatRunItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TStatRunItemDelegate(QObject* parent = nullptr);

    TStatItemModel* model() const { return mModel; }
    void setModel(TStatItemModel* model) { mModel = model; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A value cell is wide enough for its number with the decimal point where the painting puts it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void drawFocus(QPainter*, const QStyleOptionViewItem&, const QRect&) const override {}

private:
    // The text of a value cell, null for any other cell.
    QString valueText(const QModelIndex& index) const;

    QPointer<TStatItemModel> mModel;
};
