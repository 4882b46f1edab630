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

namespace
{
TAcqRunControls* makeControls(bool singleSample)
{
    auto* controls = new TAcqRunControls(nullptr, nullptr);
    controls->mAcqManager = new TAcqManager(controls);
    if (singleSample)
        controls->setSingleSampleMode();
    controls->resize(340, singleSample ? 600 : 520);
    return controls;
}

void applyState(TAcqRunControls* controls, const TAcqRunState& state)
{
    controls->applyEnabling(controls->isSingleSampleMode() ? singleSampleRunEnabling(state)
                                                           : worklistRunEnabling(state));
}

// The values the manager writes while a sample is acquired.
void showLive(TAcqRunControls* controls, const QString& id, int number, int count, int target, double volume,
              double flowRate, const QString& gateName)
{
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
    controls->mAcquiredBar->setRange(0, target);
    controls->mAcquiredBar->setValue(count);
    controls->mVolumeEdit->setText(QString::number(volume, 'f', 2));
    controls->mConcentrationEdit->setText(QString::number(count / volume, 'f', 1));
    controls->mFlowRateEdit->setText(QString::number(flowRate, 'f', 2));
}

TScreenRegistry::Add worklistIdle("acquire", "run-controls-worklist-idle",
                                  []
                                  {
                                      TAcqRunControls* controls = makeControls(false);
                                      TAcqRunState state;
                                      state.sessionOpen = state.settingsAdjusted = true;
                                      applyState(controls, state);
                                      controls->setCountGate(nullptr);
                                      return controls;
                                  });

TScreenRegistry::Add worklistRunning("acquire", "run-controls-worklist-acquiring",
                                     []
                                     {
                                         TAcqRunControls* controls = makeControls(false);
                                         TAcqRunState state;
                                         state.sessionOpen = state.settingsAdjusted = true;
                                         state.worklistRunning = state.protocolRunning = true;
                                         applyState(controls, state);
                                         showLive(controls, QStringLiteral("CD4 Donor 12"), 14, 2345, 5000, 3.5,
                                                  0.59, QStringLiteral("Lymphs"));
                                         return controls;
                                     });

TScreenRegistry::Add worklistAdjusting("acquire", "run-controls-worklist-adjusting",
                                       []
                                       {
                                           TAcqRunControls* controls = makeControls(false);
                                           TAcqRunState state;
                                           state.sessionOpen = true;
                                           state.protocolRunning = state.adjusting = true;
                                           applyState(controls, state);
                                           showLive(controls, QStringLiteral("Adjust Settings"), 1, 3120, 5000,
                                                    6.2, 0.59, QString());
                                           return controls;
                                       });

TScreenRegistry::Add worklistTrayOut("acquire", "run-controls-worklist-tray-out",
                                     []
                                     {
                                         TAcqRunControls* controls = makeControls(false);
                                         // The tray's state shows Load Tray in Eject Tray's place.
                                         controls->mEjectTrayAction->setVisible(false);
                                         controls->mLoadTrayAction->setVisible(true);
                                         TAcqRunState state;
                                         state.trayOut = true;
                                         applyState(controls, state);
                                         return controls;
                                     });

TScreenRegistry::Add singleBetween("acquire", "run-controls-single-between-samples",
                                   []
                                   {
                                       TAcqRunControls* controls = makeControls(true);
                                       TAcqRunState state;
                                       state.sessionOpen = state.settingsAdjusted = true;
                                       controls->setCountGate(nullptr);
                                       controls->mTotalCountEdit->setText(QStringLiteral("10000"));
                                       controls->mDilutionEdit->setText(QStringLiteral("2.50"));
                                       controls->mOriginalVolumeEdit->setText(QStringLiteral("25.00"));
                                       applyState(controls, state);
                                       return controls;
                                   });

TScreenRegistry::Add singleAcquiring("acquire", "run-controls-single-acquiring",
                                     []
                                     {
                                         TAcqRunControls* controls = makeControls(true);
                                         TAcqRunState state;
                                         state.sessionOpen = state.settingsAdjusted = true;
                                         state.protocolRunning = true;
                                         showLive(controls, QStringLiteral("Sample #3"), 3, 6210, 10000, 5.1,
                                                  0.12, QStringLiteral("Lymphs"));
                                         applyState(controls, state);
                                         return controls;
                                     });

TScreenRegistry::Add singlePending("acquire", "run-controls-single-sample-pending",
                                   []
                                   {
                                       TAcqRunControls* controls = makeControls(true);
                                       TAcqRunState state;
                                       state.sessionOpen = state.settingsAdjusted = true;
                                       state.samplePending = true;
                                       showLive(controls, QStringLiteral("Sample #3"), 3, 10000, 10000, 8.25,
                                                0.12, QStringLiteral("Lymphs"));
                                       applyState(controls, state);
                                       return controls;
                                   });
} // namespace
