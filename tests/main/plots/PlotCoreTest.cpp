// The plot widget: its rectangles for a size and fonts, the mapping, its size hints, title, hit test,
// corner labels, axes, properties and the plot kinds it offers.
#include "../model/AnalysedFixtures.h"
#include "../regions/PlotTestSupport.h"

#include "plots/TDotPlotter.h"
#include "plots/TOverlayModel.h"
#include "regions/TGate.h"

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <array>

#include <gtest/gtest.h>

namespace
{
// Compares position and size with a small tolerance, because the expected values are summed from
// fractional font heights and frame widths and may differ in the last bits.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9) << what;
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

QFont sized(int points)
{
    QFont font;
    font.setPointSize(points);
    return font;
}
} // namespace

TEST(PlotWidget, RectanglesFollowTheFramesFontsInsetsAndToolBar)
{
    struct Case
    {
        QSize size;
        int labelPoints;
        int scalePoints;
        QPointF insets;
        double graphFrame;
        double plotFrame;
    };
    for (const Case& c :
         {Case{{300, 300}, 9, 8, {0, 0}, 1.0, 1.0}, Case{{420, 260}, 14, 7, {6, 11}, 2.5, 0.5},
          Case{{151, 402}, 8, 12, {0, 3}, 0.0, 3.0}})
    {
        TPlotBase plot;
        resizePlot(plot, c.size);
        plot.setAxisLabelFont(sized(c.labelPoints));
        plot.setAxisScaleFont(sized(c.scalePoints));
        plot.setAxisLabelInsets(c.insets);
        plot.setGraphFrameWidth(c.graphFrame);
        plot.setPlotAreaFrameWidth(c.plotFrame);
        plot.setMajorTickLength(5.0);

        // gf and pf are the frame widths, L is the height of the axis label font, and B the band
        // for scale numbers, that is the font height plus the tick length of 5 set above. The
        // expected rectangles are built from these alone, so the test does not depend on the fonts
        // installed.
        const double gf = c.graphFrame;
        const double pf = c.plotFrame;
        const double L = QFontMetricsF(sized(c.labelPoints)).height();
        const double B = QFontMetricsF(sized(c.scalePoints)).height() + 5.0;
        const double ix = c.insets.x();
        const double iy = c.insets.y();
        const double right = c.size.width() - 20.0; // the tool bar's 20 pixels come off the right
        const double bottom = c.size.height();
        // From the left come the graph frame, the label strip with its inset, the scale band and
        // the plot frame; one label height is also kept free at the top and right. For 300 x 300
        // with frames of 1 and no insets the width is 276 - 2L - B and the height 296 - 2L - B,
        // which differ by the tool bar's 20 pixels.
        const QRectF area(QPointF(gf + iy + L + B + pf, gf + L + pf),
                          QPointF(right - gf - pf - L, bottom - gf - (ix + L) - B - pf));
        SCOPED_TRACE(c.size.width());
        expectRect(plot.plotRect(), area, "plotRect");
        // The x inset widens the strip below the plot and the y inset the one to its left. Each
        // strip is exactly as long as the plot area's side, so the corners belong to neither.
        expectRect(plot.xLabelRect(), QRectF(area.left(), bottom - gf - (ix + L), area.width(), ix + L),
                   "xLabelRect");
        expectRect(plot.yLabelRect(), QRectF(gf, area.top(), iy + L, area.height()), "yLabelRect");
        ASSERT_NE(plot.plotter()->toolWidget(), nullptr);
        // The tool bar begins where the graph ends, and fractions are cut off: for a width of 420
        // and a frame of 2.5 it is placed at (397, 2).
        EXPECT_EQ(plot.plotter()->toolWidget()->pos(), QPoint(int(right - gf), int(gf)));
    }
}

// Four decades over 201 pixels with one-pixel dots: the first and last dot centres half a pixel inside.
TEST(PlotWidget, MappingKeepsHalfADotInsideEachEdge)
{
    TPlotBase plot;
    layOutPlotArea(plot, QSize(201, 101));
    plot.setDotSize(1.0);
    // This is a copy of the plot's axis. The new range has no effect on the plot until setXAxis
    // hands it back.
    TPlotAxis x = plot.xAxis();
    x.setAxisMin(0);
    x.setAxisMax(4);
    plot.setXAxis(x);
    TPlotAxis y = plot.yAxis();
    y.setAxisMin(0);
    y.setAxisMax(100);
    plot.setYAxis(y);
    const QRectF area = plot.plotRect();
    ASSERT_NEAR(area.width(), 201.0, 1e-9);
    EXPECT_NEAR(plot.mapping().map(QPointF(0, 0)).x(), area.left() + 0.5, 1e-9);
    EXPECT_NEAR(plot.mapping().map(QPointF(4, 0)).x(), area.left() + 200.5, 1e-9);
    // The y axis grows upwards while widget coordinates grow downwards, so the minimum maps to the
    // bottom edge and the maximum to the top.
    EXPECT_NEAR(plot.mapping().map(QPointF(0, 0)).y(), area.bottom() - 0.5, 1e-9);
    EXPECT_NEAR(plot.mapping().map(QPointF(0, 100)).y(), area.top() + 0.5, 1e-9);
    // The dot centres span 200 pixels for four decades, 50 per decade. Hence 100.5 pixels from the
    // left is (100.5 - 0.5) / 50 = 2, and 50.5 pixels above the bottom is 50 on the scale of 100.
    const QPointF back = plot.inverseMapping().map(QPointF(area.left() + 100.5, area.bottom() - 50.5));
    EXPECT_NEAR(back.x(), 2.0, 1e-9);
    EXPECT_NEAR(back.y(), 50.0, 1e-9);
}

TEST(PlotWidget, AnEmptyRangeKeepsTheIdentityMapping)
{
    TPlotBase plot;
    layOutPlotArea(plot);
    // A range from 3 to 3 has no width to divide by. The y range is valid here and the x range is
    // valid in the second call, so one bad axis is enough to leave the mapping at identity.
    setRanges(plot, 3, 3, 0, 10);
    EXPECT_TRUE(plot.mapping().isIdentity());
    setRanges(plot, 0, 10, 5, 1);
    EXPECT_TRUE(plot.mapping().isIdentity());
}

TEST(PlotWidget, MappingIsRecomputedOnlyWhenAsked)
{
    TPlotBase plot;
    layOutPlotArea(plot);
    setRanges(plot, 0, 10, 0, 10);
    const QTransform before = plot.mapping();
    resizePlot(plot, plot.size() + QSize(40, 0));
    // Reading the mapping after the resize already returns the new one, without a call to
    // updateMapping().
    EXPECT_NE(plot.mapping(), before) << "a resize makes the mapping stale";
    QSignalSpy updated(&plot, &TPlotBase::signalMappingUpdated);
    plot.updateMapping();
    // The spy was attached after that read, so the signal counted here comes from updateMapping()
    // itself, although the mapping was already current.
    EXPECT_EQ(updated.count(), 1) << "announced even when nothing was stale";
}

TEST(PlotWidget, HeightFollowsTheAspectRatio)
{
    TPlotBase plot;
    plot.setAspectRatio(1.5);
    EXPECT_EQ(plot.heightForWidth(300), 200);
    // The quotient is cut off, not rounded: 301 / 1.5 is 200.67 and gives 200.
    EXPECT_EQ(plot.heightForWidth(301), 200);
    EXPECT_EQ(plot.minimumSizeHint(), QSize(120, 80));
    EXPECT_EQ(plot.sizeHint(), QSize(30000, 20000));
    plot.setAspectRatio(0.0);
    // A ratio of 0 cannot be divided by, so the height falls back to the width.
    EXPECT_EQ(plot.heightForWidth(300), 300);
    EXPECT_TRUE(plot.sizePolicy().hasHeightForWidth());
}

TEST(PlotWidget, BothAxesStartAsFourDecades)
{
    TPlotBase plot;
    for (const TPlotAxis* axis : {&plot.xAxis(), &plot.yAxis()})
    {
        EXPECT_EQ(axis->mode(), TPlotAxis::Log10Mode);
        EXPECT_EQ(axis->axisMin(), 0.0);
        EXPECT_EQ(axis->axisMax(), 4.0);
        EXPECT_EQ(axis->anchorPoint(), 0.0);
        EXPECT_EQ(axis->majorTickInterval(), 1.0);
        // A bare TPlotAxis in Log10Mode starts with a maximum of 1024 and one minor tick, so these
        // four decades and four ticks are the plot's own settings.
        EXPECT_EQ(axis->numMinorTicks(), 4.0);
    }
    EXPECT_EQ(plot.plotRect(), QRectF(0, 0, 200, 200)) << "until the first resize";
    EXPECT_EQ(plot.plotType(), QStringLiteral("dotPlot"));
    EXPECT_NE(plot.attachedModel(), nullptr);
}

TEST(PlotWidget, SetPlotterRestoresTheRememberedYParameter)
{
    TPlotBase plot;
    plot.setYParameter("SSC-HLin");
    // Clearing the parameter empties the current value but keeps the last one that was not empty,
    // which setPlotter puts back below.
    plot.setYParameter(QString());
    EXPECT_TRUE(plot.yParameter().isEmpty());
    EXPECT_EQ(plot.rememberedYParameter(), QStringLiteral("SSC-HLin"));
    QSignalSpy typeChanged(&plot, &TPlotBase::signalPlotTypeChanged);
    // The second argument decides whether signalPlotTypeChanged is sent; the parameter is restored
    // either way.
    plot.setPlotter(new TDotPlotter(&plot), false);
    EXPECT_EQ(plot.yParameter(), QStringLiteral("SSC-HLin"));
    EXPECT_EQ(typeChanged.count(), 0);
    plot.setYParameter(QString());
    plot.setPlotter(new TDotPlotter, true);
    EXPECT_EQ(plot.yParameter(), QStringLiteral("SSC-HLin")) << "a plotter made without parent too";
    EXPECT_EQ(typeChanged.count(), 1);
    plot.setPlotter(plot.plotter(), true);
    // Replaced plotters are deleted through the event queue. No event loop runs in this test, so
    // the pending deletions are delivered by hand before the frames are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(plot.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "replaced plotters take their tool bars along; the same plotter again builds no second one";
}

TEST(PlotWidget, TitleNamesPlotAndGateAsItsFlagsSay)
{
    TGate gate;
    gate.setName("G1");
    // The plot name leads and the gate part follows after a comma. Standing alone, the gate part
    // starts with a capital letter, and with both flags off the title is empty even when a gate is
    // set.
    struct Case
    {
        bool showName;
        bool showGate;
        bool gated;
        const char* title;
    };
    for (const Case& c : {Case{true, true, true, "Plot 3, gated on G1"},
                          Case{true, true, false, "Plot 3, ungated"}, Case{true, false, true, "Plot 3"},
                          Case{true, false, false, "Plot 3"}, Case{false, true, true, "Gated on G1"},
                          Case{false, true, false, "Ungated"}, Case{false, false, true, ""}})
    {
        TPlotBase plot;
        plot.setPlotName("3");
        plot.setShowPlotNameInTitle(c.showName);
        plot.setShowGateInTitle(c.showGate);
        plot.setGate(c.gated ? &gate : nullptr, false);
        EXPECT_EQ(plot.plotTitle(), QString::fromUtf8(c.title)) << c.showName << c.showGate << c.gated;
    }
    TPlotBase named;
    named.setObjectName("acquisitionPlot");
    named.setShowGateInTitle(false);
    EXPECT_EQ(named.plotTitle(), QStringLiteral("Plot acquisitionPlot")) << "the object name stands in";
}

TEST(PlotWidget, TitleDropsAGateWithoutName)
{
    TGate gate;
    TPlotBase plot;
    plot.setPlotName("1");
    plot.setGate(&gate, false);
    // The spy is attached after setGate, so the one signal counted below comes from plotTitle().
    // Asking for the title is thus not a pure read: it removes a gate that has no name and
    // announces the change.
    QSignalSpy gateChanged(&plot, &TPlotBase::signalGateChanged);
    EXPECT_EQ(plot.plotTitle(), QStringLiteral("Plot 1, ungated"));
    EXPECT_EQ(plot.gate(), nullptr);
    EXPECT_EQ(gateChanged.count(), 1);
}

TEST(PlotWidget, GraphPartsAreFoundInTheirOrder)
{
    TPlotBase plot;
    resizePlot(plot, QSize(300, 300));
    const QRectF area = plot.plotRect();
    const QRectF xLabel = plot.xLabelRect();
    const QRectF yLabel = plot.yLabelRect();
    // One pixel below the plot area still counts as the x axis, even at its left end. The point
    // near the bottom left corner of the widget lies outside both label strips and so belongs to
    // no named part.
    struct Case
    {
        QPointF at;
        TPlotBase::GraphPart part;
    };
    const Case cases[] = {
        {area.center(), TPlotBase::inPlotArea},
        {QPointF(area.center().x(), area.bottom() + 1), TPlotBase::inXAxis},
        {QPointF(xLabel.left(), area.bottom() + 1), TPlotBase::inXAxis},
        {QPointF(area.left() - 2, area.center().y()), TPlotBase::inYAxis},
        {xLabel.center(), TPlotBase::inXLabel},
        {yLabel.center(), TPlotBase::inYLabel},
        {QPointF(area.center().x(), 1), TPlotBase::inOther},
        {QPointF(2, plot.height() - 2), TPlotBase::inOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plot.graphPartAt(c.at), c.part) << c.at.x() << "," << c.at.y();
}

TEST(PlotWidget, CornerLabelsTakeTheirArgumentOrderAndSignalOnlyChanges)
{
    TPlotBase plot;
    QSignalSpy labels(&plot, &TPlotBase::signalPlotLabelsChanged);
    plot.setCornerLabels(QString(), QString(), QString(), QString(), true);
    EXPECT_EQ(labels.count(), 0) << "the texts it already holds";

    // The arguments run bottom left, bottom right, top left, top right, so "A" lands at the bottom
    // left and "C" at the top left. The last argument says whether listeners are told of a change.
    plot.setCornerLabels("A", "B", "C", "D", true);
    EXPECT_EQ(plot.topLeftLabel(), QStringLiteral("C"));
    EXPECT_EQ(plot.topRightLabel(), QStringLiteral("D"));
    EXPECT_EQ(plot.bottomLeftLabel(), QStringLiteral("A"));
    EXPECT_EQ(plot.bottomRightLabel(), QStringLiteral("B"));
    EXPECT_EQ(labels.count(), 1);

    // The flag is lowered by hand because the previous call raised it; otherwise the check for
    // unchanged texts would prove nothing.
    plot.setRepaintPending(false);
    plot.setCornerLabels("A", "B", "C", "D", true);
    EXPECT_EQ(labels.count(), 1);
    EXPECT_FALSE(plot.repaintPending()) << "no repaint for the same texts";

    plot.setCornerLabels("A", "B", "C", "E", false);
    EXPECT_EQ(labels.count(), 1) << "not told";
    // Leaving out the signal does not leave out the repaint: the changed text still has to appear.
    EXPECT_TRUE(plot.repaintPending());
}

TEST(PlotWidget, CornerLabelFontGrowsPastTwoHundredPixels)
{
    EXPECT_EQ(TPlotBase::cornerLabelPointSize(200.0), 8);
    // The limit is compared without rounding: 200.0 still gets 8 points, and 200.5 already gets
    // 11.
    EXPECT_EQ(TPlotBase::cornerLabelPointSize(200.5), 11);
    EXPECT_EQ(TPlotBase::cornerLabelPointSize(201.0), 11);
    EXPECT_EQ(TPlotBase::cornerLabelPointSize(50.0), 8);
}

TEST(PlotWidget, WorldRectSetsBothRangesAndSignalsOnlyChanges)
{
    TPlotBase plot;
    layOutPlotArea(plot);
    QSignalSpy zoom(&plot, &TPlotBase::signalPlotZoomChanged);
    QSignalSpy xChanged(&plot, &TPlotBase::xAxisChanged);
    QSignalSpy yChanged(&plot, &TPlotBase::yAxisChanged);
    // The rectangle is in plot coordinates, where the top is the larger y. Its height is 100 - 900
    // = -800, and worldRect() must return it that way, not normalised.
    const QRectF world(QPointF(10, 900), QPointF(500, 100));
    plot.setWorldRect(world);
    EXPECT_EQ(plot.xAxis().axisMin(), 10.0);
    EXPECT_EQ(plot.xAxis().axisMax(), 500.0);
    EXPECT_EQ(plot.yAxis().axisMin(), 100.0);
    EXPECT_EQ(plot.yAxis().axisMax(), 900.0);
    EXPECT_EQ(plot.worldRect(), world);
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_EQ(xChanged.count(), 1);
    EXPECT_EQ(yChanged.count(), 1);
    plot.setWorldRect(world);
    EXPECT_EQ(zoom.count(), 1);
}

TEST(PlotWidget, PropertiesKeepTheirDefaultAndSignalChanges)
{
    TPlotBase plot;
    QSignalSpy changed(&plot, &TPlotBase::signalPlotPropertiesChanged);
    EXPECT_EQ(plot.plotProperty("dotPlot.dotPercent", 100.0).toDouble(), 100.0);
    // Reading a missing property stores the default given with the call, and no change is
    // signalled. Setting the same value afterwards therefore counts as no change.
    EXPECT_TRUE(plot.plotProperties().contains("dotPlot.dotPercent")) << "inserted with its default";
    EXPECT_EQ(changed.count(), 0);
    plot.setPlotProperty("dotPlot.dotPercent", 100.0);
    EXPECT_EQ(changed.count(), 0);
    plot.setPlotProperty("dotPlot.dotPercent", 50.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(plot.plotProperty("dotPlot.dotPercent", 100.0).toDouble(), 50.0);
    plot.setPlotProperties(plot.plotProperties());
    EXPECT_EQ(changed.count(), 1);
    plot.setPlotProperties({});
    EXPECT_EQ(changed.count(), 2);
}

TEST(PlotWidget, OffersThreeKindsAndKnowsFive)
{
    TPlotBase plot;
    EXPECT_EQ(TPlotBase::plotTypeList(), (QStringList{"dotPlot", "histPlot", "contourPlot"}));
    struct Kind
    {
        const char* key;
        const char* text;
    };
    // Actions exist for five kinds although plotTypeList() offers three. The dot plot's action
    // alone is checked, since a new plot starts with that plotter.
    for (const Kind& k :
         {Kind{"dotPlot", "Dot Plot"}, Kind{"histPlot", "Histogram"}, Kind{"heatPlot", "Heat Plot"},
          Kind{"contourPlot", "Contour Plot"}, Kind{"3DPlot", "3D Plot"}})
    {
        QAction* action = plot.plotTypeAction(k.key);
        ASSERT_NE(action, nullptr) << k.key;
        EXPECT_EQ(action->text(), QString::fromUtf8(k.text));
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), QString::fromUtf8(k.key) == QLatin1String("dotPlot")) << k.key;
    }
    EXPECT_EQ(plot.plotTypeAction("IC50Plot"), nullptr);

    TAbstractPlotter* dots = plot.createPlotter("dotPlot");
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->plotTypeName(), QStringLiteral("dotPlot"));
    // A plotter from createPlotter that is not passed to setPlotter remains with the caller, who
    // has to delete it.
    delete dots;
    for (const char* key : {"unknown", "IC50Plot", ""})
        EXPECT_EQ(plot.createPlotter(key), nullptr) << key;

    // A kind without a plotter leaves the current one in place.
    TAbstractPlotter* current = plot.plotter();
    for (const char* key : {"histPlot", "heatPlot", "contourPlot", "3DPlot"})
    {
        // A kind that does have a plotter is skipped, because triggering its action would rightly
        // replace the current one.
        if (TAbstractPlotter* made = plot.createPlotter(key))
        {
            delete made;
            continue;
        }
        plot.plotTypeAction(key)->trigger();
        EXPECT_EQ(plot.plotter(), current) << key;
    }
}

TEST(PlotWidget, ReplacedPlotterIsDeletedLater)
{
    TPlotBase plot;
    // QPointer turns null when its object is destroyed, so it can tell a plotter that is still
    // waiting for deletion from one that is gone.
    QPointer<TAbstractPlotter> old = plot.plotter();
    QSignalSpy typeChanged(&plot, &TPlotBase::signalPlotTypeChanged);
    // Choosing the kind already shown still builds a new plotter and signals the change.
    plot.plotTypeAction("dotPlot")->trigger();
    EXPECT_EQ(typeChanged.count(), 1);
    EXPECT_NE(plot.plotter(), old.data());
    EXPECT_FALSE(old.isNull()) << "not during its own call";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(plot.plotTypeAction("dotPlot")->isChecked());
}

TEST(PlotWidget, BackingImageIsPremultipliedAtTheWidgetsSize)
{
    TPlotBase plain;
    resizePlot(plain, QSize(200, 150));
    EXPECT_EQ(plain.backingImage(), nullptr);

    // The third constructor argument asks for the backing image; without it, as above, there is
    // none.
    TPlotBase plot(nullptr, nullptr, true);
    resizePlot(plot, QSize(200, 150));
    ASSERT_NE(plot.backingImage(), nullptr);
    EXPECT_EQ(plot.backingImage()->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(plot.backingImage()->size(), QSize(200, 150));
    EXPECT_EQ(plot.backingImage()->devicePixelRatio(), 1.0);

    // Painting the frame and data clears the request; only redraw asks for it again.
    QImage target(200, 150, QImage::Format_ARGB32_Premultiplied);
    plot.render(&target);
    EXPECT_FALSE(plot.repaintPending());
    plot.redraw();
    EXPECT_TRUE(plot.repaintPending());
}

namespace
{
// Dark pixels of the plot area, counted in its four quarters: top left, top right, bottom left, bottom right.
std::array<int, 4> darkQuarters(TPlotBase& plot)
{
    QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    plot.render(&image);
    // The area is shrunk by two pixels on each side so that the frame around it is not counted as
    // dark.
    const QRect area = plot.plotRect().toRect().adjusted(2, 2, -2, -2);
    std::array<int, 4> counts{};
    // QRect's bottom and right are the last pixels inside, hence the inclusive loops. The lower
    // half adds 2 to the index and the right half adds 1, so a dark pixel at the bottom right
    // counts in quarter 3. A pixel is dark when its grey value is below 128.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++counts[size_t((y > area.center().y() ? 2 : 0) + (x > area.center().x() ? 1 : 0))];
    return counts;
}
} // namespace

TEST(PlotWidget, CornerLabelsAreDrawnInTheirCornersOnlyOverARun)
{
    // The run is declared before the plot that shows it and so outlives it.
    TTestRun run({"X", "Y"});
    TPlotBase plot;
    plot.setShowPlotNameInTitle(false);
    plot.setShowGateInTitle(false);
    resizePlot(plot, QSize(300, 300));
    // The label is set before a run is shown and must not be painted yet, so the same text can be
    // drawn or withheld depending on the run.
    plot.setCornerLabels(QString(), QString(), QStringLiteral("WWW"), QString(), false);
    EXPECT_EQ(darkQuarters(plot), (std::array<int, 4>{0, 0, 0, 0})) << "no run shown";

    showOnPlot(plot, "X", "Y", &run);
    // The four texts follow the argument order of setCornerLabels, bottom before top, while the
    // quarters are numbered from the top left. The first case, a bottom left label, is therefore
    // expected in quarter 2.
    struct Case
    {
        QString bottomLeft, bottomRight, topLeft, topRight;
        size_t quarter;
    };
    for (const Case& c : {Case{"WWW", {}, {}, {}, 2}, Case{{}, "WWW", {}, {}, 3}, Case{{}, {}, "WWW", {}, 0},
                          Case{{}, {}, {}, "WWW", 1}})
    {
        plot.setCornerLabels(c.bottomLeft, c.bottomRight, c.topLeft, c.topRight, false);
        const std::array<int, 4> counts = darkQuarters(plot);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_EQ(counts[q] > 0, q == c.quarter)
                << "label for quarter " << c.quarter << ", found in " << q;
    }
    // The top right label from the last case is still set, so the empty picture comes from hiding
    // the regions, which hides the corner labels too.
    plot.setRegionsVisible(false);
    EXPECT_EQ(darkQuarters(plot), (std::array<int, 4>{0, 0, 0, 0})) << "regions hidden";
}
