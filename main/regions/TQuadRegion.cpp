#include "regions/TQuadRegion.h"

#include "model/TEventListIterator.h"

#include <cstring>

TQuadRegion::TQuadRegion(QObject* parent)
    : TRegion(parent)
{
}

TQuadRegion::TQuadRegion(const TQuadRegion& source)
    : TRegion(source)
    , mCentreX(source.mCentreX)
    , mCentreY(source.mCentreY)
{
}

TRegion* TQuadRegion::clone() const
{
    return new TQuadRegion(*this);
}

int TQuadRegion::regionKind() const
{
    return 3;
}

QString TQuadRegion::kindName() const
{
    return tr("QuadStat");
}

QString TQuadRegion::typeName() const
{
    return QStringLiteral("QuadStat");
}

void TQuadRegion::setFlags(quint32 flags)
{
    mFlags = flags;
    mDirty = true;
}

TSubRegion* TQuadRegion::createSubRegion() const
{
    return new TQuadSubRegion(this);
}

void TQuadRegion::setCentre(double x, double y)
{
    mCentreX = x;
    mCentreY = y;
    mDirty = true;
    emit signalRegionChanged();
}

// A point on an axis belongs to the upper or right side.
quint32 TQuadRegion::quadrantOf(double x, double y, double centreX, double centreY)
{
    const bool right = x >= centreX;
    const bool upper = y >= centreY;
    if (upper)
        return right ? kUpperRight : kUpperLeft;
    return right ? kLowerRight : kLowerLeft;
}

TQuadSubRegion::TQuadSubRegion(const TQuadRegion* region)
    : TSubRegion(region)
    , centreX(region->centreX())
    , centreY(region->centreY())
{
    mContains = &containsEvent;
}

bool TQuadSubRegion::prepare(const TEventListIterator& it)
{
    const TQuadRegion* quad = static_cast<const TQuadRegion*>(mRegion);
    if (mGlobal)
    {
        centreX = quad->centreX();
        centreY = quad->centreY();
    }
    mDataX = quad->xMin() + centreX * (quad->xMax() - quad->xMin());
    mDataY = quad->yMin() + centreY * (quad->yMax() - quad->yMin());
    mDirty = false;
    return findParameters(it);
}

TSubRegion* TQuadSubRegion::clone() const
{
    return new TQuadSubRegion(*this);
}

void TQuadSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    TSubRegion::writeXML(document, parent, target);
    target.setAttribute(QStringLiteral("centerX"), QString::number(centreX, 'g', 17));
    target.setAttribute(QStringLiteral("centerY"), QString::number(centreY, 'g', 17));
}

bool TQuadSubRegion::readXML(QDomDocument& document, QDomElement element)
{
    if (!TSubRegion::readXML(document, element))
        return false;
    centreX = element.attribute(QStringLiteral("centerX"), QString::number(centreX, 'g', 17)).toDouble();
    centreY = element.attribute(QStringLiteral("centerY"), QString::number(centreY, 'g', 17)).toDouble();
    mDirty = true;
    return true;
}

bool TQuadSubRegion::containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector)
{
    const auto& self = static_cast<const TQuadSubRegion&>(subRegion);
    float x, y;
    std::memcpy(&x, it.data + self.xOffset, sizeof x);
    std::memcpy(&y, it.data + self.yOffset, sizeof y);
    return (TQuadRegion::quadrantOf(x, y, self.mDataX, self.mDataY) & selector) != 0;
}
