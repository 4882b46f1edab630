// The analysis workspace in automatic compensation mode: the built-in method on a group of single-stained
// controls of four-decade data, the scatter plot with R1 and the ten channel plots with their markers,
// the green control shown.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "kit/TAspectRatioWidget.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
const char* const kChannels[] = {"GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R",
                                 "NIR-R", "BLU-V", "GRN-V", "YEL-V", "RED-V"};
constexpr int kChannelCount = 10;
constexpr double kLinearRange = 10000.0;

// A control stained with one dye (or none): cells on scatter inside R1 once it is fitted to four decades,
// bright in the dye's channel, a little brighter in the channel next to it, dim elsewhere.
class TControlRun : public TScreenRun
{
public:
    TControlRun(int stained, unsigned seed)
        : TScreenRun({{"FSC-HLin", "FSC"}, {"SSC-HLin", "SSC"}})
    {
        mParameters[0].range = kLinearRange;
        mParameters[1].range = kLinearRange;
        for (const char* channel : kChannels)
        {
            for (const char* scale : {"-HLin", "-HLog"})
            {
                TParamInfo info;
                info.name = QLatin1String(channel) + QLatin1String(scale);
                info.shortName = QLatin1String(channel);
                info.bytes = 4;
                info.bits = 32;
                const bool log = info.name.endsWith(QLatin1String("Log"));
                info.range = log ? 1024.0 : kLinearRange;
                info.decades = log ? 4.0 : 0.0;
                info.sourceIndex = int16_t(log ? mParameters.size() - 1 : mParameters.size());
                info.byteOffset = int16_t(4 * mParameters.size());
                mParameters.append(info);
            }
        }
        mRawParameters = mParameters;
        mEventSize = int32_t(4 * mParameters.size());
        mRawEventSize = mEventSize;

        std::mt19937 random(seed);
        std::normal_distribution<double> spread(0.0, 1.0);
        const int events = 4000;
        const int perEvent = int(mParameters.size());
        std::vector<float> data(size_t(events) * size_t(perEvent));
        for (int e = 0; e < events; ++e)
        {
            float* event = &data[size_t(e) * size_t(perEvent)];
            event[0] = float(4400.0 + 420.0 * spread(random));
            event[1] = float(2800.0 + 330.0 * spread(random));
            for (int c = 0; c < kChannelCount; ++c)
            {
                double level = 0.9;
                if (c == stained)
                    level = 3.1;
                else if (stained >= 0 && c == stained + 1)
                    level = 1.8;
                const double decades = std::clamp(level + 0.17 * spread(random), 0.0, 3.99);
                event[2 + 2 * c] = float(std::pow(10.0, decades));
                event[3 + 2 * c] = float(decades);
            }
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = events;
        setSampleId(stained < 0 ? QStringLiteral("Unstained") : QString::fromLatin1(kChannels[stained]));
        setRow(0);
        setColumn(stained + 1);
    }
};

class TAutoCompScreen : public QWidget
{
public:
    TAutoCompScreen()
    {
        resize(1240, 900);
        mWorkspace = new TAssayManager(this);
        auto* grid = new QGridLayout(this);
        auto* plateCell = new TAspectRatioWidget(this);
        plateCell->setWidget(mWorkspace->plateView());
        grid->addWidget(plateCell, 2, 0);
        for (int i = 0; i < 11; ++i)
        {
            auto* container = new TAspectRatioWidget(this);
            auto* plot = new TPlotBase(nullptr, mWorkspace, true);
            plot->setPlotName(QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            plot->setXParameter(QStringLiteral("FSC-HLin"));
            plot->setYParameter(QStringLiteral("SSC-HLin"));
            container->setWidget(plot);
            mWorkspace->addPlot(plot);
            // Row by row around the plate view in the bottom-left cell.
            const int cell = i < 8 ? i : i + 1;
            grid->addWidget(container, cell / 4, cell % 4);
        }

        mControls = new TGroup;
        mControls->setName(0, QStringLiteral("Compensation Controls"));
        for (int stained = -1; stained < kChannelCount; ++stained)
        {
            mRuns.push_back(std::make_unique<TControlRun>(stained, 31 + unsigned(stained)));
            mControls->appendChild(new TGroupItem(mRuns.back().get()));
        }
        TGroupModel* model = mWorkspace->groupModel();
        model->appendTopLevelItem(mControls);
        model->setCurrentGroup(mControls);
        mWorkspace->setStage(1);
        mWorkspace->setAutoCompMode(true);

        // What the compensation panel does on "Setup" and on a click on the green control.
        QStringList parameters;
        QStringList channels;
        for (const char* channel : kChannels)
        {
            parameters.append(QLatin1String(channel) + QLatin1String("-HLog"));
            channels.append(QLatin1String(channel));
        }
        for (TPlotBase* plot : mWorkspace->plotList())
            mWorkspace->applyMethodPlotSettings(plot);
        const QList<TAnalysedGroupItem*> items = mWorkspace->autoCompGroup()->analysedItems();
        if (items.size() > 1)
            model->setCurrentGroupItem(items.at(1));
        mWorkspace->applyAutoCompChannels(parameters, channels);

        // The workspace's other views belong to panels of the main window that the mode hides.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        {
            if (grid->indexOf(child) < 0)
                child->hide();
        }
        layout()->activate();
        // The containers place their plots on their own resize: deliver it before the picture is taken.
        QList<QWidget*> containers{plateCell};
        for (TPlotBase* plot : mWorkspace->plotList())
            containers.append(plot->parentWidget());
        for (QWidget* container : containers)
        {
            QResizeEvent event(container->size(), container->size());
            QCoreApplication::sendEvent(container, &event);
        }
    }
    ~TAutoCompScreen() override
    {
        mWorkspace->setAutoCompMode(false);
        delete mWorkspace;
    }

private:
    TAssayManager* mWorkspace = nullptr;
    TGroup* mControls = nullptr;
    std::vector<std::unique_ptr<TControlRun>> mRuns;
};

TScreenRegistry::Add autoComp("plots", "workspace-autocomp", [] { return new TAutoCompScreen; });
} // namespace
