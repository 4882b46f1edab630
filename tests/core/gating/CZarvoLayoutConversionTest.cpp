/*
 * Builds regions and gates with the names that older data sets used, writes them without a plot
 * layout, and checks the plots that reading them back creates. The fixture's own engine is the
 * writer, and a second engine reads, so expectations look at the second one only. Gates refer to
 * regions by their place in the list, so the order in which a test adds regions fixes the R
 * numbers in its definitions. Many expectations follow how those numbers change when a conversion
 * takes regions out of the list. The assay type keyword, where given, selects which layout is
 * expected.
 */
#include "GatingKeywordSupport.h"

#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"

using namespace gating_test;

namespace
{
// Data sets written before plot layouts were stored: their plots live in region and gate names.
struct LayoutConversionTest : GatingFixture
{
    DatasetFile dataset;
    // Receives each conversion. It is kept for the whole test, so a second Convert() reads into an
    // engine that already holds the result of the first.
    SecondEngine target;

    // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value; the
    // same holds for Convert(). The typed pointer is returned for further setup.
    template <typename Region> Region* Add(Region* region, const QString& name, bool active)
    {
        region->SetName(name);
        region->SetState(active);
        EXPECT_EQ(engine.AddRegion(region), 0);
        return region;
    }

    CZarvoHistogramMarker* Hist(const QString& name, float lower, float upper, bool active = true)
    {
        auto* marker = new CZarvoHistogramMarker;
        marker->SetEngineAndParameters(&engine, "FL1");
        marker->SetLowerBound(lower);
        marker->SetUpperBound(upper);
        return Add(marker, name, active);
    }

    CZarvoRectRegion* Rect(const QString& name, bool active = true, const char* x = "FSC", const char* y = "SSC")
    {
        auto* rect = new CZarvoRectRegion;
        rect->SetEngineAndParameters(&engine, x, y);
        rect->SetRect(0, 0, 100, 100);
        return Add(rect, name, active);
    }

    // The horizontal line swaps the two parameters and has its intercept at 200, the other one at
    // 100. The quadrant test relies on these two numbers.
    CZarvoDotPlotMarker* Axis(const QString& name, bool active, bool horizontal)
    {
        auto* line = new CZarvoDotPlotMarker;
        line->SetEngineAndParameters(&engine, horizontal ? "SSC" : "FSC", horizontal ? "FSC" : "SSC");
        line->SetIntercept(horizontal ? 200.0f : 100.0f);
        return Add(line, name, active);
    }

    // The active flag is set on the gate after it is created, by looking it up again. Regions
    // named in the definition should be added first, as their numbers come from the list order.
    void Gate(const QString& name, const QString& definition, bool active = true)
    {
        ASSERT_EQ(engine.CreateGate(name, definition), 0) << qPrintable(name);
        CZarvoGate* gate = nullptr;
        engine.FindGate(name, gate);
        gate->SetState(active);
    }

    // The regions every general data set has: plot 1's histogram and rectangle, plots 2 and 3's first
    // histogram marker and rectangle.
    void GeneralLayout(bool histogram1Active = true, bool rect1Active = true)
    {
        // The order gives R0 and R1 to plot 1, R2 and R3 to plot 2, and R4 and R5 to plot 3, each
        // with the histogram marker first. Regions added afterwards start at R6. Changing this
        // order breaks the gate definitions in the tests.
        Hist("Plot 1: Histogram", 0, 50, histogram1Active);
        Rect("Plot 1: Rectangular Region", rect1Active, "FL1", "SSC");
        Hist("Plot 2: Histogram Marker 1", 0, 100);
        Rect("Plot 2: Rectangular Region");
        Hist("Plot 3: Histogram Marker 1", 0, 100);
        Rect("Plot 3: Rectangular Region");
    }

    // Writes this engine's regions and gates into a data set without plot keywords and reads it back.
    int Convert(const QByteArray& keywords = {})
    {
        // Extra keywords go into the base text before the regions and gates are written. Plots are
        // never written, so the reader has to work them out from names.
        dataset.Create(BaseText(keywords));
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 0);
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteGatesFCS(file); }), 0);
        return dataset.ReadAll(target.engine);
    }

    QStringList RegionNames() const
    {
        QStringList names;
        for (int r = 0; r < target.engine.GetGlobalRegionCount(); ++r)
        {
            CZarvoRegion* region = nullptr;
            target.engine.GetRegionAt(r, region);
            // An empty place in the list shows up by this text, so a comparison of names also
            // catches a region removed without closing the gap.
            QString name = QStringLiteral("<empty>");
            if (region)
                region->GetName(name);
            names << name;
        }
        return names;
    }

    QStringList GateNames() const
    {
        QStringList names;
        for (int g = 0; g < target.engine.GetGateCount(); ++g)
        {
            QString name, definition;
            target.engine.GetGateNameAndDef(g, name, definition);
            names << name + " = " + definition;
        }
        return names;
    }

    const ZarvoPlotLayout& Plot(int p) const { return *target.engine.GetPlotLayout(p); }

    // An empty slot gives an empty name.
    static QString Name(const ZarvoPlotMarker& slot)
    {
        QString name;
        if (slot.region)
            slot.region->GetName(name);
        return name;
    }
};
} // namespace

TEST_F(LayoutConversionTest, ViabilityCountDataSetKeepsEmptyPlotsAndEverythingElse)
{
    GeneralLayout();
    Axis("Plot 2: Quadrant Marker X Axis", false, false);
    Gate("Plot 1: Gating Condition", "TRUE");
    ASSERT_EQ(Convert("ZRV$ASSAYTYPE/FERROWIN COUNT/"), 0);
    // Six general regions and the inactive axis line: for this assay type nothing is dropped, not
    // even an inactive region or a gate that is just TRUE.
    EXPECT_EQ(RegionNames().size(), 7);
    EXPECT_EQ(GateNames(), QStringList{"Plot 1: Gating Condition = TRUE"});
    for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        EXPECT_EQ(Plot(p).type, ZarvoNoPlot);
        EXPECT_TRUE(Plot(p).dotPlotMarkers.empty());
        EXPECT_TRUE(Plot(p).histogramMarkers.empty());
    }
}

TEST_F(LayoutConversionTest, GeneralLayoutDropsTheInactiveRectangleAndRenumbersTheGates)
{
    // The second argument makes R1 inactive, so it is dropped and each region after it moves down
    // by one.
    GeneralLayout(true, false);
    Rect("Other");
    // R6 is "Other" and R3 the rectangle of plot 2; with R1 gone they become R5 and R2.
    Gate("Mine", "R6 AND R3");
    Gate("UsesGone", "R1 OR NOT R0");
    // Inactive, yet kept, because it becomes the gate of plot 2. The gating conditions that are
    // only TRUE disappear, as does the inactive gate named after a rectangle.
    Gate("Plot 2: Gating Condition", "R2", false);
    Gate("Plot 1: Gating Condition", "TRUE");
    Gate("Plot 1: Rectangular Region", "R1", false);
    Gate("Plot 3: Gating Condition", "TRUE");
    ASSERT_EQ(Convert("ZRV$ASSAYTYPE/GENERAL/"), 0);

    EXPECT_EQ(RegionNames(), (QStringList{"Plot 1: Histogram", "Plot 2: Histogram Marker 1", "Plot 2: Rectangular Region",
                                          "Plot 3: Histogram Marker 1", "Plot 3: Rectangular Region", "Other"}));
    // R1 was the inactive rectangle, always inside: the reference becomes the constant 1.
    EXPECT_EQ(GateNames(), (QStringList{"Mine = R5 AND R2", "UsesGone = 1 OR NOT R0", "Plot 2: Gating Condition = R1"}));
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(target.engine.FindGate("Mine", gate), 0);
    // The parsed operands have to follow the new numbers as well as the definition text, or the
    // gate would evaluate other regions than it shows.
    EXPECT_EQ(gate->GetOperands(), (QList<int>{5, 2}));
    int color = 0;
    gate->GetColor(color);
    EXPECT_EQ(color, 0xff);

    EXPECT_EQ(Plot(0).type, ZarvoHistogramPlot);
    ASSERT_EQ(Plot(0).histogramMarkers.size(), 1u);
    EXPECT_EQ(Name(Plot(0).histogramMarkers[0]), "Plot 1: Histogram");
    EXPECT_TRUE(Plot(0).histogramMarkers[0].global);
    EXPECT_TRUE(Plot(0).dotPlotMarkers.empty());
    EXPECT_EQ(Plot(0).histogramParam, kFl1);
    EXPECT_EQ(Plot(0).xParam, kFl1);
    // Plots beyond the three converted ones stay empty but still get valid parameters.
    for (int p = 3; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        EXPECT_EQ(Plot(p).type, ZarvoNoPlot);
        EXPECT_EQ(Plot(p).xParam, kFl1);
        EXPECT_EQ(Plot(p).yParam, kSsc);
        EXPECT_EQ(Plot(p).histogramParam, kFl1);
    }
    EXPECT_EQ(Plot(1).type, ZarvoHistogramPlot);
    ASSERT_EQ(Plot(1).histogramMarkers.size(), 1u);
    const CZarvoRegion* marker = Plot(1).histogramMarkers[0].region;
    marker->GetColor(color);
    EXPECT_EQ(color, 0xff00ff);
    EXPECT_EQ(dynamic_cast<const CZarvoHistogramMarker*>(marker)->GetLabelHeight(), 37);
    ASSERT_EQ(Plot(1).dotPlotMarkers.size(), 1u);
    EXPECT_EQ(Name(Plot(1).dotPlotMarkers[0]), "Plot 2: Rectangular Region");
    // Counted from 0, the gate follows "Mine" and "UsesGone" in the list.
    EXPECT_EQ(target.engine.GetPlotGateNumber(1), 2);
    EXPECT_EQ(Plot(2).gate, nullptr); // its gating condition was TRUE
}

// An inactive marker 2 is placed on the plot and then dropped with the old regions: its slot is left
// empty, never pointing at the freed region.
TEST_F(LayoutConversionTest, ContiguousHistogramMarkersMayNoLongerOverlap)
{
    struct Case
    {
        float lower2;
        bool active2;
        bool overlap;
    };
    // Marker 1 ends at 100. A second marker starting at 100 touches it, so overlap is turned off;
    // one starting at 101 leaves a gap and overlap stays allowed. In the last case the inactive
    // second marker still counts towards the chain, although it is dropped afterwards.
    for (const Case c : {Case{100, true, false}, Case{101, true, true}, Case{100, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.lower2 << " " << c.active2);
        // The writing engine is shared by the three cases, and regions left from the previous one
        // would repeat the names and shift the numbers.
        engine.ClearRegions();
        GeneralLayout();
        Hist("Plot 2: Histogram Marker 2", c.lower2, 200, c.active2);
        Hist("Plot 2: Histogram Marker 3", 200, 300);
        ASSERT_EQ(Convert(), 0);
        EXPECT_EQ(Plot(1).histogramMarkersMayOverlap, c.overlap);
        // The slot of a dropped marker is emptied, not removed, so marker 3 stays at index 2 and
        // keeps the colour that goes with its position.
        ASSERT_EQ(Plot(1).histogramMarkers.size(), 3u);
        int color = 0;
        Plot(1).histogramMarkers[2].region->GetColor(color);
        EXPECT_EQ(color, 0xff0000);
        auto* second = dynamic_cast<CZarvoHistogramMarker*>(Plot(1).histogramMarkers[1].region);
        if (c.active2)
        {
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->GetLabelHeight(), 57);
        }
        else
            EXPECT_EQ(Plot(1).histogramMarkers[1].region, nullptr);
        // Plot 3 has a single histogram marker, so there is no chain and the setting stays on.
        EXPECT_TRUE(Plot(2).histogramMarkersMayOverlap);
    }
}

// Nothing is changed before everything the conversion needs has been found.
TEST_F(LayoutConversionTest, MissingRectangleFailsTheConversionAndResetsThePlots)
{
    Hist("Plot 1: Histogram", 0, 50);
    Rect("Plot 1: Rectangular Region");
    Hist("Plot 2: Histogram Marker 1", 0, 100);
    Rect("Plot 2: Rectangular Region");
    Axis("Plot 2: Quadrant Marker X Axis", true, false);
    Axis("Plot 2: Quadrant Marker Y Axis", true, true);
    Hist("Plot 3: Histogram Marker 1", 0, 100);
    auto* wrongClass = new CZarvoHistogramMarker;
    Add(wrongClass, "Plot 3: Rectangular Region", true); // a rectangle's name on a histogram marker
    // Gives the reading engine an overlay beforehand, so the check for empty overlays below shows
    // that the failed conversion really reset the plots.
    target.engine.SetDotplotOverlaySettings(0, 1, 1);
    EXPECT_EQ(Convert(), 1);
    // All eight regions are still there, including the two active axis lines of plot 2 that a
    // successful conversion would have moved into a quadrant marker.
    EXPECT_EQ(RegionNames().size(), 8);
    for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        EXPECT_EQ(Plot(p).type, ZarvoNoPlot);
        EXPECT_TRUE(Plot(p).dotPlotMarkers.empty());
        EXPECT_TRUE(Plot(p).histogramMarkers.empty());
        EXPECT_TRUE(Plot(p).dotPlotOverlays.empty());
    }
    // The regions kept after the failure must still be usable.
    EXPECT_EQ(target.engine.EvaluateAllEvents(), 0);
}

TEST_F(LayoutConversionTest, CountGateSurvivesAmongTheStatisticsGates)
{
    GeneralLayout();
    // Of these four gates only number 2 is named by the termination count keyword below, so it
    // alone survives the removal of the statistics gates.
    for (int k = 1; k <= 4; ++k)
        Gate(QStringLiteral("Plot2: Gated Stat Computation %1").arg(k), "R3");
    Gate("Plot3: Gated Stat Computation 1", "R5");
    Gate("Plot 2: Quad Lower Left", "NOT R3");
    Gate("Plot 3: Quad Upper Right", "R5");
    // The two gates named after histogram markers differ in their flag: the inactive one is
    // dropped and the active one is kept. No region is dropped here, so R2 and R3 keep their
    // numbers.
    Gate("Plot 2: Histogram Marker 1", "R2", false);
    Gate("Plot 2: Histogram Marker 2", "R2", true);
    ASSERT_EQ(Convert("ZRV$TERMINATIONCOUNT/Plot2: Gated Stat Computation 2,10000/"), 0);
    EXPECT_EQ(GateNames(), (QStringList{"Plot2: Gated Stat Computation 2 = R3", "Plot 2: Histogram Marker 2 = R2"}));
}

TEST_F(LayoutConversionTest, QuadrantMarkerIsBuiltFromTwoActiveAxisRegions)
{
    GeneralLayout();
    Axis("Plot 2: Quadrant Marker X Axis", true, false);
    Axis("Plot 2: Quadrant Marker Y Axis", true, true);
    Axis("Plot 3: Quadrant Marker X Axis", true, false); // no partner: no marker, and freed
    Axis("Plot 3: Quadrant Marker Y Axis", false, true);
    Rect("Behind");
    // The axis lines are R6 to R9 and "Behind" is R10. All four lines leave the list, so R10
    // becomes R6 while R3, which lies before them, is unchanged.
    Gate("UsesBehind", "R10 AND R3");
    ASSERT_EQ(Convert(), 0);

    EXPECT_EQ(RegionNames().size(), 7);
    EXPECT_EQ(RegionNames().last(), "Behind");
    EXPECT_EQ(GateNames(), QStringList{"UsesBehind = R6 AND R3"});
    ASSERT_EQ(Plot(1).dotPlotMarkers.size(), 2u);
    const ZarvoPlotMarker& slot = Plot(1).dotPlotMarkers[1];
    // The new marker belongs to the plot alone and is not in the region list. The rectangle
    // already holds slot 0, so the marker comes second.
    EXPECT_FALSE(slot.global);
    EXPECT_EQ(Name(slot), "Plot2 QuadStatMarker1");
    auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(slot.region);
    ASSERT_NE(quadrants, nullptr);
    ASSERT_TRUE(quadrants->HasLines());
    QString lineName;
    quadrants->GetLineA()->GetName(lineName);
    EXPECT_EQ(lineName, "Plot 2: Quadrant Marker X Axis");
    EXPECT_EQ(quadrants->GetQuadrantColor(0), 0x808000);
    EXPECT_EQ(quadrants->GetQuadrantColor(3), 0xff00ff);
    // An index of -1 shows that the line left the region list when the marker took it over.
    EXPECT_EQ(target.engine.GetRegionIndex(quadrants->GetLineA()), -1);
    EXPECT_EQ(Plot(2).dotPlotMarkers.size(), 1u);

    // The marker answers by quadrant after the lines left the list.
    float* row = nullptr;
    ASSERT_EQ(target.repository.CreateEventA(row), 0);
    // 150 is above the intercept of 100 and 250 above that of 200, so the event lies beyond both
    // lines, in quadrant 3.
    row[kFsc] = 150;
    row[kSsc] = 250;
    EXPECT_EQ(quadrants->EvaluateQuadrant(0), 3);
}

TEST_F(LayoutConversionTest, MultiDrevaneWithoutItsGateCreatesTheNewGates)
{
    Rect("Events of Interest");
    Rect("Something");
    Gate("Other", "R1");
    // The suffix after the assay name must not keep the data set from being recognised; the next
    // test uses the name without it.
    ASSERT_EQ(Convert("ZRV$ASSAYTYPE/MULTIDREVEANE V2/"), 0);
    EXPECT_EQ(Plot(0).type, ZarvoDotPlot);
    EXPECT_EQ(Plot(1).type, ZarvoDotPlot);
    EXPECT_EQ(Plot(2).type, ZarvoNoPlot);
    EXPECT_TRUE(Plot(0).dotPlotMarkers.empty());
    EXPECT_EQ(Plot(0).xParam, kFsc);
    EXPECT_EQ(Plot(1).gate, nullptr);
    // The region "Events of Interest" is renamed but not dropped, and the other region stays as it
    // was.
    EXPECT_EQ(RegionNames(), (QStringList{"P1.M1", "Something"}));
    // The five new gates replace the gate that was read. Each is the constant 1, so none refers to
    // a region.
    EXPECT_EQ(GateNames(), (QStringList{"Plot 1 = 1", "Plot 2 = 1", "Plot 3 = 1", "Plot 1 And Plot 2 = 1",
                                        "Plot 1 And Plot 3 = 1"}));
    for (int g = 0; g < target.engine.GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        target.engine.GetGateAt(g, gate);
        EXPECT_FALSE(gate->IsActive());
    }
}

// The quadrant marker takes its axis regions over whatever their flags: an inactive one must not also be
// freed with the dropped regions.
TEST_F(LayoutConversionTest, MultiDrevaneQuadrantMarkerKeepsInactiveAxisRegions)
{
    Axis("SR-VAD-FMK", false, false);
    Rect("Events of Interest", false);
    Axis("7 - AAD", true, true);
    Gate("Events of Interest", "R1");
    Gate("Dropped", "R0");
    ASSERT_EQ(Convert("ZRV$ASSAYTYPE/MULTIDREVEANE/"), 0);
    // Nothing is left in the list: the two lines moved into the quadrant marker and the inactive
    // rectangle was dropped.
    EXPECT_EQ(RegionNames(), QStringList{});
    ASSERT_EQ(Plot(1).dotPlotMarkers.size(), 1u);
    auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(Plot(1).dotPlotMarkers[0].region);
    ASSERT_NE(quadrants, nullptr);
    int color = 0;
    quadrants->GetColor(color);
    EXPECT_EQ(color, 0x800080);
    QString lineName;
    quadrants->GetLineA()->GetName(lineName);
    EXPECT_EQ(lineName, "SR-VAD-FMK");
    // Gate 0 is the new "Plot 1", so plot 2 is gated by it and not by the "Events of Interest"
    // gate that was read.
    EXPECT_EQ(target.engine.GetPlotGateNumber(1), 0);
    // The inactive Events of Interest region was plot 1's marker and is dropped from it with the region.
    EXPECT_TRUE(Plot(0).dotPlotMarkers.empty() || !Plot(0).dotPlotMarkers[0].region);
    EXPECT_EQ(GateNames().first(), "Plot 1 = 1");
    // Resets the plots while the test is still running, so a quadrant marker left with a freed
    // line would show up here.
    target.engine.ResetPlots(true);
}

TEST_F(LayoutConversionTest, PlotKeywordsWithoutTheCountAreAnOlderDataSet)
{
    GeneralLayout();
    // These keywords describe only the first plot. Plot index 1 is a histogram plot as well, which
    // can only come from the region names, so the layout was converted and not read from the
    // keywords.
    ASSERT_EQ(Convert("ZRV$PLOT1TYPE/1/ZRV$PLOT1NUMDOTPLOTMARKERS/0/"), 0);
    EXPECT_EQ(Plot(0).type, ZarvoHistogramPlot);
    EXPECT_EQ(Plot(1).type, ZarvoHistogramPlot);
}
