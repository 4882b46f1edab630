// The worklist commands of the Acquire mode: a worklist built from the editor's document and run by the
// engine's sequencer into the session file, paused, resumed, stopped and ended; the editor shown or hidden.
#include "acq/TAcqManager.h"

#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqTrayView.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "acq/TAcqWorklistEditor.h"
#include "model/TTrovlaneWorklist.h"

#include "base/CZarvoHandleRegistry.h"
#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "drivers/CZarvoLoadDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace
{
// The plate instrument's tray: a 96-well plate and 16 tube positions.
constexpr int kTubePositions = 16;

// The sequencer opens its session through the host: the one the worklist start has opened already.
bool acqStartNewSession(intptr_t host, intptr_t& session, intptr_t& csvFile)
{
    auto* manager = reinterpret_cast<TAcqManager*>(host);
    CZarvoAssayEngine* engine = manager ? manager->engine() : nullptr;
    CZarvoFCSSession* active = engine ? engine->GetActiveFCSSession() : nullptr;
    if (!active)
        return false;
    CZarvoHandleRegistry& handles = CZarvoHandleRegistry::Instance();
    session = handles.ForHost(engine, active, CZarvoHandleRegistry::Kind::Session);
    CZarvoCSVFile* csv = engine->GetActiveCSVFile();
    csvFile = csv ? handles.ForHost(engine, csv, CZarvoHandleRegistry::Kind::CSVFile) : 0;
    return true;
}

QString wellName(int row, int column)
{
    return QString::asprintf("%c%02d", 'A' + row, column + 1);
}
} // namespace

int TAcqManager::worklistMixSpeed(const std::vector<int>& sampleSpeeds)
{
    int speed = CZarvoWorklist::ZarvoMixHigh;
    for (const int sampleSpeed : sampleSpeeds)
        speed = std::min(speed, sampleSpeed);
    return std::max(speed, int(CZarvoWorklist::ZarvoMixLow));
}

QMessageBox* TAcqManager::newWorklistChoiceBox()
{
    auto* box = new QMessageBox;
    box->move(170, 150);
    box->setText(tr("Select an option:"));
    box->setInformativeText(tr("You can open an exising worklist \n") +
                            tr("or you can run worklist presently loaded in Worklist Editor."));
    box->addButton(tr("Open Worklist "), QMessageBox::ActionRole);
    box->addButton(tr("Run Loaded Worklist "), QMessageBox::ActionRole);
    box->addButton(QMessageBox::Cancel);
    return box;
}

// --- starting ------------------------------------------------------------------------------------------

void TAcqManager::slotBtnStartWorklistClicked(bool /*bClick*/)
{
    // The editor marks the start it asks for from its own "Run Loaded" command.
    const bool fromRunLoaded = worklistEditor() && worklistEditor()->startedFromEditor();
    mRunControls->mStartWorklistAction->setEnabled(false);
    if (mSequencer)
        return;

    disableAllControls();
    addLogEntry(QStringLiteral("Start worklist button clicked"));
    // An abort of an earlier worklist must not keep this one from parking at its end. The companion's run
    // command clears it itself once the worklist runs, so that a start that fails still reports the abort.
    if (!mLinkMode)
        mLinkWorklistAborted = false;
    slotClearEvents();
    CZarvoAssayEngine* assay = engine();
    if (assay)
        assay->SetSampleCounter(0);

    if (!chooseWorklistToRun(fromRunLoaded))
    {
        updateControls();
        return;
    }
    buildCoreWorklist();

    bool appending = false;
    if (!prepareSessionFile(appending))
    {
        updateControls();
        return;
    }
    // Positions that hold data sets in the file already would be stored twice.
    if (appending && refuseOverlappingPositions(worklistPositions()))
    {
        updateControls();
        return;
    }
    bindSessionObjects(appending, false);

    if (mLinkMode && assay)
    {
        assay->SetActiveWorklist(assay->GetWorklist());
        // The worklist's settings file overrides the instrument's settings: a role barred from that in the
        // window is barred from it here too.
        if (TAccessRights::appliesToCurrentUser(QString::fromLatin1(TConstants::kDisableAcquisitionSettingsOverride)))
            reportLinkFault(tr("The worklist's settings file is not loaded: this role may not override the "
                               "acquisition settings."));
        else
            slotBtnRetrieveSettingsClicked(true);
    }

    CZarvoProtocol* sequencer = nullptr;
    if (assay)
        assay->FindProtocol(CPlenwickAssayEngine::kSequencer, sequencer);
    mSequencer = sequencer;
    if (!mSequencer || !mProtocolEngine)
    {
        mSequencer = nullptr;
        if (mHiddenAnalysedGroup)
            mHiddenAnalysedGroup->setAnalysisMethod(mAnalysisMethod);
        updateControls();
        return;
    }
    assay->RegisterStartNewSessionCallback(&acqStartNewSession);
    mProtocolEngine->StartProtocol(mSequencer, 0);
    mEventRepository = assay->GetActiveEventRepository();
    if (mAcqRunItem)
        mAcqRunItem->updateParameters(mSession);
    if (mHiddenAnalysedGroup)
        mHiddenAnalysedGroup->setAnalysisMethod(mAnalysisMethod);
    selectLiveItem();
    // Stop and Abort are offered from the start, before the sequencer's first protocol reports.
    updateControls();
}

bool TAcqManager::chooseWorklistToRun(bool fromRunLoaded)
{
    if (!worklistEditor())
        return false;
    if (!mLinkMode && !fromRunLoaded)
    {
        if (worklistEditor()->markedCount() > 0)
        {
            std::unique_ptr<QMessageBox> box(newWorklistChoiceBox());
            const QList<QAbstractButton*> buttons = box->buttons();
            TDialogRunner::Request request;
            request.kind = TDialogRunner::Kind::Message;
            request.text = box->text() + QLatin1Char('\n') + box->informativeText();
            request.buttons = {tr("Open Worklist "), tr("Run Loaded Worklist "),
                               box->button(QMessageBox::Cancel)->text()};
            request.defaultResult = 0;
            // A user clicks a button; a handler may click one too, or name it in its answer.
            const int result = TDialogRunner::ask(*box, request);
            QAbstractButton* clicked = box->clickedButton();
            if (!clicked && result)
            {
                for (QAbstractButton* button : buttons)
                    if (button->text() == request.answer)
                        clicked = button;
            }
            if (!clicked || box->buttonRole(clicked) != QMessageBox::ActionRole)
                return false;
            if (clicked->text() == tr("Open Worklist ") && worklistEditor()->slotOpenFile() == -1)
                return false;
        }
        else if (worklistEditor()->slotOpenFile() == -1)
        {
            return false;
        }
    }
    return worklistEditor()->markedCount() > 0;
}

void TAcqManager::buildCoreWorklist()
{
    CZarvoAssayEngine* assay = engine();
    TTrovlaneWorklist* document = worklistEditor() ? worklistEditor()->worklist() : nullptr;
    if (!assay || !document)
        return;
    const TTrovlaneGeneralProperties general = document->generalProperties();

    // The engine owns its worklist; the one of the last run goes now.
    CZarvoWorklist* previous = assay->GetWorklist();
    assay->SetActiveWorklist(nullptr);
    assay->SetWorklist(nullptr);
    delete previous;

    auto* worklist = new CZarvoWorklist;
    worklist->Create(CZarvoTray::ZarvoPlate96, kTubePositions);
    QString assayName;
    assay->GetName(assayName);
    worklist->SetAssayName(assayName);
    if (!worklistEditor()->currentFileName().isEmpty())
        worklist->SetWorklistFileName(worklistEditor()->currentFileName());
    assay->SetWorklist(worklist);

    if (worklist->SetGeneralProperties(general.assayName, general.acquisitionOrder, general.washChoice,
                                       general.mixerState, general.mixPerWell, general.docVersion,
                                       general.quickCleanFrequency, general.highConcWarningLimit,
                                       general.cleanType) == 0)
    {
        worklist->SetCapillaryParking(document->parkCapillary);
        if (document->parkCapillary)
            worklist->SetParkingTube(document->parkingTube);

        if (mTrayView)
            mTrayView->resetStates();
        std::vector<int> mixSpeeds;
        const auto addSample = [&](int row, int column)
        {
            TTrovlaneSampleProperties sample;
            document->sampleProperties(row, column, sample);
            worklist->SetSampleProperties(row, column, true, sample.sampleID, sample.eventsToAcquire,
                                          sample.timeToAcquire, sample.dilutionFactor, sample.originalVolume,
                                          sample.autoSaveFCS, sample.replicates, sample.mixSpeed,
                                          sample.mixTime);
            mixSpeeds.push_back(sample.mixSpeed);
        };
        for (const QModelIndex& well : worklistEditor()->plateAcquisitionIndexes())
        {
            addSample(well.row(), well.column());
            if (mTrayView)
                mTrayView->setWellState(well.row(), well.column(), 1);
        }
        for (const int tube : worklistEditor()->tubeAcquisitionNumbers())
        {
            addSample(-1, tube - 1);
            if (mTrayView)
                mTrayView->setTubeState(tube, 1);
        }
        worklist->SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(worklistMixSpeed(mixSpeeds)));

        if (mLinkMode && document->zarvoLinkEnabled)
        {
            if (!document->adjustSettingWell.isEmpty())
                worklist->SetAdjustSettingsWellName(document->adjustSettingWell);
            if (!document->backflushWell.isEmpty())
                worklist->SetBackflushWell(document->backflushWell);
            if (!document->quickCleanWell.isEmpty())
                worklist->SetQuickCleanWell(document->quickCleanWell);
            if (document->clogAction < 1)
            {
                worklist->SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogOff);
            }
            else
            {
                worklist->SetAutomaticClogDetection(CZarvoWorklist::ZarvoAutomaticClog(document->clogActionCode()));
                worklist->SetClogThreshold(document->clogThreshold);
            }
            worklist->SetCapillaryWashTube(document->washingTube);
        }
    }
    // The sequencer runs a worklist the host filled only when it is marked as loaded and to be started.
    worklist->SetWorklistLoaded(true);
    worklist->StartLoadedWorklist(true);
}

QStringList TAcqManager::worklistPositions() const
{
    QStringList positions;
    if (!worklistEditor())
        return positions;
    for (const QModelIndex& well : worklistEditor()->plateAcquisitionIndexes())
        positions << wellName(well.row(), well.column());
    for (const int tube : worklistEditor()->tubeAcquisitionNumbers())
        positions << QString::asprintf("T%02d", tube);
    return positions;
}

// --- pause, resume, stop -----------------------------------------------------------------------------

void TAcqManager::slotBtnPauseResumeClicked()
{
    if (!mSequencer || !mProtocolEngine)
        return;
    QAction* pause = mRunControls->mPauseWorklistAction;
    QAction* resume = mRunControls->mResumeWorklistAction;
    if (sender() == pause)
    {
        mProtocolEngine->SuspendProtocol(mSequencer);
        pause->setVisible(false);
        resume->setVisible(true);
        resume->setEnabled(false);
        addLogEntry(QStringLiteral("Pause worklist button clicked"));
    }
    else if (sender() == resume)
    {
        mProtocolEngine->ResumeProtocol(mSequencer);
        resume->setVisible(false);
        pause->setVisible(true);
        pause->setEnabled(false);
        addLogEntry(QStringLiteral("Resume worklist button clicked"));
    }
}

void TAcqManager::slotPauseResumeState(bool bPaused)
{
    mWorklistPaused = bPaused;
    mRunControls->mPauseWorklistAction->setVisible(!bPaused);
    mRunControls->mResumeWorklistAction->setVisible(bPaused);
    if (bPaused)
        showStatus(tr("Worklist Paused"));
    updateControls();
}

void TAcqManager::slotPauseBeforeRunWhenSkippingAdjustSettings()
{
    CZarvoAssayEngine* assay = engine();
    CZarvoProtocol* sequencer = nullptr;
    if (assay)
        assay->FindProtocol(CPlenwickAssayEngine::kSequencer, sequencer);
    if (sequencer)
    {
        // Only the pause before the first run is skipped: later pauses are the user's.
        disconnect(sequencer, &CZarvoProtocol::PauseResumeStateChanged, this,
                   &TAcqManager::slotPauseBeforeRunWhenSkippingAdjustSettings);
    }
    if (!mSequencer || !mWorklistPaused)
        return;
    // A disabled action ignores trigger(); the resume must happen all the same.
    QAction* resume = mRunControls->mResumeWorklistAction;
    resume->setEnabled(true);
    resume->trigger();
}

void TAcqManager::slotBtnStopWorklistClicked(bool /*bClick*/)
{
    addLogEntry(QStringLiteral("Stop Worklist button clicked"));
    mRunControls->mStopWorklistAction->setEnabled(false);
    if (!mSequencer)
        return;
    mSequencer->StopWorklist();
    // A paused worklist must run on to reach its end.
    if (mWorklistPaused)
    {
        if (mProtocolEngine)
            mProtocolEngine->ResumeProtocol(mSequencer);
    }
    else
    {
        mRunControls->mPauseWorklistAction->setEnabled(false);
    }
}

// --- the end -------------------------------------------------------------------------------------------

void TAcqManager::slotEndOfSequencer(QString& /*strProtocolName*/, QString& strStatusMessage)
{
    showStatus(strStatusMessage);
    stopRefreshTimer();
    mCurrentProtocol = nullptr;

    // The session file is closed, its objects named after it and the engine's log written into it.
    closeSessionFile();
    CZarvoAssayEngine* assay = engine();
    if (CZarvoCSVFile* csv = assay ? assay->GetActiveCSVFile() : nullptr)
    {
        if (CZarvoPersistenceEngine* persistence = assay->GetPersistenceEngine())
            persistence->CloseCSVFile(csv);
        assay->SetActiveCSVFile(nullptr);
    }
    mSequencer = nullptr;
    mWorklistPaused = false;
    mSession = nullptr;
    mAnalysedGroup = nullptr;

    updateControls();
    setRunPanelsEnabled(true);
    if (mAcqRunItem)
        mAcqRunItem->setEventTransform(nullptr);

    TTrovlaneWorklist* document = worklistEditor() ? worklistEditor()->worklist() : nullptr;
    if (!mLinkWorklistAborted && document && document->parkCapillary && mTrayView && mLoadDriver &&
        mLoadDriver->CanPerformParking())
        mTrayView->setCurrentTube(mTrayView->tubeIndex(document->parkingTube));

    mSessionHasData = false;
    mRunControls->setRawDataFilesEnabled(true);

    if (mLinkMode)
    {
        mLinkWorklistFinished = true;
        if (document && document->cleanAndShutdown)
        {
            mExitAllowed = true;
            // Closed once the sequencer has finished telling its end: the window may take the manager along.
            if (mMainWindow)
                QMetaObject::invokeMethod(mMainWindow, "close", Qt::QueuedConnection);
        }
    }
}

// --- the editor --------------------------------------------------------------------------------------------

void TAcqManager::slotBtnEditWorklistClicked()
{
    if (worklistEditor())
        worklistEditor()->toggleVisible();
}
