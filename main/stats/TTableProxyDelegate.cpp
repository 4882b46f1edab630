/*
 * Draws cells in a bracketed pass: beginPaint caches the colours, value range and sectors of the
 * group, paint runs for each cell, and endPaint drops the group pointers again. paint hands the
 * cell to paintSectors when the group is a heat-map list and otherwise draws one marker itself.
 * Both turn a value into an opacity with markerAlpha and copy the matching image from
 * markerSprite, whose cache outlives the pass.
 */
#include "stats/TTableProxyDelegate.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "stats/TTableProxyModel.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
QColor markerColor(int alpha)
{
    return QColor::fromHsv(220, 255, 255, alpha);
}

QColor outlineColor()
{
    return QColor::fromHsv(220, 0, 178, 255);
}
}

TTableProxyDelegate::TTableProxyDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    mSectors.reserve(32);
}

void TTableProxyDelegate::setTableModel(TTableProxyModel* model)
{
    mTableModel = model;
}

// Negative values count as 0, and the percentage is capped at 100 before the threshold test, so a
// value above the maximum still shows with an upper threshold of 100. Both thresholds are
// inclusive. Value 50 with maximum 200 is 25 percent and gives alpha 25 * 255 / 100 = 63.
int TTableProxyDelegate::markerAlpha(double value, double maximum, double lowerThreshold, double upperThreshold)
{
    double v = std::max(value, 0.0);
    // A maximum of 0.1 or less is not divided by, which also rules out a zero divisor; the value
    // is then read as a fraction, so 0.5 counts as 50 percent.
    if (maximum > 0.1)
        v /= maximum;
    const double percent = std::min(v * 100.0, 100.0);
    if (percent < lowerThreshold || percent > upperThreshold)
        return 0;
    return std::min(int(percent) * 255 / 100, 255);
}

// A 100 x 30 cell shrinks to 96 x 26, so the side is 26 and the circle spans x 37 to 63 and y 2 to
// 28.
QRectF TTableProxyDelegate::markerRect(const QRect& cell)
{
    const QRectF r = QRectF(cell).adjusted(2, 2, -2, -2);
    const double side = std::floor(std::min(r.width(), r.height()));
    const QRectF circle(0, 0, side, side);
    const QPointF centre(cell.left() + cell.width() / 2.0, cell.top() + cell.height() / 2.0);
    return circle.translated(centre - circle.center());
}

// The reference points into the cache and holds only until the next call, which may insert or
// clear, so callers draw it at once.
const QImage& TTableProxyDelegate::markerSprite(QSize cell, int alpha, int slices, int slice) const
{
    const quint64 key = quint64(cell.width() & 0xffff) | quint64(cell.height() & 0xffff) << 16 |
                        quint64(alpha & 0xff) << 32 | quint64(slices & 0xff) << 40 | quint64(slice & 0xff) << 48;
    auto found = mSprites.constFind(key);
    if (found != mSprites.constEnd())
        return *found;
    // Each new cell size adds its own sprites, so resizing would grow the cache without end.
    // Clearing comes before the insert, so the returned sprite survives.
    if (mSprites.size() > 4096)
        mSprites.clear();
    QImage sprite(cell, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF circle = markerRect(QRect(QPoint(0, 0), cell));
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock: 5760
        // is a full turn, 1440 is twelve o'clock and a negative span runs clockwise. With four
        // slices the span is -1440, and slice 1 starts at 0 and covers three to six o'clock.
        const int span = slices > 1 ? -5760 / slices : 0;
        const int start = 1440 + slice * span;
        // The outline goes on after the fill and ignores alpha, so a marker with alpha 0 still
        // shows as an empty ring.
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 0)
            {
                painter.setPen(Qt::NoPen);
                painter.setBrush(markerColor(alpha));
            }
            else
            {
                painter.setPen(QPen(outlineColor(), 1));
                painter.setBrush(Qt::NoBrush);
            }
            if (slices <= 1)
                painter.drawEllipse(circle);
            else
                painter.drawPie(circle, start, span);
        }
    }
    return *mSprites.insert(key, sprite);
}

void TTableProxyDelegate::beginPaint(TGroup* group)
{
    mAnalysedGroup = qobject_cast<TAnalysedGroup*>(group);
    mSectorList = nullptr;
    mSectors.clear();
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    mViewHasFocus = view && view->hasFocus();
    mSelectionColor = mViewHasFocus ? QColor::fromHsv(200, 76, 255, 255) : QColor::fromHsv(200, 0, 216, 255);
    mFrameColor = mViewHasFocus ? QColor::fromHsv(200, 255, 255, 255) : QColor::fromHsv(200, 0, 127, 255);
    if (!group)
        return;
    mUpperThreshold = 100.0;
    mLowerThreshold = 0.0;
    mMaximum = 0.0;
    if (mAnalysedGroup)
    {
        // Values and maximum are read as they are: the view recomputes stale groups outside painting.
        TGroup* source = mAnalysedGroup->selectedSector();
        // A selected sector brings its own range and reference value, matching paint, which then
        // reads the cell values from that sector too.
        if (!source)
            source = mAnalysedGroup;
        mUpperThreshold = source->rangeTop();
        mLowerThreshold = source->rangeBottom();
        mMaximum = source->referenceValue();
    }
    if (THeatMapGroupList* list = group->asHeatMapGroupList())
    {
        mSectorList = list;
        for (int i = 0; i < list->numDisplayedGroups(); ++i)
            mSectors.append(list->heatMapGroupAt(i));
    }
}

void TTableProxyDelegate::endPaint()
{
    mAnalysedGroup = nullptr;
    mSectorList = nullptr;
    mSectors.clear();
}

void TTableProxyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (mSectorList)
    {
        paintSectors(painter, option, index);
        return;
    }
    if (!index.isValid() || !index.internalPointer())
        return;
    // The model's placeholder for an empty cell is no TGroupItem, so the cast gives null and the
    // cell stays unpainted.
    auto* item = qobject_cast<TGroupItem*>(static_cast<QObject*>(index.internalPointer()));
    if (!item || !item->parentGroup())
        return;
    const bool current = item->parentGroup()->currentItem() == item;
    double value = 0.0;
    TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
    if (mAnalysedGroup)
    {
        // A sector holds its values by well location, so a tube cell must be translated first: row
        // 0, column 6 is tube 1, at location (-1, 1).
        if (THeatMapGroup* sector = mAnalysedGroup->selectedSector())
        {
            const TWellLocation location = mTableModel ? mTableModel->wellLocation(index.row(), index.column())
                                                       : TWellLocation(index.row(), index.column());
            value = sector->valueAt(location.row(), location.column());
        }
        else if (analysed)
        {
            value = analysed->response();
        }
    }
    TAnalysedGroupItem* head = analysed ? analysed->poolHead() : nullptr;
    // The head of a pool keeps its marker; the other members show the head's well ID in its place.
    const bool pooled = head && head != analysed;
    const QString pooledText = pooled && head->runItem() ? head->runItem()->wellId() : QString();

    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->fillRect(r, (option.state & QStyle::State_Selected) ? mSelectionColor : QColor(Qt::white));
    const QRectF circle = markerRect(r);
    const int alpha = markerAlpha(value, mMaximum, mLowerThreshold, mUpperThreshold);
    if (!pooled)
        painter->drawImage(r.topLeft(), markerSprite(r.size(), alpha, 0, 0));
    painter->setPen(QPen(outlineColor(), 1));
    painter->setBrush(Qt::NoBrush);
    if (pooled)
    {
        QFont font = painter->font();
        font.setBold(false);
        painter->setFont(font);
        painter->drawText(circle, Qt::AlignRight | Qt::AlignBottom, pooledText);
    }
    if (current)
    {
        // Recorded as a side effect of painting, so currentRow and currentColumn give the framed
        // cell last painted here.
        mCurrentRow = index.row();
        mCurrentColumn = index.column();
        painter->setPen(QPen(mFrameColor, 2));
        painter->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->restore();
}

void TTableProxyDelegate::paintSectors(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const int n = int(mSectors.size());
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->fillRect(r, (option.state & QStyle::State_Selected) ? mSelectionColor : QColor(Qt::white));
    for (int i = 0; i < n; ++i)
    {
        THeatMapGroup* sector = mSectors.at(i);
        TAnalysedGroup* group = sector ? sector->analysedGroup() : nullptr;
        TGroupItem* item = group && mTableModel ? mTableModel->itemAt(index.row(), index.column(), group) : nullptr;
        // A sector that is hidden or has no analysed item here leaves its slice blank, outline
        // included, and the others keep their places.
        if (item && item->asAnalysedGroupItem() && sector->displayFlag())
        {
            const TWellLocation location = mTableModel->wellLocation(index.row(), index.column());
            const int alpha = markerAlpha(sector->valueAt(location.row(), location.column()), sector->referenceValue(),
                                          sector->rangeBottom(), sector->rangeTop());
            painter->drawImage(r.topLeft(), markerSprite(r.size(), alpha, n, i));
        }
    }
    painter->restore();
}
