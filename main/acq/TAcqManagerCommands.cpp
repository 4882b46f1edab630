// The commands that run or stop protocols besides the sample and the worklist: adjust settings, the three
// cleanings, next step, abort, the tray, the protocols' signals and the engine's call-backs.
#include "acq/TAcqManager.h"
#include "acq/TAcqCompControls.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "acq/TAcqTrayView.h"
#include "model/TEventLog.h"
#include "acq/TPlateDialog.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TPopupMenu.h"
#include "model/TAnalysedGroup.h"
#include "model/TSession.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "stats/TStatItemTablePanel.h"
#include "acq/TTrovlaneTrayModel.h"

#include "base/ZarvoLibrary.h"
#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "protocols/CZarvoTrayPositioning.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace
{
const QString kAdjustSettingsProtocol = QStringLiteral("Adjust Settings Protocol");
const QString kQuickCleanProtocol = QStringLiteral("Quick Clean Protocol");
const QString kBackFlushProtocol = QStringLiteral("Back Flush Protocol");

// The position questions of the commands: which tubes the rack may not offer and which one is proposed.
struct TPositionQuestion
{
    const char* title;
    const char* message;
    QList<int> excludedTubes;
    int proposedTube;  // 0: none
    bool trayDisabled; // only the instruction is read
};

enum PositionCommand
{
    AdjustSettingsPosition,
    QuickCleanPosition,
    BackflushPosition,
    CleanAndRinsePosition,
};

const TPositionQuestion& positionQuestion(PositionCommand command)
{
    static const TPositionQuestion questions[] = {
        {QT_TRANSLATE_NOOP("TAcqManager", "Adjust Settings"),
         QT_TRANSLATE_NOOP("TAcqManager", "Select a tube or well for Adjust Settings."),
         {10, 11, 14, 12, 13, 15, 16},
         0,
         false},
        {QT_TRANSLATE_NOOP("TAcqManager", "Quick Clean"),
         QT_TRANSLATE_NOOP(
             "TAcqManager",
             "The default Quick Clean location is tube w4.\nClick a different location if desired."),
         {10, 11, 12, 13, 15, 16},
         14,
         false},
        {QT_TRANSLATE_NOOP("TAcqManager", "Backflush"),
         QT_TRANSLATE_NOOP(
             "TAcqManager",
             "The default Backflush location is tube w1.\nClick a different location if desired."),
         {10, 14, 12, 13, 15, 16},
         11,
         false},
        {QT_TRANSLATE_NOOP("TAcqManager", "Clean and Rinse"),
         QT_TRANSLATE_NOOP("TAcqManager", "Load 1.5 mL tubes as follows:\nFill w4 with DI water, w1 with 100 "
                                          "\u00b5L bleach, and tube 10 with VXL."),
         {},
         0,
         true},
    };
    return questions[command];
}

// Sets up the command's position dialog; the adjust-settings question also waits for a click before OK.
void setUpPositionDialog(TPlateDialog& dialog, PositionCommand command)
{
    const TPositionQuestion& question = positionQuestion(command);
    const QString title = TAcqManager::tr(question.title);
    dialog.setWindowTitle(title);
    dialog.setTitle(title);
    dialog.setMessage(TAcqManager::tr(question.message));
    if (!question.excludedTubes.isEmpty())
        dialog.setExcludedTubes(question.excludedTubes);
    if (question.proposedTube > 0)
        dialog.preselectTube(question.proposedTube);
    if (question.trayDisabled)
        dialog.setTrayDisabled(true);
    if (command == AdjustSettingsPosition)
        dialog.setOkEnabled(false);
    dialog.adjustSize();
}

int runPositionDialog(TPlateDialog& dialog)
{
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    request.text = dialog.mMessage->text();
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultResult = dialog.isOkEnabled() ? QDialog::Accepted : QDialog::Rejected;
    return TDialogRunner::exec(dialog, request);
}

// The core's position pair of the dialog's choice: (0, tube) or the well's 1-based row and column.
// False when nothing was chosen.
bool chosenPosition(const TPlateDialog& dialog, long& row, long& column)
{
    if (dialog.mSelectedTube >= 1)
    {
        row = 0;
        column = dialog.mSelectedTube;
        return true;
    }
    if (dialog.mSelectedRow < 0 || dialog.mSelectedColumn < 0)
        return false;
    row = dialog.mSelectedRow + 1;
    column = dialog.mSelectedColumn + 1;
    return true;
}

// What differs between quick clean and backflush.
struct TCleaningCommand
{
    const char* logLine;
    const QString& protocol;
    const char* singleSampleText;
    PositionCommand position;
};

const TCleaningCommand kCleaningCommands[] = {
    {"Quick Clean button clicked", kQuickCleanProtocol, "Load Sample Tube Containing Cleaning Solution.",
     QuickCleanPosition},
    {"Backflush button clicked", kBackFlushProtocol, "Load Sample Tube with 20% bleach to Backflush System.",
     BackflushPosition},
};

bool isCleaningProtocol(const QString& name)
{
    return name == kQuickCleanProtocol || name == kBackFlushProtocol ||
           name == CPlenwickAssayEngine::kMaybeClean;
}

CZarvoProtocol* findProtocol(CZarvoAssayEngine* engine, const QString& name)
{
    CZarvoProtocol* protocol = nullptr;
    if (!engine || engine->FindProtocol(name, protocol) != 0)
        return nullptr;
    return protocol;
}

void startProtocol(CZarvoAssayEngine* engine, CZarvoProtocol* protocol)
{
    if (CZarvoProtocolEngine* protocolEngine = engine ? engine->GetProtocolEngine() : nullptr)
        protocolEngine->StartProtocol(protocol, 0);
}

void abortProtocol(CZarvoAssayEngine* engine, CZarvoProtocol* protocol)
{
    if (!protocol)
        return;
    if (CZarvoProtocolEngine* protocolEngine = engine ? engine->GetProtocolEngine() : nullptr)
        protocolEngine->AbortProtocol(protocol);
}

TAcqManager* hostManager(intptr_t host)
{
    return reinterpret_cast<TAcqManager*>(host);
}
} // namespace

// --- the engine's call-backs -------------------------------------------------------------------------

// The plate adjust-settings protocol asks where to sample; tube 1 unless the operator chooses.
bool acqAdjustWellSelection(intptr_t host, long& row, long& column)
{
    row = 0;
    column = 1;
    TAcqManager* manager = hostManager(host);
    if (!manager)
        return false;
    TPlateDialog dialog(manager->mMainWindow);
    setUpPositionDialog(dialog, AdjustSettingsPosition);
    long chosenRow = 0;
    long chosenColumn = 1;
    if (runPositionDialog(dialog) != QDialog::Accepted || !chosenPosition(dialog, chosenRow, chosenColumn))
    {
        // The protocol gives the run up without a word to the page, which the command disabled: it is usable
        // again. A worklist's adjust step hears of it through the sequencer's end.
        if (!manager->mSequencer)
            manager->updateControls();
        return false;
    }
    row = chosenRow;
    column = chosenColumn;
    return true;
}

// The sequencer asks for the cleaning tubes before a step that needs them.
bool acqLoadSampleMessage(intptr_t host)
{
    TAcqManager* manager = hostManager(host);
    return TMessageBox::information(manager ? manager->mMainWindow : nullptr, QStringLiteral("Quorla"),
                                    TAcqManager::loadSampleMessage(), true);
}

QString TAcqManager::loadSampleMessage()
{
    const QString bullet(QChar(0x2022));
    return QStringLiteral("Using 1.5 mL tubes, fill the following\n%1 W1 with 100\u00b5L 100% bleach\n"
                          "%1 W2, W4, and W5 with DI water\n%1 W3 and W6 with empty tubes\n"
                          "%1 Tube position 10 with VXL\nClick OK to continue.")
        .arg(bullet);
}

// In link mode the companion's status command reports the position being acquired.
void acqShowSelectedWell(intptr_t host, long row, long column)
{
    if (TAcqManager* manager = hostManager(host))
    {
        manager->mLinkSelectedRow = row;
        manager->mLinkSelectedColumn = column;
    }
}

// The sequencer hands over each tube or well it takes: its number, ID, volume and dilution go with the
// sample's data set, so that worklist samples are numbered in turn and keep what the worklist says of them.
void acqSetSampleInfo(intptr_t host, long sample, char* sampleId, long /*events*/, bool /*saveFcs20*/,
                      float originalVolume, float dilutionFactor)
{
    TAcqManager* manager = hostManager(host);
    CZarvoAssayEngine* assay = manager ? manager->engine() : nullptr;
    if (!assay)
        return;
    assay->SetSampleCounter(int(sample));
    assay->SetSampleID(sampleId ? QString::fromLocal8Bit(sampleId) : QString());
    assay->SetOriginalVolume(originalVolume);
    assay->SetDilutionFactor(dilutionFactor);
}

// The core tells of a session file it could not write, or asks what to do (Retry / Close File). In link
// mode nobody is there to answer: the text goes to the trace and the close goes on without a retry.
bool acqDisplayFileWriteError(const char* message, const char* firstButton, const char* secondButton)
{
    TAcqManager* manager = hostManager(CZarvoAssayEngine::GetHostContext());
    const QString text = QString::fromUtf8(message ? message : "");
    traceLine(text);
    if (!manager || manager->isLinkMode())
        return false;
    const QString second = QString::fromUtf8(secondButton ? secondButton : "");
    if (second.isEmpty())
    {
        TMessageBox::critical(manager->mMainWindow, manager->windowTitle(), text);
        return true;
    }
    return TMessageBox::choose(manager->mMainWindow, manager->windowTitle(), text,
                               QString::fromUtf8(firstButton ? firstButton : ""), second);
}

void TAcqManager::registerEngineCallbacks()
{
    CZarvoAssayEngine* assay = engine();
    if (!assay)
        return;
    // The protocols hand the host context back to the call-backs: this manager.
    CZarvoAssayEngine::SetHostContext(reinterpret_cast<intptr_t>(this));
    assay->RegisterAdjustWellSelectionCallback(&acqAdjustWellSelection);
    assay->RegisterLoadSampleMsgCallback(&acqLoadSampleMessage);
    assay->RegisterShowSlectedWellCallback(mLinkMode ? &acqShowSelectedWell : nullptr);
    assay->RegisterSetSampleInfoCallback(&acqSetSampleInfo);
    assay->RegisterDisplayFileWriteError(&acqDisplayFileWriteError);
}

// --- adjust settings ---------------------------------------------------------------------------------

void TAcqManager::slotBtnAdjustSettingsClicked(bool /*bClick*/)
{
    addLogEntry(QStringLiteral("Adjust settings button clicked"));
    if (mSingleSampleMode && mRunDriver && mRunDriver->GetSwitchStatus(0) == 0)
    {
        TMessageBox::warning(mMainWindow, windowTitle(), tr("The Sample Loader is not pushed up..."));
        return;
    }
    disableAllControls();
    slotClearEvents();
    CZarvoProtocol* protocol = findProtocol(engine(), kAdjustSettingsProtocol);
    if (!protocol)
    {
        updateControls();
        return;
    }
    if (mSingleSampleMode &&
        !TMessageBox::information(mMainWindow, windowTitle(),
                                  tr("Load Control Sample to set the Thresholds."), true))
    {
        updateControls();
        return;
    }
    if (mAcqRunItem)
    {
        mAcqRunItem->updateParameters(mSession);
        if (!mSession && mHiddenSession)
        {
            // Without a session file the live run shows the engine's compensation as it is now.
            mHiddenSession->deleteTransforms();
            mAcqRunItem->applyEngineCompensation(mHiddenSession);
        }
    }
    selectLiveItem();
    startProtocol(engine(), protocol);
}

void TAcqManager::slotStartAdjustSettings(QString& /*strProtocolName*/, CZarvoProtocol* ptrProtocol)
{
    CZarvoAssayEngine* assay = engine();
    CZarvoFCSSession* fcsSession = assay ? assay->GetActiveFCSSession() : nullptr;
    const bool noData = !fcsSession || fcsSession->GetNumDatasets() == 0;

    mCurrentProtocol = ptrProtocol;
    mSettingsAdjusted = false;
    slotClearEvents();

    EnableRAWDataFileGeneration(false);
    if (mRunControls)
        mRunControls->setRawDataFilesEnabled(false);

    if (mGainControls)
    {
        mGainControls->setFiveDecadeAllowed(noData && !mSessionHasData && mAnalogBoardVersion >= 5);
        mGainControls->setLaserSwitchAllowed(noData && mRunDriver != nullptr);
    }
    if (mRunDriver)
    {
        emit signalSetFiveDecadeAcquisition(mRunDriver->IsFiveDecadeModeEnabled());
        emit signalSetBlueLaserOnlyAcquisition(mRunDriver->IsBlueLaserOnlyModeEnabled());
    }
    if (mRunControls)
        mRunControls->setCountGate(mCountGate);

    if (!mLinkMode)
    {
        unlockPanels();
        if (mGainControls && mGainPanelWasVisible)
            mGainControls->show();
        if (TAcqCompControls* comp = mAssayManager ? mAssayManager->compControls() : nullptr; comp && mCompPanelWasVisible)
            comp->show();
        if (mMiscControls && mMiscPanelWasVisible)
            mMiscControls->show();
        mRememberPanels = true;
        if (mGainControls && mGainControls->blueBox())
            mGainControls->blueBox()->setEnabled(false);
    }

    startRefreshTimer();

    if (assay)
        assay->SetTerminationCount(0, nullptr);
    mScannedEvents = 0;
    mGatedCount = 0;
    if (mRunControls && mRunControls->mAcquiredBar)
    {
        mRunControls->mAcquiredBar->setRange(0, 1);
        mRunControls->mAcquiredBar->setValue(0);
    }

    updateControls();
    if (mRunControls)
    {
        for (QAction* action : {mRunControls->mStartWorklistAction, mRunControls->mPauseWorklistAction,
                                mRunControls->mResumeWorklistAction, mRunControls->mStopWorklistAction,
                                mRunControls->mAbortAction})
            if (action)
                action->setEnabled(false);
    }

    if (mTrayView)
    {
        mTrayView->setCurrentWell(QModelIndex());
        auto* adjust = dynamic_cast<CZarvoAdjustSettingsProtocolTivan96*>(ptrProtocol);
        if (adjust && mLoadDriver)
        {
            short row = 0;
            short column = 0;
            adjust->GetCurrentRowCol(&row, &column);
            if (row == 0)
                mTrayView->setCurrentTube(mTrayView->tubeIndex(column));
            else
                mTrayView->setCurrentWell(mTrayView->plateModel()->index(row - 1, column - 1));
        }
    }

    // The statistics table stays editable while the settings are adjusted; the run's panels do not.
    setRunPanelsEnabled(false);
    if (TStatItemTablePanel* table = mMainWindow ? mMainWindow->findChild<TStatItemTablePanel*>() : nullptr)
        table->setControlsDisabled(false);

    if (mMiscControls)
    {
        const bool hasData = !noData;
        if (QCheckBox* areaMode = mMiscControls->areaModeCheck())
            areaMode->setEnabled(!hasData && !TAccessRights::appliesToCurrentUser(QLatin1String(
                                                 TConstants::kDisableMiscControlsAreaModeChange)));
        if (QComboBox* areaWidth = mMiscControls->areaWidthCombo())
            areaWidth->setEnabled(!hasData && !TAccessRights::appliesToCurrentUser(QLatin1String(
                                                  TConstants::kDisableMiscControlsAreaWidthChange)));
    }

    if (mAcqRunItem)
        mAcqRunItem->updateParameters(mSession);
}

void TAcqManager::slotEndAdjustSettings(QString& /*strProtocolName*/, QString& strStatusMessage)
{
    showStatus(strStatusMessage);
    stopRefreshTimer();

    EnableRAWDataFileGeneration(mRunControls && mRunControls->isRawDataFilesChecked());
    if (mTrayView)
        mTrayView->setCurrentWell(QModelIndex());

    if (mRememberPanels)
    {
        mGainPanelWasVisible = mGainControls && !mGainControls->isHidden();
        TAcqCompControls* comp = mAssayManager ? mAssayManager->compControls() : nullptr;
        mCompPanelWasVisible = comp && !comp->isHidden();
        mMiscPanelWasVisible = mMiscControls && !mMiscControls->isHidden();
        mRememberPanels = false;
    }
    hidePanels();

    slotClearEvents();
    mCurrentProtocol = nullptr;
    mSettingsAdjusted = true;
    updateControls();

    setRunPanelsEnabled(true);
    if (mRunControls)
    {
        if (mRunControls->mCountGateCombo)
            mRunControls->mCountGateCombo->setEnabled(false);
        if (mRunControls->mClearEventsButton)
            mRunControls->mClearEventsButton->setEnabled(false);
    }

    if (mSingleSampleMode)
    {
        mTerminationCount = clampTerminationCount(mTerminationCount);
        if (mRunControls && mRunControls->mTotalCountEdit)
            mRunControls->mTotalCountEdit->setText(QString::number(mTerminationCount));
    }

    if (mGainControls)
    {
        mGainControls->setFiveDecadeAllowed(false);
        mGainControls->setLaserSwitchAllowed(false);
    }
}

// --- cleaning ----------------------------------------------------------------------------------------

void TAcqManager::slotBtnQuickCleanClicked(bool /*bClick*/)
{
    runCleaningCommand(0);
}

void TAcqManager::slotBtnBackFlushClicked(bool /*bClick*/)
{
    runCleaningCommand(1);
}

void TAcqManager::runCleaningCommand(int kind)
{
    const TCleaningCommand& command = kCleaningCommands[kind];
    // An edit of the count in progress ends first.
    if (mRunControls && mRunControls->mTotalCountEdit && mRunControls->mTotalCountEdit->hasFocus())
        if (QWidget* previous = mRunControls->mTotalCountEdit->previousInFocusChain())
            previous->setFocus();

    addLogEntry(QString::fromLatin1(command.logLine));
    disableAllControls();
    slotClearEvents();
    CZarvoProtocol* protocol = findProtocol(engine(), command.protocol);
    if (!protocol)
    {
        updateControls();
        return;
    }

    if (mSingleSampleMode)
    {
        if (!TMessageBox::information(mMainWindow, windowTitle(),
                                      QString::fromLatin1(command.singleSampleText), true))
        {
            updateControls();
            return;
        }
        mCurrentProtocol = protocol;
        startProtocol(engine(), protocol);
        return;
    }

    TPlateDialog dialog(nullptr);
    setUpPositionDialog(dialog, command.position);
    long row = 0;
    long column = 0;
    if (runPositionDialog(dialog) != QDialog::Accepted || !chosenPosition(dialog, row, column))
    {
        updateControls();
        return;
    }
    if (mTrayView)
    {
        if (row == 0)
            mTrayView->selectTube(int(column));
        else
            mTrayView->selectWell(int(row - 1), int(column - 1));
    }
    mCurrentProtocol = protocol;
    mCleaningRunning = true;
    if (auto* positioning = dynamic_cast<CZarvoTrayPositioning*>(protocol))
        positioning->UseSpecifiedTube(int(row), int(column));
    startProtocol(engine(), protocol);
}

void TAcqManager::slotBtnCleanAndRinseClicked(bool /*bClick*/)
{
    addLogEntry(QStringLiteral("Clean and Rinse button clicked"));
    disableAllControls();
    slotClearEvents();
    CZarvoProtocol* protocol = findProtocol(engine(), CPlenwickAssayEngine::kMaybeClean);
    if (!protocol)
    {
        updateControls();
        return;
    }
    TPlateDialog dialog(nullptr);
    setUpPositionDialog(dialog, CleanAndRinsePosition);
    if (runPositionDialog(dialog) != QDialog::Accepted)
    {
        updateControls();
        return;
    }
    mCurrentProtocol = protocol;
    mCleaningRunning = true;
    // The instructions fill w4 for it, the default tube of its positioning: without a position of its own
    // the plate protocol would ask a question nobody answers and abort at once.
    if (auto* positioning = dynamic_cast<CZarvoTrayPositioning*>(protocol))
        positioning->UseDefaultTube(true);
    startProtocol(engine(), protocol);
}

// --- next step and abort -----------------------------------------------------------------------------

void TAcqManager::slotBtnNextStepClicked(bool /*bClick*/)
{
    addLogEntry(QStringLiteral("Next Step button clicked"));
    if (mCurrentProtocol)
        mCurrentProtocol->NextStep();
}

void TAcqManager::discardSessionObjects()
{
    TAnalysisMethod* method = mAnalysisMethod;
    mAnalysisMethod = nullptr;
    // The analysed group shows the session's runs with the method: it goes first.
    delete mAnalysedGroup.data();
    delete mSession.data();
    // The method is only detached: the analysis tree owns the methods it holds, and the user may go on
    // analysing with it. One that no tree holds has no other owner.
    if (method && !method->model())
        delete method;
}

void TAcqManager::slotBtnAbortClicked(bool /*bClick*/)
{
    mSamplePending = false;
    disableAllControls();
    addLogEntry(QStringLiteral("Abort button clicked"));

    CZarvoAssayEngine* assay = engine();
    if (mSingleSampleMode || mCleaningRunning)
    {
        if (!mSingleSampleMode)
        {
            // Clean and rinse runs its own child protocols: the one the operator started may have handed on.
            CZarvoProtocol* maybeClean = findProtocol(assay, CPlenwickAssayEngine::kMaybeClean);
            if (maybeClean && maybeClean->GetStatus() == CZarvoProtocol::ProtocolRunning)
                mCurrentProtocol = maybeClean;
        }
        abortProtocol(assay, mCurrentProtocol);
        mCurrentProtocol = nullptr;
        mCleaningRunning = false;
        showStatus(tr("Protocol Aborted"));
    }
    else if (mSequencer)
    {
        // The aborted sequencer still ends with its end signal, which closes the session file; the signal
        // comes during the abort and would keep the session's objects, so they go first.
        CZarvoProtocol* sequencer = mSequencer;
        discardSessionObjects();
        abortProtocol(assay, sequencer);
        mSequencer = nullptr;
        mCurrentProtocol = nullptr;
        mWorklistPaused = false;
        mLinkWorklistAborted = true;
        if (!mTrayEjected && mLoadDriver)
            mLoadDriver->EjectTray();
    }

    stopRefreshTimer();
    updateControls();
    setRunPanelsEnabled(true);
}

void TAcqManager::slotAbortAllProtocols()
{
    disableAllControls();
    CZarvoAssayEngine* assay = engine();
    if (mSequencer)
    {
        // The sequencer's end signal comes during its abort: the session objects go first, and a paused
        // worklist's protocol is kept to be aborted below.
        CZarvoProtocol* sequencer = mSequencer;
        CZarvoProtocol* paused = mWorklistPaused ? mCurrentProtocol : nullptr;
        discardSessionObjects();
        abortProtocol(assay, sequencer);
        mSequencer = nullptr;
        mCurrentProtocol = paused;
        mWorklistPaused = false;
        if (assay)
        {
            if (CZarvoFCSSession* fcsSession = assay->GetActiveFCSSession())
            {
                if (assay->GetPersistenceEngine())
                    closeFcsSession(assay, fcsSession);
                else
                    assay->SetActiveFCSSession(nullptr);
            }
        }
    }
    if (mCleaningRunning)
    {
        CZarvoProtocol* maybeClean = findProtocol(assay, CPlenwickAssayEngine::kMaybeClean);
        if (maybeClean && maybeClean->GetStatus() == CZarvoProtocol::ProtocolRunning)
            mCurrentProtocol = maybeClean;
    }
    abortProtocol(assay, mCurrentProtocol);
    mCurrentProtocol = nullptr;
    mCleaningRunning = false;
    stopRefreshTimer();
    showStatus(tr("All tasks Aborted."));
    updateControls();
}

// --- the protocols' signals --------------------------------------------------------------------------

void TAcqManager::StartProtocol(QString& strProtocolName, CZarvoProtocol* ptrProtocol)
{
    mCurrentProtocol = ptrProtocol;
    slotClearEvents();
    updateControls();
    if (isCleaningProtocol(strProtocolName))
        startRefreshTimer();
}

void TAcqManager::ProtocolStatus(QString& strStatusMessage, int nAllotedTime, int nElapsedTime)
{
    if (strStatusMessage.isEmpty())
        return;
    if (strStatusMessage == QLatin1String("Adjust Settings..."))
        nAllotedTime = 0;
    const QByteArray message = strStatusMessage.toLocal8Bit();
    showStatus(QString::asprintf("%s\t\t\t%02d:%02d of %02d:%02d", message.constData(), nElapsedTime / 60,
                                 nElapsedTime % 60, nAllotedTime / 60, nAllotedTime % 60));
}

void TAcqManager::EndOfProtocol(QString& /*strProtocolName*/, QString& strStatusMessage)
{
    mCleaningRunning = false;
    showStatus(strStatusMessage);
    stopRefreshTimer();
    mCurrentProtocol = nullptr;
    updateControls();
}

// --- the tray ----------------------------------------------------------------------------------------

void TAcqManager::slotBtnLoadEjectTrayClicked()
{
    if (!mRunControls)
        return;
    QObject* action = sender();
    QAction* eject = mRunControls->mEjectTrayAction;
    QAction* load = mRunControls->mLoadTrayAction;
    if (action && action == eject)
    {
        if (mLoadDriver)
            mLoadDriver->EjectTray();
        eject->setVisible(false);
        if (load)
        {
            load->setVisible(true);
            load->setEnabled(false);
        }
        addLogEntry(QStringLiteral("Eject Tray button clicked"));
    }
    else if (action && action == load)
    {
        if (mLoadDriver)
            mLoadDriver->HomeTray();
        load->setVisible(false);
        if (eject)
        {
            eject->setVisible(true);
            eject->setEnabled(false);
        }
        addLogEntry(QStringLiteral("Load Tray button clicked"));
    }
}

void TAcqManager::slotUpdateLoadButton(long lnTrayState)
{
    if (lnTrayState == 0)
        mTrayEjected = false;
    else if (lnTrayState == 1)
        mTrayEjected = true;
    if (mRunControls)
    {
        if (QAction* load = mRunControls->mLoadTrayAction)
        {
            load->setVisible(mTrayEjected);
            load->setEnabled(true);
        }
        if (QAction* eject = mRunControls->mEjectTrayAction)
        {
            eject->setVisible(!mTrayEjected);
            eject->setEnabled(true);
        }
    }
    // The tray tells that it moves (3) before it tells where it is: the companion hears of the end only.
    if (mLinkMode && mLinkReplyPending && (lnTrayState == 0 || lnTrayState == 1))
    {
        mLinkReplyPending = false;
        sendLinkReply(0);
    }
    if (!mSequencer || mWorklistPaused)
        updateControls();
}

void TAcqManager::slotShowTrayEjectedMesg()
{
    TMessageBox::warning(mMainWindow, windowTitle(),
                         tr("Warning: The tray will now be loaded. Please make sure it is unobstructed."));
    mTrayEjected = true;
}

void TAcqManager::slotNotifyTrayMoving(bool bMoving)
{
    if (bMoving)
        disableAllControls();
    else
        updateControls();
}

void TAcqManager::slotShowErrorMesg(QString error)
{
    TMessageBox::critical(mMainWindow, windowTitle(), error);
}

void TAcqManager::ShowTrayStatus(QString& strStatusMessage)
{
    showStatus(strStatusMessage);
}
