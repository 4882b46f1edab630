/*
 * Keeps a rectangle that can be moved and rotated, and tests which events lie inside it. The
 * corners live in a local frame whose origin is x0, y0 and whose second axis grows upwards, so
 * moving or rotating the rectangle leaves them untouched. TRectRegion is the template with the
 * minimum sizes; createSubRegion makes a TRectSubRegion, which edits its own copy but takes the
 * minimum sizes from its master. Corner setters keep the opposite corner fixed and enforce those
 * sizes, and mDirty records that the frames need rebuilding. Single tests and bulk marking share
 * TRectInside, so they agree on the edges.
 */
#include "regions/TRectRegion.h"

#include "model/TEventListIterator.h"

#include <algorithm>

TRectRegion::TRectRegion(QObject* parent)
    : TRegion(parent)
{
    updateMatrices();
}

// The copy keeps the shape but starts with the kind's own label offset.
TRectRegion::TRectRegion(const TRectRegion& source)
    : TRegion(source)
{
    // The minimum sizes come first, because the corner setters below limit against them.
    setMinWidth(source.mMinWidth);
    setMinHeight(source.mMinHeight);
    // Both corners are assigned directly before any setter runs, since each setter limits against
    // the opposite corner. With an old right edge at 0.1 still in place, a left edge of 5 would be
    // pulled to below 0.1.
    mGeometry.topLeft = source.mGeometry.topLeft;
    mGeometry.bottomRight = source.mGeometry.bottomRight;
    setTopLeft(source.mGeometry.topLeft);
    setBottomRight(source.mGeometry.bottomRight);
    setCenter(QPointF(source.mGeometry.x0, source.mGeometry.y0));
    setRotation(source.mGeometry.rotation);
}

TRegion* TRectRegion::clone() const
{
    return new TRectRegion(*this);
}

QString TRectRegion::kindName() const
{
    return tr("Rectangle");
}

// This name is the same in every language, while kindName goes through tr.
QString TRectRegion::typeName() const
{
    return QStringLiteral("rectangle");
}

// Only the spans of the ranges enter the frame, not their minima.
void TRectRegion::updateMatrices()
{
    mDirty = false;
    mFrames.build(mGeometry.x0, mGeometry.y0, mXMax - mXMin, mYMax - mYMin, mGeometry.rotation);
}

// A geometry of another kind is ignored. Unlike the setters it calls, this method emits no signal,
// so a caller that needs listeners to know has to tell them.
void TRectRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* rect = dynamic_cast<const TRectGeometry*>(&geometry);
    if (!rect)
        return;
    mGeometry = *rect;
    const QSignalBlocker blocker(this);
    // Applies the minimum size to the copied corners. The left and top edges give way first: with
    // a minimum width of 10, edges at 0 and 4 become -6 and 4, and setBottomRight then finds
    // nothing to change.
    setTopLeft(rect->topLeft);
    setBottomRight(rect->bottomRight);
    mDirty = true;
}

TSubRegion* TRectRegion::createSubRegion() const
{
    auto* subRegion = new TRectSubRegion(this);
    // The constructor does not read the region's shape, so without this call the sub-region would
    // keep the default rectangle.
    subRegion->setGeometry(mGeometry);
    return subRegion;
}

// Limits the point instead of refusing it, and the bottom right corner stays put. With that corner
// at (10, 0) and minimum sizes of 2, the point (9, 1) becomes (8, 2).
void TRectRegion::setTopLeft(const QPointF& point)
{
    mGeometry.topLeft = QPointF(std::min(point.x(), mGeometry.bottomRight.x() - mMinWidth),
                                std::max(point.y(), mGeometry.bottomRight.y() + mMinHeight));
    mDirty = true;
    emit signalRegionChanged();
}

// The mirror of setTopLeft: with the top left corner at (0, 5) and minimum sizes of 2, the point
// (1, 4) becomes (2, 3).
void TRectRegion::setBottomRight(const QPointF& point)
{
    mGeometry.bottomRight = QPointF(std::max(point.x(), mGeometry.topLeft.x() + mMinWidth),
                                    std::min(point.y(), mGeometry.topLeft.y() - mMinHeight));
    mDirty = true;
    emit signalRegionChanged();
}

// Moves the origin of the local frame; the corners are relative to it, so the whole rectangle
// follows.
void TRectRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    mDirty = true;
    emit signalRegionChanged();
}

void TRectRegion::setRotation(double degrees)
{
    mGeometry.rotation = degrees;
    mDirty = true;
    emit signalRegionChanged();
}

// Zero, negative and NaN widths are ignored, so this setter keeps the minimum positive. The
// present corners are not adjusted; the new minimum takes effect when a corner is next set.
void TRectRegion::setMinWidth(double width)
{
    if (width > 0.0)
        mMinWidth = width;
}

void TRectRegion::setMinHeight(double height)
{
    if (height > 0.0)
        mMinHeight = height;
}

void TRectRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = writeCommon(document, parent);
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("ysPar"), mYParameter);
    element.setAttribute(QStringLiteral("topLeftX"), number(mGeometry.topLeft.x()));
    element.setAttribute(QStringLiteral("topLeftY"), number(mGeometry.topLeft.y()));
    element.setAttribute(QStringLiteral("bottomRightX"), number(mGeometry.bottomRight.x()));
    element.setAttribute(QStringLiteral("bottomRightY"), number(mGeometry.bottomRight.y()));
    element.setAttribute(QStringLiteral("minWidth"), number(mMinWidth));
    element.setAttribute(QStringLiteral("minHeight"), number(mMinHeight));
    element.setAttribute(QStringLiteral("x0"), number(mGeometry.x0));
    element.setAttribute(QStringLiteral("y0"), number(mGeometry.y0));
    element.setAttribute(QStringLiteral("rotation"), number(mGeometry.rotation));
}

// Stored values are taken as they are: a small stored rectangle keeps its size until it is edited.
void TRectRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
    if (element.hasAttribute(QStringLiteral("xsPar")))
        setParameters(element.attribute(QStringLiteral("xsPar")), mYParameter);
    if (element.hasAttribute(QStringLiteral("ysPar")))
        setParameters(mXParameter, element.attribute(QStringLiteral("ysPar")));
    // Written straight into the fields, because the corner setters would stretch a small rectangle
    // to the minimum size.
    TRectGeometry& g = mGeometry;
    g.topLeft.setX(numberAttribute(element, QStringLiteral("topLeftX"), g.topLeft.x()));
    g.topLeft.setY(numberAttribute(element, QStringLiteral("topLeftY"), g.topLeft.y()));
    g.bottomRight.setX(numberAttribute(element, QStringLiteral("bottomRightX"), g.bottomRight.x()));
    g.bottomRight.setY(numberAttribute(element, QStringLiteral("bottomRightY"), g.bottomRight.y()));
    mMinWidth = numberAttribute(element, QStringLiteral("minWidth"), mMinWidth);
    mMinHeight = numberAttribute(element, QStringLiteral("minHeight"), mMinHeight);
    g.x0 = numberAttribute(element, QStringLiteral("x0"), g.x0);
    g.y0 = numberAttribute(element, QStringLiteral("y0"), g.y0);
    if (element.hasAttribute(QStringLiteral("rotation")))
        setRotation(element.attribute(QStringLiteral("rotation")).toDouble());
    mDirty = true;
}

TRectSubRegion::TRectSubRegion(const TRectRegion* region)
    : TSubRegion(region)
{
    mContains = &containsEvent;
}

// Takes the whole geometry first so that both corner setters limit against the new opposite
// corner, not the old one.
void TRectSubRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* rect = dynamic_cast<const TRectGeometry*>(&geometry);
    if (!rect)
        return;
    mGeometry = *rect;
    setTopLeft(rect->topLeft);
    setBottomRight(rect->bottomRight);
    mDirty = true;
}

// The ranges come from the region, so a change of its ranges also makes these frames out of date.
void TRectSubRegion::updateMatrices()
{
    mFrames.build(mGeometry.x0, mGeometry.y0, mRegion->xMax() - mRegion->xMin(), mRegion->yMax() - mRegion->yMin(),
                  mGeometry.rotation);
    mDirty = false;
}

bool TRectSubRegion::prepare(const TEventListIterator& it)
{
    return prepareTwoParameters(it);
}

// Same limits as in the region, but the minimum sizes are asked from the master on each call, so a
// changed minimum applies to the next edit.
void TRectSubRegion::setTopLeft(const QPointF& p)
{
    mGeometry.topLeft = QPointF(std::min(p.x(), mGeometry.bottomRight.x() - master()->minWidth()),
                                std::max(p.y(), mGeometry.bottomRight.y() + master()->minHeight()));
    mDirty = true;
}

void TRectSubRegion::setBottomRight(const QPointF& p)
{
    mGeometry.bottomRight = QPointF(std::max(p.x(), mGeometry.topLeft.x() + master()->minWidth()),
                                    std::min(p.y(), mGeometry.topLeft.y() - master()->minHeight()));
    mDirty = true;
}

// This corner is not stored: its x is the right edge in bottomRight and its y the top edge in
// topLeft. The bottom left corner, made of the other two values, stays fixed.
void TRectSubRegion::setTopRight(const QPointF& p)
{
    mGeometry.bottomRight.setX(std::max(p.x(), mGeometry.topLeft.x() + master()->minWidth()));
    mGeometry.topLeft.setY(std::max(p.y(), mGeometry.bottomRight.y() + master()->minHeight()));
    mDirty = true;
}

// The counterpart of setTopRight, with the top right corner as the fixed one.
void TRectSubRegion::setBottomLeft(const QPointF& p)
{
    mGeometry.topLeft.setX(std::min(p.x(), mGeometry.bottomRight.x() - master()->minWidth()));
    mGeometry.bottomRight.setY(std::min(p.y(), mGeometry.topLeft.y() - master()->minHeight()));
    mDirty = true;
}

void TRectSubRegion::setCenter(const QPointF& point)
{
    mGeometry.x0 = point.x();
    mGeometry.y0 = point.y();
    mDirty = true;
}

void TRectSubRegion::setRotation(double degrees)
{
    mGeometry.rotation = degrees;
    mDirty = true;
}

// A width below the minimum is refused, not raised to it. The edges are placed evenly about the
// local origin, so 6 gives -3 to 3 and an earlier sideways offset is lost.
void TRectSubRegion::setWidth(double width)
{
    if (width < master()->minWidth())
        return;
    mGeometry.topLeft.setX(-width / 2);
    mGeometry.bottomRight.setX(width / 2);
    mDirty = true;
}

void TRectSubRegion::setHeight(double height)
{
    if (height < master()->minHeight())
        return;
    // The height is measured from 0 in the local frame, so only the top edge moves.
    mGeometry.topLeft.setY(height);
    mDirty = true;
}

// Moves both corners by the opposite of d while x0 and y0 stay. The size does not change, so no
// minimum is checked: with d.x() = 1, edges at -2 and 2 become -3 and 1.
void TRectSubRegion::shift(const QPointF& d)
{
    mGeometry.topLeft -= d;
    mGeometry.bottomRight -= d;
    mDirty = true;
}

// The result is in the local frame, before rotation and centre are applied.
QPointF TRectSubRegion::topCentre() const
{
    return QPointF((mGeometry.topLeft.x() + mGeometry.bottomRight.x()) / 2, mGeometry.topLeft.y());
}

void TRectSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    // The base class gets the same element, so its attributes and the ones below end up on one
    // node.
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("topLeftX"), TRegion::number(mGeometry.topLeft.x()));
    target.setAttribute(QStringLiteral("topLeftY"), TRegion::number(mGeometry.topLeft.y()));
    target.setAttribute(QStringLiteral("bottomRightX"), TRegion::number(mGeometry.bottomRight.x()));
    target.setAttribute(QStringLiteral("bottomRightY"), TRegion::number(mGeometry.bottomRight.y()));
    target.setAttribute(QStringLiteral("x0"), TRegion::number(mGeometry.x0));
    target.setAttribute(QStringLiteral("y0"), TRegion::number(mGeometry.y0));
    target.setAttribute(QStringLiteral("rotation"), TRegion::number(mGeometry.rotation));
}

bool TRectSubRegion::readXML(QDomDocument& document, QDomElement element)
{
    mDirty = true;
    // On failure the corners, centre and rotation keep their values; on success a missing
    // attribute keeps its own.
    if (!TSubRegion::readXML(document, element))
        return false;
    TRectGeometry& g = mGeometry;
    g.topLeft.setX(TRegion::numberAttribute(element, QStringLiteral("topLeftX"), g.topLeft.x()));
    g.topLeft.setY(TRegion::numberAttribute(element, QStringLiteral("topLeftY"), g.topLeft.y()));
    g.bottomRight.setX(TRegion::numberAttribute(element, QStringLiteral("bottomRightX"), g.bottomRight.x()));
    g.bottomRight.setY(TRegion::numberAttribute(element, QStringLiteral("bottomRightY"), g.bottomRight.y()));
    g.x0 = TRegion::numberAttribute(element, QStringLiteral("x0"), g.x0);
    g.y0 = TRegion::numberAttribute(element, QStringLiteral("y0"), g.y0);
    g.rotation = TRegion::numberAttribute(element, QStringLiteral("rotation"), g.rotation);
    return true;
}

// The lower bound is the drawn bottom edge, so a stored rectangle whose bottom is off the anchor line
// counts the events it shows.
namespace
{
// The rectangle in its local frame; one test for single events and for the bulk loop.
struct TRectInside
{
    TSubRegion::TEventReader reader;
    // Both users fill these by position, so a change of order here has to be made in containsEvent
    // and markEvents too.
    double left, right, bottom, top;

    // All four edges count as inside, and a NaN coordinate fails its comparisons and is outside.
    bool operator()(const char* record) const
    {
        double u, v;
        reader.localPoint(record, u, v);
        // & rather than &&: no branch on a random outcome.
        return (left <= u) & (u <= right) & (bottom <= v) & (v <= top);
    }
};
} // namespace

// The selector is not used, because a rectangle has only one inside. The cast relies on mContains
// being set to this function by the TRectSubRegion constructor.
bool TRectSubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
{
    const auto& self = static_cast<const TRectSubRegion&>(subRegion);
    const TRectGeometry& g = self.mGeometry;
    return TRectInside {self.reader(), g.topLeft.x(), g.bottomRight.x(), g.bottomRight.y(), g.topLeft.y()}(it.data);
}

// The bounds are copied into the test once, before the loop over the events, instead of being
// fetched for each event.
void TRectSubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32) const
{
    const TRectGeometry& g = mGeometry;
    markEach(it, bit, TRectInside {reader(), g.topLeft.x(), g.bottomRight.x(), g.bottomRight.y(), g.topLeft.y()});
}
