// The metric item of an analysis method's tree: shows and sets the method metric.
#pragma once

#include "regions/TAnalysisItem.h"

class TStatsItem : public TAnalysisItem
{
    Q_OBJECT

public:
    explicit TStatsItem(QObject* parent = nullptr);

    // "Metric: <display name>", computed when asked so it follows every change.
    QString name(int column) const override;
    void setMetric(int metric);
};
