// The proliferation engine of ZarvoBrastelBlue: a green dye (PM3) halves at each division, a red dye (PM2)
// marks the dead; quadrants of green against red or three markers on the green histogram, optionally
// inside a forward-scatter rectangle. The dot-plot and histogram display options travel with the data.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoBrastelAssayEngine : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    int GetTerminationCountGateName(QString& name, bool gated) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    virtual void SetDisplayEventsOption(short option) { m_shDisplayEventsOption = option; }
    virtual short GetDisplayEventsOption() { return m_shDisplayEventsOption; }
    virtual void SetHistoDisplayEventsOption(short option) { m_shHistoDisplayEventsOption = option; }
    virtual short GetHistoDisplayEventsOption() { return m_shHistoDisplayEventsOption; }

private:
    void MapDetectors();

    short m_shDisplayEventsOption = 0;
    short m_shHistoDisplayEventsOption = 0;
};
