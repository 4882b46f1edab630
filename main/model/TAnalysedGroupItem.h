// One run of an analysed group: its sub-regions for the method's regions, one region word per event, its
// pool, and the metrics that turn its gated events into one number.
#pragma once

#include "model/TGroupItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <vector>

class TGate;
class TRegion;
class TSubRegion;
class TEventListIterator;

class TAnalysedGroupItem : public TGroupItem
{
    Q_OBJECT

public:
    // A copy of the group item's name, run, position and flag, with empty sub-regions.
    explicit TAnalysedGroupItem(const TGroupItem& source);
    // A copy of another analysed item with its values; its sub-regions are copied from it once.
    TAnalysedGroupItem(const TAnalysedGroupItem& source);
    ~TAnalysedGroupItem() override;

    TObjectItem* clone() const override;

    virtual void markRegionsDirty(bool dirty);
    virtual void resetValues();
    // A value compute() gave earlier for the same inputs, the item left as compute() leaves it.
    void setComputedValue(double value);
    virtual bool isPoolHead() const;
    virtual bool isPooled() const;
    virtual TAnalysedGroupItem* poolHead() const;
    virtual QList<TAnalysedGroupItem*> poolMembers() const;

    TAnalysedGroup* analysedGroup() const override;
    TAnalysedGroupItem* asAnalysedGroupItem() override;
    TAnalysisMethod* analysisMethod() const override;
    TRegionManager* regionManager() const override;
    TGateManager* gateManager() const override;
    TSubRegionManager* subRegionManager() const override;
    quint32* eventWords() const override;
    void compute() override;
    void computeIfDirty() override;

    // Makes this item the head of a pool of the given items (itself included first); an empty list unpools.
    void setPoolMembers(const QList<TAnalysedGroupItem*>& members);
    // Uses an array owned elsewhere as the region words from now on.
    void setEventScratch(quint32* words);
    // Grows the item's own region words to the run's events; new words start empty and mark regions dirty.
    void ensureEventWords();
    bool regionsDirty() const { return mRegionsDirty; }
    // Brings the region words of the item's runs (a pool head's members) up to date one region per call, a
    // large run's region kMarkEvents events per call, so that work done in slices takes short steps rather
    // than all regions of a run at once: false when the call marked events, true once the words are up to
    // date and it did nothing.
    bool refreshRegionWordsStep();
    static constexpr int kMarkEvents = 262144;
    // Notes that the region's bits were just marked in the words for the run's events from first on, by the
    // sub-region; with no sub-region, that they no longer say whether events lie in it.
    void noteRegionMarked(const TRegion* region, const TSubRegion* subRegion, int first);
    // Whether the region's bits in the words tell, for each event from first on, what the sub-region's own
    // test with this selector would: marked by it since the region, the sub-region and the run last changed.
    // The sub-region is prepared for the run.
    bool regionBitsCurrent(const TRegion* region, const TSubRegion* subRegion, quint32 selector, int first) const;
    bool isDirty() const { return mDirty; }
    void setDirty(bool dirty);
    double value() const { return mValue; }
    double response() const { return mResponse; }
    void setResponse(double response);
    QString methodName() const;
    TAnalysedGroupItem* sourceItem() const { return mSourceItem; }
    void dropSourceItem() { mSourceItem = nullptr; }

    // The metrics, over the item's run or, for a pool head, its members' runs; 0 whenever a piece is missing.
    double computeMean(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate,
                       bool geometric);
    double computeMedian(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate,
                         bool geometric);
    double computePercentCV(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate);
    double computeCount(const TRegion* region, quint32 quadrant, const TGate* gate);
    double computeConcentration(const TRegion* region, quint32 quadrant, const TGate* gate);
    double computePercent(const TRegion* region, quint32 quadrant, const TGate* gate, const TGate* denominatorGate);
    // What a metric of the parameter (empty: none needed) within the region needs that a run of the item
    // lacks: "parameter NAME", "region NAME" or "parameter NAME of region NAME"; empty when nothing is
    // missing. A metric that lacks something is 0, which is no value.
    QString missingInput(const QString& parameter, const TRegion* region);
    // The centre of the fullest of 256 equal bins between the smallest and largest value taken.
    double computeMode(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate);

public slots:
    void slotCompensationChanged() override;

private:
    struct ParameterPlace;
    template <typename Part, typename RunStart, typename PartOf, typename Event, typename Merge>
    bool forEachTaken(const TRegion* region, quint32 quadrant, const TGate* gate, bool shared, Part& total,
                      RunStart&& runStart, PartOf&& partOf, Event&& event, Merge&& merge);
    template <typename Part, typename PartOf, typename Event, typename Merge>
    bool forEachValue(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate,
                      bool shared, Part& total, PartOf&& partOf, Event&& event, Merge&& merge);
    template <typename Event>
    bool forEachValue(const QString& parameter, const TRegion* region, quint32 quadrant, const TGate* gate,
                      Event&& event);
    bool hasRunAndRegions() const;
    void forgetRegionMarks();
    bool isLogarithmic(const QString& parameter) const;

    double mResponse = 0.0;
    double mValue = 0.0;
    bool mDirty = true;
    bool mRegionsDirty = true;
    // The region slots whose bits a step marked since the words became dirty.
    int mRegionSlotsMarked = 0;
    // The region at that slot whose events are being marked, how many so far, and its generation as its
    // first part was marked.
    int mRegionEventsMarked = 0;
    const TRegion* mMarkingRegion = nullptr;
    quint64 mMarkingGeneration = 0;
    bool mSpare = false;
    // What each region slot's bits in the words were marked from.
    struct TRegionMark
    {
        const TRegion* region = nullptr;
        const TSubRegion* subRegion = nullptr;
        quint64 generation = 0;
        quint32 selector = 0;
        int xOffset = 0;
        int yOffset = 0;
        int first = 0;
        int events = -1;
    };
    std::array<TRegionMark, 24> mRegionMarks {};
    std::vector<quint32> mEventWords;
    quint32* mExternalWords = nullptr;
    TSubRegionManager* mSubRegions;
    QPointer<TAnalysedGroupItem> mSourceItem;
    QVector<QPointer<TAnalysedGroupItem>> mPoolMembers;
    QPointer<TAnalysedGroupItem> mPoolHead;
    bool mOwnsEventWords = true;
};
