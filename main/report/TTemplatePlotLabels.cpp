/*
 * Passes corner-label requests on to a report workspace, using the plot's name as the key. The
 * workspace is watched and not owned; once it is gone, reads give empty strings or null and writes
 * do nothing.
 */
#include "report/TTemplatePlotLabels.h"

#include "plots/TPlotBase.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

TTemplatePlotLabels::TTemplatePlotLabels(TTemplateWorkspaceForAnalyzedGroup* workspace) : mWorkspace(workspace) {}

QWidget* TTemplatePlotLabels::workspaceWidget()
{
    return mWorkspace.data();
}

void TTemplatePlotLabels::plotCornerLabels(TPlotBase* plot, QString& upperLeft, QString& upperRight,
                                           QString& lowerLeft, QString& lowerRight)
{
    const QStringList labels = mWorkspace && plot ? mWorkspace->plotCornerLabels(plot->plotName()) : QStringList();
    // value() gives an empty string past the end, so a short or empty list still fills the four
    // outputs, in the order setPlotCornerLabels writes.
    upperLeft = labels.value(0);
    upperRight = labels.value(1);
    lowerLeft = labels.value(2);
    lowerRight = labels.value(3);
}

void TTemplatePlotLabels::setPlotCornerLabels(TPlotBase* plot, const QString& upperLeft, const QString& upperRight,
                                              const QString& lowerLeft, const QString& lowerRight)
{
    if (mWorkspace && plot)
        mWorkspace->setPlotCornerLabels(plot->plotName(), {upperLeft, upperRight, lowerLeft, lowerRight});
}

TStatItemModel* TTemplatePlotLabels::statItemModel()
{
    return mWorkspace ? mWorkspace->statModel() : nullptr;
}
