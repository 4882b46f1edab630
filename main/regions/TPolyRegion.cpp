/*
 * Holds a polygon in local coordinates, with a centre, zoom and rotation that place it on two
 * parameters, and finds the events inside it. TPolyRegion is edited, saved and loaded;
 * createSubRegion hands its geometry to a TPolySubRegion, which tests events. There, prepare sorts
 * the edges into bands of v, inside() bundles the box and these tables with the event reader, and
 * containsEvent and markEvents both run that bundle. Tests therefore need a prepare after a change
 * of the corners.
 */
#include "regions/TPolyRegion.h"

#include "model/TEventLog.h"
#include "kit/TParallelSlices.h"
#include "model/TEventListIterator.h"

#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{
// Twice the longest text of 32 corners with some room: more is no stored polygon.
constexpr int kMaxPointsTextLength = 4096;
}

TPolyRegion::TPolyRegion(QObject* parent)
    : TRegion(parent)
{
    // The start shape is a regular octagon of radius 0.25 around the local origin: corner 0 is
    // (0.25, 0), corner 1 about (0.177, 0.177).
    for (int i = 0; i < 8; ++i)
    {
        const double angle = qDegreesToRadians(45.0 * i);
        mGeometry.points.append(QPointF(0.25 * std::cos(angle), 0.25 * std::sin(angle)));
    }
    updateMatrices();
}

// Only the polygon's copy keeps the label offset: the whole geometry is copied.
TPolyRegion::TPolyRegion(const TPolyRegion& source)
    : TRegion(source)
    , mGeometry(source.mGeometry)
{
    updateMatrices();
}

TRegion* TPolyRegion::clone() const
{
    return new TPolyRegion(*this);
}

QString TPolyRegion::kindName() const
{
    return tr("Polygon");
}

QString TPolyRegion::typeName() const
{
    return QStringLiteral("polygon");
}

void TPolyRegion::updateMatrices()
{
    mDirty = false;
    mFrames.build(mGeometry.x0, mGeometry.y0, mXMax - mXMin, mYMax - mYMin, mGeometry.rotation);
}

void TPolyRegion::setGeometry(const TRegionGeometry& geometry)
{
    if (const auto* poly = dynamic_cast<const TPolyGeometry*>(&geometry))
    {
        mGeometry = *poly;
        mDirty = true;
    }
}

TSubRegion* TPolyRegion::createSubRegion() const
{
    auto* subRegion = new TPolySubRegion(this);
    subRegion->setGeometry(mGeometry);
    return subRegion;
}

void TPolyRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    updateMatrices();
    // Must follow updateMatrices, which clears the mark.
    mDirty = true;
    emit signalRegionChanged();
}

void TPolyRegion::setPoint(int i, const QPointF& point)
{
    if (i >= 0 && i < mGeometry.points.size())
        mGeometry.points[i] = point;
}

QString TPolyRegion::pointsText(const QPolygonF& points)
{
    QStringList parts;
    for (const QPointF& p : points)
    {
        // The corners (0.25, 0) and (0, 0.25) become "0.25,0,0,0.25", a flat list that readPoints
        // pairs up again.
        parts.append(QString::number(p.x(), 'g', 10));
        parts.append(QString::number(p.y(), 'g', 10));
    }
    return parts.join(QLatin1Char(','));
}

bool TPolyRegion::readPoints(const QString& text, QPolygonF& points)
{
    // Both limits are checked before the split, so an oversized text is never cut into parts, and
    // a refusal leaves the caller's points as they were. N corners hold 2N - 1 commas and N + 1
    // corners 2N + 1, so a limit of 2N commas separates the two.
    if (text.size() > kMaxPointsTextLength || text.count(QLatin1Char(',')) > 2 * kMaxCorners)
    {
        traceLine(QStringLiteral("A polygon of more than %1 corners was skipped.").arg(kMaxCorners));
        return false;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    points.clear();
    // The bound needs both halves of a pair: "1,2,3" gives the single corner (1, 2) and drops the
    // 3.
    for (int k = 0; 2 * k + 1 < parts.size(); ++k)
        points.append(QPointF(parts[2 * k].toDouble(), parts[2 * k + 1].toDouble()));
    return true;
}

// Even-odd rule: a ray runs from the point towards larger u, and each edge it crosses flips the
// answer. In the square from (0, 0) to (1, 1), the ray from (0.5, 0.5) crosses only the edge at x
// = 1, so the point is inside.
bool TPolyRegion::containsPoint(const QPolygonF& points, double u, double v)
{
    const int n = int(points.size());
    if (n < 3)
        return false;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const double xi = points[i].x(), yi = points[i].y();
        const double xj = points[j].x(), yj = points[j].y();
        // Comparing both ends by the same > v keeps the parity right when a corner lies exactly at
        // v. A level edge fails this first test, so the division never sees yj equal to yi.
        if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

void TPolyRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = writeCommon(document, parent);
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("ysPar"), mYParameter);
    element.setAttribute(QStringLiteral("x0"), number(mGeometry.x0));
    element.setAttribute(QStringLiteral("y0"), number(mGeometry.y0));
    element.setAttribute(QStringLiteral("zoom"), number(mGeometry.zoom));
    element.setAttribute(QStringLiteral("rotation"), number(mGeometry.rotation));
    element.setAttribute(QStringLiteral("polyPoints"), pointsText(mGeometry.points));
}

void TPolyRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
    // On refusal the polygon and its placement keep their old values, though readCommon has
    // already run. mReadAccepted carries the outcome, as the method returns nothing.
    if (element.hasAttribute(QStringLiteral("polyPoints")) &&
        !readPoints(element.attribute(QStringLiteral("polyPoints")), mGeometry.points))
    {
        mReadAccepted = false;
        return;
    }
    if (element.hasAttribute(QStringLiteral("xsPar")))
        setParameters(element.attribute(QStringLiteral("xsPar")), mYParameter);
    if (element.hasAttribute(QStringLiteral("ysPar")))
        setParameters(mXParameter, element.attribute(QStringLiteral("ysPar")));
    mGeometry.x0 = numberAttribute(element, QStringLiteral("x0"), mGeometry.x0);
    mGeometry.y0 = numberAttribute(element, QStringLiteral("y0"), mGeometry.y0);
    mGeometry.zoom = numberAttribute(element, QStringLiteral("zoom"), mGeometry.zoom);
    mGeometry.rotation = numberAttribute(element, QStringLiteral("rotation"), mGeometry.rotation);
    updateMatrices();
    mDirty = true;
    emit signalRegionChanged();
}

TPolySubRegion::TPolySubRegion(const TPolyRegion* region)
    : TSubRegion(region)
{
    mContains = &containsEvent;
}

void TPolySubRegion::setGeometry(const TRegionGeometry& geometry)
{
    if (const auto* poly = dynamic_cast<const TPolyGeometry*>(&geometry))
    {
        mGeometry = *poly;
        mDirty = true;
    }
}

void TPolySubRegion::updateMatrices()
{
    mFrames.build(mGeometry.x0, mGeometry.y0, (mRegion->xMax() - mRegion->xMin()) * mGeometry.zoom,
                  (mRegion->yMax() - mRegion->yMin()) * mGeometry.zoom, mGeometry.rotation);
    mDirty = false;
}

// Per edge: x and y of one end, the other end's y, and dx/dy.
bool TPolySubRegion::prepare(const TEventListIterator& it)
{
    const bool found = prepareTwoParameters(it);
    const QPolygonF& points = mGeometry.points;
    mBox = points.boundingRect();
    const int n = int(points.size());
    // About four bands per corner keep each band down to a few edges for common shapes; one more band, at
    // the bottom edge, takes what rounding puts there.
    const int cuts = n >= 3 ? std::min(4 * n, 256) : 1;
    mLastBand = cuts;
    // Bands per unit of v. A flat polygon gets 0 instead of a division by zero, and a height so
    // small that the quotient overflows is set to 0 below.
    mBandScale = mBox.height() > 0.0 ? cuts / mBox.height() : 0.0;
    if (!std::isfinite(mBandScale))
        mBandScale = 0.0;
    std::vector<int> first;
    std::vector<int> last;
    std::vector<double> edges;
    if (n >= 3)
    {
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const QPointF& a = points[i];
            const QPointF& b = points[j];
            // A level edge is never crossed, and its slope would divide by zero. It enters none of
            // the three lists, so edge e stays at edges[4e] to edges[4e + 3], with its bands in
            // first[e] and last[e].
            if (a.y() == b.y())
                continue;
            edges.insert(edges.end(), {a.x(), a.y(), b.y(), (b.x() - a.x()) / (b.y() - a.y())});
            // An event crosses the edge only with v between its ends.
            first.push_back(band(std::min(a.y(), b.y())));
            last.push_back(band(std::max(a.y(), b.y())));
        }
    }
    // One start for each of the mLastBand + 1 bands plus a closing entry, so that the last band,
    // too, ends where the next entry starts.
    mBandStart.assign(size_t(mLastBand) + 2, 0);
    mBandEdges.clear();
    for (int k = 0; k <= mLastBand; ++k)
    {
        mBandStart[size_t(k)] = int(mBandEdges.size());
        for (size_t e = 0; e < first.size(); ++e)
        {
            // An edge is copied into each band it touches, so an event needs the edges of its own
            // band alone. Starts count doubles, four per edge: two edges in band 0 put the start
            // of band 1 at 8.
            if (first[e] <= k && k <= last[e])
                mBandEdges.insert(mBandEdges.end(), edges.begin() + qsizetype(4 * e), edges.begin() + qsizetype(4 * e + 4));
        }
    }
    mBandStart[size_t(mLastBand) + 1] = int(mBandEdges.size());
    return found;
}

void TPolySubRegion::setPoint(int i, const QPointF& point)
{
    if (i >= 0 && i < mGeometry.points.size())
        mGeometry.points[i] = point;
    updateMatrices();
}

void TPolySubRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    updateMatrices();
    mDirty = true;
}

void TPolySubRegion::setZoom(double zoom)
{
    mGeometry.zoom = zoom;
    updateMatrices();
}

void TPolySubRegion::setRotation(double degrees)
{
    mGeometry.rotation = degrees;
    updateMatrices();
}

void TPolySubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("x0"), TRegion::number(mGeometry.x0));
    target.setAttribute(QStringLiteral("y0"), TRegion::number(mGeometry.y0));
    target.setAttribute(QStringLiteral("zoom"), TRegion::number(mGeometry.zoom));
    target.setAttribute(QStringLiteral("rotation"), TRegion::number(mGeometry.rotation));
    target.setAttribute(QStringLiteral("polyPoints"), TPolyRegion::pointsText(mGeometry.points));
}

// A stored list with too many corners leaves the placement as it was.
bool TPolySubRegion::readXML(QDomDocument& document, QDomElement element)
{
    mDirty = true;
    // The corners go into a copy that is stored only once the base has accepted the element, so a
    // failure there does not leave new corners with an old placement.
    QPolygonF points = mGeometry.points;
    if (element.hasAttribute(QStringLiteral("polyPoints")) &&
        !TPolyRegion::readPoints(element.attribute(QStringLiteral("polyPoints")), points))
        return false;
    if (!TSubRegion::readXML(document, element))
        return false;
    mGeometry.points = points;
    mGeometry.x0 = TRegion::numberAttribute(element, QStringLiteral("x0"), mGeometry.x0);
    mGeometry.y0 = TRegion::numberAttribute(element, QStringLiteral("y0"), mGeometry.y0);
    mGeometry.zoom = TRegion::numberAttribute(element, QStringLiteral("zoom"), mGeometry.zoom);
    mGeometry.rotation = TRegion::numberAttribute(element, QStringLiteral("rotation"), mGeometry.rotation);
    updateMatrices();
    return true;
}

// The result holds raw pointers into mBandStart and mBandEdges, so it must not be kept beyond the
// next prepare or the life of the sub-region.
TPolySubRegion::TInside TPolySubRegion::inside() const
{
    return {reader(), mBox.left(), mBox.right(), mBox.top(), mBox.bottom(), mBandScale, mLastBand,
            mBandStart.data(), mBandEdges.data()};
}

bool TPolySubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
{
    return static_cast<const TPolySubRegion&>(subRegion).inside()(it.data);
}

// Two steps per block of events: the box test for all, without branches, keeping the points inside it;
// then the edges for those only, so the varying number of edges per band costs few mispredictions. A
// drag marks a million events at every step: a few threads share them, each writing only its own events'
// words, so that the step stays short when the events no longer fit in a cache shared with others.
void TPolySubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32) const
{
    const TInside shape = inside();
    const char* const records = it.data;
    const qsizetype stride = it.stride;
    quint32* const words = it.bits;
    const quint32 keep = ~bit;
    // Captures the locals by reference, so they must outlive every slice that runs it.
    auto markRange = [&](long long rangeFirst, long long rangeEnd) {
        constexpr int kBlock = 1024;
        double us[kBlock];
        double vs[kBlock];
        int boxedEvents[kBlock];
        const char* record = records + rangeFirst * stride;
        for (int first = int(rangeFirst); first < int(rangeEnd); first += kBlock)
        {
            const int end = int(std::min<long long>(rangeEnd, first + kBlock));
            int boxed = 0;
            for (int i = first; i < end; ++i, record += stride)
            {
                double u, v;
                shape.reader.localPoint(record, u, v);
                // The old mark is cleared for each event, in the box or not; the second pass sets
                // it again for hits only. The word's other bits are kept.
                words[i] &= keep;
                // Written before the box test is known: an event outside leaves boxed unchanged,
                // and the next one overwrites its slot. boxed cannot pass the number of events
                // seen in the block, so kBlock entries suffice.
                us[boxed] = u;
                vs[boxed] = v;
                boxedEvents[boxed] = i;
                boxed += shape.inBox(u, v);
            }
            // The mask replaces a branch: for a hit, 0u - 1 is all ones and lets bit through;
            // otherwise 0u - 0 is 0 and the word stays as it is.
            for (int j = 0; j < boxed; ++j)
                words[boxedEvents[j]] |= bit & (0u - quint32(shape.crossesOddly(us[j], vs[j])));
        }
    };
    TParallelSlices::run(0, it.count, TParallelSlices::count(it.count, kSharedMarkEvents),
                         [&markRange](int, long long first, long long end) { markRange(first, end); });
}
