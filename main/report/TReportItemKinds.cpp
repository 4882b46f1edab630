// The factories through which the main window's palette makes the plate view, table, picture and text box
// kinds.
#include "report/TTemplateKinds.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TMainWindowServices.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorPlateTable.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"

#include <QWidget>

// The plate frame is the main window's plate-view cell.
TTemplateWidgetCreator* createPlateTableTemplateKind(const TTemplateKindContext& context)
{
    auto* window = dynamic_cast<TMainWindowServices*>(context.owner);
    auto* plateFrame = window ? qobject_cast<TAspectRatioWidget*>(window->plateViewCell()) : nullptr;
    return new TWidgetCreatorPlateTable(context.owner, context.displayName, plateFrame);
}

TTemplateWidgetCreator* createTableTemplateKind(const TTemplateKindContext& context)
{
    auto* kind = new TWidgetCreatorTable(context.owner, context.displayName, false);
    kind->setAcceptableFontList(context.fonts);
    return kind;
}

TTemplateWidgetCreator* createPictureTemplateKind(const TTemplateKindContext& context)
{
    return new TWidgetCreatorImage(context.owner, context.displayName);
}

TTemplateWidgetCreator* createTextBoxTemplateKind(const TTemplateKindContext& context)
{
    auto* kind = new TWidgetCreatorTextEdit(context.owner, context.displayName);
    kind->setAcceptableFontList(context.fonts);
    return kind;
}
