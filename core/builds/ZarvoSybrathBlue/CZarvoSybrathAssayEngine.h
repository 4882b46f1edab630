// The mitochondrial-potential engine of ZarvoSybrathBlue: JC-1 green (PM3) against orange (PM1) quadrants
// and 7-AAD (PM2) on the blue base, with the plate engine's gates, keywords and 97-column report.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoSybrathAssayEngine : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    // A speed of 0 or less is stored as 5; the blue adjust-settings protocol follows the new speed.
    int SetCapillaryRunSpeed(int speed) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
};
