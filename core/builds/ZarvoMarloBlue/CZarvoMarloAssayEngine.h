// The DNA-fragmentation engine of ZarvoMarloBlue: three PM1 histogram markers (non-apoptotic, apoptotic 1
// and 2), a marker line on forward scatter against PM1 and an events-of-interest rectangle that can gate
// them; volume and time of its rows come from the raw readings.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoMarloAssayEngine : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    // Seconds of the processed raw readings at the run driver's raw rate, and the volume the flow rate
    // gives in them; 0 without event detection or driver, or at a rate of 0.
    double AcquisitionSeconds();
    double AcquiredVolume();
};
