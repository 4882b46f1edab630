// The device form of the older framework build: a sample goes to the FCS file before its CSV row, a start
// of a worklist asks no question (the sequencer asks for its file), the plots refresh every 250 ms, analysis
// changes are saved under a name no FCS or CSV file has, and the engine's file-write-error prompt is asked
// in analysis mode only; a file opened for analysis is read with the program's own driver.
#pragma once

#include "device/TADAQFormDevice.h"

class TAOlderDeviceForm : public TADAQFormDevice
{
    Q_OBJECT
public:
    using TADAQFormDevice::TADAQFormDevice;

    bool SaveCurrentSample() override;
    void RefreshDuringRun() override;
    int RefreshInterval() const override { return 250; }
    bool OffersWorklistChoice() const override { return false; }
    bool KeepsAnalysisOnFailure() const override { return true; }
    // The dilution factor and original volume of the well or tube the sequencer takes next: the engine keeps
    // them with that sample's data set and computes its concentrations with them.
    void SetDilutionInfo(float dilution, float volume) override;

    bool SubstitutesFileDriver() const override { return false; }
    void SetAnalysisMode(bool analysis) override;
    // No question whether to overwrite: a name taken by an FCS or a CSV file is asked again ("Retry") or
    // abandoned ("Cancel").
    bool CheckNewDataFileNames(const QString& title, const QString& filter, QString& name, const QString& ext) override;

    // What the failed append of a sample says: which file holds it, if any.
    static QString AppendFailureText(bool fcsWritten, const QString& fcsFile, const QString& csvFile);
    // The save dialog's filter for analysis changes.
    QString AnalysisChangesFilter() const;
    // The engine's file-write-error prompt: its message as it is, its first button and its second if any.
    static bool OnFileWriteErrorPrompt(const char* message, const char* firstCaption, const char* secondCaption);
};
