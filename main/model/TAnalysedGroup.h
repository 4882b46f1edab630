// A sample group run through one analysis method: one analysed item per item of the source group, each
// with its sub-regions of the method's regions and its metric value.
#pragma once

#include "model/TGroup.h"
#include "regions/TRegionManager.h"

#include <QList>
#include <QPointer>
#include <QString>

class TAnalysedGroupItem;
class TRegion;

class TAnalysedGroup : public TGroup
{
    Q_OBJECT

public:
    TAnalysedGroup();
    ~TAnalysedGroup() override;

    TRegionManager* regionManager() const override;
    TGateManager* gateManager() const override;
    TAnalysisMethod* analysisMethod() const override;

    // Rebuilds the items from the group's items; null unbinds.
    void setGroup(TGroup* group);
    TGroup* sourceGroup() const { return mSourceGroup; }
    void setAnalysisMethod(TAnalysisMethod* method);
    // Items for the source group's items that have none yet.
    void rebuildItems();
    // An item for a run no item has yet, with sub-regions read from the run's stored list; else null.
    TAnalysedGroupItem* addRun(TRunItem* run);
    TAnalysedGroupItem* itemForRun(const TRunItem* run) const;
    QList<TAnalysedGroupItem*> analysedItems() const;
    TAnalysedGroupItem* currentItem() const { return mCurrentItem; }
    // Only the group's own items are taken; anything else clears the current item.
    void setCurrentItem(TGroupItem* item);
    QString methodName() const;
    bool isGroupCompatible(const TGroup* group) const;

    bool useRatio() const { return mUseRatio; }
    bool isChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }
    bool isDisplayChanged() const { return mDisplayChanged; }
    void setDisplayChanged(bool changed) { mDisplayChanged = changed; }
    double controlMean() const { return mControlMean; }
    // Computes every item's metric and its response; the dose-response fit is not made here.
    void computeResponses();

public slots:
    void slotMethodChanged();
    void slotRegionChanged();
    void slotMethodChanging();
    void slotDisplayChanged();
    void slotAppendSubRegion(const TRegion* region);
    void slotDeleteSubRegion(const TRegion* region);
    void slotSyncSubRegion(const TRegion* region, bool forceGlobal);
    void slotSyncSubRegion(const TRegion* region);
    void slotSyncAllSubRegions();
    void slotClearAllSubRegions();
    void slotFindAllSubRegions(const TRegion* region, TSubRegionList& list);
    void slotCheckIfAllSubRegionsAreGlobal(const TRegion* region, bool& global);
    void slotAnalysisMethodDestroyed();
    void slotGroupDestroyed();

private:
    void markAllRegionsDirty();
    void disconnectMethod();
    TAnalysedGroupItem* appendItemFor(const TGroupItem& source);

    QPointer<TGroup> mSourceGroup;
    TAnalysisMethod* mMethod = nullptr;
    QPointer<TAnalysedGroupItem> mCurrentItem;
    bool mUseRatio = false;
    double mControlMean = 0.0;
    bool mChanged = false;
    bool mDisplayChanged = false;
};
