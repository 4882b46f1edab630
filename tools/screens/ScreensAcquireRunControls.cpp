// The run controls of the Acquire mode in both looks and in the states a technician meets: idle, acquiring a
// worklist with a count gate, adjusting, the tray out; a single-sample session between samples, acquiring,
// and with a sample waiting to be saved.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunEnabling.h"
#include "kit/TPopupMenu.h"
#include "regions/TGate.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>

#include <vector>

namespace
{
// Turns rows of a table into run-control widgets fixed in one state and registers them under
// "acquire". A row carries a name, the look, the run state's flags and the live values; makeScreen
// builds the bare controls, sets the tray actions or the count gate, fills the fields and applies
// the enabling last. The table is defined before the registration list because the list's
// initialiser reads it during static initialisation. The registered factories keep references into
// the table, so it has to stay a static array.
TAcqRunControls* makeControls(bool singleSample)
{
    auto* controls = new TAcqRunControls(nullptr, nullptr);
    controls->mAcqManager = new TAcqManager(controls);
    if (singleSample)
        controls->setSingleSampleMode();
    controls->resize(340, singleSample ? 600 : 520);
    return controls;
}

// The count feeds three places: the total, the bar and the concentration, which is count divided
// by volume. For 2345 events in 3.5 the field reads 670.0. The volume must not be zero, or the
// quotient is no finite number.
void showLive(TAcqRunControls* controls, const QString& id, int number, int count, int target, double volume,
              double flowRate, const QString& gateName)
{
    // An empty gate name leaves the pointer null, and the null is still passed on, so a gate set
    // earlier does not stay.
    TGate* gate = nullptr;
    if (!gateName.isEmpty())
    {
        gate = new TGate(controls);
        gate->setName(gateName);
    }
    controls->setCountGate(gate);
    controls->mSampleIdEdit->setText(id);
    controls->mSampleNoEdit->setText(QString::number(number));
    controls->mTotalCountEdit->setText(QString::number(count));
    // The range goes first: QProgressBar ignores a value outside its current range, and 2345 would
    // be lost against the default maximum of 100.
    controls->mAcquiredBar->setRange(0, target);
    controls->mAcquiredBar->setValue(count);
    controls->mVolumeEdit->setText(QString::number(volume, 'f', 2));
    controls->mConcentrationEdit->setText(QString::number(count / volume, 'f', 1));
    controls->mFlowRateEdit->setText(QString::number(flowRate, 'f', 2));
}

// What the manager writes while a sample is acquired; no sample number: nothing written.
struct Live
{
    const char* id = "";
    int number = 0;
    int count = 0;
    int target = 0;
    double volume = 0.0;
    double flowRate = 0.0;
    const char* gate = "";
};

struct Screen
{
    const char* name;
    bool singleSample;
    TAcqRunState state;
    Live live;
};

// Takes pointers to the bool members, so a table row names just the flags it raises; flags not
// listed keep the value a fresh state gives them.
TAcqRunState makeState(std::initializer_list<bool TAcqRunState::*> flags)
{
    TAcqRunState state;
    for (bool TAcqRunState::*flag : flags)
        state.*flag = true;
    return state;
}

using S = TAcqRunState;

const Screen kScreens[] = {
    {"run-controls-worklist-idle", false, makeState({&S::sessionOpen, &S::settingsAdjusted}), {}},
    {"run-controls-worklist-acquiring", false,
     makeState({&S::sessionOpen, &S::settingsAdjusted, &S::worklistRunning, &S::protocolRunning}),
     {"CD4 Donor 12", 14, 2345, 5000, 3.5, 0.59, "Lymphs"}},
    {"run-controls-worklist-adjusting", false, makeState({&S::sessionOpen, &S::protocolRunning, &S::adjusting}),
     {"Adjust Settings", 1, 3120, 5000, 6.2, 0.59, ""}},
    {"run-controls-worklist-tray-out", false, makeState({&S::trayOut}), {}},
    {"run-controls-single-between-samples", true, makeState({&S::sessionOpen, &S::settingsAdjusted}), {}},
    {"run-controls-single-acquiring", true, makeState({&S::sessionOpen, &S::settingsAdjusted, &S::protocolRunning}),
     {"Sample #3", 3, 6210, 10000, 5.1, 0.12, "Lymphs"}},
    {"run-controls-single-sample-pending", true,
     makeState({&S::sessionOpen, &S::settingsAdjusted, &S::samplePending}),
     {"Sample #3", 3, 10000, 10000, 8.25, 0.12, "Lymphs"}},
};

QWidget* makeScreen(const Screen& screen)
{
    TAcqRunControls* controls = makeControls(screen.singleSample);
    if (screen.state.trayOut)
    {
        // The tray's state shows Load Tray in Eject Tray's place.
        controls->mEjectTrayAction->setVisible(false);
        controls->mLoadTrayAction->setVisible(true);
    }
    else
    {
        controls->setCountGate(nullptr);
    }
    const Live& live = screen.live;
    // The number decides, not the ID: a row written with {} has number 0 and skips showLive, which
    // also keeps its zero volume out of the division.
    if (live.number > 0)
        showLive(controls, QString::fromUtf8(live.id), live.number, live.count, live.target, live.volume,
                 live.flowRate, QString::fromUtf8(live.gate));
    else if (screen.singleSample)
    {
        // Typed in for the next sample.
        controls->mTotalCountEdit->setText(QStringLiteral("10000"));
        controls->mDilutionEdit->setText(QStringLiteral("2.50"));
        controls->mOriginalVolumeEdit->setText(QStringLiteral("25.00"));
    }
    controls->applyEnabling(screen.singleSample ? singleSampleRunEnabling(screen.state)
                                                : worklistRunEnabling(screen.state));
    return controls;
}

const std::vector<TScreenRegistry::Add> kRegistered = []
{
    std::vector<TScreenRegistry::Add> added;
    // The lambda's reference is to the array element itself, so it stays valid after the loop,
    // when the factory is called.
    for (const Screen& screen : kScreens)
        added.emplace_back("acquire", screen.name, [&screen] { return makeScreen(screen); });
    return added;
}();
} // namespace
