/*
 * Answers the engine's questions whose answers depend on the build: compensation keywords,
 * detector names, the channel choice and the session log lines. Names come from a constant table
 * searched by configuration; GetChannelName takes the configuration from the engine and copies the
 * name it finds into the caller's buffer. The form decides just the channel choice here.
 */
#include "generations/older/CZarvoEngineFormOlder.h"

#include "engine/CZarvoAssayEngine.h"
#include "files/CZarvoFile.h"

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
// Stands in for a configuration without a row in kNames, such as 1; its channel 0 has no name.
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
    // An empty name is a gap in the table: configuration 6, channel 4 gives 1 and leaves the
    // buffer as it was.
    if (!name[0])
        return 1;
    // With size 4 the three letters of "NIR" fill all the bytes strncpy may write and it adds no
    // terminator, so the next line must. In a larger buffer it pads with zeros up to size - 1, so
    // size must be the buffer's real length.
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}

bool CZarvoEngineFormOlder::ChooseChannels(int channels, bool /*sideScatter*/, short& type, int& pmtMask) const
{
    // On false, type and pmtMask are left untouched.
    if (m_form != EZarvoOlderForm::FiveParameter)
        return false;
    switch (channels)
    {
    case 5:
        type = 4;
        pmtMask = 15;
        break;
    case 4:
        type = 2;
        pmtMask = 7;
        break;
    case 3:
        type = 1;
        pmtMask = 3;
        break;
    default:
        pmtMask = 3;
        break;
    }
    return true;
}

QString CZarvoEngineFormOlder::SessionOpenedLine(int mode, bool fresh) const
{
    // A new file wins over the mode, so an append that created its file is logged as created.
    if (fresh)
        return QStringLiteral("Data File Created: %1");
    return mode == ZarvoAppend ? QStringLiteral("Data File Appended: %1") : QStringLiteral("Data File Opened: %1");
}
