// The dot plotter: where each event's pixel lands and in which colour, which events a share, a pool and
// a gate draw, both into the plot's backing image and through the one temporary image, and its settings.
#include "../model/AnalysedFixtures.h"
#include "KindRegion.h"
#include "PaintRecorder.h"

#include "kit/TEditSlider.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TDotPlotter.h"
#include "plots/TPlotAxis.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

using TPixels = std::map<std::pair<int, int>, QRgb>;

TPlotAxis linearAxis(double min, double max)
{
    TPlotAxis axis(TPlotAxis::LinearMode);
    axis.setAxisMin(min);
    axis.setAxisMax(max);
    return axis;
}

// A 300 x 300 plot of an analysed run's "X" and "Y" (third parameter "Time") over 0 .. 1000 on both axes,
// with or without backing image; regions and gates of its method are added by the tests.
struct TDotPlotFixture
{
    explicit TDotPlotFixture(bool backing)
        : plot(nullptr, nullptr, backing)
    {
        group.setAnalysisMethod(&method);
        plot.resize(300, 300);
        plot.show();
        QApplication::sendPostedEvents();
    }
    ~TDotPlotFixture() { group.setGroup(nullptr); }

    TAnalysedGroupItem* addRun(TTestRun& run) { return group.addRun(&run); }

    void showItem(TGroupItem* item, const QString& x = QStringLiteral("X"), const QString& y = QStringLiteral("Y"))
    {
        plot.slotSetBaseGroupItem(item);
        plot.setXParameter(x);
        plot.setYParameter(y);
        setRanges(0, 1000, 0, 1000);
    }
    void setRanges(double x0, double x1, double y0, double y1)
    {
        plot.setXAxis(linearAxis(x0, x1));
        plot.setYAxis(linearAxis(y0, y1));
        xMin = x0, xMax = x1, yMin = y0, yMax = y1;
    }

    TRegion* addRegion(const char* name, int slot, double x0, double x1, double y0, double y1)
    {
        auto* region = new TTestRectRegion(QStringLiteral("X"), QStringLiteral("Y"), x0, x1, y0, y1);
        method.regionManager()->setRegion(region, slot);
        region->setName(QString::fromLatin1(name));
        return region;
    }
    TGate* setGate(int index, const char* name, const char* definition, QColor colour, bool colouring)
    {
        TGate* gate = method.gateManager()->gate(index);
        gate->setDefinition(QString::fromLatin1(definition));
        gate->setName(QString::fromLatin1(name));
        gate->setColor(colour);
        gate->setColorGate(colouring);
        return gate;
    }

    TDotPlotter* plotter() const { return qobject_cast<TDotPlotter*>(plot.plotter()); }

    // The pixel of a data point by the plot's mapping formula, worked out here from the plot area.
    std::pair<int, int> pixelOf(double x, double y) const
    {
        const QRectF area = plot.plotRect();
        const double dot = plot.dotSize();
        const double px = area.left() + dot / 2 + (area.width() - dot) / (xMax - xMin) * (x - xMin);
        const double py = area.bottom() - dot / 2 - (area.height() - dot) / (yMax - yMin) * (y - yMin);
        return {int(std::floor(px)), int(std::floor(py))};
    }

    // The dots drawn, as the pixels that are not white: in the backing image, else in the one image the
    // plotter hands to the painter. images and points tell what the painter received.
    TPixels draw()
    {
        TPixels pixels;
        if (QImage* backing = plot.backingImage())
        {
            backing->fill(kWhite);
            QPainter painter(backing);
            plotter()->drawData(&painter, nullptr);
            painter.end();
            collect(*backing, QPoint(), pixels);
            return pixels;
        }
        TRecordingDevice device(plot.size());
        {
            QPainter painter(&device);
            plotter()->drawData(&painter, nullptr);
        }
        images = int(device.engine.images.size());
        points = device.engine.points;
        for (const auto& [at, image] : device.engine.images)
        {
            imageSize = image.size();
            collect(image, at, pixels);
        }
        return pixels;
    }
    static void collect(const QImage& image, QPoint at, TPixels& pixels)
    {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
        {
            for (int x = 0; x < argb.width(); ++x)
            {
                const QRgb pixel = argb.pixel(x, y);
                if (qAlpha(pixel) != 0 && pixel != kWhite)
                    pixels[{at.x() + x, at.y() + y}] = pixel;
            }
        }
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    TPlotBase plot;
    double xMin = 0, xMax = 1000, yMin = 0, yMax = 1000;
    int images = 0;
    int points = 0;
    QSize imageSize;
};

// Runs of the parameters "X", "Y", "Time", one event per point (Time 0).
std::unique_ptr<TTestRun> pointRun(const std::vector<QPointF>& points)
{
    auto run = std::make_unique<TTestRun>(QStringList {"X", "Y", "Time"});
    run->fill(int(points.size()), [&](int e, int p) {
        return p == 0 ? float(points[size_t(e)].x()) : p == 1 ? float(points[size_t(e)].y()) : 0.0f;
    });
    return run;
}

class DotPlotterTest : public ::testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Targets, DotPlotterTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BackingImage" : "TemporaryImage";
                         });

// Gates in manager order: an unnamed colouring gate, a named gate that does not colour, the plot's own
// gate, then three colouring gates; events inside, outside, negative and far beyond the widget.
TEST_P(DotPlotterTest, EachDotSitsAtItsPixelInTheFirstColouringGatesColour)
{
    TDotPlotFixture f(GetParam());
    f.addRegion("RA", 0, 100, 400, 0, 1000);
    f.addRegion("RB", 1, 300, 600, 0, 1000);
    f.addRegion("RC", 2, 0, 1000, 700, 1000);
    f.addRegion("RD", 3, 850, 950, 250, 350);
    const QRgb red = qRgb(200, 0, 0), green = qRgb(0, 160, 0), blue = qRgb(0, 0, 220), cyan = qRgb(0, 180, 180);
    f.setGate(0, "", "RA", Qt::yellow, true);
    f.setGate(1, "Plain", "RA OR RB OR RC", Qt::magenta, false);
    TGate* plotGate = f.setGate(2, "Shown", "NOT RD", QColor(cyan), true);
    f.setGate(3, "GA", "RA", QColor(red), true);
    f.setGate(4, "GB", "RB", QColor(green), true);
    f.setGate(5, "GC", "RC", QColor(blue), true);

    struct Event
    {
        float x, y;
        QRgb colour; // 0: no dot
        float shownX, shownY;
    };
    const Event events[] = {
        {200, 100, red, 200, 100},
        {350, 150, red, 350, 150}, // in GA and GB
        {500, 100, green, 500, 100},
        {800, 800, blue, 800, 800},
        {800, 100, cyan, 800, 100},      // in no colouring gate: the plot gate's colour
        {900, 300, 0, 0, 0},             // outside the plot gate
        {-50, 500, cyan, 0, 500},        // negative X is drawn at 0
        {650, -20, cyan, 650, 0},        // negative Y likewise
        {1000, 1000, cyan, 1000, 1000},  // the far corner of the axes
        {1e7f, 200, 0, 0, 0},            // clamped to the widget's right edge, outside the plot area
        {200, -1e7f, cyan, 200, 0},      // far below: negative becomes 0; the regions saw it outside RA
        {kNaN, 200, 0, 0, 0},
    };
    std::vector<QPointF> points;
    for (const Event& e : events)
        points.emplace_back(e.x, e.y);
    auto run = pointRun(points);
    f.showItem(f.addRun(*run));
    f.plot.setGate(plotGate, false);

    TPixels expected;
    for (const Event& e : events)
    {
        if (e.colour != 0)
            expected[f.pixelOf(e.shownX, e.shownY)] = e.colour | kBlack;
    }
    EXPECT_EQ(f.draw(), expected);
    if (!GetParam())
    {
        EXPECT_EQ(f.images, 1);
        EXPECT_EQ(f.imageSize, f.plot.size());
        EXPECT_EQ(f.points, 0);
    }
}

// "Time" in any letter case is shown as value x $TIMESTEP seconds, never beyond the parameter's range.
TEST_P(DotPlotterTest, TimeIsShownInSecondsUpToItsRange)
{
    TDotPlotFixture f(GetParam());
    TTestRun run(QStringList {"X", "time"});
    const std::vector<float> times = {0, 20, 60, 150, -5};
    run.fill(int(times.size()), [&](int e, int p) { return p == 0 ? float(100 * (e + 1)) : times[size_t(e)]; });
    run.setKeyword(QStringLiteral("$TIMESTEP"), QStringLiteral("10"));
    f.showItem(f.addRun(run), QStringLiteral("X"), QStringLiteral("time"));
    f.setRanges(0, 1000, 0, 1200);
    TPixels expected;
    const double shown[] = {0, 200, 600, 1024, 0}; // the range of the test run's parameters is 1024
    for (int e = 0; e < 5; ++e)
        expected[f.pixelOf(100 * (e + 1), shown[e])] = kBlack;
    EXPECT_EQ(f.draw(), expected);
}

// With label insets that push the plot area past the widget's left and bottom edges, events beyond those
// edges are clamped onto the edge pixels, which lie inside the plot area; beyond the top and right edges
// the clamped pixel lies outside the plot area and nothing is drawn.
TEST_P(DotPlotterTest, ClampedDotsLandOnlyOnWidgetEdgesInsideThePlotArea)
{
    TDotPlotFixture f(GetParam());
    // Insets that move the plot area's left edge 10 pixels left of the widget and its bottom 10 below.
    const QRectF normal = f.plot.plotRect();
    f.plot.setAxisLabelInsets(QPointF(normal.bottom() - f.plot.height() - 10, -normal.left() - 10));
    const std::vector<QPointF> points = {{-1e6, 500}, {500, -1e6}, {1e9, 500}, {500, 1e9}, {500, 500}};
    auto run = pointRun(points);
    f.showItem(f.addRun(*run));
    f.setRanges(200, 800, 200, 800); // negative values become 0, which is still left of and below 200
    const QRectF area = f.plot.plotRect();
    ASSERT_LT(area.left(), 0.0);
    ASSERT_GT(area.bottom(), f.plot.height() - 1.0);
    ASSERT_LT(area.right(), f.plot.width() - 1.0);
    ASSERT_GT(area.top(), 0.0);

    TPixels expected;
    expected[{0, f.pixelOf(0, 500).second}] = kBlack;
    expected[{f.pixelOf(500, 0).first, f.plot.height() - 1}] = kBlack;
    expected[f.pixelOf(500, 500)] = kBlack;
    ASSERT_LT(f.pixelOf(0, 500).first, 0);
    ASSERT_GT(f.pixelOf(500, 0).second, f.plot.height() - 1);
    EXPECT_EQ(f.draw(), expected);
}

// "Dots(%)" keeps the newest share of the run, truncated; a share of no event means every event; a
// document's value outside 1 .. 100 or not a number is taken clamped, NaN as 100.
TEST_P(DotPlotterTest, DotsPercentDrawsTheNewestShare)
{
    struct Case
    {
        int events;
        double percent;
        int drawn; // the newest ones
        double shown;
    };
    const Case cases[] = {
        {50, 100, 50, 100}, {50, 50, 25, 50},  {50, 1, 50, 1},     {200, 1, 2, 1},  {200, 33.3, 66, 33.3},
        {200, -5, 2, 1},    {200, 0, 2, 1},    {200, 250, 200, 100}, {200, std::nan(""), 200, 100},
    };
    for (const Case& c : cases)
    {
        TDotPlotFixture f(GetParam());
        std::vector<QPointF> points;
        for (int e = 0; e < c.events; ++e)
            points.emplace_back(5 * e, 5 * e);
        auto run = pointRun(points);
        f.showItem(f.addRun(*run));
        f.plot.setPlotProperty(QStringLiteral("dotPlot.dotPercent"), c.percent);
        EXPECT_EQ(f.plotter()->dotPercent(), c.shown) << c.percent;
        TPixels expected;
        for (int e = c.events - c.drawn; e < c.events; ++e)
            expected[f.pixelOf(5 * e, 5 * e)] = kBlack;
        EXPECT_EQ(f.draw(), expected) << c.events << " events at " << c.percent << " %";
    }
}

// A run large enough to be drawn by several threads: where events of different colours share a pixel the
// newest one's colour shows, whichever part of the run it is in. Each pixel's last event lies at another
// point of the run, some early, so that the later parts draw nothing over them; red by Time 1.
TEST_P(DotPlotterTest, TheNewestEventAtAPixelShowsInALargeRun)
{
    TDotPlotFixture f(GetParam());
    auto* byTime = new TTestRectRegion(QStringLiteral("X"), QStringLiteral("Time"), 0, 1000, 0.5, 1.5);
    f.method.regionManager()->setRegion(byTime, 0);
    byTime->setName(QStringLiteral("RT"));
    const QRgb red = qRgb(200, 0, 0);
    f.setGate(0, "GT", "RT", QColor(red), true);

    constexpr int kEvents = 900000;
    // The last event of each pixel: in the first tenth, near a quarter, the middle, three quarters, the end.
    const int last[] = {90001, 224998, 450003, 675000, kEvents - 1, 12};
    constexpr int kPixels = int(std::size(last));
    std::vector<int> pixelOfEvent(kEvents);
    for (int e = 0; e < kEvents; ++e)
    {
        int p = e % kPixels;
        while (last[p] < e)
            p = (p + 1) % kPixels;
        pixelOfEvent[size_t(e)] = p;
    }
    for (int p = 0; p < kPixels; ++p)
        pixelOfEvent[size_t(last[p])] = p;
    // Only the last event of a pixel is red: a dot of any earlier one left on top shows black.
    auto timeOf = [&last](int e) { return float(std::find(std::begin(last), std::end(last), e) != std::end(last)); };
    TTestRun run(QStringList {"X", "Y", "Time"});
    run.fill(kEvents, [&](int e, int p) {
        const int pixel = pixelOfEvent[size_t(e)];
        return p == 0 ? float(100 + 150 * pixel) : p == 1 ? float(200 + 100 * pixel) : timeOf(e);
    });
    f.showItem(f.addRun(run));

    TPixels expected;
    for (int e = 0; e < kEvents; ++e)
    {
        const int pixel = pixelOfEvent[size_t(e)];
        expected[f.pixelOf(100 + 150 * pixel, 200 + 100 * pixel)] = timeOf(e) == 1.0f ? red : kBlack;
    }
    ASSERT_EQ(expected.size(), size_t(kPixels));
    for (const auto& [pixel, colour] : expected)
        ASSERT_EQ(colour, red);
    EXPECT_EQ(f.draw(), expected);
}

// A pool head draws every member's run, each cut to its own newest share; a member whose run lacks the
// Y parameter ends the drawing there, the runs before it staying drawn.
TEST_P(DotPlotterTest, APoolDrawsEachRunUntilOneLacksAParameter)
{
    TDotPlotFixture f(GetParam());
    std::vector<std::unique_ptr<TTestRun>> runs;
    for (int r = 0; r < 4; ++r)
    {
        runs.push_back(std::make_unique<TTestRun>(r == 2 ? QStringList {"X", "Other"} : QStringList {"X", "Y"}));
        runs.back()->fill(10, [r](int e, int p) { return float(p == 0 ? 200 * r + 10 * e : 100 + 10 * e); });
    }
    TAnalysedGroupItem* head = f.addRun(*runs[0]);
    QList<TAnalysedGroupItem*> members;
    for (int r = 1; r < 4; ++r)
        members.append(f.addRun(*runs[size_t(r)]));
    head->setPoolMembers(members);
    f.showItem(head);
    f.plotter()->setDotPercent(50);

    TPixels expected;
    for (int r = 0; r < 2; ++r)
        for (int e = 5; e < 10; ++e)
            expected[f.pixelOf(200 * r + 10 * e, 100 + 10 * e)] = kBlack;
    EXPECT_EQ(f.draw(), expected);

    // Without the pool the head alone is drawn.
    head->setPoolMembers({});
    expected.clear();
    for (int e = 5; e < 10; ++e)
        expected[f.pixelOf(10 * e, 100 + 10 * e)] = kBlack;
    EXPECT_EQ(f.draw(), expected);
}

// The fallback colour: black without a gate manager, whatever the plot's gate; with a manager but no
// colouring gate, the plot gate's colour, or black without one.
TEST_P(DotPlotterTest, DotsWithoutColouringGateTakeThePlotGatesColourOrBlack)
{
    TDotPlotFixture f(GetParam());
    f.addRegion("RA", 0, 0, 500, 0, 1000);
    TGate* plotGate = f.setGate(0, "Shown", "RA", QColor(0, 0, 255), false);
    auto run = pointRun({{100, 100}, {700, 100}});
    TAnalysedGroupItem* item = f.addRun(*run);

    f.showItem(item);
    TPixels expected {{f.pixelOf(100, 100), kBlack}, {f.pixelOf(700, 100), kBlack}};
    EXPECT_EQ(f.draw(), expected) << "no plot gate";

    f.plot.setGate(plotGate, false);
    expected = {{f.pixelOf(100, 100), qRgb(0, 0, 255)}};
    EXPECT_EQ(f.draw(), expected) << "plot gate";

    // The plain run has no gate manager: every event is drawn, and black.
    f.showItem(run.get());
    f.plot.setGate(plotGate, false);
    expected = {{f.pixelOf(100, 100), kBlack}, {f.pixelOf(700, 100), kBlack}};
    EXPECT_EQ(f.draw(), expected) << "plain run";
}

// Nothing to draw: no item, an item without run, an empty run, or no X parameter; without backing image
// the painter then gets no image at all.
TEST_P(DotPlotterTest, NothingToDrawMakesNoImage)
{
    TDotPlotFixture f(GetParam());
    EXPECT_TRUE(f.draw().empty());
    auto empty = pointRun({});
    f.showItem(f.addRun(*empty));
    EXPECT_TRUE(f.draw().empty());
    EXPECT_EQ(f.images, 0);
    EXPECT_EQ(f.points, 0);

    auto run = pointRun({{100, 100}});
    f.showItem(f.addRun(*run), QStringLiteral("Missing"), QStringLiteral("Y"));
    EXPECT_TRUE(f.draw().empty());
    EXPECT_EQ(f.points, 0);

    TGroupItem bare;
    f.plot.slotSetBaseGroupItem(&bare);
    EXPECT_TRUE(f.draw().empty());
    f.plot.slotSetBaseGroupItem(nullptr);
}

// Through the plot's own painting, on screen or into a picture of the widget, the dots are there.
TEST_P(DotPlotterTest, ThePlotPaintsItsDots)
{
    TDotPlotFixture f(GetParam());
    f.addRegion("RA", 0, 0, 500, 0, 1000);
    f.setGate(0, "GA", "RA", QColor(200, 0, 0), true);
    auto run = pointRun({{250, 250}, {750, 750}});
    f.showItem(f.addRun(*run));
    f.plot.redraw();
    const QImage shown = f.plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto [x1, y1] = f.pixelOf(250, 250);
    const auto [x2, y2] = f.pixelOf(750, 750);
    EXPECT_EQ(shown.pixel(x1, y1), qRgb(200, 0, 0));
    EXPECT_EQ(shown.pixel(x2, y2), kBlack);
    EXPECT_EQ(shown.pixel(x1 + 1, y1), kWhite);
}

// "Dots(%)" on the settings box: a slider with edit field from 1 to 100 showing the clamped value; an
// edit writes the property, which the plot announces.
TEST(DotPlotterSettingsTest, TheDotsSliderEditsTheClampedShare)
{
    TPlotBase plot;
    auto* plotter = qobject_cast<TDotPlotter*>(plot.plotter());
    ASSERT_NE(plotter, nullptr);
    EXPECT_EQ(plotter->createSettingsPanel(nullptr), nullptr);
    plot.setPlotProperty(QStringLiteral("dotPlot.dotPercent"), 400.0);

    QWidget host;
    std::unique_ptr<QGroupBox> box(plotter->createSettingsPanel(&host));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("plotSettings"));
    auto* slider = box->findChild<TEditSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->label->text(), QStringLiteral("Dots(%)"));
    EXPECT_EQ(slider->slider->minimum(), 1);
    EXPECT_EQ(slider->slider->maximum(), 100);
    EXPECT_EQ(slider->slider->value(), 100);
    EXPECT_EQ(slider->lineEdit->text(), QStringLiteral("100"));

    QSignalSpy changed(&plot, &TPlotBase::signalPlotPropertiesChanged);
    slider->lineEdit->setText(QStringLiteral("40"));
    emit slider->lineEdit->editingFinished();
    EXPECT_EQ(plot.plotProperty(QStringLiteral("dotPlot.dotPercent"), 0.0).toDouble(), 40.0);
    EXPECT_EQ(plotter->dotPercent(), 40.0);
    EXPECT_EQ(changed.count(), 1);
}

// Regions shown on a dot plot: two-dimensional and quadrant regions on exactly the plot's parameters.
TEST(DotPlotterRegionsTest, AcceptsTwoParameterRegionsOnThePlotsParameters)
{
    struct Case
    {
        int kind;
        const char* x;
        const char* y;
        bool accepted;
    };
    const Case cases[] = {
        {2, "FSC-HLin", "SSC-HLin", true}, {3, "FSC-HLin", "SSC-HLin", true}, {1, "FSC-HLin", "SSC-HLin", false},
        {5, "FSC-HLin", "SSC-HLin", false}, {2, "SSC-HLin", "FSC-HLin", false}, {2, "fsc-hlin", "SSC-HLin", false},
        {2, "FSC-HLin", "", false},
    };
    TPlotBase plot;
    plot.setXParameter(QStringLiteral("FSC-HLin"));
    plot.setYParameter(QStringLiteral("SSC-HLin"));
    for (const Case& c : cases)
    {
        TKindRegion region(c.kind, c.x, c.y);
        EXPECT_EQ(plot.plotter()->acceptsRegion(&region), c.accepted) << c.kind << ' ' << c.x << ' ' << c.y;
    }
    EXPECT_FALSE(plot.plotter()->acceptsRegion(nullptr));
}

TEST(DotPlotterInstallTest, InstallsASquarePlotWithTheZoomButton)
{
    TPlotBase plot;
    plot.setAspectRatio(2.0);
    auto* plotter = new TDotPlotter(&plot);
    plot.setPlotter(plotter, false);
    EXPECT_EQ(plot.plotType(), QStringLiteral("dotPlot"));
    EXPECT_EQ(plot.aspectRatio(), 1.0);
    QToolButton* zoom = plotter->toolButton(QStringLiteral("btnZoomIn"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom In\nHold Control key to zoom out\nHold Shift key to pan"));
}
} // namespace
