// The statistics table of an analysed group: its layout, the values and types of its cells, the coalesced
// recalculation, pools, live modes, the acquisition row and how it follows template edits.
#include "StatTableFixture.h"

#include "acq/TAcqSession.h"

#include <QSignalSpy>

#include <algorithm>
#include <vector>

TEST_F(StatTable, HasTheShowRowFourFixedColumnsAndOneRowPerRun)
{
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 4);
    const char* headers[] = {" Well ", " Sample ID ", " Date ", " Run Stats "};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(table->headerData(c, Qt::Horizontal).toString(), headers[c]);
        const QStandardItem* flag = table->item(0, c);
        ASSERT_TRUE(TStatItem::isOfType(flag, TStatItem::ShowFlagItem));
        EXPECT_EQ(flag->checkState(), Qt::Checked);
        EXPECT_EQ(bool(flag->flags() & Qt::ItemIsEditable), c >= 2);
        EXPECT_EQ(bool(flag->flags() & Qt::ItemIsEnabled), c >= 2);
    }
    EXPECT_EQ(table->headerData(0, Qt::Vertical).toString(), "Show");
    const char* wells[] = {"A01", "A02", "B01"};
    for (int row = 1; row <= 3; ++row)
    {
        EXPECT_EQ(table->headerData(row, Qt::Vertical).toString(), QString::number(row));
        EXPECT_EQ(table->rowItem(row), items[row - 1]);
        EXPECT_EQ(table->rowOf(items[row - 1]), row);
        EXPECT_TRUE(TStatItem::isOfType(table->item(row, 0), TStatItem::WellItem));
        EXPECT_EQ(table->item(row, 0)->text(), wells[row - 1]);
        EXPECT_EQ(table->item(row, 1)->text(), QStringLiteral("Donor %1").arg(row));
        EXPECT_TRUE(TStatItem::isOfType(table->item(row, 2), TStatItem::DateItem));
        EXPECT_EQ(table->item(row, 2)->text(), QString()) << "a run without $DATE has no date";
        EXPECT_TRUE(TStatItem::isOfType(table->item(row, 3), TStatItem::RunStatsItem));
        EXPECT_EQ(table->item(row, 3)->data(TStatItem::kDataRole).toInt(), row - 1);
    }
    EXPECT_EQ(table->rowItem(0), nullptr);
    EXPECT_EQ(table->rowOf(nullptr), -1);
    EXPECT_EQ(table->findStatColumn(QString()), -1);
    EXPECT_FALSE(value(0, QStringLiteral("nothing")).isValid());

    // A model without analysed group stays empty.
    TStatItemModel lone;
    EXPECT_EQ(lone.rowCount(), 0);
    lone.setTemplate(&stats());
    lone.slotRecalcStatsSynchronously();
    EXPECT_EQ(lone.rowCount(), 0);
    EXPECT_EQ(lone.rowOf(items[0]), -1);
}

// The Date column is the day the run was acquired, in the table's MM.dd.yyyy, whatever the file's form.
TEST_F(StatTable, TheDateColumnShowsTheAcquisitionsDate)
{
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"28-DEC-2026 ", "12.28.2026"}, // this suite's writers leave a blank behind
        {"03-Feb-1999", "02.03.1999"},
        {"05-jan-98", "01.05.1998"},    // FCS 2.0's two-digit year
        {"2024-07-09", "07.09.2024"},
        {"31-FEB-2020", "31-FEB-2020"}, // no such day: shown as stored
        {"yesterday", "yesterday"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        runs[1]->setAcquisitionDate(QString::fromLatin1(c.stored));
        table->setGroup(&group);
        ASSERT_EQ(table->rowItem(2), items[1]);
        EXPECT_EQ(table->item(2, 2)->text(), QString::fromLatin1(c.shown)) << c.stored;
    }
}

TEST_F(StatTable, StatColumnsNameTheStatMetricRegionGateAndUnits)
{
    // The Show flag of the template's Value column is copied when the columns are built.
    stats().item(0, TStatTemplate::kValueColumn)->setCheckState(Qt::Unchecked);
    add(QStringLiteral("M1"), TStatTemplate::kMean, m.r1, m.g1, QStringLiteral("GRN-B-HLin"));
    add(QStringLiteral("P"), TStatTemplate::kPercent, m.r1);
    add(QStringLiteral("C"), TStatTemplate::kCount);
    settle();
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->headerData(4, Qt::Horizontal).toString(), "M1\nMean\nfor R1\ngated by G1");
    EXPECT_EQ(table->headerData(5, Qt::Horizontal).toString(), "P\nPercent\nfor R1\n (%) ");
    EXPECT_EQ(table->headerData(6, Qt::Horizontal).toString(), "C\nCount");
    EXPECT_EQ(table->findStatColumn(QStringLiteral("m1")), 4);
    EXPECT_EQ(table->findStatColumn(QStringLiteral("C")), 6);
    EXPECT_EQ(table->statList(), QStringList({"M1", "P", "C"}));
    EXPECT_EQ(table->wellNames(), QStringList({"A01", "A02", "B01"}));
    for (int c = 4; c < 7; ++c)
    {
        EXPECT_TRUE(TStatItem::isOfType(table->item(0, c), TStatItem::ShowFlagItem));
        EXPECT_EQ(table->item(0, c)->checkState(), Qt::Unchecked);
        for (int row = 1; row < 4; ++row)
        {
            ASSERT_TRUE(TStatItem::isOfType(table->item(row, c), TStatItem::ValueItem));
            EXPECT_EQ(table->item(row, c)->data(TStatItem::kDataRole).toInt(), c - 3);
        }
    }
    EXPECT_EQ(table->headerData(2, Qt::Horizontal, TStatItem::kDataRole).toString(), QString());
}

// Each metric by the run data model's routines; counts as ints, the rest as doubles.
TEST_F(StatTable, CellsHoldEachMetricsValueWithItsType)
{
    add(QStringLiteral("P"), TStatTemplate::kPercent, m.r1);
    add(QStringLiteral("C"), TStatTemplate::kCount);
    add(QStringLiteral("CR"), TStatTemplate::kCount, m.r1);
    add(QStringLiteral("M"), TStatTemplate::kMean, m.r1, nullptr, QStringLiteral("GRN-B-HLin"));
    add(QStringLiteral("LM"), TStatTemplate::kMean, m.r1, nullptr, QStringLiteral("GRN-B-HLog"));
    add(QStringLiteral("D"), TStatTemplate::kMedian, nullptr, nullptr, QStringLiteral("GRN-B-HLin"));
    add(QStringLiteral("K"), TStatTemplate::kConcentration, m.r1);
    add(QStringLiteral("V"), TStatTemplate::kPercentCV, m.r1, nullptr, QStringLiteral("GRN-B-HLin"));
    settle();
    for (int k = 0; k < 3; ++k)
    {
        const int n = events(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(value(k, "P").metaType(), QMetaType::fromType<double>());
        EXPECT_DOUBLE_EQ(value(k, "P").toDouble(), 50.0 * 100.0 / n);
        EXPECT_EQ(value(k, "C").metaType(), QMetaType::fromType<int>());
        EXPECT_EQ(value(k, "C").toInt(), n);
        EXPECT_EQ(value(k, "CR").toInt(), 50);
        EXPECT_DOUBLE_EQ(value(k, "M").toDouble(), 49.0 + k);
        double logSum = 0.0;
        for (int e = 0; e < 50; ++e)
            logSum += double(float(std::log10(1.0 + e)));
        EXPECT_NEAR(value(k, "LM").toDouble(), std::pow(10.0, logSum / 50.0), 1e-9 * value(k, "LM").toDouble());
        EXPECT_DOUBLE_EQ(value(k, "D").toDouble(), 2.0 * (n / 2) + k); // the value at index n/2
        EXPECT_DOUBLE_EQ(value(k, "K").toDouble(), 50.0 * 1000.0 / (20.0 + k));
        double mean = 49.0 + k, squares = 0.0;
        for (int e = 0; e < 50; ++e)
            squares += (2.0 * e + k - mean) * (2.0 * e + k - mean);
        EXPECT_NEAR(value(k, "V").toDouble(), std::sqrt(squares / 49.0) / mean * 100.0, 1e-9);
        const int row = table->rowOf(items[k]);
        EXPECT_EQ(table->item(row, table->findStatColumn("K"))->data(TStatItem::kNumberFormatRole).toInt(), 3);
        EXPECT_FALSE(table->item(row, table->findStatColumn("M"))->data(TStatItem::kNumberFormatRole).isValid());
    }
    EXPECT_EQ(table->valueAt(QStringLiteral("a02"), QStringLiteral("c")).toInt(), events(1));
    EXPECT_FALSE(table->valueAt(QStringLiteral("H12"), QStringLiteral("C")).isValid());

    // Concentration to Mean: the format role goes with the next change of value.
    const int row = stats().findStat(QStringLiteral("K"));
    QStandardItem* metric = stats().item(row, TStatTemplate::kMetricColumn);
    metric->setText(QStringLiteral("Mean"));
    metric->setData(TStatTemplate::kMean, TStatItem::kDataRole);
    stats().item(row, TStatTemplate::kParameterColumn)->setData(QStringLiteral("GRN-B-HLin"), TStatItem::kDataRole);
    settle();
    const QStandardItem* cell = table->item(1, table->findStatColumn("K"));
    EXPECT_DOUBLE_EQ(cell->data(Qt::DisplayRole).toDouble(), 49.0);
    EXPECT_FALSE(cell->data(TStatItem::kNumberFormatRole).isValid());
}

// The same number in another type is a change: Count 100 turned into Percent 100.0 is written.
TEST_F(StatTable, ACellIsWrittenOnlyWhenItsValueOrTypeChanges)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    add(QStringLiteral("M"), TStatTemplate::kMean, m.r1, nullptr, QStringLiteral("FSC-HLin"));
    settle();
    ASSERT_EQ(value(0, "C"), QVariant(100));

    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    table->slotRecalcStatsSynchronously();
    EXPECT_EQ(changed.count(), 0);

    QStandardItem* metric = stats().item(1, TStatTemplate::kMetricColumn);
    metric->setText(QStringLiteral("Percent"));
    metric->setData(TStatTemplate::kPercent, TStatItem::kDataRole);
    settle();
    EXPECT_EQ(value(0, "C").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(value(0, "C").toDouble(), 100.0);
}

// One cell per turn: the cells left by a turn are served by the next ones, a request part-way (the region
// moved) has every cell computed again after it, and the end is announced once with the values of one
// synchronous pass.
TEST_F(StatTable, ARecalculationInSlicesEndsWithTheValuesOfOnePass)
{
    add(QStringLiteral("CR"), TStatTemplate::kCount, m.r1);
    add(QStringLiteral("M"), TStatTemplate::kMean, m.r1, nullptr, QStringLiteral("GRN-B-HLin"));
    settle();
    table->setSliceMs(0);
    QSignalSpy recalculated(table, &TStatItemModel::signalStatsRecalculated);
    auto serve = [this](int turns)
    {
        for (int i = 0; i < turns && (i == 0 || table->isRecalculatingInSlices()); ++i)
            QCoreApplication::sendPostedEvents(table, QEvent::MetaCall);
    };
    m.r1->x1 = 20.0;
    group.slotRegionChanged();
    table->slotRecalcStats();
    serve(3);
    ASSERT_TRUE(table->isRecalculatingInSlices());
    EXPECT_EQ(recalculated.count(), 0);
    EXPECT_EQ(value(0, "CR").toInt(), 20);
    EXPECT_EQ(value(2, "CR").toInt(), 50);

    m.r1->x1 = 10.0;
    group.slotRegionChanged();
    table->slotRecalcStats();
    serve(1000);
    EXPECT_FALSE(table->isRecalculatingInSlices());
    EXPECT_EQ(recalculated.count(), 1);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(value(k, "CR").toInt(), 10);
        EXPECT_DOUBLE_EQ(value(k, "M").toDouble(), 9.0 + k);
    }
    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    table->slotRecalcStatsSynchronously();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(StatTable, ManyRequestsInOnePassComputeOnce)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    settle();
    QSignalSpy recalculated(table, &TStatItemModel::signalStatsRecalculated);
    QSignalSpy updated(table, &TStatItemModel::statsUpdated);
    for (int i = 0; i < 20; ++i)
    {
        table->slotRecalcStats();
        table->slotRecalcExpressions();
        emit m.method.signalMethodChanged();
        stats().item(1, 0)->setText(QStringLiteral("C%1").arg(i)); // a rename asks too
    }
    EXPECT_EQ(recalculated.count(), 0);
    settle();
    EXPECT_EQ(recalculated.count(), 1);
    // The expression pass after the full one, and the one asked for: both announce the values.
    EXPECT_EQ(updated.count(), 2);
    EXPECT_EQ(table->headerData(4, Qt::Horizontal).toString(), "C19\nCount");
    EXPECT_EQ(table->statList(), QStringList({"C19"}));
    settle();
    EXPECT_EQ(recalculated.count(), 1);

    // One row at a time, for the acquisition's end.
    recalculated.clear();
    table->recalcStats(items[1], false);
    table->recalcStats(items[1], true);
    table->recalcStats(nullptr, false);
    EXPECT_EQ(recalculated.count(), 1);
}

TEST_F(StatTable, TemplateEditsRebuildOrRecalculateAsTheyNeed)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[C]]+1"));
    settle();
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    QSignalSpy statRequests(table, &TStatItemModel::signalStatRecalcRequest);
    QSignalSpy expressionRequests(table, &TStatItemModel::signalExpressionsRecalcRequest);

    // The Value column is written back, never a reason to compute.
    stats().item(1, TStatTemplate::kValueColumn)->setText(QStringLiteral("7"));
    EXPECT_EQ(statRequests.count(), 0);
    EXPECT_EQ(resets.count(), 0);

    // An expression edit rebuilds the columns.
    stats().item(2, TStatTemplate::kExpressionColumn)->setData(QStringLiteral("[[C]]+2"), TStatItem::kDataRole);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(statRequests.count(), 1);
    settle();

    // A metric turned into a stat empties the row's expression and asks for an expression pass.
    statRequests.clear();
    QStandardItem* metric = stats().item(2, TStatTemplate::kMetricColumn);
    metric->setData(TStatTemplate::kCount, TStatItem::kDataRole);
    EXPECT_EQ(stats().expressionAt(2), QString());
    EXPECT_EQ(stats().item(2, TStatTemplate::kExpressionColumn)->text(), QString());
    EXPECT_EQ(expressionRequests.count(), 1);
    EXPECT_EQ(statRequests.count(), 1);
    settle();

    // A batch of stats rebuilds nothing before it is complete.
    QList<int> templateRowsAtReset;
    QObject watcher;
    QObject::connect(table, &QAbstractItemModel::modelReset, &watcher,
                     [&] { templateRowsAtReset.append(stats().rowCount()); });
    stats().addStats({"A", "B", "D"}, {1, 1, 1}, {"", "", ""}, nullptr, nullptr, {}, -1);
    ASSERT_FALSE(templateRowsAtReset.isEmpty());
    for (int rows : templateRowsAtReset)
        EXPECT_EQ(rows, 6);
    EXPECT_EQ(table->columnCount(), 3 + 6);
    settle();
    EXPECT_EQ(table->valueAt(items[2], QStringLiteral("D")).toInt(), events(2));

    // Deleting a stat drops its column; values of the others stay until the next calculation.
    stats().deleteStat(QStringLiteral("A"));
    EXPECT_EQ(table->findStatColumn(QStringLiteral("A")), -1);
    EXPECT_EQ(table->valueAt(items[2], QStringLiteral("D")).toInt(), events(2));
}

// Pool members show "---" in every stat column; the head covers all runs of its pool.
TEST_F(StatTable, PooledMembersShowNoValueAndTheHeadCoversThePool)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("2+3"));
    items[0]->setPoolMembers({items[0], items[2]});
    table->slotRecalcStats();
    settle();
    EXPECT_EQ(value(0, "C").toInt(), events(0) + events(2));
    EXPECT_EQ(value(0, "E").toDouble(), 5.0);
    EXPECT_EQ(value(1, "C").toInt(), events(1));
    EXPECT_EQ(value(2, "C"), QVariant(QStringLiteral("---")));
    EXPECT_EQ(value(2, "E"), QVariant(QStringLiteral("---")));
}

// Mode 1: no median and no expressions; mode 2: nothing computed, the template shows "---".
TEST_F(StatTable, LiveModesLimitWhatIsComputed)
{
    add(QStringLiteral("C"), TStatTemplate::kCount, m.r1);
    add(QStringLiteral("D"), TStatTemplate::kMedian, nullptr, nullptr, QStringLiteral("FSC-HLin"));
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[C]]*2"));
    stats().setGroupItem(items[1]);
    settle();
    ASSERT_EQ(value(1, "E").toDouble(), 100.0);
    EXPECT_EQ(stats().item(1, TStatTemplate::kValueColumn)->data(Qt::DisplayRole), QVariant(50));

    stats().setLiveMode(1);
    runs[1]->fill(10, [](int e, int) { return float(e); });
    items[1]->markRegionsDirty(true);
    table->slotRecalcStats();
    settle();
    EXPECT_EQ(value(1, "C").toInt(), 10);
    EXPECT_EQ(value(1, "D"), QVariant(QStringLiteral("---")));
    // Not evaluated while a protocol runs: no value rather than one computed from the old count.
    EXPECT_EQ(value(1, "E"), QVariant(QStringLiteral("---")));

    QSignalSpy recalculated(table, &TStatItemModel::signalStatsRecalculated);
    stats().setLiveMode(2);
    runs[1]->fill(4, [](int e, int) { return float(e); });
    items[1]->markRegionsDirty(true);
    table->slotRecalcStats();
    settle();
    EXPECT_EQ(recalculated.count(), 0);
    EXPECT_EQ(value(1, "C").toInt(), 10); // the last values stay
    for (int r = 1; r < stats().rowCount(); ++r)
        EXPECT_EQ(stats().item(r, TStatTemplate::kValueColumn)->text(), "---") << r;

    stats().setLiveMode(0);
    settle();
    EXPECT_EQ(value(1, "C").toInt(), 4);
    EXPECT_EQ(value(1, "E").toDouble(), 8.0);
    EXPECT_EQ(stats().item(3, TStatTemplate::kValueColumn)->data(Qt::DisplayRole).toDouble(), 8.0);
}

// The template's Value column shows the values of its current run, with their number format.
TEST_F(StatTable, TheTemplateShowsTheValuesOfItsCurrentRun)
{
    add(QStringLiteral("K"), TStatTemplate::kConcentration, m.r1);
    settle();
    stats().setGroupItem(items[2]);
    const QStandardItem* shown = stats().item(1, TStatTemplate::kValueColumn);
    EXPECT_DOUBLE_EQ(shown->data(Qt::DisplayRole).toDouble(), 50.0 * 1000.0 / 22.0);
    EXPECT_EQ(shown->data(TStatItem::kNumberFormatRole).toInt(), 3);
    stats().item(1, TStatTemplate::kValueColumn)->setText(QStringLiteral("x"));
    table->slotUpdateTemplateStat(items[2], QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(shown->data(Qt::DisplayRole).toDouble(), 50.0 * 1000.0 / 22.0);
    // Not the current item: nothing is copied.
    stats().item(1, TStatTemplate::kValueColumn)->setText(QStringLiteral("x"));
    table->slotUpdateTemplateStat(items[1], QStringLiteral("K"));
    EXPECT_EQ(shown->text(), "x");
}

// A gate that the gate manager deletes reads as none: the stat counts ungated, the header names no gate.
TEST_F(StatTable, AStatWhoseGateWasDeletedCountsUngated)
{
    add(QStringLiteral("G"), TStatTemplate::kCount, nullptr, m.g1);
    settle();
    EXPECT_EQ(value(0, "G").toInt(), 50);
    EXPECT_EQ(table->headerData(4, Qt::Horizontal).toString(), "G\nCount\ngated by G1");
    m.method.gateManager()->setGate(new TGate, 0);
    table->slotRecalcStats();
    settle();
    EXPECT_EQ(value(0, "G").toInt(), events(0));
    EXPECT_EQ(table->headerData(4, Qt::Horizontal).toString(), "G\nCount");
}

TEST_F(StatTable, TheAcquisitionSessionGivesOneCurrentAcquisitionRow)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    TAcqSession session(nullptr);
    TAnalysedGroup live;
    live.setAnalysisMethod(&m.method);
    live.setGroup(&session);
    live.rebuildItems();
    TStatItemModel* model = live.statModel();
    ASSERT_EQ(model->group(), &session);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(1, 0)->text(), "---");
    EXPECT_EQ(model->item(1, 1)->text(), "<Current Acquisition>");
    EXPECT_TRUE(TStatItem::isOfType(model->item(1, 2), TStatItem::DateItem));
    EXPECT_EQ(model->item(1, 3), nullptr);
    EXPECT_EQ(model->rowItem(1), live.analysedItems().value(0));
    EXPECT_EQ(model->columnCount(), 5);
    live.setGroup(nullptr);
    live.setAnalysisMethod(nullptr);
}

// Of two runs in one well only the one the group gives for the well is reachable by its name.
TEST_F(StatTable, TwoRunsInOneWellRegisterTheGroupsOne)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    auto* extra = new TTestRun;
    extra->setRow(0);
    extra->setColumn(0);
    extra->fill(7, [](int e, int) { return float(e); });
    mSource.appendChild(extra);
    group.rebuildItems();
    settle();
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->wellNames(), QStringList({"A01", "A02", "B01"}));
    EXPECT_EQ(table->rowOfWell(QStringLiteral("a01")), 1);
    EXPECT_EQ(table->valueAt(QStringLiteral("A01"), QStringLiteral("C")).toInt(), events(0));
    EXPECT_EQ(table->valueAt(group.analysedItems().value(3), QStringLiteral("C")).toInt(), 7);
}

TEST_F(StatTable, DestroyedTemplatesAndItemsAreForgotten)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    settle();
    TAnalysedGroupItem* second = items[1];
    delete second;
    EXPECT_EQ(table->rowItem(2), nullptr);
    EXPECT_EQ(table->rowOf(items[2]), 3);
    table->slotRecalcStatsSynchronously();

    TStatItemModel* other = new TStatItemModel(&group);
    auto* own = new TStatTemplate;
    own->addStat(QStringLiteral("X"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    other->setTemplate(own);
    EXPECT_EQ(other->columnCount(), 5);
    delete own;
    EXPECT_EQ(other->statTemplate(), nullptr);
    EXPECT_EQ(other->columnCount(), 4);
    EXPECT_EQ(other->rowCount(), 3);
    settle();
    delete other;
}

TEST_F(StatTable, SampleNamesFollowEdits)
{
    runs[0]->setSampleId(QStringLiteral("Renamed"));
    table->slotUpdateSampleName(items[0]);
    EXPECT_EQ(table->item(1, 1)->text(), "Renamed");
    table->slotUpdateSampleName(runs[1]); // a run is no row
    EXPECT_EQ(table->item(2, 1)->text(), "Donor 2");
}

// What a run lacks gives "---", not 0, and the table names it: a parameter, a region's parameter, a
// statistic an expression reads. Counts without region and values of present names are unaffected.
TEST_F(StatTable, CellsOfWhatARunLacksShowNoValueAndNameIt)
{
    auto* r2 = new TTestRectRegion(QStringLiteral("NOPE-HLin"), QStringLiteral("GRN-B-HLin"), 0.0, 50.0, -1e9, 1e9);
    r2->setName(QStringLiteral("R2"));
    m.method.regionManager()->setRegion(r2, 1);
    add(QStringLiteral("M"), TStatTemplate::kMean, nullptr, nullptr, QStringLiteral("FSC-H"));
    add(QStringLiteral("D"), TStatTemplate::kMedian, m.r1, nullptr, QStringLiteral("FSC-HLin"));
    add(QStringLiteral("V"), TStatTemplate::kPercentCV, nullptr, nullptr, QStringLiteral("NOPE-HLog"));
    add(QStringLiteral("Q"), TStatTemplate::kCount, r2);
    add(QStringLiteral("N"), TStatTemplate::kCount);
    add(QStringLiteral("X"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[CD41]]*2"));
    add(QStringLiteral("Y"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[N]]*2"));
    settle();
    const QVariant none = QVariant(QStringLiteral("---"));
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        for (const char* stat : {"M", "V", "Q", "X"})
            EXPECT_EQ(value(k, QLatin1String(stat)), none) << stat;
        EXPECT_DOUBLE_EQ(value(k, "D").toDouble(), 25.0);
        EXPECT_EQ(value(k, "N").toInt(), events(k));
        EXPECT_DOUBLE_EQ(value(k, "Y").toDouble(), 2.0 * events(k));
    }
    const QStringList missing = table->missingInputs();
    for (const char* well : {"A01", "A02", "B01"})
    {
        for (const QString& what : {QStringLiteral("M: parameter FSC-H"), QStringLiteral("V: parameter NOPE-HLog"),
                                    QStringLiteral("Q: parameter NOPE-HLin of region R2"),
                                    QStringLiteral("X: statistic CD41")})
            EXPECT_TRUE(missing.contains(QLatin1String(well) + QLatin1Char(' ') + what)) << missing.join('\n').toStdString();
    }
    EXPECT_EQ(missing.size(), 12);
}
