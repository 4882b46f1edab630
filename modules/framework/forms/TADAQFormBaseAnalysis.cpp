// The acquisition form's analysis side: the switch between acquisition and analysis, data files of any
// instrument type opened for analysis, moving through their data sets, and the batch jobs on the selected
// ones under the wait form.
#include "forms/TADAQFormBase.h"
#include "forms/TFormOwner.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "dialogs/IAcquisitionOwner.h"
#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TAProgress.h"
#include "platform/ZarvoSystem.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <memory>

namespace
{
// Entries of this table can be missing: DataCode and LastFileProblem test theirs before the call,
// the other methods here call theirs directly.
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// The window's layout places the left panel and the client again at every resize or layout request; the
// slid positions are put back right after it.
class TSlideKeeper : public QObject
{
public:
    // The form is parent and target at once, so the filter is deleted along with the form it
    // calls.
    explicit TSlideKeeper(TADAQFormBase* form) : QObject(form), mForm(form) {}

    // The event is watched, not consumed: it goes on to the base class, so the widget still
    // handles it. KeepSlidePositions moves the left panel without resizing it, so the filter on
    // that panel does not set itself off again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type())
        {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            mForm->KeepSlidePositions();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TADAQFormBase* mForm;
};
} // namespace

// Meant to run once per form: a second call would connect each button twice, so one click would
// load two samples further, and would install two more filters.
void TADAQFormBase::BuildAnalysisControls()
{
    connect(BtnAcqAnalysis, &QPushButton::clicked, this, [this] { BtnAcqAnalysisClick(); });
    connect(BtnOpenDataSet, &QPushButton::clicked, this, [this] { BtnOpenDataSetClick(); });
    connect(BtnApplyChanges, &QPushButton::clicked, this, [this] { BtnApplyChangesClick(); });
    connect(BtnExportFCS2, &QPushButton::clicked, this, [this] { BtnExportFCS2Click(); });
    connect(BtnExportSpreadsheet, &QPushButton::clicked, this, [this] { BtnExportSpreadsheetClick(); });
    // The same command sits in three places of the window; each copy leads to one handler, so the
    // limits of the list are checked in one place.
    for (QPushButton* previous : {BtnPreviousSample, BtnUnitPreviousSample, BtnAppPreviousSample})
        connect(previous, &QPushButton::clicked, this, [this] { BtnPreviousSampleClick(); });
    for (QPushButton* next : {BtnNextSample, BtnUnitNextSample, BtnAppNextSample})
        connect(next, &QPushButton::clicked, this, [this] { BtnNextSampleClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnPrintPreview, &QPushButton::clicked, this, [this] { OnBtnPrintPreviewClicked(); });
    connect(BtnViewEventLog, &QPushButton::clicked, this, [this] { BtnViewEventLogClicked(); });
    connect(BtnLogComment, &QPushButton::clicked, this, [this] { BtnLogCommentClick(); });
    connect(SampleListBox, &QListWidget::itemClicked, this, [this] { SampleListClicked(); });
    // Both slides go through RunSlide because SlidePause turns the event loop, and a second click
    // would otherwise start a slide inside the running one.
    connect(BtnShowButtonGroup, &QPushButton::clicked, this, [this] { RunSlide([this] { OnShowButtonGroupClicked(); }); });
    connect(BtnShowLeftPanel, &QPushButton::clicked, this, [this] { RunSlide([this] { OnShowLeftPanelClicked(); }); });
    PApplications->installEventFilter(new TSlideKeeper(this));
    // The panel's own resize too: its slide button runs its whole height.
    PAppLeftPanel->installEventFilter(new TSlideKeeper(this));
    // One pause between two positions of a slide. The events are served first so that the position
    // just set is painted before the thread sleeps; without that the panel would jump to its end.
    SlidePause = [](int ms)
    {
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(ms));
    };
}

// Sets the mode flag and the texts and buttons that depend on it. It neither opens nor closes a
// file and does not touch the engine; BtnAcqAnalysisClick does that around it.
void TADAQFormBase::SetAnalysisMode(bool analysis)
{
    // Without the instrument there is only analysis.
    AnalysisMode = analysis || !InstrumentAvailable;
    // Looked up by object name, so a form without this label gets null and simply keeps its other
    // texts.
    auto* events = findChild<QLabel*>(QStringLiteral("Label16"));
    if (AnalysisMode)
    {
        LabelAcqAnalysisMode->setText(QStringLiteral("Analysis"));
        BtnAcqAnalysis->setText(QStringLiteral("Go to\r\nAcquisition"));
        if (events)
            events->setText(QStringLiteral("Events Acquired"));
        LbSampleNo->setText(QStringLiteral("Sample #"));
        AnalysisButtonGroup->show();
        AnalysisButtonGroup->raise();
    }
    else
    {
        LabelAcqAnalysisMode->setText(QStringLiteral("Acquisition"));
        BtnAcqAnalysis->setText(QStringLiteral("Go to\r\nAnalysis"));
        if (events)
            events->setText(QStringLiteral("Events to Acquire"));
        LbSampleNo->setText(QStringLiteral("Next Sample #"));
        AnalysisButtonGroup->hide();
    }
    // Comes last because the text names the buttons of the mode set above.
    BtnShowButtonGroup->setText(ButtonGroupSlideText());
}

// Switches between the two modes. Going to analysis keeps an acquisition file open and shows its
// last sample. Going back first settles the changes: an analysis file is saved or closed by
// SaveAnalysisChanges, an acquisition file has its current dataset updated in place. Either can
// stop the switch before the mode changes.
void TADAQFormBase::BtnAcqAnalysisClick()
{
    if (!AnalysisMode)
    {
        if (!ReadyForNextSample)
            SetReadyForNextSample(true);
        if (EngineHandle)
            Core().ZarvoAssayEngine_ResetCurrentDatasetNum(EngineHandle);
        AddLogEntry(1, QStringLiteral("Switch to Analysis Mode"));
        SetAnalysisMode(true);
        // The file being acquired is analysed.
        if (SessionOpen && SessionHandle > 0)
        {
            SampleListBox->clear();
            Core().ZarvoFCSSession_PopulateFCSSamplesList(SessionHandle, reinterpret_cast<intptr_t>(this),
                                                          &TADAQFormBase::OnSampleListEntry);
            // The newest sample is shown first: with 3 lines in the list this is 2. An empty list
            // gives -1 and nothing is loaded.
            CurrentDataset = SampleListBox->count() - 1;
            // The file is browsed while it stays open: a failed read closes it unless analysis is kept.
            if (CurrentDataset >= 0)
            {
                LoadDataset(CurrentDataset);
                // From here both flags can be true for the same file. Code that tells a plain
                // analysis file from a browsed acquisition file must therefore look at SessionOpen
                // too, as CloseDataFiles does.
                AnalysisFileOpen = SessionOpen && SessionHandle > 0;
            }
        }
    }
    else
    {
        // The switch goes on in three cases: no analysis file is open, the open one is the
        // acquisition file, or SaveAnalysisChanges has dealt with it. The order matters, since
        // SaveAnalysisChanges closes the file and must not be reached for an acquisition file.
        if (!InstrumentAvailable || !(!AnalysisFileOpen || SessionOpen || SaveAnalysisChanges()))
            return;
        const bool acquiring = SessionOpen && SessionHandle > 0;
        // The update runs only when there is a current dataset with changes, so false means either
        // that it succeeded or that there was nothing to write.
        const bool updateFailed = acquiring && CurrentDataset >= 0 &&
                                  Core().ZarvoAssayEngine_IsDataModified(EngineHandle, SessionHandle) &&
                                  Core().ZarvoAssayEngine_UpdateFCSDataset(EngineHandle, SessionHandle) != 0;
        if (updateFailed && KeepsAnalysisOnFailure())
        {
            // The examined sample's changes exist only in the engine: staying here lets the operator try again.
            const QString text = QStringLiteral("Error occurred while trying to update dataset no. %1. The window "
                                                "stays in analysis mode so that the changes are not lost.")
                                     .arg(CurrentDataset + 1);
            AddLogEntry(8, text);
            Question(text, false);
            UpdateControlStates();
            return;
        }
        AddLogEntry(1, QStringLiteral("Switch to Acquisition Mode"));
        SetAnalysisMode(false);
        // Only the browsing ends here; an acquisition file stays open through SessionOpen and
        // SessionHandle.
        AnalysisFileOpen = false;
        if (acquiring)
        {
            if (updateFailed)
            {
                const int number = CurrentDataset + 1;
                Question(QStringLiteral("Error occurred while trying to update dataset no. %1. FCS file has been "
                                        "closed.")
                             .arg(number),
                         false);
                // SessionOpen is still true at this point, so despite the abandon flag the library
                // is asked to close the file and the samples appended so far are written.
                CloseDataFiles(QString(), true);
            }
            else
            {
                Core().ZarvoAssayEngine_ResetCurrentDatasetNum(EngineHandle);
                // A file without samples yet has nothing to show: only a failed read that closed the files
                // stops the worklist.
                if (SampleListBox->count() > 0 && LoadDataset(SampleListBox->count() - 1) != 0 && !SessionOpen)
                    HaltWorklist(true);
            }
            ReadyForNextSample = false;
            SetReadyForNextSample(true);
            // No sample is loaded, either because the file has none or because it was closed
            // above, so the numbering shown starts at 1.
            if (CurrentDataset < 0)
                EditSampleNo->setValue(1);
            if (EngineHandle)
            {
                LPeakNb->setValue(Core().ZarvoAssayEngine_GetTerminationCount(EngineHandle));
                const int next = Core().ZarvoAssayEngine_GetSampleCounter(EngineHandle) + 1;
                // The maximum is raised before the value, because a spin box cuts a value down to
                // its range. With a counter of 4 the next sample is 5: maximum and value become 5
                // and SampleCount 4.
                ESampleNb->setMaximum(next);
                ESampleNb->setValue(next);
                SampleCount = next - 1;
            }
        }
        UpdateChannelBaseline();
    }
    UpdateControlStates();
    PollInstrumentStatus();
}

// The code that marks this assay's data files, used in the file filter and in the suffixes of
// saved files. It is empty without an engine or when the table lacks the entry; the zeroed buffer
// gives that result without a special case.
QString TADAQFormBase::DataCode() const
{
    char code[16] = {};
    if (EngineHandle && Core().ZarvoAssayEngine_GetExtName)
        Core().ZarvoAssayEngine_GetExtName(EngineHandle, code);
    return QString::fromLatin1(code);
}

// Called by the library for each sample while PopulateFCSSamplesList runs. The host value is the
// form's address as handed over there; a host that is no form, or a null text, adds no line. The
// list rows serve as dataset indexes, so lines must be added in the order received.
void TADAQFormBase::OnSampleListEntry(intptr_t host, const char* text)
{
    if (TADAQFormBase* form = TZarvoCore::HostForm<TADAQFormBase>(host); form && text)
        form->SampleListBox->addItem(QString::fromLatin1(text));
}

// Turns the answer into two codes: 6 for the first button, 7 for anything else, so a message
// closed in another way counts as "No". SaveAnalysisChanges compares with 6.
int TADAQFormBase::AskSaveBeforeOpen()
{
    TAZarvoMsg message(this);
    return message.ShowMsg(
               QStringLiteral("Do you want to save the changes to the current file before opening a new one?"),
               QStringLiteral("Yes"), true, QStringLiteral("No")) == 1
               ? 6
               : 7;
}

// The one way back to "no file open": closes session and CSV file, restores the real driver and
// empties list, plots and result fields. A file name is handed to the library as the name to close
// under; an empty one is passed as null. With abandon the plots are also set up anew. It may be
// called with nothing open, since each handle is tested first.
void TADAQFormBase::CloseDataFiles(const QString& fileName, bool abandon)
{
    SetBusy(true);
    // An acquisition file is always closed through the library, after a failure too: the samples appended
    // so far live in the session's working copy until the close writes them to the user's file. Only an
    // analysis file the library failed on is dropped unasked (the user's file stays as it was).
    const bool drop = abandon && !SessionOpen;
    // Taken before the flags are cleared below, because the wording of the failure message depends
    // on it.
    const bool browsing = AnalysisFileOpen && !SessionOpen;
    int closed = 0;
    // The UTF-8 bytes are a temporary that lives until the end of this statement, which covers the
    // library call. Keeping that pointer in a variable would leave it dangling.
    if (!drop && SessionHandle > 0)
        closed = Core().ZarvoAssayEngine_CloseFCSSession(EngineHandle, SessionHandle,
                                                         fileName.isEmpty() ? nullptr : fileName.toUtf8().constData());
    // A close that could not write the file is told, with its cause: the operator must not take it for saved.
    // -1 is a session the library had closed already (a worklist's end closes its files): nothing failed.
    if (closed > 0)
    {
        const QString cause = LastFileProblem();
        // The busy state is lifted while the message waits for an answer and set again for the
        // rest of the close.
        SetBusy(false);
        Question(QStringLiteral("Failed to save data. ") +
                     (browsing ? QStringLiteral("Original file remains unaffected.")
                               : QStringLiteral("Original file may be corrupted.")) +
                     (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause),
                 false);
        SetBusy(true);
    }
    if (CSVHandle > 0)
        Core().ZarvoAssayEngine_CloseCSVFile(EngineHandle, CSVHandle);
    SessionHandle = 0;
    CSVHandle = 0;
    // A dummy driver lives as long as the analysis file it was made for. The real one has to go
    // back in both places, the form's InstrumentDriver() and the engine, before
    // ShowInstrumentSettings reads the voltages again.
    if (DummyDriver && InstrumentDriver() == DummyDriver)
    {
        Core().DestroyDummyInstrumentDriver(DummyDriver);
        InstrumentDriver() = RealDriver;
        if (EngineHandle)
            Core().ZarvoAssayEngine_SetInstrumentDriver(EngineHandle, RealDriver);
        ShowInstrumentSettings();
    }
    DummyDriver = 0;
    SessionOpen = AnalysisFileOpen = false;
    SampleListBox->clear();
    // Callers that still need the dataset's number for a message must save it before this call;
    // afterwards it is -1.
    CurrentDataset = -1;
    ResetPlots();
    ClearResults();
    if (abandon)
        SetupPlots();
    SetBusy(false);
    setWindowTitle(BaseCaption);
    ResetSampleFields();
}

// The instrument type stored in the open file, or -1 when no session is open, the keyword cannot
// be read or its text is not a whole number from 0 up. "6" with blanks around it gives 6, while
// "6a" and "-2" give -1.
int TADAQFormBase::FileInstrumentType() const
{
    char buffer[5] = {};
    if (!SessionHandle ||
        Core().ZarvoFCSSession_GetKeywordValue(SessionHandle, 0, "ZRV$INSTRUMENTTYPE", buffer, 5) != 0)
        return -1;
    bool whole = false;
    // The length is bounded because the value may fill all five bytes and leave no terminator.
    const int type = QString::fromLatin1(buffer, int(strnlen(buffer, 5))).trimmed().toInt(&whole);
    return whole && type >= 0 ? type : -1;
}

// The engine's text on the last file failure. An empty result means that no cause is known, and
// the callers then show their message without one.
QString TADAQFormBase::LastFileProblem() const
{
    char buffer[512] = {};
    if (!EngineHandle || !Core().ZarvoAssayEngine_GetLastFileProblem ||
        Core().ZarvoAssayEngine_GetLastFileProblem(EngineHandle, buffer, sizeof buffer) != 0)
        return {};
    return QString::fromLatin1(buffer, int(strnlen(buffer, sizeof buffer))).trimmed();
}

// Opens a file for analysis and shows its first sample; true only when that sample has been
// loaded. A file that is still open must be closed beforehand, because SessionHandle is
// overwritten at once. On failure the handle ends at 0, the message has been shown and the plots
// are set up empty.
bool TADAQFormBase::OpenAnalysisFile(const QString& fileName)
{
    DataFileName = fileName;
    SetBusy(true);
    bool opened = false;
    SessionHandle = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, fileName.toUtf8().constData(), 2, true, false);
    // Only -1, the answer for an incompatible file, leads to a conversion and a second try; 0 goes
    // straight to the message. DataFileName follows the converted name, so the window title shows
    // the file that is really open.
    if (QString converted = fileName; SessionHandle == -1 && ConvertOldDataFile(converted))
    {
        DataFileName = converted;
        SessionHandle = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, converted.toUtf8().constData(), 2, true, false);
    }
    if (SessionHandle == 0 || SessionHandle == -1)
    {
        const bool incompatible = SessionHandle == -1;
        // -1 must not stay in the handle: several places test it just for being non-zero and would
        // take it for an open session.
        SessionHandle = 0;
        SampleListBox->clear();
        // A damaged file is told as damaged, with the reader's reason, not as another assay's.
        const QString problem = incompatible ? QString() : LastFileProblem();
        Question(incompatible        ? QStringLiteral("This FCS file is incompatible with the current assay.")
                 : problem.isEmpty() ? QStringLiteral("Sorry, this file could not be opened.")
                                     : QStringLiteral("This FCS file could not be read: %1.").arg(problem),
                 false);
    }
    else
    {
        AnalysisFileOpen = true;
        setWindowTitle(BaseCaption + QLatin1Char(' ') + DataFileName);
        SampleListBox->clear();
        Core().ZarvoFCSSession_PopulateFCSSamplesList(SessionHandle, reinterpret_cast<intptr_t>(this),
                                                      &TADAQFormBase::OnSampleListEntry);
        CurrentDataset = 0;
        if (SampleListBox->count() > 0)
        {
            // Only a type read whole below 7 takes a dummy driver: a missing, long or unreadable one keeps the
            // real driver.
            const int type = SubstitutesFileDriver() ? FileInstrumentType() : -1;
            if (type >= 0 && type < 7)
            {
                const ZarvoHandle dummy = Core().CreateDummyInstrumentDriver();
                if (dummy)
                {
                    // The driver has to be exchanged before LoadDataset, because showing the
                    // sample reads the voltages through InstrumentDriver(). DummyDriver remembers
                    // the handle so that CloseDataFiles can destroy it.
                    DummyDriver = dummy;
                    InstrumentDriver() = dummy;
                    Core().ZarvoAssayEngine_SetInstrumentDriver(EngineHandle, dummy);
                }
            }
            // The failure is told once for either kind of form. One that keeps its analysis loads
            // silently here and gets the message below; for the others LoadDataset has already
            // closed the file and told the operator, and closing again finds the handle at 0.
            if (LoadDataset(0, !KeepsAnalysisOnFailure()) != 0)
            {
                CloseDataFiles(QString(), false);
                SampleListBox->clear();
                ResetPlots();
                ClearResults();
                if (KeepsAnalysisOnFailure())
                    Question(QStringLiteral("Error occurred while trying to open the FCS file."), false);
            }
            else
                opened = true;
        }
        else
        {
            CloseDataFiles(QString(), false);
            Question(QStringLiteral("Sorry, this file has no data. It may be a settings file."), false);
        }
    }
    UpdateControlStates();
    // The plots were reset on the way to a failure, so the empty ones are set up again; after a
    // success ShowCurrentSample has already drawn them.
    if (!opened)
        SetupPlots();
    SetBusy(false);
    return opened;
}

void TADAQFormBase::BtnOpenDataSetClick()
{
    if (SessionOpen)
    {
        // OK closes the acquisition file, Cancel keeps it.
        TAZarvoMsg message(this);
        if (message.ShowMsg(QStringLiteral("A data acquisition file is already open. You must first close it before "
                                           "opening another file for analysis. Do you want to close it?"),
                            QStringLiteral("OK"), true, QStringLiteral("Cancel")) != 1)
            return;
        if (SaveCurrentSample())
        {
            HaltWorklist(false);
            CloseDataFiles(QString(), false);
        }
    }
    // False means that the operator cancelled the dialog for the new name; the analysis file then
    // stays open and no other is asked for.
    if (!SaveAnalysisChanges())
        return;
    // The code is put in lower case for the pattern: a code of ABC offers *.abc.fcs first and
    // plain *.fcs as the second choice.
    const QString code = DataCode().toLower();
    const QString filter = QCoreApplication::applicationName() + QStringLiteral(" FCS 3.0 files|*.") + code +
                           QStringLiteral(".fcs|All FCS 3.0 files|*.fcs");
    const QString name = AskFile(false, QStringLiteral("Open Analysis File"), filter, code + QStringLiteral(".fcs"), true);
    // The previous analysis file is closed by now, so cancelling this dialog does not bring it
    // back; only the controls are brought up to date.
    if (name.isEmpty())
    {
        UpdateControlStates();
        return;
    }
    OpenAnalysisFile(name);
}

// Does more than save: after true the analysis file is closed, whether it was unchanged, saved or
// given up. False comes only from a cancelled name dialog and leaves it open, so callers must stop
// there.
bool TADAQFormBase::SaveAnalysisChanges()
{
    if (!AnalysisFileOpen)
        return true;
    if (!Core().ZarvoAssayEngine_IsDataModified(EngineHandle, SessionHandle) && !ForceModified)
    {
        CloseDataFiles(QString(), false);
        return true;
    }
    ForceModified = false;
    if (AskSaveBeforeOpen() != 6)
    {
        CloseDataFiles(QString(), false);
        return true;
    }
    QString name;
    if (!CheckNewDataFileNames(QStringLiteral("Save Analysis Changes Dialog"), FCSFilter(), name,
                               DataCode() + QStringLiteral(".fcs")))
        return false;
    // The saved file's own companion: name.CODE.CSV beside name.CODE.FCS.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot counts only when it comes after the last slash. "/d/run.ABC.FCS" becomes
    // "/d/run.ABC.CSV", while "/data.v2/run" has its last dot in the folder and becomes
    // "/data.v2/run.CSV".
    RunExportJob((dot > name.lastIndexOf(QLatin1Char('/')) ? name.left(dot) : name) + QStringLiteral(".CSV"));
    // 12 means that the spreadsheet file could not be created. That does not keep the FCS changes
    // from being saved, so the close under the new name goes ahead. Any other failure gives the
    // analysis file up without asking the library to write it.
    if (BatchResult != 0 && BatchResult != 12)
    {
        Question(QStringLiteral("Error occurred while trying to export the CSV file.\r\nFCS dataset changes may not be saved."),
                 false);
        CloseDataFiles(QString(), true);
    }
    else
        CloseDataFiles(name, false);
    return true;
}

// An index outside the list finds no item and does nothing, so callers need not check it.
void TADAQFormBase::SelectListItem(QListWidget* list, bool select, int index)
{
    QListWidgetItem* item = list->item(index);
    if (!item)
        return;
    item->setSelected(select);
    // The current row moves without touching the selection; a plain setCurrentRow would clear the
    // other lines of a multiple selection.
    if (select)
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

// Reads one dataset into the engine and shows it. Returns 0 on success, -1 for a negative index
// and otherwise the engine's result. The upper limit is not checked here, so callers compare with
// the list's count. After a failure the file is closed, unless KeepsAnalysisOnFailure() holds. The
// parameter tell matters only in that case.
int TADAQFormBase::LoadDataset(int index, bool tell)
{
    if (index < 0)
        return -1;
    // Painting stays off until the new sample is complete, so no half-filled state shows. All
    // paths below run to the end of the method, where painting, the interface lock, the busy state
    // and LoadingDataset are restored; an early return in between would leave the window frozen.
    PApplications->setUpdatesEnabled(false);
    LoadingDataset = true;
    LockUserInterface();
    if (CurrentDataset >= 0)
        SelectListItem(SampleListBox, false, CurrentDataset);
    // Set before the read, so ShowCurrentSample and the closing code already work with the new
    // index.
    CurrentDataset = index;
    SelectListItem(SampleListBox, true, index);
    SetBusy(true);
    ResetPlots();
    const int32_t result = Core().ZarvoAssayEngine_ReadFCSDataset(EngineHandle, SessionHandle, index);
    if (result != 0 && KeepsAnalysisOnFailure())
    {
        // The file and its list stay: the operator may pick another sample or go on acquiring into it.
        if (tell)
        {
            SetBusy(false);
            Question(QStringLiteral("Error occurred while trying to load dataset no. %1.").arg(index + 1), false);
            SetBusy(true);
        }
    }
    else if (result != 0)
    {
        // The message below uses the parameter index, since CurrentDataset is -1 after this call.
        CloseDataFiles(QString(), true);
        SetBusy(false);
        Question(QStringLiteral("Error occurred while trying to load dataset no. %1. FCS file has been closed.")
                     .arg(index + 1),
                 false);
        SetBusy(true);
    }
    else
    {
        ShowCurrentSample();
        // Cleared after the fields have been filled, so that showing a sample does not count as a
        // change. Otherwise SaveAnalysisChanges could ask to save a file the operator merely
        // looked at.
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
        UpdateChannelBaseline();
    }
    UnlockUserInterface();
    SetBusy(false);
    LoadingDataset = false;
    PApplications->setUpdatesEnabled(true);
    return result;
}

// Copies the termination count and both PM voltages into their fields. A voltage the driver cannot
// give leaves its field as it was. Which driver answers depends on InstrumentDriver(), the real
// one or the dummy of an analysis file.
void TADAQFormBase::ShowInstrumentSettings()
{
    if (!EngineHandle)
        return;
    LPeakNb->setValue(Core().ZarvoAssayEngine_GetTerminationCount(EngineHandle));
    int32_t value = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), 0, &value) == 0)
        LbPM1->setValue(value);
    if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), 1, &value) == 0)
        LbPM2->setValue(value);
}

// Fills the window from the dataset the engine holds at the moment, not from CurrentDataset.
// PrintStep uses this to show one sample after another while CurrentDataset still points to the
// one to return to.
void TADAQFormBase::ShowCurrentSample()
{
    ShowInstrumentSettings();
    // The buffer is zeroed and two bytes longer than the length passed, so an id of full length
    // still ends in a zero.
    char id[256] = {};
    if (EngineHandle)
        Core().ZarvoAssayEngine_GetSampleID(EngineHandle, id, 254);
    ESampleID->setText(QString::fromLatin1(id));
    EditSampleID->setText(QString::fromLatin1(id));
    if (EngineHandle)
    {
        EditSampleNo->setValue(Core().ZarvoAssayEngine_GetSampleCounter(EngineHandle));
        // Replaces the termination count that ShowInstrumentSettings has just put in this field:
        // an examined sample shows the events it holds.
        LPeakNb->setValue(Core().Zarvo13_GetNumEvents(EngineHandle));
    }
    ResultsShown = true;
    RedrawPlots(true);
    ShowFlowInfo();
    UpdateDisplays();
}

// A click that leaves one line selected loads that sample. With several lines selected the shown
// sample stays, because the batch jobs treat it as their source or as the place to return to.
void TADAQFormBase::SampleListClicked()
{
    if (!AnalysisFileOpen)
    {
        UpdateControlStates();
        return;
    }
    const int selected = int(SampleListBox->selectedItems().size());
    if (selected < 2)
    {
        const int line = SampleListBox->currentRow();
        // A click on the sample already shown does not read it again, which would clear the
        // modified flag and with it the question about saving.
        if (line != CurrentDataset)
            LoadDataset(line);
    }
    else
        SampleListBox->setCurrentRow(CurrentDataset, QItemSelectionModel::NoUpdate);
    UpdateControlStates();
    SampleListBox->setFocus();
    // The current line is selected again even if the click had just taken it out, so it always
    // belongs to the batch. It can be null when the load above failed and emptied the list.
    if (QListWidgetItem* current = SampleListBox->currentItem())
        current->setSelected(true);
}

void TADAQFormBase::BtnPreviousSampleClick()
{
    if (!AnalysisMode)
        return;
    // Stops at the first sample; an index of 0 or -1 loads nothing.
    if (CurrentDataset > 0)
        LoadDataset(CurrentDataset - 1);
    UpdateControlStates();
}

void TADAQFormBase::BtnNextSampleClick()
{
    if (!AnalysisMode)
        return;
    // Stops at the last sample: with 3 in the list and index 2 the test is 3 < 3 and nothing is
    // loaded.
    if (CurrentDataset + 1 < SampleListBox->count())
        LoadDataset(CurrentDataset + 1);
    UpdateControlStates();
}

namespace
{
// The next selected line from start in list order; -1 when none.
int NextSelected(const QListWidget* list, int start)
{
    for (int n = std::max(0, start); n < list->count(); ++n)
        if (list->item(n)->isSelected())
            return n;
    return -1;
}

QString Quoted(const QListWidget* list, int n)
{
    return QLatin1Char('"') + list->item(n)->text() + QLatin1Char('"');
}
} // namespace

// Copies the shown sample's regions and gates to the other selected ones, so at least two lines
// must be selected. The work is done by ApplyChangesStep under the wait form; this method sets up
// its state and afterwards brings the shown sample back.
void TADAQFormBase::BtnApplyChangesClick()
{
    if (!AnalysisFileOpen || SampleListBox->selectedItems().size() < 2)
    {
        UpdateControlStates();
        return;
    }
    // The last index, not the count: 8 parameters give 7. ApplyChangesStep adds the 1 again when
    // it compares.
    LastParameterIndex = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    ApplyErrors.clear();
    BatchIndex = 0;
    LockUserInterface();
    ModuleWaitMsg().ShowWait(QStringLiteral("Apply Changes to Selected Samples"), 0, true, [this] { ApplyChangesStep(); });
    if (!ApplyErrors.isEmpty())
        Question(ApplyErrors, false);
    // The steps leave the engine on the last sample they treated, so the shown one is read again.
    // A step that failed has closed the file; the handle is then 0 and nothing is read.
    if (SessionHandle && Core().ZarvoAssayEngine_ReadFCSDataset(EngineHandle, SessionHandle, CurrentDataset) != 0)
    {
        // Saved first, because CloseDataFiles sets CurrentDataset to -1 and the message would name
        // dataset 0.
        const int number = CurrentDataset + 1;
        CloseDataFiles(QString(), true);
        Question(QStringLiteral("Error occurred while trying to read dataset no. %1. FCS file has been closed.").arg(number),
                 false);
    }
    ShowCurrentSample();
    UnlockUserInterface();
}

// Treats one selected sample per call and ends the wait form when none is left. BatchIndex moves
// on before the work starts, so a skipped sample is not met again.
void TADAQFormBase::ApplyChangesStep()
{
    TAZarvoWaitMsg& wait = ModuleWaitMsg();
    const int n = NextSelected(SampleListBox, BatchIndex);
    if (n < 0)
    {
        wait.Finish();
        return;
    }
    BatchIndex = n + 1;
    wait.SetText(QStringLiteral("Applying changes to sample ") + Quoted(SampleListBox, n));
    // This is the sample the settings come from.
    if (n == CurrentDataset)
        return;
    auto failed = [&]
    {
        // The text is built before the close, because CloseDataFiles clears the list and the item
        // would be gone. It replaces the sample numbers collected so far, since the job ends here.
        ApplyErrors = QStringLiteral("Error occurred while trying to read sample #") + SampleListBox->item(n)->text() +
                      QStringLiteral(". FCS file closed without making any changes.");
        wait.Finish();
        CloseDataFiles(QString(), true);
    };
    // The order matters: the target sample is read first, its number of parameters is compared,
    // and only then are the regions and gates of the shown dataset read on top of it.
    if (Core().ZarvoAssayEngine_ReadFCSDatasetNoAnalyze(EngineHandle, SessionHandle, n) != 0)
    {
        failed();
        return;
    }
    if (Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) != LastParameterIndex + 1)
    {
        ApplyErrors += ApplyErrors.isEmpty() ? QStringLiteral("Could not apply settings to the following sample(s) "
                                                              "due to difference in number of parameters:\r\n\r")
                                             : QStringLiteral(", ");
        // A sample with another number of parameters is noted and skipped while the job goes on.
        // Rows 2 and 5 appear as "3, 6", counted from 1 as in the other messages.
        ApplyErrors += QString::number(n + 1);
        return;
    }
    if (Core().ZarvoAssayEngine_ReadFCSDatasetRegionsGates(EngineHandle, SessionHandle, CurrentDataset) != 0)
        failed();
}

void TADAQFormBase::BtnExportFCS2Click()
{
    // Not offered for an acquisition file, even while it is browsed in analysis mode.
    if (SessionOpen || !AnalysisFileOpen || SampleListBox->selectedItems().isEmpty())
        return;
    QString name;
    if (!ChooseOutputFileName(QStringLiteral("Export FCS 2.0 Dialog"), QStringLiteral("FCS 2.0 files|*.fcs"), false, name,
                              QStringLiteral("FCS")))
        return;
    BatchTarget = name;
    BatchIndex = 0;
    BatchResult = 0;
    // Logged before the job starts, so an export that fails has its entry too.
    AddLogEntry(1, QStringLiteral("Export to FCS 2.0: ") + name);
    LockUserInterface();
    ModuleWaitMsg().ShowWait(QStringLiteral("Export FCS 2.0 for Selected Samples"), 0, true, [this] { ExportFCS2Step(); });
    // BatchResult still holds 0 unless a step failed, so a job ended by the operator brings no
    // error message.
    if (BatchResult != 0)
    {
        const QString cause = LastFileProblem();
        Question(QStringLiteral("There was an error exporting the files. The export operation has been stopped.") +
                     (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause),
                 false);
    }
    // Read again whether or not the export succeeded, so that the fields filled below belong to
    // CurrentDataset.
    if (SessionHandle && Core().ZarvoAssayEngine_ReadFCSDataset(EngineHandle, SessionHandle, CurrentDataset) != 0)
    {
        const int number = CurrentDataset + 1;
        CloseDataFiles(QString(), true);
        Question(QStringLiteral("Error occurred while trying to read dataset no. %1. FCS file has been closed.").arg(number),
                 false);
    }
    ShowCurrentSample();
    UnlockUserInterface();
}

// Exports one selected sample per call. The target name is the same for all of them; the index
// passed along tells the library which sample is meant. The first failure is kept in BatchResult
// and ends the job, so later samples are not tried.
void TADAQFormBase::ExportFCS2Step()
{
    TAZarvoWaitMsg& wait = ModuleWaitMsg();
    const int n = NextSelected(SampleListBox, BatchIndex);
    if (n < 0)
    {
        wait.Finish();
        return;
    }
    BatchIndex = n + 1;
    wait.SetText(QStringLiteral("Exporting FCS 2.0 for sample ") + Quoted(SampleListBox, n));
    const int32_t result =
        Core().ZarvoAssayEngine_ExportFCS20(EngineHandle, SessionHandle, n, BatchTarget.toUtf8().constData());
    if (result != 0)
    {
        BatchResult = result;
        wait.Finish();
    }
}

// A form that keeps its analysis on failure logs the export only once it has succeeded and leaves
// the FCS file open after an error. The other forms log it beforehand and lose the open file after
// an error, except for result 12.
void TADAQFormBase::BtnExportSpreadsheetClick()
{
    if (!AnalysisFileOpen)
        return;
    QString name;
    if (!GetCSVFileName(QStringLiteral("Export Spreadsheet Dialog"), name, true))
        return;
    const QString logLine = QStringLiteral("Export to spreadsheet: ") + name;
    const bool keep = KeepsAnalysisOnFailure();
    if (!keep)
        AddLogEntry(1, logLine);
    RunExportJob(name);
    // A folder that cannot be written or a full disk is named after the message: the export wrote nothing.
    QString cause = BatchResult != 0 ? ZarvoSystem::WriteObstacle(name) : QString();
    // Makes a sentence of the cause: "disk is full" becomes "Disk is full." on a line of its own.
    // The test for empty text is needed because at(0) must not be used on an empty string.
    if (!cause.isEmpty())
        cause = QStringLiteral("\r\n") + cause.at(0).toUpper() + cause.mid(1) + QLatin1Char('.');
    // The order of the cases counts: 12 is tested before the general failures, so a spreadsheet
    // that could not be created closes the FCS file on neither kind of form.
    if (BatchResult == 0 && keep)
        AddLogEntry(1, logLine);
    else if (BatchResult == 12)
        // The file could not be created: the operator must not take it for written. The FCS file stays open.
        Question(QStringLiteral("The spreadsheet file could not be created.") + cause, false);
    else if (BatchResult != 0 && keep)
        // Nothing of the file's changes is lost: it stays open for another try.
        Question(QStringLiteral("Error occurred while trying to export the CSV file.") + cause, false);
    else if (BatchResult != 0)
    {
        Question(QStringLiteral("Error occurred while trying to export the CSV file.") + cause +
                     QStringLiteral("\r\nFCS file has been closed."),
                 false);
        CloseDataFiles(QString(), true);
    }
    UpdateControlStates();
}

// Shared by the spreadsheet button and SaveAnalysisChanges. It gives nothing back; callers read
// the outcome from BatchResult, where 0 is success and 12 a file that could not be created.
void TADAQFormBase::RunExportJob(const QString& path)
{
    BatchTarget = path;
    BatchIndex = 0;
    BatchResult = 0;
    ModuleWaitMsg().ShowWait(QStringLiteral("Export Spreadsheet"), 0, true, [this] { ExportCSVStep(); });
}

// Unlike the other steps this one does the whole job in a single call, since the library goes
// through the samples itself and reports through OnExportProgress. The wait form is therefore
// finished here whatever the result.
void TADAQFormBase::ExportCSVStep()
{
    BatchResult = Core().ZarvoAssayEngine_ExportToCSVFile(EngineHandle, SessionHandle, BatchTarget.toUtf8().constData(),
                                                          reinterpret_cast<intptr_t>(this), &TADAQFormBase::OnExportProgress);
    BatchTarget.clear();
    ModuleWaitMsg().Finish();
}

// Called by the library during the export. The return value says whether to go on: false after
// "Stop", or when the host is no longer a known form.
bool TADAQFormBase::OnExportProgress(intptr_t host, int32_t index, int32_t total)
{
    if (!TZarvoCore::HostForm<TADAQFormBase>(host))
        return false;
    TAZarvoWaitMsg& wait = ModuleWaitMsg();
    // The index counts from 0: index 0 of 5 reads "Exporting sample 1 of 5...".
    wait.SetText(QStringLiteral("Exporting sample %1 of %2...").arg(index + 1).arg(total));
    // Painted at once, because ExportCSVStep holds the thread until the library returns.
    wait.repaint();
    // The clicks meant for the wait form are served, so that "Stop" can be pressed.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !wait.CancelRequested;
}

// Names what the next click will do, from where the group stands now. In a window 1000 wide the
// group is in at 603, which is not beyond 603, and the text says "Hide"; out at 980 it says
// "Show".
QString TADAQFormBase::ButtonGroupSlideText() const
{
    const bool out = GBButtonGroup->x() > width() - 397;
    return (out ? QStringLiteral("Show ") : QStringLiteral("Hide ")) +
           (AnalysisMode ? QStringLiteral("Analysis Buttons") : QStringLiteral("Acquisition Buttons"));
}

// Runs one slide at a time and carries out a close that was put off through CloseAfterSlide.
void TADAQFormBase::RunSlide(const std::function<void()>& slide)
{
    // A slide asked during a slide (its button clicked again while the loop turns) is not run inside it.
    if (Sliding)
        return;
    Sliding = true;
    slide();
    Sliding = false;
    // The close waits until the slide has returned, because the slide still moves the form's
    // widgets after each pause. The flag is cleared before close() so that it cannot act a second
    // time.
    if (CloseAfterSlide)
    {
        CloseAfterSlide = false;
        close();
    }
}

void TADAQFormBase::OnShowButtonGroupClicked()
{
    QWidget* group = GBButtonGroup;
    // While the group moves it holds the mouse, so clicks do not reach other widgets during the
    // pauses. The release at the end must stay on the common path of both directions.
    if (group->isVisible())
        group->grabMouse();
    const int w = width();
    // The group is out while its left edge is beyond w - 397; in, it stands at w - 397, out at w - 20.
    if (group->x() > w - 397)
    {
        // The squares make the slide start fast and end slowly: the offsets are 361, 324, 289 and
        // so on down to 1 and 0, which is the place w - 397.
        for (int n = 19; n >= 0; --n)
        {
            group->move(n * n + w - 397, group->y());
            SlidePause(10);
        }
        // KeepSlidePositions places the group by this flag, so it has to agree with the position
        // reached or the next resize would send the group back.
        ButtonGroupIn = true;
        if (AnalysisMode)
            AnalysisButtonGroup->repaint();
    }
    else
    {
        for (int i = 0; i <= 19; ++i)
        {
            group->move(i * i + w - 397, group->y());
            SlidePause(10);
        }
        // The loop ends at an offset of 361, which is w - 36; this last move brings the group to
        // its resting place at w - 20.
        group->move(w - 20, group->y());
        ButtonGroupIn = false;
    }
    group->releaseMouse();
    BtnShowButtonGroup->setText(ButtonGroupSlideText());
    BtnShowButtonGroup->setToolTip(BtnShowButtonGroup->text());
}

// Slides the left panel in or out, judged by its place: x is 0 when it is in. The loops only show
// the movement, over up to 169 pixels; the final places of panel and client come from
// KeepSlidePositions.
void TADAQFormBase::OnShowLeftPanelClicked()
{
    // The client is not repainted while the panel passes over it; painting comes back on at the
    // end.
    PAppClient->setUpdatesEnabled(false);
    if (PAppLeftPanel->isVisible())
        PAppLeftPanel->grabMouse();
    PAppLeftPanel->raise();
    QString text;
    if (PAppLeftPanel->x() != 0)
    {
        text = QStringLiteral("Hide Left Panel");
        for (int n = 13; n >= 0; --n)
        {
            PAppLeftPanel->move(-n * n, PAppLeftPanel->y());
            SlidePause(10);
        }
        LeftPanelHidden = false;
    }
    else
    {
        text = QStringLiteral("Show Left Panel");
        for (int i = 0; i <= 13; ++i)
        {
            PAppLeftPanel->move(-i * i, PAppLeftPanel->y());
            SlidePause(10);
        }
        LeftPanelHidden = true;
    }
    // Must be set before the call below, which leaves panel and client alone until a first slide
    // has taken place.
    LeftPanelSlid = true;
    KeepSlidePositions();
    // The panel was raised for the slide and goes beneath its neighbours once it is out.
    if (LeftPanelHidden)
        PAppLeftPanel->lower();
    BtnShowLeftPanel->setText(text);
    BtnShowLeftPanel->setToolTip(text);
    PAppLeftPanel->releaseMouse();
    PAppClient->setUpdatesEnabled(true);
}

// The least width matches the three layouts of KeepSlidePositions: the full client width while the
// panel is hidden, that width less the strip and the 30 pixels on the right when it is slid out,
// and the base class's value otherwise. A base value of 0 or less is passed on unchanged.
int TADAQFormBase::ClientLeastWidth() const
{
    const int wide = TABasicForm::ClientLeastWidth();
    if (wide <= 0 || !LeftPanelSlid || !PAppLeftPanel)
        return wide;
    if (PAppLeftPanel->isHidden())
        return kClientWidth;
    return LeftPanelHidden ? kClientWidth - kLeftPanelStrip - 30 : wide;
}

// Puts panel, button group and client where the slide flags say. It is called after each slide of
// the left panel and from the event filter, so it must give the same result however often it runs.
void TADAQFormBase::KeepSlidePositions()
{
    PlaceLeftPanelSlideButton();
    // Whatever the slide leaves, the client's least room follows it.
    const std::shared_ptr<void> least(nullptr, [this](void*) { UpdateClientLeast(); });
    const int w = width();
    GBButtonGroup->move(ButtonGroupIn ? w - 397 : w - 20, GBButtonGroup->y());
    // The navigation follows the client, wherever the slides leave it.
    const std::shared_ptr<void> navigation(nullptr, [this](void*) { ShowAppNavigation(); });
    // Until the first slide the panels stand where the window's layout puts them.
    if (!LeftPanelSlid)
        return;
    // Slid out, the panel leaves its slide strip on screen and the client starts beside it, 30 pixels short of
    // the right edge (the sliding group's button); slid in, the client stands beside the panel as the
    // window's layout puts it before any slide.
    const int width = PApplications->width();
    const int panel = PAppLeftPanel->width();
    // The worklist page hides the panel while it is up: the client then has the whole width, as before a
    // slide, not a blank strip where the panel stood.
    if (PAppLeftPanel->isHidden())
    {
        PlaceClient(0, width);
        return;
    }
    // For example, with a strip of 24 and a panel of 300 the panel goes to -276. In an area 1000
    // wide the client then starts at 24, is 946 wide and ends at 970.
    PAppLeftPanel->move(LeftPanelHidden ? kLeftPanelStrip - panel : 0, PAppLeftPanel->y());
    if (LeftPanelHidden)
        PlaceClient(kLeftPanelStrip, width - kLeftPanelStrip - 30);
    else
        PlaceClient(panel, width - panel);
}

// Shows a second set of sample buttons on the client while the left panel is slid out. It stays
// hidden on forms with their own navigation, on those without a slide button and while the
// worklist page is up.
void TADAQFormBase::ShowAppNavigation()
{
    if (!GBAppNavigation)
        return;
    const bool slides = BtnShowLeftPanel && !BtnShowLeftPanel->isHidden();
    const bool wanted = !HasOwnSampleNavigation() && slides && LeftPanelSlid && LeftPanelHidden && !WorklistPageShown();
    if (wanted)
    {
        const QSize size = GBAppNavigation->sizeHint().expandedTo(QSize(200, 0));
        // At least 200 wide, 8 pixels from the client's right edge and 4 from its top: a client of
        // 900 puts a 200 wide box at 692. It depends on the client's width, so the client must
        // have been placed before.
        GBAppNavigation->setGeometry(PAppClient->width() - size.width() - 8, 4, size.width(), size.height());
        GBAppNavigation->raise();
    }
    GBAppNavigation->setVisible(wanted);
}

// The button fills the right-hand strip of the panel with 2 pixels to spare on each side, as that
// strip is the part left on screen when the panel is out. isHidden() is true only for a button
// hidden on purpose, so this also works before the window is shown.
void TADAQFormBase::PlaceLeftPanelSlideButton()
{
    if (BtnShowLeftPanel && !BtnShowLeftPanel->isHidden())
        BtnShowLeftPanel->setGeometry(PAppLeftPanel->width() - kLeftPanelStrip + 2, 2, kLeftPanelStrip - 4,
                                      PAppLeftPanel->height() - 4);
}

// For forms whose left panel does not slide. Hiding the button also turns off
// PlaceLeftPanelSlideButton and the navigation on the client, which both test it. The right margin
// becomes equal to the left one, as no strip is needed.
void TADAQFormBase::HideLeftPanelSlide()
{
    BtnShowLeftPanel->hide();
    BtnShowLeftPanel->resize(0, 0);
    if (QLayout* left = PAppLeftPanel->layout())
    {
        QMargins margins = left->contentsMargins();
        margins.setRight(margins.left());
        left->setContentsMargins(margins);
    }
}


void TADAQFormBase::BtnPrintClick()
{
    const int selected = int(SampleListBox->selectedItems().size());
    if (!(AnalysisFileOpen || SessionOpen) || selected == 0)
    {
        UpdateControlStates();
        return;
    }
    PrintPreview = false;
    // A single sample is printed as it is shown, without reading it again. Several go through
    // PrintStep one by one.
    if (selected == 1)
    {
        PrintResults();
        return;
    }
    if (!CanPrint())
        return;
    BatchIndex = 0;
    LockUserInterface();
    TAProgress progress(this);
    // Each sample advances the progress three times, for reading, updating and printing: 4 samples
    // give a range of 13.
    progress.Run(QStringLiteral("Printing selected samples ..."), 3 * selected + 1, [this, &progress] { PrintStep(progress); });
    // A step that could not read its sample has closed the file, and then there is nothing to
    // return to. Otherwise the engine still holds the last printed sample and the shown one is
    // read again.
    if (SessionHandle)
    {
        if (Core().ZarvoAssayEngine_ReadFCSDataset(EngineHandle, SessionHandle, CurrentDataset) != 0)
        {
            const int number = CurrentDataset + 1;
            CloseDataFiles(QString(), true);
            Question(QStringLiteral("Error occurred while trying to read dataset no. %1. FCS file has been closed.")
                         .arg(number),
                     false);
        }
        else
        {
            ShowCurrentSample();
            Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
        }
    }
    UnlockUserInterface();
    UpdateControlStates();
}

// Prints one selected sample per call. PrintResults takes no sample, so the dataset has to be read
// and shown before it. CurrentDataset is left alone, which lets BtnPrintClick return to it.
void TADAQFormBase::PrintStep(TAProgress& progress)
{
    // The operator's Cancel is served between the stages of a data set.
    auto stopped = [&progress]
    {
        QCoreApplication::processEvents();
        if (!progress.CancelRequested)
            return false;
        progress.Finish();
        return true;
    };
    const int n = NextSelected(SampleListBox, BatchIndex);
    if (n < 0)
    {
        progress.Finish();
        return;
    }
    BatchIndex = n + 1;
    if (stopped())
        return;
    // Copied before the read, because the failure branch closes the file and thereby empties the
    // list.
    const QString line = SampleListBox->item(n)->text();
    progress.Advance(QStringLiteral("Reading FCS Dataset - ") + line);
    if (Core().ZarvoAssayEngine_ReadFCSDataset(EngineHandle, SessionHandle, n) != 0)
    {
        progress.Advance(QStringLiteral("Error in reading FCS Dataset - ") + line);
        CloseDataFiles(QString(), true);
        progress.Finish();
        return;
    }
    progress.Advance(QStringLiteral("Updating plots and stats - ") + line);
    if (stopped())
        return;
    ShowCurrentSample();
    // Showing the samples for printing must not count as a change to the file.
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
    if (stopped())
        return;
    progress.Advance(QStringLiteral("Printing sample - ") + line);
    PrintResults();
    // The answer is not needed, as nothing follows; the call serves a Cancel pressed during
    // printing and finishes the job at once.
    stopped();
}

void TADAQFormBase::OnBtnPrintPreviewClicked()
{
    const int selected = int(SampleListBox->selectedItems().size());
    if (!(AnalysisFileOpen || SessionOpen) || selected == 0)
    {
        UpdateControlStates();
        return;
    }
    // The flag stays set until BtnPrintClick clears it, so each path sets it before calling
    // PrintResults.
    PrintPreview = true;
    if (selected == 1)
        PrintResults();
}

void TADAQFormBase::BtnViewEventLogClicked()
{
    GBButtonGroup->raise();
    TAFCSLogForm log(this);
    log.ShowLog(EngineHandle);
}

void TADAQFormBase::BtnLogCommentClick()
{
    GBButtonGroup->raise();
    // Declared before the dialog that uses it, so it is destroyed after the dialog.
    TFormOwner owner(*this);
    TALogComment comment(owner, this);
    comment.ShowComments(EngineHandle);
}
