// The event iterators: which events each covers, their region bits and gates, and the run cursor.
#include "AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TPlotIterator.h"
#include "model/TRegionBitsIterator.h"
#include "model/TRunItemCursor.h"
#include "model/TStatIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Event e has FSC = e, so an iterator's first value tells where it starts.
std::unique_ptr<TTestRun> countingRun(int events)
{
    // The lambda gets the event and the parameter: parameter 0 holds the event number, the others
    // hold 1. A float holds whole numbers of this size exactly, so the tests can compare with
    // EXPECT_EQ.
    auto run = std::make_unique<TTestRun>();
    run->fill(events, [](int e, int p) { return p == 0 ? float(e) : 1.0f; });
    return run;
}

float firstValue(const TEventListIterator& it)
{
    // The argument is a byte offset into the event's record, and parameter 0 lies at offset 0.
    return it.value(0);
}

TEST(EventIteratorTest, RangesFollowTheRunLimits)
{
    struct Case
    {
        const char* what;
        int events, eventLimit, plotLimit, tail;
        // The plain list iterator ignores the limits, the region bits iterator starts after the
        // event limit, and the plot iterator applies the plot limit and the tail as well.
        int baseCount, bitsCount, bitsFirst, plotCount, plotFirst;
    };
    // With 1000 events and a limit of 400, events 400 to 999 remain, 600 in all. A plot limit of
    // 30 on 50 events keeps the last 30, so the first is 50 - 30 = 20, and the tail of 100 changes
    // nothing. A limit of 20 on 10 events gives a count of 0, not a negative one.
    const Case cases[] = {
        {"limit 400 of 1000", 1000, 400, 0, 0, 1000, 600, 400, 600, 400},
        {"tail 100 of 50", 50, 0, 0, 100, 50, 50, 0, 50, 0},
        {"plot limit 30 of 50 before the tail", 50, 0, 30, 100, 50, 50, 0, 30, 20},
        {"limit past the end", 10, 20, 0, 0, 10, 0, 0, 0, 0},
        {"no limits", 7, 0, 0, 0, 7, 7, 0, 7, 0},
    };
    for (const Case& c : cases)
    {
        auto run = countingRun(c.events);
        run->setEventLimit(c.eventLimit);
        run->setPlotEventLimit(c.plotLimit);
        TEventListIterator base(run.get(), nullptr);
        EXPECT_EQ(base.count, c.baseCount) << c.what;
        EXPECT_EQ(firstValue(base), 0.0f) << c.what;
        TRegionBitsIterator bits(run.get(), nullptr);
        EXPECT_EQ(bits.count, c.bitsCount) << c.what;
        // With a count of 0 there is no record to read, so the first value is looked at only when
        // an event is covered.
        if (c.bitsCount > 0) {
            EXPECT_EQ(firstValue(bits), float(c.bitsFirst)) << c.what;
        }
        TPlotIterator plot(run.get(), nullptr, c.tail);
        EXPECT_EQ(plot.count, c.plotCount) << c.what;
        if (c.plotCount > 0) {
            EXPECT_EQ(firstValue(plot), float(c.plotFirst)) << c.what;
        }
    }
}

TEST(EventIteratorTest, WalksEveryCoveredRecordInOrder)
{
    auto run = countingRun(1000);
    run->setEventLimit(400);
    TRegionBitsIterator it(run.get(), nullptr);
    float expected = 400.0f;
    for (int i = 0; i < it.count; ++i, expected += 1.0f)
    {
        // ASSERT stops at the first wrong record instead of reporting each of the 600.
        ASSERT_TRUE(it.fetchRegionBits());
        ASSERT_EQ(it.value(0), expected);
        it.advance();
    }
    // 400 + 600 steps: this fails if the iterator covers fewer or more events than it should,
    // which the checks inside the loop cannot tell.
    EXPECT_EQ(expected, 1000.0f);
}

TEST(EventIteratorTest, AGateOnAPlainRunPassesEveryEvent)
{
    auto run = countingRun(20);
    TGate gate;
    TStatIterator it(run.get(), &gate, true);
    // A plain run has no region words to test a gate on, so the iterator drops the gate it was
    // given and fetchRegionBits() returns true for each event.
    EXPECT_EQ(it.gate, nullptr);
    int passed = 0;
    for (int i = 0; i < it.count; ++i, it.advance())
        passed += it.fetchRegionBits() ? 1 : 0;
    EXPECT_EQ(passed, 20);
}

TEST(EventIteratorTest, ARunWithoutParametersCoversNothing)
{
    auto run = countingRun(20);
    run->dropParameters();
    TPlotIterator it(run.get(), nullptr, 5);
    // The same state as for a null run below: no events, a parameter count of -1 and no run. A
    // loop up to count therefore needs no separate test for a run.
    EXPECT_EQ(it.count, 0);
    EXPECT_EQ(it.parameterCount, -1);
    EXPECT_EQ(it.run, nullptr);
    TEventListIterator none(nullptr, nullptr);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.parameterCount, -1);
}

// An analysed item's stale bits are recomputed by the statistics iterator; the gate then keeps the events
// of the region its definition names.
TEST(EventIteratorTest, AnalysedItemsGateOnFreshRegionBits)
{
    auto run = countingRun(100);
    TAnalysisMethod method;
    // The second parameter is 1 for each event and lies within 0 to 5, so FSC alone decides:
    // events 10 to 29, as the upper edge is outside.
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 10, 30, 0, 5);
    method.regionManager()->setRegion(region, 5);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(run.get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->regionsDirty());
    region->setName(QStringLiteral("Mid"));
    TGate& gate = *method.gateManager()->gate(0);
    gate.setDefinition(QStringLiteral("Mid"));
    gate.setName(QStringLiteral("InMid"));
    // The bit follows from the slot: 1 << 5 is 32.
    EXPECT_EQ(region->bit(), 32u);

    TStatIterator it(item, &gate, true);
    // Constructing the iterator already brought the words up to date, before the first
    // fetchRegionBits().
    EXPECT_FALSE(item->regionsDirty());
    ASSERT_EQ(it.count, 100);
    int passed = 0;
    for (int i = 0; i < it.count; ++i, it.advance())
    {
        const bool in = it.fetchRegionBits();
        EXPECT_EQ(in, i >= 10 && i < 30) << i;
        EXPECT_EQ(it.isInRegion(region), in);
        // No region means no restriction, so null holds every event, in the gate or not.
        EXPECT_TRUE(it.isInRegion(nullptr));
        passed += in ? 1 : 0;
    }
    EXPECT_EQ(passed, 20);
}

// Leading skipped events keep the bits they had; a region whose parameter the run lacks holds no event.
TEST(EventIteratorTest, RegionBitsCoverOnlyEventsAfterTheLimit)
{
    auto run = countingRun(10);
    run->setEventLimit(3);
    TAnalysisMethod method;
    // Wide enough for all ten events, so that only the event limit can keep an event's bit from
    // being set.
    auto* all = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", -1, 100, -1, 100);
    auto* missing = new TTestRectRegion("FSC-HLin", "RED-B-HLin", -1, 100, -1, 100);
    method.regionManager()->setRegion(all, 0);
    method.regionManager()->setRegion(missing, 2);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(run.get());
    quint32* words = item->eventWords();
    ASSERT_NE(words, nullptr);
    // Each word starts with bit 2, the one of the region in slot 2, and with bit 24, which belongs
    // to neither region. From event 3 on, bit 2 is cleared, bit 0 is set and bit 24 is kept:
    // 0x1000004 becomes 0x1000001.
    for (int i = 0; i < 10; ++i)
        words[i] = 0x1000004u;
    method.regionManager()->assignRegionBits(item);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(words[i], i < 3 ? 0x1000004u : 0x1000001u) << i;
}

// Words brought up to date a region per step end as one assignment leaves them: each call that marks
// marks one region of one run (a pool head's members in turn), the run's words are up to date with its last
// region, a call with nothing left to mark says so, and a region changed part-way has every region marked
// again.
TEST(EventIteratorTest, RegionWordsMarkedARegionPerStepEndAsOneAssignment)
{
    struct Case
    {
        const char* name;
        std::vector<int> places; // where the regions go; each its own band of FSC-HLin
        bool pooled;
        bool changedPartWay;
    };
    const Case cases[] = {
        {"no region", {}, false, false},
        {"one region", {4}, false, false},
        {"three regions apart", {0, 7, 20}, false, false},
        {"a pool of two runs", {2, 3}, true, false},
        {"a region changed part-way", {1, 5, 9}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TAnalysisMethod method;
        std::vector<TTestRectRegion*> regions;
        for (size_t r = 0; r < c.places.size(); ++r)
        {
            // The bands overlap: 0 to 25, 10 to 35, 20 to 45. Event 22 lies in all three, so
            // marking one region must keep the bits set by the steps before it.
            const double from = 10.0 * double(r);
            regions.push_back(new TTestRectRegion("FSC-HLin", "GRN-B-HLin", from, from + 25, -1, 1000));
            method.regionManager()->setRegion(regions.back(), c.places[r]);
        }
        // Two groups over the same runs and method, each with its own items: one is marked in
        // steps, the other in one go as the reference.
        TAnalysedGroup stepped, whole;
        stepped.setAnalysisMethod(&method);
        whole.setAnalysisMethod(&method);
        auto a = countingRun(60), b = countingRun(45);
        TAnalysedGroupItem* item = stepped.addRun(a.get());
        TAnalysedGroupItem* member = stepped.addRun(b.get());
        // The head is listed among its own members here. The expected count of steps shows that
        // its run is still marked only once.
        if (c.pooled)
            item->setPoolMembers({item, member});
        TAnalysedGroupItem* wholeA = whole.addRun(a.get());
        TAnalysedGroupItem* wholeB = whole.addRun(b.get());

        const int runs = c.pooled ? 2 : 1;
        int marking = 0;
        // The call returns true when there was nothing left to mark, so marking counts only the
        // calls that did work. Without regions the first call already returns true.
        while (!item->refreshRegionWordsStep())
        {
            ++marking;
            // Up to date once its last region is marked, not a call later.
            if (!c.pooled && !c.changedPartWay)
                EXPECT_EQ(item->regionsDirty(), marking < int(c.places.size())) << marking;
            if (c.changedPartWay && marking == 2)
            {
                // The edge is written directly into the region, so the group has to be told by
                // hand with the slot.
                regions[0]->x1 = 12.0;
                stepped.slotRegionChanged();
            }
            // Keeps a refresh that never reports its end from looping for ever.
            ASSERT_LE(marking, 3 * int(c.places.size()) * runs);
        }
        // Two regions in a pool of two runs take 4 steps. The changed case takes 5: the two steps
        // made before the change are lost and all three regions are marked again.
        const int regionsMarked = int(c.places.size()) * runs + (c.changedPartWay ? 2 : 0);
        EXPECT_EQ(marking, regionsMarked);
        EXPECT_FALSE(item->regionsDirty());
        // The head's steps cover the second run only when it is pooled; otherwise that run's words
        // stay stale.
        EXPECT_EQ(member->regionsDirty(), !c.pooled);
        EXPECT_TRUE(item->refreshRegionWordsStep());

        // Done after the loop, so that in the changed case the reference is made with the region
        // as it was moved.
        method.regionManager()->assignRegionBits(wholeA);
        method.regionManager()->assignRegionBits(wholeB);
        for (int e = 0; e < a->eventCount(); ++e)
            ASSERT_EQ(item->eventWords()[e], wholeA->eventWords()[e]) << e;
        if (c.pooled)
        {
            for (int e = 0; e < b->eventCount(); ++e)
                ASSERT_EQ(member->eventWords()[e], wholeB->eventWords()[e]) << e;
        }
        stepped.setGroup(nullptr);
        whole.setGroup(nullptr);
    }
}

TEST(EventIteratorTest, CursorListsAPoolAndForgetsDeletedRuns)
{
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    auto a = countingRun(5), b = countingRun(6);
    // Released from its unique_ptr because the test deletes this run itself further down.
    auto* c = countingRun(7).release();
    TAnalysedGroupItem* head = group.addRun(a.get());
    TAnalysedGroupItem* second = group.addRun(b.get());
    TAnalysedGroupItem* third = group.addRun(c);
    head->setPoolMembers({second, third});

    TRunItemCursor pool(head);
    EXPECT_EQ(pool.current(), head);
    // position is a plain index: 0 is the head, then come the members in the order they were
    // given. An index past the end or below zero gives null.
    ++pool.position;
    EXPECT_EQ(pool.current(), second);
    ++pool.position;
    EXPECT_EQ(pool.current(), third);
    ++pool.position;
    EXPECT_EQ(pool.current(), nullptr);
    pool.position = -1;
    EXPECT_EQ(pool.current(), nullptr);

    // A member stands for its own run only, although it belongs to a pool.
    TRunItemCursor member(second);
    EXPECT_EQ(member.current(), second);
    ++member.position;
    EXPECT_EQ(member.current(), nullptr);

    TRunItemCursor lone(c);
    // Index 2 is the item of the run about to be deleted, so the pool's cursor points at it when
    // it goes.
    pool.position = 2;
    delete c;
    // No event loop runs here, so objects released with deleteLater() would stay alive unless
    // their deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(lone.current(), nullptr);
    EXPECT_EQ(pool.current(), nullptr);
    EXPECT_EQ(TRunItemCursor(nullptr).current(), nullptr);
}
} // namespace
