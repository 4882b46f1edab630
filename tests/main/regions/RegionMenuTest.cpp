// The region editors' context menus: "Delete Region" for users allowed to delete, the deletion reaching
// every plot, and the polygon's segment entries bound to the corner under the menu.
#include "RegionTestRun.h"

#include "kit/TDialogRunner.h"
#include "PlotTestSupport.h"
#include "regions/TPolyRegion.h"
#include "plots/TPolyRegionAdapter.h"
#include "regions/TRectRegion.h"
#include "support/TScopedUserRole.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace
{
// Puts region editors on a plot and reads back the context menu that the plotter fills for a given
// pixel. The plot shows the bench's run item over 0 to 1000 on both axes, so the bench must have
// that item before a PlotOf is built. show() then adds a selected editor, menuAt() fills the menu
// and returns its texts, and action() finds an entry of the latest fill. The tests trigger these
// entries and check the regions, the sub-regions and the editors on the plots.
struct PlotOf
{
    explicit PlotOf(TRegionBench& bench)
    {
        showOnPlot(plot, "X", "Y", bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 1000);
    }
    TAbstractRegionAdapter* show(TRegion* region)
    {
        TAbstractRegionAdapter* adapter = region->createAdapter(&plot);
        plot.regionAdapters().append(adapter);
        // Without a selected editor the menu shrinks to the copy entry.
        adapter->setSelected(true);
        adapter->updateMapping();
        return adapter;
    }
    QStringList menuAt(const QPoint& pixel, Qt::KeyboardModifiers modifiers = {})
    {
        // Clearing deletes the actions the menu owns, so look an entry up again after each call
        // instead of keeping its pointer.
        menu.clear();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pixel, plot.mapToGlobal(pixel), modifiers);
        plot.plotter()->fillContextMenu(&menu, &event);
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return texts;
    }
    QAction* action(const QString& text) const
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Goes through the plot's current mapping, so the result holds only for the ranges and layout
    // in force at the call.
    QPoint pixel(double x, double y) const { return plot.mapping().map(QPointF(x, y)).toPoint(); }

    TPlotBase plot;
    QMenu menu;
};

// Call this before building a PlotOf: inside() creates bench.item, which is null until then and
// which PlotOf passes to its plot.
TRectRegion* rectangle(TRegionBench& bench)
{
    auto* rect = new TRectRegion;
    rect->setName("R1");
    rect->setParameters("X", "Y");
    rect->setXRange(0, 1000);
    rect->setYRange(0, 1000);
    rect->setCenter(QPointF(500, 400)); // x 375 to 625, y 400 to 900
    bench.add(rect);
    bench.inside(rect, {QPointF(500, 600)});
    return rect;
}
} // namespace

TEST(RegionMenu, DeleteRegionIsOfferedOnlyToUsersTheRightDoesNotRestrict)
{
    struct Case
    {
        int level;
        bool offered;
    };
    // Operators are restricted by every right they are not given; administrators never.
    for (const Case c : {Case {0, false}, Case {2, true}})
    {
        TScopedUserRole role(c.level);
        TRegionBench bench;
        TRectRegion* rect = rectangle(bench);
        PlotOf on(bench);
        on.show(rect);
        EXPECT_EQ(on.menuAt(on.pixel(500, 600)).contains("Delete Region"), c.offered) << "level " << c.level;
        // The same pixel is asked again, so the change in the menu comes from the selection and
        // not from the position.
        on.plot.plotter()->deselectAllAdapters();
        EXPECT_EQ(on.menuAt(on.pixel(500, 600)), QStringList {"Copy Plot to Clipboard"}) << "no editor selected";
    }
}

TEST(RegionMenu, DeletingAsksAndRemovesTheEditorsFromEveryPlot)
{
    TScopedUserRole role(2);
    TRegionBench bench;
    TRectRegion* rect = rectangle(bench);
    PlotOf first(bench);
    PlotOf second(bench);
    TAbstractRegionAdapter* adapter = first.show(rect);
    second.show(rect);
    QStringList asked;
    // The handler captures this by reference, so changing it later changes the reply to the next
    // question.
    int answer = 0;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        asked << request.title + ": " + request.text;
        return answer;
    });

    adapter->deleteAction()->trigger();
    EXPECT_EQ(asked, QStringList {"Delete Region: Are you sure you want to delete this region?"});
    EXPECT_EQ(bench.method.regionManager()->findRegion("R1"), rect) << "cancelled";
    EXPECT_EQ(adaptersOf(second.plot, rect), 1);

    answer = 1;
    // Confirming through the first plot's editor must also clear the second plot. Do not use
    // adapter after this line.
    adapter->deleteAction()->trigger();
    EXPECT_EQ(bench.method.regionManager()->findRegion("R1"), nullptr);
    EXPECT_EQ(adaptersOf(first.plot, rect), 0);
    EXPECT_EQ(adaptersOf(second.plot, rect), 0);
    // Objects released with deleteLater() wait for an event loop, which the test does not run.
    // This destroys them while the plots and the bench still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RegionMenu, PolygonSegmentEntriesCarryTheCornerUnderTheMenu)
{
    TScopedUserRole role(2);
    TRegionBench bench;
    auto* poly = new TPolyRegion;
    poly->setName("P1");
    poly->setParameters("X", "Y");
    poly->setXRange(0, 1000);
    poly->setYRange(0, 1000);
    TPolyGeometry geometry = poly->poly();
    // The points are offsets around the centre set on the next line, not axis values, so (500,
    // 500) lies inside and away from the corners.
    geometry.points = QPolygonF({{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}});
    geometry.x0 = geometry.y0 = 500;
    poly->setGeometry(geometry);
    bench.add(poly);
    bench.inside(poly, {QPointF(500, 500)});
    PlotOf on(bench);
    auto* adapter = static_cast<TPolyRegionAdapter*>(on.show(poly));
    TScopedDialogHandler handler([](TDialogRunner::Request&) { return 1; });

    // The corner's pixel is taken from the editor itself; its index 2 is what the insert entry
    // must carry as data.
    const QPoint corner = adapter->shown()[2].toPoint();
    EXPECT_EQ(on.menuAt(corner), (QStringList {"Delete Region", "|", "Insert Line Segment", "Delete Line Segment"}));
    EXPECT_EQ(on.action("Insert Line Segment")->data().toInt(), 2);
    EXPECT_TRUE(on.action("Delete Line Segment")->isEnabled());

    on.menuAt(on.pixel(500, 500));
    EXPECT_FALSE(on.action("Insert Line Segment")->isEnabled()) << "no corner under the menu";
    // With no corner nearby the entry stays in the menu, disabled and carrying -1 in place of an
    // index.
    EXPECT_EQ(on.action("Insert Line Segment")->data().toInt(), -1);

    // Chosen with Ctrl held, the new corner stays this run's own placement.
    on.menuAt(corner, Qt::ControlModifier);
    on.action("Insert Line Segment")->trigger();
    auto* sub = static_cast<TPolySubRegion*>(bench.subRegion(poly));
    // One corner is added to the four, in the sub-region only. It stops being global, so the
    // region's own polygon keeps its four points.
    EXPECT_EQ(sub->poly().points.size(), 5);
    EXPECT_FALSE(sub->isGlobal());
    EXPECT_EQ(poly->poly().points.size(), 4) << "the region's own polygon is untouched";
}
