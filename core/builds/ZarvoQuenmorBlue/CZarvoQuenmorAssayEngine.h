// The dye-tracking engine of ZarvoQuenmorBlue: cells carry two tracking dyes whose detectors follow the
// data's instrument type; two marker lines cut the first dye against the second into four quadrants,
// optionally inside a forward-scatter rectangle against one of the dyes; each result row gives the
// quadrants' counts and both dyes' statistics.
#pragma once

#include "generations/blue/CZarvoBlueDyeAssayEngine.h"

class ZARVO_EXPORT CZarvoQuenmorAssayEngine : public CZarvoBlueDyeAssayEngine
{
public:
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
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    const Dyes& CurrentDyes() const { return DyesOf(GetInstrumentType()); }

protected:
    void FollowDataInstrumentType() override;

private:
    // The dyes' PMTs on the run driver and in the driver's maps, by the data's type.
    void SelectDetectors();
    void MapDetectors();
};
