// Editors of the dose-response quantities: plain line edits that accept positive numbers with at most four
// decimals, scientific notation allowed.
#pragma once

#include <QItemDelegate>

class QDoubleValidator;

class TQtyDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TQtyDelegate(QObject* parent = nullptr);
    ~TQtyDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    // Shared by every editor.
    QDoubleValidator* mValidator = nullptr;
};
