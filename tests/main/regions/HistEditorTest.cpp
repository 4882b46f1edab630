// The histogram region's editor: which end a press takes, and ends dragged past each other.
#include "RegionTestRun.h"

#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "regions/THistRegion.h"
#include "plots/THistRegionAdapter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{
struct HistOnPlot
{
    explicit HistOnPlot(double left, double right)
    {
        hist = new THistRegion;
        hist->setName("H1");
        hist->setParameters("X", QString());
        hist->setLeftRight(left, right);
        bench.add(hist);
        bench.inside(hist, {QPointF(1, 1)});
        showOnPlot(plot, "X", QString(), bench.item);
        layOutPlotArea(plot);
        setRanges(plot, 0, 1000, 0, 1000);
        adapter = static_cast<THistRegionAdapter*>(hist->createAdapter(&plot));
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
        // Comes last because leftEnd and rightEnd are read in pixels, which depend on the layout
        // and the ranges set above.
        adapter->updateMapping();
    }
    THistSubRegion* sub() { return static_cast<THistSubRegion*>(bench.subRegion(hist)); }

    TRegionBench bench;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    THistRegion* hist = nullptr;
    THistRegionAdapter* adapter = nullptr;
};
} // namespace

TEST(HistEditor, OverlappingEndZonesGoToTheNearerEndTheLeftOnATie)
{
    HistOnPlot p(400, 412); // ends 6 pixels apart
    const QPointF left = p.adapter->leftEnd();
    const QPointF right = p.adapter->rightEnd();
    // Twelve units over six pixels means half a pixel per unit, the scale behind the tolerances of
    // the drag test too.
    ASSERT_NEAR(right.x() - left.x(), 6.0, 1e-9);
    struct Case
    {
        double x;
        int part;
    };
    // The zones of both ends cover this gap. At 3 pixels the distances are equal; at 4 the right
    // end is only 2 away; at 2 the left end wins again, so the part taken by the press before does
    // not stick.
    for (const Case& c : {Case {left.x() + 3, THistRegionAdapter::kLeftEnd}, Case {left.x() + 4, THistRegionAdapter::kRightEnd},
                          Case {left.x() + 2, THistRegionAdapter::kLeftEnd}})
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.x, left.y()), QPointF(c.x, left.y()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(p.adapter->hitTest(&press), 2);
        EXPECT_EQ(p.adapter->part(), c.part) << c.x - left.x();
    }
}

TEST(HistEditor, LeftEndDraggedPastTheRightIsExchangedAtRelease)
{
    HistOnPlot p(100, 300);
    const QPoint left = p.adapter->leftEnd().toPoint();
    const QPoint to = p.plot.mapping().map(QPointF(500, 500)).toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, left);
    QTest::mouseMove(&p.plot, to);
    // During the drag left stands beyond right, 500 against 300, and stays so until the release.
    // Mouse points are whole pixels, at most half a pixel or one unit off, which the tolerance of
    // 2 covers.
    EXPECT_NEAR(p.sub()->left(), 500, 2.0);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, to);
    // The new left is the old right end, which the mouse did not move, so it is expected exactly.
    EXPECT_NEAR(p.sub()->left(), 300, 1e-9);
    EXPECT_NEAR(p.sub()->right(), 500, 2.0);
    EXPECT_NEAR(p.hist->right(), 500, 2.0);
}
