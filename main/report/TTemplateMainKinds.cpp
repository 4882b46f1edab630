// The factories of the kinds in the main window's palette that live in this folder's existing files.
#include "report/TTemplateKinds.h"
#include "report/TWidgetCreatorPlot.h"

#include <QWidget>

// The main window's plots themselves stand in its report: no copies, drawn live when printed.
TTemplateWidgetCreator* createPlotTemplateKind(const TTemplateKindContext& context)
{
    if (!context.analysis)
        return nullptr;
    return new TWidgetCreatorPlot(context.analysis, context.owner, context.displayName, false, false);
}
