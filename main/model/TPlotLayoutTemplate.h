// Applying a plot layout template to the shown report workspace while keeping the quadrant labels that
// the user typed into the plots of analysed-group workspaces.
#pragma once

#include <QList>
#include <QString>

class QObject;

// What the main window and its report workspace give the template's application.
class IPlotLayoutTarget
{
public:
    virtual ~IPlotLayoutTarget() = default;
    // False unless a template workspace is shown.
    virtual bool hasTemplateWorkspace() const = 0;
    virtual QList<QObject*> plots() const = 0;
    virtual QString plotName(QObject* plot) const = 0;
    // The layout item of the plot's parent widget in its analysed-group workspace; null when the plot is in
    // no such workspace or the workspace has no item for it.
    virtual QObject* layoutItem(QObject* plot) const = 0;
    virtual void importFromXml(const QString& xml) = 0;
    virtual void reapplyItem(QObject* plot, QObject* item) = 0;
    virtual bool isPlotVisible(QObject* plot) const = 0;
    virtual void relayout(QObject* plot) = 0;
};

// The item properties of the four corner labels: upper left, upper right, lower left, lower right.
extern const char* const kQuadLabelProperties[4];

void applyPlotLayoutTemplateXml(IPlotLayoutTarget& target, const QString& xml);
