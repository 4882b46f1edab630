/*
 * Lets a caller work with report items through plain QObjects. layoutItem copies an item's corner
 * labels into the dynamic properties of a new object and remembers which item it came from;
 * reapplyItem takes that same object, writes the labels back and refreshes the item. Plots are
 * held by guarded pointers, so ones deleted meanwhile drop out of plots().
 */
#include "report/TTemplatePlotLayoutTarget.h"

#include "plots/TPlotBase.h"
#include "report/TTemplateLayoutItem.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include <QVariant>

TTemplatePlotLayoutTarget::TTemplatePlotLayoutTarget(TTemplateWorkspace* workspace, const QList<TPlotBase*>& plots)
    : mWorkspace(workspace)
{
    for (TPlotBase* plot : plots)
        mPlots.append(plot);
}

TTemplatePlotLayoutTarget::~TTemplatePlotLayoutTarget() = default;

bool TTemplatePlotLayoutTarget::hasTemplateWorkspace() const
{
    // isHidden() asks whether the workspace itself is hidden, so this can be true while a parent
    // window is not shown.
    return mWorkspace && !mWorkspace->isHidden();
}

QList<QObject*> TTemplatePlotLayoutTarget::plots() const
{
    QList<QObject*> objects;
    for (const QPointer<TPlotBase>& plot : mPlots)
        if (plot)
            objects.append(plot.data());
    return objects;
}

QString TTemplatePlotLayoutTarget::plotName(QObject* plot) const
{
    auto* base = qobject_cast<TPlotBase*>(plot);
    return base ? base->plotName() : QString();
}

QObject* TTemplatePlotLayoutTarget::layoutItem(QObject* plot) const
{
    auto* base = qobject_cast<TPlotBase*>(plot);
    // The plot's parent is taken as the item's widget, and that widget's parent must be an
    // analysed-group workspace; otherwise the result is null.
    QWidget* holder = base ? base->parentWidget() : nullptr;
    auto* workspace =
        holder ? qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(holder->parentWidget()) : nullptr;
    TTemplateLayoutItem* item = workspace ? workspace->itemAt(workspace->indexOfWidget(holder)) : nullptr;
    if (!item)
        return nullptr;
    auto labels = std::make_unique<QObject>();
    for (const char* key : kQuadLabelProperties)
        labels->setProperty(key, item->stringProperty(QString::fromLatin1(key)));
    // The raw pointer is read before the move empties labels. mLabels owns the object, so the
    // caller must not delete it.
    QObject* result = labels.get();
    mItems.insert(result, item);
    mLabels.push_back(std::move(labels));
    return result;
}

void TTemplatePlotLayoutTarget::importFromXml(const QString& xml)
{
    if (mWorkspace)
        mWorkspace->slotImportFromXml(xml);
}

void TTemplatePlotLayoutTarget::reapplyItem(QObject*, QObject* labels)
{
    // An object that layoutItem did not hand out finds no item and is ignored.
    TTemplateLayoutItem* item = mItems.value(labels).data();
    if (!item)
        return;
    for (const char* key : kQuadLabelProperties)
        item->setStringProperty(QString::fromLatin1(key), labels->property(key).toString());
    item->applyProperties();
    if (auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(item->workspace()))
        workspace->slotItemPropertiesUpdated(item);
}

bool TTemplatePlotLayoutTarget::isPlotVisible(QObject* plot) const
{
    auto* base = qobject_cast<TPlotBase*>(plot);
    return base && base->isVisible();
}

void TTemplatePlotLayoutTarget::relayout(QObject* plot)
{
    if (auto* base = qobject_cast<TPlotBase*>(plot))
        base->relayout();
}
