/*
 * Defines an elliptic region and the subregion that tests events against it. Both hold a centre,
 * two semi-axes and a rotation, together with the squares of the semi-axes, which have to change
 * whenever these do. The region announces its changes by signal and hands a copy of its geometry
 * to the subregions it creates. The frames built from centre, axis ranges and rotation turn an
 * event into local coordinates, where one comparison decides; single tests and bulk marking share
 * it.
 */
#include "regions/TEllipticRegion.h"

#include "model/TEventListIterator.h"

TEllipticRegion::TEllipticRegion(QObject* parent)
    : TRegion(parent)
{
    // The setters are used instead of plain assignments because they also fill the squares: 1.5
    // gives 2.25 and 0.5 gives 0.25.
    setA(1.5);
    setB(0.5);
    updateMatrices();
    emit signalRegionChanged();
}

TEllipticRegion::TEllipticRegion(const TEllipticRegion& source)
    : TRegion(source)
{
    // The semi-axes go through the setters so that this object's squares are filled. Centre and
    // rotation feed only the frames, so they are copied directly and updateMatrices() follows once
    // all three are in place.
    setA(source.mGeometry.a);
    setB(source.mGeometry.b);
    mGeometry.x0 = source.mGeometry.x0;
    mGeometry.y0 = source.mGeometry.y0;
    mGeometry.rotation = source.mGeometry.rotation;
    updateMatrices();
    emit signalRegionChanged();
}

TRegion* TEllipticRegion::clone() const
{
    return new TEllipticRegion(*this);
}

QString TEllipticRegion::kindName() const
{
    return tr("Elliptic");
}

QString TEllipticRegion::typeName() const
{
    return QStringLiteral("ellipse");
}

void TEllipticRegion::updateMatrices()
{
    mDirty = false;
    // The frames depend on the widths of the x and y ranges as well as on the geometry, so a
    // changed range makes them out of date too.
    mFrames.build(mGeometry.x0, mGeometry.y0, mXMax - mXMin, mYMax - mYMin, mGeometry.rotation);
}

void TEllipticRegion::setGeometry(const TRegionGeometry& geometry)
{
    // A geometry of another shape is ignored: nothing changes and no signal is sent.
    const auto* ellipse = dynamic_cast<const TEllipticGeometry*>(&geometry);
    if (!ellipse)
        return;
    mGeometry = *ellipse;
    // The assignment above bypasses setA() and setB(), so the squares are renewed here. In return
    // the whole change sends a single signal.
    mASquared = mGeometry.a * mGeometry.a;
    mBSquared = mGeometry.b * mGeometry.b;
    mDirty = true;
    emit signalRegionChanged();
}

TSubRegion* TEllipticRegion::createSubRegion() const
{
    auto* subRegion = new TEllipticSubRegion(this);
    // The subregion takes its own copy of the values as they are at this moment, with its squares
    // computed from them.
    subRegion->setGeometry(mGeometry);
    return subRegion;
}

void TEllipticRegion::setA(double a)
{
    mGeometry.a = a;
    mASquared = a * a;
    mDirty = true;
    emit signalRegionChanged();
}

void TEllipticRegion::setB(double b)
{
    mGeometry.b = b;
    mBSquared = b * b;
    mDirty = true;
    emit signalRegionChanged();
}

void TEllipticRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    updateMatrices();
    mDirty = true;
    emit signalRegionChanged();
}

void TEllipticRegion::setRotation(double degrees)
{
    mGeometry.rotation = degrees;
    updateMatrices();
    mDirty = true;
    emit signalRegionChanged();
}

void TEllipticRegion::placeNew()
{
    // Centres the ellipse in the visible ranges: x from 0 to 4 and y from 0 to 10 give the point
    // (2, 5). Each of the four setters sends its own signal, so listeners are told four times and
    // see the steps in between.
    setCenter(QPointF((xMin() + xMax()) / 2, (yMin() + yMax()) / 2));
    setA(0.25);
    setB(0.125);
    setRotation(45);
}

void TEllipticRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = writeCommon(document, parent);
    // The word stored in documents is "elliptic", which differs from the "ellipse" of typeName();
    // the two are not interchangeable.
    element.setAttribute(QStringLiteral("type"), QStringLiteral("elliptic"));
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("ysPar"), mYParameter);
    element.setAttribute(QStringLiteral("a"), number(mGeometry.a));
    element.setAttribute(QStringLiteral("b"), number(mGeometry.b));
    element.setAttribute(QStringLiteral("x0"), number(mGeometry.x0));
    element.setAttribute(QStringLiteral("y0"), number(mGeometry.y0));
    element.setAttribute(QStringLiteral("rotation"), number(mGeometry.rotation));
}

void TEllipticRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
    // setParameters() takes both names at once, so each step passes the other one as it stands.
    // Either attribute may be missing, and the second step keeps the x name just set by the first.
    if (element.hasAttribute(QStringLiteral("xsPar")))
        setParameters(element.attribute(QStringLiteral("xsPar")), mYParameter);
    if (element.hasAttribute(QStringLiteral("ysPar")))
        setParameters(mXParameter, element.attribute(QStringLiteral("ysPar")));
    if (element.hasAttribute(QStringLiteral("a")))
        setA(element.attribute(QStringLiteral("a")).toDouble());
    if (element.hasAttribute(QStringLiteral("b")))
        setB(element.attribute(QStringLiteral("b")).toDouble());
    // The centre is read before the rotation because setRotation() rebuilds the frames from both.
    // A missing attribute keeps the value the region already has.
    mGeometry.x0 = numberAttribute(element, QStringLiteral("x0"), mGeometry.x0);
    mGeometry.y0 = numberAttribute(element, QStringLiteral("y0"), mGeometry.y0);
    if (element.hasAttribute(QStringLiteral("rotation")))
        setRotation(element.attribute(QStringLiteral("rotation")).toDouble());
    mDirty = true;
}

TEllipticSubRegion::TEllipticSubRegion(const TEllipticRegion* region)
    : TSubRegion(region)
{
    // Single-event tests are called through this pointer, so it has to name the test that fits
    // this shape.
    mContains = &containsEvent;
}

void TEllipticSubRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* ellipse = dynamic_cast<const TEllipticGeometry*>(&geometry);
    if (!ellipse)
        return;
    mGeometry = *ellipse;
    mASquared = mGeometry.a * mGeometry.a;
    mBSquared = mGeometry.b * mGeometry.b;
    mDirty = true;
}

void TEllipticSubRegion::updateMatrices()
{
    // The ranges come from the region, not from the subregion, so the region must still exist
    // whenever the frames are rebuilt.
    mFrames.build(mGeometry.x0, mGeometry.y0, mRegion->xMax() - mRegion->xMin(), mRegion->yMax() - mRegion->yMin(),
                  mGeometry.rotation);
    mDirty = false;
}

bool TEllipticSubRegion::prepare(const TEventListIterator& it)
{
    return prepareTwoParameters(it);
}

void TEllipticSubRegion::setA(double a)
{
    mGeometry.a = a;
    mASquared = a * a;
    mDirty = true;
}

void TEllipticSubRegion::setB(double b)
{
    mGeometry.b = b;
    mBSquared = b * b;
    mDirty = true;
}

void TEllipticSubRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    updateMatrices();
    mDirty = true;
}

void TEllipticSubRegion::setRotation(double degrees)
{
    mGeometry.rotation = degrees;
    updateMatrices();
    mDirty = true;
}

void TEllipticSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    // With a null target a new element is made and attached to the parent; otherwise the caller's
    // element is filled and its place in the document is left to the caller. The base class then
    // writes into the same element.
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("a"), TRegion::number(mGeometry.a));
    target.setAttribute(QStringLiteral("b"), TRegion::number(mGeometry.b));
    target.setAttribute(QStringLiteral("x0"), TRegion::number(mGeometry.x0));
    target.setAttribute(QStringLiteral("y0"), TRegion::number(mGeometry.y0));
    target.setAttribute(QStringLiteral("rotation"), TRegion::number(mGeometry.rotation));
}

bool TEllipticSubRegion::readXML(QDomDocument& document, QDomElement element)
{
    // Raised before the base class reads, so it is set even when that fails and the ellipse keeps
    // its earlier values.
    mDirty = true;
    if (!TSubRegion::readXML(document, element))
        return false;
    // setA() and setB() keep the squares in step, and setRotation() comes last so that the frames
    // are built with the new centre.
    setA(TRegion::numberAttribute(element, QStringLiteral("a"), mGeometry.a));
    setB(TRegion::numberAttribute(element, QStringLiteral("b"), mGeometry.b));
    mGeometry.x0 = TRegion::numberAttribute(element, QStringLiteral("x0"), mGeometry.x0);
    mGeometry.y0 = TRegion::numberAttribute(element, QStringLiteral("y0"), mGeometry.y0);
    setRotation(TRegion::numberAttribute(element, QStringLiteral("rotation"), mGeometry.rotation));
    return true;
}

namespace
{
// The ellipse in its local frame; one test for single events and for the bulk loop.
struct TEllipseInside
{
    TSubRegion::TEventReader reader;
    double aSquared, bSquared;

    bool operator()(const char* record) const
    {
        double u, v;
        reader.localPoint(record, u, v);
        // Points on the edge count as inside. With squares 2.25 and 0.25, the point (1.5, 0) gives
        // exactly 1 and passes, while (1.5, 0.1) gives 1.04 and does not. A semi-axis of 0 lets no
        // point pass, since the sum is then infinite or not a number.
        return u * u / aSquared + v * v / bSquared <= 1.0;
    }
};
} // namespace

bool TEllipticSubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
{
    // The cast has no type check; it holds because the constructor stores this function in its own
    // object, so the subregion passed in must be the one whose pointer was called.
    const auto& self = static_cast<const TEllipticSubRegion&>(subRegion);
    return TEllipseInside {self.reader(), self.mASquared, self.mBSquared}(it.data);
}

void TEllipticSubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32) const
{
    // The reader and the squares are copied into the test once, before the loop, and the
    // comparison is the one containsEvent() uses, so marking and single tests agree on the edge as
    // well.
    markEach(it, bit, TEllipseInside {reader(), mASquared, mBSquared});
}
