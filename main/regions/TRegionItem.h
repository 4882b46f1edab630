// A region of an analysis method in its tree; reads "???" once the region is gone.
#pragma once

#include "regions/TAnalysisItem.h"

#include <QPointer>

class TRegion;

class TRegionItem : public TAnalysisItem
{
    Q_OBJECT

public:
    explicit TRegionItem(QObject* parent = nullptr);

    QString name(int column) const override;
    TRegion* region() const { return mRegion; }
    void setRegion(TRegion* region) { mRegion = region; }

public slots:
    virtual void slotRegionNameChanged();

private:
    QPointer<TRegion> mRegion;
};
