// A sample group run through one analysis method: one analysed item per item of the source group, each
// with its sub-regions of the method's regions and its metric value.
#pragma once

#include "model/TGroup.h"
#include "regions/TRegionManager.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class TAnalysedGroupItem;
class TRunItem;
class TGroupPlaceholder;
class THeatMapGroup;
class TInstrumentSettingsModel;
class TMethodPlaceholder;
class TRegion;
class TStatItemModel;

class TAnalysedGroup : public TGroup
{
    Q_OBJECT

public:
    TAnalysedGroup();
    // A copy of the display values, items and their sub-regions, bound to the same group and method.
    TAnalysedGroup(const TAnalysedGroup& source);
    ~TAnalysedGroup() override;

    TObjectItem* clone() const override;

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
    TAnalysedGroupItem* currentItem() const;
    // Only the group's own items are taken; anything else clears the current item.
    void setCurrentItem(TGroupItem* item);
    QString methodName() const;
    // The heat-map sector whose values the plate shows for this group; null shows the group's own.
    THeatMapGroup* selectedSector() const;
    void setSelectedSector(THeatMapGroup* sector);
    // The statistics and instrument settings tables of the group's items.
    TStatItemModel* statModel() const { return mStatModel; }
    TInstrumentSettingsModel* settingsModel() const { return mSettingsModel; }
    bool isGroupCompatible(const TGroup* group) const;
    // False, with a warning, for a method older than 2 on runs of program versions above 3; false, silently,
    // when a run of the source group lacks a required parameter.
    bool isMethodCompatible(const TAnalysisMethod* method) const;

    bool useRatio() const { return mUseRatio; }
    bool isChanged() const { return mChanged; }
    void setChanged(bool changed)
    {
        mChanged = changed;
        if (changed)
            noteChange();
    }
    // Something the items' values depend on changed: values computed ahead of the recomputation are stale.
    void noteChange() { ++mChangeSerial; }
    bool isDisplayChanged() const { return mDisplayChanged; }
    void setDisplayChanged(bool changed) { mDisplayChanged = changed; }
    double controlMean() const { return mControlMean; }
    // Every item's metric and response, the dose-response points and, when the group model fits curves,
    // the curve through them.
    void recompute() override;
    // The region words of the items whose regions changed, item by item until budgetMs have passed: true
    // when none is left, so that the recomputation after it is short.
    bool refreshRegionWords(qint64 budgetMs);
    // For a changed group, the items' values (and the region words they need) for the next recomputation,
    // at least one item a call, more until budgetMs have passed: true when none is left, so that the
    // recomputation only combines them. A change meanwhile has the items computed again.
    bool computeItemsInSlices(qint64 budgetMs);
    // What work over a large group does in one event-loop turn before it lets the window go on.
    static constexpr qint64 kSliceMs = 15;
    void recomputeIfChanged() override;

    // The dose-response curve: all 0 until a fit succeeded.
    virtual void resetCurve();
    virtual bool inhibition() const;
    virtual void setInhibition(bool inhibition);
    virtual double responseLevel() const;
    virtual void setResponseLevel(double level);
    virtual double icValue() const;
    virtual double doseForInhibition(double response) const;
    virtual double doseForActivation(double response) const;
    virtual double curveValue(double dose) const;
    virtual double lowDoseResponse() const;
    virtual double highDoseResponse() const;
    virtual double midpoint() const;
    // Takes the result of a fit: low- and high-dose responses and the midpoint dose.
    void setCurve(bool fitted, double lowDoseResponse, double highDoseResponse, double midpoint);
    bool isFitted() const { return mFitted; }
    QList<QPointF> curvePoints() const { return mCurvePoints; }

    // Writes the runs with their sub-region lists as one chained FCS 3.0 file or as one file per run
    // ("<base>/<base>-N.fcs", FCS 3.0 or 2.0); option 1 keeps the spill-over in "ZRV$SPILLOVER". 0, or -1 with a
    // trace line.
    int exportFcs(const QString& path, bool fcs3, bool onePerRun, int option);

    double referenceValue() const override;
    double rangeTop() const override;
    double rangeBottom() const override;
    void setReferenceValue(double value) override;
    void setRangeTop(double value) override;
    void setRangeBottom(double value) override;

signals:
    void signalSavingProgress(int item);
    void signalProgressText(const QString& text);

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
    void slotUpdateAllSubRegionsFromKeyword();
    void slotClearAllSubRegions();
    void slotFindAllSubRegions(const TRegion* region, TSubRegionList& list);
    void slotCheckIfAllSubRegionsAreGlobal(const TRegion* region, bool& global);
    void slotAnalysisMethodDestroyed();
    void slotGroupDestroyed();

private:
    void markAllRegionsDirty();
    void disconnectMethod();
    TAnalysedGroupItem* appendItemFor(const TGroupItem& source);
    static void readStoredSubRegions(TAnalysedGroupItem* item);
    void computeResponses();
    void fitCurve();
    void refreshModels();

    QPointer<TGroup> mSourceGroup;
    TStatItemModel* mStatModel = nullptr;
    TInstrumentSettingsModel* mSettingsModel = nullptr;
    QPointer<TGroupPlaceholder> mGroupPlaceholder;
    QPointer<TMethodPlaceholder> mMethodPlaceholder;
    TAnalysisMethod* mMethod = nullptr;
    QPointer<TAnalysedGroupItem> mCurrentItem;
    QPointer<THeatMapGroup> mSelectedSector;
    QList<QPointF> mCurvePoints;
    bool mInhibition = true;
    double mResponseLevel = 50.0;
    bool mFitted = false;
    double mIcValue = 0.0;
    double mLowDoseResponse = 0.0;
    double mHighDoseResponse = 0.0;
    double mMidpoint = 0.0;
    double mReferenceValue = 0.0;
    double mRangeTop = 100.0;
    double mRangeBottom = 0.0;
    double mSpareDisplayValue = 0.0;
    bool mUseRatio = false;
    double mControlMean = 0.0;
    bool mChanged = false;
    bool mDisplayChanged = false;

private:
    // An item's value computed ahead, with the run and events it was computed on.
    struct TComputedAhead
    {
        QPointer<TAnalysedGroupItem> item;
        TRunItem* run = nullptr;
        int events = 0;
        double value = 0.0;
    };
    static void computeItem(TAnalysedGroupItem* item);
    // The item's entry while nothing changed since it was computed, else null.
    const TComputedAhead* computedAhead(const TAnalysedGroupItem* item) const;
    QList<TComputedAhead> mComputedAhead;
    quint64 mChangeSerial = 0;
    quint64 mAheadSerial = 0;
};
