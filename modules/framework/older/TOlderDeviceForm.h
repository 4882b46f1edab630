// The device form of the older framework build: a sample goes to the FCS file before its CSV row, a start
// of a worklist asks no question (the sequencer asks for its file), and the plots refresh every 250 ms.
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

    // What the failed append of a sample says: which file holds it, if any.
    static QString AppendFailureText(bool fcsWritten, const QString& fcsFile, const QString& csvFile);
};
