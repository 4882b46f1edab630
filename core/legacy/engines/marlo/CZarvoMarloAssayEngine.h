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
    // The DNA-fragmentation row the blue build writes too, after its header when the file is empty; 1 and
    // nothing written without the region-gating engine or the event repository.
    int WriteCSV(CZarvoCSVFile* file) override;
    // Seconds of the processed readings at the raw rate (0 at a rate of 0, or without detection or driver),
    // and the volume the flow rate gives in them.
    double AcquisitionSeconds() const;
    double AcquiredVolume() const;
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
