// quorla_plotsnap [--fcs FILE] OUT_DIR: renders dot plots of a run to PNG files with a JSON description of
// their geometry (plot rectangle, mapping, ticks and tick labels, texts), for checks that recompute them.
// quorla_plotsnap --kinds [--events N] OUT_DIR: every plot kind of generated wells, with what the checks of
// their pixels need.
#include "platform/ZarvoHelp.h"
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TContourPlotter.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotAxisPainter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRegion.h"
#include "plots/TThresholdRegionAdapter.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace
{
// Serves both a request for help and wrong arguments; the latter print it to standard error and
// end with status 2.
const char kUsage[] =
    "usage: quorla_plotsnap [--fcs FILE] OUT_DIR\n"
    "       quorla_plotsnap --kinds [--events N] OUT_DIR\n"
    "\n"
    "Renders dot plots of the first run of the FCS file (without --fcs, of a file of 20,000 events of the\n"
    "generator's cell populations) in several sizes and fonts, on linear and logarithmic axes, as\n"
    "OUT_DIR/plot-NN.png, and describes each in OUT_DIR/plots.json: widget size, fonts and their line\n"
    "heights, frame and tick widths, plot rectangle, label bands, mapping, axis ranges, every tick and tick\n"
    "label drawn (with the label's measured text width), the title and the axis label texts.\n"
    "\n"
    "With --kinds, writes five generated wells A01 to A05 of N events each (default 1,000,000; threshold on\n"
    "FSC-HLin at 300) as OUT_DIR/well-A0n.fcs and renders a dot, contour, heat and 3-D plot of A01's\n"
    "FSC-HLin and SSC-HLin, its GRN-B-HLin histogram alone and with A02 to A04 overlaid, and the histogram\n"
    "of A05, whose GRN-B-HLin values fill bins 40 to 199 equally, as\n"
    "OUT_DIR/<kind>.png, described in OUT_DIR/kinds.json: plot rectangle, mapping, axes, tool bar, "
    "threshold\n"
    "line, the histogram's counts, scale and overlay layers in visual order, the contour levels.\n"
    "\n"
    "Exit status: 0 written, 1 an input could not be read or an output written, 2 usage.\n";

// Scatter and two fluorescence channels of the generator's populations, each event a population's median
// height spread log-normally, and a time in steps; written by the event store's own FCS writer.
// Each well scales the populations' medians by its own factor; with a trigger the data set names its
// threshold ("$TR" as the instrument writes it).
struct Generated
{
    int events = 20000;
    // A fixed seed makes the same build write the same events each time, so pictures of different
    // runs of the tool can be compared.
    unsigned seed = 20261218;
    double medianFactor = 1.0;
    // Left empty, the data set gets no $TR keyword at all.
    QByteArray trigger;
    // GRN-B-HLin at the middles of bins 40 to 199 of the 256 over its range in turn: equal bins.
    bool equalBins = false;
};

// Works in two stages: a minimal FCS file is written by hand, then the event store fills its
// memory with events and writes them into that file through CZarvoFCSFile. On failure the reason
// is left in error and the file may remain half made.
bool writeGeneratedFile(const QString& path, QString& error, const Generated& generated = Generated())
{
    const char* const channels[] = {"FSC", "SSC", "GRN", "RED"};
    const char* const names[] = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "RED-B-HLin"};
    const char* const longNames[] = {"Forward Scatter (FSC-HLin)", "Side Scatter (SSC-HLin)",
                                     "Green Fluorescence (GRN-B-HLin)", "Red Fluorescence (RED-B-HLin)"};
    // The four channels and Time, which is column 4 of each row.
    constexpr int kParameters = 5;
    const int kEvents = generated.events;
    {
        // An empty data set whose HEADER the writer completes.
        QFile out(path);
        // The first character of an FCS text segment sets its delimiter, here a slash, so no
        // keyword or value written below may hold one.
        QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(kParameters) + "/";
        if (!generated.trigger.isEmpty())
            text += "$TR/" + generated.trigger + "/";
        // FCS header offsets are eight characters wide and right-justified: 58 becomes six spaces
        // and "58".
        auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(8, ' '); };
        // The version with its padding takes 10 bytes and the six offsets 6 x 8 = 48, so the text
        // starts at byte 58. Its last byte is 58 + size - 1, hence 57 + size. The four zeros stand
        // for the data and analysis segments, which do not exist yet.
        const QByteArray header = "FCS3.0    " + field(58) + field(57 + text.size()) + field(0) + field(0) +
                                  field(0) + field(0) + text;
        if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size())
        {
            error = QStringLiteral("cannot write ") + path;
            return false;
        }
    }
    // The block above has closed its file by now, so the header is written out before the same
    // path is opened again for update.
    CZarvoEventRepository events(false);
    events.SetPoolSize(kEvents);
    events.Create(kParameters, false);
    // The values made below are meant for this scale: they are clamped to 9999, and the equal bins
    // divide 10000.
    events.SetLinearScale(10000);
    for (int p = 0; p < 4; ++p)
        events.SetParameterName(p, QString::fromLatin1(longNames[p]), QString::fromLatin1(names[p]), false,
                                false);
    events.SetParameterName(4, QStringLiteral("Time"), QStringLiteral("Time"), false, false);

    const std::vector<ZarvoRawGenerator::Population> populations = ZarvoRawGenerator::DefaultPopulations();
    // The weights need not add up to 1, because the draw below runs from 0 to their actual sum.
    double total = 0;
    for (const auto& population : populations)
        total += population.weight;
    std::mt19937 random(generated.seed);
    std::uniform_real_distribution<double> pick(0.0, total);
    // The spread is in decades: one standard deviation multiplies or divides a height by 10^0.18,
    // about 1.5.
    std::normal_distribution<double> spread(0.0, 0.18);
    float* row = nullptr;
    // CreateEventA points row at the new event's values, and a nonzero result ends the loop.
    for (int e = 0; e < kEvents && events.CreateEventA(row) == 0; ++e)
    {
        // Picks a population in proportion to its weight by walking down the list. With weights
        // 0.5, 0.3 and 0.2, a draw of 0.6 exceeds 0.5, leaves 0.1 and stops at the second. The
        // bound on p lets the last population take whatever rounding leaves over.
        double chosen = pick(random);
        size_t p = 0;
        while (p + 1 < populations.size() && chosen > populations[p].weight)
            chosen -= populations[p++].weight;
        for (int c = 0; c < 4; ++c)
        {
            // A population without a height for the channel gets a median of 1000.
            const double median =
                populations[p].medianHeights.value(QString::fromLatin1(channels[c]), 1000.0) *
                generated.medianFactor;
            // 2.302585 is the natural logarithm of 10, so the factor is 10 to the power of the
            // spread: a median of 1000 with a spread of 0.18 gives about 1514. The clamp keeps
            // values positive, as a logarithmic axis needs, and below the scale of 10000.
            row[c] = float(std::clamp(median * std::exp(spread(random) * 2.302585), 1.0, 9999.0));
        }
        // Event 0 gets 40.5 x 10000 / 255, about 1588, and event 159 gets 199.5 x 10000 / 255,
        // about 7824; then the cycle repeats. 1,000,000 events make exactly 6250 rounds, while a
        // count that is no multiple of 160 leaves some bins one event higher. Replacing the value
        // after the random draws keeps the other channels as they would be without it.
        if (generated.equalBins)
            row[2] = float((40 + e % 160 + 0.5) * 10000.0 / 255.0);
        // Integer division: twenty events in a row share one time step.
        row[4] = float(e / 20);
    }
    CZarvoFCSFile file;
    // The file is opened for update because it already holds the header and text written above.
    if (file.Open(path, ZarvoUpdate) != 0 || events.WriteEventsFCS(&file) != 0)
    {
        error = QStringLiteral("the event store could not write ") + path;
        return false;
    }
    return true;
}

// One picture to take: the widget's size in pixels, the font's point size and the parameters of
// its axes.
struct Shot
{
    int width;
    int height;
    int pointSize;
    QString xParameter;
    QString yParameter;
};

// The last two numbers are width and height, not the right and bottom edges.
QJsonArray rectJson(const QRectF& r)
{
    return QJsonArray{r.left(), r.top(), r.width(), r.height()};
}

// The heights are measured here because they depend on the font actually found on the machine,
// which the point size alone does not tell.
QJsonObject fontJson(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QJsonObject{{"family", font.family()},
                       {"pointSize", font.pointSizeF()},
                       {"lineHeight", metrics.height()},
                       {"zeroHeight", metrics.boundingRect(QStringLiteral("0")).height()}};
}

// Any mode other than Log10Mode is reported as linear.
QJsonObject axisJson(const TPlotAxis& axis)
{
    return QJsonObject{{"mode", axis.mode() == TPlotAxis::Log10Mode ? "log" : "linear"},
                       {"min", axis.axisMin()},
                       {"max", axis.axisMax()},
                       {"anchor", axis.anchorPoint()},
                       {"majorTickInterval", axis.majorTickInterval()},
                       {"numMinorTicks", axis.numMinorTicks()}};
}

// Lists the labels the layout left undrawn as well, with drawn false, so that a check can tell a
// label left out on purpose from one that is missing.
QJsonObject layoutJson(const TPlotAxisPainter::Layout& layout)
{
    QJsonArray ticks;
    for (const auto& tick : layout.ticks)
        ticks.append(QJsonObject{{"value", tick.value}, {"position", tick.position}, {"major", tick.major}});
    QJsonArray labels;
    for (const auto& label : layout.labels)
    {
        labels.append(QJsonObject{{"value", label.value},
                                  {"text", label.text},
                                  {"exponent", label.exponent},
                                  {"textWidth", label.rect.width()},
                                  {"screenRect", rectJson(label.screenRect)},
                                  {"drawn", label.drawn}});
    }
    return QJsonObject{{"step", layout.step}, {"ticks", ticks}, {"labels", labels}};
}

QJsonObject parameterJson(const TRunItem& run, const QString& name)
{
    const TParamInfo info = run.parameterByName(name);
    return QJsonObject{{"name", info.name},
                       {"description", info.shortName},
                       {"range", info.range},
                       {"decades", info.decades}};
}

// Gathers the plot's own tick and frame sizes so that the layout computed for the JSON can match
// the ticks in the picture. A size the plot changes has to be passed on here too, or the
// description and the pixels drift apart. Snapping to pixels is set here and not read from the
// plot.
TPlotAxisPainter::Style axisStyle(const TPlotBase& plot)
{
    TPlotAxisPainter::Style style;
    style.dotSize = plot.dotSize();
    style.plotAreaFrameWidth = plot.plotAreaFrameWidth();
    style.majorTickLength = plot.majorTickLength();
    style.minorTickLength = plot.minorTickLength();
    style.majorTickWidth = plot.majorTickWidth();
    style.minorTickWidth = plot.minorTickWidth();
    style.snapTicksToPixels = true;
    return style;
}

// The first two parameters of the run that are linear (or logarithmic), "Time" left out.
QStringList parametersOfKind(const TRunItem& run, bool logarithmic)
{
    // May return fewer than two names; the caller has to check the size before it indexes the
    // list.
    QStringList names;
    for (int i = 0; i < run.parameterCount() && names.size() < 2; ++i)
    {
        // Time is recognised by the short name in any letter case, while the names returned are
        // the full ones that the plots take.
        const TParamInfo info = run.parameter(i);
        if (info.shortName.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            continue;
        // More than zero decades counts as logarithmic, and comparing the two booleans lets one
        // loop serve both kinds.
        if ((info.decades > 0) == logarithmic)
            names.append(info.name);
    }
    return names;
}

QJsonArray colourJson(const QColor& colour)
{
    return QJsonArray{colour.red(), colour.green(), colour.blue(), colour.alpha()};
}

// In Qt's order, a reader maps a point with x' = m11 x + m21 y + dx and y' = m12 x + m22 y + dy.
// The perspective terms are left out, so the mapping has to be affine.
QJsonArray mappingJson(const QTransform& m)
{
    return QJsonArray{m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
}

// The wells of the plot kinds: A01 the plots' own, A02 to A04 overlaid on its histogram (A05, of equal
// bins, comes after them); the threshold on FSC-HLin.
constexpr int kWells = 4;
// Indexed by the well's number from 0, so A04's medians are twice those of A01. A05 has no entry
// here.
constexpr double kMedianFactors[kWells] = {1.0, 1.25, 1.6, 2.0};
// Only named in the file's $TR keyword and in the JSON; the generator does not drop events below
// it.
constexpr int kThreshold = 300;

// One plot of a kind over the base well, laid out at its size, without backing image so that every kind
// draws at once; no corner labels, so that the plot area holds only what the plotter draws.
std::unique_ptr<TPlotBase> kindPlot(const QString& name, const QString& kind, const QString& x,
                                    const QString& y, const QSize& size, TGroupItem* item, int countScale = 0)
{
    // The order matters: font and size come before the plot is shown, the count scale before the
    // plotter, and the plotter before the parameters and the well. The caller owns the plot, and
    // the group item has to outlive it.
    auto plot = std::make_unique<TPlotBase>(nullptr, nullptr, false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    plot->setFont(font);
    plot->setPlotName(name);
    plot->resize(size);
    // Set before show(), so that the plot is laid out as a visible widget without a window
    // appearing on the screen.
    plot->setAttribute(Qt::WA_DontShowOnScreen);
    plot->show();
    // A histogram takes its count scale from the plot when it is installed, as from a stored plot.
    if (countScale > 0)
        plot->setHistoCount(countScale, false);
    // For a kind that createPlotter does not know, the plot keeps the plotter it had. Callers that
    // need a certain plotter therefore test its type.
    if (TAbstractPlotter* plotter = plot->createPlotter(kind))
        plot->setPlotter(plotter, true);
    // processEvents does not deliver deferred deletions when no event loop is running. Without
    // this line, anything handed to deleteLater while plotters were exchanged would live on and
    // could be counted among the plot's tool buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    plot->setXParameter(x);
    // Histograms pass an empty name, since their vertical axis shows counts.
    if (!y.isEmpty())
        plot->setYParameter(y);
    plot->slotSetBaseGroupItem(item);
    // Lets pending layout and update events run before the caller reads the plot's geometry or
    // draws it.
    QApplication::processEvents();
    return plot;
}

QImage renderPlot(TPlotBase& plot)
{
    QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it needs a background before the plot is drawn over
    // it.
    image.fill(Qt::white);
    plot.render(&image);
    return image;
}

QJsonObject kindJson(TPlotBase& plot, const QString& png)
{
    // Stays at -1 when the plot has no threshold adapter or its line is still null, so a reader
    // can tell "no line" from a line at the left edge.
    double thresholdX = -1.0;
    for (TAbstractRegionAdapter* adapter : plot.regionAdapters())
        if (auto* threshold = qobject_cast<TThresholdRegionAdapter*>(adapter);
            threshold && !threshold->line().isNull())
            thresholdX = threshold->line().p1().x();
    // A plot without a plotter, or a plotter without a tool widget, is reported with a tool width
    // of 0.
    TAbstractPlotter* plotter = plot.plotter();
    return QJsonObject{{"png", png},
                       {"kind", plot.plotType()},
                       {"width", plot.width()},
                       {"height", plot.height()},
                       {"graphFrameWidth", plot.graphFrameWidth()},
                       {"plotRect", rectJson(plot.plotRect())},
                       {"mapping", mappingJson(plot.mapping())},
                       {"xParameter", plot.xParameter()},
                       {"yParameter", plot.yParameter()},
                       {"xAxis", axisJson(plot.xAxis())},
                       {"yAxis", axisJson(plot.yAxis())},
                       {"toolWidth", plotter && plotter->toolWidget() ? plotter->toolWidget()->width() : 0},
                       {"toolButtons", int(plot.findChildren<QToolButton*>().size())},
                       {"thresholdX", thresholdX}};
}

// The histogram's counts on the full X range (the same for every well of the plot).
QJsonObject histJson(TPlotBase& plot, const THistPlotter& plotter)
{
    // The counts are those of the plotter's last drawing, so a caller who wants them has to render
    // the plot first with the smoothing it means to describe.
    QJsonArray bins;
    for (const qint32 count : plotter.bins())
        bins.append(count);
    return QJsonObject{{"sigma", plotter.smoothing()},
                       {"countScale", plotter.countScale()},
                       {"left", plot.xAxis().axisMin()},
                       {"right", plot.xAxis().axisMax()},
                       {"bins", bins}};
}

// The suffix of the path decides the image format. The message is written here, so callers only
// have to pass the failure on.
bool savePng(const QImage& image, const QString& path, QTextStream& err)
{
    if (image.save(path))
        return true;
    err << "cannot write " << path << '\n';
    return false;
}

// Dot, contour, histogram (alone, with three wells overlaid, and of equal bins), heat and 3-D plots of the
// generated wells, as OUT_DIR/<kind>.png with OUT_DIR/kinds.json; the wells' FCS files stay in OUT_DIR for
// the checks.
int snapKinds(const QDir& out, int events, QTextStream& err)
{
    // The sessions come first so that they are destroyed last: the runs, the group items and the
    // plots made below all refer to what the sessions loaded. Holding them by pointer also keeps
    // each session at its address while the vector grows.
    std::vector<std::unique_ptr<TSession>> sessions;
    QList<TRunItem*> runs;
    QJsonArray wells;
    // A05 after the overlaid wells: equal bins.
    for (int w = 0; w <= kWells; ++w)
    {
        // The number is padded to two digits, so w = 0 gives well-A01.fcs and w = 4 gives
        // well-A05.fcs.
        const QString name = QStringLiteral("well-A%1.fcs").arg(w + 1, 2, 10, QLatin1Char('0'));
        const QString path = out.filePath(name);
        QFile::remove(path);
        QString error;
        Generated generated;
        generated.events = events;
        // A seed per well makes the wells differ in their random draws and not only in the factor
        // on their medians.
        generated.seed = 20261218u + unsigned(w);
        // A05 lies past the end of the factors' array, so the index is tested before it is used.
        generated.medianFactor = w < kWells ? kMedianFactors[w] : 1.0;
        generated.equalBins = w == kWells;
        generated.trigger = "FSC-HLin," + QByteArray::number(kThreshold);
        if (!writeGeneratedFile(path, error, generated))
        {
            err << error << '\n';
            return 1;
        }
        auto& session = sessions.emplace_back(std::make_unique<TSession>());
        if (const int code = session->openFcsFile(path))
        {
            err << "cannot open " << path << " (" << code << "): " << session->lastError() << '\n';
            return 1;
        }
        if (session->runItems().isEmpty())
        {
            err << path << " holds no run\n";
            return 1;
        }
        TRunItem* run = session->runItems().first();
        // Row 0 and column w make the runs A01 to A05. The column is also the well's index in the
        // JSON array, which the overlay layers below rely on to find their file.
        run->setRow(0);
        run->setColumn(w);
        runs.append(run);
        // The event count is read back from the opened file, so it tells what was stored rather
        // than what was asked for.
        wells.append(QJsonObject{{"well", QStringLiteral("A%1").arg(w + 1, 2, 10, QLatin1Char('0'))},
                                 {"fcs", name},
                                 {"events", run->eventCount()}});
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    // Filled in the order of the wells, so items[w] belongs to the run in column w and
    // items[kWells] is the well of equal bins.
    QList<TGroupItem*> items;
    for (TRunItem* run : runs)
        items.append(group.addRun(run));
    TGroupItem* base = items.first();
    const QString fsc = QStringLiteral("FSC-HLin");
    const QString ssc = QStringLiteral("SSC-HLin");
    const QString grn = QStringLiteral("GRN-B-HLin");
    const QSize square(420, 400);
    const QSize wide(520, 340);

    QJsonArray plots;
    // Draws first and describes afterwards, so the JSON reflects the plot's state after the
    // drawing. An extra key that equals one of the common keys replaces it.
    auto save = [&](TPlotBase& plot, const QString& png, QJsonObject extra = {})
    {
        if (!savePng(renderPlot(plot), out.filePath(png), err))
            return false;
        QJsonObject entry = kindJson(plot, png);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        plots.append(entry);
        return true;
    };

    {
        auto plot = kindPlot(QStringLiteral("1"), QStringLiteral("dotPlot"), fsc, ssc, square, base);
        if (!save(*plot, QStringLiteral("dot.png")))
            return 1;
    }
    {
        auto plot = kindPlot(QStringLiteral("2"), QStringLiteral("contourPlot"), fsc, ssc, square, base);
        auto* plotter = qobject_cast<TContourPlotter*>(plot->plotter());
        QJsonObject contour;
        if (plotter)
        {
            // Computed from the plotter's own grid and number of levels, for comparison with the
            // lines drawn. A plotter of another type leaves the contour object empty, and the
            // picture is still saved.
            const TContourGrid grid = plotter->computeGrid();
            QJsonArray levels;
            for (const TContourLevel& level : grid.contourLevels(plotter->numLevels()))
                levels.append(QJsonObject{{"level", level.level}, {"lines", int(level.lines.size())}});
            contour = QJsonObject{{"sigma", grid.sigma}, {"maximum", grid.maximum}, {"levels", levels}};
        }
        if (!save(*plot, QStringLiteral("contour.png"), {{"contour", contour}}))
            return 1;
    }

    // A histogram of a well alone, drawn the plain way (no analysis method: no overlays), raw counts; its
    // count scale a step above the highest bin, found by a first drawing.
    group.setAnalysisMethod(nullptr);
    // Two passes, each with a new plot, because the count scale has to be known before the plotter
    // is installed. The first pass draws only to find the highest bin; the second is saved with
    // the scale derived from it, which is also handed back to the caller.
    const auto histogramAlone =
        [&](const QString& name, TGroupItem* item, const QString& png, int& countScale)
    {
        // Zero makes the first pass keep the plot's own scale, whatever the caller's variable
        // held.
        countScale = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            auto plot = kindPlot(name, QStringLiteral("histPlot"), grn, QString(), wide, item, countScale);
            auto* plotter = qobject_cast<THistPlotter*>(plot->plotter());
            if (!plotter)
            {
                err << "no histogram plotter\n";
                return false;
            }
            plotter->setSmoothing(0.0);
            // The plotter keeps the counts it drew last: those of this drawing at sigma 0.
            renderPlot(*plot);
            if (pass == 1)
                return save(*plot, png, {{"hist", histJson(*plot, *plotter)}});
            const qint32 highest = *std::max_element(plotter->bins().begin(), plotter->bins().end());
            // Adds a quarter of headroom and rounds up to whole thousands: a highest bin of 6250
            // gives 7812.5 and so 8000. The minimum of 10 applies when all bins are empty, as a
            // scale of 0 would mean "not set" to kindPlot.
            countScale = std::max(10, int(std::ceil(highest * 1.25 / 1000.0)) * 1000);
        }
        // Not reached, because the second pass returns; it is here so that every path has a value.
        return false;
    };
    int equalScale = 0;
    int countScale = 0;
    // The base well's scale is kept in countScale, since the plot with overlays below uses the
    // same one. That makes the base histogram equally high in both pictures.
    if (!histogramAlone(QStringLiteral("7"), items[kWells], QStringLiteral("hist-equal.png"), equalScale) ||
        !histogramAlone(QStringLiteral("3"), base, QStringLiteral("hist.png"), countScale))
        return 1;

    // The same well with A02 to A04 overlaid, each filled half transparent without outline; the rows in a
    // visual order whose first (drawn last, on top) is not the base row.
    group.setAnalysisMethod(&method);
    {
        auto plot =
            kindPlot(QStringLiteral("4"), QStringLiteral("histPlot"), grn, QString(), wide, base, countScale);
        auto* plotter = qobject_cast<THistPlotter*>(plot->plotter());
        TOverlayModel* model = plot->attachedModel();
        if (!plotter || !model)
        {
            err << "no histogram plotter with an overlay model\n";
            return 1;
        }
        // The base well already has row 0, so A02 to A04 become rows 1 to 3 and a row's number
        // equals its well's index.
        for (int w = 1; w < kWells; ++w)
            model->appendOverlayRow(model->createOverlayRow(items[w]));
        // An alpha of 128 in 255 lets lower layers show through, so the colour where fills overlap
        // depends on the order in which they were drawn.
        const QColor fills[kWells] = {QColor(255, 0, 0, 128), QColor(0, 150, 0, 128), QColor(0, 0, 255, 128),
                                      QColor(255, 170, 0, 128)};
        for (int row = 0; row < kWells; ++row)
        {
            TOverlayItemHead* head = model->headAt(row);
            head->setShow(true);
            head->setFill(true);
            head->setFillColor(fills[row]);
            head->setLineStyle(0);
        }
        plotter->setSmoothing(0.0);
        // Rows 2, 0, 3 and 1 are A03, A01, A04 and A02: A03 lies on top and A02 at the bottom. An
        // order equal to the row numbers would not show whether the plotter follows it.
        model->setVisualOrder({2, 0, 3, 1});
        QJsonArray layers;
        for (const TOverlayItemHead* head : model->headsInVisualOrder())
        {
            const TWellLocation well = head->wellLocation();
            // A head without a valid well location is described as column 0, the base well.
            const int column = well.isValid() ? well.column() : 0;
            layers.append(QJsonObject{{"well", wells[column].toObject()["well"]},
                                      {"fcs", wells[column].toObject()["fcs"]},
                                      {"show", head->show()},
                                      {"fill", head->fill()},
                                      {"fillColor", colourJson(head->fillColor())},
                                      {"lineStyle", head->lineStyle()}});
        }
        QJsonObject hist = histJson(*plot, *plotter);
        // The bins come from the last drawing, and this plot is rendered only in save() below, so
        // they are taken out; the layers go in instead.
        hist.remove(QStringLiteral("bins"));
        hist.insert(QStringLiteral("layers"), layers);
        if (!save(*plot, QStringLiteral("hist-overlays.png"), {{"hist", hist}}))
            return 1;
    }

    for (const auto& [name, kind, png] :
         {std::tuple{"5", "heatPlot", "heat.png"}, std::tuple{"6", "3DPlot", "3d.png"}})
    {
        // These two kinds need no settings beyond the common ones, so the entry holds only what
        // kindJson gives.
        auto plot = kindPlot(QString::fromLatin1(name), QString::fromLatin1(kind), fsc, ssc, square, base);
        if (!save(*plot, QString::fromLatin1(png)))
            return 1;
    }

    // Written after all the pictures, so a run that fails earlier returns without describing an
    // incomplete set.
    QFile json(out.filePath(QStringLiteral("kinds.json")));
    const QJsonObject document{{"events", events},
                               {"threshold", QJsonObject{{"parameter", fsc}, {"value", kThreshold}}},
                               {"wells", wells},
                               {"plots", plots}};
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(document).toJson()) < 0)
    {
        err << "cannot write " << json.fileName() << '\n';
        return 1;
    }
    group.setGroup(nullptr);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Help is answered before any application object exists, so it needs no working display
    // platform.
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(true, kUsage);
    chooseToolPlatform();
    QApplication app(argc, argv);
    QTextStream err(stderr);
    // Read from the application and not from argv, after Qt has taken out the options it handles
    // itself.
    QStringList arguments = app.arguments().mid(1);
    // value(0) gives an empty string for an empty list, where an index would be out of range; a
    // call without arguments then reaches the usage message below.
    if (arguments.value(0) == QLatin1String("--kinds"))
    {
        int events = 1000000;
        bool ok = true;
        if (arguments.size() == 4 && arguments[1] == QLatin1String("--events"))
            events = arguments[2].toInt(&ok);
        // A count that is no number leaves ok false. The last argument has to be the output
        // directory, so one that starts with a dash is taken for a misplaced option.
        if (!ok || events < 1 || events > 5000000 || (arguments.size() != 2 && arguments.size() != 4) ||
            arguments.last().startsWith(QLatin1Char('-')))
        {
            err << kUsage;
            return 2;
        }
        const QDir out(arguments.last());
        // Creates missing parent directories too and succeeds when the directory already exists.
        if (!QDir().mkpath(out.path()))
        {
            err << "cannot create " << out.path() << '\n';
            return 1;
        }
        return snapKinds(out, events, err);
    }
    QString fcsPath;
    // Taking the option and its file off the list leaves OUT_DIR alone, so both forms share the
    // check below. "--fcs FILE" without a directory has two arguments, does not match here and
    // ends in the usage message.
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--fcs"))
    {
        fcsPath = arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1Char('-')))
    {
        err << kUsage;
        return 2;
    }
    const QDir out(arguments[0]);
    if (!QDir().mkpath(out.path()))
    {
        err << "cannot create " << out.path() << '\n';
        return 1;
    }

    // Deletes its directory when main returns. It is declared before the session, so the generated
    // file is still there for as long as the session exists.
    QTemporaryDir generated;
    if (fcsPath.isEmpty())
    {
        QString error;
        fcsPath = generated.filePath(QStringLiteral("populations.fcs"));
        // Uses the defaults: 20,000 events, medians unscaled and no threshold.
        if (!writeGeneratedFile(fcsPath, error))
        {
            err << error << '\n';
            return 1;
        }
    }
    TSession session;
    if (const int code = session.openFcsFile(fcsPath))
    {
        err << "cannot open " << fcsPath << " (" << code << "): " << session.lastError() << '\n';
        return 1;
    }
    const QList<TRunItem*> runs = session.runItems();
    if (runs.isEmpty())
    {
        err << fcsPath << " holds no run\n";
        return 1;
    }
    TRunItem* run = runs.first();
    // The parameters are chosen by their kind and not by name, so that the pictures can be made
    // from files with other channels.
    const QStringList linear = parametersOfKind(*run, false);
    const QStringList logarithmic = parametersOfKind(*run, true);
    if (linear.size() < 2 || logarithmic.size() < 2)
    {
        err << "the run needs two linear and two logarithmic parameters\n";
        return 1;
    }

    // The method outlives the group that points to it, because locals are destroyed in reverse
    // order.
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(run);

    QList<Shot> shots;
    // Two squares and one wide format, each with two font sizes and three pairs of axes: 3 x 2 x 3
    // = 18 pictures, plot-01 to plot-18.
    const QList<QSize> sizes{{240, 240}, {400, 400}, {520, 360}};
    for (const QSize& size : sizes)
    {
        for (const int points : {8, 11})
        {
            shots.append({size.width(), size.height(), points, linear[0], linear[1]});
            shots.append({size.width(), size.height(), points, logarithmic[0], logarithmic[1]});
            // The mixed pair puts a linear and a logarithmic axis in one plot, which shows whether
            // each axis keeps to its own scale.
            shots.append({size.width(), size.height(), points, linear[0], logarithmic[1]});
        }
    }

    QJsonArray plots;
    for (int n = 0; n < shots.size(); ++n)
    {
        const Shot& shot = shots[n];
        // A new plot for each shot, so no font, size or axis setting carries over from the one
        // before. Unlike the plots of --kinds, the last argument is true here.
        TPlotBase plot(nullptr, nullptr, true);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(shot.pointSize);
        plot.setFont(font);
        // Counted from 1, like the file's number, so plot "3" is plot-03.png.
        plot.setPlotName(QString::number(n + 1));
        plot.resize(shot.width, shot.height);
        plot.setAttribute(Qt::WA_DontShowOnScreen);
        plot.show();
        plot.setXParameter(shot.xParameter);
        plot.setYParameter(shot.yParameter);
        plot.slotSetBaseGroupItem(item);
        plot.setCornerLabels(QStringLiteral("bottom left"), QString(), QStringLiteral("top left"), QString(),
                             false);
        // Pending layout work has to be finished before the plot is drawn and its rectangles are
        // read.
        QApplication::processEvents();

        const QString pngName = QStringLiteral("plot-%1.png").arg(n + 1, 2, 10, QLatin1Char('0'));
        if (!savePng(renderPlot(plot), out.filePath(pngName), err))
            return 1;

        // The layout functions need a painter to measure text with, but nothing drawn on this
        // one-pixel image is kept.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&probe);
        // Set before the layouts are computed, because the label widths, and with them which
        // labels fit, depend on the font.
        painter.setFont(plot.axisScaleFont());
        const TPlotAxisPainter::Style style = axisStyle(plot);
        // Built after the rendering from the plot's own rectangle and axes, so the numbers belong
        // to the picture just saved. The ticks are laid out anew with the style gathered above,
        // not read back from the drawing.
        QJsonObject entry{
            {"png", pngName},
            {"name", plot.plotName()},
            {"xInfo", parameterJson(*run, shot.xParameter)},
            {"yInfo", parameterJson(*run, shot.yParameter)},
            {"width", plot.width()},
            {"height", plot.height()},
            {"labelFont", fontJson(plot.axisLabelFont())},
            {"scaleFont", fontJson(plot.axisScaleFont())},
            {"graphFrameWidth", plot.graphFrameWidth()},
            {"plotAreaFrameWidth", plot.plotAreaFrameWidth()},
            {"majorTickLength", plot.majorTickLength()},
            {"minorTickLength", plot.minorTickLength()},
            {"majorTickWidth", plot.majorTickWidth()},
            {"minorTickWidth", plot.minorTickWidth()},
            {"dotSize", plot.dotSize()},
            {"axisLabelInsets", QJsonArray{plot.axisLabelInsets().x(), plot.axisLabelInsets().y()}},
            {"toolWidth",
             plot.plotter() && plot.plotter()->toolWidget() ? plot.plotter()->toolWidget()->width() : 0},
            {"plotRect", rectJson(plot.plotRect())},
            {"xLabelRect", rectJson(plot.xLabelRect())},
            {"yLabelRect", rectJson(plot.yLabelRect())},
            {"mapping", mappingJson(plot.mapping())},
            {"xAxis", axisJson(plot.xAxis())},
            {"yAxis", axisJson(plot.yAxis())},
            {"xTicks",
             layoutJson(TPlotAxisPainter::layoutXAxis(painter, plot.plotRect(), plot.xAxis(), style))},
            {"yTicks",
             layoutJson(TPlotAxisPainter::layoutYAxis(painter, plot.plotRect(), plot.yAxis(), style))},
            {"title", plot.plotTitle()},
            {"xLabel", plot.xAxisLabel()},
            {"yLabel", plot.yAxisLabel()},
            {"xParameter", plot.xParameter()},
            {"yParameter", plot.yParameter()}};
        painter.end();
        plots.append(entry);
        // The item serves the next shot as well, so the plot lets go of it before it is destroyed
        // at the end of this round.
        plot.slotSetBaseGroupItem(nullptr);
    }

    // Written once all pictures are saved. The source is given without its directory, so the
    // description of generated data does not change with the temporary path.
    QFile json(out.filePath(QStringLiteral("plots.json")));
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(QJsonDocument(QJsonObject{{"source", QFileInfo(fcsPath).fileName()}, {"plots", plots}})
                       .toJson()) < 0)
    {
        err << "cannot write " << json.fileName() << '\n';
        return 1;
    }
    group.setGroup(nullptr);
    return 0;
}
