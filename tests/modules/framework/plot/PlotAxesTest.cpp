/*
 * Tests TKrelAxes32 both as arithmetic and as drawing. The arithmetic tests set bounds, position,
 * inversion or log mode and then compare labels, formatted values and conversions between values
 * and pixels. The drawing tests render an axis or its grid onto a light background and search
 * chosen rows or columns for pure black pixels, so their expected numbers depend on the zone given
 * to the axis.
 */
#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vcl;

namespace
{
// An axis drawn alone into a white image of its zone.
QImage DrawAlone(TKrelAxes32& axis, TPositionAxe position, const TRect& zone, int width, int height)
{
    axis.Position = position;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(image);
    axis.DrawAxis(canvas, zone, clWhite, true);
    return image;
}

// The match is exact, so a grey or blended pixel does not count as drawn.
bool Black(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y)) == QColor(Qt::black);
}
} // namespace

TEST(PlotAxes, DecadesOfTheLogRange)
{
    struct Case
    {
        long double min, max;
        double minExponent, maxExponent;
        int decades;
    };
    // The top exponent is rounded up: 5000 lies between 10^3 and 10^4 and gives 4. A minimum of 2
    // starts at -1, so that range spans 4 - (-1) = 5 decades.
    const Case cases[] = {{1, 1000, 0, 3, 3}, {1, 1e4L, 0, 4, 4}, {2, 5000, -1, 4, 5}, {0.5L, 10, -1, 1, 2}};
    for (const Case& c : cases)
    {
        TKrelAxes32 axis;
        axis.SetLogMin(c.min);
        axis.SetLogMax(c.max);
        EXPECT_EQ(axis.MinExponent(), c.minExponent) << double(c.min);
        EXPECT_EQ(axis.MaxExponent(), c.maxExponent) << double(c.max);
        EXPECT_EQ(axis.Decades(), c.decades) << double(c.min) << " " << double(c.max);
    }
    TKrelAxes32 left;
    left.SetLogMin(2);
    left.SetLogMax(5000);
    left.SetLogarithmic(true);
    left.Position = Gauche;
    QStringList labels;
    // The bound is inclusive because five decades have six ends, hence six labels.
    for (int i = 0; i <= left.Decades(); ++i)
        labels << left.TickLabel(i);
    EXPECT_EQ(labels, (QStringList{"10e4", "10e3", "10e2", "10e1", "10e0", "10e-1"})) << "from the top";

    TKrelAxes32 fromTwo;
    fromTwo.SetLogMin(2);
    fromTwo.SetLogMax(1000);
    fromTwo.SetLogarithmic(true);
    EXPECT_NEAR(double(fromTwo.GetMinValue()), 0.1, 1e-15) << "LogMin 2 starts at 10^-1";
}

TEST(PlotAxes, LogLabelsFromTheLeftAndMinorTicksAtTwoToNine)
{
    TKrelAxes32 axis;
    axis.SetLogMin(1);
    axis.SetLogMax(1000);
    axis.SetLogarithmic(true);
    axis.Position = Bas;
    const QStringList labels{axis.TickLabel(0), axis.TickLabel(1), axis.TickLabel(2), axis.TickLabel(3)};
    EXPECT_EQ(labels, (QStringList{"10e0", "10e1", "10e2", "10e3"}));

    // Three decades over 300 pixels make 100 pixels per decade. The image is one pixel wider than
    // the zone so that the last major tick at x = 300 can be read.
    const QImage image = DrawAlone(axis, Bas, {0, 0, 300, 60}, 301, 60);
    // Row 2 crosses both kinds of tick but row 5 only the longer major ones, so black at 2 and not
    // at 5 singles out a minor tick.
    std::vector<int> minor;
    for (int x = 0; x < 300; ++x)
        if (Black(image, x, 2) && !Black(image, x, 5))
            minor.push_back(x);
    std::vector<int> expected;
    // Factors 1 and 10 are left out because major ticks stand there. For k = 2 in the first
    // decade, log10(2) * 100 = 30.1 gives x = 30.
    for (int d = 0; d < 3; ++d)
        for (int k = 2; k <= 9; ++k)
            expected.push_back(int(std::lround((std::log10(k) + d) * 100)));
    EXPECT_EQ(minor, expected);
    for (int x : {0, 100, 200, 300})
        EXPECT_TRUE(Black(image, x, 5)) << "major tick at " << x;
}

TEST(PlotAxes, LabelsCountFromTheEndTheirPlaceAndInversionGive)
{
    struct Case
    {
        const char* what;
        TPositionAxe position;
        bool inverse;
        const char* first; // TickLabel(0): left end, or top end
        const char* last;
    };
    const Case cases[] = {
        {"bottom axis", Bas, false, "   0", " 100"},
        {"inverted bottom axis counts down from the left", Bas, true, " 100", "   0"},
        {"left axis", Gauche, false, " 100", "   0"},
        {"inverted left axis counts up from the top", Gauche, true, "   0", " 100"},
    };
    for (const Case& c : cases)
    {
        TKrelAxes32 axis;
        axis.LinMax = 100;
        axis.SetMax(100);
        axis.Position = c.position;
        axis.SetAxeInverse(c.inverse);
        EXPECT_EQ(axis.TickLabel(0), QString::fromLatin1(c.first)) << c.what;
        // Index 10 is the far end because the tick count is left at its default. Labels are
        // padded, so both ends have four characters.
        EXPECT_EQ(axis.TickLabel(10), QString::fromLatin1(c.last)) << c.what;
    }
}

TEST(PlotAxes, BoundsKeepMinimumBelowMaximumAndReportOnce)
{
    TKrelAxes32 axis;
    axis.SetMin(10);
    int reports = 0;
    long double reportedMax = 0;
    axis.OnBornesChange = [&](TKrelComponent*, long double, long double max) {
        ++reports;
        reportedMax = max;
    };
    // A maximum of 5 would fall below the minimum of 10, so it becomes 10 + 1 = 11. The callback
    // must receive this corrected value, not the requested one.
    axis.SetMax(5);
    EXPECT_EQ(double(axis.Max()), 11.0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(double(reportedMax), 11.0);
    axis.SetMax(11);
    EXPECT_EQ(reports, 1) << "unchanged";
    // 20 would pass the maximum of 11; the minimum ends at 10, one below it.
    axis.SetMin(20);
    EXPECT_EQ(double(axis.Min()), 10.0);
}

TEST(PlotAxes, FormatsValuesAsWideAsTheMaximum)
{
    TKrelAxes32 axis;
    axis.SetMax(4096);
    axis.SetDecimales(1);
    EXPECT_EQ(axis.FormatValue(12.34L), " 12.3");
    // The callback is applied before rounding: 12.34 * 2 = 24.68, printed as 24.7.
    axis.OnGetValue = [](long double v) { return v * 2; };
    EXPECT_EQ(axis.FormatValue(12.34L), " 24.7");
    // A NaN from the callback has no digits to show, so a fixed placeholder replaces the number.
    axis.OnGetValue = [](long double) { return std::nanl(""); };
    EXPECT_EQ(axis.FormatValue(1), "???");
}

TEST(PlotAxes, InvisibleAxisDrawsItsLineAndReservesTenPixels)
{
    TKrelAxes32 axis;
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas measure(scratch);
    EXPECT_GT(axis.MeasureExtent(measure), 10);
    axis.SetVisible(false);
    EXPECT_EQ(axis.MeasureExtent(measure), 10);
    const QImage image = DrawAlone(axis, Bas, {0, 0, 200, 40}, 201, 40);
    EXPECT_TRUE(Black(image, 50, 0)) << "the axis line";
    // Column 0 is where the first tick would stand; row 0 is skipped because it holds the axis
    // line.
    for (int y = 1; y < 40; ++y)
        EXPECT_FALSE(Black(image, 0, y)) << "no tick or label at row " << y;
}

// The two refusals differ: inverting a log axis is silently ignored, while switching an inverted
// axis to log throws. The throw must leave both settings as they were and send no OnChange.
TEST(PlotAxes, LogAndInversionRefuseEachOther)
{
    TKrelAxes32 log;
    log.SetLogarithmic(true);
    log.SetAxeInverse(true);
    EXPECT_FALSE(log.AxeInverse());

    TKrelAxes32 inverted;
    inverted.SetAxeInverse(true);
    int changes = 0;
    // Attached after SetAxeInverse, so that only the refused call could raise the count.
    inverted.OnChange = [&](TKrelComponent*) { ++changes; };
    try
    {
        inverted.SetLogarithmic(true);
        FAIL() << "no exception";
    }
    catch (const EKrelAxis& error)
    {
        EXPECT_EQ(error.Message(), QString::fromUtf8("L'axe ne doit pas être inversé en log"));
        // 0xEA is the single Latin-1 byte for ê, which takes two bytes in UTF-8.
        EXPECT_TRUE(error.Latin1().contains('\xEA'));
    }
    EXPECT_FALSE(inverted.Logarithmic());
    EXPECT_TRUE(inverted.AxeInverse());
    EXPECT_EQ(changes, 0);
    EXPECT_NO_THROW(inverted.SetLogarithmic(false));
}

TEST(PlotAxes, MapsValuesToPixelsBothWays)
{
    struct Case
    {
        const char* what;
        TPositionAxe position;
        bool inverse;
        bool log;
        long double value;
        int pixel;
    };
    const TRect area{50, 20, 250, 120};
    // The area is 200 wide and 100 high. On the default linear range 1024 lies a quarter of the
    // way: 50 + 50 = 100 along the bottom, 120 - 25 = 95 on the left, as pixel rows grow
    // downwards. In log, 100 is two of four decades, so 50 + 100 = 150.
    const Case cases[] = {
        {"bottom", Bas, false, false, 1024, 100},
        {"bottom inverted", Bas, true, false, 1024, 200},
        {"left", Gauche, false, false, 1024, 95},
        {"left inverted", Gauche, true, false, 1024, 45},
        {"log bottom", Bas, false, true, 100, 150},
        {"log left", Gauche, false, true, 10, 95},
    };
    for (const Case& c : cases)
    {
        TKrelAxes32 axis;
        axis.Position = c.position;
        axis.SetLogMin(1);
        axis.SetLogMax(1e4L);
        axis.SetAxeInverse(c.inverse);
        // Inversion is set first, yet this cannot throw, since no case asks for both.
        axis.SetLogarithmic(c.log);
        EXPECT_EQ(axis.ValueToPixel(area, c.value), c.pixel) << c.what;
        // A pixel covers a span of values, so the way back is approximate. In log the tolerance is
        // relative, because that span grows with the value.
        EXPECT_NEAR(double(axis.PixelToValue(area, c.pixel)), double(c.value), c.log ? double(c.value) * 0.05 : 25)
            << c.what;
    }
}

TEST(PlotAxes, EmptyRangeAndNoDecadesGiveFinitePixels)
{
    const TRect area{10, 10, 110, 110};
    TKrelAxes32 flat;
    // Equal bounds leave a span of zero to divide by; every value must then map to the low edge,
    // which is the left end or, on a left axis, the bottom.
    flat.LinMin = 5;
    flat.LinMax = 5;
    flat.Position = Bas;
    EXPECT_EQ(flat.ValueToPixel(area, 7), 10) << "the low edge";
    flat.Position = Gauche;
    EXPECT_EQ(flat.ValueToPixel(area, 7), 110);
    flat.Position = Bas;
    // Here the area has no width either, so neither span can serve as a divisor.
    EXPECT_TRUE(std::isfinite(double(flat.PixelToValue({10, 10, 10, 10}, 30))));

    TKrelAxes32 none;
    none.SetLogMin(10);
    none.SetLogMax(10);
    none.SetLogarithmic(true);
    EXPECT_EQ(none.Decades(), 0);
    EXPECT_EQ(none.TickLabel(0), "10e1");
    EXPECT_TRUE(std::isfinite(none.ValueToPixelFloat(area, 10)));
    const QImage image = DrawAlone(none, Bas, {0, 0, 200, 60}, 201, 60);
    int ticks = 0;
    for (int x = 0; x < 200; ++x)
        ticks += Black(image, x, 5);
    EXPECT_EQ(ticks, 1) << "one tick";

    // No pixel is read here; the histogram point only has to be drawn to the end with the y
    // maximum at 0.
    TSmallPlot plot(100, 100, 100, 100);
    plot.y.LinMax = 0;
    plot.curve.Fast = false;
    plot.curve.Marker.Style = msHisto;
    plot.curve.AddPoint(false, false, clRed, 50, 3);
    plot.graph.ClearBitmap();
    EXPECT_NO_FATAL_FAILURE(plot.DrawAll());
}

TEST(PlotAxes, GridOfALeftAxisIncludesTheTopEdgeNotTheBottom)
{
    TKrelGraph32 graph;
    TKrelAxes32 axis;
    axis.SetTickCount(4);
    graph.SetAxeY1(&axis);
    const TRect area{20, 10, 120, 110};
    graph.SetArea(area);
    graph.ClearBitmap();
    {
        // The inner block ends the canvas before the background is read.
        TCanvas canvas(graph.Background());
        axis.DrawGrid(canvas, area, clWhite, true);
    }
    std::vector<int> rows;
    for (int y = 0; y <= 100; ++y)
        if (QColor(graph.Background().pixel(50, y)) == QColor(Qt::black))
            rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{0, 25, 50, 75}));
}

TEST(PlotAxes, ColourCarriesFontsThatFollowedIt)
{
    TKrelAxes32 axis;
    TFont red = axis.FontTitre();
    red.Color = clRed;
    axis.SetFontTitre(red);
    // The graduation font still had the axis colour and changes with it; the title font was given
    // its own red and must keep it.
    axis.SetColor(0x008000);
    EXPECT_EQ(axis.FontGrad().Color, 0x008000);
    EXPECT_EQ(axis.FontTitre().Color, clRed);
}
