/*
 * Makes a fresh set of item kinds for rendering a layout, the choice depending on whether there is
 * an assay manager.
 */
#include "report/TPrintItemKinds.h"

#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorPlot.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"

#include <QWidget>

#include <QCoreApplication>

// With a manager the order is plot, text, table, picture; without one, text and picture.
QList<TTemplateWidgetCreator*> createPrintItemKinds(QWidget* owner, TAssayManager* assayManager)
{
    QList<TTemplateWidgetCreator*> kinds;
    if (assayManager)
        kinds.append(new TWidgetCreatorPlot(assayManager, owner,
                                            QCoreApplication::translate("TPrintItemKinds", "Plot"), true, true));
    kinds.append(new TWidgetCreatorTextEdit(owner, QCoreApplication::translate("TPrintItemKinds", "Plain TextEdit")));
    // A page body's statistics table is written as rich text; headers and footers hold none.
    if (assayManager)
        kinds.append(new TWidgetCreatorTable(owner, QCoreApplication::translate("TPrintItemKinds", "Table"), true));
    kinds.append(new TWidgetCreatorImage(owner, QCoreApplication::translate("TPrintItemKinds", "Picture")));
    // The list holds plain pointers and deletes nothing, so the caller has one set to release for
    // each call.
    return kinds;
}
