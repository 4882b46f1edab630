// Legacy regions, gates and the gating engine: limits, shapes, the definition language, truth tables,
// evaluation forms and the cluster region.
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyKeywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZarvoLegacy;

namespace
{
// Each test gets its own repository and engine, so region, gate and event indices start at 0 and
// tests may rename parameters freely.
class LegacyGatingTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a repository
    // that was not created.
    void SetUp() override
    {
        ASSERT_EQ(repository.Create(kLegacyParameterCount), 0);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        engine.SetEventRepository(&repository);
    }
    // An event with values for parameters by index.
    CZarvoEvent* Event(std::initializer_list<std::pair<int, float>> values)
    {
        // Each call appends to the repository, so the order of calls fixes the event index that
        // tests use later. In this table parameter 0 is FSCMax, 2 is PM1Max and 4 is PM2Max.
        CZarvoEvent* event = nullptr;
        EXPECT_EQ(repository.CreateEventA(event), 0);
        for (const auto& [n, v] : values)
            event->SetParamValue(n, v);
        return event;
    }
    // Hands the region over to the engine, which deletes it. The order of calls decides the
    // numbers R0, R1 and so on, and the concrete type is returned so tests can go on setting it
    // up.
    template <typename T> T* Add(T* region)
    {
        EXPECT_EQ(engine.AddRegion(region), 0);
        return region;
    }
    // The corners may be given in either order, since SetRect sorts them.
    CZarvoRectRegion* Rect(float x1, float y1, float x2, float y2)
    {
        auto* r = new CZarvoRectRegion;
        r->Create(&engine, "FSCMax", "PM1Max");
        r->SetRect(x1, y1, x2, y2);
        return Add(r);
    }
    // n plain regions (rectangles that hold everything) so that R0 .. Rn-1 exist.
    void Regions(int n)
    {
        for (int i = 0; i < n; ++i)
            Rect(-1e30f, -1e30f, 1e30f, 1e30f);
    }
    // The gate is added even when its definition was refused, so a test can inspect it and the
    // engine still frees it. The list holds 32 gates, which limits how many cases one test can run
    // through here.
    CZarvoGate* Gate(const std::string& definition, int* result = nullptr)
    {
        auto* gate = new CZarvoGate;
        gate->Create(&engine);
        const int r = gate->SetDefinition(definition);
        if (result)
            *result = r;
        EXPECT_EQ(engine.AddGate(gate), 0);
        return gate;
    }

    // Declared before the engine, so it is destroyed after it and the engine's pointer stays valid
    // for the engine's whole life.
    CZarvoEventRepository repository;
    CZarvoRegionGatingEngine engine;
};
} // namespace

TEST_F(LegacyGatingTest, ListsHoldThirtyTwoObjectsEachOnce)
{
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_EQ(engine.AddRegion(new CZarvoHistogramMarker), 0);
        ASSERT_EQ(engine.AddGate(new CZarvoGate), 0);
    }
    // On the stack on purpose: a refused object stays with its caller, so these are destroyed
    // normally at the end of the test.
    CZarvoHistogramMarker extraRegion;
    CZarvoGate extraGate;
    EXPECT_EQ(engine.AddRegion(&extraRegion), 1);
    EXPECT_EQ(engine.AddGate(&extraGate), 1);
    EXPECT_EQ(engine.GetNumRegions(), 32);
    EXPECT_EQ(engine.GetNumGates(), 32);
    CZarvoRegion* region = nullptr;
    // Index 31 is the last one in a full list.
    ASSERT_EQ(engine.GetRegion(31, region), 0);
    engine.DeleteAllRegions();
    // The same object twice would be deleted twice.
    auto* once = new CZarvoHistogramMarker;
    ASSERT_EQ(engine.AddRegion(once), 0);
    // The return value is the same 1 as for a full list or a null pointer.
    EXPECT_EQ(engine.AddRegion(once), 1);
    EXPECT_EQ(engine.AddRegion(nullptr), 1);
    // Only index 0 is filled after the deletion, so 1 is already past the end.
    EXPECT_EQ(engine.GetRegion(1, region), 3);
    EXPECT_EQ(engine.FindRegion("none", region), 3);
    // A failed lookup must not leave the old pointer in place, as region 31 fetched above has been
    // deleted.
    EXPECT_EQ(region, nullptr);
}

TEST_F(LegacyGatingTest, RectanglesAreNormalisedAndInclusive)
{
    // X is given as 5 to 2 and comes back as left 2, right 5. For Y the larger value, 7, is the
    // top.
    CZarvoRectRegion* r = Rect(5, 1, 2, 7);
    float left, top, right, bottom;
    r->GetRect(left, top, right, bottom);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Points on the corners count as inside, points 0.01 beyond an edge do not. NaN compares false
    // with everything, so it has to end up outside on either axis.
    for (const Case& c : {Case{2, 1, true}, Case{5, 7, true}, Case{2, 7, true}, Case{5, 1, true}, Case{3, 4, true},
                          Case{1.99f, 4, false}, Case{5.01f, 4, false}, Case{3, 0.99f, false}, Case{3, 7.01f, false},
                          Case{nan, 4, false}, Case{3, nan, false}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CZarvoEvent* e = Event({{0, c.x}, {2, c.y}});
        EXPECT_EQ(r->IsEventInside(e, 0), c.inside);
    }
    // A parameter the repository does not have, or no engine: outside.
    r->SetParamNames("FSCMax", "Nope");
    EXPECT_FALSE(r->IsEventInside(Event({{0, 3}, {2, 4}}), 0));
    CZarvoRectRegion unbound;
    unbound.SetParamNames("FSCMax", "PM1Max");
    unbound.SetRect(0, 0, 10, 10);
    EXPECT_FALSE(unbound.IsEventInside(Event({{0, 3}, {2, 4}}), 0));
    // Renamed repository parameters are looked up again.
    r->SetParamNames("FSCMax", "PM1Max");
    // The value sits in parameter 4 while PM1Max is still parameter 2. This first check makes the
    // region look up its names, so the second one shows that an old lookup is not kept.
    CZarvoEvent* e = Event({{0, 3}, {4, 4}});
    EXPECT_FALSE(r->IsEventInside(e, 0));
    // The old holder gives up the name first, so that two parameters never share it.
    repository.SetParameterName(2, "Other", "X");
    repository.SetParameterName(4, "PM1Max", "FL1-P");
    EXPECT_TRUE(r->IsEventInside(e, 0));
}

TEST_F(LegacyGatingTest, HistogramMarkersAreInclusive)
{
    auto* m = new CZarvoHistogramMarker;
    ASSERT_EQ(m->Create(&engine, "PM2Max"), 0);
    // Equal bounds leave exactly one accepted value, 10.
    m->SetLowerBound(10);
    m->SetUpperBound(10);
    Add(m);
    for (const auto& [v, inside] : {std::pair{10.0f, true}, {9.99f, false}, {10.01f, false}})
        EXPECT_EQ(m->IsEventInside(Event({{4, v}}), 0), inside);
    // Lower 11 now lies above upper 10. Unlike a rectangle, the marker does not swap its bounds:
    // 10.5 would be inside if it did.
    m->SetLowerBound(11);
    EXPECT_FALSE(m->IsEventInside(Event({{4, 10.5f}}), 0));
    // Without an engine there is nothing to bind to, and Create refuses.
    EXPECT_EQ(CZarvoHistogramMarker().Create(nullptr, "PM2Max"), 1);
}

TEST_F(LegacyGatingTest, DotPlotMarkersTurnTheirLineAndScaleMixedAxes)
{
    auto* m = Add(new CZarvoDotPlotMarker);
    ASSERT_EQ(m->Create(&engine, "FSCMax", "PM1Max"), 0);
    // The limits of 80 degrees are themselves allowed, in both directions.
    for (float angle : {80.0f, -80.0f, 0.0f})
        EXPECT_EQ(m->SetRotation(angle), 0);
    m->SetRotation(30);
    EXPECT_EQ(m->SetRotation(80.5f), 1);
    // NaN is neither above nor below a limit, so a plain comparison with the limits alone would
    // let it through.
    EXPECT_EQ(m->SetRotation(std::numeric_limits<float>::quiet_NaN()), 1);
    // Refused angles leave the last accepted one in place.
    EXPECT_EQ(m->GetRotation(), 30.0f);

    struct Case
    {
        const char* x;
        const char* y;
        float rotation;
        float intercept;
        float xValue, yValue;
        bool inside;
    };
    // On linear axes, 45 degrees with intercept 10 puts the line at X = 20 + 10 = 30 for Y = 20.
    // With only X logarithmic, Y = 2050 scales to 2.002 and X = 2 is outside, while 2047 scales to
    // 1.9995 and it is inside. With only Y logarithmic, Y = 2 becomes 2047.5, which lies between
    // the X values 2000 and 2048.
    const Case cases[] = {
        {"FSCMax", "PM1Max", 0, 10, 10, 0, false},     // rotation 0: strictly right of the intercept
        {"FSCMax", "PM1Max", 0, 10, 10.5f, 0, true},
        {"FSCMax", "PM1Max", 45, 10, 30, 20, true},    // on the line: X >= Y tan + intercept
        {"FSCMax", "PM1Max", 45, 10, 29.9f, 20, false},
        {"FSCMax", "PM1Max", -45, 0, -19.9f, 20, true},
        // Only X logarithmic: Y x 4/4095; only Y logarithmic: Y / (4/4095); both: as they are.
        {"FSCLogMax", "PM1Max", 45, 0, 2.0f, 2050.0f, false},
        {"FSCLogMax", "PM1Max", 45, 0, 2.0f, 2047.0f, true},
        {"FSCMax", "PM1LogMax", 45, 0, 2000.0f, 2.0f, false},
        {"FSCMax", "PM1LogMax", 45, 0, 2048.0f, 2.0f, true},
        {"FSCLogMax", "PM1LogMax", 45, 0, 2.0f, 2.0f, true},
    };
    repository.SetParameterName(1, "FSCLogMax", "A");
    repository.SetParameterName(3, "PM1LogMax", "B");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.rotation << " " << c.xValue);
        // All cases share one marker, so each must set parameters, angle and intercept, or it
        // would inherit them from the case before.
        m->SetParameters(c.x, c.y);
        m->SetRotation(c.rotation);
        m->SetXIntercept(c.intercept);
        const int xi = repository.FindParameterNum(c.x), yi = repository.FindParameterNum(c.y);
        EXPECT_EQ(m->IsEventInside(Event({{xi, c.xValue}, {yi, c.yValue}}), 0), c.inside);
    }
}

TEST_F(LegacyGatingTest, NamesAreNeverReadAsPartOfADefinition)
{
    struct Case
    {
        const char* name;
        bool valid;
    };
    // A name is refused if it could be taken for a reference (R, or R with digits only) or
    // contains an operator word or sign: FORWARD holds OR, NOTE holds NOT. Case counts, so Orange
    // passes. A lone R is refused because a definition reads it as R0.
    for (const Case& c : {Case{"", true}, Case{"R1a", true}, Case{"Orange", true}, Case{"Nucleated Cells", true},
                          Case{"R", false}, Case{"R12", false}, Case{"R9", false}, Case{"R10", false},
                          Case{"R0", false}, Case{"FORWARD", false}, Case{"NOTE", false}, Case{"a.b", false},
                          Case{"a/b", false}, Case{"(x", false}, Case{"x!", false}, Case{"a;b", false}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CZarvoRegion::IsValidName(c.name), c.valid);
        CZarvoHistogramMarker m;
        // A known name first, so that a refused change can be seen to leave it untouched.
        m.SetName("before");
        EXPECT_EQ(m.SetName(c.name), c.valid ? 0 : 1);
        EXPECT_EQ(m.Name(), c.valid ? c.name : "before");
        CZarvoGate g;
        EXPECT_EQ(g.SetName(c.name), c.valid ? 0 : 1);
    }
}

// Bit n of a table index is the answer of the n-th reference in the text, so a region named twice
// takes two bits.
TEST_F(LegacyGatingTest, DefinitionsCompileToTablesIndexedByOccurrence)
{
    Regions(3);
    struct Case
    {
        const char* definition;
        std::vector<int> references;
        int entry;   // an entry of the table
        int value;   // its value
    };
    // Entry 5 is binary 101: R0 and R2 hold, R1 does not, so the first definition gives 1; entry 7
    // sets R1 too and gives 0. For R0 OR R1 AND R2, entry 1 has R0 alone and gives 1, where
    // reading from left to right would give 0. In the four-reference case, entry 13 is 1101, which
    // sets both uses of R0 and R2.
    const Case cases[] = {
        {"R0 AND (NOT R1) AND R2", {0, 1, 2}, 5, 1},
        {"R0 AND (NOT R1) AND R2", {0, 1, 2}, 7, 0},
        {"R0 OR R1 AND R2", {0, 1, 2}, 1, 1},       // R0 OR (R1 AND R2)
        {"R0 OR R1 AND R2", {0, 1, 2}, 2, 0},
        {"NOT R0 OR R1", {0, 1}, 0, 1},             // (NOT R0) OR R1
        {"NOT (R0 OR R1)", {0, 1}, 2, 0},
        {"(R0 AND R1) OR (R0 AND R2)", {0, 1, 0, 2}, 13, 1}, // R0 and R2 only: bits 0, 2, 3
        {"(R0 AND R1) OR (R0 AND R2)", {0, 1, 0, 2}, 5, 0},
        {"R", {0}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.definition);
        int result = -1;
        CZarvoGate* gate = Gate(c.definition, &result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(gate->GetReferences(), c.references);
        // The size follows the number of occurrences, not of distinct regions: {0, 1, 0, 2} needs
        // 16 entries.
        ASSERT_EQ(gate->GetTruthTable().size(), size_t(1) << c.references.size());
        EXPECT_EQ(gate->GetTruthTable()[size_t(c.entry)], c.value);
        std::string text;
        gate->GetDefinition(text);
        // The definition comes back exactly as it was written, not rebuilt from the compiled form.
        EXPECT_EQ(text, c.definition);
    }
}

TEST_F(LegacyGatingTest, RefusedDefinitionsLeaveTheGateEmpty)
{
    Regions(3);
    CZarvoRegion* r = nullptr;
    engine.GetRegion(1, r);
    // Gives region 1 the name that "Live AND R0" needs; "Dead" stays unknown and is refused.
    r->SetName("Live");
    // One operand plus sixteen more makes 17. They all name the same region, which shows that the
    // limit counts occurrences. The text built next has 16 and is still accepted.
    std::string seventeen = "R0";
    for (int i = 0; i < 16; ++i)
        seventeen += " OR R0";
    std::string sixteen = "R0";
    for (int i = 0; i < 15; ++i)
        sixteen += " AND R1";
    struct Case
    {
        std::string definition;
        int result;
    };
    // The language is strict: operators in capitals, single spaces around them, balanced brackets
    // and no missing operand. A region number too large for an int is refused like any region that
    // does not exist.
    const Case cases[] = {
        {"R0 and R1", 1},     {"R0  AND R1", 1},     {"R0 AND R3", 1}, // R3 is no region yet
        {"R0 & R1", 1},       {"(R0 AND R1", 1},     {"R0 AND R1)", 1}, {"R0 AND", 1},
        {"Dead", 1},          {"Live AND R0", 0},    {seventeen, 1},    {sixteen, 0},
        {"R99999999999", 1},  {"", 1},               {"NOT", 1},        {"R0 ANDR1", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.definition);
        int result = -1;
        CZarvoGate* gate = Gate(c.definition, &result);
        EXPECT_EQ(result, c.result);
        if (c.result)
        {
            EXPECT_TRUE(gate->GetPostfix().empty());
            EXPECT_TRUE(gate->GetReferences().empty());
            EXPECT_TRUE(gate->GetTruthTable().empty());
            // An empty gate lets no event through, so a refused definition never passes everything
            // by accident.
            EXPECT_FALSE(gate->IsEventInside(Event({})));
        }
    }
    CZarvoGate unbound;
    // Even a constant, which refers to no region, is refused while the gate has no engine.
    EXPECT_EQ(unbound.SetDefinition("TRUE"), 1);
}

TEST_F(LegacyGatingTest, ConstantsPassOrFailWithoutATable)
{
    Regions(1);
    CZarvoGate* yes = Gate("TRUE");
    CZarvoGate* no = Gate("FALSE");
    EXPECT_TRUE(yes->GetTruthTable().empty());
    // A constant has no operands to tabulate, so compiling reports 1, yet the gate still answers
    // below.
    EXPECT_EQ(yes->CompileTruthTable(), 1);
    CZarvoEvent* e = Event({});
    EXPECT_TRUE(yes->IsEventInside(e));
    EXPECT_FALSE(no->IsEventInside(e));
}

TEST_F(LegacyGatingTest, EvaluationFormsAndStates)
{
    CZarvoHistogramMarker* marker = new CZarvoHistogramMarker;
    marker->Create(&engine, "FSCMax");
    marker->SetLowerBound(10);
    marker->SetUpperBound(20);
    Add(marker);
    Regions(1);
    // Against the bounds 10 to 20, only event 1 with its value 15 lies in R0. R1 holds all three
    // events.
    for (float v : {5.0f, 15.0f, 25.0f})
        Event({{0, v}});
    CZarvoGate* gate = Gate("R0 AND R1");
    CZarvoGate* notGate = Gate("NOT R0");

    // State 0 makes the region inactive. The marker would hold event 1, so a 0 there can only come
    // from the state.
    marker->SetState(0);
    ASSERT_EQ(engine.EvaluateAllRegions(), 0);
    // This pointer to event 1 is kept through the next steps; each evaluation writes its answer
    // into the same record.
    CZarvoEvent* e = nullptr;
    repository.GetEvent(1, e);
    EXPECT_FALSE(e->GetRegionCondition(0)); // inactive: 0 in the whole-list form
    EXPECT_TRUE(e->GetRegionCondition(1));
    ASSERT_EQ(engine.EvaluateRegion(marker), 0);
    EXPECT_TRUE(e->GetRegionCondition(0)); // its real answer alone
    // The range form follows the whole-list form and writes 0 for an inactive region, undoing the
    // answer just stored.
    ASSERT_EQ(engine.EvaluateRegionsForEvents(0, 2), 0);
    EXPECT_FALSE(e->GetRegionCondition(0));
    // Active again, so a refused call that had already begun to write would have turned the
    // condition true.
    marker->SetState(1);
    EXPECT_EQ(engine.EvaluateRegionsForEvents(0, 3), 3); // last at the count
    EXPECT_FALSE(e->GetRegionCondition(0));              // unchanged
    EXPECT_EQ(engine.EvaluateRegionsForEvents(-1, 2), 3);
    // First and last are both included, so 1 to 1 evaluates exactly one event.
    ASSERT_EQ(engine.EvaluateRegion(marker, 1, 1), 0);
    EXPECT_TRUE(e->GetRegionCondition(0));

    // The gates read the region answers stored in the events, so these must be fresh before any
    // gate is evaluated.
    ASSERT_EQ(engine.EvaluateRegionsForEvents(0, 2), 0);
    ASSERT_EQ(engine.EvaluateAllGates(), 0);
    for (int i = 0; i < 3; ++i)
    {
        repository.GetEvent(i, e);
        // Only event 1 is in R0, so "R0 AND R1" holds for it alone and "NOT R0" for the other two.
        EXPECT_EQ(e->GetGateCondition(0), i == 1);
        EXPECT_EQ(e->GetGateCondition(1), i != 1);
    }
    // Event 0 satisfies "NOT R0", so the 0 expected next comes from the inactive state alone.
    notGate->SetState(0);
    ASSERT_EQ(engine.EvaluateGatesForEvents(0, 2), 0);
    repository.GetEvent(0, e);
    EXPECT_FALSE(e->GetGateCondition(1));
    // As with regions, evaluating one gate by itself ignores the state and gives its real answer.
    ASSERT_EQ(engine.EvaluateGate(notGate), 0);
    EXPECT_TRUE(e->GetGateCondition(1));
    EXPECT_EQ(engine.EvaluateGate(notGate, 0, 3), 3);
    // A gate that is not in the engine's list has no index under which to store an answer.
    CZarvoGate stranger;
    EXPECT_EQ(engine.EvaluateGate(&stranger), 3);

    // Regions gone since: their references read as 0.
    engine.DeleteAllRegions();
    // Event 1 passed the first gate before; with R0 and R1 read as 0 it now fails, and the call
    // itself still succeeds.
    ASSERT_EQ(engine.EvaluateGatesForEvents(0, 2), 0);
    repository.GetEvent(1, e);
    EXPECT_FALSE(e->GetGateCondition(0));
    (void)gate;

    CZarvoRegionGatingEngine detached;
    // An engine without a repository reports 1, not the 3 of a bad range.
    EXPECT_EQ(detached.EvaluateAllRegions(), 1);
    EXPECT_EQ(detached.EvaluateGatesForEvents(0, 0), 1);
}

// A cluster decides by the event's index in the label table and not by its values, which is why
// the events are empty and a null event can be passed.
TEST_F(LegacyGatingTest, ClusterRegionsHoldTheEventsLabelledWithTheirNumber)
{
    for (int i = 0; i < 4; ++i)
        Event({});
    const std::int32_t zeros[4] = {0, 0, 0, 0};
    const std::int32_t labels[3] = {1, 2, 1};

    CZarvoCluster fresh;
    fresh.SetLabelTable(zeros, 4);
    EXPECT_FALSE(fresh.IsEventInside(nullptr, 0)); // unbound
    // A refused Create leaves the region unbound, as the next line checks.
    EXPECT_EQ(fresh.Create(nullptr, 0), 1);
    EXPECT_EQ(fresh.GetGatingEngine(), nullptr);

    auto* all = Add(new CZarvoCluster);
    ASSERT_EQ(all->Create(&engine, 0), 0);
    EXPECT_FALSE(all->IsEventInside(nullptr, 0)); // no labels
    all->SetLabelTable(zeros, 4);
    auto* live = Add(new CZarvoCluster);
    live->Create(&engine, 1);
    // Three labels for four events: events 0 and 2 carry label 1, and index 3 lies past the table.
    live->SetLabelTable(labels, 3);
    ASSERT_EQ(engine.EvaluateAllRegions(), 0);
    for (int i = 0; i < 4; ++i)
    {
        CZarvoEvent* e = nullptr;
        repository.GetEvent(i, e);
        EXPECT_TRUE(e->GetRegionCondition(0));
        EXPECT_EQ(e->GetRegionCondition(1), i == 0 || i == 2); // event 3 has no label: outside
    }
    // A null table clears the labels even though a length of 3 comes with it.
    live->SetLabelTable(nullptr, 3);
    EXPECT_FALSE(live->IsEventInside(nullptr, 0));
    // Starts as a valid pointer, so the null seen afterwards must have been written by the call.
    const std::int32_t* table = labels;
    live->GetLabelTable(table);
    EXPECT_EQ(table, nullptr);

    // Keywords with the region's 1-based number, read back into a region of the same place.
    live->SetName("Live Cluster");
    // Each channel becomes four lower-case hex digits with leading zeros, so 0x12 is written as
    // 0012.
    live->SetColor({0x12, 0xabcd, 0xffff});
    ZarvoLegacyKeywords keywords;
    ASSERT_EQ(live->WriteKeywordsFCS(keywords), 0);
    ASSERT_EQ(keywords.entries.size(), 4u);
    EXPECT_EQ(*keywords.Find("ZRV$R2S"), "Live Cluster");
    EXPECT_EQ(*keywords.Find("ZRV$R2COL"), "0012abcdffff");
    EXPECT_EQ(*keywords.Find("ZRV$R2TYP"), "CLUSTER");
    EXPECT_EQ(*keywords.Find("ZRV$R2DEF"), "1");
    engine.DeleteAllRegions();
    // Fills place 0 so that the next cluster becomes region 2. The keys say ZRV$R2, and a region
    // reads only the keys of its own place.
    Add(new CZarvoCluster)->Create(&engine, 0);
    auto* back = Add(new CZarvoCluster);
    // Starts with number 7, so the 1 found after reading must come from the keywords.
    back->Create(&engine, 7);
    ASSERT_EQ(back->ReadKeywordsFCS(keywords), 0);
    EXPECT_EQ(back->Name(), "Live Cluster");
    EXPECT_EQ(back->GetClusterNumber(), 1);
    ZarvoColor color;
    back->GetColor(color);
    EXPECT_EQ(color.green, 0xabcd);
    // No number, empty text, a fraction, and a value too large for 32 bits.
    for (const char* bad : {"x", "", "1.5", "99999999999"})
    {
        ZarvoLegacyKeywords broken = keywords;
        for (auto& [key, value] : broken.entries)
            if (key == "ZRV$R2DEF")
                value = bad;
        EXPECT_EQ(back->ReadKeywordsFCS(broken), 1) << bad;
        // A refused read keeps the number it had, here 1 from the good read above.
        EXPECT_EQ(back->GetClusterNumber(), 1);
    }
}
