// quorla_plotsnap [--fcs FILE] OUT_DIR: renders dot plots of a run to PNG files with a JSON description of
// their geometry (plot rectangle, mapping, ticks and tick labels, texts), for checks that recompute them.
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TPlotAxisPainter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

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

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
const char kUsage[] =
    "usage: quorla_plotsnap [--fcs FILE] OUT_DIR\n"
    "\n"
    "Renders dot plots of the first run of the FCS file (without --fcs, of a file of 20,000 events of the\n"
    "generator's cell populations) in several sizes and fonts, on linear and logarithmic axes, as\n"
    "OUT_DIR/plot-NN.png, and describes each in OUT_DIR/plots.json: widget size, fonts and their line\n"
    "heights, frame and tick widths, plot rectangle, label bands, mapping, axis ranges, every tick and tick\n"
    "label drawn (with the label's measured text width), the title and the axis label texts.\n"
    "\n"
    "Exit status: 0 written, 1 an input could not be read or an output written, 2 usage.\n";

// Scatter and two fluorescence channels of the generator's populations, each event a population's median
// height spread log-normally, and a time in steps; written by the event store's own FCS writer.
bool writeGeneratedFile(const QString& path, QString& error)
{
    const char* const channels[] = {"FSC", "SSC", "GRN", "RED"};
    const char* const names[] = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "RED-B-HLin"};
    const char* const longNames[] = {"Forward Scatter (FSC-HLin)", "Side Scatter (SSC-HLin)",
                                     "Green Fluorescence (GRN-B-HLin)", "Red Fluorescence (RED-B-HLin)"};
    constexpr int kParameters = 5;
    constexpr int kEvents = 20000;
    {
        // An empty data set whose HEADER the writer completes.
        QFile out(path);
        const QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(kParameters) + "/";
        auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(8, ' '); };
        const QByteArray header = "FCS3.0    " + field(58) + field(57 + text.size()) + field(0) + field(0) +
                                  field(0) + field(0) + text;
        if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size())
        {
            error = QStringLiteral("cannot write ") + path;
            return false;
        }
    }
    CZarvoEventRepository events(false);
    events.SetPoolSize(kEvents);
    events.Create(kParameters, false);
    events.SetLinearScale(10000);
    for (int p = 0; p < 4; ++p)
        events.SetParameterName(p, QString::fromLatin1(longNames[p]), QString::fromLatin1(names[p]), false, false);
    events.SetParameterName(4, QStringLiteral("Time"), QStringLiteral("Time"), false, false);

    const std::vector<ZarvoRawGenerator::Population> populations = ZarvoRawGenerator::DefaultPopulations();
    double total = 0;
    for (const auto& population : populations)
        total += population.weight;
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> pick(0.0, total);
    std::normal_distribution<double> spread(0.0, 0.18);
    float* row = nullptr;
    for (int e = 0; e < kEvents && events.CreateEventA(row) == 0; ++e)
    {
        double chosen = pick(random);
        size_t p = 0;
        while (p + 1 < populations.size() && chosen > populations[p].weight)
            chosen -= populations[p++].weight;
        for (int c = 0; c < 4; ++c)
        {
            const double median = populations[p].medianHeights.value(QString::fromLatin1(channels[c]), 1000.0);
            row[c] = float(std::clamp(median * std::exp(spread(random) * 2.302585), 1.0, 9999.0));
        }
        row[4] = float(e / 20);
    }
    CZarvoFCSFile file;
    if (file.Open(path, ZarvoUpdate) != 0 || events.WriteEventsFCS(&file) != 0)
    {
        error = QStringLiteral("the event store could not write ") + path;
        return false;
    }
    return true;
}

struct Shot
{
    int width;
    int height;
    int pointSize;
    QString xParameter;
    QString yParameter;
};

QJsonArray rectJson(const QRectF& r)
{
    return QJsonArray{r.left(), r.top(), r.width(), r.height()};
}

QJsonObject fontJson(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QJsonObject{{"family", font.family()},
                       {"pointSize", font.pointSizeF()},
                       {"lineHeight", metrics.height()},
                       {"zeroHeight", metrics.boundingRect(QStringLiteral("0")).height()}};
}

QJsonObject axisJson(const TPlotAxis& axis)
{
    return QJsonObject{{"mode", axis.mode() == TPlotAxis::Log10Mode ? "log" : "linear"},
                       {"min", axis.axisMin()},
                       {"max", axis.axisMax()},
                       {"anchor", axis.anchorPoint()},
                       {"majorTickInterval", axis.majorTickInterval()},
                       {"numMinorTicks", axis.numMinorTicks()}};
}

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
    QStringList names;
    for (int i = 0; i < run.parameterCount() && names.size() < 2; ++i)
    {
        const TParamInfo info = run.parameter(i);
        if (info.shortName.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            continue;
        if ((info.decades > 0) == logarithmic)
            names.append(info.name);
    }
    return names;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arguments = app.arguments().mid(1);
    QString fcsPath;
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

    QTemporaryDir generated;
    if (fcsPath.isEmpty())
    {
        QString error;
        fcsPath = generated.filePath(QStringLiteral("populations.fcs"));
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
    const QStringList linear = parametersOfKind(*run, false);
    const QStringList logarithmic = parametersOfKind(*run, true);
    if (linear.size() < 2 || logarithmic.size() < 2)
    {
        err << "the run needs two linear and two logarithmic parameters\n";
        return 1;
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(run);

    QList<Shot> shots;
    const QList<QSize> sizes{{240, 240}, {400, 400}, {520, 360}};
    for (const QSize& size : sizes)
    {
        for (const int points : {8, 11})
        {
            shots.append({size.width(), size.height(), points, linear[0], linear[1]});
            shots.append({size.width(), size.height(), points, logarithmic[0], logarithmic[1]});
            shots.append({size.width(), size.height(), points, linear[0], logarithmic[1]});
        }
    }

    QJsonArray plots;
    for (int n = 0; n < shots.size(); ++n)
    {
        const Shot& shot = shots[n];
        TPlotBase plot(nullptr, nullptr, true);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(shot.pointSize);
        plot.setFont(font);
        plot.setPlotName(QString::number(n + 1));
        plot.resize(shot.width, shot.height);
        plot.setAttribute(Qt::WA_DontShowOnScreen);
        plot.show();
        plot.setXParameter(shot.xParameter);
        plot.setYParameter(shot.yParameter);
        plot.slotSetBaseGroupItem(item);
        plot.setCornerLabels(QStringLiteral("bottom left"), QString(), QStringLiteral("top left"), QString(), false);
        QApplication::processEvents();

        QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        plot.render(&image);
        const QString pngName = QStringLiteral("plot-%1.png").arg(n + 1, 2, 10, QLatin1Char('0'));
        if (!image.save(out.filePath(pngName)))
        {
            err << "cannot write " << out.filePath(pngName) << '\n';
            return 1;
        }

        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&probe);
        painter.setFont(plot.axisScaleFont());
        const TPlotAxisPainter::Style style = axisStyle(plot);
        const QTransform m = plot.mapping();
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
            {"toolWidth", plot.plotter() && plot.plotter()->toolWidget() ? plot.plotter()->toolWidget()->width() : 0},
            {"plotRect", rectJson(plot.plotRect())},
            {"xLabelRect", rectJson(plot.xLabelRect())},
            {"yLabelRect", rectJson(plot.yLabelRect())},
            {"mapping", QJsonArray{m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}},
            {"xAxis", axisJson(plot.xAxis())},
            {"yAxis", axisJson(plot.yAxis())},
            {"xTicks", layoutJson(TPlotAxisPainter::layoutXAxis(painter, plot.plotRect(), plot.xAxis(), style))},
            {"yTicks", layoutJson(TPlotAxisPainter::layoutYAxis(painter, plot.plotRect(), plot.yAxis(), style))},
            {"title", plot.plotTitle()},
            {"xLabel", plot.xAxisLabel()},
            {"yLabel", plot.yAxisLabel()},
            {"xParameter", plot.xParameter()},
            {"yParameter", plot.yParameter()}};
        painter.end();
        plots.append(entry);
        plot.slotSetBaseGroupItem(nullptr);
    }

    QFile json(out.filePath(QStringLiteral("plots.json")));
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(QJsonDocument(QJsonObject{{"source", QFileInfo(fcsPath).fileName()}, {"plots", plots}}).toJson()) < 0)
    {
        err << "cannot write " << json.fileName() << '\n';
        return 1;
    }
    group.setGroup(nullptr);
    return 0;
}
