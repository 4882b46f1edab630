// Edits the analysis tree: a method's name (refusing another method's name) and the method metric.
#pragma once

#include <QItemDelegate>
#include <QPointer>

class TAnalysisMethod;

class TAnalysisItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The metric codes of the combo box entries, in order.
    static const QList<int>& comboMetrics();

public slots:
    void slotStatComboActivated(int comboIndex);

private:
    // The method whose metric the open combo box edits.
    mutable QPointer<TAnalysisMethod> mMethod;
};
