// A plot layout template applied to the report workspace the main window shows: the plots' corner labels
// are read from and written back to the layout items holding the plots.
#pragma once

#include "model/TPlotLayoutTemplate.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class TPlotBase;
class TTemplateLayoutItem;
class TTemplateWorkspace;

class TTemplatePlotLayoutTarget : public IPlotLayoutTarget
{
public:
    // The workspace the window shows (null or hidden: nothing is applied) and the analysis workspace's plots.
    TTemplatePlotLayoutTarget(TTemplateWorkspace* workspace, const QList<TPlotBase*>& plots);
    ~TTemplatePlotLayoutTarget() override;

    bool hasTemplateWorkspace() const override;
    QList<QObject*> plots() const override;
    QString plotName(QObject* plot) const override;
    // The labels of the item holding the plot in an analysed-group workspace, as properties of an object of
    // this target's own (the import replaces the items themselves).
    QObject* layoutItem(QObject* plot) const override;
    void importFromXml(const QString& xml) override;
    void reapplyItem(QObject* plot, QObject* labels) override;
    bool isPlotVisible(QObject* plot) const override;
    void relayout(QObject* plot) override;

private:
    QPointer<TTemplateWorkspace> mWorkspace;
    QList<QPointer<TPlotBase>> mPlots;
    mutable std::vector<std::unique_ptr<QObject>> mLabels;
    mutable QHash<QObject*, QPointer<TTemplateLayoutItem>> mItems;
};
