// The membrane-marker apoptosis engine of ZarvoTramoBlue: annexin (PM1) against 7-AAD (PM2) split by two
// marker lines into live, early and late apoptotic cells and nuclear debris, each counted over all events
// or only outside excess debris (a rectangle on forward scatter against PM1); data sets of another
// instrument are refused when the caller asks.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoTramoAssayEngine : public CZarvoAssayEngine
{
public:
    // The factor by which the report's quadrant cursor turns marker angles into radians.
    static constexpr float kDegreeFactor = 0.0174533f;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool checkInstrument) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    int GetApplicationParams() override;
};
