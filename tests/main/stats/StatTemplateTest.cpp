// The statistics template: its cells, the rows stats and expressions get, unique names, quadrants,
// deletions, copies for another method, and the references to regions and gates.
#include "StatFixtures.h"

#include "model/TGroup.h"
#include "model/TGroupItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// The list is kept by hand for the first test, which expects the same starting flags from an item
// of each type; a new item type is covered there once it is added here.
const int kAllTypes[] = {TStatItem::WellItem,      TStatItem::SampleIdItem, TStatItem::DateItem,
                         TStatItem::RunStatsItem,  TStatItem::StatNameItem, TStatItem::ValueItem,
                         TStatItem::UnitsItem,     TStatItem::MarkerItem,   TStatItem::QuadItem,
                         TStatItem::ParameterItem, TStatItem::GateItem,     TStatItem::MetricItem,
                         TStatItem::ShowFlagItem,  TStatItem::ExpressionItem};

// Takes the arguments a QSignalSpy recorded for dataChanged: entry 0 is the top left index, entry
// 1 the bottom right. They are compared with the model's size at the time of the call, so this has
// to run before rows come or go again.
bool isWholeTable(const QList<QVariant>& arguments, const QAbstractItemModel& model)
{
    const auto topLeft = arguments[0].value<QModelIndex>();
    const auto bottomRight = arguments[1].value<QModelIndex>();
    return topLeft == model.index(0, 0) && bottomRight == model.index(model.rowCount() - 1, model.columnCount() - 1);
}
} // namespace

TEST(StatItem, FreshItemsAreSelectableAndEnabledAndClonesKeepTypeDataAndFlags)
{
    for (int type : kAllTypes)
    {
        TStatItem item(type);
        EXPECT_EQ(item.type(), type);
        // A plain QStandardItem also starts out editable and open to drag and drop. The exact
        // comparison shows that TStatItem narrows those flags; testing single bits would not.
        EXPECT_EQ(item.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled) << type;
    }
    TStatMethod m;
    TStatItem marker(TStatItem::MarkerItem, QStringLiteral("R1"));
    marker.setData(TStatItem::objectValue(m.r1), TStatItem::kDataRole);
    // These flags differ from a fresh item's, so a clone that merely built a new item of the same
    // type would fail the comparison of flags below.
    marker.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // clone() hands ownership of the new item to the caller, and no model takes this one, so the
    // pointer has to free it.
    std::unique_ptr<QStandardItem> copy(marker.clone());
    EXPECT_EQ(copy->type(), TStatItem::MarkerItem);
    EXPECT_TRUE(TStatItem::isStatItem(copy.get()));
    EXPECT_EQ(copy->text(), "R1");
    EXPECT_EQ(copy->flags(), marker.flags());
    // The region pointer travels in kDataRole. Asking the same item for a gate gives null, so the
    // kind of the stored object is checked, not just its presence.
    EXPECT_EQ(TStatItem::regionOf(copy.get()), m.r1);
    EXPECT_EQ(TStatItem::gateOf(copy.get()), nullptr);
}

TEST(StatTemplate, StartsWithNineColumnsAndTheShowRow)
{
    // Without a method the template still builds its columns and row 0, which holds the show
    // flags. Stats therefore start at row 1, an offset the row numbers in the other tests count
    // on.
    TStatTemplate t;
    EXPECT_EQ(t.method(), nullptr);
    ASSERT_EQ(t.columnCount(), 9);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.headerData(0, Qt::Horizontal).toString(), " Stat Name ");
    EXPECT_EQ(t.headerData(8, Qt::Horizontal).toString(), " Expression ");
    EXPECT_EQ(t.headerData(0, Qt::Vertical).toString(), "Show");
    EXPECT_EQ(TStatTemplate::columnKeys().join(','), "StatName,Value,Metric,Units,MarkerName,Quad,Parameter,Gate,Expression");
    for (int c = 0; c < 9; ++c)
    {
        const QStandardItem* flag = t.item(0, c);
        ASSERT_TRUE(TStatItem::isOfType(flag, TStatItem::ShowFlagItem));
        EXPECT_EQ(flag->checkState(), Qt::Checked);
        EXPECT_TRUE(flag->flags() & Qt::ItemIsUserCheckable);
        // The flags of columns 0 and 1, the stat name and its value, are checkable but disabled,
        // so a user cannot uncheck them in a view and those columns stay shown.
        EXPECT_EQ(bool(flag->flags() & Qt::ItemIsEnabled), c >= 2) << c;
        EXPECT_EQ(bool(flag->flags() & Qt::ItemIsEditable), c >= 2) << c;
        EXPECT_TRUE(t.isColumnShown(c));
        EXPECT_EQ(t.visualIndexOf(c), c);
    }
    // There are columns 0 to 8 only; a column past the last reads as visual index 0.
    EXPECT_EQ(t.visualIndexOf(9), 0);

    // The first stat of an emptied model brings the Show row back and lands in row 1.
    t.clear();
    t.addStat(QStringLiteral("C"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.headerData(0, Qt::Vertical).toString(), "Show");
    EXPECT_EQ(t.headerData(1, Qt::Vertical).toString(), " ");
    EXPECT_EQ(t.findStat(QStringLiteral("C")), 1);
}

// What each metric code writes: the metric name, units, parameter and the marker and gate texts.
TEST(StatTemplate, EachMetricWritesItsNameUnitsParameterMarkerAndGate)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    // The last member says whether the metric works on one parameter: codes 2, 3 and 5 keep the
    // name passed in, the others leave the cell empty.
    const struct
    {
        int code;
        const char* metric;
        const char* units;
        bool parameter;
    } cases[] = {{0, "Percent", "%", false},      {1, "Count", "", false},       {2, "Mean", "", true},
                 {3, "Median", "", true},         {4, "Concentration", "cells/mL", false},
                 {5, "% CV", "%", true},          {6, "Custom Expression", "", false}};
    for (const auto& c : cases)
    {
        const QString name = QStringLiteral("S%1").arg(c.code);
        // The arguments are name, region, gate, parameter, metric code, quadrant list, a flag,
        // expression and a last number; with -1 there, rows appear in the order of the calls.
        // Every code gets the same parameter here, so a metric that takes none has to drop it.
        t.addStat(name, nullptr, nullptr, QStringLiteral("GRN-B-HLog"), c.code, {}, false, QString(), -1);
        // Row 0 is the Show row, so an added stat is found at 1 or beyond, while a name that is
        // not found gives -1.
        const int row = t.findStat(name);
        ASSERT_GE(row, 1) << c.code;
        EXPECT_EQ(t.item(row, 2)->text(), c.metric);
        EXPECT_EQ(t.item(row, 2)->data(TStatItem::kDataRole).toInt(), c.code);
        EXPECT_EQ(t.item(row, 3)->text(), c.units);
        EXPECT_EQ(t.item(row, 6)->text(), c.parameter ? "GRN-B-HLog" : "");
        EXPECT_EQ(t.parameterAt(row), c.parameter ? "GRN-B-HLog" : "");
        // A null region and a null gate are spelled out as "All Events" and "Ungated". An
        // expression has neither, and its two cells stay empty.
        EXPECT_EQ(t.item(row, 4)->text(), c.code == 6 ? "" : "All Events");
        EXPECT_EQ(t.item(row, 7)->text(), c.code == 6 ? "" : "Ungated");
        EXPECT_EQ(t.isExpressionRow(row), c.code == 6);
        // Nothing has set a value yet, and statText then equals the units alone: "%" for code 0,
        // an empty text for code 1.
        EXPECT_EQ(t.statText(name), c.units);
        for (int col = 0; col < 9; ++col)
            EXPECT_TRUE(TStatItem::isStatItem(t.item(row, col))) << col;
    }
    // Codes outside 0 to 6 add no row.
    const int rows = t.rowCount();
    t.addStat(QStringLiteral("X"), nullptr, nullptr, QString(), 7, {}, false, QString(), -1);
    t.addStat(QStringLiteral("Y"), nullptr, nullptr, QString(), -1, {}, false, QString(), -1);
    EXPECT_EQ(t.rowCount(), rows);

    // A stat on a region and gate names them and keeps the region's parameters.
    t.addStat(QStringLiteral("M"), m.r1, m.g1, QStringLiteral("FSC-HLin"), TStatTemplate::kMean, {}, false, QString(), -1);
    const int row = t.findStat(QStringLiteral("M"));
    EXPECT_EQ(t.item(row, 4)->text(), "R1");
    EXPECT_EQ(t.item(row, 7)->text(), "G1");
    EXPECT_EQ(t.regionAt(row), m.r1);
    EXPECT_EQ(t.gateAt(row), m.g1);
    // The kind is 2 for r1, a region on two parameters; the quadrant region q1 gives 3 in a later
    // test.
    EXPECT_EQ(t.regionKindAt(row), 2);
    EXPECT_EQ(t.item(row, 6)->data(TStatItem::kItemRole).toString(), "FSC-HLin");
    EXPECT_EQ(t.item(row, 6)->data(TStatItem::kYParameterRole).toString(), "GRN-B-HLin");
    // r1 has no quadrants to choose from, so its Quad cell is neither enabled nor editable, unlike
    // the cells in the rows of a quadrant region.
    EXPECT_EQ(t.item(row, 5)->flags(), Qt::ItemIsSelectable);
    EXPECT_EQ(t.statNames().size(), t.rowCount() - 1);
    EXPECT_EQ(t.statMetric(QStringLiteral("m")), TStatTemplate::kMean);
    // The lookup ignores case, as "m" found "M" above. An unknown name gives 0, which is also the
    // code of Percent, so the result alone does not tell whether the stat exists; hasStat does.
    EXPECT_EQ(t.statMetric(QStringLiteral("nothing")), 0);
}

// A new name that is taken, or that starts another, gets the number of names it starts; the number then
// rises while a stat has that name, ignoring case.
TEST(StatTemplate, NamesAreMadeDistinctWithoutCollisions)
{
    // With "Mean" and "Mean2" present, a new "Mean" starts two names, which gives "Mean2"; that is
    // taken, so the number rises to "Mean3". "CD4" beside "CD45" starts one name and becomes
    // "CD41", although "CD4" itself was free.
    const struct
    {
        QStringList present;
        const char* added;
        const char* expected;
    } cases[] = {
        {{}, "Mean", "Mean"},
        {{"Mean"}, "Mean", "Mean1"},
        {{"Mean", "Mean1"}, "Mean", "Mean2"},
        {{"Mean", "Mean2"}, "Mean", "Mean3"},
        {{"Mean", "Mean2", "Mean3"}, "MEAN", "MEAN4"},
        {{"CD45"}, "CD4", "CD41"},
        {{"CD45", "CD41"}, "CD4", "CD42"},
        {{"mean"}, "Mean", "Mean1"},
        {{"Count"}, "Mean", "Mean"},
    };
    for (const auto& c : cases)
    {
        TStatTemplate t;
        for (const QString& name : c.present)
            t.addStat(name, nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
        // The present names have to go in unchanged, or the case would start from another list.
        // Their order matters: "Mean1" after "Mean" is kept, but "Mean" after "Mean1" would be
        // renamed.
        ASSERT_EQ(t.statNames(), c.present);
        t.addStat(QString::fromLatin1(c.added), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                  QString(), -1);
        EXPECT_EQ(t.statNames().last(), c.expected) << c.present.join(',').toStdString() << " + " << c.added;
        EXPECT_TRUE(t.hasStat(QString::fromLatin1(c.expected)));
    }
}

TEST(StatTemplate, QuadrantRegionsGiveOneRowPerChosenQuadrant)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    // Quadrants are bits: 1 is upper left, 2 upper right, 4 lower left and 8 lower right. The list
    // {1, 8} makes two rows, each with its quadrant's suffix, so no stat is called plain "P".
    t.addStat(QStringLiteral("P"), m.q1, nullptr, QString(), TStatTemplate::kPercent, {1, 8}, false, QString(), -1);
    ASSERT_EQ(t.statNames(), QStringList({"P.UL", "P.LR"}));
    EXPECT_EQ(t.item(1, 5)->text(), "Upper Left");
    EXPECT_EQ(t.quadrantsAt(1), 1);
    EXPECT_EQ(t.item(2, 5)->text(), "Lower Right");
    EXPECT_EQ(t.quadrantsAt(2), 8);
    EXPECT_TRUE(t.item(1, 5)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(t.regionKindAt(1), 3);
    // An empty quadrant list adds nothing.
    t.addStat(QStringLiteral("N"), m.q1, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    EXPECT_EQ(t.rowCount(), 3);

    // A combination lists its texts in rising order of the bits, but the suffix comes from the
    // lowest set bit alone: 12 is 4 + 8, so the text names both lower quadrants and the suffix is
    // ".LL". With no bit set the name stays as it is.
    const struct
    {
        int bits;
        const char* text;
        const char* suffixed;
    } cases[] = {{0, "", "S"},
                 {1, "Upper Left", "S.UL"},
                 {2, "Upper Right", "S.UR"},
                 {4, "Lower Left", "S.LL"},
                 {8, "Lower Right", "S.LR"},
                 {3, "Upper Left, Upper Right", "S.UL"},
                 {12, "Lower Left, Lower Right", "S.LL"},
                 {15, "Upper Left, Upper Right, Lower Left, Lower Right", "S.UL"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TStatTemplate::quadrantText(c.bits), c.text) << c.bits;
        EXPECT_EQ(TStatTemplate::quadrantSuffixed(QStringLiteral("S"), c.bits), c.suffixed) << c.bits;
    }
}

TEST(StatTemplate, DeletingARegionRemovesItsRowsAndDeleteStatTheFirstExactMatch)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    t.addStat(QStringLiteral("A"), m.r1, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    t.addStat(QStringLiteral("B"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    t.addStat(QStringLiteral("C"), m.r1, m.g1, QString(), TStatTemplate::kPercent, {}, false, QString(), -1);
    t.addStat(QStringLiteral("b"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    // The fourth stat was added as "b". Ignoring case it starts one name, "B", and so it became
    // "b1".
    ASSERT_EQ(t.statNames(), QStringList({"A", "B", "C", "b1"}));

    QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
    // The template is not called directly: removing the region through its manager is enough to
    // drop the rows built on it, "A" and also "C", which has a gate besides.
    m.method.regionManager()->removeRegion(m.r1);
    EXPECT_EQ(t.statNames(), QStringList({"B", "b1"}));
    ASSERT_GE(changed.count(), 1);
    // More than one notification may arrive while the rows go, so only the last has to cover the
    // table as it ends up.
    EXPECT_TRUE(isWholeTable(changed.last(), t));
    EXPECT_EQ(t.headerData(0, Qt::Vertical).toString(), "Show");

    // hasStat ignores case and findStat does not: "B1" counts as present because of "b1", yet only
    // the exact spelling gives a row.
    EXPECT_TRUE(t.hasStat(QStringLiteral("B1")));
    EXPECT_EQ(t.findStat(QStringLiteral("B1")), -1);
    EXPECT_EQ(t.findStat(QStringLiteral("b1")), 2);
    // Neither "B" nor "b1" is exactly "b", so this deletes nothing. A match that ignored case
    // would have removed "B".
    t.deleteStat(QStringLiteral("b"));
    EXPECT_EQ(t.statNames(), QStringList({"B", "b1"}));
    t.deleteStat(QStringLiteral("B"));
    EXPECT_EQ(t.statNames(), QStringList({"b1"}));
    // "b1" has no region, and a null argument must not be taken as a match for it. The two rows
    // left are Show and "b1".
    t.slotRegionBeingDeleted(nullptr);
    EXPECT_EQ(t.rowCount(), 2);
}

// Gates that the gate manager replaces or deletes read as none: no dangling reference, no gate name.
TEST(StatTemplate, AGateDeletedByTheManagerReadsAsNone)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    t.addStat(QStringLiteral("C"), nullptr, m.g1, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    ASSERT_EQ(t.gateAt(1), m.g1);
    // From here on m.g1 points to a deleted object, so the checks below look only at the template.
    // Unlike a removed region, a removed gate leaves its row in place.
    m.method.gateManager()->setGate(new TGate, 0); // deletes G1
    EXPECT_EQ(t.gateAt(1), nullptr);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("analysisMethod"));
    document.appendChild(root);
    t.writeXML(document, root, QVariant());
    const QDomElement stat = root.firstChildElement().firstChildElement(QStringLiteral("stat"));
    ASSERT_FALSE(stat.isNull());
    // A stat without a gate is written without the attribute, not with an empty one.
    EXPECT_FALSE(stat.hasAttribute(QStringLiteral("gateName")));
    // A copy for another method finds no gate either.
    TAnalysisMethod other;
    // cloneFor returns a template that the caller owns. The copy is declared after the method it
    // refers to and is therefore destroyed before it.
    std::unique_ptr<TStatTemplate> copy(t.cloneFor(&other));
    EXPECT_EQ(copy->gateAt(1), nullptr);
}

TEST(StatTemplate, EveryChangeEndsWithOneWholeTableNotificationAndBatchesWithTheirLast)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
    t.addStat(QStringLiteral("A"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    // Adding a stat fills nine cells, but listeners hear one dataChanged for the whole table
    // instead of one for each cell.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(isWholeTable(changed[0], t));

    // A batch is marked while it runs; lists of different lengths add nothing but still notify.
    changed.clear();
    // Records what inBatchUpdate answers during each notification. The last one has to arrive with
    // false: a listener that ignores notifications while the flag is set then still acts once, on
    // the finished table.
    QList<bool> batchFlags;
    QObject::connect(&t, &QAbstractItemModel::dataChanged, [&] { batchFlags.append(t.inBatchUpdate()); });
    QSignalSpy methodChanged(&m.method, &TAnalysisMethod::signalMethodChanged);
    // Names, metric codes and parameters are parallel lists: "M" becomes the mean and "D" the
    // median of FSC-HLin, both on r1 and g1. The method reports a single change for the two rows.
    t.addStats({"M", "D"}, {TStatTemplate::kMean, TStatTemplate::kMedian}, {"FSC-HLin", "FSC-HLin"}, m.r1, m.g1,
               {}, -1);
    EXPECT_EQ(t.statNames(), QStringList({"A", "M", "D"}));
    EXPECT_EQ(methodChanged.count(), 1);
    ASSERT_FALSE(batchFlags.isEmpty());
    EXPECT_FALSE(batchFlags.last());
    EXPECT_TRUE(isWholeTable(changed.last(), t));
    EXPECT_FALSE(t.inBatchUpdate());
    changed.clear();
    // One name against two codes and two parameters: the table keeps its Show row and the stats
    // "A", "M" and "D".
    t.addStats({"X"}, {1, 2}, {"", ""}, nullptr, nullptr, {}, -1);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(changed.count(), 1);

    // Live mode: one notification per change of value.
    changed.clear();
    t.setLiveMode(1);
    // Setting the mode it already has is silent, so two calls give one notification.
    t.setLiveMode(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(t.liveMode(), 1);

    // The values need refreshing at every call, a model reset only for another item.
    QSignalSpy refresh(&t, &TStatTemplate::signalValuesNeedRefreshing);
    QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
    TGroup group;
    auto* item = new TGroupItem;
    group.appendChild(item);
    t.setGroupItem(item);
    t.setGroupItem(item);
    EXPECT_EQ(refresh.count(), 2);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(t.groupItem(), item);
}

// A copy for another method refers to that method's regions and gates of the same names.
TEST(StatTemplate, ACopyForAnotherMethodRebindsRegionsAndGatesByName)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    // The rows checked on the copy follow from this order: "A" in row 1 has a region and a gate,
    // "P.UR" in row 2 a quadrant region, and "E" in row 3 only an expression.
    t.addStat(QStringLiteral("A"), m.r1, m.g1, QStringLiteral("FSC-HLin"), TStatTemplate::kMean, {}, false, QString(), -1);
    t.addStat(QStringLiteral("P"), m.q1, nullptr, QString(), TStatTemplate::kPercent, {2}, false, QString(), -1);
    t.addStat(QStringLiteral("E"), nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {}, false,
              QStringLiteral("[[A]]*2"), -1);
    t.item(0, 3)->setCheckState(Qt::Unchecked);
    // Swaps the first two columns in t alone. The copy answers 0 for column 0, so the visual order
    // is not carried over, while the show flag unchecked just above is.
    t.setVisualOrder({1, 0, 2, 3, 4, 5, 6, 7, 8});

    TStatMethod other; // same names, other objects
    other.method.regionManager()->removeRegion(other.q1); // no quadrant region there
    std::unique_ptr<TStatTemplate> copy(t.cloneFor(&other.method));
    EXPECT_EQ(copy->method(), &other.method);
    ASSERT_EQ(copy->rowCount(), 4);
    EXPECT_EQ(copy->regionAt(1), other.r1);
    EXPECT_EQ(copy->gateAt(1), other.g1);
    // No region called like q1 is left in the other method, so the copied row reads null. The row
    // itself stays: "P.UR" is still among the copy's names at the end.
    EXPECT_EQ(copy->regionAt(2), nullptr);
    EXPECT_EQ(copy->expressionAt(3), "[[A]]*2");
    EXPECT_EQ(copy->item(0, 3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(copy->visualIndexOf(0), 0);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(copy->item(1, c)->text(), t.item(1, c)->text()) << c;
    // The copy follows its own method's regions.
    other.method.regionManager()->removeRegion(other.r1);
    // Only "A" goes. "P.UR" has a null region and is not mistaken for a row of the removed one,
    // and the source keeps all its rows because it follows the regions of its own method.
    EXPECT_EQ(copy->statNames(), QStringList({"P.UR", "E"}));
    EXPECT_EQ(t.statNames(), QStringList({"A", "P.UR", "E"}));

    // No parent: a copy for this template's own method.
    std::unique_ptr<TStatTemplate> own(t.cloneFor());
    EXPECT_EQ(own->method(), &m.method);
    EXPECT_EQ(own->regionAt(1), m.r1);
}

TEST(StatTemplate, CompensationStatsPairEveryNamedRegion)
{
    TStatMethod m;
    // This region has GRN-B-HLin as its first parameter. A stat takes the first parameter of the
    // region named after the dot: "FL1.FL2" reads GRN-B-HLin and "ISO.FL1" reads FSC-HLin.
    auto* fl2 = new TTestRectRegion(QStringLiteral("GRN-B-HLin"), QStringLiteral("FSC-HLin"), 0, 1, 0, 1);
    fl2->setName(QStringLiteral("FL2"));
    m.method.regionManager()->setRegion(fl2, 2);
    m.r1->setName(QStringLiteral("FL1"));
    TGate* gate = m.defineGate(1, QStringLiteral("Gate"), QStringLiteral("FL1"));
    TGate* gateFl1 = m.defineGate(2, QStringLiteral("Gate.FL1"), QStringLiteral("FL2"));
    TStatTemplate& t = *m.statTemplate();
    t.addCompensationStats({"FL1", "FL2", "FL3"});
    // Each name is paired with every name that has a region, and a name paired with itself also
    // gets an "ISO" row. "FL3" has no region, so it stands before a dot but not after one: 3 x 2
    // pairs and 2 "ISO" rows make 8.
    EXPECT_EQ(t.statNames(),
              QStringList({"FL1.FL1", "ISO.FL1", "FL1.FL2", "FL2.FL1", "FL2.FL2", "ISO.FL2", "FL3.FL1", "FL3.FL2"}));
    EXPECT_EQ(t.regionAt(1), m.r1);
    EXPECT_EQ(t.gateAt(1), gate);
    EXPECT_EQ(t.regionAt(2), nullptr);
    EXPECT_EQ(t.parameterAt(2), "FSC-HLin");
    // The gate of a mixed pair is found by the first name: "FL1.FL2" takes "Gate.FL1", whereas
    // "FL2.FL1" finds no "Gate.FL2" and stays ungated. The pair "FL1.FL1" above uses plain "Gate".
    EXPECT_EQ(t.gateAt(3), gateFl1);
    EXPECT_EQ(t.parameterAt(3), "GRN-B-HLin");
    EXPECT_EQ(t.gateAt(4), nullptr);
    EXPECT_EQ(t.metricAt(4), TStatTemplate::kMean);

    // Without a gate named "Gate" nothing is added.
    TStatMethod bare;
    // A new TStatMethod does have a region named "R1", so it is the missing gate alone that leaves
    // just the Show row.
    bare.statTemplate()->addCompensationStats({"R1"});
    EXPECT_EQ(bare.statTemplate()->rowCount(), 1);
}
