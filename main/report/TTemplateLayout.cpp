/*
 * Positions template items by projecting stored reference rectangles onto the current size, and
 * treats the order of mItems as the stacking order. Outside edit mode setGeometry runs
 * itemGeometry for the held items; in edit mode it leaves widgets where they are. setEditMode
 * takes the layout's size and the widgets' rectangles together as the new reference, because the
 * one is later scaled by the other. Reordering goes through moveTo, which changes the list first
 * and then raises the widgets to match.
 */
#include "report/TTemplateLayout.h"

#include "report/TTemplateLayoutItem.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

TTemplateLayout::TTemplateLayout(QWidget* parent, int width, int height)
    : QLayout(parent), mOriginalSize(width, height), mEditMode(true)
{
    setEditMode(false);
}

TTemplateLayout::~TTemplateLayout()
{
    // Items still held here are the layout's own; their widgets belong to the parent.
    qDeleteAll(mItems);
    mItems.clear();
}

// Takes ownership: an item of another type is deleted here, so the caller must not use it
// afterwards.
void TTemplateLayout::addItem(QLayoutItem* item)
{
    auto* templateItem = dynamic_cast<TTemplateLayoutItem*>(item);
    if (!templateItem)
    {
        // Only template items can be placed here.
        delete item;
        return;
    }
    mItems.append(templateItem);
    invalidate();
}

QLayoutItem* TTemplateLayout::itemAt(int index) const
{
    return templateItemAt(index);
}

TTemplateLayoutItem* TTemplateLayout::templateItemAt(int index) const
{
    return index >= 0 && index < mItems.size() ? mItems.at(index) : nullptr;
}

// The caller becomes the item's owner, as QLayout expects. The widget comes back hidden and
// without a parent, because detachItem does the removal.
QLayoutItem* TTemplateLayout::takeAt(int index)
{
    TTemplateLayoutItem* item = templateItemAt(index);
    if (item)
        detachItem(item);
    return item;
}

int TTemplateLayout::count() const
{
    return int(mItems.size());
}

QSize TTemplateLayout::sizeHint() const
{
    return mOriginalSize;
}

QSize TTemplateLayout::minimumSize() const
{
    return QSize(10, 10);
}

void TTemplateLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (mItems.isEmpty() || mEditMode)
        return;
    for (TTemplateLayoutItem* item : std::as_const(mItems))
        item->setGeometry(itemGeometry(item, rect));
}

void TTemplateLayout::addWidget(QWidget* widget)
{
    // A widget already held is ignored, so this path does not create a second item for it.
    if (!widget || indexOfWidget(widget) >= 0)
        return;
    addChildWidget(widget);
    mItems.append(new TTemplateLayoutItem(widget));
    invalidate();
}

// Removes without deleting, so the item stays for the caller to delete. The widget is hidden
// before it loses its parent, since a parentless widget is a top-level window in Qt.
void TTemplateLayout::detachItem(QLayoutItem* item)
{
    if (!item)
        return;
    QWidget* widget = item->widget();
    if (widget)
        widget->hide();
    mItems.removeAll(static_cast<TTemplateLayoutItem*>(dynamic_cast<TTemplateLayoutItem*>(item)));
    if (widget)
        widget->setParent(nullptr);
    invalidate();
}

int TTemplateLayout::indexOfWidget(QWidget* widget) const
{
    if (!widget)
        return -1;
    for (int i = int(mItems.size()) - 1; i >= 0; --i)
        if (mItems.at(i)->widget() == widget)
            return i;
    return -1;
}

// An unknown widget gives -1, and that test also guarantees a non-empty list, so the clamp's upper
// bound is at least 0. With three items, bringForward on the top one asks for 3 and gets 2.
int TTemplateLayout::moveTo(QWidget* widget, int target)
{
    const int index = indexOfWidget(widget);
    if (index < 0)
        return -1;
    target = std::clamp(target, 0, int(mItems.size()) - 1);
    if (target != index)
        mItems.move(index, target);
    restack();
    return target;
}

int TTemplateLayout::bringForward(QWidget* widget)
{
    return moveTo(widget, indexOfWidget(widget) + 1);
}

int TTemplateLayout::sendBackward(QWidget* widget)
{
    return moveTo(widget, indexOfWidget(widget) - 1);
}

int TTemplateLayout::bringToFront(QWidget* widget)
{
    return moveTo(widget, int(mItems.size()) - 1);
}

int TTemplateLayout::sendToBack(QWidget* widget)
{
    return moveTo(widget, 0);
}

int TTemplateLayout::restack()
{
    for (TTemplateLayoutItem* item : std::as_const(mItems))
        if (QWidget* w = item->widget())
            w->raise();
    return int(mItems.size());
}

void TTemplateLayout::setOriginalSize(int width, int height)
{
    mOriginalSize = QSize(width, height);
}

QSize TTemplateLayout::originalSize() const
{
    return mOriginalSize;
}

void TTemplateLayout::setEditMode(bool on)
{
    if (on == mEditMode)
        return;
    mEditMode = on;
    mOriginalSize = geometry().size();
    for (TTemplateLayoutItem* item : std::as_const(mItems))
    {
        if (QWidget* w = item->widget())
        {
            const QRect current = w->geometry();
            item->setIntProperty(QStringLiteral("OriginalX"), current.x());
            item->setIntProperty(QStringLiteral("OriginalY"), current.y());
            item->setIntProperty(QStringLiteral("OriginalWidth"), current.width());
            item->setIntProperty(QStringLiteral("OriginalHeight"), current.height());
        }
        item->setEditMode(on);
        if (!on)
            item->setSelected(false);
    }
}

bool TTemplateLayout::isEditMode() const
{
    return mEditMode;
}

namespace
{
struct Axis
{
    int start;
    int end;
};

// Places one axis. With s 10, length 20, reference 100 and current 200: both anchors give 10 to
// 130; near alone gives 10 to 30, or 10 to 50 if resizable; far alone gives 110 to 130, or 90 to
// 130 if resizable; no anchor gives 20 to 40, or 20 to 60 if resizable.
Axis placeAxis(int s, int length, int reference, int current, bool nearAnchor, bool farAnchor,
               bool resizable)
{
    if (reference <= 0)
        return {s, s + std::max(0, length)};
    const int stretch = current - reference;
    if (nearAnchor && farAnchor)
        return {s, std::max(s, s + length + stretch)};
    const double scale = double(current) / double(reference);
    const int newLength = std::max(0, resizable ? int(std::trunc(length * scale)) : length);
    // With the far anchor alone, the far edge shifts by the full stretch, so its distance to the
    // border stays the same, and the start follows from the new length.
    int newStart = nearAnchor ? s : int(std::trunc(s * scale));
    if (farAnchor)
        newStart = s + length + stretch - newLength;
    return {newStart, newStart + newLength};
}
} // namespace

QRect TTemplateLayout::itemGeometry(TTemplateLayoutItem* item, const QRect& rect) const
{
    if (!item)
        return QRect();
    const TItemPlacement& p = item->placement();
    const Axis x = placeAxis(p.x, p.width, mOriginalSize.width(), rect.width(), p.anchorLeft, p.anchorRight,
                             p.resizableHorizontally);
    const Axis y = placeAxis(p.y, p.height, mOriginalSize.height(), rect.height(), p.anchorTop, p.anchorBottom,
                             p.resizableVertically);
    return QRect(x.start, y.start, x.end - x.start, y.end - y.start);
}
