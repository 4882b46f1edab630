// The "Data" list: sessions and sample groups with their items, the group commands, the item context menu,
// keyboard moves that keep the current group and item in step, and drops of group items and FCS files.
#pragma once

#include "kit/TObjectTreeView.h"

#include <QList>

class QAction;
class QFrame;
class TGroup;
class TGroupModel;

class TGroupTreeView : public TObjectTreeView
{
    Q_OBJECT

public:
    explicit TGroupTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    virtual void setGroupModel(TGroupModel* model);
    TGroupModel* groupModel() const { return mGroupModel; }
    // The view above a row of the five command buttons; the view keeps the frame.
    QFrame* createToolPanel(QWidget* content, QWidget* parent);
    QFrame* toolPanel() const { return mToolPanel; }
    virtual bool selectionHasFixedItems() const;
    // The distinct groups of the selection in selection order, skipping hidden top-level rows.
    virtual QList<TGroup*> selectedGroups() const;

    QAction* newAction() const { return mNewAction; }
    QAction* openAction() const { return mOpenAction; }
    QAction* saveAction() const { return mSaveAction; }
    QAction* duplicateAction() const { return mDuplicateAction; }
    QAction* deleteAction() const { return mDeleteAction; }
    QAction* removeAction() const { return mRemoveItemAction; }
    // Readies the remove action for the selection as the context menu would; false when no menu opens.
    bool prepareContextMenu(const QPoint& pressPosition);

signals:
    void signalOpenGroup(bool checked);

public slots:
    void slotNewGroup(bool checked = false);
    void slotDuplicateGroup(bool checked = false);
    void slotDeleteGroup(bool checked = false);
    virtual void removeItemAction();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void insertAndShow(TGroup* group);

    TGroupModel* mGroupModel = nullptr;
    QAction* mRemoveItemAction = nullptr;
    QFrame* mToolPanel = nullptr;
    QAction* mNewAction = nullptr;
    QAction* mOpenAction = nullptr;
    QAction* mSaveAction = nullptr;
    QAction* mDuplicateAction = nullptr;
    QAction* mDeleteAction = nullptr;
};
