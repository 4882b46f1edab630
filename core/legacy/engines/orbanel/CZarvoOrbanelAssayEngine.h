// The DNA-content assay on the single-tube and plate instruments: a rectangle on log forward scatter against the PM2
// peak picks the events of interest and four markers on PM2 split the DNA histogram; each sample's PM2
// statistics inside and outside the events of interest are one 70-column result row.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <initializer_list>
#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoOrbanelAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kRegionCount = 5;
    static constexpr int kGateCount = 9;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "ORBANEL".
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The result row, after the header when the file is empty.
    int WriteCSV(CZarvoCSVFile* file) override;
    // With skip set: "Events of Interest" while that gate is on, else empty.
    int GetTerminationCountGateName(std::string& name, bool skip) const override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    // The column line of the result CSV (without its line end), "WorkList" last when a worklist is named.
    static std::string ColumnLine(bool worklist);
    // A cursor position as the row writes it: up when the part above the integer below exceeds 0.5.
    static int RoundCursor(float value);

    // The step file "OrbanelProtocol.ZRV" in folder: four int32 little-endian; 0 with all four read, else 1
    // and all four -1. Opened for reading only.
    static int ReadProtocolFile(const std::string& folder, int values[4]);
    // The folder the step file is looked for in: this library's own, else the host program's.
    static std::string ProtocolFileFolder();

protected:
    int AddProtocols(std::initializer_list<CZarvoProtocol*> protocols);
};

// The plate instrument's form: the worklist sequencer, the plate adjustment and sampling run, the plate's
// quick clean and backflush without their prompts.
class ZARVO_EXPORT CZarvoOrbanelAssayEngineKemwa : public CZarvoOrbanelAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
