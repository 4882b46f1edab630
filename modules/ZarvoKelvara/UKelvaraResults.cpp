// The quantitation window's standard-curve side: the set-up, the chart, the CSV export, the plate settings
// files and the opening of a finished run for analysis.
#include "UKelvara.h"

#include "TKelvaraCore.h"
#include "TKelvaraStdCurve.h"
#include "TKelvaraWellList.h"
#include "UKelvaraPrint.h"
#include "UStdCurveDlg.h"
#include "UStdSetupDlg.h"

#include "app/TAZarvoMsg.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "run/TModuleRunner.h"
#include "vcl/TVclFormat.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>

using namespace Kelvara;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

// Reads one text from the engine through a fixed buffer. The buffer is one byte longer than the
// size told to the engine and starts as zeros, so a text that fills all of it still ends. Without
// a getter or an engine the result is an empty string. The bytes are taken as Latin-1, one
// character each, up to the first zero.
QString EngineText(void (*get)(ZarvoHandle, char*, int), ZarvoHandle engine, int size)
{
    QByteArray buffer(size + 1, '\0');
    if (get && engine)
        get(engine, buffer.data(), size);
    return QString::fromLatin1(buffer.constData(), int(qstrnlen(buffer.constData(), size_t(size))));
}

// The hourglass for the length of a scope.
class THourglass
{
public:
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once. The
    // destructor does that on every way out of the scope, early returns included.
    THourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take an outer scope's cursor off the
    // stack.
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// "positions FILE": the 112 positions as the engine keeps them, for a script to compare two runs.
const bool kPositionsCommand =
    RegisterRunnerCommand(QStringLiteral("positions"), 1, 1, [](const QStringList& words, const QString& root) {
        // The command answers with an empty string when the file was written and with the reason
        // otherwise.
        TAKelvara* window = TAKelvara::Instance();
        if (!window)
            return QStringLiteral("no quantitation window");
        QString path = words.value(0);
        // A relative path is taken from the root when there is one. With root "/runs" the word
        // "a.txt" becomes "/runs/a.txt", while an absolute path stays as it is.
        if (QFileInfo(path).isRelative() && !root.isEmpty())
            path = root + QLatin1Char('/') + path;
        QSaveFile file(path);
        const QByteArray text = window->PositionLines().join(QLatin1Char('\n')).toLatin1() + '\n';
        // The tests run left to right, so the commit is reached only after the file opened and
        // took every byte.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !ZarvoSystem::CommitWhole(file))
            return QStringLiteral("cannot write ") + path;
        return QString();
    });

// The import adds "|All Files|*" to this filter, so the description and the pattern must stay
// parted by the bar.
const QString kPlateFilter = QStringLiteral("Zarvo Kelvara\u2122 Plate Settings files|*.ZKV");
} // namespace

// Sets the engine's modified flag, but only while an analysis file is open. The set-up and import
// methods can therefore call it without asking which mode the window is in.
void TAKelvara::MarkAnalysisChanged()
{
    if (AnalysisFileOpen && EngineHandle)
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

// Hands the current lists to the set-up dialog and takes over what changed. Any answer but 1
// leaves the engine as it was. The lists go first, then the unit, then the curve parameter.
void TAKelvara::BtnStdSetupClick()
{
    if (!EngineHandle)
        return;
    auto& kelvara = KelvaraCore();
    mStdSetupDlg->SetEngine(EngineHandle);
    mStdSetupDlg->SetLists(StdQtyList, DilutionList);
    if (mStdSetupDlg->Execute() != 1)
        return;
    // Gathers the outcome of both lists, so that the well types menu is rebuilt once at most.
    bool listChanged = false;
    // A list goes to the engine only when it holds a value and differs from what the engine keeps.
    auto store = [&](const QStringList& lines, bool positiveOnly, void (*get)(ZarvoHandle, char*, int),
                     void (*set)(ZarvoHandle, const char*)) {
        const QString text = ListText(lines, positiveOnly);
        if (text.isEmpty() || text == EngineText(get, EngineHandle, 511))
            return;
        set(EngineHandle, Vcl::EightBitText(text).constData());
        MarkAnalysisChanged();
        listChanged = true;
    };
    store(mStdSetupDlg->StandardLines(), false, kelvara.ZarvoKelvaraAssayEngine_GetStdQtys,
          kelvara.ZarvoKelvaraAssayEngine_SetStdQtys);
    store(mStdSetupDlg->DilutionLines(), true, kelvara.ZarvoKelvaraAssayEngine_GetDilutionFactors,
          kelvara.ZarvoKelvaraAssayEngine_SetDilutionFactors);
    if (listChanged)
        BuildWellTypesMenu();
    const QString unit = mStdSetupDlg->Unit();
    // An empty unit counts as no change, so the dialog cannot clear the engine's unit.
    // StdCurveUnit is the window's own copy and must change along with the engine's.
    if (!unit.isEmpty() && unit != EngineText(kelvara.ZarvoKelvaraAssayEngine_GetStdCurveUnit, EngineHandle, 254))
    {
        kelvara.ZarvoKelvaraAssayEngine_SetStdCurveUnit(EngineHandle, Vcl::EightBitText(unit).constData());
        StdCurveUnit = unit;
        MarkAnalysisChanged();
    }
    // The parameter is passed on after every accepted dialog, even when neither a list nor the
    // unit changed.
    ChangeStdCurveParameter(mStdSetupDlg->ParameterIndex());
}

void TAKelvara::OnShowStdCurveClicked()
{
    if (!AnalysisMode || !AnalysisFileOpen)
        return;
    // The chart is drawn from what the engine holds, so the recalculation has to come before the
    // dialog reads it.
    BtnRecalculateClick();
    mStdCurveDlg->SetEngine(EngineHandle);
    mStdCurveDlg->Execute();
}

// Builds the table that both the CSV export and the printed report use. Row 0 is the header, so a
// list without wells gives a table of size 1, and the report's loop, which asks for more than 1,
// then adds no table.
std::vector<QStringList> TAKelvara::WellListTable() const
{
    std::vector<QStringList> table;
    QStringList header;
    for (const TWellListColumn& column : WellListColumns())
        header << QString::fromLatin1(column.Title);
    table.push_back(header);
    for (const TWellRow& row : WellRows)
        table.push_back(row.Cells);
    return table;
}

// Gathers the date, instrument, fit and well table, then writes them in one go. On failure it
// returns false with the reason in error; on success error is left untouched.
bool TAKelvara::WriteStdCurveCSV(const QString& path, QString& error)
{
    TStdCurveCsv csv;
    csv.Date = QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds()).date();
    csv.SerialNumber = THard::Instance() ? THard::Instance()->SerialNumber : QString();
    csv.Version = mCommon.VersionInfo.GetVersionText();
    // The engine call fills four values, so the third is received here although the CSV does not
    // take it.
    float slope = 0, intercept = 0, third = 0, rSquared = 0;
    KelvaraCore().ZarvoKelvaraAssayEngine_GetStdCurveProperties(EngineHandle, &slope, &intercept, &third, &rSquared);
    csv.Slope = slope;
    csv.Intercept = intercept;
    csv.RSquared = rSquared;
    csv.Rows = WellListTable();
    // Written beside the file and renamed over it: the file is there whole or not at all.
    QSaveFile file(path);
    const QByteArray bytes = StdCurveCsvBytes(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !ZarvoSystem::CommitWhole(file))
    {
        // The file's error text is fetched before the write is cancelled, so the message describes
        // the failure itself.
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void TAKelvara::OnBtnExportStdCurveCSV()
{
    if (!EngineHandle)
        return;
    // With the well settings changed the list is exported as it shows, in red.
    if (!WellSettingsChanged)
        BtnRecalculateClick();
    QString name;
    if (!GetCSVFileName(QStringLiteral("Export Spreadsheet Dialog"), name, false))
        return;
    QString error;
    bool written = false;
    {
        // The inner scope ends the hourglass before any message is shown.
        THourglass hourglass;
        written = WriteStdCurveCSV(name, error);
    }
    if (written)
    {
        AddLogEntry(1, QStringLiteral("Export to spreadsheet: ") + name);
        return;
    }
    AddLogEntry(8, QStringLiteral("The standard curve could not be exported to ") + name + QStringLiteral(": ") + error);
    Question(QStringLiteral("The standard curve could not be exported to ") + name + QStringLiteral(".\r\n") + error, false);
}

// Saves the plate settings under a name the operator picks. A new name such as "plate.v2.txt"
// becomes "plate.v2.ZKV", as only the last extension is dropped. The question about replacing
// comes after that change, so it also catches a "plate.v2.ZKV" that exists already.
void TAKelvara::OnBtnExportPlateSettingsClicked()
{
    if (!EngineHandle)
        return;
    QString name = AskFile(true, QStringLiteral("Export Plate Map Settings"), kPlateFilter, QStringLiteral("ZKV"), false);
    if (name.isEmpty())
        return;
    // A name of no file yet takes the settings file's extension; an existing file keeps its name.
    if (!QFileInfo::exists(name))
        name = QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".ZKV");
    // The file dialog leaves existing files to the form: replacing one is the operator's choice.
    if (QFileInfo::exists(name) &&
        Question(QFileInfo(name).fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?"), true) != 1)
        return;
    char message[256] = {};
    int result = 0;
    {
        THourglass hourglass;
        result = KelvaraCore().ZarvoKelvaraAssayEngine_WriteStdCurveSettings(EngineHandle, name.toUtf8().constData(), message);
    }
    if (result != 0)
        ModuleMsg().ShowMsg(QStringLiteral("Plate settings could not be exported. \r\n") + QString::fromLatin1(message),
                            QStringLiteral("OK"), false, QString());
}

// Reads plate settings into the engine and then brings the window in line with them. If the read
// fails the method stops there: the unit, list and menu are not refreshed and the analysis is not
// marked as changed.
void TAKelvara::OnBtnImportPlateSettingsClicked()
{
    if (!EngineHandle)
        return;
    const QString name = AskFile(false, QStringLiteral("Import Plate Map Settings"),
                                 kPlateFilter + QStringLiteral("|All Files|*"), QStringLiteral("ZKV"), false);
    if (name.isEmpty())
        return;
    auto& kelvara = KelvaraCore();
    THourglass hourglass;
    char message[256] = {};
    if (kelvara.ZarvoKelvaraAssayEngine_ReadStdCurveSettings(EngineHandle, name.toUtf8().constData(), message) != 0)
    {
        ModuleMsg().ShowMsg(QStringLiteral("Plate settings could not be imported. \r\n") + QString::fromLatin1(message),
                            QStringLiteral("OK"), false, QString());
        return;
    }
    kelvara.ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(EngineHandle, 0);
    // The window's copy of the unit is fetched anew, since the file may have brought another one.
    StdCurveUnit = EngineText(kelvara.ZarvoKelvaraAssayEngine_GetStdCurveUnit, EngineHandle, 254);
    // With data open the results are worked out again from the new settings; without data only the
    // well list is refilled.
    if (SessionOpen || AnalysisFileOpen)
        BtnRecalculateClick();
    else
        FillWellDetails(true);
    BuildWellTypesMenu();
    MarkAnalysisChanged();
}

void TAKelvara::SequencerProtocolComplete(bool showLog)
{
    // The name is copied before the base class deals with the end of the run, so the file opened
    // below is the finished run's whatever becomes of DataFileName.
    const QString fileName = DataFileName;
    TAEightPlotForm::SequencerProtocolComplete(showLog);
    if (!EngineHandle || fileName.isEmpty())
    {
        FillWellDetails(false);
        return;
    }
    if (!AnalysisMode)
        BtnAcqAnalysisClick();
    ForceModified = false;
    SetBusy(true);
    const bool opened = OpenRunForAnalysis(fileName);
    UpdateControlStates();
    if (!opened)
        SetupPlots();
    SetBusy(false);
    // The runs whose end has been dealt with, for scripts that wait on it.
    setProperty("finishedRuns", property("finishedRuns").toInt() + 1);
}

// Opens a finished run's file, loads its first dataset and calculates the results. It returns true
// only when the dataset also loads again after the calculation. A session without samples, or
// whose first load fails, is closed again.
bool TAKelvara::OpenRunForAnalysis(const QString& fileName)
{
    SessionHandle = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, fileName.toUtf8().constData(), 2, true, false);
    if (SessionHandle <= 0)
    {
        // A failed open may leave a negative handle; 0 is kept instead.
        SessionHandle = 0;
        SampleListBox->clear();
        FillWellDetails(false);
        // The operator is told which file could not be opened; the log keeps it.
        const QString problem = LastFileProblem();
        const QString text = QStringLiteral("The data file ") + fileName +
                             (problem.isEmpty() ? QStringLiteral(" could not be opened for analysis.")
                                                : QStringLiteral(" could not be read: %1.").arg(problem));
        AddLogEntry(8, text);
        Question(text, false);
        return false;
    }
    AnalysisFileOpen = true;
    DataFileName = fileName;
    setWindowTitle(BaseCaption + QLatin1Char(' ') + fileName);
    SampleListBox->clear();
    // The window's own address goes along as the callback's context. The list is emptied first, so
    // the count below covers this session's samples alone.
    Core().ZarvoFCSSession_PopulateFCSSamplesList(SessionHandle, reinterpret_cast<intptr_t>(this),
                                                  &TADAQFormBase::OnSampleListEntry);
    CurrentDataset = 0;
    if (SampleListBox->count() == 0)
    {
        CloseDataFiles(QString(), false);
        return false;
    }
    // LoadDataset answers 0 for success. The first load has to succeed before the dataset info is
    // updated and the results are calculated.
    if (LoadDataset(0) != 0)
    {
        CloseDataFiles(QString(), false);
        SampleListBox->clear();
        ResetPlots();
        ClearResults();
        return false;
    }
    const QFileInfo info(fileName);
    // The log lies beside the data file: "run.1.fcs" gives "run.1.LOG".
    LogFileName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".LOG");
    KelvaraCore().ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(EngineHandle, AnalysisMode ? 1 : 0);
    BtnRecalculateClick();
    // The load shows the sample and selects its well on the plate map and in the list.
    return LoadDataset(0) == 0;
}

// Gives one tab-separated line per position: index, type, quantity, dilution, replicate and 1 or 0
// for selected. Quantities and dilutions have three decimals, so 2.5 reads "2.500" and two runs
// can be compared as text. The well values come from the engine, the selection from the window's
// plate model.
QStringList TAKelvara::PositionLines()
{
    QStringList lines;
    const TEnginePort port = EnginePort();
    for (int index = 0; index < kPositions; ++index)
    {
        const TWellInfo info = ReadWellInfo(port, index);
        const TWell* record = mPlate.Record(index);
        lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                     .arg(index)
                     .arg(info.Type)
                     .arg(double(info.Quantity), 0, 'f', 3)
                     .arg(double(info.Dilution), 0, 'f', 3)
                     .arg(info.Replicate)
                     .arg(record && record->Selected ? 1 : 0);
    }
    // The list's current row, by its well.
    const int row = listWellDetails->currentRow();
    // The current row is -1 when the list has none, and only a row within WellRows is looked up.
    // Otherwise the line ends after the tab.
    lines << QStringLiteral("row\t") + (row >= 0 && row < int(WellRows.size()) ? WellRows[std::size_t(row)].Cells[1] : QString());
    return lines;
}

void TAKelvara::PrintResults() { mPrint->PrintReport(PrintPreview); }

// The set-up acts on the same Report object that PrintResults prints with, so the printer chosen
// here is the one used there.
bool TAKelvara::CanPrint() { return mPrint->Report.PrinterSetup(this); }
