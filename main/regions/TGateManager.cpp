/*
 * Keeps the lookup table in step with the gates and regions. A gate's slot fixes its bit in the
 * table's words; signals of the gates and the region manager arrive at slots here, which refill
 * the table through the parser where names or definitions matter and then pass the news on.
 * newGate() fills in an unnamed gate already waiting in a slot, so a slot left null cannot be
 * offered. Reading from XML takes two steps: readXML() empties the slots and fills the stored
 * ones, and resolveXML() must follow to fill the rest and rebuild the table.
 */
#include "regions/TGateManager.h"

#include "kit/TBackgroundRelease.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateListItem.h"
#include "regions/TGateParser.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QSignalBlocker>

#include <cstdlib>
#include <cstring>

// Makes just the 32 null slots, so that clone() can bring its own gates, parser, table and regions
// without first building a set it would throw away.
TGateManager::TGateManager(Bare, QObject* parent)
    : QObject(parent)
{
    mGates = QVector<TGate*>(kGateCount, nullptr);
}

// The table starts all zero and stays unmapped until a gate passes some combination.
TGateManager::TGateManager(QObject* parent)
    : TGateManager(Bare {}, parent)
{
    // Parser and table come before the regions because setRegionManager() already rebuilds. The
    // slots are still null at that point, so that pass finds no gate and leaves the table
    // untouched.
    mParser = new TGateParser(this);
    allocateTable();
    blockSignals(true);
    auto* regions = new TRegionManager(this);
    regions->setObjectName(QStringLiteral("regionManager"));
    regions->blockSignals(true);
    setRegionManager(regions);
    createDefaultGates();
    rebuildLookupTable();
    regions->blockSignals(false);
    blockSignals(false);
}

// The region manager goes first while nothing of this manager is torn down; its regions' announcements
// must not reach the slots of a half-destroyed manager.
TGateManager::~TGateManager()
{
    if (mRegionManager)
        disconnect(mRegionManager, nullptr, this, nullptr);
    // 64 MiB given back to the system would hold a closing window.
    TBackgroundRelease::releaseBlock(mLookupTable, qsizetype(kTableSize) * qsizetype(sizeof(quint32)));
    mLookupTable = nullptr;
}

// calloc maps zero pages for a block this size without writing them.
void TGateManager::allocateTable()
{
    // When the allocation fails the pointer is null; the parser's fill and clearGates() both test
    // for that and then leave the table alone.
    mLookupTable = static_cast<quint32*>(std::calloc(size_t(kTableSize), sizeof(quint32)));
    mTableClear = true;
}

TGateManager* TGateManager::clone() const
{
    // Unnamed gates are not copied, so default gates go in first to keep those slots usable for
    // newGate(). setGate() deletes the default wherever a named gate's copy takes over.
    auto* copy = new TGateManager(Bare {}, nullptr);
    copy->createDefaultGates();
    for (int j = 0; j < mGates.size(); ++j)
    {
        if (mGates[j] && !mGates[j]->name().isEmpty())
            copy->setGate(mGates[j]->clone(), j);
    }
    copy->mParser = new TGateParser(copy);
    copy->allocateTable();
    copy->blockSignals(true);
    // The copied definitions refer to regions by name, so they are resolved against the copied
    // regions and not against those of the source.
    TRegionManager* regions = mRegionManager ? mRegionManager->clone() : new TRegionManager;
    regions->setParent(copy);
    regions->setObjectName(QStringLiteral("regionManager"));
    regions->blockSignals(true);
    copy->setRegionManager(regions);
    copy->rebuildLookupTable();
    regions->blockSignals(false);
    copy->blockSignals(false);
    return copy;
}

bool TGateManager::nameTaken(const QString& name) const
{
    return findGate(name) || (mRegionManager && mRegionManager->findRegion(name));
}

// The gate returned need not be new: if one with the same definition exists, it is handed back
// under its own name, before the operator is asked anything.
TGate* TGateManager::newGate(TGate* base, TRegion* region, const QString& name, const NameQuestion& askName)
{
    if (!region)
        return nullptr;
    const int index = firstFreeIndex();
    if (index < 0)
        return nullptr;
    QString gateName = name;
    // Base "Live" and region "R2" propose "Live.R2"; without a base, slot 3 proposes "Gate4".
    if (gateName.isEmpty())
        gateName = base ? base->name() + QLatin1Char('.') + region->name() : tr("Gate%1").arg(index + 1);
    // The base's definition is copied as text, so a base "R1 OR R2" with region R3 gives "(R1 OR
    // R2) AND R3". A later change of the base's definition does not reach this gate.
    const QString definition =
        base ? QStringLiteral("(%1) AND %2").arg(base->definition(), region->name()) : region->name();
    // The comparison is by exact text: "(A) AND B" and "(B) AND A" count as two definitions.
    for (TGate* gate : std::as_const(mGates))
    {
        if (gate && gate->definition() == definition)
            return gate;
    }
    // Nothing has been changed up to here, so a cancelled question leaves the slot free.
    if (askName)
        gateName = askName(gateName);
    if (gateName.isEmpty())
        return nullptr;
    if (nameTaken(gateName))
    {
        // A taken "Gate4" becomes "Gate4-2", or "Gate4-3" if that is taken as well, and so on up
        // to "-999".
        QString unique = gateName + QStringLiteral("-1000");
        for (int n = 2; n <= 999; ++n)
        {
            const QString candidate = gateName + QStringLiteral("-%1").arg(n);
            if (!nameTaken(candidate))
            {
                unique = candidate;
                break;
            }
        }
        gateName = unique;
    }
    // The unnamed gate in the slot is filled in rather than replaced, so its bit and its
    // connections to this manager stay as they are.
    TGate* gate = this->gate(index);
    if (!gate)
        return nullptr;
    gate->setDefinition(definition);
    gate->setName(gateName);
    gate->setColor(defaultColor(index));
    if (TAnalysisMethod* method = analysisMethod(); method && method->gateListItem())
        method->gateListItem()->addGate(gate);
    return gate;
}

TGate* TGateManager::findGate(const QString& name) const
{
    // Free slots hold gates with an empty name, so a search for the empty name would find one of
    // them.
    if (name.isEmpty())
        return nullptr;
    for (TGate* gate : mGates)
    {
        if (gate && gate->name() == name)
            return gate;
    }
    return nullptr;
}

// Free means holding a gate without a name. A null slot does not count, because newGate() needs a
// gate there to fill in.
int TGateManager::firstFreeIndex() const
{
    for (int i = 0; i < mGates.size(); ++i)
    {
        if (mGates[i] && mGates[i]->name().isEmpty())
            return i;
    }
    return -1;
}

// Takes ownership of the gate. The table is not rebuilt here, so a caller can fill several slots
// and rebuild once afterwards.
bool TGateManager::setGate(TGate* gate, int index)
{
    if (!gate || index < 0 || index >= mGates.size())
        return false;
    if (TGate* old = mGates[index]; old && old != gate)
    {
        // The slot is emptied before the delete, so code reached from the gate's destruction finds
        // null there and not a dying gate.
        mGates[index] = nullptr;
        delete old;
    }
    gate->setParent(this);
    gate->mGateIndex = index;
    // Slot 5 gives bit 0x20. A word of the table has 32 bits, which is why there can be no more
    // than 32 slots.
    gate->mBit = quint32(1) << index;
    mGates[index] = gate;
    connectGate(gate);
    return true;
}

TGate* TGateManager::gate(int index) const
{
    return index >= 0 && index < mGates.size() ? mGates[index] : nullptr;
}

void TGateManager::setRegionManager(TRegionManager* regionManager)
{
    // The former region manager is cut off in both directions but not deleted; it remains with
    // whoever owns it.
    if (mRegionManager)
    {
        disconnect(mRegionManager, nullptr, this, nullptr);
        disconnect(this, nullptr, mRegionManager, nullptr);
    }
    mRegionManager = regionManager;
    if (regionManager)
    {
        regionManager->setParent(this);
        connect(regionManager, &TRegionManager::signalRegionManagerChanged, this,
                &TGateManager::slotRegionManagerChanged);
        connect(regionManager, &TRegionManager::signalRegionChanged, this, &TGateManager::slotRegionChanged);
        // A region about to change means gates about to change, so it shares the slot of the
        // gates' own announcement.
        connect(regionManager, &TRegionManager::signalRegionChanging, this, &TGateManager::slotGateChanging);
        connect(regionManager, &TRegionManager::signalNameChanged, this, &TGateManager::slotNameChanged);
        connect(regionManager, &TRegionManager::signalColorChanged, this, &TGateManager::slotColorChanged);
        connect(regionManager, &TRegionManager::signalParametersChanged, this, &TGateManager::slotParametersChanged);
    }
    rebuildLookupTable();
    emit signalGateManagerChanged();
}

void TGateManager::rebuildLookupTable()
{
    // A copy under construction has no parser until clone() makes one.
    if (mParser)
        mParser->rebuildLookupTable();
}

TGate* TGateManager::gateForId(quint64 id) const
{
    if (id == 0)
        return nullptr;
    for (TGate* gate : mGates)
    {
        if (gate && gate->id() == id)
            return gate;
    }
    return nullptr;
}

// Leaves each slot null, so the slots have to be filled again before newGate() can work; after
// readXML() that happens in resolveXML().
void TGateManager::clearGates()
{
    for (TGate*& gate : mGates)
    {
        if (TGate* old = gate)
        {
            gate = nullptr;
            delete old;
        }
    }
    // Writing zeros would bring all 64 MiB into memory, so a table already clear is left alone.
    if (mLookupTable && !mTableClear)
    {
        std::memset(mLookupTable, 0, sizeof(quint32) * size_t(kTableSize));
        mTableClear = true;
    }
}

void TGateManager::createDefaultGates()
{
    // Each setGate() announces a change through connectGate(); the blocker holds back all 32 and
    // then restores the earlier state, so a caller's own blocking survives.
    const QSignalBlocker blocker(this);
    for (int i = 0; i < kGateCount; ++i)
    {
        auto* gate = new TGate;
        gate->setColor(defaultColor(i));
        setGate(gate, i);
    }
}

// Only the gate's own announcements are rewired; connections others made to it go too, as with any gate
// put into a slot.
void TGateManager::connectGate(TGate* gate)
{
    if (!gate)
        return;
    // Without the disconnecting, a gate put into a slot a second time would be connected twice and
    // each of its changes handled twice.
    disconnect(gate, &TGate::signalGateChanged, nullptr, nullptr);
    disconnect(gate, &TGate::signalGateChanging, nullptr, nullptr);
    disconnect(gate, &TGate::signalNameChanged, nullptr, nullptr);
    disconnect(gate, &TGate::signalDefinitionChanged, nullptr, nullptr);
    disconnect(gate, &TGate::signalColorChanged, nullptr, nullptr);
    connect(gate, &TGate::signalGateChanged, this, &TGateManager::slotGateChanged);
    connect(gate, &TGate::signalGateChanging, this, &TGateManager::slotGateChanging);
    connect(gate, &TGate::signalNameChanged, this, &TGateManager::slotNameChanged);
    connect(gate, &TGate::signalDefinitionChanged, this, &TGateManager::slotDefinitionChanged);
    connect(gate, &TGate::signalColorChanged, this, &TGateManager::slotColorChanged);
    emit signalGateManagerChanged();
}

// Null when the parent is no analysis method, as with a fresh clone; newGate() then adds no tree
// item.
TAnalysisMethod* TGateManager::analysisMethod() const
{
    return qobject_cast<TAnalysisMethod*>(parent());
}

QColor TGateManager::defaultColor(int index)
{
    // Index 7 gives hue 60, which is yellow and is replaced by the orange of hue 40; index 8 gives
    // 120.
    int hue = (60 * (index % 6)) % 360;
    if (hue == 60)
        hue = 40;
    return QColor::fromHsv(hue, 255, 255, 255);
}

void TGateManager::writeXML(QDomDocument& document, QDomNode parent, QVariant context)
{
    QDomElement element = document.createElement(QStringLiteral("gateManager"));
    parent.appendChild(element);
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    for (TGate* gate : std::as_const(mGates))
    {
        // Untouched gates are left out; their slots are null after reading until resolveXML() puts
        // new gates there.
        if (gate && (!gate->name().isEmpty() || !gate->definition().isEmpty()))
            gate->writeXML(document, element, context);
    }
    if (mRegionManager)
        mRegionManager->writeXML(document, element, context);
}

// Silent until resolveXML: the gates and regions read are announced, and the table rebuilt, there.
void TGateManager::readXML(QDomDocument& document, QDomElement element, QVariant context)
{
    blockSignals(true);
    clearGates();
    if (element.hasAttribute(QStringLiteral("objectName")))
        setObjectName(element.attribute(QStringLiteral("objectName")));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == QLatin1String("gate"))
        {
            if (!child.hasAttribute(QStringLiteral("gateIndex")))
                continue;
            const int index = child.attribute(QStringLiteral("gateIndex")).toInt();
            if (index < 0 || index >= kGateCount)
                continue;
            // The gate is read before it enters the slot, so its signals do not reach this manager
            // meanwhile, and setGate() has the last word on index and bit. Of two gates with the
            // same index, the later one stays.
            auto* gate = new TGate;
            gate->readXML(document, child, context);
            setGate(gate, index);
        }
        else if (child.tagName() == QLatin1String("regionManager") && mRegionManager)
            mRegionManager->readXML(document, child, context);
    }
    blockSignals(false);
}

void TGateManager::resolveXML(QDomDocument& document, QDomElement element, QVariant context)
{
    blockSignals(false);
    if (mRegionManager)
        mRegionManager->resolveXML(document, element.firstChildElement(QStringLiteral("regionManager")), context);
    for (int i = 0; i < kGateCount; ++i)
    {
        if (TGate* gate = mGates.value(i))
            gate->resolveXML(document, element, context);
        else
            setGate(new TGate, i);
    }
    // Definitions can be matched with regions by name now that both the gates and the regions are
    // in place.
    rebuildLookupTable();
    emit signalGateManagerChanged();
    emit signalGateChanged();
}

void TGateManager::slotRegionManagerChanged()
{
    rebuildLookupTable();
    emit signalGateManagerChanged();
}

void TGateManager::slotGateChanged()
{
    emit signalGateChanged();
}

// A changed region alters which events carry its bit, not what the bits mean, so the table stands.
// The events in the gates may differ, hence the second signal.
void TGateManager::slotRegionChanged()
{
    emit signalRegionChanged();
    emit signalGateChanged();
}

void TGateManager::slotGateChanging()
{
    emit signalGateChanging();
}

// Serves gates and regions alike. A gate enters or leaves the table with its name, and definitions
// find their regions by name, so either rename can change the table.
void TGateManager::slotNameChanged()
{
    rebuildLookupTable();
    emit signalNameChanged();
    emit signalGateManagerChanged();
}

// A gate without a name has no place in the table, so its definition changes nothing there: a new gate
// takes its definition before its name, and the table is filled once, when it is named.
void TGateManager::slotDefinitionChanged()
{
    // There is no sender when the slot is called directly; the table is then rebuilt to be sure.
    const auto* gate = qobject_cast<const TGate*>(sender());
    if (!gate || !gate->name().isEmpty())
        rebuildLookupTable();
    emit signalDefinitionChanged();
    emit signalGateManagerChanged();
}

void TGateManager::slotColorChanged()
{
    emit signalColorChanged();
}

void TGateManager::slotParametersChanged()
{
    emit signalParametersChanged();
}
