// The value column of the Item Inspector's property table: text values are edited in the expression dialog
// (with the statistics of the item's analysed group to pick from), switches and everything else in place.
#pragma once

#include <QItemDelegate>
#include <QPointer>

class QTableWidget;
class TStatTemplate;
class TTemplateLayoutItem;

class TItemPropertyDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit TItemPropertyDelegate(QTableWidget* table);

    void setItem(TTemplateLayoutItem* item);
    TTemplateLayoutItem* item() const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The statistics the item's workspace offers for its bound sample; null outside an analysed group.
    static TStatTemplate* statisticsOf(const TTemplateLayoutItem* item);

private:
    bool editsInDialog(const QModelIndex& index) const;

    QTableWidget* mTable = nullptr;
    QPointer<TTemplateLayoutItem> mItem;
};
