// The histogram plotter: which bin each value lands in, the smoothing and its total, the pixels of the area
// drawn, overlays on top of each other in visual order, the count scale with its menu and dialog, the
// settings box, the menus and drops of wells.
#include "HistogramFixtures.h"

#include "kit/TDialogRunner.h"
#include "kit/TEditSlider.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "support/TScopedUserRole.h"

#include <QApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>

namespace
{
// Stands for an event without a measured value: it compares false with everything, so the tests
// use it to show that such an event gets no bin and that a stored sigma which is no number falls
// back to the default.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Answers the count-scale menu in place of the user: the next value, -1 for a dismissed menu.
class TScriptedHistPlotter : public THistPlotter
{
public:
    using THistPlotter::THistPlotter;
    // Returning a prepared value keeps yAxisPressEvent from opening a popup, which would block the
    // test in its own event loop. The event is ignored, so callers may pass nullptr.
    int countScaleMenu(QMouseEvent*) override { return answer; }
    int answer = -1;
};

// A 420 x 300 histogram plot of the "X" values of an analysed group's wells (A01 the plot's own), with or
// without the analysis method that turns the overlays on.
struct THistFixture
{
    // The parameter hides the member of the same name, hence this->wells in the body. The analysis
    // method is taken away before the plot is given its item, so the plot starts out without it.
    // Smoothing is set to 0 at the end so that bins() holds raw counts; the default sigma of 1.5
    // would spread every expected number over its neighbours.
    explicit THistFixture(int wells = 1, bool analysed = true) : wells(wells), plot(nullptr, nullptr, false)
    {
        if (!analysed)
            this->wells.group.setAnalysisMethod(nullptr);
        plotter = new TScriptedHistPlotter(&plot);
        plot.setPlotter(plotter, true);
        plot.resize(420, 300);
        plot.show();
        QApplication::sendPostedEvents();
        plot.slotSetBaseGroupItem(this->wells.items[0]);
        plot.setXParameter(QStringLiteral("X"));
        plotter->setSmoothing(0.0);
    }

    QImage render()
    {
        // The image has the widget's size, so positions from plot.mapping() and plot.plotRect()
        // can be used as pixel coordinates in it without conversion.
        QImage image(plot.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        plot.paintTo(&painter);
        return image;
    }
    // Draws and gives the counts of the histogram drawn last (the top one).
    std::array<qint32, THistPlotter::kBins> counted()
    {
        // The bins are those of the last painting, so reading them without painting first would
        // give the counts from before a change of values, gate or sigma.
        render();
        return plotter->bins();
    }
    TOverlayModel& model() { return *plot.attachedModel(); }
    // A gate "G" on the region "Low", X from 0 to 300.
    TGate* gateBelow300()
    {
        // The Y limits from -1 to 1e9 are wide so that X alone decides membership for ordinary
        // values. The gate's definition refers to the region by name, so the region is named "Low"
        // before the definition is set.
        auto* region = new TTestRectRegion(QStringLiteral("X"), QStringLiteral("Y"), 0.0, 300.0, -1.0, 1e9);
        wells.method.regionManager()->setRegion(region, 0);
        region->setName(QStringLiteral("Low"));
        TGate* gate = wells.method.gateManager()->gate(0);
        gate->setDefinition(QStringLiteral("Low"));
        gate->setName(QStringLiteral("G"));
        return gate;
    }
    void overlay(const QList<int>& wellsDropped)
    {
        // The payload stays owned here and is freed on return. Row and column -1 with an invalid
        // index are Qt's way of saying that the drop hit no particular row.
        std::unique_ptr<QMimeData> data(wells.payload(wellsDropped));
        model().dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
    }
    // The pixel where a count stands over the middle of the plot area.
    QPoint pixelAt(double x, double count) const { return plot.mapping().map(QPointF(x, count)).toPoint(); }

    // Declared before the plot, so it is built first and destroyed last: the plot refers to the
    // group items in here and must not outlive them.
    TOverlayWells wells;
    TPlotBase plot;
    TScriptedHistPlotter* plotter = nullptr;
};

// perBin values at the middle of each bin from first to last.
std::vector<float> plateau(int first, int last, int perBin)
{
    // The middle of a bin keeps rounding from pushing a value over an edge: bin 0 gives about
    // 2.008, which maps back to 0.5. For bin 255 the value is about 1026, beyond the range of
    // 1024, and is counted there because the last bin takes all that lies above.
    std::vector<float> values;
    for (int bin = first; bin <= last; ++bin)
        for (int i = 0; i < perBin; ++i)
            values.push_back((bin + 0.5f) * 1024.0f / 255.0f);
    return values;
}

std::vector<float> repeated(float value, int count)
{
    return std::vector<float>(size_t(count), value);
}

QStringList wellsOfRows(const TOverlayModel& model)
{
    // Rows are read in the model's own order, which setVisualOrder's argument refers to, not in
    // the order in which they are stacked.
    QStringList wells;
    for (int row = 0; row < model.rowCount(); ++row)
        wells.append(model.item(row, 0)->text());
    return wells;
}

qint64 total(const std::array<qint32, THistPlotter::kBins>& bins)
{
    // The start value sets the type of the sum; a plain 0 would add up in int instead of 64 bits.
    return std::accumulate(bins.begin(), bins.end(), qint64(0));
}

bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}
} // namespace

TEST(HistPlotter, InstallsACountAxisAndItsButtons)
{
    THistFixture f;
    EXPECT_EQ(f.plot.plotType(), QStringLiteral("histPlot"));
    // The golden ratio, width to height.
    EXPECT_DOUBLE_EQ(f.plot.aspectRatio(), 1.618033988749895);
    const TPlotAxis& y = f.plot.yAxis();
    EXPECT_EQ(y.mode(), TPlotAxis::LinearMode);
    EXPECT_EQ(y.axisMin(), 0.0);
    EXPECT_EQ(y.axisMax(), 100.0);
    // A fifth of the count scale: 100 / 5 = 20. The same rule gives the tick values in the
    // count-scale test below.
    EXPECT_EQ(y.majorTickInterval(), 20.0);
    EXPECT_EQ(y.numMinorTicks(), 2.0);
    EXPECT_EQ(f.plot.yAxisLabel(), QStringLiteral("Count"));
    EXPECT_EQ(f.plotter->countScale(), 100);
    QToolButton* overlay = f.plotter->toolButton(QStringLiteral("btnOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->defaultAction()->text(), QStringLiteral("Edit Overlay List"));
    EXPECT_NE(f.plotter->toolButton(QStringLiteral("btnZoomIn")), nullptr);
    EXPECT_DOUBLE_EQ(f.plotter->fullRangeOf().width(), 1024.0);
    EXPECT_DOUBLE_EQ(f.plotter->minZoomSizeOf().width(), 1024.0 / 5.0) << "a fifth of the range";
    EXPECT_DOUBLE_EQ(f.plotter->minZoomSizeOf().height(), 100.0);

    TPlotBase other;
    // The count is set before the plotter is installed, because the plotter takes the scale over
    // from the plot at that moment; -7 is raised to the lower limit of 1.
    other.setHistoCount(-7, false);
    other.setPlotter(new THistPlotter(&other), false);
    EXPECT_EQ(other.yAxis().axisMax(), 1.0) << "a document's count scale is used within 1 to 2000000";
}

// A band or a pan moves the X range only; the count axis keeps 0 to the count scale.
TEST(HistPlotter, ZoomAndPanActOnXOnly)
{
    THistFixture f;
    // Drags between two points given in data coordinates. Both are turned into pixels before the
    // mouse is pressed, with the axis range valid at that time, so a second drag is aimed in the
    // range the first one left behind.
    const auto drag = [&f](QPointF fromData, QPointF toData, Qt::KeyboardModifiers modifiers)
    {
        const QPoint from = f.plot.mapping().map(fromData).toPoint();
        const QPoint to = f.plot.mapping().map(toData).toPoint();
        f.plotter->setZoomMode(true);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyPress(&f.plot, Qt::Key_Shift, modifiers);
        QTest::mousePress(&f.plot, Qt::LeftButton, modifiers, from);
        // The move is built by hand because it has to carry the held left button and the
        // modifiers, for which QTest::mouseMove has no parameters.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), f.plot.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&f.plot, &move);
        QTest::mouseRelease(&f.plot, Qt::LeftButton, modifiers, to);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(&f.plot, Qt::Key_Shift, Qt::NoModifier);
    };
    // The band is 500 wide, above the smallest zoom of 1024 / 5 = 204.8. Its ends are rounded to
    // whole pixels, and with 1024 units on less than 420 pixels one pixel is over 2.4 units, hence
    // the tolerance of 5.
    drag(QPointF(200, 20), QPointF(700, 60), Qt::NoModifier);
    EXPECT_NEAR(f.plot.xAxis().axisMin(), 200.0, 5.0);
    EXPECT_NEAR(f.plot.xAxis().axisMax(), 700.0, 5.0);
    EXPECT_EQ(f.plot.yAxis().axisMin(), 0.0);
    EXPECT_EQ(f.plot.yAxis().axisMax(), 100.0);
    const double width = f.plot.xAxis().axisMax() - f.plot.xAxis().axisMin();
    // The mouse goes from 400 to 300, so the data moves left by 100 and the visible range moves
    // right, from about 200 to about 300; 250 is half way and tells a pan in the right direction
    // from none.
    drag(QPointF(400, 30), QPointF(300, 70), Qt::ShiftModifier);
    EXPECT_NEAR(f.plot.xAxis().axisMax() - f.plot.xAxis().axisMin(), width, 1e-6);
    EXPECT_GT(f.plot.xAxis().axisMin(), 250.0) << "the data follows the mouse to the left";
    EXPECT_EQ(f.plot.yAxis().axisMin(), 0.0);
    EXPECT_EQ(f.plot.yAxis().axisMax(), 100.0);
}

TEST(HistPlotter, AcceptsOneParameterRegionsOnItsX)
{
    // The rectangle is refused although its X parameter matches: a second parameter has no axis
    // here. The region on "Y" has the right form but the wrong parameter.
    THistFixture f;
    THistRegion onX;
    onX.setParameters(QStringLiteral("X"), QString());
    THistRegion onY;
    onY.setParameters(QStringLiteral("Y"), QString());
    TRectRegion rect;
    rect.setParameters(QStringLiteral("X"), QStringLiteral("Y"));
    EXPECT_TRUE(f.plotter->acceptsRegion(&onX));
    EXPECT_FALSE(f.plotter->acceptsRegion(&onY));
    EXPECT_FALSE(f.plotter->acceptsRegion(&rect));
    EXPECT_FALSE(f.plotter->acceptsRegion(nullptr));
}

// Bins are 1024 / 255 wide over the X range 0 .. 1024.
TEST(HistPlotter, EdgeValuesLandInTheFirstAndLastBins)
{
    struct Case
    {
        float value;
        int bin;
    };
    // The bin is the whole part of value x 255 / 1024: 4.0 gives 0.996 and bin 0, 4.02 gives 1.001
    // and bin 1, 512 gives 127.5 and bin 127. The float just below 1024 still gives 254, so bin
    // 255 holds nothing but values of 1024 and more. Negative values go to bin 0.
    const Case cases[] = {
        {0.0f, 0},      {-5.0f, 0},     {4.0f, 0},    {4.02f, 1},    {std::nextafter(1024.0f, 0.0f), 254},
        {1024.0f, 255}, {5000.0f, 255}, {1e30f, 255}, {512.0f, 127},
    };
    THistFixture f;
    for (const Case& c : cases)
    {
        f.wells.setX(0, repeated(c.value, 3));
        f.plot.redraw();
        const auto bins = f.counted();
        EXPECT_EQ(bins[size_t(c.bin)], 3) << c.value;
        // Together with the check above, this shows that no other bin received a copy.
        EXPECT_EQ(total(bins), 3) << c.value;
    }
    f.wells.setX(0, {kNaN, 10.0f});
    EXPECT_EQ(total(f.counted()), 1) << "a value that is no number has no bin";
}

// Only the events inside the plot's gate are counted, those of a pool's members together.
TEST(HistPlotter, CountsTheGatedEvents)
{
    THistFixture f;
    TGate* gate = f.gateBelow300();
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(float(i));
    // The values are in place before the group is told of the change, and the gate is chosen after
    // that, so membership is worked out from these values.
    f.wells.setX(0, values);
    f.wells.group.slotRegionChanged();
    f.plot.setGate(gate, false);
    const auto bins = f.counted();
    EXPECT_EQ(total(bins), 300);
    EXPECT_EQ(bins[0], 5) << "0 .. 4";
    // 299 x 255 / 1024 = 74.5, so the last event inside the gate falls in bin 74. The next bin,
    // 75, begins at about 301.2 and must be empty, although the run itself goes on to 999.
    EXPECT_EQ(bins[size_t(299 * 255 / 1024)] > 0, true);
    EXPECT_EQ(bins[size_t(300 * 255 / 1024) + 1], 0);
}

// A run long enough to be counted in slices by several threads gives the counts of one plain pass, with
// and without a gate, whatever bin a slice's edge falls in.
TEST(HistPlotter, ALongRunCountsAsOnePass)
{
    THistFixture f;
    TGate* gate = f.gateBelow300();
    // A fixed seed gives the same values on each run of the test. They reach past both ends of the
    // range, so the first and last bins collect clamped values too.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-20.0f, 1100.0f);
    // An odd count cannot be split into an even number of equal slices, so a remainder that gets
    // lost or counted twice would show.
    std::vector<float> values(250001);
    for (float& v : values)
        v = spread(random);
    values[77777] = kNaN;
    f.wells.setX(0, values);
    f.wells.group.slotRegionChanged();
    for (const bool gated : {false, true})
    {
        std::array<qint32, THistPlotter::kBins> expected{};
        for (const float v : values)
        {
            // A value that is no number has to be left out before the formula: std::max would
            // return it unchanged, its comparison with 255 would be false, and it would be counted
            // in bin 255. The gate is half open, 0 included and 300 not, and it also drops the
            // negative values that otherwise go to bin 0.
            if (std::isnan(v) || (gated && !(v >= 0.0f && v < 300.0f)))
                continue;
            const double b = double(std::max(v, 0.0f)) * (255.0 / 1024.0);
            ++expected[size_t(b < 255.0 ? int(b) : 255)];
        }
        f.plot.setGate(gated ? gate : nullptr, false);
        f.plot.redraw();
        EXPECT_EQ(f.counted(), expected) << (gated ? "gated" : "all events");
    }
}

TEST(HistPlotter, TimeCountsInSecondsWithoutLimit)
{
    THistFixture f;
    f.wells.runs[0].setKeyword(QStringLiteral("$TIMESTEP"), QStringLiteral("0.5"));
    // Raw time times the step gives seconds: 100 becomes 50 and bin 12, since 50 x 255 / 1024 =
    // 12.45; 2047 becomes 1023.5, just inside bin 254; 4000 becomes 2000, beyond the range, and is
    // kept in the last bin.
    f.wells.runs[0].setValues(2, {100.0f, 4000.0f, 2047.0f});
    f.plot.setXParameter(QStringLiteral("Time"));
    const auto bins = f.counted();
    EXPECT_EQ(bins[12], 1) << "100 x 0.5 s";
    EXPECT_EQ(bins[254], 1) << "2047 x 0.5 s";
    EXPECT_EQ(bins[255], 1) << "late events pile up in the last bin";
}

TEST(HistPlotter, SmoothedHistogramKeepsItsTotalUpToTruncation)
{
    THistFixture f;
    std::mt19937 random(7);
    // A broad peak around 300, plus every fifth event at exactly 700: 4000 events in the single
    // bin 174, a spike on which smoothing is easy to see.
    std::normal_distribution<float> peak(300.0f, 40.0f);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(i % 5 == 0 ? 700.0f : peak(random));
    f.wells.setX(0, values);
    const auto raw = f.counted();
    for (double sigma : {0.02, 0.3, 1.5, 5.0})
    {
        f.plotter->setSmoothing(sigma);
        const auto smooth = f.counted();
        EXPECT_LE(total(smooth), 20000) << sigma;
        // Cutting a smoothed bin to a whole number loses less than one count, so 256 bins lose
        // fewer than 256 in all, and nothing may be gained.
        EXPECT_GE(total(smooth), 20000 - 256) << sigma;
        if (sigma >= 1.5) {
            EXPECT_LT(smooth[size_t(700 * 255 / 1024)], raw[size_t(700 * 255 / 1024)]) << "the spike spreads";
        }
    }
    f.plotter->setSmoothing(0.01);
    EXPECT_EQ(f.counted(), raw) << "sigma 0.01 or less draws the raw counts";

    // The allowed loss stays 256 while the count grows to a million. A kernel whose weights added
    // up to 0.999 would lose 1000 events here and fail, but only about 20 in the run above.
    f.wells.setX(0, repeated(500.0f, 1000000));
    f.plotter->setSmoothing(0.02);
    const auto narrow = f.counted();
    EXPECT_GE(total(narrow), 1000000 - 256) << "a narrow kernel on a million events in one bin";
    EXPECT_LE(total(narrow), 1000000);
}

TEST(HistPlotter, SigmaIsReadWithinTheSlidersRange)
{
    THistFixture f;
    const QString key = QStringLiteral("histPlot.smoothing");
    // Empty properties bring back the default sigma, which is also written into the properties.
    f.plot.setPlotProperties({});
    EXPECT_DOUBLE_EQ(f.plotter->smoothing(), 1.5);
    EXPECT_EQ(f.plot.plotProperties().value(key).toDouble(), 1.5) << "the default is stored when missing";
    struct Case
    {
        QVariant stored;
        double used;
    };
    // Numbers outside 0 to 5 are brought to the nearer limit; a value that is no number, or text
    // that cannot be read as one, gives the default of 1.5.
    const Case cases[] = {
        {7.0, 5.0}, {-1.0, 0.0}, {double(kNaN), 1.5}, {QStringLiteral("x"), 1.5}, {2.5, 2.5}};
    for (const Case& c : cases)
    {
        f.plot.setPlotProperties({{key, c.stored}});
        EXPECT_DOUBLE_EQ(f.plotter->smoothing(), c.used) << c.stored.toString().toStdString();
    }

    QWidget host;
    QGroupBox* box = f.plotter->createSettingsPanel(&host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("plotSettings"));
    auto* slider = box->findChild<TEditSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->label->text(), QStringLiteral("sigma"));
    // The spy starts after the box is built, so it counts the slider's changes alone.
    QSignalSpy changed(&f.plot, &TPlotBase::signalPlotPropertiesChanged);
    emit slider->signalValueChanged(0.7);
    EXPECT_DOUBLE_EQ(f.plot.plotProperties().value(key).toDouble(), 0.7);
    EXPECT_EQ(changed.count(), 1);
    emit slider->signalValueChanged(0.7);
    EXPECT_EQ(changed.count(), 1) << "only a changed value is stored";
    EXPECT_EQ(f.plotter->createSettingsPanel(nullptr), nullptr);
}

// Equal bins fill up to their height; red at alpha 128 over white, no outline, cut at the top.
TEST(HistPlotter, PlainRunShowsOneTranslucentRedAreaWithoutOutline)
{
    THistFixture f(1, false);
    // Forty events in every bin make a flat area at 40 on the scale of 100, so any column shows
    // the same height; the middle one is tested. Alpha 128 leaves 255 - 128 = 127 of the white in
    // green and blue.
    f.wells.setX(0, plateau(0, 255, 40));
    const QImage image = f.render();
    const QRectF area = f.plot.plotRect();
    const int x = int(area.center().x());
    const int top = f.pixelAt(512.0, 40.0).y();
    int firstRed = -1;
    // Searches downwards from the top of the plot area for the first row in the fill colour. If
    // there is none, firstRed stays -1 and the comparison with the computed height fails.
    for (int y = int(area.top()); y <= int(area.bottom()); ++y)
    {
        if (near(image.pixel(x, y), 255, 127, 127, 2))
        {
            firstRed = y;
            break;
        }
    }
    EXPECT_NEAR(firstRed, top, 1) << "the area reaches the computed height";
    for (int y = firstRed; y < int(area.bottom()) - 1; ++y)
        ASSERT_TRUE(near(image.pixel(x, y), 255, 127, 127, 2)) << y;
    // Two rows up rather than one, because the edge itself may be a row off through rounding.
    EXPECT_EQ(image.pixel(x, firstRed - 2), qRgb(255, 255, 255)) << "no outline above the area";

    // 500 events a bin are five times the scale, so the area would rise far above the plot if it
    // were not clipped. Bins 110 to 150 include 127, where x = 512 lies.
    f.wells.setX(0, plateau(110, 150, 500));
    const QImage cut = f.render();
    const QPoint spike = f.pixelAt(512.0, 0.0);
    EXPECT_TRUE(near(cut.pixel(spike.x(), int(area.top()) + 1), 255, 127, 127, 2)) << "to the top";
    EXPECT_EQ(cut.pixel(spike.x(), int(area.top()) - 3), qRgb(255, 255, 255)) << "cut at the plot area";
}

// Three wells with the same values, each an opaque colour: the one first in visual order shows.
TEST(HistPlotter, TheFirstVisualRowLiesOnTop)
{
    THistFixture f(4);
    for (int well = 0; well < 4; ++well)
        f.wells.setX(well, plateau(100, 150, 60));
    f.overlay({1, 2});
    TOverlayModel& model = f.model();
    // Opaque colours, one per model row, make the pixel show the top histogram alone instead of a
    // blend.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int row = 0; row < 3; ++row)
    {
        model.headAt(row)->setFillColor(colours[row]);
        model.headAt(row)->setLineStyle(0);
    }
    // x = 500 falls in bin 124, inside the plateau, and count 10 is well below its height of 60,
    // so all three areas cover this pixel.
    const QPoint inside = f.pixelAt(500.0, 10.0);
    struct Case
    {
        QVector<int> order;
        QColor top;
    };
    // An order lists model rows from the top down: {2, 0, 1} puts row 2 first, so blue shows.
    const Case cases[] = {{{0, 1, 2}, Qt::red}, {{2, 0, 1}, Qt::blue}, {{1, 2, 0}, Qt::green}};
    for (const Case& c : cases)
    {
        model.setVisualOrder(c.order);
        EXPECT_EQ(QColor(f.render().pixel(inside)), c.top) << c.order[0];
    }
    model.headAt(1)->setShow(false);
    model.setVisualOrder({1, 2, 0});
    EXPECT_EQ(QColor(f.render().pixel(inside)), QColor(Qt::blue)) << "a hidden head is skipped";
}

// A well whose item lost its run, or that has no item, is skipped; the heads after it are still drawn.
TEST(HistPlotter, AWellWithoutRunIsSkipped)
{
    THistFixture f(3);
    for (int well = 0; well < 3; ++well)
        f.wells.setX(well, plateau(100, 150, 60));
    // The run is added to the group and then destroyed, which leaves an item whose runItem() is
    // null. Row 3 and column 0 are counted from zero and read D01.
    auto lost = std::make_unique<TTestRun>(QStringList{"X", "Y", "Time"});
    lost->setRow(3);
    lost->setColumn(0);
    TAnalysedGroupItem* empty = f.wells.group.addRun(lost.get());
    lost.reset();
    ASSERT_EQ(empty->runItem(), nullptr);
    f.plot.slotSetBaseGroupItem(f.wells.items[0]);
    TOverlayModel& model = f.model();
    f.overlay({1});
    auto data = std::make_unique<TGroupItemListMimeData>();
    data->setItems({empty});
    model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
    // The second kind of gap, a row made without any item. It becomes row 3, after the plot's own
    // well, A02 and D01, and gets a location of its own so that its label reads H08.
    model.appendOverlayRow(model.createOverlayRow(nullptr));
    model.headAt(3)->setWellLocation(TWellLocation(7, 7));
    f.overlay({2});
    ASSERT_EQ(wellsOfRows(model), QStringList({"---", "A02", "D01", "H08", "A03"}));
    // Only A03 is blue. With the plot's own row hidden, the colour tells which of the two wells
    // with a run, A02 or A03, was drawn last.
    for (int row = 0; row < 5; ++row)
        model.headAt(row)->setFillColor(row == 4 ? QColor(Qt::blue) : QColor(Qt::red));
    model.headAt(0)->setShow(false);
    const QPoint inside = f.pixelAt(500.0, 10.0);
    // Painting goes from the last entry to the first: A03, then H08 and D01, which have nothing to
    // draw, then A02. If painting stopped at a row without run, A03's blue would remain visible.
    model.setVisualOrder({0, 1, 2, 3, 4});
    EXPECT_EQ(QColor(f.render().pixel(inside)), QColor(Qt::red))
        << "A02, drawn after D01 without run and H08";
    model.setVisualOrder({0, 4, 2, 3, 1});
    EXPECT_EQ(QColor(f.render().pixel(inside)), QColor(Qt::blue));
}

TEST(HistPlotter, CountScaleFromTheMenuAndTheCustomDialog)
{
    THistFixture f;
    QSignalSpy scale(&f.plot, &TPlotBase::signalHistoCountScaleChanged);
    QList<TDialogRunner::Request> asked;
    QString answer;
    int result = 1;
    // Takes the place of the real dialog. Answer and result are captured by reference, so each
    // case below steers the next dialog by setting them; a result of 0 is a cancel.
    TScopedDialogHandler dialogs(
        [&](TDialogRunner::Request& request)
        {
            asked.append(request);
            request.answer = answer;
            return result;
        });
    struct Case
    {
        int menu;
        QString answer;
        int result;
        int scale;
        double ticks;
    };
    // Menu value 0 stands for the custom entry and opens the dialog. An entered 0 is raised to 1,
    // and the tick interval is a whole-number fifth of the scale, so 1 gives 0 and 5 gives 1. The
    // cancelled 77 leaves the scale at 1.
    const Case cases[] = {
        {20, {}, 1, 20, 4.0},
        {5, {}, 1, 5, 1.0},
        {-1, {}, 1, 5, 1.0},
        {0, "2000000", 1, 2000000, 400000.0},
        {0, "0", 1, 1, 0.0},
        {0, "77", 0, 1, 0.0},
        {50000, {}, 1, 50000, 10000.0},
    };
    int changes = 0;
    for (const Case& c : cases)
    {
        f.plotter->answer = c.menu;
        answer = c.answer;
        result = c.result;
        f.plotter->yAxisPressEvent(nullptr);
        changes += c.menu >= 0 ? 1 : 0;
        EXPECT_EQ(f.plotter->countScale(), c.scale) << c.menu;
        EXPECT_EQ(f.plot.histoCount(), c.scale) << c.menu;
        EXPECT_EQ(f.plot.yAxis().axisMax(), double(c.scale)) << c.menu;
        EXPECT_EQ(f.plot.yAxis().majorTickInterval(), c.ticks) << c.menu;
        EXPECT_EQ(f.plot.yAxis().numMinorTicks(), 2.0);
        EXPECT_EQ(scale.count(), changes)
            << "a dismissed menu changes nothing; a cancel re-applies the scale";
    }
    // One request for each case with menu value 0, the cancelled one included; fixed menu values
    // ask nothing.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].title, QStringLiteral("Custom Count"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Enter the custom scale value"));
    EXPECT_DOUBLE_EQ(f.plotter->minZoomSizeOf().height(), 50000.0);
}

TEST(HistPlotter, TheCountMenuOffersFourteenEntries)
{
    THistFixture f;
    // The scripted plotter overrides the menu, so the calls below name THistPlotter explicitly to
    // reach the real one.
    THistPlotter& plain = *f.plotter;
    QStringList texts;
    // The menu blocks its caller while it is open, so the key press has to be scheduled
    // beforehand; the timer fires inside the menu's own event loop.
    QTimer::singleShot(0, &f.plot,
                       [&]
                       {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           if (!menu)
                               return;
                           for (QAction* action : menu->actions())
                               texts.append(action->text());
                           // Index 4 is the entry "50", since the custom entry takes index 0.
                           menu->setActiveAction(menu->actions().value(4));
                           QTest::keyClick(menu, Qt::Key_Return);
                       });
    EXPECT_EQ(plain.THistPlotter::countScaleMenu(nullptr), 50);
    EXPECT_EQ(texts, QStringList({"Custom Count", "5", "10", "20", "50", "100", "200", "500", "1000", "2000",
                                  "5000", "10000", "20000", "50000"}));
    QTimer::singleShot(0, &f.plot,
                       []
                       {
                           if (QWidget* menu = QApplication::activePopupWidget())
                               menu->close();
                       });
    // -1 keeps a dismissed menu apart from the custom entry, which is 0.
    EXPECT_EQ(plain.THistPlotter::countScaleMenu(nullptr), -1) << "dismissed";
}

TEST(HistPlotter, MenusOfferTheHistogramCommandsByRight)
{
    for (int role : {0, 1, 2})
    {
        // The role is set before the fixture is built and lasts until the end of the pass, so the
        // menus and the expected lists are worked out for the same user.
        TScopedUserRole user(role);
        THistFixture f;
        QMetaObject::invokeMethod(f.plotter, "popupNewRegionMenu");
        QMetaObject::invokeMethod(f.plotter, "popupStatMarkerMenu");
        QStringList regions;
        for (QAction* action : f.plotter->newRegionMenuOf()->actions())
            regions.append(action->text());
        QStringList markers;
        for (QAction* action : f.plotter->statMarkerMenuOf()->actions())
            markers.append(action->text());
        // The keys name prohibitions: a key that applies to the user takes the command away, hence
        // the negation.
        const auto allowed = [](const char* key)
        { return !TAccessRights::appliesToCurrentUser(QLatin1String(key)); };
        EXPECT_EQ(regions,
                  allowed("Disable_Region_Creation") ? QStringList{"New Histogram Region"} : QStringList())
            << role;
        QStringList expected;
        if (allowed("Disable_Stat_Creation"))
            expected.append(QStringLiteral("New Histogram Stat Marker"));
        if (allowed("Disable_Expression_Creation"))
            expected.append(QStringLiteral("New Expression Stat"));
        EXPECT_EQ(markers, expected) << role;
    }
}

TEST(HistPlotter, WellsDroppedOnAnAnalysedPlotBecomeOverlays)
{
    THistFixture f(3);
    // Well 1 is in the payload twice but gets one row: the plot's own well plus wells 1 and 2 make
    // 3.
    std::unique_ptr<QMimeData> data(f.wells.payload({1, 2, 1}));
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(f.plotter->dropEvent(&drop));
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(f.model().rowCount(), 3);

    THistFixture plain(3, false);
    // The event does not own its data, so the same payload can serve a second drop.
    QDropEvent refused(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(plain.plotter->dropEvent(&refused)) << "no analysis method";
    EXPECT_EQ(plain.model().rowCount(), 1);
}

TEST(HistPlotter, NothingIsDrawnWithoutGroupOrRun)
{
    // Declared before the plot so that it outlives it. It is handed to the plot directly, without
    // belonging to an analysed group.
    TTestRun lone(QStringList{"X"});
    lone.fill(10, [](int, int) { return 100.0f; });
    TPlotBase plot;
    plot.setPlotter(new THistPlotter(&plot), false);
    plot.resize(300, 200);
    plot.slotSetBaseGroupItem(&lone);
    plot.setXParameter(QStringLiteral("X"));
    QImage image(plot.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot.paintTo(&painter);
    // Painting is finished before the image is read.
    painter.end();
    const QPoint inside = plot.plotRect().center().toPoint();
    EXPECT_EQ(image.pixel(inside.x(), int(plot.plotRect().bottom()) - 2), qRgb(255, 255, 255));
}
