// Slots, names, kinds from type words, and the announcements of the region manager.
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include <QPointer>

#include <gtest/gtest.h>

// Exercises a region manager by itself, with no plot or run, by placing, reading, renaming and
// removing regions in its 24 slots. Regions are handed over with setRegion or created by readXML,
// and the slot index fixes each one's bit. Replacing or removing a region deletes it, so the tests
// hold a QPointer to tell whether it still lived when a signal arrived.
TEST(RegionManager, NewManager)
{
    TRegionManager manager;
    EXPECT_EQ(manager.count(), 24);
    EXPECT_EQ(manager.freeIndex(), 0);
    EXPECT_EQ(manager.newRegionName(), "R1");
}

TEST(RegionManager, HistogramLabelHeights)
{
    TRegionManager manager;
    QList<int> heights;
    for (int i = 0; i < 15; ++i)
        heights.append(manager.nextHistogramLabelHeight());
    // The heights start at 50 and swing out in steps of 7, above first and then below: 57, 43, 64,
    // 36, and so on to 99 and 1. Neighbouring labels thus end up at different heights.
    EXPECT_EQ(heights, (QList<int> {50, 57, 43, 64, 36, 71, 29, 78, 22, 85, 15, 92, 8, 99, 1}));
    std::unique_ptr<TRegionManager> copy(manager.clone());
    // The clone starts the sequence afresh instead of continuing after the fifteenth height.
    EXPECT_EQ(copy->nextHistogramLabelHeight(), 50);
}

TEST(RegionManager, KindsByCaseSensitiveTypePrefix)
{
    struct Case
    {
        const char* type;
        const char* index;
        const char* made;
    };
    // The word in the document and typeName() differ for one kind: "elliptic" makes an "ellipse",
    // while "ellipse" itself makes nothing. Trailing characters are tolerated, as in "rectangleX",
    // but a different case is not.
    const Case cases[] = {{"rectangle", "0", "rectangle"}, {"rectangleX", "1", "rectangle"},
                          {"Rectangle", "2", nullptr},     {"elliptic", "3", "ellipse"},
                          {"ellipse", "4", nullptr},       {"histogram", "5", "histogram"},
                          {"QuadStat", "6", "QuadStat"},   {"polygon", "7", "polygon"},
                          {"rectangle", "24", nullptr},    {"rectangle", "-1", nullptr}};
    for (const Case& c : cases)
    {
        QDomDocument document;
        QDomElement manager = document.createElement("regionManager");
        QDomElement region = document.createElement("region");
        region.setAttribute("type", c.type);
        region.setAttribute("regionIndex", c.index);
        manager.appendChild(region);
        TRegionManager regions;
        regions.readXML(document, manager, {});
        const int index = QString(c.index).toInt();
        // Only slots 0 to 23 are looked up. For 24 and -1 the case comes down to reading the
        // element without trouble.
        TRegion* made = index >= 0 && index < 24 ? regions.regionAt(index) : nullptr;
        if (c.made)
        {
            ASSERT_TRUE(made) << c.type;
            EXPECT_EQ(made->typeName(), c.made);
        }
        else
            EXPECT_FALSE(made) << c.type << " " << c.index;
    }
}

// A region put into a taken slot replaces the one there: its sub-regions are announced gone first.
TEST(RegionManager, SetRegionIntoATakenSlotDeletesTheOld)
{
    TRegionManager manager;
    TRegion* first = manager.setRegion(new TRectRegion, 3);
    QPointer<TRegion> old = first;
    QList<const TRegion*> deleted;
    bool aliveWhenAnnounced = false;
    QObject::connect(&manager, &TRegionManager::signalDeleteSubRegion, [&](const TRegion* region) {
        deleted.append(region);
        aliveWhenAnnounced = !old.isNull();
    });
    TRegion* replacement = manager.setRegion(new TEllipticRegion, 3);
    // Compares addresses only, because the region behind this pointer is already deleted.
    EXPECT_EQ(deleted, (QList<const TRegion*> {first}));
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(aliveWhenAnnounced);
    EXPECT_EQ(manager.regionAt(3), replacement);
    // The bit follows the slot and not the region: slot 3 gives 1 << 3, which is 8.
    EXPECT_EQ(replacement->bit(), 8u);
}

TEST(RegionManager, ARepeatedIndexInADocumentLeavesTheSecond)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QString("<regionManager><region type=\"rectangle\" regionIndex=\"3\" "
                                            "regionName=\"A\"/><region type=\"histogram\" regionIndex=\"3\" "
                                            "regionName=\"B\"/></regionManager>")));
    TRegionManager manager;
    manager.readXML(document, document.documentElement(), {});
    ASSERT_TRUE(manager.regionAt(3));
    EXPECT_EQ(manager.regionAt(3)->name(), "B");
    // The first region is gone altogether, not moved to another free slot.
    EXPECT_EQ(manager.findRegion("A"), nullptr);
}

TEST(RegionManager, NamesAndFullSlots)
{
    TRegionManager manager;
    auto named = [](const char* name) {
        auto* region = new TRectRegion;
        region->setName(name);
        return region;
    };
    manager.setRegion(named("R1"), 0);
    manager.setRegion(named("R3"), 2);
    EXPECT_EQ(manager.freeIndex(), 1);
    // The lowest unused number is proposed: with R1 and R3 taken that is R2.
    EXPECT_EQ(manager.newRegionName(), "R2");
    // Now R1 and R2 are taken while slot 1 is still free, so the proposal R3 shows that names are
    // counted apart from slots.
    manager.regionAt(2)->setName("R2");
    EXPECT_EQ(manager.newRegionName(), "R3");
    // Fills the remaining 22 slots with regions all named X; the manager does not refuse a
    // repeated name here.
    for (int i = 0; i < 24; ++i)
        if (!manager.regionAt(i))
            manager.setRegion(named("X"), i);
    EXPECT_EQ(manager.freeIndex(), -1);
    // With no free slot there is no proposal, even though R3 is unused.
    EXPECT_EQ(manager.newRegionName(), "");
    EXPECT_EQ(manager.regionAt(23)->bit(), 1u << 23);
}

TEST(RegionManager, RemovingAnnouncesBeforeDeleting)
{
    TRegionManager manager;
    QPointer<TRegion> region = manager.setRegion(new TRectRegion, 4);
    // Both handlers test the QPointer when the signal arrives, so the list records order and
    // lifetime together. Listeners may still read the region at the first signal, but not at the
    // second.
    QStringList order;
    QObject::connect(&manager, &TRegionManager::signalDeleteSubRegion,
                     [&](const TRegion*) { order.append(region ? "delete-alive" : "delete-gone"); });
    QObject::connect(&manager, &TRegionManager::signalRegionManagerChanged,
                     [&] { order.append(region ? "changed-alive" : "changed-gone"); });
    manager.removeRegion(4);
    EXPECT_EQ(order, (QStringList {"delete-alive", "changed-gone"}));
}
