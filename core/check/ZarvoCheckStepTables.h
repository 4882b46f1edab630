// The instrument check's step tables, shared by the plate and the small tube instrument forms.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <array>
#include <vector>

namespace ZarvoCheckStepTables
{
constexpr int kNumAdjustSteps = 8;
constexpr int kNumSamplingSteps = 27;
constexpr int kStepsPerReplicate = 9;

// Replicate 1..3 of sampling step 1..27.
constexpr int ReplicateOfStep(int step)
{
    return (step - 1) / kStepsPerReplicate + 1;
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

// What the plate form does at a sampling step; the tube form performs the step's XML instead.
enum class SamplingStepKind
{
    Start,     // sampling begins: detectors on, raw data rate set
    NextTube,  // the next replicate's tube is prepared, the finished replicate's file written
    Flow,      // steady flow through the capillary
    Threshold, // raw data collected for the baseline
    Baseline,  // the baseline computed from the raw data
    Acquire,
    Acquired,
    Calculate,
    Waste,
    WasteDone,
    End, // the last replicate's file written and sampling complete
};

// The detector setting a step changes before its work.
enum class DetectorSetting
{
    Unchanged,
    LowCalibrationVoltage,
    TenTimesGain,
};

struct SamplingStep
{
    SamplingStepKind kind;
    const char* description;
    long tubeMs;
    long plateMs;
    bool force;
    const char* tubeXML; // the plate form performs its steps in code
    DetectorSetting setting = DetectorSetting::Unchanged;
};
// Three replicate blocks of nine steps; step n is element n - 1.
extern const std::array<SamplingStep, kNumSamplingSteps> kSamplingSteps;

// Each form's protocol steps, numbered from 1.
std::vector<CZarvoProtocol::ProtocolStep> AdjustSteps(bool plate);
std::vector<CZarvoProtocol::ProtocolStep> SamplingSteps(bool plate);
} // namespace ZarvoCheckStepTables
