// The proliferation engine of the early plate build ZarvoBrastel: PM3 (green, halving at each division)
// against PM2 (dead cells) as quadrants or three PM3 histogram markers, optionally inside a forward-scatter
// rectangle. The dot-plot axis and both display options travel with every data set; files of the
// cytotoxicity assay open here too.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoBrastelAssayEngineTivan96 : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool versionCheck, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    void SetDotPlotAxis(short axis) override { m_shDotPlotAxis = axis; }
    short GetDotPlotAxis() override { return m_shDotPlotAxis; }
    int GetTerminationCountGateName(QString& name, bool gated) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    virtual void SetDisplayEventsOption(short option) { m_shDisplayEventsOption = option; }
    virtual short GetDisplayEventsOption() { return m_shDisplayEventsOption; }
    virtual void SetHistoDisplayEventsOption(short option) { m_shHistoDisplayEventsOption = option; }
    virtual short GetHistoDisplayEventsOption() { return m_shHistoDisplayEventsOption; }

    // The five characters of the writer's version in an FCS 3.0 file's "$CYT"; false for another file.
    static bool ReadFileSoftwareVersion(CZarvoFCSFile* file, QString& version);

private:
    void UsePM2AndPM3();

    short m_shDotPlotAxis = 0;
    short m_shDisplayEventsOption = 0;
    short m_shHistoDisplayEventsOption = 0;
};
