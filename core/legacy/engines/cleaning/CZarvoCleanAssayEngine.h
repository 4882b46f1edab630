// The cleaning engines: the instrument's end-of-day cleaning run through the engine interface of an assay.
// They acquire nothing and define no parameters, regions or gates. The single-tube engine offers the clean
// and shutdown step machine, the early plate's the sequencer that runs the plate clean and rinse on tray
// tubes.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCleanAssayEngine : public CZarvoAssayEngine
{
public:
    ~CZarvoCleanAssayEngine() override;
    // "Clean and Shutdown"; the check sequencers compare engine names with it.
    int GetName(std::string& name) const override;
    // Empty: a host building file names from the data code gets none.
    int GetExtName(std::string& name) const override;
    // The pump reset, then "Clean and Shutdown Protocol"; a protocol whose Create failed is listed all the same
    // and fails when it runs.
    int PrepareProtocols() override;
    // Only names the engine's repository as the one the library's parameters are defined on.
    int PrepareEventDetection() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    // The protocols in the order the preparation listed them.
    const std::vector<CZarvoProtocol*>& Protocols() const { return m_Protocols; }
};

class ZARVO_EXPORT CZarvoCleanAssayEngineKemwa : public CZarvoCleanAssayEngine
{
public:
    ~CZarvoCleanAssayEngineKemwa() override;
    // "Zarvo Sequencer", "Clean Protocol", "Rinse Protocol"; no pump reset.
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
