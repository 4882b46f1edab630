// Instrument settings files: saving the instrument's settings with the acquisition's keywords and method as
// one FCS data set without events (".zst"), reading such a file (or a data file of this assay) back into
// the engine, the retrieve command, and the settings file named on the command line.
#include "acq/TAcqManager.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "acq/TAcqWorklistEditor.h"
#include "model/TTrovlaneWorklist.h"

#include "CPlenwickAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"

#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace
{
// The persistence engine's answers about a file to be read.
constexpr int kCompatible = 1;
// An engine answer outside these three, or the 0 that loadSettingsFile puts in when there is no
// persistence engine, counts as an unreadable file.
constexpr int kOlderVersion = 2;
constexpr int kFiveDecadeFile = 3;

QString startFolder()
{
    TMainWindowServices* services = TMainWindowServices::instance();
    return services ? services->lastDirectory() : QString();
}

// Keeps the folder only, so "/data/a/run.zst" leaves "/data/a". Saving and loading both call this
// before the file has proved good, so a failed attempt moves the start folder too.
void rememberFolderOf(const QString& path)
{
    if (TMainWindowServices* services = TMainWindowServices::instance())
        services->setLastDirectory(QFileInfo(path).absolutePath());
}
} // namespace

// A count being typed is taken before the command goes on.
void TAcqManager::takeTypedCount()
{
    // Works by moving the focus away: a QLineEdit reports its editing as finished when it loses
    // focus. Both button slots call this ahead of disableAllControls, because a disabled widget
    // does not keep the focus tested for here.
    QLineEdit* count = mRunControls ? mRunControls->mTotalCountEdit : nullptr;
    if (!count || !count->hasFocus())
        return;
    if (QWidget* previous = count->previousInFocusChain())
        previous->setFocus(Qt::BacktabFocusReason);
}

// Once disableAllControls has run, each way out of this slot must pass through updateControls, or
// the panels stay disabled after a cancelled or failed save.
void TAcqManager::slotBtnSaveSettingsClicked(bool)
{
    takeTypedCount();
    disableAllControls();

    // The views take the current item up anew, and with it what the panels hold.
    if (TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr)
    {
        // Going through null makes the second call a real change of item, although the item ends
        // up the same.
        TGroupItem* current = model->currentGroupItem();
        model->setCurrentGroupItem(nullptr);
        model->setCurrentGroupItem(current);
        auto* group = qobject_cast<TAnalysedGroup*>(model->currentGroup());
        if (TAnalysisMethod* method = group ? group->analysisMethod() : nullptr)
            method->slotMethodChanged();
    }

    const QString path =
        TDialogRunner::getSaveFileName(mMainWindow, QStringLiteral("Save Instrument Settings Dialog"),
                                       startFolder(), QStringLiteral("Quorla Settings files (*.zst)"));
    if (path.isEmpty())
    {
        updateControls();
        return;
    }
    rememberFolderOf(path);

    // The new file is written beside an existing one and takes its name only once it is whole, so a failed
    // save leaves the old file as it was; one that could not be replaced is refused before anything is
    // written.
    if (QFileInfo::exists(path) && (CZarvoFile::IsReadOnly(path) || !QFileInfo(path).isWritable()))
    {
        // Only an existing file gets here; a new name skips the permission test and goes straight
        // to OpenFCSSession.
        TMessageBox::warning(mMainWindow, windowTitle(),
                             tr("You do not have sufficient permission to delete the selected file."));
        updateControls();
        return;
    }

    CZarvoPersistenceEngine* persistence = mAssayEngine ? mAssayEngine->GetPersistenceEngine() : nullptr;
    CZarvoFCSSession* file = nullptr;
    // Both the return code and the session pointer are tested, since the append and close below
    // use the pointer unchecked.
    if (!persistence ||
        persistence->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, file, true, false) != 0 || !file)
    {
        TMessageBox::warning(mMainWindow, windowTitle(), tr("Failed to create the settings file."));
        updateControls();
        return;
    }
    addLogEntry(QStringLiteral("Save settings to file: %1").arg(path));

    // AppendFCSDatasetNoEvents is handed nothing but the session, so the keywords and the method
    // have to be in place before it is called.
    addSampleKeywords(false);
    addAcquisitionMethod();
    // The result is held back instead of returning at once, so that the session is closed after a
    // failed append as well.
    const int appended = persistence->AppendFCSDatasetNoEvents(file);
    // A file that did not take its name is no saved file either.
    const int closed = persistence->CloseFCSSession(file, nullptr);
    if (appended != 0 || closed != 0)
        TMessageBox::warning(mMainWindow, windowTitle(), tr("Failed to create the settings file."));
    updateControls();
}

// Returns true only when the data set was read. An empty or missing name fails silently, the other
// failures show a message. The state of the controls is left to the caller, as is calling
// showStoredSettings after success.
bool TAcqManager::loadSettingsFile(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    rememberFolderOf(fileName);

    const auto tell = [this](const QString& text)
    { TMessageBox::information(mMainWindow, windowTitle(), text); };
    const QString unreadable =
        tr("Sorry, this settings file does not appear to be the correct type for this Assay, "
           "or there was a problem reading it.");
    CZarvoPersistenceEngine* persistence = mAssayEngine ? mAssayEngine->GetPersistenceEngine() : nullptr;
    // The bytes live in a named local because constData() points into them and is used for two
    // calls.
    const QByteArray path = fileName.toUtf8();
    // A null persistence engine becomes 0 and leaves through the default branch, so the code after
    // the switch may use the pointer without a test.
    switch (persistence ? persistence->DetermineFCSAssayCompatibility(path.constData(), false, true) : 0)
    {
    case kFiveDecadeFile:
        tell(tr("This instrument cannot run settings created on a 5 decade instrument."));
        return false;
    case kOlderVersion:
        tell(tr("Cannot run settings created on a older version."));
        return false;
    case kCompatible:
        break;
    default:
        tell(unreadable);
        return false;
    }

    CZarvoFCSSession* file = nullptr;
    if (persistence->OpenFCSSession(path.constData(), ZarvoRead, file, true, false) != 0 || !file)
    {
        tell(unreadable);
        return false;
    }
    addLogEntry(QStringLiteral("Retrieve settings from file: %1").arg(fileName));
    const int read = persistence->ReadFCSDatasetNoEvents(file, 0);
    // Closed before the read result is looked at, so a failed read does not leave the session
    // open.
    persistence->CloseFCSSession(file, nullptr);
    if (read != 0)
    {
        tell(unreadable);
        return false;
    }
    showReadSettings();
    return true;
}

// Needs the read to have succeeded first: the panels take their values from the instrument and the
// engine, not from the file.
void TAcqManager::showReadSettings()
{
    if (mGainControls)
        mGainControls->refreshFromInstrument();
    if (mMiscControls)
        mMiscControls->syncFromEngine();
    showLiveRun();
}

// Takes the method, the count and the gate from the engine, so a successful loadSettingsFile must
// come first. The file name serves only to name the method.
void TAcqManager::takeStoredSettings(const QString& fileName)
{
    if (!mAssayEngine)
        return;
    TAnalysisTreeModel* tree = mAssayManager ? mAssayManager->analysisTreeModel() : nullptr;
    TAnalysisMethod* method = nullptr;
    // A method can be read only if both pointers are set, which is why the block below uses the
    // tree and mHiddenAnalysedGroup unchecked.
    if (mHiddenAnalysedGroup && tree)
    {
        const QString text = mAssayEngine->GetAnalysisData();
        if (!text.isEmpty())
            method = tree->readMethodForRun(text.toLatin1(), mAcqRunItem);
    }
    // Without a newly read method the previous one stays in place, yet mCountGate still becomes
    // null below, as the gate is looked up only in the new method.
    if (method)
    {
        method->setName(0, QFileInfo(fileName).fileName());
        tree->setCurrentMethod(method);
        mAnalysisMethod = method;
        if (mAnalysedGroup)
            mAnalysedGroup->setAnalysisMethod(method);
        mHiddenAnalysedGroup->setAnalysisMethod(method);
    }

    long count = 0;
    QString gateName;
    mAssayEngine->GetTerminationCount(count, gateName);
    // Limited while still a long, so the cast to int cannot overflow: 5000000 becomes 1000000 and
    // -7 becomes -1. clampTerminationCount then has the last word.
    mTerminationCount = clampTerminationCount(int(std::clamp<long>(count, -1, 1000000)));
    TGateManager* gates = method ? method->gateManager() : nullptr;
    mCountGate = !gateName.isEmpty() && gates ? gates->findGate(gateName) : nullptr;
}

// What a read settings file gives the live run and the run controls.
void TAcqManager::showStoredSettings(const QString& fileName)
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    // Nothing is selected while the method and compensation change; selecting the hidden item
    // afterwards makes the model take it up with the new values.
    if (model)
        model->setCurrentGroupItem(nullptr);
    takeStoredSettings(fileName);
    if (mAcqRunItem)
        mAcqRunItem->applyEngineCompensation(mHiddenSession);
    if (model)
        model->setCurrentGroupItem(mHiddenGroupItem);
    // Shows the count after limiting, which may differ from the one stored in the file.
    if (mSingleSampleMode && mRunControls)
        mRunControls->mTotalCountEdit->setText(QString::number(mTerminationCount));
}

void TAcqManager::slotBtnRetrieveSettingsClicked(bool bClick)
{
    takeTypedCount();
    Q_UNUSED(bClick);
    // In link mode the worklist start reads the worklist's own settings file.
    const bool linked = mLinkMode;
    // Stays empty when linked without a worklist; loadSettingsFile then returns false without a
    // message, just as for a cancelled dialog.
    QString fileName;
    if (linked)
    {
        if (TTrovlaneWorklist* worklist = worklistEditor() ? worklistEditor()->worklist() : nullptr)
            worklist->settingsFileName(fileName);
    }
    else
    {
        disableAllControls();
        fileName = TDialogRunner::getOpenFileName(
            mMainWindow, QStringLiteral("Retrieve Instrument Settings Dialog"), startFolder(),
            QStringLiteral("Quorla Settings files (*.zst);;FCS 3.0 Files (*.fcs)"));
    }

    if (!loadSettingsFile(fileName))
    {
        // When linked, this slot has not disabled the controls, so it does not restore them
        // either.
        if (!linked)
            updateControls();
        return;
    }
    showStoredSettings(fileName);
    // A null gate is passed on too, so a gate from earlier settings does not linger in the run
    // controls.
    if (mRunControls)
        mRunControls->setCountGate(mCountGate);
    if (linked)
        return;

    // A single sample goes on to the adjustment without asking; otherwise the user decides, and
    // only a refusal calls updateControls here.
    if (mSingleSampleMode)
    {
        slotBtnAdjustSettingsClicked(true);
        return;
    }
    if (TMessageBox::question(mMainWindow, windowTitle(), tr("Do you wish to run Adjust Settings?")))
        slotBtnAdjustSettingsClicked(true);
    else
        updateControls();
}

// Unlike the retrieve button, this neither opens a file dialog nor offers the adjustment. The name
// is checked here as well as in loadSettingsFile, so a missing file returns before the typed count
// or the controls are touched.
bool TAcqManager::retrieveStartupSettings(const QString& fileName)
{
    if (mLinkMode || fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    takeTypedCount();
    if (!loadSettingsFile(fileName))
    {
        updateControls();
        return false;
    }
    showStoredSettings(fileName);
    // Here a null gate is not passed on, so the run controls keep the gate they had.
    if (mCountGate && mRunControls)
        mRunControls->setCountGate(mCountGate);
    updateControls();
    return true;
}
