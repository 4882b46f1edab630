// The tree model of the sample and analysed groups: the current group and group item, the curve-fitting
// switch of its analysed groups, and new groups made of chosen items.
#pragma once

#include "kit/TObjectTreeModel.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"

#include <QList>
#include <QPointer>

class TAnalysedGroup;
class TAnalysisMethod;
class TAnalysedGroupList;
class THeatMapGroupList;
class TSession;

class TGroupModel : public TObjectTreeModel
{
    Q_OBJECT

public:
    explicit TGroupModel(QObject* parent = nullptr);

    // Whether analysed groups fit their dose-response curves when they recompute.
    bool isCurveFitting() const { return mCurveFitting; }
    void setCurveFitting(bool on) { mCurveFitting = on; }
    // Sets the switch and tells the current group, which then recomputes its curve.
    void setGroupFlagAndNotify(bool on);

    TGroup* currentGroup() const { return mCurrentGroup; }
    // The group and its own current item become current, the anchor following; the previous group is
    // returned. The heat-map groups stop showing when resetHeatMaps is set.
    TGroup* setCurrentGroup(TGroup* group, bool resetHeatMaps = false);
    TGroupItem* currentGroupItem() const { return mCurrentGroupItem; }
    // The item's group becomes current; a pooled item is shown through its pool head. Null clears.
    void setCurrentGroupItem(TGroupItem* item);

    // The views' click rule and keyboard moves: the item at the index decides the current group and item.
    void setAnchorIndex(const QModelIndex& index) override;
    // The base step alone: store the anchor and tell.
    virtual void storeAnchorIndex(const QModelIndex& index);
    void setDoseResponseShown(bool shown);
    bool isDoseResponseShown() const { return mDoseResponseShown; }

    // Only groups; the assay manager is told of them first.
    void insertTopLevelItem(int row, TObjectItem* item) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    virtual bool dropGroupItems(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent);
    virtual bool dropControlWells(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent);
    virtual bool dropGroup(const QMimeData* data, Qt::DropAction action, int row, int column,
                           const QModelIndex& parent);
    virtual bool dropAnalysisMethod(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent);
    // A region dropped on an analysed group of its method (or on its method row) becomes the method's
    // statistic region, within the gate of the plot it was dragged from.
    virtual bool dropRegion(const QMimeData* data, Qt::DropAction action, int row, int column,
                            const QModelIndex& parent);

    // A new empty session, appended and made current.
    TSession* newSession();
    // A new sample group holding copies of the items, the first current; the caller adds it to the model.
    // Null, with the user told why, when the items' runs differ in parameters or decade mode.
    TGroup* createGroupFromItems(const QList<TGroupItem*>& items) const;
    // Copies of the items inserted into the group from the row on, when their runs match each other and the
    // group's; false (the user told why) otherwise.
    bool addItemsToGroup(TGroup* group, int row, const QList<TGroupItem*>& items);
    // A new session read from the FCS file, appended at the top level with its analysed group, which is made
    // current; null when the file is missing or unreadable (a trace line) or not read (a trace line, and a
    // warning with the reader's reason for the user).
    TSession* openFcsFile(const QString& path);
    // The session's analysed group with the method its runs carry (else a new one); null without a method.
    TAnalysedGroup* createAnalysedGroupForSession(TSession* session);
    QString newItemBaseName() const;
    TGroup* groupFromIndex(const QModelIndex& index) const;
    TGroupItem* groupItemFromIndex(const QModelIndex& index) const;
    TAnalysedGroup* analysedGroupFromIndex(const QModelIndex& index) const;

    // The questions of use the delete commands ask. Top-level row 0 holds the workspace's hidden items.
    QList<TGroup*> topLevelGroups() const;
    // Every analysed group in the tree, in tree order.
    QList<TAnalysedGroup*> analysedGroups() const;
    // For a session, the other top-level groups holding one of its runs; empty for any other group.
    QList<TGroup*> groupsSharingRuns(TGroup* group) const;
    QList<TAnalysedGroup*> analysedGroupsUsingGroup(const TGroup* group) const;
    QList<TAnalysedGroup*> analysedGroupsUsingMethod(const TAnalysisMethod* method) const;

signals:
    void currentGroupChanged(TGroup* newGroup, TGroup* oldGroup);
    void currentGroupItemChanged(TGroupItem* newItem, TGroupItem* oldItem);

private:
    void itemRowChanged(TGroupItem* item);
    void switchGroup(TGroup* group, bool resetHeatMaps);
    void switchItem(TGroupItem* item);
    // The first mismatch among the items' runs (and the group's first run), as the user is told; empty when
    // they match.
    // Copies of the items, named like them, from the row on.
    static void insertCopies(TGroup* group, int row, const QList<TGroupItem*>& items);
    static QString itemsMismatch(const QList<TGroupItem*>& items, const TGroup* group);
    TAnalysedGroupList* analysedGroupList() const;
    THeatMapGroupList* heatMapGroupList() const;

    bool mDoseResponseShown = false;

    bool mCurveFitting = true;
    QPointer<TGroup> mCurrentGroup;
    QPointer<TGroupItem> mCurrentGroupItem;
};
