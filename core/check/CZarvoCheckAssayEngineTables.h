// The instrument check's channels, regions, gates and detector wiring as data.
#pragma once

#include <array>

namespace ZarvoCheckTables
{
constexpr int kNumChannels = 12;
constexpr int kNumParameters = 13; // the twelve heights and TIME
constexpr int kTimeParameter = 12;
constexpr int kNoRaw = -1;
constexpr int kAllChannelsMask = 0x3FFF;
constexpr int kUnnamedMaskBits = 0x0800 | 0x1000;
constexpr int kNumReplicates = 3;
constexpr int kSSCChannel = 1; // index of SSC in the channel table

struct Channel
{
    const char* name;
    int maskBit;
    int raw14;     // raw index on the fourteen-channel form
    int raw8;      // raw index on the eight-channel form, or kNoRaw
    int parameter; // repository parameter of its height
    const char* parameterName;
    const char* longName;
    int thresholdWord;       // application-block word of its trigger threshold
    float upperBoundCeiling; // the "Events" marker's upper bound never exceeds it
};

// In channel order: FSC, SSC, BLU-V ... NIR-R; channel c has the "Events" region R(3 + c).
extern const std::array<Channel, kNumChannels> kChannels;

// Mask bits in the order UpdateChannelsToUse joins their regions, with the region of each.
struct MaskRegion
{
    int maskBit;
    int region;
};
extern const std::array<MaskRegion, kNumChannels> kMaskOrder;

// Channels in the order GetApplicationParams sets their marker bounds (indices into kChannels).
extern const std::array<int, kNumChannels> kBoundsOrder;

// Detectors: photodiode 0 and the photomultipliers feeding a parameter.
struct Detector
{
    int pmt;
    int parameter;
};
constexpr int kPhotodiodeParameter = 0;
extern const std::array<Detector, 11> kPmtParameters;

// Raw channel to repository parameter, fourteen-channel form.
struct RawMap
{
    int raw;
    int parameter;
};
extern const std::array<RawMap, 12> kRawToParameter;

// Application-block words of the seven PMT high voltages, and the PMTs they drive.
extern const std::array<int, 7> kVoltageWords;
extern const std::array<int, 7> kVoltagePmts;
constexpr int kMaskWord = 26;
constexpr int kMasterChannelWord = 31;
constexpr int kDefaultMasterChannel = 10;
constexpr int kFallbackThresholdWord = 5;

// Regions R0 to R2: the time windows of replicates 1 to 3 (also the names of their own gates).
constexpr const char* kTimeWindowNames[kNumReplicates] = {"Replicate 1 Time Window", "Replicate 2 Time Window",
                                                           "Replicate 3 Time Window"};
constexpr int kFirstEventsRegion = 3;

// The channel whose raw index is raw on the given form; null when none.
const Channel* ChannelAtRaw(int raw, bool eightChannelForm);
} // namespace ZarvoCheckTables
