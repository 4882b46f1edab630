/*
 * Wraps one widget for the layout and keeps its settings as text in a single map, with typed
 * getters and setters converting on top of the string ones. Writes to the map call changed(),
 * which drops the cached placement. The property setters do not touch the widget; applyProperties
 * hands the item to its kind for that. Changes of selection, edit mode and activation are passed
 * on to the kind, which is found through the widget's parent workspace and the ItemType property.
 * In edit mode eventFilter turns input into selection, activation, menus and drag calls.
 */
#include "report/TTemplateLayoutItem.h"

#include "kit/TUtility.h"
#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>

TTemplateLayoutItem::TTemplateLayoutItem(QWidget* widget) : QObject(nullptr), QWidgetItem(widget)
{
    // With tracking on, Qt delivers mouse moves even while no button is held.
    if (widget)
        widget->setMouseTracking(true);
}

TTemplateLayoutItem::~TTemplateLayoutItem() = default;

void TTemplateLayoutItem::setGeometry(const QRect& rect)
{
    if (QWidget* w = widget())
        w->setGeometry(rect);
    emit signalGeometryChanged(this, rect);
}

// Merges rather than replaces: keys missing from the argument keep their present values.
void TTemplateLayoutItem::setProperties(const TPropertyMap& properties)
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        mProperties.insert(it.key(), it.value());
    changed();
}

TPropertyMap TTemplateLayoutItem::properties() const
{
    return mProperties;
}

QStringList TTemplateLayoutItem::propertyKeys(bool exceptReserved) const
{
    QStringList keys = mProperties.keys();
    if (exceptReserved)
    {
        // Without a kind, for example when the widget has no workspace or ItemType is missing,
        // nothing counts as reserved and the list comes back whole.
        if (TTemplateWidgetCreator* kind = creator())
        {
            const QStringList reserved = kind->propertyNames(const_cast<TTemplateLayoutItem*>(this));
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [&](const QString& key) { return reserved.contains(key); }),
                       keys.end());
        }
    }
    return keys;
}

bool TTemplateLayoutItem::isBoolKey(const QString& key) const
{
    return key.endsWith(QLatin1String(".bool"));
}

bool TTemplateLayoutItem::hasProperty(const QString& key) const
{
    return mProperties.contains(key);
}

int TTemplateLayoutItem::removeProperty(const QString& key)
{
    changed();
    return int(mProperties.remove(key));
}

// Writes on a read: a missing key is stored with the default, so it appears in properties() from
// then on. A key stored with an empty string counts as present and does not get the default.
QString TTemplateLayoutItem::stringProperty(const QString& key, const QString& defaultValue)
{
    if (!mProperties.contains(key))
    {
        mProperties.insert(key, defaultValue);
        changed();
    }
    return mProperties.value(key);
}

QString TTemplateLayoutItem::stringProperty(const QString& key) const
{
    return mProperties.value(key);
}

void TTemplateLayoutItem::setStringProperty(const QString& key, const QString& value)
{
    mProperties.insert(key, value);
    changed();
}

// Rebuilt on the first call after a change, through the const getters, which store nothing; absent
// keys therefore read as 0 or false. The reference points at the item's own cache, so its values
// can change on a later call.
const TItemPlacement& TTemplateLayoutItem::placement() const
{
    if (!mPlacementValid)
    {
        mPlacement.x = intProperty(QStringLiteral("OriginalX"));
        mPlacement.y = intProperty(QStringLiteral("OriginalY"));
        mPlacement.width = intProperty(QStringLiteral("OriginalWidth"));
        mPlacement.height = intProperty(QStringLiteral("OriginalHeight"));
        mPlacement.anchorLeft = boolProperty(QStringLiteral("AnchorLeft"));
        mPlacement.anchorRight = boolProperty(QStringLiteral("AnchorRight"));
        mPlacement.anchorTop = boolProperty(QStringLiteral("AnchorTop"));
        mPlacement.anchorBottom = boolProperty(QStringLiteral("AnchorBottom"));
        mPlacement.resizableHorizontally = boolProperty(QStringLiteral("ResizableHorizontally"));
        mPlacement.resizableVertically = boolProperty(QStringLiteral("ResizableVertically"));
        mPlacementValid = true;
    }
    return mPlacement;
}

// The default passes through its text form even when it has just been stored, so this call returns
// what a later read would give.
QStringList TTemplateLayoutItem::stringListProperty(const QString& key, const QStringList& defaultValue)
{
    return splitListString(stringProperty(key, joinListString(defaultValue)));
}

QStringList TTemplateLayoutItem::stringListProperty(const QString& key) const
{
    return splitListString(stringProperty(key));
}

void TTemplateLayoutItem::setStringListProperty(const QString& key, const QStringList& value)
{
    setStringProperty(key, joinListString(value));
}

// Text that is not a whole decimal number, or does not fit an int, reads as 0: "12" gives 12,
// "12a" gives 0.
int TTemplateLayoutItem::intProperty(const QString& key, int defaultValue)
{
    return stringProperty(key, QString::number(defaultValue)).toInt(nullptr, 10);
}

int TTemplateLayoutItem::intProperty(const QString& key) const
{
    return stringProperty(key).toInt(nullptr, 10);
}

void TTemplateLayoutItem::setIntProperty(const QString& key, int value)
{
    setStringProperty(key, QString::number(value, 10));
}

namespace
{
// Expects red, green, blue, alpha, the order partsOf writes. Another count of numbers gives an
// invalid colour, which a caller can detect with isValid().
QColor colorOf(const QList<int>& parts)
{
    if (parts.size() != 4)
        return QColor();
    return QColor(parts[0], parts[1], parts[2], parts[3]);
}

QList<int> partsOf(const QColor& color)
{
    return {color.red(), color.green(), color.blue(), color.alpha()};
}
} // namespace

QColor TTemplateLayoutItem::colorProperty(const QString& key, const QColor& defaultValue)
{
    return colorOf(intListProperty(key, partsOf(defaultValue)));
}

QColor TTemplateLayoutItem::colorProperty(const QString& key) const
{
    return colorOf(intListProperty(key));
}

void TTemplateLayoutItem::setColorProperty(const QString& key, const QColor& value)
{
    setIntListProperty(key, partsOf(value));
}

QList<int> TTemplateLayoutItem::intListProperty(const QString& key, const QList<int>& defaultValue)
{
    return stringToIntList(stringProperty(key, intListToString(defaultValue)));
}

QList<int> TTemplateLayoutItem::intListProperty(const QString& key) const
{
    return stringToIntList(stringProperty(key));
}

void TTemplateLayoutItem::setIntListProperty(const QString& key, const QList<int>& value)
{
    setStringProperty(key, intListToString(value));
}

// Six significant digits are kept, so a default of 1234567 is stored as 1.23457e+06 and already
// this first call returns 1234570.
float TTemplateLayoutItem::floatProperty(const QString& key, float defaultValue)
{
    return stringProperty(key, QString::number(defaultValue, 'g', 6)).toFloat();
}

float TTemplateLayoutItem::floatProperty(const QString& key) const
{
    return stringProperty(key).toFloat();
}

void TTemplateLayoutItem::setFloatProperty(const QString& key, float value)
{
    setStringProperty(key, QString::number(value, 'g', 6));
}

QList<float> TTemplateLayoutItem::floatListProperty(const QString& key, const QList<float>& defaultValue)
{
    return stringToFloatList(stringProperty(key, floatListToString(defaultValue)));
}

QList<float> TTemplateLayoutItem::floatListProperty(const QString& key) const
{
    return stringToFloatList(stringProperty(key));
}

void TTemplateLayoutItem::setFloatListProperty(const QString& key, const QList<float>& value)
{
    setStringProperty(key, floatListToString(value));
}

// Only "true", in whatever letter case, counts as true; "1" or "yes" reads as false.
bool TTemplateLayoutItem::boolProperty(const QString& key, bool defaultValue)
{
    return stringProperty(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"))
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool TTemplateLayoutItem::boolProperty(const QString& key) const
{
    return mProperties.contains(key) &&
           mProperties.value(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void TTemplateLayoutItem::setBoolProperty(const QString& key, bool value)
{
    setStringProperty(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Looked up on each call and not kept, so the answer follows changes of parent or ItemType.
// Callers must be ready for null.
TTemplateWidgetCreator* TTemplateLayoutItem::creator() const
{
    TTemplateWorkspace* host = workspace();
    if (!host || !mProperties.contains(QStringLiteral("ItemType")))
        return nullptr;
    return host->creatorForType(mProperties.value(QStringLiteral("ItemType")));
}

// Activation ends first, even when the selection stays as it was. The flag is set before the kind
// is told, so a kind that asks isSelected() sees the new value.
void TTemplateLayoutItem::setSelected(bool selected)
{
    setActive(false);
    if (selected == mSelected)
        return;
    mSelected = selected;
    if (TTemplateWidgetCreator* kind = creator())
        kind->setItemSelected(this, selected);
}

// Unlike the other states, the lock lives in the property map, so it travels with properties().
// Writing the key through another setter does not tell the kind.
void TTemplateLayoutItem::setLocked(bool locked)
{
    if (locked == isLocked())
        return;
    setBoolProperty(QStringLiteral("ItemLocked"), locked);
    if (TTemplateWidgetCreator* kind = creator())
        kind->setItemLocked(this, locked);
}

void TTemplateLayoutItem::setEditMode(bool on)
{
    setActive(false);
    if (on == mEditMode)
        return;
    mEditMode = on;
    if (TTemplateWidgetCreator* kind = creator())
        kind->setItemEditMode(this, on);
}

// The kind hears of the change before the workspace updates its selection rectangles, so that
// update runs after whatever the kind did to the item.
void TTemplateLayoutItem::setActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    if (TTemplateWidgetCreator* kind = creator())
        kind->setItemActive(this, active);
    if (TTemplateWorkspace* host = workspace())
        host->updateSelectedRects();
}

bool TTemplateLayoutItem::isEditMode() const
{
    return mEditMode;
}

bool TTemplateLayoutItem::isActive() const
{
    return mActive;
}

// Null once detachItem has taken the widget's parent away; creator() is then null too, and state
// changes no longer reach a kind.
TTemplateWorkspace* TTemplateLayoutItem::workspace() const
{
    QWidget* w = widget();
    return w ? qobject_cast<TTemplateWorkspace*>(w->parentWidget()) : nullptr;
}

bool TTemplateLayoutItem::isSelected() const
{
    return mSelected;
}

bool TTemplateLayoutItem::isLocked() const
{
    return boolProperty(QStringLiteral("ItemLocked"));
}

void TTemplateLayoutItem::applyProperties()
{
    if (TTemplateWidgetCreator* kind = creator())
        kind->applyItemProperties(this);
}

// Returning true stops the event from reaching the widget. Edit-mode cases that only break go on
// to the workspace's own filter, which also gets everything outside edit mode.
bool TTemplateLayoutItem::eventFilter(QObject* object, QEvent* event)
{
    TTemplateWorkspace* host = workspace();
    if (!host)
        return true;
    if (!mEditMode)
        return host->eventFilter(object, event);

    switch (event->type())
    {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    {
        auto* focus = static_cast<QFocusEvent*>(event);
        auto* w = qobject_cast<QWidget*>(object);
        const int index = w ? host->indexOfWidget(w) : -1;
        // Focus that moves for another reason, such as a popup opening, leaves the selection alone
        // and goes to the workspace's filter.
        if (index >= 0 && (focus->reason() == Qt::MouseFocusReason || focus->reason() == Qt::TabFocusReason))
        {
            if (event->type() == QEvent::FocusIn)
                host->slotSelectItem(index);
            else
                host->slotDeselectItem(index);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        {
            setActive(true);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(object);
        if (mouse->button() == Qt::RightButton && w)
        {
            // exec() waits here until the menu closes. The menu only lists the widget's actions
            // and does not own them.
            QMenu menu(w);
            menu.addActions(w->actions());
            menu.exec(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragLeave:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (TTemplateWidgetCreator* kind = creator())
        {
            if (event->type() == QEvent::DragEnter)
                kind->itemDragEnterEvent(this, static_cast<QDragEnterEvent*>(event));
            else if (event->type() == QEvent::DragLeave)
                kind->itemDragLeaveEvent(this, static_cast<QDragLeaveEvent*>(event));
            else if (event->type() == QEvent::DragMove)
                kind->itemDragMoveEvent(this, static_cast<QDragMoveEvent*>(event));
            else
                kind->itemDropEvent(this, static_cast<QDropEvent*>(event));
        }
        // In edit mode drag events end here even without a kind, so they do not reach the widget.
        return true;
    default:
        break;
    }
    return host->eventFilter(object, event);
}
