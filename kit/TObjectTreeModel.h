// The single-column item model over a tree of object items: sibling-unique names and one anchor index,
// the item the user last made current.
#pragma once

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class TObjectItem;

class TObjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TObjectTreeModel(QObject* parent = nullptr);
    ~TObjectTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

    virtual void setHeaderLabels(const QStringList& labels);
    virtual void insertTopLevelItem(int row, TObjectItem* item);
    virtual bool appendRow(const QModelIndex& parent = QModelIndex());
    virtual bool insertRow(int row, const QModelIndex& parent = QModelIndex());
    // Destroys the items of the indexes; an item already gone with an ancestor is skipped.
    virtual void deleteItems(const QModelIndexList& indexes);
    virtual QModelIndex anchorIndex() const;
    virtual void setAnchorIndex(const QModelIndex& index);

    TObjectItem* rootItem() const { return mRoot; }
    TObjectItem* topLevelItem(int row) const;
    TObjectItem* itemFromIndex(const QModelIndex& index) const;
    QObject* parentObject(const QModelIndex& index) const;
    QModelIndex indexForItem(const TObjectItem* item, int column = 0) const;
    void appendTopLevelItem(TObjectItem* item);
    // The caller owns the item taken out.
    TObjectItem* takeTopLevelItem(int row);
    TObjectItem* removeTopLevelItem(TObjectItem* item);
    // The name, or the name with the first free "-n", among the children of the parent item (null: the
    // top level); empty when no free name was found.
    QString uniqueName(const QString& name, const TObjectItem* parentItem) const;

    // Told by the items of the tree.
    void beginInsertItemRows(TObjectItem* parent, int first, int last);
    void endInsertItemRows();
    void beginRemoveItemRows(TObjectItem* parent, int first, int last);
    void endRemoveItemRows();
    void itemDataChanged(TObjectItem* item);

signals:
    void signalAnchorIndexChanged(const QModelIndex& newAnchor, const QModelIndex& oldAnchor);

private:
    TObjectItem* mRoot;
    QPersistentModelIndex mAnchorIndex;
    QString mHeaderText;
};
