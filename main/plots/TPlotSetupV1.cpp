/*
 * Keeps a layout grid together with an ordered list of plot records, and copies, writes and reads
 * both. The layout type picks a row of a constant table, and rows, columns and plate cell are
 * taken from that row together. Records are matched to plots, and to the "plotSettings" elements
 * of a document, by position, so a deleted record leaves a null entry that loops over the list
 * must allow for. Records have to be appended before readXML, and resolveXML needs the same
 * element and an unchanged list to meet the same pairs.
 */
#include "plots/TPlotSetupV1.h"

#include "model/TEventLog.h"
#include "plots/TPlotSettings2.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"

#include <iterator>

namespace
{
struct LayoutTypeRow
{
    // Written to the "layoutType" attribute and compared with it on reading, so with a changed
    // spelling existing documents would fall back to kNone.
    const char* name;
    TLayoutGrid grid;
};

// Indexed by TPlotSetupV1::LayoutType. The plate view always takes the first cell of the last row.
const LayoutTypeRow kLayoutTypes[] = {
    {"kNone", {2, 2, 1, 0}}, {"k2x2", {2, 2, 1, 0}}, {"k2x3", {2, 3, 1, 0}}, {"k2x4", {2, 4, 1, 0}},
    {"k3x2", {3, 2, 2, 0}},  {"k3x3", {3, 3, 2, 0}}, {"k3x4", {3, 4, 2, 0}},
};
// Counted from the table, 7 here. A new type needs its enumerator and its row at the same
// position, or names and grids go out of step.
constexpr int kTypeCount = int(std::size(kLayoutTypes));

// True for 1 to 6. Callers use it to guard the table index: -1, 0 and 7 all lead them to row 0.
bool isNamedType(int type)
{
    return type > TPlotSetupV1::kNone && type < kTypeCount;
}

// A record's gate relinked to the gate of the same name in the manager; none when either is missing.
TGate* sameNamedGate(TGate* gate, TGateManager* gateManager)
{
    return gate && gateManager ? gateManager->findGate(gate->name()) : nullptr;
}

// Walks from the gate to its manager and on to the manager's Qt parent. The answer is "none" when
// a link is missing or that parent is not an analysis method.
QString methodNameOf(TGate* gate)
{
    TGateManager* manager = gate ? gate->gateManager() : nullptr;
    auto* method = manager ? qobject_cast<TAnalysisMethod*>(manager->parent()) : nullptr;
    return method ? method->name(0) : QStringLiteral("none");
}

const QString kPlotSettings = QStringLiteral("plotSettings");
} // namespace

QString layoutTypeToString(int type)
{
    return QLatin1String(kLayoutTypes[isNamedType(type) ? type : TPlotSetupV1::kNone].name);
}

// The search starts after kNone, so "kNone" and an unknown name both end at the last return. Case
// counts: "K2X2" gives 0.
int layoutTypeFromString(const QString& name)
{
    for (int type = TPlotSetupV1::k2x2; type < kTypeCount; ++type)
    {
        if (name == QLatin1String(kLayoutTypes[type].name))
            return type;
    }
    return TPlotSetupV1::kNone;
}

// Type 5 gives 3 x 3 with the plate view at (2, 0); type 9 falls back to row 0.
TLayoutGrid layoutGridForType(int type)
{
    return kLayoutTypes[isNamedType(type) ? type : TPlotSetupV1::kNone].grid;
}

TPlotSetupV1::TPlotSetupV1(QObject* parent)
    : TPlotSetup(parent)
{
    // Inside a constructor this virtual call runs this class's version, even when a derived class
    // overrides it.
    setLayoutType(k2x2);
}

// Copies go through appendRecord, so each gets this object as parent and its own handler for being
// deleted.
TPlotSetupV1::TPlotSetupV1(const TPlotSetupV1& other)
    : TPlotSetup(nullptr)
    , mLayoutType(other.mLayoutType)
    , mRows(other.mRows)
    , mColumns(other.mColumns)
    , mPlateRow(other.mPlateRow)
    , mPlateColumn(other.mPlateColumn)
{
    // A deleted record stays a gap, so that indices keep matching the plot list.
    for (TPlotSettings2* record : other.mRecords)
    {
        if (record)
            appendRecord(new TPlotSettings2(*record));
        else
            mRecords.append(nullptr);
    }
}

TPlotSetupV1::~TPlotSetupV1()
{
    // The records die after this part of the object; their destruction must not reach mRecords.
    for (TPlotSettings2* record : std::as_const(mRecords))
    {
        if (record)
            disconnect(record, nullptr, this, nullptr);
    }
}

TPlotSetup* TPlotSetupV1::clone(TGateManager* gateManager) const
{
    // The copied records still point at the gates of the source set-up, so both links of each
    // record are replaced below.
    auto* copy = new TPlotSetupV1(*this);
    for (TPlotSettings2* record : std::as_const(copy->mRecords))
    {
        if (!record)
            continue;
        record->setGate(sameNamedGate(record->gate(), gateManager));
        record->setBackgroundGate(sameNamedGate(record->backgroundGate(), gateManager));
    }
    return copy;
}

TPlotSetupV1* TPlotSetupV1::toV1()
{
    return this;
}

void TPlotSetupV1::test()
{
    traceLine(QStringLiteral("*** TPlotSetupV1::test"));
    for (TPlotSettings2* record : std::as_const(mRecords))
    {
        if (!record)
            continue;
        TGate* gate = record->gate();
        // The three texts go into one arg call, which fills all places in a single pass; a "%2"
        // inside a plot name is then not taken for a place marker.
        traceLine(QStringLiteral("plot %1 gate %2 gateMeth %3")
                      .arg(record->name(), gate ? gate->name() : QStringLiteral("none"), methodNameOf(gate)));
    }
}

void TPlotSetupV1::setLayoutType(int type)
{
    mLayoutType = type;
    const TLayoutGrid grid = layoutGridForType(type);
    mRows = grid.rows;
    mColumns = grid.columns;
    mPlateRow = grid.plateRow;
    mPlateColumn = grid.plateColumn;
}

void TPlotSetupV1::appendRecord(TPlotSettings2* record)
{
    if (!record)
        return;
    // The set-up now owns the record and deletes it as a child, unless the record is deleted
    // earlier.
    record->setParent(this);
    mRecords.append(record);
    // When the signal arrives, the TPlotSettings2 part of the record is already destroyed, so the
    // handler compares addresses and calls nothing on it. The entry is set to null, not removed,
    // because removal would shift the later records to other plots.
    connect(record, &QObject::destroyed, this,
            [this](QObject* gone)
            {
                for (TPlotSettings2*& entry : mRecords)
                {
                    if (entry == gone)
                        entry = nullptr;
                }
            });
}

void TPlotSetupV1::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    QDomElement element = document.createElement(QStringLiteral("plotSetup"));
    parent.appendChild(element);
    element.setAttribute(QStringLiteral("class"), QLatin1String(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    // A fixed format number; the version text kept from the last reading is not written back.
    element.setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    element.setAttribute(QStringLiteral("layoutType"), layoutTypeName());
    for (TPlotSettings2* record : std::as_const(mRecords))
    {
        if (record)
            record->writeXML(document, element, QVariant());
    }
}

void TPlotSetupV1::readXML(QDomDocument& document, QDomElement element, QVariant /*context*/)
{
    const QDomNamedNodeMap attributes = element.attributes();
    // Attributes that are absent leave the present values alone, and unknown ones are ignored. A
    // layout name that is not in the table sets kNone with its 2 x 2 grid.
    for (int i = 0; i < attributes.count(); ++i)
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name() == QLatin1String("objectName"))
            setObjectName(attribute.value());
        else if (attribute.name() == QLatin1String("version"))
            mVersion = attribute.value();
        else if (attribute.name() == QLatin1String("layoutType"))
            setLayoutType(layoutTypeFromString(attribute.value()));
    }

    // The set-up was made with one record per plot present; extra elements find no record.
    int index = 0;
    // The index advances with each element, also past a null entry. With records A, null, C the
    // third element therefore still reaches C. With fewer elements than records, the remaining
    // records stay as they were.
    for (QDomElement child = element.firstChildElement(kPlotSettings); !child.isNull() && index < mRecords.size();
         child = child.nextSiblingElement(kPlotSettings), ++index)
    {
        TPlotSettings2* record = mRecords.at(index);
        if (!record)
            continue;
        // A plot keeps its name when the document gives it none.
        const QString name = record->name();
        record->readXML(document, child, QVariant());
        if (record->name().isEmpty())
            record->setName(name);
    }
}

void TPlotSetupV1::resolveXML(QDomDocument& document, QDomElement element, QVariant /*context*/)
{
    int index = 0;
    // Has to pair elements and records exactly as readXML does; otherwise a record would be
    // resolved with the element of another plot.
    for (QDomElement child = element.firstChildElement(kPlotSettings); !child.isNull() && index < mRecords.size();
         child = child.nextSiblingElement(kPlotSettings), ++index)
    {
        if (TPlotSettings2* record = mRecords.at(index))
            record->resolveXML(document, child, QVariant());
    }
}
