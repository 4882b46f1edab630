// The cytotoxicity engine of ZarvoFynloreBlue: target cells carry a label read on PM1 or PM3 by the data's
// instrument type, a dead-cell dye on PM2; two marker lines split live and dead effector and target
// cells, optionally inside a forward-scatter rectangle; each result row gives the share of targets killed.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <cstdint>

class ZARVO_EXPORT CZarvoFynloreAssayEngine : public CZarvoAssayEngine
{
public:
    // The host's device-form pointer and the instrument type.
    using DisplayUpdateCallback = void (*)(void* form, uint16_t type);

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
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    void ResetAssayParams() override;
    int GetTerminationCountGateName(QString& name, bool gated) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    virtual void SetDisplayEventsOption(short option) { m_shDisplayEventsOption = option; }
    virtual short GetDisplayEventsOption() { return m_shDisplayEventsOption; }

    void RegisterDisplayUpdateCallback(DisplayUpdateCallback callback) { m_pfnDisplayUpdate = callback; }
    const Label& CurrentLabel() const { return LabelOf(GetInstrumentType()); }

private:
    // The label's PMT and PM2 on the run driver and in the driver's maps.
    void SelectDetectors();
    void MapDetectors();
    void CallDisplayUpdate(short type);

    short m_shDisplayEventsOption = 0;
    DisplayUpdateCallback m_pfnDisplayUpdate = nullptr;
};
