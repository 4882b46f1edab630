// Draws generated curves with the fast drawing and writes, per case, the image (PPM) and the points and
// axes it was drawn from (CSV), for tests/tools/plot_pixels_check.py.
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <random>

namespace
{
struct AxisSetting
{
    bool log;
    long double min, max; // LinMin, LinMax or LogMin, LogMax
};

struct Case
{
    const char* name;
    AxisSetting x, y;
    int size;
    int points;
};

// Sets the ends of one scale only, logarithmic or linear, and leaves the other at its defaults.
void SetUp(TKrelAxes32& axis, const AxisSetting& setting)
{
    axis.SetVisibleGrid(false);
    if (setting.log)
    {
        axis.SetLogMin(setting.min);
        axis.SetLogMax(setting.max);
        axis.SetLogarithmic(true);
    }
    else
    {
        axis.LinMin = setting.min;
        axis.LinMax = setting.max;
    }
}

long double Draw(std::mt19937_64& random, const AxisSetting& setting)
{
    // Mostly inside, some outside, some on the ends.
    std::uniform_real_distribution<double> u(0, 1);
    const double roll = u(random);
    // On a logarithmic axis the draw is made in decades, as the curve takes exponents: 1 to 1e4
    // becomes 0 to 4.
    const long double lo = setting.log ? std::log10(double(setting.min)) : setting.min;
    const long double hi = setting.log ? std::log10(double(setting.max)) : setting.max;
    if (roll < 0.03)
        return lo;
    if (roll < 0.06)
        return hi;
    const long double span = hi - lo;
    // The range is widened by a tenth on both sides: 0 to 4096 gives values from -409.6 to 4505.6,
    // so about one in six falls outside.
    return lo - 0.1L * span + (long double)u(random) * 1.2L * span;
}

bool WriteCase(const Case& c, const QString& folder, std::mt19937_64& random)
{
    TKrelGraph32 graph;
    TKrelAxes32 x, y;
    SetUp(x, c.x);
    SetUp(y, c.y);
    graph.SetAxeX1(&x);
    graph.SetAxeY1(&y);
    // An area of 800 by 800 pixels away from the image's corner, so the drawing has to add the
    // offset 37, 12.
    graph.SetArea({37, 12, 837, 812});
    TKrelCourbe32 curve;
    curve.SetGraph(&graph);
    curve.PenCourbe.Style = Vcl::psClear;
    curve.Marker.Size = uint8_t(c.size);
    std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
    for (int i = 0; i < c.points; ++i)
    {
        // X and Y are drawn in statements of their own, which fixes the order in which the
        // generator is used.
        const long double vx = Draw(random, c.x);
        const long double vy = Draw(random, c.y);
        if (c.x.log && c.y.log)
            curve.AddLogPoint(colour(random), vx, vy);
        else
            curve.AddPoint(c.x.log, c.y.log, colour(random), vx, vy);
    }
    graph.ClearBitmap();
    {
        // The block ends the canvas before the image is saved.
        Vcl::TCanvas canvas(graph.Background());
        curve.FastDrawAll(canvas, graph.Area(), false);
    }
    if (!graph.Background().save(folder + QStringLiteral("/%1.ppm").arg(QLatin1String(c.name)), "PPM"))
        return false;
    QFile file(folder + QStringLiteral("/%1.csv").arg(QLatin1String(c.name)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto number = [](long double v) {
        char text[64];
        // 21 significant digits are enough to read an 80-bit long double back exactly.
        std::snprintf(text, sizeof text, "%.21Lg", v);
        return QString::fromLatin1(text);
    };
    QTextStream out(&file);
    const auto axisLine = [&](const char* name, const AxisSetting& setting) {
        out << name << ',' << (setting.log ? 1 : 0) << ',' << number(setting.min) << ',' << number(setting.max) << '\n';
    };
    axisLine("x", c.x);
    axisLine("y", c.y);
    out << "area," << graph.Area().Width() << ',' << graph.Area().Height() << '\n';
    out << "size," << c.size << '\n';
    const TDataXY& data = curve.Data();
    // Written as the curve holds them, not as they were drawn: X, Y, the two raw values and the
    // tag, which is the colour.
    for (int i = 0; i < data.Count(); ++i)
        out << "p," << number(data.GetX(i)) << ',' << number(data.GetY(i)) << ',' << number(data.GetRawX(i)) << ','
            << number(data.GetRawY(i)) << ',' << data.GetTag(i) << '\n';
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is made, as Qt chooses its platform there; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::printf("usage: plot_pixels_writer FOLDER\nWrites the plot package's pictures of known points, and "
                    "what each pixel should hold, into FOLDER.\n");
        return 0;
    }
    // A leading dash is taken for an unknown option, not for a folder. Wrong usage returns 2, a
    // failed write 1.
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: plot_pixels_writer FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const Case cases[] = {
        {"linear", {false, 0, 4096}, {false, 0, 4096}, 1, 20000},
        {"loglog", {true, 1, 1e4L}, {true, 1, 1e4L}, 1, 10000},
        {"loglog_squares", {true, 2, 5000}, {true, 1, 1000}, 2, 3000},
        {"linlog_squares", {false, 100, 1124}, {true, 1, 1e5L}, 5, 3000},
    };
    // One generator with a fixed seed runs through the cases in order, so changing a case's number
    // of points changes the points of those after it.
    std::mt19937_64 random(74);
    for (const Case& c : cases)
        if (!WriteCase(c, folder, random))
        {
            std::fprintf(stderr, "cannot write case %s\n", c.name);
            return 1;
        }
    return 0;
}
