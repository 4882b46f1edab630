/*
 * Supplies the default behaviour of one kind of report item and tracks the items registered with
 * it. registerItem lists an item and stamps its type, and destroyItem unlists and deletes it;
 * itemForWidget searches that list. Edit mode and activation both work through event filters: the
 * layout item filters the events of its widget and the widgets inside it, and activating the item
 * lifts the filters so the widget handles its own input. The empty methods are hooks for the kinds
 * to override.
 */
#include "report/TTemplateWidgetCreator.h"

#include "kit/TAspectRatioWidget.h"

#include <QDropEvent>
#include <QPainter>
#include <QWidget>

// Made without a QObject parent, so no parent deletes it.
TTemplateWidgetCreator::TTemplateWidgetCreator(const QString& itemType, const QString& displayName)
    : QObject(nullptr), mItemType(itemType), mDisplayName(displayName)
{
}

TTemplateWidgetCreator::~TTemplateWidgetCreator()
{
    // Only a pixmap loaded by setIcon belongs to the creator.
    if (mOwnsIcon)
        delete mIcon;
}

QStringList TTemplateWidgetCreator::commonPropertyNames()
{
    return {QStringLiteral("ItemType"),
            QStringLiteral("OriginalX"),
            QStringLiteral("OriginalY"),
            QStringLiteral("OriginalWidth"),
            QStringLiteral("OriginalHeight"),
            QStringLiteral("AnchorTop"),
            QStringLiteral("AnchorLeft"),
            QStringLiteral("AnchorRight"),
            QStringLiteral("AnchorBottom"),
            QStringLiteral("ResizableHorizontally"),
            QStringLiteral("ResizableVertically"),
            QStringLiteral("FixedAspectRatio"),
            QStringLiteral("FixedAspectRatioAlignment"),
            QStringLiteral("FixedAspectRatioValue"),
            QStringLiteral("ItemLocked")};
}

bool TTemplateWidgetCreator::ownsItemWidgets() const
{
    return true;
}

void TTemplateWidgetCreator::destroyItem(TTemplateLayoutItem* item)
{
    if (!item)
        return;
    removeItemEventFilters(item);
    // Fetched now, because the item cannot be asked once it is deleted.
    QWidget* widget = item->widget();
    // Hidden at once, since the deletion below is deferred and a kind that keeps its widgets does
    // not delete it at all.
    if (widget)
        widget->hide();
    // Unlisted before the deletion, so itemForWidget cannot meet a dead pointer.
    mItems.removeAll(item);
    delete item;
    // Deferred: the removal may come from an event the widget itself is handling.
    if (widget && ownsItemWidgets())
        widget->deleteLater();
}

// Matches an item's own widget only; a child inside it gives null.
TTemplateLayoutItem* TTemplateWidgetCreator::itemForWidget(QWidget* widget) const
{
    for (TTemplateLayoutItem* item : mItems)
        if (item->widget() == widget)
            return item;
    return nullptr;
}

// The type is stamped after the saved properties, so a map with another ItemType or none cannot
// change the item's kind. applyItemProperties comes last and sees the complete set. The item is
// not registered here.
void TTemplateWidgetCreator::restoreItem(TTemplateLayoutItem* item, const TPropertyMap& properties)
{
    if (!item)
        return;
    item->setProperties(properties);
    item->setStringProperty(QStringLiteral("ItemType"), itemType());
    applyItemProperties(item);
}

void TTemplateWidgetCreator::registerItem(TTemplateLayoutItem* item)
{
    if (!item)
        return;
    mItems.append(item);
    item->setStringProperty(QStringLiteral("ItemType"), itemType());
}

// Switches the event filters, the keyboard focus and, for an aspect-ratio frame, the tinted
// background.
void TTemplateWidgetCreator::setItemEditMode(TTemplateLayoutItem* item, bool on)
{
    QWidget* widget = item ? item->widget() : nullptr;
    if (!widget)
        return;
    if (on)
        installItemEventFilters(item);
    else
        removeItemEventFilters(item);
    widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (auto* frame = qobject_cast<TAspectRatioWidget*>(widget))
    {
        // The tint is put in the palette in both cases, but the frame fills itself with it only
        // while editing.
        frame->setAutoFillBackground(on);
        QPalette palette = frame->palette();
        palette.setColor(frame->backgroundRole(), QColor(240, 240, 255, 255));
        frame->setPalette(palette);
    }
}

// Active means the user works inside the widget, so its events must reach it unfiltered; inactive,
// the item gets them first and the open hand shows.
void TTemplateWidgetCreator::setItemActive(TTemplateLayoutItem* item, bool active)
{
    if (active)
    {
        removeItemEventFilters(item);
        setItemCursor(item, QCursor(Qt::ArrowCursor));
    }
    else
    {
        installItemEventFilters(item);
        setItemCursor(item, QCursor(Qt::OpenHandCursor));
    }
}

// The flag is ignored: deselecting activates the window too.
void TTemplateWidgetCreator::setItemSelected(TTemplateLayoutItem* item, bool)
{
    if (item && item->widget())
        item->widget()->activateWindow();
}

void TTemplateWidgetCreator::setItemLocked(TTemplateLayoutItem*, bool) {}

void TTemplateWidgetCreator::setItemCursor(TTemplateLayoutItem* item, const QCursor& cursor)
{
    if (item && item->widget())
        item->widget()->setCursor(cursor);
}

void TTemplateWidgetCreator::unsetItemCursor(TTemplateLayoutItem* item)
{
    if (item && item->widget())
        item->widget()->unsetCursor();
}

void TTemplateWidgetCreator::applyItemProperties(TTemplateLayoutItem*) {}

void TTemplateWidgetCreator::refreshItem(TTemplateLayoutItem*) {}

void TTemplateWidgetCreator::printItem(QPainter* painter, TTemplateLayoutItem* item)
{
    if (!painter || !item || !item->widget())
        return;
    // Drawn at the painter's origin, so the caller has to move the painter to the item's place
    // first.
    item->widget()->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
}

namespace
{
// Visits the widget and then its descendants at every depth, as events go to the innermost widget
// and a filter on the outer one alone would miss them.
template <typename Visit>
void forItemWidgets(TTemplateLayoutItem* item, Visit visit)
{
    QWidget* widget = item ? item->widget() : nullptr;
    if (!widget)
        return;
    visit(widget);
    const QList<QWidget*> inner = widget->findChildren<QWidget*>(QString());
    for (QWidget* child : inner)
        visit(child);
}
} // namespace

// Covers the widgets that exist now; a child made later has no filter until this runs again. Qt
// keeps a repeated filter only once, so a second call does not deliver events twice.
void TTemplateWidgetCreator::installItemEventFilters(TTemplateLayoutItem* item)
{
    forItemWidgets(item, [item](QWidget* w) { w->installEventFilter(item); });
}

void TTemplateWidgetCreator::removeItemEventFilters(TTemplateLayoutItem* item)
{
    forItemWidgets(item, [item](QWidget* w) { w->removeEventFilter(item); });
}

// The four drag handlers refuse by default; a kind that takes drops overrides them.
void TTemplateWidgetCreator::itemDragEnterEvent(TTemplateLayoutItem*, QDragEnterEvent* event)
{
    if (event)
        event->ignore();
}

void TTemplateWidgetCreator::itemDragLeaveEvent(TTemplateLayoutItem*, QDragLeaveEvent* event)
{
    if (event)
        event->ignore();
}

void TTemplateWidgetCreator::itemDragMoveEvent(TTemplateLayoutItem*, QDragMoveEvent* event)
{
    if (event)
        event->ignore();
}

void TTemplateWidgetCreator::itemDropEvent(TTemplateLayoutItem*, QDropEvent* event)
{
    if (event)
        event->ignore();
}

QString TTemplateWidgetCreator::itemType() const
{
    return mItemType;
}

QString TTemplateWidgetCreator::displayName() const
{
    return mDisplayName;
}

// Null until an icon is set; the caller must not delete it.
QPixmap* TTemplateWidgetCreator::icon() const
{
    return mIcon;
}

void TTemplateWidgetCreator::setIcon(const QString& fileName)
{
    auto* pixmap = new QPixmap(fileName);
    setIconPixmap(pixmap);
    // Set after setIconPixmap, which clears the flag. A file that cannot be loaded still gives a
    // pixmap object, but a null pixmap.
    mOwnsIcon = true;
}

// The given pixmap stays the caller's and must live as long as it is in use here. A previously
// loaded one is deleted, unless the same pointer is passed back, which would leave mIcon dangling.
void TTemplateWidgetCreator::setIconPixmap(QPixmap* pixmap)
{
    if (mOwnsIcon && mIcon != pixmap)
        delete mIcon;
    mOwnsIcon = false;
    mIcon = pixmap;
}

// The same list for each item here; the argument lets a kind answer per item.
QStringList TTemplateWidgetCreator::propertyNames(TTemplateLayoutItem*)
{
    return commonPropertyNames();
}

// The owner is held weakly and is not made the parent: owner() turns null once that window is
// gone.
TWidgetCreatorAbstract::TWidgetCreatorAbstract(QWidget* owner, const QString& itemType,
                                               const QString& displayName)
    : TTemplateWidgetCreator(itemType, displayName), mOwner(owner)
{
}
