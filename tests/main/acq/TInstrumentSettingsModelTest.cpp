// The instrument settings table: its header and Show row, the gain, high-calibration and compensation rules
// of the detector names, the other columns, refreshes in place coalesced to one per burst of notifications,
// rebuilds when the group's runs change, and the acquisition session left alone. The view follows.
#include "SettingsTableFixtures.h"

#include "../model/FcsTestFiles.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqSession.h"
#include "acq/TInstrumentSettingsDelegate.h"
#include "acq/TInstrumentSettingsTableView.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/TInstrumentSettingsItem.h"
#include "model/TInstrumentSettingsModel.h"

#include "files/ZarvoRawFormat.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Model = TInstrumentSettingsModel;

// The tests compute with this column layout: 0 to 11 describe the run, 12 to 23 hold the gains, 24
// to 34 the high calibration, 35 to 124 the compensation pairs and 125 to 132 the threshold, flow,
// warning and operator values.
constexpr int kGain = Model::kFirstGainColumn;
// Gain columns by detector.
constexpr int kFsc = kGain, kSsc = kGain + 1, kGrnB = kGain + 6, kYelB = kGain + 7, kRedB = kGain + 8,
              kNirB = kGain + 9, kRedR = kGain + 10, kNirR = kGain + 11;
// High-calibration columns follow the gains without FSC.
int highCalibrationOf(int gainColumn)
{
    // SSC's gain column 13 gives 13 - 12 - 1 + 24 = 24, and NIR-R's column 23 gives 34. FSC must
    // not be passed, as it would land on 23, a gain column.
    return gainColumn - kGain - 1 + Model::kFirstHighCalibrationColumn;
}

// The model queues its refreshes, so changed values show only after events have run. Repeated
// passes also cover events posted while earlier ones are being handled.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A sample group in an analysis tree and its analysed group.
class SettingsTable : public ::testing::Test
{
protected:
    // Every test starts with an empty named group in the tree; runs are added before or after
    // bind(), depending on whether the first fill or a later change is tested.
    void SetUp() override
    {
        source = new TGroup;
        source->setName(0, QStringLiteral("Plate 7"));
        tree.appendTopLevelItem(source);
    }
    // Unbinds the analysed group while the tree and the sample group still exist, before the
    // members are destroyed.
    void TearDown() override { analysed.setGroup(nullptr); }

    // Appends the run, so its position in the group follows the order of the calls. The pairs are
    // parameter names and gain settings. The group takes the run, and the returned pointer is for
    // changing it further.
    TSettingsRun* addRun(const QList<QPair<QString, double>>& parameters)
    {
        auto* run = new TSettingsRun(parameters);
        source->appendChild(run);
        return run;
    }
    // Binding fills the table, and settling afterwards works off pending notifications, so a test
    // can count later ones from a quiet state.
    Model* bind()
    {
        analysed.setGroup(source);
        settle();
        return analysed.settingsModel();
    }
    // Row 0 is the Show row, so the first run is found in row 1.
    QVariant cell(int row, int column) const
    {
        const Model* model = analysed.settingsModel();
        return model->data(model->index(row, column));
    }

    // The tree is declared before the analysed group and is therefore destroyed after it.
    TGroupModel tree;
    TGroup* source = nullptr;
    TAnalysedGroup analysed;
};

TEST(SettingsTableHeader, HeaderLabelsAndTheEmptyTables)
{
    const QStringList labels = Model::headerLabels();
    // 12 run columns, 12 gains, 11 high calibrations, 10 x 9 = 90 compensation pairs and 8 closing
    // columns make 133.
    ASSERT_EQ(labels.size(), 133);
    EXPECT_EQ(labels[0], QStringLiteral("Sample\nNumber"));
    EXPECT_EQ(labels[7], QStringLiteral("Cells/\u00b5L"));
    EXPECT_EQ(labels[12], QStringLiteral("FSC Gain"));
    EXPECT_EQ(labels[23], QStringLiteral("NIR-R"));
    EXPECT_EQ(labels[24], QStringLiteral("High Calibration\nSSC"));
    EXPECT_EQ(labels[34], QStringLiteral("High Calibration\nNIR-R"));
    // The detector behind the percent sign changes slowest: each one takes nine columns, one for
    // every other detector. BLU-V fills 35 to 43, GRN-V starts at 44, and the last pair ends at
    // 124.
    EXPECT_EQ(labels[35], QStringLiteral("GRN-V - %BLU-V"));
    EXPECT_EQ(labels[36], QStringLiteral("YEL-V - %BLU-V"));
    EXPECT_EQ(labels[43], QStringLiteral("NIR-R - %BLU-V"));
    EXPECT_EQ(labels[44], QStringLiteral("BLU-V - %GRN-V"));
    EXPECT_EQ(labels[124], QStringLiteral("RED-R - %NIR-R"));
    EXPECT_EQ(labels[125], QStringLiteral("Threshold\nParameter"));
    EXPECT_EQ(labels[132], QStringLiteral("WorkList"));

    // Without an analysed group: the header only; without a bound group: the Show row too.
    Model empty(nullptr);
    // The Show row comes with the analysed group, not with the model: none here, one row below.
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 133);
    TAnalysedGroup unbound;
    EXPECT_EQ(unbound.settingsModel()->rowCount(), 1);
    EXPECT_EQ(unbound.settingsModel()->parent(), &unbound);
}

TEST_F(SettingsTable, ShowRowHoldsFiftyEightCheckedBoxes)
{
    addRun({{"FSC-HLin", 0}});
    Model* model = bind();
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("Show"));
    for (int c = 0; c < 133; ++c)
    {
        const QStandardItem* show = model->item(0, c);
        // Columns from 58 on have no box at all, so code that reads the Show row must expect a
        // null item there.
        if (c >= 58)
        {
            EXPECT_EQ(show, nullptr) << c;
            continue;
        }
        ASSERT_NE(show, nullptr) << c;
        EXPECT_EQ(show->type(), TInstrumentSettingsItem::ShowCellType);
        EXPECT_EQ(show->checkState(), Qt::Checked);
        EXPECT_TRUE(show->flags() & Qt::ItemIsUserCheckable);
        // The first two boxes exist and are checked but disabled, so a user cannot clear them.
        EXPECT_EQ(bool(show->flags() & Qt::ItemIsEnabled), c >= 2) << c;
        EXPECT_EQ(bool(show->flags() & Qt::ItemIsEditable), c >= 2) << c;
    }
    const QStandardItem* value = model->item(1, 3);
    EXPECT_EQ(value->type(), TInstrumentSettingsItem::DataCellType);
    EXPECT_EQ(value->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A plain QStandardItem clone would lose the item type and its flags, so the class has to
    // supply its own. The copy belongs to no model, and the smart pointer deletes it.
    std::unique_ptr<QStandardItem> copy(value->clone());
    EXPECT_EQ(copy->type(), TInstrumentSettingsItem::DataCellType);
    EXPECT_EQ(copy->flags(), value->flags());
    EXPECT_EQ(copy->data(Qt::DisplayRole), value->data(Qt::DisplayRole));
}

TEST_F(SettingsTable, GainSettingsBecomeGainsClampedFrom1To1024)
{
    // The gain is 2 to the power of setting / 16: 0 gives 1, 16 gives 2 and 160 gives 1024. A
    // setting of 200 would give about 5793 and is cut to 1024.
    TSettingsRun* run = addRun({{"FSC-HLin", 0}, {"SSC-HLin", 16}, {"YEL-B-HLin", 160}, {"RED-B-HLin", 200}});
    // The flag is found by detector and not by the parameter's place in the run: SSC is parameter
    // 1 here, yet flag 3 turns its cell to "No", while RED-B, which is parameter 3, keeps "Yes".
    run->setHighVoltage(3, false); // SSC's own flag
    bind();
    EXPECT_EQ(cell(1, kFsc), QVariant(1.0));
    EXPECT_EQ(cell(1, kSsc), QVariant(2.0));
    EXPECT_EQ(cell(1, kYelB), QVariant(1024.0));
    EXPECT_EQ(cell(1, kRedB), QVariant(1024.0));
    // Detectors the run has no parameter for show dashes rather than a gain of 1, which is what a
    // setting of 0 means.
    for (int c : {kGain + 2, kGain + 3, kGain + 4, kGain + 5, kGrnB, kNirB, kRedR, kNirR})
        EXPECT_EQ(cell(1, c), QVariant(QStringLiteral("---"))) << c;
    // High calibration: what the run reports where a gain is known, else "---".
    EXPECT_EQ(cell(1, highCalibrationOf(kSsc)), QVariant(QStringLiteral("No")));
    EXPECT_EQ(cell(1, highCalibrationOf(kYelB)), QVariant(QStringLiteral("Yes")));
    EXPECT_EQ(cell(1, highCalibrationOf(kRedB)), QVariant(QStringLiteral("Yes")));
    EXPECT_EQ(cell(1, highCalibrationOf(kGrnB)), QVariant(QStringLiteral("---")));
}

// Which detector a parameter name stands for, the first 15 parameters only, the lowest index winning.
TEST_F(SettingsTable, DetectorNameRules)
{
    struct Case
    {
        const char* what;
        QList<QPair<QString, double>> parameters;
        int column;
        QVariant gain;
    };
    // Fifteen fillers take indices 0 to 14, so NIR-R at index 15 is the sixteenth parameter. The
    // shorter list keeps fourteen fillers and puts NIR-R at index 14, the last one that counts.
    QList<QPair<QString, double>> sixteen;
    for (int i = 0; i < 15; ++i)
        sixteen.append({QStringLiteral("P%1").arg(i), 0});
    sixteen.append({QStringLiteral("NIR-R-HLin"), 32});
    QList<QPair<QString, double>> fifteen = sixteen.mid(0, 14);
    fifteen.append({QStringLiteral("NIR-R-HLin"), 32});
    const QVariant none(QStringLiteral("---"));
    // The expected gains follow from the settings: 16 gives 2, 32 gives 4 and 48 gives 8.
    // Different settings in one run, as 32 and 16 for REDV and RED, show which parameter was
    // taken. Dashes mean that the name must not match the column's detector.
    const QList<Case> cases = {
        {"RED-X has no column and is no RED-B", {{"FSC-HLin", 0}, {"RED-X-HLin", 32}}, kRedB, none},
        {"NIR-V has no column and is no NIR-B", {{"FSC-HLin", 0}, {"NIR-V-HLin", 32}}, kNirB, none},
        {"RED2 is RED-R", {{"RED2-HLin", 32}}, kRedR, 4.0},
        {"RED2 is not RED-B", {{"RED2-HLin", 32}}, kRedB, none},
        {"YLW is YEL-B", {{"YLW-HLin", 48}}, kYelB, 8.0},
        {"NI2 is NIR-R", {{"NI2-HLin", 16}}, kNirR, 2.0},
        {"plain GRN is GRN-B", {{"GRN-HLin", 16}}, kGrnB, 2.0},
        // The instruments' own names of the violet detectors are whole names, not parts of blue ones.
        {"REDV is RED-V", {{"REDV-HLin", 32}}, kGain + 5, 4.0},
        {"REDV is not RED-B", {{"REDV-HLin", 32}}, kRedB, none},
        {"GRNV is GRN-V, not GRN-B", {{"GRNV-HLin", 16}}, kGrnB, none},
        {"YELV is YEL-V", {{"YELV-HLin", 48}}, kGain + 4, 8.0},
        {"BLUV is BLU-V", {{"BLUV-HLin", 16}}, kGain + 2, 2.0},
        {"RED beside REDV is RED-B", {{"REDV-HLin", 32}, {"RED-HLin", 16}}, kRedB, 2.0},
        {"an unknown name falls back to its parts", {{"MY-RED-B-X", 16}}, kRedB, 2.0},
        {"the lowest index wins", {{"GRN-B-HLin", 32}, {"GRN-B-HLog", 48}}, kGrnB, 4.0},
        {"a 15th parameter counts", fifteen, kNirR, 4.0},
        {"a 16th parameter does not", sixteen, kNirR, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the group first, so that row 1 belongs to this case's run and not to the one
        // before.
        for (TGroupItem* item : source->groupItems())
            delete item;
        addRun(c.parameters);
        bind();
        EXPECT_EQ(cell(1, c.column), c.gain);
    }
}

TEST_F(SettingsTable, RunColumnsFromTheRunsRecordedValues)
{
    TSettingsRun* run = addRun({{"FSC-HLin", 0}});
    // These values are set before the group is bound, so the first fill reads them and no change
    // notification is needed.
    run->setSampleNumberQuietly(QStringLiteral("17"));
    run->setSampleIdQuietly(QStringLiteral("Donor 4"));
    run->setCounts(5000, 10000);
    // A gate name of blanks counts as no gate, and the table shows "All Events".
    run->setCountGate(QStringLiteral("   "));
    run->setDilutionFactor(2.5);
    run->setOriginalVolume(12.0);
    // The concentration in column 7 is count by volume: 5000 / 20 = 250. The dilution factor of
    // 2.5 does not enter it.
    run->setVolume(20.0);
    // The two values are multiplied for the time column: 300 x 0.1 = 30.
    run->setTimes(300, 0.1);
    run->setDateTime(QStringLiteral("01-JAN-2026"), QStringLiteral("12:34:56"));
    run->setThreshold(QStringLiteral("YEL-B-HLin"), 250);
    // The flow column is the product as well: 5 x 0.5 = 2.5.
    run->setFlow(5.0, 0.5);
    run->setWarnings(800, 3);
    run->setOperator(QStringLiteral("tech"), QStringLiteral("A. Tech"), QStringLiteral("Plate 7.wlx"));
    // An item without a run gets no row but keeps its index.
    source->insertChild(0, new TGroupItem);
    TSettingsRun* second = addRun({{"FSC-HLin", 0}});
    second->setCountGate(QStringLiteral("Live"));
    // Only the "-HLin" ending is cut from a threshold name; "-HLog" stays in the cell, as the last
    // check shows.
    second->setThreshold(QStringLiteral("YEL-B-HLog"), 0);
    // A volume of zero must give a concentration of 0 instead of a division by zero.
    second->setVolume(0.0);
    Model* model = bind();
    ASSERT_EQ(model->rowCount(), 3);
    const QList<QVariant> expected = {QStringLiteral("17"), QStringLiteral("Donor 4"), 5000, 10000,
                                      QStringLiteral("All Events"), 2.5, 12.0, 250.0, 20.0, 30.0,
                                      QStringLiteral("01-JAN-2026"), QStringLiteral("12:34:56")};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(cell(1, c), expected[c]) << c;
    // The role holds the item's index in the group, counting items without a run. The plain item
    // at index 0 moves the runs to 1 and 2; without it they would be 0 and 1 in the same rows.
    EXPECT_EQ(model->item(1, 0)->data(Model::GroupItemIndexRole), QVariant(1));
    EXPECT_EQ(model->item(2, 0)->data(Model::GroupItemIndexRole), QVariant(2));
    const QList<QVariant> tail = {QStringLiteral("YEL-B"), 250, 2.5, 800, 3, QStringLiteral("tech"),
                                  QStringLiteral("A. Tech"), QStringLiteral("Plate 7.wlx")};
    for (int c = 0; c < tail.size(); ++c)
        EXPECT_EQ(cell(1, 125 + c), tail[c]) << 125 + c;
    EXPECT_EQ(cell(2, 4), QVariant(QStringLiteral("Live")));
    EXPECT_EQ(cell(2, 7), QVariant(0.0));
    EXPECT_EQ(cell(2, 125), QVariant(QStringLiteral("YEL-B-HLog")));
}

// A run read from its FCS data set: the keywords reach the table through the run's accessors.
TEST(SettingsTableFromFcs, KeywordsOfADataSetFillTheRow)
{
    // Twelve values for three parameters make four events, which is the count expected in column
    // 2.
    fcstest::DataSet set = fcstest::floatDataSet(
        {"FSC-HLin", "SSC-HLin", "YEL-B-HLin"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {{"$SMNO", "42"}, {"ZRV$SAMPLEID", "Donor 9"}, {"ZRV$TERMCOUNT", "5000"}, {"ZRV$COUNTGATE", "Live"},
         {"ZRV$DILUTIONFACTOR", "2"}, {"ZRV$ORIGINALVOLUME", "25"}, {"$TIMESTEP", "0.01"},
         {"ZRV$TOTALNUMREADINGS", "1000"}, {"ZRV$PUMPSAMPLESPEED", "4"}, {"ZRV$FLOWRATECAL", "0.5"},
         {"$DATE", "19-DEC-2026"}, {"$ETIM", "05:10:00"}, {"$TR", "YEL-B-HLin,300"}, {"ZRV$HIGHCONCTRIGGER", "700"},
         {"ZRV$ERRORCOUNT", "2"}, {"ZRV$USERNAME", "tech"}, {"ZRV$FULLUSERNAME", "A. Tech"},
         {"ZRV$WORKLIST", "Plate 7"}});
    fcstest::BufferSession session(fcstest::buildFile({set}));
    auto* run = new TRunItem;
    // Zero means that the data set was read; otherwise the session's last error is printed, and
    // the test ends before it looks at a half-filled run.
    ASSERT_EQ(run->readDataSet(0, &session), 0) << session.lastError().toStdString();
    session.appendChild(run);
    TAnalysedGroup analysed;
    analysed.setGroup(&session);
    const Model* model = analysed.settingsModel();
    ASSERT_EQ(model->rowCount(), 2);
    auto at = [model](int column) { return model->data(model->index(1, column)); };
    // The derived columns are time 1000 x 0.01 = 10, flow 4 x 0.5 = 2, volume 10 x 2 = 20 and
    // concentration 4 / 20 = 0.2. The threshold keyword is split at its comma into name and level.
    const QList<QPair<int, QVariant>> expected = {
        {0, QStringLiteral("42")}, {1, QStringLiteral("Donor 9")}, {2, 4}, {3, 5000}, {4, QStringLiteral("Live")},
        {5, 2.0}, {6, 25.0}, {7, 4 / 20.0}, {8, 20.0}, {9, 10.0}, {10, QStringLiteral("19-DEC-2026")},
        {11, QStringLiteral("05:10:00")}, {125, QStringLiteral("YEL-B")}, {126, 300}, {127, 2.0}, {128, 700},
        {129, 2}, {130, QStringLiteral("tech")}, {131, QStringLiteral("A. Tech")}, {132, QStringLiteral("Plate 7")}};
    for (const auto& [column, value] : expected)
    {
        // Computed values may differ in the last bits, so doubles are compared with a tolerance
        // and everything else exactly.
        if (value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(at(column).toDouble(), value.toDouble()) << column;
        else
            EXPECT_EQ(at(column), value) << column;
    }
    // The session is a local object, so the analysed group lets go of it while both still exist.
    analysed.setGroup(nullptr);
}

// Listed in the order of the table's compensation detectors, so a channel's number is also its
// parameter index. The tests below use one number for both.
const QList<QPair<QString, double>> kTenChannels = {
    {"BLU-V-HLin", 0}, {"GRN-V-HLin", 0}, {"YEL-V-HLin", 0}, {"RED-V-HLin", 0}, {"GRN-B-HLin", 0},
    {"YEL-B-HLin", 0}, {"RED-B-HLin", 0}, {"NIR-B-HLin", 0}, {"RED-R-HLin", 0}, {"NIR-R-HLin", 0}};

// The plate instrument's own channel names ("REDV" the violet red beside the blue "RED"): every detector's
// gain in its own column, and each compensation channel reading the parameter whose gain that column shows.
TEST_F(SettingsTable, GainsAndCompensationNameTheSameParametersOnTheInstrumentsNames)
{
    QList<QPair<QString, double>> parameters;
    for (const QString& channel : ZarvoRawFormat::ChannelNames(9))
    {
        // The settings cycle through 0, 16, 32 and 48, that is gains 1, 2, 4 and 8. Neighbouring
        // parameters therefore differ, and a column that reads the one beside its own shows a
        // wrong gain.
        if (channel != QLatin1String("UNUSED"))
            parameters.append({channel + QStringLiteral("-HLin"), double(16 * (parameters.size() % 4))});
    }
    addRun(parameters);
    Model* model = bind();
    const QMap<QString, QString> detectorOf = {
        {"BLUV", "BLU-V"}, {"GRNV", "GRN-V"}, {"YELV", "YEL-V"}, {"REDV", "RED-V"}, {"GRN", "GRN-B"},
        {"YLW", "YEL-B"},  {"RED", "RED-B"},  {"NIR", "NIR-B"},  {"RD2", "RED-R"},  {"NI2", "NIR-R"}};
    QMap<QString, int> parameterOf;
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Cuts the five characters of "-HLin", so "REDV-HLin" becomes "REDV". Channels outside the
        // map are skipped but still count in the index.
        const QString channel = parameters[i].first.chopped(5);
        if (detectorOf.contains(channel))
            parameterOf[detectorOf[channel]] = i;
    }
    // Without this check a detector that was not found would be looked up below as parameter 0,
    // since the map's index operator inserts a default.
    ASSERT_EQ(parameterOf.size(), 10);
    const QStringList compensation = {"BLU-V", "GRN-V", "YEL-V", "RED-V", "GRN-B",
                                      "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};
    for (int c = 0; c < compensation.size(); ++c)
    {
        const QString& detector = compensation[c];
        SCOPED_TRACE(detector.toStdString());
        // The ten compensation detectors start after FSC and SSC, hence the 2: BLU-V is column 14
        // and NIR-R column 23.
        const int gainColumn = kGain + 2 + c;
        ASSERT_EQ(model->headerData(gainColumn, Qt::Horizontal).toString(), detector);
        const int parameter = parameterOf[detector];
        EXPECT_EQ(cell(1, gainColumn), QVariant(std::pow(2.0, parameters[parameter].second / 16.0)));
        for (int column = Model::kFirstCompensationColumn; column < Model::kFirstCompensationColumn + 90; ++column)
        {
            const QString header = model->headerData(column, Qt::Horizontal).toString();
            // In a header "X - %Y" the row role holds the parameter of X, the detector being
            // corrected, and the column role that of Y, whose share is subtracted. Each detector
            // is checked in both places.
            if (header.startsWith(detector + QStringLiteral(" - %"))) {
                EXPECT_EQ(model->item(1, column)->data(Model::CompensationRowRole), QVariant(parameter)) << header.toStdString();
            }
            if (header.endsWith(QStringLiteral(" - %") + detector)) {
                EXPECT_EQ(model->item(1, column)->data(Model::CompensationColumnRole), QVariant(parameter)) << header.toStdString();
            }
        }
    }
}

TEST_F(SettingsTable, CompensationCellsShowMinus100TimesTheirCoefficient)
{
    TSettingsRun* run = addRun(kTenChannels);
    QList<std::tuple<int, int, float>> coefficients;
    // Each pair gets its own value, so swapped indices show: (2, 0) is 0.20 and (0, 2) is 0.02.
    // Pairs whose sum divides by 3, such as (1, 2), are left out and stay zero, to test zero
    // against unknown.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (r != c && (r + c) % 3 != 0)
                coefficients.append({r, c, 0.01f * float(r * 10 + c)});
    run->setEventTransform(makeTransform(&analysed, 10, coefficients));
    Model* model = bind();
    EXPECT_EQ(model->eventTransform(), run->eventTransform());
    // Channel order = parameter order here: column 35 + 9y + (x < y ? x : x - 1) is X = x minus % Y = y.
    for (int y = 0; y < 10; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            if (x == y)
                continue;
            // The step of x - 1 closes the gap left by the pair of a detector with itself. For y =
            // 4 and x = 6 this gives 35 + 36 + 5 = 76.
            const int column = 35 + 9 * y + (x < y ? x : x - 1);
            const QStandardItem* comp = model->item(1, column);
            EXPECT_EQ(comp->data(Model::CompensationColumnRole), QVariant(y));
            EXPECT_EQ(comp->data(Model::CompensationRowRole), QVariant(x));
            // The coefficient is read back from the transform because it is stored as a float.
            // Adding 0.0 turns the negative zero from -100 x 0 into a plain 0.
            const double expected = -100.0 * double(run->eventTransform()->coefficient(x, y)) + 0.0;
            // A zero coefficient is known too: 0, never "---".
            EXPECT_EQ(comp->data(Qt::DisplayRole), QVariant(expected)) << column;
        }
    }
    // Column 124 is x = 8, y = 9 with a coefficient of 0.89, so it must not be zero. This guards
    // against a table and a transform that agree only because both are empty.
    EXPECT_NE(cell(1, 124), QVariant(0.0));
}

// The companion's compensation push reads the same cells: every pair of the ten channels, once each, in the
// table's column order.
TEST_F(SettingsTable, TheLinkPushWalksEveryCompensationCellOfTheTable)
{
    TSettingsRun* run = addRun(kTenChannels);
    run->setEventTransform(makeTransform(&analysed, 10, {{1, 0, 0.05f}}));
    Model* model = bind();
    QList<QPoint> expected;
    // The point's first number is the detector behind the percent sign and its second the
    // corrected one, so the list starts with (0, 1), (0, 2), which are columns 35 and 36.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (x != y)
                expected.append(QPoint(y, x));
    EXPECT_EQ(TAcqManager::compensationCells(model, 1), expected);
}

TEST_F(SettingsTable, ChannelsARunLacksKeepTheirDashes)
{
    // RED-X only: RED-B has no parameter; no transform: every cell keeps "---".
    addRun({{"GRN-B-HLin", 0}, {"RED-X-HLin", 0}});
    Model* model = bind();
    // The run has no transform, so even pairs whose two detectors exist would have no coefficient
    // to show.
    for (int c = Model::kFirstCompensationColumn; c <= Model::kLastCompensationColumn; ++c)
        EXPECT_EQ(cell(1, c), QVariant(QStringLiteral("---"))) << c;
    // "RED-B - %GRN-B": Y = GRN-B (channel 4) is parameter 0, X = RED-B (channel 6) none.
    const QStandardItem* redFromGreen = model->item(1, 35 + 9 * 4 + 5);
    // Confirms the computed column, 35 + 36 + 5 = 76, before its roles are read.
    ASSERT_EQ(model->headerData(35 + 9 * 4 + 5, Qt::Horizontal).toString(), QStringLiteral("RED-B - %GRN-B"));
    EXPECT_EQ(redFromGreen->data(Model::CompensationColumnRole), QVariant(0));
    // The index -1 marks a detector without a parameter. Code that reads the role must test for it
    // before using it as an index.
    EXPECT_EQ(redFromGreen->data(Model::CompensationRowRole), QVariant(-1));
}

TEST_F(SettingsTable, OneRefreshPerBurstOfNotifications)
{
    TSettingsRun* run = addRun(kTenChannels);
    run->setEventTransform(makeTransform(&analysed, 10, {{1, 0, 0.2f}}));
    Model* model = bind();
    // Kept to tell the two kinds of update apart: a refresh in place leaves this item where it is,
    // a rebuild would replace it.
    const QStandardItem* firstCell = model->item(1, 0);
    // What a view hears: the changes made while the model is not filling.
    QList<QPair<QModelIndex, QModelIndex>> changes;
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [&changes, model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // Setting single cells emits the same signal, so changes made during a
                         // fill are left out and only the closing one is counted.
                         if (!model->isFilling())
                             changes.append({topLeft, bottomRight});
                     });
    QSignalSpy queued(model, &Model::signalGroupChanged);
    // Tree edits, a compensation change and direct calls within one pass of the event loop.
    run->setSampleId(QStringLiteral("Renamed"));
    // This change and the ones around it reach the model by different routes: the run's setters,
    // the transform's signal and the slot called directly. They must all end in the same single
    // refresh.
    run->setDilutionFactor(4.0);
    run->eventTransform()->setCoefficient(1, 0, 0.3f);
    emit run->eventTransform()->signalCompensationChanged();
    for (int i = 0; i < 5; ++i)
        model->slotGroupChanged();
    // The first notification of the burst emits the signal and the others find the refresh already
    // pending. No events have run yet, so the cell still shows the old name.
    EXPECT_EQ(queued.count(), 1);
    EXPECT_NE(cell(1, 1), QVariant(QStringLiteral("Renamed")));
    settle();
    // One change over the whole table, values refreshed in place, rows not rebuilt.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0].first, model->index(0, 0));
    // The range runs from the Show row to the last column of the only run, so one signal covers
    // the table.
    EXPECT_EQ(changes[0].second, model->index(1, 132));
    EXPECT_EQ(model->item(1, 0), firstCell);
    EXPECT_EQ(cell(1, 1), QVariant(QStringLiteral("Renamed")));
    EXPECT_EQ(cell(1, 5), QVariant(4.0));
    // Computed from the float 0.3f and not from 0.3, because the stored coefficient carries the
    // float's rounding.
    EXPECT_DOUBLE_EQ(cell(1, 35 + 9 * 0 + 0).toDouble(), -100.0 * double(0.3f));
    EXPECT_FALSE(model->isGroupChangePending());
    EXPECT_FALSE(model->isRefreshNeeded());
    // Nothing pending: a refresh without a fill or notification changes nothing.
    model->item(1, 1)->setData(QStringLiteral("stale"), Qt::DisplayRole);
    // The planted text stays, which shows that the refresh returns early when no change is
    // waiting.
    model->refreshValues();
    EXPECT_EQ(cell(1, 1), QVariant(QStringLiteral("stale")));
}

TEST_F(SettingsTable, AddingARunRebuildsAndTheAcquisitionSessionIsLeftAlone)
{
    addRun({{"FSC-HLin", 0}});
    Model* model = bind();
    ASSERT_EQ(model->rowCount(), 2);
    addRun({{"FSC-HLin", 16}});
    // The new run shows up at once, without settling: a changed number of runs rebuilds the rows
    // directly, while changed values wait for the queue.
    emit source->signalGroupChanged();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(cell(2, kFsc), QVariant(2.0));

    TAcqSession live(nullptr);
    // The acquisition session is refused as a source: rows and group stay as they were, and the
    // signal sent below still reaches the model.
    model->fillRows(&live);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->group(), source);
    // Still following the sample group.
    addRun({{"FSC-HLin", 32}});
    emit source->signalGroupChanged();
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(SettingsTable, TheViewAppliesTheShowRowAndFallsBackToItsDefaultTable)
{
    addRun({{"FSC-HLin", 0}});
    addRun({{"FSC-HLin", 0}});
    // Created with new because the test deletes it further down while the view still shows its
    // model.
    auto* other = new TAnalysedGroup;
    other->setGroup(source);
    TInstrumentSettingsTableView view;
    EXPECT_EQ(view.instrumentModel(), view.defaultModel());
    view.setInstrumentModel(other->settingsModel());
    settle();
    EXPECT_EQ(view.instrumentModel(), other->settingsModel());
    EXPECT_EQ(view.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("  "));
    EXPECT_EQ(view.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("Show"));

    // A cleared box hides its column once the set-up is hidden; columns from 58 on are never touched.
    other->settingsModel()->item(0, 5)->setCheckState(Qt::Unchecked);
    // Hidden by hand, as column 60 has no box in the Show row. It has to stay hidden through both
    // calls below.
    view.setColumnHidden(60, true);
    // True hides the set-up: the Show row goes, and with it each column whose box is cleared.
    // False brings both back, whatever the boxes say.
    view.applySetupVisibility(true);
    EXPECT_TRUE(view.isRowHidden(0));
    EXPECT_TRUE(view.isColumnHidden(5));
    EXPECT_FALSE(view.isColumnHidden(6));
    view.applySetupVisibility(false);
    EXPECT_FALSE(view.isRowHidden(0));
    EXPECT_FALSE(view.isColumnHidden(5));
    EXPECT_TRUE(view.isColumnHidden(60));

    // The Show row stays on top.
    view.verticalHeader()->setSectionsMovable(true);
    // Tries to drag the Show row down to the third place; the view must put it back on top.
    view.verticalHeader()->moveSection(0, 2);
    EXPECT_EQ(view.verticalHeader()->visualIndex(0), 0);
    // The other way to displace it: moving a run's row to the top would push the Show row to place
    // 1.
    view.verticalHeader()->moveSection(2, 0);
    EXPECT_EQ(view.verticalHeader()->visualIndex(0), 0);

    auto* delegate = qobject_cast<TInstrumentSettingsDelegate*>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->model(), other->settingsModel());
    // The model goes with its analysed group, so the view and its delegate must both change to the
    // default model, or they would keep a dangling pointer. The default table has no group and
    // hence no rows.
    delete other;
    EXPECT_EQ(view.instrumentModel(), view.defaultModel());
    EXPECT_EQ(delegate->model(), view.defaultModel());
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST(SettingsTableView, AnyOtherModelIsAProgrammingError)
{
    // The block runs in a child process that must end with this message on its error output. View
    // and model are created inside it, so the test process itself goes on.
    EXPECT_DEATH(
        {
            TInstrumentSettingsTableView view;
            QStandardItemModel other;
            view.setModel(&other);
        },
        "TInstrumentSettingsTableView::setModel - illegal model");
}
} // namespace
