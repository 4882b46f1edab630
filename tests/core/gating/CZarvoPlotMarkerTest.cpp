/*
 * Exercises the markers of a plot through the gating engine: adding, naming, moving and removing
 * them, putting them on the engine's region list and asking them about single events. Plot 0 and a
 * grid of 100 events are prepared for each test, so the expected counts can be worked out by hand.
 * A marker on the region list is global: the engine gives it a region number and writes its
 * answers as bits into the repository, where gates read them. A marker off the list is tested by
 * its shape. Return codes are checked as closely as results, because they tell a missing name from
 * a bad plot number or a full list.
 */
#include "GatingTestSupport.h"

#include "gating/CZarvoRectRegion.h"

#include <functional>
#include <tuple>

using namespace gating_test;

namespace
{
// FSC and SSC values lie in the middle of cells 10 wide, so a marker edge at a multiple of 10
// never falls on an event. A rectangle from 0,0 to 50,100 holds 5 columns of 10 rows, which is 50
// events. FL1 is the event number itself and can fall on an edge.
struct PlotMarkerTest : GatingFixture
{
    void SetUp() override
    {
        GatingFixture::SetUp();
        MakeDotPlot(0);
        // Grid of 100 events: FSC = 10 * (e % 10) + 5, SSC = 10 * (e / 10) + 5, FL1 = e.
        for (int e = 0; e < 100; ++e)
            AddEvent(10.0f * (e % 10) + 5, 10.0f * (e / 10) + 5, static_cast<float>(e));
    }

    // Reads the stored bits and evaluates nothing, so the count shows what the engine last wrote.
    // The argument is the number in the engine's region list, not the marker's slot in its plot.
    int CountRegionBits(int region)
    {
        int count = 0;
        for (int e = 0; e < repository.GetNumEvents(); ++e)
            count += repository.GetRegionCondition(e, region);
        return count;
    }

    // The argument is the gate's position in the engine's gate list. As with the regions, only
    // stored bits are counted, so a count that follows a marker change proves that the engine
    // brought the gate up to date itself.
    int CountGateBits(int gate)
    {
        int count = 0;
        for (int e = 0; e < repository.GetNumEvents(); ++e)
            count += repository.GetGateCondition(e, gate);
        return count;
    }
};
} // namespace

TEST_F(PlotMarkerTest, RemovedMarkerLeavesAGapThatTheNextMarkerFills)
{
    // A, B and C take slots 0, 1 and 2. Removing B frees slot 1 without moving C, and D then lands
    // there, so the next free slot is 3 again.
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(engine.AddRectMarkerToPlot(0, name, 0, 0, 10, 10, 1), 0);
    quint16 plots = 0;
    quint32 gates = 0;
    ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "B", plots, gates), 0);
    // Plot masks hold one bit per plot, here bit 0 for plot 0. The plot is reported although B was
    // never on the region list.
    EXPECT_EQ(plots, 1u);
    EXPECT_EQ(engine.GetNextFreeMarkerSlot(0), 1);
    ASSERT_EQ(engine.AddEllipticalMarkerToPlot(0, "D", 50, 50, 10, 5, 0, 2), 0);
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), 3);
    QString name;
    ASSERT_EQ(engine.GetMarkerName(0, 1, name), 0);
    EXPECT_EQ(name, "D");
    EXPECT_EQ(engine.GetMarkerType(0, 0), ZarvoRectMarkerType);
    EXPECT_EQ(engine.GetMarkerType(0, 1), ZarvoEllipticalMarkerType);
    EXPECT_EQ(engine.GetMarkerType(0, 3), -1);
    EXPECT_EQ(engine.GetNextFreeMarkerSlot(0), 3);
    // A name that the plot no longer holds gives 3, while a slot number past the end of the list
    // gives 6.
    EXPECT_EQ(engine.RemoveMarkerFromPlot(0, "B", plots, gates), 3);
    EXPECT_EQ(engine.GetMarkerName(0, 7, name), 6);
}

TEST_F(PlotMarkerTest, MarkerNamesAreUniqueAcrossPlotsAndRegions)
{
    MakeDotPlot(1);
    // Plot 1 owns the name from here on. Plots 0 and 2 are both refused it, so the check covers
    // the markers of every plot and not just the one being added to.
    ASSERT_EQ(engine.AddRectMarkerToPlot(1, "Cells", 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(engine.AddRectMarkerToPlot(0, "Cells", 0, 0, 1, 1, 1), 6);
    EXPECT_EQ(engine.AddHistogramMarkerToPlot(2, "Cells", 0, 1, 50, 1), 6);
    auto* region = new CZarvoRectRegion;
    region->SetName("Free");
    ASSERT_EQ(engine.AddRegion(region), 0);
    // The clash is with a region that belongs to no plot. Gate definitions can refer to regions by
    // name, so one name must not stand for two of them.
    EXPECT_EQ(engine.AddQuadstatMarkerToPlot(0, "Free", 0, 0, 0, 0), 6);
    EXPECT_EQ(engine.AddRectMarkerToPlot(8, "Other", 0, 0, 1, 1, 1), 6);
    // A name the region rule refuses would leave a nameless, unreachable marker.
    EXPECT_EQ(engine.AddRectMarkerToPlot(0, "R3", 0, 0, 1, 1, 1), 6);
    // A name such as R3 reads as a region number in a gate definition, and a slash is not accepted
    // in a name either. The count of 0 below shows that none of the refused markers was left
    // behind in plot 0.
    EXPECT_EQ(engine.AddRectMarkerToPlot(0, "A/B", 0, 0, 1, 1, 1), 6);
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), 0);
    // Renaming answers 1 when the new name is taken and 6 when it is invalid or the marker does
    // not exist.
    EXPECT_EQ(engine.SetMarkerName(1, "Cells", "Free"), 1);
    EXPECT_EQ(engine.SetMarkerName(1, "Cells", "R2"), 6);
    EXPECT_EQ(engine.SetMarkerName(1, "Nope", "X"), 6);
    EXPECT_EQ(engine.SetMarkerName(1, "Cells", "Blasts"), 0);
    // A successful rename both claims the new name and gives the old one back.
    EXPECT_TRUE(engine.IsRegionNameInUse("Blasts"));
    EXPECT_FALSE(engine.IsRegionNameInUse("Cells"));
}

TEST_F(PlotMarkerTest, MakingAMarkerGlobalNeedsAFreeRegionSlot)
{
    // Fills every region slot with regions that belong to no plot, so that only the lack of a slot
    // can stop the marker below.
    for (int i = 0; i < CZarvoRegionGatingEngine::kMaxRegions; ++i)
    {
        auto* region = new CZarvoRectRegion;
        region->SetName(QString("X%1").arg(i));
        ASSERT_EQ(engine.AddRegion(region), 0);
    }
    // A marker that stays local to its plot needs no region slot, so adding it works even with a
    // full list. Only the step to the region list fails, with 1, and the marker remains local.
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Late", 0, 0, 50, 50, 1), 0);
    EXPECT_EQ(engine.AddPlotMarkerToRegionList(0, "Late"), 1);
    EXPECT_FALSE(engine.IsMarkerGlobal(0, "Late"));
    EXPECT_EQ(engine.AddPlotMarkerToRegionList(0, "Nope"), 6);
    EXPECT_EQ(engine.AddPlotMarkerToRegionList(9, "Late"), 6);
}

TEST_F(PlotMarkerTest, GlobalMarkerGetsANumberAndBitsUntilTakenOffTheList)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Left", 0, 0, 50, 100, 7), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Left"), 0);
    EXPECT_TRUE(engine.IsMarkerGlobal(0, "Left"));
    // Asking again for a marker that is already global succeeds without using a second slot:
    // region 1 still belongs to no plot below.
    EXPECT_EQ(engine.AddPlotMarkerToRegionList(0, "Left"), 0);
    // Putting the marker on the list also writes its bits; no separate evaluation is needed. Five
    // columns of ten events give 50.
    EXPECT_EQ(CountRegionBits(0), 50);
    EXPECT_EQ(engine.GetPlotNumberForRegion(0), 0);
    EXPECT_EQ(engine.GetPlotNumberForRegion(1), -1);
    ASSERT_EQ(engine.CreateGate("G", "Left"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "G"), 0);

    quint16 plots = 0;
    // The move carries through to everything that depends on the marker. Two columns remain, 5 and
    // 15, so the region bits drop from 50 to 20 and the bits of gate G follow in the same call.
    ASSERT_EQ(engine.SetRectMarkerPos(0, "Left", 0, 0, 20, 100, plots), 0);
    EXPECT_EQ(plots, 1u);
    EXPECT_EQ(CountRegionBits(0), 20);
    EXPECT_EQ(CountGateBits(0), 20);

    quint32 gates = 0;
    // Cleared so that the check below sees only what the next call reports.
    plots = 0;
    ASSERT_EQ(engine.RemoveMarkerFromRegionList(0, "Left", plots, gates), 0);
    EXPECT_FALSE(engine.IsMarkerGlobal(0, "Left"));
    EXPECT_EQ(gates, 1u);
    EXPECT_EQ(plots, 1u);
    QString name, definition;
    ASSERT_EQ(engine.GetGateNameAndDef(0, name, definition), 0);
    // The reference to the region becomes the constant 1, so the gate stays valid and no longer
    // restricts anything.
    EXPECT_EQ(definition, "1");
    CZarvoRegion* region = nullptr;
    // An emptied slot is not an error: the call succeeds and hands back a null pointer, so callers
    // must check the pointer as well as the return code.
    ASSERT_EQ(engine.GetRegionAt(0, region), 0);
    EXPECT_EQ(region, nullptr);
    int color = 0;
    // Leaving the region list does not take the marker off its plot; its name and its colour 7 are
    // still there.
    ASSERT_EQ(engine.GetMarkerColor(0, "Left", color), 0);
    EXPECT_EQ(color, 7);
    EXPECT_EQ(engine.EvaluateMarker(0, 0, "Left"), 7); // now tested directly, no bit
}

TEST_F(PlotMarkerTest, RemovingAGlobalMarkerRewritesTheGatesThatNameIt)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Left", 0, 0, 50, 100, 1), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Low", 0, 0, 100, 30, 1), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Left"), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Low"), 0);
    ASSERT_EQ(engine.CreateGate("Keep", "R0"), 0);
    ASSERT_EQ(engine.CreateGate("Uses", "R0 AND R1"), 0);
    quint16 plots = 0;
    // Plot 3 gets a type because a plot without one is not reported in the mask of changed plots.
    ASSERT_EQ(engine.SetPlotType(3, ZarvoHistogramPlot, plots), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(3, "Uses"), 0);
    // Low holds the rows at 5, 15 and 25, and Left holds five columns, so 3 times 5 events lie in
    // both.
    EXPECT_EQ(CountGateBits(1), 15);
    plots = 0;
    quint32 gates = 0;
    ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "Low", plots, gates), 0);
    // Only gate 1 refers to the removed region. Plot 0 is reported for losing the marker and plot
    // 3 for showing the rewritten gate.
    EXPECT_EQ(gates, 1u << 1);
    EXPECT_EQ(plots, (1u << 0) | (1u << 3));
    QString name, definition;
    engine.GetGateNameAndDef(1, name, definition);
    EXPECT_EQ(definition, "R0 AND 1");
    // With R1 replaced by 1 the gate depends on R0 alone, so its count rises from 15 to the 50
    // events of Left. The bits are already rewritten when the removal returns.
    EXPECT_EQ(CountGateBits(1), 50);
}

TEST_F(PlotMarkerTest, SwitchingThePlotTypeSwitchesItsGlobalMarkers)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Dots", 0, 0, 50, 100, 1), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Dots"), 0);
    quint16 plots = 0;
    // A plot keeps a separate marker list for each type. Switching deactivates the global markers
    // of the old list but leaves their region numbers in place, so gates that refer to them stay
    // valid.
    ASSERT_EQ(engine.SetPlotType(0, ZarvoHistogramPlot, plots), 0);
    ASSERT_EQ(engine.AddHistogramMarkerToPlot(0, "Bins", 10, 19, 40, 3), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Bins"), 0);
    EXPECT_EQ(CountRegionBits(0), 100); // dot-plot marker inactive: true everywhere
    // Both ends of the range count as inside: events 10 to 19 are ten events.
    EXPECT_EQ(CountRegionBits(1), 10);
    EXPECT_EQ(engine.GetPlotNumberForRegion(1), 0);

    plots = 0;
    // Switching back reverses the roles: Dots gets its 50 real bits again, while Bins is now the
    // inactive one and true for all 100 events.
    ASSERT_EQ(engine.SetPlotType(0, ZarvoDotPlot, plots), 0);
    EXPECT_EQ(plots, 1u);
    EXPECT_EQ(CountRegionBits(0), 50);
    EXPECT_EQ(CountRegionBits(1), 100);
    // Only known plot types are accepted, and a refused type leaves the plot as it was.
    EXPECT_EQ(engine.SetPlotType(0, 3, plots), 6);
    EXPECT_EQ(engine.SetPlotType(0, -1, plots), 6);
    EXPECT_EQ(engine.GetPlotType(0), ZarvoDotPlot);
}

TEST_F(PlotMarkerTest, SettingTheSameTypeClearsTheCsvSelections)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "A", 0, 0, 50, 100, 1), 0);
    engine.SetCSVSettingsForPlot(0, 0x1ff);
    engine.SetCSVSettingsForMarker(0, 0, 0x11);
    quint16 selection = 0;
    engine.GetCSVSettingsForMarker(0, 0, selection);
    EXPECT_EQ(selection, 0x11);
    quint16 plots = 0;
    // The plot already is a dot plot, yet the call still does work: it resets the selections of
    // the plot and of its markers. Do not treat an unchanged type as nothing to do.
    ASSERT_EQ(engine.SetPlotType(0, ZarvoDotPlot, plots), 0);
    engine.GetCSVSettingsForMarker(0, 0, selection);
    EXPECT_EQ(selection, 0);
    engine.GetCSVSettingsForPlot(0, selection);
    EXPECT_EQ(selection, 0);
}

TEST_F(PlotMarkerTest, ChangingParametersCarriesTheMarkersAlong)
{
    quint16 plots = 0;
    ASSERT_EQ(engine.SetDotPlotParams(5, kFsc, kSsc, plots), 0);
    EXPECT_EQ(plots, 0u); // no markers
    int x = 0, y = 0;
    engine.GetDotPlotParams(5, x, y);
    EXPECT_EQ(x, kFsc);

    // The band reaches up to 1000 in Y, past every event, so X alone decides and a change of the X
    // parameter shows directly in the count.
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Band", 0, 0, 20, 1000, 1), 0);
    ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "Quads", 50, 50, 0, 0), 0);
    ASSERT_EQ(engine.SetQuadstatMarkerColor(0, "Quads", {1, 2, 3, 4}), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Band"), 0);
    EXPECT_EQ(CountRegionBits(0), 20); // FSC <= 20
    ASSERT_EQ(engine.SetDotPlotParams(0, kFl1, kSsc, plots), 0);
    EXPECT_EQ(plots, 1u);
    // Events 0 to 20 make 21, one more than on FSC, because FL1 has an event exactly on the edge
    // at 20 and the edge counts as inside.
    EXPECT_EQ(CountRegionBits(0), 21); // FL1 = e <= 20
    // The quadrant marker's arms follow: X is now FL1.
    EXPECT_EQ(engine.EvaluateMarker(0, 51, "Quads"), 4); // FL1 51 > 50, SSC 55 > 50
    EXPECT_EQ(engine.EvaluateMarker(0, 9, "Quads"), 1);  // FL1 9; its FSC 95 would say quadrant 1

    // The histogram parameter is stored even while the plot is a dot plot.
    ASSERT_EQ(engine.SetHistogramParam(0, kFsc, plots), 0);
    int param = 0;
    engine.GetHistogramParam(0, param);
    EXPECT_EQ(param, kFsc);
}

TEST_F(PlotMarkerTest, QuadrantMarkerAddedBeforeTheParametersWorksOnceTheyAreSet)
{
    quint16 plots = 0;
    ASSERT_EQ(engine.SetPlotType(6, ZarvoDotPlot, plots), 0);
    // The marker is made while the plot has no parameters yet. It must receive them from the later
    // SetDotPlotParams call, or it could not place the events below.
    ASSERT_EQ(engine.AddQuadstatMarkerToPlot(6, "Q", 50, 50, 0, 0), 0);
    ASSERT_EQ(engine.SetQuadstatMarkerColor(6, "Q", {1, 2, 3, 4}), 0);
    ASSERT_EQ(engine.SetDotPlotParams(6, kFsc, kSsc, plots), 0);
    // Event 99 lies at 95,95, above the centre on both axes, and gets the fourth colour. Event 0
    // lies at 5,5 and gets the first.
    EXPECT_EQ(engine.EvaluateMarker(6, 99, "Q"), 4);
    EXPECT_EQ(engine.EvaluateMarker(6, 0, "Q"), 1);
    // The last two position values are range-checked: 95 is refused on adding and 90 on moving.
    // The read-back below shows that the refused move changed nothing.
    EXPECT_EQ(engine.AddQuadstatMarkerToPlot(6, "Bad", 50, 50, 95, 0), 6);
    EXPECT_EQ(engine.SetQuadstatMarkerPos(6, "Q", 50, 50, 0, 90), 6);
    float cx, cy, a, b;
    ASSERT_EQ(engine.GetQuadstatMarkerPos(6, "Q", cx, cy, a, b), 0);
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(b, 0);
}

TEST_F(PlotMarkerTest, PositionsRoundTripAndWrongShapesCountAsNotFound)
{
    std::array<float, 16> vertices;
    // All sixteen numbers differ, so a swapped or shifted coordinate would show in the comparison.
    for (int i = 0; i < 16; ++i)
        vertices[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    ASSERT_EQ(engine.AddOctagonalMarkerToPlot(0, "Oct", vertices, 5), 0);
    ASSERT_EQ(engine.AddEllipticalMarkerToPlot(0, "Ell", 1, 2, 3, 4, 45, 5), 0);
    ASSERT_EQ(engine.AddHistogramMarkerToPlot(0, "Hist", 10, 20, 37, 5), 0);
    std::array<float, 16> back{};
    ASSERT_EQ(engine.GetOctagonalMarkerPos(0, "Oct", back), 0);
    EXPECT_EQ(back, vertices);
    float cx, cy, a, b, degrees;
    ASSERT_EQ(engine.GetEllipticalMarkerPos(0, "Ell", cx, cy, a, b, degrees), 0);
    EXPECT_EQ(b, 4);
    EXPECT_NEAR(degrees, 45, 1e-4);
    // Asking for a marker by the right name but as the wrong shape gives the same 6 as a missing
    // name, so the code alone does not tell the two apart.
    EXPECT_EQ(engine.GetRectMarkerPos(0, "Ell", cx, cy, a, b), 6);
    EXPECT_EQ(engine.GetEllipticalMarkerPos(0, "Oct", cx, cy, a, b, degrees), 6);
    float lower, upper;
    ASSERT_EQ(engine.GetHistogramMarkerPos(0, "Hist", lower, upper), 0); // whatever the plot's type
    EXPECT_EQ(upper, 20);
    int height = 0;
    ASSERT_EQ(engine.GetHistogramMarkerYPos(0, "Hist", height), 0);
    EXPECT_EQ(height, 37);
    quint16 plots = 0;
    // The lower end lies above the upper one and is accepted, so code that reads the range cannot
    // rely on its order.
    ASSERT_EQ(engine.SetHistogramMarkerPos(0, "Hist", 30, 5, plots), 0);
    ASSERT_EQ(engine.GetHistogramMarkerPos(0, "Hist", lower, upper), 0);
    EXPECT_EQ(lower, 30); // stored unchecked
    EXPECT_EQ(engine.GetMarkerColor(0, "Hist", height), 6); // not in the dot-plot plot's list
    EXPECT_EQ(engine.GetMarkerType(0, 0), ZarvoOctagonalMarkerType);
}

TEST_F(PlotMarkerTest, EvaluateMarkerAnswersColourOrOutside)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Box", 0, 0, 20, 20, 0x123), 0);
    EXPECT_EQ(engine.EvaluateMarker(0, 0, "Box"), 0x123);
    // Three answers are kept apart: the colour for an event inside, kOutside for one outside, and
    // -1 when the plot or the marker cannot be found.
    EXPECT_EQ(engine.EvaluateMarker(0, 99, "Box"), CZarvoRegionGatingEngine::kOutside);
    EXPECT_EQ(engine.EvaluateMarker(0, 0, "None"), -1);
    EXPECT_EQ(engine.EvaluateMarker(-1, 0, "Box"), -1);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Box"), 0);
    // Event 99 at 95,95 lies outside the box, so only the bit set by hand can give the colour.
    repository.SetRegionCondition(99, 0, true); // a global marker answers from its bit
    EXPECT_EQ(engine.EvaluateMarker(0, 99, "Box"), 0x123);
    quint16 plots = 0;
    engine.SetPlotType(0, ZarvoNoPlot, plots);
    EXPECT_EQ(engine.EvaluateMarker(0, 0, "Box"), -1);
    quint32 gates = 0;
    EXPECT_EQ(engine.RemoveMarkerFromPlot(0, "Box", plots, gates), 0); // no effect on a plot of type 0
    // The marker survives the call above because a plot of type 0 has no list to search; its name
    // therefore stays taken.
    EXPECT_TRUE(engine.IsRegionNameInUse("Box"));
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), -1);
}

// Each list operation tells apart a number that is no plot, a plot of no type and a name the plot lacks.
TEST_F(PlotMarkerTest, MarkerListOperationsAnswerByWhatIsMissing)
{
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Box", 0, 0, 10, 10, 1), 0);
    ASSERT_EQ(engine.GetPlotType(5), ZarvoNoPlot);
    // The last three fields are the expected return codes of the three calls made for each row.
    struct Case
    {
        int plot;
        const char* name;
        int remove;
        int addToList;
        int removeFromList;
    };
    const Case cases[] = {
        {9, "Box", 6, 6, 6},   // no plot
        {-1, "Box", 6, 6, 6},  // no plot
        {5, "Box", 0, 0, 0},   // a plot of no type has no markers to look in
        {0, "Other", 3, 6, 3}, // the plot lacks the name
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "plot " << c.plot << " " << c.name);
        quint16 plots = 0;
        quint32 gates = 0;
        // None of the rows changes anything, so all of them can share one engine and their order
        // does not matter. The masks must stay 0 as well.
        EXPECT_EQ(engine.RemoveMarkerFromPlot(c.plot, c.name, plots, gates), c.remove);
        EXPECT_EQ(engine.AddPlotMarkerToRegionList(c.plot, c.name), c.addToList);
        EXPECT_EQ(engine.RemoveMarkerFromRegionList(c.plot, c.name, plots, gates), c.removeFromList);
        EXPECT_EQ(plots, 0u);
        EXPECT_EQ(gates, 0u);
    }
    EXPECT_EQ(engine.GetNumMarkersInPlot(0), 1);
    EXPECT_EQ(engine.GetGlobalRegionCount(), 0);
}

// A draw asks each marker by its 8-bit name for every event, through a memo of where the name was found:
// after each change the answer is the one a fresh look-up by name gives, never the old marker's.
TEST_F(PlotMarkerTest, MarkerAskedByItsEightBitNameFollowsEveryChangeOfTheList)
{
    quint16 plots = 0;
    quint32 gates = 0;
    // Goes to the overload that takes the 8-bit name. The loop below compares it with the overload
    // taking a QString.
    auto asked = [this](int plot, int event, const char* name)
    { return engine.EvaluateMarker(plot, event, QLatin1StringView(name)); };
    // The steps build on one another: each change applies to the state left by the one before, so
    // a step cannot be moved or dropped without reworking the answers after it.
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        std::vector<std::tuple<int, const char*, int>> answers; // event, name, answer on plot 0
    };
    const int outside = CZarvoRegionGatingEngine::kOutside;
    const std::vector<Step> steps = {
        {"two rectangles", [&] {
             ASSERT_EQ(engine.AddRectMarkerToPlot(0, "A", 0, 0, 20, 20, 0x11), 0);
             ASSERT_EQ(engine.AddRectMarkerToPlot(0, "B", 50, 50, 100, 100, 0x22), 0);
         }, {{0, "A", 0x11}, {99, "A", outside}, {99, "B", 0x22}, {0, "B", outside}, {0, "C", -1}}},
        {"A removed", [&] { ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "A", plots, gates), 0); },
         {{0, "A", -1}, {99, "B", 0x22}}},
        {"B renamed C", [&] { ASSERT_EQ(engine.SetMarkerName(0, "B", "C"), 0); },
         {{99, "B", -1}, {99, "C", 0x22}}},
        {"A again, elsewhere, in the freed first slot", [&] {
             // The name A returns with another shape: event 0 at 5,5 is now outside, and event 9
             // at 95,5 is inside. An answer remembered from the first A would be wrong for both.
             ASSERT_EQ(engine.AddRectMarkerToPlot(0, "A", 50, 0, 100, 20, 0x33), 0);
         }, {{0, "A", outside}, {9, "A", 0x33}, {99, "C", 0x22}}},
        {"C moved", [&] { ASSERT_EQ(engine.SetRectMarkerPos(0, "C", 0, 0, 20, 20, plots), 0); },
         {{0, "C", 0x22}, {99, "C", outside}}},
        {"C removed and made again as a quadrant marker", [&] {
             // Same name but another kind of marker, so what is remembered must not outlive the
             // object it was found for.
             ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "C", plots, gates), 0);
             ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "C", 50, 50, 0, 0), 0);
             ASSERT_EQ(engine.SetQuadstatMarkerColor(0, "C", {1, 2, 3, 4}), 0);
         }, {{0, "C", 1}, {99, "C", 4}, {9, "A", 0x33}}},
        {"the quadrant marker replaced by a rectangle of its name", [&] {
             ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "C", plots, gates), 0);
             ASSERT_EQ(engine.AddRectMarkerToPlot(0, "C", 0, 0, 100, 100, 0x44), 0);
         }, {{0, "C", 0x44}, {99, "C", 0x44}}},
        {"A made global", [&] {
             // Event 0 lies outside A, and its bit is set by hand. The last step expects outside
             // for it again, because switching the plot type back evaluates the region anew and
             // overwrites that bit.
             ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "A"), 0);
             repository.SetRegionCondition(0, 0, true); // its bit, not its shape, answers now
         }, {{0, "A", 0x33}, {9, "A", 0x33}}},
        {"the plot made a histogram", [&] { ASSERT_EQ(engine.SetPlotType(0, ZarvoHistogramPlot, plots), 0); },
         {{0, "A", -1}, {0, "C", -1}}},
        {"a range on the histogram", [&] {
             ASSERT_EQ(engine.AddHistogramMarkerToPlot(0, "H", 0, 30, 10, 0x55), 0);
         }, {{0, "H", 0x55}, {99, "H", outside}, {0, "A", -1}}},
        {"back to a dot plot", [&] { ASSERT_EQ(engine.SetPlotType(0, ZarvoDotPlot, plots), 0); },
         {{0, "H", -1}, {0, "C", 0x44}, {9, "A", 0x33}, {0, "A", outside}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        // A failed ASSERT inside the lambda leaves only the lambda, so the answers below are still
        // checked; the trace names the step they belong to.
        step.apply();
        // Each asked twice, and in an order the memo did not see, as a draw asks them event after event.
        for (int round = 0; round < 2; ++round)
            for (const auto& [event, name, answer] : step.answers)
            {
                SCOPED_TRACE(name);
                EXPECT_EQ(asked(0, event, name), answer);
                EXPECT_EQ(asked(0, event, name), engine.EvaluateMarker(0, event, QString::fromLatin1(name)));
            }
    }
    EXPECT_EQ(asked(-1, 0, "A"), -1);
    // A null name is looked up like any unknown one and finds no marker.
    EXPECT_EQ(asked(0, 0, nullptr), -1);
}
