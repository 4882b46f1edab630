// Paints the instrument settings table: numbers with their decimal points in line, texts on one line, and a
// line above and below a selected cell instead of a selection fill. Nothing else is drawn.
#pragma once

#include <QItemDelegate>
#include <QPointer>

#include <QStandardItemModel>

class TInstrumentSettingsDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TInstrumentSettingsDelegate(QObject* parent = nullptr);

    QStandardItemModel* model() const { return mModel; }
    void setModel(QStandardItemModel* model) { mModel = model; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void drawFocus(QPainter*, const QStyleOptionViewItem&, const QRect&) const override {}

private:
    QPointer<QStandardItemModel> mModel;
};
