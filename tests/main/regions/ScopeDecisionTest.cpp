// The scope of an edit on a plot: which runs take a dragged rectangle, and what the user is asked.
#include "../model/AnalysedFixtures.h"

#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TLocalGlobalRegionDialog.h"
#include "plots/TRectRegionAdapter.h"
#include "PlotTestSupport.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegionManager.h"
#include "support/TScopedUserRole.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Three runs of one method; the plot shows the first with the second (or all three).
class ScopeDecision : public ::testing::Test
{
protected:
    // The method gets its region before the group gets the method, and the runs come last, so that
    // each item can offer a sub region for the rectangle. The adapter is made once the plot has
    // its parameters, area and ranges, since its handles are pixel positions derived from them.
    void SetUp() override
    {
        rect = new TRectRegion;
        rect->setName("R1");
        rect->setParameters("X", "Y");
        rect->setXRange(0, 1000);
        rect->setYRange(0, 200);
        rect->setCenter(QPointF(500, 0));
        method.regionManager()->setRegion(rect, 0);
        group.setAnalysisMethod(&method);
        for (auto& run : runs)
        {
            run = std::make_unique<TTestRun>(QStringList {"X", "Y"});
            run->fill(4, [](int e, int p) { return float(100 * e + p); });
            items.append(group.addRun(run.get()));
        }
        showOnPlot(plot, "X", "Y", items[0]);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 200);
        // The third run belongs to the group but is not selected, which makes it the run that is
        // not shown.
        plot.setSelection({items[0], items[1]});
        adapter = static_cast<TRectRegionAdapter*>(rect->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        adapter->updateMapping();
    }
    // Members are destroyed in reverse order, so the runs would go before the group that was given
    // them. This call comes while all of them still exist.
    void TearDown() override { group.setGroup(nullptr); }

    // The cast holds because the region looked up is a rectangle.
    TRectSubRegion* sub(int i)
    {
        return static_cast<TRectSubRegion*>(items[i]->subRegionManager()->findSubRegion(rect));
    }
    // Moves only this run's shape; the method's rectangle keeps its own centre. The y centre stays
    // 0, as in the setup.
    void makeLocal(int i, double x0)
    {
        sub(i)->setGlobal(false);
        sub(i)->setCenter(QPointF(x0, 0));
    }
    // Drags the outline 25 pixels (50 data units) to the right.
    void dragBand(Qt::KeyboardModifiers modifiers = {})
    {
        // A test may drag twice, and the second press must aim at where the first one left the
        // outline.
        adapter->updateMapping();
        // Halfway between two handles lies the outline itself. The check after the press confirms
        // that the band was hit and not a handle, which would be another kind of edit.
        const QPoint edge = ((adapter->handle(0) + adapter->handle(3)) / 2).toPoint();
        QTest::mousePress(&plot, Qt::LeftButton, modifiers, edge);
        EXPECT_EQ(adapter->hit(), TRectRegionAdapter::kBand) << edge.x() << "," << edge.y();
        QTest::mouseMove(&plot, edge + QPoint(25, 0));
        QTest::mouseRelease(&plot, Qt::LeftButton, modifiers, edge + QPoint(25, 0));
    }
    // Answers every question with the given result, pressing Force Global first when asked to.
    std::unique_ptr<TScopedDialogHandler> answer(int result, bool forceGlobal = false)
    {
        // The handler is called after this function has returned, so result and forceGlobal are
        // captured by value. The caller must keep the returned object alive during the drag.
        return std::make_unique<TScopedDialogHandler>([=, this](TDialogRunner::Request& request) {
            asked.append(request.buttons.join('|'));
            if (forceGlobal)
                static_cast<TLocalGlobalRegionDialog*>(request.dialog)->forceGlobalClicked();
            return result;
        });
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    std::unique_ptr<TTestRun> runs[3];
    QList<TAnalysedGroupItem*> items;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    TRectRegion* rect = nullptr;
    TRectRegionAdapter* adapter = nullptr;
    QStringList asked;
};
} // namespace

TEST_F(ScopeDecision, AllGlobalAsksNothingAndEveryRunFollows)
{
    // No question is expected, but a handler is installed so that an unexpected one would be
    // recorded and fail the check instead of waiting for a user.
    auto handler = answer(1);
    dragBand();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_NEAR(rect->rect().x0, 550, 1.0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(sub(i)->isGlobal());
        EXPECT_NEAR(sub(i)->rect().x0, 550, 1.0) << i;
    }
}

TEST_F(ScopeDecision, LocalShownRunAsksForConfirmation)
{
    makeLocal(1, 300);
    {
        auto handler = answer(1);
        dragBand();
    }
    EXPECT_EQ(asked, QStringList {"OK|Cancel"});
    // The confirmed run takes the dragged position, 550, and not its own 300 plus 50.
    EXPECT_TRUE(sub(1)->isGlobal());
    EXPECT_NEAR(sub(1)->rect().x0, 550, 1.0);

    asked.clear();
    makeLocal(1, 300);
    {
        auto handler = answer(0);
        dragBand();
    }
    EXPECT_EQ(asked, QStringList {"OK|Cancel"});
    // The first drag left the shape at 550. A second drag would give 600, so 550 shows that the
    // cancelled one was undone.
    EXPECT_NEAR(sub(0)->rect().x0, 550, 1.0);
    EXPECT_NEAR(rect->rect().x0, 550, 1.0);
    EXPECT_FALSE(sub(1)->isGlobal());
}

TEST_F(ScopeDecision, LocalRunNotShownKeepLocalOrForceGlobal)
{
    makeLocal(2, 300);
    {
        auto handler = answer(1);
        dragBand();
    }
    EXPECT_EQ(asked, QStringList {" Keep Local | Force Global |Cancel"});
    EXPECT_FALSE(sub(2)->isGlobal());
    // The tight tolerance demands that the local shape did not move at all, while the runs that
    // follow are allowed half a pixel, 1 data unit.
    EXPECT_NEAR(sub(2)->rect().x0, 300, 1e-9);
    EXPECT_NEAR(sub(1)->rect().x0, 550, 1.0);

    {
        auto handler = answer(1, true);
        dragBand();
    }
    EXPECT_TRUE(sub(2)->isGlobal());
    // This drag starts at 550, so the shared shape ends at 600, and the forced run jumps there
    // from 300.
    EXPECT_NEAR(sub(2)->rect().x0, 600, 1.0);
}

TEST_F(ScopeDecision, CancelPutsTheDraggedShapeBack)
{
    makeLocal(2, 300);
    auto handler = answer(0);
    dragBand();
    // Exactly 500 again: the old value is restored, not approximated by dragging back.
    EXPECT_NEAR(sub(0)->rect().x0, 500, 1e-9);
    EXPECT_NEAR(rect->rect().x0, 500, 1e-9);
}

TEST_F(ScopeDecision, ControlDragOverThreeSelectedRunsMakesThemLocal)
{
    plot.setSelection({items[0], items[1], items[2]});
    auto handler = answer(1);
    dragBand(Qt::ControlModifier);
    EXPECT_TRUE(asked.isEmpty());
    // With Control held the method's rectangle stays at 500 and only the three sub regions move,
    // each becoming local at 550.
    EXPECT_NEAR(rect->rect().x0, 500, 1e-9);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(sub(i)->isGlobal()) << i;
        EXPECT_NEAR(sub(i)->rect().x0, 550, 1.0) << i;
    }
}
