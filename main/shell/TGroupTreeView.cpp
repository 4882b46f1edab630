/*
 * Turns mouse, keyboard and command input into changes of the group model, and keeps the model's
 * current group in step with the selection. The selection drives most of it: selectionChanged()
 * reduces it to groups through selectedGroups() and makes the first of them current. New and
 * duplicated groups both go through insertAndShow(), which selects them and so makes them current
 * by the same path. Deleting asks all its questions before it touches the model. A model has to be
 * set before the commands do anything; until then they return at once.
 */
#include "shell/TGroupTreeView.h"

#include "kit/TMessageBox.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupModel.h"
#include "shell/TGroupDelegate.h"
#include "shell/TNoticeBoxes.h"
#include "shell/TTreeToolPanel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

TGroupTreeView::TGroupTreeView(QWidget* parent)
    : TObjectTreeView(parent)
{
    // A drop or an open the model refuses is told over the window that shows it.
    TNoticeBoxes::install();
    setIndentation(14);
    setAlternatingRowColors(true);
    mRemoveItemAction = new QAction(tr("Remove Item"), this);
    connect(mRemoveItemAction, &QAction::triggered, this, &TGroupTreeView::removeItemAction);
    // A view does not take ownership of its delegate; the delegate is freed because its
    // constructor passes the view on as its parent.
    setItemDelegate(new TGroupDelegate(this));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    QFont font = header()->font();
    font.setBold(true);
    header()->setFont(font);

    mNewAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/add"), tr("New Group"));
    connect(mNewAction, &QAction::triggered, this, &TGroupTreeView::slotNewGroup);
    mOpenAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/open"), tr("Open Group"));
    // One signal is connected straight to another: opening is left to whoever listens to
    // signalOpenGroup.
    connect(mOpenAction, &QAction::triggered, this, &TGroupTreeView::signalOpenGroup);
    mSaveAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/save"), tr("Save Group"));
    mSaveAction->setEnabled(false);
    mDuplicateAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/copy"), tr("Duplicate Group"));
    connect(mDuplicateAction, &QAction::triggered, this, &TGroupTreeView::slotDuplicateGroup);
    mDeleteAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/remov"), tr("Delete Group"));
    connect(mDeleteAction, &QAction::triggered, this, &TGroupTreeView::slotDeleteGroup);
    // Nothing is selected yet; selectionChanged() switches the action on and off from here on.
    mDeleteAction->setEnabled(false);
}

void TGroupTreeView::setModel(QAbstractItemModel* model)
{
    // Null is allowed and clears mGroupModel. A model of another type ends the program, since the
    // rest of the class relies on TGroupModel.
    auto* groups = qobject_cast<TGroupModel*>(model);
    if (model && !groups)
        qFatal("TGroupTreeView::setModel - illegal model");
    // Set before the base call, so that overrides Qt reaches during that call already see the new
    // model.
    mGroupModel = groups;
    TObjectTreeView::setModel(model);
}

void TGroupTreeView::setGroupModel(TGroupModel* model)
{
    setModel(model);
}

QFrame* TGroupTreeView::createToolPanel(QWidget* content, QWidget* parent)
{
    mToolPanel = TTreeToolPanel::build(content, parent,
                                       {mNewAction, mOpenAction, mSaveAction, mDuplicateAction, mDeleteAction},
                                       QStringLiteral("TGroupTreeView-"), TTreeToolPanel::commandNames());
    return mToolPanel;
}

QList<TGroup*> TGroupTreeView::selectedGroups() const
{
    QList<TGroup*> groups;
    if (!mGroupModel || !selectionModel())
        return groups;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
    {
        if (isRowHidden(index.row(), QModelIndex()))
            continue;
        TObjectItem* item = mGroupModel->itemFromIndex(index);
        // A selected group counts as itself and a selected item as its parent group. Three
        // selected items of one group therefore give a single entry, thanks to the contains() test
        // below.
        TGroup* group = qobject_cast<TGroup*>(item);
        if (!group)
        {
            if (auto* groupItem = qobject_cast<TGroupItem*>(item))
                group = groupItem->parentGroup();
        }
        if (group && !groups.contains(group))
            groups.append(group);
    }
    return groups;
}

// Tells whether the selection holds anything that must not be removed. One such cell is enough; an
// empty selection or a missing model gives false.
bool TGroupTreeView::selectionHasFixedItems() const
{
    if (!mGroupModel || !selectionModel())
        return false;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
    {
        TObjectItem* item = mGroupModel->itemFromIndex(index);
        if (auto* group = qobject_cast<TGroup*>(item))
        {
            if (group->isContainer())
                return true;
            continue;
        }
        auto* groupItem = qobject_cast<TGroupItem*>(item);
        // What is neither a group nor a group item is treated as fixed.
        if (!groupItem)
            return true;
        // A session's runs belong to their file.
        if (groupItem->parentGroup() && groupItem->parentGroup()->isContainer())
            return true;
    }
    return false;
}

// Callers must have checked mGroupModel and given the group its name. The model holds the group
// afterwards, until slotDeleteGroup() takes it out again.
void TGroupTreeView::insertAndShow(TGroup* group)
{
    const QModelIndex current = mGroupModel->indexForItem(mGroupModel->currentGroup());
    // A new group goes right after the current one if that is at top level: with the current group
    // in row 2 it lands in row 3. Otherwise it goes to the end.
    if (current.isValid() && !current.parent().isValid())
        mGroupModel->insertTopLevelItem(current.row() + 1, group);
    else
        mGroupModel->appendTopLevelItem(group);
    // The index is looked up after the insertion, because only then does the group have a row.
    const QModelIndex index = mGroupModel->indexForItem(group);
    setCurrentIndex(index);
    mGroupModel->setAnchorIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TGroupTreeView::slotNewGroup(bool)
{
    if (!mGroupModel)
        return;
    auto* group = new TGroup;
    group->setName(0, mGroupModel->uniqueName(mGroupModel->newItemBaseName(), nullptr));
    insertAndShow(group);
}

void TGroupTreeView::slotDuplicateGroup(bool)
{
    if (!mGroupModel || !mGroupModel->currentGroup())
        return;
    TGroup* current = mGroupModel->currentGroup();
    // clone() returns a more general type, so the copy is cast back before use.
    auto* copy = qobject_cast<TGroup*>(current->clone());
    if (!copy)
        return;
    copy->setName(0, mGroupModel->uniqueName(current->name(0), nullptr));
    insertAndShow(copy);
}

// Works in three steps: check groups that share runs, ask about the remaining groups in use, then
// delete. Nothing is removed before the last question is answered.
void TGroupTreeView::slotDeleteGroup(bool)
{
    if (!mGroupModel)
        return;
    const QList<TGroup*> selected = selectedGroups();
    // Groups already settled in the first loop, so that the user is not asked about the same one
    // twice.
    QList<TGroup*> confirmed;
    // Names only the first analysed group that uses this one, so the list must not be empty; both
    // callers test that first.
    auto confirm = [this](TGroup* group, const QList<TAnalysedGroup*>& users) {
        return TMessageBox::question(window(), tr("Warning"),
                                     tr("Group \"%1\" is used by analyzed group \"%2\".\nAre you sure you want "
                                        "to delete it?")
                                         .arg(group->name(0), users.first()->name(0)));
    };
    for (TGroup* group : selected)
    {
        for (TGroup* sharing : mGroupModel->groupsSharingRuns(group))
        {
            // Groups that share runs can only go together. If A and B share runs and only A is
            // selected, the user is told that B refers to A, and nothing at all is deleted.
            if (!selected.contains(sharing))
            {
                TMessageBox::information(window(), tr("Group In Use"),
                                         tr("Group \"%1\" is referenced by group \"%2\" and can not be deleted.\n")
                                             .arg(group->name(0), sharing->name(0)));
                return;
            }
            if (confirmed.contains(sharing))
                continue;
            const QList<TAnalysedGroup*> users = mGroupModel->analysedGroupsUsingGroup(sharing);
            // A "no" here cancels the whole command, as part of a sharing set must not stay behind
            // without the rest.
            if (!users.isEmpty() && !confirm(sharing, users))
                return;
            confirmed.append(sharing);
        }
    }
    QList<TGroup*> doomed;
    for (TGroup* group : selected)
    {
        if (doomed.contains(group))
            continue;
        doomed.append(group);
        if (confirmed.contains(group))
            continue;
        const QList<TAnalysedGroup*> users = mGroupModel->analysedGroupsUsingGroup(group);
        // A "no" here spares just this group, and the loop goes on with the others.
        if (!users.isEmpty() && !confirm(group, users))
            doomed.removeAll(group);
    }
    const SelectionMode mode = selectionMode();
    // In single-selection mode Qt moves the current index to a neighbouring visible row when the
    // current row is removed, if there is one. The former mode is put back after the loop.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The list was fixed beforehand, so selection changes during the removals do not affect it.
    // removeTopLevelItem() hands the group back, and it is deleted here.
    for (TGroup* group : doomed)
        delete mGroupModel->removeTopLevelItem(group);
    setSelectionMode(mode);
}

void TGroupTreeView::removeItemAction()
{
    // Does not look for fixed items itself; prepareContextMenu() does that by enabling the action
    // or not.
    if (mGroupModel && selectionModel())
        mGroupModel->deleteItems(selectionModel()->selectedIndexes());
}

bool TGroupTreeView::prepareContextMenu(const QPoint& pressPosition)
{
    // Switched off first, so that each early return leaves the action disabled.
    mRemoveItemAction->setEnabled(false);
    if (!mGroupModel)
        return false;
    const QModelIndex index = indexAt(pressPosition);
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (!index.isValid() || selected.isEmpty())
        return false;
    mRemoveItemAction->setText(selected.size() == 1 ? tr("Remove Item") : tr("Remove Items"));
    mRemoveItemAction->setEnabled(!selectionHasFixedItems());
    return true;
}

void TGroupTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The row is judged at the stored press position, while the menu opens at the event's own
    // position. An ignored event goes on to the parent widget.
    if (!prepareContextMenu(mPressPosition))
    {
        event->ignore();
        return;
    }
    QMenu menu(this);
    menu.addAction(mRemoveItemAction);
    menu.exec(event->globalPos());
    event->accept();
}

void TGroupTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    TObjectTreeView::selectionChanged(selected, deselected);
    const bool any = selectionModel() && selectionModel()->hasSelection();
    mDeleteAction->setEnabled(any);
    if (mGroupModel)
    {
        const QList<TGroup*> groups = selectedGroups();
        // With several groups selected the first becomes current; with none the model's current
        // group is cleared.
        mGroupModel->setCurrentGroup(groups.isEmpty() ? nullptr : groups.first(), true);
    }
}

// With a model set, only vertical moves are let through. Left, Right, Next and Previous give an
// invalid index, which means no move, and so does any key while no group is current.
QModelIndex TGroupTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!mGroupModel)
        return TObjectTreeView::moveCursor(cursorAction, modifiers);
    if (!mGroupModel->indexForItem(mGroupModel->currentGroup()).isValid())
        return QModelIndex();
    switch (cursorAction)
    {
    case MoveUp:
    case MoveDown:
    case MoveEnd:
    case MovePageUp:
    case MovePageDown:
        return TObjectTreeView::moveCursor(cursorAction, modifiers);
    case MoveHome:
        // Row 0 is the workspace's hidden container.
        return mGroupModel->index(1, 0);
    default:
        return QModelIndex();
    }
}

void TGroupTreeView::keyPressEvent(QKeyEvent* event)
{
    CursorAction action;
    switch (event->key())
    {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    default:
        TObjectTreeView::keyPressEvent(event);
        return;
    }
    // Left and Right come back invalid and change nothing, yet the event is accepted below. The
    // arrow keys therefore do not fold or unfold branches.
    const QModelIndex next = moveCursor(action, event->modifiers());
    if (next.isValid() && mGroupModel)
    {
        setCurrentIndex(next);
        // Selects exactly the new cell, even with Shift or Ctrl held, so a keyboard move never
        // extends the selection.
        selectionModel()->select(next, QItemSelectionModel::ClearAndSelect);
        mGroupModel->setAnchorIndex(next);
    }
    event->accept();
}

void TGroupTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Group items are welcome from elsewhere, but this branch turns down a drag that began in this
    // very view.
    bool accept = data->hasFormat(TGroupItemListMimeData::kFormat) && event->source() != this;
    // Only the first URL is judged, and case does not matter: "run.fcs" passes. A URL that is not
    // a local file gives an empty path and fails.
    if (!accept && data->hasUrls() && !data->urls().isEmpty())
        accept = data->urls().first().toLocalFile().endsWith(QStringLiteral(".FCS"), Qt::CaseInsensitive);
    if (accept)
        QAbstractItemView::dragEnterEvent(event);
    else
        event->ignore();
}
