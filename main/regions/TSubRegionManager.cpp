/*
 * Owns the sub-regions of one run, at most one per region when filled by createFrom from distinct
 * regions. createFrom builds the list from a region manager, appendFor and removeFor keep it in
 * step with single changes, and readFromText then lays stored placements over the entries already
 * there. Sub-regions refer to their regions by plain pointer, so an entry has to be removed before
 * its region goes away.
 */
#include "regions/TSubRegionManager.h"

#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"

#include "model/TEventLog.h"

TSubRegionManager::TSubRegionManager(QObject* parent)
    : QObject(parent)
{
    mSubRegions.reserve(TRegionManager::kSlotCount);
}

TSubRegionManager::~TSubRegionManager()
{
    clear();
}

TSubRegionManager* TSubRegionManager::clone() const
{
    auto* copy = new TSubRegionManager(parent());
    // Each sub-region is duplicated, so the two managers can be changed and deleted independently,
    // though both lists refer to the same regions.
    for (const TSubRegion* subRegion : mSubRegions)
        copy->mSubRegions.append(subRegion->clone());
    return copy;
}

TSubRegion* TSubRegionManager::findSubRegion(const TRegion* region) const
{
    if (!region)
        return nullptr;
    for (TSubRegion* subRegion : mSubRegions)
    {
        if (subRegion->region() == region)
            return subRegion;
    }
    return nullptr;
}

TSubRegion* TSubRegionManager::findSubRegionByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TSubRegion* subRegion : mSubRegions)
    {
        // Stored placements are matched by name, so a renamed region no longer finds its old
        // element. If two regions share a name, the first in the list is taken.
        if (subRegion->region() && QString::localeAwareCompare(subRegion->region()->name(), name) == 0)
            return subRegion;
    }
    return nullptr;
}

int TSubRegionManager::indexOf(const TRegion* region) const
{
    if (!region)
        return -1;
    for (int i = 0; i < mSubRegions.size(); ++i)
    {
        if (mSubRegions[i]->region() == region)
            return i;
    }
    return -1;
}

void TSubRegionManager::createFrom(const TRegionManager* regionManager)
{
    // Clearing comes first, so a null manager leaves an empty list and a repeated call does not
    // double the entries.
    clear();
    if (!regionManager)
        return;
    for (int i = 0; i < regionManager->count(); ++i)
        appendFor(regionManager->regionAt(i));
}

void TSubRegionManager::appendFor(const TRegion* region)
{
    if (!region)
        return;
    // A region that yields no sub-region is skipped, so positions here can differ from those in
    // the region manager; use indexOf rather than the region's own index. Nothing checks for an
    // existing entry, so call this once per region.
    if (TSubRegion* subRegion = region->createSubRegion())
        mSubRegions.append(subRegion);
}

void TSubRegionManager::removeFor(const TRegion* region)
{
    const int index = indexOf(region);
    // takeAt removes the pointer from the list before the delete, so no dangling entry stays
    // behind. An unknown or null region gives -1 and changes nothing.
    if (index >= 0)
        delete mSubRegions.takeAt(index);
}

void TSubRegionManager::clear()
{
    for (TSubRegion* subRegion : mSubRegions)
        delete subRegion;
    mSubRegions.clear();
}

void TSubRegionManager::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = document.createElement(QStringLiteral("subRegionManager"));
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    parent.appendChild(element);
    for (TSubRegion* subRegion : mSubRegions)
        subRegion->writeXML(document, element);
}

QDomDocument TSubRegionManager::writeDocument(QDomDocument document)
{
    QDomElement root = document.createElement(QStringLiteral("QuorlaSubRegionList"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("appName"), QStringLiteral("Quorla"));
    root.setAttribute(QStringLiteral("appVersion"), QStringLiteral("1.0"));
    document.appendChild(root);
    // The list goes under the root element, where readFromText looks for it.
    writeXML(document, root, QVariant());
    return document;
}

QString TSubRegionManager::writeText()
{
    return writeDocument().toString(1);
}

// Returns this manager, not a new one, or null when the text does not parse or lacks the expected
// elements; in those cases no sub-region has been changed. The sub-regions must exist beforehand,
// so createFrom comes first.
TSubRegionManager* TSubRegionManager::readFromText(const QString& text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text.toUtf8(), true, &message, &line, &column))
    {
        traceLine(tr("SubRegion parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message));
        return nullptr;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("QuorlaSubRegionList"))
    {
        traceLine(tr("There was no subregion list for this run."));
        return nullptr;
    }
    const QDomElement list = root.firstChildElement(QStringLiteral("subRegionManager"));
    if (list.isNull())
        return nullptr;
    for (QDomElement element = list.firstChildElement(); !element.isNull(); element = element.nextSiblingElement())
    {
        if (element.tagName() != QLatin1String("subregion") || !element.hasAttribute(QStringLiteral("regionName")))
            continue;
        // An element whose region is not in the list is ignored, and a sub-region without an
        // element keeps its present placement. The result of readXML is not needed, since false
        // also stands for a global placement.
        if (TSubRegion* subRegion = findSubRegionByName(element.attribute(QStringLiteral("regionName"))))
            subRegion->readXML(document, element);
    }
    return this;
}
