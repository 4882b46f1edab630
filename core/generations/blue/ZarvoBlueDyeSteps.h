// The adjust-settings and sampling protocols of the two-dye engines (cytotoxicity, dye tracking): the same
// steps on both instrument classes, apart from how long a sample is acquired, whether the blue sampling
// logs the timeout line, how long the flow settles at each run speed and whether the tube adjust settings
// logs its end.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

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

// The two-dye engines' tables from their form.
class ZARVO_EXPORT CDyeSteps : public CBlueStepTables
{
public:
    explicit CDyeSteps(const DyeStepsForm& form);
};
} // namespace ZarvoBlueProtocols
