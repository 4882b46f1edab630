#include "generations/older/CZarvoEngineFormOlder.h"

#include "engine/CZarvoAssayEngine.h"

#include <cstring>

namespace
{
struct ChannelNames
{
    int configuration;
    const char* names[6];
};

constexpr ChannelNames kNames[] = {
    {6, {"NIR", "GRN", "RED", "YLW", "", "FSC"}},
    {5, {"NIR", "GRN", "RED", "YLW", "SSC", "FSC"}},
    {4, {"GRN", "RED", "YLW", "SSC", "FSC", ""}},
    {3, {"SSC", "RED", "YLW", "FSC", "", ""}},
    {2, {"GRN", "RED", "YLW", "FSC", "", ""}},
};
constexpr ChannelNames kOtherNames = {0, {"", "RED", "YLW", "FSC", "", ""}};
} // namespace

QString CZarvoEngineFormOlder::CompensationKeyword(int first, int second) const
{
    return QStringLiteral("ZRV$CompensationPM%1PM%2").arg(first).arg(second);
}

const char* CZarvoEngineFormOlder::ChannelName(int configuration, int channel)
{
    const ChannelNames* names = &kOtherNames;
    for (const ChannelNames& row : kNames)
        if (row.configuration == configuration)
            names = &row;
    if (channel < 0 || channel >= 6)
        return "";
    return names->names[channel];
}

int CZarvoEngineFormOlder::GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const
{
    if (!buffer || size < kMinNameBuffer)
        return 6;
    const char* name = ChannelName(engine.GetInstrumentType(), channel);
    if (!name[0])
        return 1;
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}
