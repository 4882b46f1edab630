// The DNA-fragmentation assay: three PM1 histogram markers, the apoptotic line on PM1 against forward
// scatter and the events of interest. The plate form differs only in its protocols.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoMarloAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kRegionCount = 5;
    static constexpr int kGateCount = 11;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "MARLO".
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The row is not written yet: 1, so that no caller takes an empty file for a result.
    int WriteCSV(CZarvoCSVFile* /*file*/) override { return 1; }
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
};

class ZARVO_EXPORT CZarvoMarloAssayEngineTivan96 : public CZarvoMarloAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
