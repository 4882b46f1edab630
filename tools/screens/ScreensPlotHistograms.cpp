// Histograms over generated runs: a well of an analysed group with three other wells overlaid (one of them
// outlined with a dashed line and not filled), and the raw counts of a plain run as one translucent red area.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace
{
// FSC linear, GRN-B linear and its logarithm (4 decades): dim cells and a bright share that moves with the
// well.
class THistScreenRun : public TScreenRun
{
public:
    // The well number sets the seed, the position of the bright cells, the column and the sample
    // name, so each well gets its own reproducible data.
    THistScreenRun(int well, int events)
        : TScreenRun({{"FSC-HLin", "Forward Scatter"}, {"GRN-B-HLin", ""}, {"GRN-B-HLog", ""}})
    {
        std::mt19937 random(unsigned(17 + well));
        // Both fluorescence means are in decades. The bright one moves up by 0.45 per well: 1.9
        // (about 79 linear) in well 0, 3.25 (about 1778) in well 3.
        std::normal_distribution<float> fsc(500.0f, 60.0f), dim(1.1f, 0.18f),
            bright(1.9f + 0.45f * well, 0.22f);
        std::vector<float> data;
        for (int e = 0; e < events; ++e)
        {
            // Events 0, 3, 6 and so on are bright: 6667 of 20000, with the other 13333 dim.
            const float decades = e % 3 == 0 ? bright(random) : dim(random);
            data.push_back(fsc(random));
            // The linear value is computed from the decades, so both columns describe the same
            // event: 1.1 decades become about 12.6.
            data.push_back(std::pow(10.0f, decades));
            data.push_back(decades);
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = events;
        setRow(0);
        setColumn(well);
        setSampleId(QStringLiteral("Sample %1").arg(well + 1));
    }
};

class THistogramScreen : public QWidget
{
public:
    // Needs at least one well, since the first item becomes the plot's base. The method is
    // attached before the runs are added; without it the group stays a plain one.
    THistogramScreen(int wells, bool analysed, double sigma, int countScale)
    {
        if (analysed)
            group.setAnalysisMethod(&method);
        for (int well = 0; well < wells; ++well)
            items.append(group.addRun(&runs.emplace_back(well, 20000)));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        plot = new TPlotBase(this, nullptr, true);
        layout->addWidget(plot);
        plot->setPlotName(QStringLiteral("3"));
        plot->setHistoCount(countScale, false);
        plot->setPlotter(new THistPlotter(plot), false);
        plot->setXParameter(QStringLiteral("GRN-B-HLog"));
        plot->slotSetBaseGroupItem(items.first());
        plot->setPlotProperty(QStringLiteral("histPlot.smoothing"), sigma);
        const QSize size(440, 300);
        resize(size);
        plot->resize(size);
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(plot, &event);
    }
    ~THistogramScreen() override
    {
        delete plot;
        // The plot goes first and the group is then reset while everything it refers to still
        // exists. Afterwards the members die in reverse order: runs before group, group before
        // method.
        group.setGroup(nullptr);
    }

    // Puts every well but the first over the base histogram by way of the model's drop handling.
    // It needs a screen with at least two wells, because the last row is then restyled.
    void overlay()
    {
        auto data = std::make_unique<TGroupItemListMimeData>();
        data->setItems(items.mid(1));
        TOverlayModel* model = plot->attachedModel();
        // Row and column -1 with an invalid index are Qt's form for a drop on the model as a whole
        // and not on an entry. The mime data stays owned here and is freed on return.
        model->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
        TOverlayItemHead* outlined = model->headAt(model->rowCount() - 1);
        outlined->setFill(false);
        outlined->setLineStyle(2);
        outlined->setLineColor(QColor(0, 90, 200));
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    std::deque<THistScreenRun> runs;
    QList<TGroupItem*> items;
    TPlotBase* plot = nullptr;
};

// Four wells make one base histogram and three overlays.
QWidget* makeThreeOverlays()
{
    auto* screen = new THistogramScreen(4, true, 1.5, 500);
    screen->overlay();
    return screen;
}

// Sigma 0 leaves the counts unsmoothed, and the run still passes through the group, though no
// method is attached.
QWidget* makePlainRawCounts()
{
    return new THistogramScreen(1, false, 0.0, 200);
}

TScreenRegistry::Add overlays("plots", "histogram-three-overlays", makeThreeOverlays);
TScreenRegistry::Add plain("plots", "histogram-plain-run-raw-counts", makePlainRawCounts);
} // namespace
