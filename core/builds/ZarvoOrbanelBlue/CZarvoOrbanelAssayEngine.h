// The DNA-content engine of ZarvoOrbanelBlue: cells stained with a DNA dye read on PM2, gated on forward
// scatter against PM2 ("Events of Interest") and split by four histogram markers on the PM2 peak, each
// reported inside the gate and over all events; data sets of another instrument are refused when the
// caller asks.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class CZarvoProtocol;

class ZARVO_EXPORT CZarvoOrbanelAssayEngine : public CZarvoAssayEngine
{
public:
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

    // An adjust-settings protocol of this engine's runs the capillary at the engine's run speed at once;
    // any other protocol is left alone. 0.
    static int UpdateCapillaryRunSpeed(CZarvoProtocol* protocol);
};
