// Writes the two built-in automatic-compensation methods, "AutoComp3Laser.zpk" on the height parameters
// and "AutoComp3LaserAreaMode.zpk" on the area parameters, into the folder given as the only argument.
// They are made with the analysis-method classes, so that they read back as any method document does.
#include "plots/TAssayManager.h"
#include "plots/TPlotSettings2.h"
#include "plots/TPlotSetupV1.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TRegionManager.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace
{
// The channels with a marker, the first ten of them with a histogram plot (P02 to P11).
const char* const kChannels[] = {"GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R", "BLU-V", "GRN-V",
                                 "YEL-V", "RED-V", "GRN",   "YEL",   "RED",   "NIR",   "RED2",  "NIR2"};
constexpr int kHistogramPlots = 10;
constexpr double kDecades = 5.0;
constexpr double kLinearRange = 100000.0;
// Controls are thousands of events: their peaks stay below this count.
constexpr int kCountScale = 200;

// The marker's colour after the light the channel sees.
QColor channelColour(const QString& channel)
{
    if (channel.startsWith(QLatin1String("BLU")))
        return QColor(40, 70, 220);
    if (channel.startsWith(QLatin1String("GRN")))
        return QColor(20, 150, 50);
    if (channel.startsWith(QLatin1String("YEL")))
        return QColor(200, 160, 0);
    if (channel.startsWith(QLatin1String("RED")))
        return QColor(210, 30, 30);
    return QColor(120, 40, 120);
}

// The method carries its plot set-up itself: a method made without a workspace has none to write.
class TBuiltInMethod : public TAnalysisMethod
{
public:
    void writeDocument(QDomDocument& document) override
    {
        TAnalysisMethod::writeDocument(document);
        QDomElement method = document.documentElement().firstChildElement(QStringLiteral("analysisMethod"));
        // The place of the empty set-up written by the method itself.
        const QDomElement empty = method.firstChildElement(QStringLiteral("plotSetup"));
        setup.writeXML(document, method, QVariant());
        const QDomElement written = method.lastChildElement(QStringLiteral("plotSetup"));
        if (!empty.isNull() && empty != written)
            method.replaceChild(written, empty);
    }

    TPlotSetupV1 setup;
};

// The workspace layout of the eleven plots and the plate: the 3 x 4 grid, for four-decade data.
QString workspaceLayout()
{
    QFile file(QStringLiteral(":/BasicLayouts/BasicLayouts/3x4.WLXML"));
    QDomDocument layout;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !layout.setContent(&file))
        return QString();
    layout.documentElement().firstChildElement(QStringLiteral("Template")).setAttribute(
        QStringLiteral("SupportedDecades"), QStringLiteral("4"));
    return layout.toString(1);
}

TPlotSettings2* plotRecord(const QString& type, int number, const QString& x, const QString& y)
{
    auto* record = new TPlotSettings2;
    record->setType(type);
    record->setName(QStringLiteral("P%1").arg(number, 2, 10, QLatin1Char('0')));
    record->setXsPar(x);
    record->setYsPar(y);
    record->setHistoCount(kCountScale);
    return record;
}

void buildMethod(TBuiltInMethod& method, const QString& name, const QString& detector)
{
    const auto parameter = [&](const QString& channel, const char* scale) {
        return QStringLiteral("%1-%2%3").arg(channel, detector, QLatin1String(scale));
    };
    method.setName(0, name);
    method.setMetric(TAnalysisMethod::kPercent);
    method.setLayoutSettings(workspaceLayout());
    TRegionManager* regions = method.regionManager();
    TGateManager* gates = method.gateManager();

    auto* cells = new TEllipticRegion;
    cells->setName(QStringLiteral("R1"));
    cells->setColor(QColor(90, 90, 90));
    cells->setParameters(parameter(QStringLiteral("FSC"), "Lin"), parameter(QStringLiteral("SSC"), "Lin"));
    cells->setXRange(0.0, kLinearRange);
    cells->setYRange(0.0, kLinearRange);
    cells->setCenter(QPointF(43889.3, 28036.5));
    cells->setA(0.2);
    cells->setB(0.12);
    cells->setRotation(30.0);
    // The name just outside the ellipse, over its long side.
    TEllipticGeometry shape = cells->ellipse();
    shape.labelOffset = QPointF(0.0, 0.15);
    cells->setGeometry(shape);
    TRegion* r1 = regions->setRegion(cells, 0);
    TGate* gate = gates->newGate(nullptr, r1, QStringLiteral("Gate"));

    QHash<QString, double> lower;
    QHash<QString, double> upper;
    TAssayManager::fillMarkerDecades(lower, upper);
    int slot = 1;
    for (const char* channelName : kChannels)
    {
        const QString channel = QString::fromLatin1(channelName);
        auto* marker = new THistRegion;
        marker->setName(channel);
        marker->setColor(channelColour(channel));
        marker->setParameters(parameter(channel, "Log"), QString());
        marker->setXRange(0.0, kDecades);
        marker->setLeftRight(lower.value(channel), upper.value(channel));
        // Named "Gate." and the channel: R1 and the marker.
        gates->newGate(gate, regions->setRegion(marker, slot++), QString());
    }

    method.setup.setLayoutType(TPlotSetupV1::k2x2);
    method.setup.appendRecord(plotRecord(QStringLiteral("dotPlot"), 1, parameter(QStringLiteral("FSC"), "Lin"),
                                         parameter(QStringLiteral("SSC"), "Lin")));
    for (int i = 0; i < kHistogramPlots; ++i)
    {
        TPlotSettings2* record = plotRecord(QStringLiteral("histPlot"), i + 2,
                                            parameter(QString::fromLatin1(kChannels[i]), "Log"), QString());
        record->setGate(gate);
        record->setWorldRect(QRectF(QPointF(0.0, kCountScale), QPointF(kDecades, 0.0)));
        record->setWorldRectValid(true);
        method.setup.appendRecord(record);
    }
}

bool writeMethod(const QDir& folder, const QString& name, const QString& detector)
{
    TBuiltInMethod method;
    buildMethod(method, name, detector);
    QFile file(folder.filePath(name + QStringLiteral(".zpk")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    QTextStream stream(&file);
    TAnalysisTreeModel().writeMethod(&method, stream);
    stream.flush();
    return stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}
} // namespace

int main(int argc, char** argv)
{
    // Built while the program is built: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::printf("usage: %s <output folder>\nWrites the automatic compensation methods (AutoComp3Laser, "
                    "AutoComp3LaserAreaMode) into the folder.\n", argv[0]);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    const bool written = writeMethod(folder, QStringLiteral("AutoComp3Laser"), QStringLiteral("H")) &&
                         writeMethod(folder, QStringLiteral("AutoComp3LaserAreaMode"), QStringLiteral("A"));
    return written ? 0 : 1;
}
