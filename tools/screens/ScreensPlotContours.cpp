// Contour plots over a generated run of three populations: smoothed at the default sigma, the raw counts
// at sigma 0 with five levels, on a logarithmic Y axis, detached with the Levels and sigma settings, and as
// dots while an acquisition runs.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TFloatingPanel.h"
#include "plots/TContourPlotter.h"
#include "plots/TPlotBase.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Scatter and green fluorescence of lymphocytes, monocytes and a bright subset; 6000 events.
class TPopulationRun : public TScreenRun
{
public:
    // Builds the events as one flat row of floats, four for each event, in the order of the
    // parameter list above. A parameter added to the list needs a value pushed at the same
    // position in the loop, or the later columns shift.
    TPopulationRun()
        : TScreenRun({{"FSC-HLin", "Forward Scatter"}, {"SSC-HLin", "Side Scatter"}, {"GRN-B-HLin", ""},
                      {"GRN-B-HLog", ""}})
    {
        struct Population
        {
            float fsc, ssc, grn, fscSpread, sscSpread;
            int share;
        };
        const Population populations[] = {
            {300, 180, 40, 35, 30, 6}, {560, 420, 400, 60, 70, 3}, {420, 650, 2500, 40, 50, 1}};
        // The fixed seed makes one build generate the same events each time, so its pictures stay
        // comparable.
        std::mt19937 random(31);
        // The weights follow the order of the populations array: 6, 3 and 1 out of 10 give about
        // 3600, 1800 and 600 of the 6000 events.
        std::discrete_distribution<int> pick({6, 3, 1});
        std::normal_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> data;
        for (int e = 0; e < 6000; ++e)
        {
            const Population& p = populations[pick(random)];
            // The exponential makes the spread a factor instead of a sum: from 40, one deviation
            // up gives 40 * e^0.35, about 56.8, which is stored as 1.75 decades. The lower bound
            // of 1 keeps the logarithm below from going negative.
            const float grn = std::max(1.0f, p.grn * std::exp(0.35f * unit(random)));
            data.push_back(p.fsc + p.fscSpread * unit(random));
            data.push_back(p.ssc + p.sscSpread * unit(random));
            data.push_back(grn);
            data.push_back(std::log10(grn));
        }
        // QByteArray copies the bytes, so the local vector may go out of scope. The factor 4 is
        // the size of a float: 24000 values become 96000 bytes.
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = 6000;
    }
};

// Sets up the plot in the order kind, name, parameters, run. A null parent is allowed, and the
// caller must then give the plot an owner, as makeDetachedWithSettings does through its home
// widget.
TPlotBase* contourPlot(QWidget* parent, TGroupItem* run, const char* y)
{
    auto* plot = new TPlotBase(parent);
    plot->setPlotter(plot->createPlotter(QStringLiteral("contourPlot")), false);
    plot->setPlotName(QStringLiteral("1"));
    plot->setXParameter(QStringLiteral("FSC-HLin"));
    plot->setYParameter(QString::fromLatin1(y));
    plot->slotSetBaseGroupItem(run);
    return plot;
}

// One contour plot filling the widget, with the given settings.
class TContourScreen : public QWidget
{
public:
    TContourScreen(const char* y, double sigma, int levels, bool acquiring = false)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        plot = contourPlot(this, &run, y);
        layout->addWidget(plot);
        // The settings are keyed by the plotter kind, so they follow contourPlot(), which has
        // installed that plotter.
        plot->setPlotProperty(QStringLiteral("contourPlot.smoothing"), sigma);
        plot->setPlotProperty(QStringLiteral("contourPlot.numLevels"), levels);
        if (acquiring)
            connect(plot->plotter(), &TAbstractPlotter::signalIsAcqManagerBusy, this,
                    [](bool& busy) { busy = true; });
        const QSize size(420, 400);
        resize(size);
        plot->resize(size);
        // Qt holds back the resize event of a hidden widget until it is shown. Sending one by hand
        // lets the plot lay itself out at its final size now.
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(plot, &event);
    }
    // Members are destroyed before the QWidget base deletes its children. Without this delete the
    // plot would outlive the run it shows.
    ~TContourScreen() override { delete plot; }

    TPopulationRun run;
    TPlotBase* plot = nullptr;
};

QWidget* makeDetachedWithSettings()
{
    auto* panel = new TFloatingPanel;
    panel->resize(660, 420);
    auto* container = new TAspectRatioWidget;
    container->setMinimumSize(380, 380);
    panel->panelLayout()->addWidget(container);
    // The run and the hidden home widget are children of the panel, so deleting the panel releases
    // them too.
    auto* run = new TPopulationRun;
    run->setParent(panel);
    auto* home = new TAspectRatioWidget(panel);
    home->hide();
    TPlotBase* plot = contourPlot(nullptr, run, "SSC-HLin");
    home->setWidget(plot);
    // The container is set before detaching, so that the plot has its destination when setDetached
    // is called.
    plot->setDetachContainer(container);
    plot->setDetached(true, true);
    panel->hide();
    return panel;
}

TScreenRegistry::Add smoothed("plots", "contour-plot-default-sigma-1.5-ten-levels",
                              [] { return new TContourScreen("SSC-HLin", 1.5, 10); });
TScreenRegistry::Add raw("plots", "contour-plot-raw-counts-sigma-0-five-levels",
                         [] { return new TContourScreen("SSC-HLin", 0.0, 5); });
TScreenRegistry::Add logY("plots", "contour-plot-log-y-sigma-3",
                          [] { return new TContourScreen("GRN-B-HLog", 3.0, 10); });
// Same parameter, sigma and levels as the first screen, so the two differ only in the busy answer.
TScreenRegistry::Add acquiring("plots", "contour-plot-as-dots-during-acquisition",
                               [] { return new TContourScreen("SSC-HLin", 1.5, 10, true); });
TScreenRegistry::Add detached("plots", "contour-plot-detached-with-levels-and-sigma",
                              makeDetachedWithSettings);
} // namespace
