#include "report/TPrintItemKinds.h"

#include "report/TWidgetCreatorPlot.h"

#include <QWidget>

#include <QCoreApplication>

QList<TTemplateWidgetCreator*> createPrintItemKinds(QWidget* owner, TAssayManager* assayManager)
{
    QList<TTemplateWidgetCreator*> kinds;
    if (assayManager)
        kinds.append(new TWidgetCreatorPlot(assayManager, owner,
                                            QCoreApplication::translate("TPrintItemKinds", "Plot"), true, true));
    return kinds;
}
