/*
 * Presents the metric of the owning method as an editable tree item and passes a new choice on to
 * that method.
 */
#include "regions/TStatsItem.h"

#include "regions/TAnalysisMethod.h"

TStatsItem::TStatsItem(QObject* parent)
    : TAnalysisItem(parent)
{
    addFlags(Qt::ItemIsEditable);
}

QString TStatsItem::name(int /*column*/) const
{
    return tr("Metric: %1").arg(method() ? method()->metricText() : tr("none"));
}

void TStatsItem::setMetric(int metric)
{
    TAnalysisMethod* owner = method();
    if (!owner)
        return;
    owner->setMetric(metric);
    // Comes after the method's change, so metricText already gives the new metric.
    setName(0, tr("Metric: %1").arg(owner->metricText()));
}
