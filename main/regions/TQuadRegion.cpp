/*
 * Splits a two-parameter plot into four quadrants around a crossing point and finds which of them
 * an event falls in. The region holds the centre and angles as the template, and createSubRegion
 * hands them to a TQuadSubRegion, which does the testing. There prepare has to run first: it
 * rebuilds the frames and caches the centre and the two inverse rows that TQuadrantOf applies to
 * each event. The centre and angle setters of both classes share the same static limits and set
 * mDirty, which marks the frames as stale.
 */
#include "regions/TQuadRegion.h"

#include "model/TEventListIterator.h"

#include <QStringList>

#include <algorithm>

// The centre in data units adds the ranges' minima, so a region read with ranges not starting at 0 splits
// the plot where it is drawn.
void TQuadFrames::build(const TQuadGeometry& geometry, const TRegion& region)
{
    const double xRange = region.xMax() - region.xMin();
    const double yRange = region.yMax() - region.yMin();
    // The centre is a fraction of each range: with x running from 100 to 1100, a centre x of 0.25
    // lands on 100 + 0.25 * 1000 = 350.
    dataCenter = QPointF(region.xMin() + geometry.center.x() * xRange, region.yMin() + geometry.center.y() * yRange);
    // Both frames share the crossing and the ranges and differ only in the angle, so each line
    // tilts independently of the other.
    xAxis.build(dataCenter.x(), dataCenter.y(), xRange, yRange, geometry.xAngle);
    yAxis.build(dataCenter.x(), dataCenter.y(), xRange, yRange, geometry.yAngle);
}

TQuadRegion::TQuadRegion(QObject* parent)
    : TRegion(parent)
{
    mGeometry.center = QPointF(0.5, 0.5);
}

// Copies the placement field by field, so the label offset stays at the TQuadGeometry default
// instead of following the source.
TQuadRegion::TQuadRegion(const TQuadRegion& source)
    : TRegion(source)
{
    mGeometry.center = source.mGeometry.center;
    mGeometry.xAngle = source.mGeometry.xAngle;
    mGeometry.yAngle = source.mGeometry.yAngle;
}

TRegion* TQuadRegion::clone() const
{
    return new TQuadRegion(*this);
}

QString TQuadRegion::kindName() const
{
    return tr("QuadStat");
}

QString TQuadRegion::typeName() const
{
    return QStringLiteral("QuadStat");
}

// The region's general frame gets neither centre nor rotation, because those belong to
// mAxisFrames, which has one frame for each line.
void TQuadRegion::updateMatrices()
{
    mDirty = false;
    mFrames.build(0.0, 0.0, mXMax - mXMin, mYMax - mYMin, 0.0);
    // The resets follow build, so nothing that build puts into the two scale frames remains.
    mFrames.scaleFrame.reset();
    mFrames.inverseScaleFrame.reset();
    mAxisFrames.build(mGeometry, *this);
}

// Rebuilds on demand, so callers see frames that match the latest setter call. The reference shows
// later rebuilds too; copy the frames to keep a state.
const TQuadFrames& TQuadRegion::axisFrames()
{
    if (mDirty)
        updateMatrices();
    return mAxisFrames;
}

// A geometry of another kind fails the cast and is ignored without a signal.
void TQuadRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* quad = dynamic_cast<const TQuadGeometry*>(&geometry);
    if (!quad)
        return;
    // The whole copy brings in the label offset; the setters then pull the centre and angles
    // within their limits. They run silently so that listeners get one signal, after all the
    // values are in place.
    mGeometry = *quad;
    setXAngle(quad->xAngle, true);
    setYAngle(quad->yAngle, true);
    setCenter(quad->center, true);
    mDirty = true;
    emit signalRegionChanged();
}

void TQuadRegion::setFlags(quint32 flags)
{
    mFlags = flags;
    mDirty = true;
}

TSubRegion* TQuadRegion::createSubRegion() const
{
    auto* subRegion = new TQuadSubRegion(this);
    subRegion->setGeometry(mGeometry);
    return subRegion;
}

// Each coordinate is clamped on its own: (1.3, -0.2) becomes (1, 0), so the crossing cannot leave
// the plot.
QPointF TQuadRegion::limitCenter(const QPointF& center)
{
    return QPointF(std::clamp(center.x(), 0.0, 1.0), std::clamp(center.y(), 0.0, 1.0));
}

// Expects an angle counted from 0 to 360, where the allowed band wraps through 0. Outside it the
// half circle decides the limit: 100 becomes 42 and 200 becomes 318.
double TQuadRegion::limitXAngle(double degrees)
{
    if (degrees <= 42.0 || degrees >= 318.0)
        return degrees;
    return degrees < 180.0 ? 42.0 : 318.0;
}

// The allowed band is 90 plus or minus 42 degrees. Other angles go to the limit on their side of
// the vertical: 200 becomes 132, while 20 and 300 both become 48.
double TQuadRegion::limitYAngle(double degrees)
{
    if (degrees >= 48.0 && degrees <= 132.0)
        return degrees;
    return degrees > 90.0 && degrees < 270.0 ? 132.0 : 48.0;
}

// With silent set, the caller has to emit signalRegionChanged itself once its changes are
// complete, as setGeometry does.
void TQuadRegion::setCenter(const QPointF& center, bool silent)
{
    mGeometry.center = limitCenter(center);
    mDirty = true;
    if (!silent)
        emit signalRegionChanged();
}

void TQuadRegion::setXAngle(double degrees, bool silent)
{
    mGeometry.xAngle = limitXAngle(degrees);
    mDirty = true;
    if (!silent)
        emit signalRegionChanged();
}

void TQuadRegion::setYAngle(double degrees, bool silent)
{
    mGeometry.yAngle = limitYAngle(degrees);
    mDirty = true;
    if (!silent)
        emit signalRegionChanged();
}

// Each of the three setters emits its own signal here, so a listener also runs while the angles
// are still the old ones.
void TQuadRegion::placeNew()
{
    setCenter(QPointF(0.5, 0.5));
    setXAngle(0);
    setYAngle(90);
}

// The codes come in a fixed order, whatever bits are set; a selector without any quadrant bit
// gives an empty text.
QString TQuadRegion::selectorText(quint32 selector)
{
    QStringList codes;
    if (selector & kUpperLeft)
        codes.append(tr("UL"));
    if (selector & kUpperRight)
        codes.append(tr("UR"));
    if (selector & kLowerLeft)
        codes.append(tr("LL"));
    if (selector & kLowerRight)
        codes.append(tr("LR"));
    return codes.join(QLatin1Char(','));
}

// Unknown parts add nothing and repeated ones do no harm, since the bits are ORed: "UR,LL" gives 2
// | 4 = 6. Only the start of a part is compared, so a leading space prevents a match but trailing
// characters do not.
quint32 TQuadRegion::selectorFromText(const QString& text)
{
    quint32 selector = 0;
    for (const QString& part : text.split(QLatin1Char(',')))
    {
        if (part.startsWith(QLatin1String("UL")))
            selector |= kUpperLeft;
        else if (part.startsWith(QLatin1String("UR")))
            selector |= kUpperRight;
        else if (part.startsWith(QLatin1String("LL")))
            selector |= kLowerLeft;
        else if (part.startsWith(QLatin1String("LR")))
            selector |= kLowerRight;
    }
    return selector;
}

void TQuadRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = writeCommon(document, parent);
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("ysPar"), mYParameter);
    element.setAttribute(QStringLiteral("centerX"), number(mGeometry.center.x()));
    element.setAttribute(QStringLiteral("centerY"), number(mGeometry.center.y()));
    element.setAttribute(QStringLiteral("xAngle"), number(mGeometry.xAngle));
    element.setAttribute(QStringLiteral("yAngle"), number(mGeometry.yAngle));
    element.setAttribute(QStringLiteral("quadSelector"), selectorText(mFlags));
}

void TQuadRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
    // setParameters takes both names, so each attribute is applied together with the other name as
    // it stands; either attribute may be missing.
    if (element.hasAttribute(QStringLiteral("xsPar")))
        setParameters(element.attribute(QStringLiteral("xsPar")), mYParameter);
    if (element.hasAttribute(QStringLiteral("ysPar")))
        setParameters(mXParameter, element.attribute(QStringLiteral("ysPar")));
    mGeometry.center.setX(numberAttribute(element, QStringLiteral("centerX"), mGeometry.center.x()));
    mGeometry.center.setY(numberAttribute(element, QStringLiteral("centerY"), mGeometry.center.y()));
    mGeometry.xAngle = numberAttribute(element, QStringLiteral("xAngle"), mGeometry.xAngle);
    mGeometry.yAngle = numberAttribute(element, QStringLiteral("yAngle"), mGeometry.yAngle);
    // The quadrants read are added to the flags, so a bit that is already set stays set.
    if (element.hasAttribute(QStringLiteral("quadSelector")))
        setFlags(mFlags | selectorFromText(element.attribute(QStringLiteral("quadSelector"))));
    mDirty = true;
}

// The region must not be null: its placement is read here. The label offset of the region arrives
// only through setGeometry, which createSubRegion calls next.
TQuadSubRegion::TQuadSubRegion(const TQuadRegion* region)
    : TSubRegion(region)
    , centreX(region->centreX())
    , centreY(region->centreY())
    , xAngle(region->xAngle())
    , yAngle(region->yAngle())
{
    mContains = &containsEvent;
    mLabelOffset = QPointF(0.05, 0.05);
}

// The public fields and mLabelOffset hold the truth; mGeometry is a copy refreshed on each call,
// even though the method is const. A later call overwrites what the pointer shows, so clone the
// result to keep it, and do not call this from two threads on one object.
const TRegionGeometry* TQuadSubRegion::geometry() const
{
    mGeometry.labelOffset = mLabelOffset;
    mGeometry.center = QPointF(centreX, centreY);
    mGeometry.xAngle = xAngle;
    mGeometry.yAngle = yAngle;
    return &mGeometry;
}

void TQuadSubRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* quad = dynamic_cast<const TQuadGeometry*>(&geometry);
    if (!quad)
        return;
    mLabelOffset = quad->labelOffset;
    setXAngle(quad->xAngle);
    setYAngle(quad->yAngle);
    setCenter(quad->center);
    mDirty = true;
}

TSubRegion* TQuadSubRegion::clone() const
{
    return new TQuadSubRegion(*this);
}

void TQuadSubRegion::setCenter(const QPointF& center)
{
    const QPointF limited = TQuadRegion::limitCenter(center);
    centreX = limited.x();
    centreY = limited.y();
    mDirty = true;
}

void TQuadSubRegion::setXAngle(double degrees)
{
    xAngle = TQuadRegion::limitXAngle(degrees);
    mDirty = true;
}

void TQuadSubRegion::setYAngle(double degrees)
{
    yAngle = TQuadRegion::limitYAngle(degrees);
    mDirty = true;
}

void TQuadSubRegion::updateMatrices()
{
    mFrames.build(0.0, 0.0, mRegion->xMax() - mRegion->xMin(), mRegion->yMax() - mRegion->yMin(), 0.0);
    // Going through geometry() matters: it brings mGeometry up to date with the public fields
    // before the frames are built from it.
    mAxisFrames.build(*static_cast<const TQuadGeometry*>(geometry()), *mRegion);
    // QTransform maps the second coordinate as m12 * x + m22 * y + dy. Those two factors of the
    // inverse therefore give the distance across a line; dy is not needed, because TQuadrantOf
    // subtracts the centre first.
    const QTransform& ix = mAxisFrames.xAxis.inverseFrame;
    const QTransform& iy = mAxisFrames.yAxis.inverseFrame;
    mAcrossX[0] = ix.m12();
    mAcrossX[1] = ix.m22();
    mAcrossY[0] = iy.m12();
    mAcrossY[1] = iy.m22();
    mCenterX = mAxisFrames.dataCenter.x();
    mCenterY = mAxisFrames.dataCenter.y();
    mDirty = false;
}

bool TQuadSubRegion::prepare(const TEventListIterator& it)
{
    // The fields may have been set directly: follow the region only when global, then rebuild.
    followRegion();
    // The result is held back until the frames are rebuilt, so they are current even when it is
    // false.
    const bool found = prepareTwoParameters(it);
    updateMatrices();
    return found;
}

namespace
{
// The quadrant of an event: its signed distances across both axis lines from the crossing.
struct TQuadrantOf
{
    TSubRegion::TEventReader reader;
    double centerX, centerY;
    double acrossX[2];
    double acrossY[2];

    // Gives exactly one quadrant bit. Distances of 5 and -3 select the upper pair (1 | 2) and the
    // right pair (2 | 8), which share 2, UR. An event exactly on the crossing also counts as UR.
    quint32 operator()(const char* record) const
    {
        const double x = double(reader.x(record, true)) - centerX;
        const double y = double(reader.y(record)) - centerY;
        return TQuadRegion::quadrantOf(acrossX[0] * x + acrossX[1] * y, acrossY[0] * x + acrossY[1] * y);
    }
};
} // namespace

quint32 TQuadSubRegion::quadrantOfEvent(const TEventListIterator& it) const
{
    return TQuadrantOf {reader(), mCenterX, mCenterY, {mAcrossX[0], mAcrossX[1]}, {mAcrossY[0], mAcrossY[1]}}(it.data);
}

void TQuadSubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const
{
    const TQuadrantOf quadrant {reader(), mCenterX, mCenterY, {mAcrossX[0], mAcrossX[1]}, {mAcrossY[0], mAcrossY[1]}};
    // The selector is a mask: 3 accepts both upper quadrants and 0 accepts no event. The quadrant
    // test is set up once, outside the lambda, and reused for each record.
    markEach(it, bit, [&](const char* record) { return (quadrant(record) & selector) != 0; });
}

void TQuadSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    // A null target means that no derived or calling code has made the element yet. QDomElement is
    // a handle to a shared node, so attributes set after appendChild still reach the document.
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("centerX"), TRegion::number(centreX));
    target.setAttribute(QStringLiteral("centerY"), TRegion::number(centreY));
    target.setAttribute(QStringLiteral("xAngle"), TRegion::number(xAngle));
    target.setAttribute(QStringLiteral("yAngle"), TRegion::number(yAngle));
}

bool TQuadSubRegion::readXML(QDomDocument& document, QDomElement element)
{
    // Set before the base class reads, so the frames count as stale even if that fails and the
    // centre and angles stay as they were.
    mDirty = true;
    if (!TSubRegion::readXML(document, element))
        return false;
    centreX = TRegion::numberAttribute(element, QStringLiteral("centerX"), centreX);
    centreY = TRegion::numberAttribute(element, QStringLiteral("centerY"), centreY);
    xAngle = TRegion::numberAttribute(element, QStringLiteral("xAngle"), xAngle);
    yAngle = TRegion::numberAttribute(element, QStringLiteral("yAngle"), yAngle);
    return true;
}

// Reached through mContains, which the constructor sets; that is why the cast to TQuadSubRegion
// holds.
bool TQuadSubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector)
{
    return (static_cast<const TQuadSubRegion&>(subRegion).quadrantOfEvent(it) & selector) != 0;
}
