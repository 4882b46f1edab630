// A named, ordered set of group items, each standing for one run at a plate position. Sessions, analysed
// groups and heat-map groups are groups.
#pragma once

#include "kit/TObjectItem.h"
#include "model/TWellItem.h"

#include <QList>
#include <QPointer>

class TAnalysedGroupList;
class TAnalysisMethod;
class TGateManager;
class TGroupItem;
class THeatMapGroupList;
class TRegionManager;
class TRunItem;

class TGroup : public TObjectItem, public TWellItem
{
    Q_OBJECT

public:
    TGroup();
    // A copy holding copies of the items; its current item is its own item at the source's current position.
    TGroup(const TGroup& source);
    ~TGroup() override;

    TObjectItem* clone() const override;
    TGroupItem* itemAt(int row, int column) const override;

    virtual bool isContainer() const;
    virtual TAnalysedGroupList* asAnalysedGroupList();
    virtual THeatMapGroupList* asHeatMapGroupList();
    virtual double referenceValue() const;
    virtual double rangeTop() const;
    virtual double rangeBottom() const;
    virtual void setReferenceValue(double value);
    virtual void setRangeBottom(double value);
    virtual void setRangeTop(double value);
    virtual bool flag() const;
    virtual void setFlag(bool flag);
    virtual TRegionManager* regionManager() const;
    virtual TGateManager* gateManager() const;
    virtual TAnalysisMethod* analysisMethod() const;
    virtual void recompute();
    virtual void recomputeIfChanged();

    QList<TGroupItem*> groupItems() const;
    // Each run once, in item order.
    QList<TRunItem*> runItems() const;
    TGroupItem* currentItem() const;
    void setCurrentItem(TGroupItem* item);
    QObject* selectedObject() const { return mSelectedObject; }
    void setSelectedObject(QObject* object);
    // One CSV file of events per run of the items: 0 when all were written, -1 when it stopped.
    int exportListModeData(const QString& path, const QList<QObject*>& items);
    // The file and the reason the last list-mode export stopped at; empty when it did not.
    QString listModeError() const { return mListModeError; }

signals:
    void signalGroupChanged();
    void signalGroupChanging();
    void signalSavingProgressListMode(int progress);
    void signalProgressTextListMode(const QString& text);

private:
    bool mFlag = true;
    QPointer<TGroupItem> mCurrentItem;
    QPointer<QObject> mSelectedObject;
    QString mListModeError;
};
