// The adjust-settings and sampling protocols of the two-dye engines (cytotoxicity, dye tracking): the same
// steps on both instrument classes, apart from how long a sample is acquired, whether the blue sampling
// logs the timeout line, how long the flow settles at each run speed and whether the tube adjust settings
// logs its end.
#pragma once

#include "generations/blue/CZarvoBlueStepProtocol.h"

namespace ZarvoBlueProtocols
{
struct DyeStepsForm
{
    long acquireMs;
    // "The run timed out before enough events were acquired." begins the blue sampling's "Acquisition
    // Complete" as it begins the tube one's.
    bool blueTimeoutLine;
    std::vector<SpeedTime> settling;
    long fallbackMs;
    // The tube adjust settings logs "AdjustSettings Protocol Completed" when it completes.
    bool tubeAdjustCompleteLog;
};

class ZARVO_EXPORT CDyeSteps
{
public:
    explicit CDyeSteps(const DyeStepsForm& form);
    CDyeSteps(const CDyeSteps&) = delete;
    CDyeSteps& operator=(const CDyeSteps&) = delete;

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
} // namespace ZarvoBlueProtocols
