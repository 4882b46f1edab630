// The plotter base: axes derived from the run's parameters, the -HL/-AL partners, renamed parameters,
// the region editors on the plot and the mouse, the context menu and the tool bar.
#include "../model/AnalysedFixtures.h"
#include "../regions/PlotTestSupport.h"
#include "../regions/RegionTestRun.h"

#include "acq/TAcqManager.h"
#include "regions/TRegionMimeType.h"
#include "plots/TAssayManager.h"
#include "plots/TDotPlotter.h"
#include "regions/TGate.h"
#include "regions/TRectRegion.h"
#include "plots/TRectRegionAdapter.h"
#include "regions/TRegionListItem.h"
#include "regions/TThresholdRegion.h"
#include "support/TScopedUserRole.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>

#include <memory>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{
// A run whose parameters' ranges, decades, names, area mode and threshold parameter a test sets.
class TShapedRun : public TTestRun
{
public:
    explicit TShapedRun(const QStringList& names) : TTestRun(names) {}
    // Writes straight into the parameter list and emits nothing, so call it before a plot shows
    // the run. Leaving out shortName clears any short name set earlier. The index is used as given
    // and must be that of a name passed to the constructor.
    void shape(int index, double range, double decades, const QString& shortName = QString())
    {
        mParameters[index].range = range;
        mParameters[index].decades = decades;
        mParameters[index].shortName = shortName;
    }
    // Stores the name before emitting, because a directly connected plot reads the parameter again
    // while the signal is being delivered. Unlike shape(), this can therefore be used on a run
    // already on a plot.
    void rename(int index, const QString& name)
    {
        mParameters[index].name = name;
        emit signalParameterShortNameChanged(index);
    }
    bool isAreaModeEnabled() const override { return areaMode; }
    QString thresholdParameterName() const override { return threshold; }

    // Plain fields that the overrides above return. Setting them emits nothing, so a test sets
    // them before it shows the run.
    bool areaMode = false;
    QString threshold = QStringLiteral("FSC-HLin");
};

// Fills a menu that is never popped up and returns its entries in order, with a separator as "|".
// The event always sits at the centre of the plot area, so two calls on one plot differ only by
// the plot's state, such as its selected editor.
QStringList contextMenuTexts(TPlotBase& plot)
{
    QMenu menu;
    const QPoint at = plot.plotRect().center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot.mapToGlobal(at));
    plot.plotter()->fillContextMenu(&menu, &event);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}
} // namespace

// Both parameters get the same range and decades, so a single expected maximum serves both axes as
// well as the full range and the smallest zoom.
TEST(Plotter, LinearAxisStepFollowsTheRangeAndLogAxisTheDecades)
{
    struct Case
    {
        double range;
        double decades;
        TPlotAxis::AxisMode mode;
        double max;
        double xStep;
        double yStep;
    };
    // 9999 and 262143 step by 2500 and 4095 by 1024 on both axes, yet 4094, one unit less, gives
    // 20 on X and 200 on Y. In the log rows the maximum is the number of decades and not the range
    // of 1024; their steps of -1 are never compared.
    for (const Case& c : {Case{9999, 0, TPlotAxis::LinearMode, 9999, 2500, 2500},
                          Case{262143, 0, TPlotAxis::LinearMode, 262143, 2500, 2500},
                          Case{4095, 0, TPlotAxis::LinearMode, 4095, 1024, 1024},
                          Case{4094, 0, TPlotAxis::LinearMode, 4094, 20, 200},
                          Case{1024, 4.0, TPlotAxis::Log10Mode, 4.0, -1, -1},
                          Case{1024, 5.0, TPlotAxis::Log10Mode, 5.0, -1, -1}})
    {
        // Declared before the plot, so that the plot is destroyed first and does not outlive the
        // run it shows.
        TShapedRun run({"A-HLin", "B-HLin"});
        run.shape(0, c.range, c.decades);
        run.shape(1, c.range, c.decades);
        TPlotBase plot;
        layOutPlotArea(plot);
        showOnPlot(plot, "A-HLin", "B-HLin", &run);
        SCOPED_TRACE(c.range);
        for (const TPlotAxis* axis : {&plot.xAxis(), &plot.yAxis()})
        {
            EXPECT_EQ(axis->mode(), c.mode);
            EXPECT_EQ(axis->axisMin(), 0.0);
            EXPECT_EQ(axis->axisMax(), c.max);
        }
        if (c.mode == TPlotAxis::LinearMode)
        {
            EXPECT_EQ(plot.xAxis().majorTickInterval(), c.xStep);
            EXPECT_EQ(plot.yAxis().majorTickInterval(), c.yStep);
            EXPECT_EQ(plot.xAxis().numMinorTicks(), 5.0);
            EXPECT_EQ(plot.xAxis().anchorPoint(), 0.0);
        }
        else
        {
            EXPECT_EQ(plot.xAxis().majorTickInterval(), 1.0) << "kept from the four-decade start";
            EXPECT_EQ(plot.xAxis().numMinorTicks(), 4.0);
        }
        // The full range is in axis units with top() as the largest Y value, so Y grows upwards
        // here, unlike in pixel rectangles.
        EXPECT_EQ(plot.plotter()->fullRangeOf().left(), 0.0);
        EXPECT_EQ(plot.plotter()->fullRangeOf().right(), c.max);
        EXPECT_EQ(plot.plotter()->fullRangeOf().top(), c.max);
        // Zooming in stops at 1/2.5 of the axis: 3999.6 units for a range of 9999, and 1.6 decades
        // on a four-decade axis.
        EXPECT_DOUBLE_EQ(plot.plotter()->minZoomSizeOf().width(), c.max / 2.5);
        EXPECT_DOUBLE_EQ(plot.plotter()->minZoomSizeOf().height(), c.max / 2.5);
    }
}

TEST(Plotter, LabelIsTheShortNameElseTheNameAndTimeGetsSeconds)
{
    struct Case
    {
        const char* name;
        const char* shortName;
        const char* label;
    };
    // The seconds are added according to the text that ends up as the label, in any of the three
    // spellings listed: P9 with the short name "time" becomes "time (sec.)" although its own name
    // says nothing of time.
    for (const Case& c : {Case{"GRN-B-HLin", "", "GRN-B-HLin"}, Case{"GRN-B-HLin", "CD4", "CD4"},
                          Case{"Time", "", "Time (sec.)"}, Case{"TIME", "", "TIME (sec.)"},
                          Case{"P9", "time", "time (sec.)"}})
    {
        TShapedRun run({"FSC-HLin", c.name});
        run.shape(1, 1024, 0, QString::fromUtf8(c.shortName));
        TPlotBase plot;
        showOnPlot(plot, "FSC-HLin", c.name, &run);
        EXPECT_EQ(plot.yAxisLabel(), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(plot.yParameterIndex(), 1);
        EXPECT_EQ(plot.xAxisLabel(), QStringLiteral("FSC-HLin"));
    }
}

// The axis names what the run lacks, so an empty plot says why; the index stays as it was.
TEST(Plotter, AMissingParameterIsNamedOnItsAxis)
{
    TShapedRun run({"FSC-HLin", "SSC-HLin"});
    TPlotBase plot;
    showOnPlot(plot, "FSC-HLin", "SSC-HLin", &run);
    plot.setXParameter("RED-B-HLin");
    EXPECT_EQ(plot.xParameter(), QStringLiteral("RED-B-HLin"));
    EXPECT_EQ(plot.xAxisLabel(), QStringLiteral("RED-B-HLin (not in this run)"));
    // Index 0 is still that of FSC-HLin, so while a parameter is not in the run, the name and the
    // index of the axis disagree. Code that reads values by the index must not take it as proof
    // that the named parameter is there.
    EXPECT_EQ(plot.xParameterIndex(), 0);
    plot.setYParameter("NIR-R-HLin");
    EXPECT_EQ(plot.yAxisLabel(), QStringLiteral("NIR-R-HLin (not in this run)"));
}

// A run of another generation names the same detector otherwise: the plot takes it, whichever name it asks.
TEST(Plotter, TheSameDetectorIsFoundUnderAnotherGenerationsName)
{
    // "taken" is the run's own name where an equivalent exists, and otherwise the asked name
    // unchanged. The search works in both directions (YEL-B to YEL, YLW to YEL-B). A bare RED
    // answers for RED-B only: asked for RED-R, the plot passes over RED-HLin and takes RED2-HLin.
    const struct
    {
        QStringList names;
        const char* asked;
        const char* taken;
    } cases[] = {
        {{"FSC-HLin", "YEL-HLin"}, "YEL-B-HLin", "YEL-HLin"},
        {{"FSC-HLin", "YLW-HLog"}, "YEL-B-HLog", "YLW-HLog"},
        {{"FSC-HLin", "YEL-B-HLin"}, "YLW-HLin", "YEL-B-HLin"},
        {{"FSC-HLin", "RED-HLin", "RED-R-HLin"}, "RED-B-HLin", "RED-HLin"},
        {{"FSC-HLin", "RED-HLin", "RED2-HLin"}, "RED-R-HLin", "RED2-HLin"},
        {{"FSC-HLin", "NIR-HLin"}, "NIR-R-HLin", "NIR-R-HLin"}, // NIR is the blue laser's: not taken
        {{"FSC-HLin", "GRN-HLin"}, "GRN-V-HLin", "GRN-V-HLin"}, // the violet laser's has no other name
    };
    for (const auto& c : cases)
    {
        TShapedRun run(c.names);
        TPlotBase plot;
        showOnPlot(plot, "FSC-HLin", c.asked, &run);
        EXPECT_EQ(plot.yParameter(), QString::fromLatin1(c.taken)) << c.asked;
    }
}

// In area mode an asked -H name turns into its -A partner, and outside it -A turns into -H. A busy
// acquisition stops both, even when the run does not hold the asked name.
TEST(Plotter, HeightAndAreaPartnersAreTakenUnlessAnAcquisitionRuns)
{
    struct Case
    {
        bool areaMode;
        bool busy;
        const char* threshold;
        const char* asked;
        const char* shown;
    };
    // The threshold parameter is exempt only on the way from height to area: SSC-HLog stays in
    // area mode, while SSC-ALog as threshold still becomes SSC-HLog outside it. A name that is
    // nothing but the suffix, "-HLog", is left alone.
    for (const Case& c :
         {Case{true, false, "FSC-HLin", "SSC-HLog", "SSC-ALog"},
          Case{false, false, "FSC-HLin", "SSC-ALog", "SSC-HLog"},
          Case{true, true, "FSC-HLin", "SSC-HLog", "SSC-HLog"},
          Case{false, true, "FSC-HLin", "SSC-ALog", "SSC-ALog"},
          Case{true, false, "SSC-HLog", "SSC-HLog", "SSC-HLog"}, // the threshold keeps its name
          Case{false, false, "SSC-ALog", "SSC-ALog", "SSC-HLog"},
          Case{true, false, "FSC-HLin", "-HLog", "-HLog"}})
    {
        TShapedRun run({"FSC-HLin", "FSC-ALin", "SSC-HLog", "SSC-ALog"});
        run.areaMode = c.areaMode;
        run.threshold = QString::fromUtf8(c.threshold);
        // Each run holds only one of the two partners.
        run.rename(c.areaMode ? 2 : 3, QStringLiteral("other"));
        // The manager, the workspace and the run are all declared before the plot that is given
        // them, so the plot is destroyed first.
        TAcqManager acquisition;
        acquisition.setBusy(c.busy);
        TAssayManager workspace;
        workspace.setAcqManager(&acquisition);
        TPlotBase plot(nullptr, &workspace);
        showOnPlot(plot, "FSC-HLin", c.asked, &run);
        EXPECT_EQ(plot.yParameter(), QString::fromUtf8(c.shown))
            << c.asked << (c.areaMode ? " area mode" : "") << (c.busy ? " busy" : "");
        plot.setXParameter(QString::fromUtf8(c.asked));
        EXPECT_EQ(plot.xParameter(), QString::fromUtf8(c.shown)) << "the X axis the same way";
    }
}

TEST(Plotter, RenamedParameterIsFollowedByItsIndex)
{
    TShapedRun run({"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "RED-B-HLin"});
    TPlotBase plot;
    showOnPlot(plot, "FSC-HLin", "RED-B-HLin", &run);
    ASSERT_EQ(plot.yParameterIndex(), 3);
    // The spy starts after showOnPlot, so the counts below come from the renames alone: one for
    // index 3, which is on the Y axis, and none for index 2, which is on neither axis.
    QSignalSpy parameterChanged(&plot, &TPlotBase::signalParameterChanged);
    run.rename(3, QStringLiteral("CD8-HLin"));
    EXPECT_EQ(plot.yParameter(), QStringLiteral("CD8-HLin"));
    EXPECT_EQ(plot.yAxisLabel(), QStringLiteral("CD8-HLin"));
    EXPECT_EQ(plot.yParameterIndex(), 3);
    EXPECT_EQ(plot.xParameter(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(parameterChanged.count(), 1);
    run.rename(2, QStringLiteral("CD4-HLin"));
    EXPECT_EQ(parameterChanged.count(), 1) << "a parameter the plot does not show";
}

TEST(Plotter, ChangedRangeOfAShownParameterResetsItsAxis)
{
    TShapedRun run({"FSC-HLin", "SSC-HLin"});
    TPlotBase plot;
    showOnPlot(plot, "FSC-HLin", "SSC-HLin", &run);
    QSignalSpy parameterChanged(&plot, &TPlotBase::signalParameterChanged);
    // Unlike shape(), this changes a run that is already shown, and the plot follows without
    // another call. The new step of 2500 is the one the axis test above expects for a range of
    // 9999.
    run.setParameterRange(1, 9999);
    EXPECT_EQ(plot.yAxis().axisMax(), 9999.0);
    EXPECT_EQ(plot.yAxis().majorTickInterval(), 2500.0);
    EXPECT_EQ(parameterChanged.count(), 1);
}

TEST(Plotter, ChosenParameterIsShownAndAnnounced)
{
    TShapedRun run({"FSC-HLin", "SSC-HLin", "GRN-B-HLin"});
    TPlotBase plot;
    showOnPlot(plot, "FSC-HLin", "SSC-HLin", &run);
    QSignalSpy parameterChanged(&plot, &TPlotBase::signalParameterChanged);
    // The slot is looked up by its text at run time. After a change of its name or argument type
    // this still compiles, but the call does nothing and the check of the X parameter fails.
    QMetaObject::invokeMethod(plot.plotter(), "slotSelectXPar", Q_ARG(QString, QStringLiteral("GRN-B-HLin")));
    EXPECT_EQ(plot.xParameter(), QStringLiteral("GRN-B-HLin"));
    EXPECT_EQ(parameterChanged.count(), 1);
    QMetaObject::invokeMethod(plot.plotter(), "slotSelectYPar", Q_ARG(QString, QString()));
    EXPECT_EQ(plot.yParameter(), QStringLiteral("SSC-HLin")) << "an empty choice is ignored";
    EXPECT_EQ(parameterChanged.count(), 1);
}

namespace
{
// A rectangle in the method's region list, on a plot of X and Y: the plot makes its editor itself.
struct RectInMethod
{
    // The region is configured and put in the method's list before the plot shows the run, because
    // the plot builds its editors from that list. The mapping is updated last, once the area and
    // the ranges are set, so that the handles have the pixel positions the mouse tests press on.
    RectInMethod()
    {
        rect = new TRectRegion;
        rect->setName("R1");
        rect->setParameters("X", "Y");
        rect->setXRange(0, 1000);
        rect->setYRange(0, 200);
        rect->setCenter(QPointF(500, 50));
        bench.add(rect);
        bench.method.regionListItem()->addRegion(rect);
        bench.inside(rect, {QPointF(500, 100)});
        layOutPlotArea(plot);
        showOnPlot(plot, "X", "Y", bench.item);
        // The drag test counts on 2 X units per pixel, which follows from these 1000 units and the
        // laid-out width. Changing either one moves the 560 it expects.
        setRanges(plot, 0, 1000, 0, 200);
        // Editor 0 belongs to the run's threshold region, so the rectangle's is number 1. value()
        // gives null instead of failing when there is no such editor, and the cast is unchecked,
        // so the order of the editors matters here.
        adapter = static_cast<TRectRegionAdapter*>(plot.regionAdapters().value(1));
        if (adapter)
            adapter->updateMapping();
    }
    TRectSubRegion* sub() { return static_cast<TRectSubRegion*>(bench.subRegion(rect)); }
    // Handles 0 and 3 are neighbouring corners, so their midpoint lies on a side, the one whose
    // drag changes x0. Handles 0 and 2 are opposite corners, so inside() gives the centre. Both
    // need a non-null adapter.
    QPoint edge() const { return ((adapter->handle(0) + adapter->handle(3)) / 2).toPoint(); }
    QPoint inside() const { return ((adapter->handle(0) + adapter->handle(2)) / 2).toPoint(); }

    // Members are built in this order and destroyed in reverse: the user role is in force before
    // the plot is constructed, and the plot is gone before the bench whose run it shows.
    TRegionBench bench;
    TScopedUserRole role{2};
    TPlotBase plot;
    TRectRegion* rect = nullptr;
    TRectRegionAdapter* adapter = nullptr;
};
} // namespace

TEST(Plotter, EditorsAreTheThresholdsThenTheAcceptedRegionsOfTheMethod)
{
    RectInMethod p;
    // Stops the test here on a wrong count, since the lines below index both editors directly.
    ASSERT_EQ(p.plot.regionAdapters().size(), 2);
    EXPECT_EQ(p.plot.regionAdapters()[0]->region(),
              static_cast<TRegion*>(p.bench.item->runItem()->thresholdRegion()));
    EXPECT_EQ(p.plot.regionAdapters()[1]->region(), p.rect);

    p.plot.setYParameter("Time");
    ASSERT_EQ(p.plot.regionAdapters().size(), 1) << "a region of other parameters is not shown";
    p.plot.setYParameter("Y");
    // The editor comes back exactly once when its parameters are shown again. It is looked up by
    // its region and not through p.adapter, as the list has lost and regained it in between.
    EXPECT_EQ(adaptersOf(p.plot, p.rect), 1);
}

TEST(Plotter, FirstClickSelectsAndTheSecondEdits)
{
    RectInMethod p;
    ASSERT_NE(p.adapter, nullptr);
    ASSERT_FALSE(p.adapter->isSelected());
    // Kept for both clicks: the first drag moves nothing, so the same pixel is still on the side
    // when the second press comes.
    const QPoint edge = p.edge();

    QTest::mousePress(&p.plot, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(p.adapter->isSelected());
    EXPECT_EQ(p.plot.plotter()->currentAdapterOf(), nullptr) << "the first click only selects";
    QTest::mouseMove(&p.plot, edge + QPoint(30, 0));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_NEAR(p.sub()->rect().x0, 500, 1e-9) << "nothing moved";

    QTest::mousePress(&p.plot, Qt::LeftButton, {}, edge);
    EXPECT_EQ(p.plot.plotter()->currentAdapterOf(), p.adapter);
    // A press on a side starts an edit in the plot; a drag out of the plot is armed only by a
    // press inside, as the next test shows.
    EXPECT_FALSE(p.plot.plotter()->isDragArmed());
    QTest::mouseMove(&p.plot, edge + QPoint(30, 0));
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, edge + QPoint(30, 0));
    // 500 + 30 * 2 = 560. The tolerance of 2 units is one pixel, as the side's position was
    // rounded to whole pixels before the press.
    EXPECT_NEAR(p.sub()->rect().x0, 560, 2.0) << "30 pixels of 2 units";
    EXPECT_EQ(p.plot.plotter()->currentAdapterOf(), nullptr);
}

TEST(Plotter, PressInsideASelectedRegionArmsItsDragOutOfThePlot)
{
    RectInMethod p;
    // Takes the place of the first, selecting click, so the press below already counts as the
    // second one.
    p.adapter->setSelected(true);
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, p.inside());
    EXPECT_EQ(p.plot.plotter()->currentAdapterOf(), p.adapter);
    EXPECT_TRUE(p.plot.plotter()->isDragArmed());
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, p.inside());
    EXPECT_FALSE(p.plot.plotter()->isDragArmed());
}

TEST(Plotter, PressBesideTheSelectedRegionDeselectsIt)
{
    RectInMethod p;
    p.adapter->setSelected(true);
    // X 100 lies well to the left of the rectangle, whose x0 is 500. The mapping turns axis units
    // into the pixels a mouse event needs.
    const QPoint away = p.plot.mapping().map(QPointF(100, 180)).toPoint();
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, away);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, away);
    EXPECT_FALSE(p.adapter->isSelected());
}

// Checked in both directions, on an unselected region and beside a selected one: the context menu
// depends on the selection, so a right press that changed it would also change the menu that
// follows.
TEST(Plotter, RightPressChangesNoSelection)
{
    RectInMethod p;
    QTest::mousePress(&p.plot, Qt::RightButton, {}, p.edge());
    QTest::mouseRelease(&p.plot, Qt::RightButton, {}, p.edge());
    EXPECT_FALSE(p.adapter->isSelected());
    p.adapter->setSelected(true);
    const QPoint away = p.plot.mapping().map(QPointF(100, 180)).toPoint();
    QTest::mousePress(&p.plot, Qt::RightButton, {}, away);
    QTest::mouseRelease(&p.plot, Qt::RightButton, {}, away);
    EXPECT_TRUE(p.adapter->isSelected());
}

TEST(Plotter, ContextMenuIsTheSelectedEditorsOrOnlyTheCopy)
{
    RectInMethod p;
    EXPECT_EQ(contextMenuTexts(p.plot), QStringList{"Copy Plot to Clipboard"});
    p.adapter->setSelected(true);
    const QStringList texts = contextMenuTexts(p.plot);
    EXPECT_TRUE(texts.contains("Delete Region"));
    EXPECT_FALSE(texts.contains("Copy Plot to Clipboard"));
}

TEST(Plotter, FocusLossDeselectsEveryEditor)
{
    RectInMethod p;
    p.adapter->setSelected(true);
    QFocusEvent out(QEvent::FocusOut);
    // sendEvent delivers at once, so the result can be checked on the next line, and the test
    // needs neither a visible window nor real keyboard focus.
    QCoreApplication::sendEvent(&p.plot, &out);
    EXPECT_FALSE(p.adapter->isSelected());
}

TEST(Plotter, ToolBarHasItsButtonsInOrderAndHidesThemByName)
{
    TPlotBase plot;
    QStringList names;
    // findChildren goes through the children in the order they were added, so this pins the order
    // in which the buttons are created. An added or renamed button must be entered in the list
    // below.
    for (QToolButton* button : plot.plotter()->toolWidget()->findChildren<QToolButton*>())
        names << button->objectName();
    EXPECT_EQ(names, (QStringList{"btnUndock", "btnPlotType", "btnNewRegion", "btnPlotGate", "btnNewStat",
                                  "btnZoomIn"}));
    QToolButton* undock = plot.plotter()->toolButton("btnUndock");
    ASSERT_NE(undock, nullptr);
    EXPECT_EQ(undock->toolTip(), QStringLiteral("Undock"));
    EXPECT_EQ(undock->size(), QSize(16, 16));
    EXPECT_EQ(undock->focusPolicy(), Qt::NoFocus);

    // The plot is never shown in this test, yet the answer is true: isToolVisible tells whether
    // the button is meant to show, not whether it is on the screen. The gate button's own setter
    // and the setter by name act on the same state.
    EXPECT_TRUE(plot.isToolVisible("btnPlotGate"));
    plot.setPlotGateButtonVisible(false);
    EXPECT_FALSE(plot.isToolVisible("btnPlotGate"));
    plot.setToolVisible("btnPlotGate", true);
    EXPECT_TRUE(plot.isToolVisible("btnPlotGate"));
    EXPECT_FALSE(plot.isToolVisible("btnOverlay")) << "no such button";

    // The test emits the plot's own signal; nothing is really detached. The button follows the
    // signal alone.
    emit plot.signalDetachStateChanged(true);
    EXPECT_FALSE(plot.isToolVisible("btnUndock")) << "no undock button while detached";
    emit plot.signalDetachStateChanged(false);
    EXPECT_TRUE(plot.isToolVisible("btnUndock"));
}

TEST(Plotter, PlotTypeMenuOffersTheKindsOnlyToThoseAllowedToChangeThem)
{
    auto texts = [](QMenu* menu)
    {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return list;
    };
    {
        // The role is set before the plot is constructed, and the block ends it before the next
        // role begins. With role 2 the menu has its entries, with role 0 it exists but is empty.
        TScopedUserRole role(2);
        TPlotBase plot;
        EXPECT_EQ(texts(plot.plotter()->plotTypeMenuOf()),
                  (QStringList{"Dot Plot", "Histogram", "Contour Plot", "|", "Plot Settings..."}));
    }
    {
        TScopedUserRole role(0);
        TPlotBase plot;
        EXPECT_TRUE(texts(plot.plotter()->plotTypeMenuOf()).isEmpty());
    }
}

TEST(Plotter, ToolButtonsPopTheirMenusAtTheButton)
{
    // The type and gate menus open for a user allowed to change them, on a plot showing a run.
    TScopedUserRole role(2);
    TRegionBench bench;
    bench.run.fill(1, [](int, int) { return 1.0f; });
    bench.item = bench.group.addRun(&bench.run);
    TPlotBase plot;
    showOnPlot(plot, "X", "Y", bench.item);
    resizePlot(plot, QSize(300, 300));
    // The plot has to be on the screen: the test asks for the menus' real visibility and compares
    // global positions.
    plot.show();
    struct Case
    {
        const char* button;
        // A pointer to the getter, so that one loop can fetch a different menu of the plotter for
        // each button.
        QMenu* (TAbstractPlotter::*menu)() const;
    };
    for (const Case& c : {Case{"btnPlotType", &TAbstractPlotter::plotTypeMenuOf},
                          Case{"btnPlotGate", &TAbstractPlotter::plotGateMenuOf},
                          Case{"btnNewRegion", &TAbstractPlotter::newRegionMenuOf},
                          Case{"btnNewStat", &TAbstractPlotter::statMarkerMenuOf}})
    {
        QToolButton* button = plot.plotter()->toolButton(c.button);
        QMenu* menu = (plot.plotter()->*c.menu)();
        ASSERT_NE(button, nullptr) << c.button;
        ASSERT_NE(menu, nullptr) << c.button;
        // Gives a menu without entries something to pop up; the text itself is not checked.
        if (menu->isEmpty())
            menu->addAction(QStringLiteral("entry"));
        // Triggers the button's action directly instead of clicking. The call returns with the
        // menu still open, so opening it must not block, or the checks below would never be
        // reached.
        button->defaultAction()->trigger();
        EXPECT_TRUE(menu->isVisible()) << c.button;
        // The menu's top left corner meets the button's bottom left one. This holds while there is
        // room below, as Qt moves a popup that would leave the screen.
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height()))) << c.button;
        menu->hide();
    }
}

TEST(Plotter, ChangesOfTheShownGroupRepaintThePlot)
{
    TRegionBench bench;
    bench.item = bench.group.addRun(&bench.run);
    TPlotBase plot;
    showOnPlot(plot, "X", "Y", bench.item);
    // Showing the run may have asked for a repaint already. Clearing the flag first means that a
    // true value below can come only from the group's signal.
    plot.setRepaintPending(false);
    emit bench.group.signalGroupChanged();
    EXPECT_TRUE(plot.repaintPending());
    plot.setRepaintPending(false);
    plot.slotSetBaseGroupItem(nullptr);
    // Cleared once more because taking the group away may itself ask for a repaint, which would
    // hide whether the signal is still followed.
    plot.setRepaintPending(false);
    emit bench.group.signalGroupChanged();
    EXPECT_FALSE(plot.repaintPending()) << "no longer followed";
}

// The drag side's payload is what the drop side of another plot of the same method makes a gate of.
TEST(Plotter, RegionDraggedOutOfOnePlotGatesAnother)
{
    RectInMethod p;
    EXPECT_EQ(p.plot.plotter()->regionDragData(), nullptr) << "no editor pressed";
    // The plot's name becomes the first part of the gate's name: plot "1" and region "R1" give
    // "1.R1" below.
    p.plot.setPlotName("1");
    p.adapter->setSelected(true);
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, p.inside());
    ASSERT_TRUE(p.plot.plotter()->isDragArmed());
    // Fetched while the button is still down, since the release ends the press that the drag
    // belongs to. The test owns the data and keeps it until after the drop.
    std::unique_ptr<QMimeData> data(p.plot.plotter()->regionDragData());
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, p.inside());
    ASSERT_NE(data, nullptr);
    TRegionMimeType payload;
    payload.fromMimeData(data.get());
    // The payload carries the addresses of the region, the source plot, its gate (0 for none) and
    // the group as 64-bit numbers. They mean something only within this process and while those
    // objects live, so p has to outlast the drop.
    EXPECT_EQ(payload.value(0), quint64(quintptr(p.rect)));
    EXPECT_EQ(payload.value(1), quint64(quintptr(&p.plot)));
    EXPECT_EQ(payload.value(2), 0u) << "ungated";
    EXPECT_EQ(payload.value(3), quint64(quintptr(p.bench.item->parentGroup())));

    TPlotBase other;
    layOutPlotArea(other);
    // The same run item as in the source plot, so the group in the payload is also the one this
    // plot shows.
    showOnPlot(other, "X", "Y", p.bench.item);
    // The event only borrows the data. It is delivered through QObject, where event() is public,
    // and the virtual call still reaches the plot's own handling.
    QDropEvent drop(other.plotRect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Straight to the widget: the application hands a drop only to the target of a drag in progress.
    static_cast<QObject&>(other).event(&drop);
    ASSERT_NE(other.gate(), nullptr);
    EXPECT_EQ(other.gate()->name(), QStringLiteral("1.R1"));
    // Only the plot dropped on is gated; the one the region came from stays as it was.
    EXPECT_EQ(p.plot.gate(), nullptr);
}
