// The contour plotter: the grid of the plot's gated events, the lines it draws in pixels, the smoothing
// pass behind a backing image with the previous picture kept meanwhile, copies that compute their own
// grid, dots during an acquisition, and the settings box with its clamped values.
#include "../model/AnalysedFixtures.h"
#include "KindRegion.h"
#include "PaintRecorder.h"

#include "kit/TEditSlider.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TContourPlotter.h"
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
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Runs of "X", "Y" and "Time" (ranges 1024) with one event per point.
std::unique_ptr<TTestRun> pointRun(const std::vector<QPointF>& points)
{
    auto run = std::make_unique<TTestRun>(QStringList {"X", "Y", "Time"});
    run->fill(int(points.size()), [&](int e, int p) {
        return p == 0 ? float(points[size_t(e)].x()) : p == 1 ? float(points[size_t(e)].y()) : float(e);
    });
    return run;
}

// A cloud of 2000 events around (500, 400).
std::unique_ptr<TTestRun> cloudRun()
{
    std::mt19937 random(7);
    std::normal_distribution<double> x(500.0, 80.0), y(400.0, 60.0);
    std::vector<QPointF> points;
    for (int e = 0; e < 2000; ++e)
        points.emplace_back(x(random), y(random));
    return pointRun(points);
}

// A 300 x 300 contour plot of an analysed item, axes from the parameters (0 .. 1024), with or without
// backing image. The acquisition's state is answered from `busy`.
struct TContourFixture
{
    explicit TContourFixture(bool backing)
        : plot(std::make_unique<TPlotBase>(nullptr, nullptr, backing))
    {
        group.setAnalysisMethod(&method);
        plot->setPlotter(plot->createPlotter(QStringLiteral("contourPlot")), false);
        plot->resize(300, 300);
        plot->show();
        QApplication::sendPostedEvents();
        QObject::connect(plotter(), &TAbstractPlotter::signalIsAcqManagerBusy, plotter(),
                         [this](bool& answer) { answer = busy; });
    }
    ~TContourFixture()
    {
        plot.reset();
        group.setGroup(nullptr);
    }

    TContourPlotter* plotter() const { return qobject_cast<TContourPlotter*>(plot->plotter()); }

    void show(TGroupItem* item)
    {
        plot->slotSetBaseGroupItem(item);
        plot->setXParameter(QStringLiteral("X"));
        plot->setYParameter(QStringLiteral("Y"));
    }

    // The pixel of a data point by the plot's mapping formula, from the plot area and the 0 .. 1024 axes.
    QPointF pixelOf(double x, double y) const
    {
        const QRectF area = plot->plotRect();
        const double dot = plot->dotSize();
        return {area.left() + dot / 2 + (area.width() - dot) / 1024.0 * x,
                area.bottom() - dot / 2 - (area.height() - dot) / 1024.0 * y};
    }

    // The lines drawData hands to a painter, in pixels.
    std::vector<QLineF> linesDrawn()
    {
        TRecordingDevice device(plot->size());
        QPainter painter(&device);
        plotter()->drawData(&painter, nullptr);
        painter.end();
        return device.engine.lines;
    }

    QImage shown() { return plot->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // Pixels inside the plot area, away from its frame, that are not white.
    int inked(const QImage& image) const
    {
        const QRect inner = plot->plotRect().toAlignedRect().adjusted(3, 3, -3, -3);
        int n = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                n += image.pixel(x, y) != kWhite;
        return n;
    }

    // The pass ends and its queued hand-back arrives.
    void finishPass()
    {
        plotter()->smoothingThread()->wait();
        QApplication::processEvents();
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    std::unique_ptr<TPlotBase> plot;
    bool busy = false;
};

TEST(ContourPlotterTest, IsMadeByItsKeyAsASquarePlotWithTheZoomButton)
{
    TPlotBase plot;
    plot.setAspectRatio(2.0);
    plot.setPlotter(plot.createPlotter(QStringLiteral("contourPlot")), false);
    auto* plotter = qobject_cast<TContourPlotter*>(plot.plotter());
    ASSERT_NE(plotter, nullptr);
    EXPECT_EQ(plot.plotType(), QStringLiteral("contourPlot"));
    EXPECT_EQ(plot.aspectRatio(), 1.0);
    QToolButton* zoom = plotter->toolButton(QStringLiteral("btnZoomIn"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->toolTip(),
              QStringLiteral("Zoom In\nHold Control key to zoom out\nHold Shift key to pan"));
    EXPECT_EQ(plotter->smoothingThread()->objectName(), QStringLiteral("Contour"));
    EXPECT_EQ(plotter->smoothingThread()->parent(), plotter);

    plot.setXParameter(QStringLiteral("X"));
    plot.setYParameter(QStringLiteral("Y"));
    for (auto [kind, x, y, accepted] : {std::tuple{2, "X", "Y", true},
                                        {3, "X", "Y", true},
                                        {1, "X", "Y", false},
                                        {2, "Y", "X", false},
                                        {2, "x", "Y", false}})
    {
        TKindRegion region(kind, x, y);
        EXPECT_EQ(plotter->acceptsRegion(&region), accepted) << kind << ' ' << x << ' ' << y;
    }
}

// Binning: only the events in the plot's gate; every run of a pool until one lacks a parameter; "Time" in
// seconds up to its range; negative values in the first cell; events beyond the range in the last.
TEST(ContourPlotterTest, TheGridCountsTheGatedEventsOfEveryPooledRun)
{
    TContourFixture f(false);
    auto* region = new TTestRectRegion(QStringLiteral("X"), QStringLiteral("Y"), -100, 600, -100, 1e6);
    f.method.regionManager()->setRegion(region, 0);
    region->setName(QStringLiteral("RA"));
    TGate* gate = f.method.gateManager()->gate(0);
    gate->setDefinition(QStringLiteral("RA"));
    gate->setName(QStringLiteral("Left"));

    const double cell = 1024.0 / 127.0;
    auto head = pointRun({{100, 100}, {-40, 500}, {700, 100}, {500, 5000}});
    auto member = pointRun({{3 * cell + 0.5, 7 * cell + 0.5}});
    auto lacking = std::make_unique<TTestRun>(QStringList {"X", "Other"});
    lacking->fill(1, [](int, int) { return 50.0f; });
    auto after = pointRun({{200, 200}});
    TAnalysedGroupItem* item = f.group.addRun(head.get());
    item->setPoolMembers(
        {f.group.addRun(member.get()), f.group.addRun(lacking.get()), f.group.addRun(after.get())});
    f.show(item);
    f.plot->setGate(gate, false);

    const TContourGrid grid = f.plotter()->buildDensityGrid();
    std::map<std::pair<int, int>, double> counts;
    for (int i = 0; i < TContourGrid::kSize; ++i)
        for (int j = 0; j < TContourGrid::kSize; ++j)
            if (grid.at(i, j) != 0.0)
                counts[{i, j}] = grid.at(i, j);
    const std::map<std::pair<int, int>, double> expected{{{int(100 / cell), int(100 / cell)}, 1},
                                                         {{0, int(500 / cell)}, 1},
                                                         {{int(500 / cell), 127}, 1},
                                                         {{3, 7}, 1}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(grid.sigma, 1.5);
    EXPECT_EQ(grid.mapping, f.plot->mapping());

    // Time on Y (0, 1, 2): value x $TIMESTEP, at most the range.
    auto timed = pointRun({{10, 0}, {10, 0}, {10, 0}});
    timed->setKeyword(QStringLiteral("$TIMESTEP"), QStringLiteral("600"));
    f.plot->setGate(nullptr, false);
    f.plot->slotSetBaseGroupItem(timed.get());
    f.plot->setYParameter(QStringLiteral("Time"));
    const TContourGrid times = f.plotter()->buildDensityGrid();
    EXPECT_EQ(times.at(1, 0), 1.0);
    EXPECT_EQ(times.at(1, int(600 / cell)), 1.0);
    EXPECT_EQ(times.at(1, 127), 1.0);
}

// Drawn without backing image: one event, raw counts, five levels: a diamond of four lines around the
// event's grid node at each level, in pixels through the plot's mapping.
TEST(ContourPlotterTest, LinesAreDrawnInPixelsAroundTheCounts)
{
    TContourFixture f(false);
    const double cell = 1024.0 / 127.0;
    auto run = pointRun({{64.2 * cell, 40.5 * cell}});
    f.show(f.group.addRun(run.get()));
    f.plotter()->setSmoothing(0.0);
    f.plotter()->setNumLevels(5);
    const std::vector<QLineF> lines = f.linesDrawn();
    ASSERT_EQ(lines.size(), 20u);
    const QPointF node = f.pixelOf(64 * cell, 40 * cell);
    const QPointF step = f.pixelOf(cell, cell) - f.pixelOf(0, 0);
    std::vector<double> reaches;
    for (const QLineF& line : lines)
    {
        for (const QPointF& p : {line.p1(), line.p2()})
        {
            const double dx = std::abs(p.x() - node.x()) / std::abs(step.x());
            const double dy = std::abs(p.y() - node.y()) / std::abs(step.y());
            EXPECT_TRUE(dx < 1e-9 || dy < 1e-9) << dx << ", " << dy;
            reaches.push_back(dx + dy);
        }
    }
    // Levels 1/2 .. 1/32 of the maximum 1 reach 1 - level of a cell from the node.
    for (double level : {0.5, 0.25, 0.125, 0.0625, 0.03125})
        EXPECT_EQ(std::count_if(reaches.begin(), reaches.end(),
                                [&](double r) { return std::abs(r - (1 - level)) < 1e-9; }),
                  8)
            << level;
}

// With a backing image: the first picture has no lines while the pass smooths; a repaint meanwhile shows
// the same picture; once the pass has handed its grid back the lines are there. A change during a pass
// waits: the finished pass is drawn and the next starts in the same paint.
TEST(ContourPlotterTest, APassKeepsThePreviousPictureUntilItsGridIsBack)
{
    TContourFixture f(true);
    auto run = cloudRun();
    f.show(f.group.addRun(run.get()));
    TContourPlotter* plotter = f.plotter();

    const QImage first = f.shown();
    EXPECT_TRUE(plotter->isResultPending());
    EXPECT_EQ(f.inked(first), 0);
    EXPECT_EQ(f.shown(), first);

    f.finishPass();
    EXPECT_FALSE(plotter->isResultPending());
    const QImage contours = f.shown();
    EXPECT_GT(f.inked(contours), 100);
    EXPECT_EQ(f.shown(), contours) << "no pass without a change";
    EXPECT_FALSE(plotter->isResultPending());

    // Sigma changes: a new pass, the old contours meanwhile; sigma changes again during that pass.
    plotter->setSmoothing(4.0);
    EXPECT_EQ(f.shown(), contours);
    EXPECT_TRUE(plotter->isResultPending());
    plotter->setSmoothing(0.5);
    EXPECT_EQ(f.shown(), contours);
    f.finishPass();
    const QImage smoother = f.shown();
    EXPECT_NE(smoother, contours);
    EXPECT_TRUE(plotter->isResultPending()) << "the change that waited starts the next pass";
    f.finishPass();
    const QImage sharper = f.shown();
    EXPECT_FALSE(plotter->isResultPending());
    EXPECT_NE(sharper, smoother);

    // What the passes drew is what a plot without backing image draws at once.
    TContourFixture direct(false);
    direct.show(direct.group.addRun(run.get()));
    direct.plotter()->setSmoothing(4.0);
    EXPECT_EQ(direct.shown(), smoother);
    direct.plotter()->setSmoothing(0.5);
    EXPECT_EQ(direct.shown(), sharper);
}

// A copy drawn while a pass runs computes a grid of its own and has its lines at once; the pass still
// ends with its own result.
TEST(ContourPlotterTest, ACopyDuringAPassComputesItsOwnGrid)
{
    TContourFixture f(true);
    auto run = cloudRun();
    f.show(f.group.addRun(run.get()));
    f.shown();
    ASSERT_TRUE(f.plotter()->isResultPending());

    QImage copy(f.plot->size(), QImage::Format_ARGB32);
    copy.fill(kWhite);
    QPainter painter(&copy);
    f.plot->paintTo(&painter);
    painter.end();
    EXPECT_GT(f.inked(copy), 100);

    f.finishPass();
    EXPECT_GT(f.inked(f.shown()), 100);
    EXPECT_FALSE(f.plotter()->isResultPending());
}

// Deleting the plot while a pass smooths waits for it; the thread goes with the plotter.
TEST(ContourPlotterTest, DeletingThePlotDuringAPassWaitsForIt)
{
    TContourFixture f(true);
    auto run = cloudRun();
    f.show(f.group.addRun(run.get()));
    f.plotter()->setSmoothing(5.0);
    f.shown();
    QPointer<QThread> thread = f.plotter()->smoothingThread();
    ASSERT_TRUE(f.plotter()->isResultPending());
    f.plot.reset();
    EXPECT_TRUE(thread.isNull());
    QApplication::processEvents();
}

// While an acquisition runs the plot shows every event as a dot and smooths nothing; when it ends the
// contours come back.
TEST(ContourPlotterTest, DuringAnAcquisitionTheEventsAreDots)
{
    for (bool backing : {true, false})
    {
        TContourFixture f(backing);
        auto run = pointRun({{200, 300}, {800, 700}});
        f.show(f.group.addRun(run.get()));
        if (backing)
        {
            f.shown();
            f.finishPass();
        }
        // The acquisition starts; the next paint, without a redraw, shows the dots.
        f.busy = true;
        const QImage dots = f.shown();
        EXPECT_FALSE(f.plotter()->isResultPending());
        EXPECT_TRUE(f.plotter()->isAcqBusy());
        for (QPointF at : {f.pixelOf(200, 300), f.pixelOf(800, 700)})
            EXPECT_EQ(dots.pixel(int(at.x()), int(at.y())), qRgb(0, 0, 0)) << backing;
        EXPECT_EQ(f.inked(dots), 2) << backing;

        // Nothing else changes when the acquisition ends: the dots still give way to contours.
        f.busy = false;
        if (backing)
        {
            f.shown();
            EXPECT_TRUE(f.plotter()->isResultPending());
            f.finishPass();
        }
        const QImage contours = f.shown();
        EXPECT_FALSE(f.plotter()->isAcqBusy());
        EXPECT_GT(f.inked(contours), 2) << backing;
    }
}

// The settings box: "Levels" 5 .. 20 and "sigma" 0 .. 5 in tenths, showing the plot's values as used:
// within those ranges, a value that is not a number as the default.
TEST(ContourPlotterTest, SettingsAreUsedWithinTheirSliderRanges)
{
    struct Case
    {
        QVariant levels, sigma;
        int usedLevels;
        double usedSigma;
    };
    const Case cases[] = {
        {QVariant(), QVariant(), 10, 1.5},
        {12.9, 0.05, 12, 0.05},
        {30, 7.5, 20, 5.0},
        {-3, -1.0, 5, 0.0},
        {std::nan(""), std::nan(""), 10, 1.5},
        {QStringLiteral("many"), QStringLiteral("wide"), 10, 1.5},
    };
    for (const Case& c : cases)
    {
        TPlotBase plot;
        plot.setPlotter(plot.createPlotter(QStringLiteral("contourPlot")), false);
        auto* plotter = qobject_cast<TContourPlotter*>(plot.plotter());
        if (c.levels.isValid())
        {
            plot.setPlotProperty(QStringLiteral("contourPlot.numLevels"), c.levels);
            plot.setPlotProperty(QStringLiteral("contourPlot.smoothing"), c.sigma);
        }
        EXPECT_EQ(plotter->numLevels(), c.usedLevels) << c.levels.toString().toStdString();
        EXPECT_EQ(plotter->smoothing(), c.usedSigma) << c.sigma.toString().toStdString();
    }

    TPlotBase plot;
    plot.setPlotter(plot.createPlotter(QStringLiteral("contourPlot")), false);
    auto* plotter = qobject_cast<TContourPlotter*>(plot.plotter());
    EXPECT_EQ(plotter->createSettingsPanel(nullptr), nullptr);
    plot.setPlotProperty(QStringLiteral("contourPlot.numLevels"), 40);
    QWidget host;
    std::unique_ptr<QGroupBox> box(plotter->createSettingsPanel(&host));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("plotSettings"));
    const QList<TEditSlider*> sliders = box->findChildren<TEditSlider*>();
    ASSERT_EQ(sliders.size(), 2);
    TEditSlider* levels = sliders[0];
    TEditSlider* sigma = sliders[1];
    EXPECT_EQ(levels->label->text(), QStringLiteral("Levels"));
    EXPECT_EQ(levels->slider->minimum(), 5);
    EXPECT_EQ(levels->slider->maximum(), 20);
    EXPECT_EQ(levels->lineEdit->text(), QStringLiteral("20"));
    EXPECT_EQ(sigma->label->text(), QStringLiteral("sigma"));
    EXPECT_EQ(sigma->scale, 10);
    EXPECT_EQ(sigma->slider->minimum(), 0);
    EXPECT_EQ(sigma->slider->maximum(), 50);
    EXPECT_EQ(sigma->lineEdit->text(), QStringLiteral("1.5"));

    QSignalSpy changed(&plot, &TPlotBase::signalPlotPropertiesChanged);
    levels->lineEdit->setText(QStringLiteral("7"));
    emit levels->lineEdit->editingFinished();
    sigma->lineEdit->setText(QStringLiteral("0.0"));
    emit sigma->lineEdit->editingFinished();
    EXPECT_EQ(plot.plotProperty(QStringLiteral("contourPlot.numLevels"), 0).toInt(), 7);
    EXPECT_EQ(plot.plotProperty(QStringLiteral("contourPlot.smoothing"), 1.0).toDouble(), 0.0);
    EXPECT_EQ(changed.count(), 2);
    // Unchanged values are not written again.
    emit sigma->lineEdit->editingFinished();
    EXPECT_EQ(changed.count(), 2);
}
} // namespace
