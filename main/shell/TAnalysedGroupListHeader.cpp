#include "shell/TAnalysedGroupListHeader.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>

TAnalysedGroupListHeader::TAnalysedGroupListHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // As a tree view's own header: the one column fills the view.
    setStretchLastSection(true);
}

// The model's header text is swapped only while this section paints, unseen by the model's other views.
void TAnalysedGroupListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QAbstractItemModel* itemModel = model();
    if (!itemModel || logicalIndex != 0)
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QVariant saved = itemModel->headerData(0, orientation(), Qt::DisplayRole);
    {
        const QSignalBlocker blocker(itemModel);
        itemModel->setHeaderData(0, orientation(), tr("Analysed Data"), Qt::DisplayRole);
    }
    QHeaderView::paintSection(painter, rect, logicalIndex);
    {
        const QSignalBlocker blocker(itemModel);
        itemModel->setHeaderData(0, orientation(), saved, Qt::DisplayRole);
    }
}
