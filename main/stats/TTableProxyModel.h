// The current group of the analysis workspace as a plate: 8 x 12 wells, or the rack of ten tubes in a
// 3 x 7 grid. Cells carry the group items; the view's delegate paints them.
#pragma once

#include "kit/TWellLocation.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class TGroup;
class TGroupItem;
class TObjectItem;

// Set it up in this order: setDimensions, setGroupModel, then the root group, because each of the
// first two can drop what the later ones set.
class TTableProxyModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TTableProxyModel(QObject* parent = nullptr);
    ~TTableProxyModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

    virtual void setDimensions(int rows, int columns);
    virtual QAbstractItemModel* groupModel() const;
    virtual void setGroupModel(QAbstractItemModel* model);
    virtual TGroup* rootGroup() const;
    virtual TWellLocation wellLocation(int row, int column) const;
    virtual TGroupItem* itemAt(const QModelIndex& index) const;
    // Without a group the root group is asked. A given group is read with the same cell mapping,
    // which lets the delegate query each sector's own group.
    virtual TGroupItem* itemAt(int row, int column, TGroup* group = nullptr) const;
    // The cell of a group item given by its index in the group model; invalid when it has none.
    virtual QModelIndex mapFromSource(const QModelIndex& sourceIndex) const;

    // The signals go out even when the mode stays the same.
    void setTubeMode(bool on);
    bool isTubeMode() const { return mTubeMode; }

signals:
    void signalUpdateView();
    // This signal and the next hide the base class's signals of the same names. The group model's
    // own are connected straight to them, while beginResetModel still emits the base version.
    void layoutAboutToBeChanged();
    void modelAboutToBeReset();

public slots:
    virtual void slotGroupChanged();
    virtual void slotDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    virtual void slotModelReset();
    virtual void slotLayoutChanged();
    virtual void slotRowsInserted(const QModelIndex& parent, int first, int last);
    virtual void slotRowsRemoved(const QModelIndex& parent, int first, int last);
    virtual void slotSetRootIndex(const QModelIndex& index);
    virtual void slotSetRootGroup(TGroup* group);
    virtual void slotGroupModelDeleted();
    virtual void slotRootGroupDeleted();

private:
    void announceAllCells();
    bool hasTubes() const;
    bool hasWells() const;
    static int tubeAt(int row, int column);

    // Neither pointer owns its object. Both turn null when it is deleted, so methods test them
    // before use.
    QPointer<QAbstractItemModel> mGroupModel;
    QPointer<TGroup> mRootGroup;
    // The label lists follow the plate dimensions, not the tube grid.
    QStringList mRowLabels;
    QStringList mColumnLabels;
    // Owned here and shared by all cells that have no item.
    TObjectItem* mPlaceholder = nullptr;
    // The plate size only: in tube mode rowCount and columnCount give 3 and 7, and these values
    // stay for the return to the plate.
    int mRowCount = 8;
    int mColumnCount = 12;
    bool mTubeMode = false;
};
