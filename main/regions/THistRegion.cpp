/*
 * Keeps an interval on one parameter and tests events against it. The region holds the interval
 * that is edited, saved and loaded, and reports changes by signalRegionChanged; createSubRegion
 * copies the interval into a sub-region that does the testing. There, prepare turns the two ends
 * into the ordered pair mLo and mHi, which containsEvent and markEvents both read through
 * THistInside. So prepare has to run after a change of the interval and before events are tested.
 */
#include "regions/THistRegion.h"

#include "model/TEventListIterator.h"

#include <algorithm>
#include <utility>

THistRegion::THistRegion(QObject* parent)
    : TRegion(parent)
{
}

THistRegion::THistRegion(const THistRegion& source)
    : TRegion(source)
{
    // The ends are copied one by one, so the point that THistGeometry hands to its base starts at
    // its default here; setGeometry assigns the whole geometry instead.
    mGeometry.left = source.mGeometry.left;
    mGeometry.right = source.mGeometry.right;
    setHeight(source.mHeight);
}

TRegion* THistRegion::clone() const
{
    return new THistRegion(*this);
}

QString THistRegion::kindName() const
{
    return tr("Histogram");
}

QString THistRegion::typeName() const
{
    return QStringLiteral("histogram");
}

void THistRegion::updateMatrices()
{
    mDirty = false;
    mFrames = TRegionFrames();
}

void THistRegion::order()
{
    if (mGeometry.right < mGeometry.left)
        std::swap(mGeometry.left, mGeometry.right);
}

void THistRegion::setGeometry(const TRegionGeometry& geometry)
{
    // A geometry of another kind is ignored: nothing changes and no signal goes out.
    const auto* hist = dynamic_cast<const THistGeometry*>(&geometry);
    if (!hist)
        return;
    mGeometry = *hist;
    order();
    mDirty = true;
    emit signalRegionChanged();
}

TSubRegion* THistRegion::createSubRegion() const
{
    auto* subRegion = new THistSubRegion(this);
    subRegion->setGeometry(mGeometry);
    return subRegion;
}

void THistRegion::setLeft(double x)
{
    // Moving one end past the other swaps their roles instead of reversing the interval: with [2,
    // 5], setLeft(7) turns the old right end into the left one and gives [5, 7].
    if (x > mGeometry.right)
    {
        mGeometry.left = mGeometry.right;
        mGeometry.right = x;
    }
    else
        mGeometry.left = x;
    mDirty = true;
    emit signalRegionChanged();
}

void THistRegion::setRight(double x)
{
    // Mirror of setLeft: with [2, 5], setRight(1) gives [1, 2].
    if (x < mGeometry.left)
    {
        mGeometry.right = mGeometry.left;
        mGeometry.left = x;
    }
    else
        mGeometry.right = x;
    mDirty = true;
    emit signalRegionChanged();
}

void THistRegion::setLeftRight(double left, double right)
{
    mGeometry.left = left;
    mGeometry.right = right;
    mDirty = true;
    emit signalRegionChanged();
}

void THistRegion::setHeight(double height)
{
    mHeight = std::clamp(height, 5.0, 95.0);
    // The bar's height is the region's alone: the runs' placements do not take it again.
    mDirty.value = true;
    emit signalRegionChanged();
}

void THistRegion::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = writeCommon(document, parent);
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("left"), number(mGeometry.left));
    element.setAttribute(QStringLiteral("right"), number(mGeometry.right));
    element.setAttribute(QStringLiteral("height"), number(mHeight));
}

// Listeners can hear two signals from one read, since the interval and the height each emit their
// own.
void THistRegion::readXML(QDomDocument&, QDomElement element, QVariant)
{
    readCommon(element);
    if (element.hasAttribute(QStringLiteral("xsPar")))
        setParameters(element.attribute(QStringLiteral("xsPar")), mYParameter);
    // Both ends are read before they are ordered, so a stored interval beyond the default one keeps its left.
    if (element.hasAttribute(QStringLiteral("left")) || element.hasAttribute(QStringLiteral("right")))
    {
        mGeometry.left = numberAttribute(element, QStringLiteral("left"), mGeometry.left);
        mGeometry.right = numberAttribute(element, QStringLiteral("right"), mGeometry.right);
        order();
        mDirty = true;
        emit signalRegionChanged();
    }
    // Text that is no number converts to 0, which setHeight raises to 5.
    if (element.hasAttribute(QStringLiteral("height")))
        setHeight(element.attribute(QStringLiteral("height")).toDouble());
}

THistSubRegion::THistSubRegion(const THistRegion* region)
    : TSubRegion(region)
{
    mContains = &containsEvent;
}

void THistSubRegion::setGeometry(const TRegionGeometry& geometry)
{
    const auto* hist = dynamic_cast<const THistGeometry*>(&geometry);
    if (!hist)
        return;
    mGeometry = *hist;
    if (mGeometry.right < mGeometry.left)
        std::swap(mGeometry.left, mGeometry.right);
    mDirty = true;
}

void THistSubRegion::setLeftRight(double left, double right)
{
    mGeometry.left = left;
    mGeometry.right = right;
    mDirty = true;
}

void THistSubRegion::updateMatrices()
{
    mFrames = TRegionFrames();
    mDirty = false;
}

bool THistSubRegion::prepare(const TEventListIterator& it)
{
    const bool found = prepareTwoParameters(it);
    // setLeftRight stores the ends as given, so they may be reversed here: left 0.8 and right 0.2
    // give mLo 0.2 and mHi 0.8, while the geometry stays as it is.
    mLo = std::min(mGeometry.left, mGeometry.right);
    mHi = std::max(mGeometry.left, mGeometry.right);
    return found;
}

void THistSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("left"), TRegion::number(mGeometry.left));
    target.setAttribute(QStringLiteral("right"), TRegion::number(mGeometry.right));
}

bool THistSubRegion::readXML(QDomDocument& document, QDomElement element)
{
    mDirty = true;
    if (!TSubRegion::readXML(document, element))
        return false;
    mGeometry.left = TRegion::numberAttribute(element, QStringLiteral("left"), mGeometry.left);
    mGeometry.right = TRegion::numberAttribute(element, QStringLiteral("right"), mGeometry.right);
    if (mGeometry.right < mGeometry.left)
        std::swap(mGeometry.left, mGeometry.right);
    return true;
}

// The left end belongs to the interval, the right end does not; "Time" is scaled but not lowered to xMax.
namespace
{
// The interval on the X parameter, its lower end included.
struct THistInside
{
    TSubRegion::TEventReader reader;
    double lo, hi;

    bool operator()(const char* record) const
    {
        const double v = reader.x(record, false);
        // The single & evaluates both comparisons without a branch. A NaN fails both and is
        // outside, and so is every value when lo equals hi. With the neighbours [0, 0.5) and [0.5,
        // 1), the value 0.5 falls in the second only.
        return (lo <= v) & (v < hi);
    }
};
} // namespace

bool THistSubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
{
    // The cast is unchecked; it relies on the constructor, which installs this function as
    // mContains for its own class.
    const auto& self = static_cast<const THistSubRegion&>(subRegion);
    return THistInside {self.reader(), self.mLo, self.mHi}(it.data);
}

void THistSubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32) const
{
    // Uses the same test as containsEvent, so single queries and bulk marking agree at the ends.
    markEach(it, bit, THistInside {reader(), mLo, mHi});
}
