// The threshold line of a run: a region of kind 5 without parameters or sub-regions, child of its run.
#pragma once

#include "regions/TRegion.h"

class TGroupItem;

// Adds no fields to the base geometry; clone() returns a new object that the caller has to delete.
class TThresholdGeometry : public TRegionGeometry
{
public:
    TRegionGeometry* clone() const override { return new TThresholdGeometry(*this); }
};

class TThresholdRegion : public TRegion
{
    Q_OBJECT

public:
    explicit TThresholdRegion(TGroupItem* item);

    // There is no copy of a threshold, so code that clones regions of mixed kinds has to check for
    // null.
    TRegion* clone() const override { return nullptr; }
    int regionKind() const override;
    QString kindName() const override;
    QString typeName() const override;
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    // Null here too: a caller must not use the result unchecked.
    TSubRegion* createSubRegion() const override { return nullptr; }
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;

    TGroupItem* item() const { return mItem; }
    void setIndex(int index);

private:
    TGroupItem* mItem;
    TThresholdGeometry mGeometry;
};
