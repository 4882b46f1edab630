/*
 * Keeps a table of statistics: row 0 holds the show flags, the rows below stand for analysed runs,
 * and template row r fills column r + 3 behind the four fixed columns. setGroup() builds the rows
 * and setTemplate() the columns, then a statistics pass is queued that computes the cells in
 * slices. Its end fires signalStatsRecalculated, which directly runs the expression pass, since
 * expressions read the finished cells. That pass ends with statsUpdated, which copies the current
 * run's values into the template. Pending flags and a slice token merge requests and retire
 * outdated slices.
 */
#include "model/TStatItemModel.h"

#include "kit/TConstants.h"
#include "kit/TEventLoopPass.h"
#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TExpressionNode.h"
#include "regions/TGate.h"
#include "regions/TRegion.h"
#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>


using namespace TConstants;
namespace
{
// Template row 0 holds flags, so the first statistic, template row 1, lands in column 4. This is
// where the offset of 3 between template rows and columns comes from.
constexpr int kFixedColumns = 4;
constexpr int kRunStatsColumn = 3;

// Values are compared with their type: a count of 5 held as an int is not the double 5.0.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<double>())
    {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN differs from itself, so without this test a cell that stays NaN would count as
        // changed and be written again in each pass.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

// A number held by a cell, or read from its text.
bool numberOf(const QVariant& value, double& number)
{
    // A cell showing "---" gives false through the text conversion below, so it supplies no number
    // to an expression.
    if (value.isNull() || !value.isValid())
        return false;
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<int>())
    {
        number = value.toDouble();
        return true;
    }
    bool ok = false;
    number = value.toString().toDouble(&ok);
    return ok;
}

// A field names another well when a well name stands before its first colon; the colon of a keyword field
// such as {KEYWORD:$CYT} does not make it one.
int wellSeparator(const QString& field)
{
    // "A1:Count" gives 2 and "A1:{KEYWORD:$CYT}" also gives 2, while "{KEYWORD:$CYT}" and ":Count"
    // give -1.
    const int colon = int(field.indexOf(QLatin1Char(':')));
    if (colon <= 0 || field.left(colon).contains(QLatin1Char('{')))
        return -1;
    return colon;
}

// Skipping equal values keeps the views and other listeners from being told of changes that are
// none.
void setValueIfChanged(QStandardItem* cell, const QVariant& value)
{
    if (!sameValue(cell->data(Qt::DisplayRole), value))
        cell->setData(value, Qt::DisplayRole);
}

// "$DATE" is dd-mmm-yyyy (dd-mmm-yy in FCS 2.0 files), the month in any case; some cytometers write
// yyyy-mm-dd. Null when it is none of these.
QDate fcsDate(const QString& text)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    bool dayOk = false, yearOk = false, monthOk = false;
    // Four characters in front mean year first, as in 2021-03-05. A part that is no number
    // converts to 0, for which QDate is invalid, so the flags need no test here.
    if (parts[0].size() == 4)
        return QDate(parts[0].toInt(&yearOk), parts[1].toInt(&monthOk), parts[2].toInt(&dayOk));
    const int day = parts[0].toInt(&dayOk);
    int year = parts[2].toInt(&yearOk);
    if (!dayOk || !yearOk)
        return QDate();
    // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
    if (parts[2].size() == 2)
        year += year < 70 ? 2000 : 1900;
    for (int m = 0; m < 12; ++m)
    {
        // The month is matched against the fixed English names, not the locale's. A day the month
        // does not have, such as 31-FEB-2020, still ends as an invalid date.
        if (parts[1].compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0)
            return QDate(year, m + 1, day);
    }
    return QDate();
}

// The acquisition's date in the table's form; a date in no known form is shown as stored.
QString acquisitionDateText(const TRunItem& run)
{
    const QString stored = run.acquisitionDate().trimmed();
    const QDate date = fcsDate(stored);
    return date.isValid() ? date.toString(QStringLiteral("MM.dd.yyyy")) : stored;
}
} // namespace

TStatItemModel::TStatItemModel(TAnalysedGroup* analysedGroup)
    : QStandardItemModel(analysedGroup)
    , mAnalysedGroup(analysedGroup)
{
    // The three passes are chained by signals. This last link is direct, so the template's values
    // are up to date when the emit of statsUpdated returns to a caller on the same thread.
    connect(this, &TStatItemModel::statsUpdated, this, &TStatItemModel::slotUpdateTemplateValues, Qt::DirectConnection);
    // Queued, so a burst of requests in one turn of the event loop ends in one pass, started after
    // the code that made the changes has returned.
    connect(this, &TStatItemModel::signalStatRecalcRequest, this, &TStatItemModel::slotRecalcStatsInSlices,
            Qt::QueuedConnection);
    connect(this, &TStatItemModel::signalExpressionsRecalcRequest, this,
            &TStatItemModel::slotRecalcExpressionsHandler, Qt::QueuedConnection);
    // Direct, because the expressions must be evaluated on the cells just computed, before control
    // goes back to the event loop.
    connect(this, &TStatItemModel::signalStatsRecalculated, this, &TStatItemModel::slotRecalcExpressionsHandler,
            Qt::DirectConnection);
    if (analysedGroup)
        setGroup(analysedGroup->sourceGroup());
}

TAnalysedGroup* TStatItemModel::analysedGroup() const
{
    return mAnalysedGroup;
}

TGroup* TStatItemModel::group() const
{
    return mGroup;
}

TStatTemplate* TStatItemModel::statTemplate() const
{
    return mTemplate;
}

// Lays out the four fixed columns and the flag row that a table has even without runs or template.
// The statistic columns get their flags later, in buildStatColumns().
void TStatItemModel::resetFixedColumns()
{
    setColumnCount(kFixedColumns);
    setHorizontalHeaderLabels({tr(" Well "), tr(" Sample ID "), tr(" Date "), tr(" Run Stats ")});
    setVerticalHeaderItem(0, new QStandardItem(tr("Show")));
    for (int c = 0; c < kFixedColumns; ++c)
    {
        auto* flag = new TStatItem(TStatItem::ShowFlagItem);
        flag->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        flag->setCheckState(Qt::Checked);
        // The flags of the well and sample columns are disabled, so the user cannot uncheck these
        // two columns.
        if (c < 2)
            flag->setFlags(flag->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsEnabled));
        setItem(0, c, flag);
    }
}

// Remembers the shown values by run and statistic name, not by position, so that a rebuild that
// moves rows or columns can put them back until the new pass has computed them.
void TStatItemModel::keepValues()
{
    // The first snapshot stands. setGroup() takes it before clearing the table, and the
    // setTemplate() call that follows must not replace it with one of the emptied table.
    if (!mKeptValues.isEmpty())
        return;
    for (int c = kFixedColumns; c < columnCount(); ++c)
    {
        const QStandardItem* header = horizontalHeaderItem(c);
        const QString name = header ? header->data(TStatItem::kDataRole).toString() : QString();
        if (name.isEmpty())
            continue;
        for (int row = 1; row < rowCount(); ++row)
        {
            const QStandardItem* cell = item(row, c);
            const TAnalysedGroupItem* analysed = rowItem(row);
            if (!analysed || !TStatItem::isOfType(cell, TStatItem::ValueItem))
                continue;
            const QVariant value = cell->data(Qt::DisplayRole);
            if (value.isValid())
                mKeptValues.insert({analysed, name}, {value, cell->data(TStatItem::kNumberFormatRole)});
        }
    }
}

// Rebuilds the rows for the group and then the statistic columns, which clear() removes too. It
// also serves as refresh for an unchanged group, by way of slotUpdateGroup().
void TStatItemModel::setGroup(TGroup* group)
{
    // This has to come before clear(), which deletes the cells the values are read from.
    if (mTemplate)
        keepValues();
    clear();
    beginResetModel();
    resetFixedColumns();
    // Disconnected even when the same group is set again, otherwise each refresh would add another
    // pair of connections and the slot would run several times per change.
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group)
    {
        connect(group, &TGroup::signalGroupChanged, this, &TStatItemModel::slotUpdateGroup);
        connect(group, &TObjectItem::signalItemChanged, this, &TStatItemModel::slotUpdateGroup);
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("MM.dd.yyyy"));
    if (mAnalysedGroup)
    {
        const QList<TAnalysedGroupItem*> items = mAnalysedGroup->analysedItems();
        // The acquisition's own session, known by its class: the statistics sit below the acquisition.
        if (group && group->inherits("TAcqSession"))
        {
            // The header item is set first because setRowItem() stores the run in it and does
            // nothing when the row has no header.
            setVerticalHeaderItem(1, new QStandardItem(QStringLiteral("1")));
            setRowItem(1, items.value(0));
            setItem(1, 0, new TStatItem(TStatItem::WellItem, QStringLiteral("---")));
            setItem(1, 1, new TStatItem(TStatItem::SampleIdItem, tr("<Current Acquisition>")));
            setItem(1, 2, new TStatItem(TStatItem::DateItem, today));
        }
        else
        {
            int row = 1;
            for (int i = 0; i < items.size(); ++i)
            {
                TAnalysedGroupItem* item = items[i];
                TRunItem* run = item ? item->runItem() : nullptr;
                // An item without a run takes no row, so row numbers and item indexes can drift
                // apart.
                if (!run)
                    continue;
                setVerticalHeaderItem(row, new QStandardItem(QString::number(row)));
                setRowItem(row, item);
                setItem(row, 0, new TStatItem(TStatItem::WellItem, item->wellLocation().name()));
                setItem(row, 1, new TStatItem(TStatItem::SampleIdItem, run->sampleId()));
                setItem(row, 2, new TStatItem(TStatItem::DateItem, acquisitionDateText(*run)));
                auto* runStats = new TStatItem(TStatItem::RunStatsItem);
                // The cell keeps the index in analysedItems(), not the row: if item 1 has no run,
                // item 2 stands in row 2 and its cell still holds 2.
                runStats->setData(i, TStatItem::kDataRole);
                setItem(row, kRunStatsColumn, runStats);
                ++row;
            }
        }
    }
    endResetModel();
    // The stat columns went with the rows; they come back for the method's template, or the one held.
    TAnalysisMethod* method = mAnalysedGroup ? mAnalysedGroup->analysisMethod() : nullptr;
    if (method || mTemplate)
    {
        TStatTemplate* next = method ? method->statTemplate() : mTemplate.data();
        // Values are kept by statistic name, and another template may use the same name for a
        // different statistic, so they are dropped when the template changes.
        if (next != mTemplate)
            mKeptValues.clear();
        setTemplate(next);
    }
    // The keys contain addresses of runs, so the values must not stay behind after the rebuild.
    mKeptValues.clear();
}

// The vertical header is the one place that ties a row to its run; rowItem() and rowOf() read it
// back from there.
void TStatItemModel::setRowItem(int row, TAnalysedGroupItem* item)
{
    QStandardItem* header = verticalHeaderItem(row);
    if (!header)
        return;
    header->setData(QVariant::fromValue(item), TStatItem::kItemRole);
    // A unique connection, since the same item is set again at each rebuild.
    if (item)
        connect(item, &QObject::destroyed, this, &TStatItemModel::analysedGroupItemDestroyed, Qt::UniqueConnection);
}

void TStatItemModel::analysedGroupItemDestroyed(QObject* object)
{
    for (int row = 1; row < rowCount(); ++row)
    {
        QStandardItem* header = verticalHeaderItem(row);
        if (!header)
            continue;
        // Only the address is compared: the item is being destroyed.
        auto* item = header->data(TStatItem::kItemRole).value<TAnalysedGroupItem*>();
        // The row stays in the table but loses its run, and the statistics passes skip it from
        // then on. Left in place, the pointer would dangle and be used by the next pass.
        if (item && static_cast<QObject*>(item) == object)
            header->setData(QVariant::fromValue<TAnalysedGroupItem*>(nullptr), TStatItem::kItemRole);
    }
}

// Builds the header line by line and leaves out what is empty. Name S1, metric Mean, region R1 and
// gate G1 without units give "S1", "Mean", "for R1" and "gated by G1" on four lines. Row 0, the
// flag row, gives an empty text.
QString TStatItemModel::statHeaderText(int templateRow) const
{
    if (!mTemplate || templateRow < 1 || templateRow >= mTemplate->rowCount())
        return QString();
    auto text = [&](int column) {
        const QStandardItem* cell = mTemplate->item(templateRow, column);
        return cell ? cell->text() : QString();
    };
    QString header = text(TStatTemplate::kStatNameColumn);
    const QString metric = text(TStatTemplate::kMetricColumn);
    if (!metric.isEmpty())
        header += QLatin1Char('\n') + metric;
    if (const TRegion* region = mTemplate->regionAt(templateRow); region && !region->name().isEmpty())
        header += QStringLiteral("\nfor ") + region->name();
    if (const TGate* gate = mTemplate->gateAt(templateRow); gate && !gate->name().isEmpty())
        header += QStringLiteral("\ngated by ") + gate->name();
    const QString units = text(TStatTemplate::kUnitsColumn);
    if (!units.isEmpty())
        header += QStringLiteral("\n (") + units + QStringLiteral(") ");
    return header;
}

// Creates the statistic columns from the template's rows. It expects setTemplate() to have cut the
// table back to the fixed columns, so that no cell of an earlier template is left over.
void TStatItemModel::buildStatColumns()
{
    const int templateRows = mTemplate ? mTemplate->rowCount() : 0;
    if (templateRows < 1)
        return;
    // A template of 3 rows, the flag row and two statistics, makes 6 columns, with the statistics
    // in columns 4 and 5.
    setColumnCount(templateRows + 3);
    QStringList labels = {tr(" Well "), tr(" Sample ID "), tr(" Date "), tr(" Run Stats ")};
    for (int r = 1; r < templateRows; ++r)
        labels.append(statHeaderText(r));
    setHorizontalHeaderLabels(labels);
    for (int c = 0; c < columnCount(); ++c)
    {
        const QStandardItem* name = c >= kFixedColumns ? mTemplate->item(c - 3, TStatTemplate::kStatNameColumn) : nullptr;
        // The bare name is stored beside the label, since the label also carries metric, region
        // and gate. Look-ups such as findStatColumn() use this name; the fixed columns get an
        // empty one.
        horizontalHeaderItem(c)->setData(name ? name->text() : QString(), TStatItem::kDataRole);
    }
    if (rowCount() == 0)
        return;
    // The flag cell of the template's value column is the pattern for the show flag of each
    // statistic column.
    const QStandardItem* show = mTemplate->item(0, TStatTemplate::kValueColumn);
    if (TStatItem::isStatItem(show))
    {
        for (int c = kFixedColumns; c < columnCount(); ++c)
            setItem(0, c, show->clone());
    }
    for (int r = 1; r < templateRows; ++r)
    {
        TStatItem value(TStatItem::ValueItem);
        // Each cell carries its template row, and the passes go by this number instead of deriving
        // it from the column.
        value.setData(r, TStatItem::kDataRole);
        const QString name = horizontalHeaderItem(3 + r)->data(TStatItem::kDataRole).toString();
        for (int row = 1; row < rowCount(); ++row)
        {
            // The model owns the items it is given, so every cell needs a clone of its own.
            QStandardItem* cell = value.clone();
            // A kept value is shown until the pass reaches the cell, so a refresh does not blank
            // the table.
            const auto kept = mKeptValues.constFind({rowItem(row), name});
            if (kept != mKeptValues.cend())
            {
                cell->setData(kept->value, Qt::DisplayRole);
                cell->setData(kept->format, TStatItem::kNumberFormatRole);
            }
            setItem(row, 3 + r, cell);
        }
    }
}

// Takes a template, the same one again to rebuild its columns, or null to remove them. Either way
// the columns are made anew and a pass is requested.
void TStatItemModel::setTemplate(TStatTemplate* statTemplate)
{
    // The method is released first and connected again at the end, so repeated calls leave one
    // connection and the old method no longer triggers passes.
    if (mTemplateMethod)
        disconnect(mTemplateMethod, &TAnalysisMethod::signalMethodChanged, this, &TStatItemModel::slotRecalcStats);
    mTemplateMethod = nullptr;
    // Cutting the columns below deletes the cells, so their values are saved here; for a different
    // template they would have no meaning.
    if (statTemplate && statTemplate == mTemplate)
        keepValues();
    beginResetModel();
    setColumnCount(kFixedColumns);
    // Connections to the template are made only on a change, because a rebuild with the same
    // template would double them.
    if (statTemplate != mTemplate)
    {
        if (mTemplate)
            disconnect(mTemplate, nullptr, this, nullptr);
        if (statTemplate)
        {
            connect(statTemplate, &QAbstractItemModel::dataChanged, this, &TStatItemModel::slotGroupChanged);
            connect(statTemplate, &QAbstractItemModel::dataChanged, this, &TStatItemModel::slotTemplateDataChanged);
            connect(statTemplate, &QObject::destroyed, this, &TStatItemModel::templateDestroyed);
            connect(statTemplate, &TStatTemplate::signalValuesNeedRefreshing, this,
                    &TStatItemModel::slotUpdateTemplateValues);
        }
        mTemplate = statTemplate;
    }
    buildStatColumns();
    // What buildStatColumns() did not take up belongs to runs or statistics that are gone.
    mKeptValues.clear();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    endResetModel();
    requestStats();
    if (TAnalysisMethod* method = statTemplate ? statTemplate->method() : nullptr)
    {
        mTemplateMethod = method;
        connect(method, &TAnalysisMethod::signalMethodChanged, this, &TStatItemModel::slotRecalcStats);
    }
}

// The pointer is cleared before setTemplate() is called, so that it finds no old template to
// disconnect from: the object is already being destroyed.
void TStatItemModel::templateDestroyed()
{
    mTemplate = nullptr;
    setTemplate(nullptr);
}

// Rebuilds the columns even when the method's template is the one already held, which is how an
// edited expression gets to the table. Without a method the present template is used again.
void TStatItemModel::slotUpdateTemplate()
{
    TAnalysisMethod* method = mAnalysedGroup ? mAnalysedGroup->analysisMethod() : nullptr;
    if (method)
        setTemplate(method->statTemplate());
    else if (mTemplate)
        setTemplate(mTemplate);
}

void TStatItemModel::slotUpdateGroup()
{
    if (mAnalysedGroup)
        setGroup(mAnalysedGroup->sourceGroup());
}

// Row 0 has a header but no run, so it gives null, as does a row whose run was destroyed. Callers
// have to test for that.
TAnalysedGroupItem* TStatItemModel::rowItem(int row) const
{
    const QStandardItem* header = row >= 0 ? verticalHeaderItem(row) : nullptr;
    return header ? header->data(TStatItem::kItemRole).value<TAnalysedGroupItem*>() : nullptr;
}

int TStatItemModel::rowOf(const TAnalysedGroupItem* item) const
{
    // Rows that lost their run hold null, and a null item would match the first of them.
    if (!item || !mAnalysedGroup)
        return -1;
    for (int row = 1; row < rowCount(); ++row)
    {
        if (rowItem(row) == item)
            return row;
    }
    return -1;
}

// The map is filled by finishStatsRecalc(), so a well is found after the first complete pass and
// not before. Case is ignored because the keys are stored in upper case.
int TStatItemModel::rowOfWell(const QString& well) const
{
    return mWellRows.value(well.toUpper(), -1);
}

int TStatItemModel::findStatColumn(const QString& name) const
{
    // Fixed columns have an empty name, so an empty request would be answered with the Run Stats
    // column.
    if (name.isEmpty())
        return -1;
    // If two statistics share a name, the leftmost column wins.
    for (int c = kRunStatsColumn; c < columnCount(); ++c)
    {
        const QStandardItem* header = horizontalHeaderItem(c);
        if (header && header->data(TStatItem::kDataRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Gives what the cell shows now, which may predate a requested pass that has not finished. An
// invalid variant means there is no such row or column, while "---" means there is no value.
QVariant TStatItemModel::valueAt(const TAnalysedGroupItem* item, const QString& statName) const
{
    const int row = rowOf(item);
    const int column = findStatColumn(statName);
    const QStandardItem* cell = row >= 0 && column >= 0 ? this->item(row, column) : nullptr;
    return cell ? cell->data(Qt::DisplayRole) : QVariant();
}

QVariant TStatItemModel::valueAt(const QString& well, const QString& statName) const
{
    const int row = rowOfWell(well);
    const int column = findStatColumn(statName);
    const QStandardItem* cell = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return cell ? cell->data(Qt::DisplayRole) : QVariant();
}

// Such a run shows "---" in its cells; in a pool the values appear in the head's row. The item
// must not be null.
bool TStatItemModel::isPooledMember(const TAnalysedGroupItem* item)
{
    return item->isPooled() && !item->isPoolHead();
}

// Entry for everything that makes the statistics outdated. The slicing test has to come first: the
// pending flag stays set for the whole pass, so testing it first would swallow a request made
// between two slices.
void TStatItemModel::requestStats()
{
    // The cells done so far may be stale now: the pass goes round once more from here.
    if (mSlicing)
    {
        // With 3 runs and 2 statistics there are 6 cells. A request after 2 of them raises the
        // count left from 4 to 6, so cells 3 to 6 are done and then 1 and 2 again.
        mSlicedCellsLeft = slicedCellCount();

        return;
    }
    if (mStatsRecalcPending)
        return;
    mStatsRecalcPending = true;
    emit signalStatRecalcRequest();
}

// Merges requests like requestStats(), for changes that touch the expressions but no computed
// statistic. The flag is lowered at the end of the expression pass.
void TStatItemModel::requestExpressions()
{
    if (mExpressionsRecalcPending)
        return;
    mExpressionsRecalcPending = true;
    emit signalExpressionsRecalcRequest();
}

void TStatItemModel::slotRecalcStats()
{
    requestStats();
}

void TStatItemModel::slotRecalcExpressions()
{
    requestExpressions();
}

// For callers that need the cells filled when the call returns. It also takes over from a pass in
// slices.
void TStatItemModel::slotRecalcStatsSynchronously()
{
    slotRecalcStatsHandler();
}

// Updates the one cell without a recalculation, since no statistic depends on the sample name. An
// item that is not in the table is ignored.
void TStatItemModel::slotUpdateSampleName(const TGroupItem* groupItem)
{
    const auto* analysed = qobject_cast<const TAnalysedGroupItem*>(groupItem);
    const int row = rowOf(analysed);
    const TRunItem* run = analysed ? analysed->runItem() : nullptr;
    if (row < 0 || !run)
        return;
    if (QStandardItem* cell = item(row, 1))
        cell->setText(run->sampleId());
    else
        setItem(row, 1, new TStatItem(TStatItem::SampleIdItem, run->sampleId()));
}

void TStatItemModel::slotGroupChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TStatItemModel::slotTemplateDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Changes confined to row 0 concern the show flags and alter no value. During a batch update
    // the single changes are ignored here.
    if (!mTemplate || mTemplate->inBatchUpdate() || (topLeft.row() == 0 && bottomRight.row() == 0))
        return;
    const int left = topLeft.column();
    const int right = bottomRight.column();
    // The range is tested for covering the column, as one signal may report several columns at
    // once.
    if (left <= TStatTemplate::kExpressionColumn && right >= TStatTemplate::kExpressionColumn)
        slotUpdateTemplate();
    // The template is tested again because slotUpdateTemplate() may have exchanged it or set none.
    if (mTemplate && left <= TStatTemplate::kMetricColumn && right >= TStatTemplate::kMetricColumn)
    {
        const int row = topLeft.row();
        const QStandardItem* metric = mTemplate->item(row, TStatTemplate::kMetricColumn);
        // A metric other than the custom expression leaves the old expression without use, so both
        // its text and its stored copy are emptied.
        if (TStatItem::isOfType(metric, TStatItem::MetricItem) &&
            metric->data(TStatItem::kDataRole).toInt() != TStatTemplate::kCustomExpression)
        {
            if (QStandardItem* expression = mTemplate->item(row, TStatTemplate::kExpressionColumn))
            {
                expression->setText(QString());
                expression->setData(QString(), TStatItem::kDataRole);
            }
            requestExpressions();
        }
    }
    // A change that touches the value column requests no pass: slotUpdateTemplateValues() writes
    // there after each pass, and reacting to it would recalculate without end.
    if (!(left <= TStatTemplate::kValueColumn && right >= TStatTemplate::kValueColumn))
        requestStats();
}

// Counts are stored as ints, every other metric as a double; "---" where no value can be computed.
QVariant TStatItemModel::computeValue(TAnalysedGroupItem* item, int templateRow, int& metric, QString& missing) const
{
    // Also reports through metric what was computed, from which recalcCell() picks the number
    // format, and through missing why there is no value.
    const QVariant none = tr("---");
    metric = mTemplate->metricAt(templateRow);
    const TRegion* region = mTemplate->regionAt(templateRow);
    const TGate* gate = mTemplate->gateAt(templateRow);
    const quint32 quadrants = quint32(mTemplate->quadrantsAt(templateRow));
    const QString parameter = mTemplate->parameterAt(templateRow);
    // A metric that lacks its parameter or region would be 0, indistinguishable from a value.
    const bool ofParameter = metric == TStatTemplate::kMean || metric == TStatTemplate::kMedian ||
                             metric == TStatTemplate::kPercentCV;
    if (ofParameter || metric == TStatTemplate::kPercent || metric == TStatTemplate::kCount ||
        metric == TStatTemplate::kConcentration)
    {
        // Percent, count and concentration pass an empty parameter name, so for them a lacking
        // parameter is no reason to refuse.
        missing = item->missingInput(ofParameter ? parameter : QString(), region);
        if (!missing.isEmpty())
            return none;
    }
    switch (metric)
    {
    case TStatTemplate::kPercent:
        return item->computePercent(region, quadrants, gate, gate);
    case TStatTemplate::kCount:
    {
        const double count = item->computeCount(region, quadrants, gate);
        const double limit = double(std::numeric_limits<int>::max());
        // The cap comes before the conversion, since a double beyond the int range has no defined
        // int value: 12.7 gives 12 and 3000000000 gives 2147483647.
        return int(std::trunc(std::min(count, limit)));
    }
    case TStatTemplate::kMean:
        return item->computeMean(parameter, region, quadrants, gate, true);
    case TStatTemplate::kMedian:
        // While a protocol runs the median is not computed and its cell shows "---".
        if (mTemplate->liveMode() != 0)
            return none;
        return item->computeMedian(parameter, region, quadrants, gate, true);
    case TStatTemplate::kConcentration:
        return item->computeConcentration(region, quadrants, gate);
    case TStatTemplate::kPercentCV:
        return item->computePercentCV(parameter, region, quadrants, gate);
    // Custom expressions end here as well; recalcCell() lets them through while a protocol runs,
    // and they then show "---".
    default:
        return none;
    }
}

// Computes the row of one run. Quiet is for callers that do many rows and send the signal once at
// the end; otherwise each call would start an expression pass over the whole table.
void TStatItemModel::recalcStats(TAnalysedGroupItem* analysed, bool quiet)
{
    if (!mTemplate)
        return;
    const int row = rowOf(analysed);
    if (row < 0)
        return;
    const bool member = isPooledMember(analysed);
    for (int c = kFixedColumns; c < columnCount(); ++c)
        recalcCell(row, c, analysed, member);
    if (!quiet)
        emit signalStatsRecalculated();
}

// Brings one cell up to date and writes only what differs. Both the synchronous pass and the pass
// in slices end up here.
void TStatItemModel::recalcCell(int row, int column, TAnalysedGroupItem* analysed, bool member)
{
    if (!mTemplate)
        return;
    QStandardItem* cell = item(row, column);
    if (!TStatItem::isOfType(cell, TStatItem::ValueItem))
        return;
    const int templateRows = mTemplate->rowCount();
    const int templateRow = cell->data(TStatItem::kDataRole).toInt();
    // The starting value matters for cells that are not computed, such as those of pooled members:
    // being no concentration, it has their number format removed.
    int metric = TStatTemplate::kCount;
    QVariant value = tr("---");
    QString missing;
    // The stored template row can be out of range when the template lost rows before the columns
    // were rebuilt; the cell then shows "---".
    if (!member && templateRow >= 1 && templateRow < templateRows)
    {
        // Expression cells belong to the expression pass, which writes them only when they change; while
        // a protocol runs that pass does not run, so they show no value rather than a stale one.
        if (mTemplate->metricAt(templateRow) == TStatTemplate::kCustomExpression && mTemplate->liveMode() == 0)
            return;
        value = computeValue(analysed, templateRow, metric, missing);
    }
    // Done before the comparison, because a cell can go on showing "---" while the reason for it
    // changes.
    setMissingInput(cell, missing);
    if (sameValue(cell->data(Qt::DisplayRole), value))
        return;
    cell->setData(value, Qt::DisplayRole);
    const QVariant format = cell->data(TStatItem::kNumberFormatRole);
    // A column may change its metric, so the concentration format is set when needed and otherwise
    // taken away again.
    if (metric == TStatTemplate::kConcentration)
    {
        if (!sameValue(format, QVariant(TStatItem::kConcentrationFormat)))
            cell->setData(TStatItem::kConcentrationFormat, TStatItem::kNumberFormatRole);
    }
    else if (format.isValid())
    {
        cell->setData(QVariant(), TStatItem::kNumberFormatRole);
    }
}

void TStatItemModel::slotRecalcStatsHandler()
{
    // A recalculation in slices under way is done by this one.
    mSlicing = false;
    // Queued continuations carry the token they were made with, so raising it makes those of the
    // abandoned pass do nothing.
    ++mSliceToken;
    if (!mTemplate)
    {
        mStatsRecalcPending = false;
        return;
    }
    // In this mode the table is left as it is and just the template's value column is set to
    // "---".
    if (mTemplate->liveMode() == 2)
    {
        mStatsRecalcPending = false;
        slotUpdateTemplateValues();
        return;
    }
    updateStatHeaders();
    // Rows are done quietly; finishStatsRecalc() then sends one signal for the whole table.
    for (int row = 1; row < rowCount(); ++row)
    {
        if (TAnalysedGroupItem* analysed = rowItem(row))
            recalcStats(analysed, true);
    }
    finishStatsRecalc();
}

// Cells until a slice of the turn is used, then the rest in later turns; while a protocol runs, all at once
// as before. A request meanwhile makes the pass go on round the table until it is back where the request
// found it, so that every cell is computed after the last request and a stream of requests cannot starve it.
void TStatItemModel::slotRecalcStatsInSlices()
{
    if (!mTemplate || mTemplate->liveMode() != 0)
    {
        slotRecalcStatsHandler();
        return;
    }
    TSliceBudget budget(mSliceMs);
    // A continued pass finds the flag set and goes on at the stored row and column; a new one
    // starts at the first statistic of row 1.
    if (!mSlicing)
    {
        mSlicing = true;
        mSlicedRow = 1;
        mSlicedColumn = kFixedColumns;
        mSlicedCellsLeft = slicedCellCount();
        updateStatHeaders();
    }
    while (mSlicedCellsLeft > 0)
    {
        // Reached when a later request has sent the pass round again, or when the table has shrunk
        // between two slices. The headers are renewed too, as the request may have come from a
        // rename.
        if (mSlicedRow >= rowCount())
        {
            mSlicedRow = 1;
            mSlicedColumn = kFixedColumns;
            updateStatHeaders();
            // Without any run row there is nothing to go round, and the loop would not end.
            if (mSlicedRow >= rowCount())
                break;
        }
        TAnalysedGroupItem* analysed = rowItem(mSlicedRow);
        const bool cell = analysed && mSlicedColumn < columnCount();
        // A run whose region words are out of date has them marked a region per step before its cell.
        if (!cell || analysed->refreshRegionWordsStep())
        {
            if (cell)
                recalcCell(mSlicedRow, mSlicedColumn, analysed, isPooledMember(analysed));
            // Positions without a run are counted down as well, since slicedCellCount() counts
            // every row below the flags.
            --mSlicedCellsLeft;
            if (++mSlicedColumn >= columnCount())
            {
                ++mSlicedRow;
                mSlicedColumn = kFixedColumns;
            }
            // A synchronous recalculation inside this one has done it all.
            if (!mSlicing)
                return;
        }
        budget.stepDone();
        if (mSlicedCellsLeft > 0 && budget.spent())
        {
            // The slicing flag alone would not do: after a synchronous recalculation a new pass
            // may be under way, and the old continuation would then run it a second time in
            // parallel.
            const quint64 token = mSliceToken;
            // With the model as context object the call is dropped if the model is destroyed
            // before its turn.
            QMetaObject::invokeMethod(
                this,
                [this, token]
                {
                    if (token == mSliceToken && mSlicing)
                        slotRecalcStatsInSlices();
                },
                Qt::QueuedConnection);
            return;
        }
    }
    mSlicing = false;

    finishStatsRecalc();
}

// Runs a local event loop until the pass in slices is finished. It returns at once when none has
// started, so a request that is still queued is not waited for.
void TStatItemModel::waitForSlices()
{
    // The events handled below may delete the model, so it is watched and not touched again once
    // it is gone.
    QPointer<TStatItemModel> self(this);
    QEventLoop loop;
    connect(this, &TStatItemModel::signalStatsRecalculated, &loop, &QEventLoop::quit);
    // A recalculation that ends without its news (the template gone) is seen at the next look.
    while (self && self->mSlicing)
    {
        // Looks again after 50 ms at the latest. User input is held back meanwhile, so that the
        // user cannot change the table under the waiting caller.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// 4 rows and 6 columns give 3 * 2 = 6 cells. The lower bounds keep an empty table from giving a
// negative count or, from two negatives, a positive one.
int TStatItemModel::slicedCellCount() const
{
    return std::max(0, rowCount() - 1) * std::max(0, columnCount() - kFixedColumns);
}

// Callers make sure there is a template. The second loop bound matters when the template has
// gained rows for which there are no columns yet.
void TStatItemModel::updateStatHeaders()
{
    // The headers follow renames and edits of the template.
    for (int r = 1; r < mTemplate->rowCount() && 3 + r < columnCount(); ++r)
    {
        QStandardItem* header = horizontalHeaderItem(3 + r);
        const QStandardItem* name = mTemplate->item(r, TStatTemplate::kStatNameColumn);
        if (!header)
            continue;
        header->setText(statHeaderText(r));
        header->setData(name ? name->text() : QString(), TStatItem::kDataRole);
    }
    for (int c = 0; c < 3 && c < columnCount(); ++c)
    {
        if (QStandardItem* header = horizontalHeaderItem(c))
            header->setData(QString(), TStatItem::kDataRole);
    }
}

// Rebuilds the lists of well and statistic names before it sends the signal, because the
// expression pass started by the signal finds other wells through rowOfWell().
void TStatItemModel::finishStatsRecalc()
{
    mWellNames.clear();
    mWellRows.clear();
    for (int row = 1; row < rowCount(); ++row)
    {
        TAnalysedGroupItem* analysed = rowItem(row);
        if (!analysed || !mAnalysedGroup)
            continue;
        const TWellLocation well = analysed->wellLocation();
        // Several runs can carry the same well position. The name then stands for the run the
        // group returns for that position, and the others cannot be referred to by well.
        if (mAnalysedGroup->itemAt(well.row(), well.column()) != analysed)
            continue;
        mWellNames.append(well.name());
        mWellRows.insert(well.name().toUpper(), row);
    }
    mStatNames.clear();
    for (int c = kFixedColumns; c < columnCount(); ++c)
    {
        const QStandardItem* header = horizontalHeaderItem(c);
        mStatNames.append(header ? header->data(TStatItem::kDataRole).toString() : QString());
    }
    emit signalStatsRecalculated();
    mStatsRecalcPending = false;
}

void TStatItemModel::setMissingInput(QStandardItem* cell, const QString& missing) const
{
    // An absent reason is stored as an invalid variant and reads back as an empty text, so
    // clearing a cell that has none changes nothing.
    if (cell->data(kMissingInputRole).toString() != missing)
        cell->setData(missing.isEmpty() ? QVariant() : QVariant(missing), kMissingInputRole);
}

// Lists the cells that lack an input, one line each: well A1, statistic S1 and the reason "keyword
// $VOL" give "A1 S1: keyword $VOL".
QStringList TStatItemModel::missingInputs() const
{
    QStringList lines;
    for (int row = 1; row < rowCount(); ++row)
    {
        const TAnalysedGroupItem* analysed = rowItem(row);
        for (int c = kFixedColumns; c < columnCount(); ++c)
        {
            const QStandardItem* cell = item(row, c);
            const QString missing = cell ? cell->data(kMissingInputRole).toString() : QString();
            if (missing.isEmpty())
                continue;
            const QStandardItem* header = horizontalHeaderItem(c);
            const QString stat = header ? header->data(TStatItem::kDataRole).toString() : QString();
            const QString well = analysed ? analysed->wellLocation().name() : QString();
            lines.append(QStringLiteral("%1 %2: %3").arg(well, stat, missing));
        }
    }
    return lines;
}

// Collects what the expressions refer to in double square brackets, each field once regardless of
// case and in the spelling met first. "[[S1]] / [[s1]]" gives the one field S1.
QStringList TStatItemModel::referencedFields() const
{
    static const QRegularExpression reference(QStringLiteral("\\[\\[([^\\[\\]]*)\\]\\]"));
    QStringList fields;
    QSet<QString> upper;
    if (!mTemplate)
        return fields;
    for (const QString& expression : mTemplate->expressions())
    {
        for (auto it = reference.globalMatch(expression); it.hasNext();)
        {
            const QString field = it.next().captured(1);
            if (!field.isEmpty() && !upper.contains(field.toUpper()))
            {
                fields.append(field);
                upper.insert(field.toUpper());
            }
        }
    }
    return fields;
}

// Names go to the evaluator as UTF-8 of the upper-cased text, as the expression does, so any name matches.
QStringList TStatItemModel::addRowVariables(QStringList fields, int row, bool crossWell, Variables& variables) const
{
    // Works on its own copy of the list, strikes off each field it finds in the run and returns
    // the rest, which the caller treats as unknown. Fields of the other kind, own row or other
    // well, are removed up front and so are not reported as unknown.
    for (auto it = fields.begin(); it != fields.end();)
    {
        if ((wellSeparator(*it) >= 0) != crossWell)
            it = fields.erase(it);
        else
            ++it;
    }
    if (fields.isEmpty())
        return fields;
    TAnalysedGroupItem* analysed = rowItem(row);
    // An empty list, not the remaining fields: a row that gets no values has no unknown fields to
    // report either.
    if (!analysed || isPooledMember(analysed))
        return {};
    const QString wellName = analysed->wellLocation().name();
    auto variableName = [&](const QString& field) {
        // Column S1 of well A1 is looked for as "A1:S1" when other wells refer to it, and as "S1"
        // within its own row.
        return crossWell ? tr("%1:%2").arg(wellName, field) : field;
    };
    // Removes every occurrence of the field; true when there was one. Compared upper-cased, as the
    // evaluator sees them.
    auto take = [&](const QString& name) {
        bool found = false;
        const QString upper = name.toUpper();
        for (auto it = fields.begin(); it != fields.end();)
        {
            if (it->toUpper() == upper)
            {
                it = fields.erase(it);
                found = true;
            }
            else
                ++it;
        }
        return found;
    };
    auto add = [&](const QString& name, double value) {
        // The brackets are part of the variable's name, as in "[[A1:S1]]", because the expression
        // is handed over with them.
        variables.emplace_back((QStringLiteral("[[") + name.toUpper() + QStringLiteral("]]")).toUtf8(), value);
    };

    // The order of the sources decides who gets a name: a statistic comes before a keyword, and
    // volume and dilution come last. Once a field is struck off, later sources cannot supply it a
    // second time.
    for (int c = kFixedColumns; c < columnCount() && !fields.isEmpty(); ++c)
    {
        const QStandardItem* header = horizontalHeaderItem(c);
        const QString name = variableName(header ? header->data(TStatItem::kDataRole).toString() : QString());
        if (!take(name))
            continue;
        double number = 0.0;
        if (const QStandardItem* cell = item(row, c); cell && numberOf(cell->data(Qt::DisplayRole), number))
            add(name, number);
    }
    const TRunItem* run = analysed->runItem();
    if (!run)
        return fields;
    for (const QString& keyword : run->keywordNames())
    {
        if (fields.isEmpty())
            break;
        const QString name = variableName(QString::fromLatin1(kFieldKeyword).arg(keyword));
        if (!take(name))
            continue;
        bool ok = false;
        const double number = run->keyword(keyword).toDouble(&ok);
        if (ok)
            add(name, number);
    }
    const QString volume = variableName(QString::fromLatin1(kFieldOriginalVolume));
    if (take(volume))
        add(volume, run->originalVolume());
    const QString dilution = variableName(QString::fromLatin1(kFieldDilution));
    if (take(dilution))
        add(dilution, run->dilutionFactor());
    return fields;
}

void TStatItemModel::slotRecalcExpressionsHandler()
{
    // While a protocol runs the expressions are not evaluated, but the signal is still sent so
    // that the template receives the other values.
    if (mTemplate && mTemplate->liveMode() != 0)
    {
        emit statsUpdated();
        return;
    }
    const QStringList fields = referencedFields();
    QMap<QString, QStringList> byWell;
    for (const QString& field : fields)
    {
        const int colon = wellSeparator(field);
        // Grouping by well means that the row of each well is searched once, however many of its
        // fields are used.
        if (colon >= 0)
            byWell[field.left(colon).toUpper()].append(field);
    }
    Variables crossWell;
    QStringList unknown;
    for (auto it = byWell.cbegin(); it != byWell.cend(); ++it)
    {
        const int row = rowOfWell(it.key());
        // For a well that is not in the table all of its fields are unknown, and they are so for
        // every row.
        unknown += row >= 1 ? addRowVariables(it.value(), row, true, crossWell) : it.value();
    }
    static const QRegularExpression reference(QStringLiteral("\\[\\[([^\\[\\]]*)\\]\\]"));
    const int templateRows = mTemplate ? mTemplate->rowCount() : 0;
    for (int row = 1; row < rowCount(); ++row)
    {
        TAnalysedGroupItem* analysed = rowItem(row);
        const bool member = analysed && isPooledMember(analysed);
        Variables own;
        QStringList unknownHere = unknown;
        // The variables are read before any cell of the row is written, so all expressions of a
        // row work with the same numbers whatever the order of the columns.
        if (analysed)
            unknownHere += addRowVariables(fields, row, false, own);
        // The list points into the two vectors, so neither may grow from here on. It is made anew
        // for each row because the row's own variables are.
        QList<TExpressionVariable*> variables;
        for (TExpressionVariable& variable : crossWell)
            variables.append(&variable);
        for (TExpressionVariable& variable : own)
            variables.append(&variable);
        for (int c = kFixedColumns; c < columnCount(); ++c)
        {
            QStandardItem* cell = item(row, c);
            if (!TStatItem::isOfType(cell, TStatItem::ValueItem))
                continue;
            const int templateRow = cell->data(TStatItem::kDataRole).toInt();
            // Cells of the other metrics belong to the statistics pass and are left alone.
            if (templateRow < 1 || templateRow >= templateRows ||
                mTemplate->metricAt(templateRow) != TStatTemplate::kCustomExpression)
                continue;
            const QString expression = mTemplate->expressionAt(templateRow);
            QVariant value = tr("---");
            QString missing;
            if (!member && !expression.isEmpty())
            {
                // The text is put in upper case like the variable names, which makes references
                // independent of case.
                const TExpressionNode node(expression.toUpper().toUtf8(), variables);
                // An expression that did not parse is not evaluated; it gets the same error value
                // as a failed evaluation and the cell keeps "---".
                const double result = node.hasErrorNode() ? TExpressionNode::kErrorValue : node.value();
                if (result != TExpressionNode::kErrorValue)
                    value = result;
                // A statistic, keyword or field of no value in this run is named; an expression that
                // fails otherwise is the user's to mend.
                for (auto it = reference.globalMatch(expression); it.hasNext() && missing.isEmpty();)
                {
                    const QString field = it.next().captured(1);
                    if (!unknownHere.contains(field, Qt::CaseInsensitive))
                        continue;
                    const qsizetype keyword = field.indexOf(QLatin1String("{KEYWORD:"), 0, Qt::CaseInsensitive);
                    // The 9 is the length of "{KEYWORD:". In "A1:{KEYWORD:$CYT}" it is found at 3,
                    // the text from 12 on is "$CYT}", and without the brace $CYT remains.
                    missing = keyword >= 0 && field.endsWith(QLatin1Char('}'))
                                  ? QStringLiteral("keyword %1").arg(field.mid(keyword + 9).chopped(1))
                                  : QStringLiteral("statistic %1").arg(field);
                }
            }
            // A double means the expression gave a result, and then no reason is kept, even if one
            // of its fields was unknown.
            setMissingInput(cell, value.typeId() == QMetaType::Double ? QString() : missing);
            setValueIfChanged(cell, value);
        }
    }
    // Lowered before the signal, so that a request made by one of its receivers queues a new pass.
    mExpressionsRecalcPending = false;
    emit statsUpdated();
}

// Copies the row of the run the template currently shows into the template's value column. If that
// run is not in the table, the template keeps what it has.
void TStatItemModel::slotUpdateTemplateValues()
{
    if (!mTemplate)
        return;
    TGroupItem* groupItem = mTemplate->groupItem();
    TAnalysedGroupItem* analysed = groupItem ? groupItem->asAnalysedGroupItem() : nullptr;
    const int row = rowOf(analysed);
    if (row < 0)
        return;
    if (mTemplate->liveMode() == 2)
    {
        // In this mode the whole value column is blanked, and texts that already read "---" are
        // not written again.
        for (int r = mTemplate->rowCount() - 1; r >= 1; --r)
        {
            QStandardItem* value = mTemplate->item(r, TStatTemplate::kValueColumn);
            if (value && value->text() != tr("---"))
                value->setText(tr("---"));
        }
        return;
    }
    for (int c = kFixedColumns; c < columnCount(); ++c)
    {
        const QStandardItem* header = horizontalHeaderItem(c);
        const QString name = header ? header->data(TStatItem::kDataRole).toString() : QString();
        // The target row is looked up by name and not taken from the column, as the template's
        // rows may have moved since the columns were built.
        const int templateRow = name.isEmpty() ? -1 : mTemplate->findStat(name);
        QStandardItem* target = templateRow >= 1 ? mTemplate->item(templateRow, TStatTemplate::kValueColumn) : nullptr;
        if (!TStatItem::isStatItem(target))
            continue;
        const QStandardItem* cell = item(row, c);
        const QVariant value = cell ? cell->data(Qt::DisplayRole) : QVariant();
        const QVariant format = cell ? cell->data(TStatItem::kNumberFormatRole) : QVariant();
        // Comparing first matters because each write makes the template report a change to its
        // listeners, this model among them.
        if (!sameValue(target->data(Qt::DisplayRole), value))
            target->setData(value, Qt::DisplayRole);
        if (!sameValue(target->data(TStatItem::kNumberFormatRole), format))
            target->setData(format, TStatItem::kNumberFormatRole);
    }
}

// The short way for a single statistic, taken when the changed run is the one the template shows.
// Here the template row comes from the cell itself, without a search by name.
void TStatItemModel::slotUpdateTemplateStat(const TGroupItem* groupItem, const QString& statName)
{
    if (!mTemplate || !groupItem || groupItem != mTemplate->groupItem())
        return;
    const auto* analysed = qobject_cast<const TAnalysedGroupItem*>(groupItem);
    const int row = rowOf(analysed);
    const int column = findStatColumn(statName);
    const QStandardItem* cell = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    if (!TStatItem::isStatItem(cell))
        return;
    const int templateRow = cell->data(TStatItem::kDataRole).toInt();
    QStandardItem* target = templateRow >= 1 ? mTemplate->item(templateRow, TStatTemplate::kValueColumn) : nullptr;
    if (target)
    {
        target->setData(cell->data(Qt::DisplayRole), Qt::DisplayRole);
        target->setData(cell->data(TStatItem::kNumberFormatRole), TStatItem::kNumberFormatRole);
    }
}
