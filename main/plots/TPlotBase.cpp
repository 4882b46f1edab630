#include "plots/TPlotBase.h"

#include "model/TGroupItem.h"
#include "regions/TAbstractRegionAdapter.h"
#include "regions/TRegion.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// Room for the axes' numbers and names.
constexpr int kLeftMargin = 50;
constexpr int kBottomMargin = 36;
constexpr int kTopMargin = 10;
constexpr int kRightMargin = 12;
} // namespace

TPlotBase::TPlotBase(QWidget* parent)
    : QWidget(parent)
{
    mAxisLabelFont = font();
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

TPlotBase::~TPlotBase() = default;

QRect TPlotBase::plotRect() const
{
    return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

void TPlotBase::setXRange(double min, double max)
{
    mXMin = min;
    mXMax = max;
    emit signalMappingUpdated();
}

void TPlotBase::setYRange(double min, double max)
{
    mYMin = min;
    mYMax = max;
    emit signalMappingUpdated();
}

void TPlotBase::setAxisLabels(const QString& x, const QString& y)
{
    mXLabel = x;
    mYLabel = y;
    emit signalMappingUpdated();
}

// Y grows upwards in data, downwards on the screen.
QTransform TPlotBase::dataToPixel() const
{
    const QRectF area = plotRect();
    QTransform map;
    map.translate(area.left(), area.bottom());
    map.scale(area.width() / (mXMax - mXMin), -area.height() / (mYMax - mYMin));
    map.translate(-mXMin, -mYMin);
    return map;
}

QTransform TPlotBase::pixelToData() const
{
    return dataToPixel().inverted();
}

void TPlotBase::setCurrentRun(TGroupItem* run)
{
    mRun = run;
    emit signalMappingUpdated();
    update();
}

QList<TGroupItem*> TPlotBase::shownRuns() const
{
    QList<TGroupItem*> runs;
    for (const QPointer<TGroupItem>& run : mShownRuns)
        if (run)
            runs.append(run);
    return runs;
}

void TPlotBase::setShownRuns(const QList<TGroupItem*>& runs)
{
    mShownRuns.clear();
    for (TGroupItem* run : runs)
        mShownRuns.append(run);
}

void TPlotBase::addAdapter(TAbstractRegionAdapter* adapter)
{
    if (adapter && !mAdapters.contains(adapter))
        mAdapters.append(adapter);
}

void TPlotBase::removeAdapter(TAbstractRegionAdapter* adapter)
{
    mAdapters.removeAll(adapter);
}

// The editor hit at the position gives its entries, as a press there would choose it.
bool TPlotBase::fillContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    const QPointF position = event->pos();
    QMouseEvent probe(QEvent::MouseButtonPress, position, mapToGlobal(position), Qt::RightButton, Qt::RightButton,
                      event->modifiers());
    for (int i = int(mAdapters.size()) - 1; i >= 0; --i)
    {
        if (mAdapters[i]->hitTest(&probe) > 0)
            return mAdapters[i]->contextMenuEvent(menu, event);
    }
    return false;
}

void TPlotBase::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (fillContextMenu(&menu, event) || menu.isEmpty())
        return;
    menu.exec(event->globalPos());
}

TAbstractRegionAdapter* TPlotBase::adapterFor(const TRegion* region) const
{
    for (TAbstractRegionAdapter* adapter : mAdapters)
        if (adapter->region() == region)
            return adapter;
    return nullptr;
}

QList<TRegion*> TPlotBase::selection() const
{
    QList<TRegion*> regions;
    for (TAbstractRegionAdapter* adapter : mAdapters)
        if (adapter->isSelected() && adapter->region())
            regions.append(adapter->region());
    return regions;
}

void TPlotBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = plotRect();
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(area);
    painter.setFont(mAxisLabelFont);
    painter.drawText(QRect(area.left(), area.bottom() + 16, area.width(), 18), Qt::AlignCenter, mXLabel);
    painter.save();
    painter.translate(14, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-area.height() / 2, -9, area.height(), 18), Qt::AlignCenter, mYLabel);
    painter.restore();
    painter.drawText(QRect(area.left() - 30, area.bottom() + 2, 60, 14), Qt::AlignCenter, QString::number(mXMin));
    painter.drawText(QRect(area.right() - 60, area.bottom() + 2, 60 + kRightMargin - 2, 14), Qt::AlignRight,
                     QString::number(mXMax));
    painter.drawText(QRect(0, area.top() - 2, kLeftMargin - 4, 14), Qt::AlignRight, QString::number(mYMax));
    painter.drawText(QRect(0, area.bottom() - 12, kLeftMargin - 4, 14), Qt::AlignRight, QString::number(mYMin));
    painter.setClipRect(area);
    const QTransform map = dataToPixel();
    painter.setPen(QColor(30, 90, 200, 140));
    for (const QPointF& dot : mDots)
        painter.drawPoint(map.map(dot));
    painter.setClipping(false);
    for (TAbstractRegionAdapter* adapter : mAdapters)
        adapter->paint(painter);
}

void TPlotBase::mousePressEvent(QMouseEvent* event)
{
    mActive = nullptr;
    for (int i = int(mAdapters.size()) - 1; i >= 0; --i)
    {
        TAbstractRegionAdapter* adapter = mAdapters[i];
        if (adapter->hitTest(event) > 0)
        {
            mActive = adapter;
            break;
        }
    }
    for (TAbstractRegionAdapter* adapter : mAdapters)
        adapter->setSelected(adapter == mActive || (adapter->isSelected() && (event->modifiers() & Qt::ShiftModifier)));
    if (mActive)
        mActive->mousePressEvent(event);
}

void TPlotBase::mouseMoveEvent(QMouseEvent* event)
{
    if (mActive)
        mActive->mouseMoveEvent(event);
}

void TPlotBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (mActive)
        mActive->mouseReleaseEvent(event);
    mActive = nullptr;
}

void TPlotBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit signalMappingUpdated();
}
