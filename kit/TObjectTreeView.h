// The tree view base of the object trees: multi-selection with drag, the item's name as tool tip, and the
// click rule that makes the clicked item the model's anchor.
#pragma once

#include "kit/TXML.h"

#include <QPoint>
#include <QTreeView>

class QDrag;
class QHelpEvent;
class TObjectTreeModel;

class TObjectTreeView : public QTreeView, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TObjectTreeView(QWidget* parent = nullptr);

    // Only an object tree model (or none) is accepted; any other model stops the program.
    void setModel(QAbstractItemModel* model) override;
    virtual TObjectTreeModel* objectModel() const;
    virtual void toolTipEvent(QHelpEvent* event);
    // Gives the drag its picture: a translucent page.
    virtual void decorateDrag(QDrag* drag);

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    TObjectTreeModel* mObjectModel = nullptr;
    bool mPressed = false;
    bool mControlPressed = false;
    bool mShiftPressed = false;
    bool mRightButtonPressed = false;
    bool mPressedIndexWasSelected = false;
    QPoint mPressPosition;
};
