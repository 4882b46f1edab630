// The analysis method: defaults, the metric table, its tree items, copies and guarded gate references.
#include "MethodFixtures.h"

#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateItem.h"
#include "regions/TGateListItem.h"
#include "regions/TGateManager.h"
#include "regions/TPlotSetup.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionItem.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "regions/TStatsItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// Hands a new gate to the method's gate manager at a given index. The manager owns it from then
// on, and setting another gate at the same index deletes it. The gate gets no row under the gate
// list item; a test that needs one adds it there.
TGate* addGate(TAnalysisMethod& method, const QString& name, int index, const QString& definition = "R1")
{
    auto* gate = new TGate;
    gate->setName(name);
    gate->setDefinition(definition);
    method.gateManager()->setGate(gate, index);
    return gate;
}

// Does the same for a rectangular region on the FSC-HLin and SSC-HLin parameters. The region needs
// its name, since gate definitions such as the default "R1" refer to regions by name.
TRectRegion* addRegion(TAnalysisMethod& method, const QString& name, int index)
{
    auto* region = new TRectRegion;
    region->setName(name);
    region->setParameters("FSC-HLin", "SSC-HLin");
    method.regionManager()->setRegion(region, index);
    return region;
}
} // namespace

TEST(AnalysisMethod, ANewMethodStartsWithItsDefaults)
{
    TAnalysisMethod method;
    EXPECT_EQ(method.name(0), "noname");
    EXPECT_EQ(method.metric(), TAnalysisMethod::kPercent);
    EXPECT_FLOAT_EQ(method.version(), 2.0f);
    EXPECT_FALSE(method.logDisplay());
    EXPECT_TRUE(method.meanParamString().isEmpty());
    EXPECT_EQ(method.statGate(), nullptr);
    EXPECT_EQ(method.controlGate(), nullptr);
    EXPECT_TRUE(method.controlList().isEmpty());
    EXPECT_TRUE(method.itemFont(0).bold());
    EXPECT_EQ(int(method.flags()), 47);
    EXPECT_EQ(method.method(), &method);
    // The three children are created with the method and in this order: statistics, gates,
    // regions. The ASSERT guards the child reads that follow.
    ASSERT_EQ(method.childCount(), 3);
    EXPECT_EQ(method.child(0), method.statsItem());
    EXPECT_EQ(method.child(1), method.gateListItem());
    EXPECT_EQ(method.child(2), method.regionListItem());
    EXPECT_EQ(int(method.statsItem()->flags()), 47);
    // 45 and 47 differ in the bit of value 2 alone, so the gate list item lacks exactly one flag
    // that the method and its statistics item have.
    EXPECT_EQ(int(method.gateListItem()->flags()), 45);
    EXPECT_EQ(method.gateListItem()->name(0), "Gate List");
    EXPECT_EQ(method.regionListItem()->name(0), "Region List");
    EXPECT_EQ(method.statsItem()->method(), &method);
    EXPECT_NE(method.plotSetup(), nullptr);
    EXPECT_EQ(method.plotSetup()->parent(), &method);
    EXPECT_EQ(method.regionManager(), method.gateManager()->regionManager());
    EXPECT_EQ(method.statTemplate()->method(), &method);
}

TEST(AnalysisMethod, MetricTable)
{
    const struct
    {
        // Codes 0 to 9 are the metrics in use. The rows for 10 and -1 show that a code on either
        // side of that range is accepted and reads as "None" with no units.
        int code;
        const char* enumName;
        // Not unique: codes 4 and 5 both read "Mean", and 6 and 7 both "Mean Ratio". Only the enum
        // name can be turned back into a code.
        const char* display;
        // Held as UTF-8 bytes, hence fromUtf8 in the checks. The two escaped bytes are the micro
        // sign, and the escape stops there because L is not a hexadecimal digit.
        const char* units;
    } cases[] = {
        {0, "kNone", "None", ""},
        {1, "kPercent", "Percent", "%"},
        {2, "kCount", "Count", ""},
        {3, "kConcentration", "Concentration", "p/\xc2\xb5L"},
        {4, "kArithmeticMean", "Mean", ""},
        {5, "kGeometricMean", "Mean", ""},
        {6, "kArithmeticMeanRatio", "Mean Ratio", ""},
        {7, "kGeometricMeanRatio", "Mean Ratio", ""},
        {8, "kMedian", "Median", ""},
        {9, "kMode", "Mode", ""},
        {10, "None", "None", ""},
        {-1, "None", "None", ""},
    };
    TAnalysisMethod method;
    for (const auto& c : cases)
    {
        method.setMetric(c.code);
        EXPECT_EQ(TAnalysisMethod::metricEnumName(c.code), QString::fromUtf8(c.enumName)) << c.code;
        EXPECT_EQ(TAnalysisMethod::metricDisplayName(c.code), QString::fromUtf8(c.display)) << c.code;
        EXPECT_EQ(method.metricText(), QString::fromUtf8(c.display)) << c.code;
        EXPECT_EQ(method.metricUnits(), QString::fromUtf8(c.units)) << c.code;
        // The way back from name to code is checked for the valid codes alone, since "None" for an
        // invalid code cannot lead back to 10 or -1.
        if (c.code >= 0 && c.code <= 9) {
            EXPECT_EQ(TAnalysisMethod::metricFromEnumName(QString::fromUtf8(c.enumName)), c.code);
        }
    }
    // The lookup is exact: a different case, a display name or an empty text is unknown and gives
    // 0, the code of kNone, so a caller cannot tell an unknown name from a real "kNone".
    EXPECT_EQ(TAnalysisMethod::metricFromEnumName("kmode"), 0);
    EXPECT_EQ(TAnalysisMethod::metricFromEnumName("Mode"), 0);
    EXPECT_EQ(TAnalysisMethod::metricFromEnumName(""), 0);
}

TEST(AnalysisMethod, TheMetricItemFollowsEveryMetricChange)
{
    TAnalysisMethod method;
    QSignalSpy changed(&method, &TAnalysisMethod::signalMethodChanged);
    EXPECT_EQ(method.statsItem()->name(0), "Metric: Percent");
    method.setMetric(TAnalysisMethod::kMedian);
    EXPECT_EQ(method.statsItem()->name(0), "Metric: Median");
    // Here the change enters through the tree item, which must pass it on to the method. The
    // item's text is then built from the method's metric, so both ways in end with the same text.
    method.statsItem()->setMetric(TAnalysisMethod::kCount);
    EXPECT_EQ(method.metric(), TAnalysisMethod::kCount);
    EXPECT_EQ(method.statsItem()->name(0), "Metric: Count");
    // A lower bound, because the test asks for at least one signal per change and leaves open
    // whether a change gives more.
    EXPECT_GE(changed.count(), 2);

    // An item without a method has nowhere to store a metric, so the call has no effect and the
    // text stays at "none".
    TStatsItem detached;
    detached.setMetric(TAnalysisMethod::kMode);
    EXPECT_EQ(detached.name(0), "Metric: none");
}

TEST(AnalysisMethod, SettersAnnounceTheChangeAndRenamingAnnouncesBoth)
{
    TAnalysisMethod method;
    QStringList order;
    // Both handlers write into one list, so the test sees the order of the two signals and not
    // just their number: the name first, then the method.
    QObject::connect(&method, &TObjectItem::signalNameChanged, [&order] { order.append("name"); });
    QObject::connect(&method, &TAnalysisMethod::signalMethodChanged, [&order] { order.append("method"); });
    method.setName(0, "Renamed");
    EXPECT_EQ(order, QStringList({"name", "method"}));

    QSignalSpy changed(&method, &TAnalysisMethod::signalMethodChanged);
    method.setMeanParamString("GRN-HLog");
    method.setLogDisplay(true);
    method.setControlList({TWellLocation(0, 1)});
    method.setStatGate(nullptr);
    method.setControlGate(nullptr);
    // Five setters, five signals. The two gates were null before and are set to null again, so
    // these setters announce even when the value stays the same.
    EXPECT_EQ(changed.count(), 5);
    method.setLayoutSettings(layoutText("L"));
    method.setPrintBodyTemplates({layoutText("B")});
    method.setRequiredParams({"A"});
    // Still five: the layout text, the print layouts and the required parameters are stored
    // without an announcement, so listeners of signalMethodChanged do not hear of them.
    EXPECT_EQ(changed.count(), 5);
}

TEST(AnalysisMethod, TheBodyLayoutsFallBackOnTheLayoutText)
{
    TAnalysisMethod method;
    // With neither body layouts nor a layout text the list still has one entry, a null string. A
    // caller can take the first entry without checking the size but must cope with empty text.
    const QStringList none = method.printBodyTemplates();
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none.first().isNull());
    method.setLayoutSettings(layoutText("L"));
    EXPECT_EQ(method.printBodyTemplates(), QStringList{layoutText("L")});
    // Once body layouts are set they replace the fallback completely, and the layout text "L" is
    // not put in front of them.
    method.setPrintBodyTemplates({layoutText("B1"), layoutText("B2")});
    EXPECT_EQ(method.printBodyTemplates(), QStringList({layoutText("B1"), layoutText("B2")}));
}

TEST(AnalysisMethod, ACopyUsesItsOwnGatesAndKeepsTheSettings)
{
    TAnalysisMethod source;
    source.setName(0, "Source");
    addRegion(source, "R1", 0);
    TGate* g1 = addGate(source, "G1", 0);
    // Index 3 leaves a gap after index 0. The copy's gate list must still have just two rows, G1
    // and G2, with none for the empty places.
    TGate* g2 = addGate(source, "G2", 3);
    source.setStatGate(g1);
    source.setControlGate(g2);
    source.setMetric(TAnalysisMethod::kGeometricMeanRatio);
    source.setMeanParamString("GRN-HLog");
    source.setLogDisplay(true);
    source.setControlList({TWellLocation(0, 0), TWellLocation(2, 5)});
    source.setRequiredParams({"FSC-HLin", "GRN-HLog"});
    source.setLayoutSettings(layoutText("L"));
    source.setPrintBodyTemplates({layoutText("B")});
    source.setPrintHeaderTemplates({layoutText("H")});
    source.setPrintFooterTemplates({layoutText("F")});

    // The caller owns the clone, which comes without a parent. Its name is not taken over, so it
    // starts as "noname" like a new method.
    std::unique_ptr<TAnalysisMethod> copy(source.clone());
    EXPECT_EQ(copy->name(0), "noname");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->metric(), TAnalysisMethod::kGeometricMeanRatio);
    EXPECT_EQ(copy->meanParamString(), "GRN-HLog");
    EXPECT_TRUE(copy->logDisplay());
    EXPECT_EQ(copy->controlList(), source.controlList());
    EXPECT_EQ(copy->requiredParams(), source.requiredParams());
    EXPECT_EQ(copy->layoutSettings(), layoutText("L"));
    EXPECT_EQ(copy->printBodyTemplates(), QStringList{layoutText("B")});
    EXPECT_EQ(copy->printHeaderTemplates(), QStringList{layoutText("H")});
    EXPECT_EQ(copy->printFooterTemplates(), QStringList{layoutText("F")});
    ASSERT_NE(copy->statGate(), nullptr);
    // The copy's stat gate is looked up by name among its own gates. Sharing the source's pointer
    // would leave the copy with a gate that disappears with the source.
    EXPECT_NE(copy->statGate(), g1);
    EXPECT_EQ(copy->statGate()->name(), "G1");
    EXPECT_EQ(copy->statGate()->gateManager(), copy->gateManager());
    ASSERT_NE(copy->controlGate(), nullptr);
    EXPECT_EQ(copy->controlGate()->name(), "G2");
    EXPECT_NE(copy->gateManager(), source.gateManager());
    EXPECT_EQ(copy->gateManager()->parent(), copy.get());
    EXPECT_NE(copy->plotSetup(), source.plotSetup());
    EXPECT_EQ(copy->plotSetup()->parent(), copy.get());
    EXPECT_EQ(copy->statTemplate()->method(), copy.get());
    // The source's list items were never filled in this test, so these rows are made by the
    // copying from the gates and regions themselves.
    ASSERT_EQ(copy->gateListItem()->childCount(), 2);
    EXPECT_EQ(copy->gateListItem()->child(0)->name(0), "G1");
    EXPECT_EQ(copy->gateListItem()->child(1)->name(0), "G2");
    ASSERT_EQ(copy->regionListItem()->childCount(), 1);
    EXPECT_EQ(copy->regionListItem()->child(0)->name(0), "R1");
    EXPECT_NE(copy->regionManager()->findRegion("R1"), source.regionManager()->findRegion("R1"));

    // A stat gate the copy has no gate of that name for gives none.
    auto* unnamed = new TGate;
    // The gate is in the manager at index 7 but has no name, so the lookup by name in the copy
    // cannot find it and the stat gate becomes null.
    source.gateManager()->setGate(unnamed, 7);
    source.setStatGate(unnamed);
    std::unique_ptr<TAnalysisMethod> second(source.clone());
    EXPECT_EQ(second->statGate(), nullptr);
}

TEST(AnalysisMethod, ADeletedGateOrRegionReadsAsNoneAndItsItemStays)
{
    TAnalysisMethod method;
    TRectRegion* region = addRegion(method, "R1", 0);
    TGate* gate = addGate(method, "G1", 2);
    method.setStatGate(gate);
    method.setControlGate(gate);
    method.gateListItem()->addGate(gate);
    // Adding null must not create a row; the count of one below covers the gate list and the
    // region list alike.
    method.gateListItem()->addGate(nullptr);
    method.regionListItem()->addRegion(region);
    method.regionListItem()->addRegion(nullptr);
    ASSERT_EQ(method.gateListItem()->childCount(), 1);
    ASSERT_EQ(method.regionListItem()->childCount(), 1);
    auto* gateItem = qobject_cast<TGateItem*>(method.gateListItem()->child(0));
    auto* regionItem = qobject_cast<TRegionItem*>(method.regionListItem()->child(0));
    ASSERT_NE(gateItem, nullptr);
    ASSERT_NE(regionItem, nullptr);
    EXPECT_EQ(gateItem->method(), &method);
    EXPECT_EQ(gateItem->name(0), "G1");
    EXPECT_EQ(regionItem->name(0), "R1");

    method.gateManager()->setGate(new TGate, 2);
    EXPECT_EQ(method.statGate(), nullptr);
    EXPECT_EQ(method.controlGate(), nullptr);
    EXPECT_EQ(gateItem->name(0), "???");
    method.regionManager()->removeRegion(region);
    EXPECT_EQ(regionItem->name(0), "???");
    // The rows are not removed along with their gate or region. Code that walks them must expect
    // items whose object is gone.
    EXPECT_EQ(method.gateListItem()->childCount(), 1);
    EXPECT_EQ(method.regionListItem()->childCount(), 1);
}

TEST(AnalysisMethod, RenamingAGateOrRegionRepaintsItsRow)
{
    TAnalysisTreeModel model;
    // On the heap because the model takes the method over. It is appended before the rows are
    // made, so a row has an index in the model by the time its gate is renamed.
    auto* method = new TAnalysisMethod;
    model.appendTopLevelItem(method);
    TGate* gate = addGate(*method, "G1", 0);
    TRectRegion* region = addRegion(*method, "R1", 0);
    method->gateListItem()->addGate(gate);
    method->regionListItem()->addRegion(region);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    gate->setName("G9");
    // At least one signal, and the last one is inspected: its first argument is the top-left index
    // of the change, which must be the row of the gate and not that of the list or the method.
    ASSERT_GE(changed.count(), 1);
    const QModelIndex gateIndex = model.indexForItem(method->gateListItem()->child(0));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), gateIndex);
    EXPECT_EQ(model.data(gateIndex).toString(), "G9");
    // Clears the signals of the gate, so the count below can only come from renaming the region.
    changed.clear();
    region->setName("R9");
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(model.indexForItem(method->regionListItem()->child(0))).toString(), "R9");
}
