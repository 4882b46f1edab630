// The end-of-day cleaning of the plate instrument as an engine that measures nothing: no parameters,
// regions or gates, one protocol, the end-of-session walk.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoEndofSessionAssayEngine : public CZarvoAssayEngine
{
public:
    // The base's set-up, then a log of the engine's own: no session ever opens one, and the walk's STATUS
    // and ERROR entries are what the host has to go by.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int GetName(std::string& name) const override;
    // Empty: the engine writes no data files.
    int GetExtName(std::string& name) const override;
    // The walk, whatever its Create answers (a driver without fluidics leaves it refusing every tick).
    int PrepareProtocols() override;
    // No parameters: the detection the base binds to this engine's repository is never enabled.
    int PrepareEventDetection() override { return 0; }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
};
} // namespace ZarvoLegacy
