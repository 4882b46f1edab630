// The 24 region slots of an analysis method: slot i holds the region with bit 1 << i. The hub through
// which region changes and sub-region bookkeeping reach the analysed groups using the method.
#pragma once

#include "kit/TXML.h"
#include "model/TRegionBits.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class TAnalysisMethod;
class TGroupItem;
class TRegion;
class TSubRegion;

using TSubRegionList = QList<TSubRegion*>;

class TRegionManager : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    static constexpr int kSlotCount = TRegionBits::kSlotCount;
    static constexpr quint32 kRegionMask = TRegionBits::kRegionMask;

    explicit TRegionManager(QObject* parent = nullptr);
    ~TRegionManager() override;

    virtual TRegion* findRegion(const QString& name) const;
    virtual int freeIndex();
    virtual QString newRegionName();
    virtual void setEditable(bool editable);
    virtual TRegionManager* clone() const;
    // The stand-alone region document "ZarvoPlenwickRegionManager".
    virtual void writeDocument(QDomDocument& document);

    // The "regionManager" element with one "region" element per held region.
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // Reads the regions silently; resolveXML announces them.
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;
    // The label heights of new histogram regions: 50, 57, 43, 64, 36 ...
    int nextHistogramLabelHeight();
    // A region of the kind the type word begins with (case-sensitive); null for an unknown word.
    static TRegion* createRegion(const QString& type);

    bool isEditable() const { return mEditable; }
    // Takes the region into the slot; a region already there is announced gone and deleted first.
    // Null when refused.
    TRegion* setRegion(TRegion* region, int index);
    TRegion* regionAt(int index) const;
    int count() const { return int(mSlots.size()); }
    void removeRegion(int index);
    void removeRegion(TRegion* region);
    void clear();
    // Gives every region its bit again and recomputes that bit in each event word of the item.
    void assignRegionBits(TGroupItem* item);
    // The same for a part of the covered events of the region at the slot (see TRegion::updateEventBitsPart):
    // the covered events in all, 0 for an empty slot.
    int assignRegionBitsPart(TGroupItem* item, int slot, int first, int events, quint64 since);
    TRegion* findQuadRegion(const QString& xParameter, const QString& yParameter) const;
    TAnalysisMethod* analysisMethod() const;

    static quint32 regionBits(quint32 word) { return TRegionBits::regionBits(word); }

signals:
    void signalRegionManagerChanged();
    void signalRegionChanged();
    void signalRegionChanging();
    void signalNameChanged();
    void signalColorChanged();
    void signalParametersChanged();
    void signalAppendSubRegion(const TRegion* region);
    void signalDeleteSubRegion(const TRegion* region);
    void signalSyncSubRegion(const TRegion* region, bool forceGlobal);
    void signalClearAllSubRegions();
    void signalFindAllSubRegions(const TRegion* region, TSubRegionList& list);
    void signalCheckIfAllSubRegionsAreGlobal(const TRegion* region, bool& global);

public slots:
    void slotRegionChanged();
    void slotRegionChanging();
    void slotNameChanged();
    void slotColorChanged();
    void slotParametersChanged();
    void slotSyncSubRegion(const TRegion* region, bool forceGlobal);
    void slotSyncSubRegion(const TRegion* region);
    void slotFindAllSubRegions(const TRegion* region, TSubRegionList& list);
    void checkIfAllSubRegionsAreGlobal(const TRegion* region, bool& global);

private:
    bool mEditable = true;
    QVector<TRegion*> mSlots;
    int mHistogramLabelCounter = 1;
};
