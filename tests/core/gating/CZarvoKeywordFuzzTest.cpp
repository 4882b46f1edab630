// Randomized keyword values: data sets written by the suite, with values replaced by mutated, malformed,
// out-of-range and overlong ones, must be read or refused cleanly and leave a consistent engine that
// evaluates, counts and writes again without fault.
#include "GatingKeywordSupport.h"

#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"

#include <random>

using namespace gating_test;

namespace
{
using Pairs = std::vector<std::pair<QByteArray, QByteArray>>;

// The first byte of the text is its delimiter, so it is passed on separately and cut from the
// front before splitting. Order and duplicates are kept as a vector, which a map would lose.
Pairs SplitPairs(const QByteArray& text)
{
    std::vector<ZarvoFcsFormat::TextPair> split;
    ZarvoFcsFormat::SplitText(text.mid(1), text[0], true, split);
    Pairs pairs;
    for (const auto& pair : split)
        pairs.emplace_back(pair.keyword.text, pair.value.text);
    return pairs;
}

// Rebuilds a TEXT with '/' as its delimiter, whatever delimiter the pairs were split with. A pair
// A, B gives "/A/B/".
QByteArray JoinPairs(const Pairs& pairs)
{
    QByteArray text = "/";
    for (const auto& [keyword, value] : pairs)
    {
        // A value must not be empty or start with the delimiter, or the TEXT changes its pairing.
        QByteArray escaped = ZarvoFcsFormat::EscapeDelimiter(value, '/');
        // An empty value would put two delimiters side by side, as in "/A//", which reads as an
        // escaped slash inside the keyword. A leading space keeps the pair apart, at the price
        // that a truly empty value is never written.
        if (escaped.isEmpty() || escaped.startsWith('/'))
            escaped.prepend(' ');
        text += ZarvoFcsFormat::EscapeDelimiter(keyword, '/') + '/' + escaped + '/';
    }
    return text;
}

struct Mutator
{
    // The fixed seed gives the same sequence on each run with the same standard library, so a
    // failing round can be repeated by its number. Drawing one more or one fewer value anywhere
    // changes all later rounds.
    std::mt19937 random{0x5eed1234u};

    // Returns 0 to n - 1. n must be at least 1, since a distribution from 0 to -1 is undefined;
    // callers therefore add 1 to sizes that can be 0 or check for empty first.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    QByteArray Value(const QByteArray& original)
    {
        static const char* specials[] = {"-1", "0", "1", "2", "3", "4", "5", "8", "15", "16", "17", "31", "32",
                                         "33", "255", "256", "257", "2147483647", "2147483648", "-2147483648",
                                         "99999999999999999999", "nan", "inf", "-inf", "1e39", "-1e39", "0x",
                                         "0xffffffff", "0x100000000", "P0", "P1", "P4", "P5", "P-1", "P1,P2",
                                         "P3,P9", ",", ",,,,", "1,2", "1,2,3,4,5", " ", "R0 AND R1", "NOT R15",
                                         "R0 OR (R1 AND NOT R2)", "((((R0", "R0 AND", "111", "TRUE", "FALSE",
                                         "RECTREGION", "CLUSTER", "HISTMARKER", "DOTMARKER", "ELLIPSEREGION",
                                         "OCTAGONREGION", "NULLREGION", "Plot 1: Histogram", "Events of Interest",
                                         "Live", "A,B"};
        switch (Pick(7))
        {
        case 0:
            return specials[Pick(int(std::size(specials)))];
        case 1: // a few bytes changed
        {
            // An empty value has no byte to change, so "0" stands in for it. The loop below runs
            // one to three times and may hit the same byte twice.
            QByteArray value = original.isEmpty() ? QByteArray("0") : original;
            for (int i = Pick(3); i >= 0; --i)
                value[Pick(int(value.size()))] = char(Pick(256));
            return value;
        }
        case 2: // cut short
            // The length runs from 0 to the full size, so the result can be empty or unchanged.
            return original.left(Pick(int(original.size()) + 1));
        case 3: // very long
            return QByteArray(1 + Pick(3000), "x9R,(.-"[Pick(7)]);
        case 4: // a list field dropped or added
            // "1,2,3" becomes "1,2" or gets a fourth field from -50000 to 49999. Without a comma
            // lastIndexOf gives -1, which is raised to 0 and leaves an empty value.
            return Pick(2) ? original + "," + QByteArray::number(Pick(100000) - 50000)
                           : original.left(std::max<qsizetype>(0, original.lastIndexOf(',')));
        case 5: // a random gate expression
        {
            QByteArray expression;
            // Joins 1 to 30 tokens without regard to grammar, so neighbours can merge: "R", "1",
            // "5" make R15, and "R", "31" make R31.
            for (int i = Pick(30); i >= 0; --i)
            {
                static const char* tokens[] = {"R", "0", "1", "7", "15", "16", "31", " AND ", " OR ", "NOT ",
                                               "(", ")", "&&", "||", "!", "Live", " "};
                expression += tokens[Pick(int(std::size(tokens)))];
            }
            return expression;
        }
        default:
            // The range -35000 to 34999 reaches just past both ends of a signed 16-bit integer.
            return QByteArray::number(Pick(70000) - 35000);
        }
    }

    // Makes one to four changes in place. Six of the eight choices replace a value, one removes a
    // pair and one duplicates a pair; keywords themselves are never altered.
    void Mutate(Pairs& pairs)
    {
        // The list is checked again before each change because a removal may have taken the last
        // pair, and Pick(0) is not allowed.
        for (int m = 1 + Pick(4); m > 0 && !pairs.empty(); --m)
        {
            const std::size_t i = std::size_t(Pick(int(pairs.size())));
            switch (Pick(8))
            {
            case 0:
                pairs.erase(pairs.begin() + std::ptrdiff_t(i));
                break;
            case 1:
                // The copy goes in front of a random pair, so a repeated keyword can come before
                // or after its twin. A later change may then give the two different values.
                // Passing an element of the same vector to insert is allowed by the standard
                // library.
                pairs.insert(pairs.begin() + Pick(int(pairs.size())), pairs[i]);
                break;
            default:
                pairs[i].second = Value(pairs[i].second);
                break;
            }
        }
    }
};

struct KeywordFuzzTest : GatingFixture
{
    DatasetFile dataset;
    // Kept apart from the data set being read, so that writing the engine out again leaves the
    // input of the round as it was.
    DatasetFile again;

    void AddRegion(CZarvoRegion* region, const QString& name, bool active = true)
    {
        region->SetEngine(&engine);
        region->SetName(name);
        region->SetState(active);
        // A failed assertion leaves only this helper; the caller goes on with the region missing,
        // and later R numbers would then be shifted.
        ASSERT_EQ(engine.AddRegion(region), 0);
    }

    // The keywords of a data set as the suite writes it.
    QByteArray Written(const QByteArray& base, bool plots)
    {
        dataset.Create(BaseText(base));
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 0);
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteGatesFCS(file); }), 0);
        // Without this step the data set has regions and gates but no plot keywords, which is what
        // the older layouts need.
        if (plots)
        {
            EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WritePlotsFCS(file, true); }), 0);
        }
        const QByteArray bytes = dataset.Bytes();
        // Cuts out the TEXT, from offset 58 up to and including TextEnd(). The end is inclusive,
        // hence 57: an end of 157 gives 100 bytes.
        return bytes.mid(58, dataset.TextEnd() - 57);
    }

    // Builds a dot plot and a histogram plot with several kinds of markers, regions, gates and
    // overlays, so that the written keywords offer many value formats to mutate. It clears nothing
    // first and expects an engine without earlier content.
    QByteArray CurrentAnalysis()
    {
        MakeDotPlot(0);
        quint16 mask = 0;
        EXPECT_EQ(engine.SetHistogramParam(1, kFl1, mask), 0);
        EXPECT_EQ(engine.SetPlotType(1, ZarvoHistogramPlot, mask), 0);
        AddGlobalRect(0, "Live", 10, 10, 60, 60);
        EXPECT_EQ(engine.AddEllipticalMarkerToPlot(0, "Oval", 30, 30, 20, 10, 25, 1), 0);
        EXPECT_EQ(engine.AddPlotMarkerToRegionList(0, "Oval"), 0);
        // Read as eight x values followed by eight y values, these are the corners (10,0), (20,0),
        // (30,10), (30,20) and so on around an octagon.
        std::array<float, 16> vertices = {10, 20, 30, 30, 20, 10, 0, 0, 0, 0, 10, 20, 30, 30, 20, 10};
        EXPECT_EQ(engine.AddOctagonalMarkerToPlot(0, "Eight", vertices, 2), 0);
        EXPECT_EQ(engine.AddQuadstatMarkerToPlot(0, "Cross", 40, 40, 10, -10), 0);
        EXPECT_EQ(engine.AddHistogramMarkerToPlot(1, "Peak", 5, 50, 20, 3), 0);
        EXPECT_EQ(engine.AddPlotMarkerToRegionList(1, "Peak"), 0);
        auto* line = new CZarvoDotPlotMarker;
        line->SetEngineAndParameters(&engine, "FSC", "SSC");
        line->SetAngle(20);
        AddRegion(line, "Line");
        auto* cluster = new CZarvoCluster;
        cluster->SetClusterNumber(2);
        AddRegion(cluster, "Clu");
        EXPECT_EQ(engine.CreateGate("Both", "R0 AND R1"), 0);
        EXPECT_EQ(engine.CreateGate("Any", "(R0 OR R2) AND NOT R3"), 0);
        EXPECT_EQ(engine.ApplyGateToPlot(0, "Both"), 0);
        EXPECT_EQ(engine.ApplyPlotBackGate(1, "Any"), 0);
        EXPECT_EQ(engine.SetDotplotOverlaySettings(0, 2, 5), 0);
        EXPECT_EQ(engine.SetHistogramOverlaySettings(1, 2, 5, 6), 0);
        return Written({}, true);
    }

    // Builds regions and gates whose names alone describe the plots. One set of names serves both
    // assay types: the "Plot n" names for the general layout, the last three regions for the
    // other.
    QByteArray OlderAnalysis(const QByteArray& assay)
    {
        // The engine still holds the analysis built before this call. Leftover regions would shift
        // the R numbers that the gates below use.
        engine.ClearGates();
        engine.ClearRegions();
        engine.ResetPlots(true);
        const auto hist = [&](const QString& name, float lower, float upper)
        {
            auto* marker = new CZarvoHistogramMarker;
            marker->SetEngineAndParameters(&engine, "FL1");
            marker->SetLowerBound(lower);
            marker->SetUpperBound(upper);
            AddRegion(marker, name);
        };
        const auto rect = [&](const QString& name, bool active)
        {
            auto* region = new CZarvoRectRegion;
            region->SetEngineAndParameters(&engine, "FSC", "SSC");
            region->SetRect(0, 0, 50, 50);
            AddRegion(region, name, active);
        };
        const auto axis = [&](const QString& name, bool horizontal)
        {
            auto* line = new CZarvoDotPlotMarker;
            line->SetEngineAndParameters(&engine, horizontal ? "SSC" : "FSC", horizontal ? "FSC" : "SSC");
            AddRegion(line, name);
        };
        hist("Plot 1: Histogram", 0, 10);
        rect("Plot 1: Rectangular Region", false);
        hist("Plot 2: Histogram Marker 1", 0, 10);
        hist("Plot 2: Histogram Marker 2", 10, 20);
        rect("Plot 2: Rectangular Region", true);
        axis("Plot 2: Quadrant Marker X Axis", false);
        axis("Plot 2: Quadrant Marker Y Axis", true);
        hist("Plot 3: Histogram Marker 1", 0, 10);
        rect("Plot 3: Rectangular Region", true);
        rect("Events of Interest", true);
        axis("SR-VAD-FMK", false);
        axis("7 - AAD", true);
        // Counting from R0 in the order added, R6 is the Y axis line of plot 2, so these gates
        // refer to a region that a conversion can take out of the list.
        for (const char* name : {"Plot 2: Gating Condition", "Plot2: Gated Stat Computation 1", "Plot 2: Quad Lower Left",
                                 "Events of Interest", "Plot 1: Rectangular Region"})
            EXPECT_EQ(engine.CreateGate(name, "R0 OR NOT R6"), 0);
        return Written("ZRV$ASSAYTYPE/" + assay + "/ZRV$TERMINATIONCOUNT/Plot2: Gated Stat Computation 1,500/", false);
    }

    // What must hold after any read, failed or not.
    void CheckConsistent(SecondEngine& target)
    {
        CZarvoRegionGatingEngine& e = target.engine;
        ASSERT_LE(e.GetGlobalRegionCount(), CZarvoRegionGatingEngine::kMaxRegions);
        ASSERT_LE(e.GetGateCount(), CZarvoRegionGatingEngine::kMaxGates);
        for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
        {
            const ZarvoPlotLayout& plot = *e.GetPlotLayout(p);
            ASSERT_GE(plot.type, ZarvoNoPlot);
            ASSERT_LE(plot.type, ZarvoHistogramPlot);
            ASSERT_LE(plot.dotPlotMarkers.size(), std::size_t(CZarvoRegionGatingEngine::kMaxListEntries));
            for (const auto* markers : {&plot.dotPlotMarkers, &plot.histogramMarkers})
            {
                for (const ZarvoPlotMarker& slot : *markers)
                {
                    // Only global slots must be found in the region list. An empty slot is
                    // allowed, and a marker belonging to its plot alone is not in that list.
                    if (slot.region && slot.global)
                    {
                        ASSERT_GE(e.GetRegionIndex(slot.region), 0);
                    }
                }
            }
            // A plot may have no gate, but a gate it points to must still be in the gate list; one
            // removed by a later read and left attached fails here.
            ASSERT_TRUE(!plot.gate || e.FindGateIndex(plot.gate) >= 0);
            ASSERT_TRUE(!plot.backGate || e.FindGateIndex(plot.backGate) >= 0);
        }
        // Whatever was read evaluates, counts and writes again.
        ASSERT_EQ(e.EvaluateAllEvents(), 0);
        ASSERT_EQ(e.EvaluateAllActiveGates(), 0);
        for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
        {
            ZarvoMarkerStats stats;
            // The results of the statistics calls are not checked, since a plot may have nothing
            // to count. They only have to run without fault on whatever was read.
            e.ComputePlotStats(p, 0xffff, stats, 0, -1);
            for (int k = 0; k < e.GetNumMarkersInPlot(p); ++k)
            {
                QString name;
                ZarvoMarkerStatsResult result;
                if (e.GetMarkerName(p, k, name) == 0)
                    e.ComputeMarkerStats(p, name, result, 0, -1);
            }
        }
        again.Create(BaseText());
        ASSERT_EQ(again.WriteAll(e), 0);
    }
};
} // namespace

TEST_F(KeywordFuzzTest, MutatedKeywordValuesAreReadOrRefusedCleanly)
{
    // Braced initializers run from left to right, so the current analysis is built on the fresh
    // engine and each older one clears what came before it.
    const QByteArray templates[] = {CurrentAnalysis(), OlderAnalysis("GENERAL"), OlderAnalysis("MULTIDREVEANE")};
    std::vector<Pairs> parsed;
    for (const QByteArray& text : templates)
    {
        parsed.push_back(SplitPairs(text));
        // Guards the test itself: if writing or splitting gave next to nothing, the rounds below
        // would mutate almost no keywords and still pass.
        ASSERT_GT(parsed.back().size(), 20u);
    }
    // One engine takes all rounds, so each read also meets the state left by the previous one,
    // including a refused one.
    SecondEngine target;
    for (int e = 0; e < 300; ++e)
    {
        float* row = nullptr;
        ASSERT_EQ(target.repository.CreateEventA(row), 0);
        for (int c = 0; c < kColumns; ++c)
            row[c] = float((e * (c + 7)) % 97);
    }
    int read = 0;
    Mutator mutator;
    for (int round = 0; round < 2000; ++round)
    {
        // A copy is mutated, so changes do not pile up from round to round.
        Pairs pairs = parsed[std::size_t(round % 3)];
        mutator.Mutate(pairs);
        // Rounds 0, 5 and 10 use templates 0, 2 and 1, so each template loses the count in some
        // rounds. All copies of the keyword go, including one duplicated by the mutation.
        if (round % 5 == 0) // older data sets without the plot count, and current ones losing it
            std::erase_if(pairs, [](const auto& pair) { return pair.first == "ZRV$NUMPLOTS"; });
        dataset.Create(JoinPairs(pairs));
        SCOPED_TRACE(round);
        read += dataset.ReadAll(target.engine, round % 2 == 0) == 0;
        CheckConsistent(target);
        if (HasFatalFailure())
            return;
    }
    // Most rounds keep a readable data set: the mutations reach past the first check.
    EXPECT_GT(read, 200);
    // At least one round must be refused, or the mutations would not be reaching any check that
    // rejects.
    EXPECT_LT(read, 2000);
}

// Bytes of the TEXT itself changed at random: the readers refuse what does not split and never read
// outside the file.
TEST_F(KeywordFuzzTest, DamagedTextIsReadOrRefusedCleanly)
{
    const QByteArray text = CurrentAnalysis();
    // No events are added here, so the evaluation after each read runs without test data of its
    // own.
    SecondEngine target;
    std::mt19937 random(77);
    for (int round = 0; round < 600; ++round)
    {
        QByteArray damaged = text;
        // Changes one to eight bytes. Index 0 is left out so the delimiter at the start stays,
        // while delimiters further on may be lost or created and shift the pairing.
        for (int i = std::uniform_int_distribution<int>(1, 8)(random); i > 0; --i)
            damaged[std::uniform_int_distribution<int>(1, int(damaged.size()) - 1)(random)] =
                char(std::uniform_int_distribution<int>(0, 255)(random));
        dataset.Create(damaged);
        SCOPED_TRACE(round);
        // Success and refusal are both accepted; only the state left behind is checked.
        dataset.ReadAll(target.engine);
        CheckConsistent(target);
        if (HasFatalFailure())
            return;
    }
}
