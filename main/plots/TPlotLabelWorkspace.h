// What a plot asks of the report workspace it sits in. The report layer lies above the plots, so the
// workspace answers through these interfaces and the plots never include it.
#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TPlotBase;
class TStatItemModel;
class TTemplateWorkspaceForAnalyzedGroup;

// What a plot's corner labels need of the report workspace holding the plot: the labels kept by the plot's
// layout item, the workspace as parent of the label editor and its analysed group's stats table.
class TPlotLabelWorkspace
{
public:
    virtual ~TPlotLabelWorkspace() = default;
    virtual QWidget* workspaceWidget() = 0;
    virtual void plotCornerLabels(TPlotBase* plot, QString& upperLeft, QString& upperRight,
                                  QString& lowerLeft, QString& lowerRight) = 0;
    virtual void setPlotCornerLabels(TPlotBase* plot, const QString& upperLeft, const QString& upperRight,
                                     const QString& lowerLeft, const QString& lowerRight) = 0;
    // Null when the analysed group has no stats table.
    virtual TStatItemModel* statItemModel() = 0;
};

// A report workspace bound to analysed groups, as the main window's template workspace (a QObject) shows
// it to a plot: qobject_cast finds it by this interface.
class TPlotReportWorkspace
{
public:
    virtual ~TPlotReportWorkspace() = default;
    virtual TTemplateWorkspaceForAnalyzedGroup* analysedGroupWorkspace() = 0;
    virtual TPlotLabelWorkspace* plotLabels() = 0;
};

Q_DECLARE_INTERFACE(TPlotReportWorkspace, "org.zarvo.Quorla.TPlotReportWorkspace")
