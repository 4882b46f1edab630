/*
 * Fills a table with the recording conditions of a group's runs and keeps the cells that can
 * change later up to date. A fill rebuilds the header, the Show row and the run rows, leaving
 * dashes in the compensation cells but storing in them which parameters they need. Their numbers
 * come from a queued refresh, which also rereads sample ID, dilution factor and original volume.
 * The group's own signal leads to a new fill, whereas changes in its tree model or of the
 * compensation lead only to a refresh, and one pending flag merges those that arrive before it
 * runs.
 */
#include "model/TInstrumentSettingsModel.h"

#include "kit/TObjectTreeModel.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TInstrumentSettingsItem.h"
#include "model/TRunItem.h"

#include <QRegularExpression>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace
{
using Item = TInstrumentSettingsItem;
using Model = TInstrumentSettingsModel;

// Only the first 15 parameters name detectors; they are visited from the last of them down, so that a
// lower-indexed parameter overwrites a higher one.
constexpr int kLastDetectorParameter = 14;

// Places in the row that fillRow() appends and headerLabels() names. refreshValues() writes by
// these numbers, so moving a column means changing all three.
constexpr int kColumnSampleNumber = 0;
constexpr int kColumnSampleId = 1;
constexpr int kColumnDilution = 5;
constexpr int kColumnOriginalVolume = 6;

bool containsAny(const QString& name, std::initializer_list<const char*> patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&name](const char* p) { return name.contains(QLatin1String(p)); });
}

// The detector a parameter name stands for: its place among the twelve gain columns, -1 for a detector
// without a column (NIR-V, RED-X), -2 for none. The channel's whole name decides first, as the table's
// own ("RED-B") or as an instrument gives it ("REDV" is the violet red, "RED" the blue one); only a name
// neither knows is matched by its parts, the first match deciding.
int gainDetectorOf(const QString& name)
{
    if (name.isEmpty())
        return -2;
    // Drops a measurement suffix: "RED-B-HLin" becomes "RED-B" and "FSC-ALog" becomes "FSC", while
    // a plain "RED-B" stays as it is.
    static const QRegularExpression kMeasurement(QStringLiteral("-[A-Z]?L(?:in|og)$"));
    const QString channel = QString(name).remove(kMeasurement);
    static const struct
    {
        const char* channel;
        int detector;
    } wholeNames[] = {
        {"FSC", 0},    {"SSC", 1},    {"BLU-V", 2}, {"BLUV", 2},  {"GRN-V", 3}, {"GRNV", 3}, {"YEL-V", 4},
        {"YELV", 4},   {"RED-V", 5},  {"REDV", 5},  {"NIR-V", -1}, {"NIRV", -1}, {"RED-X", -1}, {"REDX", -1},
        {"GRN-B", 6},  {"GRN", 6},    {"YEL-B", 7}, {"YEL", 7},   {"YLW", 7},   {"RED-B", 8}, {"RED", 8},
        {"NIR-B", 9},  {"NIR", 9},    {"RED-R", 10}, {"RED2", 10}, {"RD2", 10}, {"NIR-R", 11}, {"NIR2", 11},
        {"NI2", 11},
    };
    for (const auto& whole : wholeNames)
    {
        if (channel == QLatin1String(whole.channel))
            return whole.detector;
    }
    struct Rule
    {
        std::initializer_list<const char*> patterns;
        int detector;
    };
    // The order matters because the patterns are substrings: "RED2" contains "RED", so the rule
    // for detector 10 stands before the one for 8, and the violet names stand before the plain
    // "GRN", "YEL", "RED" and "NIR".
    static const Rule rules[] = {
        {{"FSC"}, 0},
        {{"SSC"}, 1},
        {{"BLU-V"}, 2},
        {{"GRN-V"}, 3},
        {{"YEL-V"}, 4},
        {{"RED-V"}, 5},
        {{"NIR-V"}, -1},
        {{"RED-X"}, -1},
        {{"GRN-B", "GRN"}, 6},
        {{"YEL-B", "YEL", "YLW"}, 7},
        {{"RED-R", "RED2", "RD2"}, 10},
        {{"NIR-R", "NIR2", "NI2"}, 11},
        {{"RED-B", "RED"}, 8},
        {{"NIR-B", "NIR"}, 9},
    };
    for (const Rule& rule : rules)
    {
        if (containsAny(name, rule.patterns))
            return rule.detector;
    }
    return -2;
}

// The channel numbers the run's high-calibration query takes, for the gain columns SSC to NIR-R.
constexpr std::array<int, 11> kHighCalibrationChannels = {3, 12, 7, 8, 9, 2, 0, 1, 4, 5, 6};

// Indexed by the detector number that gainDetectorOf() returns, so the order here, in its tables
// and in the gain columns has to stay the same.
const char* const kGainNames[12] = {"FSC Gain", "SSC",   "BLU-V", "GRN-V", "YEL-V", "RED-V",
                                    "GRN-B",    "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};
// The gain names without the first two: compensation channel 0 is detector 2, channel 9 is
// detector 11.
const char* const kCompensationNames[Model::kCompensationChannelCount] = {
    "BLU-V", "GRN-V", "YEL-V", "RED-V", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};

// Per compensation channel, the run parameter it reads (-1 none): the detector of each parameter as the
// gain columns find it, the lowest-indexed parameter of a detector winning, so that the table's gains and
// its compensation always name the same parameter.
std::array<int, Model::kCompensationChannelCount> compensationParameters(const TRunItem& run)
{
    std::array<int, Model::kCompensationChannelCount> index;
    // A channel whose detector the run lacks keeps -1, and refreshValues() then leaves its cells
    // at the dashes.
    index.fill(-1);
    // The gain columns from BLU-V on are the compensation channels in their order.
    constexpr int kFirstCompensationGain = 2;
    for (int i = std::min(run.parameterCount(), kLastDetectorParameter); i >= 0; --i)
    {
        const int detector = gainDetectorOf(run.parameter(i).name);
        // GRN-B is detector 6 and so fills entry 4. FSC, SSC and the negative results lie below 2
        // and are skipped.
        if (detector >= kFirstCompensationGain)
            index[size_t(detector - kFirstCompensationGain)] = i;
    }
    return index;
}

// The value keeps its QVariant type instead of becoming text, because refreshValues() tells a
// number from the dashes by that type.
QStandardItem* cell(const QVariant& value)
{
    auto* item = new Item(Item::DataCellType);
    item->setData(value, Qt::DisplayRole);
    return item;
}

const QString& dashes()
{
    static const QString text = QStringLiteral("---");
    return text;
}
} // namespace

TInstrumentSettingsModel::TInstrumentSettingsModel(TAnalysedGroup* analysedGroup)
    : QStandardItemModel(analysedGroup)
    , mAnalysedGroup(analysedGroup)
{
    // Queued, so the handler runs from the event loop, after the code that reported the change has
    // returned. The connection has to exist before fillRows() below, which already emits the
    // signal.
    connect(this, &TInstrumentSettingsModel::signalGroupChanged, this,
            &TInstrumentSettingsModel::slotGroupChangedHandler, Qt::QueuedConnection);
    buildHeader();
    if (analysedGroup)
        fillRows(analysedGroup->sourceGroup());
}

TAnalysedGroup* TInstrumentSettingsModel::analysedGroup() const
{
    return mAnalysedGroup;
}

TGroup* TInstrumentSettingsModel::group() const
{
    return mGroup;
}

CZarvoEventTransform2* TInstrumentSettingsModel::eventTransform() const
{
    return mEventTransform;
}

QStringList TInstrumentSettingsModel::headerLabels()
{
    QStringList labels = {tr("Sample\nNumber"),
                          tr("Sample ID"),
                          tr("Number\nof\nEvents"),
                          tr(" Termination\nCount"),
                          tr("Count\nGate"),
                          tr("Dilution\nFactor"),
                          tr("Original\nVolume"),
                          tr("Cells/\u00b5L"),
                          tr(" Total\nVolume (\u00b5L)"),
                          tr("Acquisition\nTime (s)"),
                          tr("Date of\nAcquisition"),
                          tr("Time of\nAcquisition")};
    for (const char* name : kGainNames)
        labels << tr(name);
    // Starts at 1 because FSC has no high calibration column.
    for (int d = 1; d < 12; ++d)
        labels << tr("High Calibration\n%1").arg(tr(kGainNames[d]));
    // Ten channels without the diagonal give 90 columns, 35 to 124. With y as the outer loop the
    // first label is "GRN-V - %BLU-V" and the second "YEL-V - %BLU-V"; fillRow() must nest its
    // loops the same way.
    for (int y = 0; y < kCompensationChannelCount; ++y)
    {
        for (int x = 0; x < kCompensationChannelCount; ++x)
        {
            if (x != y)
                labels << tr("%1 - %%2").arg(tr(kCompensationNames[x]), tr(kCompensationNames[y]));
        }
    }
    labels << tr("Threshold\nParameter") << tr("Threshold\nValue") << tr("Flow Rate\n(\u00b5L/s)")
           << tr("High Concentration\nWarning Trigger") << tr("# of Errors\n& Warnings") << tr("User\nLogin Name")
           << tr("User\nFull Name") << tr("WorkList");
    return labels;
}

void TInstrumentSettingsModel::buildHeader()
{
    // Removes the rows along with the headers, so the Show row and the run rows have to be built
    // again afterwards.
    clear();
    // The 133 labels also give the model its column count.
    setHorizontalHeaderLabels(headerLabels());
}

void TInstrumentSettingsModel::buildShowRow()
{
    QList<QStandardItem*> row;
    row.reserve(kShowColumnCount);
    // Columns from 58 on get no item in row 0, so item(0, c) is null there.
    for (int c = 0; c < kShowColumnCount; ++c)
    {
        auto* item = new Item(Item::ShowCellType);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
        // The sample number and ID always show.
        if (c <= kColumnSampleId)
            item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsEnabled));
        row << item;
    }
    insertRow(0, row);
    setVerticalHeaderItem(0, new QStandardItem(tr("Show")));
}

// Drops the connections from the present sources to this table. It finds the group through mGroup,
// so fillRows() has to call it before storing the new group; otherwise the old one would go on
// triggering fills, and a repeated fill of the same group would connect it twice.
void TInstrumentSettingsModel::disconnectSources()
{
    if (mEventTransform)
        disconnect(mEventTransform, nullptr, this, nullptr);
    mEventTransform = nullptr;
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    if (mTreeModel)
        disconnect(mTreeModel, nullptr, this, nullptr);
    mTreeModel = nullptr;
}

void TInstrumentSettingsModel::fillRows(TGroup* group)
{
    // The acquisition in progress (its session, of the acquisition layer above): the table keeps the runs
    // it shows.
    if (group && group->inherits("TAcqSession"))
        return;
    // Readable through isFilling(), so that a listener can tell cells written here from other
    // changes.
    mIsFilling = true;
    buildHeader();
    buildShowRow();
    disconnectSources();
    mGroup = group;
    if (group)
    {
        connect(group, &TGroup::signalGroupChanged, this, &TInstrumentSettingsModel::slotUpdateGroup);
        mTreeModel = group->model();
        if (mTreeModel)
            connect(mTreeModel, &QAbstractItemModel::dataChanged, this, &TInstrumentSettingsModel::slotGroupChanged);
        const QList<TGroupItem*> items = group->groupItems();
        for (int k = 0; k < items.size(); ++k)
        {
            TGroupItem* item = items[k];
            TRunItem* run = item ? item->runItem() : nullptr;
            if (!run)
                continue;
            // k counts group items, not rows: for the items run, no run, run, the rows 1 and 2
            // store the indexes 0 and 2.
            fillRow(k, *run);
            // The first run that has a transform supplies it for the whole table; refreshValues()
            // computes the compensation of the other rows from it too.
            if (!mEventTransform && run->eventTransform())
            {
                mEventTransform = run->eventTransform();
                connect(mEventTransform, &CZarvoEventTransform2::signalCompensationChanged, this,
                        &TInstrumentSettingsModel::slotGroupChanged);
            }
        }
    }
    mRefreshNeeded = true;
    mIsFilling = false;
    // The new rows still show dashes for compensation, so a refresh is queued, unless one is
    // already waiting, which will then cover these rows.
    if (!mGroupChangePending)
    {
        mGroupChangePending = true;
        emit signalGroupChanged();
    }
}

void TInstrumentSettingsModel::fillRow(int groupItemIndex, const TRunItem& run)
{
    // Cells are appended strictly in the order of headerLabels(), since only its position ties a
    // value to its column.
    QList<QStandardItem*> row;
    row.reserve(kColumnCount);
    QStandardItem* number = cell(run.sampleNumber());
    number->setData(groupItemIndex, GroupItemIndexRole);
    row << number << cell(run.sampleId()) << cell(run.eventCount()) << cell(run.terminationCount());
    const QString gate = run.countGate().trimmed();
    row << cell(gate.isEmpty() ? tr("All Events") : gate) << cell(run.dilutionFactor()) << cell(run.originalVolume());
    const double volume = run.acquiredVolume();
    // Events per volume: 5000 events in 50 µL give 100. A volume of 0 shows 0 instead of being
    // divided by.
    row << cell(volume == 0.0 ? 0.0 : run.eventCount() / volume) << cell(volume)
        << cell(run.totalReadings() * run.timeStep()) << cell(run.acquisitionDate()) << cell(run.acquisitionTime());

    std::array<QVariant, 12> gains;
    gains.fill(dashes());
    for (int i = std::min(run.parameterCount(), kLastDetectorParameter); i >= 0; --i)
    {
        const TParamInfo info = run.parameter(i);
        const int detector = gainDetectorOf(info.name);
        if (detector < 0)
            continue;
        // Every 16 steps double the shown factor: a setting of 0 shows 1, 32 shows 4 and the upper
        // bound of 160 shows 1024.
        const double setting = std::clamp(info.gain, 0.0, 160.0);
        gains[size_t(detector)] = std::pow(2.0, setting * 0.0625);
    }
    for (const QVariant& gain : gains)
        row << cell(gain);
    // The channel list starts with SSC, so detector d reads entry d - 1.
    for (int d = 1; d < 12; ++d)
    {
        // A gain that still holds the dashes means the run has no such detector, so there is
        // neither a yes nor a no to show.
        if (gains[size_t(d)].typeId() != QMetaType::Double)
            row << cell(dashes());
        else
            row << cell(run.isHighVoltageSet(kHighCalibrationChannels[size_t(d - 1)]) ? tr("Yes") : tr("No"));
    }

    const auto parameters = compensationParameters(run);
    for (int y = 0; y < kCompensationChannelCount; ++y)
    {
        for (int x = 0; x < kCompensationChannelCount; ++x)
        {
            if (x == y)
                continue;
            QStandardItem* compensation = cell(dashes());
            // Only parameter indexes are stored here; refreshValues() turns them into a
            // percentage. The cell under "GRN-V - %BLU-V" keeps the parameter of BLU-V as its
            // matrix column and that of GRN-V as its matrix row.
            compensation->setData(parameters[size_t(y)], CompensationColumnRole);
            compensation->setData(parameters[size_t(x)], CompensationRowRole);
            row << compensation;
        }
    }

    // "RED-B-HLin" is shown as "RED-B"; a name with another ending stays whole.
    QString threshold = run.thresholdParameterName();
    if (threshold.endsWith(QLatin1String("-HLin")))
        threshold.remove(QStringLiteral("-HLin"));
    row << cell(threshold) << cell(run.thresholdValue()) << cell(run.capillaryRunSpeed() * run.flowRateCalibration())
        << cell(run.highConcentrationTrigger()) << cell(run.errorCount()) << cell(run.userName())
        << cell(run.fullUserName()) << cell(run.worklistName());
    appendRow(row);
}

void TInstrumentSettingsModel::refreshValues()
{
    if (!mRefreshNeeded || !mGroup)
        return;
    // Goes back to its former value on every way out of the method.
    const QScopedValueRollback<bool> filling(mIsFilling, true);
    const QList<TGroupItem*> items = mGroup->groupItems();
    CZarvoEventTransform2* transform = mEventTransform;
    // Row 0 holds the check boxes and belongs to no run.
    for (int row = 1; row < rowCount(); ++row)
    {
        QStandardItem* first = item(row, kColumnSampleNumber);
        const int k = first ? first->data(GroupItemIndexRole).toInt() : -1;
        // The stored index may point past the end if the group has shrunk since the fill; such a
        // row keeps its old values.
        TRunItem* run = k >= 0 && k < items.size() && items[k] ? items[k]->runItem() : nullptr;
        if (!run)
            continue;
        item(row, kColumnSampleId)->setData(run->sampleId(), Qt::DisplayRole);
        item(row, kColumnDilution)->setData(run->dilutionFactor(), Qt::DisplayRole);
        item(row, kColumnOriginalVolume)->setData(run->originalVolume(), Qt::DisplayRole);
        if (!transform)
            continue;
        for (int c = kFirstCompensationColumn; c <= kLastCompensationColumn; ++c)
        {
            QStandardItem* compensation = item(row, c);
            // The indexes were found for this row's own run, so the same column may read different
            // coefficients in different rows. A coefficient of -0.25 is shown as 25.
            const int matrixColumn = compensation->data(CompensationColumnRole).toInt();
            const int matrixRow = compensation->data(CompensationRowRole).toInt();
            // The run lacks one of the two detectors, so the dashes stay.
            if (matrixColumn < 0 || matrixRow < 0)
                continue;
            // Plus 0 turns the -0 of a zero coefficient into 0.
            const double value = -100.0 * double(transform->coefficient(matrixRow, matrixColumn)) + 0.0;
            // A cell still showing "---" takes its first number even when that is 0.
            const QVariant current = compensation->data(Qt::DisplayRole);
            if (current.typeId() != QMetaType::Double || current.toDouble() != value)
                compensation->setData(value, Qt::DisplayRole);
        }
    }
    mRefreshNeeded = false;
}

// Asks the analysed group for its source again, which may by now be another group than mGroup.
void TInstrumentSettingsModel::slotUpdateGroup()
{
    if (mAnalysedGroup)
        fillRows(mAnalysedGroup->sourceGroup());
}

void TInstrumentSettingsModel::slotGroupChanged()
{
    // Ten notifications before the event loop runs give one refresh: the first sets the flag and
    // the other nine return here.
    if (mGroupChangePending)
        return;
    mGroupChangePending = true;
    emit signalGroupChanged();
}

void TInstrumentSettingsModel::slotGroupChangedHandler()
{
    // The flag has to be set before the signal is emitted, as fillRows() and slotGroupChanged()
    // do; without it the signal has no effect.
    if (!mGroupChangePending)
        return;
    mRefreshNeeded = true;
    refreshValues();
    // Announces the whole table, including cells that the refresh did not write.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Cleared last: a slotGroupChanged() call made during the refresh or by a listener of
    // dataChanged still finds the flag set and queues nothing, so the table does not keep
    // triggering itself.
    mGroupChangePending = false;
}
