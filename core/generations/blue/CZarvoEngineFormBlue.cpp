/*
 * Turns stored settings, channel counts and event peaks into the values the engine works with.
 * ReadEEPROMParams drives the settings path: it fetches the image, checks tag and version, sets
 * the run driver's channel count through ChannelsOfCode, fills the caller's block and then has the
 * engine derive its application and assay settings. The class holds no data of its own; everything
 * passes through the arguments.
 */
#include "generations/blue/CZarvoEngineFormBlue.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/tube/CZarvoRunDriverTivan.h"
#include "engine/CZarvoAssayEngine.h"
#include "generations/2011/CZarvoEventRepository2011.h"

#include <algorithm>

namespace
{
constexpr int kTag = 416;
constexpr int kVersion = 420;
constexpr int kChannelCode = 476;
} // namespace

int CZarvoEngineFormBlue::GetChannelName(const CZarvoAssayEngine&, int, char*, int) const
{
    return 1;
}

QString CZarvoEngineFormBlue::SessionOpenedLine(int mode, bool fresh) const
{
    if (fresh)
        return QStringLiteral("Data File Created: %1");
    return mode == 3 ? QStringLiteral("Data File Appended: %1") : QStringLiteral("Data File Opened: %1");
}

bool CZarvoEngineFormBlue::ChooseChannels(int channels, bool sideScatter, short& type, int& mask) const
{
    switch (channels)
    {
    case 5:
        type = sideScatter ? 4 : 2;
        mask = sideScatter ? 0x0F : 0x07;
        break;
    case 4:
        type = 2;
        mask = 0x07;
        break;
    case 3:
        type = 1;
        mask = 0x03;
        break;
    // The call still succeeds for other counts, so -1 in type is the only sign that a count such
    // as 2 is not handled.
    default:
        type = -1;
        mask = 0x03;
        break;
    }
    return true;
}

int CZarvoEngineFormBlue::ChannelsOfCode(int code, CZarvoAssayEngine& engine)
{
    switch (code)
    {
    case 11:
        return 3;
    case 12:
        return 4;
    case 13:
        return 5;
    default:
        break;
    }
    // A code not listed above is settled by the driver's class, with 3 as the fallback, also when
    // there is no run driver.
    CZarvoRunDriver* run = engine.GetRunDriver();
    if (dynamic_cast<CZarvoRunDriverTivan*>(run))
        return 4;
    if (auto* plate = dynamic_cast<CZarvoRunDriverTivan96*>(run))
    {
        const int version = plate->GetDSPVersion();
        // Above 618 only 620 has a count: 619 or 621 gives 0, and ReadEEPROMParams then leaves the
        // driver's count alone.
        if (version > 618)
            return version == 620 ? 4 : 0;
    }
    return 3;
}

int CZarvoEngineFormBlue::ReadEEPROMParams(CZarvoAssayEngine& engine, short* block, int words) const
{
    CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver();
    if (!driver)
        return 8;
    unsigned char image[kImageSize] = {};
    long length = 0;
    if (driver->RetrieveNextPersistentSettingsPacket(reinterpret_cast<char*>(image), kImageSize, length) != 0)
        return 8;
    if (image[kTag] != 4 || image[kTag + 1] != 'E' || image[kTag + 2] != 'E' || image[kTag + 3] != '0')
        return 8;
    CZarvoRunDriver* run = engine.GetRunDriver();
    int code = image[kChannelCode];
    if (image[kVersion] == '2')
    {
        // A version 2 image on this driver counts as code 12, four channels, whatever byte 476
        // holds.
        if (dynamic_cast<CZarvoRunDriverTivan*>(run))
            code = 12;
    }
    else if (image[kVersion] != '3')
        return 8;
    // The simulated instrument keeps the channel count it already has.
    if (run && !dynamic_cast<CZarvoInstrumentDriverDetached*>(driver))
    {
        const int channels = ChannelsOfCode(code, engine);
        if (channels > 0)
            run->SetSupportedNumChannels(channels);
    }
    // At most 80 words (160 bytes) are copied, and the rest of a longer block reads as 0. Bytes
    // 0x90, 0x01 give 400.
    std::fill(block, block + words, short(0));
    for (int w = 0; w < kBlockBytes / 2 && w < words; ++w)
        block[w] = static_cast<short>(image[2 * w] | (image[2 * w + 1] << 8));
    // A failure from here on leaves the new block and channel count in place.
    if (engine.GetApplicationParams() != 0)
        return 8;
    return engine.ApplyAssaySettings();
}

int CZarvoEngineFormBlue::GetApplicationParams(CZarvoAssayEngine& engine, short* settings, int count) const
{
    // The array needs at least 15 entries, as index 14 is written below whatever count says.
    std::fill(settings, settings + count, short(0));
    CZarvoRunDriver* run = engine.GetRunDriver();
    settings[0] = static_cast<short>(engine.GetEEPROMParams()[0] + (run ? run->GetPDGainCorrectionFactor() : 0));
    settings[1] = 0;
    settings[2] = 400;
    settings[3] = 400;
    CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver();
    settings[13] = driver && driver->GetSupportedNumChannels() == 5 ? 4 : 3;
    settings[14] = 50;
    return 0;
}

void CZarvoEngineFormBlue::MapEventParameters(CZarvoAssayEngine& engine, const float* peaks, const float* levels,
                                              int channels, float peakFactor, float* values) const
{
    CZarvoEventRepository2011* repository = CZarvoEventRepository2011::Of(engine.GetActiveEventRepository());
    if (!repository || !peaks || !levels || !values)
        return;
    const int parameters = repository->GetNumParameters();
    for (const auto& [channel, pair] : repository->ChannelPairs())
    {
        // Channels and parameter indexes out of range are skipped, and their places in values stay
        // as they were. With the pair (0, 5), channel 4 puts its scaled peak in values[0] and its
        // level in values[5].
        if (channel < 0 || channel >= channels)
            continue;
        if (pair.first >= 0 && pair.first < parameters)
            values[pair.first] = peaks[channel] * peakFactor;
        if (pair.second >= 0 && pair.second < parameters)
            values[pair.second] = levels[channel];
    }
}
