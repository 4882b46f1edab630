#include "plots/TPieLegend.h"

#include "model/TEventLog.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TAnalysedGroupMimeData.h"
#include "model/TAnalysisMimeType.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "regions/TRegionMimeType.h"
#include "model/TStatMimeType.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMaxSectors = 6;
constexpr int kHubSide = 35;
constexpr double kHue = 0.6111;

quint64 addressOf(const void* object)
{
    return quint64(quintptr(object));
}

// Payload addresses are only ever compared with live objects, never followed: a stale or forged address
// finds nothing.
TAnalysedGroup* liveAnalysedGroup(const TGroupModel* model, quint64 address)
{
    if (!model || address == 0)
        return nullptr;
    for (TAnalysedGroup* group : model->analysedGroups())
    {
        if (addressOf(group) == address)
            return group;
    }
    return nullptr;
}

// The methods of the workspace's tree and those the analysed groups use.
TAnalysisMethod* liveMethod(const TGroupModel* model, quint64 address)
{
    if (address == 0)
        return nullptr;
    if (model)
    {
        for (TAnalysedGroup* group : model->analysedGroups())
        {
            if (TAnalysisMethod* method = group->analysisMethod(); method && addressOf(method) == address)
                return method;
        }
    }
    TAssayManager* workspace = TAssayManager::instance();
    TAnalysisTreeModel* tree = workspace ? workspace->analysisTreeModel() : nullptr;
    if (!tree)
        return nullptr;
    for (int row = 0; row < tree->rootItem()->childCount(); ++row)
    {
        auto* method = qobject_cast<TAnalysisMethod*>(tree->topLevelItem(row));
        if (method && addressOf(method) == address)
            return method;
    }
    return nullptr;
}

bool isHubFormat(const QMimeData* data)
{
    return data->hasFormat(TAnalysedGroupMimeData::kFormat) || data->hasFormat(TGroupMimeData::kFormat) ||
           data->hasFormat(TAnalysisMimeType::kFormat);
}

// The plate view's items travel in this format; drags from elsewhere are not control wells.
bool fromPlateView(const QObject* source)
{
    for (; source; source = source->parent())
    {
        if (qobject_cast<const TTableProxyView*>(source))
            return true;
    }
    return false;
}

void selectSector(TAnalysedGroup* group, THeatMapGroup* sector)
{
    if (!group)
        return;
    group->setSelectedObject(sector);
    group->setSelectedSector(sector);
}
} // namespace

TPieLegend::TPieLegend(QWidget* parent) : QFrame(parent)
{
    mSectors.reserve(kMaxSectors);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
    setAutoFillBackground(false);
    mCopyAction = new QAction(tr("Copy to Clipboard"), this);
    mClearAction = new QAction(tr("Clear Sector"), this);
    mLogAction = new QAction(tr("Show Log Well Intensities"), this);
    mLogAction->setCheckable(true);
    mLogAction->setChecked(false);
    connect(mCopyAction, &QAction::triggered, this, &TPieLegend::slotCopy);
    connect(mClearAction, &QAction::triggered, this, &TPieLegend::slotClearSector);
    connect(mLogAction, &QAction::triggered, this, &TPieLegend::slotToggleLogDisplay);
}

TPieLegend::~TPieLegend()
{
    clearSectors();
    delete mHubPath;
    delete mSectorGradient;
    delete mHubGradient;
}

void TPieLegend::setHeatMapGroupList(THeatMapGroupList* list)
{
    if (mList)
    {
        disconnect(mList, nullptr, this, nullptr);
        disconnect(this, nullptr, mList, nullptr);
    }
    if (mGroupModel)
    {
        disconnect(mGroupModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroupModel, nullptr);
    }
    mList = list;
    mGroupModel = nullptr;
    if (!list)
        return;
    mGroupModel = qobject_cast<TGroupModel*>(list->model());
    if (mGroupModel)
        connect(mGroupModel, &QAbstractItemModel::dataChanged, this, &TPieLegend::slotDataChanged);
    connect(list, &THeatMapGroupList::signalNumDisplayedGroupsChanged, this,
            &TPieLegend::slotNumSectorsChanged);
    rebuildGeometry();
    update();
}

void TPieLegend::setAnalysedGroupList(TAnalysedGroupList* list)
{
    mAnalysedGroupList = list;
}

THeatMapGroupList* TPieLegend::heatMapGroupList() const
{
    return mList;
}

TAnalysedGroupList* TPieLegend::analysedGroupList() const
{
    return mAnalysedGroupList;
}

TGroupModel* TPieLegend::groupModel() const
{
    return mGroupModel;
}

void TPieLegend::clearSectors()
{
    for (TPieSectorInfo& sector : mSectors)
        delete sector.outline;
    mSectors.clear();
}

void TPieLegend::rebuildGeometry()
{
    const QRect area = rect();
    int d = std::min(area.width() - 10, area.height() - 10);
    if (d % 2 == 0)
        d += 1;
    d = std::max(d, 1);
    mDiameter = d;
    const QPoint centre = area.center();
    const QRectF outer =
        QRectF(QRect(centre.x() - d / 2, centre.y() - d / 2, d, d)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF hub(QRect(centre.x() - kHubSide / 2, centre.y() - kHubSide / 2, kHubSide, kHubSide));
    delete mHubPath;
    mHubPath = new QPainterPath;
    mHubPath->addEllipse(hub);
    setMinimumSize(3 * kHubSide, 3 * kHubSide);

    const int n = mList ? mList->numDisplayedGroups() : 1;
    const double sweep = -360.0 / n;

    delete mSectorGradient;
    delete mHubGradient;
    const QPointF middle = outer.center();
    mSectorGradient = new QRadialGradient(middle, d / 2.0);
    mSectorGradient->setColorAt(0.0, QColor::fromHsvF(kHue, 0.1, 1.0, 1.0));
    mSectorGradient->setColorAt(1.0, QColor::fromHsvF(kHue, 0.2, 1.0, 1.0));
    mHubGradient = new QRadialGradient(middle, kHubSide);
    mHubGradient->setColorAt(0.0, QColor::fromHsvF(kHue, 0.1, 1.0, 1.0));
    mHubGradient->setColorAt(1.0, QColor::fromHsvF(kHue, 0.6, 1.0, 1.0));

    clearSectors();
    const double labelRadius = d / 2.0 * 0.66;
    auto labelAt = [&](double clockwiseDegrees)
    {
        const double a = qDegreesToRadians(clockwiseDegrees);
        return QPointF(std::round(middle.x() + labelRadius * std::sin(a)),
                       std::round(middle.y() - labelRadius * std::cos(a)));
    };
    if (mList && n != 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const double start = 90.0 + i * sweep;
            auto* path = new QPainterPath;
            path->arcMoveTo(hub, start);
            path->arcTo(outer, start, sweep);
            path->arcTo(hub, start + sweep, -sweep);
            path->closeSubpath();
            mSectors.emplace_back(path, labelAt((2 * i + 1) * 180.0 / n));
        }
    }
    else
    {
        auto* path = new QPainterPath;
        path->addEllipse(outer);
        mSectors.emplace_back(path, labelAt(0.0));
    }
}

int TPieLegend::hitTest(const QPointF& point) const
{
    if (mHubPath && mHubPath->contains(point))
        return kHub;
    for (int i = 0; i < int(mSectors.size()); ++i)
    {
        if (mSectors[size_t(i)].outline && mSectors[size_t(i)].outline->contains(point))
            return i;
    }
    return kNowhere;
}

const QPainterPath* TPieLegend::sectorPath(int index) const
{
    if (index == kHub)
        return mHubPath;
    return index >= 0 && index < int(mSectors.size()) ? mSectors[size_t(index)].outline : nullptr;
}

QPointF TPieLegend::labelPosition(int index) const
{
    return index >= 0 && index < int(mSectors.size()) ? mSectors[size_t(index)].labelPosition : QPointF();
}

THeatMapGroup* TPieLegend::heatMapGroupAt(int sector) const
{
    return mList ? mList->heatMapGroupAt(sector) : nullptr;
}

TAnalysedGroup* TPieLegend::analysedGroupAt(int sector) const
{
    THeatMapGroup* group = heatMapGroupAt(sector);
    return group ? group->analysedGroup() : nullptr;
}

QString TPieLegend::sectorLabel(int index) const
{
    THeatMapGroup* group = heatMapGroupAt(index);
    if (!group)
        return QString();
    TAnalysedGroup* analysed = group->analysedGroup();
    if (!analysed)
        return tr("no Data");
    QString text = analysed->name(0);
    TGroup* source = analysed->sourceGroup();
    text += QLatin1Char('\n') + (source ? source->name(0) : tr("no Group"));
    if (TAnalysisMethod* method = analysed->analysisMethod())
    {
        text += QLatin1Char('\n') + method->name(0) + QLatin1Char('\n');
        text += group->statName().isEmpty() ? tr("Metric: %1").arg(method->metricText())
                                            : tr("Stat: %1").arg(group->statName());
    }
    else
    {
        text += QLatin1Char('\n') + tr("no Method");
    }
    return text;
}

void TPieLegend::slotModelReset()
{
    update();
}

void TPieLegend::slotNumSectorsChanged()
{
    rebuildGeometry();
    update();
}

void TPieLegend::slotSectorChanged(int /*newSector*/, int /*oldSector*/)
{
    update();
}

void TPieLegend::slotDataChanged(const QModelIndex& topLeft, const QModelIndex& /*bottomRight*/)
{
    if (mGroupModel && mList && mGroupModel->itemFromIndex(topLeft) == mList)
        update();
}

void TPieLegend::setHighlight(bool on, int sector)
{
    mHighlightOn = on;
    mHighlightedSector = on ? sector : kNowhere;
}

void TPieLegend::paintEvent(QPaintEvent* /*event*/)
{
    if (!mGroupModel || !mList)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPen pen(QColor::fromHsvF(0.0, 0.0, 0.2));
    QPen highlightPen(QColor::fromHsv(220, 255, 255));
    highlightPen.setWidth(5);
    const QBrush white(Qt::white);
    for (int i = 0; i < int(mSectors.size()); ++i)
    {
        THeatMapGroup* group = heatMapGroupAt(i);
        const QPainterPath* outline = mSectors[size_t(i)].outline;
        if (!group || !outline)
            continue;
        painter.save();
        painter.setClipRect(rect());
        painter.setPen(pen);
        painter.setBrush(group->displayFlag() ? QBrush(*mSectorGradient) : white);
        painter.drawPath(*outline);
        painter.setClipPath(*outline);
        const QString text = sectorLabel(i);
        QRectF bounds = painter.boundingRect(QRectF(), Qt::AlignCenter, text);
        bounds.moveCenter(mSectors[size_t(i)].labelPosition);
        painter.drawText(bounds, Qt::AlignCenter, text);
        painter.restore();
    }
    if (mList->numDisplayedGroups() > 0 && mHubPath)
    {
        painter.setPen(pen);
        painter.setBrush(*mHubGradient);
        painter.drawPath(*mHubPath);
    }
    if (mHighlightOn)
    {
        if (const QPainterPath* path = sectorPath(mHighlightedSector))
        {
            painter.save();
            painter.setClipPath(*path);
            painter.setPen(highlightPen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(*path);
            painter.restore();
        }
    }
}

void TPieLegend::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    rebuildGeometry();
}

void TPieLegend::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void TPieLegend::mousePressEvent(QMouseEvent* event)
{
    mPressedWithControl = event->modifiers().testFlag(Qt::ControlModifier);
    mPressedSector = hitTest(event->position());
    setHighlight(mPressedSector >= kHub, mPressedSector);
    update();
}

void TPieLegend::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = mPressedSector >= kHub && hitTest(event->position()) == mPressedSector;
    if (over != mHighlightOn)
    {
        setHighlight(over, mPressedSector);
        update();
    }
}

void TPieLegend::mouseReleaseEvent(QMouseEvent* event)
{
    setHighlight(false, kNowhere);
    update();
    const int place = hitTest(event->position());
    if (place != mPressedSector)
        return;
    if (place >= 0)
    {
        if (!mPressedWithControl)
        {
            THeatMapGroup* group = heatMapGroupAt(place);
            selectSector(group ? group->analysedGroup() : nullptr, group);
        }
        emit signalSingleSectorClicked(place, true, !mPressedWithControl);
    }
    else if (place == kHub)
    {
        emit signalAllSectorsClicked();
    }
}

void TPieLegend::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData())
    {
        event->ignore();
        return;
    }
    mPressedSector = hitTest(event->position());
    setHighlight(mPressedSector >= kHub, mPressedSector);
    update();
    event->acceptProposedAction();
}

// A region is taken only from the analysed group it names, and only by a sector following none or that one.
bool TPieLegend::regionDropAcceptable(const QMimeData* data, int sector) const
{
    TRegionMimeType payload;
    payload.fromMimeData(data);
    TAnalysedGroup* source = liveAnalysedGroup(mGroupModel, payload.value(3));
    if (!source)
        return false;
    TAnalysedGroup* followed = analysedGroupAt(sector);
    return !followed || followed == source;
}

void TPieLegend::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data)
    {
        event->ignore();
        return;
    }
    const int place = hitTest(event->position());
    const bool valid = place >= 0 || (place == kHub && isHubFormat(data));
    if (valid != mHighlightOn || (valid && place != mHighlightedSector))
    {
        setHighlight(valid, place);
        update();
    }
    bool accept = false;
    if (valid)
    {
        if (isHubFormat(data) || data->hasFormat(TGroupItemListMimeData::kFormat) ||
            data->hasFormat(TStatMimeType::kFormat))
            accept = true;
        else if (data->hasFormat(TRegionMimeType::kFormat))
            accept = regionDropAcceptable(data, place);
    }
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPieLegend::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    setHighlight(false, kNowhere);
    update();
}

template <typename Free> int TPieLegend::sectorForDrop(int place, Free isFree)
{
    if (place != kHub)
        return place;
    const int shown = mList->numDisplayedGroups();
    if (shown < kMaxSectors)
    {
        mList->setNumDisplayedGroups(shown + 1);
        return mList->numDisplayedGroups() - 1;
    }
    for (int i = 0; i < kMaxSectors; ++i)
    {
        if (THeatMapGroup* group = heatMapGroupAt(i); group && isFree(group))
            return i;
    }
    return kNowhere;
}

TAnalysedGroup* TPieLegend::analysedGroupForSetUp(int sector)
{
    THeatMapGroup* group = heatMapGroupAt(sector);
    if (!group)
        return nullptr;
    if (TAnalysedGroup* analysed = group->analysedGroup())
        return analysed;
    TAnalysedGroup* made = mAnalysedGroupList ? mAnalysedGroupList->newAnalysedGroup() : nullptr;
    if (!made)
    {
        traceLine(
            tr("Error: This sector does not contain an Analysed Group, and a new one could not be created."));
        return nullptr;
    }
    group->setAnalysedGroup(made, QString());
    return made;
}

bool TPieLegend::dropAnalysedGroup(const QMimeData* data, int& sector)
{
    auto* payload = qobject_cast<const TAnalysedGroupMimeData*>(data);
    TAnalysedGroup* dragged = payload ? payload->analysedGroup() : nullptr;
    if (!dragged)
        return false;
    sector = sectorForDrop(sector, [](THeatMapGroup* group) { return !group->analysedGroup(); });
    THeatMapGroup* group = heatMapGroupAt(sector);
    if (!group)
        return false;
    group->setAnalysedGroup(dragged, QString());
    return true;
}

bool TPieLegend::dropGroup(const QMimeData* data, int& sector)
{
    auto* payload = qobject_cast<const TGroupMimeData*>(data);
    TGroup* dragged = payload ? payload->group() : nullptr;
    if (!dragged)
        return false;
    sector = sectorForDrop(sector, [](THeatMapGroup* group)
                           { return !group->analysedGroup() || !group->analysedGroup()->sourceGroup(); });
    TAnalysedGroup* analysed = analysedGroupForSetUp(sector);
    if (!analysed)
        return false;
    analysed->setGroup(dragged);
    return true;
}

bool TPieLegend::dropGroupItems(const QMimeData* data, const QObject* source, int sector)
{
    auto* payload = qobject_cast<const TGroupItemListMimeData*>(data);
    const QList<TGroupItem*> items = payload ? payload->items() : QList<TGroupItem*>();
    if (items.isEmpty() || !fromPlateView(source))
        return false;
    TAnalysedGroup* analysed = analysedGroupAt(sector);
    if (!analysed)
    {
        traceLine(tr("Error: there is no Analysed Group in this sector."));
        return false;
    }
    TAnalysisMethod* method = analysed->analysisMethod();
    if (!method)
    {
        traceLine(tr("Error: no Analysis Method has been associated with this group."));
        return false;
    }
    QList<TWellLocation> wells;
    for (TGroupItem* item : items)
        wells.append(item->wellLocation());
    if (!wells.isEmpty())
        method->setControlList(wells);
    return true;
}

bool TPieLegend::dropAnalysisMethod(const QMimeData* data, int& sector)
{
    TAnalysisMimeType payload;
    payload.fromMimeData(data);
    TAnalysisMethod* method = liveMethod(mGroupModel, payload.value());
    if (!method)
        return false;
    sector = sectorForDrop(sector, [](THeatMapGroup* group)
                           { return !group->analysedGroup() || !group->analysedGroup()->analysisMethod(); });
    TAnalysedGroup* analysed = analysedGroupForSetUp(sector);
    if (!analysed)
        return false;
    analysed->setAnalysisMethod(method);
    return true;
}

bool TPieLegend::dropRegion(const QMimeData* data, int sector)
{
    if (sector < 0 || !regionDropAcceptable(data, sector))
        return false;
    TRegionMimeType payload;
    payload.fromMimeData(data);
    const QString title = tr("Drag Stat Region to Sector");
    if (payload.value(0) == 0)
    {
        TMessageBox::warning(this, title, tr("There was no region to drop."));
        return false;
    }
    TAnalysedGroup* analysed = analysedGroupAt(sector);
    TAnalysisMethod* method = analysed ? analysed->analysisMethod() : nullptr;
    if (!method)
    {
        TMessageBox::warning(this, title,
                             tr("There is no Analysis Method to which the stat region can be assigned."));
        return false;
    }
    TRegion* region = payload.region(method);
    if (!region)
    {
        TMessageBox::warning(this, title,
                             tr("This region does not belong to the Analysis Method's region list."));
        return false;
    }
    return payload.makeStatistic(method, QStringLiteral("Metric"));
}

bool TPieLegend::dropStatistic(const QMimeData* data, int& sector)
{
    TStatMimeType payload;
    payload.fromMimeData(data);
    TAnalysedGroup* analysed = liveAnalysedGroup(mGroupModel, payload.value());
    if (!analysed)
        return false;
    sector = sectorForDrop(sector, [](THeatMapGroup* group) { return !group->analysedGroup(); });
    THeatMapGroup* group = heatMapGroupAt(sector);
    if (!group)
        return false;
    group->setAnalysedGroup(analysed, payload.text());
    selectSector(analysed, group);
    return true;
}

void TPieLegend::dropEvent(QDropEvent* event)
{
    if (dropData(event->mimeData(), event->position(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool TPieLegend::dropData(const QMimeData* data, const QPointF& position, const QObject* source)
{
    setHighlight(false, kNowhere);
    update();
    int sector = hitTest(position);
    if (!data || !mGroupModel || !mList || sector < kHub)
        return false;
    bool done = false;
    if (data->hasFormat(TAnalysedGroupMimeData::kFormat))
        done = dropAnalysedGroup(data, sector);
    else if (data->hasFormat(TGroupMimeData::kFormat))
        done = dropGroup(data, sector);
    else if (data->hasFormat(TGroupItemListMimeData::kFormat))
        done = dropGroupItems(data, source, sector);
    else if (data->hasFormat(TAnalysisMimeType::kFormat))
        done = dropAnalysisMethod(data, sector);
    else if (data->hasFormat(TRegionMimeType::kFormat))
        done = dropRegion(data, sector);
    else if (data->hasFormat(TStatMimeType::kFormat))
        done = dropStatistic(data, sector);
    if (!done || sector < 0)
        return false;
    emit signalSingleSectorClicked(sector, true, true);
    return true;
}

QMenu* TPieLegend::buildContextMenu(const QPoint& position)
{
    mMenuSector = hitTest(position);
    auto* menu = new QMenu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu->setPalette(services->menuBarPalette());
    menu->addAction(mCopyAction);
    mClearAction->setText(mMenuSector == kHub ? tr("Clear all sectors") : tr("Clear sector"));
    mClearAction->setEnabled(mMenuSector >= kHub);
    menu->addAction(mClearAction);
    TAnalysedGroup* analysed = analysedGroupAt(mMenuSector);
    TAnalysisMethod* method = analysed ? analysed->analysisMethod() : nullptr;
    mLogAction->setText(method && method->logDisplay() ? tr("Show Normal Well Intensities")
                                                       : tr("Show Log Well Intensities"));
    menu->addAction(mLogAction);
    return menu;
}

void TPieLegend::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
    {
        event->ignore();
        return;
    }
    QMenu* menu = buildContextMenu(event->pos());
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void TPieLegend::slotCopy(bool /*checked*/)
{
    setAutoFillBackground(true);
    const QPixmap pixmap = grab();
    setAutoFillBackground(false);
    QApplication::clipboard()->setPixmap(pixmap);
}

void TPieLegend::slotClearSector(bool /*checked*/)
{
    if (!mGroupModel || !mList)
        return;
    if (mMenuSector >= 0)
    {
        if (THeatMapGroup* group = heatMapGroupAt(mMenuSector))
            group->setAnalysedGroup(nullptr, QString());
        mGroupModel->setCurrentGroup(nullptr);
    }
    else if (mMenuSector == kHub)
    {
        for (int i = 0; i < kMaxSectors; ++i)
        {
            if (THeatMapGroup* group = heatMapGroupAt(i))
                group->setAnalysedGroup(nullptr, QString());
        }
        mGroupModel->setCurrentGroup(nullptr);
        mGroupModel->setCurrentGroup(mList);
    }
    update();
}

void TPieLegend::slotToggleLogDisplay(bool /*checked*/)
{
    TAnalysedGroup* analysed = analysedGroupAt(mMenuSector);
    if (TAnalysisMethod* method = analysed ? analysed->analysisMethod() : nullptr)
        method->setLogDisplay(!method->logDisplay());
}
