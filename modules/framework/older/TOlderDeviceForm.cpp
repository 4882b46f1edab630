#include "older/TOlderDeviceForm.h"

#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"

#include <QCoreApplication>
#include <QDir>

namespace
{
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
} // namespace

QString TAOlderDeviceForm::AppendFailureText(bool fcsWritten, const QString& fcsFile, const QString& csvFile)
{
    if (!fcsWritten)
        return QStringLiteral("The sample could not be written to the data file %1. It has not been saved; the "
                              "worklist has been stopped.")
            .arg(QDir::toNativeSeparators(fcsFile));
    return QStringLiteral("The sample's results could not be written to the results file %1. The sample is saved "
                          "in the data file %2; the worklist has been stopped.")
        .arg(QDir::toNativeSeparators(csvFile), QDir::toNativeSeparators(fcsFile));
}

void TAOlderDeviceForm::SetDilutionInfo(float dilution, float volume)
{
    TADAQFormDevice::SetDilutionInfo(dilution, volume);
    if (!EngineHandle)
        return;
    Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, dilution);
    Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, volume);
}

bool TAOlderDeviceForm::SaveCurrentSample()
{
    bool result = true;
    if (SamplePending && !Aborted)
    {
        StoreSampleInfo();
        SamplePending = false;
        // The data set first: a results row never stands for a sample the data file lacks.
        bool fcsWritten = SessionHandle <= 0;
        bool failed = false;
        if (SessionHandle > 0)
        {
            fcsWritten = Core().ZarvoAssayEngine_AppendFCSDataset(EngineHandle, SessionHandle) == 0;
            failed = !fcsWritten;
            if (fcsWritten && AutoSaveFCS20)
                SaveFCS20Copy();
        }
        if (!failed && CSVHandle > 0)
            failed = Core().ZarvoAssayEngine_AppendCSVDataset(EngineHandle, CSVHandle) != 0;
        if (failed)
        {
            // A run that goes on would only lose more samples: it stops, and the user learns where this one is.
            const QString fcsFile = ChangeFileExtension(DataFileName, QStringLiteral(".FCS"));
            const QString csvFile = ChangeFileExtension(DataFileName, QStringLiteral(".CSV"));
            const QString text = AppendFailureText(fcsWritten && SessionHandle > 0, fcsFile, csvFile);
            AddLogEntry(8, text);
            CloseDataFiles(QString(), true);
            HaltWorklist(true);
            Question(text, false);
            result = false;
        }
    }
    SamplePending = false;
    AutoSaveFCS20 = false;
    return result;
}

void TAOlderDeviceForm::RefreshDuringRun()
{
    TADAQFormDevice::RefreshDuringRun();
    RedrawPlots(false);
}

void TAOlderDeviceForm::SetAnalysisMode(bool analysis)
{
    TADAQFormDevice::SetAnalysisMode(analysis);
    // While acquiring, a failed write is the form's to tell (it halts the worklist and names the file); a
    // question from the engine would stop the run unattended.
    if (EngineHandle && Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback)
        Core().ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback(EngineHandle,
                                                                      AnalysisMode ? &OnFileWriteErrorPrompt : nullptr);
}

bool TAOlderDeviceForm::OnFileWriteErrorPrompt(const char* message, const char* firstCaption, const char* secondCaption)
{
    const QString second = secondCaption ? QString::fromUtf8(secondCaption) : QString();
    TAZarvoMsg form(Current());
    return form.ShowMsg(QString::fromUtf8(message ? message : ""), QString::fromUtf8(firstCaption ? firstCaption : ""),
                        !second.isEmpty(), second) == 1;
}

QString TAOlderDeviceForm::AnalysisChangesFilter() const
{
    const QString code = DataCode();
    return QCoreApplication::applicationName() + QStringLiteral(" FCS 3.0 files|*.") + code +
           QStringLiteral(".fcs|FCS files|*.FCS|All files|*.*");
}

bool TAOlderDeviceForm::CheckNewDataFileNames(const QString& title, const QString&, QString& name, const QString& ext)
{
    // The chosen name and its ".CSV" companion must both be free: the changes and their spreadsheet go there.
    return ChooseOutputFileName(title, AnalysisChangesFilter(), true, name, ext);
}
