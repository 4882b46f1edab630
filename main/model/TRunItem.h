// One FCS data set: a group item of its own session, named by its sample ID.
#pragma once

#include "model/TGroupItem.h"

#include <QString>

class TRunItem : public TGroupItem
{
    Q_OBJECT

public:
    TRunItem();

    QString sampleId() const { return mSampleId; }
    // Also the run's name and tool tip in every tree.
    virtual void setSampleId(const QString& sampleId);

signals:
    void signalCompensationChanged();

private:
    QString mSampleId;
};
