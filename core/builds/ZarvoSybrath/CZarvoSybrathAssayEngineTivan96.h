// The mitochondrial-potential engine of ZarvoSybrath, the early plate build: JC-1 green (PM3) against
// orange (PM1) quadrants and 7-AAD (PM2), with PMTs PM1 to PM3 in use, the compensation keywords and the
// 97-column result row.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoSybrathAssayEngineTivan96 : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    // The base's, then PMT mask 7.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // A failure of the base's keywords is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    // 1 when a protocol could not be created, so that Initialize fails.
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
};
