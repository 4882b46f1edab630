/*
 * A plot widget that keeps axes, labels, gate, properties and the backing image, and leaves
 * painting, input and the placing of the plot areas to an exchangeable plotter. Setters store a
 * value and then call redraw() for a repaint, or updateLayout() when the areas may move. The
 * transform between axis units and pixels is only marked stale by changes and is rebuilt when it
 * is next read. The first resize polishes the widget, and layout by the plotter starts there.
 * Changing the plot type makes a new plotter and hands it the base group item again.
 */
#include "plots/TPlotBase.h"

#include "plots/T3DPlotter.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TAssayManager.h"
#include "plots/TContourPlotter.h"
#include "plots/TDotPlotter.h"
#include "plots/THeatPlotter.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotAxisPainter.h"
#include "plots/TAbstractRegionAdapter.h"
#include "regions/TGate.h"
#include "regions/TRegion.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

TPlotBase::TPlotBase(QWidget* parent, TAssayManager* assayManager, bool useBackingImage)
    : QFrame(parent), mUseBackingImage(useBackingImage), mAssayManager(assayManager)
{
    mXAxis.setMode(TPlotAxis::Log10Mode);
    mXAxis.setAxisMin(0.0);
    mXAxis.setAxisMax(4.0);
    mXAxis.setAnchorPoint(0.0);
    mXAxis.setMajorTickInterval(1.0);
    mXAxis.setNumMinorTicks(4.0);
    // Copies the values only; the axes remain two separate objects.
    mYAxis = mXAxis;

    // The actions have to exist before the first setPlotter call below, which puts the check mark
    // on the one that matches.
    addPlotTypeAction(QStringLiteral("dotPlot"), tr("Dot Plot"));
    addPlotTypeAction(QStringLiteral("histPlot"), tr("Histogram"));
    addPlotTypeAction(QStringLiteral("heatPlot"), tr("Heat Plot"));
    addPlotTypeAction(QStringLiteral("contourPlot"), tr("Contour Plot"));
    addPlotTypeAction(QStringLiteral("3DPlot"), tr("3D Plot"));

    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and the aspect ratio would have
    // no effect there.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    setPlotter(new TDotPlotter(this), true);

    mOverlayModel = new TOverlayModel(this);
    connect(mOverlayModel.data(), &TOverlayModel::signalOverlaysChanged, this, &TPlotBase::redraw);
    // Sends move events to the plotter while no button is held, too.
    setMouseTracking(true);
}

// Plotters, the current one and replaced ones not yet deleted, go while the widget is still whole.
TPlotBase::~TPlotBase()
{
    // The member list is emptied before the adapters go, so code that runs during their deletion
    // finds no half-deleted entries in it.
    const QList<TAbstractRegionAdapter*> adapters = mRegionAdapters;
    mRegionAdapters.clear();
    qDeleteAll(adapters);
    // Reaches plotters waiting for deleteLater as well, since they are still children; Qt drops
    // the pending request when the object is destroyed.
    qDeleteAll(findChildren<TAbstractPlotter*>(Qt::FindDirectChildrenOnly));
    delete mBackingImage;
    mBackingImage = nullptr;
}

// A shorter list than createPlotter understands: heatPlot and 3DPlot are left out here, though
// they have actions.
QStringList TPlotBase::plotTypeList()
{
    return {QStringLiteral("dotPlot"), QStringLiteral("histPlot"), QStringLiteral("contourPlot")};
}

int TPlotBase::cornerLabelPointSize(double plotAreaWidth)
{
    return plotAreaWidth > 200.0 ? 11 : 8;
}

// A font changes the room the labels need, so this goes through the layout. polish() replaces both
// axis fonts at the first resize, so one set before that does not last.
void TPlotBase::setAxisLabelFont(const QFont& font)
{
    mAxisLabelFont = font;
    updateLayout();
}

void TPlotBase::setAxisScaleFont(const QFont& font)
{
    mAxisScaleFont = font;
    updateLayout();
}

void TPlotBase::setAxisLabelInsets(const QPointF& insets)
{
    mAxisLabelInsets = insets;
    updateLayout();
}

void TPlotBase::setMajorTickLength(double length)
{
    mMajorTickLength = length;
    updateLayout();
}

// A tick's width only calls for a repaint, while its length goes through the layout.
void TPlotBase::setMajorTickWidth(double width)
{
    mMajorTickWidth = width;
    redraw();
}

void TPlotBase::setMinorTickLength(double length)
{
    mMinorTickLength = length;
    updateLayout();
}

void TPlotBase::setMinorTickWidth(double width)
{
    mMinorTickWidth = width;
    redraw();
}

void TPlotBase::setPlotAreaFrameWidth(double width)
{
    mPlotAreaFrameWidth = width;
    updateLayout();
}

void TPlotBase::setGraphFrameWidth(double width)
{
    mGraphFrameWidth = width;
    updateLayout();
}

void TPlotBase::setDotSize(double size)
{
    mDotSize = size;
    redraw();
}

// A gate that lost its name is dropped here, where the title shows it.
QString TPlotBase::plotTitle()
{
    const QString name = mPlotName.isEmpty() ? objectName() : mPlotName;
    QString gateName;
    if (mGate)
    {
        gateName = mGate->name();
        if (gateName.isEmpty())
        {
            // Can run in the middle of a paint, when drawTitle asks for the title. redraw() only
            // schedules another paint, and as the gate is cleared first the next pass does not
            // come here again. Slots on the signal run before the title is returned.
            mGate = nullptr;
            redraw();
            emit signalGateChanged(this);
        }
    }
    const bool gated = mGate != nullptr;
    if (mShowPlotNameInTitle && mShowGateInTitle)
        return gated ? tr("Plot %1, gated on %2").arg(name, gateName) : tr("Plot %1, ungated").arg(name);
    if (mShowPlotNameInTitle)
        return tr("Plot %1").arg(name);
    if (mShowGateInTitle)
        return gated ? tr("Gated on %2").arg(gateName) : tr("Ungated");
    return QString();
}

TGate* TPlotBase::gate() const
{
    return mGate;
}

TGate* TPlotBase::backgroundGate() const
{
    return mBackgroundGate;
}

TOverlayModel* TPlotBase::attachedModel() const
{
    return mOverlayModel;
}

TAbstractPlotter* TPlotBase::plotter() const
{
    return mPlotter;
}

// Passing notify as false changes the gate without telling listeners; setting the same gate again
// does nothing at all.
void TPlotBase::setGate(TGate* gate, bool notify)
{
    if (mGate == gate)
        return;
    mGate = gate;
    redraw();
    if (notify)
        emit signalGateChanged(this);
}

void TPlotBase::setBackgroundGate(TGate* gate)
{
    if (mBackgroundGate == gate)
        return;
    mBackgroundGate = gate;
    redraw();
}

void TPlotBase::setHistoCount(int count, bool notify)
{
    mHistoCount = count;
    if (notify)
        emit signalHistoCountScaleChanged(this);
}

// Top holds the Y maximum and bottom the minimum, so an axis from 0 to 4 gives a height of -4 and
// QRectF::isEmpty() is true. setWorldRect expects this orientation, so the rectangle must not be
// normalized in between.
QRectF TPlotBase::worldRect() const
{
    QRectF rect;
    rect.setLeft(mXAxis.axisMin());
    rect.setRight(mXAxis.axisMax());
    rect.setTop(mYAxis.axisMax());
    rect.setBottom(mYAxis.axisMin());
    return rect;
}

void TPlotBase::setWorldRect(const QRectF& rect)
{
    // The early return ends the round when a listener sets the same rectangle back on this plot.
    if (rect.left() == mXAxis.axisMin() && rect.right() == mXAxis.axisMax() &&
        rect.top() == mYAxis.axisMax() && rect.bottom() == mYAxis.axisMin())
        return;
    // All four limits are stored and the mapping marked stale before the first signal, so a slot
    // sees the complete new range.
    mXAxis.setAxisMin(rect.left());
    mXAxis.setAxisMax(rect.right());
    mYAxis.setAxisMin(rect.bottom());
    mYAxis.setAxisMax(rect.top());
    mMappingStale = true;
    emit signalMappingUpdated();
    emit xAxisChanged(this);
    emit yAxisChanged(this);
    emit signalPlotZoomChanged(this);
    redraw();
}

// The rebuild is put off to the first read, which is why a const getter writes to the object and
// can emit signalMappingUpdated.
const QTransform& TPlotBase::mapping() const
{
    if (mMappingStale)
        const_cast<TPlotBase*>(this)->updateMapping();
    return mMapping;
}

const QTransform& TPlotBase::inverseMapping() const
{
    if (mMappingStale)
        const_cast<TPlotBase*>(this)->updateMapping();
    return mInverseMapping;
}

void TPlotBase::updateMapping()
{
    if (mMappingStale)
    {
        // Cleared before the work, so that a call to mapping() from within it does not start the
        // rebuild again.
        mMappingStale = false;
        computeMapping();
        // Qt returns the identity when the transform cannot be inverted, as when the plot area is
        // just one dot wide.
        mInverseMapping = mMapping.inverted();
    }
    // Emitted even if nothing was stale; mousePressEvent reaches this point without checking.
    emit signalMappingUpdated();
}

// Half a dot stays inside each edge of the plot area.
void TPlotBase::computeMapping()
{
    mMapping = QTransform();
    const TPlotAxis& x = xAxis();
    const TPlotAxis& y = yAxis();
    // An empty or reversed range leaves the identity in place and keeps the divisions below from
    // dividing by zero.
    if (x.axisMin() >= x.axisMax() || y.axisMin() >= y.axisMax())
        return;
    const double sx = (mPlotRect.width() - mDotSize) / (x.axisMax() - x.axisMin());
    const double sy = (mPlotRect.height() - mDotSize) / (y.axisMax() - y.axisMin());
    // The steps act on a point in reverse order: the axis minimum is moved to zero, the result
    // scaled, then shifted to the lower left corner. The negative Y scale is needed because pixels
    // count downwards. With a width of 401, dot size 1 and a range of 0 to 4, value 4 lands at
    // left + 400.5.
    mMapping.translate(mPlotRect.left() + mDotSize / 2.0, mPlotRect.bottom() - mDotSize / 2.0);
    mMapping.scale(sx, -sy);
    mMapping.translate(-x.axisMin(), -y.axisMin());
}

// A slot that reads mapping() on this signal causes the rebuild, which emits the signal once more;
// by then the flag is clear, so the chain ends.
void TPlotBase::markMappingStale()
{
    mMappingStale = true;
    emit signalMappingUpdated();
}

void TPlotBase::setAspectRatio(double ratio)
{
    mAspectRatio = ratio;
    // Tells the parent layout to ask for heightForWidth() again.
    updateGeometry();
}

double TPlotBase::aspectRatio(QSize)
{
    return mAspectRatio;
}

// The stored pointers turn null when their items are deleted, so those are passed over and the
// result can be shorter than the list that was set.
QList<TGroupItem*> TPlotBase::selection() const
{
    QList<TGroupItem*> items;
    for (const QPointer<TGroupItem>& item : mSelection)
        if (item)
            items.append(item);
    return items;
}

void TPlotBase::setSelection(const QList<TGroupItem*>& items)
{
    mSelection.clear();
    for (TGroupItem* item : items)
        mSelection.append(item);
}

void TPlotBase::setCornerLabels(const QString& bottomLeft, const QString& bottomRight, const QString& topLeft,
                                const QString& topRight, bool notify)
{
    if (bottomLeft == mBottomLeftLabel && bottomRight == mBottomRightLabel && topLeft == mTopLeftLabel &&
        topRight == mTopRightLabel)
        return;
    mBottomLeftLabel = bottomLeft;
    mBottomRightLabel = bottomRight;
    mTopLeftLabel = topLeft;
    mTopRightLabel = topRight;
    redraw();
    if (notify)
        emit signalPlotLabelsChanged(this);
}

void TPlotBase::slotToggleDetachState()
{
    setDetached(!mDetached, false);
}

void TPlotBase::setToolWidgetVisible(bool visible)
{
    if (mPlotter && mPlotter->toolWidget())
        mPlotter->toolWidget()->setVisible(visible);
}

// Has the plotter update both axes from their parameters and announces the change; it does not
// call updateLayout().
void TPlotBase::relayout()
{
    resetXAxis();
    resetYAxis();
    emitParameterChanged();
}

// The ratio is width over height: 120 wide at a ratio of 1.5 gives 80. Zero or a negative ratio
// means a square.
int TPlotBase::heightForWidth(int width) const
{
    return mAspectRatio > 0.0 ? int(width / mAspectRatio) : width;
}

// Far larger than a screen, and the size policy lets the widget shrink, so a layout tends to give
// the plot whatever room it has.
QSize TPlotBase::sizeHint() const
{
    return QSize(30000, heightForWidth(30000));
}

QSize TPlotBase::minimumSizeHint() const
{
    return QSize(120, heightForWidth(120));
}

QString TPlotBase::plotType() const
{
    return mPlotter ? mPlotter->plotTypeName() : QStringLiteral("unknown");
}

void TPlotBase::setPlotName(const QString& name)
{
    mPlotName = name;
    redraw();
}

void TPlotBase::setAxisLocked(bool locked)
{
    mAxisLocked = locked;
}

void TPlotBase::setShowPlotNameInTitle(bool show)
{
    if (mShowPlotNameInTitle == show)
        return;
    mShowPlotNameInTitle = show;
    redraw();
}

void TPlotBase::setShowGateInTitle(bool show)
{
    if (mShowGateInTitle == show)
        return;
    mShowGateInTitle = show;
    redraw();
}

void TPlotBase::setRegionsVisible(bool visible)
{
    if (mRegionsVisible == visible)
        return;
    mRegionsVisible = visible;
    redraw();
}

// Goes to the current plotter alone; nothing is stored here for a plotter that is set later.
void TPlotBase::setToolVisible(const QString& key, bool visible)
{
    if (mPlotter)
        mPlotter->setToolButtonVisible(key, visible);
}

bool TPlotBase::isToolVisible(const QString& key) const
{
    return mPlotter ? mPlotter->isToolButtonVisible(key) : false;
}

void TPlotBase::setUndockButtonVisible(bool visible)
{
    setToolVisible(QStringLiteral("btnUndock"), visible);
}

void TPlotBase::setPlotTypeButtonVisible(bool visible)
{
    setToolVisible(QStringLiteral("btnPlotType"), visible);
}

void TPlotBase::setPlotGateButtonVisible(bool visible)
{
    setToolVisible(QStringLiteral("btnPlotGate"), visible);
}

void TPlotBase::setNewRegionButtonVisible(bool visible)
{
    setToolVisible(QStringLiteral("btnNewRegion"), visible);
}

void TPlotBase::setNewStatButtonVisible(bool visible)
{
    setToolVisible(QStringLiteral("btnNewStat"), visible);
}

void TPlotBase::setXAxisLabel(const QString& text)
{
    if (mPlotter)
        mPlotter->setXAxisLabel(text);
    emit xAxisChanged(this);
}

// The plotter takes the new axis and mXAxis is not written here. The mapping is marked stale
// before the signal, so slots read the new one.
void TPlotBase::setXAxis(const TPlotAxis& axis)
{
    if (mPlotter)
        mPlotter->setXAxis(axis);
    markMappingStale();
    emit xAxisChanged(this);
}

void TPlotBase::setXParameter(const QString& name)
{
    if (mPlotter)
        mPlotter->setXParameter(name);
    markMappingStale();
    emit xAxisChanged(this);
}

void TPlotBase::setYAxisLabel(const QString& text)
{
    if (mPlotter)
        mPlotter->setYAxisLabel(text);
    emit yAxisChanged(this);
}

void TPlotBase::setYAxis(const TPlotAxis& axis)
{
    if (mPlotter)
        mPlotter->setYAxis(axis);
    markMappingStale();
    emit yAxisChanged(this);
}

void TPlotBase::setYParameter(const QString& name)
{
    // The last name that was not empty is kept for setPlotter, which hands it back if the Y
    // parameter is empty after a change of plotter.
    if (!name.isEmpty())
        mRememberedYParameter = name;
    if (mPlotter)
        mPlotter->setYParameter(name);
    markMappingStale();
    emit yAxisChanged(this);
}

// The axis areas are the strips between the plot area and the label rectangles. QRect includes
// both its corner points, hence the shifts by one: with the plot bottom at 300 and the label top
// at 320, the X axis covers rows 301 to 319. The plot area is tested first and wins where areas
// overlap.
TPlotBase::GraphPart TPlotBase::graphPartAt(const QPointF& point) const
{
    if (mPlotRect.contains(point))
        return inPlotArea;
    const QRect xAxisBand(QPoint(int(mXLabelRect.left()), int(mPlotRect.bottom()) + 1),
                          QPoint(int(mXLabelRect.right()), int(mXLabelRect.top()) - 1));
    if (xAxisBand.contains(point.toPoint()))
        return inXAxis;
    const QRect yAxisBand(QPoint(int(mYLabelRect.right()) + 1, int(mYLabelRect.top())),
                          QPoint(int(mPlotRect.left()) - 1, int(mYLabelRect.bottom())));
    if (yAxisBand.contains(point.toPoint()))
        return inYAxis;
    if (mXLabelRect.contains(point))
        return inXLabel;
    if (mYLabelRect.contains(point))
        return inYLabel;
    return inOther;
}

// The backing image is set aside so that the plotter paints onto the painter's device.
void TPlotBase::paintTo(QPainter* painter)
{
    if (!mPlotter || !painter)
        return;
    QImage* image = mBackingImage;
    mBackingImage = nullptr;
    mPlotter->paintPlot(painter, nullptr, nullptr);
    mPlotter->drawRegionsAndCornerLabels(painter);
    // The pointer has to be put back, because the member is the only owner: resizeEvent and the
    // destructor delete the image through it.
    mBackingImage = image;
}

QAction* TPlotBase::plotTypeAction(const QString& key) const
{
    return mPlotTypeActions.value(key, nullptr);
}

// Null is accepted and leaves the widget without a plotter; the input handlers and setters here
// test for that.
void TPlotBase::setPlotter(TAbstractPlotter* plotter, bool notify)
{
    if (plotter && plotter == mPlotter)
        return;
    if (mPlotter)
    {
        TAbstractPlotter* old = mPlotter;
        // Cut in both directions before detach(), so nothing the old plotter emits while it waits
        // for deletion reaches this widget, and no signal from here reaches it.
        disconnect(old, nullptr, this, nullptr);
        disconnect(this, nullptr, old, nullptr);
        old->detach();
        // Its tool bar goes with it; until then it must not stand over the new one.
        if (old->toolWidget())
            old->toolWidget()->hide();
        // Deferred, so a change started inside one of the old plotter's own handlers does not
        // destroy it while that handler still runs.
        old->deleteLater();
    }
    mPlotter = plotter;
    if (plotter)
    {
        // Being a direct child is what lets the destructor find the plotter.
        plotter->setParent(this);
        plotter->install(this);
        if (mYParameter.isEmpty())
            setYParameter(mRememberedYParameter);
        const QString key = plotter->plotTypeName();
        // setChecked() does not emit triggered, so this does not come back through
        // slotPlotTypeActionHandler.
        for (auto it = mPlotTypeActions.cbegin(); it != mPlotTypeActions.cend(); ++it)
            it.value()->setChecked(it.key() == key);
    }
    // The item is taken off and set again so that it reaches the new plotter through
    // setGroupItem(). It is read first because the null call in between can clear the member.
    TGroupItem* item = mBaseGroupItem;
    slotSetBaseGroupItem(nullptr);
    slotSetBaseGroupItem(item);
    updateLayout();
    if (notify)
        emit signalPlotTypeChanged(this);
    updateAspectRatio();
}

// Marks the mapping stale but, unlike setXParameter, emits no xAxisChanged itself.
void TPlotBase::resetXAxis()
{
    if (mPlotter)
        mPlotter->updateXAxisFromParameter();
    markMappingStale();
}

void TPlotBase::resetYAxis()
{
    if (mPlotter)
        mPlotter->updateYAxisFromParameter();
    markMappingStale();
}

void TPlotBase::setPlotProperties(const QVariantMap& properties)
{
    if (properties == mPlotProperties)
        return;
    mPlotProperties = properties;
    redraw();
    emit signalPlotPropertiesChanged(this);
}

// Reading a missing key also stores the default, without a repaint or a signal. The key then shows
// up in the property map, and setting that same value later counts as no change.
QVariant TPlotBase::plotProperty(const QString& key, const QVariant& defaultValue)
{
    auto it = mPlotProperties.find(key);
    if (it == mPlotProperties.end())
        it = mPlotProperties.insert(key, defaultValue);
    return it.value();
}

void TPlotBase::setPlotProperty(const QString& key, const QVariant& value)
{
    auto it = mPlotProperties.constFind(key);
    if (it != mPlotProperties.constEnd() && it.value() == value)
        return;
    mPlotProperties.insert(key, value);
    redraw();
    emit signalPlotPropertiesChanged(this);
}

void TPlotBase::polish()
{
    // Set before updateLayout() below, which skips the plotter's layout while this is false.
    mPolished = true;
    QFont plain = font();
    plain.setBold(false);
    mAxisLabelFont = plain;
    mAxisScaleFont = plain;
    updateLayout();
    if (mPlotter)
        mPlotter->applyPalette();
}

void TPlotBase::regionChanged()
{
    redraw();
}

void TPlotBase::dataChanged()
{
    redraw();
}

// With a plotter present the item goes to it and the member is not written here; without one the
// member keeps the item, and setPlotter passes it on later.
void TPlotBase::slotSetBaseGroupItem(TGroupItem* item)
{
    if (mPlotter)
        mPlotter->setGroupItem(item);
    else
        mBaseGroupItem = item;
    markMappingStale();
}

// Without a backing image the result is empty, which restoreShownPicture ignores. The QImage copy
// shares its pixels until one of the two is changed, so taking it costs little.
TPlotBase::TShownPicture TPlotBase::shownPicture() const
{
    if (!mBackingImage)
        return {};
    return {*mBackingImage, mRepaintPending, size(), baseGroupItem()};
}

void TPlotBase::restoreShownPicture(const TShownPicture& shown)
{
    // The picture is put back only if size, item and image format are still the same; otherwise it
    // would show another item or not fit the widget, and the current image stays.
    if (shown.image.isNull() || !mBackingImage || size() != shown.size || baseGroupItem() != shown.item ||
        mBackingImage->size() != shown.image.size() || mBackingImage->format() != shown.image.format())
        return;
    *mBackingImage = shown.image;
    // A repaint that was due when the picture was taken is due again.
    mRepaintPending = shown.repaintPending;
}

// The flag records that the stored picture is out of date; a plain update() would schedule a paint
// without saying so.
void TPlotBase::redraw()
{
    mRepaintPending = true;
    update();
}

// Choosing the type already shown also replaces the plotter. The click has just toggled that
// action off, and setPlotter sets its check mark again. An unknown key yields no plotter and
// leaves the plot as it is.
void TPlotBase::slotPlotTypeActionHandler()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (TAbstractPlotter* plotter = createPlotter(action->data().toString()))
        setPlotter(plotter, true);
}

// Before the first resize polishes the widget its plot area stays where construction put it.
void TPlotBase::updateLayout()
{
    if (mPlotter && mPolished)
        mPlotter->layoutPlotAreas();
    markMappingStale();
}

// Uses the painter's current pen. The path runs half the frame width inside the widget, so a pen
// of that width is not cut at the edge: with width 2 the line is centred 1 pixel in.
void TPlotBase::drawGraphFrame(QPainter* painter)
{
    if (mGraphFrameWidth <= 0.0)
        return;
    const QRectF r(rect());
    const double h = mGraphFrameWidth / 2.0;
    QPainterPath path;
    path.moveTo(r.left() + h, r.top() + h);
    path.lineTo(r.left() + r.width() - h, r.top() + h);
    path.lineTo(r.left() + r.width() - h, r.top() + r.height() - h);
    path.lineTo(r.left() + h, r.top() + r.height() - h);
    path.closeSubpath();
    painter->drawPath(path);
}

void TPlotBase::drawXLabel(QPainter* painter)
{
    const QString text =
        painter->fontMetrics().elidedText(mXAxisLabelText, Qt::ElideMiddle, int(mXLabelRect.width()));
    painter->drawText(mXLabelRect, Qt::AlignCenter, text);
}

// The text is turned to read upwards, so the label rectangle's height is the length available to
// it. The origin moves to the lower left corner first; after the turn the drawing rectangle's
// width runs up the screen.
void TPlotBase::drawYLabel(QPainter* painter)
{
    const QString text =
        painter->fontMetrics().elidedText(mYAxisLabelText, Qt::ElideMiddle, int(mYLabelRect.height()));
    painter->save();
    painter->translate(mYLabelRect.left(), mYLabelRect.top() + mYLabelRect.height() - 1);
    painter->rotate(-90.0);
    painter->drawText(QRect(0, 0, int(mYLabelRect.height()), int(mYLabelRect.width())), Qt::AlignCenter,
                      text);
    painter->restore();
}

namespace
{
// Gathers the tick settings in one place so that both axes are drawn with the same ones.
TPlotAxisPainter::Style axisStyle(const TPlotBase& plot)
{
    TPlotAxisPainter::Style style;
    style.dotSize = plot.dotSize();
    style.plotAreaFrameWidth = plot.plotAreaFrameWidth();
    style.majorTickLength = plot.majorTickLength();
    style.minorTickLength = plot.minorTickLength();
    style.majorTickWidth = plot.majorTickWidth();
    style.minorTickWidth = plot.minorTickWidth();
    style.snapTicksToPixels = plot.snapTicksToPixels();
    return style;
}
} // namespace

void TPlotBase::drawXAxis(QPainter* painter)
{
    TPlotAxisPainter::drawXAxis(*painter, mPlotRect, xAxis(), axisStyle(*this));
}

void TPlotBase::drawYAxis(QPainter* painter)
{
    TPlotAxisPainter::drawYAxis(*painter, mPlotRect, yAxis(), axisStyle(*this));
}

void TPlotBase::drawPlotAreaFrame(QPainter* painter)
{
    if (mPlotAreaFrameWidth <= 0.0)
        return;
    // Runs half the frame width outside the plot area, the opposite of the graph frame, so a pen
    // of that width covers no data.
    const double h = mPlotAreaFrameWidth / 2.0;
    const QRectF& r = mPlotRect;
    QPainterPath path;
    path.moveTo(r.left() - h, r.top() - h);
    path.lineTo(r.right() + h, r.top() - h);
    path.lineTo(r.right() + h, r.bottom() + h);
    path.lineTo(r.left() - h, r.bottom() + h);
    path.closeSubpath();
    painter->drawPath(path);
}

void TPlotBase::drawTitle(QPainter* painter)
{
    // With both title parts off, plotTitle() is not called, and a gate without a name is not
    // dropped here either.
    if (!mShowPlotNameInTitle && !mShowGateInTitle)
        return;
    const QRect band(int(mPlotRect.left()), 0, int(mPlotRect.width()), int(mPlotRect.top()));
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, plotTitle());
}

double TPlotBase::tickStep(double axisMax, int* divisions) const
{
    return TPlotAxisPainter::tickStep(axisMax, divisions);
}

void TPlotBase::emitParameterChanged()
{
    emit signalParameterChanged(this);
}

QAction* TPlotBase::addPlotTypeAction(const QString& key, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    // slotPlotTypeActionHandler reads this key back, so it has to be one that createPlotter knows.
    action->setData(key);
    mPlotTypeActions.insert(key, action);
    connect(action, &QAction::triggered, this, &TPlotBase::slotPlotTypeActionHandler);
    return action;
}

TAbstractPlotter* TPlotBase::createPlotter(const QString& key)
{
    // The position in this list is the case number below, so the order of the two must be changed
    // together. An unknown key has index -1 and falls to the default, giving null.
    static const QStringList kinds{QStringLiteral("dotPlot"), QStringLiteral("histPlot"),
                                   QStringLiteral("heatPlot"), QStringLiteral("contourPlot"),
                                   QStringLiteral("3DPlot")};
    TAbstractPlotter* plotter = nullptr;
    switch (kinds.indexOf(key))
    {
    case 0:
        plotter = new TDotPlotter(this);
        break;
    case 1:
        plotter = new THistPlotter(this);
        break;
    case 2:
        plotter = new THeatPlotter(this);
        break;
    case 3:
        plotter = new TContourPlotter(this);
        break;
    case 4:
        plotter = new T3DPlotter(this);
        break;
    default:
        break;
    }
    // The direct connection runs the slot before the plotter's emit returns, in the emitting
    // thread.
    if (plotter && mAssayManager)
        connect(plotter, &TAbstractPlotter::signalIsAcqManagerBusy, mAssayManager,
                &TAssayManager::slotIsAcqManagerBusy, Qt::DirectConnection);
    return plotter;
}

void TPlotBase::paintEvent(QPaintEvent* event)
{
    if (mPlotter)
        mPlotter->paint(event);
}

void TPlotBase::mousePressEvent(QMouseEvent* event)
{
    // Brings the mapping up to date before the plotter handles the press, but only when the base
    // item has a run item.
    if (mBaseGroupItem && mBaseGroupItem->runItem())
        updateMapping();
    if (mPlotter)
        mPlotter->mousePressEvent(event);
    // Comes after the plotter's handler and overrides an ignore() made there, so the press does
    // not travel on to the parent. The move, key and focus handlers do the same.
    event->accept();
}

void TPlotBase::mouseMoveEvent(QMouseEvent* event)
{
    if (mPlotter)
        mPlotter->mouseMoveEvent(event);
    event->accept();
}

void TPlotBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (mPlotter)
        mPlotter->mouseReleaseEvent(event);
    event->accept();
}

void TPlotBase::keyPressEvent(QKeyEvent* event)
{
    if (mPlotter)
        mPlotter->keyPressEvent(event);
    event->accept();
}

void TPlotBase::keyReleaseEvent(QKeyEvent* event)
{
    if (mPlotter)
        mPlotter->keyReleaseEvent(event);
    event->accept();
}

void TPlotBase::focusInEvent(QFocusEvent* event)
{
    if (mPlotter)
        mPlotter->focusInEvent(event);
    event->accept();
}

void TPlotBase::focusOutEvent(QFocusEvent* event)
{
    if (mPlotter)
        mPlotter->focusOutEvent(event);
    event->accept();
}

// Without a plotter the event is left to the parent; with one, accepting it is the plotter's
// decision.
void TPlotBase::contextMenuEvent(QContextMenuEvent* event)
{
    if (!mPlotter)
    {
        event->ignore();
        return;
    }
    mPlotter->contextMenuEvent(event);
}

void TPlotBase::resizeEvent(QResizeEvent* event)
{
    delete mBackingImage;
    mBackingImage = nullptr;
    // A widget without area gets no image, so code that uses the backing image must allow for
    // null.
    if (mUseBackingImage && width() > 0 && height() > 0)
    {
        mBackingImage = new QImage(size(), QImage::Format_ARGB32_Premultiplied);
        mBackingImage->setDevicePixelRatio(1.0);
    }
    // The pixels of a new QImage are not initialised, so a full repaint has to follow.
    mRepaintPending = true;
    event->accept();
    // The first resize takes the polish() path, which sets the fonts and calls updateLayout()
    // itself.
    if (mPolished)
        updateLayout();
    else
        polish();
    markMappingStale();
    // Done after the mapping is marked stale, so geometry worked out again from here on uses the
    // new size.
    for (TAbstractRegionAdapter* adapter : std::as_const(mRegionAdapters))
        adapter->invalidateGeometry();
}
