// Heat-map groups: the six sectors, how many are shown, and the values and titles of the wells.
#include "AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TStatItemModel.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TStatTemplate.h"

#include <QCoreApplication>

#include <QSignalSpy>

#include <gtest/gtest.h>

// Stands in for the heat plotter and the statistics viewer.
class TFakePlotter : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setHeatMapGroup(THeatMapGroup* group) { bound = group; }
    THeatMapGroup* bound = nullptr;
    int changes = 0;

public slots:
    void slotAnalysedGroupChanged() { ++changes; }
};

namespace
{
class HeatMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Wells B02 and C05 hold runs of 500 and 120 events.
        const int places[][3] = {{1, 1, 500}, {2, 4, 120}};
        for (const auto& place : places)
        {
            auto* run = new TTestRun;
            run->setRow(place[0]);
            run->setColumn(place[1]);
            run->fill(place[2], [](int e, int) { return float(e); });
            mSource.appendChild(run);
            mRuns.append(run);
        }
        mMethod.statTemplate()->addStat(QStringLiteral("Count"), nullptr, nullptr, QString(), TStatTemplate::kCount,
                                        {}, false, QString(), -1);
        mAnalysed.setGroup(&mSource);
        mAnalysed.analysedItems().value(1)->setResponse(42.0);
    }
    void TearDown() override
    {
        mAnalysed.setGroup(nullptr);
        mAnalysed.setAnalysisMethod(nullptr);
    }

    TAnalysisMethod mMethod;
    TGroup mSource;
    QList<TTestRun*> mRuns;
    TAnalysedGroup mAnalysed;
};
} // namespace

TEST(HeatMapList, HoldsSixSectorsAndShowsOneToSix)
{
    THeatMapGroupList list;
    ASSERT_EQ(list.childCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.heatMapGroupAt(i)->name(0), QStringLiteral("Sector%1").arg(i + 1));
    EXPECT_EQ(list.heatMapGroupAt(6), nullptr);
    EXPECT_EQ(list.heatMapGroupAt(-1), nullptr);
    EXPECT_EQ(list.analysedGroupAt(0), nullptr);
    EXPECT_TRUE(list.isContainer());
    EXPECT_EQ(list.asHeatMapGroupList(), &list);

    QSignalSpy changed(&list, &THeatMapGroupList::signalNumDisplayedGroupsChanged);
    const struct
    {
        int asked;
        int shown;
        bool signalled;
    } cases[] = {{0, 1, false}, {9, 6, true}, {6, 6, false}, {3, 3, true}, {-4, 1, true}};
    for (const auto& c : cases)
    {
        changed.clear();
        list.setNumDisplayedGroups(c.asked);
        EXPECT_EQ(list.numDisplayedGroups(), c.shown) << c.asked;
        ASSERT_EQ(changed.count(), c.signalled ? 1 : 0) << c.asked;
        if (c.signalled) {
            EXPECT_EQ(changed[0][0].toInt(), c.shown);
        }
    }
}

TEST_F(HeatMaps, TwoSectorsOfOneAnalysedGroupRefreshItOnce)
{
    THeatMapGroupList list;
    list.heatMapGroupAt(0)->setAnalysedGroup(&mAnalysed);
    list.heatMapGroupAt(1)->setAnalysedGroup(&mAnalysed);
    list.heatMapGroupAt(4)->setAnalysedGroup(&mAnalysed); // not among the shown
    QSignalSpy groupChanged(&mAnalysed, &TGroup::signalGroupChanged);
    mAnalysed.setDisplayChanged(false);
    list.setNumDisplayedGroups(3);
    EXPECT_EQ(groupChanged.count(), 1);
    EXPECT_TRUE(mAnalysed.isDisplayChanged());
    EXPECT_EQ(list.analysedGroupAt(1), &mAnalysed);

    // A sector's change reaches the list.
    QSignalSpy listChanged(&list, &TGroup::signalGroupChanged);
    mAnalysed.slotMethodChanged();
    EXPECT_EQ(listChanged.count(), 3);
}

TEST_F(HeatMaps, WellsShowResponsesOrAStatisticsColumn)
{
    THeatMapGroup map;
    EXPECT_EQ(map.valueAt(2, 4), 0.0);
    EXPECT_EQ(map.title(), QString());
    EXPECT_EQ(map.rangeTop(), 0.0);

    TFakePlotter plotter;
    map.setPlotter(&plotter);
    EXPECT_EQ(plotter.bound, nullptr); // nothing to bind yet
    map.setViewer(&plotter);
    map.setAnalysedGroup(&mAnalysed);
    EXPECT_EQ(plotter.bound, &map);
    EXPECT_EQ(map.valueAt(2, 4), 42.0);
    EXPECT_EQ(map.valueAt(1, 1), 0.0);
    EXPECT_EQ(map.valueAt(0, 0), 0.0); // an empty well
    EXPECT_EQ(map.sourceGroup(), &mSource);
    map.setRangeTop(80.0); // the analysed group's own range, whose change the viewer sees
    EXPECT_EQ(mAnalysed.rangeTop(), 80.0);
    EXPECT_EQ(plotter.changes, 1);

    // A statistics column of the method's template: its values, its own range, and a maximum over the runs'
    // rows only.
    mAnalysed.setAnalysisMethod(&mMethod);
    map.setAnalysedGroup(&mAnalysed, QStringLiteral("Count"));
    EXPECT_EQ(map.valueAt(1, 1), 0.0); // not computed yet
    QCoreApplication::processEvents();
    EXPECT_EQ(map.valueAt(1, 1), 500.0);
    EXPECT_EQ(map.valueAt(2, 4), 120.0);
    EXPECT_EQ(map.title(), "Count\nCount");
    mRuns[1]->fill(900, [](int e, int) { return float(e); });
    mAnalysed.analysedItems().value(1)->markRegionsDirty(true);
    mAnalysed.statModel()->slotRecalcStats();
    QCoreApplication::processEvents();
    mAnalysed.slotMethodChanged(); // the group changed: the maximum follows
    EXPECT_EQ(map.maximum(), 900.0);
    EXPECT_EQ(map.referenceValue(), 900.0);
    mAnalysed.setDisplayChanged(false);
    map.setRangeTop(300.0);
    EXPECT_EQ(map.rangeTop(), 300.0);
    EXPECT_EQ(mAnalysed.rangeTop(), 80.0);
    EXPECT_TRUE(mAnalysed.isDisplayChanged());
    map.setReferenceValue(7.0);
    EXPECT_EQ(map.referenceValue(), 900.0);
    map.setAnalysedGroup(&mAnalysed, QStringLiteral("Median"));
    EXPECT_EQ(map.title(), QString());
    EXPECT_EQ(map.valueAt(1, 1), 0.0);

    // Another group unbinds the viewer from this one.
    const int before = plotter.changes;
    map.setAnalysedGroup(nullptr);
    mAnalysed.slotDisplayChanged();
    EXPECT_EQ(plotter.changes, before);
}

#include "THeatMapGroupTest.moc"
