// The session file of the Acquire mode: the preparation dialog and its three questions, the rules for an
// existing file, the method and compensation used for acquisition, the files written beside the session, the
// session objects shown in the workspace, and closing the session.
#include "acq/TAcqManager.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "acq/TAcqTrayView.h"
#include "files/ZarvoWorkingCopies.h"
#include "model/TEventLog.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TInputTextDialog.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TSettings.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TSessionMethodReader.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "acq/TAcqWorklistEditor.h"
#include "model/TTrovlaneWorklist.h"

#include "CPlenwickAssayEngine.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"
#include "runner/CZarvoProtocol.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <memory>

namespace
{
// Reply codes of the companion channel for a session file that cannot be used.
constexpr int kReplyCannotOpen = 5;
// Sent by refuseSessionFile when the companion drives; a user gets a message box with the reason
// instead.
constexpr int kReplyReadOnly = 6;

// Cancel does not end the naming of a session: slotRequestNewSessionName asks for another file
// name after it.
enum class ExistingFile
{
    Append,
    Overwrite,
    Cancel,
};

// The session file's folder exists and this user may create files in it.
bool canWriteInFolder(const QString& path)
{
    // The folder is tested, not the file, because a new session file does not exist yet at this
    // point.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return !path.isEmpty() && folder.isDir() && folder.isWritable();
}

bool hasSuffix(const QString& path, QLatin1String suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive);
}

// The session file's path with its ".fcs" replaced (ignoring case), or with the suffix added when it has
// none.
QString besideSession(const QString& sessionPath, const QString& suffix)
{
    // "run.FCS" with ".csv" gives "run.csv", while "run.v2" keeps its last part and gives
    // "run.v2.csv".
    QString path = sessionPath;
    if (hasSuffix(path, QLatin1String(".fcs")))
        path.chop(4);
    return path + suffix;
}

// The first name of the kind "name.xml", "name_1.xml", "name_2.xml" ... that no file has yet.
QString firstFreeName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // The complete base name keeps inner dots, so "run.v2.xml" goes on to "run.v2_1.xml" and not
    // to "run_1.xml".
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n)
    {
        const QString candidate = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString lastDataSetFolder()
{
    TSettings settings;
    return existingFolderOr(settings.value(QStringLiteral("LastDataSetDir")).toString());
}

// The main window learns of a folder as soon as a file is named. The setting that
// lastDataSetFolder reads changes when inSettings is true, which prepareSessionFile passes after
// the user has accepted the dialog.
void rememberFolder(const QString& folder, bool inSettings)
{
    if (TMainWindowServices* services = TMainWindowServices::instance())
        services->setLastDirectory(folder);
    if (inSettings)
    {
        TSettings settings;
        settings.setValue(QStringLiteral("LastDataSetDir"), folder);
    }
}

bool isRightDisabled(const char* key)
{
    // The keys name restrictions, not permissions: a key that applies to the user takes the right
    // away.
    return TAccessRights::appliesToCurrentUser(QString::fromLatin1(key));
}

// A handler answers 1 (append), 2 (overwrite) or 0 (cancel), or with the button's caption.
ExistingFile askAppendOrOverwrite(QWidget* parent, const QString& title)
{
    std::unique_ptr<TInputTextDialog> box(TAcqManager::newExistingFileBox(parent, title));
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = box->message()->text();
    // The order matters, because the answer is compared with the captions at index 0 and 1 below.
    // Changing the order here without changing the comparisons would swap append and overwrite.
    request.buttons = {box->okButton()->text(), QObject::tr(" Overwrite "), box->cancelButton()->text()};
    request.defaultResult = QDialog::Rejected;
    const int result = TDialogRunner::ask(*box, request);
    // An empty answer means that the number counts. The overwrite button closes the box with 2,
    // apart from Accepted (1) and Rejected (0); a result that matches neither choice, such as
    // closing the box, ends as Cancel.
    if (request.answer == request.buttons.at(1) || (request.answer.isEmpty() && result == 2))
        return ExistingFile::Overwrite;
    if (request.answer == request.buttons.at(0) || (request.answer.isEmpty() && result == QDialog::Accepted))
        return ExistingFile::Append;
    return ExistingFile::Cancel;
}

// What the user may and wants to do with an existing file, by the two rights to append and to overwrite.
ExistingFile decideForExistingFile(QWidget* parent, const QString& title)
{
    // Both rights taken away: the user is told to choose another name. One taken away: a yes or no
    // question about the other, where no means Cancel. None taken away: the box with all three
    // choices.
    const bool appendBarred = isRightDisabled(TConstants::kDisableAppendToFiles);
    const bool overwriteBarred = isRightDisabled(TConstants::kDisableOverwriteFiles);
    if (appendBarred && overwriteBarred)
    {
        TMessageBox::information(parent, title,
                                 QObject::tr("\nFile already exists.\nPlease choose a different name.\n\n"));
        return ExistingFile::Cancel;
    }
    if (appendBarred)
        return TMessageBox::question(parent, title,
                                     QObject::tr("\nFile already exists.\nDo you want to overwrite it?\n\n"))
                   ? ExistingFile::Overwrite
                   : ExistingFile::Cancel;
    if (overwriteBarred)
        return TMessageBox::question(parent, title,
                                     QObject::tr("\nFile already exists.\nDo you want to append to it?\n\n"))
                   ? ExistingFile::Append
                   : ExistingFile::Cancel;
    return askAppendOrOverwrite(parent, title);
}

// A file this user cannot change: refused rather than made writable behind the owner's back.
bool isReadOnlyFile(const QString& path)
{
    return CZarvoFile::IsReadOnly(path) || !QFileInfo(path).isWritable();
}

// Without a persistence engine the answer is 0. Callers look for 1 (may be appended to) or 2 (an
// old file), so 0 refuses an append and does not count as old.
int compatibility(CZarvoAssayEngine* engine, const QString& path, bool first, bool second)
{
    CZarvoPersistenceEngine* persistence = engine ? engine->GetPersistenceEngine() : nullptr;
    return persistence ? persistence->DetermineFCSAssayCompatibility(path.toUtf8().constData(), first, second)
                       : 0;
}

// A session file given up on this road stays as it was on disk.
void giveUpSession(CZarvoAssayEngine* engine, CZarvoFCSSession*& session)
{
    // Takes the session by reference and leaves it null, so the caller is not left with a pointer
    // to a closed session. A null session is accepted.
    if (!session || !engine)
        return;
    // Taken off the engine before the close, so that the engine does not go on pointing to a
    // session that is gone.
    if (engine->GetActiveFCSSession() == session)
        engine->SetActiveFCSSession(nullptr);
    // The persistence engine keeps the working copy's note while the copy holds samples.
    if (CZarvoPersistenceEngine* persistence = engine->GetPersistenceEngine())
        persistence->CloseFCSSessionWithoutChanges(session);
    session = nullptr;
}

TAnalysisTreeModel* analysisTree(TAssayManager* assayManager)
{
    return assayManager ? assayManager->analysisTreeModel() : nullptr;
}
} // namespace

// Gives a name with the time on the twelve-hour clock: 14:07:09 becomes "02-07-09pm". Hyphens
// stand where a time usually has colons, which Windows does not accept in file names.
QString TAcqManager::defaultSessionFileName(const QDateTime& time)
{
    // Day-time marks in English whatever the user's language: the names sort and read the same everywhere.
    return QLocale::c().toString(time, QStringLiteral("yyyy'-'MM'-'dd'_at_'hh'-'mm'-'ssap'.fcs'"));
}

// Builds the box without showing it; askAppendOrOverwrite owns the returned object and deletes it
// after the answer.
TInputTextDialog* TAcqManager::newExistingFileBox(QWidget* parent, const QString& title)
{
    auto* box = new TInputTextDialog(parent);
    TMessageBox::setUp(*box, TMessageBox::Kind::InformationWithCancel, title,
                       tr("\nFile already exists. Do you wish to...     \n\n"));
    box->okButton()->setText(tr(" Append "));
    QPushButton* overwrite = box->buttonBox()->addButton(tr(" Overwrite "), QDialogButtonBox::ActionRole);
    // A button with the action role does not close a dialog by itself, so this one has to, with a
    // result different from those of the other two buttons.
    connect(overwrite, &QPushButton::clicked, box, [box] { box->done(2); });
    box->cancelButton()->setText(tr(" Cancel "));
    // Cancel becomes the default button, so pressing Enter without reading neither appends nor
    // overwrites.
    box->okButton()->setDefault(false);
    box->cancelButton()->setDefault(true);
    return box;
}

// "run" becomes "run.FCS" and "run.v2" becomes "run.v2.FCS", while "run.fcs" stays as typed. An
// empty name stays empty, because it means that no file was chosen.
QString TAcqManager::sessionFileNameWithSuffix(const QString& fileName)
{
    if (fileName.isEmpty() ||
        QFileInfo(fileName).suffix().compare(QLatin1String("FCS"), Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QStringLiteral(".FCS");
}

// Takes a session from the question about its file to an active session in the engine. True means
// that the session is active and mAnalysisMethod is set as far as a method tree exists;
// bindSessionObjects can then build the workspace objects. The ways out with false close a session
// opened here and put back a file that was moved aside.
bool TAcqManager::prepareSessionFile(bool& appending)
{
    mTerminationCount = 5000;
    appending = false;
    CZarvoAssayEngine* assay = engine();

    QString path;
    bool overwrite = false;
    bool overrideSettings = false;
    QString settingsPath;
    bool overrideCompensation = false;
    QString compensationPath;
    TAnalysisMethod* method = nullptr;
    TAnalysisTreeModel* tree = analysisTree(mAssayManager);

    if (mLinkMode)
    {
        // The companion names the file; no dialog is shown, and acquisition takes a new method.
        slotRequestNewSessionName(path, appending);
        // If the named file was refused, slotRequestNewSessionName has already sent the reply, so
        // nothing more is said here.
        if (path.isEmpty())
            return false;
        mSkipAdjustSettings = false;
    }
    else
    {
        TAcqPrepareDialog dialog(mMainWindow);
        dialog.setDatasetPath(lastDataSetFolder() + QLatin1Char('/') +
                              defaultSessionFileName(QDateTime::currentDateTime()));
        // The dialog gets its answers through the reference and pointer arguments of these
        // signals, so the slots have to run before the emitting call returns. Queued connections
        // would not work here.
        connect(&dialog, &TAcqPrepareDialog::signalRequestDatasetFile, this,
                &TAcqManager::slotRequestNewSessionName);
        connect(&dialog, &TAcqPrepareDialog::signalRequestOpenAnalysisMethodFile, this,
                &TAcqManager::slotRequestOpenAnalysisMethodFile);
        connect(&dialog, &TAcqPrepareDialog::signalCheckForOldFile, this, &TAcqManager::slotCheckForOldFile);
        TDialogRunner::Request request;
        request.title = dialog.windowTitle();
        request.buttons = {dialog.mCancelButton->text(), dialog.mSkipAdjustSettingsButton->text(),
                           dialog.mGoButton->text()};
        const int result = TDialogRunner::exec(dialog, request);
        disconnect(&dialog, nullptr, this, nullptr);
        if (result != QDialog::Accepted)
            return false;

        // The answers are copied out here because the dialog ends with this block, while the steps
        // below still need them.
        path = dialog.datasetPath();
        appending = dialog.appendMode();
        overwrite = dialog.overwriteMode();
        overrideSettings = dialog.overrideSettings();
        settingsPath = dialog.settingsOverridePath();
        overrideCompensation = dialog.overrideCompensation();
        compensationPath = dialog.compensationOverridePath();
        mSkipAdjustSettings = dialog.skipAdjustSettings();
        // When appending, the method loaded in the dialog is used even without the override being
        // ticked.
        if (appending || dialog.overrideAnalysisMethod())
            method = dialog.loadedMethod();
        rememberFolder(QFileInfo(path).absolutePath(), true);
    }
    // Reached in link mode, or when the dialog gave no method: acquisition then starts with a new,
    // empty-handed method from the tree.
    if (!method && tree)
        method = tree->newMethod();
    mAnalysisMethod = method;

    // The samples are gathered in a working copy and reach the file only at the close: a folder that cannot
    // take the file is refused now, not found out after the run.
    if (!canWriteInFolder(path))
    {
        refuseSessionFile(kReplyCannotOpen, tr("Persistence engine could not open the FCS session."));
        return false;
    }

    // The file to be overwritten goes aside only now that the user has accepted, and comes back unless the
    // session opens.
    if (overwrite && !moveAsideForOverwrite(path))
    {
        refuseSessionFile(kReplyCannotOpen,
                          tr("You do not have sufficient permission to overwrite the selected FCS file."));
        return false;
    }

    CZarvoPersistenceEngine* persistence = assay ? assay->GetPersistenceEngine() : nullptr;
    CZarvoFCSSession* session = nullptr;
    // The append mode serves new and overwritten files too: a file to be overwritten has been
    // moved aside by now, so its name is free and the session starts without data sets.
    if (!persistence ||
        persistence->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false) != 0 ||
        !session)
    {
        refuseSessionFile(kReplyCannotOpen, tr("Persistence engine could not open the FCS session."));
        restoreOverwritten(path);
        return false;
    }

    // A file without data sets has no last one to read, and the current instrument settings are
    // kept.
    if (appending && session->GetNumDatasets() > 0)
    {
        // Reading the last data set loads the instrument settings it was acquired with.
        if (persistence->ReadFCSDatasetNoEvents(session, session->GetNumDatasets() - 1) != 0)
        {
            refuseSessionFile(kReplyCannotOpen,
                              tr("Cannot append to the selected FCS file. Error occured while trying to read "
                                 "last dataset."));
            // The session is closed before the old file is restored, because restoring removes
            // whatever is under the name and renames the backup to it.
            giveUpSession(assay, session);
            restoreOverwritten(path);
            return false;
        }
        showReadSettings();
    }

    // Waits until the session has opened, so a session refused before this point leaves no
    // worklist file behind.
    if (!mSingleSampleMode)
        saveWorklistBesideSession(path);

    if (mLinkMode)
    {
        CZarvoCSVFile* csv = nullptr;
        const QString csvPath = besideSession(path, QStringLiteral(".csv"));
        // When appending, the statistics file is opened for update, in step with a session that
        // keeps its earlier samples; otherwise it is created.
        if (persistence->OpenCSVFile(csvPath.toUtf8().constData(), appending ? ZarvoUpdate : ZarvoCreate,
                                     csv) != 0 ||
            !csv)
        {
            // The reply is sent directly, without refuseSessionFile, because this block runs in
            // link mode and there is no user to tell.
            sendLinkReply(kReplyCannotOpen);
            giveUpSession(assay, session);
            restoreOverwritten(path);
            return false;
        }
        assay->SetActiveCSVFile(csv);
    }

    assay->SetActiveFCSSession(session);
    // Must stay behind the last step that can return false: once the backup is deleted, the
    // overwritten file cannot be brought back.
    discardOverwritten();

    // Follows the reading of the last data set, so settings the user chose in the dialog replace
    // those read from the file.
    if (overrideSettings && !settingsPath.isEmpty())
        loadSettingsFile(settingsPath);
    // A chosen file wins; otherwise the live item takes over the compensation that the engine has
    // at this point.
    if (overrideCompensation && !compensationPath.isEmpty())
        applyCompensationFile(compensationPath);
    else if (mAcqRunItem)
        mAcqRunItem->applyEngineCompensation(mHiddenSession);

    if (tree && mAnalysisMethod)
    {
        QDomDocument document;
        tree->writeMethodDocument(document, mAnalysisMethod);
        assay->AddAnalysisDataToFCSDataset(document.toString(1));
    }

    if (auto* plenwick = dynamic_cast<CPlenwickAssayEngine*>(assay))
        plenwick->SetSkipAdjustSettings(mSkipAdjustSettings);
    if (mSkipAdjustSettings)
    {
        CZarvoProtocol* sequencer = nullptr;
        // This runs once per session on the same sequencer, and the unique connection keeps the
        // slot from being called several times per signal. Queued, the slot runs from the event
        // loop and not in the middle of the sequencer's own change of state.
        if (assay->FindProtocol(CPlenwickAssayEngine::kSequencer, sequencer) == 0 && sequencer)
            connect(sequencer, &CZarvoProtocol::PauseResumeStateChanged, this,
                    &TAcqManager::slotPauseBeforeRunWhenSkippingAdjustSettings,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }

    // An appended session counts as holding data from the start; a new one does so after its first
    // sample.
    mSessionHasData = appending;
    if (CZarvoRunDriver* run = assay->GetRunDriver())
    {
        emit signalSetFiveDecadeAcquisition(run->IsFiveDecadeModeEnabled());
        emit signalSetBlueLaserOnlyAcquisition(run->IsBlueLaserOnlyModeEnabled());
    }
    return true;
}

// Asks for a file name until one can be used or the user gives up. An empty fileName on return
// means that there is no file; append is true just for an existing file that passed the
// compatibility check. In link mode the decision is always to append, so the loop ends in its
// first pass.
void TAcqManager::slotRequestNewSessionName(QString& fileName, bool& append)
{
    append = false;
    QString name = fileName;
    for (;;)
    {
        if (mLinkMode)
        {
            name = mLinkSessionName;
        }
        else
        {
            // After a Cancel to the question about an existing file, the dialog opens again at the
            // name chosen last.
            const QString start = name.isEmpty() ? documentsDir().absolutePath() : name;
            name = TDialogRunner::getSaveFileName(mMainWindow, tr("Create New Session File"), start,
                                                  tr("FCS 3.0 Files (*.fcs)"));
        }
        if (name.isEmpty())
        {
            fileName.clear();
            return;
        }
        // The suffix is added before the file is looked up, so that the name checked is the name
        // opened later. With "run" typed, it is "run.FCS" that must not exist.
        name = sessionFileNameWithSuffix(name);
        const QFileInfo info(name);
        rememberFolder(info.absolutePath(), false);
        if (!info.exists())
        {
            fileName = name;
            return;
        }
        // Tested before the question about appending, as neither choice could be carried out on
        // such a file.
        if (isReadOnlyFile(name))
        {
            refuseSessionFile(kReplyReadOnly, tr("Selected FCS file is readonly."));
            fileName.clear();
            return;
        }

        const ExistingFile decision =
            mLinkMode ? ExistingFile::Append : decideForExistingFile(mMainWindow, windowTitle());
        switch (decision)
        {
        case ExistingFile::Append:
            // Any answer but 1 refuses the file, including the 0 given without a persistence
            // engine.
            if (compatibility(engine(), name, true, false) != 1)
            {
                refuseSessionFile(kReplyCannotOpen,
                                  tr("Cannot append to the selected FCS file. It is incompatible with the "
                                     "current assay."));
                fileName.clear();
                return;
            }
            if (!mLinkMode)
                TMessageBox::warning(mMainWindow, windowTitle(),
                                     tr("Warning:  Using the Append feature may result in software issues if "
                                        "position overlap occurs."));
            append = true;
            fileName = name;
            return;
        case ExistingFile::Overwrite:
            // Only noted here: the file is replaced once the preparation is accepted (prepareSessionFile).
            fileName = name;
            return;
        // The break leaves the switch, not the loop, so the user is asked for a name again.
        case ExistingFile::Cancel:
            break;
        }
    }
}

void TAcqManager::slotCheckForOldFile(QString& fileName, bool& old)
{
    old = compatibility(engine(), fileName, false, true) == 2;
}

// Loads an analysis method from a method file or from the first run of a data file, checks it
// against the instrument and hands it back through the pointer. The result is null after a
// refusal, since it is cleared first and set at the very end.
void TAcqManager::slotRequestOpenAnalysisMethodFile(QString fileName, TAnalysisMethod** method)
{
    if (method)
        *method = nullptr;
    TAnalysisTreeModel* tree = analysisTree(mAssayManager);
    const bool isDataFile = hasSuffix(fileName, QLatin1String(".fcs"));
    TAnalysisMethod* loaded = nullptr;
    if (tree && hasSuffix(fileName, QLatin1String(".zpk")))
    {
        loaded = tree->openMethodFile(fileName);
    }
    else if (tree && isDataFile)
    {
        bool old = false;
        slotCheckForOldFile(fileName, old);
        if (old)
        {
            TMessageBox::information(mMainWindow, windowTitle(),
                                     tr("Cannot load method created on a older version."));
            return;
        }
        // The run read here belongs to the reader, so the method has to be built while the reader
        // still exists. The segment is copied into the byte array by its length and need not end
        // with a zero.
        TSessionMethodReader reader(fileName);
        if (!reader.runs().isEmpty())
        {
            TRunItem* first = reader.runs().first();
            const char* text = first->analysisSegment();
            const int length = first->analysisSegmentLength();
            if (text && length > 0)
                loaded = tree->readMethodForRun(QByteArray(text, length), first);
            // A method from a data file is named after the file it was taken from.
            if (loaded)
                loaded->setName(0, QFileInfo(fileName).fileName());
        }
    }
    if (!loaded)
    {
        TMessageBox::warning(mMainWindow, windowTitle(),
                             tr("Could not retrieve analysis method from the selected file."));
        return;
    }

    // The live item knows which parameters the instrument delivers; without it the list is empty
    // and the method is accepted unchecked.
    const QStringList missing =
        mAcqRunItem ? mAcqRunItem->missingParameters(loaded->requiredParams()) : QStringList();
    if (!missing.isEmpty())
    {
        // The loaded method is already an entry of the tree and has to leave it before it is
        // deleted, or the tree would keep a dangling pointer.
        tree->removeTopLevelItem(loaded);
        delete loaded;
        QString text =
            tr("This method requires the following parameters which are not available on this instrument:");
        for (const QString& name : missing)
            text += QStringLiteral("\n          %1").arg(name);
        TMessageBox::warning(mMainWindow, tr("Incompatible Method"), text);
        return;
    }
    if (isDataFile)
    {
        // sender() names the dialog when this runs from its signal; called directly, it yields
        // null and no overrides are taken. This comes after the parameter check, so a refused
        // method does not change the dialog's other choices.
        if (auto* dialog = qobject_cast<TAcqPrepareDialog*>(sender()))
            dialog->takeOverridesFromDataFile(fileName);
    }
    if (method)
        *method = loaded;
}

// Takes the compensation of the first data set in a file over to the live acquisition. The file
// has to open and hold a run with both keywords that addSampleKeywords writes; otherwise the
// present compensation stays as it is.
void TAcqManager::applyCompensationFile(const QString& fileName)
{
    if (!mAcqRunItem)
        return;
    TSession file;
    if (file.openFcsFile(fileName) != 0 || file.groupItems().isEmpty())
        return;
    TRunItem* first = file.groupItems().first()->runItem();
    if (!first)
        return;
    const QString spillover = first->keyword(QStringLiteral("$SPILLOVER"));
    const QString uuid = first->keyword(QStringLiteral("ZRV$SPILLOVERUUID"));
    if (spillover.isEmpty() || uuid.isEmpty())
        return;
    mAcqRunItem->applySpillover(mHiddenSession, spillover, uuid);
    if (TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr)
    {
        // Setting the item to null and back makes the current item change twice although it ends
        // up the same, so views that follow the change read the new compensation.
        model->setCurrentGroupItem(nullptr);
        model->setCurrentGroupItem(mHiddenGroupItem);
    }
}

// Builds the workspace side of the session that prepareSessionFile has made active: the TSession,
// its analysed group, the count gate, the names and the sample counter. It must follow that call,
// as the file name and the number of data sets come from the active session.
void TAcqManager::bindSessionObjects(bool appending, bool singleSample)
{
    CZarvoAssayEngine* assay = engine();
    CZarvoFCSSession* file = assay ? assay->GetActiveFCSSession() : nullptr;
    QString path;
    if (file)
        file->GetParentFileName(path);
    const int dataSets = file ? file->GetNumDatasets() : 0;

    // Preset with the present value, which remains when there is no engine to ask.
    long count = mTerminationCount;
    QString gateName;
    if (assay)
        assay->GetTerminationCount(count, gateName);
    mTerminationCount = int(count);
    mCountGate = nullptr;
    // The engine knows the gate by name, so it is looked up in the method used for this
    // acquisition; a pointer from an earlier method would not belong to it.
    if (!gateName.isEmpty() && mAnalysisMethod && mAnalysisMethod->gateManager())
        mCountGate = mAnalysisMethod->gateManager()->findGate(gateName);
    if (mRunControls)
        mRunControls->setCountGate(mCountGate);

    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    auto* session = new TSession;
    // The existing data sets first: reading names the item after the file, which the acquisition name
    // follows.
    if (appending && session->openFcsFile(path) != 0)
        traceLine(QStringLiteral("Could not read the data sets of %1: %2").arg(path, session->lastError()));
    session->setCurrentAcquisition(path);
    // Without a group model the manager becomes the parent, so that the session still has an
    // owner.
    if (model)
        model->appendTopLevelItem(session);
    else
        session->setParent(this);
    mSession = session;

    TAnalysedGroup* group = nullptr;
    if (mAssayManager && mAssayManager->analysedGroupList())
        group = mAssayManager->analysedGroupList()->newAnalysedGroup();
    if (group)
    {
        // Session and method are set before the items are built from them. A new file has no data
        // sets yet, so rebuilding is left to the append case.
        group->setGroup(mSession);
        group->setAnalysisMethod(mAnalysisMethod);
        if (appending)
            group->rebuildItems();
    }
    mAnalysedGroup = group;
    // The hidden group calculates the live statistics and is given the same method as the stored
    // samples.
    if (mHiddenAnalysedGroup)
        mHiddenAnalysedGroup->setAnalysisMethod(mAnalysisMethod);

    if (singleSample)
    {
        mTerminationCount = clampTerminationCount(mTerminationCount);
        if (mRunControls && mRunControls->mTotalCountEdit)
            mRunControls->mTotalCountEdit->setText(QString::number(mTerminationCount));
        const QString name = QFileInfo(path).fileName();
        mSession->setName(0, name);
        if (mAnalysedGroup)
            mAnalysedGroup->setName(0, name);
        // Points at the next sample: with 3 data sets in the file the counter is 4, and the next
        // position is A04.
        if (assay)
            assay->SetSampleCounter(dataSets + 1);
    }
    else
    {
        // A placeholder until closeSessionFile replaces it with the file's name.
        if (mAnalysedGroup)
            mAnalysedGroup->setName(0, tr("<current acquisition>"));
        // Set to the number of existing data sets, not one more, as slotBtnStartAcquisitionClicked
        // adds one before a run outside single-sample mode.
        if (appending && assay)
            assay->SetSampleCounter(dataSets);
    }
}

// Checks planned positions against those already in the session file. True means that an overlap
// was found, the user or the companion was told, and the session is closed again, so the caller
// must not go on with it. False is also the answer without an open session.
bool TAcqManager::refuseOverlappingPositions(const QStringList& positions)
{
    CZarvoAssayEngine* assay = engine();
    CZarvoFCSSession* file = assay ? assay->GetActiveFCSSession() : nullptr;
    if (!file)
        return false;
    QStringList taken;
    for (int index = 0; index < file->GetNumDatasets(); ++index)
    {
        QString well;
        // The first keyword is preferred; the second is read when the first is missing or empty.
        if (file->GetKeywordValue(index, QStringLiteral("$WELLID"), well) != 0 || well.isEmpty())
            file->GetKeywordValue(index, QStringLiteral("ZRV$WELL"), well);
        well = well.trimmed();
        for (const QString& position : positions)
        {
            // Case is ignored, so "b03" in the file blocks a planned "B03". A position found in
            // several data sets is listed once.
            if (position.compare(well, Qt::CaseInsensitive) == 0 && !taken.contains(position))
                taken.append(position);
        }
    }
    if (taken.isEmpty())
        return false;

    refuseSessionFile(kReplyCannotOpen,
                      tr("Cannot append to the selected FCS file. It already holds data sets of these "
                         "positions:\n%1")
                          .arg(taken.join(QStringLiteral(", "))));
    if (CZarvoCSVFile* csv = assay->GetActiveCSVFile())
    {
        // Taken off the engine before it is closed, so that the engine is not left with a closed
        // file as its active one.
        assay->SetActiveCSVFile(nullptr);
        assay->GetPersistenceEngine()->CloseCSVFile(csv);
    }
    giveUpSession(assay, file);
    return true;
}

void TAcqManager::slotBtnSaveSampleClicked()
{
    stopRefreshTimer();
    mCurrentProtocol = nullptr;
    // An empty name means that no session was open, and the controls are left alone.
    if (closeSessionFile().isEmpty())
        return;
    updateControls();
    setRunPanelsEnabled(true);
    if (mAcqRunItem)
        mAcqRunItem->setEventTransform(nullptr);
}

// Closes the active session and returns its file name, or an empty text when there was none. The
// name is returned after a failed close as well; mCloseFailure tells the two apart.
QString TAcqManager::closeSessionFile()
{
    CZarvoAssayEngine* assay = engine();
    CZarvoFCSSession* file = assay ? assay->GetActiveFCSSession() : nullptr;
    if (!file)
        return QString();
    QString fileName;
    // Read before the close, because the session object cannot be asked afterwards.
    file->GetParentFileName(fileName);
    closeFcsSession(assay, file);

    const QString name = QFileInfo(fileName).fileName();
    if (mSession)
        mSession->setName(0, name);
    if (mAnalysedGroup)
        mAnalysedGroup->setName(0, name);
    // The pointers are let go but the objects are not deleted, so the finished session remains in
    // the workspace while a new one can be bound.
    mSession = nullptr;
    mAnalysedGroup = nullptr;
    assay->ExtractLog(fileName);
    return fileName;
}

// Closes the file, which brings the samples from the working copy to their final place, and
// returns 0 or the engine's error code. After a failure mCloseFailure holds the path of the kept
// data, or the target's path when no copy is found. Both names are fetched before the close for
// this reason.
int TAcqManager::closeFcsSession(CZarvoAssayEngine* assay, CZarvoFCSSession*& file)
{
    QString target;
    QString working;
    file->GetParentFileName(target);
    file->GetWorkingCopyName(working);
    mCloseFailure.clear();
    // The persistence engine moves the working copy's note to the file a failed close kept the samples in:
    // the next start offers it again.
    const int result = assay->GetPersistenceEngine()->CloseFCSSession(file, nullptr);
    // Done whatever the result, so a failed close does not leave the session active.
    assay->SetActiveFCSSession(nullptr);
    const QString local = result == 13 ? assay->GetPersistenceEngine()->GetKeptFileName() : working;
    if (result == 0)
        return 0;
    // The core names the working copy itself when the final copy failed (13); after any other failure
    // the user still learns where the samples are, as long as the working copy is there.
    const bool kept = !local.isEmpty() && QFileInfo::exists(local);
    mCloseFailure = kept ? local : target;
    const QString text = kept ? tr("The session file %1 could not be written. Its data are kept in %2.")
                                    .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(local))
                              : tr("The session file %1 could not be written.").arg(QDir::toNativeSeparators(target));
    traceLine(text);
    // For code 13 just the trace line is written here; the caller still gets the code and the path
    // in mCloseFailure.
    if (result != 13)
    {
        assay->AddLogEntry(ZarvoLogError, text);
        if (!mLinkMode)
            TMessageBox::critical(mMainWindow, windowTitle(), text);
    }
    return result;
}

// Goes through the working copies left by sessions that were not finished and offers them to the
// user one at a time. The result is the number actually finished; copies declined, passed over or
// failed are not counted.
int TAcqManager::offerLeftWorkingCopies()
{
    // Nobody answers while the companion drives: the copies wait for a start with a user.
    if (mLinkMode)
        return 0;
    int finished = 0;
    for (const ZarvoWorkingCopies::LeftCopy& left : ZarvoWorkingCopies::FindLeft())
    {
        // A module program's copy (with its result rows, or a data file written in place) waits for its own
        // program, which writes the rows its assay gives; finished here, it would lose that offer.
        if (left.inPlace || !left.csvWorkingCopy.isEmpty() || left.workingCopy.isEmpty())
            continue;
        const QString text = ZarvoWorkingCopies::OfferText(left);
        traceLine(text);
        if (!TMessageBox::question(mMainWindow, windowTitle(), text))
        {
            // A refusal discards nothing: the copy is handed to Keep, and the loop goes on with
            // the next one.
            ZarvoWorkingCopies::Keep(left);
            traceLine(ZarvoWorkingCopies::KeptText(left));
            continue;
        }
        QString error;
        ZarvoWorkingCopies::Finished written;
        if (ZarvoWorkingCopies::Finish(left, &error, &written))
        {
            ++finished;
            addLogEntry(tr("Data File Finished from a working copy: %1")
                            .arg(written.target.isEmpty() ? written.csvTarget : written.target));
            if (!written.told.isEmpty())
            {
                traceLine(written.told);
                TMessageBox::information(mMainWindow, windowTitle(), written.told);
            }
            continue;
        }
        // One copy that cannot be finished does not end the loop, so those after it are still
        // offered.
        TMessageBox::critical(mMainWindow, windowTitle(), ZarvoWorkingCopies::FailedText(left, error));
    }
    return finished;
}

// In link mode the text is dropped and just the number is sent, because a message box would wait
// for an answer nobody gives.
void TAcqManager::refuseSessionFile(int linkReply, const QString& text)
{
    if (mLinkMode)
        sendLinkReply(linkReply);
    else
        TMessageBox::warning(mMainWindow, windowTitle(), text);
}

// Gives a worklist without a file one named after the session: "run.fcs" leads to "run.xml", or
// "run_1.xml" if that is taken. A worklist that already has a file, by the editor or by its own
// record, is left alone.
void TAcqManager::saveWorklistBesideSession(const QString& sessionPath)
{
    TTrovlaneWorklist* worklist = worklistEditor() ? worklistEditor()->worklist() : nullptr;
    if (!worklist || !worklistEditor()->currentFileName().isEmpty() || !worklist->fileName.isEmpty())
        return;
    // An XML file already beside the session (an earlier worklist) is kept: the next free name is taken.
    const QString xmlPath = firstFreeName(besideSession(sessionPath, QStringLiteral(".xml")));
    // A failure is traced but does not refuse the session, and the worklist stays without a name,
    // so the next session tries again.
    if (worklist->writeXml(xmlPath) != 0)
    {
        traceLine(QStringLiteral("Could not write the worklist %1: %2").arg(xmlPath, worklist->errorText));
        return;
    }
    // The worklist, the editor and the engine each hold the name, and the three have to agree. The
    // first two are what keeps the worklist from being written again for the next session.
    worklist->fileName = xmlPath;
    worklistEditor()->setCurrentFileName(xmlPath);
    if (CZarvoWorklist* core = engine() ? engine()->GetWorklist() : nullptr)
        core->SetWorklistFileName(xmlPath);
}

// First half of an overwrite: the old file is renamed, not deleted. After a true result, either
// restoreOverwritten or discardOverwritten has to follow. A file that does not exist is a success
// with nothing to restore.
bool TAcqManager::moveAsideForOverwrite(const QString& path)
{
    discardOverwritten();
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (isReadOnlyFile(path) || !QFileInfo(info.absolutePath()).isWritable())
        return false;
    // The backup stays in the same folder, so the rename does not have to copy data to another
    // volume. "run.fcs" becomes ".run.fcs.overwritten", or ".run.fcs_1.overwritten" when that name
    // is taken.
    const QString aside = firstFreeName(
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".overwritten")));
    if (!QFile::rename(path, aside))
        return false;
    // Recorded after the rename has worked, as a non-empty name is the sign for the other two
    // methods that there is something to restore or delete.
    mOverwrittenBackup = aside;
    return true;
}

void TAcqManager::restoreOverwritten(const QString& path)
{
    // This check protects an append: prepareSessionFile calls here after its failures whether or
    // not a file was moved, and without it the lines below would remove the user's existing
    // session file.
    if (mOverwrittenBackup.isEmpty())
        return;
    // Whatever the failed opening left under the name gives way to the user's file.
    if (QFileInfo::exists(path))
        QFile::remove(path);
    // QFile::rename does not replace an existing file, which is why the name had to be cleared
    // first.
    if (!QFile::rename(mOverwrittenBackup, path))
        traceLine(QStringLiteral("Could not restore %1 from %2").arg(path, mOverwrittenBackup));
    mOverwrittenBackup.clear();
}

void TAcqManager::discardOverwritten()
{
    // Without a backup there is nothing to do, so this may be called for sessions that overwrote
    // nothing.
    if (mOverwrittenBackup.isEmpty())
        return;
    QFile::remove(mOverwrittenBackup);
    mOverwrittenBackup.clear();
}
