// The editors of the gate list: name and definition in place, the colour through the colour picker.
#pragma once

#include <QItemDelegate>

class TGate;
class TGateManager;

// Must be given a TGateListWidget as parent, since the gates are reached through it. The row of an
// index is the gate's slot number.
class TGateItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes to the gate and leaves the model alone.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Holds back clicks and keys on the colour-gate box when gates may not be modified.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TGateManager* gateManager() const;
    // Null for an invalid index, a row past the last slot or a table without a manager, so callers
    // must test the result.
    TGate* gateAt(const QModelIndex& index) const;
};
