// The sample run: one "Sampling Protocol" run per sample, stored at its end as a data set of the session
// file (or, on the single-tube instrument, when the user saves it), read back into the session item and,
// when asked, written as an FCS 2.0 file of its own.
#include "acq/TAcqManager.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqTrayView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "base/ZarvoLogType.h"
#include "CPlenwickAssayEngine.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TInstrumentSettingsModel.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TSubRegionManager.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatItemTableSetupDialog.h"
#include "stats/TStatRunItemPanel.h"
#include "worklist/CZarvoSampleContainer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

namespace
{
// The name FindProtocol is asked for; slotBtnStartAcquisitionClicked gives up the start when the
// engine has no protocol of this name.
const QString kSamplingProtocol = QStringLiteral("Sampling Protocol");
// Marks an id as generated rather than typed: singleSampleId renumbers ids that begin with it, and
// slotBtnSaveCurrentSampleClicked clears the id field when it still holds this text plus the
// sample number.
const QString kDefaultSampleId = QStringLiteral("Sample #");

// The instrument settings table's compensation cells and the roles that place them in the matrix.
constexpr int kFirstCompensationColumn = 35;
// Inclusive, and a limit rather than a promise: compensationCells stops earlier when the table has
// fewer columns.
constexpr int kLastCompensationColumn = 124;
constexpr int kCompensationColumnRole = 34;
constexpr int kCompensationRowRole = 35;
// The statistics table's first statistic column; the ones before it name the sample.
constexpr int kFirstStatColumn = 4;

// The single-sample fields to the engine; their numbers are read as the C locale writes them.
void passSampleFields(CZarvoAssayEngine* engine, const TAcqRunControls* controls)
{
    engine->SetSampleID(controls->mSampleIdEdit->text());
    // Text that is no number reaches the engine as 0, the result of a failed toFloat; the volume
    // below is treated alike.
    engine->SetDilutionFactor(controls->mDilutionEdit->text().toFloat());
    engine->SetOriginalVolume(controls->mOriginalVolumeEdit->text().toFloat());
}
} // namespace

// --- rules ---

QString TAcqManager::autoSaveFileName(const QString& sessionFile, int count)
{
    // A session file "run.fcs" with count 7 gives "run_007.FCS". If that exists, the loop below
    // tries "run_007_2.FCS", then "run_007_3.FCS", until a name is free.
    QString base = sessionFile;
    if (base.endsWith(QLatin1String(".FCS"), Qt::CaseInsensitive))
        base.chop(4);
    // Three digits are the minimum width, so count 1000 gives "_1000" and is not cut.
    const QString stem = base + QStringLiteral("_%1").arg(count, 3, 10, QLatin1Char('0'));
    // A copy is never overwritten: a name in use gets the first free number after it.
    QString name = stem + QStringLiteral(".FCS");
    for (int copy = 2; QFileInfo::exists(name); ++copy)
        name = stem + QStringLiteral("_%1.FCS").arg(copy);
    return name;
}

// Turns a running sample number into a plate position, filling twelve columns of a row before the
// next letter: 1 gives A01, 12 gives A12, 13 gives B01 and 96 gives H12. After that the positions
// start over, so 97 is A01 again.
QString TAcqManager::singleSamplePosition(int counter)
{
    // The remainder of a negative number is negative in C++. Adding 96 and dividing again keeps n
    // within 0 to 95 for a counter below 1: counter 0 gives 95, which is H12, instead of a
    // character before 'A'.
    const int n = ((counter - 1) % 96 + 96) % 96;
    return QString::asprintf("%c%02d", 'A' + n / 12, n % 12 + 1);
}

// A count outside 100 to 200000 is replaced by the default, not moved to the nearest limit: 99 and
// 200001 both become 5000, while 100 and 200000 stay. Text that toInt cannot read arrives as 0 and
// so becomes 5000 too.
int TAcqManager::clampTerminationCount(int count)
{
    return count < 100 || count > 200000 ? 5000 : count;
}

// Keeps an id the user typed and renews a generated one that has fallen behind. At counter 5,
// "Sample #3" becomes "Sample #5", but "Sample #8" stays because its number is not lower, and
// "Sample #3b" stays because the rest is no plain number. An empty id is given the generated form.
QString TAcqManager::singleSampleId(const QString& id, int counter)
{
    QString result = id;
    if (result.startsWith(kDefaultSampleId))
    {
        bool ok = false;
        const int number = result.mid(kDefaultSampleId.size()).toInt(&ok);
        if (ok && number < counter)
            result.clear();
    }
    if (result.isEmpty())
        result = kDefaultSampleId + QString::number(counter);
    return result;
}

// Lists the matrix cells that one row of the settings table describes, with x as the matrix column
// and y as the matrix row. The result is empty without a model or for a row out of range, so a
// caller may pass rowCount() - 1 of an empty table.
QList<QPoint> TAcqManager::compensationCells(const QAbstractItemModel* model, int row)
{
    QList<QPoint> cells;
    if (!model || row < 0 || row >= model->rowCount())
        return cells;
    // With 60 columns in the table the scan ends at column 59, so no index beyond the table is
    // asked for.
    const int last = std::min(kLastCompensationColumn, model->columnCount() - 1);
    for (int column = kFirstCompensationColumn; column <= last; ++column)
    {
        const QModelIndex index = model->index(row, column);
        const QVariant matrixColumn = index.data(kCompensationColumnRole);
        const QVariant matrixRow = index.data(kCompensationRowRole);
        // A cell without the roles is no compensation cell; -1 marks a channel the run lacks.
        if (!matrixColumn.isValid() || !matrixRow.isValid())
            continue;
        if (matrixColumn.toInt() < 0 || matrixRow.toInt() < 0)
            continue;
        cells.append(QPoint(matrixColumn.toInt(), matrixRow.toInt()));
    }
    return cells;
}

// Builds two texts for the statistics file, the headers first and the values of one row second.
// Both are filled in the same pass over the columns, so the n-th entry of one belongs to the n-th
// of the other. An entry has a space before it and a comma after it, the last one included. Both
// stay empty for a missing model or row.
QPair<QString, QString> TAcqManager::csvStatDetails(const QAbstractItemModel* model, int row)
{
    QPair<QString, QString> details;
    if (!model || row < 0 || row >= model->rowCount())
        return details;
    const auto entry = [](const QString& text) { return QStringLiteral(" %1,").arg(csvQuote(text)); };
    for (int column = kFirstStatColumn; column < model->columnCount(); ++column)
    {
        // A header may be broken over two lines for display; with the line break kept, the heading
        // would spread over two lines of text.
        QString header = model->headerData(column, Qt::Horizontal).toString();
        header.replace(QLatin1Char('\n'), QLatin1Char(' '));
        details.first += entry(header);
        details.second += entry(model->index(row, column).data().toString());
    }
    return details;
}

// --- single-sample mode ---

void TAcqManager::slotBtnOpenNewDatasetClicked()
{
    // slotBtnStartAcquisitionClicked refuses to start while this is false, so settings accepted
    // for an earlier session do not carry over to the new one.
    mSettingsAdjusted = false;
    // The open session is closed before the next is prepared, because closing lets go of mSession
    // and mAnalysedGroup, which bindSessionObjects fills again. Cancelling the preparation
    // afterwards does not bring the old session back.
    if (isSessionOpen())
        slotBtnSaveSampleClicked();
    // Holds just until the new session is bound: bindSessionObjects sets the counter to the number
    // of data sets already in the file plus one.
    if (mAssayEngine)
        mAssayEngine->SetSampleCounter(1);
    if (mTrayView)
        mTrayView->resetStates();

    bool appending = false;
    if (!prepareSessionFile(appending))
    {
        updateControls();
        return;
    }
    bindSessionObjects(appending, true);
    if (mRunControls)
    {
        mRunControls->setCountGate(mCountGate);
        mRunControls->mTotalCountEdit->setText(QString::number(mTerminationCount));
    }
    selectLiveItem();
    updateControls();

    // prepareSessionFile has taken this choice from the dialog. Without an adjustment run its
    // ending is called by hand, with empty texts, and it has to come before the start because the
    // start depends on mSettingsAdjusted.
    if (mSkipAdjustSettings)
    {
        QString name;
        QString status;
        slotEndAdjustSettings(name, status);
        slotBtnStartAcquisitionClicked();
    }
    else
    {
        slotBtnAdjustSettingsClicked(true);
    }
}

// Starts one run of the "Sampling Protocol" for the next sample. The ways out before the protocol
// starts go through updateControls, so that the buttons fit the unchanged state again.
void TAcqManager::slotBtnStartAcquisitionClicked()
{
    if (mRunControls)
    {
        // An edit of the count is finished before the sample starts.
        QLineEdit* count = mRunControls->mTotalCountEdit;
        // QLineEdit reports the end of editing when it loses focus, and
        // slotTerminationCountEditingFinished is what turns the typed text into mTerminationCount.
        // It has to happen now, since slotStartOfRun overwrites the field with the running count.
        if (count && count->hasFocus())
        {
            if (QWidget* previous = count->previousInFocusChain())
                previous->setFocus(Qt::BacktabFocusReason);
        }
        mRunControls->mStartWorklistAction->setEnabled(false);
    }
    if (!isSessionOpen() || !mSettingsAdjusted || !mAssayEngine)
    {
        updateControls();
        return;
    }
    // The question is put to the driver for the single-tube instrument; without a driver the start
    // is not held up.
    if (mSingleSampleMode && mRunDriver && mRunDriver->GetSwitchStatus(0) == 0)
    {
        TMessageBox::warning(mMainWindow, windowTitle(), tr("The Sample Loader is not pushed up..."));
        updateControls();
        return;
    }

    addLogEntry(QStringLiteral("Start acqisition button clicked"));
    disableAllControls();
    slotClearEvents();

    // In single-sample mode the counter already stands at this sample, because
    // slotBtnSaveCurrentSampleClicked advances it after a save. In the other mode it is advanced
    // here, before the run.
    if (mSingleSampleMode && mRunControls)
        passSampleFields(mAssayEngine, mRunControls);
    else
        mAssayEngine->SetSampleCounter(mAssayEngine->GetSampleCounter() + 1);

    // FindProtocol hands its result back through this pointer. Cleared first, it stays null when
    // nothing is found, and no earlier protocol is started by mistake.
    mCurrentProtocol = nullptr;
    mAssayEngine->FindProtocol(kSamplingProtocol, mCurrentProtocol);
    if (!mCurrentProtocol || !mProtocolEngine)
    {
        mCurrentProtocol = nullptr;
        updateControls();
        return;
    }
    mProtocolEngine->StartProtocol(mCurrentProtocol, 0);
    mEventRepository = mAssayEngine->GetActiveEventRepository();
    showLiveRun();
    // Set after the protocol has been started, so a start that was refused leaves nothing for
    // slotBtnSaveCurrentSampleClicked to store.
    mSamplePending = true;
}

// Stores the sample a finished single-tube run left waiting: the same steps slotEndOfRun takes by
// itself in the other mode. Without a waiting sample it does nothing, so a second click does not
// store the sample twice.
void TAcqManager::slotBtnSaveCurrentSampleClicked()
{
    if (!mSamplePending || !mAssayEngine)
        return;
    // Passed a second time because the user can change the id, dilution or volume between the
    // start of the run and the save.
    if (mRunControls)
        passSampleFields(mAssayEngine, mRunControls);
    // Keywords and method are added to the data set being built, so both calls have to come before
    // appendSample writes it.
    addSampleKeywords();
    addAcquisitionMethod();
    // autoSaveRun exports the last item of the analysed group. Had appendSample failed, that item
    // would be the sample before this one.
    if (appendSample() && mRunControls && mRunControls->mAutoSaveFcs2Check->isChecked())
        autoSaveRun();
    showStoredSample();

    mSamplePending = false;
    slotClearEvents();
    updateControls();
    setRunPanelsEnabled(true);

    if (mRunControls)
    {
        // A generated id is cleared so that slotStartOfRun makes one with the next number; an id
        // the user typed stays for the next sample.
        const QString defaultId = kDefaultSampleId + mRunControls->mSampleNoEdit->text();
        if (mRunControls->mSampleIdEdit->text() == defaultId)
            mRunControls->mSampleIdEdit->clear();
        mRunControls->mTotalCountEdit->setText(QString::number(mTerminationCount));
    }
    // The next run takes its number and its position from this counter: after sample 4 it is 5,
    // which singleSamplePosition turns into A05.
    mAssayEngine->SetSampleCounter(mAssayEngine->GetSampleCounter() + 1);
}

void TAcqManager::slotTerminationCountEditingFinished()
{
    // Outside single-sample mode the count comes from the worklist's container in slotStartOfRun
    // and must not be replaced by what the field shows.
    if (!mSingleSampleMode || !mRunControls)
        return;
    mTerminationCount = clampTerminationCount(mRunControls->mTotalCountEdit->text().toInt());
}

void TAcqManager::slotAutoStartStateChanged(int state)
{
    // Qt reports an unchecked box as 0 and the other states as positive numbers, hence the
    // comparison instead of a plain conversion.
    if (mRunDriver)
        mRunDriver->StartAutoLoaderTimer(state > 0);
}

// Lets the tube loader drive the single-tube instrument: moving it up stores the waiting sample
// and starts the next, moving it down ends an acquisition in progress.
void TAcqManager::slotAutoLoaderStateChanged(bool up)
{
    if (!isSessionOpen())
        return;
    if (up)
    {
        if (mCurrentProtocol)
            return;
        // Saved before the start, because starting clears the events of the sample still waiting.
        if (mSamplePending)
            slotBtnSaveCurrentSampleClicked();
        slotBtnStartAcquisitionClicked();
        return;
    }
    if (!mCurrentProtocol)
        return;
    QString step;
    mCurrentProtocol->GetStepDescription(step);
    // The step is recognised by the beginning of its description. In other steps of the protocol
    // the loader may go down without cutting them short.
    if (step.startsWith(QLatin1String("Acquiring")))
        slotBtnNextStepClicked(true);
}

// --- a run of the "Sampling Protocol" ---

void TAcqManager::slotStartOfRun(QString& strProtocolName, CZarvoProtocol* ptrProtocol)
{
    Q_UNUSED(strProtocolName);
    if (mGainControls)
    {
        mGainControls->setFiveDecadeAllowed(false);
        mGainControls->setLaserSwitchAllowed(false);
    }
    // A non-null protocol means that a run is going on; slotAutoLoaderStateChanged relies on it,
    // and slotEndOfRun sets it back to null.
    mCurrentProtocol = ptrProtocol;
    slotClearEvents();
    showLiveRun();
    if (!mAssayEngine)
        return;

    QString well;
    mAssayEngine->GetCurrentWellNo(well);
    const int counter = mAssayEngine->GetSampleCounter();
    QString sampleId;
    mAssayEngine->GetSampleID(sampleId);
    if (mSingleSampleMode)
    {
        // The id is written back to the engine, so that the engine and the field shown to the user
        // agree on a renumbered or newly generated id.
        sampleId = singleSampleId(sampleId, counter);
        mAssayEngine->SetSampleID(sampleId);
    }
    if (mRunControls)
    {
        mRunControls->mSampleNoEdit->setText(QString::number(counter));
        mRunControls->mSampleIdEdit->setText(sampleId);
        mRunControls->setCountGate(mCountGate);
    }
    if (mTrayView)
        mTrayView->clearSelection();

    if (mSingleSampleMode)
    {
        // The engine is given the position worked out here, and slotEndOfRun asks the engine for
        // it again to mark the same place on the tray.
        well = singleSamplePosition(counter);
        mAssayEngine->SetCurrentWellNo(well);
    }
    else
    {
        // Stays in force when the sequencer is of another type or has no current container.
        mTerminationCount = 5000;
        auto* sequencer = dynamic_cast<CZarvoSequencerProtocol*>(mSequencer);
        if (CZarvoSampleContainer* container = sequencer ? sequencer->GetCurrentContainer() : nullptr)
            mTerminationCount = container->GetEventsToAcquire();
    }

    // The manager counts and stops the acquisition itself.
    mAssayEngine->SetTerminationCount(0, nullptr);
    // Both belong to one run: slotEndOfRun compares them with the termination count and the
    // repository, so values left from the previous sample would cut this one at the wrong event.
    mGatedCount = 0;
    mScannedEvents = 0;
    if (mRunControls)
    {
        // During the run this field shows events counted, not the limit. The limit lives in
        // mTerminationCount and goes back into the field when the sample is saved.
        mRunControls->mTotalCountEdit->setText(QStringLiteral("0"));
        mRunControls->mAcquiredBar->setRange(0, mTerminationCount);
        mRunControls->mAcquiredBar->setValue(0);
    }

    int row = 0;
    int column = 0;
    if (mTrayView && TTrayView::parseWellName(well, row, column))
    {
        // A negative row stands for a tube outside the plate, and the column then holds the tube's
        // number.
        if (row < 0)
            mTrayView->setCurrentTube(mTrayView->tubeIndex(column));
        else
            mTrayView->setCurrentWell(mTrayView->plateModel()->index(row, column));
    }

    // Comes after the counts and the bar have been reset, so the first refresh works with the new
    // run's figures.
    startRefreshTimer();
    updateControls();
    setRunPanelsEnabled(false);
}

// Ends a run in one of two ways. The single-tube instrument stops after the live figures are
// brought up to date and waits for slotBtnSaveCurrentSampleClicked; otherwise the sample is
// stored, read back and exported here, without the user.
void TAcqManager::slotEndOfRun(QString& strProtocolName, QString& strStatusMessage)
{
    Q_UNUSED(strProtocolName);
    showStatus(strStatusMessage);
    stopRefreshTimer();
    // Events that came in after the count stopped the acquisition, before the protocol ended, are not the
    // sample's: it keeps exactly the events counted up to its termination count.
    CZarvoEventRepository* repository = mAssayEngine ? mAssayEngine->GetActiveEventRepository() : nullptr;
    // With a termination count of 5000 reached after 6200 scanned events and 6350 in the
    // repository, the last 150 are dropped. A run that ended below its count keeps what it has,
    // since mGatedCount never reached the limit.
    if (repository && mScannedEvents > 0 && mGatedCount >= mTerminationCount &&
        repository->GetNumEvents() > mScannedEvents)
    {
        repository->TruncateEvents(mScannedEvents);
        if (mAcqRunItem)
            mAcqRunItem->refresh();
    }

    QString well;
    if (mAssayEngine)
        mAssayEngine->GetCurrentWellNo(well);
    int row = 0;
    int column = 0;
    if (mTrayView && TTrayView::parseWellName(well, row, column))
    {
        mTrayView->setCurrentWell(QModelIndex());
        if (row < 0)
            mTrayView->setTubeState(column, 3);
        else
            mTrayView->setWellState(row, column, 3);
    }

    mSessionHasData = true;
    if (auto* statsPanel = mMainWindow ? mMainWindow->findChild<TStatItemTablePanel*>() : nullptr)
        statsPanel->setTableMode(0);
    // Runs after the truncation, so the recalculated figures describe the events that are kept.
    if (mHiddenAnalysedGroup && mHiddenGroupItem)
        mHiddenAnalysedGroup->statModel()->recalcStats(mHiddenGroupItem, true);

    if (mSingleSampleMode)
    {
        // The sample waits for the user to save it.
        mCurrentProtocol = nullptr;
        updateControls();
        setRunPanelsEnabled(true);
        return;
    }

    addSampleKeywords();
    addAcquisitionMethod();
    // The companion's sample needs a fixed order: the settings table is refreshed first because
    // pushLinkCompensation reads its last row, and the detection engine has the matrix before
    // appendSample writes the data set.
    if (mLinkMode && mAssayEngine)
    {
        mAssayEngine->ComputeConcForClogDetection();
        if (mAnalysedGroup)
        {
            mAnalysedGroup->settingsModel()->slotGroupChanged();
            mAnalysedGroup->settingsModel()->refreshValues();
        }
        pushLinkCompensation();
        appendCsvStatistics();
    }
    // False also when the sample was written but could not be read back; the export below needs
    // the item that reading back creates.
    const bool readBack = appendSample();

    auto* sequencer = dynamic_cast<CZarvoSequencerProtocol*>(mSequencer);
    CZarvoSampleContainer* container = sequencer ? sequencer->GetCurrentContainer() : nullptr;
    if (readBack && container && container->GetAutoSaveFCS20Flag())
        autoSaveRun();
    showStoredSample();

    mCurrentProtocol = nullptr;
    slotClearEvents();
    updateControls();
    setRunPanelsEnabled(true);
}

// --- storing a sample ---

void TAcqManager::addSampleKeywords(bool withSubRegions)
{
    if (!mAssayEngine || !mAcqRunItem)
        return;
    if (CZarvoEventTransform2* transform = mAcqRunItem->eventTransform())
    {
        // Text and identifier are written as a pair; applyCompensationFile ignores a file in which
        // either is missing.
        mAssayEngine->AddKeyPairToFCSDataset(QStringLiteral("$SPILLOVER"), transform->matrixText(mAcqRunItem));
        mAssayEngine->AddKeyPairToFCSDataset(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString());
    }
    // Without a count gate the keyword is still written, with an empty value.
    mAssayEngine->AddKeyPairToFCSDataset(QStringLiteral("ZRV$COUNTGATE"), mCountGate ? mCountGate->name() : QString());
    mAssayEngine->AddKeyPairToFCSDataset(QStringLiteral("ZRV$TERMCOUNT"), QString::number(mTerminationCount));
    if (!withSubRegions)
        return;
    TSubRegionManager* subRegions = mHiddenGroupItem ? mHiddenGroupItem->subRegionManager() : nullptr;
    if (subRegions && subRegions->count() > 0)
        mAssayEngine->AddKeyPairToFCSDataset(QStringLiteral("ZRV$SUBREGIONLIST"), subRegions->writeText());
}

void TAcqManager::addAcquisitionMethod()
{
    if (!mAssayEngine || !mAnalysisMethod)
        return;
    QDomDocument document;
    mAnalysisMethod->writeDocument(document);
    mAssayEngine->AddAnalysisDataToFCSDataset(document.toString(1));
}

// Writes the finished data set to the session and reads it back as an item of mSession. True means
// that both worked, so callers may then treat lastStoredItem as this sample.
bool TAcqManager::appendSample()
{
    CZarvoFCSSession* fcsSession = mAssayEngine ? mAssayEngine->GetActiveFCSSession() : nullptr;
    CZarvoPersistenceEngine* persistence = mAssayEngine ? mAssayEngine->GetPersistenceEngine() : nullptr;
    if (!fcsSession || !persistence)
        return false;
    if (const int code = persistence->AppendFCSDataset(fcsSession, true); code != 0)
    {
        // Reading back now would give the sample before this one a second time.
        const QString text = tr("The sample could not be stored in the session file (error %1).").arg(code);
        addLogEntry(text, ZarvoLogError);
        showStatus(text);
        return false;
    }
    // Set before the reading back: the session holds the sample from here on, even if the steps
    // below fail.
    mSessionHasData = true;

    CZarvoFCSFile* file = nullptr;
    // Data sets are numbered from 0, so the one just appended has the index count minus one: the
    // fourth sample is read as number 3.
    if (fcsSession->PrepareToRead(fcsSession->GetNumDatasets() - 1, file) != 0 || !file || !mSession)
        return false;
    // The run reads the data set through the session's own file: what was written must be in it, whole.
    file->flush();
    return mSession->appendCurrentAcquisition(file, file->GetPosition(), mAnalysedGroup) == 0;
}

// Each stored sample joins the analysed group last; the group's current item is the user's 100 % reference.
TAnalysedGroupItem* TAcqManager::lastStoredItem() const
{
    if (!mAnalysedGroup)
        return nullptr;
    const QList<TAnalysedGroupItem*> items = mAnalysedGroup->analysedItems();
    return items.isEmpty() ? nullptr : items.last();
}

// Writes the sample stored last as a file of its own beside the session. The data set count gives
// the number in the name, so this has to run after appendSample. A failure is logged and shown but
// stops nothing, as the sample is already in the session file.
void TAcqManager::autoSaveRun()
{
    CZarvoFCSSession* fcsSession = mAssayEngine ? mAssayEngine->GetActiveFCSSession() : nullptr;
    TAnalysedGroupItem* item = lastStoredItem();
    TRunItem* run = item ? item->runItem() : nullptr;
    if (!fcsSession || fcsSession->GetNumDatasets() <= 0 || !run)
        return;
    QString sessionFile;
    fcsSession->GetParentFilePath(sessionFile);
    const QString name = autoSaveFileName(sessionFile, fcsSession->GetNumDatasets());

    QFile file(name);
    QString failure;
    // NewOnly: a file that appeared meanwhile is not overwritten either.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    {
        failure = file.errorString();
    }
    else
    {
        QByteArray buffer;
        buffer.reserve(10000);
        const qint64 written = run->writeFcs2(&file, buffer, false);
        // A negative result is an error code. The flush is checked as well because buffered data
        // may fail to reach the disk only at that point.
        if (written < 0 || !file.flush())
            failure = written < 0 ? tr("error %1").arg(written) : file.errorString();
        file.close();
        // A partly written file is removed, so it is not taken for a complete export and its name
        // is free again.
        if (!failure.isEmpty())
            file.remove();
    }
    if (failure.isEmpty())
        return;
    const QString text = tr("AutoSave FCS 2.0 file %1 could not be written: %2").arg(name, failure);
    addLogEntry(text, ZarvoLogError);
    showStatus(text);
}

void TAcqManager::pushLinkCompensation()
{
    CZarvoEventDetection* detection = mAssayEngine ? mAssayEngine->GetEventDetectionEngine() : nullptr;
    CZarvoEventTransform2* transform = mAcqRunItem ? mAcqRunItem->eventTransform() : nullptr;
    const QAbstractItemModel* model = mAnalysedGroup ? mAnalysedGroup->settingsModel() : nullptr;
    if (!detection || !transform || !model)
        return;
    // The two calls take their indices in opposite order: the detection engine column first, the
    // transform row first. The coefficient is passed as a negative percentage, so 0.05 becomes -5.
    // With an empty table the row is -1 and the loop has nothing to do.
    for (const QPoint& cell : compensationCells(model, model->rowCount() - 1))
        detection->SetColorCorrectionMatrixElement(cell.x(), cell.y(), -100.0f * transform->coefficient(cell.y(), cell.x()));
}

void TAcqManager::appendCsvStatistics()
{
    if (auto* statsPanel = mMainWindow ? mMainWindow->findChild<TStatItemTablePanel*>() : nullptr)
        statsPanel->setTableMode(0);
    if (!mAssayEngine || !mHiddenAnalysedGroup)
        return;
    TStatItemModel* stats = mHiddenAnalysedGroup->statModel();
    // The calculation has to be finished when the next line reads the last row, hence the
    // synchronous variant.
    stats->slotRecalcStatsSynchronously();
    const QPair<QString, QString> details = csvStatDetails(stats, stats->rowCount() - 1);
    mAssayEngine->SetCSVStatDetails(details.first, details.second);
    // The texts set above must be in the engine before the row is appended. prepareSessionFile
    // opens a statistics file in link mode; without an active one nothing is written.
    if (CZarvoCSVFile* csv = mAssayEngine->GetActiveCSVFile())
        mAssayEngine->GetPersistenceEngine()->AppendCSVDataset(csv);
}

void TAcqManager::showStoredSample()
{
    if (!mMainWindow || !mAnalysedGroup)
        return;
    auto* statsPanel = mMainWindow->findChild<TStatItemTablePanel*>();
    // Hidden panels are passed over; a visible one is handed the item just stored, or null when
    // the group is empty.
    if (statsPanel && statsPanel->isVisible())
        statsPanel->slotCurrentGroupItemChanged(lastStoredItem());
    auto* runStats = mMainWindow->findChild<TStatRunItemPanel*>();
    if (runStats && runStats->isVisible())
        runStats->slotCurrentGroupChanged(mAnalysedGroup);
}
