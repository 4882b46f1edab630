// The plot kinds without data of their own over a generated run with its threshold on FSC: the heat plot
// with its tool bar and a region of its parameters, the 3-D plot without tool bar; and a dot plot's vector
// copy as its SVG draws, beside the bitmap that goes with it.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "kit/TClipboardVectorPainter.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace
{
// FSC and GRN-B, linear and logarithmic; two clouds of 3000 events; the threshold on FSC at 150.
class TKindsScreenRun : public TScreenRun
{
public:
    TKindsScreenRun() : TScreenRun({{"FSC-HLin", "Forward Scatter"}, {"GRN-B-HLin", ""}, {"GRN-B-HLog", "CD4"}})
    {
        fillClouds(3000, 3, 7, {350.0f, 60.0f, 40.0f, 12.0f}, {680.0f, 50.0f, 900.0f, 200.0f});
        mThresholdParameterName = QStringLiteral("FSC-HLin");
        mThresholdParameterIndex = 0;
        mThresholdValue = 150;
    }
};

// A plot of the kind over the analysed run, whose method has the rectangle "R1 bright" on FSC and CD4.
class TKindScreen : public QWidget
{
public:
    TKindScreen(const char* kind, const QSize& size)
    {
        auto* rect = new TRectRegion;
        rect->setName(QStringLiteral("R1 bright"));
        rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLog"));
        rect->setXRange(0, 1024);
        rect->setYRange(0, 4);
        rect->setCenter(QPointF(680, 2.3));
        method.regionManager()->setRegion(rect, 0);
        method.regionListItem()->addRegion(rect);
        group.setAnalysisMethod(&method);
        item = group.addRun(&run);

        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        plot = new TPlotBase(this, nullptr, true);
        layout->addWidget(plot);
        plot->setPlotName(QStringLiteral("2"));
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("GRN-B-HLog"));
        if (TAbstractPlotter* plotter = plot->createPlotter(QString::fromLatin1(kind)))
            plot->setPlotter(plotter, false);
        plot->slotSetBaseGroupItem(item);
        resize(size);
        plot->resize(size);
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(plot, &event);
        plot->setCornerLabels(QString(), QString(), QStringLiteral("n = 3000"), QString(), false);
    }
    ~TKindScreen() override
    {
        delete plot;
        group.setGroup(nullptr);
    }

    TKindsScreenRun run;
    TAnalysisMethod method;
    TAnalysedGroup group;
    TAnalysedGroupItem* item = nullptr;
    TPlotBase* plot = nullptr;
};

QWidget* makeHeatPlot()
{
    return new TKindScreen("heatPlot", QSize(400, 380));
}

QWidget* make3DPlot()
{
    return new TKindScreen("3DPlot", QSize(400, 380));
}

// The dot plot's copy as the SVG on the clipboard draws (left) and as its bitmap (right), each 250 wide.
class TVectorCopyScreen : public QWidget
{
public:
    TVectorCopyScreen() : source("dotPlot", QSize(400, 300))
    {
        source.plot->copyPlot(false);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QImage bitmap = data ? qvariant_cast<QImage>(data->imageData()) : QImage();
        QImage svg(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
        svg.fill(Qt::white);
        if (data)
        {
            QSvgRenderer renderer(data->data(QString::fromLatin1(TClipboardVectorPainter::svgMimeType)));
            QPainter painter(&svg);
            renderer.render(&painter);
        }
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(12);
        for (const auto& [title, image] : {std::pair<QString, QImage>{QStringLiteral("SVG"), svg},
                                           std::pair<QString, QImage>{QStringLiteral("Bitmap"), bitmap}})
        {
            auto* column = new QVBoxLayout;
            column->addWidget(new QLabel(title, this));
            auto* picture = new QLabel(this);
            picture->setPixmap(QPixmap::fromImage(image));
            picture->setStyleSheet(QStringLiteral("border: 1px solid #909090"));
            column->addWidget(picture);
            column->addStretch();
            layout->addLayout(column);
        }
        resize(sizeHint());
    }

    TKindScreen source;
};

QWidget* makeVectorCopy()
{
    return new TVectorCopyScreen;
}

TScreenRegistry::Add heat("plots", "heat-plot-threshold-region-tool-bar", makeHeatPlot);
TScreenRegistry::Add threeD("plots", "3d-plot-threshold-no-tool-bar", make3DPlot);
TScreenRegistry::Add copy("plots", "dot-plot-vector-copy-svg-and-bitmap", makeVectorCopy);
} // namespace
