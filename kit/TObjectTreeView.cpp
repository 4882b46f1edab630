/*
 * Fits QTreeView to a TObjectTreeModel, kept typed in mObjectModel beside the base class's own
 * pointer. A mouse press records its position, modifiers, button and the item's earlier selection,
 * lets the base view update the selection, and then moves the model's anchor if the recorded state
 * allows it. A drag runs only when the model supplies a payload. Context menus are left to derived
 * views.
 */
#include "kit/TObjectTreeView.h"

#include "kit/TObjectItem.h"
#include "kit/TObjectTreeModel.h"
#include "kit/TUtility.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

TObjectTreeView::TObjectTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setIndentation(14);
    setAlternatingRowColors(true);
    QFont font = header()->font();
    font.setBold(true);
    header()->setFont(font);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
}

// No model at all simply empties the view.
void TObjectTreeView::setModel(QAbstractItemModel* model)
{
    auto* objectModel = qobject_cast<TObjectTreeModel*>(model);
    if (model && !objectModel)
        qFatal("TObjectTreeView::setModel - illegal model type");
    // Set before the base call, so that an override running during QTreeView::setModel already
    // sees the new model.
    mObjectModel = objectModel;
    QTreeView::setModel(model);
}

TObjectTreeModel* TObjectTreeView::objectModel() const
{
    return mObjectModel;
}

void TObjectTreeView::toolTipEvent(QHelpEvent* event)
{
    // A position over no item gives an invalid index and so a null item, which hides the tip.
    const TObjectItem* item = mObjectModel ? mObjectModel->itemFromIndex(indexAt(event->pos())) : nullptr;
    if (item)
        QToolTip::showText(event->globalPos(), item->name(0), viewport());
    else
        QToolTip::hideText();
}

void TObjectTreeView::decorateDrag(QDrag* drag)
{
    if (!drag)
        return;
    QImage image(30, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is changed and converted below.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        QPainterPath page;
        page.moveTo(0, 0);
        page.lineTo(24, 0);
        page.lineTo(29, 5);
        page.lineTo(29, 39);
        page.lineTo(0, 39);
        page.closeSubpath();
        painter.drawPath(page);
    }
    setImageAlpha(image, 127, 1);
    drag->setPixmap(QPixmap::fromImage(image));
    // For the 30 by 40 image this is (15, 41): centred, and below the last pixel row 39, so the
    // page floats wholly above the cursor.
    drag->setHotSpot(QPoint(image.width() / 2, image.height() + 1));
}

bool TObjectTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        toolTipEvent(static_cast<QHelpEvent*>(event));
        // Handled here without the base view, which would show the model's tool tip role instead
        // of the name.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

// A plain click, or a Control-click that selects, makes the current item the anchor; Shift-clicks and
// Control-clicks that deselect extend or trim the selection without moving it.
void TObjectTreeView::mousePressEvent(QMouseEvent* event)
{
    mPressPosition = event->position().toPoint();
    mShiftPressed = event->modifiers() & Qt::ShiftModifier;
    mControlPressed = event->modifiers() & Qt::ControlModifier;
    const QModelIndex pressed = indexAt(mPressPosition);
    // Has to be read before the base call, which changes the selection; afterwards a Control-click
    // that deselects could not be told from one that selects.
    mPressedIndexWasSelected = pressed.isValid() && selectionModel() && selectionModel()->isSelected(pressed);
    mPressed = true;
    mRightButtonPressed = event->button() == Qt::RightButton;

    QTreeView::mousePressEvent(event);

    if (mRightButtonPressed || mShiftPressed || (mControlPressed && mPressedIndexWasSelected))
        return;
    // Read after the base call, when the current index is already the one this press has set.
    if (mObjectModel && selectionModel())
        mObjectModel->setAnchorIndex(selectionModel()->currentIndex());
}

void TObjectTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Once the mouse has moved, the press no longer counts as a plain one.
    mPressed = false;
    QTreeView::mouseMoveEvent(event);
}

// The release of a right button press reaches the tree view as a second press, so that the item under
// the cursor is selected when a derived view opens its menu.
void TObjectTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mRightButtonPressed)
        QTreeView::mousePressEvent(event);
    else
        QTreeView::mouseReleaseEvent(event);
}

void TObjectTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting keeps the event from going on to the parent widget.
    event->accept();
}

void TObjectTreeView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    auto* drag = new QDrag(this);
    decorateDrag(drag);
    // Without a payload (the base model has none) there is nothing to drag.
    QMimeData* payload = model() ? model()->mimeData(indexes) : nullptr;
    if (!payload)
    {
        // The drag object was never started, so Qt will not dispose of it after a drop; it is
        // deleted by hand.
        delete drag;
        return;
    }
    drag->setMimeData(payload);
    // The drag owns the payload by now. The resulting drop action is not used, so unlike in the
    // base view a move removes no rows here.
    drag->exec(supportedActions);
}
