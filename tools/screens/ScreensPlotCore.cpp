// The plot widget over a small generated run: a linear X and a logarithmic Y axis from the run's
// parameters, the title naming plot and gate, the four corner labels and the tool bar; a small plot whose
// area is below 200 pixels uses the smaller corner-label font.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "plots/TAbstractPlotter.h"
#include "plots/TPlotBase.h"
#include "regions/TGate.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

namespace
{
// FSC linear, GRN-B linear and logarithmic; two clouds of 2000 events.
class TCoreScreenRun : public TScreenRun
{
public:
    TCoreScreenRun() : TScreenRun({{"FSC-HLin", "Forward Scatter"}, {"GRN-B-HLin", ""}, {"GRN-B-HLog", ""}})
    {
        fillClouds(2000, 4, 11, {300.0f, 50.0f, 100.0f, 30.0f}, {700.0f, 60.0f, 1500.0f, 300.0f});
    }
};

class TPlotCoreScreen : public QWidget
{
public:
    TPlotCoreScreen(const QSize& size, bool gated)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        plot = new TPlotBase(this, nullptr, true);
        layout->addWidget(plot);
        gate.setName(QStringLiteral("Bright"));
        plot->setPlotName(QStringLiteral("1"));
        plot->setGate(gated ? &gate : nullptr, false);
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("GRN-B-HLog"));
        plot->slotSetBaseGroupItem(&run);
        resize(size);
        plot->resize(size);
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(plot, &event);
        plot->setCornerLabels(QStringLiteral("Dim\n75 %"), QStringLiteral("n = 2000"),
                              QStringLiteral("Top left"), QStringLiteral("Bright\n25 %"), false);
    }
    ~TPlotCoreScreen() override { delete plot; }

    TCoreScreenRun run;
    TGate gate;
    TPlotBase* plot = nullptr;
};

QWidget* makeAxesTitleLabels()
{
    return new TPlotCoreScreen(QSize(420, 380), true);
}

QWidget* makeSmallUngated()
{
    return new TPlotCoreScreen(QSize(260, 240), false);
}

TScreenRegistry::Add axes("plots", "plot-linear-x-log-y-gated-corner-labels", makeAxesTitleLabels);
TScreenRegistry::Add small("plots", "plot-small-ungated-8pt-corner-labels", makeSmallUngated);
} // namespace
