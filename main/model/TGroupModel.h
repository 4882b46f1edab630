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
    void setCurrentGroup(TGroup* group);
    TGroupItem* currentGroupItem() const { return mCurrentGroupItem; }
    // The item's group becomes current; a pooled item is shown through its pool head. Null clears.
    void setCurrentGroupItem(TGroupItem* item);

    // A new sample group holding copies of the items, the first current; the caller adds it to the model.
    TGroup* createGroupFromItems(const QList<TGroupItem*>& items) const;
    // A new session read from the FCS file, appended at the top level and made current; null, with a trace
    // line, when the file is missing, unreadable or not read.
    TSession* openFcsFile(const QString& path);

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

    bool mCurveFitting = true;
    QPointer<TGroup> mCurrentGroup;
    QPointer<TGroupItem> mCurrentGroupItem;
};
