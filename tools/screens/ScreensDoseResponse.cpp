// The heat-map threshold panels (" Current " and the first sector, one unbound sector) and the dose-response
// set-up dialog over eight wells with a vehicle control.
#include "TScreenRegistry.h"

#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TRunItem.h"
#include "stats/TIC50SetupDialog.h"
#include "stats/TThresholdPanel.h"

#include <QHBoxLayout>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace
{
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
    std::vector<std::unique_ptr<TScreenDoseRun>> runs;
    TAnalysedGroup group;
    TSetupScreenData()
    {
        const char* ids[] = {"VC", "1e-8 M", "3e-8 M", "1e-7 M", "3e-7 M", "1e-6 M", "3e-6 M", "Blank"};
        const double quantities[] = {0, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 0};
        for (int i = 0; i < 8; ++i)
        {
            runs.push_back(std::make_unique<TScreenDoseRun>(1, i, QString::fromLatin1(ids[i]), quantities[i]));
            group.addRun(runs.back().get());
        }
    }
    ~TSetupScreenData() { group.setGroup(nullptr); }
};

class TSetupScreen : public TIC50SetupDialog
{
public:
    explicit TSetupScreen(std::unique_ptr<TSetupScreenData> data)
        : TIC50SetupDialog(&data->group)
        , mData(std::move(data))
    {
        slotCellActivatedHandler(3, 0);
    }

private:
    std::unique_ptr<TSetupScreenData> mData;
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
} // namespace
