// The factories through which the main window's palette makes the plate view, table, picture and text box
// kinds (built where the palette makes its kinds from the factories the kinds' .cmake lists name).
#include "report/TTemplateKinds.h"

#include "kit/TAspectRatioWidget.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorPlateTable.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QWidget>

// The owner's plate frame is the one that holds its plate view.
TTemplateWidgetCreator* createPlateTableTemplateKind(const TTemplateKindContext& context)
{
    TAspectRatioWidget* plateFrame = nullptr;
    if (context.owner)
        for (TAspectRatioWidget* frame : context.owner->findChildren<TAspectRatioWidget*>())
            if (qobject_cast<TTableProxyView*>(frame->widget()))
            {
                plateFrame = frame;
                break;
            }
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
