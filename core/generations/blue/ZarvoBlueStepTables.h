// A blue build's four step tables (the adjust-settings and sampling protocols of the single-tube instrument
// and of the blue-laser one) and its two pairs over them, held as one object so that a build's step file is
// its tables and nothing else. AdjustTable and SamplingTable give the usual names, versions and start logs.
#pragma once

#include "generations/blue/CZarvoBlueStepProtocol.h"

#include <utility>

namespace ZarvoBlueProtocols
{
class CBlueStepTables
{
public:
    CBlueStepTables(ProtocolTable tubeAdjust, ProtocolTable tubeSampling, ProtocolTable blueAdjust,
                    ProtocolTable blueSampling)
        : m_tubeAdjust(std::move(tubeAdjust)),
          m_tubeSampling(std::move(tubeSampling)),
          m_blueAdjust(std::move(blueAdjust)),
          m_blueSampling(std::move(blueSampling)),
          m_tube{&m_tubeAdjust, &m_tubeSampling},
          m_blue{&m_blueAdjust, &m_blueSampling}
    {
    }
    // The pairs point into the object.
    CBlueStepTables(const CBlueStepTables&) = delete;
    CBlueStepTables& operator=(const CBlueStepTables&) = delete;

    const ProtocolTable& TubeAdjustSettings() const { return m_tubeAdjust; }
    const ProtocolTable& TubeSampling() const { return m_tubeSampling; }
    const ProtocolTable& BlueAdjustSettings() const { return m_blueAdjust; }
    const ProtocolTable& BlueSampling() const { return m_blueSampling; }
    const ProtocolPair& TubePair() const { return m_tube; }
    const ProtocolPair& BluePair() const { return m_blue; }

private:
    ProtocolTable m_tubeAdjust;
    ProtocolTable m_tubeSampling;
    ProtocolTable m_blueAdjust;
    ProtocolTable m_blueSampling;
    ProtocolPair m_tube;
    ProtocolPair m_blue;
};

// "Adjust Settings Protocol" 1.3, no start log.
inline ProtocolTable AdjustTable(std::vector<StepRow> steps, SpeedRule rule = {}, const char* completeLog = nullptr)
{
    return {"Adjust Settings Protocol", "1.3", std::move(steps), StartLog::None, std::move(rule), false, completeLog};
}

// "Sampling Protocol", its start log by default the sample counter.
inline ProtocolTable SamplingTable(std::vector<StepRow> steps, SpeedRule rule = {}, StartLog log = StartLog::Counter,
                                   const char* version = "1.3", bool logBeforeRule = false)
{
    return {"Sampling Protocol", version, std::move(steps), log, std::move(rule), logBeforeRule, nullptr};
}
} // namespace ZarvoBlueProtocols
