#include "model/TPlotLayoutTemplate.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

const char* const kQuadLabelProperties[4] = {"QuadLabelUL", "QuadLabelUR", "QuadLabelLL", "QuadLabelLR"};

// The import rebuilds the workspace's items, so the labels are kept by plot name, not by item; plots of
// the same name share one set (the later plot's).
void applyPlotLayoutTemplateXml(IPlotLayoutTarget& target, const QString& xml)
{
    if (!target.hasTemplateWorkspace())
        return;
    const QList<QObject*> plots = target.plots();
    QHash<QString, QStringList> labels;
    for (QObject* plot : plots)
    {
        QObject* item = target.layoutItem(plot);
        if (!item)
            continue;
        QStringList texts;
        for (const char* property : kQuadLabelProperties)
            texts.append(item->property(property).toString());
        labels.insert(target.plotName(plot), texts);
    }

    target.importFromXml(xml);

    for (QObject* plot : plots)
    {
        QObject* item = target.layoutItem(plot);
        if (!item)
            continue;
        const QStringList texts = labels.value(target.plotName(plot));
        for (int i = 0; i < 4; ++i)
            item->setProperty(kQuadLabelProperties[i], texts.value(i));
        target.reapplyItem(plot, item);
        if (target.isPlotVisible(plot))
            target.relayout(plot);
    }
}
