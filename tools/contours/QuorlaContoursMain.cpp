// quorla_contours: the contour plotter's grid, levels and lines for given or generated events, as JSON,
// for checks that recompute them independently.
#include "kit/TToolPlatform.h"
#include "model/TRunItem.h"
#include "plots/TContourPlotter.h"
#include "plots/TPlotBase.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <random>
#include <vector>

namespace
{
const char kUsage[] =
    "usage: quorla_contours [--sigma S] [--levels N] [--range R] [--write-events FILE]\n"
    "                       (--events FILE | --generate COUNT SEED)\n"
    "\n"
    "Shows the events on a contour plot of the parameters \"X\" and \"Y\", both of range R (default\n"
    "1024), and prints the plot's contours as JSON: the range the grid covers, the sigma and level count the\n"
    "plot uses (S and N are stored as a plot document would store them: any number, \"nan\" included;\n"
    "without them the defaults), the grid's maximum, and each level with its line segments [x1, y1, x2, y2]\n"
    "in data coordinates. --events reads \"x y\" lines; --generate makes COUNT events of three clouds from\n"
    "the seed; --write-events writes the events shown, one \"x y\" line each, exactly as 32-bit floats.\n"
    "\n"
    "Exit status: 0 printed, 1 an input could not be read or an output written, 2 usage.\n";

// "X" and "Y" over 0 .. range, one event per pair.
class TPointRun : public TRunItem
{
public:
    // Lays the pairs out as the base class's event table: two 32-bit floats per event, x first, 8
    // bytes in all. The vector must hold an even number of values.
    TPointRun(const std::vector<float>& xy, double range)
    {
        for (const char* name : {"X", "Y"})
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = range;
            // Both values use the list's size before the append: X gets index 0 and offset 0, Y
            // gets index 1 and offset 4.
            info.sourceIndex = int16_t(mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mEventSize = 8;
        // This constructor copies the bytes, so the vector need not outlive the run. Three events
        // are six floats, 24 bytes, and give an event count of 3.
        mEvents = QByteArray(reinterpret_cast<const char*>(xy.data()), qsizetype(xy.size() * sizeof(float)));
        mEventCount = int(xy.size() / 2);
    }
};

// Appends to xy and stops at the first bad line, leaving the pairs before it in place. A file
// without events succeeds and adds nothing.
bool readEvents(const QString& path, std::vector<float>& xy, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        error = QStringLiteral("cannot read ") + path;
        return false;
    }
    int number = 0;
    while (!file.atEnd())
    {
        ++number;
        // simplified turns tabs and runs of blanks into single blanks and drops the line end, so
        // one split is enough: "  3 \t 4" gives "3" and "4".
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        // Splitting an empty line gives one empty field, not an empty list. Blank lines are
        // skipped but still counted, so the number in an error matches the file.
        if (fields.size() == 1 && fields[0].isEmpty())
            continue;
        bool okX = false, okY = false;
        const double x = fields.value(0).toDouble(&okX);
        // value returns an empty field when there is no second one, which then fails to convert; a
        // line with one number is reported without reading past the list.
        const double y = fields.value(1).toDouble(&okY);
        if (fields.size() != 2 || !okX || !okY)
        {
            error = QStringLiteral("%1:%2: expected \"x y\"").arg(path).arg(number);
            return false;
        }
        xy.push_back(float(x));
        xy.push_back(float(y));
    }
    return true;
}

// Three clouds of different spread and weight over the middle of the range, some events beyond it.
std::vector<float> generateEvents(int count, unsigned seed, double range)
{
    // The standard fixes this generator's sequence but not how the distributions use it, so one
    // seed can give different events with another standard library. Use --write-events to carry
    // the same events elsewhere.
    std::mt19937 random(seed);
    struct Cloud
    {
        double x, y, sx, sy;
    };
    // Centres and spreads are fractions of the range: with 1024 the first cloud is centred at
    // 307.2 on both axes, with spreads of 51.2 in x and 71.68 in y.
    const Cloud clouds[] = {{0.3, 0.3, 0.05, 0.07}, {0.65, 0.55, 0.09, 0.05}, {0.45, 0.8, 0.03, 0.03}};
    // The weights give 60, 30 and 10 percent of the events on average. The drawn number indexes
    // clouds, so there must be one weight per cloud.
    std::discrete_distribution<int> pick({6, 3, 1});
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<float> xy;
    xy.reserve(size_t(count) * 2);
    for (int e = 0; e < count; ++e)
    {
        const Cloud& c = clouds[pick(random)];
        // Cloud, x, y is the order of the random draws. They stay in separate statements because
        // swapping them would change the events of every seed.
        xy.push_back(float(range * (c.x + c.sx * unit(random))));
        xy.push_back(float(range * (c.y + c.sy * unit(random))));
    }
    return xy;
}

bool writeEvents(const QString& path, const std::vector<float>& xy)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // Nine significant digits bring back any 32-bit float unchanged. The default of six would
    // write 307.200043 as 307.2, which reads back as a different float.
    out.setRealNumberPrecision(9);
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        out << double(xy[i]) << ' ' << double(xy[i + 1]) << '\n';
    // Text still in the stream's buffer has not met a write error yet, so it is flushed before the
    // status is asked.
    out.flush();
    return out.status() == QTextStream::Ok;
}
} // namespace

int main(int argc, char** argv)
{
    // Comes before the QApplication, which loads its platform plugin while it is constructed.
    chooseToolPlatform();
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    // An invalid QVariant means the option was not given. No number could mark that, since even
    // "nan" is a value to pass on.
    QVariant sigma, levels;
    double range = 1024.0;
    QString eventsPath, writePath;
    int count = -1;
    unsigned seed = 0;
    bool usage = false;
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h")))
    {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    for (int i = 0; i < arguments.size() && !usage; ++i)
    {
        const QString& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Options that take text keep this value; the numeric ones overwrite it with the result of
        // their conversion. An option that lacks its value matches no branch and ends in the last
        // else.
        bool ok = hasValue;
        if (option == QLatin1String("--sigma") && hasValue)
            sigma = arguments[++i].toDouble(&ok);
        else if (option == QLatin1String("--levels") && hasValue)
            levels = arguments[++i].toDouble(&ok);
        else if (option == QLatin1String("--range") && hasValue)
            range = arguments[++i].toDouble(&ok);
        else if (option == QLatin1String("--events") && hasValue)
            eventsPath = arguments[++i];
        else if (option == QLatin1String("--write-events") && hasValue)
            writePath = arguments[++i];
        else if (option == QLatin1String("--generate") && i + 2 < arguments.size())
        {
            bool okSeed = false;
            count = arguments[++i].toInt(&ok);
            seed = arguments[++i].toUInt(&okSeed);
            ok = ok && okSeed && count >= 0;
        }
        else
            ok = false;
        usage = !ok;
    }
    // Exactly one source of events is required: the two tests are equal when both or neither were
    // given. The negated comparison also refuses a range of "nan", which "range <= 0.0" would let
    // through.
    if (usage || eventsPath.isEmpty() == (count < 0) || !(range > 0.0))
    {
        err << kUsage;
        return 2;
    }

    std::vector<float> xy;
    QString error;
    if (count >= 0)
        xy = generateEvents(count, seed, range);
    else if (!readEvents(eventsPath, xy, error))
    {
        err << error << '\n';
        return 1;
    }
    if (!writePath.isEmpty() && !writeEvents(writePath, xy))
    {
        err << "cannot write " << writePath << '\n';
        return 1;
    }

    TPointRun run(xy, range);
    TPlotBase plot;
    plot.setPlotter(plot.createPlotter(QStringLiteral("contourPlot")), false);
    auto* plotter = qobject_cast<TContourPlotter*>(plot.plotter());
    if (!plotter)
    {
        err << "no contour plotter\n";
        return 1;
    }
    plot.resize(400, 400);
    plot.slotSetBaseGroupItem(&run);
    plot.setXParameter(QStringLiteral("X"));
    plot.setYParameter(QStringLiteral("Y"));
    // Set only when given, so the plotter's own defaults stay in force otherwise.
    if (sigma.isValid())
        plot.setPlotProperty(QStringLiteral("contourPlot.smoothing"), sigma);
    if (levels.isValid())
        plot.setPlotProperty(QStringLiteral("contourPlot.numLevels"), levels);

    const TContourGrid grid = plotter->computeGrid();
    QJsonArray levelsJson;
    // The level count is asked of the plotter, not taken from the option, so the lines and the
    // printed numLevels follow what the plot really uses.
    for (const TContourLevel& level : grid.contourLevels(plotter->numLevels()))
    {
        QJsonArray segments;
        for (const QLineF& line : level.lines)
            segments.append(QJsonArray {line.x1(), line.y1(), line.x2(), line.y2()});
        levelsJson.append(QJsonObject {{"level", level.level}, {"segments", segments}});
    }
    const QJsonObject result{
        {"range",
         QJsonObject{{"left", grid.left}, {"right", grid.right}, {"bottom", grid.bottom}, {"top", grid.top}}},
        {"events", run.eventCount()},
        {"sigma", grid.sigma},
        {"numLevels", plotter->numLevels()},
        {"maximum", grid.maximum},
        {"levels", levelsJson}};
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    // The plot lets go of the run while both still exist; the run is a local of main, not an
    // object the plot may keep.
    plot.slotSetBaseGroupItem(nullptr);
    return 0;
}
