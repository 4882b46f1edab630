// The dye-tracking engine of ZarvoQuenmorBlue: cells carry two tracking dyes whose detectors follow the
// data's instrument type; two marker lines cut the first dye against the second into four quadrants,
// optionally inside a forward-scatter rectangle against one of the dyes; each result row gives the
// quadrants' counts and both dyes' statistics.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <cstdint>

class ZARVO_EXPORT CZarvoQuenmorAssayEngine : public CZarvoAssayEngine
{
public:
    // The host's device-form pointer and the instrument type.
    using DisplayUpdateCallback = void (*)(void* form, uint16_t type);

    // One dye's detector: its parameter channel ("FL3"), its name ("PM3"), its colour words and where it is
    // read.
    struct Dye
    {
        const char* channel;
        const char* pm;
        const char* colour;      // "Green"
        const char* colourLabel; // "Green (PM3)"
        int detectionChannel;
        int pmt;
    };
    // Which detector carries which dye, by the data's instrument type.
    struct Dyes
    {
        Dye first;
        Dye second;
        int pmtMask; // the run driver's PMT selection
    };
    static const Dyes& DyesOf(short dataInstrumentType);

    CZarvoQuenmorAssayEngine();

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    void ResetAssayParams() override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    // The layout back to the connected instrument's type, which is returned.
    short ResetToInstrumentType();
    // Returns the call-back stored.
    DisplayUpdateCallback RegisterDisplayUpdateCallback(DisplayUpdateCallback callback);
    const Dyes& CurrentDyes() const { return DyesOf(GetInstrumentType()); }

private:
    // The dyes' PMTs on the run driver and in the driver's maps, by the data's type.
    void SelectDetectors();
    void MapDetectors();
    void CallDisplayUpdate(short type);

    DisplayUpdateCallback m_pfnDisplayUpdate = nullptr;
};
