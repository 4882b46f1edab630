#include "regions/TSubRegion.h"

#include "model/TEventListIterator.h"
#include "model/TRunItem.h"
#include "regions/TRegion.h"

#include <QtGlobal>

TSubRegion::TSubRegion(const TRegion* region)
    : mRegion(region)
{
    if (!region)
        qFatal("TSubRegion - null master region.");
}

TSubRegion::~TSubRegion() = default;

void TSubRegion::setGlobal(bool global)
{
    mGlobal = global;
    mDirty = true;
}

void TSubRegion::updateMatrices()
{
    mDirty = false;
}

bool TSubRegion::prepare(const TEventListIterator&)
{
    return false;
}

TSubRegion* TSubRegion::clone() const
{
    return new TSubRegion(*this);
}

void TSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (!mRegion)
        return;
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    target.setAttribute(QStringLiteral("regionName"), mRegion->name());
    target.setAttribute(QStringLiteral("type"), mRegion->typeName());
    target.setAttribute(QStringLiteral("global"), mGlobal ? QStringLiteral("true") : QStringLiteral("false"));
    target.setAttribute(QStringLiteral("xsPar"), mRegion->xParameter());
    target.setAttribute(QStringLiteral("ysPar"), mRegion->yParameter());
    target.setAttribute(QStringLiteral("xLabelOffset"), QString::number(mLabelOffset.x(), 'g', 17));
    target.setAttribute(QStringLiteral("yLabelOffset"), QString::number(mLabelOffset.y(), 'g', 17));
}

// An element for another kind or other parameters leaves the sub-region as it was; a global one takes its
// placement from the region, so its stored geometry is not read.
bool TSubRegion::readXML(QDomDocument&, QDomElement element)
{
    if (!mRegion)
        return false;
    const QString xOffset = QStringLiteral("xLabelOffset");
    const QString yOffset = QStringLiteral("yLabelOffset");
    if (element.hasAttribute(xOffset) && element.hasAttribute(yOffset))
        mLabelOffset = QPointF(element.attribute(xOffset).toDouble(), element.attribute(yOffset).toDouble());
    if (!element.hasAttribute(QStringLiteral("type")) || element.attribute(QStringLiteral("type")) != mRegion->typeName())
        return false;
    if (!element.hasAttribute(QStringLiteral("xsPar")) ||
        element.attribute(QStringLiteral("xsPar")) != mRegion->xParameter())
        return false;
    if (element.hasAttribute(QStringLiteral("ysPar")) &&
        element.attribute(QStringLiteral("ysPar")) != mRegion->yParameter())
        return false;
    if (!element.hasAttribute(QStringLiteral("global")))
        return false;
    if (element.attribute(QStringLiteral("global")).startsWith(QLatin1String("true"), Qt::CaseInsensitive))
    {
        setGlobal(true);
        return false;
    }
    setGlobal(false);
    return true;
}

bool TSubRegion::containsNothing(const TEventListIterator&, const TSubRegion&, quint32)
{
    return false;
}

bool TSubRegion::findParameters(const TEventListIterator& it)
{
    xIndex = yIndex = -1;
    if (!it.run)
        return false;
    xIndex = it.run->parameterIndex(mRegion->xParameter());
    xOffset = it.run->parameter(xIndex).byteOffset;
    if (mRegion->yParameter().isEmpty())
        return xIndex >= 0;
    yIndex = it.run->parameterIndex(mRegion->yParameter());
    yOffset = it.run->parameter(yIndex).byteOffset;
    return xIndex >= 0 && yIndex >= 0;
}
