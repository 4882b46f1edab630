// One item of a sample group: a plate position and the run it shows, whose sample ID it keeps as its
// name in both directions.
#pragma once

#include "kit/TObjectItem.h"
#include "kit/TWellLocation.h"

#include <QPointer>

class TAnalysedGroup;
class TAnalysedGroupItem;
class TAnalysisMethod;
class TGateManager;
class TGroup;
class TRegionManager;
class TRunItem;
class TSubRegionManager;
class TThresholdRegion;

class TGroupItem : public TObjectItem
{
    Q_OBJECT

public:
    explicit TGroupItem(TRunItem* run = nullptr);
    // A detached copy bound to the same run at the same position.
    TGroupItem(const TGroupItem& source);
    ~TGroupItem() override;

    TObjectItem* clone() const override;

    // Analysed items give their group, themselves, their method and its managers, and their own
    // sub-regions; plain items have none.
    virtual TAnalysedGroup* analysedGroup() const;
    virtual TAnalysedGroupItem* asAnalysedGroupItem();
    virtual bool isRunItem() const;
    // The modified mark.
    virtual bool flag() const;
    virtual void setFlag(bool flag);
    virtual TAnalysisMethod* analysisMethod() const;
    virtual TRegionManager* regionManager() const;
    virtual TSubRegionManager* subRegionManager() const;
    virtual TGateManager* gateManager() const;
    // One 32-bit region word per event, or null.
    virtual quint32* eventWords() const;
    virtual TThresholdRegion* thresholdRegion() const;
    virtual void compute();
    virtual void computeIfDirty();
    virtual double acquiredVolume() const;
    virtual double quantity() const;
    virtual QString runText() const;

    virtual TWellLocation wellLocation() const;
    virtual void setRunItem(TRunItem* run);
    TRunItem* runItem() const;
    // The parent when it is a group, else null.
    TGroup* parentGroup() const;
    virtual int row() const;
    virtual int column() const;
    virtual void setRow(int row);
    virtual void setColumn(int column);

public slots:
    virtual void slotNameChanged();
    virtual void slotRunItemNameChanged();
    virtual void slotRunItemDeleted();
    virtual void slotCompensationChanged();

private:
    bool mFlag = true;
    int mRow = -1;
    int mColumn = -1;
    QPointer<TRunItem> mRunItem;
};
