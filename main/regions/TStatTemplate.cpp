/*
 * Keeps the statistics of an analysis method as a table model: row 0 holds one checkable show flag
 * per column, and each row from 1 on defines one stat. Stats from addStat, addStats,
 * addCompensationStats and readXML all pass through insertStatRow, which builds the cells. Regions
 * and gates are looked up by name in the owning method's managers, so these must be filled before
 * readXML or cloneFor runs. Cell changes are made with signals blocked and then announced once for
 * the whole table by notifyAll. When a region is destroyed, its rows are removed.
 */
#include "regions/TStatTemplate.h"

#include "kit/TConstants.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatItem.h"

#include <QCoreApplication>

#include <algorithm>


using namespace TConstants;
namespace
{
constexpr int kQuadrantRegionKind = 3;
// Entry i is the bit of quadrant name i and suffix i. Bits combine into a mask: 5 selects entries
// 0 and 2.
const int kQuadrantBits[4] = {1, 2, 4, 8};

QString quadrantName(int i)
{
    return QCoreApplication::translate(kQuadrantContext, kQuadrantNames[i]);
}

QString quadrantSuffix(int i)
{
    return QCoreApplication::translate(kQuadrantContext, kQuadrantSuffixes[i]);
}

bool isQuadrantRegion(const TRegion* region)
{
    return region && region->regionKind() == kQuadrantRegionKind;
}

// Decides whether insertStatRow keeps the parameter. For other metrics both the text and the
// stored value are left empty, so parameterAt returns an empty string.
bool showsParameter(int metric)
{
    return metric == TStatTemplate::kMean || metric == TStatTemplate::kMedian || metric == TStatTemplate::kPercentCV;
}

// Malformed numbers read as 0; a missing or empty attribute keeps the default.
int intAttribute(const QDomElement& element, const QString& name, int fallback)
{
    const QString text = element.attribute(name);
    return text.isEmpty() ? fallback : text.toInt();
}

TStatItem* showFlagItem(int column)
{
    auto* item = new TStatItem(TStatItem::ShowFlagItem);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Checked);
    // The columns up to the value column stay checked: without the enabled flag the user cannot
    // untick them, and readXML ignores a stored flag for them.
    if (column <= TStatTemplate::kValueColumn)
        item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsEnabled));
    return item;
}

// Both the default visual order and the sorted list that readXML compares a stored order with.
QList<int> identityOrder()
{
    QList<int> order;
    for (int c = 0; c < TStatTemplate::kColumnCount; ++c)
        order.append(c);
    return order;
}
} // namespace

// The method is the parent itself. With a parent of another class mMethod is null, and then
// findRegion and findGate return null.
TStatTemplate::TStatTemplate(QObject* parent)
    : QStandardItemModel(parent)
    , mMethod(qobject_cast<TAnalysisMethod*>(parent))
{
    resetLayout();
}

TAnalysisMethod* TStatTemplate::method() const
{
    return mMethod;
}

QStringList TStatTemplate::statMetricNames()
{
    // Built once, at the first call. The position in the list is the metric code, so the order of
    // the names must agree with the metric constants.
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : kNewStatNames)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    return names;
}

// Units follow from the metric alone, so a row that is read back gets them from here and not from
// the stored "units" attribute.
QString TStatTemplate::unitsOf(int metric)
{
    switch (metric)
    {
    case kPercent:
    case kPercentCV:
        return QStringLiteral("%");
    case kConcentration:
        return QStringLiteral("cells/mL");
    default:
        return QString();
    }
}

// Labels are assigned to columns by position, so the order here must follow the column numbers.
// columnKeys lists the same columns in the same order, untranslated.
QStringList TStatTemplate::headerLabels()
{
    return {tr(" Stat Name "), tr(" Value "),     tr(" Metric "),    tr(" Units "),     tr(" Marker Name "),
            tr(" Quad "),      tr(" Parameter "), tr(" Gate "),      tr(" Expression ")};
}

QStringList TStatTemplate::columnKeys()
{
    return {QStringLiteral("StatName"),   QStringLiteral("Value"), QStringLiteral("Metric"),
            QStringLiteral("Units"),      QStringLiteral("MarkerName"), QStringLiteral("Quad"),
            QStringLiteral("Parameter"),  QStringLiteral("Gate"), QStringLiteral("Expression")};
}

void TStatTemplate::resetLayout()
{
    // clear drops the headers and the column count along with the rows, so both are set again
    // before the show row is made.
    clear();
    setColumnCount(kColumnCount);
    setHorizontalHeaderLabels(headerLabels());
    mVisualOrder = identityOrder();
    createShowRow();
}

void TStatTemplate::createShowRow()
{
    // A row is inserted only into an empty table. Otherwise the flags of the existing row 0 are
    // replaced, which checks every column again.
    if (rowCount() == 0)
        insertRow(0);
    setVerticalHeaderItem(0, new QStandardItem(tr("Show")));
    for (int c = 0; c < kColumnCount; ++c)
        setItem(0, c, showFlagItem(c));
}

void TStatTemplate::notifyAll()
{
    // In an empty table the corner indexes would be invalid, so nothing is announced.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool TStatTemplate::isColumnShown(int column) const
{
    // Without a show row there is no flag and the column counts as hidden.
    const QStandardItem* flag = item(0, column);
    return flag && flag->checkState() == Qt::Checked;
}

int TStatTemplate::visualIndexOf(int column) const
{
    // A column outside the stored list gives position 0.
    return mVisualOrder.value(column, 0);
}

void TStatTemplate::setVisualOrder(const QList<int>& order)
{
    // Stored as given: the caller passes a permutation of all columns. readXML makes that test
    // itself for an order from a document.
    mVisualOrder = order;
}

TGroupItem* TStatTemplate::groupItem() const
{
    return mGroupItem;
}

void TStatTemplate::setGroupItem(TGroupItem* groupItem)
{
    if (groupItem != mGroupItem)
    {
        // The reset brackets the swap, so views drop what they read for the old item and query the
        // model again.
        beginResetModel();
        // The old group is reached through the old item, so this must happen before mGroupItem is
        // overwritten.
        if (TGroup* old = mGroupItem ? mGroupItem->parentGroup() : nullptr)
            disconnect(old, &TGroup::signalGroupChanged, this, &TStatTemplate::slotGroupChanged);
        mGroupItem = groupItem;
        if (TGroup* group = groupItem ? groupItem->parentGroup() : nullptr)
            connect(group, &TGroup::signalGroupChanged, this, &TStatTemplate::slotGroupChanged, Qt::UniqueConnection);
        endResetModel();
    }
    // Sent even when the item is the same one, so setting it again is a way to ask for fresh
    // values.
    emit signalValuesNeedRefreshing();
}

void TStatTemplate::setLiveMode(int mode)
{
    // Setting the current mode again announces nothing.
    if (mode == mLiveMode)
        return;
    mLiveMode = mode;
    notifyAll();
}

void TStatTemplate::slotGroupChanged()
{
}

// Counting the names that start with the given one proposes the number; the number then rises until no stat
// has the name, so Mean next to Mean and Mean2 becomes Mean3, not a second Mean2.
QString TStatTemplate::distinctName(const QString& name) const
{
    int count = 0;
    for (int r = 0; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (cell && cell->text().startsWith(name, Qt::CaseInsensitive))
            ++count;
    }
    if (count == 0)
        return name;
    // A lone Mean gives a count of 1 and so Mean1. hasStat ignores case just as the count does, so
    // an existing mean1 also rules that candidate out and the number goes on to 2.
    QString candidate = name + QString::number(count);
    while (hasStat(candidate))
        candidate = name + QString::number(++count);
    return candidate;
}

// Builds all cells of one stat and puts them into the given row. A row equal to the row count is
// inserted first; for a smaller one, from 1 on, the new cells replace those already there. With
// batch set, the caller must call notifyAll when its last row is done.
void TStatTemplate::insertStatRow(const QString& name, TRegion* region, TGate* gate, const QString& parameter,
                                  int metric, int quadrants, bool batch, const QString& expression, int row,
                                  bool storedName)
{
    // The code is used as an index into the metric names below, so an unknown one adds no row at
    // all.
    if (metric < 0 || metric >= statMetricNames().size())
        return;
    // The previous state is put back at the end, so a call made within a larger batch does not end
    // that batch.
    const bool saved = mInBatchUpdate;
    mInBatchUpdate = batch;
    // Stats start at row 1. In an empty table the show row comes first, so that row -1 then
    // becomes 1 and not 0.
    if (rowCount() == 0)
        createShowRow();
    // A row past the end appends: a stored index must not grow the table by empty rows.
    if (row < 1 || row > rowCount())
        row = rowCount();
    // Expressions refer to stats by name: renaming a stored stat would leave them pointing at nothing.
    const QString statName = storedName ? name : distinctName(name);

    const bool expressionRow = metric == kCustomExpression;
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // Filled completely below, one cell for each column. setItem then hands the cells to the
    // model, which owns them and deletes those they replace.
    QList<QStandardItem*> cells(kColumnCount, nullptr);

    auto* nameCell = new TStatItem(TStatItem::StatNameItem, statName);
    nameCell->setFlags(editable | Qt::ItemIsDragEnabled);
    cells[kStatNameColumn] = nameCell;

    cells[kValueColumn] = new TStatItem(TStatItem::ValueItem);

    // The cell shows the metric's name, but the code under kDataRole is what metricAt,
    // isExpressionRow and writeXML read.
    auto* metricCell = new TStatItem(TStatItem::MetricItem, statMetricNames().at(metric));
    metricCell->setData(metric, TStatItem::kDataRole);
    metricCell->setFlags(editable);
    cells[kMetricColumn] = metricCell;

    cells[kUnitsColumn] = new TStatItem(TStatItem::UnitsItem, unitsOf(metric));

    auto* marker = new TStatItem(TStatItem::MarkerItem,
                                 region ? region->name() : expressionRow ? QString() : tr("All Events"));
    // A null region stores an empty variant, so regionOf returns null and the row counts all
    // events. Expression rows show no text instead, since they name no region.
    marker->setData(TStatItem::objectValue(region), TStatItem::kDataRole);
    marker->setFlags(editable);
    cells[kMarkerColumn] = marker;
    // Several rows may use the same region; the unique connection keeps the slot from running once
    // per row when it is destroyed.
    if (region)
        connect(region, &QObject::destroyed, this, &TStatTemplate::slotRegionBeingDeleted, Qt::UniqueConnection);

    auto* quad = new TStatItem(TStatItem::QuadItem, isQuadrantRegion(region) ? quadrantText(quadrants) : QString());
    quad->setData(quadrants, TStatItem::kDataRole);
    // For other regions the quadrant cell can only be selected, not enabled or edited, though the
    // mask is stored all the same.
    quad->setFlags(isQuadrantRegion(region) ? editable : Qt::ItemFlags(Qt::ItemIsSelectable));
    cells[kQuadColumn] = quad;

    const QString parameterText = showsParameter(metric) ? parameter : QString();
    auto* parameterCell = new TStatItem(TStatItem::ParameterItem, parameterText);
    parameterCell->setData(parameterText, TStatItem::kDataRole);
    if (region)
    {
        // The region's own parameters are kept beside the chosen one, under separate roles, and
        // are there even for metrics that show no parameter.
        parameterCell->setData(region->xParameter(), TStatItem::kItemRole);
        parameterCell->setData(region->yParameter(), TStatItem::kYParameterRole);
    }
    parameterCell->setFlags(editable);
    cells[kParameterColumn] = parameterCell;

    auto* gateCell = new TStatItem(TStatItem::GateItem, gate ? gate->name() : expressionRow ? QString() : tr("Ungated"));
    gateCell->setData(TStatItem::objectValue(gate), TStatItem::kDataRole);
    gateCell->setFlags(editable);
    cells[kGateColumn] = gateCell;

    auto* expressionCell = new TStatItem(TStatItem::ExpressionItem, expression);
    expressionCell->setData(expression, TStatItem::kDataRole);
    expressionCell->setFlags(editable);
    cells[kExpressionColumn] = expressionCell;

    // Views learn of a new row; the cells themselves are announced by the one notification at the end (of
    // this row, or of the batch it belongs to).
    if (row == rowCount())
        insertRow(row);
    // Without the block each setItem would announce its own cell, once per column. The earlier
    // state is restored afterwards, so a caller such as readXML that has already blocked signals
    // stays blocked.
    const bool blocked = blockSignals(true);
    for (int c = 0; c < kColumnCount; ++c)
        setItem(row, c, cells[c]);
    setVerticalHeaderItem(row, new QStandardItem(QStringLiteral(" ")));
    blockSignals(blocked);

    mInBatchUpdate = batch;
    if (!batch)
        notifyAll();
    mInBatchUpdate = saved;
}

// A quadrant region gets one row for each mask in the list, with the quadrant's suffix added to
// the name; an empty list adds none. Any other region, or none, gets one row with mask 0.
void TStatTemplate::addStat(const QString& name, TRegion* region, TGate* gate, const QString& parameter, int metric,
                            const QList<int>& quadrants, bool batch, const QString& expression, int row)
{
    const bool saved = mInBatchUpdate;
    mInBatchUpdate = batch;
    if (isQuadrantRegion(region))
    {
        for (int bits : quadrants)
        {
            // Batch is passed as true so that several quadrants lead to one notification, sent
            // below unless the caller is itself batching.
            insertStatRow(quadrantSuffixed(name, bits), region, gate, parameter, metric, bits, true, expression, row);
            // Masks {1, 2} from row 5 go to rows 5 and 6. A negative row stays negative, so each
            // one is appended.
            if (row >= 0)
                ++row;
        }
    }
    else
    {
        insertStatRow(name, region, gate, parameter, metric, 0, true, expression, row);
    }
    if (!batch)
        notifyAll();
    mInBatchUpdate = saved;
}

void TStatTemplate::addStats(const QStringList& names, const QList<int>& metrics, const QStringList& parameters,
                             TRegion* region, TGate* gate, const QList<int>& quadrants, int row)
{
    // The three lists run in parallel, entry i of each describing one stat. Lists of unequal
    // length add nothing.
    if (names.size() == metrics.size() && names.size() == parameters.size())
    {
        for (int i = 0; i < names.size(); ++i)
            addStat(names[i], region, gate, parameters[i], metrics[i], quadrants, true, QString(),
                    row < 0 ? row : row + i);
        // The method is told once, after all stats are in, and not for each of them.
        if (mMethod)
            mMethod->slotMethodChanged();
    }
    notifyAll();
}

// Adds a mean for every ordered pair of names whose second name is also a region. Names A and B,
// both with regions, give six rows: A.A, ISO.A, A.B, B.A, B.B and ISO.B. Nothing is added unless
// the method has a gate called "Gate".
void TStatTemplate::addCompensationStats(const QStringList& names)
{
    TRegionManager* regions = mMethod ? mMethod->regionManager() : nullptr;
    TGate* gate = findGate(QStringLiteral("Gate"));
    if (regions && gate)
    {
        for (const QString& a : names)
        {
            for (const QString& b : names)
            {
                TRegion* region = regions->findRegion(b);
                if (!region)
                    continue;
                // The parameter always comes from the region of the second name, so A.B is
                // measured on the parameter of B.
                const QString parameter = region->xParameter();
                if (a == b)
                {
                    addStat(QStringLiteral("%1.%2").arg(a, a), region, gate, parameter, kMean, {}, true, QString(), -1);
                    // The same gate and parameter as the row before, but with no region, so it
                    // covers all events of the gate.
                    addStat(QStringLiteral("ISO.%1").arg(a), nullptr, gate, parameter, kMean, {}, true, QString(), -1);
                }
                else
                {
                    // A mixed pair uses no region but the gate of the first name: A.B is taken in
                    // "Gate.A". If that gate is missing the row is ungated.
                    addStat(QStringLiteral("%1.%2").arg(a, b), nullptr, findGate(QStringLiteral("Gate.%1").arg(a)),
                            parameter, kMean, {}, true, QString(), -1);
                }
            }
        }
    }
    notifyAll();
}

void TStatTemplate::deleteStat(const QString& name)
{
    // Starts below the show row. The name must match in case, and only the first match is removed.
    for (int r = 1; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (cell && cell->text() == name)
        {
            removeRow(r);
            notifyAll();
            return;
        }
    }
}

// Compares with case, unlike hasStat and statMetric: "mean" does not find "Mean" here. The scan
// includes the show row, whose cells have no text, so an empty name yields row 0.
int TStatTemplate::findStat(const QString& name) const
{
    for (int r = 0; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (TStatItem::isStatItem(cell) && cell->text() == name)
            return r;
    }
    return -1;
}

// Ignores case, so distinctName treats names that differ only in case as the same.
bool TStatTemplate::hasStat(const QString& name) const
{
    for (int r = 0; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (cell && cell->text().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TStatTemplate::statText(const QString& name) const
{
    const int row = findStat(name);
    // Rejects both -1 for an unknown name and row 0, which is no stat.
    if (row < 1 || row >= rowCount())
        return QString();
    const QStandardItem* units = item(row, kUnitsColumn);
    return units ? units->text() : QString();
}

int TStatTemplate::statMetric(const QString& name) const
{
    for (int r = 0; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (cell && cell->text().compare(name, Qt::CaseInsensitive) == 0)
        {
            const QStandardItem* metric = item(r, kMetricColumn);
            return metric ? metric->data(TStatItem::kDataRole).toInt() : 0;
        }
    }
    // An unknown name gives the same 0 as a row without a metric cell; hasStat tells whether the
    // stat exists.
    return 0;
}

bool TStatTemplate::isExpressionRow(int row) const
{
    // Row 0 holds show flags and is refused here, as in the other row getters. Rows past the end
    // have no item and give false.
    const QStandardItem* metric = row >= 1 ? item(row, kMetricColumn) : nullptr;
    return metric && metric->data(TStatItem::kDataRole).toInt() == kCustomExpression;
}

QStringList TStatTemplate::expressions() const
{
    QStringList list;
    for (int r = 1; r < rowCount(); ++r)
    {
        if (isExpressionRow(r))
            list.append(expressionAt(r));
    }
    return list;
}

QStringList TStatTemplate::statNames() const
{
    QStringList names;
    for (int r = 1; r < rowCount(); ++r)
    {
        const QStandardItem* cell = item(r, kStatNameColumn);
        if (TStatItem::isStatItem(cell))
            names.append(cell->text());
    }
    return names;
}

int TStatTemplate::regionKindAt(int row) const
{
    const TRegion* region = regionAt(row);
    // 0 stands for no region, whether the row has none, its region is gone or the row does not
    // exist.
    return region ? region->regionKind() : 0;
}

// Only the lowest set bit counts: mask 6 gets the suffix of entry 1. A mask without any of the
// four bits leaves the name as it is.
QString TStatTemplate::quadrantSuffixed(const QString& name, int bits)
{
    for (int i = 0; i < 4; ++i)
    {
        if (bits & kQuadrantBits[i])
            return name + quadrantSuffix(i);
    }
    return name;
}

// Unlike the suffix, this names every set bit: mask 6 joins the names of entries 1 and 2, and mask
// 0 gives an empty text.
QString TStatTemplate::quadrantText(int bits)
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
    {
        if (bits & kQuadrantBits[i])
            names.append(quadrantName(i));
    }
    return names.join(QString::fromLatin1(kQuadrantJoin));
}

int TStatTemplate::metricAt(int row) const
{
    const QStandardItem* metric = row >= 1 ? item(row, kMetricColumn) : nullptr;
    // The show row and missing rows read as a plain count.
    return TStatItem::isStatItem(metric) ? metric->data(TStatItem::kDataRole).toInt() : kCount;
}

TRegion* TStatTemplate::regionAt(int row) const
{
    // Goes through the guard, so a region already destroyed reads as null even while the text of
    // the cell still names it.
    return row >= 1 ? TStatItem::regionOf(item(row, kMarkerColumn)) : nullptr;
}

TGate* TStatTemplate::gateAt(int row) const
{
    return row >= 1 ? TStatItem::gateOf(item(row, kGateColumn)) : nullptr;
}

int TStatTemplate::quadrantsAt(int row) const
{
    const QStandardItem* quad = row >= 1 ? item(row, kQuadColumn) : nullptr;
    return quad ? quad->data(TStatItem::kDataRole).toInt() : 0;
}

QString TStatTemplate::parameterAt(int row) const
{
    const QStandardItem* parameter = row >= 1 ? item(row, kParameterColumn) : nullptr;
    return parameter ? parameter->data(TStatItem::kDataRole).toString() : QString();
}

QString TStatTemplate::expressionAt(int row) const
{
    const QStandardItem* expression = row >= 1 ? item(row, kExpressionColumn) : nullptr;
    return expression ? expression->data(TStatItem::kDataRole).toString() : QString();
}

TRegion* TStatTemplate::findRegion(const QString& name) const
{
    TRegionManager* regions = mMethod ? mMethod->regionManager() : nullptr;
    // An empty name means no region was stored, so the manager is not asked. findGate treats gates
    // the same way.
    return regions && !name.isEmpty() ? regions->findRegion(name) : nullptr;
}

TGate* TStatTemplate::findGate(const QString& name) const
{
    TGateManager* gates = mMethod ? mMethod->gateManager() : nullptr;
    return gates && !name.isEmpty() ? gates->findGate(name) : nullptr;
}

// The addresses still tell the rows of the region while its destruction is announced.
void TStatTemplate::slotRegionBeingDeleted(QObject* region)
{
    if (!region || rowCount() < 2)
        return;
    bool removed = false;
    // Runs from the last row up, so that removing a row does not shift those still to be checked.
    // With the region in rows 2 and 3, row 3 goes first and row 2 keeps its number.
    for (int r = rowCount() - 1; r >= 1; --r)
    {
        if (TStatItem::refersTo(item(r, kMarkerColumn), region))
        {
            removeRow(r);
            removed = true;
        }
    }
    if (removed)
        notifyAll();
}

// Copies the stats into a template for another method, or for the same one without a parent given.
// Regions and gates are bound again by name in the new method, because those of the source belong
// to the old one; the new method's regions and gates must therefore exist before the call.
TStatTemplate* TStatTemplate::cloneFor(QObject* parent) const
{
    auto* copy = new TStatTemplate(parent ? parent : mMethod.data());
    // When the parent is no analysis method, the copy is returned with only the show row its
    // constructor made.
    if (rowCount() == 0 || !copy->mMethod)
        return copy;
    copy->setRowCount(rowCount());
    for (int c = 0; c < columnCount(); ++c)
    {
        if (const QStandardItem* cell = item(0, c))
            copy->setItem(0, c, cell->clone());
    }
    for (int r = 1; r < rowCount(); ++r)
    {
        copy->setVerticalHeaderItem(r, new QStandardItem(QStringLiteral(" ")));
        for (int c = 0; c < columnCount(); ++c)
        {
            const QStandardItem* cell = item(r, c);
            if (!cell)
                continue;
            QStandardItem* cloned = cell->clone();
            if (TStatItem::isOfType(cell, TStatItem::MarkerItem))
            {
                const TRegion* old = TStatItem::regionOf(cell);
                // A region that is gone, or whose name is unknown to the new method, leaves the
                // cell without a reference; the copied text stays.
                TRegion* region = old ? copy->findRegion(old->name()) : nullptr;
                cloned->setData(TStatItem::objectValue(region), TStatItem::kDataRole);
                // The copy itself listens, so a region destroyed in the new method removes rows
                // from the copy and not from this template.
                if (region)
                    connect(region, &QObject::destroyed, copy, &TStatTemplate::slotRegionBeingDeleted,
                            Qt::UniqueConnection);
            }
            else if (TStatItem::isOfType(cell, TStatItem::GateItem))
            {
                const TGate* old = TStatItem::gateOf(cell);
                cloned->setData(TStatItem::objectValue(old ? copy->findGate(old->name()) : nullptr),
                                TStatItem::kDataRole);
            }
            copy->setItem(r, c, cloned);
        }
    }
    return copy;
}

// Writes the show flags, the visual order and one "stat" element per row from 1 on. Regions and
// gates are stored by name, and the values are left out.
void TStatTemplate::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    if (rowCount() == 0)
        return;
    QDomElement root = document.createElement(QStringLiteral("statTemplate"));
    parent.appendChild(root);

    QDomElement show = document.createElement(QStringLiteral("showStat"));
    for (int c = 0; c < kColumnCount; ++c)
    {
        const QStandardItem* flag = item(0, c);
        const bool checked = TStatItem::isOfType(flag, TStatItem::ShowFlagItem) && flag->checkState() == Qt::Checked;
        show.setAttribute(QStringLiteral("showItem.%1").arg(c), checked ? 1 : 0);
    }
    root.appendChild(show);

    QDomElement visual = document.createElement(QStringLiteral("visualItem"));
    QStringList order;
    for (int position : mVisualOrder)
        order.append(QString::number(position));
    visual.setAttribute(QStringLiteral("visualOrder"), order.join(QLatin1Char(',')));
    root.appendChild(visual);

    for (int r = 1; r < rowCount(); ++r)
    {
        QDomElement stat = document.createElement(QStringLiteral("stat"));
        // The header of a stat row is a blank, which gives index 0. insertStatRow appends for any
        // index below 1, so the stats come back in document order.
        if (const QStandardItem* header = verticalHeaderItem(r))
            stat.setAttribute(QStringLiteral("index"), header->text().trimmed().toInt());
        for (int c = 0; c < columnCount(); ++c)
        {
            const QStandardItem* cell = item(r, c);
            if (!TStatItem::isStatItem(cell))
                continue;
            switch (cell->type())
            {
            case TStatItem::StatNameItem:
                stat.setAttribute(QStringLiteral("statName"), cell->text());
                break;
            case TStatItem::MetricItem:
                stat.setAttribute(QStringLiteral("metric"), cell->data(TStatItem::kDataRole).toInt());
                break;
            case TStatItem::UnitsItem:
                stat.setAttribute(QStringLiteral("units"), cell->text());
                break;
            case TStatItem::MarkerItem:
                // Without a living region the attribute is left out; reading then looks up an
                // empty name and gets no region. The gate works the same way.
                if (const TRegion* region = TStatItem::regionOf(cell))
                    stat.setAttribute(QStringLiteral("regionName"), region->name());
                break;
            case TStatItem::QuadItem:
                stat.setAttribute(QStringLiteral("quadRegion"), cell->data(TStatItem::kDataRole).toInt());
                break;
            case TStatItem::ParameterItem:
                stat.setAttribute(QStringLiteral("paramStr"), cell->data(TStatItem::kDataRole).toString());
                break;
            case TStatItem::GateItem:
                if (const TGate* gate = TStatItem::gateOf(cell))
                    stat.setAttribute(QStringLiteral("gateName"), gate->name());
                break;
            case TStatItem::ExpressionItem:
                stat.setAttribute(QStringLiteral("expression"), cell->text());
                break;
            default:
                break;
            }
        }
        root.appendChild(stat);
    }
}

// Read with the signals blocked; listeners and views learn of the new rows by one reset and one whole-table
// notification at the end.
void TStatTemplate::readXML(QDomDocument&, QDomElement element, QVariant)
{
    // Also silences the notification that insertStatRow sends for each stat, since it is called
    // without batching below.
    const bool blocked = blockSignals(true);
    resetLayout();

    const QDomElement show = element.firstChildElement(QStringLiteral("showStat"));
    if (!show.isNull())
    {
        setVerticalHeaderItem(0, new QStandardItem(tr("Show")));
        for (int c = 0; c < kColumnCount; ++c)
        {
            TStatItem* flag = showFlagItem(c);
            const QString attribute = QStringLiteral("showItem.%1").arg(c);
            // A flag missing in the document stays checked, as showFlagItem made it; any value
            // other than 1 hides the column.
            if (c > kValueColumn && show.hasAttribute(attribute))
                flag->setCheckState(show.attribute(attribute).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            setItem(0, c, flag);
        }
    }

    const QDomElement visual = element.firstChildElement(QStringLiteral("visualItem"));
    if (!visual.isNull())
    {
        const QStringList parts = visual.attribute(QStringLiteral("visualOrder")).split(QLatin1Char(','));
        QList<int> order;
        // A shorter order is completed with the missing columns: "0,2,1" becomes
        // 0,2,1,3,4,5,6,7,8. One with more than nine entries leaves the list empty and so ends in
        // the default order.
        if (parts.size() <= kColumnCount)
        {
            for (const QString& part : parts)
                order.append(part.toInt());
            for (int c = 0; c < kColumnCount; ++c)
            {
                if (!order.contains(c))
                    order.append(c);
            }
        }
        // Anything but a permutation of the nine columns would send views to columns that do not exist.
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // "0,0,1" is filled up to ten entries, which differs from the sorted default, so the
        // default order is used.
        mVisualOrder = sorted == identityOrder() ? order : identityOrder();
    }

    for (QDomElement stat = element.firstChildElement(QStringLiteral("stat")); !stat.isNull();
         stat = stat.nextSiblingElement(QStringLiteral("stat")))
    {
        const QString name = stat.attribute(QStringLiteral("statName"));
        // A stat without a name could not be found or referred to by an expression, so it is
        // skipped.
        if (name.isEmpty())
            continue;
        // A region or gate name unknown to the method gives null, and the row then counts all
        // events or is ungated. The name is passed as stored, so it is not made distinct.
        insertStatRow(name, findRegion(stat.attribute(QStringLiteral("regionName"))),
                      findGate(stat.attribute(QStringLiteral("gateName"))),
                      stat.attribute(QStringLiteral("paramStr")),
                      intAttribute(stat, QStringLiteral("metric"), 0),
                      intAttribute(stat, QStringLiteral("quadRegion"), 0), false,
                      stat.attribute(QStringLiteral("expression")),
                      intAttribute(stat, QStringLiteral("index"), -1), true);
    }
    // Signals must be released before the reset, or views would never hear of it and would keep
    // the old row count.
    blockSignals(blocked);
    beginResetModel();
    endResetModel();
    notifyAll();
}
