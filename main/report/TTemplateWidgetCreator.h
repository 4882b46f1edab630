// One kind of report item: makes the widget of a new item, stamps and restores its properties, follows the
// item's edit-mode, selection, activation and lock state, takes the drag events an item gets in edit mode,
// paints the item for printing and refreshes it when the analysed group changes.
#pragma once

#include "report/TTemplateLayoutItem.h"

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QPainter;
class QWidget;

class TTemplateWidgetCreator : public QObject
{
    Q_OBJECT
public:
    TTemplateWidgetCreator(const QString& itemType, const QString& displayName);
    ~TTemplateWidgetCreator() override;

    // Each kind makes its widget hidden and without focus; null makes no item.
    virtual QWidget* createWidget(const TPropertyMap& properties) = 0;
    // Deletes the layout item and, unless the kind keeps it (ownsItemWidgets false), its widget.
    virtual void destroyItem(TTemplateLayoutItem* item);
    virtual TTemplateLayoutItem* itemForWidget(QWidget* widget) const;
    virtual void restoreItem(TTemplateLayoutItem* item, const TPropertyMap& properties);
    virtual void registerItem(TTemplateLayoutItem* item);
    virtual void setItemEditMode(TTemplateLayoutItem* item, bool on);
    virtual void setItemActive(TTemplateLayoutItem* item, bool active);
    virtual void setItemSelected(TTemplateLayoutItem* item, bool selected);
    virtual void setItemLocked(TTemplateLayoutItem* item, bool locked);
    virtual void setItemCursor(TTemplateLayoutItem* item, const QCursor& cursor);
    virtual void unsetItemCursor(TTemplateLayoutItem* item);
    virtual void applyItemProperties(TTemplateLayoutItem* item);
    virtual void refreshItem(TTemplateLayoutItem* item);
    virtual void printItem(QPainter* painter, TTemplateLayoutItem* item);
    virtual void installItemEventFilters(TTemplateLayoutItem* item);
    virtual void removeItemEventFilters(TTemplateLayoutItem* item);
    virtual void itemDragEnterEvent(TTemplateLayoutItem* item, QDragEnterEvent* event);
    virtual void itemDragLeaveEvent(TTemplateLayoutItem* item, QDragLeaveEvent* event);
    virtual void itemDragMoveEvent(TTemplateLayoutItem* item, QDragMoveEvent* event);
    virtual void itemDropEvent(TTemplateLayoutItem* item, QDropEvent* event);
    virtual QString itemType() const;
    virtual QString displayName() const;
    virtual QPixmap* icon() const;
    virtual void setIcon(const QString& fileName);
    virtual void setIconPixmap(QPixmap* pixmap);
    virtual QStringList propertyNames(TTemplateLayoutItem* item);
    // Whether destroyItem deletes the item's widget; the plate-table and live-plot kinds hand out widgets
    // that their owner keeps.
    virtual bool ownsItemWidgets() const;

    const QList<TTemplateLayoutItem*>& items() const { return mItems; }
    // The common keys every item carries, in their order.
    static QStringList commonPropertyNames();

private:
    QString mItemType;
    QString mDisplayName;
    QPixmap* mIcon = nullptr;
    bool mOwnsIcon = false;
    QList<TTemplateLayoutItem*> mItems;
};

// A kind with the window that made it; its widgets are usually made as the owner's children.
class TWidgetCreatorAbstract : public TTemplateWidgetCreator
{
    Q_OBJECT
public:
    TWidgetCreatorAbstract(QWidget* owner, const QString& itemType, const QString& displayName);

    QWidget* owner() const { return mOwner; }

private:
    QPointer<QWidget> mOwner;
};
