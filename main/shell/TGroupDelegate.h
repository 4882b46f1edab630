// Draws the current item of the current group with a blue double frame.
#pragma once

#include <QItemDelegate>

class QTreeView;

class TGroupDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TGroupDelegate(QTreeView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override;
    void drawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) const override;

private:
    QTreeView* mView;
    mutable bool mFramed = false;
};
