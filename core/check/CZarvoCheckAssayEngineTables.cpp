/*
 * Defines the constant tables that tie a channel's name, mask bit, raw indices, repository
 * parameter, region and photomultiplier together. The same facts appear in several tables, so they
 * have to change together: a channel's row in kChannels equals its parameter number, and the other
 * tables refer to it by that number or by its mask bit. ChannelAtRaw is the one lookup here and
 * answers with a pointer into kChannels.
 */
#include "check/CZarvoCheckAssayEngineTables.h"

namespace ZarvoCheckTables
{
const std::array<Channel, kNumChannels> kChannels = {{
    {"FSC", 0x0080, 13, 7, 0, "FSC-HLin", "Forward Scatter (FSC-HLin)", 3, 9000.0f},
    {"SSC", 0x0040, 12, 6, 1, "SSC-HLin", "Side Scatter (SSC-HLin)", 64, 10000.0f},
    {"BLU-V", 0x2000, 0, kNoRaw, 2, "BLU-V-HLin", "Blue-V Fluorescence (BLU-V-HLin)", 85, 9000.0f},
    {"GRN-V", 0x0100, 5, kNoRaw, 3, "GRN-V-HLin", "Green-V Fluorescence (GRN-V-HLin)", 80, 9000.0f},
    {"YEL-V", 0x0200, 4, kNoRaw, 4, "YEL-V-HLin", "Yellow-V Fluorescence (YEL-V-HLin)", 81, 9000.0f},
    {"RED-V", 0x0400, 3, kNoRaw, 5, "RED-V-HLin", "Red-V Fluorescence (RED-V-HLin)", 82, 9000.0f},
    {"GRN-B", 0x0008, 9, 3, 6, "GRN-B-HLin", "Green Fluorescence (GRN-B-HLin)", 65, 9000.0f},
    {"YEL-B", 0x0020, 11, 5, 7, "YEL-B-HLin", "Yellow Fluorescence (YEL-B-HLin)", 4, 9000.0f},
    {"RED-B", 0x0010, 10, 4, 8, "RED-B-HLin", "Red Fluorescence (RED-B-HLin)", 5, 9000.0f},
    {"NIR-B", 0x0004, 8, 2, 9, "NIR-B-HLin", "Near IR (NIR-B-HLin)", 63, 9000.0f},
    {"RED-R", 0x0002, 7, 1, 10, "RED-R-HLin", "Red-R Fluorescence (RED-R-HLin)", 32, 9000.0f},
    {"NIR-R", 0x0001, 6, 0, 11, "NIR-R-HLin", "Near IR-R (NIR-R-HLin)", 33, 9000.0f},
}};

// The region is 3 plus the channel's row: bit 0x0001 is NIR-R in row 11, hence region 14.
const std::array<MaskRegion, kNumChannels> kMaskOrder = {{
    {0x0001, 14}, {0x0002, 13}, {0x0004, 12}, {0x0008, 9}, {0x0010, 11}, {0x0020, 10},
    {0x0040, 4}, {0x0080, 3}, {0x0100, 6}, {0x0200, 7}, {0x0400, 8}, {0x2000, 5},
}};

// FSC, YEL-B, GRN-B, SSC, NIR-B, RED-R, NIR-R, RED-B, BLU-V, GRN-V, YEL-V, RED-V
const std::array<int, kNumChannels> kBoundsOrder = {0, 7, 6, 1, 9, 10, 11, 8, 2, 3, 4, 5};

// Parameter 0 (FSC) has no entry, which is how WriteCSV comes to read the photodiode's gain for
// it.
const std::array<Detector, 11> kPmtParameters = {{
    {0, 7}, {1, 8}, {2, 6}, {3, 1}, {4, 9}, {5, 10}, {6, 11}, {7, 3}, {8, 4}, {9, 5}, {12, 2},
}};

// Must agree with raw14 in kChannels; raw 1 and 2 belong to no channel.
const std::array<RawMap, 12> kRawToParameter = {{
    {13, 0}, {12, 1}, {11, 7}, {10, 8}, {9, 6}, {8, 9}, {7, 10}, {6, 11}, {5, 3}, {4, 4}, {3, 5}, {0, 2},
}};

// Paired by position with kVoltagePmts: word 6 drives PMT 3, word 70 PMT 12.
const std::array<int, 7> kVoltageWords = {6, 7, 8, 9, 10, 11, 70};
const std::array<int, 7> kVoltagePmts = {3, 0, 1, 2, 4, 5, 12};

const Channel* ChannelAtRaw(int raw, bool eightChannelForm)
{
    // Raw 7 is RED-R on the fourteen-channel form but FSC on the eight-channel one. Without the
    // kNoRaw test, -1 would match BLU-V.
    for (const Channel& channel : kChannels)
        if ((eightChannelForm ? channel.raw8 : channel.raw14) == raw && raw != kNoRaw)
            return &channel;
    return nullptr;
}

} // namespace ZarvoCheckTables
