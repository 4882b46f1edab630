#include "plots/TDotPlotter.h"

#include "plots/TPlotBase.h"
#include "regions/TRegion.h"

#include <QAction>
#include <QToolButton>

TDotPlotter::TDotPlotter(QObject* parent)
    : TAbstractPlotter(parent)
{
}

TDotPlotter::~TDotPlotter() = default;

QString TDotPlotter::plotTypeName() const
{
    return QStringLiteral("dotPlot");
}

void TDotPlotter::install(TPlotBase* plotWidget)
{
    plot = plotWidget;
    if (!plot)
        return;
    plot->setAspectRatio(1.0);
    plot->updateLayout();
    plot->redraw();
    setUpInterface();
    zoomButton = addToolButton(QStringLiteral("btnZoomIn"),
                               tr("Zoom In\nHold Control key to zoom out\nHold Shift key to pan"),
                               sZoomUncheckedIcon ? *sZoomUncheckedIcon : QIcon());
    if (zoomButton)
        connect(zoomButton->defaultAction(), &QAction::triggered, this, &TDotPlotter::slotZoom);
    connect(this, &TAbstractPlotter::signalZoomStateChanged, this, &TDotPlotter::slotZoomStateChangeHandler);
}

// A region is shown when it spans the plot's two parameters, by exact name.
bool TDotPlotter::acceptsRegion(TRegion* region)
{
    if (!plot || !region || region->xParameter().isEmpty() || region->yParameter().isEmpty())
        return false;
    return region->xParameter() == plot->xParameter() && region->yParameter() == plot->yParameter();
}

void TDotPlotter::drawData(QPainter*, void*)
{
}
