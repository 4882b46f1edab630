#include "older/TOlderDeviceForm.h"

#include "app/TZarvoCore.h"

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
