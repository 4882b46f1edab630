/*
 * Checks the axis painter by asking it for a layout, the list of ticks and labels with their
 * positions, and comparing that with numbers worked out by hand. Most tests build a Canvas, which
 * supplies a painter and a plot area, and an axis from linearAxis() or in logarithmic mode, then
 * run the X or Y layout or both. Step sizes are checked first in a table, since tick spacing,
 * label decimals and crowding follow from them. Only the tests on undrawable ranges and on the
 * finished drawing look at pixels. A Canvas whose painter has been ended is not drawn on again.
 */
#include "plots/TPlotAxis.h"
#include "plots/TPlotAxisPainter.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// In each row, step times divisions equals axisMax cut down to its leading digit: 262144 becomes
// 200000, which is 10 steps of 20000, and 99 becomes 90, which is 9 steps of 10.
struct StepCase
{
    double axisMax;
    double step;
    int divisions;
};

class TickStepTable : public testing::TestWithParam<StepCase>
{
};

TEST_P(TickStepTable, StepAndDivisions)
{
    const StepCase c = GetParam();
    // Starts at a value that no row expects, so the test fails if tickStep() leaves the output
    // untouched.
    int divisions = -1;
    EXPECT_DOUBLE_EQ(TPlotAxisPainter::tickStep(c.axisMax, &divisions), c.step);
    EXPECT_EQ(divisions, c.divisions);
}

// The rows cover each choice of step. A leading digit of 1 or 2 gives ten divisions, 3 to 5 gives
// half units and 6 to 9 gives whole units. A maximum of 0.5, 0.05, zero or below comes back as its
// own single step, so the step can be zero or negative.
INSTANTIATE_TEST_SUITE_P(PlotAxis, TickStepTable,
                         testing::Values(StepCase{262144, 20000, 10}, StepCase{1024, 100, 10},
                                         StepCase{1000, 100, 10}, StepCase{4, 0.5, 8}, StepCase{0.5, 0.5, 1},
                                         StepCase{7000, 1000, 7}, StepCase{3, 0.5, 6}, StepCase{60, 10, 6},
                                         StepCase{800, 100, 8}, StepCase{99, 10, 9}, StepCase{5, 0.5, 10},
                                         StepCase{1, 0.1, 10}, StepCase{0.05, 0.05, 1}, StepCase{0, 0, 1},
                                         StepCase{-5, -5, 1}),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the index is used instead of values such as 0.5 or
                             // -5.
                             return "case" + std::to_string(info.index);
                         });

// An axis image with a painter in a fixed font; the plot area is 201 pixels, dot size 1.
struct Canvas
{
    // Declared before the painter because members are destroyed in reverse order: the painter has
    // to finish before the image it draws on goes away.
    QImage image{320, 320, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    // As a QRectF its right edge is 261 and its bottom 211. Ticks spread over 200 pixels, from
    // 60.5 to 260.5, which gives round factors such as 0.2 pixel per unit for a range of 1000.
    QRectF plotRect{60, 10, 201, 201};
    TPlotAxisPainter::Style style;

    Canvas()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        // Requesting one font keeps text widths, and with them the choice of skipped labels, from
        // following the application's default font.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        painter.setFont(font);
        painter.setPen(QPen(Qt::black, 1));
    }
};

// The minor count is the number of parts a step is divided into, so the default of 5 draws four
// minor ticks between two majors. The anchor is the value from which the major ticks are counted.
TPlotAxis linearAxis(double min, double max, double anchor = 0, double minors = 5)
{
    TPlotAxis axis;
    axis.setAxisMin(min);
    axis.setAxisMax(max);
    axis.setAnchorPoint(anchor);
    axis.setNumMinorTicks(minors);
    return axis;
}

// Picks out the major or the minor ticks and keeps their order in the layout, so callers can
// compare positions in the list directly.
QList<double> values(const TPlotAxisPainter::Layout& layout, bool major)
{
    QList<double> out;
    for (const auto& tick : layout.ticks)
        if (tick.major == major)
            out.append(tick.value);
    return out;
}
} // namespace

TEST(PlotAxisLayout, LinearAxisHasMajorsEveryStepAndFourMinorsBetween)
{
    Canvas canvas;
    const auto layout =
        TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, linearAxis(0, 1000), canvas.style);
    EXPECT_EQ(layout.step, 100.0);
    QList<double> expected;
    for (int i = 0; i <= 10; ++i)
        expected.append(i * 100.0);
    EXPECT_EQ(values(layout, true), expected);

    // 0.2 pixel per unit from x = 60.5; snapping moves each tick to its pixel's centre.
    for (const auto& tick : layout.ticks)
    {
        // For a value of 100 this is 60.5 + 20 = 80.5, truncated to 80 and moved back to the
        // pixel's centre at 80.5. The last major, 1000, lands on 260.5, just inside the right
        // edge.
        EXPECT_DOUBLE_EQ(tick.position, std::trunc(60.5 + 0.2 * tick.value) + 0.5) << tick.value;
        EXPECT_LE(tick.position, canvas.plotRect.right());
    }
    const QList<double> minors = values(layout, false);
    const QList<double> firstInterval = {20, 40, 60, 80};
    EXPECT_EQ(minors.mid(0, 4), firstInterval);
    EXPECT_EQ(minors.size(), 40); // those after 1000 fall outside the plot area
}

// Labels carry the decimals their step needs: the empty plot's 0 to 4 axis (step 0.5) once read
// "0 1 1 2 2 3 3 4 4".
TEST(PlotAxisLayout, LabelsCarryTheDecimalsTheirStepNeeds)
{
    // The step follows from the maximum: 1 gives steps of 0.1 and one decimal, 0.05 gives a single
    // step and two decimals. The axis from -1 to 1 starts at -0.1, one step before its anchor at
    // 0.
    const struct
    {
        double min, max;
        QStringList labels;
    } cases[] = {
        {0, 4, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"}},
        {0, 1, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {0, 0.05, {"0.00", "0.05"}},
        {-1, 1, {"-0.1", "0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {0, 1000, {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}},
    };
    Canvas canvas;
    for (const auto& c : cases)
    {
        for (bool vertical : {false, true})
        {
            const TPlotAxis axis = linearAxis(c.min, c.max);
            const auto layout = vertical
                                    ? TPlotAxisPainter::layoutYAxis(canvas.painter, canvas.plotRect, axis, canvas.style)
                                    : TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
            QStringList texts;
            for (const auto& label : layout.labels)
                texts << label.text;
            EXPECT_EQ(texts, c.labels) << c.min << " to " << c.max << (vertical ? " vertical" : " horizontal");
            // Labels rounded to too few decimals would repeat, and a set drops repeats, so its
            // size would fall below that of the list.
            QSet<QString> distinct(texts.begin(), texts.end());
            EXPECT_EQ(distinct.size(), texts.size()) << c.max;
        }
    }
}

TEST(PlotAxisLayout, MinusThousandToThousandStartsOneStepBeforeAnchor)
{
    Canvas canvas;
    for (bool vertical : {false, true})
    {
        const TPlotAxis axis = linearAxis(-1000, 1000, 0);
        const auto layout = vertical
                                ? TPlotAxisPainter::layoutYAxis(canvas.painter, canvas.plotRect, axis, canvas.style)
                                : TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
        // The step depends on the maximum alone: 1000 gives 100, although the axis spans 2000
        // units.
        EXPECT_EQ(layout.step, 100.0);
        const QList<double> majors = values(layout, true);
        ASSERT_FALSE(majors.isEmpty());
        EXPECT_EQ(majors.first(), -100.0);
        EXPECT_EQ(majors.last(), 1000.0);
        // One major at -100 and eleven from 0 to 1000.
        EXPECT_EQ(majors.size(), 12);
        // Goes through minor ticks as well, so the stretch below the first major must be free of
        // both kinds.
        for (const auto& tick : layout.ticks)
            EXPECT_GE(tick.value, -100.0) << "no tick between -1000 and -100";
    }
}

TEST(PlotAxisLayout, AnchorAtOrBelowMinimumIsTheFirstTick)
{
    Canvas canvas;
    // The anchor equals the minimum here, so ticks begin at the anchor itself and not one step
    // before it.
    const auto layout = TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect,
                                                      linearAxis(-1000, 1000, -1000), canvas.style);
    EXPECT_EQ(values(layout, true).first(), -1000.0);
}

TEST(PlotAxisLayout, LogAxisLabelsDecadesAndDrawsEightMinorsPerDecade)
{
    Canvas canvas;
    TPlotAxis axis(TPlotAxis::Log10Mode);
    // In logarithmic mode the range is given in decades, so a maximum of 4 stands for 10 to the
    // power of 4 and majors fall on whole numbers.
    axis.setAxisMax(4);
    for (bool vertical : {false, true})
    {
        const auto layout = vertical
                                ? TPlotAxisPainter::layoutYAxis(canvas.painter, canvas.plotRect, axis, canvas.style)
                                : TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
        EXPECT_EQ(layout.step, 1.0);
        EXPECT_EQ(values(layout, true), QList<double>({0, 1, 2, 3, 4}));
        ASSERT_EQ(layout.labels.size(), 5);
        for (int i = 0; i < 5; ++i)
        {
            const auto& label = layout.labels[i];
            EXPECT_EQ(label.text, QStringLiteral("10"));
            EXPECT_EQ(label.exponent, QString::number(i));
            EXPECT_TRUE(label.drawn);
            // The exponent sits right of "10", raised by a quarter of its own height.
            EXPECT_NEAR(label.exponentRect.left(), label.rect.right(), 1.0);
            EXPECT_NEAR(label.exponentRect.top(), label.rect.top() - label.exponentRect.height() / 4, 1.0);
            EXPECT_LT(label.exponentRect.height(), label.rect.height() + 1);
            // Each decade adds one major and eight minors to the list, so the major of decade i is
            // at index i * 9; for i = 2 that is 18.
            const double q = layout.ticks[i * 9].position;
            const double w = label.rect.width();
            if (vertical)
            {
                // On the Y axis the label's rectangle is relative to its origin, left of the plot
                // and level with the tick. On the X axis the rectangle is in image coordinates,
                // which is why the two branches test different values.
                EXPECT_EQ(label.origin, QPointF(60 - 0.5 - 2, q));
                EXPECT_EQ(label.rect.left(), std::trunc(-2 * w / 3));
                EXPECT_EQ(label.rect.bottom(), 0.0);
            }
            else
            {
                // Below the tick's outer end, "10" a third right of the tick so the pair looks centred.
                EXPECT_DOUBLE_EQ(label.rect.left(), q - 2 * w / 3);
                EXPECT_DOUBLE_EQ(label.rect.top(), 211 + 0.5 + 4);
            }
        }
        const QList<double> minors = values(layout, false);
        ASSERT_EQ(minors.size(), 32);
        // The minors of a decade sit at the logarithms of 2 to 9. For d = 1 and k = 3 the index is
        // 9 and the value 1 + log10(3), about 1.477.
        for (int d = 0; d < 4; ++d)
            for (int k = 2; k <= 9; ++k)
                EXPECT_DOUBLE_EQ(minors[d * 8 + k - 2], d + std::log10(k));
    }
}

TEST(PlotAxisLayout, LogMinorsNeedOnlyPositiveCount)
{
    Canvas canvas;
    TPlotAxis axis(TPlotAxis::Log10Mode);
    axis.setAxisMax(4);
    // Only the sign of the count matters on a logarithmic axis: a quarter still gives all 32
    // minors, and zero gives none.
    axis.setNumMinorTicks(0.25);
    EXPECT_EQ(values(TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style), false).size(),
              32);
    axis.setNumMinorTicks(0);
    EXPECT_TRUE(
        values(TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style), false).isEmpty());
    // With a positive count restored, a minor tick length of zero is the only thing left that can
    // suppress the minors.
    canvas.style.minorTickLength = 0;
    axis.setNumMinorTicks(1);
    EXPECT_TRUE(
        values(TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style), false).isEmpty());
}

TEST(PlotAxisLayout, CrowdedXLabelsAreSkippedButTicksStay)
{
    Canvas canvas;
    // Only 60 pixels remain for 262144 units, so majors are about 4.6 pixels apart, too close for
    // five-digit labels. There are 14 of them, from 0 to 260000.
    canvas.plotRect = QRectF(60, 10, 61, 201);
    const auto layout =
        TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, linearAxis(0, 262144), canvas.style);
    EXPECT_EQ(layout.step, 20000.0);
    EXPECT_EQ(values(layout, true).size(), 14);
    ASSERT_EQ(layout.labels.size(), 14);
    EXPECT_EQ(layout.labels[1].text, QStringLiteral("20000"));
    // The edge starts at the screen position of one step before the first tick.
    double previous = 60.5 - 20000.0 * 60 / 262144;
    int skipped = 0;
    for (int i = 0; i < layout.labels.size(); ++i)
    {
        const auto& label = layout.labels[i];
        // A label needs a gap of 5 pixels after the last drawn one, and skipped labels do not move
        // that edge. The edge starts near 55.9, so a label must begin at about 60.9 or later; the
        // "0", centred on 60.5, is therefore skipped too.
        EXPECT_EQ(label.drawn, label.rect.left() >= previous + 5) << label.text.toStdString();
        if (label.drawn)
            previous = label.rect.right();
        else
            ++skipped;
        // Each major is followed by four minors, so label i belongs to the tick at index i * 5.
        EXPECT_DOUBLE_EQ(label.rect.center().x(), layout.ticks[i * 5].position);
        EXPECT_EQ(layout.ticks[i * 5].value, label.value);
    }
    EXPECT_GT(skipped, 0);
}

TEST(PlotAxisLayout, CrowdedYLabelsReadUpwardLeftOfThePlot)
{
    Canvas canvas;
    canvas.plotRect = QRectF(60, 10, 201, 61);
    const auto layout =
        TPlotAxisPainter::layoutYAxis(canvas.painter, canvas.plotRect, linearAxis(0, 262144), canvas.style);
    ASSERT_EQ(layout.labels.size(), 14);
    double previousEdge = 71 - 0.5 + 20000.0 * 60 / 262144; // screen position of one step below 0
    int skipped = 0;
    for (const auto& label : layout.labels)
    {
        // The text is turned by 90 degrees, so its width runs along the screen's vertical and the
        // label reaches from q - w / 2 to q + w / 2.
        const double q = label.origin.y();
        const double w = label.rect.width();
        // Screen Y shrinks as values grow, so the test mirrors the X axis: the lower end must stay
        // 5 pixels above the upper end of the last drawn label.
        EXPECT_EQ(label.drawn, q + w / 2 <= previousEdge - 5) << label.text.toStdString();
        if (label.drawn)
            previousEdge = q - w / 2;
        else
            ++skipped;
        EXPECT_EQ(label.angle, -90.0);
        // Baseline majorOffset + minorTickLength left of the plot area; the text lies left of it.
        EXPECT_DOUBLE_EQ(label.origin.x(), 60 - 0.5 - 2);
        EXPECT_EQ(label.rect.bottom(), 0.0);
        EXPECT_EQ(label.rect.left(), std::trunc(-w / 2));
        // The small tolerance allows for rounding when the rectangle is rotated into screen
        // coordinates.
        EXPECT_LE(label.screenRect.right(), label.origin.x() + 0.001);
    }
    EXPECT_GT(skipped, 0);
}

TEST(PlotAxisLayout, EmptyRangeOrNonPositiveLinearStepDrawsNothing)
{
    struct Range
    {
        double min, max;
    };
    // The first two ranges are empty or reversed. The two starting at -10 have steps of -5 and 0,
    // which could never advance towards the maximum. The last two have no finite maximum to reach.
    for (const Range r : {Range{5, 5}, Range{5, 1}, Range{-10, -5}, Range{-10, 0}, Range{0, NAN}, Range{0, INFINITY}})
    {
        // Created anew for every range, because the painter is ended below before the image is
        // compared.
        Canvas canvas;
        const TPlotAxis axis = linearAxis(r.min, r.max);
        const auto layout = TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
        EXPECT_TRUE(layout.ticks.isEmpty()) << r.min << " " << r.max;
        EXPECT_TRUE(layout.labels.isEmpty());
        // A deep copy taken before drawing, so later painting cannot change the reference image.
        const QImage before = canvas.image.copy();
        TPlotAxisPainter::drawXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
        TPlotAxisPainter::drawYAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
        canvas.painter.end();
        EXPECT_EQ(canvas.image, before);
    }
}

TEST(PlotAxisLayout, AnchorFarBelowTheRangeEndsAtOnce)
{
    Canvas canvas;
    // With a step of 100, walking from -1e15 up to 0 would take ten million million steps. The
    // layout must return without ticks instead of making that walk.
    const auto layout = TPlotAxisPainter::layoutXAxis(canvas.painter, canvas.plotRect,
                                                      linearAxis(0, 1000, -1e15), canvas.style);
    EXPECT_TRUE(layout.ticks.isEmpty());
}

TEST(PlotAxisLayout, DrawingPutsTicksOutsideThePlotAreaAndKeepsThePainter)
{
    Canvas canvas;
    const TPlotAxis axis = linearAxis(0, 1000);
    // Differs from the pen set by Canvas, so the comparison after drawing shows that the caller's
    // own pen is back in place.
    const QPen pen(Qt::black, 3);
    canvas.painter.setPen(pen);
    const QFont font = canvas.painter.font();
    TPlotAxisPainter::drawXAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
    TPlotAxisPainter::drawYAxis(canvas.painter, canvas.plotRect, axis, canvas.style);
    EXPECT_EQ(canvas.painter.pen(), pen);
    EXPECT_EQ(canvas.painter.font(), font);
    canvas.painter.end();

    // The paper is white and the ticks are black, so half of the grey range separates them. On Y,
    // the value 100 lies 20 pixels above 210.5, at 190.5, which is pixel row 190.
    auto dark = [&](int x, int y) { return qGray(canvas.image.pixel(x, y)) < 128; };
    // Tick of 100 on X: pixel column 80, from just below the area's bottom (211) 4 pixels down.
    EXPECT_TRUE(dark(80, 212));
    EXPECT_TRUE(dark(80, 214));
    // Tick of 100 on Y: row 190, left of the area's left (60).
    EXPECT_TRUE(dark(57, 190));
    // Nothing inside the plot area.
    for (int y = 11; y < 210; ++y)
        for (int x = 61; x < 260; ++x)
            ASSERT_FALSE(dark(x, y)) << x << "," << y;
}
