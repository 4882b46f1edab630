// A plot detached into its floating panel with the plot kind's settings box beside it, over a generated
// run of two clouds.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TFloatingPanel.h"
#include "plots/TPlotBase.h"

#include <random>
#include <vector>

namespace
{
class TCloudRun : public TScreenRun
{
public:
    TCloudRun()
        : TScreenRun({{"FSC-HLin", "Forward"}, {"SSC-HLin", "Side"}})
    {
        std::mt19937 random(5);
        std::normal_distribution<float> x1(300.0f, 50.0f), y1(250.0f, 40.0f), x2(700.0f, 60.0f), y2(600.0f, 70.0f);
        std::vector<float> data;
        for (int e = 0; e < 4000; ++e)
        {
            const bool second = e % 3 == 0;
            data.push_back(second ? x2(random) : x1(random));
            data.push_back(second ? y2(random) : y1(random));
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = 4000;
    }
};

QWidget* makeDetachedPlot()
{
    auto* panel = new TFloatingPanel;
    panel->resize(640, 420);
    auto* container = new TAspectRatioWidget;
    container->setMinimumSize(380, 380);
    panel->panelLayout()->addWidget(container);
    // The run and the plot's own place live as long as the panel.
    auto* run = new TCloudRun;
    run->setParent(panel);
    auto* home = new TAspectRatioWidget(panel);
    home->hide();
    auto* plot = new TPlotBase;
    home->setWidget(plot);
    plot->setPlotName(QStringLiteral("1"));
    plot->setXParameter(QStringLiteral("FSC-HLin"));
    plot->setYParameter(QStringLiteral("SSC-HLin"));
    plot->slotSetBaseGroupItem(run);
    plot->setDetachContainer(container);
    plot->setDetached(true, true);
    panel->hide(); // the tool shows it
    return panel;
}

TScreenRegistry::Add detached("plots", "plot-detached-with-settings", makeDetachedPlot);
} // namespace
