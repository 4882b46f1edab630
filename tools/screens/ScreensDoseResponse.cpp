// The heat-map threshold panels (" Current " and the first sector, one unbound sector), the dose-response
// set-up dialog over eight wells with a vehicle control, and the dose-response tab in IC and EC mode over a
// noisy falling curve of sixteen wells.
#include "TScreenRegistry.h"

#include "kit/TWellLocation.h"
#include "model/FitIC50Curve.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "plots/TIC50Frame.h"
#include "stats/TIC50SetupDialog.h"
#include "stats/TThresholdPanel.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QTableWidget>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Builds the threshold panels, the dose-response set-up dialog and the dose-response tab from
// made-up runs and registers them under "plate". The run class lets a well be given its position,
// ID and quantity and, for the tab, events that all have one value. The screens keep the runs in
// unique pointers and hand plain pointers to the group, so a group has to let go of its runs
// before they are destroyed. The tab draws its curve when it is shown, not when it is built.
class TScreenDoseRun : public TRunItem
{
public:
    TScreenDoseRun(int row, int column, const QString& sampleId, double quantity)
    {
        setRow(row);
        setColumn(column);
        mWellId = TWellLocation(row, column).name();
        setSampleId(sampleId);
        setQuantity(quantity);
    }
    // Events of one linear green parameter, all at the given response.
    void setResponseEvents(float response)
    {
        TParamInfo info;
        info.name = QStringLiteral("GRN-B-HLin");
        info.bits = 32;
        info.bytes = 4;
        info.range = 1024.0;
        // Assigned rather than appended, so a second call replaces the parameter instead of adding
        // another.
        mParameters = {info};
        mRawParameters = mParameters;
        // One parameter of four bytes, so the event size equals the size of a float.
        mEventSize = mRawEventSize = 4;
        // Parentheses matter: they ask for 200 copies of the response, where braces would make a
        // list of two values. As all events are equal, their mean is the response itself.
        const std::vector<float> values(200, response);
        // This QByteArray constructor copies the 800 bytes, so the local vector may go at the end
        // of the method.
        mEvents = QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * 4));
        mRawEvents = mEvents;
        mEventCount = int(values.size());
    }
};

// Owns the groups the panels show.
class TThresholdPanelsScreen : public QWidget
{
public:
    TThresholdPanelsScreen()
    {
        mCurrent.setReferenceValue(87.34);
        mCurrent.setRangeTop(90);
        mCurrent.setRangeBottom(25);
        mSector.setReferenceValue(15230.0);
        mSector.setRangeTop(60);
        mSector.setRangeBottom(10);
        auto* layout = new QHBoxLayout(this);
        // A null group stands for a sector with nothing bound to it; the loop still builds its
        // panel but disables it.
        const struct
        {
            const char* title;
            TGroup* group;
        } panels[] = {{" Current ", &mCurrent}, {"Sec 1", &mSector}, {"Sec 2", nullptr}};
        for (const auto& p : panels)
        {
            auto* panel = new TThresholdPanel(this);
            panel->setTitle(QString::fromLatin1(p.title));
            panel->setGroup(p.group);
            // Called after setGroup, so that the values come from the group just given, or from
            // none.
            panel->updateValues();
            panel->setEnabled(p.group != nullptr);
            panel->setMinimumHeight(220);
            layout->addWidget(panel);
        }
        resize(300, 240);
    }
    ~TThresholdPanelsScreen() override
    {
        mCurrent.setGroup(nullptr);
        mSector.setGroup(nullptr);
    }

private:
    TAnalysedGroup mCurrent;
    TAnalysedGroup mSector;
};

struct TSetupScreenData
{
    // Declared before the group, so that the runs are destroyed after it.
    std::vector<std::unique_ptr<TScreenDoseRun>> runs;
    TAnalysedGroup group;
    TSetupScreenData()
    {
        // Parallel to the quantities below: entry i of both describes one well. The vehicle
        // control and the blank both have quantity 0 and differ in their ID alone.
        const char* ids[] = {"VC", "1e-8 M", "3e-8 M", "1e-7 M", "3e-7 M", "1e-6 M", "3e-6 M", "Blank"};
        const double quantities[] = {0, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 0};
        for (int i = 0; i < 8; ++i)
        {
            runs.push_back(std::make_unique<TScreenDoseRun>(1, i, QString::fromLatin1(ids[i]), quantities[i]));
            // The group gets a plain pointer and the vector keeps ownership. Growth of the vector
            // moves the unique pointers, not the runs, so the addresses stay good.
            group.addRun(runs.back().get());
        }
    }
    // Detaches the group while the runs are still alive.
    ~TSetupScreenData() { group.setGroup(nullptr); }
};

class TSetupScreen : public TIC50SetupDialog
{
public:
    // The base class is initialised first, while the parameter still holds the data; the move into
    // mData follows and leaves the group's address unchanged.
    explicit TSetupScreen(std::unique_ptr<TSetupScreenData> data)
        : TIC50SetupDialog(&data->group)
        , mData(std::move(data))
    {
        slotCellActivatedHandler(3, 0);
    }

private:
    std::unique_ptr<TSetupScreenData> mData;
};

// The tab with its group model; the first refresh runs as the tab is shown, as the queued one would.
class TIC50TabScreen : public QWidget
{
public:
    explicit TIC50TabScreen(bool icMode)
    {
        mMethod.setMetric(TAnalysisMethod::kArithmeticMean);
        mMethod.setMeanParamString(QStringLiteral("GRN-B-HLin"));
        mGroup = new TAnalysedGroup;
        mGroup->setName(0, QStringLiteral("Plate 1"));
        mModel.appendTopLevelItem(mGroup);
        mGroup->setAnalysisMethod(&mMethod);
        // A fixed seed, so the noise, and with it the picture, is the same each time the screen is
        // built.
        std::mt19937 random(16);
        std::normal_distribution<double> noise(0.0, 3.0);
        for (int well = 0; well < 16; ++well)
        {
            // Spaces the doses evenly on a logarithmic axis over four decades: well 0 gets 1e-9,
            // well 15 gets 1e-5, and each step multiplies by about 1.85.
            const double dose = 1e-9 * std::pow(10.0, 4.0 * well / 15.0);
            // Twelve wells to a row: well 13 falls in row 1, column 1.
            auto run = std::make_unique<TScreenDoseRun>(well / 12, well % 12, TWellLocation(well / 12, well % 12).name(),
                                                        dose);
            run->setResponseEvents(float(ic50CurveValue(dose, 100.0, 8.0, 2.5e-7) + noise(random) + 10.0));
            // The group takes the address before the move, after which the local pointer is null.
            mGroup->addRun(run.get());
            mRuns.push_back(std::move(run));
        }
        mGroup->setCurrentItem(nullptr);
        mFrame = new TIC50Frame(this);
        mFrame->setGroupModel(&mModel);
        mModel.setCurrentGroup(mGroup);
        // For IC nothing is clicked; the frame's initial choice stands.
        if (!icMode)
            mFrame->ecRadio()->setChecked(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mFrame);
        resize(620, 420);
    }
    ~TIC50TabScreen() override
    {
        // The frame goes first, as it was given the model and must not outlive it. The group is
        // then parted from its runs and its method before the members holding them are destroyed.
        delete mFrame;
        mGroup->setGroup(nullptr);
        mGroup->setAnalysisMethod(nullptr);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        mFrame->slotRefresh();
    }

private:
    TAnalysisMethod mMethod;
    TGroupModel mModel;
    TAnalysedGroup* mGroup = nullptr;
    // Owns the runs; the group merely refers to them.
    std::vector<std::unique_ptr<TScreenDoseRun>> mRuns;
    TIC50Frame* mFrame = nullptr;
};

QWidget* makeThresholdPanels()
{
    return new TThresholdPanelsScreen;
}

QWidget* makeSetupDialog()
{
    return new TSetupScreen(std::make_unique<TSetupScreenData>());
}

TScreenRegistry::Add thresholdPanels("plate", "threshold-panels-current-sec1", makeThresholdPanels);
TScreenRegistry::Add setupDialog("plate", "ic50-setup-dialog", makeSetupDialog);
// The cast makes the lambda return a QWidget pointer instead of one to the derived class.
TScreenRegistry::Add ic50TabIC("plate", "dose-response-tab-ic", [] { return static_cast<QWidget*>(new TIC50TabScreen(true)); });
TScreenRegistry::Add ic50TabEC("plate", "dose-response-tab-ec", [] { return static_cast<QWidget*>(new TIC50TabScreen(false)); });
} // namespace
