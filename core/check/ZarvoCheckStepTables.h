// The instrument check's step tables, shared by the plate and the small tube instrument forms.
#pragma once

#include <array>

namespace ZarvoCheckStepTables
{
constexpr int kNumAdjustSteps = 8;
constexpr int kNumSamplingSteps = 27;
constexpr int kStepsPerReplicate = 9;

// Replicate 1..3 of sampling step 1..27, and the step's place 1..9 within its replicate.
constexpr int ReplicateOfStep(int step)
{
    return (step - 1) / kStepsPerReplicate + 1;
}
constexpr int StepInReplicate(int step)
{
    return (step - 1) % kStepsPerReplicate + 1;
}

struct AdjustStep
{
    const char* plateDescription;
    const char* tubeDescription;
    long ms;
    const char* plateXML;
    const char* tubeXML;
};
// Step n is element n - 1; no adjust-settings step may be forced.
extern const std::array<AdjustStep, kNumAdjustSteps> kAdjustSteps;

struct SamplingStep
{
    const char* description;
    long tubeMs;
    long plateMs;
    bool force;
    const char* tubeXML; // the plate form performs its steps in code
};
// Three replicate blocks of nine steps; step n is element n - 1.
extern const std::array<SamplingStep, kNumSamplingSteps> kSamplingSteps;
} // namespace ZarvoCheckStepTables
