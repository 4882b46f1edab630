// Editing on the template workspace: selection, moving and resizing with mouse and keyboard, Tab cycling,
// stacking and palette drops. All of it acts in edit mode only and writes geometry through
// setStoredGeometry.
#include "report/TTemplateLayout.h"
#include "report/TTemplateSelectionFrameLayer.h"
#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"

#include <QApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

// Rebuilds the frames from scratch out of mSelection, so it must run after any change to a
// selected widget's geometry. The walk goes backwards, so the first selected item adds its frame
// last. Blue marks an active item, black an inactive one.
void TTemplateWorkspace::updateSelectedRects()
{
    mFrameLayer->clearFrames();
    for (int i = int(mSelection.size()) - 1; i >= 0; --i)
    {
        TTemplateLayoutItem* item = mSelection.at(i);
        if (QWidget* w = item->widget())
            mFrameLayer->addFrame(w->geometry(), item->isActive() ? QColor(Qt::blue) : QColor(Qt::black));
    }
    update();
}

void TTemplateWorkspace::clearSelection()
{
    // An item leaves the list before its signal goes out, so a handler of itemDeselected finds the
    // list already without it. Testing for emptiness on each round instead of iterating keeps the
    // loop valid if a handler changes the selection.
    while (!mSelection.isEmpty())
    {
        TTemplateLayoutItem* item = mSelection.takeFirst();
        item->setSelected(false);
        emit itemDeselected(item);
    }
    mFrameLayer->clearFrames();
    updateSelectedRects();
    mLayout->restack();
    // Restacking reorders the item widgets, so the frame layer is raised again afterwards to keep
    // the frames visible above them.
    mFrameLayer->raise();
}

void TTemplateWorkspace::slotClearSelection()
{
    clearSelection();
}

// Makes the item the sole selection. An index without an item changes nothing, and neither does an
// item that is already selected: other selected items then stay selected too.
void TTemplateWorkspace::slotSelectItem(int index)
{
    TTemplateLayoutItem* item = itemAt(index);
    if (!item || item->isSelected())
        return;
    clearSelection();
    selectItemAt(index, true);
}

void TTemplateWorkspace::slotDeselectItem(int index)
{
    TTemplateLayoutItem* item = itemAt(index);
    if (!item || !item->isSelected())
        return;
    // Deselecting one item this way drops the whole selection, not just that item; selectItemAt
    // with false takes out a single one.
    clearSelection();
}

// Adds or removes one item and leaves the rest of the selection alone, so callers wanting a single
// selection call clearSelection first. An item already in the wanted state returns early and
// therefore sends no second signal.
void TTemplateWorkspace::selectItemAt(int index, bool on)
{
    TTemplateLayoutItem* item = itemAt(index);
    if (!item)
    {
        mFrameLayer->raise();
        return;
    }
    if (item->isSelected() == on)
        return;
    item->setSelected(on);
    if (on)
    {
        if (!mSelection.contains(item))
            mSelection.append(item);
        mFrameLayer->addFrame(item->widget()->geometry(), Qt::black);
        // The selected widget comes above its neighbours so that it can be seen whole while it is
        // edited; the frame layer follows at once, or the raised widget would cover its own frame.
        item->widget()->raise();
        mFrameLayer->raise();
        emit itemSelected(item);
    }
    else
    {
        mSelection.removeAll(item);
        // The frame layer is emptied and refilled from the remaining items instead of having one
        // frame taken out, which is why the item has to leave mSelection before this.
        mFrameLayer->clearFrames();
        for (TTemplateLayoutItem* other : std::as_const(mSelection))
            mFrameLayer->addFrame(other->widget()->geometry(), Qt::black);
        mLayout->restack();
        mFrameLayer->raise();
        emit itemDeselected(item);
    }
    update();
    mFrameLayer->raise();
}

// Selected items are asked first, and by their frame instead of their bare rectangle, so a handle
// can still be grabbed where another widget overlaps it. After that the layout is searched from
// the highest index down, so among overlapping widgets the later one wins. Null means empty
// ground.
QWidget* TTemplateWorkspace::widgetAt(const QPoint& point) const
{
    for (int i = int(mSelection.size()) - 1; i >= 0; --i)
    {
        QWidget* w = mSelection.at(i)->widget();
        if (w && TTemplateSelectionFrameLayer::hitTest(point, w->geometry()) != 0)
            return w;
    }
    for (int i = mLayout->count() - 1; i >= 0; --i)
    {
        QWidget* w = itemWidget(i);
        if (w && w->geometry().contains(point))
            return w;
    }
    return nullptr;
}

// Shows in advance what a press at this point would do, so its cases have to match
// mousePressEvent: a locked item gets the arrow because it can be neither dragged nor resized, a
// handle gets its resize cursor, and the inside of an inactive item gets the open hand.
void TTemplateWorkspace::updateCursor(const QPoint& point)
{
    if (!isEditMode())
        return;
    QWidget* w = widgetAt(point);
    TTemplateLayoutItem* item = itemAt(indexOfWidget(w));
    if (!item)
    {
        unsetCursor();
        return;
    }
    Qt::CursorShape shape = Qt::OpenHandCursor;
    if (item->isLocked())
        shape = Qt::ArrowCursor;
    else if (item->isSelected())
    {
        const int part = mFrameLayer->hitTestAll(point, nullptr);
        // Part 10 is the inside of the frame. An active item shows the arrow there because a press
        // on it starts no drag.
        if (part == 10)
            shape = item->isActive() ? Qt::ArrowCursor : Qt::OpenHandCursor;
        else
            shape = TTemplateSelectionFrameLayer::cursorForPart(part);
    }
    setCursor(shape);
    if (TTemplateWidgetCreator* kind = item->creator())
        kind->setItemCursor(item, QCursor(shape));
}

// Applies one stacking step of the layout, passed as a member function pointer, to the selected
// widgets from first to last. The frame layer is raised afterwards because the step may have put a
// widget above it.
void TTemplateWorkspace::restackSelected(Restack move)
{
    for (TTemplateLayoutItem* item : std::as_const(mSelection))
        if (item->widget())
            (mLayout->*move)(item->widget());
    mFrameLayer->raise();
    updateSelectedRects();
}

void TTemplateWorkspace::slotBringToFront()
{
    restackSelected(&TTemplateLayout::bringToFront);
}

void TTemplateWorkspace::slotBringForward()
{
    restackSelected(&TTemplateLayout::bringForward);
}

void TTemplateWorkspace::slotSendBackward()
{
    restackSelected(&TTemplateLayout::sendBackward);
}

void TTemplateWorkspace::slotSendToBack()
{
    restackSelected(&TTemplateLayout::sendToBack);
}

// Decides what the following moves will do. Empty ground clears the selection, the inside of an
// item makes it a drag candidate, and a handle starts resizing. Nothing moves yet: mouseMoveEvent
// does the work from the state left here, and mouseReleaseEvent resets it.
void TTemplateWorkspace::mousePressEvent(QMouseEvent* event)
{
    if (!isEditMode() || event->button() != Qt::LeftButton)
    {
        QWidget::mousePressEvent(event);
        return;
    }
    mDragCandidate = nullptr;
    mPressPos = event->position().toPoint();
    event->accept();
    QWidget* w = widgetAt(mPressPos);
    if (!w)
    {
        clearSelection();
        update();
        return;
    }
    const int index = indexOfWidget(w);
    TTemplateLayoutItem* item = itemAt(index);
    // A press on an item outside the selection replaces the selection; a press on one already
    // selected keeps it as it is.
    if (!item->isSelected())
    {
        clearSelection();
        selectItemAt(index, true);
    }
    // Parts 2 to 9 are the handles, row by row: 2, 3, 4 along the top, 5 and 6 at the left and
    // right, 7, 8, 9 along the bottom. mouseMoveEvent derives the moving edges from these numbers.
    mActivePart = TTemplateSelectionFrameLayer::hitTest(mPressPos, w->geometry());
    if (mActivePart == 10)
    {
        // An active item can still be resized by its handles but not dragged by its inside; a
        // locked one can be neither.
        if (!item->isLocked() && !item->isActive())
            mDragCandidate = item;
    }
    else if (mActivePart >= 2 && mActivePart <= 9)
    {
        if (!item->isLocked())
        {
            mResizing = true;
            update();
        }
    }
    else
        QWidget::mousePressEvent(event);
}

// Serves three situations in order of priority: a running resize, a drag that is pending or under
// way, and plain hovering, which just updates the cursor.
void TTemplateWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pointer = event->position().toPoint();
    if (mResizing && !mSelection.isEmpty())
    {
        TTemplateLayoutItem* item = mSelection.first();
        QWidget* w = item->widget();
        const QRect stored = storedGeometry(w);
        int left = stored.x();
        int top = stored.y();
        // The far edges are x plus width and y plus height, not QRect::right() and bottom(), which
        // lie one less. Working with edges lets a handle move its own sides while the opposite
        // ones stay put.
        int right = stored.x() + stored.width();
        int bottom = stored.y() + stored.height();
        const int px = pointer.x();
        const int py = pointer.y();
        const bool movesLeft = mActivePart == 2 || mActivePart == 5 || mActivePart == 7;
        const bool movesRight = mActivePart == 4 || mActivePart == 6 || mActivePart == 9;
        const bool movesTop = mActivePart == 2 || mActivePart == 3 || mActivePart == 4;
        const bool movesBottom = mActivePart == 7 || mActivePart == 8 || mActivePart == 9;
        // An edge stops at the opposite one, so a size can shrink to 0 but never turn negative.
        // With x 50 and width 100 the right edge is 150; pulling the left handle to 170 gives left
        // 150 and width 0.
        if (movesLeft)
            left = std::min(px, right);
        if (movesRight)
            right = std::max(px, left);
        if (movesTop)
            top = std::min(py, bottom);
        if (movesBottom)
            bottom = std::max(py, top);
        setStoredGeometry(w, QRect(left, top, right - left, bottom - top));
        emit itemResized(item);
        updateSelectedRects();
        update();
        return;
    }
    if (mDragCandidate && !mDragCandidate->isLocked())
    {
        if (!mDragging)
        {
            // A drag begins once the pointer is farther from the press than the platform's drag
            // distance, so a slightly shaky click doesn't shift the item. The move that crosses
            // the limit just records the origin; the next one moves the item.
            if ((mPressPos - pointer).manhattanLength() > QApplication::startDragDistance())
            {
                mDragging = true;
                mDragOrigin = storedGeometry(mDragCandidate->widget()).topLeft();
            }
            return;
        }
        QRect moved = storedGeometry(mDragCandidate->widget());
        // The position is always reckoned from the origin and the press point, not from the
        // previous move, so errors can't add up. Origin (20, 30), press (25, 40) and pointer (45,
        // 50) give (40, 40).
        moved.moveTo(mDragOrigin + (pointer - mPressPos));
        setStoredGeometry(mDragCandidate->widget(), moved);
        if (!mSelection.isEmpty())
            emit itemMoved(mSelection.first());
        updateSelectedRects();
        return;
    }
    QWidget::mouseMoveEvent(event);
    updateCursor(pointer);
}

// Ends a resize or drag whatever its state. The geometry was already stored during the moves, so
// nothing remains to be written here.
void TTemplateWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    mResizing = false;
    mDragging = false;
    mDragCandidate = nullptr;
    updateSelectedRects();
    updateCursor(event->position().toPoint());
}

// Arrow keys move the first selected item, or resize it while Alt is held. Other keys return
// before anything is stored or signalled.
void TTemplateWorkspace::keyPressEvent(QKeyEvent* event)
{
    if (mSelection.isEmpty())
        return;
    TTemplateLayoutItem* item = mSelection.first();
    QWidget* w = item->widget();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The step is 1, 5 with Ctrl and 10 with Ctrl and Shift; Shift alone leaves it at 1.
    // Ctrl+Alt+Right thus widens the item by 5.
    int step = 1;
    if (modifiers & Qt::ControlModifier)
        step = (modifiers & Qt::ShiftModifier) ? 10 : 5;
    QRect rect = storedGeometry(w);
    const bool resize = modifiers & Qt::AltModifier;
    switch (event->key())
    {
    case Qt::Key_Left:
        resize ? rect.setWidth(std::max(0, rect.width() - step)) : rect.translate(-step, 0);
        break;
    case Qt::Key_Right:
        resize ? rect.setWidth(rect.width() + step) : rect.translate(step, 0);
        break;
    case Qt::Key_Up:
        // With Alt, Up makes the item taller and Down makes it lower. The top edge stays in place,
        // so the growth shows at the bottom.
        resize ? rect.setHeight(rect.height() + step) : rect.translate(0, -step);
        break;
    case Qt::Key_Down:
        resize ? rect.setHeight(std::max(0, rect.height() - step)) : rect.translate(0, step);
        break;
    default:
        return;
    }
    setStoredGeometry(w, rect);
    // Sent for keyboard resizing as well, so a listener can't take it to mean that just the
    // position changed.
    emit itemMoved(item);
    updateSelectedRects();
}

// Plain Tab steps down through the layout indexes and Ctrl+Tab steps up, wrapping at both ends.
// False means the modifiers aren't ours and the key should go on to the default handling. The
// caller makes sure that the layout isn't empty.
bool TTemplateWorkspace::cycleSelection(Qt::KeyboardModifiers modifiers)
{
    // Starting from -1 works in both directions when nothing is selected: Tab gives -2, which
    // wraps to the last item, and Ctrl+Tab gives 0, the first. With three items, Tab on index 0
    // goes to 2.
    int index = mSelection.isEmpty() ? -1 : indexOfWidget(mSelection.first()->widget());
    const Qt::KeyboardModifiers relevant = modifiers & ~Qt::KeypadModifier;
    if (relevant == Qt::NoModifier)
        --index;
    else if (relevant == Qt::ControlModifier)
        ++index;
    else
        return false;
    if (index < 0)
        index = mLayout->count() - 1;
    else if (index >= mLayout->count())
        index = 0;
    slotSelectItem(index);
    return true;
}

// In edit mode this takes mouse and key events away from the watched objects and feeds them to the
// workspace's own handlers, so that a click on an item's widget selects or drags it instead of
// operating it.
bool TTemplateWorkspace::eventFilter(QObject* object, QEvent* event)
{
    if (!isEditMode())
        return QWidget::eventFilter(object, event);
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the widget that received it, while the handlers
        // compare with item geometry. Going through the global position gives workspace
        // coordinates.
        const QPointF local = mapFromGlobal(mouse->globalPosition());
        // A double click replaces the second press of a pair, so it is passed on as a press;
        // otherwise a quick second click couldn't start a drag.
        QEvent::Type type = event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
        QMouseEvent mapped(type, local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                           mouse->modifiers());
        if (type == QEvent::MouseButtonPress)
            mousePressEvent(&mapped);
        else if (type == QEvent::MouseButtonRelease)
            mouseReleaseEvent(&mapped);
        else
            mouseMoveEvent(&mapped);
        event->accept();
        return true;
    }
    case QEvent::KeyPress:
    {
        if (mLayout->count() == 0)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        {
            if (key->key() == Qt::Key_Tab && cycleSelection(key->modifiers()))
            {
                event->accept();
                return true;
            }
            break;
        }
        // Swallowed even if keyPressEvent has no use for the key, so that typing doesn't reach the
        // item's widget during editing.
        keyPressEvent(key);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(object, event);
}

// In edit mode the workspace takes palette items (copied in) and its own items (moved); the answer is the
// same on entering and while moving. True for a move, which repaints as it goes.
bool TTemplateWorkspace::acceptDrag(QDropEvent* event)
{
    if (!isEditMode())
    {
        event->ignore();
        return false;
    }
    if (event->mimeData()->hasFormat(paletteMimeType()))
    {
        event->acceptProposedAction();
        // False says here that no repaint is needed; the drag itself has been accepted.
        return false;
    }
    if (event->mimeData()->hasFormat(moveMimeType()))
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

void TTemplateWorkspace::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDrag(event);
}

void TTemplateWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptDrag(event))
        repaint();
}

// Creates a new item from a palette payload or shifts one of the workspace's own. In both cases
// the hot spot is subtracted from the drop point, so a drop at (120, 80) with hot spot (10, 5)
// puts the top left corner at (110, 75).
void TTemplateWorkspace::dropEvent(QDropEvent* event)
{
    if (!isEditMode())
    {
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    if (event->mimeData()->hasFormat(paletteMimeType()))
    {
        clearSelection();
        update();
        QByteArray payload = event->mimeData()->data(paletteMimeType());
        QDataStream stream(&payload, QIODevice::ReadOnly);
        QString type;
        QPoint hotSpot;
        // The reading order must match TTemplateWorkspaceToolbar::paletteData, which writes the
        // type and then the hot spot. A payload that ends too early sets the stream status, and no
        // item is created.
        stream >> type >> hotSpot;
        TTemplateLayoutItem* item = stream.status() == QDataStream::Ok ? createItem(type, TPropertyMap()) : nullptr;
        if (item)
        {
            item->setEditMode(true);
            item->setIntProperty(QStringLiteral("OriginalWidth"), 200);
            item->setIntProperty(QStringLiteral("OriginalHeight"), 100);
            moveItem(item->widget(), position - hotSpot);
            item->widget()->show();
            item->widget()->setAttribute(Qt::WA_DeleteOnClose);
            clearSelection();
            // The new item ends up as the sole selection, ready to be moved or resized.
            selectItemAt(indexOfWidget(item->widget()), true);
        }
        event->acceptProposedAction();
        update();
    }
    else if (event->mimeData()->hasFormat(moveMimeType()) && event->source() == this)
    {
        QByteArray payload = event->mimeData()->data(moveMimeType());
        QDataStream stream(&payload, QIODevice::ReadOnly);
        int index = -1;
        QPoint hotSpot;
        stream >> index >> hotSpot;
        if (QWidget* w = itemWidget(index))
        {
            moveItem(w, position - hotSpot);
            w->show();
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        notifyItemMoved(index);
        update();
    }
    else
        event->ignore();
}
