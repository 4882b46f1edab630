/*
 * Checks that plots, their markers, overlays and settings are written to a data set as ZRV$
 * keywords and read back unchanged. Write tests compare the text appended after the old end of
 * TEXT; read tests build a data set from hand-made keyword pairs and load it into a second engine.
 * The round trip joins both directions: it builds a full analysis, writes it, reads it, writes it
 * again and compares the bytes, then evaluates the same events in both engines. Plots, markers and
 * overlays count from 0 in the engine and from 1 in the keywords. The remaining tests fix what the
 * reader does with missing, out-of-range or unreadable values.
 */
#include "GatingKeywordSupport.h"

#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"

using namespace gating_test;

namespace
{
struct PlotKeywordsTest : GatingFixture
{
    DatasetFile dataset;
    // Receive the plots and gates reported by RemoveMarkerFromPlot; the tests need them only as
    // arguments.
    quint16 plots = 0;
    quint32 gates = 0;

    void SetUp() override
    {
        GatingFixture::SetUp();
        dataset.Create(BaseText());
    }

    // Returns just the keywords added by this write. Calling it twice on one data set appends a
    // second group after the first, so a test that wants a fresh result creates the data set
    // again.
    QByteArray WrittenPlots(bool overlays)
    {
        // Has to be taken before the write, because writing moves the end of TEXT.
        const qint64 end = dataset.TextEnd();
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WritePlotsFCS(file, overlays); }), 0);
        return dataset.TextAfter(end);
    }

    // A data set of the given plot keywords (ZRV$NUMPLOTS included) read into a fresh engine's plots.
    int ReadPlots(SecondEngine& target, const QByteArray& pairs, bool overlays = true)
    {
        // Replaces the fixture's data set, so anything written to it earlier is gone. The plot
        // count of 8 is put in front, and the pairs must each end with the delimiter.
        dataset.Create(BaseText("ZRV$NUMPLOTS/8/" + pairs));
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(dataset.path, ZarvoRead), 0);
        EXPECT_EQ(file.ParseDataset(0), 0);
        return target.engine.ReadPlotsFCS(&file, overlays);
    }

    // The whole analysis of one assay: regions of every class with an empty slot, gates with every
    // operator, and plots with local and global markers of every kind, empty slots, gates and settings.
    void BuildAnalysis()
    {
        // ASSERT macros return from the function they stand in and need it to be void, which is
        // why the helpers with a return value use EXPECT instead.
        MakeDotPlot(0);
        quint16 mask = 0;
        ASSERT_EQ(engine.SetHistogramParam(1, kFl1, mask), 0);
        ASSERT_EQ(engine.SetPlotType(1, ZarvoHistogramPlot, mask), 0);

        AddGlobalRect(0, "Live", 10.5f, 20, 30, 40.25f);
        AddGlobalRect(0, "Spare", 1, 1, 2, 2);
        ASSERT_EQ(engine.AddEllipticalMarkerToPlot(0, "Oval", 100, 200, 50, 25, 30, 0x00ff00), 0);
        // All eight x values come first, then the eight y values: vertex 2 is (3, 1), from
        // elements 2 and 10.
        std::array<float, 16> vertices = {1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 2, 1};
        ASSERT_EQ(engine.AddOctagonalMarkerToPlot(0, "Eight", vertices, 0xabcdef), 0);
        ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "Cross", 100, 200, 0, 0), 0);
        ASSERT_EQ(engine.SetQuadstatMarkerColor(0, "Cross", {1, 2, 0x30, 0x40000}), 0);
        ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Box", 5, 6, 7, 8, 0x7), 0);
        // Box was the sixth marker of plot 0, so removing it leaves an empty slot at the end,
        // index 5, which still counts towards the six slots expected after reading.
        ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "Box", plots, gates), 0); // an empty local slot
        ASSERT_EQ(engine.AddHistogramMarkerToPlot(1, "Peak", 1.5f, 2.75f, 77, 0xff00ff), 0);
        ASSERT_EQ(engine.AddHistogramMarkerToPlot(1, "Tail", 500, 900, 12, 3), 0);
        // Turns Tail from a local marker into a global one, while Peak stays local, so plot 1
        // holds one of each kind.
        ASSERT_EQ(engine.AddPlotMarkerToRegionList(1, "Tail"), 0);

        auto* line = new CZarvoDotPlotMarker;
        line->SetEngineAndParameters(&engine, "FL1", "SSC");
        line->SetName("Line");
        line->SetIntercept(12.25f);
        line->SetAngle(-30);
        // Switched off because the inactive state has to survive the file as well; a reader that
        // left every region active would otherwise go unnoticed.
        line->SetState(false);
        ASSERT_EQ(engine.AddRegion(line), 0);
        auto* cluster = new CZarvoCluster;
        cluster->SetEngine(&engine);
        cluster->SetName("Clu");
        cluster->SetClusterNumber(7);
        ASSERT_EQ(engine.AddRegion(cluster), 0);
        // Spare goes only after Tail, Line and Clu have taken numbers 2 to 4. That leaves a hole
        // at region 1 and at marker slot 1 of plot 0, and the later regions must keep their
        // numbers for the gates to stay valid.
        ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "Spare", plots, gates), 0); // an empty region slot

        ASSERT_EQ(engine.CreateGate("Both", "R0 AND R2"), 0);
        // R0 is Live, R3 is Line and R2 is Tail. The parentheses matter to the check of the
        // definition after reading, which compares the text as written.
        ASSERT_EQ(engine.CreateGate("Either", "(R0 OR R3) AND NOT R2"), 0);
        ASSERT_EQ(engine.CreateGate("All", "TRUE"), 0);
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(engine.FindGate("Either", gate), 0);
        gate->SetColor(0x123456);
        ASSERT_EQ(engine.ApplyGateToPlot(0, "Either"), 0);
        ASSERT_EQ(engine.ApplyPlotBackGate(0, "All"), 0);
        ASSERT_EQ(engine.ApplyGateToPlot(1, "Both"), 0);

        engine.SetCSVSettingsForPlot(0, ZarvoStatCount | ZarvoStatMedian);
        // Marker 2 of plot 0 is Oval; the index counts the emptied slot 1.
        engine.SetCSVSettingsForMarker(0, 2, ZarvoStatCV);
        ASSERT_EQ(engine.SetPercentDotsToDisplay(0, 35), 0);
        ASSERT_EQ(engine.SetStatSettings(0, true, 1, 2, 300, 400), 0);
        engine.SetZoomState(1, true);
        ASSERT_EQ(engine.AllowHistoMarkersToOverlap(1, false), 0);
        ASSERT_EQ(engine.SetDotplotOverlaySettings(0, 3, 0xff0000), 0);
        ASSERT_EQ(engine.SetHistogramOverlaySettings(1, 2, 0x10, 0x20), 0);
        // Data set 4 is the second overlay of plot 1, so it is found under overlay index 1 with
        // fill colour 0x40.
        ASSERT_EQ(engine.SetHistogramOverlaySettings(1, 4, 0x30, 0x40), 0);
        ASSERT_EQ(engine.ShowOverlay(1, true), 0);
    }
};

// An empty marker slot has a null region and gives an empty name, so a comparison fails cleanly
// instead of dereferencing null.
QString NameOf(const CZarvoRegion* region)
{
    QString name;
    if (region)
        region->GetName(name);
    return name;
}
} // namespace

TEST_F(PlotKeywordsTest, LocalRectangleOfPlotTwoIsWrittenAsTheExampleShows)
{
    quint16 mask = 0;
    ASSERT_EQ(engine.SetDotPlotParams(1, kFsc, kSsc, mask), 0);
    ASSERT_EQ(engine.SetPlotType(1, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(1, "Cells", 10, 20, 300, 400, 255), 0);
    const QByteArray text = WrittenPlots(true);
    // All eight plots are written, used or not: untouched plot 0 appears as PLOT1 with type 0 and
    // an axis of -1.
    EXPECT_TRUE(text.startsWith("ZRV$NUMPLOTS/8/ZRV$PLOT1TYPE/0/ZRV$PLOT1CSVSETTING/0x0/ZRV$PLOT1DOTPLOTXPARAM/-1/"))
        << text.constData();
    // The whole run is compared as one string because order matters as well as content. Engine
    // plot 1 becomes PLOT2, positions carry five decimals and the colour 255 is written as 0xff.
    EXPECT_TRUE(text.contains("ZRV$PLOT2TYPE/1/ZRV$PLOT2CSVSETTING/0x0/ZRV$PLOT2DOTPLOTXPARAM/0/"
                              "ZRV$PLOT2DOTPLOTYPARAM/1/ZRV$PLOT2HISTOPARAM/-1/ZRV$PLOT2NUMHISTOMARKERS/0/"
                              "ZRV$PLOT2NUMDOTPLOTMARKERS/1/ZRV$PLOT2DOTPLOTMARKER1NAME/Cells/"
                              "ZRV$PLOT2DOTPLOTMARKER1TYPE/1/ZRV$PLOT2DOTPLOTMARKER1GLOBAL/0/"
                              "ZRV$PLOT2DOTPLOTMARKER1POS/10.00000,20.00000,300.00000,400.00000/"
                              "ZRV$PLOT2DOTPLOTMARKER1COLOR/0xff/ZRV$PLOT2DOTPLOTMARKER1CSVSETTING/0x0/"
                              "ZRV$PLOT2PERCENTDOTSTODISPLAY/100/ZRV$PLOT2NUMHISTOOVERLAY/0/"
                              "ZRV$PLOT2NUMDOTPLOTOVERLAY/0/ZRV$PLOT2SHOWOVERLAY/0/ZRV$PLOT2HISTOOVERLAP/1/"
                              "ZRV$PLOT2SHOWSTAT/0/ZRV$PLOT2STATWINDOWPOS/-1,-1,-1,-1/ZRV$PLOT2ZOOMSTATE/0/"))
        << text.constData();
    EXPECT_TRUE(text.endsWith("ZRV$PLOT8ZOOMSTATE/0/"));
}

TEST_F(PlotKeywordsTest, TextEndGrowsByTheBytesAppended)
{
    // The HEADER takes 58 bytes, so TEXT starts at offset 58 and its last byte lies at 57 plus its
    // length. The padding keyword adds 8 bytes for its name and delimiter and 1 for the closing
    // delimiter, hence the 9, which puts the end at exactly 1000.
    dataset.Create(BaseText("ZRV$PAD/" + QByteArray(1000 - 57 - BaseText().size() - 9, 'p') + "/"));
    ASSERT_EQ(dataset.TextEnd(), 1000);
    const QByteArray text = WrittenPlots(false);
    // Bytes 18 to 25 of the HEADER hold the offset of the last TEXT byte, right-justified in eight
    // characters. Appending n bytes must move it to 1000 + n, or a reader would stop before the
    // new keywords.
    EXPECT_EQ(dataset.Bytes().mid(18, 8), QByteArray::number(1000 + text.size()).rightJustified(8, ' '));
    EXPECT_FALSE(text.contains("OVERLAY/"));
}

// At an empty position the writer starts a data set: its HEADER must be one a reader accepts, with a TEXT
// that begins with its delimiter.
TEST_F(PlotKeywordsTest, EmptyFileGetsAReadableHeaderAndText)
{
    dataset.SetBytes(QByteArray());
    WrittenPlots(true);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoUpdate), 0);
    // The reader starts from the file's position, so it is set to the start of the data set first.
    file.SeekToBegin();
    CZarvoKeywordReader in;
    ASSERT_EQ(in.Load(&file), 0);
    ASSERT_NE(in.Find("ZRV$NUMPLOTS"), nullptr);
    EXPECT_EQ(*in.Find("ZRV$NUMPLOTS"), "8");
    EXPECT_EQ(*in.Find("ZRV$PLOT8ZOOMSTATE"), "0");
    // Bytes 26 to 57 are the four offsets for the begin and end of DATA and ANALYSIS; with neither
    // segment present each reads 0, padded to eight characters.
    EXPECT_EQ(dataset.Bytes().mid(26, 32), QByteArray("       0").repeated(4));
}

// Writing a data set and reading it back restores the analysis; the read-back analysis writes the very
// same keywords again.
TEST_F(PlotKeywordsTest, AnalysisSurvivesTheRoundTripUnchanged)
{
    BuildAnalysis();
    const qint64 end = dataset.TextEnd();
    ASSERT_EQ(dataset.WriteAll(engine), 0);
    const QByteArray first = dataset.TextAfter(end);

    SecondEngine target;
    // Plot 5 has no overlays in the file, so this one must be gone after reading; the check on
    // dotPlotOverlays further down depends on it.
    target.engine.SetDotplotOverlaySettings(5, 9, 9); // replaced: overlays are read
    ASSERT_EQ(dataset.ReadAll(target.engine), 0);
    DatasetFile again;
    again.Create(BaseText());
    ASSERT_EQ(again.WriteAll(target.engine), 0);
    // The same end offset serves both files because both start from the same base text. Comparing
    // bytes also covers settings that have no check of their own below.
    EXPECT_EQ(again.TextAfter(end), first);

    CZarvoRegionGatingEngine& b = target.engine;
    ASSERT_EQ(b.GetGlobalRegionCount(), 5);
    CZarvoRegion* region = nullptr;
    // An empty slot is not an error: the call returns 0 and sets the pointer to null.
    ASSERT_EQ(b.GetRegionAt(1, region), 0);
    EXPECT_EQ(region, nullptr);
    ASSERT_EQ(b.GetRegionAt(3, region), 0);
    auto* line = dynamic_cast<CZarvoDotPlotMarker*>(region);
    ASSERT_NE(line, nullptr);
    bool active = true;
    line->GetState(active);
    EXPECT_FALSE(active);
    // The checks use angles and positions that a float holds exactly and five decimals can
    // express, so equality is tested without a tolerance.
    EXPECT_EQ(line->GetAngle(), -30.0f);
    EXPECT_EQ(line->GetXParameter(), kFl1);
    ASSERT_EQ(b.GetRegionAt(4, region), 0);
    ASSERT_NE(dynamic_cast<CZarvoCluster*>(region), nullptr);
    EXPECT_EQ(dynamic_cast<CZarvoCluster*>(region)->GetClusterNumber(), 7);

    QString name;
    QString definition;
    ASSERT_EQ(b.GetGateNameAndDef(1, name, definition), 0);
    EXPECT_EQ(name, "Either");
    EXPECT_EQ(definition, "(R0 OR R3) AND NOT R2");
    QString gateName;
    b.GetPlotGateName(0, gateName);
    EXPECT_EQ(gateName, "Either");
    b.GetPlotBackGateName(0, gateName);
    EXPECT_EQ(gateName, "All");

    const ZarvoPlotLayout* plot = b.GetPlotLayout(0);
    // Slots in order: Live, the emptied Spare, Oval, Eight, Cross and the emptied Box.
    ASSERT_EQ(plot->dotPlotMarkers.size(), 6u);
    EXPECT_EQ(NameOf(plot->dotPlotMarkers[0].region), "Live");
    EXPECT_TRUE(plot->dotPlotMarkers[0].global);
    EXPECT_EQ(plot->dotPlotMarkers[1].region, nullptr);
    EXPECT_EQ(b.GetMarkerType(0, 3), ZarvoOctagonalMarkerType);
    EXPECT_EQ(b.GetMarkerType(0, 4), ZarvoQuadstatMarkerType);
    EXPECT_EQ(plot->dotPlotMarkers[5].region, nullptr);
    EXPECT_EQ(plot->dotPlotMarkers[2].csvSelection, ZarvoStatCV);
    std::array<int, 4> colors = {};
    ASSERT_EQ(b.GetQuadstatMarkerColor(0, "Cross", colors), 0);
    EXPECT_EQ(colors, (std::array<int, 4>{1, 2, 0x30, 0x40000}));
    float x = 0, y = 0, a = 0, c = 0;
    ASSERT_EQ(b.GetQuadstatMarkerPos(0, "Cross", x, y, a, c), 0);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 200.0f);
    bool show = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    b.GetStatSettings(0, show, left, top, right, bottom);
    EXPECT_TRUE(show);
    EXPECT_EQ(bottom, 400);
    EXPECT_EQ(b.GetPercentDotsToDisplay(0), 35);
    EXPECT_TRUE(b.GetPlotLayout(5)->dotPlotOverlays.empty());

    const ZarvoPlotLayout* histogram = b.GetPlotLayout(1);
    ASSERT_EQ(histogram->histogramMarkers.size(), 2u);
    EXPECT_FALSE(histogram->histogramMarkers[0].global);
    EXPECT_TRUE(histogram->histogramMarkers[1].global);
    int height = 0;
    ASSERT_EQ(b.GetHistogramMarkerYPos(1, "Peak", height), 0);
    EXPECT_EQ(height, 77);
    EXPECT_TRUE(b.GetZoomState(1));
    EXPECT_FALSE(b.CanHistoMarkersOverlap(1));
    EXPECT_TRUE(b.IsOverlayEnabled(1));
    int dataset2 = 0, lineColor = 0, fillColor = 0;
    ASSERT_EQ(b.GetHistogramOverlaySettings(1, 1, dataset2, lineColor, fillColor), 0);
    EXPECT_EQ(fillColor, 0x40);

    // Evaluated after reading, the read-back analysis gives every event the same bits.
    for (int e = 0; e < 200; ++e)
        AddEvent(float(e % 40), float(e % 50), float(e * 3 % 700), 0);
    for (int e = 0; e < 200; ++e)
    {
        float* row = nullptr;
        ASSERT_EQ(target.repository.CreateEventA(row), 0);
        float* source = nullptr;
        ASSERT_EQ(repository.GetEvent(e, source), 0);
        // Copies the whole stored row rather than adding the event again, so both engines evaluate
        // identical values.
        std::copy(source, source + kColumns, row);
    }
    // Regions are evaluated before gates because the gate definitions refer to regions by number.
    ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    ASSERT_EQ(engine.EvaluateAllActiveGates(), 0);
    ASSERT_EQ(b.EvaluateAllEvents(), 0);
    ASSERT_EQ(b.EvaluateAllActiveGates(), 0);
    for (int e = 0; e < 200; ++e)
    {
        ASSERT_EQ(repository.GetRegionBits()[e], target.repository.GetRegionBits()[e]) << e;
        // The three gates are Both, Either and All, in the order they were created.
        for (int g = 0; g < 3; ++g)
            ASSERT_EQ(repository.GetGateCondition(e, g), target.repository.GetGateCondition(e, g)) << e;
    }
}

TEST_F(PlotKeywordsTest, EmptyMarkerSlotKeepsItsNumber)
{
    MakeDotPlot(2);
    ASSERT_EQ(engine.AddRectMarkerToPlot(2, "A", 1, 2, 3, 4, 1), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(2, "B", 1, 2, 3, 4, 1), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(2, "C", 1, 2, 3, 4, 1), 0);
    ASSERT_EQ(engine.RemoveMarkerFromPlot(2, "B", plots, gates), 0);
    const QByteArray text = WrittenPlots(false);
    // The count includes the empty slot, so it is 3 although two markers remain. The writer skips
    // all keywords of slot 2 and keeps the number 3 for C, which lets the reader rebuild the hole.
    EXPECT_TRUE(text.contains("ZRV$PLOT3NUMDOTPLOTMARKERS/3/ZRV$PLOT3DOTPLOTMARKER1NAME/A/"));
    EXPECT_FALSE(text.contains("ZRV$PLOT3DOTPLOTMARKER2"));
    EXPECT_TRUE(text.contains("/ZRV$PLOT3DOTPLOTMARKER3NAME/C/"));

    SecondEngine target;
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(target.engine.ReadPlotsFCS(&file, false), 0);
    const ZarvoPlotLayout* plot = target.engine.GetPlotLayout(2);
    ASSERT_EQ(plot->dotPlotMarkers.size(), 3u);
    EXPECT_EQ(NameOf(plot->dotPlotMarkers[0].region), "A");
    EXPECT_EQ(plot->dotPlotMarkers[1].region, nullptr);
    EXPECT_EQ(NameOf(plot->dotPlotMarkers[2].region), "C");
}

// An unset axis is -1 on both sides of the file; a parameter the repository does not have is no axis.
TEST_F(PlotKeywordsTest, UnsetAndUnknownAxesReadBackUnset)
{
    SecondEngine target;
    // Parameter 3 is accepted and 4 is not, the text x is no number, and plot 2 has no histogram
    // keyword at all; the last three cases all come back as -1.
    ASSERT_EQ(ReadPlots(target, "ZRV$PLOT1TYPE/1/ZRV$PLOT1DOTPLOTXPARAM/-1/ZRV$PLOT1DOTPLOTYPARAM/0/"
                                "ZRV$PLOT1HISTOPARAM/4/ZRV$PLOT2DOTPLOTXPARAM/3/ZRV$PLOT2DOTPLOTYPARAM/x/"),
              0);
    int x = 0, y = 0, h = 0;
    target.engine.GetDotPlotParams(0, x, y);
    target.engine.GetHistogramParam(0, h);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(h, -1);
    target.engine.GetDotPlotParams(1, x, y);
    target.engine.GetHistogramParam(1, h);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(h, -1);
}

TEST_F(PlotKeywordsTest, PlotValuesFromFilesAreBroughtIntoRange)
{
    struct Case
    {
        QByteArray pairs;
        int type;
        int percent;
    };
    // Numbers out of range go to the nearest limit: type 7 becomes the histogram plot, 150 percent
    // becomes 100. A missing percentage reads as 0, although a plot that was never set is written
    // with 100.
    const Case cases[] = {
        {"ZRV$PLOT1TYPE/7/ZRV$PLOT1PERCENTDOTSTODISPLAY/150/", ZarvoHistogramPlot, 100},
        {"ZRV$PLOT1TYPE/-3/ZRV$PLOT1PERCENTDOTSTODISPLAY/-5/", ZarvoNoPlot, 0},
        {"ZRV$PLOT1TYPE/one/", ZarvoNoPlot, 0},
        {"ZRV$PLOT1TYPE/1/ZRV$PLOT1PERCENTDOTSTODISPLAY/40/", ZarvoDotPlot, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pairs.constData());
        SecondEngine target;
        ASSERT_EQ(ReadPlots(target, c.pairs), 0);
        EXPECT_EQ(target.engine.GetPlotType(0), c.type);
        EXPECT_EQ(target.engine.GetPercentDotsToDisplay(0), c.percent);
    }
    // Slot and overlay counts are bounded: a single number must not make the reader build millions of
    // slots.
    for (const QByteArray& pairs : {QByteArray("ZRV$PLOT4NUMDOTPLOTMARKERS/2000000000/"),
                                    QByteArray("ZRV$PLOT4NUMHISTOMARKERS/257/"),
                                    QByteArray("ZRV$PLOT4NUMHISTOOVERLAY/100000/")})
    {
        SCOPED_TRACE(pairs.constData());
        SecondEngine target;
        target.engine.SetDotplotOverlaySettings(0, 1, 1);
        // The bad count stands in plot 4, yet plot 1 must come back without its type and without
        // the overlay set beforehand. A failed read leaves neither half-read plots nor the old
        // ones.
        EXPECT_EQ(ReadPlots(target, "ZRV$PLOT1TYPE/1/" + pairs), 1);
        EXPECT_EQ(target.engine.GetPlotType(0), ZarvoNoPlot);
        EXPECT_EQ(target.engine.GetPlotLayout(0)->dotPlotOverlays.size(), 0u);
    }
    SecondEngine target;
    // 256 is the largest accepted slot count, next to the refused 257. The slots have no keywords
    // of their own but are still created.
    EXPECT_EQ(ReadPlots(target, "ZRV$PLOT4NUMHISTOMARKERS/256/"), 0);
    EXPECT_EQ(target.engine.GetPlotLayout(3)->histogramMarkers.size(), 256u);
}

TEST_F(PlotKeywordsTest, MissingGlobalRegionIsDroppedAndLaterMarkersMoveUp)
{
    SecondEngine target;
    auto* kept = new CZarvoRectRegion;
    kept->SetEngine(&target.engine);
    kept->SetName("Kept");
    // Added before the read because a global marker in the file carries only a name, which is
    // looked up among the engine's regions.
    ASSERT_EQ(target.engine.AddRegion(kept), 0);
    ASSERT_EQ(ReadPlots(target, "ZRV$PLOT1TYPE/1/ZRV$PLOT1NUMDOTPLOTMARKERS/3/"
                                "ZRV$PLOT1DOTPLOTMARKER1NAME/Gone/ZRV$PLOT1DOTPLOTMARKER1GLOBAL/1/"
                                "ZRV$PLOT1DOTPLOTMARKER2NAME/Kept/ZRV$PLOT1DOTPLOTMARKER2GLOBAL/1/"
                                "ZRV$PLOT1DOTPLOTMARKER2CSVSETTING/0x5/"
                                "ZRV$PLOT1DOTPLOTMARKER3NAME/Local/ZRV$PLOT1DOTPLOTMARKER3TYPE/3/"
                                "ZRV$PLOT1DOTPLOTMARKER3GLOBAL/0/ZRV$PLOT1DOTPLOTMARKER3POS/1,2,3,4,5/"),
              0);
    const ZarvoPlotLayout* plot = target.engine.GetPlotLayout(0);
    // Unlike an empty slot, a global marker whose region is not found takes up no place: Kept
    // moves from slot 1 to slot 0 and Local from 2 to 1. The statistics selection 0x5 must move
    // along with Kept.
    ASSERT_EQ(plot->dotPlotMarkers.size(), 2u);
    EXPECT_EQ(plot->dotPlotMarkers[0].region, kept);
    EXPECT_EQ(plot->dotPlotMarkers[0].csvSelection, 5);
    EXPECT_EQ(NameOf(plot->dotPlotMarkers[1].region), "Local");
    EXPECT_EQ(target.engine.GetMarkerType(0, 1), ZarvoEllipticalMarkerType);
}

TEST_F(PlotKeywordsTest, LenientDefaultsOfThePlotReader)
{
    SecondEngine target;
    ASSERT_EQ(target.engine.CreateGate("G0", "TRUE"), 0);
    ASSERT_EQ(ReadPlots(target, "ZRV$PLOT3STATWINDOWPOS/10,20/ZRV$PLOT3SHOWSTAT/1/ZRV$PLOT3HISTOOVERLAP/no/"
                                "ZRV$PLOT3GATE/0/ZRV$PLOT3BACKGATE/1/ZRV$PLOT3ZOOMSTATE/2/"
                                "ZRV$PLOT4STATWINDOWPOS/,5,,9/ZRV$PLOT4CSVSETTING/0x10000/"
                                "ZRV$PLOT5NUMDOTPLOTMARKERS/4/ZRV$PLOT5DOTPLOTMARKER1NAME/Bad,Name/"
                                "ZRV$PLOT5DOTPLOTMARKER1TYPE/1/ZRV$PLOT5DOTPLOTMARKER2NAME/Five/"
                                "ZRV$PLOT5DOTPLOTMARKER2TYPE/5/ZRV$PLOT5DOTPLOTMARKER3NAME/Q/"
                                "ZRV$PLOT5DOTPLOTMARKER3TYPE/2/ZRV$PLOT5DOTPLOTMARKER3POS/0,0,85,0/"
                                "ZRV$PLOT5DOTPLOTMARKER4NAME/Oct/ZRV$PLOT5DOTPLOTMARKER4TYPE/4/"
                                "ZRV$PLOT5DOTPLOTMARKER4POS/1,2,3/ZRV$PLOT5DOTPLOTMARKER4COLOR/zz/"),
              0);
    bool show = false;
    int w[4] = {};
    target.engine.GetStatSettings(2, show, w[0], w[1], w[2], w[3]);
    EXPECT_TRUE(show);
    // The two fields that are absent stay at -1, the value of an unset window position.
    EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{10, 20, -1, -1}));
    EXPECT_FALSE(target.engine.CanHistoMarkersOverlap(2));
    EXPECT_TRUE(target.engine.CanHistoMarkersOverlap(3));
    EXPECT_TRUE(target.engine.GetZoomState(2));
    // Gate numbers count from 0 in the file too, so 0 finds G0; number 1 does not exist and leaves
    // the back gate null.
    EXPECT_EQ(target.engine.GetPlotGateNumber(2), 0);
    EXPECT_EQ(target.engine.GetPlotLayout(2)->backGate, nullptr);
    target.engine.GetStatSettings(3, show, w[0], w[1], w[2], w[3]);
    EXPECT_FALSE(show);
    // The blank first field reads as 0 while the blank third one reads as -1.
    EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{0, 5, -1, 9}));
    // Starts at 1 so that the 0 below must come from the call. The file's 0x10000 needs 17 bits
    // and does not fit the 16-bit selection.
    quint16 selection = 1;
    target.engine.GetCSVSettingsForPlot(3, selection);
    EXPECT_EQ(selection, 0);

    // A refused name, an unknown type and a centre the arms refuse give empty slots; missing position
    // fields and an unreadable colour read as 0.
    const ZarvoPlotLayout* plot = target.engine.GetPlotLayout(4);
    ASSERT_EQ(plot->dotPlotMarkers.size(), 4u);
    EXPECT_EQ(plot->dotPlotMarkers[0].region, nullptr);
    EXPECT_EQ(plot->dotPlotMarkers[1].region, nullptr);
    EXPECT_EQ(plot->dotPlotMarkers[2].region, nullptr);
    auto* octagon = dynamic_cast<CZarvoOctagonalRegion*>(plot->dotPlotMarkers[3].region);
    ASSERT_NE(octagon, nullptr);
    float x = -1, y = -1;
    // With the x values stored first, vertex 2 takes its x from the third number, 3, and its y
    // from the eleventh, which the file lacks. Both variables start at -1 so that the 0 cannot be
    // a leftover.
    octagon->GetVertex(2, x, y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 0.0f);
    int color = -1;
    octagon->GetColor(color);
    EXPECT_EQ(color, 0);
}

TEST_F(PlotKeywordsTest, OverlaysAreWrittenAndReadOnlyWhenAsked)
{
    MakeDotPlot(0);
    ASSERT_EQ(engine.SetDotplotOverlaySettings(0, 3, 0xff), 0);
    ASSERT_EQ(engine.ShowOverlay(0, true), 0);
    EXPECT_FALSE(WrittenPlots(false).contains("OVERLAY"));
    // The first write already appended its plot keywords without overlays, so the second write
    // needs a new data set.
    dataset.Create(BaseText());
    const QByteArray text = WrittenPlots(true);
    EXPECT_TRUE(text.contains("ZRV$PLOT1NUMHISTOOVERLAY/0/ZRV$PLOT1NUMDOTPLOTOVERLAY/1/"
                              "ZRV$PLOT1DOTPLOTOVERLAY1DATASET/3/ZRV$PLOT1DOTPLOTOVERLAY1COL/0xff/"
                              "ZRV$PLOT1SHOWOVERLAY/1/"));

    SecondEngine target;
    ASSERT_EQ(target.engine.SetDotplotOverlaySettings(0, 8, 8), 0);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(target.engine.ReadPlotsFCS(&file, false), 0);
    int set = 0, color = 0;
    // Read without overlays, the engine keeps the overlay it had, data set 8, even though the file
    // names data set 3. Only the second read, with overlays requested, replaces it.
    ASSERT_EQ(target.engine.GetDotplotOverlaySettings(0, 0, set, color), 0);
    EXPECT_EQ(set, 8);
    ASSERT_EQ(target.engine.ReadPlotsFCS(&file, true), 0);
    ASSERT_EQ(target.engine.GetDotplotOverlaySettings(0, 0, set, color), 0);
    EXPECT_EQ(set, 3);
    EXPECT_TRUE(target.engine.IsOverlayEnabled(0));
}

TEST_F(PlotKeywordsTest, PlotWriterAndReaderNeedARepository)
{
    // An engine built without a repository refuses both directions with 1, even when the file
    // itself is valid; the fixture's engine has one and refuses only the null file.
    CZarvoRegionGatingEngine detached;
    EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return detached.WritePlotsFCS(file, true); }), 1);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoRead), 0);
    EXPECT_EQ(detached.ReadPlotsFCS(&file, true), 1);
    EXPECT_EQ(engine.ReadRegionsFCS(nullptr), 1);
    EXPECT_EQ(engine.WritePlotsFCS(nullptr, true), 1);
}
