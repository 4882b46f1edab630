// The "Acquire" page of the side dock: every command of the Acquire mode as a tool button, three option
// boxes and the "Sample Info" group. The acquisition manager wires, enables and fills it; the widget itself
// keeps only the count-gate combo, the current group item's run, the raw-data-file box and the clamping
// of its fields.
#pragma once

#include "acq/TAcqRunEnabling.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class TAcqManager;
class TAcqTrayAccess;
class TGate;
class TGroupItem;
class TPopupMenu;

class TAcqRunControls : public QWidget
{
    Q_OBJECT

public:
    // Builds the worklist look.
    TAcqRunControls(QWidget* parent, TAcqManager* manager);

    // Switches to the single-sample look; once, right after the instrument set-up.
    void setSingleSampleMode();
    bool isSingleSampleMode() const { return mSingleSampleMode; }

    // The manager's tray view (a QObject); the widget follows it only while it lives.
    TAcqTrayAccess* trayView() const;
    void setTrayView(TAcqTrayAccess* tray);

    void setRawDataFilesEnabled(bool enabled);
    bool isRawDataFilesChecked() const;

    // The action a rule names; null for the controls that are no action.
    QAction* action(TAcqRunControl control) const;
    // Enables the controls the look's rules name and, in the single-sample look, opens or closes the
    // sample fields; the "Analyse" tab is the manager's.
    void applyEnabling(const TAcqRunEnabling& enabling);

    // Shows the count gate by name, or "All Events" without one.
    virtual void setCountGate(TGate* gate);

    // The manager reads and writes these directly: texts, enabled and visible states.
    TAcqManager* mAcqManager = nullptr;

    QAction* mStartWorklistAction = nullptr;
    QAction* mPauseWorklistAction = nullptr;
    QAction* mResumeWorklistAction = nullptr;
    QAction* mNextStepAction = nullptr;
    QAction* mStopWorklistAction = nullptr;
    QAction* mAbortAction = nullptr;
    QAction* mAdjustSettingsAction = nullptr;
    QAction* mEditWorklistAction = nullptr;
    QAction* mBackflushAction = nullptr;
    QAction* mCleanAndRinseAction = nullptr;
    QAction* mQuickCleanAction = nullptr;
    QAction* mEjectTrayAction = nullptr;
    QAction* mLoadTrayAction = nullptr;
    QAction* mSaveSettingsAction = nullptr;
    QAction* mRetrieveSettingsAction = nullptr;
    QAction* mCleaningToolsAction = nullptr;
    QAction* mAdjustSampleSettingsAction = nullptr;
    QAction* mSaveCurrentSampleAction = nullptr;
    QAction* mCloseSessionAction = nullptr;

    QCheckBox* mAutoSaveFcs2Check = nullptr;
    QCheckBox* mAutoStartCheck = nullptr;
    QCheckBox* mRawDataFilesCheck = nullptr;
    QGroupBox* mSampleInfoBox = nullptr;
    QLineEdit* mSampleIdEdit = nullptr;
    QLineEdit* mSampleNoEdit = nullptr;
    QLabel* mTotalCountLabel = nullptr;
    QLineEdit* mTotalCountEdit = nullptr;
    QLabel* mEventsLabel = nullptr;
    QProgressBar* mAcquiredBar = nullptr;
    QLineEdit* mConcentrationEdit = nullptr;
    TPopupMenu* mCountGateCombo = nullptr;
    QMenu* mCountGateMenu = nullptr;
    QPushButton* mClearEventsButton = nullptr;
    QLabel* mDilutionLabel = nullptr;
    QLineEdit* mDilutionEdit = nullptr;
    QLabel* mOriginalVolumeLabel = nullptr;
    QLineEdit* mOriginalVolumeEdit = nullptr;
    QLabel* mVolumeUnitLabel = nullptr;
    QLineEdit* mFlowRateEdit = nullptr;
    QLineEdit* mVolumeEdit = nullptr;

public slots:
    // Shows the current analysis-tree item's run in the sample fields and selects its well.
    virtual void slotCurrentGroupItemChanged(TGroupItem* item);
    // Raw data file generation follows the box: on when checked.
    virtual void slotRawDataRecordingEnabled(int state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* makeAction(const QString& toolTip, const QString& icon, bool allSizes);
    QWidget* buildSampleInfo();
    void clearSampleFields();

    QMenu* mCleaningMenu = nullptr;
    TAcqTrayAccess* mTray = nullptr;
    QPointer<QObject> mTrayObject;
    bool mSingleSampleMode = false;
};
