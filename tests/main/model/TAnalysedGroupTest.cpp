// Binding a sample group to an analysis method: one item per group item, each with one sub-region per
// region of the method, kept in step with the method's regions.
#include "AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/FitIC50Curve.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "support/TTraceRecorder.h"
#include "model/TModelNotices.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
// Exercises an analysed group on runs held in memory, from binding and reference choice through
// region words and compatibility to curve fitting and sub-regions stored with a run. Plate builds
// the usual source: it owns the runs, and its group holds one item pointing at each. Most of the
// flow is the same: a method brings regions, a group or addRun brings items, and each item then
// carries sub-regions that follow the method. Computed values need more, as recompute works only
// for a group placed in a TGroupModel. Pointers run from groups to runs and methods, so owners are
// declared first or unbound explicitly.
struct Plate
{
    // Declared before the group so that it is destroyed after it; the group's items point at these
    // runs.
    std::vector<std::unique_ptr<TTestRun>> runs;
    TGroup group;

    explicit Plate(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            runs.push_back(std::make_unique<TTestRun>());
            // Runs differ in size, 10 events for S0, 11 for S1 and so on, so they can be told
            // apart.
            runs.back()->fill(10 + i, [](int e, int) { return float(e); });
            auto* item = new TGroupItem(runs.back().get());
            item->setName(0, QStringLiteral("S%1").arg(i));
            item->setRow(0);
            item->setColumn(i);
            group.appendChild(item);
        }
        // Gives the source a selection that an analysed group must not take over as its reference.
        // For a plate of one run value(1) is null, which leaves no current item.
        group.setCurrentItem(group.groupItems().value(1));
    }
};

// Lists the region behind each sub-region in the manager's order. Comparing whole lists catches a
// missing, an extra and a misplaced sub-region at once.
QList<const TRegion*> masters(const TAnalysedGroupItem* item)
{
    QList<const TRegion*> list;
    TSubRegionManager* subRegions = item->subRegionManager();
    for (int i = 0; i < subRegions->count(); ++i)
        list.append(subRegions->at(i)->region());
    return list;
}

TEST(AnalysedGroupTest, BindingAGroupMakesOneItemPerGroupItem)
{
    Plate plate(3);
    TAnalysisMethod method;
    auto* r1 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* r6 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    method.regionManager()->setRegion(r1, 0);
    // Slot 5 leaves a gap after slot 0. Empty slots give no sub-region, so each item is expected
    // to list just r1 and r6.
    method.regionManager()->setRegion(r6, 5);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    QSignalSpy changed(&group, &TGroup::signalGroupChanged);
    group.setGroup(&plate.group);
    // At least one signal is required and not an exact number, so binding may announce itself more
    // than once.
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(group.isChanged());

    const QList<TAnalysedGroupItem*> items = group.analysedItems();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i]->runItem(), plate.runs[size_t(i)].get());
        EXPECT_EQ(items[i]->name(0), QStringLiteral("S%1").arg(i));
        EXPECT_EQ(items[i]->column(), i);
        EXPECT_EQ(masters(items[i]), (QList<const TRegion*> {r1, r6}));
        EXPECT_TRUE(items[i]->regionsDirty());
        EXPECT_EQ(items[i]->regionManager(), method.regionManager());
        EXPECT_EQ(items[i]->analysedGroup(), &group);
    }
    EXPECT_EQ(group.currentItem(), nullptr) << "the source group's selection is no 100 % reference";
    // Finds the item through its run, the link that also tells addRun that a run is already
    // present.
    EXPECT_EQ(group.itemForRun(plate.runs[2].get()), items[2]);
    // A run has at most one item here: adding it again returns null, the same answer as for a null
    // run.
    EXPECT_EQ(group.addRun(plate.runs[2].get()), nullptr);
    EXPECT_EQ(group.addRun(nullptr), nullptr);

    // Unbinding removes the items as well, so item pointers taken before this must not be used
    // afterwards.
    group.setGroup(nullptr);
    EXPECT_TRUE(group.analysedItems().isEmpty());
}

TEST(AnalysedGroupTest, ItemsFollowTheMethodsRegions)
{
    Plate plate(2);
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    group.setGroup(&plate.group);
    TRegionManager* regions = method.regionManager();
    auto* r1 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* r2 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    // Both regions arrive after group and method are bound, so the items have to learn of them
    // from the region manager.
    regions->setRegion(r1, 0);
    regions->setRegion(r2, 1);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_EQ(masters(item), (QList<const TRegion*> {r1, r2}));

    TSubRegionList found;
    // The signal works as a query: found is passed by reference and the receivers append to it
    // before emit returns. Two items with one sub-region each for r2 give two entries.
    emit regions->signalFindAllSubRegions(r2, found);
    EXPECT_EQ(found.size(), 2);
    // The flag goes in as true and is turned false by a sub-region that is local, so a caller has
    // to start from true.
    bool global = true;
    emit regions->signalCheckIfAllSubRegionsAreGlobal(r2, global);
    EXPECT_TRUE(global);
    // One local sub-region out of two is enough for the next query to answer false.
    found.first()->setGlobal(false);
    emit regions->signalCheckIfAllSubRegionsAreGlobal(r2, global);
    EXPECT_FALSE(global);

    // r1 is not touched after this; only r2 is expected in the items.
    regions->removeRegion(r1);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_EQ(masters(item), (QList<const TRegion*> {r2}));
    regions->clear();
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_TRUE(masters(item).isEmpty());
}

TEST(AnalysedGroupTest, RebindingTheMethodRebuildsTheSubRegions)
{
    Plate plate(2);
    // Held by pointer so that the test can destroy the method while the group is still bound to
    // it.
    auto first = std::make_unique<TAnalysisMethod>();
    TAnalysisMethod second;
    auto* a = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* b = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    first->regionManager()->setRegion(a, 2);
    second.regionManager()->setRegion(b, 7);
    TAnalysedGroup group;
    // Here the group is bound before the method, the reverse of the first test; either order has
    // to end with sub-regions in the items.
    group.setGroup(&plate.group);
    group.setAnalysisMethod(first.get());
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {a}));
    group.setAnalysisMethod(&second);
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {b}));
    // The old method no longer reaches the group.
    first->regionManager()->setRegion(new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1), 3);
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {b}));

    group.setAnalysisMethod(first.get());
    // Destroying a bound method has to unbind it. The group then reports no method and no region
    // manager instead of keeping dangling pointers, and no sub-region of its regions is left.
    first.reset();
    EXPECT_EQ(group.analysisMethod(), nullptr);
    EXPECT_EQ(group.regionManager(), nullptr);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_TRUE(masters(item).isEmpty());
}

TEST(AnalysedGroupTest, OnlyOwnItemsBecomeCurrent)
{
    Plate plate(2);
    TAnalysedGroup group, other;
    group.setGroup(&plate.group);
    other.setGroup(&plate.group);
    group.setCurrentItem(group.analysedItems().first());
    EXPECT_EQ(group.currentItem(), group.analysedItems().first());
    // An item of another group is refused even though it stands for the same run. The refusal also
    // clears the reference set before, so the result is null and not the earlier item.
    group.setCurrentItem(other.analysedItems().first());
    EXPECT_EQ(group.currentItem(), nullptr);
    group.setCurrentItem(plate.group.groupItems().first());
    EXPECT_EQ(group.currentItem(), nullptr);
}

// The 100 % reference ("Use as Max") and the framed well are two things: setting one leaves the other.
TEST(AnalysedGroupTest, TheReferenceItemIsNotTheFramedWell)
{
    Plate plate(3);
    TAnalysedGroup group;
    group.setGroup(&plate.group);
    const QList<TAnalysedGroupItem*> items = group.analysedItems();
    // The two settings share the names setCurrentItem and currentItem, and the static type picks
    // between them: through TGroup they mean the framed well, through TAnalysedGroup the
    // reference. Changing the type of a variable that calls them therefore changes what is set.
    TGroup& asGroup = group;
    asGroup.setCurrentItem(items[2]);
    group.setCurrentItem(items[0]);
    EXPECT_EQ(group.currentItem(), items[0]);
    EXPECT_EQ(asGroup.currentItem(), items[2]) << "using a well as the maximum does not move the frame";
    asGroup.setCurrentItem(items[1]);
    EXPECT_EQ(group.currentItem(), items[0]) << "framing a well does not change the reference";
}

// A region word for every event of the run, growing when the run does.
TEST(AnalysedGroupTest, RegionWordsAreSizedFromTheRun)
{
    TTestRun run;
    run.fill(5, [](int e, int) { return float(e); });
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(&run);
    quint32* words = item->eventWords();
    ASSERT_NE(words, nullptr);
    // Looks at 7 words for 5 events, so the buffer has to be a little longer than the run and
    // zeroed there too.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], 0u);
    run.fill(50000, [](int e, int) { return float(e); });
    // Clears the flag so that finding it set below shows that the steps in between raised it.
    item->markRegionsDirty(false);
    // The bounds from -1 to 1e9 take in each value from 0 to 49999, so no event falls outside.
    auto* all = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", -1, 1e9, -1, 1e9);
    method.regionManager()->setRegion(all, 0);
    // The run grew from 5 to 50000 events behind the item's back, and this makes the words fit
    // again. It has to come before assignRegionBits, which writes a word for each event.
    item->ensureEventWords();
    EXPECT_TRUE(item->regionsDirty());
    method.regionManager()->assignRegionBits(item);
    // The region in slot 0 sets bit 0, so the word of the last event is 1.
    EXPECT_EQ(item->eventWords()[49999], 1u);

    // Caller's memory in place of the item's own: 60000 words cover the 50000 events, and
    // eventWords must return this very pointer. The item does not copy it, so the array has to
    // live as long as it is used.
    quint32 external[60000] = {};
    item->setEventScratch(external);
    EXPECT_EQ(item->eventWords(), external);
    group.setGroup(nullptr);
}

TEST(AnalysedGroupTest, CompatibilityNeedsTheRequiredParameters)
{
    Plate plate(1);
    TAnalysisMethod method;
    TAnalysedGroup group;
    // Without a method there are no required parameters, so a group passes; a null group passes
    // even with a method.
    EXPECT_TRUE(group.isGroupCompatible(&plate.group));
    group.setAnalysisMethod(&method);
    method.setRequiredParams({"FSC-HLin", "GRN-B-HLin"});
    EXPECT_TRUE(group.isGroupCompatible(nullptr));
    EXPECT_TRUE(group.isGroupCompatible(&plate.group));
    // One required parameter missing from the run is enough to refuse the group, though the other
    // is present.
    method.setRequiredParams({"FSC-HLin", "RED-B-HLin"});
    EXPECT_FALSE(group.isGroupCompatible(&plate.group));
    // metricText gives a label for display, metricName the enumerator's own spelling.
    EXPECT_EQ(TAnalysisMethod::metricText(TAnalysisMethod::kGeometricMeanRatio), "Mean Ratio");
    EXPECT_EQ(TAnalysisMethod::metricName(TAnalysisMethod::kMode), "kMode");
}
TEST(AnalysedGroupTest, OldMethodsAreRefusedForNewRuns)
{
    Plate plate(2);
    plate.runs[1]->setCytometer("Tivan96 Quorla 3.1");
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setGroup(&plate.group);
    QList<TModelNotices::Notice> asked;
    // Collects the notices raised while this object is in scope, so the test can count them and
    // read their text.
    TModelNotices::Scoped notices([&asked](const TModelNotices::Notice& notice) { asked.append(notice); });
    EXPECT_TRUE(group.isMethodCompatible(nullptr));
    EXPECT_TRUE(group.isMethodCompatible(&method));
    // Only the version changes against the accepted call above, so the refusal and its notice come
    // from the version.
    method.setVersion(1.0f);
    EXPECT_FALSE(group.isMethodCompatible(&method));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Method Error");
    EXPECT_EQ(asked[0].text, "The method is not compatible with the current group.");
    method.setVersion(2.0f);
    // A missing parameter also refuses the method, but silently: the count of notices stays at 1.
    method.setRequiredParams({"RED-B-HLin"});
    EXPECT_FALSE(group.isMethodCompatible(&method));
    EXPECT_EQ(asked.size(), 1);
    group.setGroup(nullptr);
}

TEST(AnalysedGroupTest, CurveFunctionsFollowTheFittedModel)
{
    TAnalysedGroup group;
    // Before a fit the curve functions answer 0 instead of using an unset midpoint.
    EXPECT_EQ(group.doseForInhibition(50), 0.0);
    EXPECT_EQ(group.curveValue(3), 0.0);
    // The curve falls from 100 to 0 with its midpoint at dose 8, so half the response is left at
    // 8.
    group.setCurve(true, 100.0, 0.0, 8.0);
    EXPECT_DOUBLE_EQ(group.doseForInhibition(50), 8.0);
    EXPECT_DOUBLE_EQ(group.icValue(), 8.0);
    EXPECT_DOUBLE_EQ(group.curveValue(8.0), 50.0);
    // (100 - 20) / 20 = 4: twice the midpoint.
    EXPECT_DOUBLE_EQ(group.doseForInhibition(20), 16.0);
    // Activation turns the ratio over: 20 / (100 - 20) = 0.25, whose square root is 0.5, and half
    // of 8 is 4.
    EXPECT_DOUBLE_EQ(group.doseForActivation(20), 4.0);
    // Inhibition by 0 and activation by 100 would divide by zero, so the largest double stands for
    // a dose that is never reached.
    EXPECT_EQ(group.doseForInhibition(0), std::numeric_limits<double>::max());
    EXPECT_EQ(group.doseForActivation(100), std::numeric_limits<double>::max());
    // A dose of 0 has no finite ratio to the midpoint and is answered with 0, not with the top of
    // the curve.
    EXPECT_EQ(group.curveValue(0), 0.0);
    group.setInhibition(false);
    group.setResponseLevel(20);
    group.setCurve(true, 0.0, 100.0, 8.0);
    // With inhibition off, icValue takes the activation formula at the response level of 20, which
    // gives 4 again.
    EXPECT_DOUBLE_EQ(group.icValue(), 4.0);
    group.resetCurve();
    EXPECT_FALSE(group.isFitted());
    EXPECT_EQ(group.midpoint(), 0.0);
}

// Eight runs whose mean response follows the model give back its midpoint; one dosed run does not fit.
TEST(AnalysedGroupTest, DoseResponseFitFindsTheGeneratingMidpoint)
{
    const double low = 950.0, high = 40.0, middle = 12.5;
    const double doses[] = {0.5, 1.5, 4, 9, 20, 45, 120, 400};
    std::vector<std::unique_ptr<TTestRun>> runs;
    TAnalysisMethod method;
    method.setMetric(TAnalysisMethod::kArithmeticMean);
    method.setMeanParamString("GRN-B-HLin");
    // Declared after the runs and the method, so the model and the group inside it are destroyed
    // first.
    TGroupModel model;
    auto* group = new TAnalysedGroup;
    model.appendTopLevelItem(group);
    group->setAnalysisMethod(&method);
    for (double dose : doses)
    {
        const double ratio = middle / dose;
        // Falls from low to high as the dose grows: about 948.5 at dose 0.5, 495 at 12.5 and about
        // 40.9 at 400. The exponent is fixed at 2, matching the square root in the group's dose
        // functions.
        const float response = float(low + (high - low) / (1.0 + ratio * ratio));
        runs.push_back(std::make_unique<TTestRun>());
        // Each event has the same value, so the run's mean is exactly the response put in.
        runs.back()->fill(3, [&](int, int) { return response; });
        runs.back()->setQuantity(dose);
        group->addRun(runs.back().get());
    }
    group->recompute();
    // A finished recomputation clears the changed flag.
    EXPECT_FALSE(group->isChanged());
    ASSERT_EQ(group->curvePoints().size(), 8);
    ASSERT_TRUE(group->isFitted());
    EXPECT_NEAR(group->icValue(), middle, middle * 0.01);
    EXPECT_EQ(group->doseForInhibition(50), group->midpoint());
    EXPECT_NEAR(group->midpoint(), middle, middle * 0.01);
    // Adding runs chooses no reference: the largest response is 100 %, until the user uses a well as Max.
    EXPECT_EQ(group->currentItem(), nullptr);
    EXPECT_DOUBLE_EQ(group->curvePoints().first().y(), 100.0);
    // At dose 400 the response is about 40.9 of 948.5, roughly 4 %.
    EXPECT_LT(group->curvePoints().last().y(), 10.0);
    // Takes the well with dose 9 as 100 %. Its response is about 639, so the first point, about
    // 948.5, rises to roughly 148 %.
    group->setCurrentItem(group->itemForRun(runs[3].get()));
    group->recompute();
    EXPECT_DOUBLE_EQ(group->curvePoints()[3].y(), 100.0);
    EXPECT_GT(group->curvePoints().first().y(), 100.0);
    group->setCurrentItem(nullptr);

    // Fitting is switched for the whole model, and it takes a recomputation to drop the curve the
    // group already has.
    model.setCurveFitting(false);
    group->recompute();
    EXPECT_FALSE(group->isFitted());
    EXPECT_EQ(group->icValue(), 0.0);

    model.setCurveFitting(true);
    // Starts at 1, so the first run alone keeps its dose. Runs with quantity 0 give no curve
    // point, and the single one left is too little for a fit.
    for (size_t i = 1; i < runs.size(); ++i)
        runs[i]->setQuantity(0);
    group->recompute();
    EXPECT_EQ(group->curvePoints().size(), 1);
    EXPECT_FALSE(group->isFitted());

    // Two points or flat data give no curve from the fit itself.
    const double x[] = {1, 2, 3}, y[] = {5, 5, 5};
    double a = 0, b = 0, c = 0;
    // The count of 2 passes just the first two of the three points, and these have equal responses
    // as well.
    EXPECT_FALSE(fitIC50Curve(x, y, 2, a, b, c));
    group->setGroup(nullptr);
}

// Three runs' means computed ahead a run per call, then combined by the recomputation without computing
// them again; a change after them of any kind has the recomputation compute the items afresh.
TEST(AnalysedGroupTest, ValuesComputedAheadServeTheRecomputationUntilAChange)
{
    // One way to make values computed ahead stale. The name goes into the trace of a failure, and
    // apply gets all four objects so that each case can change the one it is about.
    struct Case
    {
        const char* change;
        std::function<void(TAnalysedGroup&, TAnalysedGroupItem&, TTestRun&, TAnalysisMethod&)> apply;
    };
    const Case cases[] = {
        {"item dirty", [](TAnalysedGroup&, TAnalysedGroupItem& item, TTestRun&, TAnalysisMethod&) { item.setDirty(true); }},
        {"item's regions", [](TAnalysedGroup&, TAnalysedGroupItem& item, TTestRun&, TAnalysisMethod&) { item.markRegionsDirty(true); }},
        {"a region", [](TAnalysedGroup& group, TAnalysedGroupItem&, TTestRun&, TAnalysisMethod&) { group.slotRegionChanged(); }},
        {"the method", [](TAnalysedGroup&, TAnalysedGroupItem&, TTestRun&, TAnalysisMethod& method) { method.setMeanParamString("FSC-HLin"); }},
        {"the group", [](TAnalysedGroup& group, TAnalysedGroupItem&, TTestRun&, TAnalysisMethod&) { group.setChanged(true); }},
        {"the pool", [](TAnalysedGroup&, TAnalysedGroupItem& item, TTestRun&, TAnalysisMethod&) { item.setPoolMembers({}); }},
        {"the run's events", [](TAnalysedGroup&, TAnalysedGroupItem&, TTestRun& run, TAnalysisMethod&) {
             // Twice as many events as before, unlike the other cases, where the run keeps its 10.
             run.fill(20, [](int, int p) { return p == 1 ? 700.0f : 3.0f; });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        TAnalysisMethod method;
        method.setMetric(TAnalysisMethod::kArithmeticMean);
        method.setMeanParamString("GRN-B-HLin");
        TGroupModel model;
        auto* group = new TAnalysedGroup;
        model.appendTopLevelItem(group);
        group->setAnalysisMethod(&method);
        std::vector<std::unique_ptr<TTestRun>> runs;
        QList<TAnalysedGroupItem*> items;
        for (int r = 0; r < 3; ++r)
        {
            runs.push_back(std::make_unique<TTestRun>());
            // Parameter 1 is the one averaged: run r holds 100 * (r + 1) + e for e from 0 to 9,
            // which gives means of 104.5, 204.5 and 304.5.
            runs.back()->fill(10, [r](int e, int p) { return p == 1 ? float(100 * (r + 1) + e) : float(e); });
            items.append(group->addRun(runs.back().get()));
        }
        ASSERT_TRUE(group->isChanged());
        // No time at all still computes a run per call.
        EXPECT_FALSE(group->computeItemsInSlices(0));
        EXPECT_FALSE(group->computeItemsInSlices(0));
        EXPECT_TRUE(group->computeItemsInSlices(0));
        EXPECT_TRUE(group->computeItemsInSlices(0));
        // What the recomputation would have found: the values are there, and it does not look at the runs.
        for (auto& run : runs)
            run->throwOnLookup = true;
        group->recompute();
        for (int r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(items[r]->value(), 100.0 * (r + 1) + 4.5) << r;
        EXPECT_FALSE(group->isChanged());
        // Still with the throwing runs: after the recomputation no item is left to compute.
        EXPECT_TRUE(group->computeItemsInSlices(0));
        for (auto& run : runs)
            run->throwOnLookup = false;

        // Ahead again, then the change: the first run's values are new, as many as before, unannounced but
        // for the change.
        group->setChanged(true);
        while (!group->computeItemsInSlices(0))
        {
        }
        // Replaces ten values by ten others without a word to the group, so the size gives nothing
        // away. Only the change applied next can lead the recomputation to drop the old mean.
        runs[0]->setValues(1, std::vector<float>(10, 700.0f));
        c.apply(*group, *items[0], *runs[0], method);
        group->recompute();
        const double after = items[0]->value();
        group->recompute();
        // A second recomputation must agree with the first, so no stale part may be left over for
        // it to pick up.
        EXPECT_EQ(after, items[0]->value());
        // Only the stale mean is excluded, since the cases end differently: averaging FSC-HLin
        // gives 4.5, the mean of 0 to 9, where the others see the new 700.
        EXPECT_NE(after, 104.5);
        group->setGroup(nullptr);
    }
}

// Outside a group model nothing is computed.
TEST(AnalysedGroupTest, RecomputeNeedsAGroupModelAndAMethod)
{
    TTestRun run;
    run.fill(3, [](int, int) { return 2.0f; });
    TAnalysisMethod method;
    method.setMetric(TAnalysisMethod::kCount);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(&run);
    group.recompute();
    // The run has three events, so a computed count would be 3; 0 shows that the item was never
    // evaluated.
    EXPECT_EQ(item->value(), 0.0);
    group.setGroup(nullptr);
}

// A run written with a local placement brings it back into the group; an empty list keeps the global one.
TEST(AnalysedGroupTest, RunsBringTheirStoredSubRegions)
{
    TTraceRecorder lines;
    TAnalysisMethod method;
    auto* quad = new TQuadRegion;
    quad->setName("Q1");
    quad->setParameters("FSC-HLin", "GRN-B-HLin");
    method.regionManager()->setRegion(quad, 0);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);

    TTestRun first;
    first.fill(4, [](int e, int) { return float(e); });
    TAnalysedGroupItem* written = group.addRun(&first);
    auto* local = static_cast<TQuadSubRegion*>(written->subRegionManager()->findSubRegion(quad));
    local->setGlobal(false);
    local->centreX = 0.25;
    local->centreY = 0.75;
    // Takes the text while the second run does not exist yet, so the placement can reach it only
    // through the keyword.
    const QString text = written->subRegionManager()->writeText();
    EXPECT_TRUE(text.startsWith("<QuorlaSubRegionList")) << text.toStdString();

    TTestRun second;
    second.fill(4, [](int e, int) { return float(e); });
    // Set before addRun, because the stored placement is read when the item is made.
    second.setKeyword("ZRV$SUBREGIONLIST", text);
    auto* read = static_cast<TQuadSubRegion*>(group.addRun(&second)->subRegionManager()->findSubRegion(quad));
    EXPECT_FALSE(read->isGlobal());
    EXPECT_EQ(read->centreX, 0.25);
    EXPECT_EQ(read->centreY, 0.75);

    TTestRun plain;
    plain.fill(4, [](int e, int) { return float(e); });
    auto* global = static_cast<TQuadSubRegion*>(group.addRun(&plain)->subRegionManager()->findSubRegion(quad));
    EXPECT_TRUE(global->isGlobal());
    // Neither the run with a stored list nor the one without it leaves a trace line, so the two
    // lines below come from the failing reads.
    EXPECT_TRUE(lines.lines.isEmpty());

    TSubRegionManager other;
    other.createFrom(method.regionManager());
    // Well-formed XML with another root element counts as no list, while the cut-off text after it
    // is a parse error. Both return null, and the trace line tells them apart.
    EXPECT_EQ(other.readFromText("<subRegionManager/>"), nullptr);
    EXPECT_EQ(other.readFromText("<QuorlaSubRegionList"), nullptr);
    ASSERT_EQ(lines.lines.size(), 2);
    EXPECT_EQ(lines.lines[0], "There was no subregion list for this run.");
    EXPECT_TRUE(lines.lines[1].startsWith("SubRegion parse error at line 1"));
    group.setGroup(nullptr);
}
} // namespace
