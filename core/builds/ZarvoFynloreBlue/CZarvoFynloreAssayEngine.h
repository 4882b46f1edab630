// The cytotoxicity engine of ZarvoFynloreBlue: target cells carry a label read on PM1 or PM3 by the data's
// instrument type, a dead-cell dye on PM2; two marker lines split live and dead effector and target
// cells, optionally inside a forward-scatter rectangle; each result row gives the share of targets killed.
#pragma once

#include "generations/blue/CZarvoBlueDyeAssayEngine.h"

class ZARVO_EXPORT CZarvoFynloreAssayEngine : public CZarvoBlueDyeAssayEngine
{
public:
    // Where the label is read, by the data's instrument type.
    struct Label
    {
        const char* channel; // "FL1" or "FL3"
        const char* text;    // "PM1" or "PM3"
        int detectionChannel;
        int pmt;
        int pmtMask; // the run driver's PMT selection
    };
    static const Label& LabelOf(short dataInstrumentType);

    CZarvoFynloreAssayEngine();

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int GetTerminationCountGateName(QString& name, bool gated) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    virtual void SetDisplayEventsOption(short option) { m_shDisplayEventsOption = option; }
    virtual short GetDisplayEventsOption() { return m_shDisplayEventsOption; }

    const Label& CurrentLabel() const { return LabelOf(GetInstrumentType()); }

protected:
    void FollowDataInstrumentType() override;

private:
    // The label's PMT and PM2 on the run driver and in the driver's maps.
    void SelectDetectors();
    void MapDetectors();

    short m_shDisplayEventsOption = 0;
};
