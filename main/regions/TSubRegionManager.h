// The sub-regions of one run analysed with one method: one per region of the method, in creation order.
#pragma once

#include "kit/TXML.h"

#include <QObject>
#include <QString>
#include <QVector>

class TRegion;
class TRegionManager;
class TSubRegion;

class TSubRegionManager : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TSubRegionManager(QObject* parent = nullptr);
    ~TSubRegionManager() override;

    virtual TSubRegionManager* clone() const;

    TSubRegion* findSubRegion(const TRegion* region) const;
    TSubRegion* findSubRegionByName(const QString& name) const;
    int indexOf(const TRegion* region) const;
    // A global sub-region for each region of the manager, in slot order.
    void createFrom(const TRegionManager* regionManager);
    void appendFor(const TRegion* region);
    void removeFor(const TRegion* region);
    void clear();
    int count() const { return int(mSubRegions.size()); }
    TSubRegion* at(int index) const { return mSubRegions.value(index); }

private:
    QVector<TSubRegion*> mSubRegions;
};
