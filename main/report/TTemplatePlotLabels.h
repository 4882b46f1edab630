// The corner labels of the plots in an analysed-group report workspace, as the plots' label editor asks
// for them: kept by the layout item holding the plot of that name.
#pragma once

#include "plots/TAbstractPlotter.h"

#include <QPointer>

class TTemplateWorkspaceForAnalyzedGroup;

class TTemplatePlotLabels : public TPlotLabelWorkspace
{
public:
    explicit TTemplatePlotLabels(TTemplateWorkspaceForAnalyzedGroup* workspace);

    QWidget* workspaceWidget() override;
    void plotCornerLabels(TPlotBase* plot, QString& upperLeft, QString& upperRight, QString& lowerLeft,
                          QString& lowerRight) override;
    void setPlotCornerLabels(TPlotBase* plot, const QString& upperLeft, const QString& upperRight,
                             const QString& lowerLeft, const QString& lowerRight) override;
    TStatItemModel* statItemModel() override;

private:
    QPointer<TTemplateWorkspaceForAnalyzedGroup> mWorkspace;
};
