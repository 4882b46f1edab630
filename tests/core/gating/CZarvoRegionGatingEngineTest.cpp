/*
 * Exercises the engine's region list, its gates and its per-plot settings, mostly with regions
 * made directly instead of drawn on a plot. Data flows one way: events are tested against regions,
 * the results are stored as region bits, and gates combine those bits into gate bits. Regions must
 * therefore be evaluated before gates. Regions keep their numbers when one is removed, while gates
 * close the gap, and several tests hold the two rules apart. The long runs compare the bulk
 * evaluation with the answer for each single event.
 */
#include "GatingTestSupport.h"

#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoRectRegion.h"

#include <algorithm>
#include <random>
#include <set>

using namespace gating_test;

namespace
{
// Starts without events or typed plots; each test adds what it needs, and several run without any
// events.
struct RegionGatingEngineTest : GatingFixture
{
    // A free-standing rectangle on FSC/SSC, as the assay engines create them.
    CZarvoRectRegion* Rect(const QString& name, float x1, float y1, float x2, float y2)
    {
        // The engine takes over the region once AddRegion succeeds and frees it when the list is
        // cleared. A refused region stays with the caller, which is why regions and gates meant to
        // be refused are often local variables in these tests.
        auto* region = new CZarvoRectRegion;
        region->SetEngineAndParameters(&engine, "FSC", "SSC");
        region->SetName(name);
        region->SetRect(x1, y1, x2, y2);
        return region;
    }

    // Events on a 10 x 10 grid: FSC = 10 * (e % 10) + 5, SSC = 10 * (e / 10) + 5.
    void Grid()
    {
        for (int e = 0; e < 100; ++e)
            AddEvent(10.0f * (e % 10) + 5, 10.0f * (e / 10) + 5);
    }

    // Counts stored bits by the gate's position in the list, so after a removal the same number
    // can mean another gate.
    int CountGateBits(int gate)
    {
        int count = 0;
        for (int e = 0; e < repository.GetNumEvents(); ++e)
            count += repository.GetGateCondition(e, gate);
        return count;
    }

    // Evaluates nothing; after a change of shape the old count stays until the region is evaluated
    // again.
    int CountRegionBits(int region)
    {
        int count = 0;
        for (int e = 0; e < repository.GetNumEvents(); ++e)
            count += repository.GetRegionCondition(e, region);
        return count;
    }

    // Gives an empty string for a gate that does not exist, so a comparison with the expected text
    // fails instead of following a null pointer.
    QString Definition(const QString& gate)
    {
        CZarvoGate* found = nullptr;
        QString definition;
        if (engine.FindGate(gate, found) == 0)
            found->GetDefinition(definition);
        return definition;
    }
};
} // namespace

TEST_F(RegionGatingEngineTest, RemovedRegionLeavesItsSlotEmptyAndTheOthersKeepTheirNumbers)
{
    MakeDotPlot(0);
    Grid();
    // Each rectangle is two columns wider than the last, so M0 holds 20 events and M4 all 100. The
    // different counts show which region a bit column belongs to.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(AddGlobalRect(0, QString("M%1").arg(i), 0, 0, 20.0f * (i + 1), 100), i);
    quint16 plots = 0;
    quint32 gates = 0;
    ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "M2", plots, gates), 0);
    // The count includes the empty slot, so code that walks the list must expect null entries. If
    // the later regions moved up instead, gate definitions such as R3 would point at the wrong
    // region.
    EXPECT_EQ(engine.GetGlobalRegionCount(), 5);
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(engine.GetRegionAt(2, region), 0);
    EXPECT_EQ(region, nullptr);
    ASSERT_EQ(engine.FindRegion("M3", region), 0);
    EXPECT_EQ(engine.GetRegionIndex(region), 3);
    EXPECT_EQ(CountRegionBits(3), 80);
    EXPECT_EQ(engine.GetRegionAt(5, region), 3);

    // Bits of the empty slot stay as they were; the next region takes the slot.
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    // These 60 events are what M2 left behind. Evaluation skips the empty slot, so its bits mean
    // nothing until a new region is evaluated there.
    EXPECT_EQ(CountRegionBits(2), 60);
    CZarvoRectRegion* added = Rect("New", 0, 0, 10, 10);
    ASSERT_EQ(engine.AddRegion(added), 0);
    EXPECT_EQ(engine.GetRegionIndex(added), 2);
    // Adding a region writes no bits. Without this call slot 2 would still show the 60 events of
    // M2 instead of the single event at 5,5.
    ASSERT_EQ(engine.EvaluateRegion(added), 0);
    EXPECT_EQ(CountRegionBits(2), 1);
    EXPECT_EQ(CountRegionBits(3), 80);
}

TEST_F(RegionGatingEngineTest, RegionListRefusesDuplicatesNullAndASeventeenthRegion)
{
    CZarvoRectRegion* first = Rect("First", 0, 0, 1, 1);
    ASSERT_EQ(engine.AddRegion(first), 0);
    EXPECT_EQ(engine.AddRegion(first), 1); // once freed twice on clearing
    EXPECT_EQ(engine.AddRegion(nullptr), 1);
    // First holds slot 0, so the fifteen regions added here fill slots 1 to 15 and X7 sits at
    // index 7.
    for (int i = 1; i < CZarvoRegionGatingEngine::kMaxRegions; ++i)
        ASSERT_EQ(engine.AddRegion(Rect(QString("X%1").arg(i), 0, 0, 1, 1)), 0);
    CZarvoRectRegion extra;
    EXPECT_EQ(engine.AddRegion(&extra), 1);
    EXPECT_EQ(engine.GetGlobalRegionCount(), 16);
    CZarvoRegion* found = nullptr;
    EXPECT_EQ(engine.FindRegion("X7", found), 0);
    EXPECT_EQ(engine.GetRegionIndex(found), 7);
    // Names are compared with their case, and a failed search sets the result to null instead of
    // leaving the earlier pointer in it.
    EXPECT_EQ(engine.FindRegion("x7", found), 3);
    EXPECT_EQ(found, nullptr);
}

TEST_F(RegionGatingEngineTest, InactiveRegionSetsItsBitForEveryEvent)
{
    Grid();
    CZarvoRectRegion* region = Rect("Corner", 0, 0, 10, 10);
    ASSERT_EQ(engine.AddRegion(region), 0);
    ASSERT_EQ(engine.EvaluateRegion(region), 0);
    EXPECT_EQ(CountRegionBits(0), 1);
    // An inactive region counts as true for every event, so it does not restrict a gate that joins
    // it with AND.
    region->SetState(false);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    EXPECT_EQ(CountRegionBits(0), 100);
    // A region that is not on the list has no number and so no bit to write, which gives 3.
    CZarvoRectRegion stranger;
    EXPECT_EQ(engine.EvaluateRegion(&stranger), 3);
}

TEST_F(RegionGatingEngineTest, EvaluationRangesAreChecked)
{
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("All", 0, 0, 1000, 1000)), 0);
    // A range that ends before it starts is empty: it succeeds and writes nothing.
    EXPECT_EQ(engine.EvaluateRegionsForEvents(5, 3), 0);
    EXPECT_EQ(CountRegionBits(0), 0);
    // The last event is part of the range, so with 100 events the highest valid end is 99. For the
    // same reason 10 to 19 below gives ten events.
    EXPECT_EQ(engine.EvaluateRegionsForEvents(0, 100), 3);
    EXPECT_EQ(engine.EvaluateRegionsForEvents(-1, 3), 3);
    EXPECT_EQ(engine.EvaluateGatesForEvents(0, 100), 3);
    EXPECT_EQ(engine.EvaluateRegionsForEvents(10, 19), 0);
    EXPECT_EQ(CountRegionBits(0), 10);

    // An engine without a repository answers 1 to each kind of evaluation, different from the 3
    // for a bad range.
    CZarvoRegionGatingEngine detached;
    EXPECT_EQ(detached.EvaluateAllEvents(), 1);
    EXPECT_EQ(detached.EvaluateAllActiveGates(), 1);
    EXPECT_EQ(detached.EvaluateRegionsForEvents(0, 0), 1);
    EXPECT_EQ(detached.EvaluateGatesForEvents(0, 0), 1);
}

// Region bits are written in chunks of events; the chunk edges must not shift or drop events.
TEST_F(RegionGatingEngineTest, BatchedRegionBitsMatchTheSingleEventTest)
{
    // The fixed seed gives the same events on each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0, 1000);
    for (int e = 0; e < 9000; ++e)
        AddEvent(value(random), value(random));
    CZarvoRectRegion* rect = Rect("Box", 100, 200, 600, 700);
    auto* ellipse = new CZarvoEllipticalRegion;
    ellipse->SetEngineAndParameters(&engine, "FSC", "SSC");
    ellipse->SetName("Round");
    ellipse->SetSettings(500, 500, 300, 150, 30);
    ASSERT_EQ(engine.AddRegion(rect), 0);
    ASSERT_EQ(engine.AddRegion(ellipse), 0);
    // The range starts and ends in the middle of the events, so both its edges have neighbours
    // that must stay unwritten.
    ASSERT_EQ(engine.EvaluateRegionsForEvents(4090, 8200), 0);
    for (int e = 0; e < 9000; ++e)
    {
        const bool written = e >= 4090 && e <= 8200;
        // IsInside tests one event at a time and serves as the reference for the batch. Outside
        // the range the bits are still false, as no evaluation has reached them.
        ASSERT_EQ(repository.GetRegionCondition(e, 0), written && rect->IsInside(e)) << e;
        ASSERT_EQ(repository.GetRegionCondition(e, 1), written && ellipse->IsInside(e)) << e;
    }
}

TEST_F(RegionGatingEngineTest, GateBitsCombineRegionBitsWithAndOrNot)
{
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("Left", 0, 0, 50, 100)), 0);  // 50 events
    ASSERT_EQ(engine.AddRegion(Rect("Low", 0, 0, 100, 30)), 0);   // 30 events
    ASSERT_EQ(engine.AddRegion(Rect("Spot", 40, 20, 60, 40)), 0); // 4 events
    ASSERT_EQ(engine.CreateGate("Both", "Left AND Low"), 0);
    // A region can be named in a definition by its own name or by R and its slot number; R0 here
    // is the same region as Left.
    ASSERT_EQ(engine.CreateGate("Either", "R0 OR R1"), 0);
    // NOT binds before AND, and AND before OR, so this means (NOT R0 AND NOT R1) OR R2. The
    // expected value in the loop below is bracketed the same way.
    ASSERT_EQ(engine.CreateGate("Rest", "NOT R0 AND NOT R1 OR R2"), 0);
    CZarvoGate* gate = nullptr;
    for (int g = 0; g < 3; ++g)
    {
        ASSERT_EQ(engine.GetGateAt(g, gate), 0);
        // No plot shows these gates, so they must be switched on by hand; otherwise the pass over
        // the active gates would write false for them.
        gate->SetState(true);
    }
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    for (int e = 0; e < 100; ++e)
    {
        const bool left = repository.GetRegionCondition(e, 0);
        const bool low = repository.GetRegionCondition(e, 1);
        const bool spot = repository.GetRegionCondition(e, 2);
        EXPECT_EQ(repository.GetGateCondition(e, 0), left && low) << e;
        EXPECT_EQ(repository.GetGateCondition(e, 1), left || low) << e;
        EXPECT_EQ(repository.GetGateCondition(e, 2), (!left && !low) || spot) << e;
    }
    // Left has five columns and Low has three rows, which share 15 events. Either of them holds 50
    // + 30 - 15 = 65, which leaves 35 outside both.
    EXPECT_EQ(CountGateBits(0), 15);
    EXPECT_EQ(CountGateBits(1), 65);
    EXPECT_EQ(CountGateBits(2), 38); // 35 outside both, and 3 of the spot's 4
}

TEST_F(RegionGatingEngineTest, EvaluateGateWritesInactiveGatesWhileTheActivePassWritesFalse)
{
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("Left", 0, 0, 50, 100)), 0);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.CreateGate("G", "R0"), 0);
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(engine.FindGate("G", gate), 0);
    bool active = true;
    gate->GetState(active);
    EXPECT_FALSE(active); // created inactive
    // Evaluating one gate directly ignores its state, so the inactive gate gets its 50 real bits.
    ASSERT_EQ(engine.EvaluateGate(gate), 0);
    EXPECT_EQ(CountGateBits(0), 50);
    // The pass over all gates clears the bits of an inactive one, so the 50 just written do not
    // linger.
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    EXPECT_EQ(CountGateBits(0), 0);
}

TEST_F(RegionGatingEngineTest, GateIsActiveExactlyWhileAPlotUsesIt)
{
    ASSERT_EQ(engine.CreateGate("A", "TRUE"), 0);
    ASSERT_EQ(engine.CreateGate("B", "TRUE"), 0);
    CZarvoGate* a = nullptr;
    engine.FindGate("A", a);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "A"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(1, "A"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "B"), 0);
    // Plot 0 has moved on to B, but plot 1 still shows A. The gate becomes inactive only when its
    // last user lets go.
    EXPECT_TRUE(a->IsActive());
    ASSERT_EQ(engine.ApplyGateToPlot(1, "B"), 0);
    EXPECT_FALSE(a->IsActive());
    // Use as a back gate keeps a gate active just as use as a plot gate does, although it is kept
    // separately: the gate number of plot 2 stays -1 below.
    ASSERT_EQ(engine.ApplyPlotBackGate(2, "A"), 0);
    EXPECT_TRUE(a->IsActive());
    QString name;
    ASSERT_EQ(engine.GetPlotBackGateName(2, name), 0);
    EXPECT_EQ(name, "A");
    ASSERT_EQ(engine.RemoveBackGateFromPlot(2), 0);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(engine.GetPlotGateNumber(1), 1);
    EXPECT_EQ(engine.GetPlotGateNumber(2), -1);
    // An unknown gate gives 3 and a bad plot number gives 6. Taking the gate off a plot that has
    // none is accepted.
    EXPECT_EQ(engine.ApplyGateToPlot(0, "C"), 3);
    EXPECT_EQ(engine.ApplyGateToPlot(8, "A"), 6);
    EXPECT_EQ(engine.RemoveGateFromPlot(3), 0);
    EXPECT_EQ(engine.RemoveGateFromPlot(-1), 6);
}

// The gates behind a removed one change position and thereby bits; once they kept their neighbour's.
TEST_F(RegionGatingEngineTest, RemovingAGateMovesTheLaterGatesUpWithTheirBits)
{
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("Left", 0, 0, 50, 100)), 0);
    ASSERT_EQ(engine.AddRegion(Rect("Low", 0, 0, 100, 30)), 0);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    const char* definitions[] = {"R0", "R1", "R0 AND R1", "NOT R0", "R0 OR R1"};
    for (int g = 0; g < 5; ++g)
        ASSERT_EQ(engine.CreateGate(QString("G%1").arg(g), definitions[g]), 0);
    // Each gate is shown on the plot of its own number, so a mask or a gate number that is off by
    // one would be noticed.
    for (int g = 0; g < 5; ++g)
        ASSERT_EQ(engine.ApplyGateToPlot(g, QString("G%1").arg(g)), 0);
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    EXPECT_EQ(CountGateBits(3), 50);
    EXPECT_EQ(CountGateBits(4), 65);

    // Filled with ones on purpose: the expected single bit shows that the call sets the mask
    // afresh instead of adding to it.
    quint16 plots = 0xffff;
    ASSERT_EQ(engine.RemoveGate("G2", plots), 0);
    EXPECT_EQ(plots, 1u << 2);
    EXPECT_EQ(engine.GetGateCount(), 4);
    QString name, definition;
    ASSERT_EQ(engine.GetGateNameAndDef(2, name, definition), 0);
    EXPECT_EQ(name, "G3");
    ASSERT_EQ(engine.GetGateNameAndDef(3, name, definition), 0);
    EXPECT_EQ(name, "G4");
    EXPECT_EQ(engine.GetGateNameAndDef(4, name, definition), 3);
    // Plot 3 still shows G3, which now has position 2, so gate numbers must not be remembered
    // across a removal.
    EXPECT_EQ(engine.GetPlotGateNumber(3), 2);
    // The bits move with the gates: the 50 events of G3 go from position 3 to 2 and the 65 of G4
    // from 4 to 3. Position 4, which no gate holds any more, is cleared.
    EXPECT_EQ(CountGateBits(2), 50);
    EXPECT_EQ(CountGateBits(3), 65);
    EXPECT_EQ(CountGateBits(4), 0);
    EXPECT_EQ(engine.RemoveGate("G2", plots), 3);
}

TEST_F(RegionGatingEngineTest, CreateGateRefusesTakenNamesBadNamesAndBadDefinitions)
{
    ASSERT_EQ(engine.CreateGate("G", "TRUE"), 0);
    EXPECT_EQ(engine.CreateGate("G", "FALSE"), 1);
    // The code tells the reason: 14 for an invalid name, 15 for an invalid definition, and 1 for a
    // taken name or a full list. R4 is refused because it reads as a region number.
    EXPECT_EQ(engine.CreateGate("R4", "TRUE"), 14);
    EXPECT_EQ(engine.CreateGate("H", "R0 AND"), 15);
    EXPECT_EQ(engine.GetGateCount(), 1);
    for (int g = 1; g < CZarvoRegionGatingEngine::kMaxGates; ++g)
        ASSERT_EQ(engine.CreateGate(QString("G%1").arg(g), "TRUE"), 0);
    EXPECT_EQ(engine.CreateGate("Last", "TRUE"), 1);
    CZarvoGate extra;
    EXPECT_EQ(engine.AddGate(&extra), 1);
    CZarvoGate* first = nullptr;
    engine.GetGateAt(0, first);
    // The same gate cannot be listed twice, for the engine frees what it lists and would free it
    // twice.
    EXPECT_EQ(engine.AddGate(first), 1);
    EXPECT_EQ(engine.AddGate(nullptr), 1);
    EXPECT_EQ(engine.GetGateCount(), 32);
}

TEST_F(RegionGatingEngineTest, GateRenamingChecksTakenAndInvalidNames)
{
    ASSERT_EQ(engine.CreateGate("A", "TRUE"), 0);
    ASSERT_EQ(engine.CreateGate("B", "TRUE"), 0);
    EXPECT_EQ(engine.SetGateName("A", "B"), 1);
    EXPECT_EQ(engine.SetGateName("C", "D"), 3);
    // An invalid new name gives 6 here, whereas CreateGate answers 14 for one.
    EXPECT_EQ(engine.SetGateName("A", "X|Y"), 6);
    EXPECT_EQ(engine.SetGateName("A", "C"), 0);
    CZarvoGate* gate = nullptr;
    EXPECT_EQ(engine.FindGate("C", gate), 0);
    // Renaming leaves the gate at its position, so its bits remain valid.
    EXPECT_EQ(engine.FindGateIndex(gate), 0);
}

// A refused new definition once emptied the gate, which then passed nothing with stale bits.
TEST_F(RegionGatingEngineTest, RefusedDefinitionKeepsTheGateWorking)
{
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("Left", 0, 0, 50, 100)), 0);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.CreateGate("G", "R0"), 0);
    quint16 mask = 0;
    // Without a type, plot 4 would not appear in the mask that the accepted change reports below.
    ASSERT_EQ(engine.SetPlotType(4, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(4, "G"), 0);
    // Filled beforehand to show that a refused definition also clears the mask, so the caller
    // redraws nothing.
    mask = 0xff;
    EXPECT_EQ(engine.SetGateDefinition("G", "R0 AND (", mask), 1);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(Definition("G"), "R0");
    EXPECT_EQ(engine.SetGateDefinition("Nope", "R0", mask), 3);
    ASSERT_EQ(engine.SetGateDefinition("G", "NOT R0", mask), 0);
    EXPECT_EQ(mask, 1u << 4);
    EXPECT_EQ(CountGateBits(0), 50);
}

TEST_F(RegionGatingEngineTest, RemovingARegionTurnsItsReferencesIntoTheConstantOne)
{
    MakeDotPlot(0);
    Grid();
    ASSERT_EQ(engine.AddRegion(Rect("Left", 0, 0, 50, 100)), 0);
    ASSERT_EQ(engine.AddRegion(Rect("Low", 0, 0, 100, 30)), 0);
    ASSERT_EQ(AddGlobalRect(0, "Spot", 40, 20, 60, 40), 2);
    // Fills slots 3 to 12 so that R12 exists and can be named in a definition beside R1.
    for (int i = 3; i <= 12; ++i)
        ASSERT_EQ(engine.AddRegion(Rect(QString("X%1").arg(i), 0, 0, 1, 1)), 0);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.CreateGate("ByNumber", "R1 AND NOT R2"), 0);
    // This gate names neither Spot nor R2, so it must come through the removal unchanged and stay
    // out of the gate mask.
    ASSERT_EQ(engine.CreateGate("Twelve", "R12 OR R1"), 0);
    ASSERT_EQ(engine.CreateGate("ByName", "Spot OR Left"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "ByNumber"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(5, "ByName"), 0); // plot 5 has no type: not marked
    // The definition says Spot and the question asks for number 2, so a use by name must be
    // matched to the region's slot.
    EXPECT_TRUE(engine.GateUsesRegion(2, [&] { CZarvoGate* g; engine.FindGate("ByName", g); return g; }()));

    quint16 plots = 0;
    quint32 gates = 0;
    ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "Spot", plots, gates), 0);
    // Only the reference is replaced and the NOT in front of it stays, which makes the gate false
    // for every event. A removed region is thus not always a looser gate.
    EXPECT_EQ(Definition("ByNumber"), "R1 AND NOT 1");
    EXPECT_EQ(Definition("Twelve"), "R12 OR R1");
    EXPECT_EQ(Definition("ByName"), "1 OR Left");
    EXPECT_EQ(gates, (1u << 0) | (1u << 2));
    // Plot 5 shows the rewritten gate ByName too but has no type and is left out. The gate's own
    // bits are renewed all the same, to 100 below.
    EXPECT_EQ(plots, 1u << 0);
    EXPECT_EQ(CountGateBits(0), 0); // R1 AND NOT true
    EXPECT_EQ(CountGateBits(2), 100);
}

TEST_F(RegionGatingEngineTest, ReEvaluationReachesOnlyActiveGatesShownOnPlots)
{
    Grid();
    CZarvoRectRegion* left = Rect("Left", 0, 0, 50, 100);
    ASSERT_EQ(engine.AddRegion(left), 0);
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.CreateGate("Shown", "Left"), 0);
    // Both gates depend on region 0, but this one is on no plot and so is inactive.
    ASSERT_EQ(engine.CreateGate("Hidden", "R0"), 0);
    quint16 mask = 0;
    ASSERT_EQ(engine.SetPlotType(1, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(1, "Shown"), 0);
    EXPECT_EQ(CountGateBits(0), 50);
    left->SetRect(0, 0, 20, 100);
    // Changing the rectangle does not renew any bits. The region must be evaluated first, because
    // the gates read its bits and not its shape.
    ASSERT_EQ(engine.EvaluateRegion(left), 0);
    mask = 0;
    // Takes the numbers of the changed regions and reports the plots whose gates were evaluated
    // again. Shown drops from 50 events to 20, and Hidden keeps its 0 bits.
    engine.ReEvaluateGatesUsingRegions({0}, mask);
    EXPECT_EQ(mask, 1u << 1);
    EXPECT_EQ(CountGateBits(0), 20);
    EXPECT_EQ(CountGateBits(1), 0);
}

// Clearing regions or gates once left plots pointing at the freed objects.
TEST_F(RegionGatingEngineTest, ClearingListsLeavesNoPlotPointingAtFreedObjects)
{
    MakeDotPlot(0);
    Grid();
    // The global marker is shared between the plot and the region list, while Local belongs to the
    // plot alone. Clearing the regions must take the first out of the plot and leave the second.
    ASSERT_EQ(AddGlobalRect(0, "Global", 0, 0, 50, 50), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Local", 0, 0, 10, 10, 1), 0);
    ASSERT_EQ(engine.CreateGate("G", "R0"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "G"), 0);
    engine.ClearRegions();
    engine.ClearGates();
    // The emptied slot still counts, so the number stays 2 while slot 0 is the next one free.
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), 2);
    EXPECT_EQ(engine.GetNextFreeMarkerSlot(0), 0);
    EXPECT_FALSE(engine.IsRegionNameInUse("Global"));
    EXPECT_TRUE(engine.IsRegionNameInUse("Local"));
    EXPECT_EQ(engine.GetPlotGateNumber(0), -1);
    QString name = "untouched";
    // A plot without a gate is no error: the call succeeds and does not touch the name, so the
    // caller has to give it a known value first.
    ASSERT_EQ(engine.GetPlotGateName(0, name), 0);
    EXPECT_EQ(name, "untouched");
    // Setting the repository, even the same one again, resets the plots: type 0 and no marker
    // list.
    engine.SetEventRepository(&repository);
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), -1);
    EXPECT_EQ(engine.GetPlotType(0), 0);
}

TEST_F(RegionGatingEngineTest, PlotSettingsCheckThePlotIndexAndValues)
{
    // The numbers just outside the valid plots 0 to 7.
    for (const int bad : {-1, 8})
    {
        int x = 0, y = 0;
        bool show = false;
        QString name;
        EXPECT_EQ(engine.GetPlotType(bad), -1);
        EXPECT_EQ(engine.GetDotPlotParams(bad, x, y), 6);
        EXPECT_EQ(engine.GetHistogramParam(bad, x), 6);
        EXPECT_EQ(engine.GetPlotGateName(bad, name), 6);
        EXPECT_EQ(engine.SetPercentDotsToDisplay(bad, 50), 6);
        EXPECT_EQ(engine.GetPercentDotsToDisplay(bad), -1);
        EXPECT_EQ(engine.ShowOverlay(bad, true), 6);
        EXPECT_FALSE(engine.IsOverlayEnabled(bad));
        EXPECT_EQ(engine.AllowHistoMarkersToOverlap(bad, true), 6);
        EXPECT_FALSE(engine.CanHistoMarkersOverlap(bad));
        EXPECT_EQ(engine.SetStatSettings(bad, true, 1, 2, 3, 4), 6);
        EXPECT_EQ(engine.GetStatSettings(bad, show, x, x, x, x), 6);
        // The zoom and CSV setters report nothing and ignore a bad plot, so only reading back
        // shows the effect. The value 77 must survive, as the getter leaves its output alone.
        engine.SetZoomState(bad, true);
        EXPECT_FALSE(engine.GetZoomState(bad));
        quint16 selection = 77;
        engine.SetCSVSettingsForPlot(bad, 5);
        engine.GetCSVSettingsForPlot(bad, selection);
        EXPECT_EQ(selection, 77);
    }
    EXPECT_EQ(engine.SetPercentDotsToDisplay(3, 40), 0);
    // Percentages from 0 to 100 are the limits; a refused one leaves the stored 40 in place.
    EXPECT_EQ(engine.SetPercentDotsToDisplay(3, 101), 6);
    EXPECT_EQ(engine.SetPercentDotsToDisplay(3, -1), 6);
    EXPECT_EQ(engine.GetPercentDotsToDisplay(3), 40);
    // Nothing was set for plot 3, so this is the default: histogram markers may overlap.
    EXPECT_TRUE(engine.CanHistoMarkersOverlap(3));

    bool show = true;
    int l, t, r, b;
    ASSERT_EQ(engine.GetStatSettings(2, show, l, t, r, b), 0);
    EXPECT_FALSE(show);
    // A position of -1 stands for one that was never stored.
    EXPECT_EQ(l, -1);
    ASSERT_EQ(engine.SetStatSettings(2, false, 1, 2, 3, 4), 0);
    engine.GetStatSettings(2, show, l, t, r, b);
    EXPECT_EQ(l, -1); // positions are stored only when shown
    ASSERT_EQ(engine.SetStatSettings(2, true, 1, 2, 3, 4), 0);
    engine.GetStatSettings(2, show, l, t, r, b);
    EXPECT_TRUE(show);
    EXPECT_EQ(b, 4);
}

TEST_F(RegionGatingEngineTest, OverlaysFollowThePlotType)
{
    // Overlay settings are accepted before the plot has a type. They are kept in one list per plot
    // type, and the number reported follows the current type, hence 0 here and 2 as a histogram.
    EXPECT_EQ(engine.SetDotplotOverlaySettings(0, 3, 0xff), 0);
    EXPECT_EQ(engine.SetHistogramOverlaySettings(0, 4, 1, 2), 0);
    EXPECT_EQ(engine.SetHistogramOverlaySettings(0, 5, 3, 4), 0);
    EXPECT_EQ(engine.GetNumOverlayDatasets(0), 0); // type 0
    EXPECT_EQ(engine.GetNumOverlayDatasets(9), -1);
    quint16 mask = 0;
    engine.SetPlotType(0, ZarvoHistogramPlot, mask);
    EXPECT_EQ(engine.GetNumOverlayDatasets(0), 2);
    int dataset, line, fill;
    // Overlays are numbered from 0, so index 1 is the second one added and index 2 is refused.
    ASSERT_EQ(engine.GetHistogramOverlaySettings(0, 1, dataset, line, fill), 0);
    EXPECT_EQ(dataset, 5);
    EXPECT_EQ(fill, 4);
    EXPECT_EQ(engine.GetHistogramOverlaySettings(0, 2, dataset, line, fill), 6);
    EXPECT_EQ(engine.GetDotplotOverlaySettings(0, -1, dataset, line), 6);
    engine.ShowOverlay(0, true);
    // Clears only the list of the current type: the histogram entries go, while the dot-plot entry
    // appears again after the switch below. The overlay stays switched on.
    ASSERT_EQ(engine.ClearOverlaySettings(0), 0);
    EXPECT_EQ(engine.GetNumOverlayDatasets(0), 0);
    EXPECT_TRUE(engine.IsOverlayEnabled(0));
    engine.SetPlotType(0, ZarvoDotPlot, mask);
    EXPECT_EQ(engine.GetNumOverlayDatasets(0), 1);
    // With false the reset spares both the overlay switch and its settings; ClearAllOverlays below
    // removes both.
    engine.ResetPlots(false);
    EXPECT_TRUE(engine.IsOverlayEnabled(0));
    ASSERT_EQ(engine.GetDotplotOverlaySettings(0, 0, dataset, line), 0);
    EXPECT_EQ(dataset, 3);
    engine.ClearAllOverlays();
    EXPECT_FALSE(engine.IsOverlayEnabled(0));
    EXPECT_EQ(engine.GetDotplotOverlaySettings(0, 0, dataset, line), 6);
}

// Over many events the gates are tabulated over all region words first; both paths must agree with
// the definitions.
TEST_F(RegionGatingEngineTest, GateBitsOverManyEventsMatchTheDefinitions)
{
    Prepare(300000);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0, 100);
    for (int e = 0; e < 300000; ++e)
        AddEvent(value(random), value(random));
    ASSERT_EQ(engine.AddRegion(Rect("A", 0, 0, 50, 100)), 0);
    ASSERT_EQ(engine.AddRegion(Rect("B", 0, 0, 100, 40)), 0);
    ASSERT_EQ(engine.AddRegion(Rect("C", 30, 30, 70, 70)), 0);
    ASSERT_EQ(engine.CreateGate("G0", "R0 AND NOT R1"), 0);
    ASSERT_EQ(engine.CreateGate("G1", "R0 OR R1 AND R2"), 0);
    ASSERT_EQ(engine.CreateGate("G2", "NOT (R0 OR R2)"), 0);
    ASSERT_EQ(engine.CreateGate("Off", "R0"), 0);
    // Only the first three gates are switched on. Off stays inactive, and its bits must come out
    // false although R0 holds events.
    for (int g = 0; g < 3; ++g)
    {
        CZarvoGate* gate = nullptr;
        engine.GetGateAt(g, gate);
        gate->SetState(true);
    }
    // Leaves stray bits at a position that no gate holds. The pass over all events must clear them
    // as well.
    for (int e = 0; e < 300000; e += 7)
        repository.SetGateCondition(e, 9, true); // a position with no gate
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    // Compares with the stored region bits and not with the shapes, so it checks the gates' logic
    // alone. AND binds before OR in G1, as the brackets show.
    const auto check = [&](int first, int last)
    {
        for (int e = first; e <= last; ++e)
        {
            const bool a = repository.GetRegionCondition(e, 0);
            const bool b = repository.GetRegionCondition(e, 1);
            const bool c = repository.GetRegionCondition(e, 2);
            ASSERT_EQ(repository.GetGateCondition(e, 0), a && !b) << e;
            ASSERT_EQ(repository.GetGateCondition(e, 1), a || (b && c)) << e;
            ASSERT_EQ(repository.GetGateCondition(e, 2), !(a || c)) << e;
            ASSERT_FALSE(repository.GetGateCondition(e, 3)) << e; // inactive
            ASSERT_FALSE(repository.GetGateCondition(e, 9)) << e;
        }
    };
    check(0, 299999);
    // A short range takes the per-gate path.
    CZarvoRegion* region = nullptr;
    engine.FindRegion("C", region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(0, 0, 10, 10);
    // Regions first, then gates over the same range, or the gates would combine the bits of the
    // old shape of C.
    ASSERT_EQ(engine.EvaluateRegionsForEvents(1000, 1999), 0);
    ASSERT_EQ(engine.EvaluateGatesForEvents(1000, 1999), 0);
    check(1000, 1999);
}

// Events whose region words take thousands of different values, more than the gates' answers are
// remembered for: every event's gate bits are still what its gates give for its own word, and counts over
// ranges reaching past either end take only the stored events.
TEST_F(RegionGatingEngineTest, GateBitsOverManyDifferentRegionWordsMatchTheGates)
{
    constexpr int kEvents = 60000;
    Prepare(kEvents);
    // All events are alike because their values do not matter here: the region words are written
    // directly below.
    for (int e = 0; e < kEvents; ++e)
        AddEvent(1, 1);
    for (int r = 0; r < CZarvoRegionGatingEngine::kMaxRegions; ++r)
        ASSERT_EQ(engine.AddRegion(Rect(QString("Q%1").arg(r), 0, 0, 10, 10)), 0);
    // Together the gates read all sixteen regions.
    const char* definitions[] = {"R0 AND NOT R12 OR R6 AND R7 OR R8", "R15 OR R3 AND R13 OR R9 AND NOT R10",
                                 "NOT (R11 OR R2) AND R5 OR R14", "R1 OR R12 OR R4 AND R15"};
    for (int g = 0; g < 4; ++g)
    {
        ASSERT_EQ(engine.CreateGate(QString("G%1").arg(g), definitions[g]), 0);
        CZarvoGate* gate = nullptr;
        engine.GetGateAt(g, gate);
        gate->SetState(true);
    }
    // The region words as if evaluated, at random.
    std::mt19937 random(23);
    // One word per event with bit r for region r. Keeping the low 16 bits matches the 16 regions,
    // and evaluating the regions after this would overwrite the random words.
    quint32* words = repository.GetRegionBits();
    for (int e = 0; e < kEvents; ++e)
        words[e] = random() & 0xffffu;
    // Guards the purpose of the test: with few different words, the remembered answers would never
    // run out.
    ASSERT_GT(std::set<quint32>(words, words + kEvents).size(), 20000u);
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    for (int g = 0; g < 4; ++g)
    {
        CZarvoGate* gate = nullptr;
        engine.GetGateAt(g, gate);
        for (int e = 0; e < kEvents; ++e)
            ASSERT_EQ(repository.GetGateCondition(e, g), gate->Evaluate(e)) << g << " " << e;
    }
    struct Range
    {
        long long first, last;
        int gate;
    };
    // The first range runs from -5 to 10 and counts events 0 to 10; the second counts only the
    // last ten events. A range that ends before it starts counts none. The gate numbers 40 and -1
    // must give what reading their bits one by one gives.
    for (const Range& range : {Range{-5, 10, 1}, Range{kEvents - 10, kEvents + 50, 3}, Range{0, kEvents - 1, 0},
                               Range{20, 10, 2}, Range{0, kEvents - 1, 40}, Range{0, kEvents - 1, -1}})
    {
        int expected = 0;
        for (long long e = std::max(range.first, 0LL); e <= std::min<long long>(range.last, kEvents - 1); ++e)
            expected += repository.GetGateCondition(int(e), range.gate);
        EXPECT_EQ(repository.CountGateCondition(range.first, range.last, range.gate), expected)
            << range.first << ".." << range.last << " gate " << range.gate;
    }
}

// A range long enough to be shared by threads writes the same bits as the test of each event, from its
// first event to its last and nowhere else.
TEST_F(RegionGatingEngineTest, RegionBitsOfALongRangeMatchTheSingleEventTest)
{
    constexpr int kEvents = 600000;
    Prepare(kEvents);
    std::mt19937 random(23);
    std::uniform_real_distribution<float> value(0, 1000);
    for (int e = 0; e < kEvents; ++e)
        AddEvent(value(random), value(random));
    CZarvoRectRegion* rect = Rect("Box", 100, 200, 600, 700);
    auto* ellipse = new CZarvoEllipticalRegion;
    ellipse->SetEngineAndParameters(&engine, "FSC", "SSC");
    ellipse->SetName("Round");
    ellipse->SetSettings(500, 500, 300, 150, 30);
    ASSERT_EQ(engine.AddRegion(rect), 0);
    ASSERT_EQ(engine.AddRegion(ellipse), 0);
    // Sets the ellipse's bit for every third event beforehand. Inside the range the evaluation
    // must overwrite it, also with false; outside it must remain, which exposes a write past
    // either end.
    for (int e = 0; e < kEvents; e += 3)
        repository.SetRegionCondition(e, 1, true);
    // The range covers events 1234 to 599223, so there are untouched events on both sides of it.
    const int first = 1234;
    const int last = kEvents - 777;
    ASSERT_EQ(engine.EvaluateRegionsForEvents(first, last), 0);
    for (int e = 0; e < kEvents; ++e)
    {
        const bool written = e >= first && e <= last;
        ASSERT_EQ(repository.GetRegionCondition(e, 0), written && rect->IsInside(e)) << e;
        // Region 1 keeps the pattern set beforehand outside the range, while region 0 had no bits
        // set and must be false there.
        ASSERT_EQ(repository.GetRegionCondition(e, 1), written ? ellipse->IsInside(e) : e % 3 == 0) << e;
    }
}
