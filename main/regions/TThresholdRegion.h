// The threshold line of a run: a region of kind 5 without parameters or sub-regions, child of its run.
#pragma once

#include <QObject>
#include <QString>

class TGroupItem;

class TThresholdRegion : public QObject
{
    Q_OBJECT

public:
    explicit TThresholdRegion(TGroupItem* item);

    virtual int regionKind() const;
    virtual QString kindName() const;
    virtual QString typeName() const;
    TGroupItem* item() const { return mItem; }
    virtual int index() const { return mIndex; }
    virtual void setIndex(int index);

private:
    TGroupItem* mItem;
    int mIndex = -1;
};
