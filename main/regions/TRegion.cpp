/*
 * Gives all region kinds their common state, XML attributes and matrix handling, and marks which
 * events of a run lie inside a region. Changes to parameters or ranges raise the dirty flag, and
 * frames() or the next marking rebuilds the matrices through the virtual updateMatrices(). Marking
 * finds the item's sub-region, prepares it against the covered events, then lets it write the
 * region's bit or clears that bit when preparing fails. A region takes part only after setSlot()
 * has given it a bit. The generation number ties finished marking to the shape it was made with.
 */
#include "regions/TRegion.h"

#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItem.h"
#include "model/TRegionBitsIterator.h"
#include "kit/TParallelSlices.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <algorithm>
#include <atomic>
#include <limits>

TRegion::TRegion(QObject* parent)
    : QObject(parent)
{
}

// The copy has no parent, so the caller owns it until a manager takes it. Members not listed start
// from their defaults: it is editable, dirty and under a generation of its own.
TRegion::TRegion(const TRegion& source)
    : QObject(nullptr)
    , TXML()
    , mName(source.mName)
    , mColor(source.mColor)
    , mXParameter(source.mXParameter)
    , mYParameter(source.mYParameter)
    , mXMin(source.mXMin)
    , mXMax(source.mXMax)
    , mYMin(source.mYMin)
    , mYMax(source.mYMax)
{
}

TRegion::~TRegion() = default;

TRegionGeometry::~TRegionGeometry() = default;

// QTransform's operations apply to points before the ones already there: the point is turned first.
void TRegionFrames::build(double x0, double y0, double xScale, double yScale, double degrees)
{
    // For scales 2 and 3, an origin of (10, 20) and 90 degrees, the point (1, 0) turns to (0, 1),
    // scales to (0, 3) and lands on (10, 23). Swapping the calls would change that result.
    frame.reset();
    scaleFrame.reset();
    frame.translate(x0, y0);
    frame.scale(xScale, yScale);
    scaleFrame.scale(xScale, yScale);
    frame.rotate(degrees);
    // inverted() answers the identity for a matrix that has no inverse, such as one with a zero
    // scale.
    inverseFrame = frame.inverted();
    inverseScaleFrame = scaleFrame.inverted();
}

const TRegionGeometry* TRegion::geometry() const
{
    // With no geometry, writeCommon() writes a label offset of (0, 0) and readCommon() ignores the
    // stored one.
    return nullptr;
}

void TRegion::setGeometry(const TRegionGeometry&)
{
}

const TRegionFrames& TRegion::frames()
{
    // An override of updateMatrices() has to clear mDirty as the base does, or every call here
    // would build again.
    if (mDirty)
        updateMatrices();
    return mFrames;
}

QString TRegion::number(double value)
{
    // 0.1 becomes 0.10000000000000001: longer than needed for reading, but exact on the way back.
    return QString::number(value, 'g', 17);
}

double TRegion::numberAttribute(const QDomElement& element, const QString& name, double current)
{
    return element.hasAttribute(name) ? element.attribute(name).toDouble() : current;
}

QString TRegion::colorText(const QColor& color)
{
    // The order is alpha, red, green, blue: opaque red gives ffff0000. Padding keeps eight digits
    // when the alpha is small, so fully transparent blue gives 000000ff.
    return QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
}

// The alpha byte is not used: regions are drawn opaque.
QColor TRegion::colorFromText(const QString& text)
{
    // Text that is not hexadecimal converts to 0 and so gives black.
    const QRgb value = text.toUInt(nullptr, 16);
    return QColor(qRed(value), qGreen(value), qBlue(value));
}

void TRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = document.createElement(QStringLiteral("region"));
    element.setAttribute(QStringLiteral("type"), QStringLiteral("unknown"));
    parent.appendChild(element);
    // Passing the element as target stops writeCommon() from appending a second one. It also
    // writes "type" again, from the virtual typeName().
    writeCommon(document, parent, element);
}

QDomElement TRegion::writeCommon(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("region"));
        parent.appendChild(target);
    }
    target.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    target.setAttribute(QStringLiteral("objectName"), objectName());
    target.setAttribute(QStringLiteral("regionName"), mName);
    target.setAttribute(QStringLiteral("type"), typeName());
    // The manager puts the region back into this slot on reading. A region that never had a slot
    // writes -1, which the manager skips.
    target.setAttribute(QStringLiteral("regionIndex"), QString::number(mIndex));
    target.setAttribute(QStringLiteral("color"), colorText(mColor));
    target.setAttribute(QStringLiteral("xMin"), number(mXMin));
    target.setAttribute(QStringLiteral("xMax"), number(mXMax));
    target.setAttribute(QStringLiteral("yMin"), number(mYMin));
    target.setAttribute(QStringLiteral("yMax"), number(mYMax));
    const QPointF offset = geometry() ? geometry()->labelOffset : QPointF();
    target.setAttribute(QStringLiteral("xLabelOffset"), number(offset.x()));
    target.setAttribute(QStringLiteral("yLabelOffset"), number(offset.y()));
    return target;
}

void TRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
}

void TRegion::readCommon(const QDomElement& element)
{
    // Reset before a kind reads its own values, so that a refusal from an earlier read does not
    // stick. A kind that refuses must do so after this call.
    mReadAccepted = true;
    const QString objectName = element.attribute(QStringLiteral("objectName"));
    // An empty object name leaves the current one, while a present but empty regionName is taken
    // over.
    if (!objectName.isEmpty())
        setObjectName(objectName);
    if (element.hasAttribute(QStringLiteral("regionName")))
        setName(element.attribute(QStringLiteral("regionName")));
    if (element.hasAttribute(QStringLiteral("color")))
        setColor(colorFromText(element.attribute(QStringLiteral("color"))));
    // Set directly rather than through setXRange() and setYRange(), so the ranges raise the
    // generation once, at the end.
    mXMin = numberAttribute(element, QStringLiteral("xMin"), mXMin);
    mXMax = numberAttribute(element, QStringLiteral("xMax"), mXMax);
    mYMin = numberAttribute(element, QStringLiteral("yMin"), mYMin);
    mYMax = numberAttribute(element, QStringLiteral("yMax"), mYMax);
    const QString xOffset = QStringLiteral("xLabelOffset");
    const QString yOffset = QStringLiteral("yLabelOffset");
    // The offset changes only when both halves are present; one alone is ignored.
    if (element.hasAttribute(xOffset) && element.hasAttribute(yOffset))
    {
        if (TRegionGeometry* geometry = mutableGeometry())
            geometry->labelOffset = QPointF(element.attribute(xOffset).toDouble(), element.attribute(yOffset).toDouble());
    }
    mDirty = true;
}

TRegion* TRegion::clone() const
{
    return nullptr;
}

int TRegion::regionKind() const
{
    return 0;
}

QString TRegion::kindName() const
{
    return tr("unknown");
}

QString TRegion::typeName() const
{
    return QStringLiteral("unknown");
}

void TRegion::setParameters(const QString& xParameter, const QString& yParameter)
{
    mXParameter = xParameter;
    mYParameter = yParameter;
    // Raised before the signal, so a listener that asks for frames() gets rebuilt matrices.
    mDirty = true;
    emit signalParametersChanged();
}

void TRegion::setXRange(double min, double max)
{
    mXMin = min;
    mXMax = max;
    mDirty = true;
}

void TRegion::setYRange(double min, double max)
{
    mYMin = min;
    mYMax = max;
    mDirty = true;
}

void TRegion::setEditable(bool editable)
{
    mEditable = editable;
}

void TRegion::updateMatrices()
{
    mDirty = false;
}

QColor TRegion::color() const
{
    return mColor;
}

QString TRegion::name() const
{
    return mName;
}

int TRegion::index() const
{
    return mIndex;
}

void TRegion::setName(const QString& name)
{
    mName = name;
    emit signalNameChanged();
}

void TRegion::setColor(const QColor& color)
{
    mColor = color;
    emit signalColorChanged();
}

quint32 TRegion::flags() const
{
    return mFlags;
}

// The base ignores the selector, so its flags() stay 0 unless a kind overrides this.
void TRegion::setFlags(quint32)
{
}

TSubRegion* TRegion::createSubRegion() const
{
    return nullptr;
}

TAbstractRegionAdapter* TRegion::createAdapter(TPlotBase*)
{
    return nullptr;
}

TRegionManager* TRegion::regionManager() const
{
    // Null while the region has no parent or a parent of another type; TRegionManager::setRegion()
    // makes the manager the parent.
    return qobject_cast<TRegionManager*>(parent());
}

TAnalysisMethod* TRegion::analysisMethod() const
{
    TRegionManager* manager = regionManager();
    return manager ? manager->analysisMethod() : nullptr;
}

bool TRegion::isEditable() const
{
    // Inside a manager both flags must allow editing; outside one the region's own flag decides.
    if (TRegionManager* manager = regionManager())
        return manager->isEditable() && mEditable;
    return mEditable;
}

void TRegion::setSlot(int index)
{
    mIndex = index;
    // Slot 3 gives bit 8. An index outside 0 to 31 gives no bit, which keeps the region out of
    // marking, and the check also avoids a shift by 32 or more, which is undefined.
    mBit = index >= 0 && index < 32 ? (1u << index) : 0u;
}

void TRegion::emitSignalRegionChanged()
{
    emit signalRegionChanged();
}

void TRegion::emitSignalRegionChanging()
{
    emit signalRegionChanging();
}

// Membership is decided with the item's own sub-region, with the selector the region keeps; a run that
// lacks a parameter of the region has none of its events inside.
void TRegion::updateEventBits(TGroupItem* item)
{
    // One part with no limit on its length reaches the last covered event, and passing the current
    // generation lets the result count as up to date.
    updateEventBitsPart(item, 0, std::numeric_limits<int>::max(), generation());
}

int TRegion::updateEventBitsPart(TGroupItem* item, int first, int events, quint64 since)
{
    if (!item || !item->runItem() || !mBit)
        return 0;
    TRegionBitsIterator whole(item, nullptr);
    if (!whole.data || !whole.bits)
        return 0;
    TSubRegionManager* subRegions = item->subRegionManager();
    TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(this) : nullptr;
    if (!subRegion)
        return 0;
    // Both steps come before prepare(), so that it does not work from matrices of an older shape.
    subRegion->setDirty();
    if (mDirty)
        updateMatrices();
    first = std::clamp(first, 0, whole.count);
    TEventListIterator it(whole, first);
    it.count = std::min(it.count, std::max(events, 0));
    // With 1000 covered events, a part of 200 from 600 ends at 800 and is not the last; one of 200
    // from 800 is.
    const bool last = qint64(first) + it.count >= whole.count;
    TAnalysedGroupItem* analysed = last ? item->asAnalysedGroupItem() : nullptr;
    // The number of run events that are not covered: 10000 events with 2500 covered give 7500.
    const int start = item->runItem()->eventCount() - whole.count;
    if (subRegion->prepare(it))
    {
        subRegion->markEvents(it, mBit, flags());
        // If the region changed since the first part, the parts were marked with different shapes.
        // A null sub-region is then noted instead of one the bits are said to follow.
        if (analysed)
            analysed->noteRegionMarked(this, since == generation() ? subRegion : nullptr, start);
        // The count of all covered events, not of this part, so a caller working in parts can tell
        // when it has reached the end. 0 means nothing could be marked.
        return whole.count;
    }
    if (analysed)
        analysed->noteRegionMarked(this, nullptr, start);
    // Clears this region's bit and leaves the others: with bit 4, a word of 7 becomes 3.
    const quint32 keep = ~mBit;
    for (int i = 0; i < it.count; ++i)
        it.bits[i] &= keep;
    return whole.count;
}

void TRegion::updateEventBitsTogether(TGroupItem* item, const std::vector<TRegion*>& regions)
{
    if (!item || !item->runItem())
        return;
    TRegionBitsIterator whole(item, nullptr);
    if (!whole.data || !whole.bits)
        return;
    TSubRegionManager* subRegions = item->subRegionManager();
    TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
    const int start = item->runItem()->eventCount() - whole.count;
    // What the blocks need to know about one region, settled before the parallel pass so that the
    // workers only read it.
    struct TMarking
    {
        const TRegion* region;
        const TSubRegion* subRegion;
        bool prepared;
    };
    std::vector<TMarking> marking;
    for (TRegion* region : regions)
    {
        // Null regions, regions without a bit and regions without a sub-region in this item are
        // left out, and their bits stay as they were.
        TSubRegion* subRegion = region && region->mBit && subRegions ? subRegions->findSubRegion(region) : nullptr;
        if (!subRegion)
            continue;
        subRegion->setDirty();
        if (region->mDirty)
            region->updateMatrices();
        // Prepared once against all covered events, not per block; the const markEvents() then
        // runs on many blocks from the same sub-region.
        const bool prepared = subRegion->prepare(whole);
        marking.push_back({region, subRegion, prepared});
        if (analysed)
            analysed->noteRegionMarked(region, prepared ? subRegion : nullptr, start);
    }
    if (marking.empty())
        return;
    // A block's records and words stay in a core's own cache while every region marks them.
    constexpr long long kBlockEvents = 8192;
    constexpr long long kSharedEvents = 100000;
    TParallelSlices::run(0, whole.count, TParallelSlices::count(whole.count, kSharedEvents),
                         [&](int, long long first, long long end) {
                             // A slice from 0 to 20000 is cut into blocks of 8192, 8192 and 3616
                             // events.
                             for (long long at = first; at < end; at += kBlockEvents)
                             {
                                 const int events = int(std::min(kBlockEvents, end - at));
                                 for (const TMarking& m : marking)
                                 {
                                     TEventListIterator part(whole, int(at));
                                     // Without this limit the iterator would run past the block,
                                     // into events that belong to later blocks or other slices.
                                     part.count = events;
                                     if (m.prepared)
                                     {
                                         m.subRegion->markEvents(part, m.region->mBit, m.region->flags());
                                         continue;
                                     }
                                     const quint32 keep = ~m.region->mBit;
                                     for (int i = 0; i < events; ++i)
                                         part.bits[i] &= keep;
                                 }
                             }
                         });
}

quint64 TRegionDirtyFlag::next()
{
    // Atomic, so regions made or changed on different threads never draw the same number. The
    // first one handed out is 1.
    static std::atomic<quint64> last {0};
    return ++last;
}
