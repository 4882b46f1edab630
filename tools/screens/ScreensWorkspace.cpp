// The analysis workspace in grid mode: its plots over generated runs with three colouring gates and
// corner labels, laid out in the 2 x 2 and the 3 x 4 grid around the plate view.
#include "TScreenRegistry.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TMainWindowServices.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The order matters: a parameter's position gives its source index and byte offset, and the
// constructor below pushes the values of an event in this same order. An added name needs a higher
// count and one more value per event.
const char* const kParameters[] = {"FSC-HLin", "SSC-HLin", "GRN-B-HLog", "YEL-B-HLog", "RED-B-HLog"};
constexpr int kParameterCount = 5;

// Three populations of cells and some debris; the log parameters hold decades, as runs store them.
class TWorkspaceRun : public TRunItem
{
public:
    // Describes the parameters first, then draws the events to match. The same seed gives the same
    // events with the same standard library; the distributions may differ between libraries.
    TWorkspaceRun(int row, int column, unsigned seed, double shift)
    {
        for (int p = 0; p < kParameterCount; ++p)
        {
            TParamInfo info;
            info.name = QString::fromLatin1(kParameters[p]);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            // The suffix decides the scale: "GRN-B-HLog" gets 4 decades, "FSC-HLin" gets 0 and
            // stays linear.
            const bool log = info.name.endsWith(QLatin1String("Log"));
            info.decades = log ? 4.0 : 0.0;
            info.sourceIndex = int16_t(p);
            // Values are packed 4-byte floats: the third parameter starts at byte 8, and a whole
            // event takes 20.
            info.byteOffset = int16_t(4 * p);
            mParameters.append(info);
        }
        mRawParameters = mParameters;
        mEventSize = 4 * kParameterCount;
        mRawEventSize = mEventSize;
        struct Population
        {
            double fsc, ssc, grn, yel, red, share;
        };
        // The shares add up to 1. A growing shift moves the second population up in green and the
        // third down in yellow, so the wells differ: at 0.75 their centres are 3.35 and 2.05.
        const Population populations[] = {{300, 200, 0.8, 0.7, 0.6, 0.35},
                                          {600, 350, 2.6 + shift, 0.9, 1.2, 0.3},
                                          {700, 650, 1.0, 2.8 - shift, 2.4, 0.25},
                                          {90, 60, 0.3, 0.3, 0.3, 0.1}};
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> pick(0.0, 1.0);
        std::normal_distribution<double> spread(0.0, 1.0);
        const int events = 12000;
        std::vector<float> data;
        data.reserve(size_t(events) * kParameterCount);
        for (int e = 0; e < events; ++e)
        {
            double u = pick(random);
            // Starts at the last population, so that a draw which rounding carries past all the
            // shares still has one.
            const Population* chosen = &populations[3];
            // Walks the shares, taking off each one passed. A draw of 0.7 leaves 0.35 after the
            // first and 0.05 after the second, which is below 0.25, so the third is chosen.
            for (const Population& population : populations)
            {
                if (u < population.share)
                {
                    chosen = &population;
                    break;
                }
                u -= population.share;
            }
            data.push_back(float(chosen->fsc + 45 * spread(random)));
            data.push_back(float(chosen->ssc + 40 * spread(random)));
            data.push_back(float(chosen->grn + 0.18 * spread(random)));
            data.push_back(float(chosen->yel + 0.18 * spread(random)));
            data.push_back(float(chosen->red + 0.2 * spread(random)));
        }
        // QByteArray copies the bytes, so the local vector may go out of scope. 12000 events of 20
        // bytes make 240000.
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = events;
        setRow(row);
        setColumn(column);
        // Numbered as on a plate of twelve columns: row 1, column 2 is "Sample 15".
        setSampleId(QStringLiteral("Sample %1").arg(row * 12 + column + 1));
    }
};

// The main window's part of the workspace: the plot area is this widget, the plate view sits in its cell.
class TWorkspaceScreen : public QWidget, public TMainWindowServices
{
public:
    // Builds the workspace in dependent steps: services, gates, runs, plots, layout. The services
    // in place beforehand are remembered before setInstance replaces them, so the destructor can
    // put them back.
    TWorkspaceScreen(int rows, int columns, int plots, QSize size)
        : mPrevious(TMainWindowServices::instance())
    {
        // Comes before the workspace is created, so that anything built below which asks for the
        // services finds this screen.
        setInstance(this);
        resize(size);
        mPlateCell = new TAspectRatioWidget(this);
        mWorkspace = new TAssayManager(this);
        mPlateCell->setWidget(mWorkspace->plateView());
        // The gates must exist before the plots, because a plot below takes mGates[0].
        buildMethod();
        buildGroup();
        mWorkspace->setStage(1);

        const char* pairs[][2] = {{"FSC-HLin", "SSC-HLin"},     {"GRN-B-HLog", "YEL-B-HLog"},
                                  {"FSC-HLin", "GRN-B-HLog"},   {"GRN-B-HLog", "RED-B-HLog"},
                                  {"YEL-B-HLog", "RED-B-HLog"}, {"SSC-HLin", "YEL-B-HLog"}};
        // The six pairs repeat: with eleven plots, the seventh to the eleventh show the first five
        // pairs again.
        for (int i = 0; i < plots; ++i)
        {
            auto* container = new TAspectRatioWidget(this);
            auto* plot = new TPlotBase(nullptr, mWorkspace, true);
            plot->setPlotName(QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            plot->setXParameter(QString::fromLatin1(pairs[i % 6][0]));
            plot->setYParameter(QString::fromLatin1(pairs[i % 6][1]));
            // Holds for P03 and P09, which show only the cells within G1.
            if (i % 6 == 2)
                plot->setGate(mGates[0]);
            // Every third plot carries labels: P01, P04, P07 and P10.
            if (i % 3 == 0)
                plot->setCornerLabels(QStringLiteral("n = 12000"), QStringLiteral("G1 35.2%"),
                                      QStringLiteral("Sample 1"), QStringLiteral("A1"));
            // The container is later reached as plot->parentWidget(), both for the resize events
            // and in the destructor, so each plot must stay directly inside its own.
            container->setWidget(plot);
            mWorkspace->addPlot(plot);
        }
        // first() needs a list that is not empty; buildGroup has put six runs in the group by now.
        mWorkspace->groupModel()->setCurrentGroupItem(mGroup->analysedItems().first());
        // One cell is left for the plate view: three plots in the 2 x 2 grid, eleven in the 3 x 4.
        // The call must leave a layout on this widget, which the lines below use unchecked.
        mWorkspace->layoutPlotsInGrid(rows, columns, rows - 1, 0);
        // The workspace's other views belong to the main window's docks and tabs, not to the plot area.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        {
            if (layout()->indexOf(child) < 0)
                child->hide();
        }
        // Applies the geometry at once instead of waiting for the event loop, so that the
        // container sizes read below are the final ones.
        layout()->activate();
        // The containers place their plots on their own resize: deliver it before the picture is taken.
        QList<QWidget*> containers{mPlateCell};
        for (TPlotBase* plot : mWorkspace->plotList())
            containers.append(plot->parentWidget());
        for (QWidget* container : containers)
        {
            // sendEvent delivers before it returns, so an event on the stack is enough.
            QResizeEvent event(container->size(), container->size());
            QCoreApplication::sendEvent(container, &event);
        }
    }
    // Takes things apart while the runs and the method still exist: members are destroyed after
    // this body, and QWidget deletes remaining children later still. A workspace left to QWidget
    // would outlive the data it points to. The former services return last, so that the deletions
    // above still find this screen.
    ~TWorkspaceScreen() override
    {
        mGroup->setGroup(nullptr);
        mGroup->setAnalysisMethod(nullptr);
        for (TPlotBase* plot : mWorkspace->plotList())
            delete plot->parentWidget();
        delete mWorkspace;
        setInstance(mPrevious);
    }

    // QWidget::window() is not virtual, so this overrides the interface's function and hides the
    // widget's.
    QWidget* window() override { return this; }
    QPrinter* printer() override { return nullptr; }
    QPalette menuBarPalette() const override { return palette(); }
    QString lastDirectory() const override { return QString(); }
    void setLastDirectory(const QString&) override {}
    // Opens no dialog; the caller gets an empty name back.
    void askExportCsvFileName(QString& fileName) override { fileName.clear(); }
    QWidget* plotArea() override { return this; }
    QWidget* plateViewCell() override { return mPlateCell; }

private:
    // Three gates: the cells on scatter, and the green and the yellow population among them, which colour.
    void buildMethod()
    {
        struct Box
        {
            const char* name;
            const char* x;
            const char* y;
            QRectF rect;
        };
        // Rectangles are in parameter units: channels up to 1024 for scatter, decades up to 4 for
        // the log parameters.
        const Box boxes[] = {{"R1", "FSC-HLin", "SSC-HLin", QRectF(180, 100, 640, 650)},
                             {"R2", "GRN-B-HLog", "YEL-B-HLog", QRectF(2.0, 0.3, 1.4, 1.2)},
                             {"R3", "GRN-B-HLog", "YEL-B-HLog", QRectF(0.4, 2.1, 1.2, 1.4)}};
        const QColor colours[] = {QColor(200, 40, 40), QColor(30, 150, 60), QColor(40, 80, 210)};
        TGate* base = nullptr;
        for (int i = 0; i < 3; ++i)
        {
            auto* region = new TRectRegion;
            region->setName(QString::fromLatin1(boxes[i].name));
            region->setParameters(QString::fromLatin1(boxes[i].x), QString::fromLatin1(boxes[i].y));
            // Corners are fractions of the ranges about the middle of the bottom edge.
            const double xRange = i == 0 ? 1024.0 : 4.0;
            const double yRange = i == 0 ? 1024.0 : 4.0;
            const QRectF& box = boxes[i].rect;
            region->setXRange(0, xRange);
            region->setYRange(0, yRange);
            // For R1, 640 of 1024 gives corners at 0.3125 either side of the middle and 650 of
            // 1024 a height of about 0.635. The centre is (500, 100), because top() is the smaller
            // y, the lower edge in a plot whose y axis points up.
            region->setBottomRight(QPointF(box.width() / xRange / 2, 0.0));
            region->setTopLeft(QPointF(-box.width() / xRange / 2, box.height() / yRange));
            region->setCenter(QPointF(box.center().x(), box.top()));
            TRegion* placed = mMethod.regionManager()->setRegion(region, i);
            TGate* gate = mMethod.gateManager()->newGate(base, placed, QStringLiteral("G%1").arg(i + 1));
            gate->setColor(colours[i]);
            // G1 holds every cell: as a colouring gate it would hide the two below it.
            gate->setColorGate(i > 0);
            mGates.push_back(gate);
            // Set after the first pass, so G1 has no parent and G2 and G3 both lie within G1.
            if (i == 0)
                base = gate;
        }
    }

    void buildGroup()
    {
        mSamples = new TGroup;
        mSamples->setName(0, QStringLiteral("Plate 1"));
        for (int well = 0; well < 6; ++well)
        {
            // Six wells in two rows of three: well 4 lands in row 1, column 1, with seed 11 and
            // shift 0.6. The items hold raw pointers, which stay valid as the vector grows because
            // each run has its own allocation.
            mRuns.push_back(std::make_unique<TWorkspaceRun>(well / 3, well % 3, 7 + well, 0.15 * well));
            mSamples->appendChild(new TGroupItem(mRuns.back().get()));
        }
        mWorkspace->groupModel()->appendTopLevelItem(mSamples);
        mGroup = new TAnalysedGroup;
        mGroup->setName(0, QStringLiteral("Plate 1"));
        mWorkspace->analysedGroupList()->appendChild(mGroup);
        // The destructor detaches in the reverse order, the group first and then the method.
        mGroup->setAnalysisMethod(&mMethod);
        mGroup->setGroup(mSamples);
    }

    TMainWindowServices* mPrevious = nullptr;
    TAspectRatioWidget* mPlateCell = nullptr;
    TAssayManager* mWorkspace = nullptr;
    TAnalysisMethod mMethod;
    std::vector<TGate*> mGates;
    std::vector<std::unique_ptr<TWorkspaceRun>> mRuns;
    TGroup* mSamples = nullptr;
    TAnalysedGroup* mGroup = nullptr;
};

TScreenRegistry::Add grid2x2("plots", "workspace-grid-2x2",
                             [] { return new TWorkspaceScreen(2, 2, 3, QSize(820, 760)); });
TScreenRegistry::Add grid3x4("plots", "workspace-grid-3x4",
                             [] { return new TWorkspaceScreen(3, 4, 11, QSize(1240, 900)); });
} // namespace
