// The apoptosis-enzyme assay with SR-VAD-FMK on PM1 and 7-AAD on PM2: two marker lines split the cells into
// Live, Mid Apoptotic, Late Apoptotic and Dying, and Dead, over all events and inside the cell gate R0 on
// forward scatter against PM1; each sample is one 143-column result row. The plate form differs only in its
// protocols.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoMultiDrevaneAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kRegionCount = 3;
    static constexpr int kGateCount = 13;
    static constexpr int kColumnCount = 143;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "MULTIDREVEANE"; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The header when the file is empty and the sample's row, in one write: a failed write leaves the file as
    // it was and answers 1. 1 and nothing written when a part, a gate or a region is missing.
    int WriteCSV(CZarvoCSVFile* file) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    static std::string GroupLine();
    // The column line without its line end, "WorkList" last when a worklist is named.
    static std::string ColumnLine(bool worklist);
    // 10^decades as the discriminator cells write it: halves rounded down, held inside the int range.
    static int RoundPower(float decades);

private:
    std::string Row(CZarvoGate* const* gates, CZarvoRegion* const* regions, const std::string& worklist) const;
};

class ZARVO_EXPORT CZarvoMultiDrevaneAssayEngineTivan96 : public CZarvoMultiDrevaneAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
