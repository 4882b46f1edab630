#include "generations/2011/CZarvoEngineForm2011.h"

#include "engine/CZarvoAssayEngine.h"

#include <cstring>

namespace
{
struct ChannelNames
{
    int configuration;
    const char* names[8];
};

constexpr ChannelNames kNames[] = {
    {7, {"NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"}},
    {6, {"NIR", "GRN", "RED", "YEL", "", "FSC"}},
    {5, {"NIR", "GRN", "RED", "YEL", "SSC", "FSC"}},
    {4, {"GRN", "RED", "YEL", "SSC", "FSC"}},
    {3, {"SSC", "RED", "YEL", "FSC"}},
    {2, {"GRN", "RED", "YEL", "FSC"}},
};
constexpr ChannelNames kOtherNames = {0, {"", "RED", "YEL", "FSC"}};
} // namespace

const char* CZarvoEngineForm2011::ChannelName(int configuration, int channel)
{
    const ChannelNames* names = &kOtherNames;
    for (const ChannelNames& row : kNames)
        if (row.configuration == configuration)
            names = &row;
    if (channel < 0 || channel >= 8 || !names->names[channel])
        return "";
    return names->names[channel];
}

int CZarvoEngineForm2011::GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const
{
    // The older form answered success here with nothing written, which callers took for a name.
    if (!buffer || size < kMinNameBuffer)
        return 6;
    const int configuration = engine.GetInstrumentType();
    const char* name = ChannelName(configuration, channel);
    if (!name[0])
        return 1;
    buffer[0] = '\0';
    if (configuration == 7 && !(engine.GetChannelsToUse() & (1 << channel)))
        return 0;
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}

void CZarvoEngineForm2011::PMTVoltageReset(int channel, bool high)
{
    if (channel >= 0 && channel <= 5)
        m_highVoltage[channel] = high;
    else if (channel == 6)
        m_highVoltage[4] = high;
}

bool CZarvoEngineForm2011::IsHighCalibrationVoltageSet(int channel) const
{
    if (channel == 6)
        return m_highVoltage[4];
    return channel >= 0 && channel <= 5 && m_highVoltage[channel];
}
