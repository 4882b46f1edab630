/*
 * Hands out a single borrowed plate frame as an item's widget instead of building one.
 * createWidget() returns null while the frame is lent or when there is none, and destroyItem()
 * makes it available again. The view sits inside the frame, so the helpers reach it through the
 * item's widget and yield null for another kind of widget.
 */
#include "report/TWidgetCreatorPlateTable.h"

#include "kit/TAspectRatioWidget.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

namespace
{
TAspectRatioWidget* frameOf(TTemplateLayoutItem* item)
{
    return item ? qobject_cast<TAspectRatioWidget*>(item->widget()) : nullptr;
}

TTableProxyView* viewOf(TTemplateLayoutItem* item)
{
    TAspectRatioWidget* frame = frameOf(item);
    return frame ? qobject_cast<TTableProxyView*>(frame->widget()) : nullptr;
}
} // namespace

TWidgetCreatorPlateTable::TWidgetCreatorPlateTable(QWidget* owner, const QString& displayName,
                                                   TAspectRatioWidget* plateFrame)
    : TWidgetCreatorAbstract(owner, tr("PlateTable"), displayName), mPlateFrame(plateFrame)
{
}

QWidget* TWidgetCreatorPlateTable::createWidget(const TPropertyMap&)
{
    if (mWidgetInUse || !mPlateFrame)
        return nullptr;
    mWidgetInUse = true;
    if (QWidget* view = mPlateFrame->widget())
    {
        view->setFocusPolicy(Qt::StrongFocus);
        if (view->parentWidget())
            view->parentWidget()->hide();
    }
    mPlateFrame->hide();
    return mPlateFrame;
}

void TWidgetCreatorPlateTable::destroyItem(TTemplateLayoutItem* item)
{
    if (TTableProxyView* view = viewOf(item))
        if (view->parentWidget())
            view->parentWidget()->hide();
    // Only the item that holds the lent frame may free it; an item with another widget leaves
    // mWidgetInUse set.
    if (item && item->widget() == mPlateFrame.data())
        mWidgetInUse = false;
    TWidgetCreatorAbstract::destroyItem(item);
}

void TWidgetCreatorPlateTable::applyItemProperties(TTemplateLayoutItem* item)
{
    // Without a stored alignment the plate sits at the top left, 1 + 32 = 33 as an int.
    TWidgetCreatorAbstract::applyItemProperties(item);
    if (TAspectRatioWidget* frame = frameOf(item))
        frame->setAlignment(item->intProperty(QStringLiteral("FixedAspectRatioAlignment"),
                                              int(Qt::AlignLeft | Qt::AlignTop)));
}

void TWidgetCreatorPlateTable::installItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::installItemEventFilters(item);
    if (TTableProxyView* view = viewOf(item))
    {
        // A scroll area receives its mouse events on the viewport, so a filter on the view itself
        // would miss them. removeItemEventFilters() has to undo both steps, since the view
        // outlives the item.
        view->viewport()->installEventFilter(item);
        view->setMouseTracking(false);
    }
}

void TWidgetCreatorPlateTable::removeItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::removeItemEventFilters(item);
    if (TTableProxyView* view = viewOf(item))
    {
        view->viewport()->removeEventFilter(item);
        view->setMouseTracking(true);
    }
}
