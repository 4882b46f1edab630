/*
 * paint() works out for each cell whether it is the current item of the model's current group and
 * leaves the answer in mFramed. QItemDelegate::paint() then calls back into drawDisplay(), which
 * draws the text and, if the flag is set, the frame.
 */
#include "shell/TGroupDelegate.h"

#include "model/TGroup.h"
#include "model/TGroupModel.h"

#include <QPainter>
#include <QTreeView>

TGroupDelegate::TGroupDelegate(QTreeView* view)
    : QItemDelegate(view)
    , mView(view)
{
}

void TGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    mFramed = false;
    auto* model = mView ? qobject_cast<TGroupModel*>(mView->model()) : nullptr;
    if (index.isValid() && model)
    {
        auto* group = qobject_cast<TGroup*>(model->parentObject(index));
        TObjectItem* item = model->itemFromIndex(index);
        // Both tests are needed: each group has its own current item, but only the current group's
        // is framed.
        mFramed = group && group == model->currentGroup() && item && item == group->currentItem();
    }
    QItemDelegate::paint(painter, option, index);
    mFramed = false;
}

void TGroupDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                                 const QString& text) const
{
    QItemDelegate::drawDisplay(painter, option, rect, text);
    if (!mFramed)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1-wide pen on pixel centres: a cell from 0 to 100 gets its
    // outer line at 0.5 and 99.5, the inner one at 1.5 and 98.5.
    const QRectF outer = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(QColor::fromHsv(200, 229, 255, 255), 1));
    painter->drawRect(outer);
    painter->setPen(QPen(QColor::fromHsv(200, 127, 255, 255), 1));
    painter->drawRect(outer.adjusted(1, 1, -1, -1));
    painter->restore();
}

// Left empty so that the base class's focus rectangle is not drawn.
void TGroupDelegate::drawFocus(QPainter*, const QStyleOptionViewItem&, const QRect&) const
{
}
