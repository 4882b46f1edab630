// The compensation panel of the Acquire mode as a technician meets it: bound to a run of five channels
// while adjusting one dye's spill-over by hand, and in automated compensation with the single-stained
// controls in their wells, the isotype control below them, after "Auto" and a click on the green control.
#include "TScreenRegistry.h"

#include "acq/TAcqCompControls.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "plots/TAssayManager.h"

#include "../../tests/support/TCompControlRuns.h"
#include "../../tests/support/TScopedUserRole.h"

#include <QObject>
#include <QRadioButton>
#include <QSlider>

#include <memory>
#include <vector>

namespace
{
using TCompControls::kDyes;
using TCompControls::TControlRun;

// What the panel needs around it: a workspace with a group of controls (five-decade data, so that the
// method fits them without plots), and the main window's part in the mode. It goes with the panel.
class TCompPanelScene : public QObject
{
public:
    TCompPanelScene()
    {
        for (int stained = -1; stained < kDyes; ++stained)
        {
            mRuns.push_back(std::make_unique<TControlRun>(stained, 41 + unsigned(stained), true, 100000.0));
            mTransforms.apply(*mRuns.back());
        }
        mWorkspace = new TAssayManager(this);
        auto* group = new TGroup;
        group->setName(0, QStringLiteral("Compensation Controls"));
        for (const auto& run : mRuns)
            group->appendChild(new TGroupItem(run.get()));
        mWorkspace->groupModel()->appendTopLevelItem(group);
        mWorkspace->setStage(1);
        mWorkspace->groupModel()->setCurrentGroupItem(qobject_cast<TGroupItem*>(group->child(2)));
        // The main window's part: in and out of the mode.
        connect(panel(), &TAcqCompControls::signalSetup, this, [this] { mWorkspace->setAutoCompMode(true); });
        connect(panel(), &TAcqCompControls::signalClose, this, [this] { mWorkspace->setAutoCompMode(false); });
        // Later: the workspace must find the panel gone.
        connect(panel(), &QObject::destroyed, this, &QObject::deleteLater);
    }
    ~TCompPanelScene() override
    {
        mWorkspace->setAutoCompMode(false);
        delete mWorkspace;
    }

    TAcqCompControls* panel() const { return mWorkspace->compControls(); }
    TRunItem* control(int dye) const { return mRuns[size_t(dye + 1)].get(); }

private:
    TCompControls::TSessionTransforms mTransforms;
    std::vector<std::unique_ptr<TControlRun>> mRuns;
    TAssayManager* mWorkspace = nullptr;
};

QWidget* makeAdjustingPanel()
{
    TScopedUserRole administrator(2);
    auto* scene = new TCompPanelScene;
    TAcqCompControls* panel = scene->panel();
    panel->setControlsLocked(false);
    // GRN-B's spill-over being taken off by hand.
    panel->radioButton(1)->click();
    const int settings[kDyes] = {31, 0, 226, 54, 9};
    for (int column = 0; column < kDyes; ++column)
    {
        if (column != 1)
            panel->slider(column)->setValue(settings[column]);
    }
    panel->resize(700, 420);
    return panel;
}

QWidget* makeAutoCompPanel()
{
    TScopedUserRole administrator(2);
    auto* scene = new TCompPanelScene;
    TAcqCompControls* panel = scene->panel();
    panel->setControlsLocked(false);
    panel->setupButton()->click();
    for (int dye = 0; dye < kDyes; ++dye)
        panel->well(dye)->setControl(scene->control(dye));
    panel->isotypeWell()->setControl(scene->control(-1));
    panel->autoButton()->click();
    panel->well(1)->click();
    panel->resize(700, 560);
    return panel;
}

const TScreenRegistry::Add kAdjusting("acquire", "comp-controls-adjusting", [] { return makeAdjustingPanel(); });
const TScreenRegistry::Add kAutoComp("acquire", "comp-controls-autocomp", [] { return makeAutoCompPanel(); });
} // namespace
